// The drawing form's redraw after a drag, on a network of about 2000 nodes (1600 taxa and 400
// median vectors, a random tree with extra links closing cycles), shown in the finished view:
// node names, mutated positions and proportional nodes, every node inside the image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/LayoutSession.h"
#include "diagram/forms/Graphik_Menue.h"
#include "platform/Platform.h"

namespace {

// A network of `taxa` taxa and taxa/4 median vectors: a random tree with extra links closing
// cycles, 1 to 3 mutations a link.
TNetwork_Diagramm makeNetwork(int taxa)
{
    std::mt19937 rng(11);
    TNetwork_Diagramm d;
    const int nodes = taxa + taxa / 4;
    for (int i = 1; i <= nodes; ++i) {
        TaxonType t;
        t.Name = i <= taxa ? std::to_string(i) : "mv" + std::to_string(i - taxa);
        t.DisplayName = i <= taxa ? "Sample" + std::to_string(i) : t.Name;
        t.Frequency = t.OrigFrequency = i <= taxa ? 1 + i % 5 : 0;
        t.Pies.push_back({"", ColorYellow, t.Frequency, BrushSolid});
        d.Taxa.push_back(t);
    }
    auto link = [&](int a, int b, bool torso) {
        LinkType l;
        l.Taxon1 = d.Taxon(a).Name;
        l.Taxon2 = d.Taxon(b).Name;
        l.InTorso = torso;
        l.TorsoPart = torso ? 1 : 0;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int m = 0; m < n; ++m) {
            MutationType mutation;
            mutation.Position = mutation.Label = std::to_string(1 + rng() % 800);
            l.Mutations.push_back(mutation);
        }
        d.Links.push_back(l);
    };
    for (int i = 2; i <= nodes; ++i)
        link(1 + static_cast<int>(rng() % (i - 1)), i, false);
    for (int c = 0; c < nodes / 10; ++c)
        link(1 + static_cast<int>(rng() % nodes), 1 + static_cast<int>(rng() % nodes), true);
    return d;
}

// A formatted diagram of the network with every node placed on a grid inside the form's image.
std::string writeDiagram(int taxa)
{
    TNetwork_Diagramm d = makeNetwork(taxa);
    const int width = TGraphik_Menue::kImageWidth, height = TGraphik_Menue::kImageHeight;
    const int columns = static_cast<int>(std::sqrt(d.TaxonCount() * 1.4)) + 1;
    const int rows = d.TaxonCount() / columns + 1;
    for (int i = 1; i <= d.TaxonCount(); ++i) {
        d.Taxon(i).X = 20 + ((i - 1) % columns) * (width - 40.0) / columns;
        d.Taxon(i).Y = 15 + ((i - 1) / columns) * (height - 30.0) / rows;
        d.Taxon(i).Active = true;
    }
    for (auto& l : d.Links)
        l.Active = true;
    d.ImageCenterX = d.DiagramCenterX = width / 2;
    d.ImageCenterY = d.DiagramCenterY = height / 2;
    d.ApplyDefaultStyles();
    const std::string name = (std::filesystem::temp_directory_path() / "bench_drawing_form.fdi").string();
    d.SaveFormatted(name, FinishedViewOptions());
    return name;
}

void BM_RedrawAfterDrag(benchmark::State& state)
{
    static int argc = 1;
    static char program[] = "bench_drawing_form";
    static char* argv[] = {program, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    platform::Handlers& h = platform::CurrentHandlers();
    const std::string fdi = writeDiagram(static_cast<int>(state.range(0)));
    h.showMessage = [](const std::string&) {};
    h.processMessages = [] { QCoreApplication::processEvents(); };
    h.askFileName = [&](const FileDialogRequest& request) {
        if (request.chosenFilter)
            *request.chosenFilter = 4;
        return std::optional<std::string>(fdi);
    };
    TGraphik_Menue form;
    form.show();
    form.Open1Click();
    TDrawNetwork_Diagramm& d = *form.diagram();
    const int node = d.TaxonCount() / 2;
    const int x = static_cast<int>(std::lround(d.Taxon(node).X)), y = static_cast<int>(std::lround(d.Taxon(node).Y));
    form.Image1MouseDown(Qt::LeftButton, x, y);
    int step = 0;
    for (auto _ : state) {
        // Back and forth by 10 pixels: each move puts the node under the mouse and redraws.
        step ^= 1;
        form.Image1MouseMove(x + 10 * step, y + 10 * step);
    }
    form.Image1MouseUp();
    form.DiagramSaved = true;
    state.counters["nodes"] = d.TaxonCount();
    state.counters["links"] = d.LinkCount();
}
BENCHMARK(BM_RedrawAfterDrag)->Arg(1600)->Unit(benchmark::kMillisecond);

// The painting alone (no widget), for comparison: what the form adds is the rest.
void BM_PaintFinishedView(benchmark::State& state)
{
    const std::string fdi = writeDiagram(static_cast<int>(state.range(0)));
    TNetwork_Diagramm d;
    DiagramDisplayOptions o;
    d.LoadFormatted(fdi, o);
    QImage image(TGraphik_Menue::kImageWidth, TGraphik_Menue::kImageHeight, QImage::Format_RGB32);
    Canvas canvas(image);
    for (auto _ : state)
        d.Draw(canvas, image.width(), image.height(), o);
    state.counters["nodes"] = d.TaxonCount();
}
BENCHMARK(BM_PaintFinishedView)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
