#pragma once
// The statistics window: mutations inside and outside the torso, the estimated (or Steiner-tree)
// number of mutations of a shortest tree, the Steiner length, the numbers of taxa and haplotypes
// and how often each character mutates, with an export to a ".sta" file. Created minimised at
// program start, it lives as long as the program; the drawing form shows it and is disabled
// while it is open.
#include "diagram/Statistics.h"

#include "diagram/forms/CompanionWindow.h"

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class TDrawNetwork_Diagramm;

class TGraph_Stat : public CompanionWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 707;
    static constexpr int kDesignHeight = 319;

    explicit TGraph_Stat(QWidget* parent = nullptr, QSize screen = QSize());

    // Fills the figures from `diagram` (nothing when there is none), disables `drawingForm`
    // and shows the window in normal state.
    void ShowFor(QWidget* drawingForm, const TDrawNetwork_Diagramm* diagram);

    void FormShow(const TDrawNetwork_Diagramm* diagram);
    void ExportBtnClick();
    void ExitBtnClick();

    // The figures as last computed (none when no diagram was given).
    const std::optional<NetworkStatistics>& Figures() const { return statistics_; }

protected:
    void ClearList() override;

private:
    std::vector<QLabel*> captions_;  // Label1, LblTorsoMut, LblSteinerMut, Label9, Label4..Label7
    std::vector<QLabel*> values_;    // the value label of each caption
    QListWidget* characterMutations_ = nullptr;
    QPushButton* exportBtn_ = nullptr;
    QPushButton* exitBtn_ = nullptr;
    std::optional<NetworkStatistics> statistics_;
};

// The window made at program start; nullptr when nobody made it (ShowStatistics then makes it).
extern TGraph_Stat* Graph_Stat;

// Disables `drawingForm`, fills the window from `diagram` and shows it; closing the window
// clears its list and enables `drawingForm` again.
void ShowStatistics(QWidget* drawingForm, const TDrawNetwork_Diagramm* diagram);
