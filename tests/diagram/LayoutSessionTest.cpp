#include <gtest/gtest.h>

#include <QImage>

#include "calc/Median_joining.h"
#include "calc/ResultFile.h"
#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "diagram/LayoutSession.h"
#include "platform/Platform.h"

namespace {

QImage FormImage()
{
    QImage image(777, 553, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    return image;
}

// Every node at the end of a link is placed and shown; nodes without links are not.
void ExpectEveryLinkedNodePlaced(const TNetwork_Diagramm& d)
{
    for (int t = 1; t <= d.TaxonCount(); ++t) {
        bool linked = false;
        for (const auto& l : d.Links)
            linked = linked || l.Taxon1 == d.Taxon(t).Name || l.Taxon2 == d.Taxon(t).Name;
        EXPECT_EQ(d.Taxon(t).Active, linked) << d.Taxon(t).Name;
    }
    for (const auto& l : d.Links)
        EXPECT_TRUE(l.Active) << l.Taxon1 << "-" << l.Taxon2;
}

// The names of the nodes whose painted circles reach beyond a width x height image.
std::string CirclesOutside(const TNetwork_Diagramm& d, const DiagramDisplayOptions& options, int width, int height)
{
    const double dx = d.ImageCenterX - d.DiagramCenterX, dy = d.ImageCenterY - d.DiagramCenterY;
    std::string outside;
    for (const auto& disc : d.PaintedNodeDiscs(options))
        if (disc.x + dx - disc.r < 0 || disc.x + dx + disc.r > width || disc.y + dy - disc.r < 0 ||
            disc.y + dy + disc.r > height)
            outside += "[" + d.Taxon(disc.node).Name + "]";
    return outside;
}

}  // namespace

TEST(LayoutSession, ResultFileIsLaidOutCompletely)
{
    platform::Recorder recorder;
    TDrawNetwork_Diagramm d;
    QImage image = FormImage();
    ASSERT_TRUE(OpenAndLayOut(FixturePath("layout/small_network.out"), d, image, std::nullopt));
    ExpectEveryLinkedNodePlaced(d);
    EXPECT_FALSE(d.Taxon(d.FindTaxon("     6")).Active);  // equivalent of taxon 1
    EXPECT_EQ(d.Taxon(d.FindTaxon("     1")).Frequency, 5);
    // The square of the torso is a parallelogram: 1 -> mv1 equals 3 -> 2 (position 12).
    const TaxonType& a = d.Taxon(d.FindTaxon("     1"));
    const TaxonType& m = d.Taxon(d.FindTaxon("mv   1"));
    const TaxonType& b = d.Taxon(d.FindTaxon("     2"));
    const TaxonType& c = d.Taxon(d.FindTaxon("     3"));
    EXPECT_NEAR(m.X - a.X, b.X - c.X, 1e-9);
    EXPECT_NEAR(m.Y - a.Y, b.Y - c.Y, 1e-9);
    // Default styles were applied before the layout.
    EXPECT_EQ(d.Link(1).Color, ColorGrey);
    EXPECT_EQ(d.Taxon(d.FindTaxon("mv   1")).Pies[0].Color, ColorRed);
}

TEST(LayoutSession, FileWithoutLinksIsRefused)
{
    TempDir dir;
    WriteFileBytes(dir.file("empty.out"), "Results of file x with Epsilon=0\r\n\r\nFrequ. of taxon        1 :    1\r\n");
    platform::Recorder recorder;
    TDrawNetwork_Diagramm d;
    QImage image = FormImage();
    EXPECT_FALSE(OpenAndLayOut(dir.file("empty.out"), d, image, std::nullopt));
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"The chosen file has the wrong format or contains no data."}));
}

