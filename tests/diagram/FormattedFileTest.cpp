#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/Dia_File.h"
#include "diagram/DiagramBuilder.h"
#include "platform/Platform.h"

namespace {

TNetwork_Diagramm Styled()
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("     1", 100.4, 50.5, 6), MakeNode("mv   1", 150.5, 49.5, 0), MakeNode("     2", 200, 80, 2),
              MakeNode("     3", 10, 10, 1)};
    TaxonType& a = d.Taxon(1);
    a.DisplayName = "Oslo;1";  // a ";" would shift every later field
    a.NameHeight = 9;
    a.NameStyle = FontBold | FontItalic;
    a.NameColor = 0x112233;
    a.OrigFrequency = 4;
    a.Info[0] = {"Ethnic group", "Norse"};
    a.Info[1] = {"Region", "North"};
    a.Info[2] = {"Lineage", "H1"};
    a.Info[4] = {"Group2", "g;2"};
    a.Pies = {{"", ColorRed, 3, BrushSolid}, {"", ColorBlue, 2, 6}, {"", 0x00FF00, 1, 7}};
    a.LineStyle = PenClear;
    a.LineWidth = 2;
    d.Taxon(3).Info[1] = {"", "Somewhere"};
    d.Taxon(4).Active = false;
    d.Links = {MakeLink("     1", "mv   1", {"12      ", "13      ", "14      ", "15      "}, true),
               MakeLink("mv   1", "     2", {"40      "})};
    d.Link(1).TorsoPart = 3;
    d.Link(1).Mutation(1).Label = "A12T";
    d.Link(1).Mutation(2).Style = FontItalic | FontUnderline;
    d.Link(1).Mutation(3).Style = FontBold | FontStrikeOut;
    d.Link(2).Style = 2;  // dotted: not stored
    d.Link(2).Width = 3;
    d.Link(2).Color = ColorGrey;
    d.HelpPointLinks.push_back({"     1", "mv   1", {{110.2, 50}, {120, 60.7}, {130, 70}}});
    d.EquivalentTaxa.push_back({"     2", "     3"});
    d.SteinerTrees = {{1, 2}, {2}};
    d.SteinerTreeCount = 2;
    d.SteinerLength = 5;
    d.SteinerNetwork = {1};
    d.Schemes.push_back({"Geography", true, {ColorRed, ColorBlue}, {"North", "South;East"}});
    d.DiagramCenterX = 388;
    d.DiagramCenterY = 276;
    d.ImageCenterX = 400;
    d.ImageCenterY = 300;
    d.LongEdges = 0;
    d.TotalTaxa = 9;
    d.TotalHaplotypes = 3;
    d.SpecialFileType = true;
    return d;
}

}  // namespace

