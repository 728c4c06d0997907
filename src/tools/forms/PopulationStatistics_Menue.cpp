#include "tools/forms/PopulationStatistics_Menue.h"
#include "shell/forms/VcfSelectionDlg.h"
#include "shell/forms/TraitColumnsDlg.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/umwandl.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {

const char* const kDataFilter =
    "DNA data Files (*.rdf)|*.rdf|Amino acid data files (*.ami)|*.ami"
    "|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa|Phylip files (*.phy)|*.phy|Nexus files (*.nex)|*.nex"
    "|Variant calls (*.vcf *.vcf.gz *.bcf)|*.vcf;*.vcf.gz;*.bcf"
    "|RFLP data files (*.tor)|*.tor|Y-chromosomal data files (*.ych)|*.ych|All files (*)|*";
const char* const kTraitsFilter = "Traits tables (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|NEXUS traits (*.nex)|*.nex";

// The file name without its directory, for the labels.
QString shownName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return QString::fromLatin1(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string withExtension(std::string name, const char* extension)
{
    ForceExtension(extension, name);
    return name;
}

}  // namespace

TPopulationStatistics_Menue::TPopulationStatistics_Menue(QSize screen, QWidget* parent) : QMainWindow(parent)
{
    setObjectName("PopulationStatistics_Menue");
    setWindowTitle("Population statistics");
    QFont font("Arial");
    setFont(font);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    buildMenu();

    dataLabel_ = new QLabel("Data file: none", central);
    dataLabel_->setGeometry(20, 12, 560, 22);
    traitsLabel_ = new QLabel("Traits: none", central);
    traitsLabel_->setGeometry(20, 38, 560, 22);
    auto* permutationsLabel = new QLabel("Permutations", central);
    permutationsLabel->setGeometry(600, 12, 100, 22);
    permutations_ = new QSpinBox(central);
    permutations_->setRange(0, 1000000);
    permutations_->setValue(PopulationOptions().Permutations);
    permutations_->setGeometry(700, 10, 110, 26);
    auto* seedLabel = new QLabel("Seed", central);
    seedLabel->setGeometry(600, 40, 100, 22);
    seed_ = new QSpinBox(central);
    seed_->setRange(0, 2147483647);
    seed_->setValue(static_cast<int>(PopulationOptions().Seed));
    seed_->setGeometry(700, 38, 110, 26);
    calculate_ = new QPushButton("&Calculate", central);
    calculate_->setGeometry(830, 10, 120, 54);
    connect(calculate_, &QPushButton::clicked, this, &TPopulationStatistics_Menue::CalculateClick);

    table_ = new QTableWidget(0, 2, central);
    table_->setHorizontalHeaderLabels({"Statistic", "Value"});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->setGeometry(20, 76, 930, 600);
    table_->setColumnWidth(0, 520);
    table_->horizontalHeader()->setStretchLastSection(true);
    const std::pair<QWidget*, const char*> names[] = {{dataLabel_, "DataLabel"},       {traitsLabel_, "TraitsLabel"},
                                                      {permutations_, "Permutations"}, {seed_, "Seed"},
                                                      {calculate_, "CalculateButton"}, {table_, "StatisticsTable"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(name);
    updateActions();
    ApplyScreenScaling(*this, QSize(1024, 768), screen);
}

TPopulationStatistics_Menue::~TPopulationStatistics_Menue() = default;

void TPopulationStatistics_Menue::buildMenu()
{
    QMenu* file = menuBar()->addMenu("&File");
    openData_ = file->addAction("&Open data file...");
    openTraits_ = file->addAction("Open &traits file...");
    removeTraits_ = file->addAction("&Remove traits");
    file->addSeparator();
    exportText_ = file->addAction("Export as &text...");
    exportCsv_ = file->addAction("Export as &CSV...");
    QMenu* edit = menuBar()->addMenu("&Edit");
    copy_ = edit->addAction("&Copy");
    copy_->setShortcut(QKeySequence::Copy);
    QAction* exit = menuBar()->addAction("E&xit");
    connect(openData_, &QAction::triggered, this, &TPopulationStatistics_Menue::OpenDataClick);
    connect(openTraits_, &QAction::triggered, this, &TPopulationStatistics_Menue::OpenTraitsClick);
    connect(removeTraits_, &QAction::triggered, this, &TPopulationStatistics_Menue::RemoveTraitsClick);
    connect(exportText_, &QAction::triggered, this, &TPopulationStatistics_Menue::ExportTextClick);
    connect(exportCsv_, &QAction::triggered, this, &TPopulationStatistics_Menue::ExportCsvClick);
    connect(copy_, &QAction::triggered, this, &TPopulationStatistics_Menue::CopyClick);
    connect(exit, &QAction::triggered, this, &QWidget::close);
}

void TPopulationStatistics_Menue::updateActions()
{
    const bool shown = !rows_.empty();
    copy_->setEnabled(shown);
    exportText_->setEnabled(shown);
    exportCsv_->setEnabled(shown);
    removeTraits_->setEnabled(hasTraits_);
    calculate_->setEnabled(data_ != nullptr && !computing_);
}

void TPopulationStatistics_Menue::OpenDataClick()
{
    FileDialogRequest request;
    request.filter = kDataFilter;
    const auto chosen = AskFileName(request);
    if (!chosen)
        return;
    const std::optional<VcfSelection> calls = AskVcfSelection(this, *chosen);
    if (!calls)
        return;
    const VcfSelectionScope selection(*calls);
    auto data = std::make_unique<Trdf_DataSet>();
    PopulationInput input;
    if (!ReadPopulationData(*chosen, *data, input))
        return;  // the reader has said why; what was shown stays
    data_ = std::move(data);
    input_ = input;
    inputName_ = *chosen;
    dataLabel_->setText("Data file: " + shownName(inputName_) +
                        (input_.DataFileName != inputName_ ? " (read as " + shownName(input_.DataFileName) + ")" : ""));
    CalculateClick();
}

void TPopulationStatistics_Menue::OpenTraitsClick()
{
    FileDialogRequest request;
    request.filter = kTraitsFilter;
    const auto chosen = AskFileName(request);
    if (!chosen)
        return;
    TraitTable table;
    std::string column;
    if (!LoadTraitsAskingColumns(this, *chosen, false, table, &column))
        return;
    traits_ = std::move(table);
    traitsName_ = *chosen;
    hasTraits_ = true;
    traitsLabel_->setText("Traits: " + shownName(traitsName_) +
                          (column.empty() ? QString() : " (column " + QString::fromLatin1(column.c_str()) + ")"));
    if (data_)
        CalculateClick();
    updateActions();
}

void TPopulationStatistics_Menue::RemoveTraitsClick()
{
    hasTraits_ = false;
    traits_ = TraitTable();
    traitsName_.clear();
    traitsLabel_->setText("Traits: none");
    if (data_)
        CalculateClick();
    updateActions();
}

void TPopulationStatistics_Menue::CalculateClick()
{
    if (!data_ || computing_)
        return;
    PopulationOptions options;
    options.Permutations = permutations_->value();
    options.Seed = static_cast<uint64_t>(seed_->value());
    options.ConstantSitesOutside = input_.ConstantSitesOutside;
    options.AlignmentSites = input_.AlignmentSites;
    PopulationGroups groups;
    if (hasTraits_) {
        groups = GroupsFromTraits(*data_, ReadOriginalNames(input_.DataFileName), traits_);
        if (const std::string message = PopulationGroupsMessage(groups); !message.empty())
            ShowMessage(message);
    }
    computing_ = true;
    updateActions();
    const PopulationStatistics statistics = ComputePopulationStatistics(
        *data_, input_.AminoAcids, hasTraits_ ? &groups : nullptr, options, [] { ProcessMessages(); });
    computing_ = false;
    rows_ = PopulationStatisticsRows(statistics);
    showRows();
    updateActions();
    if (closePending_)
        close();
}

void TPopulationStatistics_Menue::showRows()
{
    table_->setRowCount(static_cast<int>(rows_.size()));
    for (size_t r = 0; r < rows_.size(); ++r) {
        table_->setItem(static_cast<int>(r), 0, new QTableWidgetItem(QString::fromLatin1(rows_[r].Label)));
        auto* value = new QTableWidgetItem(QString::fromLatin1(rows_[r].Value));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table_->setItem(static_cast<int>(r), 1, value);
    }
}

void TPopulationStatistics_Menue::CopyClick()
{
    if (rows_.empty())
        return;
    QApplication::clipboard()->setText(QString::fromLatin1(PopulationStatisticsText(rows_)));
}

void TPopulationStatistics_Menue::ExportTextClick() { exportRows(false); }

void TPopulationStatistics_Menue::ExportCsvClick() { exportRows(true); }

void TPopulationStatistics_Menue::exportRows(bool csv)
{
    if (rows_.empty())
        return;
    const char* extension = csv ? "csv" : "txt";
    FileDialogRequest request;
    request.save = true;
    request.filter = csv ? "CSV files (*.csv)|*.csv" : "Text files (*.txt)|*.txt";
    request.initialName = withExtension(inputName_, extension);
    const auto chosen = AskFileName(request);
    if (!chosen)
        return;
    std::string name = *chosen;
    ForceExtension(extension, name);
    // The dialog asked about the name it was given; a name the extension changed is asked here.
    if (name != *chosen && FileExists(name) &&
        !AskYesNo("The file " + name + " already exists. Do you want to replace it?"))
        return;
    if (AbsolutePath(name) == AbsolutePath(inputName_) || AbsolutePath(name) == AbsolutePath(input_.DataFileName)) {
        ShowMessage("The statistics cannot be written over the data file " + name + ".");
        return;
    }
    const std::string text = csv ? PopulationStatisticsCsv(rows_) : PopulationStatisticsText(rows_);
    AtomicTextFile out(name);
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        out.writeLine(text.substr(start, end - start));
        start = end + 1;
    }
    if (!out.commit())
        ShowMessage("The file " + name + " cannot be written: " + out.error());
}

void TPopulationStatistics_Menue::closeEvent(QCloseEvent* event)
{
    if (computing_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    data_.reset();
    QMainWindow::closeEvent(event);
}
