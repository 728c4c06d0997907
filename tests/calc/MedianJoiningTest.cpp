#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "MJ_Reference.h"
#include "calc/MJ_Input.h"
#include "calc/MJ_NodeSpace.h"
#include "calc/ParallelWork.h"
#include "calc/Median_joining.h"
#include "calc/ResultFile.h"
#include "CalcTestData.h"
#include "common/TestSupport.h"
#include "platform/Platform.h"

namespace {

Trdf_DataSet Data(const std::vector<std::string>& states, int weight = 10, const std::vector<int>& frequencies = {})
{
    Trdf_DataSet d;
    d.UseStateSets(NucleotideOrBinaryStateSets());
    for (size_t c = 0; c < states[0].size(); ++c) {
        Trdf_Character ch;
        ch.Name = std::to_string(c + 1);
        ch.Weight = weight;
        ch.Active = weight != 0;
        d.Characters.push_back(ch);
    }
    for (size_t t = 0; t < states.size(); ++t) {
        Trdf_Sequence s;
        s.Name = "T" + std::to_string(t + 1);
        s.States = states[t];
        s.Frequency = t < frequencies.size() ? frequencies[t] : 1;
        d.Sequences.push_back(s);
    }
    return d;
}

std::vector<std::string> FileLines(const Trdf_DataSet& d, const MJResult& r, const MJParameters& p, bool binary,
                                   bool amino = false)
{
    return ResultFileLines(MedianJoiningResultFile(d, r, p, binary, amino, "/d/t.rdf"));
}

int Medians(const Trdf_DataSet& d, const MJResult& r) { return d.SequenceCount() - r.ObservedCount; }

// Links per node of a final network.
std::vector<int> Degrees(const MJResult& r, int taxa)
{
    std::vector<int> degree(static_cast<size_t>(taxa) + 1, 0);
    for (const auto& l : r.FeasibleLinks) {
        ++degree[static_cast<size_t>(l.From)];
        ++degree[static_cast<size_t>(l.To)];
    }
    return degree;
}

}  // namespace

// Three binary taxa pairwise at distance 2: one median vector at distance 1 from each, found
// in round 1; round 2 adds none; three links outside the torso.
TEST(MedianJoining, ThreeTaxaGiveOneMedianVector)
{
    Trdf_DataSet d = Data({"110", "101", "011"}, 1);
    platform::Recorder recorder;
    MJParameters p;
    const MJResult r = CalculateMedianJoining(d, p, true, false);
    ASSERT_EQ(r.Outcome, MJOutcome::Calculated);
    EXPECT_EQ(r.Rounds, 2);
    ASSERT_EQ(d.SequenceCount(), 4);
    EXPECT_EQ(d.Sequence(4).States, "111");
    EXPECT_EQ(d.Sequence(4).Name, "mv   1");
    EXPECT_EQ(d.Sequence(4).Frequency, 0);
    EXPECT_EQ(r.FeasibleLinks, (std::vector<NetworkLink>{{1, 4, 0}, {2, 4, 0}, {3, 4, 0}}));
    EXPECT_TRUE(recorder.messages.empty());
    const auto lines = FileLines(d, r, p, true);
    const std::vector<std::string> links(lines.begin() + 8, lines.begin() + 11);
    EXPECT_EQ(links, (std::vector<std::string>{
                         "Link    1 0 Seq.      1 with Seq. mv   1, mutations at 3" + std::string(8, ' '),
                         "Link    2 0 Seq.      2 with Seq. mv   1, mutations at 2" + std::string(8, ' '),
                         "Link    3 0 Seq.      3 with Seq. mv   1, mutations at 1" + std::string(8, ' '),
                     }));
}

