// The median-joining form driven as a user drives it: menu actions, scripted dialogs and
// answers. Its result file must equal the command line's for the same input and parameters.
#include "calc/forms/MJ_Menue.h"

#include "calc/CalcTestData.h"
#include "calc/forms/FormTestSupport.h"
#include "common/GuiTestSupport.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

class MJForm : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // The form as the main menu opens it: it goes away when it closes.
    QPointer<TMJ_Menue> NewForm()
    {
        auto* form = new TMJ_Menue(QSize(1024, 768));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return form;
    }

    static bool Closed(QPointer<TMJ_Menue>& form)
    {
        ProcessDeferredDeletes();
        return form.isNull();
    }
};

struct Setting {
    const char* name;
    const char* input;
    std::function<void(TMJ_Menue&)> setUp;
    const char* cliOptions;
    std::vector<bool> answers;
};

}  // namespace

TEST_F(MJForm, CalculatesAndSavesWhatTheCommandLineWrites)
{
    const Setting settings[] = {
        {"weighted transversions, greedy FHP", "real/yfv.rdf",
         [](TMJ_Menue& f) {
             f.Weightingtransversionstransitions1()->trigger();
             f.TransversSpin()->setValue(3);
             f.TransitSpin()->setValue(2);
             f.Param_ok_button()->click();
             f.Criterion()->trigger();
             EXPECT_EQ(f.Criterion()->text(), "&Criterion: Greedy FHP");
         },
         "--transversion 3 --transition 2 --greedy-fhp", {}},
        {"epsilon 10", "real/woodmouse_cytb.rdf",
         [](TMJ_Menue& f) {
             f.ChangeEpsilon1()->trigger();
             f.EpsilonSpin()->setValue(10);
             f.Param_ok_button()->click();
             EXPECT_EQ(f.ChangeEpsilon1()->text(), "Change E&psilon (currently  10)");
         },
         "--epsilon 10", {}},
        {"epsilon below the smallest weight, kept", "real/yfv.rdf",
         [](TMJ_Menue& f) {
             f.ChangeEpsilon1()->trigger();
             f.EpsilonSpin()->setValue(5);
             f.Param_ok_button()->click();
         },
         "--epsilon 5 --no", {false}},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        TempDir dir;
        const std::string input = DataPath(setting.input);
        RunCli("mj " + Quoted(input) + " -o " + Quoted(dir.file("cli.out")) + " " + setting.cliOptions);

        platform::Recorder recorder;
        recorder.fileNames = {input, dir.file("form")};  // the form adds ".out"
        recorder.answers = setting.answers;
        QPointer<TMJ_Menue> form = NewForm();
        form->Open1()->trigger();
        ASSERT_NE(form->dataSet(), nullptr);
        setting.setUp(*form);

        // What the user sees at each pump of the message loop.
        std::set<std::string> shown;
        int pumps = 0, pumpsWithBoxAndMenusOff = 0;
        platform::CurrentHandlers().processMessages = [&] {
            ++pumps;
            if (form->GroupBox1()->isVisible() && !form->fileMenu()->menuAction()->isEnabled() &&
                !form->parametersMenu()->menuAction()->isEnabled() && !form->Calculatenetwork1()->isEnabled() &&
                !form->helpMenu()->menuAction()->isEnabled())
                ++pumpsWithBoxAndMenusOff;
            shown.insert(form->EditRound()->text().toStdString() + "|" + form->EditLinks()->text().toStdString() +
                         "|" + form->Editsequences()->text().toStdString() + "|" +
                         std::to_string(form->GaugeCalcFeas()->value()));
            // A second start while the first runs is refused.
            form->Calculatenetwork1Click();
        };
        LastPumpTime = Now();
        form->Calculatenetwork1()->trigger();

        ASSERT_EQ(recorder.dialogs.size(), 2u);
        const FileDialogRequest& save = recorder.dialogs[1];
        EXPECT_TRUE(save.save);
        EXPECT_EQ(save.filter, "Tessara output files (*.out)|*.out");
        EXPECT_EQ(save.initialName, input.substr(0, input.size() - 3) + "out");
        EXPECT_EQ(ReadFileBytes(dir.file("form.out")), ReadFileBytes(dir.file("cli.out")));
        EXPECT_EQ(recorder.lastMessage(), ResultFileSavedMessage);
        EXPECT_GT(pumps, 2);
        EXPECT_EQ(pumpsWithBoxAndMenusOff, pumps);
        EXPECT_GT(shown.size(), 2u);  // the displays changed while the rounds ran
        EXPECT_TRUE(Closed(form));
    }
}

