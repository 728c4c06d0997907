#include "shell/forms/File_selection.h"

#include "platform/Platform.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

const std::array<DataTypeChoice, 7>& DataTypeChoices()
{
    // Nucleotide data carries the code "multistate": the editors and readers know no other.
    static const std::array<DataTypeChoice, 7> choices{{
        {"DNA Nucleotide data", "multistate"},
        {"Binary data", "binary"},
        {"Amino acid data", "amino"},
        {"Endonuclease (RFLP) data", "rflp"},
        {"Y-STR data", "ychrom"},
        {"Autosomal-STR data", "autosomal"},
        {"Mixed data (DNA/STR/RFLP)", "mixed"},
    }};
    return choices;
}

const char* const kFileSelectionHelp =
    "The network methods are designed to deliver tree-like networks for non-recombining biomolecules. "
    "In contrast, recombining biomolecules will deliver high-dimensional networks which will typically be "
    "difficult to interpret."
    "\r\r"
    "DNA OR AMINO ACID SEQUENCES: Proceed directly to the appropriate menu."
    "\r\r"
    "PCR-TYPED STR DATA: Mind that any complex STR must be resolved into its mutational subcomponents (e.g. "
    "human DYS 389I and DYS389II cannot be entered as they together comprise 4 independently mutating "
    "DNA-stretches)."
    "\r\r"
    "RFLP DATA: A multiple RFLP site (a site that can be gained or lost by mutations at different positions "
    "of its recognition sequence) must be resolved into its independently mutating sites, or be given a lower "
    "or zero weight in the Calculation menu (see Bandelt et al. 1995, Genetics 141: 743-753)."
    "\r\r"
    "LANGUAGE DATA: Enter language data through the amino acid menu. Network analyses of languages are "
    "experimental and may need much tuning of character weights and parameters (see Forster and Toth 2003, "
    "PNAS 100: 9079-9084, and the tutorial on our web site).";

TFile_selection::TFile_selection(QWidget* parent, QSize screen) : QDialog(parent)
{
    setObjectName("File_selection");
    setWindowTitle("File selection");
    setFont(QFont("Arial", 12));

    auto* group = new QGroupBox("File specification", this);
    auto* groupLayout = new QVBoxLayout(group);
    dataTypeGroup_ = new QButtonGroup(this);
    for (size_t i = 0; i < dataTypeButtons_.size(); ++i) {
        auto* button = new QRadioButton(DataTypeChoices()[i].caption, group);
        dataTypeGroup_->addButton(button, static_cast<int>(i));
        groupLayout->addWidget(button);
        dataTypeButtons_[i] = button;
    }
    dataTypeButtons_[0]->setChecked(true);

    // The mode sits in two radio buttons of their own group that the user never sees.
    createButton_ = new QRadioButton("Create", this);
    modifyButton_ = new QRadioButton("Modify", this);
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->addButton(createButton_);
    modeGroup->addButton(modifyButton_);
    createButton_->setChecked(true);
    createButton_->hide();
    modifyButton_->hide();

    continueButton_ = new QPushButton("Continue", this);
    exitButton_ = new QPushButton("Exit", this);
    helpButton_ = new QPushButton("&Help", this);
    continueButton_->setDefault(true);
    connect(continueButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton_, &QPushButton::clicked, this, &TFile_selection::HelpButtonClick);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(continueButton_);
    buttons->addWidget(exitButton_);
    buttons->addWidget(helpButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    // Let pending repaints happen before the form takes its size for this screen.
    ProcessMessages();
    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), screen);
}

void TFile_selection::SetDataType(const std::string& code)
{
    for (size_t i = 0; i < dataTypeButtons_.size(); ++i)
        if (code == DataTypeChoices()[i].code)
            dataTypeButtons_[i]->setChecked(true);
}

std::string TFile_selection::GetDataType() const
{
    const int checked = dataTypeGroup_->checkedId();
    return checked < 0 ? std::string() : std::string(DataTypeChoices()[static_cast<size_t>(checked)].code);
}

void TFile_selection::SetCreateMode(bool create)
{
    // An exclusive group cannot uncheck its checked button; checking the other one does that.
    (create ? createButton_ : modifyButton_)->setChecked(true);
}

bool TFile_selection::GetCreateMode() const
{
    return createButton_->isChecked();
}

void TFile_selection::HelpButtonClick()
{
    ShowMessage(kFileSelectionHelp);
}
