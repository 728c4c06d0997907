#include "MJ_Reference.h"

#include <algorithm>
#include <set>

#include "calc/MJ_NodeSpace.h"
#include "data/NumberFormat.h"
#include "platform/Platform.h"

namespace {

struct Kombination {
    int U = 0, V = 0, W = 0;
    Trdf_Sequence Median;
    int Cost = 0;
    int CentreDistance = 0;
    int LinkLength = 0;
};

class Reference {
public:
    Reference(Trdf_DataSet& data, const MJParameters& p, bool binary, bool amino, int limit)
        : ds(data), params(p), binary(binary), amino(amino), limit(limit)
    {
        weighting.WeightNucleotideChanges = !binary && !amino && (p.TransversionWeight != 1 || p.TransitionWeight != 1);
        weighting.TransversionWeight = p.TransversionWeight;
        weighting.TransitionWeight = p.TransitionWeight;
    }

    ReferenceMJResult Run()
    {
        for (const auto& c : ds.Characters)
            if (c.Weight < 0 || c.Weight > 99) {
                ShowMessage("Weight " + IntToStr(c.Weight) + " is not permissable. Weights must range between 0 and 99." +
                            " (character " + c.Name + ")");
                result.Outcome = MJOutcome::InvalidWeights;
                return result;
            }
        eps = params.Epsilon;
        // 3.1
        if (eps > 0) {
            mcw = MinCharWeight();
            if (eps < mcw && AskYesNo(EpsilonWarning(eps, mcw), "Warning")) {
                result.Outcome = MJOutcome::EpsilonToBeChanged;
                return result;
            }
        }
        // 3.2 - 3.4
        mll = 20000;
        if (params.FrequencyCriterion)
            ds.DeactivateSingletons();
        for (int i = ds.SequenceCount(); i >= 1; --i)
            if (!ds.Sequence(i).Active && ds.Sequence(i).EqualTo == 0) {
                result.RemovedTaxa.push_back(ds.Sequence(i));
                ds.Sequences.erase(ds.Sequences.begin() + (i - 1));
                cache.clear();
            }
        // 3.5 - 3.7
        ds.MarkIdenticalTaxa();
        int active = 0;
        for (const auto& s : ds.Sequences)
            active += s.Active ? 1 : 0;
        if (active < 3) {
            ShowMessage(TooFewSequencesMessage);
            result.Outcome = MJOutcome::TooFewSequences;
            return result;
        }
        mcw = MinCharWeight();
        taxonCount = observedCount = ds.SequenceCount();
        result.ObservedCount = observedCount;

        std::vector<std::pair<std::vector<std::string>, int>> roundStates;
        for (;;) {
            ++result.Rounds;
            const int added = CalculateRound();
            if (result.TaxonLimitReached) {
                Prune();
                break;
            }
            if (added == 0)
                break;
            std::pair<std::vector<std::string>, int> state;
            for (int m = observedCount + 1; m <= taxonCount; ++m)
                state.first.push_back(ds.Sequence(m).States);
            state.second = mll;
            if (std::find(roundStates.begin(), roundStates.end(), state) != roundStates.end()) {
                result.RoundsRepeated = true;
                Prune();
                break;
            }
            roundStates.push_back(state);
        }
        FinishNetwork();
        return result;
    }

private:
    int MinCharWeight() const
    {
        int best = 0;
        for (const auto& c : ds.Characters)
            if (c.Active && c.Weight > 0 && (best == 0 || c.Weight < best))
                best = c.Weight;
        return best;
    }

    // Step 2, through a cache of the distances between the current positions (cleared when
    // taxa are deleted, extended when they are appended).
    int Distance(int a, int b) const
    {
        if (a == b)
            return 0;
        if (a < b)
            std::swap(a, b);
        if (cache.size() < static_cast<size_t>(a))
            cache.resize(static_cast<size_t>(a));
        auto& row = cache[static_cast<size_t>(a - 1)];
        if (row.size() < static_cast<size_t>(a))
            row.resize(static_cast<size_t>(a), -1);
        int& d = row[static_cast<size_t>(b - 1)];
        if (d < 0)
            d = ComputeDistance(a, b);
        return d;
    }

