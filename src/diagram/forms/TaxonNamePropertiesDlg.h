#pragma once
// Font size, colour and style of a node's name; the check boxes extend the change to all taxa
// and/or all median vectors.
#include "diagram/forms/TextStyleDialog.h"

class TTaxonNamePropertiesDlg : public TextStyleDialog {
    Q_OBJECT
public:
    explicit TTaxonNamePropertiesDlg(QWidget* parent = nullptr);

    bool ApplyToTaxa() const;
    void SetApplyToTaxa(bool on);
    bool ApplyToMedians() const;
    void SetApplyToMedians(bool on);
};
