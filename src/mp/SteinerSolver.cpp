/*
 * Finds shortest trees that join all terminals of a weighted graph. SolveSteiner checks that the
 * terminals are connected, shrinks the graph with Reduction, copies what is left into a compact
 * Instance, splits that into biconnected blocks and solves each with solveCore. There dualAscent
 * gives lower bounds, heuristicTree gives trees, and branchAndBound closes the gap between them.
 * Edge numbers change at each stage, so results travel back from block to instance to reduced link
 * to graph edge, the last step through Expansion. EdgeSetCost and IsSteinerTree stand apart and
 * examine an edge set against the graph alone.
 */
#include "mp/SteinerSolver.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>
#include <numeric>
#include <queue>
#include <set>
#include <utility>

namespace {

// A quarter of the type's range, so that the sum of two values below it cannot overflow.
constexpr long long kInfinite = LLONG_MAX / 4;

// Saturating sum: infinity plus anything stays infinity, so unreachable nodes keep one fixed value
// instead of creeping upwards.
long long add(long long a, long long b) { return (a >= kInfinite || b >= kInfinite) ? kInfinite : a + b; }

// ---------------------------------------------------------------------------------------------
// Stage 1: reductions. A reduced link stands for one or more equally cheap paths of original
// links (its alternatives); a contracted link lies on every shortest tree.

using Path = std::vector<int>;            // original edge indices
using Alternatives = std::vector<Path>;   // equally cheap ways of realising one link

// Limits the combinations made when two links are joined at a node: 8 by 8 alternatives give 64
// and are joined, 8 by 9 would give 72 and stay two links. Merging parallel links is not held to
// this limit.
constexpr size_t kMaxAlternatives = 64;

// The cost is that of each alternative alone, not of all together. other(x) expects x to be one of
// the two ends and otherwise returns u.
struct WorkEdge {
    int u = 0, v = 0;
    long long cost = 0;
    bool alive = true;
    Alternatives alternatives;
    int other(int x) const { return x == u ? v : u; }
};

// The working graph of the first stage. Links are only appended or marked dead, never erased, so
// an edge number stays valid after run() and Expansion can still look up its alternatives.
struct Reduction {
    int n = 0;
    std::vector<char> terminal, alive;
    std::vector<WorkEdge> edges;
    std::vector<std::vector<int>> incident;  // may hold dead edges; filtered on use
    std::vector<Alternatives> fixed;         // contracted links
    long long fixedCost = 0;
    int terminals = 0;

    // Clears dead links out of the node's list and returns a copy, so that callers may kill or add
    // links while they walk through it.
    std::vector<int> liveIncident(int x)
    {
        std::vector<int> out;
        auto& list = incident[static_cast<size_t>(x)];
        list.erase(std::remove_if(list.begin(), list.end(), [&](int e) { return !edges[static_cast<size_t>(e)].alive; }),
                   list.end());
        out = list;
        return out;
    }
    // The push_back can move the whole edge vector, so references obtained from edge() must not be
    // used after this call.
    int addEdge(int u, int v, long long cost, Alternatives alternatives)
    {
        WorkEdge e;
        e.u = u;
        e.v = v;
        e.cost = cost;
        e.alternatives = std::move(alternatives);
        edges.push_back(std::move(e));
        const int id = static_cast<int>(edges.size()) - 1;
        incident[static_cast<size_t>(u)].push_back(id);
        incident[static_cast<size_t>(v)].push_back(id);
        return id;
    }
    WorkEdge& edge(int e) { return edges[static_cast<size_t>(e)]; }

    // Parallel links: a dearer one lies on no shortest tree; equally cheap ones are alternatives.
    bool mergeParallel(int x)
    {
        bool changed = false;
        std::map<int, int> byNeighbour;
        for (int e : liveIncident(x)) {
            const int y = edge(e).other(x);
            // The first link to a neighbour is kept and later ones are measured against it. With
            // costs 5, 5 and 3 the second link joins the alternatives of the first, then the third
            // replaces them both.
            auto [it, added] = byNeighbour.emplace(y, e);
            if (added)
                continue;
            WorkEdge& kept = edge(it->second);
            WorkEdge& now = edge(e);
            changed = true;
            if (now.cost < kept.cost) {
                kept.alive = false;
                // Further links to this neighbour must now be compared with the cheaper one.
                it->second = e;
            } else if (now.cost > kept.cost) {
                now.alive = false;
            } else {
                for (auto& p : now.alternatives)
                    kept.alternatives.push_back(std::move(p));
                now.alive = false;
            }
        }
        return changed;
    }

    // Simplifies the surroundings of one node by its number of live links and tells whether
    // anything changed. A Steiner node can vanish or be bridged; a terminal can be merged into its
    // only neighbour.
    bool degreeTests(int x)
    {
        if (!alive[static_cast<size_t>(x)])
            return false;
        const std::vector<int> inc = liveIncident(x);
        if (!terminal[static_cast<size_t>(x)]) {
            if (inc.empty()) {
                alive[static_cast<size_t>(x)] = false;
                return true;
            }
            // The cost must be positive: a leaf on a link of cost zero can hang on a shortest tree
            // without making it longer, so dropping it would lose links of the union.
            if (inc.size() == 1 && edge(inc[0]).cost > 0) {
                edge(inc[0]).alive = false;
                alive[static_cast<size_t>(x)] = false;
                return true;
            }
            if (inc.size() == 2 && edge(inc[0]).cost > 0 && edge(inc[1]).cost > 0) {
                WorkEdge& a = edge(inc[0]);
                WorkEdge& b = edge(inc[1]);
                const int y = a.other(x), z = b.other(x);
                if (y == z) {  // x would be a leaf of any tree through it
                    a.alive = b.alive = false;
                    alive[static_cast<size_t>(x)] = false;
                    return true;
                }
                // Returning false matters here: the node stays as it is, and reporting a change
                // would keep run() going for ever.
                if (a.alternatives.size() * b.alternatives.size() > kMaxAlternatives)
                    return false;
                // Each way of crossing the first link is combined with each way of crossing the
                // second: 2 and 3 alternatives give 6 paths, all of the same summed cost.
                Alternatives merged;
                for (const Path& p : a.alternatives)
                    for (const Path& q : b.alternatives) {
                        Path r = p;
                        r.insert(r.end(), q.begin(), q.end());
                        merged.push_back(std::move(r));
                    }
                // Taken before addEdge, after which the references a and b may no longer be valid.
                const long long cost = a.cost + b.cost;
                a.alive = b.alive = false;
                alive[static_cast<size_t>(x)] = false;
                addEdge(y, z, cost, std::move(merged));
                return true;
            }
            return false;
        }
        // The only link of a terminal lies on every tree as long as another terminal has to be
        // reached. It is booked as fixed and its far end takes over the role of terminal. With a
        // single terminal left no link is needed, hence the test for two.
        if (terminals >= 2 && inc.size() == 1) {
            WorkEdge& e = edge(inc[0]);
            const int y = e.other(x);
            fixed.push_back(e.alternatives);
            fixedCost += e.cost;
            e.alive = false;
            alive[static_cast<size_t>(x)] = false;
            terminal[static_cast<size_t>(x)] = 0;
            // If the neighbour was a terminal already, two become one and the count drops;
            // otherwise the role just moves and the count stays.
            if (terminal[static_cast<size_t>(y)])
                --terminals;
            terminal[static_cast<size_t>(y)] = 1;
            return true;
        }
        return false;
    }

