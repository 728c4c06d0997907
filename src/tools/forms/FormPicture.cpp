#include "tools/forms/FormPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>
#include <exception>

#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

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

bool WriteBitmapFile(const QImage& image, const std::string& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP") || bytes.isEmpty()) {
        ShowMessage("Unknown error: the bitmap for \"" + fileName + "\" could not be made.");
        return false;
    }
    AtomicTextFile out(fileName);
    out.write(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!out.commit()) {
        ShowMessage("Unknown error: " + out.error());
        return false;
    }
    return true;
}

bool PrepareBitmapName(std::string& fileName)
{
    const std::string chosen = fileName;
    ForceExtension("bmp", fileName);
    if (fileName != chosen && FileExists(fileName))
        return AskYesNo("The file " + fileName + " already exists. Do you want to replace it?");
    return true;
}
