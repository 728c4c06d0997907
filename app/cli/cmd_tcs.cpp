// tessara-cli tcs: a statistical parsimony (TCS) network from a data file, written as a result file.
#include <cstdlib>

#include "calc/Statistical_parsimony.h"
#include "cli/NetworkCommand.h"
#include "cli/VcfSelectionOptions.h"

extern const char* const cliSummary_tcs = "calculate a statistical parsimony (TCS) network and write its result file";

namespace {
const char* const kUsage =
    "usage: tessara-cli tcs INPUT [-o OUT.out] [--connect | --probability P | --steps N]\n"
    "                       [--region CHR:FROM-TO] [--samples FILE] [--yes|--no]\n"
    "\n"
    "Calculates the statistical parsimony network (TCS) of the distinct sequences of the data file\n"
    "INPUT, read as median joining reads it (.rdf, .ami, .rmf, .sco; .phy, .nex, FASTA\n"
    ".fas/.fasta/.fa, VCF .vcf/.vcf.gz/.bcf, .tor and .ych files are first translated into an rdf\n"
    "file next to them), and writes the network result file. The network is that of PopART's TCS\n"
    "(Leigh & Bryant 2015): groups of sequences are joined in order of increasing distance until\n"
    "all are one network. Unsampled intermediate sequences are named mv1, mv2, ... like median\n"
    "vectors, one link per step. Without -o the file is written next to the input, named like it\n"
    "with the extension .out; the name given with -o is also made to end in .out.\n"
    "\n"
    "  -o OUT.out        write the result file here\n"
    "  --connect         join everything into one network (the default)\n"
    "  --probability P   stop at the connection limit of Templeton, Crandall & Sing (1992): the\n"
    "                    most steps whose probability of parsimony is at least P, 0.5..0.999;\n"
    "                    groups further apart stay separate networks\n"
    "  --steps N         stop at a connection limit of N steps instead, 1..10000\n"
    "  --region R        (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F       (VCF) only the samples named in F, one a line\n"
    "  --threads N       threads of the pairwise steps (all cores); the same result for any N\n"
    "  --yes             answer Yes to the program's questions (replace an existing result or translated rdf file)\n"
    "  --no              answer No to them (the default)\n"
    "\n"
    "The connection limit, the number of networks and the size of the network with its\n"
    "intermediates of degree two joined go to stderr with the messages; the name of the written\n"
    "file goes to stdout.\n"
    "A FASTA file may be gzip-compressed (.fasta.gz); INPUT \"-\" reads FASTA from standard input\n"
    "and needs -o, whose name with the extension .rdf (.ami) also names the data file.\n"
    "\n"
    "Exit status: 0 written, 1 input refused or nothing written, 2 usage error.\n";

bool ParseProbability(const cli::Args& args, double& value, std::string& error)
{
    if (!args.has("--probability"))
        return true;
    const std::string text = args.value("--probability");
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(parsed >= 0.5 && parsed <= 0.999)) {
        error = "--probability must be a number from 0.5 to 0.999";
        return false;
    }
    value = parsed;
    return true;
}
}  // namespace

int cliCommand_tcs(int argc, char** argv)
{
    cli::Args args;
    std::string error;
    int status = 0;
    if (!cli::Begin(argc, argv, cli::WithVcfSelection({{"-o", true}, {"--probability", true}, {"--steps", true}, {"--connect", false}}),
                    kUsage, "input file", args, status))
        return status;
    if (args.has("--probability") && args.has("--steps"))
        return cli::Usage(kUsage, "--probability and --steps exclude each other");
    if (args.has("--connect") && (args.has("--probability") || args.has("--steps")))
        return cli::Usage(kUsage, "--connect and a connection limit exclude each other");
    TCSParameters parameters;
    parameters.Limited = args.has("--probability") || args.has("--steps");
    if (!ParseProbability(args, parameters.Probability, error) ||
        !cli::ParseIntRange(args, "--steps", 1, 10000, parameters.FixedSteps, error))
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
    const TaxonRows* givenRows = input.Rows ? &input.Rows : nullptr;
    // Observed and inferred sequences together stay within the same limit.
    const TCSResult result = CalculateStatisticalParsimony(data, parameters, input.BinaryData, input.AminoData, {},
                                                           static_cast<int>(taxonLimit), {}, givenRows);
    if (result.Outcome == NetworkOutcome::TaxonLimit)
        std::fprintf(stderr,
                     "tessara-cli: the network needs more than %zu nodes (distinct haplotypes and intermediate "
                     "sequences); nothing written. Use --steps or --probability for fewer steps.\n",
                     taxonLimit);
    if (result.Outcome != NetworkOutcome::Calculated)
        return cli::Failed;
    if (parameters.Limited)
        std::fprintf(stderr, "tessara-cli: connection limit %d steps\n", result.ConnectionLimit);
    std::fprintf(stderr,
                 "tessara-cli: %d intermediate sequences; %d network%s; with intermediates of degree two joined "
                 "%d vertices, %d links, %lld steps\n",
                 result.IntermediateCount, result.Components, result.Components == 1 ? "" : "s",
                 result.JoinedVertices, result.JoinedLinks, static_cast<long long>(result.Steps));
    const TaxonRows networkRows =
        givenRows ? InferredAfterRows(data, result.ObservedCount, *givenRows) : TaxonRows();
    return cli::WriteNetwork(outputName, input, data, result.Links, 0, givenRows ? &networkRows : nullptr);
}
