// Networks coloured from metadata tables as genomic surveillance keeps them: one column of
// many, sampling dates on a colour ramp, tables keyed on FASTA identifiers, and a refusal when
// the table names none of the sequences.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <set>

#include "common/TestSupport.h"
#include "data/SamplingDates.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/DateRamp.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Dia_File.h"
#include "diagram/LayoutSession.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"

namespace {

std::string inQuotes(const std::string& path) { return "'" + path + "'"; }
CommandResult cli(const std::string& arguments) { return RunCommand(inQuotes(CliPath()) + " " + arguments); }

// A network of the fixture alignment in a temporary folder.
struct Network {
    TempDir dir;
    std::string out;
    explicit Network(const std::string& fasta)
    {
        const std::string input = dir.file("data.fasta");
        WriteFileBytes(input, ReadFileBytes(FixturePath(fasta)));
        out = dir.file("data.out");
        const CommandResult r = cli("mj " + inQuotes(input));
        EXPECT_EQ(r.status, 0) << r.err;
    }
};

// The node that stands for the sequence the input named `original` (the node of the sequence
// it is identical to, when it was merged).
const TaxonType* nodeOf(const TNetwork_Diagramm& d, const std::string& original)
{
    for (const auto& t : d.Taxa)
        for (const auto& name : t.FullNames)
            if (name == original) {
                for (const auto& pair : d.EquivalentTaxa)
                    if (pair.Equivalent == t.Name)
                        return &d.Taxon(d.FindTaxon(pair.Taxon));
                return &t;
            }
    return nullptr;
}

TNetwork_Diagramm drawn(const std::string& fdi)
{
    TNetwork_Diagramm d;
    DiagramDisplayOptions options;
    platform::Recorder recorder;
    EXPECT_TRUE(OpenFormattedDiagram(fdi, d, options)) << recorder.lastMessage();
    return d;
}

double yearOf(const char* date) { return ParseSamplingDate(date)->Year; }

}  // namespace

TEST(MetadataDrawing, NextstrainTableColoursByCountry)
{
    Network n("data/nextstrain.fasta");
    const std::string fdi = n.dir.file("country.fdi");
    const CommandResult r = cli("draw " + inQuotes(n.out) + " --traits " + inQuotes(FixturePath("data/metadata.tsv")) +
                                " --key strain --column country -o " + inQuotes(fdi));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("8 of 8 sequences have a row in the traits table."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1 row of the table has no value in the column \"country\""), std::string::npos);
    EXPECT_NE(r.err.find("1 name of the traits file is not in the diagram: Italy/ISS-0003/2021."), std::string::npos);

    const TNetwork_Diagramm d = drawn(fdi);
    const SchemeType* scheme = TraitsScheme(d);
    ASSERT_NE(scheme, nullptr);
    EXPECT_EQ(scheme->Labels,
              (std::vector<std::string>{"Denmark", "United Kingdom", "Spain", "Italy", NoTraitLabel}));
    // The Welsh genome of "?" country has no trait; the identical English and Spanish genomes
    // share a node of two countries.
    const TaxonType* welsh = nodeOf(d, "Wales/PHWC-8812AA/2021");
    ASSERT_NE(welsh, nullptr);
    ASSERT_EQ(welsh->Pies.size(), 1u);
    EXPECT_EQ(welsh->Pies[0].Color, NoTraitColor);
    const TaxonType* shared = nodeOf(d, "England/MILK-9E05B3/2020");
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(shared->Pies.size(), 2u);
    EXPECT_EQ(shared->Frequency, 2);  // with Spain/VH-0002/2021
    EXPECT_EQ(shared->Pies[0].Color, TraitGroupStyle(1).Color);  // United Kingdom
    EXPECT_EQ(shared->Pies[1].Color, TraitGroupStyle(2).Color);  // Spain
}

