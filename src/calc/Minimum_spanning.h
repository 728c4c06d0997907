#pragma once
// The minimum spanning network (Excoffier & Smouse 1994; Bandelt, Forster & Roehl 1999): the
// union of all minimum spanning trees of the distinct haplotypes, relaxed by epsilon. It is the
// feasible-link step of median joining on the observed haplotypes alone: a pair at weighted
// distance d is linked unless a chain of haplotypes joins its ends in steps all shorter than
// d - epsilon (pairs with d - epsilon no longer than the smallest weight are always linked).
// No haplotype is inferred. Distances, weights, ambiguous states and the merging of identical
// taxa are those of median joining.
#include "calc/HaplotypeNetwork.h"

struct MSNParameters {
    int Epsilon = 0;  // 0..255, in weights like the epsilon of median joining
};

struct MSNResult {
    NetworkOutcome Outcome = NetworkOutcome::Calculated;
    std::vector<NetworkLink> Links;  // 1-based taxon positions, torso status set
    int DistinctCount = 0;
    int Epsilon = 0;
    int LinkCount() const { return static_cast<int>(Links.size()); }
};

// With `rows` the taxa's states come from it instead of the data set's taxa.
MSNResult CalculateMinimumSpanningNetwork(Trdf_DataSet& data, const MSNParameters& parameters,
                                          const NetworkProgressCallback& progress = {},
                                          const TaxonRows* rows = nullptr);
