#include "diagram/forms/TextStyleDialog.h"

#include "diagram/Canvas.h"
#include "diagram/forms/StyleDialogSupport.h"
#include "platform/Platform.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include <bit>

namespace {
const char* const kStyleNames[] = {"bold", "italic", "underline", "strikeout"};
}

TextStyleDialog::TextStyleDialog(TextStyleProperties& properties, const Texts& texts, QWidget* parent)
    : QDialog(parent), properties_(properties)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    setFixedSize(kClientWidth, kClientHeight);

    (new QLabel("Font size", this))->setGeometry(20, 24, 100, 20);
    spinTextSize_ = new QSpinBox(this);
    spinTextSize_->setObjectName("SpinTextSize");
    spinTextSize_->setRange(4, 99);
    spinTextSize_->setValue(texts.defaultSize);
    // Sizes are chosen with the arrows only.
    if (auto* edit = spinTextSize_->findChild<QLineEdit*>())
        edit->setReadOnly(true);
    spinTextSize_->setGeometry(130, 20, 70, 26);
    connect(spinTextSize_, &QSpinBox::valueChanged, this, [this] { SpinTextSizeChange(); });

    (new QLabel("Font colour", this))->setGeometry(20, 64, 100, 20);
    imgTextColor_ = new ColourBox(this);
    imgTextColor_->setObjectName("ImgTextColor");
    imgTextColor_->setGeometry(130, 62, 40, 24);
    auto* changeBtn = new QPushButton("&Change", this);
    changeBtn->setObjectName("ChangeTextColorBtn");
    changeBtn->setGeometry(185, 60, 80, 28);
    connect(changeBtn, &QPushButton::clicked, this, [this] { ChangeTextColorBtnClick(); });

    auto* styleGroup = new QGroupBox("Font style", this);
    styleGroup->setObjectName("FontStyleGroup");
    styleGroup->setGeometry(20, 100, 323, 66);
    const int lefts[] = {10, 72, 140, 232};
    const int widths[] = {60, 66, 90, 88};
    for (size_t k = 0; k < styleBoxes_.size(); ++k) {
        QCheckBox* box = new QCheckBox(kStyleNames[k], styleGroup);
        box->setObjectName(QString("Check") + kStyleNames[k]);
        box->setGeometry(lefts[k], 30, widths[k], 24);
        const int bit = 1 << k;
        connect(box, &QCheckBox::toggled, this, [this, bit] { FontStyleClick(bit); });
        styleBoxes_[k] = box;
    }

    auto* previewGroup = new QGroupBox("Preview", this);
    previewGroup->setGeometry(20, 176, 323, 95);
    preview_ = new PreviewImage(193, 57, previewGroup);
    preview_->setObjectName("PreviewImage");
    preview_->move(65, 28);
    preview_->onPaint = [this](Canvas& canvas) { paintPreview(canvas); };

    firstCheck_ = new QCheckBox(texts.firstCheckCaption, this);
    firstCheck_->setObjectName(texts.firstCheckName);
    firstCheck_->setGeometry(20, 282, 320, 24);
    connect(firstCheck_, &QCheckBox::toggled, this, [this] { FirstCheckClick(); });
    secondCheck_ = new QCheckBox(texts.secondCheckCaption, this);
    secondCheck_->setObjectName(texts.secondCheckName);
    secondCheck_->setGeometry(20, 310, 320, 24);
    connect(secondCheck_, &QCheckBox::toggled, this, [this] { SecondCheckClick(); });

    auto* okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("OKBtn");
    okBtn->setGeometry(153, 352, 90, 30);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancelBtn = new QPushButton("Cancel", this);
    cancelBtn->setObjectName("CancelBtn");
    cancelBtn->setGeometry(253, 352, 90, 30);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TextStyleDialog::SetTextSize(int32_t size)
{
    if (size < 4 || size >= 100) {
        ShowMessage("Value of font size is out of range.");
        return;
    }
    properties_.TextSize = size;
}

const QImage& TextStyleDialog::PreviewPicture() const
{
    return preview_->Image();
}

void TextStyleDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        FormShow();
    }
}

void TextStyleDialog::FormShow()
{
    filling_ = true;
    spinTextSize_->setValue(properties_.TextSize);
    // A size the spin cannot show (only before the first use) becomes the one it does show, so
    // that OK returns what the user saw.
    properties_.TextSize = spinTextSize_->value();
    firstCheck_->setChecked(properties_.FirstClass);
    secondCheck_->setChecked(properties_.SecondClass);
    imgTextColor_->SetColour(properties_.TextColor);
    for (size_t k = 0; k < styleBoxes_.size(); ++k)
        styleBoxes_[k]->setChecked((properties_.TextStyle & (1 << k)) != 0);
    filling_ = false;
    preview_->Repaint();
}

void TextStyleDialog::SpinTextSizeChange()
{
    if (filling_)
        return;
    properties_.TextSize = spinTextSize_->value();
    preview_->Repaint();
}

void TextStyleDialog::ChangeTextColorBtnClick()
{
    if (const std::optional<TColor> colour = ChooseColour(this, properties_.TextColor)) {
        properties_.TextColor = *colour;
        imgTextColor_->SetColour(*colour);
        preview_->Repaint();
    }
}

void TextStyleDialog::FontStyleClick(int bit)
{
    if (filling_)
        return;
    const size_t k = static_cast<size_t>(std::countr_zero(static_cast<unsigned>(bit)));
    if (styleBoxes_[k]->isChecked())
        properties_.TextStyle = static_cast<uint8_t>(properties_.TextStyle | bit);
    else
        properties_.TextStyle = static_cast<uint8_t>(properties_.TextStyle & ~bit);
    preview_->Repaint();
}

void TextStyleDialog::FirstCheckClick()
{
    properties_.FirstClass = firstCheck_->isChecked();
}

void TextStyleDialog::SecondCheckClick()
{
    properties_.SecondClass = secondCheck_->isChecked();
}

void TextStyleDialog::paintPreview(Canvas& canvas) const
{
    canvas.SetBrush(ColorWhite, BrushSolid);
    canvas.SetFont("Arial", properties_.TextSize, properties_.TextStyle, properties_.TextColor);
    canvas.TextOut(Nint(canvas.Width() / 4.0), Nint(canvas.Height() / 2.0), "example");
}
