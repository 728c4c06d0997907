/*
 * Exercises TNetwork_Diagramm in memory, without a file or a canvas. Most tests start from
 * SmallNetwork, a chain of A, mv 1 and B whose link 1 lies in the torso and link 2 outside. They
 * change it through one group of methods and then check the elements that should change, often
 * together with neighbours that should not. Setters for nodes and links take a position counted
 * from 1 and two flags that select whole classes instead.
 */
#include <gtest/gtest.h>

#include "diagram/Dia_File.h"
#include "diagram/DiagramBuilder.h"

namespace {

// Two taxa, one median vector; a torso link and an outside link.
TNetwork_Diagramm SmallNetwork()
{
    // Both centres coincide, so a node's pixel equals its stored position until a test moves one
    // of them.
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 100, 100, 10), MakeNode("mv   1", 150, 100, 0), MakeNode("B", 200, 100, 3)};
    d.Links = {MakeLink("A", "mv   1", {"12", "13"}, true), MakeLink("mv   1", "B", {"40"})};
    d.DiagramCenterX = d.ImageCenterX = 150;
    d.DiagramCenterY = d.ImageCenterY = 100;
    return d;
}

}  // namespace

TEST(DiagramModel, ClearEmptiesEverything)
{
    TNetwork_Diagramm d = SmallNetwork();
    d.SteinerTrees = {{1}};
    d.SteinerNetwork = {1, 2};
    d.SteinerTreeCount = 1;
    d.SpecialFileType = true;
    d.LongEdges = 2;
    d.TotalTaxa = 13;
    d.Clear();
    EXPECT_EQ(d.TaxonCount(), 0);
    EXPECT_EQ(d.LinkCount(), 0);
    EXPECT_TRUE(d.SteinerTrees.empty());
    EXPECT_TRUE(d.SteinerNetwork.empty());
    EXPECT_FALSE(d.SpecialFileType);
    EXPECT_EQ(d.LongEdges + d.SteinerTreeCount + d.TotalTaxa + d.ImageCenterX + d.DiagramCenterY, 0);
}

TEST(DiagramModel, ZoomScalesAboutTheImageMiddleAndIgnoresTinyFactors)
{
    TNetwork_Diagramm d = SmallNetwork();
    d.HelpPointLinks.push_back({"A", "mv   1", {{120, 110}}});
    d.ImageCenterX = 200;  // the picture is shifted 50 pixels right of the diagram centre
    d.Zoom(400, 200, 1.005);
    EXPECT_EQ(d.Taxon(1).X, 100);
    EXPECT_EQ(d.ImageCenterX, 200);

    d.Zoom(400, 200, 2.0);
    EXPECT_DOUBLE_EQ(d.Taxon(1).X, 50);  // 150 + 2 * (100 - 150)
    EXPECT_DOUBLE_EQ(d.Taxon(3).X, 250);
    // Help points move about the diagram centre like nodes: 150 + 2 * (120 - 150) = 90 and 100 + 2
    // * (110 - 100) = 120.
    EXPECT_DOUBLE_EQ(d.HelpPointLinks[0].Points[0].X, 90);
    EXPECT_DOUBLE_EQ(d.HelpPointLinks[0].Points[0].Y, 120);
    EXPECT_EQ(d.ImageCenterX, 200);  // 200 + 2 * (200 - 200)
    EXPECT_EQ(d.ImageCenterY, 100);  // 100 + 2 * (100 - 100)

    // Net effect: the pixel of a node scales about the image middle (200, 100).
    TNetwork_Diagramm e = SmallNetwork();
    e.ImageCenterX = 210;
    const double before = e.Taxon(1).X + e.ImageCenterX - e.DiagramCenterX;  // 160
    e.Zoom(400, 200, 1.1);
    e.Zoom(400, 200, 0.9);
    const double after = e.Taxon(1).X + e.ImageCenterX - e.DiagramCenterX;
    // 1.1 * 0.9 = 0.99, so the node ends at 100.5 instead of 100, and its pixel is expected near
    // 200 + 0.99 * (160 - 200) = 160.4.
    EXPECT_NEAR(e.Taxon(1).X, 150 + 0.99 * (100 - 150), 1e-9);  // not restored exactly
    EXPECT_NEAR(after, 200 + 0.99 * (before - 200), 0.6);
}

