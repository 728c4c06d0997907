// Sequential Phylip and Nexus translation into the fixed-column rdf layout, keeping only the
// variable columns.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_set>
#include <vector>

#include "data/AlignmentSites.h"
#include "data/NumberFormat.h"
#include "data/OriginalNames.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

using translation::Taxon;

namespace {

const std::string kNoData = "The specified file contains no data.";

std::string numberOfNucleotidesMessage(size_t taxon)
{
    return "Sequence number " + IntToStr(static_cast<int64_t>(taxon)) +
           " does not have the specified number of nucleotides.";
}

}  // namespace

bool translation::HasRepeatedName(const std::vector<Taxon>& taxa)
{
    std::unordered_set<std::string> seen;
    for (const Taxon& t : taxa)
        if (!seen.insert(t.name).second)
            return true;
    return false;
}

bool translation::IsUndeterminedState(char state, bool aminoAcids)
{
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(state)));
    return std::strchr(aminoAcids ? "XBZJ?." : "NRYKMSWBDHV?.", c) != nullptr && c != '\0';
}

char translation::BinaryState(char state, char reference, bool aminoAcids)
{
    if (IsUndeterminedState(state, aminoAcids))
        return state == '?' || state == '.' ? state : 'N';
    return std::toupper(static_cast<unsigned char>(state)) == std::toupper(static_cast<unsigned char>(reference))
               ? '0'
               : '1';
}

void translation::ColumnStates::add(char raw, bool binary, bool aminoAcids)
{
    // Without the recoding every symbol is a state; with it only the determined ones, so that
    // a column A/G where one sequence holds N is a binary character and a column A/N is none.
    const char s = binary ? static_cast<char>(std::toupper(static_cast<unsigned char>(raw))) : raw;
    if (IsUndeterminedState(s, aminoAcids)) {
        undetermined = true;
        if (binary)
            return;
    }
    if (!s1)
        s1 = s;
    else if (s == s1 || s == s2)
        return;
    else if (!s2)
        s2 = s;
    else
        third = true;
}

translation::ColumnChoice translation::VariableColumns(const std::vector<Taxon>& taxa, size_t characters,
                                                       bool binary, bool limitMultistateMessages)
{
    const bool aminoAcids = IsProteinAlignment(taxa);
    std::vector<ColumnStates> columns(characters);
    for (size_t c = 0; c < characters; ++c)
        for (const Taxon& t : taxa) {
            columns[c].add(t.states[c], binary, aminoAcids);
            if (!binary && columns[c].third)
                break;
        }
    return ChooseColumns(columns, [&](size_t c) { return taxa.front().states[c]; }, binary, limitMultistateMessages);
}

translation::ColumnChoice translation::ChooseColumns(const std::vector<ColumnStates>& columns,
                                                     const std::function<char(size_t)>& firstState, bool binary,
                                                     bool limitMultistateMessages)
{
    ColumnChoice choice;
    int multistateMessages = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        const ColumnStates& states = columns[c];
        if (binary && states.third) {
            if (!limitMultistateMessages || multistateMessages < 5)
                ShowMessage("The specified file contains a multistate character at position " +
                            IntToStr(int64_t(c + 1)) + ". The character will be ignored in further analyses.");
            ++multistateMessages;
            if (limitMultistateMessages && multistateMessages == 5)
                ShowMessage("Further errors in the file will not be displayed");
            continue;
        }
        if (states.s2)
            choice.kept.push_back({c, binary ? states.s1 : firstState(c)});
        else if (states.s1 && states.s1 != '-' && !states.undetermined)
            ++choice.constantLeftOut;
    }
    return choice;
}

void translation::WriteSitesOfAlignment(const std::string& output, size_t characters, const ColumnChoice& choice)
{
    const AlignmentSites sites{static_cast<int64_t>(characters), choice.constantLeftOut,
                               static_cast<int64_t>(choice.kept.size())};
    std::string error;
    if (!WriteAlignmentSites(output, sites, error))
        ShowMessage("The number of sites of the alignment cannot be written to " + AlignmentSitesFileName(output) +
                    ": " + error);
}

bool translation::KeepsSequentialLayout(const std::vector<Taxon>& taxa)
{
    return !HasRepeatedName(taxa) && taxa.size() <= MergeIdenticalAbove;
}

void translation::RestoreNames(std::vector<Taxon>& taxa, const std::vector<std::string>& names)
{
    for (size_t i = 0; i < taxa.size() && i < names.size(); ++i)
        taxa[i].name = names[i];
}

