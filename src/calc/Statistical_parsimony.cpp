#include "calc/Statistical_parsimony.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <numeric>
#include <optional>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

#include "calc/CalculationStop.h"
#include "calc/MJ_NodeSpace.h"
#include "calc/Median_joining.h"
#include "calc/ParallelWork.h"
#include "calc/SparseDistances.h"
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

const char* const TCSMemoryMessage =
    "There is not enough memory for the statistical parsimony network of these data.";

namespace {

// Bytes of memory of the machine (8 GB where the system does not tell).
double PhysicalMemory()
{
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages > 0 && size > 0)
        return static_cast<double>(pages) * static_cast<double>(size);
#endif
    return 8.0 * (1 << 30);
}

constexpr int32_t Unreached = 1 << 28;  // no path; sums of two stay far from overflow
constexpr int Bonus = 20, LongPenalty = 5, ShortcutPenalty = 10;

class StatisticalParsimonyCalculation {
public:
    StatisticalParsimonyCalculation(Trdf_DataSet& data, const TCSParameters& parameters, bool binary, bool amino,
                                    const NetworkProgressCallback& progress, int taxonLimit,
                                    const TCSResources& resources, const TaxonRows* rows)
        : data_(data), parameters_(parameters), binary_(binary), amino_(amino), progress_(progress),
          taxonLimit_(taxonLimit), tableBytes_(resources.TableBytes > 0 ? resources.TableBytes : PhysicalMemory() / 4),
          pairBudget_(resources.PairBudget), distanceWay_(resources.Distances), rows_(rows)
    {
    }

