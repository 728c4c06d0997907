#include "data/TraitTable.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/MetadataTable.h"
#include "data/NexusTokens.h"
#include "data/SamplingDates.h"
#include "data/TextFile.h"
#include "platform/Platform.h"

namespace {

std::string lineText(size_t line) { return "line " + std::to_string(line) + ": "; }

// A count of individuals: digits only, within 32 bits. "?" and an empty cell are 0.
bool parseCount(const std::string& text, const std::string& missing, int32_t& value)
{
    if (text.empty() || text == missing) {
        value = 0;
        return true;
    }
    int64_t v = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        v = v * 10 + (c - '0');
        if (v > INT32_MAX)
            return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

std::string notACount(const std::string& text)
{
    return "\"" + text + "\" is not a whole number of 0 or more";
}

bool blankOrComment(const std::string& line)
{
    const std::string t = TrimSpace(line);
    return t.empty() || t[0] == '#';
}

std::string parseTable(const std::vector<std::string>& lines, TraitTable& table)
{
    size_t h = 0;
    while (h < lines.size() && blankOrComment(lines[h]))
        ++h;
    if (h == lines.size())
        return "the traits file is empty";
    const int headerLine = static_cast<int>(h) + 1;
    const std::string& header = lines[h];
    const char delimiter = DetectDelimiter(header);
    if (delimiter == '\0')
        return lineText(headerLine) +
               "the header needs a name column and at least one trait column, separated by commas, "
               "semicolons or tabs";
    std::vector<std::string> columns = SplitDelimitedFields(header, delimiter);
    while (columns.size() > 2 && columns.back().empty())
        columns.pop_back();
    const bool labels = columns.size() == 2;
    table.GroupPerSequence = labels;
    if (!labels) {
        std::unordered_set<std::string> seen;
        for (size_t c = 1; c < columns.size(); ++c) {
            if (columns[c].empty())
                return lineText(headerLine) + "trait column " + std::to_string(c) + " has no name";
            if (!seen.insert(columns[c]).second)
                return lineText(headerLine) + "the trait \"" + columns[c] + "\" is named twice";
            table.Groups.push_back(columns[c]);
        }
    }

    std::unordered_map<std::string, int> firstLine;
    std::unordered_map<std::string, size_t> groupIndex;
    for (size_t i = h + 1; i < lines.size(); ++i) {
        if (blankOrComment(lines[i]))
            continue;
        const int line = static_cast<int>(i) + 1;
        std::vector<std::string> fields = SplitDelimitedFields(lines[i], delimiter);
        while (fields.size() > columns.size() && fields.back().empty())
            fields.pop_back();
        if (fields.size() != columns.size())
            return lineText(line) + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                   " where the header has " + std::to_string(columns.size());
        const std::string& name = fields[0];
        if (name.empty())
            return lineText(line) + "the sequence name is empty";
        const auto [it, fresh] = firstLine.emplace(name, line);
        if (!fresh)
            return lineText(line) + "the sequence \"" + name + "\" is listed again (first on line " +
                   std::to_string(it->second) + ")";
        TraitTable::Row row;
        row.Name = name;
        row.Line = line;
        if (labels) {
            const std::string& group = fields[1];
            if (group.empty())
                continue;  // a sequence without a known trait
            const auto [g, added] = groupIndex.emplace(group, table.Groups.size());
            if (added)
                table.Groups.push_back(group);
            row.Counts.assign(table.Groups.size(), 0);
            row.Counts[g->second] = 1;
        } else {
            for (size_t c = 1; c < fields.size(); ++c) {
                int32_t count = 0;
                if (!parseCount(fields[c], "?", count))
                    return lineText(line) + notACount(fields[c]) + " (column \"" + columns[c] + "\")";
                row.Counts.push_back(count);
            }
        }
        table.Rows.push_back(std::move(row));
    }
    if (table.Rows.empty())
        return "the traits table has no rows under its header (line " + std::to_string(headerLine) + ")";
    // Counts are individuals: the statistics and the diagram add them up in 32 bits.
    int64_t total = 0;
    for (const auto& row : table.Rows)
        for (int32_t count : row.Counts)
            total += count;
    if (total > INT32_MAX)
        return "the counts of the traits table add up to more than " + std::to_string(INT32_MAX);
    // Rows read before a label first appeared get the later groups as zeros.
    for (auto& row : table.Rows)
        row.Counts.resize(table.Groups.size(), 0);
    return std::string();
}

// --- NEXUS ---

using Token = NexusToken;

// Words, quoted names ('a b', '' inside for one quote) and the punctuation ; , = as tokens of
// their own; comments in square brackets are dropped.
std::string tokenize(const std::vector<std::string>& lines, std::vector<Token>& tokens)
{
    const NexusTokenResult result = TokenizeNexus(lines, {";,=", "'", true}, tokens);
    switch (result.fault) {
    case NexusTokenFault::None: return std::string();
    case NexusTokenFault::OpenQuote: return lineText(result.line) + "a quoted name is not closed";
    case NexusTokenFault::OpenComment: return lineText(result.line) + "a comment in [ ] is not closed";
    }
    return std::string();
}

std::string parseNexus(const std::vector<std::string>& lines, TraitTable& table)
{
    std::vector<Token> tokens;
    if (std::string error = tokenize(lines, tokens); !error.empty())
        return error;
    auto word = [&](size_t i) { return i < tokens.size() && !tokens[i].quoted ? ToLowerCase(tokens[i].text) : std::string(); };
    size_t i = 0;
    for (; i + 1 < tokens.size(); ++i)
        if (word(i) == "begin" && word(i + 1) == "traits")
            break;
    if (i + 1 >= tokens.size())
        return "the NEXUS file has no TRAITS block";
    const size_t blockLine = tokens[i].line;
    i += 2;
    if (word(i) == ";")
        ++i;

    int ntraits = -1;
    bool labelsGiven = false;
    std::string missing = "?";
    std::unordered_map<std::string, int> firstLine;
    bool matrixRead = false;
    auto skipCommand = [&] {
        while (i < tokens.size() && tokens[i].text != ";")
            ++i;
        ++i;
    };
    while (i < tokens.size()) {
        const std::string command = word(i);
        const size_t line = tokens[i].line;
        if (command == "end" || command == "endblock") {
            if (ntraits < 0)
                return lineText(line) + "the TRAITS block ends without Dimensions NTraits";
            if (!matrixRead)
                return lineText(line) + "the TRAITS block ends without a Matrix";
            if (table.Rows.empty())
                return lineText(line) + "the Matrix of the TRAITS block has no rows";
            return std::string();
        }
        ++i;
        if (command == "dimensions") {
            while (i < tokens.size() && tokens[i].text != ";") {
                if (word(i) == "ntraits" && word(i + 1) == "=") {
                    int32_t n = 0;
                    if (i + 2 >= tokens.size() || !parseCount(tokens[i + 2].text, "", n) || n < 1 ||
                        tokens[i + 2].text.empty())
                        return lineText(line) + "NTraits needs a whole number of 1 or more";
                    ntraits = n;
                    i += 3;
                } else {
                    ++i;
                }
            }
            ++i;
            if (ntraits < 0)
                return lineText(line) + "Dimensions gives no NTraits";
        } else if (command == "format") {
            while (i < tokens.size() && tokens[i].text != ";") {
                const std::string key = word(i);
                if (word(i + 1) == "=" && i + 2 < tokens.size()) {
                    if (key == "missing")
                        missing = tokens[i + 2].text;
                    i += 3;
                } else {
                    ++i;
                }
            }
            ++i;
        } else if (command == "traitlabels") {
            if (ntraits < 0)
                return lineText(line) + "TraitLabels comes before Dimensions NTraits";
            table.Groups.clear();
            while (i < tokens.size() && tokens[i].text != ";") {
                if (tokens[i].text != ",")
                    table.Groups.push_back(tokens[i].text);
                ++i;
            }
            ++i;
            if (static_cast<int>(table.Groups.size()) != ntraits)
                return lineText(line) + "TraitLabels gives " + std::to_string(table.Groups.size()) +
                       " labels, NTraits is " + std::to_string(ntraits);
            std::unordered_set<std::string> seen;
            for (const auto& g : table.Groups)
                if (!seen.insert(g).second)
                    return lineText(line) + "the trait \"" + g + "\" is named twice";
            labelsGiven = true;
        } else if (command == "matrix") {
            if (ntraits < 0)
                return lineText(line) + "Matrix comes before Dimensions NTraits";
            // One row per line: the name, then NTraits counts separated by commas or blanks.
            while (i < tokens.size() && tokens[i].text != ";") {
                const Token& name = tokens[i];
                TraitTable::Row row;
                row.Name = name.text;
                row.Line = name.line;
                ++i;
                while (i < tokens.size() && tokens[i].line == name.line && tokens[i].text != ";") {
                    if (tokens[i].text != ",") {
                        int32_t count = 0;
                        if (!parseCount(tokens[i].text, missing, count))
                            return lineText(name.line) + notACount(tokens[i].text);
                        row.Counts.push_back(count);
                    }
                    ++i;
                }
                if (static_cast<int>(row.Counts.size()) != ntraits)
                    return lineText(name.line) + "\"" + row.Name + "\" has " + std::to_string(row.Counts.size()) +
                           (row.Counts.size() == 1 ? " count" : " counts") + ", NTraits is " +
                           std::to_string(ntraits);
                const auto [it, fresh] = firstLine.emplace(row.Name, row.Line);
                if (!fresh)
                    return lineText(row.Line) + "the sequence \"" + row.Name + "\" is listed again (first on line " +
                           std::to_string(it->second) + ")";
                table.Rows.push_back(std::move(row));
            }
            if (i >= tokens.size())
                return lineText(line) + "the Matrix does not end with \";\"";
            ++i;
            matrixRead = true;
        } else {
            skipCommand();
        }
    }
    (void)labelsGiven;
    return "the TRAITS block that begins on line " + std::to_string(blockLine) + " has no END";
}

}  // namespace

std::string ParseTraits(const std::string& text, TraitTable& table)
{
    table = TraitTable();
    std::string body = text;
    if (body.compare(0, 3, "\xEF\xBB\xBF") == 0)
        body.erase(0, 3);
    const std::vector<std::string> lines = SplitTextLines(body);
    size_t first = 0;
    while (first < lines.size() && TrimSpace(lines[first]).empty())
        ++first;
    const bool nexus = first < lines.size() && ToLowerCase(TrimSpace(lines[first])).rfind("#nexus", 0) == 0;
    std::string error = nexus ? parseNexus(lines, table) : parseTable(lines, table);
    if (error.empty() && nexus && table.Groups.empty() && !table.Rows.empty())
        for (size_t g = 0; g < table.Rows.front().Counts.size(); ++g)
            table.Groups.push_back("Trait " + std::to_string(g + 1));
    if (!error.empty())
        table = TraitTable();
    return error;
}

bool LoadTraitsFile(const std::string& fileName, TraitTable& table)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        ShowMessage("The traits file \"" + fileName + "\" cannot be opened.");
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string error = ParseTraits(content.str(), table);
    if (!error.empty()) {
        ShowMessage("The traits file \"" + fileName + "\" cannot be used: " + error + ".");
        return false;
    }
    return true;
}

