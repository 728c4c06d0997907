#pragma once
// The median-joining calculation: from the distinct observed taxa of a data set, rounds of
// feasible links, feasible combinations and median vectors until a round adds none; then the
// final links with epsilon 0, the cyclic part (torso), its parts and bridges.
//
// The engine knows no widgets. It asks and tells through the platform layer (AskYesNo,
// ShowMessage), keeps the window responsive inside its long loops (KeepResponsive) and reports
// what the form displays through a progress callback, always on the calling thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calc/MJ_DistanceTable.h"
#include "calc/NetworkLinks.h"
#include "calc/ResultFile.h"
#include "calc/TaxonRows.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TessaraConsts.h"

struct MJParameters {
    int Epsilon = 0;                  // 0..255: tolerance of the feasible-link test and the criterion
    bool FrequencyCriterion = false;  // only taxa seen at least twice (or with a twin) take part
    bool GreedyFHP = false;           // false: criterion "Connection cost"
    int TransversionWeight = 1;       // 1..50
    int TransitionWeight = 1;         // 1..10
};

// Memory the calculation may give its table of all pairwise distances; beyond it distances are
// computed when needed and the feasible links found without a table (the same network). Tests
// lower it.
struct MJResources {
    uint64_t DistanceTableBytes = MJDistanceTable::Budget;
};

// What the results box of the form shows.
struct MJProgress {
    int Round = 0;
    double FeasibleLinkPercent = 0;   // of node pairs examined in the current link computation
    int FeasibleLinkCount = 0;        // links found in the current link computation
    double CombinationPercent = 0;    // of link pairs examined in this round
    int CombinationCount = 0;         // combinations stored so far in this round
    int MediansAdded = 0;             // median vectors added in the last round
    int SequenceCount = 0;            // taxa including median vectors (TaxonCount)
};

enum class MJOutcome {
    Calculated,          // FeasibleLinks holds the final network (possibly empty: nothing to write)
    EpsilonToBeChanged,  // the user answered Yes to the epsilon warning: nothing calculated
    TooFewSequences,     // fewer than 3 distinct taxa (message shown)
    InvalidWeights,      // a weight outside 0..99 (message shown)
    Stopped,             // asked to stop while it ran (RequestCalculationStop): nothing to write
};

struct MJResult {
    MJOutcome Outcome = MJOutcome::Calculated;
    std::vector<NetworkLink> FeasibleLinks;  // final links, torso status set; positions 1-based
    std::vector<Trdf_Sequence> RemovedTaxa;  // taxa left out by the frequency>1 criterion, last first
    int ObservedCount = 0;                   // taxa 1..ObservedCount are observed, the rest median vectors
    // With rows given: the place in them of each observed taxon (1-based), where the frequency
    // criterion moved taxa; empty when every taxon kept its place.
    std::vector<int> ObservedOrigin;
    int DistinctCount = 0;                   // observed taxa that differ from every earlier one
    int TaxonCount = 0;
    int ResultEpsilon = 0;
    int MinCharWeight = 0;
    int MaxLinkLength = 0;
    int Rounds = 0;
    bool RoundsRepeated = false;     // stopped because a round repeated an earlier state
    bool TaxonLimitReached = false;  // a median vector was refused at the taxon limit

    int LinkCount() const { return static_cast<int>(FeasibleLinks.size()); }
};

// Message texts.
extern const char* const TooFewSequencesMessage;
extern const char* const TaxonLimitMessage;
// The epsilon warning of a calculation whose epsilon is below the smallest weight.
std::string EpsilonWarning(int epsilon, int minCharWeight);

// Runs the whole calculation on `data` (loaded, ambiguous states replaced). On return the data
// set holds the taxa that took part (those removed by the frequency>1 criterion are in
// RemovedTaxa) followed by the median vectors, named "mv" + number right-aligned in 4.
// `taxonLimit` is the data set's limit for taxa with empty names (median vectors are inserted
// without a name); tests lower it. With `rows` the observed taxa's states come from it (by
// their places as given) and their own States are not read; the median vectors appended get
// theirs. A result file then needs the observed taxa's rows (MJResult::ObservedOrigin).
MJResult CalculateMedianJoining(Trdf_DataSet& data, const MJParameters& parameters, bool binaryData, bool aminoData,
                                const std::function<void(const MJProgress&)>& progress = {},
                                int taxonLimit = MaxTaxaRead, const MJResources& resources = {},
                                const TaxonRows* rows = nullptr);

// The result-file content of a calculated network; `rows` when the calculation was given rows
// (see NetworkRows).
ResultFileContent MedianJoiningResultFile(const Trdf_DataSet& data, const MJResult& result,
                                          const MJParameters& parameters, bool binaryData, bool aminoData,
                                          const std::string& dataFileName, const TaxonRows* rows = nullptr);

// The states of every taxon of a network calculated from `given` rows: the observed taxa's from
// them, the median vectors' from the data set. Keeps references to all three.
TaxonRows NetworkRows(const Trdf_DataSet& data, const MJResult& result, const TaxonRows& given);

// The name of median vector k (1-based): "mv" and k right-aligned in 4. Beyond 9999, where
// that would no longer fit the 6 characters of a node key, "mv", a letter and 3 digits
// ("mvA000" for 10000, "mvB000" for 11000, ... "mvZ999"), beyond 35999 "mv", a letter and three
// characters of 0-9A-Z not all digits ("mvAA00" for 36000), so that every key stays unique up
// to more taxa than a large alignment's limit.
std::string MedianVectorName(int k);

// MarkIdenticalTaxa (every taxon active, later taxa with the same active states marked
// inactive and equal to the first), by hashing the active states instead of comparing every pair.
// With `rows` the states come from it (one row at a time, compared where their hashes agree).
void MarkIdenticalTaxaFast(Trdf_DataSet& data, const TaxonRows* rows = nullptr);

// Smallest positive weight among the active characters; 0 when there is none.
int MinCharWeightOf(const Trdf_DataSet& data);
