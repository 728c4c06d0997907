#pragma once
// Feasible combinations (pairs of feasible links that meet in a node), their median vector
// candidates and the criterion that selects them.
//
// The pairs are found through the links of each node instead of all pairs of links. The work
// per pair (the candidates, whether a node already has their states, the criterion values) does
// not depend on the pairs before it and runs on all cores; what does depend on the order (the
// running best values, the duplicate check against stored combinations) is then replayed in
// the original order of the pairs.
#include <cstdint>
#include <functional>
#include <vector>

#include "calc/MJ_DistanceTable.h"
#include "calc/MJ_FeasibleLinks.h"
#include "calc/MJ_NodeSpace.h"

// One stored feasible combination (kombinationtype): the triplet, the number of its candidate
// (0..2, candidate k starts as the k-th member) and the criterion values.
struct MJCombination {
    uint32_t U = 0, V = 0, W = 0;
    uint8_t Candidate = 0;
    uint32_t Cost = 0;             // connection cost of the triplet
    uint32_t CentreDistance = 0;   // greedy FHP
    uint32_t LinkLength = 0;       // greedy FHP
};

struct CombinationCriterion {
    bool binaryData = false;       // one candidate per triplet; no triplet with a shortest pair
    bool greedyFHP = false;
    int64_t epsilon = 0;
    int64_t minCharWeight = 0;
};

// Initial best values.
constexpr int64_t InitialBestCost = 25500;
constexpr int64_t InitialBestLength = 1000;

struct CombinationSearch {
    std::vector<MJCombination> Combinations;
    int64_t BestCost = InitialBestCost;
    int64_t BestCentre = 0;
    int64_t BestLength = InitialBestLength;

    // Whether a stored combination is accepted with the final best values.
    bool Accepted(const MJCombination& c, const CombinationCriterion& criterion) const;
};

struct CombinationProgress {
    double percent = 0;    // of link pairs examined
    size_t stored = 0;     // combinations stored so far
};

// How the pairs are cut into work: blocks of about `blockPairs` pairs are evaluated (on all
// cores, in pieces of `grain` links) and then replayed in order. The result does not depend
// on it.
struct CombinationWorkSplit {
    uint64_t blockPairs = uint64_t{1} << 20;
    size_t grain = 64;
};

// `links` in list order (node indices); every node of the node space takes part.
CombinationSearch FindCombinations(const MJNodeSpace& nodes, const MJDistanceTable& distances,
                                   const std::vector<FeasiblePair>& links, const CombinationCriterion& criterion,
                                   const std::function<void(const CombinationProgress&)>& progress = {},
                                   const CombinationWorkSplit& split = {});
