#pragma once
// The window "Map of Sampling Places": the map of where a network's haplotypes were found
// (diagram/SampleMap.h, diagram/MapPainter.h), beside the drawing form or opened from the main
// menu's Tools. Coordinates come from the network's information texts or from a metadata table
// whose columns the user picks; slices by haplotype or by a group column. Zoom (buttons, wheel)
// and pan (dragging); a click on a pie selects its haplotypes in the drawing form, a click on a
// node there rings the places where it was found; File > Export map writes the picture on the
// screen as PDF, SVG or PNG. A column of sampling dates (or an information text of dates) gives
// pies of months, quarters or years, or each place the colour of its median date, and a time
// window (two date fields and two sliders over the samples' dates, stepped by Earlier and
// Later or played) maps only the samples of that time.
#include <QImage>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/MetadataTable.h"
#include "data/TraitTable.h"
#include "diagram/Dia_File.h"
#include "diagram/MapPainter.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class TMapView;

class TMapWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TMapWindow(QWidget* parent = nullptr);
    ~TMapWindow() override;

    // Maps the samples of `diagram` (copied; node numbers stay those of the caller's diagram).
    void SetDiagram(const TNetwork_Diagramm& diagram, const std::string& fileName);
    // "&Open network...": a result file or diagram of its own (when opened from Tools).
    void OpenNetworkClick();
    bool OpenNetworkNamed(const std::string& fileName);
    // "Metadata &table...": a table with coordinate columns; its columns fill the choices.
    void MetadataClick();
    bool LoadMetadata(const std::string& fileName);
    // "Export &map...": the picture as shown.
    void ExportClick();
    bool ExportMap(const std::string& fileName);
    void ZoomBy(double factor);
    void PanBy(double dx, double dy);
    void WholeMap();
    // The time window's fields ("2009-05", "2009-05-01", "2009"; empty: open at that end).
    void SetTimeWindow(const std::string& from, const std::string& to);
    // Earlier (-1) or Later (+1): the window moves by its own length (whole months or years when
    // both fields give them).
    void StepTimeWindow(int direction);
    // Play: the window steps Later every PlayIntervalMs until its end reaches the last date
    // (a window not yet given starts as the first month of the dates). One step of it; false
    // (and the play stopped) once the window has passed the last date.
    bool PlayStep();
    static constexpr int PlayIntervalMs = 900;

    // A click on the map at a pixel of the view: selects the place there (none: clears).
    void ClickAt(double x, double y);
    // Rings the places where node `node` (1-based, of the caller's diagram) was found.
    void ShowPlacesOfNode(int node);
    // Told the haplotypes (nodes, 1-based) of a clicked place; empty when the selection was cleared.
    std::function<void(const std::vector<int>& nodes)> onPlaceSelected;
    // "&Colour network alike" (shown beside the drawing form): gives the network the map's
    // colours. Set before the window is first shown.
    std::function<void()> onColourNetwork;
    // The chosen group column as a traits table (one group per sequence, groups in order of
    // first appearance, as the map's slices); no groups when the slices are haplotypes.
    TraitTable GroupTraits() const;

    // --- state, readable by tests ---
    const MapPicture& picture() const { return picture_; }
    bool hasMap() const { return !picture_.Map.Places.empty(); }
    const QImage& shownImage() const;
    const std::string& diagramFile() const { return diagramFile_; }
    std::string statusText() const;

    QComboBox* LatColumn = nullptr;
    QComboBox* LonColumn = nullptr;
    QComboBox* SliceColumn = nullptr;  // "Haplotypes", then the table's columns
    QComboBox* PlaceColumn = nullptr;  // "Coordinates", then the table's columns
    QComboBox* DateColumn = nullptr;   // "(no dates)", then the columns (or information labels)
    QComboBox* DatesAs = nullptr;      // the slices as chosen, or by the dates (median, periods)
    QLineEdit* WindowFrom = nullptr;
    QLineEdit* WindowTo = nullptr;
    QPushButton* EarlierButton = nullptr;
    QPushButton* LaterButton = nullptr;
    QPushButton* PlayButton = nullptr;  // checkable: on while playing
    // The window's start and end as two sliders over the samples' dates, one step a day; they
    // and the fields follow each other, and the map is redrawn as they move.
    QSlider* FromSlider = nullptr;
    QSlider* ToSlider = nullptr;
    QLabel* SpanLabel = nullptr;  // the first and last date the sliders reach
    QPushButton* OpenButton = nullptr;
    QPushButton* MetadataButton = nullptr;
    QPushButton* ZoomInButton = nullptr;
    QPushButton* ZoomOutButton = nullptr;
    QPushButton* WholeMapButton = nullptr;
    QPushButton* ExportButton = nullptr;
    QPushButton* ColourNetworkButton = nullptr;
    QLabel* Status = nullptr;

private:
    // The samples and places, from the network and the chosen columns; a new time window
    // keeps the zoom and pan (its maps show one area), any other choice starts whole.
    void Rebuild(bool keepView = false);
    // The sliders' range: the dates of the samples of the chosen date column.
    void UpdateTimeSliders(const MapSource& source);
    void SliderMoved(bool start);
    void SetPlaying(bool on);
    void Relayout();  // projection and pies for the view's size, then paint
    void Repaint();
    void FillColumnChoices();

    TMapView* view_ = nullptr;
    std::unique_ptr<TNetwork_Diagramm> diagram_;
    std::string diagramFile_;
    MetadataTable table_;
    MapSource source_;  // the choices of the map shown
    std::string tableFile_;
    bool haveTable_ = false;
    bool filling_ = false;
    MapPicture picture_;
    int selectedPlace_ = -1;
    QTimer* playTimer_ = nullptr;
    bool syncingSliders_ = false;
    std::string spanFirst_, spanLast_;  // "YYYY-MM-DD" the sliders' ends ("" no dates)
    std::string message_;
    std::string shownProblems_;  // the samples left off that the last message named
};
