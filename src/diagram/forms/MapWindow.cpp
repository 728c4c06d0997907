/*
 * Draws the sampling places of a network on a map, sliced by haplotype, by group or by date, and
 * moves a time window through the samples. A new network, table, column or window leads to
 * Rebuild, which reads the controls afresh, builds picture_.Map and passes through Relayout to
 * Repaint. Zooming and panning enter at Relayout, clicks at Repaint. The fields WindowFrom and
 * WindowTo hold the time window; sliders, stepping and playing write to them and rebuild. The
 * flags filling_ and syncingSliders_ keep controls set by the code from starting another round.
 */
#include "diagram/forms/MapWindow.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/SamplingDates.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/Coastlines.h"
#include "diagram/DiagramExport.h"
#include "diagram/LayoutSession.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {
const char* const HaplotypesChoice = "Haplotypes";
const char* const CoordinatesChoice = "Coordinates";
const char* const NoColumnChoice = "(information texts)";
const char* const NoDatesChoice = "(no dates)";
// The slices as the Slices box says, or by the dates of the Dates box, in this order.
const char* const DatesAsChoices[] = {"Slices as chosen", "Median date", "Months", "Quarters", "Years"};
// Runs parallel to DatesAsChoices: Rebuild takes the row of the box as index, so row 2, "Months",
// gives Dates::Month. A new choice needs its entry at the same place in both.
const TraitColumnChoice::Dates DatesAsModes[] = {TraitColumnChoice::Dates::None, TraitColumnChoice::Dates::Ramp,
                                                 TraitColumnChoice::Dates::Month, TraitColumnChoice::Dates::Quarter,
                                                 TraitColumnChoice::Dates::Year};

// A column reads as dates when nine in ten of its values do; plain numbers (coordinates) do not
// count as decimal years here, since a guess should not take a latitude column for dates.
bool looksLikeDates(const MetadataTable& table, size_t column)
{
    int values = 0, dates = 0;
    for (const auto& row : table.Rows) {
        // A row that ends before this column counts as an empty cell, and empty cells and "?"
        // weigh neither for nor against dates.
        const std::string& cell = column < row.Cells.size() ? row.Cells[column] : std::string();
        if (cell.empty() || cell == "?")
            continue;
        ++values;
        // Besides being readable as a date, the cell needs a hyphen or exactly four characters:
        // "2009-05" and "2009" can count, "2009.4" cannot.
        dates += ParseSamplingDate(cell) && (cell.find('-') != std::string::npos || cell.size() == 4) ? 1 : 0;
    }
    // Nine in ten without fractions: 18 dates among 20 values pass with 180 >= 180, 17 fail with
    // 170. The first test keeps out a column without values, for which 0 >= 0 would hold.
    return values > 0 && dates * 10 >= values * 9;
}

// "2009-05" -> year and month; "2009" -> year and month 0; false for any other form.
bool monthOrYear(const std::string& text, int& year, int& month)
{
    // Positions past the end of the text count as no digit, so the text is never read beyond its
    // length.
    auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
                return false;
        return true;
    };
    if (text.size() == 4 && digits(0, 4)) {
        year = std::stoi(text);
        month = 0;
        return true;
    }
    // The month needs two digits: "2009-5" is refused by its length, and "2009-13" by the range
    // test below. In the latter case year and month have already been written, so callers must go
    // by the result.
    if (text.size() == 7 && digits(0, 4) && text[4] == '-' && digits(5, 2)) {
        year = std::stoi(text.substr(0, 4));
        month = std::stoi(text.substr(5, 2));
        return month >= 1 && month <= 12;
    }
    return false;
}
}  // namespace

// The map's picture; mouse presses without movement are clicks, with movement pans.
class TMapView : public QWidget {
public:
    explicit TMapView(QWidget* parent) : QWidget(parent)
    {
        setMinimumSize(500, 320);
        // Without tracking, Qt sends move events only while a button is held.
        setMouseTracking(false);
    }
    QImage image;
    // The window sets these callbacks in its constructor; each is tested before use, as an event
    // may come while it is still empty.
    std::function<void()> resized;
    std::function<void(double, double)> clicked;
    std::function<void(double, double)> dragged;
    std::function<void(double)> wheeled;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (resized)
            resized();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // press_ stays where the button went down, to tell a click from a pan; last_ follows the
        // pointer and gives the step of each move.
        press_ = last_ = event->position();
        moved_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const QPointF p = event->position();
        // The distance is the sum of both directions: 2 right and 2 down make 4 and start a pan.
        // Once set, moved_ holds until the next press, so dragging back to the start is no click.
        if ((p - press_).manhattanLength() > 3)
            moved_ = true;
        if (moved_ && dragged)
            dragged(p.x() - last_.x(), p.y() - last_.y());
        // Also updated before the pan begins, so the first few pixels are dropped and the map does
        // not jump.
        last_ = p;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!moved_ && event->button() == Qt::LeftButton && clicked)
            clicked(event->position().x(), event->position().y());
    }
    void wheelEvent(QWheelEvent* event) override
    {
        // The two factors cancel out, as 1.25 * 0.8 is 1, so one notch in and one out restore the
        // zoom. Purely sideways wheel movement is ignored.
        if (wheeled && event->angleDelta().y() != 0)
            wheeled(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    }

private:
    QPointF press_, last_;
    bool moved_ = false;
};

