#include "diagram/forms/TaxonStyleDlg_new.h"

#include "diagram/DiagramBuilder.h"
#include "diagram/forms/DialogTestSupport.h"
#include "diagram/forms/StyleDialogSupport.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

constexpr TColor Green = 0x00FF00;

class PieChartDialog : public ::testing::Test {
protected:
    void SetUp() override { EnsureWidgetApplication(); }

    // Presets the dialog as the drawing form does for a node with these slices.
    static void Preset(TTaxonStyleDlg_new& d, int nodeFrequency, const TPieFrequencies& frequencies,
                       const TPieColours& colours, const TPiePatterns& patterns)
    {
        d.SetNodeFrequency(nodeFrequency);
        d.SetLineWidth(1);
        d.SetLineColor(ColorBlack);
        d.SetLineStyle(PenSolid);
        d.SetPieFrequencies(frequencies);
        d.SetPieColours(colours);
        d.SetPiePatterns(patterns);
        d.SetApplyAllTaxa(false);
        d.SetApplyAllMedians(false);
    }

    template <class T>
    static T* Control(TTaxonStyleDlg_new& d, const QString& name)
    {
        T* control = d.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    static bool RowVisible(TTaxonStyleDlg_new& d, int n)
    {
        return Control<QSpinBox>(d, "FrequencySpin_" + QString::number(n))->isVisibleTo(&d);
    }
};

TEST_F(PieChartDialog, OpensWithOneRowPerSliceShowingItsValues)
{
    TTaxonStyleDlg_new d;
    Preset(d, 9, {4, 3, 2}, {ColorRed, Green, ColorBlue}, {BrushSolid, BrushClear, 6});
    d.SetLineStyle(PenClear);
    d.SetLineWidth(3);
    d.SetApplyAllMedians(true);
    d.show();

    EXPECT_EQ(d.windowTitle(), "Pie chart definition");
    EXPECT_EQ(d.SliceCount(), 3);
    EXPECT_EQ(Control<QSpinBox>(d, "SpinLineWidth")->value(), 3);
    EXPECT_EQ(Control<QComboBox>(d, "ComboLineStyle")->currentText(), "clear");
    EXPECT_FALSE(Control<QCheckBox>(d, "CheckApplyAllTaxa")->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(d, "CheckApplyAllMedians")->isChecked());
    EXPECT_EQ(Control<QSpinBox>(d, "FrequencySpin_1")->value(), 4);
    EXPECT_EQ(Control<QSpinBox>(d, "FrequencySpin_3")->value(), 2);
    EXPECT_EQ(Control<QComboBox>(d, "PatternCombo_1")->currentText(), "solid");
    // "clear" is no item: nothing is selected, and the code stays until the user picks one.
    EXPECT_EQ(Control<QComboBox>(d, "PatternCombo_2")->currentIndex(), -1);
    EXPECT_EQ(d.PiePatterns()[1], BrushClear);
    EXPECT_EQ(Control<QComboBox>(d, "PatternCombo_3")->currentText(), "cross");
    QStringList items;
    for (int i = 0; i < Control<QComboBox>(d, "PatternCombo_1")->count(); ++i)
        items << Control<QComboBox>(d, "PatternCombo_1")->itemText(i);
    EXPECT_EQ(items, QStringList({"solid", "backward diagonal", "forward diagonal", "cross", "diagonal cross",
                                  "horizontal", "vertical"}));

    Control<QComboBox>(d, "PatternCombo_2")->setCurrentText("horizontal");
    EXPECT_EQ(d.PiePatterns()[1], 2);
    Control<QComboBox>(d, "ComboLineStyle")->setCurrentText("solid");
    EXPECT_EQ(d.LineStyle(), PenSolid);
    // Inside the dialog any width goes; from outside only 1..4.
    Control<QSpinBox>(d, "SpinLineWidth")->setValue(7);
    EXPECT_EQ(d.LineWidth(), 7);
    d.SetLineWidth(5);
    EXPECT_EQ(d.LineWidth(), 7);
    d.SetLineWidth(0);
    EXPECT_EQ(d.LineWidth(), 7);
    d.reject();
}

TEST_F(PieChartDialog, RemovingMovesLaterSlicesUpAndAddingShowsTheHiddenRowAgain)
{
    platform::Recorder recorder;
    TTaxonStyleDlg_new d;
    Preset(d, 6, {1, 2, 3}, {ColorRed, Green, ColorBlue}, {BrushSolid, 4, 7});
    d.show();

    Control<QPushButton>(d, "RemovePieBtn_2")->click();
    EXPECT_EQ(d.SliceCount(), 2);
    EXPECT_EQ(Control<QSpinBox>(d, "FrequencySpin_2")->value(), 3);
    EXPECT_EQ(Control<QComboBox>(d, "PatternCombo_2")->currentText(), "diagonal cross");
    EXPECT_EQ(d.PieColours()[1], ColorBlue);
    EXPECT_FALSE(RowVisible(d, 3));
    EXPECT_TRUE(RowVisible(d, 2));

    // The hidden row comes back as it was; no new row is made.
    Control<QPushButton>(d, "AddPieBtn")->click();
    EXPECT_EQ(d.SliceCount(), 3);
    EXPECT_TRUE(RowVisible(d, 3));
    EXPECT_EQ(Control<QSpinBox>(d, "FrequencySpin_3")->value(), 3);
    EXPECT_EQ(d.PieFrequencies(), TPieFrequencies({1, 3, 3}));

    // A fourth slice is new: one individual, black, solid.
    Control<QPushButton>(d, "AddPieBtn")->click();
    EXPECT_EQ(d.SliceCount(), 4);
    EXPECT_EQ(Control<QSpinBox>(d, "FrequencySpin_4")->value(), 1);
    EXPECT_EQ(Control<QComboBox>(d, "PatternCombo_4")->currentText(), "solid");
    EXPECT_EQ(d.PieColours()[3], ColorBlack);

    for (int n : {4, 3, 2})
        Control<QPushButton>(d, "RemovePieBtn_" + QString::number(n))->click();
    EXPECT_EQ(d.SliceCount(), 1);
    EXPECT_TRUE(recorder.messages.empty());
    Control<QPushButton>(d, "RemovePieBtn_1")->click();
    EXPECT_EQ(d.SliceCount(), 1);
    EXPECT_EQ(recorder.lastMessage(), "Can not delete last pie. At least one specification must remain.");
    d.reject();
}

TEST_F(PieChartDialog, OkCutsTheListsAndReportsAFrequencySumThatDiffersFromTheNode)
{
    platform::Recorder recorder;
    TTaxonStyleDlg_new d;
    Preset(d, 10, {9, 1}, {ColorRed, Green}, {BrushSolid, BrushSolid});
    d.show();
    Control<QPushButton>(d, "AddPieBtn")->click();
    Control<QPushButton>(d, "AddPieBtn")->click();
    Control<QPushButton>(d, "RemovePieBtn_4")->click();
    for (int n = 1; n <= 3; ++n)
        Control<QSpinBox>(d, "FrequencySpin_" + QString::number(n))->setValue(3);
    Control<QPushButton>(d, "OKBtn")->click();

    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.PieFrequencies(), TPieFrequencies({3, 3, 3}));
    EXPECT_EQ(d.PieColours().size(), 3u);
    EXPECT_EQ(d.PiePatterns().size(), 3u);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0],
              "The entered number of individuals (9) does not agree with the real number of individuals within "
              "the node (10). Tessara will adjust your values to the real number of individuals.");

    // A matching sum closes without a word.
    TTaxonStyleDlg_new again;
    Preset(again, 9, {3, 3, 3}, {ColorRed, Green, ColorBlue}, {0, 0, 0});
    again.show();
    Control<QPushButton>(again, "OKBtn")->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(PieChartDialog, PreviewDrawsSlicesCounterClockwiseFromThreeOClock)
{
    TTaxonStyleDlg_new d;
    Preset(d, 4, {1, 1, 2}, {ColorRed, Green, ColorBlue}, {BrushSolid, BrushSolid, BrushSolid});
    d.SetLineColor(ColorYellow);
    d.SetLineWidth(2);
    d.show();
    const QImage& preview = d.PreviewPicture();
    ASSERT_EQ(preview.size(), QSize(85, 85));
    // Radius 21 about (42, 42): a quarter red above right, a quarter green above left, the
    // lower half blue; the outline in the line colour; white outside.
    EXPECT_EQ(PixelAt(preview, 52, 32), ColorRed);
    EXPECT_EQ(PixelAt(preview, 32, 32), Green);
    EXPECT_EQ(PixelAt(preview, 32, 52), ColorBlue);
    EXPECT_EQ(PixelAt(preview, 52, 52), ColorBlue);
    EXPECT_EQ(PixelAt(preview, 42, 21), ColorYellow);
    EXPECT_EQ(PixelAt(preview, 5, 5), ColorWhite);

    // A slice of no individuals draws nothing; the rest share the circle.
    Control<QSpinBox>(d, "FrequencySpin_3")->setValue(0);
    EXPECT_EQ(PixelAt(d.PreviewPicture(), 52, 52), Green);
    EXPECT_EQ(PixelAt(d.PreviewPicture(), 52, 32), ColorRed);
    d.reject();
}

