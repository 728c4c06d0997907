#include "calc/forms/TCS_Menue.h"

#include <cmath>

#include "data/NumberFormat.h"
#include "platform/Platform.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>

namespace {
const char* const kHelpText =
    "STATISTICAL PARSIMONY (TCS)\r\r"
    "The network is that of PopART's TCS (Leigh & Bryant 2015). Groups of sequences are joined in order "
    "of increasing difference, two groups at a time, until all are one network. Two groups are joined "
    "where a new path best keeps the differences between their sequences; a path of several steps "
    "passes through unsampled intermediate sequences (\"mv\"), one link per step. Every pair of "
    "sequences at the joining difference adds its path where the network does not already join it "
    "as closely, so that alternatives of equal length show as loops.\r\r"
    "You can stop at the connection limit: the largest number of steps for which a parsimonious "
    "connection has at least the chosen probability (95% by default; Templeton, Crandall & Sing 1992), "
    "computed from the number of active characters, or a number of steps you fix. Groups further apart "
    "then stay separate networks.\r\r"
    "Steps count characters; a character of weight 0 is left out, other weights do not count.\r\r"
    "References: Templeton AR, Crandall KA, Sing CF (1992) Genetics 132:619-633. Clement M, Posada D, "
    "Crandall KA (2000) TCS: a computer program to estimate gene genealogies. Molecular Ecology 9:1657-1659. "
    "Leigh JW, Bryant D (2015) PopART: full-feature software for haplotype network construction. Methods in "
    "Ecology and Evolution 6:1110-1116.";

const char* const kLimitOff = "&Stop at the connection limit: no";
const char* const kLimitOn = "&Stop at the connection limit: yes";

std::string LimitCaption(const TCSParameters& p)
{
    return "Change connection &limit (currently " +
           (p.FixedSteps > 0 ? IntToStr(p.FixedSteps) + " steps)"
                             : IntToStr(static_cast<int64_t>(std::lround(p.Probability * 100))) + "%)");
}
}  // namespace

TTCS_Menue::TTCS_Menue(QSize screen)
    : NetworkMethodForm({"TCS_Menue", "Statistical Parsimony (TCS)", kHelpText,
                         "https://doi.org/10.1046/j.1365-294x.2000.01020.x"},
                        screen)
{
    Build();
}

void TTCS_Menue::BuildParameters(QMenu* menu, QGroupBox* box)
{
    changeLimit_ = AddMenuItem(menu, "", "ChangeLimit1", [this] { ShowParameters(); });
    limited_ = AddMenuItem(menu, kLimitOff, "Limited1", [this] {
        parameters_.Limited = !parameters_.Limited;
        limited_->setText(parameters_.Limited ? kLimitOn : kLimitOff);
    });
    AddLabel(box, "Probability of parsimony (%)", 16, 30, 210);
    probabilitySpin_ = new QSpinBox(box);
    probabilitySpin_->setObjectName("ProbabilitySpin");
    probabilitySpin_->setRange(50, 99);
    probabilitySpin_->setGeometry(300, 28, 70, 24);
    AddLabel(box, "Fixed steps (0: from the probability)", 16, 70, 280);
    stepsSpin_ = new QSpinBox(box);
    stepsSpin_->setObjectName("StepsSpin");
    stepsSpin_->setRange(0, 10000);
    stepsSpin_->setGeometry(300, 68, 70, 24);
}

void TTCS_Menue::ShowParameters()
{
    probabilitySpin_->setValue(static_cast<int>(std::lround(parameters_.Probability * 100)));
    stepsSpin_->setValue(parameters_.FixedSteps);
    EditParameters(probabilitySpin_);
}

void TTCS_Menue::StoreParameters()
{
    parameters_.Probability = probabilitySpin_->value() / 100.0;
    parameters_.FixedSteps = stepsSpin_->value();
    changeLimit_->setText(Latin1(LimitCaption(parameters_)));
}

void TTCS_Menue::ResetParameters()
{
    parameters_ = TCSParameters();
    changeLimit_->setText(Latin1(LimitCaption(parameters_)));
    limited_->setText(kLimitOff);
}

NetworkMethodForm::Network TTCS_Menue::Calculate(Trdf_DataSet& data, const MJInput& input,
                                                 const NetworkProgressCallback& progress)
{
    TCSResult r = CalculateStatisticalParsimony(data, parameters_, input.BinaryData, input.AminoData, progress);
    if (r.Outcome == NetworkOutcome::Calculated && parameters_.Limited && r.Components > 1)
        ShowMessage("The connection limit of " + IntToStr(r.ConnectionLimit) + " steps leaves " +
                    IntToStr(r.Components) + " separate networks.");
    return {r.Outcome, std::move(r.Links), 0};
}
