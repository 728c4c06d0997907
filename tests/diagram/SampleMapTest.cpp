// The map of sampling places: coordinates read and checked, places grouped and counted, pie
// areas, the projections, the coastline data joined into polygons, and tessara-cli map.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "common/TestSupport.h"
#include "data/MetadataTable.h"
#include "data/SamplingDates.h"
#include "data/TextFile.h"
#include "diagram/Coastlines.h"
#include "diagram/Dia_File.h"
#include "diagram/MapPainter.h"
#include "diagram/SampleMap.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/Traits.h"

namespace {

TEST(SampleMap, ReadsLonLatTexts)
{
    struct Case {
        const char* text;
        bool ok;
        double lon, lat;
    };
    const Case cases[] = {
        {"lon 130.83 lat -12.45", true, 130.83, -12.45},
        {"lat -12.45 lon 130.83", true, 130.83, -12.45},
        {"Lon: 2.35, Lat=48.86", true, 2.35, 48.86},
        {"longitude -77 latitude +12.5", true, -77, 12.5},
        {"lon 5", false, 0, 0},
        {"lon abc lat 3", false, 0, 0},
        {"colonel 4 lat 3", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        double lon = 0, lat = 0;
        EXPECT_EQ(ParseLonLatText(c.text, lon, lat), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(lon, c.lon) << c.text;
            EXPECT_DOUBLE_EQ(lat, c.lat) << c.text;
        }
    }
}

// The network of the fixture: Darwin1 and Darwin2 identical (one node), Paris1 of frequency 2,
// Paris2 at the same point written otherwise, Polar at latitude 95, Nowhere without coordinates,
// Lima with its longitude and latitude in two information texts.
class PlacesNetwork : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string rdf = dir.file("places.rdf");
        WriteFileBytes(rdf, ReadFileBytes(FixturePath("map/places.rdf")));
        out = dir.file("places.out");
        const CommandResult r = RunCommand("'" + CliPath() + "' mj '" + rdf + "' -o '" + out + "' --yes");
        ASSERT_EQ(r.status, 0) << r.err;
        diagram.LoadResultFile(out);
        ASSERT_GT(diagram.TaxonCount(), 0);
    }
    const MapPlace* placeAt(const SampleMap& map, double lon, double lat)
    {
        for (const auto& p : map.Places)
            if (std::abs(p.Lon - lon) < 1e-9 && std::abs(p.Lat - lat) < 1e-9)
                return &p;
        return nullptr;
    }
    TempDir dir;
    std::string out;
    TNetwork_Diagramm diagram;
};

TEST_F(PlacesNetwork, GroupsSamplesByPlaceFromInformationTexts)
{
    SampleMap map;
    ASSERT_EQ(BuildSampleMap(diagram, MapSource(), map), "");
    ASSERT_EQ(map.Places.size(), 3u);
    const MapPlace* darwin = placeAt(map, 130.83, -12.45);
    const MapPlace* paris = placeAt(map, 2.35, 48.86);
    ASSERT_TRUE(darwin && paris);
    EXPECT_EQ(darwin->Samples, 2);
    EXPECT_EQ(paris->Samples, 3);  // Paris1 counts twice
    EXPECT_EQ(map.SamplesPlaced, 6);
    // The merged Darwin sequences are one haplotype, one node; Paris holds two.
    EXPECT_EQ(darwin->Nodes.size(), 1u);
    EXPECT_EQ(paris->Nodes.size(), 2u);
    EXPECT_EQ(diagram.Taxon(darwin->Nodes[0]).DisplayName.substr(0, 6), "Darwin");
    // Slices by haplotype: each place's counts add up to its samples.
    for (const auto& p : map.Places) {
        int sum = 0;
        for (int c : p.Counts)
            sum += c;
        EXPECT_EQ(sum, p.Samples) << p.Name;
    }
    // Invalid coordinates are reported by name and nothing is put at 0,0.
    ASSERT_EQ(map.Problems.size(), 2u);
    EXPECT_NE(map.Problems[0].find("Polar: latitude 95 is out of range"), std::string::npos) << map.Problems[0];
    EXPECT_NE(map.Problems[1].find("Nowhere: no coordinates"), std::string::npos) << map.Problems[1];
    EXPECT_EQ(placeAt(map, 0, 0), nullptr);
    EXPECT_NE(SampleMapProblemsMessage(map).find("2 samples were left off the map"), std::string::npos);
}

