#include "diagram/forms/MapWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <unordered_map>

#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/Coastlines.h"
#include "diagram/DiagramExport.h"
#include "diagram/LayoutSession.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {
const char* const HaplotypesChoice = "Haplotypes";
const char* const CoordinatesChoice = "Coordinates";
const char* const NoColumnChoice = "(information texts)";
}  // namespace

// The map's picture; mouse presses without movement are clicks, with movement pans.
class TMapView : public QWidget {
public:
    explicit TMapView(QWidget* parent) : QWidget(parent)
    {
        setMinimumSize(500, 320);
        setMouseTracking(false);
    }
    QImage image;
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
        press_ = last_ = event->position();
        moved_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton))
            return;
        const QPointF p = event->position();
        if ((p - press_).manhattanLength() > 3)
            moved_ = true;
        if (moved_ && dragged)
            dragged(p.x() - last_.x(), p.y() - last_.y());
        last_ = p;
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!moved_ && event->button() == Qt::LeftButton && clicked)
            clicked(event->position().x(), event->position().y());
    }
    void wheelEvent(QWheelEvent* event) override
    {
        if (wheeled && event->angleDelta().y() != 0)
            wheeled(event->angleDelta().y() > 0 ? 1.25 : 0.8);
    }

private:
    QPointF press_, last_;
    bool moved_ = false;
};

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
    row->addWidget(OpenButton);
    row->addWidget(MetadataButton);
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
        if (onColourNetwork && hasMap())
            onColourNetwork();
    });
    connect(ZoomInButton, &QPushButton::clicked, this, [this] { ZoomBy(1.5); });
    connect(ZoomOutButton, &QPushButton::clicked, this, [this] { ZoomBy(1 / 1.5); });
    connect(WholeMapButton, &QPushButton::clicked, this, &TMapWindow::WholeMap);
    for (QComboBox* box : {LatColumn, LonColumn, SliceColumn, PlaceColumn})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_)
                Rebuild();
        });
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
    diagram_ = std::make_unique<TNetwork_Diagramm>(diagram);
    diagramFile_ = fileName;
    setWindowTitle(QString::fromStdString("Map of Sampling Places - " + fileName));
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
    for (QComboBox* box : {LatColumn, LonColumn, SliceColumn, PlaceColumn})
        box->clear();
    SliceColumn->addItem(HaplotypesChoice);
    PlaceColumn->addItem(CoordinatesChoice);
    if (!haveTable_) {
        LatColumn->addItem(NoColumnChoice);
        LonColumn->addItem(NoColumnChoice);
    }
    int lat = -1, lon = -1;
    for (size_t i = 0; haveTable_ && i < table_.Columns.size(); ++i) {
        const QString name = QString::fromStdString(table_.Columns[i]);
        for (QComboBox* box : {LatColumn, LonColumn, SliceColumn, PlaceColumn})
            box->addItem(name);
        const QString lower = name.toLower();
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
    SliceColumn->setEnabled(haveTable_);
    PlaceColumn->setEnabled(haveTable_);
    filling_ = false;
}

void TMapWindow::Rebuild()
{
    picture_.Map = SampleMap();
    picture_.Highlighted.clear();
    selectedPlace_ = -1;
    message_.clear();
    if (!diagram_) {
        Status->setText("Open a network (File > Open network) to map its samples.");
        Relayout();
        return;
    }
    MapSource source;
    if (haveTable_) {
        source.Table = &table_;
        source.LatColumn = LatColumn->currentText().toStdString();
        source.LonColumn = LonColumn->currentText().toStdString();
        if (SliceColumn->currentIndex() > 0)
            source.GroupColumn = SliceColumn->currentText().toStdString();
        if (PlaceColumn->currentIndex() > 0)
            source.PlaceColumn = PlaceColumn->currentText().toStdString();
    }
    const std::string refusal = BuildSampleMap(*diagram_, source, picture_.Map);
    picture_.Title = picture_.Map.ByGroup ? source.GroupColumn : HaplotypesChoice;
    picture_.Zoom = 1;
    picture_.PanX = picture_.PanY = 0;
    std::string text;
    if (!refusal.empty()) {
        picture_.Map.Places.clear();
        text = refusal;
    } else {
        text = std::to_string(picture_.Map.SamplesPlaced) + " samples in " + std::to_string(picture_.Map.Places.size()) +
               " places.";
    }
    // When no sample could be placed, the reason says it all; otherwise the samples left off.
    if (refusal.empty() && !picture_.Map.Problems.empty()) {
        const std::string problems = SampleMapProblemsMessage(picture_.Map);
        text += " " + problems.substr(0, problems.find('\n'));
        // Shown once, when the samples are collected; the status line keeps the count.
        ShowMessage(problems);
    }
    message_ = text;
    Status->setText(QString::fromStdString(text));
    Relayout();
}

