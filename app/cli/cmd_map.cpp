// tessara-cli map: a map of the places where the haplotypes of a network were sampled.
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "data/MetadataTable.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/Coastlines.h"
#include "diagram/DiagramExport.h"
#include "diagram/LayoutSession.h"
#include "diagram/Dia_File.h"
#include "diagram/MapPainter.h"
#include "diagram/SampleMap.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

// Turns a network file, and optionally a table of coordinates and dates, into one picture.
// mapCommand settles the options first, so that wrong usage ends before the network is opened;
// then it loads table and diagram, lets BuildSampleMap fill the Map of a MapPicture, lays the
// picture out and paints it. A MapSource carries the user's choices to the build and to the title
// and window texts. The order matters: the layout follows the filled map, and the coastlines are
// chosen by the projection of the laid-out picture. cliCommand_map wraps the whole to release the
// GUI application on each way out.
extern const char* const cliSummary_map =
    "draw a map of the sampling places of a network, one pie of haplotypes or groups per place, as .png .pdf .svg";

namespace {

const char* const kUsage =
    "usage: tessara-cli map NETWORK [--traits META --lat COLUMN --lon COLUMN] [--column GROUP]\n"
    "                       [--time | --period month|quarter|year] [--from DATE] [--to DATE]\n"
    "                       [--date COLUMN] [--place COLUMN] [-o MAP] [--size WxH] [--yes|--no]\n"
    "\n"
    "Draws where the samples of a network (.out .sto .fdi .dia) were found: one pie per place,\n"
    "its area proportional to the samples there, its slices the haplotypes (the network's\n"
    "nodes; the fifteen most sampled in colours of their own, the rest as \"other\n"
    "haplotypes\") or the groups of a column of the metadata table. Pies that would overlap\n"
    "are moved apart, with a line to their place. The map shows the whole world (equal-area\n"
    "Equal Earth projection) when the places spread over more than a hemisphere, else their\n"
    "region with a margin (equirectangular), with coastlines, lakes and borders of the\n"
    "GSHHG data set (Debian package gmt-gshhg-low), a graticule in degrees and a legend of\n"
    "the colours and pie sizes.\n"
    "\n"
    "  --traits META     a metadata table (header row; comma, semicolon or tab separated),\n"
    "                    one row per sequence, the sequence name in the first column\n"
    "  --lat COLUMN      its column of latitudes, decimal degrees (-90 to 90)\n"
    "  --lon COLUMN      its column of longitudes, decimal degrees (-180 to 180)\n"
    "  --column GROUP    slices by this column of the table instead of by haplotype; without\n"
    "                    --traits a label of the information texts (\"Group 1\")\n"
    "  --period P        the column holds sampling dates: slices of their months, quarters or\n"
    "                    years (P is month, quarter or year), in time order\n"
    "  --time            the column holds sampling dates: each place in the colour of the\n"
    "                    median date of its samples, on a ramp over the column's dates\n"
    "                    (the same colours whatever the time window)\n"
    "  --from DATE       map only the samples dated on or after DATE (2009-05-01, 2009-05,\n"
    "                    2009 or a decimal year; a month or year from its first day)\n"
    "  --to DATE         ... and on or before DATE (a month or year to its last day); the\n"
    "                    samples left off, dated outside or not dated, are counted on stderr\n"
    "  --date COLUMN     the dates of --from and --to (default: the --column of --time or\n"
    "                    --period)\n"
    "  --place COLUMN    places by this column (a site, a city) instead of by coordinates;\n"
    "                    a place takes the first coordinates its rows give\n"
    "  -o MAP            the picture: .png, .pdf (one A4 landscape page) or .svg\n"
    "                    (default: NETWORK with the extension .map.png)\n"
    "  --size WxH        picture size in pixels (default 1200x700)\n"
    "  --yes             replace an existing picture (otherwise it is kept)\n"
    "\n"
    "Without --traits the coordinates come from the data file's information texts as the\n"
    "result file carries them (\"lon 130.83 lat -12.45\"). Samples without valid coordinates\n"
    "are named on stderr and left off the map.\n"
    "Exit status: 0 written, 1 input refused or file kept, 2 usage error.\n";

// Replaces the extension of the input, or appends to a name that has none. The result ends in
// .png, so it passes the format test in mapCommand; only a name given with -o can fail there.
std::string defaultOutput(const std::string& input)
{
    const size_t dot = input.find_last_of('.');
    const size_t slash = input.find_last_of('/');
    // A dot counts only behind the last slash, else a dotted directory would be cut. In
    // "runs.v2/net" the dot is at 4 and the slash at 7, so nothing is cut and the result is
    // "runs.v2/net.map.png"; "runs.v2/net.out" gives the same name.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? input.substr(0, dot) : input) + ".map.png";
}

// Picks the reader by the lower-case extension. It has no refusal of its own for other kinds:
// whatever is not out, sto or dia falls through to the formatted reader, so mapCommand must have
// limited kind to the four it accepts. A new extension needs a branch here as well as an entry in
// that test.
bool loadNetwork(const std::string& input, const std::string& kind, TDrawNetwork_Diagramm& diagram)
{
    if (kind == "out" || kind == "sto")
        return OpenNetworkFile(input, diagram, 777, 553, false, nullptr);
    if (kind == "dia")
        return OpenUnformattedDiagram(input, diagram);
    // The reader wants somewhere to put display options; the map does not use them, so they end
    // with this call.
    DiagramDisplayOptions options;
    return OpenFormattedDiagram(input, diagram, options);
}

int mapCommand(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    const std::vector<cli::Option> options = {{"--traits", true}, {"--lat", true},   {"--lon", true},
                                              {"--column", true}, {"--place", true}, {"-o", true},
                                              {"--size", true},   {"--time", false}, {"--period", true},
                                              {"--from", true},   {"--to", true},    {"--date", true}};
    // On false, status already holds the exit code to return.
    if (!cli::Begin(argc, argv, options, kUsage, "network", args, status))
        return status;
    const std::string input = args.positional[0];
    const std::string kind = LowerCaseExtension(input);
    if (kind != "out" && kind != "sto" && kind != "fdi" && kind != "dia")
        return cli::Usage(kUsage, "cannot map \"" + input + "\": the network must end in .out, .sto, .fdi or .dia");
    const bool table = args.has("--traits");
    // Testing for an empty value rather than with has() refuses a column option left out and one
    // given as an empty text alike.
    if (table && (args.value("--lat").empty() || args.value("--lon").empty()))
        return cli::Usage(kUsage, "--traits needs --lat and --lon, the table's coordinate columns");
    // These three reach the MapSource only together with a table, so without one they would have
    // no effect; they are refused instead. --column is not in the list because it also works on
    // the information texts.
    if (!table && (args.has("--lat") || args.has("--lon") || args.has("--place")))
        return cli::Usage(kUsage, "--lat, --lon and --place need --traits, the metadata table");
    // None means that the column is taken as plain groups. The checks further down use this value
    // to tell whether --column can also supply the dates of the window.
    TraitColumnChoice::Dates dates = TraitColumnChoice::Dates::None;
    if (args.has("--time") && args.has("--period"))
        return cli::Usage(kUsage, "give --time or --period, not both");
    if (args.has("--time")) {
        dates = TraitColumnChoice::Dates::Ramp;
    } else if (args.has("--period")) {
        const std::string period = args.value("--period");
        if (period == "month")
            dates = TraitColumnChoice::Dates::Month;
        else if (period == "quarter")
            dates = TraitColumnChoice::Dates::Quarter;
        else if (period == "year")
            dates = TraitColumnChoice::Dates::Year;
        else
            return cli::Usage(kUsage, "--period needs month, quarter or year");
    }
    if (dates != TraitColumnChoice::Dates::None && !args.has("--column"))
        return cli::Usage(kUsage, "--time and --period need --column, the column of sampling dates");
    const bool windowed = args.has("--from") || args.has("--to");
    // The bounds start so far out that a side not given stays open: with --from 2009 alone, to
    // remains 1e9 and no date is cut off at the end.
    double from = -1e9, to = 1e9;
    // The flag tells the parser which end of the window is meant. The same text thus gives two
    // bounds: 2009-06 begins on the first of June for --from and runs to the last day of June for
    // --to.
    if (args.has("--from") && !ParseWindowBound(args.value("--from"), false, from))
        return cli::Usage(kUsage, "--from needs a date (2009-05-01, 2009-05, 2009 or 2009.33)");
    if (args.has("--to") && !ParseWindowBound(args.value("--to"), true, to))
        return cli::Usage(kUsage, "--to needs a date (2009-06-30, 2009-06, 2009 or 2009.5)");
    // A plain --column is not enough here, since it may hold groups rather than dates; only --time
    // or --period declares it a date column.
    if (windowed && !args.has("--date") && dates == TraitColumnChoice::Dates::None)
        return cli::Usage(kUsage, "--from and --to need the column of sampling dates: --date, or --column with --time or --period");
    if (args.has("--date") && !windowed)
        return cli::Usage(kUsage, "--date names the dates of --from and --to; give them too");
    int width = 1200, height = 700;
    if (args.has("--size") && !cli::ParsePictureSize(args.value("--size"), 300, 200, width, height))
        return cli::Usage(kUsage, "--size needs WIDTHxHEIGHT, at least 300x200 and at most 20000 pixels each");
    if (const std::string error = cli::OutputOptionError(args, {"-o", "--traits"}); !error.empty())
        return cli::Usage(kUsage, error);
    const std::string output = args.has("-o") ? args.value("-o") : defaultOutput(input);
    DiagramPictureFormat format = DiagramPictureFormat::Png;
    // The call also sets format, which the writing step uses later. Bitmaps are a format the
    // function knows, so they have to be turned away separately.
    if (!DiagramPictureFormatFor(output, format) || format == DiagramPictureFormat::Bmp)
        return cli::Usage(kUsage, "cannot write \"" + output + "\": the map must end in .png, .pdf or .svg");
    if (SameFile(output, input))
        return cli::Usage(kUsage, "the map would replace the network");

    // From here on the failures end with cli::Failed instead of a usage error, because the command
    // line itself has been accepted.
    cli::InstallHandlers(args);
    // The matching release is in cliCommand_map, not here, so the early returns below need no
    // clean-up of their own.
    EnsureGuiApplication();
    if (!cli::InputExists(input))
        return cli::Failed;
    // Asked before anything is loaded, so that a picture to be kept costs no reading or drawing.
    if (!cli::OutputFree(args, output))
        return cli::Failed;
    // Declared outside the block because source.Table points to it: the table must live as long as
    // the MapSource is in use, down to the title and window texts.
    MetadataTable metadata;
    if (table) {
        const std::string error = ReadMetadataTable(args.value("--traits"), metadata);
        if (!error.empty()) {
            ShowMessage("The metadata table " + args.value("--traits") + " cannot be read: " + error);
            return cli::Failed;
        }
    }
    TDrawNetwork_Diagramm diagram;
    if (!loadNetwork(input, kind, diagram))
        return cli::Failed;

    MapPicture picture;
    picture.Width = width;
    picture.Height = height;
    MapSource source;
    if (table) {
        // Without a table this pointer keeps its default, and the coordinates are looked for in
        // the information texts of the network.
        source.Table = &metadata;
        source.LatColumn = args.value("--lat");
        source.LonColumn = args.value("--lon");
        source.PlaceColumn = args.value("--place");
    }
    // Set with or without a table; when it is empty, the slices are the haplotypes.
    source.GroupColumn = args.value("--column");
    source.Dates = dates;
    // From and To hold numbers even when no window was asked for, so this flag travels with them
    // to say whether they were given.
    source.Windowed = windowed;
    source.From = from;
    source.To = to;
    source.DateColumn = args.value("--date");
    // Fills picture.Map and returns the reason for a refusal, or an empty text on success. The
    // messages below read the map it has filled, so they must come after it.
    const std::string refusal = BuildSampleMap(diagram, source, picture.Map);
    // When no sample could be placed, the reason says it all; otherwise the samples left off.
    const std::string problems = SampleMapProblemsMessage(picture.Map);
    if (refusal.empty() && !problems.empty())
        ShowMessage(problems);
    if (refusal.empty() && !picture.Map.DateMessage.empty())
        ShowMessage(picture.Map.DateMessage);
    // The text is built first and both conditions are tested afterwards, so a refusal silences
    // this message as it does the two before it.
    if (const std::string outside = SampleMapWindowMessage(picture.Map, source); refusal.empty() && !outside.empty())
        ShowMessage(outside);
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return cli::Failed;
    }
    // Title and window text are put in before the layout, which receives the picture as a whole.
    picture.Title = MapLegendTitle(source);
    picture.Window = MapWindowText(source);
    LayOutMapPicture(picture);
    std::string coastError;
    // Must follow LayOutMapPicture: it is the only call above that is handed the whole picture,
    // BuildSampleMap having received just its Map. Asking earlier would choose the resolution by
    // the projection's initial value.
    const Coastlines* coast = CachedCoastlines(CoastlineResolutionFor(picture.Projection), coastError);
    // Missing coastlines are no failure. The message is shown, the painter is handed the null
    // pointer, and the command can still end with Success.
    if (!coast)
        ShowMessage("The map is drawn without coastlines: " + coastError);
    // The painting function borrows picture, canvas data and coast by reference, so it may only
    // run while mapCommand is active; it must not be stored for later.
    const bool written = WriteCanvasPicture(
        width, height, [&](Canvas& canvas) { PaintMapPicture(canvas, picture, coast); }, output, format,
        "Map of sampling places drawn by Tessara");
    if (!written)
        return cli::Failed;
    // Only the name of the picture goes to stdout, where a script can pick it up; the count goes
    // to stderr.
    std::printf("%s\n", output.c_str());
    std::fprintf(stderr, "%d samples in %zu places on the map\n", picture.Map.SamplesPlaced,
                 picture.Map.Places.size());
    return cli::Success;
}

}  // namespace

// One place for the release, whichever return mapCommand took. As mapCommand has ended by then,
// its diagram and picture are already destroyed when the GUI application goes.
int cliCommand_map(int argc, char** argv)
{
    const int status = mapCommand(argc, argv);
    ReleaseGuiApplication();
    return status;
}
