// Minimum spanning networks and statistical parsimony (TCS) networks: hand-checked networks for
// each rule, the engines against plain transcriptions on random data, and the result files as
// the drawing module and the MP sub-program read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "../bench/generator/SimulatedGenomes.h"
#include "CalcTestData.h"
#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/Minimum_spanning.h"
#include "calc/ParallelWork.h"
#include "calc/Statistical_parsimony.h"
#include "common/TestSupport.h"
#include "data/KeptAlignment.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "diagram/Dia_File.h"
#include "platform/Platform.h"

namespace {

Trdf_DataSet Data(const std::vector<std::string>& states, int weight = 10)
{
    Trdf_DataSet d;
    d.UseStateSets(NucleotideOrBinaryStateSets());
    for (size_t c = 0; c < states[0].size(); ++c) {
        Trdf_Character ch;
        ch.Name = std::to_string(c + 1);
        ch.Weight = weight;
        d.Characters.push_back(ch);
    }
    for (size_t t = 0; t < states.size(); ++t) {
        Trdf_Sequence s;
        s.Name = "T" + std::to_string(t + 1);
        s.States = states[t];
        d.Sequences.push_back(s);
    }
    return d;
}

using StatePair = std::pair<std::string, std::string>;

// The links of a network as pairs of the states of their ends (smaller first).
std::set<StatePair> LinkStates(const Trdf_DataSet& d, const std::vector<NetworkLink>& links)
{
    std::set<StatePair> out;
    for (const auto& l : links) {
        std::string a = d.Sequence(l.From).States, b = d.Sequence(l.To).States;
        out.insert(std::minmax(a, b));
    }
    return out;
}

std::set<std::pair<int, int>> Ends(const std::vector<NetworkLink>& links)
{
    std::set<std::pair<int, int>> out;
    for (const auto& l : links)
        out.insert({l.From, l.To});
    return out;
}

int Differences(const std::string& a, const std::string& b)
{
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        d += a[i] != b[i];
    return d;
}

std::vector<std::string> RandomHaplotypes(std::mt19937& rng, int taxa, int characters)
{
    auto number = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<std::string> list;
    std::string root(static_cast<size_t>(characters), 'A');
    for (int t = 0; t < taxa; ++t) {
        std::string s = t == 0 ? root : list[static_cast<size_t>(number(0, t - 1))];
        for (int m = number(1, 3); m > 0; --m)
            s[static_cast<size_t>(number(0, characters - 1))] = "ACGT"[number(0, 3)];
        list.push_back(s);
    }
    return list;
}

}  // namespace

// ---------------------------------------------------------------- minimum spanning network

