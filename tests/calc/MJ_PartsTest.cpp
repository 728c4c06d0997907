// The fast parts of the engine on a real-sized node set: feasible links against a path search
// per pair, and the combination search independent of how its work is cut up.
#include <gtest/gtest.h>

#include "calc/MJ_Combinations.h"
#include "calc/MJ_DistanceTable.h"
#include "calc/MJ_FeasibleLinks.h"
#include "calc/MJ_Input.h"
#include "calc/MJ_NodeSpace.h"
#include "common/TestSupport.h"
#include "platform/Platform.h"

namespace {

struct Nodes {
    Trdf_DataSet data;
    MJNodeSpace space;
    std::unique_ptr<MJDistanceTable> distances;
    int minCharWeight = 10;
};

void LoadNodes(const char* file, Nodes& n)
{
    platform::Recorder quiet;
    MJInput input;
    ASSERT_TRUE(LoadMedianJoiningData(DataPath(file), n.data, input));
    n.data.MarkIdenticalTaxa();
    std::vector<int> distinct;
    for (int i = 1; i <= n.data.SequenceCount(); ++i)
        if (n.data.Sequence(i).Active)
            distinct.push_back(i);
    n.space.Build(n.data, distinct, NodeSpaceOptions{});
    n.distances = std::make_unique<MJDistanceTable>(n.space);
    n.distances->Rebuild();
}

// Feasible by a breadth-first search for a chain of steps shorter than d - epsilon.
bool FeasibleBySearch(const MJDistanceTable& d, size_t a, size_t b, int64_t eps, int64_t mcw)
{
    const int64_t D = static_cast<int64_t>(d(a, b)) - eps;
    if (D <= mcw)
        return true;
    std::vector<char> seen(d.Size(), 0);
    std::vector<size_t> queue{a};
    seen[a] = 1;
    for (size_t q = 0; q < queue.size(); ++q)
        for (size_t i = 0; i < d.Size(); ++i)
            if (!seen[i] && static_cast<int64_t>(d(i, queue[q])) < D) {
                if (i == b)
                    return false;
                seen[i] = 1;
                queue.push_back(i);
            }
    return true;
}

}  // namespace

TEST(MedianJoiningParts, FeasibleLinksMatchPathSearch)
{
    Nodes n;
    LoadNodes("sim/sim_small_collapsed.rdf", n);
    const size_t count = n.space.NodeCount();
    ASSERT_GT(count, 40u);
    FeasibleLinkFinder finder;
    for (int64_t eps : {0, 5, 10, 20, 35}) {
        for (int64_t maxLength : {20000, 60}) {
            FeasibleLinkQuery q;
            q.observedCount = count - 10;  // the last ten play median vectors
            q.medianLinks = true;
            q.observedLinks = true;
            q.epsilon = eps;
            q.minCharWeight = n.minCharWeight;
            q.maxLinkLength = maxLength;
            const auto links = finder.Find(*n.distances, q);
            std::vector<FeasiblePair> expected;
            for (size_t a = 0; a < count; ++a)
                for (size_t b = a + 1; b < count; ++b)
                    if ((*n.distances)(a, b) <= eps + maxLength && FeasibleBySearch(*n.distances, a, b, eps, n.minCharWeight))
                        expected.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), (*n.distances)(a, b)});
            ASSERT_EQ(links.size(), expected.size()) << "epsilon " << eps << " bound " << maxLength;
            for (size_t k = 0; k < links.size(); ++k) {
                EXPECT_EQ(links[k].a, expected[k].a);
                EXPECT_EQ(links[k].b, expected[k].b);
                EXPECT_EQ(links[k].distance, expected[k].distance);
            }
            // Only the median-vector pairs, then only the observed ones.
            q.observedLinks = false;
            for (const auto& l : finder.Find(*n.distances, q))
                EXPECT_GE(l.b, q.observedCount);
            q.observedLinks = true;
            q.medianLinks = false;
            for (const auto& l : finder.Find(*n.distances, q))
                EXPECT_LT(l.b, q.observedCount);
        }
    }
}

TEST(MedianJoiningParts, CombinationSearchIndependentOfWorkSplit)
{
    Nodes n;
    LoadNodes("sim/sim_small_collapsed.rdf", n);
    FeasibleLinkFinder finder;
    FeasibleLinkQuery q;
    q.observedCount = n.space.NodeCount();
    q.observedLinks = true;
    q.epsilon = 10;
    q.minCharWeight = n.minCharWeight;
    q.maxLinkLength = 20000;
    const auto links = finder.Find(*n.distances, q);
    ASSERT_GT(links.size(), 100u);
    for (bool greedy : {false, true}) {
        CombinationCriterion c;
        c.greedyFHP = greedy;
        c.epsilon = 10;
        c.minCharWeight = n.minCharWeight;
        const CombinationSearch whole = FindCombinations(n.space, *n.distances, links, c);
        ASSERT_FALSE(whole.Combinations.empty());
        for (CombinationWorkSplit split : {CombinationWorkSplit{1, 1}, CombinationWorkSplit{97, 3}}) {
            const CombinationSearch cut = FindCombinations(n.space, *n.distances, links, c, {}, split);
            EXPECT_EQ(cut.BestCost, whole.BestCost);
            EXPECT_EQ(cut.BestCentre, whole.BestCentre);
            EXPECT_EQ(cut.BestLength, whole.BestLength);
            ASSERT_EQ(cut.Combinations.size(), whole.Combinations.size());
            for (size_t k = 0; k < cut.Combinations.size(); ++k) {
                const auto& x = cut.Combinations[k];
                const auto& y = whole.Combinations[k];
                EXPECT_TRUE(x.U == y.U && x.V == y.V && x.W == y.W && x.Candidate == y.Candidate && x.Cost == y.Cost &&
                            x.CentreDistance == y.CentreDistance && x.LinkLength == y.LinkLength)
                    << "combination " << k;
            }
        }
    }
}
