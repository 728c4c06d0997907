#pragma once
// The final links of a reduced-median network: a pair of nodes at weighted distance d is
// linked unless a chain of other nodes joins them in steps that are all shorter than d, i.e.
// the union of all minimum spanning trees. Distances are sums of character weights over the
// characters at which two binary sequences differ.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "calc/PackedBits.h"

// Weighted distances between bit-packed binary sequences.
class WeightedBitDistance {
public:
    // `weights[i]` is the weight of bit i (all positive).
    explicit WeightedBitDistance(const std::vector<int>& weights);
    int64_t operator()(const uint64_t* a, const uint64_t* b) const;
    int64_t maximum() const { return maximum_; }

private:
    size_t stride_ = 0;
    std::vector<int> classWeights_;            // distinct weights
    std::vector<std::vector<uint64_t>> masks_;  // per distinct weight: the bits that carry it
    int64_t maximum_ = 0;
};

struct SpanningLinkProgress {
    // Called now and then with the share of the work done (0..100).
    std::function<void(int percent)> onProgress;
};

// The linked pairs (row indices a < b) of `nodes`, sorted by a, then b.
std::vector<std::pair<int, int>> ComputeMinimumSpanningLinks(const PackedRows& nodes, const std::vector<int>& weights,
                                                             const SpanningLinkProgress& progress = {});
