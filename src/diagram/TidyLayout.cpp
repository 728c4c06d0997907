#include "diagram/TidyLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <set>
#include <cstdint>

#include "diagram/NameIndex.h"

namespace {

struct Edge {
    int a, b;      // node indices (0-based, among the laid-out nodes)
    double length;  // wanted length in mutations, capped
};

struct Network {
    std::vector<int> node;  // laid-out node -> 1-based diagram position
    std::vector<double> x, y, r;
    std::vector<double> disc;  // the circles as drawn (r less the room kept for names)
    std::vector<Edge> edges;
    std::vector<std::vector<std::pair<int, double>>> adjacent;
    std::vector<char> fixed;  // nodes that keep their place (empty: none)
    bool isFixed(size_t i) const { return !fixed.empty() && fixed[i]; }
};

int medianOf(std::vector<int> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>((values.size() - 1) / 2), values.end());
    return values[(values.size() - 1) / 2];
}

// All distances along the network (Dijkstra from every node); pairs in different parts get a
// little more than the largest distance found, so that the parts stay near each other.
std::vector<float> networkDistances(const Network& net)
{
    const size_t n = net.node.size();
    const double infinite = std::numeric_limits<double>::infinity();
    std::vector<float> d(n * n, 0);
    std::vector<double> dist(n);
    double largest = 0;
    using Item = std::pair<double, int>;
    for (size_t s = 0; s < n; ++s) {
        std::fill(dist.begin(), dist.end(), infinite);
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        dist[s] = 0;
        queue.push({0, static_cast<int>(s)});
        while (!queue.empty()) {
            const auto [du, u] = queue.top();
            queue.pop();
            if (du > dist[static_cast<size_t>(u)])
                continue;
            for (const auto& [v, w] : net.adjacent[static_cast<size_t>(u)])
                if (du + w < dist[static_cast<size_t>(v)]) {
                    dist[static_cast<size_t>(v)] = du + w;
                    queue.push({du + w, v});
                }
        }
        for (size_t t = 0; t < n; ++t) {
            d[s * n + t] = static_cast<float>(dist[t]);
            if (std::isfinite(dist[t]))
                largest = std::max(largest, dist[t]);
        }
    }
    for (float& v : d)
        if (!std::isfinite(v))
            v = static_cast<float>(largest + 1);
    return d;
}

// The lists of a grid's occupied cells by cell key, in one open-addressed table. The grid is
// rebuilt and asked often in the layout's inner loops: cleared, it keeps its lists' memory.
class CellLists {
public:
    void clear()
    {
        std::fill(slots_.begin(), slots_.end(), -1);
        for (size_t k = 0; k < used_; ++k)
            lists_[k].clear();
        used_ = 0;
    }

    const std::vector<int>* find(int64_t key) const
    {
        if (slots_.empty())
            return nullptr;
        for (size_t at = hash(key) & mask_;; at = (at + 1) & mask_) {
            if (slots_[at] < 0)
                return nullptr;
            if (keys_[at] == key)
                return &lists_[size_t(slots_[at])];
        }
    }

    std::vector<int>& operator[](int64_t key)
    {
        if (2 * (used_ + 1) > slots_.size())
            grow();
        size_t at = hash(key) & mask_;
        for (; slots_[at] >= 0; at = (at + 1) & mask_)
            if (keys_[at] == key)
                return lists_[size_t(slots_[at])];
        keys_[at] = key;
        slots_[at] = static_cast<int>(used_);
        if (used_ == lists_.size())
            lists_.emplace_back();
        return lists_[used_++];
    }

private:
    static size_t hash(int64_t key)
    {
        uint64_t h = static_cast<uint64_t>(key) * 0x9e3779b97f4a7c15ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }

    void grow()
    {
        const size_t size = std::max<size_t>(64, 2 * slots_.size());
        std::vector<int64_t> keys(size);
        std::vector<int> slots(size, -1);
        const size_t mask = size - 1;
        for (size_t k = 0; k < slots_.size(); ++k)
            if (slots_[k] >= 0) {
                size_t at = hash(keys_[k]) & mask;
                while (slots[at] >= 0)
                    at = (at + 1) & mask;
                keys[at] = keys_[k];
                slots[at] = slots_[k];
            }
        keys_ = std::move(keys);
        slots_ = std::move(slots);
        mask_ = mask;
    }

    std::vector<int64_t> keys_;
    std::vector<int> slots_;  // index into lists_, -1 where free
    std::vector<std::vector<int>> lists_;
    size_t used_ = 0;
    size_t mask_ = 0;
};

// Links as segments in a grid of cells, to find those near a segment or a point quickly. A link
// whose end moves is added again to the cells it then covers; cells may keep stale entries
// (the geometry is always tested on the current positions), and the grid is rebuilt now and
// then to drop them.
class LinkGrid {
public:
    explicit LinkGrid(const Network& net) : net_(net) {}

    void rebuild()
    {
        cells_.clear();
        seen_.assign(net_.edges.size(), 0);
        stamp_ = 0;
        if (cell_ <= 0)
            cell_ = cellSize();
        for (size_t k = 0; k < net_.edges.size(); ++k)
            add(static_cast<int>(k));
    }

    // Cells about as large as a link, but not so small that one long link fills thousands;
    // chosen at the first building (the nodes move little between rebuildings).
    double cellSize() const
    {
        double total = 0;
        double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
        double top = left, bottom = right;
        for (size_t i = 0; i < net_.node.size(); ++i) {
            left = std::min(left, net_.x[i]);
            right = std::max(right, net_.x[i]);
            top = std::min(top, net_.y[i]);
            bottom = std::max(bottom, net_.y[i]);
        }
        for (const Edge& e : net_.edges)
            total += std::hypot(net_.x[size_t(e.a)] - net_.x[size_t(e.b)], net_.y[size_t(e.a)] - net_.y[size_t(e.b)]);
        const double extent = std::max(right - left, bottom - top);
        const double mean = net_.edges.empty() ? 1 : total / static_cast<double>(net_.edges.size());
        return std::max({mean, extent / 512, 1e-6});
    }

    void add(int edge)
    {
        const Edge& e = net_.edges[size_t(edge)];
        forCells(std::min(net_.x[size_t(e.a)], net_.x[size_t(e.b)]), std::min(net_.y[size_t(e.a)], net_.y[size_t(e.b)]),
                 std::max(net_.x[size_t(e.a)], net_.x[size_t(e.b)]), std::max(net_.y[size_t(e.a)], net_.y[size_t(e.b)]),
                 [&](int64_t key) {
                     auto& list = cells_[key];
                     if (list.empty() || list.back() != edge)
                         list.push_back(edge);
                 });
    }

    // Calls visit(edge) once for every link that may lie in the box.
    template <typename F>
    void near(double x1, double y1, double x2, double y2, F&& visit) const
    {
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0u);
            stamp_ = 1;
        }
        forCells(x1, y1, x2, y2, [&](int64_t key) {
            const std::vector<int>* list = cells_.find(key);
            if (!list)
                return;
            for (int k : *list)
                if (seen_[size_t(k)] != stamp_) {
                    seen_[size_t(k)] = stamp_;
                    visit(k);
                }
        });
    }

private:
    template <typename F>
    void forCells(double x1, double y1, double x2, double y2, F&& visit) const
    {
        auto cell = [&](double v) { return static_cast<int64_t>(std::floor(v / cell_)); };
        const int64_t cx1 = cell(x1), cx2 = cell(x2), cy1 = cell(y1), cy2 = cell(y2);
        if ((cx2 - cx1 + 1) * (cy2 - cy1 + 1) > 1 << 16)
            return;  // a degenerate spread; such a link is then not checked
        for (int64_t x = cx1; x <= cx2; ++x)
            for (int64_t y = cy1; y <= cy2; ++y)
                visit((x << 32) ^ (y & 0xffffffff));
    }

    const Network& net_;
    double cell_ = 0;
    CellLists cells_;
    mutable std::vector<unsigned> seen_;
    mutable unsigned stamp_ = 0;
};

double orientation(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Whether segments pq and rs cross at a point inside both (touching ends do not count).
bool segmentsCross(double px, double py, double qx, double qy, double rx, double ry, double sx, double sy)
{
    // Most pairs tested lie apart: the second pair of orientations is worked out only when the
    // first already puts p and q on opposite sides of rs.
    const double d1 = orientation(rx, ry, sx, sy, px, py), d2 = orientation(rx, ry, sx, sy, qx, qy);
    if (!((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)))
        return false;
    const double d3 = orientation(px, py, qx, qy, rx, ry), d4 = orientation(px, py, qx, qy, sx, sy);
    return (d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0);
}

// Squared distance from (x, y) to the segment a-b.
double squaredDistanceToSegment(double x, double y, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay, length2 = vx * vx + vy * vy;
    const double t = length2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / length2, 0.0, 1.0) : 0;
    const double ex = ax + t * vx - x, ey = ay + t * vy - y;
    return ex * ex + ey * ey;
}

