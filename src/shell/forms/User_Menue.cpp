#include "shell/forms/User_Menue.h"

#include "calc/CalculationStop.h"

#include "platform/Platform.h"
#include "shell/Oberflaeche.h"
#include "shell/forms/File_selection.h"
#include "shell/forms/FormScaling.h"
#include "shell/forms/TitlePicture.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

const char* const kProgramVersion = "4.5.1.6";
const char* const kMakerWebAddress = "www.tessara-network.org";
const char* const kMakerMailAddress = "contact@tessara-network.org";

const char* const kFastaMessage =
    "Aligned Fasta files (.fas, .fasta, .fa) need no import: proceed directly to the Calculation menu, choose "
    "the Star Contraction, the Median Joining or the Reduced Median algorithm and open the file with the file "
    "type \"FASTA files\"; it is translated into rdf format on opening (amino acids into an amino acid data "
    "file, .ami). Taxa names longer than six signs are "
    "shortened to unique names of six signs, and a message lists the changes. Sequences that are not yet "
    "aligned must first be aligned in an alignment program.";

// The Nexus and Phylip messages differ in the format they begin with only.
#define TRANSLATED_ALIGNMENTS_NOTE                                                                            \
    " files, proceed directly to the Calculation menu and then either to the Star Contraction, the Median "  \
    "Joining or the Reduced Median algorithms. Interleaved and relaxed Phylip and Nexus files are read as "   \
    "well; there, names longer than six signs are shortened to unique names and a message lists the "         \
    "changes. Alignments of amino acids become amino acid data files (.ami). \rWithin Reduced Median "         \
    "multistate characters will be ignored because the algorithm can only handle binary characters. Please "  \
    "ensure that the taxa names are unique within the first six signs, because taxa names are restricted to " \
    "six signs at most within Tessara."

const char* const kNexusMessage = "For entering sequential (alias 'block') Nexus" TRANSLATED_ALIGNMENTS_NOTE;

const char* const kPhylipMessage = "For entering sequential (alias 'block') Phylip" TRANSLATED_ALIGNMENTS_NOTE;

#undef TRANSLATED_ALIGNMENTS_NOTE

const char* const kVersionMessage =
    "TESSARA\rVersion 4.5.1.6\r\r"
    "Copyright (c) the Tessara authors. All rights reserved.\r\r"
    "The MP (Steiner tree) calculation builds on the reduction techniques for the Steiner tree problem "
    "published by Tobias Polzin and Siavash Vahdati Daneshmand.";

const char* const kAutosomalMessage =
    "Autosomal DNA/STR/RFLP data can be used in Tessara only if the genetic system is effectively "
    "non-recombining. This means that data from different chromosomes must NOT be entered into Tessara. "
    "Even within one chromosome, data should be entered only if the loci are sufficiently close to each "
    "other.For diploid autosomal loci the phase must be known and each haplotype must then be entered as a "
    "separate taxon.";

namespace {

// The title panel: the title picture stretched over the whole panel.
class TitlePanel : public QWidget {
public:
    explicit TitlePanel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.size() != size())
            picture_ = MakeTitlePicture(size());
        QPainter painter(this);
        painter.drawImage(rect(), picture_);
    }

private:
    QImage picture_;
};

}  // namespace

TUser_Menue::TUser_Menue(const ToolFormRegistry& registry, QSize screen)
    : registry_(registry), screen_(screen), terminate_([] { QCoreApplication::exit(0); })
{
    setObjectName("User_Menue");
    setWindowTitle("Tessara 4.5");

    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    BuildTitlePanel(central);
    BuildContactBox(central);
    if (registry_.mpOptionsBox) {
        mpOptionsBox_ = registry_.mpOptionsBox(central);
        if (mpOptionsBox_) {
            grid->addWidget(mpOptionsBox_, 0, 0, Qt::AlignCenter);
            mpOptionsBox_->hide();
        }
    }
    BuildMenu();

    LastPumpTime = Now();
    ChartBaseWidth = 800;
    ChartBaseHeight = 600;
    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), screen_);
    if (screen_ != QSize(1024, 768))
        ComputeChartBase(screen_.width(), screen_.height(), ChartBaseWidth, ChartBaseHeight);
    titleLabel_->setText(titleLabel_->text() + " " + kProgramVersion);

    move(0, 0);
    setWindowState(Qt::WindowMaximized);
}

