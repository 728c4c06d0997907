// Command lines that used to destroy or replace files: an output naming an input, two outputs
// naming one file, an existing output replaced under --no, and options out of range that were
// taken (or noticed only after a first file was written).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "common/TestSupport.h"
#include "data/TextFile.h"

namespace fs = std::filesystem;

namespace {

std::string KestrumPath() { return (fs::path(CliPath()).parent_path() / "kestrum").string(); }

struct BadCommandLine {
    const char* arguments;  // after the program; {D} stands for the working folder
    int status;
    const char* keptFile;    // present before, must hold its bytes after ("" for none)
    const char* absentFile;  // must not exist after ("" for none)
    bool kestrum = false;
};

std::string Expanded(std::string text, const std::string& dir)
{
    for (size_t at; (at = text.find("{D}")) != std::string::npos;)
        text.replace(at, 3, dir);
    return text;
}

}  // namespace

TEST(CliFileSafety, BadCommandLinesWriteNothingAndKeepEveryFile)
{
    const BadCommandLine cases[] = {
        // An output that names the input: the log used to be created over the network.
        {"mp {D}/k.out --log {D}/k.out", 2, "k.out", "k.log"},
        {"mp {D}/k.out --log {D}/k.sto --yes", 2, "k.sto", "k.log"},
        {"mp {D}/k.out -o {D}/x.sto --log {D}/x.sto", 2, "k.out", "x.sto"},
        {"mp {D}/k.out -o {D}/./sub/../x.sto --log {D}/x.sto", 2, "k.out", "x.sto"},
        {"{D}/k.out 4 {D}/r.sto {D}/k.out", 1, "k.out", "r.sto", true},
        {"{D}/k.out 4 {D}/k.out {D}/r.log", 1, "k.out", "r.log", true},
        // Existing outputs are kept without --yes, as every command promises.
        {"mp {D}/k.out --no", 1, "k.sto", "k.log"},
        {"mp {D}/k.out -o {D}/new.sto --log {D}/kept.log", 1, "kept.log", "new.sto"},
        {"mj {D}/d.rdf -o {D}/kept.out --no", 1, "kept.out", ""},
        {"msn {D}/d.rdf -o {D}/kept.out", 1, "kept.out", ""},
        {"tcs {D}/d.rdf -o {D}/kept.out --no", 1, "kept.out", ""},
        // Output names that are no file names, or in a folder that does not exist.
        {"mj {D}/d.rdf -o ''", 2, "d.rdf", ".out"},
        {"mj {D}/d.rdf -o {D}/.", 2, "d.rdf", "..out"},
        {"msn {D}/d.rdf -o {D}/none/x.out", 2, "d.rdf", "d.out"},
        {"mp {D}/k.out --log {D}/", 2, "k.sto", "k.log"},
        {"simulate -o {D}/s.fsi --sequences 10 --haplotypes 2 --generations 2 --size-plot {D}/p.xyz", 2, "",
         "s.fsi"},
        {"simulate -o {D}/s.fsi --sequences 10 --haplotypes 2 --generations 2 --tree {D}/none/t.png", 2, "",
         "s.fsi"},
        {"simulate -o {D}/s.fsi --sequences 10 --haplotypes 2 --generations 2 --tree {D}/s.fsi", 2, "", "s.fsi"},
        // Options out of range.
        {"rm {D}/b.rdf --threshold -1", 2, "", "b.out"},
        {"draw {D}/k.out -o {D}/k.png --min-radius 60 --max-radius 5", 2, "", "k.png"},
        {"map {D}/k.out -o {D}/none/m.png", 2, "k.out", "none"},
    };
    const std::string network = ReadFileBytes(FixturePath("mp/star.out"));
    const std::string data = ReadFileBytes(FixturePath("tools/popstats.rdf"));
    ASSERT_FALSE(network.empty());
    ASSERT_FALSE(data.empty());
    for (const BadCommandLine& c : cases) {
        TempDir dir;
        const std::map<std::string, std::string> files = {{"k.out", network},      {"d.rdf", data},
                                                          {"b.rdf", data},         {"k.sto", "kept\r\n"},
                                                          {"kept.log", "kept\r\n"}, {"kept.out", "kept\r\n"}};
        for (const auto& [name, bytes] : files)
            WriteFileBytes(dir.file(name), bytes);
        const std::string program = c.kestrum ? KestrumPath() : CliPath();
        const CommandResult r = RunCommand("cd '" + dir.path() + "' && '" + program + "' " +
                                           Expanded(c.arguments, dir.path()));
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (*c.keptFile) {
            EXPECT_EQ(ReadFileBytes(dir.file(c.keptFile)), files.at(c.keptFile));
        }
        if (*c.absentFile) {
            EXPECT_FALSE(FileExists(dir.file(c.absentFile)));
        }
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST(CliFileSafety, YesReplacesTheExistingOutputs)
{
    TempDir dir;
    WriteFileBytes(dir.file("k.out"), ReadFileBytes(FixturePath("mp/star.out")));
    WriteFileBytes(dir.file("k.sto"), "kept\r\n");
    WriteFileBytes(dir.file("k.log"), "kept\r\n");
    const CommandResult r = RunCommand("'" + CliPath() + "' mp '" + dir.file("k.out") + "' --yes");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFileBytes(dir.file("k.sto")), "kept\r\n");
    EXPECT_NE(ReadFileBytes(dir.file("k.log")), "kept\r\n");
}

// Reading never rewrites its input: a diagram with line feeds alone, whole or cut short, is
// read as it stands and left byte for byte as it was.
TEST(CliFileSafety, ReadingADiagramLeavesItsLineEndsAlone)
{
    std::string lf = ReadFileBytes(FixturePath("layout/small_network.sto"));
    ASSERT_FALSE(lf.empty());
    for (size_t at; (at = lf.find("\r\n")) != std::string::npos;)
        lf.erase(at, 1);
    const struct {
        const char* name;
        std::string bytes;
        bool readable;
    } inputs[] = {{"whole.sto", lf, true}, {"cut.sto", lf.substr(0, 40), false}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        TempDir dir;
        const std::string file = dir.file(input.name);
        WriteFileBytes(file, input.bytes);
        const CommandResult stats = RunCommand("'" + CliPath() + "' stats '" + file + "' -o '" + dir.file("s.sta") + "'");
        const CommandResult draw = RunCommand("'" + CliPath() + "' draw '" + file + "' -o '" + dir.file("d.png") + "'");
        EXPECT_EQ(ReadFileBytes(file), input.bytes);
        if (input.readable) {
            EXPECT_EQ(stats.status, 0) << stats.err;
            EXPECT_EQ(draw.status, 0) << draw.err;
            EXPECT_NE(stats.out.find("Total number of taxa:    11"), std::string::npos) << stats.out;
        }
    }
}

// A UTF-8 byte-order mark (Windows editors write one) before any kind of text file is passed
// over: the file reads as without it, and nothing written carries one.
TEST(CliFileSafety, AByteOrderMarkIsReadEverywhere)
{
    const struct {
        const char* command;
        std::string source;
        const char* name;
    } cases[] = {
        {"mj", DataPath("real/woodmouse_cytb.rdf"), "w.rdf"},
        {"mj", DataPath("real/fn3_domains.ami"), "f.ami"},
        {"mj", DataPath("real/woodmouse_cytb.nex"), "w.nex"},
        {"mj", FixturePath("data/alignments/woodmouse_cytb.fas"), "w.fas"},
        {"mj", DataPath("real/woodmouse_cytb.phy"), "w.phy"},
        {"mp", FixturePath("mp/star.out"), "k.out"},
        {"stats", FixturePath("layout/small_network.sto"), "s.sto"},
        {"stats", FixturePath("diagram/small.dia"), "d.dia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir plain, marked;
        const std::string bytes = ReadFileBytes(c.source);
        ASSERT_FALSE(bytes.empty());
        WriteFileBytes(plain.file(c.name), bytes);
        WriteFileBytes(marked.file(c.name), "\xEF\xBB\xBF" + bytes);
        const CommandResult a = RunCommand("'" + CliPath() + "' " + c.command + " '" + plain.file(c.name) + "'");
        const CommandResult b = RunCommand("'" + CliPath() + "' " + c.command + " '" + marked.file(c.name) + "'");
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_EQ(b.status, 0) << b.err;
        std::string expected = a.out, got = b.out;
        for (size_t at; (at = expected.find(plain.path())) != std::string::npos;)
            expected.replace(at, plain.path().size(), "{D}");
        for (size_t at; (at = got.find(marked.path())) != std::string::npos;)
            got.replace(at, marked.path().size(), "{D}");
        EXPECT_EQ(got, expected);
        for (const auto& entry : fs::directory_iterator(marked.path()))
            if (entry.path().filename() != c.name) {
                EXPECT_NE(ReadFileBytes(entry.path().string()).rfind("\xEF\xBB\xBF", 0), 0u) << entry.path();
            }
    }
}

namespace {

std::string Cut(const std::string& bytes, double share)
{
    return bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * share));
}

std::string WithByte(std::string bytes, size_t at, char c)
{
    bytes[at] = c;
    return bytes;
}

}  // namespace

