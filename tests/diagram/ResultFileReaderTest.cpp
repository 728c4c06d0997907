/*
 * Writes network result files as text, loads them into a TNetwork_Diagramm and checks the nodes,
 * links, mutations, names and totals that come out. LinkLine, FreqLine and Join produce the
 * fixed-column lines, Load passes them through a temporary file, and a platform::Recorder created
 * before the first load collects the messages. Both LoadResultFile and LoadSteinerFile are
 * covered, including input they refuse, after which the model must hold no taxa and one message
 * must be recorded. The last test reads one calculated network in two layouts, through the diagram
 * and through ReadMpNetwork.
 */
#include <gtest/gtest.h>

#include "calc/HaplotypeNetwork.h"
#include "calc/MJ_Input.h"
#include "calc/Minimum_spanning.h"
#include "calc/ResultFile.h"
#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "mp/MpNetwork.h"
#include "diagram/Dia_File.h"
#include "platform/Platform.h"

namespace {

// Pads on the left to w characters. A longer text is returned whole, not cut, so it pushes
// everything after it to the right.
std::string Right(const std::string& s, size_t w) { return s.size() >= w ? s : std::string(w - s.size(), ' ') + s; }

// A link line as the calculations write it: ends in columns 18-23 and 35-40, the torso
// marker in column 11, mutation entries of 9 columns from column 56.
std::string LinkLine(int k, char status, const std::string& a, const std::string& b,
                     const std::vector<std::string>& entries)
{
    // The prefix is 55 characters as long as the number has at most 5 digits and the names at most
    // 6 characters: 4 + 5 for the number, 3 around the status, then " Seq. " puts the first name
    // at column 18.
    std::string s = "Link" + Right(std::to_string(k), 5) + " " + status + " Seq. " + Right(a, 6) + " with Seq. " +
                    Right(b, 6) + ", mutations at ";
    // Callers pass entries of 8 characters; the blank added here makes the ninth column.
    for (const auto& e : entries)
        s += e + " ";
    return s;
}

// The key is right-aligned in 6 columns, just as in LinkLine, so that "1" gives the same node name
// in both kinds of line. The frequency is taken as it stands, which lets a test pass text that is
// no number.
std::string FreqLine(const std::string& key, const std::string& frequency)
{
    return "Frequ. of taxon   " + Right(key, 6) + " : " + frequency;
}

std::string Join(const std::vector<std::string>& lines)
{
    std::string s;
    for (const auto& l : lines)
        s += l + "\r\n";
    return s;
}

// The recorder is not used in the body; asking for it makes the caller have one before the file is
// read, and the caller then checks its messages. The model is returned by value after the file has
// been read completely.
TNetwork_Diagramm Load(const std::string& content, platform::Recorder&)
{
    TempDir dir;
    WriteFileBytes(dir.file("net.out"), content);
    TNetwork_Diagramm d;
    d.LoadResultFile(dir.file("net.out"));
    return d;
}

}  // namespace

