#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QGroupBox>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QKeySequence>
#include <set>

#include <cmath>

#include "ToolFormRegistrations.h"
#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/LayoutSession.h"
#include "diagram/Traits.h"
#include <map>
#include "shell/forms/ToolForms.h"
#include "diagram/forms/Graph_Stat.h"
#include "diagram/forms/LinkStyleDlg.h"
#include "diagram/forms/MutationPropertiesDlg.h"
#include "diagram/forms/Tax_info.h"
#include "diagram/forms/TaxonNamePropertiesDlg.h"
#include "diagram/forms/TaxonStyleDlg_new.h"
#include <QListWidget>
#include <QPrinter>
#include "diagram/forms/DrawingFormSupport.h"

namespace {

// The form needs a QApplication; the canvases of the other diagram tests would otherwise make
// a plain QGuiApplication first.
class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override { EnsureApplication(); }
};
::testing::Environment* const widgetApplication = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

const char* const kTorsoQuestion = "The torso has been completed. Do you wish to modify the torso?";

std::string Net() { return FixturePath("layout/small_network.out"); }
std::string Sto() { return FixturePath("layout/small_network.sto"); }

bool Hidden(QWidget* w) { return w->isHidden(); }

}  // namespace

TEST(DrawingForm, StartsWithOnlyTheMenuAndADisabledImage)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    EXPECT_EQ(g.windowTitle(), "Draw Network");
    EXPECT_FALSE(g.Image1->isEnabled());
    EXPECT_EQ(g.Image1->image().size(), QSize(777, 553));
    for (QWidget* w : std::initializer_list<QWidget*>{g.Parameters, g.Zoom_Box, g.Cursor_Box, g.SteinerGroup,
                                                      g.EndCorrectionButton, g.StopButton, g.FinalizeButton,
                                                      g.UndoButton, g.StatisticButton, g.HelpButton,
                                                      g.refreshButton, g.CmbColorScheme, g.LblColorScheme})
        EXPECT_TRUE(Hidden(w)) << w->objectName().toStdString();
    EXPECT_FALSE(g.Save1->isEnabled());
    EXPECT_FALSE(g.Print1->isEnabled());
    const QList<QAction*> top = g.menuBar()->actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top[0]->text(), "&File");
    EXPECT_EQ(top[1]->text(), "Ed&it");
    EXPECT_EQ(top[2]->text(), "&Exit");
    QStringList items;
    for (QAction* a : top[0]->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"&Open", "Load &traits...", "Traits from &information texts...",
                                  "&Save", "Export &network...", "&Map of places...", "&Print",
                                  "P&rinter setup"}));
    EXPECT_FALSE(g.LoadTraits1->isEnabled());
    // Buttons that need a diagram do nothing without one.
    g.Zoom_groesserClick();
    g.LeftButtonClick();
    g.UndoButtonClick();
    g.SaveCommand();
    EXPECT_TRUE(f.recorder.dialogs.empty());
    EXPECT_EQ(g.diagram(), nullptr);
}

TEST(DrawingForm, OpenDialogStartsOnResultFilesOffersAllFilesAndCancelChangesNothing)
{
    DrawingForm f;
    f.Script(std::nullopt);
    f.form->Open1Click();
    ASSERT_EQ(f.recorder.dialogs.size(), 1u);
    EXPECT_EQ(f.recorder.dialogs[0].filter,
              "MJ or RM out files (*.out)|*.out|Network diagrams (*.dia)|*.dia|Steiner (MP) output (*.sto)|*.sto|"
              "Formatted diagrams (*.fdi)|*.fdi|All files (*)|*");
    EXPECT_EQ(f.recorder.dialogs[0].filterIndex, 1);
    EXPECT_EQ(f.form->diagram(), nullptr);

    // Under "All files" a name without a known extension is refused with a message; nothing is read.
    TempDir dir;
    WriteFileBytes(dir.file("network.txt"), ReadFileBytes(Net()));
    DrawingForm g;
    g.Open(dir.file("network.txt"), 5);
    EXPECT_EQ(g.recorder.lastMessage(), "The kind of the file network.txt cannot be told from its name. Please "
                                        "choose a file ending in .out, .dia, .sto or .fdi.");
    EXPECT_TRUE(g.form->diagram() == nullptr || g.form->diagram()->TaxonCount() == 0);
}

TEST(DrawingForm, EmptyFormClosesWithoutAskingAndHelpNamesWhatTheFormShows)
{
    {
        DrawingForm f;
        EXPECT_TRUE(f.form->ruecksetzen());
        EXPECT_TRUE(f.recorder.questions.empty());
        EXPECT_TRUE(f.recorder.dialogs.empty());
    }
    // A result file without MP results has no Shortest Trees group: the help names the MP
    // calculation, not a box that is not there.
    DrawingForm f;
    f.OpenFinished(Net(), 1);
    ASSERT_TRUE(Hidden(f.form->SteinerGroup));
    f.recorder.messages.clear();
    f.form->HelpButton->click();
    ASSERT_EQ(f.recorder.messages.size(), 1u);
    const std::string help = f.recorder.messages[0];
    EXPECT_EQ(help.find("box below"), std::string::npos);
    EXPECT_NE(help.find("\r1. Apply the MP algorithm to your out-file (Calculate Network > Optional Post-Processing > "
                        "MP Calculation)"),
              std::string::npos)
        << help;
    EXPECT_NE(NetworkHelp(true).find("\r1. Activate the Shortest Trees Network by choosing \"Network\" in the "
                                     "Shortest Trees group."),
              std::string::npos);
    // With a diagram not saved the question stands.
    f.recorder.questions.clear();
    f.Answer(true);
    EXPECT_TRUE(f.form->ruecksetzen());
    ASSERT_EQ(f.recorder.questions.size(), 1u);
    EXPECT_EQ(f.recorder.questions[0].text, "Do you really want to exit without saving?");
}

