#include "tools/PopulationStatistics.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <tuple>
#include <random>
#include <string_view>
#include <unordered_map>

#include "calc/PackedBits.h"
#include "calc/ParallelWork.h"
#include "data/AlignmentSites.h"
#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/umwandl.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"
#include "tools/EwensTails.h"

namespace {

// The states of the first record of a FASTA file, in upper case.
std::string firstFastaSequence(const std::string& fileName)
{
    TextLineReader reader(fileName);
    std::string line, states;
    bool inRecord = false;
    while (reader.next(line)) {
        if (!line.empty() && line[0] == '>') {
            if (inRecord)
                break;
            inRecord = true;
            continue;
        }
        if (!inRecord)
            continue;
        for (char c : line)
            if (!std::isspace(static_cast<unsigned char>(c)))
                states += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return states;
}

int constantSitesOutside(const std::string& first, const Trdf_DataSet& data, bool aminoAcids)
{
    std::vector<bool> kept(first.size(), false);
    for (const Trdf_Character& c : data.Characters) {
        const auto column = ParseInt(c.Name);
        if (!column || *column < 1 || static_cast<size_t>(*column) > first.size())
            return 0;  // not the columns of this alignment: nothing can be told
        kept[static_cast<size_t>(*column - 1)] = true;
    }
    const std::string determined = aminoAcids ? "ACDEFGHIKLMNPQRSTVWYUO" : "ACGTU";
    int count = 0;
    for (size_t j = 0; j < first.size(); ++j)
        if (!kept[j] && determined.find(first[j]) != std::string::npos)
            ++count;
    return count;
}

}  // namespace

bool ReadPopulationData(const std::string& fileName, Trdf_DataSet& data, PopulationInput& input)
{
    input = PopulationInput();
    const TranslationPurpose purpose("continue the statistics");
    if (!TranslateByExtension(fileName, false, input.DataFileName))
        return false;
    if (!FileExists(input.DataFileName)) {
        ShowMessage("The file " + input.DataFileName + " does not exist.");
        return false;
    }
    input.AminoAcids = LowerCaseExtension(input.DataFileName) == "ami";
    data.UseStateSets(input.AminoAcids ? AminoAcidStateSets() : NucleotideOrBinaryStateSets());
    bool failed = false;
    data.ReadFromFile(input.DataFileName, failed, "Popstats", false);
    if (failed)
        return false;
    if (const auto sites = ReadAlignmentSites(input.DataFileName, data.CharacterCount())) {
        input.AlignmentSites = static_cast<int>(sites->Sites);
        input.ConstantSitesOutside = static_cast<int>(sites->ConstantLeftOut);
    } else if (IsFastaFileName(fileName)) {
        const std::string first = firstFastaSequence(fileName);
        input.ConstantSitesOutside = constantSitesOutside(first, data, input.AminoAcids);
        if (input.ConstantSitesOutside > 0)
            input.AlignmentSites = static_cast<int>(first.size());
    }
    return true;
}

// ---------------------------------------------------------------- groups

PopulationGroups GroupsFromTraits(const Trdf_DataSet& data, const OriginalNameMap& originalNames,
                                  const TraitTable& table)
{
    PopulationGroups groups;
    groups.Names = table.Groups;
    const size_t groupCount = table.Groups.size();
    const TraitRowFinder finder(table);
    std::vector<bool> used(table.Rows.size(), false);
    TraitMatchCount matches;
    static const std::vector<std::string> none;
    for (const Trdf_Sequence& taxon : data.Sequences) {
        std::vector<int64_t> counts(groupCount, 0);
        const int64_t own = std::max<int32_t>(taxon.Frequency, 0);
        const auto originals = originalNames.find(taxon.Name);
        const TraitRowFinder::Match match =
            finder.MatchTaxon(originals == originalNames.end() ? none : originals->second, taxon.Name, own);
        matches.Add(match);
        for (const auto& [row, individuals] : match.Rows) {
            used[row] = true;
            AddTraitRow(table, row, individuals, counts);
        }
        groups.SequencesWithoutGroup += match.IndividualsWithoutGroup;
        groups.Counts.push_back(std::move(counts));
    }
    groups.SequencesMatched = matches.Matched;
    groups.MatchText = TraitMatchMessage(matches, table);
    for (size_t r = 0; r < table.Rows.size(); ++r)
        if (!used[r])
            groups.UnknownNames.push_back(table.Rows[r].Name);
    return groups;
}

std::string PopulationGroupsMessage(const PopulationGroups& groups)
{
    std::string text;
    if (!groups.UnknownNames.empty()) {
        text = IntToStr(static_cast<int64_t>(groups.UnknownNames.size())) +
               " names of the traits table were not found in the data file:";
        for (size_t i = 0; i < groups.UnknownNames.size() && i < 10; ++i)
            text += (i ? ", " : " ") + groups.UnknownNames[i];
        if (groups.UnknownNames.size() > 10)
            text += ", ...";
        text += ".";
    }
    if (groups.SequencesWithoutGroup > 0) {
        if (!text.empty())
            text += "\r";
        text += IntToStr(groups.SequencesWithoutGroup) +
                " sequences of the data file have no group in the traits table and are left out of the groups "
                "and the AMOVA.";
    }
    if (!groups.MatchText.empty() && (!text.empty() || groups.SequencesMatched == 0))
        text = groups.MatchText + (text.empty() ? "" : "\r" + text);
    return text;
}

// ---------------------------------------------------------------- distributions

double RegularizedIncompleteBeta(double a, double b, double x)
{
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    // Continued fraction of Numerical Recipes (betacf, modified Lentz), converging fast for
    // x < (a + 1) / (a + b + 2); the symmetry I_x(a, b) = 1 - I_{1-x}(b, a) covers the rest.
    if (x > (a + 1) / (a + b + 2))
        return 1 - RegularizedIncompleteBeta(b, a, 1 - x);
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) +
                                  b * std::log1p(-x));
    constexpr double tiny = 1e-300;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1 / d;
    double f = d;
    for (int m = 1; m <= 10000; ++m) {
        const double m2 = 2.0 * m;
        double aa = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
        d = 1 + aa * d;
        d = std::fabs(d) < tiny ? 1 / tiny : 1 / d;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        f *= d * c;
        aa = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
        d = 1 + aa * d;
        d = std::fabs(d) < tiny ? 1 / tiny : 1 / d;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        const double delta = d * c;
        f *= delta;
        if (std::fabs(delta - 1) < 1e-15)
            break;
    }
    return front * f / a;
}