TEST_F(PlacesNetwork, TableColumnsGivePlacesGroupsAndErrors)
{
    MetadataTable table;
    ASSERT_EQ(ParseMetadataTable("strain\tlat\tlon\tsite\tclade\n"
                                 "Darwin1\t-12.45\t130.83\tNT\tA\n"
                                 "Darwin2\t-12.40\t130.90\tNT\tB\n"
                                 "Paris1\t48.86\t2.35\tIDF\tA\n"
                                 "Paris2\t\t\tIDF\t\n"
                                 "Polar\t12\t200\tX\tB\n"
                                 "Lima\tnorth\t-77\tLIM\tB\n",
                                 table),
              "");
    MapSource source;
    source.Table = &table;
    source.LatColumn = "lat";
    source.LonColumn = "LON";  // letter case does not matter
    source.PlaceColumn = "site";
    source.GroupColumn = "clade";
    SampleMap map;
    ASSERT_EQ(BuildSampleMap(diagram, source, map), "");
    // Places by the site column: NT takes its first coordinates; Paris2 has none of its own
    // but belongs to IDF.
    ASSERT_EQ(map.Places.size(), 2u);
    EXPECT_EQ(map.Places[0].Name, "NT");
    EXPECT_DOUBLE_EQ(map.Places[0].Lat, -12.45);
    EXPECT_EQ(map.Places[0].Samples, 2);
    EXPECT_EQ(map.Places[1].Name, "IDF");
    EXPECT_EQ(map.Places[1].Samples, 3);
    // Groups in table order, then the samples without one.
    ASSERT_EQ(map.Categories.size(), 3u);
    EXPECT_EQ(map.Categories[0].Label, "A");
    EXPECT_EQ(map.Categories[1].Label, "B");
    EXPECT_EQ(map.Categories[2].Label, "no trait");
    EXPECT_EQ(map.Places[0].Counts, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(map.Places[1].Counts, (std::vector<int>{2, 0, 1}));
    const std::string message = SampleMapProblemsMessage(map);
    EXPECT_NE(message.find("Polar: longitude 200 is out of range"), std::string::npos) << message;
    EXPECT_NE(message.find("Lima: latitude \"north\" is not a number"), std::string::npos) << message;
    EXPECT_NE(message.find("Nowhere: not in the metadata table"), std::string::npos) << message;

    source.GroupColumn = "lineage";
    const std::string refusal = BuildSampleMap(diagram, source, map);
    EXPECT_NE(refusal.find("no group column \"lineage\""), std::string::npos) << refusal;
}

TEST(SampleMap, PieAreasFollowSamplesAndPiesDoNotOverlap)
{
    // Forty places on almost one point, one large: all pies must part, stay in the frame and
    // keep areas proportional to their samples.
    SampleMap map;
    map.Categories.push_back({"a", 0, 0, {}});
    for (int i = 0; i < 40; ++i) {
        MapPlace p;
        p.Name = std::to_string(i);
        p.Lon = 10 + (i % 5) * 0.001;
        p.Lat = 50 + (i / 5) * 0.001;
        p.Samples = i == 0 ? 100 : 1 + i % 4;
        p.Counts = {p.Samples};
        map.Places.push_back(p);
    }
    map.Places.push_back({"far", 30, 60, 25, {25}, {}});
    const MapProjection pr = ChooseProjection(map, 0, 0, 800, 600);
    EXPECT_FALSE(pr.World);
    PlacePies(map, pr, 30);
    const MapPlace& big = map.Places[0];
    EXPECT_DOUBLE_EQ(big.Radius, 30);
    for (const auto& p : map.Places) {
        EXPECT_NEAR(p.Radius * p.Radius / (big.Radius * big.Radius), p.Samples / 100.0, 1e-12) << p.Name;
        EXPECT_GE(p.X - p.Radius, -1e-9);
        EXPECT_LE(p.X + p.Radius, 800 + 1e-9);
        EXPECT_GE(p.Y - p.Radius, -1e-9);
        EXPECT_LE(p.Y + p.Radius, 600 + 1e-9);
    }
    int moved = 0;
    for (size_t i = 0; i < map.Places.size(); ++i) {
        moved += map.Places[i].Moved();
        for (size_t j = i + 1; j < map.Places.size(); ++j) {
            const auto& a = map.Places[i];
            const auto& b = map.Places[j];
            EXPECT_GE(std::hypot(a.X - b.X, a.Y - b.Y), a.Radius + b.Radius - 1e-6) << a.Name << " " << b.Name;
        }
    }
    EXPECT_GE(moved, 39);
    // The far place had room and stays on its point; a click there finds it.
    const MapPlace& far = map.Places.back();
    EXPECT_FALSE(far.Moved());
    EXPECT_EQ(PlaceAt(map, far.AnchorX + 1, far.AnchorY), 40);
}

TEST(SampleMap, CrowdedPiesShrinkAlike)
{
    // 300 places of 10 to 40 samples on a 400 x 300 frame: pies of 30 pixels would cover it
    // many times over; they shrink to a third of it, keeping their proportions.
    SampleMap map;
    map.Categories.push_back({"a", 0, 0, {}});
    for (int i = 0; i < 300; ++i)
        map.Places.push_back({std::to_string(i), 5 + (i % 20) * 0.5, 45 + (i / 20) * 0.5, 10 + 10 * (i % 4), {1}, {}});
    const MapProjection pr = ChooseProjection(map, 0, 0, 400, 300);
    PlacePies(map, pr, 30);
    double area = 0, largest = 0;
    for (const auto& p : map.Places) {
        area += 3.14159265358979323846 * p.Radius * p.Radius;
        largest = std::max(largest, p.Radius);
    }
    EXPECT_LT(largest, 30);
    EXPECT_NEAR(area, 400 * 300 / 3.0, 1e-6 * area);
    for (const auto& p : map.Places)
        EXPECT_NEAR(p.Radius / largest, std::sqrt(p.Samples / 40.0), 1e-12);
}

TEST(MapProjection, EqualEarthForTheWorld)
{
    SampleMap map;
    map.Places.push_back({"a", -100, 40, 1, {1}, {}});
    map.Places.push_back({"b", 20, 50, 1, {1}, {}});
    map.Places.push_back({"c", 120, -30, 1, {1}, {}});
    const MapProjection pr = ChooseProjection(map, 0, 0, 1000, 500);
    ASSERT_TRUE(pr.World);
    EXPECT_EQ(pr.CentralLon, 0);
    // The projection's published extent: x up to 2.70663 at the equator, y up to 1.31736.
    double x = 0, y = 0;
    pr.Raw(180, 0, x, y);
    EXPECT_NEAR(x, 2.706629, 1e-5);
    EXPECT_NEAR(y, 0, 1e-12);
    pr.Raw(0, 90, x, y);
    EXPECT_NEAR(y, 1.317363, 1e-5);
    // Equal area: a one-degree cell at 60 degrees north covers the share of the sphere it has.
    auto cellArea = [&](double lat) {
        double x0, y0, x1, y1, x2, y2, x3, y3;
        pr.Raw(0, lat, x0, y0);
        pr.Raw(1, lat, x1, y1);
        pr.Raw(1, lat + 1, x2, y2);
        pr.Raw(0, lat + 1, x3, y3);
        return 0.5 * std::abs((x0 * y1 - x1 * y0) + (x1 * y2 - x2 * y1) + (x2 * y3 - x3 * y2) + (x3 * y0 - x0 * y3));
    };
    const double d = 3.14159265358979323846 / 180;
    EXPECT_NEAR(cellArea(60) / cellArea(0), (std::sin(61 * d) - std::sin(60 * d)) / std::sin(1 * d), 1e-3);
    // The map fits the frame and keeps north up.
    double px, py, qx, qy;
    pr.Project(-180, 0, px, py);
    pr.Project(180, 0, qx, qy);
    EXPECT_NEAR(px, 0, 1e-6);
    EXPECT_NEAR(qx, 1000, 1e-6);
    pr.Project(0, 90, px, py);
    EXPECT_GE(py, -1e-6);
    EXPECT_LT(py, 250);
}

TEST(MapProjection, RegionAcrossTheAntimeridian)
{
    // Fiji and Samoa: 20 degrees apart across 180, a region of the Pacific, not the world.
    SampleMap map;
    map.Places.push_back({"Suva", 178.44, -18.14, 1, {1}, {}});
    map.Places.push_back({"Apia", -171.76, -13.83, 1, {1}, {}});
    const MapProjection pr = ChooseProjection(map, 0, 0, 600, 400);
    ASSERT_FALSE(pr.World);
    EXPECT_GT(pr.CentralLon, 178);
    EXPECT_LT(pr.CentralLon, 189);
    PlacePies(map, pr, 10);
    const MapPlace& suva = map.Places[0];
    const MapPlace& apia = map.Places[1];
    EXPECT_LT(suva.AnchorX, apia.AnchorX);  // Samoa lies east of Fiji
    EXPECT_GT(suva.AnchorY, apia.AnchorY);  // and north of it
    for (const auto& p : map.Places) {
        EXPECT_GT(p.AnchorX, 0);
        EXPECT_LT(p.AnchorX, 600);
    }
    // Equirectangular at the middle latitude: a degree east is cos(lat0) of a degree north.
    double x0, y0, x1, y1, x2, y2;
    pr.Raw(180, -16, x0, y0);
    pr.Raw(181, -16, x1, y1);
    pr.Raw(180, -15, x2, y2);
    EXPECT_NEAR((x1 - x0) / (y2 - y0), std::cos(pr.StandardLat * 3.14159265358979323846 / 180), 1e-12);
}

bool inside(const std::vector<GeoPoint>& poly, double lon, double lat)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const GeoPoint& a = poly[i];
        const GeoPoint& b = poly[j];
        if ((a.Lat > lat) != (b.Lat > lat) && lon < (b.Lon - a.Lon) * (lat - a.Lat) / (b.Lat - a.Lat) + a.Lon)
            in = !in;
    }
    return in;
}

