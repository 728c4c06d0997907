// The data editors on the largest data set (5000 taxa x 2000 characters): opening the file in
// the editor's session, one screenful of grid cells as the grid model serves them, a typed
// state (with its undo copy), inserting a taxon and a character, and the whole rdf editor form
// opening the file and showing its grids.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>

#include <string>

#include "editors/RdfEditorSession.h"
#include "editors/forms/EditorGrids.h"
#include "editors/forms/RDFEditorForm.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {
std::string largeFile() { return std::string(TESSARA_DATA_DIR) + "/sim/sim_large.rdf"; }

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_editors";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

bool openLarge(RdfEditorSession& s)
{
    platform::CurrentHandlers().showMessage = [](const std::string&) {};
    return s.OpenFile(largeFile());
}

void BM_EditorOpenLarge(benchmark::State& state)
{
    for (auto _ : state) {
        RdfEditorSession s("multistate");
        if (!openLarge(s)) {
            state.SkipWithError("sim_large.rdf could not be read");
            return;
        }
        DataEditorSession::Problem p;
        benchmark::DoNotOptimize(s.CheckData(p));
    }
}
BENCHMARK(BM_EditorOpenLarge)->Unit(benchmark::kMillisecond);

// What the states grid asks for when it paints one 1024x768 screen (about 30 rows x 30 columns).
void BM_GridModelScreenful(benchmark::State& state)
{
    application();
    RdfEditorSession s("multistate");
    if (!openLarge(s)) {
        state.SkipWithError("sim_large.rdf could not be read");
        return;
    }
    EditorGridModel model(EditorGrid::States, s, nullptr);
    int top = 0;
    for (auto _ : state) {
        for (int r = top; r < top + 30; ++r)
            for (int c = top % 1970; c < top % 1970 + 30; ++c) {
                const QModelIndex index = model.index(r, c);
                benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
                benchmark::DoNotOptimize(model.data(index, Qt::BackgroundRole));
            }
        top = (top + 37) % 4970;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 900);
}
BENCHMARK(BM_GridModelScreenful)->Unit(benchmark::kMicrosecond);

void BM_TypedStateWithUndoCopy(benchmark::State& state)
{
    RdfEditorSession s("multistate");
    if (!openLarge(s)) {
        state.SkipWithError("sim_large.rdf could not be read");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        s.KeyInCell(1 + i % 5000, 1 + i % 2000, (i & 1) ? 'g' : 'a');
        ++i;
    }
}
BENCHMARK(BM_TypedStateWithUndoCopy)->Unit(benchmark::kMillisecond);

void BM_InsertTaxonAndCharacter(benchmark::State& state)
{
    RdfEditorSession s("multistate");
    if (!openLarge(s)) {
        state.SkipWithError("sim_large.rdf could not be read");
        return;
    }
    for (auto _ : state) {
        s.InsertTaxon(2500);
        s.InsertCharacter(1000, 0, 10);
        state.PauseTiming();
        s.Undo();
        s.DeleteTaxon(2500);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertTaxonAndCharacter)->Unit(benchmark::kMillisecond);

// The whole form: open dialog answered, file read, grids filled, names checked, first paint.
void BM_EditorFormOpensLarge(benchmark::State& state)
{
    application();
    for (auto _ : state) {
        platform::Recorder recorder;
        recorder.fileNames = {largeFile()};
        TRDFEditorForm form(EditorRequestFor("multistate", false));
        form.resize(1024, 728);
        form.show();
        QCoreApplication::processEvents();
        form.grab();
        if (RdfEditorCancelled) {
            state.SkipWithError("the editor refused sim_large.rdf");
            return;
        }
    }
}
BENCHMARK(BM_EditorFormOpensLarge)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
