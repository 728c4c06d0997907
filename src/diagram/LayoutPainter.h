#pragma once
// The image the layout paints on and reads its collision tests from.
//
// The layout repaints the whole diagram after every placed link (Draw with radii 4, 4 and 3,
// median vectors shown, nothing else) and asks of single pixels whether they are white. With
// thousands of links, repainting everything each time is quadratic work, so this painter adds
// only what is new since the last painting, when that provably leaves the same white and
// non-white pixels as a full repaint:
// - every element painted so far paints no white pixel that is not covered again by its own
//   coloured pixels (links are not white, nodes are one solid non-white disc with a thin solid
//   non-white outline), so the non-white pixels of a full repaint are the union of those of
//   the background and of every element, whatever their order;
// - nothing painted has moved, changed its style or become hidden since it was painted.
// Whenever either does not hold (a node moved, the user styled or zoomed, a pie chart, a white
// link), the painter falls back to the full Draw. The colours come out as a full repaint gives
// them too: all links share one colour, and the nodes that reach into the pixels a new link or
// node changed are painted again on top there, in node order, as Draw paints nodes last.
// The layout reports every node and link it places or activates (NodeChanged, LinkChanged), so
// that a painting looks only at those and their links rather than at the whole network; any
// other change between two paintings must go through Invalidate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "diagram/Dia_File.h"

class Canvas;
class QImage;

class LayoutPainter {
public:
    LayoutPainter(TNetwork_Diagramm& diagram, QImage& image, Canvas& canvas);

    // False: every painting is the full Draw (the reference behaviour the incremental painting
    // must reproduce exactly).
    bool incremental = true;

    // Clears the image: white with a blue frame of width 2.
    void ClearImage();
    // Paints the diagram as Draw(canvas, width, height, onlyTorso, 4, 4, 3, true, false,
    // false, false) would, refreshes the canvas and lets pending window messages run.
    void Paint(bool onlyTorso);
    // The next Paint repaints everything (after edits the painter cannot see).
    void Invalidate() { needFull_ = true; }
    // Taxon t (1-based) was placed, moved or activated, or link l was activated, since the
    // last painting.
    void NodeChanged(int t) { Report(t, changedNodes_, nodeMark_); }
    void LinkChanged(int l) { Report(l, changedLinks_, linkMark_); }
    // Test mode: every incremental painting also compares everything with what was painted and
    // counts the paintings in which a change had not been reported.
    bool verifyReports = false;
    long long unreportedChanges = 0;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A pixel is occupied when it is not white; pixels outside the image count as occupied,
    // as a read outside a window canvas gives no white.
    bool Occupied(int x, int y) const
    {
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
            return true;
        return reinterpret_cast<const uint32_t*>(bits_ + static_cast<ptrdiff_t>(y) * stride_)[x] != 0xFFFFFFFFu;
    }

    // How often each kind of painting ran (for benchmarks).
    long long fullPaints = 0;
    long long partialPaints = 0;

private:
    struct PaintedLink {
        bool painted = false;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // end positions when painted
        TColor color = 0;
        int32_t width = 0;
        uint8_t style = 0;
    };
    struct PixelBox {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool Meets(const PixelBox& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
    };
    struct PaintedNode {
        bool painted = false;
        double x = 0, y = 0;  // diagram position when painted
        TColor fill = 0, line = 0;
        PixelBox box;         // the pixels the disc may cover
    };
    // A painted straight piece of a link, in pixels.
    struct PixelSegment {
        int x1, y1, x2, y2, width;
    };

    void PaintFull(bool onlyTorso);
    static void Report(int i, std::vector<int>& list, std::vector<char>& mark)
    {
        if (i < 0)
            return;
        if (static_cast<size_t>(i) >= mark.size())
            mark.resize(static_cast<size_t>(i) + 1, 0);
        if (!mark[static_cast<size_t>(i)]) {
            mark[static_cast<size_t>(i)] = 1;
            list.push_back(i);
        }
    }
    void ClearReports();
    // Sorts out the links and nodes given (ascending): the ones to paint new go to newLinks and
    // newNodes; false when one painted before has changed, so that only a full repaint is exact.
    bool CollectChanges(bool onlyTorso, const std::vector<int>& links, const std::vector<int>& nodes,
                        std::vector<int>& newLinks, std::vector<int>& newNodes) const;
    void RefreshBits();
    void IndexDiagram();
    bool ShouldPaintLink(int l, bool onlyTorso) const;
    int NodeRadius(int i, bool onlyTorso) const;
    bool ShouldPaintNode(int i, int r) const;
    bool SafeLink(const LinkType& link) const;
    bool SafeNode(const TaxonType& taxon) const;
    // Paints link l and appends its straight pieces to `segments`.
    void PaintLink(int l, std::vector<PixelSegment>& segments);
    // Spatial index of the painted nodes' boxes, so that finding the nodes a new link or node
    // touches does not look at every node.
    void GridClear();
    void GridInsert(int node);
    template <class Visit>
    void GridVisit(const PixelBox& box, Visit visit) const;
    void PaintNode(int i, int r);
    PaintedNode NodeRecord(int i, int r) const;
    void Record(bool onlyTorso);
    const HelpPointLinkType* BendPoints(const LinkType& link) const;

    TNetwork_Diagramm& diagram_;
    QImage& image_;
    Canvas& canvas_;
    int width_ = 0, height_ = 0;
    const unsigned char* bits_ = nullptr;
    ptrdiff_t stride_ = 0;

    bool needFull_ = true;
    bool lastOnlyTorso_ = false;
    int offsetX_ = 0, offsetY_ = 0;
    size_t helpPointCount_ = 0;
    size_t taxonCount_ = 0, linkCount_ = 0;
    std::vector<PaintedLink> links_;
    std::vector<PaintedNode> nodes_;
    std::vector<int> end1_, end2_;         // taxon numbers of the link ends (0: none)
    std::vector<char> hasTorsoLink_;       // per taxon
    std::vector<std::vector<int>> linksAtNode_;  // per taxon: the links drawn to it
    std::vector<char> median_;             // per taxon
    int gridColumns_ = 0, gridRows_ = 0;
    std::vector<std::vector<int>> grid_;   // node numbers per cell
    std::vector<int> newLinks_, newNodes_;
    std::vector<int> repaintQueue_;
    std::vector<PixelBox> changedBoxes_;
    std::vector<int> changedNodes_, changedLinks_;  // reported since the last painting
    std::vector<char> nodeMark_, linkMark_;
    std::vector<int> dirtyLinks_, dirtyNodes_, allLinks_, allNodes_, checkLinks_, checkNodes_;
    bool linkColorKnown_ = false;
    TColor linkColor_ = 0;                 // the one colour of all painted links
};