// Distance from (x, y) to the segment a-b.
double distanceToSegment(double x, double y, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay, length2 = vx * vx + vy * vy;
    const double t = length2 > 0 ? std::clamp(((x - ax) * vx + (y - ay) * vy) / length2, 0.0, 1.0) : 0;
    return std::hypot(ax + t * vx - x, ay + t * vy - y);
}

// Whether (x, y) lies nearer than r to the segment a-b, exactly as distanceToSegment(...) < r
// tells. Most links tested lie well away: their squared distance, clearly beyond r * r, rules
// them out without the careful square root; the margin keeps rounding from deciding any case.
bool nearerThan(double x, double y, double ax, double ay, double bx, double by, double r)
{
    if (r > 1e-100 && r < 1e100 && squaredDistanceToSegment(x, y, ax, ay, bx, by) >= r * r * (1 + 1e-9))
        return false;
    return distanceToSegment(x, y, ax, ay, bx, by) < r;
}

// What a drawing of node `i` at (x, y) costs a reader: links of `i` that cross other links,
// and, with `discs`, links of `i` that pass through another node's circle and other links that
// pass through the circle of `i`. A move is kept only when it does not raise this: the layout
// keeps the embedding it has.
class Embedding {
public:
    static constexpr int CrossingWeight = 1 << 16;

    Embedding(Network& net, bool discs) : net_(net), grid_(net), discs_(discs), incident_(net.node.size())
    {
        for (size_t k = 0; k < net.edges.size(); ++k) {
            incident_[size_t(net.edges[k].a)].push_back(static_cast<int>(k));
            incident_[size_t(net.edges[k].b)].push_back(static_cast<int>(k));
        }
        largest_ = net.r.empty() ? 0 : *std::max_element(net.r.begin(), net.r.end());
        nodeSeen_.assign(net.node.size(), 0);
        failures_.assign(net.node.size(), 0);
        largeNetwork_ = net.node.size() > LargeNetwork;
        grid_.rebuild();
    }

    void rebuild() { grid_.rebuild(); }

    // With a `limit`, counting stops once the count exceeds it: the callers only ask whether a
    // place beats a known count, and a place already past it is refused whatever the rest adds.
    int conflicts(size_t i, double x, double y, int limit = std::numeric_limits<int>::max()) const
    {
        int count = 0;
        for (const auto& link : net_.adjacent[i]) {
            if (count > limit)
                return count;
            const int j = link.first;  // a plain name: older compilers capture no structured binding
            const double jx = net_.x[size_t(j)], jy = net_.y[size_t(j)];
            grid_.near(std::min(x, jx), std::min(y, jy), std::max(x, jx), std::max(y, jy), [&](int k) {
                const Edge& e = net_.edges[size_t(k)];
                if (e.a == int(i) || e.b == int(i) || e.a == j || e.b == j)
                    return;
                // A crossing weighs more than any number of links through circles: a move
                // never buys one with the other.
                count += CrossingWeight * segmentsCross(x, y, jx, jy, net_.x[size_t(e.a)], net_.y[size_t(e.a)],
                                                        net_.x[size_t(e.b)], net_.y[size_t(e.b)]);
            });
            if (discs_)
                count += linksThroughDiscs(i, x, y, size_t(j), jx, jy);
        }
        if (discs_ && count <= limit) {
            const double r = net_.r[i];
            grid_.near(x - r, y - r, x + r, y + r, [&](int k) {
                const Edge& e = net_.edges[size_t(k)];
                if (e.a == int(i) || e.b == int(i))
                    return;
                count += squaredDistanceToSegment(x, y, net_.x[size_t(e.a)], net_.y[size_t(e.a)],
                                                  net_.x[size_t(e.b)], net_.y[size_t(e.b)]) < r * r;
            });
        }
        return count;
    }

    // Moves node i towards (x, y), as far as it can go (the whole way, half, a quarter) without
    // raising its conflicts. Returns whether it moved.
    bool moveTowards(size_t i, double x, double y)
    {
        const double ox = net_.x[i], oy = net_.y[i];
        int before = -1;  // counted only when a place has conflicts: most have none
        for (double share : {1.0, 0.5, 0.25}) {
            const double nx = ox + share * (x - ox), ny = oy + share * (y - oy);
            const int after = before < 0 ? conflicts(i, nx, ny) : conflicts(i, nx, ny, before);
            if (after > 0 && before < 0)
                before = conflicts(i, ox, oy);
            if (after == 0 || after <= before) {
                net_.x[i] = nx;
                net_.y[i] = ny;
                for (int k : incident_[i])
                    grid_.add(k);
                failures_[i] = 0;
                return true;
            }
        }
        if (failures_[i] < 255)
            ++failures_[i];
        return false;
    }

    // Moves node i to (x, y) when that lowers its conflicts.
    bool moveIfFewer(size_t i, double x, double y)
    {
        const int now = conflicts(i, net_.x[i], net_.y[i]);
        if (now == 0 || conflicts(i, x, y, now - 1) >= now)
            return false;
        net_.x[i] = x;
        net_.y[i] = y;
        for (int k : incident_[i])
            grid_.add(k);
        return true;
    }

    // On large networks, a node whose last moves all failed is boxed in by links around it;
    // trying it again and again costs most of the parting's checks there and rarely succeeds.
    // Smaller networks afford the retries (and their pictures gain a little from them).
    bool stuck(size_t i) const { return largeNetwork_ && failures_[i] >= StuckAfter; }
    static constexpr int StuckAfter = 3;
    static constexpr size_t LargeNetwork = 400;

private:
    // Circles (other than the link's ends) that the link i-j passes through; the nodes near it
    // are the ends of the links near it.
    int linksThroughDiscs(size_t i, double x, double y, size_t j, double jx, double jy) const
    {
        const double reach = largest_;
        if (++nodeStamp_ == 0) {
            std::fill(nodeSeen_.begin(), nodeSeen_.end(), 0u);
            nodeStamp_ = 1;
        }
        int count = 0;
        auto test = [&](int end) {
            const size_t c = size_t(end);
            if (c == i || c == j || nodeSeen_[c] == nodeStamp_)
                return;
            nodeSeen_[c] = nodeStamp_;
            count += squaredDistanceToSegment(net_.x[c], net_.y[c], x, y, jx, jy) < net_.r[c] * net_.r[c];
        };
        grid_.near(std::min(x, jx) - reach, std::min(y, jy) - reach, std::max(x, jx) + reach,
                   std::max(y, jy) + reach, [&](int k) {
                       test(net_.edges[size_t(k)].a);
                       test(net_.edges[size_t(k)].b);
                   });
        return count;
    }

    Network& net_;
    LinkGrid grid_;
    bool discs_;
    std::vector<std::vector<int>> incident_;
    double largest_ = 0;
    mutable std::vector<unsigned> nodeSeen_;
    mutable unsigned nodeStamp_ = 0;
    std::vector<unsigned char> failures_;
    bool largeNetwork_ = false;
};

// Pairs of links that cross, over the whole network.
int countCrossings(const Network& net)
{
    LinkGrid grid(net);
    grid.rebuild();
    int count = 0;
    for (size_t k = 0; k < net.edges.size(); ++k) {
        const Edge& e = net.edges[k];
        const double ax = net.x[size_t(e.a)], ay = net.y[size_t(e.a)], bx = net.x[size_t(e.b)], by = net.y[size_t(e.b)];
        grid.near(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by), [&](int other) {
            if (size_t(other) <= k)
                return;
            const Edge& f = net.edges[size_t(other)];
            if (f.a == e.a || f.a == e.b || f.b == e.a || f.b == e.b)
                return;
            count += segmentsCross(ax, ay, bx, by, net.x[size_t(f.a)], net.y[size_t(f.a)], net.x[size_t(f.b)],
                                   net.y[size_t(f.b)]);
        });
    }
    return count;
}

// The equal-angle layout of unrooted trees (Felsenstein 2004, ch. 34; Bachmaier, Brandes &
// Schlieper 2005): a spanning tree of shortest ways from a central hub, every subtree given a
// wedge of directions in proportion to its leaves and placed along the middle of it at its
// link's length. Wedges nest and never overlap, so the tree's links never cross. Children
// keep the circular order they have around their parent in `startX/startY` (the drawing form's
// layout), which keeps the cycles of the torso together; the links that close cycles are
// then drawn as they fall and the refinement pulls them short.
struct EqualAngleTree {
    std::vector<int> parent, order, component, roots;
    std::vector<std::vector<int>> children;  // in circular order around the parent
    std::vector<double> leaves, edgeLength;
};

