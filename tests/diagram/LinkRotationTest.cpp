#include <gtest/gtest.h>

#include <cmath>

#include "DiagramBuilder.h"
#include "diagram/DiagramExport.h"
#include "diagram/InformationSchemes.h"
#include "diagram/LinkRotation.h"
#include "platform/Platform.h"

namespace {

const double Pi = std::acos(-1.0);

// A square A-B-C-D in the torso (A-B and D-C carry position 12, B-C and A-D position 40) with a
// branch C-E-F hanging off C. Sides are 20 pixels per mutation.
TDrawNetwork_Diagramm SquareWithBranch()
{
    TDrawNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 0, 0), MakeNode("B", 20, 0), MakeNode("C", 20, 20), MakeNode("D", 0, 20),
              MakeNode("E", 40, 20), MakeNode("F", 80, 20)};
    d.Links = {MakeLink("A", "B", {"12"}, true), MakeLink("B", "C", {"40"}, true), MakeLink("D", "C", {"12"}, true),
               MakeLink("A", "D", {"40"}, true), MakeLink("C", "E", {"7"}), MakeLink("E", "F", {"9", "11"})};
    return d;
}

}  // namespace

TEST(LinkRotation, LengthPerMutationComparesWithTheDrawingsReference)
{
    platform::Recorder rec;
    TDrawNetwork_Diagramm d = SquareWithBranch();
    EXPECT_DOUBLE_EQ(ReferenceLengthPerMutation(d), 20);
    EXPECT_DOUBLE_EQ(LengthPerMutation(d, 6, true), 20);  // 40 pixels for two mutations
    EXPECT_TRUE(rec.questions.empty());
    // Stretched by more than 2 pixels: asked; No gives 0, Yes the link's own length.
    d.Taxon(6).X = 90;
    rec.answers = {false, true};
    EXPECT_EQ(LengthPerMutation(d, 6, true), 0);
    EXPECT_DOUBLE_EQ(LengthPerMutation(d, 6, true), 25);
    ASSERT_EQ(rec.questions.size(), 2u);
    EXPECT_EQ(rec.questions[0].text, WrongLinkLengthQuestion);
    EXPECT_DOUBLE_EQ(LengthPerMutation(d, 6, false), 25);
    // Within 2 pixels the reference is used.
    d.Taxon(6).X = 83;
    EXPECT_DOUBLE_EQ(LengthPerMutation(d, 6, false), 20);
    // No two consecutive links agree: no reference.
    d.Taxon(2).X = 30;
    d.Taxon(3).X = 30;
    d.Taxon(3).Y = 45;
    d.Taxon(4).Y = 90;
    EXPECT_EQ(ReferenceLengthPerMutation(d), 0);
    // A link whose end has no node has no length.
    d.Links.push_back(MakeLink("A", "nowhere", {"3"}));
    EXPECT_EQ(LengthPerMutation(d, 7, false), 0);
}

TEST(LinkRotation, SidesOfALinkKeepTheSmallerSideAndDoNotCrossTheParallelLink)
{
    TDrawNetwork_Diagramm d = SquareWithBranch();
    SplitAtLink(d, 5);  // C-E: E and F on the far side
    EXPECT_EQ(d.LinkSide2, (SplitType{"E", "F"}));
    EXPECT_EQ(d.LinkSide1, (SplitType{"A", "B", "C", "D"}));
    // B-C of the square: neither walk crosses A-D, which carries the same position 40, so the
    // square is sheared: B and A turn, C, D and the branch stay.
    SplitAtLink(d, 2);
    EXPECT_EQ(d.LinkSide1, (SplitType{"B", "A"}));
    EXPECT_EQ(d.LinkSide2, (SplitType{"C", "D", "E", "F"}));
    // On equal lengths side 2 is kept.
    TDrawNetwork_Diagramm pair;
    pair.Taxa = {MakeNode("X", 0, 0), MakeNode("Y", 10, 0)};
    pair.Links = {MakeLink("X", "Y", {"1"})};
    SplitAtLink(pair, 1);
    EXPECT_EQ(pair.LinkSide2, SplitType{"Y"});
    EXPECT_EQ(pair.LinkSide1, SplitType{"X"});
}

