#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/DiagramBuilder.h"
#include "platform/Platform.h"

namespace {

constexpr TColor Green = 0x00FF00;

DiagramDisplayOptions Options(int minRadius = 8, int maxRadius = 50, int medianRadius = 6)
{
    DiagramDisplayOptions o;
    o.minRadius = minRadius;
    o.maxRadius = maxRadius;
    o.medianRadius = medianRadius;
    return o;
}

struct Painted {
    QImage image;
    std::unique_ptr<Canvas> canvas;
    Painted(int w, int h) : image(w, h, QImage::Format_RGB32)
    {
        image.fill(0x123456);  // neither white nor any colour the tests paint
        canvas = std::make_unique<Canvas>(image);
    }
    TColor at(int x, int y) const { return canvas->Pixel(x, y); }
};

}  // namespace

TEST(ClipLine, ClipsAgainstTheRightAndBottomEdgesOnly)
{
    struct Case { int x1, y1, x2, y2; int e1, f1, e2, f2; };
    const Case cases[] = {
        {-5, -5, 90, 40, -5, -5, 90, 40},     // inside (negative values are left to the canvas)
        {-50, 10, 200, 10, -50, 10, 100, 10}, // crosses the right edge: the far end is cut
        {120, 20, 50, 20, 100, 20, 50, 20},   // the first end is the one outside
        {10, 10, 10, 90, 10, 10, 10, 50},     // crosses the bottom edge
        {110, 0, 0, 110, 100, 10, 60, 50},     // crosses both: each end moved to its edge
        {101, 0, 150, 40, -1, -1, -1, -1},    // both right of the canvas
        {0, 60, 90, 51, -1, -1, -1, -1},      // both below
        {90, 60, 120, 40, -1, -1, -1, -1},    // passes outside the corner: nothing valid
    };
    for (const auto& c : cases) {
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        TNetwork_Diagramm::ClipLine(x1, y1, x2, y2, 100, 50);
        EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.e1, c.f1, c.e2, c.f2}))
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

TEST(DiagramRendering, NodeRadiusFollowsFrequencyUpToTheMaximum)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 9), MakeNode("B", 0, 0, 100), MakeNode("mv   1", 0, 0, 0)};
    DiagramDisplayOptions o = Options(4, 20, 3);
    EXPECT_EQ(d.NodeRadius(1, o), 4);
    o.proportional = true;
    EXPECT_EQ(d.NodeRadius(1, o), 12);
    EXPECT_EQ(d.NodeRadius(2, o), 20);
    EXPECT_EQ(d.NodeRadius(3, o), 3);
    o.showMedians = false;
    EXPECT_EQ(d.NodeRadius(3, o), 0);
}

TEST(DiagramRendering, PaintsLinksNodesAndPies)
{
    platform::Recorder rec;
    const int W = 200, H = 120;
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 40, 60, 1, ColorYellow), MakeNode("P", 120, 60, 4), MakeNode("Z", 160, 30, 0)};
    // Pie 3, 0, 1 of 4: a red sector of 270 degrees counter-clockwise from the right,
    // nothing for the green slice, a blue sector of 90 degrees (lower right on the screen).
    d.Taxon(2).Pies = {{"", ColorRed, 3, BrushSolid}, {"", Green, 0, BrushSolid}, {"", ColorBlue, 1, BrushSolid}};
    // Two slices on a node of frequency 0: a plain circle in slice 1's colour.
    d.Taxon(3).Pies = {{"", Green, 0, BrushSolid}, {"", ColorBlue, 0, BrushSolid}};
    d.Links = {MakeLink("A", "P", {"1"})};
    d.Link(1).Color = ColorGrey;
    d.DiagramCenterX = d.ImageCenterX = 100;
    d.DiagramCenterY = d.ImageCenterY = 60;

    Painted p(W, H);
    d.Draw(*p.canvas, W, H, Options(10));
    EXPECT_EQ(rec.pumps, 1);  // the drawing lets pending messages run once

    EXPECT_EQ(p.at(100, 100), ColorWhite);  // background
    EXPECT_EQ(p.at(80, 60), ColorGrey);     // the link between the nodes
    EXPECT_EQ(p.at(40, 60), ColorYellow);   // node fill
    EXPECT_EQ(p.at(45, 63), ColorYellow);
    EXPECT_EQ(p.at(30, 60), ColorBlack);    // outline at the left edge of the circle
    EXPECT_EQ(p.at(25, 60), ColorWhite);

    EXPECT_EQ(p.at(120, 54), ColorRed);   // 90 degrees (up)
    EXPECT_EQ(p.at(114, 60), ColorRed);   // 180 degrees
    EXPECT_EQ(p.at(118, 66), ColorRed);   // just short of 270 degrees (down)
    EXPECT_EQ(p.at(116, 56), ColorRed);
    EXPECT_EQ(p.at(124, 64), ColorBlue);  // 315 degrees
    EXPECT_EQ(p.at(126, 62), ColorBlue);
    for (int y = 50; y < 70; ++y)
        for (int x = 110; x < 130; ++x)
            EXPECT_NE(p.at(x, y), Green) << x << "," << y;

    EXPECT_EQ(p.at(160, 30), Green);
    EXPECT_EQ(p.at(164, 33), Green);
}

