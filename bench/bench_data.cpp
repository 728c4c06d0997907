// Reading variant calls (804 haploid genomes, bgzipped) and a metadata table's date column,
// reading the largest data set, all pairwise weighted distances of the large simulated sets
// (5000 x 2000 and its 2979 distinct haplotypes), and the replacement of ambiguous states.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "data/MetadataTable.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TraitTable.h"
#include "data/Vcf.h"
#include "platform/Platform.h"

namespace {
std::string dataPath(const char* relative) { return std::string(TESSARA_DATA_DIR) + "/" + relative; }

void silence()
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
}

bool load(Trdf_DataSet& d, const char* relative)
{
    d.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = true;
    d.ReadFromFile(dataPath(relative), failed, "MJ", true);
    return !failed;
}

void BM_ReadLargeDataSet(benchmark::State& state)
{
    silence();
    for (auto _ : state) {
        Trdf_DataSet d;
        if (!load(d, "sim/sim_large.rdf")) {
            state.SkipWithError("sim_large.rdf could not be read");
            return;
        }
        benchmark::DoNotOptimize(d.Sequences.data());
        state.counters["taxa"] = d.SequenceCount();
        state.counters["characters"] = d.CharacterCount();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10109905);
}
BENCHMARK(BM_ReadLargeDataSet)->Unit(benchmark::kMillisecond);

void allPairwiseDistances(benchmark::State& state, const char* relative)
{
    silence();
    Trdf_DataSet d;
    if (!load(d, relative)) {
        state.SkipWithError("data set could not be read");
        return;
    }
    const int n = d.SequenceCount();
    int64_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int a = 1; a <= n; ++a)
            for (int b = a + 1; b <= n; ++b)
                total += d.WeightedDistance(a, b, false);
        benchmark::DoNotOptimize(total);
    }
    const double pairs = static_cast<double>(n) * (n - 1) / 2;
    state.counters["taxa"] = n;
    state.counters["pairs"] = pairs;
    state.counters["mean_distance"] = static_cast<double>(total) / pairs;
    state.counters["pairs_per_s"] = benchmark::Counter(pairs, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AllPairwiseDistancesCollapsed(benchmark::State& state)
{
    allPairwiseDistances(state, "sim/sim_large_collapsed.rdf");
}
BENCHMARK(BM_AllPairwiseDistancesCollapsed)->Unit(benchmark::kMillisecond);

void BM_AllPairwiseDistancesLarge(benchmark::State& state) { allPairwiseDistances(state, "sim/sim_large.rdf"); }
BENCHMARK(BM_AllPairwiseDistancesLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
// What the calculations run right after reading: about 1000 N and a few two-base codes.
void BM_ReplaceAmbiguousStatesLarge(benchmark::State& state)
{
    silence();
    Trdf_DataSet original;
    if (!load(original, "sim/sim_large.rdf")) {
        state.SkipWithError("sim_large.rdf could not be read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Trdf_DataSet d = original;
        state.ResumeTiming();
        d.ReplaceAmbiguousStates(true, true);
        benchmark::DoNotOptimize(d.Sequences.data());
    }
}
BENCHMARK(BM_ReplaceAmbiguousStatesLarge)->Unit(benchmark::kMillisecond)->Iterations(2);
}  // namespace


void BM_ReadHaploidVcf(benchmark::State& state)
{
    for (auto _ : state) {
        VcfHaplotypes h;
        std::string error;
        if (!ReadVcfHaplotypes(dataPath("modern/sc2_800.vcf.gz"), {}, h, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(h.States.data());
        state.counters["sequences"] = static_cast<double>(h.Names.size());
        state.counters["sites"] = static_cast<double>(h.Positions.size());
    }
}
BENCHMARK(BM_ReadHaploidVcf)->Unit(benchmark::kMillisecond);

void BM_MetadataDateColumn(benchmark::State& state)
{
    MetadataTable metadata;
    if (!ReadMetadataTable(dataPath("modern/sc2_800_metadata.tsv"), metadata).empty()) {
        state.SkipWithError("sc2_800_metadata.tsv could not be read");
        return;
    }
    for (auto _ : state) {
        TraitTable t;
        const std::string error = TraitsFromColumn(metadata, {"strain", "date", TraitColumnChoice::Dates::Ramp}, t);
        benchmark::DoNotOptimize(t.Groups.data());
        state.counters["dates"] = static_cast<double>(t.Groups.size());
    }
}
BENCHMARK(BM_MetadataDateColumn)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