EqualAngleTree spanningTree(const Network& net, const std::vector<double>& startX, const std::vector<double>& startY)
{
    const size_t n = net.node.size();
    EqualAngleTree tree;
    std::vector<int>& parent = tree.parent;
    std::vector<int>& order = tree.order;
    std::vector<int>& component = tree.component;
    std::vector<std::vector<int>>& children = tree.children;
    std::vector<int>& roots = tree.roots;
    parent.assign(n, -2);
    component.assign(n, -1);
    children.resize(n);
    std::vector<double> dist(n, std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    for (size_t seed = 0; seed < n; ++seed) {
        if (component[seed] >= 0)
            continue;
        // The component's hub: its node of most links (the larger circle on a tie).
        std::vector<int> members;
        std::vector<int> stack{int(seed)};
        component[seed] = int(roots.size());
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            members.push_back(u);
            for (const auto& [v, w] : net.adjacent[size_t(u)])
                if (component[size_t(v)] < 0) {
                    component[size_t(v)] = component[seed];
                    stack.push_back(v);
                }
        }
        int root = members.front();
        for (int m : members) {
            const size_t a = net.adjacent[size_t(m)].size(), b = net.adjacent[size_t(root)].size();
            if (a > b || (a == b && (net.r[size_t(m)] > net.r[size_t(root)] || (net.r[size_t(m)] == net.r[size_t(root)] && m < root))))
                root = m;
        }
        roots.push_back(root);
        std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
        dist[size_t(root)] = 0;
        parent[size_t(root)] = -1;
        queue.push({0, root});
        while (!queue.empty()) {
            const auto [du, u] = queue.top();
            queue.pop();
            if (du > dist[size_t(u)])
                continue;
            order.push_back(u);
            for (const auto& [v, w] : net.adjacent[size_t(u)])
                if (du + w < dist[size_t(v)] - 1e-12) {
                    dist[size_t(v)] = du + w;
                    parent[size_t(v)] = u;
                    queue.push({du + w, v});
                }
        }
    }
    // `order` may hold a node twice (pushed again before it settled): keep the first.
    {
        std::vector<char> seen(n, 0);
        std::vector<int> unique;
        for (int u : order)
            if (!seen[size_t(u)]) {
                seen[size_t(u)] = 1;
                unique.push_back(u);
            }
        order.swap(unique);
    }
    for (int u : order)
        if (parent[size_t(u)] >= 0)
            children[size_t(parent[size_t(u)])].push_back(u);
    std::vector<double>& leaves = tree.leaves;
    leaves.assign(n, 0);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const size_t u = size_t(*it);
        leaves[u] = children[u].empty() ? 1 : leaves[u];
        if (parent[u] >= 0)
            leaves[size_t(parent[u])] += leaves[u];
    }
    const double Pi = std::acos(-1.0);
    std::vector<double>& edgeLength = tree.edgeLength;
    edgeLength.assign(n, 1);
    for (int u : order)
        if (parent[size_t(u)] >= 0)
            edgeLength[size_t(u)] = dist[size_t(u)] - dist[size_t(parent[size_t(u)])];
    for (int u : order) {
        const size_t su = size_t(u);
        auto& kids = children[su];
        if (kids.empty())
            continue;
        // Circular order of the start layout, counted from the way back to the parent.
        const double back = parent[su] >= 0 ? std::atan2(startY[size_t(parent[su])] - startY[su],
                                                          startX[size_t(parent[su])] - startX[su])
                                             : 0;
        auto angleOf = [&](int v) {
            double a = std::atan2(startY[size_t(v)] - startY[su], startX[size_t(v)] - startX[su]) - back;
            while (a <= 0)
                a += 2 * Pi;
            while (a > 2 * Pi)
                a -= 2 * Pi;
            return a;
        };
        std::stable_sort(kids.begin(), kids.end(), [&](int p, int q) { return angleOf(p) < angleOf(q); });
    }
    return tree;
}

// Places the tree's nodes: every subtree in its wedge, children in the tree's order.
void placeEqualAngle(Network& net, const EqualAngleTree& tree)
{
    const size_t n = net.node.size();
    const double Pi = std::acos(-1.0);
    std::vector<double> from(n, 0), to(n, 0);
    for (int root : tree.roots) {
        from[size_t(root)] = 0;
        to[size_t(root)] = 2 * Pi;
        net.x[size_t(root)] = 0;
        net.y[size_t(root)] = 0;
    }
    const auto& leaves = tree.leaves;
    const auto& edgeLength = tree.edgeLength;
    const auto& component = tree.component;
    const auto& roots = tree.roots;
    double offsetX = 0;
    for (int u : tree.order) {
        const size_t su = size_t(u);
        const auto& kids = tree.children[su];
        if (kids.empty())
            continue;
        double total = 0;
        for (int v : kids)
            total += leaves[size_t(v)];
        double a = from[su];
        for (int v : kids) {
            const size_t sv = size_t(v);
            from[sv] = a;
            to[sv] = a + (to[su] - from[su]) * leaves[sv] / total;
            a = to[sv];
            const double mid = (from[sv] + to[sv]) / 2;
            net.x[sv] = net.x[su] + edgeLength[sv] * std::cos(mid);
            net.y[sv] = net.y[su] + edgeLength[sv] * std::sin(mid);
        }
    }
    // Components side by side, each in its own box.
    if (roots.size() > 1) {
        std::vector<double> left(roots.size(), std::numeric_limits<double>::max()), right(roots.size(), std::numeric_limits<double>::lowest());
        for (size_t i = 0; i < n; ++i) {
            const size_t c = size_t(component[i]);
            left[c] = std::min(left[c], net.x[i]);
            right[c] = std::max(right[c], net.x[i]);
        }
        std::vector<double> shift(roots.size());
        for (size_t c = 0; c < roots.size(); ++c) {
            shift[c] = offsetX - left[c];
            offsetX += right[c] - left[c] + 2;
        }
        for (size_t i = 0; i < n; ++i)
            net.x[i] += shift[size_t(component[i])];
    }
}

void equalAngleLayout(Network& net, const std::vector<double>& startX, const std::vector<double>& startY)
{
    placeEqualAngle(net, spanningTree(net, startX, startY));
}

// The links that close cycles cross the tree's links where the subtrees they join lie apart in
// the circular orders; a local search swaps neighbouring children of a node while that lowers
// the crossings of the equal-angle drawing, within `budget` node and link visits, and leaves
// `net` placed in the best order found. Returns its crossings.
int improveChildOrder(Network& net, EqualAngleTree& tree, double budget)
{
    placeEqualAngle(net, tree);
    int best = countCrossings(net);
    const double cost = static_cast<double>(net.node.size() + net.edges.size());
    // Whether moving child `a` of a node to place `b` (the others keeping their order) lowers
    // the crossings; the move is kept when it does.
    auto tryMove = [&](std::vector<int>& kids, size_t a, size_t b) {
        const std::vector<int> before = kids;
        const int moved = kids[a];
        kids.erase(kids.begin() + static_cast<long>(a));
        kids.insert(kids.begin() + static_cast<long>(b), moved);
        placeEqualAngle(net, tree);
        const int crossings = countCrossings(net);
        budget -= cost;
        if (crossings < best) {
            best = crossings;
            return true;
        }
        kids = before;
        return false;
    };
    // Swaps of neighbours first (cheap), then every child to every other place.
    for (int kind = 0; kind < 2; ++kind) {
        bool improved = true;
        while (improved && best > 0 && budget > 0) {
            improved = false;
            for (int u : tree.order) {
                auto& kids = tree.children[size_t(u)];
                const size_t d = kids.size();
                for (size_t a = 0; a < d && best > 0 && budget > 0; ++a) {
                    if (kind == 0) {
                        if (a + 1 < d)
                            improved |= tryMove(kids, a, a + 1);
                        continue;
                    }
                    for (size_t b = 0; b < d && best > 0 && budget > 0; ++b)
                        if (b != a && b != a + 1 && tryMove(kids, a, b)) {
                            improved = true;
                            break;
                        }
                }
                if (best == 0 || budget <= 0)
                    break;
            }
        }
    }
    placeEqualAngle(net, tree);
    return best;
}