TEST(DiagramModel, SteinerTreesAndNetworkShowOnlyTheirLinksAndEnds)
{
    TNetwork_Diagramm d = SmallNetwork();
    d.SteinerTrees = {{2}, {}};
    d.SteinerTreeCount = 2;
    for (int tree : {0, 2, 3}) {  // out of range, or an empty tree: flags unchanged
        d.ShowSteinerTree(tree);
        EXPECT_TRUE(d.Taxon(1).Active && d.Link(1).Active) << tree;
    }
    // Tree 1 holds only link 2, so mv 1 stays active as one of its ends, while A belongs to no
    // shown link.
    d.ShowSteinerTree(1);
    EXPECT_FALSE(d.Taxon(1).Active);
    EXPECT_TRUE(d.Taxon(2).Active);
    EXPECT_TRUE(d.Taxon(3).Active);
    EXPECT_FALSE(d.Link(1).Active);
    EXPECT_TRUE(d.Link(2).Active);

    d.ShowSteinerNetwork();  // empty network: nothing changes
    EXPECT_FALSE(d.Taxon(1).Active);
    d.SteinerNetwork = {1, 7};  // 7 is no link: skipped
    // The flags are set afresh: B and link 2, active from tree 1, go off again.
    d.ShowSteinerNetwork();
    EXPECT_TRUE(d.Taxon(1).Active);
    EXPECT_TRUE(d.Taxon(2).Active);
    EXPECT_FALSE(d.Taxon(3).Active);
    EXPECT_TRUE(d.Link(1).Active);
    EXPECT_FALSE(d.Link(2).Active);
}

TEST(DiagramModel, DisplayNameAndSingleColour)
{
    TNetwork_Diagramm d = SmallNetwork();
    d.Taxon(1).DisplayName = "Alpha";
    EXPECT_EQ(d.DisplayName("A"), "Alpha");
    // A name without a node comes back as it was given.
    EXPECT_EQ(d.DisplayName("a"), "a");  // names match case-sensitively
    EXPECT_TRUE(d.IsSingleColoured(1));
    d.Taxon(1).Pies.resize(2);
    EXPECT_FALSE(d.IsSingleColoured(1));
    EXPECT_TRUE(TNetwork_Diagramm::IsMedianVectorName("mv   1"));
    EXPECT_FALSE(TNetwork_Diagramm::IsMedianVectorName("m"));
    EXPECT_FALSE(TNetwork_Diagramm::IsMedianVectorName("Mv1"));
}

// For nodes the first flag selects the median vectors and the second the taxa; for links the first
// selects those outside the torso and the second those in it.
TEST(DiagramModel, SettersChooseOneElementOrClasses)
{
    TNetwork_Diagramm d = SmallNetwork();
    d.SetNameColor(0, false, false, ColorBlue);  // position 0, no class: nothing
    d.SetNameColor(4, false, false, ColorBlue);  // out of range: nothing
    for (const auto& t : d.Taxa)
        EXPECT_EQ(t.NameColor, 0);
    d.SetNameColor(3, false, false, ColorBlue);
    EXPECT_EQ(d.Taxon(3).NameColor, ColorBlue);
    d.SetNodeLineWidth(3, true, false, 4);  // class form ignores the position
    EXPECT_EQ(d.Taxon(2).LineWidth, 4);
    EXPECT_EQ(d.Taxon(3).LineWidth, 1);
    d.SetNameStyle(0, false, true, FontBold);
    EXPECT_EQ(d.Taxon(1).NameStyle, FontBold);
    EXPECT_EQ(d.Taxon(2).NameStyle, 0);

    d.SetLinkWidth(0, true, false, 3);
    EXPECT_EQ(d.Link(1).Width, 1);
    EXPECT_EQ(d.Link(2).Width, 3);
    d.SetLinkStyle(0, false, true, 2);
    EXPECT_EQ(d.Link(1).Style, 2);
    EXPECT_EQ(d.Link(2).Style, 0);

    // Class form of a slice setter grows short pies; the one-node form needs the slice.
    d.SetPieColor(1, 3, false, false, ColorRed);
    EXPECT_EQ(d.Taxon(1).Pies.size(), 1u);
    // A has one slice, so it grows to three: slice 2 is a filler with colour 0 and slice 3 gets
    // the red. The median vector is not in the chosen class and keeps its single slice.
    d.SetPieColor(0, 3, false, true, ColorRed);
    ASSERT_EQ(d.Taxon(1).Pies.size(), 3u);
    EXPECT_EQ(d.Taxon(1).Pies[1].Color, 0);
    EXPECT_EQ(d.Taxon(1).Pies[2].Color, ColorRed);
    EXPECT_EQ(d.Taxon(2).Pies.size(), 1u);
    d.SetPiePattern(1, 2, false, false, 6);
    EXPECT_EQ(d.Taxon(1).Pies[1].Pattern, 6);
}

