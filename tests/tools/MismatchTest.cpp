#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <random>

#include "data/RDF_DataSet_Definition.h"
#include "tools/Mismatch.h"

namespace {

Trdf_DataSet MakeData(const std::vector<std::pair<std::string, int>>& taxa)
{
    Trdf_DataSet data;
    data.UseStateSets(MismatchStateSets());
    const size_t length = taxa.empty() ? 0 : taxa[0].first.size();
    for (size_t j = 1; j <= length; ++j) {
        Trdf_Character c;
        c.Name = std::to_string(j);
        data.Characters.push_back(c);
    }
    int n = 0;
    for (const auto& [states, frequency] : taxa) {
        Trdf_Sequence s;
        s.Name = "t" + std::to_string(++n);
        s.States = states;
        s.Frequency = frequency;
        data.Sequences.push_back(s);
    }
    return data;
}

// The counting rule written out plainly, pair by pair and character by character.
std::vector<int64_t> PlainCounts(const Trdf_DataSet& data, int& maxDifference)
{
    std::vector<int64_t> bins(static_cast<size_t>(data.CharacterCount()) + 1, 0);
    maxDifference = 0;
    for (int i = 1; i <= data.SequenceCount(); ++i) {
        if (!data.Sequence(i).Active)
            continue;
        const int64_t f = data.Sequence(i).Frequency;
        if (f > 1)
            bins[0] += f * (f - 1) / 2;
        for (int j = i + 1; j <= data.SequenceCount(); ++j) {
            if (!data.Sequence(j).Active)
                continue;
            int k = 0;
            for (int c = 1; c <= data.CharacterCount(); ++c)
                if (data.Character(c).Active && data.State(i, c) != data.State(j, c))
                    ++k;
            bins[static_cast<size_t>(k)] += f * data.Sequence(j).Frequency;
            maxDifference = std::max(maxDifference, k);
        }
    }
    bins.resize(static_cast<size_t>(maxDifference) + 1);
    return bins;
}

}  // namespace

TEST(MismatchCounts, TwoHaplotypesAndPairsWithin)
{
    const MismatchCounts counts = ComputeMismatchCounts(MakeData({{"ACGTAA", 3}, {"TGCAAA", 2}}));
    EXPECT_EQ(counts.Bins, (std::vector<int64_t>{4, 0, 0, 0, 6}));
    EXPECT_EQ(counts.MaxDifference, 4);
    EXPECT_EQ(counts.MaxCount, 6);
    EXPECT_EQ(counts.Total(), 10);
    EXPECT_EQ(MismatchMeanText(counts.Mean()), "Unweighted mean pairwise difference:    2.400");
}

TEST(MismatchCounts, SingleTaxonHasOnlyPairsWithin)
{
    const MismatchCounts counts = ComputeMismatchCounts(MakeData({{"ACGT", 5}}));
    EXPECT_EQ(counts.Bins, (std::vector<int64_t>{10}));
    EXPECT_EQ(MismatchMeanText(counts.Mean()), "Unweighted mean pairwise difference:    0.000");
}

TEST(MismatchCounts, SelectionDecidesWeightsDoNotAndStatesCompareLiterally)
{
    Trdf_DataSet data = MakeData({{"ANA?", 1}, {"AAAA", 1}, {"CCCC", 1}});
    data.Character(1).Weight = 0;  // still active: weights play no part
    MismatchCounts counts = ComputeMismatchCounts(data);
    EXPECT_EQ(counts.Bins, (std::vector<int64_t>{0, 0, 1, 0, 2}));  // N and ? differ from A

    data.Character(4).Active = false;
    counts = ComputeMismatchCounts(data);
    EXPECT_EQ(counts.Bins, (std::vector<int64_t>{0, 1, 0, 2}));
    EXPECT_EQ(data.Character(4).Weight, DefaultWeight);

    data.Sequence(3).Active = false;
    counts = ComputeMismatchCounts(data);
    EXPECT_EQ(counts.Bins, (std::vector<int64_t>{0, 1}));
}

TEST(MismatchCounts, MoreThanAHundredDifferencesAreCounted)
{
    const MismatchCounts counts =
        ComputeMismatchCounts(MakeData({{std::string(150, 'A'), 1}, {std::string(150, 'G'), 2}}));
    EXPECT_EQ(counts.MaxDifference, 150);
    EXPECT_EQ(counts.Bin(150), 2);
    EXPECT_EQ(counts.Bin(0), 1);
    EXPECT_NE(MismatchLimitMessage(150).find("(at most 150)"), std::string::npos);
    // The chart numbers every tenth bar only and leaves the counts out.
    const MismatchChartGeometry g = LayoutMismatchChart(counts, 800, 600);
    EXPECT_EQ(g.Bars.size(), 151u);
    EXPECT_TRUE(g.BarCounts.empty());
    EXPECT_EQ(g.Texts[1].text, "10");
    EXPECT_EQ(g.Texts[15].text, "150");
}

