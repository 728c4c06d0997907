// RFLP (".tor") and Y-STR (".ych") translation, and what every translator shares.
#include "data/umwandl.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

#include "data/AlignmentSites.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/Vcf.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

const char* const OverwriteRdfQuestion =
    "Warning: Translation of phy/nex/tor/ych format into rdf format will overwrite existing rdf file and any taxon "
    "information in this file. Enter YES to continue network calculation and overwrite the rdf file, or NO to abort "
    "the translation and preserve the existing rdf file (change this file name to avoid overwriting and data loss)";

namespace {

std::string WithExtension(const std::string& fileName, const char* extension)
{
    // Only a dot in the file name itself starts an extension: "C:\my.data\run" becomes
    // "C:\my.data\run.rdf", not "C:\my.rdf".
    const size_t separator = fileName.find_last_of("/\\");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

}  // namespace

std::string RdfNameFor(const std::string& inputFileName) { return WithExtension(inputFileName, ".rdf"); }

std::string AmiNameFor(const std::string& inputFileName) { return WithExtension(inputFileName, ".ami"); }

namespace {
// What Yes goes on with; empty for a network calculation.
std::string translationPurpose;
}  // namespace

TranslationPurpose::TranslationPurpose(std::string continueWith) : previous_(translationPurpose)
{
    translationPurpose = std::move(continueWith);
}
TranslationPurpose::~TranslationPurpose() { translationPurpose = previous_; }

std::string OverwriteQuestionFor(const std::string& inputFileName, const std::string& outputFileName)
{
    const std::string input = LowerCaseExtension(inputFileName);
    const bool aminoAcids = LowerCaseExtension(outputFileName) == "ami";
    const bool ownFormat = input == "phy" || input == "nex" || input == "tor" || input == "ych";
    if (ownFormat && !aminoAcids && translationPurpose.empty())
        return OverwriteRdfQuestion;
    const std::string format = IsFastaFileName(inputFileName) ? "FASTA" : ownFormat ? input : "foreign";
    const std::string kind = aminoAcids ? "amino acid data (ami)" : "rdf";
    return "Warning: Translation of " + format + " format into " + kind + " format will overwrite the existing file " +
           FileNameOf(outputFileName) + " and any taxon information in this file. Enter YES to " +
           (translationPurpose.empty() ? std::string("continue network calculation") : translationPurpose) +
           " and overwrite the file, or NO to abort the translation and preserve the existing file (change this "
           "file name to avoid overwriting and data loss)";
}

namespace translation {

bool ReadInput(const std::string& fileName, std::vector<std::string>& lines, uint64_t maxBytes)
{
    std::string error;
    if (!ReadTextLines(fileName, lines, &error, maxBytes, 32)) {
        ShowMessage("The file cannot be read: " + error);
        return false;
    }
    if (const std::string nul = NulByteMessage(lines); !nul.empty()) {
        ShowMessage("The file " + FileNameOf(fileName) + " " + nul);
        return false;
    }
    return true;
}

bool HoldsData(size_t distinctTaxa, size_t characters)
{
    if (characters == 0) {
        ShowMessage("The file holds no character in which its sequences differ, so there is nothing to calculate. "
                    "No data file was written.");
        return false;
    }
    if (distinctTaxa < 3) {
        ShowMessage("The file holds fewer than 3 different sequences; a network needs at least 3. No data file was "
                    "written.");
        return false;
    }
    // A data file that its own reader would refuse is not written.
    if (characters > DataFileCharacterLimit) {
        ShowMessage("The file holds " + IntToStr(static_cast<int64_t>(characters)) +
                    " characters in which its sequences differ, more than the " +
                    IntToStr(static_cast<int64_t>(DataFileCharacterLimit)) + " a data file holds. No data file was written.");
        return false;
    }
    return true;
}

bool HoldsData(size_t rowCount, const std::function<void(size_t, std::string&)>& rowOf)
{
    // One row at a time, so that a large alignment is never held a second time.
    std::string row;
    size_t length = 0;
    std::vector<char> seen;  // per column: the first state other than "?", or "?"
    std::vector<bool> differs;
    for (size_t r = 0; r < rowCount; ++r) {
        rowOf(r, row);
        if (r == 0) {
            length = row.size();
            seen.assign(length, '?');
            differs.assign(length, false);
        }
        for (size_t c = 0; c < length; ++c) {
            const char s = c < row.size() ? row[c] : '?';
            if (s == '?' || differs[c])
                continue;
            if (seen[c] == '?')
                seen[c] = s;
            else if (s != seen[c])
                differs[c] = true;
        }
    }
    std::vector<size_t> informative;
    for (size_t c = 0; c < length; ++c)
        if (differs[c])
            informative.push_back(c);
    // Only "fewer than 3" matters, so counting stops at 3.
    std::unordered_set<std::string> distinct;
    for (size_t r = 0; r < rowCount && distinct.size() < 3 && !informative.empty(); ++r) {
        rowOf(r, row);
        std::string kept;
        kept.reserve(informative.size());
        for (size_t c : informative)
            kept.push_back(c < row.size() ? row[c] : '?');
        distinct.insert(std::move(kept));
    }
    return HoldsData(distinct.size(), informative.size());
}

bool HoldsData(const std::vector<std::string>& rows)
{
    return HoldsData(rows.size(), [&](size_t r, std::string& row) { row = rows[r]; });
}

std::string OutputName(const std::string& input, const std::string& output)
{
    return output.empty() ? RdfNameFor(input) : output;
}

namespace {
std::string runningInput;
}  // namespace

CurrentInput::CurrentInput(const std::string& input) : previous_(runningInput) { runningInput = input; }
CurrentInput::~CurrentInput() { runningInput = previous_; }

bool MayWrite(const std::string& output)
{
    return !FileExists(output) || AskYesNo(OverwriteQuestionFor(runningInput, output));
}

bool Commit(AtomicTextFile& file, const std::string& output)
{
    if (file.commit())
        return true;
    ShowMessage("The file " + output + " cannot be written: " + file.error());
    return false;
}

}  // namespace translation

namespace {

using translation::Commit;

namespace {
// Site lists and repeat numbers are no alignment: counts of sites that an earlier translation of
// an alignment left beside the same data file name no longer hold.
bool commitSiteList(AtomicTextFile& out, const std::string& output)
{
    if (!Commit(out, output))
        return false;
    RemoveAlignmentSites(output);
    return true;
}
}  // namespace

// ---- ".tor" ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The tokens of a site line: runs of non-blank characters, at most 7 kept of each.
std::vector<std::string> siteTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            tokens.push_back(line.substr(start, std::min<size_t>(i - start, 7)));
    }
    return tokens;
}

