// The tidy layout of large networks and the label placement that leaves out what has no room:
// measured on real networks as a reader of the figure sees them, and on small hand-made ones
// for each rule.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>

#include "common/TestSupport.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/Dia_File.h"
#include "diagram/LayoutSession.h"
#include "diagram/NameIndex.h"
#include "diagram/TidyLayout.h"
#include "platform/Platform.h"

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The median-joining network of a data set file, laid out as the drawing form lays it out.
bool LaidOutNetwork(const std::string& input, TDrawNetwork_Diagramm& diagram, DiagramDisplayOptions& display)
{
    const CommandResult r = RunCommand(quoted(CliPath()) + " mj " + quoted(input) + " -o " + quoted(input + ".out"));
    EXPECT_EQ(r.status, 0) << r.err;
    platform::Recorder recorder;  // the layout's questions are answered No
    EnsureGuiApplication();
    return LayOutNetworkForDrawing(input + ".out", diagram, 1600, 1200, std::nullopt, false, display);
}

PictureReadability TidyAndDraw(TNetwork_Diagramm& d, DiagramDisplayOptions& o, int width, int height,
                               TidyLayoutResult* result = nullptr)
{
    o.showNames = o.showCharacters = true;
    o = ReadableDisplayOptions(d, o);
    const TidyLayoutResult r = TidyLayout(d, width, height, o, 40, 40);
    if (result)
        *result = r;
    QImage image(width, height, QImage::Format_RGB32);
    Canvas canvas(image);
    d.Draw(canvas, width, height, o);
    return MeasureReadability(d, o, width, height);
}

}  // namespace

// The figures a reader sees on a star-like network with divergent outliers and on real
// influenza sets: no node covers another, labels cover nothing, the network fills the picture,
// and no single link dwarfs the rest.
TEST(TidyLayout, LargeNetworksBecomeReadable)
{
    TempDir dir;
    const std::string sc2 = dir.file("sc2_800.fasta");
    const CommandResult unzipped = RunCommand("zcat " + quoted(DataPath("modern/sc2_800.fasta.gz")));
    ASSERT_EQ(unzipped.status, 0);
    WriteFileBytes(sc2, unzipped.out);
    const std::string flu = dir.file("usflu.rdf");
    WriteFileBytes(flu, ReadFileBytes(DataPath("real/usflu_H3N2_HA.rdf")));
    for (const std::string& input : {sc2, flu}) {
        SCOPED_TRACE(input);
        TDrawNetwork_Diagramm d;
        DiagramDisplayOptions o;
        ASSERT_TRUE(LaidOutNetwork(input, d, o));
        o.proportional = true;
        TidyLayoutResult result;
        const PictureReadability m = TidyAndDraw(d, o, 1600, 1200, &result);
        EXPECT_EQ(m.overlappingNodePairs, 0);
        EXPECT_EQ(result.overlapsLeft, 0);
        EXPECT_GT(m.labels, 100);
        EXPECT_EQ(m.collidingLabels, 0);
        EXPECT_GE(m.boundingBoxShare, 0.35);
        ASSERT_GT(m.medianLink, 0);
        EXPECT_LE(m.longestLink, 8 * m.medianLink) << m.longestLink << " against " << m.medianLink;
        // Every node is inside the picture.
        for (const auto& disc : d.PaintedNodeDiscs(o)) {
            EXPECT_GE(disc.x - disc.r, 0);
            EXPECT_LE(disc.x + disc.r, 1600);
            EXPECT_GE(disc.y - disc.r, 0);
            EXPECT_LE(disc.y + disc.r, 1200);
        }
    }
}

