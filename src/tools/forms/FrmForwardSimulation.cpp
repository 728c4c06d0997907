#include "tools/forms/FrmForwardSimulation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "diagram/Canvas.h"
#include "platform/Platform.h"
#include "platform/RunState.h"
#include "shell/forms/FormScaling.h"
#include "tools/SimulationDisplays.h"
#include "tools/SimulationPainter.h"

namespace {

constexpr int kImageWidth = 495;
constexpr int kImageHeight = 600;

QSpinBox* MakeSpin(const SpinRange& range, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(range.Min, range.Max);
    spin->setValue(range.Default);
    return spin;
}

std::string TextOf(const QSpinBox* spin) { return spin->cleanText().toStdString(); }

std::string CellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// Frequency cells take what the mask "09999" lets through: one required digit and up to four more.
// A validator says the same; Qt's own input mask would pad the text with blanks that the view's
// commit check then refuses.
class FrequencyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(5);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{1,5}"), edit));
        return edit;
    }
};

bool Within(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}

}  // namespace

SimulationImage::SimulationImage(int width, int height, QWidget* parent)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32)
{
    image_.fill(Qt::white);
    setFixedSize(width, height);
}

void SimulationImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QRect(QPoint(0, 0), size()), image_);
}

TFrmForwardSimulation::TFrmForwardSimulation(QWidget* parent) : QWidget(parent)
{
    namespace L = simulation_limits;
    setObjectName("FrmForwardSimulation");
    setWindowTitle("Forward Simulation");

    auto* layout = new QVBoxLayout(this);
    parameters_ = new QGroupBox("Parameters", this);
    layout->addWidget(parameters_);
    auto* columns = new QHBoxLayout(parameters_);

    // Start population.
    auto* startColumn = new QVBoxLayout;
    columns->addLayout(startColumn);
    loadFromFile_ = new QRadioButton("Load from file", parameters_);
    generatePopulation_ = new QRadioButton("Generate population", parameters_);
    generatePopulation_->setChecked(true);
    startColumn->addWidget(loadFromFile_);
    startColumn->addWidget(generatePopulation_);
    populationSpecification_ = new QGroupBox("Population specification", parameters_);
    startColumn->addWidget(populationSpecification_);
    auto* specification = new QGridLayout(populationSpecification_);
    sequences_ = MakeSpin(L::Sequences, populationSpecification_);
    haplotypes_ = MakeSpin(L::Haplotypes, populationSpecification_);
    specification->addWidget(new QLabel("Overall number of sequences", populationSpecification_), 0, 0);
    specification->addWidget(sequences_, 0, 1);
    specification->addWidget(new QLabel("Number of haplotypes", populationSpecification_), 1, 0);
    specification->addWidget(haplotypes_, 1, 1);
    // The two distributions are a group of their own, apart from the start-population buttons.
    auto* distribution = new QWidget(populationSpecification_);
    auto* distributionLayout = new QVBoxLayout(distribution);
    distributionLayout->setContentsMargins(0, 0, 0, 0);
    equallyDistributed_ = new QRadioButton("Equally distributed", distribution);
    asDescribed_ = new QRadioButton("Distribution as described", distribution);
    equallyDistributed_->setChecked(true);
    distributionLayout->addWidget(equallyDistributed_);
    distributionLayout->addWidget(asDescribed_);
    specification->addWidget(distribution, 2, 0, 1, 2);
    frequencyGrid_ = new QTableWidget(0, 1, populationSpecification_);
    frequencyGrid_->horizontalHeader()->hide();
    frequencyGrid_->horizontalHeader()->setStretchLastSection(true);
    frequencyGrid_->setItemDelegate(new FrequencyDelegate(frequencyGrid_));
    frequencyGrid_->setFixedHeight(250);
    frequencyGrid_->hide();
    specification->addWidget(frequencyGrid_, 3, 0, 1, 2);
    startColumn->addStretch();

    // Simulation parameters.
    auto* parameterColumn = new QGridLayout;
    columns->addLayout(parameterColumn);
    int row = 0;
    auto addSpin = [&](const char* label, QSpinBox* spin, const char* after) {
        auto* caption = new QLabel(label, parameters_);
        caption->setWordWrap(true);
        parameterColumn->addWidget(caption, row, 0);
        parameterColumn->addWidget(spin, row, 1);
        if (after)
            parameterColumn->addWidget(new QLabel(after, parameters_), row, 2);
        ++row;
    };
    sequenceLength_ = MakeSpin(L::SequenceLength, parameters_);
    yearsPerMutation_ = MakeSpin(L::YearsPerMutation, parameters_);
    maxSizeChange_ = MakeSpin(L::MaxSizeChange, parameters_);
    sigma_ = MakeSpin(L::Sigma, parameters_);
    generationDuration_ = MakeSpin(L::GenerationDuration, parameters_);
    generationCount_ = MakeSpin(L::GenerationCount, parameters_);
    refreshInterval_ = MakeSpin(L::RefreshInterval, parameters_);
    addSpin("Sequence length: ", sequenceLength_, nullptr);
    addSpin("Mutation rate: One mutation every ", yearsPerMutation_, "years");
    addSpin("Maximum population decrease/ increase per generation (individuals)", maxSizeChange_, nullptr);
    addSpin("Sigma", sigma_, nullptr);
    addSpin("Average generation duration in years", generationDuration_, nullptr);
    addSpin("Number of generations", generationCount_, nullptr);
    addSpin("Refresh graphical display every", refreshInterval_, "generations");
    parameterColumn->setRowStretch(row, 1);

    // Events.
    auto* eventColumn = new QGridLayout;
    columns->addLayout(eventColumn);
    eventSize_ = MakeSpin(L::EventSize, parameters_);
    eventStart_ = MakeSpin(L::EventStart, parameters_);
    eventDuration_ = MakeSpin(L::EventDuration, parameters_);
    eventColumn->addWidget(new QLabel("Population size", parameters_), 0, 0);
    eventColumn->addWidget(eventSize_, 0, 1);
    eventColumn->addWidget(new QLabel("Start event at generation", parameters_), 1, 0);
    eventColumn->addWidget(eventStart_, 1, 1);
    eventColumn->addWidget(new QLabel("Event duration", parameters_), 2, 0);
    eventColumn->addWidget(eventDuration_, 2, 1);
    addEvent_ = new QPushButton("Add Event", parameters_);
    removeEvent_ = new QPushButton("Remove Event", parameters_);
    eventColumn->addWidget(addEvent_, 3, 0);
    eventColumn->addWidget(removeEvent_, 3, 1);
    eventGrid_ = new QTableWidget(1, 3, parameters_);
    eventGrid_->setHorizontalHeaderLabels({"Population size", "Start generation", "Event duration"});
    eventGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    eventGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    eventGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    eventGrid_->setMinimumWidth(360);
    for (int c = 0; c < 3; ++c) {
        auto* empty = new QTableWidgetItem;
        empty->setFlags(empty->flags() & ~Qt::ItemIsEditable);
        eventGrid_->setItem(0, c, empty);
    }
    eventColumn->addWidget(eventGrid_, 4, 0, 1, 2);

    // Buttons.
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    start_ = new QPushButton("Start simulation", this);
    save_ = new QPushButton("Save simulation", this);
    save_->setEnabled(false);
    buttons->addWidget(start_);
    buttons->addWidget(save_);
    buttons->addStretch();

    // The live displays, shown once the run starts.
    display_ = new QGroupBox("Simulation display", this);
    auto* images = new QHBoxLayout(display_);
    imagePopSize_ = new SimulationImage(kImageWidth, kImageHeight, display_);
    imagePopSize_->setObjectName("ImagePopSize");
    imageTreeView_ = new SimulationImage(kImageWidth, kImageHeight, display_);
    imageTreeView_->setObjectName("ImageTreeView");
    images->addWidget(imagePopSize_);
    images->addWidget(imageTreeView_);
    display_->hide();
    layout->addWidget(display_);
    layout->addStretch();

    connect(start_, &QPushButton::clicked, this, &TFrmForwardSimulation::StartSimulationClick);
    connect(save_, &QPushButton::clicked, this, &TFrmForwardSimulation::SaveSimulationClick);
    connect(addEvent_, &QPushButton::clicked, this, &TFrmForwardSimulation::AddEventClick);
    connect(removeEvent_, &QPushButton::clicked, this, &TFrmForwardSimulation::RemoveEventClick);
    connect(equallyDistributed_, &QRadioButton::toggled, this, &TFrmForwardSimulation::DistributionClick);
    connect(asDescribed_, &QRadioButton::toggled, this, &TFrmForwardSimulation::DistributionClick);
    connect(loadFromFile_, &QRadioButton::toggled, this, &TFrmForwardSimulation::LoadFromFileClick);
    connect(haplotypes_, &QSpinBox::valueChanged, this, [this] {
        if (asDescribed_->isChecked())
            FillFrequencyGrid();
    });
    // Leaving the frequency grid (its cell editors count as inside it). The application's focus
    // moves while the form's children are destroyed, after this form has ceased to be one: the
    // destructor ends the connection first.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (Within(old, frequencyGrid_) && !Within(now, frequencyGrid_) && frequencyGrid_->isVisible())
            FrequencyGridExit();
    });

    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), ScreenSizeForScaling());
}

