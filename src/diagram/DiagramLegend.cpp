#include "diagram/DiagramLegend.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "diagram/DateRamp.h"
#include "diagram/NameIndex.h"
#include "diagram/Traits.h"

namespace {

constexpr TColor FrameColor = ColorGrey;

// Sizes at scale 1 (pixels of a screen picture, font size in points).
struct Metrics {
    int padding, swatch, sectionGap, circleGap, fontSize, gap;
    explicit Metrics(double scale)
    {
        auto at = [&](double v) { return std::max(1, static_cast<int>(RoundHalfEven(v * scale))); };
        padding = at(6);
        swatch = at(12);
        sectionGap = at(8);
        circleGap = at(8);
        fontSize = at(8);
        gap = at(6);
    }
};

int sizeRadius(int frequency, const DiagramDisplayOptions& o)
{
    const int r = static_cast<int>(RoundHalfEven(std::sqrt(static_cast<double>(frequency)) * o.minRadius));
    return std::min(r, o.maxRadius);
}

// Items of the traits scheme with their brush patterns (hatched repeats beyond the palette).
struct TraitItem {
    std::string label;
    TColor color;
    uint8_t pattern;
};

// The time ramp's stops (a colour bar), then "no trait"; empty without a ramp.
std::vector<TraitItem> rampItems(const TNetwork_Diagramm& d, int& stops)
{
    std::vector<TraitItem> items;
    stops = 0;
    const SchemeType* scheme = TimeScheme(d);
    if (!scheme)
        return items;
    for (size_t k = 0; k < scheme->Labels.size(); ++k) {
        const TColor color = k < scheme->Colors.size() ? scheme->Colors[k] : ColorYellow;
        const bool none = scheme->Labels[k] == NoTraitLabel && color == NoTraitColor;
        stops += none ? 0 : 1;
        items.push_back({scheme->Labels[k], color, BrushSolid});
    }
    return items;
}

std::vector<TraitItem> traitItems(const TNetwork_Diagramm& d)
{
    std::vector<TraitItem> items;
    const SchemeType* scheme = TraitsScheme(d);
    if (!scheme)
        return items;
    for (size_t k = 0; k < scheme->Labels.size(); ++k) {
        const TColor color = k < scheme->Colors.size() ? scheme->Colors[k] : ColorYellow;
        const bool none = scheme->Labels[k] == NoTraitLabel && color == NoTraitColor;
        items.push_back({scheme->Labels[k], color, none ? BrushSolid : TraitGroupStyle(k).Pattern});
    }
    return items;
}

struct Layout {
    Metrics m{1};
    std::vector<TraitItem> traits;
    int rampStops = 0;  // the first items are the stops of a colour bar
    std::vector<int> sizes;
    int titleHeight = 0, rowHeight = 0, textHeight = 0;
    int headingHeight = 0;  // the legend's own title
    int traitsWidth = 0, sizesWidth = 0, sizesHeight = 0;
    int width = 0, height = 0;
};

const char* const TraitsTitle = "Traits";
const char* const TimeTitle = "Sampling date";

// The caption of the trait section: the metadata column the groups come from ("country")
// unless the user titled the legend, which then names it as before.
std::string traitsCaption(const TNetwork_Diagramm& d, const Layout& l, const LegendChoice& c)
{
    if (l.rampStops)
        return TimeTitle;
    return c.title.empty() && !d.Figure.traitColumn.empty() ? d.Figure.traitColumn : TraitsTitle;
}

int headingSize(const Metrics& m) { return m.fontSize + std::max(1, m.fontSize / 4); }
const char* const SizesTitle = "Individuals";

Layout measure(Canvas& canvas, const TNetwork_Diagramm& d, const DiagramDisplayOptions& o, const LegendChoice& c)
{
    Layout l;
    l.m = Metrics(c.scale);
    const Metrics& m = l.m;
    if (c.traits) {
        l.traits = rampItems(d, l.rampStops);
        if (l.traits.empty())
            l.traits = traitItems(d);
    }
    if (c.sizes)
        l.sizes = SizeLegendFrequencies(d, o);
    if (l.traits.empty() && l.sizes.empty())
        return l;
    canvas.SetFont("Arial", m.fontSize, FontBold, ColorBlack);
    l.titleHeight = canvas.TextHeight("Xg") + 2;
    int titleWidth = std::max(l.traits.empty() ? 0 : canvas.TextWidth(traitsCaption(d, l, c)),
                              l.sizes.empty() ? 0 : canvas.TextWidth(SizesTitle));
    if (!c.title.empty()) {
        canvas.SetFont("Arial", headingSize(m), FontBold, ColorBlack);
        l.headingHeight = canvas.TextHeight(c.title) + m.gap;
        titleWidth = std::max(titleWidth, canvas.TextWidth(c.title));
    }
    canvas.SetFont("Arial", m.fontSize, 0, ColorBlack);
    l.textHeight = canvas.TextHeight("Xg");
    l.rowHeight = std::max(l.textHeight, m.swatch) + 3;
    for (const auto& item : l.traits)
        l.traitsWidth = std::max(l.traitsWidth, m.swatch + m.gap + canvas.TextWidth(item.label));
    int tallest = 0;
    for (size_t k = 0; k < l.sizes.size(); ++k) {
        const int r = sizeRadius(l.sizes[k], o);
        l.sizesWidth += (k ? m.circleGap : 0) + std::max(2 * r + 1, canvas.TextWidth(std::to_string(l.sizes[k])));
        tallest = std::max(tallest, 2 * r + 1);
    }
    l.sizesHeight = tallest + 2 + l.textHeight;
    int height = 0;
    if (!l.traits.empty())
        height += l.titleHeight + static_cast<int>(l.traits.size()) * l.rowHeight;
    if (!l.sizes.empty())
        height += (l.traits.empty() ? 0 : m.sectionGap) + l.titleHeight + l.sizesHeight;
    l.width = std::max({titleWidth, l.traitsWidth, l.sizesWidth}) + 2 * m.padding;
    l.height = l.headingHeight + height + 2 * m.padding;
    return l;
}

}  // namespace