// Inputs that are not what they seem: cut short, binary, endless. Each is refused with a
// message that says so, and nothing is written.
TEST(CliFileSafety, CutBinaryAndEndlessInputsAreRefused)
{
    const std::string out = ReadFileBytes(FixturePath("layout/small_network.out"));
    const std::string sto = ReadFileBytes(FixturePath("layout/small_network.sto"));
    const std::string dia = ReadFileBytes(FixturePath("diagram/small.dia"));
    const std::string phy = ReadFileBytes(FixturePath("data/small.phy"));
    const std::string rdf = ReadFileBytes(FixturePath("tools/popstats.rdf"));
    const char* const cut = "cut short or damaged";
    const char* const nul = "NUL byte";
    const struct {
        const char* name;
        std::string bytes;
        const char* arguments;  // {F} the input, {D} the folder
        const char* message;    // a part of what stderr must say
    } cases[] = {
        {"a.out", Cut(out, 0.1), "stats {F} -o {D}/x.sta", "wrong format"},
        {"a.out", Cut(out, 0.5), "stats {F} -o {D}/x.sta", cut},
        {"a.out", Cut(out, 0.97), "draw {F} -o {D}/x.png", cut},
        {"a.out", Cut(out, 0.5), "mp {F} -o {D}/x.sto --log {D}/x.log", "cut short"},
        {"a.sto", Cut(sto, 0.5), "stats {F} -o {D}/x.sta", cut},
        {"a.sto", Cut(sto, 0.97), "draw {F} -o {D}/x.png", cut},
        {"a.dia", WithByte(dia, dia.size() / 2, '\0'), "stats {F} -o {D}/x.sta", "wrong format"},
        {"a.out", WithByte(out, out.size() / 2, '\0'), "draw {F} -o {D}/x.png", "NUL bytes"},
        {"a.phy", WithByte(phy, phy.find("ACGA") + 1, '\0'), "convert {F} -o {D}/x.rdf", nul},
        {"a.phy", WithByte(phy, phy.find("ACGA") + 1, '\0'), "mj {F} -o {D}/x.out", nul},
        {"a.rdf", WithByte(rdf, rdf.size() / 2, '\0'), "msn {F} -o {D}/x.out", nul},
        {"a.rdf", WithByte(rdf, rdf.size() / 2, '\0'), "popstats {F}", nul},
        {"a.rdf", WithByte(rdf, rdf.size() / 2, '\0'), "mismatch {F} -o {D}/x.png", nul},
        {"a.rdf", WithByte(rdf, rdf.size() / 2, '\0'), "sc {F} -o {D}/x.sco --protocol {D}/x.pro", nul},
        {"z.out", "/dev/zero", "draw {F} -o {D}/x.png", "NUL bytes"},
        {"z.out", "/dev/zero", "mp {F} -o {D}/x.sto --log {D}/x.log", nul},
        {"z.rdf", "/dev/zero", "msn {F} -o {D}/x.out", nul},
        {"z.fas", "/dev/zero", "convert {F} -o {D}/x.rdf", nul},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.arguments);
        TempDir dir;
        const std::string input = dir.file(c.name);
        if (c.bytes == "/dev/zero")
            fs::create_symlink("/dev/zero", input);
        else
            WriteFileBytes(input, c.bytes);
        std::string arguments = Expanded(c.arguments, dir.path());
        arguments.replace(arguments.find("{F}"), 3, input);
        const CommandResult r = RunCommand("'" + CliPath() + "' " + arguments);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The MP log says why (its last line begins "Error:"); nothing else is written.
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "x.log") {
                EXPECT_EQ(entry.path().filename().string(), c.name) << "written: " << entry.path();
            }
    }
}

