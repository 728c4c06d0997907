#pragma once
// Variant calls (VCF or BCF, plain or bgzipped) read as haplotypes, through HTSlib.
//
// Each sample gives one sequence per chromosome copy: a haploid call (a pathogen's genome
// against its reference) one sequence named after the sample; a diploid call two, "SAMPLE_1"
// (the allele left of "|") and "SAMPLE_2". A heterozygous call without phase ("0/1") cannot be
// split between the copies, so both get the ambiguity code of the two bases (A/G -> R); a
// missing call gives N. Only single-base variants (SNVs) are taken; indels, symbolic and other
// alleles are left out and counted. The sites become the characters of the data file, named
// by their position on the chromosome.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/TessaraConsts.h"

struct VcfSelection {
    VcfSelection() = default;
    VcfSelection(std::string region, std::string samplesFile)
        : Region(std::move(region)), SamplesFile(std::move(samplesFile))
    {
    }
    std::string Region;       // "CHR", "CHR:FROM-TO" or "CHR:FROM-" (1-based, inclusive); empty: all
    std::string SamplesFile;  // one sample name a line ('#' comments); empty: all samples
    std::vector<std::string> Samples;  // the samples by name, when no file names them (the forms)
};

struct VcfHaplotypes {
    std::vector<std::string> Names;     // one per sequence
    std::vector<std::string> States;    // one per sequence, one base per site
    std::vector<int64_t> Positions;     // one per site, 1-based
    std::vector<std::string> Chromosomes;  // of the sites taken, in order of appearance
    int64_t UnphasedHeterozygous = 0;   // calls written as ambiguity codes
    int64_t MissingCalls = 0;           // allele calls written as N
    int64_t OtherRecords = 0;           // records left out: not SNVs
    int64_t RecordsOutsideRegion = 0;
};

// While it lives, a VCF translated without a selection of its own (TranslateByExtension: the
// calculations of the command line and of the forms) takes `selection`; scopes nest.
class VcfSelectionScope {
public:
    explicit VcfSelectionScope(VcfSelection selection);
    ~VcfSelectionScope();
    VcfSelectionScope(const VcfSelectionScope&) = delete;
    VcfSelectionScope& operator=(const VcfSelectionScope&) = delete;

private:
    VcfSelection previous_;
};

// The selection of the innermost living VcfSelectionScope; all samples and sites without one.
const VcfSelection& CurrentVcfSelection();

// True for ".vcf", ".vcf.gz", ".vcf.bgz" and ".bcf" in any letter case.
bool IsVcfFileName(const std::string& fileName);

// The data file name of a VCF: the name without ".gz"/".bgz" and with its extension replaced by
// ".rdf" ("calls.vcf.gz" -> "calls.rdf").
std::string VcfRdfName(const std::string& fileName);

// What the header of a VCF names: its chromosomes (contig lines; a file without them names
// none) and samples, for a choice among them.
struct VcfHeaderSummary {
    std::vector<std::string> Chromosomes;
    std::vector<std::string> Samples;
};
bool ReadVcfHeader(const std::string& fileName, VcfHeaderSummary& summary, std::string& error);

// A list of samples as bcftools -S takes it: one sample name a line, blank lines and lines
// starting with '#' skipped, spaces around a name dropped, repeats kept once. False with the
// reason in `error` when the file cannot be read, names no sample or holds a comma in a name.
bool ReadVcfSampleList(const std::string& fileName, std::vector<std::string>& names, std::string& error);

// What one reading keeps at most: variant sites, and calls (sites times haplotype copies), so
// that an endless stream or a whole genome's calls are refused with a message before they fill
// the memory. Tests set small limits.
struct VcfLimits {
    int64_t sites = 50'000'000;
    int64_t calls = 2'000'000'000;
};
VcfLimits& CurrentVcfLimits();

// Reads the haplotypes. False with the message in `error` when the file or the selection is
// refused.
bool ReadVcfHaplotypes(const std::string& fileName, const VcfSelection& selection, VcfHaplotypes& result,
                       std::string& error);

// What the reading tells besides its result (ambiguity codes, missing calls, records left out);
// empty when there is nothing to tell.
std::string VcfReadingMessage(const VcfHaplotypes& haplotypes);

// Translates a VCF into a data file as the alignments are translated (variable sites, names
// that fit, original names beside the file), the characters named by position. False after a
// message when the input is refused or nothing was written. More distinct sequences than
// `taxonLimit` are refused (a data file's limit unless the caller reads more).
bool TranslateVcf(const std::string& inputFileName, bool binary, const VcfSelection& selection,
                  const std::string& outputFileName = std::string(), std::string* writtenFileName = nullptr,
                  size_t taxonLimit = MaxTaxaRead);
