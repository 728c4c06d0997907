#include <gtest/gtest.h>

#include <cmath>

#include "diagram/DrawEdgesThread.h"
#include "diagram/Layout.h"
#include "diagram/LayoutTestSupport.h"
#include "diagram/TorsoParts.h"
#include "platform/Platform.h"

namespace {

const double Pi = std::acos(-1.0);

double Degrees(double radians) { return radians * 180 / Pi; }

// Taxa A, B, C, D; A-B and C-D carry position p, B-C and D-A position q.
void WorkedSquare(TNetwork_Diagramm& d)
{
    for (const char* name : {"A", "B", "C", "D"})
        d.Taxa.push_back(UnplacedNode(name));
    d.Links = {UnplacedLink("A", "B", {"p"}, true), UnplacedLink("C", "D", {"p"}, true),
               UnplacedLink("B", "C", {"q"}, true), UnplacedLink("D", "A", {"q"}, true)};
}

// Places the torso only, with a given length per mutation.
void LayOutTorso(LayoutRig& rig, double mutationLength)
{
    rig.Open();
    rig.layout->ChooseStartNode();
    rig.layout->CountTorsoPositions();
    rig.layout->MutationLength = mutationLength;
    rig.layout->torso_New();
}

double Distance(const TaxonType& a, const TaxonType& b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

}  // namespace

TEST(Layout, MutationLengthIsClampedTo10To40)
{
    struct Case { int links; double expected; };
    for (const Case& c : {Case{10, 40}, Case{1000, 10}, Case{400, 10}, Case{100, 19.95}, Case{0, 10}})
        EXPECT_DOUBLE_EQ(InitialMutationLength(777, 553, c.links), c.expected) << c.links << " links";
}

TEST(Layout, CandidateAnglesAlternateBetweenTheHalvesOfTheCircle)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B")};
    // Positions are told apart by their first eight characters: three links, two positions.
    rig.diagram.Links = {UnplacedLink("A", "B", {"17    a", "23"}, true), UnplacedLink("B", "A", {"17    a"}, true),
                         UnplacedLink("A", "B", {"99"}, false)};
    rig.layout->CountTorsoPositions();
    ASSERT_EQ(rig.layout->CandidateCount, 10);
    rig.layout->AllocateCandidateDirections();
    const double expected[] = {18, 216, 54, 252, 90, 288, 126, 324, 162, 360};
    for (int t = 0; t < 10; ++t)
        EXPECT_NEAR(Degrees(rig.layout->CandidateDirections[static_cast<size_t>(t)].Angle), expected[t], 1e-9) << t + 1;

    // More than 2500 distinct torso positions simply give more candidates.
    LayoutRig big;
    for (int k = 0; k < 3000; ++k)
        big.diagram.Links.push_back(UnplacedLink("A", "B", {std::to_string(k)}, true));
    big.layout->CountTorsoPositions();
    EXPECT_EQ(big.layout->CandidateCount, 3008);
}

TEST(Layout, WhenEveryCandidateIsTakenTheBestOneIsShared)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B")};
    rig.diagram.Links = {UnplacedLink("A", "B", {"1"}, true)};
    rig.Open();
    rig.diagram.Taxa[0].Active = rig.diagram.Taxa[1].Active = true;
    rig.layout->CurrentNode = 1;
    rig.layout->StartNodeDegree = 2;
    rig.layout->CandidateCount = 10;
    rig.layout->AllocateCandidateDirections();
    for (auto& candidate : rig.layout->CandidateDirections)
        candidate.Used = true;
    int chosen = 0;
    rig.layout->richtung_best_New(chosen, 1);
    EXPECT_EQ(chosen, 9);  // 162 degrees, nearest to the preferred pi, as if it were free
}