TEST(MinimumSpanningNetwork, HandCheckedNetworks)
{
    platform::Recorder recorder;
    struct Case {
        const char* name;
        std::vector<std::string> states;
        int epsilon;
        std::set<std::pair<int, int>> links;
    };
    const std::vector<Case> cases = {
        // A square of one-step differences: all four links are in some shortest tree.
        {"square", {"AA", "AT", "TA", "TT"}, 0, {{1, 2}, {1, 3}, {2, 4}, {3, 4}}},
        // A chain 1-2-3 and the two-step pair 1-3: the pair only with epsilon of one weight.
        {"chain", {"AAA", "TAA", "TTA"}, 0, {{1, 2}, {2, 3}}},
        {"chain with epsilon", {"AAA", "TAA", "TTA"}, 10, {{1, 2}, {1, 3}, {2, 3}}},
        // Taxon 3 equals taxon 1: it takes no part, and keeps its position in the links.
        {"identical taxa", {"AAAA", "TAAA", "AAAA", "TTAA"}, 0, {{1, 2}, {2, 4}}},
        // A star around taxon 1 and a two-step pair 2-3 that no shortest tree needs.
        {"star", {"AAAA", "TAAA", "ATAA", "AATA"}, 0, {{1, 2}, {1, 3}, {1, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trdf_DataSet d = Data(c.states);
        MSNParameters p;
        p.Epsilon = c.epsilon;
        const MSNResult r = CalculateMinimumSpanningNetwork(d, p);
        ASSERT_EQ(r.Outcome, NetworkOutcome::Calculated);
        EXPECT_EQ(Ends(r.Links), c.links);
        EXPECT_EQ(d.SequenceCount(), static_cast<int>(c.states.size()));  // nothing inferred
    }
    Trdf_DataSet square = Data({"AA", "AT", "TA", "TT"});
    const MSNResult r = CalculateMinimumSpanningNetwork(square, {});
    for (const auto& l : r.Links)
        EXPECT_EQ(l.Status, LinkFound) << "every link of the square lies on its cycle";
}

TEST(MinimumSpanningNetwork, RefusesWhatMedianJoiningRefuses)
{
    platform::Recorder recorder;
    Trdf_DataSet two = Data({"AAA", "TAA", "AAA"});
    EXPECT_EQ(CalculateMinimumSpanningNetwork(two, {}).Outcome, NetworkOutcome::TooFewSequences);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0],
              "This file contains less than 3 different sequences. Return to Data Entry and add further sequences.");
    Trdf_DataSet heavy = Data({"AAA", "TAA", "TTA"}, 120);
    EXPECT_EQ(CalculateMinimumSpanningNetwork(heavy, {}).Outcome, NetworkOutcome::InvalidWeights);
}

// The union of all minimum spanning trees, found by listing every spanning tree; with epsilon,
// the relaxed rule read literally: a pair is linked unless a chain of steps all shorter than
// d - epsilon joins it, or d - epsilon is at most the smallest weight.
TEST(MinimumSpanningNetwork, MatchesEveryMinimumSpanningTreeOnRandomData)
{
    platform::Recorder recorder;
    std::mt19937 rng(2718);
    int compared = 0;
    for (int round = 0; round < 150; ++round) {
        const int characters = std::uniform_int_distribution<int>(3, 9)(rng);
        const auto states = RandomHaplotypes(rng, std::uniform_int_distribution<int>(3, 7)(rng), characters);
        std::vector<int> weights;
        for (int c = 0; c < characters; ++c)
            weights.push_back(round % 2 ? 10 : std::uniform_int_distribution<int>(1, 3)(rng) * 5);
        Trdf_DataSet d = Data(states);
        for (int c = 0; c < characters; ++c)
            d.Characters[static_cast<size_t>(c)].Weight = weights[static_cast<size_t>(c)];
        std::vector<std::string> distinct;
        std::vector<int> position;
        for (size_t t = 0; t < states.size(); ++t)
            if (std::find(distinct.begin(), distinct.end(), states[t]) == distinct.end()) {
                distinct.push_back(states[t]);
                position.push_back(static_cast<int>(t) + 1);
            }
        const size_t n = distinct.size();
        if (n < 3)
            continue;
        auto distance = [&](size_t a, size_t b) {
            int sum = 0;
            for (int c = 0; c < characters; ++c)
                if (distinct[a][static_cast<size_t>(c)] != distinct[b][static_cast<size_t>(c)])
                    sum += weights[static_cast<size_t>(c)];
            return sum;
        };
        std::vector<std::pair<size_t, size_t>> pairs;
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                pairs.push_back({a, b});
        const int epsilon = round % 3 == 0 ? 5 * std::uniform_int_distribution<int>(1, 3)(rng) : 0;
        std::set<std::pair<int, int>> expected;
        if (epsilon == 0) {
            // Every subset of n-1 pairs that connects all haplotypes is a spanning tree.
            int best = INT32_MAX;
            std::vector<std::vector<size_t>> minimal;
            std::vector<size_t> chosen;
            std::function<void(size_t)> choose = [&](size_t from) {
                if (chosen.size() == n - 1) {
                    std::vector<size_t> parent(n);
                    for (size_t i = 0; i < n; ++i)
                        parent[i] = i;
                    std::function<size_t(size_t)> root = [&](size_t x) { return parent[x] == x ? x : root(parent[x]); };
                    int length = 0;
                    for (size_t k : chosen) {
                        const size_t ra = root(pairs[k].first), rb = root(pairs[k].second);
                        if (ra == rb)
                            return;
                        parent[ra] = rb;
                        length += distance(pairs[k].first, pairs[k].second);
                    }
                    if (length < best) {
                        best = length;
                        minimal.clear();
                    }
                    if (length == best)
                        minimal.push_back(chosen);
                    return;
                }
                for (size_t k = from; k < pairs.size(); ++k) {
                    chosen.push_back(k);
                    choose(k + 1);
                    chosen.pop_back();
                }
            };
            choose(0);
            for (const auto& tree : minimal)
                for (size_t k : tree)
                    expected.insert({position[pairs[k].first], position[pairs[k].second]});
        } else {
            const int smallest = *std::min_element(weights.begin(), weights.end());
            for (const auto& [a, b] : pairs) {
                const int threshold = distance(a, b) - epsilon;
                std::vector<char> reached(n, 0);
                std::vector<size_t> queue{a};
                reached[a] = 1;
                for (size_t q = 0; q < queue.size(); ++q)
                    for (size_t y = 0; y < n; ++y)
                        if (!reached[y] && distance(queue[q], y) < threshold) {
                            reached[y] = 1;
                            queue.push_back(y);
                        }
                if (threshold <= smallest || !reached[b])
                    expected.insert({position[a], position[b]});
            }
        }
        MSNParameters p;
        p.Epsilon = epsilon;
        const MSNResult r = CalculateMinimumSpanningNetwork(d, p);
        ASSERT_EQ(r.Outcome, NetworkOutcome::Calculated);
        EXPECT_EQ(Ends(r.Links), expected) << "round " << round << " epsilon " << epsilon;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

// ---------------------------------------------------------------- statistical parsimony

// A FASTA alignment's minimum spanning, median-joining and parsimony networks from its translation in
// memory (rows made from the distinct sequences' differences, one at a time) are the networks
// of its data file read back: result files alike byte for byte, identical sequences
// (equivalent taxa), merged surveillance genomes, renamed taxa and taxa left out by the
// frequency criterion included; states other than A, C, G, T (replaced as ambiguous when
// read) keep the data file's way.
TEST(MinimumSpanningNetwork, FromTheTranslationInMemoryAsFromItsDataFile)
{
    TempDir dir;
    const std::string merged = dir.file("surveillance.fasta");
    {
        std::FILE* out = std::fopen(merged.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        simulated::WriteGenomes(out, translation::MergeIdenticalAbove + 500, 900, 600, 3);
        std::fclose(out);
    }
    const std::string ambiguous = dir.file("ambiguous.fasta");
    WriteFileBytes(ambiguous, ">a\nACGTACGTAC\n>b\nACGTACNTAC\n>c\nAAGTAC-TAG\n>d\nACCTACGTTG\n");
    struct Case {
        std::string fasta;
        bool inMemory;
        int epsilon;
        bool frequencyCriterion;
    };
    const Case cases[] = {{DataPath("modern/sc2_800.fasta.gz"), true, 0, false},
                          {DataPath("modern/sc2_800.fasta.gz"), true, 0, true},
                          {DataPath("modern/gisaid60.fasta"), true, 20, false},
                          {merged, true, 0, false},
                          {ambiguous, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fasta);
        platform::Recorder quiet;
        platform::CurrentHandlers().askYesNo = [](const std::string&, const std::string&) { return true; };
        const std::string fasta = dir.file(std::filesystem::path(c.fasta).filename().string());
        if (fasta != c.fasta)
            std::filesystem::copy_file(c.fasta, fasta, std::filesystem::copy_options::overwrite_existing);
        MSNParameters p;
        p.Epsilon = c.epsilon;

        KeptAlignment kept;
        Trdf_DataSet fromMemory;
        MJInput memoryInput;
        ASSERT_TRUE(LoadMedianJoiningData(fasta, fromMemory, memoryInput, MaxTaxaOfLargeAlignment, &kept));
        ASSERT_EQ(static_cast<bool>(memoryInput.Rows), c.inMemory);
        const TaxonRows* rows = memoryInput.Rows ? &memoryInput.Rows : nullptr;
        if (rows) {
            EXPECT_TRUE(fromMemory.Sequence(1).States.empty());  // nothing read back
        }
        const MSNResult a = CalculateMinimumSpanningNetwork(fromMemory, p, {}, rows);
        ASSERT_EQ(a.Outcome, NetworkOutcome::Calculated);

        Trdf_DataSet fromFile;
        MJInput fileInput;
        ASSERT_TRUE(LoadMedianJoiningData(memoryInput.DataFileName, fromFile, fileInput));
        const MSNResult b = CalculateMinimumSpanningNetwork(fromFile, p);
        ASSERT_EQ(b.Outcome, NetworkOutcome::Calculated);
        EXPECT_EQ(ResultFileLines(HaplotypeNetworkResultFile(fromMemory, a.Links, a.Epsilon, false, false, "/d.rdf", rows)),
                  ResultFileLines(HaplotypeNetworkResultFile(fromFile, b.Links, b.Epsilon, false, false, "/d.rdf")));
        EXPECT_GE(a.LinkCount(), 2);

        MJParameters mj;
        mj.Epsilon = c.epsilon;
        mj.FrequencyCriterion = c.frequencyCriterion;
        Trdf_DataSet mjFromMemory = fromMemory, mjFromFile;
        ASSERT_TRUE(LoadMedianJoiningData(memoryInput.DataFileName, mjFromFile, fileInput));
        const MJResult x = CalculateMedianJoining(mjFromMemory, mj, false, false, {}, MaxTaxaRead, {}, rows);
        const MJResult y = CalculateMedianJoining(mjFromFile, mj, false, false);
        ASSERT_EQ(x.Outcome, MJOutcome::Calculated);
        const TaxonRows networkRows = rows ? NetworkRows(mjFromMemory, x, *rows) : TaxonRows();
        EXPECT_EQ(ResultFileLines(MedianJoiningResultFile(mjFromMemory, x, mj, false, false, "/d.rdf",
                                                          rows ? &networkRows : nullptr)),
                  ResultFileLines(MedianJoiningResultFile(mjFromFile, y, mj, false, false, "/d.rdf")));

        TCSParameters tcs;
        tcs.Limited = c.frequencyCriterion;  // a connection limit in the second run of a set
        tcs.FixedSteps = 3;
        Trdf_DataSet tcsFromMemory = fromMemory, tcsFromFile;
        ASSERT_TRUE(LoadMedianJoiningData(memoryInput.DataFileName, tcsFromFile, fileInput));
        const TCSResult t = CalculateStatisticalParsimony(tcsFromMemory, tcs, false, false, {}, MaxTaxaRead, {}, rows);
        const TCSResult u = CalculateStatisticalParsimony(tcsFromFile, tcs, false, false);
        ASSERT_EQ(t.Outcome, NetworkOutcome::Calculated);
        const TaxonRows tcsRows = rows ? InferredAfterRows(tcsFromMemory, t.ObservedCount, *rows) : TaxonRows();
        EXPECT_EQ(ResultFileLines(HaplotypeNetworkResultFile(tcsFromMemory, t.Links, 0, false, false, "/d.rdf",
                                                             rows ? &tcsRows : nullptr)),
                  ResultFileLines(HaplotypeNetworkResultFile(tcsFromFile, u.Links, 0, false, false, "/d.rdf")));
    }
}

TEST(StatisticalParsimony, ProbabilityOfParsimony)
{
    // One difference: q is the mean of q (1-q)^(2m+1) ... , close to 1/(2m+3) for many sites.
    for (int sites : {300, 1000, 29000})
        EXPECT_NEAR(MultipleHitEstimate(1, sites, 3), 1.0 / (2.0 * (sites - 1) + 3), 0.02 / sites) << sites;
    // The limit is the last number of steps at or above the probability, and grows with the sites.
    int previous = 0;
    for (int sites : {50, 300, 965, 1701, 29000}) {
        SCOPED_TRACE(sites);
        const int limit = ParsimonyConnectionLimit(sites, 0.95, 3);
        EXPECT_GE(ParsimonyProbability(limit, sites, 3), 0.95);
        EXPECT_LT(ParsimonyProbability(limit + 1, sites, 3), 0.95);
        EXPECT_GE(limit, previous);
        previous = limit;
        EXPECT_LE(ParsimonyConnectionLimit(sites, 0.99, 3), limit);
    }
}

// The size of a network once its intermediates of degree two are joined into longer links:
// vertices, links and total mutations, the mutations counted from the states of the links' ends.
struct JoinedSize {
    int vertices = 0, links = 0, mutations = 0;
    bool operator==(const JoinedSize&) const = default;
};

JoinedSize JoinedFromStates(const Trdf_DataSet& d, const std::vector<NetworkLink>& links, int observed)
{
    std::map<int, int> degree;
    JoinedSize size;
    for (const auto& l : links) {
        ++degree[l.From];
        ++degree[l.To];
        size.mutations += Differences(d.Sequence(l.From).States, d.Sequence(l.To).States);
    }
    int degreeTwo = 0;
    for (const auto& [taxon, k] : degree)
        degreeTwo += taxon > observed && k == 2;
    size.vertices = static_cast<int>(degree.size()) - degreeTwo;
    size.links = static_cast<int>(links.size()) - degreeTwo;
    return size;
}

TEST(StatisticalParsimony, HandCheckedNetworks)
{
    platform::Recorder recorder;
    struct Case {
        const char* name;
        std::vector<std::string> states;
        int limit;  // 0: none
        std::set<StatePair> links;
        JoinedSize joined;
        int components;
    };
    const std::vector<Case> cases = {
        // A square of one-step differences: the pairs between two components all join in the
        // pass that joins them, so the fourth side closes the loop.
        {"loop kept", {"AA", "AT", "TA", "TT"}, 0, {{"AA", "AT"}, {"AA", "TA"}, {"AT", "TT"}, {"TA", "TT"}}, {4, 4, 4}, 1},
        // Three haplotypes: two two steps from the first, four from each other. The second path
        // starts at the first haplotype (a score of two exact pairs), not at the intermediate
        // of the first path, which would bring the other two closer than their distance.
        {"star of paths", {"AAAA", "TTAA", "AATT"}, 0,
         {{"AAAA", "TAAA"}, {"TAAA", "TTAA"}, {"AAAA", "AATA"}, {"AATA", "AATT"}}, {3, 2, 4}, 1},
        // Three haplotypes four steps from each other: the second path leaves the first one
        // halfway, where both pairs keep their distance; the middle becomes a vertex of degree 3.
        {"through the middle", {"AAAAAA", "TTTTAA", "TTAATT"}, 0,
         {{"AAAAAA", "TAAAAA"}, {"TAAAAA", "TTAAAA"}, {"TTAAAA", "TTATAA"}, {"TTATAA", "TTTTAA"},
          {"TTAAAA", "TTAAAT"}, {"TTAAAT", "TTAATT"}},
         {4, 3, 6}, 1},
        // Two clusters five steps apart: joined by their closest pair through four intermediates ...
        {"joined", {"AAAAAAAA", "TAAAAAAA", "TATTTTTA", "TTTTTTTA"}, 0,
         {{"AAAAAAAA", "TAAAAAAA"},
          {"TATTTTTA", "TTTTTTTA"},
          {"TAAAAAAA", "TATAAAAA"},
          {"TATAAAAA", "TATTAAAA"},
          {"TATTAAAA", "TATTTAAA"},
          {"TATTTAAA", "TATTTTAA"},
          {"TATTTTAA", "TATTTTTA"}},
         {4, 3, 7}, 1},
        // ... and left apart at a connection limit of three steps.
        {"beyond the limit", {"AAAAAAAA", "TAAAAAAA", "TATTTTTA", "TTTTTTTA"}, 3,
         {{"AAAAAAAA", "TAAAAAAA"}, {"TATTTTTA", "TTTTTTTA"}}, {4, 2, 2}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trdf_DataSet d = Data(c.states);
        TCSParameters p;
        p.Limited = c.limit > 0;
        p.FixedSteps = c.limit;
        const TCSResult r = CalculateStatisticalParsimony(d, p, false, false);
        ASSERT_EQ(r.Outcome, NetworkOutcome::Calculated);
        EXPECT_EQ(LinkStates(d, r.Links), c.links);
        EXPECT_EQ(r.Components, c.components);
        EXPECT_EQ(JoinedFromStates(d, r.Links, r.ObservedCount), c.joined);
        EXPECT_EQ((JoinedSize{r.JoinedVertices, r.JoinedLinks, static_cast<int>(r.Steps)}), c.joined);
        EXPECT_EQ(r.IntermediateCount, d.SequenceCount() - r.ObservedCount);
        for (int i = r.ObservedCount + 1; i <= d.SequenceCount(); ++i) {
            EXPECT_EQ(d.Sequence(i).Name.substr(0, 2), "mv");
            EXPECT_EQ(d.Sequence(i).Frequency, 0);
        }
    }
}

TEST(StatisticalParsimony, TaxonLimitLeavesNothingToWrite)
{
    platform::Recorder recorder;
    Trdf_DataSet d = Data({"AAAAAAAA", "TTTTAAAA", "AAAATTTT"});
    const TCSResult r = CalculateStatisticalParsimony(d, {}, false, false, {}, 5);
    EXPECT_EQ(r.Outcome, NetworkOutcome::TaxonLimit);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back(), "The maximum number of taxa is attained. Please contact Calbrook Technology for help.");

    // Copies of one haplotype are one node: 3 distinct haplotypes and 2 intermediates fit a
    // limit of 6, however many copies the data hold.
    Trdf_DataSet copies = Data({"AAAA", "AATT", "TTAA", "AAAA", "AAAA", "AAAA", "AAAA"});
    TCSParameters fourSteps;
    fourSteps.FixedSteps = 4;
    const TCSResult fits = CalculateStatisticalParsimony(copies, fourSteps, false, false, {}, 6);
    EXPECT_EQ(fits.Outcome, NetworkOutcome::Calculated);
    EXPECT_EQ(fits.IntermediateCount, 2);
}

namespace {

// The published program's rules read literally: vertices and one-step edges, all shortest
// paths recomputed (Floyd-Warshall) after every change of the graph, every candidate pair of
// vertices scored over every pair of sequences of the two components. Where that program stops
// with an error because the chosen pair is already joined more closely, nothing is added.
struct LiteralNetwork {
    size_t vertices = 0;
    std::vector<std::pair<size_t, size_t>> edges;
    int components = 0;
    JoinedSize joined;
    bool lastIntermediateBranches = false;  // the last intermediate made has degree 3 or more
};

LiteralNetwork LiteralParsimonyNetwork(const std::vector<std::string>& sequences, int limit)
{
    constexpr int None = 1 << 28;
    const size_t n = sequences.size();
    LiteralNetwork net;
    net.vertices = n;
    std::vector<int> component(n);
    for (size_t i = 0; i < n; ++i)
        component[i] = static_cast<int>(i);
    std::vector<int> path;
    auto shortestPaths = [&] {
        const size_t V = net.vertices;
        path.assign(V * V, None);
        for (size_t i = 0; i < V; ++i)
            path[i * V + i] = 0;
        for (const auto& [a, b] : net.edges)
            path[a * V + b] = path[b * V + a] = 1;
        for (size_t k = 0; k < V; ++k)
            for (size_t i = 0; i < V; ++i)
                for (size_t j = 0; j < V; ++j)
                    path[i * V + j] = std::min(path[i * V + j], path[i * V + k] + path[k * V + j]);
    };
    auto P = [&](size_t a, size_t b) { return path[a * net.vertices + b]; };
    auto D = [&](size_t a, size_t b) { return Differences(sequences[a], sequences[b]); };
    std::map<int, std::vector<std::pair<size_t, size_t>>> groups;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < i; ++j)
            groups[D(i, j)].push_back({j, i});
    while (!groups.empty() && (limit == 0 || groups.begin()->first <= limit)) {
        const int M = groups.begin()->first;
        const auto pairs = groups.begin()->second;
        groups.erase(groups.begin());
        int compA = -1, compB = -1;
        std::vector<std::pair<size_t, size_t>> others;
        for (auto [u, v] : pairs) {
            int cu = component[u], cv = component[v];
            if (cu == cv)
                continue;
            if (cu > cv) {
                std::swap(cu, cv);
                std::swap(u, v);
            }
            if (compA < 0) {
                compA = cu;
                compB = cv;
            }
            if (cu != compA || cv != compB) {
                others.push_back({u, v});
                continue;
            }
            if (M == 1) {
                net.edges.push_back({u, v});
                continue;
            }
            shortestPaths();
            int64_t best = static_cast<int64_t>(INT32_MIN) + 1;
            int length = M;
            size_t bx = u, by = v;
            for (size_t x = 0; x < net.vertices; ++x) {
                if ((component[x] != cu && component[x] >= 0) || P(u, x) >= M)
                    continue;
                for (size_t y = 0; y < net.vertices; ++y) {
                    if ((component[y] != cv && component[y] >= 0) || P(v, y) + P(u, x) >= M)
                        continue;
                    const int dP = M - P(v, y) - P(u, x);
                    int64_t score = 0;
                    for (size_t s = 0; s < n && score != INT64_MIN; ++s)
                        for (size_t t = 0; t < n && component[s] == cu; ++t) {
                            if (component[t] != cv)
                                continue;
                            const int total = dP + P(x, s) + P(y, t);
                            if (total == D(s, t))
                                score += 20;
                            else if (total > D(s, t))
                                score -= 5;
                            else if (total < M) {
                                score = INT64_MIN;
                                break;
                            } else
                                score -= 10;
                        }
                    if (score > best || (score == best && dP < length)) {
                        best = score;
                        length = dP;
                        bx = x;
                        by = y;
                    }
                }
            }
            if (P(bx, by) <= length)
                continue;
            size_t at = bx;
            for (int i = 1; i < length; ++i) {
                component.push_back(-1);
                net.edges.push_back({at, net.vertices});
                at = net.vertices++;
            }
            net.edges.push_back({at, by});
        }
        if (compA >= 0) {
            for (int& c : component) {
                if (c < 0 || c == compB)
                    c = compA;
                else if (c > compB)
                    --c;
            }
        }
        if (!others.empty())
            groups[M] = others;
    }
    std::set<int> distinctComponents(component.begin(), component.begin() + static_cast<std::ptrdiff_t>(n));
    net.components = static_cast<int>(distinctComponents.size());

    // Intermediates of degree two joined into longer links, as the published program does.
    std::vector<std::vector<std::pair<size_t, int>>> incident(net.vertices);
    for (const auto& [a, b] : net.edges) {
        incident[a].push_back({b, 1});
        incident[b].push_back({a, 1});
    }
    net.lastIntermediateBranches = net.vertices > n && incident.back().size() >= 3;
    std::vector<char> removed(net.vertices, 0);
    for (size_t x = n; x < net.vertices; ++x) {
        if (incident[x].size() != 2)
            continue;
        const auto [a, wa] = incident[x][0];
        const auto [b, wb] = incident[x][1];
        for (auto [end, other] : {std::pair{a, b}, std::pair{b, a}})
            for (auto& e : incident[end])
                if (e.first == x)
                    e = {other, wa + wb};
        removed[x] = 1;
    }
    for (size_t x = 0; x < net.vertices; ++x) {
        if (removed[x])
            continue;
        ++net.joined.vertices;
        for (const auto& [y, w] : incident[x])
            if (y > x) {
                ++net.joined.links;
                net.joined.mutations += w;
            }
    }
    return net;
}

}  // namespace

TEST(StatisticalParsimony, MatchesLiteralRulesOnRandomData)
{
    platform::Recorder recorder;
    std::mt19937 rng(4242);
    int compared = 0, branching = 0, withIdentical = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Mostly small sets, where ties abound; every twentieth a larger one, where the score has
        // many candidates to weigh.
        const bool large = round % 20 == 19;
        const int characters = std::uniform_int_distribution<int>(4, large ? 30 : 16)(rng);
        const auto states =
            RandomHaplotypes(rng, std::uniform_int_distribution<int>(large ? 20 : 3, large ? 40 : 12)(rng), characters);
        std::vector<std::string> distinct;
        std::vector<int> position;  // of each distinct sequence's first taxon
        for (size_t t = 0; t < states.size(); ++t)
            if (std::find(distinct.begin(), distinct.end(), states[t]) == distinct.end()) {
                distinct.push_back(states[t]);
                position.push_back(static_cast<int>(t) + 1);
            }
        if (distinct.size() < 3)
            continue;
        TCSParameters p;
        if (round % 3 == 2) {
            p.Limited = true;
            p.FixedSteps = std::uniform_int_distribution<int>(1, 4)(rng);
        }
        Trdf_DataSet d = Data(states);
        const TCSResult r = CalculateStatisticalParsimony(d, p, false, false);
        ASSERT_EQ(r.Outcome, NetworkOutcome::Calculated);
        const LiteralNetwork literal = LiteralParsimonyNetwork(distinct, p.Limited ? p.FixedSteps : 0);
        auto taxon = [&](size_t vertex) {
            return vertex < distinct.size() ? position[vertex]
                                            : r.ObservedCount + static_cast<int>(vertex - distinct.size()) + 1;
        };
        std::set<std::pair<int, int>> expected;
        for (const auto& [a, b] : literal.edges)
            expected.insert(std::minmax(taxon(a), taxon(b)));
        EXPECT_EQ(Ends(r.Links), expected);
        EXPECT_EQ(r.IntermediateCount, static_cast<int>(literal.vertices - distinct.size()));
        EXPECT_EQ(r.Components, literal.components);
        EXPECT_EQ((JoinedSize{r.JoinedVertices, r.JoinedLinks, static_cast<int>(r.Steps)}), literal.joined);
        ++compared;
        branching += literal.lastIntermediateBranches;
        withIdentical += distinct.size() < states.size();
        if (HasFailure())
            return;
    }
    EXPECT_GT(compared, 200);
    // The sets include ones whose last intermediate has degree 3, and ones with identical sequences.
    EXPECT_GT(branching, 0);
    EXPECT_GT(withIdentical, 0);
}

// The pairs are gathered a few distances at a time within a budget: a budget of one pair narrows
// every gathering to one distance, after a refused try wherever two distances have more. The
// sweeps, the scores and the labelling of intermediates are split over the threads. The network,
// its intermediates' states included, must depend on neither.
TEST(StatisticalParsimony, SameNetworkWhateverThePairBudgetOrTheThreads)
{
    platform::Recorder recorder;
    std::mt19937 rng(977);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const unsigned threads = WorkerCount();
    struct Run {
        size_t pairBudget;
        unsigned threads;
        SpanningDistances distances;
    };
    // A budget of 0 is the default; the first run is the reference. Distances by packed rows
    // and by lists of differences give the same network.
    const auto packed = SpanningDistances::Packed, sparse = SpanningDistances::Sparse;
    const std::vector<Run> runs = {{0, threads, packed}, {1, threads, packed}, {0, 1, packed}, {0, 3, packed},
                                   {1, 2, packed},       {0, threads, sparse}, {1, 3, sparse}, {0, 1, sparse}};
    int compared = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Larger sets too: a gathering stops part way once it exceeds the budget, and what it
        // found so far must not be taken for the whole; rows and candidates then fill several
        // pieces of work.
        const auto states = RandomHaplotypes(rng, round % 4 < 2 ? uniform(8, 30) : uniform(40, 90), uniform(6, 24));
        TCSParameters p;
        if (round % 2) {
            p.Limited = true;
            p.FixedSteps = uniform(2, 5);
        }
        std::vector<Trdf_DataSet> sets;
        std::vector<TCSResult> results;
        for (const Run& run : runs) {
            SetWorkerCount(run.threads);
            TCSResources resources;
            resources.PairBudget = run.pairBudget;
            resources.Distances = run.distances;
            sets.push_back(Data(states));
            results.push_back(CalculateStatisticalParsimony(sets.back(), p, false, false, {}, MaxTaxaRead, resources));
        }
        SetWorkerCount(threads);
        const TCSResult& a = results[0];
        const Trdf_DataSet& wide = sets[0];
        for (size_t k = 1; k < runs.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "budget " << runs[k].pairBudget << ", threads " << runs[k].threads
                                            << (runs[k].distances == sparse ? ", sparse" : ""));
            const TCSResult& b = results[k];
            const Trdf_DataSet& narrow = sets[k];
            ASSERT_EQ(a.Outcome, b.Outcome);
            if (a.Outcome != NetworkOutcome::Calculated)
                continue;
            ++compared;
            EXPECT_EQ(Ends(a.Links), Ends(b.Links));
            EXPECT_EQ(a.Components, b.Components);
            ASSERT_EQ(wide.SequenceCount(), narrow.SequenceCount());
            for (int t = 1; t <= wide.SequenceCount(); ++t)
                EXPECT_EQ(wide.Sequence(t).States, narrow.Sequence(t).States) << t;
        }
    }
    EXPECT_GT(compared, 120);
}

