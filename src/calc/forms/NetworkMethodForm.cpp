#include "calc/forms/NetworkMethodForm.h"
#include "shell/forms/VcfSelectionDlg.h"

#include "calc/ResultFile.h"
#include "calc/forms/MJ_Menue.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

namespace {
const char* const kSaveFilter = "Tessara output files (*.out)|*.out";
}

NetworkMethodForm::NetworkMethodForm(const Texts& texts, QSize screen)
    : CalculationForm(texts.objectName, texts.caption, QSize(kDesignWidth, kDesignHeight), screen), texts_(texts)
{
}

void NetworkMethodForm::Build()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    file_ = AddMenu(bar, "&File", "File1");
    open_ = AddMenuItem(file_, "&Open", "Open1", [this] { Open1Click(); });
    AddMenuItem(file_, "&Exit", "Exit1", [this] { Exit2Click(); });
    parameters_ = AddMenu(bar, "&Parameters", "Parameters1");
    changeWeights_ = AddMenuItem(parameters_, "Change &weights ", "Changeweights1", [this] { Changeweights1Click(); });
    calculate_ = AddMenuBarItem(bar, "&Calculate network", "Calculatenetwork1", [this] { Calculatenetwork1Click(); });
    help_ = AddMenu(bar, "&Help", "Help1");
    AddMenuItem(help_, "&About", "About1", [this] { About1Click(); });
    AddMenuItem(help_, "&Weblink", "Weblink1", [this] { Weblink1Click(); });
    AddMenuBarItem(bar, "E&xit", "Exit2", [this] { Exit2Click(); });
    parameters_->menuAction()->setEnabled(false);
    calculate_->setEnabled(false);

    QWidget* client = centralWidget();
    weighting_ = new WeightingBox(WeightingBox::LineAfterEdit::TypedText, client);
    weighting_->move(16, 16);
    connect(weighting_, &WeightingBox::closed, this, [this] { SetEditingMenus(true); });

    parameterBox_ = new QGroupBox("Parameters", client);
    parameterBox_->setObjectName("Parameters");
    parameterBox_->setGeometry(16, 16, 420, 180);
    parameterBox_->setAutoFillBackground(true);
    paramOk_ = new QPushButton("OK", parameterBox_);
    paramOk_->setObjectName("Param_ok_button");
    paramOk_->setGeometry(16, 136, 75, 28);
    connect(paramOk_, &QPushButton::clicked, this, &NetworkMethodForm::Param_ok_buttonClick);
    BuildParameters(parameters_, parameterBox_);
    parameterBox_->hide();

    results_ = new QGroupBox("Calculation results", client);
    results_->setObjectName("GroupBox1");
    results_->setGeometry(16, 16, 560, 210);
    AddLabel(results_, "Calculating", 16, 32);
    editPhase_ = AddDisplay(results_, "EditPhase", 300, 30, 200);
    AddLabel(results_, "Progress", 16, 72);
    gauge_ = AddGauge(results_, "GaugeProgress", 300, 72);
    AddLabel(results_, "Number of links", 16, 112);
    editLinks_ = AddDisplay(results_, "EditLinks", 300, 110);
    AddLabel(results_, "Number of intermediate sequences", 16, 152);
    editIntermediates_ = AddDisplay(results_, "EditIntermediates", 300, 150);
    results_->hide();
    ResetParameters();
    ScaleToScreen();
}

void NetworkMethodForm::SetEditingMenus(bool enabled)
{
    file_->menuAction()->setEnabled(enabled);
    parameters_->menuAction()->setEnabled(enabled);
    calculate_->setEnabled(enabled);
}

void NetworkMethodForm::Open1Click()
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
        ReadingGauge reading(*gauge_, DataFileLabel());
        opened = LoadMedianJoiningData(*name, *data, input);
    }
    if (!opened) {
        // As on the median-joining form: a failed translation only ends the opening.
        if (!input.TranslationFailed)
            Exit2Click();
        return;
    }
    data_ = std::move(data);
    input_ = input;
    ShowDataFile(*name, *data_);
    const bool loaded = data_->SequenceCount() >= 1;
    parameters_->menuAction()->setEnabled(loaded);
    calculate_->setEnabled(loaded);
}

void NetworkMethodForm::Changeweights1Click()
{
    if (!data_)
        return;
    SetEditingMenus(false);
    weighting_->Open(*data_);
}

void NetworkMethodForm::EditParameters(QWidget* focus)
{
    SetEditingMenus(false);
    parameterBox_->show();
    parameterBox_->raise();
    if (focus)
        focus->setFocus();
}

void NetworkMethodForm::Param_ok_buttonClick()
{
    StoreParameters();
    parameterBox_->hide();
    SetEditingMenus(true);
}

void NetworkMethodForm::ShowProgress(const NetworkProgress& p)
{
    if (results_->isHidden()) {
        gauge_->setValue(0);
        results_->show();
        results_->raise();
    }
    editPhase_->setText(Latin1(p.Phase));
    MoveGauge(*gauge_, p.Percent);
    editLinks_->setText(Latin1(RightAlignedNumber(p.LinkCount, 5)));
    editIntermediates_->setText(Latin1(RightAlignedNumber(p.IntermediateCount, 5)));
    RepaintDuringCalculation({results_});
}

void NetworkMethodForm::Calculatenetwork1Click()
{
    if (!data_ || isCalculating() || !calculate_->isEnabled())
        return;
    SetEditingMenus(false);
    help_->menuAction()->setEnabled(false);
    Network network;
    const bool finished = RunCalculation([&] {
        network = Calculate(*data_, input_, [this](const NetworkProgress& p) { ShowProgress(p); });
    });
    if (!finished)
        return;  // the form was closed meanwhile; nothing is written
    if (network.outcome == NetworkOutcome::Calculated && !network.links.empty())
        SaveResult(network);
    Exit2Click();
}

void NetworkMethodForm::SaveResult(const Network& network)
{
    FileDialogRequest request;
    request.filter = kSaveFilter;
    request.initialName = ResultFileNameFor(input_.DataFileName);
    request.save = true;
    auto name = AskFileName(request);
    if (!name)
        return;
    ForceExtension("out", *name);
    const ResultFileContent content = HaplotypeNetworkResultFile(
        *data_, network.links, network.epsilon, input_.BinaryData, input_.AminoData, AbsolutePath(input_.DataFileName));
    if (WriteResultFile(*name, content))
        ShowMessage(ResultFileSavedMessage);
}

void NetworkMethodForm::About1Click()
{
    ShowMessage(texts_.helpText);
}

void NetworkMethodForm::Weblink1Click()
{
    OpenLiteraturePage(texts_.literaturePage);
}
