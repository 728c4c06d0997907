#include "shell/forms/TraitColumnsDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "data/SamplingDates.h"
#include "platform/Platform.h"

namespace {

const char* const kCountsItem = "Counts per group (every other column)";
// The dates combo's items, in the order of TraitColumnChoice::Dates after None.
const char* const kDateItems[] = {"Not dates", "Dates: colour ramp by median date", "Dates by month",
                                  "Dates by quarter", "Dates by year"};

QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

TTraitColumnsDlg::TTraitColumnsDlg(const MetadataTable& table, const std::string& fileName, bool countsFirst,
                                   bool allowRamp, QWidget* parent)
    : TTraitColumnsDlg(table, fileName, countsFirst, allowRamp, parent, true)
{
}

TTraitColumnsDlg::TTraitColumnsDlg(InformationTexts, const MetadataTable& table, const std::string& fileName,
                                   QWidget* parent)
    : TTraitColumnsDlg(table, fileName, false, true, parent, false)
{
    setWindowTitle("Traits from information texts");
    // The taxon names are no colour: the combo lists the labels only, the first of dates chosen
    // (a sampling date is what these texts most often hold), else the first.
    fixedKey_ = true;
    offset_ = -1;
    const size_t slash = fileName.find_last_of("/\\");
    findChild<QLabel*>("FileLabel")
        ->setText(latin1("Information texts of " + fileName.substr(slash == std::string::npos ? 0 : slash + 1) + " (" +
                         std::to_string(table.Columns.size() - 1) + " labels, " + std::to_string(table.Rows.size()) +
                         " taxa)"));
    {
        const QSignalBlocker blocker(ColumnCombo);
        ColumnCombo->removeItem(0);
    }
    int chosen = 0;
    for (size_t c = 1; c < table.Columns.size(); ++c) {
        int values = 0, dates = 0;
        for (const auto& row : table.Rows) {
            if (c < row.Cells.size() && !row.Cells[c].empty()) {
                ++values;
                dates += ParseSamplingDate(row.Cells[c]) ? 1 : 0;
            }
        }
        if (values > 0 && dates * 10 >= values * 9) {
            chosen = static_cast<int>(c) - 1;
            break;
        }
    }
    ColumnCombo->setCurrentIndex(chosen);
    ColumnComboChange();
}

TTraitColumnsDlg::TTraitColumnsDlg(const MetadataTable& table, const std::string& fileName, bool countsFirst,
                                   bool allowRamp, QWidget* parent, bool offerCounts)
    : QDialog(parent), table_(table), counts_(offerCounts), ramp_(allowRamp), offset_(offerCounts ? 1 : 0)
{
    setObjectName("TraitColumnsDlg");
    setWindowTitle("Load traits");
    setFixedSize(430, 250);
    const size_t slash = fileName.find_last_of("/\\");
    auto* fileLabel = new QLabel(latin1("Table: " + fileName.substr(slash == std::string::npos ? 0 : slash + 1) +
                                        " (" + std::to_string(table.Columns.size()) + " columns, " +
                                        std::to_string(table.Rows.size()) + " rows)"),
                                 this);
    fileLabel->setObjectName("FileLabel");
    fileLabel->setGeometry(20, 14, 390, 20);

    (new QLabel("Sequence names", this))->setGeometry(20, 50, 120, 20);
    KeyCombo = new QComboBox(this);
    KeyCombo->setObjectName("KeyCombo");
    KeyCombo->setGeometry(150, 46, 260, 26);
    (new QLabel("Colour by", this))->setGeometry(20, 86, 120, 20);
    ColumnCombo = new QComboBox(this);
    ColumnCombo->setObjectName("ColumnCombo");
    ColumnCombo->setGeometry(150, 82, 260, 26);
    if (counts_)
        ColumnCombo->addItem(kCountsItem);
    for (const auto& column : table.Columns) {
        KeyCombo->addItem(latin1(column));
        ColumnCombo->addItem(latin1(column));
    }
    (new QLabel("Values", this))->setGeometry(20, 122, 120, 20);
    DatesCombo = new QComboBox(this);
    DatesCombo->setObjectName("DatesCombo");
    DatesCombo->setGeometry(150, 118, 260, 26);
    for (const char* item : kDateItems)
        DatesCombo->addItem(item);
    if (!ramp_)
        DatesCombo->removeItem(1);
    ValuesLabel = new QLabel(this);
    ValuesLabel->setObjectName("ValuesLabel");
    ValuesLabel->setGeometry(20, 154, 390, 40);
    ValuesLabel->setWordWrap(true);

    // The usual first choice: counts when the table holds counts, else the second column.
    ColumnCombo->setCurrentIndex(countsFirst ? 0 : std::min(2, ColumnCombo->count() - 1));
    connect(ColumnCombo, &QComboBox::currentIndexChanged, this, [this] { ColumnComboChange(); });
    connect(KeyCombo, &QComboBox::currentIndexChanged, this, [this] { ColumnComboChange(); });
    ColumnComboChange();

    auto* okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("OKBtn");
    okBtn->setGeometry(220, 206, 90, 30);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancelBtn = new QPushButton("Cancel", this);
    cancelBtn->setObjectName("CancelBtn");
    cancelBtn->setGeometry(320, 206, 90, 30);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TTraitColumnsDlg::countsChosen() const { return counts_ && ColumnCombo->currentIndex() == 0; }

void TTraitColumnsDlg::ColumnComboChange()
{
    // Counts per group name the sequences by the first column, as such tables do.
    KeyCombo->setEnabled(!countsChosen() && !fixedKey_);
    DatesCombo->setEnabled(!countsChosen());
    if (countsChosen()) {
        KeyCombo->setCurrentIndex(0);
        ValuesLabel->setText("Each column after the first is a group; its cells count the individuals.");
        return;
    }
    const int column = ColumnCombo->currentIndex() - offset_;
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    int values = 0, dates = 0;
    for (const auto& row : table_.Rows) {
        const std::string& cell = row.Cells[static_cast<size_t>(column)];
        if (cell.empty() || cell == "?")
            continue;
        ++values;
        dates += ParseSamplingDate(cell) ? 1 : 0;
        if (seen.insert(cell).second && distinct.size() < 4)
            distinct.push_back(cell);
    }
    std::string text = "Values: ";
    for (size_t k = 0; k < distinct.size(); ++k)
        text += (k ? ", " : "") + distinct[k];
    text += (seen.size() > distinct.size() ? ", ... (" : " (") + std::to_string(seen.size()) + " different)";
    ValuesLabel->setText(latin1(text));
    // A column of dates is offered as dates.
    const bool looksLikeDates = values > 0 && dates * 10 >= values * 9;
    DatesCombo->setCurrentIndex(looksLikeDates ? 1 : 0);
}

TraitColumnChoice TTraitColumnsDlg::Choice() const
{
    TraitColumnChoice choice;
    if (countsChosen())
        return choice;
    choice.Key = table_.Columns[static_cast<size_t>(KeyCombo->currentIndex())];
    choice.Column = table_.Columns[static_cast<size_t>(ColumnCombo->currentIndex() - offset_)];
    using Dates = TraitColumnChoice::Dates;
    static const Dates withRamp[] = {Dates::None, Dates::Ramp, Dates::Month, Dates::Quarter, Dates::Year};
    static const Dates withoutRamp[] = {Dates::None, Dates::Month, Dates::Quarter, Dates::Year};
    const int index = DatesCombo->currentIndex();
    choice.Time = ramp_ ? withRamp[index] : withoutRamp[index];
    return choice;
}

bool LoadTraitsAskingColumns(QWidget* parent, const std::string& fileName, bool allowRamp, TraitTable& table,
                             std::string* description)
{
    if (description)
        description->clear();
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream content;
    if (in)
        content << in.rdbuf();
    MetadataTable metadata;
    const std::string& text = content.str();
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    std::string opening = text.substr(start, 6);
    for (char& c : opening)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool nexus = opening == "#NEXUS";
    // A NEXUS block, a table of two columns, or what no table reader takes: as before.
    if (!in || nexus || !ParseMetadataTable(text, metadata).empty() || metadata.Columns.size() <= 2)
        return LoadTraitsFile(fileName, table);
    // A table whose cells after the first column are all counts is a table of counts per
    // group, read as before (with its own message when it is faulty); only other tables of
    // many columns ask for their columns.
    bool countsLike = true;
    for (const auto& row : metadata.Rows)
        for (size_t c = 1; c < row.Cells.size() && countsLike; ++c)
            for (char ch : row.Cells[c])
                countsLike = countsLike && (std::isdigit(static_cast<unsigned char>(ch)) || ch == '?');
    if (countsLike)
        return LoadTraitsFile(fileName, table);
    TTraitColumnsDlg dialog(metadata, fileName, false, allowRamp, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const TraitColumnChoice choice = dialog.Choice();
    if (description && choice.ByColumn()) {
        static const char* const periods[] = {"", " as a colour ramp", " by month", " by quarter", " by year"};
        *description = choice.Column + periods[static_cast<int>(choice.Time)];
    }
    // Counts per group read as before (the command line's hint about --column does not apply).
    return choice.ByColumn() ? LoadTraitsFile(fileName, table, choice) : LoadTraitsFile(fileName, table);
}
