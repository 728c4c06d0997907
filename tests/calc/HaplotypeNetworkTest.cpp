// Minimum spanning networks and statistical parsimony (TCS) networks: hand-checked networks for
// each rule, the engines against plain transcriptions on random data, and the result files as
// the drawing module and the MP sub-program read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "CalcTestData.h"
#include "calc/Minimum_spanning.h"
#include "calc/Statistical_parsimony.h"
#include "common/TestSupport.h"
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

TEST(StatisticalParsimony, HandCheckedNetworks)
{
    platform::Recorder recorder;
    struct Case {
        const char* name;
        std::vector<std::string> states;
        TCSParameters parameters;
        std::set<StatePair> links;
        int components;
    };
    TCSParameters fixed3;
    fixed3.FixedSteps = 3;
    TCSParameters connect = fixed3;
    connect.ConnectComponents = true;
    const std::vector<Case> cases = {
        // A square of one-step differences stays a loop.
        {"loop kept", {"AA", "AT", "TA", "TT"}, fixed3, {{"AA", "AT"}, {"AA", "TA"}, {"AT", "TT"}, {"TA", "TT"}}, 1},
        // Three haplotypes two steps apart around one unsampled haplotype: the paths of the
        // later pairs run through the intermediate of the first.
        {"shared intermediate", {"AAAA", "TTAA", "TATA"}, fixed3,
         {{"AAAA", "TAAA"}, {"TAAA", "TTAA"}, {"TAAA", "TATA"}}, 1},
        // 1-3 (three steps) runs through the observed haplotype 2: no link of its own.
        {"observed in between", {"AAAA", "TTAA", "TTTA"}, fixed3,
         {{"AAAA", "TAAA"}, {"TAAA", "TTAA"}, {"TTAA", "TTTA"}}, 1},
        // Two clusters six steps apart stay apart at a limit of three steps ...
        {"beyond the limit", {"AAAAAAAA", "TAAAAAAA", "TATTTTTA", "TTTTTTTA"}, fixed3,
         {{"AAAAAAAA", "TAAAAAAA"}, {"TATTTTTA", "TTTTTTTA"}}, 2},
        // ... and are joined by their closest pair when asked to.
        {"connected", {"AAAAAAAA", "TAAAAAAA", "TATTTTTA", "TTTTTTTA"}, connect,
         {{"AAAAAAAA", "TAAAAAAA"},
          {"TATTTTTA", "TTTTTTTA"},
          {"TAAAAAAA", "TATAAAAA"},
          {"TATAAAAA", "TATTAAAA"},
          {"TATTAAAA", "TATTTAAA"},
          {"TATTTAAA", "TATTTTAA"},
          {"TATTTTAA", "TATTTTTA"}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Trdf_DataSet d = Data(c.states);
        const TCSResult r = CalculateStatisticalParsimony(d, c.parameters, false, false);
        ASSERT_EQ(r.Outcome, NetworkOutcome::Calculated);
        EXPECT_EQ(LinkStates(d, r.Links), c.links);
        EXPECT_EQ(r.Components, c.components);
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
    TCSParameters p;
    p.FixedSteps = 8;
    const TCSResult r = CalculateStatisticalParsimony(d, p, false, false, {}, 5);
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

// The rules of the statistical parsimony network, read literally on whole state texts: network
// distances by a search over all links, the paths by scanning every node.
struct LiteralNetwork {
    std::vector<std::string> nodes;
    std::set<std::pair<size_t, size_t>> links;
};

LiteralNetwork LiteralParsimonyNetwork(const std::vector<std::string>& distinct, int limit, bool connect)
{
    LiteralNetwork net;
    net.nodes = distinct;
    const size_t n = distinct.size();
    auto networkDistance = [&](size_t from, size_t to) {
        std::vector<int> dist(net.nodes.size(), INT32_MAX);
        std::vector<size_t> queue{from};
        dist[from] = 0;
        for (size_t q = 0; q < queue.size(); ++q)
            for (const auto& [a, b] : net.links)
                for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}})
                    if (x == queue[q] && dist[y] == INT32_MAX) {
                        dist[y] = dist[x] + 1;
                        queue.push_back(y);
                    }
        return dist[to];
    };
    auto addPath = [&](size_t u, size_t v) {
        // Copies: adding intermediates to the node list moves its strings.
        std::string current = net.nodes[u];
        const std::string target = net.nodes[v];
        size_t at = u;
        while (Differences(current, target) > 1) {
            // The nearest existing node on a shortest way to v, first in node order.
            size_t via = SIZE_MAX;
            for (size_t x = 0; x < net.nodes.size(); ++x) {
                const int dx = Differences(current, net.nodes[x]);
                if (x != v && dx > 0 && dx + Differences(net.nodes[x], target) == Differences(current, target) &&
                    (via == SIZE_MAX || dx < Differences(current, net.nodes[via])))
                    via = x;
            }
            const std::string towards = via == SIZE_MAX ? target : net.nodes[via];
            for (size_t c = 0; c < current.size() && Differences(current, target) > 1; ++c) {
                if (current[c] == towards[c])
                    continue;
                current[c] = towards[c];
                auto found = std::find(net.nodes.begin(), net.nodes.end(), current);
                const size_t next = static_cast<size_t>(found - net.nodes.begin());
                if (found == net.nodes.end())
                    net.nodes.push_back(current);
                net.links.insert(std::minmax(at, next));
                at = next;
            }
        }
        net.links.insert(std::minmax(at, v));
    };
    std::vector<size_t> component(n);
    for (size_t i = 0; i < n; ++i)
        component[i] = i;
    for (int M = 1;; ++M) {
        const bool beyond = M > limit;
        if (beyond && (!connect || std::all_of(component.begin(), component.end(), [&](size_t c) { return c == component[0]; })))
            break;
        std::vector<std::pair<size_t, size_t>> level;
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                if (Differences(distinct[a], distinct[b]) == M && (!beyond || component[a] != component[b]))
                    level.push_back({a, b});
        for (const auto& [a, b] : level)
            if (networkDistance(a, b) > M)
                addPath(a, b);
        for (const auto& [a, b] : level) {
            const size_t from = component[b], to = component[a];
            for (auto& c : component)
                if (c == from)
                    c = to;
        }
        if (M > 64)
            break;
    }
    return net;
}

}  // namespace

