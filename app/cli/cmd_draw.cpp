// tessara-cli draw: paints a stored network diagram into a picture, or rewrites it as a
// formatted diagram.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/CliSupport.h"
#include "cli/TraitColumnOptions.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/DateRamp.h"
#include "diagram/DiagramExport.h"
#include "diagram/DiagramLegend.h"
#include "diagram/Dia_File.h"
#include "diagram/FigureColours.h"
#include "diagram/FigurePainting.h"
#include "diagram/GraphExport.h"
#include "diagram/LayoutSession.h"
#include "diagram/TidyLayout.h"
#include "diagram/Traits.h"

#include <QImage>
#include "platform/Platform.h"
#include "platform/RunState.h"

extern const char* const cliSummary_draw = "lay out or draw a network (.out .sto .dia .fdi) as .png .bmp .pdf .svg .fdi, or .graphml .gml for graph tools";

namespace {

const char* const kUsage =
    "usage: tessara-cli draw DIAGRAM [-o OUT] [--size WxH] [display options] [--yes|--no]\n"
    "\n"
    "Reads an unformatted (.dia) or formatted (.fdi) network diagram and paints it as the\n"
    "drawing form shows it, or lays out a network result file (.out) or MP result file (.sto)\n"
    "as the drawing form does (torso, then branches to the end) and shows it with node names,\n"
    "proportional nodes and mutated positions. A picture of a laid-out network is then\n"
    "tidied: names are drawn whole as the data file holds them (up to 15 characters, not\n"
    "the six the drawing form shows), no node circle covers another, links longer than about\n"
    "four median links are drawn shortened with a break mark and their count, the network\n"
    "fills the picture, and labels go where they cover no node, other label or the legend,\n"
    "further out with a leader line where needed, in the nearest free room of the picture\n"
    "where nothing near is free (the others are left out and named on stderr). Trees\n"
    "are drawn without a crossing. Every link shows its mutations: all its positions where\n"
    "they fit, else their count, else ticks; networks of more than 150 links show mutations\n"
    "as ticks. Median vectors are small black dots, links dark, nodes without traits light\n"
    "grey, and there is no frame. The kind of OUT is chosen by its extension:\n"
    "  .png .bmp   the painted image (WxH pixels)\n"
    "  .pdf        one page as large as the figure (--width-mm), vectors and text; with\n"
    "              --plain one A4 landscape page, the drawing fitted into it\n"
    "  .svg        a vector drawing of WxH units\n"
    "  .fdi        a formatted diagram with the display options below; of an .out or\n"
    "              .sto, the readable picture as drawn (without --plain), to open in the\n"
    "              drawing form as a figure, --no-legend and --mutations MODE included\n"
    "  .graphml .gml  the network for graph tools (Cytoscape, Gephi, yEd, networkx), laid\n"
    "              out as for the picture: shown nodes with name, full name, frequency,\n"
    "              median-vector flag, trait counts (--traits), information and position;\n"
    "              links with their number of mutations, mutated positions and torso flag\n"
    "Without -o the output is DIAGRAM with the extension .fdi (.png for an .fdi input).\n"
    "\n"
    "  -o OUT              the output file\n"
    "  --size WxH          image size in pixels, taken as given (default: 777 wide; for\n"
    "                      the readable picture of an .out or .sto as tall as the network's\n"
    "                      shape and its names need, from half the width to a full page,\n"
    "                      234 mm at 174 mm, and no taller than what it draws; otherwise\n"
    "                      553 high, the drawing form's image)\n"
    "  --names             show node names            (--no-names hides them)\n"
    "  --proportional      nodes proportional to frequencies (--no-proportional)\n"
    "  --mutations [MODE]  show the mutations (--no-mutations hides them), as\n"
    "                        positions  the mutated positions on every link\n"
    "                        count      the number of mutations in brackets, e.g. (12)\n"
    "                        ticks      one short hatch mark across the link per mutation\n"
    "                      Without MODE, or with ticks, links of more than 5 mutations show\n"
    "                      their count; --mutations positions lists every position.\n"
    "  --only-torso        show only the torso        (--whole-network shows everything)\n"
    "  --no-medians        hide median vectors        (--medians shows them)\n"
    "  --min-radius N      minimum node radius (default 8)\n"
    "  --max-radius N      maximum node radius (default 50)\n"
    "  --median-radius N   median vector radius (default 6)\n"
    "  --mp-network        (.sto) draw the shortest trees as a free-standing network\n"
    "  --traits FILE       colour the nodes as pies of trait groups (see below)\n"
    "  --column NAME       with --traits: colour by the column NAME of a metadata table\n"
    "                      of many columns (strain, date, country, lineage, ...); without\n"
    "                      it, by the data file's information texts labelled NAME\n"
    "                      (\"Group 1\", \"Geography\", ...)\n"
    "  --key NAME          the column of the sequence names (default: the first)\n"
    "  --time              the column holds dates (YYYY-MM-DD, YYYY-MM, YYYY, decimal\n"
    "                      years; default column \"date\"): each node coloured by the median\n"
    "                      date of its sequences on a colour ramp, a dated colour bar as legend\n"
    "  --period P          the column holds dates: pies by month, quarter or year\n"
    "  --no-legend         no legend of trait colours and node sizes in the picture\n"
    "  --full-names        names whole, as the input named the sequences (database\n"
    "                      identifiers the data file shortened), instead of six characters;\n"
    "                      shows the names\n"
    "  --names-left        names always left of their node, as the drawing form puts them\n"
    "                      (otherwise a name goes to a side where it covers no node)\n"
    "  --plain             paint exactly as the drawing form shows the diagram: its layout,\n"
    "                      positions on every link, names on the left, no legend, no smoothing\n"
    "  --width-mm MM       the figure's width on paper (default 174, a journal's two\n"
    "                      columns): text and strokes are sized in points at that width,\n"
    "                      a PDF is a page of that width and an SVG drawing states it\n"
    "  --font-size PT      node names in points (default 7; mutation labels 6/7 and the\n"
    "                      legend 8/7 of it)\n"
    "  --median-names      name the median vectors (otherwise small black dots)\n"
    "  --frame             a frame around the picture\n"
    "  --palette NAME      colour the trait groups from a palette: okabe-ito (the default,\n"
    "                      safe for colour-blind readers), tol-muted, tableau10, set2, greyscale;\n"
    "                      dates on a ramp (--time) from viridis (the default), cividis or greyscale\n"
    "  --colour GROUP=#RRGGBB  one trait group's colour, in every node and the legend (may be\n"
    "                      given several times; after --palette); on a date ramp first=#RRGGBB\n"
    "                      and last=#RRGGBB set the colours of the first and the last date\n"
    "  --legend-title TEXT a title above the legend\n"
    "  --legend-position P where the legend goes: top-right, top-left, bottom-right,\n"
    "                      bottom-left, X,Y (its top left corner in pixels) or auto (the\n"
    "                      corner where it covers least)\n"
    "  --yes               replace an existing output file (otherwise it is kept)\n"
    "  --no                keep an existing output file (the default)\n"
    "\n"
    "A .fdi input brings its own display options; the options given here override them.\n"
    "A .fdi saved by the drawing form as a figure (it records the picture's size) is painted\n"
    "as the form shows it, at that size unless --size is given: its layout, names where the\n"
    "user put them, legend, colours. Its PDF, SVG and PNG are those the form writes: at the\n"
    "figure's print width (174 mm unless the form or --width-mm chose another), type in\n"
    "points at that width (--font-size), bitmaps at 300 dpi.\n"
    "A .dia diagram gets the default styles of the drawing form.\n"
    "\n"
    "A traits FILE is a table with a header row, separated by commas, semicolons or tabs:\n"
    "the sequence name, then one column of counts per trait group (name,Europe,Asia),\n"
    "or the sequence name and its group (name,site). A NEXUS file with a TRAITS block\n"
    "(Dimensions NTraits, Format, TraitLabels, Matrix of counts) is read as well. Each\n"
    "node becomes a pie of the groups of the sequences it stands for, merged identical\n"
    "sequences included; pictures get a legend of the group colours and, for nodes\n"
    "proportional to frequencies, reference circles of their sizes. A laid-out network\n"
    "drawn with traits gets a minimum node radius of 6 unless --min-radius is given.\n"
    "With --column any table with a header row is read, and its rows are matched to the\n"
    "sequences by the whole name the input gave them, then by its first word (the ID of a\n"
    "FASTA header), then by the data file's name, then by one \"|\"-field of the name; the\n"
    "command tells how many sequences matched, and fails when none did. Incomplete dates\n"
    "are taken as the middle of their month or year.\n"
    "Messages go to stderr; the name of the written file goes to stdout.\n"
    "Exit status: 0 written, 1 input refused or file kept, 2 usage error.\n";

std::string withExtension(const std::string& name, const std::string& extension)
{
    const size_t dot = name.find_last_of('.');
    const size_t slash = name.find_last_of('/');
    const std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                                 ? name
                                 : name.substr(0, dot);
    return stem + "." + extension;
}

bool parseRadius(const cli::Args& args, const char* name, std::optional<int>& value, std::string& error)
{
    if (!args.values.count(name))
        return true;
    value = ParseInt(args.value(name));
    if (!value || *value < 0 || *value > 1000) {
        error = std::string(name) + " needs a whole number from 0 to 1000";
        return false;
    }
    return true;
}

// Loads the input into the diagram the way the drawing form opens it. False after the
// reader's and the form's messages.
bool loadDiagram(const std::string& input, const std::string& kind, TDrawNetwork_Diagramm& diagram,
                 DiagramDisplayOptions& options)
{
    if (kind == "dia") {
        if (!OpenUnformattedDiagram(input, diagram))
            return false;
        diagram.ApplyDefaultStyles();
        return true;
    }
    // kind == "fdi": shown as stored, with the file's display options.
    return OpenFormattedDiagram(input, diagram, options);
}

}  // namespace