TEST(DrawingForm, ResultFileRunsThroughTheLayoutStatesToTheFinishedView)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.Open(Net(), 1, {true});  // Yes: correct the torso
    ASSERT_NE(g.layout(), nullptr);
    ASSERT_EQ(f.recorder.questions.size(), 1u);
    EXPECT_EQ(f.recorder.questions[0].text, kTorsoQuestion);
    EXPECT_EQ(f.recorder.messages, std::vector<std::string>{"Diagram is not adapted to the screen. It will be redrawn."});
    EXPECT_EQ(g.layout()->State, LayoutState::TorsoCorrection);
    EXPECT_FALSE(Hidden(g.EndCorrectionButton));
    EXPECT_FALSE(Hidden(g.Zoom_Box));
    EXPECT_FALSE(Hidden(g.Cursor_Box));
    EXPECT_TRUE(g.Image1->isEnabled());
    EXPECT_FALSE(g.File1->isEnabled());
    EXPECT_FALSE(g.Exit1->isEnabled());
    // The torso is drawn: the four torso nodes are placed, the branches are not yet.
    EXPECT_TRUE(f.d().Taxon(f.d().FindTaxon("     1")).Active);
    EXPECT_FALSE(f.d().Taxon(f.d().FindTaxon("     7")).Active);
    EXPECT_NE(ImagePixel(f.image(), NodePixel(f.d(), f.d().FindTaxon("     1"))), ColorWhite);

    g.EndCorrectionButtonClick();
    EXPECT_EQ(g.layout()->State, LayoutState::Complete);
    EXPECT_TRUE(g.layout()->LayoutComplete);
    EXPECT_TRUE(Hidden(g.EndCorrectionButton));
    EXPECT_TRUE(Hidden(g.StopButton));
    EXPECT_FALSE(Hidden(g.FinalizeButton));
    EXPECT_TRUE(f.d().Taxon(f.d().FindTaxon("     7")).Active);

    g.FinalizeButtonClick();
    EXPECT_EQ(g.layout()->State, LayoutState::Finished);
    EXPECT_FALSE(Hidden(g.Parameters));
    EXPECT_TRUE(Hidden(g.FinalizeButton));
    EXPECT_FALSE(Hidden(g.UndoButton));
    EXPECT_FALSE(g.UndoButton->isEnabled());
    EXPECT_FALSE(Hidden(g.StatisticButton));
    EXPECT_FALSE(Hidden(g.HelpButton));
    EXPECT_TRUE(Hidden(g.SteinerGroup));  // no shortest trees in a result file
    EXPECT_EQ(g.grab().toImage().pixel(g.width() - 5, g.height() - 5) & 0xFFFFFF, 0xFFFFFFu);  // white form
    EXPECT_TRUE(g.NodeNames->isChecked());
    EXPECT_TRUE(g.NodesProportional->isChecked());
    EXPECT_TRUE(g.MutatedPositions->isChecked());
    EXPECT_FALSE(g.OnlyTorso->isChecked());
    EXPECT_EQ(g.MedCircRadSpin->value(), 3);
    EXPECT_EQ(g.TaxCircMinSizeSpin->value(), 4);
    EXPECT_EQ(g.TaxCircMaxSizeSpin->value(), 50);
    EXPECT_TRUE(g.Save1->isEnabled());
    EXPECT_TRUE(g.Print1->isEnabled());
    EXPECT_TRUE(g.File1->isEnabled());
    // Six colour schemes from the further information, offered in the (hidden) combo box.
    ASSERT_EQ(f.d().Schemes.size(), 6u);
    EXPECT_EQ(f.d().Schemes[1].Name, "Geography");
    EXPECT_EQ(f.d().Schemes[1].Labels, std::vector<std::string>{"Norway"});
    EXPECT_EQ(g.CmbColorScheme->count(), 7);

    // The finished view is the headless layout's picture.
    TDrawNetwork_Diagramm headless;
    QImage image(777, 553, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(OpenAndLayOut(Net(), headless, image, std::nullopt));
    for (int t = 1; t <= headless.TaxonCount(); ++t) {
        EXPECT_DOUBLE_EQ(headless.Taxon(t).X, f.d().Taxon(t).X);
        EXPECT_DOUBLE_EQ(headless.Taxon(t).Y, f.d().Taxon(t).Y);
    }
}

TEST(DrawingForm, PauseDuringBranchPlacementWaitsForContinue)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.Open(Net(), 1, {true});
    ASSERT_EQ(g.layout()->State, LayoutState::TorsoCorrection);
    // The Pause click arrives while the branches are painted (each painting lets messages run).
    int pumps = 0;
    platform::CurrentHandlers().processMessages = [&] {
        if (++pumps == 1) {
            EXPECT_FALSE(Hidden(g.StopButton));
            EXPECT_TRUE(Hidden(g.EndCorrectionButton));
            EXPECT_TRUE(Hidden(g.Zoom_Box));
            g.StopButton->click();
            // A second Continue while the pass still runs is refused.
            g.EndCorrectionButtonClick();
        }
    };
    g.EndCorrectionButtonClick();
    EXPECT_EQ(g.layout()->State, LayoutState::Paused);
    EXPECT_FALSE(g.layout()->LayoutComplete);
    EXPECT_FALSE(Hidden(g.EndCorrectionButton));
    EXPECT_FALSE(Hidden(g.UndoButton));
    EXPECT_TRUE(Hidden(g.StopButton));
    EXPECT_FALSE(Hidden(g.Zoom_Box));
    platform::CurrentHandlers().processMessages = [] {};
    g.EndCorrectionButtonClick();
    EXPECT_EQ(g.layout()->State, LayoutState::Complete);
    EXPECT_FALSE(Hidden(g.FinalizeButton));
}

