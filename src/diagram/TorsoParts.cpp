#include "diagram/TorsoParts.h"

#include <algorithm>
#include <unordered_map>

LinkEndIds NumberLinkEnds(const TNetwork_Diagramm& diagram)
{
    LinkEndIds ids;
    std::unordered_map<std::string, int> byName;
    auto idOf = [&](const std::string& name) {
        auto [it, added] = byName.emplace(name, ids.nameCount);
        if (added)
            ++ids.nameCount;
        return it->second;
    };
    ids.end1.reserve(diagram.Links.size());
    ids.end2.reserve(diagram.Links.size());
    for (const auto& link : diagram.Links) {
        ids.end1.push_back(idOf(link.Taxon1));
        ids.end2.push_back(idOf(link.Taxon2));
    }
    return ids;
}

namespace {

bool IsPartLink(const LinkType& link) { return link.TorsoPart >= 1 && link.TorsoPart <= LastTorsoPart; }

// The links (0-based) that are reachable from the node `from` over links of parts 1..99 other
// than `skip`, and whether `target` is reached on the way. The growth that decides a bridge
// lets the two sides meet exactly when the two ends are connected without the link, and the
// side grown from Taxon2 is then the whole component of that end.
bool ReachesOverPartLinks(const TNetwork_Diagramm& diagram, const LinkEndIds& ids,
                          const std::vector<std::vector<int>>& linksAt, int from, int target, int skip,
                          std::vector<int>& component)
{
    component.clear();
    std::vector<char> seenNode(static_cast<size_t>(ids.nameCount), 0);
    std::vector<char> seenLink(diagram.Links.size(), 0);
    std::vector<int> stack{from};
    seenNode[static_cast<size_t>(from)] = 1;
    bool reached = false;
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        for (int m : linksAt[static_cast<size_t>(node)]) {
            if (m == skip || seenLink[static_cast<size_t>(m)] || !IsPartLink(diagram.Links[static_cast<size_t>(m)]))
                continue;
            seenLink[static_cast<size_t>(m)] = 1;
            component.push_back(m);
            for (int end : {ids.end1[static_cast<size_t>(m)], ids.end2[static_cast<size_t>(m)]}) {
                if (end == target)
                    reached = true;
                if (!seenNode[static_cast<size_t>(end)]) {
                    seenNode[static_cast<size_t>(end)] = 1;
                    stack.push_back(end);
                }
            }
        }
    }
    return reached;
}

}  // namespace

void SplitTorsoParts(TNetwork_Diagramm& diagram)
{
    const LinkEndIds ids = NumberLinkEnds(diagram);
    std::vector<std::vector<int>> linksAt(static_cast<size_t>(ids.nameCount));
    for (size_t m = 0; m < diagram.Links.size(); ++m) {
        linksAt[static_cast<size_t>(ids.end1[m])].push_back(static_cast<int>(m));
        if (ids.end2[m] != ids.end1[m])
            linksAt[static_cast<size_t>(ids.end2[m])].push_back(static_cast<int>(m));
    }
    int part = 1;
    std::vector<int> sideOfTaxon2;
    for (size_t j = 0; j < diagram.Links.size(); ++j) {
        if (diagram.Links[j].TorsoPart == OutsideTorso)
            continue;
        const int a = ids.end1[j], b = ids.end2[j];
        bool bridge;
        if (a == b) {
            // A loop: any other part link at its node touches both sides at once.
            bridge = true;
            for (int m : linksAt[static_cast<size_t>(a)])
                if (static_cast<size_t>(m) != j && IsPartLink(diagram.Links[static_cast<size_t>(m)]))
                    bridge = false;
            sideOfTaxon2.clear();
        } else {
            bridge = !ReachesOverPartLinks(diagram, ids, linksAt, b, a, static_cast<int>(j), sideOfTaxon2);
        }
        if (bridge && part < LastTorsoPart) {
            for (int m : sideOfTaxon2)
                diagram.Links[static_cast<size_t>(m)].TorsoPart = static_cast<uint8_t>(part + 1);
            diagram.Links[j].TorsoPart = GateLinkPart;
            ++part;
        }
    }
}

