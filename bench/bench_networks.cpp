// Minimum spanning networks and statistical parsimony (TCS) beside median joining on the shared
// sets, and on a simulated set of 1,000 sequences x 29,000 sites with about 900 distinct ones
// (a genome-sized outbreak sample), generated deterministically and written next to the other
// generated sets so that the command line can be timed on the same file.
// Counters: distinct taxa, links, inferred sequences; for TCS (joined into one network, as the
// published program does) also the size with intermediates of degree two joined.
// TCS also runs on simulated surveillance sets of 5,000, 20,000 and 100,000 distinct genomes of
// 29,000 sites, made in memory (only their variable columns, named by position); its counters
// give the process's peak memory (run one case per process to read it for that case alone).
// The largest set runs only with TESSARA_BENCH_LARGE set in the environment.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// Peak resident memory of the process so far, in MB.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `distinct` haplotypes of a genome of `sites` grown as a tree from a random reference: each copies
// an earlier one (most often a recent one) and adds 1-3 mutations. Deterministic (SplitMix64).
Trdf_DataSet SimulatedHaplotypes(uint64_t distinct, uint32_t sites)
{
    uint64_t state = distinct * 7919 + sites;
    auto next = [&] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    auto below = [&](uint64_t n) { return n ? next() % n : 0; };
    std::vector<char> reference(sites);
    for (char& c : reference)
        c = "ACGT"[below(4)];
    struct Mutation {
        uint32_t position;
        char base;
    };
    std::vector<std::vector<Mutation>> haplotypes(distinct);
    std::vector<uint32_t> variable;
    for (uint64_t h = 1; h < distinct; ++h) {
        const uint64_t window = std::min<uint64_t>(h, 200);
        const uint64_t parent = below(10) < 7 ? h - 1 - below(window) : below(h);
        std::vector<Mutation> own = haplotypes[parent];
        for (uint64_t m = 1 + below(3); m > 0; --m) {
            const uint32_t position = static_cast<uint32_t>(below(sites));
            char base = reference[position];
            for (const Mutation& earlier : own)
                if (earlier.position == position)
                    base = earlier.base;
            char changed = base;
            while (changed == base)
                changed = "ACGT"[below(4)];
            own.push_back({position, changed});
            variable.push_back(position);
        }
        haplotypes[h] = std::move(own);
    }
    std::sort(variable.begin(), variable.end());
    variable.erase(std::unique(variable.begin(), variable.end()), variable.end());
    std::vector<int32_t> column(sites, -1);
    Trdf_DataSet data;
    data.UseStateSets(NucleotideOrBinaryStateSets());
    for (size_t c = 0; c < variable.size(); ++c) {
        column[variable[c]] = static_cast<int32_t>(c);
        Trdf_Character character;
        character.Name = std::to_string(variable[c] + 1);
        data.Characters.push_back(character);
    }
    std::string base(variable.size(), 'A');
    for (size_t c = 0; c < variable.size(); ++c)
        base[c] = reference[variable[c]];
    data.Sequences.reserve(distinct);
    for (uint64_t h = 0; h < distinct; ++h) {
        Trdf_Sequence s;
        s.States = base;
        for (const Mutation& m : haplotypes[h])
            s.States[static_cast<size_t>(column[m.position])] = m.base;
        s.Name = "H" + std::to_string(h + 1);
        data.Sequences.push_back(std::move(s));
        std::vector<Mutation>().swap(haplotypes[h]);
    }
    return data;
}

void surveillanceParsimony(benchmark::State& state)
{
    const uint64_t distinct = static_cast<uint64_t>(state.range(0));
    if (distinct > 20000 && !std::getenv("TESSARA_BENCH_LARGE")) {
        state.SkipWithError("needs about 12 GB and many minutes; set TESSARA_BENCH_LARGE=1 to run it");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Trdf_DataSet d = SimulatedHaplotypes(distinct, 29000);
        state.counters["data_MB"] = PeakMegabytes();
        state.ResumeTiming();
        const TCSResult r = CalculateStatisticalParsimony(d, {}, false, false, {}, 1 << 30);
        state.counters["distinct"] = r.DistinctCount;
        state.counters["inferred"] = r.IntermediateCount;
        state.counters["networks"] = r.Components;
        state.counters["steps"] = static_cast<double>(r.Steps);
        state.counters["peak_MB"] = PeakMegabytes();
    }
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

BENCHMARK(surveillanceParsimony)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
