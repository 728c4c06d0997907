// Layout of median-joining networks of the shared data sets, from the result file to the
// finished drawing (load, torso parts, measuring pass, torso, branches), on the drawing form's
// 777 x 553 image. The networks are computed once by the median-joining engine and written to
// a temporary directory. The branch drawing waits 5 ms between its walks, as it does on screen;
// the CPU column leaves those waits out. LayoutSimulatedMSN lays out minimum spanning networks
// of the project's simulated genomes (5,000 bases, two genomes per distinct haplotype), up to
// 20,000 nodes, on the command line's default 1600 x 1200 picture.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <string>

#include "../bench/generator/SimulatedGenomes.h"
#include "calc/HaplotypeNetwork.h"
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/Minimum_spanning.h"
#include "calc/ResultFile.h"
#include "data/RDF_DataSet_Definition.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Layout.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "platform/Platform.h"

namespace {

struct Network {
    std::string path;
    int links = 0;
};

const std::filesystem::path& TemporaryDirectory()
{
    static const std::filesystem::path directory = [] {
        auto d = std::filesystem::temp_directory_path() / ("tessara-bench-layout-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return directory;
}

// The result file of the median-joining network of a data set (epsilon 0), made once.
const Network& NetworkOf(const std::string& dataSet, const std::string& dataType)
{
    static std::map<std::string, Network> made;
    auto it = made.find(dataSet);
    if (it != made.end())
        return it->second;
    const std::filesystem::path& directory = TemporaryDirectory();
    Network network;
    const std::string input = std::string(TESSARA_DATA_DIR) + "/" + dataSet;
    Trdf_DataSet data;
    data.UseStateSets(StateSetsForDataType(dataType));
    bool failed = false;
    data.ReadFromFile(input, failed, "MJ", true);
    if (!failed) {
        data.ReplaceAmbiguousStates(true, true);
        const MJParameters parameters;
        const bool amino = dataType == "amino", binary = dataType == "binary";
        const MJResult result = CalculateMedianJoining(data, parameters, binary, amino);
        network.path = (directory / (std::filesystem::path(dataSet).stem().string() + ".out")).string();
        if (result.LinkCount() == 0 ||
            !WriteResultFile(network.path, MedianJoiningResultFile(data, result, parameters, binary, amino, input)))
            network.path.clear();
        network.links = result.LinkCount();
    }
    return made.emplace(dataSet, network).first->second;
}

// The result file of the minimum spanning network of simulated genomes, made once; the FASTA
// file it is computed from is removed again.
const Network& SimulatedNetwork(uint64_t distinct)
{
    static std::map<uint64_t, Network> made;
    auto it = made.find(distinct);
    if (it != made.end())
        return it->second;
    Network network;
    const std::string stem = (TemporaryDirectory() / ("msn_" + std::to_string(distinct))).string();
    if (std::FILE* out = std::fopen((stem + ".fasta").c_str(), "wb")) {
        simulated::WriteGenomes(out, 2 * distinct, distinct, 5000, 1);
        Trdf_DataSet data;
        MJInput input;
        if (std::fclose(out) == 0 && LoadMedianJoiningData(stem + ".fasta", data, input)) {
            const MSNResult result = CalculateMinimumSpanningNetwork(data, {});
            network.path = stem + ".out";
            if (result.LinkCount() == 0 ||
                !WriteResultFile(network.path, HaplotypeNetworkResultFile(data, result.Links, result.Epsilon, false,
                                                                          false, stem + ".fasta")))
                network.path.clear();
            network.links = result.LinkCount();
        }
        std::filesystem::remove(stem + ".fasta");
    }
    return made.emplace(distinct, network).first->second;
}

void LayOut(benchmark::State& state, const Network& network, int width, int height, bool incremental);

void LayOut(benchmark::State& state, const std::string& dataSet, const std::string& dataType, bool incremental)
{
    platform::InstallCommandLineHandlers(false);
    platform::CurrentHandlers().showMessage = [](const std::string&) {};
    platform::CurrentHandlers().askYesNo = [](const std::string&, const std::string&) { return false; };
    EnsureGuiApplication();
    LayOut(state, NetworkOf(dataSet, dataType), 777, 553, incremental);
}

void LayOutSimulated(benchmark::State& state, uint64_t distinct)
{
    platform::InstallCommandLineHandlers(false);
    platform::CurrentHandlers().showMessage = [](const std::string&) {};
    platform::CurrentHandlers().showProgress = [](const std::string&, double) {};
    platform::CurrentHandlers().askYesNo = [](const std::string&, const std::string&) { return false; };
    EnsureGuiApplication();
    LayOut(state, SimulatedNetwork(distinct), 1600, 1200, true);
}

void LayOut(benchmark::State& state, const Network& network, int width, int height, bool incremental)
{
    if (network.path.empty()) {
        state.SkipWithError("the network could not be made");
        return;
    }
    long long full = 0, partial = 0;
    int placed = 0, taxa = 0;
    for (auto _ : state) {
        TDrawNetwork_Diagramm diagram;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(0xFFFFFFFFu);
        if (!OpenNetworkFile(network.path, diagram, image.width(), image.height(), std::nullopt)) {
            state.SkipWithError("the result file was refused");
            return;
        }
        Canvas canvas(image);
        TNetworkLayout layout(diagram, image, canvas);
        layout.Painter().incremental = incremental;
        if (!layout.RunToCompletion()) {
            state.SkipWithError("the layout did not complete");
            return;
        }
        full = layout.Painter().fullPaints;
        partial = layout.Painter().partialPaints;
        placed = 0;
        for (const auto& t : diagram.Taxa)
            placed += t.Active ? 1 : 0;
        taxa = diagram.TaxonCount();
    }
    state.counters["links"] = network.links;
    state.counters["nodes"] = taxa;
    state.counters["placed"] = placed;
    state.counters["full_paints"] = static_cast<double>(full);
    state.counters["partial_paints"] = static_cast<double>(partial);
}

// The command line's whole readable picture of a simulated minimum spanning network: the
// step-by-step layout, then the tidy layout and the painting with names and mutations, at
// the default print width.
void ReadablePictureSimulated(benchmark::State& state, uint64_t distinct)
{
    platform::InstallCommandLineHandlers(false);
    platform::CurrentHandlers().showMessage = [](const std::string&) {};
    platform::CurrentHandlers().showProgress = [](const std::string&, double) {};
    platform::CurrentHandlers().askYesNo = [](const std::string&, const std::string&) { return false; };
    EnsureGuiApplication();
    const Network network = SimulatedNetwork(distinct);
    if (network.path.empty()) {
        state.SkipWithError("the network could not be made");
        return;
    }
    constexpr int width = 777, height = 553;
    int leftOut = 0;
    for (auto _ : state) {
        TDrawNetwork_Diagramm diagram;
        DiagramDisplayOptions display;
        if (!LayOutNetworkForDrawing(network.path, diagram, width, height, std::nullopt, false, display)) {
            state.SkipWithError("the layout did not complete");
            return;
        }
        display.showNames = display.showCharacters = display.proportional = true;
        display = ReadableDisplayOptions(diagram, display);
        TidyForPicture(diagram, width, height, display, LegendChoice());
        QImage image(width, height, QImage::Format_RGB32);
        Canvas canvas(image);
        PaintReadablePicture(canvas, diagram, width, height, display, LegendChoice());
        leftOut = diagram.LabelsLeftOut;
    }
    state.counters["labels_left_out"] = leftOut;
}

void Register()
{
    struct Set { const char* name; const char* file; const char* type; };
    const Set sets[] = {
        {"woodmouse_cytb", "real/woodmouse_cytb.rdf", "multistate"},
        {"woodmouse_cytb_binary", "real/woodmouse_cytb_binary.rdf", "binary"},
        {"usflu_H3N2_HA", "real/usflu_H3N2_HA.rdf", "multistate"},
        {"yfv", "real/yfv.rdf", "multistate"},
        {"rsv2", "real/rsv2.rdf", "multistate"},
        {"pdH1N1_HA", "real/pdH1N1_HA.rdf", "multistate"},
        {"pdH1N1_HA_collapsed", "real/pdH1N1_HA_collapsed.rdf", "multistate"},
        {"fn3_domains", "real/fn3_domains.ami", "amino"},
        {"sim_medium", "sim/sim_medium.rdf", "multistate"},
        {"sim_large_collapsed", "sim/sim_large_collapsed.rdf", "multistate"},
    };
    for (const Set& s : sets) {
        const std::string file = s.file, type = s.type;
        benchmark::RegisterBenchmark((std::string("Layout/") + s.name).c_str(),
                                     [file, type](benchmark::State& st) { LayOut(st, file, type, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    for (uint64_t distinct : {5000, 20000})
        benchmark::RegisterBenchmark(("LayoutSimulatedMSN/distinct_" + std::to_string(distinct)).c_str(),
                                     [distinct](benchmark::State& st) { LayOutSimulated(st, distinct); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    for (uint64_t distinct : {5000, 20000})
        benchmark::RegisterBenchmark(("ReadablePictureSimulatedMSN/distinct_" + std::to_string(distinct)).c_str(),
                                     [distinct](benchmark::State& st) { ReadablePictureSimulated(st, distinct); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    // The same with a full repaint after every step, as the placement was first written.
    for (const Set& s : {sets[0], sets[5]}) {
        const std::string file = s.file, type = s.type;
        benchmark::RegisterBenchmark((std::string("LayoutFullRepaint/") + s.name).c_str(),
                                     [file, type](benchmark::State& st) { LayOut(st, file, type, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("tessara-bench-layout-" + std::to_string(::getpid())), ignored);
    return 0;
}
