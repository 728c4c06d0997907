// The drawing form as a figure editor: many levels of Undo and Redo with the usual keys,
// names, legend and nodes dragged by hand, a figure that reopens (and draws on the command
// line) as it was seen, and the view moved by the background and the wheel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/FigureColours.h"
#include "diagram/Traits.h"
#include "diagram/forms/DrawingFormSupport.h"
#include "diagram/forms/SchemeColorsDlg.h"

namespace {

std::string Net() { return FixturePath("layout/small_network.out"); }
std::string Quoted(const std::string& s) { return "'" + s + "'"; }

QPoint NameCentre(const TNetwork_Diagramm& d, int i)
{
    const DiagramRect& r = d.Taxon(i).NameRect;
    return QPoint(static_cast<int>(std::lround((r.x1 + r.x2) / 2 + d.ImageCenterX - d.DiagramCenterX)),
                  static_cast<int>(std::lround((r.y1 + r.y2) / 2 + d.ImageCenterY - d.DiagramCenterY)));
}

QPoint Centre(const TNetwork_Diagramm& d, const DiagramRect& r)
{
    return QPoint(static_cast<int>(std::lround((r.x1 + r.x2) / 2 + d.ImageCenterX - d.DiagramCenterX)),
                  static_cast<int>(std::lround((r.y1 + r.y2) / 2 + d.ImageCenterY - d.DiagramCenterY)));
}

// The form with the small network finished and coloured by two trait groups.
void OpenWithTraits(DrawingForm& f, TempDir& dir)
{
    f.OpenFinished(Net(), 1);
    WriteFileBytes(dir.file("t.csv"), "name,East,North\nOslo_1,3,0\nOslo_2,0,2\nTromso,1,1\nVisby,1,0\n");
    f.Script(dir.file("t.csv"));
    f.form->LoadTraits1Click();
    ASSERT_NE(TraitsScheme(f.d()), nullptr);
}

}  // namespace

TEST(FigureEditing, UndoAndRedoGoBackAndForthThroughEveryEditWithTheUsualKeys)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    // Shortcuts reach the active window.
    QApplication::setActiveWindow(f.form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
    EXPECT_FALSE(g.UndoButton->isEnabled());
    EXPECT_FALSE(g.RedoButton->isEnabled());
    std::vector<QImage> states{f.image().copy()};
    const int node = f.d().FindTaxon("     7");
    f.Drag(NodePixel(f.d(), node), NodePixel(f.d(), node) + QPoint(-30, 20));  // a move
    states.push_back(f.image().copy());
    g.FontSizeSpin->setValue(9);  // a style
    states.push_back(f.image().copy());
    g.TidyButtonClick();  // the tidy layout
    states.push_back(f.image().copy());
    ASSERT_EQ(g.UndoLevels(), 3u);
    for (size_t k = 1; k < states.size(); ++k)
        ASSERT_NE(states[k], states[k - 1]) << k;

    // Back through all three, then forward again, by keys and by the buttons.
    QTest::keyClick(&g, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.image(), states[2]);
    EXPECT_FALSE(g.Tidied());
    g.UndoButton->click();
    EXPECT_EQ(f.image(), states[1]);
    EXPECT_EQ(g.FontSizeSpin->value(), 6);
    QTest::keyClick(&g, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.image(), states[0]);
    EXPECT_FALSE(g.UndoButton->isEnabled());
    EXPECT_EQ(g.RedoLevels(), 3u);
    QTest::keyClick(&g, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.image(), states[1]);
    QTest::keyClick(&g, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.image(), states[2]);
    EXPECT_EQ(g.FontSizeSpin->value(), 9);
    g.RedoButton->click();
    EXPECT_EQ(f.image(), states[3]);
    EXPECT_TRUE(g.Tidied());
    EXPECT_FALSE(g.RedoButton->isEnabled());

    // A new edit after Undo ends what could be redone.
    g.UndoButtonClick();
    g.FontSizeSpin->setValue(12);
    EXPECT_EQ(g.RedoLevels(), 0u);
    EXPECT_FALSE(g.Redo1->isEnabled());
    EXPECT_EQ(g.UndoLevels(), 3u);

    // A display box is a change too: Undo unticks it again.
    const QImage beforeBox = f.image().copy();
    ASSERT_TRUE(g.NodeNames->isChecked());
    g.NodeNames->click();
    ASSERT_NE(f.image(), beforeBox);
    g.UndoButtonClick();
    EXPECT_TRUE(g.NodeNames->isChecked());
    EXPECT_EQ(f.image(), beforeBox);
}

