#pragma once
// The style of a link (width, colour, line style) with a preview; check boxes extend the
// change to all links outside or within the torso. The properties live in storage of this unit
// and keep their values from one use of the dialog to the next.
#include <QDialog>

#include <cstdint>

#include "diagram/Dia_File.h"

class Canvas;
class ColourBox;
class PreviewImage;
class QCheckBox;
class QComboBox;
class QSpinBox;

class TLinkStyleDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 313;
    static constexpr int kClientHeight = 364;

    explicit TLinkStyleDlg(QWidget* parent = nullptr);

    int32_t LinkWidth() const;
    // Accepts only 1..4; any other width keeps the previous one.
    void SetLinkWidth(int32_t width);
    TColor LinkColor() const;
    void SetLinkColor(TColor color);
    uint8_t LinkStyle() const;
    void SetLinkStyle(uint8_t style);
    bool ApplyAllLinks() const;
    void SetApplyAllLinks(bool on);
    bool ApplyAllTorsoLinks() const;
    void SetApplyAllTorsoLinks(bool on);

    const QImage& PreviewPicture() const;

    void FormShow();
    void SpinLinkWidthChange();
    void ComboLinkStyleChange();
    void ChangeLinkColorBtnClick();
    void CheckApplyAllLinksClick();
    void CheckApplyAllTorsoLinksClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintPreview(Canvas& canvas) const;

    QSpinBox* spinLinkWidth_ = nullptr;
    ColourBox* imgLinkColor_ = nullptr;
    QComboBox* comboLinkStyle_ = nullptr;
    QCheckBox* checkApplyAllLinks_ = nullptr;
    QCheckBox* checkApplyAllTorsoLinks_ = nullptr;
    PreviewImage* preview_ = nullptr;
    bool filling_ = false;
};
