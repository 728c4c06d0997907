#include "calc/forms/MJ_Menue.h"
#include "shell/forms/VcfSelectionDlg.h"

#include "calc/ResultFile.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

const char* const kMedianJoiningOpenFilter =
    "DNA data file (*.rdf)|*.rdf|RFLP data file (*.tor)|*.tor|Y-chromosomal data file (*.ych)|*.ych|"
    "Red. median output file (*.rmf)|*.rmf|Star contraction output file (*.sco)|*.sco|"
    "Amino acid data file (*.ami)|*.ami|Sequential Phylip file (*.phy)|*.phy|Sequential Nexus file (*.nex)|*.nex"
    "|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa"
    "|Variant calls (*.vcf *.vcf.gz *.bcf)|*.vcf;*.vcf.gz;*.bcf|All files (*)|*";

const char* const kMedianJoiningHelpText =
    "MEDIAN-JOINING NETWORKS\r\r"
    "The median-joining method links the distinct sequences of a data set by a network that contains "
    "all shortest trees (minimum spanning trees) of them, and adds hypothetical sequences, the median "
    "vectors (\"mv\"), where three sequences meet: ancestral or unsampled types that shorten the network. "
    "It works in rounds: feasible links, feasible triplets and their median vectors are computed until a "
    "round adds no median vector; median vectors with fewer than three links are removed.\r\r"
    "EPSILON relaxes the feasible links: a link is also kept when a path through other sequences is at "
    "most epsilon shorter, and median vectors whose connection cost exceeds the best by at most epsilon "
    "are kept. Epsilon 0 gives the sparsest network; larger values give more links and median vectors "
    "and longer calculations. Epsilon is measured in weights (a character of weight 10 counts 10).\r\r"
    "RECOMMENDED PROCEDURE\r"
    "1. Open the data file and check the character weights (Parameters, Change weights).\r"
    "2. Calculate the network with epsilon 0 and draw it (main menu, Draw network).\r"
    "3. Give fast-mutating characters (recognised by many parallel mutations in the drawing) a lower "
    "weight and calculate again.\r"
    "4. Increase epsilon in steps of the smallest weight while the network stays readable.\r"
    "5. For large data sets, reduce the data by star contraction first, or apply the frequency>1 "
    "criterion, which leaves out singletons.\r\r"
    "Reference: Bandelt H-J, Forster P, Roehl A (1999) Median-joining networks for inferring "
    "intraspecific phylogenies. Molecular Biology and Evolution 16:37-48.";

const char* const kMedianJoiningLiteraturePage = "https://doi.org/10.1093/oxfordjournals.molbev.a026036";

namespace {
const char* const kSaveFilter = "Tessara output files (*.out)|*.out";

const char* const kFrequencyActive = "&Frequency>1 criterion: active";
const char* const kFrequencyInactive = "&Frequency>1 criterion: inactive";
// The criterion item gets the access key C, so that every item of the menu has one.
const char* const kCriterionConnectionCost = "&Criterion: Connection cost";
const char* const kCriterionGreedyFHP = "&Criterion: Greedy FHP";
const char* const kTransversionWarning =
    "Warning: If you modify the transversion:transition ratio from the default ratio 1:1, the MJ algorithm "
    "could run into a continuous cycle in rare cases.";

}  // namespace

TMJ_Menue::TMJ_Menue(QSize screen)
    : CalculationForm("MJ_Menue", "Median Joining", QSize(kDesignWidth, kDesignHeight), screen)
{
    BuildMenu();
    QWidget* client = centralWidget();
    weighting_ = new WeightingBox(WeightingBox::LineAfterEdit::TypedText, client);
    weighting_->move(16, 16);
    connect(weighting_, &WeightingBox::closed, this, [this] { SetEditingMenus(true); });
    BuildParameterBox(client);
    BuildResultsBox(client);
    ResetParameters();
    ScaleToScreen();
}

TMJ_Menue::~TMJ_Menue() = default;

