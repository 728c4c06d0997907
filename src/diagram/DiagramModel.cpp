// The diagram model: state operations and style setters.
#include "data/NumberFormat.h"
#include "diagram/Dia_File.h"
#include "diagram/NameIndex.h"

#include <cmath>

std::string LongLinkWarning()
{
    const std::string limit = std::to_string(MaxMutationsPerLink);
    return "Warning: There are links within the output filecontaining more than " + limit +
           " mutations. The links within" + "this program are restricted to " + limit +
           " mutations at most." + "Please check these links by hand.";
}

int TNetwork_Diagramm::FindTaxon(const std::string& name) const
{
    for (size_t i = 0; i < Taxa.size(); ++i)
        if (Taxa[i].Name == name)
            return static_cast<int>(i) + 1;
    return 0;
}

void TNetwork_Diagramm::Clear()
{
    SteinerTrees.clear();
    SteinerNetwork.clear();
    Taxa.clear();
    Links.clear();
    HelpPointLinks.clear();
    EquivalentTaxa.clear();
    Schemes.clear();
    SpecialFileType = false;
    LongEdges = 0;
    SteinerTreeCount = 0;
    SteinerLength = 0;
    DiagramCenterX = DiagramCenterY = 0;
    ImageCenterX = ImageCenterY = 0;
    TotalTaxa = 0;
    TotalHaplotypes = 0;
    DataFileName.clear();
    Figure = DiagramFigure();
}

namespace {

// Shows exactly the links of `list` (1-based positions) and their end nodes.
void showOnly(TNetwork_Diagramm& d, const SubTree& list)
{
    for (auto& t : d.Taxa)
        t.Active = false;
    for (auto& l : d.Links)
        l.Active = false;
    const NameIndex names(d.Taxa);
    for (int32_t position : list) {
        if (position < 1 || position > d.LinkCount())
            continue;  // a list from a damaged file; nothing to show for it
        LinkType& link = d.Link(position);
        link.Active = true;
        if (int a = names.find(link.Taxon1))
            d.Taxon(a).Active = true;
        if (int b = names.find(link.Taxon2))
            d.Taxon(b).Active = true;
    }
}

}  // namespace

void TNetwork_Diagramm::ShowSteinerNetwork()
{
    if (SteinerNetwork.empty())
        return;
    showOnly(*this, SteinerNetwork);
}

void TNetwork_Diagramm::ShowSteinerTree(int tree)
{
    if (tree < 1 || tree > SteinerTreeCount || tree > static_cast<int>(SteinerTrees.size()))
        return;
    const SubTree& list = SteinerTrees[static_cast<size_t>(tree - 1)];
    if (list.empty())
        return;
    showOnly(*this, list);
}

void TNetwork_Diagramm::Zoom(int imageWidth, int imageHeight, double factor)
{
    if (std::fabs(factor - 1.0) <= 0.01)
        return;
    const double cx = DiagramCenterX, cy = DiagramCenterY;
    for (auto& t : Taxa) {
        t.X = cx + factor * (t.X - cx);
        t.Y = cy + factor * (t.Y - cy);
    }
    for (auto& h : HelpPointLinks)
        for (auto& p : h.Points) {
            p.X = cx + factor * (p.X - cx);
            p.Y = cy + factor * (p.Y - cy);
        }
    const double halfWidth = imageWidth / 2.0, halfHeight = imageHeight / 2.0;
    ImageCenterX = static_cast<int32_t>(RoundHalfEven(halfWidth + factor * (ImageCenterX - halfWidth)));
    ImageCenterY = static_cast<int32_t>(RoundHalfEven(halfHeight + factor * (ImageCenterY - halfHeight)));
}

std::string TNetwork_Diagramm::DisplayName(const std::string& name) const
{
    const int i = FindTaxon(name);
    return i ? Taxon(i).DisplayName : name;
}

bool TNetwork_Diagramm::IsSingleColoured(int i) const
{
    return i >= 1 && i <= TaxonCount() && Taxon(i).Pies.size() == 1;
}

// ---------------------------------------------------------------------------------------------
// Style setters

namespace {

template <typename Apply>
void forLinks(TNetwork_Diagramm& d, int link, bool outside, bool torso, Apply apply)
{
    if (!outside && !torso) {
        if (link >= 1 && link <= d.LinkCount())
            apply(d.Link(link));
        return;
    }
    for (auto& l : d.Links)
        if ((outside && !l.InTorso) || (torso && l.InTorso))
            apply(l);
}

template <typename Apply>
void forNodes(TNetwork_Diagramm& d, int node, bool medians, bool taxa, Apply apply)
{
    if (!medians && !taxa) {
        if (node >= 1 && node <= d.TaxonCount())
            apply(d.Taxon(node));
        return;
    }
    for (auto& t : d.Taxa) {
        const bool median = TNetwork_Diagramm::IsMedianVectorName(t.Name);
        if ((medians && median) || (taxa && !median))
            apply(t);
    }
}

template <typename Apply>
void forMutations(TNetwork_Diagramm& d, int link, int mutation, bool wholeLink, bool allLinks, Apply apply)
{
    if (allLinks) {
        for (auto& l : d.Links)
            for (auto& m : l.Mutations)
                apply(m);
    } else if (link >= 1 && link <= d.LinkCount()) {
        LinkType& l = d.Link(link);
        if (wholeLink) {
            for (auto& m : l.Mutations)
                apply(m);
        } else if (mutation >= 1 && mutation <= l.MutationCount()) {
            apply(l.Mutation(mutation));
        }
    }
}

}  // namespace

void TNetwork_Diagramm::SetLinkColor(int link, bool outside, bool torso, TColor color)
{
    forLinks(*this, link, outside, torso, [&](LinkType& l) { l.Color = color; });
}