std::string padTo7(std::string token)
{
    if (token.size() < 7)
        token.append(7 - token.size(), ' ');
    return token;
}

// Sort key of a site: its digits (at most five), right-aligned in five positions.
std::string siteKey(const std::string& token)
{
    std::string digits;
    for (char c : token)
        if (isDigit(c) && digits.size() < 5)
            digits.push_back(c);
    return std::string(5 - digits.size(), ' ') + digits;
}

struct TorGroup {
    std::string name, sites, frequency;
};

std::vector<TorGroup> torGroups(const std::vector<std::string>& lines)
{
    std::vector<TorGroup> groups;
    for (size_t i = 0; i + 3 <= lines.size(); i += 3) {
        if (lines[i] == "-1")
            break;
        groups.push_back({lines[i], lines[i + 1], lines[i + 2]});
    }
    return groups;
}

}  // namespace

bool TranslateTor(const std::string& inputFileName, const std::string& outputFileName)
{
    const translation::CurrentInput current(inputFileName);
    std::vector<std::string> lines;
    if (!translation::ReadInput(inputFileName, lines, SmallFormatByteLimit))
        return false;
    const std::vector<TorGroup> groups = torGroups(lines);

    // Sites sorted by their number; a new token goes after tokens of the same number.
    struct Site {
        std::string key, token;  // token padded to 7
    };
    std::vector<Site> sites;
    for (const TorGroup& g : groups) {
        for (const std::string& raw : siteTokens(g.sites)) {
            if (raw[0] == '?')
                continue;
            const std::string token = padTo7(raw);
            const std::string key = siteKey(raw);
            const bool known = std::any_of(sites.begin(), sites.end(),
                                           [&](const Site& s) { return s.key == key && s.token == token; });
            if (known || sites.size() >= 5000)
                continue;
            auto at = std::upper_bound(sites.begin(), sites.end(), key,
                                       [](const std::string& k, const Site& s) { return k < s.key; });
            sites.insert(at, {key, token});
        }
    }

    if (!translation::HoldsData(groups.size(), sites.size()))
        return false;
    const std::string output = translation::OutputName(inputFileName, outputFileName);
    if (!translation::MayWrite(output))
        return false;
    AtomicTextFile out(output);
    out.writeLine("  ;1.0");
    std::string text;
    for (const Site& s : sites)
        text += s.token + ";";
    out.writeLine(text);
    text.clear();
    for (size_t k = 0; k < sites.size(); ++k)
        text += "10;";
    out.writeLine(text);

    std::string reference;
    for (const Site& s : sites)
        reference.push_back(s.token[0] == '-' ? '1' : '0');
    for (const TorGroup& g : groups) {
        out.writeLine(">" + g.name.substr(0, std::min<size_t>(6, g.name.size())) + ";" +
                      (g.frequency.empty() ? std::string("1") : g.frequency) + ";;;;;;;");
        std::string states = reference;
        for (const std::string& raw : siteTokens(g.sites)) {
            const std::string token = padTo7(raw);
            for (size_t k = 0; k < sites.size(); ++k) {
                const std::string& site = sites[k].token;
                if (token == site)
                    states[k] = site[0] == '-' ? '0' : '1';
                else if (token[0] == '?' && token.compare(1, std::string::npos, site, 1, std::string::npos) == 0)
                    states[k] = '?';
            }
        }
        out.writeLine(states);
    }
    return commitSiteList(out, output);
}

