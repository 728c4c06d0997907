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
#include "diagram/FigurePainting.h"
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
class TMapWindow;
struct TraitTable;
class TNetworkLayout;

// The form's image: shows a QImage of its own size that the layout and the redraw paint on,
// and passes its mouse events to the form.
class TDiagramImage : public QWidget {
    Q_OBJECT
public:
    TDiagramImage(QWidget* parent, QSize size);
    QImage& image() { return image_; }
    // The image keeps its size while the layout runs (it reads the pixels); the finished view
    // lets it grow with the window (TGraphik_Menue::FitImageToWindow).
    void makeImage();

signals:
    void wheelTurned(int steps, int x, int y);  // steps of 15 degrees, away from the user > 0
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
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage image_;
    int wheelAngle_ = 0;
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
    // Traits (dates above all) from a label of the data file's information texts.
    void InformationTraits1Click();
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
    // Undo and Redo of every edit of the figure, many levels: each edit first takes a snapshot
    // of the figure (SaveUndoInformation), Undo goes back one, Redo forward again.
    void UndoButtonClick();
    void RedoButtonClick();
    void SaveUndoInformation();
    size_t UndoLevels() const { return undo_.size(); }
    size_t RedoLevels() const { return redo_.size(); }
    // The figure's own commands: the trait groups' colours, a named palette, the legend's title
    // and font size, the size pictures are saved at.
    void TraitColours1Click();
    void DateRampColours1Click();
    // Ticks the palette (or ramp of dates) the figure shows in Edit > Palette.
    void CheckShownPalette();
    bool ApplyPaletteNamed(const std::string& name);
    void Legend1Click();
    void SetLegend(const std::string& title, int fontSize);
    void PictureSize1Click();
    // The figure's print width and name size (undoable; the mutation labels and legend follow).
    void SetPrintSize(double widthMm, double namePoints);
    // The mouse wheel zooms about the pointer.
    void Image1Wheel(int steps, int x, int y);
    // The finished view's image takes the window's room (the controls keep their places at its
    // right and bottom edges).
    void FitImageToWindow();
    // A reopened figure's image at the size it was saved with.
    void ShowFigureAtItsSize();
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
    bool Tidied() const { return diagram_ && diagram_->Figure.tidied; }
    void SaveCommand();
    // "Export &network...": the shown network as GraphML or GML for graph tools.
    void ExportNetwork1Click();
    // "&Map of places...": the map of where the haplotypes were found, beside the form; a
    // place clicked there rings its haplotypes here, a node clicked here rings its places there.
    void MapOfPlaces1Click();
    TMapWindow* mapWindow() const { return mapWindow_; }
    // Rings the nodes (1-based) on the image until the next selection; empty clears.
    void HighlightNodes(const std::vector<int>& nodes);
    const std::vector<int>& highlightedNodes() const { return highlightedNodes_; }
    void Print1Click();
    void Printersetup1Click();
    void Exit1Click();
    // True when the form may close (the diagram was saved or the user said so).
    bool ruecksetzen();
    void SaveToPDF(const std::string& fileName);
    QImage GetScreenShot();
    // The resolution of saved PNG pictures; their physical width is the figure's print width.
    int exportDpi = FigureExportSettings().dpi;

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
    int DraggedName = 0;        // node whose name is being dragged
    int DraggedMutationLink = 0, DraggedMutation = 0;  // mutation label being dragged (1-based)
    bool LegendDragged = false;  // the legend is being dragged
    bool Panning = false;        // the background is being dragged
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
    QPushButton* RedoButton = nullptr;
    QPushButton* StatisticButton = nullptr;
    QPushButton* HelpButton = nullptr;
    QPushButton* refreshButton = nullptr;
    QAction* File1 = nullptr;  // "&File"
    QAction* Open1 = nullptr;
    QAction* LoadTraits1 = nullptr;
    QAction* InformationTraits1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* ExportNetwork1 = nullptr;
    QAction* MapOfPlaces1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Printersetup1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Undo1 = nullptr;  // "&Edit" menu
    QAction* Redo1 = nullptr;
    QAction* TraitColours1 = nullptr;
    QAction* Legend1 = nullptr;
    QAction* PictureSize1 = nullptr;
    std::vector<QAction*> PaletteActions;

