#include "diagram/forms/LinkStyleDlg.h"

#include "diagram/DiagramBuilder.h"
#include "diagram/forms/DialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class LinkStyleDialog : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }
};

TEST_F(LinkStyleDialog, PresetWidthOutsideOneToFourKeepsThePreviousUse)
{
    TLinkStyleDlg first;
    first.SetLinkWidth(3);
    TLinkStyleDlg second;
    for (int refused : {7, 0, 5, -1})
        second.SetLinkWidth(refused);
    second.show();
    EXPECT_EQ(second.findChild<QSpinBox*>("SpinLinkWidth")->value(), 3);
    second.SetLinkWidth(4);
    EXPECT_EQ(first.LinkWidth(), 4) << "the properties belong to the unit, not to one dialog";
    second.reject();
}

TEST_F(LinkStyleDialog, ControlsFollowThePropertiesAndThePreviewShowsTheLine)
{
    // The dialog opens in the middle of the screen, not over its owner in a corner.
    QWidget owner;
    owner.setGeometry(0, 0, 200, 150);
    owner.show();
    TLinkStyleDlg d(&owner);
    d.SetLinkWidth(2);
    d.SetLinkColor(ColorBlue);
    d.SetLinkStyle(3);  // dash-dot: no item of the combo box
    d.SetApplyAllLinks(false);
    d.SetApplyAllTorsoLinks(true);
    d.show();
    EXPECT_EQ(d.windowTitle(), "Define link style");
    EXPECT_EQ(d.frameGeometry().center(), d.screen()->availableGeometry().center());
    auto* combo = d.findChild<QComboBox*>("ComboLinkStyle");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_TRUE(d.findChild<QCheckBox*>("CheckApplyAllTorsoLinks")->isChecked());
    EXPECT_FALSE(d.findChild<QCheckBox*>("CheckApplyAllLinks")->isChecked());
    // The line runs at mid height from a quarter to three quarters of the 193 x 57 image.
    const QImage& preview = d.PreviewPicture();
    ASSERT_EQ(preview.size(), QSize(193, 57));
    EXPECT_EQ(PixelAt(preview, 10, 28), ColorWhite);
    EXPECT_EQ(PixelAt(preview, 180, 28), ColorWhite);

    combo->setCurrentText("solid");
    d.findChild<QSpinBox*>("SpinLinkWidth")->setValue(9);
    EXPECT_EQ(d.LinkStyle(), PenSolid);
    EXPECT_EQ(d.LinkWidth(), 9);
    EXPECT_EQ(PixelAt(d.PreviewPicture(), 96, 28), ColorBlue);
    EXPECT_EQ(PixelAt(d.PreviewPicture(), 96, 32), ColorBlue) << "nine pixels wide";
    EXPECT_EQ(PixelAt(d.PreviewPicture(), 96, 34), ColorWhite);
    combo->setCurrentText("clear");
    EXPECT_EQ(d.LinkStyle(), PenClear);
    EXPECT_EQ(PixelAt(d.PreviewPicture(), 96, 28), ColorWhite);

    {
        ModalDriver driver({PickColour(ColorRed)});
        d.findChild<QPushButton*>("ChangeLinkColorBtn")->click();
    }
    EXPECT_EQ(d.LinkColor(), ColorRed);
    d.findChild<QCheckBox*>("CheckApplyAllLinks")->setChecked(true);
    EXPECT_TRUE(d.ApplyAllLinks());
    d.reject();
}

// The right click on a link, as far as the dialog goes: preset, show, on OK write back.
TNetwork_Diagramm StyleLinkWithDialog(TNetwork_Diagramm diagram, int link, const ModalDriver::Action& user)
{
    TLinkStyleDlg d;
    d.SetLinkWidth(diagram.Link(link).Width);
    d.SetLinkStyle(diagram.Link(link).Style);
    d.SetLinkColor(diagram.Link(link).Color);
    d.SetApplyAllLinks(false);
    d.SetApplyAllTorsoLinks(false);
    ModalDriver driver({user});
    if (d.exec() == QDialog::Accepted) {
        diagram.SetLinkWidth(link, d.ApplyAllLinks(), d.ApplyAllTorsoLinks(), d.LinkWidth());
        diagram.SetLinkStyle(link, d.ApplyAllLinks(), d.ApplyAllTorsoLinks(), d.LinkStyle());
        diagram.SetLinkColor(link, d.ApplyAllLinks(), d.ApplyAllTorsoLinks(), d.LinkColor());
    }
    return diagram;
}

TEST_F(LinkStyleDialog, OkAppliesToTheLinkOrTheTickedClassesAndCancelToNothing)
{
    TNetwork_Diagramm diagram;
    diagram.Taxa = {MakeNode("A", 0, 0), MakeNode("B", 1, 0), MakeNode("C", 2, 0), MakeNode("D", 3, 0)};
    diagram.Links = {MakeLink("A", "B", {"1"}), MakeLink("B", "C", {"2"}, true), MakeLink("C", "D", {"3"}, true)};
    auto widen = [](bool outside, bool torso, bool ok) {
        return [=](QWidget* modal) {
            modal->findChild<QSpinBox*>("SpinLinkWidth")->setValue(4);
            modal->findChild<QCheckBox*>("CheckApplyAllLinks")->setChecked(outside);
            modal->findChild<QCheckBox*>("CheckApplyAllTorsoLinks")->setChecked(torso);
            modal->findChild<QPushButton*>(ok ? "OKBtn" : "CancelBtn")->click();
        };
    };
    struct Case {
        bool outside, torso, ok;
        std::vector<int> widths;
    };
    for (const Case& c : std::vector<Case>{{false, false, true, {1, 4, 1}},
                                           {false, true, true, {1, 4, 4}},
                                           // A class ticked alone takes the place of the link clicked.
                                           {true, false, true, {4, 1, 1}},
                                           {true, true, false, {1, 1, 1}}}) {
        const TNetwork_Diagramm styled = StyleLinkWithDialog(diagram, 2, widen(c.outside, c.torso, c.ok));
        std::vector<int> widths;
        for (const LinkType& l : styled.Links)
            widths.push_back(l.Width);
        EXPECT_EQ(widths, c.widths) << c.outside << c.torso << c.ok;
    }
}

}  // namespace
