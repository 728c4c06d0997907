// Reading and writing the rdf family of data files (".rdf", ".ami", ".sco", ".rmf") in the
// current ";"-separated layout and the older fixed-column layout.
#include <functional>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include "data/InputStream.h"
#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "platform/Platform.h"

namespace {

// Room beyond the states in a line, and per taxon beyond its states (its header line, blank
// lines): our own headers take about 350 bytes.
constexpr uint64_t kLineSlack = 1 << 16;
constexpr uint64_t kTaxonSlack = 1 << 13;

const char* const kTooManySequences =
    "The maximum number of sequences (30000) is attained. Please contact Calbrook Technology for help.";
const char* const kFewerThanThree =
    "This file contains less than 3 different sequences. Return to Data Entry and add further sequences.";
const char* const kContainsN =
    "This file contains at least one N. The more Ns a file contains the less reliable the phylogenetic analysis "
    "will be.";

// Splits at ";": every field is followed by ";", a last field without one is taken whole.
std::vector<std::string> splitFields(const std::string& text)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t p = text.find(';', start);
        if (p == std::string::npos) {
            if (start < text.size())
                fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, p - start));
        start = p + 1;
    }
}

std::string cut(const std::string& text, size_t length) { return text.size() > length ? text.substr(0, length) : text; }

bool isLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

Trdf_Character newCharacter(const std::string& name)
{
    Trdf_Character c;
    c.Name = name;
    c.Weight = DefaultWeight;
    c.Active = true;
    c.EqualTo = 0;
    return c;
}

// The message for a state outside AllowedStates in the current layout; empty for none.
std::string incorrectStateMessage(const Trdf_DataSet& d, char state, const std::string& tag, int taxon)
{
    const std::string incorrect = "Sequence number " + IntToStr(taxon) +
                                  " contains an incorrect character. Please correct the data file and then try again.";
    if (d.IsBinaryCapable()) {
        if (tag == "RM")
            return "This appears to be a multistate rdf file. The reduced median network can only accept binary rdf "
                   "files. Please apply the median-joining network method instead, or recode your file as a binary "
                   "rdf file using the rdf editor.";
        if (tag == "Editor")
            return "This appears to be a multistate rdf file. Please choose the correct data type and try again.";
        if (tag == "SIM")
            return "This appears to be a multistate rdf file. The forward simulation can only accept binary rdf "
                   "files. Please recode your file as a binary rdf file using the rdf editor.";
        return incorrect;
    }
    if (state != '0' && state != '1')
        return incorrect;
    if (tag == "Editor")
        return "This appears to be a binary rdf file. Please choose the correct data type and try again.";
    return std::string();
}

struct ReadState {
    size_t taxonLimit = MaxTaxaRead;
    bool failed = false;
    bool sawN = false;
};

// Appends one state; false (after its message) when the state is not allowed.
inline bool appendState(Trdf_DataSet& d, Trdf_Sequence& s, char c, ReadState& r)
{
    if (!InStateSet(d.AllowedStates, c))
        return false;
    if (c == '?' || c == 'N') {
        s.States.push_back('N');
        // In protein data N is asparagine, a state like any other, not missing data.
        if (!d.IsAminoAcid())
            r.sawN = true;
    } else {
        s.States.push_back(c);
    }
    return true;
}

