#include "common/GuiTestSupport.h"

#include "shell/forms/FormScaling.h"
#include "shell/forms/User_Menue.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// A minimal tool form: records what state it was in when it was shown.
class ProbeForm : public QWidget {
public:
    explicit ProbeForm(bool hidesInsteadOfClosing = false) : hidesInsteadOfClosing_(hidesInsteadOfClosing) {}
    bool mainFormEnabledWhenShown = true;
    Qt::WindowStates stateWhenShown;
    QWidget* mainForm = nullptr;

protected:
    void showEvent(QShowEvent*) override
    {
        stateWhenShown = windowState();
        if (mainForm)
            mainFormEnabledWhenShown = mainForm->isEnabled();
    }
    void closeEvent(QCloseEvent* event) override
    {
        if (!hidesInsteadOfClosing_)
            return;  // accepted: the form goes away
        // Like the star contraction form: minimise and hide, stay alive.
        event->ignore();
        setWindowState(Qt::WindowMinimized);
        hide();
    }

private:
    bool hidesInsteadOfClosing_;
};

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ToolFormLifecycle : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

}  // namespace

TEST_F(ToolFormLifecycle, MainFormDisabledWhileToolIsOpen)
{
    ToolFormRegistry registry;
    TUser_Menue* mainPointer = nullptr;
    int created = 0;
    registry[ToolFormKind::MedianJoining] = [&] {
        ++created;
        auto* form = new ProbeForm;
        form->mainForm = mainPointer;
        return form;
    };
    TUser_Menue main(registry, QSize(1024, 768));
    mainPointer = &main;
    main.menuItem(MainMenuItem::Contact)->trigger();

    main.menuItem(MainMenuItem::MedianJoining)->trigger();
    QPointer<QWidget> tool = main.toolForm(ToolFormKind::MedianJoining);
    ASSERT_TRUE(tool);
    auto* probe = static_cast<ProbeForm*>(tool.data());
    EXPECT_FALSE(probe->mainFormEnabledWhenShown);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_TRUE(main.isToolFormOpen());
    EXPECT_TRUE(main.titlePanel()->isHidden());
    EXPECT_TRUE(main.contactBox()->isHidden());
    EXPECT_TRUE(tool->isVisible());
    EXPECT_TRUE(tool->isWindow());
    EXPECT_EQ(tool->pos(), QPoint(0, 40));
    EXPECT_FALSE(tool->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(tool->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(tool->windowFlags() & Qt::WindowCloseButtonHint);

    // Closing frees the form and gives the main form back.
    EXPECT_TRUE(tool->close());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.isToolFormOpen());
    ProcessDeferredDeletes();
    EXPECT_FALSE(tool);

    // Opening again makes a new instance.
    main.menuItem(MainMenuItem::MedianJoining)->trigger();
    EXPECT_EQ(created, 2);
    ASSERT_NE(main.toolForm(ToolFormKind::MedianJoining), nullptr);
    EXPECT_FALSE(main.isEnabled());
    delete main.toolForm(ToolFormKind::MedianJoining);  // destroyed without closing
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(ToolFormLifecycle, WindowStateAndBorderIconsPerItem)
{
    // Maximised before showing: shown maximised. Maximised after showing: shown normal, then maximised.
    struct Case {
        MainMenuItem item;
        ToolFormKind kind;
        bool maximisedWhenShown;
        bool maximisedAfterwards;
        bool minimiseButtonRemoved;
    };
    const Case cases[] = {
        {MainMenuItem::StarContraction, ToolFormKind::StarContraction, false, false, true},
        {MainMenuItem::ReducedMedian, ToolFormKind::ReducedMedian, false, false, true},
        {MainMenuItem::MedianJoining, ToolFormKind::MedianJoining, false, false, true},
        {MainMenuItem::DrawNetwork, ToolFormKind::DrawNetwork, true, true, true},
        {MainMenuItem::TimeEstimates, ToolFormKind::TimeEstimates, true, true, true},
        {MainMenuItem::ForwardSimulation, ToolFormKind::ForwardSimulation, false, true, false},
        {MainMenuItem::MismatchDistribution, ToolFormKind::MismatchDistribution, false, true, true},
        {MainMenuItem::PopulationStatistics, ToolFormKind::PopulationStatistics, false, true, true},
        {MainMenuItem::SamplingMap, ToolFormKind::SamplingMap, false, true, true},
    };
    ToolFormRegistry registry;
    for (const Case& c : cases)
        registry[c.kind] = [] {
            auto* form = new ProbeForm;
            // Border icons of the form's own making: kept only by the forward simulation.
            form->setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
            return form;
        };
    TUser_Menue main(registry, QSize(1024, 768));
    for (const Case& c : cases) {
        const std::string name = main.menuItem(c.item)->text().toStdString();
        main.menuItem(c.item)->trigger();
        auto* tool = static_cast<ProbeForm*>(main.toolForm(c.kind));
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_EQ(bool(tool->stateWhenShown & Qt::WindowMaximized), c.maximisedWhenShown) << name;
        EXPECT_EQ(bool(tool->windowState() & Qt::WindowMaximized), c.maximisedAfterwards) << name;
        EXPECT_EQ(!(tool->windowFlags() & Qt::WindowMinimizeButtonHint), c.minimiseButtonRemoved) << name;
        EXPECT_EQ(tool->pos(), QPoint(0, 40)) << name;
        tool->close();
        EXPECT_TRUE(main.isEnabled()) << name;
    }
}

TEST_F(ToolFormLifecycle, FormThatHidesItselfGivesMainFormBack)
{
    ToolFormRegistry registry;
    registry[ToolFormKind::StarContraction] = [] { return new ProbeForm(true); };
    TUser_Menue main(registry, QSize(1024, 768));

    main.menuItem(MainMenuItem::StarContraction)->trigger();
    QPointer<QWidget> first = main.toolForm(ToolFormKind::StarContraction);
    ASSERT_TRUE(first);
    EXPECT_FALSE(main.isEnabled());
    EXPECT_FALSE(first->close());  // refuses, hides itself instead
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(main.isEnabled());

    // A new instance replaces the hidden one, whose freeing leaves the new one in charge.
    main.menuItem(MainMenuItem::StarContraction)->trigger();
    QPointer<QWidget> second = main.toolForm(ToolFormKind::StarContraction);
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    ProcessDeferredDeletes();
    EXPECT_FALSE(first);
    EXPECT_FALSE(main.isEnabled());
    second->hide();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(ToolFormLifecycle, AFormThatHidItselfIsFreedWithTheMainForm)
{
    ToolFormRegistry registry;
    registry[ToolFormKind::StarContraction] = [] { return new ProbeForm(true); };
    QPointer<QWidget> hidden, open;
    {
        TUser_Menue main(registry, QSize(1024, 768));
        main.menuItem(MainMenuItem::StarContraction)->trigger();
        hidden = main.toolForm(ToolFormKind::StarContraction);
        ASSERT_TRUE(hidden);
        EXPECT_FALSE(hidden->close());  // hides itself and stays
        EXPECT_TRUE(hidden);
    }
    EXPECT_FALSE(hidden);
}

TEST_F(ToolFormLifecycle, MinimisingIsNotClosing)
{
    ToolFormRegistry registry;
    registry[ToolFormKind::ForwardSimulation] = [] { return new ProbeForm; };
    TUser_Menue main(registry, QSize(1024, 768));
    main.menuItem(MainMenuItem::ForwardSimulation)->trigger();
    QWidget* tool = main.toolForm(ToolFormKind::ForwardSimulation);
    ASSERT_NE(tool, nullptr);
    tool->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isEnabled());
    tool->close();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(ToolFormLifecycle, FactoryWithoutFormLeavesMainFormEnabled)
{
    TUser_Menue main(ToolFormRegistry(), QSize(1024, 768));
    EXPECT_EQ(main.OpenToolForm(ToolFormFactory(), PlacementFor(ToolFormKind::DrawNetwork)), nullptr);
    EXPECT_EQ(main.OpenToolForm([] { return nullptr; }, PlacementFor(ToolFormKind::DrawNetwork)), nullptr);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(main.isToolFormOpen());
}

TEST_F(ToolFormLifecycle, FormsStayInsideTheAvailableScreen)
{
    // A form as high as the screen (the mismatch and time-estimate forms) placed at Top 40.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (ToolWindowState state :
         {ToolWindowState::Normal, ToolWindowState::MaximisedBeforeShow, ToolWindowState::MaximisedAfterShow}) {
        ToolFormRegistry registry;
        registry[ToolFormKind::MismatchDistribution] = [&] {
            auto* form = new ProbeForm;
            form->resize(area.size());
            return form;
        };
        TUser_Menue main(registry, area.size());
        ToolFormPlacement placement;
        placement.state = state;
        QWidget* form = main.OpenToolForm(registry[ToolFormKind::MismatchDistribution], placement);
        ASSERT_NE(form, nullptr);
        if (state == ToolWindowState::Normal) {
            const QRect frame = form->frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                              << frame.height();
            EXPECT_EQ(frame.top(), area.top() + 40);
            EXPECT_EQ(frame.bottom(), area.bottom());
        } else {
            // Maximising is the window manager's; without one (or when the form is restored)
            // the form keeps the size it was given before it was shown, which fits below Top 40.
            const QRect normal = form->normalGeometry();
            EXPECT_LE(normal.height(), area.height() - 40);
            EXPECT_LE(normal.width(), area.width());
        }
        form->close();
    }
}

TEST(FitFrameIntoArea, MovesInAndCutsAtTheEdges)
{
    const QRect area(0, 0, 1280, 1024);
    struct Case { QRect frame; QRect fitted; };
    const Case cases[] = {
        {QRect(0, 40, 1280, 1024), QRect(0, 40, 1280, 984)},     // Top 40 with the screen's height
        {QRect(0, 40, 800, 600), QRect(0, 40, 800, 600)},        // inside: unchanged
        {QRect(-10, -5, 300, 200), QRect(0, 0, 300, 200)},       // moved in
        {QRect(1200, 40, 400, 300), QRect(1200, 40, 80, 300)},   // cut at the right
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitFrameIntoArea(c.frame, area), c.fitted) << c.frame.x() << "," << c.frame.y();
}
