#include "shell/forms/ToolForms.h"

#include "calc/forms/MJ_Menue.h"
#include "calc/forms/RM_Menue.h"
#include "calc/forms/Star_Menue.h"
#include "tools/forms/FrmForwardSimulation.h"

void RegisterToolForms(ToolFormRegistry& registry)
{
    registry[ToolFormKind::StarContraction] = [] { return new TStar_Menue; };
    registry[ToolFormKind::ReducedMedian] = [] { return new TRM_Menue; };
    registry[ToolFormKind::MedianJoining] = [] { return new TMJ_Menue; };
    registry[ToolFormKind::ForwardSimulation] = [] { return new TFrmForwardSimulation; };
}
