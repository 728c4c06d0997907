// tessara-cli mismatch: the distribution of pairwise differences of a data set, printed bin by
// bin and drawn as the mismatch form draws its chart.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "cli/VcfSelectionOptions.h"
#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/umwandl.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramExport.h"
#include "tools/MismatchChart.h"
#include "platform/RunState.h"
#include "tools/Mismatch.h"

extern const char* const cliSummary_mismatch = "print and draw the mismatch distribution of a data file";

namespace {

const char* const kUsage =
    "usage: tessara-cli mismatch INPUT [-o CHART] [--plain] [--exclude-taxa A,B,...]\n"
    "                            [--exclude-characters C,D,...] [--region CHR:FROM-TO]\n"
    "                            [--samples FILE] [--yes|--no]\n"
    "\n"
    "Reads a data file (.rdf or .ami; .tor, .ych, alignments and VCF files are translated next to\n"
    "them first) and prints the number of pairs of individuals that differ at k active\n"
    "characters, one line \"k count\" for k = 0 up to the largest difference, then \"Mean: x\"\n"
    "(the unweighted mean pairwise difference with 3 decimals; \"-\" without any pair). States\n"
    "are compared as they are written; weights play no part. With pairs, three lines follow:\n"
    "\"Tau: x\" and \"Theta0: x\" of the distribution expected after a sudden expansion (Rogers &\n"
    "Harpending 1992, fitted by its moments, Rogers 1995) and \"Raggedness: r\" (Harpending 1994).\n"
    "\n"
    "  -o CHART                  draw the chart: .png .bmp (800x641 pixels), .pdf (one A4\n"
    "                            landscape page) or .svg, its scale at round steps and the\n"
    "                            expected distribution drawn over the bars\n"
    "  --plain                   draw the chart exactly as the mismatch form does\n"
    "  --exclude-taxa LIST       taxa left out, by name (blanks in names are removed on reading)\n"
    "  --exclude-characters LIST characters left out, by name (the column numbers in most files)\n"
    "  --region R                (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F               (VCF) only the samples named in F, one a line\n"
    "  --threads N               threads of the pairwise steps (all cores); the same result for any N\n"
    "  --yes                     replace existing files (the chart, a translated .rdf)\n"
    "  --no                      keep existing files (the default)\n"
    "\n"
    "Exit status: 0 done, 1 input refused, a name not found or a file kept, 2 usage error.\n";

// Makes the taxa (characters) named in the option's list inactive. Names are compared without
// blanks, as the reader leaves them. False after a message when a name is not there.
template <typename Elements>
bool Exclude(Elements& elements, const cli::Args& args, const char* option, const char* kind, const std::string& input)
{
    if (!args.values.count(option))
        return true;
    for (std::string name : cli::SplitList(args.value(option))) {
        std::erase(name, ' ');
        bool found = false;
        for (auto& element : elements)
            if (element.Name == name) {
                element.Active = false;
                found = true;
            }
        if (!found) {
            std::fprintf(stderr, "tessara-cli: no %s named \"%s\" in \"%s\"\n", kind, name.c_str(), input.c_str());
            return false;
        }
    }
    return true;
}

int mismatchCommand(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv, cli::WithVcfSelection({{"-o", true}, {"--plain", false}, {"--exclude-taxa", true}, {"--exclude-characters", true}}),
                    kUsage, "data file", args, status))
        return status;
    const std::string input = args.positional[0];
    std::optional<VcfSelectionScope> vcfSelection;
    if (!cli::SelectVcfCalls(args, kUsage, input, vcfSelection, status))
        return status;
    const std::string output = args.value("-o");
    DiagramPictureFormat format = DiagramPictureFormat::Png;
    if (args.values.count("-o") && !DiagramPictureFormatFor(output, format))
        return cli::Usage(kUsage, "cannot write \"" + output + "\": the chart must end in .png, .bmp, .pdf or .svg");

    if (const std::string error = cli::OutputOptionError(args, {"-o"}); !error.empty())
        return cli::Usage(kUsage, error);
    if (args.values.count("-o") && SameFile(output, input))
        return cli::Usage(kUsage, "the chart would replace the data file");
    cli::InstallHandlers(args);
    if (!cli::InputExists(input))
        return cli::Failed;
    if (!output.empty() && !cli::OutputFree(args, output))
        return cli::Failed;

    Trdf_DataSet data;
    if (ReadMismatchData(input, data) != MismatchReading::Read)
        return cli::Failed;

    if (!Exclude(data.Sequences, args, "--exclude-taxa", "taxon", input) ||
        !Exclude(data.Characters, args, "--exclude-characters", "character", input))
        return cli::Failed;

    const MismatchCounts counts = ComputeMismatchCounts(data);
    if (counts.MaxDifference > MismatchDesignedLimit)
        ShowMessage(MismatchLimitMessage(counts.MaxDifference));
    for (int k = 0; k <= counts.MaxDifference; ++k)
        std::printf("%d %lld\n", k, static_cast<long long>(counts.Bin(k)));
    std::printf("Mean: %s\n", counts.Total() > 0 ? FormatFixed(counts.Mean(), 3).c_str() : "-");
    const MismatchExpansionFit fit = FitSuddenExpansion(counts);
    if (fit.Fitted) {
        std::printf("Tau: %s\n", FormatFixed(fit.Tau, 3).c_str());
        std::printf("Theta0: %s\n", FormatFixed(fit.Theta0, 3).c_str());
        std::printf("Raggedness: %s\n", FormatFixed(fit.Raggedness, 4).c_str());
    }
    std::fflush(stdout);

    if (!output.empty()) {
        const MismatchChartGeometry chart =
            args.has("--plain") ? LayoutMismatchChart(counts, ChartBaseWidth, ChartBaseHeight)
                                : LayoutReadableMismatchChart(counts, fit, ChartBaseWidth, ChartBaseHeight);
        if (!WriteMismatchPicture(chart, output, format))
            return cli::Failed;
    }
    return cli::Success;
}

}  // namespace

int cliCommand_mismatch(int argc, char** argv)
{
    const int status = mismatchCommand(argc, argv);
    ReleaseGuiApplication();
    return status;
}
