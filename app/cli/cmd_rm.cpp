// tessara-cli rm: reduced-median network of binary data, with the split data file (.rmf) and
// the network result file (.out).
#include <cstdio>
#include <string>

#include "calc/Reduced_median.h"
#include "cli/CliSupport.h"
#include "cli/VcfSelectionOptions.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

extern const char* const cliSummary_rm = "reduced-median network of binary data (.out) and its split data (.rmf)";

namespace {
const char* const kUsage =
    "usage: tessara-cli rm INPUT [-o OUT.out] [--rmf OUT.rmf] [--threshold R] [--frequency-criterion]\n"
    "                     [--no-links] [--region CHR:FROM-TO] [--samples FILE] [--yes|--no]\n"
    "\n"
    "Calculates a reduced-median network. INPUT is a binary rdf file or a star-contracted .sco\n"
    "file; nucleotide data are recoded into binary data when every position holds at most two\n"
    "states; .phy, .nex, FASTA (.fas, .fasta, .fa) and VCF files are translated with binary\n"
    "recoding (and .tor, .ych as they are) into an rdf file next to the input first.\n"
    "\n"
    "  -o OUT.out             the network result file (default: the input name with .out)\n"
    "  --rmf OUT.rmf          the split data file (default: the input name with .rmf)\n"
    "  --threshold R          reduction threshold r (default 2.00)\n"
    "  --frequency-criterion  leave out taxa of frequency 1 that no other taxon repeats\n"
    "  --no-links             write the split data only, no network\n"
    "  --region R             (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F            (VCF) only the samples named in F, one a line\n"
    "  --threads N            threads of the pairwise steps (all cores); the same result for any N\n"
    "  --yes                  replace existing output files\n"
    "  --no                   keep existing output files and stop (the default)\n"
    "\n"
    "A FASTA file may be gzip-compressed (.fasta.gz); INPUT \"-\" reads FASTA from standard input\n"
    "and needs -o, whose name with the extension .rdf (.ami) also names the data file.\n"
    "\n"
    "Messages go to stderr; the names of the written files go to stdout.\n"
    "Exit status: 0 written, 1 input refused or calculation stopped, 2 usage error.\n";

}  // namespace

int cliCommand_rm(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv,
                    cli::WithVcfSelection({{"-o", true},
                     {"--rmf", true},
                     {"--threshold", true},
                     {"--frequency-criterion", false},
                     {"--no-links", false}}),
                    kUsage, "input file", args, status))
        return status;
    if (const std::string error = cli::OutputOptionError(args, {"-o", "--rmf"}); !error.empty())
        return cli::Usage(kUsage, error);
    cli::InstallHandlers(args);

    double threshold = 2.0;
    if (args.has("--threshold") && !ParseReductionThreshold(args.value("--threshold"), threshold))
        return cli::Usage(kUsage, "--threshold needs a number");
    // A ratio of frequencies: below 0 it would justify every split.
    if (threshold < 0)
        return cli::Usage(kUsage, "--threshold must not be negative");

    std::string input = args.positional[0];
    std::optional<VcfSelectionScope> vcfSelection;
    if (!cli::SelectVcfCalls(args, kUsage, input, vcfSelection, status))
        return status;
    if (!cli::ReadStandardInput(args, true, kUsage, input, status))
        return status;
    if (!cli::InputExists(input))
        return cli::Failed;
    ReducedMedianCalculation rm;
    if (!rm.OpenDataFile(input))
        return cli::Failed;
    rm.ReductionThreshold = threshold;
    rm.FrequencyCriterion = args.has("--frequency-criterion");
    rm.GenerateLinks = !args.has("--no-links");

    std::string rmf = args.value("--rmf", rm.SplitFileNameFor());
    ForceExtension("rmf", rmf);
    std::string out = args.value("-o", rm.ResultFileNameFor());
    ForceExtension("out", out);
    if (!cli::OutputsApart({{"", input}}, {{"--rmf", rmf}, {"-o", out}}))
        return cli::UsageError;
    if (!cli::MayReplace(rmf) || (rm.GenerateLinks && !cli::MayReplace(out)))
        return cli::Failed;

    bool rmfWritten = false, outWritten = false;
    const bool done = rm.Calculate(
        [&] {
            rmfWritten = true;
            return std::optional<std::string>(rmf);
        },
        [&] {
            outWritten = true;
            return std::optional<std::string>(out);
        });
    if (!done)
        return cli::Failed;
    rmfWritten = rmfWritten && rm.SplitFileWritten;
    outWritten = outWritten && rm.ResultFileWritten;
    if (rmfWritten)
        std::printf("%s\n", rmf.c_str());
    if (outWritten)
        std::printf("%s\n", out.c_str());
    return rmfWritten && (outWritten || !rm.GenerateLinks) ? cli::Success : cli::Failed;
}