// The current layout is read line by line as the file is read (`header` holds its first three
// lines, `next` gives the others), so a large data file is never held twice.
void readCurrentLayout(Trdf_DataSet& d, const std::vector<std::string>& header,
                       const std::function<bool(std::string&)>& next, const std::string& tag, ReadState& r)
{
    auto line = [&](size_t index) -> const std::string& {
        static const std::string empty;
        return index < header.size() ? header[index] : empty;
    };
    for (const std::string& name : splitFields(line(1)))
        d.Characters.push_back(newCharacter(cut(name, CharacterNameLength)));
    if (d.Characters.size() > DataFileCharacterLimit) {
        ShowMessage("The data file defines more than " + IntToStr(static_cast<int64_t>(DataFileCharacterLimit)) +
                    " characters, more than a data file holds. Please correct the data file and then try again.");
        r.failed = true;
        return;
    }
    if (d.Characters.empty()) {
        ShowMessage("The data file defines no characters. Please correct the data file and then try again.");
        r.failed = true;
        return;
    }

    const std::vector<std::string> weights = splitFields(line(2));
    for (size_t j = 0; j < d.Characters.size() && j < weights.size(); ++j) {
        Trdf_Character& c = d.Characters[j];
        if (const auto w = ParseInt(weights[j])) {
            c.Weight = *w;
            c.Active = *w != 0;
        } else {
            ShowMessage("The data file contains an error concerning the weight of character number " + c.Name +
                        " The weight has been set to 10.");
        }
    }
    if (weights.size() < d.Characters.size())
        ShowMessage("Warning: The number of given weights does not fit to the number of characters.");

    Trdf_Sequence* open = nullptr;
    std::string text;
    while (next(text)) {
        if (!text.empty() && text[0] == '>') {
            if (d.Sequences.size() >= r.taxonLimit) {
                ShowMessage(kTooManySequences);
                r.failed = true;
                return;
            }
            Trdf_Sequence s;
            const std::vector<std::string> fields = splitFields(text.substr(1));
            if (!fields.empty())
                s.Name = cut(fields[0], TaxonNameLength);
            if (fields.size() > 1)
                if (const auto f = ParseInt(fields[1]))
                    s.Frequency = *f;
            for (size_t k = 0; k < InfoColumnCount && k + 2 < fields.size(); ++k)
                s.Info[k] = cut(fields[k + 2], InfoTextLength);
            d.Sequences.push_back(std::move(s));
            open = &d.Sequences.back();
            continue;
        }
        if (!open)
            continue;
        for (char c : text) {
            if (!appendState(d, *open, c, r)) {
                const std::string message = incorrectStateMessage(d, c, tag, d.SequenceCount());
                if (!message.empty())
                    ShowMessage(message);
                r.failed = true;
                return;
            }
        }
        // Far too many states are refused before their end, so that endless states are not read
        // to the end (a few too many are counted, and refused with their number below).
        if (open->States.size() > 2 * d.Characters.size() + kLineSlack) {
            ShowMessage("Sequence number " + IntToStr(d.SequenceCount()) + " has more than " +
                        IntToStr(static_cast<int64_t>(2 * d.Characters.size() + kLineSlack)) + " states but the file defines " +
                        IntToStr(static_cast<int64_t>(d.Characters.size())) +
                        " characters. Please correct the data file and then try again.");
            r.failed = true;
            return;
        }
    }
}

