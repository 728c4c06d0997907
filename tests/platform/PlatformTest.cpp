#include <gtest/gtest.h>

#include "platform/Platform.h"

TEST(Platform, RecorderCapturesAndScriptsAnswersThenRestores)
{
    {
        platform::Recorder rec;
        rec.answers = {true, false};
        rec.defaultAnswer = true;
        rec.fileNames = {std::string("/tmp/x.out"), std::nullopt};
        ShowMessage("first");
        EXPECT_TRUE(AskYesNo("q1", "cap"));
        EXPECT_FALSE(AskYesNo("q2"));
        EXPECT_TRUE(AskYesNo("q3"));  // scripted answers used up: default
        EXPECT_EQ(AskFileName({"Save", "Out|*.out", "a.out", true}), std::optional<std::string>("/tmp/x.out"));
        EXPECT_EQ(AskFileName({}), std::nullopt);
        EXPECT_EQ(AskFileName({}), std::nullopt);
        ProcessMessages();
        const double t0 = Now();
        SleepMs(1000);
        EXPECT_NEAR(Now() - t0, 1.0 / 86400.0, 1e-9);
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.lastMessage(), "first");
        ASSERT_EQ(rec.questions.size(), 3u);
        EXPECT_EQ(rec.questions[0].caption, "cap");
        EXPECT_EQ(rec.dialogs.size(), 3u);
        EXPECT_EQ(rec.pumps, 1);
    }
    // The command-line handlers are back: no dialog, questions answered No, a real clock.
    EXPECT_EQ(AskFileName({}), std::nullopt);
    EXPECT_GT(Now(), 45000.0);
}

TEST(Platform, ConsoleTextTurnsLoneCarriageReturnsIntoLineFeeds)
{
    EXPECT_EQ(platform::ConsoleText("a\r\rb\r\nc"), "a\n\nb\nc");
    EXPECT_EQ(platform::ConsoleText("plain"), "plain");
}
