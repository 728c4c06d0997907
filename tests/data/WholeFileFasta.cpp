/*
 * Turns a FASTA alignment into a data file of variable columns, working on the whole input in
 * memory. The lines are first split into records, which must be non-empty and equally long; an
 * output path is then chosen, and the taxa are merged, renamed, reduced to the kept columns and
 * written. The parser only returns its error text, and the entry point shows it. The side files
 * for sites and original names are touched only after the data file has been committed, so a run
 * that stops earlier leaves them alone.
 */
#include "WholeFileFasta.h"

#include <cctype>
#include <optional>
#include <unordered_map>

#include "data/NumberFormat.h"
#include "data/OriginalNames.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "platform/Platform.h"

using namespace translation;

namespace {

// headerLine counts from 1 and lets the length checks, which run after parsing, still point at the
// header. ended is set by "*" and holds across lines until the next header starts a new record.
struct Record {
    Taxon taxon;
    size_t headerLine = 0;
    bool ended = false;
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// Returns nullopt with error filled in for malformed input. Input with only blank or ";" lines is
// no error here: it gives an empty vector, which the caller reports itself.
std::optional<std::vector<Record>> readRecords(const std::vector<std::string>& lines, std::string& error)
{
    std::vector<Record> records;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        const size_t number = l + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        if (line[first] == '>') {
            const size_t start = line.find_first_not_of(" \t", first + 1);
            const size_t end = start == std::string::npos ? start : line.find_first_of(" \t", start);
            if (start == std::string::npos) {
                error = LineError(number, "the sequence that begins here has no name.");
                return std::nullopt;
            }
            // The whole header, description included, is the original name kept beside the file.
            const size_t last = line.find_last_not_of(" \t");
            // For "> Oslo_1 north coast" start is 2 and end is 8, so the name is "Oslo_1" and the
            // full name "Oslo_1 north coast". With no blank after the name, end is npos and substr
            // takes the rest of the line.
            records.push_back({{line.substr(start, end == std::string::npos ? end : end - start), std::string(),
                                line.substr(start, last + 1 - start)},
                               number, false});
            continue;
        }
        if (line[first] == ';')
            continue;
        if (records.empty()) {
            error = LineError(number, "a FASTA file begins with a line \">name\" before the first sequence.");
            return std::nullopt;
        }
        Record& r = records.back();
        for (size_t p = first; p < line.size(); ++p) {
            const char c = line[p];
            if (c == ' ' || c == '\t')
                continue;
            // Tested before "*" itself, so a second "*" is refused like any other symbol, while
            // trailing blanks are still accepted.
            if (r.ended) {
                error = LineError(number, "the sequence " + quoted(r.taxon.name) + " goes on after the \"*\" that ends it.");
                return std::nullopt;
            }
            if (c == '*') {
                r.ended = true;
                continue;
            }
            if (!IsStateSymbol(c)) {
                error = LineError(number, ShownCharacter(c) + " in the sequence " + quoted(r.taxon.name) + " is not a state.");
                return std::nullopt;
            }
            r.taxon.states.push_back(c);
        }
    }
    return records;
}

std::string upperCase(std::string text)
{
    // toupper is undefined for negative values, which a plain char can hold, hence the detour
    // through unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool writeAlignment(std::vector<Taxon> taxa, size_t characters, bool binary, const std::string& output)
{
    std::vector<std::string> originals;
    bool described = false;
    for (Taxon& t : taxa) {
        // True once some header carries text beyond its name; that alone is enough to have the
        // original names written.
        described = described || (!t.fullName.empty() && t.fullName != t.name);
        originals.push_back(t.fullName.empty() ? t.name : t.fullName);
        // Done before merging, so sequences that differ only in letter case count as identical.
        t.states = upperCase(t.states);
    }
    const size_t sequences = taxa.size();
    // At or below the threshold, duplicates stay separate taxa with frequency 1.
    const bool merge = sequences > MergeIdenticalAbove;
    std::vector<Taxon> merged;
    std::vector<int64_t> frequency;
    // Maps each input sequence to its index in merged. When merging, sequences X, Y, X give merged
    // X, Y, frequency 2, 1 and taxonOf 0, 1, 0.
    std::vector<size_t> taxonOf;
    std::unordered_map<std::string, size_t> bySequence;
    for (Taxon& t : taxa) {
        if (merge) {
            // A new sequence is stored with the index it is about to get in merged; a known one
            // yields the index of its first occurrence. The key is a copy, so moving the taxon
            // afterwards does not disturb the map.
            const auto [it, fresh] = bySequence.emplace(t.states, merged.size());
            if (!fresh) {
                ++frequency[it->second];
                taxonOf.push_back(it->second);
                continue;
            }
        }
        taxonOf.push_back(merged.size());
        merged.push_back(std::move(t));
        frequency.push_back(1);
    }
    // The limit applies to what is left after merging, so an input with more sequences can still
    // fit.
    if (merged.size() > static_cast<size_t>(MaxTaxaRead)) {
        ShowMessage("The alignment holds " + IntToStr(static_cast<int64_t>(merged.size())) +
                    " different sequences; a data file holds at most " + IntToStr(MaxTaxaRead) +
                    ". Please divide the alignment and try again.");
        return false;
    }
    std::vector<std::string> names;
    for (const Taxon& t : merged)
        names.push_back(t.name);
    // Runs after merging, so dropped copies do not compete for short names; originals was filled
    // earlier and still has the full ones.
    const std::vector<Rename> renames = ShortenNamesUniquely(names, kCurrentLayoutNameWidth);
    for (size_t i = 0; i < merged.size(); ++i)
        merged[i].name = names[i];
    const ColumnChoice choice = VariableColumns(merged, characters, binary, true);
    const bool aminoAcids = binary && IsProteinAlignment(merged);
    std::vector<std::string> rows;
    for (const Taxon& t : merged) {
        std::string row;
        for (const KeptColumn& k : choice.kept)
            row.push_back(t.states[k.index]);
        rows.push_back(std::move(row));
    }
    if (!HoldsData(rows))
        return false;
    if (!MayWrite(output))
        return false;
    AtomicTextFile out(output);
    out.writeLine("  ;1.0");
    std::string line;
    // Positions are written counting from 1: column index 4 becomes "5;".
    for (const KeptColumn& k : choice.kept)
        line += IntToStr(static_cast<int64_t>(k.index + 1)) + ";";
    out.writeLine(line);
    line.clear();
    for (size_t k = 0; k < choice.kept.size(); ++k)
        line += "10;";
    out.writeLine(line);
    for (size_t i = 0; i < merged.size(); ++i) {
        const Taxon& t = merged[i];
        out.writeLine(">" + t.name + ";" + IntToStr(frequency[i]) + ";;;;;;;");
        std::string states;
        // In binary mode each state is coded against its own column's reference; otherwise it is
        // written as it is.
        for (const KeptColumn& k : choice.kept)
            states.push_back(binary ? BinaryState(t.states[k.index], k.reference, aminoAcids) : t.states[k.index]);
        out.writeLine(states);
    }
    const uint64_t dataFileHash = out.contentHash();
    if (!Commit(out, output))
        return false;
    WriteSitesOfAlignment(output, characters, choice);
    const bool mergedSome = merged.size() < sequences;
    // With no rename, merge or description, each original equals its taxon's name and there is
    // nothing to keep.
    if (renames.empty() && !mergedSome && !described) {
        RemoveOriginalNames(output);
    } else {
        std::vector<OriginalName> written;
        // One entry per input sequence in input order, so a merged taxon's name appears once for
        // each of its copies.
        for (size_t s = 0; s < sequences; ++s)
            written.push_back({merged[taxonOf[s]].name, originals[s]});
        std::string error;
        WriteOriginalNames(output, written, error, dataFileHash);
    }
    if (mergedSome)
        ShowMessage(IntToStr(static_cast<int64_t>(sequences - merged.size())) + " of the " +
                    IntToStr(static_cast<int64_t>(sequences)) +
                    " sequences are identical to an earlier one and were merged with it: the data file holds " +
                    IntToStr(static_cast<int64_t>(merged.size())) +
                    " taxa whose frequencies count their copies. All their names are kept in " +
                    FileNameOf(OriginalNamesFileName(output)) + ".");
    if (!renames.empty())
        ShowMessage(RenameMessage(renames, kCurrentLayoutNameWidth, FileNameOf(OriginalNamesFileName(output))));
    return true;
}

}  // namespace

bool WholeFileFastaTranslation(const std::string& input, bool binary, const std::string& output)
{
    const CurrentInput current(input);
    std::vector<std::string> lines;
    std::string readError;
    if (!ReadTextLines(input, lines, &readError)) {
        ShowMessage("The file cannot be read: " + readError);
        return false;
    }
    std::string error;
    const auto records = readRecords(lines, error);
    if (!records) {
        ShowMessage(error);
        return false;
    }
    if (records->empty()) {
        ShowMessage("The specified file contains no data.");
        return false;
    }
    const size_t characters = records->front().taxon.states.size();
    for (const Record& r : *records) {
        // Tested before the length, so an empty sequence is reported as such and not as a
        // mismatch; an empty first one stops here before its length 0 is held against the others.
        if (r.taxon.states.empty()) {
            ShowMessage(LineError(r.headerLine, "the sequence " + quoted(r.taxon.name) + " holds no states."));
            return false;
        }
        if (r.taxon.states.size() != characters) {
            ShowMessage(LineError(r.headerLine, "the sequence " + quoted(r.taxon.name) + " has " +
                                                    IntToStr(static_cast<int64_t>(r.taxon.states.size())) +
                                                    " states, but the first sequence has " +
                                                    IntToStr(static_cast<int64_t>(characters)) +
                                                    ". The sequences of an alignment are equally long."));
            return false;
        }
    }
    std::vector<Taxon> taxa;
    for (const Record& r : *records)
        taxa.push_back(r.taxon);
    // Needs the taxa intact, so it must come before they are moved into writeAlignment.
    const std::string chosen = ChooseOutput(taxa, binary, input, output, nullptr);
    return writeAlignment(std::move(taxa), characters, binary, chosen);
}