namespace {
int drawCommand(int argc, char** argv);
}

int cliCommand_draw(int argc, char** argv)
{
    const int status = drawCommand(argc, argv);
    ReleaseGuiApplication();
    return status;
}

namespace {

// A figure coloured by sampling date: --palette names its ramp, --colour first=... and
// last=... set its ends. False after a message for a choice that does not apply to dates.
bool colourDateRamp(TNetwork_Diagramm& diagram, const std::string& palette,
                    const std::vector<std::pair<std::string, TColor>>& ends)
{
    if (!palette.empty()) {
        if (!IsDateRampName(palette)) {
            std::fprintf(stderr, "tessara-cli: the nodes are coloured by sampling date; --palette takes viridis, "
                                 "cividis or greyscale for them\n");
            return false;
        }
        SetDateRamp(diagram, palette);
    }
    std::optional<TColor> first, last;
    for (const auto& [end, colour] : ends) {
        if (end == "first")
            first = colour;
        else if (end == "last")
            last = colour;
        else {
            std::fprintf(stderr, "tessara-cli: the nodes are coloured by sampling date; --colour takes first=#RRGGBB "
                                 "and last=#RRGGBB (the ends of the ramp), not \"%s\"\n",
                         end.c_str());
            return false;
        }
    }
    if (first || last)
        SetDateRampEnds(diagram, first, last);
    return true;
}

// Every "--colour GROUP=#RRGGBB" (or "--colour=...") is taken out of the arguments into
// `colours`, since the option may be given several times.
std::vector<std::string> takeColours(const std::vector<std::string>& words, std::vector<std::string>& colours)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--colour" && i + 1 < words.size())
            colours.push_back(words[++i]);
        else if (words[i].rfind("--colour=", 0) == 0)
            colours.push_back(words[i].substr(9));
        else
            out.push_back(words[i]);
    }
    return out;
}

