#pragma once
// Turning a link of a drawn network about one of its ends: the length a mutation takes in the
// drawing, the two sides of the network that a link separates, and the move of the dragged
// side. The drawing form calls these while the user drags the end of a highlighted link.
#include <string>

#include "diagram/Dia_File.h"

extern const char* const WrongLinkLengthQuestion;
extern const char* const MutationLengthErrorMessage;

// The length of one mutation in the drawing, read from the first active links: the walk stops
// at the first link whose length per mutation is within 1 pixel of the previous link's. 0 when
// no two consecutive links agree (unless exactly one active link was counted).
double ReferenceLengthPerMutation(const TNetwork_Diagramm& diagram);

// The drawn length per mutation of `link` (1-based). When it differs from the reference by
// more than 2 pixels, `asking` puts WrongLinkLengthQuestion: Yes gives the link's own length,
// No gives 0; without asking the link's own length is returned. Otherwise the reference is
// returned. 0 when an end of the link has no node.
double LengthPerMutation(const TNetwork_Diagramm& diagram, int link, bool asking);

// Fills LinkSide1 and LinkSide2 with the names of the nodes on the Taxon1 and on the Taxon2
// side of `link`. The far side of a square in the torso is not crossed (the link parallel to
// `link`, recognised by its mutated position), so turning one link of a square shears it. The
// shorter list is kept and the other becomes every other node (side 2 is kept on a tie).
void SplitAtLink(TDrawNetwork_Diagramm& diagram, int link);

// The angle (radians, [0, 2pi), screen y downwards) of the direction (dx, dy); a dx closer to
// 0 than 0.01 is taken as dx + 0.02.
double RotationDirection(double dy, double dx);

// Turns `link` so that its end `draggedNode` lies in direction `angle` from `fixedNode` at the
// link's drawn length, moving every node on the dragged node's side (SplitAtLink must have run)
// and the bend points of the torso links lying wholly on that side by the same vector.
// False (after MutationLengthErrorMessage) when the length per mutation is not positive.
bool RotateLink(TDrawNetwork_Diagramm& diagram, int link, int draggedNode, int fixedNode, double angle);
