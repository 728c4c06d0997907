#include "tools/ForwardSimulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/NumberFormat.h"
#include "platform/Platform.h"

namespace {

std::vector<std::string> Texts(const TPopulation& population)
{
    std::vector<std::string> texts;
    for (const auto& m : population.Members)
        texts.insert(texts.end(), static_cast<size_t>(m.Count), m.Sequence);
    return texts;
}

TPopulation PopulationOf(const std::vector<std::string>& sequences)
{
    TPopulation population;
    for (const auto& s : sequences)
        population.Members.push_back({s, true});
    return population;
}

SimulationParameters QuietParameters(int generations, int maxChange = 0)
{
    SimulationParameters p;
    p.GenerationCount = generations;
    p.MaxSizeChange = maxChange;
    return p;
}

}  // namespace

// ---------------------------------------------------------------- parameters

TEST(SimulationParameters, DefaultsAndEventsAreRead)
{
    platform::Recorder recorder;
    SimulationParameterTexts texts;
    texts.Events = {{"2000", "20", "4"}, {" 500", "100", "99"}};
    SimulationParameters p;
    EXPECT_EQ(ReadSimulationParameters(texts, p), SimulationField::None);
    EXPECT_EQ(p.SequenceLength, 369);
    EXPECT_EQ(p.YearsPerMutation, 20180);
    EXPECT_EQ(p.MaxSizeChange, 50);
    EXPECT_EQ(p.Sigma, 3);
    EXPECT_EQ(p.GenerationDuration, 20);
    EXPECT_EQ(p.GenerationCount, 1000);
    EXPECT_EQ(p.RefreshInterval, 5);
    ASSERT_EQ(p.Events.size(), 2u);
    EXPECT_EQ(p.Events[1].Size, 500);
    EXPECT_EQ(p.Events[1].Start, 100);
    EXPECT_EQ(p.Events[1].Duration, 99);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(SimulationParameters, EachBadFieldShowsItsMessageAndStopsThere)
{
    struct Case {
        std::string SimulationParameterTexts::*field;
        std::string text;
        SimulationField expected;
        const char* message;
    };
    const Case cases[] = {
        {&SimulationParameterTexts::SequenceLength, "abc", SimulationField::SequenceLength,
         "The specified sequence length is invalid. Please correct this."},
        {&SimulationParameterTexts::SequenceLength, "0", SimulationField::SequenceLength,
         "The specified sequence length is invalid. Please correct this."},
        {&SimulationParameterTexts::YearsPerMutation, "", SimulationField::YearsPerMutation,
         "The specified value for the number of years per mutation is invalid."},
        {&SimulationParameterTexts::MaxSizeChange, "1001", SimulationField::MaxSizeChange,
         "The specified value for the population size variation is invalid."},
        {&SimulationParameterTexts::Sigma, "0", SimulationField::Sigma,
         "The specified value for the population size variation is invalid."},
        {&SimulationParameterTexts::GenerationDuration, "9", SimulationField::GenerationDuration,
         "The specified value for the generation duration in years is invalid."},
        {&SimulationParameterTexts::GenerationCount, "1e3", SimulationField::GenerationCount,
         "The specified value for the number of generations is invalid."},
        {&SimulationParameterTexts::RefreshInterval, "21", SimulationField::RefreshInterval,
         "The specified value for the refresh interval is invalid."},
    };
    for (const Case& c : cases) {
        platform::Recorder recorder;
        SimulationParameterTexts texts;
        texts.*c.field = c.text;
        texts.GenerationCount = c.field == &SimulationParameterTexts::GenerationCount ? c.text : "77";
        SimulationParameters p;
        EXPECT_EQ(ReadSimulationParameters(texts, p), c.expected) << c.text;
        ASSERT_EQ(recorder.messages.size(), 1u) << c.text;
        EXPECT_EQ(recorder.messages[0], c.message);
        EXPECT_EQ(p.GenerationCount, 1000) << "a refused read leaves the parameters alone";
    }
}

TEST(SimulationParameters, BadEventRowIsRefused)
{
    for (const auto& row : std::vector<std::array<std::string, 3>>{
             {"x", "20", "5"}, {"1000", "", "5"}, {"1000", "20", "0"}, {"1000000", "20", "5"}}) {
        platform::Recorder recorder;
        SimulationParameterTexts texts;
        texts.Events = {{"1000", "20", "5"}, row};
        SimulationParameters p;
        EXPECT_EQ(ReadSimulationParameters(texts, p), SimulationField::Events);
        EXPECT_EQ(recorder.lastMessage(), "At least one value within the event specification(s) is invalid.");
    }
}

// ---------------------------------------------------------------- start population

TEST(StartPopulation, EquallyDistributedRoundsEachHaplotype)
{
    platform::Recorder recorder;
    GeneratedPopulationRequest request;
    request.Sequences = "1000";
    request.Haplotypes = "3";
    TPopulation population;
    ASSERT_TRUE(GenerateStartPopulation(request, population));
    ASSERT_EQ(population.Size(), 999);
    std::map<std::string, int64_t> counts;
    for (const auto& m : population.Members) {
        EXPECT_TRUE(m.Alive);
        counts[m.Sequence] += m.Count;
    }
    EXPECT_EQ(counts, (std::map<std::string, int64_t>{{"100", 333}, {"010", 333}, {"001", 333}}));
    EXPECT_EQ(EqualFrequency(10, 4), 2) << "2.5 rounds to even";
    EXPECT_EQ(EqualFrequency(14, 4), 4) << "3.5 rounds to even";
}

TEST(StartPopulation, DescribedFrequenciesAndTheirMessages)
{
    {
        platform::Recorder recorder;
        GeneratedPopulationRequest request;
        request.Haplotypes = "2";
        request.EquallyDistributed = false;
        request.Frequencies = {"7", "  3"};
        TPopulation population;
        ASSERT_TRUE(GenerateStartPopulation(request, population));
        EXPECT_EQ(Texts(population), (std::vector<std::string>{"10", "10", "10", "10", "10", "10", "10", "01",
                                                               "01", "01"}));
    }
    struct Case {
        std::string sequences, haplotypes;
        bool equally;
        std::vector<std::string> frequencies;
        const char* message;
    };
    const Case cases[] = {
        {"1000", "11", true, {}, "The specified number of haplotypes is invalid."},
        {"1000", "x", true, {}, "The specified number of haplotypes is invalid."},
        {"0", "5", true, {}, "The population size is invalid."},
        {"1", "3", true, {}, "The population size is invalid."},  // rounds to no individual at all
        {"1000", "2", false, {"5", ""}, "At least one specified frequency is invalid."},
        {"1000", "2", false, {"5"}, "At least one specified frequency is invalid."},
        {"1000", "2", false, {"5", "100000"}, "At least one specified frequency is invalid."},
        {"1000", "3", false, {"1", "2", "-3"}, "At least one specified frequency is invalid."},
    };
    for (const Case& c : cases) {
        platform::Recorder recorder;
        GeneratedPopulationRequest request{c.sequences, c.haplotypes, c.equally, c.frequencies};
        TPopulation population;
        EXPECT_FALSE(GenerateStartPopulation(request, population)) << c.message;
        EXPECT_EQ(recorder.lastMessage(), c.message);
    }
    EXPECT_EQ(FrequencyValue(" 0 12"), 12);
    EXPECT_FALSE(FrequencyValue("  ").has_value());
    EXPECT_FALSE(FrequencyValue("12345678901").has_value());
}

TEST(StartPopulation, SimulationFileIsReadLeniently)
{
    TempDir dir;
    const std::string path = dir.file("start.fsi");
    WriteFileBytes(path, "000;0\r\n1 0x0;3\r\n0-11;a2b\n");
    platform::Recorder recorder;
    TPopulation population;
    ASSERT_TRUE(LoadStartPopulation(path, population));
    EXPECT_EQ(Texts(population), (std::vector<std::string>{"000", "100", "100", "100", "011", "011"}));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(StartPopulation, HugeCountsStayOneEntryAndStartTheSameSimulation)
{
    TempDir dir;
    const std::string path = dir.file("huge.fsi");
    platform::Recorder recorder;
    TPopulation population;
    // The largest population a file may ask for is one entry, not ten million texts.
    WriteFileBytes(path, "01;9999999\r\n00;1\r\n");
    ASSERT_TRUE(LoadStartPopulation(path, population)) << recorder.lastMessage();
    EXPECT_EQ(population.Members.size(), 2u);
    EXPECT_EQ(population.Size(), 10'000'000);
    WriteFileBytes(path, "01;9999999\r\n00;2\r\n");
    EXPECT_FALSE(LoadStartPopulation(path, population));
    EXPECT_EQ(recorder.lastMessage(), "The population size is invalid.");

    // A counted entry and the same individuals one by one run the same simulation.
    TPopulation counted;
    counted.Members = {{"100", true, 3}, {"010", true, 1}, {"001", true, 4}};
    TPopulation single;
    for (const auto& m : counted.Members)
        for (int64_t c = 0; c < m.Count; ++c)
            single.Members.push_back({m.Sequence, true});
    SimulationParameters p;
    p.GenerationCount = 40;
    p.YearsPerMutation = 100;
    auto run = [&p](const TPopulation& start) {
        ForwardSimulation sim(p, start, 7);
        EXPECT_EQ(sim.PopulationSize(), 8);
        while (!sim.Finished())
            sim.NextGeneration();
        std::vector<std::pair<std::string, int64_t>> saved;
        for (const SavedHaplotype& h : SavedHaplotypes(sim.SimSet()))
            saved.emplace_back(h.Sequence, h.Count);
        return saved;
    };
    EXPECT_EQ(run(counted), run(single));
}

TEST(StartPopulation, SimulationFileFaultsAreRefused)
{
    struct Case {
        std::string content;
        std::string message;
    };
    const Case cases[] = {
        {"01;2\r\n10;\r\n", "'' is not a valid integer value"},
        {"01;2\r\n10\r\n", "'' is not a valid integer value"},
        {"01;2\r\n101;1\r\n", "The sequences of the simulation file differ in length."},
        {"01;2\r\n10;-69\r\n", "'-69' is not a valid integer value"},  // a count, not 69
        {"", "The population size is invalid."},
        // All four gametes at sites 1 and 2.
        {"00;1\r\n01;1\r\n10;1\r\n11;1\r\n",
         "The dataset contains incompatible characters. Please correct this and try again."},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.file("bad.fsi");
        WriteFileBytes(path, c.content);
        platform::Recorder recorder;
        TPopulation population = PopulationOf({"1"});
        EXPECT_FALSE(LoadStartPopulation(path, population)) << c.content;
        EXPECT_EQ(recorder.lastMessage(), c.message);
        EXPECT_EQ(Texts(population), std::vector<std::string>{"1"}) << "a refused file changes nothing";
    }
}

TEST(StartPopulation, FourGameteTestLooksAtEveryPairOfSites)
{
    platform::Recorder recorder;
    // Three gametes at every pair: compatible.
    EXPECT_TRUE(PassesFourGameteTest(PopulationOf({"1100", "1000", "0010", "0001", "1100"})));
    // Sites 2 and 4 show 00, 01, 10 and 11; the other pairs do not.
    EXPECT_FALSE(PassesFourGameteTest(PopulationOf({"0000", "0100", "0001", "0101"})));
    EXPECT_EQ(recorder.messages.size(), 1u);
    // More than 64 distinct sequences (several words per site), the four gametes spread over them.
    std::vector<std::string> many;
    for (int i = 0; i < 70; ++i) {
        std::string s(80, '0');
        s[static_cast<size_t>(i)] = '1';
        many.push_back(s);
    }
    EXPECT_TRUE(PassesFourGameteTest(PopulationOf(many)));
    many[69][75] = '1';
    many[68][0] = '1';
    many.push_back(std::string(80, '0'));
    many.back()[75] = '1';
    many.back()[0] = '1';
    EXPECT_FALSE(PassesFourGameteTest(PopulationOf(many)));
}

TEST(StartPopulation, BinaryRdfFileYieldsFrequencyIndividualsWithAmbiguitiesReplaced)
{
    TempDir dir;
    const std::string path = dir.file("small.rdf");
    WriteFileBytes(path,
                   "  ;1.0\r\nc1;c2;c3;\r\n10;10;10;\r\n"
                   ">A;2;;;;;;;\r\n110\r\n>B;1;;;;;;;\r\n100\r\n>C;3;;;;;;;\r\n0?0\r\n");
    platform::Recorder recorder;
    TPopulation population;
    ASSERT_TRUE(LoadStartPopulation(path, population)) << recorder.lastMessage();
    ASSERT_EQ(population.Size(), 6);
    const std::vector<std::string> texts = Texts(population);
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "110");
    EXPECT_EQ(texts[1], "110");
    EXPECT_EQ(texts[2], "100");
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(texts[static_cast<size_t>(i)] == "000" || texts[static_cast<size_t>(i)] == "010") << texts[static_cast<size_t>(i)];

    WriteFileBytes(path, "  ;1.0\r\nc1;c2;\r\n10;10;\r\n>A;1;;;;;;;\r\nAC\r\n");
    EXPECT_FALSE(LoadStartPopulation(path, population));
    EXPECT_EQ(recorder.lastMessage(),
              "This appears to be a multistate rdf file. The forward simulation can only accept binary rdf files. "
              "Please recode your file as a binary rdf file using the rdf editor.");
}

// ---------------------------------------------------------------- size of a generation

TEST(PopulationSize, EventRampsAlongAHalfCosine)
{
    SimulationParameters p = QuietParameters(30);
    p.Events = {{2000, 20, 4}};
    GeneratedPopulationRequest request;
    request.Haplotypes = "1";
    TPopulation start;
    ASSERT_TRUE(GenerateStartPopulation(request, start));
    ForwardSimulation sim(p, start, 1);
    std::vector<int64_t> sizes;
    for (int g = 1; g <= 30; ++g)
        sim.NextGeneration();
    sizes.assign(sim.SizeHistory().begin() + 18, sim.SizeHistory().begin() + 27);
    EXPECT_EQ(sizes, (std::vector<int64_t>{1000, 1000, 1000, 1146, 1500, 1854, 2000, 2000, 2000}));
    EXPECT_EQ(sim.SizeHistory()[0], 1000);
    EXPECT_EQ(sim.SimSet().Count(), 2000);
}

TEST(PopulationSize, FirstCoveringEventWinsAndTakesItsBaseAtItsStart)
{
    SimulationParameters p = QuietParameters(11);
    // The second event starts inside the first one; the first governs until it ends, then the
    // second ramps on from the base taken at the first one's start (its own start never applied).
    p.Events = {{3000, 2, 4}, {500, 4, 6}};
    ForwardSimulation sim(p, PopulationOf(std::vector<std::string>(1000, "1")), 1);
    while (!sim.Finished())
        sim.NextGeneration();
    EXPECT_EQ(sim.SizeHistory(),
              (std::vector<int64_t>{1000, 1000, 1000, 1293, 2000, 2707, 3000, 750, 625, 533, 500, 500}));
}

TEST(PopulationSize, RandomChangeStaysWithinItsRangeAndBothDirections)
{
    platform::Recorder recorder;
    SimulationParameters p;
    p.MaxSizeChange = 50;
    p.Sigma = 3;
    TPopulation start = PopulationOf(std::vector<std::string>(1000, "1"));
    ForwardSimulation sim(p, start, 7);
    std::set<int> changes;
    for (int i = 0; i < 20000; ++i) {
        const int change = sim.PopulationSizeAt(1) - 1000;
        ASSERT_GE(change, -50);
        ASSERT_LE(change, 50);
        changes.insert(change);
        EXPECT_EQ(sim.BaseSize(), 1000 + change);
    }
    // f runs over (-12, 12]: exp(-f^2 / 6) reaches both 1 (f = 0: +50) and nearly 0.
    EXPECT_TRUE(changes.count(50));
    EXPECT_TRUE(changes.count(-50));
    EXPECT_TRUE(changes.count(0));
    EXPECT_TRUE(changes.count(-25) || changes.count(25));
    EXPECT_TRUE(recorder.messages.empty());

    p.MaxSizeChange = 0;
    ForwardSimulation constant(p, start, 7);
    for (int g = 1; g <= 50; ++g)
        constant.NextGeneration();
    for (int g = 0; g <= 50; ++g)
        EXPECT_EQ(constant.SizeHistory()[static_cast<size_t>(g)], 1000);
    EXPECT_EQ(constant.SizeHistory()[51], 0) << "not simulated yet";
}

TEST(PopulationSize, NeverBelowTwoWithAMessageEachTime)
{
    platform::Recorder recorder;
    SimulationParameters p = QuietParameters(6);
    p.RefreshInterval = 2;
    p.Events = {{1, 1, 2}};
    ForwardSimulation sim(p, PopulationOf({"1", "0", "1"}), 3);
    for (int g = 1; g <= 6; ++g)
        sim.NextGeneration();
    // g = 1: 3 (start of the event), g = 2: round(3 - 2/2) = 2, g = 3: 1 -> 2, then constant at 2.
    EXPECT_EQ(sim.SizeHistory(), (std::vector<int64_t>{3, 3, 2, 2, 2, 2, 2}));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{kMinimumSizeMessage});

    p.Events = {{1, 1, 5}};
    platform::Recorder again;
    ForwardSimulation longer(p, PopulationOf({"1", "0", "1"}), 3);
    for (int g = 1; g <= 6; ++g)
        longer.NextGeneration();
    // Rounded ramp 3, 3, 2, 2, 1, 1: the two generations at 1 are raised, each with the message.
    EXPECT_EQ(longer.SizeHistory(), (std::vector<int64_t>{3, 3, 3, 2, 2, 2, 2}));
    EXPECT_EQ(again.messages, (std::vector<std::string>{kMinimumSizeMessage, kMinimumSizeMessage}));
    EXPECT_EQ(longer.PopulationSize(), 2);
}

