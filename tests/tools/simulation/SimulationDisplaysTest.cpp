#include "tools/SimulationDisplays.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "tools/ForwardSimulation.h"

namespace {

std::vector<uint64_t> RowOf(const std::string& text)
{
    std::vector<uint64_t> row((text.size() + 63) / 64, 0);
    for (size_t s = 0; s < text.size(); ++s)
        if (text[s] == '1')
            row[s / 64] |= uint64_t{1} << (s % 64);
    return row;
}

std::string TextOf(const std::vector<uint64_t>& row, int sites)
{
    std::string text(static_cast<size_t>(sites), '0');
    for (int s = 0; s < sites; ++s)
        if ((row[static_cast<size_t>(s / 64)] >> (s % 64)) & 1u)
            text[static_cast<size_t>(s)] = '1';
    return text;
}

// The closure as written down: passes over the entries present at their start, every triple
// i < j < k, the median taking j's state where j and k agree and i's otherwise.
std::vector<std::string> ReferenceClosure(std::vector<std::string> entries)
{
    for (bool added = true; added;) {
        added = false;
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                for (size_t k = j + 1; k < count; ++k) {
                    std::string median = entries[i];
                    for (size_t s = 0; s < median.size(); ++s)
                        if (entries[j][s] == entries[k][s])
                            median[s] = entries[j][s];
                    if (std::find(entries.begin(), entries.end(), median) == entries.end()) {
                        entries.push_back(median);
                        added = true;
                    }
                }
    }
    return entries;
}

std::vector<std::string> FastClosure(const std::vector<std::string>& entries)
{
    std::vector<std::vector<uint64_t>> rows;
    for (const auto& e : entries)
        rows.push_back(RowOf(e));
    const int sites = static_cast<int>(entries.front().size());
    std::vector<std::string> out;
    for (const auto& row : MedianClosure(rows, sites))
        out.push_back(TextOf(row, sites));
    return out;
}

// Observed sequences of a random genealogy under infinite sites (a perfect phylogeny), in random order.
std::vector<std::string> RandomTreeSequences(std::mt19937& rng, int sites, int take)
{
    std::vector<std::string> nodes{std::string(static_cast<size_t>(sites), '0')};
    for (int s = 0; s < sites; ++s) {
        std::string child = nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)];
        child[static_cast<size_t>(s)] = '1';
        nodes.push_back(child);
    }
    std::shuffle(nodes.begin() + 1, nodes.end(), rng);
    nodes.resize(static_cast<size_t>(std::min<int>(take, static_cast<int>(nodes.size()))));
    // Not every node is observed: the root stays first, the missing ones become medians.
    return nodes;
}

}  // namespace

TEST(HaplotypeTree, ClosureOfTreeDataAddsTheSameMediansInTheSameOrderAsTheFullScan)
{
    std::mt19937 rng(4);
    for (int round = 0; round < 60; ++round) {
        const int sites = 5 + round % 70;
        const std::vector<std::string> entries = RandomTreeSequences(rng, sites, 4 + round % 17);
        EXPECT_EQ(FastClosure(entries), ReferenceClosure(entries)) << "round " << round;
    }
}

TEST(HaplotypeTree, ClosureOfIncompatibleDataRunsEveryPass)
{
    std::mt19937 rng(9);
    for (int round = 0; round < 30; ++round) {
        const int sites = 4 + round % 6;
        std::vector<std::string> entries{std::string(static_cast<size_t>(sites), '0')};
        for (int e = 0; e < 5; ++e) {
            std::string s(static_cast<size_t>(sites), '0');
            for (char& c : s)
                c = rng() % 2 ? '1' : '0';
            if (std::find(entries.begin(), entries.end(), s) == entries.end())
                entries.push_back(s);
        }
        EXPECT_EQ(FastClosure(entries), ReferenceClosure(entries)) << "round " << round;
    }
    // Three pairwise-compatible sequences that clash with the root: the closure fills the cube.
    EXPECT_EQ(FastClosure({"000", "110", "011", "101"}).size(), 8u);
}