    // A link dearer than some path between its ends lies on no shortest tree.
    bool longEdgeTest()
    {
        // Runs a Dijkstra search from each node, cut off at the cost of its dearest link to a
        // higher-numbered neighbour. Each link is thus tested once, from its lower end.
        bool changed = false;
        // Allocated once for all searches. Only the entries noted in touched are set back
        // afterwards, so a small search stays cheap in a large network.
        std::vector<long long> dist(static_cast<size_t>(n), kInfinite);
        std::vector<int> touched;
        for (int s = 0; s < n; ++s) {
            if (!alive[static_cast<size_t>(s)])
                continue;
            long long limit = 0;
            for (int e : liveIncident(s))
                if (edge(e).other(s) > s)
                    limit = std::max(limit, edge(e).cost);
            if (limit == 0)
                continue;
            using Item = std::pair<long long, int>;
            std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
            dist[static_cast<size_t>(s)] = 0;
            touched.push_back(s);
            queue.push({0, s});
            while (!queue.empty()) {
                auto [d, x] = queue.top();
                queue.pop();
                // Skips queue entries overtaken by a shorter distance, and nodes too far away to
                // undercut any link under test.
                if (d > dist[static_cast<size_t>(x)] || d >= limit)
                    continue;
                for (int e : incident[static_cast<size_t>(x)]) {
                    const WorkEdge& w = edges[static_cast<size_t>(e)];
                    if (!w.alive)
                        continue;
                    const int y = w.other(x);
                    const long long nd = d + w.cost;
                    if (nd < dist[static_cast<size_t>(y)] && nd < limit) {
                        if (dist[static_cast<size_t>(y)] == kInfinite)
                            touched.push_back(y);
                        dist[static_cast<size_t>(y)] = nd;
                        queue.push({nd, y});
                    }
                }
            }
            for (int e : liveIncident(s)) {
                WorkEdge& w = edge(e);
                const int y = w.other(s);
                // Strictly less is needed. With A-B and B-C at 3 each, a link A-C of 7 goes, but
                // one of 6 stays, because a shortest tree may use it just as well.
                if (y > s && dist[static_cast<size_t>(y)] < w.cost) {
                    w.alive = false;
                    changed = true;
                }
            }
            for (int t : touched)
                dist[static_cast<size_t>(t)] = kInfinite;
            touched.clear();
        }
        return changed;
    }