// How many land polygons (level 1) hold the point, at any whole turn of longitude.
int landAround(const Coastlines& coast, double lon, double lat)
{
    int n = 0;
    for (const auto& shore : coast.Shores)
        if (shore.Level == 1 && shore.Closed)
            for (int k = -1; k <= 1; ++k)
                n += inside(shore.Points, lon + 360 * k, lat);
    return n;
}

TEST(Coastlines, PiecesJoinIntoLandPolygons)
{
    Coastlines coast;
    std::string error;
    ASSERT_TRUE(ReadCoastlines('c', coast, error)) << error;
    ASSERT_FALSE(coast.Shores.empty());
    EXPECT_FALSE(coast.Borders.empty());
    int open = 0;
    for (const auto& s : coast.Shores)
        open += !s.Closed;
    EXPECT_EQ(open, 0);
    // Points on land lie in exactly one land polygon, points at sea in none: Eurasia crosses
    // the bins' 0 meridian and Antarctica goes round the pole.
    struct Point {
        const char* name;
        double lon, lat;
        int land;
    } points[] = {{"Kassel", 9.5, 51.3, 1},        {"London", -0.1, 51.5, 1},    {"Chukotka", 175, 66, 1},
                  {"Mid-Atlantic", -30, 40, 0},     {"Pacific", -150, 0, 0},      {"Antarctica", 40, -85, 1},
                  {"Darwin", 131.5, -13, 1},        {"Bay of Biscay", -5, 45.5, 0}};
    for (const auto& p : points)
        EXPECT_EQ(landAround(coast, p.lon, p.lat), p.land) << p.name;

    // A missing resolution is a message, not a crash.
    Coastlines none;
    EXPECT_FALSE(ReadCoastlines('x', none, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(PlacesNetwork, CommandLineDrawsTheMapAndNamesWhatItLeftOff)
{
    const std::string png = dir.file("places.png");
    const std::string cli = "'" + CliPath() + "' map ";
    CommandResult r = RunCommand(cli + "'" + out + "' -o '" + png + "' --size 800x500");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Polar: latitude 95 is out of range"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("6 samples in 3 places"), std::string::npos) << r.err;
    const QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), 800);
    // Land and sea are painted: both light colours are there.
    bool land = false, sea = false;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) {
            const QRgb c = image.pixel(x, y);
            land = land || c == qRgb(0xF4, 0xF1, 0xEA);
            sea = sea || c == qRgb(0xE6, 0xF0, 0xF7);
        }
    EXPECT_TRUE(land);
    EXPECT_TRUE(sea);
    // The SVG drawing shows what the bitmap shows: nothing of the land beyond the world's edge.
    const std::string svg = dir.file("places.svg");
    r = RunCommand(cli + "'" + out + "' -o '" + svg + "' --size 800x500");
    ASSERT_EQ(r.status, 0) << r.err;
    QSvgRenderer renderer(QString::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid());
    QImage drawn(800, 500, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter painter(&drawn);
        renderer.render(&painter);
    }
    const QImage bitmap = image.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 800; ++x) {
            const QRgb a = drawn.pixel(x, y), b = bitmap.pixel(x, y);
            differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60;
        }
    EXPECT_LT(differing, 800 * 500 / 200) << "pixels that differ between the SVG and the PNG";
    // An existing picture is kept without --yes.
    r = RunCommand(cli + "'" + out + "' -o '" + png + "'");
    EXPECT_EQ(r.status, 1);

    // Refusals: a column the table lacks (1), coordinates columns without a table (2).
    const std::string meta = dir.file("meta.csv");
    WriteFileBytes(meta, "name,latitude,longitude\nDarwin1,-12,130\n");
    r = RunCommand(cli + "'" + out + "' --traits '" + meta + "' --lat lat --lon longitude -o '" + dir.file("x.png") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no latitude column \"lat\""), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir.file("x.png")));
    r = RunCommand(cli + "'" + out + "' --lat latitude -o '" + dir.file("x.png") + "'");
    EXPECT_EQ(r.status, 2);
}

