#include "calc/Median_joining.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "calc/CalculationStop.h"
#include "calc/MJ_Combinations.h"
#include "calc/MJ_DistanceTable.h"
#include "calc/MJ_FeasibleLinks.h"
#include "calc/MJ_NodeSpace.h"
#include "calc/SpanningNetworkLinks.h"
#include "data/NumberFormat.h"
#include "platform/Platform.h"

const char* const TooFewSequencesMessage =
    "This file contains less than 3 different sequences. Return to Data Entry and add further sequences.";
const char* const TaxonLimitMessage =
    "The maximum number of taxa is attained. Please contact Calbrook Technology for help.";

namespace {

constexpr int InitialMaxLinkLength = 20000;
constexpr int FinalMaxLinkLengthAfterEpsilon = 10000;
// From this many distinct taxa on, close haplotypes are computed without a distance table.
constexpr size_t kNodesWithoutTable = 4000;

// The states of a taxon at the active characters, for grouping identical taxa.
std::string ActiveStates(const Trdf_DataSet& data, const std::vector<int>& active, int taxon)
{
    std::string key;
    key.reserve(active.size());
    const std::string& states = data.Sequence(taxon).States;
    for (int c : active)
        key.push_back(states[static_cast<size_t>(c - 1)]);
    return key;
}

}  // namespace

namespace {
// The same marking over rows kept outside the taxa: rows are hashed as they come and compared
// again only where a hash repeats, so no row is held beyond its turn.
void MarkIdenticalRows(Trdf_DataSet& data, const std::vector<int>& active, const TaxonRows& rows)
{
    const bool allActive = static_cast<int>(active.size()) == data.CharacterCount();
    std::string row, other;
    auto keyOf = [&](int taxon, std::string& key) {
        rows(taxon, key);
        if (allActive)
            return;
        std::string projected;
        projected.reserve(active.size());
        for (int c : active)
            projected.push_back(key[static_cast<size_t>(c - 1)]);
        key = std::move(projected);
    };
    std::unordered_map<uint64_t, std::vector<int>> firstByHash;
    firstByHash.reserve(static_cast<size_t>(data.SequenceCount()) * 2);
    for (int i = 1; i <= data.SequenceCount(); ++i) {
        Trdf_Sequence& s = data.Sequence(i);
        keyOf(i, row);
        std::vector<int>& firsts = firstByHash[std::hash<std::string_view>()(row)];
        int equal = 0;
        for (int j : firsts) {
            keyOf(j, other);
            if (other == row) {
                equal = j;
                break;
            }
        }
        s.Active = equal == 0;
        s.EqualTo = equal;
        if (equal == 0)
            firsts.push_back(i);
    }
}
}  // namespace

void MarkIdenticalTaxaFast(Trdf_DataSet& data, const TaxonRows* rows)
{
    std::vector<int> active;
    for (int c = 1; c <= data.CharacterCount(); ++c)
        if (data.Character(c).Active)
            active.push_back(c);
    if (rows) {
        MarkIdenticalRows(data, active, *rows);
        return;
    }
    // With every character active the state texts themselves are the keys.
    std::vector<std::string> keys;
    if (static_cast<int>(active.size()) != data.CharacterCount())
        for (int i = 1; i <= data.SequenceCount(); ++i)
            keys.push_back(ActiveStates(data, active, i));
    std::unordered_map<std::string_view, int> first;
    first.reserve(static_cast<size_t>(data.SequenceCount()) * 2);
    for (int i = 1; i <= data.SequenceCount(); ++i) {
        Trdf_Sequence& s = data.Sequence(i);
        const std::string_view key = keys.empty() ? std::string_view(s.States) : std::string_view(keys[static_cast<size_t>(i - 1)]);
        auto [it, inserted] = first.emplace(key, i);
        s.Active = inserted;
        s.EqualTo = inserted ? 0 : it->second;
    }
}

namespace {

// DeactivateSingletons on top of the fast marking.
void DeactivateSingletonsFast(Trdf_DataSet& data, const TaxonRows* rows)
{
    MarkIdenticalTaxaFast(data, rows);
    std::vector<char> named(static_cast<size_t>(data.SequenceCount()) + 1, 0);
    for (const auto& s : data.Sequences)
        if (s.EqualTo > 0 && s.EqualTo <= data.SequenceCount())
            named[static_cast<size_t>(s.EqualTo)] = 1;
    for (int i = 1; i <= data.SequenceCount(); ++i)
        if (data.Sequence(i).Frequency <= 1 && !named[static_cast<size_t>(i)])
            data.Sequence(i).Active = false;
}

}  // namespace

