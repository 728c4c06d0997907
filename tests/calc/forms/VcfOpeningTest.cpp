// A form opening a VCF asks for its region and samples first, as --region and --samples
// choose them on the command line.
#include "calc/forms/MJ_Menue.h"
#include "calc/forms/MSN_Menue.h"
#include "calc/forms/RM_Menue.h"
#include "calc/forms/Star_Menue.h"
#include "calc/forms/TCS_Menue.h"

#include "calc/forms/FormTestSupport.h"
#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "shell/forms/VcfSelectionDlg.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Region and the first ten samples chosen in the dialog.
void chooseRegionAndTenSamples(QWidget* modal, const char* region)
{
    // A failed ASSERT returns from this helper alone, not from the calling test. The dialog then
    // stays open until ModalDriver rejects it as a stray, and the test goes on to its own checks.
    auto* dialog = qobject_cast<TVcfSelectionDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->RegionCombo->itemText(1), "scaffold_1");  // from the header's contig line
    // Thirty entries also guarantee that item(k) below is not null, since QListWidget::item gives
    // null for a row out of range.
    ASSERT_EQ(dialog->SampleList->count(), 30);
    // The text is typed in rather than picked from the list, so a part of a contig such as
    // "scaffold_1:1-1000" can be given too.
    dialog->RegionCombo->setEditText(region);
    // All ticks are cleared first, so exactly rows 0 to 9 are chosen whatever state the dialog was
    // in before.
    dialog->SetAllSamples(false);
    for (int k = 0; k < 10; ++k)
        dialog->SampleList->item(k)->setCheckState(Qt::Checked);
    dialog->OKBtnClick();
}

}  // namespace

// One form goes through three attempts in turn: cancelled, refused for its region, and accepted.
// The first two must leave dataSet() null, so the data compared at the end can only come from the
// third. The command line then converts the same file with the same region and samples, and both
// results are compared name by name and state by state.
TEST(VcfOpening, TheFormsChooseRegionAndSamplesAsTheCommandLineDoes)
{
    EnsureApplication();
    TempDir dir;
    const std::string vcf = dir.file("study.vcf");
    WriteFileBytes(vcf, ReadFileBytes(DataPath("modern/phased_diploid.vcf")));
    auto* form = new TMJ_Menue(QSize(1024, 768));
    // The guard turns null as soon as the form is destroyed, so the test can notice a form that
    // went away during a failed opening.
    QPointer<TMJ_Menue> guard(form);
    form->show();

    // Cancelled: nothing opened, nothing translated.
    {
        platform::Recorder recorder;
        recorder.fileNames = {vcf};
        // The driver must exist before trigger(), which does not come back until the modal dialog
        // is closed; the driver's timer acts on the dialog in the meantime.
        ModalDriver driver({[](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }});
        form->Open1()->trigger();
        // Without this count the two checks below would also pass if the action had done nothing
        // at all.
        EXPECT_EQ(driver.actionsRun(), 1u);
        EXPECT_EQ(form->dataSet(), nullptr);
        EXPECT_FALSE(FileExists(dir.file("study.rdf")));
    }
    // A region without sites: its reason; the form stays without data.
    {
        platform::Recorder recorder;
        recorder.fileNames = {vcf};
        ModalDriver driver({[](QWidget* modal) { chooseRegionAndTenSamples(modal, "scaffold_2"); }});
        form->Open1()->trigger();
        ASSERT_FALSE(guard.isNull());
        EXPECT_EQ(form->dataSet(), nullptr);
        // The count is asserted, not just expected, because messages[0] is read next.
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_NE(recorder.messages[0].find("no SNV of the file lies in the region scaffold_2"), std::string::npos);
    }
    // OK with no sample ticked is refused in the dialog, which stays open until one is.
    {
        platform::Recorder recorder;
        recorder.fileNames = {vcf};
        // The recorder is declared before the driver and so outlives it, which keeps the captured
        // reference valid.
        ModalDriver driver({[&recorder](QWidget* modal) {
            auto* dialog = qobject_cast<TVcfSelectionDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->SetAllSamples(false);
            dialog->OKBtnClick();
            EXPECT_EQ(recorder.messages, std::vector<std::string>{"Please choose at least one sample."});
            EXPECT_TRUE(dialog->isVisible());
            // The second try belongs to the same action: the driver gives its next action to the
            // next modal widget, not to one that stayed open.
            chooseRegionAndTenSamples(modal, "scaffold_1:1-1000");
        }});
        form->Open1()->trigger();
    }
    ASSERT_NE(form->dataSet(), nullptr);
    // The same data as the command line's selection.
    WriteFileBytes(dir.file("ten.txt"), "ind01\nind02\nind03\nind04\nind05\nind06\nind07\nind08\nind09\nind10\n");
    const CommandResult converted = RunCommand("'" + CliPath() + "' convert '" + vcf + "' --region scaffold_1:1-1000 " +
                                               "--samples '" + dir.file("ten.txt") + "' -o '" + dir.file("cli.rdf") + "'");
    ASSERT_EQ(converted.status, 0) << converted.err;
    Trdf_DataSet cli;
    cli.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    {
        platform::Recorder quiet;
        cli.ReadFromFile(dir.file("cli.rdf"), failed, "MJ", true);
    }
    ASSERT_FALSE(failed);
    const Trdf_DataSet& opened = *form->dataSet();
    // Ten diploid samples give two sequences each: 10 x 2 = 20.
    ASSERT_EQ(opened.Sequences.size(), 20u);
    // Equal counts are asserted first, so the loop below indexes both lists within range.
    ASSERT_EQ(opened.Characters.size(), cli.Characters.size());
    for (size_t k = 0; k < cli.Characters.size(); ++k)
        EXPECT_EQ(opened.Characters[k].Name, cli.Characters[k].Name);
    for (size_t k = 0; k < cli.Sequences.size(); ++k) {
        EXPECT_EQ(opened.Sequences[k].Name, cli.Sequences[k].Name);
        EXPECT_EQ(opened.Sequences[k].States, cli.Sequences[k].States);
    }
    form->close();
    // If closing has already destroyed the form, the guard holds null and the delete does nothing.
    delete guard.data();
}