TFrmForwardSimulation::~TFrmForwardSimulation()
{
    disconnect(focusWatch_);
}

void TFrmForwardSimulation::LoadFromFileClick()
{
    populationSpecification_->setEnabled(!loadFromFile_->isChecked());
}

void TFrmForwardSimulation::DistributionClick()
{
    const bool described = asDescribed_->isChecked();
    if (described && !frequencyGrid_->isVisible())
        FillFrequencyGrid();
    frequencyGrid_->setVisible(described);
}

void TFrmForwardSimulation::FillFrequencyGrid()
{
    const int h = haplotypes_->value();
    const QString value = QString::number(EqualFrequency(sequences_->value(), h));
    frequencyGrid_->setRowCount(h);
    for (int r = 0; r < h; ++r)
        frequencyGrid_->setItem(r, 0, new QTableWidgetItem(value));
}

void TFrmForwardSimulation::FrequencyGridExit()
{
    if (checkingFrequencies_)
        return;
    checkingFrequencies_ = true;
    int64_t sum = 0;
    bool valid = true;
    for (int r = 0; r < frequencyGrid_->rowCount() && valid; ++r) {
        const std::optional<int64_t> value = FrequencyValue(CellText(frequencyGrid_, r, 0));
        if (value)
            sum += *value;
        else
            valid = false;
    }
    if (!valid) {
        ShowMessage("Invalid value found within frequency specification.");
        frequencyGrid_->setFocus();
    } else if (sum != sequences_->value()) {
        sequences_->setValue(static_cast<int>(std::min<int64_t>(sum, sequences_->maximum())));
        ShowMessage("The sum of frequencies does not fit to the frequency of the start population size. The latter "
                    "value will be modified.");
    }
    checkingFrequencies_ = false;
}