// ---------------------------------------------------------------- reproduction and sites

TEST(SimSet, ReproductionFillsTheFirstDeadEntriesThenAppends)
{
    TSimSet set(PopulationOf({"100", "010", "001"}));
    // "001" is chosen three times, "100" once, "010" never: its entry takes the first copy.
    set.Reproduce({2, 2, 2, 0});
    EXPECT_EQ(set.Count(), 4);
    set.RemoveDead();
    EXPECT_EQ(Texts(set.ToPopulation()), (std::vector<std::string>{"100", "001", "001", "001"}));

    set.Reproduce({1});  // shrink to one: every other entry dies
    EXPECT_EQ(set.AliveCount(), 1);
    EXPECT_FALSE(set.Alive(0));
    set.RemoveDead();
    EXPECT_EQ(Texts(set.ToPopulation()), std::vector<std::string>{"001"});
}

TEST(SimSet, ReproductionOnlyCopiesParentsAndKeepsTheDrawnSize)
{
    SimulationRandom random(11);
    std::vector<std::string> start;
    for (int i = 0; i < 40; ++i) {
        std::string s(40, '0');
        s[static_cast<size_t>(i)] = '1';
        start.push_back(s);
    }
    TSimSet set(PopulationOf(start));
    std::vector<int> parents;
    for (int n : {40, 25, 60, 60, 3, 50}) {
        const TPopulation before = set.ToPopulation();
        DrawParents(random, set.Count(), n, parents);
        std::map<std::string, int> expected;
        for (int p : parents)
            ++expected[before.Members[static_cast<size_t>(p)].Sequence];
        set.Reproduce(parents);
        set.RemoveDead();
        EXPECT_EQ(set.Count(), n);
        std::map<std::string, int> got;
        for (const auto& s : Texts(set.ToPopulation()))
            ++got[s];
        EXPECT_EQ(got, expected);
    }
}