// A divergent sequence no longer sets the scale: its link is drawn capped, cut by a break mark
// and labelled with its count; the layout is the same every time.
TEST(TidyLayout, LongLinksAreCappedWithABreakMarkAndTheirCount)
{
    TNetwork_Diagramm d;
    std::vector<std::string> one{"1"}, forty;
    for (int k = 1; k <= 40; ++k)
        forty.push_back(std::to_string(100 + k));
    d.Taxa = {MakeNode("hub", 0, 0, 5), MakeNode("a", 10, 0), MakeNode("b", -10, 0), MakeNode("c", 0, 10),
              MakeNode("far", 0, -400)};
    d.Links = {MakeLink("hub", "a", one), MakeLink("hub", "b", one), MakeLink("hub", "c", one),
               MakeLink("hub", "far", forty)};
    TNetwork_Diagramm again = d;
    DiagramDisplayOptions o;
    o.proportional = true;
    TidyLayoutResult result;
    const PictureReadability m = TidyAndDraw(d, o, 800, 600, &result);
    EXPECT_EQ(result.linkCap, 4);  // four times the median link of one mutation
    EXPECT_EQ(o.breakLinksAbove, 4);
    EXPECT_LE(m.longestLink, 8 * m.medianLink);
    EXPECT_EQ(m.overlappingNodePairs, 0);
    bool counted = false;
    for (const auto& label : d.DrawnLabels)
        counted = counted || label.Link == 4;
    EXPECT_TRUE(counted) << "the long link carries its count";

    // The link is cut at its middle and drawn on either side of the cut.
    const TaxonType& hub = d.Taxon(1);
    const TaxonType& far = d.Taxon(5);
    QImage image(800, 600, QImage::Format_RGB32);
    Canvas canvas(image);
    DiagramDisplayOptions bare = o;
    bare.showNames = bare.showCharacters = false;
    d.Draw(canvas, 800, 600, bare);
    const double mx = (hub.X + far.X) / 2, my = (hub.Y + far.Y) / 2;
    EXPECT_EQ(canvas.Pixel(static_cast<int>(std::lround(mx)), static_cast<int>(std::lround(my))), ColorWhite);
    const double qx = hub.X + (far.X - hub.X) * 0.7, qy = hub.Y + (far.Y - hub.Y) * 0.7;
    EXPECT_NE(canvas.Pixel(static_cast<int>(std::lround(qx)), static_cast<int>(std::lround(qy))), ColorWhite);

    DiagramDisplayOptions o2;
    o2.proportional = true;
    TidyAndDraw(again, o2, 800, 600);
    for (int i = 1; i <= d.TaxonCount(); ++i) {
        EXPECT_EQ(again.Taxon(i).X, d.Taxon(i).X);
        EXPECT_EQ(again.Taxon(i).Y, d.Taxon(i).Y);
    }
}

// Nodes of very different sizes, all at one place at first, end apart; where the picture has
// no room for a label, the label is left out and counted instead of drawn over a node.
TEST(TidyLayout, ProportionalNodesPartAndCrowdedLabelsAreLeftOut)
{
    TNetwork_Diagramm start;
    start.Taxa.push_back(MakeNode("hub", 100, 100, 400));
    for (int k = 0; k < 60; ++k) {
        const std::string name = "leaf_with_a_long_name_" + std::to_string(k);
        start.Taxa.push_back(MakeNode(name, 100, 100, 1 + (k % 7) * 3));
        start.Links.push_back(MakeLink("hub", name, {std::to_string(k + 1)}));
    }
    TNetwork_Diagramm d = start;
    DiagramDisplayOptions o;
    o.proportional = true;
    PictureReadability m = TidyAndDraw(d, o, 1400, 1000);
    EXPECT_EQ(m.overlappingNodePairs, 0);
    EXPECT_EQ(m.collidingLabels, 0);

    d = start;
    DiagramDisplayOptions crowded;
    crowded.fullNames = true;
    m = TidyAndDraw(d, crowded, 500, 400);
    EXPECT_EQ(m.overlappingNodePairs, 0);
    EXPECT_EQ(m.collidingLabels, 0);
    EXPECT_GT(d.LabelsLeftOut, 0);
    // Every name is drawn or named as left out; every link shows its mutation, as its position,
    // its count or a tick.
    int names = 0;
    for (const auto& label : d.DrawnLabels)
        names += label.Node > 0;
    EXPECT_EQ(names + static_cast<int>(d.LeftOutLabels.size()), 61);
    EXPECT_EQ(d.LabelsLeftOut, static_cast<int>(d.LeftOutLabels.size()));
    for (const auto& link : d.Links)
        EXPECT_GT(link.Mutation(1).LabelRect.x2, link.Mutation(1).LabelRect.x1) << link.Taxon2;
    EXPECT_NE(LeftOutLabelsMessage(d).find(d.LeftOutLabels.front()), std::string::npos);
}

