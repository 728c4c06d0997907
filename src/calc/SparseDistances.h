#pragma once
// Distances of close haplotypes from their lists of differences (see the class), shared by the
// minimum spanning network and the statistical parsimony network.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "calc/MJ_NodeSpace.h"

// Rows of distances from the characters at which each node differs from the first node, for
// data whose haplotypes are close to one another (genomes of an outbreak differ at a few of
// thousands of variable sites). With W(v) the cost of v's differences, d(a, b) is W(a) + W(b)
// less, for every character where both differ, twice its cost when their codes agree and once
// when they do not (where neither differs the two agree, where one does they differ). A row
// d(a, .) is therefore W(a) + W(.) corrected along the lists of the nodes that differ at a's
// characters, which an index by character holds: a few operations per node instead of reading
// every packed word, and exactly the packed distance. Only for plain characters.
class SparseDistances {
public:
    // The lists are kept only while they stay much shorter than the packed rows, unless
    // `whatever`; `Used` tells whether they are.
    SparseDistances(const MJNodeSpace& nodes, bool whatever) : n_(nodes.NodeCount())
    {
        if (nodes.CodeCount() != 0 || n_ < 2)
            return;
        const size_t budget = whatever ? std::numeric_limits<size_t>::max() : n_ * nodes.PlaneWords() / 8;
        start_.assign(n_ + 1, 0);
        for (size_t v = 0; v < n_; ++v) {
            nodes.AppendDifferences(v, 0, entries_);
            start_[v + 1] = entries_.size();
            if (entries_.size() > budget) {
                start_ = {};
                entries_ = {};
                return;
            }
        }
        weight_.assign(n_, 0);
        uint32_t places = 0;
        for (size_t v = 0; v < n_; ++v)
            for (size_t e = start_[v]; e < start_[v + 1]; ++e) {
                weight_[v] += entries_[e].cost;
                places = std::max(places, entries_[e].at + 1);
            }
        // The index: for every character the nodes that differ there (increasing) and their codes.
        byPlace_.assign(static_cast<size_t>(places) + 1, 0);
        for (const NodeDifference& e : entries_)
            ++byPlace_[e.at + 1];
        for (size_t p = 0; p < places; ++p)
            byPlace_[p + 1] += byPlace_[p];
        std::vector<size_t> fill(byPlace_.begin(), byPlace_.end() - 1);
        placeNode_.resize(entries_.size());
        placeCode_.resize(entries_.size());
        for (size_t v = 0; v < n_; ++v)
            for (size_t e = start_[v]; e < start_[v + 1]; ++e) {
                const size_t at = fill[entries_[e].at]++;
                placeNode_[at] = static_cast<uint32_t>(v);
                placeCode_[at] = entries_[e].code;
            }
        used_ = true;
    }
    bool Used() const { return used_; }
    size_t NodeCount() const { return n_; }

    // out[v - low] = d(a, v) for v in [low, high).
    void Row(size_t a, size_t low, size_t high, uint32_t* out) const
    {
        const uint64_t wa = weight_[a];
        for (size_t v = low; v < high; ++v)
            out[v - low] = static_cast<uint32_t>(wa + weight_[v]);
        for (size_t e = start_[a]; e < start_[a + 1]; ++e) {
            const NodeDifference& x = entries_[e];
            const uint32_t* first = placeNode_.data() + byPlace_[x.at];
            const uint32_t* last = placeNode_.data() + byPlace_[x.at + 1];
            const uint32_t* p = low == 0 ? first : std::lower_bound(first, last, static_cast<uint32_t>(low));
            const uint32_t* code = placeCode_.data() + (p - placeNode_.data());
            for (; p != last && *p < high; ++p, ++code)
                out[*p - low] -= *code == x.code ? 2 * x.cost : x.cost;
        }
    }

private:
    size_t n_ = 0;
    std::vector<size_t> start_;
    std::vector<NodeDifference> entries_;
    std::vector<uint64_t> weight_;
    std::vector<size_t> byPlace_;
    std::vector<uint32_t> placeNode_, placeCode_;
    bool used_ = false;
};