TEST(ResultFileReader, ReadsNodesLinksNamesAndInformation)
{
    platform::Recorder rec;
    const std::string content = Join({
        "Results of file /data/x.rdf with Epsilon=0",
        "F2Criterion: Frequency>=2",
        "",
        "Equivalent taxa : ",
        "",
        "Tax.      1 with tax.      4",
        "",
        "Final links : ",
        "",
        LinkLine(1, '1', "1", "mv   1", {"12    a ", "140   b "}),
        LinkLine(2, 'a', "mv   1", "2", {"7       "}),
        LinkLine(3, '0', "mv   1", "3", {"12    a "}),
        std::string(50, '*'),
        FreqLine("1", "   3"),
        FreqLine("2", "   1"),
        FreqLine("3", "   2"),
        FreqLine("4", "   4"),
        FreqLine("mv   1", "   0"),
        std::string(50, '*'),
        "Mapping of character;    12;A12 T",
        "Mapping of character;   140;site140",
        "Mapping of taxon;     1;Alpha",
        "Mapping of taxon;     9;Nobody",
        "Other information of taxon;     1;Phenotype;tall;Geography;Norway;Lineage;H1;Group1;g1;Group2;g2;Group3;;",
        "Other information of taxon;     2;EthnicGroup;Sami;Region;North;Haplogroup;U5;Colour;Region;Group4;x;",
        "Other information of taxon;     7;Phenotype;lost;",
    });
    TNetwork_Diagramm d = Load(content, rec);
    // The mapping for taxon 9 and the information for taxon 7 name no node of this file; they have
    // to be dropped without a message.
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_TRUE(d.SpecialFileType);
    // Nodes come from the five frequency lines. Taxon 4 counts although no link touches it,
    // because it appears there and as an equivalent of taxon 1.
    ASSERT_EQ(d.TaxonCount(), 5);
    ASSERT_EQ(d.LinkCount(), 3);

    // Taxon, Link and Mutation count from 1, whereas the vectors behind them, such as Mutations
    // and Pies, count from 0.
    EXPECT_EQ(d.Taxon(1).Name, "     1");  // the exact six-character field
    EXPECT_EQ(d.Taxon(1).DisplayName, "Alpha");
    EXPECT_EQ(d.Taxon(2).DisplayName, "     2");
    EXPECT_EQ(d.Link(1).Taxon1, "     1");
    EXPECT_EQ(d.Link(1).Taxon2, "mv   1");
    EXPECT_TRUE(d.Link(1).InTorso);
    EXPECT_EQ(d.Link(1).TorsoPart, 1);
    EXPECT_TRUE(d.Link(2).InTorso);  // "a": a bridge inside the torso
    EXPECT_FALSE(d.Link(3).InTorso);
    EXPECT_EQ(d.Link(3).TorsoPart, 0);
    ASSERT_EQ(d.Link(1).MutationCount(), 2);
    EXPECT_EQ(d.Link(1).Mutation(1).Position, "12    a ");
    // The mapping is found by the character number alone: "    12" in the mapping line matches the
    // position "12    a ", whose letter plays no part. Position keeps the text of the link line
    // and only Label changes.
    EXPECT_EQ(d.Link(1).Mutation(1).Label, "A12 T");
    EXPECT_EQ(d.Link(3).Mutation(1).Label, "A12 T");  // every mutation of that character
    EXPECT_EQ(d.Link(1).Mutation(2).Label, "site140");
    EXPECT_EQ(d.Link(2).Mutation(1).Label, "7       ");  // no mapping: the position
    for (const auto& l : d.Links)
        EXPECT_FALSE(l.Active);

    // Each kind of information has a fixed slot, whatever its order in the line. Alternative keys
    // share one: Phenotype and EthnicGroup go to slot 0, Geography and Region to 1, Lineage and
    // Haplogroup to 2, and Group1 to Group3 follow in 3 to 5.
    const auto& info1 = d.Taxon(1).Info;
    EXPECT_EQ(info1[0].Label, "Phenotype");
    EXPECT_EQ(info1[0].Value, "tall");
    EXPECT_EQ(info1[1].Label, "Geography");
    EXPECT_EQ(info1[1].Value, "Norway");
    EXPECT_EQ(info1[2].Label, "Lineage");
    EXPECT_EQ(info1[3].Label, "Group1");
    EXPECT_EQ(info1[4].Label, "Group2");
    EXPECT_EQ(info1[4].Value, "g2");
    EXPECT_EQ(info1[5].Value, "");
    const auto& info2 = d.Taxon(2).Info;
    EXPECT_EQ(info2[0].Label, "Ethnic group");
    EXPECT_EQ(info2[0].Value, "Sami");
    // "Colour" is no key: skipped alone, so its value "Region" is read as a key with value
    // "Group4"; "x" is then skipped as well.
    EXPECT_EQ(info2[1].Label, "Region");
    // Region occurs twice in this line once the keys have shifted, and the later value replaces
    // "North".
    EXPECT_EQ(info2[1].Value, "Group4");
    EXPECT_EQ(info2[2].Value, "U5");
    EXPECT_EQ(info2[5].Value, "");

    // Frequencies: taxon 1 gets its equivalent taxon 4; totals count the data as read.
    EXPECT_EQ(d.Taxon(1).Frequency, 7);
    EXPECT_EQ(d.Taxon(1).OrigFrequency, 3);
    EXPECT_EQ(d.TotalTaxa, 10);
    EXPECT_EQ(d.TotalHaplotypes, 3);  // four taxa, median of frequency 0 not counted, one equivalent
    for (const auto& t : d.Taxa) {
        ASSERT_EQ(t.Pies.size(), 1u);
        EXPECT_EQ(t.Pies[0].Color, ColorYellow);
        // The pie must follow the frequency after the equivalents are added, so taxon 1 has a pie
        // of 7 and not of the 3 read from its line.
        EXPECT_EQ(t.Pies[0].Frequency, t.Frequency);
        EXPECT_FALSE(t.Active);
        EXPECT_EQ(t.NameHeight, 0);
        EXPECT_EQ(t.LineWidth, 0);
    }
}

