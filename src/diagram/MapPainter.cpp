#include "diagram/MapPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

#include "diagram/Canvas.h"
#include "diagram/Traits.h"

const char* const CoastlineCredit = "Coastlines and borders: GSHHG (LGPL)";

namespace {

const QColor SeaColour(0xE6, 0xF0, 0xF7);
const QColor LandColour(0xF4, 0xF1, 0xEA);
const QColor ShoreColour(0xA9, 0xB7, 0xC2);
const QColor BorderColour(0xC9, 0xBF, 0xCC);
const QColor GraticuleColour(0xCE, 0xD8, 0xE0);
const QColor FrameColour(0x8A, 0x96, 0xA0);
const QColor TextColour(0x33, 0x33, 0x33);
const QColor HighlightColour(0x00, 0x5A, 0xFF);  // as the rings of the network's nodes

constexpr int LegendWidth = 180;


// The map's frame on the picture: room for the graticule's labels at the left and bottom and
// for the legend at the right.
void frameOf(const MapPicture& p, int& left, int& top, int& width, int& height)
{
    left = 44;
    top = 14;
    width = std::max(p.Width - left - LegendWidth - 20, 40);
    height = std::max(p.Height - top - 34, 40);
}

// The outline of the shown area: the world's edge, or the frame.
QPainterPath areaOutline(const MapProjection& pr)
{
    QPainterPath path;
    if (!pr.World) {
        path.addRect(QRectF(pr.Left, pr.Top, pr.Width, pr.Height));
        return path;
    }
    QPolygonF edge;
    double x = 0, y = 0;
    for (int lat = -90; lat <= 90; ++lat) {
        pr.Project(pr.CentralLon + 180, lat, x, y);
        edge << QPointF(x, y);
    }
    for (int lat = 90; lat >= -90; --lat) {
        pr.Project(pr.CentralLon - 180, lat, x, y);
        edge << QPointF(x, y);
    }
    path.addPolygon(edge);
    path.closeSubpath();
    return path;
}

// Projects a line, leaving out points closer than `tolerance` pixels to the last one kept:
// the lines are simplified to the map's scale.
QPolygonF projected(const MapProjection& pr, const std::vector<GeoPoint>& points, double shift, double tolerance)
{
    QPolygonF out;
    out.reserve(static_cast<int>(points.size()));
    double lastX = 0, lastY = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        double x = 0, y = 0;
        pr.Project(points[i].Lon + shift, points[i].Lat, x, y);
        if (!out.isEmpty() && i + 1 < points.size() && std::abs(x - lastX) < tolerance &&
            std::abs(y - lastY) < tolerance)
            continue;
        out << QPointF(x, y);
        lastX = x;
        lastY = y;
    }
    return out;
}

// Calls `draw(shift)` for each whole turn of longitude that brings the line into view.
template <class Draw>
void forEachCopy(const MapProjection& pr, const std::vector<GeoPoint>& points, Draw draw)
{
    double lonMin = 1e9, lonMax = -1e9, latMin = 1e9, latMax = -1e9;
    for (const auto& p : points) {
        lonMin = std::min(lonMin, p.Lon);
        lonMax = std::max(lonMax, p.Lon);
        latMin = std::min(latMin, p.Lat);
        latMax = std::max(latMax, p.Lat);
    }
    if (latMax < pr.LatMin - 1 || latMin > pr.LatMax + 1)
        return;
    for (int k = -2; k <= 2; ++k) {
        const double shift = 360.0 * k;
        if (lonMax + shift < pr.LonMin - 1 || lonMin + shift > pr.LonMax + 1)
            continue;
        draw(shift);
    }
}

// A graticule step of about five lines across the shown area.
double graticuleStep(double span)
{
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
        if (span / step <= 7)
            return step;
    return 30.0;
}

QString degreeText(double value, bool latitude)
{
    const double v = std::round(value * 1000) / 1000;
    QString number = QString::number(std::abs(v), 'g', 6);
    if (v == 0 || (!latitude && std::abs(v) == 180))
        return number + QChar(0x00B0);
    return number + QChar(0x00B0) + (latitude ? (v > 0 ? "N" : "S") : (v > 0 ? "E" : "W"));
}

double wrapLon(double lon)
{
    while (lon > 180)
        lon -= 360;
    while (lon < -180)
        lon += 360;
    return lon;
}