TEST(SimSet, NewSitesAndPruningFollowTheInfiniteSitesModel)
{
    TSimSet set(PopulationOf({"10", "10", "01", "00"}));
    set.AddSite(2);
    set.AddSite(2);
    set.AddSite(0);
    EXPECT_EQ(Texts(set.ToPopulation()), (std::vector<std::string>{"10001", "10000", "01110", "00000"}));
    set.Reproduce({0, 0, 3, 3});  // "01110" dies: its sites 2, 3 and 4 lose their only carrier
    set.RemoveDead();
    EXPECT_EQ(set.SiteCount(), 5) << "sites stay until they are pruned";
    set.RemoveUninformativeSites();
    EXPECT_EQ(Texts(set.ToPopulation()), (std::vector<std::string>{"11", "11", "00", "00"}));
    set.AddSite(3);
    EXPECT_EQ(Texts(set.ToPopulation()), (std::vector<std::string>{"110", "110", "000", "001"}));
}

// A literal transcription of one generation on texts, drawing the same random numbers in the same
// order: the fast representation must give exactly the same population.
struct ReferenceSimulation {
    SimulationParameters p;
    SimulationRandom random;
    std::vector<std::string> seq;
    int size = 0, base = 0;

    int SizeAt(int g)
    {
        for (const auto& e : p.Events)
            if (e.Start <= g && g <= e.Start + e.Duration) {
                if (g == e.Start)
                    base = size;
                int s = base + static_cast<int>(RoundHalfEven(
                                   (e.Size - base) *
                                   (std::sin((g - e.Start) * std::numbers::pi / e.Duration - std::numbers::pi / 2) + 1) /
                                   2));
                return std::max(s, 2);
            }
        const int64_t r = random.UniformInt(1, 8000 * p.Sigma);
        const double f = (r - 4000.0 * p.Sigma) / 1000.0;
        const int s = static_cast<int>(
            RoundHalfEven(size + p.MaxSizeChange * (f < 0 ? -1 : 1) * std::exp(-f * f / (2.0 * p.Sigma))));
        base = s;
        return std::max(s, 2);
    }