void ComputeTorso(TNetwork_Diagramm& diagram)
{
    for (auto& link : diagram.Links) {
        link.InTorso = true;
        link.TorsoPart = 1;
    }
    // Removing links only lowers the number of torso links at a node, so the links that stay
    // are the same whatever the order of removal: the largest set in which every link has
    // another torso link at both of its ends.
    const LinkEndIds ids = NumberLinkEnds(diagram);
    std::vector<int> degree(static_cast<size_t>(ids.nameCount), 0);
    for (size_t m = 0; m < diagram.Links.size(); ++m) {
        ++degree[static_cast<size_t>(ids.end1[m])];
        if (ids.end2[m] != ids.end1[m])
            ++degree[static_cast<size_t>(ids.end2[m])];
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t m = 0; m < diagram.Links.size(); ++m) {
            LinkType& link = diagram.Links[m];
            if (!link.InTorso)
                continue;
            const int a = ids.end1[m], b = ids.end2[m];
            if (degree[static_cast<size_t>(a)] < 2 || degree[static_cast<size_t>(b)] < 2) {
                link.InTorso = false;
                link.TorsoPart = 0;
                --degree[static_cast<size_t>(a)];
                if (b != a)
                    --degree[static_cast<size_t>(b)];
                changed = true;
            }
        }
    }
}

void ExtractSteinerNetwork(TNetwork_Diagramm& diagram)
{
    std::sort(diagram.SteinerNetwork.begin(), diagram.SteinerNetwork.end());
    const int linkCount = diagram.LinkCount();
    std::vector<char> kept(static_cast<size_t>(linkCount) + 1, 0);
    for (int32_t i : diagram.SteinerNetwork)
        if (i >= 1 && i <= linkCount)
            kept[static_cast<size_t>(i)] = 1;
    // New number of each kept link: its old number less the deleted links before it. Entries
    // that name a deleted link drop by the deleted links below them, exactly as deleting the
    // links one by one from the end renumbers them.
    std::vector<int32_t> deletedBelow(static_cast<size_t>(linkCount) + 2, 0);
    for (int i = 1; i <= linkCount; ++i)
        deletedBelow[static_cast<size_t>(i + 1)] = deletedBelow[static_cast<size_t>(i)] + (kept[static_cast<size_t>(i)] ? 0 : 1);
    auto renumber = [&](int32_t entry) {
        // Every deleted link i < entry lowers the entry by one; entries beyond the links drop by
        // all deleted links.
        const int32_t bound = std::clamp<int32_t>(entry, 1, linkCount + 1);
        return entry - deletedBelow[static_cast<size_t>(bound)];
    };
    for (auto& tree : diagram.SteinerTrees)
        for (auto& entry : tree)
            entry = renumber(entry);
    for (auto& entry : diagram.SteinerNetwork)
        entry = renumber(entry);
    std::vector<LinkType> links;
    links.reserve(diagram.SteinerNetwork.size());
    for (int i = 1; i <= linkCount; ++i)
        if (kept[static_cast<size_t>(i)])
            links.push_back(std::move(diagram.Links[static_cast<size_t>(i - 1)]));
    diagram.Links = std::move(links);

    std::unordered_map<std::string, int> ends;
    for (const auto& link : diagram.Links) {
        ends[link.Taxon1] = 1;
        ends[link.Taxon2] = 1;
    }
    std::vector<TaxonType> taxa;
    taxa.reserve(diagram.Taxa.size());
    for (auto& taxon : diagram.Taxa)
        if (!TNetwork_Diagramm::IsMedianVectorName(taxon.Name) || ends.count(taxon.Name))
            taxa.push_back(std::move(taxon));
    diagram.Taxa = std::move(taxa);
    ComputeTorso(diagram);
}
