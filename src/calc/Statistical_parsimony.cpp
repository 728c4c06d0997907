#include "calc/Statistical_parsimony.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

constexpr int32_t Unreached = 1 << 28;  // no path; sums of two stay far from overflow
constexpr int Bonus = 20, LongPenalty = 5, ShortcutPenalty = 10;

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
        if (parameters_.Limited)
            result_.ConnectionLimit = parameters_.FixedSteps > 0
                                          ? parameters_.FixedSteps
                                          : ParsimonyConnectionLimit(SiteCount(), parameters_.Probability,
                                                                     AlternativeStates(binary_, amino_));
        for (size_t i = 0; i < n_; ++i) {
            component_.push_back(static_cast<int32_t>(i));
            adjacency_.emplace_back();
            pathSteps_.resize(pathSteps_.size() + n_, Unreached);
            pathSteps_[i * n_ + i] = 0;
        }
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
        shown_.IntermediateCount = static_cast<int>(VertexCount() - n_);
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
                distance_[a * n_ + b] = distance_[b * n_ + a] = static_cast<int32_t>(table(a, b));
    }

    // The characters where the distinct haplotypes differ, as byte codes per vertex (observed
    // first, intermediates appended as they are made).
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
        codes_.assign(n_ * k_, 0);
        for (size_t i = 0; i < n_; ++i) {
            const std::string& row = data_.Sequence(distinct_[i]).States;
            for (size_t col = 0; col < k_; ++col)
                codes_[i * k_ + col] =
                    static_cast<uint8_t>(columnStates_[col].find(row[static_cast<size_t>(columns_[col])]));
        }
    }

    size_t VertexCount() const { return component_.size(); }
    int32_t Path(size_t x, size_t s) const { return pathSteps_[x * n_ + s]; }

    // Steps along the network from `from` to every vertex (Unreached where none), in `out`.
    void Search(uint32_t from, std::vector<int32_t>& out, std::vector<uint32_t>& reached) const
    {
        out.assign(VertexCount(), Unreached);
        reached.clear();
        out[from] = 0;
        reached.push_back(from);
        for (size_t q = 0; q < reached.size(); ++q) {
            const uint32_t x = reached[q];
            for (uint32_t y : adjacency_[x])
                if (out[y] == Unreached) {
                    out[y] = out[x] + 1;
                    reached.push_back(y);
                }
        }
    }

    void AddEdge(uint32_t a, uint32_t b)
    {
        adjacency_[a].push_back(b);
        adjacency_[b].push_back(a);
        edges_.push_back({a, b});
    }

    // Joins a and b by a chain of `length` one-step links, keeping the steps from every vertex to
    // every observed haplotype exact: only ways through the new chain can be shorter, and a
    // shortest way crosses it once. False at the taxon limit.
    bool AddChain(uint32_t a, uint32_t b, int32_t length)
    {
        if (result_.ObservedCount + static_cast<int64_t>(VertexCount() - n_) + length - 1 > taxonLimit_) {
            ShowMessage(TaxonLimitMessage);
            result_.Outcome = NetworkOutcome::TaxonLimit;
            return false;
        }
        Search(a, fromA_, reachedA_);
        Search(b, fromB_, reachedB_);
        rowA_.assign(pathSteps_.begin() + static_cast<std::ptrdiff_t>(a * n_),
                     pathSteps_.begin() + static_cast<std::ptrdiff_t>((a + 1) * n_));
        rowB_.assign(pathSteps_.begin() + static_cast<std::ptrdiff_t>(b * n_),
                     pathSteps_.begin() + static_cast<std::ptrdiff_t>((b + 1) * n_));
        auto relax = [&](const std::vector<uint32_t>& reached, const std::vector<int32_t>& from,
                         const std::vector<int32_t>& farRow) {
            observedNear_.clear();
            for (uint32_t s = 0; s < n_; ++s)
                if (farRow[s] < Unreached)
                    observedNear_.push_back(s);
            for (uint32_t x : reached) {
                int32_t* row = &pathSteps_[x * n_];
                const int32_t base = from[x] + length;
                for (uint32_t s : observedNear_)
                    row[s] = std::min(row[s], base + farRow[s]);
            }
        };
        relax(reachedA_, fromA_, rowB_);
        relax(reachedB_, fromB_, rowA_);
        for (size_t s = 0; s < n_; ++s) {
            rowA_[s] = std::min(rowA_[s], length + rowB_[s]);
            rowB_[s] = std::min(rowB_[s], length + rowA_[s]);
        }

        uint32_t at = a;
        for (int32_t step = 1; step < length; ++step) {
            const uint32_t x = static_cast<uint32_t>(VertexCount());
            component_.push_back(-1);
            adjacency_.emplace_back();
            pathSteps_.resize(pathSteps_.size() + n_);
            int32_t* row = &pathSteps_[static_cast<size_t>(x) * n_];
            for (size_t s = 0; s < n_; ++s)
                row[s] = std::min(step + rowA_[s], length - step + rowB_[s]);
            AddEdge(at, x);
            at = x;
        }
        AddEdge(at, b);
        std::copy(rowA_.begin(), rowA_.end(), pathSteps_.begin() + static_cast<std::ptrdiff_t>(a * n_));
        std::copy(rowB_.begin(), rowB_.end(), pathSteps_.begin() + static_cast<std::ptrdiff_t>(b * n_));
        return true;
    }

    // The observed haplotypes of the two components a pass joins, and their distances, gathered
    // once per pass so that a score is a run over contiguous rows.
    struct Sides {
        int32_t u = -1, v = -1;
        std::vector<uint32_t> first, second;
        std::vector<int32_t> distances;  // first x second
    };

    void GatherSides(int32_t cu, int32_t cv)
    {
        if (sides_.u == cu && sides_.v == cv)
            return;
        sides_.u = cu;
        sides_.v = cv;
        sides_.first.clear();
        sides_.second.clear();
        for (uint32_t s = 0; s < n_; ++s) {
            if (component_[s] == cu)
                sides_.first.push_back(s);
            else if (component_[s] == cv)
                sides_.second.push_back(s);
        }
        sides_.distances.resize(sides_.first.size() * sides_.second.size());
        size_t k = 0;
        for (uint32_t s : sides_.first)
            for (uint32_t t : sides_.second)
                sides_.distances[k++] = distance_[s * n_ + t];
    }

    // The score of joining through x and y with a new path of dP steps, or the lowest value when
    // some pair would come closer than M. (Pairs of the two sides are at least M apart, since all
    // closer pairs were joined before, so a total equal to a distance is never too short.)
    int64_t Score(const int32_t* fromX, const int32_t* fromY, int32_t dP, int32_t M) const
    {
        const size_t w = sides_.second.size();
        int64_t equal = 0, longer = 0;
        for (size_t i = 0; i < sides_.first.size(); ++i) {
            const int32_t base = dP + fromX[i];
            const int32_t* d = &sides_.distances[i * w];
            int32_t eq = 0, gt = 0, tooShort = 0;
            for (size_t j = 0; j < w; ++j) {
                const int32_t total = base + fromY[j];
                eq += total == d[j];
                gt += total > d[j];
                tooShort |= total < M;
            }
            if (tooShort)
                return INT64_MIN;
            equal += eq;
            longer += gt;
        }
        const int64_t shorter = static_cast<int64_t>(sides_.first.size() * w) - equal - longer;
        return Bonus * equal - LongPenalty * longer - ShortcutPenalty * shorter;
    }

    // Joins observed u and v, M steps apart, of components cu < cv.
    bool Join(uint32_t u, uint32_t v, int32_t M)
    {
        if (M <= 1)
            return AddChain(u, v, 1);
        const int32_t cu = component_[u], cv = component_[v];
        GatherSides(cu, cv);
        // Candidates on each side within M - 1 steps of the pair's end, in vertex order, with
        // their steps to that side's observed haplotypes.
        auto candidates = [&](uint32_t end, int32_t side, const std::vector<uint32_t>& observed,
                              std::vector<uint32_t>& list, std::vector<int32_t>& rows) {
            list.clear();
            rows.clear();
            for (uint32_t x = 0; x < VertexCount(); ++x) {
                if ((component_[x] != side && component_[x] >= 0) || Path(x, end) >= M)
                    continue;
                list.push_back(x);
                for (uint32_t s : observed)
                    rows.push_back(Path(x, s));
            }
        };
        candidates(u, cu, sides_.first, firstCandidates_, firstRows_);
        candidates(v, cv, sides_.second, secondCandidates_, secondRows_);
        int64_t best = static_cast<int64_t>(INT32_MIN) + 1;
        int32_t bestLength = M;
        uint32_t bx = u, by = v;
        const size_t nu = sides_.first.size(), nv = sides_.second.size();
        for (size_t i = 0; i < firstCandidates_.size(); ++i) {
            const uint32_t x = firstCandidates_[i];
            const int32_t ux = Path(x, u);
            for (size_t j = 0; j < secondCandidates_.size(); ++j) {
                const uint32_t y = secondCandidates_[j];
                const int32_t vy = Path(y, v);
                if (ux + vy >= M)
                    continue;
                const int32_t dP = M - ux - vy;
                const int64_t score = Score(&firstRows_[i * nu], &secondRows_[j * nv], dP, M);
                if (score > best || (score == best && dP < bestLength)) {
                    best = score;
                    bestLength = dP;
                    bx = x;
                    by = y;
                }
            }
        }
        // A path no longer than the new one already there makes it needless.
        Search(bx, fromA_, reachedA_);
        if (fromA_[by] <= bestLength)
            return true;
        return AddChain(bx, by, bestLength);
    }

    bool Connect()
    {
        // Pairs by distance; within one distance by second, then first haplotype.
        int32_t longest = 0;
        for (size_t i = 0; i < distance_.size(); ++i)
            longest = std::max(longest, distance_[i]);
        const int32_t reach = parameters_.Limited ? std::min(longest, result_.ConnectionLimit) : longest;
        std::vector<uint64_t> start(static_cast<size_t>(reach) + 2, 0);
        for (size_t b = 0; b < n_; ++b)
            for (size_t a = 0; a < b; ++a)
                if (distance_[a * n_ + b] <= reach)
                    ++start[static_cast<size_t>(distance_[a * n_ + b]) + 1];
        for (size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        std::vector<std::pair<uint32_t, uint32_t>> pairs(start.back());
        {
            std::vector<uint64_t> fill(start.begin(), start.end() - 1);
            for (size_t b = 0; b < n_; ++b)
                for (size_t a = 0; a < b; ++a)
                    if (distance_[a * n_ + b] <= reach)
                        pairs[fill[static_cast<size_t>(distance_[a * n_ + b])]++] = {static_cast<uint32_t>(a),
                                                                                   static_cast<uint32_t>(b)};
        }
        size_t components = n_;
        std::vector<std::pair<uint32_t, uint32_t>> level, waiting;
        for (int32_t M = 0; M <= reach && components > 1; ++M) {
            Report("Step " + IntToStr(M) + " of " + IntToStr(reach), 100.0 * M / std::max(1, reach));
            ProcessMessagesOrStop();
            level.assign(pairs.begin() + static_cast<std::ptrdiff_t>(start[static_cast<size_t>(M)]),
                         pairs.begin() + static_cast<std::ptrdiff_t>(start[static_cast<size_t>(M) + 1]));
            while (!level.empty()) {
                int32_t joinedU = -1, joinedV = -1;
                waiting.clear();
                size_t done = 0;
                for (auto [a, b] : level) {
                    int32_t ca = component_[a], cb = component_[b];
                    if (ca == cb)
                        continue;
                    if (ca > cb) {
                        std::swap(ca, cb);
                        std::swap(a, b);
                    }
                    if (joinedU < 0) {
                        joinedU = ca;
                        joinedV = cb;
                    }
                    if (ca != joinedU || cb != joinedV) {
                        waiting.push_back({a, b});
                        continue;
                    }
                    if ((++done & 63) == 0)
                        KeepResponsiveOrStop();
                    if (!Join(a, b, M))
                        return false;
                }
                if (joinedU >= 0) {
                    for (auto& c : component_)
                        if (c < 0 || c == joinedV)
                            c = joinedU;
                        else if (c > joinedV)
                            --c;
                    --components;
                    sides_.u = sides_.v = -1;
                }
                level.swap(waiting);
            }
        }
        result_.Components = static_cast<int>(components);
        Report("Done", 100);
        return true;
    }

    // States of the intermediates, one character at a time: the labelling with the fewest links
    // that change the character. For a character of two states among the observed haplotypes
    // that is a minimum cut between the haplotypes of either state (unit capacity per link); for
    // more states each state in turn, most frequent first, is cut off from the observed
    // haplotypes of the others and the intermediates labelled so far, and a few rounds in which
    // every intermediate takes the state most of its neighbours have then remove needless changes.
    void LabelIntermediates()
    {
        const size_t V = VertexCount();
        codes_.resize(V * k_);
        std::vector<int8_t> side(V);       // 1 source, -1 sink, 0 free
        std::vector<int8_t> flow(edges_.size());  // +1: one unit from first to second end
        std::vector<std::vector<std::pair<uint32_t, uint32_t>>> incident(V);  // (edge, other end)
        for (uint32_t e = 0; e < edges_.size(); ++e) {
            incident[edges_[e].first].push_back({e, edges_[e].second});
            incident[edges_[e].second].push_back({e, edges_[e].first});
        }
        std::vector<int32_t> parentEdge(V);
        std::vector<uint32_t> queue;
        std::vector<int16_t> label(V);
        auto residual = [&](uint32_t e, uint32_t from) {
            return edges_[e].first == from ? 1 - flow[e] : 1 + flow[e];
        };
        // Source side of a minimum cut between the vertices marked 1 and -1, as reachability.
        auto minimumCut = [&](std::vector<char>& sourceSide) {
            std::fill(flow.begin(), flow.end(), 0);
            for (;;) {
                std::fill(parentEdge.begin(), parentEdge.end(), -2);
                queue.clear();
                for (uint32_t x = 0; x < V; ++x)
                    if (side[x] == 1) {
                        parentEdge[x] = -1;
                        queue.push_back(x);
                    }
                int64_t reachedSink = -1;
                for (size_t q = 0; q < queue.size() && reachedSink < 0; ++q) {
                    const uint32_t x = queue[q];
                    for (const auto& [e, y] : incident[x]) {
                        if (parentEdge[y] != -2 || residual(e, x) <= 0)
                            continue;
                        parentEdge[y] = static_cast<int32_t>(e);
                        if (side[y] == -1) {
                            reachedSink = y;
                            break;
                        }
                        queue.push_back(y);
                    }
                }
                if (reachedSink < 0)
                    break;
                for (uint32_t y = static_cast<uint32_t>(reachedSink); parentEdge[y] >= 0;) {
                    const uint32_t e = static_cast<uint32_t>(parentEdge[y]);
                    const uint32_t x = edges_[e].first == y ? edges_[e].second : edges_[e].first;
                    flow[e] = static_cast<int8_t>(flow[e] + (edges_[e].first == x ? 1 : -1));
                    y = x;
                }
            }
            sourceSide.assign(V, 0);
            for (uint32_t x = 0; x < V; ++x)
                if (parentEdge[x] != -2)
                    sourceSide[x] = 1;
        };
        std::vector<char> sourceSide;
        for (size_t col = 0; col < k_; ++col) {
            const size_t states = columnStates_[col].size();
            std::vector<std::pair<int, int>> byCount(states);  // (-count, code)
            for (size_t c = 0; c < states; ++c)
                byCount[c] = {0, static_cast<int>(c)};
            for (size_t s = 0; s < n_; ++s) {
                label[s] = codes_[s * k_ + col];
                --byCount[static_cast<size_t>(label[s])].first;
            }
            std::sort(byCount.begin(), byCount.end());
            for (size_t x = n_; x < V; ++x)
                label[x] = -1;
            for (size_t r = 0; r + 1 < states && byCount[r].first < 0; ++r) {
                const int code = byCount[r].second;
                for (uint32_t x = 0; x < V; ++x)
                    side[x] = static_cast<int8_t>(label[x] < 0 ? 0 : label[x] == code ? 1 : -1);
                minimumCut(sourceSide);
                for (size_t x = n_; x < V; ++x)
                    if (label[x] < 0 && sourceSide[x])
                        label[x] = static_cast<int16_t>(code);
            }
            for (size_t x = n_; x < V; ++x)
                if (label[x] < 0)
                    label[x] = static_cast<int16_t>(byCount[states - 1].first < 0 ? byCount[states - 1].second
                                                                                    : byCount[0].second);
            if (states > 2) {
                std::vector<int> votes(states);
                for (int round = 0; round < 8; ++round) {
                    bool changed = false;
                    for (size_t x = n_; x < V; ++x) {
                        std::fill(votes.begin(), votes.end(), 0);
                        for (uint32_t y : adjacency_[x])
                            ++votes[static_cast<size_t>(label[y])];
                        size_t best = static_cast<size_t>(label[x]);
                        for (size_t c = 0; c < states; ++c)
                            if (votes[c] > votes[best])
                                best = c;
                        if (best != static_cast<size_t>(label[x])) {
                            label[x] = static_cast<int16_t>(best);
                            changed = true;
                        }
                    }
                    if (!changed)
                        break;
                }
            }
            for (size_t x = n_; x < V; ++x)
                codes_[x * k_ + col] = static_cast<uint8_t>(label[x]);
        }
        SpreadAlongChains();
    }

    int Differing(uint32_t x, uint32_t y) const
    {
        int d = 0;
        for (size_t col = 0; col < k_; ++col)
            d += codes_[x * k_ + col] != codes_[y * k_ + col];
        return d;
    }

    // An intermediate of degree other than two with the states of a neighbour of the same kind
    // (or observed) would make a link without a change: it moves one character towards another
    // neighbour it differs from in two or more, else to another state where no neighbour has it.
    void SeparateBranchVertices()
    {
        for (int round = 0; round < 4; ++round) {
            bool changed = false;
            for (uint32_t x = static_cast<uint32_t>(n_); x < VertexCount(); ++x) {
                if (!Branching(x))
                    continue;
                bool twin = false;
                for (uint32_t z : adjacency_[x])
                    twin = twin || (Branching(z) && Differing(x, z) == 0);
                if (!twin)
                    continue;
                uint8_t* row = &codes_[static_cast<size_t>(x) * k_];
                bool moved = false;
                for (uint32_t w : adjacency_[x]) {
                    if (moved || Differing(x, w) < 2)
                        continue;
                    for (size_t col = 0; col < k_ && !moved; ++col)
                        if (row[col] != codes_[w * k_ + col]) {
                            row[col] = codes_[w * k_ + col];
                            moved = true;
                        }
                }
                for (size_t col = 0; col < k_ && !moved; ++col) {
                    const uint8_t alternative = row[col] == 0 ? 1 : 0;
                    bool takenByNeighbour = false;
                    for (uint32_t w : adjacency_[x])
                        takenByNeighbour = takenByNeighbour || codes_[w * k_ + col] != row[col];
                    if (!takenByNeighbour) {
                        row[col] = alternative;
                        moved = true;
                    }
                }
                changed = changed || moved;
            }
            if (!changed)
                break;
        }
    }

    // A state of column `col` other than `a` and `b`, added to the column's states if need be;
    // -1 for two-state data.
    int ThirdState(size_t col, uint8_t a, uint8_t b)
    {
        std::string& states = columnStates_[col];
        for (size_t c = 0; c < states.size(); ++c)
            if (c != a && c != b)
                return static_cast<int>(c);
        const char* alphabet = binary_ ? "" : amino_ ? "ACDEFGHIKLMNPQRSTVWY" : "ACGT";
        for (const char* p = alphabet; *p; ++p)
            if (states.find(*p) == std::string::npos) {
                states.push_back(*p);
                return static_cast<int>(states.size() - 1);
            }
        return -1;
    }

    bool Branching(uint32_t x) const { return x < n_ || adjacency_[x].size() != 2; }

    // The links of the joined network: each run of intermediates of degree two with the two
    // vertices at its ends (end, inner vertices..., end), and each link between two vertices
    // that are not such intermediates.
    std::vector<std::vector<uint32_t>> Runs() const
    {
        std::vector<std::vector<uint32_t>> runs;
        std::vector<char> done(VertexCount(), 0);
        for (uint32_t start = 0; start < VertexCount(); ++start) {
            if (!Branching(start))
                continue;
            for (uint32_t first : adjacency_[start]) {
                if (Branching(first)) {
                    if (first > start)
                        runs.push_back({start, first});
                    continue;
                }
                if (done[first])
                    continue;
                std::vector<uint32_t> run{start};
                uint32_t from = start, at = first;
                while (!Branching(at)) {
                    run.push_back(at);
                    done[at] = 1;
                    const uint32_t next = adjacency_[at][0] == from ? adjacency_[at][1] : adjacency_[at][0];
                    from = at;
                    at = next;
                }
                run.push_back(at);
                runs.push_back(std::move(run));
            }
        }
        return runs;
    }

    // What a run of `links` one-step links between ends `differing` characters apart will carry
    // once spread: at least one change per link; a link without one is ruled out.
    int RunCost(int differing, int links) const
    {
        if (differing >= links)
            return differing;
        if (differing == 0 && links == 1)
            return 1000;
        return links + ((links - differing) % 2 == 1 && (binary_ || differing == 0) ? 1 : 0);
    }

    // Moves characters of the intermediates of degree other than two to a state of a run's far
    // end wherever that lowers the changes the runs will carry, until no move does.
    void ImproveBranchStates(const std::vector<std::vector<uint32_t>>& runs)
    {
        std::vector<std::vector<std::pair<uint32_t, uint32_t>>> incident(VertexCount());  // (run, far end)
        std::vector<int> differing(runs.size()), links(runs.size());
        for (uint32_t r = 0; r < runs.size(); ++r) {
            const uint32_t a = runs[r].front(), b = runs[r].back();
            links[r] = static_cast<int>(runs[r].size()) - 1;
            differing[r] = Differing(a, b);
            if (a == b)
                continue;
            incident[a].push_back({r, b});
            incident[b].push_back({r, a});
        }
        std::vector<uint32_t> columns;
        for (int round = 0; round < 20; ++round) {
            bool improved = false;
            for (uint32_t x = static_cast<uint32_t>(n_); x < VertexCount(); ++x) {
                if (!Branching(x) || incident[x].empty())
                    continue;
                uint8_t* row = &codes_[static_cast<size_t>(x) * k_];
                columns.clear();
                for (const auto& [r, e] : incident[x])
                    for (uint32_t col = 0; col < k_; ++col)
                        if (row[col] != codes_[e * k_ + col])
                            columns.push_back(col);
                std::sort(columns.begin(), columns.end());
                columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
                for (uint32_t col : columns)
                    for (const auto& [unused, target] : incident[x]) {
                        const uint8_t now = row[col], to = codes_[target * k_ + col];
                        if (to == now)
                            continue;
                        int delta = 0;
                        for (const auto& [r, e] : incident[x]) {
                            const uint8_t there = codes_[e * k_ + col];
                            const int change = (to != there) - (now != there);
                            delta += RunCost(differing[r] + change, links[r]) - RunCost(differing[r], links[r]);
                        }
                        if (delta >= 0)
                            continue;
                        for (const auto& [r, e] : incident[x]) {
                            const uint8_t there = codes_[e * k_ + col];
                            differing[r] += (to != there) - (now != there);
                        }
                        row[col] = to;
                        improved = true;
                    }
            }
            if (!improved)
                break;
        }
    }

    // A run of intermediates of degree two between two other vertices is one link of the joined
    // network: its ends' differences are spread evenly over its one-step links in column order.
    // A run longer than its ends' differences takes a detour (a character changed on the way
    // out and back at the end, or a third state on the way) so that every link carries a change.
    void SpreadAlongChains()
    {
        ImproveBranchStates(Runs());
        SeparateBranchVertices();
        std::vector<std::pair<uint32_t, uint8_t>> steps;  // per link: column set to code
        for (const auto& chain : Runs()) {
            if (chain.size() < 3)
                continue;
            const size_t links = chain.size() - 1;
            const std::vector<uint8_t> first(codes_.begin() + static_cast<std::ptrdiff_t>(chain.front() * k_),
                                             codes_.begin() + static_cast<std::ptrdiff_t>((chain.front() + 1) * k_));
            const uint8_t* last = &codes_[static_cast<size_t>(chain.back()) * k_];
            std::vector<uint32_t> differing, same;
            for (uint32_t col = 0; col < k_; ++col)
                (first[col] != last[col] ? differing : same).push_back(col);
            std::vector<std::vector<std::pair<uint32_t, uint8_t>>> perLink(links);
            if (differing.size() >= links) {
                for (size_t c = 0; c < differing.size(); ++c)
                    perLink[c * links / differing.size()].push_back({differing[c], last[differing[c]]});
            } else {
                // Out-and-back detours on unchanged columns around the straight changes, and one
                // change through a third state where the surplus is odd.
                steps.clear();
                size_t surplus = links - differing.size();
                std::vector<std::pair<uint32_t, uint8_t>> out, back;
                for (size_t i = 0; surplus >= 2 && i < same.size(); ++i, surplus -= 2) {
                    const uint32_t col = same[i];
                    out.push_back({col, static_cast<uint8_t>(first[col] == 0 ? 1 : 0)});
                    back.push_back({col, first[col]});
                }
                steps = out;
                for (uint32_t col : differing) {
                    const int third = surplus % 2 == 1 ? ThirdState(col, first[col], last[col]) : -1;
                    if (third >= 0) {
                        steps.push_back({col, static_cast<uint8_t>(third)});
                        --surplus;
                    }
                    steps.push_back({col, last[col]});
                }
                steps.insert(steps.end(), back.rbegin(), back.rend());
                for (size_t c = 0; c < steps.size() && c < links; ++c)
                    perLink[c].push_back(steps[c]);
                for (size_t c = links; c < steps.size(); ++c)
                    perLink[links - 1].push_back(steps[c]);
            }
            std::vector<uint8_t> current = first;
            for (size_t i = 1; i < links; ++i) {
                for (const auto& [col, code] : perLink[i - 1])
                    current[col] = code;
                std::copy(current.begin(), current.end(), codes_.begin() + static_cast<std::ptrdiff_t>(chain[i] * k_));
            }
        }
    }

    // The inferred haplotypes become taxa: the states of the first observed haplotype, changed
    // at the columns where the intermediate's codes differ.
    void WriteBack()
    {
        LabelIntermediates();
        const int observed = result_.ObservedCount;
        const std::string first = data_.Sequence(distinct_[0]).States;  // a copy: the list grows
        for (size_t x = n_; x < VertexCount(); ++x) {
            Trdf_Sequence s;
            s.States = first;
            for (size_t col = 0; col < k_; ++col)
                s.States[static_cast<size_t>(columns_[col])] = columnStates_[col][codes_[x * k_ + col]];
            s.Frequency = 0;
            s.Name = MedianVectorName(static_cast<int>(x - n_) + 1);
            data_.Sequences.push_back(std::move(s));
        }
        result_.IntermediateCount = static_cast<int>(VertexCount() - n_);
        auto position = [&](uint32_t node) {
            return node < n_ ? distinct_[node] : observed + static_cast<int32_t>(node - n_) + 1;
        };
        for (const auto& [a, b] : edges_)
            result_.Links.push_back({position(a), position(b), LinkFound});
        FinishLinks(result_.Links);

        // Intermediates of degree two joined: each removes one vertex and one link.
        int degreeTwo = 0;
        for (size_t x = n_; x < VertexCount(); ++x)
            degreeTwo += adjacency_[x].size() == 2;
        result_.JoinedVertices = static_cast<int>(VertexCount()) - degreeTwo;
        result_.JoinedLinks = static_cast<int>(edges_.size()) - degreeTwo;
        result_.Steps = static_cast<int64_t>(edges_.size());
    }

    Trdf_DataSet& data_;
    const TCSParameters parameters_;
    const bool binary_, amino_;
    const NetworkProgressCallback progress_;
    const int taxonLimit_;
    TCSResult result_;
    NetworkProgress shown_;

    std::vector<int> distinct_;
    size_t n_ = 0;
    std::vector<int32_t> distance_;  // n x n steps between the distinct haplotypes

    size_t k_ = 0;
    std::vector<int> columns_;  // 0-based character of each varying column
    std::vector<std::string> columnStates_;
    std::vector<uint8_t> codes_;  // vertices x k

    // The network: vertices (observed first), their components (-1: made in this pass),
    // links, and the steps from every vertex to every observed haplotype.
    std::vector<int32_t> component_;
    std::vector<std::vector<uint32_t>> adjacency_;
    std::vector<std::pair<uint32_t, uint32_t>> edges_;
    std::vector<int32_t> pathSteps_;  // vertices x n

    Sides sides_;
    std::vector<uint32_t> firstCandidates_, secondCandidates_;
    std::vector<int32_t> firstRows_, secondRows_;
    std::vector<int32_t> fromA_, fromB_, rowA_, rowB_;
    std::vector<uint32_t> reachedA_, reachedB_, observedNear_;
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
