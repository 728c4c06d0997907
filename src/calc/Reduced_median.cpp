/*
 * Takes a data file through the whole reduced-median calculation, with Data as the shared state
 * that each step rewrites for the next. OpenDataFile loads and, where needed, recodes the input;
 * Calculate then prepares the table, repeats splitting rounds until no split qualifies, adds
 * median vectors as extra taxa and links the active taxa. The order matters: the split file has to
 * be written before median vectors enter Data, and the links need them there. A stop request
 * travels as an exception out of whichever step is running and is caught in Calculate. The save
 * dialogs at the end supply file names.
 */
#include "calc/Reduced_median.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "calc/CalculationStop.h"
#include "calc/MedianNetworkGeneration.h"
#include "calc/MinimumSpanningLinks.h"
#include "calc/ResultFile.h"
#include "calc/TranslatedInput.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

const char* const AutomaticBinarisationFailedMessage =
    "This appears to be a multistate rdf file and the implemented automatic binarisation failed. The reduced "
    "median network can only accept binary rdf files. Please apply the median-joining network method instead, "
    "or recode your file as a binary rdf file using the rdf editor.";

namespace {

const char* const FewerThanThreeMessage =
    "This file contains less than 3 different sequences. Return to Data Entry and add further sequences.";

std::string RightAligned(const std::string& text, size_t width)
{
    // Pads on the left and does not cut: at width 4, "7" becomes "   7" and "12345" stays as it
    // is.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The active characters, in column order (1-based).
std::vector<int> ActiveCharacters(const Trdf_DataSet& data)
{
    std::vector<int> result;
    for (int c = 1; c <= data.CharacterCount(); ++c)
        if (data.Character(c).Active)
            result.push_back(c);
    return result;
}

// Bit rows of the given taxa over the given characters (bit set = the state `marked`).
PackedRows BinaryRows(const Trdf_DataSet& data, const std::vector<int>& taxa, const std::vector<int>& characters,
                      char marked = '1')
{
    // Row r belongs to taxa[r] and column k to characters[k], so callers must keep both lists to
    // translate results back. Character numbers count from 1, string positions from 0.
    PackedRows rows(characters.size());
    for (int t : taxa) {
        const size_t r = rows.addRow();
        const std::string& states = data.Sequence(t).States;
        for (size_t k = 0; k < characters.size(); ++k)
            if (states[size_t(characters[k] - 1)] == marked)
                rows.setBit(r, k);
    }
    return rows;
}

}  // namespace

bool ParseReductionThreshold(const std::string& text, double& threshold)
{
    const auto value = ParseFloat(text);
    // Infinite and NaN values parse but would make every threshold comparison meaningless, so they
    // are refused like plain text. The caller's threshold is left untouched and quoted in the
    // message.
    if (!value || !std::isfinite(*value)) {
        ShowMessage("\"" + text + "\" is not a number. The reduction threshold stays at " + FormatFixed(threshold, 2) +
                    ".");
        return false;
    }
    threshold = *value;
    return true;
}

bool ReducedMedianCalculation::OpenDataFile(const std::string& fileName)
{
    // Opening a file puts the options back to their defaults, so a caller has to set its own
    // options after this call, not before.
    ReductionThreshold = 2.0;
    FrequencyCriterion = false;
    GenerateLinks = true;
    TaxonCount = 0;
    CharacterCount = 0;
    SplitRounds = 0;
    SplitChoice.clear();
    FeasibleLinks.clear();
    LinkCount = 0;
    MedianVectorCount = 0;

    std::string rdfName;
    // Kept as a member so that a caller can tell a failed translation from a file that was read
    // but refused.
    TranslationFailed = !TranslateForeignInput(fileName, /*binaryRecoding=*/true, rdfName);
    if (TranslationFailed)
        return false;

    Data = Trdf_DataSet();
    // Reading accepts nucleotides as well as binary states, since recoding can only happen once
    // the data are in memory.
    Data.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    Data.ReadFromFile(rdfName, failed, "RM", true);
    if (failed)
        return false;
    DataFileName = rdfName;

    // Nucleotide data are recoded into binary data once the first nucleotide is seen.
    bool nucleotides = false;
    for (const auto& seq : Data.Sequences) {
        // One upper-case A, C, G or T in any taxon is enough to have the whole data set recoded.
        if (seq.States.find_first_of("ACGT") != std::string::npos) {
            nucleotides = true;
            break;
        }
    }
    if (nucleotides) {
        Data.Binarise(failed);
        if (failed) {
            ShowMessage(AutomaticBinarisationFailedMessage);
            // With no sequences left, a later Calculate returns false at once instead of working
            // on half-recoded data.
            Data.Clear();
            return false;
        }
        Data.UseStateSets(BinaryStateSets());
    }
    TaxonCount = Data.SequenceCount();
    CharacterCount = Data.CharacterCount();
    return true;
}

bool ReducedMedianCalculation::Prepare()
{
    // Ambiguities are replaced before identical taxa are looked for, so that the comparison sees
    // the final states. The count of active taxa comes after both, and after the removal of
    // singletons, because these steps can change it.
    Data.ReplaceAmbiguousStates(true, true);
    Data.MarkIdenticalTaxa();
    if (FrequencyCriterion)
        Data.DeactivateSingletons();
    int active = 0, firstActive = 0;
    for (int t = 1; t <= Data.SequenceCount(); ++t)
        if (Data.Sequence(t).Active) {
            ++active;
            if (!firstActive)
                firstActive = t;
        }
    if (active < MinTaxaForAnalysis) {
        ShowMessage(FewerThanThreeMessage);
        return false;
    }
    // Characters without variation among the active taxa take no part.
    for (int c = 1; c <= Data.CharacterCount(); ++c) {
        auto& ch = Data.Character(c);
        if (!ch.Active)
            continue;
        // The first active taxon serves as the reference: a column varies as soon as one other
        // active taxon differs from it. The minimum of active taxa checked above guarantees that
        // firstActive is not 0.
        const char first = Data.State(firstActive, c);
        bool varies = false;
        for (int t = 1; t <= Data.SequenceCount() && !varies; ++t)
            varies = Data.Sequence(t).Active && Data.State(t, c) != first;
        if (!varies)
            ch.Active = false;
    }
    // Zero means that no weight has been found yet, and it remains when no active character has a
    // positive weight. Weights of 5, 0 and 2 give 2.
    MinCharWeight = 0;
    for (const auto& ch : Data.Characters)
        if (ch.Active && ch.Weight > 0 && (MinCharWeight == 0 || ch.Weight < MinCharWeight))
            MinCharWeight = ch.Weight;

    // The splits and the median network are defined for the states 0 and 1 only; a state that
    // the replacement of ambiguities could not resolve (a gap, or a nucleotide code in binary
    // data) would silently bend both, so the calculation stops and names it.
    for (int c = 1; c <= Data.CharacterCount(); ++c) {
        const auto& ch = Data.Character(c);
        if (!ch.Active)
            continue;
        // Only negative weights stop the calculation; one above 99 passes and is carried through
        // the splits by CarryOut.
        if (ch.Weight < 0) {
            ShowMessage("Character " + ch.Name + " has the weight " + IntToStr(ch.Weight) +
                        ". Weights must range between 0 and 99.");
            return false;
        }
        // Inactive taxa are checked too, because the tables of SplitRound cover every taxon and
        // would read a stray state as 0.
        for (int t = 1; t <= Data.SequenceCount(); ++t) {
            const char s = Data.State(t, c);
            if (s != '0' && s != '1') {
                ShowMessage("Taxon " + Data.Sequence(t).Name + " has the state \"" + std::string(1, s) +
                            "\" at character " + ch.Name +
                            ". The reduced median network can only process the states 0 and 1. Please recode "
                            "this character or set its weight to 0, and try again.");
                return false;
            }
        }
    }
    TaxonCount = Data.SequenceCount();
    CharacterCount = Data.CharacterCount();
    return true;
}

bool ReducedMedianCalculation::RunSplittingStage()
{
    for (;;) {
        // Counts the closing round that finds nothing as well, so three splits give a count of 4.
        ++SplitRounds;
        if (Progress.onSplitRound)
            Progress.onSplitRound(SplitRounds);
        KeepResponsiveOrStop();
        // Built anew each time, because the previous split has changed columns and added
        // characters that the old tables do not know.
        SplitRound round(Data, ReductionThreshold);
        round.MarkEquivalentCharacters();
        ProcessMessagesOrStop();
        round.ComputeIncompatibilities();
        ProcessMessagesOrStop();
        SplitChoice = round.SelectSplits();
        ProcessMessagesOrStop();
        // The only successful way out of the loop: no candidate meets the threshold with a
        // positive score and compatible halves.
        if (SplitChoice.empty())
            break;
        BestRatio = round.BestRatio();
        BestScore = round.BestScore();
        const SplitEntry split = SplitChoice.front();
        // Each character equivalent to the site is split along with it. A site with two
        // equivalents needs 3 new characters, and the limit is checked for all of them before
        // CarryOut changes anything.
        int added = 1;
        for (const auto& ch : Data.Characters)
            if (ch.Active && ch.EqualTo == split.SiteCharacter)
                ++added;
        if (Data.CharacterCount() + added > MaxCharactersAfterSplits) {
            ShowMessage("The splitting stage would need more than " + IntToStr(MaxCharactersAfterSplits) +
                        " characters. The calculation is stopped and nothing is written. Please raise the "
                        "reduction threshold and try again.");
            return false;
        }
        if (!round.CarryOut(split))
            return false;
        CharacterCount = Data.CharacterCount();
        // The name is read after the split, which is possible because the site keeps its number
        // and new characters are appended at the end.
        if (Progress.onSplittingSite)
            Progress.onSplittingSite(Data.Character(split.SiteCharacter).Name);
    }
    return true;
}

bool ReducedMedianCalculation::WriteSplitFile(const std::string& fileName)
{
    if (FrequencyCriterion)
        Data.SpecialFileType = '2';
    // Duplicates are written out as full taxa with the states of the taxon they equal, so the file
    // lists every taxon of the groups with its split columns.
    for (auto& seq : Data.Sequences)
        if (seq.EqualTo > 0) {
            seq.Active = true;
            seq.States = Data.Sequence(seq.EqualTo).States;
        }
    const bool written = Data.WriteToFile(fileName, false, false);
    // Duplicates are switched off again whether or not the write succeeded. Left active, they
    // would enter the median network and the links as additional taxa with identical rows.
    for (auto& seq : Data.Sequences)
        if (seq.EqualTo > 0)
            seq.Active = false;
    return written;
}

bool ReducedMedianCalculation::GenerateMedianNetwork()
{
    if (Progress.onStage)
        Progress.onStage("Median network generation");
    if (Progress.onCount)
        Progress.onCount("Median vectors generated so far: 0");
    ProcessMessagesOrStop();

    // The nodes are built over every character in data-set order, inactive ones included, so
    // that the median vectors come out numbered in the order of that construction. Two rules
    // keep the inactive characters from changing the network itself: a character at which no
    // taxon holds a "0" or a "1" (a column of N, say) takes no part, since no node could be
    // extended there and the network would be empty; and of the nodes that agree over the
    // active characters only the first becomes a median vector, so no link has length zero.
    std::vector<int> characters;
    std::vector<bool> characterActive;
    for (int c = 1; c <= Data.CharacterCount(); ++c) {
        bool holdsBinaryState = false;
        for (int t = 1; t <= Data.SequenceCount() && !holdsBinaryState; ++t) {
            const char state = Data.State(t, c);
            holdsBinaryState = state == '0' || state == '1';
        }
        if (!holdsBinaryState)
            continue;
        characters.push_back(c);
        // Runs parallel to `characters`: entry k tells whether the character at column k of the
        // bit rows is active.
        characterActive.push_back(Data.Character(c).Active);
    }
    std::vector<int> allTaxa, activeTaxa;
    for (int t = 1; t <= Data.SequenceCount(); ++t) {
        allTaxa.push_back(t);
        if (Data.Sequence(t).Active)
            activeTaxa.push_back(t);
    }
    // Two matrices are needed because an inactive character may hold other states. Such a state
    // sets the bit in neither, whereas a single matrix would show it as a 0.
    const PackedRows ones = BinaryRows(Data, allTaxa, characters, '1');
    const PackedRows zeros = BinaryRows(Data, allTaxa, characters, '0');
    // Every active taxon is a node of its own network, so the nodes beyond the active taxa are
    // the median vectors; they must fit into the data set. Nodes that differ at inactive
    // characters alone are dropped afterwards, so the construction may hold a few times more.
    const int64_t room = int64_t(MaxTaxaWithMedianVectors) - Data.SequenceCount() + int64_t(activeTaxa.size());
    // The difference is taken in signed 64-bit arithmetic and clamped first; a negative value
    // converted to size_t would turn into an enormous bound.
    const size_t roomForMedians = size_t(std::max<int64_t>(room, 0));
    const bool anyInactive = std::find(characterActive.begin(), characterActive.end(), false) != characterActive.end();
    const size_t constructionBound = anyInactive ? roomForMedians * 4 : roomForMedians;
    const std::string tooManyMessage =
        "The median network of these data has more nodes than a data set can hold (" +
        IntToStr(MaxTaxaWithMedianVectors) +
        " taxa and median vectors). No network is generated. Please raise the reduction threshold "
        "or reduce the data set, and try again.";
    PackedRows nodes;
    const auto result = GenerateMedianNetworkNodes(
        ones, &zeros, constructionBound, nodes, [&](size_t s, size_t) {
            // The index s counts from 0, so the fourth of 8 characters (s = 3) shows 50 and the
            // last one 100.
            if (Progress.onGauge)
                Progress.onGauge(int(RoundHalfEven(double(s + 1) * 100.0 / double(characters.size()))));
            KeepResponsiveOrStop();
        });
    // Nothing has been added to Data at this point, so giving up leaves it as the splitting stage
    // made it.
    if (result == MedianGenerationResult::TooManyNodes) {
        ShowMessage(tooManyMessage);
        return false;
    }

    // A node's key is its states over the active characters.
    std::vector<size_t> activePositions;
    for (size_t k = 0; k < characters.size(); ++k)
        if (characterActive[k])
            activePositions.push_back(k);
    auto activeKey = [&](const PackedRows& rows, size_t r) {
        std::string key(activePositions.size(), '0');
        for (size_t k = 0; k < activePositions.size(); ++k)
            if (rows.bit(r, activePositions[k]))
                key[k] = '1';
        return key;
    };
    // Seeded with the active taxa, so a node that coincides with one of them is not added again as
    // a median vector.
    std::unordered_set<std::string> seen;
    for (int t : activeTaxa) {
        std::string key;
        for (size_t k : activePositions)
            key += Data.State(t, characters[k]) == '1' ? '1' : '0';
        seen.insert(key);
    }
    std::vector<size_t> medianNodes;
    // insert reports true only for a key not met before. Two nodes that are 0110 over the active
    // characters and differ at an inactive one share a key, so the first is kept and the second
    // dropped.
    for (size_t n = 0; n < nodes.rowCount(); ++n)
        if (seen.insert(activeKey(nodes, n)).second)
            medianNodes.push_back(n);
    if (medianNodes.size() > roomForMedians) {
        ShowMessage(tooManyMessage);
        return false;
    }

    MedianVectorCount = 0;
    // Characters left out of the construction keep this "0" in every median vector. The string is
    // reused between nodes because each pass overwrites the same positions.
    std::string states(size_t(Data.CharacterCount()), '0');
    for (size_t n : medianNodes) {
        for (size_t k = 0; k < characters.size(); ++k)
            states[size_t(characters[k] - 1)] = nodes.bit(n, k) ? '1' : '0';
        const int k = MedianVectorCount + 1;
        // Appending at the end keeps the numbers of the existing taxa, and with them the EqualTo
        // references, valid. The seventh vector is named "mv   7".
        if (!Data.InsertTaxon(Data.SequenceCount() + 1, states, "mv" + RightAligned(IntToStr(k), 4), 0))
            return false;
        // Raised only after the insertion succeeded, so the count matches what Data holds even if
        // a later insertion fails or the user stops.
        MedianVectorCount = k;
        if (Progress.onCount)
            Progress.onCount("Median vectors generated so far: " + IntToStr(k));
        KeepResponsiveOrStop();
    }
    TaxonCount = Data.SequenceCount();
    ProcessMessagesOrStop();
    return true;
}

void ReducedMedianCalculation::ComputeFinalLinks()
{
    if (Progress.onStage)
        Progress.onStage("Calculation of final links");
    if (Progress.onCount)
        Progress.onCount("Links generated so far: 0");
    ProcessMessagesOrStop();
    // Weights are collected in the same order as these characters, which are also the columns of
    // the rows, so entry k of each describes the same character.
    const std::vector<int> characters = ActiveCharacters(Data);
    std::vector<int> weights, activeTaxa;
    for (int c : characters)
        weights.push_back(Data.Character(c).Weight);
    // The list is built afresh from Data so that active median vectors added by
    // GenerateMedianNetwork are linked as well.
    for (int t = 1; t <= Data.SequenceCount(); ++t)
        if (Data.Sequence(t).Active)
            activeTaxa.push_back(t);
    // One matrix of ones is enough here: Prepare has made sure that active characters hold only 0
    // and 1, and median vectors are written with those two states.
    const PackedRows rows = BinaryRows(Data, activeTaxa, characters);
    SpanningLinkProgress progress;
    progress.onProgress = Progress.onGauge;
    const auto pairs = ComputeMinimumSpanningLinks(rows, weights, progress);
    FeasibleLinks.clear();
    FeasibleLinks.reserve(pairs.size());
    // The pairs are row indices from 0 and are turned into taxon numbers from 1. With taxa 1, 3
    // and 4 active, the pair (0, 2) becomes a link between taxa 1 and 4.
    for (const auto& [a, b] : pairs)
        FeasibleLinks.push_back({activeTaxa[size_t(a)], activeTaxa[size_t(b)], LinkFound});
    LinkCount = int(FeasibleLinks.size());
    if (Progress.onCount)
        Progress.onCount("Links generated so far: " + IntToStr(LinkCount));
    ProcessMessagesOrStop();
}

void ReducedMedianCalculation::MarkTorsoLinks()
{
    // Works on the links in place, so it has to follow ComputeFinalLinks, which clears and refills
    // the list.
    MarkTorso(FeasibleLinks);
}

bool ReducedMedianCalculation::WriteNetworkResultFile(const std::string& fileName) const
{
    ResultFileContent content;
    content.Kind = ResultFileKind::ReducedMedian;
    content.DataFileName = AbsolutePath(DataFileName);
    content.ReductionThreshold = ReductionThreshold;
    content.FrequencyCriterion = FrequencyCriterion;
    // Data and links are passed as pointers, not copies; both members outlive the call to
    // WriteResultFile.
    content.Data = &Data;
    content.Links = &FeasibleLinks;
    return WriteResultFile(fileName, content);
}

std::string ReducedMedianCalculation::SplitFileNameFor() const
{
    // Cuts the last three characters and leaves the dot, so "sample.rdf" gives "sample.rmf". The
    // size test avoids an underflow for names shorter than three characters.
    std::string name = DataFileName.substr(0, DataFileName.size() >= 3 ? DataFileName.size() - 3 : 0) + "rmf";
    ForceExtension("rmf", name);
    return name;
}

std::string ReducedMedianCalculation::ResultFileNameFor() const
{
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes no argument.
    return ::ResultFileNameFor(DataFileName);
}

bool ReducedMedianCalculation::Calculate(const std::function<std::optional<std::string>()>& splitFileName,
                                         const std::function<std::optional<std::string>()>& resultFileName)
{
    // Held until the function returns, so it covers every step as well as the handler below.
    StoppableCalculation running;
    Stopped = false;
    SplitFileWritten = ResultFileWritten = false;
    try {
        return CalculateSteps(splitFileName, resultFileName);
    } catch (const CalculationStopped&) {
        // Nothing is rolled back: Data keeps the splits and median vectors made before the stop.
        // Stopped separates this case from an ordinary failure, which also returns false; other
        // exceptions pass through to the caller.
        Stopped = true;
        return false;
    }
}

bool ReducedMedianCalculation::CalculateSteps(const std::function<std::optional<std::string>()>& splitFileName,
                                              const std::function<std::optional<std::string>()>& resultFileName)
{
    // True without OpenDataFile having succeeded, for example after a failed binarisation.
    if (Data.SequenceCount() == 0)
        return false;
    if (!Prepare() || !RunSplittingStage())
        return false;
    // The name is asked for only when there is something to write. A missing callback or one that
    // returns no name skips the file without ending the calculation, and a failed write shows only
    // in SplitFileWritten.
    if (const auto name = splitFileName ? splitFileName() : std::nullopt)
        SplitFileWritten = WriteSplitFile(*name);
    if (!GenerateLinks)
        return true;
    if (!GenerateMedianNetwork())
        return false;
    ComputeFinalLinks();
    MarkTorsoLinks();
    // Without links there is no network to save, so the user is not asked for a name, yet the
    // calculation counts as completed.
    if (LinkCount == 0)
        return true;
    if (const auto name = resultFileName ? resultFileName() : std::nullopt)
        if ((ResultFileWritten = WriteNetworkResultFile(*name)))
            ShowMessage(ResultFileSavedMessage);
    return true;
}

namespace {
const char* const ReducedMedianSaveFilter =
    "Tessara output files (*.out)|*.out|Red. median output files (*.rmf)|*.rmf";

// One dialog for both files; it opens with the filter of the file asked for selected
// (1: ".out", 2: ".rmf").
std::optional<std::string> AskSaveName(const std::string& presetName, const std::string& extension, int filterIndex)
{
    FileDialogRequest request;
    request.filter = ReducedMedianSaveFilter;
    request.filterIndex = filterIndex;
    request.initialName = presetName;
    request.save = true;
    auto name = AskFileName(request);
    // The extension follows the kind of file asked for, whichever filter the user selects in the
    // dialog. No name at all is passed on as it is, and the caller then skips the file.
    if (name)
        ForceExtension(extension, *name);
    return name;
}
}  // namespace

std::optional<std::string> AskSplitFileName(const std::string& presetName) { return AskSaveName(presetName, "rmf", 2); }

std::optional<std::string> AskReducedMedianResultFileName(const std::string& presetName)
{
    return AskSaveName(presetName, "out", 1);
}