// The random sets above fit in one piece of most steps; the shared sets split the pass tables,
// the scores and the labelling of intermediates into many.
TEST(StatisticalParsimony, SameNetworkWhateverTheThreadsOnSharedSets)
{
    platform::Recorder recorder;
    recorder.defaultAnswer = true;
    TempDir dir;
    const unsigned threads = WorkerCount();
    for (const std::string name : {"sim/sim_medium.rdf", "modern/sc2_800.fasta.gz"}) {
        SCOPED_TRACE(name);
        const std::string file = SharedSetDataFile(name, dir);
        ASSERT_FALSE(file.empty());
        std::vector<Trdf_DataSet> sets;
        std::vector<TCSResult> results;
        for (unsigned count : {threads, 1u, 3u}) {
            SetWorkerCount(count);
            sets.emplace_back();
            MJInput input;
            ASSERT_TRUE(LoadMedianJoiningData(file, sets.back(), input));
            results.push_back(CalculateStatisticalParsimony(sets.back(), {}, input.BinaryData, input.AminoData));
            ASSERT_EQ(results.back().Outcome, NetworkOutcome::Calculated);
        }
        SetWorkerCount(threads);
        ASSERT_GT(results[0].IntermediateCount, 100);
        for (size_t k = 1; k < results.size(); ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(Ends(results[k].Links), Ends(results[0].Links));
            ASSERT_EQ(sets[k].SequenceCount(), sets[0].SequenceCount());
            for (int t = 1; t <= sets[0].SequenceCount(); ++t)
                EXPECT_EQ(sets[k].Sequence(t).States, sets[0].Sequence(t).States) << t;
        }
    }
}

