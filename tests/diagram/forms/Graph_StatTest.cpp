#include "diagram/forms/Graph_Stat.h"
#include "diagram/forms/Tax_info.h"

#include "common/TestSupport.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/LayoutSession.h"
#include "diagram/TaxonInformation.h"
#include "diagram/forms/DialogTestSupport.h"
#include "platform/Platform.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class StatisticsWindows : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }

    static QString Text(QWidget& window, const char* name)
    {
        auto* label = window.findChild<QLabel*>(name);
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    static QStringList Lines(QListWidget* list)
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
};

// A square of taxa with two mutations hanging off it: three of the square's four mutations make
// a shortest tree.
TDrawNetwork_Diagramm SquareWithBranch()
{
    TDrawNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0, 2), MakeNode("B", 0, 0, 1), MakeNode("C", 0, 0, 1), MakeNode("D", 0, 0, 1),
              MakeNode("E", 0, 0, 3)};
    d.Links = {MakeLink("A", "B", {"1"}, true), MakeLink("B", "C", {"2"}, true), MakeLink("C", "D", {"1"}, true),
               MakeLink("D", "A", {"2"}, true), MakeLink("D", "E", {"3", "1"})};
    d.TotalTaxa = 8;
    d.TotalHaplotypes = 5;
    return d;
}

TEST_F(StatisticsWindows, StatisticsShowTheFiguresAndGiveTheDrawingFormBackOnClose)
{
    platform::Recorder recorder;
    QWidget drawingForm;
    drawingForm.show();
    TGraph_Stat window(nullptr, QSize(1024, 768));
    EXPECT_EQ(window.windowTitle(), "Statistics");
    EXPECT_EQ(window.size(), QSize(707, 319));
    const TDrawNetwork_Diagramm d = SquareWithBranch();
    window.ShowFor(&drawingForm, &d);

    EXPECT_FALSE(drawingForm.isEnabled());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(Text(window, "LblTorsoMut"), "Estimated number of mutations of shortest tree within the torso:");
    EXPECT_EQ(Text(window, "LblSteinerMut"), "Estimated number of mutations of shortest tree: ");
    EXPECT_TRUE(window.findChild<QLabel*>("LblSteinerMut")->font().bold());
    EXPECT_EQ(Text(window, "Mutationen_ohne_Torso"), "    2");
    EXPECT_EQ(Text(window, "LblEstMutationsTorso"), "    3");
    EXPECT_EQ(Text(window, "LblEstMutations"), "    5");
    EXPECT_EQ(Text(window, "LblSteinerLength"), "n/a");
    EXPECT_EQ(Text(window, "Number_Taxa"), "    8");
    EXPECT_EQ(Text(window, "Active_taxa"), "    8");
    EXPECT_EQ(Text(window, "Number_Haplotypes"), "    5");
    EXPECT_EQ(Text(window, "Active_haplotypes"), "    5");
    auto* list = window.findChild<QListWidget*>("Character_mutations");
    EXPECT_EQ(Lines(list), QStringList({"1        :   3", "2        :   2", "3        :   1"}));

    window.findChild<QPushButton*>("ExitBtn")->click();
    EXPECT_TRUE(drawingForm.isEnabled());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(StatisticsWindows, SteinerResultsSwitchTheWording)
{
    TDrawNetwork_Diagramm d = SquareWithBranch();
    d.SteinerTrees = {{1, 2, 3, 5}};
    d.SteinerTreeCount = 1;
    d.SteinerLength = 17;
    d.TotalTaxa = 0;
    TGraph_Stat window(nullptr, QSize(1024, 768));
    window.ShowFor(nullptr, &d);
    EXPECT_EQ(Text(window, "LblTorsoMut"), "Number of mutations of steiner tree within the torso:");
    EXPECT_EQ(Text(window, "LblSteinerMut"), "Number of mutations of steiner tree: ");
    EXPECT_EQ(Text(window, "LblEstMutationsTorso"), "    3");
    EXPECT_EQ(Text(window, "LblSteinerLength"), "17");
    EXPECT_EQ(Text(window, "Number_Taxa"), "?");
    window.close();

    // Without a diagram nothing is computed and nothing can be exported.
    window.ShowFor(nullptr, nullptr);
    EXPECT_EQ(Text(window, "LblEstMutations"), "");
    EXPECT_FALSE(window.findChild<QPushButton*>("ExportBtn")->isEnabled());
    window.close();
}

TEST_F(StatisticsWindows, ExportWritesWhatTheCommandLineWrites)
{
    TempDir dir;
    const std::string cliOut = dir.file("cli.sta");
    const CommandResult cli =
        RunCommand("'" + CliPath() + "' stats '" + FixturePath("diagram/small.dia") + "' -o '" + cliOut + "'");
    ASSERT_EQ(cli.status, 0) << cli.err;

    // The diagram as the drawing form holds it after opening the file.
    TDrawNetwork_Diagramm d;
    ASSERT_TRUE(d.LoadFromFile(FixturePath("diagram/small.dia")));
    ShowOriginalNetwork(d);
    platform::Recorder recorder;
    QWidget drawingForm;
    ShowStatistics(&drawingForm, &d);
    ASSERT_NE(Graph_Stat, nullptr);
    EXPECT_FALSE(drawingForm.isEnabled());

    // The name typed without its extension gets ".sta"; a file the added extension leads to is
    // replaced only when the user says so; cancelling the dialog writes nothing.
    WriteFileBytes(dir.file("keep.sta"), "mine");
    recorder.fileNames = {dir.file("window"), dir.file("keep.txt"), std::nullopt};
    recorder.answers = {false};
    Graph_Stat->findChild<QPushButton*>("ExportBtn")->click();
    ASSERT_EQ(recorder.dialogs.size(), 1u);
    EXPECT_EQ(recorder.dialogs[0].initialName, "Noname.sta");
    EXPECT_EQ(recorder.dialogs[0].filter, "Tessara statistics (*.sta)|*.sta");
    EXPECT_TRUE(recorder.dialogs[0].save);
    EXPECT_EQ(recorder.lastMessage(), "Statistics have been saved successfully.");
    EXPECT_EQ(ReadFileBytes(dir.file("window.sta")), ReadFileBytes(cliOut));

    Graph_Stat->findChild<QPushButton*>("ExportBtn")->click();
    Graph_Stat->findChild<QPushButton*>("ExportBtn")->click();
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, "The file " + dir.file("keep.sta") + " already exists. Do you want to replace it?");
    EXPECT_EQ(ReadFileBytes(dir.file("keep.sta")), "mine");
    EXPECT_EQ(recorder.dialogs.size(), 3u);

    Graph_Stat->close();
    EXPECT_TRUE(drawingForm.isEnabled());
    delete Graph_Stat;
    Graph_Stat = nullptr;
}

