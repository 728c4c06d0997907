// The minimum-spanning-network and statistical-parsimony forms driven as a user drives them:
// their result files equal the command line's, and closing them mid-calculation writes nothing.
#include "calc/forms/MJ_Menue.h"
#include "calc/forms/MSN_Menue.h"
#include "calc/forms/RM_Menue.h"
#include "calc/forms/Star_Menue.h"
#include "calc/forms/TCS_Menue.h"
#include "calc/forms/FormTestSupport.h"
#include "calc/ResultFile.h"
#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct Setting {
    const char* name;
    std::function<NetworkMethodForm*()> newForm;
    std::function<void(NetworkMethodForm&)> setUp;
    const char* cliArguments;
};

}  // namespace

TEST(NetworkMethodForms, CalculateAndSaveWhatTheCommandLineWrites)
{
    EnsureApplication();
    const Setting settings[] = {
        {"msn epsilon 10", [] { return new TMSN_Menue(QSize(1024, 768)); },
         [](NetworkMethodForm& f) {
             auto& msn = static_cast<TMSN_Menue&>(f);
             msn.ChangeEpsilon1()->trigger();
             EXPECT_TRUE(msn.parameterBox()->isVisible());
             msn.EpsilonSpin()->setValue(10);
             msn.Param_ok_button()->click();
             EXPECT_EQ(msn.ChangeEpsilon1()->text(), "Change E&psilon (currently  10)");
         },
         "msn --epsilon 10"},
        {"tcs 90% limit", [] { return new TTCS_Menue(QSize(1024, 768)); },
         [](NetworkMethodForm& f) {
             auto& tcs = static_cast<TTCS_Menue&>(f);
             EXPECT_EQ(tcs.ChangeLimit1()->text(), "Change connection &limit (currently 95%)");
             tcs.ChangeLimit1()->trigger();
             tcs.ProbabilitySpin()->setValue(90);
             tcs.Param_ok_button()->click();
             EXPECT_EQ(tcs.ChangeLimit1()->text(), "Change connection &limit (currently 90%)");
             EXPECT_EQ(tcs.Limited1()->text(), "&Stop at the connection limit: no");
             tcs.Limited1()->trigger();
             EXPECT_EQ(tcs.Limited1()->text(), "&Stop at the connection limit: yes");
         },
         "tcs --probability 0.9"},
        {"tcs 5 steps", [] { return new TTCS_Menue(QSize(1024, 768)); },
         [](NetworkMethodForm& f) {
             auto& tcs = static_cast<TTCS_Menue&>(f);
             tcs.ChangeLimit1()->trigger();
             tcs.StepsSpin()->setValue(5);
             tcs.Param_ok_button()->click();
             EXPECT_EQ(tcs.ChangeLimit1()->text(), "Change connection &limit (currently 5 steps)");
             tcs.Limited1()->trigger();
         },
         "tcs --steps 5"},
        {"tcs joined", [] { return new TTCS_Menue(QSize(1024, 768)); }, [](NetworkMethodForm&) {}, "tcs"},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        TempDir dir;
        const std::string input = DataPath("real/usflu_H3N2_HA.rdf");
        RunCli(std::string(setting.cliArguments) + " " + Quoted(input) + " -o " + Quoted(dir.file("cli.out")));

        platform::Recorder recorder;
        recorder.fileNames = {input, dir.file("form")};
        QPointer<NetworkMethodForm> form = setting.newForm();
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());
        form->Open1()->trigger();
        ASSERT_NE(form->dataSet(), nullptr);
        setting.setUp(*form);
        int pumps = 0, withResults = 0;
        platform::CurrentHandlers().processMessages = [&] {
            ++pumps;
            withResults += form->GroupBox1()->isVisible() && !form->Calculatenetwork1()->isEnabled();
        };
        LastPumpTime = Now();
        form->Calculatenetwork1()->trigger();
        ASSERT_EQ(recorder.dialogs.size(), 2u);
        EXPECT_EQ(recorder.dialogs[1].initialName, input.substr(0, input.size() - 3) + "out");
        EXPECT_EQ(ReadFileBytes(dir.file("form.out")), ReadFileBytes(dir.file("cli.out")));
        EXPECT_GT(pumps, 0);
        EXPECT_EQ(withResults, pumps);
        ProcessDeferredDeletes();
        EXPECT_TRUE(form.isNull()) << "the form closes after saving";
    }
}

TEST(NetworkMethodForms, ClosingDuringTheCalculationStopsItWithoutAFile)
{
    EnsureApplication();
    for (int method = 0; method < 2; ++method) {
        SCOPED_TRACE(method);
        TempDir dir;
        platform::Recorder recorder;
        recorder.fileNames = {DataPath("real/usflu_H3N2_HA.rdf"), dir.file("never.out")};
        QPointer<NetworkMethodForm> form = method == 0 ? static_cast<NetworkMethodForm*>(new TMSN_Menue(QSize(1024, 768)))
                                                       : new TTCS_Menue(QSize(1024, 768));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        form->Open1()->trigger();
        int pumps = 0;
        platform::CurrentHandlers().processMessages = [&] {
            if (++pumps == 1)
                form->close();
        };
        LastPumpTime = Now();
        form->Calculatenetwork1()->trigger();
        EXPECT_EQ(pumps, 1);
        EXPECT_EQ(recorder.dialogs.size(), 1u);
        ProcessDeferredDeletes();
        EXPECT_TRUE(form.isNull());
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.out")));
    }
}

TEST(CalculationOpenDialogs, OfferFastaAndAllFilesAfterTheirOwnKinds)
{
    // The first entry stays the dialog's default; FASTA and any file can be chosen too.
    for (const char* filter : {kMedianJoiningOpenFilter, kReducedMedianOpenFilter, kStarContractionOpenFilter}) {
        const std::string f = filter;
        SCOPED_TRACE(f);
        EXPECT_EQ(f.rfind("DNA data file", 0), 0u);
        EXPECT_NE(f.find("|FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa|"), std::string::npos);
        EXPECT_EQ(f.substr(f.size() - 16), "|All files (*)|*");
    }
}
