#include "diagram/Coastlines.h"

#include <netcdf.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

// One open netCDF file; closed when it goes.
class NetcdfFile {
public:
    explicit NetcdfFile(const std::string& name) { status_ = nc_open(name.c_str(), NC_NOWRITE, &id_); }
    ~NetcdfFile()
    {
        if (status_ == NC_NOERR)
            nc_close(id_);
    }
    NetcdfFile(const NetcdfFile&) = delete;
    NetcdfFile& operator=(const NetcdfFile&) = delete;
    bool ok() const { return status_ == NC_NOERR; }
    std::string error() const { return nc_strerror(status_); }

    // The whole variable, converted to int; false when it is missing or of another length.
    bool ints(const char* name, std::vector<int>& values, size_t expected = 0)
    {
        int var = 0, dims = 0;
        if (nc_inq_varid(id_, name, &var) != NC_NOERR || nc_inq_varndims(id_, var, &dims) != NC_NOERR || dims != 1)
            return false;
        int dim = 0;
        size_t length = 0;
        if (nc_inq_vardimid(id_, var, &dim) != NC_NOERR || nc_inq_dimlen(id_, dim, &length) != NC_NOERR)
            return false;
        if (expected && length != expected)
            return false;
        values.assign(length, 0);
        return length == 0 || nc_get_var_int(id_, var, values.data()) == NC_NOERR;
    }
    bool scalar(const char* name, int& value)
    {
        std::vector<int> v;
        if (!ints(name, v) || v.size() != 1)
            return false;
        value = v[0];
        return true;
    }

private:
    int id_ = -1;
    int status_ = NC_NOERR;
};

// The bins of a file and their points as degrees: the pieces of lines each bin holds.
struct BinnedPieces {
    struct Piece {
        int Level = 0;
        int Polygon = -1;  // GSHHS polygon id (shores only)
        std::vector<GeoPoint> Points;
    };
    std::vector<Piece> Pieces;
};

bool readBinned(const std::string& fileName, bool shore, BinnedPieces& out, std::string& error)
{
    NetcdfFile file(fileName);
    if (!file.ok()) {
        error = "cannot read " + fileName + ": " + file.error();
        return false;
    }
    int binMinutes = 0, binsAcross = 0, bins = 0, segments = 0, points = 0;
    std::vector<int> firstSegment, segmentCount, firstPoint, info, level, pointCount, polygonId, dx, dy;
    bool ok = file.scalar("Bin_size_in_minutes", binMinutes) &&
              file.scalar("N_bins_in_360_longitude_range", binsAcross) && file.scalar("N_bins_in_file", bins) &&
              file.scalar("N_segments_in_file", segments) && file.scalar("N_points_in_file", points) &&
              binMinutes > 0 && binsAcross > 0 && bins > 0 && segments >= 0 && points >= 0 &&
              file.ints("Id_of_first_segment_in_a_bin", firstSegment, static_cast<size_t>(bins)) &&
              file.ints("N_segments_in_a_bin", segmentCount, static_cast<size_t>(bins)) &&
              file.ints("Id_of_first_point_in_a_segment", firstPoint, static_cast<size_t>(segments)) &&
              file.ints("Relative_longitude_from_SW_corner_of_bin", dx, static_cast<size_t>(points)) &&
              file.ints("Relative_latitude_from_SW_corner_of_bin", dy, static_cast<size_t>(points));
    if (ok && shore)
        ok = file.ints("Embedded_npts_levels_exit_entry_for_a_segment", info, static_cast<size_t>(segments)) &&
             file.ints("Id_of_GSHHS_ID", polygonId, static_cast<size_t>(segments));
    if (ok && !shore)
        ok = file.ints("N_points_for_a_segment", pointCount, static_cast<size_t>(segments)) &&
             file.ints("Hierarchial_level_of_a_segment", level, static_cast<size_t>(segments));
    if (!ok) {
        error = fileName + " is not a binned coastline file";
        return false;
    }
    const double binDegrees = binMinutes / 60.0;
    const double step = binDegrees / 65535.0;
    for (int b = 0; b < bins; ++b) {
        // Bins run in rows from the north pole, each row from longitude 0 eastward.
        const double lonSW = (b % binsAcross) * binDegrees;
        const double latSW = 90.0 - (b / binsAcross + 1) * binDegrees;
        for (int k = 0; k < segmentCount[b]; ++k) {
            const int s = firstSegment[b] + k;
            if (s < 0 || s >= segments)
                continue;
            BinnedPieces::Piece piece;
            int n = 0;
            if (shore) {
                // 23 bits of point count, then the level (3 bits) and the bin sides the piece
                // leaves and enters by (3 bits each).
                n = static_cast<int>(static_cast<unsigned>(info[s]) >> 9);
                piece.Level = (info[s] >> 6) & 7;
                piece.Polygon = polygonId[s];
            } else {
                n = pointCount[s];
                piece.Level = level[s];
            }
            const int first = firstPoint[s];
            if (n <= 0 || first < 0 || first + n > points)
                continue;
            piece.Points.reserve(static_cast<size_t>(n));
            for (int p = first; p < first + n; ++p)
                piece.Points.push_back({lonSW + static_cast<uint16_t>(dx[p]) * step,
                                        latSW + static_cast<uint16_t>(dy[p]) * step});
            out.Pieces.push_back(std::move(piece));
        }
    }
    return true;
}

