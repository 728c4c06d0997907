#include "calc/Statistical_parsimony.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "calc/CalculationStop.h"
#include "calc/MJ_DistanceTable.h"
#include "calc/MJ_NodeSpace.h"
#include "calc/Median_joining.h"
#include "data/NumberFormat.h"
#include "platform/Platform.h"

int AlternativeStates(bool binaryData, bool aminoData)
{
    return binaryData ? 1 : aminoData ? 19 : 3;
}

double MultipleHitEstimate(int steps, int sites, int alternativeStates)
{
    // Likelihood of q up to a constant factor (Templeton et al. 1992):
    //   q^(j-1) (1-q)^(2m+1) (1 - q/b) (2 - q(b+1)/b)^(j-1) (1 - 2q(1 - q/b)),
    // m = sites - j unchanged sites; q_j = integral of q L / integral of L over 0..1.
    // With many sites L is a narrow peak near (j-1)/(2m): the integrals run over the part
    // of 0..1 where it is not negligible, in logarithms scaled by the largest term.
    const double j = steps, m = std::max(0, sites - steps), b = alternativeStates;
    auto logAbs = [&](double q, int& sign) -> double {
        const double f1 = 1 - q / b, f2 = 2 - q * (b + 1) / b, f3 = 1 - 2 * q * (1 - q / b);
        sign = (f1 < 0 ? -1 : 1) * (f3 < 0 ? -1 : 1) * (f2 < 0 && steps % 2 == 0 ? -1 : 1);
        if (q <= 0 || q >= 1 || f1 == 0 || f2 == 0 || f3 == 0)
            return -INFINITY;
        return (j - 1) * std::log(q) + (2 * m + 1) * std::log1p(-q) + std::log(std::fabs(f1)) +
               (j - 1) * std::log(std::fabs(f2)) + std::log(std::fabs(f3));
    };
    const double upper = std::min(1.0, 60.0 * (j + 2) / (2 * m + 3));
    constexpr int Intervals = 4000;  // even, for Simpson's rule
    const double h = upper / Intervals;
    std::vector<double> logs(Intervals + 1);
    std::vector<int> signs(Intervals + 1);
    double largest = -INFINITY;
    for (int k = 0; k <= Intervals; ++k) {
        logs[static_cast<size_t>(k)] = logAbs(k * h, signs[static_cast<size_t>(k)]);
        largest = std::max(largest, logs[static_cast<size_t>(k)]);
    }
    double numerator = 0, denominator = 0;
    for (int k = 0; k <= Intervals; ++k) {
        const double weight = (k == 0 || k == Intervals) ? 1 : (k % 2 ? 4 : 2);
        const double value = signs[static_cast<size_t>(k)] * std::exp(logs[static_cast<size_t>(k)] - largest);
        numerator += weight * k * h * value;
        denominator += weight * value;
    }
    return denominator != 0 ? numerator / denominator : 1.0;
}

double ParsimonyProbability(int steps, int sites, int alternativeStates)
{
    double p = 1;
    for (int i = 1; i <= steps; ++i)
        p *= 1 - MultipleHitEstimate(i, sites, alternativeStates);
    return p;
}

int ParsimonyConnectionLimit(int sites, double probability, int alternativeStates)
{
    double p = 1;
    int limit = 1;
    for (int j = 1; j < std::max(2, sites); ++j) {
        p *= 1 - MultipleHitEstimate(j, sites, alternativeStates);
        if (p < probability)
            break;
        limit = j;
    }
    return limit;
}

namespace {

class UnionFind {
public:
    explicit UnionFind(size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0u); }
    uint32_t Find(uint32_t x)
    {
        while (parent_[x] != x)
            x = parent_[x] = parent_[parent_[x]];
        return x;
    }
    void Unite(uint32_t a, uint32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a != b) {
            parent_[std::max(a, b)] = std::min(a, b);
            --components_;
        }
    }
    size_t Components() const { return components_ ? components_ : parent_.size(); }
    void SetCount() { components_ = parent_.size(); }

private:
    std::vector<uint32_t> parent_;
    size_t components_ = 0;
};

struct Pair {
    uint32_t a, b;
};

class StatisticalParsimonyCalculation {
public:
    StatisticalParsimonyCalculation(Trdf_DataSet& data, const TCSParameters& parameters, bool binary, bool amino,
                                    const NetworkProgressCallback& progress, int taxonLimit)
        : data_(data), parameters_(parameters), binary_(binary), amino_(amino), progress_(progress),
          taxonLimit_(taxonLimit)
    {
    }

