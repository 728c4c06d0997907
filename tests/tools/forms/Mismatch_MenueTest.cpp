#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCheckBox>
#include <QImage>
#include <QMenuBar>
#include <QPushButton>

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "tools/ToolsTestData.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "shell/Oberflaeche.h"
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
              "|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa|Amino acid data files (*.ami)|*.ami"
              "|Variant calls (*.vcf *.vcf.gz *.bcf)|*.vcf;*.vcf.gz;*.bcf|All files (*)|*");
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
    EXPECT_EQ(saved.width(), 800);
    EXPECT_EQ(saved.height(), 641);
    // The axes: black at (70, 300), white well left of them.
    EXPECT_EQ(saved.pixel(70, 300) & 0xFFFFFF, 0u);
    EXPECT_EQ(saved.pixel(40, 300) & 0xFFFFFF, 0xFFFFFFu);
    // What the form shows is what it saved.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), form.chartPicture());

    // The command line draws the same data into the very same file when asked for the form's chart.
    const CommandResult r = RunCommand("'" + CliPath() + "' mismatch '" + dir.file("small.rdf") + "' --plain -o '" +
                                       dir.file("cli.bmp") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(dir.file("cli.bmp")), ReadFileBytes(dir.file("chart.bmp")));
}

TEST_F(MismatchForm, ChartFitsThePictureOnALargerScreen)
{
    // 1280x1024: the form grows by 1.25 in both directions, so must the chart.
    platform::Recorder recorder;
    const int savedWidth = ChartBaseWidth, savedHeight = ChartBaseHeight;
    ComputeChartBase(1280, 1024, ChartBaseWidth, ChartBaseHeight);
    TMismatch_Menue form(QSize(1280, 1024));
    form.show();
    QCoreApplication::processEvents();
    recorder.fileNames.push_back(dir.file("small.rdf"));
    form.Open1Click();
    form.Mismatch1Click();
    const QImage chart = form.chartPicture();
    const QWidget* picture = form.findChild<QWidget*>("Picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(chart.size(), QSize(1000, 750 + 41));
    EXPECT_LE(chart.width(), picture->width());
    EXPECT_LE(chart.height(), picture->height());
    EXPECT_LT(picture->geometry().bottom(), form.centralWidget()->height());
    // The horizontal axis's caption "differences" (at H - 45) is drawn inside the picture.
    int ink = 0;
    for (int x = 1000 - 150; x < 1000 - 60; ++x)
        for (int y = 750 - 45; y < 750 - 30; ++y)
            ink += (chart.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
    EXPECT_GT(ink, 0);
    ChartBaseWidth = savedWidth;
    ChartBaseHeight = savedHeight;
}

TEST_F(MismatchForm, AminoAcidDataAreCounted)
{
    WriteFileBytes(dir.file("small.ami"), kSmallAmi);
    platform::Recorder recorder;
    TMismatch_Menue form(QSize(1024, 768));
    recorder.fileNames.push_back(dir.file("small.ami"));
    form.Open1Click();
    ASSERT_NE(form.dataSet(), nullptr);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_NE(recorder.dialogs.back().filter.find("|Amino acid data files (*.ami)|*.ami"), std::string::npos);
    form.Mismatch1Click();
    ASSERT_TRUE(form.counts().has_value());
    // Within a1: 1 pair; a1-a2: 2 differences, 2 pairs; a1-a3: 1, 2 pairs; a2-a3: 3, 1 pair.
    EXPECT_EQ(form.counts()->Bins, (std::vector<int64_t>{1, 2, 2, 1}));

    const CommandResult r = RunCommand("'" + CliPath() + "' mismatch '" + dir.file("small.ami") + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("0 1\n1 2\n2 2\n3 1\nMean: 1.500\n", 0), 0u) << r.out;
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

TEST_F(MismatchForm, ExpectedDistributionIsDrawnWhenAskedFor)
{
    platform::Recorder recorder;
    TMismatch_Menue form(QSize(1024, 768));
    recorder.fileNames.push_back(dir.file("small.rdf"));
    form.Open1Click();
    form.Mismatch1Click();
    auto* expected = form.findChild<QCheckBox*>("ExpectedBox");
    ASSERT_NE(expected, nullptr);
    EXPECT_FALSE(expected->isHidden());
    EXPECT_FALSE(expected->isChecked());  // the designed chart first
    const QImage designed = form.chartPicture();
    auto redPixels = [](const QImage& image) {
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return red;
    };
    EXPECT_EQ(redPixels(designed), 0);

    expected->setChecked(true);
    const QImage withExpected = form.chartPicture();
    EXPECT_GT(redPixels(withExpected), 100);
    // The command line draws the same chart by default.
    const CommandResult r = RunCommand("'" + CliPath() + "' mismatch '" + dir.file("small.rdf") + "' -o '" +
                                       dir.file("cli.png") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("cli.png"))).convertToFormat(QImage::Format_RGB32),
              withExpected.convertToFormat(QImage::Format_RGB32));

    expected->setChecked(false);
    EXPECT_EQ(form.chartPicture(), designed);
    form.NextButtonClick();
    EXPECT_TRUE(expected->isHidden());
}
