#pragma once
// The reduced-median form "Reduced Median": opens a binary (or binarisable) data file, lets the
// user check the weights and set the reduction threshold, the frequency>1 criterion and whether
// the network is generated, runs the splitting and generation stages with their displays, offers
// the split data file (.rmf) and the result file (.out), and closes itself.
#include "calc/Reduced_median.h"
#include "calc/forms/CalculationForm.h"
#include "shell/forms/FormScaling.h"

class QCheckBox;
class QPlainTextEdit;

extern const char* const kReducedMedianOpenFilter;
extern const char* const kReducedMedianHelpText;
extern const char* const kReducedMedianLiteraturePage;

class TRM_Menue : public CalculationForm {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 720;
    static constexpr int kDesignHeight = 520;

    explicit TRM_Menue(QSize screen = ScreenSizeForScaling());
    ~TRM_Menue() override;

    // Menu items.
    QMenu* fileMenu() const { return file_; }
    QMenu* parametersMenu() const { return parameters_; }
    QMenu* helpMenu() const { return help_; }
    QAction* Open1() const { return open_; }
    QAction* weighting1() const { return weighting1_; }
    QAction* Change_Threshold() const { return changeThreshold_; }
    QAction* Frequency_criterion() const { return frequency_; }
    QAction* Calculation1() const { return calculation_; }
    QAction* About1() const { return about_; }
    QAction* Weblink1() const { return weblink_; }
    QAction* Exit1() const { return exit_; }

    // Boxes and displays.
    WeightingBox* weightingBox() const { return weighting_; }
    QGroupBox* ThresholdBox() const { return thresholdBox_; }
    QLineEdit* ThresholdEdit() const { return thresholdEdit_; }
    QCheckBox* ChkGenerateLinks() const { return generateLinks_; }
    QPushButton* Threshold_ok_button() const { return thresholdOk_; }
    QGroupBox* SplitResults() const { return splitResults_; }
    QLineEdit* SplitRounds() const { return splitRounds_; }
    QLineEdit* SplitSite() const { return splitSite_; }
    QGroupBox* MedianBox() const { return medianBox_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* LblMedians() const { return lblMedians_; }
    QPlainTextEdit* Memo() const { return memo_; }

    const ReducedMedianCalculation& calculation() const { return rm_; }

    // Handlers.
    void Open1Click();
    void weighting1Click();
    void Change_ThresholdClick();
    void ThresholdEditExit();
    void Threshold_ok_buttonClick();
    void Frequency_criterionClick();
    void Calculation1Click();
    void About1Click();
    void Weblink1Click();
    void Exit1Click();

private:
    void BuildMenu();
    void BuildThresholdBox(QWidget* client);
    void BuildProgressBoxes(QWidget* client);
    void SetEditingMenus(bool enabled);  // "&File", "&Parameters", "&Calculation"
    void ConnectProgress();

    ReducedMedianCalculation rm_;
    bool leavingThreshold_ = false;

    QMenu* file_ = nullptr;
    QMenu* parameters_ = nullptr;
    QMenu* help_ = nullptr;
    QAction* open_ = nullptr;
    QAction* weighting1_ = nullptr;
    QAction* changeThreshold_ = nullptr;
    QAction* frequency_ = nullptr;
    QAction* calculation_ = nullptr;
    QAction* about_ = nullptr;
    QAction* weblink_ = nullptr;
    QAction* exit_ = nullptr;

    WeightingBox* weighting_ = nullptr;
    QGroupBox* thresholdBox_ = nullptr;
    QLineEdit* thresholdEdit_ = nullptr;
    QCheckBox* generateLinks_ = nullptr;
    QPushButton* thresholdOk_ = nullptr;
    QGroupBox* splitResults_ = nullptr;
    QLineEdit* splitRounds_ = nullptr;
    QLineEdit* splitSite_ = nullptr;
    QGroupBox* medianBox_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* lblMedians_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};
