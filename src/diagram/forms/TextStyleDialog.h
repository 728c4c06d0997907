#pragma once
// What the taxon-name and the mutation-label dialogs share: font size, colour and style of a
// text with a preview, and two check boxes that extend the change to a class of texts. Each of
// the two dialogs keeps its properties in storage of its own unit, so they persist between uses.
#include <QDialog>

#include <array>
#include <cstdint>

#include "diagram/Dia_File.h"

class Canvas;
class ColourBox;
class PreviewImage;
class QCheckBox;
class QSpinBox;

struct TextStyleProperties {
    int32_t TextSize = 0;
    TColor TextColor = ColorBlack;
    uint8_t TextStyle = 0;
    bool FirstClass = false;   // the first "Apply to ..." box
    bool SecondClass = false;  // the second one
};

class TextStyleDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 363;
    static constexpr int kClientHeight = 397;

    int32_t TextSize() const { return properties_.TextSize; }
    // Accepts 4..99; any other size shows "Value of font size is out of range." and keeps the
    // previous one.
    void SetTextSize(int32_t size);
    TColor TextColor() const { return properties_.TextColor; }
    void SetTextColor(TColor color) { properties_.TextColor = color; }
    uint8_t TextStyle() const { return properties_.TextStyle; }
    void SetTextStyle(uint8_t style) { properties_.TextStyle = style; }

    const QImage& PreviewPicture() const;

    void FormShow();
    void SpinTextSizeChange();
    void ChangeTextColorBtnClick();
    void FontStyleClick(int bit);
    void FirstCheckClick();
    void SecondCheckClick();

protected:
    struct Texts {
        const char* objectName;
        const char* caption;
        const char* firstCheckName;
        const char* firstCheckCaption;
        const char* secondCheckName;
        const char* secondCheckCaption;
        int defaultSize;  // the size spin's value before any use
    };
    TextStyleDialog(TextStyleProperties& properties, const Texts& texts, QWidget* parent);
    void showEvent(QShowEvent* event) override;

    TextStyleProperties& properties_;

private:
    void paintPreview(Canvas& canvas) const;

    QSpinBox* spinTextSize_ = nullptr;
    ColourBox* imgTextColor_ = nullptr;
    std::array<QCheckBox*, 4> styleBoxes_{};  // bold, italic, underline, strikeout
    QCheckBox* firstCheck_ = nullptr;
    QCheckBox* secondCheck_ = nullptr;
    PreviewImage* preview_ = nullptr;
    bool filling_ = false;
};