TEST(Layout, PositionsShareADirectionBySixCharactersAndTheLastTwoInEitherOrder)
{
    struct Case { const char* position; const char* entry; bool same; };
    const Case cases[] = {
        {"12    ab", "12    ab", true},  {"12    ab", "12    ba", true},  {"12    ab", "12    ac", false},
        {"12    ab", "12    bc", false}, {"12    a", "12    zz", true},   {"12", "12    zz", false},
        {"13    ab", "12    ab", false}, {"123456ab", "123457ab", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SameMutationDirection(c.position, c.entry), c.same) << c.position << " / " << c.entry;

    LayoutRig rig;
    rig.layout->AddMutationDirection("12    ab", 1.0);
    rig.layout->AddMutationDirection("12    cd", 2.0);
    rig.layout->AddMutationDirection("12    ba", 3.0);
    EXPECT_EQ(rig.layout->FindMutationDirection("12    ab"), 3);  // the last match wins
    EXPECT_EQ(rig.layout->FindMutationDirection("12    dc"), 2);
    EXPECT_EQ(rig.layout->FindMutationDirection("12    xy"), 0);
    EXPECT_EQ(rig.layout->FindMutationDirection("12    a"), 3);
    rig.layout->ResetDirections();
    EXPECT_EQ(rig.layout->FindMutationDirection("12    ab"), 0);
}

TEST(Layout, WorkedSquareBecomesAParallelogram)
{
    LayoutRig rig;
    WorkedSquare(rig.diagram);
    const double L = 25;
    LayOutTorso(rig, L);
    EXPECT_EQ(rig.layout->StartNode, 1);
    EXPECT_EQ(rig.layout->StartNodeDegree, 2);
    EXPECT_EQ(rig.layout->CandidateCount, 10);

    const TNetwork_Diagramm& d = rig.diagram;
    const double ax = d.DiagramCenterX, ay = d.DiagramCenterY;
    const double c162 = std::cos(162 * Pi / 180), s162 = std::sin(162 * Pi / 180);
    EXPECT_DOUBLE_EQ(d.Taxon(1).X, ax);
    EXPECT_DOUBLE_EQ(d.Taxon(1).Y, ay);
    EXPECT_NEAR(d.Taxon(2).X, ax + L * c162, 1e-9);
    EXPECT_NEAR(d.Taxon(2).Y, ay + L * s162, 1e-9);
    EXPECT_NEAR(d.Taxon(3).X, ax + L * c162 + L, 1e-9);
    EXPECT_NEAR(d.Taxon(3).Y, ay + L * s162, 1e-9);
    EXPECT_NEAR(d.Taxon(4).X, ax + L, 1e-9);
    EXPECT_NEAR(d.Taxon(4).Y, ay, 1e-9);
    for (int l = 1; l <= 4; ++l)
        EXPECT_TRUE(d.Link(l).Active) << l;
    EXPECT_EQ(d.HelpPointLinkCount(), 0);
    // Distances along the path by which each node was reached.
    EXPECT_EQ(rig.diagram.MutationalDistance, (std::vector<int32_t>{0, 1, 2, 1}));
}

TEST(Layout, TorsoLinkOfThreeMutationsGetsTwoBendPoints)
{
    LayoutRig rig;
    WorkedSquare(rig.diagram);
    rig.diagram.Links[3] = UnplacedLink("D", "A", {"q", "r", "s"}, true);
    LayOutTorso(rig, 20);
    const TNetwork_Diagramm& d = rig.diagram;
    ASSERT_EQ(d.HelpPointLinkCount(), 1);
    const HelpPointLinkType& h = d.HelpPointLinks[0];
    EXPECT_EQ(h.Taxon1, "A");
    EXPECT_EQ(h.Taxon2, "D");
    ASSERT_EQ(h.Count(), 2);
    // The three new positions of one link share one direction: a straight run of three steps.
    const TaxonType& a = d.Taxon(1);
    const TaxonType& dd = d.Taxon(4);
    EXPECT_NEAR(Distance(a, dd), 60, 1e-9);
    EXPECT_NEAR(h.Points[0].X, a.X + (dd.X - a.X) / 3, 1e-9);
    EXPECT_NEAR(h.Points[1].Y, a.Y + 2 * (dd.Y - a.Y) / 3, 1e-9);
}

TEST(Layout, SecondLinkWithTheSameEightCharacterPositionIsTurnedBy60Degrees)
{
    LayoutRig rig;
    for (const char* name : {"X", "Y1", "Y2", "Z"})
        rig.diagram.Taxa.push_back(UnplacedNode(name));
    rig.diagram.Links = {UnplacedLink("X", "Y1", {"7     ab"}, true), UnplacedLink("X", "Y2", {"7     ab"}, true),
                         UnplacedLink("Y1", "Z", {"9     a"}, true), UnplacedLink("Y2", "Z", {"9     a"}, true)};
    LayOutTorso(rig, 30);
    const TNetwork_Diagramm& d = rig.diagram;
    const double first = std::atan2(d.Taxon(2).Y - d.Taxon(1).Y, d.Taxon(2).X - d.Taxon(1).X);
    const double second = std::atan2(d.Taxon(3).Y - d.Taxon(1).Y, d.Taxon(3).X - d.Taxon(1).X);
    EXPECT_NEAR(std::remainder(second - first, 2 * Pi), Pi / 3, 1e-9);
    EXPECT_NEAR(Distance(d.Taxon(1), d.Taxon(3)), 30, 1e-9);

    // With a blank eighth character the same position keeps its direction.
    LayoutRig plain;
    plain.diagram = rig.diagram;
    for (auto& link : plain.diagram.Links)
        link.Mutations[0].Position[7] = ' ';
    LayOutTorso(plain, 30);
    EXPECT_NEAR(plain.diagram.Taxon(2).X, plain.diagram.Taxon(3).X, 1e-9);
    EXPECT_NEAR(plain.diagram.Taxon(2).Y, plain.diagram.Taxon(3).Y, 1e-9);
}

TEST(Layout, FirstDirectionAtAStartNodeOfDegreeFourIsNearestToAQuarterTurn)
{
    LayoutRig rig;
    for (const char* name : {"S", "N1", "N2", "N3", "N4", "M1", "M2"})
        rig.diagram.Taxa.push_back(UnplacedNode(name));
    // S in the middle of two squares sharing it: S-N1-M1-N2 and S-N3-M2-N4.
    rig.diagram.Links = {UnplacedLink("S", "N1", {"1"}, true),  UnplacedLink("S", "N2", {"2"}, true),
                         UnplacedLink("S", "N3", {"3"}, true),  UnplacedLink("S", "N4", {"4"}, true),
                         UnplacedLink("N1", "M1", {"2"}, true), UnplacedLink("N2", "M1", {"1"}, true),
                         UnplacedLink("N3", "M2", {"4"}, true), UnplacedLink("N4", "M2", {"3"}, true)};
    LayOutTorso(rig, 30);
    ASSERT_EQ(rig.layout->StartNode, 1);
    ASSERT_EQ(rig.layout->StartNodeDegree, 4);
    // 12 candidates of 15 degrees (even ones turned by 180): the free ones nearest to the
    // preferred 90 degrees are 75 (t = 5) and 105 (t = 7); the first of the tie wins.
    const TaxonType& s = rig.diagram.Taxon(1);
    const TaxonType& n1 = rig.diagram.Taxon(2);
    EXPECT_NEAR(Degrees(std::atan2(n1.Y - s.Y, n1.X - s.X)), 75, 1e-9);
}

TEST(Layout, NetworkWithoutTorsoStartsAtTheNodeWithMostLinks)
{
    LayoutRig rig;
    for (const char* name : {"A", "B", "C", "D", "E"})
        rig.diagram.Taxa.push_back(UnplacedNode(name));
    rig.diagram.Links = {UnplacedLink("A", "B", {"1"}), UnplacedLink("B", "C", {"2"}), UnplacedLink("C", "D", {"3"}),
                         UnplacedLink("C", "E", {"4"})};
    LayOutTorso(rig, 20);
    EXPECT_EQ(rig.layout->StartNode, 3);
    EXPECT_EQ(rig.layout->StartTorsoPart, 0);
    for (int t = 1; t <= 5; ++t)
        EXPECT_EQ(rig.diagram.Taxon(t).Active, t == 3) << t;
    EXPECT_EQ(rig.diagram.Taxon(3).X, rig.diagram.DiagramCenterX);
    EXPECT_EQ(rig.diagram.Taxon(3).Y, rig.diagram.DiagramCenterY);
}

TEST(Layout, SingleLinkNetworkHasAStartNode)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B")};
    rig.diagram.Links = {UnplacedLink("A", "B", {"1", "2"})};
    rig.Open();
    platform::Recorder recorder;
    ASSERT_TRUE(rig.layout->RunToCompletion());
    EXPECT_NEAR(Distance(rig.diagram.Taxon(1), rig.diagram.Taxon(2)), 2 * rig.layout->MutationLength, 1e-9);
}

