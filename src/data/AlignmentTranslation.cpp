// What the readers of aligned sequences share once a file is read: names that fit the rdf file
// and stay unique, upper-case states, and the messages that name a line.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "data/AlignmentSites.h"
#include "data/HaplotypeMerger.h"
#include "data/KeptAlignment.h"
#include "data/NumberFormat.h"
#include "data/OriginalNames.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace translation {

namespace {

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

namespace {

bool isSeparator(char c) { return !std::isalnum(static_cast<unsigned char>(c)); }

// Separators of the parts of a database record's name: "hCoV-19/England/MILK-9E05B3/2020|EPI_ISL_741398".
bool isRecordSeparator(char c) { return c == '/' || c == '|' || c == ',' || c == ':' || c == '='; }

std::vector<std::string> split(const std::string& text, bool (*separator)(char))
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (separator(c))
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

std::vector<std::string> fields(const std::string& text)
{
    return split(text, [](char c) { return c == '|'; });
}

// The text that the long names of one input do not share: without their common start and
// end, each cut at a separator so that no word is split ("Apodemus_sylvaticus_1" and
// "Apodemus_flavicollis" keep "sylvaticus_1" and "flavicollis").
std::vector<std::string> distinctMiddles(const std::vector<std::string>& names)
{
    if (names.size() < 2)
        return names;
    size_t prefix = names.front().size(), suffix = names.front().size();
    for (const std::string& n : names) {
        const std::string& f = names.front();
        size_t p = 0;
        while (p < prefix && p < n.size() && n[p] == f[p])
            ++p;
        prefix = p;
        size_t s = 0;
        while (s < suffix && s < n.size() && n[n.size() - 1 - s] == f[f.size() - 1 - s])
            ++s;
        suffix = s;
    }
    while (prefix > 0 && !isSeparator(names.front()[prefix - 1]))
        --prefix;
    while (suffix > 0 && !isSeparator(names.front()[names.front().size() - suffix]))
        --suffix;
    std::vector<std::string> middles;
    for (const std::string& n : names) {
        const size_t end = n.size() >= prefix + suffix ? n.size() - suffix : prefix;
        std::string middle = n.substr(std::min(prefix, n.size()), end - std::min(prefix, n.size()));
        middles.push_back(middle.empty() ? n : middle);
    }
    return middles;
}

}  // namespace

std::vector<Rename> ShortenNamesUniquely(std::vector<std::string>& names, size_t width)
{
    std::vector<std::string> wanted = names;
    for (std::string& name : wanted)
        for (char& c : name)
            if (c == ' ' || c == '\t' || c == ';')
                c = '_';

    std::set<std::string> taken;
    std::vector<bool> settled(names.size(), false);
    for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i].size() <= width && taken.insert(wanted[i]).second)
            settled[i] = true;

    // Long names get a part of themselves that tells them apart, chosen alike for the whole
    // input so that a figure names every node the same way: one field of "|"-separated
    // records that is unique and fits (a database accession), else each name's rarest word
    // that fits, else what the names do not share.
    std::vector<size_t> longNames;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!settled[i] && wanted[i].size() > width)
            longNames.push_back(i);
    std::vector<std::string> candidate(wanted.size());
    if (!longNames.empty()) {
        size_t fieldCount = fields(wanted[longNames.front()]).size();
        for (size_t i : longNames)
            if (fields(wanted[i]).size() != fieldCount)
                fieldCount = 0;
        for (size_t f = 0; fieldCount >= 2 && f < fieldCount; ++f) {
            std::set<std::string> values;
            bool good = true;
            for (size_t i : longNames) {
                const std::string v = fields(wanted[i])[f];
                good = good && !v.empty() && v.size() <= width && !taken.count(v) && values.insert(v).second;
            }
            if (good) {
                for (size_t i : longNames)
                    candidate[i] = fields(wanted[i])[f];
                break;
            }
        }
        if (candidate[longNames.front()].empty()) {
            std::map<std::string, size_t> namesWithWord;
            std::vector<std::vector<std::string>> words;
            std::vector<std::string> longTexts;
            for (size_t i : longNames) {
                words.push_back(split(wanted[i], isRecordSeparator));
                for (const std::string& w : std::set<std::string>(words.back().begin(), words.back().end()))
                    ++namesWithWord[w];
                longTexts.push_back(wanted[i]);
            }
            const std::vector<std::string> middles = distinctMiddles(longTexts);
            for (size_t k = 0; k < longNames.size(); ++k) {
                std::string best;
                for (const std::string& w : words[k])
                    if (!w.empty() && w.size() <= width && namesWithWord[w] == 1 && w.size() * 3 >= width &&
                        !taken.count(w))
                        best = w;  // the last unique word: identifiers end a record's name
                candidate[longNames[k]] = best.empty() ? middles[k] : best;
            }
        }
    }

    for (size_t i = 0; i < wanted.size(); ++i) {
        if (settled[i])
            continue;
        std::string base = candidate[i].empty() ? wanted[i] : candidate[i];
        std::string name = base.substr(0, width);
        for (int64_t number = 2; taken.count(name); ++number) {
            const std::string suffix = "_" + IntToStr(number);
            name = base.substr(0, width > suffix.size() ? width - suffix.size() : 0) + suffix;
        }
        taken.insert(name);
        wanted[i] = name;
    }

    std::vector<Rename> renames;
    for (size_t i = 0; i < names.size(); ++i)
        if (wanted[i] != names[i]) {
            renames.push_back({names[i], wanted[i]});
            names[i] = wanted[i];
        }
    return renames;
}

