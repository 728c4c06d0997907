#pragma once
// The network of a result file (.out) as the MP calculation sees it: observed taxa (terminals),
// median vectors (Steiner nodes) and links, each link costing the weighted number of its
// mutations. Read without the diagram module, so that the sub-program needs no GUI library.
#include <string>
#include <vector>

struct MpLink {
    int From = 0;        // node indices (0-based)
    int To = 0;
    long long Cost = 0;  // sum of the weights of the characters mutated along the link
};

struct MpNetwork {
    std::vector<std::string> Lines;  // the file as read (without line ends)
    std::vector<std::string> Nodes;  // node keys as written (six characters)
    std::vector<bool> Terminal;      // per node: an observed taxon
    std::vector<MpLink> Links;       // in file order; link k of the file is Links[k - 1]
    int TerminalCount() const;
};

// Reads a network result file. On failure returns false with a one-line reason in `error`.
// Nodes are the ends of the links; a node is a median vector when its key begins with "mv"
// and the file gives it no positive frequency, otherwise it is an observed taxon. Taxa of the
// file that end no link (equivalent taxa, taxa left out by the frequency criterion) are not
// nodes of the network. A link must carry at least one mutation of positive weight.
bool ReadMpNetwork(const std::string& fileName, MpNetwork& network, std::string& error);

// The same from lines held in memory.
bool ParseMpNetwork(std::vector<std::string> lines, MpNetwork& network, std::string& error);
