#pragma once
// The map of where the haplotypes were found: the samples of a network grouped by their place,
// one pie per place whose area follows its number of samples, sliced by haplotype (the
// network's nodes) or by a group column of a metadata table; the projection that puts the
// places on a picture, and the pies moved apart where they would overlap.
//
// Coordinates come from two columns of a metadata table (decimal degrees, one row per
// sequence, the sequence name in the first column) or, without a table, from the data file's
// information texts as the result file carries them ("lon 130.83 lat -12.45"). A sample
// without valid coordinates is reported by its name and left off the map.
#include <string>
#include <vector>

#include "data/MetadataTable.h"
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

// The projection of `map`'s places onto the frame (left, top, width, height) of a picture.
MapProjection ChooseProjection(const SampleMap& map, int left, int top, int width, int height);

// Puts the pies on the picture: their area proportional to their samples, the largest of
// `largestRadius` pixels (less when the pies would cover more than a third of the frame), at
// their places; pies that would overlap are moved apart (the larger
// move less) until none overlaps another, within the frame.
void PlacePies(SampleMap& map, const MapProjection& projection, double largestRadius);

// The place whose pie (or, for a moved pie, whose own point) lies under the pixel; -1 for none.
int PlaceAt(const SampleMap& map, double x, double y);