TEST(MetadataDrawing, TheLegendIsCaptionedByTheColumnUnlessTitled)
{
    Network n("data/nextstrain.fasta");
    const std::string traits = " --traits " + inQuotes(FixturePath("data/metadata.tsv")) + " --key strain --column ";
    // The scheme keeps its old name, so older readers and the style dialogs still find it; the
    // column rides beside it in the file.
    const std::string fdi = n.dir.file("country.fdi");
    ASSERT_EQ(cli("draw " + inQuotes(n.out) + traits + "country -o " + inQuotes(fdi)).status, 0);
    const std::string file = ReadFileBytes(fdi);
    EXPECT_NE(file.find("TRAIT_COLUMN;country"), std::string::npos);
    const TNetwork_Diagramm d = drawn(fdi);
    ASSERT_NE(TraitsScheme(d), nullptr);
    EXPECT_EQ(d.Figure.traitColumn, "country");

    const struct {
        std::string options, shown, notShown;
    } cases[] = {
        {traits + "country", ">country<", ">Traits<"},
        {traits + "country --legend-title Origin", ">Traits<", ">country<"},
        // A table of two columns names no column of many: the caption stays.
        {" --traits " + inQuotes(n.dir.file("two.tsv")), ">Traits<", ">country<"},
    };
    WriteFileBytes(n.dir.file("two.tsv"), "strain\tcountry\nDenmark/DCGC-40017/2021\tDenmark\n"
                                          "England/MILK-9E05B3/2020\tUnited Kingdom\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string svg = n.dir.file("figure.svg");
        const CommandResult r = cli("draw " + inQuotes(n.out) + c.options + " --yes -o " + inQuotes(svg));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string picture = ReadFileBytes(svg);
        EXPECT_NE(picture.find(c.shown), std::string::npos);
        EXPECT_EQ(picture.find(c.notShown), std::string::npos);
    }
}

TEST(MetadataDrawing, DatesOnAColourRampByTheMedianOfEachNode)
{
    Network n("data/nextstrain.fasta");
    const std::string fdi = n.dir.file("time.fdi");
    const CommandResult r = cli("draw " + inQuotes(n.out) + " --traits " + inQuotes(FixturePath("data/metadata.tsv")) +
                                " --column date --time -o " + inQuotes(fdi));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 date gives only a month or a year and is taken as the middle of it."), std::string::npos)
        << r.err;

    const TNetwork_Diagramm d = drawn(fdi);
    ASSERT_EQ(TraitsScheme(d), nullptr);
    const SchemeType* scheme = TimeScheme(d);
    ASSERT_NE(scheme, nullptr);
    // Five evenly spaced dates from the first to the last (a span of months: shown as days).
    EXPECT_EQ(scheme->Labels, (std::vector<std::string>{"2020-10-05", "2020-11-11", "2020-12-18", "2021-01-24",
                                                        "2021-03-02", NoTraitLabel}));
    const double first = yearOf("2020-10-05"), span = yearOf("2021-03-02") - first;
    auto rampAt = [&](double year) { return TimeRampColor((year - first) / span); };
    // One sequence: its own date.
    const TaxonType* one = nodeOf(d, "England/QEUH-13ADF2/2020");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->Pies.size(), 1u);
    EXPECT_EQ(one->Pies[0].Color, rampAt(yearOf("2020-11-20")));
    EXPECT_EQ(one->Pies[0].Frequency, 1);
    // Two sequences: the median lies between 2020-12-01 and the middle of January 2021.
    const TaxonType* two = nodeOf(d, "Spain/VH-0002/2021");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->Pies.size(), 1u);
    EXPECT_EQ(two->Pies[0].Color, rampAt((yearOf("2020-12-01") + yearOf("2021-01")) / 2));
    EXPECT_EQ(two->Pies[0].Frequency, 2);
    // The ends of the ramp differ, so the colours tell dates apart.
    EXPECT_NE(TimeRampColor(0), TimeRampColor(1));
    const TaxonType* undated = nodeOf(d, "Wales/PHWC-71F9DC/2020");
    ASSERT_NE(undated, nullptr);
    EXPECT_EQ(undated->Pies.back().Color, NoTraitColor);

    // Periods make pies of the periods instead.
    const CommandResult q = cli("draw " + inQuotes(n.out) + " --traits " + inQuotes(FixturePath("data/metadata.tsv")) +
                                " --period quarter -o " + inQuotes(n.dir.file("q.fdi")));
    ASSERT_EQ(q.status, 0) << q.err;
    const TNetwork_Diagramm byQuarter = drawn(n.dir.file("q.fdi"));
    ASSERT_NE(TraitsScheme(byQuarter), nullptr);
    EXPECT_EQ(TraitsScheme(byQuarter)->Labels, (std::vector<std::string>{"2020-Q4", "2021-Q1", NoTraitLabel}));
    EXPECT_EQ(nodeOf(byQuarter, "Spain/VH-0002/2021")->Pies.size(), 2u);
}

