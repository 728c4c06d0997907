// The main menu opens the three calculation forms: their items are enabled, each opens its own
// form, and the main form is enabled again once the form is gone (or, for star contraction,
// hidden).
#include "calc/forms/MJ_Menue.h"
#include "calc/forms/RM_Menue.h"
#include "calc/forms/Star_Menue.h"
#include "common/GuiTestSupport.h"
#include "calc/forms/FormTestSupport.h"
#include "shell/forms/User_Menue.h"

#include <QAction>
#include <QPointer>

#include <gtest/gtest.h>

TEST(CalculationFormsInMainMenu, EachItemOpensItsFormBelowTheMenuBar)
{
    EnsureApplication();
    TUser_Menue main(ProgramToolForms(), QSize(1024, 768));
    main.show();
    struct Case { MainMenuItem item; ToolFormKind kind; const char* caption; bool hides; };
    for (const Case& c : {Case{MainMenuItem::MedianJoining, ToolFormKind::MedianJoining, "Median Joining", false},
                          Case{MainMenuItem::ReducedMedian, ToolFormKind::ReducedMedian, "Reduced Median", false},
                          Case{MainMenuItem::StarContraction, ToolFormKind::StarContraction, "Star contraction", true}}) {
        SCOPED_TRACE(c.caption);
        ASSERT_TRUE(main.menuItem(c.item)->isEnabled());
        main.menuItem(c.item)->trigger();
        QPointer<QWidget> form = main.toolForm(c.kind);
        ASSERT_TRUE(form);
        EXPECT_NE(qobject_cast<CalculationForm*>(form.data()), nullptr);
        EXPECT_EQ(form->windowTitle().toStdString(), c.caption);
        EXPECT_EQ(form->pos(), QPoint(0, 40));
        EXPECT_FALSE(main.isEnabled());
        form->close();
        ProcessDeferredDeletes();
        EXPECT_EQ(form.isNull(), !c.hides);
        EXPECT_TRUE(main.isEnabled());
    }
}
