// The bit-packed median network generation and the spanning-link computation against plain
// transcriptions of the procedures they replace, on many random data sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calc/CalcTestData.h"
#include "calc/MedianNetworkGeneration.h"
#include "calc/Reduced_median.h"
#include "platform/Platform.h"
#include "calc/MinimumSpanningLinks.h"

namespace {

PackedRows Pack(const std::vector<std::string>& sequences)
{
    PackedRows rows(sequences.empty() ? 0 : sequences[0].size());
    for (const auto& s : sequences) {
        const size_t r = rows.addRow();
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == '1')
                rows.setBit(r, i);
    }
    return rows;
}

std::vector<std::string> Unpack(const PackedRows& rows)
{
    std::vector<std::string> result;
    for (size_t r = 0; r < rows.rowCount(); ++r) {
        std::string s;
        for (size_t i = 0; i < rows.bitCount; ++i)
            s += rows.bit(r, i) ? '1' : '0';
        result.push_back(s);
    }
    return result;
}

// Character by character on texts: start with "0" and "1"; a node may take x at s when every
// earlier state of it occurs together with x in some taxon; a node taking both is copied
// behind the nodes present before that character.
std::vector<std::string> TranscribedGeneration(const std::vector<std::string>& taxa)
{
    const size_t m = taxa[0].size();
    std::vector<std::string> nodes{"0", "1"};
    for (size_t s = 1; s < m; ++s) {
        auto mayTake = [&](const std::string& v, char x) {
            for (size_t i = 0; i < s; ++i) {
                bool found = false;
                for (const auto& t : taxa)
                    found = found || (t[s] == x && t[i] == v[i]);
                if (!found)
                    return false;
            }
            return true;
        };
        std::vector<std::string> kept, copies;
        for (const auto& v : nodes) {
            const bool t0 = mayTake(v, '0'), t1 = mayTake(v, '1');
            if (t0)
                kept.push_back(v + '0');
            if (t1 && !t0)
                kept.push_back(v + '1');
            if (t1 && t0)
                copies.push_back(v + '1');
        }
        nodes = kept;
        nodes.insert(nodes.end(), copies.begin(), copies.end());
    }
    return nodes;
}

int Distance(const std::string& a, const std::string& b, const std::vector<int>& w)
{
    int d = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            d += w[i];
    return d;
}

// The link test as a queue search: a pair at distance d is linked unless a chain of other
// nodes with every step shorter than d joins it. The first pass gives up once the queue holds
// more than a third of the nodes and the search restarts from the other end without bound.
bool TranscribedLinkTest(const std::vector<std::string>& nodes, const std::vector<int>& w, int minWeight, int a, int b)
{
    const int d = Distance(nodes[size_t(a)], nodes[size_t(b)], w);
    if (d <= minWeight)
        return true;
    auto ones = [&](int x) { return std::count(nodes[size_t(x)].begin(), nodes[size_t(x)].end(), '1'); };
    int start = a, target = b;
    if (nodes.size() > 100 && ones(b) > ones(a))
        std::swap(start, target);
    for (int pass = 1; pass <= 2; ++pass) {
        std::vector<int> queue{start};
        bool cut = false;
        for (size_t q = 0; q < queue.size() && !cut; ++q) {
            const int x = queue[q];
            for (int i = 0; i < int(nodes.size()); ++i) {
                if (pass == 1 && double(queue.size()) > double(nodes.size()) / 3.0)
                    cut = true;
                if (i == x || i == target)
                    continue;
                if (Distance(nodes[size_t(i)], nodes[size_t(x)], w) < d &&
                    std::find(queue.begin(), queue.end(), i) == queue.end()) {
                    queue.push_back(i);
                    if (Distance(nodes[size_t(i)], nodes[size_t(target)], w) < d)
                        return false;
                }
            }
        }
        if (!cut)
            return true;
        std::swap(start, target);
    }
    return true;
}

std::vector<std::string> RandomTaxa(std::mt19937& rng, int count, int length)
{
    std::vector<std::string> taxa;
    std::bernoulli_distribution coin(0.4);
    while (int(taxa.size()) < count) {
        std::string s;
        for (int i = 0; i < length; ++i)
            s += coin(rng) ? '1' : '0';
        if (std::find(taxa.begin(), taxa.end(), s) == taxa.end())
            taxa.push_back(s);
    }
    return taxa;
}

}  // namespace

