// The map of sampling places: 10,000 samples of 500 haplotypes in 1,000 places spread over
// Europe and the world, collected from the sequences' information texts, grouped, projected,
// their pies moved apart and painted with coastlines and borders on a 1600 x 1000 picture, as
// `tessara-cli map` does. Reading the coastline data is measured on its own (the map reads
// each resolution once per run). The map in time: the same samples with sampling dates over two
// years (an information text), each place coloured by its median date within a time window of
// one year.
#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>
#include <random>

#include "diagram/Canvas.h"
#include "diagram/Coastlines.h"
#include "diagram/Dia_File.h"
#include "diagram/MapPainter.h"
#include "diagram/SampleMap.h"

namespace {

// 10,000 sequences of frequency 1, the first 500 distinct haplotypes and the others merged into
// them, each with "lon X lat Y" of one of 1,000 places.
TNetwork_Diagramm Samples(bool world)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> lon(world ? -170 : -10, world ? 175 : 30);
    std::uniform_real_distribution<double> lat(world ? -50 : 36, world ? 70 : 62);
    std::vector<std::pair<double, double>> places(1000);
    for (auto& p : places)
        p = {lon(random), lat(random)};
    TNetwork_Diagramm d;
    auto name = [](uint64_t i) {
        std::string n = std::to_string(i);
        n.insert(n.begin(), 's');
        return n;
    };
    for (int i = 0; i < 10000; ++i) {
        TaxonType t;
        t.Name = t.DisplayName = name(static_cast<uint64_t>(i));
        t.Frequency = t.OrigFrequency = 1;
        const auto& p = places[static_cast<size_t>(i) % places.size()];
        char text[64];
        std::snprintf(text, sizeof text, "lon %.4f lat %.4f", p.first, p.second);
        t.Info[1] = {"Geography", text};
        std::snprintf(text, sizeof text, "%d-%02d-%02d", 2020 + static_cast<int>(random() % 2),
                      1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
        t.Info[5] = {"Group1", text};
        t.Active = i < 500;
        d.Taxa.push_back(std::move(t));
        if (i >= 500)
            d.EquivalentTaxa.push_back({name(random() % 500), name(static_cast<uint64_t>(i))});
    }
    return d;
}

void DrawMap(benchmark::State& state, bool world, bool inTime = false)
{
    EnsureGuiApplication();
    const TNetwork_Diagramm diagram = Samples(world);
    std::string error;
    for (char resolution : {'c', 'l', 'i'})
        CachedCoastlines(resolution, error);
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        MapPicture picture;
        picture.Width = 1600;
        picture.Height = 1000;
        picture.Title = "Haplotypes";
        MapSource source;
        if (inTime) {
            source.GroupColumn = "Group1";
            source.Dates = TraitColumnChoice::Dates::Ramp;
            source.Windowed = true;
            ParseWindowBound("2020-07", false, source.From);
            ParseWindowBound("2021-06", true, source.To);
        }
        BuildSampleMap(diagram, source, picture.Map);
        LayOutMapPicture(picture);
        const Coastlines* coast = CachedCoastlines(CoastlineResolutionFor(picture.Projection), error);
        Canvas canvas(image);
        PaintMapPicture(canvas, picture, coast);
        benchmark::DoNotOptimize(image.bits());
        state.counters["places"] = static_cast<double>(picture.Map.Places.size());
        state.counters["samples"] = picture.Map.SamplesPlaced;
    }
}

void BM_MapEurope(benchmark::State& state) { DrawMap(state, false); }
void BM_MapWorld(benchmark::State& state) { DrawMap(state, true); }
void BM_MapEuropeInTime(benchmark::State& state) { DrawMap(state, false, true); }
BENCHMARK(BM_MapEurope)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapWorld)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapEuropeInTime)->Unit(benchmark::kMillisecond);

void BM_ReadCoastlines(benchmark::State& state)
{
    const char resolution = "cli"[state.range(0)];
    for (auto _ : state) {
        Coastlines coast;
        std::string error;
        benchmark::DoNotOptimize(ReadCoastlines(resolution, coast, error));
        state.counters["polygons"] = static_cast<double>(coast.Shores.size());
    }
}
BENCHMARK(BM_ReadCoastlines)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
