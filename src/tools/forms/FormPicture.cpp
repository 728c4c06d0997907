#include "tools/forms/FormPicture.h"

#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <exception>

#include "data/TextFile.h"
#include "diagram/DiagramExport.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

FormImage::FormImage(QWidget* parent, int width, int height)
    : QWidget(parent), image_(width, height, QImage::Format_RGB32)
{
    image_.fill(Qt::white);
    setGeometry(0, 0, width, height);
}

void FormImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), image_);
}

void FormImage::mouseReleaseEvent(QMouseEvent* event)
{
    emit mouseReleased(qRound(event->position().x()), qRound(event->position().y()), event->button());
}

void FormImage::resizeEvent(QResizeEvent*)
{
    if (image_.size() != size()) {
        image_ = QImage(size(), QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
}

QImage CaptureFormImage(QWidget& widget, int width, int height)
{
    return widget.grab(QRect(0, 0, width, height)).toImage().convertToFormat(QImage::Format_RGB32);
}

void PrintFormImage(QWidget* parent, QPrinter& printer, const QImage& image)
{
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    try {
        if (!painter.begin(&printer))
            return;
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        painter.drawImage(QRect(50, 50, page.width() - 100, page.height() - 100), image);
    } catch (const std::exception&) {
        // A failed printout leaves nothing to report; the document is ended below.
    }
    if (painter.isActive())
        painter.end();
}

void PrinterSetup(QWidget* parent, QPrinter& printer)
{
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() == QDialog::Accepted)
        ShowMessage("The printer setup has been changed.");
}

bool PrepareBitmapName(std::string& fileName)
{
    const std::string chosen = fileName;
    ForceExtension("bmp", fileName);
    if (fileName != chosen && FileExists(fileName))
        return AskYesNo("The file " + fileName + " already exists. Do you want to replace it?");
    return true;
}
