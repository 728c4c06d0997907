// tessara-cli rm and sc as a user runs them: outputs that read back as data files, refusals
// that leave no file behind, and usage errors.
#include <gtest/gtest.h>

#include "calc/CalcTestData.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

namespace {

// Single quotes keep a path with blanks together as one argument. The path itself must not contain
// a single quote, which would end the quoting.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Arguments are passed on as given, so callers quote each path themselves. The tests tell outcomes
// apart by status: 0 for done, 1 for a refusal or a missing input file, 2 for wrong arguments.
CommandResult Cli(const std::string& command, const std::string& arguments)
{
    return RunCommand(Quote(CliPath()) + " " + command + " " + arguments);
}

bool ReadsBack(const std::string& path, const std::string& tag, bool checkNames, Trdf_DataSet& data)
{
    platform::Recorder recorder;
    data.UseStateSets(NucleotideOrBinaryStateSets());
    // Starts as true so that a read that ends without setting it counts as failed.
    bool failed = true;
    data.ReadFromFile(path, failed, tag, checkNames);
    return !failed;
}

}  // namespace

TEST(RmCommand, WritesSplitDataAndNetworkThatReadBack)
{
    TempDir dir;
    const std::string input = dir.file("wood.rdf");
    // The input is copied into the temporary folder because the command writes its outputs next to
    // it, with the extension replaced.
    WriteFileBytes(input, ReadFileBytes(DataPath("real/woodmouse_cytb_binary.rdf")));
    const auto r = Cli("rm", Quote(input));
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard output carries just the written paths, one per line; messages go to standard error.
    EXPECT_EQ(r.out, dir.file("wood.rmf") + "\n" + dir.file("wood.out") + "\n");
    EXPECT_NE(r.err.find("File saved successfully."), std::string::npos);
    Trdf_DataSet split;
    ASSERT_TRUE(ReadsBack(dir.file("wood.rmf"), "MJ", false, split));
    EXPECT_EQ(split.SequenceCount(), 15);
    const auto out = FileLines(dir.file("wood.out"));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "Results of file " + input + " with reduction threshold= 2.00000000000000E+0000");

    // A second run keeps the existing files unless told to replace them.
    const std::string before = ReadFileBytes(dir.file("wood.out"));
    // Without --yes the question appears on standard error, the status is 1 and the old file keeps
    // its bytes. The different threshold makes a replaced file recognisable, since its header line
    // would change.
    const auto kept = Cli("rm", Quote(input) + " --threshold 3");
    EXPECT_EQ(kept.status, 1);
    EXPECT_NE(kept.err.find("already exists. Do you want to replace it?"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir.file("wood.out")), before);
    EXPECT_EQ(Cli("rm", Quote(input) + " --threshold 3 --yes").status, 0);
    EXPECT_NE(FileLines(dir.file("wood.out"))[0].find("threshold= 3.0"), std::string::npos);
}

TEST(RmCommand, RefusalsAndUsageErrors)
{
    TempDir dir;
    // Nucleotide data with three states at a position cannot be binarised.
    const std::string input = dir.file("wood.rdf");
    WriteFileBytes(input, ReadFileBytes(DataPath("real/woodmouse_cytb.rdf")));
    const auto refused = Cli("rm", Quote(input));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the implemented automatic binarisation failed"), std::string::npos);
    EXPECT_FALSE(FileExists(dir.file("wood.rmf")));
    EXPECT_FALSE(FileExists(dir.file("wood.out")));

    const auto notNumber = Cli("rm", Quote(input) + " --threshold two");
    EXPECT_EQ(notNumber.status, 2);
    EXPECT_NE(notNumber.err.find("\"two\" is not a number."), std::string::npos);
    // A missing file gives status 1, since the arguments themselves are in order; leaving the
    // input out gives status 2.
    EXPECT_EQ(Cli("rm", Quote(dir.file("missing.rdf"))).status, 1);
    EXPECT_EQ(Cli("rm", "").status, 2);
}