void paintGraticule(QPainter& painter, const MapProjection& pr)
{
    const double lonStep = pr.World ? 30 : graticuleStep(pr.LonMax - pr.LonMin);
    const double latStep = pr.World ? 30 : graticuleStep(pr.LatMax - pr.LatMin);
    painter.setPen(QPen(GraticuleColour, 0.6));
    painter.setBrush(Qt::NoBrush);
    const double latLo = std::max(pr.LatMin, -90.0), latHi = std::min(pr.LatMax, 90.0);
    for (double lon = std::ceil(pr.LonMin / lonStep) * lonStep; lon <= pr.LonMax + 1e-9; lon += lonStep) {
        QPolygonF line;
        double x = 0, y = 0;
        for (double lat = latLo; lat <= latHi + 1e-9; lat += (latHi - latLo) / 60) {
            pr.Project(lon, lat, x, y);
            line << QPointF(x, y);
        }
        painter.drawPolyline(line);
    }
    for (double lat = std::ceil(latLo / latStep) * latStep; lat <= latHi + 1e-9; lat += latStep) {
        QPolygonF line;
        double x = 0, y = 0;
        for (double lon = pr.LonMin; lon <= pr.LonMax + 1e-9; lon += (pr.LonMax - pr.LonMin) / 90) {
            pr.Project(lon, lat, x, y);
            line << QPointF(x, y);
        }
        painter.drawPolyline(line);
    }
}

void paintGraticuleLabels(QPainter& painter, const MapProjection& pr)
{
    const double lonStep = pr.World ? 30 : graticuleStep(pr.LonMax - pr.LonMin);
    const double latStep = pr.World ? 30 : graticuleStep(pr.LatMax - pr.LatMin);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(TextColour);
    const QFontMetricsF metrics(font);
    const double bottom = pr.Top + pr.Height;
    const double latLo = std::max(pr.LatMin, -90.0), latHi = std::min(pr.LatMax, 90.0);
    double lastRight = -1e9;
    for (double lon = std::ceil(pr.LonMin / lonStep) * lonStep; lon <= pr.LonMax + 1e-9; lon += lonStep) {
        // Where the meridian leaves the frame at the bottom (or ends at the pole line).
        double x = 0, y = 0;
        for (double lat = latLo; lat <= latHi; lat += 0.25) {
            pr.Project(lon, lat, x, y);
            if (y <= bottom + 0.5)
                break;
        }
        const QString text = degreeText(wrapLon(lon), false);
        const double w = metrics.horizontalAdvance(text);
        if (x - w / 2 < lastRight + 4 || x < pr.Left - 1 || x > pr.Left + pr.Width + 1)
            continue;
        painter.drawText(QPointF(x - w / 2, y + 4 + metrics.ascent()), text);
        lastRight = x + w / 2;
    }
    for (double lat = std::ceil(latLo / latStep) * latStep; lat <= latHi + 1e-9; lat += latStep) {
        double x = 0, y = 0;
        pr.Project(pr.World ? pr.CentralLon - 180 : pr.LonMin, lat, x, y);
        if (y < pr.Top - 1 || y > bottom + 1 || std::abs(lat) >= 90)
            continue;
        const QString text = degreeText(lat, true);
        const double w = metrics.horizontalAdvance(text);
        painter.drawText(QPointF(pr.Left - 4 - w, y + metrics.ascent() / 2 - 1), text);
    }
}

void paintLand(QPainter& painter, const MapProjection& pr, const Coastlines& coast)
{
    painter.setPen(QPen(ShoreColour, 0.6));
    for (int level = 1; level <= 4; ++level) {
        painter.setBrush(level % 2 ? LandColour : SeaColour);
        for (const auto& shore : coast.Shores) {
            if (shore.Level != level)
                continue;
            forEachCopy(pr, shore.Points, [&](double shift) {
                const QPolygonF poly = projected(pr, shore.Points, shift, 0.7);
                if (poly.size() < 2)
                    return;
                const QRectF box = poly.boundingRect();
                if (box.width() < 0.8 && box.height() < 0.8)
                    return;
                if (shore.Closed)
                    painter.drawPolygon(poly);
                else
                    painter.drawPolyline(poly);
            });
        }
    }
    painter.setPen(QPen(BorderColour, 0.6));
    painter.setBrush(Qt::NoBrush);
    for (const auto& border : coast.Borders)
        forEachCopy(pr, border, [&](double shift) {
            const QPolygonF line = projected(pr, border, shift, 0.7);
            if (line.size() >= 2)
                painter.drawPolyline(line);
        });
}

