// tessara-cli simulate: the forward simulation without its window. The parameters come as options
// with the form's defaults and ranges; --seed repeats a run exactly.
#include <unistd.h>

#include <QImage>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "data/TextFile.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramExport.h"
#include "platform/RunState.h"
#include "tools/ForwardSimulation.h"
#include "tools/SimulationDisplays.h"
#include "tools/SimulationPainter.h"

extern const char* const cliSummary_simulate =
    "forward simulation of a population of binary haplotypes, written as .fsi";

namespace {

const char* const kUsage =
    "usage: tessara-cli simulate -o OUT.fsi [--sequences N] [--haplotypes H] [--frequencies a,b,...]\n"
    "                            [--load FILE.fsi|FILE.rdf] [--sequence-length L] [--years-per-mutation Y]\n"
    "                            [--max-change C] [--sigma S] [--generation-years G] [--generations N]\n"
    "                            [--event SIZE,START,DURATION]... [--seed N] [--size-plot PNG] [--tree PNG]\n"
    "                            [--yes|--no]\n"
    "\n"
    "Lets a population of binary haplotypes evolve under Wright-Fisher reproduction, random or\n"
    "scheduled size changes and infinite-sites mutation, and writes the final population as a\n"
    "simulation file (one haplotype per line: sequence;count, the all-zero root first).\n"
    "\n"
    "Start population (generated unless --load is given):\n"
    "  --sequences N          overall number of sequences, 1..99999 (default 1000)\n"
    "  --haplotypes H         number of haplotypes, 1..10 (default 5; haplotype k carries site k)\n"
    "  --frequencies a,b,...  individuals per haplotype instead of an equal share\n"
    "  --load FILE            start from a simulation file (.fsi) or a binary rdf data file (.rdf)\n"
    "Parameters:\n"
    "  --sequence-length L    mutation trials per individual and generation, 1..999 (default 369)\n"
    "  --years-per-mutation Y one mutation every Y years, 100..999999 (default 20180)\n"
    "  --max-change C         largest random size change per generation, 0..1000 (default 50)\n"
    "  --sigma S              width of the random size change, 1..8 (default 3)\n"
    "  --generation-years G   average generation duration in years, 10..40 (default 20)\n"
    "  --generations N        number of generations, 1..9999 (default 1000)\n"
    "  --refresh N            generations between removals of sites nobody carries, 1..20 (default 5)\n"
    "  --event SIZE,START,DURATION  a scheduled size change (repeatable): size 1..999999,\n"
    "                         start generation 1..9999, duration 1..99\n"
    "  --seed N               seed of the random numbers (default: from the clock, printed on stderr)\n"
    "Output:\n"
    "  -o OUT.fsi             the final population (the extension is made .fsi)\n"
    "  --size-plot PNG        the population size plot as the form draws it\n"
    "  --tree PNG             the haplotype tree view of the final population\n"
    "  --yes / --no           replace existing output files / keep them (the default)\n"
    "\n"
    "A progress bar is shown on stderr when it is a terminal.\n"
    "Exit status: 0 written, 1 input refused or output kept, 2 usage error.\n";

constexpr int kImageWidth = 495;
constexpr int kImageHeight = 600;

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// The progress bar, drawn only on a terminal; messages shown during the run clear its line first.
class ProgressBar {
public:
    explicit ProgressBar(int total) : total_(total), enabled_(isatty(STDERR_FILENO) == 1) {}
    void Show(int done)
    {
        if (!enabled_)
            return;
        const int percent = static_cast<int>(static_cast<int64_t>(done) * 100 / total_);
        if (percent == shownPercent_)
            return;
        shownPercent_ = percent;
        const int filled = percent * 40 / 100;
        std::fprintf(stderr, "\r[%s%s] %3d%% generation %d/%d", std::string(static_cast<size_t>(filled), '#').c_str(),
                     std::string(static_cast<size_t>(40 - filled), '.').c_str(), percent, done, total_);
        std::fflush(stderr);
        onLine_ = true;
    }
    void ClearLine()
    {
        if (onLine_) {
            std::fputs("\r\033[K", stderr);
            onLine_ = false;
            shownPercent_ = -1;
        }
    }
    void Finish()
    {
        if (onLine_) {
            std::fputc('\n', stderr);
            onLine_ = false;
        }
    }

private:
    int total_;
    bool enabled_;
    bool onLine_ = false;
    int shownPercent_ = -1;
};

bool WritePng(const DisplayList& list, const std::string& fileName)
{
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        Canvas canvas(image);
        simulation_painting::Paint(canvas, list);
    }
    return WriteImagePicture(image, fileName, DiagramPictureFormat::Png);
}

