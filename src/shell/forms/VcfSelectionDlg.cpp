/*
 * Lets a user narrow a VCF to a region and a set of samples before it is opened. AskVcfSelection
 * reads the header, fills the dialog from it, runs it modally and turns the controls into a
 * VcfSelection. The tick marks in the sample list are the only record of the chosen samples: the
 * buttons and a loaded list file change them, and the count label, the OK check and the result are
 * worked out from them afresh. Cancelling gives an empty optional, while "no restriction" is a
 * default VcfSelection.
 */
#include "shell/forms/VcfSelectionDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/Platform.h"

namespace {

// Maps each byte to one character, so that toLatin1 in Selection gives back the same bytes the
// header held, even for names outside ASCII.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Both the first entry of the region box and the text Selection compares with, so the two must
// stay the same string.
const char* const kAllSites = "All sites";

}  // namespace

TVcfSelectionDlg::TVcfSelectionDlg(const std::string& fileName, const VcfHeaderSummary& header, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("VcfSelectionDlg");
    setWindowTitle("Open variant calls");
    setFixedSize(430, 420);
    // Either kind of slash ends the folder part: "data/run1.vcf" shows as "run1.vcf". Without a
    // slash the name is taken from position 0.
    const size_t slash = fileName.find_last_of("/\\");
    auto* fileLabel = new QLabel(latin1("File: " + fileName.substr(slash == std::string::npos ? 0 : slash + 1) + " (" +
                                        std::to_string(header.Samples.size()) + " samples)"),
                                 this);
    fileLabel->setGeometry(20, 14, 390, 20);

    (new QLabel("Region", this))->setGeometry(20, 50, 120, 20);
    RegionCombo = new QComboBox(this);
    RegionCombo->setObjectName("RegionCombo");
    RegionCombo->setGeometry(150, 46, 260, 26);
    RegionCombo->setEditable(true);
    // The box is editable so that a stretch can be typed. Pressing Enter there must not add the
    // typed text to the list of chromosomes.
    RegionCombo->setInsertPolicy(QComboBox::NoInsert);
    // The first item added to an empty box becomes the current one, which makes all sites the
    // default.
    RegionCombo->addItem(kAllSites);
    for (const auto& chromosome : header.Chromosomes)
        RegionCombo->addItem(latin1(chromosome));
    RegionCombo->lineEdit()->setPlaceholderText("CHR, CHR:FROM-TO or CHR:FROM-");
    auto* hint = new QLabel("A chromosome, or CHR:FROM-TO (positions from 1, both included).", this);
    hint->setGeometry(150, 74, 260, 34);
    hint->setWordWrap(true);

    (new QLabel("Samples", this))->setGeometry(20, 114, 120, 20);
    SampleList = new QListWidget(this);
    SampleList->setObjectName("SampleList");
    SampleList->setGeometry(150, 114, 260, 200);
    for (const auto& sample : header.Samples) {
        // Giving the list as parent appends the item and hands it to the list, so the rows keep
        // the order of the header's samples.
        auto* item = new QListWidgetItem(latin1(sample), SampleList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Connected only after the rows are filled and ticked: showCount writes to CountLabel, which
    // is still null at this point.
    connect(SampleList, &QListWidget::itemChanged, this, [this] { showCount(); });
    auto* allBtn = new QPushButton("&All", this);
    allBtn->setObjectName("AllBtn");
    allBtn->setGeometry(20, 250, 110, 28);
    connect(allBtn, &QPushButton::clicked, this, [this] { SetAllSamples(true); });
    auto* noneBtn = new QPushButton("&None", this);
    noneBtn->setObjectName("NoneBtn");
    noneBtn->setGeometry(20, 284, 110, 28);
    connect(noneBtn, &QPushButton::clicked, this, [this] { SetAllSamples(false); });
    auto* loadBtn = new QPushButton("&Load list...", this);
    loadBtn->setObjectName("LoadListBtn");
    loadBtn->setToolTip("Tick the samples a text file names, one a line (as bcftools -S takes them)");
    loadBtn->setGeometry(20, 216, 110, 28);
    connect(loadBtn, &QPushButton::clicked, this, [this] { LoadListBtnClick(); });
    CountLabel = new QLabel(this);
    CountLabel->setObjectName("CountLabel");
    CountLabel->setGeometry(150, 320, 260, 20);
    showCount();

    auto* okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("OKBtn");
    okBtn->setGeometry(220, 376, 90, 30);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    auto* cancelBtn = new QPushButton("Cancel", this);
    cancelBtn->setObjectName("CancelBtn");
    cancelBtn->setGeometry(320, 376, 90, 30);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TVcfSelectionDlg::SetAllSamples(bool ticked)
{
    for (int k = 0; k < SampleList->count(); ++k)
        SampleList->item(k)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    showCount();
}

namespace {

std::string baseName(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of("/\\");
    return fileName.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Names for a message: the first ten, then how many more.
std::string someNames(const std::vector<std::string>& names)
{
    // Twelve names give the first ten followed by " and 2 more"; exactly ten give no such ending.
    constexpr size_t Shown = 10;
    std::string text;
    for (size_t k = 0; k < names.size() && k < Shown; ++k)
        text += (k ? ", " : "") + names[k];
    if (names.size() > Shown)
        text += " and " + std::to_string(names.size() - Shown) + " more";
    return text;
}

}  // namespace

void TVcfSelectionDlg::LoadSampleList(const std::string& listFile)
{
    std::vector<std::string> names;
    std::string error;
    if (!ReadVcfSampleList(listFile, names, error)) {
        ShowMessage("The sample list cannot be loaded: " + error + ".");
        return;
    }
    std::vector<std::string> unknown;
    std::vector<int> listed;
    for (const std::string& name : names) {
        // The case must match too, so "s1" does not tick "S1". If several rows bear the name, the
        // first one found is taken.
        const auto found = SampleList->findItems(latin1(name), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found.isEmpty())
            unknown.push_back(name);
        else
            listed.push_back(SampleList->row(found.front()));
    }
    const std::string list = "\"" + baseName(listFile) + "\"";
    // Tested before any tick is touched, so a list that matches nothing leaves the earlier choice
    // in place.
    if (listed.empty()) {
        ShowMessage("None of the " + std::to_string(names.size()) + " samples in " + list +
                    " is in the file: " + someNames(unknown) + ". The choice is unchanged.");
        return;
    }
    // Keeps itemChanged from recounting at every row while the ticks are reset, which is why
    // showCount is called by hand below.
    const QSignalBlocker quiet(SampleList);
    for (int k = 0; k < SampleList->count(); ++k)
        SampleList->item(k)->setCheckState(Qt::Unchecked);
    // Runs after all rows are cleared, so only listed samples end up ticked. A name listed twice
    // just ticks its row again.
    for (int row : listed)
        SampleList->item(row)->setCheckState(Qt::Checked);
    showCount();
    if (!unknown.empty())
        ShowMessage(std::to_string(unknown.size()) + " of the " + std::to_string(names.size()) + " samples in " + list +
                    (unknown.size() == 1 ? " is" : " are") + " not in the file and left out: " + someNames(unknown) +
                    ".");
}

void TVcfSelectionDlg::LoadListBtnClick()
{
    FileDialogRequest request;
    request.caption = "Load sample list";
    request.filter = "Sample lists (*.txt)|*.txt|All files (*.*)|*.*";
    // Without a chosen file nothing is loaded and the ticks stay as they are.
    if (const auto chosen = AskFileName(request))
        LoadSampleList(*chosen);
}

void TVcfSelectionDlg::showCount()
{
    int ticked = 0;
    for (int k = 0; k < SampleList->count(); ++k)
        ticked += SampleList->item(k)->checkState() == Qt::Checked ? 1 : 0;
    CountLabel->setText(QString("%1 of %2 samples chosen").arg(ticked).arg(SampleList->count()));
}

VcfSelection TVcfSelectionDlg::Selection() const
{
    VcfSelection selection;
    // Typed text is passed on with only the outer blanks removed; its form is not checked here.
    const std::string region = RegionCombo->currentText().trimmed().toLatin1().toStdString();
    if (region != kAllSites)
        selection.Region = region;
    std::vector<std::string> ticked;
    for (int k = 0; k < SampleList->count(); ++k)
        if (SampleList->item(k)->checkState() == Qt::Checked)
            ticked.push_back(SampleList->item(k)->text().toLatin1().toStdString());
    // With 3 of 5 ticked the three names are passed on; with 5 of 5 Samples stays at its default,
    // meaning no restriction. With none ticked the names would be empty as well, a state
    // OKBtnClick does not accept.
    if (static_cast<int>(ticked.size()) < SampleList->count())
        selection.Samples = std::move(ticked);
    return selection;
}

void TVcfSelectionDlg::OKBtnClick()
{
    if (SampleList->count() == 0) {  // the reading says what the file lacks
        accept();
        return;
    }
    // One ticked row is enough, so the search ends at the first. If none is found, the dialog
    // stays open after the message.
    for (int k = 0; k < SampleList->count(); ++k)
        if (SampleList->item(k)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    ShowMessage("Please choose at least one sample.");
}

std::optional<VcfSelection> AskVcfSelection(QWidget* parent, const std::string& fileName)
{
    if (!IsVcfFileName(fileName))
        return VcfSelection();
    VcfHeaderSummary header;
    std::string error;
    // A file whose header cannot be read is opened as it is: the reading then says why.
    if (!ReadVcfHeader(fileName, header, error))
        return VcfSelection();
    TVcfSelectionDlg dialog(fileName, header, parent);
    // An empty optional tells the caller not to open the file, unlike the default selections
    // returned above, which let the opening go on.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Selection();
}
