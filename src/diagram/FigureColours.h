#pragma once
// The colours of a figure's trait groups: one colour per group for the whole figure (every
// slice of the group follows it, and the legend), and named palettes to colour all groups at
// once. The groups are those of the colour scheme "Traits" (Traits.h).
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

// The palettes by name, the colour-blind-safe default first: "okabe-ito" (Okabe & Ito, then
// Paul Tol's muted colours), "tol-muted", "tableau10", "set2" (ColorBrewer), "greyscale".
const std::vector<std::string>& PaletteNames();
bool IsPaletteName(const std::string& name);
// The colour of group `index` (0-based) of `groups` in the palette (greyscale spreads its
// shades over the groups). The default palette for an unknown name.
TColor PaletteColour(const std::string& palette, size_t index, size_t groups);

// The trait groups of the figure with their colours (empty without traits).
struct GroupColour {
    std::string group;
    TColor colour = 0;
};
std::vector<GroupColour> GroupColours(const TNetwork_Diagramm& diagram);

// Gives the groups new colours (one per group, in the order of GroupColours): the scheme and
// every slice of each group. A slice belongs to a group by its label, or (in a diagram read
// back from a file that names no slice's group) by the group's colour and pattern. False when
// the diagram has no traits or the count does not match.
bool SetGroupColours(TNetwork_Diagramm& diagram, const std::vector<TColor>& colours);
// One group by its position (0-based) or its name.
bool SetGroupColour(TNetwork_Diagramm& diagram, size_t group, TColor colour);
bool SetGroupColour(TNetwork_Diagramm& diagram, const std::string& group, TColor colour);

// Colours every group from the palette (the "no trait" group keeps its grey) and records the
// palette in the figure. False for an unknown palette or a diagram without traits.
bool ApplyPalette(TNetwork_Diagramm& diagram, const std::string& palette);

// "#RRGGBB" (or "RRGGBB") as a colour; false for anything else.
bool ParseHexColour(const std::string& text, TColor& colour);
