#include "tools/forms/Mismatch_Menue.h"
#include "shell/forms/VcfSelectionDlg.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "diagram/Canvas.h"
#include "tools/MismatchChart.h"
#include "platform/Platform.h"
#include "platform/RunState.h"
#include "shell/forms/FormScaling.h"
#include "tools/forms/FormPicture.h"

namespace {

constexpr int kPictureWidth = 801;
constexpr int kPictureHeight = 601;
constexpr int kMeanStripHeight = 40;
const char* const kOpenFilter =
    "DNA data Files (*.rdf)|*.rdf|RFLP data files (*.tor)|*.tor|Y-chromosomal data files (*.ych)|*.ych"
    "|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa|Amino acid data files (*.ami)|*.ami"
    "|Variant calls (*.vcf *.vcf.gz *.bcf)|*.vcf;*.vcf.gz;*.bcf|All files (*)|*";

}  // namespace

TMismatch_Menue::TMismatch_Menue(QSize screen, QWidget* parent) : QMainWindow(parent)
{
    setObjectName("Mismatch_Menue");
    setWindowTitle("Mismatch");
    QFont font("Arial");
    font.setBold(true);
    setFont(font);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto* central = new QWidget(this);
    setCentralWidget(central);
    buildMenu();

    // The picture holds the chart and the strip below it with the mean line: what is shown is
    // what is saved and printed.
    picture_ = new FormImage(central, kPictureWidth, kPictureHeight + kMeanStripHeight);

    heading_ = new QLabel("Sequence Selection", central);
    heading_->setGeometry(100, 20, 400, 24);
    activeLabel_ = new QLabel("Active", central);
    activeLabel_->setGeometry(100, 60, 250, 20);
    inactiveLabel_ = new QLabel("Inactive", central);
    inactiveLabel_->setGeometry(400, 60, 250, 20);
    ActiveList = new QListWidget(central);
    ActiveList->setGeometry(100, 82, 250, 480);
    InactiveList = new QListWidget(central);
    InactiveList->setGeometry(400, 82, 250, 480);
    connect(ActiveList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ActiveListClick(ActiveList->row(item)); });
    connect(InactiveList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { InactiveListClick(InactiveList->row(item)); });

    NextButton = new QPushButton("Next", central);
    NextButton->setGeometry(880, 40, 100, 30);
    PrintButton = new QPushButton("Print", central);
    PrintButton->setGeometry(880, 80, 100, 30);
    SaveButton = new QPushButton("Save", central);
    SaveButton->setGeometry(880, 120, 100, 30);
    RefreshButton = new QPushButton("RefreshButton", central);
    RefreshButton->setGeometry(880, 210, 100, 30);
    ExpectedBox = new QCheckBox("Expected\n(expansion)", central);
    ExpectedBox->setGeometry(880, 160, 130, 40);
    connect(ExpectedBox, &QCheckBox::toggled, this, [this] {
        if (chart_)
            drawChart();
    });
    connect(NextButton, &QPushButton::clicked, this, &TMismatch_Menue::NextButtonClick);
    connect(PrintButton, &QPushButton::clicked, this, &TMismatch_Menue::PrintButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TMismatch_Menue::SaveButtonClick);
    connect(RefreshButton, &QPushButton::clicked, this, &TMismatch_Menue::RefreshButtonClick);
    const std::pair<QWidget*, const char*> names[] = {
        {picture_, "Picture"},         {ActiveList, "ActiveList"},
        {InactiveList, "InactiveList"}, {NextButton, "NextButton"},    {PrintButton, "PrintButton"},
        {SaveButton, "SaveButton"},     {RefreshButton, "RefreshButton"}, {ExpectedBox, "ExpectedBox"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(name);
    for (QWidget* w : std::initializer_list<QWidget*>{heading_, activeLabel_, inactiveLabel_, ActiveList, InactiveList,
                                                      NextButton, PrintButton, SaveButton, RefreshButton, ExpectedBox})
        w->hide();

    ApplyScreenScaling(*this, QSize(1024, 768), screen);
}

TMismatch_Menue::~TMismatch_Menue() = default;

void TMismatch_Menue::buildMenu()
{
    fileMenu_ = menuBar()->addMenu("&File");
    open_ = fileMenu_->addAction("&Open");
    selectionMenu_ = menuBar()->addMenu("&Selection");
    sequences_ = selectionMenu_->addAction("S&equences");
    characters_ = selectionMenu_->addAction("&Characters");
    mismatch_ = menuBar()->addAction("&Mismatch");
    exit_ = menuBar()->addAction("E&xit");
    selectionMenu_->menuAction()->setEnabled(false);
    sequences_->setEnabled(false);
    mismatch_->setEnabled(false);
    connect(open_, &QAction::triggered, this, &TMismatch_Menue::Open1Click);
    connect(sequences_, &QAction::triggered, this, &TMismatch_Menue::Sequences1Click);
    connect(characters_, &QAction::triggered, this, &TMismatch_Menue::Characters1Click);
    connect(mismatch_, &QAction::triggered, this, &TMismatch_Menue::Mismatch1Click);
    connect(exit_, &QAction::triggered, this, &QWidget::close);
}

void TMismatch_Menue::Open1Click()
{
    FileDialogRequest request;
    request.filter = kOpenFilter;
    const auto chosen = AskFileName(request);
    if (!chosen)
        return;
    const std::optional<VcfSelection> calls = AskVcfSelection(this, *chosen);
    if (!calls)
        return;
    const VcfSelectionScope selection(*calls);
    data_.reset();
    counts_.reset();
    auto data = std::make_unique<Trdf_DataSet>();
    const MismatchReading reading = ReadMismatchData(*chosen, *data);
    if (reading == MismatchReading::Refused)
        close();
    if (reading != MismatchReading::Read)
        return;
    data_ = std::move(data);
    const bool hasTaxa = data_->SequenceCount() > 0;
    selectionMenu_->menuAction()->setEnabled(hasTaxa);
    sequences_->setEnabled(hasTaxa);
    mismatch_->setEnabled(hasTaxa);
    if (!ActiveList->isHidden())
        fillLists();
}

// ---------------------------------------------------------------- selection

void TMismatch_Menue::Sequences1Click() { showSelection(SelectionMode::Taxa); }

void TMismatch_Menue::Characters1Click() { showSelection(SelectionMode::Characters); }

void TMismatch_Menue::showSelection(SelectionMode mode)
{
    if (!data_)
        return;
    selectionMenu_->menuAction()->setEnabled(false);
    mismatch_->setEnabled(false);
    selectionMode_ = mode;
    clearPicture();
    for (QWidget* w : std::initializer_list<QWidget*>{heading_, activeLabel_, inactiveLabel_, ActiveList, InactiveList,
                                                      NextButton})
        w->show();
    fillLists();
}

void TMismatch_Menue::fillLists()
{
    ActiveList->clear();
    InactiveList->clear();
    if (!data_)
        return;
    if (selectionMode_ == SelectionMode::Taxa) {
        for (const auto& s : data_->Sequences)
            (s.Active ? ActiveList : InactiveList)->addItem(QString::fromLatin1(s.Name.c_str()));
    } else {
        for (const auto& c : data_->Characters)
            (c.Active ? ActiveList : InactiveList)->addItem(QString::fromLatin1(c.Name.c_str()));
    }
}

void TMismatch_Menue::toggle(bool fromActive, int row)
{
    if (!data_ || row < 0)
        return;
    // The row-th entry of the list is the row-th taxon (character) of that state.
    int seen = -1;
    auto flip = [&](bool& active) {
        if (active != fromActive || ++seen != row)
            return false;
        active = !active;
        return true;
    };
    if (selectionMode_ == SelectionMode::Taxa) {
        for (auto& s : data_->Sequences)
            if (flip(s.Active))
                break;
    } else {
        for (auto& c : data_->Characters)
            if (flip(c.Active))
                break;
    }
    fillLists();
}

void TMismatch_Menue::ActiveListClick(int row) { toggle(true, row); }

void TMismatch_Menue::InactiveListClick(int row) { toggle(false, row); }

QStringList TMismatch_Menue::activeEntries() const
{
    QStringList entries;
    for (int i = 0; i < ActiveList->count(); ++i)
        entries << ActiveList->item(i)->text();
    return entries;
}

QStringList TMismatch_Menue::inactiveEntries() const
{
    QStringList entries;
    for (int i = 0; i < InactiveList->count(); ++i)
        entries << InactiveList->item(i)->text();
    return entries;
}

void TMismatch_Menue::NextButtonClick()
{
    ActiveList->clear();
    InactiveList->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{heading_, activeLabel_, inactiveLabel_, ActiveList, InactiveList,
                                                      NextButton, PrintButton, SaveButton, ExpectedBox})
        w->hide();
    const bool hasTaxa = data_ && data_->SequenceCount() > 0;
    selectionMenu_->menuAction()->setEnabled(hasTaxa);
    sequences_->setEnabled(hasTaxa);
    fileMenu_->menuAction()->setEnabled(true);
    mismatch_->setEnabled(hasTaxa);
    clearPicture();
}

