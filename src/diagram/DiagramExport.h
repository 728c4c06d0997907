#pragma once
// Pictures of a diagram: an image painted through the Canvas, and the same painting written
// as a PNG or BMP bitmap, a vector PDF page or an SVG drawing.
#include <functional>
#include <string>

#include "diagram/Dia_File.h"

class Canvas;
class QImage;

// Paints a picture on a canvas of the size it was made for.
using CanvasPainting = std::function<void(Canvas&)>;

enum class DiagramPictureFormat { Png, Bmp, Pdf, Svg };

// The format for a file name's extension (case-insensitive); false for any other extension.
bool DiagramPictureFormatFor(const std::string& fileName, DiagramPictureFormat& format);

// Runs `paint` on a new white width x height image.
QImage PaintCanvasImage(int width, int height, const CanvasPainting& paint);

// Writes what `paint` draws on a width x height canvas as a picture, with the same formats and
// rules as WriteDiagramPicture below; `description` goes into an SVG drawing.
bool WriteCanvasPicture(int width, int height, const CanvasPainting& paint, const std::string& fileName,
                        DiagramPictureFormat format, const std::string& description);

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