TEST(RmCommand, PhylipInputIsTranslatedWithBinaryRecoding)
{
    TempDir dir;
    const std::string input = dir.file("wood.phy");
    WriteFileBytes(input, ReadFileBytes(DataPath("real/woodmouse_cytb.phy")));
    // --no-links drops the network file, so the .rmf file is the one path printed. The translated
    // wood.rdf is written beside the input without being listed.
    const auto r = Cli("rm", Quote(input) + " --no-links");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("wood.rmf") + "\n");
    EXPECT_TRUE(FileExists(dir.file("wood.rdf")));
    EXPECT_FALSE(FileExists(dir.file("wood.out")));
}

TEST(ScCommand, WritesContractedDataAndProtocol)
{
    TempDir dir;
    const std::string input = dir.file("sim.rdf");
    WriteFileBytes(input, ReadFileBytes(DataPath("sim/sim_small.rdf")));
    const auto r = Cli("sc", Quote(input) + " --rounds 2 --radius 4");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("sim.SCO") + "\n" + dir.file("sim.pro") + "\n");
    // With --rounds 2 the question is answered Yes after the first round and No after the second,
    // which ends the run.
    EXPECT_NE(r.err.find("taxa left. Should the contraction be continued? Yes"), std::string::npos);
    EXPECT_NE(r.err.find("taxa left. Should the contraction be continued? No"), std::string::npos);
    Trdf_DataSet contracted;
    ASSERT_TRUE(ReadsBack(dir.file("sim.SCO"), "MJ", true, contracted));
    EXPECT_EQ(contracted.SpecialFileType, 'S');
    // The protocol names the input it contracted.
    EXPECT_EQ(FileLines(dir.file("sim.pro"))[0], "Results of star contraction of the data file " + input);

    // The .sco file can be contracted again and is binary-capable input for reduced median.
    EXPECT_EQ(Cli("sc", Quote(dir.file("sim.SCO")) + " -o " + Quote(dir.file("again.sco")) + " --protocol " +
                  Quote(dir.file("again.pro")))
                  .status,
              0);
    // The name given to -o ends in .sco, but the file is expected with the extension in upper
    // case.
    EXPECT_TRUE(FileExists(dir.file("again.SCO")));

    // sim.SCO and sim.pro already exist here, so status 2 rather than 1 shows that the ranges are
    // checked before existing outputs matter.
    EXPECT_EQ(Cli("sc", Quote(input) + " --rounds 4").status, 2);
    EXPECT_EQ(Cli("sc", Quote(input) + " --radius 11").status, 2);
    // Existing outputs are kept without --yes.
    const auto kept = Cli("sc", Quote(input));
    EXPECT_EQ(kept.status, 1);
}

// The split data and the contracted data are data files for median joining.
TEST(RmScCommand, MedianJoiningAcceptsSplitAndContractedData)
{
    TempDir dir;
    WriteFileBytes(dir.file("w.rdf"), ReadFileBytes(DataPath("real/woodmouse_cytb_binary.rdf")));
    WriteFileBytes(dir.file("s.rdf"), ReadFileBytes(DataPath("sim/sim_small.rdf")));
    ASSERT_EQ(Cli("rm", Quote(dir.file("w.rdf")) + " --no-links").status, 0);
    ASSERT_EQ(Cli("sc", Quote(dir.file("s.rdf"))).status, 0);
    for (const std::string& input : {dir.file("w.rmf"), dir.file("s.SCO")}) {
        // Both passes write mj.out, so the second needs --yes to replace the first result.
        const auto r = Cli("mj", Quote(input) + " -o " + Quote(dir.file("mj.out")) + " --yes");
        EXPECT_EQ(r.status, 0) << input << "\n" << r.err;
        const auto out = FileLines(dir.file("mj.out"));
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].rfind("Results of file " + input + " with Epsilon=0", 0), 0u);
    }
    // mj.out now holds the result for the last input. s.SCO must stay last in the list, because
    // the S type comes from the contracted data.
    EXPECT_TRUE(Contains(FileLines(dir.file("mj.out")), "SpecialFileType: S"));
}
