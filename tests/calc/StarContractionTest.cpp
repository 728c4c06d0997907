// Star contraction: the cases worked through by hand, the round questions, the protocol and the
// result file, and the fast distance table against the data set's own difference count.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "calc/CalcTestData.h"
#include "calc/DifferenceTable.h"
#include "calc/Star_contraction.h"
#include "platform/Platform.h"

namespace {

struct ContractionRun {
    std::vector<std::string> protocol;
    std::vector<std::string> result;
    bool calculated = false;
};

// Opens the taxa, runs the contraction (answers: continue after rounds 1 and 2) and returns
// the protocol and the result file.
ContractionRun Contract(const std::vector<TestTaxon>& taxa, std::vector<bool> answers, StarContraction* sc = nullptr,
             platform::Recorder* recorder = nullptr)
{
    TempDir dir;
    StarContraction local;
    StarContraction& calc = sc ? *sc : local;
    std::unique_ptr<platform::Recorder> own;
    if (!recorder) {
        own = std::make_unique<platform::Recorder>();
        recorder = own.get();
    }
    recorder->answers = answers;
    const std::string input = WriteTestRdf(dir, "data.rdf", taxa);
    EXPECT_TRUE(calc.OpenDataFile(input));
    ContractionRun run;
    run.calculated = calc.Calculate(dir.file("data.pro"), [&] { return std::optional<std::string>(dir.file("data.SCO")); });
    run.protocol = FileLines(dir.file("data.pro"));
    run.result = FileLines(dir.file("data.SCO"));
    return run;
}

std::vector<TestTaxon> Taxa(const std::vector<std::pair<std::string, std::string>>& list)
{
    std::vector<TestTaxon> taxa;
    for (const auto& [name, states] : list)
        taxa.push_back({name, states, 1});
    return taxa;
}

}  // namespace

TEST(StarContraction, UnobservedCentreOfFourTaxaBecomesSco1)
{
    platform::Recorder recorder;
    StarContraction sc;
    const ContractionRun run = Contract(Taxa({{"T1", "1000"}, {"T2", "0100"}, {"T3", "0010"}, {"T4", "0001"}}), {false}, &sc,
                             &recorder);
    ASSERT_TRUE(run.calculated);
    EXPECT_TRUE(Contains(run.protocol, "Have generated a median vector. Name of the sequence: sco  1"));
    EXPECT_TRUE(Contains(run.protocol, "Sequence of the median vector: "));
    EXPECT_TRUE(Contains(run.protocol, "0000"));
    EXPECT_TRUE(Contains(run.protocol, "Have contracted seq. sco  1 with     T1 with     T2 with     T3 with     T4"));
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, "There are    1 taxa left. Should the contraction be continued?");
    // sco1 is the only active taxon, so no character varies and none is written; its members
    // follow it with its (empty) states.
    const std::vector<std::string> expected{" S;1.0", "", "", ">sco1;0;;;;;;;", "", ">T1;1;;;;;;;", "",
                                            ">T2;1;;;;;;;", "", ">T3;1;;;;;;;", "", ">T4;1;;;;;;;", ""};
    EXPECT_EQ(run.result, expected);
}

TEST(StarContraction, RingCountsDecideWhetherAStarIsKept)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> taxa;
        std::string contracted;   // the contraction line, empty when nothing is contracted
    };
    const std::vector<Case> cases{
        {"five taxa at distance 1 (ring 1 holds 6)",
         {{"C", "00000"}, {"m1", "10000"}, {"m2", "01000"}, {"m3", "00100"}, {"m4", "00010"}, {"m5", "00001"}},
         "Have contracted seq.      C with     m1 with     m2 with     m3 with     m4 with     m5"},
        {"two at distance 1, one at distance 2: 3 + 0.5 < 4.5",
         {{"C", "000000"}, {"m1", "100000"}, {"m2", "010000"}, {"d2", "001100"}},
         ""},
        {"three at distance 1, one at distance 2: 4 + 0.5 = 4.5",
         {{"C", "000000"}, {"m1", "100000"}, {"m2", "010000"}, {"m3", "000001"}, {"d2", "001100"}},
         "Have contracted seq.      C with     m1 with     m2 with     m3 with     d2"},
    };
    for (const auto& c : cases) {
        const ContractionRun run = Contract(Taxa(c.taxa), {false});
        bool found = false;
        for (const auto& line : run.protocol)
            if (line.rfind("Have contracted", 0) == 0) {
                EXPECT_EQ(line, c.contracted) << c.what;
                found = true;
            }
        EXPECT_EQ(found, !c.contracted.empty()) << c.what;
    }
}

