#include <gtest/gtest.h>

#include <QImage>

#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/DiagramBuilder.h"

namespace {

struct Centre { double u, v; };

Centre LabelCentre(const MutationType& m)
{
    return {(m.LabelRect.x1 + m.LabelRect.x2) / 2, (m.LabelRect.y1 + m.LabelRect.y2) / 2};
}

DiagramDisplayOptions Shown(int minRadius = 4)
{
    DiagramDisplayOptions o;
    o.minRadius = minRadius;
    o.maxRadius = 20;
    o.medianRadius = 3;
    o.showNames = true;
    o.showCharacters = true;
    return o;
}

// A and B 100 pixels apart; link A-B with `n` mutations in the torso, bent through `points`.
TNetwork_Diagramm Bent(int n, const std::vector<HelpPoint>& points, bool reversed = false)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 20, 100), MakeNode("B", 120, 100)};
    std::vector<std::string> positions;
    for (int k = 1; k <= n; ++k)
        positions.push_back(std::to_string(k));
    d.Links = {MakeLink("A", "B", positions, true)};
    d.Link(1).Color = ColorBlue;
    if (reversed)
        d.HelpPointLinks.push_back({"B", "A", points});
    else
        d.HelpPointLinks.push_back({"A", "B", points});
    return d;
}

}  // namespace

TEST(DiagramLabels, TorsoLinkBentThroughItsHelpPoints)
{
    TNetwork_Diagramm d = Bent(3, {{40, 60}, {100, 60}});
    QImage image(200, 150, QImage::Format_RGB32);
    Canvas canvas(image);
    d.Draw(canvas, 200, 150, Shown());
    EXPECT_EQ(canvas.Pixel(70, 60), ColorBlue);    // on the middle segment
    EXPECT_EQ(canvas.Pixel(70, 100), ColorWhite);  // not on the straight line
    EXPECT_EQ(canvas.Pixel(30, 80), ColorBlue);    // first segment (20,100)-(40,60)

    // Three labels at the midpoints of the three segments.
    const Centre expected[] = {{30, 80}, {70, 60}, {110, 80}};
    for (int k = 1; k <= 3; ++k) {
        const Centre c = LabelCentre(d.Link(1).Mutation(k));
        EXPECT_DOUBLE_EQ(c.u, expected[k - 1].u) << k;
        EXPECT_DOUBLE_EQ(c.v, expected[k - 1].v) << k;
    }

    // The help points run from the help link's first end: here B, so mutation 1 sits near B.
    TNetwork_Diagramm r = Bent(3, {{100, 60}, {40, 60}}, true);
    QImage image2(200, 150, QImage::Format_RGB32);
    Canvas canvas2(image2);
    r.Draw(canvas2, 200, 150, Shown());
    EXPECT_EQ(canvas2.Pixel(70, 60), ColorBlue);
    EXPECT_DOUBLE_EQ(LabelCentre(r.Link(1).Mutation(1)).u, 110);
    EXPECT_DOUBLE_EQ(LabelCentre(r.Link(1).Mutation(3)).u, 30);
}

TEST(DiagramLabels, TooFewHelpPointsPaintStraightButPlaceLabelsAlongThem)
{
    TNetwork_Diagramm d = Bent(3, {{40, 60}});
    QImage image(200, 150, QImage::Format_RGB32);
    Canvas canvas(image);
    d.Draw(canvas, 200, 150, Shown());
    EXPECT_EQ(canvas.Pixel(70, 100), ColorBlue);  // straight
    EXPECT_EQ(canvas.Pixel(30, 80), ColorWhite);
    const Centre c1 = LabelCentre(d.Link(1).Mutation(1));
    const Centre c2 = LabelCentre(d.Link(1).Mutation(2));
    const Centre c3 = LabelCentre(d.Link(1).Mutation(3));
    EXPECT_DOUBLE_EQ(c1.u, 30);
    EXPECT_DOUBLE_EQ(c1.v, 80);
    EXPECT_DOUBLE_EQ(c2.u, 80);
    EXPECT_DOUBLE_EQ(c2.v, 80);
    EXPECT_DOUBLE_EQ(c3.u, 80);
    EXPECT_DOUBLE_EQ(c3.v, 80);
}

TEST(DiagramLabels, StraightLinksSpaceLabelsEvenlyFromTheSecondEnd)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 20, 100), MakeNode("B", 120, 100), MakeNode("C", 120, 20)};
    d.Links = {MakeLink("A", "B", {"1", "2", "3"}), MakeLink("B", "C", {"ABCDEFGH"})};
    d.Link(2).Mutation(1).Label = "";
    d.Link(2).Mutation(1).Position = " 1 2 3 4";
    QImage image(200, 150, QImage::Format_RGB32);
    Canvas canvas(image);
    d.Draw(canvas, 200, 150, Shown());
    EXPECT_DOUBLE_EQ(LabelCentre(d.Link(1).Mutation(1)).u, 95);  // round(-100 / 4 + 120)
    EXPECT_DOUBLE_EQ(LabelCentre(d.Link(1).Mutation(2)).u, 70);
    EXPECT_DOUBLE_EQ(LabelCentre(d.Link(1).Mutation(3)).u, 45);
    EXPECT_DOUBLE_EQ(LabelCentre(d.Link(1).Mutation(3)).v, 100);
    // Without a label the non-blank characters among the first six of the position.
    canvas.SetFont("Arial", 6, 0, ColorRed);
    const MutationType& m = d.Link(2).Mutation(1);
    EXPECT_DOUBLE_EQ(m.LabelRect.x2 - m.LabelRect.x1, canvas.TextWidth("123"));
    EXPECT_DOUBLE_EQ(m.LabelRect.y2 - m.LabelRect.y1, canvas.TextHeight("123"));
    // The label is painted in its colour inside its rectangle.
    int red = 0;
    for (int y = static_cast<int>(m.LabelRect.y1); y <= m.LabelRect.y2; ++y)
        for (int x = static_cast<int>(m.LabelRect.x1); x <= m.LabelRect.x2; ++x)
            red += canvas.Pixel(x, y) == ColorRed;
    EXPECT_GT(red, 3);
}

