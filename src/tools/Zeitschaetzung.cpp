#include "tools/Zeitschaetzung.h"

#include <cmath>
#include <unordered_map>

#include "data/NumberFormat.h"

const char* const RhoCaption = "Age in mutations (rho statistic)";
const char* const AgeCaption = "Age in years";
const char* const SigmaCaption = "Standard deviation (sigma)";
const char* const DeviationYearsCaption = "Standard deviation in years";

const char* const RefusedDiagramMessage =
    "The specified diagram has been constructed either by using the Frequency>1 criterion or by using the star "
    "contraction algorithm. The time estimation is not applicable to this diagram. Please select the cluster of "
    "interest within the data file and construct a new diagram of the cluster without applying Frequency>1 "
    "criterion or the star contraction algorithm.";
// The pieces are joined without blanks, as the program has always shown them.
const char* const TimeLongEdgesWarning =
    "Warning: There are links in the output filecontaining more than 200 mutations. The link length in"
    "this program is restricted to 200 mutations at most.Please check these links by hand.";
const char* const DiagramErrorMessage = "An error occurred. Please contact Calbrook Technology for help.";

namespace {

// Nodes farther than this are never settled.
constexpr int32_t kUnreachable = 10000;

struct KnownNode {
    int node = 0;
    int32_t distance = 0;
    std::vector<int32_t> path;
    bool settled = false;
    bool chosen = false;
};

}  // namespace

int FindNodeByName(const TNetwork_Diagramm& diagram, const std::string& name)
{
    for (int i = 1; i <= diagram.TaxonCount(); ++i)
        if (diagram.Taxon(i).Name == name)
            return i;
    return 0;
}

void ShortestPaths(const TNetwork_Diagramm& diagram, int ancestralNode, std::vector<DescendantEntry>& descendants)
{
    for (auto& d : descendants) {
        d.Distance = 0;
        d.PathLength = 0;
        d.Path.clear();
    }
    if (ancestralNode < 1 || ancestralNode > diagram.TaxonCount())
        return;

    // Nodes in the order they became known; the order decides ties.
    std::vector<KnownNode> known;
    std::vector<int> knownIndexOfNode(static_cast<size_t>(diagram.TaxonCount()) + 1, -1);
    known.push_back({ancestralNode, 0, {}, false, true});
    knownIndexOfNode[static_cast<size_t>(ancestralNode)] = 0;

    // The first node of each name, as links name their ends.
    std::unordered_map<std::string, int> nodeOfName;
    for (int i = diagram.TaxonCount(); i >= 1; --i)
        nodeOfName[diagram.Taxon(i).Name] = i;
    std::vector<bool> isDescendant(static_cast<size_t>(diagram.TaxonCount()) + 1, false);
    for (const auto& d : descendants)
        if (d.Node >= 1 && d.Node <= diagram.TaxonCount())
            isDescendant[static_cast<size_t>(d.Node)] = true;

    size_t current = 0;
    for (;;) {
        known[current].settled = true;
        const std::string& name = diagram.Taxon(known[current].node).Name;
        for (int l = 1; l <= diagram.LinkCount(); ++l) {
            const LinkType& link = diagram.Link(l);
            if (!link.Active || (link.Taxon1 != name && link.Taxon2 != name))
                continue;
            const std::string& farName = link.Taxon1 == name ? link.Taxon2 : link.Taxon1;
            const auto found = nodeOfName.find(farName);
            if (found == nodeOfName.end())
                continue;
            const int far = found->second;
            // `current` may move when `known` grows; take what is needed first.
            const int32_t distance = known[current].distance + link.MutationCount();
            const int farIndex = knownIndexOfNode[static_cast<size_t>(far)];
            if (farIndex >= 0) {
                KnownNode& k = known[static_cast<size_t>(farIndex)];
                if (distance < k.distance) {
                    k.distance = distance;
                    k.path = known[current].path;
                    k.path.push_back(l);
                }
            } else {
                KnownNode k;
                k.node = far;
                k.distance = distance;
                k.path = known[current].path;
                k.path.push_back(l);
                knownIndexOfNode[static_cast<size_t>(far)] = static_cast<int>(known.size());
                known.push_back(std::move(k));
            }
        }
        for (auto& k : known)
            if (isDescendant[static_cast<size_t>(k.node)])
                k.chosen = true;

        // Smallest distance; at equal distance a chosen node, otherwise the earlier one.
        int next = -1;
        for (size_t i = 0; i < known.size(); ++i) {
            const KnownNode& k = known[i];
            if (k.settled || k.distance >= kUnreachable)
                continue;
            if (next < 0) {
                next = static_cast<int>(i);
                continue;
            }
            const KnownNode& best = known[static_cast<size_t>(next)];
            if (k.distance < best.distance || (k.distance == best.distance && k.chosen && !best.chosen))
                next = static_cast<int>(i);
        }
        if (next < 0)
            break;
        current = static_cast<size_t>(next);
    }

    for (auto& d : descendants) {
        if (d.Node < 1 || d.Node > diagram.TaxonCount())
            continue;
        const int index = knownIndexOfNode[static_cast<size_t>(d.Node)];
        if (index < 0)
            continue;
        const KnownNode& k = known[static_cast<size_t>(index)];
        d.Distance = k.distance;
        d.PathLength = static_cast<int32_t>(k.path.size());
        for (int32_t link : k.path)
            d.Path.push_back({link, false});
    }
}