TEST_F(PieChartDialog, ColoursComeFromTheColourDialog)
{
    TTaxonStyleDlg_new d;
    Preset(d, 2, {1, 1}, {ColorRed, Green}, {BrushSolid, BrushSolid});
    d.show();
    TColor offered = -1;
    {
        ModalDriver driver({PickColour(ColorBlue, &offered), CancelColour(), PickColour(ColorGrey)});
        Control<QPushButton>(d, "ChangeColourBtn_2")->click();
        Control<QPushButton>(d, "ChangeColourBtn_1")->click();
        Control<QPushButton>(d, "ChangeLineColorBtn")->click();
        EXPECT_EQ(driver.actionsRun(), 3u);
    }
    EXPECT_EQ(offered, Green);
    EXPECT_EQ(d.PieColours(), TPieColours({ColorRed, ColorBlue}));
    EXPECT_EQ(d.LineColor(), ColorGrey);
    EXPECT_EQ(Control<ColourBox>(d, "ImgColour_2")->Colour(), ColorBlue);
    EXPECT_TRUE(d.isVisible());
    d.reject();
}

// The drawing form's right click on a node, as far as the dialog is concerned: preset from
// the node, show modally, and on OK write back through the style setters.
struct PieDialogOutcome {
    int result;
    TNetwork_Diagramm diagram;
};

