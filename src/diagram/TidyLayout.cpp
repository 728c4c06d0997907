#include "diagram/TidyLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "diagram/NameIndex.h"

namespace {

struct Edge {
    int a, b;      // node indices (0-based, among the laid-out nodes)
    double length;  // wanted length in mutations, capped
};

struct Network {
    std::vector<int> node;  // laid-out node -> 1-based diagram position
    std::vector<double> x, y, r;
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

// Stress majorization, localized (Gauss-Seidel) form: each node in turn moves to the weighted
// mean of where every other node would have it, weights 1/d^2.
void majorizeStress(Network& net, const std::vector<float>& d)
{
    const size_t n = net.node.size();
    if (n < 3)
        return;
    std::vector<float> x(net.x.begin(), net.x.end()), y(net.y.begin(), net.y.end());
    // Coincident nodes would have no direction to part in: a tiny fixed spread first.
    for (size_t i = 0; i < n; ++i) {
        const double angle = static_cast<double>(i) * 2.399963;  // the golden angle
        x[i] += static_cast<float>(1e-3 * std::cos(angle));
        y[i] += static_cast<float>(1e-3 * std::sin(angle));
    }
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
            const float nx = sx / sw, ny = sy / sw;
            moved = std::max(moved, std::fabs(nx - xi) + std::fabs(ny - yi));
            x[i] = nx;
            y[i] = ny;
            extent = std::max({extent, std::fabs(nx), std::fabs(ny)});
        }
        if (moved < 1e-4f * std::max(1.0f, extent))
            break;
    }
    for (size_t i = 0; i < n; ++i)
        if (!net.isFixed(i)) {  // a fixed place stays exact, not as a float
            net.x[i] = x[i];
            net.y[i] = y[i];
        }
}

// Pushes apart node circles closer than their radii and `gap`; pairs are found in a grid of
// cells as large as the largest circle. Returns the pairs found overlapping in the last pass
// (with `move` false only counts them).
int separate(Network& net, double gap, int passes, bool move = true)
{
    const size_t n = net.node.size();
    if (n == 0)
        return 0;
    const double largest = *std::max_element(net.r.begin(), net.r.end());
    const double cell = std::max(2 * largest + gap, 1.0);
    int overlapping = 0;
    std::vector<std::vector<int>> grid;
    for (int pass = 0; pass < passes; ++pass) {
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
                        net.x[i] -= ex * push * share;
                        net.y[i] -= ey * push * share;
                        net.x[j] += ex * push * (1 - share);
                        net.y[j] += ey * push * (1 - share);
                    }
                }
        }
        if (overlapping == 0 || !move)
            break;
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

TidyLayoutResult TidyLayout(TNetwork_Diagramm& d, int width, int height, DiagramDisplayOptions& o, int marginX,
                            int marginY, double gap, const std::vector<int>& fixedNodes)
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
        net.r.push_back(d.NodeRadius(i, o));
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
    constexpr size_t LargestForStress = 4000;  // n^2 distances; larger networks keep their shape
    if (net.node.size() <= LargestForStress && !net.edges.empty())
        majorizeStress(net, networkDistances(net));

    // Into the picture: fill the room, part overlapping circles, and shrink again while the
    // parted network does not fit.
    const double roomX = width - 2.0 * marginX, roomY = height - 2.0 * marginY;
    const Box first = circleBox(net);
    const double cx = (first.left + first.right) / 2, cy = (first.top + first.bottom) / 2;
    scaleAbout(net, fillFactor(net, roomX, roomY), cx, cy);
    for (int round = 0; round < 30; ++round) {
        result.overlapsLeft = separate(net, gap, 100);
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
    const Box b = circleBox(net);
    const double shiftX = width / 2.0 - (b.left + b.right) / 2, shiftY = height / 2.0 - (b.top + b.bottom) / 2;
    for (size_t i = 0; i < net.node.size(); ++i) {
        net.x[i] += shiftX;
        net.y[i] += shiftY;
    }
    if (anyFixed) {
        net.fixed.assign(net.node.size(), 0);
        for (int i : fixedNodes)
            if (i >= 1 && i <= d.TaxonCount() && indexOf[static_cast<size_t>(i)] >= 0)
                net.fixed[static_cast<size_t>(indexOf[static_cast<size_t>(i)])] = 1;
        arrangeAroundFixed(net, fixedPlace, gap);
        result.overlapsLeft = separate(net, 0, 1, false);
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