    void Generation(int g)
    {
        const int n = SizeAt(g);
        std::vector<int> parents;
        DrawParents(random, static_cast<int>(seq.size()), n, parents);
        std::vector<int> chosen(seq.size(), 0);
        for (int x : parents)
            ++chosen[static_cast<size_t>(x)];
        std::vector<bool> alive(seq.size());
        for (size_t i = 0; i < seq.size(); ++i)
            alive[i] = chosen[i] > 0;
        const size_t m = seq.size();
        for (size_t i = 0; i < m; ++i)
            for (int c = 1; c < chosen[i]; ++c) {
                auto dead = std::find(alive.begin(), alive.end(), false);
                if (dead != alive.end()) {
                    seq[static_cast<size_t>(dead - alive.begin())] = seq[i];
                    *dead = true;
                } else {
                    seq.push_back(seq[i]);
                    alive.push_back(true);
                }
            }
        std::vector<std::string> kept;
        for (size_t i = 0; i < seq.size(); ++i)
            if (alive[i])
                kept.push_back(seq[i]);
        seq = kept;
        size = n;
        std::vector<int> mutated;
        DrawMutations(random,
                      n, p.SequenceLength,
                      static_cast<double>(p.GenerationDuration) / p.SequenceLength / p.YearsPerMutation, mutated);
        for (int i : mutated)
            for (size_t j = 0; j < seq.size(); ++j)
                seq[j] += static_cast<int>(j) == i ? '1' : '0';
        if (g % p.RefreshInterval == 0) {
            std::string keep(seq.empty() ? 0 : seq[0].size(), 0);
            for (const auto& s : seq)
                for (size_t c = 0; c < s.size(); ++c)
                    keep[c] |= s[c] == '1';
            for (auto& s : seq) {
                std::string pruned;
                for (size_t c = 0; c < s.size(); ++c)
                    if (keep[c])
                        pruned += s[c];
                s = pruned;
            }
        }
    }
};

