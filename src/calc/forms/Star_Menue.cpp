#include "calc/forms/Star_Menue.h"
#include "shell/forms/VcfSelectionDlg.h"

#include "platform/Platform.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

const char* const kStarContractionOpenFilter =
    "DNA data file (*.rdf)|*.rdf|RFLP data file (*.tor)|*.tor|Y-chromosomal data file (*.ych)|*.ych|"
    "Red. median output file (*.rmf)|*.rmf|Sequential Phylip format (*.phy)|*.phy|"
    "Sequential Nexus format (*.nex)|*.nex|Amino acid data file(*.ami)|*.ami"
    "|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa"
    "|Variant calls (*.vcf *.vcf.gz *.bcf)|*.vcf;*.vcf.gz;*.bcf|All files (*)|*";

const char* const kStarContractionHelpText =
    "STAR CONTRACTION\r\r"
    "Star contraction reduces a large data set before a network is calculated. It looks for star-like "
    "clusters: a centre with several taxa a few mutations away, as left by a population expansion. Each "
    "such cluster is contracted into its centre: its members are given the centre's sequence, so that a "
    "later median-joining or reduced-median calculation treats them as identical to it. A centre may be "
    "an observed taxon or an ancestral type generated for the purpose (named sco plus a number).\r\r"
    "The MAXIMUM STAR RADIUS (Parameters) is the largest number of mutations between a member and its "
    "centre; the default is 5. Contraction runs in up to three rounds; after the first two you decide "
    "whether to go on. Every step is written to a protocol file (.pro); the contracted data are written "
    "as a data file (.sco) for the network calculations.\r\r"
    "Contraction loses detail within the clusters: use it to see the main structure of data sets that "
    "are too large or too reticulated for a direct calculation, and calculate the network of each "
    "cluster separately where its inner structure matters.\r\r"
    "Reference: Forster P, Torroni A, Renfrew C, Roehl A (2001) Phylogenetic star contraction applied to "
    "Asian and Papuan mtDNA evolution. Molecular Biology and Evolution 18:1864-1881.\r"
    "Note: distances are counted here as the number of differing characters, whatever their weights; "
    "characters that no longer vary after the contraction get the weight 0 in the result file.";

const char* const kStarContractionLiteraturePage = "https://doi.org/10.1093/oxfordjournals.molbev.a003728";

TStar_Menue::TStar_Menue(QSize screen)
    : CalculationForm("Star_Menue", "Star contraction", QSize(kDesignWidth, kDesignHeight), screen)
{
    BuildMenu();
    QWidget* client = centralWidget();
    BuildParameterBox(client);
    BuildProgressBoxes(client);
    ConnectProgress();
    ScaleToScreen();
}

TStar_Menue::~TStar_Menue() = default;

void TStar_Menue::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    file_ = AddMenuBarItem(bar, "&File", "File1", [this] { File1Click(); });
    parameters_ = AddMenuBarItem(bar, "&Parameters", "Parameters1", [this] { Parameters1Click(); });
    calculation_ = AddMenuBarItem(bar, "&Calculation", "Calculation1", [this] { Calculation1Click(); });
    help_ = AddMenu(bar, "&Help", "Help1");
    about_ = AddMenuItem(help_, "&About", "About1", [this] { About1Click(); });
    weblink_ = AddMenuItem(help_, "&Weblink", "Weblink1", [this] { Weblink1Click(); });
    exit_ = AddMenuBarItem(bar, "&Exit", "Exit1", [this] { Exit1Click(); });


    parameters_->setEnabled(false);
    calculation_->setEnabled(false);
}

void TStar_Menue::BuildParameterBox(QWidget* client)
{
    parameterBox_ = new QGroupBox("Parameters", client);
    parameterBox_->setObjectName("ParameterBox");
    parameterBox_->setGeometry(16, 16, 360, 120);
    parameterBox_->setAutoFillBackground(true);
    AddLabel(parameterBox_, "Maximum star radius", 16, 32, 180);
    radiusSpin_ = new QSpinBox(parameterBox_);
    radiusSpin_->setObjectName("RadiusSpin");
    radiusSpin_->setRange(1, 10);
    radiusSpin_->setValue(5);
    radiusSpin_->setGeometry(200, 30, 60, 24);
    setButton_ = new QPushButton("Set", parameterBox_);
    setButton_->setObjectName("SetButton");
    setButton_->setGeometry(16, 76, 75, 28);
    parameterBox_->hide();
    connect(setButton_, &QPushButton::clicked, this, &TStar_Menue::SetButtonClick);
}

void TStar_Menue::BuildProgressBoxes(QWidget* client)
{
    equivalentBox_ = new QGroupBox("Equivalent taxa", client);
    equivalentBox_->setObjectName("EquivalentTaxaBox");
    equivalentBox_->setGeometry(16, 16, 520, 100);
    AddLabel(equivalentBox_, "Progress so far", 16, 30, 220);
    equivalentGauge_ = AddGauge(equivalentBox_, "Gauge1", 250, 30, 240);
    AddLabel(equivalentBox_, "Equivalent taxa so far", 16, 64, 220);
    equivalentCount_ = AddDisplay(equivalentBox_, "EquivalentTaxaEdit", 250, 62);
    equivalentBox_->hide();

    mediansBox_ = new QGroupBox("Potential median vectors", client);
    mediansBox_->setObjectName("PotentialMediansBox");
    mediansBox_->setGeometry(16, 130, 520, 100);
    AddLabel(mediansBox_, "Examination of sequence number", 16, 30, 230);
    examinedSequence_ = AddDisplay(mediansBox_, "ExaminedSequenceEdit", 250, 28);
    AddLabel(mediansBox_, "Potential median vectors so far", 16, 64, 230);
    potentialMedianCount_ = AddDisplay(mediansBox_, "PotentialMediansEdit", 250, 62);
    mediansBox_->hide();

    cliquesBox_ = new QGroupBox("Cliques", client);
    cliquesBox_->setObjectName("CliquesBox");
    cliquesBox_->setGeometry(16, 244, 520, 100);
    AddLabel(cliquesBox_, "Number of cliques", 16, 30, 230);
    cliqueCount_ = AddDisplay(cliquesBox_, "CliqueCountEdit", 250, 28);
    AddLabel(cliquesBox_, "Checking clique number", 16, 64, 230);
    checkingClique_ = AddDisplay(cliquesBox_, "CheckingCliqueEdit", 250, 62);
    cliquesBox_->hide();
}

