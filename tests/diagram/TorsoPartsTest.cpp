#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "diagram/LayoutTestSupport.h"
#include "diagram/TorsoParts.h"

namespace {

std::vector<int> Parts(const TNetwork_Diagramm& d)
{
    std::vector<int> parts;
    for (const auto& link : d.Links)
        parts.push_back(link.TorsoPart);
    return parts;
}

bool SharesEnd(const LinkType& a, const LinkType& b)
{
    return a.Taxon1 == b.Taxon1 || a.Taxon1 == b.Taxon2 || a.Taxon2 == b.Taxon1 || a.Taxon2 == b.Taxon2;
}

bool HasEnd(const LinkType& link, const std::string& name) { return link.Taxon1 == name || link.Taxon2 == name; }

// The torso-part numbering step by step as the program describes it: two lists of links grow
// from the ends of link j until they touch (no bridge) or stop growing (a bridge).
void SplitTorsoPartsByGrowth(TNetwork_Diagramm& d)
{
    int part = 1;
    const int n = d.LinkCount();
    for (int j = 1; j <= n; ++j) {
        if (d.Link(j).TorsoPart == 0)
            continue;
        std::vector<int> a, b;
        bool bridge = true, grew = true;
        auto in = [](const std::vector<int>& list, int m) { return std::find(list.begin(), list.end(), m) != list.end(); };
        while (bridge && grew) {
            grew = false;
            for (int m = 1; m <= n && bridge; ++m) {
                const LinkType& lm = d.Link(m);
                if (m == j || lm.TorsoPart < 1 || lm.TorsoPart > 99)
                    continue;
                const bool inA = in(a, m), inB = in(b, m);
                bool touchA = HasEnd(lm, d.Link(j).Taxon1), touchB = HasEnd(lm, d.Link(j).Taxon2);
                if (!inA)
                    for (int x : a)
                        touchA = touchA || SharesEnd(lm, d.Link(x));
                if (!inB)
                    for (int x : b)
                        touchB = touchB || SharesEnd(lm, d.Link(x));
                if ((touchA && touchB) || (touchA && inB) || (touchB && inA)) {
                    bridge = false;
                } else {
                    if (touchA && !inA) {
                        a.push_back(m);
                        grew = true;
                    }
                    if (touchB && !inB) {
                        b.push_back(m);
                        grew = true;
                    }
                }
            }
        }
        if (bridge && part < 99) {
            for (int m : b)
                d.Link(m).TorsoPart = static_cast<uint8_t>(part + 1);
            d.Link(j).TorsoPart = 100;
            ++part;
        }
    }
}

}  // namespace

TEST(TorsoParts, TwoSquaresJoinedByOneLinkBecomeTwoPartsAndAGate)
{
    TNetwork_Diagramm d;
    d.Links = {UnplacedLink("A", "B", {"1"}, true), UnplacedLink("B", "C", {"2"}, true),
               UnplacedLink("C", "D", {"1"}, true), UnplacedLink("D", "A", {"2"}, true),
               UnplacedLink("D", "E", {"3"}, true), UnplacedLink("E", "F", {"4"}, true),
               UnplacedLink("F", "G", {"5"}, true), UnplacedLink("G", "H", {"4"}, true),
               UnplacedLink("H", "E", {"5"}, true), UnplacedLink("H", "X", {"6"}, false)};
    SplitTorsoParts(d);
    EXPECT_EQ(Parts(d), (std::vector<int>{1, 1, 1, 1, 100, 2, 2, 2, 2, 0}));
}

TEST(TorsoParts, ALaterBridgeRenumbersItsTaxon2SideAndOnly98GatesAreMarked)
{
    // Squares S0 - S1 - S2 in a chain; the second bridge points back towards S1.
    TNetwork_Diagramm d;
    auto square = [&](const std::string& p) {
        d.Links.push_back(UnplacedLink(p + "a", p + "b", {"1"}, true));
        d.Links.push_back(UnplacedLink(p + "b", p + "c", {"2"}, true));
        d.Links.push_back(UnplacedLink(p + "c", p + "d", {"1"}, true));
        d.Links.push_back(UnplacedLink(p + "d", p + "a", {"2"}, true));
    };
    square("s0");
    square("s1");
    square("s2");
    d.Links.push_back(UnplacedLink("s0a", "s1a", {"3"}, true));
    d.Links.push_back(UnplacedLink("s2a", "s1c", {"4"}, true));
    SplitTorsoParts(d);
    EXPECT_EQ(Parts(d), (std::vector<int>{1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 2, 2, 100, 100}));

    // A chain of 120 squares has 119 bridges; the first 98 become gates.
    TNetwork_Diagramm chain;
    for (int i = 0; i < 120; ++i) {
        const std::string p = "q" + std::to_string(i);
        chain.Links.push_back(UnplacedLink(p + "a", p + "b", {"1"}, true));
        chain.Links.push_back(UnplacedLink(p + "b", p + "c", {"2"}, true));
        chain.Links.push_back(UnplacedLink(p + "c", p + "d", {"1"}, true));
        chain.Links.push_back(UnplacedLink(p + "d", p + "a", {"2"}, true));
        if (i > 0)
            chain.Links.push_back(UnplacedLink("q" + std::to_string(i - 1) + "c", p + "a", {"3"}, true));
    }
    SplitTorsoParts(chain);
    const std::vector<int> parts = Parts(chain);
    EXPECT_EQ(std::count(parts.begin(), parts.end(), 100), 98);
    int highest = 0;
    for (int p : parts)
        if (p < 100)
            highest = std::max(highest, p);
    EXPECT_EQ(highest, 99);
}