TEST(ForwardSimulation, MatchesTheLiteralProcedureOnTexts)
{
    platform::Recorder recorder;
    for (uint64_t seed : {1u, 2u, 3u}) {
        SimulationParameters p;
        p.SequenceLength = 20;
        p.YearsPerMutation = 400;
        p.GenerationDuration = 20 + static_cast<int>(seed);
        p.MaxSizeChange = 12;
        p.Sigma = static_cast<int>(seed);
        p.GenerationCount = 60;
        p.RefreshInterval = 4;
        p.Events = {{150, 20, 5}, {30, 40, 9}};
        const TPopulation start = PopulationOf({"100", "100", "010", "001", "000", "100", "010", "010"});
        ForwardSimulation sim(p, start, seed);
        ReferenceSimulation ref{p, SimulationRandom(seed), Texts(start), 8, 8};
        for (int g = 1; g <= p.GenerationCount; ++g) {
            sim.NextGeneration();
            ref.Generation(g);
            ASSERT_EQ(Texts(sim.SimSet().ToPopulation()), ref.seq) << "seed " << seed << " generation " << g;
        }
        EXPECT_GT(sim.MutationCount(), 20) << "the comparison must see mutations";
    }
}

TEST(ForwardSimulation, EverySiteIsCarriedAfterPruningAndTheDataStayCompatible)
{
    platform::Recorder recorder;
    SimulationParameters p;
    p.YearsPerMutation = 200;
    p.GenerationCount = 200;
    p.RefreshInterval = 10;
    p.MaxSizeChange = 20;
    GeneratedPopulationRequest request;
    request.Sequences = "300";
    TPopulation start;
    ASSERT_TRUE(GenerateStartPopulation(request, start));
    ForwardSimulation sim(p, start, 99);
    while (!sim.Finished()) {
        if (!sim.NextGeneration())
            continue;
        const TPopulation now = sim.SimSet().ToPopulation();
        std::vector<int> carriers(static_cast<size_t>(sim.SimSet().SiteCount()), 0);
        for (const auto& m : now.Members)
            for (size_t s = 0; s < m.Sequence.size(); ++s)
                carriers[s] += m.Sequence[s] == '1';
        for (int c : carriers)
            ASSERT_GT(c, 0);
        ASSERT_TRUE(PassesFourGameteTest(now)) << "infinite sites never create all four gametes";
    }
    EXPECT_GT(sim.SimSet().SiteCount(), 10);
    EXPECT_TRUE(recorder.messages.empty());
}

