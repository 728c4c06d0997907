#include "diagram/DiagramExport.h"

#include <cmath>

#include "data/NumberFormat.h"
#include "diagram/Layout.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramLegend.h"
#include "platform/Platform.h"

QImage PaintCanvasImage(int width, int height, const CanvasPainting& paint)
{
    EnsureGuiApplication();
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image.fill(Qt::white);
    // 96 dpi, so that viewers show the bitmap at the size it has on the screen.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    {
        Canvas canvas(image);
        paint(canvas);
    }
    return image;
}

QImage PaintDiagramImage(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& options)
{
    return PaintCanvasImage(width, height, [&](Canvas& canvas) { diagram.Draw(canvas, width, height, options); });
}

namespace {

bool paintPdf(int width, int height, const CanvasPainting& paint, const std::string& fileName, QBuffer& buffer,
              double widthMm)
{
    QPdfWriter pdf(&buffer);
    pdf.setCreator("Tessara");
    pdf.setTitle(QString::fromLatin1(fileName.c_str()));
    pdf.setResolution(1200);
    if (widthMm > 0)
        // A page as large as the figure: printed at 100 %, its type has the sizes it was made for.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(widthMm, widthMm * height / std::max(1, width)),
                                                QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    else
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
                                      QPageLayout::Millimeter));
    // The painter's origin is the top left corner of the area inside the margins.
    const QRect paintArea = pdf.pageLayout().paintRectPixels(pdf.resolution());
    Canvas canvas(pdf, width, height, QRect(0, 0, paintArea.width(), paintArea.height()));
    paint(canvas);
    return true;
}

// Turns the canvas's group markers into groups: the state group that holds a marker is
// dropped, and the state groups between a "begin" marker and its "end" go into one
// <g id="..." data-kind="..."> element. The writer closes and opens a state group at every change
// of pen, brush or font, and a marker changes the font, so markers always stand in state
// groups of their own, between complete ones. The kind is a data attribute, not a class:
// ImageMagick's own SVG renderer counts every class attribute of a document as one level of
// nesting and refuses a drawing of more than 400 of them, which a network of 150 nodes has.
std::string GroupMarkedElements(const std::string& svg)
{
    const std::string family = std::string("font-family=\"") + Canvas::GroupMarkerFamily + "\"";
    std::string out;
    out.reserve(svg.size());
    size_t at = 0;
    int open = 0;
    while (true) {
        const size_t marker = svg.find(family, at);
        if (marker == std::string::npos)
            break;
        const size_t groupStart = svg.rfind("<g ", marker);
        const size_t groupEnd = svg.find("</g>", marker);
        if (groupStart == std::string::npos || groupStart < at || groupEnd == std::string::npos)
            break;
        out.append(svg, at, groupStart - at);
        // The texts of the marker group, in order.
        size_t text = svg.find("<text", groupStart);
        while (text != std::string::npos && text < groupEnd) {
            const size_t contentStart = svg.find('>', text) + 1;
            const size_t contentEnd = svg.find("</text>", contentStart);
            const std::string content = svg.substr(contentStart, contentEnd - contentStart);
            char id[256] = {0}, kind[64] = {0};
            int mutations = -1;
            if (content == "end") {
                if (open > 0) {
                    out += "</g>\n";
                    --open;
                }
            } else if (std::sscanf(content.c_str(), "begin %255s %63s %d", id, kind, &mutations) >= 2) {
                out += std::string("<g id=\"") + id + "\" data-kind=\"" + kind + "\"";
                if (mutations >= 0)
                    out += " data-mutations=\"" + std::to_string(mutations) + "\"";
                out += ">\n";
                ++open;
            }
            text = svg.find("<text", contentEnd);
        }
        at = groupEnd + 4;
    }
    const size_t closing = svg.rfind("</svg>");
    if (open > 0 && closing != std::string::npos && closing >= at) {
        // Before the writer's outer group closes.
        const size_t outer = svg.rfind("</g>", closing);
        const size_t split = outer != std::string::npos && outer >= at ? outer : closing;
        out.append(svg, at, split - at);
        for (; open > 0; --open)
            out += "</g>\n";
        at = split;
    }
    out.append(svg, at, std::string::npos);
    return out;
}

bool paintSvg(int width, int height, const CanvasPainting& paint, const std::string& fileName,
              const std::string& description, QBuffer& buffer, double widthMm)
{
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setResolution(96);
    svg.setTitle(QString::fromLatin1(fileName.c_str()));
    svg.setDescription(QString::fromLatin1(description.c_str()));
    {
        Canvas canvas(svg, width, height, QRect(0, 0, width, height));
        canvas.EnableGroups();
        paint(canvas);
    }
    std::string text = GroupMarkedElements(buffer.data().toStdString());
    if (widthMm > 0) {
        // The drawing's printed size: its width as asked, its height in proportion, so that a
        // font size of the drawing is a size on the page.
        const size_t start = text.find("<svg width=\"");
        const size_t end = start == std::string::npos ? start : text.find('\n', start);
        if (end != std::string::npos) {
            char size[160];
            std::snprintf(size, sizeof size, "<svg width=\"%.2fmm\" height=\"%.2fmm\"", widthMm,
                          widthMm * height / std::max(1, width));
            text.replace(start, end - start, size);
        }
    }
    buffer.buffer() = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    return true;
}

}  // namespace

