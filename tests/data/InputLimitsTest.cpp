// The largest data files the rdf layouts allow: one taxon or character more gives the limit's
// message and an empty data set, never a crash or an allocation that grows without bound.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESSARA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARA_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

const char* const kTooManySequences =
    "The maximum number of sequences (30000) is attained. Please contact Calbrook Technology for help.";
const char* const kTooManyCharacters =
    "The maximum number of characters (5000) is attained. Please contact Calbrook Technology for help.";

struct Read {
    bool failed = true;
    int taxa = -1, characters = -1;
    std::vector<std::string> messages;
};

Read ReadGenerated(const std::string& text)
{
    TempDir dir;
    WriteFileBytes(dir.file("big.rdf"), text);
    platform::Recorder recorder;
    Trdf_DataSet d;
    d.UseStateSets(NucleotideStateSets());
    Read r;
    // Names are not checked: the generated fixed-column names are not unique, and the limits
    // come before that check.
    d.ReadFromFile(dir.file("big.rdf"), r.failed, "MJ", false);
    r.taxa = d.SequenceCount();
    r.characters = d.CharacterCount();
    r.messages = recorder.messages;
    return r;
}

std::string CurrentLayout(int taxa)
{
    std::string s = "  ;1.0\r\nc1;c2;\r\n10;10;\r\n";
    s.reserve(static_cast<size_t>(taxa) * 16 + s.size());
    const char* const states[] = {"AC", "GT", "CA"};
    for (int t = 1; t <= taxa; ++t)
        s += ">t" + std::to_string(t) + ";\r\n" + states[t % 3] + "\r\n";
    return s;
}

// Fixed columns: name rows, a taxon line per taxon (six-character name, a blank, the states,
// a three-position frequency), a blank line and the weight lines, 125 weights each.
std::string FixedColumns(int taxa, int characters)
{
    const std::string symbols = "ACGT0123456789";
    std::string s = "       ";
    for (int k = 0; k < characters; ++k)
        s += symbols[static_cast<size_t>(k) % symbols.size()];
    s += "\r\n\r\n\r\n\r\n\r\n\r\n";
    for (int t = 1; t <= taxa; ++t) {
        char name[16];
        std::snprintf(name, sizeof name, "%6d ", t % 1000000);
        s += name;
        for (int k = 0; k < characters; ++k)
            s += "ACG"[(t + k) % 3];
        s += "  1\r\n";
    }
    s += "\r\n";
    for (int k = 0; k < characters; k += 125) {
        for (int j = k; j < characters && j < k + 125; ++j)
            s += "10";
        s += "\r\n";
    }
    return s;
}

}  // namespace

TEST(InputLimits, ThirtyThousandTaxaInEitherLayout)
{
    struct Case {
        const char* name;
        std::string text;
        int taxa;
        int characters;
    };
    const std::vector<Case> cases = {
        {"current layout", CurrentLayout(30000), 30000, 2},
        {"current layout, one more", CurrentLayout(30001), 0, 0},
        {"fixed columns", FixedColumns(30000, 2), 30000, 2},
        {"fixed columns, one more", FixedColumns(30001, 2), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read r = ReadGenerated(c.text);
        EXPECT_EQ(r.failed, c.taxa == 0);
        EXPECT_EQ(r.taxa, c.taxa);
        EXPECT_EQ(r.characters, c.characters);
        EXPECT_EQ(r.messages, c.taxa == 0 ? std::vector<std::string>{kTooManySequences} : std::vector<std::string>{});
    }
}

TEST(InputLimits, FiveThousandCharactersInFixedColumns)
{
    const Read most = ReadGenerated(FixedColumns(3, 5000));
    EXPECT_FALSE(most.failed);
    EXPECT_EQ(most.characters, 5000);
    EXPECT_EQ(most.taxa, 3);
    EXPECT_TRUE(most.messages.empty());

    const Read over = ReadGenerated(FixedColumns(3, 5001));
    EXPECT_TRUE(over.failed);
    EXPECT_EQ(over.characters, 0);
    EXPECT_EQ(over.taxa, 0);
    EXPECT_EQ(over.messages, std::vector<std::string>{kTooManyCharacters});
}


// The reader used to reserve room for every declared character in every taxon: a 1 MB file
// declaring 200,000 characters and holding 30,000 taxa with one state each asked for 6 GB
// before it was refused.
TEST(InputLimits, ManyDeclaredCharactersAndTaxaAllocateNoMoreThanTheFileHolds)
{
#ifdef TESSARA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#else
    std::string text = "  ;1.0\r\n";
    for (int k = 0; k < 200000; ++k)
        text += "c;";
    text += "\r\n10;\r\n";
    for (int t = 1; t <= 30000; ++t)
        text += ">t" + std::to_string(t) + ";\r\nA\r\n";
    TempDir dir;
    WriteFileBytes(dir.file("wide.rdf"), text);

    // Read in a child process whose address space is limited to 1 GB.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &limit);
        platform::Recorder recorder;
        Trdf_DataSet d;
        d.UseStateSets(NucleotideStateSets());
        bool failed = true;
        d.ReadFromFile(dir.file("wide.rdf"), failed, "MJ", false);
        // Refused for its short states lines, after reading them all.
        const bool expected =
            failed && d.SequenceCount() == 0 &&
            recorder.messages ==
                std::vector<std::string>{
                    "Warning: The number of given weights does not fit to the number of characters.",
                    "Sequence number 1 has 1 states but the file defines 200000 characters. Please correct the data "
                    "file and then try again."};
        _exit(expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reader was killed (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