TEST(Layout, GateLinkJoinsTwoSquaresLaidOutWithTheirOwnDirections)
{
    LayoutRig rig;
    for (const char* name : {"A", "B", "C", "D", "E", "F", "G", "H"})
        rig.diagram.Taxa.push_back(UnplacedNode(name));
    rig.diagram.Links = {UnplacedLink("A", "B", {"p"}, true), UnplacedLink("B", "C", {"q"}, true),
                         UnplacedLink("C", "D", {"p"}, true), UnplacedLink("D", "A", {"q"}, true),
                         UnplacedLink("D", "E", {"r", "u"}, true), UnplacedLink("E", "F", {"s"}, true),
                         UnplacedLink("F", "G", {"t"}, true), UnplacedLink("G", "H", {"s"}, true),
                         UnplacedLink("H", "E", {"t"}, true)};
    SplitTorsoParts(rig.diagram);
    std::vector<int> parts;
    for (const auto& link : rig.diagram.Links)
        parts.push_back(link.TorsoPart);
    EXPECT_EQ(parts, (std::vector<int>{1, 1, 1, 1, 100, 2, 2, 2, 2}));

    LayOutTorso(rig, 30);
    const TNetwork_Diagramm& d = rig.diagram;
    for (int t = 1; t <= 8; ++t)
        EXPECT_TRUE(d.Taxon(t).Active) << t;
    // Both squares close as parallelograms.
    auto parallelogram = [&](int a, int b, int c, int e) {
        EXPECT_NEAR(d.Taxon(b).X - d.Taxon(a).X, d.Taxon(c).X - d.Taxon(e).X, 1e-9);
        EXPECT_NEAR(d.Taxon(b).Y - d.Taxon(a).Y, d.Taxon(c).Y - d.Taxon(e).Y, 1e-9);
    };
    parallelogram(1, 2, 3, 4);
    parallelogram(5, 6, 7, 8);
    // The gate link is one straight line of two mutation lengths, without bend points.
    EXPECT_NEAR(Distance(d.Taxon(4), d.Taxon(5)), 60, 1e-9);
    EXPECT_TRUE(d.Link(5).Active);
    for (const auto& h : d.HelpPointLinks)
        EXPECT_FALSE((h.Taxon1 == "D" && h.Taxon2 == "E") || (h.Taxon1 == "E" && h.Taxon2 == "D"));
    // Each part starts with an empty direction table.
    EXPECT_EQ(rig.layout->MutationDirectionCount, 0);
}

