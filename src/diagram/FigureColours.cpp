/*
 * Looks up and changes the colours of a figure's trait groups, which are the labels and colours of
 * its traits scheme. Readers get the label and colour pairs from GroupColours. Every change,
 * whether to one group or through a palette, first builds a full list of colours in that order and
 * ends in the overload that takes the whole list, which updates the slices and then the scheme.
 * Slices without a label are recognised by the scheme's old colours, so the scheme must not be
 * changed before the slices have been matched.
 */
#include "diagram/FigureColours.h"

#include <algorithm>
#include <cctype>

#include "diagram/Traits.h"

namespace {

// RGB values as published; TColor keeps red in the low byte.
TColor fromRgb(uint32_t c) { return static_cast<TColor>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)); }

const std::vector<uint32_t>& paletteRgb(const std::string& name)
{
    static const std::vector<uint32_t> tolMuted = {0xCC6677, 0x332288, 0xDDCC77, 0x117733, 0x88CCEE,
                                                   0x882255, 0x44AA99, 0x999933, 0xAA4499};
    static const std::vector<uint32_t> tableau = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F,
                                                  0xEDC948, 0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC};
    static const std::vector<uint32_t> set2 = {0x66C2A5, 0xFC8D62, 0x8DA0CB, 0xE78AC3,
                                               0xA6D854, 0xFFD92F, 0xE5C494, 0xB3B3B3};
    // The empty list stands for "okabe-ito" as well as for an unknown name; PaletteColour then
    // takes the colour from TraitGroupStyle.
    static const std::vector<uint32_t> none;
    if (name == "tol-muted")
        return tolMuted;
    if (name == "tableau10")
        return tableau;
    if (name == "set2")
        return set2;
    return none;
}

// Returns a pointer into d.Schemes, valid while that vector is unchanged, or null when no scheme
// has the traits name.
SchemeType* traitsScheme(TNetwork_Diagramm& d)
{
    for (auto& s : d.Schemes)
        if (s.Name == TraitsSchemeName)
            return &s;
    return nullptr;
}

// A scheme may hold fewer colours than labels; groups past the end count as yellow, both when
// listed and when slices are matched.
TColor schemeColour(const SchemeType& s, size_t k) { return k < s.Colors.size() ? s.Colors[k] : ColorYellow; }

// The pattern the legend shows for group k (hatching repeats the colours beyond the palette).
uint8_t groupPattern(const SchemeType& s, size_t k)
{
    const bool none = s.Labels[k] == NoTraitLabel;
    return none ? BrushSolid : TraitGroupStyle(k).Pattern;
}

// The group of a slice, or -1.
int groupOfSlice(const SchemeType& s, const Pie& p)
{
    // A labelled slice is matched by label alone. An unknown label gives -1 and does not fall back
    // to the colour, which could put the slice in another group.
    if (!p.Label.empty()) {
        const auto at = std::find(s.Labels.begin(), s.Labels.end(), p.Label);
        return at == s.Labels.end() ? -1 : static_cast<int>(at - s.Labels.begin());
    }
    for (size_t k = 0; k < s.Labels.size(); ++k)
        if (schemeColour(s, k) == p.Color && groupPattern(s, k) == p.Pattern)
            return static_cast<int>(k);
    return -1;
}

}  // namespace

const std::vector<std::string>& PaletteNames()
{
    static const std::vector<std::string> names = {"okabe-ito", "tol-muted", "tableau10", "set2", "greyscale"};
    return names;
}

