// Endless inputs (a pipe that never ends) and inputs larger than their format holds: every data
// reader stops at its limit with a message, at once, instead of reading on while memory lasts.
// The inputs are pipes fed by a thread that writes until the reader closes its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

#include "common/TestSupport.h"
#include "data/FastaSource.h"
#include "data/InputStream.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "editors/StrDataSet.h"
#include "platform/Platform.h"

namespace {

// A named pipe that gives `head` once, then `body` again and again, until its reader closes
// it (or 30 s pass without one).
class EndlessPipe {
public:
    EndlessPipe(const std::string& path, std::string head, std::string body) : path_(path)
    {
        std::signal(SIGPIPE, SIG_IGN);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        writer_ = std::thread([this, head = std::move(head), body = std::move(body)] {
            int fd = -1;
            for (int tries = 0; fd < 0 && tries < 3000; ++tries) {
                fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0)
                    usleep(10000);  // no reader yet
            }
            if (fd < 0)
                return;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            std::string block = head;
            while (block.size() < 65536)
                block += body;
            bool first = true;
            for (;;) {
                const std::string& piece = first ? block : repeated(body);
                first = false;
                if (::write(fd, piece.data(), piece.size()) < 0)
                    break;  // the reader is gone
                written_ += piece.size();
            }
            ::close(fd);
        });
    }
    ~EndlessPipe() { writer_.join(); }
    // Bytes the writer got into the pipe: what the reader took before it stopped.
    uint64_t written() const { return written_; }

private:
    const std::string& repeated(const std::string& body)
    {
        if (block_.empty())
            while (block_.size() < 65536)
                block_ += body;
        return block_;
    }
    std::string path_, block_;
    std::thread writer_;
    std::atomic<uint64_t> written_{0};
};

constexpr uint64_t kMiB = uint64_t{1} << 20;

}  // namespace

TEST(EndlessInput, StreamStopsAtItsLineAndByteLimits)
{
    TempDir dir;
    {
        EndlessPipe pipe(dir.file("line"), "", "ACGT");  // one line without end
        InputStream input;
        ASSERT_TRUE(input.open(dir.file("line")));
        input.setLimits(1000);
        std::string line;
        EXPECT_FALSE(input.nextLine(line));
        EXPECT_EQ(input.error(), LineTooLongMessage(dir.file("line"), 1, 1000));
    }
    {
        EndlessPipe pipe(dir.file("lines"), "", "ACGT\n");
        InputStream input;
        ASSERT_TRUE(input.open(dir.file("lines")));
        input.setLimits(1000, 3 * kMiB);
        std::string line;
        size_t lines = 0;
        while (input.nextLine(line))
            ++lines;
        EXPECT_EQ(input.error(), "The file \"" + dir.file("lines") + "\" is larger than 3 MB, more than a file of this kind holds.");
        EXPECT_LT(lines, 3 * kMiB / 5 + 1);
        EXPECT_GT(lines, 2 * kMiB / 5);
    }
}

