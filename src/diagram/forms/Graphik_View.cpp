// The drawing form's view commands: mouse (hit test, node moves, link rotation), undo, zoom,
// navigation, font size, shortest trees, colour schemes and the help texts.
#include "diagram/forms/Graphik_Menue.h"
#include "diagram/forms/MapWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "diagram/InformationSchemes.h"
#include "diagram/Layout.h"
#include "diagram/LinkRotation.h"
#include "diagram/DiagramLegend.h"
#include "diagram/FigurePainting.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "platform/Platform.h"

const char* const kMoveLinkHelp =
    "To rotate a link, click on the link with LEFT mouse button, then drag and drop an attached node. If mouse "
    "click fails, apply ZOOM and click again.";
const char* const kMoveNodeHelp =
    "To move a node, click on the node with the LEFT mouse button and drag and drop it. If mouse click fails, apply "
    "ZOOM and click again.";
const char* const kNodeInfoHelp =
    "To obtain taxon information, DOUBLE CLICK on node. If mouse click fails, apply ZOOM and click again.";
const char* const kFormatHelp =
    "To format objects (e.g. to colour branches, change branch thicknesses, font style or create piechart nodes), "
    "click on the object with RIGHT mouse button. If mouse click fails, apply ZOOM and click again.\r\r"
    "To colour the nodes by taxon information (e.g. geography or phenotype), load a traits table with File > Load "
    "traits; Edit > Trait colours changes the colour of a group in every node and in the legend, and Edit > "
    "Palette colours all groups at once. Names, mutation labels and the legend can be dragged with the LEFT mouse "
    "button.";
namespace {
const char* const kNetworkHelp =
    "If the network is clean (treelike, and without large cubes), rerun the RM- or MJ-calculation with higher "
    "settings for r (3, 4,...) or for epsilon (10, 20, ...) to explore the extent of homoplasy. \r\rOn the other "
    "hand if even at low settings of r (<=2) or epsilon (=0) the network contains high-dimensional cubes (in RM or "
    "MJ networks), or cycles larger than a square (only in MJ networks), then something is amiss (recurrent "
    "mutations, sequence errors, or recombination). \rRemedies: \r1. "
    "%REMEDY%\r2. If the MP network is still problematic, "
    "press the Statistics button to identify potentially rapidly mutating characters, and then downweight them in "
    "a new network calculation. Weights often are most effective when chosen conservatively, e.g. a known tenfold "
    "higher mutation rate for a nucleotide position could be translated into a twofold or threefold lower weight "
    "setting in the network calculation.\r3. If the network is still problematic, activate the frequency>1 option "
    "in the Calculation menu; this option will eliminate data errors by selecting all sequences confirmed at least "
    "twice.";
}  // namespace

std::string NetworkHelp(bool shortestTreesShown)
{
    // The first remedy names what the form shows: the Shortest Trees group is there only for
    // an MP result, so for any other network the way to the MP calculation is named instead.
    const std::string remedy =
        shortestTreesShown
            ? "Activate the Shortest Trees Network by choosing \"Network\" in the Shortest Trees group. If you have "
              "not used the MP Algorithm in the network calculation, then apply the MP algorithm to your out-file "
              "and redraw the simplified network."
            : "Apply the MP algorithm to your out-file (Calculate Network > Optional Post-Processing > MP "
              "Calculation) and draw the simplified network (the .sto file); its shortest trees are then shown "
              "with the Shortest Trees group.";
    std::string text = kNetworkHelp;
    text.replace(text.find("%REMEDY%"), 8, remedy);
    return text;
}

void TGraphik_Menue::ShowHelp(const char* text) { ShowMessage(text); }

// ---------------------------------------------------------------------------------------------
// Zoom and navigation

void TGraphik_Menue::ZoomBy(double factor)
{
    if (!diagram_ || layoutRunning())
        return;
    ZoomStep = factor;
    diagram_->Zoom(Image1->image().width(), Image1->image().height(), factor);
    if (layout_)
        layout_->MutationLength *= factor;
    refreshButtonClick();
    ZoomStep = 1;
}

