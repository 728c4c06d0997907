#include "diagram/DrawEdgesThread.h"

#include <algorithm>
#include <cmath>

#include "diagram/Layout.h"
#include "platform/Platform.h"

namespace {

// The first end (in taxon order) of link l that is placed and not yet handled; 0 when none.
int OpenEnd(const TNetworkLayout& layout, const TDrawNetwork_Diagramm& d, int l)
{
    int ends[2] = {layout.LinkEnd1(l), layout.LinkEnd2(l)};
    if (ends[0] > ends[1])
        std::swap(ends[0], ends[1]);
    for (int t : ends)
        if (t != 0 && d.Taxon(t).Active && !d.Processed[static_cast<size_t>(t - 1)])
            return t;
    return 0;
}

bool EveryPlacedNodeHandled(const TDrawNetwork_Diagramm& d)
{
    for (int t = 1; t <= d.TaxonCount(); ++t)
        if (d.Taxon(t).Active && !d.Processed[static_cast<size_t>(t - 1)])
            return false;
    return true;
}

}  // namespace

void TDrawEdges::DrawBranches()
{
    TDrawNetwork_Diagramm& d = layout_.Diagram();
    d.Processed.resize(d.Taxa.size(), false);
    d.MutationalDistance.resize(d.Taxa.size(), 0);
    bool finished = false;
    // Every link before `cursor` is known not to be an active branch link with an open end.
    // Handling a node only closes ends; a link made active, or a node placed, may open one at
    // that link or at the node's links, which move the cursor back; anything else that may
    // change the drawing (an unreached part placed, a pause) starts the search over with the
    // next walk.
    int cursor = 1;
    auto reopen = [&](int link) { cursor = std::min(cursor, link); };
    for (;;) {
        SleepMs(5);
        cursor = 1;
        // Start node: an open end of a torso link, else any placed node not yet handled.
        int start = 0;
        for (int l = 1; l <= d.LinkCount() && start == 0; ++l)
            if (d.Link(l).Active && d.Link(l).InTorso)
                start = OpenEnd(layout_, d, l);
        for (int t = 1; t <= d.TaxonCount() && start == 0; ++t)
            if (d.Taxon(t).Active && !d.Processed[static_cast<size_t>(t - 1)])
                start = t;
        if (start == 0) {
            // Every placed node is handled; nodes that cannot be reached from them (a file
            // with several separate networks) are started beside the drawing.
            if (layout_.PlaceUnreachedComponent(false))
                continue;
            finished = true;
            break;
        }

        int current = start;
        double reference = 0;
        bool first = true;
        for (;;) {
            d.Processed[static_cast<size_t>(current - 1)] = true;
            TaxonType& node = d.Taxon(current);
            int counter = 0;
            for (int j : layout_.LinksAt(current)) {
                LinkType& link = d.Link(j);
                if (link.Active)
                    continue;
                link.Active = true;
                layout_.Painter().LinkChanged(j);
                reopen(j);
                const std::string& far = link.Taxon1 != node.Name ? link.Taxon1 : link.Taxon2;
                const int other = layout_.TaxonByName(far);
                if (other == 0) {
                    ShowMessage(" DataSet is corrupt: Missing Taxon in Modul DrawEdges!");
                    return;
                }
                TaxonType& end = d.Taxon(other);
                end.Active = true;
                if (!layout_.LinksAt(other).empty())
                    reopen(layout_.LinksAt(other).front());
                ++counter;
                const double angle = layout_.GetNewDirection(counter, j, first, reference, current);
                const double length = link.MutationCount() * layout_.MutationLength;
                end.X = node.X + std::cos(angle) * length;
                end.Y = node.Y + std::sin(angle) * length;
                layout_.Painter().NodeChanged(other);
                d.MutationalDistance[static_cast<size_t>(other - 1)] =
                    d.MutationalDistance[static_cast<size_t>(current - 1)] + link.MutationCount();
                layout_.Redraw(false);
                if (first && counter == 1)
                    reference = angle;
            }
            int next = 0;
            for (int l = cursor; l <= d.LinkCount() && next == 0; ++l)
                if (d.Link(l).Active && !d.Link(l).InTorso && (next = OpenEnd(layout_, d, l)) != 0)
                    cursor = l;
            if (next == 0)
                break;
            current = next;
            first = false;
        }

        if (EveryPlacedNodeHandled(d)) {
            if (layout_.PlaceUnreachedComponent(false)) {
                if (layout_.PauseRequested || layout_.StopRequested)
                    return;
                continue;
            }
            finished = true;
            break;
        }
        if (layout_.PauseRequested || layout_.StopRequested)
            return;
    }
    if (finished) {
        layout_.LayoutComplete = true;
        layout_.KeepFinishedDrawingInsideImage();
        if (layout_.hooks.hideContinueAndPause)
            layout_.hooks.hideContinueAndPause();
        layout_.Pause();
    }
}