// Two observed centres two apart, each with four taxa at distance 1, and one taxon x at
// distance 1 from both: x is in ring 1 of both stars, is removed from both and stays.
TEST(StarContraction, TaxonBetweenTwoCentresStaysUncontracted)
{
    platform::Recorder recorder;
    StarContraction sc;
    const ContractionRun run = Contract(Taxa({{"A", "0000000000"},
                                   {"a1", "1000000000"},
                                   {"a2", "0100000000"},
                                   {"a3", "0010000000"},
                                   {"a4", "0001000000"},
                                   {"B", "0000000011"},
                                   {"b1", "0000001011"},
                                   {"b2", "0000010011"},
                                   {"b3", "0000100011"},
                                   {"b4", "0000000111"},
                                   {"x", "0000000001"}}),
                             {false}, &sc, &recorder);
    std::vector<std::string> contracted;
    for (const auto& line : run.protocol)
        if (line.rfind("Have ", 0) == 0)
            contracted.push_back(line);
    EXPECT_EQ(contracted, (std::vector<std::string>{
                              "Have contracted seq.      A with     a1 with     a2 with     a3 with     a4",
                              "Have contracted seq.      B with     b1 with     b2 with     b3 with     b4"}));
    EXPECT_EQ(sc.TaxaLeft, 3);
    // Only characters 9 and 10 still vary among A, B and x; members carry their centre's states.
    const std::vector<std::string> expected{
        " S;1.0",       "c9;c10;",      "10;10;",       ">A;1;;;;;;;",  "00", ">a1;1;;;;;;;", "00",
        ">a2;1;;;;;;;", "00",           ">a3;1;;;;;;;", "00",           ">a4;1;;;;;;;", "00", ">B;1;;;;;;;",
        "11",           ">b1;1;;;;;;;", "11",           ">b2;1;;;;;;;", "11",           ">b3;1;;;;;;;", "11",
        ">b4;1;;;;;;;", "11",           ">x;1;;;;;;;",  "01"};
    EXPECT_EQ(run.result, expected);
}