// Steps shared by the sequential translators once the taxa are known: unique names, the
// choice and coding of columns, the overwrite question and the fixed-column file.
bool translation::WriteVariableColumns(const std::vector<Taxon>& taxa, size_t characters, bool binary,
                                       bool limitMultistateMessages, const std::string& output,
                                       const std::vector<std::string>& originalNames)
{
    for (size_t i = 0; i < taxa.size(); ++i)
        for (size_t j = i + 1; j < taxa.size(); ++j)
            if (taxa[i].name == taxa[j].name) {
                ShowMessage("Error concerning the sequence names: Sequence number " + IntToStr(int64_t(i + 1)) +
                            " and " + IntToStr(int64_t(j + 1)) +
                            " have the same name within the first six characters. The first six signs must be "
                            "unique.");
                return false;
            }

    const ColumnChoice choice = VariableColumns(taxa, characters, binary, limitMultistateMessages);
    const std::vector<KeptColumn>& kept = choice.kept;
    const bool aminoAcids = binary && IsProteinAlignment(taxa);
    std::vector<std::string> rows;
    for (const Taxon& t : taxa) {
        std::string row;
        for (const KeptColumn& k : kept)
            row.push_back(t.states[k.index]);
        rows.push_back(std::move(row));
    }
    if (!HoldsData(rows))
        return false;

    if (!translation::MayWrite(output))
        return false;
    AtomicTextFile out(output);
    std::vector<std::string> names;
    for (const KeptColumn& k : kept) {
        std::string name = IntToStr(int64_t(k.index + 1));
        names.push_back(name.substr(0, std::min<size_t>(6, name.size())));
    }
    for (size_t row = 0; row < 6; ++row) {
        std::string text(7, ' ');
        for (const std::string& name : names)
            text.push_back(row < name.size() ? name[row] : ' ');
        out.writeLine(text);
    }
    for (const Taxon& t : taxa) {
        std::string text(6 - t.name.size(), ' ');
        text += t.name + " ";
        for (const KeptColumn& k : kept) {
            const char s = t.states[k.index];
            text.push_back(binary ? BinaryState(s, k.reference, aminoAcids) : s);
        }
        out.writeLine(text + "  1");
    }
    std::string weights;
    for (size_t k = 0; k < kept.size(); ++k) {
        if (k % 125 == 0) {
            out.writeLine(weights);
            weights.clear();
        }
        weights += "10";
    }
    out.writeLine(weights);
    if (!translation::Commit(out, output))
        return false;
    WriteSitesOfAlignment(output, characters, choice);
    std::vector<OriginalName> cut;
    for (size_t i = 0; i < taxa.size() && i < originalNames.size(); ++i)
        if (originalNames[i] != taxa[i].name)
            cut.push_back({taxa[i].name, originalNames[i]});
    if (cut.empty()) {
        RemoveOriginalNames(output);
        return true;
    }
    // Every taxon gets its line, cut or not, so that the side file reads as the whole list.
    std::vector<OriginalName> all;
    for (size_t i = 0; i < taxa.size() && i < originalNames.size(); ++i)
        all.push_back({taxa[i].name, originalNames[i]});
    std::string error;
    if (!WriteOriginalNames(output, all, error))
        ShowMessage("The original names of the sequences cannot be written to " + OriginalNamesFileName(output) +
                    ": " + error);
    return true;
}