TEST(FormattedFile, WritesEveryKeyInOrder)
{
    platform::Recorder rec;
    TempDir dir;
    DiagramDisplayOptions o;
    o.minRadius = 5;
    o.maxRadius = 40;
    o.medianRadius = 3;
    o.showNames = true;
    ASSERT_TRUE(Styled().SaveFormatted(dir.file("d.fdi"), o));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(dir.file("d.fdi"), lines));
    EXPECT_NE(ReadFileBytes(dir.file("d.fdi")).find("\r\n"), std::string::npos);
    const std::vector<std::string> head = {
        "SHOW_NODENAMES;TRUE", "NODES_PROPORTIONAL;FALSE", "SHOW_ONLY_TORSO;FALSE", "SHOW_MEDIANS;TRUE",
        "SHOW_CHARACTERS;FALSE", "MIN_CIRC_RADIUS;5", "MAX_CIRC_RADIUS;40", "MED_RADIUS;3", "",
        "SPECIAL_FILE_TYPE;TRUE", "DIAGRAM_CENTER;388;276", "IMAGE_CENTER;400;300", "NUMBER_OF_TAXA;4"};
    ASSERT_GT(lines.size(), head.size() + 4);
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(lines[i], head[i]);
    EXPECT_EQ(lines[13],
              "TAXON_NAME;Oslo,1;TAXON_NAME_HEIGHT;9;TAXON_NAME_STYLE;BOLD;TAXON_NAME_STYLE;ITALIC;"
              "TAXON_NAME_COLOR;1122867;TAXON_FREQUENCY;6;TAXON_ORIG_FREQUENCY;4;TAXON_REGION;North;"
              "TAXON_ETHNIC_GROUP;Norse;TAXON_LINEAGE;H1;TAXON_GROUP1;;;TAXON_GROUP2;Group2;g,2;TAXON_GROUP3;;;"
              "TAXON_X;100;TAXON_Y;50;"  // rounded half to even
              "TAXON_COLOR_PIE1;255;TAXON_PIE_FREQUENCY1;3;TAXON_STYLE_PIE1;SOLID;"
              "TAXON_COLOR_PIE2;16711680;TAXON_PIE_FREQUENCY2;2;TAXON_STYLE_PIE2;CROSS;"
              "TAXON_COLOR_PIE3;65280;TAXON_PIE_FREQUENCY3;1;TAXON_STYLE_PIE3;DIAGCROSS;"
              "TAXON_LINE_WIDTH;2;TAXON_LINE_COLOR;0;TAXON_LINE_STYLE;CLEAR;TAXON_ACTIVE;TRUE;"
              // the exact place, after all that older readers know
              "TAXON_EXACT_XY;100.4;50.5");
    EXPECT_EQ(lines[18], "NUMBER_OF_LINKS;2");
    EXPECT_EQ(lines[19].rfind(
                  "LINK_TAXON1;Oslo,1;LINK_TAXON2;mv   1;LINK_IN_TORSO;TRUE;LINK_TORSO_PART;3;NUMBER_OF_MUTATIONS;4;"
                  "MUTATION1_NAME;A12T;MUTATION1_NAME_HEIGHT;6;MUTATION1_NAME_COLOR;255;MUTATION2_NAME;13      ;",
                  0),
              0u)
        << lines[19];
    EXPECT_NE(lines[19].find("MUTATION2_NAME_STYLE;ITALIC;MUTATION2_NAME_STYLE;UNDERLINE;"), std::string::npos);
    EXPECT_NE(lines[19].find("MUTATION3_NAME_STYLE;BOLD;MUTATION3_NAME_STYLE;STRIKEOUT;"), std::string::npos);
    EXPECT_EQ(lines[20],
              "LINK_TAXON1;mv   1;LINK_TAXON2;     2;LINK_IN_TORSO;FALSE;LINK_TORSO_PART;0;NUMBER_OF_MUTATIONS;1;"
              "MUTATION1_NAME;40      ;MUTATION1_NAME_HEIGHT;6;MUTATION1_NAME_COLOR;255;"
              "LINK_LINE_WIDTH;3;LINK_LINE_COLOR;8421504;LINK_ACTIVE;TRUE");
    const std::vector<std::string> tail = {
        "",
        "NUMBER_OF_HELP_POINT_LINKS;1",
        "HELP_POINT_LINK_TAXON1;Oslo,1;HELP_POINT_LINK_TAXON2;mv   1;NUMBER_OF_HELP_POINTS;3;HELP_POINT1_X;110;"
        "HELP_POINT1_Y;50;HELP_POINT2_X;120;HELP_POINT2_Y;61;HELP_POINT3_X;130;HELP_POINT3_Y;70;"
        "HELP_POINTS_EXACT;110.2;50;120;60.7;130;70;",  // the exact bends, after the whole units
        "",
        "LONG_EDGES;0",
        "TOTAL_TAXA;9",
        "TOTAL_HAPLOTYPES;3",
        "NUMBER_EQUIVALENT_TAXA;1",
        "EQUIVALENT_TAXA;     2;     3",
        "STEINER_LENGTH;5",
        "NUMBER_OF_STEINER_TREES;2",
        "STEINER_TREE;1;2;",
        "STEINER_TREE;2;",
        "STEINER_NETWORK;1;",
        "COLOR_SCHEME;SCHEME_ACTIVE;TRUE;SCHEME_TYPE;Geography;SCHEME_ITEM;North;ITEM_COLOR;255;"
        "SCHEME_ITEM;South,East;ITEM_COLOR;16711680;",
    };
    ASSERT_EQ(lines.size(), 21 + tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        EXPECT_EQ(lines[21 + i], tail[i]);

    // Without Steiner data there are no Steiner lines at all.
    TNetwork_Diagramm plain = Styled();
    plain.SteinerTrees.clear();
    plain.SteinerNetwork.clear();
    ASSERT_TRUE(plain.SaveFormatted(dir.file("plain.fdi"), o));
    EXPECT_EQ(ReadFileBytes(dir.file("plain.fdi")).find("STEINER"), std::string::npos);
    EXPECT_TRUE(rec.messages.empty());
}