// Creates the controls, fills the boxes and connects the signals last, so the first filling does
// not start Rebuild. The widgets have this window or its central widget as parent, and Qt deletes
// them with it.
TMapWindow::TMapWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowFlag(Qt::Window);
    setWindowTitle("Map of Sampling Places");
    resize(1100, 720);
    QMenu* file = menuBar()->addMenu("&File");
    connect(file->addAction("&Open network..."), &QAction::triggered, this, &TMapWindow::OpenNetworkClick);
    connect(file->addAction("Metadata &table..."), &QAction::triggered, this, &TMapWindow::MetadataClick);
    connect(file->addAction("Export &map..."), &QAction::triggered, this, &TMapWindow::ExportClick);
    connect(file->addAction("&Close"), &QAction::triggered, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    auto* row = new QHBoxLayout;
    OpenButton = new QPushButton("&Open network...", central);
    MetadataButton = new QPushButton("Metadata &table...", central);
    LatColumn = new QComboBox(central);
    LonColumn = new QComboBox(central);
    SliceColumn = new QComboBox(central);
    PlaceColumn = new QComboBox(central);
    ZoomInButton = new QPushButton("Zoom &in", central);
    ZoomOutButton = new QPushButton("Zoom o&ut", central);
    WholeMapButton = new QPushButton("&Whole map", central);
    ExportButton = new QPushButton("&Export map...", central);
    ColourNetworkButton = new QPushButton("&Colour network alike", central);
    ColourNetworkButton->hide();
    DateColumn = new QComboBox(central);
    DatesAs = new QComboBox(central);
    for (const char* choice : DatesAsChoices)
        DatesAs->addItem(choice);
    WindowFrom = new QLineEdit(central);
    WindowTo = new QLineEdit(central);
    for (QLineEdit* edit : {WindowFrom, WindowTo}) {
        edit->setPlaceholderText("YYYY-MM-DD");
        edit->setMaximumWidth(110);
    }
    EarlierButton = new QPushButton("Ea&rlier", central);
    LaterButton = new QPushButton("&Later", central);
    PlayButton = new QPushButton("Pla&y", central);
    PlayButton->setCheckable(true);
    PlayButton->setToolTip("Step the time window on through the dates, one window at a time");
    FromSlider = new QSlider(Qt::Horizontal, central);
    ToSlider = new QSlider(Qt::Horizontal, central);
    FromSlider->setObjectName("FromSlider");
    ToSlider->setObjectName("ToSlider");
    SpanLabel = new QLabel(central);
    playTimer_ = new QTimer(this);
    playTimer_->setInterval(PlayIntervalMs);
    row->addWidget(OpenButton);
    row->addWidget(MetadataButton);
    // The buddy makes the letter after "&" in the label move the focus to the box beside it.
    auto label = [&](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, central);
        l->setBuddy(buddy);
        row->addWidget(l);
        row->addWidget(buddy);
    };
    label("L&atitude:", LatColumn);
    label("Lo&ngitude:", LonColumn);
    label("&Slices:", SliceColumn);
    label("&Places:", PlaceColumn);
    row->addStretch();
    column->addLayout(row);
    // The view's commands on a row of their own, so the window fits a small screen.
    auto* commands = new QHBoxLayout;
    commands->addWidget(ZoomInButton);
    commands->addWidget(ZoomOutButton);
    commands->addWidget(WholeMapButton);
    commands->addWidget(ExportButton);
    commands->addWidget(ColourNetworkButton);
    commands->addStretch();
    column->addLayout(commands);
    // Time: the column of dates, what they show, and the window of the samples mapped.
    auto* time = new QHBoxLayout;
    auto timeLabel = [&](const char* text, QWidget* buddy) {
        auto* l = new QLabel(text, central);
        l->setBuddy(buddy);
        time->addWidget(l);
        time->addWidget(buddy);
    };
    timeLabel("&Dates:", DateColumn);
    timeLabel("S&how:", DatesAs);
    timeLabel("Ti&me window:", WindowFrom);
    time->addWidget(new QLabel("to", central));
    time->addWidget(WindowTo);
    time->addWidget(EarlierButton);
    time->addWidget(LaterButton);
    time->addWidget(PlayButton);
    time->addStretch();
    column->addLayout(time);
    // The window's two ends on one scale of the samples' dates.
    auto* sliders = new QGridLayout;
    auto* startLabel = new QLabel("Window s&tart:", central);
    startLabel->setBuddy(FromSlider);
    auto* endLabel = new QLabel("Window &end:", central);
    endLabel->setBuddy(ToSlider);
    sliders->addWidget(startLabel, 0, 0);
    sliders->addWidget(FromSlider, 0, 1);
    sliders->addWidget(endLabel, 1, 0);
    sliders->addWidget(ToSlider, 1, 1);
    sliders->addWidget(SpanLabel, 0, 2, 2, 1);
    sliders->setColumnStretch(1, 1);
    column->addLayout(sliders);
    view_ = new TMapView(central);
    column->addWidget(view_, 1);
    Status = new QLabel(central);
    Status->setWordWrap(true);
    column->addWidget(Status);
    setCentralWidget(central);
    FillColumnChoices();
    Status->setText("Open a network (File > Open network) to map its samples.");

    connect(OpenButton, &QPushButton::clicked, this, &TMapWindow::OpenNetworkClick);
    connect(MetadataButton, &QPushButton::clicked, this, &TMapWindow::MetadataClick);
    connect(ExportButton, &QPushButton::clicked, this, &TMapWindow::ExportClick);
    connect(ColourNetworkButton, &QPushButton::clicked, this, [this] {
        // Does nothing while there is no map or no one has set the callback.
        if (onColourNetwork && hasMap())
            onColourNetwork();
    });
    connect(ZoomInButton, &QPushButton::clicked, this, [this] { ZoomBy(1.5); });
    connect(ZoomOutButton, &QPushButton::clicked, this, [this] { ZoomBy(1 / 1.5); });
    connect(WholeMapButton, &QPushButton::clicked, this, &TMapWindow::WholeMap);
    // One handler serves the six boxes, since Rebuild reads them afresh. FillColumnChoices sets
    // filling_ because clearing and adding rows changes the current index many times over.
    for (QComboBox* box : {LatColumn, LonColumn, SliceColumn, PlaceColumn, DateColumn, DatesAs})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                Rebuild();
        });
    for (QLineEdit* edit : {WindowFrom, WindowTo})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // The signal also comes when the field loses the focus. isModified is true only after
            // typing, not after setText, so passing through a field does not rebuild the map.
            if (edit->isModified()) {
                // Cleared before Rebuild, whose message may take the focus from the field and
                // bring the signal a second time.
                edit->setModified(false);
                Rebuild(true);
            }
        });
    connect(EarlierButton, &QPushButton::clicked, this, [this] { StepTimeWindow(-1); });
    connect(LaterButton, &QPushButton::clicked, this, [this] { StepTimeWindow(1); });
    connect(PlayButton, &QPushButton::toggled, this, [this](bool on) { SetPlaying(on); });
    connect(playTimer_, &QTimer::timeout, this, [this] { PlayStep(); });
    connect(FromSlider, &QSlider::valueChanged, this, [this] { SliderMoved(true); });
    connect(ToSlider, &QSlider::valueChanged, this, [this] { SliderMoved(false); });
    view_->resized = [this] { Relayout(); };
    view_->clicked = [this](double x, double y) { ClickAt(x, y); };
    view_->dragged = [this](double dx, double dy) { PanBy(dx, dy); };
    view_->wheeled = [this](double f) { ZoomBy(f); };
}

