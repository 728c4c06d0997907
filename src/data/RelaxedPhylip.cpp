// Phylip files that the sequential reader with its fixed name field cannot read: names of any
// length separated from the states by blanks, and interleaved blocks.
#include "data/NumberFormat.h"
#include "data/TranslationSupport.h"

namespace translation {

namespace {

struct DataLine {
    size_t number;  // 1-based line of the file
    std::string name;   // the first word
    std::string rest;   // the non-blank characters after it
    std::string whole;  // all non-blank characters
};

std::vector<DataLine> dataLines(const std::vector<std::string>& lines)
{
    std::vector<DataLine> result;
    for (size_t l = 1; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        DataLine d{l + 1, {}, {}, {}};
        size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos)
            continue;
        while (p < line.size() && line[p] != ' ' && line[p] != '\t')
            d.name.push_back(line[p++]);
        for (; p < line.size(); ++p)
            if (line[p] != ' ' && line[p] != '\t')
                d.rest.push_back(line[p]);
        d.whole = d.name + d.rest;
        result.push_back(std::move(d));
    }
    return result;
}

std::string count(size_t n) { return IntToStr(static_cast<int64_t>(n)); }

// The first character that is not a state, as a message; empty when all are states.
std::string badState(const DataLine& line, const std::string& states, const std::string& name)
{
    for (char c : states)
        if (!IsStateSymbol(c))
            return LineError(line.number, ShownCharacter(c) + " in the sequence \"" + name + "\" is not a state.");
    return std::string();
}

bool readSequential(const std::vector<DataLine>& data, size_t taxa, size_t characters, std::vector<Taxon>& result,
                    std::string& error)
{
    size_t k = 0;
    for (size_t t = 0; t < taxa; ++t) {
        if (k >= data.size()) {
            error = "The file ends after " + count(t) + " of the " + count(taxa) + " taxa.";
            return false;
        }
        const DataLine& head = data[k++];
        Taxon taxon{head.name, head.rest};
        if ((error = badState(head, head.rest, head.name)).size())
            return false;
        while (taxon.states.size() < characters && k < data.size()) {
            if ((error = badState(data[k], data[k].whole, taxon.name)).size())
                return false;
            taxon.states += data[k++].whole;
        }
        if (taxon.states.size() != characters) {
            error = LineError(head.number, "the sequence \"" + taxon.name + "\" has " + count(taxon.states.size()) +
                                               " states instead of " + count(characters) + ".");
            return false;
        }
        result.push_back(std::move(taxon));
    }
    if (k < data.size()) {
        error = LineError(data[k].number, "the file goes on after the last of the " + count(taxa) + " taxa.");
        return false;
    }
    return true;
}

bool readInterleaved(const std::vector<DataLine>& data, size_t taxa, size_t characters, std::vector<Taxon>& result,
                     std::string& error)
{
    if (data.size() < taxa) {
        error = "The file ends after " + count(data.size()) + " of the " + count(taxa) + " taxa.";
        return false;
    }
    bool namesRepeated = false;
    for (size_t i = 0; i < data.size(); ++i) {
        const bool first = i < taxa;
        // Some programs name the taxa again in every block: a later block counts as named when
        // each of its lines starts with the name of its taxon followed by states.
        if (!first && i % taxa == 0) {
            namesRepeated = i + taxa <= data.size();
            for (size_t j = 0; namesRepeated && j < taxa; ++j)
                namesRepeated = data[i + j].name == result[j].name && !data[i + j].rest.empty();
        }
        Taxon& taxon = first ? result.emplace_back(Taxon{data[i].name, std::string()}) : result[i % taxa];
        const std::string& states = first || namesRepeated ? data[i].rest : data[i].whole;
        if ((error = badState(data[i], states, taxon.name)).size())
            return false;
        taxon.states += states;
        if (taxon.states.size() > characters) {
            error = LineError(data[i].number, "the sequence \"" + taxon.name + "\" has more than " +
                                                  count(characters) + " states.");
            return false;
        }
        // Each block gives every taxon the same number of states.
        const bool blockEnds = i % taxa == taxa - 1;
        if (blockEnds)
            for (size_t j = 0; j < taxa; ++j)
                if (result[j].states.size() != result[0].states.size()) {
                    error = LineError(data[i - (taxa - 1) + j].number,
                                      "the sequence \"" + result[j].name + "\" has " +
                                          count(result[j].states.size()) + " states after this block, but \"" +
                                          result[0].name + "\" has " + count(result[0].states.size()) + ".");
                    return false;
                }
    }
    if (data.size() % taxa != 0) {
        error = LineError(data.back().number, "the last block holds " + count(data.size() % taxa) + " of the " +
                                                  count(taxa) + " taxa.");
        return false;
    }
    if (result[0].states.size() != characters) {
        error = LineError(data.back().number, "the sequences end after " + count(result[0].states.size()) +
                                                  " of the " + count(characters) + " states.");
        return false;
    }
    return true;
}

}  // namespace

bool ReadRelaxedPhylip(const std::vector<std::string>& lines, size_t taxa, size_t characters,
                       std::vector<Taxon>& result, std::string& error, bool& interleaved)
{
    const std::vector<DataLine> data = dataLines(lines);
    // Interleaved files have this shape: the first block names every taxon and gives all of
    // them the same, too small, number of states, and more lines follow. That reading goes
    // first for them, so that a sequential reading cannot take their names for states.
    interleaved = data.size() > taxa;
    for (size_t i = 0; interleaved && i < taxa; ++i)
        interleaved = !data[i].rest.empty() && data[i].rest.size() == data[0].rest.size() &&
                      data[i].rest.size() < characters;
    std::string sequentialError, interleavedError;
    for (int attempt = 0; attempt < 2; ++attempt) {
        result.clear();
        const bool asInterleaved = (attempt == 0) == interleaved;
        if (asInterleaved ? readInterleaved(data, taxa, characters, result, interleavedError)
                          : readSequential(data, taxa, characters, result, sequentialError))
            return true;
    }
    result.clear();
    error = interleaved ? interleavedError : sequentialError;
    return false;
}

}  // namespace translation