std::string RenameMessage(const std::vector<Rename>& renames, size_t width, const std::string& namesFile)
{
    if (renames.empty())
        return std::string();
    // One rename a line: ten names in a row were one line of a thousand characters.
    std::string text = "Taxon names of the rdf file hold at most " + IntToStr(static_cast<int64_t>(width)) +
                       " characters and must differ; these names were changed:";
    constexpr size_t listed = 10;
    for (size_t i = 0; i < renames.size() && i < listed; ++i)
        text += "\r" + renames[i].from + " -> " + renames[i].to;
    if (renames.size() > listed)
        text += "\rand " + IntToStr(static_cast<int64_t>(renames.size() - listed)) + " more.";
    if (!namesFile.empty())
        text += "\rThe original names are kept in " + namesFile + ".";
    return text;
}

namespace {
// The states of each column over the reference and then the haplotypes in the order they were
// first read, as the column choice takes the taxa.
std::vector<ColumnStates> columnStatesOf(const HaplotypeMerger& merger, bool binary, bool aminoAcids)
{
    std::vector<ColumnStates> columns(merger.Characters());
    for (size_t c = 0; c < columns.size(); ++c)
        columns[c].add(merger.Reference()[c], binary, aminoAcids);
    for (size_t h = 0; h < merger.Haplotypes(); ++h)
        for (const HaplotypeMerger::Difference& d : merger.DifferencesOf(h))
            columns[d.column].add(d.state, binary, aminoAcids);
    return columns;
}
}  // namespace

bool WriteAlignment(std::vector<Taxon> taxa, size_t characters, bool binary, bool limitMultistateMessages,
                    const std::string& output, const std::vector<std::string>* columnNames, size_t taxonLimit)
{
    HaplotypeMerger merger;
    for (Taxon& t : taxa) {
        // The data file keeps states as written; upper case first also keeps a column of "a"
        // and "A" from counting as variable.
        merger.Add(t.name, upperCase(t.states.substr(0, characters)), t.fullName);
        t = Taxon();
    }
    return WriteMergedAlignment(merger, binary, limitMultistateMessages, output, taxonLimit, columnNames);
}

