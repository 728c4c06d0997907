#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "diagram/DiagramBuilder.h"
#include "tools/Zeitschaetzung.h"

namespace {

std::vector<std::string> Mutations(int n)
{
    std::vector<std::string> m;
    for (int i = 1; i <= n; ++i)
        m.push_back(std::to_string(i));
    return m;
}

std::vector<DescendantEntry> Choose(std::initializer_list<int> nodes)
{
    std::vector<DescendantEntry> d;
    for (int n : nodes) {
        DescendantEntry e;
        e.Node = n;
        d.push_back(e);
    }
    return d;
}

std::vector<int> PathLinks(const DescendantEntry& e)
{
    std::vector<int> links;
    for (const auto& p : e.Path)
        links.push_back(p.Link);
    return links;
}

// A (frequency 2) -1- B (median vector, 0) -3- C (3).
TNetwork_Diagramm ChainNetwork()
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 2), MakeNode("mv   1", 10, 0, 0), MakeNode("C", 20, 0, 3)};
    d.Links = {MakeLink("A", "mv   1", Mutations(1)), MakeLink("mv   1", "C", Mutations(3))};
    return d;
}

}  // namespace

TEST(TimeEstimate, WorkedExampleWithTheMedianVectorChosen)
{
    TNetwork_Diagramm d = ChainNetwork();
    auto descendants = Choose({2, 3});
    const TimeEstimate e = EstimateTime(d, 1, descendants);
    EXPECT_EQ(e.Individuals, 5);
    EXPECT_EQ(e.Mutations, 12);
    EXPECT_EQ(e.SquareSum, 36);
    EXPECT_EQ(descendants[0].Distance, 1);
    EXPECT_EQ(descendants[1].Distance, 4);
    EXPECT_EQ(PathLinks(descendants[1]), (std::vector<int>{1, 2}));
    EXPECT_EQ(TimeEstimateLines(e, DefaultMutationRate),
              (std::vector<std::string>{"Age in mutations (rho statistic): 2.4", "Age in years: 48432 years",
                                        "Standard deviation (sigma): 1.2", "Standard deviation in years: 24216 years"}));
}

TEST(TimeEstimate, AnUnchosenLinkWithoutSharingDescendantsStaysOutOfSigma)
{
    TNetwork_Diagramm d = ChainNetwork();
    auto descendants = Choose({3});
    const TimeEstimate e = EstimateTime(d, 1, descendants);
    EXPECT_EQ(MutationsText(e.Rho), "2.4");
    EXPECT_EQ(e.SquareSum, 27);
    EXPECT_NEAR(static_cast<double>(e.Sigma), std::sqrt(27.0 / 25.0), 1e-15);
    EXPECT_EQ(MutationsText(e.Sigma), "1.0392");
    EXPECT_EQ(YearsText(e.Sigma, DefaultMutationRate), "20971.6712 years");
    // The rate only scales the years.
    EXPECT_EQ(YearsText(e.Rho, 1000), "2400 years");
}

TEST(TimeEstimate, SharedLinkCountsWithAllIndividualsBeyondIt)
{
    // A -2- M, M -1- D1 (1), M -1- D2 (2): Q = 3^2*2 + 1^2*1 + 2^2*1 = 23.
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 1), MakeNode("mv   1", 0, 0, 0), MakeNode("D1", 0, 0, 1), MakeNode("D2", 0, 0, 2)};
    d.Links = {MakeLink("A", "mv   1", Mutations(2)), MakeLink("mv   1", "D1", Mutations(1)),
               MakeLink("D2", "mv   1", Mutations(1))};
    auto descendants = Choose({3, 4});
    const TimeEstimate e = EstimateTime(d, 1, descendants);
    EXPECT_EQ(e.SquareSum, 23);
    EXPECT_EQ(e.Individuals, 4);
    EXPECT_EQ(e.Mutations, 3 + 6);
    EXPECT_TRUE(descendants[1].Path[0].Counted);  // taken with D1
    EXPECT_FALSE(descendants[0].Path[0].Counted);
    // Every link below the ancestor once when the whole cluster is chosen.
    auto all = Choose({2, 3, 4});
    EXPECT_EQ(EstimateTime(d, 1, all).SquareSum, 23);
}

TEST(TimeEstimate, TiesPreferAChosenNodeThenTheOneFoundFirst)
{
    // Two routes of two mutations from A to C, through M2 (found first: link 1) or M1.
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 1), MakeNode("mv   1", 0, 0, 0), MakeNode("mv   2", 0, 0, 0), MakeNode("C", 0, 0, 1)};
    d.Links = {MakeLink("A", "mv   2", Mutations(1)), MakeLink("A", "mv   1", Mutations(1)),
               MakeLink("mv   1", "C", Mutations(1)), MakeLink("mv   2", "C", Mutations(1))};

    auto onlyC = Choose({4});
    ShortestPaths(d, 1, onlyC);
    EXPECT_EQ(PathLinks(onlyC[0]), (std::vector<int>{1, 4}));

    auto throughM1 = Choose({2, 4});
    ShortestPaths(d, 1, throughM1);
    EXPECT_EQ(throughM1[1].Distance, 2);
    EXPECT_EQ(PathLinks(throughM1[1]), (std::vector<int>{2, 3}));
    EXPECT_TRUE(OnDescendantPath(throughM1, 3));
    EXPECT_FALSE(OnDescendantPath(throughM1, 4));
    EXPECT_FALSE(OnDescendantPath(throughM1, 1));
}

