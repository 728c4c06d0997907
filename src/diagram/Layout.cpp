#include "diagram/Layout.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "diagram/DrawEdgesThread.h"
#include "diagram/LayoutSession.h"
#include "diagram/TorsoParts.h"
#include "platform/Platform.h"

namespace {

const double Pi = std::acos(-1.0);

int Nint(double v) { return static_cast<int>(RoundHalfEven(v)); }

// Nearest integer, ties to even, for the pixel loops: std::lrint rounds in the current
// rounding mode, which the program never changes from "to nearest, ties to even".
inline int FastNint(double v) { return static_cast<int>(std::lrint(v)); }

// The direction of (dx, dy) in [0, 2pi), screen y downwards.
double Direction(double dx, double dy)
{
    double a = std::atan(dy / dx);
    if (dx < 0)
        a += Pi;
    else if (dy < 0)
        a += 2 * Pi;
    return a;
}

const char* const TorsoQuestion = "The torso has been completed. Do you wish to modify the torso?";
const char* const RedrawMessage = "Diagram is not adapted to the screen. It will be redrawn.";

}  // namespace

double InitialMutationLength(int width, int height, int linkCount)
{
    double length = linkCount > 0 ? (width + height) * 1.5 / linkCount : 0;
    if (length < 10)
        length = 10;
    if (length > 40)
        length = 40;
    return length;
}

bool SameMutationDirection(const std::string& position, const std::string& entry)
{
    if (position.compare(0, 6, entry, 0, 6) != 0)
        return false;
    if (position.size() < 8 || entry.size() < 8)
        return true;
    return (position[6] == entry[6] && position[7] == entry[7]) || (position[6] == entry[7] && position[7] == entry[6]);
}

DiagramBox DiagramExtent(const TNetwork_Diagramm& diagram, int width, int height)
{
    DiagramBox box;
    box.left = box.right = width / 2.0;
    box.top = box.bottom = height / 2.0;
    for (const auto& taxon : diagram.Taxa) {
        if (!taxon.Active)
            continue;
        box.left = std::min(box.left, taxon.X);
        box.right = std::max(box.right, taxon.X);
        box.top = std::min(box.top, taxon.Y);
        box.bottom = std::max(box.bottom, taxon.Y);
    }
    box.left -= 20;
    box.top -= 20;
    box.right += 20;
    box.bottom += 20;
    box.scale = width / (box.right - box.left);
    const double vertical = height / (box.bottom - box.top);
    if (vertical < box.scale)
        box.scale = vertical;
    return box;
}

TNetworkLayout::TNetworkLayout(TDrawNetwork_Diagramm& diagram, QImage& image, Canvas& canvas)
    : diagram_(diagram), image_(image), canvas_(canvas), painter_(diagram, image, canvas)
{
}

TNetworkLayout::~TNetworkLayout() = default;

int TNetworkLayout::ImageWidth() const { return image_.width(); }
int TNetworkLayout::ImageHeight() const { return image_.height(); }

// ---------------------------------------------------------------------------------------------
// Lookups

void TNetworkLayout::IndexDiagram()
{
    taxonByName_.clear();
    taxonByName_.reserve(diagram_.Taxa.size());
    for (int t = 1; t <= diagram_.TaxonCount(); ++t)
        taxonByName_.emplace(diagram_.Taxon(t).Name, t);
    std::unordered_map<std::string, int> nameId;
    linksAtName_.clear();
    const size_t linkCount = diagram_.Links.size();
    linkEnd1_.assign(linkCount, 0);
    linkEnd2_.assign(linkCount, 0);
    auto idOf = [&](const std::string& name) {
        auto [it, added] = nameId.emplace(name, static_cast<int>(linksAtName_.size()));
        if (added)
            linksAtName_.emplace_back();
        return it->second;
    };
    for (int l = 1; l <= diagram_.LinkCount(); ++l) {
        const LinkType& link = diagram_.Link(l);
        const int a = idOf(link.Taxon1), b = idOf(link.Taxon2);
        linksAtName_[static_cast<size_t>(a)].push_back(l);
        if (b != a)
            linksAtName_[static_cast<size_t>(b)].push_back(l);
        linkEnd1_[static_cast<size_t>(l - 1)] = TaxonByName(link.Taxon1);
        linkEnd2_[static_cast<size_t>(l - 1)] = TaxonByName(link.Taxon2);
    }
    nameIdOfTaxon_.assign(diagram_.Taxa.size(), -1);
    for (int t = 1; t <= diagram_.TaxonCount(); ++t) {
        auto it = nameId.find(diagram_.Taxon(t).Name);
        if (it != nameId.end())
            nameIdOfTaxon_[static_cast<size_t>(t - 1)] = it->second;
    }
}

