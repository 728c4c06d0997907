// Reduced median: the worked cases of the splitting stage, the outputs (.rmf and .out), the
// opening rules and the refusals.
#include <gtest/gtest.h>

#include "calc/CalcTestData.h"
#include "calc/Reduced_median.h"
#include "calc/ResultFile.h"
#include "data/NumberFormat.h"
#include "platform/Platform.h"

namespace {

struct RmRun {
    bool calculated = false;
    std::vector<std::string> rmf, out;
};

RmRun Calculate(ReducedMedianCalculation& rm, const TempDir& dir)
{
    RmRun run;
    run.calculated = rm.Calculate([&] { return std::optional<std::string>(dir.file("r.rmf")); },
                                  [&] { return std::optional<std::string>(dir.file("r.out")); });
    run.rmf = FileLines(dir.file("r.rmf"));
    run.out = FileLines(dir.file("r.out"));
    return run;
}

std::vector<std::string> LinkLines(const std::vector<std::string>& out)
{
    std::vector<std::string> links;
    for (const auto& l : out)
        if (l.rfind("Link", 0) == 0)
            links.push_back(l.substr(0, 40));
    return links;
}

// p = c1 is incompatible with q = c2; c3 repeats c2, so q's side weighs twice as much as p.
// With frequencies 1, 3, 1, 3 the classes T2 and T4 outweigh T1 and T3: state 0 of p is split.
std::vector<TestTaxon> ParallelMutation(int f1 = 1, int f2 = 3, int f3 = 1, int f4 = 3)
{
    return {{"T1", "000", f1}, {"T2", "100", f2}, {"T3", "011", f3}, {"T4", "111", f4}};
}

}  // namespace

TEST(ReducedMedian, SquareOfFourTaxaIsNotSplit)
{
    for (double threshold : {2.0, 1.0}) {
        platform::Recorder recorder;
        TempDir dir;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(
            WriteTestRdf(dir, "sq.rdf", {{"A", "00"}, {"B", "01"}, {"C", "10"}, {"D", "11"}}, {1, 1})));
        rm.ReductionThreshold = threshold;
        const RmRun run = Calculate(rm, dir);
        ASSERT_TRUE(run.calculated) << threshold;
        // With r = 2, m = 1 < 2; with r = 1 the frequency score is 0.
        EXPECT_EQ(rm.CharacterCount, 2) << threshold;
        EXPECT_EQ(rm.MedianVectorCount, 0);
        EXPECT_EQ(LinkLines(run.out), (std::vector<std::string>{
                                          "Link    1 1 Seq.      1 with Seq.      2",
                                          "Link    2 1 Seq.      1 with Seq.      3",
                                          "Link    3 1 Seq.      2 with Seq.      4",
                                          "Link    4 1 Seq.      3 with Seq.      4"}));
        EXPECT_EQ(run.out[0].substr(run.out[0].find(" with ")),
                  " with reduction threshold=" + FormatReal23(threshold));
        EXPECT_EQ(recorder.lastMessage(), ResultFileSavedMessage);
    }
}

