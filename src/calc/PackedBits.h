#pragma once
// Bit-packed rows for the binary calculations: a set of taxa (one bit per taxon) or a binary
// sequence (one bit per character, 1 = state "1"). Rows of one table share a stride of 64-bit
// words so that whole tables can live in one flat vector.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

inline size_t WordsForBits(size_t bits) { return (bits + 63) / 64; }

inline int64_t CountAnd(const uint64_t* a, const uint64_t* b, size_t words);

// A set of 0-based indices below a fixed size.
class PackedSet {
public:
    PackedSet() = default;
    explicit PackedSet(size_t size) : size_(size), words_(WordsForBits(size), 0) {}

    size_t size() const { return size_; }
    void set(size_t i) { words_[i >> 6] |= uint64_t{1} << (i & 63); }
    void reset(size_t i) { words_[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
    bool test(size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
    size_t count() const { return static_cast<size_t>(CountAnd(words_.data(), words_.data(), words_.size())); }
    bool any() const
    {
        for (uint64_t w : words_)
            if (w)
                return true;
        return false;
    }
    bool intersects(const PackedSet& other) const
    {
        for (size_t k = 0; k < words_.size(); ++k)
            if (words_[k] & other.words_[k])
                return true;
        return false;
    }
    size_t countAnd(const PackedSet& other) const
    {
        return static_cast<size_t>(CountAnd(words_.data(), other.words_.data(), words_.size()));
    }
    // True when some member of this set is not in `other`.
    bool anyOutside(const PackedSet& other) const
    {
        for (size_t k = 0; k < words_.size(); ++k)
            if (words_[k] & ~other.words_[k])
                return true;
        return false;
    }
    PackedSet operator&(const PackedSet& other) const
    {
        PackedSet r(*this);
        for (size_t k = 0; k < words_.size(); ++k)
            r.words_[k] &= other.words_[k];
        return r;
    }
    // The members of this set that are not in `other`.
    PackedSet minus(const PackedSet& other) const
    {
        PackedSet r(*this);
        for (size_t k = 0; k < words_.size(); ++k)
            r.words_[k] &= ~other.words_[k];
        return r;
    }
    bool operator==(const PackedSet& other) const { return size_ == other.size_ && words_ == other.words_; }

    // Calls f(i) for every member in increasing order.
    template <class F>
    void forEach(F&& f) const
    {
        for (size_t k = 0; k < words_.size(); ++k) {
            uint64_t w = words_[k];
            while (w) {
                f(k * 64 + static_cast<size_t>(std::countr_zero(w)));
                w &= w - 1;
            }
        }
    }
    const std::vector<uint64_t>& words() const { return words_; }

private:
    size_t size_ = 0;
    std::vector<uint64_t> words_;
};

// A table of equally long binary rows in one flat vector.
struct PackedRows {
    size_t bitCount = 0;   // bits per row
    size_t stride = 0;     // words per row
    std::vector<uint64_t> words;

    PackedRows() = default;
    explicit PackedRows(size_t bits) : bitCount(bits), stride(WordsForBits(bits)) {}

    size_t rowCount() const { return stride == 0 ? rowsWithoutWords : words.size() / stride; }
    uint64_t* row(size_t r) { return words.data() + r * stride; }
    const uint64_t* row(size_t r) const { return words.data() + r * stride; }
    bool bit(size_t r, size_t i) const { return (row(r)[i >> 6] >> (i & 63)) & 1u; }
    void setBit(size_t r, size_t i) { row(r)[i >> 6] |= uint64_t{1} << (i & 63); }
    // Appends a row of zero bits and returns its index.
    size_t addRow()
    {
        if (stride == 0)
            return rowsWithoutWords++;
        words.resize(words.size() + stride, 0);
        return rowCount() - 1;
    }

    size_t rowsWithoutWords = 0;   // rows of a table with no bits
};

// Counting the set bits of word arrays is the inner loop of every distance here. Builds for
// the generic x86-64 target have no popcount instruction and fall back to a library call per
// word, so the loops are compiled twice and the processor's instruction is used when present.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__POPCNT__)
#define TESSARA_POPCOUNT_DISPATCH 1
#endif

namespace packed_bits_detail {
template <class Op>
inline int64_t CountLoop(const uint64_t* a, const uint64_t* b, size_t words, Op op)
{
    int64_t n = 0;
    for (size_t k = 0; k < words; ++k)
        n += std::popcount(op(a[k], b[k]));
    return n;
}
#ifdef TESSARA_POPCOUNT_DISPATCH
[[gnu::target("popcnt")]] inline int64_t CountAndHw(const uint64_t* a, const uint64_t* b, size_t words)
{
    int64_t n = 0;
    for (size_t k = 0; k < words; ++k)
        n += __builtin_popcountll(a[k] & b[k]);
    return n;
}
[[gnu::target("popcnt")]] inline int64_t CountXorHw(const uint64_t* a, const uint64_t* b, size_t words)
{
    int64_t n = 0;
    for (size_t k = 0; k < words; ++k)
        n += __builtin_popcountll(a[k] ^ b[k]);
    return n;
}
[[gnu::target("popcnt")]] inline int64_t CountXorMaskHw(const uint64_t* a, const uint64_t* b, const uint64_t* m,
                                                        size_t words)
{
    int64_t n = 0;
    for (size_t k = 0; k < words; ++k)
        n += __builtin_popcountll((a[k] ^ b[k]) & m[k]);
    return n;
}
inline bool HasPopcount()
{
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
}
#endif
}  // namespace packed_bits_detail

// Number of bits set in both a[k] and b[k], k < words.
inline int64_t CountAnd(const uint64_t* a, const uint64_t* b, size_t words)
{
#ifdef TESSARA_POPCOUNT_DISPATCH
    if (packed_bits_detail::HasPopcount())
        return packed_bits_detail::CountAndHw(a, b, words);
#endif
    return packed_bits_detail::CountLoop(a, b, words, [](uint64_t x, uint64_t y) { return x & y; });
}

// Number of bits that differ between a and b.
inline int64_t CountXor(const uint64_t* a, const uint64_t* b, size_t words)
{
#ifdef TESSARA_POPCOUNT_DISPATCH
    if (packed_bits_detail::HasPopcount())
        return packed_bits_detail::CountXorHw(a, b, words);
#endif
    return packed_bits_detail::CountLoop(a, b, words, [](uint64_t x, uint64_t y) { return x ^ y; });
}

// Number of bits that differ between a and b within the mask m.
inline int64_t CountXorMasked(const uint64_t* a, const uint64_t* b, const uint64_t* m, size_t words)
{
#ifdef TESSARA_POPCOUNT_DISPATCH
    if (packed_bits_detail::HasPopcount())
        return packed_bits_detail::CountXorMaskHw(a, b, m, words);
#endif
    int64_t n = 0;
    for (size_t k = 0; k < words; ++k)
        n += std::popcount((a[k] ^ b[k]) & m[k]);
    return n;
}
