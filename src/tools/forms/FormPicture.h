#pragma once
// What the analysis forms do with the picture on their window: capture it, print it stretched
// onto a landscape page, save it as a Windows bitmap.
#include <QImage>
#include <QWidget>
#include <string>

#include "diagram/DiagramExport.h"

class QPrinter;

// The picture area of a form: shows an image as large as itself (white until painted on) and
// reports the release of a mouse button over it.
class FormImage : public QWidget {
    Q_OBJECT
public:
    FormImage(QWidget* parent, int width, int height);
    QImage& image() { return image_; }

signals:
    void mouseReleased(int x, int y, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
};

// A 32-bit image of `width` x `height` pixels of `widget`, from its top left corner.
QImage CaptureFormImage(QWidget& widget, int width, int height);

// Shows the print dialog for `printer`; when confirmed, prints `image` in landscape stretched
// over the page less 50 device units on each side. Errors while printing are swallowed (the
// document is still ended).
void PrintFormImage(QWidget* parent, QPrinter& printer, const QImage& image);

// The printer-setup dialog; "The printer setup has been changed." after it was confirmed.
void PrinterSetup(QWidget* parent, QPrinter& printer);

// Bitmaps are written by WriteBitmapFile of the diagram export (through a temporary file).

// The save steps shared by the forms: the name made to end in ".bmp"; when that changed the
// name chosen in the dialog and the new name exists, the user is asked before it is replaced.
// False when the user keeps the existing file.
bool PrepareBitmapName(std::string& fileName);
