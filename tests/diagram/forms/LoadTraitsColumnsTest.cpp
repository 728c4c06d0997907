// The drawing form's Load traits with a metadata table of many columns: the column dialog, a
// date ramp with its colour bar, and a table of other names refused before anything changes.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>

#include <cmath>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/DateRamp.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Traits.h"
#include "diagram/forms/DrawingFormSupport.h"
#include "diagram/forms/SchemeColorsDlg.h"
#include "shell/forms/TraitColumnsDlg.h"

namespace {
std::string Net() { return FixturePath("layout/small_network.out"); }
}  // namespace

TEST(LoadTraitsColumns, TheDialogChoosesTheColumnsAndDatesMakeARamp)
{
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(Net(), 1);
    TempDir dir;
    WriteFileBytes(dir.file("meta.tsv"), "strain\tdate\tplace\n"
                                         "Oslo_1\t2020-01-01\tNorth\nOslo_2\t2021-01-01\tNorth\n"
                                         "Tromso\t2020-06\tSouth\n");
    WriteFileBytes(dir.file("other.tsv"), "strain\tdate\tplace\nX1\t2020-01-01\tNorth\nX2\t2021\tSouth\n");
    const int oslo = f.d().FindTaxon("     1");
    const PieType before = f.d().Taxon(oslo).Pies;

    // Cancelled: nothing changes and nothing is said.
    {
        ModalDriver driver({[](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); }});
        f.Script(dir.file("meta.tsv"));
        f.recorder.messages.clear();
        g.LoadTraits1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    EXPECT_TRUE(f.recorder.messages.empty());
    EXPECT_EQ(f.d().Taxon(oslo).Pies.size(), before.size());

    // A table of other names: refused with both sides named, the diagram as it was.
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = qobject_cast<TTraitColumnsDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->ColumnCombo->setCurrentIndex(dialog->ColumnCombo->findText("place"));
            dialog->accept();
        }});
        f.Script(dir.file("other.tsv"));
        f.recorder.messages.clear();
        g.LoadTraits1Click();
    }
    ASSERT_EQ(f.recorder.messages.size(), 1u);
    EXPECT_NE(f.recorder.messages[0].find("No sequence has a row in the traits table"), std::string::npos);
    EXPECT_NE(f.recorder.messages[0].find("the table names \"X1\", \"X2\""), std::string::npos);
    EXPECT_EQ(TraitsScheme(f.d()), nullptr);
    EXPECT_EQ(f.d().Taxon(oslo).Pies.size(), before.size());

    // The date column is offered as dates on a ramp; the legend becomes a colour bar.
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = qobject_cast<TTraitColumnsDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->KeyCombo->currentText(), "strain");
            EXPECT_EQ(dialog->ColumnCombo->currentText(), "date");
            EXPECT_EQ(dialog->DatesCombo->currentText(), "Dates: colour ramp by median date");
            dialog->accept();
        }});
        f.Script(dir.file("meta.tsv"));
        g.LoadTraits1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    const SchemeType* ramp = TimeScheme(f.d());
    ASSERT_NE(ramp, nullptr);
    EXPECT_EQ(ramp->Labels.front(), "2020-01-01");
    EXPECT_EQ(ramp->Labels[4], "2021-01-01");
    EXPECT_EQ(g.CmbColorScheme->currentText().toStdString(), TimeSchemeName);
    // Oslo_1 (3 individuals of 2020-01-01) and the merged Oslo_2 (2 of 2021-01-01): their median
    // is Oslo_1's date, the start of the ramp; Tromso's June 2020 stands for the middle of June.
    const TaxonType& node = f.d().Taxon(oslo);
    ASSERT_EQ(node.Pies.size(), 1u);
    EXPECT_EQ(node.Pies[0].Color, TimeRampColor(0));
    EXPECT_EQ(node.Pies[0].Frequency, 5);
    const double first = 2020 + 0.5 / 366, last = 2021 + 0.5 / 365;
    const double june = 2020 + (152 + 15) / 366.0;
    const TaxonType& tromso = f.d().Taxon(f.d().FindTaxon("     3"));
    ASSERT_EQ(tromso.Pies.size(), 1u);
    EXPECT_EQ(tromso.Pies[0].Color, TimeRampColor((june - first) / (last - first)));
    EXPECT_FALSE(g.legendBox().empty());

    // The colours of the "Sampling dates" scheme edited: the nodes follow the new stops.
    auto colourOf = [&](const char* name) { return f.d().Taxon(f.d().FindTaxon(name)).Pies[0].Color; };
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = static_cast<TSchemeColorsDlg*>(modal);
            dialog->SetSchemeColours(std::vector<TColor>(static_cast<size_t>(dialog->RowCount()), 0x123456));
            dialog->accept();
        }});
        g.CmbColorSchemeChange();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    EXPECT_EQ(colourOf("     1"), 0x123456);
    EXPECT_EQ(colourOf("     3"), 0x123456);

    // Edit > Trait colours on a ramp: its two ends, by date.
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = static_cast<TSchemeColorsDlg*>(modal);
            EXPECT_EQ(dialog->SchemeLabels(),
                      (std::vector<std::string>{"First date (2020-01-01)", "Last date (2021-01-01)"}));
            dialog->SetSchemeColours({ColorBlack, ColorWhite});
            dialog->accept();
        }});
        g.TraitColours1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    EXPECT_EQ(colourOf("     1"), ColorBlack);
    const int grey = static_cast<int>(std::lround(255 * (june - first) / (last - first)));
    EXPECT_EQ(colourOf("     3"), grey | (grey << 8) | (grey << 16));

    // Edit > Palette offers the ramps; a palette of groups is refused on dates, and Undo takes
    // a ramp back.
    auto ticked = [&] {
        std::string names;
        for (QAction* a : g.PaletteActions)
            names += a->isChecked() ? a->text().toStdString() : "";
        return names;
    };
    EXPECT_EQ(ticked(), "");  // the ramp is the user's own two ends
    ASSERT_TRUE(g.ApplyPaletteNamed("cividis"));
    EXPECT_EQ(ticked(), "cividis");
    EXPECT_EQ(colourOf("     1"), RampColour(DateRampStops("cividis"), 0));
    f.recorder.messages.clear();
    EXPECT_FALSE(g.ApplyPaletteNamed("okabe-ito"));
    ASSERT_EQ(f.recorder.messages.size(), 1u);
    EXPECT_NE(f.recorder.messages[0].find("coloured by sampling date"), std::string::npos);
    g.UndoButtonClick();
    EXPECT_EQ(colourOf("     1"), ColorBlack);
}