std::vector<int> SizeLegendFrequencies(const TNetwork_Diagramm& d, const DiagramDisplayOptions& o)
{
    std::vector<int> shown;
    if (!o.proportional)
        return shown;
    int largest = 0;
    for (const auto& t : d.Taxa)
        if (t.Active && !TNetwork_Diagramm::IsMedianVectorName(t.Name))
            largest = std::max(largest, t.Frequency);
    if (largest <= 1)
        return shown;
    // A round number near the middle (on the area scale the circles follow).
    int middle = 1;
    const double target = std::sqrt(static_cast<double>(largest));
    for (int64_t decade = 1; decade <= largest; decade *= 10)
        for (int64_t step : {1, 2, 5}) {
            const int64_t round = step * decade;
            if (round < largest && std::fabs(std::log(round / target)) < std::fabs(std::log(middle / target)))
                middle = static_cast<int>(round);
        }
    for (int f : {1, middle, largest})
        if (shown.empty() || sizeRadius(f, o) > sizeRadius(shown.back(), o))
            shown.push_back(f);
    if (shown.size() < 2)
        shown.clear();
    return shown;
}

LegendBox MeasureLegend(Canvas& canvas, const TNetwork_Diagramm& d, const DiagramDisplayOptions& o,
                        const LegendChoice& choice)
{
    const Layout l = measure(canvas, d, o, choice);
    LegendBox box;
    box.width = l.width;
    box.height = l.height;
    return box;
}

