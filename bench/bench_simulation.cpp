// Forward simulation: whole runs at the form's defaults and at its largest population, and the
// tree view of a large population.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "platform/Platform.h"
#include "tools/ForwardSimulation.h"
#include "tools/SimulationDisplays.h"

namespace {

TPopulation Generated(int sequences)
{
    GeneratedPopulationRequest request;
    request.Sequences = std::to_string(sequences);
    TPopulation start;
    GenerateStartPopulation(request, start);
    return start;
}

double PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Run(benchmark::State& state, int sequences, int generations)
{
    platform::InstallCommandLineHandlers();
    const TPopulation start = Generated(sequences);
    SimulationParameters p;
    p.GenerationCount = generations;
    int64_t sites = 0, haplotypes = 0, nodes = 0, mutations = 0;
    for (auto _ : state) {
        ForwardSimulation sim(p, start, 2024);
        while (!sim.Finished())
            sim.NextGeneration();
        sites = sim.SimSet().SiteCount();
        haplotypes = static_cast<int64_t>(sim.SimSet().DistinctSequences().keys.size());
        nodes = sim.SimSet().NodeCount();
        mutations = sim.MutationCount();
        benchmark::DoNotOptimize(sites);
    }
    state.counters["sites"] = static_cast<double>(sites);
    state.counters["haplotypes"] = static_cast<double>(haplotypes);
    state.counters["lineage_nodes"] = static_cast<double>(nodes);
    state.counters["mutations"] = static_cast<double>(mutations);
    state.counters["peak_rss_MB"] = PeakResidentMegabytes();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sequences) * generations);
}

void BM_SimulationDefaults(benchmark::State& state) { Run(state, 1000, 1000); }
BENCHMARK(BM_SimulationDefaults)->Unit(benchmark::kMillisecond);

void BM_SimulationLargestPopulation(benchmark::State& state) { Run(state, 99999, 9999); }
BENCHMARK(BM_SimulationLargestPopulation)->Unit(benchmark::kSecond)->Iterations(1);

// One refresh of the tree view for a population of 99,999 after 1000 generations.
void BM_TreeViewLargePopulation(benchmark::State& state)
{
    platform::InstallCommandLineHandlers();
    SimulationParameters p;
    p.GenerationCount = 1000;
    ForwardSimulation sim(p, Generated(99999), 7);
    while (!sim.Finished())
        sim.NextGeneration();
    const HaplotypeEntries entries = HaplotypeEntriesOf(sim.SimSet());
    size_t drawn = 0;
    for (auto _ : state) {
        const HaplotypeTree tree = BuildHaplotypeTree(entries, 495, 600);
        drawn = tree.Haplotypes.size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["observed"] = static_cast<double>(entries.OneSites.size());
    state.counters["sites"] = static_cast<double>(entries.Sites);
    state.counters["tree_entries"] = static_cast<double>(drawn);
}
BENCHMARK(BM_TreeViewLargePopulation)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
