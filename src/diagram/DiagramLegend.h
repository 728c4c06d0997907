#pragma once
// Legends drawn into a picture of a diagram: the trait colours (from the scheme "Traits") and,
// for nodes proportional to their frequencies, a few reference circles with the number of
// individuals they stand for. Both stand in one white box.
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

class Canvas;

struct LegendChoice {
    bool traits = true;  // the trait colours, when the diagram has traits
    bool sizes = true;   // reference circles, when nodes are proportional and of several sizes
    double scale = 1;    // texts, swatches and spacing (not the circles, which follow the nodes)
    std::string title;   // a heading above the legend's sections (none when empty)
};

struct LegendBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The numbers of individuals the size legend shows: 1, a round number in between and the
// largest frequency of an active taxon, each of a radius of its own; empty when nodes are not
// proportional or all have one size.
std::vector<int> SizeLegendFrequencies(const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& options);

// The size of the legend box (0 x 0 when there is nothing to show). Measured with the
// canvas's fonts.
LegendBox MeasureLegend(Canvas& canvas, const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& options,
                        const LegendChoice& choice);

// Paints the legend box with its top left corner at (left, top).
void DrawLegend(Canvas& canvas, const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& options,
                const LegendChoice& choice, int left, int top);

// Paints the legend in the corner of the width x height picture where it covers least of the
// drawn nodes, names and mutation labels (top right, bottom right, top left, bottom left; the
// first free one). Call after Draw, whose label rectangles it reads. Returns where it went.
LegendBox DrawLegendInFreeCorner(Canvas& canvas, const TNetwork_Diagramm& diagram, int width, int height,
                                 const DiagramDisplayOptions& options, const LegendChoice& choice);

// The legend as the figure says (DiagramFigure): its title and font size, and where the user
// put it (kept inside the picture), or else the freest corner. Returns where it went.
LegendBox DrawFigureLegend(Canvas& canvas, const TNetwork_Diagramm& diagram, int width, int height,
                           const DiagramDisplayOptions& options, LegendChoice choice);

// Where DrawFigureLegend puts the legend when it is placed before the labels, which then keep
// clear of it: where the user put it, else the corner (top right, bottom right, top left,
// bottom left) whose box covers least of the circles and links, and then has fewest nodes
// within `nameRoom` pixels of it beside it (a third of that above and below), whose names
// would want its room.
LegendBox FigureLegendBeforeLabels(Canvas& canvas, const TNetwork_Diagramm& diagram, int width, int height,
                                   const DiagramDisplayOptions& options, const LegendChoice& choice, double nameRoom);
// Paints the figure's legend (its title and font size) in `box`.
void DrawFigureLegendAt(Canvas& canvas, const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& options,
                        const LegendChoice& choice, const LegendBox& box);

// The legend of the drawing form's picture and of its PDF: none without traits (the form then
// paints as it always did); with traits the trait colours and, for proportional nodes, the node
// sizes, in the freest corner, texts grown by `scale`. Returns where it went.
LegendBox DrawFormLegend(Canvas& canvas, const TNetwork_Diagramm& diagram, int width, int height,
                         const DiagramDisplayOptions& options, double scale = 1);