void TMJ_Menue::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    file_ = AddMenu(bar, "&File", "File1");
    open_ = AddMenuItem(file_, "&Open", "Open1", [this] { Open1Click(); });
    fileExit_ = AddMenuItem(file_, "&Exit", "Exit1", [this] { Exit2Click(); });

    parameters_ = AddMenu(bar, "&Parameters", "Parameters1");
    changeWeights_ = AddMenuItem(parameters_, "Change &weights ", "Changeweights1",
                                 [this] { Changeweights1Click(); });
    changeEpsilon_ = AddMenuItem(parameters_, "Change E&psilon (currently 0)", "ChangeEpsilon1",
                                 [this] { ChangeEpsilon1Click(); });
    frequency_ = AddMenuItem(parameters_, kFrequencyInactive, "Frequency2criterion1",
                             [this] { Frequency2criterion1Click(); });
    transversions_ = AddMenuItem(parameters_, "&Weighting transversions/ transitions",
                                 "Weightingtransversionstransitions1",
                                 [this] { Weightingtransversionstransitions1Click(); });
    criterion_ = AddMenuItem(parameters_, kCriterionConnectionCost, "Criterion", [this] { CriterionClick(); });

    calculate_ = AddMenuBarItem(bar, "&Calculate network", "Calculatenetwork1", [this] { Calculatenetwork1Click(); });

    help_ = AddMenu(bar, "&Help", "Help1");
    about_ = AddMenuItem(help_, "&About", "About1", [this] { About1Click(); });
    weblink_ = AddMenuItem(help_, "&Weblink", "Weblink1", [this] { Weblink1Click(); });

    exit_ = AddMenuBarItem(bar, "E&xit", "Exit2", [this] { Exit2Click(); });


    parameters_->menuAction()->setEnabled(false);
    calculate_->setEnabled(false);
    transversions_->setEnabled(false);
}

void TMJ_Menue::BuildParameterBox(QWidget* client)
{
    parameterBox_ = new QGroupBox("Parameters", client);
    parameterBox_->setObjectName("Parameters");
    parameterBox_->setGeometry(16, 16, 360, 180);
    parameterBox_->setAutoFillBackground(true);
    epsilonLabel_ = AddLabel(parameterBox_, "Value of epsilon", 16, 30, 200);
    epsilonSpin_ = new QSpinBox(parameterBox_);
    epsilonSpin_->setObjectName("EpsilonSpin");
    // Epsilon is held in one byte.
    epsilonSpin_->setRange(0, 255);
    epsilonSpin_->setGeometry(230, 28, 70, 24);
    transversLabel_ = AddLabel(parameterBox_, "Weighting transversions", 16, 30, 200);
    transversSpin_ = new QSpinBox(parameterBox_);
    transversSpin_->setObjectName("TransversSpin");
    transversSpin_->setRange(1, 50);
    transversSpin_->setGeometry(230, 28, 70, 24);
    transitLabel_ = AddLabel(parameterBox_, "Weighting transitions", 16, 70, 200);
    transitSpin_ = new QSpinBox(parameterBox_);
    transitSpin_->setObjectName("TransitSpin");
    transitSpin_->setRange(1, 10);
    transitSpin_->setGeometry(230, 68, 70, 24);
    paramOk_ = new QPushButton("OK", parameterBox_);
    paramOk_->setObjectName("Param_ok_button");
    paramOk_->setGeometry(16, 136, 75, 28);
    for (QWidget* w : std::initializer_list<QWidget*>{epsilonLabel_, epsilonSpin_, transversLabel_, transversSpin_,
                                                      transitLabel_, transitSpin_})
        w->hide();
    parameterBox_->hide();

    connect(epsilonSpin_, &QSpinBox::editingFinished, this, &TMJ_Menue::EpsilonSpinExit);
    connect(transversSpin_, &QSpinBox::editingFinished, this, &TMJ_Menue::TransversSpinExit);
    connect(transitSpin_, &QSpinBox::editingFinished, this, &TMJ_Menue::TransitSpinExit);
    connect(paramOk_, &QPushButton::clicked, this, &TMJ_Menue::Param_ok_buttonClick);
}