TMapWindow::~TMapWindow() = default;

const QImage& TMapWindow::shownImage() const { return view_->image; }

std::string TMapWindow::statusText() const { return Status->text().toStdString(); }

void TMapWindow::SetDiagram(const TNetwork_Diagramm& diagram, const std::string& fileName)
{
    // The window works on its own copy, so later edits in the drawing do not reach the map until
    // SetDiagram is called again.
    diagram_ = std::make_unique<TNetwork_Diagramm>(diagram);
    diagramFile_ = fileName;
    setWindowTitle(QString::fromStdString("Map of Sampling Places - " + fileName));
    // Without a table the column choices are the network's own and change with it; with one, the
    // user's choices stay. This has to happen before Rebuild, which reads the boxes.
    if (!haveTable_)
        FillColumnChoices();  // the network's information labels
    Rebuild();
}

void TMapWindow::OpenNetworkClick()
{
    FileDialogRequest request;
    request.caption = "Open network";
    request.filter = "Network result file (*.out)|*.out|MP result file (*.sto)|*.sto|Formatted diagram (*.fdi)|*.fdi|"
                     "Unformatted diagram (*.dia)|*.dia";
    if (const auto chosen = AskFileName(request))
        OpenNetworkNamed(*chosen);
}

// The extension, compared in lower case, decides which reader is used. If the file cannot be
// opened, the result is false and the map shown before stays, since SetDiagram is not reached.
bool TMapWindow::OpenNetworkNamed(const std::string& fileName)
{
    TDrawNetwork_Diagramm diagram;
    const std::string kind = LowerCaseExtension(fileName);
    bool opened = false;
    if (kind == "out" || kind == "sto") {
        opened = OpenNetworkFile(fileName, diagram, 777, 553, false, nullptr);
    } else if (kind == "fdi") {
        DiagramDisplayOptions options;
        opened = OpenFormattedDiagram(fileName, diagram, options);
    } else if (kind == "dia") {
        opened = OpenUnformattedDiagram(fileName, diagram);
    } else {
        ShowMessage("The map is drawn from a network result file (.out, .sto) or a diagram (.fdi, .dia).");
    }
    if (opened)
        SetDiagram(diagram, fileName);
    return opened;
}

void TMapWindow::MetadataClick()
{
    FileDialogRequest request;
    request.caption = "Open metadata table";
    request.filter = "Tables (*.tsv;*.csv;*.txt)|*.tsv;*.csv;*.txt|All files (*.*)|*.*";
    if (const auto chosen = AskFileName(request))
        LoadMetadata(*chosen);
}

bool TMapWindow::LoadMetadata(const std::string& fileName)
{
    // Read into a local table first: a file that fails leaves the former table, choices and map as
    // they were.
    MetadataTable table;
    const std::string error = ReadMetadataTable(fileName, table);
    if (!error.empty()) {
        ShowMessage("The metadata table " + fileName + " cannot be read: " + error);
        return false;
    }
    table_ = std::move(table);
    tableFile_ = fileName;
    haveTable_ = true;
    FillColumnChoices();
    Rebuild();
    return true;
}