    // Repeats the merging and degree tests until they find nothing more, and only then tries the
    // costlier long-link test; if that removes a link, the cheap tests start again. The loop ends
    // because each change lowers the number of live links or nodes.
    void run()
    {
        bool changed = true;
        while (changed) {
            changed = false;
            for (int x = 0; x < n; ++x)
                if (alive[static_cast<size_t>(x)])
                    changed |= mergeParallel(x);
            for (int x = 0; x < n; ++x)
                changed |= degreeTests(x);
            if (!changed)
                changed = longEdgeTest();
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Stage 2: the reduced network as a compact instance, searched by branch and bound.

struct Instance {
    // Nodes and edges are plain indices into parallel arrays: terminal and nodeAlive per node; eu,
    // ev, cost and edgeAlive per edge. Removal only clears flags, so the numbers mean the same in
    // each copy made during the search, and an edge list found in one copy fits the others.
    int n = 0;
    std::vector<char> terminal, nodeAlive;
    std::vector<int> eu, ev;
    std::vector<long long> cost;
    std::vector<char> edgeAlive;
    std::vector<std::vector<std::pair<int, int>>> adjacency;  // (neighbour, edge), alive or not

    int edgeCount() const { return static_cast<int>(eu.size()); }
    // To be called once n, eu and ev are complete. Removing nodes or links and changing costs or
    // terminals needs no rebuild, since the lists hold only ends and edge numbers.
    void build()
    {
        adjacency.assign(static_cast<size_t>(n), {});
        for (int e = 0; e < edgeCount(); ++e) {
            adjacency[static_cast<size_t>(eu[static_cast<size_t>(e)])].push_back({ev[static_cast<size_t>(e)], e});
            adjacency[static_cast<size_t>(ev[static_cast<size_t>(e)])].push_back({eu[static_cast<size_t>(e)], e});
        }
    }
    bool live(int e) const { return edgeAlive[static_cast<size_t>(e)] != 0; }
    // Clearing the flag of a link hides it from both ends, so the neighbours' lists need no
    // change.
    void removeNode(int v)
    {
        nodeAlive[static_cast<size_t>(v)] = 0;
        for (auto [w, e] : adjacency[static_cast<size_t>(v)])
            edgeAlive[static_cast<size_t>(e)] = 0;
    }
    // Worked out afresh from the flags at each call, because the search turns Steiner nodes into
    // terminals. The order is ascending, which keeps the choice of roots and starts repeatable.
    std::vector<int> terminals() const
    {
        std::vector<int> out;
        for (int v = 0; v < n; ++v)
            if (terminal[static_cast<size_t>(v)] && nodeAlive[static_cast<size_t>(v)])
                out.push_back(v);
        return out;
    }
};

// Arcs: 2e runs eu -> ev, 2e + 1 runs ev -> eu.
inline int arcTail(const Instance& I, int a) { return (a & 1) ? I.ev[static_cast<size_t>(a >> 1)] : I.eu[static_cast<size_t>(a >> 1)]; }
inline int arcHead(const Instance& I, int a) { return (a & 1) ? I.eu[static_cast<size_t>(a >> 1)] : I.ev[static_cast<size_t>(a >> 1)]; }
// The arc from x along edge e.
inline int arcFrom(const Instance& I, int e, int x) { return I.eu[static_cast<size_t>(e)] == x ? 2 * e : 2 * e + 1; }

// The result of one dual ascent. The reduced costs belong to this root and to the links and
// terminals the instance had at that moment. An infeasible dual means that some terminal cannot be
// reached, and its bound is then infinite.
struct Dual {
    bool feasible = true;
    long long bound = 0;
    std::vector<long long> reduced;  // per arc
    int root = 0;
};

// Dual ascent (Wong): for a terminal that the root does not yet reach through arcs of reduced
// cost zero, the set W of nodes that reach it through such arcs is a directed cut separating it
// from the root; every arc entering W is made cheaper by the smallest reduced cost among them,
// and the bound grows by as much. The terminal whose cut has the fewest entering arcs goes
// first (small cuts give better bounds). The sum of the raises bounds every tree from below,
// and a tree costs at least the bound plus the reduced costs of its arcs.
Dual dualAscent(const Instance& I, int root)
{
    Dual d;
    d.root = root;
    const int arcs = 2 * I.edgeCount();
    // Both arcs of a live link begin with its full cost. Arcs of dead links stay infinite.
    d.reduced.assign(static_cast<size_t>(arcs), kInfinite);
    for (int e = 0; e < I.edgeCount(); ++e)
        if (I.live(e))
            d.reduced[static_cast<size_t>(2 * e)] = d.reduced[static_cast<size_t>(2 * e + 1)] = I.cost[static_cast<size_t>(e)];
    std::vector<char> connected(static_cast<size_t>(I.n), 0);
    std::vector<int> stack;
    // Spreads the set of nodes the root reaches through arcs of reduced cost zero. Reduced costs
    // only ever fall during the ascent, so a node once connected stays connected.
    auto markConnected = [&](int from) {
        if (connected[static_cast<size_t>(from)])
            return;
        stack.push_back(from);
        connected[static_cast<size_t>(from)] = 1;
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            for (auto [y, e] : I.adjacency[static_cast<size_t>(x)]) {
                if (!I.live(e) || connected[static_cast<size_t>(y)])
                    continue;
                if (d.reduced[static_cast<size_t>(arcFrom(I, e, x))] == 0) {
                    connected[static_cast<size_t>(y)] = 1;
                    stack.push_back(y);
                }
            }
        }
    };
    markConnected(root);
    std::vector<int> stamp(static_cast<size_t>(I.n), -1);
    int round = 0;
    std::vector<int> members, enteringArcs;
    using Item = std::pair<size_t, int>;  // (entering arcs when last seen, terminal)
    // A key of 0 means not yet measured, so each terminal is looked at before any measured cut is
    // preferred.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    for (int t : I.terminals())
        if (t != root)
            queue.push({0, t});
    while (!queue.empty()) {
        const int t = queue.top().second;
        queue.pop();
        if (connected[static_cast<size_t>(t)])
            continue;
        // A new round number makes all older stamps void, which saves clearing the array for each
        // terminal.
        ++round;
        members.clear();
        enteringArcs.clear();
        bool reached = false;
        long long delta = kInfinite;
        stack.push_back(t);
        stamp[static_cast<size_t>(t)] = round;
        std::vector<int> work{t};
        while (!work.empty() && !reached) {
            const int z = work.back();
            work.pop_back();
            members.push_back(z);
            // Searches backwards from the terminal: a zero arc x to z puts x into W, any other arc
            // is noted as entering. Meeting a connected node means that the root already reaches
            // the terminal.
            for (auto [x, e] : I.adjacency[static_cast<size_t>(z)]) {
                if (!I.live(e) || stamp[static_cast<size_t>(x)] == round)
                    continue;
                const int a = arcFrom(I, e, x);  // x -> z
                const long long rc = d.reduced[static_cast<size_t>(a)];
                if (rc == 0) {
                    if (connected[static_cast<size_t>(x)]) {
                        reached = true;
                        break;
                    }
                    stamp[static_cast<size_t>(x)] = round;
                    work.push_back(x);
                } else {
                    enteringArcs.push_back(a);
                }
            }
        }
        stack.clear();
        if (reached) {
            markConnected(t);
            continue;
        }
        // Arcs whose tail joined W after they were listed are inside the cut.
        size_t count = 0;
        for (int a : enteringArcs)
            if (stamp[static_cast<size_t>(arcTail(I, a))] != round) {
                ++count;
                delta = std::min(delta, d.reduced[static_cast<size_t>(a)]);
            }
        // No arc enters W, so the root has no way to this terminal and no tree exists.
        if (count == 0 || delta >= kInfinite) {
            d.feasible = false;
            d.bound = kInfinite;
            return d;
        }
        // The recorded sizes may be out of date. If the cut turns out larger than the smallest
        // size in the queue, the terminal goes back with its true count before anything is raised.
        if (!queue.empty() && count > queue.top().first) {
            queue.push({count, t});  // another cut is smaller now
            continue;
        }
        // With entering arcs of reduced cost 3, 5 and 5 the bound grows by 3 and the arcs drop to
        // 0, 2 and 2.
        d.bound += delta;
        int newlyZeroFromConnected = -1;
        for (int a : enteringArcs) {
            if (stamp[static_cast<size_t>(arcTail(I, a))] == round)
                continue;
            long long& rc = d.reduced[static_cast<size_t>(a)];
            if (rc >= kInfinite)
                continue;
            rc -= delta;
            if (rc == 0 && connected[static_cast<size_t>(arcTail(I, a))])
                newlyZeroFromConnected = arcHead(I, a);
        }
        // Each member of W reaches the terminal through zero arcs, so one newly free arc from a
        // connected node is enough to connect it. Otherwise the terminal returns to the queue for
        // a larger cut.
        if (newlyZeroFromConnected >= 0)
            markConnected(newlyZeroFromConnected);
        else
            queue.push({count, t});
    }
    return d;
}

// Shortest distances along arcs under the reduced costs: from the root (forward), and from
// every node to its nearest terminal other than the root (backward).
void reducedDistances(const Instance& I, const Dual& d, std::vector<long long>& fromRoot, std::vector<long long>& toTerminal)
{
    using Item = std::pair<long long, int>;
    // Dijkstra from several sources at once. Arcs of dead links are skipped, and unreachable nodes
    // keep the value kInfinite.
    auto run = [&](std::vector<long long>& dist, bool forward, const std::vector<int>& sources) {
        dist.assign(static_cast<size_t>(I.n), kInfinite);
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        for (int s : sources) {
            dist[static_cast<size_t>(s)] = 0;
            queue.push({0, s});
        }
        while (!queue.empty()) {
            auto [dx, x] = queue.top();
            queue.pop();
            if (dx > dist[static_cast<size_t>(x)])
                continue;
            for (auto [y, e] : I.adjacency[static_cast<size_t>(x)]) {
                if (!I.live(e))
                    continue;
                // In the backward run the path leads from y over x to a terminal, so the arc out
                // of y is the one to pay for.
                const int a = forward ? arcFrom(I, e, x) : arcFrom(I, e, y);
                const long long nd = add(dx, d.reduced[static_cast<size_t>(a)]);
                if (nd < dist[static_cast<size_t>(y)]) {
                    dist[static_cast<size_t>(y)] = nd;
                    queue.push({nd, y});
                }
            }
        }
    };
    run(fromRoot, true, {d.root});
    // The root is left out because a tree directed away from it must lead on from each useful node
    // to some other terminal. The instance must therefore hold at least two terminals, or all
    // distances would be infinite.
    std::vector<int> others;
    for (int t : I.terminals())
        if (t != d.root)
            others.push_back(t);
    run(toTerminal, false, others);
}

// Removes the links and Steiner nodes that lie on no tree of cost at most `target`.
int eliminateByReducedCosts(Instance& I, const Dual& d, long long target)
{
    // The distances are computed once, before anything is removed, and belong to the network the
    // dual was made for.
    std::vector<long long> fromRoot, toTerminal;
    reducedDistances(I, d, fromRoot, toTerminal);
    int removed = 0;
    // A tree through v costs at least the bound plus the way from the root to v and on to a
    // terminal. With bound 20 and distances 2 and 3 that is 25: the node goes at target 24 and
    // stays at target 25.
    for (int v = 0; v < I.n; ++v)
        if (I.nodeAlive[static_cast<size_t>(v)] && !I.terminal[static_cast<size_t>(v)] &&
            add(add(d.bound, fromRoot[static_cast<size_t>(v)]), toTerminal[static_cast<size_t>(v)]) > target) {
            I.removeNode(v);
            ++removed;
        }
    for (int e = 0; e < I.edgeCount(); ++e) {
        if (!I.live(e))
            continue;
        const int u = I.eu[static_cast<size_t>(e)], v = I.ev[static_cast<size_t>(e)];
        const long long forward = add(add(add(d.bound, fromRoot[static_cast<size_t>(u)]), d.reduced[static_cast<size_t>(2 * e)]),
                                      toTerminal[static_cast<size_t>(v)]);
        const long long backward = add(add(add(d.bound, fromRoot[static_cast<size_t>(v)]),
                                           d.reduced[static_cast<size_t>(2 * e + 1)]),
                                       toTerminal[static_cast<size_t>(u)]);
        // A tree may use the link in either direction, so both must be too dear before it goes.
        if (forward > target && backward > target) {
            I.edgeAlive[static_cast<size_t>(e)] = 0;
            ++removed;
        }
    }
    return removed;
}

// A default tree is invalid and infinitely dear, so the first valid one replaces it in any
// comparison.
struct Tree {
    bool valid = false;
    long long cost = kInfinite;
    std::vector<int> edges;  // sorted
};

// Minimum spanning tree of the live links among `nodes`, then non-terminal leaves pruned,
// repeated until nothing changes.
Tree improveByMst(const Instance& I, std::vector<char> inTree)
{
    // The caller's node set is copied, and pruning shrinks the copy. The nodes handed in should
    // connect the terminals through live links; otherwise the result is a forest that is still
    // marked valid.
    std::vector<int> order;
    for (int e = 0; e < I.edgeCount(); ++e)
        if (I.live(e))
            order.push_back(e);
    // The stable sort lets links of equal cost keep their index order, so the same network gives
    // the same tree each time.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return I.cost[static_cast<size_t>(a)] < I.cost[static_cast<size_t>(b)]; });
    std::vector<int> parent(static_cast<size_t>(I.n));
    Tree result;
    // Ends as soon as a pass prunes nothing. Each pass leaves a pruned result behind, so stopping
    // at the limit of eight still returns a usable tree.
    for (int pass = 0; pass < 8; ++pass) {
        std::iota(parent.begin(), parent.end(), 0);
        auto find = [&](int x) {
            while (parent[static_cast<size_t>(x)] != x) {
                parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
                x = parent[static_cast<size_t>(x)];
            }
            return x;
        };
        std::vector<int> chosen;
        std::vector<int> degree(static_cast<size_t>(I.n), 0);
        for (int e : order) {
            const int u = I.eu[static_cast<size_t>(e)], v = I.ev[static_cast<size_t>(e)];
            if (!inTree[static_cast<size_t>(u)] || !inTree[static_cast<size_t>(v)])
                continue;
            const int a = find(u), b = find(v);
            if (a == b)
                continue;
            // Kruskal's step: the link joins two separate parts, so it closes no cycle.
            parent[static_cast<size_t>(a)] = b;
            chosen.push_back(e);
            ++degree[static_cast<size_t>(u)];
            ++degree[static_cast<size_t>(v)];
        }
        // prune Steiner leaves
        std::vector<char> edgeIn(static_cast<size_t>(I.edgeCount()), 0);
        for (int e : chosen)
            edgeIn[static_cast<size_t>(e)] = 1;
        // Pruning runs along chains: in A - mv1 - mv2 with only A a terminal, mv2 goes first,
        // which makes mv1 a leaf, and then mv1 goes too.
        std::vector<int> leaves;
        for (int v = 0; v < I.n; ++v)
            if (inTree[static_cast<size_t>(v)] && !I.terminal[static_cast<size_t>(v)] && degree[static_cast<size_t>(v)] <= 1)
                leaves.push_back(v);
        bool pruned = !leaves.empty();
        while (!leaves.empty()) {
            const int v = leaves.back();
            leaves.pop_back();
            if (!inTree[static_cast<size_t>(v)])
                continue;
            inTree[static_cast<size_t>(v)] = 0;
            for (auto [w, e] : I.adjacency[static_cast<size_t>(v)]) {
                if (!edgeIn[static_cast<size_t>(e)])
                    continue;
                // Clearing the mark takes the link out of the tree once, so the neighbour's degree
                // cannot be lowered for it again.
                edgeIn[static_cast<size_t>(e)] = 0;
                if (--degree[static_cast<size_t>(w)] <= 1 && !I.terminal[static_cast<size_t>(w)] && inTree[static_cast<size_t>(w)])
                    leaves.push_back(w);
            }
        }
        result.edges.clear();
        result.cost = 0;
        for (int e : chosen)
            if (edgeIn[static_cast<size_t>(e)]) {
                result.edges.push_back(e);
                result.cost += I.cost[static_cast<size_t>(e)];
            }
        result.valid = true;
        if (!pruned)
            break;
    }
    // solveCore looks for a link in this list by binary search, which needs the ascending order.
    std::sort(result.edges.begin(), result.edges.end());
    return result;
}

// Shortest-path heuristic: from a start terminal, repeatedly join the nearest terminal by a
// shortest path (one growing Dijkstra search, tree nodes at distance zero). `weights` guide the
// paths (costs or reduced costs); the tree is then improved with the true costs.
Tree shortestPathHeuristic(const Instance& I, int start, const std::vector<long long>* arcWeights)
{
    // dist holds the distance to the growing tree, and pred the link over which a node was last
    // reached from it.
    std::vector<long long> dist(static_cast<size_t>(I.n), kInfinite);
    std::vector<int> pred(static_cast<size_t>(I.n), -1);
    std::vector<char> inTree(static_cast<size_t>(I.n), 0);
    using Item = std::pair<long long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    int missing = static_cast<int>(I.terminals().size());
    dist[static_cast<size_t>(start)] = 0;
    inTree[static_cast<size_t>(start)] = 1;
    --missing;
    queue.push({0, start});
    while (!queue.empty() && missing > 0) {
        auto [dx, x] = queue.top();
        queue.pop();
        if (dx > dist[static_cast<size_t>(x)])
            continue;
        // The first terminal outside the tree to leave the queue is the nearest one. Its path is
        // followed back over pred to the tree, and each node on it joins at distance zero and is
        // queued again, so the search goes on from the whole tree.
        if (I.terminal[static_cast<size_t>(x)] && !inTree[static_cast<size_t>(x)]) {
            --missing;
            for (int y = x; !inTree[static_cast<size_t>(y)];) {
                inTree[static_cast<size_t>(y)] = 1;
                dist[static_cast<size_t>(y)] = 0;
                queue.push({0, y});
                const int e = pred[static_cast<size_t>(y)];
                y = I.eu[static_cast<size_t>(e)] == y ? I.ev[static_cast<size_t>(e)] : I.eu[static_cast<size_t>(e)];
            }
            // The terminal was queued again at distance zero and spreads from there when it is
            // next taken out.
            continue;
        }
        for (auto [y, e] : I.adjacency[static_cast<size_t>(x)]) {
            if (!I.live(e) || inTree[static_cast<size_t>(y)])
                continue;
            const long long w = arcWeights ? (*arcWeights)[static_cast<size_t>(arcFrom(I, e, x))] : I.cost[static_cast<size_t>(e)];
            const long long nd = add(dx, w);
            if (nd < dist[static_cast<size_t>(y)]) {
                dist[static_cast<size_t>(y)] = nd;
                pred[static_cast<size_t>(y)] = e;
                queue.push({nd, y});
            }
        }
    }
    // The queue ran empty before all terminals were joined, so live links do not connect them; the
    // invalid default tree says so.
    if (missing > 0)
        return Tree();
    return improveByMst(I, inTree);
}

// Returns the cheapest of several runs, the first one on a tie. Without terminals the result is
// invalid; with a single one it is a valid tree without links at cost 0.
Tree heuristicTree(const Instance& I, const Dual* dual, int starts)
{
    Tree best;
    const std::vector<int> terminals = I.terminals();
    if (terminals.empty())
        return best;
    if (terminals.size() == 1) {
        best.valid = true;
        best.cost = 0;
        return best;
    }
    const int count = std::min<int>(starts, static_cast<int>(terminals.size()));
    for (int k = 0; k < count; ++k) {
        // Spreads the starts evenly over the terminal list: 20 terminals and 8 starts give
        // positions 0, 2, 5, 7, 10, 12, 15 and 17.
        const int start = terminals[static_cast<size_t>(k) * terminals.size() / static_cast<size_t>(count)];
        Tree t = shortestPathHeuristic(I, start, nullptr);
        if (t.valid && t.cost < best.cost)
            best = std::move(t);
    }
    // One more run follows the reduced costs, which favour links the lower bound has already paid
    // for. It starts at the dual's root because those costs are directed away from it.
    if (dual && dual->feasible) {
        Tree t = shortestPathHeuristic(I, dual->root, &dual->reduced);
        if (t.valid && t.cost < best.cost)
            best = std::move(t);
    }
    return best;
}

// Floods the live links from the first terminal and looks whether all others were met. None or one
// counts as connected.
bool terminalsConnected(const Instance& I)
{
    const std::vector<int> terminals = I.terminals();
    if (terminals.size() <= 1)
        return true;
    std::vector<char> seen(static_cast<size_t>(I.n), 0);
    std::vector<int> stack{terminals[0]};
    seen[static_cast<size_t>(terminals[0])] = 1;
    while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        for (auto [y, e] : I.adjacency[static_cast<size_t>(x)])
            if (I.live(e) && !seen[static_cast<size_t>(y)]) {
                seen[static_cast<size_t>(y)] = 1;
                stack.push_back(y);
            }
    }
    for (int t : terminals)
        if (!seen[static_cast<size_t>(t)])
            return false;
    return true;
}

// Steiner nodes with at most one link left lie on no tree that needs them.
int pruneSteinerLeaves(Instance& I)
{
    // Removing one node can turn its neighbour into the next dead end, so the sweeps go on until
    // one removes nothing. Nodes left without any link go as well.
    int removed = 0;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int v = 0; v < I.n; ++v) {
            if (!I.nodeAlive[static_cast<size_t>(v)] || I.terminal[static_cast<size_t>(v)])
                continue;
            int degree = 0;
            for (auto [y, e] : I.adjacency[static_cast<size_t>(v)])
                degree += I.live(e) ? 1 : 0;
            if (degree <= 1) {
                I.removeNode(v);
                ++removed;
                changed = true;
            }
        }
    }
    return removed;
}