void paintPie(Canvas& canvas, const MapPlace& place, const std::vector<MapCategory>& categories)
{
    QPainter& painter = canvas.Painter();
    const QRectF box(place.X - place.Radius, place.Y - place.Radius, 2 * place.Radius, 2 * place.Radius);
    const QPen outline(QColor(0x40, 0x40, 0x40), 0.7);
    int nonEmpty = 0;
    for (int c : place.Counts)
        nonEmpty += c > 0;
    double angle = 0;
    for (size_t k = 0; k < categories.size(); ++k) {
        const int count = place.Counts[k];
        if (count <= 0)
            continue;
        canvas.SetBrush(categories[k].Color, categories[k].Pattern);
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.4));
        if (nonEmpty == 1) {
            painter.drawEllipse(box);
        } else {
            const double span = 360.0 * count / place.Samples;
            // Counter-clockwise from the east, as the network's pies.
            painter.drawPie(box, static_cast<int>(std::lround(angle * 16)), static_cast<int>(std::lround(span * 16)));
            angle += span;
        }
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(outline);
    painter.drawEllipse(box);
}

// The legend at the right: the slice colours, then reference circles of the pie sizes.
void paintLegend(Canvas& canvas, const MapPicture& p, double largestRadius)
{
    QPainter& painter = canvas.Painter();
    const SampleMap& map = p.Map;
    const double left = p.Width - LegendWidth - 8, top = 14;
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF metrics(font);
    const double line = metrics.height() + 3;
    // Categories that no place shows are left out.
    std::vector<size_t> shown;
    for (size_t k = 0; k < map.Categories.size(); ++k) {
        int total = 0;
        for (const auto& place : map.Places)
            total += place.Counts[k];
        if (total > 0)
            shown.push_back(k);
    }
    const int largest = map.LargestPlace();
    // Reference circles of the largest place, a round number and 1, each labelled at its top;
    // a circle whose label would touch another's is left out.
    auto labelTop = [&](int n) { return 2 * largestRadius * (1 - std::sqrt(static_cast<double>(n) / largest)); };
    const double labelGap = metrics.height() - 1;
    std::vector<int> sizes{largest};
    if (largest > 1 && labelTop(1) - labelTop(largest) >= labelGap) {
        if (largest >= 4) {
            const double mid = largest / 4.0;
            const double magnitude = std::pow(10.0, std::floor(std::log10(mid)));
            const int round = static_cast<int>(std::round(mid / magnitude) * magnitude);
            if (round > 1 && round < largest && labelTop(round) - labelTop(largest) >= labelGap &&
                labelTop(1) - labelTop(round) >= labelGap)
                sizes.push_back(round);
        }
        sizes.push_back(1);
    }
    // A date ramp shows its stops as a colour bar instead of the places' median dates; only
    // "no trait" keeps its swatch.
    if (map.TimeRamp)
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [&](size_t k) { return map.Categories[k].Label != NoTraitLabel; }),
                    shown.end());
    const double barHeight = map.TimeRamp ? std::max<double>(4 * line, line * static_cast<double>(map.RampLabels.size())) + 6 : 0;
    const double windowHeight = p.Window.empty() ? 0 : line;
    const double sizesHeight = 2 * largestRadius + line + 8;
    const double height =
        line * (2 + static_cast<double>(shown.size())) + barHeight + windowHeight + sizesHeight + 12;
    painter.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 0.8));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(left, top, LegendWidth, std::min(height, p.Height - top - 8.0)));
    painter.setPen(TextColour);
    painter.setFont(bold);
    double y = top + 6;
    painter.drawText(QPointF(left + 8, y + metrics.ascent()), QString::fromUtf8(p.Title.c_str()));
    y += line;
    painter.setFont(font);
    if (!p.Window.empty()) {
        painter.drawText(QPointF(left + 8, y + metrics.ascent()), QString::fromUtf8(p.Window.c_str()));
        y += line;
    }
    if (map.TimeRamp && !map.RampColors.empty()) {
        // The bar runs from the first date at the top to the last, its stops labelled.
        const double barTop = y + metrics.height() / 2, barLength = barHeight - 6 - metrics.height();
        // Strips of the ramp rather than a gradient, which not every SVG reader draws.
        const size_t stops = map.RampColors.size();
        const int strips = std::max(static_cast<int>(std::ceil(barLength)), 1);
        painter.setPen(Qt::NoPen);
        for (int k = 0; k < strips; ++k) {
            const TColor c = stops > 1 ? TimeRampColor(static_cast<double>(k) / std::max(strips - 1, 1)) : map.RampColors[0];
            painter.setBrush(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
            painter.drawRect(QRectF(left + 8, barTop + k, 12, std::min(1.5, barLength - k)));  // overlapping: no seams
        }
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(left + 8, barTop, 12, std::max(barLength, 1.0)));
        painter.setPen(TextColour);
        for (size_t k = 0; k < stops && k < map.RampLabels.size(); ++k) {
            const double at = barTop + (stops > 1 ? barLength * static_cast<double>(k) / (stops - 1) : barLength / 2);
            painter.drawLine(QPointF(left + 20, at), QPointF(left + 24, at));
            painter.drawText(QPointF(left + 28, at + metrics.ascent() / 2 - 1),
                             QString::fromUtf8(map.RampLabels[k].c_str()));
        }
        y += barHeight;
    }
    for (size_t k : shown) {
        if (y + line > p.Height - sizesHeight - 8)
            break;
        canvas.SetBrush(map.Categories[k].Color, map.Categories[k].Pattern);
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.5));
        painter.drawRect(QRectF(left + 8, y + 2, 12, metrics.height() - 4));
        painter.setPen(TextColour);
        const QString text =
            metrics.elidedText(QString::fromUtf8(map.Categories[k].Label.c_str()), Qt::ElideRight, LegendWidth - 34);
        painter.drawText(QPointF(left + 26, y + metrics.ascent()), text);
        y += line;
    }
    y += 4;
    painter.setFont(bold);
    painter.drawText(QPointF(left + 8, y + metrics.ascent()), "Samples");
    y += line;
    painter.setFont(font);
    // Nested circles on one base line, each labelled at its top.
    const double cx = left + 12 + largestRadius, base = y + 2 * largestRadius;
    painter.setBrush(Qt::NoBrush);
    for (int n : sizes) {
        const double r = largestRadius * std::sqrt(static_cast<double>(n) / std::max(largest, 1));
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 0.7));
        painter.drawEllipse(QRectF(cx - r, base - 2 * r, 2 * r, 2 * r));
        painter.drawLine(QPointF(cx, base - 2 * r), QPointF(cx + largestRadius + 8, base - 2 * r));
        painter.setPen(TextColour);
        painter.drawText(QPointF(cx + largestRadius + 10, base - 2 * r + metrics.ascent() / 2 - 1), QString::number(n));
    }
}