std::string EpsilonWarning(int epsilon, int minCharWeight)
{
    return "Warning: You have set the value of epsilon to epsilon= " + IntToStr(epsilon) +
           ". The minimum weight of a character is " + IntToStr(minCharWeight) +
           ". So this setting of epsilon has the " + "same effect as epsilon = 0. Do you want to modify this setting?";
}

int MinCharWeightOf(const Trdf_DataSet& data)
{
    int best = 0;
    for (const auto& c : data.Characters)
        if (c.Active && c.Weight > 0 && (best == 0 || c.Weight < best))
            best = c.Weight;
    return best;
}

std::string MedianVectorName(int k)
{
    if (k <= 9999) {
        const std::string number = IntToStr(k);
        return "mv" + std::string(4 - number.size(), ' ') + number;
    }
    if (k <= 35999) {
        const int above = k - 10000;
        const std::string digits = IntToStr(above % 1000);
        return std::string("mv") + static_cast<char>('A' + above / 1000) + std::string(3 - digits.size(), '0') + digits;
    }
    // Beyond "mvZ999" (networks of large alignments): a letter and three characters of 0-9A-Z
    // that are not all digits, so no key repeats one above. Per letter, first the triples that
    // begin with a letter ("mvAA00" for 36000, "mvAA01", ..., "mvAZZZ"), then digit and letter
    // ("mvA0A0"), then two digits and a letter ("mvA00A"): 45,656 names per letter.
    constexpr char symbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int perLetter = 26 * 36 * 36 + 10 * 26 * 36 + 10 * 10 * 26;
    const int above = k - 36000;
    const int letter = above / perLetter;
    int r = above % perLetter;
    char triple[3];
    if (r < 26 * 36 * 36) {
        triple[0] = symbols[10 + r / (36 * 36)];
        triple[1] = symbols[r / 36 % 36];
        triple[2] = symbols[r % 36];
    } else if ((r -= 26 * 36 * 36) < 10 * 26 * 36) {
        triple[0] = symbols[r / (26 * 36)];
        triple[1] = symbols[10 + r / 36 % 26];
        triple[2] = symbols[r % 36];
    } else {
        r -= 10 * 26 * 36;
        triple[0] = symbols[r / 260];
        triple[1] = symbols[r / 26 % 10];
        triple[2] = symbols[10 + r % 26];
    }
    return std::string("mv") + static_cast<char>('A' + letter) + std::string(triple, 3);
}

namespace {

class MedianJoiningCalculation {
public:
    MedianJoiningCalculation(Trdf_DataSet& data, const MJParameters& parameters, bool binaryData, bool aminoData,
                             const std::function<void(const MJProgress&)>& progress, int taxonLimit,
                             const MJResources& resources, const TaxonRows* rows)
        : data_(data), parameters_(parameters), binary_(binaryData), amino_(aminoData), progress_(progress),
          taxonLimit_(taxonLimit), givenRows_(rows), distances_(nodes_, resources.DistanceTableBytes)
    {
        if (givenRows_)
            rows_ = [this](int taxon, std::string& row) {
                (*givenRows_)(origin_.empty() ? taxon : origin_[static_cast<size_t>(taxon - 1)], row);
            };
    }