TEST(FigureEditing, HandEditsSurviveTidyLayoutSavingAndReopeningPixelForPixel)
{
    TempDir dir;
    std::string fdi;
    QImage shown;
    int draggedName = 0;
    {
        DrawingForm f;
        TGraphik_Menue& g = *f.form;
        OpenWithTraits(f, dir);
        TDrawNetwork_Diagramm& d = f.d();
        // A node moved by hand keeps its place when Tidy layout runs.
        const int node = d.FindTaxon("     7");
        const QPoint placed = NodePixel(d, node) + QPoint(-40, 30);
        f.Drag(NodePixel(d, node), placed);
        EXPECT_TRUE(d.Taxon(node).Pinned);
        g.TidyButtonClick();
        EXPECT_EQ(NodePixel(d, node), placed);
        g.FullNames->click();

        // A name dragged away gets a line back to its node; the legend goes where it is put.
        draggedName = d.FindTaxon("     1");
        const QPoint from = NameCentre(d, draggedName);
        f.Drag(from, from + QPoint(60, -45));
        ASSERT_TRUE(d.Taxon(draggedName).NamePlaced);
        EXPECT_EQ(NameCentre(d, draggedName), from + QPoint(60, -45));

        // A mutation label likewise, undoably; its leader line goes back to its link.
        if (!g.MutatedPositions->isChecked())
            g.MutatedPositions->click();
        int link = 0, mutation = 0;
        for (int j = 1; j <= d.LinkCount() && !link; ++j)
            for (int k = 1; k <= d.Link(j).MutationCount() && !link; ++k)
                if (d.Link(j).Mutation(k).LabelIsText)
                    link = j, mutation = k;
        ASSERT_NE(link, 0);
        const QPoint label = Centre(d, d.Link(link).Mutation(mutation).LabelRect);
        const QImage beforeLabel = f.image().copy();
        f.Drag(label, label + QPoint(35, 30));
        const MutationType& m = d.Link(link).Mutation(mutation);
        ASSERT_TRUE(m.LabelPlaced);
        EXPECT_EQ(Centre(d, m.LabelRect), label + QPoint(35, 30));
        const QPoint leader = (Centre(d, {m.AnchorX, m.AnchorY, m.AnchorX, m.AnchorY}) +
                               Centre(d, {m.LabelRect.x1, m.LabelRect.y1, m.LabelRect.x1, m.LabelRect.y1})) / 2;
        int ink = 0;
        for (int y = -2; y <= 2; ++y)
            for (int x = -2; x <= 2; ++x)
                ink += qGray(f.image().pixel(leader + QPoint(x, y))) < 230;
        EXPECT_GT(ink, 0) << "a leader line";
        g.UndoButtonClick();
        EXPECT_FALSE(d.Link(link).Mutation(mutation).LabelPlaced);
        EXPECT_EQ(f.image(), beforeLabel);
        g.RedoButtonClick();
        EXPECT_TRUE(d.Link(link).Mutation(mutation).LabelPlaced);

        const LegendBox legend = g.legendBox();
        ASSERT_FALSE(legend.empty());
        const QPoint grip(legend.left + 5, legend.top + 5);
        f.Drag(grip, QPoint(20, 300));
        EXPECT_TRUE(d.Figure.legendPlaced);
        EXPECT_EQ(g.legendBox().left, 15);
        EXPECT_EQ(g.legendBox().top, 295);
        // One group recoloured: its slices and its swatch.
        ASSERT_TRUE(SetGroupColour(d, "North", 0x0000C0));
        g.refreshButtonClick();
        ASSERT_TRUE(g.ApplyPaletteNamed("tableau10"));
        g.SetLegend("Region", 10);

        f.Script(dir.file("figure"), 1);
        g.SaveCommand();
        fdi = dir.file("figure.fdi");
        ASSERT_TRUE(FileExists(fdi));
        shown = f.image().copy();
    }
    DrawingForm f;
    f.Open(fdi, 4);
    EXPECT_TRUE(f.form->Tidied());
    EXPECT_TRUE(f.d().Taxon(draggedName).NamePlaced);
    bool labelPlaced = false;
    for (const LinkType& l : f.d().Links)
        for (const MutationType& m : l.Mutations)
            labelPlaced = labelPlaced || m.LabelPlaced;
    EXPECT_TRUE(labelPlaced);
    EXPECT_EQ(f.d().Figure.legendTitle, "Region");
    EXPECT_EQ(f.image(), shown);

    // The command line draws the saved figure as the form writes it: at its print width
    // (174 mm unless chosen) and 300 dpi.
    f.Script(dir.file("form.png"), 5);
    f.form->SaveCommand();
    const std::string png = dir.file("cli.png");
    const CommandResult r = RunCommand(Quoted(CliPath()) + " draw " + Quoted(fdi) + " -o " + Quoted(png));
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage cli(QString::fromStdString(png));
    EXPECT_EQ(cli.width(), 2055);
    EXPECT_EQ(cli, QImage(QString::fromStdString(dir.file("form.png"))));
}