void TMapWindow::FillColumnChoices()
{
    filling_ = true;
    // Taken before the boxes are cleared, so that a network with the same label keeps the user's
    // date column.
    const QString previousDates = DateColumn->currentText();
    for (QComboBox* box : {LatColumn, LonColumn, SliceColumn, PlaceColumn, DateColumn})
        box->clear();
    // These three boxes start with a fixed row that names no column. Rebuild therefore takes an
    // index above 0 as a chosen column.
    SliceColumn->addItem(HaplotypesChoice);
    PlaceColumn->addItem(CoordinatesChoice);
    DateColumn->addItem(NoDatesChoice);
    // Without a table, groups and dates come from the information texts by their labels.
    const MetadataTable information = !haveTable_ && diagram_ ? DiagramInformationTable(*diagram_) : MetadataTable();
    const MetadataTable& columns = haveTable_ ? table_ : information;
    // A row of the DateColumn box, not a column number; -1 means none was found.
    int dates = -1;
    if (!haveTable_) {
        LatColumn->addItem(NoColumnChoice);
        LonColumn->addItem(NoColumnChoice);
        // Column 0 is left out. As row 0 of the box is "(no dates)", column i lands in row i, and
        // the index can be used for both.
        for (size_t i = 1; i < information.Columns.size(); ++i) {
            const QString name = QString::fromStdString(information.Columns[i]);
            SliceColumn->addItem(name);
            DateColumn->addItem(name);
            // The column chosen before wins even when another was already guessed; otherwise the
            // first one that looks like dates is taken and kept.
            if (name == previousDates || (dates < 0 && looksLikeDates(information, i)))
                dates = static_cast<int>(i);
        }
    }
    int lat = -1, lon = -1;
    for (size_t i = 0; haveTable_ && i < table_.Columns.size(); ++i) {
        const QString name = QString::fromStdString(table_.Columns[i]);
        for (QComboBox* box : {LatColumn, LonColumn, SliceColumn, PlaceColumn, DateColumn})
            box->addItem(name);
        // Here column 0 is in the box as well, after the fixed row, so column 3 stands in row 4. A
        // name containing "date" is enough without looking at the cells.
        if (i > 0 && dates < 0 && (name.toLower().contains("date") || looksLikeDates(table_, i)))
            dates = static_cast<int>(i) + 1;
        const QString lower = name.toLower();
        // The first matching column wins, in any case of letters, so "Latitude (N)" is found as
        // well. This box has no fixed row, and its index equals the column number.
        if (lat < 0 && (lower == "lat" || lower == "latitude" || lower.startsWith("lat")))
            lat = static_cast<int>(i);
        if (lon < 0 && (lower == "lon" || lower == "long" || lower == "longitude" || lower == "lng" ||
                        lower.startsWith("lon")))
            lon = static_cast<int>(i);
    }
    // The coordinate columns are guessed by their names; the user may choose others.
    if (lat >= 0)
        LatColumn->setCurrentIndex(lat);
    if (lon >= 0)
        LonColumn->setCurrentIndex(lon);
    for (QComboBox* box : {LatColumn, LonColumn})
        box->setEnabled(haveTable_);
    // A column of dates is guessed (by its name or its cells); it changes the map only when its
    // dates are shown or a time window is given.
    if (dates > 0)
        DateColumn->setCurrentIndex(dates);
    // With just the fixed row there is nothing to choose.
    SliceColumn->setEnabled(SliceColumn->count() > 1);
    PlaceColumn->setEnabled(haveTable_);
    DateColumn->setEnabled(columns.Columns.size() > 1);
    // Not lowered before this point: setCurrentIndex above also sends the signal that would start
    // Rebuild. Callers run Rebuild themselves afterwards.
    filling_ = false;
}

