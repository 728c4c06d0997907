#pragma once
// Feasible links by connected components over distance classes.
//
// A pair (a, b) at distance d is a feasible link unless a and b are joined by a chain of nodes
// whose every step is shorter than d - epsilon (pairs with d - epsilon <= the smallest
// character weight are always feasible). Taking the pairs in increasing order of distance and
// joining the ends of every pair shorter than the current threshold in a union-find structure
// answers that question for all pairs at once, instead of a search per pair.
//
// Only pairs up to a bound are looked at: once the pairs no longer than (bound - epsilon)
// connect all nodes, no longer pair can be feasible. The bound starts from the distance that
// connected the nodes last time and is doubled until it suffices.
#include <cstdint>
#include <functional>
#include <vector>

#include "calc/MJ_DistanceTable.h"

struct FeasibleLinkQuery {
    size_t observedCount = 0;    // nodes 0..observedCount-1 are observed taxa, the rest median vectors
    bool medianLinks = false;    // report pairs with a median vector as an end
    bool observedLinks = false;  // report pairs of two observed taxa
    int64_t epsilon = 0;
    int64_t minCharWeight = 0;
    int64_t maxLinkLength = 0;   // pairs longer than epsilon + maxLinkLength are not tested
};

struct FeasiblePair {
    uint32_t a = 0, b = 0;   // a < b (node indices)
    uint32_t distance = 0;
};

struct FeasibleLinkProgress {
    double percent = 0;      // of node pairs examined
    size_t found = 0;        // links found so far
};

class FeasibleLinkFinder {
public:
    // Every feasible pair asked for by the query, ordered by a, then b. All nodes of the table
    // take part in the chains.
    std::vector<FeasiblePair> Find(const MJDistanceTable& distances, const FeasibleLinkQuery& query,
                                   const std::function<void(const FeasibleLinkProgress&)>& progress = {});

private:
    uint64_t connectingDistance_ = 0;  // distance that joined all nodes in the last search
};
