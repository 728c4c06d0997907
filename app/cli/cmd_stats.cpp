// tessara-cli stats: the figures of the statistics window for a network or diagram file,
// printed and exported as a ".sta" file.
#include <cctype>
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "data/TextFile.h"
#include "diagram/LayoutSession.h"
#include "diagram/Statistics.h"
#include "platform/RunState.h"

extern const char* const cliSummary_stats = "print the statistics of a network or diagram and write them as .sta";

namespace {
const char* const kUsage =
    "usage: tessara-cli stats DIAGRAM [-o OUT.sta] [--mp-network] [--yes|--no]\n"
    "\n"
    "DIAGRAM is a network result file (.out), an MP result file (.sto), an unformatted (.dia)\n"
    "or a formatted diagram (.fdi). Prints the mutations outside the torso, the estimated\n"
    "(or, for MP results, the Steiner-tree) number of mutations within the torso, the totals\n"
    "of taxa and haplotypes and the mutation count of every character, as the statistics\n"
    "window shows them, and writes them to a .sta file (default: DIAGRAM with the extension\n"
    "replaced by .sta).\n"
    "\n"
    "  -o OUT.sta      write the statistics here (the extension is made .sta)\n"
    "  --mp-network    (.sto) take the shortest trees as a network of their own\n"
    "  --yes           replace an existing .sta file (otherwise it is kept and nothing is written)\n"
    "  --no            keep an existing .sta file (the default)\n"
    "\n"
    "Exit status: 0 written, 1 input refused or file kept, 2 usage error.\n";

// The diagram as the drawing form shows it after opening the file: for result and MP files
// every link and every node at a link is shown once the layout is done.
bool LoadForStatistics(const std::string& input, const std::string& ext, bool mpNetwork, TDrawNetwork_Diagramm& d)
{
    if (ext == "out" || ext == "sto") {
        std::optional<bool> answer;
        if (mpNetwork)
            answer = true;
        if (!OpenNetworkFile(input, d, 777, 553, answer))
            return false;
        for (auto& link : d.Links)
            link.Active = true;
        for (auto& taxon : d.Taxa)
            taxon.Active = false;
        for (const auto& link : d.Links)
            for (const std::string* end : {&link.Taxon1, &link.Taxon2}) {
                const int t = d.FindTaxon(*end);
                if (t > 0)
                    d.Taxon(t).Active = true;
            }
        return true;
    }
    if (ext == "dia") {
        d.Clear();
        if (!OpenUnformattedDiagram(input, d))
            return false;
    } else {
        DiagramDisplayOptions options = FinishedViewOptions();
        d.Clear();
        if (!OpenFormattedDiagram(input, d, options))
            return false;
    }
    ShowOriginalNetwork(d);
    return true;
}

}  // namespace

int cliCommand_stats(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv, {{"-o", true}, {"--mp-network", false}}, kUsage, "diagram file", args, status))
        return status;
    cli::InstallHandlers(args);

    const std::string input = args.positional[0];
    const std::string ext = LowerCaseExtension(input);
    if (ext != "out" && ext != "sto" && ext != "dia" && ext != "fdi")
        return cli::Usage(kUsage, "cannot read \"" + input + "\": the diagram must end in .out, .sto, .dia or .fdi");
    if (!cli::InputExists(input))
        return cli::Failed;
    std::string output = args.value("-o", input);
    ForceExtension("sta", output);
    if (const std::string error = cli::OutputOptionError(args, {"-o"}); !error.empty())
        return cli::Usage(kUsage, error);
    if (SameFile(output, input))
        return cli::Usage(kUsage, "the statistics would replace the diagram itself");

    TDrawNetwork_Diagramm diagram;
    if (!LoadForStatistics(input, ext, args.has("--mp-network"), diagram))
        return cli::Failed;
    const NetworkStatistics statistics = ComputeStatistics(diagram);
    for (const auto& row : statistics.Rows())
        std::printf("%s%s\n", row.caption.c_str(), row.value.c_str());
    std::printf("\nMaximum number of mutations at character\n");
    for (const auto& line : statistics.CharacterLines())
        std::printf("%s\n", line.c_str());
    std::fflush(stdout);

    if (FileExists(output) && !AskYesNo("The file " + output + " already exists. Do you want to replace it?")) {
        std::fprintf(stderr, "tessara-cli: %s kept; nothing written (use --yes to replace it)\n", output.c_str());
        return cli::Failed;
    }
    if (!ExportStatistics(statistics, output))
        return cli::Failed;
    return cli::Success;
}