// Stress majorization, localized (Gauss-Seidel) form: each node in turn moves to the weighted
// mean of where every other node would have it, weights 1/d^2. With an `embedding`, a node
// moves only as far as it can without a new crossing.
void majorizeStress(Network& net, const std::vector<float>& d, Embedding* embedding = nullptr)
{
    const size_t n = net.node.size();
    if (n < 3)
        return;
    // Coincident nodes would have no direction to part in: a tiny fixed spread first.
    if (!embedding)
        for (size_t i = 0; i < n; ++i) {
            if (net.isFixed(i))
                continue;
            const double angle = static_cast<double>(i) * 2.399963;  // the golden angle
            net.x[i] += 1e-3 * std::cos(angle);
            net.y[i] += 1e-3 * std::sin(angle);
        }
    std::vector<float> x(net.x.begin(), net.x.end()), y(net.y.begin(), net.y.end());
    std::vector<float> weight(n * n);
    for (size_t k = 0; k < n * n; ++k)
        weight[k] = d[k] > 0 ? 1 / (d[k] * d[k]) : 0;
    // The links themselves count more than other pairs: their lengths tell the mutations, and a
    // link stretched by the geometry around it would misstate them.
    constexpr float LinkWeight = 8;
    for (const Edge& e : net.edges) {
        const size_t a = static_cast<size_t>(e.a), b = static_cast<size_t>(e.b);
        if (std::fabs(d[a * n + b] - e.length) < 1e-6) {
            weight[a * n + b] *= LinkWeight;
            weight[b * n + a] *= LinkWeight;
        }
    }
    // About 3e7 pair steps at most, so that large networks stay fast; a good start needs few.
    const int iterations = static_cast<int>(std::clamp(3e7 / (static_cast<double>(n) * n), 8.0, 200.0));
    for (int it = 0; it < iterations; ++it) {
        float moved = 0, extent = 0;
        if (embedding && it > 0)
            embedding->rebuild();
        for (size_t i = 0; i < n; ++i) {
            if (net.isFixed(i))
                continue;
            const float* row = &d[i * n];
            const float* w = &weight[i * n];
            const float xi = x[i], yi = y[i];
            float sx = 0, sy = 0, sw = 0;
            for (size_t j = 0; j < n; ++j) {
                const float ex = xi - x[j], ey = yi - y[j];
                const float scale = w[j] * row[j] / std::sqrt(ex * ex + ey * ey + 1e-12f);
                sx += w[j] * x[j] + scale * ex;
                sy += w[j] * y[j] + scale * ey;
                sw += w[j];
            }
            if (sw <= 0)
                continue;
            float nx = sx / sw, ny = sy / sw;
            if (embedding) {
                embedding->moveTowards(i, nx, ny);
                nx = static_cast<float>(net.x[i]);
                ny = static_cast<float>(net.y[i]);
            } else {
                net.x[i] = nx;
                net.y[i] = ny;
            }
            moved = std::max(moved, std::fabs(nx - xi) + std::fabs(ny - yi));
            x[i] = nx;
            y[i] = ny;
            extent = std::max({extent, std::fabs(nx), std::fabs(ny)});
        }
        if (moved < 1e-4f * std::max(1.0f, extent))
            break;
    }
}

// Moves every node that a link of others passes through off that link, sideways, as far as its
// radius and `gap` need (where that makes no new crossing).
void clearLinksOffNodes(Network& net, Embedding& embedding, double gap)
{
    LinkGrid grid(net);
    grid.rebuild();
    for (size_t c = 0; c < net.node.size(); ++c) {
        const double r = net.r[c];
        if (r <= 0 || embedding.stuck(c))
            continue;
        double pushX = 0, pushY = 0;
        grid.near(net.x[c] - r, net.y[c] - r, net.x[c] + r, net.y[c] + r, [&](int k) {
            const Edge& e = net.edges[size_t(k)];
            if (size_t(e.a) == c || size_t(e.b) == c)
                return;
            const double ax = net.x[size_t(e.a)], ay = net.y[size_t(e.a)], bx = net.x[size_t(e.b)], by = net.y[size_t(e.b)];
            if (!nearerThan(net.x[c], net.y[c], ax, ay, bx, by, r))
                return;
            const double d = distanceToSegment(net.x[c], net.y[c], ax, ay, bx, by);
            const double length = std::hypot(bx - ax, by - ay);
            if (length < 1e-9)
                return;
            double nx = -(by - ay) / length, ny = (bx - ax) / length;
            if (orientation(ax, ay, bx, by, net.x[c], net.y[c]) < 0) {
                nx = -nx;
                ny = -ny;
            }
            const double need = r + gap / 2 - d;
            pushX += nx * need;
            pushY += ny * need;
        });
        if (pushX != 0 || pushY != 0)
            embedding.moveTowards(c, net.x[c] + pushX, net.y[c] + pushY);
    }
}

// Nodes of more links than this count as hubs when circles are parted.
constexpr size_t HubLinks = 8;

// The last word on links through nodes, once the circles are parted: a node that a link of
// others runs through slides sideways off it, to either side, when that makes no crossing, lets
// no link through another circle, keeps clear of every other circle and stays inside `box`.
// The parting's free last rounds may leave a node on a link; a straight run of steps drawn
// along that link would then lie over it. A node boxed in there (its own links would cross or
// pass through a neighbour) moves to the nearest place around it where the network has fewer
// crossings and links through circles, or else an end of the link moves, unless it is a hub.
void slideNodesOffLinks(Network& net, double gap, double left, double top, double right, double bottom)
{
    // Judged on the drawn circles, without the room kept for names: a name can move elsewhere,
    // a link through a circle misleads.
    const bool drawn = net.disc.size() == net.r.size();
    if (drawn)
        std::swap(net.r, net.disc);
    Embedding embedding(net, true);
    LinkGrid grid(net);
    const size_t n = net.node.size();
    // The circles in a grid of cells as wide as the largest circle's reach, kept as nodes move.
    double largest = 0;
    for (double r : net.r)
        largest = std::max(largest, r);
    const double cell = std::max(2 * largest + gap / 2, 1.0);
    const auto columns = static_cast<int64_t>(std::max(0.0, (right - left) / cell)) + 1;
    const auto rows = static_cast<int64_t>(std::max(0.0, (bottom - top) / cell)) + 1;
    auto cellOf = [&](double x, double y) {
        const int64_t cx = std::clamp<int64_t>(static_cast<int64_t>((x - left) / cell), 0, columns - 1);
        const int64_t cy = std::clamp<int64_t>(static_cast<int64_t>((y - top) / cell), 0, rows - 1);
        return static_cast<size_t>(cy * columns + cx);
    };
    std::vector<std::vector<int>> circles(static_cast<size_t>(columns * rows));
    for (size_t i = 0; i < n; ++i)
        circles[cellOf(net.x[i], net.y[i])].push_back(static_cast<int>(i));
    auto clearOfCircles = [&](size_t c, double x, double y) {
        const int64_t cx = std::clamp<int64_t>(static_cast<int64_t>((x - left) / cell), 0, columns - 1);
        const int64_t cy = std::clamp<int64_t>(static_cast<int64_t>((y - top) / cell), 0, rows - 1);
        for (int64_t gy = std::max<int64_t>(cy - 1, 0); gy <= std::min(cy + 1, rows - 1); ++gy)
            for (int64_t gx = std::max<int64_t>(cx - 1, 0); gx <= std::min(cx + 1, columns - 1); ++gx)
                for (int j : circles[static_cast<size_t>(gy * columns + gx)])
                    if (size_t(j) != c &&
                        std::hypot(net.x[size_t(j)] - x, net.y[size_t(j)] - y) < net.r[size_t(j)] + net.r[c] + gap / 2)
                        return false;
        return true;
    };
    auto moveTo = [&](size_t m, double x, double y) {
        const size_t from = cellOf(net.x[m], net.y[m]);
        if (!embedding.moveIfFewer(m, x, y))
            return false;
        auto& old = circles[from];
        old.erase(std::find(old.begin(), old.end(), static_cast<int>(m)));
        circles[cellOf(x, y)].push_back(static_cast<int>(m));
        return true;
    };
    auto fits = [&](size_t c, double x, double y) {
        const double r = net.r[c];
        return x - r >= left && x + r <= right && y - r >= top && y + r <= bottom && clearOfCircles(c, x, y);
    };
    // Each place counted costs about what a parting step does; on crowded pictures of large
    // networks a thousand nodes may search, so there the pass counts a few places per node
    // (a tree of 1,000 nodes: 80,000 places, 1.1 s, uncapped).
    size_t placesLeft = n > Embedding::LargeNetwork ? 4 * n : 200 * n;
    // Node m moved to the nearest place around it where none of its links passes through a
    // circle and no link through its own, else to the nearest where fewest do, never with more
    // crossings of its links: only its terms change, so the network's counts change as much.
    // A leaf also turns about its one neighbour, which keeps its link's length. Hubs stay:
    // their many links rarely find such a place and make every place costly to count.
    std::vector<std::pair<double, double>> places;
    auto moveToFewer = [&](size_t m, double clear, double d) {
        const double ox = net.x[m], oy = net.y[m];
        places.clear();
        constexpr int Directions = 24;
        for (double reach : {clear - d, clear + d, 1.5 * clear, 2 * clear, 3 * clear})
            for (int k = 0; k < Directions && reach > 0; ++k) {
                const double angle = 2 * 3.14159265358979 * k / Directions;
                places.push_back({ox + reach * std::cos(angle), oy + reach * std::sin(angle)});
            }
        if (net.adjacent[m].size() == 1) {
            const size_t p = size_t(net.adjacent[m].front().first);
            const double radius = std::hypot(ox - net.x[p], oy - net.y[p]);
            const double at = std::atan2(oy - net.y[p], ox - net.x[p]);
            if (radius > 1e-9)
                for (int k = 1; k <= 12; ++k)
                    for (double sign : {1.0, -1.0}) {
                        const double angle = at + sign * k * clear / radius;
                        places.push_back({net.x[p] + radius * std::cos(angle), net.y[p] + radius * std::sin(angle)});
                    }
        }
        std::sort(places.begin(), places.end(), [&](const auto& p, const auto& q) {
            return std::hypot(p.first - ox, p.second - oy) < std::hypot(q.first - ox, q.second - oy);
        });
        const int now = embedding.conflicts(m, ox, oy);
        const int crossings = now / Embedding::CrossingWeight;
        int best = now % Embedding::CrossingWeight;
        double bestX = ox, bestY = oy;
        bool found = false;
        for (const auto& [x, y] : places) {
            if (!fits(m, x, y))
                continue;
            if (placesLeft == 0)
                break;
            --placesLeft;
            // A place is taken only below this; counting further would not change the answer.
            const int taken = crossings * Embedding::CrossingWeight + best - 1;
            const int conflicts = embedding.conflicts(m, x, y, taken);
            if (conflicts / Embedding::CrossingWeight <= crossings && conflicts % Embedding::CrossingWeight < best) {
                best = conflicts % Embedding::CrossingWeight;
                bestX = x;
                bestY = y;
                found = true;
                if (best == 0)
                    break;  // the nearest place with no link through a circle
            }
        }
        return found && moveTo(m, bestX, bestY);
    };
    // On large networks a search that found nothing is not repeated in the next sweeps: on
    // their crowded pictures most nodes left on links are boxed in for good.
    std::vector<char> searched(n, 0);
    // On large networks a node that nothing could move off its link is not tried again.
    std::vector<char> boxedIn(n, 0);
    auto search = [&](size_t m, double clear, double d) {
        if (searched[m] || net.isFixed(m) || net.adjacent[m].size() > HubLinks)
            return false;
        const bool moved = moveToFewer(m, clear, d);
        searched[m] = !moved && n > Embedding::LargeNetwork;
        return moved;
    };
    // A node slid off one link moves its own links, which may then run through a neighbour:
    // a few sweeps, while they still move something.
    constexpr int Sweeps = 4;
    bool movedAny = true;
    for (int sweep = 0; sweep < Sweeps && movedAny; ++sweep) {
        movedAny = false;
        grid.rebuild();
        for (size_t c = 0; c < n; ++c) {
            const double r = net.r[c];
            if (r <= 0 || net.isFixed(c) || boxedIn[c])
                continue;
            int through = -1;
            grid.near(net.x[c] - r, net.y[c] - r, net.x[c] + r, net.y[c] + r, [&](int k) {
                const Edge& e = net.edges[size_t(k)];
                if (through < 0 && size_t(e.a) != c && size_t(e.b) != c &&
                    nearerThan(net.x[c], net.y[c], net.x[size_t(e.a)], net.y[size_t(e.a)], net.x[size_t(e.b)],
                               net.y[size_t(e.b)], r))
                    through = k;
            });
            if (through < 0)
                continue;
            const Edge& e = net.edges[size_t(through)];
            const double ax = net.x[size_t(e.a)], ay = net.y[size_t(e.a)], bx = net.x[size_t(e.b)],
                         by = net.y[size_t(e.b)];
            const double length = std::hypot(bx - ax, by - ay);
            if (length < 1e-9)
                continue;
            const double nx = -(by - ay) / length, ny = (bx - ax) / length;
            const double side = orientation(ax, ay, bx, by, net.x[c], net.y[c]);
            const double d = distanceToSegment(net.x[c], net.y[c], ax, ay, bx, by);
            const double clear = r + gap / 2;
            // The near side first (the shorter way), then the far one.
            bool moved = false;
            for (double sign : {side >= 0 ? 1.0 : -1.0, side >= 0 ? -1.0 : 1.0}) {
                const double step = sign == (side >= 0 ? 1.0 : -1.0) ? clear - d : clear + d;
                const double x = net.x[c] + sign * nx * step, y = net.y[c] + sign * ny * step;
                if (fits(c, x, y) && moveTo(c, x, y)) {
                    moved = true;
                    break;
                }
            }
            moved = moved || search(c, clear, d);
            for (const int end : {e.a, e.b})
                moved = moved || search(size_t(end), clear, d);
            movedAny = movedAny || moved;
            boxedIn[c] = !moved && n > Embedding::LargeNetwork;
        }
    }
    if (drawn)
        std::swap(net.r, net.disc);
}

