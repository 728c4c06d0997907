#pragma once
// Pieces the style dialogs share: the small colour box beside a "Change" button, the
// platform's colour dialog, and a preview image repainted from the dialog's properties.
#include <QLabel>
#include <QImage>

#include <functional>
#include <optional>
#include <vector>

#include "diagram/Dia_File.h"

class Canvas;

// The colour dialog, opened with `current`; the chosen colour, or nothing when cancelled.
std::optional<TColor> ChooseColour(QWidget* parent, TColor current);

// A box filled with one colour and framed by a one-pixel black line, the way the dialogs show
// a chosen colour.
class ColourBox : public QLabel {
    Q_OBJECT
public:
    explicit ColourBox(QWidget* parent = nullptr);
    void SetColour(TColor colour);
    TColor Colour() const { return colour_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fill();
    TColor colour_ = ColorWhite;
};

// A fixed-size image that a dialog paints on every repaint through `onPaint`, starting from
// white.
class PreviewImage : public QLabel {
    Q_OBJECT
public:
    PreviewImage(int width, int height, QWidget* parent = nullptr);
    std::function<void(Canvas&)> onPaint;
    void Repaint();
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

// Places `controls` left to right at `top`, the first at left 20 and each next one 20 pixels
// right of the previous; returns the right edge of the last one.
int PlaceRow(const std::vector<QWidget*>& controls, int top);

// Nearest integer, halves to even, as the previews place their figures.
int Nint(double value);

// Places a window in the middle of its screen (the style dialogs open there, wherever the
// drawing form stands).
void CentreOnScreen(QWidget& window);