    TCSResult Run()
    {
        distinct_ = DistinctHaplotypes(data_, result_.Outcome);
        if (distinct_.empty())
            return result_;
        n_ = distinct_.size();
        result_.DistinctCount = static_cast<int>(n_);
        result_.ObservedCount = data_.SequenceCount();
        Report("Distances", 0);
        BuildDistances();
        BuildCodes();
        const int sites = SiteCount();
        result_.ConnectionLimit = parameters_.FixedSteps > 0
                                      ? parameters_.FixedSteps
                                      : ParsimonyConnectionLimit(sites, parameters_.Probability,
                                                                 AlternativeStates(binary_, amino_));
        if (!Connect())
            return result_;
        WriteBack();
        return result_;
    }

private:
    // The sites the probability of parsimony counts: the active characters, and the unchanging
    // sites left out where an alignment was translated to its variable columns, which keep
    // their column numbers as names (the last of them tells the length).
    int SiteCount() const
    {
        int active = 0, last = 0;
        bool numbered = true;
        for (const auto& c : data_.Characters) {
            active += c.Active ? 1 : 0;
            const auto number = ParseInt(c.Name);
            numbered = numbered && number && *number > last;
            if (numbered)
                last = *number;
        }
        return numbered && last > data_.CharacterCount() ? active + (last - data_.CharacterCount()) : active;
    }

    void Report(const std::string& phase, double percent)
    {
        shown_.Phase = phase;
        shown_.Percent = percent;
        shown_.LinkCount = static_cast<int>(edges_.size());
        shown_.IntermediateCount = static_cast<int>(nodes_.size() - n_);
        if (progress_)
            progress_(shown_);
    }

    // Steps between the distinct haplotypes: the weighted distance of median joining with every
    // active character weighing 1.
    void BuildDistances()
    {
        Trdf_DataSet unit;
        unit.Characters = data_.Characters;
        for (auto& c : unit.Characters)
            if (c.Active)
                c.Weight = 1;
        unit.AllowedStates = data_.AllowedStates;
        unit.AmbiguousStates = data_.AmbiguousStates;
        for (int t : distinct_)
            unit.Sequences.push_back(data_.Sequence(t));
        std::vector<int> all(n_);
        std::iota(all.begin(), all.end(), 1);
        MJNodeSpace space;
        space.Build(unit, all, NodeSpaceOptions{});
        MJDistanceTable table(space);
        table.Rebuild([] { KeepResponsiveOrStop(); });
        distance_.assign(n_ * n_, 0);
        for (size_t a = 0; a < n_; ++a)
            for (size_t b = 0; b < a; ++b)
                distance_[a * n_ + b] = distance_[b * n_ + a] = table(a, b);
    }

