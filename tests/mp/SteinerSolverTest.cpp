// The solver against a brute force on many small networks: every subset of Steiner nodes, the
// minimum spanning trees of the subgraph it induces with the terminals, and the union of the
// links of every minimum spanning tree over the subsets of optimal cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <set>

#include "calc/CalcTestData.h"
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/ResultFile.h"
#include "mp/Kestrum.h"
#include "mp/MpNetwork.h"
#include "mp/SteinerSolver.h"
#include "platform/Platform.h"

namespace {

struct BruteForce {
    bool connected = false;
    long long cost = 0;
    std::set<int> union_;
};

// A link (u, v) of cost w belongs to some minimum spanning tree of a connected graph exactly
// when u and v are not joined by links that are all cheaper than w.
BruteForce Brute(const SteinerGraph& g)
{
    std::vector<int> steiner;
    for (int v = 0; v < g.NodeCount; ++v)
        if (!g.Terminal[static_cast<size_t>(v)])
            steiner.push_back(v);
    BruteForce best;
    best.cost = -1;
    const int terminals = static_cast<int>(std::count(g.Terminal.begin(), g.Terminal.end(), true));
    for (unsigned mask = 0; mask < (1u << steiner.size()); ++mask) {
        std::vector<char> in(g.Terminal.begin(), g.Terminal.end());
        for (size_t k = 0; k < steiner.size(); ++k)
            if (mask & (1u << k))
                in[static_cast<size_t>(steiner[k])] = 1;
        std::vector<int> order;
        for (int e = 0; e < static_cast<int>(g.Edges.size()); ++e)
            if (in[static_cast<size_t>(g.Edges[e].From)] && in[static_cast<size_t>(g.Edges[e].To)])
                order.push_back(e);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return g.Edges[a].Cost < g.Edges[b].Cost; });
        std::vector<int> parent(static_cast<size_t>(g.NodeCount));
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](int x) {
            while (parent[x] != x)
                x = parent[x] = parent[parent[x]];
            return x;
        };
        long long cost = 0;
        int joins = 0;
        std::set<int> inSomeMst;
        // Kruskal by groups of equal cost: a link is in some MST when its ends are apart before
        // its group is joined.
        for (size_t i = 0; i < order.size();) {
            size_t j = i;
            while (j < order.size() && g.Edges[order[j]].Cost == g.Edges[order[i]].Cost)
                ++j;
            for (size_t k = i; k < j; ++k)
                if (find(g.Edges[order[k]].From) != find(g.Edges[order[k]].To))
                    inSomeMst.insert(order[k]);
            for (size_t k = i; k < j; ++k) {
                const int a = find(g.Edges[order[k]].From), b = find(g.Edges[order[k]].To);
                if (a != b) {
                    parent[a] = b;
                    cost += g.Edges[order[k]].Cost;
                    ++joins;
                }
            }
            i = j;
        }
        const int nodes = terminals + __builtin_popcount(mask);
        if (joins != nodes - 1)
            continue;  // this subset is not connected
        if (best.cost < 0 || cost < best.cost) {
            best.cost = cost;
            best.union_.clear();
        }
        if (cost == best.cost)
            best.union_.insert(inSomeMst.begin(), inSomeMst.end());
    }
    best.connected = best.cost >= 0;
    return best;
}

void Compare(const SteinerGraph& g, const std::string& what)
{
    const BruteForce brute = Brute(g);
    for (SteinerMode mode : {SteinerMode::OneTree, SteinerMode::Union, SteinerMode::UnionAndTrees, SteinerMode::Heuristic}) {
        SCOPED_TRACE(what + " mode " + std::to_string(static_cast<int>(mode)));
        const SteinerResult r = SolveSteiner(g, mode);
        ASSERT_EQ(r.Connected, brute.connected);
        if (!brute.connected)
            continue;
        ASSERT_FALSE(r.Trees.empty());
        for (const auto& tree : r.Trees) {
            EXPECT_TRUE(IsSteinerTree(g, tree));
            if (mode == SteinerMode::Heuristic)
                EXPECT_GE(EdgeSetCost(g, tree), brute.cost);
            else
                EXPECT_EQ(EdgeSetCost(g, tree), brute.cost);
        }
        if (mode == SteinerMode::Heuristic) {
            EXPECT_LE(r.Statistics.LowerBound, brute.cost);
            EXPECT_EQ(r.Cost, EdgeSetCost(g, r.Trees[0]));
            continue;
        }
        EXPECT_TRUE(r.Optimal);
        EXPECT_EQ(r.Cost, brute.cost);
        if (mode == SteinerMode::OneTree)
            continue;
        EXPECT_EQ(std::set<int>(r.Union.begin(), r.Union.end()), brute.union_);
        if (mode == SteinerMode::UnionAndTrees) {
            std::set<int> covered;
            for (const auto& tree : r.Trees)
                covered.insert(tree.begin(), tree.end());
            EXPECT_EQ(covered, brute.union_);
        }
    }
}

