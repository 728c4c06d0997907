/*
 * Turns delimited text into a header and rows of equal width, which callers then address by column
 * name. The file is read whole and passed to ParseMetadataTable, which finds the header, takes the
 * delimiter from it and splits the later lines with that same delimiter. Failures come back as
 * text, with an empty text meaning success.
 */
#include "data/MetadataTable.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "data/TextFile.h"

namespace {

// Compares byte by byte. The casts are needed because tolower is undefined for negative values
// other than EOF, which a signed char can hold.
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool blankOrComment(const std::string& line)
{
    const std::string t = TrimSpace(line);
    return t.empty() || t[0] == '#';
}

std::string lineText(size_t line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

int MetadataTable::ColumnIndex(const std::string& name) const
{
    // Exact names go first, so "Date" and "DATE" in one header can both be reached. Asking for
    // "date" there matches two columns in the second pass and gives NoColumn.
    for (size_t c = 0; c < Columns.size(); ++c)
        if (Columns[c] == name)
            return static_cast<int>(c);
    int found = NoColumn;
    for (size_t c = 0; c < Columns.size(); ++c)
        if (sameIgnoringCase(Columns[c], name)) {
            if (found != NoColumn)
                return NoColumn;
            found = static_cast<int>(c);
        }
    return found;
}

std::string MetadataTable::ColumnList() const
{
    std::string list;
    for (const auto& c : Columns)
        list += (list.empty() ? "\"" : ", \"") + c + "\"";
    return list;
}

std::vector<std::string> SplitDelimitedFields(const std::string& line, char delimiter)
{
    // Starts with one empty field, the last one being the field under construction. An empty line
    // thus gives one field, and "a,,b" gives three.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && TrimSpace(fields.back()).empty()) {
            // A quote opens quoting only when nothing but blanks precedes it in the field, and
            // those blanks are dropped. In 5"x the quote is an ordinary character.
            fields.back().clear();
            quoted = true;
        } else if (c == delimiter) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    for (auto& f : fields)
        f = TrimSpace(f);
    return fields;
}

char DetectDelimiter(const std::string& header)
{
    return header.find('\t') != std::string::npos   ? '\t'
           : header.find(';') != std::string::npos ? ';'
           : header.find(',') != std::string::npos ? ','
                                                   : '\0';
}

std::string ParseMetadataTable(const std::string& text, MetadataTable& table)
{
    // Cleared first, so rows of an earlier table do not survive a failed read.
    table = MetadataTable();
    std::string body = text;
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0)
        body.erase(0, 3);
    const std::vector<std::string> lines = SplitTextLines(body);
    size_t h = 0;
    while (h < lines.size() && blankOrComment(lines[h]))
        ++h;
    if (h == lines.size())
        return "the table is empty";
    table.HeaderLine = static_cast<int>(h) + 1;
    table.Delimiter = DetectDelimiter(lines[h]);
    if (table.Delimiter == '\0')
        return lineText(table.HeaderLine) +
               "the header needs at least two columns, separated by commas, semicolons or tabs";
    table.Columns = SplitDelimitedFields(lines[h], table.Delimiter);
    // Spreadsheet exports may end the header in spare delimiters: "name,country,,," becomes two
    // columns. It stops at two, so "name," keeps its unnamed second column.
    while (table.Columns.size() > 2 && table.Columns.back().empty())
        table.Columns.pop_back();
    // Skipped lines still count in i, so Line and the messages give the line's place in the whole
    // text.
    for (size_t i = h + 1; i < lines.size(); ++i) {
        if (blankOrComment(lines[i]))
            continue;
        MetadataTable::Row row;
        row.Line = static_cast<int>(i) + 1;
        row.Cells = SplitDelimitedFields(lines[i], table.Delimiter);
        while (row.Cells.size() > table.Columns.size() && row.Cells.back().empty())
            row.Cells.pop_back();
        if (row.Cells.size() > table.Columns.size()) {
            // Saved before the table is cleared, since the message needs it.
            const size_t header = table.Columns.size();
            table = MetadataTable();
            return lineText(i + 1) + std::to_string(row.Cells.size()) + " fields where the header has " +
                   std::to_string(header);
        }
        // Short rows are filled with empty cells, so an index from ColumnIndex other than NoColumn
        // is valid in every row.
        row.Cells.resize(table.Columns.size());
        table.Rows.push_back(std::move(row));
    }
    return std::string();
}

std::string ReadMetadataTable(const std::string& fileName, MetadataTable& table)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return "the file cannot be opened";
    std::ostringstream content;
    // An empty file puts nothing into the stream, and the parser then answers that the table is
    // empty.
    content << in.rdbuf();
    return ParseMetadataTable(content.str(), table);
}