TEST(DrawingForm, FileWithoutNetworkIsRefused)
{
    TempDir dir;
    WriteFileBytes(dir.file("empty.out"), "Nothing here\r\n");
    DrawingForm f;
    f.Open(dir.file("empty.out"), 1);
    EXPECT_EQ(f.recorder.messages, std::vector<std::string>{"The chosen file has the wrong format or contains no data."});
    EXPECT_FALSE(f.form->Image1->isEnabled());
    EXPECT_EQ(f.form->layout(), nullptr);
    EXPECT_TRUE(f.form->File1->isEnabled());

    WriteFileBytes(dir.file("bad.dia"), "garbage\n");
    f.Open(dir.file("bad.dia"), 2);
    EXPECT_EQ(f.recorder.lastMessage(), "An error occurred. Please contact Calbrook Technology for help.");
    WriteFileBytes(dir.file("bad.fdi"), "SHOW_NODENAMES;TRUE\r\nMIN_CIRC_RADIUS;big\r\n");
    f.Open(dir.file("bad.fdi"), 4);
    EXPECT_EQ(f.recorder.lastMessage(),
              "An error occurred while loading the diagram. Please contact Calbrook Technology for help.");
    EXPECT_TRUE(Hidden(f.form->Parameters));

    // A formatted diagram without links (here: nothing but options) used to show as an empty finished view.
    WriteFileBytes(dir.file("empty.fdi"), "SHOW_NODENAMES;TRUE\r\nMIN_CIRC_RADIUS;8\r\n");
    f.Open(dir.file("empty.fdi"), 4);
    EXPECT_EQ(f.recorder.lastMessage(), "The chosen file has the wrong format or contains no data.");
    EXPECT_TRUE(Hidden(f.form->Parameters));
    EXPECT_FALSE(f.form->Image1->isEnabled());
    EXPECT_EQ(f.d().TaxonCount(), 0);

    // Random bytes named .dia read as zero counts: refused in the same way, not drawn empty.
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise.push_back(static_cast<char>((i * 7919 + i / 13) & 0xFF));
    WriteFileBytes(dir.file("x.dia"), noise);
    f.Open(dir.file("x.dia"), 2);
    EXPECT_EQ(f.recorder.messages, std::vector<std::string>{"The chosen file has the wrong format or contains no data."});
    EXPECT_TRUE(Hidden(f.form->Parameters));
    EXPECT_FALSE(f.form->Image1->isEnabled());
    EXPECT_EQ(f.d().TaxonCount(), 0);
}

TEST(DrawingForm, LineFeedOnlyFilesAreRepairedBeforeReading)
{
    TempDir dir;
    std::string text = ReadFileBytes(Net());
    std::string lf;
    for (char c : text)
        if (c != '\r')
            lf += c;
    WriteFileBytes(dir.file("lf.out"), lf);
    DrawingForm f;
    f.OpenFinished(dir.file("lf.out"), 1);
    EXPECT_EQ(f.d().LinkCount(), 8);
    EXPECT_NE(ReadFileBytes(dir.file("lf.out")).find("\r\n"), std::string::npos);
}

TEST(DrawingForm, DiagramsGoStraightToTheFinishedView)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.Open(FixturePath("diagram/small.dia"), 2);
    EXPECT_EQ(g.layout(), nullptr);
    EXPECT_FALSE(Hidden(g.Parameters));
    EXPECT_TRUE(g.Image1->isEnabled());
    EXPECT_TRUE(f.recorder.messages.empty());
    EXPECT_EQ(ImagePixel(f.image(), QPoint(300, 200)), ColorYellow);  // taxon 1 at its stored position

    // A formatted diagram brings its display options.
    DiagramDisplayOptions stored;
    TNetwork_Diagramm probe;
    ASSERT_TRUE(probe.LoadFormatted(FixturePath("diagram/styled.fdi"), stored));
    f.Open(FixturePath("diagram/styled.fdi"), 4);
    EXPECT_EQ(g.NodeNames->isChecked(), stored.showNames);
    EXPECT_EQ(g.NodesProportional->isChecked(), stored.proportional);
    EXPECT_EQ(g.MedCircRadSpin->value(), stored.medianRadius);
    EXPECT_EQ(g.TaxCircMaxSizeSpin->value(), stored.maxRadius);
    EXPECT_EQ(f.d().TaxonCount(), probe.TaxonCount());
}

TEST(DrawingForm, KnownExtensionsAreReadByTheirNameWhateverTheFilter)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    // A typed "x.fdi" with the preset Steiner filter used to be read as an MP result and refused.
    f.Open(FixturePath("diagram/styled.fdi"), 3);
    EXPECT_TRUE(f.recorder.messages.empty()) << f.recorder.lastMessage();
    EXPECT_EQ(g.layout(), nullptr);
    EXPECT_FALSE(Hidden(g.Parameters));
    EXPECT_EQ(f.d().LinkCount(), 5);
    f.Open(FixturePath("diagram/small.dia"), 1);
    EXPECT_TRUE(f.recorder.messages.empty()) << f.recorder.lastMessage();
    EXPECT_FALSE(Hidden(g.Parameters));
    EXPECT_EQ(f.d().TaxonCount(), 6);
    // Another extension is read by the filter chosen.
    TempDir dir;
    WriteFileBytes(dir.file("net.txt"), ReadFileBytes(Net()));
    f.Open(dir.file("net.txt"), 1, {false});
    EXPECT_NE(g.layout(), nullptr);
}

TEST(DrawingForm, ZoomAndNavigation)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TDrawNetwork_Diagramm& d = f.d();
    const double cx = d.DiagramCenterX;
    const double x7 = d.Taxon(7).X;
    const double length = g.layout()->MutationLength;
    g.Zoom_groesser->click();
    g.Zoom_kleiner->click();
    EXPECT_NEAR(d.Taxon(7).X - cx, 0.99 * (x7 - cx), 1e-9);
    EXPECT_NEAR(g.layout()->MutationLength, 0.99 * length, 1e-9);
    EXPECT_EQ(g.ZoomStep, 1);

    const QPoint before = NodePixel(d, 7);
    const TColor colour = ImagePixel(f.image(), before);
    g.LeftButton->click();
    EXPECT_EQ(NodePixel(d, 7), before - QPoint(30, 0));
    EXPECT_EQ(ImagePixel(f.image(), before - QPoint(30, 0)), colour);
    g.ShiftInterval->setValue(10);
    g.DownButton->click();
    EXPECT_EQ(NodePixel(d, 7), before + QPoint(-30, 10));
}