// ---- ".ych" ----

namespace {

std::vector<std::string> splitAtComma(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t p = line.find(',', start);
        fields.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return fields;
        start = p + 1;
    }
}

// The repeat number of a field: its digits (at most four); empty when it has none.
std::optional<int> repeatNumber(const std::string& field)
{
    int value = 0, digits = 0;
    for (char c : field)
        if (isDigit(c) && digits < 4) {
            value = value * 10 + (c - '0');
            ++digits;
        }
    if (digits == 0)
        return std::nullopt;
    return value;
}

}  // namespace

bool TranslateYch(const std::string& inputFileName, const std::string& outputFileName)
{
    const translation::CurrentInput current(inputFileName);
    std::vector<std::string> lines;
    if (!translation::ReadInput(inputFileName, lines, SmallFormatByteLimit))
        return false;
    auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string(); };

    struct Locus {
        std::string name;
        int weight = 10;
        int minimum = 1000, maximum = -1000;
        int span() const { return maximum - minimum; }
    };
    std::vector<Locus> loci;
    for (const std::string& name : splitAtComma(line(0)))
        loci.push_back({name.substr(0, std::min<size_t>(6, name.size()))});
    const std::vector<std::string> weights = splitAtComma(line(1));
    for (size_t m = 0; m < loci.size() && m < weights.size(); ++m) {
        if (const auto w = ParseInt(weights[m]))
            loci[m].weight = *w;
        else if (m + 1 < weights.size())
            ShowMessage("The data file contains an error concerning the weight of character number " + loci[m].name +
                        " The weight has been set to 10.");
    }

    // Usable taxon groups: three lines each, a repeat line that starts with a digit and holds no "?".
    struct Group {
        size_t firstLine;
        std::vector<std::optional<int>> repeats;
    };
    std::vector<Group> groups;
    for (size_t i = 3; i + 3 <= lines.size(); i += 3) {
        const std::string& repeatLine = lines[i + 1];
        if (repeatLine.empty() || !isDigit(repeatLine[0]) || repeatLine.find('?') != std::string::npos)
            continue;
        Group g{i, {}};
        const std::vector<std::string> fields = splitAtComma(repeatLine);
        for (size_t m = 0; m < loci.size(); ++m) {
            g.repeats.push_back(m < fields.size() ? repeatNumber(fields[m]) : std::nullopt);
            const auto& r = g.repeats.back();
            if (r && *r < 99) {
                loci[m].minimum = std::min(loci[m].minimum, *r);
                loci[m].maximum = std::max(loci[m].maximum, *r);
            }
        }
        groups.push_back(std::move(g));
    }

    size_t characters = 0;
    for (const Locus& l : loci)
        characters += static_cast<size_t>(std::max(l.span(), 0));
    if (!translation::HoldsData(groups.size(), characters))
        return false;
    const std::string output = translation::OutputName(inputFileName, outputFileName);
    if (!translation::MayWrite(output))
        return false;
    AtomicTextFile out(output);
    out.writeLine("  ;1.0");
    std::string names, weightLine;
    for (const Locus& l : loci)
        for (int k = 0; k < l.span(); ++k) {
            names += l.name + static_cast<char>('a' + k / 26) + static_cast<char>('a' + k % 26) + ";";
            weightLine += IntToStr(l.weight) + ";";
        }
    out.writeLine(names);
    out.writeLine(weightLine);

    for (const Group& g : groups) {
        const std::string& nameLine = lines[g.firstLine];
        const std::string& frequencyLine = lines[g.firstLine + 2];
        int frequency = 1;
        if (const auto f = ParseInt(frequencyLine))
            frequency = *f;
        else
            ShowMessage("Wrong frequency format of sequence " + IntToStr(static_cast<int64_t>(g.firstLine / 3 + 1)) +
                        ". Frequency has been set to 1.");
        // A name line may carry information texts after the first ";".
        const size_t semicolon = nameLine.find(';');
        if (semicolon != std::string::npos)
            out.writeLine(">" + nameLine.substr(0, semicolon) + ";" + IntToStr(frequency) + ";" +
                          nameLine.substr(semicolon + 1));
        else
            out.writeLine(">" + nameLine + ";" + IntToStr(frequency) + ";");
        std::string states;
        for (size_t m = 0; m < loci.size(); ++m) {
            const int d = loci[m].span();
            if (d <= 0)
                continue;
            const auto& r = g.repeats[m];
            // A missing repeat number is as undetermined as one above 98.
            if (!r || *r > 98) {
                states.append(static_cast<size_t>(d), '?');
                continue;
            }
            for (int k = 1; k <= d; ++k)
                states.push_back(loci[m].minimum + k - 1 < *r ? '0' : '1');
        }
        out.writeLine(states);
    }
    return commitSiteList(out, output);
}

