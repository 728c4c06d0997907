#pragma once
// The names that sequences had in the file a data file was translated from.
//
// A taxon of a data file holds at most 15 characters of name, so a database identifier such
// as "hCoV-19/England/MILK-9E05B3/2020|EPI_ISL_741398|2020-12-01" is written as a shorter
// name ("EPI_ISL_741398"), and identical sequences of a very large alignment become one taxon.
// The original names are kept beside the data file, in "<data file>.names":
//
//     # Original names of the taxa of gisaid60.rdf: the taxon's name, a tab, the original name.
//     EPI_ISL_741398<TAB>hCoV-19/England/MILK-9E05B3/2020|EPI_ISL_741398|2020-12-01
//
// one line per sequence of the input, in its order, CR LF line ends like every file of the
// program; a taxon that stands for several identical sequences has several lines. Lines
// beginning with "#" are comments. The result files name their data file, so the drawing,
// the traits, the taxon information and the statistics find the original names from there.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// "<dataFileName>.names".
std::string OriginalNamesFileName(const std::string& dataFileName);

// Taxon name -> original names, in the order of the input.
using OriginalNameMap = std::map<std::string, std::vector<std::string>>;

struct OriginalName {
    std::string taxon;     // name in the data file
    std::string original;  // name in the input
};

// Writes the side file of `dataFileName` (replacing an earlier one). False with an explanation in
// `error` when it cannot be written; an earlier file is then left as it was. The side file's
// header holds the ContentHash of the data file, `dataFileHash` (the hash of the bytes the
// writer wrote) or, when not given, the hash of the data file as it is now on disk:
//
//     # Data file content hash: 5f1c0a2e9b7d3c41
//
// so that a data file replaced by another run, or by a run killed between the two files, is
// never read with names that belong to other taxa.
bool WriteOriginalNames(const std::string& dataFileName, const std::vector<OriginalName>& names, std::string& error,
                        std::optional<uint64_t> dataFileHash = std::nullopt);

// Removes a side file left by an earlier translation, so that it cannot name the taxa of a new
// data file that keeps its names.
void RemoveOriginalNames(const std::string& dataFileName);

// Reads the side file of `dataFileName`; empty when there is none, it cannot be read, or its
// content hash is not the data file's (header lines it does not know are passed over).
OriginalNameMap ReadOriginalNames(const std::string& dataFileName);