TEST(DrawingForm, DraggingANodeMovesItAndUndoPutsItBack)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TDrawNetwork_Diagramm& d = f.d();
    const int node = d.FindTaxon("     7");
    const QPoint from = NodePixel(d, node);
    const TColor fill = ImagePixel(f.image(), from);
    const QPoint to = from + QPoint(-40, 30);
    ASSERT_EQ(ImagePixel(f.image(), to), ColorWhite);
    f.Drag(from, to);
    EXPECT_EQ(NodePixel(d, node), to);
    EXPECT_EQ(ImagePixel(f.image(), to), fill);
    EXPECT_EQ(ImagePixel(f.image(), from), ColorWhite);
    EXPECT_TRUE(g.UndoButton->isEnabled());
    EXPECT_EQ(g.MovedNode, 0);

    // A move of at most 2 pixels does nothing.
    f.Drag(to, to + QPoint(2, -2));
    EXPECT_EQ(NodePixel(d, node), to);

    g.UndoButton->click();
    EXPECT_EQ(NodePixel(d, node), from);
    EXPECT_EQ(ImagePixel(f.image(), from), fill);
    EXPECT_FALSE(g.UndoButton->isEnabled());
}

TEST(DrawingForm, DraggingTheEndOfAHighlightedLinkTurnsTheLink)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TDrawNetwork_Diagramm& d = f.d();
    // Link 8 (mv 2 - 7) hangs at the end of a branch; 7 is its loose end.
    int link = 0;
    for (int l = 1; l <= d.LinkCount(); ++l)
        if (d.Link(l).Taxon2 == "     7")
            link = l;
    ASSERT_NE(link, 0);
    const int fixed = d.FindTaxon(d.Link(link).Taxon1), moved = d.FindTaxon("     7");
    const QPoint a = NodePixel(d, fixed), b = NodePixel(d, moved);
    const double length = std::hypot(d.Taxon(moved).X - d.Taxon(fixed).X, d.Taxon(moved).Y - d.Taxon(fixed).Y);
    const int width = d.Link(link).Width;
    // A third of the way along, away from the mutation label at the middle.
    f.Click(a + (b - a) / 3);
    EXPECT_EQ(g.HitIsLink, true);
    EXPECT_EQ(g.RotationLink, link);
    EXPECT_EQ(d.Link(link).Width, 3);
    EXPECT_TRUE(f.recorder.questions.empty() || f.recorder.questions.back().text == kTorsoQuestion);
    EXPECT_EQ(d.LinkSide2, std::vector<std::string>{"     7"});

    // Drag the loose end to the other side of the fixed end.
    const QPoint target = a - (b - a);
    f.Drag(b, target);
    const double nx = d.Taxon(moved).X - d.Taxon(fixed).X, ny = d.Taxon(moved).Y - d.Taxon(fixed).Y;
    EXPECT_NEAR(std::hypot(nx, ny), length, 1e-6);
    EXPECT_EQ(NodePixel(d, fixed), a);
    // The new direction points at the mouse.
    const QPoint t = target - a;
    EXPECT_NEAR(std::atan2(ny, nx), std::atan2(t.y(), t.x()), 0.05);
    EXPECT_TRUE(g.UndoButton->isEnabled());

    // A click on a node that is not an end of the link ends the rotation.
    f.Click(NodePixel(d, d.FindTaxon("     2")));
    EXPECT_EQ(g.RotationLink, 0);
    EXPECT_EQ(d.Link(link).Width, width);
}

TEST(DrawingForm, EveryDisplayOptionRepaintsWhereItShould)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TDrawNetwork_Diagramm& d = f.d();
    const int median = d.FindTaxon("mv   2");
    const int branch = d.FindTaxon("     7");       // outside the torso
    const int big = d.FindTaxon("     1");          // frequency 5: the largest node
    const QPoint m = NodePixel(d, median), b = NodePixel(d, branch), n = NodePixel(d, big);
    auto white = [&](QPoint p) { return ImagePixel(f.image(), p) == ColorWhite; };

    // Each option is turned off and on again: the ink where its elements are drawn drops, and
    // comes back.
    auto disc = [](QPoint c, int r) { return QRect(c - QPoint(r, r), c + QPoint(r, r)); };
    auto box = [&](const DiagramRect& r) {
        const int ox = d.ImageCenterX - d.DiagramCenterX, oy = d.ImageCenterY - d.DiagramCenterY;
        return QRect(QPoint(static_cast<int>(r.x1) + ox, static_cast<int>(r.y1) + oy),
                     QPoint(static_cast<int>(r.x2) + ox, static_cast<int>(r.y2) + oy));
    };
    struct Case {
        QCheckBox* option;
        QRect where;
    };
    const Case cases[] = {
        {g.Medianvectors, disc(m, 3)},
        {g.OnlyTorso, disc(b, 4)},
        {g.NodeNames, box(d.Taxon(branch).NameRect)},
        {g.MutatedPositions, box(d.Link(1).Mutation(1).LabelRect)},
        {g.NodesProportional, disc(n, 8)},
    };
    for (const Case& c : cases) {
        const int on = f.Ink(c.where);
        c.option->click();
        const int off = f.Ink(c.where);
        EXPECT_LT(off, on - 5) << c.option->text().toStdString();
        c.option->click();
        EXPECT_EQ(f.Ink(c.where), on) << c.option->text().toStdString();
    }

    // Node sizes: the ink in the ring between a smaller and a larger radius.
    auto ringInk = [&](QPoint c, int r1, int r2) {
        int ink = 0;
        for (int x = -r2; x <= r2; ++x)
            for (int y = -r2; y <= r2; ++y) {
                const double r = std::hypot(x, y);
                if (r > r1 + 1 && r < r2 - 1 && !white(c + QPoint(x, y)))
                    ++ink;
            }
        return ink;
    };
    auto radius = [&](int node) { return d.NodeRadius(node, g.displayOptions()); };
    // A frequent haplotype reaches the maximum size.
    d.Taxon(big).Frequency = 5000;
    g.refreshButtonClick();
    ASSERT_EQ(radius(big), 50);
    const int wide = ringInk(n, 20, 50);
    g.TaxCircMaxSizeSpin->setValue(20);
    EXPECT_EQ(radius(big), 20);
    EXPECT_LT(ringInk(n, 20, 50), wide / 2);
    g.TaxCircMinSizeSpin->setValue(10);
    g.NodesProportional->click();
    EXPECT_EQ(radius(branch), 10);
    EXPECT_GT(ringInk(b, 4, 10), 20);

    const int medianRing = ringInk(m, 3, 8);
    g.MedCircRadSpin->setValue(7);
    EXPECT_GT(ringInk(m, 3, 8), medianRing + 20);

    // Font size: every name and label takes it; 0 changes nothing.
    g.FontSizeSpin->setValue(12);
    for (const auto& t : d.Taxa)
        EXPECT_EQ(t.NameHeight, 12);
    EXPECT_EQ(d.Link(1).Mutation(1).Height, 12);
    g.FontSizeSpin->setValue(0);
    EXPECT_EQ(d.Taxon(1).NameHeight, 12);
}

