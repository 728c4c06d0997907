/*
 * Gathers the sampled sequences of a network diagram into places on a map, counts each place's
 * samples by category, and lays the places out as pies in a frame. BuildSampleMap comes first and
 * fills a SampleMap from a metadata table or, without one, from the information texts of the taxa.
 * ChooseProjection then derives the map area from its places and extent points, PlacePies writes
 * anchors, positions and radii into the places, and PlaceAt searches those results for a point.
 * Errors that stop the build are returned as text, with empty text for success, while single
 * samples that cannot be placed are listed in Problems.
 */
#include "diagram/SampleMap.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

#include "data/SamplingDates.h"
#include "data/TextFile.h"
#include "data/TraitTable.h"
#include "diagram/Traits.h"

const char* const OtherHaplotypesLabel = "other haplotypes";

namespace {

constexpr double Pi = 3.14159265358979323846;

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// A decimal number filling the whole text (blanks around it allowed).
bool parseNumber(const std::string& text, double& value)
{
    const std::string t = trim(text);
    if (t.empty())
        return false;
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), value);
    // The end check refuses text with a remainder such as "12.5N", and isfinite refuses "inf" and
    // "nan", which from_chars reads as numbers.
    return error == std::errc() && end == t.data() + t.size() && std::isfinite(value);
}

// "-12.45" formatted as short as it reads: up to 4 decimals, trailing zeros dropped.
std::string degrees(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string s = buffer;
    // The decimal point stops this loop, so zeros of the whole part survive: 10 becomes "10.0000",
    // then "10.", then "10".
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.00001 prints as "-0.0000" and shrinks to "-0". It must read
    // "0", because these texts also serve as place keys and would otherwise split one place in
    // two.
    return s == "-0" ? "0" : s;
}

// A reason why coordinates cannot be used, or empty.
std::string checkCoordinates(bool haveLat, double lat, bool haveLon, double lon, const std::string& latText,
                             const std::string& lonText)
{
    // Two blank fields get one message of their own before either is examined alone. The order
    // matters further down too: the range tests read lat and lon, which mean something only once
    // both are known to be numbers.
    if (!haveLat && !haveLon && trim(latText).empty() && trim(lonText).empty())
        return "no coordinates";
    if (!haveLat)
        return trim(latText).empty() ? "no latitude" : "latitude \"" + trim(latText) + "\" is not a number";
    if (!haveLon)
        return trim(lonText).empty() ? "no longitude" : "longitude \"" + trim(lonText) + "\" is not a number";
    if (lat < -90 || lat > 90)
        return "latitude " + degrees(lat) + " is out of range (-90 to 90)";
    if (lon < -180 || lon > 180)
        return "longitude " + degrees(lon) + " is out of range (-180 to 180)";
    return {};
}

// One or more individuals found at one spot. Node is the 1-based taxon index of the node they are
// drawn in, and Lat and Lon are both NAN while the coordinates must still come from other rows of
// the same Place.
struct Sample {
    std::string Name;
    int Node = 0;
    int Individuals = 1;
    double Lon = 0, Lat = 0;
    std::string Place, Group;
    std::string Key;  // its row's name in a table of traits read from a column
};

// A column read as traits are (the network's parsing of dates and periods, its order of
// groups), with each row's group found by the row's name.
struct ColumnGroups {
    TraitTable Table;
    std::unordered_map<std::string, size_t> RowOf;

    // The group of the row named `key`, or -1 (no row, or no value).
    int GroupOf(const std::string& key) const
    {
        // The first group with a positive count is taken, so a row counted in several groups still
        // yields a single one.
        const auto it = RowOf.find(key);
        if (it == RowOf.end())
            return -1;
        const auto& counts = Table.Rows[it->second].Counts;
        for (size_t g = 0; g < counts.size(); ++g)
            if (counts[g] > 0)
                return static_cast<int>(g);
        return -1;
    }
    double YearOf(const std::string& key) const
    {
        const int g = GroupOf(key);
        // NAN stands for "no date". The bounds test covers tables whose GroupYears is shorter than
        // their list of groups.
        return g < 0 || static_cast<size_t>(g) >= Table.GroupYears.size() ? NAN : Table.GroupYears[static_cast<size_t>(g)];
    }
};

}  // namespace

