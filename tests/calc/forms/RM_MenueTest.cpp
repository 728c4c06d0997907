// The reduced-median form driven as a user drives it. Its split data file and result file must
// equal the command line's for the same input and parameters.
#include "calc/forms/RM_Menue.h"

#include "calc/CalcTestData.h"
#include "calc/ResultFile.h"
#include "calc/forms/FormTestSupport.h"
#include "common/GuiTestSupport.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

class RMForm : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    QPointer<TRM_Menue> NewForm()
    {
        auto* form = new TRM_Menue(QSize(1024, 768));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return form;
    }

    static bool Closed(QPointer<TRM_Menue>& form)
    {
        ProcessDeferredDeletes();
        return form.isNull();
    }

    static void TypeThreshold(TRM_Menue& form, const char* text)
    {
        form.ThresholdEdit()->setText(text);
        form.ThresholdEdit()->setModified(true);
        form.Threshold_ok_button()->click();
    }
};

bool MenusOff(TRM_Menue& f)
{
    return !f.fileMenu()->menuAction()->isEnabled() && !f.parametersMenu()->menuAction()->isEnabled() &&
           !f.Calculation1()->isEnabled() && !f.helpMenu()->menuAction()->isEnabled() && !f.Exit1()->isEnabled();
}

}  // namespace

TEST_F(RMForm, CalculatesAndSavesWhatTheCommandLineWrites)
{
    struct Setting {
        const char* input;
        bool frequencyCriterion;
        const char* threshold;
        const char* cliOptions;
    };
    for (const Setting& s : {Setting{"real/woodmouse_cytb_binary.rdf", false, "3", "--threshold 3"},
                             Setting{"sim/sim_small_binary.rdf", true, nullptr, "--frequency-criterion"}}) {
        SCOPED_TRACE(s.input);
        TempDir dir;
        const std::string input = DataPath(s.input);
        RunCli("rm " + Quoted(input) + " -o " + Quoted(dir.file("cli.out")) + " --rmf " + Quoted(dir.file("cli.rmf")) +
               " " + s.cliOptions);

        platform::Recorder recorder;
        recorder.fileNames = {input, dir.file("form.rmf"), dir.file("form")};
        QPointer<TRM_Menue> form = NewForm();
        form->Open1()->trigger();
        EXPECT_EQ(form->Change_Threshold()->text(), "Change reduction &threshold (currently 2)");
        if (s.threshold) {
            form->Change_Threshold()->trigger();
            EXPECT_EQ(form->ThresholdEdit()->text(), "2.00");
            TypeThreshold(*form, s.threshold);
            EXPECT_EQ(form->Change_Threshold()->text(), "Change reduction &threshold (currently 3.00)");
        }
        if (s.frequencyCriterion) {
            form->Frequency_criterion()->trigger();
            EXPECT_EQ(form->Frequency_criterion()->text(), "F&requency>1 criterion: active");
        }

        std::set<std::string> shown;
        int pumps = 0, pumpsWithMenusOff = 0;
        platform::CurrentHandlers().processMessages = [&] {
            ++pumps;
            if (MenusOff(*form) && form->SplitResults()->isVisible())
                ++pumpsWithMenusOff;
            shown.insert(form->SplitRounds()->text().toStdString() + "|" + form->MedianBox()->title().toStdString() +
                         "|" + form->LblMedians()->text().toStdString());
            form->Calculation1Click();  // a second start is refused
        };
        LastPumpTime = Now();
        form->Calculation1()->trigger();

        ASSERT_EQ(recorder.dialogs.size(), 3u);
        const std::string stem = input.substr(0, input.size() - 3);
        EXPECT_EQ(recorder.dialogs[1].initialName, stem + "rmf");
        EXPECT_EQ(recorder.dialogs[1].filterIndex, 2);
        EXPECT_EQ(recorder.dialogs[2].initialName, stem + "out");
        EXPECT_EQ(recorder.dialogs[2].filterIndex, 1);
        for (size_t k : {1, 2}) {
            EXPECT_TRUE(recorder.dialogs[k].save);
            EXPECT_EQ(recorder.dialogs[k].filter,
                      "Tessara output files (*.out)|*.out|Red. median output files (*.rmf)|*.rmf");
        }
        EXPECT_EQ(ReadFileBytes(dir.file("form.rmf")), ReadFileBytes(dir.file("cli.rmf")));
        EXPECT_EQ(ReadFileBytes(dir.file("form.out")), ReadFileBytes(dir.file("cli.out")));
        EXPECT_EQ(recorder.lastMessage(), ResultFileSavedMessage);
        EXPECT_GT(pumps, 3);
        EXPECT_EQ(pumpsWithMenusOff, pumps);
        EXPECT_GT(shown.size(), 2u);
        bool finalLinksShown = false;
        for (const auto& text : shown)
            finalLinksShown |= text.find("|Calculation of final links|Links generated so far: ") != std::string::npos;
        EXPECT_TRUE(finalLinksShown);
        EXPECT_TRUE(Closed(form));
    }
}

