#include "diagram/LinkRotation.h"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/Platform.h"

const char* const WrongLinkLengthQuestion = "The chosen link is not shown with the correct length.Modify it anyway?";
const char* const MutationLengthErrorMessage =
    "Error while calculating the length representing one mutation. Please contact Calbrook Technology for help.";

namespace {

const double Pi = std::acos(-1.0);

// Position (1-based) of the last node called `name`, 0 when there is none.
int LastTaxonNamed(const TNetwork_Diagramm& d, const std::string& name)
{
    for (int i = d.TaxonCount(); i >= 1; --i)
        if (d.Taxon(i).Name == name)
            return i;
    return 0;
}

// Drawn length per mutation of a link; false when an end is missing or it carries no mutation.
bool DrawnLengthPerMutation(const TNetwork_Diagramm& d, const LinkType& link, double& length)
{
    const int a = LastTaxonNamed(d, link.Taxon1), b = LastTaxonNamed(d, link.Taxon2);
    if (a == 0 || b == 0 || link.MutationCount() == 0)
        return false;
    length = std::hypot(d.Taxon(a).X - d.Taxon(b).X, d.Taxon(a).Y - d.Taxon(b).Y) / link.MutationCount();
    return true;
}

}  // namespace

double ReferenceLengthPerMutation(const TNetwork_Diagramm& d)
{
    double previous = 0, v = 0;
    bool settled = false;
    int counted = 0;
    for (const auto& link : d.Links) {
        if (settled)
            break;
        if (!link.Active)
            continue;
        ++counted;
        if (!DrawnLengthPerMutation(d, link, v))
            continue;
        if (std::fabs(v - previous) < 1)
            settled = true;
        previous = v;
    }
    return settled || counted == 1 ? v : 0;
}

double LengthPerMutation(const TNetwork_Diagramm& d, int link, bool asking)
{
    const double reference = ReferenceLengthPerMutation(d);
    double t = 0;
    if (!DrawnLengthPerMutation(d, d.Link(link), t))
        return 0;
    if (std::fabs(t - reference) > 2) {
        if (asking)
            return AskYesNo(WrongLinkLengthQuestion) ? t : 0;
        return t;
    }
    return reference;
}

void SplitAtLink(TDrawNetwork_Diagramm& d, int a)
{
    const LinkType& split = d.Link(a);
    std::unordered_map<std::string, std::vector<int>> linksAt;
    for (int k = 1; k <= d.LinkCount(); ++k) {
        const LinkType& l = d.Link(k);
        linksAt[l.Taxon1].push_back(k);
        if (l.Taxon2 != l.Taxon1)
            linksAt[l.Taxon2].push_back(k);
    }
    const std::string firstPosition = split.Mutations.empty() ? std::string() : split.Mutations[0].Position;
    // The link parallel to `split` on the far side of a square of the same torso part.
    auto parallel = [&](const LinkType& k) {
        if (!split.InTorso || !k.InTorso || k.TorsoPart >= 100 || k.TorsoPart != split.TorsoPart ||
            split.Mutations.empty())
            return false;
        for (const auto& m : k.Mutations)
            if (m.Position.compare(0, 6, firstPosition, 0, 6) == 0)
                return true;
        return false;
    };
    auto grow = [&](const std::string& start) {
        SplitType list{start};
        std::unordered_set<std::string> seen{start};
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string n = list[i];
            auto it = linksAt.find(n);
            if (it == linksAt.end())
                continue;
            for (int k : it->second) {
                if (k == a)
                    continue;
                const LinkType& link = d.Link(k);
                const std::string& far = link.Taxon1 != n ? link.Taxon1 : link.Taxon2;
                if (seen.count(far) || parallel(link))
                    continue;
                seen.insert(far);
                list.push_back(far);
            }
        }
        return list;
    };
    SplitType side1 = grow(split.Taxon1);
    SplitType side2 = grow(split.Taxon2);
    auto complement = [&](const SplitType& kept) {
        const std::unordered_set<std::string> in(kept.begin(), kept.end());
        SplitType rest;
        for (const auto& t : d.Taxa)
            if (!in.count(t.Name))
                rest.push_back(t.Name);
        return rest;
    };
    if (side1.size() < side2.size())
        side2 = complement(side1);
    else
        side1 = complement(side2);
    d.LinkSide1 = std::move(side1);
    d.LinkSide2 = std::move(side2);
}

double RotationDirection(double dy, double dx)
{
    if (std::fabs(dx) < 0.01)
        dx += 0.02;
    double angle = std::atan(dy / dx);
    if (dx < 0)
        angle += Pi;
    else if (dy < 0)
        angle += 2 * Pi;
    return angle;
}

bool RotateLink(TDrawNetwork_Diagramm& d, int link, int draggedNode, int fixedNode, double angle)
{
    const LinkType& rotated = d.Link(link);
    const SplitType& side = d.Taxon(draggedNode).Name == rotated.Taxon1 ? d.LinkSide1 : d.LinkSide2;
    const double length = LengthPerMutation(d, link, false);
    if (length <= 0) {
        ShowMessage(MutationLengthErrorMessage);
        return false;
    }
    const TaxonType& fixed = d.Taxon(fixedNode);
    const TaxonType& dragged = d.Taxon(draggedNode);
    const double reach = rotated.MutationCount() * length;
    const double shiftX = fixed.X + reach * std::cos(angle) - dragged.X;
    const double shiftY = fixed.Y + reach * std::sin(angle) - dragged.Y;
    const std::unordered_set<std::string> moving(side.begin(), side.end());
    for (auto& t : d.Taxa)
        if (moving.count(t.Name)) {
            t.X += shiftX;
            t.Y += shiftY;
        }
    for (const auto& l : d.Links) {
        if (!l.InTorso || l.MutationCount() <= 1 || !moving.count(l.Taxon1) || !moving.count(l.Taxon2))
            continue;
        for (auto& h : d.HelpPointLinks) {
            if ((h.Taxon1 == l.Taxon1 && h.Taxon2 == l.Taxon2) || (h.Taxon1 == l.Taxon2 && h.Taxon2 == l.Taxon1)) {
                for (auto& p : h.Points) {
                    p.X += shiftX;
                    p.Y += shiftY;
                }
                break;
            }
        }
    }
    return true;
}
