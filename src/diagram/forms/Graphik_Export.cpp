// The drawing form's output: the formatted diagram, the bitmap of the image, the PDF page,
// the network for graph tools, printing and the printer set-up.
#include "diagram/forms/Graphik_Menue.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <exception>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "diagram/DiagramExport.h"
#include "diagram/GraphExport.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

const char* const kSaveFilter =
    "Formatted network diagrams (*.fdi)|*.fdi|Bitmap (*.bmp)|*.bmp|Portable document format (*.pdf)|*.pdf|"
    "Scalable vector graphics (*.svg)|*.svg|Portable network graphics (*.png)|*.png";

const char* const kExportNetworkFilter = "GraphML (*.graphml)|*.graphml|GML (*.gml)|*.gml";

namespace {

const char* const kNotSavedWarning =
    "Warning: To save your modifications it is required to save as *.dia or *.fdi format additionally.";
const char* const kPrinterSetupMessage = "The printer setup has been changed.";

// The extension rule may turn the name the save dialog confirmed into the name of another
// existing file; that one is not replaced without asking.
bool MayWrite(const std::string& chosen, const std::string& fileName)
{
    if (fileName == chosen || !FileExists(fileName))
        return true;
    return AskYesNo(fileName + " already exists. Do you want to replace it?");
}

// The name a save dialog offers: the diagram's file with the last three characters replaced
// (x.out is offered as x.fdi).
std::string OfferedName(const std::string& diagramFileName, const std::string& extension)
{
    return (diagramFileName.size() >= 3 ? diagramFileName.substr(0, diagramFileName.size() - 3) : std::string()) +
           extension;
}

}  // namespace

QImage TGraphik_Menue::GetScreenShot()
{
    return Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void TGraphik_Menue::SaveCommand()
{
    if (!diagram_)
        return;
    FileDialogRequest request;
    request.save = true;
    request.filter = kSaveFilter;
    request.filterIndex = 1;
    request.initialName = OfferedName(DiagramFileName, "fdi");
    int filter = 1;
    request.chosenFilter = &filter;
    const std::optional<std::string> chosen = AskFileName(request);
    if (!chosen)
        return;
    ClearRotationSelection();
    refreshButtonClick();
    std::string fileName = *chosen;
    switch (filter) {
    case 2:
        if (!SavedFormattedIsCurrent())
            ShowMessage(kNotSavedWarning);
        ForceExtension("bmp", fileName);
        repaint();
        if (MayWrite(*chosen, fileName))
            WriteBitmapFile(GetScreenShot(), fileName);
        break;
    case 3:
    case 4:
    case 5: {
        if (!SavedFormattedIsCurrent())
            ShowMessage(kNotSavedWarning);
        const char* extension = filter == 3 ? "pdf" : filter == 4 ? "svg" : "png";
        ForceExtension(extension, fileName);
        if (!MayWrite(*chosen, fileName))
            break;
        if (filter == 3)
            SaveToPDF(fileName);
        else
            WriteFigure(*diagram_, Image1->image().width(), Image1->image().height(), displayOptions(), fileName,
                        filter == 4 ? DiagramPictureFormat::Svg : DiagramPictureFormat::Png,
                        FigureExport(*diagram_, exportDpi));
        break;
    }
    default:
        ForceExtension("fdi", fileName);
        // The picture's size, so that the figure is drawn again at it (also on the command line).
        diagram_->Figure.width = Image1->image().width();
        diagram_->Figure.height = Image1->image().height();
        // Only a diagram that was really written counts as saved for the closing question.
        if (MayWrite(*chosen, fileName) && diagram_->SaveFormatted(fileName, displayOptions())) {
            DiagramSaved = true;
            savedFormattedText_ = CurrentFormattedText();
        }
        break;
    }
}

std::string TGraphik_Menue::CurrentFormattedText() const
{
    QTemporaryDir dir;
    if (!diagram_ || !dir.isValid())
        return std::string();
    const std::string name = dir.filePath("current.fdi").toStdString();
    std::vector<std::string> lines;
    if (!diagram_->SaveFormatted(name, displayOptions()) || !ReadTextLines(name, lines))
        return std::string();
    std::string text;
    for (const std::string& line : lines)
        text += line + '\n';
    return text;
}

bool TGraphik_Menue::SavedFormattedIsCurrent() const
{
    // The warning is kept until an .fdi was saved, and again once anything changed after it.
    return !savedFormattedText_.empty() && CurrentFormattedText() == savedFormattedText_;
}

void TGraphik_Menue::ExportNetwork1Click()
{
    if (!diagram_)
        return;
    FileDialogRequest request;
    request.save = true;
    request.caption = "Export network";
    request.filter = kExportNetworkFilter;
    request.filterIndex = 1;
    request.initialName = OfferedName(DiagramFileName, "graphml");
    int filter = 1;
    request.chosenFilter = &filter;
    const std::optional<std::string> chosen = AskFileName(request);
    if (!chosen)
        return;
    // The name's own extension chooses the format; a name without one gets the filter's.
    std::string fileName = *chosen;
    NetworkGraphFormat format = filter == 2 ? NetworkGraphFormat::Gml : NetworkGraphFormat::GraphML;
    if (!NetworkGraphFormatFor(fileName, format)) {
        if (LowerCaseExtension(fileName).empty())
            fileName += std::string(".") + NetworkGraphExtension(format);
        else
            ForceExtension(NetworkGraphExtension(format), fileName);
    }
    if (MayWrite(*chosen, fileName) && ExportNetworkGraph(*diagram_, fileName, format, displayOptions()))
        ShowMessage("The network has been exported to " + fileName + ".");
}

void TGraphik_Menue::SaveToPDF(const std::string& fileName)
{
    if (!diagram_)
        return;
    // The figure as the screen shows it, as vectors, at the chosen physical width.
    WriteFigure(*diagram_, Image1->image().width(), Image1->image().height(), displayOptions(), fileName,
                DiagramPictureFormat::Pdf, FigureExport(*diagram_, exportDpi), PdfAuthor);
}

void PrintFigure(QPrinter& printer, TNetwork_Diagramm& diagram, int width, int height,
                 const DiagramDisplayOptions& display)
{
    printer.setPageOrientation(QPageLayout::Landscape);
    try {
        // The same painting as the screen, as vectors, 50 printer units inside the page's edges
        // and in the screen's proportions.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        const QRect target(QPoint(50, 50), QPoint(page.width() - 50, page.height() - 50));
        PaintFigureOn(printer, target, diagram, width, height, display);
    } catch (const std::exception& e) {
        ShowMessage(std::string("Unknown error: ") + e.what());
    }
}

void TGraphik_Menue::Print1Click()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted || !diagram_)
        return;
    PrintFigure(*printer_, *diagram_, Image1->image().width(), Image1->image().height(), displayOptions());
}

void TGraphik_Menue::Printersetup1Click()
{
    if (!printer_)
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPageSetupDialog dialog(printer_.get(), this);
    if (dialog.exec() == QDialog::Accepted)
        ShowMessage(kPrinterSetupMessage);
}
