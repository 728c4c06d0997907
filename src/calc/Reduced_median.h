#pragma once
// The reduced-median calculation for binary data: the splitting stage resolves incompatible
// pairs of characters by splitting a character into two (a parallel mutation) as long as the
// reduction threshold and the taxon frequencies justify it; the generation stage builds the
// median network of the split data, links its nodes and hands it over as a result file. The
// split data themselves are written as an rdf data file (".rmf").
//
// The engine shows its messages through the platform layer and reports what the form displays
// through ReducedMedianProgress; the form (or the command line) supplies the file names.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/NetworkLinks.h"
#include "calc/ReducedMedianSplitting.h"
#include "data/RDF_DataSet_Definition.h"

// What the form shows while calculating. Every member may be left empty.
struct ReducedMedianProgress {
    std::function<void(int round)> onSplitRound;                    // "Round"
    std::function<void(const std::string& name)> onSplittingSite;   // "Splitting site"
    std::function<void(const std::string& caption)> onStage;        // caption of the median box
    std::function<void(int percent)> onGauge;                       // "Progress"
    std::function<void(const std::string& text)> onCount;           // "Median vectors generated so far: n" ...
};

extern const char* const AutomaticBinarisationFailedMessage;

// Reads a threshold typed by the user. A text that is not a (finite) number is refused with a
// message and leaves `threshold` unchanged.
bool ParseReductionThreshold(const std::string& text, double& threshold);

class ReducedMedianCalculation {
public:
    // Parameters (reset by OpenDataFile).
    double ReductionThreshold = 2.0;
    bool FrequencyCriterion = false;
    bool GenerateLinks = true;

    Trdf_DataSet Data;
    std::string DataFileName;   // the rdf file read (after a translation: the translated file)

    // Calculation state.
    int TaxonCount = 0;
    int CharacterCount = 0;
    int MinCharWeight = 0;
    int SplitRounds = 0;
    std::vector<SplitEntry> SplitChoice;     // the selection of the last round
    double BestRatio = 0;
    int BestScore = 0;
    std::vector<NetworkLink> FeasibleLinks;  // final links with their torso status
    int LinkCount = 0;
    int MedianVectorCount = 0;
    // The last OpenDataFile failed in the translation of a Phylip or Nexus file (nothing was
    // read): the form stays open, while a reading error closes it.
    bool TranslationFailed = false;
    bool Stopped = false;   // the last Calculate was asked to stop (RequestCalculationStop)

    ReducedMedianProgress Progress;

    // Safety bounds (see the member functions); tests lower them.
    int MaxCharactersAfterSplits = 10000;
    int MaxTaxaWithMedianVectors = MaxTaxaWithGenerated;

    // Opens a data file: ".tor" and ".ych" are translated into rdf, ".phy" and ".nex" with binary
    // recoding; the file is read with the nucleotide-or-binary states, and nucleotide data are
    // recoded into binary data. Resets the parameters. False (message shown) on refusal.
    bool OpenDataFile(const std::string& fileName);

    // The whole calculation as the form runs it: preparation, splitting, then the split data
    // file (when `splitFileName` gives a name) and, when GenerateLinks is set, the network and
    // its result file (when `resultFileName` gives a name). The name callbacks are asked at the
    // moment the form shows its save dialogs; returning nothing means "cancelled".
    // Returns false when the calculation stopped with a message, or was asked to stop (Stopped;
    // files written before that moment are whole, nothing is written after it).
    bool Calculate(const std::function<std::optional<std::string>()>& splitFileName,
                   const std::function<std::optional<std::string>()>& resultFileName);
    // Which files the last Calculate wrote whole (a failed write keeps the earlier file, so its
    // presence says nothing).
    bool SplitFileWritten = false;
    bool ResultFileWritten = false;

    // The steps, in order.
    bool Prepare();
    bool RunSplittingStage();
    bool WriteSplitFile(const std::string& fileName);
    bool GenerateMedianNetwork();
    void ComputeFinalLinks();
    void MarkTorsoLinks();
    bool WriteNetworkResultFile(const std::string& fileName) const;

    // The names the save dialogs are preset with.
    std::string SplitFileNameFor() const;
    std::string ResultFileNameFor() const;

private:
    bool CalculateSteps(const std::function<std::optional<std::string>()>& splitFileName,
                        const std::function<std::optional<std::string>()>& resultFileName);
};

// Save dialogs of the form through the platform layer (names passed through ForceExtension).
std::optional<std::string> AskSplitFileName(const std::string& presetName);
std::optional<std::string> AskReducedMedianResultFileName(const std::string& presetName);