TEST(DrawingForm, ShortestTreesOfAnMpResult)
{
    {
        DrawingForm f;
        TGraphik_Menue& g = *f.form;
        f.OpenFinished(Sto(), 3, {false});  // No: the original network with the trees inside
        ASSERT_GE(f.recorder.questions.size(), 2u);
        EXPECT_EQ(f.recorder.questions[0].text, ShortestTreesQuestion);
        EXPECT_FALSE(Hidden(g.SteinerGroup));
        EXPECT_TRUE(g.RadioCompleteNetwork->isChecked());
        EXPECT_TRUE(g.RadioCompleteNetwork->isEnabled());
        EXPECT_TRUE(Hidden(g.PreviousTreeButton));
        EXPECT_TRUE(Hidden(g.NextTreeButton));
        TDrawNetwork_Diagramm& d = f.d();
        for (const auto& l : d.Links)
            EXPECT_TRUE(l.Active);

        g.RadioSteinerTree->click();
        EXPECT_EQ(g.CurrentSteinerTree, 1);
        EXPECT_TRUE(Hidden(g.PreviousTreeButton));
        EXPECT_FALSE(Hidden(g.NextTreeButton));
        EXPECT_TRUE(d.Link(1).Active);   // tree 1 has link 1, not link 4
        EXPECT_FALSE(d.Link(4).Active);
        const QImage tree1 = f.image().copy();
        g.NextTreeButton->click();
        EXPECT_EQ(g.CurrentSteinerTree, 2);
        EXPECT_TRUE(Hidden(g.NextTreeButton));
        EXPECT_FALSE(Hidden(g.PreviousTreeButton));
        EXPECT_FALSE(d.Link(1).Active);
        EXPECT_TRUE(d.Link(4).Active);
        EXPECT_NE(f.image(), tree1);
        g.PreviousTreeButton->click();
        EXPECT_EQ(g.CurrentSteinerTree, 1);
        EXPECT_TRUE(Hidden(g.PreviousTreeButton));
        EXPECT_EQ(f.image(), tree1);

        g.RadioSteinerNetwork->click();
        EXPECT_TRUE(Hidden(g.NextTreeButton));
        EXPECT_FALSE(d.Link(1).Active);
        EXPECT_FALSE(d.Link(6).Active);
        g.RadioCompleteNetwork->click();
        for (const auto& l : d.Links)
            EXPECT_TRUE(l.Active);
    }
    {
        DrawingForm f;
        TGraphik_Menue& g = *f.form;
        f.OpenFinished(Sto(), 3, {true});  // Yes: the MP network on its own
        EXPECT_TRUE(g.RadioSteinerNetwork->isChecked());
        EXPECT_FALSE(g.RadioCompleteNetwork->isEnabled());
        EXPECT_EQ(f.d().LinkCount(), 6);
        for (const auto& l : f.d().Links)
            EXPECT_TRUE(l.Active);
    }
}

TEST(DrawingForm, SavedFormattedDiagramReopensAsTheSamePicture)
{
    TempDir dir;
    std::string fdi;
    QImage shown;
    std::vector<TaxonType> taxa;
    {
        DrawingForm f;
        TGraphik_Menue& g = *f.form;
        f.OpenFinished(Net(), 1);
        f.Drag(NodePixel(f.d(), 7), NodePixel(f.d(), 7) + QPoint(25, 25));
        g.OnlyTorso->click();
        g.OnlyTorso->click();
        f.Script(dir.file("net"), 1);
        g.SaveCommand();
        ASSERT_EQ(f.recorder.dialogs.back().filter,
                  "Formatted network diagrams (*.fdi)|*.fdi|Bitmap (*.bmp)|*.bmp|Portable document format (*.pdf)|*.pdf|"
                  "Scalable vector graphics (*.svg)|*.svg|Portable network graphics (*.png)|*.png");
        EXPECT_EQ(f.recorder.dialogs.back().initialName, Net().substr(0, Net().size() - 3) + "fdi");
        EXPECT_TRUE(g.DiagramSaved);
        fdi = dir.file("net.fdi");
        ASSERT_TRUE(FileExists(fdi));
        shown = f.image().copy();
        taxa = f.d().Taxa;
    }
    DrawingForm f;
    f.Open(fdi, 4);
    // Positions are stored in whole pixels, so labels placed between nodes may move by a pixel.
    ASSERT_EQ(f.d().Taxa.size(), taxa.size());
    for (size_t i = 0; i < taxa.size(); ++i) {
        EXPECT_NEAR(f.d().Taxa[i].X, taxa[i].X, 0.5);
        EXPECT_NEAR(f.d().Taxa[i].Y, taxa[i].Y, 0.5);
        EXPECT_EQ(f.d().Taxa[i].Active, taxa[i].Active);
    }
    EXPECT_EQ(f.form->displayOptions().showNames, true);
    int differing = 0;
    for (int x = 0; x < shown.width(); ++x)
        for (int y = 0; y < shown.height(); ++y)
            differing += shown.pixel(x, y) != f.image().pixel(x, y) ? 1 : 0;
    EXPECT_LT(differing, shown.width() * shown.height() / 500);
    shown = f.image().copy();

    // The command line, asked to paint as the form does, draws the saved diagram as the
    // form shows it.
    const CommandResult r = RunCommand(CliPath() + " draw " + fdi + " -o " + dir.file("cli.png") +
                                       " --plain");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage cli(QString::fromStdString(dir.file("cli.png")));
    EXPECT_EQ(cli.convertToFormat(QImage::Format_RGB32), shown);
}