int TNetworkLayout::TaxonByName(const std::string& name) const
{
    auto it = taxonByName_.find(name);
    return it == taxonByName_.end() ? 0 : it->second;
}

const std::vector<int>& TNetworkLayout::LinksAt(int taxon) const
{
    static const std::vector<int> none;
    if (taxon < 1 || static_cast<size_t>(taxon) > nameIdOfTaxon_.size())
        return none;
    const int id = nameIdOfTaxon_[static_cast<size_t>(taxon - 1)];
    return id < 0 ? none : linksAtName_[static_cast<size_t>(id)];
}

int TNetworkLayout::ActiveTaxonCount() const
{
    int count = 0;
    for (const auto& taxon : diagram_.Taxa)
        count += taxon.Active ? 1 : 0;
    return count;
}

void TNetworkLayout::Redraw(bool onlyTorso) { painter_.Paint(onlyTorso); }

// ---------------------------------------------------------------------------------------------
// The whole layout

void TNetworkLayout::zeichnung_New()
{
    State = LayoutState::LayingOut;
    if (hooks.setImageEnabled)
        hooks.setImageEnabled(false);
    if (hooks.initialize)
        hooks.initialize();
    IndexDiagram();
    ChooseStartNode();
    CountTorsoPositions();
    MutationLength = InitialMutationLength(ImageWidth(), ImageHeight(), diagram_.LinkCount());

    // Measuring pass: lay everything out once to see how large the drawing becomes.
    torso_New();
    aeste_zeichnen_NEW();
    FitDiagramToImage();
    if (StopRequested)
        return;
    ShowMessage(RedrawMessage);

    torso_New();
    PlacedCentre();
    const size_t n = diagram_.Taxa.size();
    diagram_.Processed.assign(n, false);
    for (int t = 1; t <= diagram_.TaxonCount(); ++t)
        if (!HasLinks(t))
            diagram_.Processed[static_cast<size_t>(t - 1)] = true;
    LayoutComplete = false;
    DrawEdges = std::make_unique<TDrawEdges>(*this);

    if (hooks.setImageEnabled)
        hooks.setImageEnabled(true);
    if (hooks.setImageHint)
        hooks.setImageHint("Click on any link to rotate");
    if (StopRequested)
        return;
    // A network without a torso (a tree) has nothing to correct: the question would be asked
    // over a canvas showing only the start node.
    const bool hasTorso = std::any_of(diagram_.Links.begin(), diagram_.Links.end(),
                                      [](const LinkType& l) { return l.InTorso; });
    const bool modify = hasTorso && AskYesNo(TorsoQuestion);
    if (hooks.resetZoomStep)
        hooks.resetZoomStep();
    if (modify) {
        State = LayoutState::TorsoCorrection;
        if (hooks.showTorsoCorrection)
            hooks.showTorsoCorrection();
    } else {
        Continue();
    }
}

void TNetworkLayout::Continue()
{
    if (diagram_.Links.empty() || !DrawEdges || LayoutComplete || StopRequested)
        return;
    if (hooks.showPlacingBranches)
        hooks.showPlacingBranches();
    PauseRequested = false;
    if (hooks.clearRotationHighlight)
        hooks.clearRotationHighlight();
    State = LayoutState::PlacingBranches;
    // The user may have moved, styled or zoomed while the layout waited.
    painter_.Invalidate();
    IndexDiagram();
    DrawEdges->DrawBranches();
    if (LayoutComplete)
        DrawEdges.reset();  // released once DrawBranches has returned
}

void TNetworkLayout::Pause()
{
    if (LayoutComplete) {
        State = LayoutState::Complete;
        if (hooks.showComplete)
            hooks.showComplete();
        return;
    }
    State = LayoutState::Paused;
    if (hooks.showPaused)
        hooks.showPaused();
    PauseRequested = true;
    ProcessMessages();
}

void TNetworkLayout::Finalise()
{
    State = LayoutState::Finished;
    if (hooks.finalise)
        hooks.finalise();
}

