#pragma once
// Translation of foreign data files into rdf files: RFLP site lists (".tor"), Y-STR repeat
// numbers (".ych"), Phylip (".phy"), Nexus (".nex") and aligned FASTA (".fas", ".fasta", ".fa"). The rdf file is
// written next to the input under RdfNameFor(input) unless another output name is given; an
// existing file is replaced only when the user agrees. The input is never changed.
#include <string>

#include "data/TessaraConsts.h"

struct KeptAlignment;

// The input name with the extension of its file name replaced by ".rdf" (appended when the
// file name has none).
std::string RdfNameFor(const std::string& inputFileName);
// The same with ".ami", the name of an amino acid data file.
std::string AmiNameFor(const std::string& inputFileName);

// The question asked before an existing rdf file is replaced by the translation of a ".phy",
// ".nex", ".tor" or ".ych" file for a network calculation.
extern const char* const OverwriteRdfQuestion;

// The question asked before `outputFileName` is replaced by the translation of
// `inputFileName`: OverwriteRdfQuestion where it holds; an aligned FASTA file, an amino acid
// data file, or a translation made for another work (TranslationPurpose) get the same
// question naming their format, the file and what Yes goes on with.
std::string OverwriteQuestionFor(const std::string& inputFileName, const std::string& outputFileName);

// While one lives, translations are made for another work than a network calculation, and
// their replace question says that Yes goes on with `continueWith` ("continue the statistics").
class TranslationPurpose {
public:
    explicit TranslationPurpose(std::string continueWith);
    ~TranslationPurpose();
    TranslationPurpose(const TranslationPurpose&) = delete;
    TranslationPurpose& operator=(const TranslationPurpose&) = delete;

private:
    std::string previous_;
};

// ".tor" and ".ych" translators write the current rdf layout. They return true when the rdf
// file was written (false when the input cannot be read, the user keeps an existing file, or
// the file cannot be written).
bool TranslateTor(const std::string& inputFileName, const std::string& outputFileName = std::string());
bool TranslateYch(const std::string& inputFileName, const std::string& outputFileName = std::string());

// Phylip and Nexus translators keep only variable columns and write the fixed-column rdf
// layout. With `binary` each kept column is recoded into 0 (the first taxon's state) and 1,
// and columns of three or more states are dropped. False after a message when the input is
// refused or nothing was written.
// Amino acids go to an ".ami" file as TranslateFasta below says.
bool TranslatePhylip(const std::string& inputFileName, bool binary, const std::string& outputFileName = std::string(),
                     std::string* writtenFileName = nullptr);
bool TranslateNexus(const std::string& inputFileName, bool binary, const std::string& outputFileName = std::string(),
                    std::string* writtenFileName = nullptr);

// Phylip files that the sequential reader cannot read (interleaved blocks, or names separated
// from the states by blanks instead of filling a 10-character field) and Nexus files whose
// header asks for INTERLEAVE, MATCHCHAR or other MISSING/GAP symbols than "?" and "-" are read
// by the alignment readers; aligned FASTA files always. These shorten names that do not fit the
// fixed-column layout uniquely (listing them in one message), write states in upper case and
// refuse a bad file with a message naming its line; the rdf file is written as above.
// A FASTA file of amino acids (some state is a letter no nucleotide code uses) is written, unless
// `binary` asks for the 0/1 recoding, as an amino acid data file: under AmiNameFor(input) when
// no output name is given, "?" and "." becoming "X" (unknown); the calculations that read ".ami"
// files then read it as amino acids. `writtenFileName` receives the name of the file written.
// An alignment of more than MaxTaxaRead sequences is merged into its distinct sequences, and
// refused when they are more than `taxonLimit` (a data file's limit unless a caller that reads
// the file itself raises it, up to MaxTaxaOfLargeAlignment).
// With `kept` the sequences read and what the data file says of them stay there (KeptAlignment.h).
bool TranslateFasta(const std::string& inputFileName, bool binary, const std::string& outputFileName = std::string(),
                    std::string* writtenFileName = nullptr, size_t taxonLimit = MaxTaxaRead,
                    KeptAlignment* kept = nullptr);

// Aligned FASTA from standard input, written where TranslateFasta(namedAs) writes without an
// output name (RdfNameFor(namedAs), AmiNameFor(namedAs) for amino acids).
bool TranslateStandardInput(const std::string& namedAs, bool binary, std::string* writtenFileName,
                            size_t taxonLimit = MaxTaxaRead, KeptAlignment* kept = nullptr);

// True for a FASTA file name: the extension ".fas", ".fasta" or ".fa" in any letter case, also
// followed by ".gz" (read compressed).
bool IsFastaFileName(const std::string& fileName);

// True for the files TranslateByExtension translates.
bool IsTranslatedFileName(const std::string& fileName);

// What the calculation forms do with the file the user opened: a ".tor", ".ych", ".phy" or
// ".nex" file (by its last three characters, in any case), a FASTA file or a VCF (data/Vcf.h: the samples and sites of
// CurrentVcfSelection, all by default) is translated and `dataFileName`
// becomes its rdf name (the ".ami" name for a Phylip, Nexus or FASTA file of amino acids); any other file is used as it is. False only when a Phylip, Nexus or FASTA
// translation was refused or declined (the caller then stops opening the file); after a
// ".tor" or ".ych" translation the caller goes on with whatever rdf file of that name exists.
bool TranslateByExtension(const std::string& inputFileName, bool binary, std::string& dataFileName);