void TMJ_Menue::BuildResultsBox(QWidget* client)
{
    results_ = new QGroupBox("Calculation results", client);
    results_->setObjectName("GroupBox1");
    results_->setGeometry(16, 16, 560, 330);
    const int labelX = 16, valueX = 300;
    AddLabel(results_, "Round", labelX, 32);
    editRound_ = AddDisplay(results_, "EditRound", valueX, 30);
    AddLabel(results_, "Calculating feasible links", labelX, 72);
    gaugeFeas_ = AddGauge(results_, "GaugeCalcFeas", valueX, 72);
    AddLabel(results_, "Number of feasible links", labelX, 112);
    editLinks_ = AddDisplay(results_, "EditLinks", valueX, 110);
    AddLabel(results_, "Looking for feasible combinations", labelX, 152);
    gaugeComb_ = AddGauge(results_, "GaugeCalcComb", valueX, 152);
    AddLabel(results_, "Number of feasible combinations", labelX, 192);
    editFeasComb_ = AddDisplay(results_, "EditFeasComb", valueX, 190);
    AddLabel(results_, "Number of generated median vectors", labelX, 232);
    editMedians_ = AddDisplay(results_, "Editmedians", valueX, 230);
    AddLabel(results_, "Number of sequences", labelX, 272);
    editSequences_ = AddDisplay(results_, "Editsequences", valueX, 270);
    results_->hide();
}

void TMJ_Menue::ResetParameters()
{
    parametersState_ = MJParameters();
    changeEpsilon_->setText("Change E&psilon (currently 0)");
    criterion_->setText(kCriterionConnectionCost);
    frequency_->setText(kFrequencyInactive);
}

void TMJ_Menue::SetEditingMenus(bool enabled)
{
    file_->menuAction()->setEnabled(enabled);
    parameters_->menuAction()->setEnabled(enabled);
    calculate_->setEnabled(enabled);
}

// ---- step 1: opening a file ----

void TMJ_Menue::Open1Click()
{
    ResetParameters();
    FileDialogRequest request;
    request.filter = kMedianJoiningOpenFilter;
    const auto name = AskFileName(request);
    if (!name)
        return;
    const std::optional<VcfSelection> calls = AskVcfSelection(this, *name);
    if (!calls)
        return;
    const VcfSelectionScope selection(*calls);
    auto data = std::make_unique<Trdf_DataSet>();
    MJInput input;
    bool opened = false;
    {
        ReadingGauge reading(*gaugeFeas_, DataFileLabel());
        opened = LoadMedianJoiningData(*name, *data, input);
    }
    if (!opened) {
        // A failed Phylip or Nexus translation only ends the opening; a reading error (its
        // message shown) closes the form.
        if (!input.TranslationFailed)
            Exit2Click();
        return;
    }
    data_ = std::move(data);
    input_ = input;
    ShowDataFile(*name, *data_);
    transversions_->setVisible(!input_.AminoData);
    const bool loaded = data_->SequenceCount() >= 1;
    parameters_->menuAction()->setEnabled(loaded);
    calculate_->setEnabled(loaded);
    transversions_->setEnabled(!input_.BinaryData);
}

void TMJ_Menue::Exit2Click()
{
    close();
}

// ---- parameters ----

void TMJ_Menue::Changeweights1Click()
{
    if (!data_)
        return;
    SetEditingMenus(false);
    weighting_->Open(*data_);
}

void TMJ_Menue::ChangeEpsilon1Click()
{
    SetEditingMenus(false);
    epsilonSpin_->setValue(parametersState_.Epsilon);
    epsilonLabel_->show();
    epsilonSpin_->show();
    parameterBox_->show();
    parameterBox_->raise();
    epsilonSpin_->setFocus();
}

void TMJ_Menue::EpsilonSpinExit()
{
    if (epsilonSpin_->isHidden())
        return;
    parametersState_.Epsilon = epsilonSpin_->value();
    changeEpsilon_->setText(
        Latin1("Change E&psilon (currently " + RightAlignedNumber(parametersState_.Epsilon, 3) + ")"));
}

void TMJ_Menue::Frequency2criterion1Click()
{
    parametersState_.FrequencyCriterion = !parametersState_.FrequencyCriterion;
    frequency_->setText(parametersState_.FrequencyCriterion ? kFrequencyActive : kFrequencyInactive);
}

void TMJ_Menue::Weightingtransversionstransitions1Click()
{
    ShowMessage(kTransversionWarning);
    SetEditingMenus(false);
    transversSpin_->setValue(parametersState_.TransversionWeight);
    transitSpin_->setValue(parametersState_.TransitionWeight);
    for (QWidget* w : std::initializer_list<QWidget*>{transversLabel_, transversSpin_, transitLabel_, transitSpin_})
        w->show();
    parameterBox_->show();
    parameterBox_->raise();
    transversSpin_->setFocus();
}

