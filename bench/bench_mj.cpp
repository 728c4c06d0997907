// Median joining on the simulated and real data sets (epsilon 0, connection cost), and the
// straightforward transcription of the procedure on the sets where it finishes in reasonable
// time, for the speed-up. Counters: distinct taxa, median vectors, links, rounds.
#include <benchmark/benchmark.h>

#include <string>

#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "platform/Platform.h"

// The transcription lives with the tests; it is compiled into this program as well.
#include "../tests/calc/MJ_Reference.cpp"

namespace {
// "extra/..." names a data set made at configure time from a public example outside the shared
// data (see CMakeLists.txt); the rest are under the shared data directory.
std::string dataPath(const char* relative)
{
    const std::string name = relative;
    if (name.rfind("extra/", 0) == 0)
        return std::string(TESSARA_BENCH_EXTRA_DIR) + "/" + name.substr(6);
    return std::string(TESSARA_DATA_DIR) + "/" + name;
}

void silence()
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.askYesNo = [](const std::string&, const std::string&) { return false; };
}

bool load(const char* relative, Trdf_DataSet& data, MJInput& input)
{
    silence();
    return LoadMedianJoiningData(dataPath(relative), data, input);
}

void medianJoining(benchmark::State& state, const char* relative)
{
    Trdf_DataSet original;
    MJInput input;
    if (!load(relative, original, input)) {
        state.SkipWithError("data set could not be read");
        return;
    }
    MJResult result;
    int taxa = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Trdf_DataSet d = original;
        state.ResumeTiming();
        result = CalculateMedianJoining(d, MJParameters{}, input.BinaryData, input.AminoData);
        taxa = d.SequenceCount();
    }
    state.counters["distinct"] = result.DistinctCount;
    state.counters["medians"] = taxa - result.ObservedCount;
    state.counters["links"] = result.LinkCount();
    state.counters["rounds"] = result.Rounds;
}

void transcription(benchmark::State& state, const char* relative)
{
    Trdf_DataSet original;
    MJInput input;
    if (!load(relative, original, input)) {
        state.SkipWithError("data set could not be read");
        return;
    }
    ReferenceMJResult result;
    int taxa = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Trdf_DataSet d = original;
        state.ResumeTiming();
        result = ReferenceMedianJoining(d, MJParameters{}, input.BinaryData, input.AminoData);
        taxa = d.SequenceCount();
    }
    state.counters["medians"] = taxa - result.ObservedCount;
    state.counters["links"] = static_cast<double>(result.FeasibleLinks.size());
}
}  // namespace

BENCHMARK_CAPTURE(medianJoining, sim_small, "sim/sim_small.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, sim_small_binary, "sim/sim_small_binary.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, sim_medium, "sim/sim_medium.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, sim_large, "sim/sim_large.rdf")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(medianJoining, woodmouse_cytb, "real/woodmouse_cytb.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, usflu_H3N2_HA, "real/usflu_H3N2_HA.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, rsv2, "real/rsv2.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, yfv, "real/yfv.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, pdH1N1_HA, "real/pdH1N1_HA.rdf")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(medianJoining, fn3_domains, "real/fn3_domains.ami")->Unit(benchmark::kMillisecond);
// 89 avian ovomucoid third domains x 88 positions, 180 unresolved positions written as X: a
// dense network that grows a few median vectors per round over many rounds.
BENCHMARK_CAPTURE(medianJoining, avian_ovomucoids, "extra/avian_ovomucoids.ami")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_CAPTURE(transcription, sim_small, "sim/sim_small.rdf")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(transcription, woodmouse_cytb, "real/woodmouse_cytb.rdf")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(transcription, sim_medium, "sim/sim_medium.rdf")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
