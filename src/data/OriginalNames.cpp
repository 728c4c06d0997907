#include "data/OriginalNames.h"

#include <cstdio>

#include "data/TextFile.h"

std::string OriginalNamesFileName(const std::string& dataFileName) { return dataFileName + ".names"; }

namespace {

std::string withoutTabs(std::string text)
{
    for (char& c : text)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return text;
}

const char* const kHashHeader = "# Data file content hash: ";

std::string hex16(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

bool WriteOriginalNames(const std::string& dataFileName, const std::vector<OriginalName>& names, std::string& error,
                        std::optional<uint64_t> dataFileHash)
{
    const std::string target = OriginalNamesFileName(dataFileName);
    if (!dataFileHash)
        dataFileHash = FileContentHash(dataFileName);
    if (!dataFileHash) {
        error = "Cannot read \"" + dataFileName + "\"";
        return false;
    }
    AtomicTextFile file(target);
    file.writeLine("# Original names of the taxa of " + FileNameOf(dataFileName) +
                   ": the taxon's name, a tab, the original name.");
    file.writeLine(kHashHeader + hex16(*dataFileHash));
    for (const OriginalName& n : names)
        file.writeLine(withoutTabs(n.taxon) + "\t" + withoutTabs(n.original));
    if (file.commit())
        return true;
    error = file.error();
    return false;
}

void RemoveOriginalNames(const std::string& dataFileName)
{
    const std::string target = OriginalNamesFileName(dataFileName);
    if (FileExists(target))
        std::remove(target.c_str());
}

OriginalNameMap ReadOriginalNames(const std::string& dataFileName)
{
    OriginalNameMap map;
    std::vector<std::string> lines;
    if (dataFileName.empty() || !FileExists(OriginalNamesFileName(dataFileName)) ||
        !ReadTextLines(OriginalNamesFileName(dataFileName), lines))
        return map;
    for (const std::string& line : lines) {
        if (line.rfind(kHashHeader, 0) == 0) {
            const auto hash = FileContentHash(dataFileName);
            if (!hash || line.substr(std::string(kHashHeader).size()) != hex16(*hash))
                return OriginalNameMap();
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0)
            continue;
        map[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return map;
}