TEST(MetadataDrawing, TheDateRampTakesANamedRampOrTheUsersEnds)
{
    Network n("data/nextstrain.fasta");
    const std::string dated = "draw " + inQuotes(n.out) + " --traits " + inQuotes(FixturePath("data/metadata.tsv")) +
                              " --column date --time --yes";
    ASSERT_EQ(cli(dated + " -o " + inQuotes(n.dir.file("viridis.fdi"))).status, 0);
    const TNetwork_Diagramm viridis = drawn(n.dir.file("viridis.fdi"));
    const double first = yearOf("2020-10-05"), span = yearOf("2021-03-02") - first;
    const double november = (yearOf("2020-11-20") - first) / span;
    const std::string oneDate = "England/QEUH-13ADF2/2020", twoDates = "Spain/VH-0002/2021";
    auto colourOf = [&](const TNetwork_Diagramm& d, const std::string& name) { return nodeOf(d, name)->Pies[0].Color; };

    // A named ramp colours nodes and the colour bar's stops; the file keeps it.
    ASSERT_EQ(cli(dated + " --palette cividis -o " + inQuotes(n.dir.file("cividis.fdi"))).status, 0);
    TNetwork_Diagramm cividis = drawn(n.dir.file("cividis.fdi"));
    EXPECT_EQ(cividis.Figure.dateRamp, "cividis");
    EXPECT_EQ(colourOf(cividis, oneDate), RampColour(DateRampStops("cividis"), november));
    EXPECT_EQ(TimeScheme(cividis)->Colors.front(), RampColour(DateRampStops("cividis"), 0));
    EXPECT_NE(colourOf(cividis, oneDate), colourOf(viridis, oneDate));
    // Back to viridis, every node finds its colour again from its date.
    ASSERT_TRUE(SetDateRamp(cividis, "viridis"));
    EXPECT_EQ(colourOf(cividis, oneDate), colourOf(viridis, oneDate));
    EXPECT_EQ(TimeScheme(cividis)->Colors, TimeScheme(viridis)->Colors);
    const TColor a = colourOf(cividis, twoDates), b = colourOf(viridis, twoDates);
    for (int shift : {0, 8, 16})  // a median between two days is found again to the day
        EXPECT_LE(std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)), 1);

    // The user's two ends: the first and the last date take them exactly.
    ASSERT_EQ(cli(dated + " --colour first=#000000 --colour last=#FFFFFF -o " + inQuotes(n.dir.file("ends.fdi"))).status,
              0);
    const TNetwork_Diagramm ends = drawn(n.dir.file("ends.fdi"));
    EXPECT_EQ(TimeScheme(ends)->Colors.front(), ColorBlack);
    EXPECT_EQ(TimeScheme(ends)->Colors[4], ColorWhite);
    EXPECT_EQ(DateRampEnds(ends), std::make_pair(ColorBlack, ColorWhite));
    const int grey = static_cast<int>(std::lround(255 * november));
    EXPECT_EQ(colourOf(ends, oneDate), grey | (grey << 8) | (grey << 16));
    EXPECT_EQ(TimeScheme(ends)->Colors.back(), NoTraitColor);

    // Choices of groups do not apply to dates, nor ramps to groups.
    for (const char* wrong : {" --palette okabe-ito", " --colour Denmark=#FF0000"}) {
        SCOPED_TRACE(wrong);
        const CommandResult r = cli(dated + wrong + " -o " + inQuotes(n.dir.file("x.png")));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("coloured by sampling date"), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(n.dir.file("x.png")));
    }
    const CommandResult groups = cli("draw " + inQuotes(n.out) + " --traits " + inQuotes(FixturePath("data/metadata.tsv")) +
                                     " --key strain --column country --palette cividis -o " + inQuotes(n.dir.file("y.png")));
    EXPECT_EQ(groups.status, 1);
    EXPECT_NE(groups.err.find("cividis is a ramp of dates"), std::string::npos) << groups.err;
}

