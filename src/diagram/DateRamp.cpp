/*
 * Turns a ramp text into colour stops, blends between them, and recolours a diagram's dated pie
 * slices and its time scheme to match. The setters end in SetDateRamp, which does the recolouring
 * and stores the ramp text in the figure; the two that start from colours first write them as
 * "#RRGGBB" text, which DateRampStops parses back. Dates become fractions of the span from
 * rampSpan, so a slice can be recoloured as long as its label still parses as a date.
 */
#include "diagram/DateRamp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/SamplingDates.h"
#include "diagram/FigureColours.h"
#include "diagram/Traits.h"

namespace {

// Swaps red and blue: 0x440154 becomes the TColor 0x540144.
std::vector<TColor> fromRgb(std::initializer_list<uint32_t> rgb)
{
    std::vector<TColor> stops;
    for (uint32_t c : rgb)  // TColor holds red in its lowest byte
        stops.push_back(static_cast<TColor>(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16)));
    return stops;
}

std::string hex(TColor c)
{
    // Room for "#", six digits and the terminating zero; the masks hold each channel to two
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", static_cast<unsigned>(c & 0xFF),
                  static_cast<unsigned>((c >> 8) & 0xFF), static_cast<unsigned>((c >> 16) & 0xFF));
    return text;
}

std::string joined(const std::vector<TColor>& stops)
{
    std::string text;
    for (TColor c : stops)
        text += (text.empty() ? "" : ",") + hex(c);
    return text;
}

// The pointer leads into d.Schemes, so it must not be kept across a change to that vector.
SchemeType* timeScheme(TNetwork_Diagramm& d)
{
    for (auto& s : d.Schemes)
        if (s.Name == TimeSchemeName)
            return &s;
    return nullptr;
}

// The first and last dates of the ramp: kept in the figure since the legend's labels are
// rounded to the span ("2019" for a ramp over decades); a figure of an older file falls back
// on those labels.
bool rampSpan(const TNetwork_Diagramm& d, const SchemeType& scheme, double& first, double& last)
{
    if (d.Figure.dateSpanKnown) {
        first = d.Figure.dateFirst;
        last = d.Figure.dateLast;
        return true;
    }
    if (scheme.Labels.empty())
        return false;
    const auto a = ParseSamplingDate(scheme.Labels.front());
    size_t k = scheme.Labels.size();
    // Steps back over trailing "no trait" labels to the last dated one; stopping at k = 1 keeps
    // the index k - 1 valid.
    while (k > 1 && scheme.Labels[k - 1] == NoTraitLabel)
        --k;
    const auto b = ParseSamplingDate(scheme.Labels[k - 1]);
    if (!a || !b)
        return false;
    first = a->Year;
    last = b->Year;
    return true;
}

}  // namespace

const std::vector<std::string>& DateRampNames()
{
    static const std::vector<std::string> names = {"viridis", "cividis", "greyscale"};
    return names;
}