namespace {

struct TajimaConstants {
    double a1 = 0, a2 = 0, e1 = 0, e2 = 0;
};

// sum_{i=1}^{m} 1/i and 1/i^2: added up term by term as far as a million (the results of all
// real data sets stay as they were), beyond by their asymptotic expansions, exact to double
// precision there, so that a frequency of two thousand million costs no two thousand million
// steps.
std::pair<double, double> harmonicSums(int64_t m)
{
    double h1 = 0, h2 = 0;
    if (m <= 1000000) {
        for (int64_t i = 1; i <= m; ++i) {
            h1 += 1.0 / static_cast<double>(i);
            h2 += 1.0 / (static_cast<double>(i) * static_cast<double>(i));
        }
        return {h1, h2};
    }
    const long double x = static_cast<long double>(m);
    const long double eulerGamma = 0.57721566490153286060651209L;
    const long double piSquaredOver6 = 1.64493406684822643647241516L;
    h1 = static_cast<double>(std::log(x) + eulerGamma + 1 / (2 * x) - 1 / (12 * x * x) + 1 / (120 * x * x * x * x));
    h2 = static_cast<double>(piSquaredOver6 - 1 / x + 1 / (2 * x * x) - 1 / (6 * x * x * x));
    return {h1, h2};
}

TajimaConstants tajimaConstants(int64_t n)
{
    TajimaConstants t;
    std::tie(t.a1, t.a2) = harmonicSums(n - 1);
    const double nn = static_cast<double>(n);
    const double b1 = (nn + 1) / (3 * (nn - 1));
    const double b2 = 2 * (nn * nn + nn + 3) / (9 * nn * (nn - 1));
    const double c1 = b1 - 1 / t.a1;
    const double c2 = b2 - (nn + 2) / (t.a1 * nn) + t.a2 / (t.a1 * t.a1);
    t.e1 = c1 / t.a1;
    t.e2 = c2 / (t.a1 * t.a1 + t.a2);
    return t;
}

}  // namespace

std::optional<double> TajimasD(int64_t n, int S, double k)
{
    if (n < 4 || S <= 0)
        return std::nullopt;
    const TajimaConstants t = tajimaConstants(n);
    const double s = S;
    const double variance = t.e1 * s + t.e2 * s * (s - 1);
    if (!(variance > 0))
        return std::nullopt;
    return (k - s / t.a1) / std::sqrt(variance);
}

std::optional<double> TajimasDPValue(int64_t n, double D)
{
    if (n < 4)
        return std::nullopt;
    const TajimaConstants t = tajimaConstants(n);
    const double nn = static_cast<double>(n);
    const double root = std::sqrt(t.e2);
    // The smallest and largest D of n sequences as S grows (Tajima 1989, eqs. 40 and 41).
    const double dMin = (2 / nn - 1 / t.a1) / root;
    const double dMax = ((n % 2 == 0 ? nn / (2 * (nn - 1)) : (nn + 1) / (2 * nn)) - 1 / t.a1) / root;
    const double product = 1 + dMin * dMax;
    if (!(product < 0) || !(dMax > dMin))
        return std::nullopt;
    // The beta distribution over [dMin, dMax] with mean 0 and variance 1: the density grows with
    // (D - dMin)^(beta - 1) (dMax - D)^(alpha - 1).
    const double alpha = -product * dMax / (dMax - dMin);
    const double beta = product * dMin / (dMax - dMin);
    const double x = std::clamp((D - dMin) / (dMax - dMin), 0.0, 1.0);
    const double below = RegularizedIncompleteBeta(beta, alpha, x);
    return std::min(1.0, 2 * std::min(below, 1 - below));
}