// Identical taxa: only the first of a group takes part; the others are listed as equivalent
// and have no links. Fewer than three distinct taxa: the message and nothing calculated.
TEST(MedianJoining, IdenticalTaxaAndTooFewDistinct)
{
    {
        Trdf_DataSet d = Data({"AAC", "AAC", "ACC", "CCC", "AAC"});
        MJParameters p;
        const MJResult r = CalculateMedianJoining(d, p, false, false);
        EXPECT_EQ(d.Sequence(2).EqualTo, 1);
        EXPECT_EQ(d.Sequence(5).EqualTo, 1);
        for (const auto& l : r.FeasibleLinks)
            for (int end : {l.From, l.To})
                EXPECT_TRUE(end != 2 && end != 5);
        const auto lines = FileLines(d, r, p, false);
        EXPECT_EQ(lines[4], "Equivalent taxa : ");
        EXPECT_EQ(lines[6], "Tax.      1 with tax.      2");
        EXPECT_EQ(lines[7], "Tax.      1 with tax.      5");
    }
    {
        Trdf_DataSet d = Data({"AAC", "AAC", "ACC", "ACC"});
        platform::Recorder recorder;
        const MJResult r = CalculateMedianJoining(d, MJParameters{}, false, false);
        EXPECT_EQ(r.Outcome, MJOutcome::TooFewSequences);
        EXPECT_EQ(recorder.messages, (std::vector<std::string>{TooFewSequencesMessage}));
        EXPECT_TRUE(r.FeasibleLinks.empty());
    }
}

// An epsilon below the smallest weight is questioned; No calculates with that epsilon (written
// into the file), Yes calculates nothing.
TEST(MedianJoining, EpsilonBelowSmallestWeight)
{
    const std::string question = EpsilonWarning(5, 10);
    EXPECT_EQ(question,
              "Warning: You have set the value of epsilon to epsilon= 5. The minimum weight of a character is 10. So "
              "this setting of epsilon has the same effect as epsilon = 0. Do you want to modify this setting?");
    MJParameters p;
    p.Epsilon = 5;
    for (bool answer : {false, true}) {
        Trdf_DataSet d = Data({"AAC", "ACC", "CCC", "CCA"});
        platform::Recorder recorder;
        recorder.answers = {answer};
        const MJResult r = CalculateMedianJoining(d, p, false, false);
        ASSERT_EQ(recorder.questions.size(), 1u);
        EXPECT_EQ(recorder.questions[0].text, question);
        EXPECT_EQ(recorder.questions[0].caption, "Warning");
        if (answer) {
            EXPECT_EQ(r.Outcome, MJOutcome::EpsilonToBeChanged);
            EXPECT_EQ(d.SequenceCount(), 4);
        } else {
            EXPECT_EQ(r.Outcome, MJOutcome::Calculated);
            EXPECT_EQ(FileLines(d, r, p, false)[0], "Results of file /d/t.rdf with Epsilon=5");
        }
    }
}

// With the frequency>1 criterion a taxon of frequency 1 with an identical partner stays; one
// without a partner is removed and listed only behind the network's taxa.
TEST(MedianJoining, FrequencyCriterionRemovesSingletons)
{
    Trdf_DataSet d = Data({"AAAA", "CAAA", "CAAA", "CCAA", "GGGG", "CCCA"}, 10, {2, 1, 1, 3, 1, 2});
    d.Sequence(5).Name = "lonely";
    MJParameters p;
    p.FrequencyCriterion = true;
    const MJResult r = CalculateMedianJoining(d, p, false, false);
    ASSERT_EQ(r.Outcome, MJOutcome::Calculated);
    ASSERT_EQ(r.RemovedTaxa.size(), 1u);
    EXPECT_EQ(r.RemovedTaxa[0].Name, "lonely");
    EXPECT_EQ(r.ObservedCount, 5);
    EXPECT_EQ(d.Sequence(2).Name, "T2");
    EXPECT_EQ(d.Sequence(3).EqualTo, 2);
    const auto lines = FileLines(d, r, p, false);
    const int n = d.SequenceCount();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "F2Criterion: Frequency>=2"), lines.end());
    const std::string key = std::to_string(n + 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Frequ. of taxon   " + std::string(6 - key.size(), ' ') + key + " :    1"),
              lines.end());
    EXPECT_EQ(lines[lines.size() - 2], "Mapping of taxon;" + std::string(6 - key.size(), ' ') + key + ":lonely");
}

