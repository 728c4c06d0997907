// The MP calculation, option 4 (the network of all shortest trees and trees that generate it),
// on the median-joining networks of the shared data sets at epsilon 0 and 10, as tessara-cli mj
// writes them. The networks are made once, outside the timing. Counters: the network's size
// before and after the reductions (nodes, links, terminals), the links of the MP network, the
// trees listed and the branch-and-bound nodes.
//
// fn3_domains at epsilon 10 is left out because its median-joining network does not finish.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/ResultFile.h"
#include "mp/Kestrum.h"
#include "mp/MpNetwork.h"
#include "mp/SteinerSolver.h"
#include "platform/Platform.h"

namespace {

std::string dataPath(const char* relative) { return std::string(TESSARA_DATA_DIR) + "/" + relative; }

// The network of a data set at an epsilon, made once per process.
const MpNetwork* networkOf(const char* relative, int epsilon)
{
    static std::map<std::string, MpNetwork> made;
    const std::string key = std::string(relative) + "@" + std::to_string(epsilon);
    if (auto it = made.find(key); it != made.end())
        return &it->second;
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.askYesNo = [](const std::string&, const std::string&) { return false; };
    Trdf_DataSet data;
    MJInput input;
    if (!LoadMedianJoiningData(dataPath(relative), data, input))
        return nullptr;
    MJParameters parameters;
    parameters.Epsilon = epsilon;
    const MJResult result = CalculateMedianJoining(data, parameters, input.BinaryData, input.AminoData);
    if (result.Outcome != MJOutcome::Calculated || result.LinkCount() == 0)
        return nullptr;
    const ResultFileContent content =
        MedianJoiningResultFile(data, result, parameters, input.BinaryData, input.AminoData, dataPath(relative));
    MpNetwork network;
    std::string error;
    if (!ParseMpNetwork(ResultFileLines(content), network, error))
        return nullptr;
    return &(made[key] = std::move(network));
}

void allShortestTrees(benchmark::State& state, const char* relative, int epsilon)
{
    const MpNetwork* network = networkOf(relative, epsilon);
    if (!network) {
        state.SkipWithError("no network");
        return;
    }
    const SteinerGraph graph = SteinerGraphOf(*network);
    SteinerResult result;
    for (auto _ : state)
        result = SolveSteiner(graph, SteinerMode::UnionAndTrees);
    const SteinerStatistics& s = result.Statistics;
    state.counters["nodes"] = s.Nodes;
    state.counters["links"] = s.Edges;
    state.counters["terminals"] = s.Terminals;
    state.counters["red_nodes"] = s.ReducedNodes;
    state.counters["red_links"] = s.ReducedEdges;
    state.counters["red_terms"] = s.ReducedTerminals;
    state.counters["mp_links"] = static_cast<double>(result.Union.size());
    state.counters["trees"] = static_cast<double>(result.Trees.size());
    state.counters["bb_nodes"] = static_cast<double>(s.SearchNodes);
    state.counters["cost"] = static_cast<double>(result.Cost);
}

}  // namespace

#define MP_BENCH(name, file, epsilon) \
    BENCHMARK_CAPTURE(allShortestTrees, name##_e##epsilon, file, epsilon)->Unit(benchmark::kMillisecond)

MP_BENCH(woodmouse_cytb, "real/woodmouse_cytb.rdf", 0);
MP_BENCH(woodmouse_cytb, "real/woodmouse_cytb.rdf", 10);
MP_BENCH(usflu_H3N2_HA, "real/usflu_H3N2_HA.rdf", 0);
MP_BENCH(usflu_H3N2_HA, "real/usflu_H3N2_HA.rdf", 10);
MP_BENCH(rsv2, "real/rsv2.rdf", 0);
MP_BENCH(rsv2, "real/rsv2.rdf", 10);
MP_BENCH(yfv, "real/yfv.rdf", 0);
MP_BENCH(yfv, "real/yfv.rdf", 10);
MP_BENCH(pdH1N1_HA, "real/pdH1N1_HA.rdf", 0);
MP_BENCH(pdH1N1_HA, "real/pdH1N1_HA.rdf", 10);
MP_BENCH(fn3_domains, "real/fn3_domains.ami", 0);
MP_BENCH(sim_small, "sim/sim_small.rdf", 0);
MP_BENCH(sim_small, "sim/sim_small.rdf", 10);
MP_BENCH(sim_medium, "sim/sim_medium.rdf", 0);
MP_BENCH(sim_medium, "sim/sim_medium.rdf", 10);

BENCHMARK_MAIN();