namespace {

// Pairs of links that cross (sharing no end), on the positions the diagram holds.
int CrossingLinks(const TNetwork_Diagramm& d)
{
    auto side = [](const TaxonType& a, const TaxonType& b, const TaxonType& c) {
        const double v = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
        return (v > 1e-9) - (v < -1e-9);
    };
    const NameIndex names(d.Taxa);
    int crossings = 0;
    for (size_t i = 0; i < d.Links.size(); ++i)
        for (size_t j = i + 1; j < d.Links.size(); ++j) {
            const int a = names.find(d.Links[i].Taxon1), b = names.find(d.Links[i].Taxon2);
            const int c = names.find(d.Links[j].Taxon1), e = names.find(d.Links[j].Taxon2);
            if (a == c || a == e || b == c || b == e)
                continue;
            const TaxonType &p = d.Taxon(a), &q = d.Taxon(b), &r = d.Taxon(c), &s = d.Taxon(e);
            crossings += side(p, q, r) * side(p, q, s) < 0 && side(r, s, p) * side(r, s, q) < 0;
        }
    return crossings;
}

}  // namespace

// A statistical parsimony network holds every unsampled step as a node of its own: long runs
// of intermediates, here started at scattered places so that laid out node by node they tangle.
// Each run is laid out as one link and its nodes are placed in order along it; a pinned
// intermediate stays where it is and the run is placed on both sides of it.
TEST(TidyLayout, ChainsOfIntermediatesLieOnOneStraightLink)
{
    TNetwork_Diagramm d;
    const std::vector<std::string> one{"1"};
    d.Taxa = {MakeNode("hub", 0, 0, 5), MakeNode("a", 10, 0), MakeNode("b", -10, 0), MakeNode("c", 0, 10),
              MakeNode("far", 0, -10), MakeNode("other", 5, 5)};
    d.Links = {MakeLink("hub", "a", one), MakeLink("hub", "b", one), MakeLink("hub", "c", one),
               MakeLink("hub", "other", one)};
    // Two runs of 15 and 8 intermediates from the hub, at pseudo-random start places.
    unsigned seed = 7;
    auto scatter = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 200) - 100;
    };
    std::vector<std::vector<std::string>> runs(2);
    const int lengths[2] = {15, 8};
    for (int r = 0; r < 2; ++r) {
        std::string previous = "hub";
        for (int k = 1; k <= lengths[r]; ++k) {
            const std::string name = "mv" + std::to_string(r * 100 + k);
            d.Taxa.push_back(MakeNode(name, scatter(), scatter(), 0));
            d.Links.push_back(MakeLink(previous, name, {std::to_string(r * 100 + k)}));
            runs[static_cast<size_t>(r)].push_back(name);
            previous = name;
        }
        d.Links.push_back(MakeLink(previous, r == 0 ? "far" : "c", {std::to_string(r * 100 + 99)}));
    }
    // The second run joins hub and c, which a link joins already: drawn straight it would lie on
    // that link, so it is laid out node by node; the first is one straight link.
    const NameIndex names(d.Taxa);
    auto check = [&](TNetwork_Diagramm& diagram, const std::vector<int>& pinned, const char* what) {
        SCOPED_TRACE(what);
        DiagramDisplayOptions o;
        o = ReadableDisplayOptions(diagram, o);
        const TidyLayoutResult result = TidyLayout(diagram, 800, 600, o, 40, 40, 4, pinned);
        EXPECT_EQ(result.crossings, 0);
        EXPECT_EQ(CrossingLinks(diagram), 0);
        // Pieces between the hub, any pinned node of the run, and far: each straight and in order.
        std::vector<int> stops{names.find("hub")};
        for (const std::string& name : runs[0])
            if (std::find(pinned.begin(), pinned.end(), names.find(name)) != pinned.end())
                stops.push_back(names.find(name));
        stops.push_back(names.find("far"));
        size_t next = 1;
        double lastT = 0;
        for (const std::string& name : runs[0]) {
            const int i = names.find(name);
            if (i == stops[next]) {
                ++next;
                lastT = 0;
                continue;
            }
            const TaxonType &p = diagram.Taxon(stops[next - 1]), &q = diagram.Taxon(stops[next]), &m = diagram.Taxon(i);
            const double dx = q.X - p.X, dy = q.Y - p.Y, length = std::hypot(dx, dy);
            ASSERT_GT(length, 1);
            const double t = ((m.X - p.X) * dx + (m.Y - p.Y) * dy) / (length * length);
            EXPECT_NEAR(std::abs((m.X - p.X) * dy - (m.Y - p.Y) * dx) / length, 0, 1e-6) << name << " off the line";
            EXPECT_GT(t, lastT) << name << " out of order";
            EXPECT_LT(t, 1) << name;
            lastT = t;
        }
    };
    TNetwork_Diagramm free = d;
    check(free, {}, "free");
    // A pinned intermediate keeps its place on the picture.
    TNetwork_Diagramm pinned = free;
    const int held = names.find(runs[0][5]);
    pinned.Taxon(held).X += 30;
    const double heldX = pinned.Taxon(held).X, heldY = pinned.Taxon(held).Y;
    check(pinned, {held}, "pinned");
    EXPECT_NEAR(pinned.Taxon(held).X, heldX, 1e-6);
    EXPECT_NEAR(pinned.Taxon(held).Y, heldY, 1e-6);
}

