// The figure a user makes of a diagram: its hand edits and settings in the formatted diagram,
// nodes that keep their place under the tidy layout, the trait groups' colours, and pictures
// that equal the painting on the screen.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/FigureColours.h"
#include "diagram/FigurePainting.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"

namespace {

// A star of five leaves around a centre, with two trait groups on the leaves.
TNetwork_Diagramm Star()
{
    TNetwork_Diagramm d;
    d.Taxa.push_back(MakeNode("centre", 200, 150, 4));
    const char* leaves[] = {"a", "b", "c", "d", "e"};
    for (int k = 0; k < 5; ++k) {
        const double angle = k * 2 * M_PI / 5;
        d.Taxa.push_back(MakeNode(leaves[k], 200 + 80 * std::cos(angle), 150 + 80 * std::sin(angle), 2));
        d.Links.push_back(MakeLink("centre", leaves[k], {std::to_string(100 + k)}));
    }
    d.DiagramCenterX = d.ImageCenterX = 200;
    d.DiagramCenterY = d.ImageCenterY = 150;
    TraitTable table;
    table.Groups = {"North", "South"};
    for (int k = 0; k < 5; ++k)
        table.Rows.push_back({leaves[k], {k % 2 ? 0 : 2, k % 2 ? 2 : 0}, k + 2});
    table.Rows.push_back({"centre", {1, 3}, 7});
    ApplyTraits(d, table);
    return d;
}

DiagramDisplayOptions Shown()
{
    DiagramDisplayOptions o;
    o.showNames = o.showCharacters = o.proportional = true;
    o.minRadius = 6;
    return o;
}

QImage Paint(TNetwork_Diagramm& d, const DiagramDisplayOptions& o, int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    Canvas canvas(image);
    PaintFigure(canvas, d, w, h, FigureDisplayOptions(d, o));
    return image;
}

std::vector<std::string> LinesOf(const std::string& file)
{
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(file), line;
    for (char c : text) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    return lines;
}

}  // namespace