TEST(TorsoParts, MatchesTheGrowthProcedureOnRandomTorsos)
{
    std::mt19937 random(42);
    for (int trial = 0; trial < 200; ++trial) {
        TNetwork_Diagramm d;
        const int nodes = 3 + static_cast<int>(random() % 12);
        const int links = static_cast<int>(random() % 22);
        for (int k = 0; k < links; ++k) {
            const int a = static_cast<int>(random() % nodes), b = static_cast<int>(random() % nodes);
            d.Links.push_back(UnplacedLink("n" + std::to_string(a), "n" + std::to_string(b), {"1"}, random() % 5 != 0));
        }
        TNetwork_Diagramm reference = d;
        SplitTorsoParts(d);
        SplitTorsoPartsByGrowth(reference);
        ASSERT_EQ(Parts(d), Parts(reference)) << "trial " << trial;
    }
}

TEST(TorsoParts, ComputeTorsoKeepsOnlyLinksWithTorsoLinksAtBothEnds)
{
    TNetwork_Diagramm d;
    // A square and a triangle joined by a path of two links (which stays: every node on it has
    // two torso links), a loose end at the triangle and a dangling path of two links at the
    // square (removed from its free end inwards).
    d.Links = {UnplacedLink("A", "B", {"1"}), UnplacedLink("B", "C", {"2"}), UnplacedLink("C", "D", {"1"}),
               UnplacedLink("D", "A", {"2"}), UnplacedLink("A", "T1", {"3"}), UnplacedLink("T1", "T2", {"4"}),
               UnplacedLink("T2", "X", {"5"}), UnplacedLink("X", "Y", {"6"}), UnplacedLink("Y", "T2", {"7"}),
               UnplacedLink("Y", "Z", {"8"}), UnplacedLink("B", "P1", {"9"}), UnplacedLink("P1", "P2", {"10"})};
    ComputeTorso(d);
    std::vector<bool> torso;
    for (const auto& link : d.Links)
        torso.push_back(link.InTorso);
    EXPECT_EQ(torso, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false, false, false}));
    EXPECT_EQ(Parts(d), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
}

TEST(TorsoParts, ExtractSteinerNetworkKeepsItsLinksAndRenumbersTheLists)
{
    TNetwork_Diagramm d;
    d.Taxa = {UnplacedNode("1"), UnplacedNode("2"), UnplacedNode("mv   1"), UnplacedNode("mv   2"), UnplacedNode("3"),
              UnplacedNode("4")};
    d.Links = {UnplacedLink("1", "mv   1", {"1"}, true),     UnplacedLink("mv   1", "2", {"2"}, true),
               UnplacedLink("2", "mv   2", {"3"}, true),     UnplacedLink("mv   2", "1", {"4"}, true),
               UnplacedLink("1", "2", {"5"}, true),          UnplacedLink("2", "3", {"6"}),
               UnplacedLink("3", "4", {"7"})};
    d.SteinerNetwork = {7, 2, 1, 6, 5};
    d.SteinerTrees = {{1, 2, 6, 7}, {3, 4, 6, 7}};
    d.SteinerTreeCount = 2;
    ExtractSteinerNetwork(d);
    ASSERT_EQ(d.LinkCount(), 5);
    EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2, 3, 4, 5}));
    // Links 3 and 4 are gone: entries above them drop by the number of deleted links below.
    EXPECT_EQ(d.SteinerTrees[0], (SubTree{1, 2, 4, 5}));
    EXPECT_EQ(d.SteinerTrees[1], (SubTree{3, 3, 4, 5}));
    // mv 2 ends no link any more; taxa 3 and 4 are kept.
    std::vector<std::string> names;
    for (const auto& t : d.Taxa)
        names.push_back(t.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "mv   1", "3", "4"}));
    // The torso is recomputed: the triangle 1 - mv1 - 2 stays, the tail does not.
    std::vector<int> parts = Parts(d);
    EXPECT_EQ(parts, (std::vector<int>{1, 1, 1, 0, 0}));
}