// A run of steps far longer than the links around it is drawn at the length cap, where its
// dots cannot fit: they are not painted (the run is one line, its steps marked by its links'
// mutations) and no two circles overlap; a short run whose dots fit keeps every dot.
TEST(TidyLayout, RunsTooCrowdedForTheirDotsAreDrawnAsOneLine)
{
    EnsureGuiApplication();
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("hub", 0, 0, 6), MakeNode("far", 50, 0, 2), MakeNode("near", -50, 0, 2)};
    for (int k = 1; k <= 8; ++k) {
        const std::string leaf = "leaf" + std::to_string(k);
        d.Taxa.push_back(MakeNode(leaf, 10 * std::cos(k), 10 * std::sin(k), 1));
        d.Links.push_back(MakeLink("hub", leaf, {std::to_string(k)}));
    }
    auto run = [&](const std::string& to, int from, int steps, std::vector<std::string>& dots) {
        std::string previous = "hub";
        for (int k = 0; k < steps; ++k) {
            const std::string name = "mv" + std::to_string(from + k);
            d.Taxa.push_back(MakeNode(name, 0, 0, 0));
            d.Links.push_back(MakeLink(previous, name, {std::to_string(from + k)}));
            dots.push_back(name);
            previous = name;
        }
        d.Links.push_back(MakeLink(previous, to, {std::to_string(from + steps)}));
    };
    std::vector<std::string> longRun, shortRun;
    run("far", 100, 60, longRun);
    run("near", 500, 2, shortRun);
    d.ApplyDefaultStyles();
    DiagramDisplayOptions o;
    const PictureReadability m = TidyAndDraw(d, o, 800, 600);
    EXPECT_EQ(m.overlappingNodePairs, 0);
    const NameIndex names(d.Taxa);
    std::vector<int> painted;
    for (const auto& disc : d.PaintedNodeDiscs(o))
        painted.push_back(disc.node);
    auto isPainted = [&](const std::string& name) {
        return std::find(painted.begin(), painted.end(), names.find(name)) != painted.end();
    };
    for (const std::string& name : longRun)
        EXPECT_FALSE(isPainted(name)) << name;
    for (const std::string& name : shortRun)
        EXPECT_TRUE(isPainted(name)) << name;
    EXPECT_TRUE(isPainted("far"));
    EXPECT_TRUE(isPainted("hub"));
}

// Links that close cycles between subtrees that the start layout puts far apart around their
// hub: six branches of a hub, each joined to the branch opposite it. In the start's circular
// order every such link crosses the others and the leaves between; with the joined branches
// next to each other nothing need cross.
TEST(TidyLayout, SubtreesJoinedByCyclesAreOrderedSideBySide)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("hub", 0, 0, 8)};
    const double Pi = std::acos(-1.0);
    for (int k = 0; k < 6; ++k) {
        const std::string branch = "b" + std::to_string(k);
        d.Taxa.push_back(MakeNode(branch, 100 * std::cos(k * Pi / 3), 100 * std::sin(k * Pi / 3), 2));
        d.Links.push_back(MakeLink("hub", branch, {std::to_string(10 * k + 1), std::to_string(10 * k + 2)}));
        for (int leaf = 0; leaf < 3; ++leaf) {
            const std::string name = branch + "l" + std::to_string(leaf);
            const double angle = k * Pi / 3 + (leaf - 1) * 0.3;
            d.Taxa.push_back(MakeNode(name, 150 * std::cos(angle), 150 * std::sin(angle), 1));
            d.Links.push_back(MakeLink(branch, name, {std::to_string(100 + 10 * k + leaf)}));
        }
    }
    for (int k = 0; k < 3; ++k)
        d.Links.push_back(MakeLink("b" + std::to_string(k), "b" + std::to_string(k + 3),
                                   {std::to_string(200 + 2 * k), std::to_string(201 + 2 * k)}));
    d.ApplyDefaultStyles();
    DiagramDisplayOptions o;
    o = ReadableDisplayOptions(d, o);
    const TidyLayoutResult result = TidyLayout(d, 800, 600, o, 40, 40);
    EXPECT_EQ(result.crossings, 0);
    EXPECT_EQ(CrossingLinks(d), 0);
}
