#pragma once
// Star contraction: reduces a large data set by finding star-like clusters (a centre with many
// taxa a few mutations away) and contracting each into its centre, so that a later network
// calculation treats the members as identical to it. Centres are observed taxa or ancestral
// types generated for the purpose ("sco" plus a number). At most three rounds; the result is an
// rdf data file of the special type "S" (".sco"), and every step is logged in a protocol
// (".pro").
//
// Distances are difference counts over all characters. The engine shows its messages and asks
// its questions through the platform layer and reports what the form displays through
// StarContractionProgress.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/RDF_DataSet_Definition.h"

class AtomicTextFile;
class DifferenceTable;

struct StarContractionProgress {
    std::function<void(int step)> onStep;                 // 1 equivalent taxa, 2 potential median vectors, 3 cliques
    std::function<void(int percent)> onIdenticalProgress;  // "Progress so far"
    std::function<void(int pairs)> onIdenticalCount;       // "Equivalent taxa so far"
    std::function<void(int taxon)> onExaminedSequence;     // "Examination of sequence number"
    std::function<void(int count)> onPotentialMedians;     // "Potential median vectors so far"
    std::function<void(int count)> onCliqueCount;          // "Number of cliques"
    std::function<void(int number)> onCheckingClique;      // "Checking clique number"
};

class StarContraction {
public:
    StarContraction();
    ~StarContraction();

    int StarRadius = 5;   // 1..10
    Trdf_DataSet Data;
    std::string DataFileName;   // the rdf file read (after a translation: the translated file)

    int TaxonCount = 0;
    int PotentialMedianCount = 0;
    int ScoCount = 0;
    int TaxaLeft = 0;
    int Rounds = 0;
    // The last OpenDataFile failed in the translation of a Phylip or Nexus file (nothing was
    // read): the form stays open, while a reading error closes it.
    bool TranslationFailed = false;
    bool Stopped = false;   // the last Calculate was asked to stop (RequestCalculationStop)
    std::vector<int> ContractionCount;               // per taxon position (1-based; [0] unused)
    std::vector<std::vector<int>> Groups;            // first member, then the members it represents
    std::vector<std::pair<int, int>> IdenticalPairs;

    StarContractionProgress Progress;

    // Opens a data file: ".tor", ".ych", ".phy" and ".nex" are translated into rdf first;
    // ".ami" is read with the amino acid states, everything else with the nucleotide-or-binary
    // states. Returns false (message shown) on refusal. Sets StarRadius to 5.
    bool OpenDataFile(const std::string& fileName);
    bool CanCalculate() const { return Data.SequenceCount() > 2; }

    // The whole calculation: writes the protocol to `protocolFileName`, runs up to three rounds
    // (after rounds 1 and 2 `continueAfterRound(round)` decides; by default the Yes/No question
    // of the form), then writes the result to the name `resultFileName` gives (nothing when it
    // gives none) and releases the data set. False when nothing was calculated, or when it was
    // asked to stop (Stopped: no protocol and no result file are written then).
    bool Calculate(const std::string& protocolFileName,
                   const std::function<std::optional<std::string>()>& resultFileName,
                   const std::function<bool(int round)>& continueAfterRound = {});

    // The question asked after rounds 1 and 2 and the message after round 3.
    std::string ContinueQuestion() const;
    std::string FinishedMessage() const;

    // The names the save dialogs are preset with.
    std::string ProtocolFileNameFor() const;
    std::string ResultFileNameFor() const;

private:
    struct PotentialMedian;
    struct Star;
    class Round;

    bool CalculateRounds(AtomicTextFile& protocol, const std::string& protocolFileName,
                         const std::function<std::optional<std::string>()>& resultFileName,
                         const std::function<bool(int round)>& continueAfterRound);
    void FindIdenticalTaxa(AtomicTextFile& protocol);
    bool RunRound(AtomicTextFile& protocol);
    void WeightZeroForConstantCharacters();
    bool WriteResult(const std::string& fileName) const;

    std::unique_ptr<DifferenceTable> distances_;
};

// Save dialogs of the form through the platform layer (names passed through ForceExtension).
std::optional<std::string> AskProtocolFileName(const std::string& presetName);
std::optional<std::string> AskStarContractionResultFileName(const std::string& presetName);