TEST(LayoutSession, MpResultAsksWhetherToDrawTheShortestTreesFreeStanding)
{
    TempDir dir;
    // The reader rewrites line ends in place: work on a copy.
    WriteFileBytes(dir.file("net.sto"), ReadFileBytes(FixturePath("layout/small_network.sto")));
    for (bool answer : {true, false}) {
        platform::Recorder recorder;
        recorder.answers = {answer};
        TDrawNetwork_Diagramm d;
        QImage image = FormImage();
        ASSERT_TRUE(OpenAndLayOut(dir.file("net.sto"), d, image, std::nullopt));
        ASSERT_GE(recorder.questions.size(), 1u);
        EXPECT_EQ(recorder.questions[0].text, ShortestTreesQuestion);
        EXPECT_EQ(d.SteinerLength, 6);
        if (answer) {
            EXPECT_EQ(d.LinkCount(), 6);
            EXPECT_EQ(d.SteinerNetwork, (SubTree{1, 2, 3, 4, 5, 6}));
            for (const auto& l : d.Links)
                EXPECT_FALSE(l.InTorso);  // what is left of the square is a tree
        } else {
            EXPECT_EQ(d.LinkCount(), 8);
        }
        ExpectEveryLinkedNodePlaced(d);
    }
    // The answer can be given beforehand.
    platform::Recorder recorder;
    TDrawNetwork_Diagramm d;
    QImage image = FormImage();
    ASSERT_TRUE(OpenAndLayOut(dir.file("net.sto"), d, image, true));
    EXPECT_EQ(d.LinkCount(), 6);
    // No question at all: the free-standing shortest trees form a tree, which has no torso to
    // correct.
    EXPECT_TRUE(recorder.questions.empty());
}

TEST(LayoutSession, FittingBringsEveryNodeOntoTheImage)
{
    TNetwork_Diagramm d;
    d.DiagramCenterX = d.ImageCenterX = 388;
    d.DiagramCenterY = d.ImageCenterY = 276;
    d.Taxa.resize(3);
    d.Taxa[0].X = -400;
    d.Taxa[0].Y = 100;
    d.Taxa[1].X = 700;
    d.Taxa[1].Y = 300;
    d.Taxa[2].X = 5000;  // not shown: does not count
    for (int i = 0; i < 2; ++i)
        d.Taxa[static_cast<size_t>(i)].Active = true;
    d.HelpPointLinks.push_back({"a", "b", {{0, 200}}});
    ASSERT_TRUE(FitDrawingIntoImage(d, 777, 553));
    const double dx = d.ImageCenterX - d.DiagramCenterX, dy = d.ImageCenterY - d.DiagramCenterY;
    for (int i = 0; i < 2; ++i) {
        EXPECT_GE(d.Taxa[static_cast<size_t>(i)].X + dx, 49.5);
        EXPECT_LE(d.Taxa[static_cast<size_t>(i)].X + dx, 757.5);
        EXPECT_GE(d.Taxa[static_cast<size_t>(i)].Y + dy, 19.5);
        EXPECT_LE(d.Taxa[static_cast<size_t>(i)].Y + dy, 533.5);
    }
    // Help points are zoomed with the nodes: they keep their place relative to them.
    const HelpPoint& h = d.HelpPointLinks[0].Points[0];
    EXPECT_NEAR((h.X - d.Taxa[0].X) / (d.Taxa[1].X - d.Taxa[0].X), 400.0 / 1100.0, 1e-9);
    EXPECT_NEAR((h.Y - d.Taxa[0].Y) / (d.Taxa[1].Y - d.Taxa[0].Y), 0.5, 1e-9);
    // A drawing that fits stays as it is.
    EXPECT_FALSE(FitDrawingIntoImage(d, 777, 553));
}

