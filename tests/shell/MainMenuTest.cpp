#include "common/GuiTestSupport.h"

#include "platform/Platform.h"
#include "shell/Oberflaeche.h"
#include "shell/forms/User_Menue.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The menu as text: one line per item, indented by level; "[key]" is a working shortcut,
// "{key}" a key that is only shown beside the caption.
void DumpMenu(const QList<QAction*>& actions, int depth, std::ostringstream& out)
{
    for (QAction* a : actions) {
        out << std::string(static_cast<size_t>(depth) * 2, ' ');
        if (a->isSeparator()) {
            out << "---\n";
            continue;
        }
        const QString text = a->text();
        out << text.section('\t', 0, 0).toStdString();
        if (!a->shortcut().isEmpty())
            out << " [" << a->shortcut().toString().toStdString() << "]";
        if (text.contains('\t'))
            out << " {" << text.section('\t', 1).toStdString() << "}";
        out << "\n";
        if (a->menu())
            DumpMenu(a->menu()->actions(), depth + 1, out);
    }
}

// Stands in for the desktop's browser and mail program.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

ToolFormRegistry EmptyRegistry()
{
    return ToolFormRegistry();
}

class MainMenu : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

}  // namespace

TEST_F(MainMenu, TreeCaptionsShortcutsAndSeparators)
{
    TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
    EXPECT_EQ(form.windowTitle(), QString("Tessara 4.5"));
    std::ostringstream tree;
    DumpMenu(form.menuBar()->actions(), 0, tree);
    EXPECT_EQ(tree.str(),
              "D&ata Entry\n"
              "  Ma&nual [Ctrl+N]\n"
              "  &Import rdf file [Ctrl+I]\n"
              "  ---\n"
              "  Import &Fasta file [Ctrl+F]\n"
              "  Import Ne&xus file [Ctrl+X]\n"
              "  Import &Phylip file [Ctrl+P]\n"
              "&Calculate Network\n"
              "  &Optional Pre-Processing\n"
              "    &Star Contraction [Ctrl+S]\n"
              "  ---\n"
              "  &Network Calculations\n"
              "    &Reduced Median [Ctrl+R]\n"
              "    Median &Joining [Ctrl+J]\n"
              "    Minimum &Spanning Network\n"
              "    Statistical &Parsimony (TCS)\n"
              "  ---\n"
              "  O&ptional Post-Processing\n"
              "    MP &Calculation [Ctrl+C]\n"
              "&Draw network\n"
              "&Time estimates\n"
              "&Tools\n"
              "  For&ward Simulation {Ctrl+F}\n"
              "  &Mismatch Distribution [Ctrl+M]\n"
              "  &Population Statistics\n"
              "  Map of Sampling P&laces\n"
              "&About\n"
              "  &Version [Ctrl+V]\n"
              "  Con&tact [Ctrl+T]\n"
              "&Exit\n");
}

