#pragma once
// Shortest (Steiner) trees in a network: the minimum-cost subtrees that connect every terminal.
//
// Exact work (one shortest tree; the union of all shortest trees, and shortest trees that cover
// it) runs in three stages:
//   1. reductions that keep every shortest tree: cheaper parallel links, Steiner nodes of
//      degree one and two, terminal leaves (their link is in every tree), links longer than a
//      path between their ends;
//   2. the reduced network split into its biconnected parts (a part's terminals: its own and the
//      cut nodes beyond which terminals lie), each part solved on its own by
//      branch and bound, bounded below by dual ascent on the directed
//      cut formulation (rooted at a terminal) and above by a shortest-path heuristic with
//      minimum-spanning-tree improvement; reduced costs of the dual remove links and nodes
//      that cannot lie on a tree within the bound;
//   3. for the union: every link that survives the reduced-cost test with the optimum as the
//      bound and lies on no shortest tree found so far is forced (cost zero, both ends made
//      terminals) and the forced problem is searched for a tree within the optimum. A link is
//      in the union exactly when such a tree exists; every tree found adds its links.
// Costs are positive whole numbers (a link of cost zero would let trees carry free branches, and
// the union would depend on whether those count), so "within the bound" and "better than" are exact comparisons.
#include <functional>
#include <string>
#include <vector>

struct SteinerGraph {
    struct Edge {
        int From = 0;
        int To = 0;
        long long Cost = 0;
    };
    int NodeCount = 0;
    std::vector<bool> Terminal;  // NodeCount entries
    std::vector<Edge> Edges;
};

enum class SteinerMode {
    Heuristic = 1,      // one near-optimal tree, with a proven lower bound
    OneTree = 2,        // one shortest tree
    Union = 3,          // the union of all shortest trees (and the trees that were found)
    UnionAndTrees = 4,  // the union and shortest trees that together cover exactly the union
};

struct SteinerStatistics {
    int Nodes = 0, Edges = 0, Terminals = 0;                 // the network
    int ReducedNodes = 0, ReducedEdges = 0, ReducedTerminals = 0;  // after the reductions
    long long LowerBound = 0;                                // proven lower bound on the optimum
    long long SearchNodes = 0;                               // branch-and-bound nodes
    int CandidateEdges = 0;                                  // union tests that needed a search
};

struct SteinerResult {
    bool Connected = true;   // false: the terminals lie in more than one component
    long long Cost = 0;      // cost of the (first) tree
    bool Optimal = false;    // Cost is proven optimal
    std::vector<std::vector<int>> Trees;  // edge indices, sorted; the first is the best tree
    std::vector<int> Union;               // edge indices, sorted (modes 3 and 4; else the tree)
    SteinerStatistics Statistics;
};

using SteinerProgress = std::function<void(const std::string& line)>;

SteinerResult SolveSteiner(const SteinerGraph& graph, SteinerMode mode, const SteinerProgress& progress = {});

// Cost of a set of edges, and whether they form a tree that spans every terminal
// (tests and checks of results).
long long EdgeSetCost(const SteinerGraph& graph, const std::vector<int>& edges);
bool IsSteinerTree(const SteinerGraph& graph, const std::vector<int>& edges);
