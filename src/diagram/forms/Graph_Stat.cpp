#include "diagram/forms/Graph_Stat.h"

#include "platform/Platform.h"
#include "platform/RunState.h"
#include "shell/forms/FormScaling.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TGraph_Stat* Graph_Stat = nullptr;

namespace {

struct LabelNames {
    const char* caption;
    const char* value;
};
// In the order of NetworkStatistics::Rows().
const LabelNames kLabels[] = {
    {"Label1", "Mutationen_ohne_Torso"}, {"LblTorsoMut", "LblEstMutationsTorso"},
    {"LblSteinerMut", "LblEstMutations"}, {"Label9", "LblSteinerLength"},
    {"Label4", "Number_Taxa"},           {"Label5", "Active_taxa"},
    {"Label6", "Number_Haplotypes"},     {"Label7", "Active_haplotypes"},
};

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TGraph_Stat::TGraph_Stat(QWidget* parent, QSize screen) : CompanionWindow(parent)
{
    setObjectName("Graph_Stat");
    setWindowTitle("Statistics");
    setFont(QFont("Arial", 10));
    // No minimise button: the window is closed, not put aside.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    // The captions as shown before any diagram: those of a network that is not an MP result.
    const std::vector<StatisticsRow> rows = NetworkStatistics().Rows();
    for (size_t k = 0; k < std::size(kLabels); ++k) {
        auto* caption = new QLabel(Latin1(rows[k].caption), this);
        caption->setObjectName(kLabels[k].caption);
        caption->setGeometry(16, 14 + 26 * static_cast<int>(k), 430, 22);
        auto* value = new QLabel(this);
        value->setObjectName(kLabels[k].value);
        value->setGeometry(450, 14 + 26 * static_cast<int>(k), 70, 22);
        captions_.push_back(caption);
        values_.push_back(value);
    }
    QFont bold = captions_[2]->font();
    bold.setBold(true);
    captions_[2]->setFont(bold);

    auto* listCaption = new QLabel("Maximum number of mutations at character", this);
    listCaption->setObjectName("Label8");
    listCaption->setWordWrap(true);
    listCaption->setGeometry(530, 8, 170, 40);
    characterMutations_ = new QListWidget(this);
    characterMutations_->setObjectName("Character_mutations");
    characterMutations_->setGeometry(530, 50, 160, 200);

    exportBtn_ = new QPushButton("&Export", this);
    exportBtn_->setObjectName("ExportBtn");
    exportBtn_->setGeometry(200, 250, 110, 32);
    connect(exportBtn_, &QPushButton::clicked, this, [this] { ExportBtnClick(); });
    exitBtn_ = new QPushButton("&Close", this);
    exitBtn_->setObjectName("ExitBtn");
    exitBtn_->setGeometry(330, 250, 110, 32);
    connect(exitBtn_, &QPushButton::clicked, this, [this] { ExitBtnClick(); });

    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), screen.isValid() ? screen : ScreenSizeForScaling());
}

void TGraph_Stat::ShowFor(QWidget* drawingForm, const TDrawNetwork_Diagramm* diagram)
{
    ShowBeside(drawingForm);
    FormShow(diagram);
}

void TGraph_Stat::FormShow(const TDrawNetwork_Diagramm* diagram)
{
    characterMutations_->clear();
    if (!diagram) {
        statistics_.reset();
        for (QLabel* value : values_)
            value->clear();
        exportBtn_->setEnabled(false);
        return;
    }
    // Shows the long-link warning first when links were cut.
    statistics_ = ComputeStatistics(*diagram);
    const std::vector<StatisticsRow> rows = statistics_->Rows();
    for (size_t k = 0; k < values_.size() && k < rows.size(); ++k) {
        captions_[k]->setText(Latin1(rows[k].caption));
        values_[k]->setText(Latin1(rows[k].value));
    }
    for (const std::string& line : statistics_->CharacterLines())
        characterMutations_->addItem(Latin1(line));
    exportBtn_->setEnabled(true);
}

void TGraph_Stat::ExportBtnClick()
{
    if (!statistics_)
        return;
    FileDialogRequest request;
    request.filter = "Tessara statistics (*.sta)|*.sta";
    request.initialName = "Noname.sta";
    request.save = true;
    const std::optional<std::string> chosen = AskFileName(request);
    if (!chosen)
        return;
    std::string fileName = *chosen;
    ForceExtension("sta", fileName);
    // The save dialog asked about the name the user typed; a different file that the extension
    // leads to is not replaced without asking.
    if (fileName != *chosen && QFileInfo::exists(QFile::decodeName(fileName.c_str())) &&
        !AskYesNo("The file " + fileName + " already exists. Do you want to replace it?"))
        return;
    ExportStatistics(*statistics_, fileName);
}

void TGraph_Stat::ExitBtnClick()
{
    close();
}

void TGraph_Stat::ClearList()
{
    characterMutations_->clear();
}

void ShowStatistics(QWidget* drawingForm, const TDrawNetwork_Diagramm* diagram)
{
    if (!Graph_Stat)
        Graph_Stat = new TGraph_Stat;
    Graph_Stat->ShowFor(drawingForm, diagram);
}