TEST(LinkRotation, RotatingMovesTheDraggedSideAndKeepsTheLength)
{
    platform::Recorder rec;
    TDrawNetwork_Diagramm d = SquareWithBranch();
    d.HelpPointLinks.push_back({"F", "E", {{60, 20}}});
    d.Link(6).InTorso = true;  // a torso link with a bend point on the moving side
    SplitAtLink(d, 5);
    // Turn C-E to point straight down from C.
    const double angle = RotationDirection(30, 0);
    EXPECT_NEAR(angle, Pi / 2, 1e-3);
    ASSERT_TRUE(RotateLink(d, 5, 5, 3, angle));
    EXPECT_NEAR(d.Taxon(5).X, 20 + 20 * std::cos(angle), 1e-9);
    EXPECT_NEAR(d.Taxon(5).Y, 20 + 20 * std::sin(angle), 1e-9);
    const double sx = d.Taxon(5).X - 40, sy = d.Taxon(5).Y - 20;
    EXPECT_NEAR(d.Taxon(6).X, 80 + sx, 1e-9);
    EXPECT_NEAR(d.Taxon(6).Y, 20 + sy, 1e-9);
    EXPECT_NEAR(d.HelpPointLinks[0].Points[0].X, 60 + sx, 1e-9);
    EXPECT_DOUBLE_EQ(d.Taxon(3).X, 20);  // the fixed side stays
    EXPECT_DOUBLE_EQ(d.Taxon(1).Y, 0);
    // Directions in all four quadrants, screen y downwards.
    EXPECT_NEAR(RotationDirection(1, 1), Pi / 4, 1e-12);
    EXPECT_NEAR(RotationDirection(1, -1), 3 * Pi / 4, 1e-12);
    EXPECT_NEAR(RotationDirection(-1, -1), 5 * Pi / 4, 1e-12);
    EXPECT_NEAR(RotationDirection(-1, 1), 7 * Pi / 4, 1e-12);
    // Without a length per mutation nothing moves.
    TDrawNetwork_Diagramm flat = SquareWithBranch();
    for (auto& t : flat.Taxa)
        t.X = t.Y = 0;
    SplitAtLink(flat, 5);
    EXPECT_FALSE(RotateLink(flat, 5, 5, 3, 1.0));
    EXPECT_EQ(rec.lastMessage(), MutationLengthErrorMessage);
    EXPECT_EQ(flat.Taxon(5).X, 0);
}

TEST(InformationSchemes, OneSchemePerInformationEntryWithDistinctValues)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("1", 0, 0), MakeNode("2", 0, 0), MakeNode("3", 0, 0)};
    for (auto& t : d.Taxa)
        for (int i = 0; i < 6; ++i)
            t.Info[static_cast<size_t>(i)].Label = "L" + std::to_string(i + 1);
    d.Taxon(1).Info[1].Value = "Norway";
    d.Taxon(2).Info[1].Value = "Sweden";
    d.Taxon(3).Info[1].Value = "Norway";
    d.Taxon(3).Info[5].Value = "x";
    d.Schemes.push_back({"old", true, {}, {}});
    BuildInformationSchemes(d);
    ASSERT_EQ(d.Schemes.size(), 6u);
    EXPECT_EQ(d.Schemes[1].Name, "L2");
    EXPECT_EQ(d.Schemes[1].Labels, (std::vector<std::string>{"Norway", "Sweden"}));
    EXPECT_EQ(d.Schemes[1].Colors, (std::vector<TColor>{ColorYellow, ColorYellow}));
    EXPECT_TRUE(d.Schemes[0].Labels.empty());
    EXPECT_EQ(d.Schemes[5].Labels, std::vector<std::string>{"x"});
    for (const auto& s : d.Schemes)
        EXPECT_FALSE(s.Active);
}

TEST(PdfPage, SmallDiagramGrowsUntilItFillsThePage)
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("1", 300, 250), MakeNode("2", 400, 250), MakeNode("3", 400, 300)};
    for (auto& t : d.Taxa) {
        t.NameHeight = 6;
        t.LineWidth = 1;
    }
    d.Links = {MakeLink("1", "2", {"5", "6"}), MakeLink("2", "3", {"7"})};
    d.DiagramCenterX = d.ImageCenterX = 388;
    d.DiagramCenterY = d.ImageCenterY = 276;
    DiagramDisplayOptions o;
    o.minRadius = 4;
    o.maxRadius = 50;
    o.medianRadius = 3;
    const TNetwork_Diagramm page = PdfPageDiagram(d, PdfPageWidth, PdfPageHeight, o);
    // The box around the nodes (20 mm left, 5 mm elsewhere) ends up at the top left corner.
    const double ox = page.ImageCenterX - page.DiagramCenterX, oy = page.ImageCenterY - page.DiagramCenterY;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const auto& t : page.Taxa) {
        left = std::min(left, t.X + ox);
        top = std::min(top, t.Y + oy);
        right = std::max(right, t.X + ox);
        bottom = std::max(bottom, t.Y + oy);
    }
    EXPECT_NEAR(left, 200, 1);
    EXPECT_NEAR(top, 50, 1);
    // Filled to within 10 per cent in one direction, inside the page in both.
    EXPECT_LE(right + 50, PdfPageWidth * 1.1);
    EXPECT_LE(bottom + 50, PdfPageHeight * 1.1);
    EXPECT_TRUE(right + 50 > 0.9 * PdfPageWidth || bottom + 50 > 0.9 * PdfPageHeight);
    // Everything grew with it; the original is untouched.
    EXPECT_GT(page.Taxon(1).NameHeight, 6 * 5);
    EXPECT_GT(page.Link(1).Width, 5);
    EXPECT_GT(page.Link(1).Mutation(1).Height, 6 * 5);
    EXPECT_GT(o.maxRadius, 250);
    EXPECT_EQ(d.Taxon(1).X, 300);
    EXPECT_EQ(d.Taxon(1).NameHeight, 6);

    // A single node cannot fill the page; the scaling still ends.
    TNetwork_Diagramm one;
    one.Taxa = {MakeNode("1", 10, 10)};
    one.Links = {MakeLink("1", "1", {"5"})};
    DiagramDisplayOptions o1;
    PdfPageDiagram(one, PdfPageWidth, PdfPageHeight, o1);
}