TEST(Layout, PlacedCentreIncludesTaxonOne)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B"), UnplacedNode("C")};
    rig.diagram.Taxa[0].X = -100;
    rig.diagram.Taxa[0].Y = 0;
    rig.diagram.Taxa[1].X = 50;
    rig.diagram.Taxa[1].Y = 40;
    rig.diagram.Taxa[2].X = 60;
    rig.diagram.Taxa[2].Y = 80;
    for (auto& t : rig.diagram.Taxa)
        t.Active = true;
    rig.diagram.Taxa[2].Active = false;
    rig.layout->StartNode = 2;
    rig.layout->PlacedCentre();
    EXPECT_EQ(rig.layout->CentreX, -25);
    EXPECT_EQ(rig.layout->CentreY, 20);
}

TEST(Layout, FittingLeavesAFittingDrawingAloneAndScalesAndCentresOthers)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B")};
    for (auto& t : rig.diagram.Taxa)
        t.Active = true;
    rig.diagram.DiagramCenterX = rig.diagram.ImageCenterX = 389;
    rig.diagram.DiagramCenterY = rig.diagram.ImageCenterY = 277;
    // Extent 20..757 x 20..533: widened by 20 it is the whole 777 x 553 image.
    rig.diagram.Taxa[0].X = 20;
    rig.diagram.Taxa[0].Y = 20;
    rig.diagram.Taxa[1].X = 757;
    rig.diagram.Taxa[1].Y = 533;
    rig.layout->MutationLength = 30;
    rig.layout->FitDiagramToImage();
    EXPECT_EQ(rig.layout->MutationLength, 30);
    EXPECT_EQ(rig.diagram.Taxon(2).X, 757);
    EXPECT_EQ(rig.diagram.DiagramCenterX, 389);

    // A small drawing in the top left corner is enlarged about the diagram centre and centred.
    rig.diagram.Taxa[0].X = 300;
    rig.diagram.Taxa[0].Y = 200;
    rig.diagram.Taxa[1].X = 380;
    rig.diagram.Taxa[1].Y = 260;
    rig.diagram.HelpPointLinks.push_back({"A", "B", {{340, 230}}});
    const DiagramBox before = DiagramExtent(rig.diagram, 777, 553);
    const double f = before.scale - 0.05;
    rig.layout->FitDiagramToImage();
    EXPECT_NEAR(rig.layout->MutationLength, 30 * f, 1e-9);
    EXPECT_NEAR(rig.diagram.Taxon(1).X, 389 + f * (300 - 389), 1e-9);
    EXPECT_NEAR(rig.diagram.HelpPointLinks[0].Points[0].Y, 277 + f * (230 - 277), 1e-9);
    const DiagramBox after = DiagramExtent(rig.diagram, 777, 553);
    const double dx = rig.diagram.ImageCenterX - rig.diagram.DiagramCenterX;
    const double dy = rig.diagram.ImageCenterY - rig.diagram.DiagramCenterY;
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    // On the image the drawing's box (without the margin of the second extent) is centred.
    EXPECT_NEAR((after.left + after.right) / 2 + (rig.diagram.DiagramCenterX - 389), 777 / 2.0, 1.0);
}

