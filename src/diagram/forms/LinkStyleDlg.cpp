#include "diagram/forms/LinkStyleDlg.h"

#include "data/UHelp.h"
#include "diagram/Canvas.h"
#include "diagram/forms/StyleDialogSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>

#include <cmath>

namespace {

struct LinkStyleProperties {
    int32_t LinkWidth = 0;
    TColor LinkColor = ColorBlack;
    uint8_t LinkStyle = PenSolid;
    bool ApplyAllLinks = false;
    bool ApplyAllTorsoLinks = false;
};

LinkStyleProperties& Properties()
{
    static LinkStyleProperties properties;
    return properties;
}

}  // namespace

TLinkStyleDlg::TLinkStyleDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("LinkStyleDlg");
    setWindowTitle("Define link style");
    setFixedSize(kClientWidth, kClientHeight);

    (new QLabel("Link width", this))->setGeometry(20, 24, 90, 20);
    spinLinkWidth_ = new QSpinBox(this);
    spinLinkWidth_->setObjectName("SpinLinkWidth");
    // A width is never negative; upwards the dialog sets no limit of its own.
    spinLinkWidth_->setRange(0, 9999);
    spinLinkWidth_->setGeometry(120, 20, 70, 26);
    connect(spinLinkWidth_, &QSpinBox::valueChanged, this, [this] { SpinLinkWidthChange(); });

    (new QLabel("Link color", this))->setGeometry(20, 64, 90, 20);
    imgLinkColor_ = new ColourBox(this);
    imgLinkColor_->setObjectName("ImgLinkColor");
    imgLinkColor_->setGeometry(120, 62, 40, 24);
    auto* changeBtn = new QPushButton("&Change", this);
    changeBtn->setObjectName("ChangeLinkColorBtn");
    changeBtn->setGeometry(175, 60, 80, 28);
    connect(changeBtn, &QPushButton::clicked, this, [this] { ChangeLinkColorBtnClick(); });

    (new QLabel("Link style", this))->setGeometry(20, 104, 90, 20);
    comboLinkStyle_ = new QComboBox(this);
    comboLinkStyle_->setObjectName("ComboLinkStyle");
    comboLinkStyle_->addItems({"solid", "clear"});
    comboLinkStyle_->setGeometry(120, 100, 135, 26);
    connect(comboLinkStyle_, &QComboBox::currentIndexChanged, this, [this] { ComboLinkStyleChange(); });

    checkApplyAllLinks_ = new QCheckBox("Apply to all links outside torso", this);
    checkApplyAllLinks_->setObjectName("CheckApplyAllLinks");
    checkApplyAllLinks_->setGeometry(20, 140, 280, 24);
    connect(checkApplyAllLinks_, &QCheckBox::toggled, this, [this] { CheckApplyAllLinksClick(); });
    checkApplyAllTorsoLinks_ = new QCheckBox("Apply to all links within torso", this);
    checkApplyAllTorsoLinks_->setObjectName("CheckApplyAllTorsoLinks");
    checkApplyAllTorsoLinks_->setGeometry(20, 170, 280, 24);
    connect(checkApplyAllTorsoLinks_, &QCheckBox::toggled, this, [this] { CheckApplyAllTorsoLinksClick(); });

    auto* previewGroup = new QGroupBox("Preview", this);
    previewGroup->setGeometry(20, 205, 273, 100);
    preview_ = new PreviewImage(193, 57, previewGroup);
    preview_->setObjectName("PreviewImage");
    preview_->move(40, 30);
    preview_->onPaint = [this](Canvas& canvas) { paintPreview(canvas); };

    auto* okBtn = new QPushButton("OK", this);
    okBtn->setObjectName("OKBtn");
    okBtn->setGeometry(103, 320, 90, 30);
    okBtn->setDefault(true);
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancelBtn = new QPushButton("Cancel", this);
    cancelBtn->setObjectName("CancelBtn");
    cancelBtn->setGeometry(203, 320, 90, 30);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

int32_t TLinkStyleDlg::LinkWidth() const { return Properties().LinkWidth; }
void TLinkStyleDlg::SetLinkWidth(int32_t width)
{
    if (width >= 1 && width <= 4)
        Properties().LinkWidth = width;
}
TColor TLinkStyleDlg::LinkColor() const { return Properties().LinkColor; }
void TLinkStyleDlg::SetLinkColor(TColor color) { Properties().LinkColor = color; }
uint8_t TLinkStyleDlg::LinkStyle() const { return Properties().LinkStyle; }
void TLinkStyleDlg::SetLinkStyle(uint8_t style) { Properties().LinkStyle = style; }
bool TLinkStyleDlg::ApplyAllLinks() const { return Properties().ApplyAllLinks; }
void TLinkStyleDlg::SetApplyAllLinks(bool on) { Properties().ApplyAllLinks = on; }
bool TLinkStyleDlg::ApplyAllTorsoLinks() const { return Properties().ApplyAllTorsoLinks; }
void TLinkStyleDlg::SetApplyAllTorsoLinks(bool on) { Properties().ApplyAllTorsoLinks = on; }

const QImage& TLinkStyleDlg::PreviewPicture() const
{
    return preview_->Image();
}

void TLinkStyleDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        CentreOnScreen(*this);
        FormShow();
    }
}

void TLinkStyleDlg::FormShow()
{
    const LinkStyleProperties& p = Properties();
    filling_ = true;
    spinLinkWidth_->setValue(p.LinkWidth);
    checkApplyAllLinks_->setChecked(p.ApplyAllLinks);
    checkApplyAllTorsoLinks_->setChecked(p.ApplyAllTorsoLinks);
    imgLinkColor_->SetColour(p.LinkColor);
    comboLinkStyle_->setCurrentIndex(p.LinkStyle == PenSolid ? 0 : p.LinkStyle == PenClear ? 1 : -1);
    filling_ = false;
    preview_->Repaint();
}

void TLinkStyleDlg::SpinLinkWidthChange()
{
    if (filling_)
        return;
    Properties().LinkWidth = spinLinkWidth_->value();
    preview_->Repaint();
}

void TLinkStyleDlg::ComboLinkStyleChange()
{
    if (filling_)
        return;
    LinkStyleProperties& p = Properties();
    p.LinkStyle = static_cast<uint8_t>(PenStyleCode(comboLinkStyle_->currentText().toStdString(), p.LinkStyle));
    preview_->Repaint();
}

void TLinkStyleDlg::ChangeLinkColorBtnClick()
{
    if (const std::optional<TColor> colour = ChooseColour(this, Properties().LinkColor)) {
        Properties().LinkColor = *colour;
        imgLinkColor_->SetColour(*colour);
        preview_->Repaint();
    }
}

void TLinkStyleDlg::CheckApplyAllLinksClick()
{
    Properties().ApplyAllLinks = checkApplyAllLinks_->isChecked();
}

void TLinkStyleDlg::CheckApplyAllTorsoLinksClick()
{
    Properties().ApplyAllTorsoLinks = checkApplyAllTorsoLinks_->isChecked();
}

void TLinkStyleDlg::paintPreview(Canvas& canvas) const
{
    const LinkStyleProperties& p = Properties();
    const int w = canvas.Width(), h = canvas.Height();
    canvas.SetPen(p.LinkColor, p.LinkWidth, p.LinkStyle);
    canvas.MoveTo(Nint(w / 4.0), Nint(h / 2.0));
    canvas.LineTo(Nint(3.0 * w / 4.0), Nint(h / 2.0));
}