// Rounds that never end: the four taxa cycle from round 2 (round 3 rebuilds what round 2
// removed). The rounds stop at the repetition, the obsolete median vectors go, and the four
// observed taxa are linked directly as a square.
TEST(MedianJoining, RepeatingRoundsStop)
{
    Trdf_DataSet d = Data({"T-AGG", "GAATA", "CC--G", "-AC-T"});
    MJParameters p;
    const MJResult r = CalculateMedianJoining(d, p, false, false);
    ASSERT_EQ(r.Outcome, MJOutcome::Calculated);
    EXPECT_TRUE(r.RoundsRepeated);
    EXPECT_EQ(d.SequenceCount(), 4);
    EXPECT_EQ(r.FeasibleLinks, (std::vector<NetworkLink>{{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 4, 1}}));

    Trdf_DataSet again = Data({"T-AGG", "GAATA", "CC--G", "-AC-T"});
    const ReferenceMJResult slow = ReferenceMedianJoining(again, p, false, false);
    EXPECT_TRUE(slow.RoundsRepeated);
    EXPECT_EQ(slow.Rounds, r.Rounds);
    EXPECT_EQ(slow.FeasibleLinks, r.FeasibleLinks);
}

TEST(MedianJoining, RealAminoAcidDataRepeatRounds)
{
    Trdf_DataSet d;
    MJInput input;
    platform::Recorder recorder;
    ASSERT_TRUE(LoadMedianJoiningData(DataPath("real/fn3_domains.ami"), d, input));
    EXPECT_TRUE(input.AminoData);
    std::vector<int> rounds;
    const MJResult r = CalculateMedianJoining(d, MJParameters{}, input.BinaryData, input.AminoData,
                                              [&](const MJProgress& p) {
                                                  if (rounds.empty() || rounds.back() != p.Round)
                                                      rounds.push_back(p.Round);
                                              });
    ASSERT_EQ(r.Outcome, MJOutcome::Calculated);
    EXPECT_TRUE(r.RoundsRepeated);
    EXPECT_GE(r.Rounds, 23);
    EXPECT_EQ(rounds.back(), r.Rounds);
    // Every median vector left is a branch point of the final network.
    const auto degree = Degrees(r, d.SequenceCount());
    for (int m = r.ObservedCount + 1; m <= d.SequenceCount(); ++m)
        EXPECT_GE(degree[static_cast<size_t>(m)], 3) << d.Sequence(m).Name;
    // Amino-acid data: state pairs in the mutation entries, no weighting line.
    const auto lines = FileLines(d, r, MJParameters{}, false, true);
    EXPECT_EQ(lines[2], "");
    const auto link = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Link", 0) == 0; });
    ASSERT_NE(link, lines.end());
    ASSERT_GE(link->size(), 64u);
    EXPECT_NE((*link)[61], ' ');  // columns 62 and 63: the two states
    EXPECT_NE((*link)[62], ' ');
}

// At the taxon limit the message is shown once, the round stops adding, obsolete median
// vectors are removed and the network of what is left is finished.
TEST(MedianJoining, TaxonLimitStopsWithAConsistentNetwork)
{
    Trdf_DataSet full = Data({"00000000", "11000000", "10100000", "01100000", "00011000", "00010100", "00001100",
                              "11111111"},
                             1);
    Trdf_DataSet unlimited = full;
    const MJResult all = CalculateMedianJoining(unlimited, MJParameters{}, true, false);
    ASSERT_GT(Medians(unlimited, all), 2);

    Trdf_DataSet d = full;
    platform::Recorder recorder;
    const MJResult r = CalculateMedianJoining(d, MJParameters{}, true, false, {}, 10);
    EXPECT_TRUE(r.TaxonLimitReached);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{TaxonLimitMessage}));
    EXPECT_LE(d.SequenceCount(), 10);
    EXPECT_FALSE(r.FeasibleLinks.empty());
    const auto degree = Degrees(r, d.SequenceCount());
    for (int m = r.ObservedCount + 1; m <= d.SequenceCount(); ++m)
        EXPECT_GE(degree[static_cast<size_t>(m)], 3);
    for (int t = 1; t <= r.ObservedCount; ++t)
        EXPECT_GE(degree[static_cast<size_t>(t)], 1);

    Trdf_DataSet again = full;
    platform::Recorder quiet;
    const ReferenceMJResult slow = ReferenceMedianJoining(again, MJParameters{}, true, false, 10);
    EXPECT_EQ(slow.FeasibleLinks, r.FeasibleLinks);
}