std::optional<double> FusFs(int64_t n, int observedHaplotypes, double theta)
{
    if (n < 2 || !(theta > 0) || observedHaplotypes < 1)
        return std::nullopt;
    const EwensLogTails tails = EwensTails(n, observedHaplotypes, theta);
    const double fs = tails.AtLeast - tails.Below;
    if (!std::isfinite(fs))
        return std::nullopt;
    return fs;
}

double HaplotypeDiversityVariance(const std::vector<int64_t>& counts)
{
    int64_t n = 0;
    for (int64_t c : counts)
        n += c;
    if (n < 2)
        return 0;
    const double nn = static_cast<double>(n);
    double sum2 = 0, sum3 = 0;
    for (int64_t c : counts) {
        const double x = static_cast<double>(c) / nn;
        sum2 += x * x;
        sum3 += x * x * x;
    }
    const double v = 2.0 / (nn * (nn - 1)) * (2 * (nn - 2) * (sum3 - sum2 * sum2) + sum2 - sum2 * sum2);
    return std::max(v, 0.0);
}

// ---------------------------------------------------------------- sites and haplotypes

namespace {

constexpr int NoState = -1;

// The states that count as one determined state of a site; every other state (gaps,
// ambiguity codes, unknown) leaves its site out.
struct StateCodes {
    std::array<int8_t, 256> code{};
    int count = 0;
    explicit StateCodes(bool aminoAcids)
    {
        code.fill(NoState);
        const std::string states = aminoAcids ? "ACDEFGHIKLMNPQRSTVWYUO" : "ACGT01";
        for (char c : states) {
            code[static_cast<unsigned char>(c)] = static_cast<int8_t>(count);
            code[static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)))] = static_cast<int8_t>(count);
            ++count;
        }
        if (!aminoAcids) {
            code['U'] = code['T'];
            code['u'] = code['T'];
        }
    }
};

// The distinct sequences over the sites used, packed for counting differences: a site of two
// states is one bit (set for its second state), a site of more states one bit per state, so
// that two haplotypes differ at popcount(xor of the two-state part) + popcount(xor of the
// rest) / 2 sites.
struct Haplotypes {
    int sitesInFile = 0;
    int sitesUsed = 0;
    int segregating = 0;
    int informative = 0;
    std::vector<int> taxa;             // 0-based taxa taken (active, frequency > 0)
    std::vector<int> haplotypeOf;      // per entry of `taxa`
    std::vector<int64_t> counts;       // individuals per haplotype
    size_t twoStateWords = 0, words = 0;
    std::vector<uint64_t> rows;        // haplotype h at rows[h * words]

    size_t size() const { return counts.size(); }
    const uint64_t* row(size_t h) const { return rows.data() + h * words; }
    int64_t difference(size_t a, size_t b) const
    {
        const uint64_t* ra = row(a);
        const uint64_t* rb = row(b);
        return CountXor(ra, rb, twoStateWords) + CountXor(ra + twoStateWords, rb + twoStateWords, words - twoStateWords) / 2;
    }
};