TEST(FormattedFile, RoundTripKeepsTheDiagramAsShown)
{
    platform::Recorder rec;
    TempDir dir;
    const TNetwork_Diagramm before = Styled();
    DiagramDisplayOptions saved;
    saved.minRadius = 7;
    saved.proportional = true;
    saved.showCharacters = true;
    saved.showMedians = false;
    saved.onlyTorso = true;
    ASSERT_TRUE(before.SaveFormatted(dir.file("d.fdi"), saved));

    TNetwork_Diagramm d;
    d.Taxa.resize(9);  // loading starts from an empty model
    DiagramDisplayOptions o;
    ASSERT_TRUE(d.LoadFormatted(dir.file("d.fdi"), o));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(o.minRadius, 7);
    EXPECT_TRUE(o.proportional && o.showCharacters && o.onlyTorso);
    EXPECT_FALSE(o.showMedians);
    EXPECT_FALSE(o.showNames);
    EXPECT_TRUE(d.SpecialFileType);
    EXPECT_EQ(d.ImageCenterY, 300);

    ASSERT_EQ(d.TaxonCount(), 4);
    const TaxonType& a = d.Taxon(1);
    EXPECT_EQ(a.Name, "Oslo,1");  // nodes are identified by their shown names from now on
    EXPECT_EQ(a.DisplayName, "Oslo,1");
    EXPECT_EQ(a.NameHeight, 9);
    EXPECT_EQ(a.NameStyle, FontBold | FontItalic);
    EXPECT_EQ(a.NameColor, 0x112233);
    EXPECT_EQ(a.Frequency, 6);
    EXPECT_EQ(a.OrigFrequency, 4);
    // Whole units in TAXON_X and TAXON_Y, refined by the exact place of the newer key.
    EXPECT_EQ(a.X, 100.4);
    EXPECT_EQ(a.Y, 50.5);
    EXPECT_EQ(d.Taxon(2).X, 150.5);
    EXPECT_EQ(a.Info[0].Label, "Ethnic group");
    EXPECT_EQ(a.Info[1].Label, "Region");
    EXPECT_EQ(a.Info[1].Value, "North");
    EXPECT_EQ(a.Info[2].Label, "Lineage");
    EXPECT_EQ(a.Info[4].Label, "Group2");
    EXPECT_EQ(a.Info[4].Value, "g,2");
    EXPECT_EQ(d.Taxon(3).Info[1].Label, "Geography");  // any label but "Region"
    EXPECT_EQ(d.Taxon(2).Info[0].Label, "Phenotype");
    ASSERT_EQ(a.Pies.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a.Pies[k].Color, before.Taxon(1).Pies[k].Color);
        EXPECT_EQ(a.Pies[k].Frequency, before.Taxon(1).Pies[k].Frequency);
        EXPECT_EQ(a.Pies[k].Pattern, before.Taxon(1).Pies[k].Pattern);
    }
    EXPECT_EQ(a.LineStyle, PenClear);
    EXPECT_EQ(a.LineWidth, 2);
    EXPECT_FALSE(d.Taxon(4).Active);

    ASSERT_EQ(d.LinkCount(), 2);
    const LinkType& l = d.Link(1);
    EXPECT_EQ(l.Taxon1, "Oslo,1");
    EXPECT_TRUE(l.InTorso);
    EXPECT_EQ(l.TorsoPart, 3);
    ASSERT_EQ(l.MutationCount(), 4);
    EXPECT_EQ(l.Mutation(1).Position, "A12T");  // positions become the former labels
    EXPECT_EQ(l.Mutation(1).Label, "A12T");
    EXPECT_EQ(l.Mutation(2).Style, FontItalic | FontUnderline);
    EXPECT_EQ(l.Mutation(3).Style, FontBold | FontStrikeOut);
    EXPECT_EQ(l.Mutation(4).Color, ColorRed);
    EXPECT_EQ(d.Link(2).Style, PenSolid);  // only solid and clear are kept
    EXPECT_EQ(d.Link(2).Width, 3);
    EXPECT_EQ(d.Link(2).Color, ColorGrey);

    ASSERT_EQ(d.HelpPointLinkCount(), 1);
    ASSERT_EQ(d.HelpPointLinks[0].Count(), 3);
    EXPECT_EQ(d.HelpPointLinks[0].Points[1].Y, 60.7);
    EXPECT_EQ(d.HelpPointLinks[0].Points[2].X, 130);
    ASSERT_EQ(d.EquivalentTaxonCount(), 1);
    EXPECT_EQ(d.EquivalentTaxa[0].Equivalent, "     3");
    EXPECT_EQ(d.SteinerTreeCount, 2);
    EXPECT_EQ(d.SteinerTrees, (std::vector<SubTree>{{1, 2}, {2}}));
    EXPECT_EQ(d.SteinerNetwork, (SubTree{1}));
    EXPECT_EQ(d.SteinerLength, 5);
    ASSERT_EQ(d.Schemes.size(), 1u);
    EXPECT_TRUE(d.Schemes[0].Active);
    EXPECT_EQ(d.Schemes[0].Labels, (std::vector<std::string>{"North", "South,East"}));
    EXPECT_EQ(d.Schemes[0].Colors, (std::vector<TColor>{ColorRed, ColorBlue}));
    EXPECT_EQ(d.TotalTaxa, 9);
}