// State shared by the whole recursion. A tree found in one branch lowers the target, and with it
// what the later branches may still look for. With findFirst the target stays fixed and the first
// hit ends the search.
struct Search {
    bool findFirst = false;  // stop at the first tree of cost <= target
    long long target = 0;    // trees of cost above this are not wanted
    Tree best;
    long long nodes = 0;
    std::function<void()> tick;
};

// Takes the terminal with the most live links, the first of equals, or returns -1 when there is
// none.
int pickRoot(const Instance& I)
{
    int root = -1;
    size_t degree = 0;
    for (int t : I.terminals()) {
        size_t d = 0;
        for (auto [y, e] : I.adjacency[static_cast<size_t>(t)])
            d += I.live(e) ? 1 : 0;
        if (root < 0 || d > degree) {
            root = t;
            degree = d;
        }
    }
    return root;
}

// Looks for trees of cost at most S.target in its own copy of the instance and leaves the last one
// accepted in S.best. A branch ends when its bound exceeds the target, when its terminals fall
// apart or when no Steiner node is left to decide on. The recursion is finite, as each level makes
// one Steiner node a terminal or removes it.
void branchAndBound(Instance I, Search& S)
{
    ++S.nodes;
    if (S.tick && S.nodes % 256 == 0)
        S.tick();
    const std::vector<int> terminals = I.terminals();
    // One terminal needs no links. Nothing can be cheaper, so the target of -1 closes all further
    // branches.
    if (terminals.size() <= 1) {
        Tree t;
        t.valid = true;
        t.cost = 0;
        if (t.cost <= S.target) {
            S.best = t;
            if (!S.findFirst)
                S.target = -1;
        }
        return;
    }
    const int root = pickRoot(I);
    Dual dual = dualAscent(I, root);
    if (!dual.feasible || dual.bound > S.target)
        return;
    Tree h = heuristicTree(I, &dual, 2);
    if (h.valid && h.cost <= S.target) {
        S.best = h;
        if (S.findFirst)
            return;
        // Costs are whole numbers, so a better tree is at least 1 cheaper. With a tree of 30 and a
        // bound of 30 the target becomes 29 and the branch ends at once.
        S.target = h.cost - 1;
        if (dual.bound > S.target)
            return;
    }
    // Shrink the network with the reduced costs, and bound again on what is left (from other
    // roots too: each dual ascent gives other reduced costs), while that removes anything.
    const std::vector<int> roots = I.terminals();
    for (size_t pass = 0; pass < 6; ++pass) {
        int removed = eliminateByReducedCosts(I, dual, S.target);
        removed += pruneSteinerLeaves(I);
        // The first pass goes on even when it removed nothing, so that at least one other root
        // gets its chance.
        if (removed == 0 && pass > 0)
            break;
        // What was removed lies on no tree within the target, so terminals cut off from each other
        // prove that this branch holds none.
        if (!terminalsConnected(I))
            return;
        // Even passes take roots spread over the terminal list, odd ones return to the first root.
        // With 8 terminals the passes 0, 2 and 4 use positions 2, 4 and 6.
        const int next = pass % 2 == 0 ? roots[(pass / 2 + 1) * roots.size() / 4 % roots.size()] : root;
        dual = dualAscent(I, next);
        if (!dual.feasible || dual.bound > S.target)
            return;
    }
    // Branch on a Steiner node of the heuristic tree with the most tree links.
    std::vector<int> treeDegree(static_cast<size_t>(I.n), 0);
    // The tree was found before the network shrank, so some of its links may be gone by now.
    if (h.valid)
        for (int e : h.edges)
            if (I.live(e)) {
                ++treeDegree[static_cast<size_t>(I.eu[static_cast<size_t>(e)])];
                ++treeDegree[static_cast<size_t>(I.ev[static_cast<size_t>(e)])];
            }
    int pick = -1;
    int pickScore = -1;
    for (int v = 0; v < I.n; ++v) {
        if (!I.nodeAlive[static_cast<size_t>(v)] || I.terminal[static_cast<size_t>(v)])
            continue;
        int liveDegree = 0;
        for (auto [y, e] : I.adjacency[static_cast<size_t>(v)])
            liveDegree += I.live(e) ? 1 : 0;
        if (liveDegree == 0)
            continue;
        // Tree links weigh more than live links, which only settle ties: 3 tree links and 4 live
        // ones give 3004 and beat 2 and 9 with 2009.
        const int score = treeDegree[static_cast<size_t>(v)] * 1000 + liveDegree;
        if (score > pickScore) {
            pickScore = score;
            pick = v;
        }
    }
    if (pick < 0) {
        // Only terminals are left: the minimum spanning tree is the answer.
        std::vector<char> all(I.nodeAlive.begin(), I.nodeAlive.end());
        Tree t = improveByMst(I, all);
        if (terminalsConnected(I) && t.valid && t.cost <= S.target) {
            S.best = t;
            if (!S.findFirst)
                S.target = t.cost - 1;
        }
        return;
    }
    {
        // First the trees that contain the picked node, as a further terminal, then below those
        // without it. The two cases cover all trees, and a hit in the first tightens the target
        // for the second.
        Instance with = I;
        with.terminal[static_cast<size_t>(pick)] = 1;
        branchAndBound(std::move(with), S);
    }
    // S.best starts out invalid in a findFirst search, so a valid tree here is a hit and the other
    // half can be skipped.
    if (S.findFirst && S.best.valid)
        return;
    I.removeNode(pick);
    branchAndBound(std::move(I), S);
}

