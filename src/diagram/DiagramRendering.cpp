// Painting a diagram on a Canvas, and finding what lies under a pixel.
#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/NameIndex.h"
#include "platform/Platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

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

// The data file's whole name, without the blanks of fixed-width names.
std::string withoutBlanks(const TaxonType& t)
{
    std::string text;
    for (char c : t.DisplayName.empty() ? t.Name : t.DisplayName)
        if (c != ' ')
            text.push_back(c);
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

bool SegmentMeetsRect(double ax, double ay, double bx, double by, const DiagramRect& r)
{
    double t0 = 0, t1 = 1;
    const double ddx = bx - ax, ddy = by - ay;
    const double p[4] = {-ddx, ddx, -ddy, ddy};
    const double q[4] = {ax - r.x1, r.x2 - ax, ay - r.y1, r.y2 - ay};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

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

std::vector<char> TNetwork_Diagramm::CrowdedStepDots(const DiagramDisplayOptions& o) const
{
    if (!o.medianDots || !o.showMedians || o.medianRadius <= 0)
        return {};
    const size_t n = static_cast<size_t>(TaxonCount()) + 1;
    std::vector<int> links(n, 0);
    std::vector<std::array<int, 2>> around(n, {0, 0});
    const NameIndex names(Taxa);
    for (const auto& link : Links) {
        if (!link.Active || (o.onlyTorso && !link.InTorso))
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (!a || !b || a == b || !Taxon(a).Active || !Taxon(b).Active)
            continue;
        for (const auto& [end, other] : {std::pair{a, b}, std::pair{b, a}}) {
            const size_t e = static_cast<size_t>(end);
            if (links[e] < 2)
                around[e][static_cast<size_t>(links[e])] = other;
            ++links[e];
        }
    }
    std::vector<char> crowded;
    for (int i = 1; i <= TaxonCount(); ++i) {
        const TaxonType& t = Taxon(i);
        if (!t.Active || links[static_cast<size_t>(i)] != 2 || t.Frequency > 0 || !IsMedianVectorName(t.Name))
            continue;
        const int r = NodeRadius(i, o);
        for (int other : around[static_cast<size_t>(i)]) {
            const TaxonType& u = Taxon(other);
            if (std::hypot(u.X - t.X, u.Y - t.Y) < r + NodeRadius(other, o)) {
                if (crowded.empty())
                    crowded.assign(n, 0);
                crowded[static_cast<size_t>(i)] = 1;
                break;
            }
        }
    }
    return crowded;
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
    if (o.frame) {
        canvas.SetPen(ColorBlack, 2, PenSolid);
        canvas.SetBrush(ColorWhite, BrushSolid);
        canvas.Rectangle(1, 1, width, height);
    }

    DrawnLabels.clear();
    LabelsLeftOut = 0;
    LeftOutLabels.clear();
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
        canvas.BeginGroup("link-" + link.Taxon1 + "-" + link.Taxon2, "link", link.MutationCount());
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
            const TaxonType& ta = Taxon(a);
            const TaxonType& tb = Taxon(b);
            segment(ta.X, ta.Y, tb.X, tb.Y);
            if (o.breakLinksAbove > 0 && n > o.breakLinksAbove) {
                // A link drawn shorter than its mutations: two slanted strokes across its middle
                // with the link cut between them, as a broken axis is drawn.
                const double length = std::hypot(tb.X - ta.X, tb.Y - ta.Y);
                if (length > 1) {
                    const double ux = (tb.X - ta.X) / length, uy = (tb.Y - ta.Y) / length;
                    const double mx = (ta.X + tb.X) / 2, my = (ta.Y + tb.Y) / 2;
                    const double half = 3, reach = 6;
                    canvas.SetPen(ColorWhite, std::max(3, link.Width + 2), PenSolid);
                    segment(mx - ux * half, my - uy * half, mx + ux * half, my + uy * half);
                    canvas.SetPen(link.Color == ColorWhite ? ColorBlack : link.Color, std::max(1, link.Width),
                                  PenSolid);
                    for (double side : {-half, half}) {
                        const double cx = mx + ux * side, cy = my + uy * side;
                        // Slanted against the link: across it, leaning towards its direction.
                        const double sx = -uy * reach + ux * 2, sy = ux * reach + uy * 2;
                        segment(cx - sx, cy - sy, cx + sx, cy + sy);
                    }
                }
            }
        }
        canvas.EndGroup();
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
    const std::vector<char> crowded = CrowdedStepDots(o);
    for (int i = 1; i <= TaxonCount(); ++i) {
        const TaxonType& t = Taxon(i);
        if (!t.Active || (!crowded.empty() && crowded[static_cast<size_t>(i)]))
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
        canvas.BeginGroup(t.Name, IsMedianVectorName(t.Name) ? "median" : "node");
        if (o.medianDots && IsMedianVectorName(t.Name)) {
            canvas.SetBrush(ColorBlack, BrushSolid);
            canvas.SetPen(ColorBlack, 1, PenSolid);
            canvas.Ellipse(x1, y1, x2, y2);
            canvas.EndGroup();
            continue;
        }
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
        canvas.EndGroup();
    }
}

namespace {

// A circle of a painted node, in diagram coordinates.
struct Disc {
    double x, y, r;
};

double overlap(const DiagramRect& a, double x1, double y1, double x2, double y2)
{
    const double w = std::min(a.x2, x2) - std::max(a.x1, x1), h = std::min(a.y2, y2) - std::max(a.y1, y1);
    return w > 0 && h > 0 ? w * h : 0;
}

// Marks of the items one grid query has looked at, so that an item lying in several cells is
// looked at once; a new query takes a new mark instead of clearing them all.
class VisitMarks {
public:
    void grow() { seen_.push_back(0); }
    void nextQuery() const
    {
        if (++stamp_ == 0) {
            std::fill(seen_.begin(), seen_.end(), 0u);
            stamp_ = 1;
        }
    }
    // True the first time item `k` is met in the current query.
    bool firstVisit(int k) const
    {
        unsigned& mark = seen_[static_cast<size_t>(k)];
        if (mark == stamp_)
            return false;
        mark = stamp_;
        return true;
    }

private:
    mutable std::vector<unsigned> seen_;
    mutable unsigned stamp_ = 0;
};

// The nodes (as their squares) and the labels placed so far, which a label should not cover,
// found through a grid of cells so that large networks stay fast.
class Occupancy {
public:
    void addDisc(const Disc& d, int node) { add({d.x - d.r, d.y - d.r, d.x + d.r, d.y + d.r}, node); }
    void addRect(const DiagramRect& r) { add(r, 0); }

    // The area of `rect` that the items cover, leaving out the square of node `except`. Once
    // the sum passes `stopAbove` it is returned as it stands: the caller only needs to know
    // that it is larger (on crowded pictures most places are covered many times over).
    double covered(const DiagramRect& rect, int except,
                   double stopAbove = std::numeric_limits<double>::infinity()) const
    {
        marks_.nextQuery();
        double area = 0;
        forCells(rect, [&](int64_t key) {
            if (area > stopAbove)
                return;
            const auto it = cells_.find(key);
            if (it == cells_.end())
                return;
            for (int k : it->second) {
                if (!marks_.firstVisit(k))
                    continue;
                const Item& item = items_[static_cast<size_t>(k)];
                if (except && item.node == except)
                    continue;
                area += overlap(rect, item.box.x1, item.box.y1, item.box.x2, item.box.y2);
                if (area > stopAbove)
                    return;
            }
        });
        return area;
    }

private:
    struct Item {
        DiagramRect box;
        int node;
    };
    static constexpr double Cell = 32;

    template <typename F>
    static void forCells(const DiagramRect& r, F&& visit)
    {
        auto cell = [](double v) { return static_cast<int64_t>(std::floor(v / Cell)); };
        const int64_t x1 = cell(r.x1), x2 = cell(r.x2), y1 = cell(r.y1), y2 = cell(r.y2);
        for (int64_t x = x1; x <= x2; ++x)
            for (int64_t y = y1; y <= y2; ++y)
                visit((x << 32) ^ (y & 0xffffffff));
    }

    void add(const DiagramRect& box, int node)
    {
        if (!(box.x2 >= box.x1 && box.y2 >= box.y1) || box.x2 - box.x1 > 1e6 || box.y2 - box.y1 > 1e6)
            return;
        const int index = static_cast<int>(items_.size());
        items_.push_back({box, node});
        marks_.grow();
        forCells(box, [&](int64_t key) { cells_[key].push_back(index); });
    }

    std::vector<Item> items_;
    std::unordered_map<int64_t, std::vector<int>> cells_;
    VisitMarks marks_;
};

// How much a label rectangle covers: nodes (other than `except`), labels placed before it, and
// the parts outside the picture (weighted most, such a label is not painted at all).
// With `stopAbove`, a cost above it may be returned short of its whole (still above it).
double coverage(const DiagramRect& rect, const Occupancy& occupied, int except, double dx, double dy, int width,
                int height, double stopAbove = std::numeric_limits<double>::infinity())
{
    const double inside = overlap(rect, 2 - dx, 2 - dy, width - 1 - dx, height - 1 - dy);
    const double outside = 100 * ((rect.x2 - rect.x1) * (rect.y2 - rect.y1) - inside);
    return occupied.covered(rect, except, stopAbove - outside) + outside;
}


// The painted links as straight pieces from rim to rim, found through a grid of cells: a label
// lying on a link that is not its own makes a reader take it for that link's.
class LinkPieces {
public:
    LinkPieces() = default;
    LinkPieces(const TNetwork_Diagramm& d, const DiagramDisplayOptions& o)
    {
        const NameIndex names(d.Taxa);
        for (int number = 1; number <= d.LinkCount(); ++number) {
            const LinkType& link = d.Link(number);
            if (!link.Active || (o.onlyTorso && !link.InTorso))
                continue;
            const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
            if (!a || !b || !d.Taxon(a).Active || !d.Taxon(b).Active)
                continue;
            const TaxonType& ta = d.Taxon(a);
            const TaxonType& tb = d.Taxon(b);
            if (ta.X != tb.X || ta.Y != tb.Y) {
                directions_[a].push_back(std::atan2(tb.Y - ta.Y, tb.X - ta.X));
                directions_[b].push_back(std::atan2(ta.Y - tb.Y, ta.X - tb.X));
            }
            const double length = std::hypot(tb.X - ta.X, tb.Y - ta.Y);
            const double ra = d.NodeRadius(a, o), rb = d.NodeRadius(b, o);
            if (length <= ra + rb + 1)
                continue;
            const double ux = (tb.X - ta.X) / length, uy = (tb.Y - ta.Y) / length;
            add({ta.X + ux * ra, ta.Y + uy * ra, tb.X - ux * rb, tb.Y - uy * rb, a, b, number});
        }
    }

    // The direction (an angle) halfway through the widest opening between the links of `node`:
    // away from a leaf's one link, as published figures name their leaves. False for a node
    // without links.
    bool openDirection(int node, double& angle) const
    {
        const auto it = directions_.find(node);
        if (it == directions_.end() || it->second.empty())
            return false;
        std::vector<double> a = it->second;
        std::sort(a.begin(), a.end());
        double widest = -1;
        for (size_t k = 0; k < a.size(); ++k) {
            const double next = k + 1 < a.size() ? a[k + 1] : a.front() + 2 * Pi;
            if (next - a[k] > widest) {
                widest = next - a[k];
                angle = a[k] + widest / 2;
            }
        }
        return true;
    }

    // How many links run through `rect` that neither end at node `node` nor are link `link`.
    int foreign(const DiagramRect& rect, int node, int link) const
    {
        if (pieces_.empty())
            return 0;
        nextStamp();
        int count = 0;
        const int64_t x1 = cell(rect.x1) - 1, x2 = cell(rect.x2) + 1, y1 = cell(rect.y1) - 1, y2 = cell(rect.y2) + 1;
        if ((x2 - x1) * (y2 - y1) > 4096)
            return 0;
        for (int64_t x = x1; x <= x2; ++x)
            for (int64_t y = y1; y <= y2; ++y)
                forNewPieces(x, y, [&](const Piece& p) {
                    const bool own = (node && (p.a == node || p.b == node)) || (link && p.link == link);
                    if (!own && SegmentMeetsRect(p.x1, p.y1, p.x2, p.y2, rect))
                        ++count;
                });
        return count;
    }

    // How many links other than those of `node` the segment from (x1, y1) to (x2, y2) crosses
    // (a leader line from the node to its name).
    int crossedBy(double x1, double y1, double x2, double y2, int node) const
    {
        if (pieces_.empty())
            return 0;
        nextStamp();
        auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
            return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        };
        int count = 0;
        const double length = std::hypot(x2 - x1, y2 - y1);
        const int steps = static_cast<int>(std::min(1e4, std::ceil(length / (Cell / 2)))) + 1;
        for (int s = 0; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            const int64_t cx = cell(x1 + (x2 - x1) * t), cy = cell(y1 + (y2 - y1) * t);
            for (int64_t x = cx - 1; x <= cx + 1; ++x)
                for (int64_t y = cy - 1; y <= cy + 1; ++y)
                    forNewPieces(x, y, [&](const Piece& p) {
                        if (p.a == node || p.b == node)
                            return;
                        const double d1 = side(p.x1, p.y1, p.x2, p.y2, x1, y1), d2 = side(p.x1, p.y1, p.x2, p.y2, x2, y2);
                        const double d3 = side(x1, y1, x2, y2, p.x1, p.y1), d4 = side(x1, y1, x2, y2, p.x2, p.y2);
                        if (d1 * d2 < 0 && d3 * d4 < 0)
                            ++count;
                    });
        }
        return count;
    }

private:
    struct Piece {
        double x1, y1, x2, y2;
        int a, b, link;
    };
    static constexpr double Cell = 32;
    static int64_t cell(double v) { return static_cast<int64_t>(std::floor(v / Cell)); }
    static int64_t key(int64_t x, int64_t y) { return (x << 32) ^ (y & 0xffffffff); }

    // The pieces in cell (x, y) that the current query has not looked at yet.
    template <typename F>
    void forNewPieces(int64_t x, int64_t y, F&& visit) const
    {
        const auto it = cells_.find(key(x, y));
        if (it == cells_.end())
            return;
        for (int k : it->second)
            if (marks_.firstVisit(k))
                visit(pieces_[static_cast<size_t>(k)]);
    }

    // A new mark for the pieces a query has looked at, so that each is looked at once.
    void nextStamp() const { marks_.nextQuery(); }

    void add(const Piece& p)
    {
        if (!std::isfinite(p.x1 + p.y1 + p.x2 + p.y2))
            return;
        const int index = static_cast<int>(pieces_.size());
        pieces_.push_back(p);
        marks_.grow();
        // The cells along the piece, a half cell apart (queries look one cell around).
        const double length = std::hypot(p.x2 - p.x1, p.y2 - p.y1);
        const int steps = static_cast<int>(std::min(1e5, std::ceil(length / (Cell / 2)))) + 1;
        int64_t last = 0;
        bool any = false;
        for (int k = 0; k <= steps; ++k) {
            const double t = static_cast<double>(k) / steps;
            const int64_t c = key(cell(p.x1 + (p.x2 - p.x1) * t), cell(p.y1 + (p.y2 - p.y1) * t));
            if (any && c == last)
                continue;
            auto& list = cells_[c];
            if (list.empty() || list.back() != index)
                list.push_back(index);
            last = c;
            any = true;
        }
    }

    std::vector<Piece> pieces_;
    std::unordered_map<int64_t, std::vector<int>> cells_;
    std::unordered_map<int, std::vector<double>> directions_;
    VisitMarks marks_;
};

// What a label candidate costs: whether it covers something (more than half a pixel, which
// leaves the label out where labels may be left out), whether it covers anything at all, then
// the links not its own it lies on, then the area it covers.
struct LabelCost {
    double area = 0;
    int links = 0;
    bool operator<(const LabelCost& other) const
    {
        const bool blocked = area > 0.5, otherBlocked = other.area > 0.5;
        if (blocked != otherBlocked)
            return !blocked;
        if ((area > 0) != (other.area > 0))
            return area == 0;
        if (links != other.links)
            return links < other.links;
        return area < other.area;
    }
};

// The links a label must not lie on: all but those of node `node` or the link `link`.
struct ForeignLinks {
    const LinkPieces* pieces = nullptr;
    int node = 0, link = 0;
    int count(const DiagramRect& rect) const { return pieces ? pieces->foreign(rect, node, link) : 0; }
};

// The candidate among `candidates` that costs least (the first one on a tie); `covered`
// receives the area it covers (0 when it is free), `links` the links not its own it lies on.
// With `blockedIsOut` the caller leaves the label out when every candidate is blocked, so
// blocked candidates are not measured whole (`covered` is then only known to be above 0.5).
DiagramRect freest(const std::vector<DiagramRect>& candidates, const Occupancy& occupied, int except, double dx,
                   double dy, int width, int height, double* covered = nullptr, const ForeignLinks& foreign = {},
                   int* links = nullptr, bool blockedIsOut = false)
{
    size_t best = 0;
    LabelCost bestCost;
    for (size_t k = 0; k < candidates.size(); ++k) {
        // A candidate loses once its cost passes what decides against it: a blocked best is
        // beaten only by less area, an unblocked one only by an unblocked place; ties keep
        // the first.
        const double decides = blockedIsOut ? 0.5
                               : k == 0     ? std::numeric_limits<double>::infinity()
                               : bestCost.area > 0.5 ? bestCost.area
                                                     : 0.5;
        LabelCost cost{coverage(candidates[k], occupied, except, dx, dy, width, height, decides), 0};
        if (cost.area <= 0.5)
            cost.links = foreign.count(candidates[k]);
        if (k == 0 || cost < bestCost) {
            best = k;
            bestCost = cost;
        }
        if (cost.area == 0 && cost.links == 0)
            break;
    }
    if (covered)
        *covered = bestCost.area;
    if (links)
        *links = bestCost.links;
    return candidates[best];
}

}  // namespace

