#include "diagram/forms/MutationPropertiesDlg.h"
#include "diagram/forms/TaxonNamePropertiesDlg.h"

#include "diagram/DiagramBuilder.h"
#include "diagram/forms/DialogTestSupport.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class TextStyleDialogs : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }
};

TEST_F(TextStyleDialogs, FontSizeOutsideFourToNinetyNineIsRefusedWithAMessage)
{
    platform::Recorder recorder;
    TTaxonNamePropertiesDlg previous;
    previous.SetTextSize(12);
    TTaxonNamePropertiesDlg d;
    d.SetTextSize(3);
    EXPECT_EQ(recorder.lastMessage(), "Value of font size is out of range.");
    d.SetTextSize(100);
    EXPECT_EQ(recorder.messages.size(), 2u);
    d.SetTextSize(99);
    d.SetTextSize(4);
    EXPECT_EQ(recorder.messages.size(), 2u);
    d.SetTextSize(3);
    d.show();
    EXPECT_EQ(d.findChild<QSpinBox*>("SpinTextSize")->value(), 4);
    EXPECT_TRUE(d.findChild<QSpinBox*>("SpinTextSize")->findChild<QLineEdit*>()->isReadOnly());
    d.reject();

    // The mutation dialog keeps sizes of its own.
    TMutationPropertiesDlg m;
    m.SetTextSize(20);
    EXPECT_EQ(d.TextSize(), 4);
    EXPECT_EQ(m.TextSize(), 20);
}

TEST_F(TextStyleDialogs, StyleBitsAreTheFourBoxesAndThePreviewWritesExample)
{
    TMutationPropertiesDlg d;
    d.SetTextSize(14);
    d.SetTextColor(ColorRed);
    d.SetTextStyle(FontBold | FontUnderline);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Define text style");
    EXPECT_TRUE(d.findChild<QCheckBox*>("Checkbold")->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>("Checkitalic")->isChecked());
    EXPECT_TRUE(d.findChild<QCheckBox*>("Checkunderline")->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>("Checkstrikeout")->isChecked());
    d.findChild<QCheckBox*>("Checkbold")->setChecked(false);
    d.findChild<QCheckBox*>("Checkstrikeout")->setChecked(true);
    EXPECT_EQ(d.TextStyle(), FontUnderline | FontStrikeOut);

    // "example" starts at (48, 28) in the text colour; nothing is painted left of it.
    auto redPixels = [](const QImage& image, int x0, int x1) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = x0; x < x1; ++x)
                count += PixelAt(image, x, y) == ColorRed;
        return count;
    };
    EXPECT_EQ(redPixels(d.PreviewPicture(), 0, 48), 0);
    const int small = redPixels(d.PreviewPicture(), 48, 193);
    EXPECT_GT(small, 0);
    d.findChild<QSpinBox*>("SpinTextSize")->setValue(20);
    EXPECT_EQ(d.TextSize(), 20);
    EXPECT_GT(redPixels(d.PreviewPicture(), 48, 193), small);
    d.reject();
}

TEST_F(TextStyleDialogs, NameDialogAppliesToTheNodeOrTheTickedClasses)
{
    TNetwork_Diagramm diagram;
    diagram.Taxa = {MakeNode("A", 0, 0), MakeNode("B", 1, 0), MakeNode("mv   1", 2, 0)};
    for (TaxonType& t : diagram.Taxa)
        t.NameHeight = 6;
    auto run = [&](bool taxa, bool medians, bool ok) {
        TNetwork_Diagramm d = diagram;
        TTaxonNamePropertiesDlg dialog;
        dialog.SetTextSize(d.Taxon(1).NameHeight);
        dialog.SetTextStyle(d.Taxon(1).NameStyle);
        dialog.SetTextColor(d.Taxon(1).NameColor);
        dialog.SetApplyToTaxa(false);
        dialog.SetApplyToMedians(false);
        ModalDriver driver({[=](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), "Define taxon name properties");
            modal->findChild<QSpinBox*>("SpinTextSize")->setValue(10);
            modal->findChild<QCheckBox*>("Checkitalic")->setChecked(true);
            modal->findChild<QCheckBox*>("CheckApplyToTaxa")->setChecked(taxa);
            modal->findChild<QCheckBox*>("CheckApplyToMedians")->setChecked(medians);
            modal->findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn")->click();
        }});
        if (dialog.exec() == QDialog::Accepted) {
            d.SetNameColor(1, dialog.ApplyToMedians(), dialog.ApplyToTaxa(), dialog.TextColor());
            d.SetNameHeight(1, dialog.ApplyToMedians(), dialog.ApplyToTaxa(), dialog.TextSize());
            d.SetNameStyle(1, dialog.ApplyToMedians(), dialog.ApplyToTaxa(), dialog.TextStyle());
        }
        std::vector<int> heights;
        for (const TaxonType& t : d.Taxa)
            heights.push_back(t.NameHeight + 100 * t.NameStyle);
        return heights;
    };
    EXPECT_EQ(run(false, false, true), std::vector<int>({210, 6, 6}));
    EXPECT_EQ(run(true, false, true), std::vector<int>({210, 210, 6}));
    // A class ticked alone takes the place of the node: the taxon clicked is not a median vector.
    EXPECT_EQ(run(false, true, true), std::vector<int>({6, 6, 210}));
    EXPECT_EQ(run(true, true, false), std::vector<int>({6, 6, 6}));
}

TEST_F(TextStyleDialogs, MutationDialogAppliesToTheLabelTheLinkOrAllLinks)
{
    TNetwork_Diagramm diagram;
    diagram.Taxa = {MakeNode("A", 0, 0), MakeNode("B", 1, 0), MakeNode("C", 2, 0)};
    diagram.Links = {MakeLink("A", "B", {"1", "2"}), MakeLink("B", "C", {"3"})};
    auto run = [&](bool wholeLink, bool allLinks) {
        TNetwork_Diagramm d = diagram;
        TMutationPropertiesDlg dialog;
        dialog.SetTextSize(6);
        dialog.SetTextColor(ColorRed);
        dialog.SetTextStyle(0);
        dialog.SetApplyToLink(false);
        dialog.SetApplyToAllLinks(false);
        ModalDriver driver({[=](QWidget* modal) {
            modal->findChild<QSpinBox*>("SpinTextSize")->setValue(9);
            modal->findChild<QCheckBox*>("CheckApplyToLink")->setChecked(wholeLink);
            modal->findChild<QCheckBox*>("CheckApplyToAllLinks")->setChecked(allLinks);
            modal->findChild<QPushButton*>("OKBtn")->click();
        }});
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        d.SetMutationColor(1, 2, dialog.ApplyToLink(), dialog.ApplyToAllLinks(), dialog.TextColor());
        d.SetMutationStyle(1, 2, dialog.ApplyToLink(), dialog.ApplyToAllLinks(), dialog.TextStyle());
        d.SetMutationHeight(1, 2, dialog.ApplyToLink(), dialog.ApplyToAllLinks(), dialog.TextSize());
        return std::vector<int>{d.Link(1).Mutation(1).Height, d.Link(1).Mutation(2).Height, d.Link(2).Mutation(1).Height};
    };
    EXPECT_EQ(run(false, false), std::vector<int>({6, 9, 6}));
    EXPECT_EQ(run(true, false), std::vector<int>({9, 9, 6}));
    EXPECT_EQ(run(false, true), std::vector<int>({9, 9, 9}));
}

}  // namespace