// An exact match: the empty text and "#RRGGBB" lists give false here although DateRampStops
// accepts them.
bool IsDateRampName(const std::string& name)
{
    const auto& names = DateRampNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<TColor> DateRampStops(const std::string& ramp)
{
    // Viridis and cividis at nine stops (matplotlib's tables; perceptually even, and cividis
    // the same for readers with red-green colour blindness); greyscale from dark to light grey,
    // so the latest dates stay visible on white.
    if (ramp.empty() || ramp == "viridis")
        return fromRgb({0x440154, 0x472D7B, 0x3B528B, 0x2C728E, 0x21918C, 0x28AE80, 0x5EC962, 0xADDC30, 0xFDE725});
    if (ramp == "cividis")
        return fromRgb({0x00224E, 0x123570, 0x3B496C, 0x575D6D, 0x707173, 0x8A8779, 0xA69D75, 0xC4B56C, 0xFEE838});
    if (ramp == "greyscale")
        return fromRgb({0x202020, 0xD0D0D0});
    std::vector<TColor> stops;
    size_t start = 0;
    // The bound is <= so that a trailing comma still yields a last, empty piece for ParseHexColour
    // to judge. Without a further comma, find gives npos, which min cuts to the text's end, and
    // the next start ends the loop.
    while (start <= ramp.size()) {
        const size_t comma = std::min(ramp.find(',', start), ramp.size());
        TColor c = 0;
        if (!ParseHexColour(ramp.substr(start, comma - start), c))
            return {};
        stops.push_back(c);
        start = comma + 1;
    }
    return stops.size() >= 2 ? stops : std::vector<TColor>();
}

TColor RampColour(const std::vector<TColor>& stops, double fraction)
{
    if (stops.empty())
        return 0;
    if (stops.size() == 1)
        return stops.front();
    const int last = static_cast<int>(stops.size()) - 1;
    // A fraction that is not finite takes the middle of the ramp, and one outside 0 to 1 the
    // nearer end. With nine stops, 0.3 gives x = 2.4: stop 2 blended 40% towards stop 3.
    const double x = std::clamp(std::isfinite(fraction) ? fraction : 0.5, 0.0, 1.0) * last;
    // At fraction 1, x equals last; holding k at last - 1 keeps stops[k + 1] in range, and f = 1
    // then gives the final stop.
    const int k = std::min(static_cast<int>(x), last - 1);
    const double f = x - k;
    auto channel = [&](int shift) {
        const double a = (stops[k] >> shift) & 0xFF, b = (stops[k + 1] >> shift) & 0xFF;
        return static_cast<TColor>(std::lround(a + (b - a) * f)) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

TColor DiagramRampColour(const TNetwork_Diagramm& d, double fraction)
{
    std::vector<TColor> stops = DateRampStops(d.Figure.dateRamp);
    // A stored ramp text that does not parse is shown as viridis.
    if (stops.empty())
        stops = DateRampStops("viridis");
    return RampColour(stops, fraction);
}

bool HasDateRamp(const TNetwork_Diagramm& d) { return TimeScheme(d) != nullptr; }

bool SetDateRamp(TNetwork_Diagramm& d, const std::string& ramp)
{
    SchemeType* scheme = timeScheme(d);
    const std::vector<TColor> stops = DateRampStops(ramp);
    double first = 0, last = 0;
    // Every check comes before the first change, so a refusal leaves the diagram as it was.
    if (!scheme || stops.empty() || !rampSpan(d, *scheme, first, last))
        return false;
    const double span = last - first;
    // Equal first and last dates would divide by zero, so they take the middle colour.
    auto fractionOf = [&](double year) { return span > 0 ? (year - first) / span : 0.5; };
    for (auto& t : d.Taxa)
        for (auto& slice : t.Pies) {
            if (slice.Label == NoTraitLabel)
                continue;
            // A slice whose label does not parse as a date keeps its colour.
            if (const auto date = ParseSamplingDate(slice.Label))
                slice.Color = RampColour(stops, fractionOf(date->Year));
        }
    // The scheme's stops are evenly spaced dates (one when all dates are the same), with "no
    // trait" after them.
    size_t dated = scheme->Labels.size();
    while (dated > 0 && scheme->Labels[dated - 1] == NoTraitLabel)
        --dated;
    // Spaced by position, not by parsing the labels: of five dated labels, the second gets 1/4.
    // The "no trait" colour after them is left alone.
    for (size_t k = 0; k < dated && k < scheme->Colors.size(); ++k)
        scheme->Colors[k] = RampColour(stops, dated > 1 ? static_cast<double>(k) / static_cast<double>(dated - 1) : 0.5);
    // Viridis is stored as the empty text, the figure's default, so both spellings compare equal.
    d.Figure.dateRamp = ramp == "viridis" ? std::string() : ramp;
    return true;
}

std::pair<TColor, TColor> DateRampEnds(const TNetwork_Diagramm& d)
{
    return {DiagramRampColour(d, 0), DiagramRampColour(d, 1)};
}

bool SetDateRampEnds(TNetwork_Diagramm& d, std::optional<TColor> first, std::optional<TColor> last)
{
    // The present ends are read before SetDateRamp replaces the ramp they come from.
    const auto [a, b] = DateRampEnds(d);
    return SetDateRamp(d, joined({first.value_or(a), last.value_or(b)}));
}

bool SetDateRampFromScheme(TNetwork_Diagramm& d)
{
    const SchemeType* scheme = TimeScheme(d);
    if (!scheme)
        return false;
    std::vector<TColor> stops;
    for (size_t k = 0; k < scheme->Labels.size() && k < scheme->Colors.size(); ++k)
        if (scheme->Labels[k] != NoTraitLabel)
            stops.push_back(scheme->Colors[k]);
    // One stop (all dates the same) colours every node alike.
    if (stops.size() == 1)
        stops.push_back(stops.front());
    // SetDateRamp writes the scheme's colours again from these stops. With five, label k gets
    // fraction k/4 and lands on stop k, so the edited colours come back unchanged.
    return !stops.empty() && SetDateRamp(d, joined(stops));
}