// The tree as original edges, with alternative `variant` of every link (or its last one).
struct Expansion {
    // Points to the reduction that holds the alternatives, which must therefore outlive this
    // object.
    const Reduction* reduction = nullptr;
    std::vector<int> workOf;  // instance edge -> work edge

    // Takes the largest number of alternatives, not their product. Links with 3 and 2 alternatives
    // give 3 trees, and each alternative still appears in at least one of them.
    size_t variants(const std::vector<int>& instanceEdges) const
    {
        size_t count = 1;
        for (const Alternatives& a : reduction->fixed)
            count = std::max(count, a.size());
        for (int e : instanceEdges)
            count = std::max(count, reduction->edges[static_cast<size_t>(workOf[static_cast<size_t>(e)])].alternatives.size());
        return count;
    }
    // A link with fewer alternatives repeats its last one: for variant 2 a link with 2
    // alternatives uses number 1. The index stays valid because each link starts with one path and
    // never loses it while alive.
    std::vector<int> tree(const std::vector<int>& instanceEdges, size_t variant) const
    {
        std::vector<int> out;
        auto take = [&](const Alternatives& a) {
            const Path& p = a[std::min(variant, a.size() - 1)];
            out.insert(out.end(), p.begin(), p.end());
        };
        for (const Alternatives& a : reduction->fixed)
            take(a);
        for (int e : instanceEdges)
            take(reduction->edges[static_cast<size_t>(workOf[static_cast<size_t>(e)])].alternatives);
        std::sort(out.begin(), out.end());
        return out;
    }
};

struct Block {
    Instance instance;
    std::vector<int> edgeOf;  // block edge -> instance edge
};

