// The engine against the straightforward transcription on many small random data sets: the
// same median vectors in the same order, the same links in the same order with the same
// status, the same removed taxa, messages and result file; and the engine without its table of
// distances (feasible links through a spanning tree) on 1, 3 or all threads against the engine
// with it.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "MJ_Reference.h"
#include "calc/Median_joining.h"
#include "calc/ParallelWork.h"
#include "calc/ResultFile.h"
#include "platform/Platform.h"

namespace {

enum class Kind { Nucleotide, Binary, Amino };

struct Case {
    Kind kind = Kind::Nucleotide;
    Trdf_DataSet data;
    MJParameters parameters;
    bool replaceAmbiguous = false;
    int taxonLimit = MaxTaxaRead;
};

char Pick(std::mt19937& rng, const std::string& from)
{
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
}

// Unresolved amino acids ("X", compatible with every state) make dense networks that grow a
// few median vectors per round over many rounds; `unresolvedAmino` draws only such data.
Case RandomCase(std::mt19937& rng, bool unresolvedAmino = false)
{
    auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Case c;
    const int kind = number(0, 9);
    c.kind = unresolvedAmino ? Kind::Amino : kind < 5 ? Kind::Nucleotide : kind < 8 ? Kind::Binary : Kind::Amino;
    std::string clear, rare;
    switch (c.kind) {
    case Kind::Nucleotide:
        clear = "ACGT";
        rare = "-RYNKMSWBDHV";
        c.data.UseStateSets(NucleotideOrBinaryStateSets());
        break;
    case Kind::Binary:
        clear = "01";
        rare = "N";
        c.data.UseStateSets(NucleotideOrBinaryStateSets());
        break;
    case Kind::Amino:
        clear = "ACDEFGHIKLMNPQRSTVWY";
        rare = "-X";
        c.data.UseStateSets(AminoAcidStateSets());
        break;
    }
    if (c.kind == Kind::Amino)
        clear = clear.substr(0, static_cast<size_t>(number(3, 6)));
    if (unresolvedAmino)
        rare = "X";
    const double rareRate = unresolvedAmino ? 0.15 : chance(0.5) ? 0.0 : 0.06;

    const int taxa = unresolvedAmino ? number(6, 13) : number(3, 11);
    const int characters = number(2, 18);
    const bool uniformWeights = chance(0.6);
    for (int k = 0; k < characters; ++k) {
        Trdf_Character ch;
        ch.Name = "c" + std::to_string(k + 1);
        ch.Weight = uniformWeights ? 10 : (chance(0.15) ? 0 : number(1, 20));
        ch.Active = ch.Weight != 0;
        c.data.Characters.push_back(ch);
    }
    // Taxa related through a random tree (so that networks have structure), sometimes noise.
    const bool tree = chance(0.7);
    std::vector<std::string> states;
    for (int t = 0; t < taxa; ++t) {
        std::string s;
        if (tree && t > 0) {
            s = states[static_cast<size_t>(number(0, t - 1))];
            const int mutations = number(0, 3);
            for (int m = 0; m < mutations; ++m)
                s[static_cast<size_t>(number(0, characters - 1))] = Pick(rng, clear);
        } else {
            for (int k = 0; k < characters; ++k)
                s.push_back(Pick(rng, clear));
        }
        for (auto& x : s)
            if (rareRate > 0 && chance(rareRate))
                x = Pick(rng, rare);
        states.push_back(s);
    }
    for (int t = 0; t < taxa; ++t) {
        Trdf_Sequence seq;
        seq.Name = "t" + std::to_string(t + 1);
        seq.States = states[static_cast<size_t>(t)];
        seq.Frequency = chance(0.6) ? 1 : number(2, 5);
        seq.Info[0] = "p" + std::to_string(t);
        c.data.Sequences.push_back(seq);
    }
    c.parameters.Epsilon = chance(0.5) ? 0 : number(0, 20);
    c.parameters.GreedyFHP = chance(0.4);
    c.parameters.FrequencyCriterion = chance(0.2);
    if (c.kind == Kind::Nucleotide && chance(0.3)) {
        c.parameters.TransversionWeight = number(1, 50);
        c.parameters.TransitionWeight = number(1, 10);
    }
    c.replaceAmbiguous = c.kind != Kind::Amino && chance(0.5);
    // Random data with a large epsilon can grow thousands of median vectors, far beyond what
    // the transcription can follow; the taxon limit stops such a case (and tests that path).
    c.taxonLimit = chance(0.03) ? taxa + number(0, 2) : taxa + 25;
    return c;
}

std::string Describe(const Case& c)
{
    std::ostringstream out;
    out << "kind " << static_cast<int>(c.kind) << " eps " << c.parameters.Epsilon << " fhp " << c.parameters.GreedyFHP
        << " f2 " << c.parameters.FrequencyCriterion << " tv/ts " << c.parameters.TransversionWeight << "/"
        << c.parameters.TransitionWeight << " limit " << c.taxonLimit << "\nweights";
    for (const auto& ch : c.data.Characters)
        out << " " << ch.Weight;
    for (const auto& s : c.data.Sequences)
        out << "\n" << s.States << " " << s.Frequency;
    return out.str();
}

std::vector<std::string> FileOf(const Trdf_DataSet& data, const std::vector<NetworkLink>& links,
                                const std::vector<Trdf_Sequence>& removed, int epsilon, const MJParameters& p,
                                bool binary, bool amino)
{
    ResultFileContent content;
    content.DataFileName = "/x/y.rdf";
    content.Epsilon = epsilon;
    content.GreedyFHP = p.GreedyFHP;
    content.FrequencyCriterion = p.FrequencyCriterion;
    content.BinaryData = binary;
    content.AminoData = amino;
    content.TransversionWeight = p.TransversionWeight;
    content.TransitionWeight = p.TransitionWeight;
    content.RemovedTaxa = &removed;
    content.Data = &data;
    content.Links = &links;
    return ResultFileLines(content);
}

struct Tally {
    int calculated = 0, withMedians = 0, repeated = 0, limited = 0, manyRounds = 0;
};

void CompareOnRandomCases(uint32_t seed, int cases, bool unresolvedAmino, Tally& tally)
{
    std::mt19937 rng(seed);
    int& calculated = tally.calculated;
    int& withMedians = tally.withMedians;
    int& repeated = tally.repeated;
    int& limited = tally.limited;
    for (int iteration = 0; iteration < cases; ++iteration) {
        Case c = RandomCase(rng, unresolvedAmino);
        if (c.replaceAmbiguous) {
            platform::Recorder quiet;
            c.data.ReplaceAmbiguousStates(true, true);
        }
        const bool binary = !c.data.Sequences.empty() && !c.data.Sequences[0].States.empty() &&
                            (c.data.Sequences[0].States[0] == '0' || c.data.Sequences[0].States[0] == '1');
        const bool amino = c.kind == Kind::Amino;
        SCOPED_TRACE("case " + std::to_string(iteration) + "\n" + Describe(c));

        Trdf_DataSet engineData = c.data;
        Trdf_DataSet referenceData = c.data;
        platform::Recorder engineMessages;
        const MJResult fast = CalculateMedianJoining(engineData, c.parameters, binary, amino, {}, c.taxonLimit);
        const auto engineShown = engineMessages.messages;
        const auto engineAsked = engineMessages.questions.size();
        Trdf_DataSet untabledData = c.data;
        MJResult untabled;
        {
            const unsigned threads = WorkerCount();
            const unsigned counts[] = {1u, 3u, threads};
            SetWorkerCount(counts[iteration % 3]);
            platform::Recorder untabledMessages;
            MJResources noTable;
            noTable.DistanceTableBytes = 0;
            untabled = CalculateMedianJoining(untabledData, c.parameters, binary, amino, {}, c.taxonLimit, noTable);
            SetWorkerCount(threads);
            ASSERT_EQ(untabledMessages.messages, engineShown);
        }
        platform::Recorder referenceMessages;
        const ReferenceMJResult slow = ReferenceMedianJoining(referenceData, c.parameters, binary, amino, c.taxonLimit);

        ASSERT_EQ(static_cast<int>(fast.Outcome), static_cast<int>(slow.Outcome));
        ASSERT_EQ(static_cast<int>(untabled.Outcome), static_cast<int>(fast.Outcome));
        ASSERT_EQ(engineShown, referenceMessages.messages);
        ASSERT_EQ(engineAsked, referenceMessages.questions.size());
        if (fast.Outcome != MJOutcome::Calculated)
            continue;
        ++calculated;
        ASSERT_EQ(fast.ObservedCount, slow.ObservedCount);
        ASSERT_EQ(engineData.SequenceCount(), referenceData.SequenceCount());
        for (int i = 1; i <= engineData.SequenceCount(); ++i) {
            ASSERT_EQ(engineData.Sequence(i).States, referenceData.Sequence(i).States) << "taxon " << i;
            ASSERT_EQ(engineData.Sequence(i).Name, referenceData.Sequence(i).Name) << "taxon " << i;
            ASSERT_EQ(engineData.Sequence(i).EqualTo, referenceData.Sequence(i).EqualTo) << "taxon " << i;
            ASSERT_EQ(engineData.Sequence(i).Frequency, referenceData.Sequence(i).Frequency) << "taxon " << i;
        }
        ASSERT_EQ(fast.FeasibleLinks, slow.FeasibleLinks);
        ASSERT_EQ(fast.Rounds, slow.Rounds);
        ASSERT_EQ(fast.RoundsRepeated, slow.RoundsRepeated);
        ASSERT_EQ(fast.TaxonLimitReached, slow.TaxonLimitReached);
        ASSERT_EQ(fast.RemovedTaxa.size(), slow.RemovedTaxa.size());
        const auto engineFile =
            FileOf(engineData, fast.FeasibleLinks, fast.RemovedTaxa, fast.ResultEpsilon, c.parameters, binary, amino);
        ASSERT_EQ(engineFile, FileOf(referenceData, slow.FeasibleLinks, slow.RemovedTaxa, slow.ResultEpsilon,
                                     c.parameters, binary, amino));
        ASSERT_EQ(untabled.Rounds, fast.Rounds);
        ASSERT_EQ(untabled.TaxonLimitReached, fast.TaxonLimitReached);
        ASSERT_EQ(FileOf(untabledData, untabled.FeasibleLinks, untabled.RemovedTaxa, untabled.ResultEpsilon,
                         c.parameters, binary, amino),
                  engineFile)
            << "without the table of distances";
        ASSERT_EQ(untabledData.SequenceCount(), engineData.SequenceCount());
        for (int i = 1; i <= engineData.SequenceCount(); ++i)
            ASSERT_EQ(untabledData.Sequence(i).States, engineData.Sequence(i).States) << "taxon " << i;
        withMedians += engineData.SequenceCount() > fast.ObservedCount ? 1 : 0;
        repeated += fast.RoundsRepeated ? 1 : 0;
        limited += fast.TaxonLimitReached ? 1 : 0;
        tally.manyRounds += fast.Rounds >= 4 ? 1 : 0;
    }
}

}  // namespace

