/*
 * Edits the outline and the slices of a node's pie chart, with a live preview. Callers fill the
 * unit's storage through the setters; on opening, FormShow builds one row of controls per colour,
 * and each edit is written straight to storage and followed by a repaint of the preview. Rows,
 * storage lists and the visible slice count are kept in step by index: row n belongs to entry n -
 * 1. Removing a slice moves values rather than controls and hides the last row, so the lists can
 * be longer than the visible count until OK cuts them. While filling_ is set, the spin and combo
 * box handlers ignore the signals that filling the controls sends.
 */
#include "diagram/forms/TaxonStyleDlg_new.h"

#include "data/UHelp.h"
#include "diagram/Canvas.h"
#include "diagram/forms/StyleDialogSupport.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QShowEvent>
#include <QAbstractItemView>

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// The dialog's properties, kept between uses of the dialog.
struct PieChartProperties {
    // The number of individuals the node really has; OKBtnClick compares the sum of the slices
    // with it.
    int32_t NodeFrequency = 0;
    int32_t LineWidth = 0;
    TColor LineColor = ColorBlack;
    uint8_t LineStyle = PenSolid;
    bool ApplyAllTaxa = false;
    bool ApplyAllMedians = false;
    // The three lists run in parallel, one entry per slice. The colours decide how many slices
    // there are when the dialog opens.
    TPieColours PieColours;
    TPiePatterns PiePatterns;
    TPieFrequencies PieFrequencies;
};

// One object for all instances of the dialog, made on the first call. The handlers and the preview
// all work on it, so there is no separate working copy to bring up to date.
PieChartProperties& Properties()
{
    static PieChartProperties properties;
    return properties;
}

// The pattern items in the order the combo boxes list them (no "clear": a slice is always filled).
const char* const kPatternItems[] = {"solid", "backward diagonal", "forward diagonal", "cross",
                                     "diagonal cross", "horizontal", "vertical"};

// Index of the item showing the name of `code` in `items`; -1 (nothing selected) when the code
// has no item there.
int ItemOfCode(const QComboBox& combo, const char* const* names, int nameCount, int code)
{
    // The names come as a bare pointer, so nameCount must be the true length of the table; this
    // check keeps a code from reading outside it.
    if (code < 0 || code >= nameCount)
        return -1;
    // The match is exact, including case, so the items of a combo box must be spelled like the
    // names in the table. A name that is not offered gives -1.
    return combo.findText(QString::fromLatin1(names[code]));
}

// A button just wide enough for its caption.
int CompactButtonWidth(const QPushButton& button)
{
    return button.fontMetrics().horizontalAdvance(button.text()) + 14;
}

}  // namespace

// The order is the order from left to right in the row. The same list is used to show, hide and
// delete a row, so a control left out here would stay behind when its row goes.
std::vector<QWidget*> TTaxonStyleDlg_new::TPieEntry::Controls() const
{
    return {IndividualsLabel, FrequencySpin, PatternLabel, PatternCombo, ColourLabel, Colour, ChangeColourBtn,
            RemovePieBtn};
}