// Networks of more laid-out nodes than this are parted with fewer retries (see Embedding::stuck).
constexpr size_t LargeNetworkForParting = 400;

// Networks of more nodes than this part their circles only while parting gains.
constexpr size_t VeryLargeNetwork = 5000;

// Pushes apart node circles closer than their radii and `gap`; pairs are found in a grid of
// cells as large as the largest circle. Returns the pairs found overlapping in the last pass
// (with `move` false only counts them). On very large networks the passes end once a pass
// parts fewer than one in twenty of the pairs left: each pass costs a visit of every node.
int separate(Network& net, double gap, int passes, bool move = true, Embedding* embedding = nullptr)
{
    const size_t n = net.node.size();
    if (n == 0)
        return 0;
    const double largest = *std::max_element(net.r.begin(), net.r.end());
    const double cell = std::max(2 * largest + gap, 1.0);
    int overlapping = 0, before = std::numeric_limits<int>::max();
    std::vector<std::vector<int>> grid;
    for (int pass = 0; pass < passes; ++pass) {
        if (embedding) {
            embedding->rebuild();
            clearLinksOffNodes(net, *embedding, gap);
        }
        int moves = 0;
        // A flat grid over the nodes' box, rebuilt each pass as the nodes move.
        const double left = *std::min_element(net.x.begin(), net.x.end());
        const double top = *std::min_element(net.y.begin(), net.y.end());
        const double right = *std::max_element(net.x.begin(), net.x.end());
        const double bottom = *std::max_element(net.y.begin(), net.y.end());
        const int64_t columns = std::min<int64_t>(static_cast<int64_t>((right - left) / cell) + 1, 4096);
        const int64_t rows = std::min<int64_t>(static_cast<int64_t>((bottom - top) / cell) + 1, 4096);
        const double cellX = std::max(cell, (right - left) / static_cast<double>(columns) + 1e-9);
        const double cellY = std::max(cell, (bottom - top) / static_cast<double>(rows) + 1e-9);
        grid.assign(static_cast<size_t>(columns * rows), {});
        auto column = [&](size_t i) {
            return std::min<int64_t>(static_cast<int64_t>((net.x[i] - left) / cellX), columns - 1);
        };
        auto row = [&](size_t i) {
            return std::min<int64_t>(static_cast<int64_t>((net.y[i] - top) / cellY), rows - 1);
        };
        for (size_t i = 0; i < n; ++i)
            grid[static_cast<size_t>(row(i) * columns + column(i))].push_back(static_cast<int>(i));
        overlapping = 0;
        for (size_t i = 0; i < n; ++i) {
            const int64_t cx = column(i), cy = row(i);
            for (int64_t gx = std::max<int64_t>(cx - 1, 0); gx <= std::min(cx + 1, columns - 1); ++gx)
                for (int64_t gy = std::max<int64_t>(cy - 1, 0); gy <= std::min(cy + 1, rows - 1); ++gy) {
                    for (int jj : grid[static_cast<size_t>(gy * columns + gx)]) {
                        const size_t j = static_cast<size_t>(jj);
                        if (j <= i)
                            continue;
                        const double need = net.r[i] + net.r[j] + gap;
                        double ex = net.x[j] - net.x[i], ey = net.y[j] - net.y[i];
                        const double squared = ex * ex + ey * ey;
                        if (squared >= need * need)
                            continue;
                        ++overlapping;
                        if (!move || (net.isFixed(i) && net.isFixed(j)))
                            continue;
                        double len = std::sqrt(squared);
                        if (len < 1e-9) {
                            const double angle = static_cast<double>(i * 7919 + j * 104729) * 0.618034;
                            ex = std::cos(angle);
                            ey = std::sin(angle);
                            len = 1;
                        } else {
                            ex /= len;
                            ey /= len;
                        }
                        // The smaller circle moves more: a hub keeps its place among its leaves.
                        const double push = (need - std::min(len, need)) + 0.01;
                        double share = net.r[i] + net.r[j] > 0 ? net.r[j] / (net.r[i] + net.r[j]) : 0.5;
                        if (net.isFixed(i) || net.isFixed(j))
                            share = net.isFixed(i) ? 0 : 1;  // a fixed node stays, the other moves
                        if (embedding) {
                            // A hub stays where it is and its neighbour takes the whole step: its
                            // many links make every move of it costly to check and likely to cross.
                            const bool hubI = net.adjacent[i].size() > HubLinks, hubJ = net.adjacent[j].size() > HubLinks;
                            double shareI = share;
                            if (hubI != hubJ && !net.isFixed(i) && !net.isFixed(j))
                                shareI = hubI ? 0 : 1;
                            const bool stuckI = embedding->stuck(i) || net.isFixed(i);
                            const bool stuckJ = embedding->stuck(j) || net.isFixed(j);
                            if (stuckI && stuckJ)
                                continue;
                            if (stuckI != stuckJ)
                                shareI = stuckI ? 0 : 1;
                            if (shareI > 0)
                                moves += embedding->moveTowards(i, net.x[i] - ex * push * shareI,
                                                                net.y[i] - ey * push * shareI);
                            if (shareI < 1)
                                moves += embedding->moveTowards(j, net.x[j] + ex * push * (1 - shareI),
                                                                net.y[j] + ey * push * (1 - shareI));
                        } else {
                            net.x[i] -= ex * push * share;
                            net.y[i] -= ey * push * share;
                            net.x[j] += ex * push * (1 - share);
                            net.y[j] += ey * push * (1 - share);
                        }
                    }
                }
        }
        // Stuck: every move that would part the rest makes a crossing.
        if (overlapping == 0 || !move || (embedding && moves == 0))
            break;
        if (n > VeryLargeNetwork && overlapping >= 0.95 * before)
            break;
        before = overlapping;
    }
    return overlapping;
}

