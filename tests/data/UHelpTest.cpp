#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "data/UHelp.h"
#include "platform/Platform.h"

TEST(UHelp, NumbersAndPositions)
{
    EXPECT_EQ(StripDigits("a1b22c3"), "abc");
    EXPECT_EQ(LeadingNumber("12ab"), 12);
    EXPECT_EQ(LeadingNumber("ab12"), -1);
    EXPECT_EQ(LeadingNumber(""), -1);
    EXPECT_EQ(LeadingNumber("99999999999x"), -1);  // too large for 32 bits
    EXPECT_EQ(TrailingNumber("ab12"), 12);
    EXPECT_EQ(TrailingNumber("mv   7"), 7);
    EXPECT_EQ(TrailingNumber("ab"), std::nullopt);
    EXPECT_EQ(TrailingNumber(""), std::nullopt);
    EXPECT_EQ(TrailingNumber("x123456789012"), std::nullopt);

    EXPECT_EQ(FirstIndexOf("ab;cd", ';'), 3);
    EXPECT_EQ(FirstIndexOf("abc;", ';'), 4);
    EXPECT_EQ(FirstIndexOf("abc", ';'), 3);
    EXPECT_EQ(FirstIndexOf("", ';'), 1);
    EXPECT_EQ(FirstIndexOf(";;", ';'), 1);
    EXPECT_EQ(LastIndexOf("a;b;c", ';'), 4);
    EXPECT_EQ(LastIndexOf("abc", ';'), 0);
    EXPECT_EQ(ReplaceChar("a b  c", ' ', "_"), "a_b__c");
    EXPECT_EQ(ReplaceChar("a;b", ';', ""), "ab");
}

TEST(UHelp, StyleNames)
{
    const char* brushes[] = {"solid", "clear", "horizontal", "vertical", "forward diagonal",
                             "backward diagonal", "cross", "diagonal cross"};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(BrushStyleCode(brushes[code], -1), code);
        EXPECT_STREQ(BrushStyleNames()[code], brushes[code]);
    }
    const char* pens[] = {"solid", "----", "....", "_._.", "_.._..", "clear"};
    for (int code = 0; code < 6; ++code) {
        EXPECT_EQ(PenStyleCode(pens[code], -1), code);
        EXPECT_STREQ(PenStyleNames()[code], pens[code]);
    }
    EXPECT_EQ(BrushStyleCode("Solid", 3), 3);
    EXPECT_EQ(PenStyleCode("horizontal", 5), 5);
}

TEST(UHelp, FixLineEndsRewritesOnlyForeignLineEnds)
{
    platform::Recorder recorder;
    TempDir dir;
    const std::string crlf = dir.file("a.out");
    WriteFileBytes(crlf, "one\r\n\r\ntwo\r\n");
    const auto before = std::filesystem::last_write_time(crlf);
    EXPECT_TRUE(FixLineEnds(crlf));
    EXPECT_EQ(ReadFileBytes(crlf), "one\r\n\r\ntwo\r\n");
    EXPECT_EQ(std::filesystem::last_write_time(crlf), before);

    const std::string lf = dir.file("b.out");
    WriteFileBytes(lf, "one\n\ntwo\nthree");
    EXPECT_TRUE(FixLineEnds(lf));
    EXPECT_EQ(ReadFileBytes(lf), "one\r\n\r\ntwo\r\nthree\r\n");

    const std::string mixed = dir.file("c.out");
    WriteFileBytes(mixed, "a\rb\r\n\r\nc\n");
    EXPECT_TRUE(FixLineEnds(mixed));
    EXPECT_EQ(ReadFileBytes(mixed), "a\r\nb\r\n\r\nc\r\n");

    // The temporary file lives next to the input and is gone afterwards; nothing else appears
    // in the directory (the old fixed-name temporary file could clobber a user's file).
    WriteFileBytes(dir.file("Interim_Sto.txt"), "user data");
    EXPECT_TRUE(FixLineEnds(lf));
    EXPECT_EQ(ReadFileBytes(dir.file("Interim_Sto.txt")), "user data");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 4);

    EXPECT_FALSE(FixLineEnds(dir.file("missing.out")));
}
