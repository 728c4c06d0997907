// The drawing form: controls, opening files, the layout flow and the finished view.
#include "diagram/forms/Graphik_Menue.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <exception>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/UHelp.h"
#include "diagram/Canvas.h"
#include "diagram/DateRamp.h"
#include "diagram/DiagramLegend.h"
#include "diagram/FigureColours.h"
#include "diagram/InformationSchemes.h"
#include "diagram/Layout.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "diagram/TorsoParts.h"
#include "platform/Platform.h"
#include "platform/RunState.h"
#include "shell/forms/FormScaling.h"

const char* const kOpenFilter =
    "MJ or RM out files (*.out)|*.out|Network diagrams (*.dia)|*.dia|Steiner (MP) output (*.sto)|*.sto|Formatted "
    "diagrams (*.fdi)|*.fdi|All files (*)|*";
const char* const kExitWithoutSavingQuestion = "Do you really want to exit without saving?";
constexpr int kAllFilesFilter = 5;

namespace {


// A spin edit whose value changes by its arrows only.
class ArrowSpinBox : public QSpinBox {
public:
    ArrowSpinBox(QWidget* parent, int minimum, int maximum, int value) : QSpinBox(parent)
    {
        setRange(minimum, maximum);
        setValue(value);
        lineEdit()->setReadOnly(true);
    }
};

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w, int h = 20)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(x, y, w, h);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 26)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, y, w, h);
    return button;
}

// A labelled spin edit of the display parameters, its arrows at the right of the group.
QSpinBox* LabelledSpin(QWidget* parent, const char* name, const char* label, int y, int minimum, int maximum,
                       int value)
{
    Label(parent, label, 8, y + 2, 140);
    QSpinBox* spin = new ArrowSpinBox(parent, minimum, maximum, value);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setGeometry(160, y, 56, 24);
    return spin;
}

QRadioButton* Radio(QWidget* parent, const char* name, const char* text, int y)
{
    auto* radio = new QRadioButton(QString::fromLatin1(text), parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setGeometry(8, y, 160, 22);
    return radio;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text, int x, int y)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, 228, 22);
    return box;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The image

TDiagramImage::TDiagramImage(QWidget* parent, QSize size) : QWidget(parent)
{
    setObjectName("Image1");
    resize(size);
    setFixedSize(size);
    setMouseTracking(false);
}

void TDiagramImage::makeImage()
{
    image_ = QImage(width(), height(), QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void TDiagramImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void TDiagramImage::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TDiagramImage::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint().x(), event->position().toPoint().y());
}

void TDiagramImage::mouseReleaseEvent(QMouseEvent*) { emit mouseUp(); }

void TDiagramImage::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

void TDiagramImage::wheelEvent(QWheelEvent* event)
{
    // Fine-grained wheels and touch pads send small angles; a step is 15 degrees.
    wheelAngle_ += event->angleDelta().y();
    const int steps = wheelAngle_ / 120;
    if (steps != 0) {
        wheelAngle_ -= steps * 120;
        const QPoint at = event->position().toPoint();
        emit wheelTurned(steps, at.x(), at.y());
    }
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Form creation

TGraphik_Menue::TGraphik_Menue(QSize screen, QWidget* parent) : QMainWindow(parent)
{
    setObjectName("Graphik_Menue");
    setWindowTitle("Draw Network");
    auto* central = new QWidget(this);
    setCentralWidget(central);
    BuildControls(central);
    BuildMenu();
    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), screen);
    designImage_ = Image1->size();
    // The right column and the rows below, with a small margin.
    rightRoom_ = Parameters->geometry().right() + 1 - Image1->width() + 4;
    bottomRoom_ = Cursor_Box->geometry().bottom() + 1 - Image1->height() + 4;
    Image1->makeImage();
    canvas_ = std::make_unique<Canvas>(Image1->image());
    canvas_->onRefresh = [this] { Image1->repaint(); };
    ConnectControls();
    Initialize();
    Image1->setEnabled(false);
}

TGraphik_Menue::~TGraphik_Menue()
{
    // The layout and the canvas refer to the image; they go first.
    layout_.reset();
    canvas_.reset();
}