struct Box {
    double left, right, top, bottom;
};

Box circleBox(const Network& net)
{
    Box b{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
          std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (size_t i = 0; i < net.node.size(); ++i) {
        b.left = std::min(b.left, net.x[i] - net.r[i]);
        b.right = std::max(b.right, net.x[i] + net.r[i]);
        b.top = std::min(b.top, net.y[i] - net.r[i]);
        b.bottom = std::max(b.bottom, net.y[i] + net.r[i]);
    }
    return b;
}

// The factor that makes the circles' box as large as the room: the centres' spread scales, the
// circles do not.
double fillFactor(const Network& net, double roomX, double roomY)
{
    double minX = std::numeric_limits<double>::max(), maxX = std::numeric_limits<double>::lowest();
    double minY = minX, maxY = maxX, padX = 0, padY = 0;
    for (size_t i = 0; i < net.node.size(); ++i) {
        minX = std::min(minX, net.x[i]);
        maxX = std::max(maxX, net.x[i]);
        minY = std::min(minY, net.y[i]);
        maxY = std::max(maxY, net.y[i]);
    }
    const Box b = circleBox(net);
    padX = (b.right - b.left) - (maxX - minX);
    padY = (b.bottom - b.top) - (maxY - minY);
    double f = std::numeric_limits<double>::max();
    if (maxX - minX > 1e-9)
        f = std::min(f, (roomX - padX) / (maxX - minX));
    if (maxY - minY > 1e-9)
        f = std::min(f, (roomY - padY) / (maxY - minY));
    return f == std::numeric_limits<double>::max() ? 1 : f;
}

void scaleAbout(Network& net, double f, double cx, double cy)
{
    for (size_t i = 0; i < net.node.size(); ++i) {
        net.x[i] = cx + f * (net.x[i] - cx);
        net.y[i] = cy + f * (net.y[i] - cy);
    }
}

}  // namespace

namespace {

// The nodes the user placed go back to where they were on the picture, and the others are
// arranged again around them: stress majorization with those fixed, at the scale the layout
// reached, then the circles parted without moving them.
void arrangeAroundFixed(Network& net, const std::vector<std::pair<double, double>>& place, double gap)
{
    double along = 0, squared = 0;
    for (const Edge& e : net.edges) {
        const double len = std::hypot(net.x[static_cast<size_t>(e.a)] - net.x[static_cast<size_t>(e.b)],
                                      net.y[static_cast<size_t>(e.a)] - net.y[static_cast<size_t>(e.b)]);
        along += e.length * len;
        squared += e.length * e.length;
    }
    const double scale = squared > 1e-12 ? along / squared : 1;
    for (size_t i = 0; i < net.node.size(); ++i)
        if (net.isFixed(i)) {
            net.x[i] = place[i].first;
            net.y[i] = place[i].second;
        }
    constexpr size_t LargestForStress = 4000;
    if (net.node.size() <= LargestForStress && !net.edges.empty()) {
        std::vector<float> d = networkDistances(net);
        for (float& v : d)
            v *= static_cast<float>(scale);
        majorizeStress(net, d);
    }
    separate(net, gap, 100);
}

}  // namespace

