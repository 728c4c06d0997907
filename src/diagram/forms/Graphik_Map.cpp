// The drawing form's side of the map of sampling places: opening the map window beside the
// form and the rings of the haplotypes a place on the map was clicked for.
#include <QPushButton>
#include <cmath>

#include "data/TraitTable.h"
#include "diagram/Canvas.h"
#include "diagram/SampleMap.h"
#include "diagram/forms/Graphik_Menue.h"
#include "diagram/forms/MapWindow.h"
#include "platform/Platform.h"

void TGraphik_Menue::MapOfPlaces1Click()
{
    if (!diagram_ || diagram_->TaxonCount() == 0) {
        ShowMessage("Open a network first: the map shows where its haplotypes were found.");
        return;
    }
    if (!mapWindow_) {
        mapWindow_ = new TMapWindow(this);
        mapWindow_->OpenButton->hide();  // the map follows this form's network
        // Node numbers are those of the network the map was made from: after another file was
        // opened here they mean nothing until the map is made again.
        mapWindow_->onPlaceSelected = [this](const std::vector<int>& nodes) {
            if (mapWindow_->diagramFile() == DiagramFileName)
                HighlightNodes(nodes);
        };
        mapWindow_->onColourNetwork = [this] { ColourNetworkAsMap(); };
        mapWindow_->ColourNetworkButton->show();
    }
    mapWindow_->SetDiagram(*diagram_, DiagramFileName);
    mapWindow_->show();
    mapWindow_->raise();
}

void TGraphik_Menue::HighlightNodes(const std::vector<int>& nodes)
{
    highlightedNodes_ = nodes;
    refreshButtonClick();
    Image1->update();
}

void TGraphik_Menue::PaintNodeHighlights()
{
    if (highlightedNodes_.empty() || !diagram_ || !mapWindow_ || mapWindow_->diagramFile() != DiagramFileName)
        return;
    const DiagramDisplayOptions options = displayOptions();
    const double dx = diagram_->ImageCenterX - diagram_->DiagramCenterX;
    const double dy = diagram_->ImageCenterY - diagram_->DiagramCenterY;
    canvas_->SetPen(0xFF5A00, 3, 0);  // bright blue (the labels are red), solid
    canvas_->SetBrush(ColorWhite, BrushClear);
    for (int node : highlightedNodes_) {
        if (node < 1 || node > diagram_->TaxonCount() || !diagram_->Taxon(node).Active)
            continue;
        const TaxonType& t = diagram_->Taxon(node);
        const int r = std::max(diagram_->NodeRadius(node, options), 3) + 4;
        const int x = static_cast<int>(std::lround(t.X + dx)), y = static_cast<int>(std::lround(t.Y + dy));
        canvas_->Ellipse(x - r, y - r, x + r + 1, y + r + 1);
    }
}

void TGraphik_Menue::ColourNetworkAsMap()
{
    if (!diagram_ || !mapWindow_ || layoutRunning())
        return;
    const SampleMap& map = mapWindow_->picture().Map;
    if (map.ByGroup) {
        // The group column becomes the network's traits, read by the traits code itself, so
        // the colours are those of the map's slices by construction.
        ApplyTraitTable(mapWindow_->GroupTraits());
    } else {
        ClearRotationSelection();
        SaveUndoInformation();
        for (const MapCategory& category : map.Categories)
            for (int node : category.Nodes)
                if (node >= 1 && node <= diagram_->TaxonCount()) {
                    TaxonType& t = diagram_->Taxon(node);
                    t.Pies = {{"", category.Color, std::max(t.Frequency, 1), category.Pattern}};
                }
        refreshButtonClick();
    }
    DiagramSaved = false;
    Image1->update();
    // The map reads the network's colours from now on.
    mapWindow_->SetDiagram(*diagram_, DiagramFileName);
}
