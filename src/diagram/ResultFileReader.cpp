// Reading a network result file (.out) into the diagram, and the MP result file (.sto) whose
// network section has the same form.
#include <exception>
#include <limits>
#include <stdexcept>

#include "data/NumberFormat.h"
#include "data/OriginalNames.h"
#include "data/TextFile.h"
#include "data/UHelp.h"
#include "diagram/Dia_File.h"
#include "diagram/FixedColumns.h"
#include "diagram/NameIndex.h"
#include "platform/Platform.h"

using namespace diagramfields;

namespace {

bool isPositionCharacter(char c)
{
    return c == ' ' || c == '-' || c == '.' || c == '/' || c == '_' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One 8-character mutation entry: other characters become blanks, and the text is
// left-aligned (leading blanks moved to the end).
std::string mutationPosition(const std::string& raw)
{
    std::string s = raw;
    s.resize(8, ' ');
    for (char& c : s)
        if (!isPositionCharacter(c))
            c = ' ';
    for (int i = 0; i < 8 && s[0] == ' '; ++i)
        s = s.substr(1) + ' ';
    return s;
}

std::string withoutBlanks(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ')
            out.push_back(c);
    return out;
}

std::string cut(const std::string& s, size_t capacity) { return s.substr(0, capacity); }

// Key of an "Other information of taxon" pair -> entry index (0-based) and label;
// -1 for keys that are not understood.
int infoEntry(const std::string& key, std::string& label)
{
    if (key == "EthnicGroup") {
        label = "Ethnic group";
        return 0;
    }
    if (key == "Phenotype") {
        label = key;
        return 0;
    }
    if (key == "Region" || key == "Geography") {
        label = key;
        return 1;
    }
    if (key == "Haplogroup" || key == "Lineage") {
        label = key;
        return 2;
    }
    if (key.size() > 5 && key.compare(0, 5, "Group") == 0) {
        const std::string digits = key.substr(5);
        for (char c : digits)
            if (c < '0' || c > '9')
                return -1;
        if (digits.size() > 3)
            return -1;
        const int n = std::stoi(digits);
        if (n >= 1 && n <= 3) {
            label = "Group" + digits;
            return n + 2;
        }
    }
    return -1;
}

}  // namespace

// Lookups while a network is read: nodes by name, mutations by character identifier.
struct TNetwork_Diagramm::ResultReadState {
    NameIndex names;
    std::unordered_map<std::string, std::vector<MutationType*>> mutationsById;
    size_t indexedLinks = static_cast<size_t>(-1);
    size_t frequencyLines = 0;
};

namespace {

// Why the lines read are not a whole network, or "" when they are one. A result file cut short
// (a copy that stopped, a full disk) would otherwise be drawn and counted as a smaller network:
// every file the calculations write ends with a line end, and every link end is a node with a
// frequency line (the links come first, so a cut in the frequencies leaves links without ends).
std::string incompleteness(bool danglingLink, const TextLineReader& reader, bool wholeFile)
{
    if (reader.tooLarge())
        return "The file is larger than " + std::to_string(kNetworkFileByteLimit >> 20) +
               " MB, more than a network file holds.";
    if (reader.sawNulByte())
        return "The file contains NUL bytes: it is no text file (binary or damaged).";
    if (danglingLink || (wholeFile && !reader.lastLineEnded()))
        return "The file ends before its network is complete: it was cut short or damaged. Please calculate the "
               "network again.";
    return std::string();
}

}  // namespace

void TNetwork_Diagramm::readResultLine(const std::string& line, ResultReadState& state)
{
    const std::string kind = line.substr(0, 4);
    static const std::string resultsOf = "Results of file ";
    if (kind == "F2Cr" || kind == "Spec") {
        SpecialFileType = true;
    } else if (kind == "Resu" && line.compare(0, resultsOf.size(), resultsOf) == 0) {
        const size_t with = line.rfind(" with ");
        if (with != std::string::npos && with >= resultsOf.size())
            DataFileName = line.substr(resultsOf.size(), with - resultsOf.size());
    } else if (kind == "Link") {
        LinkType link;
        const size_t shift = LinkLineShift(line);
        link.Taxon1 = Columns(line, 18 + shift, 6);
        link.Taxon2 = Columns(line, 35 + shift, 6);
        const char marker = line.size() >= 11 + shift ? line[10 + shift] : ' ';
        link.InTorso = marker == '*' || marker == 'a' || (marker >= '1' && marker <= '9');
        link.TorsoPart = link.InTorso ? 1 : 0;
        const long long length = static_cast<long long>(line.size() - shift);
        long long count = 0;
        if (length > 55)
            count = (length - 55) / 9 + ((length - 55) % 9 > 0 ? 1 : 0);
        if (count > MaxMutationsPerLink) {
            ++LongEdges;
            count = MaxMutationsPerLink;
        }
        for (long long k = 1; k <= count; ++k) {
            MutationType m;
            m.Position = mutationPosition(Columns(line, static_cast<size_t>(9 * (k - 1) + 56) + shift, 8));
            link.Mutations.push_back(m);
        }
        Links.push_back(std::move(link));
    } else if (kind == "Taxa" || kind == "Tax.") {
        EquivalentTaxa.push_back({Columns(line, 6, 6), Columns(line, 23, 6)});
    } else if (kind == "Freq") {
        TaxonType t;
        t.Name = Columns(line, 19, 6);
        const auto value = ParseInt(Columns(From(line, 28), 1, 10));
        t.Frequency = value ? *value : 1;
        t.OrigFrequency = t.Frequency;
        ++state.frequencyLines;
        state.names.add(t.Name, TaxonCount() + 1);
        Taxa.push_back(std::move(t));
    } else if (kind == "Mapp") {
        std::string rest = line;
        const std::string what = TakeField(rest);
        if (what == "Mapping of taxon") {
            const std::string name = TakeField(rest);
            if (int i = state.names.find(name))
                Taxon(i).DisplayName = rest;
        } else if (what == "Mapping of character") {
            if (state.indexedLinks != Links.size()) {
                state.mutationsById.clear();
                for (auto& l : Links)
                    for (auto& m : l.Mutations)
                        state.mutationsById[withoutBlanks(m.Position.substr(0, 6))].push_back(&m);
                state.indexedLinks = Links.size();
            }
            const auto it = state.mutationsById.find(withoutBlanks(TakeField(rest)));
            if (it != state.mutationsById.end())
                for (MutationType* m : it->second)
                    m->Label = rest;
        }
    } else if (kind == "Othe") {
        std::string rest = line;
        TakeField(rest);
        const int i = state.names.find(TakeField(rest));
        if (!i)
            return;
        TaxonType& t = Taxon(i);
        while (!rest.empty()) {
            const std::string key = TakeField(rest);
            std::string label;
            const int entry = infoEntry(key, label);
            if (entry < 0)
                continue;  // skipped field by field: its value is looked at as the next key
            const std::string value = TakeField(rest);
            t.Info[static_cast<size_t>(entry)] = {cut(label, InfoLabelCapacity), cut(value, InfoValueCapacity)};
        }
    }
}

void TNetwork_Diagramm::finishResultLines(const ResultReadState& state)
{
    for (auto& l : Links)
        for (auto& m : l.Mutations)
            if (m.Label.empty())
                m.Label = m.Position;
    // The frequencies add up in 32 bits, as the diagram keeps them; a damaged file whose sum
    // does not fit is refused rather than shown with wrapped totals.
    const auto checkedSum = [](int64_t sum) {
        if (sum > std::numeric_limits<int32_t>::max() || sum < std::numeric_limits<int32_t>::min())
            throw std::runtime_error("the frequencies of the taxa add up to more than " +
                                     std::to_string(std::numeric_limits<int32_t>::max()) + ".");
        return static_cast<int32_t>(sum);
    };
    TotalTaxa = 0;
    TotalHaplotypes = 0;
    for (auto& t : Taxa) {
        if (t.DisplayName.empty())
            t.DisplayName = t.Name;
        if (IsMedianVectorName(t.Name) && t.Frequency < 1)
            continue;
        TotalTaxa = checkedSum(int64_t{TotalTaxa} + t.Frequency);
        ++TotalHaplotypes;
    }
    for (const auto& pair : EquivalentTaxa) {
        const int taxon = state.names.find(pair.Taxon), equivalent = state.names.find(pair.Equivalent);
        if (taxon && equivalent)
            Taxon(taxon).Frequency = checkedSum(int64_t{Taxon(taxon).Frequency} + Taxon(equivalent).Frequency);
    }
    for (auto& t : Taxa)
        t.Pies.assign(1, Pie{std::string(), ColorYellow, t.Frequency, BrushSolid});
    TotalHaplotypes -= EquivalentTaxonCount();
    AttachOriginalNames(*this);
    if (LongEdges > 0)
        ShowMessage(LongLinkWarning());
}

bool TNetwork_Diagramm::ReadResultLines(TextLineReader& reader, bool wholeFile)
{
    try {
        // Nodes read before (a second network section) are found as well.
        ResultReadState state;
        state.names = NameIndex(Taxa);
        std::string line;
        while (reader.next(line)) {
            if (line.compare(0, 3, "End") == 0)
                break;
            readResultLine(line, state);
        }
        // (A file without any frequency line is refused by its callers as one of another format.)
        bool danglingLink = false;
        for (const LinkType& l : Links)
            danglingLink = danglingLink || !state.names.find(l.Taxon1) || !state.names.find(l.Taxon2);
        const std::string problem = incompleteness(danglingLink && state.frequencyLines > 0, reader, wholeFile);
        if (problem.empty())
            finishResultLines(state);
        if (!problem.empty()) {
            Clear();
            ShowMessage(problem);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Clear();
        ShowMessage(std::string("Unknown error: ") + e.what());
        return false;
    }
}

void TNetwork_Diagramm::LoadResultFile(const std::string& fileName)
{
    Clear();
    TextLineReader reader;
    if (!reader.open(fileName, kNetworkFileByteLimit)) {
        ShowMessage("Unknown error: Cannot open file \"" + fileName + "\".");
        return;
    }
    ReadResultLines(reader, true);
}

// ---------------------------------------------------------------------------------------------
// MP result file

namespace {

struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A "Link" line of a Steiner tree or the MP network: the second field, between the first and
// the second tab or ";", is the link number. Without a second separator there is no such field.
void addLinkNumber(const std::string& line, SubTree& list)
{
    const size_t first = line.find_first_of("\t;");
    if (first == std::string::npos)
        return;
    const size_t second = line.find_first_of("\t;", first + 1);
    if (second == std::string::npos)
        return;
    const std::string field = line.substr(first + 1, second - first - 1);
    const auto value = WholeInteger(field);
    if (!value)
        throw ReadError(NotAnInteger(field));
    list.push_back(*value);
}

// Reads a list of links up to its "End"; false when the file ends first.
bool readLinkList(TextLineReader& reader, SubTree& list)
{
    std::string line;
    while (reader.next(line)) {
        if (StartsWith(line, "End"))
            return true;
        if (StartsWith(line, "Link"))
            addLinkNumber(line, list);
    }
    return false;
}

}  // namespace

void TNetwork_Diagramm::LoadSteinerFile(const std::string& fileName)
{
    Clear();
    TextLineReader reader;
    if (!reader.open(fileName, kNetworkFileByteLimit)) {
        ShowMessage("Unknown error: Cannot open file \"" + fileName + "\".");
        return;
    }
    bool mpNetworkEnded = false;
    try {
        std::string line;
        while (reader.next(line)) {
            if (StartsWith(line, "Section Subnetworks")) {
                while (reader.next(line) && !StartsWith(line, "End")) {
                    if (!StartsWith(line, "Cost"))
                        continue;
                    const std::string field = From(line, 6);
                    const auto value = WholeInteger(field);
                    if (!value)
                        throw ReadError(NotAnInteger(field));
                    SteinerLength = *value;
                }
            } else if (StartsWith(line, "Section Sub ")) {
                ++SteinerTreeCount;
                SteinerTrees.emplace_back();
                readLinkList(reader, SteinerTrees.back());
            } else if (StartsWith(line, "Section Network")) {
                if (!ReadResultLines(reader, false))
                    return;
            } else if (StartsWith(line, "Section MP-Network")) {
                SteinerNetwork.clear();
                mpNetworkEnded = readLinkList(reader, SteinerNetwork);
            }
        }
        // The MP network is the last section: a file cut short lacks it or its end.
        if (reader.tooLarge() || reader.sawNulByte() || !mpNetworkEnded) {
            Clear();
            ShowMessage(reader.tooLarge() ? "The file is larger than " + std::to_string(kNetworkFileByteLimit >> 20) +
                                                " MB, more than a network file holds."
                        : reader.sawNulByte()
                            ? "The file contains NUL bytes: it is no text file (binary or damaged)."
                            : "The file ends before its MP network is complete: it was cut short or damaged. Please "
                              "run the MP calculation again.");
            return;
        }
    } catch (const std::exception& e) {
        Clear();
        ShowMessage(std::string("Unknown error: ") + e.what());
    }
}

void AttachOriginalNames(TNetwork_Diagramm& diagram)
{
    const OriginalNameMap names = ReadOriginalNames(diagram.DataFileName);
    if (names.empty())
        return;
    for (TaxonType& t : diagram.Taxa) {
        if (TNetwork_Diagramm::IsMedianVectorName(t.Name))
            continue;
        const auto it = names.find(t.DisplayName);
        if (it != names.end())
            t.FullNames = it->second;
    }
}

const std::string& FullName(const TaxonType& taxon)
{
    return taxon.FullNames.empty() ? taxon.DisplayName : taxon.FullNames.front();
}
