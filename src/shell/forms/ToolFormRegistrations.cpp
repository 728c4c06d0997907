// The one place where tool forms join the main menu. A form that exists adds one line here,
// for example
//     registry[ToolFormKind::MedianJoining] = [] { return new TMJ_Menue; };
//     registry.rdfEditor = [](const EditorRequest& request) { return new TRDFEditorForm(request); };
//     registry.mpOptionsBox = [](QWidget* parent) { return new MPGroupBox(parent); };
// Until then its menu item stays disabled (the data editors: the chooser runs and nothing opens).
#include "shell/forms/ToolForms.h"

#include "editors/forms/RDFEditorForm.h"
#include "editors/forms/Y_EditorForm.h"

void RegisterToolForms(ToolFormRegistry& registry)
{
    registry.rdfEditor = [](const EditorRequest& request) { return new TRDFEditorForm(request); };
    registry.strEditor = [](const EditorRequest& request) { return new TY_EditorForm(request); };
}