// ---------------------------------------------------------------- mutation rate

TEST(Mutation, MeanNewSitesPerGenerationIsIndividualsTimesDurationOverYears)
{
    struct Case {
        int n, length, duration, years, generations;
    };
    for (const Case& c : {Case{1000, 369, 20, 20180, 20000}, Case{500, 10, 40, 100, 2000}, Case{50, 999, 10, 999, 20000}}) {
        SimulationRandom random(5);
        const double rate = static_cast<double>(c.duration) / c.length / c.years;
        std::vector<int> mutated;
        int64_t total = 0;
        for (int g = 0; g < c.generations; ++g) {
            DrawMutations(random, c.n, c.length, rate, mutated);
            ASSERT_TRUE(std::is_sorted(mutated.begin(), mutated.end()));
            ASSERT_TRUE(mutated.empty() || (mutated.front() >= 0 && mutated.back() < c.n));
            total += static_cast<int64_t>(mutated.size());
        }
        const double expected = static_cast<double>(c.n) * c.duration / c.years;
        const double mean = static_cast<double>(total) / c.generations;
        // Within 5 %: a rate off by the sequence length, or G/Y taken the other way round, is far outside.
        EXPECT_NEAR(mean, expected, 0.05 * expected) << c.n << " " << c.length;
    }
}

