#pragma once
// Bit-packed rows for the binary calculations: a set of taxa (one bit per taxon) or a binary
// sequence (one bit per character, 1 = state "1"). Rows of one table share a stride of 64-bit
// words so that whole tables can live in one flat vector.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

inline size_t WordsForBits(size_t bits) { return (bits + 63) / 64; }

// A set of 0-based indices below a fixed size.
class PackedSet {
public:
    PackedSet() = default;
    explicit PackedSet(size_t size) : size_(size), words_(WordsForBits(size), 0) {}

    size_t size() const { return size_; }
    void set(size_t i) { words_[i >> 6] |= uint64_t{1} << (i & 63); }
    void reset(size_t i) { words_[i >> 6] &= ~(uint64_t{1} << (i & 63)); }
    bool test(size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1u; }
    size_t count() const
    {
        size_t n = 0;
        for (uint64_t w : words_)
            n += static_cast<size_t>(std::popcount(w));
        return n;
    }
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
        size_t n = 0;
        for (size_t k = 0; k < words_.size(); ++k)
            n += static_cast<size_t>(std::popcount(words_[k] & other.words_[k]));
        return n;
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