    int ComputeDistance(int a, int b) const
    {
        if (!weighting.WeightNucleotideChanges)
            return ds.WeightedDistance(a, b, false);
        int d = 0;
        for (int c = 1; c <= ds.CharacterCount(); ++c) {
            if (!ds.Character(c).Active)
                continue;
            const char x = ds.State(a, c), y = ds.State(b, c);
            if (x != y && !ds.StatesCompatible(x, y))
                d += ds.Character(c).Weight * ChangeFactor(x, y, weighting);
        }
        return d;
    }

    int Ones(int t) const
    {
        int n = 0;
        for (int c = 1; c <= ds.CharacterCount(); ++c)
            if (ds.Character(c).Active && ds.State(t, c) == '1')
                ++n;
        return n;
    }

    // Step 4.
    bool IsFeasibleLink(int a, int b, int nodes) const
    {
        const int D = Distance(a, b) - eps;
        if (D <= mcw)
            return true;
        int s = a, t = b;
        if (binary && nodes > 100 && Ones(b) > Ones(a))
            std::swap(s, t);
        std::vector<int> queue{s};
        std::vector<char> inQueue(static_cast<size_t>(nodes) + 1, 0);
        inQueue[static_cast<size_t>(s)] = 1;
        for (size_t q = 0; q < queue.size(); ++q) {
            const int x = queue[q];
            for (int i = 1; i <= nodes; ++i) {
                if (!ds.Sequence(i).Active)
                    continue;
                if (Distance(i, x) < D && !inQueue[static_cast<size_t>(i)]) {
                    queue.push_back(i);
                    inQueue[static_cast<size_t>(i)] = 1;
                    if (Distance(i, t) < D)
                        return false;
                }
            }
        }
        return true;
    }

    // Step 5.
    void ComputeFeasibleLinks(int firstTo, int lastRow, int nodes)
    {
        int longest = 0;
        for (int i = 1; i <= lastRow - 1; ++i) {
            if (ds.Sequence(i).EqualTo != 0)
                continue;
            for (int j = std::max(firstTo, i + 1); j <= lastRow; ++j) {
                if (ds.Sequence(j).EqualTo != 0)
                    continue;
                const int d = Distance(i, j);
                if (d <= eps + mll && IsFeasibleLink(i, j, nodes)) {
                    feas.push_back({i, j, 1});
                    longest = std::max(longest, d);
                }
            }
        }
        if (firstTo == 2 && taxonCount == observedCount)
            mll = longest;
    }

    // Step 6.
    bool RemoveObsoleteMedians()
    {
        std::vector<int> obsolete;
        for (int m = observedCount + 1; m <= taxonCount; ++m) {
            int count = 0;
            for (const auto& l : feas)
                if ((l.From == m || l.To == m) && ++count == 3)
                    break;
            if (count < 3)
                obsolete.push_back(m);
        }
        if (obsolete.empty())
            return false;
        for (auto it = obsolete.rbegin(); it != obsolete.rend(); ++it)
            ds.DeleteTaxon(*it);
        cache.clear();
        taxonCount -= static_cast<int>(obsolete.size());
        feas.clear();
        return true;
    }

    bool SameActiveStates(const std::string& a, const std::string& b) const
    {
        for (int c = 1; c <= ds.CharacterCount(); ++c)
            if (ds.Character(c).Active && a[static_cast<size_t>(c - 1)] != b[static_cast<size_t>(c - 1)])
                return false;
        return true;
    }

    int LiteralCost(int c, char x, char y) const
    {
        return x == y ? 0 : ds.Character(c).Weight * ChangeFactor(x, y, weighting);
    }

