#include "calc/forms/RM_Menue.h"
#include "shell/forms/VcfSelectionDlg.h"

#include "data/NumberFormat.h"
#include "platform/Platform.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

const char* const kReducedMedianOpenFilter =
    "DNA data files (*.rdf)|*.rdf|RFLP data files (*.tor)|*.tor|Y-chromosomal data files (*.ych)|*.ych|"
    "Star contraction output files (*.sco)|*.sco|Sequential Phylip file (*.phy)|*.phy|"
    "Sequential Nexus file (*.nex)|*.nex|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa"
    "|Variant calls (*.vcf *.vcf.gz *.bcf)|*.vcf;*.vcf.gz;*.bcf|All files (*)|*";

const char* const kReducedMedianHelpText =
    "REDUCED-MEDIAN NETWORKS\r\r"
    "The reduced-median method works on binary data (two states per character; nucleotide data are "
    "recoded automatically where every position shows at most two bases). Two characters are "
    "incompatible when all four combinations of their states occur. Such conflicts are resolved, one "
    "per round, by splitting a character into two, i.e. by assuming a parallel mutation, as long as the "
    "split is supported by the character weights and the frequencies of the taxa. The split data then "
    "yield the median network, which contains every sequence whose states at each pair of characters "
    "occur together in some taxon, and its links.\r\r"
    "The REDUCTION THRESHOLD r decides how much weight must speak for a split: a character is split when "
    "the weights of the characters that agree with the split reach r times its own weight. The default "
    "r = 2 resolves the conflicts of fast characters; a higher r keeps more reticulations in the network.\r\r"
    "RECOMMENDED PROCEDURE\r"
    "1. Open a binary data file (or a nucleotide file that can be recoded).\r"
    "2. Check the character weights (Parameters, Weighting).\r"
    "3. Calculate with the threshold 2 and draw the network (main menu, Draw network).\r"
    "4. If the network is too complex, apply the frequency>1 criterion or lower the weights of "
    "fast-mutating characters; if it is too simple, raise the threshold.\r"
    "5. The split data file (.rmf) can be given to the median-joining method for a final network.\r\r"
    "Reference: Bandelt H-J, Forster P, Sykes BC, Richards MB (1995) Mitochondrial portraits of human "
    "populations using median networks. Genetics 141:743-753.";

const char* const kReducedMedianLiteraturePage = "https://doi.org/10.1093/genetics/141.2.743";

namespace {
const char* const kFrequencyFirstCaption = "F&requency >1 criterion: inactive";
const char* const kFrequencyActive = "F&requency>1 criterion: active";
const char* const kFrequencyInactive = "F&requency>1 criterion: inactive";

// The caption keeps its access key T after the value changes, so that the item stays
// reachable from the keyboard.
QString ThresholdCaption(const std::string& value)
{
    return Latin1("Change reduction &threshold (currently " + value + ")");
}

std::string RightAligned(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
}  // namespace

TRM_Menue::TRM_Menue(QSize screen)
    : CalculationForm("RM_Menue", "Reduced Median", QSize(kDesignWidth, kDesignHeight), screen)
{
    BuildMenu();
    QWidget* client = centralWidget();
    weighting_ = new WeightingBox(WeightingBox::LineAfterEdit::ActualWeight, client);
    weighting_->move(16, 16);
    connect(weighting_, &WeightingBox::closed, this, [this] { SetEditingMenus(true); });
    BuildThresholdBox(client);
    BuildProgressBoxes(client);
    ConnectProgress();
    ScaleToScreen();
}

TRM_Menue::~TRM_Menue() = default;

void TRM_Menue::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    file_ = AddMenu(bar, "&File", "File1");
    open_ = AddMenuItem(file_, "&Open", "Open1", [this] { Open1Click(); });

    parameters_ = AddMenu(bar, "&Parameters", "Parameters1");
    weighting1_ = AddMenuItem(parameters_, "&Weighting", "weighting1", [this] { weighting1Click(); });
    changeThreshold_ = AddMenuItem(parameters_, "Change reduction &threshold (currently 2.00)", "Change_Threshold",
                                   [this] { Change_ThresholdClick(); });
    frequency_ = AddMenuItem(parameters_, kFrequencyFirstCaption, "Frequency_criterion",
                             [this] { Frequency_criterionClick(); });

    calculation_ = AddMenuBarItem(bar, "&Calculation", "Calculation1", [this] { Calculation1Click(); });

