#pragma once
// The mismatch distribution of a data set: how many pairs of individuals differ at k of the
// active characters, k = 0, 1, ..., and the bar chart the mismatch form draws of it.
//
// States are compared literally ("N" against "A" is a difference); weights play no part.
// A taxon of frequency f stands for f individuals: its f(f-1)/2 pairs within differ at 0
// characters, and a pair of taxa adds the product of their frequencies to its bin.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Trdf_DataSet;
struct StateSets;

// The states a data file may hold for the mismatch tool, by its name: amino acids for an
// ".ami" file, nucleotides or binary states otherwise; no ambiguous states either way, since
// every state is compared literally.
StateSets MismatchStateSetsFor(const std::string& dataFileName);

enum class MismatchReading { Read, NotTranslated, Refused };
// Reads the data file chosen for the mismatch tool into `data`: ".tor", ".ych" and the
// alignments are translated first (an alignment of amino acids into an ".ami" file), the data
// file is read with the tag "Mismatch" and no name check, and blanks are removed from the
// names. NotTranslated and Refused come after their messages; the form closes on Refused.
MismatchReading ReadMismatchData(const std::string& fileName, Trdf_DataSet& data);

struct MismatchCounts {
    // Bins[k]: pairs of individuals differing at k active characters, k = 0..MaxDifference.
    std::vector<int64_t> Bins{0};
    int MaxDifference = 0;  // largest k of a pair of active taxa (0 without pairs)
    int64_t MaxCount = 0;   // largest bin

    int64_t Bin(int k) const { return k >= 0 && k < static_cast<int>(Bins.size()) ? Bins[static_cast<size_t>(k)] : 0; }
    int64_t Total() const;
    // Mean pairwise difference, sum of k x bin k over the total; 0 without pairs.
    double Mean() const;
};

// Differences up to this many characters fit the chart's designed scale; larger ones are
// counted and drawn too, after MismatchLimitMessage.
constexpr int MismatchDesignedLimit = 100;
std::string MismatchLimitMessage(int maxDifference);

// Counts over the active taxa and active characters. `between` is called now and then on the
// calling thread (the form lets the window respond there); the work is spread over the cores.
MismatchCounts ComputeMismatchCounts(const Trdf_DataSet& data, const std::function<void()>& between = {});

// The distribution expected after a sudden expansion of a population (Rogers A.R. & Harpending
// H. (1992) Mol. Biol. Evol. 9:552, eq. 4 with theta1 infinite: the pre-expansion geometric
// distribution of theta0 shifted by a Poisson number of mutations of mean tau), fitted by the
// moments of the observed distribution (Rogers A.R. (1995) Evolution 49:608: theta0 =
// sqrt(variance - mean), tau = mean - theta0), and the raggedness index of the observed one
// (Harpending H.C. (1994) Human Biology 66:591: r = sum over i = 1..d+1 of (x_i - x_{i-1})^2,
// x_i the share of pairs differing at i, d the largest difference, x_{d+1} = 0).
struct MismatchExpansionFit {
    bool Fitted = false;            // with pairs
    double Tau = 0, Theta0 = 0;
    std::vector<double> Expected;   // share of pairs expected at k = 0..MaxDifference
    double Raggedness = 0;
};
MismatchExpansionFit FitSuddenExpansion(const MismatchCounts& counts);

// "Unweighted mean pairwise difference: " + the mean with 3 decimals in 8 places.
std::string MismatchMeanText(double mean);

// --- the chart, in pixels of a width x height area ---

struct ChartLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct ChartText {
    int x = 0, y = 0;  // top left of the text cell
    std::string text;
};
struct ChartBar {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

struct MismatchChartGeometry {
    int Width = 0, Height = 0;
    std::vector<ChartLine> Axes;   // the vertical, then the horizontal axis (pen width 2)
    std::vector<ChartLine> Ticks;  // horizontal scale, then vertical scale
    std::vector<ChartText> Texts;  // numbers of both scales and the captions
    std::vector<ChartBar> Bars;    // one per k = 0..MaxDifference
    std::vector<ChartText> BarCounts;  // one per bar (none on a crowded chart)
    // Readable charts only: the expected distribution as a line through one point per k, and
    // its legend lines (drawn in red).
    std::vector<ChartLine> Expected;
    std::vector<ChartText> ExpectedTexts;
    bool HasMean = false;
    std::string MeanText;
};

// Horizontal scale: step q = round((W - 240) / (MaxDifference + 1)), bar k centred at
// k q + round(q/2 + 70), 0.6 q wide. Vertical scale: eleven ticks of MaxCount/10 each, labelled
// with the relative frequency; the bars are scaled so that MaxCount + one step fills H - 120.
// Without any pair the vertical scale is left out and the bars are flat. Beyond
// MismatchDesignedLimit the horizontal scale has a tick and a number at every tenth k only and
// the bars carry no counts.
MismatchChartGeometry LayoutMismatchChart(const MismatchCounts& counts, int width, int height);

// The same chart for a reader of a figure: the vertical scale at a round step of the relative
// frequency (0.02, 0.05, 0.1, ...) instead of tenths of the highest bar (0.01141, 0.02282,
// ...), and `fit`'s expected distribution drawn over the bars with tau, theta0 and the
// raggedness index beside it.
MismatchChartGeometry LayoutReadableMismatchChart(const MismatchCounts& counts, const MismatchExpansionFit& fit,
                                                  int width, int height);

// A round step for an axis from 0 to `top`: 1, 2 or 5 times a power of ten giving 4 to 10 ticks.
double RoundAxisStep(double top);
