// The drawing form's commands that open the style dialogs (right clicks on the image and the
// colour-scheme combo box), the statistics window and the taxon-information window.
#include "diagram/forms/Graphik_Menue.h"
#include "shell/forms/TraitColumnsDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <memory>

#include "diagram/DateRamp.h"
#include "diagram/InformationSchemes.h"
#include "diagram/TaxonInformation.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"
#include "diagram/forms/Graph_Stat.h"
#include "diagram/forms/LinkStyleDlg.h"
#include "diagram/forms/MutationPropertiesDlg.h"
#include "diagram/forms/SchemeColorsDlg.h"
#include "diagram/forms/Tax_info.h"
#include "diagram/forms/TaxonNamePropertiesDlg.h"
#include "diagram/forms/TaxonStyleDlg_new.h"

bool TGraphik_Menue::TaxonInformationMinimised() const
{
    return !Tax_info || Tax_info->isHidden() || Tax_info->isMinimized();
}

void TGraphik_Menue::LinkStyleRightClick(int link)
{
    const LinkType& l = diagram_->Link(link);
    auto dialog = std::make_unique<TLinkStyleDlg>(this);
    dialog->SetLinkWidth(l.Width);
    dialog->SetLinkStyle(l.Style);
    dialog->SetLinkColor(l.Color);
    dialog->SetApplyAllLinks(false);
    dialog->SetApplyAllTorsoLinks(false);
    if (dialog->exec() != QDialog::Accepted)
        return;
    SaveUndoInformation();
    const bool outside = dialog->ApplyAllLinks(), torso = dialog->ApplyAllTorsoLinks();
    diagram_->SetLinkWidth(link, outside, torso, dialog->LinkWidth());
    diagram_->SetLinkStyle(link, outside, torso, dialog->LinkStyle());
    diagram_->SetLinkColor(link, outside, torso, dialog->LinkColor());
    refreshButtonClick();
}

void TGraphik_Menue::MutationRightClick(int link, int mutation)
{
    const MutationType& m = diagram_->Link(link).Mutation(mutation);
    auto dialog = std::make_unique<TMutationPropertiesDlg>(this);
    dialog->SetTextSize(m.Height);
    dialog->SetTextStyle(m.Style);
    dialog->SetTextColor(m.Color);
    dialog->SetApplyToLink(false);
    dialog->SetApplyToAllLinks(false);
    if (dialog->exec() != QDialog::Accepted)
        return;
    SaveUndoInformation();
    const bool wholeLink = dialog->ApplyToLink(), allLinks = dialog->ApplyToAllLinks();
    diagram_->SetMutationColor(link, mutation, wholeLink, allLinks, dialog->TextColor());
    diagram_->SetMutationStyle(link, mutation, wholeLink, allLinks, dialog->TextStyle());
    diagram_->SetMutationHeight(link, mutation, wholeLink, allLinks, dialog->TextSize());
    // Sizes now differ: "Font size" shows 0.
    if (dialog->TextSize() != FontSizeSpin->value())
        FontSizeSpin->setValue(0);
    refreshButtonClick();
}