void TGraphik_Menue::BuildControls(QWidget* central)
{
    Image1 = new TDiagramImage(central, QSize(kImageWidth, kImageHeight));
    Image1->move(0, 0);

    Parameters = new QGroupBox("Display parameters", central);
    Parameters->setObjectName("Parameters");
    Parameters->setGeometry(781, 0, 234, 400);
    NodesProportional = Check(Parameters, "NodesProportional", "Nodes proportional to frequencies", 4, 20);
    OnlyTorso = Check(Parameters, "OnlyTorso", "Display only torso", 8, 42);
    MutatedPositions = Check(Parameters, "MutatedPositions", "Display mutated positions", 8, 64);
    NodeNames = Check(Parameters, "NodeNames", "Display node names", 8, 86);
    NodeNames->resize(140, 22);
    // Names as the input gave them (database identifiers, names longer than the data file keeps).
    FullNames = Check(Parameters, "FullNames", "Full names", 148, 86);
    FullNames->resize(84, 22);
    FontSizeSpin = LabelledSpin(Parameters, "FontSizeSpin", "Font size ", 112, 0, 20, 6);
    TaxCircMinSizeSpin = LabelledSpin(Parameters, "TaxCircMinSizeSpin", "Minimum node size", 140, 3, 10, 8);
    TaxCircMaxSizeSpin = LabelledSpin(Parameters, "TaxCircMaxSizeSpin", "Maximum node size", 168, 10, 100, 50);
    Medianvectors = Check(Parameters, "Medianvectors", "Show median vectors", 8, 200);
    Medianvectors->setChecked(true);
    MedCircRadSpin = LabelledSpin(Parameters, "MedCircRadSpin", "Node size (pixels)", 226, 3, 7, 6);
    BtnHelpMoveLink = Button(Parameters, "BtnHelpMoveLink", "Move Link", 8, 262, 104);
    BtnHelpMoveNode = Button(Parameters, "BtnHelpMoveNode", "Move Node", 116, 262, 104);
    BtnHelpNodeInfo = Button(Parameters, "BtnHelpNodeInfo", "Node Info", 8, 292, 104);
    BtnHelpPieChart = Button(Parameters, "BtnHelpPieChart", "Pie Chart", 116, 292, 104);
    BtnHelpStyle = Button(Parameters, "BtnHelpStyle", "Style", 8, 322, 104);
    BtnHelpColour = Button(Parameters, "BtnHelpColour", "Colour", 116, 322, 104);
    LblColorScheme = Label(Parameters, "Color scheme", 8, 358, 90);
    LblColorScheme->setObjectName("LblColorScheme");
    CmbColorScheme = new QComboBox(Parameters);
    CmbColorScheme->setObjectName("CmbColorScheme");
    CmbColorScheme->setGeometry(100, 356, 120, 24);
    CmbColorScheme->addItem("None");
    LblColorScheme->hide();
    CmbColorScheme->hide();

    SteinerGroup = new QGroupBox("Shortest Trees", central);
    SteinerGroup->setObjectName("SteinerGroup");
    SteinerGroup->setGeometry(781, 408, 234, 124);
    RadioSteinerTree = Radio(SteinerGroup, "RadioSteinerTree", "Tree(s)", 20);
    RadioSteinerNetwork = Radio(SteinerGroup, "RadioSteinerNetwork", "Network", 44);
    RadioCompleteNetwork = Radio(SteinerGroup, "RadioCompleteNetwork", "Original Network", 68);
    RadioCompleteNetwork->setChecked(true);
    PreviousTreeButton = Button(SteinerGroup, "PreviousTreeButton", "<", 8, 94, 50, 24);
    PreviousTreeButton->setToolTip("Previous tree");
    NextTreeButton = Button(SteinerGroup, "NextTreeButton", ">", 64, 94, 50, 24);
    NextTreeButton->setToolTip("Next tree");

    Cursor_Box = new QGroupBox("Navigation", central);
    Cursor_Box->setObjectName("Cursor_Box");
    Cursor_Box->setGeometry(0, 558, 380, 104);
    UpButton = Button(Cursor_Box, "UpButton", "&Up", 80, 18, 70);
    LeftButton = Button(Cursor_Box, "LeftButton", "&Left", 6, 44, 70);
    RightButton = Button(Cursor_Box, "RightButton", "&Right", 154, 44, 70);
    DownButton = Button(Cursor_Box, "DownButton", "&Down", 80, 70, 70);
    Label(Cursor_Box, "Screen shift interval (pixels)", 236, 18, 136, 36);
    ShiftInterval = new QSpinBox(Cursor_Box);
    ShiftInterval->setObjectName("ShiftInterval");
    ShiftInterval->setRange(1, 100);
    ShiftInterval->setValue(30);
    ShiftInterval->setGeometry(236, 60, 64, 24);
    ShiftInterval->setToolTip("Shift interval in pixels used for navigation");

    Zoom_Box = new QGroupBox("Zoom", central);
    Zoom_Box->setObjectName("Zoom_Box");
    Zoom_Box->setGeometry(388, 558, 110, 104);
    // Plain "+" and "-": an underlined "+" reads as "±". Alt with the sign reaches them as an
    // access key would.
    Zoom_groesser = Button(Zoom_Box, "Zoom_groesser", "+", 8, 30, 44, 44);
    Zoom_groesser->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Plus));
    Zoom_kleiner = Button(Zoom_Box, "Zoom_kleiner", "-", 58, 30, 44, 44);
    Zoom_kleiner->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Minus));

    // Access keys: the layout's buttons are reached without the mouse or a long walk of Tab
    // presses. Alt+F stays with the "&File" menu, Alt+U with "Up", so Finalise and Undo take
    // other letters.
    EndCorrectionButton = Button(central, "EndCorrectionButton", "&Continue", 510, 566, 88, 28);
    EndCorrectionButton->setToolTip("End correction mode");
    StopButton = Button(central, "StopButton", "&Pause", 604, 566, 88, 28);
    FinalizeButton = Button(central, "FinalizeButton", "Fi&nalise", 698, 566, 88, 28);
    // In the finished view, where Finalise was: the readable layout of large networks.
    TidyButton = Button(central, "TidyButton", "&Tidy layout", 698, 566, 88, 28);
    TidyButton->setToolTip("Part overlapping nodes, shorten very long links, fill the image and place labels "
                           "where they cover nothing");
    UndoButton = Button(central, "UndoButton", "Und&o", 510, 602, 88, 28);
    UndoButton->setToolTip("Undo the last change (Ctrl+Z)");
    RedoButton = Button(central, "RedoButton", "Redo", 792, 566, 88, 28);
    RedoButton->setToolTip("Redo what Undo took back (Ctrl+Shift+Z, Ctrl+Y)");
    StatisticButton = Button(central, "StatisticButton", "&Statistics", 604, 602, 88, 28);
    StatisticButton->setToolTip("Show statistics (tree length etc.)");
    HelpButton = Button(central, "HelpButton", "Help", 698, 602, 88, 28);
    refreshButton = Button(central, "refreshButton", "Refresh", 792, 602, 88, 28);
    refreshButton->setToolTip("Refresh display with current parameter settings");

    for (QWidget* w : std::initializer_list<QWidget*>{Parameters, SteinerGroup, Cursor_Box, Zoom_Box,
                                                      EndCorrectionButton, StopButton, FinalizeButton, TidyButton,
                                                      UndoButton, RedoButton,
                                                      StatisticButton, HelpButton, refreshButton})
        w->hide();
    UndoButton->setEnabled(false);
    RedoButton->setEnabled(false);
}

