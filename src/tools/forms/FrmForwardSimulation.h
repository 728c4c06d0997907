#pragma once
// The forward simulation form: parameters, start population and events; then the run with its two
// live displays (population size, haplotype tree), and saving the final population as ".fsi".
#include <QImage>
#include <QWidget>

#include <memory>

#include "tools/ForwardSimulation.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// A fixed-size picture the simulation paints into.
class SimulationImage : public QWidget {
public:
    SimulationImage(int width, int height, QWidget* parent = nullptr);
    QImage& image() { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

class TFrmForwardSimulation : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 728;

    explicit TFrmForwardSimulation(QWidget* parent = nullptr);
    ~TFrmForwardSimulation() override;

    // Event handlers, named after their controls.
    void StartSimulationClick();
    void SaveSimulationClick();
    void AddEventClick();
    void RemoveEventClick();
    void FrequencyGridExit();
    void DistributionClick();
    void LoadFromFileClick();

    // The seed of the next start (0: from the clock, as a user's start is).
    void setSeedForNextStart(uint64_t seed) { nextSeed_ = seed; }
    bool isRunning() const { return running_; }
    const ForwardSimulation* simulation() const { return simulation_.get(); }

    // Controls, for the tests.
    QRadioButton* loadFromFileButton() const { return loadFromFile_; }
    QRadioButton* generatePopulationButton() const { return generatePopulation_; }
    QRadioButton* equallyDistributedButton() const { return equallyDistributed_; }
    QRadioButton* distributionAsDescribedButton() const { return asDescribed_; }
    QSpinBox* sequencesSpin() const { return sequences_; }
    QSpinBox* haplotypesSpin() const { return haplotypes_; }
    QTableWidget* frequencyGrid() const { return frequencyGrid_; }
    QSpinBox* sequenceLengthSpin() const { return sequenceLength_; }
    QSpinBox* yearsPerMutationSpin() const { return yearsPerMutation_; }
    QSpinBox* maxSizeChangeSpin() const { return maxSizeChange_; }
    QSpinBox* sigmaSpin() const { return sigma_; }
    QSpinBox* generationDurationSpin() const { return generationDuration_; }
    QSpinBox* generationCountSpin() const { return generationCount_; }
    QSpinBox* refreshIntervalSpin() const { return refreshInterval_; }
    QSpinBox* eventSizeSpin() const { return eventSize_; }
    QSpinBox* eventStartSpin() const { return eventStart_; }
    QSpinBox* eventDurationSpin() const { return eventDuration_; }
    QTableWidget* eventGrid() const { return eventGrid_; }
    QPushButton* addEventButton() const { return addEvent_; }
    QPushButton* removeEventButton() const { return removeEvent_; }
    QPushButton* startButton() const { return start_; }
    QPushButton* saveButton() const { return save_; }
    QGroupBox* parametersGroup() const { return parameters_; }
    QGroupBox* displayGroup() const { return display_; }
    SimulationImage* populationSizeImage() const { return imagePopSize_; }
    SimulationImage* treeViewImage() const { return imageTreeView_; }

signals:
    // After each redraw of the displays (generation just simulated).
    void displaysRefreshed(int generation);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QMetaObject::Connection focusWatch_;
    SimulationParameterTexts ParameterTexts() const;
    QWidget* FieldWidget(SimulationField field) const;
    bool BuildStartPopulation(TPopulation& population);
    void FillFrequencyGrid();
    void DrawDisplays();
    void Run();

    QRadioButton* loadFromFile_ = nullptr;
    QRadioButton* generatePopulation_ = nullptr;
    QGroupBox* populationSpecification_ = nullptr;
    QSpinBox* sequences_ = nullptr;
    QSpinBox* haplotypes_ = nullptr;
    QRadioButton* equallyDistributed_ = nullptr;
    QRadioButton* asDescribed_ = nullptr;
    QTableWidget* frequencyGrid_ = nullptr;
    QSpinBox* sequenceLength_ = nullptr;
    QSpinBox* yearsPerMutation_ = nullptr;
    QSpinBox* maxSizeChange_ = nullptr;
    QSpinBox* sigma_ = nullptr;
    QSpinBox* generationDuration_ = nullptr;
    QSpinBox* generationCount_ = nullptr;
    QSpinBox* refreshInterval_ = nullptr;
    QSpinBox* eventSize_ = nullptr;
    QSpinBox* eventStart_ = nullptr;
    QSpinBox* eventDuration_ = nullptr;
    QTableWidget* eventGrid_ = nullptr;
    QPushButton* addEvent_ = nullptr;
    QPushButton* removeEvent_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* save_ = nullptr;
    QGroupBox* parameters_ = nullptr;
    QGroupBox* display_ = nullptr;
    SimulationImage* imagePopSize_ = nullptr;
    SimulationImage* imageTreeView_ = nullptr;

    std::unique_ptr<TPopulation> startPopulation_;
    std::unique_ptr<ForwardSimulation> simulation_;
    uint64_t nextSeed_ = 0;
    bool running_ = false;
    bool closeRequested_ = false;
    bool checkingFrequencies_ = false;
};
