/*
 * Paints a figure on any Qt device and writes it as a picture file. PaintFigure is the shared
 * core: it chooses between the tidied picture and the plain diagram, and the device and file paths
 * reach it with a canvas that maps the figure's logical area onto their own. The display options
 * are expected to come from FigureDisplayOptions, which merges the form's options with the
 * settings stored in the figure. WriteFigure encodes every format into memory first and hands the
 * finished bytes over in one step. PlaceLegend changes the stored legend place, which later
 * paintings use.
 */
#include "diagram/FigurePainting.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "platform/Platform.h"

DiagramDisplayOptions FigureDisplayOptions(const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& form)
{
    // An untidied figure keeps the form's options apart from the mutation choice and print units;
    // link breaking, median names and the frame are taken over for tidied figures only.
    if (!diagram.Figure.tidied) {
        DiagramDisplayOptions o = form;
        ApplyMutationChoice(diagram.Figure.mutations, o);
        o.print = diagram.Figure.print;
        return o;
    }
    DiagramDisplayOptions o = ReadableDisplayOptions(diagram, form);
    // Applied after the readable defaults, so that an explicit mutation choice wins over them;
    // Auto leaves them standing.
    ApplyMutationChoice(diagram.Figure.mutations, o);
    o.breakLinksAbove = diagram.Figure.breakLinksAbove;
    o.print = diagram.Figure.print;
    o.medianNames = diagram.Figure.medianNames;
    o.frame = diagram.Figure.frame;
    return o;
}

LegendBox PaintFigure(Canvas& canvas, TNetwork_Diagramm& diagram, int width, int height,
                      const DiagramDisplayOptions& display)
{
    if (diagram.Figure.tidied)
        return PaintReadablePicture(canvas, diagram, width, height, display, FigureLegendChoice(diagram));
    canvas.SetAntialiasing(false);
    // The legend is drawn after the diagram and therefore lies on top of it where the two meet.
    diagram.Draw(canvas, width, height, display);
    if (!diagram.Figure.legendShown)
        return LegendBox();
    return DrawFormLegend(canvas, diagram, width, height, display);
}

LegendChoice FigureLegendChoice(const TNetwork_Diagramm& diagram)
{
    LegendChoice legend;
    legend.traits = legend.sizes = diagram.Figure.legendShown;
    return legend;
}

FigureExportSettings FigureExport(const TNetwork_Diagramm& diagram, int dpi)
{
    FigureExportSettings s;
    s.widthMm = diagram.Figure.print.widthMm;
    s.dpi = dpi;
    return s;
}

FigurePixels FigureBitmapSize(int width, int height, const FigureExportSettings& settings)
{
    FigurePixels p;
    // 170 mm at 300 dpi is 170 / 25.4 * 300 = 2007.9, so 2008 pixels. The height follows from the
    // rounded width: an 800 x 600 figure gets 2008 * 600 / 800 = 1506.
    p.width = std::max(1, static_cast<int>(std::lround(settings.widthMm / 25.4 * settings.dpi)));
    p.height = std::max(1, static_cast<int>(std::lround(static_cast<double>(p.width) * height / std::max(1, width))));
    return p;
}

// Every check comes before the first write to the figure, so a refused position leaves the legend
// where it was.
bool PlaceLegend(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& display,
                 const LegendChoice& choice, const std::string& position)
{
    DiagramFigure& figure = diagram.Figure;
    if (position == "auto") {
        // Clearing the flag is enough; the old coordinates stay stored but no longer count as a
        // chosen place.
        figure.legendPlaced = false;
        return true;
    }
    const size_t comma = position.find(',');
    if (comma != std::string::npos) {
        const auto x = ParseInt(position.substr(0, comma)), y = ParseInt(position.substr(comma + 1));
        if (!x || !y || *x < 0 || *y < 0 || *x > 20000 || *y > 20000)
            return false;
        figure.legendPlaced = true;
        figure.legendLeft = static_cast<int>(*x);
        figure.legendTop = static_cast<int>(*y);
        return true;
    }
    const bool top = position == "top-right" || position == "top-left";
    const bool left = position == "top-left" || position == "bottom-left";
    // Unknown words are refused here, before the legend is measured. What remains is one of the
    // four corners, described fully by top and left.
    if (!top && position != "bottom-right" && position != "bottom-left")
        return false;
    // The legend's size as it will be painted (title and font size included).
    LegendChoice sized = choice;
    sized.title = figure.legendTitle;
    // A font size of 12 enlarges the legend by 1.5 and 8 leaves it unchanged. Without this the box
    // would be measured too small or too large and miss the right or bottom margin.
    if (figure.legendFontSize > 0)
        sized.scale *= figure.legendFontSize / 8.0;
    // The scratch image gives the canvas something to measure text on; its pixels are thrown away.
    QImage scratch(16, 16, QImage::Format_RGB32);
    Canvas measuring(scratch);
    const LegendBox box = MeasureLegend(measuring, diagram, display, sized);
    constexpr int Margin = 6;
    figure.legendPlaced = true;
    // With a width of 800 and a box of 150 the left edge is 800 - 6 - 150 = 644. A legend wider
    // than the picture starts at 0 rather than at a negative place.
    figure.legendLeft = left ? Margin : std::max(0, width - Margin - box.width);
    figure.legendTop = top ? Margin : std::max(0, height - Margin - box.height);
    return true;
}