bool IsPaletteName(const std::string& name)
{
    const auto& names = PaletteNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TColor PaletteColour(const std::string& palette, size_t index, size_t groups)
{
    if (palette == "greyscale") {
        // From near black to light grey, so that every shade still shows against white.
        const size_t n = std::max<size_t>(groups, 1);
        // Five groups give 32, 76, 120, 164 and 208. A single group has no range to divide, so it
        // takes 0x60. The index must be below the number of groups, or the level passes 0xD0.
        const int level = n == 1 ? 0x60 : static_cast<int>(0x20 + (0xD0 - 0x20) * index / (n - 1));
        return fromRgb(static_cast<uint32_t>(level * 0x010101));
    }
    const std::vector<uint32_t>& rgb = paletteRgb(palette);
    if (rgb.empty())
        return TraitGroupStyle(index).Color;
    // Indexes past the end start again: index 9 of the nine "tol-muted" colours gives the first,
    // 0xCC6677, which becomes 0x7766CC as a TColor.
    return fromRgb(rgb[index % rgb.size()]);
}

std::vector<GroupColour> GroupColours(const TNetwork_Diagramm& diagram)
{
    std::vector<GroupColour> out;
    if (const SchemeType* s = TraitsScheme(diagram))
        for (size_t k = 0; k < s->Labels.size(); ++k)
            out.push_back({s->Labels[k], schemeColour(*s, k)});
    return out;
}

bool SetGroupColours(TNetwork_Diagramm& diagram, const std::vector<TColor>& colours)
{
    SchemeType* s = traitsScheme(diagram);
    if (!s || colours.size() != s->Labels.size())
        return false;
    // Every slice's group first, by the old colours; then the new colours, so that a group
    // taking another's old colour does not take its slices too.
    std::vector<std::vector<int>> groups;
    for (const TaxonType& t : diagram.Taxa) {
        groups.emplace_back();
        // Slices of median vectors get -1 and so keep their colour, but they still take an entry,
        // so that groups[i][k] lines up with Pies[k].
        for (const Pie& p : t.Pies)
            groups.back().push_back(TNetwork_Diagramm::IsMedianVectorName(t.Name) ? -1 : groupOfSlice(*s, p));
    }
    for (size_t i = 0; i < diagram.Taxa.size(); ++i)
        for (size_t k = 0; k < diagram.Taxa[i].Pies.size(); ++k)
            if (const int g = groups[i][k]; g >= 0)
                diagram.Taxa[i].Pies[k].Color = colours[static_cast<size_t>(g)];
    s->Colors = colours;
    return true;
}

bool SetGroupColour(TNetwork_Diagramm& diagram, size_t group, TColor colour)
{
    std::vector<GroupColour> current = GroupColours(diagram);
    if (group >= current.size())
        return false;
    // The whole list goes through SetGroupColours with one entry changed, so the slices of the
    // other groups are rewritten in the colour they already have.
    std::vector<TColor> colours;
    for (const auto& g : current)
        colours.push_back(g.colour);
    colours[group] = colour;
    return SetGroupColours(diagram, colours);
}

bool SetGroupColour(TNetwork_Diagramm& diagram, const std::string& group, TColor colour)
{
    const std::vector<GroupColour> current = GroupColours(diagram);
    for (size_t k = 0; k < current.size(); ++k)
        if (current[k].group == group)
            return SetGroupColour(diagram, k, colour);
    return false;
}

bool ApplyPalette(TNetwork_Diagramm& diagram, const std::string& palette)
{
    const std::vector<GroupColour> current = GroupColours(diagram);
    if (!IsPaletteName(palette) || current.empty())
        return false;
    size_t groups = 0;
    for (const auto& g : current)
        groups += g.group != NoTraitLabel;
    std::vector<TColor> colours;
    size_t k = 0;
    // k advances for real groups only: with A, the "no trait" group and B, A takes palette index 0
    // and B index 1.
    for (const auto& g : current)
        colours.push_back(g.group == NoTraitLabel ? g.colour : PaletteColour(palette, k++, groups));
    if (!SetGroupColours(diagram, colours))
        return false;
    diagram.Figure.palette = palette;
    return true;
}

bool ParseHexColour(const std::string& text, TColor& colour)
{
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // Six checked hex digits always fit, so stoul below can neither throw nor overflow. On failure
    // the caller's colour is left as it was.
    if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    colour = fromRgb(static_cast<uint32_t>(std::stoul(hex, nullptr, 16)));
    return true;
}