// Builds the fixed part of the dialog. The slice rows are not made here but in FormShow, when the
// properties are known.
TTaxonStyleDlg_new::TTaxonStyleDlg_new(QWidget* parent) : QDialog(parent)
{
    setObjectName("TaxonStyleDlg_new");
    setWindowTitle("Pie chart definition");
    setFixedSize(kClientWidth, kClientHeight);
    // The slice rows are sized from their labels; at the platform's small dialog size a row
    // of eight controls fits the width of the slice list.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    auto* lineWidthLabel = new QLabel("Line width", this);
    lineWidthLabel->setGeometry(20, 24, 80, 20);
    spinLineWidth_ = new QSpinBox(this);
    spinLineWidth_->setObjectName("SpinLineWidth");
    // A width is never negative; upwards the dialog sets no limit of its own.
    spinLineWidth_->setRange(0, 9999);
    spinLineWidth_->setGeometry(110, 20, 70, 26);
    connect(spinLineWidth_, &QSpinBox::valueChanged, this, [this] { SpinLineWidthChange(); });

    auto* lineColourLabel = new QLabel("Line colour", this);
    lineColourLabel->setGeometry(20, 64, 80, 20);
    imgLineColor_ = new ColourBox(this);
    imgLineColor_->setObjectName("ImgLineColor");
    imgLineColor_->setGeometry(110, 62, 40, 24);
    changeLineColorBtn_ = new QPushButton("&Change", this);
    changeLineColorBtn_->setObjectName("ChangeLineColorBtn");
    changeLineColorBtn_->setGeometry(165, 60, 80, 28);
    connect(changeLineColorBtn_, &QPushButton::clicked, this, [this] { ChangeLineColorBtnClick(); });

    auto* lineStyleLabel = new QLabel("Line style", this);
    lineStyleLabel->setGeometry(20, 104, 80, 20);
    comboLineStyle_ = new QComboBox(this);
    comboLineStyle_->setObjectName("ComboLineStyle");
    comboLineStyle_->addItems({"solid", "clear"});
    comboLineStyle_->setGeometry(110, 100, 135, 26);
    // Connected after addItems, because adding to an empty combo box selects its first item and
    // sends the signal; the handler repaints the preview, which does not exist yet at this point.
    connect(comboLineStyle_, &QComboBox::currentIndexChanged, this, [this] { ComboLineStyleChange(); });

    checkApplyAllTaxa_ = new QCheckBox("Apply to all taxa", this);
    checkApplyAllTaxa_->setObjectName("CheckApplyAllTaxa");
    checkApplyAllTaxa_->setGeometry(290, 40, 230, 24);
    connect(checkApplyAllTaxa_, &QCheckBox::toggled, this, [this] { CheckApplyAllTaxaClick(); });
    checkApplyAllMedians_ = new QCheckBox("Apply to all median vectors", this);
    checkApplyAllMedians_->setObjectName("CheckApplyAllMedians");
    checkApplyAllMedians_->setGeometry(290, 80, 230, 24);
    connect(checkApplyAllMedians_, &QCheckBox::toggled, this, [this] { CheckApplyAllMediansClick(); });

    auto* previewGroup = new QGroupBox("Preview", this);
    previewGroup->setGeometry(540, 12, 125, 130);
    preview_ = new PreviewImage(kPreviewSize, kPreviewSize, previewGroup);
    preview_->setObjectName("PreviewImage");
    preview_->move(20, 32);
    // Repaint calls this with a canvas on the white image, so paintPreview never has to clear
    // anything.
    preview_->onPaint = [this](Canvas& canvas) { paintPreview(canvas); };

    auto* slicesLabel = new QLabel("Pie Slices", this);
    slicesLabel->setGeometry(20, 160, 120, 20);
    pieScrollBox_ = new QScrollArea(this);
    pieScrollBox_->setObjectName("PieScrollBox");
    pieScrollBox_->setGeometry(20, 185, 633, 145);
    pieRows_ = new QWidget;
    pieRows_->resize(600, 100);
    // The scroll area becomes the owner of pieRows_, and the rows are children of that widget.
    pieScrollBox_->setWidget(pieRows_);

    addPieBtn_ = new QPushButton("Add Slice", this);
    addPieBtn_->setObjectName("AddPieBtn");
    addPieBtn_->setGeometry(20, 345, 100, 28);
    connect(addPieBtn_, &QPushButton::clicked, this, [this] { AddPieBtnClick(); });

    okBtn_ = new QPushButton("OK", this);
    okBtn_->setObjectName("OKBtn");
    okBtn_->setGeometry(470, 445, 90, 30);
    okBtn_->setDefault(true);
    connect(okBtn_, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    cancelBtn_ = new QPushButton("Cancel", this);
    cancelBtn_->setObjectName("CancelBtn");
    cancelBtn_->setGeometry(575, 445, 90, 30);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
}

TTaxonStyleDlg_new::~TTaxonStyleDlg_new() = default;

// --- properties ---

void TTaxonStyleDlg_new::SetNodeFrequency(int32_t frequency) { Properties().NodeFrequency = frequency; }
int32_t TTaxonStyleDlg_new::LineWidth() const { return Properties().LineWidth; }
// A width outside 1..4, such as 0 or 5, leaves the stored one unchanged. The spin box does not
// pass through here: its handler stores the value directly.
void TTaxonStyleDlg_new::SetLineWidth(int32_t width)
{
    if (width >= 1 && width <= 4)
        Properties().LineWidth = width;
}
TColor TTaxonStyleDlg_new::LineColor() const { return Properties().LineColor; }
void TTaxonStyleDlg_new::SetLineColor(TColor color) { Properties().LineColor = color; }
uint8_t TTaxonStyleDlg_new::LineStyle() const { return Properties().LineStyle; }
void TTaxonStyleDlg_new::SetLineStyle(uint8_t style) { Properties().LineStyle = style; }
bool TTaxonStyleDlg_new::ApplyAllTaxa() const { return Properties().ApplyAllTaxa; }
void TTaxonStyleDlg_new::SetApplyAllTaxa(bool on) { Properties().ApplyAllTaxa = on; }
bool TTaxonStyleDlg_new::ApplyAllMedians() const { return Properties().ApplyAllMedians; }
void TTaxonStyleDlg_new::SetApplyAllMedians(bool on) { Properties().ApplyAllMedians = on; }
TPieColours TTaxonStyleDlg_new::PieColours() const { return Properties().PieColours; }
// Set the lists before the dialog is shown: FormShow reads them on opening and makes the other two
// lists as long as this one.
void TTaxonStyleDlg_new::SetPieColours(TPieColours colours) { Properties().PieColours = std::move(colours); }
TPiePatterns TTaxonStyleDlg_new::PiePatterns() const { return Properties().PiePatterns; }
void TTaxonStyleDlg_new::SetPiePatterns(TPiePatterns patterns) { Properties().PiePatterns = std::move(patterns); }
TPieFrequencies TTaxonStyleDlg_new::PieFrequencies() const { return Properties().PieFrequencies; }
void TTaxonStyleDlg_new::SetPieFrequencies(TPieFrequencies frequencies)
{
    Properties().PieFrequencies = std::move(frequencies);
}

const QImage& TTaxonStyleDlg_new::PreviewPicture() const
{
    return preview_->Image();
}

// --- opening ---

void TTaxonStyleDlg_new::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window sends a spontaneous show event; rebuilding then would delete
    // the rows in the middle of an edit.
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        FormShow();
    }
}

