#pragma once
// What the translators of foreign data files share.
#include <cstdint>
#include "data/TessaraConsts.h"
#include <functional>
#include <string>
#include <vector>

struct KeptAlignment;

class AtomicTextFile;
class HaplotypeMerger;

namespace translation {
// Reads the input's lines (any line ends); shows a message and returns false when it cannot.
bool ReadInput(const std::string& fileName, std::vector<std::string>& lines);
// The output name: the given one, else RdfNameFor(input).
std::string OutputName(const std::string& input, const std::string& output);
// True when the output does not exist yet or the user agrees to replace it
// (OverwriteQuestionFor the input of the translation running).
bool MayWrite(const std::string& output);
// Names the input of the translation running for MayWrite's question, while it lives.
class CurrentInput {
public:
    explicit CurrentInput(const std::string& input);
    ~CurrentInput();
    CurrentInput(const CurrentInput&) = delete;
    CurrentInput& operator=(const CurrentInput&) = delete;

private:
    std::string previous_;
};
// Commits the file; shows a message and returns false when that fails.
bool Commit(AtomicTextFile& file, const std::string& output);

// One taxon of an alignment: its name and one state per column.
struct Taxon {
    std::string name;
    std::string states;
    // The input's whole name when it says more than `name`: a FASTA header with a description
    // after its identifier. It is the original name kept beside the data file.
    std::string fullName = std::string();
};

// The width of a taxon name in the fixed-column rdf layout that the sequential Phylip and Nexus
// translations write, and in the current layout that every other alignment is written in.
constexpr size_t kFixedColumnNameWidth = 6;
constexpr size_t kCurrentLayoutNameWidth = 15;

// A state that tells nothing of the sequence at its column: a missing or ambiguous state ("N",
// "?", ".", the IUPAC ambiguity codes; for amino acids "X", "B", "Z", "J", "?" and "."). A gap
// is a state of its own.
bool IsUndeterminedState(char state, bool aminoAcids);

// A column a translation keeps (0-based) and the state that the 0/1 recoding writes as "0":
// the first taxon's state, or with `binary` the first determined state in taxon order.
struct KeptColumn {
    size_t index;
    char reference;
};
struct ColumnChoice {
    std::vector<KeptColumn> kept;
    // Columns left out that hold the same base (or amino acid) in every sequence, no gap and
    // no undetermined state: sites without differences for the statistics per site.
    int64_t constantLeftOut = 0;
};

// The columns among the first `characters` that a translation keeps: those where the taxa
// hold two states, or with `binary` exactly two determined states (missing and ambiguous
// states are no states there; columns of three or more are dropped with a message, at most
// five of them and a closing note when `limitMultistateMessages`).
ColumnChoice VariableColumns(const std::vector<Taxon>& taxa, size_t characters, bool binary,
                             bool limitMultistateMessages);

// What the choice needs to know of one column, gathered from its states in taxon order.
struct ColumnStates {
    char s1 = '\0';  // the first state (with `binary` the first determined one)
    char s2 = '\0';  // another
    bool third = false, undetermined = false;
    void add(char state, bool binary, bool aminoAcids);
};
// The choice from the columns' states; `firstState(c)` is the first taxon's state of column c.
ColumnChoice ChooseColumns(const std::vector<ColumnStates>& columns, const std::function<char(size_t)>& firstState,
                           bool binary, bool limitMultistateMessages);

// The state the 0/1 recoding writes: "0" for the column's reference state, "1" for the other
// determined state; an undetermined state stays unknown ("?" and "." as they are, any other
// "N").
char BinaryState(char state, char reference, bool aminoAcids);

// Writes "<output>.sites" for a data file of `choice` translated from an alignment of
// `characters` columns; shows a message when that fails (the data file stays).
void WriteSitesOfAlignment(const std::string& output, size_t characters, const ColumnChoice& choice);

// Writes the fixed-column rdf layout of the variable columns. Names must fit
// kFixedColumnNameWidth; two equal names refuse the file with a message. With `binary` each
// kept column is recoded into 0/1 (0 the first taxon's state). Asks before replacing an
// existing output. When `originalNames` (one per taxon, may be empty) holds a name longer than
// the data file keeps, the whole names go into the side file of OriginalNames.h, so that the
// drawing, the traits and the taxon information still see "GQ243757" and not "GQ2437"; the
// data file itself stays the classic layout byte for byte.
bool WriteVariableColumns(const std::vector<Taxon>& taxa, size_t characters, bool binary,
                          bool limitMultistateMessages, const std::string& output,
                          const std::vector<std::string>& originalNames = {});

// An alignment of more sequences than this has its identical sequences merged into one taxon
// each. Median joining holds observed taxa and median vectors together within the data set's
// limit, so a data file filled with copies of few sequences (30,000 sequences of 1,659 distinct
// ones) would leave no room for median vectors; half the limit keeps at least as much room for
// them as the alignment takes.
constexpr size_t MergeIdenticalAbove = static_cast<size_t>(MaxTaxaRead) / 2;

// False, after saying why, when the translated data hold nothing to calculate: no character
// that differs between the taxa (identical sequences, only "?" or gaps, an empty or random
// file), or fewer than 3 different taxa (`distinctTaxa`: different in the characters kept).
// The translators then write no data file, instead of one every calculation refuses.
bool HoldsData(size_t distinctTaxa, size_t characters);
// The same for the state rows about to be written: a character counts when two taxa hold
// different states other than "?" (a column of gaps and "?" tells nothing), and taxa differ
// in the characters that count.
bool HoldsData(const std::vector<std::string>& rows);
// The same for `rowCount` rows that `rowOf` gives one at a time (into its string argument).
bool HoldsData(size_t rowCount, const std::function<void(size_t, std::string&)>& rowOf);

// True when two of the names are equal.
bool HasRepeatedName(const std::vector<Taxon>& taxa);

// True when a sequential Phylip or Nexus file read with six-character names can be written in
// the fixed-column layout: no two names agree in those characters and the data file holds its
// taxa. Otherwise it is written by WriteAlignment with its whole names (RestoreNames), which
// keeps 15 characters and merges identical sequences of a too large file.
bool KeepsSequentialLayout(const std::vector<Taxon>& taxa);
void RestoreNames(std::vector<Taxon>& taxa, const std::vector<std::string>& names);

struct Rename {
    std::string from, to;
};

// Names that fit `width` and are not a repeat of an earlier name stay as they are, blanks,
// tabs and ";" becoming "_" (a blank would vanish when names are stripped of blanks, a ";"
// would end the field). Longer names get a part of themselves that tells them apart, chosen
// alike for the whole input: a field of "|"-separated database records that is unique and fits
// ("hCoV-19/England/MILK-9E05B3/2020|EPI_ISL_741398|2020-12-01" -> "EPI_ISL_741398"), else
// the name's last word (between "/", "|", ",", ":" or "=") of 5 or more characters that no
// other long name holds, else the text the long names do not share at their start and end
// ("Apodemus_sylvaticus_1", "Apodemus_flavicollis" -> "sylvaticus_1", "flavicollis"), cut to
// `width`. A name still taken gets "_2", "_3", ... within `width`. Names that fit are served
// first, so a shortened name never takes the name of a later taxon. Letter case is kept and
// counts. Returns the changed names in file order.
std::vector<Rename> ShortenNamesUniquely(std::vector<std::string>& names, size_t width);

// The message that lists the renames (empty when there are none); the first ten are listed,
// and `namesFile`, when given, is named as the place of the original names.
std::string RenameMessage(const std::vector<Rename>& renames, size_t width, const std::string& namesFile);

// What the readers of alignments (FASTA, interleaved or relaxed Phylip, Nexus with matrix
// options, and sequential files whose names collide in six characters) do once the taxa are
// read: the current rdf layout of the variable columns, with states in upper case, names of up
// to kCurrentLayoutNameWidth characters (ShortenNamesUniquely, one message listing the
// changes) and the original names beside the data file (OriginalNames.h) when a name changed.
// An alignment of more than MergeIdenticalAbove sequences has its identical sequences merged into one
// taxon each (frequency = their number, all names kept beside the file, a message), and is
// refused when its distinct sequences are still too many.
// `columnNames`, when given, names the columns (one per column) instead of their numbers; such
// input (variant calls) lists only some sites of its genome, so no sites file is written.
// `taxonLimit` as for WriteMergedAlignment below.
bool WriteAlignment(std::vector<Taxon> taxa, size_t characters, bool binary, bool limitMultistateMessages,
                    const std::string& output, const std::vector<std::string>* columnNames = nullptr,
                    size_t taxonLimit = MaxTaxaRead);
// The same for sequences already merged as they were read (HaplotypeMerger.h); the reference
// sequence is the first taxon, so a 0/1 recoding takes its states as 0.
// `taxonLimit` is the number of distinct sequences refused (a data file's limit unless raised).
// With `kept` (whose merger is `merger`) what the data file says of its taxa is kept there too.
bool WriteMergedAlignment(const HaplotypeMerger& merger, bool binary, bool limitMultistateMessages,
                          const std::string& output, size_t taxonLimit,
                          const std::vector<std::string>* columnNames = nullptr, KeptAlignment* kept = nullptr);

// True when some state is a letter that no nucleotide code (IUPAC, "U" included) uses: the
// alignment holds amino acids.
bool IsProteinAlignment(const std::vector<Taxon>& taxa);

// Where a translation of these taxa writes: `output` when given, else AmiNameFor(input) for an
// alignment of amino acids that is not recoded into 0/1, else RdfNameFor(input); `chosen`, when
// given, receives the name too. Amino acids not recoded get "X", the unknown amino acid, for "?"
// and "." (an amino acid data file has no other unknown state), so the calculations that read
// ".ami" files read them as amino acids.
std::string ChooseOutput(std::vector<Taxon>& taxa, bool binary, const std::string& input, const std::string& output,
                         std::string* chosen);
std::string ChooseOutput(HaplotypeMerger& merger, bool binary, const std::string& input, const std::string& output,
                         std::string* chosen);

// A state of an alignment as the readers accept it: a letter, "-", ".", "?", "0" or "1".
bool IsStateSymbol(char c);
// "Error in line 12: " + problem.
std::string LineError(size_t line, const std::string& problem);
// A character as a message shows it: "x" in quotes, or its code when it cannot be shown.
std::string ShownCharacter(char c);
}  // namespace translation

namespace translation {
// Phylip taxa after line 1 (`lines` holds the whole file) when each taxon starts with a name
// and blanks (names of any length): one taxon after the other, each possibly continued on
// further lines, or interleaved (the first block names the taxa, later blocks continue them in
// the same order, with or without the names again). Every taxon must end with exactly `characters` states. False with a message
// in `error` when neither reading fits; `interleaved` then tells whether the file has the shape
// of interleaved blocks (so that its message is the one to show).
bool ReadRelaxedPhylip(const std::vector<std::string>& lines, size_t taxa, size_t characters,
                       std::vector<Taxon>& result, std::string& error, bool& interleaved);

// The taxa of a Nexus file read by tokens (comments in brackets, also nested, quoted names with
// '' for a quote, MISSING, GAP, MATCHCHAR, INTERLEAVE, commands such as CHARSTATELABELS
// skipped). False with the message in `error`.
bool ReadNexusMatrix(const std::vector<std::string>& lines, std::vector<Taxon>& result, size_t& characters,
                     std::string& error);
}  // namespace translation
