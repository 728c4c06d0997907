#include "calc/MinimumSpanningLinks.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

#include "calc/CalculationStop.h"

WeightedBitDistance::WeightedBitDistance(const std::vector<int>& weights) : stride_(WordsForBits(weights.size()))
{
    for (size_t i = 0; i < weights.size(); ++i) {
        const int w = weights[i];
        auto it = std::find(classWeights_.begin(), classWeights_.end(), w);
        size_t c = static_cast<size_t>(it - classWeights_.begin());
        if (it == classWeights_.end()) {
            classWeights_.push_back(w);
            masks_.emplace_back(stride_, 0);
        }
        masks_[c][i >> 6] |= uint64_t{1} << (i & 63);
        maximum_ += w;
    }
}

int64_t WeightedBitDistance::operator()(const uint64_t* a, const uint64_t* b) const
{
    if (classWeights_.size() == 1)
        return CountXor(a, b, stride_) * classWeights_[0];
    int64_t d = 0;
    for (size_t c = 0; c < classWeights_.size(); ++c)
        d += CountXorMasked(a, b, masks_[c].data(), stride_) * classWeights_[c];
    return d;
}

namespace {

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int x)
    {
        while (parent[static_cast<size_t>(x)] != x) {
            parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
            x = parent[static_cast<size_t>(x)];
        }
        return x;
    }
    bool unite(int a, int b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return false;
        parent[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        return true;
    }
};

// Pairs collected at once are bounded so that a dense network does not need memory for all
// n(n-1)/2 pairs; further distance levels are collected in later scans.
constexpr size_t MaxPairsPerScan = size_t{8} << 20;

}  // namespace

std::vector<std::pair<int, int>> ComputeMinimumSpanningLinks(const PackedRows& nodes, const std::vector<int>& weights,
                                                             const SpanningLinkProgress& progress)
{
    std::vector<std::pair<int, int>> links;
    const size_t n = nodes.rowCount();
    if (n < 2)
        return links;
    const WeightedBitDistance distance(weights);
    auto d = [&](size_t a, size_t b) { return distance(nodes.row(a), nodes.row(b)); };
    int scans = 2, scansDone = 0;
    auto report = [&](size_t row) {
        KeepResponsiveOrStop();
        if (progress.onProgress)
            progress.onProgress(static_cast<int>(std::min<int64_t>(
                100, (100 * (int64_t{scansDone} * int64_t(n) + int64_t(row))) / (int64_t{scans} * int64_t(n)))));
    };

    // Prim's tree gives the longest link any spanning tree needs: no longer pair can be a link.
    int64_t longest = 0;
    {
        std::vector<int64_t> key(n, std::numeric_limits<int64_t>::max());
        std::vector<char> inTree(n, 0);
        key[0] = 0;
        for (size_t step = 0; step < n; ++step) {
            size_t best = n;
            for (size_t v = 0; v < n; ++v)
                if (!inTree[v] && (best == n || key[v] < key[best]))
                    best = v;
            inTree[best] = 1;
            longest = std::max(longest, key[best]);
            for (size_t v = 0; v < n; ++v)
                if (!inTree[v])
                    key[v] = std::min(key[v], d(best, v));
            if (step % 64 == 0)
                report(step);
        }
    }
    ++scansDone;

    // Pairs per distance up to the longest tree link.
    std::vector<size_t> perLevel(static_cast<size_t>(longest) + 1, 0);
    for (size_t a = 0; a + 1 < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            const int64_t ab = d(a, b);
            if (ab <= longest)
                ++perLevel[static_cast<size_t>(ab)];
        }
        if (a % 64 == 0)
            report(a);
    }
    ++scansDone;

    // Kruskal by levels: a pair is a link when its ends are still apart after all shorter
    // pairs have been joined.
    UnionFind components(n);
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    std::vector<size_t> start;
    for (size_t low = 0; low <= static_cast<size_t>(longest);) {
        size_t high = low, total = perLevel[low];
        while (high + 1 <= static_cast<size_t>(longest) && total + perLevel[high + 1] <= MaxPairsPerScan)
            total += perLevel[++high];
        ++scans;
        start.assign(high - low + 2, 0);
        for (size_t level = low; level <= high; ++level)
            start[level - low + 1] = start[level - low] + perLevel[level];
        pairs.resize(total);
        std::vector<size_t> fill(start.begin(), start.end() - 1);
        for (size_t a = 0; a + 1 < n; ++a) {
            for (size_t b = a + 1; b < n; ++b) {
                const int64_t ab = d(a, b);
                if (ab >= int64_t(low) && ab <= int64_t(high))
                    pairs[fill[static_cast<size_t>(ab) - low]++] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
            }
            if (a % 64 == 0)
                report(a);
        }
        ++scansDone;
        for (size_t level = low; level <= high; ++level) {
            const size_t first = start[level - low], last = start[level - low + 1];
            for (size_t k = first; k < last; ++k)
                if (components.find(int(pairs[k].first)) != components.find(int(pairs[k].second)))
                    links.emplace_back(int(pairs[k].first), int(pairs[k].second));
            for (size_t k = first; k < last; ++k)
                components.unite(int(pairs[k].first), int(pairs[k].second));
        }
        low = high + 1;
    }
    std::sort(links.begin(), links.end());
    if (progress.onProgress)
        progress.onProgress(100);
    return links;
}
