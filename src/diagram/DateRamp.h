#pragma once
// The colours of a network coloured by sampling date: the ramp that gives each dated node the
// colour of its median date, and the colour bar of the legend. A ramp is a name ("viridis",
// the default, "cividis" or "greyscale") or its own stops: two or more "#RRGGBB" joined by
// "," (the two ends the user chose, or the five colours of the "Sampling dates" scheme after
// the user edited them), evenly spaced from the first date to the last.
#include <optional>
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

// "viridis", "cividis", "greyscale".
const std::vector<std::string>& DateRampNames();
bool IsDateRampName(const std::string& name);

// The stops of a ramp (empty text: viridis); empty for a text that is no ramp.
std::vector<TColor> DateRampStops(const std::string& ramp);
// The colour at `fraction` (0 the first date, 1 the last) of evenly spaced stops.
TColor RampColour(const std::vector<TColor>& stops, double fraction);
// The ramp of the diagram at `fraction`: the legend's colour bar and the dated nodes.
TColor DiagramRampColour(const TNetwork_Diagramm& diagram, double fraction);

// True when the diagram's nodes are coloured by sampling date on a ramp (its scheme
// "Sampling dates" exists).
bool HasDateRamp(const TNetwork_Diagramm& diagram);

// Colours the dated nodes, and the stops of the "Sampling dates" scheme, from `ramp` (a name or
// stops, as above) and records it in the figure. A node's colour is found again from its
// slice's date, so that every node moves along the new ramp. False (nothing changed) without a
// date ramp or for a text that is no ramp.
bool SetDateRamp(TNetwork_Diagramm& diagram, const std::string& ramp);
// The colours of the ramp's two ends as the figure shows them, and a ramp from new ends (an
// end not given keeps its colour): a two-colour ramp between them.
std::pair<TColor, TColor> DateRampEnds(const TNetwork_Diagramm& diagram);
bool SetDateRampEnds(TNetwork_Diagramm& diagram, std::optional<TColor> first, std::optional<TColor> last);
// After the colours of the "Sampling dates" scheme were edited: the ramp runs through them.
bool SetDateRampFromScheme(TNetwork_Diagramm& diagram);
