#pragma once
// The links of a minimum spanning network in memory linear in the haplotypes: no table of all
// distances and no list of all close pairs, distances computed when needed from the packed
// states. A pair at distance d is linked unless a chain of haplotypes joins its ends in steps
// all shorter than d - epsilon (always linked when d - epsilon is no longer than the smallest
// weight). The shortest "longest step" of any chain between two haplotypes (their minimax
// distance) is the longest link on their path through any one minimum spanning tree, so one
// tree (Prim's method, n rounds over the nodes not yet in it) answers the question for every
// pair, read off by one walk of the tree from each haplotype. Both passes run over the worker
// threads; the pairs found are the same whatever their number.
#include <cstdint>
#include <functional>
#include <vector>

#include "calc/MJ_FeasibleLinks.h"
#include "calc/MJ_NodeSpace.h"

struct SpanningLinkPhase {
    bool tree = true;     // building the tree (else testing the pairs)
    double percent = 0;   // of that phase
    size_t found = 0;     // links found so far
};

// How distances are computed: from the packed rows, or from each node's list of the characters
// where it differs from the first node (when every character is plain; far faster where the
// haplotypes are close, as genomes of an outbreak are). The default takes the lists where they
// are much shorter than the rows. The links are the same either way.
enum class SpanningDistances { Automatic, Packed, Sparse };

// Whether the automatic choice takes the lists of differences for these nodes.
bool SparseDistancesPay(const MJNodeSpace& nodes);

// Every linked pair (a < b, node indices) of the nodes, ordered by a, then b. `between` runs on
// the calling thread between pieces of work (progress, responsiveness; it may throw to stop).
std::vector<FeasiblePair> SpanningNetworkLinks(const MJNodeSpace& nodes, int64_t epsilon, int64_t minCharWeight,
                                               const std::function<void(const SpanningLinkPhase&)>& between = {},
                                               SpanningDistances distances = SpanningDistances::Automatic);
