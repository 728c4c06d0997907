#include <gtest/gtest.h>

#include <QFontInfo>
#include <QImage>

#include "diagram/Canvas.h"

namespace {

struct Blank {
    QImage image{60, 40, QImage::Format_RGB32};
    std::unique_ptr<Canvas> canvas;
    Blank()
    {
        image.fill(Qt::white);
        canvas = std::make_unique<Canvas>(image);
    }
};

}  // namespace

TEST(Canvas, FiguresCoverTheirBoxWithoutItsLastRowAndColumn)
{
    Blank b;
    Canvas& c = *b.canvas;
    c.SetPen(ColorBlue, 1, 0);
    c.SetBrush(ColorRed, 0);
    c.Rectangle(10, 10, 20, 15);
    EXPECT_EQ(c.Pixel(10, 10), ColorBlue);  // outline on the first row and column
    EXPECT_EQ(c.Pixel(19, 14), ColorBlue);  // and on the last ones inside the box
    EXPECT_EQ(c.Pixel(20, 12), ColorWhite);
    EXPECT_EQ(c.Pixel(15, 15), ColorWhite);
    EXPECT_EQ(c.Pixel(15, 12), ColorRed);

    c.MoveTo(30, 5);
    c.LineTo(40, 5);  // the end point itself is left out
    EXPECT_EQ(c.Pixel(30, 5), ColorBlue);
    EXPECT_EQ(c.Pixel(39, 5), ColorBlue);
    EXPECT_EQ(c.Pixel(40, 5), ColorWhite);

    c.SetPen(ColorBlack, 1, PenClear);
    c.SetBrush(0x00FF00, 0);
    c.Ellipse(30, 20, 50, 40);
    EXPECT_EQ(c.Pixel(40, 30), 0x00FF00);
    EXPECT_EQ(c.Pixel(30, 20), ColorWhite);  // corner of the box
    EXPECT_EQ(c.Pixel(0, 0), ColorWhite);
    EXPECT_EQ(c.Pixel(60, 0), -1);           // outside the image
}

TEST(Canvas, PieSectorsRunCounterClockwise)
{
    struct Case { int x3, y3, x4, y4; std::vector<std::pair<int, int>> in, out; };
    // Box (10,0)..(50,40): centre (30,20). Points right (50,20), up (30,0), left (10,20), down (30,40).
    const Case cases[] = {
        {50, 20, 30, 0, {{38, 12}}, {{22, 12}, {22, 28}, {38, 28}}},                 // right to up: one quarter
        {30, 0, 50, 20, {{22, 12}, {22, 28}, {38, 28}}, {{38, 12}}},                 // up to right: three quarters
        {50, 20, 50, 20, {{38, 12}, {22, 12}, {22, 28}, {38, 28}}, {}},              // same radial: whole ellipse
        {50, 20, 10, 20, {{38, 12}, {22, 12}}, {{22, 28}, {38, 28}}},                // upper half
    };
    for (const auto& c : cases) {
        Blank b;
        b.canvas->SetPen(ColorRed, 1, 0);
        b.canvas->SetBrush(ColorRed, 0);
        b.canvas->PieSector(10, 0, 50, 40, c.x3, c.y3, c.x4, c.y4);
        for (auto [x, y] : c.in)
            EXPECT_EQ(b.canvas->Pixel(x, y), ColorRed) << c.x3 << "," << c.y3 << " to " << c.x4 << "," << c.y4;
        for (auto [x, y] : c.out)
            EXPECT_EQ(b.canvas->Pixel(x, y), ColorWhite) << c.x3 << "," << c.y3 << " to " << c.x4 << "," << c.y4;
    }
}

TEST(Canvas, TextAndFonts)
{
    Blank b;
    Canvas& c = *b.canvas;
    c.SetFont("Arial", 6, 0, ColorBlue);
    const int h6 = c.TextHeight("A"), w6 = c.TextWidth("Sample");
    c.SetFont("Arial", 12, FontBold, ColorBlue);
    EXPECT_GT(c.TextHeight("A"), h6);
    EXPECT_GT(c.TextWidth("Sample"), 2 * w6 - 2);
    EXPECT_EQ(c.TextWidth(""), 0);
    // A clear brush leaves the background; text is painted from its cell's top left.
    c.SetBrush(ColorWhite, BrushClear);
    c.TextOut(5, 5, "MM");
    int blue = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 60; ++x)
            blue += c.Pixel(x, y) == ColorBlue;
    EXPECT_EQ(blue, 0);
    for (int y = 5; y < 5 + c.TextHeight("MM"); ++y)
        for (int x = 5; x < 5 + c.TextWidth("MM"); ++x)
            blue += c.Pixel(x, y) == ColorBlue;
    EXPECT_GT(blue, 10);
    // "Arial" is served by its metric-compatible face from the installed fonts.
    EXPECT_EQ(QFontInfo(QFont("Arial")).family(), "Liberation Sans");
}

namespace {

// The application object made for the canvases goes away with the tests, so that its font
// machinery is released before the leak checks of sanitizer builds run.
class ReleaseGuiApplicationAtEnd : public ::testing::Environment {
public:
    void TearDown() override { ReleaseGuiApplication(); }
};
::testing::Environment* const releaseAtEnd = ::testing::AddGlobalTestEnvironment(new ReleaseGuiApplicationAtEnd);

}  // namespace