// A point's key for joining pieces: longitude folded into 0..360, both to about a metre.
int64_t pointKey(const GeoPoint& p)
{
    double lon = std::fmod(p.Lon, 360.0);
    if (lon < 0)
        lon += 360.0;
    if (lon >= 359.999995)
        lon = 0;
    const int64_t x = std::llround(lon * 1e5), y = std::llround((p.Lat + 90.0) * 1e5);
    return x * 20000000LL + y;
}

// Appends `points` to `line`, each longitude moved by whole turns to lie within half a turn of
// the one before, so that a polygon crosses 0 and 180 degrees without a jump.
void appendContinuous(std::vector<GeoPoint>& line, const std::vector<GeoPoint>& points, size_t from)
{
    for (size_t i = from; i < points.size(); ++i) {
        GeoPoint p = points[i];
        if (!line.empty()) {
            const double previous = line.back().Lon;
            p.Lon += 360.0 * std::round((previous - p.Lon) / 360.0);
        }
        line.push_back(p);
    }
}

// Joins the pieces of every shore polygon: a piece leaves its bin where the next one enters
// the neighbouring bin.
void joinShores(BinnedPieces& binned, Coastlines& coast)
{
    std::map<int, std::vector<size_t>> byPolygon;
    for (size_t i = 0; i < binned.Pieces.size(); ++i)
        byPolygon[binned.Pieces[i].Polygon].push_back(i);
    for (auto& [polygon, pieces] : byPolygon) {
        (void)polygon;
        std::unordered_multimap<int64_t, size_t> startsAt;
        for (size_t i : pieces)
            startsAt.emplace(pointKey(binned.Pieces[i].Points.front()), i);
        std::vector<bool> used(binned.Pieces.size(), false);
        for (size_t start : pieces) {
            if (used[start])
                continue;
            ShorePolygon shape;
            shape.Level = binned.Pieces[start].Level;
            used[start] = true;
            int joined = 1;
            appendContinuous(shape.Points, binned.Pieces[start].Points, 0);
            const int64_t startKey = pointKey(shape.Points.front());
            shape.Closed = false;
            while (true) {
                const int64_t endKey = pointKey(shape.Points.back());
                if (endKey == startKey && shape.Points.size() > 2) {
                    shape.Closed = true;
                    break;
                }
                size_t next = binned.Pieces.size();
                auto [lo, hi] = startsAt.equal_range(endKey);
                for (auto it = lo; it != hi; ++it)
                    if (!used[it->second]) {
                        next = it->second;
                        break;
                    }
                if (next == binned.Pieces.size())
                    break;
                used[next] = true;
                ++joined;
                appendContinuous(shape.Points, binned.Pieces[next].Points, 1);
            }
            // A piece that stays inside its bin is a whole polygon even when its last point
            // does not repeat the first.
            if (!shape.Closed && shape.Points.size() > 2 && joined == 1) {
                const GeoPoint& a = shape.Points.front();
                const GeoPoint& b = shape.Points.back();
                shape.Closed = std::abs(a.Lon - b.Lon) < 1.0 && std::abs(a.Lat - b.Lat) < 1.0;
            }
            // Antarctica goes once round the pole: its way back runs along the pole's latitude.
            if (shape.Closed && std::abs(shape.Points.back().Lon - shape.Points.front().Lon) > 180.0) {
                const double pole = shape.Points.front().Lat < 0 ? -90.0 : 90.0;
                shape.Points.push_back({shape.Points.back().Lon, pole});
                shape.Points.push_back({shape.Points.front().Lon, pole});
            }
            // Antarctica comes twice: along its ice front (level 5, or 1) and along the grounding
            // line under the ice shelves (level 6). The map shows the ice front, as maps do.
            if (shape.Level == 6)
                continue;
            if (shape.Level == 5)
                shape.Level = 1;
            if (shape.Points.size() >= 2)
                coast.Shores.push_back(std::move(shape));
        }
    }
}

}  // namespace

std::string CoastlineDataFolder() { return "/usr/share/gmt-gshhg"; }

bool ReadCoastlines(char resolution, Coastlines& coast, std::string& error)
{
    coast = Coastlines();
    const std::string folder = CoastlineDataFolder() + "/";
    BinnedPieces shores, borders;
    if (!readBinned(folder + "binned_GSHHS_" + resolution + ".nc", true, shores, error))
        return false;
    joinShores(shores, coast);
    if (readBinned(folder + "binned_border_" + resolution + ".nc", false, borders, error)) {
        for (auto& piece : borders.Pieces)
            if (piece.Level == 1 && piece.Points.size() >= 2) {  // 1: national borders
                std::vector<GeoPoint> line;
                appendContinuous(line, piece.Points, 0);
                coast.Borders.push_back(std::move(line));
            }
    }
    error.clear();
    return true;
}

const Coastlines* CachedCoastlines(char resolution, std::string& error)
{
    static std::mutex guard;
    static std::map<char, std::unique_ptr<Coastlines>> cache;
    static std::map<char, std::string> failures;
    std::lock_guard<std::mutex> lock(guard);
    if (auto it = cache.find(resolution); it != cache.end())
        return it->second.get();
    if (auto it = failures.find(resolution); it != failures.end()) {
        error = it->second;
        return nullptr;
    }
    auto coast = std::make_unique<Coastlines>();
    if (!ReadCoastlines(resolution, *coast, error)) {
        failures[resolution] = error;
        return nullptr;
    }
    return (cache[resolution] = std::move(coast)).get();
}