    MJResult Run()
    {
        if (!Prepare())
            return result_;
        mll_ = InitialMaxLinkLength;
        for (;;) {
            ++result_.Rounds;
            display_.Round = result_.Rounds;
            Report();
            const int added = CalculateRound();
            if (result_.TaxonLimitReached) {
                PruneObsoleteMedians();
                break;
            }
            if (added == 0)
                break;
            if (RepeatsEarlierRound()) {
                result_.RoundsRepeated = true;
                PruneObsoleteMedians();
                break;
            }
        }
        FinishNetwork();
        WriteBack();
        return result_;
    }

private:
    // ---- step 3: preparation ----
    bool Prepare()
    {
        for (const auto& c : data_.Characters)
            if (c.Weight < MinWeight || c.Weight > MaxWeight) {
                ShowMessage("Weight " + IntToStr(c.Weight) + " is not permissable. Weights must range between 0 and 99." +
                            " (character " + c.Name + ")");
                result_.Outcome = MJOutcome::InvalidWeights;
                return false;
            }
        epsilon_ = parameters_.Epsilon;
        if (epsilon_ > 0) {
            const int mcw = MinCharWeightOf(data_);
            if (epsilon_ < mcw && AskYesNo(EpsilonWarning(epsilon_, mcw), "Warning")) {
                result_.Outcome = MJOutcome::EpsilonToBeChanged;
                return false;
            }
        }
        if (parameters_.FrequencyCriterion)
            DeactivateSingletonsFast(data_, Rows());
        // Taxa left out by the criterion, last first; identical taxa stay.
        std::vector<Trdf_Sequence> kept;
        kept.reserve(data_.Sequences.size());
        for (int i = 1; i <= data_.SequenceCount(); ++i) {
            Trdf_Sequence& s = data_.Sequence(i);
            if (s.Active || s.EqualTo != 0) {
                kept.push_back(std::move(s));
                if (givenRows_)
                    origin_.push_back(i);  // rows given are asked for by the taxa's first places
            }
        }
        for (auto it = data_.Sequences.rbegin(); it != data_.Sequences.rend(); ++it)
            if (!it->Active && it->EqualTo == 0)
                result_.RemovedTaxa.push_back(std::move(*it));
        data_.Sequences = std::move(kept);
        if (result_.RemovedTaxa.empty())
            origin_.clear();
        result_.ObservedOrigin = origin_;

        MarkIdenticalTaxaFast(data_, Rows());
        std::vector<int> distinct;
        for (int i = 1; i <= data_.SequenceCount(); ++i)
            if (data_.Sequence(i).Active)
                distinct.push_back(i);
        if (distinct.size() < 3) {
            ShowMessage(TooFewSequencesMessage);
            result_.Outcome = MJOutcome::TooFewSequences;
            return false;
        }
        result_.MinCharWeight = mcw_ = MinCharWeightOf(data_);
        result_.ObservedCount = data_.SequenceCount();
        observedPositions_ = distinct;
        observedNodes_ = distinct.size();
        result_.DistinctCount = static_cast<int>(distinct.size());

        NodeSpaceOptions options;
        options.WeightNucleotideChanges = !binary_ && !amino_ &&
                                          (parameters_.TransversionWeight != 1 || parameters_.TransitionWeight != 1);
        options.TransversionWeight = parameters_.TransversionWeight;
        options.TransitionWeight = parameters_.TransitionWeight;
        nodes_.Build(data_, distinct, options, Rows());
        // Close haplotypes of many genomes: rows of distances from the lists of differences
        // cost a few operations per node, far less than filling a table from the packed rows
        // (25,000 simulated genomes: 300 of 336 CPU-s went to the table).
        if (observedNodes_ >= kNodesWithoutTable && SparseDistancesPay(nodes_))
            distances_.SetBudget(0);
        distances_.Rebuild([] { KeepResponsiveOrStop(); });
        display_.SequenceCount = TaxonCount();
        return true;
    }

    int TaxonCount() const
    {
        return result_.ObservedCount + static_cast<int>(nodes_.NodeCount() - observedNodes_);
    }
    size_t MedianCount() const { return nodes_.NodeCount() - observedNodes_; }

    // The states of a node at every character: an observed taxon's are read where the data set
    // or the rows given hold them (copying them would double the memory of large alignments);
    // `buffer` holds a row made for the call.
    const std::string& StatesOf(size_t node, std::string& buffer) const
    {
        if (node >= observedNodes_)
            return medianStates_[node - observedNodes_];
        if (!givenRows_)
            return data_.Sequence(observedPositions_[node]).States;
        rows_(observedPositions_[node], buffer);
        return buffer;
    }
    const TaxonRows* Rows() const { return givenRows_ ? &rows_ : nullptr; }

    void Report()
    {
        if (progress_)
            progress_(display_);
    }