// Sampling dates of the places network: Darwin1 and Darwin2 (one node) at Darwin, Paris1
// (frequency 2) and the undated Paris2 at Paris, Lima alone.
class DatedPlaces : public PlacesNetwork {
protected:
    void SetUp() override
    {
        PlacesNetwork::SetUp();
        ASSERT_EQ(ParseMetadataTable("strain\tlat\tlon\tdate\tclade\n"
                                     "Darwin1\t-12.45\t130.83\t2021-01-10\tA\n"
                                     "Darwin2\t-12.45\t130.83\t2021-03\tB\n"
                                     "Paris1\t48.86\t2.35\t2021-02-20\tA\n"
                                     "Paris2\t48.86\t2.35\t?\tB\n"
                                     "Lima\t-12.05\t-77.04\t2022-05-02\tB\n",
                                     table),
                  "");
        source.Table = &table;
        source.LatColumn = "lat";
        source.LonColumn = "lon";
        source.GroupColumn = "date";
    }
    const MapPlace& place(const SampleMap& map, const std::string& name)
    {
        static const MapPlace none;
        for (const auto& p : map.Places)
            if ((name == "Darwin" && p.Lon > 100) || (name == "Paris" && std::abs(p.Lon - 2.35) < 1e-9) ||
                (name == "Lima" && p.Lon < -70))
                return p;
        ADD_FAILURE() << "no place " << name;
        return none;
    }
    MetadataTable table;
    MapSource source;
};

