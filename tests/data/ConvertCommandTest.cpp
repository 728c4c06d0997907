#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/TextFile.h"

namespace {
CommandResult convert(const std::string& arguments)
{
    return RunCommand("'" + CliPath() + "' convert " + arguments);
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }
}  // namespace

TEST(ConvertCommand, TranslatesEveryForeignFormatNextToItsInput)
{
    TempDir dir;
    for (const std::string name : {"small.phy", "small.nex", "small.fas", "sites.tor", "str.ych"}) {
        SCOPED_TRACE(name);
        const std::string input = dir.file(name.substr(name.size() - 3) + "_" + name);
        WriteFileBytes(input, ReadFileBytes(FixturePath("data/" + name)));
        const std::string rdf = input.substr(0, input.size() - 4) + ".rdf";
        const CommandResult r = convert(quoted(input));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, rdf + "\n");
        EXPECT_FALSE(ReadFileBytes(rdf).empty());
        // A second run keeps the file unless told otherwise, and asks first.
        WriteFileBytes(rdf, "kept");
        const CommandResult again = convert(quoted(input));
        EXPECT_EQ(again.status, 1);
        // The question names the format, the file and that Yes goes on converting (no network
        // calculation follows here).
        const std::string format = name == "small.fas" ? "FASTA" : name.substr(name.size() - 3);
        EXPECT_NE(again.err.find("Warning: Translation of " + format + " format into rdf format will overwrite the "
                                 "existing file " + FileNameOf(rdf) + " and any taxon information in this file. Enter "
                                 "YES to continue and overwrite the file, or NO"),
                  std::string::npos)
            << again.err;
        EXPECT_EQ(again.err.find("network calculation"), std::string::npos);
        EXPECT_EQ(ReadFileBytes(rdf), "kept");
        EXPECT_EQ(convert(quoted(input) + " --yes").status, 0);
        EXPECT_NE(ReadFileBytes(rdf), "kept");
    }
    // The .ych fixture carries a bad weight and a bad frequency: reported, translated anyway.
    const CommandResult ych = convert(quoted(dir.file("ych_str.ych")) + " --yes");
    EXPECT_EQ(ych.status, 0);
    EXPECT_NE(ych.err.find("Wrong frequency format of sequence 4. Frequency has been set to 1."), std::string::npos);
}

TEST(ConvertCommand, OutputNameBinaryFlagAndRefusals)
{
    TempDir dir;
    const std::string out = dir.file("chosen.rdf");
    const CommandResult r = convert(quoted(FixturePath("data/small.phy")) + " -o " + quoted(out) + " --binary");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFileBytes(out).find("alpha 00  1"), std::string::npos);

    const CommandResult interleaved = convert(quoted(FixturePath("data/interleaved.nex")) + " -o " + quoted(out));
    EXPECT_EQ(interleaved.status, 1);
    // An interleaved file is read; this one breaks off after its first taxon.
    EXPECT_EQ(interleaved.err, "Error in line 6: the matrix does not end with \";\".\n");
    const CommandResult bad = convert(quoted(FixturePath("data/bad.phy")) + " -o " + quoted(dir.file("bad.rdf")));
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "Error detected in first line concerning the number of taxa or the number of nucleotides.\n");
    EXPECT_EQ(convert(quoted(dir.file("missing.phy"))).status, 1);

    EXPECT_EQ(convert("").status, 2);
    EXPECT_EQ(convert(quoted(DataPath("real/yfv.rdf"))).status, 2);
    EXPECT_EQ(convert("a.phy b.phy").status, 2);
    EXPECT_EQ(convert("a.phy --unknown").status, 2);
    const CommandResult help = convert("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: tessara-cli convert INPUT"), std::string::npos);
}