SteinerGraph RandomGraph(std::mt19937& rng, int maxCost)
{
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    SteinerGraph g;
    g.NodeCount = number(2, 16);
    for (int v = 0; v < g.NodeCount; ++v)
        g.Terminal.push_back(number(0, 99) < 40);
    g.Terminal[0] = true;
    // A random spanning tree (connected) plus extra links, sometimes parallel ones; a few
    // graphs stay disconnected.
    const bool connected = number(0, 9) > 0;
    for (int v = 1; v < g.NodeCount; ++v)
        if (connected || number(0, 3) > 0)
            g.Edges.push_back({number(0, v - 1), v, number(1, maxCost)});
    const int extra = number(0, 2 * g.NodeCount);
    for (int k = 0; k < extra; ++k) {
        const int a = number(0, g.NodeCount - 1), b = number(0, g.NodeCount - 1);
        if (a != b)
            g.Edges.push_back({a, b, number(1, maxCost)});
    }
    return g;
}

TEST(SteinerSolver, MatchesBruteForceOnRandomNetworks)
{
    std::mt19937 rng(20261215);
    for (int round = 0; round < 400; ++round) {
        // Few distinct costs make many ties, hence many shortest trees.
        const SteinerGraph g = RandomGraph(rng, round % 2 == 0 ? 3 : 20);
        Compare(g, "random network " + std::to_string(round));
        if (HasFatalFailure())
            return;
    }
}

TEST(SteinerSolver, TrivialNetworks)
{
    SteinerGraph one;
    one.NodeCount = 2;
    one.Terminal = {true, false};
    one.Edges = {{0, 1, 5}};
    const SteinerResult r = SolveSteiner(one, SteinerMode::UnionAndTrees);
    EXPECT_TRUE(r.Connected);
    EXPECT_EQ(r.Cost, 0);
    EXPECT_TRUE(r.Union.empty());

    SteinerGraph apart;
    apart.NodeCount = 4;
    apart.Terminal = {true, false, true, true};
    apart.Edges = {{0, 1, 1}, {2, 3, 1}};
    EXPECT_FALSE(SolveSteiner(apart, SteinerMode::OneTree).Connected);
}

// Median-joining networks of random data sets, through the result file as kestrum reads it.
TEST(SteinerSolver, MatchesBruteForceOnMedianJoiningNetworks)
{
    platform::Recorder recorder;
    std::mt19937 rng(1312);
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TempDir dir;
    int compared = 0;
    for (int round = 0; round < 120; ++round) {
        const int characters = number(4, 14);
        const int taxa = number(4, 12);
        std::vector<TestTaxon> list;
        std::string root(static_cast<size_t>(characters), 'A');
        for (int t = 0; t < taxa; ++t) {
            std::string s = t == 0 ? root : list[static_cast<size_t>(number(0, t - 1))].states;
            for (int m = number(1, 3); m > 0; --m)
                s[static_cast<size_t>(number(0, characters - 1))] = "ACGT"[number(0, 3)];
            list.push_back({"t" + std::to_string(t + 1), s, number(1, 3)});
        }
        std::vector<int> weights;
        for (int c = 0; c < characters; ++c)
            weights.push_back(round % 3 == 0 ? number(1, 4) * 5 : 10);
        const std::string rdf = WriteTestRdf(dir, "r" + std::to_string(round) + ".rdf", list, weights);
        Trdf_DataSet data;
        MJInput input;
        ASSERT_TRUE(LoadMedianJoiningData(rdf, data, input));
        MJParameters parameters;
        parameters.Epsilon = round % 2 == 0 ? 0 : 10 * number(1, 3);
        const MJResult mj = CalculateMedianJoining(data, parameters, input.BinaryData, input.AminoData);
        if (mj.Outcome != MJOutcome::Calculated || mj.LinkCount() == 0)
            continue;
        const ResultFileContent content =
            MedianJoiningResultFile(data, mj, parameters, input.BinaryData, input.AminoData, rdf);
        MpNetwork network;
        std::string error;
        ASSERT_TRUE(ParseMpNetwork(ResultFileLines(content), network, error)) << error;
        if (network.Nodes.size() - static_cast<size_t>(network.TerminalCount()) > 13)
            continue;
        Compare(SteinerGraphOf(network), "median-joining network " + std::to_string(round));
        ++compared;
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(compared, 60);
}

}  // namespace
