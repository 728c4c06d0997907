#pragma once
// The nodes of a median-joining calculation (distinct observed taxa and median vectors) in a
// compact, bit-parallel form that gives exactly the results of comparing their state texts.
//
// Only the active characters that vary among the observed taxa are kept: at any other active
// character every node has the same state (a median vector takes each state from one of the
// taxa it was built from), so it adds nothing to a distance, a cost or an equality test.
//
// A kept character is "plain" when every two different states at it cost the same: then
// it is stored as a b-bit code in b bit planes (b = 1 for two states), characters of equal cost
// and width share 64-bit words, and "differs" is the OR of the planes' XOR. Characters where
// the cost depends on the pair (ambiguous states that match some states and not others, or the
// transversion/transition weighting at a character with three or more nucleotides) are
// "complex": a byte code per node and a table of costs per character.
//
// Two costs exist per pair of states. The distance cost is 0 when the states are equal or
// compatible through an ambiguous state, otherwise weight x factor. The literal cost (used by
// the connection cost and the centre distance, which compare states literally) is 0 only for
// equal states. The factor is the transversion or transition weight for nucleotide data and a
// change between a purine (A, G) and a pyrimidine (C, T), or between two purines or two
// pyrimidines; 1 otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "calc/TaxonRows.h"

class Trdf_DataSet;

struct NodeSpaceOptions {
    bool WeightNucleotideChanges = false;  // nucleotide data: apply the two weights below
    int TransversionWeight = 1;
    int TransitionWeight = 1;
};

// The cost factor of a change between two different states.
int ChangeFactor(char a, char b, const NodeSpaceOptions& options);

// A plain character at which a node differs from another: its place in the layout (ordered as
// the characters are laid out), the node's code there and the cost of any change at it.
struct NodeDifference {
    uint32_t at = 0;
    uint32_t code = 0;
    uint32_t cost = 0;
};

// A node's compact states: plane words then complex codes.
struct NodeImage {
    std::vector<uint64_t> planes;
    std::vector<uint8_t> codes;
};

// Scratch space of one thread for building the median candidates of a triplet.
struct TripletScratch {
    NodeImage candidate[3];
    uint64_t hash[3] = {0, 0, 0};
};

class MJNodeSpace {
public:
    // Lays out the kept characters from the states of the given taxa (1-based positions, the
    // distinct observed taxa) and adds those taxa as the first nodes.
    // With `rows` the taxa's states come from it instead of the data set's taxa.
    void Build(const Trdf_DataSet& data, const std::vector<int>& taxa, const NodeSpaceOptions& options,
               const TaxonRows* rows = nullptr);

    size_t NodeCount() const { return hashes_.size(); }
    size_t PlaneWords() const { return planeWords_; }
    size_t CodeCount() const { return complex_.size(); }
    // Upper bound of any distance (sum of the largest cost of every kept character).
    uint64_t MaxDistance() const { return maxDistance_; }

    uint32_t Distance(size_t a, size_t b) const;
    // Distance(a, b) when it is below `bound`, else `bound` (found without reading every state).
    uint32_t DistanceBelow(size_t a, size_t b, uint32_t bound) const;
    // Appends to `out` the plain characters at which node a differs from node `reference`, in
    // layout order (complex characters are not listed).
    void AppendDifferences(size_t a, size_t reference, std::vector<NodeDifference>& out) const;
    bool Equal(size_t a, const NodeImage& image) const;
    bool Equal(size_t a, size_t b) const;
    uint64_t Hash(size_t a) const { return hashes_[a]; }
    uint64_t HashImage(const NodeImage& image) const;
    void Image(size_t a, NodeImage& image) const;

    void AppendNode(const NodeImage& image);
    // Keeps the nodes whose flag is set, in order.
    void KeepNodes(const std::vector<char>& keep);
    // How many times nodes were removed: while it stays the same, node indices are stable and
    // a state found among the nodes stays found.
    uint64_t Removals() const { return removals_; }

    // The connection cost of a triplet: per character the sum of the three pairwise literal
    // costs less the largest of them (with equal costs: weight x (number of states - 1)).
    uint32_t ConnectionCost(size_t u, size_t v, size_t w) const;
    // The literal cost between a node and a candidate.
    uint32_t LiteralDistance(size_t node, const NodeImage& image) const;

    // Builds the candidates of the triplet (u, v, w): candidate k starts as member k and takes
    // at each character the state shared by two members (u = v, else u = w, else v = w).
    // Returns the number of candidates: 1 when `single` (binary data) or when candidates 1 and 2
    // agree at every character, else 3. Their hashes are filled.
    int BuildCandidates(size_t u, size_t v, size_t w, bool single, TripletScratch& scratch) const;

    // Node index with the same states as the image, or -1.
    int64_t Find(const NodeImage& image, uint64_t hash) const;
    // Rebuilds the lookup table after nodes were added or removed.
    void RebuildLookup();

private:
    struct PlaneGroup {
        uint32_t cost = 0;   // cost of any change at these characters
        int bits = 1;        // planes
        size_t offset = 0;   // first word of plane 0 within a node
        size_t words = 0;    // words per plane
    };
    struct ComplexColumn {
        int states = 0;
        std::vector<uint32_t> distance;  // states x states
        std::vector<uint32_t> literal;
    };

    const uint64_t* planes(size_t a) const { return planes_.data() + a * planeWords_; }
    const uint8_t* codes(size_t a) const { return codes_.data() + a * complex_.size(); }

    std::vector<PlaneGroup> groups_;
    std::vector<ComplexColumn> complex_;
    size_t planeWords_ = 0;
    uint64_t maxDistance_ = 0;
    uint64_t removals_ = 0;

    std::vector<uint64_t> planes_;
    std::vector<uint8_t> codes_;
    std::vector<uint64_t> hashes_;
    std::vector<int32_t> lookup_;   // open addressing over hashes_, -1 = empty
    size_t lookupMask_ = 0;
};