void TFrmForwardSimulation::AddEventClick()
{
    const int last = eventGrid_->rowCount() - 1;
    const int values[] = {eventSize_->value(), eventStart_->value(), eventDuration_->value()};
    for (int c = 0; c < 3; ++c)
        eventGrid_->setItem(last, c, new QTableWidgetItem(QString::number(values[c])));
    eventGrid_->insertRow(last + 1);
    for (int c = 0; c < 3; ++c) {
        auto* empty = new QTableWidgetItem;
        empty->setFlags(empty->flags() & ~Qt::ItemIsEditable);
        eventGrid_->setItem(last + 1, c, empty);
    }
}

void TFrmForwardSimulation::RemoveEventClick()
{
    const int row = eventGrid_->currentRow();
    const int events = eventGrid_->rowCount() - 1;
    if (events > 0 && row >= 0 && row < events)
        eventGrid_->removeRow(row);
}

SimulationParameterTexts TFrmForwardSimulation::ParameterTexts() const
{
    SimulationParameterTexts texts;
    texts.SequenceLength = TextOf(sequenceLength_);
    texts.YearsPerMutation = TextOf(yearsPerMutation_);
    texts.MaxSizeChange = TextOf(maxSizeChange_);
    texts.Sigma = TextOf(sigma_);
    texts.GenerationDuration = TextOf(generationDuration_);
    texts.GenerationCount = TextOf(generationCount_);
    texts.RefreshInterval = TextOf(refreshInterval_);
    for (int r = 0; r + 1 < eventGrid_->rowCount(); ++r)
        texts.Events.push_back({CellText(eventGrid_, r, 0), CellText(eventGrid_, r, 1), CellText(eventGrid_, r, 2)});
    return texts;
}

QWidget* TFrmForwardSimulation::FieldWidget(SimulationField field) const
{
    switch (field) {
    case SimulationField::SequenceLength: return sequenceLength_;
    case SimulationField::YearsPerMutation: return yearsPerMutation_;
    case SimulationField::MaxSizeChange: return maxSizeChange_;
    case SimulationField::Sigma: return sigma_;
    case SimulationField::GenerationDuration: return generationDuration_;
    case SimulationField::GenerationCount: return generationCount_;
    case SimulationField::RefreshInterval: return refreshInterval_;
    case SimulationField::Events: return eventGrid_;
    case SimulationField::None: break;
    }
    return nullptr;
}

