// The star-contraction form driven as a user drives it. Its result and protocol must equal the
// command line's for the same input and parameters; closing it only hides it.
#include "calc/forms/Star_Menue.h"

#include "calc/CalcTestData.h"
#include "calc/forms/FormTestSupport.h"
#include "common/GuiTestSupport.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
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

class StarForm : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // As the main menu opens it; the form hides itself instead of going away.
    std::unique_ptr<TStar_Menue> NewForm()
    {
        auto form = std::make_unique<TStar_Menue>(QSize(1024, 768));
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return form;
    }
};

bool MenusOff(TStar_Menue& f)
{
    return !f.File1()->isEnabled() && !f.Parameters1()->isEnabled() && !f.Calculation1()->isEnabled() &&
           !f.helpMenu()->menuAction()->isEnabled();
}

}  // namespace

TEST_F(StarForm, ContractsAndSavesWhatTheCommandLineWrites)
{
    TempDir dir;
    const std::string input = DataPath("sim/sim_medium.rdf");
    RunCli("sc " + Quoted(input) + " -o " + Quoted(dir.file("cli.sco")) + " --protocol " + Quoted(dir.file("cli.pro")) +
           " --radius 4 --rounds 2");

    platform::Recorder recorder;
    recorder.fileNames = {input, dir.file("form"), dir.file("form")};
    recorder.answers = {true, false};
    auto form = NewForm();
    EXPECT_FALSE(form->Calculation1()->isEnabled());
    EXPECT_FALSE(form->Parameters1()->isEnabled());
    form->File1()->trigger();
    EXPECT_EQ(recorder.dialogs.at(0).caption, "Please specify the file that should be contracted");
    EXPECT_EQ(recorder.dialogs.at(0).filter, kStarContractionOpenFilter);
    EXPECT_TRUE(form->Calculation1()->isEnabled());
    form->Parameters1()->trigger();
    EXPECT_TRUE(form->parameterBox()->isVisible());
    EXPECT_EQ(form->RadiusSpin()->value(), 5);
    EXPECT_FALSE(form->Calculation1()->isEnabled());
    form->RadiusSpin()->setValue(4);
    form->SetButton()->click();
    EXPECT_FALSE(form->parameterBox()->isVisible());
    EXPECT_EQ(form->contraction().StarRadius, 4);

    std::set<std::string> boxesSeen;
    int pumps = 0, pumpsWithMenusOff = 0;
    platform::CurrentHandlers().processMessages = [&] {
        ++pumps;
        if (MenusOff(*form))
            ++pumpsWithMenusOff;
        for (QGroupBox* box : {form->equivalentTaxaBox(), form->potentialMediansBox(), form->cliquesBox()})
            if (box->isVisible())
                boxesSeen.insert(box->title().toStdString() + ":" +
                                 std::to_string(box == form->equivalentTaxaBox() ? form->equivalentGauge()->value() : 0));
        form->Calculation1Click();  // a second start is refused
    };
    LastPumpTime = Now();
    form->Calculation1()->trigger();

    ASSERT_EQ(recorder.dialogs.size(), 3u);
    const std::string stem = input.substr(0, input.size() - 3);
    EXPECT_EQ(recorder.dialogs[1].caption, "Please specify the protocol file");
    EXPECT_EQ(recorder.dialogs[1].filter, "Star contraction protocol files (*.pro)|*.pro");
    EXPECT_EQ(recorder.dialogs[1].initialName, stem + "pro");
    EXPECT_EQ(recorder.dialogs[2].caption, "Please specify the result file");
    EXPECT_EQ(recorder.dialogs[2].filter, "Star contracted files (*.sco)|*.sco");
    EXPECT_EQ(recorder.dialogs[2].initialName, stem + "SCO");
    ASSERT_EQ(recorder.questions.size(), 2u);
    EXPECT_EQ(recorder.questions[0].text.rfind("There are ", 0), 0u);
    EXPECT_EQ(ReadFileBytes(dir.file("form.SCO")), ReadFileBytes(dir.file("cli.SCO")));
    EXPECT_EQ(ReadFileBytes(dir.file("form.pro")), ReadFileBytes(dir.file("cli.pro")));
    EXPECT_GT(pumps, 4);
    EXPECT_EQ(pumpsWithMenusOff, pumps);
    // Each step's box was shown during its step, the gauge of the first one full at its end.
    EXPECT_TRUE(boxesSeen.count("Equivalent taxa:100"));
    EXPECT_TRUE(boxesSeen.count("Potential median vectors:0"));
    EXPECT_TRUE(boxesSeen.count("Cliques:0"));

    // The form stays; the data set was used up, so the next calculation needs a new file.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->File1()->isEnabled());
    EXPECT_TRUE(form->helpMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(form->Calculation1()->isEnabled());
    EXPECT_FALSE(form->Parameters1()->isEnabled());
    EXPECT_FALSE(form->cliquesBox()->isVisible());
}

TEST_F(StarForm, ClosingHidesAndRefusalsLeaveNothing)
{
    TempDir dir;
    platform::Recorder recorder;
    auto form = NewForm();
    // The close box hides the form; it is not destroyed.
    QPointer<TStar_Menue> alive = form.get();
    form->close();
    ProcessDeferredDeletes();
    ASSERT_TRUE(alive);
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(form->windowState() & Qt::WindowMinimized);

    // Two taxa: loaded, but nothing to contract.
    form->show();
    recorder.fileNames = {WriteTestRdf(dir, "two.rdf", {{"a", "ACGT"}, {"b", "ACGA"}})};
    form->File1Click();
    EXPECT_FALSE(form->Calculation1()->isEnabled());

    // A cancelled protocol dialog: no calculation.
    recorder.fileNames.push_back(DataPath("sim/sim_small.rdf"));
    recorder.dialogs.clear();
    form->File1Click();
    ASSERT_TRUE(form->Calculation1()->isEnabled());
    form->Calculation1Click();
    EXPECT_EQ(recorder.dialogs.size(), 2u);
    EXPECT_TRUE(form->Calculation1()->isEnabled());
    EXPECT_TRUE(recorder.questions.empty());

    // A file the reader refuses hides the form.
    WriteFileBytes(dir.file("broken.rdf"), "no data\r\n");
    recorder.fileNames.push_back(dir.file("broken.rdf"));
    form->File1Click();
    EXPECT_TRUE(form->isHidden());
    EXPECT_FALSE(std::filesystem::exists(dir.file("two.pro")));
}

TEST_F(StarForm, ClosingDuringTheCalculationStopsItAndWritesNothing)
{
    TempDir dir;
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("sim/sim_small.rdf"), dir.file("p"), dir.file("r")};
    recorder.defaultAnswer = true;
    auto form = NewForm();
    form->File1Click();
    int pumps = 0;
    platform::CurrentHandlers().processMessages = [&] {
        if (++pumps == 3)
            form->close();
    };
    LastPumpTime = Now();
    form->Calculation1Click();
    EXPECT_EQ(pumps, 3);
    EXPECT_TRUE(form->isHidden());
    EXPECT_FALSE(form->isCalculating());
    EXPECT_EQ(recorder.dialogs.size(), 2u);  // no result dialog
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST_F(StarForm, EveryMenuItemIsReachedByItsAccessKeys)
{
    platform::Recorder recorder;
    UrlCatcher catcher;
    ExpectEveryItemReachedByAccessKeys(
        [&]() -> QMainWindow* {
            recorder.fileNames.push_back(DataPath("sim/sim_small.rdf"));
            auto* form = new TStar_Menue(QSize(1024, 768));
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->show();
            form->File1Click();
            return form;
        },
        6);
    EXPECT_EQ(catcher.opened, QStringList{kStarContractionLiteraturePage});
    EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(), kStarContractionHelpText),
              recorder.messages.end());
}