TEST(Layout, BranchDirectionsSpreadByCounterAndTurnAwayFromInk)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("A"), UnplacedNode("B")};
    rig.diagram.Links = {UnplacedLink("A", "B", {"1"})};
    rig.Open();
    rig.diagram.Taxa[0].X = 400;
    rig.diagram.Taxa[0].Y = 276;
    rig.diagram.Taxa[0].Active = true;
    rig.layout->CurrentNode = 1;
    rig.layout->CentreX = 300;
    rig.layout->CentreY = 276;
    rig.layout->MutationLength = 20;
    rig.canvas->SetBrush(ColorWhite, BrushSolid);
    rig.canvas->SetPen(ColorWhite, 1, PenSolid);
    rig.canvas->Rectangle(0, 0, 777, 553);
    // On a blank image the counter spread stands: ideal 0 (pointing away from the centre).
    const double expected[] = {0, -0.2, 0.2, -0.4, 0.4};
    for (int counter = 1; counter <= 5; ++counter)
        EXPECT_NEAR(rig.layout->winkel_NEW(counter, 1, 276, 400), expected[counter - 1], 1e-12) << counter;
    EXPECT_NEAR(rig.layout->GetNewDirection(2, 1, false, 1.0, 1), 0.8, 1e-12);

    // Ink straight ahead: the direction turns aside to a free ray, as near to the ideal as it can.
    rig.canvas->SetPen(ColorBlack, 1, PenSolid);
    rig.canvas->MoveTo(420, 266);
    rig.canvas->LineTo(420, 287);
    const double turned = rig.layout->winkel_NEW(1, 1, 276, 400);
    EXPECT_GT(std::fabs(turned), 0.1);
    EXPECT_LT(std::fabs(turned), 1.0);
    double check = turned;
    rig.layout->richtung_pruefen_NEW(check, turned, 1, 276, 400);
    EXPECT_EQ(check, turned);  // its ray is free, so it stays
}