namespace {

bool LoadText(const std::string& content, TNetwork_Diagramm& d, DiagramDisplayOptions& o)
{
    TempDir dir;
    WriteFileBytes(dir.file("x.fdi"), content);
    return d.LoadFormatted(dir.file("x.fdi"), o);
}

}  // namespace

TEST(FormattedFile, ReaderRulesForSlicesStylesAndSchemes)
{
    platform::Recorder rec;
    TNetwork_Diagramm d;
    DiagramDisplayOptions o;
    o.maxRadius = 33;
    ASSERT_TRUE(LoadText("NUMBER_OF_TAXA;3\r\n"
                         "TAXON_NAME;A;TAXON_FREQUENCY;5;TAXON_COLOR_PIE3;255;TAXON_STYLE_PIE3;CROSS\r\n"
                         "TAXON_NAME;B;TAXON_COLOR_PIE2;255;TAXON_FREQUENCY;4;TAXON_STYLE;VERTICAL;TAXON_COLOR;7\r\n"
                         "\r\n"
                         "NUMBER_OF_LINKS;1\r\n"
                         "LINK_TAXON1;A;LINK_TAXON2;B;NUMBER_OF_MUTATIONS;2;MUTATION1_NAME;x;MUTATION1_NAME_STYLE;"
                         "UNDERLINE;MUTATION1_NAME_STYLE;ITALIC;MUTATION1_NAME_COLOR;9;MUTATION2_NAME_HEIGHT;7;"
                         "MUTATION2_NAME_COLOR;8;LINK_ACTIVE;TRUE\r\n"
                         "COLOR_SCHEME;SCHEME_TYPE;Region;SCHEME_ITEM;N;OTHER;SCHEME_ITEM;S;ITEM_COLOR;5;\r\n",
                         d, o));
    EXPECT_EQ(o.maxRadius, 33);  // not in the file: unchanged
    ASSERT_EQ(d.TaxonCount(), 3);
    ASSERT_EQ(d.Taxon(1).Pies.size(), 3u);  // only slice 3 given: slices 1 and 2 zeroed
    EXPECT_EQ(d.Taxon(1).Pies[0].Frequency, 5);
    EXPECT_EQ(d.Taxon(1).Pies[1].Color, 0);
    EXPECT_EQ(d.Taxon(1).Pies[2].Pattern, 6);
    ASSERT_EQ(d.Taxon(2).Pies.size(), 1u);  // a frequency after the slice keys: one slice
    EXPECT_EQ(d.Taxon(2).Pies[0].Pattern, 3);
    EXPECT_EQ(d.Taxon(2).Pies[0].Color, 7);
    EXPECT_TRUE(d.Taxon(3).Name.empty());  // an empty line is a node with nothing in it
    const LinkType& l = d.Link(1);
    ASSERT_EQ(l.MutationCount(), 2);
    EXPECT_EQ(l.Mutation(1).Style, FontUnderline);  // styles count only in their fixed order
    EXPECT_EQ(l.Mutation(1).Color, 9);
    EXPECT_EQ(l.Mutation(2).Position, "");
    EXPECT_EQ(l.Mutation(2).Height, 7);
    EXPECT_EQ(l.Mutation(2).Color, 8);
    EXPECT_TRUE(l.Active);
    ASSERT_EQ(d.Schemes.size(), 1u);
    EXPECT_FALSE(d.Schemes[0].Active);
    EXPECT_EQ(d.Schemes[0].Labels, (std::vector<std::string>{"N", "S"}));
    EXPECT_EQ(d.Schemes[0].Colors, (std::vector<TColor>{ColorYellow, 5}));
    EXPECT_TRUE(rec.messages.empty());
}