TEST(LoadTraitsColumns, DatesFromTheInformationTextsOfTheDataFile)
{
    TempDir dir;
    WriteFileBytes(dir.file("dated.rdf"), ReadFileBytes(FixturePath("data/dated.rdf")));
    const CommandResult mj = RunCommand("'" + CliPath() + "' mj '" + dir.file("dated.rdf") + "'");
    ASSERT_EQ(mj.status, 0) << mj.err;
    DrawingForm f;
    TGraphik_Menue& g = *f.form;
    f.OpenFinished(dir.file("dated.out"), 1);
    ASSERT_TRUE(g.InformationTraits1->isEnabled());

    // The dialog offers the labels of the texts, the one of dates first, as dates.
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = qobject_cast<TTraitColumnsDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            QStringList labels;
            for (int k = 0; k < dialog->ColumnCombo->count(); ++k)
                labels << dialog->ColumnCombo->itemText(k);
            EXPECT_EQ(labels, (QStringList{"Geography", "Group1"}));  // the labels no taxon uses are left out
            EXPECT_EQ(dialog->ColumnCombo->currentText(), "Group1");
            EXPECT_EQ(dialog->DatesCombo->currentText(), "Dates: colour ramp by median date");
            EXPECT_FALSE(dialog->KeyCombo->isEnabled());
            dialog->DatesCombo->setCurrentText("Dates by year");
            dialog->accept();
        }});
        f.recorder.messages.clear();
        g.InformationTraits1Click();
        EXPECT_EQ(driver.actionsRun(), 1u);
    }
    ASSERT_NE(TraitsScheme(f.d()), nullptr);
    EXPECT_EQ(TraitsScheme(f.d())->Labels, (std::vector<std::string>{"2019", "2020", "2021", NoTraitLabel}));
    EXPECT_EQ(f.d().Figure.traitColumn, "Group1");
    ASSERT_FALSE(f.recorder.messages.empty());
    EXPECT_NE(f.recorder.messages[0].find("2 dates give only a month or a year"), std::string::npos)
        << f.recorder.messages[0];

    // A label of places colours by place; the ramp replaces the pies of years.
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = static_cast<TTraitColumnsDlg*>(modal);
            dialog->ColumnCombo->setCurrentText("Geography");
            EXPECT_EQ(dialog->DatesCombo->currentText(), "Not dates");
            dialog->accept();
        }});
        g.InformationTraits1Click();
    }
    ASSERT_NE(TraitsScheme(f.d()), nullptr);
    EXPECT_EQ(TraitsScheme(f.d())->Labels, (std::vector<std::string>{"Oslo", "Bergen"}));
    {
        ModalDriver driver({[](QWidget* modal) {
            auto* dialog = static_cast<TTraitColumnsDlg*>(modal);
            dialog->accept();
        }});
        g.InformationTraits1Click();
    }
    EXPECT_EQ(TraitsScheme(f.d()), nullptr);
    ASSERT_NE(TimeScheme(f.d()), nullptr);
    EXPECT_EQ(TimeScheme(f.d())->Labels.front(), "2019-05");
    // Edit > Palette ticks the ramp the nodes now have.
    for (QAction* a : g.PaletteActions)
        EXPECT_EQ(a->isChecked(), a->text() == "viridis") << a->text().toStdString();
}
