#include "diagram/LayoutPainter.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "platform/Platform.h"

namespace {

// The layout always paints with these radii and shows median vectors.
constexpr int TaxonRadius = 4;
constexpr int MedianRadius = 3;

// Pixel rounding as Draw does it (RoundHalfEven); std::lrint rounds to nearest with ties to
// even in the default rounding mode, which the program never changes.
inline int Rnd(double v) { return static_cast<int>(std::lrint(v)); }

constexpr int CellSize = 16;

// Squared distance from (px, py) to the segment (x1, y1)-(x2, y2).
double DistanceToSegmentSquared(double px, double py, double x1, double y1, double x2, double y2)
{
    const double dx = x2 - x1, dy = y2 - y1;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((px - x1) * dx + (py - y1) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = x1 + t * dx - px, ey = y1 + t * dy - py;
    return ex * ex + ey * ey;
}

bool IsWhite(TColor color) { return (static_cast<uint32_t>(color) & 0xFFFFFFu) == 0xFFFFFFu; }

}  // namespace

LayoutPainter::LayoutPainter(TNetwork_Diagramm& diagram, QImage& image, Canvas& canvas)
    : diagram_(diagram), image_(image), canvas_(canvas)
{
    RefreshBits();
}

void LayoutPainter::RefreshBits()
{
    width_ = image_.width();
    height_ = image_.height();
    bits_ = image_.constBits();
    stride_ = image_.bytesPerLine();
}

void LayoutPainter::ClearImage()
{
    RefreshBits();
    canvas_.SetBrush(ColorWhite, BrushSolid);
    canvas_.SetPen(ColorBlue, 2, PenSolid);
    canvas_.Rectangle(0, 0, width_, height_);
    canvas_.SetPenWidth(1);
    needFull_ = true;
}

void LayoutPainter::IndexDiagram()
{
    std::unordered_map<std::string, int> byName;
    byName.reserve(diagram_.Taxa.size());
    for (int i = 1; i <= diagram_.TaxonCount(); ++i)
        byName.emplace(diagram_.Taxon(i).Name, i);
    auto find = [&](const std::string& name) {
        auto it = byName.find(name);
        return it == byName.end() ? 0 : it->second;
    };
    const size_t linkCount = diagram_.Links.size();
    end1_.assign(linkCount, 0);
    end2_.assign(linkCount, 0);
    hasTorsoLink_.assign(diagram_.Taxa.size() + 1, 0);
    for (size_t l = 0; l < linkCount; ++l) {
        const LinkType& link = diagram_.Links[l];
        end1_[l] = find(link.Taxon1);
        end2_[l] = find(link.Taxon2);
    }
    // A node "has a torso link" when some torso link names it, whichever node of that name
    // the link would be drawn to.
    std::unordered_map<std::string, char> torsoNames;
    for (const auto& link : diagram_.Links)
        if (link.InTorso) {
            torsoNames[link.Taxon1] = 1;
            torsoNames[link.Taxon2] = 1;
        }
    median_.assign(diagram_.Taxa.size() + 1, 0);
    for (int i = 1; i <= diagram_.TaxonCount(); ++i) {
        hasTorsoLink_[static_cast<size_t>(i)] = torsoNames.count(diagram_.Taxon(i).Name) ? 1 : 0;
        median_[static_cast<size_t>(i)] = TNetwork_Diagramm::IsMedianVectorName(diagram_.Taxon(i).Name) ? 1 : 0;
    }
    taxonCount_ = diagram_.Taxa.size();
    linkCount_ = linkCount;
}

bool LayoutPainter::ShouldPaintLink(int l, bool onlyTorso) const
{
    const LinkType& link = diagram_.Link(l);
    return link.Active && (!onlyTorso || link.InTorso) && end1_[static_cast<size_t>(l - 1)] &&
           end2_[static_cast<size_t>(l - 1)];
}

int LayoutPainter::NodeRadius(int i, bool onlyTorso) const
{
    if (onlyTorso && !hasTorsoLink_[static_cast<size_t>(i)])
        return 0;
    return median_[static_cast<size_t>(i)] ? MedianRadius : TaxonRadius;
}

bool LayoutPainter::ShouldPaintNode(int i, int r) const
{
    const TaxonType& t = diagram_.Taxon(i);
    if (!t.Active || r <= 0)
        return false;
    const double x = t.X + offsetX_, y = t.Y + offsetY_;
    return Rnd(x + r) <= width_ && Rnd(y + r) <= height_;
}

bool LayoutPainter::SafeLink(const LinkType& link) const
{
    return link.Style == PenClear || !IsWhite(link.Color);
}

bool LayoutPainter::SafeNode(const TaxonType& t) const
{
    // One solid disc under a thin solid outline covers exactly the white disc painted first.
    if (t.Pies.empty() || (t.Pies.size() != 1 && t.Frequency != 0))
        return false;
    return t.Pies[0].Pattern == BrushSolid && !IsWhite(t.Pies[0].Color) && t.LineStyle == PenSolid &&
           t.LineWidth <= 1 && !IsWhite(t.LineColor);
}

const HelpPointLinkType* LayoutPainter::BendPoints(const LinkType& link) const
{
    const int n = link.MutationCount();
    if (n <= 1 || !link.InTorso)
        return nullptr;
    for (const auto& h : diagram_.HelpPointLinks) {
        const bool same = (h.Taxon1 == link.Taxon1 && h.Taxon2 == link.Taxon2) ||
                          (h.Taxon1 == link.Taxon2 && h.Taxon2 == link.Taxon1);
        if (same && h.Count() >= n - 1)
            return &h;
    }
    return nullptr;
}

void LayoutPainter::PaintLink(int l, std::vector<PixelSegment>& segments)
{
    const LinkType& link = diagram_.Link(l);
    const int a = end1_[static_cast<size_t>(l - 1)], b = end2_[static_cast<size_t>(l - 1)];
    canvas_.SetPen(link.Color, link.Width, link.Style);
    auto segment = [&](double ax, double ay, double bx, double by) {
        int x1 = Rnd(ax + offsetX_), y1 = Rnd(ay + offsetY_), x2 = Rnd(bx + offsetX_), y2 = Rnd(by + offsetY_);
        TNetwork_Diagramm::ClipLine(x1, y1, x2, y2, width_, height_);
        canvas_.MoveTo(x1, y1);
        canvas_.LineTo(x2, y2);
        segments.push_back({x1, y1, x2, y2, std::max(link.Width, 1)});
    };
    if (const HelpPointLinkType* h = BendPoints(link)) {
        const TaxonType& start = diagram_.Taxon(h->Taxon1 == link.Taxon1 ? a : b);
        const TaxonType& end = diagram_.Taxon(h->Taxon1 == link.Taxon1 ? b : a);
        double px = start.X, py = start.Y;
        for (int k = 0; k < link.MutationCount() - 1; ++k) {
            const HelpPoint& p = h->Points[static_cast<size_t>(k)];
            segment(px, py, p.X, p.Y);
            px = p.X;
            py = p.Y;
        }
        segment(px, py, end.X, end.Y);
    } else {
        segment(diagram_.Taxon(a).X, diagram_.Taxon(a).Y, diagram_.Taxon(b).X, diagram_.Taxon(b).Y);
    }
}

void LayoutPainter::GridClear()
{
    gridColumns_ = width_ / CellSize + 1;
    gridRows_ = height_ / CellSize + 1;
    grid_.assign(static_cast<size_t>(gridColumns_) * static_cast<size_t>(gridRows_), std::vector<int>());
}

template <class Visit>
void LayoutPainter::GridVisit(const PixelBox& box, Visit visit) const
{
    const int c1 = std::clamp(box.x1 / CellSize, 0, gridColumns_ - 1), c2 = std::clamp(box.x2 / CellSize, 0, gridColumns_ - 1);
    const int r1 = std::clamp(box.y1 / CellSize, 0, gridRows_ - 1), r2 = std::clamp(box.y2 / CellSize, 0, gridRows_ - 1);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            for (int node : grid_[static_cast<size_t>(r) * static_cast<size_t>(gridColumns_) + static_cast<size_t>(c)])
                visit(node);
}

void LayoutPainter::GridInsert(int node)
{
    const PixelBox& box = nodes_[static_cast<size_t>(node)].box;
    const int c1 = std::clamp(box.x1 / CellSize, 0, gridColumns_ - 1), c2 = std::clamp(box.x2 / CellSize, 0, gridColumns_ - 1);
    const int r1 = std::clamp(box.y1 / CellSize, 0, gridRows_ - 1), r2 = std::clamp(box.y2 / CellSize, 0, gridRows_ - 1);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            grid_[static_cast<size_t>(r) * static_cast<size_t>(gridColumns_) + static_cast<size_t>(c)].push_back(node);
}

LayoutPainter::PaintedNode LayoutPainter::NodeRecord(int i, int r) const
{
    const TaxonType& t = diagram_.Taxon(i);
    const double x = t.X + offsetX_, y = t.Y + offsetY_;
    PaintedNode p;
    p.painted = true;
    p.x = t.X;
    p.y = t.Y;
    p.fill = t.Pies.empty() ? ColorWhite : t.Pies[0].Color;
    p.line = t.LineColor;
    // Ellipse(x1, y1, x2, y2) paints within x1..x2 - 1 and y1..y2 - 1.
    p.box = {Rnd(x - r), Rnd(y - r), Rnd(x + r) - 1, Rnd(y + r) - 1};
    return p;
}

void LayoutPainter::PaintNode(int i, int r)
{
    // The white disc that Draw paints first is covered entirely by this one (SafeNode).
    const TaxonType& t = diagram_.Taxon(i);
    const double x = t.X + offsetX_, y = t.Y + offsetY_;
    canvas_.SetBrush(t.Pies[0].Color, t.Pies[0].Pattern);
    canvas_.SetPen(t.LineColor, t.LineWidth, t.LineStyle);
    canvas_.Ellipse(Rnd(x - r), Rnd(y - r), Rnd(x + r), Rnd(y + r));
}

void LayoutPainter::Record(bool onlyTorso)
{
    links_.assign(diagram_.Links.size() + 1, PaintedLink());
    nodes_.assign(diagram_.Taxa.size() + 1, PaintedNode());
    for (int l = 1; l <= diagram_.LinkCount(); ++l) {
        if (!ShouldPaintLink(l, onlyTorso))
            continue;
        const LinkType& link = diagram_.Link(l);
        const TaxonType& a = diagram_.Taxon(end1_[static_cast<size_t>(l - 1)]);
        const TaxonType& b = diagram_.Taxon(end2_[static_cast<size_t>(l - 1)]);
        links_[static_cast<size_t>(l)] = {true, a.X, a.Y, b.X, b.Y, link.Color, link.Width, link.Style};
    }
    GridClear();
    for (int i = 1; i <= diagram_.TaxonCount(); ++i) {
        const int r = NodeRadius(i, onlyTorso);
        if (ShouldPaintNode(i, r)) {
            nodes_[static_cast<size_t>(i)] = NodeRecord(i, r);
            GridInsert(i);
        }
    }
}

void LayoutPainter::PaintFull(bool onlyTorso)
{
    ++fullPaints;
    RefreshBits();
    offsetX_ = diagram_.ImageCenterX - diagram_.DiagramCenterX;
    offsetY_ = diagram_.ImageCenterY - diagram_.DiagramCenterY;
    diagram_.Draw(canvas_, width_, height_, onlyTorso, TaxonRadius, TaxonRadius, MedianRadius, true, false, false, false);
    if (!incremental)
        return;
    IndexDiagram();
    Record(onlyTorso);
    helpPointCount_ = diagram_.HelpPointLinks.size();
    lastOnlyTorso_ = onlyTorso;
    // Incremental painting is exact only while everything painted is safe to overlap.
    needFull_ = false;
    linkColorKnown_ = false;
    for (int l = 1; l <= diagram_.LinkCount() && !needFull_; ++l) {
        const LinkType& link = diagram_.Link(l);
        if (!links_[static_cast<size_t>(l)].painted || link.Style == PenClear)
            continue;
        if (!SafeLink(link) || (linkColorKnown_ && link.Color != linkColor_))
            needFull_ = true;
        linkColorKnown_ = true;
        linkColor_ = link.Color;
    }
    for (int i = 1; i <= diagram_.TaxonCount() && !needFull_; ++i)
        if (nodes_[static_cast<size_t>(i)].painted && !SafeNode(diagram_.Taxon(i)))
            needFull_ = true;
}

void LayoutPainter::Paint(bool onlyTorso)
{
    if (!incremental || needFull_ || onlyTorso != lastOnlyTorso_ || image_.width() != width_ ||
        image_.height() != height_ || diagram_.Taxa.size() != taxonCount_ || diagram_.Links.size() != linkCount_ ||
        diagram_.ImageCenterX - diagram_.DiagramCenterX != offsetX_ ||
        diagram_.ImageCenterY - diagram_.DiagramCenterY != offsetY_ || diagram_.HelpPointLinks.size() < helpPointCount_) {
        PaintFull(onlyTorso);
        return;
    }
    // A new bend-point record changes how an already painted link between the same two nodes
    // is drawn when it becomes the first record of that pair.
    for (size_t h = helpPointCount_; h < diagram_.HelpPointLinks.size(); ++h) {
        const HelpPointLinkType& record = diagram_.HelpPointLinks[h];
        for (int l = 1; l <= diagram_.LinkCount(); ++l) {
            const LinkType& link = diagram_.Link(l);
            if (links_[static_cast<size_t>(l)].painted &&
                ((link.Taxon1 == record.Taxon1 && link.Taxon2 == record.Taxon2) ||
                 (link.Taxon1 == record.Taxon2 && link.Taxon2 == record.Taxon1))) {
                PaintFull(onlyTorso);
                return;
            }
        }
    }
    newLinks_.clear();
    newNodes_.clear();
    for (int l = 1; l <= diagram_.LinkCount(); ++l) {
        const PaintedLink& p = links_[static_cast<size_t>(l)];
        const bool should = ShouldPaintLink(l, onlyTorso);
        if (!p.painted) {
            if (should)
                newLinks_.push_back(l);
            continue;
        }
        const LinkType& link = diagram_.Link(l);
        const TaxonType& a = diagram_.Taxon(end1_[static_cast<size_t>(l - 1)]);
        const TaxonType& b = diagram_.Taxon(end2_[static_cast<size_t>(l - 1)]);
        if (!should || a.X != p.x1 || a.Y != p.y1 || b.X != p.x2 || b.Y != p.y2 || link.Color != p.color ||
            link.Width != p.width || link.Style != p.style || !SafeLink(link)) {
            PaintFull(onlyTorso);
            return;
        }
    }
    for (int i = 1; i <= diagram_.TaxonCount(); ++i) {
        const PaintedNode& p = nodes_[static_cast<size_t>(i)];
        const TaxonType& t = diagram_.Taxon(i);
        const bool should = ShouldPaintNode(i, NodeRadius(i, onlyTorso));
        if (!p.painted) {
            if (should)
                newNodes_.push_back(i);
            continue;
        }
        if (!should || t.X != p.x || t.Y != p.y || !SafeNode(t) || t.Pies[0].Color != p.fill || t.LineColor != p.line) {
            PaintFull(onlyTorso);
            return;
        }
    }
    for (int l : newLinks_) {
        const LinkType& link = diagram_.Link(l);
        if (!SafeLink(link) || (link.Style != PenClear && linkColorKnown_ && link.Color != linkColor_)) {
            PaintFull(onlyTorso);
            return;
        }
        if (link.Style != PenClear) {
            linkColorKnown_ = true;
            linkColor_ = link.Color;
        }
    }
    for (int i : newNodes_)
        if (!SafeNode(diagram_.Taxon(i))) {
            PaintFull(onlyTorso);
            return;
        }
    ++partialPaints;
    std::vector<PixelSegment> segments;
    for (int l : newLinks_) {
        PaintLink(l, segments);
        const TaxonType& a = diagram_.Taxon(end1_[static_cast<size_t>(l - 1)]);
        const TaxonType& b = diagram_.Taxon(end2_[static_cast<size_t>(l - 1)]);
        const LinkType& link = diagram_.Link(l);
        links_[static_cast<size_t>(l)] = {true, a.X, a.Y, b.X, b.Y, link.Color, link.Width, link.Style};
    }
    for (int i : newNodes_) {
        nodes_[static_cast<size_t>(i)] = NodeRecord(i, NodeRadius(i, onlyTorso));
        GridInsert(i);
    }
    // Nodes to paint on top: the new ones, those a new link may cross, and, since a later node
    // covers an earlier one, every later node overlapping a node painted again.
    std::vector<char>& repaint = repaintMark_;
    repaint.assign(nodes_.size(), 0);
    std::vector<int> queue;
    auto mark = [&](int i) {
        if (!repaint[static_cast<size_t>(i)]) {
            repaint[static_cast<size_t>(i)] = 1;
            queue.push_back(i);
        }
    };
    for (int i : newNodes_)
        mark(i);
    for (const PixelSegment& g : segments) {
        const int reach = TaxonRadius + g.width + 3;
        const PixelBox area{std::min(g.x1, g.x2) - reach, std::min(g.y1, g.y2) - reach, std::max(g.x1, g.x2) + reach,
                            std::max(g.y1, g.y2) + reach};
        GridVisit(area, [&](int i) {
            const PaintedNode& p = nodes_[static_cast<size_t>(i)];
            const double cx = (p.box.x1 + p.box.x2) / 2.0, cy = (p.box.y1 + p.box.y2) / 2.0;
            // Disc pixels lie within the half diagonal of its box, link pixels within half the
            // pen and a pixel of the segment.
            const double limit = (p.box.x2 - p.box.x1) / 2.0 * 1.415 + g.width / 2.0 + 1.5;
            if (DistanceToSegmentSquared(cx, cy, g.x1, g.y1, g.x2, g.y2) <= limit * limit)
                mark(i);
        });
    }
    for (size_t q = 0; q < queue.size(); ++q) {
        const int i = queue[q];
        const PixelBox box = nodes_[static_cast<size_t>(i)].box;
        GridVisit(box, [&](int k) {
            if (k > i && box.Meets(nodes_[static_cast<size_t>(k)].box))
                mark(k);
        });
    }
    std::sort(queue.begin(), queue.end());
    for (int i : queue)
        PaintNode(i, NodeRadius(i, onlyTorso));
    helpPointCount_ = diagram_.HelpPointLinks.size();
    canvas_.Refresh();
    ProcessMessages();
}