TEST(MedianNetworkGeneration, MatchesTranscriptionOnRandomData)
{
    std::mt19937 rng(7);
    for (int trial = 0; trial < 300; ++trial) {
        const int length = 2 + int(rng() % 9);
        const int count = 3 + int(rng() % std::min(8, (1 << length) - 3));
        const auto taxa = RandomTaxa(rng, count, length);
        PackedRows nodes;
        ASSERT_EQ(GenerateMedianNetworkNodes(Pack(taxa), 100000, nodes), MedianGenerationResult::Done);
        EXPECT_EQ(Unpack(nodes), TranscribedGeneration(taxa)) << "trial " << trial;
    }
}

// Taxa with unresolved states ("N", pairing with nothing), as inactive characters may hold.
TEST(MedianNetworkGeneration, UnresolvedStatesPairWithNothing)
{
    std::mt19937 rng(19);
    std::discrete_distribution<int> state({45, 40, 15});
    for (int trial = 0; trial < 300; ++trial) {
        const int length = 2 + int(rng() % 8);
        const int count = 3 + int(rng() % 6);
        std::vector<std::string> taxa;
        for (int t = 0; t < count; ++t) {
            std::string s;
            for (int i = 0; i < length; ++i)
                s += "01N"[state(rng)];
            taxa.push_back(s);
        }
        PackedRows ones{size_t(length)}, zeros{size_t(length)};
        for (const auto& s : taxa) {
            const size_t r = ones.addRow();
            zeros.addRow();
            for (size_t i = 0; i < s.size(); ++i) {
                if (s[i] == '1')
                    ones.setBit(r, i);
                if (s[i] == '0')
                    zeros.setBit(r, i);
            }
        }
        PackedRows nodes;
        ASSERT_EQ(GenerateMedianNetworkNodes(ones, &zeros, 100000, nodes), MedianGenerationResult::Done);
        auto expected = TranscribedGeneration(taxa);
        // The transcription starts from "0" and "1" whether or not a taxon holds them; such a
        // start node finds no partner at the next character and is dropped there.
        EXPECT_EQ(Unpack(nodes), expected) << "trial " << trial;
    }
}

TEST(MedianNetworkGeneration, SquareOfFourTaxaAndTreeBranchPoint)
{
    PackedRows nodes;
    // 00, 01, 10, 11: incompatible, the network is the square itself.
    GenerateMedianNetworkNodes(Pack({"00", "01", "10", "11"}), 100, nodes);
    auto square = Unpack(nodes);
    std::sort(square.begin(), square.end());
    EXPECT_EQ(square, (std::vector<std::string>{"00", "01", "10", "11"}));
    // Three taxa pairwise two apart (compatible): one median vector at the branch point.
    GenerateMedianNetworkNodes(Pack({"110", "101", "011"}), 100, nodes);
    auto star = Unpack(nodes);
    std::sort(star.begin(), star.end());
    EXPECT_EQ(star, (std::vector<std::string>{"011", "101", "110", "111"}));
}

TEST(MedianNetworkGeneration, StopsWhenTheNodesOutgrowTheBound)
{
    // Eight taxa of weight one each on eight characters: every pair of states occurs, so the
    // network holds all 256 sequences.
    std::vector<std::string> taxa;
    for (int i = 0; i < 8; ++i) {
        std::string s(8, '0');
        s[size_t(i)] = '1';
        taxa.push_back(s);
    }
    taxa.push_back("00000000");
    taxa.push_back("11111111");
    PackedRows nodes;
    EXPECT_EQ(GenerateMedianNetworkNodes(Pack(taxa), 255, nodes), MedianGenerationResult::TooManyNodes);
    EXPECT_EQ(GenerateMedianNetworkNodes(Pack(taxa), 256, nodes), MedianGenerationResult::Done);
    EXPECT_EQ(nodes.rowCount(), 256u);
}