int simulateCommand(int argc, char** argv)
{
    // --event may be given several times: take those out before the common parser sees the rest.
    std::vector<std::string> events;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--event") {
            if (i + 1 >= argc)
                return cli::Usage(kUsage, "option --event needs a value");
            events.push_back(argv[++i]);
        } else if (a.rfind("--event=", 0) == 0) {
            events.push_back(a.substr(8));
        } else {
            rest.push_back(argv[i]);
        }
    }
    cli::Args args;
    std::string error;
    const std::vector<cli::Option> options = {
        {"-o", true},          {"--sequences", true},          {"--haplotypes", true}, {"--frequencies", true},
        {"--load", true},      {"--sequence-length", true},    {"--years-per-mutation", true},
        {"--max-change", true}, {"--sigma", true},             {"--generation-years", true},
        {"--generations", true}, {"--refresh", true},          {"--seed", true},       {"--size-plot", true},
        {"--tree", true},
    };
    if (!cli::Parse(static_cast<int>(rest.size()), rest.data(), options, args, error))
        return cli::Usage(kUsage, error);
    if (cli::WantsHelp(args)) {
        std::fputs(kUsage, stdout);
        return cli::Success;
    }
    if (!args.positional.empty())
        return cli::Usage(kUsage, "unexpected argument \"" + args.positional[0] + "\"");
    if (!args.has("-o"))
        return cli::Usage(kUsage, "no output file given (-o OUT.fsi)");
    if (args.has("--load") && (args.has("--sequences") || args.has("--haplotypes") || args.has("--frequencies")))
        return cli::Usage(kUsage, "--load excludes --sequences, --haplotypes and --frequencies");

    SimulationParameterTexts texts;
    texts.SequenceLength = args.value("--sequence-length", texts.SequenceLength);
    texts.YearsPerMutation = args.value("--years-per-mutation", texts.YearsPerMutation);
    texts.MaxSizeChange = args.value("--max-change", texts.MaxSizeChange);
    texts.Sigma = args.value("--sigma", texts.Sigma);
    texts.GenerationDuration = args.value("--generation-years", texts.GenerationDuration);
    texts.GenerationCount = args.value("--generations", texts.GenerationCount);
    texts.RefreshInterval = args.value("--refresh", texts.RefreshInterval);
    for (const std::string& event : events) {
        const std::vector<std::string> fields = Split(event, ',');
        if (fields.size() != 3)
            return cli::Usage(kUsage, "--event takes SIZE,START,DURATION, not \"" + event + "\"");
        texts.Events.push_back({fields[0], fields[1], fields[2]});
    }

    GeneratedPopulationRequest request;
    request.Sequences = args.value("--sequences", request.Sequences);
    request.Haplotypes = args.value("--haplotypes", request.Haplotypes);
    if (args.has("--frequencies")) {
        request.EquallyDistributed = false;
        request.Frequencies = Split(args.value("--frequencies"), ',');
        if (!args.has("--haplotypes"))
            request.Haplotypes = std::to_string(request.Frequencies.size());
        else if (args.value("--haplotypes") != std::to_string(request.Frequencies.size()))
            return cli::Usage(kUsage, "--frequencies must give one number per haplotype");
    }

    uint64_t seed = 0;
    if (args.has("--seed")) {
        const std::string text = args.value("--seed");
        char* end = nullptr;
        seed = std::strtoull(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || text[0] == '-')
            return cli::Usage(kUsage, "--seed takes a non-negative integer");
    } else {
        seed = ClockSeed();
    }

    if (const std::string error = cli::OutputOptionError(args, {"-o", "--size-plot", "--tree"}); !error.empty())
        return cli::Usage(kUsage, error);
    std::string output = args.value("-o");
    ForceExtension("fsi", output);
    const std::string sizePlot = args.value("--size-plot");
    const std::string treePicture = args.value("--tree");
    for (const char* option : {"--size-plot", "--tree"})
        if (args.has(option) && LowerCaseExtension(args.value(option)) != "png")
            return cli::Usage(kUsage, std::string(option) + " writes a PNG picture: its name must end in .png");
    {
        std::vector<cli::NamedFile> outputs{{"-o", output}};
        if (!sizePlot.empty())
            outputs.push_back({"--size-plot", sizePlot});
        if (!treePicture.empty())
            outputs.push_back({"--tree", treePicture});
        if (!cli::OutputsApart({{"--load", args.value("--load")}}, outputs))
            return cli::UsageError;
    }
    cli::InstallHandlers(args);

    // Outputs are checked before the run, which may be long.
    for (const std::string& file : {output, sizePlot, treePicture}) {
        if (file.empty() || !FileExists(file))
            continue;
        if (!AskYesNo("The file " + file + " already exists. Do you want to replace it?")) {
            std::fprintf(stderr, "tessara-cli: %s kept; nothing written (use --yes to replace it)\n", file.c_str());
            return cli::Failed;
        }
    }

    SimulationParameters parameters;
    if (ReadSimulationParameters(texts, parameters) != SimulationField::None)
        return cli::Failed;
    TPopulation start;
    if (args.has("--load")) {
        const std::string input = args.value("--load");
        if (!cli::InputExists(input))
            return cli::Failed;
        if (!LoadStartPopulation(input, start))
            return cli::Failed;
    } else if (!GenerateStartPopulation(request, start)) {
        return cli::Failed;
    }
    if (!args.has("--seed"))
        std::fprintf(stderr, "seed %" PRIu64 "\n", seed);

    ProgressBar bar(parameters.GenerationCount);
    platform::Handlers& handlers = platform::CurrentHandlers();
    const auto showMessage = handlers.showMessage;
    handlers.showMessage = [&bar, showMessage](const std::string& text) {
        bar.ClearLine();
        if (showMessage)
            showMessage(text);
        else
            std::fprintf(stderr, "%s\n", platform::ConsoleText(text).c_str());
    };

    ForwardSimulation simulation(parameters, start, seed);
    while (!simulation.Finished()) {
        simulation.NextGeneration();
        bar.Show(simulation.Generation());
    }
    bar.Finish();
    handlers.showMessage = showMessage;

    const std::vector<SavedHaplotype> saved = SavedHaplotypes(simulation.SimSet());
    if (!WriteSimulationFile(output, saved))
        return cli::Failed;
    std::printf("%d individuals, %zu haplotypes, %d sites written to %s\n", simulation.PopulationSize(),
                saved.size(), simulation.SimSet().SiteCount(), output.c_str());

    if (!sizePlot.empty() || !treePicture.empty()) {
        EnsureGuiApplication();
        if (!sizePlot.empty()) {
            QImage scratch(1, 1, QImage::Format_RGB32);
            DisplayList list;
            {
                Canvas canvas(scratch);
                list = PopulationSizePlot(simulation.SizeHistory(), simulation.Generation(),
                                          parameters.GenerationCount, kImageWidth, kImageHeight,
                                          simulation_painting::MetricsOf(canvas));
            }
            if (!WritePng(list, sizePlot))
                return cli::Failed;
        }
        if (!treePicture.empty()) {
            const HaplotypeTree tree =
                BuildHaplotypeTree(HaplotypeEntriesOf(simulation.SimSet()), kImageWidth, kImageHeight);
            if (tree.WrongCoordinates)
                ShowMessage(kWrongCoordinatesMessage);
            if (!WritePng(TreeViewPicture(tree, kImageWidth, kImageHeight), treePicture))
                return cli::Failed;
        }
    }
    return cli::Success;
}

}  // namespace

int cliCommand_simulate(int argc, char** argv)
{
    const int status = simulateCommand(argc, argv);
    ReleaseGuiApplication();
    return status;
}
