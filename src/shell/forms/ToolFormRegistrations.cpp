#include "shell/forms/ToolForms.h"

#include "tools/forms/FrmForwardSimulation.h"

void RegisterToolForms(ToolFormRegistry& registry)
{
    registry[ToolFormKind::ForwardSimulation] = [] { return new TFrmForwardSimulation; };
}