namespace {

// The median-joining network of a shared data set, written as the form writes it.
int WriteMedianJoiningNetwork(const std::string& dataSet, const std::string& outFile)
{
    Trdf_DataSet data;
    data.UseStateSets(StateSetsForDataType("multistate"));
    bool failed = false;
    data.ReadFromFile(DataPath(dataSet), failed, "MJ", true);
    if (failed)
        return 0;
    data.ReplaceAmbiguousStates(true, true);
    const MJParameters parameters;
    const MJResult result = CalculateMedianJoining(data, parameters, false, false);
    if (!WriteResultFile(outFile, MedianJoiningResultFile(data, result, parameters, false, false, DataPath(dataSet))))
        return 0;
    return result.LinkCount();
}

}  // namespace

// A real data set through the median-joining engine and the whole layout.
TEST(LayoutSession, WoodmouseNetworkIsLaidOutCompletely)
{
    platform::Recorder recorder;
    TempDir dir;
    const int links = WriteMedianJoiningNetwork("real/woodmouse_cytb.rdf", dir.file("woodmouse.out"));
    ASSERT_GT(links, 0);
    TDrawNetwork_Diagramm d;
    QImage image = FormImage();
    ASSERT_TRUE(OpenAndLayOut(dir.file("woodmouse.out"), d, image, std::nullopt));
    EXPECT_EQ(d.LinkCount(), links);
    ExpectEveryLinkedNodePlaced(d);
}

// The layout sizes the drawing by a measuring pass whose branches turn elsewhere than the
// final ones, so a large real network (usflu: some 120 nodes) came out with nodes beyond the
// image's edges. The finished view must show every circle whole.
TEST(LayoutSession, RealNetworksEndInsideTheImage)
{
    for (const char* set : {"real/usflu_H3N2_HA.rdf", "real/rsv2.rdf", "real/yfv.rdf", "real/pdH1N1_HA.rdf",
                            "real/woodmouse_cytb.rdf"}) {
        SCOPED_TRACE(set);
        platform::Recorder recorder;
        TempDir dir;
        ASSERT_GT(WriteMedianJoiningNetwork(set, dir.file("net.out")), 0);
        TDrawNetwork_Diagramm d;
        QImage image = FormImage();
        ASSERT_TRUE(OpenAndLayOut(dir.file("net.out"), d, image, std::nullopt));
        EXPECT_EQ(CirclesOutside(d, FinishedViewOptions(), image.width(), image.height()), "");
    }
}

TEST(LayoutSession, OnlyADrawingThatReachesBeyondTheImageIsZoomedOut)
{
    TNetwork_Diagramm d;
    d.DiagramCenterX = d.ImageCenterX = 388;
    d.DiagramCenterY = d.ImageCenterY = 276;
    d.Taxa.resize(2);
    for (auto& t : d.Taxa) {
        t.Active = true;
        t.Frequency = 1;
    }
    d.Taxa[0].X = 60;
    d.Taxa[0].Y = 40;
    d.Taxa[1].X = 700;
    d.Taxa[1].Y = 500;
    d.Taxa[0].Name = "a";
    d.Taxa[1].Name = "b";
    d.HelpPointLinks.push_back({"a", "b", {{380, 270}}});
    DiagramDisplayOptions options = FinishedViewOptions();
    // Inside, though nearer the edges than a refit would put it: left as it is.
    EXPECT_EQ(KeepPaintedDrawingInsideImage(d, 777, 553, options), 1.0);
    EXPECT_EQ(d.ImageCenterX, 388);
    EXPECT_EQ(d.ImageCenterY, 276);
    EXPECT_EQ(d.Taxa[0].X, 60);

    d.Taxa[1].X = 1500;  // beyond the right edge
    const double factor = KeepPaintedDrawingInsideImage(d, 777, 553, options);
    EXPECT_LT(factor, 1.0);
    EXPECT_EQ(CirclesOutside(d, options, 777, 553), "");
    EXPECT_NEAR(d.HelpPointLinks[0].Points[0].X, 388 + factor * (380 - 388), 1e-9);
}