void TGraphik_Menue::Zoom_groesserClick() { ZoomBy(1.1); }
void TGraphik_Menue::Zoom_kleinerClick() { ZoomBy(0.9); }

void TGraphik_Menue::Shift(int dx, int dy)
{
    if (!diagram_ || layoutRunning())
        return;
    diagram_->ImageCenterX += dx;
    diagram_->ImageCenterY += dy;
    refreshButtonClick();
}

void TGraphik_Menue::LeftButtonClick() { Shift(-ShiftStep, 0); }
void TGraphik_Menue::RightButtonClick() { Shift(ShiftStep, 0); }
void TGraphik_Menue::UpButtonClick() { Shift(0, -ShiftStep); }
void TGraphik_Menue::DownButtonClick() { Shift(0, ShiftStep); }
void TGraphik_Menue::ShiftIntervalChange() { ShiftStep = ShiftInterval->value(); }

// ---------------------------------------------------------------------------------------------
// Mouse

void TGraphik_Menue::ClearRotationSelection()
{
    if (diagram_ && RotationLink >= 1 && RotationLink <= diagram_->LinkCount())
        diagram_->SetLinkWidth(RotationLink, false, false, RotationLinkWidth);
    RotationLink = 0;
}

void TGraphik_Menue::Image1MouseDown(Qt::MouseButton button, int x, int y)
{
    // While a layout pass paints, the picture is the layout's.
    if (!diagram_ || layoutRunning())
        return;
    const HitTestResult hit = diagram_->HitTest(x, y, MutatedPositions->isChecked(), NodeNames->isChecked(),
                                                Medianvectors->isChecked(), OnlyTorso->isChecked());
    HitIsLink = hit.linkHit;
    HitIsNode = hit.nodeHit;
    HitIsName = hit.nameHit;
    HitIsMutation = hit.mutationHit;
    HitItem = hit.element;
    HitMutation = hit.mutation;
    const bool right = button == Qt::RightButton, left = button == Qt::LeftButton;
    const bool onLegend = !legendBox_.empty() && x >= legendBox_.left && x < legendBox_.left + legendBox_.width &&
                          y >= legendBox_.top && y < legendBox_.top + legendBox_.height;
    if (right && onLegend && !HitIsNode && !HitIsName && !HitIsMutation) {
        // The legend's own style: its title, font size and place.
        ClearRotationSelection();
        Legend1Click();
        return;
    }
    if (left && TaxonInformationMinimised() && HitIsMutation && !HitIsNode && !onLegend &&
        HitItem <= diagram_->LinkCount() && HitMutation >= 1 && HitMutation <= diagram_->Link(HitItem).MutationCount()) {
        // A mutation label (a count label is its link's first mutation's); ticks stay on the link.
        const MutationType& m = diagram_->Link(HitItem).Mutation(HitMutation);
        if (m.LabelIsText) {
            ClearRotationSelection();
            DraggedMutationLink = HitItem;
            DraggedMutation = HitMutation;
            grabX_ = x - (m.LabelRect.x1 + diagram_->ImageCenterX - diagram_->DiagramCenterX);
            grabY_ = y - (m.LabelRect.y1 + diagram_->ImageCenterY - diagram_->DiagramCenterY);
            return;
        }
    }
    if (left && TaxonInformationMinimised() && !HitIsNode && !HitIsMutation) {
        const LegendBox& box = legendBox_;
        if (onLegend) {
            // The legend lies over the picture: it is taken first.
            ClearRotationSelection();
            LegendDragged = true;
            grabX_ = x - box.left;
            grabY_ = y - box.top;
            return;
        }
        if (HitIsName) {
            ClearRotationSelection();
            const TaxonType& t = diagram_->Taxon(HitItem);
            DraggedName = HitItem;
            grabX_ = x - (t.NameRect.x1 + diagram_->ImageCenterX - diagram_->DiagramCenterX);
            grabY_ = y - (t.NameRect.y1 + diagram_->ImageCenterY - diagram_->DiagramCenterY);
            return;
        }
        if (!HitIsLink) {
            // The background: the whole picture follows the mouse.
            Panning = true;
            panX_ = x;
            panY_ = y;
        }
    }
    if (right && HitIsLink) {
        ClearRotationSelection();
        LinkStyleRightClick(HitItem);
    }
    if (left && HitIsLink)
        LeftClickOnLink(HitItem);
    if (right && HitIsMutation) {
        ClearRotationSelection();
        MutationRightClick(HitItem, HitMutation);
    }
    if (right && HitIsNode) {
        ClearRotationSelection();
        NodeRightClick(HitItem);
    }
    if (left && HitIsNode && TaxonInformationMinimised()) {
        LastMouseX = x;
        LastMouseY = y;
        LeftClickOnNode(HitItem);
    }
    if (right && HitIsName) {
        ClearRotationSelection();
        NameRightClick(HitItem);
    }
}

