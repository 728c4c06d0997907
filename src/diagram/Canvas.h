#pragma once
// A drawing canvas with the integer-pixel primitives the diagram is painted with: pen, brush,
// font, rectangle, move-to/line-to, ellipse, pie sector, text out, text extents, pixel read.
//
// Figures take a bounding box (x1, y1)..(x2, y2) whose right and bottom edges are exclusive,
// as window canvases do: Ellipse(0, 0, 10, 10) covers pixels 0..9. A pie sector runs counter-
// clockwise (on the screen) from the radial through (x3, y3) to the radial through (x4, y4).
// Text is placed by the top left corner of its cell. Font sizes are points on a 96 dpi
// canvas (size 6 is 8 pixels high).
//
// The same calls paint onto an image (with pixel reads, used by the layout's collision tests),
// a PDF page or an SVG drawing (vectors): on those, the logical width x height area is mapped
// onto the page, keeping its proportions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "diagram/Dia_File.h"

class QImage;
class QPainter;
class QPaintDevice;
class QRect;
class QFont;
class QFontMetrics;

class Canvas {
public:
    // Paints on `image` (which must outlive the canvas). The image is converted to 32-bit RGB
    // when it has another format.
    explicit Canvas(QImage& image);
    // Paints on a vector device; the logical area width x height is fitted into `target`
    // (device coordinates), centred, proportions kept.
    Canvas(QPaintDevice& device, int width, int height, const QRect& target);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // A canvas on an image: gives the image a new size (white) and goes on painting on it,
    // pen, brush and font kept. The drawing form's image grows with its window this way, while
    // whatever holds the image or this canvas keeps holding them.
    void ResizeImage(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Pen: colour, width in pixels, pen-style code 0..5 (0 solid, 1 dash, 2 dot, 3 dash-dot,
    // 4 dash-dot-dot, 5 clear). Unknown codes draw solid.
    void SetPen(TColor color, int width, uint8_t style);
    void SetPenColor(TColor color);
    void SetPenWidth(int width);
    void SetPenStyle(uint8_t style);
    // Brush: colour and brush-style code 0..7 (0 solid, 1 clear, 2 horizontal, 3 vertical,
    // 4 forward diagonal, 5 backward diagonal, 6 cross, 7 diagonal cross). Hatch lines are
    // painted in the brush colour over a transparent background.
    void SetBrush(TColor color, uint8_t style);
    void SetBrushColor(TColor color);
    void SetBrushStyle(uint8_t style);
    // Font: family name ("Arial"), size in points, font-style bits (1 bold, 2 italic,
    // 4 underline, 8 strike-out), colour. A size of 0 or less takes 8 points.
    void SetFont(const std::string& name, int size, uint8_t style, TColor color);

    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);
    void PieSector(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    // Text with its cell's top left at (x, y); the cell is filled with the brush colour
    // unless the brush is clear.
    void TextOut(int x, int y, const std::string& text);
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    // Groups of figures (a node, a link, a label) that a vector drawing keeps as one element
    // with an id, so that they can be moved or restyled in a drawing program. Only a canvas
    // with EnableGroups (the SVG drawing) records them; elsewhere these do nothing. `id` is
    // made fit for XML (letters, digits, "-", "_", "."), `kind` becomes the class and
    // `mutations` (when not negative) the attribute data-mutations.
    void EnableGroups() { groups_ = true; }
    void BeginGroup(const std::string& id, const char* kind, int mutations = -1);
    void EndGroup();
    // The marker font family the SVG writer's post-processing turns into groups.
    static const char* const GroupMarkerFamily;

    // True when the canvas paints on an image (pixel reads work).
    bool HasPixels() const { return image_ != nullptr; }
    // Colour of a pixel of the image; -1 outside the image or on a vector canvas.
    TColor Pixel(int x, int y) const;
    // Sets one pixel of the image (nothing on a vector canvas).
    void SetPixel(int x, int y, TColor color);

    // Shows what was painted: runs the refresh handler (a form repaints its widget).
    void Refresh();
    std::function<void()> onRefresh;

    // Smooth (antialiased) text and figures; off by default so that painted pixels carry
    // exactly the colours they were painted with.
    void SetAntialiasing(bool on);

    QPainter& Painter() { return *painter_; }

    static uint32_t ToRgb(TColor color);
    static TColor FromRgb(uint32_t rgb);

private:
    void applyPen();
    void applyBrush();
    QFont makeFont() const;
    // The font and its metrics for the current settings, made again only when they change.
    const QFont& currentFont() const;
    const QFontMetrics& currentMetrics() const;

    QImage* image_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    int width_ = 0, height_ = 0;
    TColor penColor_ = ColorBlack;
    int penWidth_ = 1;
    uint8_t penStyle_ = 0;
    TColor brushColor_ = ColorWhite;
    uint8_t brushStyle_ = 0;
    std::string fontName_ = "Arial";
    int fontSize_ = 8;
    uint8_t fontStyle_ = 0;
    TColor fontColor_ = ColorBlack;
    bool antialias_ = false;
    bool groups_ = false;
    int penX_ = 0, penY_ = 0;
    mutable std::unordered_map<std::string, int> widths_;  // text widths in the current font
    mutable std::unique_ptr<QFont> font_;
    mutable std::unique_ptr<QFontMetrics> metrics_;
};

// Makes sure a QGuiApplication exists (fonts need one). Without a display the "offscreen"
// platform is used. Safe to call many times. An application made here belongs to a program
// without windows (the command line), whose output is its own messages only: Qt's own
// debug, information and warning lines (such as the note about XDG_RUNTIME_DIR) are dropped
// while it lives; critical and fatal ones still reach stderr.
void EnsureGuiApplication();
// Destroys the application object that EnsureGuiApplication made (none when another one was
// there already). No Canvas may be alive.
void ReleaseGuiApplication();