TUser_Menue::~TUser_Menue()
{
    // Tool forms are windows of their own, owned by no widget: one that hid itself instead of
    // closing (the star contraction form) would outlive the program's main form unfreed.
    for (QPointer<QWidget>& form : toolForms_)
        if (form) {
            form->removeEventFilter(this);
            disconnect(form, nullptr, this, nullptr);
            delete form.data();
        }
}

void TUser_Menue::BuildTitlePanel(QWidget* central)
{
    titlePanel_ = new TitlePanel(central);
    titlePanel_->setObjectName("Titelbild");

    titleLabel_ = new QLabel("TESSARA", titlePanel_);
    titleLabel_->setObjectName("TitleLabel");
    QFont titleFont("Times New Roman");
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleLabel_->setFont(titleFont);
    QPalette titlePalette = titleLabel_->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    titleLabel_->setPalette(titlePalette);
    titleLabel_->setAutoFillBackground(false);  // transparent over the picture
    // A soft shadow keeps the white title legible where it crosses light land.
    auto* shadow = new QGraphicsDropShadowEffect(titleLabel_);
    shadow->setBlurRadius(6);
    shadow->setOffset(2, 2);
    shadow->setColor(QColor(0, 0, 0, 200));
    titleLabel_->setGraphicsEffect(shadow);

    welcomeMemo_ = new QTextEdit(titlePanel_);
    welcomeMemo_->setObjectName("WelcomeMemo");
    welcomeMemo_->setReadOnly(true);
    welcomeMemo_->setFocusPolicy(Qt::NoFocus);  // the menu shortcuts (Ctrl+C, Ctrl+V) stay the menu's
    welcomeMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    welcomeMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    welcomeMemo_->setLineWrapMode(QTextEdit::NoWrap);
    QFont memoFont("Arial");
    memoFont.setPixelSize(16);
    welcomeMemo_->setFont(memoFont);
    welcomeMemo_->setPlainText("Welcome. Proceed to Data Entry, and\nselect Manual to create a quick test file.");
    welcomeMemo_->selectAll();
    welcomeMemo_->setAlignment(Qt::AlignCenter);
    welcomeMemo_->moveCursor(QTextCursor::Start);
    welcomeMemo_->setFixedSize(380, 54);

    auto* layout = new QVBoxLayout(titlePanel_);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->addWidget(titleLabel_, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    layout->addWidget(welcomeMemo_, 0, Qt::AlignCenter);
    layout->addStretch(1);

    static_cast<QGridLayout*>(central->layout())->addWidget(titlePanel_, 0, 0);
}

void TUser_Menue::BuildContactBox(QWidget* central)
{
    contactBox_ = new QGroupBox("Contact", central);
    contactBox_->setObjectName("ContactBox");
    auto* layout = new QGridLayout(contactBox_);
    layout->addWidget(new QLabel("Internet site", contactBox_), 0, 0);
    webButton_ = new QPushButton(kMakerWebAddress, contactBox_);
    mailButton_ = new QPushButton("E-Mail", contactBox_);
    contactExitButton_ = new QPushButton("Exit", contactBox_);
    layout->addWidget(webButton_, 0, 1);
    layout->addWidget(mailButton_, 1, 1);
    layout->addWidget(contactExitButton_, 2, 1);
    connect(webButton_, &QPushButton::clicked, this, &TUser_Menue::WebAddressClick);
    connect(mailButton_, &QPushButton::clicked, this, &TUser_Menue::MailClick);
    connect(contactExitButton_, &QPushButton::clicked, contactBox_, &QWidget::hide);
    contactBox_->setAutoFillBackground(true);
    contactBox_->hide();
    static_cast<QGridLayout*>(central->layout())->addWidget(contactBox_, 0, 0, Qt::AlignCenter);
}

void TUser_Menue::BuildMenu()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("Hauptmenue");
    auto item = [this](MainMenuItem which, QAction* action, const char* name, const QKeySequence& shortcut) {
        action->setObjectName(name);
        action->setShortcut(shortcut);
        items_[static_cast<size_t>(which)] = action;
        return action;
    };

    QMenu* dataEntry = bar->addMenu("D&ata Entry");
    dataEntry->setObjectName("DataEntry1");
    QAction* manual = item(MainMenuItem::Manual, dataEntry->addAction("Ma&nual"), "New1", QKeySequence("Ctrl+N"));
    QAction* importRdf =
        item(MainMenuItem::ImportRdf, dataEntry->addAction("&Import rdf file"), "Importrdffile1", QKeySequence("Ctrl+I"));
    dataEntry->addSeparator();
    item(MainMenuItem::ImportFasta, dataEntry->addAction("Import &Fasta file"), "ImportFastafile1",
         QKeySequence("Ctrl+F"));
    item(MainMenuItem::ImportNexus, dataEntry->addAction("Import Ne&xus file"), "ImportNexusfile1",
         QKeySequence("Ctrl+X"));
    item(MainMenuItem::ImportPhylip, dataEntry->addAction("Import &Phylip file"), "ImportPhylipfile1",
         QKeySequence("Ctrl+P"));
    connect(manual, &QAction::triggered, this, [this, manual] { DataEntryClick(manual); });
    connect(importRdf, &QAction::triggered, this, [this, importRdf] { DataEntryClick(importRdf); });
    connect(menuItem(MainMenuItem::ImportFasta), &QAction::triggered, this, &TUser_Menue::FastaClick);
    connect(menuItem(MainMenuItem::ImportNexus), &QAction::triggered, this, &TUser_Menue::NexusClick);
    connect(menuItem(MainMenuItem::ImportPhylip), &QAction::triggered, this, &TUser_Menue::PhylipClick);

    QMenu* calculate = bar->addMenu("&Calculate Network");
    calculate->setObjectName("CalculateNetwork1");
    QMenu* pre = calculate->addMenu("&Optional Pre-Processing");
    item(MainMenuItem::StarContraction, pre->addAction("&Star Contraction"), "StarContraction1",
         QKeySequence("Ctrl+S"));
    // Separators are never clickable in Qt; disabling them as well would only stop them being drawn.
    calculate->addSeparator();
    QMenu* network = calculate->addMenu("&Network Calculations");
    item(MainMenuItem::ReducedMedian, network->addAction("&Reduced Median"), "ReducedMedian1", QKeySequence("Ctrl+R"));
    item(MainMenuItem::MedianJoining, network->addAction("Median &Joining"), "MedianJoining1", QKeySequence("Ctrl+J"));
    item(MainMenuItem::MinimumSpanningNetwork, network->addAction("Minimum &Spanning Network"),
         "MinimumSpanningNetwork1", QKeySequence());
    item(MainMenuItem::StatisticalParsimony, network->addAction("Statistical &Parsimony (TCS)"),
         "StatisticalParsimony1", QKeySequence());
    calculate->addSeparator();
    QMenu* post = calculate->addMenu("O&ptional Post-Processing");
    item(MainMenuItem::MpCalculation, post->addAction("MP &Calculation"), "MPCalculation1", QKeySequence("Ctrl+C"));
    connect(menuItem(MainMenuItem::MpCalculation), &QAction::triggered, this, &TUser_Menue::MpCalculationClick);

    item(MainMenuItem::DrawNetwork, bar->addAction("&Draw network"), "Drawnetwork1", QKeySequence());
    item(MainMenuItem::TimeEstimates, bar->addAction("&Time estimates"), "Timeestimates1", QKeySequence());

    QMenu* tools = bar->addMenu("&Tools");
    tools->setObjectName("Tools1");
    // Ctrl+F belongs to "Import &Fasta file", the first item carrying it; Qt would treat a second
    // binding as ambiguous and fire neither, so here the key is only shown.
    item(MainMenuItem::ForwardSimulation, tools->addAction("For&ward Simulation\tCtrl+F"), "ForwardSimulation1",
         QKeySequence());
    item(MainMenuItem::MismatchDistribution, tools->addAction("&Mismatch Distribution"), "MismatchDistribution1",
         QKeySequence("Ctrl+M"));
    item(MainMenuItem::PopulationStatistics, tools->addAction("&Population Statistics"), "PopulationStatistics1",
         QKeySequence());
    item(MainMenuItem::SamplingMap, tools->addAction("Map of Sampling P&laces"), "SamplingMap1", QKeySequence());

    QMenu* about = bar->addMenu("&About");
    about->setObjectName("About1");
    item(MainMenuItem::Version, about->addAction("&Version"), "Version1", QKeySequence("Ctrl+V"));
    item(MainMenuItem::Contact, about->addAction("Con&tact"), "Contact1", QKeySequence("Ctrl+T"));
    connect(menuItem(MainMenuItem::Version), &QAction::triggered, this, &TUser_Menue::VersionClick);
    connect(menuItem(MainMenuItem::Contact), &QAction::triggered, this, &TUser_Menue::ContactClick);

    // Alt+E: the access key of "&Exit" in the menu bar already is that key; binding it a second
    // time as a shortcut would make it ambiguous.
    item(MainMenuItem::Exit, bar->addAction("&Exit"), "Exit1", QKeySequence());
    connect(menuItem(MainMenuItem::Exit), &QAction::triggered, this, &TUser_Menue::ExitClick);

    const std::pair<MainMenuItem, ToolFormKind> toolItems[] = {
        {MainMenuItem::StarContraction, ToolFormKind::StarContraction},
        {MainMenuItem::ReducedMedian, ToolFormKind::ReducedMedian},
        {MainMenuItem::MedianJoining, ToolFormKind::MedianJoining},
        {MainMenuItem::MinimumSpanningNetwork, ToolFormKind::MinimumSpanningNetwork},
        {MainMenuItem::StatisticalParsimony, ToolFormKind::StatisticalParsimony},
        {MainMenuItem::DrawNetwork, ToolFormKind::DrawNetwork},
        {MainMenuItem::TimeEstimates, ToolFormKind::TimeEstimates},
        {MainMenuItem::ForwardSimulation, ToolFormKind::ForwardSimulation},
        {MainMenuItem::MismatchDistribution, ToolFormKind::MismatchDistribution},
        {MainMenuItem::PopulationStatistics, ToolFormKind::PopulationStatistics},
        {MainMenuItem::SamplingMap, ToolFormKind::SamplingMap},
    };
    for (const auto& [menu, kind] : toolItems) {
        QAction* action = menuItem(menu);
        action->setEnabled(static_cast<bool>(registry_[kind]));
        connect(action, &QAction::triggered, this, [this, kind = kind] { OpenToolFormClick(kind); });
    }
    menuItem(MainMenuItem::MpCalculation)->setEnabled(mpOptionsBox_ != nullptr);
}

