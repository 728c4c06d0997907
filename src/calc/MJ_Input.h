#pragma once
// Opening a data file for the median-joining calculation, as the form does it: foreign formats
// (".tor", ".ych", ".phy", ".nex", FASTA) are first translated into an rdf file next to them, which is
// then read; ".ami" files are amino-acid data; the rdf reader runs with the caller tag "MJ"
// (checking names except for ".rmf" files); for other than amino-acid data the ambiguous states
// are replaced.
#include <string>

#include "data/RDF_DataSet_Definition.h"

struct MJInput {
    std::string DataFileName;  // the file that was read: the input, or the translated rdf file
    bool AminoData = false;    // the input's extension is ".ami" (any letter case)
    bool BinaryData = false;   // the first state of the first taxon is "0" or "1"
    // The opening failed in the translation of a Phylip, Nexus or FASTA file (nothing was read): the
    // form stays open, while a reading error closes it.
    bool TranslationFailed = false;
};

// Fills `data`; false when the file could not be used (a message has been shown). More taxa
// than `taxonLimit` are refused: a data file's limit, raised (to MaxTaxaOfLargeAlignment) only
// by the network commands for FASTA and VCF input, whose data file they write themselves.
bool LoadMedianJoiningData(const std::string& fileName, Trdf_DataSet& data, MJInput& input,
                           size_t taxonLimit = MaxTaxaRead);

// The last three characters of a file name, upper-cased: the key the calculations use to
// recognise the kind of file.
std::string FileKindOf(const std::string& fileName);