    // Steps 7 and 8.
    void FindCombinations()
    {
        combinations.clear();
        bestCost = 25500;
        bestCentre = 0;
        bestLength = 1000;
        const size_t L = feas.size();
        for (size_t i = 0; i < L; ++i)
            for (size_t j = i + 1; j < L; ++j) {
                const int p = feas[i].From, q = feas[i].To;
                int r = feas[j].From, s = feas[j].To;
                if (r == p || r == q) {
                    r = s;
                    s = 0;
                }
                if (s == q || s == p)
                    s = 0;
                if (s != 0)
                    continue;
                const int U = p, V = q, W = r;
                bool known = false;
                for (const auto& k : combinations)
                    if (k.U == U && ((k.V == V && k.W == W) || (k.V == W && k.W == V)))
                        known = true;
                if (known)
                    continue;
                const int shortest = (Distance(U, V) == mcw) + (Distance(U, W) == mcw) + (Distance(V, W) == mcw);
                if (binary ? shortest != 0 : shortest > 1)
                    continue;

                const int members[3] = {U, V, W};
                std::vector<Trdf_Sequence> candidates;
                const int built = binary ? 1 : 3;
                for (int k = 0; k < built; ++k) {
                    Trdf_Sequence cand = ds.Sequence(members[k]);
                    cand.Frequency = 0;
                    cand.EqualTo = 0;
                    cand.Active = true;
                    candidates.push_back(cand);
                }
                for (int c = 1; c <= ds.CharacterCount(); ++c) {
                    const char u = ds.State(U, c), v = ds.State(V, c), w = ds.State(W, c);
                    const bool active = ds.Character(c).Active;
                    for (auto& cand : candidates) {
                        char& x = cand.States[static_cast<size_t>(c - 1)];
                        if (u == v)
                            x = u;
                        else if (u == w && active)
                            x = u;
                        else if (v == w && active)
                            x = v;
                    }
                }
                std::vector<int> numbers;
                for (int k = 0; k < built; ++k)
                    numbers.push_back(k);
                if (!binary && SameActiveStates(candidates[0].States, candidates[1].States))
                    numbers.resize(1);
                std::vector<int> left;
                for (int k : numbers)
                    if (!ds.ContainsSequence(candidates[static_cast<size_t>(k)], false, false))
                        left.push_back(k);

                const int centre = (feas[j].From == p || feas[j].To == p) ? p : q;
                const int centrePlace = centre == U ? 0 : 1;
                for (int k : left) {
                    Kombination komb;
                    komb.U = U;
                    komb.V = V;
                    komb.W = W;
                    komb.Median = candidates[static_cast<size_t>(k)];
                    bool passes;
                    if (!params.GreedyFHP) {
                        int cost = 0;
                        for (int c = 1; c <= ds.CharacterCount(); ++c) {
                            if (!ds.Character(c).Active)
                                continue;
                            const char u = ds.State(U, c), v = ds.State(V, c), w = ds.State(W, c);
                            if (!weighting.WeightNucleotideChanges) {
                                std::set<char> distinct{u, v, w};
                                cost += ds.Character(c).Weight * (static_cast<int>(distinct.size()) - 1);
                            } else {
                                const int a = LiteralCost(c, u, v), b = LiteralCost(c, u, w), d = LiteralCost(c, v, w);
                                cost += a + b + d - std::max({a, b, d});
                            }
                        }
                        komb.Cost = cost;
                        if (cost < bestCost)
                            bestCost = cost;
                        passes = cost <= bestCost + eps;
                    } else {
                        const int linkLength = std::max(Distance(feas[i].From, feas[i].To), Distance(feas[j].From, feas[j].To));
                        int centreDistance = 0;
                        if (binary || k == centrePlace)
                            for (int c = 1; c <= ds.CharacterCount(); ++c)
                                if (ds.Character(c).Active)
                                    centreDistance += LiteralCost(c, ds.State(centre, c), komb.Median.States[static_cast<size_t>(c - 1)]);
                        komb.CentreDistance = centreDistance;
                        komb.LinkLength = linkLength;
                        if ((bestCentre < centreDistance && bestLength == linkLength) ||
                            (bestLength > linkLength && centreDistance > 0)) {
                            bestCentre = centreDistance;
                            bestLength = linkLength;
                        }
                        passes = centreDistance >= bestCentre - eps && linkLength == bestLength && centreDistance >= 1;
                    }
                    if (passes)
                        combinations.push_back(komb);
                }
            }
    }

    // Step 9.
    int CalculateRound()
    {
        if (taxonCount <= 2)
            return 0;
        bool removed;
        do {
            feas.clear();
            ComputeFeasibleLinks(observedCount + 1, taxonCount, taxonCount);
            removed = RemoveObsoleteMedians();
        } while (removed);
        ComputeFeasibleLinks(2, observedCount, taxonCount);
        FindCombinations();
        feas.clear();
        int added = 0;
        for (const auto& k : combinations) {
            const bool accepted = !params.GreedyFHP
                                      ? k.Cost <= eps + bestCost
                                      : (k.CentreDistance >= bestCentre - eps && k.LinkLength == bestLength && k.CentreDistance > 0);
            if (!accepted)
                continue;
            bool duplicate = false;
            for (int m = taxonCount + 1; m <= ds.SequenceCount(); ++m)
                duplicate = duplicate || SameActiveStates(ds.Sequence(m).States, k.Median.States);
            if (duplicate)
                continue;
            if (ds.SequenceCount() >= limit) {
                ShowMessage(TaxonLimitMessage);
                result.TaxonLimitReached = true;
                break;
            }
            ds.InsertTaxon(ds.SequenceCount() + 1, k.Median.States, "", 0);
            ++added;
        }
        combinations.clear();
        taxonCount += added;
        return added;
    }

