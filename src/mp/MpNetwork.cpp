/*
 * Turns the fixed-column text of a network result file into nodes, terminal flags and weighted
 * links. ReadMpNetwork loads the file and refuses damaged ones, then ParseMpNetwork does the work
 * in two passes. The first collects link, weight and frequency lines in whatever order they come;
 * the second numbers the nodes and adds up the costs, which needs all weights and frequencies at
 * hand. After a failure the network may be partly filled and must not be used.
 */
#include "mp/MpNetwork.h"

#include "data/UHelp.h"

#include <map>
#include <optional>
#include <unordered_map>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/UHelp.h"

namespace {

// Columns count from 1, as in the file's layout: columns("abcdef", 3, 2) is "cd". A line that ends
// too early gives a shorter or empty string instead of an exception.
std::string columns(const std::string& line, size_t first, size_t count)
{
    return first - 1 < line.size() ? line.substr(first - 1, count) : std::string();
}

std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

// "Weight of character 12     :  10" (median joining) or "Weight of character     12 :  10".
bool parseWeight(const std::string& line, int& character, int& weight)
{
    // The number is taken from between the prefix and the colon and then trimmed, so it does not
    // matter on which side of it the padding stands.
    const std::string prefix = "Weight of character";
    const size_t colon = line.find(':', prefix.size());
    if (colon == std::string::npos)
        return false;
    const auto c = ParseInt(trimmed(line.substr(prefix.size(), colon - prefix.size())));
    const auto w = ParseInt(trimmed(line.substr(colon + 1)));
    if (!c || !w || *w < 0)
        return false;
    character = *c;
    weight = *w;
    return true;
}

// The character number at the start of an 8-character mutation entry ("12    a ", "140   AG").
std::optional<int> mutatedCharacter(const std::string& entry)
{
    size_t i = 0;
    while (i < entry.size() && entry[i] == ' ')
        ++i;
    size_t j = i;
    while (j < entry.size() && entry[j] >= '0' && entry[j] <= '9')
        ++j;
    // Nine digits at most keep stoi within the range of int. The letters after the number are
    // ignored: "140   AG" gives 140.
    if (j == i || j - i > 9)
        return std::nullopt;
    return std::stoi(entry.substr(i, j - i));
}

}  // namespace

int MpNetwork::TerminalCount() const
{
    int n = 0;
    for (bool t : Terminal)
        n += t ? 1 : 0;
    return n;
}

// The checks run from the coarse to the fine: readable, free of NUL bytes, complete last line, and
// only then the content.
bool ReadMpNetwork(const std::string& fileName, MpNetwork& network, std::string& error)
{
    std::vector<std::string> lines;
    std::string reason;
    if (!ReadTextLines(fileName, lines, &reason, kNetworkFileByteLimit)) {
        error = "cannot read the input file \"" + fileName + "\"" + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    if (!NulByteMessage(lines).empty()) {
        error = "the input file \"" + fileName + "\" " + NulByteMessage(lines);
        return false;
    }
    // Result files end with a line end: one cut short would give the trees of a smaller network.
    if (!lines.empty() && !EndsWithLineEnd(fileName)) {
        error = "the input file \"" + fileName + "\" ends within a line: it was cut short or damaged";
        return false;
    }
    return ParseMpNetwork(std::move(lines), network, error);
}

bool ParseMpNetwork(std::vector<std::string> lines, MpNetwork& network, std::string& error)
{
    network = MpNetwork();
    std::map<int, int> weights;
    std::unordered_map<std::string, int> frequencies;
    // Holds a link as text until the weights are known. The 1-based line number is kept for
    // messages of the second pass.
    struct RawLink {
        std::string from, to;
        std::vector<int> characters;
        size_t line;
    };
    std::vector<RawLink> raw;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = "line " + std::to_string(n + 1) + " of the input file";
        if (line.compare(0, 4, "Link") == 0) {
            RawLink link;
            link.line = n + 1;
            // The columns of the whole line move by this shift. Unshifted, the node keys stand in
            // columns 18 to 23 and 35 to 40, and the mutations begin at column 56.
            const size_t shift = LinkLineShift(line);
            link.from = columns(line, 18 + shift, 6);
            link.to = columns(line, 35 + shift, 6);
            // The length test has to come before the compare, which throws when its start lies
            // beyond the end of the line.
            if (line.size() < 40 + shift || trimmed(link.from).empty() || trimmed(link.to).empty() ||
                line.compare(11 + shift, 5, " Seq.") != 0) {
                error = where + " is not a link line of a network result file";
                return false;
            }
            if (link.from == link.to) {
                error = where + " links node \"" + trimmed(link.from) + "\" with itself";
                return false;
            }
            // Entries are 8 columns wide and begin 9 apart, at 56, 65, 74 and so on; blank ones
            // are skipped.
            for (size_t start = 56 + shift; start <= line.size(); start += 9) {
                const std::string entry = columns(line, start, 8);
                if (trimmed(entry).empty())
                    continue;
                const auto c = mutatedCharacter(entry);
                if (!c) {
                    error = where + " has a mutation entry without a character number (\"" + trimmed(entry) + "\")";
                    return false;
                }
                link.characters.push_back(*c);
            }
            raw.push_back(std::move(link));
        } else if (line.compare(0, 19, "Weight of character") == 0) {
            int character = 0, weight = 0;
            if (!parseWeight(line, character, weight)) {
                error = where + " is not a valid weight line";
                return false;
            }
            // When a character has several weight lines, the last one holds.
            weights[character] = weight;
        } else if (line.compare(0, 15, "Frequ. of taxon") == 0) {
            // An unreadable frequency counts as 1, which makes the taxon an observed one. The key
            // stays untrimmed because it must equal the six-character node key.
            const auto f = ParseInt(trimmed(columns(line, 28, 10)));
            frequencies[columns(line, 19, 6)] = f ? *f : 1;
        }
    }
    if (raw.empty()) {
        error = "the input file contains no links; it is not a network result file";
        return false;
    }
    std::unordered_map<std::string, int> index;
    // Returns the index of a key and adds it on first sight, so nodes are numbered in the order
    // they appear. Nodes and Terminal grow together and stay equally long. "mv1   " without a
    // frequency line, or with frequency 0, is a median vector; with frequency 2 it is a terminal.
    auto node = [&](const std::string& key) {
        auto [it, added] = index.emplace(key, static_cast<int>(network.Nodes.size()));
        if (added) {
            network.Nodes.push_back(key);
            const auto f = frequencies.find(key);
            const bool median = key.compare(0, 2, "mv") == 0 && (f == frequencies.end() || f->second <= 0);
            network.Terminal.push_back(!median);
        }
        return it->second;
    };
    for (const RawLink& r : raw) {
        MpLink link;
        link.From = node(r.from);
        link.To = node(r.to);
        for (int c : r.characters) {
            const auto w = weights.find(c);
            if (w == weights.end()) {
                error = "line " + std::to_string(r.line) + " of the input file: character " + std::to_string(c) +
                        " mutates but the file gives it no weight";
                return false;
            }
            // Mutations of characters weighted 10 and 5 make a link of cost 15; a character listed
            // twice counts twice.
            link.Cost += w->second;
        }
        if (link.Cost <= 0) {
            // The calculations never write such a link: it would join two identical nodes.
            error = "line " + std::to_string(r.line) + " of the input file: the link carries no mutation of positive weight";
            return false;
        }
        network.Links.push_back(link);
    }
    // The lines are moved out only on success, and nothing may read them afterwards.
    network.Lines = std::move(lines);
    return true;
}
