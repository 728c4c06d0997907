#pragma once
// Traits of the sequences (population, sampling site, year, ...) and the pies they make.
//
// The table and its reader: data/TraitTable.h.
//
// Applying traits makes every taxon node a pie with one slice per trait group present in the
// sequences it stands for (its own sequence and the identical sequences merged into it), in
// colours of a colour-blind-safe palette. The slices are ordinary slices of the model, and
// the group names and colours are kept as the colour scheme "Traits", so formatted diagrams
// keep both and the legend can be drawn again after reloading.
#include <cstdint>
#include <string>
#include <vector>

#include "data/MetadataTable.h"
#include "data/TraitTable.h"
#include "diagram/Dia_File.h"

// Colour and brush pattern of trait group `index` (0-based): the eight Okabe-Ito colours, then
// the nine further colours of Paul Tol's "muted" scheme; from the 18th group on the same
// seventeen colours come again with hatch patterns (forward and backward diagonal, cross,
// diagonal cross, horizontal, vertical in turn).
struct TraitStyle {
    TColor Color = 0;
    uint8_t Pattern = BrushSolid;
};
TraitStyle TraitGroupStyle(size_t index);

// Individuals of a node whose sequences have no trait.
constexpr TColor NoTraitColor = 0xDDDDDD;
extern const char* const NoTraitLabel;   // "no trait"
extern const char* const TraitsSchemeName;  // "Traits"
// The scheme of a colour ramp over sampling dates: evenly spaced dates of the ramp with their
// colours (and "no trait" last, when shown); the legend draws it as a colour bar.
extern const char* const TimeSchemeName;  // "Sampling dates"

// The colour of a point of the date ramp, 0 the first date, 1 the last (viridis).
TColor TimeRampColor(double fraction);
// The legend scheme of a ramp from `first` over `span` years: five evenly spaced dates with
// their colours (one for a ramp of a single date).
SchemeType TimeRampScheme(double first, double span);
// The date at which half of `dated` individuals are sampled, `weights[g]` of them at
// `years[g]` (in time order); between two dates when the halves meet exactly.
double WeightedMedianYear(const std::vector<int64_t>& weights, const std::vector<double>& years, int64_t dated);

struct TraitsReport {
    std::vector<std::string> UnknownNames;  // names of the table not found in the diagram
    int NodesColoured = 0;                  // taxon nodes that got trait slices
    int SequencesWithoutTraits = 0;         // sequences of the diagram absent from the table
    int NodesRescaled = 0;  // nodes whose trait counts gave fewer individuals than they have
    bool NoTraitShown = false;  // some node has individuals without a trait
    int64_t SequencesMatched = 0, Sequences = 0;
    std::string MatchText;    // TraitMatchMessage
    bool NoneMatched = false;  // the table names no sequence: the diagram was left unchanged
};

// Turns the taxon nodes into trait pies (median vectors keep theirs) and sets the scheme
// "Traits" (replacing an earlier one, active) to every group of the table in table order, with
// "no trait" last when some node has individuals without a trait. A table of dates for a ramp
// (TraitTable::TimeRamp) colours each node's dated individuals by the median of their dates and
// sets the scheme TimeSchemeName instead. A table that names none of the sequences changes
// nothing (NoneMatched).
//
// A sequence is found in the table by one of the names the input gave it (FullNames, exactly;
// each such name is one individual), else by its name in the data file. Each slice holds the
// individuals of its group: counts as the table gives them, and a node grows to the individuals
// its counts stand for when they are more than its frequency (a TRAITS matrix of a network
// program counts the individuals of each sequence). When they are fewer (a count table for
// data of other frequencies), the node's individuals are shared out in proportion to the
// counts, by largest remainders, so that the pie stays whole.
TraitsReport ApplyTraits(TNetwork_Diagramm& diagram, const TraitTable& table);

// What the program tells about an application: the names not found, the sequences without
// traits and the rescaled nodes; empty when there is nothing to tell. When no sequence matched,
// the message that says so (MatchText); how many matched is MatchText otherwise.
std::string TraitsReportMessage(const TraitsReport& report);

// The information texts of the diagram's taxa (median vectors left out) as a table for
// TraitsFromInformation: its labels in entry order, as the taxa of the data file give them.
MetadataTable DiagramInformationTable(const TNetwork_Diagramm& diagram);

// The scheme "Traits" of the diagram, or null.
const SchemeType* TraitsScheme(const TNetwork_Diagramm& diagram);
// The scheme TimeSchemeName of the diagram, or null.
const SchemeType* TimeScheme(const TNetwork_Diagramm& diagram);