// "--mutations MODE" and "--mutations=MODE" become "--mutation-display MODE"; "--mutations"
// alone stays the switch that shows the mutations.
std::vector<std::string> separateMutationModes(int argc, char** argv)
{
    std::vector<std::string> out;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const bool nextIsMode = i + 1 < argc && (std::string(argv[i + 1]) == "positions" ||
                                                 std::string(argv[i + 1]) == "count" ||
                                                 std::string(argv[i + 1]) == "ticks");
        if (a == "--mutations" && nextIsMode) {
            out.push_back("--mutations");
            out.push_back("--mutation-display");
            out.push_back(argv[++i]);
        } else if (a.rfind("--mutations=", 0) == 0) {
            out.push_back("--mutations");
            out.push_back("--mutation-display");
            out.push_back(a.substr(12));
        } else {
            out.push_back(a);
        }
    }
    return out;
}

int drawCommand(int rawArgc, char** rawArgv)
{
    std::vector<std::string> colourChoices;
    std::vector<std::string> words = takeColours(separateMutationModes(rawArgc, rawArgv), colourChoices);
    std::vector<char*> pointers;
    for (auto& w : words)
        pointers.push_back(w.data());
    const int argc = static_cast<int>(pointers.size());
    char** argv = pointers.data();
    cli::Args args;
    std::string error;
    const std::vector<cli::Option> options = {
        {"--traits", true}, {"--no-legend", false}, {"--plain", false}, {"--names-left", false}, {"--mutation-display", true},
        {"--full-names", false}, {"--width-mm", true}, {"--font-size", true}, {"--median-names", false},
        {"--frame", false},
        {"--palette", true}, {"--legend-title", true}, {"--legend-position", true},
        {"-o", true},           {"--size", true},          {"--names", false},       {"--no-names", false},
        {"--proportional", false}, {"--no-proportional", false}, {"--mutations", false}, {"--no-mutations", false},
        {"--only-torso", false}, {"--whole-network", false}, {"--medians", false},    {"--no-medians", false},
        {"--min-radius", true}, {"--max-radius", true},    {"--median-radius", true}, {"--mp-network", false}};
    std::vector<cli::Option> allOptions = options;
    allOptions.insert(allOptions.end(), cli::TraitColumnOptionList().begin(), cli::TraitColumnOptionList().end());
    if (!cli::Parse(argc, argv, allOptions, args, error))
        return cli::Usage(kUsage, error);
    if (cli::WantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return cli::Success;
    }
    if (args.positional.size() != 1)
        return cli::Usage(kUsage, args.positional.empty() ? "no diagram given" : "more than one diagram given");
    const std::string input = args.positional[0];
    const std::string kind = LowerCaseExtension(input);
    const bool network = kind == "out" || kind == "sto";
    if (kind != "dia" && kind != "fdi" && !network)
        return cli::Usage(kUsage, "cannot draw \"" + input + "\": the diagram must end in .out, .sto, .dia or .fdi");

    int width = 777, height = 553;
    if (args.values.count("--size") && !cli::ParsePictureSize(args.value("--size"), 16, 16, width, height))
        return cli::Usage(kUsage, "--size needs WIDTHxHEIGHT, each from 16 to 20000 pixels");
    for (const auto& [on, off] : {std::pair{"--names", "--no-names"}, {"--proportional", "--no-proportional"},
                                  {"--mutations", "--no-mutations"}, {"--only-torso", "--whole-network"},
                                  {"--medians", "--no-medians"}})
        if (args.has(on) && args.has(off))
            return cli::Usage(kUsage, std::string(on) + " and " + off + " exclude each other");

    const bool plain = args.has("--plain");
    using Mode = DiagramDisplayOptions::Mutations;
    Mode mutationMode = Mode::Positions;
    int countAbove = 5;
    DiagramFigure::MutationChoice mutationChoice = DiagramFigure::MutationChoice::Auto;
    if (args.values.count("--mutation-display")) {
        const auto chosen = MutationChoiceNamed(args.value("--mutation-display"));
        if (!chosen)
            return cli::Usage(kUsage, "--mutations takes positions, count or ticks");
        mutationChoice = *chosen;
        DiagramDisplayOptions shown;
        ApplyMutationChoice(mutationChoice, shown);
        mutationMode = shown.mutationDisplay;
        countAbove = shown.countMutationsAbove;
    }
    PrintUnits print;
    if (args.values.count("--width-mm")) {
        const auto mm = ParseFloat(args.value("--width-mm"));
        if (!mm || *mm < 20 || *mm > 2000)
            return cli::Usage(kUsage, "--width-mm needs a width from 20 to 2000 millimetres");
        print.widthMm = *mm;
    }
    if (args.values.count("--font-size")) {
        const auto points = ParseFloat(args.value("--font-size"));
        if (!points || *points < 2 || *points > 72)
            return cli::Usage(kUsage, "--font-size needs a size from 2 to 72 points");
        print.SetNamePoints(*points);
    }
    if (args.values.count("--traits") && args.value("--traits").empty())
        return cli::Usage(kUsage, "--traits needs a file name");
    TraitColumnChoice columns;
    if (!cli::ReadTraitColumnOptions(args, true, columns, error))
        return cli::Usage(kUsage, error);
    if (args.values.count("--palette") && !IsPaletteName(args.value("--palette")) &&
        !IsDateRampName(args.value("--palette")))
        return cli::Usage(kUsage, "--palette takes okabe-ito, tol-muted, tableau10, set2 or greyscale (dates: "
                                  "viridis, cividis or greyscale)");
    std::vector<std::pair<std::string, TColor>> groupColours;
    for (const std::string& choice : colourChoices) {
        const size_t equals = choice.rfind('=');
        TColor colour = 0;
        if (equals == std::string::npos || equals == 0 || !ParseHexColour(choice.substr(equals + 1), colour))
            return cli::Usage(kUsage, "--colour needs GROUP=#RRGGBB, not \"" + choice + "\"");
        groupColours.push_back({choice.substr(0, equals), colour});
    }
    const std::string legendPosition = args.value("--legend-position");
    if (args.values.count("--legend-position")) {
        TDrawNetwork_Diagramm probe;
        if (!PlaceLegend(probe, width, height, DiagramDisplayOptions(), LegendChoice(), legendPosition))
            return cli::Usage(kUsage, "--legend-position takes top-right, top-left, bottom-right, bottom-left, X,Y or "
                                      "auto");
    }

    std::optional<int> minRadius, maxRadius, medianRadius;
    if (!parseRadius(args, "--min-radius", minRadius, error) || !parseRadius(args, "--max-radius", maxRadius, error) ||
        !parseRadius(args, "--median-radius", medianRadius, error))
        return cli::Usage(kUsage, error);
    if (minRadius && maxRadius && *minRadius > *maxRadius)
        return cli::Usage(kUsage, "--min-radius must not be larger than --max-radius");

    std::string output = args.value("-o");
    if (output.empty())
        output = withExtension(input, kind == "fdi" ? "png" : "fdi");
    const std::string outKind = LowerCaseExtension(output);
    DiagramPictureFormat format = DiagramPictureFormat::Png;
    NetworkGraphFormat graphFormat = NetworkGraphFormat::GraphML;
    const bool graph = NetworkGraphFormatFor(output, graphFormat);
    if (outKind != "fdi" && !graph && !DiagramPictureFormatFor(output, format))
        return cli::Usage(kUsage, "cannot write \"" + output +
                                      "\": the output must end in .png, .bmp, .pdf, .svg, .fdi, .graphml or .gml");
    if (const std::string error = cli::OutputOptionError(args, {"-o", "--traits"}); !error.empty())
        return cli::Usage(kUsage, error);
    if (SameFile(output, input))
        return cli::Usage(kUsage, "the output would replace the input diagram");
    if (args.has("--traits") && SameFile(output, args.value("--traits")))
        return cli::Usage(kUsage, "the output would replace the traits table");

    cli::InstallHandlers(args);
    EnsureGuiApplication();
    if (!cli::InputExists(input))
        return cli::Failed;
    if (!cli::OutputFree(args, output))
        return cli::Failed;

    TraitTable traits;
    if (args.has("--traits") && !LoadTraitsFile(args.value("--traits"), traits, columns))
        return cli::Failed;

    TDrawNetwork_Diagramm diagram;
    DiagramDisplayOptions display;
    if (network ? !LayOutNetworkForDrawing(input, diagram, width, height,
                                           args.has("--mp-network") ? std::optional<bool>(true) : std::nullopt,
                                           false, display)
                : !loadDiagram(input, kind, diagram, display))
        return cli::Failed;
    // Without a table the column is a label of the data file's information texts.
    const bool fromInformation = !args.has("--traits") && columns.ByColumn();
    if (fromInformation) {
        const std::string refused = TraitsFromInformation(DiagramInformationTable(diagram), columns, traits);
        if (!refused.empty()) {
            ShowMessage("The information texts cannot colour the network: " + refused + ".");
            return cli::Failed;
        }
        if (const std::string message = TraitColumnMessage(traits); !message.empty())
            ShowMessage(message);
    }
    if (args.has("--traits") || fromInformation) {
        const TraitsReport applied = ApplyTraits(diagram, traits);
        if (applied.NoneMatched) {
            ShowMessage(applied.MatchText);
            return cli::Failed;
        }
        const std::string report = TraitsReportMessage(applied);
        ShowMessage(applied.MatchText + (report.empty() ? "" : "\n" + report));
    }
    // A figure the drawing form saved: painted as the form shows it, at its size.
    const bool figure = kind == "fdi" && diagram.Figure.width > 0 && !plain;
    if (figure && !args.values.count("--size")) {
        width = diagram.Figure.width;
        height = diagram.Figure.height;
    }
    if (figure) {
        // The figure's own page and type sizes; only the options given here change them.
        if (args.values.count("--width-mm"))
            diagram.Figure.print.widthMm = print.widthMm;
        if (args.values.count("--font-size"))
            diagram.Figure.print.SetNamePoints(print.namePoints);
        if (args.has("--median-names"))
            diagram.Figure.medianNames = true;
        if (args.has("--frame"))
            diagram.Figure.frame = true;
        if (args.has("--no-legend"))
            diagram.Figure.legendShown = false;
        if (mutationChoice != DiagramFigure::MutationChoice::Auto)
            diagram.Figure.mutations = mutationChoice;
    }
    if (HasDateRamp(diagram)) {
        if (!colourDateRamp(diagram, args.value("--palette"), groupColours))
            return cli::Failed;
    } else if ((args.has("--palette") || !groupColours.empty()) && GroupColours(diagram).empty()) {
        std::fprintf(stderr, "tessara-cli: the diagram has no trait groups to colour; give --traits FILE\n");
        return cli::Failed;
    } else {
        if (args.has("--palette") && !ApplyPalette(diagram, args.value("--palette"))) {
            std::fprintf(stderr, "tessara-cli: %s is a ramp of dates; the trait groups take okabe-ito, tol-muted, "
                                 "tableau10, set2 or greyscale\n",
                         args.value("--palette").c_str());
            return cli::Failed;
        }
        for (const auto& [group, colour] : groupColours)
            if (!SetGroupColour(diagram, group, colour)) {
                std::string known;
                for (const auto& g : GroupColours(diagram))
                    known += (known.empty() ? "" : ", ") + g.group;
                std::fprintf(stderr, "tessara-cli: no trait group \"%s\" (the groups are %s)\n", group.c_str(),
                             known.c_str());
                return cli::Failed;
            }
    }
    if (args.values.count("--legend-title")) {
        std::string title = args.value("--legend-title");
        std::replace(title.begin(), title.end(), ';', ',');
        diagram.Figure.legendTitle = title;
    }

    if (args.has("--full-names")) display.showNames = display.fullNames = true;
    if (args.has("--names")) display.showNames = true;
    if (args.has("--no-names")) display.showNames = false;
    if (args.has("--proportional")) display.proportional = true;
    if (args.has("--no-proportional")) display.proportional = false;
    if (args.has("--mutations")) display.showCharacters = true;
    if (args.has("--no-mutations")) display.showCharacters = false;
    if (args.has("--only-torso")) display.onlyTorso = true;
    if (args.has("--whole-network")) display.onlyTorso = false;
    if (args.has("--medians")) display.showMedians = true;
    if (args.has("--no-medians")) display.showMedians = false;
    // Pies of the smallest nodes need a little more room than the finished view gives them.
    display.minRadius = minRadius.value_or(network && (args.has("--traits") || fromInformation)
                                               ? std::max(display.minRadius, 6)
                                                                            : display.minRadius);
    display.maxRadius = maxRadius.value_or(display.maxRadius);
    display.medianRadius = medianRadius.value_or(display.medianRadius);
    if (figure) {
        // The form's own display; only the options given here change it.
        if (args.values.count("--mutation-display"))
            display.mutationDisplay = mutationMode;
    } else {
        display.mutationDisplay = mutationMode;
        display.countMutationsAbove = plain ? 0 : countAbove;
        display.placeLabelsFreely = !args.has("--names-left") && !plain;
    }

    LegendChoice legend;
    legend.traits = legend.sizes = !args.has("--no-legend") && !plain;
    // Smooth lines and text read better in a bitmap; the drawing form's pixels are exact.
    const bool smooth = !plain;
    // The readable picture's layout: without --size the picture is as high as its network
    // needs, and cut to what is drawn once it is laid out.
    auto tidyForPicture = [&](DiagramDisplayOptions& options) {
        const bool sized = args.values.count("--size") > 0;
        if (!sized)
            height = ReadablePictureHeight(ReadablePictureNeeds(diagram, width, options, legend), width);
        TidyForPicture(diagram, width, height, options, legend);
        if (!sized)
            height = TrimReadablePicture(diagram, width, height, options, legend);
    };
    if (figure) {
        // Painted below exactly as the drawing form paints it.
    } else if (network && outKind != "fdi" && plain) {
        FitDrawingIntoImage(diagram, width, height);
    } else if (network && outKind != "fdi") {
        // The readable picture: the tidy layout fills the picture, leaving the right edge to the
        // legend; labels go where they cover nothing or are left out. Many links get ticks
        // unless the mutations' display was chosen.
        const DiagramDisplayOptions readable = ReadableDisplayOptions(diagram, display);
        display.placeLabelsFreely = !args.has("--names-left");
        display.dropCoveredLabels = readable.dropCoveredLabels;
        display.wholeNames = readable.wholeNames;
        if (!args.values.count("--mutation-display"))
            display.mutationDisplay = readable.mutationDisplay;
        display.printUnits = readable.printUnits;
        display.print = print;
        display.frame = args.has("--frame");
        display.medianDots = readable.medianDots;
        display.medianNames = args.has("--median-names");
        tidyForPicture(display);
    } else if (network && !plain) {
        // A figure for the drawing form: the readable picture's layout, recorded as the form's
        // "Tidy layout" records it, so that it opens (and is drawn again here) as drawn now.
        // The legend and the mutations' display as chosen here, recorded so that the figure
        // is painted again as this command would draw it.
        DiagramFigure& f = diagram.Figure;
        f.legendShown = !args.has("--no-legend");
        f.mutations = mutationChoice;
        DiagramDisplayOptions readable = ReadableDisplayOptions(diagram, display);
        ApplyMutationChoice(f.mutations, readable);
        readable.print = print;
        readable.frame = args.has("--frame");
        readable.medianNames = args.has("--median-names");
        tidyForPicture(readable);
        f.tidied = true;
        f.breakLinksAbove = readable.breakLinksAbove;
        f.width = width;
        f.height = height;
        f.print = print;
        f.medianNames = readable.medianNames;
        f.frame = readable.frame;
    }

    // The legend's place once the picture's layout is known (a corner depends on its size).
    if (args.values.count("--legend-position"))
        PlaceLegend(diagram, width, height, figure ? FigureDisplayOptions(diagram, display) : display, legend,
                    legendPosition);

    bool written = false;
    if (outKind == "fdi") {
        written = diagram.SaveFormatted(output, display);
    } else if (graph) {
        // The network itself, also of a saved figure (its picture settings do not matter).
        written = ExportNetworkGraph(diagram, output, graphFormat, display);
    } else if (figure) {
        // As the drawing form writes it: at the figure's print width, bitmaps at 300 dpi.
        written = WriteFigure(diagram, width, height, FigureDisplayOptions(diagram, display), output, format,
                              FigureExport(diagram));
    } else
        written = WriteFigurePicture(
            width, height,
            [&](Canvas& canvas) {
                if (smooth) {
                    PaintReadablePicture(canvas, diagram, width, height, display, legend);
                } else {
                    diagram.Draw(canvas, width, height, display);
                    DrawLegendInFreeCorner(canvas, diagram, width, height, display, legend);
                }
            },
            output, format, "Network diagram drawn by Tessara", display.printUnits ? display.print.widthMm : 0);
    if (!written)
        return cli::Failed;
    if (diagram.LabelsLeftOut > 0)
        ShowMessage(LeftOutLabelsMessage(diagram));
    std::printf("%s\n", output.c_str());
    return cli::Success;
}

}  // namespace