TEST(ReducedMedian, ParallelMutationIsSplitWhenTheThresholdAllows)
{
    platform::Recorder recorder;
    TempDir dir;
    ReducedMedianCalculation rm;
    std::vector<int> rounds;
    std::string site;
    rm.Progress.onSplitRound = [&](int r) { rounds.push_back(r); };
    rm.Progress.onSplittingSite = [&](const std::string& s) { site = s; };
    ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "p.rdf", ParallelMutation())));
    const RmRun run = Calculate(rm, dir);
    ASSERT_TRUE(run.calculated);
    EXPECT_EQ(rounds, (std::vector<int>{1, 2}));
    EXPECT_EQ(site, "c1");
    // p keeps state 0 in T1 only; the new character (named like p) has it in T3 only.
    const std::vector<std::string> rmf{"  ;1.0", "c1;c2;c3;c1;", "10;10;10;10;", ">T1;1;;;;;;;", "0001",
                                       ">T2;3;;;;;;;", "1001", ">T3;1;;;;;;;", "1110", ">T4;3;;;;;;;", "1111"};
    EXPECT_EQ(run.rmf, rmf);
    // The split data form a tree: T1 - T2 - T4 - T3.
    EXPECT_EQ(LinkLines(run.out), (std::vector<std::string>{
                                      "Link    1 0 Seq.      1 with Seq.      2",
                                      "Link    2 0 Seq.      2 with Seq.      4",
                                      "Link    3 0 Seq.      3 with Seq.      4"}));
    EXPECT_TRUE(Contains(run.out, "Link    2 0 Seq.      2 with Seq.      4, mutations at 2        3        "));

    // With r = 3, m = 20 < 3 x 10: no split, the four taxa form a cycle.
    TempDir dir3;
    ReducedMedianCalculation unsplit;
    ASSERT_TRUE(unsplit.OpenDataFile(WriteTestRdf(dir3, "p.rdf", ParallelMutation())));
    unsplit.ReductionThreshold = 3;
    const RmRun run3 = Calculate(unsplit, dir3);
    EXPECT_EQ(unsplit.CharacterCount, 3);
    EXPECT_EQ(LinkLines(run3.out).size(), 4u);
    for (const auto& l : LinkLines(run3.out))
        EXPECT_EQ(l[10], '1') << l;
}

TEST(ReducedMedian, FrequenciesChooseTheStateThatIsSplit)
{
    struct Case {
        std::vector<int> frequencies;
        std::vector<std::string> states;   // of T1..T4 in the split data file
    };
    const std::vector<Case> cases{
        // The rarer classes T2 and T4 carry state 1: its two occurrences become two characters.
        {{3, 1, 3, 1}, {"0000", "1000", "0110", "0111"}},
        // Equal frequencies: neither state scores above 0, nothing is split.
        {{2, 2, 2, 2}, {"000", "100", "011", "111"}},
    };
    for (const auto& c : cases) {
        platform::Recorder recorder;
        TempDir dir;
        ReducedMedianCalculation rm;
        const auto& f = c.frequencies;
        ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "p.rdf", ParallelMutation(f[0], f[1], f[2], f[3]))));
        const RmRun run = Calculate(rm, dir);
        ASSERT_EQ(run.rmf.size(), 11u);
        for (size_t t = 0; t < 4; ++t)
            EXPECT_EQ(run.rmf[4 + 2 * t], c.states[t]) << "frequencies " << f[0] << f[1] << f[2] << f[3];
    }
}

TEST(ReducedMedian, FrequencyCriterionMarksTheSplitFile)
{
    platform::Recorder recorder;
    TempDir dir;
    ReducedMedianCalculation rm;
    // A fifth taxon identical to T1 is written with T1's states; a singleton is left out.
    auto taxa = ParallelMutation(2, 3, 2, 3);
    taxa.push_back({"T5", "000", 1});
    taxa.push_back({"S1", "110", 1});
    ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "f.rdf", taxa)));
    rm.FrequencyCriterion = true;
    const RmRun run = Calculate(rm, dir);
    ASSERT_TRUE(run.calculated);
    ASSERT_GE(run.rmf.size(), 3u);
    EXPECT_EQ(run.rmf[0], " 2;1.0");
    EXPECT_TRUE(Contains(run.rmf, ">T5;1;;;;;;;"));
    EXPECT_FALSE(Contains(run.rmf, ">S1;1;;;;;;;"));
    EXPECT_TRUE(Contains(run.out, "F2Criterion: Frequency>=2"));
    EXPECT_TRUE(Contains(run.out, "SpecialFileType: 2"));
    EXPECT_TRUE(Contains(run.out, "Tax.      1 with tax.      5"));
}

