#pragma once
// The two live displays of the forward simulation, as geometry: the population size plot and the
// haplotype tree view. Both produce a list of drawing primitives (plain data) that
// SimulationPainter.h paints on any canvas, so the form and the command line draw the same pixels.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class TSimSet;

// ---------------------------------------------------------------- the haplotype tree

struct THaplotype {
    std::string Sequence;
    int32_t Count = 0;     // individuals carrying it; 0 for an inferred haplotype
    int32_t Distance = 0;  // differing sites from the root haplotype (not limited to one byte here)
    int32_t Parent = 0;    // 1-based position of the parent in the list, 0 for none
    int32_t Width = 0;     // horizontal span given to its subtree (pixels)
    int32_t X = 0, Y = 0;  // pixel position
};

// The haplotypes the tree starts from: entry 0 the all-zero root (count possibly 0), then the
// observed sequences in first-met order. Sites are given as the 0-based columns holding "1".
struct HaplotypeEntries {
    int Sites = 0;
    std::vector<std::vector<int>> OneSites;
    std::vector<int64_t> Counts;
};
HaplotypeEntries HaplotypeEntriesOf(const TSimSet& set);
// From texts (tests): the root is added in front; an all-zero text adds its count to the root.
HaplotypeEntries HaplotypeEntriesOf(const std::vector<std::pair<std::string, int64_t>>& observed);

struct HaplotypeTree {
    std::vector<THaplotype> Haplotypes;          // list order after the final sort; [0] is the root
    std::vector<std::pair<int, int>> Edges;      // 1-based positions, in the order the tree took them
    int64_t LargestCount = 1;
    bool WrongCoordinates = false;               // some entry was left without a position
};

// Median closure, ordering, spanning tree, unit-step chains, parents and layout on an image of
// width x height pixels.
HaplotypeTree BuildHaplotypeTree(const HaplotypeEntries& entries, int width, int height);

// The median closure alone (exposed for the tests): the entries followed by every median added,
// in the order they were added. Each pass runs over the entries present when it starts.
std::vector<std::vector<uint64_t>> MedianClosure(const std::vector<std::vector<uint64_t>>& rows, int sites);

extern const char* const kWrongCoordinatesMessage;

// ---------------------------------------------------------------- drawing primitives

struct DisplayItem {
    enum class Kind { Fill, Text, Line, Polyline, Circle };
    Kind kind = Kind::Line;
    int32_t penColor = 0;      // Windows colour value (red in the low byte)
    int32_t brushColor = 0;    // Fill and Circle
    int penWidth = 1;
    int fontSize = 8;          // Text
    std::string text;          // Text
    std::vector<int> points;   // x, y pairs: Text its top left, Line two points, Polyline any number,
                               // Circle and Fill the bounding box (x1, y1, x2, y2; right and bottom exclusive)
};
using DisplayList = std::vector<DisplayItem>;

// Text extents of the canvas that will paint the list (font size in points).
struct TextMetrics {
    std::function<int(const std::string&, int fontSize)> width;
    std::function<int(const std::string&, int fontSize)> height;
};

// The population size plot after `generationsDone` generations (entries beyond it are 0).
DisplayList PopulationSizePlot(const std::vector<int64_t>& sizeHistory, int generationsDone, int generationCount,
                               int width, int height, const TextMetrics& metrics);
// The axis limits of the plot: lo and hi rounded out to whole thousands.
std::pair<int64_t, int64_t> PopulationPlotLimits(const std::vector<int64_t>& sizeHistory);

// The tree view: white background, the tree edges, then a circle per haplotype.
DisplayList TreeViewPicture(const HaplotypeTree& tree, int width, int height);
