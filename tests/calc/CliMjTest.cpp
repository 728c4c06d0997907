// tessara-cli mj as a user runs it: files in, result file out, messages on stderr, exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "common/TestSupport.h"
#include "data/TextFile.h"

namespace fs = std::filesystem;

namespace {

CommandResult Mj(const std::string& arguments) { return RunCommand("'" + CliPath() + "' mj " + arguments); }

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Structural checks a reader of the file relies on: CR LF everywhere, every link end is a
// node of the frequency section, every median vector is a branch point.
void ExpectConsistentResultFile(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    ASSERT_FALSE(bytes.empty()) << path;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << path << " byte " << i;
        }
    }
    const auto lines = SplitTextLines(bytes);
    std::set<std::string> nodes;
    std::map<std::string, int> degree;
    std::vector<std::pair<std::string, std::string>> links;
    for (const auto& l : lines) {
        if (l.rfind("Frequ. of taxon   ", 0) == 0)
            nodes.insert(l.substr(18, 6));
        if (l.rfind("Link", 0) == 0) {
            // Link numbers beyond 99999 are written whole, and shift the fields after them.
            const size_t shift = l.find(" Seq. ") - 11;
            ASSERT_GE(l.size(), 55u + shift) << l;
            links.push_back({l.substr(17 + shift, 6), l.substr(34 + shift, 6)});
            EXPECT_EQ(l.substr(40 + shift, 15), ", mutations at ") << l;
        }
    }
    ASSERT_FALSE(links.empty()) << path;
    for (const auto& [a, b] : links) {
        EXPECT_TRUE(nodes.count(a)) << a;
        EXPECT_TRUE(nodes.count(b)) << b;
        ++degree[a];
        ++degree[b];
    }
    for (const auto& n : nodes) {
        if (n.rfind("mv", 0) == 0) {
            EXPECT_GE(degree[n], 3) << path << " " << n;
        }
    }
}

}  // namespace

TEST(CliMj, EveryRealDataSetGivesAResultFile)
{
    TempDir dir;
    for (const char* name : {"woodmouse_cytb.rdf", "woodmouse_cytb_binary.rdf", "usflu_H3N2_HA.rdf", "rsv2.rdf",
                             "yfv.rdf", "pdH1N1_HA.rdf", "pdH1N1_HA_collapsed.rdf", "fn3_domains.ami"}) {
        SCOPED_TRACE(name);
        const std::string input = dir.file(name);
        fs::copy_file(DataPath(std::string("real/") + name), input);
        const CommandResult r = Mj(Quoted(input));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string output = input.substr(0, input.size() - 3) + "out";
        EXPECT_EQ(r.out, output + "\n");
        EXPECT_NE(r.err.find("File saved successfully. You may proceed to the Draw Network menu to draw your *.out file."),
                  std::string::npos);
        ExpectConsistentResultFile(output);
        const auto lines = SplitTextLines(ReadFileBytes(output));
        EXPECT_EQ(lines[0], "Results of file " + AbsolutePath(input) + " with Epsilon=0");
    }
}

// Foreign formats are translated next to the input first; the result file names the
// translated rdf file. Parameters reach the file.
TEST(CliMj, TranslatesForeignFormatsAndPassesParameters)
{
    TempDir dir;
    for (const char* name : {"woodmouse_cytb.phy", "woodmouse_cytb.nex"}) {
        const std::string input = dir.file(name);
        fs::copy_file(DataPath(std::string("real/") + name), input);
        const std::string out = dir.file("net.out");
        const CommandResult r = Mj(Quoted(input) + " -o " + Quoted(dir.file("net.txt")) +
                                   " --epsilon 10 --greedy-fhp --transversion 3 --transition 2 --yes");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, out + "\n");
        const auto lines = SplitTextLines(ReadFileBytes(out));
        EXPECT_EQ(lines[0], "Results of file " + dir.file("woodmouse_cytb.rdf") + " with Epsilon=10");
        EXPECT_EQ(lines[1], "Criterion for generated median vectors : Foulds, Hendy, Penny (1979). ");
        EXPECT_EQ(lines[2], "with weighting transversions/transitions: 3/2");
        ExpectConsistentResultFile(out);
        fs::remove(out);
    }
}