bool TNetworkLayout::RunToCompletion()
{
    zeichnung_New();
    // Nobody corrects the torso or presses Pause in a run without a window.
    while (!LayoutComplete && DrawEdges &&
           (State == LayoutState::TorsoCorrection || State == LayoutState::Paused))
        Continue();
    if (!LayoutComplete)
        return false;
    Finalise();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Start node and candidate directions

void TNetworkLayout::ChooseStartNode()
{
    StartNodeDegree = 0;
    StartTorsoPart = 0;
    std::string startName;
    const int linkCount = diagram_.LinkCount();
    // Names as integers for the pairwise comparisons.
    const LinkEndIds ids = NumberLinkEnds(diagram_);
    auto pass = [&](bool torsoOnly) {
        for (int p = 1; p <= linkCount - 1; ++p) {
            const LinkType& lp = diagram_.Link(p);
            if (torsoOnly && !lp.InTorso)
                continue;
            const int ends[2] = {ids.end1[static_cast<size_t>(p - 1)], ids.end2[static_cast<size_t>(p - 1)]};
            int count[2] = {1, 1};
            int part[2] = {0, 0};
            for (int s = p + 1; s <= linkCount; ++s) {
                const LinkType& ls = diagram_.Link(s);
                if (torsoOnly && !(ls.InTorso && ls.TorsoPart <= LastTorsoPart))
                    continue;
                const int s1 = ids.end1[static_cast<size_t>(s - 1)], s2 = ids.end2[static_cast<size_t>(s - 1)];
                for (int k = 0; k < 2; ++k) {
                    if (ends[k] != s1 && ends[k] != s2)
                        continue;
                    part[k] = ls.TorsoPart;
                    count[k] += (ends[k] == s1 ? 1 : 0) + (ends[k] == s2 ? 1 : 0);
                }
            }
            for (int k = 0; k < 2; ++k)
                if (count[k] > StartNodeDegree) {
                    startName = k == 0 ? lp.Taxon1 : lp.Taxon2;
                    StartNodeDegree = count[k];
                    StartTorsoPart = torsoOnly ? part[k] : 0;
                }
        }
    };
    pass(true);
    if (StartNodeDegree == 0) {
        StartTorsoPart = 0;
        pass(false);
        StartTorsoPart = 0;
    }
    if (StartNodeDegree == 0 && linkCount > 0) {
        // A single link: the pairwise comparison above never looks at the last link.
        startName = diagram_.Link(1).Taxon1;
        StartNodeDegree = 1;
    }
    StartNode = TaxonByName(startName);
    if (StartNode == 0)
        for (int t = 1; t <= diagram_.TaxonCount() && StartNode == 0; ++t)
            if (HasLinks(t) || t == diagram_.TaxonCount())
                StartNode = t;
}

void TNetworkLayout::CountTorsoPositions()
{
    std::set<std::string> positions;
    for (const auto& link : diagram_.Links)
        if (link.InTorso)
            for (const auto& mutation : link.Mutations)
                positions.insert(mutation.Position.substr(0, 8));
    // Networks with more than 2500 distinct torso positions simply get more candidates.
    CandidateCount = static_cast<int>(positions.size()) + 8;
}

// ---------------------------------------------------------------------------------------------
// Torso

void TNetworkLayout::torso_New()
{
    IndexDiagram();
    const size_t n = diagram_.Taxa.size();
    diagram_.Processed.assign(n, false);
    diagram_.MutationalDistance.assign(n, 0);
    for (auto& taxon : diagram_.Taxa)
        taxon.Active = false;
    for (auto& link : diagram_.Links)
        link.Active = false;
    painter_.Invalidate();
    diagram_.HelpPointLinks.clear();

    painter_.ClearImage();
    if (StartNode < 1 || StartNode > diagram_.TaxonCount())
        return;
    CurrentTorsoPart = StartTorsoPart;
    TaxonType& start = diagram_.Taxon(StartNode);
    start.X = diagram_.DiagramCenterX;
    start.Y = diagram_.DiagramCenterY;
    start.Active = true;
    painter_.NodeChanged(StartNode);
    MutationDirectionCount = 0;
    MutationDirections.clear();
    directionsBySix_.clear();
    Redraw(true);

    NodesProcessed = 0;
    AllocateCandidateDirections();
    LayOutTorsoFrom();
    CandidateDirections.clear();
    CandidateDirections.shrink_to_fit();
}

void TNetworkLayout::LayOutTorsoFrom()
{
    bool more = false;
    do {
        // Every node of the current part, nearest to the start first. When no node of the part
        // is left to handle the part is done, even while other nodes wait (the far ends of gate
        // links into other parts): handling the last node again would count it twice and the
        // count of handled nodes would never again meet the count of placed ones.
        while (NextTorsoNode()) {
            PlacedCentre();
            diagram_.Processed[static_cast<size_t>(CurrentNode - 1)] = true;
            ++NodesProcessed;
            for (int q : LinksAt(CurrentNode)) {
                const LinkType& lq = diagram_.Link(q);
                if (lq.TorsoPart != CurrentTorsoPart || !lq.InTorso)
                    continue;
                int s = q;
                do {
                    bool wasActive = false, processed = false;
                    const int f = OtherLinkEnd(s, wasActive, processed);
                    const bool handled = f != 0 && !processed;
                    if (handled) {
                        diagram_.Link(s).Active = true;
                        painter_.LinkChanged(s);
                        if (!wasActive)
                            PlaceTorsoLink(s, f);
                        Redraw(torsoOnlyDrawing_);
                    }
                    const int next = NextParallelLink(q);
                    // A parallel link whose far end is already handled stays inactive and would
                    // be offered again and again.
                    if (next == s && !handled)
                        break;
                    s = next;
                } while (s != 0);
            }
            if (ActiveTaxonCount() <= NodesProcessed)
                break;
        }
        gates_New(more);
    } while (more);
}

bool TNetworkLayout::NextTorsoNode()
{
    int best = 0;
    for (int t = 1; t <= diagram_.TaxonCount(); ++t) {
        const TaxonType& taxon = diagram_.Taxon(t);
        if (!taxon.Active || diagram_.Processed[static_cast<size_t>(t - 1)])
            continue;
        if (best != 0 && diagram_.MutationalDistance[static_cast<size_t>(t - 1)] >=
                             diagram_.MutationalDistance[static_cast<size_t>(best - 1)])
            continue;
        bool inPart = false;
        for (int l : LinksAt(t))
            if (diagram_.Link(l).TorsoPart == CurrentTorsoPart) {
                inPart = true;
                break;
            }
        if (inPart)
            best = t;
    }
    if (best == 0)
        return false;
    CurrentNode = best;
    return true;
}

int TNetworkLayout::OtherLinkEnd(int link, bool& wasActive, bool& processed)
{
    const LinkType& l = diagram_.Link(link);
    const std::string& far = l.Taxon1 != diagram_.Taxon(CurrentNode).Name ? l.Taxon1 : l.Taxon2;
    const int f = TaxonByName(far);
    wasActive = processed = false;
    if (f == 0)
        return 0;
    TaxonType& taxon = diagram_.Taxon(f);
    wasActive = taxon.Active;
    processed = diagram_.Processed[static_cast<size_t>(f - 1)];
    taxon.Active = true;
    painter_.NodeChanged(f);
    return f;
}

int TNetworkLayout::FindMutationDirection(const std::string& position) const
{
    auto it = directionsBySix_.find(position.substr(0, 6));
    if (it == directionsBySix_.end())
        return 0;
    // The last matching entry wins.
    for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
        if (*e <= MutationDirectionCount &&
            SameMutationDirection(position, MutationDirections[static_cast<size_t>(*e - 1)].Position))
            return *e;
    return 0;
}

int TNetworkLayout::AddMutationDirection(const std::string& position, double angle)
{
    MutationDirections.resize(static_cast<size_t>(MutationDirectionCount));
    MutationDirections.push_back({position, angle});
    ++MutationDirectionCount;
    directionsBySix_[position.substr(0, 6)].push_back(MutationDirectionCount);
    return MutationDirectionCount;
}

void TNetworkLayout::ResetDirections()
{
    MutationDirectionCount = 0;
    MutationDirections.clear();
    directionsBySix_.clear();
    for (auto& candidate : CandidateDirections)
        candidate.Used = false;
}

void TNetworkLayout::AllocateCandidateDirections()
{
    CandidateDirections.assign(static_cast<size_t>(CandidateCount), CandidateDirection());
    for (int t = 1; t <= CandidateCount; ++t)
        CandidateDirections[static_cast<size_t>(t - 1)].Angle = t * Pi / CandidateCount + (t % 2 == 0 ? Pi : 0);
}

void TNetworkLayout::PlacedCentre()
{
    if (StartNode < 1 || StartNode > diagram_.TaxonCount())
        return;
    double minX = diagram_.Taxon(StartNode).X, maxX = minX;
    double minY = diagram_.Taxon(StartNode).Y, maxY = minY;
    for (const auto& taxon : diagram_.Taxa) {
        if (!taxon.Active)
            continue;
        minX = std::min(minX, taxon.X);
        maxX = std::max(maxX, taxon.X);
        minY = std::min(minY, taxon.Y);
        maxY = std::max(maxY, taxon.Y);
    }
    CentreX = Nint((minX + maxX) / 2);
    CentreY = Nint((minY + maxY) / 2);
}

int TNetworkLayout::NextParallelLink(int q) const
{
    const LinkType& lq = diagram_.Link(q);
    if (lq.MutationCount() != 1)
        return 0;
    const std::string& current = diagram_.Taxon(CurrentNode).Name;
    std::vector<int> candidates;
    for (int i : LinksAt(CurrentNode)) {
        const LinkType& li = diagram_.Link(i);
        if (i != q && li.MutationCount() == 1 && !li.Active && li.InTorso)
            candidates.push_back(i);
    }
    if (candidates.empty())
        return 0;
    const std::string& far = lq.Taxon1 != current ? lq.Taxon1 : lq.Taxon2;
    const int farTaxon = TaxonByName(far);
    if (farTaxon == 0)
        return 0;
    int result = 0;
    for (int i : LinksAt(farTaxon)) {
        const LinkType& li = diagram_.Link(i);
        if (i == q || li.MutationCount() != 1 || !li.InTorso)
            continue;
        for (int c : candidates)
            if (diagram_.Link(c).Mutation(1).Position == li.Mutation(1).Position)
                result = c;
        if (result != 0)
            break;
    }
    return result;
}

void TNetworkLayout::PlaceTorsoLink(int link, int farEnd)
{
    const LinkType& s = diagram_.Link(link);
    const TaxonType& current = diagram_.Taxon(CurrentNode);
    double x = current.X, y = current.Y;
    const int n = s.MutationCount();
    int chosen = 0;
    int record = -1;
    for (int k = 1; k <= n; ++k) {
        const std::string& position = s.Mutation(k).Position;
        const int e = FindMutationDirection(position);
        double angle;
        if (e > 0) {
            angle = MutationDirections[static_cast<size_t>(e - 1)].Angle;
            if (n == 1 && position.size() >= 8 && position[7] != ' ') {
                // Two links from one node with the same position: the second is turned by 60
                // degrees so that it does not cover the first.
                for (int other : LinksAt(CurrentNode)) {
                    if (other == link)
                        continue;
                    const LinkType& lo = diagram_.Link(other);
                    if (lo.MutationCount() < 1 || lo.Mutation(1).Position != position)
                        continue;
                    const std::string& far = lo.Taxon1 != current.Name ? lo.Taxon1 : lo.Taxon2;
                    const int t = TaxonByName(far);
                    if (t != 0 && diagram_.Taxon(t).Active) {
                        angle += Pi / 3;
                        break;
                    }
                }
            }
        } else {
            if (chosen == 0) {
                richtung_best_New(chosen, NodesProcessed);
                CandidateDirections[static_cast<size_t>(chosen - 1)].Used = true;
            }
            angle = CandidateDirections[static_cast<size_t>(chosen - 1)].Angle;
            AddMutationDirection(position.substr(0, 8), angle);
        }
        x += std::cos(angle) * MutationLength;
        y += std::sin(angle) * MutationLength;
        if (k < n) {
            if (record < 0) {
                HelpPointLinkType h;
                h.Taxon1 = current.Name;
                h.Taxon2 = diagram_.Taxon(farEnd).Name;
                diagram_.HelpPointLinks.push_back(std::move(h));
                record = static_cast<int>(diagram_.HelpPointLinks.size()) - 1;
            }
            diagram_.HelpPointLinks[static_cast<size_t>(record)].Points.push_back({x, y});
        }
    }
    TaxonType& f = diagram_.Taxon(farEnd);
    f.X = x;
    f.Y = y;
    f.Active = true;
    painter_.NodeChanged(farEnd);
    diagram_.MutationalDistance[static_cast<size_t>(farEnd - 1)] =
        diagram_.MutationalDistance[static_cast<size_t>(CurrentNode - 1)] + n;
}

double TNetworkLayout::AngleFromCentre(double x, double y, double minimumDx, double shift) const
{
    double dx = x - CentreX;
    const double dy = y - CentreY;
    if (std::fabs(dx) < minimumDx)
        dx += shift;
    return Direction(dx, dy);
}

int TNetworkLayout::ChooseCandidate(int step, bool ignoreUsed)
{
    const TaxonType& current = diagram_.Taxon(CurrentNode);
    double preferred;
    if (step == 1)
        preferred = (ActiveTaxonCount() - 1) * 2 * Pi / (StartNodeDegree > 0 ? StartNodeDegree : 1);
    else
        preferred = AngleFromCentre(current.X, current.Y, 0.001, 0.002);
    const int offX = diagram_.ImageCenterX - diagram_.DiagramCenterX;
    const int offY = diagram_.ImageCenterY - diagram_.DiagramCenterY;
    const int width = painter_.Width(), height = painter_.Height();
    const int u0 = Nint(current.X - 1), u1 = Nint(current.X + 1);
    const int v0 = Nint(current.Y - 1), v1 = Nint(current.Y + 1);
    const int farthest = Nint(2 * MutationLength);
    int chosen = 0, bestHits = 32000;
    double bestGap = 2 * Pi;
    for (int t = 1; t <= CandidateCount; ++t) {
        const CandidateDirection& candidate = CandidateDirections[static_cast<size_t>(t - 1)];
        if (!candidate.Used || ignoreUsed) {
            int hits = 0;
            if (step != 1) {
                const double c = std::cos(candidate.Angle), s = std::sin(candidate.Angle);
                for (int d = 6; d <= farthest && hits < bestHits + 3; ++d) {
                    const int ax = FastNint(c * d), by = FastNint(s * d);
                    for (int u = u0; u <= u1; ++u) {
                        const int a = u + ax;
                        if (a + offX > width || a < 1)
                            continue;
                        for (int v = v0; v <= v1; ++v) {
                            const int b = v + by;
                            if (b + offY < height - 10 && b >= 1 && painter_.Occupied(a + offX, b + offY))
                                ++hits;
                        }
                    }
                }
            }
            const double gap = std::fabs(candidate.Angle - preferred);
            if (hits <= bestHits + 2 && (gap < bestGap || hits < bestHits)) {
                chosen = t;
                bestGap = gap;
                bestHits = hits;
            }
        }
        if (bestHits <= 3 && bestGap < 0.1)
            break;
    }
    return chosen;
}

void TNetworkLayout::richtung_best_New(int& chosen, int step)
{
    chosen = ChooseCandidate(step, false);
    // Every candidate taken (more new positions in one part than candidates, as with many gate
    // links leaving one part): the best direction is shared rather than none given.
    if (chosen == 0)
        chosen = ChooseCandidate(step, true);
}

// ---------------------------------------------------------------------------------------------
// Gate links

int TNetworkLayout::GateLinkEnds(int link, bool& finished) const
{
    const int a = LinkEnd1(link), b = LinkEnd2(link);
    finished = false;
    if (a == 0 || b == 0) {
        finished = true;  // an end without a node cannot be placed
        return 0;
    }
    const bool activeA = diagram_.Taxon(a).Active, activeB = diagram_.Taxon(b).Active;
    if (activeA && activeB) {
        finished = true;
        return 0;
    }
    return activeA ? b : a;
}

void TNetworkLayout::gates_New(bool& more)
{
    more = false;
    ResetDirections();
    bool placed = true;
    while (placed) {
        placed = false;
        for (int p = 1; p <= diagram_.LinkCount(); ++p) {
            if (diagram_.Link(p).TorsoPart != GateLinkPart)
                continue;
            // The ends of the link in taxon order.
            int ends[2] = {LinkEnd1(p), LinkEnd2(p)};
            if (ends[0] > ends[1])
                std::swap(ends[0], ends[1]);
            bool finished = false;
            for (int q : ends) {
                if (finished || q == 0 || !diagram_.Taxon(q).Active)
                    continue;
                const int other = GateLinkEnds(p, finished);
                if (finished)
                    continue;
                LinkType& gate = diagram_.Link(p);
                gate.Active = true;
                painter_.LinkChanged(p);
                CurrentNode = q;
                double x = diagram_.Taxon(q).X, y = diagram_.Taxon(q).Y;
                double angle = 0;
                for (int k = 1; k <= gate.MutationCount(); ++k) {
                    if (k == 1) {
                        int c = 0;
                        richtung_best_New(c, 5);
                        AddMutationDirection(std::string(), CandidateDirections[static_cast<size_t>(c - 1)].Angle);
                        CandidateDirections[static_cast<size_t>(c - 1)].Used = true;
                        angle = CandidateDirections[static_cast<size_t>(c - 1)].Angle;
                    }
                    x += std::cos(angle) * MutationLength;
                    y += std::sin(angle) * MutationLength;
                }
                TaxonType& end = diagram_.Taxon(other);
                end.X = x;
                end.Y = y;
                end.Active = true;
                painter_.NodeChanged(other);
                diagram_.MutationalDistance[static_cast<size_t>(other - 1)] =
                    diagram_.MutationalDistance[static_cast<size_t>(q - 1)] + gate.MutationCount();
                more = true;
                placed = true;
                Redraw(torsoOnlyDrawing_);
            }
        }
    }
    ResetDirections();
    CurrentTorsoPart = 0;
    for (int l = 1; l <= diagram_.LinkCount(); ++l) {
        const LinkType& link = diagram_.Link(l);
        if (!link.InTorso || link.TorsoPart > LastTorsoPart)
            continue;
        const int a = LinkEnd1(l), b = LinkEnd2(l);
        const bool activeA = a != 0 && diagram_.Taxon(a).Active, activeB = b != 0 && diagram_.Taxon(b).Active;
        if (activeA != activeB) {
            CurrentTorsoPart = link.TorsoPart;
            more = true;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Branches

void TNetworkLayout::aeste_zeichnen_NEW()
{
    IndexDiagram();
    PlacedCentre();
    CurrentNode = 0;
    BranchCounter = 0;
    const int n = diagram_.TaxonCount();
    diagram_.Processed.assign(static_cast<size_t>(n), false);
    int processed = 0;
    for (int t = 1; t <= n; ++t)
        if (!HasLinks(t)) {
            diagram_.Processed[static_cast<size_t>(t - 1)] = true;
            ++processed;
        }
    int idle = 0;  // taxa looked at since the last one handled
    while (processed < n) {
        CurrentNode = CurrentNode % n + 1;
        TaxonType& current = diagram_.Taxon(CurrentNode);
        if (!current.Active || diagram_.Processed[static_cast<size_t>(CurrentNode - 1)]) {
            // A whole round without a node to handle: the rest cannot be reached from what is
            // placed (several networks in one file).
            if (++idle >= n) {
                if (!PlaceUnreachedComponent(false))
                    break;
                idle = 0;
            }
            continue;
        }
        idle = 0;
        diagram_.Processed[static_cast<size_t>(CurrentNode - 1)] = true;
        ++processed;
        for (int j : LinksAt(CurrentNode)) {
            LinkType& link = diagram_.Link(j);
            if (link.Active)
                continue;
            link.Active = true;
            painter_.LinkChanged(j);
            const std::string& far = link.Taxon1 != current.Name ? link.Taxon1 : link.Taxon2;
            const int f = TaxonByName(far);
            if (f == 0)
                continue;
            TaxonType& end = diagram_.Taxon(f);
            end.Active = true;
            painter_.NodeChanged(f);
            ++BranchCounter;
            const double direction = winkel_NEW(BranchCounter, link.MutationCount(), current.Y, current.X);
            end.X = current.X + link.MutationCount() * MutationLength * std::cos(direction);
            end.Y = current.Y + link.MutationCount() * MutationLength * std::sin(direction);
            painter_.NodeChanged(f);
            diagram_.MutationalDistance[static_cast<size_t>(f - 1)] =
                diagram_.MutationalDistance[static_cast<size_t>(CurrentNode - 1)] + link.MutationCount();
            Redraw(false);
        }
    }
}

double TNetworkLayout::winkel_NEW(int counter, int mutationCount, double nodeY, double nodeX)
{
    const double ideal = AngleFromCentre(nodeX, nodeY, 0.5, 1.0);
    double direction = counter % 2 == 1 ? ideal + (counter / 2) * 0.2 : ideal - (counter / 2) * 0.2;
    richtung_pruefen_NEW(direction, ideal, mutationCount, nodeY, nodeX);
    return direction;
}

double TNetworkLayout::GetNewDirection(int counter, int link, bool fromCentre, double previous, int node)
{
    const TaxonType& taxon = diagram_.Taxon(node);
    const double ideal = fromCentre ? AngleFromCentre(taxon.X, taxon.Y, 0.5, 1.0) : previous;
    double direction = counter % 2 == 1 ? ideal + (counter / 2) * 0.2 : ideal - (counter / 2) * 0.2;
    richtung_pruefen_NEW(direction, ideal, diagram_.Link(link).MutationCount(), taxon.Y, taxon.X);
    return direction;
}

int TNetworkLayout::CountRayHits(double angle, int fromDistance, double toDistance, bool inclusiveEnd, double x,
                                 double y, int stopAbove) const
{
    const int offX = diagram_.ImageCenterX - diagram_.DiagramCenterX;
    const int offY = diagram_.ImageCenterY - diagram_.DiagramCenterY;
    const int width = painter_.Width(), height = painter_.Height();
    const int u0 = Nint(x + offX - 1), u1 = Nint(x + offX + 1);
    const int v0 = Nint(y + offY - 1), v1 = Nint(y + offY + 1);
    const double c = std::cos(angle), s = std::sin(angle);
    int hits = 0;
    for (int k = fromDistance; inclusiveEnd ? k <= toDistance : k - 1 < toDistance; ++k) {
        const int dx = FastNint(c * k), dy = FastNint(s * k);
        for (int u = u0; u <= u1; ++u) {
            const int px = u + dx;
            if (px < 5 || px + 4 >= width)
                continue;
            for (int v = v0; v <= v1; ++v) {
                const int py = v + dy;
                if (py >= 5 && py + 4 < height && painter_.Occupied(px, py) && ++hits > stopAbove)
                    return hits;
            }
        }
    }
    return hits;
}

void TNetworkLayout::richtung_pruefen_NEW(double& direction, double ideal, int mutationCount, double nodeY,
                                          double nodeX)
{
    const int firstBound = Nint((mutationCount + 1.2) * MutationLength);
    const int hits0 = CountRayHits(direction, 7, firstBound, true, nodeX, nodeY, 1 << 30);
    if (hits0 == 0)
        return;
    double bestAngle = direction, bestGap = std::fabs(direction - ideal);
    int bestHits = hits0;
    const double bound = (mutationCount + 1.5) * MutationLength;
    for (int g = 1; g <= 40; ++g) {
        const double alternative = g % 2 == 1 ? direction - (g / 2 + 1) * 0.15 : direction + (g / 2) * 0.15;
        // Counting stops once the alternative cannot win any more.
        const int hits = CountRayHits(alternative, 7, bound, false, nodeX, nodeY, bestHits);
        const double gap = std::fabs(alternative - ideal);
        if (hits < bestHits || (hits == bestHits && gap < bestGap)) {
            bestAngle = alternative;
            bestHits = hits;
            bestGap = gap;
        }
        if (bestHits == 0 && bestGap < 0.2)
            break;
    }
    direction = bestAngle;
}

// ---------------------------------------------------------------------------------------------
// Fitting and unreachable parts

void TNetworkLayout::FitDiagramToImage()
{
    const int width = ImageWidth(), height = ImageHeight();
    DiagramBox box = DiagramExtent(diagram_, width, height);
    if (box.scale >= 0.95 && box.scale <= 1.02 && std::fabs(box.left - (width - box.right)) <= 10 &&
        std::fabs(box.top - (height - box.bottom)) <= 10)
        return;
    const double f = box.scale - 0.05;
    MutationLength *= f;
    painter_.Invalidate();
    const double cx = diagram_.DiagramCenterX, cy = diagram_.DiagramCenterY;
    for (auto& taxon : diagram_.Taxa)
        if (taxon.Active) {
            taxon.X = cx + f * (taxon.X - cx);
            taxon.Y = cy + f * (taxon.Y - cy);
        }
    for (auto& record : diagram_.HelpPointLinks)
        for (auto& point : record.Points) {
            point.X = cx + f * (point.X - cx);
            point.Y = cy + f * (point.Y - cy);
        }
    box = DiagramExtent(diagram_, width, height);
    diagram_.DiagramCenterX += Nint((width - (box.left + box.right)) * 0.5);
    diagram_.DiagramCenterY += Nint((height - (box.top + box.bottom)) * 0.5);
    diagram_.ImageCenterX = diagram_.DiagramCenterX;
    diagram_.ImageCenterY = diagram_.DiagramCenterY;
}

void TNetworkLayout::KeepFinishedDrawingInsideImage()
{
    painter_.Invalidate();
    MutationLength *= KeepPaintedDrawingInsideImage(diagram_, ImageWidth(), ImageHeight(), FinishedViewOptions());
}

bool TNetworkLayout::PlaceUnreachedComponent(bool onlyTorso)
{
    // The unplaced linked node with the most torso links, else the one with the most links.
    int root = 0, rootTorso = -1, rootLinks = -1;
    for (int t = 1; t <= diagram_.TaxonCount(); ++t) {
        if (diagram_.Taxon(t).Active || !HasLinks(t))
            continue;
        int torso = 0, linked = 0;
        for (int l : LinksAt(t)) {
            const LinkType& link = diagram_.Link(l);
            if (LinkEnd1(l) == 0 || LinkEnd2(l) == 0)
                continue;
            ++linked;
            if (link.InTorso && link.TorsoPart <= LastTorsoPart)
                ++torso;
        }
        if (linked == 0)
            continue;
        if (torso > rootTorso || (torso == rootTorso && linked > rootLinks)) {
            root = t;
            rootTorso = torso;
            rootLinks = linked;
        }
    }
    if (root == 0)
        return false;
    // Beside what is placed, to the right, at the height of its middle.
    double maxX = diagram_.DiagramCenterX, minY = diagram_.DiagramCenterY, maxY = minY;
    bool any = false;
    for (const auto& taxon : diagram_.Taxa)
        if (taxon.Active) {
            maxX = any ? std::max(maxX, taxon.X) : taxon.X;
            minY = any ? std::min(minY, taxon.Y) : taxon.Y;
            maxY = any ? std::max(maxY, taxon.Y) : taxon.Y;
            any = true;
        }
    TaxonType& node = diagram_.Taxon(root);
    node.X = maxX + 3 * MutationLength;
    node.Y = (minY + maxY) / 2;
    node.Active = true;
    painter_.NodeChanged(root);
    diagram_.MutationalDistance[static_cast<size_t>(root - 1)] = 0;
    if (rootTorso > 0) {
        // Its torso is laid out like the first one; the nodes handled there are handed back
        // unhandled to the branch placement that called.
        std::vector<bool> saved = diagram_.Processed;
        for (int l : LinksAt(root))
            if (diagram_.Link(l).InTorso && diagram_.Link(l).TorsoPart <= LastTorsoPart) {
                CurrentTorsoPart = diagram_.Link(l).TorsoPart;
                break;
            }
        if (CandidateDirections.size() != static_cast<size_t>(CandidateCount))
            AllocateCandidateDirections();
        ResetDirections();
        // Everything placed before counts as handled, so that only this part's nodes are
        // taken up (part numbers are shared between separate networks).
        for (int t = 1; t <= diagram_.TaxonCount(); ++t)
            if (t != root && diagram_.Taxon(t).Active)
                diagram_.Processed[static_cast<size_t>(t - 1)] = true;
        const int savedProcessed = NodesProcessed;
        NodesProcessed = ActiveTaxonCount() - 1;
        torsoOnlyDrawing_ = onlyTorso;
        LayOutTorsoFrom();
        torsoOnlyDrawing_ = true;
        NodesProcessed = savedProcessed;
        diagram_.Processed = saved;
    }
    Redraw(onlyTorso);
    return true;
}