void TTaxonStyleDlg_new::FormShow()
{
    PieChartProperties& p = Properties();
    // One slice per colour; patterns and frequencies that a caller left short are filled up so
    // that every row has all three.
    p.PiePatterns.resize(p.PieColours.size(), BrushSolid);
    // With three colours and one frequency, slices 2 and 3 get 0 and take no part of the pie;
    // entries beyond the number of colours are cut off. This has to come before the rows are made,
    // since showRowValues indexes all three lists.
    p.PieFrequencies.resize(p.PieColours.size(), 0);

    // Setting the controls sends the same signals as the user does. The flag keeps their handlers
    // from writing back and repainting while the rows are only partly built.
    filling_ = true;
    // Hidden rows from an earlier use are in entries_ too, so they go as well and the row numbers
    // start again at 1.
    for (TPieEntry& entry : entries_)
        for (QWidget* control : entry.Controls())
            delete control;
    entries_.clear();
    sliceCount_ = static_cast<int>(p.PieColours.size());
    spinLineWidth_->setValue(p.LineWidth);
    // The check box handlers do not look at filling_; a toggle here stores the value it was just
    // given and repaints, which works because the lists already have equal length.
    checkApplyAllTaxa_->setChecked(p.ApplyAllTaxa);
    checkApplyAllMedians_->setChecked(p.ApplyAllMedians);
    imgLineColor_->SetColour(p.LineColor);
    // The box offers just "solid" and "clear". Any other stored style selects nothing and stays
    // stored until the user picks an item.
    comboLineStyle_->setCurrentIndex(ItemOfCode(*comboLineStyle_, PenStyleNames(), 6, p.LineStyle));
    for (int n = 1; n <= sliceCount_; ++n)
        createRow(n);
    filling_ = false;
    changed();
}