bool TFrmForwardSimulation::BuildStartPopulation(TPopulation& population)
{
    if (loadFromFile_->isChecked()) {
        FileDialogRequest request;
        request.filter = "Simulation files (*.fsi)|*.fsi|RDF data set (*.rdf)|*.rdf";
        const std::optional<std::string> name = AskFileName(request);
        return name && LoadStartPopulation(*name, population);
    }
    GeneratedPopulationRequest request;
    request.Sequences = TextOf(sequences_);
    request.Haplotypes = TextOf(haplotypes_);
    request.EquallyDistributed = equallyDistributed_->isChecked();
    for (int r = 0; r < frequencyGrid_->rowCount(); ++r)
        request.Frequencies.push_back(CellText(frequencyGrid_, r, 0));
    return GenerateStartPopulation(request, population);
}

void TFrmForwardSimulation::StartSimulationClick()
{
    if (running_ || simulation_)
        return;  // one start per form: the run goes to its end, then only saving is offered
    SimulationParameters parameters;
    const SimulationField bad = ReadSimulationParameters(ParameterTexts(), parameters);
    if (bad != SimulationField::None) {
        if (QWidget* widget = FieldWidget(bad))
            widget->setFocus();
        return;
    }
    auto population = std::make_unique<TPopulation>();
    if (!BuildStartPopulation(*population))
        return;
    startPopulation_ = std::move(population);
    const uint64_t seed = nextSeed_ != 0 ? nextSeed_ : ClockSeed();
    nextSeed_ = 0;
    simulation_ = std::make_unique<ForwardSimulation>(parameters, *startPopulation_, seed);
    parameters_->hide();
    start_->setEnabled(false);
    display_->show();
    Run();
}

void TFrmForwardSimulation::Run()
{
    running_ = true;
    QPointer<TFrmForwardSimulation> self(this);
    DrawDisplays();
    ProcessMessages();
    while (!closeRequested_ && !simulation_->Finished()) {
        if (!simulation_->NextGeneration())
            continue;
        DrawDisplays();
        // The one point of the run where the window reacts (repaints, a close request).
        ProcessMessages();
    }
    running_ = false;
    if (closeRequested_) {
        close();
        return;
    }
    DrawDisplays();
    ShowMessage("Simulation finished.");
    if (self)
        save_->setEnabled(true);
}

void TFrmForwardSimulation::DrawDisplays()
{
    const ForwardSimulation& sim = *simulation_;
    {
        Canvas canvas(imagePopSize_->image());
        const TextMetrics metrics = simulation_painting::MetricsOf(canvas);
        simulation_painting::Paint(canvas, PopulationSizePlot(sim.SizeHistory(), sim.Generation(),
                                                              sim.Parameters().GenerationCount, kImageWidth,
                                                              kImageHeight, metrics));
    }
    imagePopSize_->update();
    bool wrongCoordinates = false;
    if (sim.SimSet().Count() > 0) {
        const HaplotypeTree tree = BuildHaplotypeTree(HaplotypeEntriesOf(sim.SimSet()), kImageWidth, kImageHeight);
        Canvas canvas(imageTreeView_->image());
        simulation_painting::Paint(canvas, TreeViewPicture(tree, kImageWidth, kImageHeight));
        wrongCoordinates = tree.WrongCoordinates;
    }
    imageTreeView_->update();
    emit displaysRefreshed(sim.Generation());
    if (wrongCoordinates)
        ShowMessage(kWrongCoordinatesMessage);
}

void TFrmForwardSimulation::SaveSimulationClick()
{
    if (!simulation_ || running_)
        return;
    FileDialogRequest request;
    request.save = true;
    request.filter = "Simulation files (*.fsi)|*.fsi";
    request.initialName = "Noname.fsi";
    std::optional<std::string> name = AskFileName(request);
    if (!name)
        return;
    ForceExtension("fsi", *name);
    if (WriteSimulationFile(*name, SavedHaplotypes(simulation_->SimSet())))
        ShowMessage("Simulation written to file.");
}

void TFrmForwardSimulation::closeEvent(QCloseEvent* event)
{
    if (running_) {
        // Inside the run's loop: it ends at its next refresh point and closes the form then.
        closeRequested_ = true;
        event->ignore();
        return;
    }
    event->accept();
}