// A table that would not fit in the memory allowed (the distances between the two components a
// pass joins; the pairs of one distance) stops the calculation with a message, the data set as it
// came and nothing to write.
TEST(StatisticalParsimony, TableBeyondTheMemoryLeavesTheDataAsTheyWere)
{
    struct Case {
        const char* what;
        size_t pairBudget;
    };
    for (const Case c : {Case{"distances of two components", 0}, Case{"pairs of one distance", 1}}) {
        SCOPED_TRACE(c.what);
        platform::Recorder recorder;
        Trdf_DataSet d = Data({"AAAAAAAA", "TTTTAAAA", "AAAATTTT"});
        const std::vector<Trdf_Sequence> before = d.Sequences;
        TCSResources resources;
        resources.TableBytes = 1;
        resources.PairBudget = c.pairBudget;
        const TCSResult r = CalculateStatisticalParsimony(d, {}, false, false, {}, MaxTaxaRead, resources);
        EXPECT_EQ(r.Outcome, NetworkOutcome::TooLarge);
        EXPECT_TRUE(r.Links.empty());
        ASSERT_EQ(d.SequenceCount(), static_cast<int>(before.size()));
        for (size_t t = 0; t < before.size(); ++t)
            EXPECT_EQ(d.Sequences[t].States, before[t].States);
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back(), TCSMemoryMessage);
    }
}