void DrawLegend(Canvas& canvas, const TNetwork_Diagramm& d, const DiagramDisplayOptions& o,
                const LegendChoice& choice, int left, int top)
{
    const Layout l = measure(canvas, d, o, choice);
    if (l.width <= 0)
        return;
    const Metrics& m = l.m;
    canvas.SetPen(FrameColor, 1, PenSolid);
    canvas.SetBrush(ColorWhite, BrushSolid);
    canvas.Rectangle(left, top, left + l.width, top + l.height);
    int y = top + m.padding;
    const int x = left + m.padding;
    if (!choice.title.empty()) {
        canvas.SetFont("Arial", headingSize(m), FontBold, ColorBlack);
        canvas.SetBrush(ColorWhite, BrushClear);
        canvas.TextOut(x, y, choice.title);
        y += l.headingHeight;
    }
    if (!l.traits.empty()) {
        canvas.SetFont("Arial", m.fontSize, FontBold, ColorBlack);
        canvas.SetBrush(ColorWhite, BrushClear);
        canvas.TextOut(x, y, traitsCaption(d, l, choice));
        y += l.titleHeight;
        if (l.rampStops > 1) {
            // The colour bar runs from the middle of the first stop's row to that of the last.
            const int top = y + (l.rowHeight - 3) / 2;
            const int bottom = y + (l.rampStops - 1) * l.rowHeight + (l.rowHeight - 3) / 2;
            for (int py = top; py <= bottom; ++py) {
                const TColor c = DiagramRampColour(d, static_cast<double>(py - top) / std::max(1, bottom - top));
                canvas.SetPen(c, 1, PenSolid);
                canvas.SetBrush(c, BrushSolid);
                canvas.Rectangle(x, py, x + m.swatch, py + 1);
            }
            canvas.SetPen(ColorBlack, 1, PenSolid);
            canvas.SetBrush(ColorWhite, BrushClear);
            canvas.Rectangle(x, top, x + m.swatch, bottom + 1);
            for (int k = 0; k < l.rampStops; ++k) {
                const int ty = y + k * l.rowHeight + (l.rowHeight - 3) / 2;
                canvas.MoveTo(x + m.swatch, ty);
                canvas.LineTo(x + m.swatch + m.gap / 2, ty);
            }
        }
        for (size_t k = 0; k < l.traits.size(); ++k) {
            const TraitItem& item = l.traits[k];
            const int sy = y + (l.rowHeight - 3 - m.swatch) / 2;
            if (static_cast<int>(k) < l.rampStops && l.rampStops > 1) {
                canvas.SetFont("Arial", m.fontSize, 0, ColorBlack);
                canvas.SetBrush(ColorWhite, BrushClear);
                canvas.TextOut(x + m.swatch + m.gap, y + (l.rowHeight - 3 - l.textHeight) / 2, item.label);
                y += l.rowHeight;
                continue;
            }
            // White under a hatched swatch, as under a hatched slice.
            canvas.SetPen(ColorWhite, 1, PenSolid);
            canvas.SetBrush(ColorWhite, BrushSolid);
            canvas.Rectangle(x, sy, x + m.swatch, sy + m.swatch);
            canvas.SetPen(ColorBlack, 1, PenSolid);
            canvas.SetBrush(item.color, item.pattern);
            canvas.Rectangle(x, sy, x + m.swatch, sy + m.swatch);
            canvas.SetFont("Arial", m.fontSize, 0, ColorBlack);
            canvas.SetBrush(ColorWhite, BrushClear);
            canvas.TextOut(x + m.swatch + m.gap, y + (l.rowHeight - 3 - l.textHeight) / 2, item.label);
            y += l.rowHeight;
        }
        if (!l.sizes.empty())
            y += m.sectionGap;
    }
    if (!l.sizes.empty()) {
        canvas.SetFont("Arial", m.fontSize, FontBold, ColorBlack);
        canvas.SetBrush(ColorWhite, BrushClear);
        canvas.TextOut(x, y, SizesTitle);
        y += l.titleHeight;
        const int baseline = y + l.sizesHeight - l.textHeight - 2;
        int cx = x;
        canvas.SetFont("Arial", m.fontSize, 0, ColorBlack);
        for (size_t k = 0; k < l.sizes.size(); ++k) {
            const int r = sizeRadius(l.sizes[k], o);
            const std::string text = std::to_string(l.sizes[k]);
            const int column = std::max(2 * r + 1, canvas.TextWidth(text));
            const int mid = cx + column / 2;
            canvas.SetPen(ColorBlack, 1, PenSolid);
            canvas.SetBrush(ColorWhite, BrushSolid);
            canvas.Ellipse(mid - r, baseline - 2 * r, mid + r + 1, baseline + 1);
            canvas.SetBrush(ColorWhite, BrushClear);
            canvas.TextOut(mid - canvas.TextWidth(text) / 2, baseline + 2, text);
            cx += column + m.circleGap;
        }
    }
}

