#include "tools/Mismatch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "calc/ParallelWork.h"
#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/umwandl.h"
#include "platform/RunState.h"

StateSets MismatchStateSetsFor(const std::string& dataFileName)
{
    if (LowerCaseExtension(dataFileName) == "ami")
        return {AminoAcidStateSets().Allowed, StateSet()};
    return MismatchStateSets();
}

MismatchReading ReadMismatchData(const std::string& fileName, Trdf_DataSet& data)
{
    std::string dataFileName;
    if (!TranslateByExtension(fileName, false, dataFileName))
        return MismatchReading::NotTranslated;
    data.UseStateSets(MismatchStateSetsFor(dataFileName));
    bool failed = false;
    data.ReadFromFile(dataFileName, failed, "Mismatch", false);
    if (failed)
        return MismatchReading::Refused;
    data.StripBlanksFromNames(true, true);
    return MismatchReading::Read;
}

int64_t MismatchCounts::Total() const
{
    int64_t total = 0;
    for (int64_t b : Bins)
        total += b;
    return total;
}

double MismatchCounts::Mean() const
{
    const int64_t total = Total();
    if (total <= 0)
        return 0.0;
    double sum = 0.0;
    for (size_t k = 0; k < Bins.size(); ++k)
        sum += static_cast<double>(k) * static_cast<double>(Bins[k]);
    return sum / static_cast<double>(total);
}

std::string MismatchLimitMessage(int maxDifference)
{
    return "Some pairs of individuals differ at more than " + std::to_string(MismatchDesignedLimit) +
           " active characters (at most " + std::to_string(maxDifference) +
           "). All differences are counted and drawn; the horizontal scale is numbered in steps of 10 and the bars "
           "carry no counts.";
}

namespace {

// Number of non-zero bytes of a 64-bit word.
inline int NonZeroBytes(uint64_t x)
{
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t y = (((x & low7) + low7) | x) & ~low7;
    return std::popcount(y);
}

}  // namespace

MismatchCounts ComputeMismatchCounts(const Trdf_DataSet& data, const std::function<void()>& between)
{
    std::vector<int> taxa;
    for (int i = 1; i <= data.SequenceCount(); ++i)
        if (data.Sequence(i).Active)
            taxa.push_back(i);
    // Columns where every active taxon has the same state add nothing; the others are packed
    // row by row, eight states to a word, so that a pair is compared a word at a time.
    std::vector<int> columns;
    for (int j = 1; j <= data.CharacterCount(); ++j) {
        if (!data.Character(j).Active)
            continue;
        bool variable = false;
        for (size_t t = 1; t < taxa.size() && !variable; ++t)
            variable = data.State(taxa[t], j) != data.State(taxa[0], j);
        if (variable)
            columns.push_back(j);
    }
    const size_t words = (columns.size() + 7) / 8;
    std::vector<uint64_t> rows(taxa.size() * words, 0);
    for (size_t t = 0; t < taxa.size(); ++t) {
        auto* row = reinterpret_cast<unsigned char*>(rows.data() + t * words);
        const std::string& states = data.Sequence(taxa[t]).States;
        for (size_t c = 0; c < columns.size(); ++c)
            row[c] = static_cast<unsigned char>(states[static_cast<size_t>(columns[c] - 1)]);
    }

    MismatchCounts counts;
    counts.Bins.assign(columns.size() + 1, 0);
    for (int i : taxa) {
        const int64_t f = data.Sequence(i).Frequency;
        if (f > 1)
            counts.Bins[0] += f * (f - 1) / 2;
    }

    struct Partial {
        std::vector<int64_t> bins;
        int maxDifference = 0;
    };
    std::vector<Partial> partials(WorkerCount());
    for (auto& p : partials)
        p.bins.assign(columns.size() + 1, 0);
    ParallelPieces(
        taxa.size(), 8,
        [&](size_t begin, size_t end, unsigned worker) {
            Partial& p = partials[worker];
            for (size_t a = begin; a < end; ++a) {
                const uint64_t* ra = rows.data() + a * words;
                const int64_t fa = data.Sequence(taxa[a]).Frequency;
                for (size_t b = a + 1; b < taxa.size(); ++b) {
                    const uint64_t* rb = rows.data() + b * words;
                    int k = 0;
                    for (size_t w = 0; w < words; ++w)
                        k += NonZeroBytes(ra[w] ^ rb[w]);
                    p.bins[static_cast<size_t>(k)] += fa * data.Sequence(taxa[b]).Frequency;
                    p.maxDifference = std::max(p.maxDifference, k);
                }
            }
        },
        [&](size_t) {
            if (between)
                between();
        });
    for (const auto& p : partials) {
        for (size_t k = 0; k < p.bins.size(); ++k)
            counts.Bins[k] += p.bins[k];
        counts.MaxDifference = std::max(counts.MaxDifference, p.maxDifference);
    }
    counts.Bins.resize(static_cast<size_t>(counts.MaxDifference) + 1);
    counts.MaxCount = *std::max_element(counts.Bins.begin(), counts.Bins.end());
    return counts;
}

