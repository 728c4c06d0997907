#include "calc/MJ_Combinations.h"

#include <algorithm>
#include <unordered_set>

#include "calc/CalculationStop.h"
#include "calc/ParallelWork.h"

namespace {

// What the ordered replay needs of one pair of links whose triplet has candidates left.
struct TripletRecord {
    uint32_t U, V, W;
    uint8_t count;          // candidates left
    uint8_t candidate[3];   // their numbers (0..2)
    uint32_t centreDistance[3];
    uint32_t cost;
    uint32_t linkLength;
};

uint64_t TripletKey(uint32_t u, uint32_t v, uint32_t w)
{
    const uint64_t lo = std::min(v, w), hi = std::max(v, w);
    return (uint64_t{u} << 42) | (lo << 21) | hi;
}

}  // namespace

bool CombinationSearch::Accepted(const MJCombination& c, const CombinationCriterion& criterion) const
{
    if (!criterion.greedyFHP)
        return static_cast<int64_t>(c.Cost) <= criterion.epsilon + BestCost;
    return static_cast<int64_t>(c.CentreDistance) >= BestCentre - criterion.epsilon &&
           static_cast<int64_t>(c.LinkLength) == BestLength && c.CentreDistance > 0;
}

CombinationSearch FindCombinations(const MJNodeSpace& nodes, const MJDistanceTable& distances,
                                   const std::vector<FeasiblePair>& links, const CombinationCriterion& criterion,
                                   const std::function<void(const CombinationProgress&)>& progress,
                                   const CombinationWorkSplit& split)
{
    CombinationSearch search;
    const size_t linkCount = links.size();
    if (linkCount < 2)
        return search;

    // Links of each node, in list order.
    std::vector<std::vector<uint32_t>> incident(nodes.NodeCount());
    for (size_t k = 0; k < linkCount; ++k) {
        incident[links[k].a].push_back(static_cast<uint32_t>(k));
        incident[links[k].b].push_back(static_cast<uint32_t>(k));
    }
    // The links after link i that share an end with it, in list order.
    auto laterNeighbours = [&](size_t i, std::vector<uint32_t>& out) {
        out.clear();
        const auto& x = incident[links[i].a];
        const auto& y = incident[links[i].b];
        auto xi = std::upper_bound(x.begin(), x.end(), static_cast<uint32_t>(i));
        auto yi = std::upper_bound(y.begin(), y.end(), static_cast<uint32_t>(i));
        std::merge(xi, x.end(), yi, y.end(), std::back_inserter(out));
    };

    const int64_t mcw = criterion.minCharWeight;
    auto evaluate = [&](size_t i, size_t j, TripletScratch& scratch, std::vector<TripletRecord>& out) {
        const uint32_t p = links[i].a, q = links[i].b;
        uint32_t r = links[j].a;
        const uint32_t s = links[j].b;
        uint32_t centre;
        if (r == p || r == q) {
            centre = r;
            r = s;
        } else {
            centre = s;  // s equals p or q: the links meet
        }
        const uint32_t U = p, V = q, W = r;
        const uint32_t duv = distances(U, V), duw = distances(U, W), dvw = distances(V, W);
        const int shortest = (duv == mcw) + (duw == mcw) + (dvw == mcw);
        if (criterion.binaryData ? shortest != 0 : shortest > 1)
            return;
        const int count = nodes.BuildCandidates(U, V, W, criterion.binaryData, scratch);
        TripletRecord rec{};
        rec.U = U;
        rec.V = V;
        rec.W = W;
        const int centrePlace = centre == U ? 0 : 1;
        for (int k = 0; k < count; ++k) {
            if (nodes.Find(scratch.candidate[k], scratch.hash[k]) >= 0)
                continue;
            uint32_t centreDistance = 0;
            if (criterion.greedyFHP && (criterion.binaryData || k == centrePlace))
                centreDistance = nodes.LiteralDistance(centre, scratch.candidate[k]);
            // Under greedy FHP a candidate at distance 0 from the centre never changes the best
            // values and never passes.
            if (criterion.greedyFHP && centreDistance == 0)
                continue;
            rec.candidate[rec.count] = static_cast<uint8_t>(k);
            rec.centreDistance[rec.count] = centreDistance;
            ++rec.count;
        }
        if (rec.count == 0)
            return;
        if (criterion.greedyFHP)
            rec.linkLength = std::max(links[i].distance, links[j].distance);
        else
            rec.cost = nodes.ConnectionCost(U, V, W);
        out.push_back(rec);
    };

    // Pairs per link, to cut the work into blocks of bounded memory.
    std::vector<uint64_t> pairsOf(linkCount);
    for (size_t i = 0; i < linkCount; ++i) {
        const auto& x = incident[links[i].a];
        const auto& y = incident[links[i].b];
        pairsOf[i] = static_cast<uint64_t>(x.end() - std::upper_bound(x.begin(), x.end(), static_cast<uint32_t>(i))) +
                     static_cast<uint64_t>(y.end() - std::upper_bound(y.begin(), y.end(), static_cast<uint32_t>(i)));
    }
    const double allPairs = static_cast<double>(linkCount) * static_cast<double>(linkCount - 1) / 2.0;

    std::unordered_set<uint64_t> storedTriplets;
    const unsigned workers = WorkerCount();
    std::vector<TripletScratch> scratch(workers);
    std::vector<std::vector<uint32_t>> neighbours(workers);
    const uint64_t BlockPairs = std::max<uint64_t>(split.blockPairs, 1);
    const size_t Grain = std::max<size_t>(split.grain, 1);

    size_t blockStart = 0;
    while (blockStart < linkCount) {
        size_t blockEnd = blockStart;
        uint64_t pairs = 0;
        while (blockEnd < linkCount && (pairs < BlockPairs || blockEnd == blockStart))
            pairs += pairsOf[blockEnd++];
        const size_t blockLinks = blockEnd - blockStart;
        std::vector<std::vector<TripletRecord>> pieces((blockLinks + Grain - 1) / Grain);
        ParallelPieces(
            blockLinks, Grain,
            [&](size_t begin, size_t end, unsigned worker) {
                auto& out = pieces[begin / Grain];
                for (size_t i = blockStart + begin; i < blockStart + end; ++i) {
                    laterNeighbours(i, neighbours[worker]);
                    for (uint32_t j : neighbours[worker])
                        evaluate(i, j, scratch[worker], out);
                }
            },
            [&](size_t) { KeepResponsiveOrStop(); });

        for (auto& piece : pieces) {
            for (const TripletRecord& rec : piece) {
                const uint64_t key = TripletKey(rec.U, rec.V, rec.W);
                if (storedTriplets.count(key))
                    continue;
                for (int c = 0; c < rec.count; ++c) {
                    bool passes;
                    const uint32_t cd = rec.centreDistance[c];
                    if (!criterion.greedyFHP) {
                        if (rec.cost < search.BestCost)
                            search.BestCost = rec.cost;
                        passes = rec.cost <= search.BestCost + criterion.epsilon;
                    } else {
                        const int64_t ll = rec.linkLength;
                        if ((search.BestCentre < cd && search.BestLength == ll) || (search.BestLength > ll && cd > 0)) {
                            search.BestCentre = cd;
                            search.BestLength = ll;
                        }
                        passes = cd >= search.BestCentre - criterion.epsilon && ll == search.BestLength && cd >= 1;
                    }
                    if (!passes)
                        continue;
                    search.Combinations.push_back({rec.U, rec.V, rec.W, rec.candidate[c], rec.cost, cd, rec.linkLength});
                    storedTriplets.insert(key);
                }
            }
            piece = {};
        }
        if (progress) {
            const double n = static_cast<double>(linkCount - blockEnd);
            const double examined = allPairs - n * (n - 1) / 2.0;
            progress({std::min(100.0, 100.0 * examined / allPairs), search.Combinations.size()});
        }
        KeepResponsiveOrStop();
        blockStart = blockEnd;
    }
    return search;
}