bool WriteMergedAlignment(const HaplotypeMerger& merger, bool binary, bool limitMultistateMessages,
                          const std::string& output, size_t taxonLimit, const std::vector<std::string>* columnNames,
                          KeptAlignment* kept)
{
    // A data file holds at most MaxTaxaRead taxa; a larger alignment is read when its distinct
    // sequences fit, each taxon standing for its copies. Identical sequences are merged well
    // before that limit, so that median joining keeps room for its median vectors.
    const size_t sequences = merger.Sequences();
    const bool merging = sequences > MergeIdenticalAbove;
    if (merging && merger.Haplotypes() > taxonLimit) {
        ShowMessage("The alignment holds " + IntToStr(static_cast<int64_t>(merger.Haplotypes())) +
                    " different sequences; a data file holds at most " + IntToStr(static_cast<int64_t>(taxonLimit)) +
                    ". Please divide the alignment and try again.");
        return false;
    }
    const size_t taxa = merging ? merger.Haplotypes() : sequences;
    auto haplotypeOfTaxon = [&](size_t t) { return merging ? t : merger.HaplotypeOf(t); };
    std::vector<std::string> names;
    names.reserve(taxa);
    for (size_t t = 0; t < taxa; ++t)
        names.push_back(merger.Name(merging ? merger.FirstSequenceOf(t) : t));
    const std::vector<Rename> renames = ShortenNamesUniquely(names, kCurrentLayoutNameWidth);

    const ColumnChoice choice = ChooseColumns(
        columnStatesOf(merger, binary, merger.HoldsAminoAcids()),
        [&](size_t c) { return merger.Reference()[c]; }, binary, limitMultistateMessages);
    const bool aminoAcids = binary && merger.HoldsAminoAcids();
    {
        // The kept columns of each distinct sequence as written (copies add nothing to decide).
        std::vector<int64_t> keptAt(merger.Characters(), -1);
        std::string referenceStates;
        for (size_t k = 0; k < choice.kept.size(); ++k) {
            keptAt[choice.kept[k].index] = static_cast<int64_t>(k);
            referenceStates.push_back(merger.Reference()[choice.kept[k].index]);
        }
        const auto rowOf = [&](size_t h, std::string& row) {
            row = referenceStates;
            for (const HaplotypeMerger::Difference& d : merger.DifferencesOf(h))
                if (const int64_t k = keptAt[d.column]; k >= 0)
                    row[static_cast<size_t>(k)] = d.state;
        };
        if (!HoldsData(merger.Haplotypes(), rowOf))
            return false;
    }
    if (!MayWrite(output))
        return false;
    AtomicTextFile out(output);
    out.writeLine("  ;1.0");
    std::string line;
    for (const KeptColumn& k : choice.kept)
        line += (columnNames ? (*columnNames)[k.index] : IntToStr(static_cast<int64_t>(k.index + 1))) + ";";
    out.writeLine(line);
    line.clear();
    for (size_t k = 0; k < choice.kept.size(); ++k)
        line += "10;";
    out.writeLine(line);

    // Each haplotype's row of kept columns: the reference's, changed where it differs.
    const std::string& reference = merger.Reference();
    std::vector<int64_t> keptIndex(merger.Characters(), -1);
    std::string referenceRow;
    for (size_t k = 0; k < choice.kept.size(); ++k) {
        const KeptColumn& column = choice.kept[k];
        keptIndex[column.index] = static_cast<int64_t>(k);
        const char state = reference[column.index];
        referenceRow.push_back(binary ? BinaryState(state, column.reference, aminoAcids) : state);
    }
    std::string row;
    for (size_t t = 0; t < taxa; ++t) {
        const size_t h = haplotypeOfTaxon(t);
        const uint64_t frequency = merging ? merger.Frequency(h) : 1;
        out.writeLine(">" + names[t] + ";" + IntToStr(static_cast<int64_t>(frequency)) + ";;;;;;;");
        row = referenceRow;
        for (const HaplotypeMerger::Difference& d : merger.DifferencesOf(h))
            if (const int64_t k = keptIndex[d.column]; k >= 0)
                row[static_cast<size_t>(k)] =
                    binary ? BinaryState(d.state, choice.kept[static_cast<size_t>(k)].reference, aminoAcids) : d.state;
        out.writeLine(row);
    }
    const uint64_t dataFileHash = out.contentHash();
    if (!Commit(out, output))
        return false;
    if (kept) {
        kept->dataFileName = output;
        kept->characterNames.clear();
        for (const KeptColumn& k : choice.kept)
            kept->characterNames.push_back(columnNames ? (*columnNames)[k.index]
                                                       : IntToStr(static_cast<int64_t>(k.index + 1)));
        kept->taxonNames = names;
        kept->frequencies.assign(taxa, 1);
        kept->haplotypeOfTaxon.resize(taxa);
        for (size_t t = 0; t < taxa; ++t) {
            kept->haplotypeOfTaxon[t] = static_cast<uint32_t>(haplotypeOfTaxon(t));
            if (merging)
                kept->frequencies[t] = merger.Frequency(t);
        }
        kept->characterOfColumn = keptIndex;
        kept->referenceRow = referenceRow;
        const auto plainState = [](char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T'; };
        bool plain = !binary && !merger.HoldsAminoAcids() &&
                     std::all_of(referenceRow.begin(), referenceRow.end(), plainState);
        for (size_t h = 0; plain && h < merger.Haplotypes(); ++h)
            for (const HaplotypeMerger::Difference& d : merger.DifferencesOf(h))
                if (keptIndex[d.column] >= 0 && !plainState(d.state)) {
                    plain = false;
                    break;
                }
        // What the reader would not take as written (a name holding the field separator, more
        // individuals than 32 bits count) is left to it, with its message.
        uint64_t individuals = 0;
        for (size_t t = 0; plain && t < taxa; ++t) {
            individuals += kept->frequencies[t];
            plain = names[t].find(';') == std::string::npos && individuals <= 0x7fffffffu;
        }
        kept->plain = plain;
    }
    // Columns named by their positions come from variant calls, which do not list the sites
    // that no sample varies at: the input's sites are unknown.
    if (columnNames)
        RemoveAlignmentSites(output);
    else
        WriteSitesOfAlignment(output, merger.Characters(), choice);

    const bool mergedSome = merging && merger.Haplotypes() < sequences;
    if (renames.empty() && !mergedSome && !merger.Described()) {
        RemoveOriginalNames(output);
    } else {
        std::vector<OriginalName> originals;
        originals.reserve(sequences);
        for (size_t s = 0; s < sequences; ++s)
            originals.push_back({names[merging ? merger.HaplotypeOf(s) : s], merger.OriginalName(s)});
        std::string error;
        if (!WriteOriginalNames(output, originals, error, dataFileHash))
            ShowMessage("The original names of the sequences cannot be written to " + OriginalNamesFileName(output) +
                        ": " + error);
    }
    if (mergedSome)
        ShowMessage(IntToStr(static_cast<int64_t>(sequences - merger.Haplotypes())) + " of the " +
                    IntToStr(static_cast<int64_t>(sequences)) +
                    " sequences are identical to an earlier one and were merged with it: the data file holds " +
                    IntToStr(static_cast<int64_t>(merger.Haplotypes())) +
                    " taxa whose frequencies count their copies. All their names are kept in " +
                    FileNameOf(OriginalNamesFileName(output)) + ".");
    if (!renames.empty())
        ShowMessage(RenameMessage(renames, kCurrentLayoutNameWidth, FileNameOf(OriginalNamesFileName(output))));
    return true;
}

bool IsProteinAlignment(const std::vector<Taxon>& taxa)
{
    static const std::string nucleotideCodes = "ACGTURYKMSWBDHVN";
    for (const Taxon& t : taxa)
        for (char c : t.states)
            if (std::isalpha(static_cast<unsigned char>(c)) &&
                nucleotideCodes.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) ==
                    std::string::npos)
                return true;
    return false;
}