// Alignments of amino acids are computed as amino acids: the translation is an ".ami" file and
// the network is that of the amino acid data file of the same alignment (the same numbers of
// median vectors and links).
TEST(CliMj, ProteinAlignmentsAreComputedAsAminoAcids)
{
    TempDir dir;
    const std::string ami = dir.file("fn3_domains.ami");
    fs::copy_file(DataPath("real/fn3_domains.ami"), ami);
    ASSERT_EQ(Mj(Quoted(ami)).status, 0);
    auto count = [](const std::string& path, const std::string& start) {
        int n = 0;
        for (const auto& l : SplitTextLines(ReadFileBytes(path)))
            n += l.rfind(start, 0) == 0;
        return n;
    };
    const std::string original = dir.file("fn3_domains.out");
    ASSERT_GT(count(original, "Link"), 0);
    for (const std::string& source : {FixturePath("data/alignments/fn3_domains.fasta"), DataPath("real/fn3_domains.phy"),
                                     DataPath("real/fn3_domains.nex")}) {
        SCOPED_TRACE(source);
        const std::string input = dir.file("fn3" + source.substr(source.rfind('.')));
        fs::copy_file(source, input);
        const CommandResult r = Mj(Quoted(input) + " --yes");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(FileExists(dir.file("fn3.rdf")));
        const std::string translated = dir.file("fn3.out");
        ExpectConsistentResultFile(translated);
        EXPECT_EQ(SplitTextLines(ReadFileBytes(translated))[0],
                  "Results of file " + dir.file("fn3.ami") + " with Epsilon=0");
        EXPECT_EQ(count(translated, "Link"), count(original, "Link"));
        EXPECT_EQ(count(translated, "Frequ. of taxon   mv"), count(original, "Frequ. of taxon   mv"));
        fs::remove(input);
        fs::remove(translated);
        fs::remove(dir.file("fn3.ami"));
    }
}

// A FASTA file and an interleaved Nexus file of the woodmouse data give the very result file of
// the sequential Phylip file, in the calculations that translate their input (run one after the
// other under the same name, so that line 1 names the same rdf file).
// A result without the names of taxa and characters, which the sequential translation keeps
// in six blank-padded capitals and the other readers whole: the lines naming them go, and a
// data file's taxon headers keep only what follows the name.
std::string withoutNames(const std::string& text)
{
    std::string kept;
    for (const std::string& line : SplitTextLines(text)) {
        if (line.rfind("Mapping of", 0) == 0)
            continue;
        std::string l = line;
        if (!l.empty() && l[0] == '>')
            l = ">" + l.substr(l.find(';'));
        else if (l.find(';') != std::string::npos)  // character names of a data file
            l.erase(std::remove(l.begin(), l.end(), ' '), l.end());
        kept += l + "\n";
    }
    return kept;
}

TEST(CliMj, AlignmentsGiveTheResultOfTheirSequentialPhylip)
{
    struct Command {
        const char* name;
        const char* result;  // extension of the file compared
    };
    const Command commands[] = {{"mj", ".out"}, {"rm", ".out"}, {"sc", ".SCO"}};
    TempDir dir;
    auto run = [&](const Command& command, const std::string& source, const std::string& extension) {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            fs::remove(entry.path());
        const std::string input = dir.file("woodmouse" + extension);
        fs::copy_file(source, input);
        const CommandResult r =
            RunCommand("'" + CliPath() + "' " + command.name + " " + Quoted(input) + " --yes");
        EXPECT_EQ(r.status, 0) << command.name << " " << extension << ": " << r.err;
        return withoutNames(ReadFileBytes(dir.file(std::string("woodmouse") + command.result)));
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        const std::string expected = run(command, DataPath("real/woodmouse_cytb.phy"), ".phy");
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(run(command, FixturePath("data/alignments/woodmouse_cytb.fas"), ".fas"), expected);
        EXPECT_EQ(run(command, FixturePath("data/alignments/woodmouse_cytb_interleaved.nex"), ".nex"), expected);
    }
}

