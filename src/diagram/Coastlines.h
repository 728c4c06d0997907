#pragma once
// Coastlines, lakes and national borders for the map of sampling places, read from the GSHHG
// data set as Debian's package gmt-gshhg-low installs it (/usr/share/gmt-gshhg, the binned
// netCDF files of the Generic Mapping Tools, LGPL). Nothing is downloaded at run time.
//
// The files cut every shoreline at the edges of bins (20 x 20 degrees for the crude set, down to
// 5 x 5 for the intermediate one) and store its points as 16-bit offsets from the bin's corner.
// The reader joins the pieces of each shore polygon again (a piece ends where the next one, in
// the neighbouring bin, begins), so that land can be filled; borders stay as lines.
#include <string>
#include <vector>

struct GeoPoint {
    double Lon = 0, Lat = 0;  // degrees; a polygon's longitudes run on without a jump at 0 or 180
};

struct ShorePolygon {
    int Level = 1;  // 1 land, 2 lake, 3 island in a lake, 4 pond on such an island
    bool Closed = true;  // false: a piece that could not be joined (drawn as a line only)
    std::vector<GeoPoint> Points;
};

struct Coastlines {
    std::vector<ShorePolygon> Shores;
    std::vector<std::vector<GeoPoint>> Borders;  // national borders, as lines
    bool empty() const { return Shores.empty(); }
};

// The folder of the data set: /usr/share/gmt-gshhg.
std::string CoastlineDataFolder();

// Resolutions of the package: 'c' crude, 'l' low, 'i' intermediate.

// Reads the shores and borders of one resolution; false with a message in `error` when the
// files are missing or unreadable (the map is then drawn without land).
bool ReadCoastlines(char resolution, Coastlines& coast, std::string& error);

// The same, read once per resolution and kept for the rest of the run; null after a failure
// (with the message in `error`).
const Coastlines* CachedCoastlines(char resolution, std::string& error);
