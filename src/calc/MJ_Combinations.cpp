#include "calc/MJ_Combinations.h"

#include <algorithm>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "calc/CalculationStop.h"
#include "calc/ParallelWork.h"

namespace {

// What the ordered replay needs of one pair of links whose triplet has candidates left.
struct TripletRecord {
    uint32_t U, V, W;
    uint8_t count;          // candidates left (may be 0 when a new candidate failed the criterion)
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

// The same triplet whichever member comes first (whether its candidates are all present does
// not depend on the order of the members).
uint64_t UnorderedTripletKey(uint32_t u, uint32_t v, uint32_t w)
{
    if (u > v)
        std::swap(u, v);
    if (v > w)
        std::swap(v, w);
    if (u > v)
        std::swap(u, v);
    return (uint64_t{u} << 42) | (uint64_t{v} << 21) | w;
}

uint64_t PairKey(uint32_t a, uint32_t b)
{
    return (uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

}  // namespace

void FlatKeySet::Insert(uint64_t key)
{
    if ((size_ + 1) * 2 > slots_.size()) {
        std::vector<uint64_t> old;
        old.swap(slots_);
        slots_.assign(std::max<size_t>(64, old.size() * 2), 0);
        mask_ = slots_.size() - 1;
        size_ = 0;
        for (uint64_t k : old)
            if (k)
                Insert(k);
    }
    size_t i = Spread(key) & mask_;
    while (slots_[i] != 0) {
        if (slots_[i] == key)
            return;
        i = (i + 1) & mask_;
    }
    slots_[i] = key;
    ++size_;
}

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
                                   const CombinationWorkSplit& split, CombinationMemory* memory)
{
    CombinationSearch search;
    const size_t linkCount = links.size();

    // Links that the last search went through too (node indices are stable while no node is
    // removed; the keys hold 21 bits per node).
    const bool remember = memory != nullptr && nodes.NodeCount() < (size_t{1} << 21);
    const bool recall = remember && memory->filled && memory->removals == nodes.Removals();
    std::vector<char> knownLink(linkCount, 0);
    if (recall)
        for (size_t k = 0; k < linkCount; ++k)
            knownLink[k] = memory->links.Contains(PairKey(links[k].a, links[k].b)) ? 1 : 0;
    FlatKeySet live;
    if (remember) {
        FlatKeySet seenLinks;
        for (const auto& l : links)
            seenLinks.Insert(PairKey(l.a, l.b));
        std::swap(memory->links, seenLinks);
    }
    auto finishMemory = [&] {
        if (!remember)
            return;
        std::swap(memory->live, live);
        memory->removals = nodes.Removals();
        memory->filled = true;
    };
    if (linkCount < 2) {
        finishMemory();
        return search;
    }

    // Links of each node, in list order: node n's are incidentLinks[incidentStart[n] ..
    // incidentStart[n + 1]) (one array instead of a vector per node, rebuilt every round).
    std::vector<uint32_t> incidentStart(nodes.NodeCount() + 1, 0);
    for (size_t k = 0; k < linkCount; ++k) {
        ++incidentStart[links[k].a + 1];
        ++incidentStart[links[k].b + 1];
    }
    for (size_t n = 1; n < incidentStart.size(); ++n)
        incidentStart[n] += incidentStart[n - 1];
    std::vector<uint32_t> incidentLinks(incidentStart.back());
    {
        std::vector<uint32_t> fill(incidentStart.begin(), incidentStart.end() - 1);
        for (size_t k = 0; k < linkCount; ++k) {
            incidentLinks[fill[links[k].a]++] = static_cast<uint32_t>(k);
            incidentLinks[fill[links[k].b]++] = static_cast<uint32_t>(k);
        }
    }
    auto incident = [&](uint32_t node) {
        return std::span<const uint32_t>(incidentLinks.data() + incidentStart[node],
                                         incidentStart[node + 1] - incidentStart[node]);
    };
    // With the memory of the last search, a link that was there last time pairs usefully only
    // with links that are new, or with the links that close a triplet that was live: those are
    // looked up instead of going through every link at its ends.
    std::vector<std::vector<uint32_t>> newIncident;
    std::unordered_map<uint64_t, uint32_t> linkOfPair;
    std::unordered_map<uint64_t, std::vector<uint32_t>> liveThirds;  // pair of nodes -> third nodes
    if (recall) {
        newIncident.resize(nodes.NodeCount());
        for (size_t k = 0; k < linkCount; ++k) {
            linkOfPair.emplace(PairKey(links[k].a, links[k].b), static_cast<uint32_t>(k));
            if (!knownLink[k]) {
                newIncident[links[k].a].push_back(static_cast<uint32_t>(k));
                newIncident[links[k].b].push_back(static_cast<uint32_t>(k));
            }
        }
        memory->live.ForEach([&](uint64_t key) {
            const uint32_t a = static_cast<uint32_t>(key >> 42), b = static_cast<uint32_t>((key >> 21) & 0x1FFFFF),
                           c = static_cast<uint32_t>(key & 0x1FFFFF);
            liveThirds[PairKey(a, b)].push_back(c);
            liveThirds[PairKey(a, c)].push_back(b);
            liveThirds[PairKey(b, c)].push_back(a);
        });
    }
    auto recalledNeighbours = [&](size_t i, std::vector<uint32_t>& out) {
        out.clear();
        const uint32_t a = links[i].a, b = links[i].b;
        for (uint32_t end : {a, b}) {
            const auto& fresh = newIncident[end];
            out.insert(out.end(), std::upper_bound(fresh.begin(), fresh.end(), static_cast<uint32_t>(i)), fresh.end());
        }
        const auto thirds = liveThirds.find(PairKey(a, b));
        if (thirds != liveThirds.end())
            for (uint32_t w : thirds->second)
                for (uint32_t end : {a, b}) {
                    const auto j = linkOfPair.find(PairKey(end, w));
                    if (j != linkOfPair.end() && j->second > i)
                        out.push_back(j->second);
                }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    };

    // The links after link i that share an end with it, in list order.
    auto laterNeighbours = [&](size_t i, std::vector<uint32_t>& out) {
        if (recall && knownLink[i]) {
            recalledNeighbours(i, out);
            return;
        }
        out.clear();
        const auto x = incident(links[i].a);
        const auto y = incident(links[i].b);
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
        if (recall && knownLink[i] && knownLink[j] && !memory->live.Contains(UnorderedTripletKey(U, V, W)))
            return;  // every candidate was among the nodes last time, and still is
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
        bool anyNew = false;
        for (int k = 0; k < count; ++k) {
            if (nodes.Find(scratch.candidate[k], scratch.hash[k]) >= 0)
                continue;
            anyNew = true;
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
        if (rec.count == 0 && !(remember && anyNew))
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
        const auto x = incident(links[i].a);
        const auto y = incident(links[i].b);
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
                if (remember)
                    live.Insert(UnorderedTripletKey(rec.U, rec.V, rec.W));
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
    finishMemory();
    return search;
}