void TStar_Menue::ConnectProgress()
{
    StarContractionProgress& p = sc_.Progress;
    auto number = [this](QLineEdit* display, QGroupBox* box) {
        return [this, display, box](int value) {
            display->setText(Latin1(RightAlignedNumber(value, 4)));
            RepaintDuringCalculation({box});
        };
    };
    p.onStep = [this](int step) { ShowStep(step); };
    p.onIdenticalProgress = [this](int percent) {
        equivalentGauge_->setValue(std::min(percent, 100));
        RepaintDuringCalculation({equivalentBox_});
    };
    p.onIdenticalCount = number(equivalentCount_, equivalentBox_);
    p.onExaminedSequence = number(examinedSequence_, mediansBox_);
    p.onPotentialMedians = number(potentialMedianCount_, mediansBox_);
    p.onCliqueCount = number(cliqueCount_, cliquesBox_);
    p.onCheckingClique = number(checkingClique_, cliquesBox_);
}

// Each box is visible during its own step only: 1 equivalent taxa, 2 potential median vectors,
// 3 cliques; 0 hides them all.
void TStar_Menue::ShowStep(int step)
{
    QGroupBox* boxes[] = {equivalentBox_, mediansBox_, cliquesBox_};
    for (int k = 0; k < 3; ++k) {
        QGroupBox* box = boxes[k];
        if (k + 1 == step) {
            for (QLineEdit* display : box->findChildren<QLineEdit*>())
                display->clear();
            for (QProgressBar* gauge : box->findChildren<QProgressBar*>())
                gauge->setValue(0);
            box->show();
        } else {
            box->hide();
        }
    }
    RepaintDuringCalculation({centralWidget()});
}

void TStar_Menue::SetMenus(bool enabled)
{
    file_->setEnabled(enabled);
    parameters_->setEnabled(enabled);
    calculation_->setEnabled(enabled);
    help_->menuAction()->setEnabled(enabled);
}

// ---- opening ----

void TStar_Menue::File1Click()
{
    FileDialogRequest request;
    request.caption = "Please specify the file that should be contracted";
    request.filter = kStarContractionOpenFilter;
    const auto name = AskFileName(request);
    if (!name)
        return;
    const std::optional<VcfSelection> calls = AskVcfSelection(this, *name);
    if (!calls)
        return;
    const VcfSelectionScope selection(*calls);
    if (!sc_.OpenDataFile(*name)) {
        // A failed Phylip or Nexus translation only ends the opening; a reading error hides
        // the form.
        if (!sc_.TranslationFailed)
            Exit1Click();
        return;
    }
    ShowDataFile(*name, sc_.Data);
    calculation_->setEnabled(sc_.CanCalculate());
    parameters_->setEnabled(sc_.CanCalculate());
}

// ---- parameters ----

void TStar_Menue::Parameters1Click()
{
    file_->setEnabled(false);
    parameters_->setEnabled(false);
    calculation_->setEnabled(false);
    radiusSpin_->setValue(sc_.StarRadius);
    parameterBox_->show();
    parameterBox_->raise();
    radiusSpin_->setFocus();
}

void TStar_Menue::SetButtonClick()
{
    sc_.StarRadius = radiusSpin_->value();
    parameterBox_->hide();
    file_->setEnabled(true);
    parameters_->setEnabled(true);
    calculation_->setEnabled(true);
}

// ---- the calculation ----

void TStar_Menue::Calculation1Click()
{
    if (isCalculating() || !calculation_->isEnabled() || !sc_.CanCalculate())
        return;
    const auto protocol = AskProtocolFileName(sc_.ProtocolFileNameFor());
    if (!protocol)
        return;
    SetMenus(false);
    const bool finished = RunCalculation([&] {
        sc_.Calculate(*protocol, [this] { return AskStarContractionResultFileName(sc_.ResultFileNameFor()); });
    });
    if (!finished)
        return;  // the form was closed meanwhile; nothing was written
    ShowStep(0);
    SetMenus(true);
    // The calculation consumed the data set: the next one needs a newly opened file.
    parameters_->setEnabled(sc_.CanCalculate());
    calculation_->setEnabled(sc_.CanCalculate());
}

// ---- help and exit ----

void TStar_Menue::About1Click()
{
    ShowMessage(kStarContractionHelpText);
}

void TStar_Menue::Weblink1Click()
{
    OpenLiteraturePage(kStarContractionLiteraturePage);
}

void TStar_Menue::Exit1Click()
{
    if (isCalculating()) {
        close();  // asks the calculation to stop; the form hides once it has
        return;
    }
    setWindowState(windowState() | Qt::WindowMinimized);
    hide();
}

void TStar_Menue::closeEvent(QCloseEvent* event)
{
    if (isCalculating()) {
        CalculationForm::closeEvent(event);
        return;
    }
    // The form is kept: closing it hides it.
    event->ignore();
    Exit1Click();
}