TEST(EndlessInput, DataFileReaderStopsWhereItsTaxaEnd)
{
    // Ten taxa at most (the reader's taxon limit as a seam): a header of two characters allows
    // about 11 x 8 KiB beyond its first lines.
    const std::string header = "  ;1.0\r\n1;2;\r\n10;10;\r\n";
    const struct {
        const char* name;
        std::string head, body, message;
    } cases[] = {
        {"junk lines", header, "no taxon here\r\n", "is larger than "},
        {"one endless line", header + ">t1;1;\r\n", "AC", "has a line longer than 65538 bytes (line 5)"},
        {"endless states", header + ">t1;1;\r\n", "ACACACAC\r\n", "Sequence number 1 has more than 65540 states but the file defines 2 characters."},
        {"fixed columns", "", "y\n", "The maximum number of sequences (30000) is attained."},
        {"zeros", header, std::string(64, '\0'), "contains a NUL byte in line 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        platform::Recorder recorder;
        Trdf_DataSet data;
        data.UseStateSets(NucleotideStateSets());
        bool failed = false;
        {
            EndlessPipe pipe(dir.file("d.rdf"), c.head, c.body);
            data.ReadFromFile(dir.file("d.rdf"), failed, "MJ", false, 10);
            // Read no further than its limit allows, give or take the pipe's buffers.
            EXPECT_LT(pipe.written(), 4 * kMiB);
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(data.SequenceCount(), 0);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.messages[0].find(c.message), std::string::npos) << recorder.messages[0];
    }
}

TEST(EndlessInput, FastaStopsAtTheSequenceLengthAndTheFirstSequencesLength)
{
    const struct {
        const char* name;
        size_t limit;
        std::string head, body, message;
    } cases[] = {
        {"endless first sequence", 100, ">a\n", "ACGT\n", "Error in line 1: the sequence \"a\" has more than 100 states, more than a sequence of an alignment may hold."},
        {"endless second sequence", SequenceLengthLimit, ">a\nACGT\n>b\n", "ACGT\n",
         "Error in line 3: the sequence \"b\" has more than 65544 states, but the first sequence has 4."},
        {"one endless line", 100, ">a\n", "ACGT", "has a line longer than 1048676 bytes (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        EndlessPipe pipe(dir.file("a.fasta"), c.head, c.body);
        FastaSource source;
        source.setSequenceLengthLimit(c.limit);
        ASSERT_TRUE(source.open(dir.file("a.fasta")));
        SequenceRecord record;
        while (source.next(record)) {
        }
        EXPECT_NE(source.error().find(c.message), std::string::npos) << source.error();
    }
}

TEST(EndlessInput, WholeFileReadersCountTheMemoryOfTheirLines)
{
    // Short lines cost more than their bytes once held: a limit of 1 MB is reached after
    // about 1 MB / 34 lines of "y".
    TempDir dir;
    {
        platform::Recorder recorder;
        EndlessPipe pipe(dir.file("a.phy"), "", "y\n");
        std::vector<std::string> lines;
        EXPECT_FALSE(translation::ReadInput(dir.file("a.phy"), lines, kMiB));
        EXPECT_EQ(recorder.lastMessage(), "The file cannot be read: " + TooLargeMessage(dir.file("a.phy"), kMiB));
        EXPECT_TRUE(lines.empty());
    }
    // The torso and STR formats at their own limit, 256 MB.
    for (const char* name : {"a.tor", "b.ych", "c.ych"}) {
        SCOPED_TRACE(name);
        platform::Recorder recorder;
        bool read = true;
        {
            EndlessPipe pipe(dir.file(name), "", "1,2,3\n");
            if (std::string(name) == "c.ych") {
                TDataSet set;
                read = ReadYchFile(dir.file(name), set);
            } else {
                read = std::string(name) == "a.tor" ? TranslateTor(dir.file(name), dir.file("out.rdf"))
                                                    : TranslateYch(dir.file(name), dir.file("out.rdf"));
            }
            EXPECT_LT(pipe.written(), 300 * kMiB);
        }
        EXPECT_FALSE(read);
        EXPECT_NE(recorder.lastMessage().find("is larger than 256 MB"), std::string::npos) << recorder.lastMessage();
        EXPECT_FALSE(FileExists(dir.file("out.rdf")));
    }
}

TEST(EndlessInput, TranslationsWriteNoDataFileTheirReaderRefuses)
{
    platform::Recorder recorder;
    EXPECT_TRUE(translation::HoldsData(3, DataFileCharacterLimit));
    EXPECT_FALSE(translation::HoldsData(3, DataFileCharacterLimit + 1));
    EXPECT_EQ(recorder.lastMessage(), "The file holds 10000001 characters in which its sequences differ, more than the "
                                      "10000000 a data file holds. No data file was written.");
}