void readFixedColumnLayout(Trdf_DataSet& d, const std::vector<std::string>& lines, bool nameArea,
                           const std::string& callerTag, ReadState& r)
{
    const size_t offset = nameArea ? 7 : 0;  // index of character 1 within a line
    auto line = [&](size_t index) -> const std::string& {
        static const std::string empty;
        return index < lines.size() ? lines[index] : empty;
    };

    const std::string& first = line(0);
    for (size_t p = offset; p < first.size(); ++p) {
        if (!isLetterOrDigit(first[p]))
            continue;
        if (d.Characters.size() >= static_cast<size_t>(MaxFixedColumnCharacters)) {
            ShowMessage("The maximum number of characters (5000) is attained. Please contact Calbrook Technology for "
                        "help.");
            r.failed = true;
            return;
        }
        d.Characters.push_back(newCharacter(std::string(1, first[p])));
    }
    for (size_t row = 1; row < 6; ++row) {
        const std::string& text = line(row);
        for (size_t k = 0; k < d.Characters.size(); ++k) {
            const size_t p = offset + k;
            d.Characters[k].Name.push_back(p < text.size() && isLetterOrDigit(text[p]) ? text[p] : ' ');
        }
    }
    const size_t n = d.Characters.size();
    if (n == 0) {
        ShowMessage("The data file defines no characters. Please correct the data file and then try again.");
        r.failed = true;
        return;
    }

    // Taxon lines end where the blank line and the weight lines begin.
    const int64_t total = static_cast<int64_t>(lines.size());
    const int64_t lastTaxonLine = total - static_cast<int64_t>((n - 1) / 125) - 2;  // 1-based
    size_t index = 6;
    for (; static_cast<int64_t>(index) + 1 <= lastTaxonLine; ++index) {
        if (d.Sequences.size() >= r.taxonLimit) {
            ShowMessage(kTooManySequences);
            r.failed = true;
            return;
        }
        std::string text = line(index);
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        Trdf_Sequence s;
        const int number = d.SequenceCount() + 1;
        if (nameArea) {
            s.Name = text.substr(0, std::min<size_t>(6, text.size()));
        } else {
            s.Name = IntToStr(number);
            s.Name.insert(0, s.Name.size() < 6 ? 6 - s.Name.size() : 0, ' ');
        }
        d.Sequences.push_back(std::move(s));
        Trdf_Sequence& taxon = d.Sequences.back();
        taxon.States.reserve(n);
        for (size_t k = 0; k < n && offset + k < text.size(); ++k) {
            const char c = text[offset + k];
            if (!appendState(d, taxon, c, r)) {
                // The reduced median's refusal only where the reduced median reads: median
                // joining, statistics and the other tools name the taxon instead.
                if (d.IsBinaryCapable() && callerTag == "RM")
                    ShowMessage("This appears to be a multistate rdf file. The reduced median network can only accept "
                                "binary rdf files. Please apply the median-joining network method instead, or recode "
                                "your file as a binary rdf file.");
                else
                    ShowMessage("Sequence number " + IntToStr(number) +
                                " contains an incorrect sign. Please correct the data file and then try again.");
                r.failed = true;
                return;
            }
        }
        const size_t frequencyAt = offset + n;
        if (frequencyAt < text.size()) {
            if (const auto f = ParseInt(text.substr(frequencyAt, 3)))
                taxon.Frequency = *f;
            else
                ShowMessage("Sequence number " + IntToStr(number) +
                            " contains an error concerning the frequency. The frequency has now been set to 1.");
        }
    }

    size_t character = 0;
    for (; index < lines.size() && character < n; ++index) {
        const std::string& text = lines[index];
        const int64_t fields = RoundHalfEven(static_cast<double>(text.size()) / 2.0);
        for (int64_t field = 0; field < fields && character < n; ++field, ++character) {
            Trdf_Character& c = d.Characters[character];
            if (const auto w = ParseInt(text.substr(static_cast<size_t>(2 * field), 2))) {
                c.Weight = *w;
                c.Active = *w != 0;
            } else {
                ShowMessage("The data file contains an error concerning the weight of character number " +
                            IntToStr(static_cast<int64_t>(character) + 1) + " The weight has now been set to 10.");
            }
        }
    }
}

}  // namespace