std::vector<TNetwork_Diagramm::NodeDisc> TNetwork_Diagramm::PaintedNodeDiscs(const DiagramDisplayOptions& o) const
{
    std::vector<NodeDisc> discs;
    const auto torsoEnds = o.onlyTorso ? TorsoLinkEnds(Links) : std::unordered_set<std::string>();
    const std::vector<char> crowded = CrowdedStepDots(o);
    for (int i = 1; i <= TaxonCount(); ++i) {
        const TaxonType& t = Taxon(i);
        if (!t.Active || (o.onlyTorso && !torsoEnds.count(t.Name)) || (!crowded.empty() && crowded[static_cast<size_t>(i)]))
            continue;
        const int r = NodeRadius(i, o);
        if (r > 0)
            discs.push_back({i, t.X, t.Y, static_cast<double>(r)});
    }
    return discs;
}

namespace {

Occupancy occupancyOf(const std::vector<TNetwork_Diagramm::NodeDisc>& nodes)
{
    Occupancy occupied;
    for (const auto& n : nodes)
        occupied.addDisc({n.x, n.y, n.r}, n.node);
    return occupied;
}

// A name moved away from its node gets a thin line from the node's circle to the nearest
// point of the name, so that the reader still sees whose name it is.
void drawLeaderLine(Canvas& canvas, const TaxonType& t, int r, double dx, double dy)
{
    const double px = std::clamp(t.X, t.NameRect.x1, t.NameRect.x2);
    const double py = std::clamp(t.Y, t.NameRect.y1, t.NameRect.y2);
    const double gap = std::hypot(px - t.X, py - t.Y);
    if (gap <= r + 6)
        return;
    const double sx = t.X + (px - t.X) * (r + 1) / gap, sy = t.Y + (py - t.Y) * (r + 1) / gap;
    canvas.SetPen(ColorGrey, 1, PenSolid);
    canvas.MoveTo(rnd(sx + dx), rnd(sy + dy));
    canvas.LineTo(rnd(px + dx), rnd(py + dy));
}

// From a dragged mutation label back to its point on the link, when it was taken away from it.
void drawMutationLeader(Canvas& canvas, const MutationType& m, double dx, double dy)
{
    const double px = std::clamp(m.AnchorX, m.LabelRect.x1, m.LabelRect.x2);
    const double py = std::clamp(m.AnchorY, m.LabelRect.y1, m.LabelRect.y2);
    if (std::hypot(px - m.AnchorX, py - m.AnchorY) <= 4)
        return;
    canvas.SetPen(ColorGrey, 1, PenSolid);
    canvas.MoveTo(rnd(m.AnchorX + dx), rnd(m.AnchorY + dy));
    canvas.LineTo(rnd(px + dx), rnd(py + dy));
}

// The text a node's name is drawn with.
std::string nameText(const TaxonType& t, const DiagramDisplayOptions& o)
{
    const bool median = TNetwork_Diagramm::IsMedianVectorName(t.Name);
    std::string text = o.fullNames && !median ? FullName(t) : o.wholeNames ? withoutBlanks(t) : shownName(t);
    if ((!o.showMedians || !o.medianNames) && text.compare(0, 2, "mv") == 0)
        text.clear();
    return text;
}

// Where a link's labels sit: its mutation anchors, spaced along the part of the link between
// the two circles when labels are placed freely (where they are seen, rather than between the
// centres: a short link to a large node would put them on it).
std::vector<TNetwork_Diagramm::MutationAnchor> labelAnchors(const TNetwork_Diagramm& d, const LinkType& link, int a,
                                                            int b, const DiagramDisplayOptions& o)
{
    std::vector<TNetwork_Diagramm::MutationAnchor> anchors = d.MutationAnchors(link, a, b);
    if (anchors.empty() || !o.placeLabelsFreely || anchors.front().bent)
        return anchors;
    const TaxonType& t1 = d.Taxon(a);
    const TaxonType& t2 = d.Taxon(b);
    const double length = std::hypot(t1.X - t2.X, t1.Y - t2.Y);
    const double r1 = t1.Active ? d.NodeRadius(a, o) : 0, r2 = t2.Active ? d.NodeRadius(b, o) : 0;
    if (length > r1 + r2 + 4) {
        const int n = link.MutationCount();
        const double ux = (t1.X - t2.X) / length, uy = (t1.Y - t2.Y) / length;
        const double sx = t2.X + r2 * ux, sy = t2.Y + r2 * uy;
        const double span = length - r1 - r2;
        for (int k = 1; k <= n; ++k) {
            anchors[static_cast<size_t>(k - 1)].u = rnd(sx + ux * span * k / (n + 1));
            anchors[static_cast<size_t>(k - 1)].v = rnd(sy + uy * span * k / (n + 1));
        }
    }
    return anchors;
}

// How a link of n mutations shows them before any placement: a link too long for its
// positions, or drawn shortened, shows its count.
DiagramDisplayOptions::Mutations firstMode(int n, const DiagramDisplayOptions& o)
{
    const bool shortened = o.breakLinksAbove > 0 && n > o.breakLinksAbove;
    if ((o.countMutationsAbove > 0 && n > o.countMutationsAbove) || shortened)
        return DiagramDisplayOptions::Mutations::Count;
    return o.mutationDisplay;
}

// The labels the user placed by hand, where they will be drawn: names and mutation labels.
// They stand wherever the user put them, so the free placement of every other label goes
// around them, whichever is drawn first.
std::vector<DiagramRect> handPlacedLabels(Canvas& canvas, const TNetwork_Diagramm& d, const DiagramDisplayOptions& o,
                                          bool names)
{
    using Mode = DiagramDisplayOptions::Mutations;
    std::vector<DiagramRect> rects;
    const auto torsoEnds = o.onlyTorso ? TorsoLinkEnds(d.Links) : std::unordered_set<std::string>();
    if (names && o.showNames)
        for (const TaxonType& t : d.Taxa) {
            if (!t.Active || !t.NamePlaced || (o.onlyTorso && !torsoEnds.count(t.Name)))
                continue;
            const std::string text = nameText(t, o);
            if (text.empty())
                continue;
            canvas.SetFont("Arial", t.NameHeight, t.NameStyle, t.NameColor);
            const double x1 = t.X + t.NameOffsetX, y1 = t.Y + t.NameOffsetY;
            rects.push_back({x1, y1, x1 + canvas.TextWidth(text), y1 + canvas.TextHeight(text)});
        }
    if (!o.showCharacters)
        return rects;
    const NameIndex index(d.Taxa);
    for (const LinkType& link : d.Links) {
        const int n = link.MutationCount();
        if (!link.Active || (o.onlyTorso && !link.InTorso) || n == 0 ||
            std::none_of(link.Mutations.begin(), link.Mutations.end(),
                         [](const MutationType& m) { return m.LabelPlaced; }))
            continue;
        const int a = index.find(link.Taxon1), b = index.find(link.Taxon2);
        if (!a || !b)
            continue;
        const auto anchors = labelAnchors(d, link, a, b, o);
        const Mode mode = firstMode(n, o);
        if (mode == Mode::Count) {
            // The count's label is the first mutation's, at the link's middle.
            const MutationType& first = link.Mutation(1);
            if (!first.LabelPlaced)
                continue;
            const auto& lo = anchors[static_cast<size_t>((n - 1) / 2)];
            const auto& hi = anchors[static_cast<size_t>(n / 2)];
            const std::string text = "(" + std::to_string(n) + ")";
            canvas.SetFont("Arial", first.Height, first.Style, first.Color);
            const double x1 = (lo.u + hi.u) / 2.0 + first.LabelOffsetX, y1 = (lo.v + hi.v) / 2.0 + first.LabelOffsetY;
            rects.push_back({x1, y1, x1 + canvas.TextWidth(text), y1 + canvas.TextHeight(text)});
        } else if (mode == Mode::Positions) {
            for (int k = 1; k <= n; ++k) {
                const MutationType& m = link.Mutation(k);
                if (!m.LabelPlaced)
                    continue;
                const std::string text = shownLabel(m);
                canvas.SetFont("Arial", m.Height, m.Style, m.Color);
                const auto& at = anchors[static_cast<size_t>(k - 1)];
                const double x1 = at.u + m.LabelOffsetX, y1 = at.v + m.LabelOffsetY;
                rects.push_back({x1, y1, x1 + canvas.TextWidth(text), y1 + canvas.TextHeight(text)});
            }
        }
    }
    return rects;
}

}  // namespace

