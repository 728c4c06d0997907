#include "calc/NetworkLinks.h"

#include <algorithm>
#include <utility>

namespace {

bool InTorsoPart(uint8_t status) { return status >= 1 && status <= 99; }

// Node positions as compact indices and, per node, the links that end in it.
struct LinkGraph {
    std::vector<std::vector<int>> incident;  // node index -> link indices
    std::vector<int> fromIndex, toIndex;     // link index -> node index

    explicit LinkGraph(const std::vector<NetworkLink>& links)
    {
        int32_t maxPosition = 0;
        for (const auto& l : links)
            maxPosition = std::max({maxPosition, l.From, l.To});
        std::vector<int> indexOf(static_cast<size_t>(maxPosition) + 1, -1);
        auto index = [&](int32_t position) {
            int& i = indexOf[static_cast<size_t>(position)];
            if (i < 0) {
                i = static_cast<int>(incident.size());
                incident.emplace_back();
            }
            return i;
        };
        fromIndex.resize(links.size());
        toIndex.resize(links.size());
        for (size_t k = 0; k < links.size(); ++k) {
            fromIndex[k] = index(links[k].From);
            toIndex[k] = index(links[k].To);
            incident[static_cast<size_t>(fromIndex[k])].push_back(static_cast<int>(k));
            incident[static_cast<size_t>(toIndex[k])].push_back(static_cast<int>(k));
        }
    }
    int other(int link, int node) const
    {
        return fromIndex[static_cast<size_t>(link)] == node ? toIndex[static_cast<size_t>(link)]
                                                           : fromIndex[static_cast<size_t>(link)];
    }
};

// Peels links with an end of degree one until none is left: the 2-core.
void MarkCyclicPart(std::vector<NetworkLink>& links, const LinkGraph& g)
{
    std::vector<int> degree(g.incident.size(), 0);
    for (size_t k = 0; k < links.size(); ++k)
        if (links[k].Status == LinkFound) {
            ++degree[static_cast<size_t>(g.fromIndex[k])];
            ++degree[static_cast<size_t>(g.toIndex[k])];
        }
    std::vector<int> stack;
    for (size_t v = 0; v < degree.size(); ++v)
        if (degree[v] == 1)
            stack.push_back(static_cast<int>(v));
    while (!stack.empty()) {
        const int v = stack.back();
        stack.pop_back();
        for (int k : g.incident[static_cast<size_t>(v)]) {
            auto& link = links[static_cast<size_t>(k)];
            if (link.Status != LinkFound)
                continue;
            link.Status = LinkOutsideTorso;
            for (int end : {g.fromIndex[static_cast<size_t>(k)], g.toIndex[static_cast<size_t>(k)]})
                if (--degree[static_cast<size_t>(end)] == 1)
                    stack.push_back(end);
        }
    }
}

// Bridges among the LinkFound links (iterative depth-first search, low-link values).
std::vector<char> FindBridges(const std::vector<NetworkLink>& links, const LinkGraph& g)
{
    const size_t n = g.incident.size();
    std::vector<char> bridge(links.size(), 0);
    std::vector<int> order(n, -1), low(n, 0);
    struct Frame { int node; int viaLink; size_t next; };
    std::vector<Frame> stack;
    int counter = 0;
    for (size_t root = 0; root < n; ++root) {
        if (order[root] >= 0)
            continue;
        order[root] = low[root] = counter++;
        stack.push_back({static_cast<int>(root), -1, 0});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const auto& inc = g.incident[static_cast<size_t>(f.node)];
            if (f.next < inc.size()) {
                const int k = inc[f.next++];
                if (k == f.viaLink || links[static_cast<size_t>(k)].Status != LinkFound)
                    continue;
                const int w = g.other(k, f.node);
                if (order[static_cast<size_t>(w)] < 0) {
                    order[static_cast<size_t>(w)] = low[static_cast<size_t>(w)] = counter++;
                    stack.push_back({w, k, 0});
                } else {
                    low[static_cast<size_t>(f.node)] =
                        std::min(low[static_cast<size_t>(f.node)], order[static_cast<size_t>(w)]);
                }
            } else {
                const Frame done = f;
                stack.pop_back();
                if (!stack.empty()) {
                    const int parent = stack.back().node;
                    low[static_cast<size_t>(parent)] =
                        std::min(low[static_cast<size_t>(parent)], low[static_cast<size_t>(done.node)]);
                    if (low[static_cast<size_t>(done.node)] > order[static_cast<size_t>(parent)])
                        bridge[static_cast<size_t>(done.viaLink)] = 1;
                }
            }
        }
    }
    return bridge;
}

}  // namespace

void MarkTorso(std::vector<NetworkLink>& links)
{
    if (links.empty())
        return;
    const LinkGraph g(links);
    MarkCyclicPart(links, g);
    // Removing a bridge never turns another link of the cyclic part into a bridge or back, so
    // the separating links are the bridges of the cyclic part, taken in link order.
    const std::vector<char> bridge = FindBridges(links, g);
    int label = 1;
    std::vector<int> queue;
    std::vector<char> seen(g.incident.size(), 0);
    for (size_t j = 0; j < links.size() && label < MaxTorsoPartLabel; ++j) {
        if (!InTorsoPart(links[j].Status) || !bridge[j])
            continue;
        ++label;
        links[j].Status = LinkTorsoBridge;
        // Every link reachable from the second end without crossing a marked bridge.
        std::fill(seen.begin(), seen.end(), 0);
        queue.assign(1, g.toIndex[j]);
        seen[static_cast<size_t>(g.toIndex[j])] = 1;
        while (!queue.empty()) {
            const int v = queue.back();
            queue.pop_back();
            for (int k : g.incident[static_cast<size_t>(v)]) {
                auto& link = links[static_cast<size_t>(k)];
                if (!InTorsoPart(link.Status))
                    continue;
                link.Status = static_cast<uint8_t>(label);
                const int w = g.other(k, v);
                if (!seen[static_cast<size_t>(w)]) {
                    seen[static_cast<size_t>(w)] = 1;
                    queue.push_back(w);
                }
            }
        }
    }
}