Haplotypes findHaplotypes(const Trdf_DataSet& data, bool aminoAcids)
{
    Haplotypes result;
    const StateCodes codes(aminoAcids);
    const int stateCount = codes.count;
    const size_t sites = static_cast<size_t>(data.CharacterCount());
    result.sitesInFile = static_cast<int>(sites);
    for (int i = 0; i < data.SequenceCount(); ++i)
        if (data.Sequences[static_cast<size_t>(i)].Active && data.Sequences[static_cast<size_t>(i)].Frequency > 0)
            result.taxa.push_back(i);

    // Individuals per state of every site; a site is left out once any taxon has no determined
    // state there.
    std::vector<bool> usable(sites);
    for (size_t j = 0; j < sites; ++j)
        usable[j] = data.Characters[j].Weight > 0;
    std::vector<int64_t> stateCounts(sites * static_cast<size_t>(stateCount), 0);
    for (int t : result.taxa) {
        const Trdf_Sequence& s = data.Sequences[static_cast<size_t>(t)];
        const int64_t f = s.Frequency;
        for (size_t j = 0; j < sites; ++j) {
            const int c = codes.code[static_cast<unsigned char>(s.States[j])];
            if (c == NoState)
                usable[j] = false;
            else
                stateCounts[j * static_cast<size_t>(stateCount) + static_cast<size_t>(c)] += f;
        }
    }
    // Segregating sites keep the states present, in code order.
    std::vector<size_t> twoState, multiState;
    std::vector<std::vector<int>> statesOf(sites);
    for (size_t j = 0; j < sites; ++j) {
        if (!usable[j])
            continue;
        ++result.sitesUsed;
        int present = 0, repeated = 0;
        for (int c = 0; c < stateCount; ++c) {
            const int64_t n = stateCounts[j * static_cast<size_t>(stateCount) + static_cast<size_t>(c)];
            if (n > 0) {
                ++present;
                statesOf[j].push_back(c);
            }
            if (n >= 2)
                ++repeated;
        }
        if (present >= 2) {
            ++result.segregating;
            (present == 2 ? twoState : multiState).push_back(j);
        }
        if (repeated >= 2)
            ++result.informative;
    }
    size_t multiBits = 0;
    std::vector<size_t> firstBit(sites, 0);
    for (size_t j : multiState) {
        firstBit[j] = multiBits;
        multiBits += statesOf[j].size();
    }
    result.twoStateWords = WordsForBits(twoState.size());
    result.words = result.twoStateWords + WordsForBits(multiBits);

    // Sequences alike at the segregating sites are alike at every site used. Taxa with the same
    // states throughout (most of a large sample) are packed once.
    std::unordered_map<std::string_view, int> haplotypeOfStates;
    std::unordered_map<std::string, int> haplotypeOfKey;
    std::string key;
    std::vector<uint64_t> packed(result.words);
    for (int t : result.taxa) {
        const Trdf_Sequence& s = data.Sequences[static_cast<size_t>(t)];
        const auto known = haplotypeOfStates.find(s.States);
        if (known != haplotypeOfStates.end()) {
            result.counts[static_cast<size_t>(known->second)] += s.Frequency;
            result.haplotypeOf.push_back(known->second);
            continue;
        }
        std::fill(packed.begin(), packed.end(), 0);
        for (size_t b = 0; b < twoState.size(); ++b) {
            const size_t j = twoState[b];
            if (codes.code[static_cast<unsigned char>(s.States[j])] == statesOf[j][1])
                packed[b >> 6] |= uint64_t{1} << (b & 63);
        }
        for (size_t j : multiState) {
            const int c = codes.code[static_cast<unsigned char>(s.States[j])];
            const auto& present = statesOf[j];
            const size_t bit = firstBit[j] + static_cast<size_t>(std::find(present.begin(), present.end(), c) - present.begin());
            packed[result.twoStateWords + (bit >> 6)] |= uint64_t{1} << (bit & 63);
        }
        key.assign(reinterpret_cast<const char*>(packed.data()), packed.size() * sizeof(uint64_t));
        const auto [it, fresh] = haplotypeOfKey.emplace(key, static_cast<int>(result.counts.size()));
        if (fresh) {
            result.counts.push_back(0);
            result.rows.insert(result.rows.end(), packed.begin(), packed.end());
        }
        haplotypeOfStates.emplace(s.States, it->second);
        result.counts[static_cast<size_t>(it->second)] += s.Frequency;
        result.haplotypeOf.push_back(it->second);
    }
    return result;
}

// Sums over pairs of distinct haplotypes, products of their counts times their differences:
// over all individuals, over the individuals with a group, and within each group.
struct PairSums {
    int64_t all = 0;
    int64_t grouped = 0;
    std::vector<int64_t> withinGroup;
};

PairSums pairSums(const Haplotypes& haplotypes, const std::vector<std::vector<int64_t>>* groupCounts,
                  size_t groupCount, const std::function<void()>& between)
{
    const size_t h = haplotypes.size();
    std::vector<int64_t> groupedCounts;
    if (groupCounts) {
        groupedCounts.assign(h, 0);
        for (size_t a = 0; a < h; ++a)
            for (size_t g = 0; g < groupCount; ++g)
                groupedCounts[a] += (*groupCounts)[a][g];
    }
    std::vector<PairSums> partial(WorkerCount());
    for (auto& p : partial)
        p.withinGroup.assign(groupCount, 0);
    ParallelPieces(
        h, 16,
        [&](size_t begin, size_t end, unsigned worker) {
            PairSums& p = partial[worker];
            for (size_t a = begin; a < end; ++a) {
                const int64_t fa = haplotypes.counts[a];
                for (size_t b = a + 1; b < h; ++b) {
                    const int64_t d = haplotypes.difference(a, b);
                    if (d == 0)
                        continue;
                    p.all += fa * haplotypes.counts[b] * d;
                    if (!groupCounts)
                        continue;
                    p.grouped += groupedCounts[a] * groupedCounts[b] * d;
                    const auto& ca = (*groupCounts)[a];
                    const auto& cb = (*groupCounts)[b];
                    for (size_t g = 0; g < groupCount; ++g)
                        p.withinGroup[g] += ca[g] * cb[g] * d;
                }
            }
        },
        [&](size_t) {
            if (between)
                between();
        });
    PairSums sums;
    sums.withinGroup.assign(groupCount, 0);
    for (const auto& p : partial) {
        sums.all += p.all;
        sums.grouped += p.grouped;
        for (size_t g = 0; g < groupCount; ++g)
            sums.withinGroup[g] += p.withinGroup[g];
    }
    return sums;
}

double pairsOf(int64_t n) { return static_cast<double>(n) * static_cast<double>(n - 1) / 2; }

