#pragma once
// Small data files for the calculation tests, written in the current rdf layout.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "data/umwandl.h"

struct TestTaxon {
    std::string name;
    std::string states;
    int frequency = 1;
};

// Writes an rdf file with characters named c1, c2, ... of the given weight (10 when empty).
inline std::string WriteTestRdf(const TempDir& dir, const std::string& fileName, const std::vector<TestTaxon>& taxa,
                                std::vector<int> weights = {})
{
    const size_t characters = taxa.empty() ? 0 : taxa[0].states.size();
    if (weights.empty())
        weights.assign(characters, 10);
    std::string names, weightLine;
    for (size_t c = 0; c < characters; ++c) {
        names += "c" + std::to_string(c + 1) + ";";
        weightLine += std::to_string(weights[c]) + ";";
    }
    std::string text = "  ;1.0\r\n" + names + "\r\n" + weightLine + "\r\n";
    for (const auto& t : taxa)
        text += ">" + t.name + ";" + std::to_string(t.frequency) + ";;;;;;;\r\n" + t.states + "\r\n";
    const std::string path = dir.file(fileName);
    WriteFileBytes(path, text);
    return path;
}

inline std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    ReadTextLines(path, lines);
    return lines;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const auto& l : lines)
        if (l == line)
            return true;
    return false;
}

// The data file of a shared set: as it is, or for a FASTA file the rdf file it translates to
// in `dir` (empty when the translation fails).
inline std::string SharedSetDataFile(const std::string& name, const TempDir& dir)
{
    const std::string file = DataPath(name);
    if (!IsFastaFileName(file))
        return file;
    const std::string rdf = dir.file(std::filesystem::path(file).stem().stem().string() + ".rdf");
    return TranslateFasta(file, false, rdf) ? rdf : std::string();
}