TEST(ResultFileReader, MutationEntriesFollowTheLineLength)
{
    platform::Recorder rec;
    const std::string base = LinkLine(1, '0', "1", "2", {});
    // Guards the cases below: each tail must begin exactly at column 56, or the entries would be
    // cut at the wrong places.
    ASSERT_EQ(base.size(), 55u);
    struct Case { std::string tail; std::vector<std::string> positions; };
    // Entries start every 9 columns. In "1 a      2 b" the first takes columns 56 to 64 and the
    // second starts at 65; the blank inside "1 a" stays, while blanks in front of an entry are
    // removed.
    const Case cases[] = {
        {"", {}},
        {"12345678 ", {"12345678"}},
        {"12345", {"12345   "}},                      // cut short: padded with blanks
        {"  12a#  ", {"12a     "}},                    // other characters blank, left-aligned
        {"1 a      2 b", {"1 a     ", "2 b     "}},
    };
    for (const auto& c : cases) {
        // The two frequency lines list both ends of the link, so that the mutation entries are the
        // only thing that varies between the cases.
        TNetwork_Diagramm d = Load(Join({base + c.tail, FreqLine("1", "1"), FreqLine("2", "1")}), rec);
        ASSERT_EQ(d.LinkCount(), 1);
        ASSERT_EQ(d.Link(1).MutationCount(), static_cast<int>(c.positions.size())) << c.tail;
        for (size_t k = 0; k < c.positions.size(); ++k)
            EXPECT_EQ(d.Link(1).Mutations[k].Position, c.positions[k]) << c.tail;
    }
    EXPECT_TRUE(rec.messages.empty());
}

TEST(ResultFileReader, LongLinksAreCutAt200WithOneWarning)
{
    platform::Recorder rec;
    std::vector<std::string> entries;
    for (int i = 1; i <= 230; ++i)
        entries.push_back(Right(std::to_string(i), 6) + "  ");
    // Both links are too long, which shows that LongEdges counts links while the message appears
    // once per file.
    TNetwork_Diagramm d = Load(Join({LinkLine(1, '0', "1", "2", entries), LinkLine(2, '0', "2", "3", entries),
                                     FreqLine("1", "1"), FreqLine("2", "1"), FreqLine("3", "1")}),
                               rec);
    EXPECT_EQ(d.Link(1).MutationCount(), 200);
    // The first 200 entries are kept in order and the last 30 dropped. The number was written
    // right-aligned as "   200  " and is stored left-aligned.
    EXPECT_EQ(d.Link(1).Mutation(200).Position, "200     ");
    EXPECT_EQ(d.LongEdges, 2);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0],
              "Warning: There are links within the output filecontaining more than 200 mutations. The links "
              "withinthis program are restricted to 200 mutations at most.Please check these links by hand.");
}

TEST(ResultFileReader, FrequenciesTotalsAndEquivalents)
{
    platform::Recorder rec;
    // The equivalent pairs stand before the frequencies they refer to, so the sums can only be
    // formed once the frequency lines have been read.
    TNetwork_Diagramm d = Load(Join({
                                   "Tax.      1 with tax.      2",
                                   "Tax.      1 with tax.      3",
                                   "Tax.      1 with tax.     99",  // names no node: nothing added
                                   LinkLine(1, '0', "1", "mv   1", {"5       "}),
                                   FreqLine("1", "   2"),
                                   FreqLine("2", "   3"),
                                   FreqLine("3", "abc"),  // not a number: 1
                                   FreqLine("mv   1", "   0"),
                                   FreqLine("mv   2", "   2"),
                               }),
                               rec);
    ASSERT_EQ(d.TaxonCount(), 5);
    EXPECT_EQ(d.Taxon(3).Frequency, 1);
    // 2 of its own, 3 from taxon 2 and 1 from taxon 3, whose text counted as 1.
    EXPECT_EQ(d.Taxon(1).Frequency, 6);
    EXPECT_EQ(d.Taxon(1).Pies[0].Frequency, 6);
    // Adds the values as read, 8 in all. Using the merged 6 of taxon 1 would count taxa 2 and 3
    // twice.
    EXPECT_EQ(d.TotalTaxa, 2 + 3 + 1 + 2);       // the median of frequency 2 counts
    // Four nodes have a frequency above 0, since "mv   1" with 0 is left out. The pair naming
    // taxon 99 is still subtracted although it added no frequency.
    EXPECT_EQ(d.TotalHaplotypes, 4 - 3);         // minus every equivalent pair
    EXPECT_EQ(d.EquivalentTaxonCount(), 3);
}