// The transversion/transition weighting: a transversion costs the weight times the
// transversion weight, a transition times the transition weight, other changes the weight;
// with 1:1 the distance is the plain weighted distance; the connection cost of three
// different nucleotides is the cheaper way of joining them.
TEST(MedianJoining, TransversionTransitionWeights)
{
    Trdf_DataSet d = Data({"AAAA-", "GCAAA", "ACGTA"}, 10);
    std::vector<int> taxa{1, 2, 3};
    NodeSpaceOptions plain;
    MJNodeSpace nodes;
    nodes.Build(d, taxa, plain);
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b)
            EXPECT_EQ(static_cast<int>(nodes.Distance(static_cast<size_t>(a - 1), static_cast<size_t>(b - 1))),
                      d.WeightedDistance(a, b, false));

    NodeSpaceOptions weighted;
    weighted.WeightNucleotideChanges = true;
    weighted.TransversionWeight = 5;
    weighted.TransitionWeight = 2;
    nodes.Build(d, taxa, weighted);
    // 1-2: A/G transition, A/C transversion, -/A plain.
    EXPECT_EQ(nodes.Distance(0, 1), 10u * 2 + 10u * 5 + 10u);
    // 1-3: A/C, A/G, A/T, -/A.
    EXPECT_EQ(nodes.Distance(0, 2), 10u * 5 + 10u * 2 + 10u * 5 + 10u);
    // Character 2 holds A, C, C; character 3 holds A, A, G; character 1 holds A, G, A.
    // Column costs: c1 transition 20, c2 transversion 50, c3 transition 20, c4 T against A twice
    // (A, A, T): 50, c5 -, A, A: 10.
    EXPECT_EQ(nodes.ConnectionCost(0, 1, 2), 20u + 50u + 20u + 50u + 10u);

    // Three different nucleotides: the two cheaper of the three changes.
    Trdf_DataSet three = Data({"A", "G", "C"}, 10);
    nodes.Build(three, taxa, weighted);
    EXPECT_EQ(nodes.ConnectionCost(0, 1, 2), 10u * 2 + 10u * 5);
    nodes.Build(three, taxa, plain);
    EXPECT_EQ(nodes.ConnectionCost(0, 1, 2), 20u);

    // The weighting changes the network: three different nucleotides form a triangle of equal
    // links; with expensive transitions the A-G link gives way to the path through C.
    MJParameters p;
    Trdf_DataSet even = Data({"A", "G", "C"});
    EXPECT_EQ(CalculateMedianJoining(even, p, false, false).FeasibleLinks,
              (std::vector<NetworkLink>{{1, 2, 1}, {1, 3, 1}, {2, 3, 1}}));
    p.TransitionWeight = 10;
    Trdf_DataSet heavy = Data({"A", "G", "C"});
    const MJResult r = CalculateMedianJoining(heavy, p, false, false);
    EXPECT_EQ(r.FeasibleLinks, (std::vector<NetworkLink>{{1, 3, 0}, {2, 3, 0}}));
    EXPECT_EQ(FileLines(heavy, r, p, false)[2], "with weighting transversions/transitions: 1/10");
}

// Median vectors beyond 9999 keep unique six-character keys.
TEST(MedianJoining, MedianVectorNames)
{
    EXPECT_EQ(MedianVectorName(1), "mv   1");
    EXPECT_EQ(MedianVectorName(9999), "mv9999");
    EXPECT_EQ(MedianVectorName(10000), "mvA000");
    EXPECT_EQ(MedianVectorName(10999), "mvA999");
    EXPECT_EQ(MedianVectorName(11000), "mvB000");
    EXPECT_EQ(MedianVectorName(29999), "mvT999");
}

