#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/Statistics.h"
#include "diagram/TaxonInformation.h"
#include "platform/Platform.h"

namespace {

std::string Value(const NetworkStatistics& s, size_t row) { return s.Rows()[row].value; }

}  // namespace

TEST(Statistics, SquareOfTaxaNeedsThreeOfItsFourMutations)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 2), MakeNode("B", 0, 0, 1), MakeNode("C", 0, 0, 1), MakeNode("D", 0, 0, 1),
              MakeNode("E", 0, 0, 3)};
    d.Links = {MakeLink("A", "B", {"1"}, true), MakeLink("B", "C", {"2"}, true), MakeLink("C", "D", {"1"}, true),
               MakeLink("D", "A", {"2"}, true), MakeLink("D", "E", {"3", "4"})};
    d.TotalTaxa = 8;
    d.TotalHaplotypes = 5;
    platform::Recorder recorder;
    const NetworkStatistics s = ComputeStatistics(d);
    EXPECT_EQ(s.torsoMutations, 3);
    EXPECT_EQ(s.mutationsOutsideTorso, 2);
    const std::vector<StatisticsRow> rows = s.Rows();
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].caption + rows[0].value, "Total number of mutations disregarding the torso   :    2");
    EXPECT_EQ(rows[1].caption + rows[1].value, "Estimated number of mutations of shortest tree within the torso:    3");
    EXPECT_EQ(rows[2].caption + rows[2].value, "Estimated number of mutations of shortest tree:     5");
    EXPECT_EQ(rows[3].caption + rows[3].value, "Weighted length of Steiner tree(s):n/a");
    EXPECT_EQ(rows[4].caption + rows[4].value, "Total number of taxa:     8");
    EXPECT_EQ(rows[5].caption + rows[5].value, "Number of active taxa:     8");
    EXPECT_EQ(rows[6].caption + rows[6].value, "Total number of haplotypes:    5");
    EXPECT_EQ(rows[7].caption + rows[7].value, "Number of active haplotypes:    5");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(Statistics, MediansAreJoinedOnlyWhereNeededAndPrunedWhenLoose)
{
    struct Case {
        const char* what;
        std::vector<LinkType> links;
        int estimate;
    };
    const std::vector<Case> cases = {
        // A and B across a square of medians: the way through mv1 is enough.
        {"square of two taxa and two medians",
         {MakeLink("A", "mv   1", {"1"}, true), MakeLink("mv   1", "B", {"2"}, true), MakeLink("B", "mv   2", {"1"}, true),
          MakeLink("mv   2", "A", {"2"}, true)},
         2},
        // A median on a triangle is left out, unless a branch hangs at it.
        {"loose median",
         {MakeLink("A", "B", {"1"}, true), MakeLink("B", "mv   1", {"2"}, true), MakeLink("mv   1", "A", {"3"}, true)},
         1},
        {"a branch holds a median",
         {MakeLink("A", "B", {"1"}, true), MakeLink("B", "mv   1", {"2"}, true), MakeLink("mv   1", "A", {"3"}, true),
          MakeLink("mv   1", "C", {"7"})},
         2},
        // Two medians hanging in a row are pruned one after the other.
        {"pruning repeats",
         {MakeLink("A", "B", {"1"}, true), MakeLink("B", "mv   1", {"2"}, true), MakeLink("mv   1", "mv   2", {"1"}, true),
          MakeLink("mv   2", "A", {"2"}, true)},
         1},
        // Without any taxon the cheapest link between medians starts the tree.
        {"only medians",
         {MakeLink("mv   1", "mv   2", {"1", "2"}, true), MakeLink("mv   2", "mv   3", {"3"}, true),
          MakeLink("mv   3", "mv   1", {"4"}, true)},
         0},
        {"no torso", {MakeLink("A", "B", {"1", "2"}), MakeLink("B", "C", {"3"})}, 0},
    };
    for (const Case& c : cases) {
        TNetwork_Diagramm d;
        d.Links = c.links;
        EXPECT_EQ(EstimateTorsoTreeLength(d), c.estimate) << c.what;
    }
}

TEST(Statistics, MoreThan999SelectedLinksCannotBeEstimated)
{
    TNetwork_Diagramm d;
    for (int i = 0; i < 1001; ++i)
        d.Links.push_back(MakeLink("n" + std::to_string(i), "n" + std::to_string((i + 1) % 1001), {"1"}, true));
    platform::Recorder recorder;
    bool failed = false;
    EXPECT_EQ(EstimateTorsoTreeLength(d, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"Can not calculate tree length"}));
}

