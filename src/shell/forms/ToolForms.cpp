#include "shell/forms/ToolForms.h"

ToolFormPlacement PlacementFor(ToolFormKind kind)
{
    ToolFormPlacement p;
    switch (kind) {
    case ToolFormKind::StarContraction:
    case ToolFormKind::ReducedMedian:
    case ToolFormKind::MedianJoining:
    case ToolFormKind::MinimumSpanningNetwork:
    case ToolFormKind::StatisticalParsimony:
        p.state = ToolWindowState::Normal;
        break;
    case ToolFormKind::DrawNetwork:
    case ToolFormKind::TimeEstimates:
        p.state = ToolWindowState::MaximisedBeforeShow;
        break;
    case ToolFormKind::ForwardSimulation:
        p.keepBorderIcons = true;
        p.removeMinimiseButton = false;
        p.state = ToolWindowState::MaximisedAfterShow;
        break;
    case ToolFormKind::MismatchDistribution:
    case ToolFormKind::PopulationStatistics:
    case ToolFormKind::SamplingMap:
        p.state = ToolWindowState::MaximisedAfterShow;
        break;
    }
    return p;
}

ToolFormPlacement EditorPlacement()
{
    ToolFormPlacement p;
    p.removeMinimiseButton = true;
    p.removeMaximiseButton = true;
    p.state = ToolWindowState::MaximisedAfterShow;
    return p;
}

bool IsRdfEditorDataType(const std::string& code)
{
    return code == "amino" || code == "multistate" || code == "binary" || code == "rflp";
}

EditorRequest EditorRequestFor(const std::string& dataTypeCode, bool createNewDataSet)
{
    EditorRequest request;
    request.dataTypeCode = dataTypeCode;
    request.createNewDataSet = createNewDataSet;
    request.showReplaceAmbiguousStates = dataTypeCode != "amino";
    request.showBinarization = dataTypeCode == "multistate";
    return request;
}