TEST_F(StatisticsWindows, TaxonInformationListsTheNodeAtItsPlace)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("1", 40, 50, 5), MakeNode("2", 0, 0, 1)};
    d.Taxa[0].DisplayName = "Sample";
    d.Taxa[0].Info[1] = {"Geography", "Iceland"};
    d.Taxa[1].DisplayName = "Other";
    d.Taxa[1].Info[2] = {"Haplogroup", "U5"};
    d.EquivalentTaxa = {{"1", "2"}, {"1", "gone"}};
    int left = 0, top = 0;
    TaxonInformationPosition(d, 1, left, top);

    QWidget drawingForm;
    TTax_info window(nullptr, QSize(1024, 768));
    EXPECT_EQ(window.windowTitle(), "Taxon information");
    EXPECT_EQ(window.size(), QSize(466, 193));
    window.ShowFor(&drawingForm, TaxonInformationLines(d, 1), left, top);
    EXPECT_FALSE(drawingForm.isEnabled());
    EXPECT_EQ(window.pos(), QPoint(left, top));
    EXPECT_EQ(Lines(window.TaxInfoBox()),
              QStringList({"Information about taxon Sample:", "Geography: Iceland", "Total frequency:   5",
                           "_____________________________", "Taxon included: Other", "Haplogroup: U5", "",
                           "Taxon included: gone", ""}));
    EXPECT_EQ(window.TaxInfoBox()->selectionMode(), QAbstractItemView::ExtendedSelection);

    window.close();
    EXPECT_TRUE(drawingForm.isEnabled());
    EXPECT_EQ(window.TaxInfoBox()->count(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(StatisticsWindows, BothWindowsFollowTheScreenScaling)
{
    TGraph_Stat statistics(nullptr, QSize(1280, 1024));
    EXPECT_EQ(statistics.size(), QSize(1280 * 707 / 1024, 1024 * 319 / 768));
    TTax_info information(nullptr, QSize(800, 600));
    EXPECT_EQ(information.size(), QSize(800 * 466 / 1024, 600 * 193 / 768));
}

}  // namespace