void TGraphik_Menue::NodeRightClick(int node)
{
    const TaxonType& t = diagram_->Taxon(node);
    std::vector<TColor> colours;
    std::vector<uint8_t> patterns;
    std::vector<int32_t> frequencies;
    for (const Pie& slice : t.Pies) {
        colours.push_back(slice.Color);
        patterns.push_back(slice.Pattern);
        frequencies.push_back(slice.Frequency);
    }
    // A node of one colour is offered split off one individual, ready to be coloured.
    if (t.Pies.size() == 1 && t.Pies[0].Frequency > 1) {
        frequencies = {t.Pies[0].Frequency - 1, 1};
        colours.push_back(ColorBlack);
        patterns.push_back(BrushSolid);
    }
    auto dialog = std::make_unique<TTaxonStyleDlg_new>(this);
    dialog->SetNodeFrequency(t.Frequency);
    dialog->SetLineWidth(t.LineWidth);
    dialog->SetLineStyle(t.LineStyle);
    dialog->SetLineColor(t.LineColor);
    dialog->SetPieColours(colours);
    dialog->SetPiePatterns(patterns);
    dialog->SetPieFrequencies(frequencies);
    dialog->SetApplyAllTaxa(false);
    dialog->SetApplyAllMedians(false);
    if (dialog->exec() != QDialog::Accepted)
        return;
    SaveUndoInformation();
    DeactivateSchemes(*diagram_);
    const bool medians = dialog->ApplyAllMedians(), taxa = dialog->ApplyAllTaxa();
    diagram_->SetNodeLineWidth(node, medians, taxa, dialog->LineWidth());
    diagram_->SetNodeLineColor(node, medians, taxa, dialog->LineColor());
    diagram_->SetNodeLineStyle(node, medians, taxa, dialog->LineStyle());
    const std::vector<TColor> newColours = dialog->PieColours();
    const std::vector<uint8_t> newPatterns = dialog->PiePatterns();
    diagram_->Taxon(node).Pies.resize(newColours.size());
    for (size_t k = 0; k < newColours.size(); ++k) {
        const int slice = static_cast<int>(k) + 1;
        diagram_->SetPieColor(node, slice, medians, taxa, newColours[k]);
        if (k < newPatterns.size())
            diagram_->SetPiePattern(node, slice, medians, taxa, newPatterns[k]);
    }
    diagram_->SetPieFrequencies(node, medians, taxa, dialog->PieFrequencies());
    refreshButtonClick();
}

void TGraphik_Menue::NameRightClick(int node)
{
    const TaxonType& t = diagram_->Taxon(node);
    auto dialog = std::make_unique<TTaxonNamePropertiesDlg>(this);
    dialog->SetTextSize(t.NameHeight);
    dialog->SetTextStyle(t.NameStyle);
    dialog->SetTextColor(t.NameColor);
    dialog->SetApplyToTaxa(false);
    dialog->SetApplyToMedians(false);
    if (dialog->exec() != QDialog::Accepted)
        return;
    SaveUndoInformation();
    const bool medians = dialog->ApplyToMedians(), taxa = dialog->ApplyToTaxa();
    diagram_->SetNameColor(node, medians, taxa, dialog->TextColor());
    diagram_->SetNameHeight(node, medians, taxa, dialog->TextSize());
    diagram_->SetNameStyle(node, medians, taxa, dialog->TextStyle());
    if (dialog->TextSize() != FontSizeSpin->value())
        FontSizeSpin->setValue(0);
    refreshButtonClick();
}

void TGraphik_Menue::CmbColorSchemeChange()
{
    if (!diagram_)
        return;
    const int index = CmbColorScheme->currentIndex();
    if (index <= 0) {
        SaveUndoInformation();
        DeactivateSchemes(*diagram_);
        refreshButtonClick();
        return;
    }
    if (index > static_cast<int>(diagram_->Schemes.size()))
        return;
    SchemeType& scheme = diagram_->Schemes[static_cast<size_t>(index - 1)];
    if (scheme.Labels.empty())
        return;
    auto dialog = std::make_unique<TSchemeColorsDlg>(this);
    dialog->SetSchemeColours(scheme.Colors);
    dialog->SetSchemeLabels(scheme.Labels);
    if (dialog->exec() != QDialog::Accepted)
        return;
    SaveUndoInformation();
    scheme.Colors = dialog->SchemeColours();
    // The stops of a ramp of dates: the nodes follow them.
    if (scheme.Name == TimeSchemeName)
        SetDateRampFromScheme(*diagram_);
    DeactivateSchemes(*diagram_);
    scheme.Active = true;
    refreshButtonClick();
}

const char* const kTraitsFilter =
    "Traits tables (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt|NEXUS files with traits (*.nex *.nxs)|*.nex;*.nxs|"
    "All files (*.*)|*.*";