TEST(Layout, UnansweredQuestionLaysOutEverythingAndReportsBothInteractionPoints)
{
    LayoutRig rig;
    BuildRandomNetwork(rig.diagram, 7, 3, 25);
    SplitTorsoParts(rig.diagram);
    rig.Open();
    platform::Recorder recorder;
    std::vector<std::string> steps;
    rig.layout->hooks.showPlacingBranches = [&] { steps.push_back("branches"); };
    rig.layout->hooks.showComplete = [&] { steps.push_back("complete"); };
    rig.layout->hooks.finalise = [&] { steps.push_back("finalise"); };
    ASSERT_TRUE(rig.layout->RunToCompletion());
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"Diagram is not adapted to the screen. It will be redrawn."}));
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, "The torso has been completed. Do you wish to modify the torso?");
    EXPECT_EQ(steps, (std::vector<std::string>{"branches", "complete", "finalise"}));
    EXPECT_EQ(rig.layout->State, LayoutState::Finished);
    EXPECT_FALSE(rig.layout->DrawEdges);
    for (const auto& t : rig.diagram.Taxa)
        EXPECT_TRUE(t.Active) << t.Name;
    for (const auto& l : rig.diagram.Links)
        EXPECT_TRUE(l.Active) << l.Taxon1 << "-" << l.Taxon2;
}

TEST(Layout, YesToTheTorsoQuestionWaitsForContinue)
{
    LayoutRig rig;
    BuildRandomNetwork(rig.diagram, 3, 2, 10);
    SplitTorsoParts(rig.diagram);
    rig.Open();
    platform::Recorder recorder;
    recorder.answers = {true};
    bool correcting = false;
    rig.layout->hooks.showTorsoCorrection = [&] { correcting = true; };
    rig.layout->zeichnung_New();
    EXPECT_TRUE(correcting);
    EXPECT_EQ(rig.layout->State, LayoutState::TorsoCorrection);
    EXPECT_FALSE(rig.layout->LayoutComplete);
    // Only the torso is placed so far.
    for (int l = 1; l <= rig.diagram.LinkCount(); ++l)
        EXPECT_EQ(rig.diagram.Link(l).Active, rig.diagram.Link(l).InTorso) << l;
    rig.layout->Continue();
    EXPECT_TRUE(rig.layout->LayoutComplete);
    EXPECT_EQ(rig.layout->State, LayoutState::Complete);
}

TEST(Layout, ATreeHasNoTorsoToModifyAndIsNotAskedAbout)
{
    LayoutRig rig;
    rig.diagram.Taxa = {UnplacedNode("t1"), UnplacedNode("t2"), UnplacedNode("t3"), UnplacedNode("t4")};
    rig.diagram.Links = {UnplacedLink("t1", "t2", {"900"}), UnplacedLink("t2", "t3", {"901", "902"}),
                         UnplacedLink("t2", "t4", {"903"})};
    SplitTorsoParts(rig.diagram);
    rig.Open();
    platform::Recorder recorder;
    recorder.defaultAnswer = true;  // a question answered Yes would stop in the torso correction
    rig.layout->zeichnung_New();
    EXPECT_TRUE(recorder.questions.empty());
    EXPECT_TRUE(rig.layout->LayoutComplete);
    EXPECT_EQ(rig.layout->State, LayoutState::Complete);
}

