/*
 * Edits the colours of a scheme in a scrolling list that is rebuilt from the unit's storage each
 * time the dialog is opened. Callers therefore set colours and labels before showing it and read
 * them back afterwards. The number of colours decides the number of rows, and a button finds its
 * colour through the row number in its object name. A chosen colour goes into storage at once; OK
 * then brings both lists to the number of rows.
 */
#include "diagram/forms/SchemeColorsDlg.h"

#include "data/UHelp.h"
#include "diagram/forms/StyleDialogSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>

namespace {

struct SchemeProperties {
    // Entry i of both lists belongs to row i + 1. The lists may differ in length until OKBtnClick
    // levels them.
    std::vector<TColor> SchemeColours;
    std::vector<std::string> SchemeLabels;
};

SchemeProperties& Properties()
{
    static SchemeProperties properties;
    return properties;
}

}  // namespace

TSchemeColorsDlg::TSchemeColorsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("SchemeColorsDlg");
    setWindowTitle("Color scheme definition");
    setFixedSize(kClientWidth, kClientHeight);

    (new QLabel("Scheme colors", this))->setGeometry(20, 16, 200, 20);
    schemeScrollBox_ = new QScrollArea(this);
    schemeScrollBox_->setObjectName("SchemeScrollBox");
    schemeScrollBox_->setGeometry(20, 42, 441, 313);
    rows_ = new QWidget;
    rows_->resize(400, 100);
    // The scroll area takes ownership of rows_, which is why it is made without a parent.
    schemeScrollBox_->setWidget(rows_);

    auto* okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("OKBtn");
    okBtn->setGeometry(313, 440, 90, 30);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    auto* cancelBtn = new QPushButton("Cancel", this);
    cancelBtn->setObjectName("CancelBtn");
    cancelBtn->setGeometry(413, 440, 90, 30);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

std::vector<TColor> TSchemeColorsDlg::SchemeColours() const { return Properties().SchemeColours; }
void TSchemeColorsDlg::SetSchemeColours(std::vector<TColor> colours) { Properties().SchemeColours = std::move(colours); }
std::vector<std::string> TSchemeColorsDlg::SchemeLabels() const { return Properties().SchemeLabels; }
void TSchemeColorsDlg::SetSchemeLabels(std::vector<std::string> labels)
{
    Properties().SchemeLabels = std::move(labels);
}

void TSchemeColorsDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; they must not move the dialog or rebuild its rows.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        FormShow();
    }
}

void TSchemeColorsDlg::FormShow()
{
    const SchemeProperties& p = Properties();
    qDeleteAll(rows_->children());
    boxes_.clear();
    int width = 0, height = 0;
    for (size_t i = 0; i < p.SchemeColours.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // A colour without a label still gets a row, with nothing after "Scheme: ".
        const std::string label = i < p.SchemeLabels.size() ? p.SchemeLabels[i] : std::string();
        auto* schemeLabel = new QLabel("Scheme: " + QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())),
                                       rows_);
        // Without this, a label that looks like HTML would be rendered as rich text.
        schemeLabel->setTextFormat(Qt::PlainText);
        schemeLabel->adjustSize();
        auto* colourLabel = new QLabel("Colour", rows_);
        colourLabel->adjustSize();
        const int labelHeight = colourLabel->height();
        auto* box = new ColourBox(rows_);
        box->setObjectName("ImgColour_" + QString::number(n));
        box->resize(labelHeight * 3 / 2, labelHeight);
        box->SetColour(p.SchemeColours[i]);
        auto* change = new QPushButton("Change", rows_);
        change->setObjectName("ChangeColourBtn_" + QString::number(n));
        change->resize(labelHeight * 5, labelHeight * 3 / 2);
        connect(change, &QPushButton::clicked, this, [this, change] { ChangeColourBtnClick(change); });

        // Rows follow each other at label height plus 20: with labels 16 high, row 1 is at 36 and
        // row 2 at 72, while the button is 24 high.
        const int top = n * (labelHeight + 20);
        const int right = PlaceRow({schemeLabel, colourLabel, box, change}, top);
        width = std::max(width, right + 20);
        height = std::max(height, top + change->height() + 20);
        // Children added to a parent that is already visible stay hidden until they are shown
        // explicitly.
        for (QWidget* control : {static_cast<QWidget*>(schemeLabel), static_cast<QWidget*>(colourLabel),
                                 static_cast<QWidget*>(box), static_cast<QWidget*>(change)})
            control->show();
        boxes_.push_back(box);
    }
    rows_->resize(std::max(width, 400), std::max(height, 100));
}

void TSchemeColorsDlg::ChangeColourBtnClick(QObject* sender)
{
    const std::optional<int> number = TrailingNumber(sender->objectName().toStdString());
    // Row numbers start at 1, so "ChangeColourBtn_3" leads to index 2. A name without a usable
    // number falls back to the first row.
    const size_t i = static_cast<size_t>(number && *number >= 1 ? *number - 1 : 0);
    if (i >= boxes_.size())
        return;
    std::vector<TColor>& colours = Properties().SchemeColours;
    if (const std::optional<TColor> colour = ChooseColour(this, colours[i])) {
        colours[i] = *colour;
        boxes_[i]->SetColour(*colour);
    }
}

void TSchemeColorsDlg::OKBtnClick()
{
    SchemeProperties& p = Properties();
    // Makes both lists as long as the list of rows: surplus labels are dropped and absent ones
    // become empty strings.
    p.SchemeColours.resize(boxes_.size());
    p.SchemeLabels.resize(boxes_.size());
    accept();
}
