#pragma once
// Population-genetic statistics of a data set: haplotype and nucleotide diversity, segregating
// and parsimony-informative sites, Watterson's theta, Tajima's D, Fu's Fs and, over groups of
// individuals taken from a traits table, the diversity per group and an AMOVA.
//
// Sites: a character of weight 0, and a site where some sequence holds a gap or an ambiguous
// state, is left out (complete deletion). Haplotypes are the distinct sequences over the sites
// used. A taxon of frequency f stands for f individuals.
//
// Sources of the formulas:
//   haplotype diversity and its variance: Nei M. (1987) Molecular Evolutionary Genetics,
//     eqs. 8.4 and 8.12;
//   Watterson G.A. (1975) Theor. Popul. Biol. 7:256, theta = S / a1;
//   Tajima F. (1989) Genetics 123:585, D (eqs. 38) and the beta distribution of D (eq. 42) for
//     its p-value;
//   Fu Y.-X. (1997) Genetics 147:915, Fs = ln(S' / (1 - S')) with S' = P(K >= observed
//     haplotypes) under the Ewens distribution with theta = the mean pairwise difference;
//   Excoffier L., Smouse P.E., Quattro J.M. (1992) Genetics 131:479, the AMOVA with the number
//     of differences as the squared distance, n0 of their table 1 and Phi_ST.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/OriginalNames.h"
#include "data/TraitTable.h"

class Trdf_DataSet;

// Reads the data file chosen for the statistics into `data`: foreign formats are translated
// first as the calculations do it (an alignment of amino acids into an ".ami" file), an ".ami"
// file is read as amino acids, anything else as nucleotide or binary data; ambiguous states are
// kept (their sites are left out). `dataFileName` receives the file read. False after a message.
//
// A data file translated from an alignment keeps only its variable columns; the translation
// left the alignment's number of columns and the number of constant columns it dropped beside
// it (AlignmentSites.h). Those columns belong to the sites used, so figures per site are per
// site of the alignment: `alignmentSites` receives the alignment's columns and
// `constantSitesOutside` the constant ones outside the data file. Without that file (a data
// file typed in, or changed since) an aligned FASTA file read directly still tells its
// constant columns (its first sequence holds their state); otherwise both stay 0 and figures
// per site are per character of the data file.
struct PopulationInput {
    std::string DataFileName;
    bool AminoAcids = false;
    int ConstantSitesOutside = 0;
    int AlignmentSites = 0;
};
bool ReadPopulationData(const std::string& fileName, Trdf_DataSet& data, PopulationInput& input);

// Individuals of each taxon by group, as a traits table assigns them.
struct PopulationGroups {
    std::vector<std::string> Names;             // the table's groups, in table order
    std::vector<std::vector<int64_t>> Counts;   // [taxon - 1][group]: individuals
    int64_t SequencesWithoutGroup = 0;          // individuals of the data found in no row
    std::vector<std::string> UnknownNames;      // rows of the table that name no sequence
    int64_t SequencesMatched = 0;               // sequences that found their row
    std::string MatchText;                      // TraitMatchMessage: how many, or why none
};

// Matches the table to the taxa as the diagram's traits do (TraitRowFinder::MatchTaxon): a
// taxon's original names (from the side file of a translated alignment), one individual each;
// otherwise the taxon's name in the data file, all its individuals. Counts of a count table are
// individuals as given.
PopulationGroups GroupsFromTraits(const Trdf_DataSet& data, const OriginalNameMap& originalNames,
                                  const TraitTable& table);

// The message about rows not found and sequences without a group ("" when there is none).
std::string PopulationGroupsMessage(const PopulationGroups& groups);

struct GroupStatistics {
    std::string Name;
    int64_t Sequences = 0;
    int Haplotypes = 0;
    std::optional<double> HaplotypeDiversity;   // with 2 or more sequences
    std::optional<double> NucleotideDiversity;  // with 2 or more sequences and sites used
};

struct AmovaResult {
    int Groups = 0;              // groups with individuals
    int64_t Individuals = 0;
    int DfAmong = 0, DfWithin = 0, DfTotal = 0;
    double SsAmong = 0, SsWithin = 0, SsTotal = 0;
    double N0 = 0;
    double VarianceAmong = 0, VarianceWithin = 0;
    double PercentAmong = 0, PercentWithin = 0;
    double PhiST = 0;
    int Permutations = 0;
    uint64_t Seed = 0;
    // (permutations with Phi_ST >= the observed one + 1) / (permutations + 1); none without
    // permutations.
    std::optional<double> PValue;
};

