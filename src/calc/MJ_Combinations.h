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

// What one search leaves for the next, on the same node space: the links it went through and
// the triplets with a candidate that no node had. While no node is removed, nodes are only
// appended, so a triplet all of whose candidates were found stays so; a pair of links that
// were both there last time is then worth evaluating only when its triplet was live. On data
// whose rounds add a few median vectors to a dense network (unresolved amino-acid positions)
// this skips nearly all pairs. Empty (or after a removal) it changes nothing.
// A set of nonzero 64-bit keys in one flat table: a lookup is one or two reads of memory
// that stays in the cache for the few thousand keys a search remembers.
class FlatKeySet {
public:
    void Clear() { slots_.clear(); size_ = 0; }
    void Insert(uint64_t key);
    bool Contains(uint64_t key) const
    {
        if (slots_.empty())
            return false;
        for (size_t i = Spread(key) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == key)
                return true;
            if (slots_[i] == 0)
                return false;
        }
    }
    size_t Size() const { return size_; }
    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (uint64_t key : slots_)
            if (key)
                visit(key);
    }

private:
    static uint64_t Spread(uint64_t key)
    {
        key ^= key >> 31;
        key *= 0x9e3779b97f4a7c15ULL;
        return key ^ (key >> 29);
    }
    std::vector<uint64_t> slots_;
    size_t mask_ = 0;
    size_t size_ = 0;
};

struct CombinationMemory {
    bool filled = false;
    uint64_t removals = 0;   // MJNodeSpace::Removals() when filled
    FlatKeySet links;        // node pairs of the last search's links
    FlatKeySet live;         // triplets (sorted nodes) with a candidate not found
};

// `links` in list order (node indices); every node of the node space takes part. With
// `memory`, pairs known from the last search to give nothing are passed over; the result is
// the same as without it.
CombinationSearch FindCombinations(const MJNodeSpace& nodes, const MJDistanceTable& distances,
                                   const std::vector<FeasiblePair>& links, const CombinationCriterion& criterion,
                                   const std::function<void(const CombinationProgress&)>& progress = {},
                                   const CombinationWorkSplit& split = {}, CombinationMemory* memory = nullptr);
