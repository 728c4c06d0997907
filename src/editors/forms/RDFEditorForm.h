#pragma once
// The rdf editor: creates or opens nucleotide, binary, RFLP and amino-acid data sets, edits them
// in its grids and saves them as rdf files.
#include "editors/RdfEditorSession.h"
#include "editors/forms/DataEditorForm.h"
#include "shell/forms/ToolForms.h"

class TRDFEditorForm : public DataEditorForm {
    Q_OBJECT
public:
    explicit TRDFEditorForm(const EditorRequest& request, QWidget* parent = nullptr);

    RdfEditorSession& rdfSession() { return static_cast<RdfEditorSession&>(session()); }
};

// Captions and limits of the rdf editor.
EditorFormTexts RdfEditorTexts();