// Scans for words and reads the number that follows each. In "lon 2.35 lat 48.86" the word "lon"
// ends at index 3, its number spans 4 to 8, and the scan resumes at 8 to find "lat". A later value
// replaces an earlier one. It returns true only when both were found, but lon or lat may have been
// written even when it returns false.
bool ParseLonLatText(const std::string& text, double& lon, double& lat)
{
    bool haveLon = false, haveLat = false;
    const std::string t = ToLowerCase(text);
    size_t i = 0;
    while (i < t.size()) {
        if (!std::isalpha(static_cast<unsigned char>(t[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < t.size() && std::isalpha(static_cast<unsigned char>(t[j])))
            ++j;
        // Whole runs of letters are compared, so "flat 5" is not taken for a latitude.
        const std::string word = t.substr(i, j - i);
        size_t k = j;
        while (k < t.size() && (t[k] == ' ' || t[k] == ':' || t[k] == '=' || t[k] == '\t'))
            ++k;
        size_t e = k;
        while (e < t.size() && (std::isdigit(static_cast<unsigned char>(t[e])) || t[e] == '.' || t[e] == '-' ||
                                t[e] == '+' || t[e] == 'e'))
            ++e;
        double value = 0;
        const bool number = e > k && parseNumber(t.substr(k, e - k), value);
        if (number && (word == "lon" || word == "long" || word == "longitude" || word == "lng")) {
            lon = value;
            haveLon = true;
        } else if (number && (word == "lat" || word == "latitude")) {
            lat = value;
            haveLat = true;
        }
        // After a number the scan skips past it. After a word without one it resumes right behind
        // the word, so that the next word is still seen.
        i = number ? e : j;
    }
    return haveLon && haveLat;
}

// Tells whether the pie was pushed away from its true point by more than half a unit of the frame,
// so that rounding does not count as a move.
bool MapPlace::Moved() const { return std::hypot(X - AnchorX, Y - AnchorY) > 0.5; }

int SampleMap::LargestPlace() const
{
    // Starting from ScaleSamples keeps the scale of a windowed map: if a place has 40 samples over
    // all dates but 5 in the window, 40 is still the largest.
    int largest = ScaleSamples;
    for (const auto& p : Places)
        largest = std::max(largest, p.Samples);
    return largest;
}

// Works in stages: resolve the columns, read groups and dates, collect samples, apply the time
// window, merge samples into places, assign categories, and count. The map is cleared first and
// may be partly filled when an error text is returned, so callers should use it only after an
// empty result.
std::string BuildSampleMap(const TNetwork_Diagramm& d, const MapSource& source, SampleMap& map)
{
    map = SampleMap();
    const MetadataTable* table = source.Table;
    int latColumn = MetadataTable::NoColumn, lonColumn = MetadataTable::NoColumn;
    int groupColumn = MetadataTable::NoColumn, placeColumn = MetadataTable::NoColumn;
    if (table) {
        auto column = [&](const std::string& name, int& index, const char* what) -> std::string {
            if (name.empty())
                return {};
            // The index is set through the reference, while an empty name leaves it at NoColumn,
            // which later stages read as "not asked for".
            index = table->ColumnIndex(name);
            if (index == MetadataTable::NoColumn)
                return std::string("The metadata table has no ") + what + " column \"" + name +
                       "\"; its columns are " + table->ColumnList() + ".";
            return {};
        };
        if (source.LatColumn.empty() || source.LonColumn.empty())
            return "A map from a metadata table needs its latitude and longitude columns.";
        // The list looks up the four columns in order before the loop starts, and the first error
        // in that order is the one reported.
        for (const std::string& e : {column(source.LatColumn, latColumn, "latitude"),
                                     column(source.LonColumn, lonColumn, "longitude"),
                                     column(source.GroupColumn, groupColumn, "group"),
                                     column(source.PlaceColumn, placeColumn, "place")})
            if (!e.empty())
                return e;
    } else if (!source.PlaceColumn.empty()) {
        return "A place column needs a metadata table.";
    }

    // Dates, and groups of the information texts, are read as the network's traits are, so
    // that periods, their order and colours, and the ramp agree with the network's pies.
    using Dates = TraitColumnChoice::Dates;
    // Groups take one of two routes. Information texts and dates go through the trait reader,
    // while a table column without dates is used as plain text further down, by way of
    // groupColumn.
    const bool groupsAsTraits = !source.GroupColumn.empty() && (!table || source.Dates != Dates::None);
    std::string dateColumn = source.DateColumn;
    // When the groups are themselves dates and no date column is named, the window uses the same
    // column.
    if (dateColumn.empty() && source.Dates != Dates::None)
        dateColumn = source.GroupColumn;
    if (source.Windowed && dateColumn.empty())
        return "A time window needs a column of sampling dates.";
    // Equal bounds pass, which gives a window of a single point in time.
    if (source.Windowed && source.From > source.To)
        return "The time window ends (" + FormatDay(source.To) + ") before it begins (" + FormatDay(source.From) + ").";
    MetadataTable information;
    if (!table && (groupsAsTraits || source.Windowed))
        information = DiagramInformationTable(d);
    auto readColumn = [&](const std::string& column, Dates dates, ColumnGroups& out) -> std::string {
        TraitColumnChoice choice;
        choice.Column = column;
        choice.Time = dates;
        std::string error = table ? TraitsFromColumn(*table, choice, out.Table)
                                  : TraitsFromInformation(information, choice, out.Table);
        // The reader's message is turned into a sentence with a capital and a full stop. The test
        // for empty text also makes error[0] valid to touch.
        if (!error.empty()) {
            error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
            return error + ".";
        }
        for (size_t r = 0; r < out.Table.Rows.size(); ++r)
            out.RowOf.emplace(out.Table.Rows[r].Name, r);
        return {};
    };
    ColumnGroups groupTraits, windowDates;
    if (groupsAsTraits) {
        if (const std::string e = readColumn(source.GroupColumn, source.Dates, groupTraits); !e.empty())
            return e;
        map.DateMessage = TraitColumnMessage(groupTraits.Table);
    }
    if (source.Windowed) {
        // The window's dates are read as a ramp whatever source.Dates asks for, so changing the
        // legend from months to years does not change which samples fall inside.
        if (const std::string e = readColumn(dateColumn, Dates::Ramp, windowDates); !e.empty())
            return e;
        // The message about the window's dates gives way only when the groups are dates too and
        // have already filled it.
        if (!groupsAsTraits || source.Dates == Dates::None)
            map.DateMessage = TraitColumnMessage(windowDates.Table);
    }

    // The rows of the table by sequence name, matched as traits tables are.
    TraitTable names;
    // One entry is added for each table row, even a row without cells, so that an index returned
    // by the finder is also the index into table->Rows. Skipping blank rows would shift the
    // matches.
    if (table)
        for (const auto& row : table->Rows)
            names.Rows.push_back({row.Cells.empty() ? std::string() : row.Cells[0], {}, row.Line});
    const TraitRowFinder finder(names);
    auto cell = [&](size_t row, int column) -> std::string {
        const auto& cells = table->Rows[row].Cells;
        // Rows may be shorter than the header, and a missing cell reads as empty text. This must
        // be called only when there is a table.
        return column >= 0 && static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                                          : std::string();
    };

    // Merged sequence -> the node it is drawn in (the first node of that name, as FindTaxon).
    std::unordered_map<std::string, int> position;
    // Counting down lets the lowest index write last, so it wins when a name occurs more than
    // once.
    for (int i = d.TaxonCount(); i >= 1; --i)
        position[d.Taxon(i).Name] = i;
    std::unordered_map<std::string, int> nodeOf;
    for (const auto& pair : d.EquivalentTaxa)
        if (const auto it = position.find(pair.Taxon); it != position.end())
            nodeOf[pair.Equivalent] = it->second;

    std::vector<Sample> samples;
    auto addFromRow = [&](const std::string& name, int node, int individuals, size_t row) {
        double lat = 0, lon = 0;
        const std::string latText = cell(row, latColumn), lonText = cell(row, lonColumn);
        const bool haveLat = parseNumber(latText, lat), haveLon = parseNumber(lonText, lon);
        // The key is the row's own first cell and not `name`, which can be a display name, because
        // the trait tables are searched by the names of their rows.
        Sample s{name, node, individuals, lon, lat, placeColumn >= 0 ? trim(cell(row, placeColumn)) : "",
                 groupColumn >= 0 ? trim(cell(row, groupColumn)) : "", cell(row, 0)};
        const std::string problem = checkCoordinates(haveLat, lat, haveLon, lon, latText, lonText);
        // A named place excuses a row only when neither coordinate could be read. A row with just
        // a latitude, or with a value out of range, is reported and dropped even if its place is
        // named.
        if (!problem.empty() && !(placeColumn >= 0 && !s.Place.empty() && !haveLat && !haveLon)) {
            map.Problems.push_back(name + ": " + problem);
            return;
        }
        if (!problem.empty())
            s.Lat = s.Lon = NAN;  // the place's coordinates come from its other rows
        samples.push_back(std::move(s));
    };

    for (int i = 1; i <= d.TaxonCount(); ++i) {
        const TaxonType& t = d.Taxon(i);
        // Median vectors are inferred nodes of the network without samples of their own, so they
        // have nothing to put on a map.
        if (TNetwork_Diagramm::IsMedianVectorName(t.Name))
            continue;
        const auto merged = nodeOf.find(t.Name);
        // A sequence merged into another node is counted at that node, so its colour matches the
        // node the reader sees in the network.
        const int node = merged != nodeOf.end() && merged->second > 0 ? merged->second : i;
        // OrigFrequency is preferred when positive, then Frequency, and the result is at least 1.
        // With 0 and 3 it gives 3, and with 0 and 0 it gives 1, so no sample has zero weight.
        const int own = std::max<int32_t>(t.OrigFrequency > 0 ? t.OrigFrequency : t.Frequency, 1);
        const std::string name = t.DisplayName.empty() ? t.Name : trim(t.DisplayName);
        if (!table) {
            double lon = 0, lat = 0;
            std::string problem = "no coordinates (\"lon X lat Y\") in its information";
            // Both in one information text ("lon 2.35 lat 48.86"), or each in one of its own.
            std::string all;
            for (const auto& info : t.Info)
                all += info.Value + " ";
            bool found = false;
            // The first single text holding both values wins, and the `found` test keeps later
            // texts from overwriting them.
            for (const auto& info : t.Info)
                if (!found && ParseLonLatText(info.Value, lon, lat))
                    found = true;
            // A failed attempt may have left one value behind, but a success on the joined text
            // sets both. The joined text covers longitude and latitude kept in separate fields.
            if (found || ParseLonLatText(all, lon, lat))
                problem = checkCoordinates(true, lat, true, lon, "", "");
            if (!problem.empty())
                map.Problems.push_back(name + ": " + problem);
            else
                samples.push_back({name, node, own, lon, lat, "", "", t.Name});
            continue;
        }
        bool byOriginalNames = false;
        // One exact match among the original names is enough to treat the haplotype name by name.
        // With three originals of which two have rows, it yields two samples of one individual
        // each and one reported problem, and each sample can lie at a different place.
        for (const std::string& original : t.FullNames)
            byOriginalNames = byOriginalNames || finder.ExactRow(original) != TraitRowFinder::NotFound;
        if (byOriginalNames) {
            for (const std::string& original : t.FullNames) {
                const size_t row = finder.ExactRow(original);
                if (row == TraitRowFinder::NotFound)
                    map.Problems.push_back(original + ": not in the metadata table");
                else
                    addFromRow(original, node, 1, row);
            }
            continue;
        }
        // Without original names in the table the whole haplotype goes to a single row with all
        // its individuals. The display name is tried before the internal one.
        size_t row = finder.FindRow(name);
        if (row == TraitRowFinder::NotFound)
            row = finder.FindRow(t.Name);
        if (row == TraitRowFinder::NotFound)
            map.Problems.push_back(name + ": not in the metadata table");
        else
            addFromRow(name, node, own, row);
    }

    // Places: by the place column, else by coordinates (to about ten metres).
    auto placeKey = [](const Sample& sample) {
        return sample.Place.empty() ? degrees(std::round(sample.Lat * 1e4) / 1e4) + ", " +
                                          degrees(std::round(sample.Lon * 1e4) / 1e4)
                                    : sample.Place;
    };

    // The time window: the samples dated outside it, or not dated, are left off and counted.
    // The pies keep the scale of the map of all dates, so that maps of successive windows
    // compare.
    // The haplotypes' samples over all dates, which rank them for their colours.
    std::map<int, int64_t> perNodeOfAllDates;
    if (source.Windowed) {
        std::unordered_map<std::string, int> allAtPlace;
        for (const Sample& sample : samples)
            perNodeOfAllDates[sample.Node] += sample.Individuals;
        for (const Sample& sample : samples) {
            int& atPlace = allAtPlace[placeKey(sample)];
            // Each sample has at least one individual, so a total of 0 marks a place met for the
            // first time. Its point is kept in ExtentPoints so that the map area also covers
            // places that are empty in this window.
            if (atPlace == 0 && !std::isnan(sample.Lat))
                map.ExtentPoints.emplace_back(sample.Lon, sample.Lat);
            // The running total is raised inside the call. Totals only grow, so ScaleSamples ends
            // as the largest final total of a place.
            map.ScaleSamples = std::max(map.ScaleSamples, atPlace += sample.Individuals);
        }
        std::vector<Sample> inside;
        for (Sample& sample : samples) {
            const double year = windowDates.YearOf(sample.Key);
            if (!std::isnan(year)) {
                // The first and last dates cover samples outside the window as well. NAN means
                // that no dated sample has been seen yet.
                map.DatedFirst = std::isnan(map.DatedFirst) ? year : std::min(map.DatedFirst, year);
                map.DatedLast = std::isnan(map.DatedLast) ? year : std::max(map.DatedLast, year);
            }
            if (std::isnan(year)) {
                map.OutsideWindow += sample.Individuals;
                map.UndatedOutsideWindow += sample.Individuals;
            } else if (year < source.From || year > source.To) {
                map.OutsideWindow += sample.Individuals;
            } else {
                inside.push_back(std::move(sample));
            }
        }
        if (inside.empty())
            return "No sample with coordinates was sampled in the time window " + MapWindowText(source) + " (" + std::to_string(map.OutsideWindow) +
                   (map.OutsideWindow == 1 ? " sample lies" : " samples lie") + " outside the window" +
                   (map.UndatedOutsideWindow > 0
                        ? ", " + std::to_string(map.UndatedOutsideWindow) + " of them without a date"
                        : std::string()) +
                   ").";
        // From here on only the samples in the window exist, so a place without one is not created
        // and gets no pie.
        samples = std::move(inside);
    }

    std::unordered_map<std::string, size_t> placeOf;
    std::vector<size_t> placeOfSample(samples.size());
    for (size_t s = 0; s < samples.size(); ++s) {
        Sample& sample = samples[s];
        const std::string key = placeKey(sample);
        // Places are numbered in the order they are first met, and placeOf maps a key to that
        // number.
        auto [it, fresh] = placeOf.emplace(key, map.Places.size());
        if (fresh) {
            MapPlace place;
            place.Name = key;
            place.Lon = place.Lat = NAN;
            map.Places.push_back(place);
        }
        // The reference is taken after the push_back above, which may move the vector's elements.
        MapPlace& place = map.Places[it->second];
        // A place named in a column takes the first coordinates given for it.
        if (std::isnan(place.Lat) && !std::isnan(sample.Lat)) {
            place.Lat = sample.Lat;
            place.Lon = sample.Lon;
        }
        placeOfSample[s] = it->second;
    }

    // Categories: the groups in order of first appearance in the table (so the colours agree
    // with the network's trait pies of that column), or the haplotypes by their samples.
    std::vector<int> categoryOfSample(samples.size(), 0);
    if (groupsAsTraits && groupTraits.Table.TimeRamp) {
        // One slice per place for its dated samples, in the ramp colour of their median date.
        map.ByGroup = true;
        map.TimeRamp = true;
        const TraitTable& dates = groupTraits.Table;
        // Relies on GroupYears being non-empty and in time order, since its ends serve as the ends
        // of the colour ramp.
        const double first = dates.GroupYears.front(), span = dates.GroupYears.back() - first;
        const SchemeType scheme = TimeRampScheme(first, span);
        map.RampLabels = scheme.Labels;
        map.RampColors = scheme.Colors;
        // Individuals for each place and date, the weights from which the place's median is
        // computed.
        std::vector<std::vector<int64_t>> weights(map.Places.size(), std::vector<int64_t>(dates.Groups.size(), 0));
        std::vector<int64_t> dated(map.Places.size(), 0);
        std::vector<int> groupOfSample(samples.size());
        for (size_t s = 0; s < samples.size(); ++s) {
            groupOfSample[s] = groupTraits.GroupOf(samples[s].Key);
            if (groupOfSample[s] >= 0) {
                weights[placeOfSample[s]][static_cast<size_t>(groupOfSample[s])] += samples[s].Individuals;
                dated[placeOfSample[s]] += samples[s].Individuals;
            }
        }
        std::unordered_map<std::string, int> categoryOfDate;
        std::vector<int> categoryOfPlace(map.Places.size(), -1);
        for (size_t p = 0; p < map.Places.size(); ++p) {
            if (dated[p] == 0)
                continue;
            const double median = WeightedMedianYear(weights[p], dates.GroupYears, dated[p]);
            const std::string label = FormatDay(median);
            // Places whose medians fall on the same day share one category, coloured by the first
            // of them.
            auto [it, fresh] = categoryOfDate.emplace(label, static_cast<int>(map.Categories.size()));
            if (fresh)
                map.Categories.push_back(
                    {label, TimeRampColor(span > 0 ? (median - first) / span : 0.5), BrushSolid, {}});
            categoryOfPlace[p] = it->second;
        }
        // This index is one past the dated categories and becomes valid when the "no trait"
        // category is appended below. That happens only if an undated sample uses it.
        const int noDate = static_cast<int>(map.Categories.size());
        bool anyWithout = false;
        for (size_t s = 0; s < samples.size(); ++s) {
            const bool withDate = groupOfSample[s] >= 0;
            anyWithout = anyWithout || !withDate;
            // The -1 of a place without dates is not read here, because a dated sample has given
            // its place a median.
            categoryOfSample[s] = withDate ? categoryOfPlace[placeOfSample[s]] : noDate;
        }
        if (anyWithout)
            map.Categories.push_back({NoTraitLabel, NoTraitColor, BrushSolid, {}});
    } else if (groupsAsTraits) {
        // Periods in time order, or the groups of an information text, coloured as the
        // network's pies of that column.
        map.ByGroup = true;
        const TraitTable& groups = groupTraits.Table;
        // Groups without a sample on the map are added too, so that the group index from GroupOf
        // can be used directly as the category index.
        for (size_t g = 0; g < groups.Groups.size(); ++g) {
            const TraitStyle style = TraitGroupStyle(g);
            map.Categories.push_back({groups.Groups[g], style.Color, style.Pattern, {}});
        }
        bool anyWithout = false;
        for (size_t s = 0; s < samples.size(); ++s) {
            const int g = groupTraits.GroupOf(samples[s].Key);
            anyWithout = anyWithout || g < 0;
            categoryOfSample[s] = g >= 0 ? g : static_cast<int>(groups.Groups.size());
        }
        if (anyWithout)
            map.Categories.push_back({NoTraitLabel, NoTraitColor, BrushSolid, {}});
    } else if (groupColumn >= 0) {
        map.ByGroup = true;
        std::unordered_map<std::string, size_t> groupIndex;
        std::vector<std::string> groups;
        // The whole table is walked and not just the placed samples, so a group keeps its index
        // and style when the window or missing coordinates remove some of them.
        for (size_t r = 0; r < table->Rows.size(); ++r) {
            const std::string g = trim(cell(r, groupColumn));
            if (!g.empty() && groupIndex.emplace(g, groups.size()).second)
                groups.push_back(g);
        }
        for (size_t g = 0; g < groups.size(); ++g) {
            const TraitStyle style = TraitGroupStyle(g);
            map.Categories.push_back({groups[g], style.Color, style.Pattern, {}});
        }
        bool anyWithout = false;
        for (size_t s = 0; s < samples.size(); ++s) {
            if (samples[s].Group.empty()) {
                anyWithout = true;
                categoryOfSample[s] = static_cast<int>(groups.size());
            } else {
                // The sample's group was trimmed from the same column as the groups collected
                // above, so the lookup finds an existing entry.
                categoryOfSample[s] = static_cast<int>(groupIndex[samples[s].Group]);
            }
        }
        if (anyWithout)
            map.Categories.push_back({NoTraitLabel, NoTraitColor, BrushSolid, {}});
    } else {
        // With a time window the haplotypes keep the colours of the map of all dates, so that
        // the maps of successive windows read alike.
        std::map<int, int64_t> perNode = perNodeOfAllDates;
        if (!source.Windowed)
            for (const auto& s : samples)
                perNode[s.Node] += s.Individuals;
        std::vector<std::pair<int, int64_t>> order(perNode.begin(), perNode.end());
        // The map yields nodes in ascending order and the sort is stable, so nodes with equal
        // counts stay in index order and the colours are the same on each run.
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.second > b.second; });
        std::unordered_map<int, int> categoryOfNode;
        // The network's own colours when its nodes were coloured one colour each, in at least
        // two colours: one slice kind per colour, so map and network read alike.
        std::map<std::pair<TColor, uint8_t>, size_t> colourIndex;
        bool ownColours = true;
        for (const auto& [node, samples] : order) {
            (void)samples;
            const PieType& pies = d.Taxon(node).Pies;
            // A node with no slice or several cannot stand for one colour, and a single such node
            // sends the whole map to the colours assigned below.
            if (pies.size() != 1) {
                ownColours = false;
                break;
            }
            // Only the number of distinct pairs of colour and pattern is used afterwards, not the
            // stored index.
            colourIndex.emplace(std::pair{pies[0].Color, pies[0].Pattern}, colourIndex.size());
        }
        if (ownColours && colourIndex.size() >= 2) {
            std::map<std::pair<TColor, uint8_t>, int> categoryOfColour;
            for (const auto& [node, samples] : order) {
                (void)samples;
                const TaxonType& t = d.Taxon(node);
                const auto key = std::pair{t.Pies[0].Color, t.Pies[0].Pattern};
                // Categories follow `order`, so the colour of the most sampled haplotype comes
                // first, and so do the best sampled nodes within a category.
                auto [it, fresh] = categoryOfColour.emplace(key, static_cast<int>(map.Categories.size()));
                if (fresh)
                    map.Categories.push_back({"", key.first, key.second, {}});
                map.Categories[static_cast<size_t>(it->second)].Nodes.push_back(node);
                categoryOfNode[node] = it->second;
            }
            for (auto& category : map.Categories) {
                auto nameOf = [&](int node) {
                    const TaxonType& t = d.Taxon(node);
                    return t.DisplayName.empty() ? t.Name : trim(t.DisplayName);
                };
                const size_t n = category.Nodes.size();
                // Several nodes in the neutral colour are a pooled remainder. Otherwise the label
                // starts with the most sampled haplotype, and five nodes read as that name "and 4
                // more".
                if (category.Color == NoTraitColor && n > 1)
                    category.Label = OtherHaplotypesLabel;
                else if (n == 1)
                    category.Label = nameOf(category.Nodes[0]);
                else if (n == 2)
                    category.Label = nameOf(category.Nodes[0]) + ", " + nameOf(category.Nodes[1]);
                else
                    category.Label = nameOf(category.Nodes[0]) + " and " + std::to_string(n - 1) + " more";
            }
        }
        const bool pool = order.size() > MapHaplotypeColours;
        // The pool takes one of the available colours. With a limit of 8 and ten haplotypes, the
        // first seven would keep their own and the other three would share the eighth.
        const size_t own = pool ? MapHaplotypeColours - 1 : order.size();
        // This is taken before the loop, which fills Categories itself; testing the list inside
        // the loop would end it after one haplotype.
        const bool networkColours = !map.Categories.empty();
        for (size_t k = 0; !networkColours && k < order.size(); ++k) {
            const int node = order[k].first;
            if (k < own) {
                const TaxonType& t = d.Taxon(node);
                const TraitStyle style = TraitGroupStyle(k);
                map.Categories.push_back({t.DisplayName.empty() ? t.Name : trim(t.DisplayName), style.Color,
                                          style.Pattern, {node}});
                categoryOfNode[node] = static_cast<int>(k);
            } else {
                if (k == own)
                    map.Categories.push_back({OtherHaplotypesLabel, NoTraitColor, BrushSolid, {}});
                map.Categories.back().Nodes.push_back(node);
                categoryOfNode[node] = static_cast<int>(own);
            }
        }
        // The ranking was made from at least these samples, before the window removed any, so each
        // node has its category.
        for (size_t s = 0; s < samples.size(); ++s)
            categoryOfSample[s] = categoryOfNode[samples[s].Node];
    }

    // Counts runs parallel to Categories, so it can be sized only now that the list is final.
    for (auto& place : map.Places)
        place.Counts.assign(map.Categories.size(), 0);
    for (size_t s = 0; s < samples.size(); ++s) {
        MapPlace& place = map.Places[placeOfSample[s]];
        place.Samples += samples[s].Individuals;
        place.Counts[static_cast<size_t>(categoryOfSample[s])] += samples[s].Individuals;
        place.Nodes.push_back(samples[s].Node);
    }
    // A place named in a column whose rows all lack coordinates cannot be drawn.
    std::vector<MapPlace> kept;
    for (auto& place : map.Places) {
        // std::unique removes only neighbouring duplicates, hence the sort. A node appears
        // repeatedly when several of its samples share a place.
        std::sort(place.Nodes.begin(), place.Nodes.end());
        place.Nodes.erase(std::unique(place.Nodes.begin(), place.Nodes.end()), place.Nodes.end());
        if (std::isnan(place.Lat)) {
            map.Problems.push_back(place.Name + ": no coordinates for this place");
            continue;
        }
        // Only places that are kept add to the total of placed samples.
        map.SamplesPlaced += place.Samples;
        kept.push_back(std::move(place));
    }
    map.Places = std::move(kept);
    if (map.Places.empty())
        return table ? "No sample has valid coordinates in the columns \"" + source.LatColumn + "\" and \"" +
                           source.LonColumn + "\"."
                     : "No sample has coordinates (\"lon X lat Y\") in its information; give a metadata table "
                       "with latitude and longitude columns.";
    return {};
}

std::string SampleMapProblemsMessage(const SampleMap& map)
{
    if (map.Problems.empty())
        return {};
    std::string text = std::to_string(map.Problems.size()) +
                       (map.Problems.size() == 1 ? " sample was" : " samples were") + " left off the map:";
    // At most 20 entries are listed: 23 problems give 20 lines and "and 3 more".
    const size_t shown = std::min<size_t>(map.Problems.size(), 20);
    for (size_t i = 0; i < shown; ++i)
        text += "\n  " + map.Problems[i];
    if (map.Problems.size() > shown)
        text += "\n  and " + std::to_string(map.Problems.size() - shown) + " more";
    return text;
}

// Reads one end of a time window. A full date is used as it is, while a month or a year is widened
// to its first or last day, so that "2020-02" as an end means 29 February 2020. On text that is
// not a date it returns false and leaves year untouched.
bool ParseWindowBound(const std::string& text, bool end, double& year)
{
    const std::string t = trim(text);
    const auto date = ParseSamplingDate(t);
    if (!date)
        return false;
    year = date->Year;
    if (!date->Incomplete)
        return true;
    // A month or a year: its first or its last day.
    const int y = static_cast<int>(std::floor(date->Year));
    int month = 0;
    if (t.size() >= 7 && t[4] == '-' && std::isdigit(static_cast<unsigned char>(t[5])) &&
        std::isdigit(static_cast<unsigned char>(t[6])))
        month = (t[5] - '0') * 10 + (t[6] - '0');
    // The month is recognised by its two digits after the hyphen in "2020-02". Without them, or
    // with a number beyond 12, the whole year is taken.
    if (month < 1 || month > 12) {
        year = end ? DecimalYear(y, 12, 31) : DecimalYear(y, 1, 1);
        return true;
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400: 2000 is one, 1900 is not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = month == 2 && leap ? 29 : days[month - 1];
    year = DecimalYear(y, month, end ? last : 1);
    return true;
}

std::string MapWindowText(const MapSource& source)
{
    if (!source.Windowed)
        return {};
    // Bounds at or beyond 1e8 either way stand for an open end, so they are left out of the text
    // and never formatted as days.
    const bool from = source.From > -1e8, to = source.To < 1e8;
    if (from && to)
        return FormatDay(source.From) + " to " + FormatDay(source.To);
    if (from)
        return "from " + FormatDay(source.From);
    return to ? "until " + FormatDay(source.To) : std::string("of all dates");
}

std::string MapLegendTitle(const MapSource& source)
{
    using Dates = TraitColumnChoice::Dates;
    switch (source.Dates) {
    case Dates::Ramp: return "Median sampling date";
    case Dates::Month: return "Sampling month";
    case Dates::Quarter: return "Sampling quarter";
    case Dates::Year: return "Sampling year";
    case Dates::None: break;
    }
    // Reached only when the groups are not dates; a choice of dates names the legend before the
    // column does.
    return source.GroupColumn.empty() ? "Haplotypes" : source.GroupColumn;
}

std::string SampleMapWindowMessage(const SampleMap& map, const MapSource& source)
{
    if (!source.Windowed || map.OutsideWindow == 0)
        return {};
    std::string text = std::to_string(map.OutsideWindow) + (map.OutsideWindow == 1 ? " sample" : " samples") +
                       " outside the time window " + MapWindowText(source) +
                       (map.OutsideWindow == 1 ? " was" : " were") + " left off the map";
    if (map.UndatedOutsideWindow > 0)
        text += " (" + std::to_string(map.UndatedOutsideWindow) + " of them without a date)";
    return text + ".";
}

// --- projection ---

void MapProjection::Raw(double lon, double lat, double& x, double& y) const
{
    const double lambda = (lon - CentralLon) * Pi / 180.0;
    const double phi = std::clamp(lat, -90.0, 90.0) * Pi / 180.0;
    if (!World) {
        // For a region degrees stay straight: longitudes are shrunk by the cosine of the standard
        // latitude, so shapes are about right near it. At 60 degrees a degree of longitude is
        // drawn half as wide as one of latitude.
        x = lambda * std::cos(StandardLat * Pi / 180.0);
        y = phi;
        return;
    }
    // Equal Earth (Šavrič, Patterson & Jenny 2018).
    constexpr double A1 = 1.340264, A2 = -0.081106, A3 = 0.000893, A4 = 0.003796;
    // The projection works on this auxiliary angle, which reaches 60 degrees at the pole. The
    // divisor of x is the derivative of the polynomial in y, which is what keeps areas equal.
    const double theta = std::asin(std::sqrt(3.0) / 2.0 * std::sin(phi));
    const double t2 = theta * theta, t6 = t2 * t2 * t2;
    x = 2.0 * std::sqrt(3.0) * lambda * std::cos(theta) / (3.0 * (9 * A4 * t6 * t2 + 7 * A3 * t6 + 3 * A2 * t2 + A1));
    y = theta * (A1 + A2 * t2 + t6 * (A3 + A4 * t2));
}

void MapProjection::Project(double lon, double lat, double& px, double& py) const
{
    double x = 0, y = 0;
    Raw(lon, lat, x, y);
    px = OffsetX + Scale * x;
    // Screen rows grow downwards while y grows northwards, hence the minus sign.
    py = OffsetY - Scale * y;
}

// Picks a world or a regional view from the spread of the places and fits it into the frame. A map
// without places gets the world.
MapProjection ChooseProjection(const SampleMap& map, int left, int top, int width, int height)
{
    MapProjection p;
    p.Left = left;
    p.Top = top;
    // A frame of zero or negative size counts as one unit, so the scale stays positive.
    p.Width = std::max(width, 1);
    p.Height = std::max(height, 1);
    // The longitudes' range: the circle less its largest gap without places.
    std::vector<double> lons;
    double latMin = 90, latMax = -90;
    auto include = [&](double lon, double lat) {
        lons.push_back(lon);
        latMin = std::min(latMin, lat);
        latMax = std::max(latMax, lat);
    };
    for (const auto& place : map.Places)
        include(place.Lon, place.Lat);
    for (const auto& [lon, lat] : map.ExtentPoints)
        include(lon, lat);
    std::sort(lons.begin(), lons.end());
    double gap = 360, gapEnd = lons.empty() ? 0 : lons.front();
    if (lons.size() > 1) {
        // The gap across the antimeridian is the starting candidate. For -175, 170 and 178 it is 7
        // degrees, the gap from -175 to 170 is 345 and wins, and the places span 15 degrees from
        // 170 to 185.
        gap = lons.front() + 360 - lons.back();
        gapEnd = lons.front();
        for (size_t i = 1; i < lons.size(); ++i)
            if (lons[i] - lons[i - 1] > gap) {
                gap = lons[i] - lons[i - 1];
                gapEnd = lons[i];
            }
    }
    const double lonSpan = 360 - gap;
    const double west = gapEnd, east = gapEnd + lonSpan;  // east may exceed 180
    p.World = lons.empty() || lonSpan > 150 || latMax - latMin > 90;
    if (p.World) {
        // Centred on the Greenwich meridian unless places lie on both sides of the antimeridian
        // close to it (the map's edge would part them): then the edge goes through the middle
        // of the widest stretch without places.
        bool nearEast = false, nearWest = false;
        for (double lon : lons) {
            nearEast = nearEast || lon > 170;
            nearWest = nearWest || lon < -170;
        }
        // With places at -175, -60, 100 and 175 the widest gap is 160 degrees and ends at 100. Its
        // middle is 20, the centre opposite is 200, and the loops below bring that to -160.
        p.CentralLon = nearEast && nearWest && gap > 20 ? std::round((gapEnd - gap / 2 + 180) / 10) * 10 : 0;
        while (p.CentralLon > 180)
            p.CentralLon -= 360;
        while (p.CentralLon < -180)
            p.CentralLon += 360;
        p.LonMin = p.CentralLon - 180;
        p.LonMax = p.CentralLon + 180;
        p.LatMin = -90;
        p.LatMax = 90;
    } else {
        // The margin is 15 percent of the span but at least 3 degrees, which also gives a single
        // place an area of non-zero size.
        const double lonMargin = std::max(lonSpan * 0.15, 3.0), latMargin = std::max((latMax - latMin) * 0.15, 3.0);
        p.LonMin = west - lonMargin;
        p.LonMax = east + lonMargin;
        p.LatMin = std::max(latMin - latMargin, -90.0);
        p.LatMax = std::min(latMax + latMargin, 90.0);
        p.CentralLon = (p.LonMin + p.LonMax) / 2;
        // The limit of 60 degrees keeps the cosine at 0.5 or more, so polar regions are not
        // squeezed and the later division by it stays harmless.
        p.StandardLat = std::clamp((p.LatMin + p.LatMax) / 2, -60.0, 60.0);
    }
    // Fit the area into the frame, keeping proportions; a region grows to fill the frame.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (p.World) {
        double y = 0;
        // The world is widest at the equator and highest at the pole, and symmetric about its
        // centre, so two points give the four limits. The variable y only receives values that are
        // not needed.
        p.Raw(p.CentralLon + 180, 0, x1, y);
        x0 = -x1;
        p.Raw(p.CentralLon, 90, y, y1);
        y0 = -y1;
    } else {
        p.Raw(p.LonMin, p.LatMin, x0, y0);
        p.Raw(p.LonMax, p.LatMax, x1, y1);
    }
    // The tighter of the two directions decides, so the whole area fits and proportions are kept.
    const double scale = std::min(p.Width / (x1 - x0), p.Height / (y1 - y0));
    p.Scale = scale;
    p.OffsetX = p.Left + p.Width / 2.0 - scale * (x0 + x1) / 2;
    // The offsets put the middle of the area at the middle of the frame. The sign differs from
    // OffsetX because Project subtracts y.
    p.OffsetY = p.Top + p.Height / 2.0 + scale * (y0 + y1) / 2;
    if (!p.World) {
        // The area shown is the whole frame.
        const double cosLat = std::cos(p.StandardLat * Pi / 180.0);
        // Turns Raw and Project round: half the frame divided by the scale is an angle in radians,
        // and dividing by the cosine undoes the shrinking of longitudes.
        const double halfLon = p.Width / 2.0 / scale / cosLat * 180.0 / Pi;
        const double halfLat = p.Height / 2.0 / scale * 180.0 / Pi;
        const double midLat = ((y0 + y1) / 2) * 180.0 / Pi;
        p.LonMin = p.CentralLon - halfLon;
        p.LonMax = p.CentralLon + halfLon;
        p.LatMin = std::max(midLat - halfLat, -90.0);
        p.LatMax = std::min(midLat + halfLat, 90.0);
    }
    return p;
}

// --- pies ---

void PlacePies(SampleMap& map, const MapProjection& projection, double largestRadius)
{
    const int largest = std::max(map.LargestPlace(), 1);
    // Pies covering more than a third of the frame cannot be parted readably: they shrink alike.
    double shares = 0;
    // Each place adds its pie's area as a fraction of the largest pie's area.
    for (const auto& place : map.Places)
        shares += static_cast<double>(place.Samples) / largest;
    const double frameArea = static_cast<double>(projection.Width) * projection.Height;
    // Solves for the radius at which the pies together fill a third of the frame. For 900 by 600
    // and shares of 10 that is about 75.7. The cap does not go below 4, and a smaller requested
    // radius still holds.
    if (shares > 0)
        largestRadius = std::min(largestRadius, std::max(std::sqrt(frameArea / 3 / (3.14159265358979323846 * shares)), 4.0));
    for (auto& place : map.Places) {
        double lon = place.Lon;
        // Longitudes on the map's side of the antimeridian.
        while (lon < projection.CentralLon - 180)
            lon += 360;
        while (lon > projection.CentralLon + 180)
            lon -= 360;
        projection.Project(lon, place.Lat, place.AnchorX, place.AnchorY);
        place.X = place.AnchorX;
        place.Y = place.AnchorY;
        // Area and not radius follows the sample count: a place with a quarter of the largest
        // count gets half its radius.
        place.Radius = largestRadius * std::sqrt(static_cast<double>(place.Samples) / largest);
    }
    const size_t n = map.Places.size();
    if (n < 2)
        return;
    const double gap = 1.5;
    // No two pies can overlap when their centres are a full cell apart, so searching a cell and
    // its eight neighbours finds the overlapping pairs.
    const double cell = 2 * largestRadius + gap;
    const double left = projection.Left, top = projection.Top;
    const double right = projection.Left + projection.Width, bottom = projection.Top + projection.Height;
    // Pairwise separation in a grid of cells as large as the largest pie: each round moves both
    // pies of every overlapping pair apart along the line between them, the smaller further.
    for (int round = 0; round < 300; ++round) {
        // The grid is built anew for each round because the pies have moved. Moves within a round
        // can make it slightly stale, which the next round corrects.
        std::unordered_map<int64_t, std::vector<size_t>> grid;
        auto cellKey = [&](double x, double y) {
            // The column fills the upper 32 bits and the row the lower. Passing the row through
            // uint32_t keeps the sign bits of a negative row out of the column. The lookup below
            // must build its key the same way.
            return (static_cast<int64_t>(std::floor(x / cell)) << 32) ^
                   static_cast<int64_t>(static_cast<uint32_t>(static_cast<int32_t>(std::floor(y / cell))));
        };
        for (size_t i = 0; i < n; ++i)
            grid[cellKey(map.Places[i].X, map.Places[i].Y)].push_back(i);
        bool overlap = false;
        for (size_t i = 0; i < n; ++i) {
            MapPlace& a = map.Places[i];
            const int64_t cx = static_cast<int64_t>(std::floor(a.X / cell));
            const int64_t cy = static_cast<int64_t>(std::floor(a.Y / cell));
            for (int64_t gx = cx - 1; gx <= cx + 1; ++gx)
                for (int64_t gy = cy - 1; gy <= cy + 1; ++gy) {
                    auto it = grid.find((gx << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(static_cast<int32_t>(gy))));
                    if (it == grid.end())
                        continue;
                    for (size_t j : it->second) {
                        // Both pies are moved at once, so each pair is handled only from its lower
                        // index.
                        if (j <= i)
                            continue;
                        MapPlace& b = map.Places[j];
                        double dx = b.X - a.X, dy = b.Y - a.Y;
                        const double need = a.Radius + b.Radius + gap;
                        if (dx * dx + dy * dy >= need * need)
                            continue;
                        double dist = std::sqrt(dx * dx + dy * dy);
                        overlap = true;
                        if (dist < 1e-6) {
                            // Pies on one point part in a direction of their own.
                            const double angle = 2.399963 * static_cast<double>(j);
                            dx = std::cos(angle);
                            dy = std::sin(angle);
                            dist = 1;
                        } else {
                            dx /= dist;
                            dy /= dist;
                        }
                        // Half the missing distance plus a little, so that rounding does not leave
                        // the pair touching again.
                        const double push = (need - std::max(dist, 0.0)) * 0.5 + 0.01;
                        // The weights are crossed so that the smaller pie gives way. With radii 5
                        // and 15 at distance 11.5, need is 21.5 and push is 5.01; the small pie
                        // gets a share of 0.9 and moves 9.018, the large one 1.002.
                        const double wa = b.Radius * b.Radius, wb = a.Radius * a.Radius;
                        const double share = wa + wb > 0 ? wa / (wa + wb) : 0.5;
                        a.X -= dx * push * 2 * share;
                        a.Y -= dy * push * 2 * share;
                        b.X += dx * push * 2 * (1 - share);
                        b.Y += dy * push * 2 * (1 - share);
                    }
                }
        }
        for (auto& p : map.Places) {
            // std::clamp needs a lower bound no greater than the upper, which the inner max
            // ensures for a pie wider than the frame. Pushing pies back inside can make them
            // overlap again, so this is done in each round.
            p.X = std::clamp(p.X, left + p.Radius, std::max(left + p.Radius, right - p.Radius));
            p.Y = std::clamp(p.Y, top + p.Radius, std::max(top + p.Radius, bottom - p.Radius));
        }
        // Ends after the first round that met no overlapping pair. In a crowded frame the limit of
        // 300 rounds ends the work instead, and overlaps may remain.
        if (!overlap)
            break;
    }
}

// Gives the index of the place under a point in frame coordinates, or -1. It relies on the
// positions and radii written by PlacePies.
int PlaceAt(const SampleMap& map, double x, double y)
{
    // The smallest pie first: a small pie may lie over a larger one's edge.
    int best = -1;
    for (size_t i = 0; i < map.Places.size(); ++i) {
        const MapPlace& p = map.Places[i];
        // Very small pies are given a reach of 3 so that they can still be hit.
        const bool onPie = std::hypot(x - p.X, y - p.Y) <= std::max(p.Radius, 3.0);
        // The true point of a displaced pie answers for it too.
        const bool onPoint = p.Moved() && std::hypot(x - p.AnchorX, y - p.AnchorY) <= 3.0;
        // The strict comparison keeps the earlier place when two radii are equal.
        if ((onPie || onPoint) && (best < 0 || p.Radius < map.Places[static_cast<size_t>(best)].Radius))
            best = static_cast<int>(i);
    }
    return best;
}
