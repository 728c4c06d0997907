#pragma once
// The colours of a colour scheme: one row per label with its colour and a "Change" button.
// The properties live in storage of this unit and keep their values between uses.
#include <QDialog>

#include <string>
#include <vector>

#include "diagram/Dia_File.h"

class ColourBox;
class QScrollArea;

class TSchemeColorsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 523;
    static constexpr int kClientHeight = 494;

    explicit TSchemeColorsDlg(QWidget* parent = nullptr);

    std::vector<TColor> SchemeColours() const;
    void SetSchemeColours(std::vector<TColor> colours);
    std::vector<std::string> SchemeLabels() const;
    void SetSchemeLabels(std::vector<std::string> labels);

    // Rows made when the dialog opened.
    int RowCount() const { return static_cast<int>(boxes_.size()); }

    void FormShow();
    void ChangeColourBtnClick(QObject* sender);
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QScrollArea* schemeScrollBox_ = nullptr;
    QWidget* rows_ = nullptr;
    std::vector<ColourBox*> boxes_;  // one per row
};