TEST(HaplotypeTree, StarOfThreeHangsBelowAnInferredRoot)
{
    const HaplotypeTree tree = BuildHaplotypeTree(HaplotypeEntriesOf({{"100", 1}, {"010", 1}, {"001", 1}}), 400, 300);
    ASSERT_EQ(tree.Haplotypes.size(), 4u);
    const std::vector<std::string> order{"000", "001", "010", "100"};
    const int expectedX[] = {190, 84, 190, 298};
    for (size_t i = 0; i < 4; ++i) {
        const THaplotype& h = tree.Haplotypes[i];
        EXPECT_EQ(h.Sequence, order[i]);
        EXPECT_EQ(h.Count, i == 0 ? 0 : 1);
        EXPECT_EQ(h.Distance, i == 0 ? 0 : 1);
        EXPECT_EQ(h.Parent, i == 0 ? 0 : 1);
        EXPECT_EQ(h.X, expectedX[i]) << i;
        EXPECT_EQ(h.Y, i == 0 ? 30 : 250);
    }
    EXPECT_EQ(tree.Edges.size(), 3u);
    EXPECT_FALSE(tree.WrongCoordinates);
    const DisplayList picture = TreeViewPicture(tree, 400, 300);
    ASSERT_EQ(picture.size(), 1u + 3u + 4u);
    EXPECT_EQ(picture[4].brushColor, 0x00FFFF) << "the root is inferred: yellow";
    EXPECT_EQ(picture[5].brushColor, 0xFF0000);
    EXPECT_EQ(picture[5].points, (std::vector<int>{64, 230, 104, 270})) << "largest count: diameter 40";
}

TEST(HaplotypeTree, LongEdgeBecomesAChainOfUnitSteps)
{
    const HaplotypeTree tree = BuildHaplotypeTree(HaplotypeEntriesOf({{"0111", 5}, {"0000", 2}}), 400, 300);
    ASSERT_EQ(tree.Haplotypes.size(), 4u);
    const std::vector<std::string> order{"0000", "0100", "0110", "0111"};
    for (size_t i = 0; i < 4; ++i) {
        const THaplotype& h = tree.Haplotypes[i];
        EXPECT_EQ(h.Sequence, order[i]);
        EXPECT_EQ(h.Distance, static_cast<int>(i));
        EXPECT_EQ(h.Parent, static_cast<int>(i));
        EXPECT_EQ(h.X, 190);
        EXPECT_EQ(h.Y, 30 + 73 * static_cast<int>(i));  // round(220 / 3) per level
    }
    EXPECT_EQ(tree.Haplotypes[0].Count, 2) << "carriers of the all-zero sequence count for the root";
    EXPECT_EQ(tree.Haplotypes[3].Count, 5);
    EXPECT_EQ(tree.LargestCount, 5);
    const DisplayList picture = TreeViewPicture(tree, 400, 300);
    const DisplayItem& root = picture[1 + 3];
    EXPECT_EQ(root.points[2] - root.points[0], 25) << "round(sqrt(2/5) * 40)";
    EXPECT_EQ(picture[1 + 3 + 1].points[2] - picture[1 + 3 + 1].points[0], 4) << "inferred: the smallest circle";
}

TEST(HaplotypeTree, BranchPointIsInferredAndChildrenShareTheWidth)
{
    const HaplotypeTree tree =
        BuildHaplotypeTree(HaplotypeEntriesOf({{"1100", 3}, {"1010", 1}, {"0001", 1}}), 600, 500);
    std::vector<std::string> sequences;
    for (const auto& h : tree.Haplotypes)
        sequences.push_back(h.Sequence);
    EXPECT_EQ(sequences, (std::vector<std::string>{"0000", "0001", "1000", "1100", "1010"}))
        << "equal keys keep the order they were met in";
    // 0000 has children 0001 and 1000 (width 520 / 2 = 260); 1000 has 1100 and 1010 (130 each).
    EXPECT_EQ(tree.Haplotypes[0].X, 290);
    EXPECT_EQ(tree.Haplotypes[1].X, 290 + 130 - 260);
    EXPECT_EQ(tree.Haplotypes[2].X, 290 + 390 - 260);
    EXPECT_EQ(tree.Haplotypes[3].X, 420 + 65 - 130);
    EXPECT_EQ(tree.Haplotypes[4].X, 420 + 195 - 130);
    EXPECT_EQ(tree.Haplotypes[3].Y, 30 + 2 * 210);
    EXPECT_EQ(tree.Haplotypes[2].Count, 0);
}

