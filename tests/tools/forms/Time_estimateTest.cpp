#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "tools/forms/Time_estimate.h"

namespace {

class TimeEstimateForm : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }

    // Opens the cluster fixture: A (2) -1- mv 1 (0) -3- C (3), and D (1) two mutations from A.
    void OpenCluster(TTime_estimate& form, platform::Recorder& recorder)
    {
        recorder.fileNames.push_back(FixturePath("tools/cluster.dia"));
        form.Open1Click();
        ASSERT_NE(form.diagram(), nullptr);
        ASSERT_EQ(form.diagram()->TaxonCount(), 4);
    }

    void Click(TTime_estimate& form, int node)
    {
        const QPoint p = form.nodePixel(node);
        form.Image1MouseUp(p.x(), p.y(), Qt::LeftButton);
    }

    TColor Slice(TTime_estimate& form, int node) { return form.diagram()->Taxon(node).Pies[0].Color; }

    bool Shown(TTime_estimate& form, const char* name)
    {
        QWidget* w = form.findChild<QWidget*>(name);
        return w && !w->isHidden();
    }
};

}  // namespace

TEST_F(TimeEstimateForm, WorkedExampleChosenByMouse)
{
    platform::Recorder recorder;
    TTime_estimate form(QSize(1024, 768));
    OpenCluster(form, recorder);
    EXPECT_TRUE(Shown(form, "AncestralSpecificationButton"));
    EXPECT_TRUE(Shown(form, "Parameters"));
    EXPECT_FALSE(Shown(form, "DescendantSpecificationButton"));
    EXPECT_FALSE(Shown(form, "TimeCalculationButton"));

    form.AncestralSpecificationButtonClick();
    Click(form, 1);
    EXPECT_EQ(form.ancestralNode(), 1);
    EXPECT_EQ(Slice(form, 1), ColorBlue);
    EXPECT_TRUE(Shown(form, "DescendantSpecificationButton"));
    EXPECT_TRUE(Shown(form, "ResetButton"));

    form.DescendantSpecificationButtonClick();
    Click(form, 4);
    Click(form, 2);
    EXPECT_EQ(Slice(form, 4), 0x008000);
    EXPECT_EQ(Slice(form, 2), 0x008000);
    EXPECT_TRUE(Shown(form, "TimeCalculationButton"));
    // A second click takes a node back and gives it its colour again.
    Click(form, 4);
    Click(form, 2);
    EXPECT_EQ(Slice(form, 4), ColorYellow);
    EXPECT_EQ(Slice(form, 2), ColorRed);
    EXPECT_TRUE(form.descendants().empty());

    Click(form, 2);
    Click(form, 3);
    ASSERT_EQ(form.descendants().size(), 2u);
    form.TimeCalculationButtonClick();
    EXPECT_EQ(form.resultTexts(), (std::vector<std::string>{"2.4", "48432 years", "1.2", "24216 years"}));
    EXPECT_TRUE(Shown(form, "TimeEstimateBox"));
    EXPECT_FALSE(Shown(form, "Parameters"));
    EXPECT_FALSE(form.findChild<QPushButton*>("AncestralSpecificationButton")->isEnabled());
    const TNetwork_Diagramm& d = *form.diagram();
    EXPECT_EQ(d.Link(1).Color, ColorBlue);
    EXPECT_EQ(d.Link(2).Width, 3);
    EXPECT_EQ(d.Link(3).Color, ColorGrey);
    EXPECT_EQ(d.Link(3).Width, 1);

    // The rate only changes the years.
    form.findChild<QSpinBox*>("MutationRateSpin")->setValue(1000);
    EXPECT_EQ(form.resultTexts(), (std::vector<std::string>{"2.4", "2400 years", "1.2", "1200 years"}));

    form.OKButtonClick();
    EXPECT_FALSE(Shown(form, "TimeEstimateBox"));
    EXPECT_TRUE(Shown(form, "Parameters"));
    EXPECT_EQ(d.Link(1).Color, ColorGrey);
    EXPECT_EQ(d.Link(1).Width, 1);
    EXPECT_EQ(Slice(form, 3), 0x008000);  // the selection stays
    EXPECT_TRUE(form.findChild<QPushButton*>("AncestralSpecificationButton")->isEnabled());

    // A new ancestral node resets the descendants after saying so.
    form.AncestralSpecificationButtonClick();
    EXPECT_EQ(recorder.lastMessage(),
              "You have already chosen descendent nodes. They will be reset by choosing a different ancestral node.");
    EXPECT_TRUE(form.descendants().empty());
    EXPECT_EQ(Slice(form, 3), ColorYellow);
    Click(form, 4);
    EXPECT_EQ(form.ancestralNode(), 4);
}