// The dialog is built from a header summary alone; no study.vcf is written. The steps share one
// dialog, and the ticks set by the first load are what the later refused or cancelled loads must
// leave in place.
TEST(VcfOpening, TheDialogTicksTheSamplesOfAListFile)
{
    EnsureApplication();
    TempDir dir;
    VcfHeaderSummary header;
    header.Samples = {"ind01", "ind02", "ind03", "ind04", "ind05"};
    TVcfSelectionDlg dialog(dir.file("study.vcf"), header);
    // Names come back in the order of the dialog's rows, not of the list file: ind04 is listed
    // first there, yet ind02 leads the result.
    auto ticked = [&dialog] {
        std::vector<std::string> names;
        for (int k = 0; k < dialog.SampleList->count(); ++k)
            if (dialog.SampleList->item(k)->checkState() == Qt::Checked)
                names.push_back(dialog.SampleList->item(k)->text().toStdString());
        return names;
    };
    // Through the button: exactly the listed samples the file holds, the others named.
    const std::string list = dir.file("list.txt");
    // The comment and the blank line are passed over, the spaces around ind02 are trimmed and the
    // second ind04 is not counted again. That leaves four names: ind04, ind02, ghost and IND05,
    // the last unmatched because case counts.
    WriteFileBytes(list, "# wanted\n\nind04\n  ind02 \nghost\nind04\nIND05\n");
    {
        platform::Recorder recorder;
        recorder.fileNames = {list};
        // Found by its object name and clicked, so the button's connection is tested along with
        // the loading.
        auto* button = dialog.findChild<QPushButton*>("LoadListBtn");
        ASSERT_NE(button, nullptr);
        button->click();
        ASSERT_EQ(recorder.dialogs.size(), 1u);
        EXPECT_EQ(recorder.messages, std::vector<std::string>{
                                         "2 of the 4 samples in \"list.txt\" are not in the file and left out: ghost, IND05."});
    }
    EXPECT_EQ(ticked(), (std::vector<std::string>{"ind02", "ind04"}));
    EXPECT_EQ(dialog.Selection().Samples, (std::vector<std::string>{"ind02", "ind04"}));
    EXPECT_EQ(dialog.CountLabel->text(), "2 of 5 samples chosen");

    // A list naming none of them, or none at all, or no file: said, and the ticks stay.
    WriteFileBytes(dir.file("strangers.txt"), "ghost\nspirit\n");
    WriteFileBytes(dir.file("empty.txt"), "# none yet\n");
    const struct {
        std::string file;
        std::string message;
    } refused[] = {
        {dir.file("strangers.txt"),
         "None of the 2 samples in \"strangers.txt\" is in the file: ghost, spirit. The choice is unchanged."},
        {dir.file("empty.txt"), "The sample list cannot be loaded: the samples file \"" + dir.file("empty.txt") +
                                    "\" names no sample."},
        {dir.file("absent.txt"), "The sample list cannot be loaded: the samples file \"" + dir.file("absent.txt") +
                                     "\" cannot be opened."},
    };
    for (const auto& r : refused) {
        platform::Recorder recorder;
        // Called directly with a path, so no file dialog takes part here.
        dialog.LoadSampleList(r.file);
        EXPECT_EQ(recorder.messages, std::vector<std::string>{r.message});
        EXPECT_EQ(ticked(), (std::vector<std::string>{"ind02", "ind04"})) << r.file;
    }
    // Cancelled: nothing changes.
    {
        // With no fileNames set, the recorder answers the file dialog as a user who cancels it.
        platform::Recorder recorder;
        dialog.LoadListBtnClick();
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_EQ(ticked(), (std::vector<std::string>{"ind02", "ind04"}));
    }
}

// The other four forms, each cancelled at the dialog; the MJ form is covered by the first test.
// They share one folder, so a study.rdf written by one of them would show at once.
TEST(VcfOpening, EveryCalculationFormAsksBeforeItTranslates)
{
    EnsureApplication();
    TempDir dir;
    const std::string vcf = dir.file("study.vcf");
    WriteFileBytes(vcf, ReadFileBytes(DataPath("modern/phased_diploid.vcf")));
    TMSN_Menue msn(QSize(1024, 768));
    TTCS_Menue tcs(QSize(1024, 768));
    TRM_Menue rm(QSize(1024, 768));
    TStar_Menue sc(QSize(1024, 768));
    const struct {
        const char* form;
        QAction* open;
    } forms[] = {{"MSN", msn.Open1()}, {"TCS", tcs.Open1()}, {"RM", rm.Open1()}, {"SC", sc.File1()}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        platform::Recorder recorder;
        recorder.fileNames = {vcf};
        ModalDriver driver({[](QWidget* modal) {
            // The type is checked before rejecting, so a different modal, such as a message box,
            // cannot pass for the selection dialog.
            ASSERT_NE(qobject_cast<TVcfSelectionDlg*>(modal), nullptr);
            static_cast<QDialog*>(modal)->reject();
        }});
        f.open->trigger();
        EXPECT_EQ(driver.actionsRun(), 1u);
        EXPECT_FALSE(FileExists(dir.file("study.rdf")));
        EXPECT_TRUE(recorder.messages.empty());
    }
}
