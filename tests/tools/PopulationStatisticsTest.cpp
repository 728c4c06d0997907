// Population statistics: hand-worked small sets for every figure, Fu's probability against the
// Stirling numbers, the packed pairwise sum against a plain count, and the AMOVA's permutations.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"
#include "tools/EwensTails.h"
#include "tools/PopulationStatistics.h"

namespace {

struct Taxon {
    std::string name, states;
    int frequency;
};

Trdf_DataSet MakeData(const std::vector<Taxon>& taxa, const std::vector<int>& weights)
{
    Trdf_DataSet data;
    for (size_t j = 0; j < weights.size(); ++j) {
        Trdf_Character c;
        c.Name = std::to_string(j + 1);
        c.Weight = weights[j];
        c.Active = weights[j] > 0;
        data.Characters.push_back(c);
    }
    for (const Taxon& t : taxa) {
        Trdf_Sequence s;
        s.Name = t.name;
        s.States = t.states;
        s.Frequency = t.frequency;
        data.Sequences.push_back(s);
    }
    return data;
}

// Column 2 holds an ambiguous state (R) in t4 and column 5 has weight 0: both are left out, so
// 4 sites are used (1, 3, 4, 6), and t3 and t4 are one haplotype over them:
//   H1 = ATCG (t1, 2)   H2 = ATTA (t2, 1)   H3 = GCTG (t3 + t4, 2)
// d(H1,H2) = 2 (4, 6), d(H1,H3) = 3 (1, 3, 4), d(H2,H3) = 3 (1, 3, 6).
Trdf_DataSet HandWorkedSet()
{
    return MakeData({{"t1", "AATCGG", 2}, {"t2", "AATTGA", 1}, {"t3", "GACTGG", 1}, {"t4", "GRCTAG", 1}},
                    {10, 10, 10, 10, 0, 10});
}

PopulationGroups GroupsOf(const Trdf_DataSet& data, const std::string& traits, const OriginalNameMap& names = {})
{
    TraitTable table;
    EXPECT_EQ(ParseTraits(traits, table), "");
    return GroupsFromTraits(data, names, table);
}

}  // namespace

TEST(PopulationStatistics, HandWorkedNucleotideSet)
{
    const PopulationStatistics s = ComputePopulationStatistics(HandWorkedSet(), false);
    EXPECT_EQ(s.Sequences, 5);
    EXPECT_EQ(s.Haplotypes, 3);
    EXPECT_EQ(s.SitesInFile, 6);
    EXPECT_EQ(s.SitesUsed, 4);
    // Hd = 5/4 (1 - (0.4^2 + 0.2^2 + 0.4^2)) = 1.25 x 0.64.
    EXPECT_DOUBLE_EQ(*s.HaplotypeDiversity, 0.8);
    // Nei's variance: 2/(5*4) [2*3 (0.136 - 0.36^2) + 0.36 - 0.36^2] = 0.02688.
    EXPECT_NEAR(*s.HaplotypeDiversitySD, std::sqrt(0.02688), 1e-12);
    // Column 6 (G4 A1) segregates but its A is a singleton: S = 4, P = 3.
    EXPECT_EQ(s.SegregatingSites, 4);
    EXPECT_EQ(s.ParsimonyInformativeSites, 3);
    // Pairs: H1-H2 2*1*2 + H1-H3 2*2*3 + H2-H3 1*2*3 = 22 over C(5,2) = 10 pairs.
    EXPECT_DOUBLE_EQ(*s.MeanDifferences, 2.2);
    EXPECT_DOUBLE_EQ(*s.NucleotideDiversity, 0.55);
    // a1 = 1 + 1/2 + 1/3 + 1/4 = 25/12, theta = 4 / a1 = 1.92.
    EXPECT_NEAR(*s.ThetaWatterson, 1.92, 1e-12);
    // Tajima's constants for n = 5: e1 = 0.0096, e2 = 0.02266667 / 5.76388889; D = (2.2 - 1.92) /
    // sqrt(4 e1 + 12 e2).
    EXPECT_NEAR(*s.TajimaD, 0.957074182595578, 1e-12);
    // Dmin = -1.27571587, Dmax = 1.91357380 (n odd), alpha = 0.86470588, beta = 0.57647059;
    // the two tails integrated numerically (Simpson after removing the end singularities):
    // P(D' >= D) = 0.22755946, p = 0.45511892.
    EXPECT_NEAR(*s.TajimaPValue, 0.455118922832, 1e-8);
    // S' = (35 t^3 + 10 t^4 + t^5) / (t (t+1) (t+2) (t+3) (t+4)) at t = 2.2 = 0.69074944;
    // Fs = ln(S' / (1 - S')).
    EXPECT_NEAR(*s.FuFs, 0.8036253250567955, 1e-12);
}

