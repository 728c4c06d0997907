#include <gtest/gtest.h>

#include <cmath>

#include "diagram/DrawEdgesThread.h"
#include "diagram/Layout.h"
#include "diagram/LayoutTestSupport.h"
#include "diagram/TorsoParts.h"
#include "platform/Platform.h"

namespace {

// Lays out the torso as the layout does before the branches, and creates the edge drawing.
void PrepareBranches(LayoutRig& rig, double mutationLength)
{
    SplitTorsoParts(rig.diagram);
    rig.Open();
    rig.layout->ChooseStartNode();
    rig.layout->CountTorsoPositions();
    rig.layout->MutationLength = mutationLength;
    rig.layout->torso_New();
    rig.layout->PlacedCentre();
    rig.diagram.Processed.assign(rig.diagram.Taxa.size(), false);
    for (int t = 1; t <= rig.diagram.TaxonCount(); ++t)
        if (!rig.layout->HasLinks(t))
            rig.diagram.Processed[static_cast<size_t>(t - 1)] = true;
    rig.layout->DrawEdges = std::make_unique<TDrawEdges>(*rig.layout);
}

double Distance(const TaxonType& a, const TaxonType& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

TEST(DrawEdges, NetworkWithoutBranchesFinishesAtOnce)
{
    LayoutRig rig;
    for (const char* name : {"A", "B", "C", "D", "lonely"})
        rig.diagram.Taxa.push_back(UnplacedNode(name));
    rig.diagram.Links = {UnplacedLink("A", "B", {"p"}, true), UnplacedLink("B", "C", {"q"}, true),
                         UnplacedLink("C", "D", {"p"}, true), UnplacedLink("D", "A", {"q"}, true)};
    PrepareBranches(rig, 20);
    std::vector<std::pair<double, double>> before;
    for (const auto& t : rig.diagram.Taxa)
        before.push_back({t.X, t.Y});
    platform::Recorder recorder;
    int completions = 0;
    rig.layout->hooks.showComplete = [&] { ++completions; };
    rig.layout->Continue();
    EXPECT_TRUE(rig.layout->LayoutComplete);
    EXPECT_EQ(completions, 1);
    // One pass per torso node: each walk handles its start node and finds no branch.
    EXPECT_EQ(recorder.sleeps, (std::vector<int>{5, 5, 5, 5}));
    EXPECT_FALSE(rig.diagram.Taxon(5).Active);  // a node without links is never visited
    for (size_t t = 0; t < before.size(); ++t) {
        EXPECT_EQ(rig.diagram.Taxa[t].X, before[t].first);
        EXPECT_EQ(rig.diagram.Taxa[t].Y, before[t].second);
    }
}

TEST(DrawEdges, BranchesHangAtTheirMutationLengthFromThePlacedNode)
{
    LayoutRig rig;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        rig.diagram.Taxa.push_back(UnplacedNode(name));
    rig.diagram.Links = {UnplacedLink("A", "B", {"p"}, true), UnplacedLink("B", "C", {"q"}, true),
                         UnplacedLink("C", "D", {"p"}, true), UnplacedLink("D", "A", {"q"}, true),
                         UnplacedLink("C", "E", {"1", "2", "3"}), UnplacedLink("E", "F", {"4"})};
    PrepareBranches(rig, 10);
    platform::Recorder recorder;
    rig.layout->Continue();
    ASSERT_TRUE(rig.layout->LayoutComplete);
    const TNetwork_Diagramm& d = rig.diagram;
    EXPECT_NEAR(Distance(d.Taxon(3), d.Taxon(5)), 30, 1e-9);
    EXPECT_NEAR(Distance(d.Taxon(5), d.Taxon(6)), 10, 1e-9);
    EXPECT_EQ(rig.diagram.MutationalDistance[4], rig.diagram.MutationalDistance[2] + 3);
    EXPECT_EQ(rig.diagram.MutationalDistance[5], rig.diagram.MutationalDistance[4] + 1);
}

TEST(DrawEdges, PauseTakesEffectBetweenWalksAndContinueCarriesOn)
{
    LayoutRig rig;
    BuildRandomNetwork(rig.diagram, 21, 2, 30);
    PrepareBranches(rig, 12);
    platform::Recorder recorder;
    // The first repaint lets the Pause button be heard.
    bool paused = false;
    platform::CurrentHandlers().processMessages = [&] {
        if (!paused && rig.layout->State == LayoutState::PlacingBranches) {
            paused = true;
            rig.layout->Pause();
        }
    };
    rig.layout->Continue();
    EXPECT_TRUE(paused);
    EXPECT_FALSE(rig.layout->LayoutComplete);
    EXPECT_EQ(rig.layout->State, LayoutState::Paused);
    EXPECT_TRUE(rig.layout->DrawEdges);
    // The walk that was running when Pause came was finished: no active node waits for it.
    int placed = 0;
    for (int t = 1; t <= rig.diagram.TaxonCount(); ++t)
        placed += rig.diagram.Taxon(t).Active ? 1 : 0;
    EXPECT_GT(placed, 0);

    rig.layout->Continue();
    EXPECT_TRUE(rig.layout->LayoutComplete);
    EXPECT_EQ(rig.layout->State, LayoutState::Complete);
    for (const auto& t : rig.diagram.Taxa)
        EXPECT_TRUE(t.Active) << t.Name;
}

TEST(DrawEdges, LinkToAMissingNodeStopsWithTheCorruptionMessage)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B")};
    rig.diagram.Links = {UnplacedLink("A", "B", {"1"}), UnplacedLink("B", "ghost", {"2"})};
    PrepareBranches(rig, 10);
    platform::Recorder recorder;
    rig.layout->Continue();
    EXPECT_FALSE(rig.layout->LayoutComplete);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{" DataSet is corrupt: Missing Taxon in Modul DrawEdges!"}));
}