TEST_F(MJForm, MenusAndCaptionsFollowTheLoadedData)
{
    platform::Recorder recorder;
    QPointer<TMJ_Menue> form = NewForm();
    EXPECT_TRUE(form->fileMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(form->helpMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(form->parametersMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());
    EXPECT_FALSE(form->Weightingtransversionstransitions1()->isEnabled());

    // A cancelled dialog loads nothing.
    form->Open1()->trigger();
    EXPECT_EQ(recorder.dialogs.at(0).filter, kMedianJoiningOpenFilter);
    EXPECT_EQ(form->dataSet(), nullptr);
    EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());

    struct Case { const char* file; bool transversionsEnabled; bool transversionsVisible; };
    for (const Case& c : {Case{"real/yfv.rdf", true, true}, Case{"sim/sim_small_binary.rdf", false, true},
                          Case{"real/fn3_domains.ami", false, false}}) {  // a hidden item is disabled
        SCOPED_TRACE(c.file);
        form->Frequency2criterion1()->trigger();
        form->Criterion()->trigger();
        form->ChangeEpsilon1()->trigger();
        form->EpsilonSpin()->setValue(7);
        form->Param_ok_button()->click();
        EXPECT_EQ(form->Frequency2criterion1()->text(), "&Frequency>1 criterion: active");
        EXPECT_EQ(form->ChangeEpsilon1()->text(), "Change E&psilon (currently   7)");

        recorder.fileNames.push_back(DataPath(c.file));
        form->Open1()->trigger();
        ASSERT_NE(form->dataSet(), nullptr);
        EXPECT_TRUE(form->parametersMenu()->menuAction()->isEnabled());
        EXPECT_TRUE(form->Calculatenetwork1()->isEnabled());
        EXPECT_EQ(form->Weightingtransversionstransitions1()->isEnabled(), c.transversionsEnabled);
        EXPECT_EQ(form->Weightingtransversionstransitions1()->isVisible(), c.transversionsVisible);
        // Opening a file resets the parameters and their captions.
        EXPECT_EQ(form->Frequency2criterion1()->text(), "&Frequency>1 criterion: inactive");
        EXPECT_EQ(form->Criterion()->text(), "&Criterion: Connection cost");
        EXPECT_EQ(form->ChangeEpsilon1()->text(), "Change E&psilon (currently 0)");
        EXPECT_EQ(form->parameters().Epsilon, 0);
        EXPECT_FALSE(form->parameters().FrequencyCriterion);
        EXPECT_FALSE(form->parameters().GreedyFHP);
    }

    // The transversion editor warns first and shows the current weights.
    recorder.messages.clear();
    recorder.fileNames.push_back(DataPath("real/yfv.rdf"));
    form->Open1()->trigger();
    form->Weightingtransversionstransitions1()->trigger();
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].rfind("Warning: If you modify the transversion:transition ratio", 0), 0u);
    EXPECT_TRUE(form->TransversSpin()->isVisible());
    EXPECT_FALSE(form->EpsilonSpin()->isVisible());
    EXPECT_EQ(form->TransversSpin()->maximum(), 50);
    EXPECT_EQ(form->TransitSpin()->maximum(), 10);
    EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());
    form->TransitSpin()->setValue(4);
    form->Param_ok_button()->click();
    EXPECT_EQ(form->parameters().TransitionWeight, 4);
    EXPECT_FALSE(form->parameterBox()->isVisible());
    EXPECT_TRUE(form->Calculatenetwork1()->isEnabled());
    form->close();
}

TEST_F(MJForm, EpsilonWarningAnsweredYesOpensTheEpsilonEditor)
{
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("real/yfv.rdf")};
    recorder.answers = {true};
    QPointer<TMJ_Menue> form = NewForm();
    form->Open1()->trigger();
    form->ChangeEpsilon1()->trigger();
    form->EpsilonSpin()->setValue(5);
    form->Param_ok_button()->click();
    form->Calculatenetwork1()->trigger();

    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, EpsilonWarning(5, 10));
    EXPECT_EQ(recorder.questions[0].caption, "Warning");
    EXPECT_EQ(recorder.dialogs.size(), 1u);  // no save dialog
    ASSERT_FALSE(Closed(form));
    EXPECT_FALSE(form->GroupBox1()->isVisible());
    EXPECT_TRUE(form->parameterBox()->isVisible());
    EXPECT_TRUE(form->EpsilonSpin()->isVisible());
    EXPECT_EQ(form->EpsilonSpin()->value(), 5);
    EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());
    EXPECT_TRUE(form->helpMenu()->menuAction()->isEnabled());
    form->Param_ok_button()->click();
    EXPECT_TRUE(form->Calculatenetwork1()->isEnabled());
    form->close();
}

