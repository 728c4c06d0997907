// tessara-cli time and mismatch as a user runs them.
#include <gtest/gtest.h>

#include <QImage>

#include "common/TestSupport.h"
#include "tools/ToolsTestData.h"
#include "data/TextFile.h"

namespace {

CommandResult Cli(const std::string& arguments) { return RunCommand("'" + CliPath() + "' " + arguments); }
std::string Quoted(const std::string& path) { return "'" + path + "'"; }
}  // namespace

TEST(CliTime, PrintsTheFourResultLines)
{
    const std::string cluster = Quoted(FixturePath("tools/cluster.dia"));
    CommandResult r = Cli("time " + cluster + " --ancestor A --descendants mv1,C");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Age in mutations (rho statistic): 2.4\nAge in years: 48432 years\n"
              "Standard deviation (sigma): 1.2\nStandard deviation in years: 24216 years\n");

    r = Cli("time " + cluster + " --ancestor A --descendants C --rate 1000");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Age in mutations (rho statistic): 2.4\nAge in years: 2400 years\n"
              "Standard deviation (sigma): 1.0392\nStandard deviation in years: 1039.23048 years\n");
}

TEST(CliTime, RefusalsAndUnknownNames)
{
    const std::string cluster = Quoted(FixturePath("tools/cluster.dia"));
    CommandResult r = Cli("time " + cluster + " --ancestor A --descendants C,X");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no node named \"X\""), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    r = Cli("time " + Quoted(FixturePath("diagram/small.dia")) + " --ancestor 1 --descendants 2");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The time estimation is not applicable to this diagram."), std::string::npos) << r.err;

    r = Cli("time " + cluster + " --ancestor A --descendants C --rate 0");
    EXPECT_EQ(r.status, 2);
    r = Cli("time " + cluster + " --ancestor A --descendants C,C");
    EXPECT_EQ(r.status, 2);
    r = Cli("time " + cluster + " --ancestor A --descendants C --tree 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no MP results"), std::string::npos) << r.err;
}

TEST(CliTime, ShortestTreesAndTheMpNetwork)
{
    const std::string diagram = Quoted(FixturePath("tools/cluster_mp.dia"));
    CommandResult r = Cli("time " + diagram + " --ancestor A --descendants mv1,C,D");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Age in mutations (rho statistic): 2.3333");  // 14 / 6

    for (const char* view : {"--tree 1", "--network"}) {
        r = Cli("time " + diagram + " " + view + " --ancestor A --descendants mv1,C");
        EXPECT_EQ(r.status, 0) << view << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Age in mutations (rho statistic): 2.4") << view;
        r = Cli("time " + diagram + " " + view + " --ancestor A --descendants D");
        EXPECT_EQ(r.status, 1) << view;
        EXPECT_NE(r.err.find("no node named \"D\" is shown"), std::string::npos) << r.err;
    }
    r = Cli("time " + diagram + " --tree 2 --ancestor A --descendants C");
    EXPECT_EQ(r.status, 1);
}