TEST(HaplotypeTree, SimulatedPopulationGivesATreeWithEveryEntryPlaced)
{
    SimulationParameters p;
    p.YearsPerMutation = 300;
    p.GenerationCount = 100;
    GeneratedPopulationRequest request;
    request.Sequences = "400";
    TPopulation start;
    ASSERT_TRUE(GenerateStartPopulation(request, start));
    ForwardSimulation sim(p, start, 5);
    while (!sim.Finished())
        sim.NextGeneration();
    const HaplotypeEntries entries = HaplotypeEntriesOf(sim.SimSet());
    const HaplotypeTree tree = BuildHaplotypeTree(entries, 700, 500);
    EXPECT_GT(entries.OneSites.size(), 10u);
    EXPECT_FALSE(tree.WrongCoordinates);
    EXPECT_EQ(tree.Edges.size() + 1, tree.Haplotypes.size());
    int64_t individuals = 0;
    for (const auto& h : tree.Haplotypes) {
        individuals += h.Count;
        if (h.Parent > 0) {
            EXPECT_EQ(tree.Haplotypes[static_cast<size_t>(h.Parent - 1)].Distance + 1, h.Distance);
        }
    }
    EXPECT_EQ(individuals, sim.PopulationSize());
}

TEST(PopulationPlot, LimitsRoundOutToThousandsHalfToEven)
{
    EXPECT_EQ(PopulationPlotLimits({1000, 1200}), (std::pair<int64_t, int64_t>(0, 2000)));
    EXPECT_EQ(PopulationPlotLimits({2600, 4400}), (std::pair<int64_t, int64_t>(2000, 5000)));
    // Both limits round to 2000 for a constant 2000: the axis keeps a span of 1000.
    EXPECT_EQ(PopulationPlotLimits({2000, 2000}), (std::pair<int64_t, int64_t>(2000, 3000)));
    EXPECT_EQ(PopulationPlotLimits({1500, 0}), (std::pair<int64_t, int64_t>(0, 2000)));
}

TEST(PopulationPlot, TextsAxesAndCurveArePlacedAsDrawn)
{
    TextMetrics metrics;
    metrics.width = [](const std::string& text, int) { return 6 * static_cast<int>(text.size()); };
    metrics.height = [](const std::string&, int size) { return size == 12 ? 16 : 10; };
    const DisplayList list = PopulationSizePlot({1000, 1500, 0}, 1, 2, 400, 300, metrics);
    ASSERT_EQ(list.size(), 1u + 1u + 11u + 1u + 2u + 4u + 1u);
    EXPECT_EQ(list[1].text, "Generation");
    EXPECT_EQ(list[1].points, (std::vector<int>{150, 282}));
    EXPECT_EQ(list[2].text, "I");
    EXPECT_EQ(list[2].points, (std::vector<int>{15, 95}));   // round(10 * -5.5 + 150)
    EXPECT_EQ(list[12].text, "s");
    EXPECT_EQ(list[12].points, (std::vector<int>{15, 195}));
    EXPECT_EQ(list[13].text, "Population size");
    EXPECT_EQ(list[13].fontSize, 12);
    EXPECT_EQ(list[13].points, (std::vector<int>{155, 7}));
    EXPECT_EQ(list[14].points, (std::vector<int>{45, 250, 370, 250}));
    EXPECT_EQ(list[14].penWidth, 3);
    EXPECT_EQ(list[15].points, (std::vector<int>{50, 255, 50, 30}));
    EXPECT_EQ(list[17].text, "2");
    EXPECT_EQ(list[17].points, (std::vector<int>{367, 253}));
    EXPECT_EQ(list[18].text, "0");
    EXPECT_EQ(list[18].points, (std::vector<int>{41, 245}));
    EXPECT_EQ(list[19].text, "2000");
    EXPECT_EQ(list[19].points, (std::vector<int>{23, 25}));
    const DisplayItem& curve = list.back();
    EXPECT_EQ(curve.penColor, 0xFF0000);
    // Two generations drawn (0 and 1): y = 250 - size / 2000 * 220.
    EXPECT_EQ(curve.points, (std::vector<int>{50, 140, 210, 85}));
}
