#pragma once
// Preparation of a loaded network before it is laid out: the torso (the cyclic part of the
// network) is numbered into torso parts joined by gate links, and the shortest trees of an MP
// result can be cut out as a free-standing network of their own.
#include "diagram/Dia_File.h"

// Torso-part numbers of LinkType::TorsoPart.
constexpr int OutsideTorso = 0;
constexpr int LastTorsoPart = 99;
constexpr int GateLinkPart = 100;

// Every bridge of the torso (a torso link whose removal disconnects its two ends) becomes a
// gate link (part 100) and the links on its Taxon2 side get the next part number. At most 98
// gate links are marked; later bridges stay ordinary torso links of their part.
void SplitTorsoParts(TNetwork_Diagramm& diagram);

// Keeps only the links of the MP network (renumbering the link lists of the Steiner trees and
// of the network), removes the median vectors that no longer end any link, and recomputes the
// torso of what remains (ComputeTorso).
void ExtractSteinerNetwork(TNetwork_Diagramm& diagram);

// Marks as torso the links of the part of the network in which every node has at least two
// links: every link starts in the torso (part 1) and links with a loose end are removed from
// it until none is left.
void ComputeTorso(TNetwork_Diagramm& diagram);

// Dense integer ids for the node names that occur as link ends (exact text), so that the
// layout and the torso computations can work on integers instead of comparing names.
struct LinkEndIds {
    std::vector<int> end1, end2;  // per link (index link - 1): id of Taxon1, Taxon2
    int nameCount = 0;
};
LinkEndIds NumberLinkEnds(const TNetwork_Diagramm& diagram);
