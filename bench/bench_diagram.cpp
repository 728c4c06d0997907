// Reading, painting and storing large network diagrams: a synthetic result file of a few
// thousand haplotypes (a random tree with extra links closing cycles, 1-3 mutations a link,
// one mapping line per character, information texts for every taxon).
#include <benchmark/benchmark.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "platform/Platform.h"

namespace {

void silence()
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.processMessages = [] {};
}

std::string right(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }
std::string left(const std::string& s, size_t w) { return s.size() >= w ? s : s + std::string(w - s.size(), ' '); }

std::string key(int i, int taxa) { return i <= taxa ? std::to_string(i) : "mv" + right(std::to_string(i - taxa), 4); }

// Writes a result file of `taxa` taxa and taxa/4 median vectors; returns its name.
std::string writeResultFile(int taxa)
{
    const std::string name = (std::filesystem::temp_directory_path() / ("bench_diagram_" + std::to_string(taxa) + ".out")).string();
    if (std::filesystem::exists(name))
        return name;
    std::mt19937 rng(7);
    const int nodes = taxa + taxa / 4, characters = 1000;
    std::string s = "Results of file /bench/x.rdf with Epsilon=0\r\n\r\nEquivalent taxa : \r\n\r\n\r\nFinal links : \r\n\r\n";
    auto link = [&](int k, int a, int b, bool torso) {
        std::string line = "Link" + right(std::to_string(k), 5) + " " + (torso ? "1" : "0") + " Seq. " +
                           right(key(a, taxa), 6) + " with Seq. " + right(key(b, taxa), 6) + ", mutations at ";
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int m = 0; m < n; ++m)
            line += left(std::to_string(1 + rng() % characters), 6) + " a ";
        s += line + "\r\n";
    };
    int k = 0;
    for (int i = 2; i <= nodes; ++i)
        link(++k, 1 + static_cast<int>(rng() % (i - 1)), i, false);
    for (int c = 0; c < nodes / 10; ++c)
        link(++k, 1 + static_cast<int>(rng() % nodes), 1 + static_cast<int>(rng() % nodes), true);
    s += std::string(50, '*') + "\r\n";
    for (int i = 1; i <= nodes; ++i)
        s += "Frequ. of taxon   " + right(key(i, taxa), 6) + " : " + right(i <= taxa ? "2" : "0", 4) + "\r\n";
    s += std::string(50, '*') + "\r\n";
    for (int c = 1; c <= characters; ++c)
        s += "Mapping of character;" + right(std::to_string(c), 6) + ";site" + std::to_string(c) + "\r\n";
    for (int i = 1; i <= taxa; ++i) {
        s += "Mapping of taxon;" + right(std::to_string(i), 6) + ";Sample" + std::to_string(i) + "\r\n";
        s += "Other information of taxon;" + right(std::to_string(i), 6) +
             ";Phenotype;p;Geography;Region" + std::to_string(i % 17) + ";Lineage;L;Group1;a;Group2;b;Group3;c;\r\n";
    }
    std::FILE* f = std::fopen(name.c_str(), "wb");
    std::fwrite(s.data(), 1, s.size(), f);
    std::fclose(f);
    return name;
}

// Places the loaded nodes on a grid so that everything is painted.
void place(TNetwork_Diagramm& d, int width, int height)
{
    const int columns = static_cast<int>(std::sqrt(d.TaxonCount())) + 1;
    for (int i = 1; i <= d.TaxonCount(); ++i) {
        d.Taxon(i).X = 10 + ((i - 1) % columns) * (width - 20.0) / columns;
        d.Taxon(i).Y = 10 + ((i - 1) / columns) * (height - 20.0) / columns;
        d.Taxon(i).Active = true;
    }
    for (auto& l : d.Links)
        l.Active = true;
    d.ApplyDefaultStyles();
}

void BM_LoadResultFile(benchmark::State& state)
{
    silence();
    const std::string file = writeResultFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TNetwork_Diagramm d;
        d.LoadResultFile(file);
        benchmark::DoNotOptimize(d.Taxa.data());
        state.counters["nodes"] = d.TaxonCount();
        state.counters["links"] = d.LinkCount();
    }
}
BENCHMARK(BM_LoadResultFile)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_Draw(benchmark::State& state)
{
    silence();
    EnsureGuiApplication();
    TNetwork_Diagramm d;
    d.LoadResultFile(writeResultFile(static_cast<int>(state.range(0))));
    const int width = 1600, height = 1200;
    place(d, width, height);
    QImage image(width, height, QImage::Format_RGB32);
    Canvas canvas(image);
    DiagramDisplayOptions o;
    o.showNames = state.range(1) != 0;
    o.showCharacters = state.range(1) != 0;
    for (auto _ : state)
        d.Draw(canvas, width, height, o);
    state.counters["links"] = d.LinkCount();
}
BENCHMARK(BM_Draw)->Args({1000, 0})->Args({4000, 0})->Args({4000, 1})->Unit(benchmark::kMillisecond);

void BM_FormattedRoundTrip(benchmark::State& state)
{
    silence();
    TNetwork_Diagramm d;
    d.LoadResultFile(writeResultFile(4000));
    place(d, 1600, 1200);
    const std::string fdi = (std::filesystem::temp_directory_path() / "bench_diagram.fdi").string();
    for (auto _ : state) {
        d.SaveFormatted(fdi, DiagramDisplayOptions());
        TNetwork_Diagramm e;
        DiagramDisplayOptions o;
        e.LoadFormatted(fdi, o);
        benchmark::DoNotOptimize(e.Taxa.data());
    }
    std::filesystem::remove(fdi);
}
BENCHMARK(BM_FormattedRoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