struct PopulationStatistics {
    bool AminoAcids = false;
    int SitesInFile = 0;         // columns of the alignment, else characters of the data file
    bool PerAlignmentSite = false;  // the sites are the alignment's, not the data file's characters
    int SitesUsed = 0;
    int64_t Sequences = 0;
    int Haplotypes = 0;
    std::optional<double> HaplotypeDiversity, HaplotypeDiversitySD;  // n >= 2
    int SegregatingSites = 0;
    int ParsimonyInformativeSites = 0;
    std::optional<double> MeanDifferences;      // k, n >= 2
    std::optional<double> NucleotideDiversity;  // pi = k / sites used
    // Nucleotide and binary data only:
    std::optional<double> ThetaWatterson;       // per sequence, n >= 2
    std::optional<double> TajimaD, TajimaPValue;  // n >= 4 and S > 0
    std::optional<double> FuFs;                 // n >= 2, k > 0, finite
    // With groups:
    std::vector<GroupStatistics> Groups;
    int64_t SequencesWithoutGroup = 0;
    std::optional<AmovaResult> Amova;           // two or more groups with individuals, N > groups
};

// What the statistics cost is bounded by the distinct haplotypes, not by the individuals a
// frequency or a traits count can claim (up to 2147483647): Fu's Fs takes its tails from the
// Ewens distribution in closed form where the recurrence over the sequences would cost more
// (EwensTails.h), and the AMOVA's permutations shuffle the individuals only while individuals
// times permutations stay within `ShuffledIndividualsLimit`, beyond which each permutation draws
// the same random assignment as a table of counts per haplotype and group (hypergeometric
// draws, DrawHypergeometric). The sums over pairs are exact in 64 bits only while
// n (n - 1) / 2 times the sites used fits; beyond, nothing is computed from them (a message).
constexpr int64_t AmovaShuffleLimit = 100000000;

struct PopulationOptions {
    int Permutations = 1000;     // of the AMOVA
    uint64_t Seed = 12345;
    // Sites of the input left out of the data file, each with one determined state in every
    // sequence: used sites without differences.
    int ConstantSitesOutside = 0;
    // Columns of the alignment the data file was translated from; 0 when unknown.
    int AlignmentSites = 0;
    // Individuals times permutations up to which the individuals themselves are shuffled (the
    // p-values of a seed stay those of earlier versions); beyond, count tables are drawn.
    int64_t ShuffledIndividualsLimit = AmovaShuffleLimit;
};

// The statistics over the active taxa of frequency > 0. `between` is called now and then on the
// calling thread (the window lets itself respond there).
PopulationStatistics ComputePopulationStatistics(const Trdf_DataSet& data, bool aminoAcids,
                                                 const PopulationGroups* groups = nullptr,
                                                 const PopulationOptions& options = {},
                                                 const std::function<void()>& between = {});

// --- the pieces, for tests and the benchmark ---

// Nei's variance of the haplotype diversity for n individuals with haplotype counts `counts`.
double HaplotypeDiversityVariance(const std::vector<int64_t>& counts);
// Tajima's D of n sequences with S segregating sites and mean pairwise difference k, and the
// two-sided p-value of D under his beta distribution. Nothing for n < 4 or S = 0.
std::optional<double> TajimasD(int64_t n, int S, double k);
std::optional<double> TajimasDPValue(int64_t n, double D);
// Fu's Fs = ln(S' / (1 - S')), S' = P(K >= observedHaplotypes) for n sequences under theta
// (EwensTails.h); nothing where a tail is 0 in double precision.
std::optional<double> FusFs(int64_t n, int observedHaplotypes, double theta);
// The number of items of the first kind among `sample` drawn without replacement from `good`
// items of the first kind and `bad` of the other: exact one by one for small draws, by ratio of
// uniforms (constant expected time) for large ones.
int64_t DrawHypergeometric(std::mt19937_64& random, int64_t good, int64_t bad, int64_t sample);
// The regularised incomplete beta function I_x(a, b).
double RegularizedIncompleteBeta(double a, double b, double x);

// Sum over pairs of individuals of their number of differences at the sites used, through the
// distinct haplotypes weighted by their counts on packed sequences (what k is made of).
int64_t SumOfPairwiseDifferences(const Trdf_DataSet& data, bool aminoAcids);

// --- the table the command line prints and the window shows ---

struct PopulationStatisticsRow {
    std::string Label;  // without ": "
    std::string Value;
};
std::vector<PopulationStatisticsRow> PopulationStatisticsRows(const PopulationStatistics& statistics);
// "Label: value" lines, one per row.
std::string PopulationStatisticsText(const std::vector<PopulationStatisticsRow>& rows);
// "Statistic,Value" then one line per row, fields quoted where needed.
std::string PopulationStatisticsCsv(const std::vector<PopulationStatisticsRow>& rows);
// Values are written with this many significant digits.
constexpr int PopulationStatisticsDigits = 8;