// 1 - sum of squared frequencies, times n / (n - 1).
std::optional<double> haplotypeDiversity(const std::vector<int64_t>& counts)
{
    int64_t n = 0;
    for (int64_t c : counts)
        n += c;
    if (n < 2)
        return std::nullopt;
    // Through pairs of individuals of different haplotypes, exact in integers up to the division.
    double same = 0;
    for (int64_t c : counts)
        same += pairsOf(c);
    return 1 - same / pairsOf(n);
}

// A uniform index below `bound` (unbiased: draws falling into the incomplete last block are
// drawn again), so that a seed gives the same permutations on every system.
uint64_t uniformBelow(std::mt19937_64& random, uint64_t bound)
{
    const uint64_t limit = std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % bound;
    uint64_t x;
    do
        x = random();
    while (x >= limit);
    return x % bound;
}

}  // namespace

int64_t DrawHypergeometric(std::mt19937_64& random, int64_t good, int64_t bad, int64_t sample)
{
    if (sample <= 0 || good <= 0)
        return 0;
    if (bad <= 0)
        return std::min(sample, good);
    const int64_t total = good + bad;
    sample = std::min(sample, total);
    // By symmetry the draw is made for the smaller kind among the smaller of sample and rest.
    const int64_t drawn = std::min(sample, total - sample);
    const int64_t fewer = std::min(good, bad), more = std::max(good, bad);
    int64_t k = 0;
    if (std::min(drawn, fewer) <= 16) {
        // One by one: the drawn items, or where the fewer kind is the smaller, its items.
        int64_t remainingTotal = total, remainingFewer = fewer, remainingDrawn = drawn;
        if (drawn <= fewer) {
            for (int64_t i = 0; i < drawn; ++i, --remainingTotal)
                if (static_cast<int64_t>(uniformBelow(random, static_cast<uint64_t>(remainingTotal))) < remainingFewer) {
                    ++k;
                    --remainingFewer;
                }
        } else {
            for (int64_t i = 0; i < fewer; ++i, --remainingTotal)
                if (static_cast<int64_t>(uniformBelow(random, static_cast<uint64_t>(remainingTotal))) < remainingDrawn) {
                    ++k;
                    --remainingDrawn;
                }
        }
    } else {
        // Ratio of uniforms about the mode (Stadlober's HRUA, 1989): expected
        // constant time however large the counts. Values beyond 16 standard deviations above
        // the mean (probability below 1e-50) are not drawn.
        constexpr double d1 = 1.7155277699214135;  // 2 sqrt(2 / e)
        constexpr double d2 = 0.8989161620588988;  // 3 - 2 sqrt(3 / e)
        const double n = static_cast<double>(total), m = static_cast<double>(drawn);
        const double a1 = static_cast<double>(fewer), a2 = static_cast<double>(more);
        const double p = a1 / n, q = a2 / n;
        const double a = m * p + 0.5;
        const double c = std::sqrt((n - m) * m * p * q / (n - 1) + 0.5);
        const double h = d1 * c + d2;
        const double mode = std::floor((m + 1) * (a1 + 1) / (n + 2));
        const auto logWeight = [&](double x) {
            return std::lgamma(x + 1) + std::lgamma(a1 - x + 1) + std::lgamma(m - x + 1) + std::lgamma(a2 - m + x + 1);
        };
        const double g = logWeight(mode);
        const double bound = std::min(std::min(m, a1) + 1, std::floor(a + 16 * c));
        const auto unit = [&random] { return static_cast<double>(random() >> 11) * 0x1.0p-53; };
        for (;;) {
            const double u = unit(), v = unit();
            if (u == 0)
                continue;
            const double x = a + h * (v - 0.5) / u;
            if (x < 0 || x >= bound)
                continue;
            const double candidate = std::floor(x);
            const double t = g - logWeight(candidate);
            if (u * (4 - u) - 3 <= t || (u * (u - t) < 1 && 2 * std::log(u) <= t)) {
                k = static_cast<int64_t>(candidate);
                break;
            }
        }
    }
    if (good > bad)
        k = drawn - k;
    if (drawn < sample)
        k = good - k;
    return k;
}

namespace {

struct AmovaInput {
    std::vector<int64_t> groupSizes;   // groups with individuals
    int64_t total = 0;                 // pairs' differences over grouped individuals
    std::vector<int64_t> within;       // per group
};

// SSD within groups: per group the sum over its pairs of differences, divided by its size.
double withinSum(const std::vector<int64_t>& within, const std::vector<int64_t>& sizes)
{
    double ss = 0;
    for (size_t g = 0; g < sizes.size(); ++g)
        ss += static_cast<double>(within[g]) / static_cast<double>(sizes[g]);
    return ss;
}

void fillAmovaTable(AmovaResult& r, const AmovaInput& in, double ssWithin)
{
    const double n = static_cast<double>(r.Individuals);
    r.SsTotal = static_cast<double>(in.total) / n;
    r.SsWithin = ssWithin;
    r.SsAmong = r.SsTotal - r.SsWithin;
    double squares = 0;
    for (int64_t s : in.groupSizes)
        squares += static_cast<double>(s) * static_cast<double>(s);
    r.N0 = (n - squares / n) / r.DfAmong;
    r.VarianceWithin = r.SsWithin / r.DfWithin;
    r.VarianceAmong = (r.SsAmong / r.DfAmong - r.VarianceWithin) / r.N0;
    const double totalVariance = r.VarianceAmong + r.VarianceWithin;
    r.PhiST = totalVariance != 0 ? r.VarianceAmong / totalVariance : 0;
    r.PercentAmong = 100 * r.PhiST;
    r.PercentWithin = totalVariance != 0 ? 100 * r.VarianceWithin / totalVariance : 0;
}

}  // namespace

