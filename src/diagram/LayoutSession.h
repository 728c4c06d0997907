#pragma once
// Opening a network result file (.out) or an MP result file (.sto) for drawing as the drawing
// form does, without a window: load, default styles, the question about the shortest trees,
// torso parts, the whole layout (the torso question answered by the platform layer, the
// branches placed to the end) and the finished view's display parameters. The command line
// and the tests use it; the drawing form runs the same steps with its buttons.
#include <optional>
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

class QImage;

// The question asked when an MP result file carries an MP network.
extern const char* const ShortestTreesQuestion;
// Shown when a file gives no node or no link to draw.
extern const char* const WrongFormatMessage;
// Shown when a formatted diagram could not be read.
extern const char* const FormattedDiagramErrorMessage;
// Shown when an unformatted diagram could not be read.
extern const char* const UnformattedDiagramErrorMessage;

// The display parameters of the finished view: node names, proportional nodes and mutated
// positions shown, the whole network, median vectors shown, node sizes 4, 50 and 3.
DiagramDisplayOptions FinishedViewOptions();

// The finished view's refresh for a diagram with Steiner data ("Original Network"): every link
// active, every node active that ends some link. Diagrams without Steiner data keep their flags.
void ShowOriginalNetwork(TNetwork_Diagramm& diagram);

// Loads a result file (".out") or MP result file (".sto", chosen by the extension) into
// `diagram`, shows "The chosen file has the wrong format or contains no data." and returns
// false when it has no node or no link. Centres both reference points on an image of
// width x height and applies the default styles. For an MP network the shortest trees are cut
// out as a network of their own when `mpNetwork` says so (when it is empty the question is
// asked through AskYesNo). Ends with the torso parts numbered.
// `freeStanding` (when given) learns whether the shortest trees were cut out.
bool OpenNetworkFile(const std::string& fileName, TDrawNetwork_Diagramm& diagram, int width, int height,
                     std::optional<bool> mpNetwork, bool* freeStanding = nullptr);

// Loads a formatted diagram (".fdi") to be shown as stored, its display options into
// `options`. False after FormattedDiagramErrorMessage when the file could not be read, and
// after WrongFormatMessage (the model cleared) when it gives no node or no link: the reader
// takes any text without known keys as an empty diagram, and an empty picture or zero
// statistics must not pass for a result.
bool OpenFormattedDiagram(const std::string& fileName, TNetwork_Diagramm& diagram, DiagramDisplayOptions& options);

// Loads an unformatted diagram (".dia"). False after UnformattedDiagramErrorMessage when the
// reader failed, and after WrongFormatMessage (the model cleared) when it gives no node or no
// link: the fixed-column reader reads blank or foreign fields as zeros, so a file of random
// bytes comes out as an empty diagram.
bool OpenUnformattedDiagram(const std::string& fileName, TNetwork_Diagramm& diagram);

// The check shared by the diagram openers: true when `diagram` has something to draw;
// otherwise clears it, shows WrongFormatMessage and returns false.
bool RefuseEmptyDiagram(TNetwork_Diagramm& diagram);

// OpenNetworkFile, then the whole layout on `image` (the drawing form's image, 777 x 553 by
// default), then the finished view's refresh. False when the file was refused or the layout
// could not place every linked node (its message was shown).
bool OpenAndLayOut(const std::string& fileName, TDrawNetwork_Diagramm& diagram, QImage& image,
                   std::optional<bool> mpNetwork);

// Zooms the drawing out about its reference point and centres it when an active node (with
// room for its name on the left) would fall outside a width x height image. The layout sizes
// the drawing by a first pass whose branches point elsewhere, so the finished drawing can
// come out larger than the image; a picture made without a user to zoom would lose nodes.
// Returns whether anything changed.
bool FitDrawingIntoImage(TNetwork_Diagramm& diagram, int width, int height);