TEST(DiagramModel, PieFrequenciesAlwaysAddUpToTheNodeFrequency)
{
    struct Case { int32_t frequency; std::vector<int32_t> weights; std::vector<int32_t> slices; };
    // Slices after the first get their rounded share of the frequency by weight, and slice 1 takes
    // what remains: 10 - 3 - 3 = 4 for three equal weights, 5 - 2 = 3 for two. Without any weight
    // slice 1 takes everything, and with frequency 0 it still holds 1.
    const Case cases[] = {
        {0, {0, 0}, {1, 0}},        // no weight: slice 1 gets at least 1
        {7, {0, 0, 0}, {7, 0, 0}},
        {10, {1, 1, 1}, {4, 3, 3}},  // 3.33 rounded, slice 1 the remainder
        {5, {1, 1}, {3, 2}},         // 2.5 rounds to even
        {7, {1, 1}, {3, 4}},         // 3.5 rounds to even
    };
    for (const auto& c : cases) {
        TNetwork_Diagramm d;
        d.Taxa = {MakeNode("A", 0, 0, c.frequency)};
        d.SetPieFrequencies(1, false, false, c.weights);
        ASSERT_EQ(d.Taxon(1).Pies.size(), c.slices.size());
        for (size_t j = 0; j < c.slices.size(); ++j)
            EXPECT_EQ(d.Taxon(1).Pies[j].Frequency, c.slices[j]) << c.frequency << " slice " << j + 1;
    }
}

// The two numbers name a link and a mutation, both from 1. The first flag widens the change to the
// whole link, the second to all links, and the second wins when both are set.
TEST(DiagramModel, MutationSettersPreferAllLinksThenWholeLink)
{
    TNetwork_Diagramm d = SmallNetwork();
    d.SetMutationColor(1, 2, false, false, ColorBlue);
    EXPECT_EQ(d.Link(1).Mutation(1).Color, ColorRed);
    EXPECT_EQ(d.Link(1).Mutation(2).Color, ColorBlue);
    d.SetMutationStyle(1, 1, true, false, FontItalic);
    EXPECT_EQ(d.Link(1).Mutation(2).Style, FontItalic);
    EXPECT_EQ(d.Link(2).Mutation(1).Style, 0);
    d.SetMutationHeight(1, 1, true, true, 9);
    EXPECT_EQ(d.Link(2).Mutation(1).Height, 9);
    d.SetMutationHeight(0, 0, false, true, 3);  // too small: ignored
    EXPECT_EQ(d.Link(2).Mutation(1).Height, 9);
    d.SetAllMutationHeights(2);  // takes any size
    EXPECT_EQ(d.Link(2).Mutation(1).Height, 2);
}

TEST(DiagramModel, DefaultStyles)
{
    TNetwork_Diagramm d = SmallNetwork();
    // With no slice left, ApplyDefaultStyles has to create one before it can colour it.
    d.Taxon(1).Pies.clear();
    d.ApplyDefaultStyles();
    for (const auto& l : d.Links) {
        EXPECT_EQ(l.Color, ColorGrey);
        EXPECT_EQ(l.Width, 1);
        EXPECT_EQ(l.Style, PenSolid);
        for (const auto& m : l.Mutations) {
            EXPECT_EQ(m.Height, 6);
            EXPECT_EQ(m.Color, ColorRed);
        }
    }
    for (const auto& t : d.Taxa) {
        EXPECT_EQ(t.LineWidth, 1);
        EXPECT_EQ(t.NameHeight, 6);
        EXPECT_EQ(t.NameColor, ColorBlack);
        ASSERT_FALSE(t.Pies.empty());
    }
    EXPECT_EQ(d.Taxon(1).Pies[0].Color, ColorYellow);
    // MakeNode filled this node yellow, so the red comes from the defaults, which set median
    // vectors apart from taxa.
    EXPECT_EQ(d.Taxon(2).Pies[0].Color, ColorRed);
}