TEST_F(TimeEstimateForm, RefusedAndUnreadableDiagrams)
{
    {
        platform::Recorder recorder;
        TTime_estimate form(QSize(1024, 768));
        recorder.fileNames.push_back(FixturePath("diagram/small.dia"));  // star-contracted data
        form.show();
        form.Open1Click();
        EXPECT_EQ(recorder.lastMessage().rfind("The specified diagram has been constructed either by using the "
                                               "Frequency>1 criterion",
                                               0),
                  0u);
        EXPECT_EQ(form.diagram(), nullptr);
        EXPECT_FALSE(form.isVisible());
    }
    {
        TempDir dir;
        WriteFileBytes(dir.file("broken.dia"), "nothing\r\n");
        platform::Recorder recorder;
        TTime_estimate form(QSize(1024, 768));
        recorder.fileNames.push_back(dir.file("broken.dia"));
        form.Open1Click();
        EXPECT_EQ(recorder.lastMessage(), "An error occurred. Please contact Calbrook Technology for help.");
        EXPECT_EQ(form.diagram(), nullptr);
        EXPECT_FALSE(Shown(form, "AncestralSpecificationButton"));
    }
}

TEST_F(TimeEstimateForm, SavesTheFormPictureAsBitmapButNoMetafile)
{
    TempDir dir;
    platform::Recorder recorder;
    TTime_estimate form(QSize(1024, 768));
    OpenCluster(form, recorder);

    recorder.fileNames.push_back(dir.file("picture.emf"));
    form.SaveBitmapClick();
    EXPECT_EQ(recorder.lastMessage(), "This option is currently not available.");
    EXPECT_FALSE(FileExists(dir.file("picture.emf")));
    EXPECT_EQ(recorder.dialogs.back().initialName, "noname.bmp");

    recorder.fileNames.push_back(dir.file("picture"));
    form.SaveBitmapClick();
    QImage saved(QString::fromStdString(dir.file("picture.bmp")));
    ASSERT_FALSE(saved.isNull());
    const QImage expected = form.captureFormImage();
    EXPECT_EQ(saved.size(), expected.size());
    EXPECT_GE(saved.width(), 801);
    EXPECT_GE(saved.height(), 601);
}

TEST_F(TimeEstimateForm, ShortestTreesChooseTheLinksShown)
{
    platform::Recorder recorder;
    TTime_estimate form(QSize(1024, 768));
    recorder.fileNames.push_back(FixturePath("tools/cluster_mp.dia"));
    form.Open1Click();
    ASSERT_NE(form.diagram(), nullptr);
    const TNetwork_Diagramm& d = *form.diagram();
    EXPECT_TRUE(Shown(form, "SteinerGroup"));
    EXPECT_TRUE(Shown(form, "RadioSteinerTree"));
    EXPECT_TRUE(Shown(form, "RadioSteinerNetwork"));
    EXPECT_TRUE(d.Link(3).Active && d.Taxon(4).Active);  // "Complete Network" to begin with

    form.findChild<QRadioButton*>("RadioSteinerTree")->click();
    EXPECT_FALSE(d.Link(3).Active);
    EXPECT_FALSE(d.Taxon(4).Active);
    EXPECT_FALSE(Shown(form, "PreviousTreeButton"));
    EXPECT_FALSE(Shown(form, "NextTreeButton"));  // the only tree

    // D is no longer shown and cannot be chosen.
    form.AncestralSpecificationButtonClick();
    Click(form, 1);
    form.DescendantSpecificationButtonClick();
    Click(form, 4);
    EXPECT_TRUE(form.descendants().empty());

    form.findChild<QRadioButton*>("RadioCompleteNetwork")->click();
    EXPECT_TRUE(d.Link(3).Active && d.Taxon(4).Active);
}