namespace {

// A name of the picture and where it goes.
struct NameJob {
    int node = 0;
    std::string text;
    double w = 0, h = 0;
    int r = 0;
    bool leader = false;  // drawn away from its node, with a line back to it
    bool shown = true;    // false: left out
};

// The places right beside a node: in the widest opening between its links (away from a leaf's
// link, as published figures name their leaves), then left (where the drawing form puts
// names), right, above, below and the diagonals.
std::vector<DiagramRect> placesBeside(const TaxonType& t, const NameJob& job, const LinkPieces& pieces, bool open)
{
    const double w = job.w, h = job.h, r = job.r, d = 0.7071 * r;
    std::vector<DiagramRect> candidates;
    auto at = [&](double x1, double y1) { candidates.push_back({x1, y1, x1 + w, y1 + h}); };
    double angle = 0;
    if (open && pieces.openDirection(job.node, angle)) {
        const double ux = std::cos(angle), uy = std::sin(angle);
        const double reach = r + 2 + (std::fabs(ux) * w + std::fabs(uy) * h) / 2;
        at(t.X + ux * reach - w / 2, t.Y + uy * reach - h / 2);
    }
    at(t.X - 2 - (w + r), t.Y - h / 2);
    at(t.X + r + 2, t.Y - h / 2);
    at(t.X - w / 2, t.Y - r - 1 - h);
    at(t.X - w / 2, t.Y + r + 1);
    at(t.X - d - 1 - w, t.Y - d - 1 - h);
    at(t.X + d + 1, t.Y - d - 1 - h);
    at(t.X - d - 1 - w, t.Y + d + 1);
    at(t.X + d + 1, t.Y + d + 1);
    return candidates;
}

// The point of `rect` nearest to (x, y), where a leader line from the node ends.
std::pair<double, double> nearestPoint(const DiagramRect& rect, double x, double y)
{
    return {std::clamp(x, rect.x1, rect.x2), std::clamp(y, rect.y1, rect.y2)};
}

}  // namespace