    void Prune()
    {
        bool removed;
        do {
            feas.clear();
            ComputeFeasibleLinks(observedCount + 1, taxonCount, taxonCount);
            removed = RemoveObsoleteMedians();
        } while (removed);
        feas.clear();
    }

    // Step 10.
    void FinishNetwork()
    {
        result.ResultEpsilon = eps;
        eps = 0;
        if (result.ResultEpsilon > 0) {
            Prune();
            mll = 10000;
        } else {
            mll = 20000;
        }
        for (int k = 1; observedCount + k <= taxonCount; ++k)
            ds.RenameTaxon(observedCount + k, MedianVectorName(k));
        feas.clear();
        ComputeFeasibleLinks(2, taxonCount, taxonCount);
        ReferenceMarkTorso(feas);
        result.FeasibleLinks = feas;
    }

    Trdf_DataSet& ds;
    const MJParameters params;
    const bool binary, amino;
    const int limit;
    NodeSpaceOptions weighting;
    int eps = 0, mcw = 0, mll = 20000;
    int taxonCount = 0, observedCount = 0;
    std::vector<NetworkLink> feas;
    std::vector<Kombination> combinations;
    mutable std::vector<std::vector<int>> cache;
    int bestCost = 25500, bestCentre = 0, bestLength = 1000;
    ReferenceMJResult result;
};

bool InPart(uint8_t s) { return s >= 1 && s <= 99; }

}  // namespace

ReferenceMJResult ReferenceMedianJoining(Trdf_DataSet& data, const MJParameters& parameters, bool binaryData,
                                         bool aminoData, int taxonLimit)
{
    Reference r(data, parameters, binaryData, aminoData, taxonLimit);
    return r.Run();
}

void ReferenceMarkTorso(std::vector<NetworkLink>& links)
{
    const size_t L = links.size();
    // Step 11.
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t k = 0; k < L; ++k) {
            if (links[k].Status != 1)
                continue;
            bool fromShared = false, toShared = false;
            for (size_t o = 0; o < L; ++o) {
                if (o == k || links[o].Status != 1)
                    continue;
                fromShared = fromShared || links[o].From == links[k].From || links[o].To == links[k].From;
                toShared = toShared || links[o].From == links[k].To || links[o].To == links[k].To;
            }
            if (!fromShared || !toShared) {
                links[k].Status = 0;
                changed = true;
            }
        }
    }
    // Step 12.
    int label = 1;
    for (size_t j = 0; j < L; ++j) {
        if (!InPart(links[j].Status))
            continue;
        std::set<size_t> A, B;
        std::set<int32_t> nodesA{links[j].From}, nodesB{links[j].To};
        bool met = false;
        for (;;) {
            bool added = false;
            for (size_t k = 0; k < L && !met; ++k) {
                if (k == j || !InPart(links[k].Status))
                    continue;
                const bool touchA = nodesA.count(links[k].From) || nodesA.count(links[k].To);
                const bool touchB = nodesB.count(links[k].From) || nodesB.count(links[k].To);
                const bool inA = A.count(k) > 0, inB = B.count(k) > 0;
                if ((touchA && touchB) || (touchA && inB) || (touchB && inA)) {
                    met = true;
                } else if (touchA && !inA) {
                    A.insert(k);
                    nodesA.insert(links[k].From);
                    nodesA.insert(links[k].To);
                    added = true;
                } else if (touchB && !inB) {
                    B.insert(k);
                    nodesB.insert(links[k].From);
                    nodesB.insert(links[k].To);
                    added = true;
                }
            }
            if (met || !added)
                break;
        }
        if (!met && label < 9) {
            ++label;
            for (size_t k : B)
                links[k].Status = static_cast<uint8_t>(label);
            links[j].Status = 100;
        }
    }
}