// The published program's counts (vertices, links, total steps once intermediates of degree two
// are joined) on shared sets reduced to the columns where every sequence has A, C, G or T, one
// FASTA record per individual, as users compare them.
TEST(StatisticalParsimony, CountsOfThePublishedProgramOnSharedSets)
{
    struct Case {
        const char* set;
        JoinedSize joined;
    };
    const std::vector<Case> cases = {
        {"real/woodmouse_cytb.rdf", {28, 30, 67}},
        {"real/usflu_H3N2_HA.rdf", {112, 115, 396}},
        {"sim/sim_small.rdf", {67, 69, 118}},
    };
    TempDir dir;
    platform::Recorder recorder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        Trdf_DataSet original;
        original.UseStateSets(NucleotideOrBinaryStateSets());
        bool failed = false;
        original.ReadFromFile(DataPath(c.set), failed, "test", false);
        ASSERT_FALSE(failed);
        std::vector<size_t> kept;
        for (size_t col = 0; col < static_cast<size_t>(original.CharacterCount()); ++col) {
            bool plain = true;
            for (const auto& t : original.Sequences)
                plain = plain && std::string("ACGT").find(t.States[col]) != std::string::npos;
            if (plain)
                kept.push_back(col);
        }
        const std::string fasta = dir.file(std::filesystem::path(c.set).stem().string() + ".fas");
        {
            std::ofstream out(fasta);
            for (const auto& t : original.Sequences)
                for (int copy = 1; copy <= std::max(1, t.Frequency); ++copy) {
                    out << ">" << t.Name << "_" << copy << "\n";
                    for (size_t col : kept)
                        out << t.States[col];
                    out << "\n";
                }
        }
        const std::string result = dir.file("tcs.out");
        const CommandResult r = RunCommand("'" + CliPath() + "' tcs '" + fasta + "' -o '" + result + "' --yes");
        ASSERT_EQ(r.status, 0) << r.err;
        JoinedSize joined;
        int intermediates = 0, networks = 0;
        const size_t at = r.err.find("tessara-cli: ");
        ASSERT_NE(at, std::string::npos) << r.err;
        ASSERT_EQ(std::sscanf(r.err.c_str() + at,
                              "tessara-cli: %d intermediate sequences; %d network; with intermediates of degree two "
                              "joined %d vertices, %d links, %d steps",
                              &intermediates, &networks, &joined.vertices, &joined.links, &joined.mutations),
                  5)
            << r.err;
        EXPECT_EQ(joined, c.joined);
        EXPECT_EQ(networks, 1);

        // The file holds the network with its one-step links, every link carrying a change.
        TNetwork_Diagramm diagram;
        diagram.LoadResultFile(result);
        EXPECT_EQ(diagram.LinkCount(), joined.mutations);
        int medians = 0;
        for (int i = 1; i <= diagram.TaxonCount(); ++i)
            medians += diagram.IsMedianVector(i);
        EXPECT_EQ(medians, intermediates);
        int withoutChange = 0;
        for (const auto& line : FileLines(result))
            if (line.rfind("Link", 0) == 0) {
                const size_t mutations = line.find("mutations at");
                withoutChange += mutations == std::string::npos ||
                                 line.find_first_of("0123456789", mutations) == std::string::npos;
            }
        EXPECT_EQ(withoutChange, 0);
    }
}

