#include "calc/MJ_DistanceTable.h"

#include "calc/ParallelWork.h"

namespace {
uint64_t TriangleSize(size_t n) { return n < 2 ? 0 : static_cast<uint64_t>(n) * (n - 1) / 2; }
}  // namespace

void MJDistanceTable::Rebuild(const std::function<void()>& between)
{
    size_ = nodes_.NodeCount();
    narrow_ = nodes_.MaxDistance() <= 0xFFFF;
    const uint64_t bytes = TriangleSize(size_) * (narrow_ ? 2 : 4);
    cached_ = bytes <= budget_;
    narrowValues_.clear();
    wideValues_.clear();
    narrowValues_.shrink_to_fit();
    wideValues_.shrink_to_fit();
    if (!cached_)
        return;
    if (narrow_)
        narrowValues_.resize(TriangleSize(size_));
    else
        wideValues_.resize(TriangleSize(size_));
    FillRows(0, size_, between);
}

void MJDistanceTable::Extend(const std::function<void()>& between)
{
    const size_t from = size_;
    size_ = nodes_.NodeCount();
    if (!cached_)
        return;
    const uint64_t bytes = TriangleSize(size_) * (narrow_ ? 2 : 4);
    if (bytes > budget_) {
        cached_ = false;
        narrowValues_ = {};
        wideValues_ = {};
        return;
    }
    if (narrow_)
        narrowValues_.resize(TriangleSize(size_));
    else
        wideValues_.resize(TriangleSize(size_));
    FillRows(from, size_, between);
}

void MJDistanceTable::Keep(const std::vector<char>& keep)
{
    size_t kept = 0;
    if (cached_) {
        size_t write = 0;
        for (size_t a = 0; a < size_; ++a) {
            if (!keep[a])
                continue;
            const size_t row = a * (a - (a > 0 ? 1 : 0)) / 2;
            for (size_t b = 0; b < a; ++b) {
                if (!keep[b])
                    continue;
                if (narrow_)
                    narrowValues_[write++] = narrowValues_[row + b];
                else
                    wideValues_[write++] = wideValues_[row + b];
            }
            ++kept;
        }
        if (narrow_)
            narrowValues_.resize(write);
        else
            wideValues_.resize(write);
    } else {
        for (size_t a = 0; a < size_; ++a)
            kept += keep[a] ? 1 : 0;
    }
    size_ = kept;
}

void MJDistanceTable::FillRows(size_t from, size_t to, const std::function<void()>& between)
{
    if (from >= to)
        return;
    ParallelPieces(
        to - from, 8,
        [&](size_t begin, size_t end, unsigned) {
            for (size_t a = from + begin; a < from + end; ++a) {
                const size_t row = a * (a - (a > 0 ? 1 : 0)) / 2;
                if (narrow_)
                    for (size_t b = 0; b < a; ++b)
                        narrowValues_[row + b] = static_cast<uint16_t>(nodes_.Distance(a, b));
                else
                    for (size_t b = 0; b < a; ++b)
                        wideValues_[row + b] = nodes_.Distance(a, b);
            }
        },
        [&](size_t) {
            if (between)
                between();
        });
}
