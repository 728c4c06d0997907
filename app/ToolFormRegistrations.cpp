// Where the program's tool forms are wired to the main menu: the program knows every form; the
// shell's menu below it knows them only through the registry.
#include "ToolFormRegistrations.h"

#include "calc/forms/MJ_Menue.h"
#include "calc/forms/MSN_Menue.h"
#include "calc/forms/RM_Menue.h"
#include "calc/forms/Star_Menue.h"
#include "calc/forms/TCS_Menue.h"
#include "diagram/forms/Graphik_Menue.h"
#include "diagram/forms/MapWindow.h"
#include "editors/forms/RDFEditorForm.h"
#include "editors/forms/Y_EditorForm.h"
#include "shell/forms/MPGroupBox.h"
#include "tools/forms/FrmForwardSimulation.h"
#include "tools/forms/Mismatch_Menue.h"
#include "tools/forms/PopulationStatistics_Menue.h"
#include "tools/forms/Time_estimate.h"

void RegisterToolForms(ToolFormRegistry& registry)
{
    registry[ToolFormKind::StarContraction] = [] { return new TStar_Menue; };
    registry[ToolFormKind::ReducedMedian] = [] { return new TRM_Menue; };
    registry[ToolFormKind::MedianJoining] = [] { return new TMJ_Menue; };
    registry[ToolFormKind::MinimumSpanningNetwork] = [] { return new TMSN_Menue; };
    registry[ToolFormKind::StatisticalParsimony] = [] { return new TTCS_Menue; };
    registry[ToolFormKind::DrawNetwork] = [] { return new TGraphik_Menue; };
    registry[ToolFormKind::TimeEstimates] = [] { return new TTime_estimate; };
    registry[ToolFormKind::ForwardSimulation] = [] { return new TFrmForwardSimulation; };
    registry[ToolFormKind::MismatchDistribution] = [] { return new TMismatch_Menue; };
    registry[ToolFormKind::PopulationStatistics] = [] { return new TPopulationStatistics_Menue; };
    registry[ToolFormKind::SamplingMap] = [] { return new TMapWindow; };
    registry.rdfEditor = [](const EditorRequest& request) { return new TRDFEditorForm(request); };
    registry.strEditor = [](const EditorRequest& request) { return new TY_EditorForm(request); };
    registry.mpOptionsBox = [](QWidget* parent) { return new MPGroupBox(parent); };
}

const ToolFormRegistry& ProgramToolForms()
{
    static const ToolFormRegistry registry = [] {
        ToolFormRegistry r;
        RegisterToolForms(r);
        return r;
    }();
    return registry;
}
