/*
 * Checks how a network, its data set and the run's settings become the lines of a result file, and
 * how those lines reach the disk. Most tests build a small data set with MakeData, point a
 * ResultFileContent at it and at a link list, and call ResultFileLines or WriteResultFile. The
 * content holds plain pointers, so data, links and removed taxa must outlive it. Link ends and
 * taxon accessors count from 1, while state strings are indexed from 0.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "calc/ResultFile.h"
#include "common/TestSupport.h"
#include "platform/Platform.h"

namespace {

// List order gives characters and taxa their numbers in the file, starting at 1. States are copied
// without a length check, so each string must hold one state per character.
Trdf_DataSet MakeData(const std::vector<std::pair<std::string, int>>& characters,
                      const std::vector<std::tuple<std::string, std::string, int>>& taxa)
{
    Trdf_DataSet d;
    d.UseStateSets(NucleotideOrBinaryStateSets());
    for (const auto& [name, weight] : characters) {
        Trdf_Character c;
        c.Name = name;
        c.Weight = weight;
        // Weight 0 makes a character inactive. It keeps its number and name but drops out of the
        // mutation lists, so a difference placed there must not be reported.
        c.Active = weight != 0;
        d.Characters.push_back(c);
    }
    for (const auto& [name, states, frequency] : taxa) {
        Trdf_Sequence s;
        s.Name = name;
        s.States = states;
        s.Frequency = frequency;
        d.Sequences.push_back(s);
    }
    return d;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const auto& l : lines)
        all += l + "\r\n";
    return all;
}

}  // namespace

// A whole median-joining file: header lines, grouped equivalent taxa, link lines with status
// markers and transition/transversion entries, frequencies of width 4 (median vector 0,
// removed taxon behind the taxa), every weight (0 included), names and information texts.
TEST(ResultFile, MedianJoiningFileByteForByte)
{
    // C3 and mv   1 differ at all three characters: C against G is a transversion, marked b; T
    // against C at character 2 is dropped for its weight 0; A against G is a transition, marked a.
    Trdf_DataSet d = MakeData({{"c1", 10}, {"c2", 0}, {"c3", 10}},
                              {{"A1", "ACG", 3}, {"B2", "ACG", 1}, {"C3", "CTA", 1}, {"D4", "ACG", 1},
                               {"E5", "CTA", 2}, {"mv   1", "GCG", 0}});
    d.SpecialFileType = 'S';
    d.Sequence(1).Info = {"ph", "geo", "lin", "g1", "g2", "g3"};
    // EqualTo holds the number of the taxon a sequence equals, 0 for none. The entries come out
    // grouped by that taxon: 1 with 2 and 4, then 3 with 5.
    d.Sequence(2).EqualTo = 1;
    d.Sequence(3).EqualTo = 0;
    d.Sequence(4).EqualTo = 1;
    d.Sequence(5).EqualTo = 3;
    // Each link is two node numbers and a status. Status 100 is printed as the single character a,
    // so that column stays one wide. Node 6 is the median vector, shown by its name.
    std::vector<NetworkLink> links = {{1, 6, 0}, {3, 6, 100}, {1, 3, 2}};
    std::vector<Trdf_Sequence> removed(1);
    removed[0].Name = "R1";
    removed[0].States = "TTT";
    removed[0].Frequency = 1;
    // The removed taxon is numbered 7, after the six sequences, and its mapping and information
    // lines have a colon after the number instead of a semicolon. Info[1] is the Geography field.
    removed[0].Info[1] = "x";

    ResultFileContent content;
    content.DataFileName = "/data/x.rdf";
    content.Epsilon = 7;
    content.GreedyFHP = true;
    content.FrequencyCriterion = true;
    content.TransversionWeight = 3;
    content.TransitionWeight = 2;
    content.RemovedTaxa = &removed;
    content.Data = &d;
    content.Links = &links;

    const std::string expected =
        "Results of file /data/x.rdf with Epsilon=7\r\n"
        "Criterion for generated median vectors : Foulds, Hendy, Penny (1979). \r\n"
        "F2Criterion: Frequency>=2\r\n"
        "SpecialFileType: S\r\n"
        "with weighting transversions/transitions: 3/2\r\n"
        "\r\n"
        "Equivalent taxa : \r\n"
        "\r\n"
        "Tax.      1 with tax.      2\r\n"
        "Tax.      1 with tax.      4\r\n"
        "Tax.      3 with tax.      5\r\n"
        "\r\n"
        "Final links : \r\n"
        "\r\n"
        "Link    1 0 Seq.      1 with Seq. mv   1, mutations at 1      a \r\n"
        "Link    2 a Seq.      3 with Seq. mv   1, mutations at 1      b 3      a \r\n"
        "Link    3 2 Seq.      1 with Seq.      3, mutations at 1      b 3      a \r\n"
        "**************************************************\r\n"
        "Frequ. of taxon        1 :    3\r\n"
        "Frequ. of taxon        2 :    1\r\n"
        "Frequ. of taxon        3 :    1\r\n"
        "Frequ. of taxon        4 :    1\r\n"
        "Frequ. of taxon        5 :    2\r\n"
        "Frequ. of taxon   mv   1 :    0\r\n"
        "Frequ. of taxon        7 :    1\r\n"
        "**************************************************\r\n"
        "Weight of character 1      :  10\r\n"
        "Weight of character 2      :   0\r\n"
        "Weight of character 3      :  10\r\n"
        "**************************************************\r\n"
        "Mapping of character;     1;c1\r\n"
        "Mapping of character;     2;c2\r\n"
        "Mapping of character;     3;c3\r\n"
        "Mapping of taxon;     1;A1\r\n"
        "Other information of taxon;     1;Phenotype;ph;Geography;geo;Lineage;lin;Group1;g1;Group2;g2;Group3;g3;\r\n"
        "Mapping of taxon;     2;B2\r\n"
        "Other information of taxon;     2;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;\r\n"
        "Mapping of taxon;     3;C3\r\n"
        "Other information of taxon;     3;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;\r\n"
        "Mapping of taxon;     4;D4\r\n"
        "Other information of taxon;     4;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;\r\n"
        "Mapping of taxon;     5;E5\r\n"
        "Other information of taxon;     5;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;\r\n"
        "Mapping of taxon;mv   1;mv   1\r\n"
        "Other information of taxon;mv   1;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;\r\n"
        "Mapping of taxon;     7:R1\r\n"
        "Other information of taxon;     7:Phenotype;;Geography;x;Lineage;;Group1;;Group2;;Group3;;\r\n";

    EXPECT_EQ(Joined(ResultFileLines(content)), expected);

    TempDir dir;
    // The recorder is not passed to WriteResultFile but collects messages while it exists, so it
    // must be created before the call. A successful write reports nothing.
    platform::Recorder recorder;
    ASSERT_TRUE(WriteResultFile(dir.file("x.out"), content));
    EXPECT_EQ(ReadFileBytes(dir.file("x.out")), expected);
    EXPECT_TRUE(recorder.messages.empty());
}

// The reduced-median variant of the same network: threshold in the width-23 format, no
// criterion or weighting line, no equivalent-taxa header without equivalent taxa, blank
// mutation suffixes, frequency width 3, only active weights right-aligned, no removed taxa.
TEST(ResultFile, ReducedMedianVariant)
{
    Trdf_DataSet d = MakeData({{"a", 10}, {"b", 0}, {"c", 5}},
                              {{"T1", "010", 1}, {"T2", "111", 12}, {"T3", "000", 1}, {"mv   1", "011", 0}});
    // 010 against 011 gives character 3, and 111 against 011 gives character 1. 000 against 010
    // differs only at character 2, which is inactive, so the third link line lists no mutation.
    std::vector<NetworkLink> links = {{1, 4, 0}, {2, 4, 0}, {3, 1, 0}};
    std::vector<Trdf_Sequence> removed(1);
    ResultFileContent content;
    content.Kind = ResultFileKind::ReducedMedian;
    content.DataFileName = "/d/b.rdf";
    // The 23 columns are a leading blank, the digit 2, the point, 14 decimals and E+0000.
    content.ReductionThreshold = 2.0;
    content.RemovedTaxa = &removed;  // ignored by this variant
    content.Data = &d;
    content.Links = &links;

    const std::vector<std::string> expected = {
        "Results of file /d/b.rdf with reduction threshold= 2.00000000000000E+0000",
        "",
        "",
        "Final links : ",
        "",
        "Link    1 0 Seq.      1 with Seq. mv   1, mutations at 3" + std::string(8, ' '),
        "Link    2 0 Seq.      2 with Seq. mv   1, mutations at 1" + std::string(8, ' '),
        "Link    3 0 Seq.      3 with Seq.      1, mutations at ",
        std::string(50, '*'),
        "Frequ. of taxon        1 :   1",
        "Frequ. of taxon        2 :  12",
        "Frequ. of taxon        3 :   1",
        "Frequ. of taxon   mv   1 :   0",
        std::string(50, '*'),
        "Weight of character      1 :  10",
        "Weight of character      3 :   5",
        std::string(50, '*'),
        "Mapping of character;     1;a",
        "Mapping of character;     2;b",
        "Mapping of character;     3;c",
        "Mapping of taxon;     1;T1",
        "Other information of taxon;     1;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;",
        "Mapping of taxon;     2;T2",
        "Other information of taxon;     2;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;",
        "Mapping of taxon;     3;T3",
        "Other information of taxon;     3;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;",
        "Mapping of taxon;mv   1;mv   1",
        "Other information of taxon;mv   1;Phenotype;;Geography;;Lineage;;Group1;;Group2;;Group3;;",
    };
    EXPECT_EQ(ResultFileLines(content), expected);

    // With an equivalent taxon the header comes just before the first entry.
    d.Sequence(3).EqualTo = 1;
    // content still points at d, so the changed EqualTo is picked up without setting Data again.
    const auto lines = ResultFileLines(content);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Equivalent taxa : ");
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Tax.      1 with tax.      3");
    EXPECT_EQ(lines[5], "");
}

// The line of the worked example: taxon 3 with median vector 2, nucleotide data differing at
// character 12 (A against G) and 140 (C against A); plus the amino-acid and binary suffixes,
// the columns the drawing module reads, and keys of taxa named like median vectors.
TEST(ResultFile, LinkLineColumnsAndSuffixes)
{
    // 140 characters give both a two-digit and a three-digit position. Index 11 is character 12
    // and index 139 is character 140; the other states are all T.
    std::vector<std::pair<std::string, int>> chars(140, {"c", 10});
    std::string s3(140, 'T'), m2(140, 'T');
    s3[11] = 'A';
    m2[11] = 'G';
    s3[139] = 'C';
    m2[139] = 'A';
    Trdf_DataSet d = MakeData(chars, {{"a", std::string(140, 'T'), 1}, {"b", std::string(140, 'T'), 1},
                                      {"c", s3, 1}, {"mv   1", std::string(140, 'T'), 0}, {"mv   2", m2, 0}});
    std::vector<NetworkLink> links = {{3, 5, 1}};
    ResultFileContent content;
    content.Data = &d;
    content.Links = &links;
    // The lines are built anew on each call from content captured by reference, so a flag set
    // between calls shows in the next result.
    auto linkLine = [&] {
        for (const auto& l : ResultFileLines(content))
            if (l.rfind("Link", 0) == 0)
                return l;
        return std::string();
    };
    const std::string line = linkLine();
    // An entry is the position left-aligned in six columns, a suffix right-aligned in two, and a
    // blank. Node 5 appears as mv   2, while taxon 3 appears as its number.
    EXPECT_EQ(line, "Link    1 1 Seq.      3 with Seq. mv   2, mutations at 12     a 140    b ");
    EXPECT_EQ(line.substr(10, 1), "1");        // column 11: status
    EXPECT_EQ(line.substr(17, 6), "     3");   // columns 18-23
    EXPECT_EQ(line.substr(34, 6), "mv   2");   // columns 35-40
    EXPECT_EQ(line.substr(55, 9), "12     a ");  // from column 56, 9 columns per entry

    content.AminoData = true;
    // Amino-acid data fill both suffix columns with the states of the link's first and second
    // node, so A against G gives AG and C against A gives CA.
    EXPECT_EQ(linkLine().substr(55), "12    AG 140   CA ");
    content.AminoData = false;
    content.BinaryData = true;
    // Binary entries leave the suffix blank but keep their nine columns, so 140 still starts at
    // the same place.
    EXPECT_EQ(linkLine().substr(55), "12       140      ");

    // A name beginning with mv, Mv or MV is its own key, uncut even beyond six characters. Other
    // taxa go by number, as c does with 3.
    d.Sequence(1).Name = "Mv_x";
    d.Sequence(2).Name = "MVLONGNAME";
    EXPECT_EQ(ResultFileNodeKey(d, 1), "Mv_x");
    EXPECT_EQ(ResultFileNodeKey(d, 2), "MVLONGNAME");
    EXPECT_EQ(ResultFileNodeKey(d, 3), "3");
    bool found = false;
    for (const auto& l : ResultFileLines(content))
        found = found || l == "Frequ. of taxon     Mv_x :    1";
    EXPECT_TRUE(found);
}

TEST(ResultFile, UnwritablePathLeavesNoFileAndSaysWhy)
{
    Trdf_DataSet d = MakeData({{"a", 1}}, {{"x", "0", 1}, {"y", "1", 1}});
    std::vector<NetworkLink> links = {{1, 2, 0}};
    ResultFileContent content;
    content.Data = &d;
    content.Links = &links;
    TempDir dir;
    platform::Recorder recorder;
    // Neither missing nor sub exists, and WriteResultFile does not create them. It returns false
    // and sends one message containing the full target path.
    const std::string target = dir.file("missing/sub/x.out");
    EXPECT_FALSE(WriteResultFile(target, content));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].find(target), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));

    // A target that cannot be replaced (here a directory) stays as it was, and no temporary
    // file is left behind.
    const std::string blocked = dir.file("blocked.out");
    std::filesystem::create_directory(blocked);
    EXPECT_FALSE(WriteResultFile(blocked, content));
    EXPECT_EQ(recorder.messages.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // Only blocked.out may be listed. A second entry would be a leftover temporary file or a
    // folder made for the first target.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST(ResultFile, DefaultNameReplacesTheExtension)
{
    EXPECT_EQ(ResultFileNameFor("/a/b/data.rdf"), "/a/b/data.out");
    // The dot in the folder name b.c must not be taken for the start of the extension.
    EXPECT_EQ(ResultFileNameFor("/a/b.c/data.ami"), "/a/b.c/data.out");
}