void TGraphik_Menue::LeftClickOnLink(int link)
{
    ClearRotationSelection();
    RotationLink = link;
    UndoPending = true;
    if (LengthPerMutation(*diagram_, link, true) < 0.5) {
        RotationLink = 0;
        return;
    }
    SplitAtLink(*diagram_, link);
    RotationLinkWidth = diagram_->Link(link).Width;
    diagram_->SetLinkWidth(link, false, false, 3);
    refreshButtonClick();
    if (imageHintsShown_)
        Image1->setToolTip("Now click on attached node and drag");
}

void TGraphik_Menue::LeftClickOnNode(int node)
{
    if (mapWindow_ && mapWindow_->isVisible() && mapWindow_->diagramFile() == DiagramFileName)
        mapWindow_->ShowPlacesOfNode(node);
    if (RotationLink == 0) {
        MovedNode = node;
        return;
    }
    const LinkType& link = diagram_->Link(RotationLink);
    const std::string& name = diagram_->Taxon(node).Name;
    if (name != link.Taxon1 && name != link.Taxon2) {
        ClearRotationSelection();
        refreshButtonClick();
        MovedNode = node;
        return;
    }
    DraggedNode = node;
    FixedNode = diagram_->FindTaxon(name == link.Taxon1 ? link.Taxon2 : link.Taxon1);
}

void TGraphik_Menue::Image1MouseMove(int x, int y)
{
    // The redraw lets pending messages run, which may bring the next move inside this one.
    if (!diagram_ || layoutRunning() || inMouseMove_)
        return;
    inMouseMove_ = true;
    const double ox = diagram_->ImageCenterX - diagram_->DiagramCenterX;
    const double oy = diagram_->ImageCenterY - diagram_->DiagramCenterY;
    if (FixedNode != 0 && DraggedNode != 0 && RotationLink != 0 &&
        (std::abs(x - LastMouseX) > 5 || std::abs(y - LastMouseY) > 5)) {
        Image1->setToolTip(QString());
        imageHintsShown_ = false;
        if (UndoPending) {
            SaveUndoInformation();
            UndoPending = false;
        }
        LastMouseX = x;
        LastMouseY = y;
        const double dx = x - diagram_->Taxon(FixedNode).X - ox;
        const double dy = y - diagram_->Taxon(FixedNode).Y - oy;
        if (std::abs(dx) > 8 || std::abs(dy) > 8) {
            RotationAngle = RotationDirection(dy, dx);
            if (RotateLink(*diagram_, RotationLink, DraggedNode, FixedNode, RotationAngle))
                refreshButtonClick();
        }
    }
    if (MovedNode != 0) {
        TaxonType& node = diagram_->Taxon(MovedNode);
        if (std::abs(node.X + ox - x) > 2 || std::abs(node.Y + oy - y) > 2) {
            if (UndoPending) {
                SaveUndoInformation();
                UndoPending = false;
            }
            TaxonType& moved = diagram_->Taxon(MovedNode);
            moved.X = x - ox;
            moved.Y = y - oy;
            // Placed by the user: the tidy layout leaves it there.
            moved.Pinned = true;
            refreshButtonClick();
        }
    }
    if (DraggedName != 0 || DraggedMutationLink != 0 || LegendDragged || Panning)
        DragFigurePart(x, y);
    inMouseMove_ = false;
}