void TGraphik_Menue::LoadTraits1Click()
{
    if (!diagram_ || diagram_->TaxonCount() == 0 || layoutRunning())
        return;
    FileDialogRequest request;
    request.caption = "Load traits";
    request.filter = kTraitsFilter;
    // The table usually lies beside the data: the dialog opens in the diagram's folder.
    const size_t folder = DiagramFileName.find_last_of("/\\");
    if (folder != std::string::npos)
        request.initialName = DiagramFileName.substr(0, folder + 1);
    const std::optional<std::string> chosen = AskFileName(request);
    if (!chosen)
        return;
    TraitTable table;
    if (!LoadTraitsAskingColumns(this, *chosen, true, table))
        return;
    ApplyTraitTable(table);
}

namespace {
// The information table without the labels no taxon has a text for (a data file names its
// labels whether or not they are used).
MetadataTable labelsInUse(const MetadataTable& information)
{
    MetadataTable used;
    std::vector<size_t> kept;
    for (size_t c = 0; c < information.Columns.size(); ++c) {
        bool any = c == 0;
        for (const auto& row : information.Rows)
            any = any || (c < row.Cells.size() && !row.Cells[c].empty());
        if (any) {
            kept.push_back(c);
            used.Columns.push_back(information.Columns[c]);
        }
    }
    for (const auto& row : information.Rows) {
        MetadataTable::Row& copy = used.Rows.emplace_back();
        copy.Line = row.Line;
        for (size_t c : kept)
            copy.Cells.push_back(c < row.Cells.size() ? row.Cells[c] : std::string());
    }
    return used;
}
}  // namespace

void TGraphik_Menue::InformationTraits1Click()
{
    if (!diagram_ || diagram_->TaxonCount() == 0 || layoutRunning())
        return;
    const MetadataTable information = labelsInUse(DiagramInformationTable(*diagram_));
    if (information.Columns.size() < 2) {
        ShowMessage("The taxa of the diagram hold no information texts. Load traits from a table instead (File > "
                    "Load traits...).");
        return;
    }
    TTraitColumnsDlg dialog(TTraitColumnsDlg::informationTexts, information, DiagramFileName, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    TraitTable table;
    if (const std::string refused = TraitsFromInformation(information, dialog.Choice(), table); !refused.empty()) {
        ShowMessage("The information texts cannot colour the network: " + refused + ".");
        return;
    }
    if (const std::string message = TraitColumnMessage(table); !message.empty())
        ShowMessage(message);
    ApplyTraitTable(table);
}

void TGraphik_Menue::ApplyTraitTable(const TraitTable& table)
{
    // A table that names none of the sequences is refused before anything changes.
    TNetwork_Diagramm probe = *diagram_;
    if (const TraitsReport tried = ApplyTraits(probe, table); tried.NoneMatched) {
        ShowMessage(tried.MatchText);
        return;
    }
    ClearRotationSelection();
    SaveUndoInformation();
    const TraitsReport applied = ApplyTraits(*diagram_, table);
    const std::string report = TraitsReportMessage(applied);
    SchemesBuilt = true;
    FillSchemeCombo(table.TimeRamp ? TimeSchemeName : TraitsSchemeName);
    CheckShownPalette();
    refreshButtonClick();
    if (!report.empty())
        ShowMessage(applied.MatchText + "\n" + report);
}

void TGraphik_Menue::StatisticButtonClick()
{
    if (!diagram_ || layoutRunning())
        return;
    ShowStatistics(this, diagram_.get());
}

void TGraphik_Menue::Image1DblClick()
{
    if (!diagram_ || !HitIsNode || HitItem < 1 || HitItem > diagram_->TaxonCount() || layoutRunning())
        return;
    if (RotationLink != 0) {
        ClearRotationSelection();
        refreshButtonClick();
    }
    int left = 0, top = 0;
    TaxonInformationPosition(*diagram_, HitItem, left, top);
    // The position is on the image; the window is placed on the screen.
    const QPoint onScreen = Image1->mapToGlobal(QPoint(left, top));
    ShowTaxonInformation(this, TaxonInformationLines(*diagram_, HitItem), onScreen.x(), onScreen.y());
}