void TNetwork_Diagramm::DrawTaxonNames(Canvas& canvas, int width, int height, const DiagramDisplayOptions& o)
{
    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    const auto torsoEnds = o.onlyTorso ? TorsoLinkEnds(Links) : std::unordered_set<std::string>();
    Occupancy occupied = o.placeLabelsFreely ? occupancyOf(PaintedNodeDiscs(o)) : Occupancy();
    if (o.placeLabelsFreely && o.keepClear.x2 > o.keepClear.x1)
        occupied.addRect({o.keepClear.x1 - dx, o.keepClear.y1 - dy, o.keepClear.x2 - dx, o.keepClear.y2 - dy});
    if (o.placeLabelsFreely)
        for (const DiagramRect& r : handPlacedLabels(canvas, *this, o, true))
            occupied.addRect(r);
    const LinkPieces pieces = o.placeLabelsFreely ? LinkPieces(*this, o) : LinkPieces();

    std::vector<NameJob> jobs;
    for (int i = 1; i <= TaxonCount(); ++i) {
        TaxonType& t = Taxon(i);
        if (!t.Active || (o.onlyTorso && !torsoEnds.count(t.Name)))
            continue;
        const bool median = IsMedianVectorName(t.Name);
        int r = o.proportional ? proportionalRadius(t.Frequency, o.minRadius) : o.minRadius;
        if (median)
            r = o.medianRadius;
        r = std::min(r, o.maxRadius);

        NameJob job;
        job.node = i;
        job.r = r;
        job.text = nameText(t, o);
        canvas.SetFont("Arial", t.NameHeight, t.NameStyle, t.NameColor);
        job.w = canvas.TextWidth(job.text);
        job.h = canvas.TextHeight(job.text);
        t.NameRect = {t.X - 2 - (job.w + r), t.Y - job.h / 2, t.X - 2 - r, t.Y + job.h / 2};
        if (t.NamePlaced && !job.text.empty()) {
            // Where the user dragged it, in any view; the free placement goes around it.
            t.NameRect = {t.X + t.NameOffsetX, t.Y + t.NameOffsetY, t.X + t.NameOffsetX + job.w,
                          t.Y + t.NameOffsetY + job.h};
        }
        jobs.push_back(std::move(job));
    }

    // The names to place, those with fewest free places beside their node first, so that a
    // name with one free place there gets it before a neighbour with many takes it; names
    // without any go last, further out, into what room is left.
    std::vector<size_t> order;
    if (o.placeLabelsFreely)
        for (size_t k = 0; k < jobs.size(); ++k)
            if (!Taxon(jobs[k].node).NamePlaced && !jobs[k].text.empty())
                order.push_back(k);
    if (o.dropCoveredLabels) {
        std::vector<int> free(jobs.size(), 0);
        for (size_t k : order) {
            const TaxonType& t = Taxon(jobs[k].node);
            for (const DiagramRect& c : placesBeside(t, jobs[k], pieces, true))
                free[k] += coverage(c, occupied, jobs[k].node, dx, dy, width, height, 0) == 0 &&
                           pieces.foreign(c, jobs[k].node, 0) == 0;
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const int fa = free[a] == 0 ? 1000 : free[a], fb = free[b] == 0 ? 1000 : free[b];
            return fa < fb;
        });
    }

    // The whole picture as places for a name that finds none near its node, nearest first: on
    // pictures of up to FreeRoomNames names (a search costs a visit of the picture's grid),
    // and not again for a name at least as large as one that found no room (the room only
    // shrinks).
    constexpr size_t FreeRoomNames = 500;
    const bool searchFreeRoom = order.size() <= FreeRoomNames;
    // The rings of places further out are searched on pictures of up to RingNames names: on
    // networks of tens of thousands of nodes nearly every name is left out however far it
    // looks, and each look visits grid cells crowded with large circles.
    constexpr size_t RingNames = 5000;
    const bool searchRings = order.size() <= RingNames;
    double failedW = std::numeric_limits<double>::infinity(), failedH = failedW;
    struct Spot {
        double distance, x, y;
    };
    std::vector<std::vector<Spot>> rings;
    const double left = 2 - dx, top = 2 - dy, right = width - 1 - dx, bottom = height - 1 - dy;
    for (size_t k : order) {
        NameJob& job = jobs[k];
        TaxonType& t = Taxon(job.node);
        const std::vector<DiagramRect> candidates = placesBeside(t, job, pieces, o.dropCoveredLabels);
        double covered = 0;
        int onLinks = 0;
        const ForeignLinks foreign{&pieces, job.node, 0};
        t.NameRect = freest(candidates, occupied, job.node, dx, dy, width, height, &covered, foreign, &onLinks,
                            o.dropCoveredLabels && !searchRings);
        if (o.dropCoveredLabels && searchRings && (covered > 0.5 || onLinks > 0)) {
            // Further out, with a leader line back to the node: rings of sixteen directions at
            // growing distances. A leader line across another link misleads less than a name
            // lying on it, and counts half as much.
            const double w = job.w, h = job.h;
            auto leaderCost = [&](const DiagramRect& c) {
                LabelCost cost{coverage(c, occupied, job.node, dx, dy, width, height), 0};
                if (cost.area <= 0.5) {
                    const auto [px, py] = nearestPoint(c, t.X, t.Y);
                    cost.links = 2 * foreign.count(c) + pieces.crossedBy(t.X, t.Y, px, py, job.node);
                }
                return cost;
            };
            DiagramRect out;
            LabelCost outCost;
            bool any = false;
            for (int ring = 1; ring <= 8 && !(any && outCost.area == 0 && outCost.links == 0); ++ring) {
                const double reach = job.r + 2 + ring * h;
                for (int step = 0; step < 16; ++step) {
                    const double a = step * Pi / 8;
                    const double cx = t.X + std::cos(a) * (reach + w / 2), cy = t.Y + std::sin(a) * (reach + h / 2);
                    const DiagramRect c{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
                    const LabelCost cost = leaderCost(c);
                    if (!any || cost < outCost) {
                        out = c;
                        outCost = cost;
                        any = true;
                    }
                    if (cost.area == 0 && cost.links == 0)
                        break;
                }
            }
            if (searchFreeRoom && (outCost.area > 0.5 || outCost.links > 0) && !(w >= failedW && h >= failedH)) {
                // Still nothing free near it: the free room nearest to the node anywhere in the
                // picture, on a grid of a third of the name's height, a crossed link counting
                // as three name heights of further leader line and a link under the name as
                // six crossed ones.
                const double stepSize = std::max(3.0, h / 3);
                // The places by their distance, in rings of one step (a sort of them all cost
                // more than the search), each ring in rows from the top.
                for (auto& ring : rings)
                    ring.clear();
                for (double y = top; y + h <= bottom; y += stepSize)
                    for (double x = left; x + w <= right; x += stepSize) {
                        const auto [px, py] = nearestPoint({x, y, x + w, y + h}, t.X, t.Y);
                        const double distance = std::sqrt((px - t.X) * (px - t.X) + (py - t.Y) * (py - t.Y));
                        const size_t ring = static_cast<size_t>(distance / stepSize);
                        if (ring >= rings.size())
                            rings.resize(ring + 1);
                        rings[ring].push_back({distance, x, y});
                    }
                double best = std::numeric_limits<double>::infinity();
                DiagramRect found;
                int foundLinks = 0;
                for (size_t ring = 0; ring < rings.size() && ring * stepSize < best; ++ring)
                    for (const Spot& spot : rings[ring]) {
                        if (spot.distance >= best || spot.distance < job.r)
                            continue;
                        const DiagramRect c{spot.x, spot.y, spot.x + w, spot.y + h};
                        if (occupied.covered(c, job.node) > 0)
                            continue;
                        const int under = foreign.count(c);
                        const auto [px, py] = nearestPoint(c, t.X, t.Y);
                        const int crossed = pieces.crossedBy(t.X, t.Y, px, py, job.node);
                        const double cost = spot.distance + 3 * h * (crossed + 6 * under);
                        if (cost < best) {
                            best = cost;
                            found = c;
                            foundLinks = 2 * under + crossed;
                        }
                    }
                if (!std::isfinite(best) && w * h < failedW * failedH) {
                    failedW = w;
                    failedH = h;
                }
                if (std::isfinite(best) && LabelCost{0, foundLinks} < outCost) {
                    out = found;
                    outCost = {0, foundLinks};
                }
            }
            // Beside the node stays beside it unless further out is better to read.
            if (outCost < LabelCost{covered, 2 * onLinks}) {
                t.NameRect = out;
                covered = outCost.area;
                job.leader = true;
            }
        }
        if (o.dropCoveredLabels && covered > 0.5) {
            t.NameRect = DiagramRect();
            job.shown = false;
            continue;
        }
        // With a space's width beside it, so that two names in a row do not read as one.
        const double space = 0.25 * job.h;
        occupied.addRect({t.NameRect.x1 - space, t.NameRect.y1, t.NameRect.x2 + space, t.NameRect.y2});
    }

    for (NameJob& job : jobs) {
        TaxonType& t = Taxon(job.node);
        if (!job.shown) {
            ++LabelsLeftOut;
            LeftOutLabels.push_back(job.text);
            continue;
        }
        if (t.NamePlaced && !job.text.empty()) {
            drawLeaderLine(canvas, t, job.r, dx, dy);
        } else if (job.leader) {
            // From the circle's rim to the nearest point of the label.
            const auto [nx, ny] = nearestPoint(t.NameRect, t.X, t.Y);
            const double length = std::hypot(nx - t.X, ny - t.Y);
            if (length > job.r + 1) {
                canvas.SetPen(ColorGrey, std::max(1, o.tickWidth), PenSolid);
                canvas.MoveTo(rnd(t.X + (nx - t.X) * job.r / length + dx), rnd(t.Y + (ny - t.Y) * job.r / length + dy));
                canvas.LineTo(rnd(nx + dx), rnd(ny + dy));
            }
        }
        canvas.SetFont("Arial", t.NameHeight, t.NameStyle, t.NameColor);
        canvas.SetBrush(ColorWhite, BrushClear);
        if (rnd(t.NameRect.x2 + dx) <= width && rnd(t.NameRect.y2 + dy) <= height) {
            if (!job.text.empty())
                canvas.BeginGroup("name-" + t.Name, "name");
            canvas.TextOut(rnd(t.NameRect.x1 + dx), rnd(t.NameRect.y1 + dy), job.text);
            if (!job.text.empty()) {
                canvas.EndGroup();
                DrawnLabels.push_back({t.NameRect, job.node, 0});
            }
        }
    }
}