void TUser_Menue::HideTitleAndContact()
{
    contactBox_->hide();
    titlePanel_->hide();
}

bool TUser_Menue::isToolFormOpen() const
{
    return !openToolForms_.isEmpty();
}

QWidget* TUser_Menue::OpenToolForm(const ToolFormFactory& create, const ToolFormPlacement& placement)
{
    HideTitleAndContact();
    setEnabled(false);
    QWidget* form = create ? create() : nullptr;
    if (!form) {
        if (!isToolFormOpen())
            setEnabled(true);
        return nullptr;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (placement.keepBorderIcons) {
        form->setWindowFlag(Qt::Window);
    } else {
        Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (!placement.removeMinimiseButton)
            flags |= Qt::WindowMinimizeButtonHint;
        if (!placement.removeMaximiseButton)
            flags |= Qt::WindowMaximizeButtonHint;
        form->setWindowFlags(flags);
    }
    form->move(0, 40);  // just below the menu bar of the main form
    KeepInsideAvailableScreen(*form);
    // Keep the tool above the (disabled) main form when the main form is clicked.
    if (QWindow* mainWindow = windowHandle()) {
        form->winId();
        if (QWindow* toolWindow = form->windowHandle())
            toolWindow->setTransientParent(mainWindow);
    }
    WatchToolForm(form);
    switch (placement.state) {
    case ToolWindowState::Normal:
        form->setWindowState(form->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
        form->show();
        KeepInsideAvailableScreen(*form);  // now with its title bar and borders
        break;
    case ToolWindowState::MaximisedBeforeShow:
        form->setWindowState(Qt::WindowMaximized);
        form->show();
        break;
    case ToolWindowState::MaximisedAfterShow:
        form->show();
        form->setWindowState(Qt::WindowMaximized);
        break;
    }
    return form;
}

void TUser_Menue::WatchToolForm(QWidget* form)
{
    openToolForms_.append(form);
    form->installEventFilter(this);
    connect(form, &QObject::destroyed, this, &TUser_Menue::ToolFormGone);
}

void TUser_Menue::ToolFormGone(QObject* form)
{
    if (openToolForms_.removeAll(form) == 0)
        return;
    if (openToolForms_.isEmpty()) {
        setEnabled(true);
        if (endWhenToolFormsGone_) {
            endWhenToolFormsGone_ = false;
            HideTitleAndContact();
            terminate_();
        }
    }
}

bool TUser_Menue::eventFilter(QObject* watched, QEvent* event)
{
    // A tool form that hides itself (close, or the star contraction form's own hiding) is done;
    // a minimised window is hidden by the window system, which does not count.
    if (event->type() == QEvent::Hide && !event->spontaneous() && openToolForms_.contains(watched))
        ToolFormGone(watched);
    return QMainWindow::eventFilter(watched, event);
}

void TUser_Menue::OpenToolFormClick(ToolFormKind kind)
{
    QPointer<QWidget>& current = toolForms_[static_cast<size_t>(kind)];
    // An earlier instance that hid itself instead of closing is not needed any more.
    if (current && !current->isVisible())
        current->deleteLater();
    current = OpenToolForm(registry_[kind], PlacementFor(kind));
}

void TUser_Menue::DataEntryClick(QAction* item)
{
    const bool manual = item->objectName() == QLatin1String("New1");
    HideTitleAndContact();
    std::unique_ptr<TFile_selection> chooser(new TFile_selection(this, screen_));
    chooser->move(0, 40);
    KeepInsideAvailableScreen(*chooser);
    chooser->SetCreateMode(true);
    if (manual) {
        chooser->setWindowTitle("Create new file");
    } else {
        chooser->SetCreateMode(false);
        chooser->helpButton()->hide();
    }
    if (chooser->exec() != QDialog::Accepted)
        return;
    setEnabled(false);
    CreateNewDataSet = chooser->GetCreateMode();
    DataTypeCode = chooser->GetDataType();
    OpenEditor(DataTypeCode, CreateNewDataSet);
}

void TUser_Menue::OpenEditor(const std::string& dataTypeCode, bool createNewDataSet)
{
    const bool rdf = IsRdfEditorDataType(dataTypeCode);
    if (dataTypeCode == "autosomal" || dataTypeCode == "mixed")
        ShowMessage(kAutosomalMessage);
    const EditorFactory& factory = rdf ? registry_.rdfEditor : registry_.strEditor;
    bool& cancelled = rdf ? RdfEditorCancelled : StrEditorCancelled;
    cancelled = false;
    const EditorRequest request = EditorRequestFor(dataTypeCode, createNewDataSet);
    // Without an editor for this data type the form makes none and the main form is enabled again.
    editorForm_ = OpenToolForm(factory ? ToolFormFactory([&factory, &request] { return factory(request); })
                                       : ToolFormFactory(),
                               EditorPlacement());
    // The editor learns during its activation (while being shown) whether it can go on.
    if (editorForm_ && cancelled)
        editorForm_->close();
}

void TUser_Menue::FastaClick()
{
    ShowMessage(kFastaMessage);
}

void TUser_Menue::NexusClick()
{
    ShowMessage(kNexusMessage);
}

void TUser_Menue::PhylipClick()
{
    ShowMessage(kPhylipMessage);
}

void TUser_Menue::MpCalculationClick()
{
    HideTitleAndContact();
    if (mpOptionsBox_)
        mpOptionsBox_->show();
}

void TUser_Menue::VersionClick()
{
    HideTitleAndContact();
    ShowMessage(kVersionMessage);
}

void TUser_Menue::ContactClick()
{
    titlePanel_->hide();
    contactBox_->show();
}

void TUser_Menue::ExitClick()
{
    HideTitleAndContact();
    terminate_();
}

void TUser_Menue::WebAddressClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + QLatin1String(kMakerWebAddress)));
}

void TUser_Menue::MailClick()
{
    QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + QLatin1String(kMakerMailAddress)));
}

void TUser_Menue::closeEvent(QCloseEvent* event)
{
    // While a tool form is open the main form is disabled and its close box does nothing,
    // except during a calculation: the window system's close box still reaches this window
    // while the calculation pumps messages, and the user who closes the program then would
    // otherwise wait for the whole calculation. The tool forms are closed as their own close
    // boxes would close them (a calculation stops at its next pumping point, writing nothing),
    // and the program ends once they are gone.
    if (!isEnabled()) {
        event->ignore();
        if (CalculationRunning() && !endWhenToolFormsGone_) {
            endWhenToolFormsGone_ = true;
            const QList<QObject*> open = openToolForms_;
            for (QObject* form : open)
                if (auto* widget = qobject_cast<QWidget*>(form))
                    widget->close();
        }
        return;
    }
    event->accept();
    terminate_();
}
