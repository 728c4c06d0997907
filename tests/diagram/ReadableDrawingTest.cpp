#include <gtest/gtest.h>

#include <QImage>

#include "diagram/Canvas.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Dia_File.h"
#include "diagram/LayoutSession.h"

namespace {

using Mode = DiagramDisplayOptions::Mutations;

DiagramDisplayOptions Readable(Mode mode, int countAbove)
{
    DiagramDisplayOptions o;
    o.minRadius = 8;
    o.showCharacters = true;
    o.mutationDisplay = mode;
    o.countMutationsAbove = countAbove;
    return o;
}

std::vector<std::string> Positions(int n)
{
    std::vector<std::string> p;
    for (int k = 1; k <= n; ++k)
        p.push_back(std::to_string(100 + k));
    return p;
}

// Runs of black pixels along row y between x1 and x2: the tick marks crossing it.
int RunsOnRow(const Canvas& canvas, int y, int x1, int x2)
{
    int runs = 0;
    bool inside = false;
    for (int x = x1; x <= x2; ++x) {
        const bool black = canvas.Pixel(x, y) == ColorBlack;
        runs += black && !inside;
        inside = black;
    }
    return runs;
}

}  // namespace

TEST(ReadableDrawing, MutationsAsPositionsCountsOrTicks)
{
    struct Case {
        Mode mode;
        int countAbove;
        int mutations;
        int ticks;         // marks across the row 3 pixels above the link
        bool countLabel;   // one "(n)" label for the whole link
    };
    const Case cases[] = {
        {Mode::Ticks, 5, 3, 3, false},
        {Mode::Ticks, 5, 5, 5, false},
        {Mode::Ticks, 5, 8, 0, true},   // too many to tick: counted
        {Mode::Ticks, 0, 8, 8, false},
        {Mode::Count, 0, 1, 0, true},
        {Mode::Positions, 5, 6, 0, true},
        {Mode::Positions, 5, 3, 0, false},
        {Mode::Positions, 0, 8, 0, false},
    };
    for (const auto& c : cases) {
        TNetwork_Diagramm d;
        d.Taxa = {MakeNode("A", 20, 60), MakeNode("B", 300, 60)};
        d.Links = {MakeLink("A", "B", Positions(c.mutations))};
        QImage image(320, 120, QImage::Format_RGB32);
        Canvas canvas(image);
        d.Draw(canvas, 320, 120, Readable(c.mode, c.countAbove));
        const std::string which = "mode " + std::to_string(int(c.mode)) + ", above " + std::to_string(c.countAbove) +
                                  ", " + std::to_string(c.mutations) + " mutations";
        EXPECT_EQ(RunsOnRow(canvas, 57, 30, 290), c.ticks) << which;

        const LinkType& l = d.Link(1);
        const DiagramRect& first = l.Mutation(1).LabelRect;
        const DiagramRect& last = l.Mutation(l.MutationCount()).LabelRect;
        if (c.countLabel) {
            canvas.SetFont("Arial", 6, 0, ColorRed);
            const std::string text = "(" + std::to_string(c.mutations) + ")";
            EXPECT_DOUBLE_EQ(first.x2 - first.x1, canvas.TextWidth(text)) << which;
            EXPECT_DOUBLE_EQ(first.x1, last.x1) << which;
            // Beside the middle of the link, not across it.
            EXPECT_NEAR((first.x1 + first.x2) / 2, 160, 1) << which;
            EXPECT_TRUE(first.y2 < 60 || first.y1 > 60) << which;
        } else if (c.ticks == 0) {
            EXPECT_GT(first.x1, last.x1) << which;  // a label per mutation, the first nearest B
        }
    }
}

TEST(ReadableDrawing, TicksCrossBentTorsoLinksOnEachStretch)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 20, 100), MakeNode("B", 220, 20)};
    d.Links = {MakeLink("A", "B", {"1", "2"}, true)};
    d.HelpPointLinks = {{"A", "B", {{220, 100}}}};  // A -> (220,100) -> B
    QImage image(260, 140, QImage::Format_RGB32);
    Canvas canvas(image);
    d.Draw(canvas, 260, 140, Readable(Mode::Ticks, 5));
    // Mutation 1 on the horizontal stretch (a vertical tick), 2 on the vertical one.
    EXPECT_EQ(RunsOnRow(canvas, 97, 30, 210), 1);
    EXPECT_EQ(canvas.Pixel(120, 97), ColorBlack);
    EXPECT_EQ(canvas.Pixel(217, 60), ColorBlack);
    EXPECT_EQ(canvas.Pixel(223, 60), ColorBlack);
}

