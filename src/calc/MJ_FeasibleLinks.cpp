#include "calc/MJ_FeasibleLinks.h"

#include <algorithm>
#include <numeric>

#include "calc/CalculationStop.h"
#include "calc/ParallelWork.h"

namespace {

class UnionFind {
public:
    explicit UnionFind(size_t n) : parent_(n), size_(n, 1), components_(n)
    {
        std::iota(parent_.begin(), parent_.end(), uint32_t{0});
    }
    uint32_t find(uint32_t x)
    {
        while (parent_[x] != x) {
            parent_[x] = parent_[parent_[x]];
            x = parent_[x];
        }
        return x;
    }
    void unite(uint32_t a, uint32_t b)
    {
        a = find(a);
        b = find(b);
        if (a == b)
            return;
        if (size_[a] < size_[b])
            std::swap(a, b);
        parent_[b] = a;
        size_[a] += size_[b];
        --components_;
    }
    size_t components() const { return components_; }

private:
    std::vector<uint32_t> parent_;
    std::vector<uint32_t> size_;
    size_t components_;
};

struct Pair {
    uint32_t a, b;
};

}  // namespace

std::vector<FeasiblePair> FeasibleLinkFinder::Find(const MJDistanceTable& distances, const FeasibleLinkQuery& query,
                                                   const std::function<void(const FeasibleLinkProgress&)>& progress)
{
    const size_t n = distances.Size();
    std::vector<FeasiblePair> feasible;
    if (n < 2 || (!query.medianLinks && !query.observedLinks))
        return feasible;
    const int64_t eps = query.epsilon;
    const int64_t limit = eps + query.maxLinkLength;  // longest pair tested
    if (limit < 0)
        return feasible;
    const uint64_t totalPairs = static_cast<uint64_t>(n) * (n - 1) / 2;
    auto isCandidate = [&](uint32_t b) {  // b is the larger index of the pair
        return b >= query.observedCount ? query.medianLinks : query.observedLinks;
    };

    uint64_t guess = std::max<uint64_t>(connectingDistance_, static_cast<uint64_t>(query.minCharWeight));
    for (;;) {
        const uint64_t bound = std::min<uint64_t>(static_cast<uint64_t>(limit), static_cast<uint64_t>(eps) + guess);

        // Collect every pair no longer than the bound, with its distance, per thread.
        const unsigned workers = WorkerCount();
        std::vector<std::vector<FeasiblePair>> collected(workers);
        ParallelPieces(
            n, 32,
            [&](size_t begin, size_t end, unsigned worker) {
                auto& out = collected[worker];
                for (size_t b = std::max<size_t>(begin, 1); b < end; ++b) {
                    if (const uint16_t* row = distances.NarrowRow(b)) {
                        for (size_t a = 0; a < b; ++a)
                            if (row[a] <= bound)
                                out.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), row[a]});
                    } else if (const uint32_t* wide = distances.WideRow(b)) {
                        for (size_t a = 0; a < b; ++a)
                            if (wide[a] <= bound)
                                out.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), wide[a]});
                    } else {
                        for (size_t a = 0; a < b; ++a) {
                            const uint32_t d = distances(a, b);
                            if (d <= bound)
                                out.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), d});
                        }
                    }
                }
            },
            [&](size_t done) {
                KeepResponsiveOrStop();
                if (progress) {
                    const double pairs = static_cast<double>(done) * static_cast<double>(done) / 2.0;
                    progress({std::min(100.0, 100.0 * pairs / static_cast<double>(totalPairs)), 0});
                }
            });

        // Counting sort by distance.
        std::vector<uint64_t> start(bound + 2, 0);
        for (const auto& part : collected)
            for (const auto& p : part)
                ++start[p.distance + 1];
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        std::vector<Pair> sorted(start.back());
        {
            std::vector<uint64_t> fill(start.begin(), start.end() - 1);
            for (auto& part : collected) {
                for (const auto& p : part)
                    sorted[fill[p.distance]++] = {p.a, p.b};
                part = {};
            }
        }

        // Sweep the distance classes upwards.
        UnionFind uf(n);
        uint64_t connectedAt = UINT64_MAX;
        feasible.clear();
        uint64_t unionDistance = 0;  // class whose pairs are joined next
        for (uint64_t d = 0; d <= bound; ++d) {
            const uint64_t first = start[d], last = start[d + 1];
            if (first == last)
                continue;
            const int64_t threshold = static_cast<int64_t>(d) - eps;
            // Join every class shorter than the threshold.
            while (static_cast<int64_t>(unionDistance) < threshold && unionDistance <= bound) {
                for (uint64_t k = start[unionDistance]; k < start[unionDistance + 1]; ++k) {
                    uf.unite(sorted[k].a, sorted[k].b);
                    if (uf.components() == 1 && connectedAt == UINT64_MAX)
                        connectedAt = unionDistance;
                }
                ++unionDistance;
            }
            const bool always = threshold <= query.minCharWeight;
            for (uint64_t k = first; k < last; ++k) {
                const Pair& p = sorted[k];
                if (!isCandidate(p.b))
                    continue;
                if (always || uf.find(p.a) != uf.find(p.b))
                    feasible.push_back({p.a, p.b, static_cast<uint32_t>(d)});
            }
        }
        // Would a longer pair be joined by the pairs no longer than (bound - epsilon)?
        const int64_t reach = static_cast<int64_t>(bound) - eps;
        while (static_cast<int64_t>(unionDistance) <= reach && unionDistance <= bound) {
            for (uint64_t k = start[unionDistance]; k < start[unionDistance + 1]; ++k) {
                uf.unite(sorted[k].a, sorted[k].b);
                if (uf.components() == 1 && connectedAt == UINT64_MAX)
                    connectedAt = unionDistance;
            }
            ++unionDistance;
        }
        if (bound >= static_cast<uint64_t>(limit) || uf.components() == 1) {
            if (connectedAt != UINT64_MAX)
                connectingDistance_ = connectedAt;
            break;
        }
        guess = std::max<uint64_t>(guess * 2, guess + 1);
    }
    std::sort(feasible.begin(), feasible.end(),
              [](const FeasiblePair& x, const FeasiblePair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    if (progress)
        progress({100.0, feasible.size()});
    return feasible;
}