void TGraphik_Menue::DragFigurePart(int x, int y)
{
    const double ox = diagram_->ImageCenterX - diagram_->DiagramCenterX;
    const double oy = diagram_->ImageCenterY - diagram_->DiagramCenterY;
    auto snapshotOnce = [this] {
        if (UndoPending) {
            SaveUndoInformation();
            UndoPending = false;
        }
    };
    if (DraggedName != 0 && DraggedName <= diagram_->TaxonCount()) {
        TaxonType& t = diagram_->Taxon(DraggedName);
        // The name stays whole inside the picture, where it is painted.
        const double w = t.NameRect.x2 - t.NameRect.x1, h = t.NameRect.y2 - t.NameRect.y1;
        const double left = std::clamp(x - grabX_, 0.0, std::max(0.0, Image1->image().width() - w - 1)) - ox;
        const double top = std::clamp(y - grabY_, 0.0, std::max(0.0, Image1->image().height() - h - 1)) - oy;
        if (std::abs(left - t.NameRect.x1) < 1 && std::abs(top - t.NameRect.y1) < 1)
            return;
        snapshotOnce();
        t.NamePlaced = true;
        t.NameOffsetX = left - t.X;
        t.NameOffsetY = top - t.Y;
        refreshButtonClick();
    } else if (DraggedMutationLink != 0 && DraggedMutationLink <= diagram_->LinkCount() &&
               DraggedMutation <= diagram_->Link(DraggedMutationLink).MutationCount()) {
        MutationType& m = diagram_->Link(DraggedMutationLink).Mutation(DraggedMutation);
        // As a name: whole inside the picture; its offset is from its point on the link, so that
        // it follows the link when a node moves, its leader line with it.
        const double w = m.LabelRect.x2 - m.LabelRect.x1, h = m.LabelRect.y2 - m.LabelRect.y1;
        const double left = std::clamp(x - grabX_, 0.0, std::max(0.0, Image1->image().width() - w - 1)) - ox;
        const double top = std::clamp(y - grabY_, 0.0, std::max(0.0, Image1->image().height() - h - 1)) - oy;
        if (std::abs(left - m.LabelRect.x1) < 1 && std::abs(top - m.LabelRect.y1) < 1)
            return;
        snapshotOnce();
        m.LabelPlaced = true;
        m.LabelOffsetX = left - m.AnchorX;
        m.LabelOffsetY = top - m.AnchorY;
        refreshButtonClick();
    } else if (LegendDragged) {
        const int left = static_cast<int>(std::lround(x - grabX_)), top = static_cast<int>(std::lround(y - grabY_));
        if (diagram_->Figure.legendPlaced && left == diagram_->Figure.legendLeft && top == diagram_->Figure.legendTop)
            return;
        if (!diagram_->Figure.legendPlaced && left == legendBox_.left && top == legendBox_.top)
            return;
        snapshotOnce();
        diagram_->Figure.legendPlaced = true;
        diagram_->Figure.legendLeft = left;
        diagram_->Figure.legendTop = top;
        refreshButtonClick();
    } else if (Panning && (std::abs(x - panX_) > 2 || std::abs(y - panY_) > 2)) {
        // Moving the view is no edit of the figure, as the navigation buttons are not.
        diagram_->ImageCenterX += x - panX_;
        diagram_->ImageCenterY += y - panY_;
        panX_ = x;
        panY_ = y;
        refreshButtonClick();
    }
}