    help_ = AddMenu(bar, "&Help", "Help1");
    about_ = AddMenuItem(help_, "&About", "About1", [this] { About1Click(); });
    weblink_ = AddMenuItem(help_, "&Weblink", "Weblink1", [this] { Weblink1Click(); });

    exit_ = AddMenuBarItem(bar, "&Exit", "Exit1", [this] { Exit1Click(); });


    parameters_->menuAction()->setEnabled(false);
    calculation_->setEnabled(false);
}

void TRM_Menue::BuildThresholdBox(QWidget* client)
{
    thresholdBox_ = new QGroupBox("Threshold", client);
    thresholdBox_->setObjectName("ThresholdBox");
    thresholdBox_->setGeometry(16, 16, 400, 150);
    thresholdBox_->setAutoFillBackground(true);
    AddLabel(thresholdBox_, "Reduction threshold", 16, 32, 180);
    thresholdEdit_ = new QLineEdit(thresholdBox_);
    thresholdEdit_->setObjectName("ThresholdEdit");
    thresholdEdit_->setGeometry(200, 30, 70, 24);
    generateLinks_ = new QCheckBox("Generate list of links (out file for drawing)", thresholdBox_);
    generateLinks_->setObjectName("ChkGenerateLinks");
    generateLinks_->setGeometry(16, 68, 370, 24);
    generateLinks_->setChecked(true);
    thresholdOk_ = new QPushButton("OK", thresholdBox_);
    thresholdOk_->setObjectName("Threshold_ok_button");
    thresholdOk_->setGeometry(16, 108, 75, 28);
    thresholdBox_->hide();
    connect(thresholdEdit_, &QLineEdit::editingFinished, this, &TRM_Menue::ThresholdEditExit);
    connect(thresholdOk_, &QPushButton::clicked, this, &TRM_Menue::Threshold_ok_buttonClick);
}

void TRM_Menue::BuildProgressBoxes(QWidget* client)
{
    splitResults_ = new QGroupBox("Split results", client);
    splitResults_->setObjectName("SplitResults");
    splitResults_->setGeometry(16, 16, 400, 100);
    AddLabel(splitResults_, "Round", 16, 30, 120);
    splitRounds_ = AddDisplay(splitResults_, "SplitRounds", 160, 28);
    AddLabel(splitResults_, "Splitting site", 16, 64, 120);
    splitSite_ = AddDisplay(splitResults_, "SplitSite", 160, 62, 120);
    splitResults_->hide();

    medianBox_ = new QGroupBox("Median network generation", client);
    medianBox_->setObjectName("MedianBox");
    medianBox_->setGeometry(16, 130, 560, 230);
    AddLabel(medianBox_, "Progress", 16, 32, 100);
    progress_ = AddGauge(medianBox_, "Progress", 120, 32, 300);
    lblMedians_ = AddLabel(medianBox_, "Median vectors generated so far: 0", 16, 68, 400);
    lblMedians_->setObjectName("LblMedians");
    memo_ = new QPlainTextEdit(medianBox_);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setGeometry(16, 104, 528, 110);
    memo_->setPlainText(
        "On Windows XP computers it is recommended NOT to move the mouse \n"
        "or run other programs in parallel while the network calculation is in \n"
        "progress. Other Windows versions tested so far do not show this \n"
        "problem.");
    medianBox_->hide();
}

void TRM_Menue::ConnectProgress()
{
    ReducedMedianProgress& p = rm_.Progress;
    p.onSplitRound = [this](int round) {
        splitRounds_->setText(Latin1(RightAlignedNumber(round, 2)));
        RepaintDuringCalculation({splitResults_});
    };
    p.onSplittingSite = [this](const std::string& name) {
        splitSite_->setText(Latin1(name));
        RepaintDuringCalculation({splitResults_});
    };
    p.onStage = [this](const std::string& caption) {
        medianBox_->setTitle(Latin1(caption));
        progress_->setValue(0);
        medianBox_->show();
        medianBox_->raise();
    };
    p.onGauge = [this](int percent) {
        percent = std::min(percent, 100);
        if (percent != progress_->value()) {
            progress_->setValue(percent);
            RepaintDuringCalculation({medianBox_});
        }
    };
    p.onCount = [this](const std::string& text) {
        lblMedians_->setText(Latin1(text));
        RepaintDuringCalculation({medianBox_});
    };
}