void TMapWindow::Rebuild(bool keepView)
{
    // The view is saved for keepView, which the time controls pass, so that the map does not jump
    // back to its full extent at each step of the window.
    const double zoom = picture_.Zoom, panX = picture_.PanX, panY = picture_.PanY;
    picture_.Map = SampleMap();
    picture_.Highlighted.clear();
    // Place numbers are indexes into the former map and mean nothing in the new one.
    selectedPlace_ = -1;
    message_.clear();
    if (!diagram_) {
        Status->setText("Open a network (File > Open network) to map its samples.");
        // An empty source has no date column, which empties the span and disables the sliders and
        // the play button.
        UpdateTimeSliders(MapSource());
        Relayout();
        return;
    }
    MapSource source;
    if (haveTable_) {
        source.Table = &table_;
        source.LatColumn = LatColumn->currentText().toStdString();
        source.LonColumn = LonColumn->currentText().toStdString();
        if (PlaceColumn->currentIndex() > 0)
            source.PlaceColumn = PlaceColumn->currentText().toStdString();
    }
    if (SliceColumn->currentIndex() > 0)
        source.GroupColumn = SliceColumn->currentText().toStdString();
    const std::string dateColumn = DateColumn->currentIndex() > 0 ? DateColumn->currentText().toStdString() : "";
    // A box without a current row reports -1, which is taken as "Slices as chosen".
    const int shown = std::max(DatesAs->currentIndex(), 0);
    std::string refusal;
    if (shown > 0) {
        if (dateColumn.empty())
            refusal = "Choose the column of sampling dates to show them.";
        // Showing dates replaces the column of the Slices box: the slices then come from the
        // dates.
        source.GroupColumn = dateColumn;
        source.Dates = DatesAsModes[shown];
    }
    const std::string from = WindowFrom->text().trimmed().toStdString(), to = WindowTo->text().trimmed().toStdString();
    if (!from.empty() || !to.empty()) {
        source.Windowed = true;
        source.DateColumn = dateColumn;
        // The flag tells the start of a period from its end, so "2009-05" in both fields covers
        // the whole of May. An empty field leaves its end open, and one filled field is enough for
        // a window.
        if (!from.empty() && !ParseWindowBound(from, false, source.From))
            refusal = "The time window's start \"" + from + "\" is no date (2009-05-01, 2009-05 or 2009).";
        else if (!to.empty() && !ParseWindowBound(to, true, source.To))
            refusal = "The time window's end \"" + to + "\" is no date (2009-06-30, 2009-06 or 2009).";
    }
    // Built only when the choices hold together. The text returned is a reason for refusal, empty
    // on success.
    if (refusal.empty())
        refusal = BuildSampleMap(*diagram_, source, picture_.Map);
    source_ = source;
    source_.Table = nullptr;  // the table may be replaced; GroupTraits reads table_
    picture_.Title = MapLegendTitle(source);
    picture_.Window = MapWindowText(source);
    picture_.Zoom = keepView ? zoom : 1;
    picture_.PanX = keepView ? panX : 0;
    picture_.PanY = keepView ? panY : 0;
    std::string text;
    if (!refusal.empty()) {
        // An empty list of places is the sign for "no map": Repaint then leaves the picture white,
        // and zooming, panning and export do nothing.
        picture_.Map.Places.clear();
        text = refusal;
    } else {
        text = std::to_string(picture_.Map.SamplesPlaced) + " samples in " + std::to_string(picture_.Map.Places.size()) +
               " places.";
    }
    // When no sample could be placed, the reason says it all; otherwise the samples left off.
    if (refusal.empty() && !picture_.Map.Problems.empty()) {
        // The status line takes just the first line of the message; without a line break npos
        // makes substr take it whole.
        const std::string problems = SampleMapProblemsMessage(picture_.Map);
        text += " " + problems.substr(0, problems.find('\n'));
        // Shown once, when the samples are collected (not again as the time window moves,
        // which leaves the same samples off); the status line keeps the count.
        if (!keepView || problems != shownProblems_)
            ShowMessage(problems);
        shownProblems_ = problems;
    }
    if (const std::string outside = SampleMapWindowMessage(picture_.Map, source); refusal.empty() && !outside.empty())
        text += " " + outside;
    if (refusal.empty() && !picture_.Map.DateMessage.empty())
        text += " " + picture_.Map.DateMessage;
    // Kept so that ClickAt can put it back after the text of a single place.
    message_ = text;
    Status->setText(QString::fromStdString(text));
    MapSource dated = source;
    // The map's own source names a date column only when it has a window. The sliders need the
    // column without one too, to show the span that can be chosen.
    dated.DateColumn = dateColumn;
    UpdateTimeSliders(dated);
    Relayout();
}

namespace {

// An empty or malformed text gives an invalid QDate, which UpdateTimeSliders tests for.
QDate dayOf(const std::string& text) { return QDate::fromString(QString::fromStdString(text), Qt::ISODate); }

}  // namespace

void TMapWindow::UpdateTimeSliders(const MapSource& source)
{
    // The dates of the samples with coordinates, over all dates: those of the map just built
    // when it had a window, else of the same map with a window open at both ends.
    double first = picture_.Map.DatedFirst, last = picture_.Map.DatedLast;
    if (diagram_ && !source.DateColumn.empty() && (std::isnan(first) || !source.Windowed)) {
        MapSource open = source;
        open.Table = haveTable_ ? &table_ : nullptr;
        // Groups and date slices are dropped, as this second map serves only to find the first and
        // last date.
        open.GroupColumn.clear();
        open.Dates = TraitColumnChoice::Dates::None;
        open.Windowed = true;
        // Bounds far beyond any year stand for open ends. Where the sliders are set below, a bound
        // past -1e8 or 1e8 is likewise read as open.
        open.From = -1e9;
        open.To = 1e9;
        SampleMap all;
        BuildSampleMap(*diagram_, open, all);
        first = all.DatedFirst;
        last = all.DatedLast;
    }
    if (source.DateColumn.empty() || std::isnan(first)) {
        first = last = std::nan("");
    }
    // Kept as day texts; an empty one means no dates, and the slider and play methods return or
    // stop on it.
    spanFirst_ = std::isnan(first) ? std::string() : FormatDay(first);
    spanLast_ = std::isnan(last) ? std::string() : FormatDay(last);
    const QDate a = dayOf(spanFirst_), b = dayOf(spanLast_);
    const bool dated = a.isValid() && b.isValid();
    // setRange and setValue send valueChanged. Without the flag that would run SliderMoved and
    // Rebuild, which leads back to this method.
    syncingSliders_ = true;
    // One slider step is one day from the first date: 2009-05-01 to 2009-05-31 gives a scale of 0
    // to 30.
    const int days = dated ? static_cast<int>(a.daysTo(b)) : 0;
    for (QSlider* slider : {FromSlider, ToSlider}) {
        // With a single day there is nothing to slide, though the play button stays enabled.
        slider->setEnabled(dated && days > 0);
        slider->setRange(0, days);
        slider->setPageStep(std::max(1, days / 12));
    }
    PlayButton->setEnabled(dated);
    SpanLabel->setText(dated ? QString::fromStdString(spanFirst_ + " to " + spanLast_) : QString("no dates"));
    // The sliders stand where the fields put the window; an open end at the scale's end.
    auto at = [&](double bound, bool given, int fallback) {
        if (!given || !dated)
            return fallback;
        // With the first date 2009-05-01, a window starting on 2009-05-11 stands at 10. A bound
        // outside the samples' dates stops at the end of the scale.
        return static_cast<int>(std::clamp<qint64>(a.daysTo(dayOf(FormatDay(bound))), 0, days));
    };
    // A window whose start lies after its end is treated as not given, and the sliders go to the
    // two ends.
    const bool windowed = source.Windowed && source.From <= source.To;
    FromSlider->setValue(at(source.From, windowed && source.From > -1e8, 0));
    ToSlider->setValue(at(source.To, windowed && source.To < 1e8, days));
    syncingSliders_ = false;
}

