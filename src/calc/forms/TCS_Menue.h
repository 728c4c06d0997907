#pragma once
// The form "Statistical Parsimony (TCS)": opens a data file, lets the user check the weights and
// choose whether to stop at the connection limit (probability of parsimony or a fixed number of
// steps) or join everything, calculates the network with its intermediate
// sequences, offers the result file and closes itself.
#include "calc/Statistical_parsimony.h"
#include "calc/forms/NetworkMethodForm.h"

class QCheckBox;
class QSpinBox;

class TTCS_Menue : public NetworkMethodForm {
    Q_OBJECT
public:
    explicit TTCS_Menue(QSize screen = ScreenSizeForScaling());

    QAction* ChangeLimit1() const { return changeLimit_; }
    QAction* Limited1() const { return limited_; }
    QSpinBox* ProbabilitySpin() const { return probabilitySpin_; }
    QSpinBox* StepsSpin() const { return stepsSpin_; }
    const TCSParameters& parameters() const { return parameters_; }

protected:
    void BuildParameters(QMenu* menu, QGroupBox* box) override;
    void StoreParameters() override;
    void ResetParameters() override;
    Network Calculate(Trdf_DataSet& data, const MJInput& input, const NetworkProgressCallback& progress) override;

private:
    void ShowParameters();

    TCSParameters parameters_;
    QAction* changeLimit_ = nullptr;
    QAction* limited_ = nullptr;
    QSpinBox* probabilitySpin_ = nullptr;
    QSpinBox* stepsSpin_ = nullptr;
};
