// The minimum spanning network's links without a distance table must be the pairs that the
// feasible-link search of median joining finds over the whole table, whatever the threads.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "CalcTestData.h"
#include "calc/HaplotypeNetwork.h"
#include "calc/MJ_DistanceTable.h"
#include "calc/MJ_FeasibleLinks.h"
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/ParallelWork.h"
#include "calc/SpanningNetworkLinks.h"
#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {

// Computes the minimum spanning links twice and demands the same list both ways. This helper gives
// the reference: it fills the full distance table and searches it with every node counted as
// observed. expectSameLinks builds the nodes from a data set's distinct haplotypes and holds
// SpanningNetworkLinks against that reference for each epsilon, thread count and way of measuring
// distances. The two tests feed it generated data and shared data sets.
std::vector<FeasiblePair> tableLinks(const MJNodeSpace& nodes, int64_t epsilon, int64_t minCharWeight)
{
    MJDistanceTable distances(nodes);
    distances.Rebuild();
    FeasibleLinkQuery query;
    query.observedCount = nodes.NodeCount();
    query.observedLinks = true;
    query.epsilon = epsilon;
    query.minCharWeight = minCharWeight;
    // Half the int32 maximum, 1073741823, acts as no length limit, and even twice that still fits
    // in an int32.
    query.maxLinkLength = std::numeric_limits<int32_t>::max() / 2;
    return FeasibleLinkFinder().Find(distances, query);
}

// The comparison goes by position, so the order of the pairs and which end is a must agree too,
// not only the set of links.
void expectSamePairs(const std::vector<FeasiblePair>& got, const std::vector<FeasiblePair>& expected)
{
    // Ends this helper on a length mismatch, before the loop could index past the shorter list.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].a, expected[k].a) << k;
        EXPECT_EQ(got[k].b, expected[k].b) << k;
        EXPECT_EQ(got[k].distance, expected[k].distance) << k;
    }
}

// Compares the two on a data set for several epsilons and thread counts.
void expectSameLinks(Trdf_DataSet& data, const std::vector<int64_t>& epsilons)
{
    NetworkOutcome outcome = NetworkOutcome::Calculated;
    const std::vector<int> distinct = DistinctHaplotypes(data, outcome);
    ASSERT_FALSE(distinct.empty());
    MJNodeSpace nodes;
    nodes.Build(data, distinct, NodeSpaceOptions{});
    // Kept so that the count can be put back at the end; the assertion above returns before
    // anything has been changed.
    const unsigned threads = WorkerCount();
    for (int64_t epsilon : epsilons) {
        SCOPED_TRACE(epsilon);
        // Computed once per epsilon, before the first change of the worker count in that pass,
        // then compared with nine results: three counts times three ways.
        const auto expected = tableLinks(nodes, epsilon, MinCharWeightOf(data));
        for (unsigned count : {1u, 3u, threads}) {
            SCOPED_TRACE(count);
            SetWorkerCount(count);
            // The lists of differences are taken only where every character is plain; the
            // packed rows elsewhere.
            for (SpanningDistances way :
                 {SpanningDistances::Automatic, SpanningDistances::Packed, SpanningDistances::Sparse}) {
                SCOPED_TRACE(static_cast<int>(way));
                expectSamePairs(SpanningNetworkLinks(nodes, epsilon, MinCharWeightOf(data), {}, way), expected);
            }
        }
    }
    SetWorkerCount(threads);
}

}  // namespace

TEST(SpanningNetworkLinks, MatchTheTableSearchOnRandomData)
{
    // Trees of haplotypes with ambiguous states (compatible with several others, so distinct
    // sequences may be 0 apart), gaps, unequal weights and ties of every kind.
    platform::Recorder recorder;
    // The fixed seed repeats the same data on every run with a given standard library; adding or
    // reordering draws changes all later rounds.
    std::mt19937 rng(1994);
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int taxa = number(3, 300), characters = number(2, 60);
        const std::string states = round % 4 == 3 ? "ACGTNRY-?" : "ACGT";
        Trdf_DataSet d;
        d.UseStateSets(NucleotideOrBinaryStateSets());
        for (int c = 0; c < characters; ++c) {
            Trdf_Character ch;
            ch.Name = std::to_string(c + 1);
            // Even rounds draw 5, 10, 15 or 20 per character. The rounds with ambiguous states (3,
            // 7, 11 and so on) are odd, so their weights are all 10.
            ch.Weight = round % 2 ? 10 : number(1, 4) * 5;
            d.Characters.push_back(ch);
        }
        std::vector<std::string> made;
        for (int t = 0; t < taxa; ++t) {
            // The parent is one of the up to 20 taxa made just before: taxon 25 descends from one
            // of 5 to 24, which gives branching chains instead of one star.
            std::string s = t == 0 ? std::string(static_cast<size_t>(characters), 'A')
                                   : made[static_cast<size_t>(number(std::max(0, t - 20), t - 1))];
            // Up to three changes; none, or a draw of the state already there, leaves a copy of
            // the parent, so duplicates occur.
            for (int m = number(0, 3); m > 0; --m)
                s[static_cast<size_t>(number(0, characters - 1))] = states[static_cast<size_t>(number(0, int(states.size()) - 1))];
            made.push_back(s);
            Trdf_Sequence q;
            q.Name = "T" + std::to_string(t + 1);
            q.States = s;
            d.Sequences.push_back(q);
        }
        if (round % 4 == 3)
            d.ReplaceAmbiguousStates(true, true);
        NetworkOutcome outcome = NetworkOutcome::Calculated;
        // The check runs on a copy, so expectSameLinks starts from the data as generated.
        Trdf_DataSet probe = d;
        if (DistinctHaplotypes(probe, outcome).empty())
            continue;  // fewer than three distinct
        // The weights are multiples of 5 up to 20, so these epsilons stand for no tolerance, the
        // lightest character and the heaviest one.
        expectSameLinks(d, {0, 5, 20});
    }
}

TEST(SpanningNetworkLinks, MatchTheTableSearchOnTheSharedSets)
{
    platform::Recorder recorder;
    // Questions that come up while loading are answered with yes, so no set waits for a user.
    recorder.defaultAnswer = true;
    TempDir dir;
    for (const std::string name : {"sim/sim_medium.rdf", "real/pdH1N1_HA.rdf", "modern/sc2_800.fasta.gz"}) {
        SCOPED_TRACE(name);
        const std::string file = SharedSetDataFile(name, dir);
        ASSERT_FALSE(file.empty());
        Trdf_DataSet data;
        MJInput input;
        ASSERT_TRUE(LoadMedianJoiningData(file, data, input));
        expectSameLinks(data, {0, 10});
    }
}
