// The one place where tool forms join the main menu. A form that exists adds one line here,
// for example
//     registry[ToolFormKind::MedianJoining] = [] { return new TMJ_Menue; };
//     registry.rdfEditor = [](const EditorRequest& request) { return new TRDFEditorForm(request); };
//     registry.mpOptionsBox = [](QWidget* parent) { return new MPGroupBox(parent); };
// Until then its menu item stays disabled (the data editors: the chooser runs and nothing opens).
#include "shell/forms/ToolForms.h"

#include "diagram/forms/Graphik_Menue.h"

void RegisterToolForms(ToolFormRegistry& registry)
{
    registry[ToolFormKind::DrawNetwork] = [] { return new TGraphik_Menue; };
}