TEST(ReadableDrawing, NamesMoveToASideFreeOfNodes)
{
    TNetwork_Diagramm d;
    // B sits just left of A, so A's name cannot go left; C is alone.
    d.Taxa = {MakeNode("AAAA", 100, 60), MakeNode("B", 80, 60), MakeNode("C", 200, 60)};
    d.Links = {MakeLink("AAAA", "B", {"1"}), MakeLink("AAAA", "C", {"2"})};
    for (auto& t : d.Taxa)
        t.NameHeight = 8;
    QImage image(300, 120, QImage::Format_RGB32);
    Canvas canvas(image);
    DiagramDisplayOptions o;
    o.minRadius = 8;
    o.showNames = true;
    d.Draw(canvas, 300, 120, o);
    EXPECT_LT(d.Taxon(1).NameRect.x2, 100);  // the drawing form's rule: always left

    o.placeLabelsFreely = true;
    d.Draw(canvas, 300, 120, o);
    const DiagramRect& a = d.Taxon(1).NameRect;
    EXPECT_GT(a.x1, 100 + 8);  // right of A
    EXPECT_LT(d.Taxon(3).NameRect.x2, 200 - 8);  // C keeps the left side
    // No name covers a node.
    for (const auto& t : d.Taxa)
        for (const auto& n : d.Taxa)
            EXPECT_FALSE(t.NameRect.x1 < n.X + 8 && t.NameRect.x2 > n.X - 8 && t.NameRect.y1 < n.Y + 8 &&
                         t.NameRect.y2 > n.Y - 8)
                << t.Name << " covers " << n.Name;
}

TEST(ReadableDrawing, SizeLegendShowsOneARoundMiddleAndTheLargest)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 113), MakeNode("B", 50, 0, 3), MakeNode("mv   1", 20, 20, 0)};
    d.Taxon(3).Frequency = 500;  // median vectors do not count
    DiagramDisplayOptions o;
    o.minRadius = 4;
    o.maxRadius = 50;
    EXPECT_TRUE(SizeLegendFrequencies(d, o).empty());  // not proportional
    o.proportional = true;
    EXPECT_EQ(SizeLegendFrequencies(d, o), (std::vector<int>{1, 10, 113}));
    d.Taxon(1).Frequency = 4;
    EXPECT_EQ(SizeLegendFrequencies(d, o), (std::vector<int>{1, 2, 4}));
    o.maxRadius = 6;  // 2 and 4 would both be cut to 6: one circle for them
    EXPECT_EQ(SizeLegendFrequencies(d, o), (std::vector<int>{1, 2}));
    d.Taxon(1).Frequency = 1;
    d.Taxon(2).Frequency = 1;
    EXPECT_TRUE(SizeLegendFrequencies(d, o).empty());  // one size only

    // The circles are painted in the legend with the nodes' radii.
    d.Taxon(1).Frequency = 100;
    o.maxRadius = 50;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    Canvas canvas(image);
    DrawLegend(canvas, d, o, LegendChoice(), 10, 10);
    const LegendBox box = MeasureLegend(canvas, d, o, LegendChoice());
    EXPECT_GE(box.height, 2 * 40 + 1);  // the circle of 100 individuals has radius 40
    EXPECT_EQ(canvas.Pixel(10, 10), ColorGrey);  // frame
}

TEST(ReadableDrawing, LaidOutNetworksFillThePicture)
{
    // A small drawing grows and a large one shrinks until its circles (radius 8, margin 40)
    // reach the edges of the 400 x 300 picture in one direction; node sizes stay.
    for (const double spread : {0.2, 5.0}) {
        TNetwork_Diagramm d;
        d.DiagramCenterX = d.ImageCenterX = 100;
        d.DiagramCenterY = d.ImageCenterY = 100;
        d.Taxa = {MakeNode("A", 100, 100), MakeNode("B", 100 + 200 * spread, 100),
                  MakeNode("C", 100, 100 + 50 * spread)};
        d.Links = {MakeLink("A", "B", {"1"}), MakeLink("A", "C", {"2"})};
        DiagramDisplayOptions o;
        o.minRadius = 8;
        EXPECT_TRUE(FillImageWithDrawing(d, 400, 300, o, 40));
        double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
        for (const auto& t : d.Taxa) {
            const double x = t.X + d.ImageCenterX - d.DiagramCenterX, y = t.Y + d.ImageCenterY - d.DiagramCenterY;
            left = std::min(left, x - 8);
            right = std::max(right, x + 8);
            top = std::min(top, y - 8);
            bottom = std::max(bottom, y + 8);
        }
        EXPECT_NEAR(left, 40, 1) << spread;
        EXPECT_NEAR(right, 360, 1) << spread;
        EXPECT_NEAR((top + bottom) / 2, 150, 1) << spread;  // centred in the height it does not fill
        EXPECT_NEAR(d.Taxon(2).X - d.Taxon(1).X, 400 - 80 - 16, 1e-6) << spread;
    }
}