void TRM_Menue::SetEditingMenus(bool enabled)
{
    file_->menuAction()->setEnabled(enabled);
    parameters_->menuAction()->setEnabled(enabled);
    calculation_->setEnabled(enabled);
}

// ---- opening ----

void TRM_Menue::Open1Click()
{
    frequency_->setText(kFrequencyInactive);
    rm_.FrequencyCriterion = false;
    rm_.ReductionThreshold = 2.0;
    rm_.GenerateLinks = true;
    generateLinks_->setChecked(true);
    rm_.TaxonCount = 0;
    changeThreshold_->setText(ThresholdCaption(FormatGeneral(rm_.ReductionThreshold, 4)));

    FileDialogRequest request;
    request.filter = kReducedMedianOpenFilter;
    const auto name = AskFileName(request);
    if (!name)
        return;
    const std::optional<VcfSelection> calls = AskVcfSelection(this, *name);
    if (!calls)
        return;
    const VcfSelectionScope selection(*calls);
    if (!rm_.OpenDataFile(*name)) {
        // A failed Phylip or Nexus translation only ends the opening; a reading error or a
        // failed binarisation (messages shown) closes the form.
        if (!rm_.TranslationFailed)
            Exit1Click();
        return;
    }
    ShowDataFile(*name, rm_.Data);
    const bool loaded = rm_.Data.SequenceCount() >= 1;
    parameters_->menuAction()->setEnabled(loaded);
    calculation_->setEnabled(loaded);
}

// ---- parameters ----

void TRM_Menue::weighting1Click()
{
    SetEditingMenus(false);
    weighting_->Open(rm_.Data);
}

void TRM_Menue::Change_ThresholdClick()
{
    SetEditingMenus(false);
    thresholdEdit_->setText(Latin1(RightAligned(FormatFixed(rm_.ReductionThreshold, 2), 4)));
    thresholdBox_->show();
    thresholdBox_->raise();
    thresholdEdit_->setFocus();
    thresholdEdit_->selectAll();
}

void TRM_Menue::ThresholdEditExit()
{
    // The message about a text that is not a number takes the focus from the edit, which
    // would report its leaving a second time.
    if (thresholdBox_->isHidden() || leavingThreshold_)
        return;
    leavingThreshold_ = true;
    thresholdEdit_->setModified(false);
    // A text that is not a number is refused with a message and leaves r as it was.
    ParseReductionThreshold(thresholdEdit_->text().toLatin1().toStdString(), rm_.ReductionThreshold);
    leavingThreshold_ = false;
    changeThreshold_->setText(ThresholdCaption(RightAligned(FormatFixed(rm_.ReductionThreshold, 2), 4)));
}

void TRM_Menue::Threshold_ok_buttonClick()
{
    if (thresholdEdit_->isModified())
        ThresholdEditExit();
    SetEditingMenus(true);
    thresholdBox_->hide();
    rm_.GenerateLinks = generateLinks_->isChecked();
}

void TRM_Menue::Frequency_criterionClick()
{
    rm_.FrequencyCriterion = !rm_.FrequencyCriterion;
    frequency_->setText(rm_.FrequencyCriterion ? kFrequencyActive : kFrequencyInactive);
}

// ---- the calculation ----

void TRM_Menue::Calculation1Click()
{
    if (isCalculating() || !calculation_->isEnabled())
        return;
    SetEditingMenus(false);
    help_->menuAction()->setEnabled(false);
    exit_->setEnabled(false);
    if (rm_.Data.SequenceCount() > 0) {
        splitRounds_->clear();
        splitSite_->clear();
        splitResults_->show();
        splitResults_->raise();
        const bool finished = RunCalculation([this] {
            rm_.Calculate([this] { return AskSplitFileName(rm_.SplitFileNameFor()); },
                          [this] { return AskReducedMedianResultFileName(rm_.ResultFileNameFor()); });
        });
        if (!finished)
            return;  // the form was closed meanwhile
    }
    exit_->setEnabled(true);
    Exit1Click();
}

// ---- help and exit ----

void TRM_Menue::About1Click()
{
    ShowMessage(kReducedMedianHelpText);
}

void TRM_Menue::Weblink1Click()
{
    OpenLiteraturePage(kReducedMedianLiteraturePage);
}

void TRM_Menue::Exit1Click()
{
    close();
}