namespace {

// A data file's name as the translations may have written it: without surrounding blanks, in
// capitals.
std::string looseKey(const std::string& name)
{
    std::string key = TrimSpace(name);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

constexpr size_t KeptNameLength = 6;

}  // namespace

TraitRowFinder::TraitRowFinder(const TraitTable& table) : table_(&table)
{
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        rowOf_.emplace(table.Rows[r].Name, r);
        const std::string key = looseKey(table.Rows[r].Name);
        const auto [it, fresh] = looseRowOf_.emplace(key, r);
        if (!fresh)
            it->second = NotFound;
        if (key.size() > KeptNameLength) {
            const auto [cut, freshCut] = shortRowOf_.emplace(key.substr(0, KeptNameLength), r);
            if (!freshCut)
                cut->second = NotFound;
        }
    }
}

size_t TraitRowFinder::ExactRow(const std::string& name) const
{
    const auto it = rowOf_.find(name);
    return it == rowOf_.end() ? NotFound : it->second;
}

size_t TraitRowFinder::FindRow(const std::string& name) const
{
    if (const size_t r = ExactRow(name); r != NotFound)
        return r;
    const std::string key = looseKey(name);
    if (const auto it = looseRowOf_.find(key); it != looseRowOf_.end())
        return it->second;
    if (key.size() != KeptNameLength)
        return NotFound;
    const auto it = shortRowOf_.find(key);
    return it == shortRowOf_.end() ? NotFound : it->second;
}