// Large alignments go without the table of distances (feasible links through a spanning tree,
// distances when needed): the shared sets give the same network either way, on any number of
// threads, close genomes (sc2_800) by the lists of differences and the others by packed rows.
TEST(MedianJoining, SharedSetsAlikeWithoutTheDistanceTable)
{
    TempDir dir;
    const unsigned threads = WorkerCount();
    for (const char* name : {"modern/sc2_800.fasta.gz", "real/yfv.rdf", "real/woodmouse_cytb_binary.rdf",
                             "real/fn3_domains.ami", "sim/sim_small_collapsed.rdf"}) {
        platform::Recorder quiet;
        const std::string file = SharedSetDataFile(name, dir);
        ASSERT_FALSE(file.empty()) << name;
        for (int epsilon : {0, 2}) {
            SCOPED_TRACE(std::string(name) + " epsilon " + std::to_string(epsilon));
            MJParameters p;
            p.Epsilon = epsilon;
            std::vector<std::vector<std::string>> files, states;
            for (const auto& [count, tableBytes] :
                 {std::pair{threads, MJDistanceTable::Budget}, {1u, uint64_t{0}}, {3u, uint64_t{0}}, {threads, uint64_t{0}}}) {
                SetWorkerCount(count);
                Trdf_DataSet d;
                MJInput input;
                ASSERT_TRUE(LoadMedianJoiningData(file, d, input));
                MJResources resources;
                resources.DistanceTableBytes = tableBytes;
                const MJResult r = CalculateMedianJoining(d, p, input.BinaryData, input.AminoData, {}, MaxTaxaRead, resources);
                ASSERT_EQ(r.Outcome, MJOutcome::Calculated);
                files.push_back(FileLines(d, r, p, input.BinaryData, input.AminoData));
                states.emplace_back();
                for (const auto& t : d.Sequences)
                    states.back().push_back(t.States);
            }
            SetWorkerCount(threads);
            for (size_t k = 1; k < files.size(); ++k) {
                EXPECT_EQ(files[k], files[0]) << "run " << k;
                EXPECT_EQ(states[k], states[0]) << "run " << k;
            }
        }
    }
}

// A weight outside 0..99 (the reader does not check) is refused with a message.
TEST(MedianJoining, WeightOutOfRange)
{
    Trdf_DataSet d = Data({"AAC", "ACC", "CCC"});
    d.Character(2).Weight = -3;
    platform::Recorder recorder;
    EXPECT_EQ(CalculateMedianJoining(d, MJParameters{}, false, false).Outcome, MJOutcome::InvalidWeights);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].rfind("Weight -3 is not permissable. Weights must range between 0 and 99.", 0), 0u);
}

// The engine against the transcription on real data sets (minutes; run by hand with
// --gtest_also_run_disabled_tests).
TEST(MedianJoining, DISABLED_RealDataMatchTranscription)
{
    for (const char* name : {"real/woodmouse_cytb.rdf", "real/woodmouse_cytb_binary.rdf", "sim/sim_small_collapsed.rdf",
                             "sim/sim_small_binary.rdf", "real/yfv.rdf", "real/fn3_domains.ami"}) {
        for (int epsilon : {0, 10}) {
            SCOPED_TRACE(std::string(name) + " epsilon " + std::to_string(epsilon));
            platform::Recorder quiet;
            Trdf_DataSet d;
            MJInput input;
            ASSERT_TRUE(LoadMedianJoiningData(DataPath(name), d, input));
            Trdf_DataSet ref = d;
            MJParameters p;
            p.Epsilon = epsilon;
            const auto t0 = std::chrono::steady_clock::now();
            const MJResult fast = CalculateMedianJoining(d, p, input.BinaryData, input.AminoData);
            const auto t1 = std::chrono::steady_clock::now();
            const ReferenceMJResult slow = ReferenceMedianJoining(ref, p, input.BinaryData, input.AminoData);
            const auto t2 = std::chrono::steady_clock::now();
            std::printf("%s eps %d: %d nodes, %zu links; engine %.3f s, transcription %.1f s\n", name, epsilon,
                        d.SequenceCount(), fast.FeasibleLinks.size(), std::chrono::duration<double>(t1 - t0).count(),
                        std::chrono::duration<double>(t2 - t1).count());
            ASSERT_EQ(d.SequenceCount(), ref.SequenceCount());
            for (int i = 1; i <= d.SequenceCount(); ++i)
                ASSERT_EQ(d.Sequence(i).States, ref.Sequence(i).States);
            EXPECT_EQ(fast.FeasibleLinks, slow.FeasibleLinks);
            EXPECT_EQ(fast.RoundsRepeated, slow.RoundsRepeated);
        }
    }
}
