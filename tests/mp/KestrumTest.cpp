// The sub-program and `tessara-cli mp`: the .sto as the drawing module reads it, the log, and
// the refusals that end in an "Error:" line and leave no result file.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/Dia_File.h"
#include "mp/Kestrum.h"
#include "platform/Platform.h"

namespace {

// The kestrum program is expected in the same directory as the command line program.
std::string KestrumPath()
{
    return (std::filesystem::path(CliPath()).parent_path() / "kestrum").string();
}

// Keeps blanks and other special characters in a path from being interpreted by the shell. The
// string itself must not contain a single quote, which would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// A read failure is not reported to the caller, so tests check that the result is not empty before
// they use back().
std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> lines;
    ReadTextLines(path, lines);
    return lines;
}

struct KestrumRun {
    int status;
    std::vector<std::string> log;
    bool resultExists;
};

// Runs the program to its end and only then reads the log and looks for the result. Both names are
// fixed within dir, so runs that share a directory share these files: a result left by a
// successful run would still be there when a later refusal is checked. The option is passed
// unquoted and must be a single plain word.
KestrumRun Kestrum(const TempDir& dir, const std::string& input, const std::string& option)
{
    const std::string sto = dir.file("result.sto"), log = dir.file("result.log");
    const CommandResult r =
        RunCommand(Quote(KestrumPath()) + " " + Quote(input) + " " + option + " " + Quote(sto) + " " + Quote(log));
    return {r.status, Lines(log), FileExists(sto)};
}

TEST(Kestrum, StarNetworkInEveryOption)
{
    // Three taxa around one median vector, and a dearer direct link 1-2 that no shortest tree uses.
    TempDir dir;
    // The options share one directory, so each run has to replace the previous result. Option 3
    // expects no trees right after option 2 has stored one, which a leftover file would not
    // satisfy.
    for (const char* option : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(option);
        const KestrumRun run = Kestrum(dir, FixturePath("mp/star.out"), option);
        ASSERT_EQ(run.status, 0);
        ASSERT_FALSE(run.log.empty());
        EXPECT_EQ(run.log.back().compare(0, 13, "process time:"), 0) << run.log.back();
        ASSERT_TRUE(run.resultExists);
        EXPECT_FALSE(FileExists(dir.file("result.sto.tmp")));

        // A new recorder for each pass, so that an empty message list means this very load raised
        // no complaint.
        platform::Recorder recorder;
        TNetwork_Diagramm d;
        d.LoadSteinerFile(dir.file("result.sto"));
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_EQ(d.SteinerLength, 30);
        // Three observed taxa and the median vector make four. Links 1 to 3 form the star with
        // total length 30; link 4 is the dearer direct one and must stay out of both the network
        // and the tree.
        EXPECT_EQ(d.TaxonCount(), 4);
        ASSERT_EQ(d.LinkCount(), 4);
        EXPECT_EQ(d.Link(4).Taxon1, "     1");
        EXPECT_EQ(d.Taxon(1).DisplayName, "T1");
        EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2, 3}));
        // Option 3 yields the network without a list of single trees. The conversion to
        // std::string makes this compare text, since comparing two char pointers would compare
        // addresses.
        if (std::string(option) == "3") {
            EXPECT_EQ(d.SteinerTreeCount, 0);
        } else {
            ASSERT_EQ(d.SteinerTreeCount, 1);
            EXPECT_EQ(d.SteinerTrees[0], (SubTree{1, 2, 3}));
        }
    }
}