TEST(StatisticalParsimony, OneAndTwoHaplotypesAreRefused)
{
    platform::Recorder recorder;
    for (const std::vector<std::string>& states :
         {std::vector<std::string>{"ACGT", "ACGT", "ACGT"}, std::vector<std::string>{"ACGT", "ACGA", "ACGT"}}) {
        Trdf_DataSet d = Data(states);
        const TCSResult r = CalculateStatisticalParsimony(d, {}, false, false);
        EXPECT_EQ(r.Outcome, NetworkOutcome::TooFewSequences);
        EXPECT_TRUE(r.Links.empty());
        EXPECT_EQ(d.SequenceCount(), 3);  // nothing appended
    }
}

// ---------------------------------------------------------------- result files as read

TEST(HaplotypeNetworkFiles, ReadByTheDrawingModuleAndTheMPSubProgram)
{
    TempDir dir;
    const std::string input = dir.file("woodmouse.rdf");
    std::filesystem::copy_file(DataPath("real/woodmouse_cytb.rdf"), input);
    const std::string kestrum = (std::filesystem::path(CliPath()).parent_path() / "kestrum").string();
    for (const char* command : {"msn", "msn --epsilon 20", "tcs", "tcs --steps 30", "tcs --connect"}) {
        SCOPED_TRACE(command);
        const std::string out = dir.file("network.out");
        std::filesystem::remove(out);
        const CommandResult r =
            RunCommand("'" + CliPath() + "' " + command + " '" + input + "' -o '" + out + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out + "\n");
        const auto lines = FileLines(out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("Results of file " + AbsolutePath(input) + " with Epsilon=", 0), 0u) << lines[0];
        size_t linkLines = 0, inferred = 0;
        for (const auto& l : lines) {
            linkLines += l.rfind("Link", 0) == 0;
            inferred += l.rfind("Frequ. of taxon   mv", 0) == 0;
        }

        platform::Recorder recorder;
        TNetwork_Diagramm diagram;
        diagram.LoadResultFile(out);
        EXPECT_EQ(diagram.LinkCount(), static_cast<int>(linkLines));
        EXPECT_EQ(diagram.TaxonCount(), 15 + static_cast<int>(inferred));  // the 15 distinct mice
        int medians = 0;
        for (int i = 1; i <= diagram.TaxonCount(); ++i)
            medians += diagram.IsMedianVector(i);
        EXPECT_EQ(medians, static_cast<int>(inferred));
        if (std::string(command).rfind("msn", 0) == 0)
            EXPECT_EQ(inferred, 0u);
        else
            EXPECT_GT(inferred, 0u);

        const CommandResult mp = RunCommand("'" + kestrum + "' '" + out + "' 1 '" + dir.file("n.sto") + "' '" +
                                            dir.file("n.log") + "'");
        EXPECT_EQ(mp.status, 0) << mp.err;
        TNetwork_Diagramm steiner;
        steiner.LoadSteinerFile(dir.file("n.sto"));
        EXPECT_GT(steiner.LinkCount(), 0);
    }
}