namespace {

// The generator takes a whole-number resolution, so the size it states is near the one asked
// for (170.127 mm for 170); the drawing's own width and height attributes are set exactly.
void StateSvgSize(QByteArray& bytes, double widthMm, double heightMm)
{
    const qsizetype svg = bytes.indexOf("<svg");
    const qsizetype end = svg < 0 ? -1 : bytes.indexOf('>', svg);
    if (end < 0)
        return;
    QByteArray head = bytes.mid(svg, end - svg);
    auto set = [&head](const char* name, double mm) {
        // The key begins with the space passed in the name, so it cannot match the tail of a
        // longer attribute such as "stroke-width".
        const QByteArray key = QByteArray(name) + "=\"";
        const qsizetype at = head.indexOf(key);
        const qsizetype close = at < 0 ? -1 : head.indexOf('"', at + key.size());
        if (close >= 0)
            head.replace(at + key.size(), close - at - key.size(), QByteArray::number(mm, 'f', 3) + "mm");
    };
    set(" width", widthMm);
    set(" height", heightMm);
    // The new head may differ in length, so the old length, end - svg, decides how much is
    // replaced. The closing ">" is not part of it.
    bytes.replace(svg, end - svg, head);
}

}  // namespace

void PaintFigureOn(QPaintDevice& device, const QRect& target, TNetwork_Diagramm& diagram, int width, int height,
                   const DiagramDisplayOptions& display)
{
    Canvas canvas(device, width, height, target);
    PaintFigure(canvas, diagram, width, height, display);
}

bool WriteFigure(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& display,
                 const std::string& fileName, DiagramPictureFormat format, const FigureExportSettings& settings,
                 const std::string& author)
{
    // Qt needs an application object before it can draw text, and the command line may arrive here
    // without one.
    EnsureGuiApplication();
    const double widthMm = std::clamp(settings.widthMm, MinFigureWidthMm, MaxFigureWidthMm);
    const double heightMm = widthMm * height / std::max(1, width);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (format == DiagramPictureFormat::Png || format == DiagramPictureFormat::Bmp) {
        FigureExportSettings s = settings;
        s.widthMm = widthMm;
        s.dpi = std::clamp(settings.dpi, MinFigureDpi, MaxFigureDpi);
        // Computed from the clamped width and resolution, so the limits also bound the bitmap's
        // size.
        const FigurePixels size = FigureBitmapSize(width, height, s);
        QImage image(size.width, size.height, QImage::Format_RGB32);
        if (image.isNull()) {
            ShowMessage("Unknown error: a picture of " + std::to_string(size.width) + " x " +
                        std::to_string(size.height) + " pixels is too large.");
            return false;
        }
        image.fill(Qt::white);
        // The file states its resolution in dots per metre: 300 dpi becomes 11811, from which
        // programs derive the physical width.
        const int dotsPerMeter = static_cast<int>(std::lround(s.dpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        // At the screen's own size the bitmap is the screen's pixels; larger ones are painted
        // again at their size (the vector path), not stretched.
        if (size.width == width && size.height == height) {
            Canvas canvas(image);
            PaintFigure(canvas, diagram, width, height, display);
        } else {
            PaintFigureOn(static_cast<QPaintDevice&>(image), QRect(0, 0, size.width, size.height), diagram, width,
                          height, display);
        }
        // A failed encoding may leave part of a picture in the buffer; emptying it keeps that part
        // from being passed on as a picture.
        if (!image.save(&buffer, format == DiagramPictureFormat::Png ? "PNG" : "BMP"))
            bytes.clear();
    } else if (format == DiagramPictureFormat::Pdf) {
        QPdfWriter pdf(&buffer);
        pdf.setCreator("Tessara");
        pdf.setTitle(QString::fromLocal8Bit(fileName.c_str()));
        if (!author.empty())
            SetPdfAuthor(pdf, author);
        pdf.setResolution(1200);
        // ExactMatch keeps Qt from replacing the size with a similar standard page. With no
        // margins, the paint area read below is the whole page, and it depends on the resolution
        // set just before.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter, QString(),
                                                QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        const QRect area = pdf.pageLayout().paintRectPixels(pdf.resolution());
        PaintFigureOn(pdf, QRect(0, 0, area.width(), area.height()), diagram, width, height, display);
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(QSize(width, height));
        svg.setViewBox(QRect(0, 0, width, height));
        // The generator states the drawing's size in millimetres from its size and resolution.
        svg.setResolution(std::max(1, static_cast<int>(std::lround(width * 25.4 / widthMm))));
        svg.setTitle(QString::fromLocal8Bit(fileName.c_str()));
        svg.setDescription("Network diagram drawn by Tessara");
        PaintFigureOn(svg, QRect(0, 0, width, height), diagram, width, height, display);
    }
    buffer.close();
    // Done after the buffer is closed, since it changes the byte array the buffer was writing to.
    if (format == DiagramPictureFormat::Svg)
        StateSvgSize(bytes, widthMm, heightMm);
    return CommitPicture(bytes, true, fileName);
}
