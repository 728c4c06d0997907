// Writes cut short by a killed process, and two runs writing one data file: no leftover
// temporary file stays for good, and a data file is never read with another run's names.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "data/OriginalNames.h"
#include "data/TextFile.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A child process that starts writing `target` and dies without committing or cleaning up,
// as under kill -9.
void WriteAndDie(const std::string& target)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicTextFile file(target);
        file.writeLine(std::string(100000, 'x'));
        std::fflush(nullptr);
        _exit(0);  // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
}

}  // namespace

TEST(InterruptedWrites, TheNextWriteRemovesLeftoversOfItsTargetOnly)
{
    TempDir dir;
    WriteAndDie(dir.file("net.out"));
    ASSERT_EQ(FolderEntries(dir.path()).size(), 1u);  // the dead writer's temporary file
    // Files of other names and of other targets stay.
    WriteFileBytes(dir.file(".net.out.notours.tmp"), "a");
    WriteFileBytes(dir.file(".other.out.0123456789ab.tmp"), "b");

    AtomicTextFile writer(dir.file("net.out"));
    writer.writeLine("new");
    ASSERT_TRUE(writer.commit()) << writer.error();
    EXPECT_EQ(FolderEntries(dir.path()),
              (std::vector<std::string>{".net.out.notours.tmp", ".other.out.0123456789ab.tmp", "net.out"}));
    EXPECT_EQ(ReadFileBytes(dir.file("net.out")), "new\r\n");
}

TEST(InterruptedWrites, AWriterAtWorkKeepsItsTemporaryFile)
{
    TempDir dir;
    AtomicTextFile first(dir.file("d.rdf"));
    first.writeLine("first");
    AtomicTextFile second(dir.file("d.rdf"));  // would remove the first's file if it took it for a leftover
    second.writeLine("second");
    ASSERT_TRUE(first.commit()) << first.error();
    ASSERT_TRUE(second.commit()) << second.error();
    EXPECT_EQ(ReadFileBytes(dir.file("d.rdf")), "second\r\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"d.rdf"});
}

TEST(InterruptedWrites, NamesOfAnotherDataFileAreNotRead)
{
    TempDir dir;
    const std::string data = dir.file("d.rdf");
    WriteFileBytes(data, "  ;1.0\r\nrun one\r\n");
    std::string error;
    ASSERT_TRUE(WriteOriginalNames(data, {{"EPI_1", "hCoV-19/A|EPI_1"}}, error)) << error;
    EXPECT_EQ(ReadOriginalNames(data).count("EPI_1"), 1u);

    // Another run (or a run killed before it wrote its own names) replaced the data file.
    WriteFileBytes(data, "  ;1.0\r\nrun two\r\n");
    EXPECT_TRUE(ReadOriginalNames(data).empty());

    // The hash of the bytes written is what counts, not the file as a later run left it.
    AtomicTextFile out(data);
    out.writeLine("  ;1.0");
    out.writeLine("run three");
    const uint64_t written = out.contentHash();
    ASSERT_TRUE(out.commit());
    ASSERT_TRUE(WriteOriginalNames(data, {{"EPI_3", "x|EPI_3"}}, error, written)) << error;
    EXPECT_EQ(ReadOriginalNames(data).count("EPI_3"), 1u);

    // Side files of earlier versions have no hash, and header lines this reader does not know
    // are passed over.
    WriteFileBytes(OriginalNamesFileName(data),
                   "# Original names of the taxa of d.rdf\r\n# Sites: 29903\r\nEPI_4\tx|EPI_4\r\n");
    EXPECT_EQ(ReadOriginalNames(data).count("EPI_4"), 1u);
}