void TMapWindow::SliderMoved(bool start)
{
    if (syncingSliders_ || spanFirst_.empty())
        return;
    // Moving the other slider sends its own signal; the flag turns that nested call away at the
    // test above.
    syncingSliders_ = true;
    // The ends do not cross: the other one is pushed along.
    if (start && FromSlider->value() > ToSlider->value())
        ToSlider->setValue(FromSlider->value());
    // With the start at 40, pulling the end down to 30 takes the start to 30 too.
    if (!start && ToSlider->value() < FromSlider->value())
        FromSlider->setValue(ToSlider->value());
    syncingSliders_ = false;
    const QDate a = dayOf(spanFirst_);
    // Both fields are filled from the sliders, so an end that was open becomes a fixed day.
    // setText does not send editingFinished, which is why Rebuild is called directly.
    WindowFrom->setText(a.addDays(FromSlider->value()).toString(Qt::ISODate));
    WindowTo->setText(a.addDays(ToSlider->value()).toString(Qt::ISODate));
    Rebuild(true);
}

void TMapWindow::SetPlaying(bool on)
{
    if (!on || spanFirst_.empty()) {
        playTimer_->stop();
        // setChecked would send toggled and call this method again. The button is set here as well
        // because PlayStep stops playing without a click.
        const QSignalBlocker quiet(PlayButton);
        PlayButton->setChecked(false);
        return;
    }
    // Without a whole window to step, the first month of the dates.
    double from = 0, to = 0;
    const std::string fromText = WindowFrom->text().trimmed().toStdString(),
                      toText = WindowTo->text().trimmed().toStdString();
    // A first date of 2009-05-14 is cut to "2009-05" for both fields, which makes the window the
    // whole of May and lets StepTimeWindow go on by months.
    if (!ParseWindowBound(fromText, false, from) || !ParseWindowBound(toText, true, to) || to < from)
        SetTimeWindow(spanFirst_.substr(0, 7), spanFirst_.substr(0, 7));
    {
        const QSignalBlocker quiet(PlayButton);
        PlayButton->setChecked(true);
    }
    playTimer_->start();
}

bool TMapWindow::PlayStep()
{
    double to = 0, last = 0;
    // The end is compared before stepping: with the last date 2009-07-20, a June window still
    // moves on to July, and the next call stops since July's end lies past that date. Hiding the
    // window or emptying a bound stops playing too.
    if (!isVisible() || spanLast_.empty() || !ParseWindowBound(WindowTo->text().trimmed().toStdString(), true, to) ||
        !ParseWindowBound(spanLast_, true, last) || to >= last) {
        SetPlaying(false);
        return false;
    }
    StepTimeWindow(1);
    return true;
}

void TMapWindow::Relayout()
{
    // The lower limits keep the picture at a usable size while the view is still tiny.
    picture_.Width = std::max(view_->width(), 300);
    picture_.Height = std::max(view_->height(), 200);
    if (!picture_.Map.Places.empty())
        LayOutMapPicture(picture_);
    // Called without places too, so that an old map gives way to a white picture.
    Repaint();
}

void TMapWindow::Repaint()
{
    // Painted into an image rather than on the widget: paintEvent then just copies it, and
    // shownImage can hand it out.
    QImage image(picture_.Width, picture_.Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!picture_.Map.Places.empty()) {
        std::string error;
        const Coastlines* coast = CachedCoastlines(CoastlineResolutionFor(picture_.Projection), error);
        Canvas canvas(image);
        PaintMapPicture(canvas, picture_, coast);
    }
    view_->image = image;
    view_->update();
}

