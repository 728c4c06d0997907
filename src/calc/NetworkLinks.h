#pragma once
// The link record that the network calculations produce and the result file lists, and the
// marking of the cyclic part of a network (its torso), its parts and the bridges inside it.
#include <cstdint>
#include <vector>

// Status codes of a link.
constexpr uint8_t LinkOutsideTorso = 0;   // not on any cycle
constexpr uint8_t LinkFound = 1;          // every link as found; after marking: torso part 1
constexpr uint8_t LinkTorsoBridge = 100;  // separates two parts of the cyclic part (written "a")
constexpr int MaxTorsoPartLabel = 9;

struct NetworkLink {
    int32_t From = 0;   // 1-based taxon positions, From < To as generated
    int32_t To = 0;
    uint8_t Status = LinkFound;

    bool operator==(const NetworkLink&) const = default;
};

// Marks the cyclic part of the network whose links all carry LinkFound:
//  1. a link stays LinkFound only while each of its ends is an end of another LinkFound link;
//     the others become LinkOutsideTorso (what is left is the 2-core of the network);
//  2. walking the links in order, every link whose removal separates the cyclic part (given
//     the bridges marked before it) becomes LinkTorsoBridge, and the links on the side of its
//     second end get the next part label 2, 3, ... 9; once label 9 is given, further separating
//     links are left as they are.
// The sides are grown without a size limit: a bound on them would make a long cycle look like
// a separation and label it wrongly.
void MarkTorso(std::vector<NetworkLink>& links);
