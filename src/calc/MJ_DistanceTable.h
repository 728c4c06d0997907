#pragma once
// All pairwise distances of the current nodes, kept as a lower triangle (row i holds the
// distances to nodes 0..i-1). Rows are added for new median vectors and the table is
// compacted when median vectors are removed; 16-bit entries whenever every possible distance
// fits, 32-bit otherwise. When the table would not fit its memory budget, distances are
// computed from the states on every request instead.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "calc/MJ_NodeSpace.h"

class MJDistanceTable {
public:
    explicit MJDistanceTable(const MJNodeSpace& nodes, uint64_t budget = Budget) : nodes_(nodes), budget_(budget) {}

    // Fills the table for all nodes of the node space. `between` runs on the calling thread
    // between pieces of the work (progress, responsiveness).
    void Rebuild(const std::function<void()>& between = {});
    // Adds rows for the nodes appended to the node space since the last call.
    void Extend(const std::function<void()>& between = {});
    // Drops the nodes whose flag is clear (call before MJNodeSpace::KeepNodes... or after:
    // the table only needs the flags).
    void Keep(const std::vector<char>& keep);

    // Takes effect at the next Rebuild.
    void SetBudget(uint64_t bytes) { budget_ = bytes; }
    size_t Size() const { return size_; }
    bool Cached() const { return cached_; }

    uint32_t operator()(size_t a, size_t b) const
    {
        if (a == b)
            return 0;
        if (!cached_)
            return nodes_.Distance(a, b);
        if (a < b)
            std::swap(a, b);
        const size_t index = a * (a - 1) / 2 + b;
        return narrow_ ? narrowValues_[index] : wideValues_[index];
    }
    // Row a (distances to nodes 0..a-1) when cached and narrow/wide; nullptr otherwise.
    const uint16_t* NarrowRow(size_t a) const { return cached_ && narrow_ ? narrowValues_.data() + a * (a - 1) / 2 : nullptr; }
    const uint32_t* WideRow(size_t a) const { return cached_ && !narrow_ ? wideValues_.data() + a * (a - 1) / 2 : nullptr; }

    // Memory the table may use by default (bytes).
    static constexpr uint64_t Budget = 1400ull * 1024 * 1024;

private:
    void FillRows(size_t from, size_t to, const std::function<void()>& between);

    const MJNodeSpace& nodes_;
    uint64_t budget_;
    size_t size_ = 0;
    bool cached_ = false;
    bool narrow_ = true;
    std::vector<uint16_t> narrowValues_;
    std::vector<uint32_t> wideValues_;
};
