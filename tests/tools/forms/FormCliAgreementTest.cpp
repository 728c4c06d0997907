// The forms and the command line give the same figures for the same choices.
#include <gtest/gtest.h>

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "tools/forms/Mismatch_Menue.h"
#include "tools/forms/Time_estimate.h"

namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string WithoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

}  // namespace

TEST(FormAndCommandLine, TimeEstimateOnTheWoodmouseNetwork)
{
    EnsureApplication();
    TempDir dir;
    const std::string cli = Quoted(CliPath());
    ASSERT_EQ(RunCommand(cli + " mj " + Quoted(DataPath("real/woodmouse_cytb.rdf")) + " -o " + Quoted(dir.file("wm.out")))
                  .status,
              0);
    ASSERT_EQ(RunCommand(cli + " draw " + Quoted(dir.file("wm.out")) + " -o " + Quoted(dir.file("wm.fdi"))).status, 0);

    platform::Recorder recorder;
    TTime_estimate form(QSize(1024, 768));
    recorder.fileNames.push_back(dir.file("wm.fdi"));
    form.Open1Click();
    const TNetwork_Diagramm* d = form.diagram();
    ASSERT_NE(d, nullptr);

    // The ancestor: the first taxon; descendants: the first median vector and the last two taxa.
    std::vector<int> taxa, medians;
    for (int i = 1; i <= d->TaxonCount(); ++i)
        if (d->Taxon(i).Active)
            (d->IsMedianVector(i) ? medians : taxa).push_back(i);
    ASSERT_GE(taxa.size(), 4u);
    std::vector<int> chosen{taxa.back(), taxa[taxa.size() - 2]};
    if (!medians.empty())
        chosen.insert(chosen.begin(), medians.front());
    else
        chosen.push_back(taxa[1]);

    auto click = [&](int node) {
        const QPoint p = form.nodePixel(node);
        form.Image1MouseUp(p.x(), p.y(), Qt::LeftButton);
    };
    form.AncestralSpecificationButtonClick();
    click(taxa.front());
    form.DescendantSpecificationButtonClick();
    for (int node : chosen)
        click(node);
    ASSERT_EQ(form.descendants().size(), 3u);
    form.TimeCalculationButtonClick();

    // The nodes the clicks hit, named for the command line.
    std::string names;
    for (const auto& entry : form.descendants())
        names += (names.empty() ? "" : ",") + WithoutBlanks(d->Taxon(entry.Node).Name);
    const CommandResult r = RunCommand(cli + " time " + Quoted(dir.file("wm.fdi")) + " --ancestor " +
                                       Quoted(WithoutBlanks(d->Taxon(form.ancestralNode()).Name)) +
                                       " --descendants " + Quoted(names));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = SplitTextLines(r.out);
    const std::vector<std::string> shown = form.resultTexts();
    ASSERT_EQ(lines.size(), 4u);
    const char* captions[] = {"Age in mutations (rho statistic): ", "Age in years: ", "Standard deviation (sigma): ",
                              "Standard deviation in years: "};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(lines[i], captions[i] + shown[i]);
    EXPECT_NE(shown[0], "0");
}

TEST(FormAndCommandLine, MismatchOfASelection)
{
    EnsureApplication();
    platform::Recorder recorder;
    TMismatch_Menue form(QSize(1024, 768));
    recorder.fileNames.push_back(DataPath("real/woodmouse_cytb.rdf"));
    form.Open1Click();
    ASSERT_NE(form.dataSet(), nullptr);
    form.Sequences1Click();
    const QString first = form.activeEntries().at(0), second = form.activeEntries().at(1);
    form.ActiveListClick(0);
    form.ActiveListClick(0);
    form.NextButtonClick();
    form.Characters1Click();
    const QString character = form.activeEntries().at(2);
    form.ActiveListClick(2);
    form.NextButtonClick();
    form.Mismatch1Click();
    ASSERT_TRUE(form.counts().has_value());

    const CommandResult r = RunCommand(Quoted(CliPath()) + " mismatch " + Quoted(DataPath("real/woodmouse_cytb.rdf")) +
                                       " --exclude-taxa " + (first + "," + second).toStdString() +
                                       " --exclude-characters " + character.toStdString());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (int k = 0; k <= form.counts()->MaxDifference; ++k)
        expected += std::to_string(k) + " " + std::to_string(form.counts()->Bin(k)) + "\n";
    const std::string mean = form.meanText().toStdString();
    expected += "Mean: " + mean.substr(mean.find_last_of(' ') + 1) + "\n";
    EXPECT_EQ(r.out.substr(0, expected.size()), expected);
}