TEST(DiagramRendering, NodesBeyondTheRightOrBottomEdgeAreNotPainted)
{
    const int W = 100, H = 80;
    TNetwork_Diagramm d;
    // Radius 5: right edge round(95 + 5) = 100 fits; 96 + 5 = 101 does not.
    d.Taxa = {MakeNode("A", 95, 20, 1, Green), MakeNode("B", 96, 50, 1, Green), MakeNode("C", 40, 76, 1, Green),
              MakeNode("L", 2, 40, 1, Green), MakeNode("mv   1", 50, 40, 0, ColorBlue)};
    d.Links = {MakeLink("A", "L", {"1"})};
    d.Link(1).Active = false;
    d.DiagramCenterX = d.ImageCenterX = 50;
    d.DiagramCenterY = d.ImageCenterY = 40;

    Painted p(W, H);
    DiagramDisplayOptions o = Options(5);
    o.showMedians = false;
    d.Draw(*p.canvas, W, H, o);
    EXPECT_EQ(p.at(95, 20), Green);
    EXPECT_EQ(p.at(96, 50), ColorWhite);  // neither disc nor outline
    EXPECT_EQ(p.at(92, 50), ColorWhite);
    EXPECT_EQ(p.at(40, 76), ColorWhite);  // bottom edge 81 > 80
    EXPECT_EQ(p.at(1, 40), Green);        // beyond the left edge: painted, clipped by the canvas
    EXPECT_EQ(p.at(50, 40), ColorWhite);  // median vectors hidden
}

TEST(DiagramRendering, LinksAreClippedAtTheRightEdge)
{
    const int W = 100, H = 60;
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", -50, 10), MakeNode("B", 200, 10), MakeNode("C", 120, 40), MakeNode("D", 180, 50)};
    d.Links = {MakeLink("A", "B", {"1"}), MakeLink("C", "D", {"2"})};
    d.Link(1).Color = ColorBlue;
    d.Link(2).Color = ColorRed;
    d.Link(1).Width = d.Link(2).Width = 1;
    Painted p(W, H);
    d.Draw(*p.canvas, W, H, Options(4));
    // Painted over the frame up to the last column of the image.
    for (int x = 3; x < W; ++x)
        EXPECT_EQ(p.at(x, 10), ColorBlue) << x;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_NE(p.at(x, y), ColorRed);
}

TEST(DiagramRendering, FillPatternsAndClearOutlines)
{
    const int W = 100, H = 60;
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 20, 30, 1, ColorBlue), MakeNode("B", 60, 30, 1, ColorBlue)};
    d.Taxon(1).Pies[0].Pattern = BrushClear;
    d.Taxon(2).Pies[0].Pattern = 3;  // vertical lines
    d.Taxon(2).LineStyle = PenClear;
    d.Links = {MakeLink("A", "B", {"1"})};
    d.Link(1).Active = false;
    Painted p(W, H);
    d.Draw(*p.canvas, W, H, Options(10));
    EXPECT_EQ(p.at(20, 30), ColorWhite);  // clear fill shows the white disc
    EXPECT_EQ(p.at(10, 30), ColorBlack);  // outline
    int blue = 0, white = 0;
    for (int x = 55; x < 65; ++x)
        (p.at(x, 30) == ColorBlue ? blue : white) += 1;
    EXPECT_GT(blue, 0);   // hatch lines
    EXPECT_GT(white, 0);  // with white between them
    EXPECT_EQ(p.at(50, 30), ColorWhite);  // no outline
}

TEST(DiagramRendering, NothingIsPaintedWithoutLinks)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 20, 30)};
    Painted p(50, 50);
    d.Draw(*p.canvas, 50, 50, Options());
    EXPECT_EQ(p.at(20, 30), 0x563412);
}