TEST(Mutation, SeveralSitesOfOneIndividualFollowTheBinomialOfItsTrials)
{
    // One individual, three trials of probability 0.3 each: 0..3 sites with binomial probabilities.
    SimulationRandom random(8);
    std::vector<int> mutated;
    std::array<int, 4> histogram{};
    const int rounds = 200000;
    for (int r = 0; r < rounds; ++r) {
        DrawMutations(random, 1, 3, 0.3, mutated);
        ASSERT_LE(mutated.size(), 3u);
        ++histogram[mutated.size()];
    }
    const double expected[] = {0.343, 0.441, 0.189, 0.027};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(histogram[static_cast<size_t>(k)] / static_cast<double>(rounds), expected[k], 0.005) << k;
}

TEST(Mutation, WholeRunGainsTheExpectedNumberOfSites)
{
    platform::Recorder recorder;
    SimulationParameters p = QuietParameters(2000);
    p.YearsPerMutation = 1000;
    TPopulation start = PopulationOf(std::vector<std::string>(200, "1"));
    ForwardSimulation sim(p, start, 21);
    while (!sim.Finished())
        sim.NextGeneration();
    const double perGeneration = static_cast<double>(sim.MutationCount()) / 2000;
    EXPECT_NEAR(perGeneration, 200.0 * 20 / 1000, 0.2);
}