TEST(DrawingForm, BitmapAndPdfExports)
{
    TempDir dir;
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    // A highlighted link is shown in its normal width in the bitmap.
    const TNetwork_Diagramm& d = f.d();
    const QPoint a = NodePixel(d, d.FindTaxon("mv   2")), b = NodePixel(d, d.FindTaxon("     7"));
    const QImage plain = f.image().copy();
    f.Click(a + (b - a) / 3);
    ASSERT_NE(g.RotationLink, 0);
    f.Script(dir.file("pic"), 2);
    g.SaveCommand();
    EXPECT_EQ(f.recorder.lastMessage(),
              "Warning: To save your modifications it is required to save as *.dia or *.fdi format additionally.");
    EXPECT_EQ(g.RotationLink, 0);
    EXPECT_FALSE(g.DiagramSaved);
    QImage bmp(QString::fromStdString(dir.file("pic.bmp")));
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(777, 553));
    EXPECT_EQ(bmp.convertToFormat(QImage::Format_RGB32), plain);

    f.Script(dir.file("page.pdf"), 3);
    const std::vector<TaxonType> before = f.d().Taxa;
    g.SaveCommand();
    EXPECT_FALSE(g.DiagramSaved);
    ASSERT_TRUE(FileExists(dir.file("page.pdf")));
    const CommandResult text = RunCommand("pdftotext " + dir.file("page.pdf") + " -");
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("Narvik"), std::string::npos);
    EXPECT_NE(text.out.find("Oslo_1"), std::string::npos);
    const CommandResult info = RunCommand("pdfinfo " + dir.file("page.pdf"));
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    const CommandResult meta = RunCommand("pdfinfo -meta " + dir.file("page.pdf"));
    EXPECT_NE(meta.out.find("Calbrook technologies ltd."), std::string::npos) << meta.out;
    // One page of the figure's print width (174 mm = 493.2 pt) in the image's proportions.
    EXPECT_NE(info.out.find("493 x 351 pts"), std::string::npos) << info.out;
    // The on-screen diagram is not changed by the export.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(f.d().Taxa[i].X, before[i].X);

}

TEST(DrawingForm, ExportsRightAfterSavingTheFormattedDiagramNeedNoWarning)
{
    TempDir dir;
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    // Right after the .fdi was saved the exports lose nothing: no warning. Once the diagram
    // changes again it comes back.
    const char* const warning =
        "Warning: To save your modifications it is required to save as *.dia or *.fdi format additionally.";
    f.Script(dir.file("net.fdi"), 1);
    g.SaveCommand();
    ASSERT_TRUE(g.DiagramSaved);
    f.recorder.messages.clear();
    f.Script(dir.file("after.pdf"), 3);
    g.SaveCommand();
    EXPECT_TRUE(FileExists(dir.file("after.pdf")));
    f.Script(dir.file("after.bmp"), 2);
    g.SaveCommand();
    EXPECT_TRUE(FileExists(dir.file("after.bmp")));
    EXPECT_TRUE(f.recorder.messages.empty()) << f.recorder.lastMessage();
    g.Zoom_groesser->click();
    f.Script(dir.file("zoomed.pdf"), 3);
    g.SaveCommand();
    EXPECT_EQ(f.recorder.messages, std::vector<std::string>{warning});
}

TEST(DrawingForm, ClosingAsksUntilTheDiagramIsSaved)
{
    TempDir dir;
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    f.recorder.questions.clear();
    f.Answer(false);
    f.Script(std::nullopt);  // No, then the save dialog is cancelled
    EXPECT_FALSE(g.close());
    EXPECT_TRUE(g.isVisible());
    ASSERT_EQ(f.recorder.questions.size(), 1u);
    EXPECT_EQ(f.recorder.questions[0].text, "Do you really want to exit without saving?");

    f.Answer(false);
    f.Script(dir.file("kept.fdi"), 1);
    EXPECT_TRUE(g.close());  // saved from the question
    EXPECT_TRUE(FileExists(dir.file("kept.fdi")));
    EXPECT_EQ(g.diagram(), nullptr);
}

TEST(DrawingForm, ClosingDuringTheLayoutStopsItFirst)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.Open(Net(), 1, {true});
    int pumps = 0;
    bool refused = false;
    platform::CurrentHandlers().processMessages = [&] {
        if (++pumps == 1) {
            f.Answer(true);  // exit without saving
            refused = !g.close();
        }
    };
    g.EndCorrectionButtonClick();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(g.isVisible());
    EXPECT_EQ(g.diagram(), nullptr);
    platform::CurrentHandlers().processMessages = [] {};
}

TEST(DrawingForm, RegisteredForTheMainMenu)
{
    EnsureApplication();
    const ToolFormRegistry& registry = ProgramToolForms();
    ASSERT_TRUE(static_cast<bool>(registry[ToolFormKind::DrawNetwork]));
    std::unique_ptr<QWidget> form(registry[ToolFormKind::DrawNetwork]());
    EXPECT_NE(dynamic_cast<TGraphik_Menue*>(form.get()), nullptr);
}

namespace {

// The middle of a rectangle that Draw recorded, on the image.
QPoint RectCentre(const TNetwork_Diagramm& d, const DiagramRect& r)
{
    return QPoint(static_cast<int>(std::lround((r.x1 + r.x2) / 2 + d.ImageCenterX - d.DiagramCenterX)),
                  static_cast<int>(std::lround((r.y1 + r.y2) / 2 + d.ImageCenterY - d.DiagramCenterY)));
}

template <class Dialog>
ModalDriver::Action On(std::function<void(Dialog&)> act)
{
    return [act](QWidget* modal) {
        auto* dialog = qobject_cast<Dialog*>(modal);
        ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
        act(*dialog);
        dialog->accept();
    };
}

}  // namespace

