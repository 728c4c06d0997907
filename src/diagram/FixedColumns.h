#pragma once
// Reading fixed-column and separated fields of the diagram file formats.
#include <cstdint>
#include <optional>
#include <string>

namespace diagramfields {

// The `count` characters starting at 1-based column `column`; fewer when the line is shorter.
inline std::string Columns(const std::string& line, size_t column, size_t count)
{
    if (column < 1 || column > line.size())
        return std::string();
    return line.substr(column - 1, count);
}

// From 1-based column `column` to the end of the line.
inline std::string From(const std::string& line, size_t column)
{
    if (column < 1 || column > line.size())
        return std::string();
    return line.substr(column - 1);
}

inline bool StartsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// A number in a fixed column: leading blanks skipped, an optional sign, then the characters
// that continue the number; anything after is ignored, an empty or blank field gives 0.
int32_t LeadingInteger(const std::string& field);
double LeadingReal(const std::string& field);

// A whole field as an integer (blanks around it allowed); empty when it is no integer.
std::optional<int32_t> WholeInteger(const std::string& field);

// Cuts the first field (up to the first ";") off `rest` and returns it; the whole rest when
// there is no ";".
std::string TakeField(std::string& rest);

// The text a run-time conversion error shows for a field that is no integer.
std::string NotAnInteger(const std::string& field);

}  // namespace diagramfields
