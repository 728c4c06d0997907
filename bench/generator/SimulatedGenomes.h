#pragma once
// Aligned FASTA of simulated surveillance genomes: many genomes of few
// distinct haplotypes, as a virus sampled during an outbreak gives them. The haplotypes grow as
// a random tree from a random reference: each copies an earlier one (most often a recent one)
// and adds 1-3 mutations. The first `distinct` genomes show every haplotype once, the rest are
// drawn with a strongly skewed frequency (a few haplotypes are very common), so the file holds
// about `distinct` different sequences. Deterministic for a given seed on every platform.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace simulated {

// SplitMix64: small, fast and the same everywhere (std:: distributions are not).
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    uint64_t below(uint64_t n) { return n ? next() % n : 0; }
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
};

struct Mutation {
    uint32_t position;
    char base;
};

// Writes the genomes to `out` (60 states a line, LF line ends).
inline void WriteGenomes(std::FILE* out, uint64_t genomes, uint64_t distinct, uint64_t length, uint64_t seed)
{
    Random random{seed};
    static const char bases[] = "ACGT";
    std::string reference(length, 'A');
    for (char& c : reference)
        c = bases[random.below(4)];

    // Haplotype h = its parent's mutations plus its own, applied in order.
    std::vector<std::vector<Mutation>> haplotypes(distinct);
    for (uint64_t h = 1; h < distinct; ++h) {
        const uint64_t window = std::min<uint64_t>(h, 200);
        const uint64_t parent = random.unit() < 0.7 ? h - 1 - random.below(window) : random.below(h);
        std::vector<Mutation> own = haplotypes[parent];
        std::string current;  // the parent's base at a position, found on demand
        for (uint64_t m = 1 + random.below(3); m > 0; --m) {
            const uint32_t position = static_cast<uint32_t>(random.below(length));
            char base = reference[position];
            for (const Mutation& earlier : own)
                if (earlier.position == position)
                    base = earlier.base;
            char changed = base;
            while (changed == base)
                changed = bases[random.below(4)];
            own.push_back({position, changed});
        }
        haplotypes[h] = std::move(own);
    }

    std::string sequence;
    std::string line;
    for (uint64_t g = 0; g < genomes; ++g) {
        // The first `distinct` genomes show every haplotype; later ones favour the early (old,
        // common) haplotypes: u^4 puts half the draws on the first 6 % of them.
        uint64_t h = g;
        if (g >= distinct) {
            const double u = random.unit();
            h = std::min<uint64_t>(distinct - 1, static_cast<uint64_t>(u * u * u * u * static_cast<double>(distinct)));
        }
        sequence = reference;
        for (const Mutation& m : haplotypes[h])
            sequence[m.position] = m.base;
        std::fprintf(out, ">hCoV-19/Simland/SIM-%07llu/2021|EPI_ISL_%llu|2021-%02llu-%02llu\n",
                    static_cast<unsigned long long>(g + 1), static_cast<unsigned long long>(4000000 + g),
                    static_cast<unsigned long long>(1 + g % 12), static_cast<unsigned long long>(1 + g % 28));
        for (size_t p = 0; p < sequence.size(); p += 60) {
            line.assign(sequence, p, 60);
            line.push_back('\n');
            std::fwrite(line.data(), 1, line.size(), out);
        }
    }
}

}  // namespace simulated
