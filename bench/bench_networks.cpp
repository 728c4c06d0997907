// Minimum spanning networks and statistical parsimony (TCS) beside median joining on the shared
// sets, and on a simulated set of 1,000 sequences x 29,000 sites with about 900 distinct ones
// (a genome-sized outbreak sample), generated deterministically and written next to the other
// generated sets so that the command line can be timed on the same file.
// Counters: distinct taxa, links, inferred sequences; for TCS (joined into one network, as the
// published program does) also the size with intermediates of degree two joined.
#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>

#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/Minimum_spanning.h"
#include "calc/Statistical_parsimony.h"
#include "platform/Platform.h"

namespace {

// A tree of 2,000 sequences grown from a random root, each a copy of an earlier one with a few
// mutations; 900 of them are sampled, 100 of those twice.
std::string SimulatedGenomes()
{
    const std::string path = std::string(TESSARA_BENCH_EXTRA_DIR) + "/sim_1000x29000.rdf";
    if (std::ifstream(path).good())
        return path;
    constexpr int Sites = 29000, TreeSize = 2000, Sampled = 900, Twice = 100;
    std::mt19937 rng(29000);
    std::uniform_int_distribution<int> base(0, 3), site(0, Sites - 1);
    std::poisson_distribution<int> mutations(1.6);
    std::vector<std::string> tree;
    std::string root(Sites, 'A');
    for (char& c : root)
        c = "ACGT"[base(rng)];
    tree.push_back(root);
    for (int i = 1; i < TreeSize; ++i) {
        std::string s = tree[std::uniform_int_distribution<int>(std::max(0, i - 400), i - 1)(rng)];
        for (int m = std::max(1, mutations(rng)); m > 0; --m)
            s[static_cast<size_t>(site(rng))] = "ACGT"[base(rng)];
        tree.push_back(std::move(s));
    }
    std::vector<int> order(TreeSize);
    for (int i = 0; i < TreeSize; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::ofstream out(path, std::ios::binary);
    out << "  ;1.0\r\n";
    for (int c = 1; c <= Sites; ++c)
        out << c << ";";
    out << "\r\n";
    for (int c = 1; c <= Sites; ++c)
        out << "10;";
    out << "\r\n";
    for (int k = 0; k < Sampled + Twice; ++k) {
        const int node = order[static_cast<size_t>(k < Sampled ? k : k - Sampled)];
        out << ">S" << k + 1 << ";1;;;;;;;\r\n" << tree[static_cast<size_t>(node)] << "\r\n";
    }
    return path;
}

std::string dataPath(const char* relative)
{
    const std::string name = relative;
    if (name == "genomes")
        return SimulatedGenomes();
    return std::string(TESSARA_DATA_DIR) + "/" + name;
}

bool load(const char* relative, Trdf_DataSet& data, MJInput& input)
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.askYesNo = [](const std::string&, const std::string&) { return false; };
    return LoadMedianJoiningData(dataPath(relative), data, input);
}

template <class Run>
void network(benchmark::State& state, const char* relative, Run run)
{
    Trdf_DataSet original;
    MJInput input;
    if (!load(relative, original, input)) {
        state.SkipWithError("data set could not be read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Trdf_DataSet d = original;
        state.ResumeTiming();
        run(state, d, input);
    }
}

void minimumSpanning(benchmark::State& state, const char* relative)
{
    network(state, relative, [](benchmark::State& s, Trdf_DataSet& d, const MJInput&) {
        const MSNResult r = CalculateMinimumSpanningNetwork(d, {});
        s.counters["distinct"] = r.DistinctCount;
        s.counters["links"] = r.LinkCount();
    });
}

void statisticalParsimony(benchmark::State& state, const char* relative)
{
    network(state, relative, [](benchmark::State& s, Trdf_DataSet& d, const MJInput& input) {
        const TCSResult r = CalculateStatisticalParsimony(d, {}, input.BinaryData, input.AminoData);
        s.counters["distinct"] = r.DistinctCount;
        s.counters["links"] = r.LinkCount();
        s.counters["inferred"] = r.IntermediateCount;
        s.counters["networks"] = r.Components;
        s.counters["joined_vertices"] = r.JoinedVertices;
        s.counters["joined_links"] = r.JoinedLinks;
        s.counters["steps"] = static_cast<double>(r.Steps);
    });
}

void medianJoining(benchmark::State& state, const char* relative)
{
    network(state, relative, [](benchmark::State& s, Trdf_DataSet& d, const MJInput& input) {
        const MJResult r = CalculateMedianJoining(d, MJParameters{}, input.BinaryData, input.AminoData);
        s.counters["distinct"] = r.DistinctCount;
        s.counters["links"] = r.LinkCount();
        s.counters["inferred"] = d.SequenceCount() - r.ObservedCount;
    });
}

}  // namespace

#define NETWORK_BENCHMARKS(label, file)                                                                  \
    BENCHMARK_CAPTURE(minimumSpanning, label, file)->Unit(benchmark::kMillisecond);                      \
    BENCHMARK_CAPTURE(statisticalParsimony, label, file)->Unit(benchmark::kMillisecond);

NETWORK_BENCHMARKS(sim_small, "sim/sim_small.rdf")
NETWORK_BENCHMARKS(sim_medium, "sim/sim_medium.rdf")
NETWORK_BENCHMARKS(sim_large, "sim/sim_large.rdf")
NETWORK_BENCHMARKS(woodmouse_cytb, "real/woodmouse_cytb.rdf")
NETWORK_BENCHMARKS(usflu_H3N2_HA, "real/usflu_H3N2_HA.rdf")
NETWORK_BENCHMARKS(rsv2, "real/rsv2.rdf")
NETWORK_BENCHMARKS(yfv, "real/yfv.rdf")
NETWORK_BENCHMARKS(pdH1N1_HA, "real/pdH1N1_HA.rdf")
NETWORK_BENCHMARKS(fn3_domains, "real/fn3_domains.ami")
BENCHMARK_CAPTURE(minimumSpanning, genomes_1000x29000, "genomes")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(statisticalParsimony, genomes_1000x29000, "genomes")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(medianJoining, genomes_1000x29000, "genomes")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
