#include "tools/MismatchChart.h"

#include "diagram/Canvas.h"

namespace {

void SetChartFont(Canvas& canvas)
{
    canvas.SetFont("Arial", MismatchChartFontSize, FontBold, ColorBlack);
}

}  // namespace

void PaintMismatchChart(Canvas& canvas, const MismatchChartGeometry& chart)
{
    canvas.SetPen(ColorWhite, 1, PenSolid);
    canvas.SetBrush(ColorWhite, BrushSolid);
    canvas.Rectangle(0, 0, chart.Width, chart.Height);

    canvas.SetPen(ColorBlack, 2, PenSolid);
    for (const ChartLine& line : chart.Axes) {
        canvas.MoveTo(line.x1, line.y1);
        canvas.LineTo(line.x2, line.y2);
    }
    for (const ChartLine& tick : chart.Ticks) {
        canvas.MoveTo(tick.x1, tick.y1);
        canvas.LineTo(tick.x2, tick.y2);
    }
    SetChartFont(canvas);
    canvas.SetBrush(ColorWhite, BrushSolid);
    for (const ChartText& text : chart.Texts)
        canvas.TextOut(text.x, text.y, text.text);
    for (size_t k = 0; k < chart.Bars.size(); ++k) {
        const ChartBar& bar = chart.Bars[k];
        canvas.SetBrush(ColorBlack, BrushSolid);
        canvas.Rectangle(bar.left, bar.top, bar.right, bar.bottom);
        canvas.SetBrush(ColorWhite, BrushSolid);
        if (k < chart.BarCounts.size())
            canvas.TextOut(chart.BarCounts[k].x, chart.BarCounts[k].y, chart.BarCounts[k].text);
    }
    constexpr TColor expectedColour = 0x0000D0;  // red, in the Windows byte order
    canvas.SetPen(expectedColour, 2, PenSolid);
    for (const ChartLine& line : chart.Expected) {
        canvas.MoveTo(line.x1, line.y1);
        canvas.LineTo(line.x2, line.y2);
    }
    if (!chart.ExpectedTexts.empty()) {
        canvas.SetFont("Arial", MismatchChartFontSize, FontBold, expectedColour);
        canvas.SetBrush(ColorWhite, BrushSolid);
        for (const ChartText& text : chart.ExpectedTexts)
            canvas.TextOut(text.x, text.y, text.text);
    }
    canvas.Refresh();
}

void PaintMismatchPicture(Canvas& canvas, const MismatchChartGeometry& chart)
{
    canvas.SetPen(ColorWhite, 1, PenSolid);
    canvas.SetBrush(ColorWhite, BrushSolid);
    canvas.Rectangle(0, 0, chart.Width, MismatchPictureHeight(chart.Height));
    PaintMismatchChart(canvas, chart);
    if (chart.HasMean) {
        SetChartFont(canvas);
        canvas.SetBrush(ColorWhite, BrushSolid);
        canvas.TextOut(MismatchMeanLeft, MismatchMeanTop(chart.Height), chart.MeanText);
    }
}
