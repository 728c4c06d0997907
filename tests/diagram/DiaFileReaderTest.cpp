/*
 * Checks how TNetwork_Diagramm loads .dia files: first the fixture diagram/small.dia, then short
 * texts put together here. The helpers build on each other: DiaLink lays out one fixed-width link
 * line, Dia sets it into a two-node file, and LoadDia writes that text into a temporary directory
 * and loads it. Each test creates its platform::Recorder before loading, so that rec.messages
 * holds what the reader reported.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "diagram/Dia_File.h"
#include "platform/Platform.h"

TEST(DiaFileReader, ReadsTheHandWrittenDiagram)
{
    platform::Recorder rec;
    TNetwork_Diagramm d;
    ASSERT_TRUE(d.LoadFromFile(FixturePath("diagram/small.dia")));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(d.SpecialFileType);
    EXPECT_EQ(d.DiagramCenterX, 388);
    EXPECT_EQ(d.ImageCenterY, 276);
    // Taxon, Link and Mutation count from 1, while the vectors Pies and HelpPointLinks are indexed
    // from 0.
    ASSERT_EQ(d.TaxonCount(), 6);
    EXPECT_EQ(d.Taxon(3).Name, "mv   1");
    EXPECT_EQ(d.Taxon(3).DisplayName, "mv   1");
    EXPECT_DOUBLE_EQ(d.Taxon(2).X, 450);
    EXPECT_DOUBLE_EQ(d.Taxon(2).Y, 200);
    EXPECT_EQ(d.Taxon(1).Frequency, 3);
    EXPECT_EQ(d.Taxon(1).Pies[0].Frequency, 3);
    EXPECT_EQ(d.Taxon(1).Pies[0].Color, ColorBlue);
    EXPECT_EQ(d.Taxon(1).NameHeight, 8);
    EXPECT_EQ(d.Taxon(1).LineWidth, 1);
    EXPECT_TRUE(d.Taxon(5).Active);
    EXPECT_FALSE(d.Taxon(6).Active);  // equivalent of taxon 4

    ASSERT_EQ(d.LinkCount(), 5);
    EXPECT_TRUE(d.Link(1).InTorso);
    EXPECT_EQ(d.Link(1).TorsoPart, 1);
    EXPECT_FALSE(d.Link(5).InTorso);
    ASSERT_EQ(d.Link(5).MutationCount(), 3);
    // The text keeps the blanks that fill its eight-character column, so a comparison with plain
    // 151 would fail.
    EXPECT_EQ(d.Link(5).Mutation(2).Position, "151     ");
    EXPECT_EQ(d.Link(5).Mutation(2).Label, "151     ");
    EXPECT_EQ(d.Link(5).Mutation(2).Color, ColorBlue);
    EXPECT_EQ(d.Link(5).Mutation(2).Height, 6);
    EXPECT_EQ(d.Link(5).Width, 1);
    EXPECT_TRUE(d.Link(5).Active);

    ASSERT_EQ(d.HelpPointLinkCount(), 1);
    ASSERT_EQ(d.HelpPointLinks[0].Count(), 1);
    EXPECT_DOUBLE_EQ(d.HelpPointLinks[0].Points[0].X, 375);

    EXPECT_EQ(d.TotalTaxa, 9);
    EXPECT_EQ(d.TotalHaplotypes, 4);
    ASSERT_EQ(d.EquivalentTaxonCount(), 1);
    EXPECT_EQ(d.EquivalentTaxa[0].Equivalent, "     5");
    EXPECT_EQ(d.SteinerLength, 6);
    EXPECT_EQ(d.SteinerTreeCount, 1);
    ASSERT_EQ(d.SteinerTrees.size(), 1u);
    EXPECT_EQ(d.SteinerTrees[0], (SubTree{1, 2, 3, 5}));
    EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2, 3, 4, 5}));
}

namespace {

// Pads on the left up to w and never cuts: TRUE gets two blanks in front at width 6, while a
// longer text would push the later columns to the right.
std::string Right(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

// A link line: ends in columns 1-6 and 8-13, torso flag 15-20, count 22-27, mutations of
// 9 columns from column 29.
std::string DiaLink(const std::string& torso, int count, const std::vector<std::string>& mutations)
{
    // These 14 characters name the ends 1 and A, the two nodes that Dia writes. Torso flag, count
    // and their blanks bring the line to 28 characters.
    std::string s = "     1 A      " + Right(torso, 6) + " " + Right(std::to_string(count), 6) + " ";
    // A mutation may have at most 8 characters; with more, the unsigned subtraction wraps and the
    // string constructor throws.
    for (const auto& m : mutations)
        s += m + std::string(8 - m.size(), ' ') + " ";
    return s;
}

// A minimal diagram: two nodes, one link; `linkLine` and `tail` vary.
std::string Dia(const std::string& linkLine, const std::string& tail)
{
    // The link count is fixed at 1, so linkLine has to be a single line without its line end. The
    // second node's coordinates, x and 1e1, serve the number checks below.
    return "\r\n   100    100\r\n   100    100\r\n     2\r\n     1   10.5  -20.0\r\nA      x         1e1\r\n\r\n     1\r\n" +
           linkLine + "\r\n\r\n     0\r\n" + tail;
}

bool LoadDia(const std::string& content, TNetwork_Diagramm& d)
{
    TempDir dir;
    WriteFileBytes(dir.file("d.dia"), content);
    return d.LoadFromFile(dir.file("d.dia"));
}

}  // namespace

TEST(DiaFileReader, NumbersAndFrequencyColumns)
{
    platform::Recorder rec;
    TNetwork_Diagramm d;
    const std::string link = DiaLink("FALSE", 1, {"17"});
    ASSERT_TRUE(LoadDia(Dia(link, "\r\nFrequencies\r\n     1 1234\r\nA       7\r\nTot. taxa : 130\r\n"), d));
    EXPECT_FALSE(d.SpecialFileType);
    EXPECT_DOUBLE_EQ(d.Taxon(1).X, 10.5);
    EXPECT_DOUBLE_EQ(d.Taxon(1).Y, -20.0);
    EXPECT_DOUBLE_EQ(d.Taxon(2).X, 0);   // "x": no number
    EXPECT_DOUBLE_EQ(d.Taxon(2).Y, 10);  // "1e1"
    EXPECT_EQ(d.Taxon(1).Frequency, 123);  // columns 8-10 only
    EXPECT_EQ(d.Taxon(2).Frequency, 7);
    EXPECT_EQ(d.Link(1).Mutation(1).Position, "17      ");
    EXPECT_EQ(d.TotalTaxa, 130);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(DiaFileReader, FailuresShowTheirMessageAndLeaveNothing)
{
    platform::Recorder rec;
    struct Case { std::string content; std::string message; };
    // DiaLink makes 28 characters plus 9 for each mutation: the first case has 28 + 9 = 37 where 9
    // * 2 + 25 = 43 are needed. In the last case link 1 passes with 28 against 25, so the message
    // names link 2, for which no line is left.
    const Case cases[] = {
        {Dia(DiaLink("TRUE", 2, {"17"}), "\r\nF\r\n"),  // 37 characters < 9 * 2 + 25
         "TNetwork_Diagramm.LoadFromFile: Detected a problem concerning the mutations  of link 1."},
        {Dia(DiaLink("TRUE", 0, {}), ""), "The diagram file is corrupted. Frequencies are missing."},
        // Counts far beyond the end of the file.
        {"\r\n   1   1\r\n   1   1\r\n999999\r\n     1   10.0   10.0\r\n",
         "The diagram file is corrupted. Frequencies are missing."},
        {"\r\n   1   1\r\n   1   1\r\n     0\r\n\r\n999999\r\n" + DiaLink("TRUE", 0, {}) + "\r\n",
         "TNetwork_Diagramm.LoadFromFile: Detected a problem concerning the mutations  of link 2."},
    };
    for (const auto& c : cases) {
        TNetwork_Diagramm d;
        rec.messages.clear();
        EXPECT_FALSE(LoadDia(c.content, d));
        EXPECT_EQ(d.TaxonCount(), 0);
        EXPECT_EQ(d.LinkCount(), 0);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0], c.message);
    }
    TNetwork_Diagramm d;
    rec.messages.clear();
    EXPECT_FALSE(d.LoadFromFile("/nonexistent/x.dia"));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].rfind("Unknown error: ", 0), 0u);
}

TEST(DiaFileReader, SteinerListsAndLongEdges)
{
    platform::Recorder rec;
    TNetwork_Diagramm d;
    const std::string link = DiaLink("FALSE", 0, {});
    ASSERT_TRUE(LoadDia(Dia(link, "\r\nF\r\n     1   1\r\nA       1\r\nLong edges: 2\r\n"
                                  "Steiner trees: 3\r\nSteiner tree:\r\n1\r\n2\r\nSteiner tree:\r\n3\r\n"
                                  "Steiner Network:\r\n1\r\n\r\n2\r\nxyz\r\nSteiner length: 4\r\n"),
                        d));
    EXPECT_EQ(d.LongEdges, 2);
    ASSERT_EQ(rec.messages.size(), 1u);  // the long-link warning
    // This number comes from the "Steiner trees" line and does not depend on the lists: it is 3
    // although two trees follow.
    EXPECT_EQ(d.SteinerTreeCount, 3);
    // A list ends at the first line that is not a number; that line is read like any other,
    // so the second tree directly after the first is kept.
    ASSERT_EQ(d.SteinerTrees.size(), 2u);
    EXPECT_EQ(d.SteinerTrees[0], (SubTree{1, 2}));
    EXPECT_EQ(d.SteinerTrees[1], (SubTree{3}));
    // The empty line between 1 and 2 does not end the list; xyz does, and the length line after it
    // is still read.
    EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2}));
    EXPECT_EQ(d.SteinerLength, 4);
}