TEST(StarContraction, IdenticalTaxaAndTheRoundQuestions)
{
    const auto taxa = Taxa({{"T1", "0101"}, {"T2", "0101"}, {"T3", "1100"}, {"T4", "0101"}, {"T5", "0011"}});
    // Yes after rounds 1 and 2: three rounds, then the finishing message.
    platform::Recorder recorder;
    const ContractionRun run = Contract(taxa, {true, true}, nullptr, &recorder);
    EXPECT_EQ(recorder.questions.size(), 2u);
    EXPECT_EQ(recorder.lastMessage(), "Have finished star contraction. There are    3 taxa left.");
    const std::vector<std::string> head{"Identical taxa: ", "", "Taxon     T1 with taxon     T2",
                                        "Taxon     T1 with taxon     T4", ""};
    ASSERT_GE(run.protocol.size(), head.size() + 1);
    EXPECT_EQ(run.protocol[0].rfind("Results of star contraction of the data file /", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(run.protocol.begin() + 1, run.protocol.begin() + 6), head);
    // One empty line closes each of the three rounds.
    EXPECT_EQ(run.protocol.size(), 1 + head.size() + 2u);
    // The identical taxa follow their first member with its states.
    const std::vector<std::string> expected{" S;1.0",       "c1;c2;c3;c4;", "10;10;10;10;", ">T1;1;;;;;;;", "0101",
                                            ">T2;1;;;;;;;", "0101",         ">T4;1;;;;;;;", "0101",         ">T3;1;;;;;;;",
                                            "1100",         ">T5;1;;;;;;;", "0011"};
    EXPECT_EQ(run.result, expected);

    // No after round 1: one round, no finishing message.
    platform::Recorder second;
    Contract(taxa, {false}, nullptr, &second);
    EXPECT_EQ(second.questions.size(), 1u);
    EXPECT_TRUE(second.messages.empty());
}

TEST(StarContraction, CancelledResultKeepsTheProtocolAndReleasesTheData)
{
    platform::Recorder recorder;
    TempDir dir;
    StarContraction sc;
    ASSERT_TRUE(sc.OpenDataFile(
        WriteTestRdf(dir, "d.rdf", Taxa({{"T1", "1000"}, {"T2", "0100"}, {"T3", "0010"}, {"T4", "0001"}}))));
    EXPECT_EQ(sc.ProtocolFileNameFor(), dir.file("d.pro"));
    EXPECT_EQ(sc.ResultFileNameFor(), dir.file("d.SCO"));
    EXPECT_TRUE(sc.Calculate(dir.file("d.pro"), [] { return std::optional<std::string>(); }));
    EXPECT_TRUE(FileExists(dir.file("d.pro")));
    EXPECT_FALSE(FileExists(dir.file("d.SCO")));
    // The data set was consumed: a second calculation needs a newly opened file.
    EXPECT_FALSE(sc.CanCalculate());
    EXPECT_FALSE(sc.Calculate(dir.file("e.pro"), {}));
    EXPECT_FALSE(FileExists(dir.file("e.pro")));
}

// Every taxon read is written exactly once, with its own name and frequency, whatever was
// contracted; the file reads back.
TEST(StarContraction, SimulatedDataKeepEveryTaxonOnce)
{
    platform::Recorder recorder;
    recorder.answers = {true, true};
    TempDir dir;
    StarContraction sc;
    ASSERT_TRUE(sc.OpenDataFile(DataPath("sim/sim_small.rdf")));
    Trdf_DataSet original = sc.Data;
    ASSERT_TRUE(sc.Calculate(dir.file("s.pro"), [&] { return std::optional<std::string>(dir.file("s.SCO")); }));
    Trdf_DataSet result;
    result.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = true;
    result.ReadFromFile(dir.file("s.SCO"), failed, "SC", true);
    ASSERT_FALSE(failed) << recorder.lastMessage();
    EXPECT_EQ(result.SpecialFileType, 'S');
    std::map<std::string, int> written;
    int scoTaxa = 0;
    for (const auto& t : result.Sequences) {
        ++written[t.Name];
        if (t.Name.rfind("sco", 0) == 0)
            ++scoTaxa;
    }
    for (const auto& t : original.Sequences)
        EXPECT_EQ(written[t.Name], 1) << t.Name;
    EXPECT_EQ(int(result.Sequences.size()), original.SequenceCount() + scoTaxa);
    EXPECT_LT(sc.TaxaLeft, 51);   // fewer than the 51 distinct sequences
}

TEST(DifferenceTable, MatchesDifferenceCountWithAmbiguousStates)
{
    std::mt19937 rng(3);
    for (const auto& [sets, alphabet] :
         std::vector<std::pair<StateSets, std::string>>{{NucleotideOrBinaryStateSets(), "ACGT-RYN01"},
                                                        {AminoAcidStateSets(), "ACDEKLX-"}}) {
        Trdf_DataSet d;
        d.UseStateSets(sets);
        for (int c = 0; c < 150; ++c)
            d.Characters.push_back(Trdf_Character{"c", 'A', 10, true, 0});
        for (int t = 0; t < 40; ++t) {
            Trdf_Sequence s;
            for (int c = 0; c < 150; ++c)
                s.States += (c % 7 == 0) ? 'A' : alphabet[rng() % alphabet.size()];
            d.Sequences.push_back(s);
        }
        DifferenceTable table(d, 30);
        // Taxa added later: one made of earlier states, one with a state never seen before.
        d.Sequences[30].States = d.Sequences[2].States;
        table.AddTaxon();
        d.Sequences[31].States[0] = 'W';
        table.AddTaxon();
        for (int a = 1; a <= 32; ++a)
            for (int b = 1; b <= 32; ++b)
                ASSERT_EQ(table(a, b), d.DifferenceCount(a, b, true)) << a << " " << b;
    }
}