TEST_F(MJForm, RefusalsEndAsThePartSays)
{
    TempDir dir;
    // Fewer than three distinct sequences: the message, no file, the form closes.
    {
        platform::Recorder recorder;
        recorder.fileNames = {WriteTestRdf(dir, "two.rdf", {{"a", "ACGT"}, {"b", "ACGA"}, {"c", "ACGT"}})};
        QPointer<TMJ_Menue> form = NewForm();
        form->Open1()->trigger();
        form->Calculatenetwork1()->trigger();
        EXPECT_EQ(recorder.messages, std::vector<std::string>{TooFewSequencesMessage});
        EXPECT_EQ(recorder.dialogs.size(), 1u);
        EXPECT_TRUE(Closed(form));
    }
    // A file the reader refuses: its message, and the form closes.
    {
        platform::Recorder recorder;
        WriteFileBytes(dir.file("broken.rdf"), "this is no data file\r\n");
        recorder.fileNames = {dir.file("broken.rdf")};
        QPointer<TMJ_Menue> form = NewForm();
        form->Open1()->trigger();
        EXPECT_FALSE(recorder.messages.empty());
        EXPECT_TRUE(Closed(form));
    }
    // A Phylip file that cannot be translated: its message; the form stays, nothing loaded.
    {
        platform::Recorder recorder;
        WriteFileBytes(dir.file("bad.phy"), ReadFileBytes(FixturePath("data/bad.phy")));
        recorder.fileNames = {dir.file("bad.phy")};
        QPointer<TMJ_Menue> form = NewForm();
        form->Open1()->trigger();
        EXPECT_FALSE(recorder.messages.empty());
        ASSERT_FALSE(Closed(form));
        EXPECT_EQ(form->dataSet(), nullptr);
        EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());
        form->close();
    }
    // A cancelled save dialog: nothing written, the form closes.
    {
        platform::Recorder recorder;
        recorder.fileNames = {DataPath("real/yfv.rdf")};
        QPointer<TMJ_Menue> form = NewForm();
        form->Open1()->trigger();
        form->Calculatenetwork1()->trigger();
        EXPECT_EQ(recorder.dialogs.size(), 2u);
        EXPECT_TRUE(recorder.messages.empty());
        EXPECT_TRUE(Closed(form));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("two.out")));
}

TEST_F(MJForm, ClosingDuringTheCalculationStopsItWithoutAFile)
{
    TempDir dir;
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("real/yfv.rdf"), dir.file("never.out")};
    QPointer<TMJ_Menue> form = NewForm();
    form->Open1()->trigger();
    int pumps = 0;
    platform::CurrentHandlers().processMessages = [&] {
        if (++pumps == 2)
            form->close();  // the close box, clicked while the rounds run
    };
    LastPumpTime = Now();
    form->Calculatenetwork1()->trigger();
    EXPECT_EQ(pumps, 2);
    EXPECT_EQ(recorder.dialogs.size(), 1u);  // no save dialog
    EXPECT_TRUE(Closed(form));
    EXPECT_FALSE(std::filesystem::exists(dir.file("never.out")));
}

TEST_F(MJForm, WeightingBoxSetsWeightsThroughTheDataSet)
{
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("real/yfv.rdf")};
    QPointer<TMJ_Menue> form = NewForm();
    form->Open1()->trigger();
    form->Changeweights1()->trigger();
    WeightingBox* box = form->weightingBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->title(), "Weighting");
    ASSERT_EQ(box->list()->count(), form->dataSet()->CharacterCount());
    EXPECT_EQ(box->list()->item(0)->text(), "Weight of character 1:  10");
    EXPECT_FALSE(form->fileMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(form->Calculatenetwork1()->isEnabled());

    auto setWeight = [&](int row, const char* text) {
        box->list()->setCurrentRow(row);
        box->ListBox2Click();
        EXPECT_TRUE(box->edit()->isVisible());
        EXPECT_TRUE(box->newWeightLabel()->isVisible());
        box->edit()->setText(text);
        box->Edit1Exit();
        EXPECT_FALSE(box->edit()->isVisible());
        EXPECT_FALSE(box->newWeightLabel()->isVisible());
    };
    box->list()->setCurrentRow(1);
    box->ListBox2Click();
    EXPECT_EQ(box->edit()->text(), " 10");
    setWeight(1, "5");
    EXPECT_EQ(box->list()->item(1)->text(), "Weight of character 2: 5");
    EXPECT_EQ(form->dataSet()->Character(2).Weight, 5);
    setWeight(1, "150");
    EXPECT_EQ(recorder.lastMessage(), "Weight 150 is not permissable. Weights must range between 0 and 99.");
    EXPECT_EQ(box->list()->item(1)->text(), "Weight of character 2: 5");
    setWeight(2, "0");
    EXPECT_EQ(box->list()->item(2)->text(), "Weight of character 3: 0");
    EXPECT_FALSE(form->dataSet()->Character(3).Active);

    box->okButton()->click();
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->list()->count(), 0);
    EXPECT_TRUE(form->fileMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(form->Calculatenetwork1()->isEnabled());
    form->close();
}

TEST_F(MJForm, EveryMenuItemIsReachedByItsAccessKeys)
{
    platform::Recorder recorder;
    UrlCatcher catcher;
    ExpectEveryItemReachedByAccessKeys(
        [&]() -> QMainWindow* {
            recorder.fileNames.push_back(DataPath("real/woodmouse_cytb.rdf"));
            QPointer<TMJ_Menue> form = NewForm();
            form->Open1Click();
            return form;
        },
        11);
    EXPECT_EQ(catcher.opened, QStringList{kMedianJoiningLiteraturePage});
    EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(), kMedianJoiningHelpText),
              recorder.messages.end());
}
