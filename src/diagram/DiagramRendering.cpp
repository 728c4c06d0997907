// Painting a diagram on a Canvas, and finding what lies under a pixel.
#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/NameIndex.h"
#include "platform/Platform.h"

#include <cmath>

namespace {

int rnd(double v) { return static_cast<int>(RoundHalfEven(v)); }

const double Pi = std::acos(-1.0);

// Radius a proportional node gets from its frequency.
int proportionalRadius(int32_t frequency, int minRadius)
{
    return rnd(std::sqrt(static_cast<double>(std::max<int32_t>(frequency, 0))) * minRadius);
}

// The first help-point link with these two ends, in either order; `minPoints` points at least.
const HelpPointLinkType* findHelpPoints(const TNetwork_Diagramm& d, const LinkType& link, int minPoints)
{
    for (const auto& h : d.HelpPointLinks) {
        const bool same = (h.Taxon1 == link.Taxon1 && h.Taxon2 == link.Taxon2) ||
                          (h.Taxon1 == link.Taxon2 && h.Taxon2 == link.Taxon1);
        if (same && h.Count() >= minPoints)
            return &h;
    }
    return nullptr;
}

// The shown name: its non-blank characters, at most six of them.
std::string shownName(const TaxonType& t)
{
    std::string text;
    if (!t.DisplayName.empty()) {
        for (char c : t.DisplayName)
            if (c != ' ' && text.size() < 6)
                text.push_back(c);
    } else {
        for (char c : t.Name.substr(0, 6))
            if (c != ' ')
                text.push_back(c);
    }
    return text;
}

std::string shownLabel(const MutationType& m)
{
    if (!m.Label.empty())
        return m.Label.substr(0, 6);
    std::string text;
    for (char c : m.Position.substr(0, 6))
        if (c != ' ')
            text.push_back(c);
    return text;
}

}  // namespace

bool TNetwork_Diagramm::HasTorsoLink(int i) const
{
    const std::string& name = Taxon(i).Name;
    for (const auto& l : Links)
        if (l.InTorso && (l.Taxon1 == name || l.Taxon2 == name))
            return true;
    return false;
}

int TNetwork_Diagramm::NodeRadius(int i, const DiagramDisplayOptions& o) const
{
    const TaxonType& t = Taxon(i);
    if (IsMedianVectorName(t.Name))
        return o.showMedians ? o.medianRadius : 0;
    if (!o.proportional)
        return o.minRadius;
    return std::min(proportionalRadius(t.Frequency, o.minRadius), o.maxRadius);
}

void TNetwork_Diagramm::Draw(Canvas& canvas, int width, int height, bool onlyTorso, int minRadius,
                             int maxRadius, int medianRadius, bool showMedians, bool showCharacters,
                             bool showNames, bool proportional)
{
    DiagramDisplayOptions o;
    o.onlyTorso = onlyTorso;
    o.minRadius = minRadius;
    o.maxRadius = maxRadius;
    o.medianRadius = medianRadius;
    o.showMedians = showMedians;
    o.showCharacters = showCharacters;
    o.showNames = showNames;
    o.proportional = proportional;
    Draw(canvas, width, height, o);
}