TEST(Statistics, SteinerResultCountsTheTorsoLinksOfItsFirstTree)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0), MakeNode("B", 0, 0), MakeNode("C", 0, 0)};
    d.Links = {MakeLink("A", "B", {"1", "2"}, true), MakeLink("B", "C", {"3"}, true), MakeLink("C", "A", {"4"}, true),
               MakeLink("C", "D", {"5"})};
    d.SteinerTrees = {{1, 4}, {2, 3, 4}};
    d.SteinerTreeCount = 2;
    d.SteinerLength = 42;
    const NetworkStatistics s = ComputeStatistics(d);
    EXPECT_EQ(s.torsoMutations, 2);
    const std::vector<StatisticsRow> rows = s.Rows();
    EXPECT_EQ(rows[1].caption + rows[1].value, "Number of mutations of steiner tree within the torso:    2");
    EXPECT_EQ(rows[2].caption + rows[2].value, "Number of mutations of steiner tree:     3");
    EXPECT_EQ(Value(s, 3), "42");
    EXPECT_EQ(Value(s, 4), "?");
    EXPECT_EQ(Value(s, 6), "?");
}

TEST(Statistics, CharactersAreListedByCountKeepingTheOrderFirstMet)
{
    TNetwork_Diagramm d;
    d.Links = {MakeLink("A", "B", {"5     a", "7     b"}), MakeLink("B", "C", {"9     a", "5     b"}),
               MakeLink("C", "D", {"9     a", "5     a", "9     b"}), MakeLink("D", "E", {"7     a", "7     a"})};
    d.Links[1].Mutations[0].Label = "site 9 is long";
    d.Links[3].Active = false;
    const std::vector<std::string> lines = ComputeStatistics(d).CharacterLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"5     a  :   3", "site 9 i :   3", "7     b  :   1"}));

    TNetwork_Diagramm single;
    single.Links = {MakeLink("A", "B", {"12"})};
    EXPECT_EQ(ComputeStatistics(single).CharacterLines(), (std::vector<std::string>{"12       :   1"}));
}

TEST(Statistics, ExportWritesTheFiguresAndTheListAfterTheWarning)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0), MakeNode("B", 0, 0)};
    d.Links = {MakeLink("A", "B", {"3"})};
    d.LongEdges = 1;
    d.TotalTaxa = 2;
    d.TotalHaplotypes = 2;
    platform::Recorder recorder;
    const NetworkStatistics s = ComputeStatistics(d);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], StatisticsLongEdgeWarning());
    EXPECT_EQ(StatisticsLongEdgeWarning(),
              "Warning: The chosen out-file includes link(s) containing more than 200 mutations. As a conseqence, the "
              "statistics option will not work correctly. You have to modify the results by adding the missing "
              "mutations of this (these) link(s) manually.");

    TempDir dir;
    std::string name = dir.file("figures.txt");
    ASSERT_TRUE(ExportStatistics(s, name));
    EXPECT_EQ(name, dir.file("figures.sta"));
    EXPECT_EQ(recorder.lastMessage(), "Statistics have been saved successfully.");
    const std::string expected = StatisticsLongEdgeWarning() +
                                 "\r\nTotal number of mutations disregarding the torso   :    1"
                                 "\r\nEstimated number of mutations of shortest tree within the torso:    0"
                                 "\r\nEstimated number of mutations of shortest tree:     1"
                                 "\r\nWeighted length of Steiner tree(s):n/a"
                                 "\r\nTotal number of taxa:     2"
                                 "\r\nNumber of active taxa:     2"
                                 "\r\nTotal number of haplotypes:    2"
                                 "\r\nNumber of active haplotypes:    2"
                                 "\r\n"
                                 "\r\nMaximum number of mutations at character"
                                 "\r\n3        :   1\r\n";
    EXPECT_EQ(ReadFileBytes(name), expected);

    // A file that cannot be written is reported, and nothing claims success.
    std::string blocked = dir.file("missing/x.sta");
    EXPECT_FALSE(ExportStatistics(s, blocked));
    EXPECT_NE(recorder.lastMessage(), "Statistics have been saved successfully.");
}

TEST(TaxonInformation, ListsInformationFrequencyAndIncludedTaxa)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("1", 40, 50, 5), MakeNode("2", 0, 0, 1), MakeNode("3", 0, 0, 2)};
    d.Taxa[0].DisplayName = "Sample";
    EXPECT_EQ(TaxonInformationLines(d, 1),
              (std::vector<std::string>{"Information about taxon Sample:", "Total frequency:   5",
                                        "_____________________________"}));

    d.Taxa[0].Info[1] = {"Geography", "Iceland"};
    d.Taxa[0].Info[3] = {"Group1", "1999"};
    d.Taxa[1].DisplayName = "Other";
    d.Taxa[1].Info[2] = {"Haplogroup", "U5"};
    d.EquivalentTaxa = {{"1", "2"}, {"3", "2"}, {"1", "gone"}};
    EXPECT_EQ(TaxonInformationLines(d, 1),
              (std::vector<std::string>{"Information about taxon Sample:", "Geography: Iceland", "Group1: 1999",
                                        "Total frequency:   5", "_____________________________",
                                        "Taxon included: Other", "Haplogroup: U5", "", "Taxon included: gone", ""}));
    d.DiagramCenterX = 100;
    d.ImageCenterX = 120;
    d.DiagramCenterY = 10;
    d.ImageCenterY = 10;
    int left = 0, top = 0;
    TaxonInformationPosition(d, 1, left, top);
    EXPECT_EQ(left, 65);
    EXPECT_EQ(top, 65);
}