PieDialogOutcome StyleNodeWithDialog(TNetwork_Diagramm diagram, int node, const ModalDriver::Action& user)
{
    TaxonType& t = diagram.Taxon(node);
    TTaxonStyleDlg_new d;
    d.SetNodeFrequency(t.Frequency);
    d.SetLineWidth(t.LineWidth);
    d.SetLineStyle(t.LineStyle);
    d.SetLineColor(t.LineColor);
    TPieFrequencies frequencies;
    TPieColours colours;
    TPiePatterns patterns;
    for (const Pie& p : t.Pies) {
        frequencies.push_back(p.Frequency);
        colours.push_back(p.Color);
        patterns.push_back(p.Pattern);
    }
    d.SetPieFrequencies(frequencies);
    d.SetPieColours(colours);
    d.SetPiePatterns(patterns);
    d.SetApplyAllTaxa(false);
    d.SetApplyAllMedians(false);
    int result;
    {
        ModalDriver driver({user});
        result = d.exec();
    }
    if (result == QDialog::Accepted) {
        const bool medians = d.ApplyAllMedians(), taxa = d.ApplyAllTaxa();
        diagram.SetNodeLineWidth(node, medians, taxa, d.LineWidth());
        diagram.SetNodeLineColor(node, medians, taxa, d.LineColor());
        diagram.SetNodeLineStyle(node, medians, taxa, d.LineStyle());
        diagram.Taxon(node).Pies.resize(d.PieColours().size());
        for (size_t k = 0; k < d.PieColours().size(); ++k) {
            diagram.SetPieColor(node, static_cast<int>(k) + 1, medians, taxa, d.PieColours()[k]);
            diagram.SetPiePattern(node, static_cast<int>(k) + 1, medians, taxa, d.PiePatterns()[k]);
        }
        diagram.SetPieFrequencies(node, medians, taxa, d.PieFrequencies());
    }
    return {result, diagram};
}

