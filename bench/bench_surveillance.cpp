// Surveillance-sized genome sets from the project's own simulator (bench/generator): SARS-CoV-2
// -like genomes of 29,000 bases, many genomes of few distinct haplotypes, read from FASTA as a
// user gives them (streaming translation) and computed as minimum spanning and median-joining
// networks. The FASTA files are written once next to the other generated sets.
// Counters: genomes, distinct haplotypes, links.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../bench/generator/SimulatedGenomes.h"
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/Minimum_spanning.h"
#include "data/KeptAlignment.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TessaraConsts.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {

std::string simulatedFasta(uint64_t genomes, uint64_t distinct)
{
    const std::string path = std::string(TESSARA_BENCH_EXTRA_DIR) + "/surveillance_" + std::to_string(genomes) + "_" +
                             std::to_string(distinct) + ".fasta";
    if (!std::ifstream(path).good()) {
        std::FILE* out = std::fopen((path + ".part").c_str(), "wb");
        if (!out)
            return std::string();
        simulated::WriteGenomes(out, genomes, distinct, 29000, 1);
        if (std::fclose(out) != 0 || std::rename((path + ".part").c_str(), path.c_str()) != 0)
            return std::string();
    }
    return path;
}

void quiet()
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.showProgress = [](const std::string&, double) {};
    h.askYesNo = [](const std::string&, const std::string&) { return true; };
}

// Reading the FASTA file (translation into a data file included), as a calculation reads it.
void readGenomes(benchmark::State& state, uint64_t genomes, uint64_t distinct)
{
    quiet();
    const std::string fasta = simulatedFasta(genomes, distinct);
    for (auto _ : state) {
        Trdf_DataSet data;
        MJInput input;
        if (!LoadMedianJoiningData(fasta, data, input)) {
            state.SkipWithError("the genomes could not be read");
            return;
        }
        state.counters["taxa"] = static_cast<double>(data.SequenceCount());
    }
    state.counters["genomes"] = static_cast<double>(genomes);
}

template <class Run>
void network(benchmark::State& state, uint64_t genomes, uint64_t distinct, Run run)
{
    quiet();
    Trdf_DataSet original;
    MJInput input;
    if (!LoadMedianJoiningData(simulatedFasta(genomes, distinct), original, input)) {
        state.SkipWithError("the genomes could not be read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Trdf_DataSet d = original;
        state.ResumeTiming();
        run(state, d, input);
    }
    state.counters["genomes"] = static_cast<double>(genomes);
}

void minimumSpanning(benchmark::State& state, uint64_t genomes, uint64_t distinct)
{
    network(state, genomes, distinct, [](benchmark::State& s, Trdf_DataSet& d, const MJInput&) {
        const MSNResult r = CalculateMinimumSpanningNetwork(d, {});
        s.counters["distinct"] = r.DistinctCount;
        s.counters["links"] = r.LinkCount();
    });
}

void medianJoining(benchmark::State& state, uint64_t genomes, uint64_t distinct)
{
    network(state, genomes, distinct, [](benchmark::State& s, Trdf_DataSet& d, const MJInput& input) {
        const MJResult r = CalculateMedianJoining(d, MJParameters{}, input.BinaryData, input.AminoData);
        s.counters["distinct"] = r.DistinctCount;
        s.counters["links"] = r.LinkCount();
    });
}

// Median joining of many distinct genomes as `tessara-cli mj` computes them: the data set taken
// from the translation in memory, beyond a data file's 30,000 taxa, without a table of
// distances. The FASTA file is written once (725 MB for 25,000 genomes); 100,000 distinct
// genomes (2.9 GB of FASTA, about 3 minutes) only with TESSARA_BENCH_LARGE set.
void medianJoiningOfManyDistinct(benchmark::State& state, uint64_t distinct)
{
    quiet();
    if (distinct > 30000 && !std::getenv("TESSARA_BENCH_LARGE")) {
        state.SkipWithError("writes 2.9 GB of FASTA and takes minutes; set TESSARA_BENCH_LARGE=1 to run it");
        return;
    }
    const std::string fasta = simulatedFasta(distinct, distinct);
    for (auto _ : state) {
        KeptAlignment kept;
        Trdf_DataSet d;
        MJInput input;
        if (!LoadMedianJoiningData(fasta, d, input, MaxTaxaOfLargeAlignment, &kept)) {
            state.SkipWithError("the genomes could not be read");
            return;
        }
        const MJResult r = CalculateMedianJoining(d, MJParameters{}, input.BinaryData, input.AminoData, {},
                                                  static_cast<int>(MaxTaxaOfLargeAlignment), {},
                                                  input.Rows ? &input.Rows : nullptr);
        state.counters["distinct"] = r.DistinctCount;
        state.counters["medians"] = d.SequenceCount() - r.ObservedCount;
        state.counters["links"] = r.LinkCount();
        state.counters["rounds"] = r.Rounds;
    }
}

}  // namespace

BENCHMARK_CAPTURE(readGenomes, g20000_d480, 20000, 480)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(minimumSpanning, g20000_d480, 20000, 480)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, g20000_d480, 20000, 480)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readGenomes, g5000_d4456, 5000, 4456)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(minimumSpanning, g5000_d4456, 5000, 4456)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(medianJoining, g5000_d4456, 5000, 4456)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(medianJoiningOfManyDistinct, d25000, 25000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(medianJoiningOfManyDistinct, d100000, 100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