TEST(MedianJoiningDifferential, EngineMatchesTranscription)
{
    Tally tally;
    CompareOnRandomCases(20240517, 1500, false, tally);
    const auto& [calculated, withMedians, repeated, limited, manyRounds] = tally;
    // The random cases must reach the interesting paths, or the comparison proves little.
    EXPECT_GT(calculated, 1000);
    EXPECT_GT(withMedians, 300);
    EXPECT_GT(limited, 5);
    std::printf("calculated %d, with median vectors %d, repeated rounds %d, taxon limit %d\n", calculated, withMedians,
                repeated, limited);
}

// Dense networks of unresolved amino acids, where each search of combinations recalls what
// the search of the round before found.
TEST(MedianJoiningDifferential, UnresolvedAminoAcidsMatchTranscription)
{
    Tally tally;
    CompareOnRandomCases(77031, 300, true, tally);
    EXPECT_GT(tally.calculated, 200);
    EXPECT_GT(tally.manyRounds, 30);
    std::printf("calculated %d, with median vectors %d, four rounds or more %d\n", tally.calculated,
                tally.withMedians, tally.manyRounds);
}

// The torso marking against its transcription on random graphs with cycles, bridges and
// trees hanging off them (more than nine parts included).
TEST(MedianJoiningDifferential, TorsoMarkingMatchesTranscription)
{
    std::mt19937 rng(7);
    for (int iteration = 0; iteration < 400; ++iteration) {
        const int nodes = std::uniform_int_distribution<int>(2, 40)(rng);
        const int extra = std::uniform_int_distribution<int>(0, nodes)(rng);
        std::vector<NetworkLink> links;
        std::set<std::pair<int, int>> seen;
        auto add = [&](int a, int b) {
            if (a == b)
                return;
            if (a > b)
                std::swap(a, b);
            if (seen.insert({a, b}).second)
                links.push_back({a, b, LinkFound});
        };
        for (int v = 2; v <= nodes; ++v)
            add(std::uniform_int_distribution<int>(std::max(1, v - 3), v - 1)(rng), v);
        for (int e = 0; e < extra; ++e) {
            const int a = std::uniform_int_distribution<int>(1, nodes)(rng);
            add(a, std::min(nodes, a + std::uniform_int_distribution<int>(1, 4)(rng)));
        }
        std::shuffle(links.begin(), links.end(), rng);
        std::vector<NetworkLink> fast = links, slow = links;
        MarkTorso(fast);
        ReferenceMarkTorso(slow);
        ASSERT_EQ(fast, slow) << "iteration " << iteration;
    }
}
