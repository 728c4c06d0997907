#pragma once
// What a data file translated from an alignment no longer shows: how many columns the
// alignment had, and how many of the columns the translation left out hold one determined
// state in every sequence.
//
// A translation keeps only the variable columns, so statistics per site computed on the data
// file alone divide by its characters: gisaid60.rdf keeps 92 of the 1,500 columns of
// gisaid60.fasta, and its nucleotide diversity per character is 16 times the one per site.
// The translation therefore writes beside the data file "<data file>.sites":
//
//     # Sites of the alignment that gisaid60.rdf was translated from: the alignment's columns,
//     # the columns left out that hold one determined state in every sequence, the data file's characters.
//     Alignment sites<TAB>1500
//     Constant sites left out<TAB>1408
//     Characters of the data file<TAB>92
//
// CR LF line ends; lines beginning with "#" are comments. The last line lets a reader see
// that the data file was changed afterwards (characters added or deleted), when the counts no
// longer describe it.
#include <cstdint>
#include <optional>
#include <string>

struct AlignmentSites {
    int64_t Sites = 0;              // columns of the alignment
    int64_t ConstantLeftOut = 0;    // columns left out, one determined state in every sequence
    int64_t DataFileCharacters = 0; // characters the data file was written with
};

// "<dataFileName>.sites".
std::string AlignmentSitesFileName(const std::string& dataFileName);

// Writes the side file (replacing an earlier one). False with an explanation in `error`.
bool WriteAlignmentSites(const std::string& dataFileName, const AlignmentSites& sites, std::string& error);

// Removes a side file left by an earlier translation to the same data file name.
void RemoveAlignmentSites(const std::string& dataFileName);

// Reads the side file of `dataFileName`; nothing when there is none, it cannot be read, its
// counts do not fit together, or it was written for another number of characters than
// `characters` (the data file changed since).
std::optional<AlignmentSites> ReadAlignmentSites(const std::string& dataFileName, int64_t characters);
