#pragma once
// A readable layout of a drawn network for a picture of a given size.
//
// The layout that the drawing form builds step by step gives every mutated character its own
// direction, which shows the cycles of a network well, but on large star-like networks it puts
// nodes on top of each other, and a single divergent sequence sets the scale for all. The tidy
// layout starts from it and:
//   1. caps link lengths: a link of more mutations than about four times the median link is
//      drawn as long as that cap, with a break mark and its count (breakLinksAbove);
//   2. places the nodes by stress majorization (Gansner, Koren & North 2004, "Graph drawing by
//      stress majorization"): the distances along the network, with the capped lengths, become
//      distances in the plane as nearly as possible, starting from the given layout so that its
//      shape is kept where it is already good;
//   3. scales the result to fill the picture and pushes apart node circles that overlap, at the
//      sizes they are drawn with (a simplified form of the PRISM overlap removal, Gansner & Hu
//      2010: repeated separation of overlapping pairs found in a grid), shrinking and repeating
//      until the whole network fits;
//   4. draws links straight (the bends of torso links belong to the other layout).
// Labels are placed when they are painted (DiagramDisplayOptions::dropCoveredLabels).
#include <vector>

#include "diagram/Dia_File.h"

struct TidyLayoutResult {
    bool laidOut = false;   // false when the diagram has no active node
    int linkCap = 0;        // mutations beyond which a link is drawn shortened (0: none is)
    int overlapsLeft = 0;   // pairs of node circles still overlapping (0 unless the picture is too small)
    int crossings = 0;      // pairs of crossing links in the chosen drawing, before fitting it in
};

// Lays out the active nodes inside the rectangle (marginX, marginY)..(width - marginX, height -
// marginY) of a picture of width x height pixels, node circles of the radii `options` gives them
// (NodeRadius, grown by `labelRoom` for nodes other than median vectors, the room their names
// need) kept apart by `gap` pixels, and sets options.breakLinksAbove. Deterministic: the
// same diagram and arguments give the same positions.
// `fixedNodes` (1-based positions) keep the place they have on the picture now; the others are
// arranged around them.
TidyLayoutResult TidyLayout(TNetwork_Diagramm& diagram, int width, int height, DiagramDisplayOptions& options,
                            int marginX, int marginY, double gap = 4, const std::vector<int>& fixedNodes = {},
                            double labelRoom = 0);

// The display options of a readable picture of this diagram: names (when shown) whole, as the
// data file holds them,
// names and labels placed where they cover nothing and left out where they cannot be, links of
// more than five mutations counted, and on networks of many links every mutation a tick mark.
DiagramDisplayOptions ReadableDisplayOptions(const TNetwork_Diagramm& diagram, DiagramDisplayOptions base);

// What a picture shows, measured on the diagram as painted (after Draw): pairs of overlapping
// node circles, labels (names and mutation labels) drawn and those among them that overlap a
// node other than their own or another label, the share of the picture covered by the nodes'
// bounding box, and the longest and median drawn link.
struct PictureReadability {
    int overlappingNodePairs = 0;
    int labels = 0;
    int collidingLabels = 0;
    double boundingBoxShare = 0;
    double longestLink = 0;
    double medianLink = 0;
};
PictureReadability MeasureReadability(const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& options,
                                      int width, int height);

// "3 labels were left out where no place was free of nodes and other labels: GQ243757,
// CY041645, GQ160611-mv3: 85 454 1137." naming each (after Draw); empty when none was.
std::string LeftOutLabelsMessage(const TNetwork_Diagramm& diagram);