TEST(CliMismatch, PrintsTheBinsAndDrawsTheChart)
{
    TempDir dir;
    WriteFileBytes(dir.file("small.rdf"), kSmallRdf);
    CommandResult r = Cli("mismatch " + Quoted(dir.file("small.rdf")) + " -o " + Quoted(dir.file("chart.png")));
    EXPECT_EQ(r.status, 0) << r.err;
    // The bins, the mean, then the sudden expansion fitted to them and the raggedness:
    // shares .267 .2 0 0 .4 .133: r = .067^2 + .2^2 + 0 + .4^2 + .267^2 + .133^2 = 0.2933.
    EXPECT_EQ(r.out.rfind("0 4\n1 3\n2 0\n3 0\n4 6\n5 2\nMean: 2.467\nTau: ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nRaggedness: 0.2933\n"), std::string::npos) << r.out;
    QImage chart(QString::fromStdString(dir.file("chart.png")));
    ASSERT_FALSE(chart.isNull());
    EXPECT_EQ(chart.size(), QSize(800, 641));
    EXPECT_EQ(chart.pixel(70, 300) & 0xFFFFFF, 0u);

    // An existing chart is kept without --yes.
    r = Cli("mismatch " + Quoted(dir.file("small.rdf")) + " -o " + Quoted(dir.file("chart.png")));
    EXPECT_EQ(r.status, 1);

    r = Cli("mismatch " + Quoted(dir.file("small.rdf")) + " --exclude-taxa t3 --exclude-characters 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("0 4\n1 0\n2 0\n3 6\nMean: 1.800\n", 0), 0u) << r.out;

    r = Cli("mismatch " + Quoted(dir.file("small.rdf")) + " --exclude-taxa t9");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no taxon named \"t9\""), std::string::npos);

    for (const char* kind : {"pdf", "svg", "bmp"}) {
        const std::string out = dir.file(std::string("chart.") + kind);
        r = Cli("mismatch " + Quoted(dir.file("small.rdf")) + " -o " + Quoted(out));
        EXPECT_EQ(r.status, 0) << kind << r.err;
        EXPECT_GT(ReadFileBytes(out).size(), 500u) << kind;
    }
}

TEST(CliMismatch, DifferencesBeyondAHundredAreCountedWithAMessage)
{
    const CommandResult r = Cli("mismatch " + Quoted(DataPath("real/yfv.rdf")));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("differ at more than 100 active characters (at most 148)"), std::string::npos) << r.err;
    // 71 taxa of frequency 1: 2485 pairs in bins 0..148, then the mean, tau, theta0, raggedness.
    const auto lines = SplitTextLines(r.out);
    ASSERT_EQ(lines.size(), 153u);
    long long pairs = 0;
    for (size_t k = 0; k < 149; ++k) {
        const size_t blank = lines[k].find(' ');
        ASSERT_EQ(lines[k].substr(0, blank), std::to_string(k));
        pairs += std::stoll(lines[k].substr(blank + 1));
    }
    EXPECT_EQ(pairs, 2485);
    EXPECT_EQ(lines[148], "148 1");
    EXPECT_EQ(lines[149].rfind("Mean: ", 0), 0u);
}

// Nodes named by database identifiers: the six drawn characters ("EPI_IS") are shared by many
// nodes and refused as ambiguous; the data file's name and the input's whole name both find one.
TEST(CliTime, NamesSharedByManyNodesAreRefusedAndWholeNamesFound)
{
    TempDir dir;
    const std::string fasta = dir.file("g.fasta");
    WriteFileBytes(fasta, ReadFileBytes(DataPath("modern/gisaid60.fasta")));
    ASSERT_EQ(Cli("mj " + Quoted(fasta)).status, 0);
    const std::string fdi = Quoted(dir.file("g.fdi"));
    ASSERT_EQ(Cli("draw " + Quoted(dir.file("g.out")) + " -o " + fdi).status, 0);
    const std::string names = ReadFileBytes(dir.file("g.rdf.names"));
    std::vector<std::string> lines;
    for (const std::string& line : SplitTextLines(names))
        if (!line.empty() && line[0] != '#')  // header lines
            lines.push_back(line);
    ASSERT_GE(lines.size(), 2u);
    const std::string shortName = lines[0].substr(0, lines[0].find('\t'));
    const std::string wholeName = lines[0].substr(lines[0].find('\t') + 1);

    CommandResult r = Cli("time " + fdi + " --ancestor mv1 --descendants EPI_IS");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"EPI_IS\" names several nodes"), std::string::npos) << r.err;
    r = Cli("time " + fdi + " --ancestor mv1 --descendants " + shortName);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string byShortName = r.out;
    r = Cli("time " + fdi + " --ancestor mv1 --descendants " + Quoted(wholeName));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, byShortName);
}