LegendBox DrawLegendInFreeCorner(Canvas& canvas, const TNetwork_Diagramm& d, int width, int height,
                                 const DiagramDisplayOptions& o, const LegendChoice& choice)
{
    LegendBox box = MeasureLegend(canvas, d, o, choice);
    if (box.empty())
        return box;
    const double dx = d.ImageCenterX - d.DiagramCenterX, dy = d.ImageCenterY - d.DiagramCenterY;
    // What is drawn, in pixels.
    std::vector<DiagramRect> drawn;
    for (const auto& n : d.PaintedNodeDiscs(o))
        drawn.push_back({n.x - n.r + dx, n.y - n.r + dy, n.x + n.r + dx, n.y + n.r + dy});
    for (const auto& t : d.Taxa)
        if (o.showNames && t.Active && t.NameRect.x2 > t.NameRect.x1)
            drawn.push_back({t.NameRect.x1 + dx, t.NameRect.y1 + dy, t.NameRect.x2 + dx, t.NameRect.y2 + dy});
    for (const auto& link : d.Links)
        if (o.showCharacters && link.Active && (!o.onlyTorso || link.InTorso))
            for (const auto& m : link.Mutations)
                drawn.push_back({m.LabelRect.x1 + dx, m.LabelRect.y1 + dy, m.LabelRect.x2 + dx, m.LabelRect.y2 + dy});
    constexpr int Margin = 6;
    const int right = width - Margin - box.width, bottom = height - Margin - box.height;
    const std::pair<int, int> corners[] = {{right, Margin}, {right, bottom}, {Margin, Margin}, {Margin, bottom}};
    double best = -1;
    for (const auto& [x, y] : corners) {
        double covered = 0;
        for (const auto& r : drawn) {
            const double w = std::min<double>(r.x2, x + box.width) - std::max<double>(r.x1, x);
            const double h = std::min<double>(r.y2, y + box.height) - std::max<double>(r.y1, y);
            if (w > 0 && h > 0)
                covered += w * h;
        }
        if (best < 0 || covered < best) {
            best = covered;
            box.left = x;
            box.top = y;
        }
        if (covered == 0)
            break;
    }
    DrawLegend(canvas, d, o, choice, box.left, box.top);
    return box;
}

namespace {

// The legend's title and font size as the figure gives them.
LegendChoice figureChoice(const TNetwork_Diagramm& d, LegendChoice choice)
{
    choice.title = d.Figure.legendTitle;
    if (d.Figure.legendFontSize > 0)
        choice.scale *= d.Figure.legendFontSize / 8.0;
    return choice;
}

}  // namespace