void TGraphik_Menue::BuildMenu()
{
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("File1");
    File1 = file->menuAction();
    Open1 = file->addAction("&Open");
    Open1->setObjectName("Open1");
    LoadTraits1 = file->addAction("Load &traits...");
    LoadTraits1->setObjectName("LoadTraits1");
    LoadTraits1->setEnabled(false);
    InformationTraits1 = file->addAction("Traits from &information texts...");
    InformationTraits1->setObjectName("InformationTraits1");
    InformationTraits1->setEnabled(false);
    Save1 = file->addAction("&Save");
    Save1->setObjectName("Save1");
    Save1->setEnabled(false);
    ExportNetwork1 = file->addAction("Export &network...");
    ExportNetwork1->setObjectName("ExportNetwork1");
    ExportNetwork1->setEnabled(false);
    MapOfPlaces1 = file->addAction("&Map of places...");
    MapOfPlaces1->setObjectName("MapOfPlaces1");
    Print1 = file->addAction("&Print");
    Print1->setObjectName("Print1");
    Print1->setEnabled(false);
    Printersetup1 = file->addAction("P&rinter setup");
    Printersetup1->setObjectName("Printersetup1");
    // Alt+I: Alt+E stays with "&Exit".
    QMenu* edit = menuBar()->addMenu("Ed&it");
    edit->setObjectName("Edit1");
    Undo1 = edit->addAction("&Undo");
    Undo1->setObjectName("Undo1");
    Undo1->setShortcut(QKeySequence::Undo);
    Redo1 = edit->addAction("&Redo");
    Redo1->setObjectName("Redo1");
    // Ctrl+Shift+Z and Ctrl+Y both, whatever the platform's own choice is.
    Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addSeparator();
    TraitColours1 = edit->addAction("Trait &colours...");
    TraitColours1->setObjectName("TraitColours1");
    QMenu* palettes = edit->addMenu("&Palette");
    palettes->setObjectName("Palette1");
    for (const std::string& name : PaletteNames()) {
        QAction* a = palettes->addAction(QString::fromStdString(name));
        a->setCheckable(true);
        PaletteActions.push_back(a);
    }
    // The ramps of a network coloured by sampling date (greyscale above serves both).
    palettes->addSeparator();
    for (const std::string& name : DateRampNames())
        if (!IsPaletteName(name)) {
            QAction* a = palettes->addAction(QString::fromStdString(name));
            a->setCheckable(true);
            PaletteActions.push_back(a);
        }
    Legend1 = edit->addAction("&Legend...");
    Legend1->setObjectName("Legend1");
    PictureSize1 = edit->addAction("Picture &size...");
    PictureSize1->setObjectName("PictureSize1");
    for (QAction* a : {Undo1, Redo1, TraitColours1, Legend1})
        a->setEnabled(false);
    for (QAction* a : PaletteActions)
        a->setEnabled(false);
    Exit1 = menuBar()->addAction("&Exit");
    Exit1->setObjectName("Exit1");
}