TEST(MismatchCounts, EqualToThePlainDoubleLoopOnRandomData)
{
    std::mt19937 random(11);
    const std::string alphabet = "ACGT-N01";
    for (int round = 0; round < 60; ++round) {
        const int taxa = static_cast<int>(random() % 30);
        const int length = 1 + static_cast<int>(random() % 70);
        const int states = 2 + static_cast<int>(random() % 7);
        std::vector<std::pair<std::string, int>> rows;
        for (int i = 0; i < taxa; ++i) {
            std::string s;
            for (int j = 0; j < length; ++j)
                s += random() % 4 == 0 ? alphabet[random() % static_cast<unsigned>(states)] : 'A';
            rows.push_back({s, static_cast<int>(random() % 5)});
        }
        Trdf_DataSet data = MakeData(rows);
        for (auto& s : data.Sequences)
            s.Active = random() % 6 != 0;
        for (auto& c : data.Characters)
            c.Active = random() % 5 != 0;
        int maxDifference = 0;
        const std::vector<int64_t> expected = PlainCounts(data, maxDifference);
        const MismatchCounts counts = ComputeMismatchCounts(data);
        ASSERT_EQ(counts.Bins, expected) << "round " << round;
        EXPECT_EQ(counts.MaxDifference, maxDifference);
        EXPECT_EQ(counts.MaxCount, *std::max_element(expected.begin(), expected.end()));
    }
}

TEST(MismatchChart, GeometryOfTheWorkedExample)
{
    const MismatchCounts counts = ComputeMismatchCounts(MakeData({{"ACGTAA", 3}, {"TGCAAA", 2}}));
    const MismatchChartGeometry g = LayoutMismatchChart(counts, 800, 600);
    ASSERT_EQ(g.Axes.size(), 2u);
    EXPECT_EQ(g.Axes[0].y2, 540);
    EXPECT_EQ(g.Axes[1].x2, 630);

    // q = round(560 / 5) = 112, bar centres k*112 + 126.
    ASSERT_EQ(g.Bars.size(), 5u);
    EXPECT_EQ(g.Ticks[4].x1, 574);
    EXPECT_EQ(g.Texts[4].x, 574 - 5 - 3);
    EXPECT_EQ(g.Texts[4].y, 555);
    // Bar 4: round(3.7*112) + 126 .. round(4.3*112) + 126; height round(6 * 480/6.6) = 436.
    EXPECT_EQ(g.Bars[4].left, 540);
    EXPECT_EQ(g.Bars[4].right, 608);
    EXPECT_EQ(g.Bars[4].top, 104);
    EXPECT_EQ(g.Bars[4].bottom, 540);
    EXPECT_EQ(g.BarCounts[4].y, 86);
    EXPECT_EQ(g.BarCounts[4].text, "6");
    EXPECT_EQ(g.Bars[1].top, 540);  // an empty bin is a flat bar

    // Vertical scale: 11 ticks after the 5 horizontal ones; labels are relative frequencies.
    ASSERT_EQ(g.Ticks.size(), 16u);
    EXPECT_EQ(g.Ticks[5].y1, 600 - 44 - 60);
    EXPECT_EQ(g.Ticks[15].y1, 60);
    const ChartText& first = g.Texts[7];  // after 5 numbers, "Pairwise", "differences"
    EXPECT_EQ(first.text, "0.06000");
    EXPECT_EQ(first.x, 63 - 8 * 7);
    EXPECT_EQ(first.y, 493);
    EXPECT_EQ(g.Texts[17].text, "0.66000");
    EXPECT_EQ(g.Texts.back().text, "Relative frequency");
    EXPECT_TRUE(g.HasMean);
    EXPECT_EQ(g.MeanText, "Unweighted mean pairwise difference:    2.400");
}

TEST(MismatchChart, NoPairsDrawAxesWithoutAScale)
{
    const MismatchCounts counts = ComputeMismatchCounts(MakeData({{"AC", 1}}));
    const MismatchChartGeometry g = LayoutMismatchChart(counts, 800, 600);
    EXPECT_EQ(g.Ticks.size(), 1u);
    ASSERT_EQ(g.Bars.size(), 1u);
    EXPECT_EQ(g.Bars[0].top, 540);
    EXPECT_FALSE(g.HasMean);
}