TimeEstimate ComputeRhoSigma(const TNetwork_Diagramm& diagram, int ancestralNode,
                             std::vector<DescendantEntry>& descendants)
{
    auto frequency = [&](int node) {
        return node >= 1 && node <= diagram.TaxonCount() ? int64_t{diagram.Taxon(node).Frequency} : int64_t{0};
    };
    TimeEstimate e;
    e.Individuals = frequency(ancestralNode);
    for (const auto& d : descendants) {
        e.Individuals += frequency(d.Node);
        e.Mutations += frequency(d.Node) * d.Distance;
    }
    if (e.Individuals > 0)
        e.Rho = static_cast<long double>(e.Mutations) / static_cast<long double>(e.Individuals);

    for (auto& d : descendants)
        for (auto& p : d.Path)
            p.Counted = false;
    for (size_t r = 0; r < descendants.size(); ++r) {
        DescendantEntry& entry = descendants[r];
        for (int s = 1; s <= entry.PathLength; ++s) {
            DescendantPathLink& step = entry.Path[static_cast<size_t>(s - 1)];
            if (step.Counted)
                continue;
            int64_t n = frequency(entry.Node);
            bool include = s == entry.PathLength && n > 0;
            for (size_t t = r + 1; t < descendants.size(); ++t) {
                DescendantEntry& later = descendants[t];
                if (later.PathLength >= s && later.Path[static_cast<size_t>(s - 1)].Link == step.Link) {
                    later.Path[static_cast<size_t>(s - 1)].Counted = true;
                    include = true;
                    n += frequency(later.Node);
                }
            }
            if (include && step.Link >= 1 && step.Link <= diagram.LinkCount())
                e.SquareSum += n * n * diagram.Link(step.Link).MutationCount();
        }
    }
    if (e.Individuals > 0) {
        const long double n = static_cast<long double>(e.Individuals);
        e.Sigma = std::sqrt(static_cast<long double>(e.SquareSum) / (n * n));
    }
    return e;
}

TimeEstimate EstimateTime(const TNetwork_Diagramm& diagram, int ancestralNode, std::vector<DescendantEntry>& descendants)
{
    ShortestPaths(diagram, ancestralNode, descendants);
    return ComputeRhoSigma(diagram, ancestralNode, descendants);
}

bool OnDescendantPath(const std::vector<DescendantEntry>& descendants, int link)
{
    for (const auto& d : descendants)
        for (const auto& p : d.Path)
            if (p.Link == link)
                return true;
    return false;
}

std::string MutationsText(long double value) { return FormatGeneral(static_cast<double>(value), 5); }

std::string YearsText(long double value, int rate)
{
    return FormatGeneral(static_cast<double>(value * rate), 9) + " years";
}

std::vector<std::string> TimeEstimateLines(const TimeEstimate& estimate, int rate)
{
    return {std::string(RhoCaption) + ": " + MutationsText(estimate.Rho),
            std::string(AgeCaption) + ": " + YearsText(estimate.Rho, rate),
            std::string(SigmaCaption) + ": " + MutationsText(estimate.Sigma),
            std::string(DeviationYearsCaption) + ": " + YearsText(estimate.Sigma, rate)};
}

void ShowCompleteNetwork(TNetwork_Diagramm& diagram)
{
    for (auto& link : diagram.Links)
        link.Active = true;
    for (auto& taxon : diagram.Taxa) {
        taxon.Active = true;
        for (const auto& pair : diagram.EquivalentTaxa)
            if (pair.Equivalent == taxon.Name) {
                taxon.Active = false;
                break;
            }
    }
}
