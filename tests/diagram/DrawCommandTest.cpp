#include <gtest/gtest.h>

#include <QImage>
#include <QSvgRenderer>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"

namespace {

CommandResult Draw(const std::string& arguments) { return RunCommand(CliPath() + " draw " + arguments); }

TColor PixelOf(const QImage& image, int x, int y) { return Canvas::FromRgb(image.pixel(x, y) & 0xFFFFFF); }

}  // namespace

TEST(DrawCommand, PaintsTheUnformattedDiagramWithTheDefaultStyles)
{
    TempDir dir;
    const std::string png = dir.file("small.png");
    // Painted as the drawing form does, pixel for pixel.
    const CommandResult r = Draw(FixturePath("diagram/small.dia") + " -o " + png + " --names --mutations --plain");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, png + "\n");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png)));
    EXPECT_EQ(image.width(), 777);
    EXPECT_EQ(image.height(), 553);
    EXPECT_EQ(PixelOf(image, 300, 200), ColorYellow);  // taxon 1 at its stored position
    EXPECT_EQ(PixelOf(image, 450, 350), ColorRed);     // the median vector
    EXPECT_EQ(PixelOf(image, 450, 275), ColorGrey);    // link 2 - mv 1
    EXPECT_EQ(PixelOf(image, 100, 100), ColorWhite);
    EXPECT_EQ(PixelOf(image, 776, 300), ColorBlack);   // frame

    // A smaller image clips the diagram at its right edge.
    const CommandResult small = Draw(FixturePath("diagram/small.dia") + " -o " + dir.file("clip.bmp") + " --size 500x400 --plain");
    ASSERT_EQ(small.status, 0) << small.err;
    ASSERT_TRUE(image.load(QString::fromStdString(dir.file("clip.bmp"))));
    EXPECT_EQ(image.width(), 500);
    EXPECT_EQ(PixelOf(image, 497, 350), ColorGrey);  // link mv 1 - 4 runs out of the picture
}