void TNetwork_Diagramm::SetLinkStyle(int link, bool outside, bool torso, uint8_t style)
{
    forLinks(*this, link, outside, torso, [&](LinkType& l) { l.Style = style; });
}

void TNetwork_Diagramm::SetLinkWidth(int link, bool outside, bool torso, int32_t width)
{
    forLinks(*this, link, outside, torso, [&](LinkType& l) { l.Width = width; });
}

void TNetwork_Diagramm::SetNameColor(int node, bool medians, bool taxa, TColor color)
{
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { t.NameColor = color; });
}

void TNetwork_Diagramm::SetNameHeight(int node, bool medians, bool taxa, int32_t size)
{
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { t.NameHeight = size; });
}

void TNetwork_Diagramm::SetNameStyle(int node, bool medians, bool taxa, uint8_t style)
{
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { t.NameStyle = style; });
}

void TNetwork_Diagramm::SetNodeLineWidth(int node, bool medians, bool taxa, int32_t width)
{
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { t.LineWidth = width; });
}

void TNetwork_Diagramm::SetNodeLineColor(int node, bool medians, bool taxa, TColor color)
{
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { t.LineColor = color; });
}

void TNetwork_Diagramm::SetNodeLineStyle(int node, bool medians, bool taxa, uint8_t style)
{
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { t.LineStyle = style; });
}

namespace {

// Slice k of the node: the one-node form needs the slice to exist; the class forms first
// give the pie k slices (new ones zeroed).
template <typename Apply>
void forSlice(TNetwork_Diagramm& d, int node, int slice, bool medians, bool taxa, Apply apply)
{
    if (slice < 1)
        return;
    const size_t k = static_cast<size_t>(slice);
    if (!medians && !taxa) {
        if (node >= 1 && node <= d.TaxonCount() && d.Taxon(node).Pies.size() >= k)
            apply(d.Taxon(node).Pies[k - 1]);
        return;
    }
    forNodes(d, 0, medians, taxa, [&](TaxonType& t) {
        if (t.Pies.size() < k)
            t.Pies.resize(k);
        apply(t.Pies[k - 1]);
    });
}

void distributeFrequencies(TaxonType& t, const std::vector<int32_t>& weights)
{
    const size_t n = weights.size();
    t.Pies.resize(n);
    if (n == 0)
        return;
    int64_t sum = 0;
    for (int32_t w : weights)
        sum += w;
    const int32_t f = t.Frequency;
    if (sum < 1) {
        t.Pies[0].Frequency = std::max<int32_t>(1, f);
        for (size_t j = 1; j < n; ++j)
            t.Pies[j].Frequency = 0;
        return;
    }
    int64_t rest = 0;
    for (size_t j = 1; j < n; ++j) {
        t.Pies[j].Frequency = static_cast<int32_t>(
            RoundHalfEven(static_cast<double>(f) * weights[j] / static_cast<double>(sum)));
        rest += t.Pies[j].Frequency;
    }
    t.Pies[0].Frequency = static_cast<int32_t>(f - rest);
}

}  // namespace

void TNetwork_Diagramm::SetPieColor(int node, int slice, bool medians, bool taxa, TColor color)
{
    forSlice(*this, node, slice, medians, taxa, [&](Pie& p) { p.Color = color; });
}

void TNetwork_Diagramm::SetPiePattern(int node, int slice, bool medians, bool taxa, uint8_t pattern)
{
    forSlice(*this, node, slice, medians, taxa, [&](Pie& p) { p.Pattern = pattern; });
}

void TNetwork_Diagramm::SetPieFrequencies(int node, bool medians, bool taxa, const std::vector<int32_t>& weights)
{
    // The one-node form expects the pie to have one slice per weight already (the pie chart
    // dialog sets the slices first); it is sized here as well so that the slices always add
    // up to the node's frequency.
    forNodes(*this, node, medians, taxa, [&](TaxonType& t) { distributeFrequencies(t, weights); });
}

void TNetwork_Diagramm::SetAllMutationHeights(int32_t size)
{
    forMutations(*this, 0, 0, false, true, [&](MutationType& m) { m.Height = size; });
}

void TNetwork_Diagramm::SetAllMutationColors(TColor color)
{
    forMutations(*this, 0, 0, false, true, [&](MutationType& m) { m.Color = color; });
}

void TNetwork_Diagramm::SetMutationHeight(int link, int mutation, bool wholeLink, bool allLinks, int32_t size)
{
    if (size <= 3)
        return;  // too small to read; the dialogs and the PDF scaling rely on this floor
    forMutations(*this, link, mutation, wholeLink, allLinks, [&](MutationType& m) { m.Height = size; });
}

void TNetwork_Diagramm::SetMutationStyle(int link, int mutation, bool wholeLink, bool allLinks, uint8_t style)
{
    forMutations(*this, link, mutation, wholeLink, allLinks, [&](MutationType& m) { m.Style = style; });
}

void TNetwork_Diagramm::SetMutationColor(int link, int mutation, bool wholeLink, bool allLinks, TColor color)
{
    forMutations(*this, link, mutation, wholeLink, allLinks, [&](MutationType& m) { m.Color = color; });
}

void TNetwork_Diagramm::ApplyDefaultStyles()
{
    SetLinkColor(0, true, true, ColorGrey);
    SetLinkWidth(0, true, true, 1);
    SetLinkStyle(0, true, true, PenSolid);
    SetNodeLineWidth(0, true, true, 1);
    SetNameHeight(0, true, true, 6);
    SetNameColor(0, true, true, ColorBlack);
    SetPieColor(0, 1, false, true, ColorYellow);
    SetPieColor(0, 1, true, false, ColorRed);
    SetAllMutationHeights(6);
    SetAllMutationColors(ColorRed);
}