TEST(PopulationStatistics, AminoAcidsGetTheFiguresThatApply)
{
    // Column 4 holds X (unknown) and column 5 B (D or N): both left out, 3 sites used.
    // Haplotypes MKL (1), MKI (1), MRI (a3 + a4: 3). Column 2 K2 R3 is informative, column 3
    // L1 I4 only segregates. Pairs: 1*1*1 + 1*3*2 + 1*3*1 = 10 over 10 pairs.
    const Trdf_DataSet data = MakeData(
        {{"a1", "MKLVD", 1}, {"a2", "MKIVD", 1}, {"a3", "MRIXD", 1}, {"a4", "MRIVB", 2}}, {10, 10, 10, 10, 10});
    const PopulationStatistics s = ComputePopulationStatistics(data, true);
    EXPECT_EQ(s.SitesUsed, 3);
    EXPECT_EQ(s.Haplotypes, 3);
    EXPECT_DOUBLE_EQ(*s.HaplotypeDiversity, 0.7);  // 1.25 (1 - 11/25)
    EXPECT_EQ(s.SegregatingSites, 2);
    EXPECT_EQ(s.ParsimonyInformativeSites, 1);
    EXPECT_DOUBLE_EQ(*s.MeanDifferences, 1.0);
    EXPECT_DOUBLE_EQ(*s.NucleotideDiversity, 1.0 / 3);
    EXPECT_FALSE(s.ThetaWatterson || s.TajimaD || s.FuFs);
    for (const PopulationStatisticsRow& row : PopulationStatisticsRows(s))
        EXPECT_TRUE(row.Label.find("Tajima") == std::string::npos && row.Label.find("Nucleotide") == std::string::npos)
            << row.Label;
}

TEST(PopulationStatistics, FiguresThatAreNotDefined)
{
    // Three sequences: Tajima's D needs four. One haplotype: no differences, no Fs, no S.
    const Trdf_DataSet three = MakeData({{"a", "AC", 1}, {"b", "AG", 1}, {"c", "TG", 1}}, {10, 10});
    PopulationStatistics s = ComputePopulationStatistics(three, false);
    EXPECT_FALSE(s.TajimaD);
    EXPECT_TRUE(s.FuFs);
    const Trdf_DataSet alike = MakeData({{"a", "AC", 3}, {"b", "AC", 1}, {"c", "A-", 2}}, {10, 10});
    s = ComputePopulationStatistics(alike, false);
    EXPECT_EQ(s.Haplotypes, 1);
    EXPECT_EQ(s.SitesUsed, 1);
    EXPECT_EQ(s.SegregatingSites, 0);
    EXPECT_DOUBLE_EQ(*s.HaplotypeDiversity, 0.0);
    EXPECT_DOUBLE_EQ(*s.MeanDifferences, 0.0);
    EXPECT_FALSE(s.TajimaD || s.TajimaPValue || s.FuFs);
    // Every site left out: no nucleotide diversity, and the table says so with "-".
    const Trdf_DataSet gaps = MakeData({{"a", "-C", 1}, {"b", "AN", 1}, {"c", "TG", 1}}, {10, 10});
    s = ComputePopulationStatistics(gaps, false);
    EXPECT_EQ(s.SitesUsed, 0);
    EXPECT_FALSE(s.NucleotideDiversity);
    EXPECT_NE(PopulationStatisticsText(PopulationStatisticsRows(s)).find("Nucleotide diversity: -\n"),
              std::string::npos);
}