// Biconnected components of the live links (Tarjan, iteratively). A node of a block is a
// terminal of the block when it is a terminal or when terminals lie beyond it outside the block.
// Blocks with fewer than two such nodes carry no link of a shortest tree.
std::vector<Block> splitIntoBlocks(const Instance& I)
{
    // disc numbers the nodes in the order of the depth-first search; low is the smallest such
    // number found reachable from a node's subtree by one link back.
    std::vector<int> disc(static_cast<size_t>(I.n), -1), low(static_cast<size_t>(I.n), 0);
    std::vector<std::vector<int>> components;  // edge lists
    std::vector<int> edgeStack;
    int time = 0;
    for (int s = 0; s < I.n; ++s) {
        if (!I.nodeAlive[static_cast<size_t>(s)] || disc[static_cast<size_t>(s)] >= 0)
            continue;
        // The explicit stack replaces recursion, so long chains of nodes cannot exhaust the call
        // stack. next remembers where to resume in the node's list.
        struct Frame { int v, parentEdge; size_t next; };
        std::vector<Frame> stack{{s, -1, 0}};
        disc[static_cast<size_t>(s)] = low[static_cast<size_t>(s)] = time++;
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto& adj = I.adjacency[static_cast<size_t>(f.v)];
            if (f.next < adj.size()) {
                const auto [w, e] = adj[f.next++];
                // The way back is recognised by its link, not by its node, so a second parallel
                // link to the parent still counts as a cycle.
                if (!I.live(e) || e == f.parentEdge)
                    continue;
                if (disc[static_cast<size_t>(w)] < 0) {
                    edgeStack.push_back(e);
                    disc[static_cast<size_t>(w)] = low[static_cast<size_t>(w)] = time++;
                    // This push can move the frames, so f must not be touched after it; the loop
                    // goes straight on to the next round.
                    stack.push_back({w, e, 0});
                } else if (disc[static_cast<size_t>(w)] < disc[static_cast<size_t>(f.v)]) {
                    // A link back to an earlier node. It is stacked only from its later end, so
                    // each link enters the stack once.
                    edgeStack.push_back(e);
                    low[static_cast<size_t>(f.v)] = std::min(low[static_cast<size_t>(f.v)], disc[static_cast<size_t>(w)]);
                }
                continue;
            }
            // Copied because the pop ends the life of the frame that f refers to.
            const Frame done = f;
            stack.pop_back();
            if (stack.empty())
                break;
            Frame& parent = stack.back();
            low[static_cast<size_t>(parent.v)] = std::min(low[static_cast<size_t>(parent.v)], low[static_cast<size_t>(done.v)]);
            // Nothing below the finished node reaches above its parent, so the parent separates
            // that part. The links stacked since the parent's link, including that link itself,
            // form one block; a bridge becomes a block of a single link.
            if (low[static_cast<size_t>(done.v)] >= disc[static_cast<size_t>(parent.v)]) {
                std::vector<int> component;
                while (true) {
                    const int e = edgeStack.back();
                    edgeStack.pop_back();
                    component.push_back(e);
                    if (e == done.parentEdge)
                        break;
                }
                components.push_back(std::move(component));
            }
        }
    }
    std::vector<Block> blocks;
    // Both mark arrays serve all blocks, so each use has to clear exactly the nodes it marked.
    std::vector<char> inBlock(static_cast<size_t>(I.n), 0), seen(static_cast<size_t>(I.n), 0);
    std::vector<int> local(static_cast<size_t>(I.n), -1);
    for (const auto& component : components) {
        std::vector<int> nodes;
        std::vector<char> blockEdge(static_cast<size_t>(I.edgeCount()), 0);
        for (int e : component) {
            blockEdge[static_cast<size_t>(e)] = 1;
            for (int v : {I.eu[static_cast<size_t>(e)], I.ev[static_cast<size_t>(e)]})
                if (!inBlock[static_cast<size_t>(v)]) {
                    inBlock[static_cast<size_t>(v)] = 1;
                    nodes.push_back(v);
                }
        }
        // Terminals reachable from each node without the block's links.
        Block block;
        int blockTerminals = 0;
        for (int v : nodes) {
            // Asks whether the node matters to the rest of the network. If v is a Steiner node in
            // this block but terminal A hangs on it through another block, a tree has to pass
            // through v, so v is treated as a terminal here.
            bool reaches = I.terminal[static_cast<size_t>(v)] != 0;
            if (!reaches) {
                std::vector<int> work{v}, visited{v};
                seen[static_cast<size_t>(v)] = 1;
                while (!work.empty() && !reaches) {
                    const int x = work.back();
                    work.pop_back();
                    for (auto [y, e] : I.adjacency[static_cast<size_t>(x)]) {
                        // The block's own links are barred, so only what lies beyond v on the
                        // outside is found.
                        if (!I.live(e) || blockEdge[static_cast<size_t>(e)] || seen[static_cast<size_t>(y)])
                            continue;
                        seen[static_cast<size_t>(y)] = 1;
                        visited.push_back(y);
                        if (I.terminal[static_cast<size_t>(y)]) {
                            reaches = true;
                            break;
                        }
                        work.push_back(y);
                    }
                }
                for (int x : visited)
                    seen[static_cast<size_t>(x)] = 0;
            }
            // Numbers the nodes within the block. All of them need their number before the links
            // are translated further down.
            local[static_cast<size_t>(v)] = block.instance.n++;
            block.instance.terminal.push_back(reaches ? 1 : 0);
            blockTerminals += reaches ? 1 : 0;
        }
        // Has to come before the skip below, or the nodes of a skipped block would stay marked and
        // be missed in the next one.
        for (int v : nodes)
            inBlock[static_cast<size_t>(v)] = 0;
        if (blockTerminals < 2)
            continue;
        block.instance.nodeAlive.assign(static_cast<size_t>(block.instance.n), 1);
        for (int e : component) {
            block.instance.eu.push_back(local[static_cast<size_t>(I.eu[static_cast<size_t>(e)])]);
            block.instance.ev.push_back(local[static_cast<size_t>(I.ev[static_cast<size_t>(e)])]);
            block.instance.cost.push_back(I.cost[static_cast<size_t>(e)]);
            block.edgeOf.push_back(e);
        }
        block.instance.edgeAlive.assign(component.size(), 1);
        block.instance.build();
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// The answer for one block. Trees and union hold edge numbers of that block, which the caller
// translates through edgeOf.
struct Core {
    bool valid = true;
    long long cost = 0, lowerBound = 0;
    bool optimal = false;
    std::vector<std::vector<int>> trees;  // instance edges
    std::set<int> union_;
    long long nodes = 0;
    int candidates = 0;
};

// One biconnected part of the reduced network (or all of it).
Core solveCore(const Instance& I, SteinerMode mode, const std::function<void(const std::string&)>& say,
               const std::string& where)
{
    // Bounds first, then the search, then the union, each only as far as the mode asks. The later
    // steps build on the cost proven by the earlier ones.
    Core core;
    const int root = pickRoot(I);
    Dual dual;
    if (root >= 0)
        dual = dualAscent(I, root);
    Tree heuristic = heuristicTree(I, root >= 0 ? &dual : nullptr, 8);
    if (!heuristic.valid) {  // cannot happen for connected terminals
        core.valid = false;
        return core;
    }
    core.lowerBound = root >= 0 ? dual.bound : 0;
    say(where + "bounds: lower " + std::to_string(core.lowerBound) + ", upper " + std::to_string(heuristic.cost));

    if (mode == SteinerMode::Heuristic) {
        core.cost = heuristic.cost;
        // The heuristic tree is known to be shortest only when it meets the lower bound exactly.
        core.optimal = core.cost == core.lowerBound;
        core.trees = {heuristic.edges};
        core.union_.insert(heuristic.edges.begin(), heuristic.edges.end());
        return core;
    }

    Search search;
    search.best = heuristic;
    // Only strictly cheaper trees are wanted. If the search finds none, the heuristic tree still
    // in search.best is thereby proven shortest.
    search.target = heuristic.cost - 1;
    // A progress line every few seconds, so that a long search keeps its log short.
    auto lastSaid = std::chrono::steady_clock::now();
    // The time of the last message is shared with the link tests further down, so the pause
    // between messages holds across both.
    search.tick = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastSaid < std::chrono::seconds(5))
            return;
        lastSaid = now;
        say(where + "branch and bound: " + std::to_string(search.nodes) + " nodes searched, best tree " +
            std::to_string(search.best.cost));
    };
    // When the bound already equals the tree's cost there is nothing to search for.
    if (root >= 0 && dual.bound < heuristic.cost) {
        Instance work = I;
        branchAndBound(std::move(work), search);
    }
    const Tree optimum = search.best;
    const long long opt = optimum.cost;
    core.nodes = search.nodes;
    core.lowerBound = opt;
    core.cost = opt;
    core.optimal = true;
    say(where + "optimum: " + std::to_string(opt) + " (" + std::to_string(search.nodes) + " search nodes)");

    std::vector<std::vector<int>> coreTrees{optimum.edges};
    std::set<int> coreUnion(optimum.edges.begin(), optimum.edges.end());
    if (mode == SteinerMode::OneTree || I.terminals().size() <= 1) {
        core.trees = coreTrees;
        core.union_ = coreUnion;
        return core;
    }

    // Links that no tree of the optimum's cost can contain, by reduced costs from several roots.
    Instance candidates = I;
    {
        // Up to four roots, spread over the terminals, each working on what the earlier ones left.
        // The target is the optimum itself, so links of equally short trees remain.
        const std::vector<int> terminals = candidates.terminals();
        const size_t roots = std::min<size_t>(4, terminals.size());
        for (size_t k = 0; k < roots; ++k) {
            const int rt = terminals[k * terminals.size() / roots];
            Dual d = dualAscent(candidates, rt);
            eliminateByReducedCosts(candidates, d, opt);
        }
    }
    // Links that could still lie on a shortest tree but have not yet been seen on one. Each needs
    // a proof one way or the other.
    std::vector<int> open;
    for (int e = 0; e < candidates.edgeCount(); ++e)
        if (candidates.live(e) && !coreUnion.count(e))
            open.push_back(e);
    say(where + "network of all shortest trees: " + std::to_string(open.size()) + " links to test");
    size_t tested = 0;
    for (int e : open) {
        ++tested;
        // A tree found for an earlier link may have contained this one too.
        if (coreUnion.count(e))
            continue;
        ++core.candidates;
        if (core.candidates % 50 == 0)
            say(where + "network of all shortest trees: link " + std::to_string(tested) + " of " + std::to_string(open.size()));
        // Asks whether some shortest tree contains this link. Its ends become terminals and its
        // cost drops to zero, so a tree may cost at most the optimum less the link's cost: with
        // optimum 20 and a link of 4 the target is 16.
        Instance forced = candidates;
        const long long c = forced.cost[static_cast<size_t>(e)];
        forced.cost[static_cast<size_t>(e)] = 0;
        forced.terminal[static_cast<size_t>(forced.eu[static_cast<size_t>(e)])] = 1;
        forced.terminal[static_cast<size_t>(forced.ev[static_cast<size_t>(e)])] = 1;
        Search s;
        s.tick = [&] {
            const auto now = std::chrono::steady_clock::now();
            if (now - lastSaid < std::chrono::seconds(5))
                return;
            lastSaid = now;
            say(where + "network of all shortest trees: link " + std::to_string(tested) + " of " + std::to_string(open.size()) +
                ", " + std::to_string(s.nodes) + " nodes searched");
        };
        s.findFirst = true;
        s.target = opt - c;
        // A link dearer than the optimum lies on no shortest tree.
        if (s.target < 0)
            continue;
        branchAndBound(std::move(forced), s);
        core.nodes += s.nodes;
        // No such tree exists, so the link stays out of the union.
        if (!s.best.valid)
            continue;
        std::vector<int> tree = s.best.edges;
        if (!std::binary_search(tree.begin(), tree.end(), e)) {
            // Only possible with a link of cost zero: put it in, take out a link of its cycle.
            tree.push_back(e);
            // find the cycle: path between the ends of e in the tree
            std::vector<std::vector<std::pair<int, int>>> adj(static_cast<size_t>(I.n));
            for (int f : s.best.edges) {
                adj[static_cast<size_t>(I.eu[static_cast<size_t>(f)])].push_back({I.ev[static_cast<size_t>(f)], f});
                adj[static_cast<size_t>(I.ev[static_cast<size_t>(f)])].push_back({I.eu[static_cast<size_t>(f)], f});
            }
            // -2 marks a node not yet seen and -1 the start; any other value is the link over
            // which the node was reached.
            std::vector<int> via(static_cast<size_t>(I.n), -2);
            std::vector<int> stack{I.eu[static_cast<size_t>(e)]};
            via[static_cast<size_t>(I.eu[static_cast<size_t>(e)])] = -1;
            while (!stack.empty()) {
                const int x = stack.back();
                stack.pop_back();
                for (auto [y, f] : adj[static_cast<size_t>(x)])
                    if (via[static_cast<size_t>(y)] == -2) {
                        via[static_cast<size_t>(y)] = f;
                        stack.push_back(y);
                    }
            }
            int dearest = -1;
            // Walks from the far end of the link back to the start and picks the dearest link on
            // the way. Taking it out opens the cycle that the added link closed.
            for (int x = I.ev[static_cast<size_t>(e)]; via[static_cast<size_t>(x)] >= 0;) {
                const int f = via[static_cast<size_t>(x)];
                if (dearest < 0 || I.cost[static_cast<size_t>(f)] > I.cost[static_cast<size_t>(dearest)])
                    dearest = f;
                x = I.eu[static_cast<size_t>(f)] == x ? I.ev[static_cast<size_t>(f)] : I.eu[static_cast<size_t>(f)];
            }
            tree.erase(std::find(tree.begin(), tree.end(), dearest));
            std::sort(tree.begin(), tree.end());
        }
        // All links of the new tree join the union, which spares their own tests. Trees and union
        // grow together, so each link of the union lies on at least one listed tree.
        coreUnion.insert(tree.begin(), tree.end());
        coreTrees.push_back(std::move(tree));
    }
    say(where + "network of all shortest trees: " + std::to_string(coreUnion.size()) + " reduced links, " +
        std::to_string(coreTrees.size()) + " trees");
    core.trees = std::move(coreTrees);
    core.union_ = std::move(coreUnion);
    return core;
}

}  // namespace