// Appends row n, so n must be entries_.size() + 1 and the three lists must already hold entry n -
// 1. The number goes into the object names, from which rowOf reads it back when a control reports
// a change.
void TTaxonStyleDlg_new::createRow(int n)
{
    TPieEntry entry;
    const QString number = QString::number(n);
    entry.IndividualsLabel = new QLabel("Individuals", pieRows_);
    entry.IndividualsLabel->adjustSize();
    const int labelWidth = entry.IndividualsLabel->width();
    const int labelHeight = entry.IndividualsLabel->height();

    entry.FrequencySpin = new QSpinBox(pieRows_);
    entry.FrequencySpin->setObjectName("FrequencySpin_" + number);
    entry.FrequencySpin->setRange(0, 9999);
    entry.FrequencySpin->setSingleStep(1);
    entry.FrequencySpin->resize(labelWidth * 3 / 2, entry.FrequencySpin->sizeHint().height());

    entry.PatternLabel = new QLabel("Pattern", pieRows_);
    entry.PatternLabel->adjustSize();
    entry.PatternCombo = new QComboBox(pieRows_);
    entry.PatternCombo->setObjectName("PatternCombo_" + number);
    for (const char* item : kPatternItems)
        entry.PatternCombo->addItem(item);
    entry.PatternCombo->resize(labelWidth * 3 / 2, entry.PatternCombo->sizeHint().height());
    // The closed box is narrow; the opened list shows the whole names.
    entry.PatternCombo->view()->setMinimumWidth(entry.PatternCombo->view()->sizeHintForColumn(0) + 24);

    entry.ColourLabel = new QLabel("Colour", pieRows_);
    entry.ColourLabel->adjustSize();
    entry.Colour = new ColourBox(pieRows_);
    entry.Colour->setObjectName("ImgColour_" + number);
    entry.Colour->resize(labelHeight * 3 / 2, labelHeight);

    entry.ChangeColourBtn = new QPushButton("Change", pieRows_);
    entry.ChangeColourBtn->setObjectName("ChangeColourBtn_" + number);
    entry.ChangeColourBtn->resize(CompactButtonWidth(*entry.ChangeColourBtn), entry.FrequencySpin->height());
    entry.RemovePieBtn = new QPushButton("Remove", pieRows_);
    entry.RemovePieBtn->setObjectName("RemovePieBtn_" + number);
    entry.RemovePieBtn->resize(CompactButtonWidth(*entry.RemovePieBtn), entry.FrequencySpin->height());

    // Rows are spaced by label height plus 20: labels 13 high put row 1 at 33 and row 2 at 66. All
    // sizes must be set by now, because PlaceRow works from the widths.
    const int top = n * (labelHeight + 20);
    const int right = PlaceRow(entry.Controls(), top);
    // Labels and the colour box sit in the middle of the taller edit controls.
    const int rowHeight = entry.FrequencySpin->height();
    // In a row 26 high, a label of 16 moves down by (26 - 16) / 2 = 5 pixels.
    for (QWidget* small : {static_cast<QWidget*>(entry.IndividualsLabel), static_cast<QWidget*>(entry.PatternLabel),
                           static_cast<QWidget*>(entry.ColourLabel), static_cast<QWidget*>(entry.Colour)})
        small->move(small->x(), top + (rowHeight - small->height()) / 2);
    // The scroll area shows its widget at the size the widget has, so pieRows_ must grow with the
    // rows or the lower ones could not be reached.
    pieRows_->resize(std::max(pieRows_->width(), right + 4), std::max(pieRows_->height(), top + rowHeight + 20));

    // The handlers capture the control pointers themselves. A reference to the entry would not
    // last: the local one ends with this method, and those in entries_ move when the vector grows.
    QSpinBox* spin = entry.FrequencySpin;
    QComboBox* combo = entry.PatternCombo;
    QPushButton* change = entry.ChangeColourBtn;
    QPushButton* remove = entry.RemovePieBtn;
    connect(spin, &QSpinBox::valueChanged, this, [this, spin] { FrequencySpinChange(spin); });
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] { PatternComboChange(combo); });
    connect(change, &QPushButton::clicked, this, [this, change] { ChangeColourBtnClick(change); });
    connect(remove, &QPushButton::clicked, this, [this, remove] { RemovePieBtnClick(remove); });

    // Must come before showRowValues, which finds the row through entries_.
    entries_.push_back(entry);
    for (QWidget* control : entry.Controls())
        control->show();
    showRowValues(n);
}

// Shows the list entries of slice n in row n.
void TTaxonStyleDlg_new::showRowValues(int n)
{
    const PieChartProperties& p = Properties();
    const size_t i = static_cast<size_t>(n - 1);
    // The former state is restored rather than cleared, since FormShow reaches this method with
    // the flag already set and still has rows to make.
    const bool wasFilling = filling_;
    filling_ = true;
    TPieEntry& entry = entries_[i];
    entry.FrequencySpin->setValue(p.PieFrequencies[i]);
    entry.PatternCombo->setCurrentIndex(ItemOfCode(*entry.PatternCombo, BrushStyleNames(), 8, p.PiePatterns[i]));
    entry.Colour->SetColour(p.PieColours[i]);
    filling_ = wasFilling;
}

// "FrequencySpin_3" gives 3. A name without a number of at least 1 counts as row 1, so the
// callers' index n - 1 never becomes negative.
int TTaxonStyleDlg_new::rowOf(const QObject* control)
{
    const std::optional<int> n = TrailingNumber(control->objectName().toStdString());
    return n && *n >= 1 ? *n : 1;
}