TEST(HaplotypeNetworkFiles, CommandLineRefusals)
{
    TempDir dir;
    const std::string cli = "'" + CliPath() + "' ";
    const std::string two = WriteTestRdf(dir, "two.rdf", {{"A", "AAC"}, {"B", "AAG"}});
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"tcs '" + two + "' --steps 3 --probability 0.9", 2, "--probability and --steps exclude each other"},
        {"tcs '" + two + "' --probability 1.5", 2, "--probability must be a number from 0.5 to 0.999"},
        {"tcs '" + two + "' --connect --steps 3", 2, "--connect and a connection limit exclude each other"},
        {"msn '" + two + "' --epsilon 300", 2, "--epsilon must be a whole number from 0 to 255"},
        {"msn", 2, "no input file given"},
        {"msn '" + dir.file("missing.rdf") + "'", 1, "does not exist"},
        {"tcs '" + two + "'", 1, "This file contains less than 3 different sequences."},
        {"msn '" + two + "'", 1, "This file contains less than 3 different sequences."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult r = RunCommand(cli + c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(FileExists(dir.file("two.out")));
    for (const char* command : {"msn --help", "tcs --help"}) {
        const CommandResult help = RunCommand(cli + command);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("usage: tessara-cli ", 0), 0u);
    }
}