void AddTraitRow(const TraitTable& table, size_t row, int64_t individuals, std::vector<int64_t>& weights)
{
    const auto& counts = table.Rows[row].Counts;
    if (table.Rows[row].Missing)
        return;
    for (size_t g = 0; g < table.Groups.size(); ++g)
        weights[g] += table.GroupPerSequence ? (counts[g] > 0 ? individuals : 0) : counts[g];
}

// --- one column of a metadata table ---

namespace {

bool missingValue(const std::string& cell)
{
    static const char* const missing[] = {"", "?", "NA", "N/A", "na", "n/a", "missing", "unknown", "-", "."};
    for (const char* m : missing)
        if (cell == m)
            return true;
    return false;
}

}  // namespace

std::string TraitsFromColumn(const MetadataTable& metadata, const TraitColumnChoice& choice, TraitTable& table)
{
    table = TraitTable();
    const int key = choice.Key.empty() ? 0 : metadata.ColumnIndex(choice.Key);
    if (key == MetadataTable::NoColumn)
        return "the table has no column \"" + choice.Key + "\" for the sequence names; its columns are " +
               metadata.ColumnList();
    const int column = metadata.ColumnIndex(choice.Column);
    if (column == MetadataTable::NoColumn)
        return "the table has no column \"" + choice.Column + "\"; its columns are " + metadata.ColumnList();
    if (column == key)
        return "the column \"" + choice.Column + "\" holds the sequence names and cannot colour them too";
    table.GroupPerSequence = true;
    table.Column = metadata.Columns[static_cast<size_t>(column)];
    const bool dates = choice.Time != TraitColumnChoice::Dates::None;

    // Each row's group label (empty: none), and for dates its decimal year.
    std::vector<std::string> labels;
    std::vector<double> years;
    std::unordered_map<std::string, int> firstLine;
    for (const auto& r : metadata.Rows) {
        const std::string& name = r.Cells[static_cast<size_t>(key)];
        if (name.empty())
            continue;  // a row of the table that names no sequence
        const auto [it, fresh] = firstLine.emplace(name, r.Line);
        if (!fresh)
            return lineText(r.Line) + "the sequence \"" + name + "\" is listed again (first on line " +
                   std::to_string(it->second) + ")";
        TraitTable::Row row;
        row.Name = name;
        row.Line = r.Line;
        const std::string& cell = r.Cells[static_cast<size_t>(column)];
        std::string label;
        double year = 0;
        if (missingValue(cell)) {
            ++table.MissingValues;
        } else if (!dates) {
            label = cell;
        } else if (const auto date = ParseSamplingDate(cell)) {
            year = date->Year;
            table.IncompleteDates += date->Incomplete ? 1 : 0;
            switch (choice.Time) {
            case TraitColumnChoice::Dates::Month: label = PeriodLabel(year, DatePeriod::Month); break;
            case TraitColumnChoice::Dates::Quarter: label = PeriodLabel(year, DatePeriod::Quarter); break;
            case TraitColumnChoice::Dates::Year: label = PeriodLabel(year, DatePeriod::Year); break;
            default: label = cell; break;
            }
        } else {
            if (table.NotDates.size() < 5)
                table.NotDates.push_back(cell);
            ++table.NotDateCount;
        }
        row.Missing = label.empty();
        table.Rows.push_back(std::move(row));
        labels.push_back(label);
        years.push_back(year);
    }
    if (table.Rows.empty())
        return "the table has no rows under its header (line " + std::to_string(metadata.HeaderLine) + ")";

    // Groups in order of first appearance, dates and periods in time order.
    std::vector<std::string> groups;
    std::unordered_map<std::string, double> yearOf;
    for (size_t r = 0; r < labels.size(); ++r)
        if (!labels[r].empty() && yearOf.emplace(labels[r], years[r]).second)
            groups.push_back(labels[r]);
    if (dates) {
        // A period's place is its earliest date; a ramp's group is one date.
        for (size_t r = 0; r < labels.size(); ++r)
            if (!labels[r].empty())
                yearOf[labels[r]] = std::min(yearOf[labels[r]], years[r]);
        std::stable_sort(groups.begin(), groups.end(),
                         [&](const std::string& a, const std::string& b) { return yearOf[a] < yearOf[b]; });
        table.TimeRamp = choice.Time == TraitColumnChoice::Dates::Ramp;
    }
    std::unordered_map<std::string, size_t> groupIndex;
    for (size_t g = 0; g < groups.size(); ++g) {
        groupIndex[groups[g]] = g;
        table.Groups.push_back(groups[g]);
        if (dates)
            table.GroupYears.push_back(yearOf[groups[g]]);
    }
    for (size_t r = 0; r < table.Rows.size(); ++r) {
        table.Rows[r].Counts.assign(groups.size(), 0);
        if (!labels[r].empty())
            table.Rows[r].Counts[groupIndex[labels[r]]] = 1;
    }
    if (groups.empty())
        return "the column \"" + table.Column + "\" holds no " + (dates ? "date" : "value");
    return std::string();
}