TEST(TimeEstimate, OnlyActiveLinksCarryPathsAndUnreachedNodesCountWithDistanceZero)
{
    TNetwork_Diagramm d = ChainNetwork();
    d.Links.push_back(MakeLink("A", "C", Mutations(1)));  // a shortcut, hidden below
    auto shortcut = Choose({3});
    ShortestPaths(d, 1, shortcut);
    EXPECT_EQ(shortcut[0].Distance, 1);

    d.Link(3).Active = false;
    d.Link(2).Active = false;
    auto unreached = Choose({3});
    const TimeEstimate e = EstimateTime(d, 1, unreached);
    EXPECT_EQ(unreached[0].Distance, 0);
    EXPECT_EQ(unreached[0].PathLength, 0);
    EXPECT_EQ(e.Individuals, 5);
    EXPECT_EQ(e.Rho, 0);
    EXPECT_EQ(e.Sigma, 0);
}

TEST(TimeEstimate, NoIndividualsGiveZero)
{
    TNetwork_Diagramm d = ChainNetwork();
    d.Taxon(1).Frequency = 0;
    auto descendants = Choose({2});
    const TimeEstimate e = EstimateTime(d, 1, descendants);
    EXPECT_EQ(e.Individuals, 0);
    EXPECT_EQ(MutationsText(e.Rho), "0");
    EXPECT_EQ(YearsText(e.Sigma, DefaultMutationRate), "0 years");
}

TEST(TimeEstimate, DistancesAreShortestOnRandomNetworks)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const int nodes = 2 + static_cast<int>(random() % 12);
        TNetwork_Diagramm d;
        for (int i = 1; i <= nodes; ++i)
            d.Taxa.push_back(MakeNode("n" + std::to_string(i), 0, 0, static_cast<int>(random() % 4)));
        const int links = static_cast<int>(random() % (2 * nodes + 1));
        for (int l = 0; l < links; ++l) {
            const int a = 1 + static_cast<int>(random() % nodes), b = 1 + static_cast<int>(random() % nodes);
            if (a == b)
                continue;
            d.Links.push_back(MakeLink(d.Taxon(a).Name, d.Taxon(b).Name, Mutations(static_cast<int>(random() % 4))));
            d.Links.back().Active = random() % 5 != 0;
        }
        // Floyd-Warshall over the active links.
        const int inf = 1 << 20;
        std::vector<std::vector<int>> dist(static_cast<size_t>(nodes + 1), std::vector<int>(static_cast<size_t>(nodes + 1), inf));
        for (int i = 1; i <= nodes; ++i)
            dist[static_cast<size_t>(i)][static_cast<size_t>(i)] = 0;
        for (const auto& l : d.Links) {
            if (!l.Active)
                continue;
            const size_t a = static_cast<size_t>(FindNodeByName(d, l.Taxon1)), b = static_cast<size_t>(FindNodeByName(d, l.Taxon2));
            dist[a][b] = dist[b][a] = std::min(dist[a][b], l.MutationCount());
        }
        for (size_t k = 1; k <= static_cast<size_t>(nodes); ++k)
            for (size_t i = 1; i <= static_cast<size_t>(nodes); ++i)
                for (size_t j = 1; j <= static_cast<size_t>(nodes); ++j)
                    dist[i][j] = std::min(dist[i][j], dist[i][k] + dist[k][j]);

        std::vector<DescendantEntry> all;
        for (int i = 2; i <= nodes; ++i)
            all.push_back(Choose({i})[0]);
        const TimeEstimate e = EstimateTime(d, 1, all);
        int64_t individuals = d.Taxon(1).Frequency, mutations = 0;
        for (const auto& entry : all) {
            const int expected = dist[1][static_cast<size_t>(entry.Node)];
            ASSERT_EQ(entry.Distance, expected == inf ? 0 : expected) << "round " << round << " node " << entry.Node;
            // The path is a walk from the ancestor over active links adding up to the distance.
            std::string at = d.Taxon(1).Name;
            int sum = 0;
            for (const auto& step : entry.Path) {
                const LinkType& l = d.Link(step.Link);
                ASSERT_TRUE(l.Active);
                ASSERT_TRUE(l.Taxon1 == at || l.Taxon2 == at);
                at = l.Taxon1 == at ? l.Taxon2 : l.Taxon1;
                sum += l.MutationCount();
            }
            if (!entry.Path.empty()) {
                EXPECT_EQ(at, d.Taxon(entry.Node).Name);
            }
            EXPECT_EQ(sum, entry.Distance);
            individuals += d.Taxon(entry.Node).Frequency;
            mutations += int64_t{d.Taxon(entry.Node).Frequency} * entry.Distance;
        }
        EXPECT_EQ(e.Individuals, individuals);
        EXPECT_EQ(e.Mutations, mutations);
    }
}

TEST(TimeEstimate, CompleteNetworkHidesOnlyEquivalentTaxa)
{
    TNetwork_Diagramm d = ChainNetwork();
    d.Taxa.push_back(MakeNode("E", 0, 0, 1));
    d.EquivalentTaxa.push_back({"C", "E"});
    for (auto& t : d.Taxa)
        t.Active = false;
    d.Link(2).Active = false;
    ShowCompleteNetwork(d);
    EXPECT_TRUE(d.Taxon(1).Active && d.Taxon(2).Active && d.Taxon(3).Active);
    EXPECT_FALSE(d.Taxon(4).Active);
    EXPECT_TRUE(d.Link(2).Active);
}