    // The characters where the distinct haplotypes differ, as byte codes per haplotype, the
    // step cost of every pair of codes and the hash keys of every code.
    void BuildCodes()
    {
        for (int c = 1; c <= data_.CharacterCount(); ++c) {
            if (!data_.Character(c).Active)
                continue;
            std::string states;
            for (int t : distinct_) {
                const char s = data_.Sequence(t).States[static_cast<size_t>(c - 1)];
                if (states.find(s) == std::string::npos)
                    states.push_back(s);
            }
            if (states.size() < 2)
                continue;
            columns_.push_back(c - 1);
            columnStates_.push_back(states);
        }
        k_ = columns_.size();
        uint64_t seed = 0x2545F4914F6CDD1DULL;
        auto random = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return seed;
        };
        costOffset_.resize(k_);
        keyOffset_.resize(k_);
        for (size_t col = 0; col < k_; ++col) {
            const std::string& s = columnStates_[col];
            costOffset_[col] = cost_.size();
            keyOffset_[col] = keys_.size();
            for (char x : s) {
                keys_.push_back(random());
                for (char y : s)
                    cost_.push_back(x == y || data_.StatesCompatible(x, y) ? 0 : 1);
            }
        }
        codes_.assign(n_ * k_, 0);
        for (size_t i = 0; i < n_; ++i) {
            const std::string& row = data_.Sequence(distinct_[i]).States;
            uint64_t hash = 0;
            for (size_t col = 0; col < k_; ++col) {
                const auto code = static_cast<uint8_t>(columnStates_[col].find(row[static_cast<size_t>(columns_[col])]));
                codes_[i * k_ + col] = code;
                hash ^= Key(col, code);
            }
            nodes_.push_back({static_cast<uint32_t>(i), {}, hash});
            byHash_.emplace(hash, static_cast<uint32_t>(i));
        }
        adjacency_.resize(n_);
    }

    uint64_t Key(size_t col, uint8_t code) const { return keys_[keyOffset_[col] + code]; }
    int Cost(size_t col, uint8_t x, uint8_t y) const
    {
        return cost_[costOffset_[col] + x * columnStates_[col].size() + y];
    }
    uint8_t Code(size_t observed, size_t col) const { return codes_[observed * k_ + col]; }

    // Steps between observed haplotype u and any node x.
    int64_t Steps(size_t u, uint32_t x) const
    {
        const Node& node = nodes_[x];
        int64_t d = distance_[u * n_ + node.origin];
        for (const auto& [col, code] : node.changes)
            d += Cost(col, Code(u, col), code) - Cost(col, Code(u, col), Code(node.origin, col));
        return d;
    }

    void Materialise(uint32_t x, std::vector<uint8_t>& out) const
    {
        const Node& node = nodes_[x];
        out.assign(codes_.begin() + static_cast<std::ptrdiff_t>(node.origin * k_),
                   codes_.begin() + static_cast<std::ptrdiff_t>((node.origin + 1) * k_));
        for (const auto& [col, code] : node.changes)
            out[col] = code;
    }

    bool Adjacent(uint32_t a, uint32_t b) const { return edgeSet_.count(EdgeKey(a, b)) > 0; }
    static uint64_t EdgeKey(uint32_t a, uint32_t b)
    {
        return (static_cast<uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
    }
    void AddEdge(uint32_t a, uint32_t b, uint8_t steps)
    {
        if (a == b || !edgeSet_.insert(EdgeKey(a, b)).second)
            return;
        adjacency_[a].push_back({b, steps});
        adjacency_[b].push_back({a, steps});
        edges_.push_back({a, b});
    }

    // Is there an observed haplotype strictly between u and v? Its links to both, found at
    // shorter distances, already join u and v in M steps.
    bool ObservedBetween(size_t u, size_t v, uint32_t M) const
    {
        const uint32_t* ru = &distance_[u * n_];
        const uint32_t* rv = &distance_[v * n_];
        unsigned found = 0;
        for (size_t w = 0; w < n_; ++w)
            found |= static_cast<unsigned>(ru[w] + rv[w] <= M) & static_cast<unsigned>(ru[w] != 0) &
                     static_cast<unsigned>(rv[w] != 0);
        return found != 0;
    }

    // Does the network join u and v in M steps? Such a path only visits nodes between them,
    // each a step further from u: a search restricted to those.
    bool JoinedInSteps(size_t u, size_t v, uint32_t M)
    {
        ++stamp_;
        if (visited_.size() < nodes_.size())
            visited_.resize(nodes_.size(), 0);
        stack_.clear();
        stack_.push_back({static_cast<uint32_t>(u), 0});
        visited_[u] = stamp_;
        while (!stack_.empty()) {
            const auto [x, dx] = stack_.back();
            stack_.pop_back();
            for (const auto& [y, steps] : adjacency_[x]) {
                if (visited_[y] == stamp_)
                    continue;
                const int64_t dy = dx + steps;
                if (y == v) {
                    if (dy == M)
                        return true;
                    continue;
                }
                if (Steps(u, y) != dy || dy + Steps(v, y) != M)
                    continue;
                visited_[y] = stamp_;
                stack_.push_back({y, dy});
            }
        }
        return false;
    }

    // The code of node x at a column.
    uint8_t NodeCode(uint32_t x, uint32_t col) const
    {
        const Node& node = nodes_[x];
        auto it = std::lower_bound(node.changes.begin(), node.changes.end(), std::make_pair(col, uint8_t{0}));
        return it != node.changes.end() && it->first == col ? it->second : Code(node.origin, col);
    }

    // A path of M one-step links from u to v (rule 3). False at the taxon limit.
    bool AddPath(size_t u, size_t v)
    {
        std::vector<uint32_t> remaining;
        for (size_t col = 0; col < k_; ++col)
            if (Cost(col, Code(u, col), Code(v, col)))
                remaining.push_back(static_cast<uint32_t>(col));
        const int64_t M = static_cast<int64_t>(remaining.size());
        // The existing nodes strictly between u and v, nearest to u first.
        std::vector<std::pair<int64_t, uint32_t>> between;
        for (uint32_t x = 0; x < nodes_.size(); ++x) {
            if (x == u || x == v)
                continue;
            const int64_t du = Steps(u, x);
            if (du > 0 && du < M && du + Steps(v, x) == M)
                between.push_back({du, x});
        }
        std::sort(between.begin(), between.end());

        std::vector<uint8_t> current(codes_.begin() + static_cast<std::ptrdiff_t>(u * k_),
                                     codes_.begin() + static_cast<std::ptrdiff_t>((u + 1) * k_));
        uint64_t hash = nodes_[u].hash;
        uint32_t at = static_cast<uint32_t>(u);
        int64_t walked = 0;
        std::vector<std::pair<uint32_t, uint8_t>> changes;
        std::vector<uint8_t> other;
        size_t next = 0;  // first entry of `between` not yet passed
        while (remaining.size() > 1) {
            // Head for the nearest existing node still on a shortest way to v.
            std::vector<uint32_t> step;
            for (; next < between.size() && step.empty(); ++next) {
                const auto [du, x] = between[next];
                if (du <= walked)
                    continue;
                bool onTheWay = true;
                for (const auto& [col, code] : changes)
                    if (NodeCode(x, col) != code) {
                        onTheWay = false;
                        break;
                    }
                if (!onTheWay)
                    continue;
                for (uint32_t col : remaining)
                    if (NodeCode(x, col) == Code(v, col))
                        step.push_back(col);
                if (step.size() != static_cast<size_t>(du - walked))
                    step.clear();  // not reached by these changes alone (ambiguous states)
            }
            if (step.empty())
                step = remaining;
            for (uint32_t col : step) {
                if (remaining.size() <= 1)
                    break;
                const uint8_t to = Code(v, col);
                hash ^= Key(col, current[col]) ^ Key(col, to);
                current[col] = to;
                changes.push_back({col, to});
                remaining.erase(std::find(remaining.begin(), remaining.end(), col));
                ++walked;
                int64_t existing = -1;
                auto range = byHash_.equal_range(hash);
                for (auto it = range.first; it != range.second && existing < 0; ++it) {
                    Materialise(it->second, other);
                    if (other == current)
                        existing = it->second;
                }
                if (existing < 0) {
                    // The network's nodes count: distinct haplotypes and intermediates. Copies of
                    // one haplotype are one node, so 5,000 uncollapsed sequences are no more than
                    // their distinct ones.
                    if (static_cast<int64_t>(nodes_.size()) >= taxonLimit_) {
                        ShowMessage(TaxonLimitMessage);
                        result_.Outcome = NetworkOutcome::TaxonLimit;
                        return false;
                    }
                    existing = static_cast<int64_t>(nodes_.size());
                    auto sorted = changes;
                    std::sort(sorted.begin(), sorted.end());
                    nodes_.push_back({static_cast<uint32_t>(u), std::move(sorted), hash});
                    adjacency_.emplace_back();
                    byHash_.emplace(hash, static_cast<uint32_t>(existing));
                }
                AddEdge(at, static_cast<uint32_t>(existing), 1);
                at = static_cast<uint32_t>(existing);
            }
        }
        AddEdge(at, static_cast<uint32_t>(v), remaining.empty() ? 0 : 1);
        return true;
    }

    bool Connect()
    {
        const uint32_t limit = static_cast<uint32_t>(result_.ConnectionLimit);
        // The distance up to which pairs are needed: the limit, or, when the components are to
        // be joined, the longest link of a minimum spanning tree if that is longer.
        uint32_t reach = limit;
        if (parameters_.ConnectComponents) {
            std::vector<uint32_t> key(n_, UINT32_MAX);
            std::vector<char> inTree(n_, 0);
            key[0] = 0;
            for (size_t step = 0; step < n_; ++step) {
                size_t best = n_;
                for (size_t x = 0; x < n_; ++x)
                    if (!inTree[x] && (best == n_ || key[x] < key[best]))
                        best = x;
                inTree[best] = 1;
                reach = std::max(reach, key[best]);
                for (size_t x = 0; x < n_; ++x)
                    if (!inTree[x])
                        key[x] = std::min(key[x], distance_[best * n_ + x]);
            }
        }
        std::vector<uint64_t> start(static_cast<size_t>(reach) + 2, 0);
        for (size_t a = 0; a < n_; ++a)
            for (size_t b = a + 1; b < n_; ++b)
                if (distance_[a * n_ + b] <= reach)
                    ++start[distance_[a * n_ + b] + 1];
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        std::vector<Pair> pairs(start.back());
        {
            std::vector<uint64_t> fill(start.begin(), start.end() - 1);
            for (size_t a = 0; a < n_; ++a)
                for (size_t b = a + 1; b < n_; ++b)
                    if (distance_[a * n_ + b] <= reach)
                        pairs[fill[distance_[a * n_ + b]]++] = {static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
        }
        UnionFind components(n_);
        components.SetCount();
        std::vector<Pair> selected;
        for (uint32_t M = 0; M <= reach; ++M) {
            if (M > limit && components.Components() == 1)
                break;
            Report("Step " + IntToStr(M) + " (limit " + IntToStr(limit) + ")",
                   100.0 * M / std::max<uint32_t>(1, reach));
            ProcessMessagesOrStop();
            selected.clear();
            for (uint64_t k = start[M]; k < start[M + 1]; ++k)
                if (M <= limit || components.Find(pairs[k].a) != components.Find(pairs[k].b))
                    selected.push_back(pairs[k]);
            size_t done = 0;
            for (const Pair& p : selected) {
                if ((++done & 255) == 0)
                    KeepResponsiveOrStop();
                if (M == 0) {
                    AddEdge(p.a, p.b, 0);
                    continue;
                }
                if (ObservedBetween(p.a, p.b, M) || JoinedInSteps(p.a, p.b, M))
                    continue;
                if (!AddPath(p.a, p.b))
                    return false;
            }
            for (const Pair& p : selected)
                components.Unite(p.a, p.b);
        }
        result_.Components = static_cast<int>(components.Components());
        Report("Done", 100);
        return true;
    }

    // The inferred haplotypes become taxa: the states of the haplotype their path started
    // from, changed at the characters the path changed.
    void WriteBack()
    {
        const int observed = result_.ObservedCount;
        for (size_t x = n_; x < nodes_.size(); ++x) {
            Trdf_Sequence s;
            s.States = data_.Sequence(distinct_[nodes_[x].origin]).States;
            for (const auto& [col, code] : nodes_[x].changes)
                s.States[static_cast<size_t>(columns_[col])] = columnStates_[col][code];
            s.Frequency = 0;
            s.Name = MedianVectorName(static_cast<int>(x - n_) + 1);
            data_.Sequences.push_back(std::move(s));
        }
        result_.IntermediateCount = static_cast<int>(nodes_.size() - n_);
        auto position = [&](uint32_t node) {
            return node < n_ ? distinct_[node] : observed + static_cast<int32_t>(node - n_) + 1;
        };
        for (const Pair& e : edges_)
            result_.Links.push_back({position(e.a), position(e.b), LinkFound});
        FinishLinks(result_.Links);
    }

    struct Node {
        uint32_t origin;                                   // observed haplotype it derives from
        std::vector<std::pair<uint32_t, uint8_t>> changes;  // (column, code) where it differs
        uint64_t hash;
    };
    struct Visit {
        uint32_t node;
        int64_t steps;
    };

    Trdf_DataSet& data_;
    const TCSParameters parameters_;
    const bool binary_, amino_;
    const NetworkProgressCallback progress_;
    const int taxonLimit_;
    TCSResult result_;
    NetworkProgress shown_;

    std::vector<int> distinct_;
    size_t n_ = 0;
    std::vector<uint32_t> distance_;  // n x n steps between the distinct haplotypes

    size_t k_ = 0;
    std::vector<int> columns_;  // 0-based character of each varying column
    std::vector<std::string> columnStates_;
    std::vector<uint8_t> cost_;
    std::vector<size_t> costOffset_;
    std::vector<uint64_t> keys_;
    std::vector<size_t> keyOffset_;
    std::vector<uint8_t> codes_;  // n x k

    std::vector<Node> nodes_;  // observed first
    std::vector<std::vector<std::pair<uint32_t, uint8_t>>> adjacency_;
    std::unordered_set<uint64_t> edgeSet_;
    std::vector<Pair> edges_;
    std::unordered_multimap<uint64_t, uint32_t> byHash_;

    std::vector<uint32_t> visited_;
    uint32_t stamp_ = 0;
    std::vector<Visit> stack_;
};

}  // namespace

TCSResult CalculateStatisticalParsimony(Trdf_DataSet& data, const TCSParameters& parameters, bool binaryData,
                                        bool aminoData, const NetworkProgressCallback& progress, int taxonLimit)
{
    StoppableCalculation running;
    StatisticalParsimonyCalculation calculation(data, parameters, binaryData, aminoData, progress, taxonLimit);
    try {
        return calculation.Run();
    } catch (const CalculationStopped&) {
        TCSResult stopped;
        stopped.Outcome = NetworkOutcome::Stopped;
        return stopped;
    }
}