void TMapWindow::ZoomBy(double factor)
{
    if (picture_.Map.Places.empty())
        return;
    const double zoom = std::clamp(picture_.Zoom * factor, 0.5, 64.0);
    // The factor that really took effect after the limits: from zoom 50, a step of 1.5 stops at 64
    // and becomes 1.28. The pan is scaled by the same factor, so 100 becomes 128 and the middle of
    // the view holds its place.
    factor = zoom / picture_.Zoom;
    picture_.Zoom = zoom;
    picture_.PanX *= factor;
    picture_.PanY *= factor;
    Relayout();
}

void TMapWindow::PanBy(double dx, double dy)
{
    if (picture_.Map.Places.empty())
        return;
    // The pan is in screen pixels and adds up over the moves of a drag.
    picture_.PanX += dx;
    picture_.PanY += dy;
    Relayout();
}

void TMapWindow::WholeMap()
{
    picture_.Zoom = 1;
    picture_.PanX = picture_.PanY = 0;
    Relayout();
}

void TMapWindow::SetTimeWindow(const std::string& from, const std::string& to)
{
    // setText does not send editingFinished, so the map is rebuilt by hand below, with the view
    // kept.
    WindowFrom->setText(QString::fromStdString(from));
    WindowTo->setText(QString::fromStdString(to));
    Rebuild(true);
}

void TMapWindow::StepTimeWindow(int direction)
{
    const std::string from = WindowFrom->text().trimmed().toStdString(), to = WindowTo->text().trimmed().toStdString();
    int fromYear = 0, fromMonth = 0, toYear = 0, toMonth = 0;
    char buffer[16];
    // Both ends must be of the same kind, two years or two months. A mixed pair such as "2009" and
    // "2009-06" is stepped by days further down.
    if (monthOrYear(from, fromYear, fromMonth) && monthOrYear(to, toYear, toMonth) && (fromMonth == 0) == (toMonth == 0)) {
        // Whole months or years: the next (or previous) as many.
        if (fromMonth == 0) {
            // The number of years in the window, signed by the direction: 2009 to 2010 gives 2,
            // and a step forward shows 2011 to 2012.
            const int n = (toYear - fromYear + 1) * direction;
            SetTimeWindow(std::to_string(fromYear + n), std::to_string(toYear + n));
            return;
        }
        // 2009-11 to 2010-01 gives 12 + 1 - 11 + 1 = 3 months, so the next window runs from
        // 2010-02 to 2010-04.
        const int n = ((toYear - fromYear) * 12 + toMonth - fromMonth + 1) * direction;
        auto shifted = [&](int year, int month) {
            // Months are counted from 0 so that division carries over the year: 2009-11 plus 3 is
            // 2009 * 12 + 10 + 3 = 24121, which is year 2010 with remainder 1, or 2010-02.
            const int k = year * 12 + (month - 1) + n;
            std::snprintf(buffer, sizeof buffer, "%04d-%02d", k / 12, k % 12 + 1);
            return std::string(buffer);
        };
        SetTimeWindow(shifted(fromYear, fromMonth), shifted(toYear, toMonth));
        return;
    }
    double a = 0, b = 0;
    // Stepping by days needs both ends, readable and in order. Otherwise the window stays as it is
    // and the status line says what to enter.
    if (!ParseWindowBound(from, false, a) || !ParseWindowBound(to, true, b) || b < a) {
        Status->setText("Give the time window's first and last day to step it.");
        return;
    }
    // Days: the window's length from the day after its end (or before its start). A day is
    // less than 1/365 of a year and more than 1/367, so these land on the neighbouring day.
    const double length = b - a;
    if (direction > 0)
        a = b + 1 / 366.0;
    else
        a = a - 1 / 366.0 - length;
    // The length is kept in either direction. For a step back, the new end a + length is the old
    // start less 1/366, the day before it.
    SetTimeWindow(FormatDay(a), FormatDay(a + length));
}

void TMapWindow::ClickAt(double x, double y)
{
    // A negative number means that no place lies under the pointer.
    const int place = PlaceAt(picture_.Map, x, y);
    selectedPlace_ = place;
    picture_.Highlighted.clear();
    // Stays empty for a click beside the places, and the callback is still called, so that its
    // receiver learns that nothing is selected now.
    std::vector<int> nodes;
    if (place >= 0) {
        const MapPlace& p = picture_.Map.Places[static_cast<size_t>(place)];
        picture_.Highlighted.push_back(place);
        nodes = p.Nodes;
        Status->setText(QString::fromStdString(p.Name + ": " + std::to_string(p.Samples) + " samples of " +
                                               std::to_string(p.Nodes.size()) + " haplotypes"));
    } else {
        Status->setText(QString::fromStdString(message_));
    }
    // Only the highlight has changed, so the layout need not be worked out again.
    Repaint();
    if (onPlaceSelected)
        onPlaceSelected(nodes);
}

void TMapWindow::ShowPlacesOfNode(int node)
{
    picture_.Highlighted.clear();
    for (size_t i = 0; i < picture_.Map.Places.size(); ++i) {
        const MapPlace& p = picture_.Map.Places[i];
        // The search needs the node numbers of a place in ascending order.
        if (std::binary_search(p.Nodes.begin(), p.Nodes.end(), node)) {
            picture_.Highlighted.push_back(static_cast<int>(i));
        }
    }
    std::string name;
    // The display name is preferred when the node has one. For a number outside the diagram the
    // name stays empty.
    if (diagram_ && node >= 1 && node <= diagram_->TaxonCount())
        name = diagram_->Taxon(node).DisplayName.empty() ? diagram_->Taxon(node).Name : diagram_->Taxon(node).DisplayName;
    Status->setText(QString::fromStdString(name + ": found in " + std::to_string(picture_.Highlighted.size()) +
                                           (picture_.Highlighted.size() == 1 ? " place" : " places")));
    Repaint();
}

