#pragma once
// Age of an ancestral node of a drawn network: the rho statistic (mean number of mutations
// from the ancestor to the sampled individuals of its cluster) and its standard deviation
// sigma, in mutations and, for a mutation rate given as one mutation every R years, in years.
//
// The paths from the ancestor run along the links shown (Active) of the diagram; which of two
// equally short routes is taken matters for sigma and for the bold tree the form draws, so the
// search below follows fixed tie rules (see ShortestPaths).
//
// Only data members and inline accessors of the diagram model are used here, so this unit
// links without the diagram library.
#include <cstdint>
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

// One link of a descendant's path, in order from the ancestral node.
struct DescendantPathLink {
    int32_t Link = 0;      // 1-based position in the diagram's Links
    bool Counted = false;  // already taken into sigma with an earlier descendant
};

// One chosen descendant node.
struct DescendantEntry {
    int32_t Node = 0;        // 1-based taxon position
    int32_t Distance = 0;    // mutations from the ancestral node
    int32_t PathLength = 0;  // links on the path
    std::vector<DescendantPathLink> Path;
};

// Dijkstra's search from `ancestralNode` over the active links, each weighing its number of
// mutations. Ties: at equal distance a node that is chosen (the ancestor, or a node in
// `descendants`) is settled before one that is not, otherwise the node found first; a known
// distance is replaced only by a strictly shorter one. Fills Distance, PathLength and Path of
// every entry whose node was reached; the others keep 0 and an empty path.
void ShortestPaths(const TNetwork_Diagramm& diagram, int ancestralNode, std::vector<DescendantEntry>& descendants);

struct TimeEstimate {
    // 64-bit sums: large clusters would overflow 32 bits in Q (n squared times mutations).
    int64_t Individuals = 0;  // N: frequency of the ancestor plus those of the descendants
    int64_t Mutations = 0;    // S: sum of frequency x distance over the descendants
    int64_t SquareSum = 0;    // Q: the sum under the root of sigma, times N squared
    long double Rho = 0;
    long double Sigma = 0;
};

// rho = S / N from the distances ShortestPaths found (0 when N <= 0).
// Sigma: every path link enters once, with n = the individuals of the descendants whose paths
// share it at that position, when some descendant's path ends there or another descendant
// shares it; Q adds n squared times the link's mutations, sigma = sqrt(Q / N^2).
// The Counted flags of the paths are reset and then set by this computation.
TimeEstimate ComputeRhoSigma(const TNetwork_Diagramm& diagram, int ancestralNode,
                             std::vector<DescendantEntry>& descendants);

// ShortestPaths followed by ComputeRhoSigma.
TimeEstimate EstimateTime(const TNetwork_Diagramm& diagram, int ancestralNode, std::vector<DescendantEntry>& descendants);

// True when `link` lies on the path of some descendant (drawn in bold blue after a calculation).
bool OnDescendantPath(const std::vector<DescendantEntry>& descendants, int link);

// The displayed figures: rho and sigma with 5 significant digits, the ages in years
// (value x rate) with 9 significant digits and " years".
std::string MutationsText(long double value);
std::string YearsText(long double value, int rate);

// The captions of the result labels, in display order.
extern const char* const RhoCaption;               // "Age in mutations (rho statistic)"
extern const char* const AgeCaption;               // "Age in years"
extern const char* const SigmaCaption;             // "Standard deviation (sigma)"
extern const char* const DeviationYearsCaption;    // "Standard deviation in years"
constexpr int DefaultMutationRate = 20180;         // years per mutation (human mtDNA, np16090-16365)

// The four result lines "caption: value" as the command line prints them.
std::vector<std::string> TimeEstimateLines(const TimeEstimate& estimate, int rate);

// --- the view the estimate is made on ---

// "Complete Network": every link shown, every node shown except the equivalent taxa.
void ShowCompleteNetwork(TNetwork_Diagramm& diagram);

// Taxon position of the first node named `name`; 0 when there is none.
int FindNodeByName(const TNetwork_Diagramm& diagram, const std::string& name);

// The texts of the form.
extern const char* const RefusedDiagramMessage;     // frequency>1 or star-contraction diagrams
extern const char* const TimeLongEdgesWarning;      // links cut at 200 mutations
extern const char* const DiagramErrorMessage;       // unreadable file