std::vector<TNetwork_Diagramm::MutationAnchor> TNetwork_Diagramm::MutationAnchors(const LinkType& link, int a,
                                                                                  int b) const
{
    std::vector<MutationAnchor> anchors;
    if (!a)
        a = FindTaxon(link.Taxon1);
    if (!b)
        b = FindTaxon(link.Taxon2);
    if (!a || !b)
        return anchors;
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
        MutationAnchor m;
        m.bent = h != nullptr;
        if (h) {
            if (k < n && h->Count() >= k) {
                const HelpPoint& p = h->Points[static_cast<size_t>(k - 1)];
                m.u = rnd((prevX + p.X) / 2);
                m.v = rnd((prevY + p.Y) / 2);
                m.dirX = p.X - prevX;
                m.dirY = p.Y - prevY;
                prevX = rnd(p.X);
                prevY = rnd(p.Y);
            } else {
                m.u = rnd((prevX + end->X) / 2);
                m.v = rnd((prevY + end->Y) / 2);
                m.dirX = end->X - prevX;
                m.dirY = end->Y - prevY;
            }
        } else {
            m.u = rnd((t1.X - t2.X) * k / (n + 1) + t2.X);
            m.v = rnd((t1.Y - t2.Y) * k / (n + 1) + t2.Y);
            m.dirX = t1.X - t2.X;
            m.dirY = t1.Y - t2.Y;
        }
        anchors.push_back(m);
    }
    return anchors;
}

