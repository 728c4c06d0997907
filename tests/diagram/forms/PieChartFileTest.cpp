// A pie chart built in the dialog survives the formatted diagram file and is drawn the same way
// by the command line.
#include "diagram/forms/TaxonStyleDlg_new.h"

#include "common/TestSupport.h"
#include "diagram/DiagramExport.h"
#include "diagram/LayoutSession.h"
#include "diagram/forms/DialogTestSupport.h"
#include "platform/Platform.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr TColor Green = 0x00FF00;

TEST(PieChartFile, ThreeSlicePieWithHatchingIsSavedReloadedAndDrawnAlike)
{
    EnsureWidgetApplication();
    platform::Recorder recorder;
    TNetwork_Diagramm diagram;
    ASSERT_TRUE(diagram.LoadFromFile(FixturePath("diagram/small.dia")));
    diagram.ApplyDefaultStyles();
    const int node = 1;
    ASSERT_EQ(diagram.Taxon(node).Frequency, 3);

    // The right click offers the node's one slice of 3 as 2 + 1; the user adds a third slice,
    // gives each slice one individual, hatches two of them and colours all three.
    TTaxonStyleDlg_new d;
    d.SetNodeFrequency(3);
    d.SetLineWidth(2);
    d.SetLineColor(ColorBlack);
    d.SetLineStyle(PenSolid);
    d.SetPieFrequencies({2, 1});
    d.SetPieColours({ColorYellow, ColorBlack});
    d.SetPiePatterns({BrushSolid, BrushSolid});
    d.SetApplyAllTaxa(false);
    d.SetApplyAllMedians(false);
    d.show();
    d.findChild<QPushButton*>("AddPieBtn")->click();
    for (const char* spin : {"FrequencySpin_1", "FrequencySpin_2", "FrequencySpin_3"})
        d.findChild<QSpinBox*>(spin)->setValue(1);
    d.findChild<QComboBox*>("PatternCombo_2")->setCurrentText("diagonal cross");
    d.findChild<QComboBox*>("PatternCombo_3")->setCurrentText("horizontal");
    {
        ModalDriver driver({PickColour(ColorRed), PickColour(ColorBlue), PickColour(Green)});
        for (const char* button : {"ChangeColourBtn_1", "ChangeColourBtn_2", "ChangeColourBtn_3"})
            d.findChild<QPushButton*>(button)->click();
    }
    d.findChild<QPushButton*>("OKBtn")->click();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(recorder.messages.empty());

    diagram.SetNodeLineWidth(node, false, false, d.LineWidth());
    diagram.SetNodeLineColor(node, false, false, d.LineColor());
    diagram.SetNodeLineStyle(node, false, false, d.LineStyle());
    diagram.Taxon(node).Pies.resize(d.PieColours().size());
    for (int k = 1; k <= static_cast<int>(d.PieColours().size()); ++k) {
        diagram.SetPieColor(node, k, false, false, d.PieColours()[static_cast<size_t>(k - 1)]);
        diagram.SetPiePattern(node, k, false, false, d.PiePatterns()[static_cast<size_t>(k - 1)]);
    }
    diagram.SetPieFrequencies(node, false, false, d.PieFrequencies());
    struct Slice {
        TColor colour;
        int frequency, pattern;
        bool operator==(const Slice&) const = default;
    };
    auto slices = [](const TaxonType& t) {
        std::vector<Slice> s;
        for (const Pie& p : t.Pies)
            s.push_back({p.Color, p.Frequency, p.Pattern});
        return s;
    };
    const std::vector<Slice> expected = {{ColorRed, 1, 0}, {ColorBlue, 1, 7}, {Green, 1, 2}};
    ASSERT_TRUE(slices(diagram.Taxon(node)) == expected);

    TempDir dir;
    const DiagramDisplayOptions options = FinishedViewOptions();
    ASSERT_TRUE(diagram.SaveFormatted(dir.file("pie.fdi"), options));
    TNetwork_Diagramm reloaded;
    DiagramDisplayOptions reloadedOptions;
    ASSERT_TRUE(reloaded.LoadFormatted(dir.file("pie.fdi"), reloadedOptions));
    ASSERT_EQ(reloaded.TaxonCount(), diagram.TaxonCount());
    EXPECT_TRUE(slices(reloaded.Taxon(node)) == expected);
    EXPECT_EQ(reloaded.Taxon(node).LineWidth, 2);

    const CommandResult cli = RunCommand("'" + CliPath() + "' draw '" + dir.file("pie.fdi") + "' -o '" +
                                         dir.file("pie.png") + "' --plain");
    ASSERT_EQ(cli.status, 0) << cli.err;
    QImage drawn(QString::fromStdString(dir.file("pie.png")));
    ASSERT_FALSE(drawn.isNull());
    const QImage painted = PaintDiagramImage(diagram, drawn.width(), drawn.height(), options)
                               .convertToFormat(drawn.format());
    EXPECT_TRUE(drawn == painted) << "the command line draws the reloaded file as the dialog's diagram is painted";

    // The hatched slices leave white between their lines: blue and green stand beside white.
    std::set<TColor> colours;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            colours.insert(PixelAt(drawn, x, y));
    for (TColor c : {ColorRed, ColorBlue, Green, ColorWhite})
        EXPECT_TRUE(colours.count(c)) << std::hex << c;
}

}  // namespace