int64_t SumOfPairwiseDifferences(const Trdf_DataSet& data, bool aminoAcids)
{
    return pairSums(findHaplotypes(data, aminoAcids), nullptr, 0, {}).all;
}

PopulationStatistics ComputePopulationStatistics(const Trdf_DataSet& data, bool aminoAcids,
                                                 const PopulationGroups* groups, const PopulationOptions& options,
                                                 const std::function<void()>& between)
{
    PopulationStatistics st;
    st.AminoAcids = aminoAcids;
    const Haplotypes haplotypes = findHaplotypes(data, aminoAcids);
    st.SitesUsed = haplotypes.sitesUsed + std::max(options.ConstantSitesOutside, 0);
    st.PerAlignmentSite = options.AlignmentSites > 0;
    st.SitesInFile = st.PerAlignmentSite ? std::max(options.AlignmentSites, st.SitesUsed)
                                         : haplotypes.sitesInFile + std::max(options.ConstantSitesOutside, 0);
    st.SegregatingSites = haplotypes.segregating;
    st.ParsimonyInformativeSites = haplotypes.informative;
    st.Haplotypes = static_cast<int>(haplotypes.size());
    for (int64_t c : haplotypes.counts)
        st.Sequences += c;

    // Every sum over pairs is at most n (n - 1) / 2 times the sites used.
    const auto exactPairSums = [&](int64_t n) {
        return static_cast<long double>(n) * static_cast<long double>(n - 1) / 2 *
                   static_cast<long double>(std::max(haplotypes.sitesUsed, 1)) <=
               static_cast<long double>(std::numeric_limits<int64_t>::max());
    };
    const auto tooManyPairs = [&](int64_t n, const char* what) {
        ShowMessage("The " + std::string(what) + " count " + IntToStr(n) + " individuals over " +
                    IntToStr(haplotypes.sitesUsed) +
                    " sites: their pairwise differences are too many to be added up exactly, and their statistics "
                    "are left out.");
    };
    if (!exactPairSums(st.Sequences)) {
        tooManyPairs(st.Sequences, "sequences");
        return st;
    }

    // Individuals of each haplotype by group.
    const size_t groupCount = groups ? groups->Names.size() : 0;
    std::vector<std::vector<int64_t>> groupCounts;
    if (groups) {
        groupCounts.assign(haplotypes.size(), std::vector<int64_t>(groupCount, 0));
        for (size_t e = 0; e < haplotypes.taxa.size(); ++e) {
            const size_t taxon = static_cast<size_t>(haplotypes.taxa[e]);
            if (taxon >= groups->Counts.size())
                continue;
            for (size_t g = 0; g < groupCount; ++g)
                groupCounts[static_cast<size_t>(haplotypes.haplotypeOf[e])][g] += groups->Counts[taxon][g];
        }
        st.SequencesWithoutGroup = groups->SequencesWithoutGroup;
        int64_t grouped = 0;
        for (const auto& counts : groupCounts)
            for (int64_t c : counts)
                grouped += c;
        if (!exactPairSums(grouped)) {
            tooManyPairs(grouped, "groups of the traits table");
            groups = nullptr;
            groupCounts.clear();
        }
    }
    const PairSums sums = pairSums(haplotypes, groups ? &groupCounts : nullptr, groupCount, between);

    const int64_t n = st.Sequences;
    if (n >= 2) {
        st.HaplotypeDiversity = haplotypeDiversity(haplotypes.counts);
        st.HaplotypeDiversitySD = std::sqrt(HaplotypeDiversityVariance(haplotypes.counts));
        st.MeanDifferences = static_cast<double>(sums.all) / pairsOf(n);
        if (st.SitesUsed > 0)
            st.NucleotideDiversity = *st.MeanDifferences / st.SitesUsed;
        if (!aminoAcids) {
            const double a1 = harmonicSums(n - 1).first;
            st.ThetaWatterson = st.SegregatingSites / a1;
            st.TajimaD = TajimasD(n, st.SegregatingSites, *st.MeanDifferences);
            if (st.TajimaD)
                st.TajimaPValue = TajimasDPValue(n, *st.TajimaD);
            st.FuFs = FusFs(n, st.Haplotypes, *st.MeanDifferences);
        }
    }
    if (!groups)
        return st;

    AmovaInput amova;
    amova.total = sums.grouped;
    for (size_t g = 0; g < groupCount; ++g) {
        GroupStatistics gs;
        gs.Name = groups->Names[g];
        std::vector<int64_t> counts;
        for (size_t h = 0; h < haplotypes.size(); ++h)
            if (groupCounts[h][g] > 0) {
                counts.push_back(groupCounts[h][g]);
                gs.Sequences += groupCounts[h][g];
            }
        gs.Haplotypes = static_cast<int>(counts.size());
        if (gs.Sequences >= 2) {
            gs.HaplotypeDiversity = haplotypeDiversity(counts);
            if (st.SitesUsed > 0)
                gs.NucleotideDiversity = static_cast<double>(sums.withinGroup[g]) / pairsOf(gs.Sequences) / st.SitesUsed;
        }
        if (gs.Sequences > 0) {
            amova.groupSizes.push_back(gs.Sequences);
            amova.within.push_back(sums.withinGroup[g]);
        }
        st.Groups.push_back(std::move(gs));
    }

    AmovaResult r;
    r.Groups = static_cast<int>(amova.groupSizes.size());
    for (int64_t size : amova.groupSizes)
        r.Individuals += size;
    if (r.Groups < 2 || r.Individuals <= r.Groups)
        return st;
    r.DfAmong = r.Groups - 1;
    r.DfWithin = static_cast<int>(r.Individuals) - r.Groups;
    r.DfTotal = static_cast<int>(r.Individuals) - 1;
    const double observedWithin = withinSum(amova.within, amova.groupSizes);
    fillAmovaTable(r, amova, observedWithin);
    r.Permutations = std::max(options.Permutations, 0);
    r.Seed = options.Seed;
    if (r.Permutations > 0) {
        // With group sizes and the total fixed, Phi_ST falls as the sum of squares within grows:
        // a permutation reaches the observed Phi_ST exactly when its sum within is not larger.
        std::mt19937_64 random(options.Seed);
        const double tolerance = 1e-9 * std::max(1.0, observedWithin);
        const size_t groupsWithIndividuals = amova.groupSizes.size();
        std::vector<int64_t> within(groupsWithIndividuals);
        // The individuals of each haplotype in every group of a permutation, over the haplotypes
        // a group holds (`touched`).
        std::vector<int64_t> present(haplotypes.size(), 0);
        std::vector<size_t> touched;
        const auto withinOfTouched = [&] {
            int64_t sum = 0;
            for (size_t x = 0; x < touched.size(); ++x)
                for (size_t y = x + 1; y < touched.size(); ++y)
                    sum += present[touched[x]] * present[touched[y]] * haplotypes.difference(touched[x], touched[y]);
            for (size_t h : touched)
                present[h] = 0;
            touched.clear();
            return sum;
        };
        const bool shuffleIndividuals =
            static_cast<long double>(r.Individuals) * r.Permutations <= static_cast<long double>(options.ShuffledIndividualsLimit);
        std::vector<int> shuffled;
        std::vector<int64_t> pool;  // individuals of each haplotype over all groups
        int64_t poolTotal = 0;
        if (shuffleIndividuals) {
            // The individuals, group by group, each as its haplotype.
            for (size_t g = 0; g < groupCount; ++g)
                for (size_t h = 0; h < haplotypes.size(); ++h)
                    for (int64_t i = 0; i < groupCounts[h][g]; ++i)
                        shuffled.push_back(static_cast<int>(h));
        } else {
            pool.assign(haplotypes.size(), 0);
            for (size_t h = 0; h < haplotypes.size(); ++h)
                for (size_t g = 0; g < groupCount; ++g)
                    pool[h] += groupCounts[h][g];
            for (int64_t c : pool)
                poolTotal += c;
        }
        std::vector<int64_t> left;
        int atLeast = 0;
        for (int p = 0; p < r.Permutations; ++p) {
            if (shuffleIndividuals) {
                for (size_t i = shuffled.size() - 1; i > 0; --i)
                    std::swap(shuffled[i], shuffled[uniformBelow(random, i + 1)]);
                size_t start = 0;
                for (size_t g = 0; g < groupsWithIndividuals; ++g) {
                    const size_t end = start + static_cast<size_t>(amova.groupSizes[g]);
                    for (size_t i = start; i < end; ++i) {
                        const size_t h = static_cast<size_t>(shuffled[i]);
                        if (present[h]++ == 0)
                            touched.push_back(h);
                    }
                    within[g] = withinOfTouched();
                    start = end;
                }
            } else {
                // The same random assignment of the individuals to groups of the observed sizes,
                // drawn as its table of counts: group after group takes its size from what is
                // left, haplotype after haplotype by the hypergeometric distribution, so that the
                // cost is haplotypes times groups, whatever the frequencies.
                left = pool;
                int64_t leftTotal = poolTotal;
                for (size_t g = 0; g < groupsWithIndividuals; ++g) {
                    int64_t wanted = amova.groupSizes[g];
                    int64_t rest = leftTotal;
                    for (size_t h = 0; h < left.size() && wanted > 0; ++h) {
                        if (left[h] == 0)
                            continue;
                        rest -= left[h];
                        const int64_t x = g + 1 == groupsWithIndividuals ? left[h] : DrawHypergeometric(random, left[h], rest, wanted);
                        if (x == 0)
                            continue;
                        present[h] = x;
                        touched.push_back(h);
                        left[h] -= x;
                        wanted -= x;
                    }
                    leftTotal -= amova.groupSizes[g];
                    within[g] = withinOfTouched();
                }
            }
            if (withinSum(within, amova.groupSizes) <= observedWithin + tolerance)
                ++atLeast;
            if (between && (p & 15) == 15)
                between();
        }
        r.PValue = static_cast<double>(atLeast + 1) / static_cast<double>(r.Permutations + 1);
    }
    st.Amova = r;
    return st;
}