TEST(ReducedMedian, CompatibleDataGiveATreeWithMedianVectorsAtBranchPoints)
{
    platform::Recorder recorder;
    TempDir dir;
    ReducedMedianCalculation rm;
    ASSERT_TRUE(rm.OpenDataFile(DataPath("sim/sim_small_binary.rdf")));
    const RmRun run = Calculate(rm, dir);
    ASSERT_TRUE(run.calculated);
    EXPECT_EQ(rm.SplitRounds, 1);
    int active = 0;
    for (const auto& t : rm.Data.Sequences)
        active += t.Active ? 1 : 0;
    // 36 distinct sequences plus the median vectors, joined as a tree without a cycle.
    EXPECT_EQ(active, 36 + rm.MedianVectorCount);
    EXPECT_EQ(rm.LinkCount, active - 1);
    for (const auto& link : rm.FeasibleLinks)
        EXPECT_EQ(link.Status, LinkOutsideTorso);
    for (int k = 1; k <= rm.MedianVectorCount; ++k)
        EXPECT_EQ(rm.Data.Sequence(rm.TaxonCount - rm.MedianVectorCount + k).Name,
                  "mv" + std::string(k < 10 ? 3 : 2, ' ') + std::to_string(k));
}

TEST(ReducedMedian, NucleotideDataAreBinarisedOnOpening)
{
    platform::Recorder recorder;
    TempDir dir;
    ReducedMedianCalculation rm;
    ASSERT_TRUE(rm.OpenDataFile(
        WriteTestRdf(dir, "n.rdf", {{"A", "AGT"}, {"B", "GGT"}, {"C", "ANC"}, {"D", "GGC"}})));
    EXPECT_EQ(rm.Data.Sequence(1).States, "000");
    EXPECT_EQ(rm.Data.Sequence(3).States, "0N1");
    EXPECT_FALSE(InStateSet(rm.Data.AllowedStates, 'A'));

    // Three nucleotides at one position: Binarise's message, then the calculation's own.
    platform::Recorder refusal;
    ReducedMedianCalculation woodmouse;
    EXPECT_FALSE(woodmouse.OpenDataFile(DataPath("real/woodmouse_cytb.rdf")));
    ASSERT_GE(refusal.messages.size(), 2u);
    EXPECT_EQ(refusal.messages[refusal.messages.size() - 2].rfind("The specified data set cannot be processed", 0), 0u);
    EXPECT_EQ(refusal.lastMessage(), AutomaticBinarisationFailedMessage);
    EXPECT_EQ(woodmouse.Data.SequenceCount(), 0);
}

TEST(ReducedMedian, RefusalsWriteNoNetwork)
{
    TempDir dir;
    {
        // A gap is neither 0 nor 1: the calculation names it and writes nothing.
        platform::Recorder recorder;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "g.rdf", {{"A", "00"}, {"B", "0-"}, {"C", "11"}, {"D", "10"}})));
        EXPECT_FALSE(Calculate(rm, dir).calculated);
        EXPECT_EQ(recorder.lastMessage(),
                  "Taxon B has the state \"-\" at character c2. The reduced median network can only process the "
                  "states 0 and 1. Please recode this character or set its weight to 0, and try again.");
        EXPECT_FALSE(FileExists(dir.file("r.rmf")));
        EXPECT_FALSE(FileExists(dir.file("r.out")));
    }
    {
        // Fewer than 3 distinct taxa.
        platform::Recorder recorder;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "t.rdf", {{"A", "01"}, {"B", "01"}, {"C", "11"}})));
        EXPECT_FALSE(Calculate(rm, dir).calculated);
        EXPECT_EQ(recorder.lastMessage(),
                  "This file contains less than 3 different sequences. Return to Data Entry and add further "
                  "sequences.");
        EXPECT_FALSE(FileExists(dir.file("r.out")));
    }
    {
        // A median network larger than the data set may hold: the split data are written, the
        // network is not.
        platform::Recorder recorder;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(
            dir, "big.rdf", {{"A", "0000"}, {"B", "1100"}, {"C", "0110"}, {"D", "0011"}, {"E", "1001"}})));
        rm.MaxTaxaWithMedianVectors = 6;
        EXPECT_FALSE(Calculate(rm, dir).calculated);
        EXPECT_EQ(recorder.lastMessage().rfind("The median network of these data has more nodes than a data set can "
                                               "hold (6 taxa and median vectors).",
                                               0),
                  0u);
        EXPECT_TRUE(FileExists(dir.file("r.rmf")));
        EXPECT_FALSE(FileExists(dir.file("r.out")));
    }
}

