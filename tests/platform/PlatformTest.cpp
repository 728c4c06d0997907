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

TEST(Platform, FileDialogReportsTheFilterItWasLeftAt)
{
    const std::string filter = "Formatted (*.fdi)|*.fdi|Bitmap (*.bmp)|*.bmp|Pictures|*.png;*.JPG";
    EXPECT_EQ(FilterIndexForName(filter, "/a/b/x.BMP", 1), 2);
    EXPECT_EQ(FilterIndexForName(filter, "x.jpg", 1), 3);
    EXPECT_EQ(FilterIndexForName(filter, "x.fdi", 3), 1);
    EXPECT_EQ(FilterIndexForName(filter, "x", 3), 3);          // no extension: where the dialog was
    EXPECT_EQ(FilterIndexForName(filter, "a.b/x", 2), 2);      // a dot in a directory is no extension
    EXPECT_EQ(FilterIndexForName(filter, "x.txt", 2), 2);

    platform::Recorder rec;
    rec.fileNames = {"pic", "net.bmp", std::nullopt};
    rec.filterIndexes = {3};
    FileDialogRequest request;
    request.filter = filter;
    int chosen = 0;
    request.chosenFilter = &chosen;
    EXPECT_EQ(AskFileName(request), std::optional<std::string>("pic"));
    EXPECT_EQ(chosen, 3);  // scripted
    EXPECT_EQ(AskFileName(request), std::optional<std::string>("net.bmp"));
    EXPECT_EQ(chosen, 2);  // from the extension
    chosen = 0;
    EXPECT_FALSE(AskFileName(request).has_value());
    EXPECT_EQ(chosen, 0);  // a cancelled dialog reports nothing
}
