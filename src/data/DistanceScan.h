#pragma once
// The inner loop of the distance routines, shared by the data set and the ambiguity
// replacement: the compatibility rule and a scan over the positions where two state texts differ.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "data/RDF_DataSet_Definition.h"

namespace distance_scan {

// The bases a nucleotide code stands for: bit 0 A, bit 1 C, bit 2 G, bit 3 T; 0 for others.
struct BaseMasks {
    unsigned char mask[256] = {};
    constexpr BaseMasks()
    {
        mask['A'] = 1; mask['C'] = 2; mask['G'] = 4; mask['T'] = 8;
        mask['R'] = 1 | 4; mask['Y'] = 2 | 8; mask['M'] = 1 | 2; mask['K'] = 4 | 8;
        mask['S'] = 4 | 2; mask['W'] = 1 | 8;
        mask['H'] = 1 | 2 | 8; mask['B'] = 4 | 2 | 8; mask['V'] = 1 | 4 | 2; mask['D'] = 1 | 4 | 8;
    }
};
inline constexpr BaseMasks kBases;

// Two different states cost nothing when one of them is ambiguous and X is involved, or
// "." / "N" is, or both are nucleotide codes sharing a base.
inline bool DifferentStatesCompatible(const StateSet& ambiguous, unsigned char a, unsigned char b)
{
    if (!ambiguous[a] && !ambiguous[b])
        return false;
    if (a == 'X' || b == 'X')
        return true;
    if (a == '.' || a == 'N' || b == '.' || b == 'N')
        return true;
    return (kBases.mask[a] & kBases.mask[b]) != 0;
}

// Calls onDifference(position, a[position], b[position]) for every position where a and b
// differ, in order, while it returns true; eight bytes are compared at a time since distances
// are dominated by long runs of equal states. False when the callback stopped the scan.
template <typename OnDifference>
inline bool ForEachDifference(const std::string& a, const std::string& b, OnDifference onDifference)
{
    const size_t n = std::min(a.size(), b.size());
    const char* pa = a.data();
    const char* pb = b.data();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, pa + i, 8);
        std::memcpy(&y, pb + i, 8);
        if (x == y)
            continue;
        for (size_t k = i; k < i + 8; ++k)
            if (pa[k] != pb[k] &&
                !onDifference(k, static_cast<unsigned char>(pa[k]), static_cast<unsigned char>(pb[k])))
                return false;
    }
    for (; i < n; ++i)
        if (pa[i] != pb[i] && !onDifference(i, static_cast<unsigned char>(pa[i]), static_cast<unsigned char>(pb[i])))
            return false;
    return true;
}

}  // namespace distance_scan
