#pragma once
// The median-joining form "Median Joining": opens a data file, lets the user check the weights
// and set epsilon, the criterion, the frequency>1 criterion and the transversion/transition
// weights, calculates the network with the displays of "Calculation results" moving as the
// rounds run, offers the result file (.out) and closes itself.
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/forms/CalculationForm.h"
#include "shell/forms/FormScaling.h"

#include <memory>

class QSpinBox;

extern const char* const kMedianJoiningOpenFilter;
extern const char* const kMedianJoiningHelpText;
extern const char* const kMedianJoiningLiteraturePage;

class TMJ_Menue : public CalculationForm {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 720;
    static constexpr int kDesignHeight = 520;

    explicit TMJ_Menue(QSize screen = ScreenSizeForScaling());
    ~TMJ_Menue() override;

    // Menu items.
    QMenu* fileMenu() const { return file_; }
    QMenu* parametersMenu() const { return parameters_; }
    QMenu* helpMenu() const { return help_; }
    QAction* Open1() const { return open_; }
    QAction* Exit1() const { return fileExit_; }
    QAction* Exit2() const { return exit_; }
    QAction* Changeweights1() const { return changeWeights_; }
    QAction* ChangeEpsilon1() const { return changeEpsilon_; }
    QAction* Frequency2criterion1() const { return frequency_; }
    QAction* Weightingtransversionstransitions1() const { return transversions_; }
    QAction* Criterion() const { return criterion_; }
    QAction* Calculatenetwork1() const { return calculate_; }
    QAction* About1() const { return about_; }
    QAction* Weblink1() const { return weblink_; }

    // Boxes and displays.
    WeightingBox* weightingBox() const { return weighting_; }
    QGroupBox* parameterBox() const { return parameterBox_; }
    QSpinBox* EpsilonSpin() const { return epsilonSpin_; }
    QSpinBox* TransversSpin() const { return transversSpin_; }
    QSpinBox* TransitSpin() const { return transitSpin_; }
    QPushButton* Param_ok_button() const { return paramOk_; }
    QGroupBox* GroupBox1() const { return results_; }
    QLineEdit* EditRound() const { return editRound_; }
    QProgressBar* GaugeCalcFeas() const { return gaugeFeas_; }
    QLineEdit* EditLinks() const { return editLinks_; }
    QProgressBar* GaugeCalcComb() const { return gaugeComb_; }
    QLineEdit* EditFeasComb() const { return editFeasComb_; }
    QLineEdit* Editmedians() const { return editMedians_; }
    QLineEdit* Editsequences() const { return editSequences_; }

    // State.
    const Trdf_DataSet* dataSet() const { return data_.get(); }
    const MJParameters& parameters() const { return parametersState_; }
    bool binaryData() const { return input_.BinaryData; }
    bool aminoData() const { return input_.AminoData; }

    // Handlers.
    void Open1Click();
    void Exit2Click();
    void Changeweights1Click();
    void ChangeEpsilon1Click();
    void Frequency2criterion1Click();
    void Weightingtransversionstransitions1Click();
    void CriterionClick();
    void Calculatenetwork1Click();
    void About1Click();
    void Weblink1Click();
    void EpsilonSpinExit();
    void TransversSpinExit();
    void TransitSpinExit();
    void Param_ok_buttonClick();

private:
    void BuildMenu();
    void BuildParameterBox(QWidget* client);
    void BuildResultsBox(QWidget* client);
    void ResetParameters();
    void SetEditingMenus(bool enabled);  // "&File", "&Parameters", "&Calculate network"
    void ShowProgress(const MJProgress& progress);
    void SaveResult(const MJResult& result, const MJParameters& parameters);

    std::unique_ptr<Trdf_DataSet> data_;
    MJInput input_;
    MJParameters parametersState_;

    QMenu* file_ = nullptr;
    QMenu* parameters_ = nullptr;
    QMenu* help_ = nullptr;
    QAction* open_ = nullptr;
    QAction* fileExit_ = nullptr;
    QAction* exit_ = nullptr;
    QAction* changeWeights_ = nullptr;
    QAction* changeEpsilon_ = nullptr;
    QAction* frequency_ = nullptr;
    QAction* transversions_ = nullptr;
    QAction* criterion_ = nullptr;
    QAction* calculate_ = nullptr;
    QAction* about_ = nullptr;
    QAction* weblink_ = nullptr;

    WeightingBox* weighting_ = nullptr;
    QGroupBox* parameterBox_ = nullptr;
    QLabel* epsilonLabel_ = nullptr;
    QSpinBox* epsilonSpin_ = nullptr;
    QLabel* transversLabel_ = nullptr;
    QSpinBox* transversSpin_ = nullptr;
    QLabel* transitLabel_ = nullptr;
    QSpinBox* transitSpin_ = nullptr;
    QPushButton* paramOk_ = nullptr;

    QGroupBox* results_ = nullptr;
    QLineEdit* editRound_ = nullptr;
    QProgressBar* gaugeFeas_ = nullptr;
    QLineEdit* editLinks_ = nullptr;
    QProgressBar* gaugeComb_ = nullptr;
    QLineEdit* editFeasComb_ = nullptr;
    QLineEdit* editMedians_ = nullptr;
    QLineEdit* editSequences_ = nullptr;
};