namespace {

// A maximal run of inferred nodes of exactly two links (an unsampled intermediate between two
// nodes that are not such), from `first` through `inner` (in order) to `last`.
struct Chain {
    int first = -1, last = -1;
    std::vector<int> inner;
    std::vector<int> links;  // indices into the link list, in order from first to last
    int steps = 0;           // mutations along the whole chain
};

// The chains of degree-two inferred nodes, which statistical parsimony networks have in long
// runs (every unsampled step its own node). Fixed nodes end a chain, so the chains on both
// sides of a pinned intermediate are placed between it and their other ends. Chains that close
// a loop on one node, run in a cycle of their own, or join two nodes already joined by a link
// or another chain are left as they are: drawn as one straight link they would lie on top of
// the other path.
std::vector<Chain> findChains(size_t nodes, const std::vector<std::pair<int, int>>& ends,
                              const std::vector<int>& mutations, const std::vector<char>& inferred,
                              const std::vector<char>& fixed)
{
    std::vector<std::vector<std::pair<int, int>>> around(nodes);  // (neighbour, link)
    for (size_t k = 0; k < ends.size(); ++k) {
        around[static_cast<size_t>(ends[k].first)].push_back({ends[k].second, static_cast<int>(k)});
        around[static_cast<size_t>(ends[k].second)].push_back({ends[k].first, static_cast<int>(k)});
    }
    auto inChain = [&](int k) {
        const auto& a = around[static_cast<size_t>(k)];
        return inferred[static_cast<size_t>(k)] && !fixed[static_cast<size_t>(k)] && a.size() == 2 &&
               a[0].first != a[1].first;
    };
    std::vector<char> seen(nodes, 0);
    std::vector<Chain> chains;
    std::set<std::pair<int, int>> joined;
    for (const auto& e : ends)
        joined.insert(std::minmax(e.first, e.second));
    for (size_t start = 0; start < nodes; ++start) {
        if (seen[start] || !inChain(static_cast<int>(start)))
            continue;
        // Walk both ways from the start to the chain's ends.
        std::vector<int> side[2];
        std::vector<int> sideLinks[2];
        int endOf[2] = {-1, -1};
        bool cycle = false;
        seen[start] = 1;
        for (int s = 0; s < 2 && !cycle; ++s) {
            int previous = static_cast<int>(start);
            auto [current, link] = around[start][static_cast<size_t>(s)];
            sideLinks[s].push_back(link);
            while (inChain(current)) {
                if (current == static_cast<int>(start)) {
                    cycle = true;
                    break;
                }
                seen[static_cast<size_t>(current)] = 1;
                side[s].push_back(current);
                const auto& a = around[static_cast<size_t>(current)];
                const auto& next = a[0].first == previous && a[0].second == sideLinks[s].back() ? a[1] : a[0];
                previous = current;
                current = next.first;
                sideLinks[s].push_back(next.second);
            }
            endOf[s] = current;
        }
        if (cycle || endOf[0] == endOf[1] || !joined.insert(std::minmax(endOf[0], endOf[1])).second)
            continue;
        Chain chain;
        chain.first = endOf[0];
        chain.last = endOf[1];
        chain.inner.assign(side[0].rbegin(), side[0].rend());
        chain.inner.push_back(static_cast<int>(start));
        chain.inner.insert(chain.inner.end(), side[1].begin(), side[1].end());
        chain.links.assign(sideLinks[0].rbegin(), sideLinks[0].rend());
        chain.links.insert(chain.links.end(), sideLinks[1].begin(), sideLinks[1].end());
        for (int k : chain.links)
            chain.steps += mutations[static_cast<size_t>(k)];
        chains.push_back(std::move(chain));
    }
    return chains;
}

// Each chain's inner nodes evenly along the straight segment between its ends' rims (so that
// short chains do not hide their first and last dots under the end circles), a node after as
// many steps as its links carry.
void placeAlongChains(Network& net, const std::vector<Chain>& chains, const std::vector<int>& mutations)
{
    for (const Chain& chain : chains) {
        const size_t a = static_cast<size_t>(chain.first), b = static_cast<size_t>(chain.last);
        const double length = std::hypot(net.x[b] - net.x[a], net.y[b] - net.y[a]);
        const bool rims = length > net.r[a] + net.r[b];
        const double from = rims ? net.r[a] / length : 0, span = rims ? (length - net.r[a] - net.r[b]) / length : 1;
        int done = 0;
        for (size_t k = 0; k < chain.inner.size(); ++k) {
            done += mutations[static_cast<size_t>(chain.links[k])];
            const double t = from + span * done / std::max(1, chain.steps);
            const size_t i = static_cast<size_t>(chain.inner[k]);
            net.x[i] = net.x[a] + t * (net.x[b] - net.x[a]);
            net.y[i] = net.y[a] + t * (net.y[b] - net.y[a]);
        }
    }
}

// Lays out `net` (nodes with their start positions and radii, no links yet) with the links
// `ends` of `mutations` steps each; see TidyLayout.
void layOutNetwork(Network& net, const std::vector<std::pair<int, int>>& ends, const std::vector<int>& mutations,
                   TidyLayoutResult& result, DiagramDisplayOptions& o, int width, int height, int marginX,
                   int marginY, double gap, const std::vector<std::pair<double, double>>& fixedPlace,
                   const std::vector<char>& fixedMask)
{
    const bool anyFixed = std::find(fixedMask.begin(), fixedMask.end(), 1) != fixedMask.end();
    // Lengths stay proportional up to about four median links; one divergent sequence then no
    // longer shrinks the rest of the network.
    const int median = std::max(1, medianOf(mutations));
    const int cap = std::max(3, 4 * median);
    const int longest = mutations.empty() ? 0 : *std::max_element(mutations.begin(), mutations.end());
    result.linkCap = longest > cap ? cap : 0;
    o.breakLinksAbove = result.linkCap;
    net.adjacent.resize(net.node.size());
    for (size_t k = 0; k < ends.size(); ++k) {
        const double length = std::min(mutations[k], cap);
        net.edges.push_back({ends[k].first, ends[k].second, length});
        net.adjacent[static_cast<size_t>(ends[k].first)].push_back({ends[k].second, length});
        net.adjacent[static_cast<size_t>(ends[k].second)].push_back({ends[k].first, length});
    }

    // Start from the given layout, scaled so that its links have about the wanted lengths.
    double along = 0, squared = 0;
    for (const Edge& e : net.edges) {
        const double len = std::hypot(net.x[static_cast<size_t>(e.a)] - net.x[static_cast<size_t>(e.b)],
                                      net.y[static_cast<size_t>(e.a)] - net.y[static_cast<size_t>(e.b)]);
        along += e.length * len;
        squared += len * len;
    }
    const double start = squared > 1e-12 ? along / squared : 1;
    for (size_t i = 0; i < net.node.size(); ++i) {
        net.x[i] *= start;
        net.y[i] *= start;
    }
    // Two drawings, the one with fewer crossings kept: the equal-angle tree refined without ever
    // making a crossing (the only one a tree needs, since it has none), and, where the network
    // has cycles, the free stress drawing from the drawing form's layout, which can fold a
    // torso more flatly than a spanning tree does.
    const std::vector<double> startX = net.x, startY = net.y;
    constexpr size_t LargestForStress = 4000;  // n^2 distances; larger networks keep their equal angles
    const bool stress = net.node.size() <= LargestForStress && !net.edges.empty();
    const std::vector<float> distances = stress ? networkDistances(net) : std::vector<float>();
    Network free = net;
    equalAngleLayout(net, startX, startY);
    if (stress) {
        Embedding embedding(net, false);
        majorizeStress(net, distances, &embedding);
    }
    result.crossings = countCrossings(net);
    if (stress && result.crossings > 0) {
        majorizeStress(free, distances);
        // The free drawing's circular order around each node, given to a spanning tree, keeps
        // a cycle's nodes next to each other more often than the first layout's does; the
        // order of the best drawing so far is given again while that helps.
        const Network* best = &net;
        const int freeCrossings = countCrossings(free);
        Network from = free;
        for (int round = 0; round < 2 && result.crossings > 0; ++round) {
            Network ordered = net;
            equalAngleLayout(ordered, from.x, from.y);
            {
                Embedding embedding(ordered, false);
                majorizeStress(ordered, distances, &embedding);
            }
            const int crossings = countCrossings(ordered);
            if (crossings >= result.crossings && round > 0)
                break;
            if (crossings < result.crossings) {
                net = ordered;
                result.crossings = crossings;
            }
            from = net;
        }
        (void)best;
        if (freeCrossings < result.crossings) {
            net = std::move(free);
            result.crossings = freeCrossings;
        }
    }
    // The best drawing's circular orders, improved by swapping neighbouring subtrees where that
    // uncrosses links that close cycles, and refined again.
    // Each step of the search draws and counts the whole network: on large networks it would
    // cost seconds, and their pictures are too crowded to show the gain.
    constexpr double OrderSearchBudget = 4e6;
    constexpr size_t LargestForOrderSearch = 300;
    if (result.crossings > 0 && stress && net.node.size() <= LargestForOrderSearch) {
        Network ordered = net;
        EqualAngleTree tree = spanningTree(ordered, net.x, net.y);
        improveChildOrder(ordered, tree, OrderSearchBudget);
        {
            Embedding embedding(ordered, false);
            majorizeStress(ordered, distances, &embedding);
        }
        const int crossings = countCrossings(ordered);
        if (crossings < result.crossings) {
            net = std::move(ordered);
            result.crossings = crossings;
        }
    }

    // Into the picture: fill the room, part overlapping circles, and shrink again while the
    // parted network does not fit.
    const double roomX = width - 2.0 * marginX, roomY = height - 2.0 * marginY;
    const Box first = circleBox(net);
    const double cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
    scaleAbout(net, fillFactor(net, roomX, roomY), cx, cy);
    // Parting keeps the embedding first (no new crossing, no link through a circle), then only
    // its crossings; circles that cannot part so are parted freely at last, since a covered
    // node hides more than a crossing does. A stage that stops gaining gives way to the next.
    int stage = 0, roundsInStage = 0, lastOverlaps = std::numeric_limits<int>::max(), stalled = 0;
    bool hopeless = false;
    {
        // Circles that cover more than half the room cannot all part without crossings: they
        // are parted freely at once rather than after rounds of vain checks.
        double area = 0;
        for (double r : net.r)
            area += 3.14159 * (r + gap / 2) * (r + gap / 2);
        if (area > 0.5 * roomX * roomY)
            stage = 2;
        // Circles that need more than the whole room can never all part: on a large network
        // the rounds of free parting would only push them about, at great cost.
        hopeless = net.node.size() > LargeNetworkForParting && area > roomX * roomY;
    }
    // On large networks a stage whose round parted fewer than one in twenty of the pairs left
    // gives way: its rounds there cost much and gain little.
    const double slowGain = net.node.size() > LargeNetworkForParting ? 0.95 : 1.0;
    for (int round = 0; round < 30; ++round) {
        Embedding embedding(net, stage == 0);
        Embedding* keep = stage < 2 ? &embedding : nullptr;
        result.overlapsLeft = separate(net, gap, keep ? 40 : hopeless ? 10 : 100, true, keep);
        ++roundsInStage;
        if (hopeless)
            break;
        if (stage < 2 && result.overlapsLeft > 0 &&
            ((result.overlapsLeft >= slowGain * lastOverlaps && roundsInStage > 2) || roundsInStage >= 10)) {
            ++stage;
            roundsInStage = 0;
        }
        // A network too crowded for the picture stops gaining soon: it ends with what it has.
        const double stall = net.node.size() > VeryLargeNetwork ? 0.95 : 1.0;
        if (stage == 2 && result.overlapsLeft > 0 && result.overlapsLeft >= stall * lastOverlaps && ++stalled >= 2)
            break;
        lastOverlaps = result.overlapsLeft;
        const double f = fillFactor(net, roomX, roomY);
        const Box b = circleBox(net);
        const double mx = (b.left + b.right) / 2, my = (b.top + b.bottom) / 2;
        if (f >= 1) {
            scaleAbout(net, f, mx, my);  // spreading never makes circles overlap
            if (result.overlapsLeft == 0)
                break;
        } else {
            scaleAbout(net, std::max(f, 0.85), mx, my);
        }
    }
    // A last fit, also when parting could not make room (overlaps are then counted).
    const double f = fillFactor(net, roomX, roomY);
    if (f < 1) {
        const Box b = circleBox(net);
        scaleAbout(net, f, (b.left + b.right) / 2, (b.top + b.bottom) / 2);
        result.overlapsLeft = separate(net, 0, 1, false);
    }
    if (result.overlapsLeft == 0 && !anyFixed) {
        const Box room = circleBox(net);
        slideNodesOffLinks(net, gap, room.left, room.top, room.right, room.bottom);
    }
    const Box b = circleBox(net);
    const double shiftX = width / 2.0 - (b.left + b.right) / 2, shiftY = height / 2.0 - (b.top + b.bottom) / 2;
    for (size_t i = 0; i < net.node.size(); ++i) {
        net.x[i] += shiftX;
        net.y[i] += shiftY;
    }
    if (anyFixed) {
        net.fixed = fixedMask;
        arrangeAroundFixed(net, fixedPlace, gap);
        result.overlapsLeft = separate(net, 0, 1, false);
    }
}

}  // namespace