    // ---- step 5: feasible links of the current nodes ----
    std::vector<FeasiblePair> ComputeFeasibleLinks(bool medianLinks, bool observedLinks)
    {
        FeasibleLinkQuery query;
        query.observedCount = observedNodes_;
        query.medianLinks = medianLinks;
        query.observedLinks = observedLinks;
        query.epsilon = epsilon_;
        query.minCharWeight = mcw_;
        query.maxLinkLength = mll_;
        display_.FeasibleLinkCount = 0;
        display_.FeasibleLinkPercent = 0;
        auto links = distances_.Cached() ? finder_.Find(distances_, query,
                                                        [&](const FeasibleLinkProgress& p) {
                                                            display_.FeasibleLinkPercent = p.percent;
                                                            display_.FeasibleLinkCount = static_cast<int>(p.found);
                                                            Report();
                                                        })
                                         : LinksWithoutTable(query);
        ProcessMessagesOrStop();
        return links;
    }

    // Too many nodes for a table of their distances: the feasible links are those of the
    // spanning network of all nodes (the same test, through one minimum spanning tree, in memory
    // linear in the nodes), of which the query keeps the kinds it asks for within its bound.
    std::vector<FeasiblePair> LinksWithoutTable(const FeasibleLinkQuery& query)
    {
        const int64_t limit = query.epsilon + query.maxLinkLength;
        std::vector<FeasiblePair> links = SpanningNetworkLinks(
            nodes_, query.epsilon, query.minCharWeight, [&](const SpanningLinkPhase& p) {
                KeepResponsiveOrStop();
                display_.FeasibleLinkPercent = p.tree ? p.percent / 2 : 50 + p.percent / 2;
                display_.FeasibleLinkCount = static_cast<int>(p.found);
                Report();
            });
        std::erase_if(links, [&](const FeasiblePair& l) {
            const bool asked = l.b >= query.observedCount ? query.medianLinks : query.observedLinks;
            return !asked || static_cast<int64_t>(l.distance) > limit;
        });
        display_.FeasibleLinkPercent = 100;
        display_.FeasibleLinkCount = static_cast<int>(links.size());
        Report();
        return links;
    }

    // ---- step 6 ----
    bool RemoveObsoleteMedians(const std::vector<FeasiblePair>& links)
    {
        std::vector<int> count(nodes_.NodeCount(), 0);
        for (const auto& l : links) {
            ++count[l.a];
            ++count[l.b];
        }
        std::vector<char> keep(nodes_.NodeCount(), 1);
        bool any = false;
        for (size_t m = observedNodes_; m < nodes_.NodeCount(); ++m)
            if (count[m] < 3) {
                keep[m] = 0;
                any = true;
            }
        if (!any)
            return false;
        distances_.Keep(keep);
        nodes_.KeepNodes(keep);
        size_t to = 0;
        for (size_t m = 0; m < medianStates_.size(); ++m)
            if (keep[observedNodes_ + m]) {
                if (to != m)
                    medianStates_[to] = std::move(medianStates_[m]);
                ++to;
            }
        medianStates_.resize(to);
        display_.SequenceCount = TaxonCount();
        Report();
        ProcessMessagesOrStop();
        return true;
    }

    // Step 9.1 repeated until no median vector is removed; returns the links of the last pass
    // (those with a median vector as an end, then, when asked, those between observed taxa).
    std::vector<FeasiblePair> PruneObsoleteMedians(bool withObservedLinks = false)
    {
        for (;;) {
            auto links = ComputeFeasibleLinks(true, withObservedLinks);
            std::vector<FeasiblePair> medianLinks, observedLinks;
            for (const auto& l : links)
                (l.b >= observedNodes_ ? medianLinks : observedLinks).push_back(l);
            if (RemoveObsoleteMedians(medianLinks))
                continue;
            medianLinks.insert(medianLinks.end(), observedLinks.begin(), observedLinks.end());
            return medianLinks;
        }
    }

