#include <gtest/gtest.h>

#include <QImage>
#include <QMenuBar>
#include <QPushButton>

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "tools/ToolsTestData.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "tools/forms/Mismatch_Menue.h"

namespace {

QAction* MenuAction(QMainWindow& form, const QString& text)
{
    for (QAction* a : form.menuBar()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

class MismatchForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        WriteFileBytes(dir.file("small.rdf"), kSmallRdf);
    }
    TempDir dir;
};

}  // namespace

TEST_F(MismatchForm, ChartOfTheSelectionAndBackWithNext)
{
    platform::Recorder recorder;
    TMismatch_Menue form(QSize(1024, 768));
    EXPECT_FALSE(MenuAction(form, "&Selection")->isEnabled());
    EXPECT_FALSE(MenuAction(form, "&Mismatch")->isEnabled());
    recorder.fileNames.push_back(dir.file("small.rdf"));
    form.Open1Click();
    ASSERT_NE(form.dataSet(), nullptr);
    EXPECT_EQ(recorder.dialogs.back().filter,
              "DNA data Files (*.rdf)|*.rdf|RFLP data files (*.tor)|*.tor|Y-chromosomal data files (*.ych)|*.ych"
              "|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa");
    EXPECT_TRUE(MenuAction(form, "&Selection")->isEnabled());
    EXPECT_TRUE(MenuAction(form, "&Mismatch")->isEnabled());

    form.Mismatch1Click();
    ASSERT_TRUE(form.counts().has_value());
    // t1-t2: 4 differences, 6 pairs; t1-t3: 1, 3 pairs; t2-t3: 5, 2 pairs; within: 3 + 1.
    EXPECT_EQ(form.counts()->Bins, (std::vector<int64_t>{4, 3, 0, 0, 6, 2}));
    EXPECT_EQ(form.meanText(), "Unweighted mean pairwise difference:    2.467");
    EXPECT_FALSE(MenuAction(form, "&File")->isEnabled());
    EXPECT_FALSE(MenuAction(form, "&Mismatch")->isEnabled());
    EXPECT_FALSE(form.findChild<QPushButton*>("NextButton")->isHidden());
    EXPECT_FALSE(form.findChild<QPushButton*>("SaveButton")->isHidden());

    form.NextButtonClick();
    EXPECT_TRUE(MenuAction(form, "&File")->isEnabled());
    EXPECT_TRUE(MenuAction(form, "&Mismatch")->isEnabled());
    EXPECT_TRUE(form.meanText().isEmpty());

    // Taking t3 out of the selection.
    form.Sequences1Click();
    EXPECT_FALSE(MenuAction(form, "&Mismatch")->isEnabled());
    EXPECT_EQ(form.activeEntries(), (QStringList{"t1", "t2", "t3"}));
    form.ActiveListClick(2);
    EXPECT_EQ(form.activeEntries(), (QStringList{"t1", "t2"}));
    EXPECT_EQ(form.inactiveEntries(), (QStringList{"t3"}));
    form.NextButtonClick();
    form.Mismatch1Click();
    EXPECT_EQ(form.counts()->Bins, (std::vector<int64_t>{4, 0, 0, 0, 6}));
    EXPECT_EQ(form.meanText(), "Unweighted mean pairwise difference:    2.400");

    // Characters: the first one out, its weight untouched; then back in from "Inactive".
    form.NextButtonClick();
    form.Characters1Click();
    form.ActiveListClick(0);
    EXPECT_EQ(form.inactiveEntries(), (QStringList{"1"}));
    EXPECT_EQ(form.dataSet()->Character(1).Weight, 10);
    form.NextButtonClick();
    form.Mismatch1Click();
    EXPECT_EQ(form.counts()->Bins, (std::vector<int64_t>{4, 0, 0, 6}));
    form.NextButtonClick();
    form.Characters1Click();
    form.InactiveListClick(0);
    EXPECT_TRUE(form.inactiveEntries().isEmpty());
}

TEST_F(MismatchForm, SavesTheChartWithItsMeanAsBitmap)
{
    platform::Recorder recorder;
    TMismatch_Menue form(QSize(1024, 768));
    recorder.fileNames.push_back(dir.file("small.rdf"));
    form.Open1Click();
    form.Mismatch1Click();
    recorder.fileNames.push_back(dir.file("chart"));
    form.SaveButtonClick();
    EXPECT_EQ(recorder.dialogs.back().filter, "Bitmap (*.bmp)|*.bmp");
    QImage saved(QString::fromStdString(dir.file("chart.bmp")));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), 801);
    EXPECT_EQ(saved.height(), 641);
    // The axes: black at (70, 300), white well left of them.
    EXPECT_EQ(saved.pixel(70, 300) & 0xFFFFFF, 0u);
    EXPECT_EQ(saved.pixel(40, 300) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(MismatchForm, ReadingErrorClosesTheForm)
{
    WriteFileBytes(dir.file("bad.rdf"), "not a data file\r\n");
    platform::Recorder recorder;
    TMismatch_Menue form(QSize(1024, 768));
    form.show();
    recorder.fileNames.push_back(dir.file("bad.rdf"));
    form.Open1Click();
    EXPECT_FALSE(recorder.messages.empty());
    EXPECT_EQ(form.dataSet(), nullptr);
    EXPECT_FALSE(form.isVisible());
}