TEST(PopulationStatistics, FuProbabilityAgreesWithStirlingNumbers)
{
    // n = 3, theta = 1: |s(3,k)| = 2, 3, 1 over 1*2*3: S' = P(K >= 2) = 4/6, Fs = ln 2.
    EXPECT_NEAR(*FusFs(3, 2, 1.0), std::log(2.0), 1e-15);
    // Unsigned Stirling numbers of the first kind, exact in 64 bits up to n = 20.
    std::vector<std::vector<unsigned long long>> stirling(21, std::vector<unsigned long long>(21, 0));
    stirling[0][0] = 1;
    for (int n = 1; n <= 20; ++n)
        for (int k = 1; k <= n; ++k)
            stirling[n][k] = (n - 1) * stirling[n - 1][k] + stirling[n - 1][k - 1];
    const struct { int n, k; double theta; } cases[] = {{8, 3, 0.7}, {12, 9, 2.5}, {15, 2, 6.0}, {20, 14, 3.3},
                                                        {20, 1, 0.2}, {20, 20, 40.0}, {17, 5, 1.0}};
    for (const auto& c : cases) {
        long double above = 0, all = 0;
        for (int k = 1; k <= c.n; ++k) {
            const long double term = static_cast<long double>(stirling[c.n][k]) * std::pow(static_cast<long double>(c.theta), k);
            all += term;
            if (k >= c.k)
                above += term;
        }
        const double sPrime = static_cast<double>(above / all);
        for (const auto& tails : {EwensTailsByRecurrence(c.n, c.k, c.theta), EwensTailsByContour(c.n, c.k, c.theta)}) {
            EXPECT_NEAR(std::exp(tails.AtLeast), sPrime, 1e-13) << c.n << " " << c.k;
            EXPECT_NEAR(std::exp(tails.Below), 1 - sPrime, 1e-13) << c.n << " " << c.k;
        }
        if (c.k > 1) {
            EXPECT_NEAR(*FusFs(c.n, c.k, c.theta), std::log(sPrime / (1 - sPrime)), 1e-9) << c.n << " " << c.k;
        }
    }
}

TEST(PopulationStatistics, FuFsStaysFiniteForLargeSamples)
{
    // 30,000 sequences: the Stirling numbers overflow every floating type, the tails do not.
    // Many more haplotypes than theta = 3 leads one to expect (about 3 ln(10,000) = 28) give a
    // very negative Fs; fewer a positive one; the expected number a value near 0.
    const auto many = FusFs(30000, 400, 3.0);
    const auto few = FusFs(30000, 8, 3.0);
    const auto expected = FusFs(30000, 30, 3.0);
    ASSERT_TRUE(many && few && expected);
    EXPECT_LT(*many, -300);
    EXPECT_GT(*few, 5);
    EXPECT_LT(std::fabs(*expected), 3);
    // The first tail grows without bound as K rises: monotone.
    EXPECT_LT(*FusFs(30000, 401, 3.0), *many);
}

TEST(PopulationStatistics, FuContourIntegralAgreesWithTheRecurrence)
{
    // Both tails, near the mean and far out in either direction (tails down to 1e-300 and
    // beyond), small and large theta.
    const struct { int64_t n, k; double theta; } cases[] = {
        {40, 2, 0.3},      {40, 39, 0.3},     {500, 3, 8.0},      {500, 30, 8.0},   {500, 31, 8.0},
        {500, 200, 8.0},   {3000, 2, 150.0},  {3000, 400, 150.0}, {3000, 900, 2.5}, {30000, 8, 3.0},
        {30000, 30, 3.0},  {30000, 400, 3.0}, {20000, 5, 0.01},   {1500, 1000, 1.0}, {7000, 1500, 400.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.k << " " << c.theta);
        const EwensLogTails exact = EwensTailsByRecurrence(c.n, c.k, c.theta);
        const EwensLogTails contour = EwensTailsByContour(c.n, c.k, c.theta);
        ASSERT_TRUE(std::isfinite(exact.AtLeast) && std::isfinite(exact.Below));
        // Relative precision of each tail: its logarithm to about 1e-10.
        EXPECT_NEAR(contour.AtLeast, exact.AtLeast, 1e-10 * std::max(1.0, std::fabs(exact.AtLeast)));
        EXPECT_NEAR(contour.Below, exact.Below, 1e-10 * std::max(1.0, std::fabs(exact.Below)));
    }
}

TEST(PopulationStatistics, FuFsOfHugeSamplesCostsWhatItsHaplotypesCost)
{
    // Two thousand million sequences: the contour integral, not a trial per sequence. The
    // recurrence still runs at a million and agrees there, and Fs is monotone in k beyond.
    EXPECT_NEAR(EwensTailsByContour(1000000, 60, 4.0).AtLeast, EwensTailsByRecurrence(1000000, 60, 4.0).AtLeast, 1e-9);
    double previous = std::numeric_limits<double>::infinity();
    for (int k : {2, 20, 70, 80, 90, 200, 5000, 29999}) {
        const auto fs = FusFs(2147483647, k, 4.0);
        ASSERT_TRUE(fs) << k;
        EXPECT_LT(*fs, previous) << k;
        previous = *fs;
    }
    // About 4 ln(2e9 / 4) = 80 haplotypes are expected: Fs is near 0 there.
    EXPECT_LT(std::fabs(*FusFs(2147483647, 81, 4.0)), 1.5);
}

