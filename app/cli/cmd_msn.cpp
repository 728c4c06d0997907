// tessara-cli msn: a minimum spanning network from a data file, written as a result file (.out).
#include "calc/Minimum_spanning.h"
#include "cli/NetworkCommand.h"
#include "cli/VcfSelectionOptions.h"

extern const char* const cliSummary_msn = "calculate a minimum spanning network and write its result file (.out)";

namespace {
const char* const kUsage =
    "usage: tessara-cli msn INPUT [-o OUT.out] [--epsilon N] [--region CHR:FROM-TO]\n"
    "                       [--samples FILE] [--yes|--no]\n"
    "\n"
    "Calculates the minimum spanning network (the union of all minimum spanning trees) of the\n"
    "distinct sequences of the data file INPUT, read as median joining reads it (.rdf, .ami, .rmf,\n"
    ".sco; .phy, .nex, FASTA .fas/.fasta/.fa, VCF .vcf/.vcf.gz/.bcf, .tor and .ych files are first\n"
    "translated into an rdf file next to them), and writes the network result file. Without -o it\n"
    "is written next to the input, named like it with the extension .out; the name given with -o\n"
    "is also made to end in .out.\n"
    "\n"
    "  -o OUT.out     write the result file here\n"
    "  --epsilon N    also link pairs up to N longer than the path joining them, 0..255 (0);\n"
    "                 measured in weights, like the epsilon of median joining\n"
    "  --region R     (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F    (VCF) only the samples named in F, one a line\n"
    "  --threads N    threads of the pairwise steps (all cores); the same result for any N\n"
    "  --yes          answer Yes to the program's questions (replace an existing result or translated rdf file)\n"
    "  --no           answer No to them (the default)\n"
    "\n"
    "A FASTA file may be gzip-compressed (.fasta.gz); INPUT \"-\" reads FASTA from standard input\n"
    "and needs -o, whose name with the extension .rdf (.ami) also names the data file.\n"
    "\n"
    "Messages go to stderr; the name of the written file goes to stdout.\n"
    "Exit status: 0 written, 1 input refused or nothing written, 2 usage error.\n";
}  // namespace

int cliCommand_msn(int argc, char** argv)
{
    cli::Args args;
    std::string error;
    int status = 0;
    if (!cli::Begin(argc, argv, cli::WithVcfSelection({{"-o", true}, {"--epsilon", true}}), kUsage, "input file", args, status))
        return status;
    MSNParameters parameters;
    if (!cli::ParseIntRange(args, "--epsilon", 0, 255, parameters.Epsilon, error))
        return cli::Usage(kUsage, error);
    cli::InstallHandlers(args);

    cli::NetworkCommandFiles files;
    if (!cli::SettleNetworkFiles(args, kUsage, true, files, status, true))
        return status;
    const std::string& inputName = files.inputName;
    const std::string& outputName = files.outputName;
    const size_t taxonLimit = files.taxonLimit;
    Trdf_DataSet data;
    MJInput input;
    // A FASTA input's data set comes from its translation as it stands in memory.
    if (!LoadMedianJoiningData(inputName, data, input, taxonLimit, files.kept.get()))
        return cli::Failed;
    MSNResult result;
    {
        cli::ProgressLine progress("Minimum spanning network");
        result = CalculateMinimumSpanningNetwork(data, parameters, progress.callback(),
                                                 input.Rows ? &input.Rows : nullptr);
    }
    if (result.Outcome != NetworkOutcome::Calculated)
        return cli::Failed;
    return cli::WriteNetwork(outputName, input, data, result.Links, result.Epsilon,
                             input.Rows ? &input.Rows : nullptr);
}