TEST_F(MainMenu, ToolItemsAreEnabledOnlyForRegisteredForms)
{
    const MainMenuItem toolItems[] = {MainMenuItem::StarContraction, MainMenuItem::ReducedMedian,
                                      MainMenuItem::MedianJoining,   MainMenuItem::MpCalculation,
                                      MainMenuItem::DrawNetwork,     MainMenuItem::TimeEstimates,
                                      MainMenuItem::ForwardSimulation, MainMenuItem::MismatchDistribution,
                                      MainMenuItem::PopulationStatistics};
    {
        TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
        for (MainMenuItem item : toolItems)
            EXPECT_FALSE(form.menuItem(item)->isEnabled()) << form.menuItem(item)->text().toStdString();
        for (MainMenuItem item : {MainMenuItem::Manual, MainMenuItem::ImportRdf, MainMenuItem::ImportFasta,
                                  MainMenuItem::Version, MainMenuItem::Contact, MainMenuItem::Exit})
            EXPECT_TRUE(form.menuItem(item)->isEnabled()) << form.menuItem(item)->text().toStdString();
    }
    ToolFormRegistry registry;
    registry[ToolFormKind::MedianJoining] = [] { return new QWidget; };
    registry.mpOptionsBox = [](QWidget* parent) { return new QGroupBox("MP calculation options", parent); };
    TUser_Menue form(registry, QSize(1024, 768));
    EXPECT_TRUE(form.menuItem(MainMenuItem::MedianJoining)->isEnabled());
    EXPECT_TRUE(form.menuItem(MainMenuItem::MpCalculation)->isEnabled());
    EXPECT_FALSE(form.menuItem(MainMenuItem::ReducedMedian)->isEnabled());

    // The MP box sits hidden on the main form until its item is chosen.
    ASSERT_NE(form.mpOptionsBox(), nullptr);
    EXPECT_EQ(form.mpOptionsBox()->parentWidget(), form.centralWidget());
    EXPECT_TRUE(form.mpOptionsBox()->isHidden());
    form.menuItem(MainMenuItem::MpCalculation)->trigger();
    EXPECT_FALSE(form.mpOptionsBox()->isHidden());
    EXPECT_TRUE(form.titlePanel()->isHidden());
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(MainMenu, CtrlFImportsFastaAndAltEExits)
{
    int forwardSimulations = 0;
    ToolFormRegistry registry;
    registry[ToolFormKind::ForwardSimulation] = [&] {
        ++forwardSimulations;
        return new QWidget;
    };
    TUser_Menue form(registry, QSize(1024, 768));
    int terminations = 0;
    form.setTerminateRequest([&] { ++terminations; });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    platform::Recorder recorder;
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{kFastaMessage});
    EXPECT_EQ(forwardSimulations, 0);
    EXPECT_EQ(terminations, 0);

    QTest::keyClick(&form, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(form.titlePanel()->isHidden());
}

TEST_F(MainMenu, TitlePanelAtStart)
{
    TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
    EXPECT_FALSE(form.titlePanel()->isHidden());
    EXPECT_TRUE(form.contactBox()->isHidden());
    EXPECT_EQ(form.windowState(), Qt::WindowMaximized);
    EXPECT_EQ(form.pos(), QPoint(0, 0));

    const QLabel* title = form.titleLabel();
    EXPECT_EQ(title->text(), QString("TESSARA 4.5.1.6"));
    EXPECT_EQ(title->font().family(), QString("Times New Roman"));
    EXPECT_EQ(title->font().pixelSize(), 24);
    EXPECT_TRUE(title->font().bold());
    EXPECT_TRUE(title->font().italic());
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(title->autoFillBackground());

    const QTextEdit* memo = form.welcomeMemo();
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->toPlainText(),
              QString("Welcome. Proceed to Data Entry, and\nselect Manual to create a quick test file."));
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST_F(MainMenu, ImportMessagesKeepTitlePanelOtherItemsHideIt)
{
    struct Case { MainMenuItem item; const char* message; };
    const Case messages[] = {
        {MainMenuItem::ImportFasta, kFastaMessage},
        {MainMenuItem::ImportNexus, kNexusMessage},
        {MainMenuItem::ImportPhylip, kPhylipMessage},
    };
    TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
    for (const Case& c : messages) {
        platform::Recorder recorder;
        form.menuItem(c.item)->trigger();
        EXPECT_EQ(recorder.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(form.titlePanel()->isHidden());
    }
    EXPECT_NE(std::string(kNexusMessage).find("data files (.ami). \rWithin Reduced Median"), std::string::npos);

    platform::Recorder recorder;
    form.menuItem(MainMenuItem::Version)->trigger();
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].rfind("TESSARA\rVersion 4.5.1.6\r", 0), 0u);
    EXPECT_TRUE(form.titlePanel()->isHidden());
    EXPECT_TRUE(form.contactBox()->isHidden());

    // Hidden for good: the import messages do not bring it back.
    form.menuItem(MainMenuItem::ImportFasta)->trigger();
    EXPECT_TRUE(form.titlePanel()->isHidden());
}

