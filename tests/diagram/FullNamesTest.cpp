// From an alignment named by database identifiers and a metadata table keyed on those names to
// a figure: the names survive the data file's 15 characters, the table colours every node, the
// drawing, the taxon information, the statistics and the formatted diagram show the whole names,
// and a TRAITS matrix of counts draws pies of those counts.
#include <gtest/gtest.h>

#include <set>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/Dia_File.h"
#include "diagram/Statistics.h"
#include "diagram/TaxonInformation.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// tessara-cli mj on a copy of a shared file; returns the result file.
std::string medianJoining(TempDir& dir, const std::string& shared, const std::string& name)
{
    const std::string input = dir.file(name);
    WriteFileBytes(input, ReadFileBytes(DataPath(shared)));
    const std::string out = dir.file("net.out");
    const CommandResult r = RunCommand(quoted(CliPath()) + " mj " + quoted(input) + " -o " + quoted(out));
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
}

// The whole names of the FASTA headers.
std::vector<std::string> headers(const std::string& shared)
{
    std::vector<std::string> lines, result;
    ReadTextLines(DataPath(shared), lines);
    for (const std::string& l : lines)
        if (!l.empty() && l[0] == '>')
            result.push_back(l.substr(1));
    return result;
}

bool isSequenceNode(const TNetwork_Diagramm& d, const TaxonType& t)
{
    if (TNetwork_Diagramm::IsMedianVectorName(t.Name))
        return false;
    for (const auto& pair : d.EquivalentTaxa)
        if (pair.Equivalent == t.Name)
            return false;
    return true;
}

}  // namespace

TEST(FullNames, MetadataKeyedOnDatabaseNamesColoursEveryNodeAndTheFigureShowsThem)
{
    TempDir dir;
    const std::string out = medianJoining(dir, "modern/gisaid60.fasta", "gisaid60.fasta");
    const std::vector<std::string> names = headers("modern/gisaid60.fasta");
    ASSERT_EQ(names.size(), 60u);

    platform::Recorder recorder;
    TNetwork_Diagramm d;
    d.LoadResultFile(out);
    ASSERT_GT(d.TaxonCount(), 0);
    std::set<std::string> attached;
    for (const auto& t : d.Taxa)
        for (const std::string& full : t.FullNames)
            attached.insert(full);
    EXPECT_EQ(attached, std::set<std::string>(names.begin(), names.end()));

    TraitTable table;
    ASSERT_TRUE(LoadTraitsFile(DataPath("modern/gisaid60.csv"), table));
    const TraitsReport report = ApplyTraits(d, table);
    EXPECT_TRUE(report.UnknownNames.empty());
    EXPECT_EQ(report.SequencesWithoutTraits, 0);
    int sequenceNodes = 0;
    for (const auto& t : d.Taxa)
        if (isSequenceNode(d, t)) {
            ++sequenceNodes;
            for (const Pie& p : t.Pies)
                EXPECT_NE(p.Label, NoTraitLabel) << t.DisplayName;
        }
    EXPECT_EQ(report.NodesColoured, sequenceNodes);

    // The taxon information and the statistics export name the sequences as the input did.
    const int node = d.FindTaxon(d.Taxa.front().Name);
    const std::vector<std::string> info = TaxonInformationLines(d, node);
    ASSERT_GE(info.size(), 2u);
    EXPECT_EQ(info[1], "Full name: " + d.Taxa.front().FullNames.front());
    const std::vector<std::string> sta = StatisticsFileLines(ComputeStatistics(d));
    const auto section = std::find(sta.begin(), sta.end(), "Full names of the sequences");
    ASSERT_NE(section, sta.end());
    EXPECT_EQ(sta.end() - section - 1, 60);
    EXPECT_EQ(*(section + 1), d.Taxa.front().DisplayName + " : " + d.Taxa.front().FullNames.front());

    // The formatted diagram keeps them, and the display option.
    DiagramDisplayOptions options;
    options.fullNames = true;
    ASSERT_TRUE(d.SaveFormatted(dir.file("n.fdi"), options));
    TNetwork_Diagramm back;
    DiagramDisplayOptions read;
    ASSERT_TRUE(back.LoadFormatted(dir.file("n.fdi"), read));
    EXPECT_TRUE(read.fullNames);
    ASSERT_EQ(back.TaxonCount(), d.TaxonCount());
    for (int i = 1; i <= d.TaxonCount(); ++i)
        EXPECT_EQ(back.Taxon(i).FullNames, d.Taxon(i).FullNames);

    // The command line's figure: every node coloured, the whole names drawn. Names of 55
    // characters at 7 pt are some 75 mm long each: 56 of them need a poster, not a page.
    const std::string svg = dir.file("fig.svg");
    const CommandResult r =
        RunCommand(quoted(CliPath()) + " draw " + quoted(out) + " --traits " + quoted(DataPath("modern/gisaid60.csv")) +
                   " --full-names --size 2400x1800 --width-mm 600 -o " + quoted(svg));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("not in the diagram"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("no traits"), std::string::npos) << r.err;
    const std::string picture = ReadFileBytes(svg);
    int drawn = 0;
    for (const std::string& name : names)
        drawn += picture.find(">" + name + "<") != std::string::npos;
    EXPECT_EQ(drawn, 56) << "the 56 distinct sequences' nodes carry whole names";
}

TEST(FullNames, TraitsMatrixOfCountsDrawsPiesOfThoseCounts)
{
    TempDir dir;
    const std::string out = medianJoining(dir, "modern/traits6.nex", "traits6.nex");
    platform::Recorder recorder;
    TNetwork_Diagramm d;
    d.LoadResultFile(out);
    TraitTable table;
    ASSERT_TRUE(LoadTraitsFile(DataPath("modern/traits6.nex"), table));
    const TraitsReport report = ApplyTraits(d, table);
    EXPECT_TRUE(report.UnknownNames.empty());
    EXPECT_EQ(report.NodesRescaled, 0);
    // Each taxon's pie holds its counts (groups without individuals have no slice) and the
    // node is as large as their total.
    for (const auto& row : table.Rows) {
        int found = 0;
        for (const auto& t : d.Taxa)
            if (t.DisplayName.find_first_not_of(' ') != std::string::npos &&
                t.DisplayName.substr(t.DisplayName.find_first_not_of(' ')) == "T" + row.Name.substr(1))
                found = d.FindTaxon(t.Name);  // the sequential Nexus translation writes "    T1"
        ASSERT_GT(found, 0) << row.Name;
        const TaxonType& t = d.Taxon(found);
        std::vector<int32_t> given, drawn;
        int32_t total = 0;
        for (size_t g = 0; g < row.Counts.size(); ++g)
            if (row.Counts[g] > 0) {
                given.push_back(row.Counts[g]);
                total += row.Counts[g];
            }
        for (const Pie& p : t.Pies)
            drawn.push_back(p.Frequency);
        EXPECT_EQ(drawn, given) << row.Name;
        EXPECT_EQ(t.Frequency, total) << row.Name;
    }
    // The legend lists every group in table order, also one that no node shows.
    ASSERT_EQ(ParseTraits("name,A,B,C,D\nt1,3,9,4,0\n", table), "");
    ApplyTraits(d, table);
    ASSERT_NE(TraitsScheme(d), nullptr);
    EXPECT_EQ(TraitsScheme(d)->Labels, (std::vector<std::string>{"A", "B", "C", "D", "no trait"}));
}
