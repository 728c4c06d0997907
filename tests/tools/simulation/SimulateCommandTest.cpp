#include <gtest/gtest.h>

#include "common/TestSupport.h"

namespace {

CommandResult Simulate(const std::string& arguments)
{
    return RunCommand("'" + CliPath() + "' simulate " + arguments);
}

}  // namespace

TEST(SimulateCommand, SameSeedWritesTheSameFileAndTheFileStartsAnotherRun)
{
    TempDir dir;
    const std::string common =
        " --sequences 300 --generations 60 --years-per-mutation 2000 --event 600,10,5 --event=120,40,3 --max-change 0 --seed 77";
    const CommandResult first = Simulate("-o '" + dir.file("a") + "'" + common);
    ASSERT_EQ(first.status, 0) << first.err;
    const CommandResult second = Simulate("-o '" + dir.file("b.fsi") + "'" + common);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string bytes = ReadFileBytes(dir.file("a.fsi"));
    EXPECT_EQ(ReadFileBytes(dir.file("b.fsi")), bytes);
    EXPECT_EQ(bytes.rfind(std::string(bytes.find(';'), '0') + ";", 0), 0u) << "the all-zero root comes first";
    EXPECT_NE(first.out.find("120 individuals"), std::string::npos) << first.out;
    EXPECT_EQ(first.err.find('['), std::string::npos) << "no progress bar when stderr is not a terminal";

    const CommandResult reloaded =
        Simulate("--load '" + dir.file("a.fsi") + "' --generations 5 --seed 1 -o '" + dir.file("c.fsi") + "'");
    EXPECT_EQ(reloaded.status, 0) << reloaded.err;
    EXPECT_TRUE(!ReadFileBytes(dir.file("c.fsi")).empty());
}

TEST(SimulateCommand, PicturesAreWrittenAsPng)
{
    TempDir dir;
    const CommandResult result = Simulate("--sequences 200 --generations 30 --seed 3 -o '" + dir.file("p.fsi") +
                                          "' --size-plot '" + dir.file("size.png") + "' --tree '" +
                                          dir.file("tree.png") + "'");
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* name : {"size.png", "tree.png"})
        EXPECT_EQ(ReadFileBytes(dir.file(name)).substr(1, 3), "PNG") << name;
}

TEST(SimulateCommand, RefusalsAndUsageErrors)
{
    TempDir dir;
    const std::string out = " -o '" + dir.file("x.fsi") + "'";
    WriteFileBytes(dir.file("x.fsi"), "keep");
    CommandResult r = Simulate("--generations 3" + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ReadFileBytes(dir.file("x.fsi")), "keep");
    r = Simulate("--generations 3 --yes --seed 2" + out);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFileBytes(dir.file("x.fsi")), "keep");

    r = Simulate("--sigma 9 --yes" + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The specified value for the population size variation is invalid."), std::string::npos);
    r = Simulate("--event 100,0,5 --yes" + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("At least one value within the event specification(s) is invalid."), std::string::npos);
    r = Simulate("--haplotypes 3 --sequences 1 --yes" + out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The population size is invalid."), std::string::npos);

    EXPECT_EQ(Simulate("--generations 3").status, 2);
    EXPECT_EQ(Simulate("--event 1,2" + out).status, 2);
    EXPECT_EQ(Simulate("--seed -4" + out).status, 2);
    EXPECT_EQ(Simulate("--frequencies 5,5 --haplotypes 3" + out).status, 2);
    EXPECT_EQ(Simulate("--help").status, 0);
}
