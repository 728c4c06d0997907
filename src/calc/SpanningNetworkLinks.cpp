#include "calc/SpanningNetworkLinks.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>

#include "calc/ParallelWork.h"
#include "calc/SparseDistances.h"

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

struct Candidate {
    uint32_t key = kNone;
    uint32_t node = kNone;
    bool before(const Candidate& other) const
    {
        return key != other.key ? key < other.key : node < other.node;
    }
};

// The tree's links by node, in compressed rows.
struct Tree {
    std::vector<uint32_t> start, to, length;
};

Tree treeOf(const std::vector<uint32_t>& parent, const std::vector<uint32_t>& length)
{
    const size_t n = parent.size();
    Tree t;
    t.start.assign(n + 1, 0);
    for (size_t v = 1; v < n; ++v) {
        ++t.start[v + 1];
        ++t.start[parent[v] + 1];
    }
    for (size_t v = 0; v < n; ++v)
        t.start[v + 1] += t.start[v];
    t.to.resize(2 * (n - 1));
    t.length.resize(2 * (n - 1));
    std::vector<uint32_t> fill(t.start.begin(), t.start.end() - 1);
    for (size_t v = 1; v < n; ++v) {
        const uint32_t p = parent[v];
        t.to[fill[v]] = p;
        t.length[fill[v]++] = length[v];
        t.to[fill[p]] = static_cast<uint32_t>(v);
        t.length[fill[p]++] = length[v];
    }
    return t;
}


// Distances of every node to a few pivots, for lower bounds by the triangle inequality:
// d(a, b) >= |d(a, p) - d(b, p)| for every pivot p. Only where every character costs the same
// for any change (no ambiguous states, no pair-dependent weights) are distances a metric;
// elsewhere no pivots are chosen and no bound is used.
class PivotBounds {
public:
    static constexpr size_t kPivots = 8;

    PivotBounds() = default;