// ---------------------------------------------------------------- files and seeds

TEST(SimulationFile, RoundTripKeepsEveryIndividualAndAddsTheRoot)
{
    TempDir dir;
    const std::string path = dir.file("out.fsi");
    TSimSet set(PopulationOf({"110", "100", "110", "001"}));
    const auto saved = SavedHaplotypes(set);
    ASSERT_TRUE(WriteSimulationFile(path, saved));
    EXPECT_EQ(ReadFileBytes(path), "000;0\r\n110;2\r\n100;1\r\n001;1\r\n");
    platform::Recorder recorder;
    TPopulation back;
    ASSERT_TRUE(LoadStartPopulation(path, back));
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"000", "110", "110", "100", "001"}));

    // With carriers of the all-zero sequence the root line counts them, and nothing is added.
    TSimSet withRoot(back);
    ASSERT_TRUE(WriteSimulationFile(path, SavedHaplotypes(withRoot)));
    EXPECT_EQ(ReadFileBytes(path), "000;1\r\n110;2\r\n100;1\r\n001;1\r\n");
}

TEST(SimulationFile, SameSeedSameFileDifferentSeedDifferentFile)
{
    platform::Recorder recorder;
    SimulationParameters p;
    p.GenerationCount = 300;
    p.YearsPerMutation = 2000;
    p.Events = {{1500, 50, 10}, {600, 200, 20}};
    GeneratedPopulationRequest request;
    TPopulation start;
    ASSERT_TRUE(GenerateStartPopulation(request, start));
    TempDir dir;
    auto run = [&](uint64_t seed, const std::string& name) {
        ForwardSimulation sim(p, start, seed);
        while (!sim.Finished())
            sim.NextGeneration();
        EXPECT_TRUE(WriteSimulationFile(dir.file(name), SavedHaplotypes(sim.SimSet())));
        return ReadFileBytes(dir.file(name));
    };
    const std::string first = run(42, "a.fsi");
    EXPECT_EQ(run(42, "b.fsi"), first);
    EXPECT_NE(run(43, "c.fsi"), first);
    EXPECT_GT(first.size(), 100u);
}

TEST(SimulationFile, UnwritableTargetShowsAMessageAndLeavesNothing)
{
    platform::Recorder recorder;
    TempDir dir;
    EXPECT_FALSE(WriteSimulationFile(dir.file("missing/x.fsi"), {{"0", 1}}));
    EXPECT_NE(recorder.lastMessage().find("cannot be written"), std::string::npos);
}

TEST(SimulationRandomTest, UniformIntegersCoverTheirRangeEvenly)
{
    SimulationRandom random(3);
    std::array<int, 7> counts{};
    for (int i = 0; i < 70000; ++i) {
        const int64_t v = random.UniformInt(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        ++counts[static_cast<size_t>(v + 3)];
    }
    for (int c : counts)
        EXPECT_NEAR(c, 10000, 400);
    SimulationRandom a(9), b(9);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.Next(), b.Next());
}
