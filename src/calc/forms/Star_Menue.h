#pragma once
// The star-contraction form "Star contraction": opens a data file, lets the user set the
// maximum star radius, asks for the protocol file, contracts star-like clusters in up to three
// rounds (asking after the first two whether to go on) with the displays of each step, and
// offers the contracted data file (.sco). Closing the form hides it; it is not destroyed.
#include "calc/Star_contraction.h"
#include "calc/forms/CalculationForm.h"
#include "shell/forms/FormScaling.h"

class QSpinBox;

extern const char* const kStarContractionOpenFilter;
extern const char* const kStarContractionHelpText;
extern const char* const kStarContractionLiteraturePage;

class TStar_Menue : public CalculationForm {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 720;
    static constexpr int kDesignHeight = 520;

    explicit TStar_Menue(QSize screen = ScreenSizeForScaling());
    ~TStar_Menue() override;

    // Menu items.
    QAction* File1() const { return file_; }
    QAction* Parameters1() const { return parameters_; }
    QAction* Calculation1() const { return calculation_; }
    QMenu* helpMenu() const { return help_; }
    QAction* About1() const { return about_; }
    QAction* Weblink1() const { return weblink_; }
    QAction* Exit1() const { return exit_; }

    // Boxes and displays.
    QGroupBox* parameterBox() const { return parameterBox_; }
    QSpinBox* RadiusSpin() const { return radiusSpin_; }
    QPushButton* SetButton() const { return setButton_; }
    QGroupBox* equivalentTaxaBox() const { return equivalentBox_; }
    QProgressBar* equivalentGauge() const { return equivalentGauge_; }
    QLineEdit* equivalentCount() const { return equivalentCount_; }
    QGroupBox* potentialMediansBox() const { return mediansBox_; }
    QLineEdit* examinedSequence() const { return examinedSequence_; }
    QLineEdit* potentialMedianCount() const { return potentialMedianCount_; }
    QGroupBox* cliquesBox() const { return cliquesBox_; }
    QLineEdit* cliqueCount() const { return cliqueCount_; }
    QLineEdit* checkingClique() const { return checkingClique_; }

    const StarContraction& contraction() const { return sc_; }

    // Handlers.
    void File1Click();
    void Parameters1Click();
    void SetButtonClick();
    void Calculation1Click();
    void About1Click();
    void Weblink1Click();
    void Exit1Click();

protected:
    void CloseForm() override { Exit1Click(); }
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenu();
    void BuildParameterBox(QWidget* client);
    void BuildProgressBoxes(QWidget* client);
    void ConnectProgress();
    void ShowStep(int step);
    void SetMenus(bool enabled);  // "&File", "&Parameters", "&Calculation", "&Help"

    StarContraction sc_;

    QAction* file_ = nullptr;
    QAction* parameters_ = nullptr;
    QAction* calculation_ = nullptr;
    QMenu* help_ = nullptr;
    QAction* about_ = nullptr;
    QAction* weblink_ = nullptr;
    QAction* exit_ = nullptr;

    QGroupBox* parameterBox_ = nullptr;
    QSpinBox* radiusSpin_ = nullptr;
    QPushButton* setButton_ = nullptr;
    QGroupBox* equivalentBox_ = nullptr;
    QProgressBar* equivalentGauge_ = nullptr;
    QLineEdit* equivalentCount_ = nullptr;
    QGroupBox* mediansBox_ = nullptr;
    QLineEdit* examinedSequence_ = nullptr;
    QLineEdit* potentialMedianCount_ = nullptr;
    QGroupBox* cliquesBox_ = nullptr;
    QLineEdit* cliqueCount_ = nullptr;
    QLineEdit* checkingClique_ = nullptr;
};