TEST_F(MainMenu, ContactBox)
{
    UrlCatcher opened;
    QDesktopServices::setUrlHandler("https", &opened, "open");
    QDesktopServices::setUrlHandler("mailto", &opened, "open");

    TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
    form.menuItem(MainMenuItem::Contact)->trigger();
    EXPECT_TRUE(form.titlePanel()->isHidden());
    EXPECT_FALSE(form.contactBox()->isHidden());
    EXPECT_EQ(form.contactBox()->title(), QString("Contact"));
    EXPECT_EQ(form.webAddressButton()->text(), QString(kMakerWebAddress));
    EXPECT_EQ(form.mailButton()->text(), QString("E-Mail"));

    form.webAddressButton()->click();
    form.mailButton()->click();
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("mailto");
    ASSERT_EQ(opened.urls.size(), 2);
    EXPECT_EQ(opened.urls[0].host(), QString(kMakerWebAddress));
    EXPECT_EQ(opened.urls[1], QUrl(QString("mailto:") + kMakerMailAddress));

    form.contactExitButton()->click();
    EXPECT_TRUE(form.contactBox()->isHidden());
    EXPECT_TRUE(form.titlePanel()->isHidden());

    // Any other item hides the box again.
    platform::Recorder recorder;
    form.menuItem(MainMenuItem::Contact)->trigger();
    form.menuItem(MainMenuItem::Version)->trigger();
    EXPECT_TRUE(form.contactBox()->isHidden());
}

TEST_F(MainMenu, ExitHidesPanelsAndEndsTheProgram)
{
    TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
    int terminations = 0;
    form.setTerminateRequest([&] { ++terminations; });
    form.menuItem(MainMenuItem::Contact)->trigger();
    form.menuItem(MainMenuItem::Exit)->trigger();
    EXPECT_EQ(terminations, 1);
    EXPECT_TRUE(form.contactBox()->isHidden());
    EXPECT_TRUE(form.titlePanel()->isHidden());
}

TEST_F(MainMenu, ScreenScalingOfTheMainForm)
{
    platform::Recorder recorder;
    recorder.clock = 45123.5;
    struct Case { QSize screen; QSize form; int chartWidth; int chartHeight; int titlePixels; QSize memo; };
    const Case cases[] = {
        {{1024, 768}, {858, 384}, 800, 600, 24, {380, 54}},
        {{1280, 1024}, {1072, 512}, 1000, 750, 30, {475, 68}},  // rescaled by 1280:1024, the chart too
        {{800, 600}, {670, 300}, 625, 469, 19, {297, 42}},      // 468.75 rounds up; contents by 600:768
    };
    for (const Case& c : cases) {
        ChartBaseWidth = ChartBaseHeight = 0;
        LastPumpTime = 0;
        TUser_Menue form(EmptyRegistry(), c.screen);
        EXPECT_EQ(form.size(), c.form) << c.screen.width();
        EXPECT_EQ(ChartBaseWidth, c.chartWidth) << c.screen.width();
        EXPECT_EQ(ChartBaseHeight, c.chartHeight) << c.screen.width();
        EXPECT_EQ(form.titleLabel()->font().pixelSize(), c.titlePixels) << c.screen.width();
        EXPECT_EQ(form.welcomeMemo()->size(), c.memo) << c.screen.width();
        EXPECT_DOUBLE_EQ(LastPumpTime, 45123.5);
    }
}

TEST_F(MainMenu, CloseBoxEndsProgramOnlyWhileEnabled)
{
    TUser_Menue form(EmptyRegistry(), QSize(1024, 768));
    int terminations = 0;
    form.setTerminateRequest([&] { ++terminations; });
    form.show();
    form.setEnabled(false);
    EXPECT_FALSE(form.close());
    EXPECT_EQ(terminations, 0);
    form.setEnabled(true);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(terminations, 1);
}

#include "MainMenuTest.moc"
