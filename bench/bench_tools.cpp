// The mismatch counts of the large simulated set (2979 distinct haplotypes x 2000 characters,
// about 4.4 million pairs) and the time estimate on a long chain of chosen nodes.
#include <benchmark/benchmark.h>

#include <string>

#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"
#include "tools/Mismatch.h"
#include "tools/Zeitschaetzung.h"

namespace {

bool loadCollapsed(Trdf_DataSet& d)
{
    platform::CurrentHandlers().showMessage = [](const std::string&) {};
    d.UseStateSets(MismatchStateSets());
    bool failed = true;
    d.ReadFromFile(std::string(TESSARA_DATA_DIR) + "/sim/sim_large_collapsed.rdf", failed, "Mismatch", false);
    return !failed;
}

void BM_MismatchCountsLarge(benchmark::State& state)
{
    Trdf_DataSet d;
    if (!loadCollapsed(d)) {
        state.SkipWithError("sim_large_collapsed.rdf could not be read");
        return;
    }
    for (auto _ : state) {
        const MismatchCounts counts = ComputeMismatchCounts(d);
        benchmark::DoNotOptimize(counts.Bins.data());
        state.counters["max_difference"] = counts.MaxDifference;
    }
    state.counters["taxa"] = d.SequenceCount();
}
BENCHMARK(BM_MismatchCountsLarge)->Unit(benchmark::kMillisecond);

// A path of 500 nodes (the descendant table of the form holds 500), each link one mutation,
// every node chosen: the longest paths and the most descendants sigma meets.
void BM_TimeEstimateChain(benchmark::State& state)
{
    TNetwork_Diagramm d;
    const int nodes = 500;
    for (int i = 1; i <= nodes; ++i) {
        TaxonType t;
        t.Name = "n" + std::to_string(i);
        t.Frequency = 1;
        t.Active = true;
        d.Taxa.push_back(t);
    }
    for (int i = 1; i < nodes; ++i) {
        LinkType l;
        l.Taxon1 = "n" + std::to_string(i);
        l.Taxon2 = "n" + std::to_string(i + 1);
        l.Mutations.resize(1);
        l.Active = true;
        d.Links.push_back(l);
    }
    std::vector<DescendantEntry> descendants(static_cast<size_t>(nodes - 1));
    for (int i = 0; i < nodes - 1; ++i)
        descendants[static_cast<size_t>(i)].Node = i + 2;
    for (auto _ : state) {
        const TimeEstimate e = EstimateTime(d, 1, descendants);
        benchmark::DoNotOptimize(e.Rho);
    }
}
BENCHMARK(BM_TimeEstimateChain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
