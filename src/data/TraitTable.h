#pragma once
// A table of traits of the sequences (population, sampling site, year, ...), as read from a
// traits file, and the lookup of a sequence's row. The diagram turns it into pies
// (diagram/Traits.h); the population statistics into groups of individuals.
//
// A traits file is either a table, comma-, semicolon- or tab-separated with a header row:
//     name,Europe,Asia,Africa          (one column of counts per trait group)
//     name,site                        (or one column with the group of each sequence)
// or a NEXUS file with a TRAITS block as other network programs write it:
//     BEGIN TRAITS;
//       Dimensions NTraits=3;
//       Format labels=yes missing=? separator=Comma;
//       TraitLabels Europe Asia Africa;
//       Matrix
//     seq1 1,0,0
//     seq2 0,2,1
//     ;
//     END;
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct MetadataTable;

struct TraitTable {
    // The trait groups, in column order (counts) or in order of first appearance (labels).
    std::vector<std::string> Groups;
    struct Row {
        std::string Name;
        std::vector<int32_t> Counts;  // one per group
        int Line = 0;                 // 1-based line of the file
        bool Missing = false;         // named, but without a group (see Column below)
    };
    std::vector<Row> Rows;
    // The table gave one group per sequence, no counts: each sequence counts with its own
    // number of individuals in the diagram.
    bool GroupPerSequence = false;

    // Read from one column of a metadata table (TraitColumnChoice): its name, and the rows
    // whose cell was empty or not a value ("?", "NA", ...). Such a row still names its sequence
    // (it counts as matched) but gives it no group: its individuals are drawn as having none.
    std::string Column;
    int MissingValues = 0;
    // Dates: the groups are the dates (a continuous ramp) or the periods they fall in, in time
    // order, each with its decimal year (the middle of a period).
    bool TimeRamp = false;
    std::vector<double> GroupYears;
    int IncompleteDates = 0;                   // months or years taken as their middle
    std::vector<std::string> NotDates;         // the first cells of a date column that are no date
    int NotDateCount = 0;
};

// How a metadata table of many columns (strain, date, country, lineage, ...) gives traits:
// `Column` names the column whose values group the sequences, `Key` the column of the
// sequence names (the first when empty). Without a column the table is read in one of the two
// traits shapes above. With `Time` the column holds dates, grouped by period or kept whole for
// a continuous colour ramp.
struct TraitColumnChoice {
    std::string Key;
    std::string Column;
    enum class Dates { None, Ramp, Month, Quarter, Year };
    Dates Time = Dates::None;
    bool ByColumn() const { return !Column.empty(); }
};

// The traits of one column of a metadata table. Returns an empty text on success, otherwise a
// message (an unknown column names the table's columns).
std::string TraitsFromColumn(const MetadataTable& metadata, const TraitColumnChoice& choice, TraitTable& table);

// A table of the information texts a data file or diagram holds for its taxa: the column
// "taxon" (the data file's names), then one column per label of `labels`. `values[i]` holds
// taxon i's texts, one per label. The choice's column then names a label; "Group 1" also
// finds "Group1" (blanks and letter case do not count).
MetadataTable InformationTable(const std::vector<std::string>& taxa, const std::vector<std::string>& labels,
                               const std::vector<std::vector<std::string>>& values);
// The traits of the information texts labelled `choice.Column` (`choice.Key` is not used).
std::string TraitsFromInformation(const MetadataTable& information, TraitColumnChoice choice, TraitTable& table);

// What a column reading tells besides the groups: missing values, incomplete dates, cells that
// are no dates; empty when there is nothing to tell.
std::string TraitColumnMessage(const TraitTable& table);

// Reads a traits table or NEXUS TRAITS block held in memory. Returns an empty text on
// success, otherwise a message that names the line and the problem.
std::string ParseTraits(const std::string& text, TraitTable& table);
// The same with a choice of columns (a NEXUS TRAITS block has none to choose).
std::string ParseTraits(const std::string& text, TraitTable& table, const TraitColumnChoice& choice);

// Reads a traits file; false after a message ("The traits file ... : ...") was shown.
bool LoadTraitsFile(const std::string& fileName, TraitTable& table);
// The same with a choice of columns; what TraitColumnMessage tells is shown too. Without a
// column, a table of more than two columns that does not read as counts is refused with a
// hint to the command line's --column.
bool LoadTraitsFile(const std::string& fileName, TraitTable& table, const TraitColumnChoice& choice);

// Finds the row of a sequence. A table names sequences by the input's names (kept beside a data
// file that shortened them) or by the data file's names. The input's names match exactly
// (ExactRow); the data file's names exactly, or else without surrounding blanks and regardless
// of case (the Phylip and Nexus translations write names in capitals), or else by the first six
// characters the fixed-column data files keep of a longer name, each when that is unambiguous
// (FindRow).
class TraitRowFinder {
public:
    static constexpr size_t NotFound = static_cast<size_t>(-1);

    explicit TraitRowFinder(const TraitTable& table);
    size_t ExactRow(const std::string& name) const;
    size_t FindRow(const std::string& name) const;

    // The rows of one taxon of a data file: `originals` are the names the input gave the
    // sequences it stands for (one individual each; empty when the data file kept the input's
    // names), `dataName` its name in the data file, `individuals` its frequency. A name of the
    // input matches a row by the whole name, else by its first word (a FASTA header's
    // identifier before its description); else the data-file name matches as FindRow; else a
    // name of the input matches by the one "|"-field of it that names a row
    // ("hCoV-19/Wales/PHWC-71F9DC/2020" in "hCoV-19/Wales/PHWC-71F9DC/2020|EPI_ISL_1377247|...").
    struct Match {
        std::vector<std::pair<size_t, int64_t>> Rows;  // row, individuals it stands for
        // Individuals of sequences without a row, or whose row has no value (Row::Missing).
        int64_t IndividualsWithoutGroup = 0;
        int SequencesMatched = 0, SequencesWithoutRow = 0;
        std::string FirstUnmatched;  // a name of a sequence without a row
    };
    Match MatchTaxon(const std::vector<std::string>& originals, const std::string& dataName, int64_t individuals) const;

private:
    size_t originalRow(const std::string& name, bool byField) const;
    const TraitTable* table_;
    std::unordered_map<std::string, size_t> rowOf_, looseRowOf_, shortRowOf_;
};

// How many sequences found their row, for the messages of every user of a traits table.
struct TraitMatchCount {
    int64_t Matched = 0, Sequences = 0;
    std::vector<std::string> UnmatchedSequences;  // the first few
    void Add(const TraitRowFinder::Match& match);
};
// "48 of 60 sequences have a row in the traits table." When none has: the message that
// refuses the table, naming the first sequences and the first names of the table.
std::string TraitMatchMessage(const TraitMatchCount& count, const TraitTable& table);

// Adds the individuals of `row` to `weights` (one per group): its counts, or with one group per
// sequence `individuals` to the row's group.
void AddTraitRow(const TraitTable& table, size_t row, int64_t individuals, std::vector<int64_t>& weights);
