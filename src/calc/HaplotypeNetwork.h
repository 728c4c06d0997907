#pragma once
// What the minimum spanning network and the statistical parsimony network share with each other
// and with median joining: the distinct haplotypes of a data set (identical taxa merged as median
// joining merges them), the outcome of a calculation, and the result file written in the layout of
// the median-joining writer, so that drawing, MP, statistics and export read both unchanged.
#include <functional>
#include <string>
#include <vector>

#include "calc/NetworkLinks.h"
#include "calc/ResultFile.h"
#include "data/RDF_DataSet_Definition.h"

enum class NetworkOutcome {
    Calculated,       // Links holds the network
    TooFewSequences,  // fewer than 3 distinct taxa (message shown)
    InvalidWeights,   // a weight outside 0..99 (message shown)
    TaxonLimit,       // the inferred haplotypes would exceed the taxon limit (message shown)
    Stopped,          // asked to stop while it ran: nothing to write
    TooLarge,         // a part of the calculation would not fit in memory (message shown)
};

// What the results box of the two forms shows.
struct NetworkProgress {
    std::string Phase;          // "Distances", "Links", "Step 3 of 14", ...
    double Percent = 0;         // of the current phase
    int LinkCount = 0;          // links so far
    int IntermediateCount = 0;  // inferred haplotypes so far
};
using NetworkProgressCallback = std::function<void(const NetworkProgress&)>;

// Marks identical taxa over the active characters and returns the 1-based positions of the
// distinct ones, in taxon order. Refuses weights outside 0..99 and fewer than 3 distinct taxa
// with the messages of median joining (outcome set, empty list returned).
// With `rows` the taxa's states come from it.
std::vector<int> DistinctHaplotypes(Trdf_DataSet& data, NetworkOutcome& outcome, const TaxonRows* rows = nullptr);

// The result-file content of a network of `data` (observed taxa, then inferred ones named "mv...").
// The header is that of median joining with the given epsilon and the connection-cost line.
ResultFileContent HaplotypeNetworkResultFile(const Trdf_DataSet& data, const std::vector<NetworkLink>& links,
                                             int epsilon, bool binaryData, bool aminoData,
                                             const std::string& dataFileName, const TaxonRows* rows = nullptr);

// The states of every taxon of a network whose first `observed` taxa took their states from
// `given` and whose inferred taxa (appended after them) hold their own. Keeps references.
TaxonRows InferredAfterRows(const Trdf_DataSet& data, int observed, const TaxonRows& given);

// Links in result-file order (by first, then second end) with the torso marked.
void FinishLinks(std::vector<NetworkLink>& links);
