#pragma once
// Opening a data file for the median-joining calculation, as the form does it: foreign formats
// (".tor", ".ych", ".phy", ".nex", FASTA) are first translated into an rdf file next to them, which is
// then read; ".ami" files are amino-acid data; the rdf reader runs with the caller tag "MJ"
// (checking names except for ".rmf" files); for other than amino-acid data the ambiguous states
// are replaced.
#include <string>

#include "calc/TaxonRows.h"
#include "data/RDF_DataSet_Definition.h"

struct KeptAlignment;

struct MJInput {
    std::string DataFileName;  // the file that was read: the input, or the translated rdf file
    bool AminoData = false;    // the input's extension is ".ami" (any letter case)
    bool BinaryData = false;   // the first state of the first taxon is "0" or "1"
    // The opening failed in the translation of a Phylip, Nexus or FASTA file (nothing was read): the
    // form stays open, while a reading error closes it.
    bool TranslationFailed = false;
    // The taxa's states when the data set was taken from a kept alignment instead of its data
    // file (the taxa's own States are then empty); empty otherwise.
    TaxonRows Rows;
};

// Fills `data`; false when the file could not be used (a message has been shown). More taxa
// than `taxonLimit` are refused: a data file's limit, raised (to MaxTaxaOfLargeAlignment) only
// by the network commands for FASTA and VCF input, whose data file they write themselves.
// With `kept`, a FASTA alignment (or one translated into it before, named as `fileName`) is
// kept there, and where its states are plain the data set is taken from it as the data file
// holds it, without reading the file back: taxa, frequencies and characters, their states
// given by `input.Rows` (kept must outlive the data set's use).
bool LoadMedianJoiningData(const std::string& fileName, Trdf_DataSet& data, MJInput& input,
                           size_t taxonLimit = MaxTaxaRead, KeptAlignment* kept = nullptr);

// The last three characters of a file name, upper-cased: the key the calculations use to
// recognise the kind of file.
std::string FileKindOf(const std::string& fileName);
