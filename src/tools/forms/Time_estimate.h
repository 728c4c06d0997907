#pragma once
// The time-estimation form: opens a stored diagram, lets the user pick an ancestral node and
// its descendants with the mouse and shows the age of the ancestor (rho and sigma, in
// mutations and in years for a chosen mutation rate), with the tree of paths drawn in bold blue.
#include <QImage>
#include <QMainWindow>
#include <QPrinter>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "diagram/Dia_File.h"
#include "shell/forms/FormScaling.h"
#include "tools/Zeitschaetzung.h"
#include "tools/forms/FormPicture.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TTime_estimate : public QMainWindow {
    Q_OBJECT
public:
    // Laid out for a 1024x768 screen and rescaled to `screen`.
    explicit TTime_estimate(QSize screen = ScreenSizeForScaling(), QWidget* parent = nullptr);
    ~TTime_estimate() override;

    // --- commands (menu items, buttons, image clicks) ---
    void Open1Click();
    void AncestralSpecificationButtonClick();
    void DescendantSpecificationButtonClick();
    void ResetButtonClick();
    void TimeCalculationButtonClick();
    void OKButtonClick();
    void Image1MouseUp(int x, int y, Qt::MouseButton button);
    void MutationRateSpinChange();
    void RefreshButtonClick();
    void ZoomIn();
    void ZoomOut();
    void Zoom(double factor);
    void Shift(int dx, int dy);
    void SteinerRadioClick();
    void PreviousTreeClick();
    void NextTreeClick();
    void PrintClick();
    void SaveBitmapClick();
    void PrinterSetupClick();
    void AboutClick();
    void WeblinkClick();

    // --- what tests and the command line compare ---
    TNetwork_Diagramm* diagram() { return diagram_.get(); }
    const std::vector<DescendantEntry>& descendants() const { return Descendants; }
    int ancestralNode() const { return AncestorChosen ? AncestralNode : 0; }
    // Result labels: value texts of rho, age, sigma and deviation in years.
    std::vector<std::string> resultTexts() const;
    // The pixel of a node's centre on the image.
    QPoint nodePixel(int node) const;
    QImage captureFormImage();

    static const char* const AboutText;
    static const char* const WeblinkAddress;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildControls(QWidget* central);
    DiagramDisplayOptions displayOptions() const;
    void setDisplayControls(const DiagramDisplayOptions& options);
    void setUpSteinerGroup();
    void setImageHints(bool on);
    void setSelectionButtonsEnabled(bool enabled);
    void showYears();
    void restoreSliceColour(int node);
    void redraw();

    std::unique_ptr<TNetwork_Diagramm> diagram_;
    std::string TimeFileName;
    int AncestralNode = 0;
    bool AncestorChosen = false;
    bool SelectingAncestor = false;
    bool SelectingDescendants = false;
    std::vector<DescendantEntry> Descendants;
    long double Rho = 0;
    long double Sigma = 0;
    int CurrentSteinerTree = 1;
    int ShiftStep = 30;
    double ZoomStep = 1;
    QPrinter printer_;
    bool drawing_ = false;
    bool redrawPending_ = false;
    bool closePending_ = false;

    QAction* open_ = nullptr;
    QAction* print_ = nullptr;
    QAction* printerSetup_ = nullptr;
    QAction* saveBitmap_ = nullptr;
    QAction* about_ = nullptr;
    QAction* weblink_ = nullptr;
    QAction* exit_ = nullptr;

    FormImage* Image1 = nullptr;
    QGroupBox* Parameters = nullptr;
    QCheckBox* NodesProportional = nullptr;
    QCheckBox* OnlyTorso = nullptr;
    QCheckBox* Medianvectors = nullptr;
    QCheckBox* MutatedPositions = nullptr;
    QCheckBox* NodeNames = nullptr;
    QSpinBox* MedCircRadSpin = nullptr;
    QSpinBox* TaxCircMinSizeSpin = nullptr;
    QSpinBox* TaxCircMaxSizeSpin = nullptr;

    QGroupBox* TimeEstimateBox = nullptr;
    QLabel* RhoValue = nullptr;
    QLabel* AgeLabel = nullptr;
    QLabel* LblSigma = nullptr;
    QLabel* DeviationYearsLabel = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* SaveButton = nullptr;

    QLabel* RateLabel = nullptr;
    QLabel* YearsLabel = nullptr;
    QLabel* Step1Label = nullptr;
    QLabel* Step2Label = nullptr;
    QLabel* Step3Label = nullptr;
    QLabel* OptionalLabel = nullptr;
    QSpinBox* MutationRateSpin = nullptr;
    QPushButton* AncestralSpecificationButton = nullptr;
    QPushButton* DescendantSpecificationButton = nullptr;
    QPushButton* TimeCalculationButton = nullptr;
    QPushButton* ResetButton = nullptr;
    QPushButton* refreshButton = nullptr;

    QGroupBox* Cursor_Box = nullptr;
    QSpinBox* ShiftInterval = nullptr;
    QGroupBox* Zoom_Box = nullptr;
    QGroupBox* SteinerGroup = nullptr;
    QRadioButton* RadioSteinerTree = nullptr;
    QRadioButton* RadioSteinerNetwork = nullptr;
    QRadioButton* RadioCompleteNetwork = nullptr;
    QPushButton* PreviousTreeButton = nullptr;
    QPushButton* NextTreeButton = nullptr;
};
