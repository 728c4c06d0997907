// The readable picture of a large network: tidy layout (stress majorization, capped links,
// overlap removal, filling the picture) and painting with label placement, on a 1600 x 1200
// picture, as `tessara-cli draw` makes it by default. The networks are median-joining networks
// of the simulated sets (about 560, 1,000 and 3,100 nodes), laid out once by the drawing form's
// layout outside the timing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "calc/Median_joining.h"
#include "calc/ResultFile.h"
#include "data/RDF_DataSet_Definition.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramLegend.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "platform/Platform.h"

namespace {

// The drawing form's layout of the median-joining network of the first `taxa` taxa of a data
// set (all when 0), made once.
const TDrawNetwork_Diagramm* LaidOut(const std::string& dataSet, int taxa)
{
    static std::map<std::string, TDrawNetwork_Diagramm> made;
    const std::string key = dataSet + "/" + std::to_string(taxa);
    if (auto it = made.find(key); it != made.end())
        return &it->second;
    static const std::filesystem::path directory = [] {
        auto d = std::filesystem::temp_directory_path() / ("tessara-bench-tidy-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    const std::string input = std::string(TESSARA_DATA_DIR) + "/" + dataSet;
    Trdf_DataSet data;
    data.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    data.ReadFromFile(input, failed, "MJ", true);
    if (failed)
        return nullptr;
    if (taxa > 0 && data.SequenceCount() > taxa)
        data.Sequences.resize(static_cast<size_t>(taxa));
    data.ReplaceAmbiguousStates(true, true);
    const MJParameters parameters;
    const MJResult result = CalculateMedianJoining(data, parameters, false, false);
    const std::string out = (directory / (std::to_string(made.size()) + ".out")).string();
    if (result.LinkCount() == 0 ||
        !WriteResultFile(out, MedianJoiningResultFile(data, result, parameters, false, false, input)))
        return nullptr;
    TDrawNetwork_Diagramm diagram;
    DiagramDisplayOptions display;
    if (!LayOutNetworkForDrawing(out, diagram, 1600, 1200, std::nullopt, false, display))
        return nullptr;
    return &made.emplace(key, std::move(diagram)).first->second;
}

void TidyPicture(benchmark::State& state, const std::string& dataSet, int taxa)
{
    platform::InstallCommandLineHandlers(false);
    platform::CurrentHandlers().showMessage = [](const std::string&) {};
    platform::CurrentHandlers().askYesNo = [](const std::string&, const std::string&) { return false; };
    EnsureGuiApplication();
    const TDrawNetwork_Diagramm* laidOut = LaidOut(dataSet, taxa);
    if (!laidOut) {
        state.SkipWithError("the network could not be made");
        return;
    }
    int nodes = 0, leftOut = 0, overlaps = 0;
    for (auto _ : state) {
        TNetwork_Diagramm d = *laidOut;
        DiagramDisplayOptions o = ReadableDisplayOptions(d, FinishedViewOptions());
        const TidyLayoutResult result = TidyLayout(d, 1600, 1200, o, 40, 40);
        QImage image(1600, 1200, QImage::Format_RGB32);
        Canvas canvas(image);
        canvas.SetAntialiasing(true);
        d.Draw(canvas, 1600, 1200, o);
        overlaps = result.overlapsLeft;
        leftOut = d.LabelsLeftOut;
        nodes = 0;
        for (const auto& t : d.Taxa)
            nodes += t.Active;
    }
    state.counters["nodes"] = nodes;
    state.counters["overlaps"] = overlaps;
    state.counters["labels_left_out"] = leftOut;
}

// A star-like tree of `nodes` haplotypes as outbreaks give them: each new node hangs off an
// earlier one, mostly off the few early hubs, one to three mutations away; a fixed seed.
TNetwork_Diagramm StarLikeTree(int nodes)
{
    TNetwork_Diagramm d;
    uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state >> 33);
    };
    for (int i = 0; i < nodes; ++i) {
        TaxonType t;
        t.Name = t.DisplayName = "h" + std::to_string(i);
        t.X = next() % 1600;
        t.Y = next() % 1200;
        t.Frequency = t.OrigFrequency = 1 + static_cast<int>(next() % 5);
        t.Pies.push_back({"", ColorYellow, t.Frequency, BrushSolid});
        t.LineWidth = 1;
        t.Active = true;
        d.Taxa.push_back(t);
        if (i == 0)
            continue;
        const int parent = next() % 3 == 0 ? static_cast<int>(next() % static_cast<uint32_t>(i))
                                           : static_cast<int>(next() % static_cast<uint32_t>(std::min(i, 8)));
        LinkType l;
        l.Taxon1 = d.Taxa[static_cast<size_t>(parent)].Name;
        l.Taxon2 = t.Name;
        for (uint32_t k = 0, n = 1 + next() % 3; k < n; ++k) {
            MutationType m;
            m.Position = m.Label = std::to_string(next() % 29000);
            l.Mutations.push_back(m);
        }
        l.Active = true;
        d.Links.push_back(l);
    }
    d.ApplyDefaultStyles();
    return d;
}

// The whole readable picture (TidyForPicture and PaintReadablePicture, print units, names and
// mutations shown) of a generated tree of 1,000 or 10,000 nodes.
void ReadablePictureOfTree(benchmark::State& state)
{
    EnsureGuiApplication();
    const TNetwork_Diagramm tree = StarLikeTree(static_cast<int>(state.range(0)));
    int leftOut = 0;
    for (auto _ : state) {
        TNetwork_Diagramm d = tree;
        DiagramDisplayOptions o = FinishedViewOptions();
        o.showNames = o.showCharacters = o.proportional = true;
        o = ReadableDisplayOptions(d, o);
        TidyForPicture(d, 1600, 1200, o, LegendChoice());
        QImage image(1600, 1200, QImage::Format_RGB32);
        Canvas canvas(image);
        PaintReadablePicture(canvas, d, 1600, 1200, o, LegendChoice());
        leftOut = d.LabelsLeftOut;
    }
    state.counters["labels_left_out"] = leftOut;
}

}  // namespace

int main(int argc, char** argv)
{
    struct Set {
        const char* name;
        const char* file;
        int taxa;
    };
    for (const Set& s : {Set{"sim_medium_collapsed", "sim/sim_medium_collapsed.rdf", 0},
                         Set{"sim_large_first900", "sim/sim_large_collapsed.rdf", 900},
                         Set{"sim_large_collapsed", "sim/sim_large_collapsed.rdf", 0}}) {
        const std::string file = s.file;
        const int taxa = s.taxa;
        benchmark::RegisterBenchmark((std::string("TidyPicture/") + s.name).c_str(),
                                     [file, taxa](benchmark::State& st) { TidyPicture(st, file, taxa); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::RegisterBenchmark("ReadablePictureOfTree", ReadablePictureOfTree)
        ->Arg(1000)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