TEST(DrawCommand, WritesVectorPdfSvgAndFormattedFiles)
{
    platform::Recorder rec;
    TempDir dir;
    const std::string styled = FixturePath("diagram/styled.fdi");
    CommandResult r = Draw(styled + " -o " + dir.file("s.pdf"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string pdf = ReadFileBytes(dir.file("s.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos);  // drawn as vectors, not as a bitmap

    r = Draw(FixturePath("diagram/small.dia") + " -o " + dir.file("d.svg"));
    ASSERT_EQ(r.status, 0) << r.err;
    EnsureGuiApplication();
    QSvgRenderer svg(QString::fromStdString(dir.file("d.svg")));
    EXPECT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 777, 553));
    // Hatched slices become SVG fill patterns.
    r = Draw(styled + " -o " + dir.file("s.svg"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFileBytes(dir.file("s.svg")).find("<pattern id="), std::string::npos);

    // Rewriting keeps the display options of the file unless overridden.
    r = Draw(styled + " -o " + dir.file("s.fdi") + " --no-names --max-radius 12");
    ASSERT_EQ(r.status, 0) << r.err;
    TNetwork_Diagramm d;
    DiagramDisplayOptions o;
    ASSERT_TRUE(d.LoadFormatted(dir.file("s.fdi"), o));
    EXPECT_FALSE(o.showNames);
    EXPECT_TRUE(o.proportional);
    EXPECT_EQ(o.maxRadius, 12);
    EXPECT_EQ(o.medianRadius, 5);
    EXPECT_EQ(d.TaxonCount(), 5);
    ASSERT_EQ(d.Taxon(1).Pies.size(), 3u);
}

TEST(DrawCommand, RefusesWhatItCannotDo)
{
    TempDir dir;
    const std::string small = FixturePath("diagram/small.dia");
    struct Case { std::string arguments; int status; std::string message; };
    WriteFileBytes(dir.file("kept.png"), "old");
    WriteFileBytes(dir.file("broken.dia"), "\r\n   1   1\r\n");
    const Case cases[] = {
        {small + " -o " + dir.file("x.jpg"), 2, "must end in .png, .bmp, .pdf, .svg, .fdi, .graphml or .gml"},
        {dir.file("x.txt"), 2, "must end in .out, .sto, .dia or .fdi"},
        {small + " --size 20", 2, "--size"},
        {small + " --min-radius -3", 2, "--min-radius"},
        {dir.file("none.dia"), 1, "does not exist"},
        {small + " -o " + dir.file("kept.png"), 1, "give --yes to replace it"},
        {dir.file("broken.dia") + " -o " + dir.file("b.png"), 1,
         "The diagram file is corrupted. Frequencies are missing."},
        {small + " --mutations=all", 2, "--mutations takes positions, count or ticks"},
        {small + " -o " + dir.file("t.png") + " --traits " + dir.file("none.csv"), 1,
         "The traits file \"" + dir.file("none.csv") + "\" cannot be opened."},
        {small + " -o " + dir.file("t.png") + " --traits " + dir.file("broken.dia"), 1,
         "cannot be used: line 2: the header needs a name column"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Draw(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFileBytes(dir.file("kept.png")), "old");
    EXPECT_FALSE(FileExists(dir.file("b.png")));
    EXPECT_FALSE(FileExists(dir.file("t.png")));
    EXPECT_EQ(Draw(small + " -o " + dir.file("kept.png") + " --yes").status, 0);
    EXPECT_NE(ReadFileBytes(dir.file("kept.png")), "old");
}

TEST(DrawCommand, TraitsMakePiesWithALegendBesideTheNetwork)
{
    TempDir dir;
    WriteFileBytes(dir.file("t.csv"), "name,East,North\nOslo_1,3,0\nOslo_2,0,2\nTromso,1,1\nVisby,1,0\n");
    const std::string network = FixturePath("layout/small_network.out");
    CommandResult r = Draw(network + " -o " + dir.file("n.png") + " --traits " + dir.file("t.csv") +
                           " --mutations ticks");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("1 name of the traits file is not in the diagram: Visby."), std::string::npos) << r.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(dir.file("n.png"))));
    // The legend stands at the right edge, the network left of it.
    const TColor east = TraitGroupStyle(0).Color;
    int eastLeft = 0, eastRight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (PixelOf(image, x, y) == east)
                ++(x < image.width() * 3 / 4 ? eastLeft : eastRight);
    EXPECT_GT(eastLeft, 50);   // Oslo_1's slice
    EXPECT_GT(eastRight, 50);  // its swatch

    // The formatted diagram keeps the slices and the legend's scheme.
    r = Draw(network + " -o " + dir.file("n.fdi") + " --traits " + dir.file("t.csv"));
    ASSERT_EQ(r.status, 0) << r.err;
    TNetwork_Diagramm d;
    DiagramDisplayOptions o;
    ASSERT_TRUE(d.LoadFormatted(dir.file("n.fdi"), o));
    const int oslo = d.FindTaxon("Oslo_1");
    ASSERT_GT(oslo, 0);
    ASSERT_EQ(d.Taxon(oslo).Pies.size(), 2u);
    EXPECT_EQ(d.Taxon(oslo).Pies[0].Color, east);
    EXPECT_EQ(d.Taxon(oslo).Pies[1].Frequency, 2);
    ASSERT_NE(TraitsScheme(d), nullptr);
}

// A figure for a journal: type in points at the print width, a PDF page of that width, and an
// SVG drawing whose nodes, links, names and mutations are groups with ids, with no trace of the
// markers that make them.
TEST(DrawCommand, FigureHasPrintSizesAndEditableGroups)
{
    TempDir dir;
    const std::string data = dir.file("flu.rdf");
    WriteFileBytes(data, ReadFileBytes(DataPath("real/usflu_H3N2_HA.rdf")));
    ASSERT_EQ(RunCommand(CliPath() + " mj " + data + " -o " + dir.file("flu.out")).status, 0);
    const std::string svgFile = dir.file("flu.svg");
    CommandResult r = Draw(dir.file("flu.out") + " -o " + svgFile + " --size 1600x1200");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = ReadFileBytes(svgFile);
    EXPECT_NE(svg.find("<svg width=\"174.00mm\" height=\"130.50mm\""), std::string::npos);
    EXPECT_EQ(svg.find(Canvas::GroupMarkerFamily), std::string::npos);
    EXPECT_NE(svg.find("data-kind=\"node\""), std::string::npos);
    EXPECT_NE(svg.find("<g id=\"link-"), std::string::npos);
    EXPECT_NE(svg.find("data-kind=\"mutations\" data-mutations=\""), std::string::npos);
    // Names are 7 pt on the page: font-size in drawing units of 1600 to 174 mm.
    const size_t name = svg.find("data-kind=\"name\"");
    ASSERT_NE(name, std::string::npos);
    const size_t size = svg.find("font-size=\"", svg.find("<text", name));
    const double units = std::stod(svg.substr(size + 11));
    EXPECT_NEAR(units * 174 / 1600 / 25.4 * 72, 7, 0.3);
    QSvgRenderer renderer(QString::fromStdString(svgFile));
    EXPECT_TRUE(renderer.isValid());

    // Half the width on paper: the same picture's names are twice as many drawing units.
    r = Draw(dir.file("flu.out") + " -o " + dir.file("half.svg") + " --size 1600x1200 --width-mm 87 --font-size 8");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string half = ReadFileBytes(dir.file("half.svg"));
    const size_t halfName = half.find("data-kind=\"name\"");
    ASSERT_NE(halfName, std::string::npos);
    const double halfUnits = std::stod(half.substr(half.find("font-size=\"", half.find("<text", halfName)) + 11));
    EXPECT_NEAR(halfUnits * 87 / 1600 / 25.4 * 72, 8, 0.3);

    // The PDF page is the figure's size: 174 mm are 493 points.
    r = Draw(dir.file("flu.out") + " -o " + dir.file("flu.pdf"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string pdf = ReadFileBytes(dir.file("flu.pdf"));
    EXPECT_NE(pdf.find("/MediaBox [0 0 493"), std::string::npos) << pdf.substr(0, 2000);

    for (const char* wrong : {"--width-mm 5", "--font-size 0", "--width-mm x"})
        EXPECT_EQ(Draw(dir.file("flu.out") + " -o " + dir.file("w.svg") + " " + wrong).status, 2) << wrong;
}

TEST(DrawCommand, StyleOptionsColourTheGroupsAndPlaceAndTitleTheLegend)
{
    TempDir dir;
    WriteFileBytes(dir.file("t.csv"), "name,East,North\nOslo_1,3,0\nOslo_2,0,2\nTromso,1,1\n");
    const std::string base = FixturePath("layout/small_network.out") + " --traits " + dir.file("t.csv");
    auto count = [](const QImage& image, TColor colour, QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += PixelOf(image, x, y) == colour;
        return n;
    };
    // North from the greyscale palette, then East given its own colour: slices and swatches.
    CommandResult r = Draw(base + " -o " + dir.file("s.png") + " --palette greyscale --colour East=#AA0011 " +
                           "--legend-position top-left --legend-title Region");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(dir.file("s.png"))));
    const TColor east = 0x1100AA, north = 0xD0D0D0;  // red in the low byte
    const QRect legend(0, 0, 120, 90), rest(200, 0, image.width() - 201, image.height() - 1);
    EXPECT_GT(count(image, east, legend), 50);  // the swatch, at the top left
    EXPECT_GT(count(image, north, legend), 50);
    EXPECT_GT(count(image, east, rest), 50);    // Oslo_1's slice
    EXPECT_EQ(count(image, TraitGroupStyle(0).Color, QRect(0, 0, image.width(), image.height())), 0);
    // The legend's frame, 6 pixels from the corner (smoothed), and white before it.
    EXPECT_NE(PixelOf(image, 6, 6), ColorWhite);
    EXPECT_EQ(PixelOf(image, 4, 4), ColorWhite);
    r = Draw(base + " -o " + dir.file("s.svg") + " --legend-title Region --legend-position 300,20");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadFileBytes(dir.file("s.svg")).find(">Region<"), std::string::npos);

    // Refused: an unknown palette, a colour that is none, a place that is none (usage, 2); a
    // group the table does not have, colours without traits (1), each with what went wrong.
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    } cases[] = {
        {base + " --palette rainbow", 2, "--palette takes okabe-ito"},
        {base + " --colour East=red", 2, "--colour needs GROUP=#RRGGBB, not \"East=red\""},
        {base + " --colour =#112233", 2, "--colour needs GROUP=#RRGGBB"},
        {base + " --legend-position middle", 2, "--legend-position takes"},
        {base + " --colour West=#112233", 1, "no trait group \"West\" (the groups are East, North, no trait)"},
        {FixturePath("layout/small_network.out") + " --palette set2", 1, "no trait groups to colour"},
    };
    for (const Case& c : cases) {
        const std::string out = dir.file("refused.png");
        r = Draw(c.arguments + " -o " + out);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(out)) << c.arguments;
    }
}
