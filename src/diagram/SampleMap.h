#pragma once
// The map of where the haplotypes were found: the samples of a network grouped by their place,
// one pie per place whose area follows its number of samples, sliced by haplotype (the
// network's nodes) or by a group column of a metadata table; the projection that puts the
// places on a picture, and the pies moved apart where they would overlap.
//
// Coordinates come from two columns of a metadata table (decimal degrees, one row per
// sequence, the sequence name in the first column) or, without a table, from the data file's
// information texts as the result file carries them ("lon 130.83 lat -12.45"). A sample
// without valid coordinates is reported by its name and left off the map. Sampling dates give
// pies of periods, a colour per place by its median date, or a time window of the samples.
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/MetadataTable.h"
#include "data/TraitTable.h"
#include "diagram/Dia_File.h"

// "lon 130.83 lat -12.45" (or "lat ... lon ...", any letter case, with ':' or '=' allowed
// after the words): true with both numbers read.
bool ParseLonLatText(const std::string& text, double& lon, double& lat);

// Where the samples' places and groups are read.
struct MapSource {
    const MetadataTable* Table = nullptr;  // null: the information texts of the diagram
    std::string LatColumn, LonColumn;      // with a table: both needed
    std::string GroupColumn;               // slices by this column instead of by haplotype
    std::string PlaceColumn;               // places named by this column instead of coordinates
    // The group column holds sampling dates: slices of the months, quarters or years (in time
    // order, coloured as the network's pies of those periods), or with Ramp one colour per
    // place, that of the median date of its samples on the network's date ramp. Without a
    // table the group column names a label of the information texts.
    TraitColumnChoice::Dates Dates = TraitColumnChoice::Dates::None;
    // A time window: only the samples dated From..To (decimal years, both included) are
    // mapped; those outside it or without a date are left off and counted. The dates come from
    // DateColumn, else from the group column when it holds dates.
    bool Windowed = false;
    double From = -1e9, To = 1e9;  // these defaults leave the window open at that end
    std::string DateColumn;
};

// One slice kind of the pies: a haplotype (or the haplotypes pooled as "other haplotypes") or
// a group, with its colour.
struct MapCategory {
    std::string Label;
    TColor Color = 0;
    uint8_t Pattern = 0;
    std::vector<int> Nodes;  // the network's nodes (1-based) this category stands for
};

struct MapPlace {
    std::string Name;          // the place column's text, or the coordinates
    double Lon = 0, Lat = 0;   // degrees
    int Samples = 0;
    std::vector<int> Counts;   // samples per category
    std::vector<int> Nodes;    // the network's nodes (1-based, ascending) found here
    // Where the pie goes on the picture: the place's own point (anchor), the pie's centre after
    // the pies were moved apart, its radius (pixels).
    double AnchorX = 0, AnchorY = 0, X = 0, Y = 0, Radius = 0;
    bool Moved() const;
};

struct SampleMap {
    std::vector<MapPlace> Places;       // in order of first appearance
    std::vector<MapCategory> Categories;
    bool ByGroup = false;
    int SamplesPlaced = 0;
    std::vector<std::string> Problems;  // "GQ243757: latitude 95 is out of range", ...
    // A date ramp: each place's dated samples form one slice in the colour of their median
    // date; the legend draws these stops as a colour bar (the whole column's dates, so that a
    // series of maps of time windows reads alike).
    bool TimeRamp = false;
    std::vector<std::string> RampLabels;
    std::vector<TColor> RampColors;
    // Samples left off by the time window: dated outside it, or without a date.
    int OutsideWindow = 0, UndatedOutsideWindow = 0;
    std::string DateMessage;  // what reading the dates tells (incomplete dates, cells that are no dates)
    // With a time window: the samples of the largest place over all dates, so that the pies of
    // successive windows share one scale.
    int ScaleSamples = 0;
    // With a time window: the places of all dates (longitude, latitude), which the projection
    // holds too, so that successive windows show the same area.
    std::vector<std::pair<double, double>> ExtentPoints;
    // With a time window: the first and last date of the samples with coordinates over all
    // dates (decimal years; NaN when none is dated), the range a window can be moved over.
    double DatedFirst = std::numeric_limits<double>::quiet_NaN();
    double DatedLast = std::numeric_limits<double>::quiet_NaN();
    // The samples that the largest pie size stands for: the largest place, or ScaleSamples.
    int LargestPlace() const;
};

// Most haplotypes shown with a colour of their own; the rest are pooled.
constexpr size_t MapHaplotypeColours = 16;
extern const char* const OtherHaplotypesLabel;  // "other haplotypes"

// Collects the samples of every sequence of the diagram (merged identical sequences included;
// with a table that names the input's sequences one sample each, else the sequence's
// frequency) and groups them by place. Returns an empty text, or the message why no map can
// be made (a column the table lacks, no sample with coordinates).
std::string BuildSampleMap(const TNetwork_Diagramm& diagram, const MapSource& source, SampleMap& map);

// What the program tells about the samples left off: their names and the reason, the first
// twenty of them and a count of the rest; empty when every sample was placed.
std::string SampleMapProblemsMessage(const SampleMap& map);

// A bound of a time window: "2009-05-01", "2009-05" or "2009" (the first or, with `end`, the
// last day of the month or year), or a decimal year. False when the text is no date.
bool ParseWindowBound(const std::string& text, bool end, double& year);

// "57 samples outside the time window 2009-05-01 to 2009-06-30 were left off the map (3 of them
// without a date)."; empty without a window or when none was left off.
std::string SampleMapWindowMessage(const SampleMap& map, const MapSource& source);

// The time window as the legend shows it: "2009-05-01 to 2009-06-30", "from 2009-05-01",
// "until 2009-06-30"; empty without a window.
std::string MapWindowText(const MapSource& source);
// The legend's heading: "Haplotypes", the group column, or what its dates are grouped by.
std::string MapLegendTitle(const MapSource& source);

// The projection of a map picture: the whole world in the Equal Earth projection (equal area)
// when the places spread over more than a hemisphere, else the region that holds them with a
// margin, equirectangular at the region's middle latitude.
struct MapProjection {
    bool World = true;
    double CentralLon = 0;   // degrees
    double StandardLat = 0;  // equirectangular: the latitude of true scale
    double LonMin = -180, LonMax = 180, LatMin = -90, LatMax = 90;  // the area shown
    // Projected units to pixels: px = OffsetX + Scale * x, py = OffsetY - Scale * y.
    double Scale = 1, OffsetX = 0, OffsetY = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;  // the map's frame on the picture

    // A point on the picture; longitudes need not lie within 180 degrees of the centre (the
    // projection goes on beyond the edge, which the painting clips).
    void Project(double lon, double lat, double& px, double& py) const;
    // The projected coordinates before scaling.
    void Raw(double lon, double lat, double& x, double& y) const;
};

// The projection of `map`'s places (and its ExtentPoints) onto the frame (left, top, width, height) of a picture.
MapProjection ChooseProjection(const SampleMap& map, int left, int top, int width, int height);

// Puts the pies on the picture: their area proportional to their samples, the largest of
// `largestRadius` pixels (less when the pies would cover more than a third of the frame), at
// their places; pies that would overlap are moved apart (the larger
// move less) until none overlaps another, within the frame.
void PlacePies(SampleMap& map, const MapProjection& projection, double largestRadius);

// The place whose pie (or, for a moved pie, whose own point) lies under the pixel; -1 for none.
int PlaceAt(const SampleMap& map, double x, double y);
