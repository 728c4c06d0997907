/*
 * Writes, removes and reads the small side file that keeps the site counts of an alignment beside
 * its data file. The writer and the reader share the labels and the file name rule, and the reader
 * accepts counts only if they agree with each other and with the data file at hand.
 */
#include "data/AlignmentSites.h"

#include <cstdio>
#include <vector>

#include "data/NumberFormat.h"
#include "data/TextFile.h"

namespace {
// These labels are part of the file format: the reader compares them exactly, so a changed label
// makes existing side files unreadable.
constexpr const char* kSitesLabel = "Alignment sites";
constexpr const char* kConstantLabel = "Constant sites left out";
constexpr const char* kCharactersLabel = "Characters of the data file";
}  // namespace

std::string AlignmentSitesFileName(const std::string& dataFileName) { return dataFileName + ".sites"; }

bool WriteAlignmentSites(const std::string& dataFileName, const AlignmentSites& sites, std::string& error)
{
    AtomicTextFile file(AlignmentSitesFileName(dataFileName));
    file.writeLine("# Sites of the alignment that " + FileNameOf(dataFileName) +
                   " was translated from: the alignment's columns,");
    file.writeLine("# the columns left out that hold one determined state in every sequence, the data file's "
                   "characters.");
    file.writeLine(std::string(kSitesLabel) + "\t" + IntToStr(sites.Sites));
    file.writeLine(std::string(kConstantLabel) + "\t" + IntToStr(sites.ConstantLeftOut));
    file.writeLine(std::string(kCharactersLabel) + "\t" + IntToStr(sites.DataFileCharacters));
    if (file.commit())
        return true;
    error = file.error();
    return false;
}

void RemoveAlignmentSites(const std::string& dataFileName)
{
    const std::string target = AlignmentSitesFileName(dataFileName);
    if (FileExists(target))
        std::remove(target.c_str());
}

std::optional<AlignmentSites> ReadAlignmentSites(const std::string& dataFileName, int64_t characters)
{
    const std::string name = AlignmentSitesFileName(dataFileName);
    std::vector<std::string> lines;
    if (dataFileName.empty() || !FileExists(name) || !ReadTextLines(name, lines))
        return std::nullopt;
    // Lines may come in any order and unknown labels are skipped. If a label is repeated the last
    // line counts, even when its number cannot be parsed.
    std::optional<int64_t> sites, constant, written;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        const std::string label = line.substr(0, tab);
        const std::optional<int64_t> value = ParseInt(line.substr(tab + 1));
        if (label == kSitesLabel)
            sites = value;
        else if (label == kConstantLabel)
            constant = value;
        else if (label == kCharactersLabel)
            written = value;
    }
    // With 1408 constant and 92 written columns, 1500 sites fit exactly. A smaller sum is valid
    // too, as columns may be left out without being constant; a larger one is impossible.
    if (!sites || !constant || !written || *written != characters || *constant < 0 || *written < 0 ||
        *constant + *written > *sites)
        return std::nullopt;
    return AlignmentSites{*sites, *constant, *written};
}