// ---------------------------------------------------------------- the table

namespace {

std::string number(double value) { return FormatGeneral(value, PopulationStatisticsDigits); }
std::string number(const std::optional<double>& value) { return value ? number(*value) : "-"; }

}  // namespace

std::vector<PopulationStatisticsRow> PopulationStatisticsRows(const PopulationStatistics& s)
{
    std::vector<PopulationStatisticsRow> rows;
    auto add = [&rows](const std::string& label, const std::string& value) { rows.push_back({label, value}); };
    add("Sequences", IntToStr(s.Sequences));
    add("Haplotypes", IntToStr(s.Haplotypes));
    add("Haplotype diversity", number(s.HaplotypeDiversity));
    add("Haplotype diversity SD", number(s.HaplotypeDiversitySD));
    add("Sites used", IntToStr(s.SitesUsed));
    add("Sites left out", IntToStr(s.SitesInFile - s.SitesUsed));
    add("Per-site figures", s.PerAlignmentSite ? "per site of the alignment (" + IntToStr(s.SitesInFile) + " sites)"
                                               : "per character of the data file");
    add("Segregating sites", IntToStr(s.SegregatingSites));
    add("Parsimony-informative sites", IntToStr(s.ParsimonyInformativeSites));
    add("Mean pairwise differences", number(s.MeanDifferences));
    add(s.AminoAcids ? "Amino-acid diversity" : "Nucleotide diversity", number(s.NucleotideDiversity));
    if (!s.AminoAcids) {
        add("Theta (Watterson, per sequence)", number(s.ThetaWatterson));
        add("Theta (Watterson, per site)",
            s.ThetaWatterson && s.SitesUsed > 0 ? number(*s.ThetaWatterson / s.SitesUsed) : "-");
        add("Tajima's D", number(s.TajimaD));
        add("Tajima's D p-value", number(s.TajimaPValue));
        add("Fu's Fs", number(s.FuFs));
    }
    for (const GroupStatistics& g : s.Groups) {
        const std::string group = "Group " + g.Name + ", ";
        add(group + "sequences", IntToStr(g.Sequences));
        add(group + "haplotypes", IntToStr(g.Haplotypes));
        add(group + "haplotype diversity", number(g.HaplotypeDiversity));
        add(group + (s.AminoAcids ? "amino-acid diversity" : "nucleotide diversity"), number(g.NucleotideDiversity));
    }
    if (!s.Groups.empty())
        add("Sequences without a group", IntToStr(s.SequencesWithoutGroup));
    if (s.Amova) {
        const AmovaResult& a = *s.Amova;
        add("AMOVA among groups, df", IntToStr(a.DfAmong));
        add("AMOVA among groups, sum of squares", number(a.SsAmong));
        add("AMOVA among groups, variance component", number(a.VarianceAmong));
        add("AMOVA among groups, percentage of variation", number(a.PercentAmong));
        add("AMOVA within groups, df", IntToStr(a.DfWithin));
        add("AMOVA within groups, sum of squares", number(a.SsWithin));
        add("AMOVA within groups, variance component", number(a.VarianceWithin));
        add("AMOVA within groups, percentage of variation", number(a.PercentWithin));
        add("AMOVA total, df", IntToStr(a.DfTotal));
        add("AMOVA total, sum of squares", number(a.SsTotal));
        add("AMOVA n0", number(a.N0));
        add("Phi_ST", number(a.PhiST));
        add("Phi_ST p-value", number(a.PValue));
        add("Permutations", IntToStr(a.Permutations));
        add("Seed", std::to_string(a.Seed));
    } else if (!s.Groups.empty()) {
        add("Phi_ST", "-");
    }
    return rows;
}

std::string PopulationStatisticsText(const std::vector<PopulationStatisticsRow>& rows)
{
    std::string text;
    for (const PopulationStatisticsRow& row : rows)
        text += row.Label + ": " + row.Value + "\n";
    return text;
}

namespace {

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

std::string PopulationStatisticsCsv(const std::vector<PopulationStatisticsRow>& rows)
{
    std::string text = "Statistic,Value\n";
    for (const PopulationStatisticsRow& row : rows)
        text += csvField(row.Label) + "," + csvField(row.Value) + "\n";
    return text;
}
