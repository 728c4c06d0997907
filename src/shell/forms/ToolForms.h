#pragma once
// The tool forms the main menu opens, and how it opens them.
//
// Every tool (calculation, drawing, analysis, editor) is a top-level form of its own. The main
// menu knows each tool only through a factory in a ToolFormRegistry; a menu item whose tool is
// not registered is disabled. The program registers its tools in one place above every form,
// app/ToolFormRegistrations.cpp.
#include <QWidget>

#include <array>
#include <functional>
#include <string>

enum class ToolFormKind {
    StarContraction,
    ReducedMedian,
    MedianJoining,
    DrawNetwork,
    TimeEstimates,
    ForwardSimulation,
    MismatchDistribution,
    MinimumSpanningNetwork,
    StatisticalParsimony,
    PopulationStatistics,
    SamplingMap,
};
constexpr int kToolFormKindCount = 11;

// When the tool form's window state is set relative to showing it.
enum class ToolWindowState { Normal, MaximisedBeforeShow, MaximisedAfterShow };

struct ToolFormPlacement {
    bool removeMinimiseButton = true;
    bool removeMaximiseButton = false;
    bool keepBorderIcons = false;  // leave the form's own border icons untouched
    ToolWindowState state = ToolWindowState::Normal;
};

// How the main menu shows each tool (a property of the menu, not of the tool).
ToolFormPlacement PlacementFor(ToolFormKind kind);
// Data editors: minimise and maximise buttons removed, maximised after showing.
ToolFormPlacement EditorPlacement();

// What the main menu tells a data editor when it creates one.
struct EditorRequest {
    std::string dataTypeCode;               // as DataTypeCode
    bool createNewDataSet = false;          // as CreateNewDataSet
    bool showReplaceAmbiguousStates = true; // rdf editor: hidden for amino acid data
    bool showBinarization = false;          // rdf editor: shown for nucleotide data only
};
EditorRequest EditorRequestFor(const std::string& dataTypeCode, bool createNewDataSet);

// Data-type codes the rdf editor takes; the others ("ychrom", "autosomal", "mixed") go to the STR editor.
bool IsRdfEditorDataType(const std::string& dataTypeCode);

// A factory returns a new top-level form (ownership passes to the caller) or nullptr.
using ToolFormFactory = std::function<QWidget*()>;
using EditorFactory = std::function<QWidget*(const EditorRequest&)>;
// The MP options box lives on the main form: the factory makes it a child of `parent`.
using MainFormBoxFactory = std::function<QWidget*(QWidget* parent)>;

struct ToolFormRegistry {
    std::array<ToolFormFactory, kToolFormKindCount> toolForms;
    EditorFactory rdfEditor;
    EditorFactory strEditor;
    MainFormBoxFactory mpOptionsBox;

    ToolFormFactory& operator[](ToolFormKind kind) { return toolForms[static_cast<size_t>(kind)]; }
    const ToolFormFactory& operator[](ToolFormKind kind) const { return toolForms[static_cast<size_t>(kind)]; }
};