TEST(PopulationStatistics, PackedPairSumEqualsAPlainCountOverIndividuals)
{
    std::mt19937 random(7);
    const std::string states = "ACGTN-R";
    for (int round = 0; round < 20; ++round) {
        const int sites = 1 + static_cast<int>(random() % 150);
        const int taxa = 3 + static_cast<int>(random() % 40);
        std::vector<Taxon> list;
        std::string base(sites, 'A');
        for (char& c : base)
            c = states[random() % 4];
        for (int t = 0; t < taxa; ++t) {
            std::string s = base;
            for (char& c : s)
                if (random() % 4 == 0)
                    c = states[random() % (round % 2 ? 7 : 4)];  // gaps and ambiguities every other round
            list.push_back({"t" + std::to_string(t), s, 1 + static_cast<int>(random() % 3)});
        }
        std::vector<int> weights(sites, 10);
        weights[0] = 0;
        const Trdf_DataSet data = MakeData(list, weights);
        // The reference: every site without weight 0, gap or ambiguity; every pair of individuals.
        std::vector<int> used;
        for (int j = 1; j < sites; ++j) {
            bool ok = true;
            for (const Taxon& t : list)
                ok = ok && std::string("ACGT").find(t.states[j]) != std::string::npos;
            if (ok)
                used.push_back(j);
        }
        int64_t expected = 0;
        for (size_t a = 0; a < list.size(); ++a)
            for (size_t b = a + 1; b < list.size(); ++b) {
                int64_t d = 0;
                for (int j : used)
                    d += list[a].states[j] != list[b].states[j];
                expected += d * list[a].frequency * list[b].frequency;
            }
        EXPECT_EQ(SumOfPairwiseDifferences(data, false), expected) << "round " << round;
        EXPECT_EQ(ComputePopulationStatistics(data, false).SitesUsed, static_cast<int>(used.size()));
    }
}

TEST(PopulationStatistics, GroupsAndAmovaByHand)
{
    const Trdf_DataSet data = HandWorkedSet();
    const PopulationGroups groups = GroupsOf(data, "name,population\nt1,North\nt2,North\nt3,South\nt4,South\n");
    PopulationOptions options;
    options.Permutations = 4999;
    options.Seed = 99;
    const PopulationStatistics s = ComputePopulationStatistics(data, false, &groups, options);
    ASSERT_EQ(s.Groups.size(), 2u);
    // North: H1 H1 H2: Hd = 3/2 (1 - 5/9) = 2/3; pairs 2*1*2 = 4 over 3, per site / 4 = 1/3.
    EXPECT_EQ(s.Groups[0].Sequences, 3);
    EXPECT_EQ(s.Groups[0].Haplotypes, 2);
    EXPECT_NEAR(*s.Groups[0].HaplotypeDiversity, 2.0 / 3, 1e-15);
    EXPECT_NEAR(*s.Groups[0].NucleotideDiversity, 1.0 / 3, 1e-15);
    // South: H3 H3.
    EXPECT_EQ(s.Groups[1].Haplotypes, 1);
    EXPECT_DOUBLE_EQ(*s.Groups[1].NucleotideDiversity, 0.0);

    // SST = 22/5 = 4.4, SSW = 4/3 + 0, SSA = 3.0666667; n0 = (5 - (9 + 4)/5) / 1 = 2.4;
    // sigma2_w = (4/3)/3 = 0.4444444, sigma2_a = (3.0666667 - 0.4444444) / 2.4 = 1.0925926;
    // Phi_ST = 1.0925926 / 1.5370370 = 0.7108434.
    ASSERT_TRUE(s.Amova);
    const AmovaResult& a = *s.Amova;
    EXPECT_EQ(a.DfAmong, 1);
    EXPECT_EQ(a.DfWithin, 3);
    EXPECT_EQ(a.DfTotal, 4);
    EXPECT_NEAR(a.SsTotal, 4.4, 1e-12);
    EXPECT_NEAR(a.SsWithin, 4.0 / 3, 1e-12);
    EXPECT_NEAR(a.SsAmong, 4.4 - 4.0 / 3, 1e-12);
    EXPECT_NEAR(a.N0, 2.4, 1e-12);
    EXPECT_NEAR(a.VarianceWithin, 4.0 / 9, 1e-12);
    EXPECT_NEAR(a.VarianceAmong, (4.4 - 4.0 / 3 - 4.0 / 9) / 2.4, 1e-12);
    EXPECT_NEAR(a.PhiST, 0.710843373493976, 1e-12);
    EXPECT_NEAR(a.PercentAmong + a.PercentWithin, 100, 1e-9);
    // Of the 10 ways to put these 5 individuals into groups of 3 and 2, only the observed one
    // keeps both H3 together with nothing else: p = 1/10 up to the permutations' noise.
    ASSERT_TRUE(a.PValue);
    EXPECT_NEAR(*a.PValue, 0.1, 0.015);
    // The same seed gives the same p-value.
    EXPECT_EQ(ComputePopulationStatistics(data, false, &groups, options).Amova->PValue, a.PValue);
}