TEST(Kestrum, WoodmouseNetworkOfAllShortestTrees)
{
    // The median-joining network of the woodmouse data at epsilon 10, through the command line.
    TempDir dir;
    const std::string out = dir.file("woodmouse.out");
    // This has to succeed first, because the mp call below reads the file written here.
    ASSERT_EQ(RunCommand(Quote(CliPath()) + " mj " + Quote(DataPath("real/woodmouse_cytb.rdf")) + " -o " + Quote(out) +
                         " --epsilon 10")
                  .status,
              0);
    // Without -o and --log the result and log names come from the input name, woodmouse.out giving
    // woodmouse.sto and woodmouse.log. Standard output carries just the result path, while the
    // length goes to the error stream.
    const CommandResult mp = RunCommand(Quote(CliPath()) + " mp " + Quote(out));
    ASSERT_EQ(mp.status, 0) << mp.err;
    EXPECT_EQ(mp.out, dir.file("woodmouse.sto") + "\n");
    EXPECT_NE(mp.err.find("length of the shortest trees: 680"), std::string::npos) << mp.err;
    platform::Recorder recorder;
    TNetwork_Diagramm d;
    d.LoadSteinerFile(dir.file("woodmouse.sto"));
    EXPECT_EQ(d.SteinerLength, 680);
    ASSERT_GT(d.SteinerTreeCount, 0);
    // Every tree lies in the MP network and together they make it up.
    std::set<int> covered;
    // Trees may share links, and the set keeps each number once: {1, 2, 3} and {1, 2, 4} would
    // give {1, 2, 3, 4}. Equality then excludes both a tree link outside the network and a network
    // link that no tree uses.
    for (const SubTree& t : d.SteinerTrees)
        covered.insert(t.begin(), t.end());
    EXPECT_EQ(covered, std::set<int>(d.SteinerNetwork.begin(), d.SteinerNetwork.end()));
    // At least one link must have been left out, so a result that simply keeps the whole input
    // network fails.
    EXPECT_LT(d.SteinerNetwork.size(), static_cast<size_t>(d.LinkCount()));
    const auto log = Lines(dir.file("woodmouse.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().compare(0, 13, "process time:"), 0);
}

TEST(Kestrum, RefusalsEndWithAnErrorLineAndNoResult)
{
    TempDir dir;
    // A heading without any link line, which makes the file readable but empty of data.
    WriteFileBytes(dir.file("empty.out"), "Results of file x with Epsilon=0\r\n\r\n");
    // The error text is only a part of the expected last log line. Options 0 and 5 lie just
    // outside the accepted 1 to 4, and x is no number.
    const struct {
        std::string input, option, error;
    } cases[] = {
        {FixturePath("mp/malformed.out"), "4", "is not a link line"},
        {dir.file("missing.out"), "4", "cannot read the input file"},
        {FixturePath("mp/disconnected.out"), "2", "does not connect all observed taxa"},
        {dir.file("empty.out"), "1", "contains no links"},
        {FixturePath("mp/star.out"), "5", "option \"5\""},
        {FixturePath("mp/star.out"), "0", "option \"0\""},
        {FixturePath("mp/star.out"), "x", "option \"x\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input + " " + c.option);
        const KestrumRun run = Kestrum(dir, c.input, c.option);
        EXPECT_EQ(run.status, 1);
        ASSERT_FALSE(run.log.empty());
        EXPECT_EQ(run.log.back().compare(0, 6, "Error:"), 0) << run.log.back();
        EXPECT_NE(run.log.back().find(c.error), std::string::npos) << run.log.back();
        EXPECT_FALSE(run.resultExists);
    }
    // Wrong number of arguments: usage, no files.
    const CommandResult usage = RunCommand(Quote(KestrumPath()) + " " + Quote(FixturePath("mp/star.out")));
    EXPECT_EQ(usage.status, 1);
    EXPECT_NE(usage.err.find("usage: kestrum"), std::string::npos);
}

TEST(Kestrum, CommandLineOptions)
{
    TempDir dir;
    const std::string input = dir.file("star.out");
    // The input is copied because default output names derive from its path; the check for
    // star.sto below thus looks in the temporary directory.
    WriteFileBytes(input, ReadFileBytes(FixturePath("mp/star.out")));
    const CommandResult r = RunCommand(Quote(CliPath()) + " mp " + Quote(input) + " --option 2 -o " +
                                       Quote(dir.file("tree")) + " --log " + Quote(dir.file("run.txt")));
    ASSERT_EQ(r.status, 0) << r.err;
    // The result name "tree" gains .sto, whereas the log name run.txt is used as given.
    EXPECT_TRUE(FileExists(dir.file("tree.sto")));
    EXPECT_TRUE(FileExists(dir.file("run.txt")));
    EXPECT_FALSE(FileExists(dir.file("star.sto")));

    // A faulty command line ends with status 2, a run that fails on its data with status 1.
    EXPECT_EQ(RunCommand(Quote(CliPath()) + " mp " + Quote(input) + " --option 7").status, 2);
    EXPECT_EQ(RunCommand(Quote(CliPath()) + " mp").status, 2);
    const CommandResult bad = RunCommand(Quote(CliPath()) + " mp " + Quote(FixturePath("mp/disconnected.out")) +
                                         " -o " + Quote(dir.file("d.sto")) + " --log " + Quote(dir.file("d.log")));
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("Error: the network does not connect"), std::string::npos);
    EXPECT_FALSE(FileExists(dir.file("d.sto")));
}

TEST(Kestrum, DerivedNames)
{
    // Only the extension changes; the backslashes and the directory part must come through
    // untouched on any platform.
    EXPECT_EQ(KestrumResultName("C:\\data\\run.out"), "C:\\data\\run.sto");
    EXPECT_EQ(KestrumLogName("C:\\data\\run.out"), "C:\\data\\run.log");
}

}  // namespace