LegendBox FigureLegendBeforeLabels(Canvas& canvas, const TNetwork_Diagramm& d, int width, int height,
                                   const DiagramDisplayOptions& options, const LegendChoice& choice, double nameRoom)
{
    const LegendChoice chosen = figureChoice(d, choice);
    LegendBox box = MeasureLegend(canvas, d, options, chosen);
    if (box.empty())
        return box;
    if (d.Figure.legendPlaced) {
        box.left = std::clamp(d.Figure.legendLeft, 0, std::max(0, width - box.width));
        box.top = std::clamp(d.Figure.legendTop, 0, std::max(0, height - box.height));
        return box;
    }
    const double dx = d.ImageCenterX - d.DiagramCenterX, dy = d.ImageCenterY - d.DiagramCenterY;
    const std::vector<TNetwork_Diagramm::NodeDisc> discs = d.PaintedNodeDiscs(options);
    std::vector<std::pair<int, int>> ends;
    const NameIndex names(d.Taxa);
    for (const auto& link : d.Links) {
        if (!link.Active || (options.onlyTorso && !link.InTorso))
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (a && b && d.Taxon(a).Active && d.Taxon(b).Active)
            ends.push_back({a, b});
    }
    constexpr int Margin = 6;
    const int right = width - Margin - box.width, bottom = height - Margin - box.height;
    const std::pair<int, int> corners[] = {{right, Margin}, {right, bottom}, {Margin, Margin}, {Margin, bottom}};
    // What the box covers (circles and links), then how many nodes stand within a name's
    // room of it, whose names it would take places from.
    std::pair<double, int> best{-1, 0};
    for (const auto& [x, y] : corners) {
        const double x1 = x, y1 = y, x2 = x + box.width, y2 = y + box.height;
        double covered = 0;
        int near = 0;
        for (const auto& n : discs) {
            const double cx = n.x + dx, cy = n.y + dy;
            const double w = std::min(x2, cx + n.r) - std::max(x1, cx - n.r);
            const double h = std::min(y2, cy + n.r) - std::max(y1, cy - n.r);
            if (w > 0 && h > 0)
                covered += w * h;
            near += cx + n.r > x1 - nameRoom && cx - n.r < x2 + nameRoom && cy + n.r > y1 - nameRoom / 3 &&
                    cy - n.r < y2 + nameRoom / 3;
        }
        for (const auto& [a, b] : ends) {
            const TaxonType& ta = d.Taxon(a);
            const TaxonType& tb = d.Taxon(b);
            covered += SegmentMeetsRect(ta.X + dx, ta.Y + dy, tb.X + dx, tb.Y + dy, {x1, y1, x2, y2}) ? 100 : 0;
        }
        const std::pair<double, int> cost{covered, near};
        if (best.first < 0 || cost < best) {
            best = cost;
            box.left = x;
            box.top = y;
        }
        if (cost.first == 0 && cost.second == 0)
            break;
    }
    return box;
}

void DrawFigureLegendAt(Canvas& canvas, const TNetwork_Diagramm& d, const DiagramDisplayOptions& options,
                        const LegendChoice& choice, const LegendBox& box)
{
    if (!box.empty())
        DrawLegend(canvas, d, options, figureChoice(d, choice), box.left, box.top);
}

LegendBox DrawFigureLegend(Canvas& canvas, const TNetwork_Diagramm& d, int width, int height,
                           const DiagramDisplayOptions& options, LegendChoice choice)
{
    const DiagramFigure& figure = d.Figure;
    choice = figureChoice(d, choice);
    if (!figure.legendPlaced)
        return DrawLegendInFreeCorner(canvas, d, width, height, options, choice);
    LegendBox box = MeasureLegend(canvas, d, options, choice);
    if (box.empty())
        return box;
    // A legend dragged (or a figure reopened on a smaller picture) stays wholly visible.
    box.left = std::clamp(figure.legendLeft, 0, std::max(0, width - box.width));
    box.top = std::clamp(figure.legendTop, 0, std::max(0, height - box.height));
    DrawLegend(canvas, d, options, choice, box.left, box.top);
    return box;
}

LegendBox DrawFormLegend(Canvas& canvas, const TNetwork_Diagramm& d, int width, int height,
                         const DiagramDisplayOptions& options, double scale)
{
    if (!TraitsScheme(d) && !TimeScheme(d))
        return LegendBox();
    LegendChoice choice;
    choice.scale = scale;
    return DrawFigureLegend(canvas, d, width, height, options, choice);
}
