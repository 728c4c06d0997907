#include "calc/MJ_NodeSpace.h"

#include <algorithm>
#include <bit>
#include <array>
#include <map>
#include <utility>

#include "calc/ParallelWork.h"
#include "data/RDF_DataSet_Definition.h"

namespace {

bool IsPurine(char c) { return c == 'A' || c == 'G'; }
bool IsPyrimidine(char c) { return c == 'C' || c == 'T'; }

uint64_t Mix(uint64_t h, uint64_t x)
{
    h ^= x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
}

// Population count: one instruction where the target has it, else a few shifts and adds
// (faster than the library call the compiler falls back to).
inline uint32_t Ones(uint64_t x)
{
#if defined(__POPCNT__)
    return static_cast<uint32_t>(__builtin_popcountll(x));
#else
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<uint32_t>((x * 0x0101010101010101ULL) >> 56);
#endif
}

inline bool SameWords(const uint64_t* a, const uint64_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

inline bool SameBytes(const uint8_t* a, const uint8_t* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

int BitsFor(int states)
{
    int bits = 1;
    while ((1 << bits) < states)
        ++bits;
    return bits;
}

}  // namespace

int ChangeFactor(char a, char b, const NodeSpaceOptions& options)
{
    if (!options.WeightNucleotideChanges || a == b)
        return 1;
    if ((IsPurine(a) && IsPurine(b)) || (IsPyrimidine(a) && IsPyrimidine(b)))
        return options.TransitionWeight;
    if ((IsPurine(a) && IsPyrimidine(b)) || (IsPyrimidine(a) && IsPurine(b)))
        return options.TransversionWeight;
    return 1;
}

void MJNodeSpace::Build(const Trdf_DataSet& data, const std::vector<int>& taxa, const NodeSpaceOptions& options,
                        const TaxonRows* rows)
{
    // Rows are read by pieces of taxa over the worker threads, each piece with its own buffer.
    auto rowOf = [&](int t, std::string& buffer) -> const std::string& {
        if (!rows)
            return data.Sequence(t).States;
        (*rows)(t, buffer);
        return buffer;
    };
    constexpr size_t kTaxaPerPiece = 2048;
    ++removals_;  // a new node space: nothing of an earlier one holds
    groups_.clear();
    complex_.clear();
    planes_.clear();
    codes_.clear();
    hashes_.clear();
    maxDistance_ = 0;

    // Per kept character: its states in order of appearance and where it is stored.
    struct Kept {
        int character = 0;
        std::string states;
        bool plain = false;
        uint32_t cost = 0;
        int bits = 0;
        size_t index = 0;  // position within its plane group, or complex column number
        size_t group = 0;
    };
    std::vector<Kept> kept;
    std::map<std::pair<uint32_t, int>, std::vector<size_t>> plainByKey;  // (cost, bits) -> kept entries

    // The states of every active character in order of appearance, taxon by taxon (the state
    // texts are rows; walking them in order keeps the reads sequential).
    std::vector<int> activeColumns;
    for (int c = 1; c <= data.CharacterCount(); ++c)
        if (data.Character(c).Active)
            activeColumns.push_back(c);
    // Each piece of taxa lists the states of every column in its order of appearance; the
    // pieces' lists joined in piece order give the order of appearance over all taxa.
    const size_t statePieces = (taxa.size() + kTaxaPerPiece - 1) / kTaxaPerPiece;
    std::vector<std::vector<std::string>> pieceStates(statePieces);
    ParallelPieces(statePieces, 1, [&](size_t begin, size_t end, unsigned) {
        std::string buffer;
        for (size_t piece = begin; piece < end; ++piece) {
            std::vector<std::array<uint64_t, 4>> seen(activeColumns.size(), std::array<uint64_t, 4>{});
            std::vector<std::string>& states = pieceStates[piece];
            states.assign(activeColumns.size(), std::string());
            const size_t last = std::min(taxa.size(), (piece + 1) * kTaxaPerPiece);
            for (size_t x = piece * kTaxaPerPiece; x < last; ++x) {
                const std::string& row = rowOf(taxa[x], buffer);
                for (size_t i = 0; i < activeColumns.size(); ++i) {
                    const auto s = static_cast<unsigned char>(row[static_cast<size_t>(activeColumns[i] - 1)]);
                    uint64_t& word = seen[i][s >> 6];
                    const uint64_t bit = uint64_t{1} << (s & 63);
                    if (!(word & bit)) {
                        word |= bit;
                        states[i].push_back(static_cast<char>(s));
                    }
                }
            }
        }
    });
    std::vector<std::array<uint64_t, 4>> seen(activeColumns.size(), std::array<uint64_t, 4>{});
    std::vector<std::string> columnStates(activeColumns.size());
    for (std::vector<std::string>& states : pieceStates) {
        for (size_t i = 0; i < activeColumns.size(); ++i)
            for (const char c : states[i]) {
                const auto s = static_cast<unsigned char>(c);
                uint64_t& word = seen[i][s >> 6];
                const uint64_t bit = uint64_t{1} << (s & 63);
                if (!(word & bit)) {
                    word |= bit;
                    columnStates[i].push_back(c);
                }
            }
        states = {};
    }
    for (size_t i = 0; i < activeColumns.size(); ++i) {
        const int c = activeColumns[i];
        const Trdf_Character& character = data.Character(c);
        Kept k;
        k.character = c;
        k.states = std::move(columnStates[i]);
        if (k.states.size() < 2)
            continue;
        const int n = static_cast<int>(k.states.size());
        ComplexColumn table;
        table.states = n;
        table.distance.assign(static_cast<size_t>(n * n), 0);
        table.literal.assign(static_cast<size_t>(n * n), 0);
        bool uniform = true;
        uint32_t first = 0;
        uint32_t largest = 0;
        for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) {
                if (x == y)
                    continue;
                const char a = k.states[static_cast<size_t>(x)], b = k.states[static_cast<size_t>(y)];
                const uint32_t literal =
                    static_cast<uint32_t>(character.Weight) * static_cast<uint32_t>(ChangeFactor(a, b, options));
                const uint32_t distance = data.StatesCompatible(a, b) ? 0 : literal;
                table.literal[static_cast<size_t>(x * n + y)] = literal;
                table.distance[static_cast<size_t>(x * n + y)] = distance;
                largest = std::max(largest, distance);
                if (x == 0 && y == 1)
                    first = literal;
                if (distance != literal || literal != first)
                    uniform = false;
            }
        maxDistance_ += largest;
        if (uniform) {
            k.plain = true;
            k.cost = first;
            k.bits = BitsFor(n);
            plainByKey[{k.cost, k.bits}].push_back(kept.size());
        } else {
            k.index = complex_.size();
            complex_.push_back(std::move(table));
        }
        kept.push_back(std::move(k));
    }

    planeWords_ = 0;
    for (auto& [key, members] : plainByKey) {
        PlaneGroup g;
        g.cost = key.first;
        g.bits = key.second;
        g.offset = planeWords_;
        g.words = (members.size() + 63) / 64;
        planeWords_ += g.words * static_cast<size_t>(g.bits);
        for (size_t i = 0; i < members.size(); ++i) {
            kept[members[i]].index = i;
            kept[members[i]].group = groups_.size();
        }
        groups_.push_back(g);
    }

    // Code of every state per kept character.
    std::vector<std::array<uint8_t, 256>> codeOf(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        for (size_t x = 0; x < kept[i].states.size(); ++x)
            codeOf[i][static_cast<unsigned char>(kept[i].states[x])] = static_cast<uint8_t>(x);
    // The nodes in place, by pieces over the threads.
    planes_.assign(taxa.size() * planeWords_, 0);
    codes_.assign(taxa.size() * complex_.size(), 0);
    hashes_.assign(taxa.size(), 0);
    ParallelPieces(taxa.size(), kTaxaPerPiece / 8, [&](size_t begin, size_t end, unsigned) {
        std::string buffer;
        NodeImage image;
        for (size_t x = begin; x < end; ++x) {
            const std::string& row = rowOf(taxa[x], buffer);
            image.planes.assign(planeWords_, 0);
            image.codes.assign(complex_.size(), 0);
            for (size_t i = 0; i < kept.size(); ++i) {
                const Kept& k = kept[i];
                const uint8_t code = codeOf[i][static_cast<unsigned char>(row[static_cast<size_t>(k.character - 1)])];
                if (!k.plain) {
                    image.codes[k.index] = code;
                    continue;
                }
                const PlaneGroup& g = groups_[k.group];
                for (int p = 0; p < g.bits; ++p)
                    if ((code >> p) & 1)
                        image.planes[g.offset + static_cast<size_t>(p) * g.words + k.index / 64] |= uint64_t{1}
                                                                                                   << (k.index % 64);
            }
            std::copy(image.planes.begin(), image.planes.end(), planes_.begin() + static_cast<std::ptrdiff_t>(x * planeWords_));
            std::copy(image.codes.begin(), image.codes.end(),
                      codes_.begin() + static_cast<std::ptrdiff_t>(x * complex_.size()));
            hashes_[x] = HashImage(image);
        }
    });
    RebuildLookup();
}

void MJNodeSpace::AppendDifferences(size_t a, size_t reference, std::vector<NodeDifference>& out) const
{
    const uint64_t* A = planes(a);
    const uint64_t* R = planes(reference);
    for (const PlaneGroup& g : groups_)
        for (size_t t = 0; t < g.words; ++t) {
            uint64_t x = 0;
            for (int p = 0; p < g.bits; ++p) {
                const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                x |= A[i] ^ R[i];
            }
            while (x != 0) {
                const int bit = std::countr_zero(x);
                x &= x - 1;
                uint32_t code = 0;
                for (int p = 0; p < g.bits; ++p)
                    code |= static_cast<uint32_t>((A[g.offset + static_cast<size_t>(p) * g.words + t] >> bit) & 1)
                            << p;
                out.push_back({static_cast<uint32_t>((g.offset + t) * 64 + static_cast<size_t>(bit)), code, g.cost});
            }
        }
}

uint32_t MJNodeSpace::Distance(size_t a, size_t b) const
{
    const uint64_t* A = planes(a);
    const uint64_t* B = planes(b);
    uint32_t d = 0;
    for (const PlaneGroup& g : groups_) {
        uint32_t count = 0;
        if (g.bits == 1) {
            for (size_t t = 0; t < g.words; ++t)
                count += Ones(A[g.offset + t] ^ B[g.offset + t]);
        } else {
            for (size_t t = 0; t < g.words; ++t) {
                uint64_t x = 0;
                for (int p = 0; p < g.bits; ++p) {
                    const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                    x |= A[i] ^ B[i];
                }
                count += Ones(x);
            }
        }
        d += count * g.cost;
    }
    const uint8_t* ca = codes(a);
    const uint8_t* cb = codes(b);
    for (size_t c = 0; c < complex_.size(); ++c)
        d += complex_[c].distance[static_cast<size_t>(ca[c] * complex_[c].states + cb[c])];
    return d;
}

uint32_t MJNodeSpace::DistanceBelow(size_t a, size_t b, uint32_t bound) const
{
    // Every cost is >= 0, so a partial sum that reaches the bound settles the answer; close
    // pairs are told from far ones after reading a part of their states.
    const uint64_t* A = planes(a);
    const uint64_t* B = planes(b);
    uint64_t d = 0;
    constexpr size_t kChunk = 8;
    for (const PlaneGroup& g : groups_) {
        for (size_t t0 = 0; t0 < g.words; t0 += kChunk) {
            const size_t t1 = std::min(g.words, t0 + kChunk);
            uint32_t count = 0;
            if (g.bits == 1) {
                for (size_t t = t0; t < t1; ++t)
                    count += Ones(A[g.offset + t] ^ B[g.offset + t]);
            } else {
                for (size_t t = t0; t < t1; ++t) {
                    uint64_t x = 0;
                    for (int p = 0; p < g.bits; ++p) {
                        const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                        x |= A[i] ^ B[i];
                    }
                    count += Ones(x);
                }
            }
            d += static_cast<uint64_t>(count) * g.cost;
            if (d >= bound)
                return bound;
        }
    }
    const uint8_t* ca = codes(a);
    const uint8_t* cb = codes(b);
    for (size_t c = 0; c < complex_.size(); ++c) {
        d += complex_[c].distance[static_cast<size_t>(ca[c] * complex_[c].states + cb[c])];
        if (d >= bound)
            return bound;
    }
    return static_cast<uint32_t>(d);
}

uint32_t MJNodeSpace::LiteralDistance(size_t node, const NodeImage& image) const
{
    const uint64_t* A = planes(node);
    const uint64_t* B = image.planes.data();
    uint32_t d = 0;
    for (const PlaneGroup& g : groups_) {
        uint32_t count = 0;
        for (size_t t = 0; t < g.words; ++t) {
            uint64_t x = 0;
            for (int p = 0; p < g.bits; ++p) {
                const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                x |= A[i] ^ B[i];
            }
            count += Ones(x);
        }
        d += count * g.cost;
    }
    const uint8_t* ca = codes(node);
    for (size_t c = 0; c < complex_.size(); ++c)
        d += complex_[c].literal[static_cast<size_t>(ca[c] * complex_[c].states + image.codes[c])];
    return d;
}

uint32_t MJNodeSpace::ConnectionCost(size_t u, size_t v, size_t w) const
{
    const uint64_t* U = planes(u);
    const uint64_t* V = planes(v);
    const uint64_t* W = planes(w);
    uint32_t cost = 0;
    for (const PlaneGroup& g : groups_) {
        uint32_t count = 0;
        for (size_t t = 0; t < g.words; ++t) {
            uint64_t xuv = 0, xuw = 0, xvw = 0;
            for (int p = 0; p < g.bits; ++p) {
                const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                xuv |= U[i] ^ V[i];
                xuw |= U[i] ^ W[i];
                xvw |= V[i] ^ W[i];
            }
            // distinct states - 1 = [u != v] + [w differs from both]
            count += Ones(xuv) + Ones(xuw & xvw);
        }
        cost += count * g.cost;
    }
    const uint8_t* cu = codes(u);
    const uint8_t* cv = codes(v);
    const uint8_t* cw = codes(w);
    for (size_t c = 0; c < complex_.size(); ++c) {
        const ComplexColumn& col = complex_[c];
        const uint32_t a = col.literal[static_cast<size_t>(cu[c] * col.states + cv[c])];
        const uint32_t b = col.literal[static_cast<size_t>(cu[c] * col.states + cw[c])];
        const uint32_t d = col.literal[static_cast<size_t>(cv[c] * col.states + cw[c])];
        cost += a + b + d - std::max({a, b, d});
    }
    return cost;
}

int MJNodeSpace::BuildCandidates(size_t u, size_t v, size_t w, bool single, TripletScratch& scratch) const
{
    const uint64_t* member[3] = {planes(u), planes(v), planes(w)};
    const int built = single ? 1 : 3;
    for (int k = 0; k < built; ++k) {
        scratch.candidate[k].planes.resize(planeWords_);
        scratch.candidate[k].codes.resize(complex_.size());
    }
    uint64_t allDiffer = 0;
    for (const PlaneGroup& g : groups_) {
        for (size_t t = 0; t < g.words; ++t) {
            uint64_t xuv = 0, xuw = 0, xvw = 0;
            for (int p = 0; p < g.bits; ++p) {
                const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                xuv |= member[0][i] ^ member[1][i];
                xuw |= member[0][i] ^ member[2][i];
                xvw |= member[1][i] ^ member[2][i];
            }
            const uint64_t takeU = ~xuv | ~xuw;
            const uint64_t takeV = ~takeU & ~xvw;
            const uint64_t own = ~(takeU | takeV);
            allDiffer |= own;
            for (int p = 0; p < g.bits; ++p) {
                const size_t i = g.offset + static_cast<size_t>(p) * g.words + t;
                const uint64_t shared = (takeU & member[0][i]) | (takeV & member[1][i]);
                for (int k = 0; k < built; ++k)
                    scratch.candidate[k].planes[i] = shared | (own & member[k][i]);
            }
        }
    }
    const uint8_t* mc[3] = {codes(u), codes(v), codes(w)};
    for (size_t c = 0; c < complex_.size(); ++c) {
        const uint8_t a = mc[0][c], b = mc[1][c], d = mc[2][c];
        if (a == b || a == d || b == d) {
            const uint8_t s = (a == b || a == d) ? a : b;
            for (int k = 0; k < built; ++k)
                scratch.candidate[k].codes[c] = s;
        } else {
            allDiffer = 1;
            for (int k = 0; k < built; ++k)
                scratch.candidate[k].codes[c] = mc[k][c];
        }
    }
    const int count = (single || allDiffer == 0) ? 1 : 3;
    for (int k = 0; k < count; ++k)
        scratch.hash[k] = HashImage(scratch.candidate[k]);
    return count;
}

bool MJNodeSpace::Equal(size_t a, const NodeImage& image) const
{
    return SameWords(planes(a), image.planes.data(), planeWords_) &&
           SameBytes(codes(a), image.codes.data(), complex_.size());
}

bool MJNodeSpace::Equal(size_t a, size_t b) const
{
    return SameWords(planes(a), planes(b), planeWords_) && SameBytes(codes(a), codes(b), complex_.size());
}

uint64_t MJNodeSpace::HashImage(const NodeImage& image) const
{
    uint64_t h = 0x243f6a8885a308d3ULL;
    for (uint64_t word : image.planes)
        h = Mix(h, word);
    uint64_t packed = 0;
    int filled = 0;
    for (uint8_t code : image.codes) {
        packed = (packed << 8) | code;
        if (++filled == 8) {
            h = Mix(h, packed);
            packed = 0;
            filled = 0;
        }
    }
    return Mix(h, packed ^ static_cast<uint64_t>(filled));
}

void MJNodeSpace::Image(size_t a, NodeImage& image) const
{
    image.planes.assign(planes(a), planes(a) + planeWords_);
    image.codes.assign(codes(a), codes(a) + complex_.size());
}

void MJNodeSpace::AppendNode(const NodeImage& image)
{
    planes_.insert(planes_.end(), image.planes.begin(), image.planes.end());
    codes_.insert(codes_.end(), image.codes.begin(), image.codes.end());
    hashes_.push_back(HashImage(image));
    if (lookup_.empty() || hashes_.size() * 2 > lookup_.size()) {
        RebuildLookup();
        return;
    }
    size_t slot = hashes_.back() & lookupMask_;
    while (lookup_[slot] >= 0)
        slot = (slot + 1) & lookupMask_;
    lookup_[slot] = static_cast<int32_t>(hashes_.size() - 1);
}

void MJNodeSpace::KeepNodes(const std::vector<char>& keep)
{
    size_t to = 0;
    const size_t cc = complex_.size();
    for (size_t from = 0; from < hashes_.size(); ++from) {
        if (!keep[from])
            continue;
        if (to != from) {
            std::copy_n(planes_.begin() + static_cast<std::ptrdiff_t>(from * planeWords_), planeWords_,
                        planes_.begin() + static_cast<std::ptrdiff_t>(to * planeWords_));
            std::copy_n(codes_.begin() + static_cast<std::ptrdiff_t>(from * cc), cc,
                        codes_.begin() + static_cast<std::ptrdiff_t>(to * cc));
            hashes_[to] = hashes_[from];
        }
        ++to;
    }
    if (to != hashes_.size())
        ++removals_;
    hashes_.resize(to);
    planes_.resize(to * planeWords_);
    codes_.resize(to * cc);
    RebuildLookup();
}

void MJNodeSpace::RebuildLookup()
{
    size_t size = 16;
    while (size < hashes_.size() * 4)
        size *= 2;
    lookup_.assign(size, -1);
    lookupMask_ = size - 1;
    for (size_t i = 0; i < hashes_.size(); ++i) {
        size_t slot = hashes_[i] & lookupMask_;
        while (lookup_[slot] >= 0)
            slot = (slot + 1) & lookupMask_;
        lookup_[slot] = static_cast<int32_t>(i);
    }
}

int64_t MJNodeSpace::Find(const NodeImage& image, uint64_t hash) const
{
    if (lookup_.empty())
        return -1;
    for (size_t slot = hash & lookupMask_; lookup_[slot] >= 0; slot = (slot + 1) & lookupMask_) {
        const auto i = static_cast<size_t>(lookup_[slot]);
        if (hashes_[i] == hash && Equal(i, image))
            return static_cast<int64_t>(i);
    }
    return -1;
}
