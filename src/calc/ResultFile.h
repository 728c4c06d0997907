#pragma once
// The network result file (".out"): the hand-over of a median-joining or reduced-median
// network to the drawing module and the MP sub-program. Fixed-width text, CR LF line ends,
// one byte per character; the drawing module reads it by columns, so every width matters.
//
// Both calculations share this writer; ResultFileKind selects their differences (the parameter
// in line 1, the criterion and weighting lines, the equivalent-taxa header, the mutation entry
// suffix, the frequency width, the weight lines and the removed taxa).
#include <string>
#include <vector>

#include "calc/NetworkLinks.h"
#include "data/RDF_DataSet_Definition.h"

enum class ResultFileKind { MedianJoining, ReducedMedian };

#include "calc/TaxonRows.h"

struct ResultFileContent {
    ResultFileKind Kind = ResultFileKind::MedianJoining;
    // The data file that was read (after a translation: the translated rdf file), as written
    // in line 1; pass an absolute path.
    std::string DataFileName;

    // Median joining.
    int Epsilon = 0;                 // the epsilon the network was calculated with
    bool GreedyFHP = false;          // criterion line
    bool BinaryData = false;         // no mutation suffix, no weighting line
    bool AminoData = false;          // state pairs as mutation suffix, no weighting line
    int TransversionWeight = 1;
    int TransitionWeight = 1;
    const std::vector<Trdf_Sequence>* RemovedTaxa = nullptr;  // listed behind the data set's taxa

    // Reduced median.
    double ReductionThreshold = 2.0;

    // Both.
    bool FrequencyCriterion = false;
    const Trdf_DataSet* Data = nullptr;               // taxa (median vectors named "mv..."), characters
    const std::vector<NetworkLink>* Links = nullptr;  // final links with their torso status
    const TaxonRows* Rows = nullptr;                  // the taxa's states, when not in Data's taxa
};

// The key of taxon i (1-based) in the file: its name when the name begins with "mv" in any
// letter case (median vectors), otherwise its position as a number.
std::string ResultFileNodeKey(const Trdf_DataSet& data, int taxon);

// The whole file as lines (without line ends).
std::vector<std::string> ResultFileLines(const ResultFileContent& content);

// Writes the file through a temporary file next to the target, so a failure leaves no
// half-written file and an existing file untouched. On failure shows a message naming the file
// and the reason, and returns false. Shows nothing on success (the caller shows
// ResultFileSavedMessage).
bool WriteResultFile(const std::string& fileName, const ResultFileContent& content);

// The name the save dialog is preset with: the data file's name less its last three characters
// followed by "out", passed through ForceExtension.
std::string ResultFileNameFor(const std::string& dataFileName);

extern const char* const ResultFileSavedMessage;