void TMismatch_Menue::clearPicture()
{
    chart_.reset();
    picture_->image().fill(Qt::white);
    picture_->update();
}

// ---------------------------------------------------------------- chart

void TMismatch_Menue::Mismatch1Click()
{
    if (!data_)
        return;
    NextButton->show();
    PrintButton->show();
    SaveButton->show();
    ExpectedBox->show();
    selectionMenu_->menuAction()->setEnabled(false);
    fileMenu_->menuAction()->setEnabled(false);
    mismatch_->setEnabled(false);
    // The window stays responsive while large data sets are counted; a close waits for the end.
    computing_ = true;
    NextButton->setEnabled(false);
    counts_ = ComputeMismatchCounts(*data_, [] { KeepResponsive(); });
    NextButton->setEnabled(true);
    computing_ = false;
    if (closePending_) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (counts_->MaxDifference > MismatchDesignedLimit)
        ShowMessage(MismatchLimitMessage(counts_->MaxDifference));
    drawChart();
}

void TMismatch_Menue::RefreshButtonClick()
{
    if (NextButton->isHidden() || !ActiveList->isHidden() || !counts_)
        return;
    drawChart();
}

void TMismatch_Menue::drawChart()
{
    chart_ = ExpectedBox->isChecked()
                 ? LayoutReadableMismatchChart(*counts_, FitSuddenExpansion(*counts_), ChartBaseWidth, ChartBaseHeight)
                 : LayoutMismatchChart(*counts_, ChartBaseWidth, ChartBaseHeight);
    picture_->image().fill(Qt::white);
    {
        QPainter painter(&picture_->image());
        painter.drawImage(QPoint(0, 0), chartPicture());
    }
    picture_->update();
}

