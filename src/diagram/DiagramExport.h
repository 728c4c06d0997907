#pragma once
// Pictures of a diagram: an image painted through the Canvas, and the same painting written
// as a PNG or BMP bitmap, a vector PDF page or an SVG drawing.
#include <functional>
#include <string>

#include "diagram/Dia_File.h"

class Canvas;
class QByteArray;
class QImage;
class QPdfWriter;

// Paints a picture on a canvas of the size it was made for.
using CanvasPainting = std::function<void(Canvas&)>;

enum class DiagramPictureFormat { Png, Bmp, Pdf, Svg };

// The format for a file name's extension (case-insensitive); false for any other extension.
bool DiagramPictureFormatFor(const std::string& fileName, DiagramPictureFormat& format);

// Runs `paint` on a new white width x height image.
QImage PaintCanvasImage(int width, int height, const CanvasPainting& paint);

// Writes what `paint` draws on a width x height canvas as a picture, with the same formats and
// rules as WriteDiagramPicture below; `description` goes into an SVG drawing. WriteFigurePicture
// takes `widthMm`
// (a figure's print width) a PDF is one page of that width and the picture's proportions, and
// an SVG drawing states that width, so that text sizes are sizes on paper; without it a PDF is
// an A4 landscape page. An SVG drawing keeps the canvas's groups (Canvas::BeginGroup).
bool WriteCanvasPicture(int width, int height, const CanvasPainting& paint, const std::string& fileName,
                        DiagramPictureFormat format, const std::string& description);
bool WriteFigurePicture(int width, int height, const CanvasPainting& paint, const std::string& fileName,
                        DiagramPictureFormat format, const std::string& description, double widthMm);

// Writes the finished bytes of a picture through a temporary file; false after "Unknown
// error: ..." when nothing was painted (`painted` false or no bytes) or the file could not be
// written.
bool CommitPicture(const QByteArray& bytes, bool painted, const std::string& fileName);

// Writes an image as a PNG or BMP bitmap (any other format is written as BMP), through a
// temporary file; false (after "Unknown error: ...") when it could not be written.
bool WriteImagePicture(const QImage& image, const std::string& fileName, DiagramPictureFormat format);

// Paints the diagram with `Draw` on a new white width x height image.
QImage PaintDiagramImage(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& options);

// Writes the diagram as a picture. Bitmaps hold the width x height image; a PDF is one A4
// landscape page with the width x height drawing fitted into it as vectors; an SVG drawing is
// width x height units large. The file is replaced only once it is complete; false (after
// "Unknown error: ..." was shown) when it could not be written.
bool WriteDiagramPicture(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& options,
                         const std::string& fileName, DiagramPictureFormat format);

// The PDF page of the drawing form: a copy of the diagram scaled step by step until its active
// nodes fill a pageWidth x pageHeight page (in tenths of a millimetre), names, outlines, links,
// mutation labels and node sizes growing with it, and placed so that the box around its nodes
// (20 mm on the left for the names, 5 mm elsewhere) starts at the page's top left corner.
// `options` holds the form's display options and comes back with the scaled node sizes.
TNetwork_Diagramm PdfPageDiagram(const TNetwork_Diagramm& diagram, int pageWidth, int pageHeight,
                                 DiagramDisplayOptions& options);

constexpr int PdfPageWidth = 2970;   // A4 landscape, tenths of a millimetre
constexpr int PdfPageHeight = 2100;
extern const char* const PdfAuthor;

// Puts `author` into a PDF's metadata (the document's creator in its XMP packet).
void SetPdfAuthor(QPdfWriter& pdf, const std::string& author);

// Writes PdfPageDiagram's copy as a one-page A4 landscape PDF: the pageWidth x pageHeight
// drawing fills the page, painted as vectors with its texts as text; `author` goes into the
// document's metadata. Replaced only once complete; false after "Unknown error: ..." otherwise.
bool WritePdfPage(TNetwork_Diagramm& page, const DiagramDisplayOptions& options, const std::string& fileName,
                  const std::string& author);

// Writes an image as a bitmap file (".bmp"). Replaced only once complete; false after
// "Unknown error: ..." otherwise.
bool WriteBitmapFile(const QImage& image, const std::string& fileName);