    template <class Distances>
    PivotBounds(const Distances& nodes, const std::function<void()>& between)
    {
        const size_t n = nodes.NodeCount();
        if (nodes.CodeCount() != 0 || n < 64)
            return;
        // Farthest-first: each pivot is the node farthest from the pivots chosen before it
        // (lowest index among equally far ones).
        distances_.assign(n * kPivots, 0);
        std::vector<uint32_t> nearest(n, kNone);
        size_t pivot = 0;
        for (size_t k = 0; k < kPivots; ++k) {
            ParallelPieces(n, 2048, [&](size_t begin, size_t end, unsigned) {
                for (size_t v = begin; v < end; ++v) {
                    const uint32_t d = nodes.Distance(pivot, v);
                    distances_[v * kPivots + k] = d;
                    nearest[v] = std::min(nearest[v], d);
                }
            });
            if (between)
                between();
            pivot = static_cast<size_t>(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
        }
    }
    bool used() const { return !distances_.empty(); }
    uint32_t lower(size_t a, size_t b) const
    {
        const uint32_t* x = distances_.data() + a * kPivots;
        const uint32_t* y = distances_.data() + b * kPivots;
        uint32_t bound = 0;
        for (size_t k = 0; k < kPivots; ++k)
            bound = std::max(bound, x[k] > y[k] ? x[k] - y[k] : y[k] - x[k]);
        return bound;
    }

private:
    std::vector<uint32_t> distances_;  // node-major: kPivots per node
};

// The longest link on the tree path between two nodes by binary lifting: each node's 2^k-th
// ancestor and the longest link up to it, so a pair is answered in O(log n) without a walk of
// the tree per row.
class LongestOnPath {
public:
    LongestOnPath(const std::vector<uint32_t>& parent, const std::vector<uint32_t>& length,
                  const std::vector<uint32_t>& order)
        : n_(parent.size()), depth_(n_, 0)
    {
        levels_ = 1;
        while ((size_t{1} << levels_) < n_)
            ++levels_;
        up_.assign(levels_ * n_, 0);
        longest_.assign(levels_ * n_, 0);
        for (size_t i = 1; i < order.size(); ++i) {
            const uint32_t v = order[i];
            depth_[v] = depth_[parent[v]] + 1;
            up_[v] = parent[v];
            longest_[v] = length[v];
        }
        for (size_t k = 1; k < levels_; ++k)
            for (size_t v = 0; v < n_; ++v) {
                const uint32_t mid = up_[(k - 1) * n_ + v];
                up_[k * n_ + v] = up_[(k - 1) * n_ + mid];
                longest_[k * n_ + v] = std::max(longest_[(k - 1) * n_ + v], longest_[(k - 1) * n_ + mid]);
            }
    }
    uint32_t operator()(uint32_t a, uint32_t b) const
    {
        uint32_t best = 0;
        if (depth_[a] < depth_[b])
            std::swap(a, b);
        for (size_t k = 0, rise = depth_[a] - depth_[b]; rise != 0; ++k, rise >>= 1)
            if (rise & 1) {
                best = std::max(best, longest_[k * n_ + a]);
                a = up_[k * n_ + a];
            }
        if (a == b)
            return best;
        for (size_t k = levels_; k-- > 0;)
            if (up_[k * n_ + a] != up_[k * n_ + b]) {
                best = std::max({best, longest_[k * n_ + a], longest_[k * n_ + b]});
                a = up_[k * n_ + a];
                b = up_[k * n_ + b];
            }
        return std::max({best, longest_[a], longest_[b]});
    }

private:
    size_t n_, levels_;
    std::vector<uint32_t> depth_, up_, longest_;
};

// Whole rows of distances at a time (the lists of differences), else one distance at a time
// with pivot bounds and early stops (the packed rows).
template <class Distances>
constexpr bool kByRows = requires(const Distances& d, uint32_t* out) { d.Row(size_t{}, size_t{}, size_t{}, out); };

template <class Distances>
std::vector<FeasiblePair> linksOf(const Distances& nodes, int64_t epsilon, int64_t minCharWeight,
                                  const std::function<void(const SpanningLinkPhase&)>& between)
{
    constexpr bool byRows = kByRows<Distances>;
    const size_t n = nodes.NodeCount();
    std::vector<FeasiblePair> links;
    if (n < 2)
        return links;
    const unsigned workers = WorkerCount();
    auto report = [&](bool tree, double percent) {
        if (between)
            between({tree, std::min(100.0, percent), links.size()});
    };

    // Prim's method: the node joined next is the nearest to the tree (lowest index among
    // equally near ones, so the tree does not depend on the threads).
    PivotBounds pivots;
    if constexpr (!byRows)
        pivots = PivotBounds(nodes, [&] { report(true, 0); });
    std::vector<std::vector<uint32_t>> rows(byRows ? workers : 0);
    std::vector<uint32_t> key(n, kNone), parent(n, 0);
    std::vector<char> inTree(n, 0);
    std::vector<Candidate> nearest(workers);
    // A round of rows is little work for many nodes: waking the threads for every round would
    // cost more than it saves, so rows go in pieces of many nodes.
    const size_t rowGrain = byRows ? std::max<size_t>(50000, n / workers + 1)
                                   : std::max<size_t>(512, n / (static_cast<size_t>(workers) * 4));
    size_t joined = 0;
    inTree[0] = 1;
    std::vector<uint32_t> order(1, 0);  // nodes as they joined the tree, each after its parent
    order.reserve(n);
    for (size_t added = 1; added < n; ++added) {
        std::fill(nearest.begin(), nearest.end(), Candidate());
        ParallelPieces(n, rowGrain, [&](size_t begin, size_t end, unsigned worker) {
            Candidate local = nearest[worker];
            const uint32_t* row = nullptr;
            if constexpr (byRows) {
                rows[worker].resize(end - begin);
                nodes.Row(joined, begin, end, rows[worker].data());
                row = rows[worker].data();
            }
            for (size_t v = begin; v < end; ++v) {
                if (inTree[v])
                    continue;
                uint32_t d;
                if constexpr (byRows)
                    d = row[v - begin];
                else  // a pair the pivots already put at least key[v] apart changes nothing
                    d = pivots.used() && pivots.lower(joined, v) >= key[v] ? key[v]
                                                                           : nodes.DistanceBelow(joined, v, key[v]);
                if (d < key[v]) {
                    key[v] = d;
                    parent[v] = static_cast<uint32_t>(joined);
                }
                const Candidate c{key[v], static_cast<uint32_t>(v)};
                if (c.before(local))
                    local = c;
            }
            nearest[worker] = local;
        });
        Candidate next;
        for (const Candidate& c : nearest)
            if (c.before(next))
                next = c;
        joined = next.node;
        inTree[joined] = 1;
        order.push_back(next.node);
        if ((added & 63) == 0)
            report(true, 100.0 * static_cast<double>(added) / static_cast<double>(n));
    }
    const Tree tree = byRows ? Tree() : treeOf(parent, key);
    std::optional<LongestOnPath> longestOnPath;
    uint32_t longestLink = 0;
    if constexpr (byRows) {
        longestOnPath.emplace(parent, key, order);
        for (size_t v = 1; v < n; ++v)
            longestLink = std::max(longestLink, key[v]);
    }

    // Every pair, with the longest link on the tree path between its ends.
    std::vector<std::vector<FeasiblePair>> found(workers);
    // A piece of rows a is walked first, then compared with every later node b in turn, so
    // that the states of b are read once per piece, not once per row.
    constexpr size_t kRowsPerPiece = 16;
    struct Walk {
        std::vector<uint32_t> longest;  // kRowsPerPiece rows of n
        std::vector<uint32_t> stack, from;
    };
    std::vector<Walk> walks(workers);
    const double totalPairs = static_cast<double>(n) * static_cast<double>(n - 1) / 2.0;
    ParallelPieces(
        n, kRowsPerPiece,
        [&](size_t begin, size_t end, unsigned worker) {
            Walk& w = walks[worker];
            if (!byRows)
                w.longest.resize(kRowsPerPiece * n);
            for (size_t a = begin; a < end && !byRows; ++a) {
                uint32_t* longest = w.longest.data() + (a - begin) * n;
                longest[a] = 0;
                w.stack.assign(1, static_cast<uint32_t>(a));
                w.from.assign(1, kNone);
                while (!w.stack.empty()) {
                    const uint32_t v = w.stack.back();
                    const uint32_t came = w.from.back();
                    w.stack.pop_back();
                    w.from.pop_back();
                    for (uint32_t e = tree.start[v]; e < tree.start[v + 1]; ++e) {
                        const uint32_t u = tree.to[e];
                        if (u == came)
                            continue;
                        longest[u] = std::max(longest[v], tree.length[e]);
                        w.stack.push_back(u);
                        w.from.push_back(v);
                    }
                }
            }
            auto& out = found[worker];
            const size_t first = out.size();
            // Linked when d - epsilon <= max(smallest weight, longest tree link): only
            // distances up to that reach are needed exactly. None when the reach is negative.
            auto boundFor = [&](int64_t longest) {
                const int64_t reach = epsilon + std::max<int64_t>(minCharWeight, longest);
                return reach < 0 ? uint32_t{0} : static_cast<uint32_t>(std::min<int64_t>(reach + 1, kNone));
            };
            auto boundOf = [&](size_t a, size_t b) { return boundFor(w.longest[(a - begin) * n + b]); };
            if constexpr (byRows) {
                // No pair is linked beyond the reach of the tree's longest link; the few
                // within it ask for their own path's.
                const uint32_t widest = boundFor(longestLink);
                std::vector<uint32_t>& row = rows[worker];
                row.resize(n);
                for (size_t a = begin; a < end && a + 1 < n; ++a) {
                    nodes.Row(a, a + 1, n, row.data());
                    for (size_t b = a + 1; b < n; ++b) {
                        const uint32_t d = row[b - a - 1];
                        if (d < widest &&
                            d < boundFor((*longestOnPath)(static_cast<uint32_t>(a), static_cast<uint32_t>(b))))
                            out.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), d});
                    }
                }
            } else {
                for (size_t b = begin + 1; b < n; ++b)
                    for (size_t a = begin; a < end && a < b; ++a) {
                        const uint32_t bound = boundOf(a, b);
                        if (bound == 0 || (pivots.used() && pivots.lower(a, b) >= bound))
                            continue;
                        const uint32_t d = nodes.DistanceBelow(a, b, bound);
                        if (d < bound)
                            out.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), d});
                    }
            }
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                      [](const FeasiblePair& x, const FeasiblePair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
        },
        [&](size_t done) {
            const double left = static_cast<double>(n - std::min(done, n));
            report(false, 100.0 * (1.0 - left * left / 2.0 / totalPairs));
        });
    for (auto& part : found) {
        links.insert(links.end(), part.begin(), part.end());
        part = {};
    }
    std::sort(links.begin(), links.end(),
              [](const FeasiblePair& x, const FeasiblePair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    report(false, 100);
    return links;
}

}  // namespace

bool SparseDistancesPay(const MJNodeSpace& nodes) { return SparseDistances(nodes, false).Used(); }

std::vector<FeasiblePair> SpanningNetworkLinks(const MJNodeSpace& nodes, int64_t epsilon, int64_t minCharWeight,
                                               const std::function<void(const SpanningLinkPhase&)>& between,
                                               SpanningDistances distances)
{
    if (distances == SpanningDistances::Packed)
        return linksOf(nodes, epsilon, minCharWeight, between);
    const SparseDistances sparse(nodes, distances == SpanningDistances::Sparse);
    if (sparse.Used())
        return linksOf(sparse, epsilon, minCharWeight, between);
    return linksOf(nodes, epsilon, minCharWeight, between);
}