TEST(MetadataDrawing, EditedStopsOfTheDateSchemeRecolourTheNodes)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 60, 60, 1), MakeNode("B", 160, 60, 1), MakeNode("C", 110, 140, 1)};
    d.Links = {MakeLink("A", "B", {"1"}), MakeLink("B", "C", {"2"})};
    TraitTable table;
    ASSERT_EQ(ParseTraits("name,date\nA,2020-01-01\nB,2020-07-02\nC,2021-01-01\n", table,
                          {"", "date", TraitColumnChoice::Dates::Ramp}),
              "");
    ApplyTraits(d, table);
    SchemeType& scheme = d.Schemes.back();
    ASSERT_EQ(scheme.Name, TimeSchemeName);
    ASSERT_EQ(scheme.Colors.size(), 5u);
    // Red, then blue at the middle stop and after it: B (the middle date) turns blue, C too.
    scheme.Colors = {0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000};
    ASSERT_TRUE(SetDateRampFromScheme(d));
    EXPECT_EQ(d.Taxon(1).Pies[0].Color, 0x0000FF);
    const TColor middle = d.Taxon(2).Pies[0].Color;
    EXPECT_LE(middle & 0xFF, 2);
    EXPECT_GE((middle >> 16) & 0xFF, 253);
    EXPECT_EQ(d.Taxon(3).Pies[0].Color, 0xFF0000);
    EXPECT_EQ(scheme.Colors, (std::vector<TColor>{0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000}));
    // A diagram of groups has no ramp to set.
    TNetwork_Diagramm groups = d;
    ASSERT_EQ(ParseTraits("name,place\nA,Oslo\nB,Bergen\n", table), "");
    ApplyTraits(groups, table);
    EXPECT_FALSE(SetDateRamp(groups, "cividis"));
    EXPECT_FALSE(SetDateRampFromScheme(groups));
}

TEST(MetadataDrawing, TableKeyedOnFastaIdentifiersOfHeadersWithDescriptions)
{
    Network n("data/described.fasta");
    // The names file keeps the whole header line.
    const std::string names = ReadFileBytes(n.dir.file("data.rdf.names"));
    EXPECT_NE(names.find("MN908947.3\tMN908947.3 Severe acute respiratory syndrome coronavirus 2 isolate Wuhan-Hu-1, "
                         "complete genome\r\n"),
              std::string::npos)
        << names;
    const std::string fdi = n.dir.file("id.fdi");
    const CommandResult r = cli("draw " + inQuotes(n.out) + " --traits " + inQuotes(FixturePath("data/accessions.csv")) +
                                " --column country -o " + inQuotes(fdi));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("4 of 4 sequences have a row in the traits table."), std::string::npos) << r.err;
    const TNetwork_Diagramm d = drawn(fdi);
    ASSERT_NE(TraitsScheme(d), nullptr);
    EXPECT_EQ(TraitsScheme(d)->Labels, (std::vector<std::string>{"USA", "China", "United Kingdom"}));
}