bool CommitPicture(const QByteArray& bytes, bool painted, const std::string& fileName)
{
    if (!painted || bytes.isEmpty()) {
        ShowMessage("Unknown error: the picture for \"" + fileName + "\" could not be made.");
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

bool WriteImagePicture(const QImage& image, const std::string& fileName, DiagramPictureFormat format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool painted = image.save(&buffer, format == DiagramPictureFormat::Png ? "PNG" : "BMP");
    buffer.close();
    return CommitPicture(bytes, painted, fileName);
}

bool WriteCanvasPicture(int width, int height, const CanvasPainting& paint, const std::string& fileName,
                        DiagramPictureFormat format, const std::string& description)
{
    return WriteFigurePicture(width, height, paint, fileName, format, description, 0);
}

bool WriteFigurePicture(int width, int height, const CanvasPainting& paint, const std::string& fileName,
                        DiagramPictureFormat format, const std::string& description, double widthMm)
{
    EnsureGuiApplication();
    if (format == DiagramPictureFormat::Png || format == DiagramPictureFormat::Bmp)
        return WriteImagePicture(PaintCanvasImage(width, height, paint), fileName, format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool painted = format == DiagramPictureFormat::Pdf
                             ? paintPdf(width, height, paint, fileName, buffer, widthMm)
                             : paintSvg(width, height, paint, fileName, description, buffer, widthMm);
    buffer.close();
    return CommitPicture(bytes, painted, fileName);
}

bool WriteDiagramPicture(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& options,
                         const std::string& fileName, DiagramPictureFormat format)
{
    return WriteCanvasPicture(
        width, height, [&](Canvas& canvas) { diagram.Draw(canvas, width, height, options); }, fileName, format,
        "Network diagram drawn by Tessara");
}

const char* const PdfAuthor = "Calbrook technologies ltd.";

void SetPdfAuthor(QPdfWriter& pdf, const std::string& author)
{
    const QString who = QString::fromLatin1(author.c_str()).toHtmlEscaped();
    pdf.setDocumentXmpMetadata(QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
        "<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>"
        "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>").arg(who).toUtf8());
}

TNetwork_Diagramm PdfPageDiagram(const TNetwork_Diagramm& diagram, int pageWidth, int pageHeight,
                                 DiagramDisplayOptions& options)
{
    TNetwork_Diagramm page = diagram;
    auto nint = [](double v) { return static_cast<int32_t>(RoundHalfEven(v)); };
    double rMin = options.minRadius, rMax = options.maxRadius, rMed = options.medianRadius;
    const DiagramBox first = DiagramExtent(page, pageWidth, pageHeight);
    double left = first.left, top = first.top, right = first.right, bottom = first.bottom;
    double f = 1;
    // A drawing whose box does not grow with the zoom (a single node) would never settle: the
    // rounds are bounded.
    for (int round = 0; round < 20; ++round) {
        f = pageWidth / (right - left);
        if (pageHeight / (bottom - top) < f)
            f = pageHeight / (bottom - top);
        page.Zoom(pageWidth, pageHeight, f);
        bool any = false;
        for (auto& t : page.Taxa) {
            if (!t.Active)
                continue;
            if (!any) {
                left = right = t.X;
                top = bottom = t.Y;
                any = true;
            }
            left = std::min(left, t.X);
            right = std::max(right, t.X);
            top = std::min(top, t.Y);
            bottom = std::max(bottom, t.Y);
            t.NameHeight = nint(t.NameHeight * f);
            t.LineWidth = nint(t.LineWidth * f);
        }
        left -= 200;
        top -= 50;
        right += 50;
        bottom += 50;
        for (int l = 1; l <= page.LinkCount(); ++l) {
            LinkType& link = page.Link(l);
            if (!link.Active)
                continue;
            link.Width = nint(link.Width * f);
            for (int j = 1; j <= link.MutationCount(); ++j)
                page.SetMutationHeight(l, j, false, false, nint(link.Mutation(j).Height * f));
        }
        rMin *= f;
        rMax *= f;
        rMed *= f;
        if (std::fabs(f - 1) < 0.1)
            break;
    }
    page.ImageCenterX = nint(page.DiagramCenterX - left);
    page.ImageCenterY = nint(page.DiagramCenterY - top);
    options.minRadius = nint(rMin);
    options.maxRadius = nint(rMax);
    options.medianRadius = nint(rMed);
    return page;
}

bool WritePdfPage(TNetwork_Diagramm& page, const DiagramDisplayOptions& options, const std::string& fileName,
                  const std::string& author)
{
    EnsureGuiApplication();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setCreator("Tessara");
        pdf.setTitle(QString::fromLatin1(fileName.c_str()));
        SetPdfAuthor(pdf, author);
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
        const QRect paintArea = pdf.pageLayout().paintRectPixels(pdf.resolution());
        Canvas canvas(pdf, PdfPageWidth, PdfPageHeight, QRect(0, 0, paintArea.width(), paintArea.height()));
        page.Draw(canvas, PdfPageWidth, PdfPageHeight, options);
        // The form's legend, grown like the page's names (the page is about four of the form's
        // 777-pixel images wide).
        DrawFormLegend(canvas, page, PdfPageWidth, PdfPageHeight, options, PdfPageWidth / 777.0);
    }
    buffer.close();
    return CommitPicture(bytes, true, fileName);
}

bool WriteBitmapFile(const QImage& image, const std::string& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool painted = !image.isNull() && image.save(&buffer, "BMP");
    buffer.close();
    return CommitPicture(bytes, painted, fileName);
}
