#include "diagram/forms/SchemeColorsDlg.h"

#include "diagram/forms/DialogTestSupport.h"
#include "diagram/forms/StyleDialogSupport.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class SchemeColoursDialog : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }
};

TEST_F(SchemeColoursDialog, OneRowPerColourChangedThroughTheColourDialog)
{
    TSchemeColorsDlg d;
    d.SetSchemeColours({ColorYellow, ColorYellow, ColorYellow});
    d.SetSchemeLabels({"Africa", "Europe", "Asia", "unused"});
    d.show();
    EXPECT_EQ(d.windowTitle(), "Color scheme definition");
    ASSERT_EQ(d.RowCount(), 3);
    QStringList texts;
    for (QLabel* label : d.findChildren<QLabel*>())
        texts << label->text();
    for (const char* text : {"Scheme colors", "Scheme: Africa", "Scheme: Europe", "Scheme: Asia"})
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_FALSE(texts.contains("Scheme: unused"));

    {
        ModalDriver driver({PickColour(ColorRed), CancelColour()});
        d.findChild<QPushButton*>("ChangeColourBtn_2")->click();
        d.findChild<QPushButton*>("ChangeColourBtn_3")->click();
        EXPECT_EQ(driver.actionsRun(), 2u);
    }
    EXPECT_EQ(d.findChild<ColourBox*>("ImgColour_2")->Colour(), ColorRed);
    d.findChild<QPushButton*>("OKBtn")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SchemeColours(), std::vector<TColor>({ColorYellow, ColorRed, ColorYellow}));
    EXPECT_EQ(d.SchemeLabels(), std::vector<std::string>({"Africa", "Europe", "Asia"}));
}

TEST_F(SchemeColoursDialog, CancelEndsWithoutOk)
{
    TSchemeColorsDlg d;
    d.SetSchemeColours({ColorYellow});
    d.SetSchemeLabels({"Africa"});
    ModalDriver driver({[](QWidget* modal) { modal->findChild<QPushButton*>("CancelBtn")->click(); }});
    EXPECT_EQ(d.exec(), QDialog::Rejected);
}

}  // namespace