TEST(MetadataDrawing, ATableOfOtherNamesIsRefusedAndNothingWritten)
{
    Network n("data/described.fasta");
    WriteFileBytes(n.dir.file("other.tsv"), "strain\tcountry\nA/1\tX\nB/2\tY\n");
    const std::string png = n.dir.file("x.png");
    const CommandResult r =
        cli("draw " + inQuotes(n.out) + " --traits " + inQuotes(n.dir.file("other.tsv")) + " --column country -o " +
            inQuotes(png));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("No sequence has a row in the traits table, so it cannot colour the network. The sequences "
                         "are named \"MN908947.3 Severe acute respiratory syndrome coronavirus 2 isolate Wuhan-Hu-1, "
                         "complete genome\""),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("the table names \"A/1\", \"B/2\"."), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(png));

    // Usage errors of the column options.
    const std::string traits = " --traits " + inQuotes(FixturePath("data/metadata.tsv"));
    for (const std::string& wrong : {std::string(" --key strain --column country"), traits + " --key strain",
                                     traits + " --time --period month", traits + " --period week",
                                     traits + " --column"}) {
        SCOPED_TRACE(wrong);
        EXPECT_EQ(cli("draw " + inQuotes(n.out) + wrong + " -o " + inQuotes(png)).status, 2);
    }
    // Without --column the table is read as counts, and the message says how to choose a column.
    const CommandResult counts = cli("draw " + inQuotes(n.out) + traits + " -o " + inQuotes(png));
    EXPECT_EQ(counts.status, 1);
    EXPECT_NE(counts.err.find("line 2: \"2021-02-14\" is not a whole number of 0 or more (column \"date\"). A table "
                              "of many columns colours by one of them, named with --column (its columns are "
                              "\"strain\", \"date\", \"country\""),
              std::string::npos)
        << counts.err;
    const CommandResult unknown = cli("draw " + inQuotes(n.out) + traits + " --column region -o " + inQuotes(png));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("the table has no column \"region\"; its columns are \"strain\", \"date\""),
              std::string::npos);
}

TEST(MetadataDrawing, PopulationStatisticsByAColumnEqualThoseOfATwoColumnTable)
{
    Network n("data/nextstrain.fasta");
    const std::string data = n.dir.file("data.rdf");
    // The same groups as a table of name and group.
    WriteFileBytes(n.dir.file("pairs.csv"), "strain,country\n"
                                            "Denmark/DCGC-40017/2021,Denmark\nEngland/MILK-9E05B3/2020,United Kingdom\n"
                                            "Spain/VH-0002/2021,Spain\nWales/PHWC-71F9DC/2020,United Kingdom\n"
                                            "England/QEUH-13ADF2/2020,United Kingdom\nDenmark/DCGC-31022/2021,Denmark\n"
                                            "Spain/VH-0001/2020,Spain\nItaly/ISS-0003/2021,Italy\n");
    const CommandResult pairs = cli("popstats " + inQuotes(data) + " --traits " + inQuotes(n.dir.file("pairs.csv")));
    ASSERT_EQ(pairs.status, 0) << pairs.err;
    const CommandResult column = cli("popstats " + inQuotes(data) + " --traits " +
                                     inQuotes(FixturePath("data/metadata.tsv")) + " --key strain --column country");
    ASSERT_EQ(column.status, 0) << column.err;
    EXPECT_EQ(column.out, pairs.out);
    EXPECT_NE(column.out.find("Phi_ST"), std::string::npos);
    // A ramp is for pictures; a column that names no sequence fails.
    EXPECT_EQ(cli("popstats " + inQuotes(data) + " --traits " + inQuotes(FixturePath("data/metadata.tsv")) + " --time")
                  .status,
              2);
    EXPECT_EQ(cli("popstats " + inQuotes(data) + " --traits " + inQuotes(FixturePath("data/accessions.csv")) +
                  " --column country")
                  .status,
              1);
}