TEST(CliMj, RefusedInputWritesNothing)
{
    TempDir dir;
    // Two taxa: the reader refuses the file.
    const std::string two = dir.file("two.rdf");
    WriteFileBytes(two, "  ;1.0\r\n1;2;\r\n10;10;\r\n>a;1;;;;;;;\r\nAC\r\n>b;1;;;;;;;\r\nAG\r\n");
    CommandResult r = Mj(Quoted(two));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("This file contains less than 3 different sequences."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("two.out")));

    // An incorrect state.
    const std::string bad = dir.file("bad.rdf");
    WriteFileBytes(bad, "  ;1.0\r\n1;2;\r\n10;10;\r\n>a;1;;;;;;;\r\nAC\r\n>b;1;;;;;;;\r\nA%\r\n>c;1;;;;;;;\r\nGG\r\n");
    r = Mj(Quoted(bad));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Sequence number 2 contains an incorrect character."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("bad.out")));

    // Three taxa, two of them identical: fewer than three distinct.
    const std::string same = dir.file("same.rdf");
    WriteFileBytes(same, "  ;1.0\r\n1;2;\r\n10;10;\r\n>a;1;;;;;;;\r\nAC\r\n>b;1;;;;;;;\r\nAC\r\n>c;1;;;;;;;\r\nGG\r\n");
    r = Mj(Quoted(same));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("This file contains less than 3 different sequences."), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("same.out")));

    // A missing file, an unwritable place.
    r = Mj(Quoted(dir.file("none.rdf")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos);
    const std::string good = dir.file("good.rdf");
    fs::copy_file(DataPath("real/woodmouse_cytb.rdf"), good);
    // A folder that does not exist is found before the calculation.
    r = Mj(Quoted(good) + " -o " + Quoted(dir.file("no/such/dir/x.out")));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("does not exist"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.file("no")));
}

TEST(CliMj, QuestionsAndUsage)
{
    TempDir dir;
    const std::string input = dir.file("w.rdf");
    fs::copy_file(DataPath("real/woodmouse_cytb.rdf"), input);
    // Epsilon below the smallest weight: asked; No (the default) goes on, Yes stops.
    CommandResult r = Mj(Quoted(input) + " --epsilon 5");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Warning: You have set the value of epsilon to epsilon= 5."), std::string::npos);
    fs::remove(dir.file("w.out"));
    r = Mj(Quoted(input) + " --epsilon 5 --yes");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir.file("w.out")));

    for (const char* wrong : {"", "--epsilon 300", "--transversion 0", "--transition 11", "--epsilon x", "--bogus"}) {
        r = Mj(std::string(wrong) + (std::string(wrong).empty() ? "" : " " + Quoted(input)));
        EXPECT_EQ(r.status, 2) << wrong;
        EXPECT_NE(r.err.find("usage: tessara-cli mj"), std::string::npos) << wrong;
    }
    r = Mj("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--frequency-criterion"), std::string::npos);
}

// 30,000 distinct sequences fill a data file before the first median vector: the message of
// the limit, and a way out. The same sequences as a FASTA alignment, whose data file the
// command writes itself, go beyond the data file's limit: the network is finished.
TEST(CliMj, TheTaxonLimitIsAFailureThatNamesTheWayOut)
{
    TempDir dir;
    // 29,997 scattered 16-site patterns that need no median vector among themselves, and three
    // sequences apart from them whose median vector is the first to be refused.
    std::vector<std::string> sequences;
    std::set<unsigned> patterns;
    for (uint32_t x = 1; patterns.size() < 29997;) {
        x = x * 1103515245u + 12345u;
        patterns.insert((x >> 16) & 0xffff);
    }
    for (unsigned v : patterns) {
        std::string states;
        for (int b = 15; b >= 0; --b)
            states += (v >> b) & 1 ? 'G' : 'A';
        sequences.push_back(states + "TTT");
    }
    for (const char* tail : {"AAC", "ACA", "CAA"})
        sequences.push_back(std::string(16, 'A') + tail);

    std::string rdf = "  ;1.0\r\n";
    for (int c = 1; c <= 19; ++c)
        rdf += std::to_string(c) + ";";
    rdf += "\r\n";
    for (int c = 1; c <= 19; ++c)
        rdf += "10;";
    rdf += "\r\n";
    std::string fasta;
    for (size_t n = 0; n < sequences.size(); ++n) {
        rdf += ">t" + std::to_string(n + 1) + ";1;;;;;;;\r\n" + sequences[n] + "\r\n";
        fasta += ">t" + std::to_string(n + 1) + "\n" + sequences[n] + "\n";
    }
    const std::string data = dir.file("full.rdf");
    WriteFileBytes(data, rdf);

    CommandResult r = Mj(Quoted(data));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The maximum number of taxa is attained."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("limit of 30000 taxa"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("minimum spanning network (msn)"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("full.out")));

    r = Mj(Quoted(data) + " --yes");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(fs::exists(dir.file("full.out")));

    const std::string alignment = dir.file("large.fasta");
    WriteFileBytes(alignment, fasta);
    r = Mj(Quoted(alignment));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("The maximum number of taxa is attained."), std::string::npos) << r.err;
    const auto lines = SplitTextLines(ReadFileBytes(dir.file("large.out")));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Frequ. of taxon    30000 :    1"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Frequ. of taxon   mv   1 :    0"), 1);
    ExpectConsistentResultFile(dir.file("large.out"));
}
