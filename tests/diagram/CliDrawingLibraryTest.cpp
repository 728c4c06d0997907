// tessara-cli loads Qt only for pictures: the commands that draw nothing run without the drawing
// library, and a missing library refuses the pictures with a message and writes nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "data/TextFile.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The dynamic loader lists every library it initialises on stderr.
CommandResult RunListingLibraries(const std::string& cli, const std::string& arguments)
{
    return RunCommand("LD_DEBUG=libs " + Quoted(cli) + " " + arguments);
}

bool LoadsQt(const CommandResult& r) { return r.err.find("libQt6") != std::string::npos; }

}  // namespace

TEST(CliDrawingLibrary, CommandsThatDrawNothingLoadNoQt)
{
    TempDir dir;
    const std::string rdf = Quoted(DataPath("real/woodmouse_cytb.rdf"));
    const std::string cluster = Quoted(FixturePath("tools/cluster.dia"));
    struct Case {
        const char* what;
        std::string arguments;
    };
    const Case cases[] = {
        {"version", "version"},
        {"help", "help"},
        {"convert", "convert " + Quoted(DataPath("real/woodmouse_cytb.phy")) + " -o " + Quoted(dir.file("w.rdf"))},
        {"mj", "mj " + rdf + " -o " + Quoted(dir.file("w.out"))},
        {"stats", "stats " + Quoted(dir.file("w.out"))},  // reads the network mj wrote
        {"time", "time " + cluster + " --ancestor A --descendants mv1,C"},
        {"mismatch without a chart", "mismatch " + rdf},
    };
    for (const Case& c : cases) {
        const CommandResult r = RunListingLibraries(CliPath(), c.arguments);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err.substr(0, 2000);
        EXPECT_FALSE(LoadsQt(r)) << c.what;
    }
    EXPECT_TRUE(FileExists(dir.file("w.sta")));

    // The listing does show Qt once a picture is made.
    const CommandResult chart = RunListingLibraries(CliPath(), "mismatch " + rdf + " -o " + Quoted(dir.file("m.png")));
    EXPECT_EQ(chart.status, 0);
    EXPECT_TRUE(LoadsQt(chart));
    EXPECT_TRUE(FileExists(dir.file("m.png")));
}

TEST(CliDrawingLibrary, WithoutTheLibraryPicturesAreRefusedAndTheRestWorks)
{
    TempDir dir;
    const std::string alone = dir.file("tessara-cli");
    std::filesystem::copy_file(CliPath(), alone);
    const std::string rdf = Quoted(DataPath("real/woodmouse_cytb.rdf"));

    CommandResult r = RunCommand(Quoted(alone) + " version");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "TESSARA 4.5.1.6\n");

    // The bins are printed as usual; only the chart fails.
    const CommandResult withLibrary = RunCommand(Quoted(CliPath()) + " mismatch " + rdf);
    r = RunCommand(Quoted(alone) + " mismatch " + rdf + " -o " + Quoted(dir.file("m.png")));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, withLibrary.out);
    EXPECT_NE(r.err.find("tessara-cli: cannot load the drawing library"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir.file("m.png")));

    r = RunCommand(Quoted(alone) + " draw " + Quoted(FixturePath("diagram/small.dia")) + " -o " +
                   Quoted(dir.file("d.png")));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("tessara-cli: cannot load the drawing library"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(dir.file("d.png")));

    // Its own usage text lists every command, the drawing ones included.
    r = RunCommand(Quoted(alone) + " help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("  draw       lay out or draw a network"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  simulate   forward simulation"), std::string::npos) << r.out;
}