MismatchExpansionFit FitSuddenExpansion(const MismatchCounts& counts)
{
    MismatchExpansionFit fit;
    const int64_t total = counts.Total();
    if (total <= 0)
        return fit;
    fit.Fitted = true;
    const double n = static_cast<double>(total);
    double mean = 0, square = 0;
    for (int k = 0; k <= counts.MaxDifference; ++k) {
        mean += k * (counts.Bin(k) / n);
        square += static_cast<double>(k) * k * (counts.Bin(k) / n);
    }
    const double variance = square - mean * mean;
    // Mean tau + theta0 and variance tau + theta0 + theta0^2; a variance below the mean leaves
    // no room for theta0, a large one none for tau.
    fit.Theta0 = variance > mean ? std::sqrt(variance - mean) : 0.0;
    fit.Tau = mean - fit.Theta0;
    if (fit.Tau < 0) {
        fit.Tau = 0;
        fit.Theta0 = mean;
    }
    // F_i = exp(-tau) sum_j tau^j / j! F_{i-j}(theta0), F_k(theta) = theta^k / (theta + 1)^(k + 1).
    const auto equilibrium = [&](int k) {
        return fit.Theta0 > 0 ? std::exp(k * std::log(fit.Theta0) - (k + 1) * std::log1p(fit.Theta0))
                              : (k == 0 ? 1.0 : 0.0);
    };
    for (int i = 0; i <= counts.MaxDifference; ++i) {
        double sum = 0;
        for (int j = 0; j <= i; ++j) {
            const double poisson =
                fit.Tau > 0 ? std::exp(j * std::log(fit.Tau) - fit.Tau - std::lgamma(j + 1.0)) : (j == 0 ? 1.0 : 0.0);
            sum += poisson * equilibrium(i - j);
        }
        fit.Expected.push_back(sum);
    }
    double previous = counts.Bin(0) / n;
    for (int i = 1; i <= counts.MaxDifference + 1; ++i) {
        const double share = counts.Bin(i) / n;
        fit.Raggedness += (share - previous) * (share - previous);
        previous = share;
    }
    return fit;
}

double RoundAxisStep(double top)
{
    if (!(top > 0))
        return 1;
    double power = std::pow(10.0, std::floor(std::log10(top / 10)));
    for (;;) {
        for (double factor : {1.0, 2.0, 5.0})
            if (top / (factor * power) <= 10)
                return factor * power;
        power *= 10;
    }
}

std::string MismatchMeanText(double mean)
{
    std::string number = FormatFixed(mean, 3);
    if (number.size() < 8)
        number.insert(0, 8 - number.size(), ' ');
    return "Unweighted mean pairwise difference: " + number;
}

namespace {
MismatchChartGeometry layOutChart(const MismatchCounts& counts, const MismatchExpansionFit* fit, int width, int height);
}  // namespace

MismatchChartGeometry LayoutMismatchChart(const MismatchCounts& counts, int width, int height)
{
    return layOutChart(counts, nullptr, width, height);
}

MismatchChartGeometry LayoutReadableMismatchChart(const MismatchCounts& counts, const MismatchExpansionFit& fit,
                                                  int width, int height)
{
    return layOutChart(counts, &fit, width, height);
}