// Expects valid edge numbers; an edge listed twice is counted twice.
long long EdgeSetCost(const SteinerGraph& graph, const std::vector<int>& edges)
{
    long long cost = 0;
    for (int e : edges)
        cost += graph.Edges[static_cast<size_t>(e)].Cost;
    return cost;
}

// Tells whether the edges form one tree without cycles that joins all terminals. Steiner nodes as
// leaves are accepted, and the cost plays no part. An empty set passes only when there is at most
// one terminal.
bool IsSteinerTree(const SteinerGraph& graph, const std::vector<int>& edges)
{
    std::vector<int> parent(static_cast<size_t>(graph.NodeCount));
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[static_cast<size_t>(x)] != x)
            x = parent[static_cast<size_t>(x)] = parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
        return x;
    };
    // An edge listed twice would show up as a cycle anyway; this test settles it before the edges
    // are looked up.
    std::set<int> distinct(edges.begin(), edges.end());
    if (distinct.size() != edges.size())
        return false;
    std::vector<char> touched(static_cast<size_t>(graph.NodeCount), 0);
    for (int e : edges) {
        if (e < 0 || e >= static_cast<int>(graph.Edges.size()))
            return false;
        const auto& edge = graph.Edges[static_cast<size_t>(e)];
        const int a = find(edge.From), b = find(edge.To);
        if (a == b)
            return false;  // a cycle
        parent[static_cast<size_t>(a)] = b;
        touched[static_cast<size_t>(edge.From)] = touched[static_cast<size_t>(edge.To)] = 1;
    }
    int root = -1;
    // With the first terminal's component as the measure, all other terminals must lie in the same
    // one.
    for (int v = 0; v < graph.NodeCount; ++v)
        if (graph.Terminal[static_cast<size_t>(v)]) {
            if (root < 0)
                root = find(v);
            else if (find(v) != root)
                return false;
        }
    if (edges.empty())
        return true;
    if (root < 0)
        return false;
    // Every node of the tree lies in the terminals' component, which holds a terminal.
    for (int v = 0; v < graph.NodeCount; ++v)
        if (touched[static_cast<size_t>(v)] && find(v) != root)
            return false;
    for (int v = 0; v < graph.NodeCount; ++v)
        if (graph.Terminal[static_cast<size_t>(v)] && !touched[static_cast<size_t>(v)])
            return false;
    return true;
}