TidyLayoutResult TidyLayout(TNetwork_Diagramm& d, int width, int height, DiagramDisplayOptions& o, int marginX,
                            int marginY, double gap, const std::vector<int>& fixedNodes, double labelRoom)
{
    TidyLayoutResult result;
    Network net;
    std::vector<int> indexOf(static_cast<size_t>(d.TaxonCount()) + 1, -1);
    for (int i = 1; i <= d.TaxonCount(); ++i) {
        const TaxonType& t = d.Taxon(i);
        if (!t.Active)
            continue;
        indexOf[static_cast<size_t>(i)] = static_cast<int>(net.node.size());
        net.node.push_back(i);
        net.x.push_back(t.X);
        net.y.push_back(t.Y);
        // A named node keeps room for its name around it: spacing grows with the type.
        net.r.push_back(d.NodeRadius(i, o) + (TNetwork_Diagramm::IsMedianVectorName(t.Name) ? 0 : labelRoom));
        net.disc.push_back(d.NodeRadius(i, o));
    }
    if (net.node.empty())
        return result;
    result.laidOut = true;
    // Where the fixed nodes are on the picture now (the layout below moves the reference
    // points to the picture's middle).
    std::vector<std::pair<double, double>> fixedPlace(net.node.size());
    bool anyFixed = false;
    for (int i : fixedNodes)
        if (i >= 1 && i <= d.TaxonCount() && indexOf[static_cast<size_t>(i)] >= 0) {
            const size_t k = static_cast<size_t>(indexOf[static_cast<size_t>(i)]);
            fixedPlace[k] = {d.Taxon(i).X + d.ImageCenterX - d.DiagramCenterX,
                             d.Taxon(i).Y + d.ImageCenterY - d.DiagramCenterY};
            anyFixed = true;
        }

    const NameIndex names(d.Taxa);
    std::vector<int> mutations;
    std::vector<std::pair<int, int>> ends;
    for (const auto& link : d.Links) {
        if (!link.Active)
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (!a || !b || indexOf[static_cast<size_t>(a)] < 0 || indexOf[static_cast<size_t>(b)] < 0 || a == b)
            continue;
        ends.push_back({indexOf[static_cast<size_t>(a)], indexOf[static_cast<size_t>(b)]});
        mutations.push_back(std::max(1, link.MutationCount()));
    }
    std::vector<char> fixedMask(net.node.size(), 0);
    if (anyFixed)
        for (int i : fixedNodes)
            if (i >= 1 && i <= d.TaxonCount() && indexOf[static_cast<size_t>(i)] >= 0)
                fixedMask[static_cast<size_t>(indexOf[static_cast<size_t>(i)])] = 1;
    std::vector<char> inferred(net.node.size(), 0);
    for (size_t k = 0; k < net.node.size(); ++k) {
        const TaxonType& t = d.Taxon(net.node[k]);
        inferred[k] = TNetwork_Diagramm::IsMedianVectorName(t.Name) && t.Frequency <= 0;
    }
    const std::vector<Chain> chains = findChains(net.node.size(), ends, mutations, inferred, fixedMask);
    if (chains.empty()) {
        layOutNetwork(net, ends, mutations, result, o, width, height, marginX, marginY, gap, fixedPlace, fixedMask);
    } else {
        // The chains' inner nodes are left out of the layout, each chain laid out as one link
        // of its steps, and placed evenly along that link afterwards.
        std::vector<char> inner(net.node.size(), 0);
        for (const Chain& chain : chains)
            for (int k : chain.inner)
                inner[static_cast<size_t>(k)] = 1;
        Network small;
        std::vector<int> smallOf(net.node.size(), -1);
        std::vector<std::pair<double, double>> smallPlace;
        std::vector<char> smallFixed;
        for (size_t k = 0; k < net.node.size(); ++k) {
            if (inner[k])
                continue;
            smallOf[k] = static_cast<int>(small.node.size());
            small.node.push_back(net.node[k]);
            small.x.push_back(net.x[k]);
            small.y.push_back(net.y[k]);
            small.r.push_back(net.r[k]);
            small.disc.push_back(net.disc[k]);
            smallPlace.push_back(fixedPlace[k]);
            smallFixed.push_back(fixedMask[k]);
        }
        std::vector<std::pair<int, int>> smallEnds;
        std::vector<int> smallMutations;
        for (size_t k = 0; k < ends.size(); ++k)
            if (!inner[static_cast<size_t>(ends[k].first)] && !inner[static_cast<size_t>(ends[k].second)]) {
                smallEnds.push_back({smallOf[static_cast<size_t>(ends[k].first)],
                                     smallOf[static_cast<size_t>(ends[k].second)]});
                smallMutations.push_back(mutations[k]);
            }
        for (const Chain& chain : chains) {
            smallEnds.push_back({smallOf[static_cast<size_t>(chain.first)], smallOf[static_cast<size_t>(chain.last)]});
            smallMutations.push_back(chain.steps);
        }
        layOutNetwork(small, smallEnds, smallMutations, result, o, width, height, marginX, marginY, gap, smallPlace,
                      smallFixed);
        for (size_t k = 0; k < net.node.size(); ++k)
            if (smallOf[k] >= 0) {
                net.x[k] = small.x[static_cast<size_t>(smallOf[k])];
                net.y[k] = small.y[static_cast<size_t>(smallOf[k])];
            }
        placeAlongChains(net, chains, mutations);
    }
    for (size_t i = 0; i < net.node.size(); ++i) {
        TaxonType& t = d.Taxon(net.node[i]);
        t.X = net.x[i];
        t.Y = net.y[i];
    }
    d.HelpPointLinks.clear();
    d.DiagramCenterX = d.ImageCenterX = width / 2;
    d.DiagramCenterY = d.ImageCenterY = height / 2;
    return result;
}

DiagramDisplayOptions ReadableDisplayOptions(const TNetwork_Diagramm& d, DiagramDisplayOptions o)
{
    o.wholeNames = true;
    o.placeLabelsFreely = true;
    o.dropCoveredLabels = true;
    o.countMutationsAbove = 5;
    // As published networks are drawn: type and strokes sized for the page, median vectors as
    // small black dots without names, no frame.
    o.printUnits = true;
    o.frame = false;
    o.medianDots = true;
    o.medianNames = false;
    int links = 0;
    for (const auto& l : d.Links)
        links += l.Active;
    constexpr int ManyLinks = 150;
    if (links > ManyLinks && o.mutationDisplay == DiagramDisplayOptions::Mutations::Positions)
        o.mutationDisplay = DiagramDisplayOptions::Mutations::Ticks;
    return o;
}

namespace {

double rectOverlap(const DiagramRect& a, const DiagramRect& b)
{
    const double w = std::min(a.x2, b.x2) - std::max(a.x1, b.x1), h = std::min(a.y2, b.y2) - std::max(a.y1, b.y1);
    return w > 0.5 && h > 0.5 ? w * h : 0;
}

bool rectCoversDisc(const DiagramRect& r, double x, double y, double radius)
{
    const double nx = std::clamp(x, r.x1, r.x2), ny = std::clamp(y, r.y1, r.y2);
    return std::hypot(nx - x, ny - y) < radius - 0.5;
}

}  // namespace

PictureReadability MeasureReadability(const TNetwork_Diagramm& d, const DiagramDisplayOptions& o, int width,
                                      int height)
{
    PictureReadability m;
    const double dx = d.ImageCenterX - d.DiagramCenterX, dy = d.ImageCenterY - d.DiagramCenterY;
    const auto discs = d.PaintedNodeDiscs(o);
    for (size_t i = 0; i < discs.size(); ++i)
        for (size_t j = i + 1; j < discs.size(); ++j)
            if (std::hypot(discs[i].x - discs[j].x, discs[i].y - discs[j].y) < discs[i].r + discs[j].r - 0.5)
                ++m.overlappingNodePairs;
    const auto& labels = d.DrawnLabels;
    m.labels = static_cast<int>(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        bool collides = false;
        for (size_t j = 0; j < labels.size() && !collides; ++j)
            collides = j != i && rectOverlap(labels[i].Rect, labels[j].Rect) > 0;
        for (const auto& disc : discs) {
            if (collides)
                break;
            if (disc.node != labels[i].Node)
                collides = rectCoversDisc(labels[i].Rect, disc.x, disc.y, disc.r);
        }
        m.collidingLabels += collides;
    }
    if (!discs.empty()) {
        double left = discs.front().x, right = left, top = discs.front().y, bottom = top;
        for (const auto& disc : discs) {
            left = std::min(left, disc.x - disc.r);
            right = std::max(right, disc.x + disc.r);
            top = std::min(top, disc.y - disc.r);
            bottom = std::max(bottom, disc.y + disc.r);
        }
        left = std::max(left + dx, 0.0);
        right = std::min(right + dx, static_cast<double>(width));
        top = std::max(top + dy, 0.0);
        bottom = std::min(bottom + dy, static_cast<double>(height));
        if (right > left && bottom > top)
            m.boundingBoxShare = (right - left) * (bottom - top) / (static_cast<double>(width) * height);
    }
    const NameIndex names(d.Taxa);
    std::vector<double> lengths;
    for (const auto& link : d.Links) {
        if (!link.Active || (o.onlyTorso && !link.InTorso))
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (!a || !b || !d.Taxon(a).Active || !d.Taxon(b).Active)
            continue;
        lengths.push_back(std::hypot(d.Taxon(a).X - d.Taxon(b).X, d.Taxon(a).Y - d.Taxon(b).Y));
    }
    if (!lengths.empty()) {
        std::sort(lengths.begin(), lengths.end());
        m.longestLink = lengths.back();
        m.medianLink = lengths[(lengths.size() - 1) / 2];
    }
    return m;
}

std::string LeftOutLabelsMessage(const TNetwork_Diagramm& d)
{
    if (d.LabelsLeftOut <= 0)
        return std::string();
    std::string text = std::to_string(d.LabelsLeftOut) + (d.LabelsLeftOut == 1 ? " label was" : " labels were") +
                       " left out where no place was free of nodes and other labels";
    for (size_t k = 0; k < d.LeftOutLabels.size(); ++k)
        text += (k == 0 ? ": " : ", ") + d.LeftOutLabels[k];
    return text + ".";
}