TEST(PopulationStatistics, HypergeometricDrawsHaveTheirDistribution)
{
    // Small counts against the exact probabilities (chi-square), large ones against mean and
    // variance; both branches (one by one, ratio of uniforms) and the symmetries that choose
    // between them.
    std::mt19937_64 random(5);
    const struct { int64_t good, bad, sample; } exact[] = {{5, 7, 6}, {30, 12, 20}, {12, 30, 25}, {40, 45, 60}, {3, 80, 70}};
    for (const auto& c : exact) {
        SCOPED_TRACE(testing::Message() << c.good << " " << c.bad << " " << c.sample);
        const int draws = 20000;
        std::vector<int> seen(static_cast<size_t>(c.sample) + 1, 0);
        for (int i = 0; i < draws; ++i) {
            const int64_t k = DrawHypergeometric(random, c.good, c.bad, c.sample);
            ASSERT_TRUE(k >= 0 && k <= std::min(c.good, c.sample) && c.sample - k <= c.bad) << k;
            ++seen[static_cast<size_t>(k)];
        }
        const auto logChoose = [](double n, double k) { return std::lgamma(n + 1) - std::lgamma(k + 1) - std::lgamma(n - k + 1); };
        double chi = 0;
        int cells = 0;
        for (int64_t k = 0; k <= c.sample; ++k) {
            if (k > c.good || c.sample - k > c.bad)
                continue;
            const double expected = draws * std::exp(logChoose(c.good, k) + logChoose(c.bad, c.sample - k) -
                                                     logChoose(c.good + c.bad, c.sample));
            if (expected < 5)
                continue;
            chi += (seen[k] - expected) * (seen[k] - expected) / expected;
            ++cells;
        }
        // Far above the 99.9 % point of chi-square for these cells only on a wrong distribution.
        EXPECT_LT(chi, 3.0 * cells + 30) << cells;
    }
    const struct { int64_t good, bad, sample; } large[] = {{2000000000, 147483647, 1000000000}, {7, 2000000000, 1500000000}, {1000000, 1000000, 17}};
    for (const auto& c : large) {
        SCOPED_TRACE(testing::Message() << c.good << " " << c.bad << " " << c.sample);
        const double n = static_cast<double>(c.good + c.bad), m = static_cast<double>(c.sample), p = c.good / n;
        const double mean = m * p, variance = m * p * (1 - p) * (n - m) / (n - 1);
        const int draws = 4000;
        double sum = 0, squares = 0;
        for (int i = 0; i < draws; ++i) {
            const double k = static_cast<double>(DrawHypergeometric(random, c.good, c.bad, c.sample));
            sum += k;
            squares += (k - mean) * (k - mean);
        }
        EXPECT_NEAR(sum / draws, mean, 5 * std::sqrt(variance / draws) + 1e-9);
        EXPECT_NEAR(squares / draws, variance, 0.15 * variance + 1e-9);
    }
}