TEST(Layout, SeparateNetworksInOneFileAreAllPlaced)
{
    LayoutRig rig;
    BuildRandomNetwork(rig.diagram, 11, 2, 12);
    TNetwork_Diagramm second;
    BuildRandomNetwork(second, 12, 1, 6, 500);
    TNetwork_Diagramm third;  // a tree of its own
    third.Taxa = {UnplacedNode("t1"), UnplacedNode("t2"), UnplacedNode("t3")};
    third.Links = {UnplacedLink("t1", "t2", {"900"}), UnplacedLink("t2", "t3", {"901", "902"})};
    for (auto* part : {&second, &third}) {
        rig.diagram.Taxa.insert(rig.diagram.Taxa.end(), part->Taxa.begin(), part->Taxa.end());
        rig.diagram.Links.insert(rig.diagram.Links.end(), part->Links.begin(), part->Links.end());
    }
    rig.diagram.Taxa.push_back(UnplacedNode("lonely"));  // no links: never placed
    SplitTorsoParts(rig.diagram);
    rig.Open();
    platform::Recorder recorder;
    ASSERT_TRUE(rig.layout->RunToCompletion());
    for (const auto& t : rig.diagram.Taxa)
        EXPECT_EQ(t.Active, t.Name != "lonely") << t.Name;
    for (const auto& l : rig.diagram.Links)
        EXPECT_TRUE(l.Active);
    // Every placed node lies on the image.
    const double dx = rig.diagram.ImageCenterX - rig.diagram.DiagramCenterX;
    const double dy = rig.diagram.ImageCenterY - rig.diagram.DiagramCenterY;
    for (const auto& t : rig.diagram.Taxa)
        if (t.Active) {
            EXPECT_GE(t.X + dx, 0) << t.Name;
            EXPECT_LE(t.X + dx, 777) << t.Name;
            EXPECT_GE(t.Y + dy, 0) << t.Name;
            EXPECT_LE(t.Y + dy, 553) << t.Name;
        }
}

// The incremental painting must leave every placement exactly as repainting everything does,
// and the layout must report to it every change it makes (the painter looks at nothing else).
TEST(Layout, IncrementalPaintingGivesTheSamePlacementsAsFullRepaints)
{
    for (unsigned seed = 1; seed <= 9; ++seed) {
        LayoutRig fast, reference;
        // The last network is large enough for crowded branches that turn aside and overlap.
        const int size = seed == 9 ? 600 : 20 + static_cast<int>(seed) * 6;
        BuildRandomNetwork(fast.diagram, seed, seed == 9 ? 12 : 1 + static_cast<int>(seed % 4), size);
        fast.layout->Painter().verifyReports = true;
        if (seed == 5)  // a pie chart cannot be painted incrementally
            for (auto& t : fast.diagram.Taxa)
                if (t.Frequency > 1) {
                    t.Pies.push_back({"", ColorBlue, 1, BrushSolid});
                    break;
                }
        SplitTorsoParts(fast.diagram);
        reference.diagram = fast.diagram;
        reference.layout->Painter().incremental = false;
        platform::Recorder recorder;
        recorder.answers = {true, true};  // stop after the torso to compare it too
        for (LayoutRig* rig : {&fast, &reference}) {
            rig->Open();
            rig->layout->zeichnung_New();
            ASSERT_EQ(rig->layout->State, LayoutState::TorsoCorrection);
        }
        EXPECT_TRUE(fast.image == reference.image) << "torso, seed " << seed;
        for (LayoutRig* rig : {&fast, &reference}) {
            rig->layout->Continue();
            ASSERT_TRUE(rig->layout->LayoutComplete) << seed;
        }
        for (int t = 1; t <= fast.diagram.TaxonCount(); ++t) {
            ASSERT_EQ(fast.diagram.Taxon(t).X, reference.diagram.Taxon(t).X) << "seed " << seed << " taxon " << t;
            ASSERT_EQ(fast.diagram.Taxon(t).Y, reference.diagram.Taxon(t).Y) << "seed " << seed << " taxon " << t;
        }
        if (seed != 5) {
            EXPECT_GT(fast.layout->Painter().partialPaints, 0) << seed;
        }
        EXPECT_EQ(reference.layout->Painter().partialPaints, 0) << seed;
        EXPECT_EQ(fast.layout->Painter().unreportedChanges, 0) << seed;
        // The last pictures are the same, pixel for pixel.
        EXPECT_TRUE(fast.image == reference.image) << seed;
    }
}