TEST(DrawingForm, RightClicksStyleLinksNodesNamesAndLabels)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TDrawNetwork_Diagramm& d = f.d();
    const int mv2 = d.FindTaxon("mv   2"), seven = d.FindTaxon("     7");
    int link = 0;
    for (int l = 1; l <= d.LinkCount(); ++l)
        if (d.Link(l).Taxon2 == "     7")
            link = l;
    const QPoint a = NodePixel(d, mv2), b = NodePixel(d, seven);

    {   // The link alone, then every link outside the torso.
        ModalDriver driver({On<TLinkStyleDlg>([](TLinkStyleDlg& dlg) {
                                EXPECT_FALSE(dlg.ApplyAllLinks());
                                dlg.SetLinkWidth(4);
                                dlg.SetLinkColor(ColorBlue);
                            }),
                            On<TLinkStyleDlg>([](TLinkStyleDlg& dlg) {
                                EXPECT_EQ(dlg.LinkWidth(), 4);  // preset from the link
                                dlg.SetLinkStyle(1);
                                dlg.SetApplyAllLinks(true);
                            })});
        f.Click(a + (b - a) / 3, Qt::RightButton);
        EXPECT_EQ(d.Link(link).Width, 4);
        EXPECT_EQ(d.Link(link).Color, ColorBlue);
        EXPECT_EQ(d.Link(1).Width, 1);
        EXPECT_EQ(ImagePixel(f.image(), a + (b - a) / 3), ColorBlue);
        f.Click(a + (b - a) / 3, Qt::RightButton);
        EXPECT_EQ(driver.actionsRun(), 2u);
        for (const auto& l : d.Links)
            EXPECT_EQ(l.Style, l.InTorso ? 0 : 1);
    }
    {   // A node of one colour and frequency 5 is offered as two slices, 4 and 1.
        const int big = d.FindTaxon("     1");
        ASSERT_EQ(d.Taxon(big).Pies.size(), 1u);
        ASSERT_EQ(d.Taxon(big).Pies[0].Frequency, 5);
        const TColor fill = d.Taxon(big).Pies[0].Color;
        ModalDriver driver({On<TTaxonStyleDlg_new>([](TTaxonStyleDlg_new& dlg) {
            EXPECT_EQ(dlg.PieFrequencies(), (std::vector<int32_t>{4, 1}));
            EXPECT_EQ(dlg.PieColours()[1], ColorBlack);
            dlg.SetPieColours({ColorYellow, ColorRed});
        })});
        d.Schemes[1].Active = true;
        f.Click(NodePixel(d, big), Qt::RightButton);
        ASSERT_EQ(d.Taxon(big).Pies.size(), 2u);
        EXPECT_EQ(d.Taxon(big).Pies[0].Color, fill);
        EXPECT_EQ(d.Taxon(big).Pies[1].Color, ColorRed);
        EXPECT_EQ(d.Taxon(big).Pies[0].Frequency + d.Taxon(big).Pies[1].Frequency, 5);
        EXPECT_FALSE(d.Schemes[1].Active);
    }
    {   // A name gets its own size: "Font size" shows that sizes differ.
        ModalDriver driver({On<TTaxonNamePropertiesDlg>([](TTaxonNamePropertiesDlg& dlg) {
            dlg.SetTextSize(11);
            dlg.SetTextStyle(FontBold);
        })});
        f.Click(RectCentre(d, d.Taxon(seven).NameRect), Qt::RightButton);
        EXPECT_EQ(d.Taxon(seven).NameHeight, 11);
        EXPECT_EQ(d.Taxon(seven).NameStyle, FontBold);
        EXPECT_NE(d.Taxon(mv2).NameHeight, 11);
        EXPECT_EQ(g.FontSizeSpin->value(), 0);
    }
    {   // A mutation label, and with it its whole link.
        const LinkType& l = d.Link(5);  // two mutations
        ASSERT_EQ(l.MutationCount(), 2);
        ModalDriver driver({On<TMutationPropertiesDlg>([](TMutationPropertiesDlg& dlg) {
            dlg.SetTextColor(ColorBlue);
            dlg.SetApplyToLink(true);
        })});
        f.Click(RectCentre(d, l.Mutation(1).LabelRect), Qt::RightButton);
        EXPECT_EQ(driver.actionsRun(), 1u);
        EXPECT_EQ(d.Link(5).Mutation(1).Color, ColorBlue);
        EXPECT_EQ(d.Link(5).Mutation(2).Color, ColorBlue);
        EXPECT_NE(d.Link(1).Mutation(1).Color, ColorBlue);
    }
}

TEST(DrawingForm, DoubleClickShowsTaxonInformationAndStatisticsDisableTheForm)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TDrawNetwork_Diagramm& d = f.d();
    const QPoint node = NodePixel(d, d.FindTaxon("     1"));
    // A double click arrives after the press and release of its first click.
    f.Click(node);
    QTest::mouseDClick(g.Image1, Qt::LeftButton, Qt::NoModifier, node);
    EXPECT_TRUE(g.HitIsNode);
    ASSERT_NE(Tax_info, nullptr);
    EXPECT_TRUE(Tax_info->isVisible());
    EXPECT_FALSE(g.isEnabled());
    ASSERT_GT(Tax_info->TaxInfoBox()->count(), 3);
    EXPECT_EQ(Tax_info->TaxInfoBox()->item(0)->text(), "Information about taxon Oslo_1:");
    // While it is open a left click moves nothing.
    EXPECT_FALSE(g.TaxonInformationMinimised());
    Tax_info->close();
    EXPECT_TRUE(g.isEnabled());
    EXPECT_TRUE(g.TaxonInformationMinimised());

    g.StatisticButton->click();
    ASSERT_NE(Graph_Stat, nullptr);
    EXPECT_TRUE(Graph_Stat->isVisible());
    EXPECT_FALSE(g.isEnabled());
    ASSERT_TRUE(Graph_Stat->Figures().has_value());
    EXPECT_EQ(Graph_Stat->Figures()->totalHaplotypes, d.TotalHaplotypes);
    Graph_Stat->close();
    EXPECT_TRUE(g.isEnabled());
}

TEST(DrawingForm, PrintsTheFigureOnALandscapePage)
{
    TempDir dir;
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir.file("print.pdf")));
    PrintFigure(printer, f.d(), f.image().width(), f.image().height(), g.displayOptions());
    const CommandResult info = RunCommand("pdfinfo " + dir.file("print.pdf"));
    ASSERT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("842 x 595"), std::string::npos) << info.out;
    // The painting itself, as vectors and text, not a picture of the screen.
    EXPECT_NE(RunCommand("pdftotext " + dir.file("print.pdf") + " -").out.find("Narvik"), std::string::npos);
    const CommandResult images = RunCommand("pdfimages -list " + dir.file("print.pdf"));
    EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2) << images.out;

    // The printer set-up dialog confirmed says so; cancelled it says nothing.
    {
        ModalDriver driver({[](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); },
                            [](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }});
        g.Printersetup1Click();
        EXPECT_EQ(f.recorder.lastMessage(), "The printer setup has been changed.");
        f.recorder.messages.clear();
        g.Printersetup1Click();
        EXPECT_TRUE(f.recorder.messages.empty());
    }
    // A cancelled print dialog prints nothing.
    {
        ModalDriver driver({[](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }});
        g.Print1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
}