TEST(PopulationStatistics, CountTablePermutationsMatchTheShuffleOfIndividuals)
{
    // The hand-worked set's p-value is 1/10 exactly: both ways of permuting reach it.
    const Trdf_DataSet data = HandWorkedSet();
    const PopulationGroups groups = GroupsOf(data, "name,population\nt1,North\nt2,North\nt3,South\nt4,South\n");
    PopulationOptions options;
    options.Permutations = 9999;
    options.ShuffledIndividualsLimit = 0;
    const PopulationStatistics s = ComputePopulationStatistics(data, false, &groups, options);
    ASSERT_TRUE(s.Amova && s.Amova->PValue);
    EXPECT_NEAR(*s.Amova->PValue, 0.1, 0.01);

    // Random sets in three random groups: the two ways give the same p-value up to the noise
    // of 999 permutations each (standard deviation of their difference at most 0.023).
    std::mt19937 random(1);
    std::vector<Taxon> taxa;
    for (int t = 0; t < 60; ++t) {
        std::string states(12, 'A');
        for (char& c : states)
            c = "ACGT"[random() % 2 + (random() % 5 == 0 ? 2 : 0)];
        taxa.push_back({"t" + std::to_string(t), states, 1 + static_cast<int>(random() % 3)});
    }
    const Trdf_DataSet randomSet = MakeData(taxa, std::vector<int>(12, 10));
    for (int round = 0; round < 5; ++round) {
        PopulationGroups three;
        three.Names = {"A", "B", "C"};
        for (const Taxon& t : taxa) {
            std::vector<int64_t> counts(3, 0);
            for (int i = 0; i < t.frequency; ++i)
                ++counts[random() % 3];
            three.Counts.push_back(counts);
        }
        PopulationOptions both;
        both.Permutations = 999;
        both.Seed = static_cast<uint64_t>(round + 1);
        const auto shuffled = ComputePopulationStatistics(randomSet, false, &three, both).Amova;
        both.ShuffledIndividualsLimit = 0;
        const auto counted = ComputePopulationStatistics(randomSet, false, &three, both).Amova;
        ASSERT_TRUE(shuffled && shuffled->PValue && counted && counted->PValue);
        EXPECT_NEAR(*counted->PValue, *shuffled->PValue, 0.08) << round;
    }

    // Three hundred million individuals per group, structured and mixed: the permutations run on
    // counts, as fast as with one individual each.
    const std::string x = "AAAAAAAAAA", y = "CCCCCAAAAA", z = "CCCCCAAAAT";
    const Trdf_DataSet big = MakeData({{"x", x, 300000000}, {"y", y, 300000000}, {"z", z, 1}}, std::vector<int>(10, 10));
    options = PopulationOptions();
    options.Permutations = 999;
    platform::Recorder recorder;
    const PopulationGroups apart = GroupsOf(big, "name,A,B\nx,300000000,0\ny,0,300000000\nz,0,1\n");
    const PopulationStatistics a = ComputePopulationStatistics(big, false, &apart, options);
    ASSERT_TRUE(a.Amova && a.Amova->PValue);
    EXPECT_EQ(a.Amova->Permutations, 999);
    EXPECT_DOUBLE_EQ(*a.Amova->PValue, 1.0 / 1000);
    const PopulationGroups mixed = GroupsOf(big, "name,A,B\nx,150000000,150000000\ny,150000000,150000000\nz,0,1\n");
    const PopulationStatistics m = ComputePopulationStatistics(big, false, &mixed, options);
    ASSERT_TRUE(m.Amova && m.Amova->PValue);
    EXPECT_GT(*m.Amova->PValue, 0.2);
    EXPECT_EQ(recorder.lastMessage(), "");
}

TEST(PopulationStatistics, PermutationsTellStructureFromNone)
{
    // Two haplotypes 5 differences apart. Structured: each group holds one of them (with one
    // singleton variant each); unstructured: both groups hold both alike.
    const std::string x = "AAAAAAAAAA", y = "CCCCCAAAAA";
    std::vector<Taxon> taxa;
    std::string structured = "name,group\n", mixed = "name,group\n";
    for (int i = 0; i < 20; ++i) {
        std::string sx = x, sy = y;
        if (i == 0) {
            sx[9] = 'G';
            sy[8] = 'T';
        }
        taxa.push_back({"x" + std::to_string(i), sx, 1});
        taxa.push_back({"y" + std::to_string(i), sy, 1});
        structured += "x" + std::to_string(i) + ",A\ny" + std::to_string(i) + ",B\n";
        const char* g = i % 2 ? "A" : "B";
        mixed += "x" + std::to_string(i) + "," + g + "\ny" + std::to_string(i) + "," + g + "\n";
    }
    const Trdf_DataSet data = MakeData(taxa, std::vector<int>(10, 10));
    PopulationOptions options;
    options.Permutations = 999;

    const PopulationGroups apart = GroupsOf(data, structured);
    const PopulationStatistics s = ComputePopulationStatistics(data, false, &apart, options);
    ASSERT_TRUE(s.Amova && s.Amova->PValue);
    EXPECT_GT(s.Amova->PhiST, 0.95);
    EXPECT_DOUBLE_EQ(*s.Amova->PValue, 1.0 / 1000);

    const PopulationGroups together = GroupsOf(data, mixed);
    const PopulationStatistics u = ComputePopulationStatistics(data, false, &together, options);
    ASSERT_TRUE(u.Amova && u.Amova->PValue);
    EXPECT_LT(u.Amova->PhiST, 0.0);
    EXPECT_GT(*u.Amova->PValue, 0.5);
}