void Trdf_DataSet::ReadFromFile(const std::string& fileName, bool& failed, const std::string& callerTag,
                                bool checkNames, size_t taxonLimit)
{
    failed = false;
    Clear();
    SpecialFileType = ' ';
    // The first lines tell the layout; the current layout is then read as the file goes, the
    // fixed-column layout (whose end is counted from the last line) whole.
    InputStream input;
    std::vector<std::string> lines;
    // A line with a NUL byte ends the reading wherever it stands: the file is binary or
    // damaged, and saying so beats whatever its bytes would make the layout readers say.
    auto readFailed = [&] {
        if (input.nulLine() != 0)
            ShowMessage("The data file " + FileNameOf(fileName) + " " + NulByteMessage(input.nulLine()));
        else
            ShowMessage("The data file cannot be read: " + input.error());
        failed = true;
    };
    if (!input.open(fileName))
        return readFailed();
    // Line 2 names every character (up to 8 characters and ";" each).
    input.setLimits(9 * DataFileCharacterLimit + kLineSlack);
    for (std::string text; lines.size() < 3 && input.nextLine(text);)
        lines.push_back(text);
    if (!input.error().empty())
        return readFailed();

    bool current = false;
    bool nameArea = false;
    std::string version;
    if (!lines.empty() && !lines[0].empty() && lines[0][0] == ' ') {
        const std::string& first = lines[0];
        if (first.size() > 1 && (first[1] == '2' || first[1] == 'S'))
            SpecialFileType = first[1];
        if (first.size() > 2 && first[2] == ';')
            version = first.substr(3, 3);
        if (lines.size() > 1 && lines[1].find(';') != std::string::npos)
            current = true;
        else
            nameArea = true;
    }

    ReadState r;
    r.taxonLimit = taxonLimit;
    if (current) {
        // Beyond its first lines a file holds taxa: a header and the states of the characters
        // it defines (they may be split over lines), so that is what its lines and its size
        // may take, with room to spare; an endless input stops there.
        const uint64_t characters = lines.size() > 1 ? splitFields(lines[1]).size() : 0;
        input.setLimits(characters + kLineSlack,
                        input.textBytesRead() + (taxonLimit + 1) * (characters + kTaxonSlack));
    } else {
        // Taxa of at most 5000 states in one line each, six name rows and the weight rows.
        input.setLimits(MaxFixedColumnCharacters + kLineSlack,
                        input.textBytesRead() + (taxonLimit + 100) * (MaxFixedColumnCharacters + kTaxonSlack));
    }
    if (current) {
        if (version == "1.0")
            readCurrentLayout(*this, lines, [&](std::string& text) { return input.nextLine(text); }, callerTag, r);
    } else {
        // One line per taxon besides at most 48 rows of names and weights: a longer file holds
        // more taxa than a data file may, and is not read on to its end.
        bool tooMany = false;
        for (std::string text; !tooMany && input.nextLine(text);) {
            lines.push_back(text);
            tooMany = lines.size() > taxonLimit + 48;
        }
        if (tooMany) {
            ShowMessage(kTooManySequences);
            failed = true;
            Clear();
            return;
        }
        if (input.error().empty())
            readFixedColumnLayout(*this, lines, nameArea, callerTag, r);
    }
    if (!input.error().empty()) {
        Clear();
        return readFailed();
    }
    lines.clear();
    lines.shrink_to_fit();

    // The rest of the program relies on one state per character.
    if (!r.failed) {
        for (size_t i = 0; i < Sequences.size(); ++i) {
            if (Sequences[i].States.size() != Characters.size()) {
                ShowMessage("Sequence number " + IntToStr(static_cast<int64_t>(i) + 1) + " has " +
                            IntToStr(static_cast<int64_t>(Sequences[i].States.size())) + " states but the file defines " +
                            IntToStr(static_cast<int64_t>(Characters.size())) +
                            " characters. Please correct the data file and then try again.");
                r.failed = true;
                break;
            }
        }
    }

    // A frequency counts individuals: below 0 it is no count, and the calculations add them up
    // in 32 bits as the result files and diagrams keep them.
    if (!r.failed) {
        int64_t total = 0;
        for (size_t i = 0; i < Sequences.size() && !r.failed; ++i) {
            const int64_t f = Sequences[i].Frequency;
            total += f;
            if (f < 0) {
                ShowMessage("Sequence number " + IntToStr(static_cast<int64_t>(i) + 1) + " has the frequency " +
                            IntToStr(f) + ". Frequencies must not be negative. Please correct the data file and "
                            "then try again.");
                r.failed = true;
            } else if (total > std::numeric_limits<int32_t>::max()) {
                ShowMessage("The frequencies of the taxa add up to more than " +
                            IntToStr(std::numeric_limits<int32_t>::max()) +
                            ". Please correct the data file and then try again.");
                r.failed = true;
            }
        }
    }

    if (r.sawN)
        ShowMessage(kContainsN);
    if (!r.failed && checkNames && !CheckUniqueNames(true, true))
        r.failed = true;
    if (!r.failed && SequenceCount() < MinTaxaForAnalysis) {
        ShowMessage(kFewerThanThree);
        r.failed = true;
    }
    failed = r.failed;
    if (failed)
        Clear();
    else
        ComputeDefaultStates();
}