namespace {

// The first two runs of digits of Phylip's first line (other characters than digits and
// blanks are ignored); empty when either is missing, zero or too large.
std::optional<std::pair<size_t, size_t>> phylipDimensions(const std::string& line)
{
    std::string kept;
    for (char c : line)
        if ((c >= '0' && c <= '9') || c == ' ')
            kept.push_back(c);
    std::vector<std::string> runs;
    size_t i = 0;
    while (i < kept.size() && runs.size() < 2) {
        while (i < kept.size() && kept[i] == ' ')
            ++i;
        const size_t start = i;
        while (i < kept.size() && kept[i] != ' ')
            ++i;
        if (i > start)
            runs.push_back(kept.substr(start, i - start));
    }
    if (runs.size() < 2)
        return std::nullopt;
    const auto taxa = ParseInt(runs[0]);
    const auto characters = ParseInt(runs[1]);
    if (!taxa || !characters || *taxa <= 0 || *characters <= 0)
        return std::nullopt;
    return std::pair<size_t, size_t>(static_cast<size_t>(*taxa), static_cast<size_t>(*characters));
}

bool blankLine(const std::string& line)
{
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

bool TranslatePhylip(const std::string& inputFileName, bool binary, const std::string& outputFileName,
                     std::string* writtenFileName)
{
    const translation::CurrentInput current(inputFileName);
    // The reader accepts every kind of line end, so the input is left as it is.
    std::vector<std::string> lines;
    if (!translation::ReadInput(inputFileName, lines, AlignmentFileByteLimit))
        return false;
    ProcessMessages();
    if (lines.empty()) {
        ShowMessage(kNoData);
        return false;
    }
    if (lines[0].empty()) {
        ShowMessage("The specified file has an incorrect format.");
        return false;
    }
    const auto dimensions = phylipDimensions(lines[0]);
    if (!dimensions) {
        ShowMessage("Error detected in first line concerning the number of taxa or the number of nucleotides.");
        return false;
    }
    const auto [declaredTaxa, declaredCharacters] = *dimensions;

    std::vector<Taxon> taxa;
    std::vector<std::string> fullNames;  // the sequential layout keeps six characters of them
    size_t nameWidth = 0;
    bool widthKnown = false;
    for (size_t l = 1; l < lines.size(); ++l) {
        std::string line = lines[l];
        std::replace(line.begin(), line.end(), '\t', ' ');
        if (!widthKnown) {
            if (blankLine(line))
                continue;
            // The first taxon line fixes the name field: its first word and the blanks after it.
            size_t p = 0;
            while (p < line.size() && line[p] == ' ')
                ++p;
            while (p < line.size() && line[p] != ' ')
                ++p;
            while (p < line.size() && line[p] == ' ')
                ++p;
            nameWidth = p;
            widthKnown = true;
        }
        const std::string field = line.substr(0, std::min(nameWidth, line.size()));
        std::string name;
        for (char c : field)
            if (c != ' ')
                name.push_back(c);
        if (!name.empty() && taxa.size() < declaredTaxa) {
            taxa.push_back({name.substr(0, std::min<size_t>(6, name.size())), std::string()});
            fullNames.push_back(name);
        }
        if (taxa.empty())
            continue;
        for (size_t p = nameWidth; p < line.size(); ++p)
            if (line[p] != ' ')
                taxa.back().states.push_back(line[p]);
    }
    std::string strictError;
    bool exact = true;
    for (size_t i = 0; i < taxa.size() && strictError.empty(); ++i) {
        if (taxa[i].states.size() < declaredCharacters)
            strictError = numberOfNucleotidesMessage(i + 1);
        exact = exact && taxa[i].states.size() == declaredCharacters;
    }
    if (strictError.empty() && taxa.size() < declaredTaxa)
        strictError = "Error concerning the number of sequences. The specified number of sequences does not agree "
                      "with the number of sequences within the first row.";
    const size_t characters = declaredCharacters;  // a structured binding cannot be captured everywhere
    auto write = [&](std::vector<Taxon>& read, bool relaxedNames) {
        const std::string output =
            translation::ChooseOutput(read, binary, inputFileName, outputFileName, writtenFileName);
        if (!relaxedNames && translation::KeepsSequentialLayout(read))
            return translation::WriteVariableColumns(read, characters, binary, false, output, fullNames);
        if (!relaxedNames)
            translation::RestoreNames(read, fullNames);
        return translation::WriteAlignment(std::move(read), characters, binary, false, output);
    };

    // A file that fits the sequential reader with a name field of at most 10 characters (the
    // field of strict Phylip) is read by it. Other files may be relaxed (longer names followed
    // by blanks) or interleaved; the sequential reading is kept for them only when neither of
    // those readings fits either.
    if (strictError.empty() && exact && nameWidth <= 10)
        return write(taxa, false);
    std::vector<Taxon> relaxed;
    std::string relaxedError;
    bool interleaved = false;
    if (translation::ReadRelaxedPhylip(lines, declaredTaxa, declaredCharacters, relaxed, relaxedError, interleaved))
        return write(relaxed, true);
    if (strictError.empty())
        return write(taxa, false);
    ShowMessage(interleaved ? relaxedError : strictError);
    return false;
}

namespace {

std::vector<std::string> headerTokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line + " ") {
        if (c == ' ' || c == '\t' || c == ';') {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
    }
    return tokens;
}

// Header tokens (upper case, split at blanks and ";") that only the token reader reads right:
// interleaved matrices, match characters, and missing or gap symbols other than the rdf's own
// "?" and "-" (the line reader would copy them as states).
bool needsTokenReader(const std::string& token)
{
    if (token.rfind("INTERLEAVE", 0) == 0)
        return token != "INTERLEAVE=NO" && token != "INTERLEAVE=FALSE";
    if (token.rfind("MATCHCHAR", 0) == 0)
        return true;
    if (token == "MISSING" || token == "GAP")
        return true;
    return (token.rfind("MISSING=", 0) == 0 && token != "MISSING=?") || (token.rfind("GAP=", 0) == 0 && token != "GAP=-");
}

}  // namespace

bool TranslateNexus(const std::string& inputFileName, bool binary, const std::string& outputFileName,
                    std::string* writtenFileName)
{
    const translation::CurrentInput current(inputFileName);
    std::vector<std::string> lines;
    if (!translation::ReadInput(inputFileName, lines, AlignmentFileByteLimit))
        return false;
    ProcessMessages();
    if (lines.empty()) {
        ShowMessage(kNoData);
        return false;
    }
    const std::string notNexus = "The specified file is not in the required NEXUS format.";
    if (lines[0].compare(0, 6, "#NEXUS") != 0) {
        ShowMessage(notNexus);
        return false;
    }

    // Header: up to the token MATRIX.
    std::optional<int32_t> declaredTaxa, declaredCharacters;
    size_t l = 1;
    bool matrix = false;
    bool tokenReader = false;
    for (; l < lines.size() && !matrix; ++l) {
        for (const std::string& token : headerTokens(lines[l])) {
            if (token == "MATRIX") {
                matrix = true;
                break;
            }
            if (needsTokenReader(token))
                tokenReader = true;
            for (auto [prefix, target] : {std::pair{"NTAX=", &declaredTaxa}, {"NCHAR=", &declaredCharacters}}) {
                const std::string p = prefix;
                if (token.compare(0, p.size(), p) != 0)
                    continue;
                *target = ParseInt(token.substr(p.size()));
                if (!*target || **target <= 0) {
                    ShowMessage("The number in \"" + token +
                                "\" cannot be read. Please correct the NEXUS header and try again.");
                    return false;
                }
            }
        }
    }
    if (!matrix) {
        ShowMessage(notNexus);
        return false;
    }
    auto chooseOutput = [&](std::vector<Taxon>& read) {
        return translation::ChooseOutput(read, binary, inputFileName, outputFileName, writtenFileName);
    };
    if (tokenReader) {
        std::vector<Taxon> taxa;
        size_t characters = 0;
        std::string error;
        if (!translation::ReadNexusMatrix(lines, taxa, characters, error)) {
            ShowMessage(error);
            return false;
        }
        const std::string output = chooseOutput(taxa);
        return translation::WriteAlignment(std::move(taxa), characters, binary, true, output);
    }
    if (!declaredTaxa || !declaredCharacters) {
        ShowMessage("The NEXUS header does not give the number of taxa (NTAX) and the number of characters (NCHAR). "
                    "Please correct the file and try again.");
        return false;
    }
    const size_t taxaWanted = static_cast<size_t>(*declaredTaxa);
    const size_t characters = static_cast<size_t>(*declaredCharacters);

    std::vector<Taxon> taxa;
    std::vector<std::string> fullNames;
    size_t statesColumn = 0;
    for (; l < lines.size() && taxa.size() < taxaWanted; ++l) {
        std::string line = lines[l];
        std::replace(line.begin(), line.end(), '\t', ' ');
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const size_t firstNonBlank = line.find_first_not_of(' ');
        if (firstNonBlank == std::string::npos || line[firstNonBlank] == '[')
            continue;
        const size_t taxon = taxa.size() + 1;
        const size_t lastBlank = line.rfind(' ');
        const size_t ownStates = lastBlank == std::string::npos ? 0 : lastBlank + 1;
        if (line.size() - ownStates < characters) {
            ShowMessage(numberOfNucleotidesMessage(taxon));
            return false;
        }
        std::string name;
        if (lastBlank != std::string::npos && lastBlank > firstNonBlank) {
            name = line.substr(firstNonBlank, lastBlank - firstNonBlank);
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
        }
        if (name.empty()) {
            ShowMessage("Error concerning the name of sequence number " + IntToStr(int64_t(taxon)) +
                        ". The name is missing.");
            return false;
        }
        // Every taxon is read from the column where the first taxon's states begin.
        if (taxa.empty())
            statesColumn = ownStates;
        std::string states = statesColumn < line.size() ? line.substr(statesColumn) : std::string();
        if (states.size() < characters) {
            ShowMessage(numberOfNucleotidesMessage(taxon));
            return false;
        }
        taxa.push_back({name.substr(0, std::min<size_t>(6, name.size())), std::move(states)});
        fullNames.push_back(name);
    }
    if (taxa.size() < taxaWanted) {
        ShowMessage("Error concerning the number of sequences. The specified number of sequences does not agree with "
                    "the number of sequences within the first row.");
        return false;
    }
    const std::string output = chooseOutput(taxa);
    if (translation::KeepsSequentialLayout(taxa))
        return translation::WriteVariableColumns(taxa, characters, binary, true, output, fullNames);
    translation::RestoreNames(taxa, fullNames);
    return translation::WriteAlignment(std::move(taxa), characters, binary, true, output);
}