TEST(LayoutSession, CommandLineDrawsAndCountsAResultFile)
{
    TempDir dir;
    const std::string cli = CliPath();
    const std::string network = FixturePath("layout/small_network.out");
    for (const char* picture : {"net.png", "net.pdf", "net.fdi"}) {
        const CommandResult r = RunCommand(cli + " draw '" + network + "' -o '" + dir.file(picture) + "'");
        EXPECT_EQ(r.status, 0) << picture << ": " << r.err;
        EXPECT_TRUE(FileExists(dir.file(picture))) << picture;
    }
    // Without --size as tall as the network needs; a size given is kept exactly.
    QImage png(QString::fromStdString(dir.file("net.png")));
    EXPECT_EQ(png.width(), 777);
    EXPECT_GE(png.height(), 389);
    EXPECT_LE(png.height(), 1045);
    ASSERT_EQ(RunCommand(cli + " draw '" + network + "' -o '" + dir.file("sized.png") + "' --size 777x553").status, 0);
    const QImage sized(QString::fromStdString(dir.file("sized.png")));
    EXPECT_EQ(sized.width(), 777);
    EXPECT_EQ(sized.height(), 553);
    EXPECT_EQ(ReadFileBytes(dir.file("net.pdf")).substr(0, 5), "%PDF-");
    // The formatted diagram keeps the finished view's options and the placed nodes.
    const std::string fdi = ReadFileBytes(dir.file("net.fdi"));
    EXPECT_NE(fdi.find("SHOW_NODENAMES;TRUE\r\nNODES_PROPORTIONAL;TRUE\r\nSHOW_ONLY_TORSO;FALSE\r\nSHOW_MEDIANS;TRUE\r\n"
                       "SHOW_CHARACTERS;TRUE\r\n"),
              std::string::npos);
    EXPECT_NE(fdi.find("TAXON_NAME;Narvik;"), std::string::npos);

    const CommandResult stats = RunCommand(cli + " stats '" + network + "' -o '" + dir.file("figures") + "'");
    EXPECT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("Estimated number of mutations of shortest tree within the torso:    3"), std::string::npos)
        << stats.out;
    EXPECT_NE(stats.out.find("Total number of mutations disregarding the torso   :    5"), std::string::npos);
    EXPECT_NE(stats.err.find("Statistics have been saved successfully."), std::string::npos);
    const std::string sta = ReadFileBytes(dir.file("figures.sta"));
    EXPECT_NE(sta.find("Maximum number of mutations at character\r\n12     a :   2\r\n40     b :   2\r\n"), std::string::npos)
        << sta;
    // An existing .sta is kept unless --yes is given.
    EXPECT_EQ(RunCommand(cli + " stats '" + network + "' -o '" + dir.file("figures.sta") + "'").status, 1);
    EXPECT_EQ(RunCommand(cli + " stats '" + network + "' -o '" + dir.file("figures.sta") + "' --yes").status, 0);
}

TEST(LayoutSession, CommandLineDrawsTheMpNetworkFreeStanding)
{
    TempDir dir;
    WriteFileBytes(dir.file("net.sto"), ReadFileBytes(FixturePath("layout/small_network.sto")));
    const std::string cli = CliPath();
    const CommandResult r = RunCommand(cli + " draw '" + dir.file("net.sto") + "' --mp-network -o '" + dir.file("mp.fdi") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string fdi = ReadFileBytes(dir.file("mp.fdi"));
    EXPECT_NE(fdi.find("NUMBER_OF_LINKS;6\r\n"), std::string::npos);
    const CommandResult stats = RunCommand(cli + " stats '" + dir.file("net.sto") + "' -o '" + dir.file("mp.sta") + "'");
    EXPECT_EQ(stats.status, 0) << stats.err;
    EXPECT_NE(stats.out.find("Number of mutations of steiner tree within the torso:"), std::string::npos);
    EXPECT_NE(stats.out.find("Weighted length of Steiner tree(s):6"), std::string::npos);
}