void TNetwork_Diagramm::Draw(Canvas& canvas, int width, int height, const DiagramDisplayOptions& o)
{
    if (Links.empty())
        return;
    canvas.SetPen(ColorBlack, 2, PenSolid);
    canvas.SetBrush(ColorWhite, BrushSolid);
    canvas.Rectangle(1, 1, width, height);

    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    auto segment = [&](double ax, double ay, double bx, double by) {
        int x1 = rnd(ax + dx), y1 = rnd(ay + dy), x2 = rnd(bx + dx), y2 = rnd(by + dy);
        ClipLine(x1, y1, x2, y2, width, height);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    const NameIndex names(Taxa);
    for (const auto& link : Links) {
        if (!link.Active || (o.onlyTorso && !link.InTorso))
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (!a || !b)
            continue;
        canvas.SetPen(link.Color, link.Width, link.Style);
        const int n = link.MutationCount();
        const HelpPointLinkType* h =
            (n > 1 && link.InTorso && !HelpPointLinks.empty()) ? findHelpPoints(*this, link, n - 1) : nullptr;
        if (h) {
            const TaxonType& start = Taxon(h->Taxon1 == link.Taxon1 ? a : b);
            const TaxonType& end = Taxon(h->Taxon1 == link.Taxon1 ? b : a);
            double px = start.X, py = start.Y;
            for (int k = 0; k < n - 1; ++k) {
                const HelpPoint& p = h->Points[static_cast<size_t>(k)];
                segment(px, py, p.X, p.Y);
                px = p.X;
                py = p.Y;
            }
            segment(px, py, end.X, end.Y);
        } else {
            segment(Taxon(a).X, Taxon(a).Y, Taxon(b).X, Taxon(b).Y);
        }
    }

    DrawNodes(canvas, width, height, o);
    if (o.showNames)
        DrawTaxonNames(canvas, width, height, o);
    if (o.showCharacters)
        DrawMutations(canvas, width, height, o);
    canvas.Refresh();
    ProcessMessages();
}

void TNetwork_Diagramm::DrawNodes(Canvas& canvas, int width, int height, const DiagramDisplayOptions& o) const
{
    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    const auto torsoEnds = o.onlyTorso ? TorsoLinkEnds(Links) : std::unordered_set<std::string>();
    for (int i = 1; i <= TaxonCount(); ++i) {
        const TaxonType& t = Taxon(i);
        if (!t.Active)
            continue;
        int r = NodeRadius(i, o);
        if (o.onlyTorso && !torsoEnds.count(t.Name))
            r = 0;
        if (r <= 0)
            continue;
        const double x = t.X + dx, y = t.Y + dy;
        if (rnd(x + r) > width || rnd(y + r) > height)
            continue;
        const int x1 = rnd(x - r), y1 = rnd(y - r), x2 = rnd(x + r), y2 = rnd(y + r);
        canvas.SetBrush(ColorWhite, BrushSolid);
        canvas.SetPen(ColorWhite, 1, PenSolid);
        canvas.Ellipse(x1, y1, x2, y2);

        if (t.Pies.size() != 1 && t.Frequency != 0) {
            canvas.SetPen(ColorBlack, 1, PenSolid);
            double angle = 0;
            int startX = rnd(x + r), startY = rnd(y);
            for (const Pie& slice : t.Pies) {
                canvas.SetBrush(slice.Color, slice.Pattern);
                canvas.SetPenColor(slice.Color);
                const bool painted = slice.Frequency > 0 && t.Frequency > 0;
                if (painted)
                    angle += 2 * Pi * slice.Frequency / t.Frequency;
                const int endX = rnd(x + r * std::cos(angle)), endY = rnd(y - r * std::sin(angle));
                if (painted)
                    canvas.PieSector(x1, y1, x2, y2, startX, startY, endX, endY);
                startX = endX;
                startY = endY;
            }
            canvas.SetPen(t.LineColor, t.LineWidth, t.LineStyle);
            canvas.SetBrushStyle(BrushClear);
            canvas.Ellipse(x1, y1, x2, y2);
        } else {
            if (t.Pies.empty())
                canvas.SetBrush(ColorWhite, BrushSolid);
            else
                canvas.SetBrush(t.Pies[0].Color, t.Pies[0].Pattern);
            canvas.SetPen(t.LineColor, t.LineWidth, t.LineStyle);
            canvas.Ellipse(x1, y1, x2, y2);
        }
    }
}

void TNetwork_Diagramm::DrawTaxonNames(Canvas& canvas, int width, int height, const DiagramDisplayOptions& o)
{
    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    const auto torsoEnds = o.onlyTorso ? TorsoLinkEnds(Links) : std::unordered_set<std::string>();
    for (int i = 1; i <= TaxonCount(); ++i) {
        TaxonType& t = Taxon(i);
        if (!t.Active || (o.onlyTorso && !torsoEnds.count(t.Name)))
            continue;
        const bool median = IsMedianVectorName(t.Name);
        int r = o.proportional ? proportionalRadius(t.Frequency, o.minRadius) : o.minRadius;
        if (median)
            r = o.medianRadius;
        r = std::min(r, o.maxRadius);

        std::string text = shownName(t);
        if (!o.showMedians && text.compare(0, 2, "mv") == 0)
            text.clear();
        canvas.SetFont("Arial", t.NameHeight, t.NameStyle, t.NameColor);
        canvas.SetBrush(ColorWhite, BrushClear);
        const double w = canvas.TextWidth(text), h = canvas.TextHeight(text);
        t.NameRect.x1 = t.X - 2 - (w + r);
        t.NameRect.y1 = t.Y - h / 2;
        t.NameRect.x2 = t.NameRect.x1 + w;
        t.NameRect.y2 = t.NameRect.y1 + h;
        if (rnd(t.NameRect.x2 + dx) <= width && rnd(t.NameRect.y2 + dy) <= height)
            canvas.TextOut(rnd(t.NameRect.x1 + dx), rnd(t.NameRect.y1 + dy), text);
    }
}

void TNetwork_Diagramm::DrawMutations(Canvas& canvas, int width, int height, const DiagramDisplayOptions& o)
{
    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    const NameIndex names(Taxa);
    for (auto& link : Links) {
        if (!link.Active || (o.onlyTorso && !link.InTorso))
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (!a || !b)
            continue;
        const int n = link.MutationCount();
        const HelpPointLinkType* h =
            (n > 1 && link.InTorso && !HelpPointLinks.empty()) ? findHelpPoints(*this, link, 0) : nullptr;
        // A bend record without any point gives the labels no place along a bent line; they
        // are then spaced along the straight link, where the link itself is painted.
        if (h && h->Points.empty())
            h = nullptr;
        const TaxonType& t1 = Taxon(a);
        const TaxonType& t2 = Taxon(b);
        const TaxonType* end = nullptr;
        double prevX = 0, prevY = 0;
        if (h) {
            const TaxonType& start = h->Taxon1 == link.Taxon1 ? t1 : t2;
            end = h->Taxon1 == link.Taxon1 ? &t2 : &t1;
            prevX = start.X;
            prevY = start.Y;
        }
        for (int k = 1; k <= n; ++k) {
            MutationType& m = link.Mutation(k);
            int u, v;
            if (h) {
                if (k < n && h->Count() >= k) {
                    const HelpPoint& p = h->Points[static_cast<size_t>(k - 1)];
                    u = rnd((prevX + p.X) / 2);
                    v = rnd((prevY + p.Y) / 2);
                    prevX = rnd(p.X);
                    prevY = rnd(p.Y);
                } else {
                    u = rnd((prevX + end->X) / 2);
                    v = rnd((prevY + end->Y) / 2);
                }
            } else {
                u = rnd((t1.X - t2.X) * k / (n + 1) + t2.X);
                v = rnd((t1.Y - t2.Y) * k / (n + 1) + t2.Y);
            }
            const std::string text = shownLabel(m);
            canvas.SetFont("Arial", m.Height, m.Style, m.Color);
            canvas.SetBrush(ColorWhite, BrushClear);
            const double w = canvas.TextWidth(text), hgt = canvas.TextHeight(text);
            m.LabelRect = {u - w / 2, v - hgt / 2, u + w / 2, v + hgt / 2};
            if (u + dx + w / 2 <= width && v + dy + hgt / 2 <= height)
                canvas.TextOut(rnd(u - w / 2 + dx), rnd(v - hgt / 2 + dy), text);
        }
    }
}

void TNetwork_Diagramm::ClipLine(int& x1, int& y1, int& x2, int& y2, int width, int height)
{
    const int W = width, H = height;
    if (x1 <= W && y1 <= H && x2 <= W && y2 <= H)
        return;
    auto drop = [&] { x1 = y1 = x2 = y2 = -1; };
    if ((x1 > W && x2 > W) || (y1 > H && y2 > H)) {
        drop();
        return;
    }
    bool validW = false, validH = false;
    int yW = 0, xH = 0;
    if (x1 != x2) {
        yW = rnd(static_cast<double>(W - x1) / (x2 - x1) * (y2 - y1) + y1);
        validW = yW <= H;
    }
    if (y1 != y2) {
        xH = rnd(static_cast<double>(H - y1) / (y2 - y1) * (x2 - x1) + x1);
        validH = xH <= W;
    }
    if (validW && validH) {
        if (x1 > W) {
            x1 = W;
            y1 = yW;
        } else if (x2 > W) {
            x2 = W;
            y2 = yW;
        }
        if (y1 > H) {
            x1 = xH;
            y1 = H;
        } else if (y2 > H) {
            x2 = xH;
            y2 = H;
        }
    } else if (validW || validH) {
        const int nx = validW ? W : xH, ny = validW ? yW : H;
        if (x1 > W || y1 > H) {
            x1 = nx;
            y1 = ny;
        } else {
            x2 = nx;
            y2 = ny;
        }
    } else {
        drop();
    }
}

HitTestResult TNetwork_Diagramm::HitTest(int x, int y, bool testMutations, bool testNames, bool showMedians,
                                         bool onlyTorso) const
{
    HitTestResult result;
    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    const auto torsoEnds = onlyTorso ? TorsoLinkEnds(Links) : std::unordered_set<std::string>();
    for (int i = 1; i <= TaxonCount(); ++i) {
        const TaxonType& t = Taxon(i);
        if (!t.Active || (onlyTorso && !torsoEnds.count(t.Name)) || (!showMedians && IsMedianVectorName(t.Name)))
            continue;
        if (std::fabs(x - (t.X + dx)) < 6 && std::fabs(y - (t.Y + dy)) < 6) {
            result.nodeHit = true;
            result.element = i;
            return result;
        }
        if (testNames && t.NameRect.x1 + dx <= x && x <= t.NameRect.x2 + dx && t.NameRect.y1 + dy <= y &&
            y <= t.NameRect.y2 + dy) {
            result.nameHit = true;
            result.element = i;
            return result;
        }
    }
    const NameIndex names(Taxa);
    for (int j = 1; j <= LinkCount(); ++j) {
        const LinkType& l = Link(j);
        if (!l.Active || (onlyTorso && !l.InTorso))
            continue;
        if (testMutations) {
            for (int k = 1; k <= l.MutationCount(); ++k) {
                const DiagramRect& r = l.Mutation(k).LabelRect;
                if (r.x1 + dx <= x && x <= r.x2 + dx && r.y1 + dy <= y && y <= r.y2 + dy) {
                    result.mutationHit = true;
                    result.element = j;
                    result.mutation = k;
                    return result;
                }
            }
        }
        const int a = names.find(l.Taxon1), b = names.find(l.Taxon2);
        if (!a || !b)
            continue;
        const double x1 = Taxon(a).X + dx, y1 = Taxon(a).Y + dy;
        const double x2 = Taxon(b).X + dx, y2 = Taxon(b).Y + dy;
        bool hit = false;
        if (std::fabs(x1 - x2) > 7) {
            if (x > std::min(x1, x2) && x < std::max(x1, x2)) {
                const double lineY = y1 + (x - x1) * (y2 - y1) / (x2 - x1);
                hit = std::fabs(y - lineY) < 5;
            }
        } else if (y > std::min(y1, y2) && y < std::max(y1, y2)) {
            const double lineX = x1 + (y - y1) * (x2 - x1) / (y2 - y1);
            hit = std::fabs(x - lineX) < 5;
        }
        if (hit) {
            result.linkHit = true;
            result.element = j;
            return result;
        }
    }
    return result;
}