void TGraphik_Menue::ConnectControls()
{
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(LoadTraits1, &QAction::triggered, this, [this] { LoadTraits1Click(); });
    connect(InformationTraits1, &QAction::triggered, this, [this] { InformationTraits1Click(); });
    connect(Save1, &QAction::triggered, this, [this] { SaveCommand(); });
    connect(ExportNetwork1, &QAction::triggered, this, [this] { ExportNetwork1Click(); });
    connect(MapOfPlaces1, &QAction::triggered, this, [this] { MapOfPlaces1Click(); });
    connect(Print1, &QAction::triggered, this, [this] { Print1Click(); });
    connect(Printersetup1, &QAction::triggered, this, [this] { Printersetup1Click(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Undo1, &QAction::triggered, this, [this] { UndoButtonClick(); });
    connect(Redo1, &QAction::triggered, this, [this] { RedoButtonClick(); });
    connect(TraitColours1, &QAction::triggered, this, [this] { TraitColours1Click(); });
    connect(Legend1, &QAction::triggered, this, [this] { Legend1Click(); });
    connect(PictureSize1, &QAction::triggered, this, [this] { PictureSize1Click(); });
    for (QAction* a : PaletteActions)
        connect(a, &QAction::triggered, this, [this, a] { ApplyPaletteNamed(a->text().toStdString()); });
    connect(RedoButton, &QPushButton::clicked, this, [this] { RedoButtonClick(); });
    connect(Image1, &TDiagramImage::wheelTurned, this, [this](int steps, int x, int y) { Image1Wheel(steps, x, y); });

    auto redraw = [this] {
        // A control changed while a layout pass paints the image: the layout's picture stays.
        if (layoutRunning())
            return;
        // In the finished view the display is part of the figure: Undo takes a change back.
        if (diagram_ && !Parameters->isHidden())
            SaveUndoInformation();
        refreshButtonClick();
    };
    for (QCheckBox* box : {NodesProportional, OnlyTorso, MutatedPositions, NodeNames, FullNames, Medianvectors})
        connect(box, &QCheckBox::clicked, this, redraw);
    for (QSpinBox* spin : {TaxCircMinSizeSpin, TaxCircMaxSizeSpin, MedCircRadSpin})
        connect(spin, &QSpinBox::valueChanged, this, redraw);
    connect(FontSizeSpin, &QSpinBox::valueChanged, this, [this] { FontSizeSpinChange(); });
    connect(refreshButton, &QPushButton::clicked, this, [this] { refreshButtonClick(); });

    connect(BtnHelpMoveLink, &QPushButton::clicked, this, [this] { ShowHelp(kMoveLinkHelp); });
    connect(BtnHelpMoveNode, &QPushButton::clicked, this, [this] { ShowHelp(kMoveNodeHelp); });
    connect(BtnHelpNodeInfo, &QPushButton::clicked, this, [this] { ShowHelp(kNodeInfoHelp); });
    for (QPushButton* b : {BtnHelpPieChart, BtnHelpStyle, BtnHelpColour})
        connect(b, &QPushButton::clicked, this, [this] { ShowHelp(kFormatHelp); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { ShowHelp(NetworkHelp(!SteinerGroup->isHidden()).c_str()); });

    connect(CmbColorScheme, &QComboBox::currentIndexChanged, this, [this] {
        if (!fillingCombo_)
            CmbColorSchemeChange();
    });
    connect(LeftButton, &QPushButton::clicked, this, [this] { LeftButtonClick(); });
    connect(RightButton, &QPushButton::clicked, this, [this] { RightButtonClick(); });
    connect(UpButton, &QPushButton::clicked, this, [this] { UpButtonClick(); });
    connect(DownButton, &QPushButton::clicked, this, [this] { DownButtonClick(); });
    connect(ShiftInterval, &QSpinBox::valueChanged, this, [this] { ShiftIntervalChange(); });
    connect(Zoom_groesser, &QPushButton::clicked, this, [this] { Zoom_groesserClick(); });
    connect(Zoom_kleiner, &QPushButton::clicked, this, [this] { Zoom_kleinerClick(); });

    connect(RadioSteinerTree, &QRadioButton::clicked, this, [this] { RadioSteinerTreeClick(); });
    connect(RadioSteinerNetwork, &QRadioButton::clicked, this, [this] { RadioSteinerNetworkClick(); });
    connect(RadioCompleteNetwork, &QRadioButton::clicked, this, [this] { RadioCompleteNetworkClick(); });
    connect(PreviousTreeButton, &QPushButton::clicked, this, [this] { PreviousTreeButtonClick(); });
    connect(NextTreeButton, &QPushButton::clicked, this, [this] { NextTreeButtonClick(); });

    connect(EndCorrectionButton, &QPushButton::clicked, this, [this] { EndCorrectionButtonClick(); });
    connect(StopButton, &QPushButton::clicked, this, [this] { StopButtonClick(); });
    connect(FinalizeButton, &QPushButton::clicked, this, [this] { FinalizeButtonClick(); });
    connect(TidyButton, &QPushButton::clicked, this, [this] { TidyButtonClick(); });
    connect(UndoButton, &QPushButton::clicked, this, [this] { UndoButtonClick(); });
    connect(StatisticButton, &QPushButton::clicked, this, [this] { StatisticButtonClick(); });

    connect(Image1, &TDiagramImage::mouseDown, this,
            [this](Qt::MouseButton button, int x, int y) { Image1MouseDown(button, x, y); });
    connect(Image1, &TDiagramImage::mouseMoved, this, [this](int x, int y) { Image1MouseMove(x, y); });
    connect(Image1, &TDiagramImage::mouseUp, this, [this] { Image1MouseUp(); });
    connect(Image1, &TDiagramImage::doubleClicked, this, [this] { Image1DblClick(); });
}

// ---------------------------------------------------------------------------------------------
// Display options and redraw

DiagramDisplayOptions TGraphik_Menue::displayOptions() const
{
    const DiagramDisplayOptions o = FormDisplayOptions();
    return diagram_ ? FigureDisplayOptions(*diagram_, o) : o;
}

DiagramDisplayOptions TGraphik_Menue::FormDisplayOptions() const
{
    DiagramDisplayOptions o;
    o.onlyTorso = OnlyTorso->isChecked();
    o.minRadius = TaxCircMinSizeSpin->value();
    o.maxRadius = TaxCircMaxSizeSpin->value();
    o.medianRadius = MedCircRadSpin->value();
    o.showMedians = Medianvectors->isChecked();
    o.showCharacters = MutatedPositions->isChecked();
    o.showNames = NodeNames->isChecked();
    o.fullNames = FullNames->isChecked();
    o.proportional = NodesProportional->isChecked();
    return o;
}

void TGraphik_Menue::ApplyDisplayOptions(const DiagramDisplayOptions& o)
{
    // The boxes are set without their click command; one redraw follows.
    OnlyTorso->setChecked(o.onlyTorso);
    Medianvectors->setChecked(o.showMedians);
    MutatedPositions->setChecked(o.showCharacters);
    NodeNames->setChecked(o.showNames);
    FullNames->setChecked(o.fullNames);
    NodesProportional->setChecked(o.proportional);
    const QSignalBlocker a(TaxCircMinSizeSpin), b(TaxCircMaxSizeSpin), c(MedCircRadSpin);
    TaxCircMinSizeSpin->setValue(o.minRadius);
    TaxCircMaxSizeSpin->setValue(o.maxRadius);
    MedCircRadSpin->setValue(o.medianRadius);
}

void TGraphik_Menue::refreshButtonClick()
{
    if (!diagram_)
        return;
    if (!SteinerGroup->isHidden()) {
        if (RadioSteinerNetwork->isChecked())
            diagram_->ShowSteinerNetwork();
        else if (RadioSteinerTree->isChecked())
            diagram_->ShowSteinerTree(CurrentSteinerTree);
        else if (RadioCompleteNetwork->isChecked())
            ShowOriginalNetwork(*diagram_);
    }
    displayShown_ = FormDisplayOptions();
    legendBox_ = LegendBox();
    try {
        // The one painting of the figure, which the saved pictures and the printed page repeat.
        const int width = Image1->image().width(), height = Image1->image().height();
        legendBox_ = PaintFigure(*canvas_, *diagram_, width, height, displayOptions());
        PaintNodeHighlights();
        if (!legendBox_.empty() || diagram_->Figure.tidied || !highlightedNodes_.empty())
            canvas_->Refresh();
    } catch (const std::exception&) {
        // The image keeps what was drawn.
    }
}

// ---------------------------------------------------------------------------------------------
// Open

void TGraphik_Menue::Open1Click()
{
    if (layoutRunning())
        return;
    RadioCompleteNetwork->setEnabled(true);
    RadioCompleteNetwork->setChecked(true);
    FileDialogRequest request;
    request.filter = kOpenFilter;
    // The result file of the calculation just made is what one draws first.
    request.filterIndex = 1;
    int filter = 1;
    request.chosenFilter = &filter;
    const std::optional<std::string> chosen = AskFileName(request);
    if (!chosen)
        return;
    OpenChosenFile(*chosen, filter);
}

namespace {

// The open dialog's filter that reads a file of this extension (0 for none).
int FilterForExtension(const std::string& fileName)
{
    const std::string extension = LowerCaseExtension(fileName);
    const char* const readable[] = {"out", "dia", "sto", "fdi"};
    for (int k = 0; k < 4; ++k)
        if (extension == readable[k])
            return k + 1;
    return 0;
}

}  // namespace

bool TGraphik_Menue::OpenFileNamed(const std::string& fileName)
{
    const int filter = FilterForExtension(fileName);
    if (filter == 0 || layoutRunning())
        return false;
    RadioCompleteNetwork->setEnabled(true);
    RadioCompleteNetwork->setChecked(true);
    OpenChosenFile(fileName, filter);
    return true;
}

void TGraphik_Menue::OpenChosenFile(const std::string& chosen, int filter)
{
    // A name typed with one of the four extensions is read as what it names, whatever filter
    // the dialog was left at ("x.fdi" under the preset Steiner filter used to be refused).
    if (const int byName = FilterForExtension(chosen))
        filter = byName;
    else if (filter == kAllFilesFilter) {
        ShowMessage("The kind of the file " + FileNameOf(chosen) +
                    " cannot be told from its name. Please choose a file ending in .out, .dia, .sto or .fdi.");
        return;
    }
    Initialize();
    DiagramSaved = false;
    savedFormattedText_.clear();
    DiagramFileName = chosen;
    FixLineEnds(DiagramFileName);
    Image1->setEnabled(false);
    layout_.reset();
    if (!diagram_)
        diagram_ = std::make_unique<TDrawNetwork_Diagramm>();
    diagram_->Clear();
    ClearUndoHistory();
    switch (filter) {
    case 1:
    case 3:
        OpenNetwork(DiagramFileName);
        break;
    case 2:
        OpenUnformatted(DiagramFileName);
        break;
    default:
        OpenFormatted(DiagramFileName);
        break;
    }
}

void TGraphik_Menue::OpenNetwork(const std::string& fileName)
{
    bool freeStanding = false;
    const QSize size = Image1->image().size();
    const bool opened =
        OpenNetworkFile(fileName, *diagram_, size.width(), size.height(), std::nullopt, &freeStanding);
    if (!opened)
        return;
    if (freeStanding) {
        RadioSteinerNetwork->setChecked(true);
        RadioCompleteNetwork->setEnabled(false);
    }
    File1->setEnabled(false);
    Exit1->setEnabled(false);
    layout_ = std::make_unique<TNetworkLayout>(*diagram_, Image1->image(), *canvas_);
    InstallLayoutHooks();
    RunLayoutStep([this] { layout_->zeichnung_New(); });
}

void TGraphik_Menue::OpenUnformatted(const std::string& fileName)
{
    if (!OpenUnformattedDiagram(fileName, *diagram_))
        return;
    SplitTorsoParts(*diagram_);
    diagram_->ApplyDefaultStyles();
    ShowFinishedView();
    refreshButtonClick();
}

void TGraphik_Menue::OpenFormatted(const std::string& fileName)
{
    DiagramDisplayOptions options = displayOptions();
    if (!OpenFormattedDiagram(fileName, *diagram_, options))
        return;
    if (!diagram_->Schemes.empty()) {
        SchemesBuilt = true;
        std::string active = "None";
        for (const auto& s : diagram_->Schemes)
            if (s.Active)
                active = s.Name;
        FillSchemeCombo(active);
    }
    // The view as stored: fitting the image to the window must not move the figure.
    const int32_t cx = diagram_->ImageCenterX, cy = diagram_->ImageCenterY;
    const DiagramFigure figure = diagram_->Figure;
    ShowFinishedView();
    diagram_->ImageCenterX = cx;
    diagram_->ImageCenterY = cy;
    diagram_->Figure = figure;
    ShowFigureAtItsSize();
    ApplyDisplayOptions(options);
    refreshButtonClick();
}

void TGraphik_Menue::FillSchemeCombo(const std::string& shown)
{
    fillingCombo_ = true;
    CmbColorScheme->clear();
    CmbColorScheme->addItem("None");
    for (const auto& s : diagram_->Schemes)
        CmbColorScheme->addItem(QString::fromLatin1(s.Name.c_str()));
    const int index = CmbColorScheme->findText(QString::fromLatin1(shown.c_str()));
    CmbColorScheme->setCurrentIndex(index >= 0 ? index : 0);
    fillingCombo_ = false;
}

// ---------------------------------------------------------------------------------------------
// Reset and finished view

void TGraphik_Menue::Initialize()
{
    Parameters->hide();
    Zoom_Box->hide();
    Cursor_Box->hide();
    refreshButton->hide();
    OnlyTorso->setChecked(false);
    NodesProportional->setChecked(false);
    NodeNames->setChecked(false);
    FullNames->setChecked(false);
    MutatedPositions->setChecked(false);
    StatisticButton->hide();
    SteinerGroup->hide();
    RadioSteinerTree->setChecked(false);
    RadioSteinerNetwork->setChecked(false);
    {
        const QSignalBlocker a(TaxCircMinSizeSpin), b(TaxCircMaxSizeSpin), c(MedCircRadSpin);
        MedCircRadSpin->setValue(3);
        TaxCircMaxSizeSpin->setValue(50);
        TaxCircMinSizeSpin->setValue(4);
    }
    ZoomStep = 1;
    RotationLink = 0;
    // The first drag after opening can be undone too.
    UndoPending = true;
    ShiftStep = ShiftInterval->value();
    HelpButton->hide();
    SchemesBuilt = false;
    EndCorrectionButton->hide();
    StopButton->hide();
    FinalizeButton->hide();
    UndoButton->hide();
    TidyButton->hide();
    RedoButton->hide();
    ClearUndoHistory();
    imageFitsWindow_ = false;
}

void TGraphik_Menue::ShowFinishedView()
{
    NodeNames->setChecked(true);
    NodesProportional->setChecked(true);
    MutatedPositions->setChecked(true);
    OnlyTorso->setChecked(false);
    Parameters->show();
    Print1->setEnabled(true);
    File1->setEnabled(true);
    Exit1->setEnabled(true);
    Save1->setEnabled(true);
    ExportNetwork1->setEnabled(true);
    LoadTraits1->setEnabled(true);
    InformationTraits1->setEnabled(true);
    StatisticButton->show();
    Zoom_Box->show();
    Cursor_Box->show();
    EndCorrectionButton->hide();
    UndoButton->show();
    RedoButton->show();
    UpdateUndoButtons();
    TraitColours1->setEnabled(true);
    Legend1->setEnabled(true);
    for (QAction* a : PaletteActions)
        a->setEnabled(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    SetUpShortestTrees();
    Image1->setEnabled(true);
    imageFitsWindow_ = true;
    FitImageToWindow();
    refreshButtonClick();
    HelpButton->show();
    FinalizeButton->hide();
    TidyButton->show();
    if (!SchemesBuilt && diagram_) {
        BuildInformationSchemes(*diagram_);
        FillSchemeCombo("None");
        SchemesBuilt = true;
    }
}

void TGraphik_Menue::SetUpShortestTrees()
{
    if (!diagram_ || diagram_->SteinerLength <= 0) {
        SteinerGroup->hide();
        return;
    }
    SteinerGroup->show();
    PreviousTreeButton->hide();
    NextTreeButton->hide();
    // A free-standing MP network keeps "Network" checked and "Original Network" disabled.
    if (RadioCompleteNetwork->isEnabled())
        RadioCompleteNetwork->setChecked(true);
    RadioSteinerTree->setVisible(!diagram_->SteinerTrees.empty());
    if (!diagram_->SteinerTrees.empty())
        CurrentSteinerTree = 1;
    RadioSteinerNetwork->setVisible(!diagram_->SteinerNetwork.empty());
}

// ---------------------------------------------------------------------------------------------
// The layout flow

template <class Step>
void TGraphik_Menue::RunLayoutStep(Step step)
{
    ++layoutDepth_;
    try {
        step();
    } catch (const std::exception& e) {
        ShowMessage(std::string("Unknown error: ") + e.what());
    }
    --layoutDepth_;
    if (layoutDepth_ == 0 && closeRequested_) {
        closeRequested_ = false;
        close();
    }
}

void TGraphik_Menue::InstallLayoutHooks()
{
    LayoutHooks& h = layout_->hooks;
    h.initialize = [this] { Initialize(); };
    h.setImageEnabled = [this](bool on) { Image1->setEnabled(on); };
    h.setImageHint = [this](const std::string& hint) {
        Image1->setToolTip(QString::fromLatin1(hint.c_str()));
        imageHintsShown_ = true;
    };
    h.resetZoomStep = [this] { ZoomStep = 1; };
    h.showTorsoCorrection = [this] {
        Zoom_Box->show();
        Cursor_Box->show();
        EndCorrectionButton->setEnabled(true);
        EndCorrectionButton->show();
    };
    h.showPlacingBranches = [this] {
        Zoom_Box->hide();
        Cursor_Box->hide();
        StopButton->show();
        EndCorrectionButton->hide();
        UndoButton->hide();
        UndoButton->setEnabled(false);
    };
    h.clearRotationHighlight = [this] { ClearRotationSelection(); };
    h.showPaused = [this] {
        EndCorrectionButton->show();
        UndoButton->show();
        StopButton->hide();
        Zoom_Box->show();
        Cursor_Box->show();
    };
    h.hideContinueAndPause = [this] {
        EndCorrectionButton->hide();
        StopButton->hide();
    };
    h.showComplete = [this] {
        FinalizeButton->show();
        Zoom_Box->show();
        Cursor_Box->show();
        refreshButtonClick();
    };
    h.finalise = [this] { ShowFinishedView(); };
}

void TGraphik_Menue::EndCorrectionButtonClick()
{
    // The branch placement started by this button is still running (the pause is heard
    // between two walks): a second one must not start inside it.
    if (!layout_ || layoutRunning())
        return;
    RunLayoutStep([this] { layout_->Continue(); });
}

void TGraphik_Menue::StopButtonClick()
{
    if (layout_)
        layout_->Pause();
}

void TGraphik_Menue::FinalizeButtonClick()
{
    if (layout_ && !layoutRunning())
        layout_->Finalise();
}

// ---------------------------------------------------------------------------------------------
// Closing

void TGraphik_Menue::Exit1Click() { close(); }

bool TGraphik_Menue::ruecksetzen()
{
    // A form that never showed a diagram has nothing to save.
    const bool holdsDiagram = diagram_ && diagram_->TaxonCount() > 0;
    if (holdsDiagram && !DiagramSaved && !AskYesNo(kExitWithoutSavingQuestion)) {
        SaveCommand();
        if (!DiagramSaved)
            return false;
    }
    Image1->setEnabled(false);
    ProcessMessages();
    if (diagram_)
        diagram_->Clear();
    layout_.reset();
    diagram_.reset();
    return true;
}

void TGraphik_Menue::closeEvent(QCloseEvent* event)
{
    if (layoutRunning()) {
        // The running pass stops at its next stopping point; the form closes after it.
        closeRequested_ = true;
        if (layout_)
            layout_->StopRequested = true;
        event->ignore();
        return;
    }
    if (closing_ || !ruecksetzen()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
}
