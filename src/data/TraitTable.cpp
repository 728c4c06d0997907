#include "data/TraitTable.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/MetadataTable.h"
#include "data/NexusTokens.h"
#include "data/TextFile.h"
#include "platform/Platform.h"

namespace {

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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
    const std::string t = trim(line);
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
    auto word = [&](size_t i) { return i < tokens.size() && !tokens[i].quoted ? lower(tokens[i].text) : std::string(); };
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
    while (first < lines.size() && trim(lines[first]).empty())
        ++first;
    const bool nexus = first < lines.size() && lower(trim(lines[first])).rfind("#nexus", 0) == 0;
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
    std::string key = trim(name);
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

constexpr size_t KeptNameLength = 6;

}  // namespace

TraitRowFinder::TraitRowFinder(const TraitTable& table)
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
    for (size_t g = 0; g < table.Groups.size(); ++g)
        weights[g] += table.GroupPerSequence ? (counts[g] > 0 ? individuals : 0) : counts[g];
}
