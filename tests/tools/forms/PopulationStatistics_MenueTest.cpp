// The population statistics window: the command line's figures, copied and exported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSpinBox>
#include <QTableWidget>

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "shell/forms/TraitColumnsDlg.h"
#include "tools/forms/PopulationStatistics_Menue.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class PopulationStatisticsForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        WriteFileBytes(dir.file("set.rdf"), ReadFileBytes(FixturePath("tools/popstats.rdf")));
        WriteFileBytes(dir.file("groups.csv"), ReadFileBytes(FixturePath("tools/popstats_traits.csv")));
    }
    TempDir dir;
};

}  // namespace

TEST_F(PopulationStatisticsForm, ShowsTheFiguresOfTheCommandLine)
{
    // A real set with a traits table: the window's table is the command line's output.
    platform::Recorder recorder;
    TPopulationStatistics_Menue form(QSize(1024, 768));
    form.permutationsBox()->setValue(199);
    form.seedBox()->setValue(3);
    recorder.fileNames = {dir.file("set.rdf"), dir.file("groups.csv")};
    form.OpenDataClick();
    form.OpenTraitsClick();
    ASSERT_FALSE(form.rows().empty());
    EXPECT_TRUE(recorder.messages.empty()) << recorder.lastMessage();

    const CommandResult cli = RunCommand(Quoted(CliPath()) + " popstats " + Quoted(dir.file("set.rdf")) + " --traits " +
                                         Quoted(dir.file("groups.csv")) + " --permutations 199 --seed 3");
    ASSERT_EQ(cli.status, 0) << cli.err;
    std::string shown;
    QTableWidget* table = form.table();
    ASSERT_EQ(table->rowCount(), static_cast<int>(form.rows().size()));
    for (int r = 0; r < table->rowCount(); ++r)
        shown += table->item(r, 0)->text().toStdString() + ": " + table->item(r, 1)->text().toStdString() + "\n";
    EXPECT_EQ(shown, cli.out);
    EXPECT_NE(shown.find("Phi_ST: 0.71084337\n"), std::string::npos);

    // Removing the traits leaves the figures of the whole set only.
    form.RemoveTraitsClick();
    EXPECT_EQ(PopulationStatisticsText(form.rows()).find("Phi_ST"), std::string::npos);
    EXPECT_EQ(PopulationStatisticsText(form.rows()),
              RunCommand(Quoted(CliPath()) + " popstats " + Quoted(dir.file("set.rdf"))).out);
}

TEST_F(PopulationStatisticsForm, CopiesAndExportsAsTextAndCsv)
{
    platform::Recorder recorder;
    TPopulationStatistics_Menue form(QSize(1024, 768));
    recorder.fileNames = {dir.file("set.rdf")};
    form.OpenDataClick();
    const std::string text = PopulationStatisticsText(form.rows());

    form.CopyClick();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), text);

    // The save dialog is preset to the data file's name; the chosen name gets its extension.
    // (The recorder answers dialogs in order, so later answers are appended.)
    recorder.fileNames.push_back(dir.file("out"));
    recorder.fileNames.push_back(dir.file("table.csv"));
    form.ExportTextClick();
    form.ExportCsvClick();
    ASSERT_EQ(recorder.dialogs.size(), 3u);
    EXPECT_EQ(recorder.dialogs[1].initialName, dir.file("set.txt"));
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(dir.file("out.txt"), lines));
    EXPECT_EQ(lines.front(), "Sequences: 5");
    EXPECT_EQ(lines.size(), form.rows().size());
    const std::string csv = ReadFileBytes(dir.file("table.csv"));
    EXPECT_EQ(csv.substr(0, 35), "Statistic,Value\r\nSequences,5\r\nHaplo");
    EXPECT_NE(csv.find("\r\nTajima's D,0.95707418\r\n"), std::string::npos);

    // A name the extension changed onto an existing file is asked about; No keeps the file.
    WriteFileBytes(dir.file("old.txt"), "keep");
    recorder.fileNames.push_back(dir.file("old.dat"));
    recorder.answers = {false};
    form.ExportTextClick();
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(ReadFileBytes(dir.file("old.txt")), "keep");
}

TEST_F(PopulationStatisticsForm, RefusedFilesKeepWhatIsShown)
{
    platform::Recorder recorder;
    TPopulationStatistics_Menue form(QSize(1024, 768));
    recorder.fileNames = {dir.file("set.rdf")};
    form.OpenDataClick();
    const std::vector<PopulationStatisticsRow> before = form.rows();
    WriteFileBytes(dir.file("bad.csv"), "name,a,b\nt1,1\n");
    recorder.fileNames.push_back(dir.file("missing.rdf"));
    recorder.fileNames.push_back(dir.file("bad.csv"));
    form.OpenDataClick();
    form.OpenTraitsClick();
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_NE(recorder.messages[1].find("The traits file"), std::string::npos) << recorder.messages[1];
    EXPECT_EQ(PopulationStatisticsText(form.rows()), PopulationStatisticsText(before));
}

TEST_F(PopulationStatisticsForm, GroupsByTheColumnChosenInAMetadataTable)
{
    WriteFileBytes(dir.file("genomes.fasta"), ReadFileBytes(FixturePath("data/nextstrain.fasta")));
    platform::Recorder recorder;
    TPopulationStatistics_Menue form(QSize(1024, 768));
    recorder.fileNames = {dir.file("genomes.fasta"), FixturePath("data/metadata.tsv")};
    form.OpenDataClick();
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = qobject_cast<TTraitColumnsDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            // No colour ramp for statistics: dates come only by period.
            EXPECT_EQ(dialog->DatesCombo->findText("Dates: colour ramp by median date"), -1);
            EXPECT_EQ(dialog->KeyCombo->currentText(), "strain");
            dialog->ColumnCombo->setCurrentIndex(dialog->ColumnCombo->findText("country"));
            EXPECT_EQ(dialog->DatesCombo->currentIndex(), 0);  // countries are no dates
            dialog->accept();
        }});
        form.OpenTraitsClick();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    const CommandResult cli =
        RunCommand(Quoted(CliPath()) + " popstats " + Quoted(dir.file("genomes.fasta")) + " --traits " +
                   Quoted(FixturePath("data/metadata.tsv")) + " --key strain --column country --yes");
    ASSERT_EQ(cli.status, 0) << cli.err;
    EXPECT_EQ(PopulationStatisticsText(form.rows()), cli.out);
    EXPECT_NE(cli.out.find("Group United Kingdom, sequences: 3"), std::string::npos);
}