TEST(MetadataDrawing, DatesFromTheInformationTextsOfTheDataFile)
{
    TempDir dir;
    const std::string data = dir.file("dated.rdf");
    WriteFileBytes(data, ReadFileBytes(FixturePath("data/dated.rdf")));
    ASSERT_EQ(cli("mj " + inQuotes(data)).status, 0);
    const std::string fdi = dir.file("years.fdi");
    // "Group1" as the result file writes the label finds "Group 1" too.
    const CommandResult r = cli("draw " + inQuotes(dir.file("dated.out")) + " --column \"Group 1\" --period year -o " +
                                inQuotes(fdi));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 row of the table has no value in the column \"Group1\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("2 dates give only a month or a year"), std::string::npos) << r.err;
    const TNetwork_Diagramm d = drawn(fdi);
    ASSERT_NE(TraitsScheme(d), nullptr);
    EXPECT_EQ(TraitsScheme(d)->Labels, (std::vector<std::string>{"2019", "2020", "2021", NoTraitLabel}));
    const TaxonType& s2 = d.Taxon(d.FindTaxon("s2"));
    ASSERT_EQ(s2.Pies.size(), 1u);
    EXPECT_EQ(s2.Pies[0].Frequency, 2);  // both individuals of the taxon
    EXPECT_EQ(s2.Pies[0].Color, TraitGroupStyle(1).Color);

    const CommandResult unknown = cli("draw " + inQuotes(dir.file("dated.out")) + " --column Colour -o " +
                                      inQuotes(dir.file("x.png")));
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("the data file's information has no text labelled \"Colour\"; its labels are "
                               "\"Phenotype\", \"Geography\", \"Lineage\", \"Group1\""),
              std::string::npos)
        << unknown.err;

    // The population statistics group the same way.
    WriteFileBytes(dir.file("places.csv"), "name,place\ns1,Oslo\ns2,Oslo\ns3,Bergen\ns4,Bergen\ns5,Oslo\n");
    const CommandResult table = cli("popstats " + inQuotes(data) + " --traits " + inQuotes(dir.file("places.csv")));
    const CommandResult information = cli("popstats " + inQuotes(data) + " --column Geography");
    ASSERT_EQ(information.status, 0) << information.err;
    EXPECT_EQ(information.out, table.out);
    EXPECT_NE(information.out.find("Group Bergen, sequences: 2"), std::string::npos);
}

TEST(MetadataDrawing, TheDateLegendIsAColourBarFromTheFirstToTheLastDate)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 60, 60, 2), MakeNode("B", 160, 60, 1), MakeNode("C", 110, 140, 1)};
    d.Links = {MakeLink("A", "B", {"1"}), MakeLink("B", "C", {"2"})};
    TraitTable table;
    ASSERT_EQ(ParseTraits("name,date\nA,2020-01-01\nB,2021-01-01\nC,\n", table,
                          {"", "date", TraitColumnChoice::Dates::Ramp}),
              "");
    const TraitsReport report = ApplyTraits(d, table);
    EXPECT_EQ(report.NodesColoured, 2);
    EXPECT_EQ(d.Taxon(1).Pies[0].Color, TimeRampColor(0));
    EXPECT_EQ(d.Taxon(2).Pies[0].Color, TimeRampColor(1));
    EXPECT_EQ(d.Taxon(3).Pies[0].Color, NoTraitColor);
    QImage image(400, 240, QImage::Format_RGB32);
    Canvas canvas(image);
    DiagramDisplayOptions o;
    d.Draw(canvas, 400, 240, o);
    const LegendBox box = DrawLegendInFreeCorner(canvas, d, 400, 240, o, LegendChoice());
    ASSERT_FALSE(box.empty());
    // Down the middle of the bar the colours run from the first date's to the last date's (the
    // frame covers the very ends, so the rows next to them are nearly those colours).
    std::vector<TColor> column;
    for (int y = box.top; y < box.top + box.height; ++y)
        column.push_back(canvas.Pixel(box.left + 6 + 6, y));
    auto near = [](TColor a, TColor b) {
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12)
                return false;
        return true;
    };
    auto rowNear = [&](TColor c) {
        return std::find_if(column.begin(), column.end(), [&](TColor p) { return near(p, c); }) - column.begin();
    };
    const auto first = rowNear(TimeRampColor(0)), middle = rowNear(TimeRampColor(0.5)), last = rowNear(TimeRampColor(1));
    ASSERT_LT(last, static_cast<ptrdiff_t>(column.size()));
    EXPECT_LT(first, middle);
    EXPECT_LT(middle, last);
    EXPECT_GT(last - first, 40);  // four rows of labels apart
    // A bar, not five swatches: nearly every row between has a colour of its own.
    std::set<TColor> shades(column.begin() + first, column.begin() + last);
    EXPECT_GT(shades.size(), 30u);
    EXPECT_NE(std::find(column.begin(), column.end(), NoTraitColor), column.end());  // its swatch
}