    // ---- step 9: one round ----
    int CalculateRound()
    {
        // 9.1 and 9.2: the links between observed taxa are found in the same pass as the last
        // pass of the pruning (same nodes, same epsilon and bound).
        std::vector<FeasiblePair> links = PruneObsoleteMedians(true);
        if (MedianCount() == 0) {
            uint32_t longest = 0;
            for (const auto& l : links)
                longest = std::max(longest, l.distance);
            mll_ = static_cast<int>(longest);
        }

        // 9.3
        CombinationCriterion criterion;
        criterion.binaryData = binary_;
        criterion.greedyFHP = parameters_.GreedyFHP;
        criterion.epsilon = epsilon_;
        criterion.minCharWeight = mcw_;
        display_.CombinationCount = 0;
        display_.CombinationPercent = 0;
        CombinationSearch search = FindCombinations(nodes_, distances_, links, criterion, [&](const CombinationProgress& p) {
            display_.CombinationPercent = p.percent;
            display_.CombinationCount = static_cast<int>(p.stored);
            Report();
        }, {}, &combinationMemory_);
        ProcessMessagesOrStop();

        // 9.4: accept, leaving out states already added in this round.
        const size_t before = nodes_.NodeCount();
        TripletScratch scratch;
        for (const MJCombination& c : search.Combinations) {
            if (!search.Accepted(c, criterion))
                continue;
            nodes_.BuildCandidates(c.U, c.V, c.W, binary_, scratch);
            const NodeImage& image = scratch.candidate[c.Candidate];
            if (nodes_.Find(image, scratch.hash[c.Candidate]) >= 0)
                continue;
            if (TaxonCount() >= taxonLimit_) {
                ShowMessage(TaxonLimitMessage);
                result_.TaxonLimitReached = true;
                break;
            }
            nodes_.AppendNode(image);
            medianStates_.push_back(FullMedianStates(c));
        }
        const int added = static_cast<int>(nodes_.NodeCount() - before);

        // 9.5
        if (added > 0)
            distances_.Extend([] { KeepResponsiveOrStop(); });
        display_.MediansAdded = added;
        display_.SequenceCount = TaxonCount();
        Report();
        return added;
    }

    // The states of a candidate at every character: where two members agree their state (at
    // an inactive character only when the first two agree), elsewhere its own member's state.
    std::string FullMedianStates(const MJCombination& c) const
    {
        std::string buffers[3];
        const std::string& u = StatesOf(c.U, buffers[0]);
        const std::string& v = StatesOf(c.V, buffers[1]);
        const std::string& w = StatesOf(c.W, buffers[2]);
        const std::string* own[3] = {&u, &v, &w};
        std::string m = *own[c.Candidate];
        for (size_t k = 0; k < m.size(); ++k) {
            const bool active = data_.Characters[k].Active;
            if (u[k] == v[k])
                m[k] = u[k];
            else if (active && u[k] == w[k])
                m[k] = u[k];
            else if (active && v[k] == w[k])
                m[k] = v[k];
        }
        return m;
    }

    // After a round: have the median vectors present and MaxLinkLength been the same after an
    // earlier round? Obsolete-median removal can take away what a round then adds again, for
    // ever; such a calculation would never end.
    bool RepeatsEarlierRound()
    {
        std::vector<uint32_t> state;
        state.reserve(MedianCount() + 1);
        for (size_t m = observedNodes_; m < nodes_.NodeCount(); ++m) {
            auto [it, inserted] =
                medianIds_.emplace(medianStates_[m - observedNodes_], static_cast<uint32_t>(medianIds_.size()));
            state.push_back(it->second);
        }
        state.push_back(static_cast<uint32_t>(mll_));
        for (const auto& earlier : roundStates_)
            if (earlier == state)
                return true;
        roundStates_.push_back(std::move(state));
        return false;
    }

    // ---- step 10 ----
    void FinishNetwork()
    {
        result_.ResultEpsilon = epsilon_;
        epsilon_ = 0;
        if (result_.ResultEpsilon > 0) {
            PruneObsoleteMedians();
            mll_ = FinalMaxLinkLengthAfterEpsilon;
        } else {
            mll_ = InitialMaxLinkLength;
        }
        std::vector<FeasiblePair> links = ComputeFeasibleLinks(true, true);
        if (MedianCount() == 0) {
            uint32_t longest = 0;
            for (const auto& l : links)
                longest = std::max(longest, l.distance);
            mll_ = static_cast<int>(longest);
        }
        result_.MaxLinkLength = mll_;
        result_.FeasibleLinks.reserve(links.size());
        for (const auto& l : links)
            result_.FeasibleLinks.push_back({Position(l.a), Position(l.b), LinkFound});
        MarkTorso(result_.FeasibleLinks);
        display_.FeasibleLinkCount = static_cast<int>(links.size());
        Report();
    }