TEST(MinimumSpanningLinks, MatchesQueueSearchOnRandomNetworks)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 200; ++trial) {
        const int length = 2 + int(rng() % 8);
        const int count = 3 + int(rng() % std::min(10, (1 << length) - 3));
        auto taxa = RandomTaxa(rng, count, length);
        // Half of the trials link the whole median network, the other half the taxa alone.
        if (trial % 2 == 0) {
            PackedRows nodes;
            GenerateMedianNetworkNodes(Pack(taxa), 100000, nodes);
            taxa = Unpack(nodes);
        }
        std::vector<int> weights;
        for (int i = 0; i < length; ++i)
            weights.push_back(trial % 3 == 0 ? 10 : 1 + int(rng() % 3));
        const int minWeight = *std::min_element(weights.begin(), weights.end());
        std::vector<std::pair<int, int>> expected;
        for (int a = 0; a < int(taxa.size()); ++a)
            for (int b = a + 1; b < int(taxa.size()); ++b)
                if (TranscribedLinkTest(taxa, weights, minWeight, a, b))
                    expected.emplace_back(a, b);
        EXPECT_EQ(ComputeMinimumSpanningLinks(Pack(taxa), weights), expected) << "trial " << trial;
    }
}

TEST(MinimumSpanningLinks, SquareKeepsAllFourSides)
{
    const auto links = ComputeMinimumSpanningLinks(Pack({"00", "01", "10", "11"}), {1, 1});
    EXPECT_EQ(links, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 3}, {2, 3}}));
}

// The median vectors of a whole reduced-median run (no split: the threshold is out of reach)
// against the transcription over every character, on data with weight-0 characters and with
// the frequency criterion: the first node of each distinct pattern over the active characters
// that no active taxon has, in construction order.
TEST(MedianNetworkGeneration, ReducedMedianVectorsMatchTheTranscriptionWithInactiveCharacters)
{
    std::mt19937 rng(23);
    int compared = 0, withMedians = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int length = 3 + int(rng() % 6);
        const int count = 4 + int(rng() % 5);
        const auto states = RandomTaxa(rng, count, length);
        std::vector<TestTaxon> taxa;
        for (int t = 0; t < count; ++t)
            taxa.push_back({"T" + std::to_string(t + 1), states[size_t(t)], 1 + int(rng() % 3)});
        std::vector<int> weights;
        for (int i = 0; i < length; ++i)
            weights.push_back(rng() % 4 == 0 ? 0 : 1);
        platform::Recorder recorder;
        TempDir dir;
        ReducedMedianCalculation rm;
        ASSERT_TRUE(rm.OpenDataFile(WriteTestRdf(dir, "t.rdf", taxa, weights)));
        rm.FrequencyCriterion = trial % 2 == 1;
        rm.ReductionThreshold = 1e9;
        const bool calculated = rm.Calculate([] { return std::optional<std::string>(); },
                                             [] { return std::optional<std::string>(); });
        if (!calculated)
            continue;  // fewer than three active taxa
        const int originals = rm.TaxonCount - rm.MedianVectorCount;
        ASSERT_EQ(rm.Data.CharacterCount(), length) << "trial " << trial;
        auto activeKey = [&](const std::string& s) {
            std::string key;
            for (int c = 1; c <= length; ++c)
                if (rm.Data.Character(c).Active)
                    key += s[size_t(c - 1)];
            return key;
        };
        std::set<std::string> seen;
        for (int t = 1; t <= originals; ++t)
            if (rm.Data.Sequence(t).Active)
                seen.insert(activeKey(states[size_t(t - 1)]));
        std::vector<std::string> expected;
        for (const auto& node : TranscribedGeneration(states))
            if (seen.insert(activeKey(node)).second)
                expected.push_back(node);
        std::vector<std::string> found;
        for (int k = 1; k <= rm.MedianVectorCount; ++k)
            found.push_back(rm.Data.Sequence(originals + k).States);
        EXPECT_EQ(found, expected) << "trial " << trial;
        ++compared;
        withMedians += found.empty() ? 0 : 1;
    }
    // Most draws leave three active taxa or more, and many have median vectors.
    EXPECT_GT(compared, 40);
    EXPECT_GT(withMedians, 20);
}
