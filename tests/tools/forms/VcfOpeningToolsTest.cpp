// The mismatch and population statistics forms ask for the region and samples of a VCF before
// they translate it.
#include "tools/forms/Mismatch_Menue.h"
#include "tools/forms/PopulationStatistics_Menue.h"

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "shell/forms/VcfSelectionDlg.h"

#include <QComboBox>

#include <gtest/gtest.h>

TEST(VcfOpeningTools, TheFormsAskAndTakeTheSelection)
{
    EnsureApplication();
    TempDir dir;
    const std::string vcf = dir.file("study.vcf");
    WriteFileBytes(vcf, ReadFileBytes(DataPath("modern/phased_diploid.vcf")));
    TMismatch_Menue mismatch(QSize(1024, 768));
    TPopulationStatistics_Menue statistics(QSize(1024, 768));
    const struct {
        const char* form;
        std::function<void()> open;
    } forms[] = {{"mismatch", [&] { mismatch.Open1Click(); }}, {"statistics", [&] { statistics.OpenDataClick(); }}};
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        // Cancelled: nothing translated.
        {
            platform::Recorder recorder;
            recorder.fileNames = {vcf};
            ModalDriver driver({[](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }});
            f.open();
            EXPECT_EQ(driver.actionsRun(), 1u);
            EXPECT_FALSE(FileExists(dir.file("study.rdf")));
        }
        // A region without sites: refused with its reason.
        {
            platform::Recorder recorder;
            recorder.fileNames = {vcf};
            ModalDriver driver({[](QWidget* modal) {
                auto* dialog = qobject_cast<TVcfSelectionDlg*>(modal);
                ASSERT_NE(dialog, nullptr);
                dialog->RegionCombo->setEditText("scaffold_9");
                dialog->OKBtnClick();
            }});
            f.open();
            ASSERT_FALSE(recorder.messages.empty());
            EXPECT_NE(recorder.messages[0].find("no SNV of the file lies in the region scaffold_9"), std::string::npos)
                << recorder.messages[0];
        }
    }
}