// Scales the drawing about its reference point (up or down) and centres it so that its
// painted nodes, with `margin` pixels around them for names, fill the left `width` x `height`
// pixels of the picture as far as the proportions allow; node sizes stay as they are. For
// pictures made without a user, whose layout leaves much of the image empty. Returns whether
// anything changed.
bool FillImageWithDrawing(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& options,
                          int margin);

// When a painted circle of the drawing (under `options`) reaches beyond a width x height
// image, zooms the drawing out about its reference point as far as needed for every circle to
// fit with room for names on the left, and centres it; a drawing that fits is left where it
// is. Returns the zoom factor applied (1 when none).
double KeepPaintedDrawingInsideImage(TNetwork_Diagramm& diagram, int width, int height,
                                     const DiagramDisplayOptions& options);

// For pictures and files made without a window: OpenAndLayOut on a width x height image, the
// finished view's display options in `display`, and, with `fitIntoImage`, FitDrawingIntoImage.
bool LayOutNetworkForDrawing(const std::string& fileName, TDrawNetwork_Diagramm& diagram, int width, int height,
                             std::optional<bool> mpNetwork, bool fitIntoImage, DiagramDisplayOptions& display);

struct LegendChoice;
struct LegendBox;
struct TidyLayoutResult;

// The display options of a readable picture `width` pixels wide with print units: tick marks
// and median dots in points at the print width (node radii stay in pixels). Options without
// printUnits come back as they are.
DiagramDisplayOptions PrintDisplayOptions(const DiagramDisplayOptions& display, int width);

// The styles of a readable picture with print units: names, mutation labels in points at the
// print width, links at least as wide as the print size asks and dark where they have the
// default grey, mutation labels dark grey where they have the default red, nodes with a dark
// outline and, without traits, a light grey fill instead of the default yellow. Styles the
// user chose (other than those defaults) are kept, except the sizes. TidyForPicture and
// PaintReadablePicture apply them for their work only and put the diagram's styles back.
void ApplyPrintUnits(TNetwork_Diagramm& diagram, const DiagramDisplayOptions& display, int width);

// The readable picture of a laid-out network, one painting for the command line's default
// picture and the drawing form's view after "Tidy layout": room on the right for the legend
// the picture gets, the tidy layout (TidyLayout.h) in the rest with room for the names beside
// the outer nodes, and painting with smooth lines and the legend in a free corner.
// `fixedNodes` (1-based) keep their place on the picture (TidyLayout).
TidyLayoutResult TidyForPicture(TNetwork_Diagramm& diagram, int width, int height, DiagramDisplayOptions& display,
                                const LegendChoice& legend, const std::vector<int>& fixedNodes = {});
// Returns where the legend went (the figure's own place when the user put it somewhere).
LegendBox PaintReadablePicture(Canvas& canvas, TNetwork_Diagramm& diagram, int width, int height,
                               const DiagramDisplayOptions& display, const LegendChoice& legend);

// What the height of a readable picture `width` pixels wide must give its network (pixels):
// `shape`, the height at which the drawing laid out as on a square (TidyForPicture) fills the
// width beside the legend, with the margins; `labels`, the height at which its circles and
// names (each with a gap around it) fill 40 % of the picture, which leaves names a place
// beside their nodes.
struct PictureHeightNeeds {
    double shape = 0, labels = 0;
};
PictureHeightNeeds ReadablePictureNeeds(TNetwork_Diagramm& diagram, int width, const DiagramDisplayOptions& display,
                                        const LegendChoice& legend);
// The default height of a readable picture: the larger need, from half the width to a full
// page (234 mm to 174 mm) of it.
int ReadablePictureHeight(const PictureHeightNeeds& needs, int width);
// After TidyForPicture on a picture of the default height: the height that holds what the
// readable picture paints (circles, labels, legend) with a margin of 10 pixels, at least half
// the width, the drawing moved up or down to its middle; `height` when nothing is to spare.
int TrimReadablePicture(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& display,
                        const LegendChoice& legend);