void TMapWindow::Relayout()
{
    picture_.Width = std::max(view_->width(), 300);
    picture_.Height = std::max(view_->height(), 200);
    if (!picture_.Map.Places.empty())
        LayOutMapPicture(picture_);
    Repaint();
}

void TMapWindow::Repaint()
{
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

void TMapWindow::ClickAt(double x, double y)
{
    const int place = PlaceAt(picture_.Map, x, y);
    selectedPlace_ = place;
    picture_.Highlighted.clear();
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
    Repaint();
    if (onPlaceSelected)
        onPlaceSelected(nodes);
}

void TMapWindow::ShowPlacesOfNode(int node)
{
    picture_.Highlighted.clear();
    for (size_t i = 0; i < picture_.Map.Places.size(); ++i) {
        const MapPlace& p = picture_.Map.Places[i];
        if (std::binary_search(p.Nodes.begin(), p.Nodes.end(), node)) {
            picture_.Highlighted.push_back(static_cast<int>(i));
        }
    }
    std::string name;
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
    request.initialName = (dot == std::string::npos ? diagramFile_ : diagramFile_.substr(0, dot)) + ".map.pdf";
    int filter = 1;
    request.chosenFilter = &filter;
    const auto chosen = AskFileName(request);
    if (!chosen)
        return;
    std::string name = *chosen;
    DiagramPictureFormat format;
    if (!DiagramPictureFormatFor(name, format) || format == DiagramPictureFormat::Bmp)
        ForceExtension(filter == 2 ? "svg" : filter == 3 ? "png" : "pdf", name);
    if (FileExists(name) && !AskYesNo("The file " + name + " already exists. Do you want to replace it?"))
        return;
    ExportMap(name);
}

bool TMapWindow::ExportMap(const std::string& fileName)
{
    DiagramPictureFormat format;
    if (picture_.Map.Places.empty() || !DiagramPictureFormatFor(fileName, format))
        return false;
    std::string error;
    const Coastlines* coast = CachedCoastlines(CoastlineResolutionFor(picture_.Projection), error);
    // The scene of the screen, at the screen's size: a PDF page and an SVG drawing hold it as vectors.
    return WriteCanvasPicture(
        picture_.Width, picture_.Height, [&](Canvas& canvas) { PaintMapPicture(canvas, picture_, coast); }, fileName,
        format, "Map of sampling places drawn by Tessara");
}

TraitTable TMapWindow::GroupTraits() const
{
    TraitTable traits;
    if (!haveTable_ || !picture_.Map.ByGroup)
        return traits;
    const int column = table_.ColumnIndex(SliceColumn->currentText().toStdString());
    if (column == MetadataTable::NoColumn)
        return traits;
    traits.GroupPerSequence = true;
    std::unordered_map<std::string, size_t> index;
    std::vector<size_t> groupOfRow;
    for (const auto& row : table_.Rows) {
        const std::string name = row.Cells.empty() ? std::string() : row.Cells[0];
        std::string group = static_cast<size_t>(column) < row.Cells.size() ? row.Cells[static_cast<size_t>(column)] : "";
        const size_t a = group.find_first_not_of(" \t"), b = group.find_last_not_of(" \t");
        group = a == std::string::npos ? std::string() : group.substr(a, b - a + 1);
        if (name.empty() || group.empty())
            continue;  // a sequence without a group counts as "no trait", as on the map
        auto [it, fresh] = index.emplace(group, traits.Groups.size());
        if (fresh)
            traits.Groups.push_back(group);
        traits.Rows.push_back({name, {}, row.Line});
        groupOfRow.push_back(it->second);
    }
    // One group per sequence: a row counts 1 in its group's place.
    for (size_t r = 0; r < traits.Rows.size(); ++r) {
        traits.Rows[r].Counts.assign(traits.Groups.size(), 0);
        traits.Rows[r].Counts[groupOfRow[r]] = 1;
    }
    return traits;
}