TEST(ReducedMedian, ThresholdTextMustBeANumber)
{
    platform::Recorder recorder;
    double threshold = 2.0;
    EXPECT_TRUE(ParseReductionThreshold(" 1.5", threshold));
    EXPECT_DOUBLE_EQ(threshold, 1.5);
    EXPECT_FALSE(ParseReductionThreshold("two", threshold));
    EXPECT_DOUBLE_EQ(threshold, 1.5);
    EXPECT_EQ(recorder.lastMessage(), "\"two\" is not a number. The reduction threshold stays at 1.50.");
}

// Median vectors are numbered in the order of their construction over every character, the
// inactive ones included; nodes that agree over the active characters count once.
TEST(ReducedMedian, MedianVectorsFollowTheConstructionOverEveryCharacter)
{
    struct Case {
        const char* name;
        std::vector<TestTaxon> taxa;
        std::vector<int> weights;
        bool frequencyCriterion;
        std::vector<std::string> medianVectors;  // states over the active characters, in order
    };
    const std::vector<Case> cases = {
        // c1 has weight 0: the nodes are built over c1..c4 and numbered in that order.
        {"weight zero",
         {{"T1", "0001"}, {"T2", "1111"}, {"T3", "0100"}, {"T4", "1010"}},
         {0, 1, 1, 1},
         false,
         {"000", "110", "011", "101"}},
        // T1 is a singleton; c3 is constant among the other taxa but not over all of them.
        {"frequency criterion",
         {{"T1", "1101", 1}, {"T2", "1010", 2}, {"T3", "0011", 2}, {"T4", "1110", 2}},
         {1, 1, 1, 1},
         true,
         {"111", "101"}},
    };
    for (const auto& c : cases) {
        platform::Recorder recorder;
        TempDir dir;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "mv.rdf", c.taxa, c.weights))) << c.name;
        rm.FrequencyCriterion = c.frequencyCriterion;
        const RmRun run = Calculate(rm, dir);
        ASSERT_TRUE(run.calculated) << c.name;
        std::vector<std::string> found;
        for (int k = 1; k <= rm.MedianVectorCount; ++k) {
            const auto& mv = rm.Data.Sequence(rm.TaxonCount - rm.MedianVectorCount + k);
            std::string active;
            for (int ch = 1; ch <= rm.Data.CharacterCount(); ++ch)
                if (rm.Data.Character(ch).Active)
                    active += mv.States[size_t(ch - 1)];
            found.push_back(active);
        }
        EXPECT_EQ(found, c.medianVectors) << c.name;
    }
}

// A column that no taxon resolves takes no part in the construction instead of emptying it.
TEST(ReducedMedian, UnresolvedColumnDoesNotEmptyTheNetwork)
{
    platform::Recorder recorder;
    TempDir dir;
    ReducedMedianCalculation rm;
    ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(
        dir, "n.rdf", {{"A", "N110"}, {"B", "N101"}, {"C", "N011"}}, {0, 1, 1, 1})));
    const RmRun run = Calculate(rm, dir);
    ASSERT_TRUE(run.calculated);
    EXPECT_EQ(rm.MedianVectorCount, 1);
    EXPECT_EQ(rm.LinkCount, 3);
}
