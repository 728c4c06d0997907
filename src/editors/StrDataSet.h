#pragma once
// The STR editor's own data set: taxa by loci, one repeat number per taxon and locus, and the
// ".ych" file it is read from and written to (the layout the Y-STR translator reads).
//
//   DYS19,DYS390,DYS391          locus names
//   10,10,5                      locus weights
//                                (empty)
//   H1;Africa;;;;;;              name and six information texts, each followed by ";"
//   14,23,10                     repeat numbers, one per locus
//   2                            frequency
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/TessaraConsts.h"

constexpr int UndeterminedRepeats = 99;  // an undetermined number of repeats
constexpr int MaxRepeats = 99;
constexpr int LocusNameLength = 8;
constexpr int LocusNameReadLength = 6;  // names read from a file keep at most 6 characters

struct TGridSequence {
    std::vector<uint8_t> Repeats;  // one per locus; 99 = undetermined
    int32_t Frequency = 1;
    std::array<std::string, InfoColumnCount> Info;
    std::string Name;  // at most 15 characters
};

struct TLocus {
    std::string Name;  // at most 8 characters
    uint8_t DefaultRepeats = 0;
    uint8_t Weight = DefaultWeight;
};

struct TDataSet {
    std::vector<TGridSequence> Sequences;
    std::vector<TLocus> Loci;

    int TaxonCount() const { return static_cast<int>(Sequences.size()); }
    int LocusCount() const { return static_cast<int>(Loci.size()); }
    TGridSequence& Taxon(int i) { return Sequences[static_cast<size_t>(i - 1)]; }
    const TGridSequence& Taxon(int i) const { return Sequences[static_cast<size_t>(i - 1)]; }
    TLocus& Locus(int j) { return Loci[static_cast<size_t>(j - 1)]; }
    const TLocus& Locus(int j) const { return Loci[static_cast<size_t>(j - 1)]; }
};

// Reads a ".ych" file into `data`. False after a message when the file is refused (`data` is
// then empty); weight and frequency errors show their message and take the default.
bool ReadYchFile(const std::string& fileName, TDataSet& data);
// Writes `data` as a ".ych" file through a temporary file. False after a message when it fails.
bool WriteYchFile(const std::string& fileName, const TDataSet& data);
