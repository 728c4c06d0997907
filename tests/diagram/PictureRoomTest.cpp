// Room in a readable picture: the default height that follows the network, names that find
// room away from a crowd, and the legend that names keep clear of.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "common/TestSupport.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Dia_File.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "platform/Platform.h"

namespace {

bool Overlap(const DiagramRect& a, const DiagramRect& b)
{
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// A hub with `leaves` leaves around it, named `prefix` and a number.
TNetwork_Diagramm Star(int leaves, const std::string& prefix)
{
    TNetwork_Diagramm d;
    d.Taxa.push_back(MakeNode("hub", 400, 300, 20));
    for (int k = 0; k < leaves; ++k) {
        const double a = 2 * std::acos(-1.0) * k / leaves;
        const std::string name = prefix + std::to_string(k);
        d.Taxa.push_back(MakeNode(name, 400 + 100 * std::cos(a), 300 + 100 * std::sin(a)));
        d.Links.push_back(MakeLink("hub", name, {std::to_string(k + 1)}));
    }
    return d;
}

DiagramDisplayOptions Readable(const TNetwork_Diagramm& d)
{
    DiagramDisplayOptions o;
    o.showNames = o.showCharacters = o.proportional = true;
    return ReadableDisplayOptions(d, o);
}

}  // namespace

// A round network gets a square-ish picture, and many long names more height than the shape
// asks, up to a full page; the positions stay as they were. The picture is then cut to what
// it draws.
TEST(PictureRoom, DefaultHeightFollowsShapeAndNames)
{
    EnsureGuiApplication();
    const int width = 777;
    const LegendChoice legend;
    EXPECT_EQ(ReadablePictureHeight({0, 0}, width), 389);
    EXPECT_EQ(ReadablePictureHeight({5000, 0}, width), 1045);
    EXPECT_EQ(ReadablePictureHeight({500, 700}, width), 700);

    TNetwork_Diagramm star = Star(30, "S");
    const PictureHeightNeeds round = ReadablePictureNeeds(star, width, Readable(star), legend);
    EXPECT_GT(round.shape, 0.6 * width);
    EXPECT_LT(round.shape, 1.4 * width);
    EXPECT_LT(round.labels, round.shape);
    EXPECT_EQ(star.Taxon(2).X, 500);  // the trial layout is put back

    TNetwork_Diagramm wordy = Star(80, "a_sequence_name_of_forty_characters_");
    DiagramDisplayOptions names = Readable(wordy);
    names.wholeNames = false;
    names.fullNames = true;
    const PictureHeightNeeds crowded = ReadablePictureNeeds(wordy, width, names, legend);
    EXPECT_GT(crowded.labels, 2 * round.labels);
    EXPECT_GT(crowded.labels, crowded.shape);
    EXPECT_EQ(ReadablePictureHeight(crowded, width), 1045);

    // Cut to what is drawn: a round network with short names needs less than its first
    // height, and painted at the cut height keeps every name, all inside the picture.
    TNetwork_Diagramm cut = Star(30, "S");
    DiagramDisplayOptions o = Readable(cut);
    const int first = ReadablePictureHeight(ReadablePictureNeeds(cut, width, o, legend), width);
    TidyForPicture(cut, width, first, o, legend);
    const int height = TrimReadablePicture(cut, width, first, o, legend);
    EXPECT_LT(height, first);
    EXPECT_GE(height, 389);
    QImage image(width, height, QImage::Format_RGB32);
    Canvas canvas(image);
    PaintReadablePicture(canvas, cut, width, height, o, legend);
    EXPECT_EQ(cut.LabelsLeftOut, 0);
    const double dy = cut.ImageCenterY - cut.DiagramCenterY;
    for (const auto& label : cut.DrawnLabels) {
        EXPECT_GE(label.Rect.y1 + dy, 0);
        EXPECT_LE(label.Rect.y2 + dy, height);
    }
    for (const auto& n : cut.PaintedNodeDiscs(PrintDisplayOptions(o, width))) {
        EXPECT_GE(n.y - n.r + dy, 0);
        EXPECT_LE(n.y + n.r + dy, height);
    }
}

// A name whose node stands in the middle of a crowd of dots, with no free place within the
// rings around it, goes to the nearest free room of the picture with a leader line; every
// name keeps clear of the box it is told to (the legend's).
TEST(PictureRoom, NamesFindFreeRoomAndKeepClearOfTheLegend)
{
    EnsureGuiApplication();
    TNetwork_Diagramm d;
    d.Taxa.push_back(MakeNode("CENTRE", 400, 300));
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j)
            if (i || j) {
                const std::string name = "mv" + std::to_string((i + 10) * 21 + j + 10);
                d.Taxa.push_back(MakeNode(name, 400 + 14 * i, 300 + 14 * j, 0));
                if (std::abs(i) + std::abs(j) == 1)
                    d.Links.push_back(MakeLink("CENTRE", name, {}));
            }
    for (auto& t : d.Taxa)
        t.NameHeight = 9;
    DiagramDisplayOptions o;
    o.showNames = true;
    o.placeLabelsFreely = o.dropCoveredLabels = true;
    o.medianRadius = 7;
    o.medianNames = false;
    o.minRadius = 7;
    QImage image(800, 600, QImage::Format_RGB32);
    Canvas canvas(image);
    d.Draw(canvas, 800, 600, o);
    EXPECT_EQ(d.LabelsLeftOut, 0);
    ASSERT_EQ(d.DrawnLabels.size(), 1u);
    const DiagramRect name = d.Taxon(1).NameRect;
    // Outside the crowd (which reaches 147 pixels from the centre), and not far beyond it.
    const double gap = std::max({name.x1 - 547, 253 - name.x2, name.y1 - 447, 153 - name.y2});
    EXPECT_GE(gap, 0);
    EXPECT_LT(gap, 20);