TEST(MismatchExpansion, MomentsGiveTauAndTheta0AndRaggednessIsOfTheObservedShares)
{
    // Bins 4 at 0 and 6 at 4 of 10 pairs: mean 2.4, variance 9.6 - 5.76 = 3.84, so theta0 =
    // sqrt(3.84 - 2.4) = 1.2 and tau = 1.2. Shares .4 0 0 0 .6: r = .16 + .36 + .36 = .88.
    const MismatchCounts counts = ComputeMismatchCounts(MakeData({{"ACGTAA", 3}, {"TGCAAA", 2}}));
    const MismatchExpansionFit fit = FitSuddenExpansion(counts);
    ASSERT_TRUE(fit.Fitted);
    EXPECT_NEAR(fit.Theta0, 1.2, 1e-12);
    EXPECT_NEAR(fit.Tau, 1.2, 1e-12);
    EXPECT_NEAR(fit.Raggedness, 0.88, 1e-12);
    ASSERT_EQ(fit.Expected.size(), 5u);
    // F_0 = exp(-tau) / (theta0 + 1); F_1 = exp(-tau) (theta0 / (theta0+1)^2 + tau / (theta0+1)).
    EXPECT_NEAR(fit.Expected[0], std::exp(-1.2) / 2.2, 1e-12);
    EXPECT_NEAR(fit.Expected[1], std::exp(-1.2) * (1.2 / (2.2 * 2.2) + 1.2 / 2.2), 1e-12);

    // A variance below the mean leaves no room for theta0: a Poisson distribution of mean tau.
    MismatchCounts narrow;
    narrow.Bins = {0, 10, 0};
    narrow.MaxDifference = 2;
    narrow.MaxCount = 10;
    const MismatchExpansionFit poisson = FitSuddenExpansion(narrow);
    EXPECT_EQ(poisson.Theta0, 0);
    EXPECT_NEAR(poisson.Tau, 1, 1e-12);
    EXPECT_NEAR(poisson.Expected[1], std::exp(-1.0), 1e-12);
    EXPECT_NEAR(poisson.Raggedness, 2, 1e-12);  // 0 -> 1 -> 0 -> 0

    // Without pairs nothing is fitted.
    EXPECT_FALSE(FitSuddenExpansion(ComputeMismatchCounts(MakeData({{"AC", 1}}))).Fitted);
}

TEST(MismatchExpansion, ReadableChartTicksAtRoundStepsWithTheExpectedLine)
{
    struct Case { double top, step; };
    for (const Case& c : {Case{0.66, 0.1}, Case{0.12554, 0.02}, Case{1.0, 0.1}, Case{0.031, 0.005}, Case{7, 1}})
        EXPECT_DOUBLE_EQ(RoundAxisStep(c.top), c.step) << c.top;

    const MismatchCounts counts = ComputeMismatchCounts(MakeData({{"ACGTAA", 3}, {"TGCAAA", 2}}));
    const MismatchExpansionFit fit = FitSuddenExpansion(counts);
    const MismatchChartGeometry g = LayoutReadableMismatchChart(counts, fit, 800, 600);
    // The highest share is 0.6: ticks 0.1 .. 0.6, the last at the top of the scale.
    std::vector<std::string> labels;
    for (size_t t = 7; t < g.Texts.size() && g.Texts[t].text != "Relative frequency"; ++t)
        labels.push_back(g.Texts[t].text);
    EXPECT_EQ(labels, (std::vector<std::string>{"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"}));
    EXPECT_EQ(g.Ticks.back().y1, 60);
    EXPECT_EQ(g.Bars[4].top, 60);  // the highest bar reaches the last tick
    // One segment between the points of k and k + 1, at the bar centres and expected heights.
    ASSERT_EQ(g.Expected.size(), 4u);
    EXPECT_EQ(g.Expected[0].x1, 126);
    EXPECT_EQ(g.Expected[0].y1, 540 - static_cast<int>(std::lround(fit.Expected[0] * 480 / 0.6)));
    EXPECT_EQ(g.Expected[3].x2, 574);
    EXPECT_FALSE(g.ExpectedTexts.empty());
    EXPECT_EQ(g.ExpectedTexts.back().text, "0.8800");
    // The form's chart is left as it is.
    EXPECT_TRUE(LayoutMismatchChart(counts, 800, 600).Expected.empty());
}
