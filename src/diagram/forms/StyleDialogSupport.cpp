/*
 * Helpers for the style dialogs: colour choice, two labels that draw into an image and show it as
 * their pixmap, and the placing of rows and windows. Both labels redraw the whole image on each
 * change, so nothing of the former picture remains.
 */
#include "diagram/forms/StyleDialogSupport.h"

#include "data/NumberFormat.h"
#include "diagram/Canvas.h"

#include <QColorDialog>
#include <QScreen>

std::optional<TColor> ChooseColour(QWidget* parent, TColor current)
{
    QColorDialog dialog(QColor::fromRgb(Canvas::ToRgb(current)), parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // rgb() carries an opaque alpha byte; the mask reduces 0xFFFF8000 to 0xFF8000.
    return Canvas::FromRgb(dialog.selectedColor().rgb() & 0xFFFFFFu);
}

ColourBox::ColourBox(QWidget* parent) : QLabel(parent)
{
    fill();
}

void ColourBox::SetColour(TColor colour)
{
    colour_ = colour;
    fill();
}

// The pixmap is drawn for one particular size, so a new size needs a new one.
void ColourBox::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fill();
}

void ColourBox::fill()
{
    // A QImage with a zero side would be null and could not be painted on.
    const int w = std::max(1, width()), h = std::max(1, height());
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(palette().color(backgroundRole()));
    {
        Canvas canvas(image);
        canvas.SetPen(ColorBlack, 1, PenSolid);
        canvas.SetBrush(colour_, BrushSolid);
        canvas.Rectangle(1, 1, w, h);
    }
    setPixmap(QPixmap::fromImage(image));
}

PreviewImage::PreviewImage(int width, int height, QWidget* parent)
    : QLabel(parent), image_(width, height, QImage::Format_RGB32)
{
    setFixedSize(width, height);
    image_.fill(Qt::white);
    setPixmap(QPixmap::fromImage(image_));
}

void PreviewImage::Repaint()
{
    image_.fill(Qt::white);
    // Calling an empty std::function throws; without a painter the picture stays white.
    if (onPaint) {
        Canvas canvas(image_);
        onPaint(canvas);
    }
    setPixmap(QPixmap::fromImage(image_));
}

// Reads the current widths, so controls must be sized beforehand. Widths 60 and 40 give lefts 20
// and 100 and the result 140; an empty list gives 20.
int PlaceRow(const std::vector<QWidget*>& controls, int top)
{
    int left = 20;
    int right = left;
    for (QWidget* control : controls) {
        control->move(left, top);
        right = left + control->width();
        left = right + 20;
    }
    return right;
}

int Nint(double value)
{
    return static_cast<int>(RoundHalfEven(value));
}

void CentreOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return;
    QRect frame = window.frameGeometry();
    // Centres the frame including the title bar, within the area that task bars leave free.
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}
