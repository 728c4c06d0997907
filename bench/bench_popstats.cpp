// Population statistics of 30,000 sequences x 2,000 sites: the sequences fall into 3,000
// distinct haplotypes (a random genealogy, each new haplotype a copy of an earlier one with
// 1-3 mutations), every sequence a taxon of its own. The pairwise sum runs over the pairs of
// distinct haplotypes weighted by their counts (4.5 million pairs, 32 words each); the whole
// statistics add the site scan, the haplotype grouping, Tajima's D and Fu's Fs (K = 3,000).
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "data/RDF_DataSet_Definition.h"
#include "tools/EwensTails.h"
#include "tools/PopulationStatistics.h"

namespace {

const Trdf_DataSet& largeSet()
{
    static const Trdf_DataSet data = [] {
        constexpr int sequences = 30000, sites = 2000, distinct = 3000;
        std::mt19937 random(2024);
        const char bases[] = "ACGT";
        std::vector<std::string> haplotypes(1, std::string(sites, 'A'));
        for (char& c : haplotypes[0])
            c = bases[random() % 4];
        // A few columns with gaps and unknown states in one sequence each: left out.
        while (static_cast<int>(haplotypes.size()) < distinct) {
            std::string h = haplotypes[random() % haplotypes.size()];
            for (int m = 1 + static_cast<int>(random() % 3); m > 0; --m)
                h[random() % sites] = bases[random() % 4];
            haplotypes.push_back(h);
        }
        Trdf_DataSet d;
        for (int j = 1; j <= sites; ++j) {
            Trdf_Character c;
            c.Name = std::to_string(j);
            d.Characters.push_back(c);
        }
        for (int i = 0; i < sequences; ++i) {
            Trdf_Sequence s;
            s.Name = "s" + std::to_string(i);
            // Skewed counts: early haplotypes are common, as in a growing population.
            const size_t h = i < distinct ? static_cast<size_t>(i) : static_cast<size_t>(random() % (1 + random() % distinct));
            s.States = haplotypes[h];
            if (i % 5000 == 1)
                s.States[static_cast<size_t>(i % sites)] = i % 2 ? '-' : 'N';
            d.Sequences.push_back(std::move(s));
        }
        return d;
    }();
    return data;
}

void BM_PairwiseDifferences30000x2000(benchmark::State& state)
{
    const Trdf_DataSet& d = largeSet();
    for (auto _ : state) {
        const int64_t sum = SumOfPairwiseDifferences(d, false);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PairwiseDifferences30000x2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PopulationStatistics30000x2000(benchmark::State& state)
{
    const Trdf_DataSet& d = largeSet();
    for (auto _ : state) {
        const PopulationStatistics s = ComputePopulationStatistics(d, false);
        benchmark::DoNotOptimize(s.FuFs);
        state.counters["haplotypes"] = s.Haplotypes;
        state.counters["segregating"] = s.SegregatingSites;
        state.counters["pi"] = s.NucleotideDiversity.value_or(0);
    }
}
BENCHMARK(BM_PopulationStatistics30000x2000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fu's Fs where the recurrence over sequences would take n * K steps: the tails of K by the
// contour integral, for 30,000 sequences and for two thousand million, with 3,000 haplotypes
// (far in the lower tail for theta 3) and 30 (near the mean).
void BM_FuTailsByContour(benchmark::State& state)
{
    const int64_t n = state.range(0), k = state.range(1);
    for (auto _ : state) {
        const EwensLogTails tails = EwensTailsByContour(n, k, 3.0);
        benchmark::DoNotOptimize(tails.AtLeast);
    }
}
BENCHMARK(BM_FuTailsByContour)->Args({30000, 3000})->Args({30000, 30})->Args({2147483647, 3000})->Args({2147483647, 30})
    ->Unit(benchmark::kMicrosecond);
// The recurrence at the largest work it is still chosen for (a million steps).
void BM_FuTailsByRecurrence(benchmark::State& state)
{
    for (auto _ : state) {
        const EwensLogTails tails = EwensTailsByRecurrence(33333, 30, 3.0);
        benchmark::DoNotOptimize(tails.AtLeast);
    }
}
BENCHMARK(BM_FuTailsByRecurrence)->Unit(benchmark::kMicrosecond);

// The AMOVA's 20 permutations over 3,000 haplotypes (each sums 4.5 million pairs per group) in two groups, each taxon a thousand
// individuals (thirty million): count tables drawn by hypergeometric draws; the same set with
// one individual per taxon shuffles its 30,000 individuals.
void BM_AmovaPermutations(benchmark::State& state)
{
    Trdf_DataSet d = largeSet();
    const int64_t each = state.range(0);
    for (Trdf_Sequence& s : d.Sequences)
        s.Frequency = static_cast<int32_t>(each);
    PopulationGroups groups;
    groups.Names = {"North", "South"};
    for (size_t t = 0; t < d.Sequences.size(); ++t)
        groups.Counts.push_back(t % 3 == 0 ? std::vector<int64_t>{each, 0} : std::vector<int64_t>{0, each});
    PopulationOptions options;
    options.Permutations = 20;
    for (auto _ : state) {
        const PopulationStatistics s = ComputePopulationStatistics(d, false, &groups, options);
        benchmark::DoNotOptimize(s.Amova);
        state.counters["p"] = s.Amova && s.Amova->PValue ? *s.Amova->PValue : -1;
    }
}
BENCHMARK(BM_AmovaPermutations)->Arg(1)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