void TNetwork_Diagramm::DrawMutations(Canvas& canvas, int width, int height, const DiagramDisplayOptions& o)
{
    using Mode = DiagramDisplayOptions::Mutations;
    const double dx = ImageCenterX - DiagramCenterX, dy = ImageCenterY - DiagramCenterY;
    const NameIndex names(Taxa);
    Occupancy occupied;
    if (o.mutationDisplay != Mode::Positions || o.countMutationsAbove > 0 || o.placeLabelsFreely) {
        occupied = occupancyOf(PaintedNodeDiscs(o));
        if (o.keepClear.x2 > o.keepClear.x1)
            occupied.addRect({o.keepClear.x1 - dx, o.keepClear.y1 - dy, o.keepClear.x2 - dx, o.keepClear.y2 - dy});
        if (o.showNames)
            for (const auto& t : Taxa)
                if (t.Active && t.NameRect.x2 > t.NameRect.x1)
                    occupied.addRect(t.NameRect);
        if (o.placeLabelsFreely)
            for (const DiagramRect& r : handPlacedLabels(canvas, *this, o, false))
                occupied.addRect(r);
    }
    const LinkPieces pieces = o.placeLabelsFreely ? LinkPieces(*this, o) : LinkPieces();
    for (int linkNumber = 1; linkNumber <= LinkCount(); ++linkNumber) {
        LinkType& link = Link(linkNumber);
        if (!link.Active || (o.onlyTorso && !link.InTorso))
            continue;
        const int a = names.find(link.Taxon1), b = names.find(link.Taxon2);
        if (!a || !b)
            continue;
        const int n = link.MutationCount();
        if (n == 0)
            continue;
        const ForeignLinks foreign{&pieces, 0, linkNumber};
        const std::vector<MutationAnchor> anchors = labelAnchors(*this, link, a, b, o);
        Mode mode = firstMode(n, o);
        const bool shortened = o.breakLinksAbove > 0 && n > o.breakLinksAbove;
        canvas.BeginGroup("mutations-" + link.Taxon1 + "-" + link.Taxon2, "mutations", n);
        struct GroupEnd {
            Canvas& canvas;
            ~GroupEnd() { canvas.EndGroup(); }
        } groupEnd{canvas};
        const bool dropping = o.placeLabelsFreely && o.dropCoveredLabels;
        for (MutationType& m : link.Mutations)
            m.LabelIsText = false;
        // Where the user put the label of point (u, v); the caller has set its font.
        auto placedRect = [&](MutationType& m, double u, double v, const std::string& text) {
            m.AnchorX = u;
            m.AnchorY = v;
            const double x1 = u + m.LabelOffsetX, y1 = v + m.LabelOffsetY;
            return DiagramRect{x1, y1, x1 + canvas.TextWidth(text), y1 + canvas.TextHeight(text)};
        };
        auto positionsText = [&] {
            std::string text = link.Taxon1 + "-" + link.Taxon2 + ":";
            for (const auto& m : link.Mutations)
                text += " " + shownLabel(m);
            return text;
        };

        if (mode == Mode::Positions && dropping) {
            // Every position of the link where it fits, or none: a link that showed two of its
            // three positions would tell a reader it has two mutations. Without room for all,
            // the link shows its count, else its ticks.
            std::vector<DiagramRect> placed;
            std::vector<std::string> texts;
            bool fits = true;
            const bool anyPlaced = std::any_of(link.Mutations.begin(), link.Mutations.end(),
                                               [](const MutationType& m) { return m.LabelPlaced; });
            for (int k = 1; k <= n && fits; ++k) {
                const MutationType& m = link.Mutation(k);
                const MutationAnchor& at = anchors[static_cast<size_t>(k - 1)];
                const std::string text = shownLabel(m);
                canvas.SetFont("Arial", m.Height, m.Style, m.Color);
                const double w = canvas.TextWidth(text), hgt = canvas.TextHeight(text);
                const DiagramRect onLink{at.u - w / 2, at.v - hgt / 2, at.u + w / 2, at.v + hgt / 2};
                link.Mutation(k).AnchorX = at.u;
                link.Mutation(k).AnchorY = at.v;
                if (m.LabelPlaced) {
                    // Where the user put it, whatever it covers.
                    placed.push_back(placedRect(link.Mutation(k), at.u, at.v, text));
                    texts.push_back(text);
                    continue;
                }
                const double length = std::hypot(at.dirX, at.dirY);
                const double nx = length > 0 ? -at.dirY / length : 0, ny = length > 0 ? at.dirX / length : -1;
                const double away = (std::fabs(nx) * w + std::fabs(ny) * hgt) / 2 + 1;
                std::vector<DiagramRect> candidates{onLink};
                for (double side : {1.0, -1.0})
                    candidates.push_back({onLink.x1 + side * nx * away, onLink.y1 + side * ny * away,
                                          onLink.x2 + side * nx * away, onLink.y2 + side * ny * away});
                // A position lying on another link would be read as that link's.
                fits = false;
                for (const DiagramRect& c : candidates) {
                    bool clash = coverage(c, occupied, 0, dx, dy, width, height) > 0.5;
                    for (const DiagramRect& p : placed)
                        clash = clash || overlap(c, p.x1, p.y1, p.x2, p.y2) > 0.5;
                    if (!clash && foreign.count(c) == 0) {
                        placed.push_back(c);
                        texts.push_back(text);
                        fits = true;
                        break;
                    }
                }
                // A link with a label the user placed keeps its positions: one that finds no
                // free place takes the least covered, rather than the link falling back to its
                // count and the user's label vanishing.
                if (!fits && anyPlaced) {
                    placed.push_back(freest(candidates, occupied, 0, dx, dy, width, height, nullptr, foreign));
                    texts.push_back(text);
                    fits = true;
                }
            }
            if (fits) {
                for (int k = 1; k <= n; ++k) {
                    MutationType& m = link.Mutation(k);
                    m.LabelRect = placed[static_cast<size_t>(k - 1)];
                    m.LabelIsText = true;
                    if (!m.LabelPlaced)  // the user's labels stand in it already
                        occupied.addRect(m.LabelRect);
                    if (m.LabelPlaced)
                        drawMutationLeader(canvas, m, dx, dy);
                    canvas.SetFont("Arial", m.Height, m.Style, m.Color);
                    canvas.SetBrush(ColorWhite, BrushClear);
                    canvas.TextOut(rnd(m.LabelRect.x1 + dx), rnd(m.LabelRect.y1 + dy), texts[static_cast<size_t>(k - 1)]);
                    DrawnLabels.push_back({m.LabelRect, 0, linkNumber});
                }
                continue;
            }
            mode = Mode::Count;
        }

        if (mode == Mode::Count) {
            // One label "(n)" beside the middle of the link, on the side where it covers less;
            // where neither side is free, further along the link and further out.
            const MutationType& first = link.Mutation(1);
            const std::string text = "(" + std::to_string(n) + ")";
            canvas.SetFont("Arial", first.Height, first.Style, first.Color);
            canvas.SetBrush(ColorWhite, BrushClear);
            const double w = canvas.TextWidth(text), hgt = canvas.TextHeight(text);
            const MutationAnchor& lo = anchors[static_cast<size_t>((n - 1) / 2)];
            const MutationAnchor& hi = anchors[static_cast<size_t>(n / 2)];
            const double u = (lo.u + hi.u) / 2.0, v = (lo.v + hi.v) / 2.0;
            const double length = std::hypot(lo.dirX, lo.dirY);
            const double nx = length > 0 ? -lo.dirY / length : 0, ny = length > 0 ? lo.dirX / length : -1;
            const double away = (std::fabs(nx) * w + std::fabs(ny) * hgt) / 2 + 2;
            std::vector<DiagramRect> candidates;
            for (double side : {1.0, -1.0}) {
                const double cx = u + side * nx * away, cy = v + side * ny * away;
                candidates.push_back({cx - w / 2, cy - hgt / 2, cx + w / 2, cy + hgt / 2});
            }
            if (dropping) {
                const MutationAnchor& near1 = anchors.front();
                const MutationAnchor& near2 = anchors.back();
                // A shortened link must show its count: it looks further along and further out.
                const std::vector<double> alongs = shortened ? std::vector<double>{0.5, 0.25, 0.75, 0.1, 0.9, 0.4, 0.6}
                                                             : std::vector<double>{0.5, 0.25, 0.75};
                const std::vector<double> outs = shortened ? std::vector<double>{1, 2, 3, 4} : std::vector<double>{1, 2};
                for (double along : alongs)
                    for (double out : outs)
                        for (double side : {1.0, -1.0}) {
                            const double bu = near1.u + (near2.u - near1.u) * along,
                                         bv = near1.v + (near2.v - near1.v) * along;
                            const double cx = bu + side * nx * away * out, cy = bv + side * ny * away * out;
                            candidates.push_back({cx - w / 2, cy - hgt / 2, cx + w / 2, cy + hgt / 2});
                        }
            }
            double covered = 0;
            int onLinks = 0;
            MutationType& labelled = link.Mutation(1);
            labelled.AnchorX = u;
            labelled.AnchorY = v;
            DiagramRect rect =
                labelled.LabelPlaced  ? placedRect(labelled, u, v, text)
                : o.placeLabelsFreely ? freest(candidates, occupied, 0, dx, dy, width, height, &covered, foreign, &onLinks)
                                      : candidates.front();
            // A shortened link must say how long it is, even over something; another link
            // shows its ticks instead, which cannot be taken for another link's.
            const bool drawTicks = dropping && (covered > 0.5 || onLinks > 0) && !shortened;
            if (!drawTicks) {
                if (!labelled.LabelPlaced)
                    occupied.addRect(rect);
                for (auto& m : link.Mutations)
                    m.LabelRect = rect;
                labelled.LabelIsText = true;
                if (labelled.LabelPlaced) {
                    drawMutationLeader(canvas, labelled, dx, dy);
                    canvas.SetFont("Arial", labelled.Height, labelled.Style, labelled.Color);
                    canvas.SetBrush(ColorWhite, BrushClear);
                }
                if (rect.x2 > rect.x1 && rect.x2 + dx <= width && rect.y2 + dy <= height) {
                    canvas.TextOut(rnd(rect.x1 + dx), rnd(rect.y1 + dy), text);
                    DrawnLabels.push_back({rect, 0, linkNumber});
                }
                continue;
            }
            mode = Mode::Ticks;
        }
        if (mode == Mode::Ticks) {
            // Hatch marks across the link, between the circles' rims, as long as a label is high
            // (or as the print size asks).
            bool tooClose = false;
            if (n > 1) {
                const MutationAnchor& p = anchors[0];
                const MutationAnchor& q = anchors[1];
                tooClose = std::hypot(p.u - q.u, p.v - q.v) < std::max(1.5, 1.5 * o.tickWidth);
            }
            if (tooClose && dropping) {
                ++LabelsLeftOut;
                LeftOutLabels.push_back(positionsText());
            }
            for (int k = 1; k <= n; ++k) {
                MutationType& m = link.Mutation(k);
                const MutationAnchor& at = anchors[static_cast<size_t>(k - 1)];
                const double length = std::hypot(at.dirX, at.dirY);
                const double half = o.tickLength > 0 ? o.tickLength / 2 : std::max(4.0, 0.8 * std::max(m.Height, 4));
                const double nx = length > 0 ? -at.dirY / length * half : 0;
                const double ny = length > 0 ? at.dirX / length * half : half;
                canvas.SetPen(link.Color == ColorWhite ? ColorBlack : link.Color,
                              o.tickWidth > 0 ? o.tickWidth : std::max(1, link.Width), PenSolid);
                int x1 = rnd(at.u + nx + dx), y1 = rnd(at.v + ny + dy), x2 = rnd(at.u - nx + dx),
                    y2 = rnd(at.v - ny + dy);
                ClipLine(x1, y1, x2, y2, width, height);
                canvas.MoveTo(x1, y1);
                canvas.LineTo(x2, y2);
                m.LabelRect = {at.u - std::fabs(nx), at.v - std::fabs(ny), at.u + std::fabs(nx), at.v + std::fabs(ny)};
            }
            continue;
        }
        for (int k = 1; k <= n; ++k) {
            MutationType& m = link.Mutation(k);
            const MutationAnchor& at = anchors[static_cast<size_t>(k - 1)];
            const int u = at.u, v = at.v;
            const std::string text = shownLabel(m);
            canvas.SetFont("Arial", m.Height, m.Style, m.Color);
            canvas.SetBrush(ColorWhite, BrushClear);
            const double w = canvas.TextWidth(text), hgt = canvas.TextHeight(text);
            m.LabelRect = {u - w / 2, v - hgt / 2, u + w / 2, v + hgt / 2};
            m.AnchorX = u;
            m.AnchorY = v;
            m.LabelIsText = !text.empty();
            if (m.LabelPlaced) {
                m.LabelRect = placedRect(m, u, v, text);
                drawMutationLeader(canvas, m, dx, dy);
                canvas.SetFont("Arial", m.Height, m.Style, m.Color);
                canvas.SetBrush(ColorWhite, BrushClear);
            } else if (o.placeLabelsFreely) {
                // On the link where that is free, else beside it.
                const double length = std::hypot(at.dirX, at.dirY);
                const double nx = length > 0 ? -at.dirY / length : 0, ny = length > 0 ? at.dirX / length : -1;
                const double away = (std::fabs(nx) * w + std::fabs(ny) * hgt) / 2 + 1;
                std::vector<DiagramRect> candidates{m.LabelRect};
                for (double side : {1.0, -1.0})
                    candidates.push_back({m.LabelRect.x1 + side * nx * away, m.LabelRect.y1 + side * ny * away,
                                          m.LabelRect.x2 + side * nx * away, m.LabelRect.y2 + side * ny * away});
                m.LabelRect = freest(candidates, occupied, 0, dx, dy, width, height, nullptr, foreign);
                occupied.addRect(m.LabelRect);
            }
            if (m.LabelRect.x2 + dx <= width && m.LabelRect.y2 + dy <= height) {
                canvas.TextOut(rnd(m.LabelRect.x1 + dx), rnd(m.LabelRect.y1 + dy), text);
                if (!text.empty())
                    DrawnLabels.push_back({m.LabelRect, 0, linkNumber});
            }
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