MetadataTable InformationTable(const std::vector<std::string>& taxa, const std::vector<std::string>& labels,
                               const std::vector<std::vector<std::string>>& values)
{
    MetadataTable table;
    table.Delimiter = ';';
    table.HeaderLine = 1;
    table.Columns.push_back("taxon");
    table.Columns.insert(table.Columns.end(), labels.begin(), labels.end());
    for (size_t i = 0; i < taxa.size(); ++i) {
        MetadataTable::Row row;
        row.Line = static_cast<int>(i) + 2;
        row.Cells.push_back(taxa[i]);
        for (size_t k = 0; k < labels.size(); ++k)
            row.Cells.push_back(i < values.size() && k < values[i].size() ? TrimSpace(values[i][k]) : std::string());
        table.Rows.push_back(std::move(row));
    }
    return table;
}

std::string TraitsFromInformation(const MetadataTable& information, TraitColumnChoice choice, TraitTable& table)
{
    auto squeezed = [](const std::string& s) {
        std::string out;
        for (char c : s)
            if (c != ' ')
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    choice.Key = information.Columns.front();
    for (size_t c = 1; c < information.Columns.size(); ++c)
        if (squeezed(information.Columns[c]) == squeezed(choice.Column)) {
            choice.Column = information.Columns[c];
            break;
        }
    if (information.ColumnIndex(choice.Column) < 1) {
        std::string labels;
        for (size_t c = 1; c < information.Columns.size(); ++c)
            labels += (c > 1 ? ", \"" : "\"") + information.Columns[c] + "\"";
        table = TraitTable();
        return "the data file's information has no text labelled \"" + choice.Column + "\"" +
               (labels.empty() ? std::string(" (it holds none)") : "; its labels are " + labels);
    }
    return TraitsFromColumn(information, choice, table);
}

std::string TraitColumnMessage(const TraitTable& table)
{
    std::string text;
    auto add = [&](const std::string& sentence) { text += (text.empty() ? "" : "\n") + sentence; };
    auto rows = [](int n) { return std::to_string(n) + (n == 1 ? " row" : " rows"); };
    if (table.MissingValues > 0)
        add(rows(table.MissingValues) + " of the table " + (table.MissingValues == 1 ? "has" : "have") +
            " no value in the column \"" + table.Column + "\"; " +
            (table.MissingValues == 1 ? "its sequence gets" : "their sequences get") + " no trait.");
    if (table.NotDateCount > 0) {
        std::string shown;
        for (size_t k = 0; k < table.NotDates.size(); ++k)
            shown += (k ? ", \"" : "\"") + table.NotDates[k] + "\"";
        add(rows(table.NotDateCount) + " of the column \"" + table.Column +
            "\" hold no date (YYYY-MM-DD, YYYY-MM, YYYY or a decimal year): " + shown +
            (table.NotDateCount > static_cast<int>(table.NotDates.size()) ? ", ..." : "") + "; " +
            (table.NotDateCount == 1 ? "its sequence gets" : "their sequences get") + " no trait.");
    }
    if (table.IncompleteDates > 0)
        add(std::to_string(table.IncompleteDates) + (table.IncompleteDates == 1 ? " date gives" : " dates give") +
            " only a month or a year and " + (table.IncompleteDates == 1 ? "is" : "are") +
            " taken as the middle of it.");
    return text;
}

std::string ParseTraits(const std::string& text, TraitTable& table, const TraitColumnChoice& choice)
{
    if (!choice.ByColumn())
        return ParseTraits(text, table);
    MetadataTable metadata;
    std::string error = ParseMetadataTable(text, metadata);
    if (error.empty())
        error = TraitsFromColumn(metadata, choice, table);
    if (!error.empty())
        table = TraitTable();
    return error;
}

bool LoadTraitsFile(const std::string& fileName, TraitTable& table, const TraitColumnChoice& choice)
{
    if (!choice.ByColumn()) {
        // A metadata table of many columns read as counts fails on its first text: say how
        // to choose its column instead.
        std::ifstream in(fileName, std::ios::binary);
        std::ostringstream content;
        if (in)
            content << in.rdbuf();
        MetadataTable metadata;
        const std::string error = in ? ParseTraits(content.str(), table) : std::string();
        if (!in || error.empty() || !ParseMetadataTable(content.str(), metadata).empty() ||
            metadata.Columns.size() <= 2)
            return LoadTraitsFile(fileName, table);
        ShowMessage("The traits file \"" + fileName + "\" cannot be used: " + error +
                    ". A table of many columns colours by one of them, named with --column (its columns are " +
                    metadata.ColumnList() + ").");
        return false;
    }
    MetadataTable metadata;
    std::string error = ReadMetadataTable(fileName, metadata);
    if (error == "the file cannot be opened") {
        ShowMessage("The traits file \"" + fileName + "\" cannot be opened.");
        return false;
    }
    if (error.empty())
        error = TraitsFromColumn(metadata, choice, table);
    if (!error.empty()) {
        table = TraitTable();
        ShowMessage("The traits file \"" + fileName + "\" cannot be used: " + error + ".");
        return false;
    }
    if (const std::string message = TraitColumnMessage(table); !message.empty())
        ShowMessage(message);
    return true;
}

// --- matching a data file's taxon ---

namespace {

std::string firstWord(const std::string& name)
{
    const size_t start = name.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::string();
    const size_t end = name.find_first_of(" \t", start);
    return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

size_t TraitRowFinder::originalRow(const std::string& name, bool byField) const
{
    if (const size_t r = ExactRow(name); r != NotFound)
        return r;
    const std::string word = firstWord(name);
    if (word != name)
        if (const size_t r = ExactRow(word); r != NotFound)
            return r;
    if (!byField || name.find('|') == std::string::npos)
        return NotFound;
    size_t found = NotFound;
    size_t start = 0;
    for (;;) {
        const size_t bar = name.find('|', start);
        const std::string field = TrimSpace(name.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (const size_t r = field.empty() ? NotFound : ExactRow(field); r != NotFound) {
            if (found != NotFound && found != r)
                return NotFound;  // two fields name two rows: no way to tell
            found = r;
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return found;
}

TraitRowFinder::Match TraitRowFinder::MatchTaxon(const std::vector<std::string>& originals,
                                                 const std::string& dataName, int64_t individuals) const
{
    Match m;
    auto byOriginals = [&](bool byField) {
        for (const std::string& o : originals) {
            if (const size_t r = originalRow(o, byField); r != NotFound) {
                m.Rows.push_back({r, 1});
                ++m.SequencesMatched;
            } else {
                m.IndividualsWithoutGroup += 1;
                ++m.SequencesWithoutRow;
                if (m.FirstUnmatched.empty())
                    m.FirstUnmatched = o;
            }
        }
        m.IndividualsWithoutGroup += std::max<int64_t>(individuals - static_cast<int64_t>(originals.size()), 0);
    };
    bool early = false;
    for (const std::string& o : originals)
        early = early || originalRow(o, false) != NotFound;
    if (early) {
        byOriginals(true);
    } else if (const size_t r = FindRow(dataName); r != NotFound) {
        m.Rows.push_back({r, individuals});
        m.SequencesMatched = std::max<int>(1, static_cast<int>(originals.size()));
    } else {
        bool late = false;
        for (const std::string& o : originals)
            late = late || originalRow(o, true) != NotFound;
        if (late) {
            byOriginals(true);
        } else {
            m.IndividualsWithoutGroup = individuals;
            m.SequencesWithoutRow = std::max<int>(1, static_cast<int>(originals.size()));
            m.FirstUnmatched = originals.empty() ? dataName : originals.front();
        }
    }
    for (const auto& [row, n] : m.Rows)
        if (table_->Rows[row].Missing)
            m.IndividualsWithoutGroup += n;
    return m;
}

void TraitMatchCount::Add(const TraitRowFinder::Match& match)
{
    Matched += match.SequencesMatched;
    Sequences += match.SequencesMatched + match.SequencesWithoutRow;
    if (!match.FirstUnmatched.empty() && UnmatchedSequences.size() < 5)
        UnmatchedSequences.push_back(match.FirstUnmatched);
}

std::string TraitMatchMessage(const TraitMatchCount& count, const TraitTable& table)
{
    auto quotedList = [](const std::vector<std::string>& names) {
        std::string text;
        for (size_t k = 0; k < names.size(); ++k)
            text += (k ? ", \"" : "\"") + names[k] + "\"";
        return text;
    };
    if (count.Matched > 0)
        return std::to_string(count.Matched) + " of " + std::to_string(count.Sequences) +
               (count.Sequences == 1 ? " sequence has" : " sequences have") + " a row in the traits table.";
    std::vector<std::string> rows;
    for (size_t r = 0; r < table.Rows.size() && rows.size() < 5; ++r)
        rows.push_back(table.Rows[r].Name);
    auto more = [](size_t all, size_t shown) {
        return all > shown ? " and " + std::to_string(all - shown) + " more" : std::string();
    };
    return "No sequence has a row in the traits table, so it cannot colour the network. The sequences are named " +
           quotedList(count.UnmatchedSequences) +
           more(static_cast<size_t>(count.Sequences), count.UnmatchedSequences.size()) + "; the table names " +
           quotedList(rows) + more(table.Rows.size(), rows.size()) +
           ". The names are matched whole, by their first word, as the data file names them, or by one "
           "\"|\"-field.";
}