TEST_F(DatedPlaces, PeriodsSliceThePiesInTimeOrder)
{
    source.Dates = TraitColumnChoice::Dates::Month;
    SampleMap map;
    ASSERT_EQ(BuildSampleMap(diagram, source, map), "");
    std::vector<std::string> labels;
    for (const auto& c : map.Categories)
        labels.push_back(c.Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"2021-01", "2021-02", "2021-03", "2022-05", "no trait"}));
    // Coloured as the network's pies of the same periods.
    EXPECT_EQ(map.Categories[1].Color, TraitGroupStyle(1).Color);
    EXPECT_EQ(place(map, "Darwin").Counts, (std::vector<int>{1, 0, 1, 0, 0}));
    EXPECT_EQ(place(map, "Paris").Counts, (std::vector<int>{0, 2, 0, 0, 1}));
    EXPECT_EQ(place(map, "Lima").Counts, (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_NE(map.DateMessage.find("1 row"), std::string::npos) << map.DateMessage;  // "2021-03" taken as its middle
    EXPECT_EQ(MapLegendTitle(source), "Sampling month");

    source.Dates = TraitColumnChoice::Dates::Year;
    ASSERT_EQ(BuildSampleMap(diagram, source, map), "");
    EXPECT_EQ(place(map, "Darwin").Counts, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(map.Categories[1].Label, "2022");
}

TEST_F(DatedPlaces, EachPlaceTakesTheColourOfItsMedianDate)
{
    source.Dates = TraitColumnChoice::Dates::Ramp;
    SampleMap map;
    ASSERT_EQ(BuildSampleMap(diagram, source, map), "");
    EXPECT_TRUE(map.TimeRamp);
    const double first = ParseSamplingDate("2021-01-10")->Year, last = ParseSamplingDate("2022-05-02")->Year;
    auto categoryOf = [&](const MapPlace& p) {
        // One slice for the dated samples, besides "no trait".
        int slices = 0;
        size_t dated = map.Categories.size();
        for (size_t k = 0; k < p.Counts.size(); ++k)
            if (p.Counts[k] > 0) {
                ++slices;
                if (map.Categories[k].Label != "no trait")
                    dated = k;
            }
        EXPECT_LE(slices, 2) << p.Name;
        return dated < map.Categories.size() ? map.Categories[dated] : MapCategory();
    };
    // Two dates at Darwin: between them. Paris: its one dated sequence (two samples), the
    // undated one as "no trait". The ramp runs over the column's first to last date.
    const double darwin = (first + ParseSamplingDate("2021-03")->Year) / 2;
    EXPECT_EQ(categoryOf(place(map, "Darwin")).Label, FormatDay(darwin));
    EXPECT_EQ(categoryOf(place(map, "Darwin")).Color, TimeRampColor((darwin - first) / (last - first)));
    EXPECT_EQ(categoryOf(place(map, "Paris")).Label, "2021-02-20");
    EXPECT_EQ(place(map, "Paris").Counts[map.Categories.size() - 1], 1);
    EXPECT_EQ(map.Categories.back().Label, "no trait");
    EXPECT_EQ(categoryOf(place(map, "Lima")).Color, TimeRampColor(1));
    ASSERT_EQ(map.RampColors.size(), 5u);
    EXPECT_EQ(map.RampColors.front(), TimeRampColor(0));
    EXPECT_EQ(map.RampLabels.front(), "2021-01-10");
}

TEST_F(DatedPlaces, TimeWindowLeavesOffAndCountsTheSamplesOutsideIt)
{
    source.Dates = TraitColumnChoice::Dates::Ramp;
    source.Windowed = true;
    ASSERT_TRUE(ParseWindowBound("2021-02", false, source.From));
    ASSERT_TRUE(ParseWindowBound("2021-03", true, source.To));
    SampleMap map;
    ASSERT_EQ(BuildSampleMap(diagram, source, map), "");
    // Darwin1 (January) and Lima are outside, Paris2 has no date; Darwin2 (March, a month's
    // middle) and Paris1 (two samples) are in.
    ASSERT_EQ(map.Places.size(), 2u);
    EXPECT_EQ(place(map, "Darwin").Samples, 1);
    EXPECT_EQ(place(map, "Paris").Samples, 2);
    EXPECT_EQ(map.OutsideWindow, 3);
    EXPECT_EQ(map.UndatedOutsideWindow, 1);
    EXPECT_EQ(SampleMapWindowMessage(map, source),
              "3 samples outside the time window 2021-02-01 to 2021-03-31 were left off the map (1 of them "
              "without a date).");
    // The ramp keeps the whole column's dates and the pies the scale of all dates (Paris's
    // three samples), so that maps of successive windows agree.
    EXPECT_EQ(map.RampLabels.front(), "2021-01-10");
    EXPECT_EQ(map.LargestPlace(), 3);
    // ... and the area of all dates: Lima, outside the window, is still on the map's frame.
    const MapProjection pr = ChooseProjection(map, 0, 0, 800, 500);
    EXPECT_LE(pr.LonMin, -77.04);
    EXPECT_GE(pr.LonMax, 130.83);

    // The window may use another column's dates while the pies show haplotypes.
    source.Dates = TraitColumnChoice::Dates::None;
    source.GroupColumn.clear();
    source.DateColumn = "date";
    source.From = -1e9;
    ASSERT_EQ(BuildSampleMap(diagram, source, map), "");
    EXPECT_FALSE(map.ByGroup);
    EXPECT_EQ(map.SamplesPlaced, 4);
    EXPECT_EQ(MapWindowText(source), "until 2021-03-31");
    // The dates a window can move over are those of all samples, whatever the window holds.
    EXPECT_EQ(map.DatedFirst, ParseSamplingDate("2021-01-10")->Year);
    EXPECT_EQ(map.DatedLast, ParseSamplingDate("2022-05-02")->Year);
    // Each haplotype keeps the colour it has on the map of all dates, though the window holds
    // other numbers of them, so that a series of windows reads alike.
    MapSource all = source;
    all.Windowed = false;
    SampleMap whole;
    ASSERT_EQ(BuildSampleMap(diagram, all, whole), "");
    ASSERT_EQ(map.Categories.size(), whole.Categories.size());
    for (size_t k = 0; k < whole.Categories.size(); ++k) {
        EXPECT_EQ(map.Categories[k].Label, whole.Categories[k].Label);
        EXPECT_EQ(map.Categories[k].Color, whole.Categories[k].Color);
    }
}

TEST_F(DatedPlaces, RefusesColumnsWithoutDatesAndEmptyWindows)
{
    struct Case {
        const char* group;
        TraitColumnChoice::Dates dates;
        const char* dateColumn;
        const char* from;
        const char* to;
        const char* message;
    };
    using D = TraitColumnChoice::Dates;
    const Case cases[] = {
        {"clade", D::Ramp, "", nullptr, nullptr, "The column \"clade\" holds no date."},
        {"clade", D::Quarter, "", nullptr, nullptr, "The column \"clade\" holds no date."},
        {"date", D::None, "", "2021", "2021", "A time window needs a column of sampling dates."},
        {"", D::None, "clade", "2021", "2021", "The column \"clade\" holds no date."},
        {"date", D::Ramp, "", "2023", "2024",
         "No sample with coordinates was sampled in the time window 2023-01-01 to 2024-12-31 (6 samples lie outside "
         "the window, 1 of them without a date)."},
        {"date", D::Ramp, "", "2022", "2021-06", "The time window ends (2021-06-30) before it begins (2022-01-01)."},
    };
    for (const Case& c : cases) {
        MapSource s = source;
        s.GroupColumn = c.group;
        s.Dates = c.dates;
        s.DateColumn = c.dateColumn;
        if (c.from) {
            s.Windowed = true;
            ASSERT_TRUE(ParseWindowBound(c.from, false, s.From));
            ASSERT_TRUE(ParseWindowBound(c.to, true, s.To));
        }
        SampleMap map;
        EXPECT_EQ(BuildSampleMap(diagram, s, map), c.message) << c.group << " " << (c.from ? c.from : "");
    }
}

TEST(SampleMap, WindowBoundsCoverWholeMonthsAndYears)
{
    struct Case {
        const char* text;
        bool end;
        double year;
    };
    const Case cases[] = {
        {"2021", false, DecimalYear(2021, 1, 1)},       {"2021", true, DecimalYear(2021, 12, 31)},
        {"2024-02", true, DecimalYear(2024, 2, 29)},    {"2023-02", true, DecimalYear(2023, 2, 28)},
        {"2021-03-05", true, DecimalYear(2021, 3, 5)},  {"2021-03-XX", false, DecimalYear(2021, 3, 1)},
        {" 2021.5 ", false, 2021.5},
    };
    for (const Case& c : cases) {
        double year = 0;
        ASSERT_TRUE(ParseWindowBound(c.text, c.end, year)) << c.text;
        EXPECT_DOUBLE_EQ(year, c.year) << c.text;
    }
    double year = 0;
    EXPECT_FALSE(ParseWindowBound("soon", false, year));
    EXPECT_FALSE(ParseWindowBound("2021-13", false, year));
}

TEST(SampleMap, CommandLineMapsTheDatesOfTheInformationTexts)
{
    // The pandemic influenza set carries its sampling dates in the information texts.
    TempDir dir;
    const std::string out = dir.file("pd.out");
    CommandResult r = RunCommand("'" + CliPath() + "' mj '" + DataPath("real/pdH1N1_HA.rdf") + "' -o '" + out + "' --yes");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string cli = "'" + CliPath() + "' map '" + out + "' --size 600x400 ";
    auto countBefore = [](const std::string& text, const std::string& words) {
        const size_t at = text.find(words);
        if (at == std::string::npos)
            return -1;
        size_t start = text.rfind('\n', at);
        start = start == std::string::npos ? 0 : start + 1;
        return std::stoi(text.substr(start, at - start));
    };
    r = RunCommand(cli + "--column 'Group 1' --period month -o '" + dir.file("m.png") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const int all = countBefore(r.err, " samples in ");
    EXPECT_GT(all, 400) << r.err;
    r = RunCommand(cli + "--column 'Group 1' --time --from 2009-05 --to 2009-06 -o '" + dir.file("w.png") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const int outside = countBefore(r.err, " samples outside the time window 2009-05-01 to 2009-06-30");
    const int inside = countBefore(r.err, " samples in ");
    EXPECT_GT(outside, 0) << r.err;
    EXPECT_GT(inside, 0) << r.err;
    EXPECT_EQ(outside + inside, all) << r.err;

    struct Case {
        const char* arguments;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--column Geography --time", 1, "holds no date"},
        {"--column 'Group 1' --time --from 2015", 1, "No sample with coordinates was sampled"},
        {"--column 'Group 1' --period week", 2, "--period needs month, quarter or year"},
        {"--time", 2, "--time and --period need --column"},
        {"--from 2009", 2, "--from and --to need the column of sampling dates"},
        {"--date 'Group 1' --from someday", 2, "--from needs a date"},
    };
    for (const Case& c : cases) {
        const std::string png = dir.file("refused.png");
        r = RunCommand(cli + c.arguments + " -o '" + png + "'");
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.arguments << "\n" << r.err;
        EXPECT_FALSE(FileExists(png)) << c.arguments;
    }
}

}  // namespace
