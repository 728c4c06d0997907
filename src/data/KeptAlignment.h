#pragma once
// An alignment as its translation wrote it into a data file, kept in memory for a calculation
// that goes on at once: its distinct sequences as differences from the reference (the merger)
// and what the data file says of its taxa. 100,000 distinct genomes of 29,000 bases take a few
// hundred megabytes so, against 2.9 GB for the data file's rows read back.
#include <cstdint>
#include <string>
#include <vector>

#include "data/HaplotypeMerger.h"

struct KeptAlignment {
    HaplotypeMerger merger;
    std::string dataFileName;                  // the data file written; empty until then
    std::vector<std::string> characterNames;   // the data file's characters, in order
    std::vector<std::string> taxonNames;       // the data file's taxa, in order
    std::vector<uint64_t> frequencies;
    std::vector<uint32_t> haplotypeOfTaxon;    // taxon (0-based) -> haplotype of the merger
    std::vector<int64_t> characterOfColumn;    // column of the alignment -> character (0-based), -1 when left out
    std::string referenceRow;                  // the reference's states at the characters
    // Every state of the data file is A, C, G or T: its rows are those read back from the file
    // (nothing to replace, no ambiguity), so a calculation may take them from here.
    bool plain = false;

    // The states of taxon `taxon` (0-based) at every character, as the data file holds them.
    void Row(size_t taxon, std::string& row) const
    {
        row = referenceRow;
        for (const HaplotypeMerger::Difference& d : merger.DifferencesOf(haplotypeOfTaxon[taxon]))
            if (const int64_t k = characterOfColumn[d.column]; k >= 0)
                row[static_cast<size_t>(k)] = d.state;
    }
};