// --- editing ---

void TTaxonStyleDlg_new::changed()
{
    preview_->Repaint();
    update();
}

void TTaxonStyleDlg_new::SpinLineWidthChange()
{
    // Without this check, showing a stored value would count as an edit and repaint the preview
    // each time.
    if (filling_)
        return;
    Properties().LineWidth = spinLineWidth_->value();
    changed();
}

void TTaxonStyleDlg_new::ComboLineStyleChange()
{
    if (filling_)
        return;
    PieChartProperties& p = Properties();
    // The current style goes along as the second argument, next to the name of the chosen item.
    p.LineStyle = static_cast<uint8_t>(PenStyleCode(comboLineStyle_->currentText().toStdString(), p.LineStyle));
    changed();
}

void TTaxonStyleDlg_new::ChangeLineColorBtnClick()
{
    // A cancelled colour dialog returns nothing, and then neither the stored colour nor the
    // preview changes.
    if (const std::optional<TColor> colour = ChooseColour(this, Properties().LineColor)) {
        Properties().LineColor = *colour;
        imgLineColor_->SetColour(*colour);
        changed();
    }
}

void TTaxonStyleDlg_new::CheckApplyAllTaxaClick()
{
    Properties().ApplyAllTaxa = checkApplyAllTaxa_->isChecked();
    changed();
}

void TTaxonStyleDlg_new::CheckApplyAllMediansClick()
{
    Properties().ApplyAllMedians = checkApplyAllMedians_->isChecked();
    changed();
}

void TTaxonStyleDlg_new::FrequencySpinChange(QObject* sender)
{
    if (filling_)
        return;
    const size_t i = static_cast<size_t>(rowOf(sender) - 1);
    if (i >= entries_.size())
        return;
    QSpinBox* spin = entries_[i].FrequencySpin;
    if (spin->value() < 0)
        spin->setValue(0);
    // The row index is also the list index, because values are moved between rows while the
    // controls keep their places and numbers.
    Properties().PieFrequencies[i] = spin->value();
    changed();
}

void TTaxonStyleDlg_new::PatternComboChange(QObject* sender)
{
    if (filling_)
        return;
    const size_t i = static_cast<size_t>(rowOf(sender) - 1);
    if (i >= entries_.size())
        return;
    // A reference into the list: the old pattern is handed to BrushStyleCode and the result
    // replaces it in place.
    uint8_t& pattern = Properties().PiePatterns[i];
    pattern = static_cast<uint8_t>(BrushStyleCode(entries_[i].PatternCombo->currentText().toStdString(), pattern));
    changed();
}

void TTaxonStyleDlg_new::ChangeColourBtnClick(QObject* sender)
{
    const size_t i = static_cast<size_t>(rowOf(sender) - 1);
    if (i >= entries_.size())
        return;
    if (const std::optional<TColor> colour = ChooseColour(this, Properties().PieColours[i])) {
        Properties().PieColours[i] = *colour;
        entries_[i].Colour->SetColour(*colour);
        changed();
    }
}

void TTaxonStyleDlg_new::RemovePieBtnClick(QObject* sender)
{
    // Counts visible slices, not entries_, which may include hidden rows.
    if (sliceCount_ < 2) {
        ShowMessage("Can not delete last pie. At least one specification must remain.");
        return;
    }
    const int removed = rowOf(sender);
    if (removed > sliceCount_)
        return;
    // The clicked button can lie in the row that is hidden below, so the focus first goes to row
    // 1, which remains in every case.
    entries_.front().FrequencySpin->setFocus();
    PieChartProperties& p = Properties();
    // Each later slice moves up by one. Removing slice 1 of A, B, C leaves B, C, C in the lists
    // with two visible; the last C is the value the hidden row keeps. Removing the last slice
    // moves nothing.
    for (int n = removed; n < sliceCount_; ++n) {
        const size_t to = static_cast<size_t>(n - 1), from = static_cast<size_t>(n);
        p.PieColours[to] = p.PieColours[from];
        p.PiePatterns[to] = p.PiePatterns[from];
        p.PieFrequencies[to] = p.PieFrequencies[from];
        showRowValues(n);
    }
    // The last row is hidden, not destroyed: "Add Slice" shows it again as it was.
    for (QWidget* control : entries_[static_cast<size_t>(sliceCount_ - 1)].Controls())
        control->hide();
    --sliceCount_;
    changed();
}

