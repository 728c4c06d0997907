#pragma once
// A metadata table as genomic surveillance and population studies keep it: one row per
// sequence, a header row naming many columns (strain, date, country, lineage, lat, lon, ...),
// comma-, semicolon- or tab-separated, fields optionally quoted with '"'. Readers of one kind of
// column (trait groups, dates, coordinates) pick their columns by name from it.
#include <string>
#include <vector>

struct MetadataTable {
    std::vector<std::string> Columns;  // header cells, trimmed
    struct Row {
        std::vector<std::string> Cells;  // one per column; missing trailing cells are empty
        int Line = 0;                    // 1-based line of the file
    };
    std::vector<Row> Rows;
    char Delimiter = '\t';
    int HeaderLine = 0;  // 1-based

    static constexpr int NoColumn = -1;
    // The column of that name: exactly, else regardless of letter case when only one matches;
    // NoColumn otherwise.
    int ColumnIndex(const std::string& name) const;
    // "strain", "date", ... as a text for messages: the column names quoted, comma-separated.
    std::string ColumnList() const;
};

// One line of a delimited table; fields may be quoted with '"' ("" inside stands for one);
// blanks around fields are dropped.
std::vector<std::string> SplitDelimitedFields(const std::string& line, char delimiter);

// The delimiter of a header line: tab, else ';', else ','; '\0' when it holds none of them.
char DetectDelimiter(const std::string& header);

// Reads a table held in memory (a UTF-8 byte-order mark and CR LF line ends are accepted; blank
// lines and lines beginning with '#' before or between rows are skipped). Returns an empty text on
// success, otherwise a message that names the line and the problem. Rows with more cells than
// the header are refused unless the extra cells are empty.
std::string ParseMetadataTable(const std::string& text, MetadataTable& table);

// Reads a table file; an empty text on success, else the message (the file is not named in it).
std::string ReadMetadataTable(const std::string& fileName, MetadataTable& table);