namespace {
std::string lastThreeUpperCase(const std::string& fileName)
{
    std::string ext = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    for (char& c : ext)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return ext;
}
}  // namespace

bool IsTranslatedFileName(const std::string& fileName)
{
    const std::string ext = lastThreeUpperCase(fileName);
    return ext == "TOR" || ext == "YCH" || ext == "PHY" || ext == "NEX" || IsFastaFileName(fileName) ||
           IsVcfFileName(fileName);
}

bool TranslateByExtension(const std::string& inputFileName, bool binary, std::string& dataFileName)
{
    const std::string ext = lastThreeUpperCase(inputFileName);
    dataFileName = inputFileName;
    if (!IsTranslatedFileName(inputFileName))
        return true;
    dataFileName = RdfNameFor(inputFileName);
    if (IsVcfFileName(inputFileName))
        return TranslateVcf(inputFileName, binary, CurrentVcfSelection(), std::string(), &dataFileName);
    if (IsFastaFileName(inputFileName))
        return TranslateFasta(inputFileName, binary, std::string(), &dataFileName);
    if (ext == "TOR")
        TranslateTor(inputFileName);
    else if (ext == "YCH")
        TranslateYch(inputFileName);
    else if (ext == "PHY")
        return TranslatePhylip(inputFileName, binary, std::string(), &dataFileName);
    else
        return TranslateNexus(inputFileName, binary, std::string(), &dataFileName);
    return true;
}