TEST_F(PieChartDialog, OkAppliesToTheNodeOrTheTickedClassesAndCancelToNothing)
{
    platform::Recorder recorder;
    TNetwork_Diagramm diagram;
    diagram.Taxa = {MakeNode("A", 0, 0, 4), MakeNode("B", 10, 0, 2), MakeNode("mv   1", 5, 5, 0)};
    // Two slices of equal shares, the second hatched, the outline three pixels wide.
    auto twoSlices = [](bool allTaxa) {
        return [allTaxa](QWidget* modal) {
            auto* d = qobject_cast<TTaxonStyleDlg_new*>(modal);
            ASSERT_NE(d, nullptr);
            d->findChild<QPushButton*>("AddPieBtn")->click();
            d->findChild<QSpinBox*>("FrequencySpin_1")->setValue(2);
            d->findChild<QSpinBox*>("FrequencySpin_2")->setValue(2);
            d->findChild<QComboBox*>("PatternCombo_2")->setCurrentText("vertical");
            d->findChild<QSpinBox*>("SpinLineWidth")->setValue(3);
            d->findChild<QCheckBox*>("CheckApplyAllTaxa")->setChecked(allTaxa);
            d->findChild<QPushButton*>("OKBtn")->click();
        };
    };

    const PieDialogOutcome one = StyleNodeWithDialog(diagram, 1, twoSlices(false));
    ASSERT_EQ(one.result, QDialog::Accepted);
    const TaxonType& a = one.diagram.Taxon(1);
    ASSERT_EQ(a.Pies.size(), 2u);
    EXPECT_EQ(a.Pies[0].Frequency, 2);
    EXPECT_EQ(a.Pies[1].Frequency, 2);
    EXPECT_EQ(a.Pies[1].Pattern, 3);
    EXPECT_EQ(a.Pies[1].Color, ColorBlack);
    EXPECT_EQ(a.LineWidth, 3);
    EXPECT_EQ(one.diagram.Taxon(2).LineWidth, 1);
    EXPECT_EQ(one.diagram.Taxon(2).Pies.size(), 1u);

    const PieDialogOutcome all = StyleNodeWithDialog(diagram, 1, twoSlices(true));
    ASSERT_EQ(all.result, QDialog::Accepted);
    EXPECT_EQ(all.diagram.Taxon(2).LineWidth, 3);
    EXPECT_EQ(all.diagram.Taxon(3).LineWidth, 1) << "median vectors were not ticked";

    const PieDialogOutcome cancelled = StyleNodeWithDialog(diagram, 1, [](QWidget* modal) {
        modal->findChild<QPushButton*>("AddPieBtn")->click();
        modal->findChild<QSpinBox*>("SpinLineWidth")->setValue(4);
        modal->findChild<QPushButton*>("CancelBtn")->click();
    });
    EXPECT_EQ(cancelled.result, QDialog::Rejected);
    EXPECT_EQ(cancelled.diagram.Taxon(1).Pies.size(), 1u);
    EXPECT_EQ(cancelled.diagram.Taxon(1).LineWidth, 1);
}

}  // namespace
