#pragma once
// Paints the displays of the forward simulation (SimulationDisplays.h) on a canvas. A template over
// the canvas type, so that the engine stays free of any drawing library: the form and the command
// line instantiate it with the program's Canvas.
#include <string>

#include "tools/SimulationDisplays.h"

namespace simulation_painting {

inline const char* const kFontName = "Arial";
inline constexpr int kBrushSolid = 0;
inline constexpr int kBrushClear = 1;

// Text extents as the canvas will paint them.
template <class CanvasType>
TextMetrics MetricsOf(CanvasType& canvas)
{
    TextMetrics metrics;
    metrics.width = [&canvas](const std::string& text, int size) {
        canvas.SetFont(kFontName, size, 0, 0);
        return canvas.TextWidth(text);
    };
    metrics.height = [&canvas](const std::string& text, int size) {
        canvas.SetFont(kFontName, size, 0, 0);
        return canvas.TextHeight(text);
    };
    return metrics;
}

template <class CanvasType>
void Paint(CanvasType& canvas, const DisplayList& list)
{
    for (const DisplayItem& item : list) {
        const auto& p = item.points;
        switch (item.kind) {
        case DisplayItem::Kind::Fill:
            canvas.SetPen(item.penColor, 1, 0);
            canvas.SetBrush(item.brushColor, kBrushSolid);
            canvas.Rectangle(p[0], p[1], p[2], p[3]);
            break;
        case DisplayItem::Kind::Text:
            canvas.SetBrush(0xFFFFFF, kBrushClear);
            canvas.SetFont(kFontName, item.fontSize, 0, item.penColor);
            canvas.TextOut(p[0], p[1], item.text);
            break;
        case DisplayItem::Kind::Line:
            canvas.SetPen(item.penColor, item.penWidth, 0);
            canvas.MoveTo(p[0], p[1]);
            canvas.LineTo(p[2], p[3]);
            break;
        case DisplayItem::Kind::Polyline:
            canvas.SetPen(item.penColor, item.penWidth, 0);
            for (size_t i = 0; i + 1 < p.size(); i += 2) {
                if (i == 0)
                    canvas.MoveTo(p[i], p[i + 1]);
                else
                    canvas.LineTo(p[i], p[i + 1]);
            }
            break;
        case DisplayItem::Kind::Circle:
            canvas.SetPen(item.penColor, item.penWidth, 0);
            canvas.SetBrush(item.brushColor, kBrushSolid);
            canvas.Ellipse(p[0], p[1], p[2], p[3]);
            break;
        }
    }
}

}  // namespace simulation_painting