void TMJ_Menue::TransversSpinExit()
{
    if (!transversSpin_->isHidden())
        parametersState_.TransversionWeight = transversSpin_->value();
}

void TMJ_Menue::TransitSpinExit()
{
    if (!transitSpin_->isHidden())
        parametersState_.TransitionWeight = transitSpin_->value();
}

void TMJ_Menue::CriterionClick()
{
    parametersState_.GreedyFHP = !parametersState_.GreedyFHP;
    criterion_->setText(parametersState_.GreedyFHP ? kCriterionGreedyFHP : kCriterionConnectionCost);
}

void TMJ_Menue::Param_ok_buttonClick()
{
    // A value typed and confirmed with "OK" counts as the spin edit being left.
    EpsilonSpinExit();
    TransversSpinExit();
    TransitSpinExit();
    for (QWidget* w : std::initializer_list<QWidget*>{epsilonLabel_, epsilonSpin_, transversLabel_, transversSpin_,
                                                      transitLabel_, transitSpin_})
        w->hide();
    parameterBox_->hide();
    SetEditingMenus(true);
}

// ---- the calculation ----

void TMJ_Menue::ShowProgress(const MJProgress& p)
{
    if (results_->isHidden()) {
        // Shown once the epsilon question is past and the rounds begin.
        gaugeFeas_->setValue(0);
        gaugeComb_->setValue(0);
        results_->show();
        results_->raise();
    }
    editRound_->setText(Latin1(IntToStr(p.Round)));
    MoveGauge(*gaugeFeas_, p.FeasibleLinkPercent);
    editLinks_->setText(Latin1(RightAlignedNumber(p.FeasibleLinkCount, 5)));
    MoveGauge(*gaugeComb_, p.CombinationPercent);
    editFeasComb_->setText(Latin1(RightAlignedNumber(p.CombinationCount, 5)));
    editMedians_->setText(Latin1(RightAlignedNumber(p.MediansAdded, 2)));
    editSequences_->setText(Latin1(RightAlignedNumber(p.SequenceCount, 5)));
    RepaintDuringCalculation({results_});
}

void TMJ_Menue::Calculatenetwork1Click()
{
    if (!data_ || isCalculating() || !calculate_->isEnabled())
        return;
    MJParameters parameters = parametersState_;
    if (input_.BinaryData || input_.AminoData) {
        // The weighting applies to nucleotide data only.
        parameters.TransversionWeight = 1;
        parameters.TransitionWeight = 1;
    }
    SetEditingMenus(false);
    help_->menuAction()->setEnabled(false);
    MJResult result;
    const bool finished = RunCalculation([&] {
        result = CalculateMedianJoining(*data_, parameters, input_.BinaryData, input_.AminoData,
                                        [this](const MJProgress& p) { ShowProgress(p); });
    });
    if (!finished)
        return;  // the form was closed meanwhile; nothing is written
    if (result.Outcome == MJOutcome::EpsilonToBeChanged) {
        help_->menuAction()->setEnabled(true);
        SetEditingMenus(true);
        ChangeEpsilon1Click();
        return;
    }
    if (result.Outcome == MJOutcome::Calculated && result.LinkCount() > 0)
        SaveResult(result, parameters);
    Exit2Click();
}

void TMJ_Menue::SaveResult(const MJResult& result, const MJParameters& parameters)
{
    FileDialogRequest request;
    request.filter = kSaveFilter;
    request.initialName = ResultFileNameFor(input_.DataFileName);
    request.save = true;
    auto name = AskFileName(request);
    if (!name)
        return;
    ForceExtension("out", *name);
    const ResultFileContent content = MedianJoiningResultFile(*data_, result, parameters, input_.BinaryData,
                                                              input_.AminoData, AbsolutePath(input_.DataFileName));
    if (WriteResultFile(*name, content))
        ShowMessage(ResultFileSavedMessage);
}

// ---- help ----

void TMJ_Menue::About1Click()
{
    ShowMessage(kMedianJoiningHelpText);
}

void TMJ_Menue::Weblink1Click()
{
    OpenLiteraturePage(kMedianJoiningLiteraturePage);
}