TEST(Figure, FormattedDiagramKeepsEveryFigureSettingAndReopensAsTheSamePicture)
{
    EnsureApplication();
    TempDir dir;
    TNetwork_Diagramm d = Star();
    d.Taxon(2).Pinned = true;
    d.Taxon(3).NamePlaced = true;
    d.Taxon(3).NameOffsetX = 30.25;
    d.Taxon(3).NameOffsetY = -41.5;
    d.Figure.tidied = true;
    d.Figure.breakLinksAbove = 12;
    d.Figure.legendPlaced = true;
    d.Figure.legendLeft = 11;
    d.Figure.legendTop = 200;
    d.Figure.legendTitle = "Sampling site";
    d.Figure.legendFontSize = 10;
    d.Figure.palette = "set2";
    d.Figure.width = 400;
    d.Figure.height = 300;
    d.Figure.print.widthMm = 85.5;
    d.Figure.print.SetNamePoints(9);
    d.Figure.print.tickLengthPoints = 4;
    d.Figure.medianNames = d.Figure.frame = true;
    d.Figure.legendShown = false;
    d.Figure.mutations = DiagramFigure::MutationChoice::Count;
    ASSERT_TRUE(SetGroupColour(d, "South", 0x123456));
    d.HelpPointLinks.push_back({"centre", "a", {{230.25, 150.5}, {260, 151}}});
    const DiagramDisplayOptions o = Shown();
    const QImage before = Paint(d, o);
    const std::string file = dir.file("figure.fdi");
    ASSERT_TRUE(d.SaveFormatted(file, o));
    const std::vector<std::string> lines = LinesOf(file);
    for (const char* line : {"READABLE_VIEW;TRUE", "BREAK_LINKS_ABOVE;12", "LEGEND_PLACE;11;200",
                             "LEGEND_TITLE;Sampling site", "LEGEND_FONT_SIZE;10", "PALETTE;set2",
                             "PICTURE_SIZE;400;300", "PRINT_WIDTH_MM;85.5", "PRINT_TYPE_POINTS;9;7.714285714285714;10.285714285714286",
                             "PRINT_STROKE_POINTS;0.75;0.5;4", "MEDIAN_NAMES;TRUE", "FIGURE_FRAME;TRUE",
                             "LEGEND_SHOWN;FALSE", "MUTATION_DISPLAY;count"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    // The node lines end with the new keys, after everything an older reader knows.
    const std::string text = ReadFileBytes(file);
    EXPECT_NE(text.find("TAXON_ACTIVE;TRUE;TAXON_PINNED;TRUE"), std::string::npos);
    EXPECT_NE(text.find(";TAXON_NAME_PLACE;30.25;-41.5"), std::string::npos);
    EXPECT_NE(text.find(";TAXON_PIE_LABEL1;North"), std::string::npos);

    TNetwork_Diagramm back;
    DiagramDisplayOptions read;
    ASSERT_TRUE(back.LoadFormatted(file, read));
    EXPECT_EQ(back.Figure, d.Figure);
    for (int i = 1; i <= d.TaxonCount(); ++i) {
        EXPECT_EQ(back.Taxon(i).X, d.Taxon(i).X);
        EXPECT_EQ(back.Taxon(i).Y, d.Taxon(i).Y);
    }
    ASSERT_EQ(back.HelpPointLinks.size(), 1u);
    EXPECT_EQ(back.HelpPointLinks[0].Points[0].X, 230.25);
    EXPECT_EQ(back.HelpPointLinks[0].Points[1].Y, 151);
    EXPECT_TRUE(back.Taxon(2).Pinned);
    EXPECT_FALSE(back.Taxon(1).Pinned);
    EXPECT_TRUE(back.Taxon(3).NamePlaced);
    EXPECT_EQ(back.Taxon(3).NameOffsetX, 30.25);
    EXPECT_EQ(back.Taxon(3).NameOffsetY, -41.5);
    ASSERT_EQ(back.Taxon(1).Pies.size(), 2u);
    EXPECT_EQ(back.Taxon(1).Pies[1].Label, "South");
    EXPECT_EQ(Paint(back, read), before);
}

TEST(Figure, UntouchedDiagramsWriteNoNewKeysAndDamagedValuesAreRefused)
{
    TempDir dir;
    TNetwork_Diagramm d;
    d.Taxa.push_back(MakeNode("a", 10, 10));
    d.Taxa.push_back(MakeNode("b", 50, 10));
    d.Links.push_back(MakeLink("a", "b", {"1"}));
    const std::string file = dir.file("plain.fdi");
    ASSERT_TRUE(d.SaveFormatted(file, DiagramDisplayOptions()));
    const std::string text = ReadFileBytes(file);
    for (const char* key : {"READABLE_VIEW", "BREAK_LINKS_ABOVE", "LEGEND_", "PALETTE", "PICTURE_SIZE", "PRINT_",
                            "MEDIAN_NAMES", "FIGURE_FRAME", "MUTATION_DISPLAY", "TAXON_PINNED", "TAXON_NAME_PLACE", "TAXON_PIE_LABEL", "TAXON_EXACT_XY"})
        EXPECT_EQ(text.find(key), std::string::npos) << key;

    // A place that is no number is a damaged file; a picture size no picture has is passed over.
    const std::string node = "TAXON_NAME;a;TAXON_X;1;TAXON_Y;2;TAXON_ACTIVE;TRUE";
    struct Case {
        const char* extra;
        bool loads;
    } cases[] = {{";TAXON_NAME_PLACE;x;3", false}, {";TAXON_NAME_PLACE;1e999;3", false}, {";TAXON_PINNED;TRUE", true}};
    for (const Case& c : cases) {
        WriteFileBytes(file, "NUMBER_OF_TAXA;1\r\n" + node + c.extra + "\r\nNUMBER_OF_LINKS;0\r\n");
        platform::Recorder recorder;
        TNetwork_Diagramm back;
        DiagramDisplayOptions o;
        EXPECT_EQ(back.LoadFormatted(file, o), c.loads) << c.extra;
        if (!c.loads) {
            EXPECT_EQ(recorder.lastMessage().rfind("Unknown error: ", 0), 0u) << c.extra;
        }
    }
    // The exact place refines the whole one; where another program moved the node since, its
    // whole place holds.
    for (const auto& [exact, x] : {std::pair{"1.25;2.5", 1.25}, std::pair{"7.25;2.5", 1.0}}) {
        WriteFileBytes(file, "NUMBER_OF_TAXA;1\r\n" + node + ";TAXON_EXACT_XY;" + exact + "\r\nNUMBER_OF_LINKS;0\r\n");
        TNetwork_Diagramm back;
        DiagramDisplayOptions o;
        ASSERT_TRUE(back.LoadFormatted(file, o));
        EXPECT_EQ(back.Taxon(1).X, x) << exact;
    }
    // Sizes no page has, and words the keys do not take, are passed over, as are keys this
    // reader does not know; the figure keeps its defaults.
    WriteFileBytes(file, "PICTURE_SIZE;5;99999\r\nPRINT_WIDTH_MM;5\r\nPRINT_TYPE_POINTS;7;0;8\r\n"
                         "PRINT_STROKE_POINTS;1;1;500\r\nLEGEND_SHOWN;no\r\nLEGEND_SHOWN\r\n"
                         "MUTATION_DISPLAY;sideways\r\nMUTATION_DISPLAY;\r\nA_LATER_KEY;1;x\r\n"
                         "NUMBER_OF_TAXA;0\r\n");
    TNetwork_Diagramm back;
    DiagramDisplayOptions o;
    ASSERT_TRUE(back.LoadFormatted(file, o));
    EXPECT_EQ(back.Figure, DiagramFigure());
}

TEST(Figure, PinnedNodesKeepTheirPlaceUnderTidyLayoutAndTheOthersMoveAroundThem)
{
    EnsureApplication();
    TNetwork_Diagramm free = Star();
    DiagramDisplayOptions o = Shown();
    TidyLayout(free, 400, 300, o, 40, 40);
    const double freeX = free.Taxon(2).X, freeY = free.Taxon(2).Y;

    TNetwork_Diagramm d = Star();
    // The user put leaf "a" at the picture's top left part, away from where the layout would.
    d.ImageCenterX += 15;  // a view moved by navigation: pixels, not diagram units, count
    d.Taxon(2).X = 60 - 15;
    d.Taxon(2).Y = 40;
    TidyLayout(d, 400, 300, o, 40, 40, 4, {2});
    const double ox = d.ImageCenterX - d.DiagramCenterX, oy = d.ImageCenterY - d.DiagramCenterY;
    EXPECT_NEAR(d.Taxon(2).X + ox, 60, 1e-9);
    EXPECT_NEAR(d.Taxon(2).Y + oy, 40, 1e-9);
    EXPECT_GT(std::hypot(freeX - 60, freeY - 40), 40);  // without the pin it goes elsewhere
    // The centre follows its pinned leaf: it lies nearer to it than in the free layout.
    EXPECT_LT(std::hypot(d.Taxon(1).X + ox - 60, d.Taxon(1).Y + oy - 40),
              std::hypot(free.Taxon(1).X - 60, free.Taxon(1).Y - 40));
    // No circle covers another.
    for (int i = 1; i <= d.TaxonCount(); ++i)
        for (int j = i + 1; j <= d.TaxonCount(); ++j)
            EXPECT_GE(std::hypot(d.Taxon(i).X - d.Taxon(j).X, d.Taxon(i).Y - d.Taxon(j).Y),
                      d.NodeRadius(i, o) + d.NodeRadius(j, o))
                << i << " " << j;
}

TEST(Figure, LabelsPlacedByHandStayAndTheTidyPlacementOfTheOthersGoesAroundThem)
{
    EnsureApplication();
    auto overlaps = [](const DiagramRect& a, const DiagramRect& b) {
        return std::min(a.x2, b.x2) - std::max(a.x1, b.x1) > 0.5 && std::min(a.y2, b.y2) - std::max(a.y1, b.y1) > 0.5;
    };
    // A label the user drags onto the place the tidy picture gives another name: onto the name
    // of a node drawn earlier (the name of the last leaf "e" onto that of "a"), and a link's
    // mutation label, drawn after all names, onto the name of "b".
    const struct {
        const char* what;
        int coveredNode;
        bool mutationLabel;
    } cases[] = {{"name of e", 2, false}, {"mutation label of centre-a", 3, true}};
    for (const auto& c : cases) {
        TNetwork_Diagramm d = Star();
        d.Figure.tidied = true;
        DiagramDisplayOptions o = FigureDisplayOptions(d, Shown());
        TidyForPicture(d, 400, 300, o, LegendChoice());
        d.Figure.breakLinksAbove = o.breakLinksAbove;
        Paint(d, Shown());
        const DiagramRect target = d.Taxon(c.coveredNode).NameRect;
        ASSERT_GT(target.x2, target.x1) << c.what;
        DiagramRect placed;
        if (c.mutationLabel) {
            MutationType& m = d.Link(1).Mutation(1);
            m.LabelPlaced = true;
            m.LabelOffsetX = target.x1 - m.AnchorX;
            m.LabelOffsetY = target.y1 - m.AnchorY;
        } else {
            TaxonType& e = d.Taxon(6);
            e.NamePlaced = true;
            e.NameOffsetX = target.x1 - e.X;
            e.NameOffsetY = target.y1 - e.Y;
        }
        // Tidy layout again (the hand-placed label keeps its place relative to its anchor).
        o = FigureDisplayOptions(d, Shown());
        TidyForPicture(d, 400, 300, o, LegendChoice());
        Paint(d, Shown());
        if (c.mutationLabel) {
            const MutationType& m = d.Link(1).Mutation(1);
            placed = m.LabelRect;
            EXPECT_NEAR(placed.x1, m.AnchorX + m.LabelOffsetX, 1e-9) << c.what;
        } else {
            const TaxonType& e = d.Taxon(6);
            placed = e.NameRect;
            EXPECT_NEAR(placed.x1, e.X + e.NameOffsetX, 1e-9) << c.what;
        }
        // Every other label goes around it (or is left out, not drawn over it).
        for (const auto& label : d.DrawnLabels) {
            const bool same = c.mutationLabel ? label.Link == 1 : label.Node == 6;
            if (!same) {
                EXPECT_FALSE(overlaps(label.Rect, placed)) << c.what << ": label of node " << label.Node << ", link " << label.Link;
            }
        }
    }
}

TEST(Figure, AGroupColourChangesEverySliceOfThatGroupAndNoOther)
{
    TNetwork_Diagramm d = Star();
    const TColor north = GroupColours(d)[0].colour, south = GroupColours(d)[1].colour;
    // Slices whose group is known only by colour (a file written before slices named groups).
    for (TaxonType& t : d.Taxa)
        for (Pie& p : t.Pies)
            p.Label.clear();
    // Giving North the South colour and South a new one: each slice follows its own group.
    ASSERT_TRUE(SetGroupColours(d, {south, 0x00AA00}));
    int northSlices = 0, southSlices = 0;
    for (int i = 2; i <= d.TaxonCount(); ++i) {
        const Pie& p = d.Taxon(i).Pies[0];
        const bool isNorth = (i - 2) % 2 == 0;
        EXPECT_EQ(p.Color, isNorth ? south : 0x00AA00) << i;
        (isNorth ? northSlices : southSlices)++;
    }
    EXPECT_EQ(northSlices, 3);
    EXPECT_EQ(d.Taxon(1).Pies[0].Color, south);
    EXPECT_EQ(d.Taxon(1).Pies[1].Color, 0x00AA00);
    EXPECT_NE(north, south);

    EXPECT_FALSE(SetGroupColour(d, "West", 0));
    EXPECT_FALSE(ApplyPalette(d, "rainbow"));
    ASSERT_TRUE(ApplyPalette(d, "greyscale"));
    EXPECT_EQ(d.Figure.palette, "greyscale");
    const std::vector<GroupColour> grey = GroupColours(d);
    for (const GroupColour& g : grey) {
        const uint32_t c = static_cast<uint32_t>(g.colour);
        EXPECT_TRUE((c & 0xFF) == ((c >> 8) & 0xFF) && (c & 0xFF) == ((c >> 16) & 0xFF)) << g.group;
    }
    EXPECT_NE(grey[0].colour, grey[1].colour);
    EXPECT_EQ(d.Taxon(2).Pies[0].Color, grey[0].colour);
    TColor parsed = 0;
    EXPECT_TRUE(ParseHexColour("#FF8000", parsed));
    EXPECT_EQ(parsed, 0x0080FF);  // red in the low byte
    EXPECT_FALSE(ParseHexColour("#FF80", parsed));
    EXPECT_FALSE(ParseHexColour("orange", parsed));
}

TEST(Figure, SavedPicturesArePaintedAsTheScreen)
{
    EnsureApplication();
    TempDir dir;
    TNetwork_Diagramm d = Star();
    d.Taxon(3).NamePlaced = true;
    d.Taxon(3).NameOffsetX = 40;
    d.Taxon(3).NameOffsetY = 20;
    d.Figure.legendTitle = "Site";
    const DiagramDisplayOptions o = FigureDisplayOptions(d, Shown());
    const QImage screen = Paint(d, Shown());

    // A bitmap at the screen's own size is the screen.
    FigureExportSettings oneToOne;
    oneToOne.widthMm = 400 * 25.4 / 96;
    oneToOne.dpi = 96;
    ASSERT_TRUE(WriteFigure(d, 400, 300, o, dir.file("f.png"), DiagramPictureFormat::Png, oneToOne));
    EXPECT_EQ(QImage(QString::fromStdString(dir.file("f.png"))).convertToFormat(QImage::Format_RGB32), screen);

    // PDF and SVG: vectors and text, no picture inside, at the chosen size; rendered back at the
    // screen's resolution they show the screen's drawing (smoothing apart).
    ASSERT_TRUE(WriteFigure(d, 400, 300, o, dir.file("f.pdf"), DiagramPictureFormat::Pdf, oneToOne));
    ASSERT_TRUE(WriteFigure(d, 400, 300, o, dir.file("f.svg"), DiagramPictureFormat::Svg, oneToOne));
    const std::string svg = ReadFileBytes(dir.file("f.svg"));
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    EXPECT_NE(svg.find(">Site<"), std::string::npos);
    EXPECT_NE(svg.find("<svg width=\"105.833mm\" height=\"79.375mm\""), std::string::npos)
        << svg.substr(0, 400);  // 400 x 300 px at 96 dpi
    const CommandResult images = RunCommand("pdfimages -list " + dir.file("f.pdf"));
    ASSERT_EQ(images.status, 0);
    EXPECT_EQ(std::count(images.out.begin(), images.out.end(), '\n'), 2) << images.out;  // the header only
    EXPECT_NE(RunCommand("pdftotext " + dir.file("f.pdf") + " -").out.find("Site"), std::string::npos);
    ASSERT_EQ(RunCommand("pdftoppm -r 96 -png -singlefile " + dir.file("f.pdf") + " " + dir.file("page")).status, 0);
    const QImage page = QImage(QString::fromStdString(dir.file("page.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), screen.size());
    // Ink where the screen has ink: every dark pixel of the screen is dark (or next to dark) on
    // the page, and the page has about as much ink as the screen.
    auto dark = [](QRgb c) { return qGray(c) < 160; };
    int screenInk = 0, pageInk = 0, missing = 0;
    for (int y = 1; y + 1 < screen.height(); ++y)
        for (int x = 1; x + 1 < screen.width(); ++x) {
            screenInk += dark(screen.pixel(x, y));
            pageInk += dark(page.pixel(x, y));
            if (!dark(screen.pixel(x, y)))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = dark(page.pixel(x + dx, y + dy));
            missing += !near;
        }
    EXPECT_LT(missing, screenInk / 50) << screenInk;
    EXPECT_NEAR(pageInk, screenInk, screenInk * 0.25);
}

TEST(Figure, TheCommandLineDrawsASavedFigureAsTheFormWritesIt)
{
    EnsureApplication();
    TempDir dir;
    TNetwork_Diagramm d = Star();
    d.Figure.tidied = true;
    d.Figure.print.widthMm = 120;
    d.Figure.print.SetNamePoints(9);
    d.Figure.legendTitle = "Site";
    DiagramDisplayOptions display = FigureDisplayOptions(d, Shown());
    TidyForPicture(d, 400, 300, display, LegendChoice());
    d.Figure.breakLinksAbove = display.breakLinksAbove;
    d.Figure.width = 400;
    d.Figure.height = 300;
    const std::string fdi = dir.file("figure.fdi");
    ASSERT_TRUE(d.SaveFormatted(fdi, Shown()));

    // The file's title is its name; everything else is the same drawing.
    auto withoutTitle = [](std::string svg) {
        const size_t from = svg.find("<title>"), to = svg.find("</title>");
        if (from != std::string::npos && to != std::string::npos)
            svg.erase(from, to - from);
        return svg;
    };
    const DiagramDisplayOptions o = FigureDisplayOptions(d, Shown());
    for (const char* kind : {"svg", "png"}) {
        const std::string form = dir.file(std::string("form.") + kind), cli = dir.file(std::string("cli.") + kind);
        const bool svg = std::string(kind) == "svg";
        ASSERT_TRUE(WriteFigure(d, 400, 300, o, form, svg ? DiagramPictureFormat::Svg : DiagramPictureFormat::Png,
                                FigureExport(d)));
        const CommandResult run = RunCommand(CliPath() + " draw " + fdi + " -o " + cli);
        ASSERT_EQ(run.status, 0) << run.err;
        if (svg) {
            const std::string written = ReadFileBytes(cli);
            EXPECT_NE(written.find("<svg width=\"120.000mm\""), std::string::npos) << written.substr(0, 300);
            EXPECT_EQ(withoutTitle(written), withoutTitle(ReadFileBytes(form)));
        } else {
            const QImage a(QString::fromStdString(cli)), b(QString::fromStdString(form));
            EXPECT_EQ(a.width(), 1417);  // 120 mm at 300 dpi
            EXPECT_EQ(a, b);
        }
    }
}

TEST(Figure, ADiagramTheCommandLineSavesOpensAsTheReadablePictureItDraws)
{
    EnsureApplication();
    TempDir dir;
    const std::string fasta = dir.file("g.fasta"), out = dir.file("g.out");
    WriteFileBytes(fasta, ReadFileBytes(DataPath("modern/gisaid60.fasta")));
    const std::string cli = CliPath();
    ASSERT_EQ(RunCommand(cli + " mj " + fasta + " -o " + out).status, 0);
    const std::string png = dir.file("g.png"), fdi = dir.file("g.fdi");
    ASSERT_EQ(RunCommand(cli + " draw " + out + " --full-names -o " + png).status, 0);
    ASSERT_EQ(RunCommand(cli + " draw " + out + " --full-names --width-mm 85 -o " + fdi).status, 0);

    TNetwork_Diagramm d;
    DiagramDisplayOptions o;
    ASSERT_TRUE(d.LoadFormatted(fdi, o));
    EXPECT_TRUE(d.Figure.tidied);
    // 777 wide, as tall as the network and its names need (from half the width to a page).
    EXPECT_EQ(d.Figure.width, 777);
    EXPECT_GE(d.Figure.height, 389);
    EXPECT_LE(d.Figure.height, 1045);
    EXPECT_EQ(d.Figure.print.widthMm, 85);
    EXPECT_TRUE(o.fullNames);
    // Printed narrower, the names take more of the picture: the layout was made for them, and
    // the figure is that picture, not the wider default one.
    const QImage figure = Paint(d, o, 777, d.Figure.height);
    EXPECT_NE(figure, QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32));
    const std::string again = dir.file("again.png");
    ASSERT_EQ(RunCommand(cli + " draw " + out + " --full-names --width-mm 85 -o " + again).status, 0);
    EXPECT_EQ(figure, QImage(QString::fromStdString(again)).convertToFormat(QImage::Format_RGB32));

    // The legend and the mutations' display chosen on the command line are the figure's too:
    // the form opens the picture the command draws, and draw FIGURE.fdi paints it again.
    using Choice = DiagramFigure::MutationChoice;
    const struct {
        const char* options;
        bool legend;
        Choice mutations;
    } chosen[] = {{"--no-legend --mutations count", false, Choice::Count}, {"--mutations ticks", true, Choice::Ticks}};
    for (const auto& c : chosen) {
        const std::string direct = dir.file("direct.png"), saved = dir.file("chosen.fdi");
        const std::string options = std::string(" --full-names --width-mm 85 ") + c.options;
        ASSERT_EQ(RunCommand(cli + " draw " + out + options + " --yes -o " + direct).status, 0) << c.options;
        ASSERT_EQ(RunCommand(cli + " draw " + out + options + " --yes -o " + saved).status, 0) << c.options;
        TNetwork_Diagramm e;
        DiagramDisplayOptions eo;
        ASSERT_TRUE(e.LoadFormatted(saved, eo));
        EXPECT_EQ(e.Figure.legendShown, c.legend) << c.options;
        EXPECT_EQ(e.Figure.mutations, c.mutations) << c.options;
        const QImage painted = Paint(e, eo, 777, e.Figure.height);
        EXPECT_NE(painted, figure) << c.options;
        EXPECT_EQ(painted, QImage(QString::fromStdString(direct)).convertToFormat(QImage::Format_RGB32)) << c.options;
        // Drawn again from the file: the picture the form writes of it.
        const std::string redrawn = dir.file("redrawn.png"), written = dir.file("written.png");
        ASSERT_EQ(RunCommand(cli + " draw " + saved + " --yes -o " + redrawn).status, 0);
        ASSERT_TRUE(WriteFigure(e, 777, e.Figure.height, FigureDisplayOptions(e, eo), written,
                                DiagramPictureFormat::Png, FigureExport(e)));
        EXPECT_EQ(QImage(QString::fromStdString(redrawn)), QImage(QString::fromStdString(written))) << c.options;
    }
}
