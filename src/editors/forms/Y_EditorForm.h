#pragma once
// The STR editor: creates or opens Y-STR, autosomal-STR and mixed data sets of repeat numbers,
// edits them in its grids and saves them as ".ych" files.
#include "editors/StrEditorSession.h"
#include "editors/forms/DataEditorForm.h"
#include "shell/forms/ToolForms.h"

class TY_EditorForm : public DataEditorForm {
    Q_OBJECT
public:
    explicit TY_EditorForm(const EditorRequest& request, QWidget* parent = nullptr);

    StrEditorSession& strSession() { return static_cast<StrEditorSession&>(session()); }
};

// Captions and limits of the STR editor.
EditorFormTexts StrEditorTexts();