QString TMismatch_Menue::meanText() const
{
    return chart_ && chart_->HasMean ? QString::fromLatin1(chart_->MeanText.c_str()) : QString();
}

QImage TMismatch_Menue::chartPicture() const
{
    if (!chart_)
        return QImage();
    const MismatchChartGeometry& chart = *chart_;
    return PaintCanvasImage(chart.Width, MismatchPictureHeight(chart.Height),
                            [&](Canvas& canvas) { PaintMismatchPicture(canvas, chart); });
}

void TMismatch_Menue::PrintButtonClick()
{
    if (chart_)
        PrintFormImage(this, printer_, chartPicture());
}

void TMismatch_Menue::SaveButtonClick()
{
    if (!chart_)
        return;
    FileDialogRequest request;
    request.save = true;
    request.filter = "Bitmap (*.bmp)|*.bmp";
    request.initialName = "noname.bmp";
    auto chosen = AskFileName(request);
    if (!chosen)
        return;
    std::string name = *chosen;
    if (!PrepareBitmapName(name))
        return;
    WriteMismatchPicture(*chart_, name, DiagramPictureFormat::Bmp);
}

void TMismatch_Menue::closeEvent(QCloseEvent* event)
{
    if (computing_) {
        closePending_ = true;
        event->ignore();
        return;
    }
    data_.reset();
    event->accept();
}