TEST(PopulationStatistics, TraitsMatchOriginalNamesFirstThenDataNames)
{
    // "EPI_1" stands for two input sequences (merged), named in the side file; "seq2" is found
    // by its data-file name regardless of case; "lost" has no row; the row "nobody" no sequence.
    const Trdf_DataSet data = MakeData(
        {{"EPI_1", "AC", 2}, {"seq2", "AG", 3}, {"lost", "TG", 1}}, {10, 10});
    const OriginalNameMap names = {{"EPI_1", {"hCoV-19/A/1|EPI_1|2020", "hCoV-19/B/1|EPI_1b|2020"}}};
    const PopulationGroups g =
        GroupsOf(data, "name,site\nhCoV-19/A/1|EPI_1|2020,Oslo\nhCoV-19/B/1|EPI_1b|2020,Bergen\nSEQ2,Oslo\nnobody,Bergen\n",
                 names);
    ASSERT_EQ(g.Names, (std::vector<std::string>{"Oslo", "Bergen"}));
    EXPECT_EQ(g.Counts[0], (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(g.Counts[1], (std::vector<int64_t>{3, 0}));
    EXPECT_EQ(g.Counts[2], (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(g.SequencesWithoutGroup, 1);
    EXPECT_EQ(g.UnknownNames, std::vector<std::string>{"nobody"});
    const std::string message = PopulationGroupsMessage(g);
    EXPECT_NE(message.find("1 names of the traits table were not found in the data file: nobody."), std::string::npos);
    EXPECT_NE(message.find("1 sequences of the data file have no group"), std::string::npos);

    // A count table gives individuals as counted.
    const PopulationGroups counts = GroupsOf(data, "name,Oslo,Bergen\nseq2,2,5\n");
    EXPECT_EQ(counts.Counts[1], (std::vector<int64_t>{2, 5}));
}

TEST(PopulationStatistics, TableTextAndCsv)
{
    const std::vector<PopulationStatisticsRow> rows = {{"Sequences", "5"}, {"Group North, \"old\", sequences", "3"}};
    EXPECT_EQ(PopulationStatisticsText(rows), "Sequences: 5\nGroup North, \"old\", sequences: 3\n");
    EXPECT_EQ(PopulationStatisticsCsv(rows), "Statistic,Value\nSequences,5\n\"Group North, \"\"old\"\", sequences\",3\n");
}

TEST(PopulationStatistics, RealDataSetsAreReadAndCounted)
{
    // woodmouse: 15 sequences of cytochrome b, 965 columns with N at some ends: those columns
    // are left out.
    platform::Recorder recorder;
    Trdf_DataSet data;
    PopulationInput read;
    ASSERT_TRUE(ReadPopulationData(DataPath("real/woodmouse_cytb.rdf"), data, read));
    EXPECT_FALSE(read.AminoAcids);
    EXPECT_EQ(read.ConstantSitesOutside, 0);
    const PopulationStatistics s = ComputePopulationStatistics(data, false);
    EXPECT_EQ(s.Sequences, 15);
    EXPECT_EQ(s.SitesInFile, 965);
    EXPECT_LT(s.SitesUsed, 965);
    EXPECT_GT(s.SegregatingSites, s.ParsimonyInformativeSites);
}

TEST(PopulationStatistics, TranslatedFastaCountsTheConstantColumnsItsDataFileLeavesOut)
{
    // 12 columns: 3 and 7 vary (kept in the data file); 10 is a gap and 12 an N in every
    // sequence (left out either way); the other 8 hold one base each and are sites used.
    // Column 5 is lower case in the input: the translation writes it in upper case.
    TempDir dir;
    WriteFileBytes(dir.file("a.fasta"), ">one long|name_1\nACGTaACG-TAN\n>two\nACTTaAGG-TAN\n>three\nACGTaAGG-TAN\n");
    platform::Recorder recorder;
    Trdf_DataSet data;
    PopulationInput read;
    ASSERT_TRUE(ReadPopulationData(dir.file("a.fasta"), data, read));
    EXPECT_EQ(read.DataFileName, dir.file("a.rdf"));
    EXPECT_EQ(data.CharacterCount(), 2);
    EXPECT_EQ(read.ConstantSitesOutside, 8);
    PopulationOptions options;
    options.ConstantSitesOutside = read.ConstantSitesOutside;
    const PopulationStatistics s = ComputePopulationStatistics(data, false, nullptr, options);
    EXPECT_EQ(s.SitesUsed, 10);
    // Pairs: one-two 2, one-three 1, two-three 1: k = 4/3 over 10 sites.
    EXPECT_NEAR(*s.NucleotideDiversity, 4.0 / 30, 1e-15);
}

// Beyond a million sequences Tajima's constants come from the expansions of the harmonic sums:
// they agree with the sums added term by term.
TEST(PopulationStatistics, TajimasDForHugeSamplesAgreesWithTheTermByTermSums)
{
    for (const int64_t n : {int64_t{1000002}, int64_t{3000000}}) {
        double a1 = 0, a2 = 0;
        for (int64_t i = 1; i < n; ++i) {
            a1 += 1.0 / static_cast<double>(i);
            a2 += 1.0 / (static_cast<double>(i) * static_cast<double>(i));
        }
        const double nn = static_cast<double>(n), S = 40, k = 9.5;
        const double b1 = (nn + 1) / (3 * (nn - 1)), b2 = 2 * (nn * nn + nn + 3) / (9 * nn * (nn - 1));
        const double c1 = b1 - 1 / a1, c2 = b2 - (nn + 2) / (a1 * nn) + a2 / (a1 * a1);
        const double e1 = c1 / a1, e2 = c2 / (a1 * a1 + a2);
        const double expected = (k - S / a1) / std::sqrt(e1 * S + e2 * S * (S - 1));
        const auto d = TajimasD(n, 40, k);
        ASSERT_TRUE(d.has_value());
        EXPECT_NEAR(*d, expected, 1e-9 * std::fabs(expected)) << n;
    }
}

TEST(PopulationStatistics, TranslatedDataFileGivesFiguresPerSiteOfItsAlignment)
{
    // gisaid60: 1,500 columns of which the data file keeps 92. Read once as FASTA and once as
    // the data file it was translated to, the figures are those of the 1,500 sites.
    TempDir dir;
    WriteFileBytes(dir.file("g.fasta"), ReadFileBytes(DataPath("modern/gisaid60.fasta")));
    platform::Recorder recorder;
    std::vector<std::vector<PopulationStatisticsRow>> tables;
    for (const char* name : {"g.fasta", "g.rdf"}) {
        SCOPED_TRACE(name);
        Trdf_DataSet data;
        PopulationInput read;
        ASSERT_TRUE(ReadPopulationData(dir.file(name), data, read));
        EXPECT_EQ(data.CharacterCount(), 92);
        EXPECT_EQ(read.AlignmentSites, 1500);
        PopulationOptions options;
        options.ConstantSitesOutside = read.ConstantSitesOutside;
        options.AlignmentSites = read.AlignmentSites;
        options.Permutations = 0;
        const PopulationStatistics s = ComputePopulationStatistics(data, false, nullptr, options);
        EXPECT_EQ(s.SitesInFile, 1500);
        EXPECT_NEAR(*s.NucleotideDiversity, 0.00566817, 1e-8);
        tables.push_back(PopulationStatisticsRows(s));
    }
    EXPECT_EQ(PopulationStatisticsText(tables[0]), PopulationStatisticsText(tables[1]));
    EXPECT_NE(PopulationStatisticsText(tables[1]).find("Per-site figures: per site of the alignment (1500 sites)\n"),
              std::string::npos);

    // After the data file lost a character, the counts no longer describe it: figures are per
    // character, and the table says so.
    Trdf_DataSet edited;
    PopulationInput read;
    ASSERT_TRUE(ReadPopulationData(dir.file("g.rdf"), edited, read));
    edited.DeleteCharacter(92);
    ASSERT_TRUE(edited.WriteToFile(dir.file("g.rdf"), true, true));
    ASSERT_TRUE(ReadPopulationData(dir.file("g.rdf"), edited, read));
    EXPECT_EQ(read.AlignmentSites, 0);
    EXPECT_EQ(read.ConstantSitesOutside, 0);
    const PopulationStatistics s = ComputePopulationStatistics(edited, false);
    EXPECT_NE(PopulationStatisticsText(PopulationStatisticsRows(s)).find(
                  "Per-site figures: per character of the data file\n"),
              std::string::npos);
}

TEST(PopulationStatistics, ReplacingTheDataFileOfAFastaFileAsksForTheStatistics)
{
    TempDir dir;
    WriteFileBytes(dir.file("a.fasta"), ">one\nACGT\n>two\nACTT\n>three\nAGGT\n");
    WriteFileBytes(dir.file("a.rdf"), "kept");
    platform::Recorder recorder;
    recorder.answers = {false};
    Trdf_DataSet data;
    PopulationInput read;
    EXPECT_FALSE(ReadPopulationData(dir.file("a.fasta"), data, read));
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text,
              "Warning: Translation of FASTA format into rdf format will overwrite the existing file a.rdf and any "
              "taxon information in this file. Enter YES to continue the statistics and overwrite the file, or NO to "
              "abort the translation and preserve the existing file (change this file name to avoid overwriting and "
              "data loss)");
    EXPECT_EQ(ReadFileBytes(dir.file("a.rdf")), "kept");
}
