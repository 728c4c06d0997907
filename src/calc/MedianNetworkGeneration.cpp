#include "calc/MedianNetworkGeneration.h"

#include <algorithm>

namespace {

// Words of a mask covering bits 0..s-1.
void LowMask(size_t s, size_t stride, std::vector<uint64_t>& mask)
{
    mask.assign(stride, 0);
    for (size_t k = 0; k < stride; ++k) {
        const size_t first = k * 64;
        if (s >= first + 64)
            mask[k] = ~uint64_t{0};
        else if (s > first)
            mask[k] = (uint64_t{1} << (s - first)) - 1;
    }
}

}  // namespace

MedianGenerationResult GenerateMedianNetworkNodes(const PackedRows& sequences, size_t maxNodes, PackedRows& nodes,
                                                  const std::function<void(size_t, size_t)>& onCharacter)
{
    return GenerateMedianNetworkNodes(sequences, nullptr, maxNodes, nodes, onCharacter);
}

MedianGenerationResult GenerateMedianNetworkNodes(const PackedRows& sequences, const PackedRows* zeros,
                                                  size_t maxNodes, PackedRows& nodes,
                                                  const std::function<void(size_t, size_t)>& onCharacter)
{
    const size_t m = sequences.bitCount;
    const size_t stride = sequences.stride;
    const size_t taxa = sequences.rowCount();
    nodes = PackedRows(m);
    if (m == 0 || taxa == 0)
        return MedianGenerationResult::Done;

    // Start with the states the first character takes.
    // A taxon holds "0" at i when its zero row says so; without zero rows every state that is
    // not "1" is "0".
    auto isZero = [&](size_t t, size_t i) { return zeros ? zeros->bit(t, i) : !sequences.bit(t, i); };
    bool has0 = false, has1 = false;
    for (size_t t = 0; t < taxa; ++t) {
        has1 = has1 || sequences.bit(t, 0);
        has0 = has0 || isZero(t, 0);
    }
    if (has0)
        nodes.addRow();
    if (has1)
        nodes.setBit(nodes.addRow(), 0);
    if (nodes.rowCount() > maxNodes)
        return MedianGenerationResult::TooManyNodes;
    if (onCharacter)
        onCharacter(0, nodes.rowCount());

    // pairs[x][y]: bit i set when some sequence has state x at s and state y at i (i < s).
    std::vector<uint64_t> pairs[2][2], low;
    PackedRows copies(m);
    for (size_t s = 1; s < m; ++s) {
        LowMask(s, stride, low);
        for (auto& px : pairs)
            for (auto& p : px)
                p.assign(stride, 0);
        bool occurs[2] = {false, false};
        for (size_t t = 0; t < taxa; ++t) {
            int x;
            if (sequences.bit(t, s))
                x = 1;
            else if (isZero(t, s))
                x = 0;
            else
                continue;  // neither state: pairs with nothing
            occurs[x] = true;
            const uint64_t* r = sequences.row(t);
            const uint64_t* z = zeros ? zeros->row(t) : nullptr;
            for (size_t k = 0; k < stride; ++k) {
                pairs[x][1][k] |= r[k];
                pairs[x][0][k] |= z ? z[k] : ~r[k];
            }
        }
        // A node may take x when none of its earlier states lacks a partner: no bit i where
        // the node has 1 and (x,1) never occurs, nor where it has 0 and (x,0) never occurs.
        auto mayTake = [&](const uint64_t* v, int x) {
            if (!occurs[x])
                return false;
            for (size_t k = 0; k < stride; ++k)
                if (((v[k] & ~pairs[x][1][k]) | (~v[k] & ~pairs[x][0][k])) & low[k])
                    return false;
            return true;
        };

        const size_t before = nodes.rowCount();
        copies.words.clear();
        size_t kept = 0;
        for (size_t n = 0; n < before; ++n) {
            const uint64_t* v = nodes.row(n);
            const bool take0 = mayTake(v, 0);
            const bool take1 = mayTake(v, 1);
            if (!take0 && !take1)
                continue;
            if (take0 && take1) {
                const size_t c = copies.addRow();
                std::copy(v, v + stride, copies.row(c));
                copies.setBit(c, s);
            }
            if (kept != n)
                std::copy(v, v + stride, nodes.row(kept));
            if (!take0)
                nodes.setBit(kept, s);
            ++kept;
        }
        nodes.words.resize(kept * stride);
        nodes.words.insert(nodes.words.end(), copies.words.begin(), copies.words.end());
        if (nodes.rowCount() > maxNodes)
            return MedianGenerationResult::TooManyNodes;
        if (onCharacter)
            onCharacter(s, nodes.rowCount());
    }
    return MedianGenerationResult::Done;
}
