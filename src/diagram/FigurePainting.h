#pragma once
// The drawing form's figure as one painting: the view on the screen, the pictures saved from
// it (PDF, SVG, PNG, BMP), the printed page and the command line's picture of a saved figure
// all come from PaintFigure, so that what the user sees is what is written. The figure is
// painted on its logical width x height area (the form's image); a vector page or a bitmap of
// another size gets that same area scaled, texts and lines included.
#include <string>

#include "diagram/DiagramExport.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Dia_File.h"

class QPaintDevice;
class QRect;

// The display options the figure is painted with: the form's options, and for a readable
// (tidy) figure those of the readable picture with the tidy layout's link cap.
DiagramDisplayOptions FigureDisplayOptions(const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& form);

// The legend's sections the figure shows: none where the user hid it (the painting adds the
// figure's title and type size).
LegendChoice FigureLegendChoice(const TNetwork_Diagramm& diagram);

// Paints the figure on a canvas of width x height: the readable picture after "Tidy layout",
// otherwise the diagram exactly as the form draws it with the trait legend. `display` comes
// from FigureDisplayOptions. Returns where the legend went (empty when none was drawn).
LegendBox PaintFigure(Canvas& canvas, TNetwork_Diagramm& diagram, int width, int height,
                      const DiagramDisplayOptions& display);

// How a figure is written: its physical width (the height follows the picture's proportions)
// and, for bitmaps, the resolution.
struct FigureExportSettings {
    double widthMm = PrintUnits().widthMm;  // a journal's two-column width
    int dpi = 300;
};
constexpr double MinFigureWidthMm = MinPrintWidthMm, MaxFigureWidthMm = MaxPrintWidthMm;
// A figure is written at the physical width its type sizes were chosen for, so that names of
// 7 pt are 7 pt on the page; the drawing form and the command line write it alike.
FigureExportSettings FigureExport(const TNetwork_Diagramm& diagram, int dpi = 300);
constexpr int MinFigureDpi = 72, MaxFigureDpi = 1200;

// The size in pixels of a bitmap of a width x height figure at these settings.
struct FigurePixels {
    int width = 0, height = 0;
};
FigurePixels FigureBitmapSize(int width, int height, const FigureExportSettings& settings);

// Writes the figure as PDF (one page of the figure's physical size, vectors and text), SVG
// (vectors, its width and height given in millimetres), PNG or BMP (at the resolution, with
// it in the file). Replaced only once complete; false after "Unknown error: ..." otherwise.
// `author` (when given) goes into a PDF's metadata.
bool WriteFigure(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& display,
                 const std::string& fileName, DiagramPictureFormat format, const FigureExportSettings& settings,
                 const std::string& author = std::string());

// Puts the figure's legend at `position`: "top-right", "top-left", "bottom-right",
// "bottom-left" (6 pixels from the picture's edges), "X,Y" (its top left corner, pixels) or
// "auto" (the freest corner, as without a place). False for any other text.
bool PlaceLegend(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& display,
                 const LegendChoice& choice, const std::string& position);

// Paints the figure onto `device` (a printer page), fitted into `target`, proportions kept.
void PaintFigureOn(QPaintDevice& device, const QRect& target, TNetwork_Diagramm& diagram, int width, int height,
                   const DiagramDisplayOptions& display);
