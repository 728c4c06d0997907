#pragma once
// Font size, colour and style of a mutation label; the check boxes extend the change to every
// label of the link and/or of all links.
#include "diagram/forms/TextStyleDialog.h"

class TMutationPropertiesDlg : public TextStyleDialog {
    Q_OBJECT
public:
    explicit TMutationPropertiesDlg(QWidget* parent = nullptr);

    bool ApplyToLink() const;
    void SetApplyToLink(bool on);
    bool ApplyToAllLinks() const;
    void SetApplyToAllLinks(bool on);
};