// The star-contraction mark after a byte-order mark still refuses the time estimate.
TEST(CliFileSafety, AByteOrderMarkHidesNoStarContraction)
{
    TempDir dir;
    const std::string dia = ReadFileBytes(FixturePath("diagram/small.dia"));
    ASSERT_EQ(dia.rfind("S!", 0), 0u);
    WriteFileBytes(dir.file("plain.dia"), dia);
    WriteFileBytes(dir.file("marked.dia"), "\xEF\xBB\xBF" + dia);
    const CommandResult plain =
        RunCommand("'" + CliPath() + "' time '" + dir.file("plain.dia") + "' --ancestor 1 --descendants 2");
    const CommandResult marked =
        RunCommand("'" + CliPath() + "' time '" + dir.file("marked.dia") + "' --ancestor 1 --descendants 2");
    EXPECT_EQ(plain.status, 1);
    EXPECT_EQ(marked.status, plain.status);
    EXPECT_EQ(marked.err, plain.err);
    EXPECT_NE(plain.err.find("star"), std::string::npos) << plain.err;
}

// Files that hold nothing to calculate are not translated into a data file (nor calculated).
TEST(CliFileSafety, InputsWithoutDataAreRefusedByTheTranslation)
{
    std::string random;
    for (uint32_t x = 7, i = 0; i < 600; ++i) {
        x = x * 1664525u + 1013904223u;
        random.push_back(static_cast<char>(x >> 24));
    }
    const char* const noCharacter = "no character in which its sequences differ";
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"e.tor", "", noCharacter},
        {"n.tor", std::string(64, '\0'), "NUL byte"},
        {"e.ych", "", noCharacter},
        {"n.ych", std::string(64, '\0'), "NUL byte"},
        {"r.tor", random, "NUL byte"},
        {"t.tor", "-1\r\n", noCharacter},
        {"one.fas", ">a\nACGTACGT\n", noCharacter},
        {"same.fas", ">a\nACGT\n>b\nACGT\n>c\nACGT\n>d\nACGT\n", noCharacter},
        {"gaps.fas", ">a\n----\n>b\n????\n>c\n--?-\n", noCharacter},
        {"two.fas", ">a\nACGT\n>b\nACGA\n>c\nACGT\n", "fewer than 3 different sequences"},
        {"two.phy", "3 4\nalpha ACGT\nbeta  ACGA\ngamma ACGT\n", "fewer than 3 different sequences"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* command : {"convert", "mj"}) {
            TempDir dir;
            WriteFileBytes(dir.file(c.name), c.bytes);
            const CommandResult r = RunCommand("'" + CliPath() + "' " + command + " '" + dir.file(c.name) + "'");
            EXPECT_EQ(r.status, 1) << command << ": " << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << command << ": " << r.err;
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << command;
        }
    }
}