TEST(FigureEditing, TheBackgroundAndTheWheelMoveTheView)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    const int node = f.d().FindTaxon("     7");
    const QPoint before = NodePixel(f.d(), node);
    // An empty place of the image: the whole picture follows the mouse, and that is no edit.
    QPoint empty;
    for (int y = 5; y < f.image().height() && empty.isNull(); y += 7)
        for (int x = 5; x < f.image().width() && empty.isNull(); x += 7)
            if (f.Ink(QRect(x - 4, y - 4, 9, 9)) == 0 && x + 40 < f.image().width() && y + 30 < f.image().height())
                empty = QPoint(x, y);
    ASSERT_FALSE(empty.isNull());
    f.Drag(empty, empty + QPoint(40, 30));
    EXPECT_EQ(NodePixel(f.d(), node), before + QPoint(40, 30));
    EXPECT_EQ(g.UndoLevels(), 0u);

    // The wheel zooms about the pointer: the node under it stays, the others move.
    const QPoint at = NodePixel(f.d(), node);
    const int other = f.d().FindTaxon("mv   2");
    const QPoint otherBefore = NodePixel(f.d(), other);
    g.Image1Wheel(1, at.x(), at.y());
    EXPECT_LE((NodePixel(f.d(), node) - at).manhattanLength(), 1);
    EXPECT_GT((NodePixel(f.d(), other) - otherBefore).manhattanLength(), 2);
}