    int32_t Position(size_t node) const
    {
        return node < observedNodes_ ? observedPositions_[node]
                                     : result_.ObservedCount + static_cast<int32_t>(node - observedNodes_) + 1;
    }

    // The median vectors become taxa of the data set, named "mv" + number.
    void WriteBack()
    {
        std::unordered_map<std::string, int> names;
        for (const auto& s : data_.Sequences)
            names.emplace(s.Name, 1);
        for (size_t m = observedNodes_; m < nodes_.NodeCount(); ++m) {
            Trdf_Sequence s;
            s.States = std::move(medianStates_[m - observedNodes_]);
            s.Frequency = 0;
            const std::string name = MedianVectorName(static_cast<int>(m - observedNodes_) + 1);
            if (names.count(name))
                ShowMessage("This name already exists. Please choose a different one.");
            else
                s.Name = name;
            data_.Sequences.push_back(std::move(s));
        }
        result_.TaxonCount = data_.SequenceCount();
    }

    Trdf_DataSet& data_;
    const MJParameters parameters_;
    const bool binary_;
    const bool amino_;
    const std::function<void(const MJProgress&)> progress_;
    const int taxonLimit_;

    MJResult result_;
    MJProgress display_;
    int epsilon_ = 0;
    int mcw_ = 0;
    int mll_ = InitialMaxLinkLength;

    std::vector<int> observedPositions_;  // node -> taxon position, for the distinct observed taxa
    size_t observedNodes_ = 0;
    std::vector<std::string> medianStates_;  // states of every median vector at all characters
    const TaxonRows* givenRows_;             // the observed taxa's states when not in their taxa
    TaxonRows rows_;                         // those rows by the taxa's places in the data set
    std::vector<int> origin_;                // place in the data set -> place the given rows know
    MJNodeSpace nodes_;
    MJDistanceTable distances_;
    FeasibleLinkFinder finder_;

    std::unordered_map<std::string, uint32_t> medianIds_;
    std::vector<std::vector<uint32_t>> roundStates_;
    CombinationMemory combinationMemory_;
};

}  // namespace

MJResult CalculateMedianJoining(Trdf_DataSet& data, const MJParameters& parameters, bool binaryData, bool aminoData,
                                const std::function<void(const MJProgress&)>& progress, int taxonLimit,
                                const MJResources& resources, const TaxonRows* rows)
{
    StoppableCalculation running;
    MedianJoiningCalculation calculation(data, parameters, binaryData, aminoData, progress, taxonLimit, resources,
                                         rows);
    try {
        return calculation.Run();
    } catch (const CalculationStopped&) {
        MJResult stopped;
        stopped.Outcome = MJOutcome::Stopped;
        return stopped;
    }
}

ResultFileContent MedianJoiningResultFile(const Trdf_DataSet& data, const MJResult& result,
                                          const MJParameters& parameters, bool binaryData, bool aminoData,
                                          const std::string& dataFileName, const TaxonRows* rows)
{
    ResultFileContent content;
    content.Kind = ResultFileKind::MedianJoining;
    content.DataFileName = dataFileName;
    content.Epsilon = result.ResultEpsilon;
    content.GreedyFHP = parameters.GreedyFHP;
    content.BinaryData = binaryData;
    content.AminoData = aminoData;
    content.TransversionWeight = parameters.TransversionWeight;
    content.TransitionWeight = parameters.TransitionWeight;
    content.RemovedTaxa = &result.RemovedTaxa;
    content.FrequencyCriterion = parameters.FrequencyCriterion;
    content.Data = &data;
    content.Links = &result.FeasibleLinks;
    content.Rows = rows;
    return content;
}

TaxonRows NetworkRows(const Trdf_DataSet& data, const MJResult& result, const TaxonRows& given)
{
    return [&data, &result, &given](int taxon, std::string& row) {
        if (taxon > result.ObservedCount)
            row = data.Sequence(taxon).States;
        else
            given(result.ObservedOrigin.empty() ? taxon : result.ObservedOrigin[static_cast<size_t>(taxon - 1)], row);
    };
}