// Counts as large as a file can claim cost what the distinct haplotypes cost: Fu's Fs and the
// AMOVA's permutations are given for two thousand million individuals, and sums that do not
// fit are refused where they are read.
TEST(CliFileSafety, HugeCountsFinishOrAreRefusedWhereRead)
{
    TempDir dir;
    std::string rdf = ReadFileBytes(FixturePath("tools/popstats.rdf"));
    WriteFileBytes(dir.file("p.rdf"), rdf);
    rdf.replace(rdf.find(">t1;2;"), 6, ">t1;2000000000;");
    WriteFileBytes(dir.file("big.rdf"), rdf);
    WriteFileBytes(dir.file("over.csv"), "name,North,South\r\nt1,2147483647,0\r\nt2,0,5\r\n");
    WriteFileBytes(dir.file("big.csv"), "name,North,South\r\nt1,1000000000,0\r\nt2,0,5\r\nt3,0,1000000000\r\n");
    const struct {
        const char* arguments;
        int status;
        const char* message;
    } cases[] = {
        {"popstats {D}/p.rdf --traits {D}/over.csv", 1, "add up to more than 2147483647"},
        {"popstats {D}/p.rdf --traits {D}/big.csv", 0, "Phi_ST p-value: 0."},
        {"popstats {D}/big.rdf", 0, "Fu's Fs: -31.8"},
        {"mismatch {D}/big.rdf", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandResult r = RunCommand("'" + CliPath() + "' " + Expanded(c.arguments, dir.path()));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE((c.status == 0 ? r.out : r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
    // The mismatch pairs of the big taxon with itself: 2e9 (2e9 - 1) / 2, exact.
    const CommandResult m = RunCommand("'" + CliPath() + "' mismatch '" + dir.file("big.rdf") + "'");
    EXPECT_EQ(m.out.rfind("0 1999999999000000000", 0), 0u) << m.out;
}