SteinerResult SolveSteiner(const SteinerGraph& graph, SteinerMode mode, const SteinerProgress& progress)
{
    auto say = [&](const std::string& line) {
        if (progress)
            progress(line);
    };
    SteinerResult result;
    SteinerStatistics& stats = result.Statistics;
    stats.Nodes = graph.NodeCount;
    stats.Edges = static_cast<int>(graph.Edges.size());

    Reduction r;
    r.n = graph.NodeCount;
    r.terminal.assign(graph.Terminal.begin(), graph.Terminal.end());
    r.alive.assign(static_cast<size_t>(r.n), 1);
    r.incident.assign(static_cast<size_t>(r.n), {});
    // Each link begins as its own single alternative: a path that consists of just that edge.
    for (size_t e = 0; e < graph.Edges.size(); ++e)
        r.addEdge(graph.Edges[e].From, graph.Edges[e].To, graph.Edges[e].Cost, Alternatives{Path{static_cast<int>(e)}});
    // degreeTests reads and updates this count, so it has to be right before run() starts.
    for (char t : r.terminal)
        r.terminals += t ? 1 : 0;
    stats.Terminals = r.terminals;

    // Connectivity of the terminals in the whole network.
    {
        // Must be settled on the whole graph first. The later split drops blocks with fewer than
        // two terminals, so a terminal standing apart would go unnoticed and the answer would look
        // complete.
        Instance whole;
        whole.n = r.n;
        whole.terminal = r.terminal;
        whole.nodeAlive.assign(static_cast<size_t>(r.n), 1);
        for (const auto& e : graph.Edges) {
            whole.eu.push_back(e.From);
            whole.ev.push_back(e.To);
            whole.cost.push_back(e.Cost);
        }
        whole.edgeAlive.assign(graph.Edges.size(), 1);
        whole.build();
        if (!terminalsConnected(whole)) {
            result.Connected = false;
            return result;
        }
    }

    r.run();
    Instance I;
    Expansion expansion;
    expansion.reduction = &r;
    {
        // Maps nodes of the reduction to consecutive numbers, with -1 for removed ones. A live
        // link has two live ends, so that -1 is never looked up below.
        std::vector<int> index(static_cast<size_t>(r.n), -1);
        for (int v = 0; v < r.n; ++v)
            if (r.alive[static_cast<size_t>(v)]) {
                index[static_cast<size_t>(v)] = I.n++;
                I.terminal.push_back(r.terminal[static_cast<size_t>(v)]);
            }
        I.nodeAlive.assign(static_cast<size_t>(I.n), 1);
        for (size_t e = 0; e < r.edges.size(); ++e) {
            const WorkEdge& w = r.edges[e];
            if (!w.alive)
                continue;
            I.eu.push_back(index[static_cast<size_t>(w.u)]);
            I.ev.push_back(index[static_cast<size_t>(w.v)]);
            I.cost.push_back(w.cost);
            // Keeps workOf in step with the edge arrays, so that instance edge k leads back to its
            // reduced link.
            expansion.workOf.push_back(static_cast<int>(e));
        }
        I.edgeAlive.assign(I.eu.size(), 1);
        I.build();
    }
    stats.ReducedNodes = I.n;
    stats.ReducedEdges = I.edgeCount();
    stats.ReducedTerminals = static_cast<int>(I.terminals().size());
    say("reduced network: " + std::to_string(stats.ReducedNodes) + " nodes (" + std::to_string(stats.ReducedTerminals) +
        " terminals), " + std::to_string(stats.ReducedEdges) + " links; " + std::to_string(r.fixed.size()) +
        " links lie on every shortest tree");

    // Translates the combined trees and the union back to graph edges. Only the mode for union and
    // trees spells out the alternatives as separate trees; the others take the first alternative
    // of each link.
    auto finish = [&](const std::vector<std::vector<int>>& coreTrees, const std::set<int>& coreUnion) {
        for (const auto& t : coreTrees) {
            const size_t variants = mode == SteinerMode::UnionAndTrees ? expansion.variants(t) : 1;
            for (size_t k = 0; k < variants; ++k)
                result.Trees.push_back(expansion.tree(t, k));
        }
        std::set<int> all;
        // The union takes in all alternatives of fixed links and of links on shortest trees, as
        // each of them is equally cheap.
        for (const Alternatives& a : r.fixed)
            for (const Path& p : a)
                all.insert(p.begin(), p.end());
        for (int e : coreUnion)
            for (const Path& p : r.edges[static_cast<size_t>(expansion.workOf[static_cast<size_t>(e)])].alternatives)
                all.insert(p.begin(), p.end());
        // These modes promise a single tree, so the union is that tree and not the alternatives
        // gathered above. Trees is not empty here because at least one combined tree is always
        // passed in.
        if (mode == SteinerMode::Heuristic || mode == SteinerMode::OneTree)
            result.Union = result.Trees.front();
        else
            result.Union.assign(all.begin(), all.end());
    };

    // The shortest trees of the whole are made of shortest trees of its biconnected parts, each
    // with the terminals in it and the cut nodes through which other terminals are reached.
    const std::vector<Block> blocks = splitIntoBlocks(I);
    std::vector<std::vector<std::vector<int>>> blockTrees;
    std::set<int> coreUnion;
    long long cost = 0, lowerBound = 0;
    bool optimal = true;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        const std::string where =
            blocks.size() > 1 ? "part " + std::to_string(b + 1) + " of " + std::to_string(blocks.size()) + ": " : "";
        if (blocks.size() > 1)
            say(where + std::to_string(block.instance.n) + " nodes (" + std::to_string(block.instance.terminals().size()) +
                " terminals), " + std::to_string(block.instance.edgeCount()) + " links");
        Core core = solveCore(block.instance, mode, say, where);
        if (!core.valid) {
            result.Connected = false;
            return result;
        }
        // Blocks share nodes but no links, so their costs and bounds simply add up.
        cost += core.cost;
        lowerBound += core.lowerBound;
        // The whole is proven shortest only if each part is.
        optimal = optimal && core.optimal;
        stats.SearchNodes += core.nodes;
        stats.CandidateEdges += core.candidates;
        for (int e : core.union_)
            coreUnion.insert(block.edgeOf[static_cast<size_t>(e)]);
        std::vector<std::vector<int>> trees;
        for (const auto& t : core.trees) {
            std::vector<int> mapped;
            for (int e : t)
                mapped.push_back(block.edgeOf[static_cast<size_t>(e)]);
            trees.push_back(std::move(mapped));
        }
        blockTrees.push_back(std::move(trees));
    }
    // Tree k takes tree k of every part (or its last one), so that every listed tree of a part
    // appears in some tree of the whole.
    size_t treeCount = 1;
    // Parts with 3 trees and 1 tree give 3 combined trees, the single one being used each time.
    // Without any blocks one empty tree remains, and the result consists of the fixed links alone.
    for (const auto& t : blockTrees)
        treeCount = std::max(treeCount, t.size());
    std::vector<std::vector<int>> coreTrees;
    for (size_t k = 0; k < treeCount; ++k) {
        std::vector<int> tree;
        for (const auto& t : blockTrees)
            if (!t.empty()) {
                const auto& part = t[std::min(k, t.size() - 1)];
                tree.insert(tree.end(), part.begin(), part.end());
            }
        std::sort(tree.begin(), tree.end());
        coreTrees.push_back(std::move(tree));
    }
    // The cost of the contracted links belongs to the tree and to the bound alike, as these links
    // lie on every shortest tree.
    result.Cost = r.fixedCost + cost;
    result.Optimal = optimal;
    stats.LowerBound = r.fixedCost + lowerBound;
    finish(coreTrees, coreUnion);
    return result;
}