TEST(DiagramLabels, NamesSitLeftOfTheirNodes)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("1", 100, 50, 9), MakeNode("2", 100, 100, 1), MakeNode("mv   1", 100, 140, 0)};
    d.Taxon(1).DisplayName = "Sample 123";
    d.Taxon(2).DisplayName = "ab c";
    for (auto& t : d.Taxa) {
        t.NameHeight = 8;
        t.NameColor = ColorBlue;
    }
    d.Links = {MakeLink("1", "2", {"1"})};
    QImage image(200, 160, QImage::Format_RGB32);
    Canvas canvas(image);
    DiagramDisplayOptions o = Shown(4);
    o.proportional = true;
    o.showMedians = false;
    d.Draw(canvas, 200, 160, o);

    canvas.SetFont("Arial", 8, 0, ColorBlue);
    const double w1 = canvas.TextWidth("Sample"), w2 = canvas.TextWidth("abc"), h = canvas.TextHeight("x");
    const DiagramRect& r1 = d.Taxon(1).NameRect;
    EXPECT_DOUBLE_EQ(r1.x1, 100 - 2 - (w1 + 12));  // radius round(3 * 4)
    EXPECT_DOUBLE_EQ(r1.x2, r1.x1 + w1);
    EXPECT_DOUBLE_EQ(r1.y1, 50 - h / 2);
    EXPECT_DOUBLE_EQ(r1.y2, r1.y1 + h);
    EXPECT_DOUBLE_EQ(d.Taxon(2).NameRect.x1, 100 - 2 - (w2 + 4));
    const DiagramRect& r3 = d.Taxon(3).NameRect;
    EXPECT_DOUBLE_EQ(r3.x2 - r3.x1, 0);  // hidden median vectors get no text
    EXPECT_DOUBLE_EQ(r3.x1, 100 - 2 - 3);

    int blue = 0;
    for (int y = static_cast<int>(r1.y1); y <= r1.y2; ++y)
        for (int x = static_cast<int>(r1.x1); x <= r1.x2; ++x)
            blue += canvas.Pixel(x, y) == ColorBlue;
    EXPECT_GT(blue, 10);
}

TEST(HitTest, FindsNodesNamesLabelsAndLinksInThatOrder)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 50, 50), MakeNode("B", 150, 50), MakeNode("C", 153, 150), MakeNode("mv   1", 100, 120, 0)};
    d.Taxon(1).NameRect = {10, 40, 40, 60};
    d.Links = {MakeLink("A", "B", {"1"}), MakeLink("B", "C", {"2"}, true), MakeLink("A", "mv   1", {"3"})};
    d.Link(1).Mutation(1).LabelRect = {95, 40, 105, 48};
    d.DiagramCenterX = 100;
    d.ImageCenterX = 110;  // everything is shown 10 pixels to the right

    struct Case { int x, y; bool mutations, names, medians, torso; HitTestResult expected; };
    auto node = [](int i) { HitTestResult r; r.nodeHit = true; r.element = i; return r; };
    auto name = [](int i) { HitTestResult r; r.nameHit = true; r.element = i; return r; };
    auto link = [](int i) { HitTestResult r; r.linkHit = true; r.element = i; return r; };
    auto label = [](int i, int k) { HitTestResult r; r.mutationHit = true; r.element = i; r.mutation = k; return r; };
    const HitTestResult none;
    const Case cases[] = {
        {65, 50, false, false, true, false, node(1)},   // 5 pixels right of A
        {60, 56, false, false, true, false, none},      // 6 pixels below: no node (and x = 60 is no inner point)
        {66, 50, false, false, true, false, link(1)},   // 6 pixels right: on the link
        {60, 55, false, false, true, false, node(1)},
        {30, 50, false, true, true, false, name(1)},
        {30, 50, false, false, true, false, none},      // names not tested
        {110, 45, true, false, true, false, label(1, 1)},
        {110, 45, false, false, true, false, none},     // 5 above the line is not below 5
        {110, 46, false, false, true, false, link(1)},
        {110, 54, false, false, true, false, link(1)},
        {110, 55, false, false, true, false, none},
        {162, 100, false, false, true, false, link(2)}, // steep link: distance in x
        {167, 100, false, false, true, false, none},
        {110, 120, false, false, true, false, node(4)},
        {110, 120, false, false, false, false, none},   // hidden median vectors are not hit
        {110, 50, false, false, true, true, none},      // only the torso: link 1 is outside
        {65, 50, false, false, true, true, none},       // and A has no torso link
        {160, 100, false, false, true, true, link(2)},
    };
    for (const auto& c : cases) {
        const HitTestResult r = d.HitTest(c.x, c.y, c.mutations, c.names, c.medians, c.torso);
        EXPECT_EQ(r.nodeHit, c.expected.nodeHit) << c.x << "," << c.y;
        EXPECT_EQ(r.nameHit, c.expected.nameHit) << c.x << "," << c.y;
        EXPECT_EQ(r.mutationHit, c.expected.mutationHit) << c.x << "," << c.y;
        EXPECT_EQ(r.linkHit, c.expected.linkHit) << c.x << "," << c.y;
        EXPECT_EQ(r.element, c.expected.element) << c.x << "," << c.y;
        EXPECT_EQ(r.mutation, c.expected.mutation) << c.x << "," << c.y;
    }
}