    // Names beside lone nodes, with the box where they would go kept clear.
    TNetwork_Diagramm lone;
    lone.Taxa = {MakeNode("LEFT_NAME", 200, 300), MakeNode("OTHER", 500, 300)};
    lone.Links = {MakeLink("LEFT_NAME", "OTHER", {"1"})};
    for (auto& t : lone.Taxa)
        t.NameHeight = 9;
    DiagramDisplayOptions free = o;
    lone.Draw(canvas, 800, 600, free);
    const DiagramRect beside = lone.Taxon(1).NameRect;
    free.keepClear = {beside.x1 - 5, beside.y1 - 40, beside.x2 + 5, beside.y2 + 40};
    lone.Draw(canvas, 800, 600, free);
    EXPECT_EQ(lone.LabelsLeftOut, 0);
    ASSERT_EQ(lone.DrawnLabels.size(), 2u);
    for (const auto& label : lone.DrawnLabels)
        EXPECT_FALSE(Overlap(label.Rect, free.keepClear)) << label.Node;
}

// The legend takes the corner that the network leaves free, before the names are placed, and
// in the readable picture no name runs into it.
TEST(PictureRoom, LegendTakesAFreeCornerBeforeTheNames)
{
    EnsureGuiApplication();
    TNetwork_Diagramm d;
    // Nodes of several sizes (so a size legend is drawn) in the top right corner only.
    d.Taxa = {MakeNode("A", 700, 60, 30), MakeNode("B", 740, 100, 1), MakeNode("C", 660, 110, 4)};
    d.Links = {MakeLink("A", "B", {"1"}), MakeLink("A", "C", {"2"})};
    d.DiagramCenterX = d.ImageCenterX = 400;
    d.DiagramCenterY = d.ImageCenterY = 300;
    DiagramDisplayOptions o;
    o.proportional = true;
    QImage image(800, 600, QImage::Format_RGB32);
    Canvas canvas(image);
    const LegendBox box = FigureLegendBeforeLabels(canvas, d, 800, 600, o, LegendChoice(), 60);
    ASSERT_FALSE(box.empty());
    EXPECT_GT(box.top, 300);  // not the top right corner, which the nodes hold
    EXPECT_GT(box.left, 400);  // the bottom right one, the first free corner

    // Whole pictures: every name drawn keeps clear of the legend's box.
    TNetwork_Diagramm star = Star(40, "leaf_name_");
    for (int k = 1; k <= star.TaxonCount(); ++k)
        star.Taxon(k).Frequency = 1 + k % 9;
    DiagramDisplayOptions readable = Readable(star);
    readable.print.widthMm = 100;
    LegendChoice legend;
    TidyForPicture(star, 700, 500, readable, legend);
    const LegendBox painted = PaintReadablePicture(canvas, star, 700, 500, readable, legend);
    ASSERT_FALSE(painted.empty());
    const DiagramRect legendRect{static_cast<double>(painted.left), static_cast<double>(painted.top),
                                 static_cast<double>(painted.left + painted.width),
                                 static_cast<double>(painted.top + painted.height)};
    const double dx = star.ImageCenterX - star.DiagramCenterX, dy = star.ImageCenterY - star.DiagramCenterY;
    EXPECT_FALSE(star.DrawnLabels.empty());
    for (const auto& label : star.DrawnLabels) {
        const DiagramRect r{label.Rect.x1 + dx, label.Rect.y1 + dy, label.Rect.x2 + dx, label.Rect.y2 + dy};
        EXPECT_FALSE(Overlap(r, legendRect)) << label.Node << " " << label.Link;
    }
}