void TTaxonStyleDlg_new::AddPieBtnClick()
{
    ++sliceCount_;
    // A row hidden by an earlier removal is used again first, together with its old list entry. A
    // new one is made only when all rows are visible; the lists then have as many entries as there
    // are rows, so the appended values land at the index of the new row.
    if (static_cast<size_t>(sliceCount_) > entries_.size()) {
        PieChartProperties& p = Properties();
        p.PieColours.push_back(ColorBlack);
        p.PieFrequencies.push_back(1);
        p.PiePatterns.push_back(BrushSolid);
        pieScrollBox_->horizontalScrollBar()->setValue(0);
        pieScrollBox_->verticalScrollBar()->setValue(0);
        createRow(sliceCount_);
    }
    // Needed for a row used again; createRow has already shown a new one.
    for (QWidget* control : entries_[static_cast<size_t>(sliceCount_ - 1)].Controls())
        control->show();
    changed();
}

void TTaxonStyleDlg_new::OKBtnClick()
{
    PieChartProperties& p = Properties();
    const size_t count = static_cast<size_t>(sliceCount_);
    // Drops the entries of hidden rows, so that the caller receives the visible slices only.
    p.PieColours.resize(count);
    p.PiePatterns.resize(count);
    p.PieFrequencies.resize(count);
    // The start value 0LL makes the addition run in long long; a plain 0 would sum in int and
    // could overflow.
    const long long sum = std::accumulate(p.PieFrequencies.begin(), p.PieFrequencies.end(), 0LL);
    // A difference is reported but does not stop the dialog: with slices of 3 and 4 in a node of
    // 8, the message names 7 and 8, and the entered values are handed on as they are.
    if (sum != p.NodeFrequency)
        ShowMessage("The entered number of individuals (" + std::to_string(sum) +
                    ") does not agree with the real number of individuals within the node (" +
                    std::to_string(p.NodeFrequency) + "). Tessara will adjust your values to the " +
                    "real number of individuals.");
    accept();
}

// --- preview ---

void TTaxonStyleDlg_new::paintPreview(Canvas& canvas) const
{
    const PieChartProperties& p = Properties();
    const int w = canvas.Width(), h = canvas.Height();
    // A picture 90 wide gives r = 22, since 22.5 rounds to the even number, and the centre at 45,
    // which leaves a margin around the circle.
    const int r = Nint(w / 4.0);
    const int cx = Nint(w / 2.0), cy = Nint(h / 2.0);
    // After a removal the lists still hold the entries of hidden rows. They must count neither as
    // slices nor in the total, or the visible sectors would not close the circle.
    const size_t count = std::min(static_cast<size_t>(sliceCount_), p.PieFrequencies.size());
    const long long total = std::accumulate(p.PieFrequencies.begin(), p.PieFrequencies.begin() + count, 0LL);
    canvas.SetPen(ColorBlack, 1, PenSolid);
    double a = 0;
    // The first slice starts at three o'clock, where the angle is 0.
    int startX = cx + r, startY = cy;
    for (size_t k = 0; k < count; ++k) {
        canvas.SetBrush(p.PieColours[k], p.PiePatterns[k]);
        // The edges get the slice's own colour, so no black lines separate the sectors.
        canvas.SetPenColor(p.PieColours[k]);
        const int f = p.PieFrequencies[k];
        // Empty slices are passed over without moving the start point. If no slice has
        // individuals, just the outline is drawn.
        if (f > 0 && total > 0) {
            // The angle is summed over all slices so far. Frequencies 1 and 3 end at a quarter
            // turn and at the full circle.
            a += static_cast<double>(f) / static_cast<double>(total) * 2 * std::numbers::pi;
            // The y axis points down, so subtracting the sine makes the slices run
            // counter-clockwise: with centre 45 and r = 22, a quarter turn ends at (45, 23).
            const int endX = Nint(cx + r * std::cos(a)), endY = Nint(cy - r * std::sin(a));
            canvas.PieSector(cx - r, cy - r, cx + r, cy + r, startX, startY, endX, endY);
            // The next sector starts at exactly the rounded point where this one ended, so
            // rounding opens no gap between them.
            startX = endX;
            startY = endY;
        }
    }
    canvas.SetPen(p.LineColor, p.LineWidth, p.LineStyle);
    // The outline comes last, on top of the sector edges, and needs the clear brush so that the
    // ellipse does not cover the slices.
    canvas.SetBrush(ColorWhite, BrushClear);
    canvas.Ellipse(cx - r, cy - r, cx + r, cy + r);
}
