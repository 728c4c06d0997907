#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "data/TextFile.h"

TEST(TextFile, EveryLineEndSplits)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitTextLines("a\r\nb\r\n"), (V{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\nb"), (V{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\rb\r"), (V{"a", "b"}));
    EXPECT_EQ(SplitTextLines("a\n\r\nb"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitTextLines("\n"), (V{""}));
    EXPECT_EQ(SplitTextLines(""), V{});

    TempDir dir;
    WriteFileBytes(dir.file("x.txt"), "one\rtwo\nthree\r\n\r\nfive");
    V lines;
    ASSERT_TRUE(ReadTextLines(dir.file("x.txt"), lines));
    EXPECT_EQ(lines, (V{"one", "two", "three", "", "five"}));
    TextLineReader reader(dir.file("x.txt"));
    V streamed;
    std::string line;
    while (reader.next(line))
        streamed.push_back(line);
    EXPECT_EQ(streamed, lines);
    std::string error;
    EXPECT_FALSE(ReadTextLines(dir.file("missing.txt"), lines, &error));
    EXPECT_NE(error.find("missing.txt"), std::string::npos);
}

TEST(TextFile, AtomicWriterReplacesOnlyOnCommit)
{
    TempDir dir;
    const std::string target = dir.file("result.out");
    WriteFileBytes(target, "old");
    {
        AtomicTextFile f(target);
        ASSERT_TRUE(f.isOpen());
        f.writeLine("new");
        // not committed: the old file stays and no temporary file is left behind
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    {
        AtomicTextFile f(target);
        f.writeLine("line 1");
        f.write("x");
        f.writeLine();
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(ReadFileBytes(target), "line 1\r\nx\r\n");
    AtomicTextFile bad(dir.file("no/such/dir/file.out"));
    EXPECT_FALSE(bad.isOpen());
    EXPECT_FALSE(bad.commit());
    EXPECT_FALSE(bad.error().empty());
}