TEST(FigureEditing, TheImageGrowsWithTheWindowAndAFigureReopensAtItsSize)
{
    TempDir dir;
    QImage shown;
    {
        DrawingForm f;
        TGraphik_Menue& g = *f.form;
        f.OpenFinished(Net(), 1);
        const QSize design = f.image().size();
        const QPoint statistics = g.StatisticButton->pos();
        g.resize(g.size() + QSize(300, 200));
        QApplication::processEvents();
        const QSize grown = f.image().size();
        EXPECT_GE(grown.width(), design.width() + 290);
        EXPECT_GE(grown.height(), design.height() + 180);
        EXPECT_EQ(g.Image1->size(), grown);
        // The controls keep their places at the image's right and bottom edges.
        EXPECT_EQ(g.StatisticButton->pos(), statistics + QPoint(0, grown.height() - design.height()));
        EXPECT_EQ(g.Parameters->x() - g.Image1->width(), 4);
        // The whole image is painted: its frame runs along the new edges.
        EXPECT_NE(ImagePixel(f.image(), QPoint(f.image().width() - 1, f.image().height() / 2)), ColorWhite);
        f.Script(dir.file("large"), 1);
        g.SaveCommand();
        shown = f.image().copy();
    }
    DrawingForm f;
    f.Open(dir.file("large.fdi"), 4);
    EXPECT_EQ(f.image().size(), shown.size());
    EXPECT_EQ(f.image(), shown);
}

TEST(FigureEditing, ARightClickOnTheLegendGivesItsTitleAndTheGroupsTheirColours)
{
    TempDir dir;
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    OpenWithTraits(f, dir);
    const LegendBox before = g.legendBox();
    ASSERT_FALSE(before.empty());
    {
        ModalDriver driver({[](QWidget* modal) {
            modal->findChild<QLineEdit*>("LegendTitle")->setText("Sampling site");
            modal->findChild<QSpinBox*>("LegendFontSize")->setValue(12);
            static_cast<QDialog*>(modal)->accept();
        }});
        f.Click(QPoint(before.left + 4, before.top + 4), Qt::RightButton);
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    EXPECT_EQ(f.d().Figure.legendTitle, "Sampling site");
    EXPECT_EQ(f.d().Figure.legendFontSize, 12);
    EXPECT_GT(g.legendBox().width, before.width);  // larger type and a title
    EXPECT_GT(g.legendBox().height, before.height);

    // Edit > Legend can hide it (one step of Undo), as draw --no-legend does, and the .fdi keeps that.
    {
        ModalDriver driver({[](QWidget* modal) {
            modal->findChild<QCheckBox*>("LegendShown")->setChecked(false);
            static_cast<QDialog*>(modal)->accept();
        }});
        g.Legend1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    EXPECT_FALSE(f.d().Figure.legendShown);
    EXPECT_TRUE(g.legendBox().empty());
    f.Script(dir.file("hidden"), 1);
    g.SaveCommand();
    EXPECT_NE(ReadFileBytes(dir.file("hidden.fdi")).find("LEGEND_SHOWN;FALSE"), std::string::npos);
    g.UndoButtonClick();
    EXPECT_TRUE(f.d().Figure.legendShown);
    EXPECT_EQ(f.d().Figure.legendTitle, "Sampling site");
    EXPECT_FALSE(g.legendBox().empty());

    // Edit > Trait colours: the dialog lists the groups by name; one changed colours its slices.
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = static_cast<TSchemeColorsDlg*>(modal);
            std::vector<TColor> colours = dialog->SchemeColours();
            colours[1] = 0x00C000;
            dialog->SetSchemeColours(colours);
            dialog->accept();
        }});
        g.TraitColours1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    const std::vector<GroupColour> groups = GroupColours(f.d());
    ASSERT_GE(groups.size(), 2u);
    EXPECT_EQ(groups[0].group, "East");
    EXPECT_EQ(groups[1].group, "North");
    EXPECT_EQ(groups[1].colour, 0x00C000);
    const TaxonType& oslo = f.d().Taxon(f.d().FindTaxon("     1"));
    ASSERT_EQ(oslo.Pies.size(), 2u);
    EXPECT_EQ(oslo.Pies[1].Color, 0x00C000);  // its two North individuals (the merged Oslo_2)
    g.UndoButtonClick();
    EXPECT_EQ(f.d().Taxon(f.d().FindTaxon("     1")).Pies[1].Color, TraitGroupStyle(1).Color);
}
