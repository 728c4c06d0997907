#include "shell/forms/ToolForms.h"
#include "tools/forms/Mismatch_Menue.h"
#include "tools/forms/Time_estimate.h"

void RegisterToolForms(ToolFormRegistry& registry)
{
    registry[ToolFormKind::TimeEstimates] = [] { return new TTime_estimate; };
    registry[ToolFormKind::MismatchDistribution] = [] { return new TMismatch_Menue; };
}