TEST_F(RMForm, ThresholdBoxAndLinkChoice)
{
    TempDir dir;
    platform::Recorder recorder;
    const std::string input = DataPath("real/woodmouse_cytb_binary.rdf");
    recorder.fileNames = {input, dir.file("split.rmf")};
    QPointer<TRM_Menue> form = NewForm();
    EXPECT_EQ(form->Frequency_criterion()->text(), "F&requency >1 criterion: inactive");
    EXPECT_FALSE(form->parametersMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(form->Calculation1()->isEnabled());
    form->Open1()->trigger();
    EXPECT_EQ(recorder.dialogs.at(0).filter, kReducedMedianOpenFilter);
    EXPECT_TRUE(form->Calculation1()->isEnabled());
    EXPECT_EQ(form->Frequency_criterion()->text(), "F&requency>1 criterion: inactive");

    form->Change_ThresholdClick();
    EXPECT_TRUE(form->ThresholdBox()->isVisible());
    EXPECT_EQ(form->ThresholdBox()->title(), "Threshold");
    EXPECT_FALSE(form->Calculation1()->isEnabled());
    // Not a number: refused with a message, r stays.
    TypeThreshold(*form, "two");
    EXPECT_FALSE(recorder.messages.empty());
    EXPECT_EQ(form->calculation().ReductionThreshold, 2.0);
    EXPECT_EQ(form->Change_Threshold()->text(), "Change reduction &threshold (currently 2.00)");
    EXPECT_TRUE(form->Calculation1()->isEnabled());

    // Without the list of links only the split data file is written.
    form->Change_ThresholdClick();
    form->ChkGenerateLinks()->setChecked(false);
    TypeThreshold(*form, "2.5");
    EXPECT_EQ(form->calculation().ReductionThreshold, 2.5);
    EXPECT_FALSE(form->calculation().GenerateLinks);
    form->Calculation1()->trigger();
    EXPECT_EQ(recorder.dialogs.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir.file("split.rmf")));
    EXPECT_FALSE(form->MedianBox()->isVisible());
    EXPECT_TRUE(Closed(form));
}

TEST_F(RMForm, RefusalsAndCancelledDialogs)
{
    TempDir dir;
    // Nucleotide data that cannot be binarised: both messages, and the form closes.
    {
        platform::Recorder recorder;
        recorder.fileNames = {DataPath("real/woodmouse_cytb.rdf")};
        QPointer<TRM_Menue> form = NewForm();
        form->Open1()->trigger();
        EXPECT_EQ(recorder.lastMessage(), AutomaticBinarisationFailedMessage);
        EXPECT_TRUE(Closed(form));
    }
    // Fewer than three distinct sequences: the message, no dialog, the form closes.
    {
        platform::Recorder recorder;
        recorder.fileNames = {WriteTestRdf(dir, "two.rdf", {{"a", "0101"}, {"b", "0101"}, {"c", "1100"}})};
        QPointer<TRM_Menue> form = NewForm();
        form->Open1()->trigger();
        form->Calculation1()->trigger();
        EXPECT_EQ(recorder.messages,
                  std::vector<std::string>{"This file contains less than 3 different sequences. Return to Data Entry "
                                           "and add further sequences."});
        EXPECT_EQ(recorder.dialogs.size(), 1u);
        EXPECT_TRUE(Closed(form));
    }
    // A cancelled ".rmf" dialog still offers the network; a cancelled ".out" dialog writes nothing.
    {
        platform::Recorder recorder;
        recorder.fileNames = {DataPath("real/woodmouse_cytb_binary.rdf"), std::nullopt, std::nullopt};
        QPointer<TRM_Menue> form = NewForm();
        form->Open1()->trigger();
        form->Calculation1()->trigger();
        EXPECT_EQ(recorder.dialogs.size(), 3u);
        EXPECT_EQ(std::count(recorder.messages.begin(), recorder.messages.end(), ResultFileSavedMessage), 0);
        EXPECT_TRUE(Closed(form));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("two.out")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("two.rmf")));
}

TEST_F(RMForm, WeightingBoxShowsTheWeightTheDataSetKept)
{
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("real/woodmouse_cytb_binary.rdf")};
    QPointer<TRM_Menue> form = NewForm();
    form->Open1()->trigger();
    form->weighting1()->trigger();
    WeightingBox* box = form->weightingBox();
    ASSERT_TRUE(box->isVisible());
    const std::string first = box->list()->item(0)->text().toStdString();
    EXPECT_EQ(first.substr(first.size() - 5), ":  10");
    recorder.messages.clear();
    for (const char* text : {"7", "120", "x"}) {
        box->list()->setCurrentRow(0);
        box->ListBox2Click();
        box->edit()->setText(text);
        box->Edit1Exit();
    }
    // The accepted 7 stays; the refused 120 and "x" each showed a message.
    const std::string line = box->list()->item(0)->text().toStdString();
    EXPECT_EQ(line.substr(line.size() - 3), ": 7");
    EXPECT_EQ(recorder.messages.size(), 2u);
    box->okButton()->click();
    EXPECT_TRUE(form->Calculation1()->isEnabled());
    form->close();
}

TEST_F(RMForm, ClosingDuringTheCalculationStopsIt)
{
    TempDir dir;
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("sim/sim_small_binary.rdf"), dir.file("a.rmf"), dir.file("a.out")};
    QPointer<TRM_Menue> form = NewForm();
    form->Open1()->trigger();
    int pumps = 0;
    platform::CurrentHandlers().processMessages = [&] {
        if (++pumps == 2)
            form->close();
    };
    LastPumpTime = Now();
    form->Calculation1()->trigger();
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(recorder.dialogs.size(), 1u);
    EXPECT_TRUE(Closed(form));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(RMForm, EveryMenuItemIsReachedByItsAccessKeys)
{
    platform::Recorder recorder;
    UrlCatcher catcher;
    ExpectEveryItemReachedByAccessKeys(
        [&]() -> QMainWindow* {
            recorder.fileNames.push_back(DataPath("real/woodmouse_cytb_binary.rdf"));
            QPointer<TRM_Menue> form = NewForm();
            form->Open1Click();
            return form;
        },
        8);
    EXPECT_EQ(catcher.opened, QStringList{kReducedMedianLiteraturePage});
    EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(), kReducedMedianHelpText),
              recorder.messages.end());
}