// Found by fuzzing: frequencies whose sum does not fit 32 bits overflowed the totals
// (undefined behaviour) in both the result and the MP result file.
TEST(ResultFileReader, FrequencySumBeyond32BitsIsRefusedNotWrapped)
{
    for (const std::string fixture : {"fuzz/out/frequency-sum-overflow.out", "fuzz/sto/frequency-sum-overflow.sto"}) {
        SCOPED_TRACE(fixture);
        platform::Recorder rec;
        TNetwork_Diagramm d;
        if (fixture.ends_with(".sto"))
            d.LoadSteinerFile(FixturePath(fixture));
        else
            d.LoadResultFile(FixturePath(fixture));
        // A refused file must not leave the part read before the error in the model.
        EXPECT_EQ(d.TaxonCount(), 0);
        EXPECT_EQ(d.LinkCount(), 0);
        EXPECT_EQ(d.TotalTaxa, 0);
        ASSERT_EQ(rec.messages.size(), 1u);
        // The fuzzed MP file also has links whose ends it never lists, which is found first.
        EXPECT_EQ(rec.messages[0], fixture.ends_with(".sto")
                                       ? "The file ends before its network is complete: it was cut short or damaged. "
                                         "Please calculate the network again."
                                       : "Unknown error: the frequencies of the taxa add up to more than 2147483647.");
    }
}

TEST(ResultFileReader, StopsAtEndAndReportsUnreadableFiles)
{
    platform::Recorder rec;
    TNetwork_Diagramm d = Load(Join({FreqLine("1", "1"), "End of network", FreqLine("2", "1")}), rec);
    EXPECT_EQ(d.TaxonCount(), 1);

    TNetwork_Diagramm e;
    // Old content is put in first to show that a failed load clears it.
    e.Taxa.resize(2);
    e.LoadResultFile("/nonexistent/dir/net.out");
    EXPECT_EQ(e.TaxonCount(), 0);
    // The recorder is shared with the load above, so a single message also proves that stopping at
    // "End of network" was silent.
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].rfind("Unknown error: ", 0), 0u);
}

// The Sub sections come before the Network section, so their link numbers are read before the
// links they name. Fields may be separated by tabs or semicolons, and what follows the second
// field, like the "x" after 3, is ignored.
TEST(SteinerFileReader, ReadsTreesNetworkAndMpNetwork)
{
    platform::Recorder rec;
    TempDir dir;
    // Line feeds alone, as the sub-program may write them.
    const std::string content =
        "Section Subnetworks\nTrees: 2\nCost 14\nEnd\n"
        "Section Sub 1\nLink\t1\t\nLink;3;x\nLink 17\nLink;\nEnd\n"
        "Section Sub 2\nLink\t2\t\nEnd\n"
        "Section Network\n" +
        LinkLine(1, '1', "1", "2", {"3       "}) + "\n" + LinkLine(2, '1', "2", "3", {"4       "}) + "\n" +
        LinkLine(3, '0', "3", "1", {"5       "}) + "\n" + FreqLine("1", "1") + "\n" + FreqLine("2", "2") + "\n" +
        FreqLine("3", "1") + "\nEnd\n"
        "Section MP-Network\nLink;1;\nLink;2;\nEnd\n";
    WriteFileBytes(dir.file("net.sto"), content);
    TNetwork_Diagramm d;
    d.LoadSteinerFile(dir.file("net.sto"));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(d.SteinerLength, 14);
    EXPECT_EQ(d.SteinerTreeCount, 2);
    ASSERT_EQ(d.SteinerTrees.size(), 2u);
    EXPECT_EQ(d.SteinerTrees[0], (SubTree{1, 3}));  // "Link 17" and "Link;" carry no second field
    EXPECT_EQ(d.SteinerTrees[1], (SubTree{2}));
    EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2}));
    EXPECT_EQ(d.TaxonCount(), 3);
    EXPECT_EQ(d.LinkCount(), 3);
    EXPECT_EQ(d.TotalTaxa, 4);
    // Read as it stands: reading never rewrites the file.
    EXPECT_EQ(ReadFileBytes(dir.file("net.sto")).find("\r"), std::string::npos);
}

