// A formatted diagram that gives no node or no link is refused: the reader takes any text
// without its keys as an empty diagram, which used to be drawn as an empty picture and
// counted as zero statistics, both reported as success.
#include <gtest/gtest.h>

#include <random>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/LayoutSession.h"
#include "platform/Platform.h"

namespace {

const char* const kWrongFormat = "The chosen file has the wrong format or contains no data.";

std::string RandomBytes(size_t n)
{
    std::mt19937 gen(17);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gen() & 0xFF);
    return bytes;
}

const char* const kNodesOnly =
    "NUMBER_OF_TAXA;2\r\n"
    "TAXON_NAME;A;TAXON_FREQUENCY;1;TAXON_X;100;TAXON_Y;100;TAXON_ACTIVE;TRUE\r\n"
    "TAXON_NAME;B;TAXON_FREQUENCY;1;TAXON_X;200;TAXON_Y;100;TAXON_ACTIVE;TRUE\r\n";
const char* const kLinksOnly =
    "NUMBER_OF_LINKS;1\r\n"
    "LINK_TAXON1;A;LINK_TAXON2;B;LINK_IN_TORSO;FALSE;NUMBER_OF_MUTATIONS;0;LINK_ACTIVE;TRUE\r\n";

struct EmptyCase {
    const char* name;
    std::string contents;
};

std::vector<EmptyCase> EmptyDiagrams()
{
    return {{"random bytes", RandomBytes(4096)},
            {"options only", "SHOW_NODENAMES;TRUE\r\nMIN_CIRC_RADIUS;8\r\n"},
            {"nodes without links", kNodesOnly},
            {"links without nodes", kLinksOnly}};
}

}  // namespace

TEST(EmptyDiagramRefusal, EngineRefusesWithTheWrongFormatMessageAndKeepsNothing)
{
    TempDir dir;
    for (const EmptyCase& c : EmptyDiagrams()) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(dir.file("junk.fdi"), c.contents);
        platform::Recorder rec;
        TNetwork_Diagramm d;
        DiagramDisplayOptions options;
        EXPECT_FALSE(OpenFormattedDiagram(dir.file("junk.fdi"), d, options));
        EXPECT_EQ(rec.messages, std::vector<std::string>{kWrongFormat});
        EXPECT_EQ(d.TaxonCount(), 0);
        EXPECT_EQ(d.LinkCount(), 0);
    }
    // A real diagram still opens without a message.
    platform::Recorder rec;
    TNetwork_Diagramm d;
    DiagramDisplayOptions options;
    EXPECT_TRUE(OpenFormattedDiagram(FixturePath("diagram/styled.fdi"), d, options));
    EXPECT_TRUE(rec.messages.empty());
    EXPECT_EQ(d.LinkCount(), 5);
}

TEST(EmptyDiagramRefusal, DrawAndStatsCommandsFailAndWriteNothing)
{
    TempDir dir;
    for (const EmptyCase& c : EmptyDiagrams()) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.file("junk.fdi");
        WriteFileBytes(input, c.contents);
        for (const char* out : {"x.png", "x.pdf", "again.fdi"}) {
            SCOPED_TRACE(out);
            const CommandResult r = RunCommand(CliPath() + " draw " + input + " -o " + dir.file(out));
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(kWrongFormat), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "");
            EXPECT_FALSE(FileExists(dir.file(out)));
        }
        const CommandResult s = RunCommand(CliPath() + " stats " + input);
        EXPECT_EQ(s.status, 1);
        EXPECT_NE(s.err.find(kWrongFormat), std::string::npos) << s.err;
        EXPECT_EQ(s.out.find("successfully"), std::string::npos) << s.out;
        EXPECT_FALSE(FileExists(dir.file("junk.sta")));
    }
}

TEST(EmptyDiagramRefusal, DrawingCommandsPrintNoLinesOfQtItself)
{
    // Qt notes a missing XDG_RUNTIME_DIR on stderr when the offscreen platform starts.
    TempDir dir;
    const CommandResult r = RunCommand("env -u XDG_RUNTIME_DIR " + CliPath() + " draw " +
                                       FixturePath("diagram/styled.fdi") + " -o " + dir.file("s.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(FileExists(dir.file("s.png")));
}
