#pragma once
// The choice of columns of a metadata table of many columns (strain, date, country, lineage,
// ...) for the forms that load traits: which column names the sequences, which one colours
// them, and whether it holds dates (a colour ramp or periods).
#include <QDialog>

#include <optional>
#include <string>

#include "data/MetadataTable.h"
#include "data/TraitTable.h"

class QComboBox;
class QLabel;

class TTraitColumnsDlg : public QDialog {
    Q_OBJECT
public:
    // The first choice of colour is always counts per group (every column after the first a
    // group); `countsFirst` selects it, otherwise the second column is selected. `allowRamp`: a
    // continuous colour ramp of dates is offered.
    TTraitColumnsDlg(const MetadataTable& table, const std::string& fileName, bool countsFirst, bool allowRamp,
                     QWidget* parent = nullptr);

    // The information texts of a data file as the table (InformationTable): the sequences are
    // its first column, the colour one of its labels; counts are not offered.
    static constexpr struct InformationTexts {
    } informationTexts{};
    TTraitColumnsDlg(InformationTexts, const MetadataTable& table, const std::string& fileName,
                     QWidget* parent = nullptr);

    // The choice as the controls show it; Column empty for counts per group.
    TraitColumnChoice Choice() const;

    QComboBox* KeyCombo = nullptr;
    QComboBox* ColumnCombo = nullptr;
    QComboBox* DatesCombo = nullptr;
    QLabel* ValuesLabel = nullptr;

private:
    TTraitColumnsDlg(const MetadataTable& table, const std::string& fileName, bool countsFirst, bool allowRamp,
                     QWidget* parent, bool offerCounts);
    void ColumnComboChange();
    bool countsChosen() const;

    const MetadataTable& table_;
    bool counts_, ramp_;
    int offset_;             // items of the colour combo before the column it shows first
    bool fixedKey_ = false;  // the sequences are the first column
};

// Reads a traits file as the forms do: a NEXUS TRAITS block, a table of two columns or a table
// of counts per group (every cell after the first column a count) as it is; another table of
// more columns after the user chose its columns in TTraitColumnsDlg. False when the
// file is refused (its message shown) or the dialog cancelled. `description`, when given,
// receives the column chosen ("country", "date by month"), empty for the two plain shapes.
bool LoadTraitsAskingColumns(QWidget* parent, const std::string& fileName, bool allowRamp, TraitTable& table,
                             std::string* description = nullptr);