TEST(StatisticalParsimony, MatchesLiteralRulesOnRandomData)
{
    platform::Recorder recorder;
    std::mt19937 rng(4242);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const int characters = std::uniform_int_distribution<int>(4, 12)(rng);
        auto states = RandomHaplotypes(rng, std::uniform_int_distribution<int>(3, 9)(rng), characters);
        std::vector<std::string> distinct;
        for (const auto& s : states)
            if (std::find(distinct.begin(), distinct.end(), s) == distinct.end())
                distinct.push_back(s);
        if (distinct.size() < 3)
            continue;
        TCSParameters p;
        p.FixedSteps = std::uniform_int_distribution<int>(1, 4)(rng);
        p.ConnectComponents = round % 2 == 1;
        Trdf_DataSet d = Data(states);
        const TCSResult r = CalculateStatisticalParsimony(d, p, false, false);
        ASSERT_EQ(r.Outcome, NetworkOutcome::Calculated);
        const LiteralNetwork literal = LiteralParsimonyNetwork(distinct, p.FixedSteps, p.ConnectComponents);
        std::set<StatePair> expected;
        for (const auto& [a, b] : literal.links)
            expected.insert(std::minmax(literal.nodes[a], literal.nodes[b]));
        EXPECT_EQ(LinkStates(d, r.Links), expected);
        EXPECT_EQ(r.IntermediateCount, static_cast<int>(literal.nodes.size() - distinct.size()));
        if (HasFailure())
            return;
    }
}

// ---------------------------------------------------------------- result files as read

TEST(HaplotypeNetworkFiles, ReadByTheDrawingModuleAndTheMPSubProgram)
{
    TempDir dir;
    const std::string input = dir.file("woodmouse.rdf");
    std::filesystem::copy_file(DataPath("real/woodmouse_cytb.rdf"), input);
    const std::string kestrum = (std::filesystem::path(CliPath()).parent_path() / "kestrum").string();
    for (const char* command : {"msn", "msn --epsilon 20", "tcs", "tcs --steps 6 --connect"}) {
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
