// Replacement of ambiguous states: first by the states of the nearest taxa, then, for what is
// left, by the most frequent fitting state of the column.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "data/DistanceScan.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

namespace {
// Candidate states in the order that breaks ties.
constexpr std::array<char, 16> kCandidates = {'A', 'B', 'G', 'C', 'T', 'R', 'M', 'Y',
                                              'S', 'W', 'K', 'V', 'D', 'H', '0', '1'};

// The candidates an ambiguous state may be replaced by.
std::string_view candidatesFor(char state)
{
    switch (state) {
    case '.':
    case 'N': return "ABGCTRMYSWKVDH01";
    case 'B': return "GCTYSK";
    case 'D': return "AGTRWK";
    case 'H': return "ACTMYW";
    case 'K': return "GT";
    case 'M': return "AC";
    case 'R': return "AG";
    case 'S': return "GC";
    case 'V': return "AGCRMS";
    case 'W': return "AT";
    case 'Y': return "CT";
    default: return "";
    }
}
// WeightedDistance, except that the scan stops as soon as the sum exceeds `bound` (then some
// value above `bound` is returned). Only valid when no weight is negative.
int64_t distanceUpTo(const Trdf_DataSet& d, const std::string& a, const std::string& b, bool allCharacters,
                     int64_t bound)
{
    int64_t sum = 0;
    const size_t characters = d.Characters.size();
    const bool finished = distance_scan::ForEachDifference(a, b, [&](size_t k, unsigned char x, unsigned char y) {
        if (k >= characters)
            return true;
        const Trdf_Character& c = d.Characters[k];
        if ((allCharacters || c.Active) && !distance_scan::DifferentStatesCompatible(d.AmbiguousStates, x, y))
            sum += c.Weight;
        return sum <= bound;
    });
    if (!finished)
        return sum;
    return std::min<int64_t>(sum, INT32_MAX);
}
}  // namespace

void Trdf_DataSet::ReplaceAmbiguousStates(bool allCharacters, bool allTaxa)
{
    if (IsAminoAcid()) {
        ShowMessage("Sorry, the replacement of ambiguous states has not been implemented for amino acid data yet.");
        return;
    }
    const int taxa = SequenceCount();
    // Two shortcuts that leave the result as it is: a distance scan stops once it exceeds the
    // best distance so far (sums only grow while no weight is negative), and a taxon is not
    // looked at again when nothing in the data set changed since its last look left it unchanged.
    const bool growingSums =
        std::none_of(Characters.begin(), Characters.end(), [](const Trdf_Character& c) { return c.Weight < 0; });
    uint64_t changeCount = 0;
    std::vector<uint64_t> lookedAt(static_cast<size_t>(taxa) + 1, UINT64_MAX);
    std::vector<size_t> ambiguousCells;
    std::vector<int> nearest;
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 1; i <= taxa; ++i) {
            Trdf_Sequence& s = Sequence(i);
            if (!allTaxa && !s.Active)
                continue;
            if (lookedAt[static_cast<size_t>(i)] == changeCount)
                continue;
            lookedAt[static_cast<size_t>(i)] = changeCount;
            ambiguousCells.clear();
            for (size_t j = 0; j < Characters.size() && j < s.States.size(); ++j)
                if ((allCharacters || Characters[j].Active) && InStateSet(AmbiguousStates, s.States[j]))
                    ambiguousCells.push_back(j);
            if (ambiguousCells.empty())
                continue;

            // All other taxa at the smallest distance. (The distance is kept whole: a 16-bit
            // copy of it would wrap on long, heavily weighted data and pick distant taxa.)
            nearest.clear();
            int64_t best = INT64_MAX;
            for (int j = 1; j <= taxa; ++j) {
                if (j == i || (!allTaxa && !Sequence(j).Active))
                    continue;
                const int64_t bound = growingSums && best < INT32_MAX ? best : INT64_MAX;
                const int64_t d = distanceUpTo(*this, s.States, Sequence(j).States, allCharacters, bound);
                if (d < best) {
                    best = d;
                    nearest.assign(1, j);
                } else if (d == best) {
                    nearest.push_back(j);
                }
            }
            if (nearest.empty())
                continue;

            for (size_t j : ambiguousCells) {
                const std::string_view fitting = candidatesFor(s.States[j]);
                if (fitting.empty())
                    continue;
                std::array<int, 16> counts{};
                for (int k : nearest) {
                    const std::string& other = Sequence(k).States;
                    if (j >= other.size())
                        continue;
                    const char state = other[j];
                    if (fitting.find(state) == std::string_view::npos)
                        continue;
                    for (size_t c = 0; c < kCandidates.size(); ++c)
                        if (kCandidates[c] == state)
                            ++counts[c];
                }
                size_t winner = 0;
                for (size_t c = 1; c < counts.size(); ++c)
                    if (counts[c] > counts[winner])
                        winner = c;
                if (counts[winner] > 0) {
                    s.States[j] = kCandidates[winner];
                    changed = true;
                    ++changeCount;
                }
            }
        }
    }
    ResolveRemainingAmbiguities(true, true);
}

void Trdf_DataSet::ResolveRemainingAmbiguities(bool allTaxa, bool allCharacters)
{
    const char start = IsNucleotideCapable() ? 'A' : '0';
    for (size_t i = 0; i < Sequences.size(); ++i) {
        if (!allTaxa && !Sequences[i].Active)
            continue;
        for (size_t j = 0; j < Characters.size() && j < Sequences[i].States.size(); ++j) {
            if (!allCharacters && !Characters[j].Active)
                continue;
            const char state = Sequences[i].States[j];
            if (!InStateSet(AmbiguousStates, state))
                continue;
            std::array<int, 256> count{};
            for (const Trdf_Sequence& t : Sequences)
                if (j < t.States.size())
                    ++count[static_cast<unsigned char>(t.States[j])];
            auto n = [&](char c) { return count[static_cast<unsigned char>(c)]; };
            // `first`, or `second` when that one is more frequent; then `third` when it beats the choice.
            auto pick = [&](char first, char second, char third = '\0') {
                char chosen = n(second) > n(first) ? second : first;
                if (third && n(third) > n(chosen))
                    chosen = third;
                return chosen;
            };
            char chosen = start;
            switch (state) {
            case '.':
            case '?':
            case 'N':
                for (char c : {'A', 'G', 'C', 'T', '0', '1'})
                    if (n(c) > n(chosen))
                        chosen = c;
                break;
            case 'R': chosen = pick('A', 'G'); break;
            case 'M': chosen = pick('A', 'C'); break;
            case 'W': chosen = pick('A', 'T'); break;
            case 'Y': chosen = pick('C', 'T'); break;
            case 'K': chosen = pick('G', 'T'); break;
            case 'S': chosen = pick('G', 'C'); break;
            case 'B': chosen = pick('G', 'C', 'T'); break;
            case 'D': chosen = pick('A', 'G', 'T'); break;
            case 'H': chosen = pick('A', 'C', 'T'); break;
            case 'V': chosen = pick('A', 'G', 'C'); break;
            default: break;
            }
            Sequences[i].States[j] = chosen;
        }
    }
}