TEST(DrawingForm, LoadTraitsMakesPiesWithALegendThatUndoTakesBack)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    ASSERT_TRUE(g.LoadTraits1->isEnabled());
    TempDir dir;
    WriteFileBytes(dir.file("bad.csv"), "name,East,North\nOslo_1,3\n");
    WriteFileBytes(dir.file("t.csv"), "name,East,North\nOslo_1,3,0\nOslo_2,0,2\nTromso,1,1\nVisby,1,0\n");
    const int oslo = f.d().FindTaxon("     1");
    const PieType before = f.d().Taxon(oslo).Pies;
    const std::vector<SchemeType> schemesBefore = f.d().Schemes;

    f.Script(std::nullopt);  // cancelled
    g.LoadTraits1Click();
    ASSERT_EQ(f.recorder.dialogs.size(), 2u);
    EXPECT_EQ(f.recorder.dialogs.back().filter, kTraitsFilter);
    // It opens in the diagram's folder, where the table usually lies.
    EXPECT_EQ(f.recorder.dialogs.back().initialName, Net().substr(0, Net().find_last_of('/') + 1));
    f.Script(dir.file("bad.csv"));
    f.recorder.messages.clear();
    g.LoadTraits1Click();
    ASSERT_EQ(f.recorder.messages.size(), 1u);
    EXPECT_NE(f.recorder.messages[0].find("line 2: 2 fields where the header has 3"), std::string::npos);
    EXPECT_EQ(f.d().Taxon(oslo).Pies.size(), before.size());

    f.Script(dir.file("t.csv"));
    f.recorder.messages.clear();
    g.LoadTraits1Click();
    ASSERT_EQ(f.d().Taxon(oslo).Pies.size(), 2u);  // 3 East, 2 North with the merged Oslo_2
    EXPECT_EQ(f.d().Taxon(oslo).Pies[1].Frequency, 2);
    ASSERT_EQ(f.recorder.messages.size(), 1u);
    EXPECT_NE(f.recorder.messages[0].find("not in the diagram: Visby."), std::string::npos);
    EXPECT_TRUE(g.UndoButton->isEnabled());
    const size_t levelsWithTraits = g.UndoLevels();
    // The legend's swatches of both groups are in the picture.
    std::map<TColor, int> colours;
    for (int y = 0; y < f.image().height(); ++y)
        for (int x = 0; x < f.image().width(); ++x)
            ++colours[ImagePixel(f.image(), QPoint(x, y))];
    const TColor east = TraitGroupStyle(0).Color, north = TraitGroupStyle(1).Color;
    EXPECT_GT(colours[east], 80);
    EXPECT_GT(colours[north], 80);
    const int withLegend = colours[NoTraitColor];
    EXPECT_GT(withLegend, 0);  // nodes without traits and their swatch
    // With proportional nodes of several sizes the box also holds the size circles.
    if (g.NodesProportional->isChecked())
        g.NodesProportional->click();
    const LegendBox traitsOnly = g.legendBox();
    ASSERT_FALSE(traitsOnly.empty());
    g.NodesProportional->click();
    ASSERT_TRUE(g.NodesProportional->isChecked());
    ASSERT_FALSE(SizeLegendFrequencies(f.d(), g.displayOptions()).empty());
    EXPECT_GT(g.legendBox().height, traitsOnly.height);
    g.NodesProportional->click();
    EXPECT_EQ(g.legendBox().height, traitsOnly.height);

    // The display changes since are undone first, then the traits.
    const size_t changesSince = g.UndoLevels() - levelsWithTraits;
    for (size_t k = 0; k <= changesSince; ++k)
        g.UndoButtonClick();
    EXPECT_EQ(f.d().Taxon(oslo).Pies.size(), before.size());
    EXPECT_EQ(f.d().Taxon(oslo).Pies[0].Color, before[0].Color);
    EXPECT_EQ(TraitsScheme(f.d()), nullptr);
    EXPECT_EQ(f.d().Schemes.size(), schemesBefore.size());
    int left = 0;
    for (int y = 0; y < f.image().height(); ++y)
        for (int x = 0; x < f.image().width(); ++x)
            left += ImagePixel(f.image(), QPoint(x, y)) == east;
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(g.legendBox().empty());
}

TEST(DrawingForm, LayoutAndViewButtonsAnswerTheirAccessKeys)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    // Every button of the layout and the view has its own access key, none taken from the menu bar.
    QPushButton* const buttons[] = {g.EndCorrectionButton, g.StopButton, g.FinalizeButton, g.UndoButton,
                                    g.StatisticButton,     g.LeftButton, g.RightButton,    g.UpButton,
                                    g.DownButton};
    std::set<int> keys = {QKeySequence::mnemonic("&File")[0].toCombined(), QKeySequence::mnemonic("&Exit")[0].toCombined()};
    for (QPushButton* b : buttons) {
        const QKeySequence key = QKeySequence::mnemonic(b->text());
        ASSERT_FALSE(key.isEmpty()) << b->objectName().toStdString();
        EXPECT_TRUE(keys.insert(key[0].toCombined()).second) << b->objectName().toStdString();
    }
    // The zoom buttons keep their bare signs (an underlined "+" looks like "±") and answer Alt
    // with the sign.
    EXPECT_EQ(g.Zoom_groesser->text(), "+");
    EXPECT_EQ(g.Zoom_kleiner->text(), "-");
    EXPECT_EQ(g.Zoom_groesser->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Plus));
    EXPECT_EQ(g.Zoom_kleiner->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Minus));
    EXPECT_EQ(g.FinalizeButton->text().remove('&'), "Finalise");

    // The buttons listen to Alt and their letter.
    EXPECT_EQ(g.FinalizeButton->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));
    EXPECT_EQ(g.EndCorrectionButton->shortcut(), QKeySequence(Qt::ALT | Qt::Key_C));
    EXPECT_EQ(g.StopButton->shortcut(), QKeySequence(Qt::ALT | Qt::Key_P));
}
