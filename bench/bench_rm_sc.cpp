// Reduced median on binary data (the binary recodings shipped with the data sets and the
// recodings made by the Phylip/Nexus translation with binary recoding), and star contraction
// on the simulated medium and large sets. Each run opens the file, calculates and writes its
// outputs into a temporary directory, as the command line does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "calc/Reduced_median.h"
#include "calc/Star_contraction.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {
namespace fs = std::filesystem;

std::string dataPath(const std::string& relative) { return std::string(TESSARA_DATA_DIR) + "/" + relative; }

const fs::path& workDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("bench_rm_sc_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

void quiet()
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.askYesNo = [](const std::string&, const std::string&) { return true; };
}

// The binary rdf file for a data set: shipped, or translated once with binary recoding.
std::string binaryInput(const std::string& relative)
{
    if (relative.ends_with(".rdf"))
        return dataPath(relative);
    const fs::path out = workDir() / (fs::path(relative).stem().string() + "_binary.rdf");
    if (!fs::exists(out)) {
        const bool ok = relative.ends_with(".phy") ? TranslatePhylip(dataPath(relative), true, out.string())
                                                   : TranslateNexus(dataPath(relative), true, out.string());
        if (!ok)
            return std::string();
    }
    return out.string();
}

void BM_ReducedMedian(benchmark::State& state, const std::string& relative)
{
    quiet();
    const std::string input = binaryInput(relative);
    if (input.empty()) {
        state.SkipWithError("translation failed");
        return;
    }
    const std::string rmf = (workDir() / "r.rmf").string(), out = (workDir() / "r.out").string();
    for (auto _ : state) {
        ReducedMedianCalculation rm;
        if (!rm.OpenDataFile(input) ||
            !rm.Calculate([&] { return std::optional<std::string>(rmf); },
                          [&] { return std::optional<std::string>(out); })) {
            state.SkipWithError("calculation failed");
            return;
        }
        state.counters["characters"] = rm.CharacterCount;
        state.counters["rounds"] = rm.SplitRounds;
        state.counters["median_vectors"] = rm.MedianVectorCount;
        state.counters["links"] = rm.LinkCount;
    }
}

void BM_StarContraction(benchmark::State& state, const std::string& relative)
{
    quiet();
    const std::string pro = (workDir() / "s.pro").string(), sco = (workDir() / "s.SCO").string();
    for (auto _ : state) {
        StarContraction sc;
        if (!sc.OpenDataFile(dataPath(relative)) ||
            !sc.Calculate(pro, [&] { return std::optional<std::string>(sco); })) {
            state.SkipWithError("calculation failed");
            return;
        }
        state.counters["rounds"] = sc.Rounds;
        state.counters["taxa_left"] = sc.TaxaLeft;
        state.counters["sco_taxa"] = sc.ScoCount;
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReducedMedian, woodmouse_binary_rdf, std::string("real/woodmouse_cytb_binary.rdf"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReducedMedian, sim_small_binary_rdf, std::string("sim/sim_small_binary.rdf"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReducedMedian, woodmouse_phy, std::string("real/woodmouse_cytb.phy"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReducedMedian, sim_small_phy, std::string("sim/sim_small.phy"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReducedMedian, pdH1N1_phy, std::string("real/pdH1N1_HA.phy"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReducedMedian, usflu_phy, std::string("real/usflu_H3N2_HA.phy"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReducedMedian, rsv2_phy, std::string("real/rsv2.phy"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ReducedMedian, yfv_nex, std::string("real/yfv.nex"))->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_StarContraction, sim_medium, std::string("sim/sim_medium.rdf"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StarContraction, sim_large, std::string("sim/sim_large.rdf"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(workDir(), ignored);
    return 0;
}
