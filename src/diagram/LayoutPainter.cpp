#include "diagram/LayoutPainter.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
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
    linksAtNode_.assign(diagram_.Taxa.size() + 1, std::vector<int>());
    for (size_t l = 0; l < linkCount; ++l) {
        const LinkType& link = diagram_.Links[l];
        end1_[l] = find(link.Taxon1);
        end2_[l] = find(link.Taxon2);
        linksAtNode_[static_cast<size_t>(end1_[l])].push_back(static_cast<int>(l) + 1);
        if (end2_[l] != end1_[l])
            linksAtNode_[static_cast<size_t>(end2_[l])].push_back(static_cast<int>(l) + 1);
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

void LayoutPainter::ClearReports()
{
    for (int i : changedNodes_)
        nodeMark_[static_cast<size_t>(i)] = 0;
    for (int l : changedLinks_)
        linkMark_[static_cast<size_t>(l)] = 0;
    changedNodes_.clear();
    changedLinks_.clear();
}

bool LayoutPainter::CollectChanges(bool onlyTorso, const std::vector<int>& links, const std::vector<int>& nodes,
                                   std::vector<int>& newLinks, std::vector<int>& newNodes) const
{
    newLinks.clear();
    newNodes.clear();
    for (int l : links) {
        const PaintedLink& p = links_[static_cast<size_t>(l)];
        const bool should = ShouldPaintLink(l, onlyTorso);
        if (!p.painted) {
            if (should)
                newLinks.push_back(l);
            continue;
        }
        const LinkType& link = diagram_.Link(l);
        const TaxonType& a = diagram_.Taxon(end1_[static_cast<size_t>(l - 1)]);
        const TaxonType& b = diagram_.Taxon(end2_[static_cast<size_t>(l - 1)]);
        if (!should || a.X != p.x1 || a.Y != p.y1 || b.X != p.x2 || b.Y != p.y2 || link.Color != p.color ||
            link.Width != p.width || link.Style != p.style || !SafeLink(link))
            return false;
    }
    for (int i : nodes) {
        const PaintedNode& p = nodes_[static_cast<size_t>(i)];
        const TaxonType& t = diagram_.Taxon(i);
        const bool should = ShouldPaintNode(i, NodeRadius(i, onlyTorso));
        if (!p.painted) {
            if (should)
                newNodes.push_back(i);
            continue;
        }
        if (!should || t.X != p.x || t.Y != p.y || !SafeNode(t) || t.Pies[0].Color != p.fill || t.LineColor != p.line)
            return false;
    }
    return true;
}

void LayoutPainter::PaintFull(bool onlyTorso)
{
    ++fullPaints;
    ClearReports();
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
    // Only what was reported can have changed: those links and nodes, and the links at
    // those nodes, in link and node order as a full scan would meet them.
    dirtyLinks_ = changedLinks_;
    dirtyNodes_ = changedNodes_;
    for (int i : changedNodes_)
        if (static_cast<size_t>(i) < linksAtNode_.size() && i > 0)
            dirtyLinks_.insert(dirtyLinks_.end(), linksAtNode_[static_cast<size_t>(i)].begin(),
                               linksAtNode_[static_cast<size_t>(i)].end());
    std::sort(dirtyLinks_.begin(), dirtyLinks_.end());
    dirtyLinks_.erase(std::unique(dirtyLinks_.begin(), dirtyLinks_.end()), dirtyLinks_.end());
    std::sort(dirtyNodes_.begin(), dirtyNodes_.end());
    const auto inRange = [](std::vector<int>& v, int count) {
        v.erase(std::remove_if(v.begin(), v.end(), [count](int i) { return i < 1 || i > count; }), v.end());
    };
    inRange(dirtyLinks_, diagram_.LinkCount());
    inRange(dirtyNodes_, diagram_.TaxonCount());
    ClearReports();
    const bool exact = CollectChanges(onlyTorso, dirtyLinks_, dirtyNodes_, newLinks_, newNodes_);
    if (verifyReports) {
        if (allLinks_.size() != static_cast<size_t>(diagram_.LinkCount())) {
            allLinks_.resize(static_cast<size_t>(diagram_.LinkCount()));
            for (size_t l = 0; l < allLinks_.size(); ++l)
                allLinks_[l] = static_cast<int>(l) + 1;
        }
        if (allNodes_.size() != static_cast<size_t>(diagram_.TaxonCount())) {
            allNodes_.resize(static_cast<size_t>(diagram_.TaxonCount()));
            for (size_t i = 0; i < allNodes_.size(); ++i)
                allNodes_[i] = static_cast<int>(i) + 1;
        }
        const bool exactAll = CollectChanges(onlyTorso, allLinks_, allNodes_, checkLinks_, checkNodes_);
        if (exactAll != exact || (exact && (checkLinks_ != newLinks_ || checkNodes_ != newNodes_)))
            ++unreportedChanges;
    }
    if (!exact) {
        PaintFull(onlyTorso);
        return;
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
    // The pixels that changed lie in a few small boxes: the new nodes' and short pieces of the
    // new links'. Within them a full repaint shows the last node that covers a pixel, else
    // what is painted under the nodes; so every node that reaches into a box is painted again,
    // in node order and clipped to the boxes, and nothing outside them changes. (Painting those
    // nodes whole would cover later nodes outside the boxes, and the nodes to paint again would
    // spread through every crowded part of the drawing.)
    std::vector<PixelBox>& boxes = changedBoxes_;
    boxes.clear();
    for (int i : newNodes_) {
        const PixelBox& b = nodes_[static_cast<size_t>(i)].box;
        boxes.push_back({b.x1 - 1, b.y1 - 1, b.x2 + 1, b.y2 + 1});
    }
    for (const PixelSegment& g : segments) {
        // Line pixels lie within half the pen (and round caps) and a pixel of the segment.
        const int reach = g.width + 2;
        const int pieces = std::max(1, std::max(std::abs(g.x2 - g.x1), std::abs(g.y2 - g.y1)) / CellSize);
        for (int k = 0; k < pieces; ++k) {
            const int ax = g.x1 + (g.x2 - g.x1) * k / pieces, ay = g.y1 + (g.y2 - g.y1) * k / pieces;
            const int bx = g.x1 + (g.x2 - g.x1) * (k + 1) / pieces, by = g.y1 + (g.y2 - g.y1) * (k + 1) / pieces;
            boxes.push_back({std::min(ax, bx) - reach, std::min(ay, by) - reach, std::max(ax, bx) + reach,
                             std::max(ay, by) + reach});
        }
    }
    std::vector<int>& queue = repaintQueue_;
    QPainter& painter = canvas_.Painter();
    for (const PixelBox& area : boxes) {
        queue.clear();
        // A disc's outline may reach a pixel beyond the box its centre and radius give.
        const PixelBox wider{area.x1 - 1, area.y1 - 1, area.x2 + 1, area.y2 + 1};
        GridVisit(wider, [&](int i) {
            if (wider.Meets(nodes_[static_cast<size_t>(i)].box))
                queue.push_back(i);
        });
        if (queue.empty())
            continue;
        std::sort(queue.begin(), queue.end());
        queue.erase(std::unique(queue.begin(), queue.end()), queue.end());
        painter.setClipRect(QRect(QPoint(area.x1, area.y1), QPoint(area.x2, area.y2)));
        for (int i : queue)
            PaintNode(i, NodeRadius(i, onlyTorso));
        painter.setClipping(false);
    }
    helpPointCount_ = diagram_.HelpPointLinks.size();
    canvas_.Refresh();
    ProcessMessages();
}