TEST(SteinerFileReader, ALinkNumberThatIsNoIntegerLeavesAnEmptyModel)
{
    platform::Recorder rec;
    TempDir dir;
    // The network section is valid and comes first; the bad number in the later section must still
    // discard the taxon already read. Unlike a line without a second field, which is skipped, a
    // second field that is no integer is an error.
    WriteFileBytes(dir.file("bad.sto"), "Section Network\r\n" + FreqLine("1", "1") + "\r\nEnd\r\n" +
                                            "Section Sub 1\r\nLink;x1;\r\nEnd\r\n");
    TNetwork_Diagramm d;
    d.LoadSteinerFile(dir.file("bad.sto"));
    EXPECT_EQ(d.TaxonCount(), 0);
    EXPECT_EQ(d.SteinerTreeCount, 0);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], "Unknown error: 'x1' is not a valid integer value");
}

// A network of more than 99,999 links writes its link numbers whole, which moves the rest of
// those lines to the right; the diagram and the MP reader find the fields where they are.
TEST(ResultFileReader, LinkNumbersOfMoreThanFiveDigitsMoveTheirLines)
{
    platform::Recorder rec;
    TempDir dir;
    Trdf_DataSet data;
    MJInput input;
    ASSERT_TRUE(LoadMedianJoiningData(DataPath("sim/sim_small.rdf"), data, input));
    MSNParameters parameters;
    parameters.Epsilon = 10;  // loops, so that torso markers are written too
    const MSNResult msn = CalculateMinimumSpanningNetwork(data, parameters);
    ASSERT_GT(msn.LinkCount(), 10);
    const std::string usual = dir.file("usual.out"), wide = dir.file("wide.out");
    ASSERT_TRUE(WriteResultFile(usual, HaplotypeNetworkResultFile(data, msn.Links, msn.Epsilon, input.BinaryData,
                                                                  input.AminoData, input.DataFileName)));
    std::string widened;
    for (const std::string& line : SplitTextLines(ReadFileBytes(usual))) {
        // "Link    7 ..." as link 100007 would be written: "Link100007 ...".
        std::string l = line;
        // The number fills columns 5 to 9 and std::stoi skips its leading blanks; the rest is
        // taken from column 10. Six digits instead of five columns move that rest by one column.
        if (l.compare(0, 4, "Link") == 0)
            l = "Link" + std::to_string(100000 + std::stoi(l.substr(4, 5))) + l.substr(9);
        widened += l + "\r\n";
    }
    WriteFileBytes(wide, widened);

    TNetwork_Diagramm a, b;
    a.LoadResultFile(usual);
    b.LoadResultFile(wide);
    // The counts are asserted before the loop because it indexes both models with the same number.
    ASSERT_EQ(a.LinkCount(), msn.LinkCount());
    ASSERT_EQ(b.LinkCount(), a.LinkCount());
    int torso = 0;
    for (int k = 1; k <= a.LinkCount(); ++k) {
        EXPECT_EQ(b.Link(k).Taxon1, a.Link(k).Taxon1) << k;
        EXPECT_EQ(b.Link(k).Taxon2, a.Link(k).Taxon2) << k;
        EXPECT_EQ(b.Link(k).InTorso, a.Link(k).InTorso) << k;
        ASSERT_EQ(b.Link(k).MutationCount(), a.Link(k).MutationCount()) << k;
        for (int m = 0; m < a.Link(k).MutationCount(); ++m)
            EXPECT_EQ(b.Link(k).Mutations[size_t(m)].Position, a.Link(k).Mutations[size_t(m)].Position);
        torso += a.Link(k).InTorso ? 1 : 0;
    }
    // Without at least one torso link, comparing InTorso above would pass even if the marker were
    // never found.
    EXPECT_GT(torso, 0);

    // ReadMpNetwork fills a structure of its own from the same two files, so the shifted columns
    // are checked for it separately.
    MpNetwork usualMp, wideMp;
    std::string error;
    ASSERT_TRUE(ReadMpNetwork(usual, usualMp, error)) << error;
    ASSERT_TRUE(ReadMpNetwork(wide, wideMp, error)) << error;
    ASSERT_EQ(wideMp.Links.size(), usualMp.Links.size());
    for (size_t k = 0; k < usualMp.Links.size(); ++k) {
        EXPECT_EQ(wideMp.Links[k].From, usualMp.Links[k].From);
        EXPECT_EQ(wideMp.Links[k].To, usualMp.Links[k].To);
        EXPECT_EQ(wideMp.Links[k].Cost, usualMp.Links[k].Cost);
    }
}
