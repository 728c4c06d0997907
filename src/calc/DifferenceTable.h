#pragma once
// All pairwise difference counts of a data set's taxa over all characters (the number of
// characters at which two taxa hold different, incompatible states), as star contraction
// needs them again and again. Only the columns that vary among the taxa are compared, each
// state of them held as one bit plane, so a pair costs a few popcounts per 64 columns. Taxa
// appended later (contraction centres) whose states at every column are states of earlier
// taxa can be added as further rows.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/RDF_DataSet_Definition.h"

class DifferenceTable {
public:
    // Computes the table for taxa 1..taxonCount; `onRow(i)` is called after row i (1-based).
    DifferenceTable(const Trdf_DataSet& data, int taxonCount, const std::function<void(int)>& onRow = {});

    int TaxonCount() const { return taxonCount_; }
    // DifferenceCount(a, b, all characters) of taxa a and b (1-based).
    int operator()(int a, int b) const
    {
        if (a == b)
            return 0;
        const size_t hi = size_t(a > b ? a : b) - 1, lo = size_t(a > b ? b : a) - 1;
        const size_t index = hi * (hi - 1) / 2 + lo;
        return wide_ ? int(large_[index]) : int(small_[index]);
    }
    // Adds the next taxon of the data set (position TaxonCount()+1) to the table.
    void AddTaxon();

private:
    void Build(int taxonCount, const std::function<void(int)>& onRow);
    bool Fits(int taxon) const;
    void EncodeTaxon(int taxon);
    int Compute(int a, int b) const;
    void Store(int value);

    const Trdf_DataSet& data_;
    int taxonCount_ = 0;
    std::vector<size_t> columns_;          // varying columns (0-based characters)
    std::vector<unsigned char> stateIndex_;  // state byte -> plane number (255: none)
    size_t planeCount_ = 0, stride_ = 0;
    std::vector<std::pair<unsigned, unsigned>> compatiblePairs_;  // planes of different, compatible states
    std::vector<uint64_t> planes_;         // per taxon: planeCount_ planes of stride_ words
    bool wide_ = false;
    std::vector<uint16_t> small_;
    std::vector<uint32_t> large_;
};