void TGraphik_Menue::Image1MouseUp()
{
    DraggedNode = 0;
    FixedNode = 0;
    MovedNode = 0;
    DraggedName = 0;
    DraggedMutationLink = DraggedMutation = 0;
    LegendDragged = false;
    Panning = false;
    UndoPending = true;
}

// ---------------------------------------------------------------------------------------------
// Undo

// ---------------------------------------------------------------------------------------------
// Font size

void TGraphik_Menue::FontSizeSpinChange()
{
    const int size = FontSizeSpin->value();
    if (size <= 0 || !diagram_ || layoutRunning()) {
        fontSizeShown_ = size;
        return;
    }
    // The snapshot holds the size shown before this change.
    SaveUndoInformation();
    fontSizeShown_ = size;
    diagram_->SetNameHeight(0, true, true, size);
    diagram_->SetAllMutationHeights(size);
    refreshButtonClick();
}

// ---------------------------------------------------------------------------------------------
// Shortest trees

void TGraphik_Menue::RadioSteinerTreeClick()
{
    if (!diagram_)
        return;
    PreviousTreeButton->setVisible(CurrentSteinerTree > 1);
    NextTreeButton->setVisible(CurrentSteinerTree < static_cast<int>(diagram_->SteinerTrees.size()));
    refreshButtonClick();
}

void TGraphik_Menue::RadioSteinerNetworkClick()
{
    PreviousTreeButton->hide();
    NextTreeButton->hide();
    refreshButtonClick();
}

void TGraphik_Menue::RadioCompleteNetworkClick()
{
    PreviousTreeButton->hide();
    NextTreeButton->hide();
    refreshButtonClick();
}

void TGraphik_Menue::PreviousTreeButtonClick()
{
    if (CurrentSteinerTree <= 1)
        return;
    --CurrentSteinerTree;
    if (CurrentSteinerTree == 1)
        PreviousTreeButton->hide();
    NextTreeButton->show();
    refreshButtonClick();
}

void TGraphik_Menue::NextTreeButtonClick()
{
    if (!diagram_ || CurrentSteinerTree >= static_cast<int>(diagram_->SteinerTrees.size()))
        return;
    ++CurrentSteinerTree;
    if (CurrentSteinerTree == static_cast<int>(diagram_->SteinerTrees.size()))
        NextTreeButton->hide();
    PreviousTreeButton->show();
    refreshButtonClick();
}

void TGraphik_Menue::TidyButtonClick()
{
    if (!diagram_ || diagram_->TaxonCount() == 0 || layoutRunning())
        return;
    ClearRotationSelection();
    SaveUndoInformation();
    // The nodes the user placed by hand stay; the layout arranges the others around them.
    std::vector<int> pinned;
    for (int i = 1; i <= diagram_->TaxonCount(); ++i)
        if (diagram_->Taxon(i).Pinned)
            pinned.push_back(i);
    diagram_->Figure.tidied = true;
    diagram_->Figure.breakLinksAbove = 0;
    DiagramDisplayOptions display = displayOptions();
    // Room for the legend as it will be drawn, with its title and type size.
    LegendChoice legend = FigureLegendChoice(*diagram_);
    legend.title = diagram_->Figure.legendTitle;
    if (diagram_->Figure.legendFontSize > 0)
        legend.scale = diagram_->Figure.legendFontSize / 8.0;
    TidyForPicture(*diagram_, Image1->image().width(), Image1->image().height(), display, legend, pinned);
    diagram_->Figure.breakLinksAbove = display.breakLinksAbove;
    DiagramSaved = false;
    refreshButtonClick();
    // What the picture could not place is said by name, as the command line says it.
    if (diagram_->LabelsLeftOut > 0)
        ShowMessage(LeftOutLabelsMessage(*diagram_));
}
