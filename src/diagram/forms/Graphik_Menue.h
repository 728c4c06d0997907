#pragma once
// The drawing form "Draw Network": opens a network result file, an MP result file, an
// unformatted or a formatted diagram, lets the layout lay a network out step by step on its
// image, and then shows the diagram for editing (moving nodes, turning links, zoom, navigation,
// shortest trees, undo of the last drag), saving (.fdi, .bmp, .pdf), export of the network
// (.graphml, .gml) and printing.
#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagram/Dia_File.h"
#include "diagram/DiagramLegend.h"
#include "shell/forms/FormScaling.h"

class Canvas;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TNetworkLayout;

// The form's image: shows a QImage of its own size that the layout and the redraw paint on,
// and passes its mouse events to the form.
class TDiagramImage : public QWidget {
    Q_OBJECT
public:
    TDiagramImage(QWidget* parent, QSize size);
    QImage& image() { return image_; }
    // The image is fixed in size once made: the layout keeps reading its pixels.
    void makeImage();

signals:
    void mouseDown(Qt::MouseButton button, int x, int y);
    void mouseMoved(int x, int y);
    void mouseUp();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage image_;
};

class TGraphik_Menue : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1016;
    static constexpr int kDesignHeight = 700;
    static constexpr int kImageWidth = 777;
    static constexpr int kImageHeight = 553;

    // `screen` decides the scaling of the form (designed for 1024 x 768).
    explicit TGraphik_Menue(QSize screen = ScreenSizeForScaling(), QWidget* parent = nullptr);
    ~TGraphik_Menue() override;

    // --- commands ---
    void Open1Click();
    // Opens a result (.out), MP result (.sto), unformatted (.dia) or formatted (.fdi) diagram by
    // its extension, as File > Open does once a name was chosen; false for another extension.
    bool OpenFileNamed(const std::string& fileName);
    // "Load &traits...": a traits table or NEXUS TRAITS block makes the nodes trait pies.
    void LoadTraits1Click();
    void Initialize();
    void ShowFinishedView();
    void refreshButtonClick();  // the redraw used everywhere
    void Zoom_groesserClick();
    void Zoom_kleinerClick();
    void LeftButtonClick();
    void RightButtonClick();
    void UpButtonClick();
    void DownButtonClick();
    void ShiftIntervalChange();
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp();
    void Image1DblClick();
    void UndoButtonClick();
    void SaveUndoInformation();
    void FontSizeSpinChange();
    void RadioSteinerTreeClick();
    void RadioSteinerNetworkClick();
    void RadioCompleteNetworkClick();
    void PreviousTreeButtonClick();
    void NextTreeButtonClick();
    void CmbColorSchemeChange();
    void StatisticButtonClick();
    void EndCorrectionButtonClick();  // "Continue"
    void StopButtonClick();           // "Pause"
    void FinalizeButtonClick();
    // "Tidy layout": the readable layout and labels of the command line's pictures; Undo takes
    // it back.
    void TidyButtonClick();
    bool Tidied() const { return tidied_; }
    void SaveCommand();
    // "Export &network...": the shown network as GraphML or GML for graph tools.
    void ExportNetwork1Click();
    void Print1Click();
    void Printersetup1Click();
    void Exit1Click();
    // True when the form may close (the diagram was saved or the user said so).
    bool ruecksetzen();
    void SaveToPDF(const std::string& fileName);
    QImage GetScreenShot();

    // --- state, readable by tests ---
    TDrawNetwork_Diagramm* diagram() { return diagram_.get(); }
    TNetworkLayout* layout() { return layout_.get(); }
    DiagramDisplayOptions displayOptions() const;
    // Where the last redraw painted the legend (empty when it painted none).
    LegendBox legendBox() const { return legendBox_; }

    // --- view state ---
    bool HitIsLink = false, HitIsNode = false, HitIsName = false, HitIsMutation = false;
    int HitItem = 0, HitMutation = 0;
    int RotationLink = 0;
    int RotationLinkWidth = 0;
    int DraggedNode = 0, FixedNode = 0;
    int MovedNode = 0;
    int LastMouseX = 0, LastMouseY = 0;
    double RotationAngle = 0;
    bool UndoPending = false;
    std::vector<TaxonType> UndoCopy;
    int ShiftStep = 30;
    double ZoomStep = 1;
    int CurrentSteinerTree = 0;
    bool DiagramSaved = false;
    bool SchemesBuilt = false;
    std::string DiagramFileName;

    // --- controls ---
    TDiagramImage* Image1 = nullptr;
    QGroupBox* Parameters = nullptr;
    QCheckBox* NodesProportional = nullptr;
    QCheckBox* OnlyTorso = nullptr;
    QCheckBox* MutatedPositions = nullptr;
    QCheckBox* NodeNames = nullptr;
    QCheckBox* FullNames = nullptr;
    QSpinBox* FontSizeSpin = nullptr;
    QSpinBox* TaxCircMinSizeSpin = nullptr;
    QSpinBox* TaxCircMaxSizeSpin = nullptr;
    QCheckBox* Medianvectors = nullptr;
    QSpinBox* MedCircRadSpin = nullptr;
    QPushButton* BtnHelpMoveLink = nullptr;
    QPushButton* BtnHelpMoveNode = nullptr;
    QPushButton* BtnHelpNodeInfo = nullptr;
    QPushButton* BtnHelpPieChart = nullptr;
    QPushButton* BtnHelpStyle = nullptr;
    QPushButton* BtnHelpColour = nullptr;
    QLabel* LblColorScheme = nullptr;
    QComboBox* CmbColorScheme = nullptr;
    QGroupBox* Cursor_Box = nullptr;
    QPushButton* LeftButton = nullptr;
    QPushButton* RightButton = nullptr;
    QPushButton* UpButton = nullptr;
    QPushButton* DownButton = nullptr;
    QSpinBox* ShiftInterval = nullptr;
    QGroupBox* Zoom_Box = nullptr;
    QPushButton* Zoom_groesser = nullptr;
    QPushButton* Zoom_kleiner = nullptr;
    QGroupBox* SteinerGroup = nullptr;
    QRadioButton* RadioSteinerTree = nullptr;
    QRadioButton* RadioSteinerNetwork = nullptr;
    QRadioButton* RadioCompleteNetwork = nullptr;
    QPushButton* PreviousTreeButton = nullptr;
    QPushButton* NextTreeButton = nullptr;
    QPushButton* EndCorrectionButton = nullptr;
    QPushButton* StopButton = nullptr;
    QPushButton* FinalizeButton = nullptr;
    QPushButton* TidyButton = nullptr;
    QPushButton* UndoButton = nullptr;
    QPushButton* StatisticButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QAction* File1 = nullptr;  // "&File"
    QAction* Open1 = nullptr;
    QAction* LoadTraits1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* ExportNetwork1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Printersetup1 = nullptr;
    QAction* Exit1 = nullptr;

    // The taxon-information window is not shown: left clicks on nodes start moves.
    bool TaxonInformationMinimised() const;
    // A layout pass (measuring, torso or branches) is running inside a command.
    bool layoutRunning() const { return layoutDepth_ > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls(QWidget* central);
    void BuildMenu();
    void ConnectControls();
    void InstallLayoutHooks();
    void SetUpShortestTrees();
    void ClearRotationSelection();
    void LeftClickOnLink(int link);
    void LeftClickOnNode(int node);
    void ShowHelp(const char* text);
    void ZoomBy(double factor);
    void Shift(int dx, int dy);
    void ContinueLayout();
    // Runs a layout step with the guard that keeps a second one from starting and lets a
    // window close requested meanwhile take effect afterwards.
    template <class Step>
    void RunLayoutStep(Step step);
    void OpenNetwork(const std::string& fileName);
    void OpenUnformatted(const std::string& fileName);
    void OpenFormatted(const std::string& fileName);
    void FillSchemeCombo(const std::string& shown);
    // The right clicks with their style dialogs, and the taxon-information window.
    void LinkStyleRightClick(int link);
    void MutationRightClick(int link, int mutation);
    void NodeRightClick(int node);
    void NameRightClick(int node);
    void ApplyDisplayOptions(const DiagramDisplayOptions& options);
    // Opens `chosen` with the open dialog's `filter` (1 .out, 2 .dia, 3 .sto, 4 .fdi), unless its
    // own extension names another of the four.
    void OpenChosenFile(const std::string& chosen, int filter);
    // The formatted diagram's text for the diagram and display options as they are now.
    std::string CurrentFormattedText() const;
    // Whether the last .fdi saved holds the diagram as it is now: then a bitmap or PDF export
    // loses nothing and needs no warning.
    bool SavedFormattedIsCurrent() const;

    std::unique_ptr<TDrawNetwork_Diagramm> diagram_;
    std::unique_ptr<Canvas> canvas_;
    LegendBox legendBox_;
    std::unique_ptr<TNetworkLayout> layout_;
    std::unique_ptr<QPrinter> printer_;
    int layoutDepth_ = 0;
    std::string savedFormattedText_;  // what the last .fdi saved held ("" before any)
    bool closeRequested_ = false;
    bool closing_ = false;
    bool inMouseMove_ = false;
    bool fillingCombo_ = false;
    bool imageHintsShown_ = true;
    // The schemes before traits were loaded, while that load is what Undo takes back.
    std::optional<std::vector<SchemeType>> schemesBeforeTraits_;
    // After "Tidy layout" the view paints as the command line's readable picture.
    bool tidied_ = false;
    int tidyBreakLinksAbove_ = 0;
    // What "Tidy layout" changed besides the nodes, while it is what Undo takes back.
    struct TidyUndo {
        std::vector<HelpPointLinkType> helpPoints;
        int32_t diagramCenterX, diagramCenterY, imageCenterX, imageCenterY;
        bool tidied;
        int breakLinksAbove;
    };
    std::optional<TidyUndo> tidyUndo_;
};

// Prints `image` on one landscape page of `printer`, stretched to 50 printer units from the
// edges of the page.
void PrintImage(QPrinter& printer, const QImage& image);

// Texts of the form.
extern const char* const kMoveLinkHelp;
extern const char* const kMoveNodeHelp;
extern const char* const kNodeInfoHelp;
extern const char* const kFormatHelp;
// The Help button's text; its first remedy depends on whether the Shortest Trees group is shown.
std::string NetworkHelp(bool shortestTreesShown);
extern const char* const kExitWithoutSavingQuestion;
extern const char* const kOpenFilter;
extern const char* const kSaveFilter;
extern const char* const kExportNetworkFilter;
extern const char* const kTraitsFilter;