double largestRadiusFor(const MapPicture& p)
{
    return std::clamp(std::min(p.Width, p.Height) / 22.0, 8.0, 40.0) * std::sqrt(p.Zoom);
}

}  // namespace

char CoastlineResolutionFor(const MapProjection& projection)
{
    // Degrees of latitude per pixel: the crude set where a pixel spans more than a fifth of a
    // degree, the low one down to a twentieth, the intermediate one below.
    const double degreesPerPixel = 180.0 / 3.14159265358979323846 / std::max(projection.Scale, 1e-9);
    return degreesPerPixel > 0.2 ? 'c' : degreesPerPixel > 0.05 ? 'l' : 'i';
}

void LayOutMapPicture(MapPicture& picture)
{
    int left = 0, top = 0, width = 0, height = 0;
    frameOf(picture, left, top, width, height);
    MapProjection pr = ChooseProjection(picture.Map, left, top, width, height);
    if (picture.Zoom != 1 || picture.PanX != 0 || picture.PanY != 0) {
        // Zoom about the frame's centre, then shift; the shown area follows.
        const double cx = left + width / 2.0, cy = top + height / 2.0;
        pr.Scale *= picture.Zoom;
        pr.OffsetX = cx + (pr.OffsetX - cx) * picture.Zoom + picture.PanX;
        pr.OffsetY = cy + (pr.OffsetY - cy) * picture.Zoom + picture.PanY;
        // The longitudes and latitudes the frame now shows (for culling and the graticule).
        const double toDegrees = 180.0 / 3.14159265358979323846;
        auto rawAt = [&](double px, double py, double& x, double& y) {
            x = (px - pr.OffsetX) / pr.Scale;
            y = (pr.OffsetY - py) / pr.Scale;
        };
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        rawAt(left, top + height, x0, y0);
        rawAt(left + width, top, x1, y1);
        if (!pr.World) {
            const double c = std::cos(pr.StandardLat / toDegrees);
            pr.LonMin = pr.CentralLon + x0 / c * toDegrees;
            pr.LonMax = pr.CentralLon + x1 / c * toDegrees;
            pr.LatMin = std::max(y0 * toDegrees, -90.0);
            pr.LatMax = std::min(y1 * toDegrees, 90.0);
        }
    }
    picture.Projection = pr;
    PlacePies(picture.Map, pr, largestRadiusFor(picture));
}