bool Trdf_DataSet::WriteToFile(const std::string& fileName, bool allCharacters, bool includeInactiveTaxa) const
{
    AtomicTextFile out(fileName);
    if (!out.isOpen()) {
        ShowMessage("The file " + fileName + " cannot be written: " + out.error());
        return false;
    }
    std::vector<size_t> chosen;
    for (size_t j = 0; j < Characters.size(); ++j)
        if (allCharacters || Characters[j].Active)
            chosen.push_back(j);
    const bool special = SpecialFileType != ' ' && SpecialFileType != '\0';
    out.writeLine(special ? std::string(" ") + SpecialFileType + ";1.0" : std::string("  ;1.0"));
    std::string text;
    for (size_t j : chosen)
        text += Characters[j].Name + ";";
    out.writeLine(text);
    text.clear();
    for (size_t j : chosen)
        text += IntToStr(Characters[j].Weight) + ";";
    out.writeLine(text);

    const bool everyCharacter = chosen.size() == Characters.size();
    auto writeTaxon = [&](const Trdf_Sequence& s) {
        text = ">" + s.Name + ";" + IntToStr(s.Frequency) + ";";
        for (const std::string& info : s.Info)
            text += info + ";";
        out.writeLine(text);
        if (everyCharacter) {
            out.writeLine(s.States);
        } else {
            text.clear();
            for (size_t j : chosen)
                text.push_back(j < s.States.size() ? s.States[j] : '?');
            out.writeLine(text);
        }
    };
    for (const Trdf_Sequence& s : Sequences)
        if (s.Active)
            writeTaxon(s);
    if (includeInactiveTaxa)
        for (const Trdf_Sequence& s : Sequences)
            if (!s.Active)
                writeTaxon(s);
    if (!out.commit()) {
        ShowMessage("The file " + fileName + " cannot be written: " + out.error());
        return false;
    }
    return true;
}

void Trdf_DataSet::ComputeDefaultStates()
{
    // Tally per column at most ten distinct states in order of first appearance; walking the taxa
    // row by row keeps the string accesses sequential.
    struct Tally {
        char states[10];
        int counts[10];
        int distinct = 0;
    };
    std::vector<Tally> tallies(Characters.size());
    for (const Trdf_Sequence& s : Sequences) {
        const size_t n = std::min(s.States.size(), tallies.size());
        for (size_t j = 0; j < n; ++j) {
            Tally& t = tallies[j];
            const char c = s.States[j];
            int k = 0;
            while (k < t.distinct && t.states[k] != c)
                ++k;
            if (k < t.distinct) {
                ++t.counts[k];
            } else if (t.distinct < 10) {
                t.states[t.distinct] = c;
                t.counts[t.distinct++] = 1;
            }
        }
    }
    for (size_t j = 0; j < Characters.size(); ++j) {
        const Tally& t = tallies[j];
        char best = ' ';
        int bestCount = 0;
        for (int k = 0; k < t.distinct; ++k)
            if (t.counts[k] > bestCount) {
                best = t.states[k];
                bestCount = t.counts[k];
            }
        Characters[j].DefaultState = best;
    }
}

void Trdf_DataSet::StripBlanksFromNames(bool characters, bool taxa)
{
    auto strip = [](std::string& name) { name.erase(std::remove(name.begin(), name.end(), ' '), name.end()); };
    if (characters)
        for (Trdf_Character& c : Characters)
            strip(c.Name);
    if (taxa)
        for (Trdf_Sequence& s : Sequences)
            strip(s.Name);
}