namespace {

// The decimals a step of the relative frequency needs (0.05 -> 2, 0.1 -> 1).
int decimalsOf(double step)
{
    int decimals = 0;
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

MismatchChartGeometry layOutChart(const MismatchCounts& counts, const MismatchExpansionFit* fit, int width, int height)
{
    const int W = width, H = height;
    MismatchChartGeometry g;
    g.Width = W;
    g.Height = H;
    g.Axes.push_back({70, 60, 70, H - 60});
    g.Axes.push_back({70, H - 60, W - 170, H - 60});

    const int maxDifference = counts.MaxDifference;
    const int64_t q = RoundHalfEven(static_cast<double>(W - 240) / (maxDifference + 1));
    const int64_t offset = RoundHalfEven(static_cast<double>(q) * 0.5 + 70);
    // Beyond the designed limit the bars stand a few pixels apart: numbers at every tenth bar
    // only, and no counts over the bars, so that the lettering stays readable.
    bool crowded = maxDifference > MismatchDesignedLimit;
    int every = crowded ? 10 : 1;
    if (fit) {
        // A figure numbers the bars at a round step that leaves room for the numbers (about 24
        // pixels for three digits) and counts bars wide enough for their counts.
        for (int step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000})
            if (step * q >= 24 || step == 1000) {
                every = step;
                break;
            }
        crowded = q < 16;
    }
    for (int k = 0; k <= maxDifference; ++k) {
        if (k % every != 0)
            continue;
        const int x = static_cast<int>(k * q + offset);
        const std::string number = std::to_string(k);
        g.Ticks.push_back({x, H - 55, x, H - 60});
        g.Texts.push_back({x - 5 * static_cast<int>(number.size()) - 3, H - 45, number});
    }
    g.Texts.push_back({W - 150, H - 60, "Pairwise"});
    g.Texts.push_back({W - 150, H - 45, "differences"});

    const int64_t total = counts.Total();
    const double step = static_cast<double>(counts.MaxCount) / 10.0;
    // Without any pair there is nothing to scale (the scale would divide by zero).
    double scale = counts.MaxCount > 0 ? (H - 120) / (static_cast<double>(counts.MaxCount) + step) : 0.0;
    const bool readable = fit && fit->Fitted && counts.MaxCount > 0 && total > 0;
    if (readable) {
        // The scale reaches the next round step above the higher of the bars and the expected line.
        double top = static_cast<double>(counts.MaxCount) / static_cast<double>(total);
        for (double e : fit->Expected)
            top = std::max(top, e);
        const double tick = RoundAxisStep(top);
        const int ticks = static_cast<int>(std::ceil(top / tick - 1e-9));
        scale = (H - 120) / (ticks * tick * static_cast<double>(total));
        const int decimals = decimalsOf(tick);
        for (int s = 1; s <= ticks; ++s) {
            const int y = H - static_cast<int>(RoundHalfEven(s * tick * total * scale)) - 60;
            g.Ticks.push_back({65, y, 75, y});
            const std::string label = FormatFixed(s * tick, decimals);
            g.Texts.push_back({63 - 8 * static_cast<int>(label.size()), y - 3, label});
        }
    } else if (counts.MaxCount > 0 && total > 0) {
        for (int s = 1; s <= 11; ++s) {
            const int y = H - static_cast<int>(RoundHalfEven(s * step * scale)) - 60;
            g.Ticks.push_back({65, y, 75, y});
            std::string label = FormatFixed(s * step / static_cast<double>(total), 5);
            if (label.size() < 6)
                label.insert(0, 6 - label.size(), ' ');
            g.Texts.push_back({63 - 8 * static_cast<int>(label.size()), y - 3, label});
        }
    }
    g.Texts.push_back({1, 10, "Relative frequency"});

    for (int k = 0; k <= maxDifference; ++k) {
        const double bin = static_cast<double>(counts.Bin(k));
        ChartBar bar;
        bar.left = static_cast<int>(RoundHalfEven((k - 0.3) * static_cast<double>(q)) + offset);
        bar.top = H - static_cast<int>(RoundHalfEven(bin * scale)) - 60;
        bar.right = static_cast<int>(RoundHalfEven((k + 0.3) * static_cast<double>(q)) + offset);
        bar.bottom = H - 60;
        g.Bars.push_back(bar);
        if (!crowded)
            g.BarCounts.push_back({bar.left, H - static_cast<int>(RoundHalfEven(bin * scale + 18)) - 60,
                               std::to_string(counts.Bin(k))});
    }

    if (readable) {
        const auto point = [&](int k) {
            return std::pair<int, int>(static_cast<int>(k * q + offset),
                                       H - static_cast<int>(RoundHalfEven(fit->Expected[static_cast<size_t>(k)] *
                                                                          static_cast<double>(total) * scale)) - 60);
        };
        for (int k = 0; k + 1 < static_cast<int>(fit->Expected.size()); ++k) {
            const auto [x1, y1] = point(k);
            const auto [x2, y2] = point(k + 1);
            g.Expected.push_back({x1, y1, x2, y2});
        }
        if (fit->Expected.size() == 1) {
            const auto [x, y] = point(0);
            g.Expected.push_back({x - 3, y, x + 3, y});
        }
        g.ExpectedTexts.push_back({W - 150, 60, "Expected after a"});
        g.ExpectedTexts.push_back({W - 150, 75, "sudden expansion:"});
        g.ExpectedTexts.push_back({W - 150, 90, "tau " + FormatFixed(fit->Tau, 3)});
        g.ExpectedTexts.push_back({W - 150, 105, "theta0 " + FormatFixed(fit->Theta0, 3)});
        g.ExpectedTexts.push_back({W - 150, 125, "Raggedness r"});
        g.ExpectedTexts.push_back({W - 150, 140, FormatFixed(fit->Raggedness, 4)});
    }
    if (total > 0) {
        g.HasMean = true;
        g.MeanText = MismatchMeanText(counts.Mean());
    }
    return g;
}

}  // namespace
