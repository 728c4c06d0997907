#pragma once
// The statistical parsimony network (Templeton, Crandall & Sing 1992) as the program most
// published TCS figures come from builds it (Leigh & Bryant 2015). Distances are mutational steps:
// the number of active characters at which two distinct haplotypes differ (ambiguous states
// compatible as in median joining; weights only decide which characters are active).
//  1. Pairs of distinct haplotypes are grouped by distance and the groups taken in increasing
//     order; inside a group pairs run by second, then first haplotype.
//  2. A pass over a group joins only the first pair of components it meets whose ends lie apart:
//     every pair between those two components is linked in this pass, pairs between other
//     components wait for the next pass over the same group. After the pass the two components
//     are one (the lower number stays, higher numbers move down by one).
//  3. A pair one step apart gets a direct link. A pair u, v of M steps is joined through the pair
//     of vertices x (u's side) and y (v's side), observed or intermediate, with d(u,x) + d(y,v) < M
//     that scores best: for every observed s on u's side and t on v's side the path
//     d(s,x) + (M - d(u,x) - d(y,v)) + d(y,t) earns 20 when it equals their distance, loses 5 when
//     longer and 10 when shorter, and a path shorter than M rules the pair (x, y) out. Ties go to
//     the shorter new path, then to the first pair in vertex order. The new path is a chain of
//     one-step links through new intermediates, made only when the network does not already join
//     x and y within its length.
//  4. At the end, intermediates of degree two would be joined into longer links: the result file
//     keeps them (each link one step), and the result reports the counts of the joined network.
// With a connection limit (the largest j with prod_{i<=j} (1 - q_i) at least the chosen
// probability, q_i the Pitman estimate of Templeton et al. for i differences among the active
// characters; or a fixed number of steps) groups beyond it are not taken and components further
// apart stay apart. Intermediates are appended to the data set behind the observed taxa, named like
// median vectors ("mv" + number), with states that change one character per link where the path's
// ends allow it.
#include "calc/HaplotypeNetwork.h"
#include "calc/SpanningNetworkLinks.h"
#include "data/TessaraConsts.h"

struct TCSParameters {
    bool Limited = false;       // stop at the connection limit (otherwise join everything)
    double Probability = 0.95;  // connection limit from the probability of parsimony
    int FixedSteps = 0;         // > 0: this limit instead
};

struct TCSResult {
    NetworkOutcome Outcome = NetworkOutcome::Calculated;
    std::vector<NetworkLink> Links;  // 1-based taxon positions, torso status set
    int DistinctCount = 0;
    int ObservedCount = 0;       // taxa 1..ObservedCount observed, the rest inferred
    int IntermediateCount = 0;
    int ConnectionLimit = 0;     // in steps; 0 without a limit
    int Components = 0;          // of the network
    // The network with its intermediates of degree two joined into longer links.
    int JoinedVertices = 0;
    int JoinedLinks = 0;
    int64_t Steps = 0;           // total length of the links (mutational steps)
    int LinkCount() const { return static_cast<int>(Links.size()); }
};

// The number of alternative states a site can change to in the estimate (nucleotides 3,
// binary 1, amino acids 19).
int AlternativeStates(bool binaryData, bool aminoData);
// The Pitman estimate of the probability of a multiple hit q_j at a site for `steps`
// differences among `sites` sites (Templeton et al. 1992).
double MultipleHitEstimate(int steps, int sites, int alternativeStates);
// The probability of parsimony for `steps` differences: the product of 1 - q_i, i = 1..steps.
double ParsimonyProbability(int steps, int sites, int alternativeStates);
// The largest number of steps whose probability of parsimony is at least `probability` (at
// least 1).
int ParsimonyConnectionLimit(int sites, double probability, int alternativeStates);

// Shown when a part of the calculation would not fit in memory.
extern const char* const TCSMemoryMessage;

// What the calculation may hold at once; tests lower it to reach the ways of large data sets.
struct TCSResources {
    double TableBytes = 0;  // one table (distances of two components, pairs of one distance);
                            // 0: a quarter of the machine's memory
    size_t PairBudget = 0;  // pairs of several distances gathered at once; 0: by the data's size
    // How the sweeps over all pairs compute distances (the same network either way).
    SpanningDistances Distances = SpanningDistances::Automatic;
};

// `taxonLimit`: taxa observed and inferred together (the data set's limit; tests lower it).
// With `rows` the observed taxa's states come from it (their own States are not read); the
// intermediates appended get theirs, so a result file takes InferredAfterRows.
TCSResult CalculateStatisticalParsimony(Trdf_DataSet& data, const TCSParameters& parameters, bool binaryData,
                                        bool aminoData, const NetworkProgressCallback& progress = {},
                                        int taxonLimit = MaxTaxaRead, const TCSResources& resources = {},
                                        const TaxonRows* rows = nullptr);