namespace {
// The data file's name: `output` when given, else the input's name with ".ami" for amino acids
// or ".rdf" (a compressed input's ".gz" goes too: "run.fasta.gz" -> "run.rdf").
std::string dataFileName(bool amino, const std::string& input, const std::string& output, std::string* chosen)
{
    std::string base = input;
    if (base.size() > 3 && upperCase(base.substr(base.size() - 3)) == ".GZ")
        base.resize(base.size() - 3);
    const std::string name = amino && output.empty() ? AmiNameFor(base) : OutputName(base, output);
    if (chosen)
        *chosen = name;
    return name;
}
}  // namespace

std::string ChooseOutput(std::vector<Taxon>& taxa, bool binary, const std::string& input, const std::string& output,
                         std::string* chosen)
{
    const bool amino = !binary && IsProteinAlignment(taxa);
    if (amino)
        for (Taxon& t : taxa)
            for (char& c : t.states)
                if (c == '?' || c == '.')
                    c = 'X';
    return dataFileName(amino, input, output, chosen);
}

std::string ChooseOutput(HaplotypeMerger& merger, bool binary, const std::string& input, const std::string& output,
                         std::string* chosen)
{
    const bool amino = !binary && merger.HoldsAminoAcids();
    if (amino)
        merger.ReplaceUnknownAminoAcids();
    return dataFileName(amino, input, output, chosen);
}

bool IsStateSymbol(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '?' || c == '0' || c == '1';
}

std::string LineError(size_t line, const std::string& problem)
{
    return "Error in line " + IntToStr(static_cast<int64_t>(line)) + ": " + problem;
}

std::string ShownCharacter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 32 && u < 127)
        return std::string("\"") + c + "\"";
    static const char* const digits = "0123456789ABCDEF";
    return std::string("the character of code ") + digits[u >> 4] + digits[u & 15] + "h";
}

}  // namespace translation
