#include "diagram/FixedColumns.h"

#include <cmath>
#include <limits>

#include "data/NumberFormat.h"

namespace diagramfields {

namespace {

size_t skipBlanks(const std::string& s, size_t i)
{
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t LeadingInteger(const std::string& field)
{
    size_t i = skipBlanks(field, 0);
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    int64_t value = 0;
    while (i < field.size() && isDigit(field[i])) {
        value = value * 10 + (field[i++] - '0');
        if (value > std::numeric_limits<int32_t>::max())
            value = std::numeric_limits<int32_t>::max();  // saturate instead of wrapping
    }
    return static_cast<int32_t>(negative ? -value : value);
}

double LeadingReal(const std::string& field)
{
    size_t i = skipBlanks(field, 0);
    const size_t start = i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        ++i;
    bool digits = false;
    while (i < field.size() && isDigit(field[i])) {
        ++i;
        digits = true;
    }
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (i < field.size() && isDigit(field[i])) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    // An exponent only when it is complete.
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        size_t j = i + 1;
        if (j < field.size() && (field[j] == '+' || field[j] == '-'))
            ++j;
        if (j < field.size() && isDigit(field[j])) {
            while (j < field.size() && isDigit(field[j]))
                ++j;
            i = j;
        }
    }
    const auto v = ParseFloat(field.substr(start, i - start));
    return v && std::isfinite(*v) ? *v : 0.0;
}

std::optional<int32_t> WholeInteger(const std::string& field)
{
    size_t b = 0, e = field.size();
    while (b < e && (field[b] == ' ' || field[b] == '\t'))
        ++b;
    while (e > b && (field[e - 1] == ' ' || field[e - 1] == '\t'))
        --e;
    if (b == e)
        return std::nullopt;
    return ParseInt(field.substr(b, e - b));
}

std::string TakeField(std::string& rest)
{
    const size_t p = rest.find(';');
    std::string field;
    if (p == std::string::npos) {
        field.swap(rest);
        rest.clear();
    } else {
        field = rest.substr(0, p);
        rest.erase(0, p + 1);
    }
    return field;
}

std::string NotAnInteger(const std::string& field)
{
    return "'" + field + "' is not a valid integer value";
}

}  // namespace diagramfields