void TMapWindow::ExportClick()
{
    if (picture_.Map.Places.empty())
        return;
    FileDialogRequest request;
    request.caption = "Export map";
    request.filter = "PDF document (*.pdf)|*.pdf|SVG drawing (*.svg)|*.svg|PNG picture (*.png)|*.png";
    request.save = true;
    const size_t dot = diagramFile_.find_last_of('.');
    // "data.out" suggests "data.map.pdf"; a name without a dot is kept whole.
    request.initialName = (dot == std::string::npos ? diagramFile_ : diagramFile_.substr(0, dot)) + ".map.pdf";
    int filter = 1;
    request.chosenFilter = &filter;
    const auto chosen = AskFileName(request);
    if (!chosen)
        return;
    std::string name = *chosen;
    DiagramPictureFormat format;
    // An extension typed by the user decides the format. If it is unknown or a bitmap's, the
    // extension of the chosen filter is used: 2 gives svg, 3 gives png, anything else pdf.
    if (!DiagramPictureFormatFor(name, format) || format == DiagramPictureFormat::Bmp)
        ForceExtension(filter == 2 ? "svg" : filter == 3 ? "png" : "pdf", name);
    // Asked after the extension has been settled, so the question concerns the file that will
    // really be written.
    if (FileExists(name) && !AskYesNo("The file " + name + " already exists. Do you want to replace it?"))
        return;
    ExportMap(name);
}

bool TMapWindow::ExportMap(const std::string& fileName)
{
    DiagramPictureFormat format;
    // Without places or with an unknown extension nothing is written and the result is false; no
    // message is shown here.
    if (picture_.Map.Places.empty() || !DiagramPictureFormatFor(fileName, format))
        return false;
    std::string error;
    const Coastlines* coast = CachedCoastlines(CoastlineResolutionFor(picture_.Projection), error);
    // The scene of the screen, at the screen's size: a PDF page and an SVG drawing hold it as vectors.
    return WriteCanvasPicture(
        picture_.Width, picture_.Height, [&](Canvas& canvas) { PaintMapPicture(canvas, picture_, coast); }, fileName,
        format, "Map of sampling places drawn by Tessara");
}

// Gives the map's groups as a trait table, so that the network can be coloured alike. The table is
// empty when the map is not sliced by groups or the column cannot be read.
TraitTable TMapWindow::GroupTraits() const
{
    TraitTable traits;
    if (!picture_.Map.ByGroup || !diagram_)
        return traits;
    if (!haveTable_ || source_.Dates != TraitColumnChoice::Dates::None) {
        // Dates and information texts are read as the network's traits read them.
        TraitColumnChoice choice;
        choice.Column = source_.GroupColumn;
        choice.Time = source_.Dates;
        const std::string error = haveTable_ ? TraitsFromColumn(table_, choice, traits)
                                             : TraitsFromInformation(DiagramInformationTable(*diagram_), choice, traits);
        if (!error.empty())
            traits = TraitTable();
        return traits;
    }
    const int column = table_.ColumnIndex(SliceColumn->currentText().toStdString());
    if (column == MetadataTable::NoColumn)
        return traits;
    traits.GroupPerSequence = true;
    std::unordered_map<std::string, size_t> index;
    std::vector<size_t> groupOfRow;
    for (const auto& row : table_.Rows) {
        const std::string name = row.Cells.empty() ? std::string() : row.Cells[0];
        std::string group = static_cast<size_t>(column) < row.Cells.size() ? row.Cells[static_cast<size_t>(column)] : "";
        // Spaces and tabs at the ends are cut off, so " Asia" and "Asia" make one group; a cell of
        // blanks alone becomes empty and is skipped.
        const size_t a = group.find_first_not_of(" \t"), b = group.find_last_not_of(" \t");
        group = a == std::string::npos ? std::string() : group.substr(a, b - a + 1);
        if (name.empty() || group.empty())
            continue;  // a sequence without a group counts as "no trait", as on the map
        // emplace leaves a known group as it is and returns its number; a new one gets the next
        // free place, so groups are numbered in order of first appearance.
        auto [it, fresh] = index.emplace(group, traits.Groups.size());
        if (fresh)
            traits.Groups.push_back(group);
        traits.Rows.push_back({name, {}, row.Line});
        // Grows in step with traits.Rows, as skipped rows enter neither, so the same index fits
        // both below.
        groupOfRow.push_back(it->second);
    }
    // One group per sequence: a row counts 1 in its group's place.
    for (size_t r = 0; r < traits.Rows.size(); ++r) {
        // A second pass, because the number of groups is known only after the last row. With the
        // groups Asia and Europe, a sequence from Europe gets the counts 0 and 1.
        traits.Rows[r].Counts.assign(traits.Groups.size(), 0);
        traits.Rows[r].Counts[groupOfRow[r]] = 1;
    }
    return traits;
}