    // The taxon-information window is not shown: left clicks on nodes start moves.
    bool TaxonInformationMinimised() const;
    // A layout pass (measuring, torso or branches) is running inside a command.
    bool layoutRunning() const { return layoutDepth_ > 0; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls(QWidget* central);
    void BuildMenu();
    void ConnectControls();
    void InstallLayoutHooks();
    void SetUpShortestTrees();
    void ClearRotationSelection();
    // A drag of a name, of the legend or of the background (the view).
    void DragFigurePart(int x, int y);
    void SetImageSize(QSize size);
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
    // The display controls as they are set (displayOptions adds the figure's readable view).
    DiagramDisplayOptions FormDisplayOptions() const;
    // Opens `chosen` with the open dialog's `filter` (1 .out, 2 .dia, 3 .sto, 4 .fdi), unless its
    // own extension names another of the four.
    void OpenChosenFile(const std::string& chosen, int filter);
    // The formatted diagram's text for the diagram and display options as they are now.
    std::string CurrentFormattedText() const;
    // Whether the last .fdi saved holds the diagram as it is now: then a bitmap or PDF export
    // loses nothing and needs no warning.
    bool SavedFormattedIsCurrent() const;

    void PaintNodeHighlights();
    // Makes the nodes trait pies of `table` (Undo takes it back) and shows what did not match.
    void ApplyTraitTable(const TraitTable& table);
    // The map's colours on the network: its haplotype colours, or the pies of its group column.
    void ColourNetworkAsMap();
    TMapWindow* mapWindow_ = nullptr;  // a child window, made on first use
    std::vector<int> highlightedNodes_;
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
    // One state of the figure for Undo and Redo: the diagram's elements and reference points,
    // the figure settings and the display controls.
    struct FigureSnapshot {
        std::vector<TaxonType> taxa;
        std::vector<LinkType> links;
        std::vector<HelpPointLinkType> helpPoints;
        std::vector<SchemeType> schemes;
        int32_t diagramCenterX = 0, diagramCenterY = 0, imageCenterX = 0, imageCenterY = 0;
        DiagramFigure figure;
        DiagramDisplayOptions display;
        int fontSize = 0;
    };
    FigureSnapshot TakeSnapshot() const;
    void RestoreSnapshot(FigureSnapshot snapshot);
    void UpdateUndoButtons();
    // Undo and Redo: the state on top of `from` comes back, the present goes onto `to`.
    void StepThroughHistory(std::vector<FigureSnapshot>& from, std::vector<FigureSnapshot>& to);
    void ClearUndoHistory();
    std::vector<FigureSnapshot> undo_, redo_;
    // Where the pointer took hold of a dragged name or legend, from its top left corner.
    double grabX_ = 0, grabY_ = 0;
    int panX_ = 0, panY_ = 0;
    bool imageFitsWindow_ = false;
    int fontSizeShown_ = 6;
    DiagramDisplayOptions displayShown_;  // the display controls at the last painting  // "Font size" before its latest change (the spin shows the new one)
    QSize designImage_;           // the image's size as the form was made
    int rightRoom_ = 0, bottomRoom_ = 0;  // what the controls beside and below it take
    QSize shownCentral_;          // the client area when the window was first shown
};

// Prints the figure as the drawing form paints it, on one landscape page of `printer`, 50
// printer units inside the page's edges, proportions kept.
void PrintFigure(QPrinter& printer, TNetwork_Diagramm& diagram, int width, int height,
                 const DiagramDisplayOptions& display);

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