    TCSResult Run()
    {
        distinct_ = DistinctHaplotypes(data_, result_.Outcome, rows_);
        if (distinct_.empty())
            return result_;
        n_ = distinct_.size();
        result_.DistinctCount = static_cast<int>(n_);
        result_.ObservedCount = data_.SequenceCount();
        Report("Distances", 0);
        BuildSpace();
        BuildCodes();
        if (parameters_.Limited)
            result_.ConnectionLimit = parameters_.FixedSteps > 0
                                          ? parameters_.FixedSteps
                                          : ParsimonyConnectionLimit(SiteCount(), parameters_.Probability,
                                                                     AlternativeStates(binary_, amino_));
        component_.resize(n_);
        std::iota(component_.begin(), component_.end(), 0);
        adjacency_.resize(n_);
        // One workspace per thread (empty until used), for as many threads as may be set.
        scratch_.resize(std::max(WorkerCount(), 256u));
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

    // The distinct haplotypes packed for distances on the fly: the weighted distance of median
    // joining with every active character weighing 1 (the steps between them). The weights are
    // set to 1 for the packing and put back, so that the sequences need no copy.
    void BuildSpace()
    {
        struct Weights {
            Trdf_DataSet& data;
            std::vector<int32_t> kept;
            ~Weights()
            {
                for (size_t c = 0; c < kept.size(); ++c)
                    data.Characters[c].Weight = kept[c];
            }
        } weights{data_, {}};
        weights.kept.reserve(data_.Characters.size());
        for (const auto& c : data_.Characters)
            weights.kept.push_back(c.Weight);
        for (auto& c : data_.Characters)
            if (c.Active)
                c.Weight = 1;
        space_.Build(data_, distinct_, NodeSpaceOptions{}, rows_);
        // Close genomes: whole rows of distances from the lists of differences cost a few
        // operations per haplotype, where the packed rows are read word by word (the sweeps
        // over all pairs took 85 % of 100,000 distinct genomes' time).
        if (distanceWay_ != SpanningDistances::Packed) {
            sparse_.emplace(space_, distanceWay_ == SpanningDistances::Sparse);
            if (!sparse_->Used())
                sparse_.reset();
        }
    }

    // The characters where the distinct haplotypes differ, as byte codes per vertex (observed
    // first, intermediates appended as they are made).
    // The states of an observed taxon, from the rows given or the data set.
    const std::string& RowOf(int taxon, std::string& buffer) const
    {
        if (!rows_)
            return data_.Sequence(taxon).States;
        (*rows_)(taxon, buffer);
        return buffer;
    }

    void BuildCodes()
    {
        // The states of every active character in order of appearance, taxon by taxon.
        std::vector<int> active;
        for (int c = 1; c <= data_.CharacterCount(); ++c)
            if (data_.Character(c).Active)
                active.push_back(c);
        std::vector<std::string> seen(active.size());
        std::string buffer;
        for (int t : distinct_) {
            const std::string& row = RowOf(t, buffer);
            for (size_t i = 0; i < active.size(); ++i) {
                const char s = row[static_cast<size_t>(active[i] - 1)];
                if (seen[i].find(s) == std::string::npos)
                    seen[i].push_back(s);
            }
        }
        for (size_t i = 0; i < active.size(); ++i) {
            if (seen[i].size() < 2)
                continue;
            columns_.push_back(active[i] - 1);
            columnStates_.push_back(std::move(seen[i]));
        }
        k_ = columns_.size();
        codes_.assign(n_ * k_, 0);
        for (size_t i = 0; i < n_; ++i) {
            const std::string& row = RowOf(distinct_[i], buffer);
            for (size_t col = 0; col < k_; ++col)
                codes_[i * k_ + col] =
                    static_cast<uint8_t>(columnStates_[col].find(row[static_cast<size_t>(columns_[col])]));
        }
    }

    size_t VertexCount() const { return component_.size(); }

    // Vertices reached from one vertex and their steps along the network: one per thread, kept
    // between searches so that a search costs what it reaches, not the whole network.
    struct Search {
        std::vector<int32_t> steps;    // Unreached where not reached
        std::vector<uint32_t> reached;  // in the order reached
    };

    // Breadth-first from `from`, no further than `depth` steps.
    void Explore(uint32_t from, int32_t depth, Search& search) const
    {
        for (uint32_t x : search.reached)
            search.steps[x] = Unreached;
        if (search.steps.size() < VertexCount())
            search.steps.resize(VertexCount(), Unreached);
        search.reached.assign(1, from);
        search.steps[from] = 0;
        for (size_t q = 0; q < search.reached.size(); ++q) {
            const uint32_t x = search.reached[q];
            const int32_t next = search.steps[x] + 1;
            if (next > depth)
                continue;
            for (uint32_t y : adjacency_[x])
                if (search.steps[y] == Unreached) {
                    search.steps[y] = next;
                    search.reached.push_back(y);
                }
        }
    }

    void AddEdge(uint32_t a, uint32_t b)
    {
        adjacency_[a].push_back(b);
        adjacency_[b].push_back(a);
        edges_.push_back({a, b});
    }

    // Joins a and b by a chain of `length` one-step links. False at the taxon limit.
    bool AddChain(uint32_t a, uint32_t b, int32_t length)
    {
        // The network's nodes count: distinct haplotypes and intermediates. Copies of one
        // haplotype are one node, so 5,000 uncollapsed sequences are no more than their
        // distinct ones.
        if (static_cast<int64_t>(VertexCount()) + length - 1 > taxonLimit_) {
            ShowMessage(TaxonLimitMessage);
            result_.Outcome = NetworkOutcome::TaxonLimit;
            return false;
        }
        uint32_t at = a;
        for (int32_t step = 1; step < length; ++step) {
            const uint32_t x = static_cast<uint32_t>(VertexCount());
            component_.push_back(-1);
            adjacency_.emplace_back();
            AddEdge(at, x);
            at = x;
        }
        AddEdge(at, b);
        return true;
    }

    // More memory than a part of the calculation may take: the message, and nothing written.
    bool TooLarge()
    {
        ShowMessage(TCSMemoryMessage);
        result_.Outcome = NetworkOutcome::TooLarge;
        return false;
    }

    // The observed haplotypes of the two components a pass joins, and their distances, gathered
    // once per pass so that a score is a run over contiguous rows.
    struct Sides {
        int32_t u = -1, v = -1;
        std::vector<uint32_t> first, second;
        std::vector<int32_t> distances;  // first x second
    };

    bool GatherSides(int32_t cu, int32_t cv)
    {
        if (sides_.u == cu && sides_.v == cv)
            return true;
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
        const size_t w = sides_.second.size();
        if (static_cast<double>(sides_.first.size()) * static_cast<double>(w) * sizeof(int32_t) > tableBytes_) {
            sides_.u = sides_.v = -1;
            return TooLarge();
        }
        sides_.distances.resize(sides_.first.size() * w);
        // A whole row by the lists of differences costs about one operation per haplotype, a
        // packed distance one per word: rows of the smaller side pay once the larger side is
        // wider than the haplotypes are many per word.
        const size_t f = sides_.first.size();
        if (sparse_ && static_cast<double>(std::max(f, w)) * static_cast<double>(space_.PlaneWords() + 1) >=
                           static_cast<double>(n_)) {
            const bool byFirst = f <= w;
            const std::vector<uint32_t>& rowsOf = byFirst ? sides_.first : sides_.second;
            const std::vector<uint32_t>& columns = byFirst ? sides_.second : sides_.first;
            ParallelPieces(
                rowsOf.size(), std::max<size_t>(1, (size_t{1} << 20) / (n_ + 1)),
                [&](size_t begin, size_t end, unsigned) {
                    std::vector<uint32_t> row(n_);
                    for (size_t r = begin; r < end; ++r) {
                        sparse_->Row(rowsOf[r], 0, n_, row.data());
                        for (size_t c = 0; c < columns.size(); ++c)
                            sides_.distances[byFirst ? r * w + c : c * w + r] = static_cast<int32_t>(row[columns[c]]);
                    }
                },
                [](size_t) { KeepResponsiveOrStop(); });
            return true;
        }
        ParallelPieces(
            sides_.distances.size(), std::max<size_t>(2048, (size_t{1} << 20) / (space_.PlaneWords() + space_.CodeCount() + 1)),
            [&](size_t begin, size_t end, unsigned) {
                for (size_t p = begin; p < end; ++p)
                    sides_.distances[p] = static_cast<int32_t>(space_.Distance(sides_.first[p / w], sides_.second[p % w]));
            },
            [](size_t) { KeepResponsiveOrStop(); });
        return true;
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

    // The vertices of `side` (or made in this pass) within M - 1 steps of `end`, in vertex order,
    // with those steps and their steps to the side's observed haplotypes (rows).
    void Candidates(uint32_t end, int32_t side, int32_t M, const std::vector<uint32_t>& observed,
                    std::vector<uint32_t>& list, std::vector<int32_t>& toEnd, std::vector<int32_t>& rows)
    {
        Search& near = scratch_[0];
        Explore(end, M - 1, near);
        list.clear();
        for (uint32_t x : near.reached)
            if (component_[x] == side || component_[x] < 0)
                list.push_back(x);
        std::sort(list.begin(), list.end());
        toEnd.resize(list.size());
        for (size_t i = 0; i < list.size(); ++i)
            toEnd[i] = near.steps[list[i]];
        // An intermediate of degree two lies on a run of such between two other vertices, and
        // every way from it to an observed haplotype leaves the run at one of those ends: its
        // steps follow from theirs. The others are searched from.
        sources_.clear();
        places_.resize(list.size());
        for (size_t c = 0; c < list.size(); ++c) {
            const uint32_t x = list[c];
            if (Branching(x)) {
                places_[c] = {x, 0, x, 0};
                sources_.push_back(x);
                continue;
            }
            Place& place = places_[c];
            for (int direction = 0; direction < 2; ++direction) {
                uint32_t from = x, at = adjacency_[x][static_cast<size_t>(direction)];
                int32_t steps = 1;
                while (!Branching(at)) {
                    const uint32_t next = adjacency_[at][0] == from ? adjacency_[at][1] : adjacency_[at][0];
                    from = at;
                    at = next;
                    ++steps;
                }
                (direction == 0 ? place.first : place.second) = at;
                (direction == 0 ? place.firstSteps : place.secondSteps) = steps;
                sources_.push_back(at);
            }
        }
        std::sort(sources_.begin(), sources_.end());
        sources_.erase(std::unique(sources_.begin(), sources_.end()), sources_.end());
        auto sourceIndex = [&](uint32_t x) {
            return static_cast<size_t>(std::lower_bound(sources_.begin(), sources_.end(), x) - sources_.begin());
        };
        // Steps are the same both ways: one search from each source or from each observed
        // haplotype, whichever are fewer.
        const size_t w = observed.size(), m = sources_.size();
        sourceRows_.resize(m * w);
        const bool fromSources = m <= w;
        ParallelPieces(
            fromSources ? m : w, std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(1, VertexCount())),
            [&](size_t begin, size_t finish, unsigned worker) {
                Search& search = scratch_[worker];
                for (size_t i = begin; i < finish; ++i)
                    if (fromSources) {
                        Explore(sources_[i], Unreached, search);
                        for (size_t k = 0; k < w; ++k)
                            sourceRows_[i * w + k] = search.steps[observed[k]];
                    } else {
                        Explore(observed[i], Unreached, search);
                        for (size_t s = 0; s < m; ++s)
                            sourceRows_[s * w + i] = search.steps[sources_[s]];
                    }
            },
            [](size_t) { KeepResponsiveOrStop(); });
        rows.resize(list.size() * w);
        for (size_t c = 0; c < list.size(); ++c) {
            const Place& place = places_[c];
            const int32_t* first = &sourceRows_[sourceIndex(place.first) * w];
            const int32_t* second = &sourceRows_[sourceIndex(place.second) * w];
            for (size_t k = 0; k < w; ++k)
                rows[c * w + k] =
                    std::min({place.firstSteps + first[k], place.secondSteps + second[k], Unreached});
        }
    }

    // The best of the pairs (x, y) of candidates by score, then by the shorter new path, then the
    // first in order.
    struct Choice {
        int64_t score = static_cast<int64_t>(INT32_MIN) + 1;
        int32_t length = 0;
        uint32_t x = 0, y = 0;
        void Offer(int64_t s, int32_t l, uint32_t cx, uint32_t cy)
        {
            if (s > score || (s == score && l < length)) {
                score = s;
                length = l;
                x = cx;
                y = cy;
            }
        }
    };

    // Joins observed u and v, M steps apart, of components cu < cv.
    bool Join(uint32_t u, uint32_t v, int32_t M)
    {
        if (M <= 1)
            return AddChain(u, v, 1);
        const int32_t cu = component_[u], cv = component_[v];
        if (!GatherSides(cu, cv))
            return false;
        Candidates(u, cu, M, sides_.first, firstCandidates_, firstSteps_, firstRows_);
        Candidates(v, cv, M, sides_.second, secondCandidates_, secondSteps_, secondRows_);
        const size_t nu = sides_.first.size(), nv = sides_.second.size();
        const size_t columns = secondCandidates_.size(), count = firstCandidates_.size() * columns;
        // Pairs of candidates in order, in pieces scored apart; the first best of each piece,
        // taken in piece order, is the first best of all, whatever thread scored which piece.
        const size_t grain = std::max<size_t>(1, (size_t{1} << 20) / std::max<size_t>(1, nu * nv));
        pieceChoices_.assign((count + grain - 1) / grain, Choice{});
        for (Choice& c : pieceChoices_) {
            c.length = M;
            c.x = u;
            c.y = v;
        }
        ParallelPieces(
            count, grain,
            [&](size_t begin, size_t end, unsigned) {
                Choice& choice = pieceChoices_[begin / grain];
                for (size_t p = begin; p < end; ++p) {
                    const size_t i = p / columns, j = p % columns;
                    const int32_t ux = firstSteps_[i], vy = secondSteps_[j];
                    if (ux + vy >= M)
                        continue;
                    const int32_t dP = M - ux - vy;
                    choice.Offer(Score(&firstRows_[i * nu], &secondRows_[j * nv], dP, M), dP,
                                 firstCandidates_[i], secondCandidates_[j]);
                }
            },
            [](size_t) { KeepResponsiveOrStop(); });
        Choice best;
        best.length = M;
        best.x = u;
        best.y = v;
        for (const Choice& c : pieceChoices_)
            best.Offer(c.score, c.length, c.x, c.y);
        // A path no longer than the new one already there makes it needless.
        Explore(best.x, best.length, scratch_[0]);
        if (scratch_[0].steps[best.y] <= best.length)
            return true;
        return AddChain(best.x, best.y, best.length);
    }

    // The pairs of distinct haplotypes of different components lo..hi steps apart, grouped by
    // distance, within a group by second, then first haplotype: pairs_, group M from
    // pairStart_[M - lo]. Pairs of one component are left out: they would never be joined. False
    // (nothing kept) when there are more than `budget` of them.
    bool CollectPairs(int32_t lo, int32_t hi, size_t budget)
    {
        struct Found {
            uint32_t a, b, d;
        };
        // Pieces of at least a million pairs: waking threads for less costs more than it saves.
        const size_t Rows = std::max<size_t>(32, (size_t{1} << 21) / std::max<size_t>(1, n_));
        std::vector<std::vector<Found>> pieces((n_ + Rows - 1) / Rows);
        std::atomic<size_t> total{0};
        std::atomic<bool> over{false};
        const uint32_t beyond = static_cast<uint32_t>(hi) + 1;
        ParallelPieces(
            n_, Rows,
            [&](size_t begin, size_t end, unsigned) {
                std::vector<Found>& found = pieces[begin / Rows];
                std::vector<uint32_t> row;
                for (size_t b = begin; b < end && !over.load(std::memory_order_relaxed); ++b) {
                    const int32_t cb = component_[b];
                    if (sparse_) {
                        row.resize(b);
                        sparse_->Row(b, 0, b, row.data());
                    }
                    for (size_t a = 0; a < b; ++a) {
                        if (component_[a] == cb)
                            continue;
                        const uint32_t d = sparse_ ? row[a] : space_.DistanceBelow(a, b, beyond);
                        if (d < beyond && static_cast<int32_t>(d) >= lo)
                            found.push_back({static_cast<uint32_t>(a), static_cast<uint32_t>(b), d});
                    }
                    if (found.size() + total.load(std::memory_order_relaxed) > budget)
                        over.store(true);
                }
                total.fetch_add(found.size());
            },
            [](size_t) { KeepResponsiveOrStop(); });
        if (over.load())
            return false;
        pairStart_.assign(static_cast<size_t>(hi - lo) + 2, 0);
        for (const auto& found : pieces)
            for (const Found& f : found)
                ++pairStart_[f.d - static_cast<uint32_t>(lo) + 1];
        for (size_t g = 1; g < pairStart_.size(); ++g)
            pairStart_[g] += pairStart_[g - 1];
        pairs_.assign(pairStart_.back(), {});
        std::vector<size_t> fill(pairStart_.begin(), pairStart_.end() - 1);
        for (auto& found : pieces) {
            for (const Found& f : found)
                pairs_[fill[f.d - static_cast<uint32_t>(lo)]++] = {f.a, f.b};
            std::vector<Found>().swap(found);
        }
        return true;
    }

    bool Connect()
    {
        // Distances taken in increasing order, a few groups at a time: as many as keep the pairs
        // of different components within the budget (the pairs of one group are kept whatever
        // their number, unless they would not fit in memory).
        const int64_t bound = static_cast<int64_t>(std::min<uint64_t>(space_.MaxDistance(), Unreached / 4));
        const int32_t reach =
            static_cast<int32_t>(parameters_.Limited ? std::min<int64_t>(bound, result_.ConnectionLimit) : bound);
        const size_t budget = pairBudget_ > 0 ? pairBudget_ : std::max<size_t>(size_t{1} << 22, 16 * n_);
        const size_t memoryPairs = static_cast<size_t>(tableBytes_ / 24);
        size_t components = n_;
        std::vector<std::pair<uint32_t, uint32_t>> level, waiting;
        int32_t window = 2;
        for (int32_t lo = 0; lo <= reach && components > 1;) {
            int32_t hi = static_cast<int32_t>(std::min<int64_t>(reach, static_cast<int64_t>(lo) + window - 1));
            while (!CollectPairs(lo, hi, hi > lo ? budget : memoryPairs)) {
                if (hi == lo)
                    return TooLarge();
                hi = lo + (hi - lo) / 2;
            }
            window = hi - lo + 1;
            if (pairs_.size() < budget / 4 && window < (1 << 20))
                window *= 2;
            for (int32_t M = lo; M <= hi && components > 1; ++M) {
                if (parameters_.Limited)
                    Report("Step " + IntToStr(M) + " of " + IntToStr(reach), 100.0 * M / std::max(1, reach));
                else
                    Report("Step " + IntToStr(M), 100.0 * static_cast<double>(n_ - components) /
                                                       static_cast<double>(std::max<size_t>(1, n_ - 1)));
                ProcessMessagesOrStop();
                level.assign(pairs_.begin() + static_cast<std::ptrdiff_t>(pairStart_[static_cast<size_t>(M - lo)]),
                             pairs_.begin() + static_cast<std::ptrdiff_t>(pairStart_[static_cast<size_t>(M - lo) + 1]));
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
            lo = hi + 1;
        }
        std::vector<std::pair<uint32_t, uint32_t>>().swap(pairs_);
        std::vector<int32_t>().swap(sides_.distances);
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
        std::vector<std::vector<std::pair<uint32_t, uint32_t>>> incident(V);  // (edge, other end)
        for (uint32_t e = 0; e < edges_.size(); ++e) {
            incident[edges_[e].first].push_back({e, edges_[e].second});
            incident[edges_[e].second].push_back({e, edges_[e].first});
        }
        // Every character is labelled apart from the others, each thread with its own workspace.
        struct Workspace {
            std::vector<int8_t> side;  // 1 source, -1 sink, 0 free
            std::vector<int8_t> flow;  // +1: one unit from first to second end
            std::vector<int32_t> parentEdge;
            std::vector<uint32_t> queue;
            std::vector<int16_t> label;
            std::vector<char> sourceSide;
        };
        std::vector<Workspace> workspaces(WorkerCount());
        auto residual = [&](const Workspace& w, uint32_t e, uint32_t from) {
            return edges_[e].first == from ? 1 - w.flow[e] : 1 + w.flow[e];
        };
        // Source side of a minimum cut between the vertices marked 1 and -1, as reachability.
        auto minimumCut = [&](Workspace& w) {
            std::fill(w.flow.begin(), w.flow.end(), 0);
            for (;;) {
                std::fill(w.parentEdge.begin(), w.parentEdge.end(), -2);
                w.queue.clear();
                for (uint32_t x = 0; x < V; ++x)
                    if (w.side[x] == 1) {
                        w.parentEdge[x] = -1;
                        w.queue.push_back(x);
                    }
                int64_t reachedSink = -1;
                for (size_t q = 0; q < w.queue.size() && reachedSink < 0; ++q) {
                    const uint32_t x = w.queue[q];
                    for (const auto& [e, y] : incident[x]) {
                        if (w.parentEdge[y] != -2 || residual(w, e, x) <= 0)
                            continue;
                        w.parentEdge[y] = static_cast<int32_t>(e);
                        if (w.side[y] == -1) {
                            reachedSink = y;
                            break;
                        }
                        w.queue.push_back(y);
                    }
                }
                if (reachedSink < 0)
                    break;
                for (uint32_t y = static_cast<uint32_t>(reachedSink); w.parentEdge[y] >= 0;) {
                    const uint32_t e = static_cast<uint32_t>(w.parentEdge[y]);
                    const uint32_t x = edges_[e].first == y ? edges_[e].second : edges_[e].first;
                    w.flow[e] = static_cast<int8_t>(w.flow[e] + (edges_[e].first == x ? 1 : -1));
                    y = x;
                }
            }
            w.sourceSide.assign(V, 0);
            for (uint32_t x = 0; x < V; ++x)
                if (w.parentEdge[x] != -2)
                    w.sourceSide[x] = 1;
        };
        auto labelColumn = [&](size_t col, Workspace& w) {
            w.side.resize(V);
            w.flow.resize(edges_.size());
            w.parentEdge.resize(V);
            w.label.resize(V);
            std::vector<int16_t>& label = w.label;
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
                    w.side[x] = static_cast<int8_t>(label[x] < 0 ? 0 : label[x] == code ? 1 : -1);
                minimumCut(w);
                for (size_t x = n_; x < V; ++x)
                    if (label[x] < 0 && w.sourceSide[x])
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
        };
        ParallelPieces(
            k_, std::max<size_t>(1, (size_t{1} << 18) / std::max<size_t>(1, V)),
            [&](size_t begin, size_t end, unsigned worker) {
                for (size_t col = begin; col < end; ++col)
                    labelColumn(col, workspaces[worker]);
            },
            [](size_t) { KeepResponsiveOrStop(); });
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
        std::string buffer;
        const std::string first = RowOf(distinct_[0], buffer);  // a copy: the list grows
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
    const double tableBytes_;  // the most one table of the calculation may take
    const size_t pairBudget_;
    const SpanningDistances distanceWay_;
    const TaxonRows* rows_;  // the observed taxa's states when not in their taxa

    std::vector<int> distinct_;
    size_t n_ = 0;
    MJNodeSpace space_;  // the distinct haplotypes, for their steps apart
    std::optional<SparseDistances> sparse_;  // their distances by rows, for close haplotypes

    size_t k_ = 0;
    std::vector<int> columns_;  // 0-based character of each varying column
    std::vector<std::string> columnStates_;
    std::vector<uint8_t> codes_;  // vertices x k

    // The network: vertices (observed first), their components (-1: made in this pass), links.
    std::vector<int32_t> component_;
    std::vector<std::vector<uint32_t>> adjacency_;
    std::vector<std::pair<uint32_t, uint32_t>> edges_;

    // The pairs of the distance groups at hand.
    std::vector<std::pair<uint32_t, uint32_t>> pairs_;
    std::vector<size_t> pairStart_;

    Sides sides_;
    std::vector<Search> scratch_;  // per thread
    std::vector<uint32_t> firstCandidates_, secondCandidates_;
    std::vector<int32_t> firstSteps_, secondSteps_, firstRows_, secondRows_;
    std::vector<Choice> pieceChoices_;
    // Where a candidate lies: itself, or the two ends of its run of intermediates of degree two
    // and its steps to them.
    struct Place {
        uint32_t first;
        int32_t firstSteps;
        uint32_t second;
        int32_t secondSteps;
    };
    std::vector<Place> places_;
    std::vector<uint32_t> sources_;
    std::vector<int32_t> sourceRows_;
};

}  // namespace

TCSResult CalculateStatisticalParsimony(Trdf_DataSet& data, const TCSParameters& parameters, bool binaryData,
                                        bool aminoData, const NetworkProgressCallback& progress, int taxonLimit,
                                        const TCSResources& resources, const TaxonRows* rows)
{
    StoppableCalculation running;
    const size_t taxa = data.Sequences.size();
    try {
        StatisticalParsimonyCalculation calculation(data, parameters, binaryData, aminoData, progress, taxonLimit,
                                                     resources, rows);
        return calculation.Run();
    } catch (const CalculationStopped&) {
        TCSResult stopped;
        stopped.Outcome = NetworkOutcome::Stopped;
        return stopped;
    } catch (const std::bad_alloc&) {
        // The data set as it came: no intermediates of a network that was not finished.
        data.Sequences.resize(taxa);
        ShowMessage(TCSMemoryMessage);
        TCSResult failed;
        failed.Outcome = NetworkOutcome::TooLarge;
        return failed;
    }
}