void PaintMapPicture(Canvas& canvas, const MapPicture& picture, const Coastlines* coast)
{
    QPainter& painter = canvas.Painter();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, picture.Width, picture.Height), Qt::white);
    const MapProjection& pr = picture.Projection;
    const QRectF frame(pr.Left, pr.Top, pr.Width, pr.Height);

    painter.save();
    QPainterPath clip;
    clip.addRect(frame);
    const QPainterPath area = areaOutline(pr).intersected(clip);
    painter.setClipPath(area);
    painter.fillPath(area, SeaColour);
    if (coast)
        paintLand(painter, pr, *coast);
    paintGraticule(painter, pr);
    // Leader lines and the points of moved pies, under the pies.
    const SampleMap& map = picture.Map;
    for (const auto& place : map.Places)
        if (place.Moved()) {
            painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.8));
            painter.drawLine(QPointF(place.AnchorX, place.AnchorY), QPointF(place.X, place.Y));
            painter.setBrush(QColor(0x33, 0x33, 0x33));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(place.AnchorX, place.AnchorY), 1.8, 1.8);
        }
    painter.restore();
    // SVG drawings keep no clip paths (Qt's SVG writer drops them): what reaches beyond the
    // shown area is covered in white instead, so every format shows the same.
    QPainterPath outside;
    outside.addRect(QRectF(-1, -1, picture.Width + 2, picture.Height + 2));
    painter.fillPath(outside.subtracted(area), Qt::white);
    painter.setPen(QPen(FrameColour, 0.9));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(area);
    paintGraticuleLabels(painter, pr);

    // The pies, the largest first so that a small pie is never hidden under a large one.
    painter.save();
    painter.setClipRect(frame);
    std::vector<size_t> order(map.Places.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return map.Places[a].Radius > map.Places[b].Radius; });
    for (size_t i : order)
        paintPie(canvas, map.Places[i], map.Categories);
    for (int i : picture.Highlighted) {
        if (i < 0 || static_cast<size_t>(i) >= map.Places.size())
            continue;
        const MapPlace& place = map.Places[static_cast<size_t>(i)];
        painter.setPen(QPen(HighlightColour, 2.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(place.X, place.Y), place.Radius + 3, place.Radius + 3);
    }
    painter.restore();

    // The reference circles follow the pies as placed (crowded maps get smaller pies); the
    // largest circle stands for LargestPlace, which a time window may not show.
    double largestRadius = 0;
    const int largest = std::max(map.LargestPlace(), 1);
    for (const auto& place : map.Places)
        if (place.Samples > 0)
            largestRadius = std::max(largestRadius, place.Radius * std::sqrt(static_cast<double>(largest) / place.Samples));
    paintLegend(canvas, picture, largestRadius > 0 ? largestRadius : largestRadiusFor(picture));
    QFont small("DejaVu Sans");
    small.setPixelSize(9);
    painter.setFont(small);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    const QFontMetricsF metrics(small);
    const QString credit = coast ? CoastlineCredit : "No coastline data installed (gmt-gshhg-low)";
    painter.drawText(QPointF(picture.Width - 8 - metrics.horizontalAdvance(credit), picture.Height - 6), credit);
    painter.restore();
}
