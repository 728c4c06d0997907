#include "diagram/Canvas.h"

#include <cctype>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>
#include <cmath>
#include <cstdio>

namespace {

QString latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Points to pixels on a 96 dpi canvas, rounded as the window system's MulDiv does
// (half away from zero).
int pointsToPixels(int points)
{
    return static_cast<int>(std::floor(points * 96.0 / 72.0 + 0.5));
}

}  // namespace

uint32_t Canvas::ToRgb(TColor color)
{
    const uint32_t c = static_cast<uint32_t>(color);
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

TColor Canvas::FromRgb(uint32_t rgb)
{
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

Canvas::Canvas(QImage& image)
    : image_(&image), painter_(std::make_unique<QPainter>())
{
    EnsureGuiApplication();
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    width_ = image.width();
    height_ = image.height();
    painter_->begin(&image);
    SetAntialiasing(false);
    applyPen();
    applyBrush();
}

Canvas::Canvas(QPaintDevice& device, int width, int height, const QRect& target)
    : painter_(std::make_unique<QPainter>()), width_(width), height_(height)
{
    EnsureGuiApplication();
    painter_->begin(&device);
    if (width > 0 && height > 0 && target.width() > 0 && target.height() > 0) {
        const double scale = std::min(static_cast<double>(target.width()) / width,
                                      static_cast<double>(target.height()) / height);
        const double offsetX = target.x() + (target.width() - scale * width) / 2.0;
        const double offsetY = target.y() + (target.height() - scale * height) / 2.0;
        QTransform transform;
        transform.translate(offsetX, offsetY);
        transform.scale(scale, scale);
        painter_->setTransform(transform);
        painter_->setClipRect(QRect(0, 0, width, height));
    }
    SetAntialiasing(true);
    applyPen();
    applyBrush();
}

void Canvas::ResizeImage(int width, int height)
{
    if (!image_ || width < 1 || height < 1)
        return;
    const bool antialias = antialias_;
    painter_->end();
    *image_ = QImage(width, height, QImage::Format_RGB32);
    image_->fill(Qt::white);
    width_ = width;
    height_ = height;
    painter_->begin(image_);
    antialias_ = !antialias;  // so that the hints are set again on the new painting
    SetAntialiasing(antialias);
    applyPen();
    applyBrush();
}

Canvas::~Canvas()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

void Canvas::SetAntialiasing(bool on)
{
    if (on != antialias_) {
        font_.reset();
        metrics_.reset();
        widths_.clear();
    }
    antialias_ = on;
    painter_->setRenderHint(QPainter::Antialiasing, on);
    painter_->setRenderHint(QPainter::TextAntialiasing, on);
}

void Canvas::applyPen()
{
    if (penStyle_ == PenClear) {
        painter_->setPen(Qt::NoPen);
        return;
    }
    // A width of 0 or 1 is the thinnest line; a cosmetic pen with flat caps leaves out the
    // last pixel of a line as window canvases do.
    QPen pen(QColor::fromRgb(ToRgb(penColor_)));
    if (penWidth_ <= 1) {
        pen.setWidth(0);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(penWidth_);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    switch (penStyle_) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    painter_->setPen(pen);
}

void Canvas::applyBrush()
{
    const QColor color = QColor::fromRgb(ToRgb(brushColor_));
    switch (brushStyle_) {
    case BrushClear: painter_->setBrush(Qt::NoBrush); break;
    case 2: painter_->setBrush(QBrush(color, Qt::HorPattern)); break;
    case 3: painter_->setBrush(QBrush(color, Qt::VerPattern)); break;
    case 4: painter_->setBrush(QBrush(color, Qt::FDiagPattern)); break;
    case 5: painter_->setBrush(QBrush(color, Qt::BDiagPattern)); break;
    case 6: painter_->setBrush(QBrush(color, Qt::CrossPattern)); break;
    case 7: painter_->setBrush(QBrush(color, Qt::DiagCrossPattern)); break;
    default: painter_->setBrush(QBrush(color, Qt::SolidPattern)); break;
    }
    painter_->setBackgroundMode(Qt::TransparentMode);
}

void Canvas::SetPen(TColor color, int width, uint8_t style)
{
    penColor_ = color;
    penWidth_ = width;
    penStyle_ = style;
    applyPen();
}

void Canvas::SetPenColor(TColor color) { SetPen(color, penWidth_, penStyle_); }
void Canvas::SetPenWidth(int width) { SetPen(penColor_, width, penStyle_); }
void Canvas::SetPenStyle(uint8_t style) { SetPen(penColor_, penWidth_, style); }

void Canvas::SetBrush(TColor color, uint8_t style)
{
    brushColor_ = color;
    brushStyle_ = style;
    applyBrush();
}

void Canvas::SetBrushColor(TColor color) { SetBrush(color, brushStyle_); }
void Canvas::SetBrushStyle(uint8_t style) { SetBrush(brushColor_, style); }

void Canvas::SetFont(const std::string& name, int size, uint8_t style, TColor color)
{
    if (name != fontName_ || size != fontSize_ || style != fontStyle_) {
        font_.reset();
        metrics_.reset();
        widths_.clear();
    }
    fontName_ = name;
    fontSize_ = size;
    fontStyle_ = style;
    fontColor_ = color;
}

QFont Canvas::makeFont() const
{
    QFont font(latin1(fontName_));
    font.setPixelSize(std::max(1, pointsToPixels(fontSize_ > 0 ? fontSize_ : 8)));
    font.setBold(fontStyle_ & FontBold);
    font.setItalic(fontStyle_ & FontItalic);
    font.setUnderline(fontStyle_ & FontUnderline);
    font.setStrikeOut(fontStyle_ & FontStrikeOut);
    if (!antialias_)
        font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

const QFont& Canvas::currentFont() const
{
    if (!font_)
        font_ = std::make_unique<QFont>(makeFont());
    return *font_;
}

const QFontMetrics& Canvas::currentMetrics() const
{
    if (!metrics_)
        metrics_ = std::make_unique<QFontMetrics>(currentFont());
    return *metrics_;
}

// Figures: with a visible pen the outline runs along the inside of the box (x1..x2-1);
// without one the fill leaves out the last row and column, as window canvases do.
static QRect figureRect(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                 QSize(std::abs(x2 - x1) - 1, std::abs(y2 - y1) - 1));
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (std::abs(x2 - x1) < 1 || std::abs(y2 - y1) < 1)
        return;
    painter_->drawRect(figureRect(x1, y1, x2, y2));
}

void Canvas::MoveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void Canvas::LineTo(int x, int y)
{
    if (x != penX_ || y != penY_)
        painter_->drawLine(QPoint(penX_, penY_), QPoint(x, y));
    penX_ = x;
    penY_ = y;
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (std::abs(x2 - x1) < 1 || std::abs(y2 - y1) < 1)
        return;
    painter_->drawEllipse(figureRect(x1, y1, x2, y2));
}

void Canvas::PieSector(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (std::abs(x2 - x1) < 1 || std::abs(y2 - y1) < 1)
        return;
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    const double pi = std::acos(-1.0);
    // Screen y grows downwards; counter-clockwise on the screen is a growing mathematical angle.
    double start = std::atan2(-(y3 - cy), x3 - cx) * 180.0 / pi;
    double end = std::atan2(-(y4 - cy), x4 - cx) * 180.0 / pi;
    double span = end - start;
    while (span <= 1e-9)
        span += 360.0;
    // Radials that coincide give the whole ellipse, as on window canvases.
    if (span > 360.0 - 1e-9)
        span = 360.0;
    const int start16 = static_cast<int>(std::lround(start * 16.0));
    const int span16 = static_cast<int>(std::lround(span * 16.0));
    painter_->drawPie(figureRect(x1, y1, x2, y2), start16, span16);
}

const char* const Canvas::GroupMarkerFamily = "tessara-group-marker";

namespace {

std::string xmlId(const std::string& id)
{
    std::string out;
    for (char c : id) {
        if (c == ' ')
            continue;  // the blanks of fixed-width names
        const bool keep = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
        out.push_back(keep ? c : '_');
    }
    if (out.empty() || !(std::isalpha(static_cast<unsigned char>(out[0])) || out[0] == '_'))
        out = "n" + out;
    return out;
}

// A marker: an invisible text in the marker family, whose state group the SVG writer finds.
void drawMarker(QPainter& painter, const std::string& text)
{
    painter.save();
    QFont font(QString::fromLatin1(Canvas::GroupMarkerFamily));
    font.setPixelSize(1);
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 0));
    painter.drawText(QPointF(0, 0), QString::fromLatin1(text.c_str()));
    painter.restore();
}

}  // namespace

void Canvas::BeginGroup(const std::string& id, const char* kind, int mutations)
{
    if (!groups_)
        return;
    drawMarker(*painter_, "begin " + xmlId(id) + " " + kind + " " + std::to_string(mutations));
}

void Canvas::EndGroup()
{
    if (groups_)
        drawMarker(*painter_, "end");
}

void Canvas::TextOut(int x, int y, const std::string& text)
{
    if (text.empty())
        return;
    const QFont& font = currentFont();
    const QFontMetrics& metrics = currentMetrics();
    const QString s = latin1(text);
    if (brushStyle_ != BrushClear)
        painter_->fillRect(QRect(x, y, TextWidth(text), metrics.height()),
                           QColor::fromRgb(ToRgb(brushColor_)));
    painter_->save();
    painter_->setFont(font);
    painter_->setPen(QColor::fromRgb(ToRgb(fontColor_)));
    painter_->drawText(QPoint(x, y + metrics.ascent()), s);
    painter_->restore();
}

int Canvas::TextWidth(const std::string& text) const
{
    // Labels repeat (mutated positions, node names on every redraw): measuring a text means
    // shaping it, which is most of what a redraw costs.
    auto it = widths_.find(text);
    if (it != widths_.end())
        return it->second;
    const int width = currentMetrics().horizontalAdvance(latin1(text));
    if (widths_.size() > 100000)
        widths_.clear();
    widths_.emplace(text, width);
    return width;
}

int Canvas::TextHeight(const std::string&) const
{
    return currentMetrics().height();
}

TColor Canvas::Pixel(int x, int y) const
{
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return -1;
    const QImage& image = *image_;
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    return FromRgb(line[x]);
}

void Canvas::SetPixel(int x, int y, TColor color)
{
    if (!image_ || x < 0 || y < 0 || x >= image_->width() || y >= image_->height())
        return;
    painter_->save();
    painter_->setPen(QColor::fromRgb(ToRgb(color)));
    painter_->drawPoint(x, y);
    painter_->restore();
}

void Canvas::Refresh()
{
    if (onRefresh)
        onRefresh();
}

namespace {
QGuiApplication* createdApplication = nullptr;
QtMessageHandler qtHandlerBefore = nullptr;

void dropQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    if (qtHandlerBefore)
        qtHandlerBefore(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}
}  // namespace

void EnsureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tessara";
    static char* argv[] = {name, nullptr};
    // Lives until ReleaseGuiApplication or the end of the process, like the application
    // object of a GUI program.
    qtHandlerBefore = qInstallMessageHandler(dropQtNotes);
    createdApplication = new QGuiApplication(argc, argv);
}

void ReleaseGuiApplication()
{
    if (!createdApplication)
        return;
    delete createdApplication;
    createdApplication = nullptr;
    qInstallMessageHandler(qtHandlerBefore);
    qtHandlerBefore = nullptr;
}