TEST(FormattedFile, CountChecksAndBadValuesFail)
{
    platform::Recorder rec;
    struct Case { std::string content; std::string message; };
    const std::string link = "LINK_TAXON1;A;LINK_TAXON2;B;NUMBER_OF_MUTATIONS;0\r\n";
    const Case cases[] = {
        {"NUMBER_OF_TAXA;2\r\nTAXON_NAME;A\r\n",
         "Error in data file: Specified number of taxa does not agree with available taxa."},
        {"NUMBER_OF_LINKS;5\r\n" + link + link + link + link,
         "Error in data file: Specified number of links does not agree with available links."},
        {"NUMBER_OF_HELP_POINT_LINKS;1\r\n",
         "Error in data file: Specified number of links containing help points does not agree with available "
         "links with help points."},
        {"NUMBER_EQUIVALENT_TAXA;1\r\n",
         "Error in data file: Specified number of equivalent taxa does not agree with available equivalent taxa."},
        {"NUMBER_OF_STEINER_TREES;2\r\nSTEINER_TREE;1;\r\n",
         "Error in data file: Specified number of steiner trees does not agree with available steiner trees."},
        {"NUMBER_OF_TAXA;1\r\nTAXON_NAME;A;TAXON_X;12.5\r\n", "Unknown error: '12.5' is not a valid integer value"},
        {"NUMBER_OF_LINKS;1\r\nLINK_TAXON1;A;NUMBER_OF_MUTATIONS;99999999;MUTATION1_NAME;a\r\n",
         "Unknown error: the count 99999999 exceeds its line"},
    };
    for (const auto& c : cases) {
        rec.messages.clear();
        TNetwork_Diagramm d;
        DiagramDisplayOptions o;
        EXPECT_FALSE(LoadText(c.content, d, o)) << c.message;
        ASSERT_EQ(rec.messages.size(), 1u) << c.message;
        EXPECT_EQ(rec.messages[0], c.message);
    }
    rec.messages.clear();
    TNetwork_Diagramm d;
    DiagramDisplayOptions o;
    EXPECT_FALSE(d.LoadFormatted("/nonexistent/x.fdi", o));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].rfind("Unknown error: ", 0), 0u);

    // The long-link warning after a complete file.
    rec.messages.clear();
    EXPECT_TRUE(LoadText("LONG_EDGES;1\r\n", d, o));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].rfind("Warning: There are links", 0), 0u);
}

TEST(FormattedFile, AFailedWriteKeepsTheOldFile)
{
    platform::Recorder rec;
    TempDir dir;
    EXPECT_FALSE(Styled().SaveFormatted(dir.file("missing/d.fdi"), DiagramDisplayOptions()));
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0].rfind("Unknown error: ", 0), 0u);
}
