// tessara-cli mj: a median-joining network from a data file, written as a result file (.out).
#include <cstdio>
#include <string>

#include "calc/MJ_Input.h"
#include "calc/Median_joining.h"
#include "calc/ResultFile.h"
#include "cli/CliSupport.h"
#include "cli/VcfSelectionOptions.h"
#include "cli/NetworkCommand.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

extern const char* const cliSummary_mj = "calculate a median-joining network and write its result file (.out)";

namespace {
const char* const kUsage =
    "usage: tessara-cli mj INPUT [-o OUT.out] [--epsilon N] [--frequency-criterion] [--greedy-fhp]\n"
    "                      [--transversion N] [--transition N]\n"
    "                      [--region CHR:FROM-TO] [--samples FILE] [--yes|--no]\n"
    "\n"
    "Calculates a median-joining network of the data file INPUT (.rdf, .ami, .rmf, .sco; .phy,\n"
    ".nex, FASTA .fas/.fasta/.fa, VCF .vcf/.vcf.gz/.bcf, .tor and .ych files are first translated\n"
    "into an rdf file next to them) and writes the network result file. Without -o it is written\n"
    "next to the input, named like it with the extension .out; the name given with -o is also\n"
    "made to end in .out.\n"
    "\n"
    "  -o OUT.out             write the result file here\n"
    "  --epsilon N            tolerance of the feasible links and the criterion, 0..255 (0)\n"
    "  --frequency-criterion  leave out taxa of frequency 1 that have no identical partner\n"
    "  --greedy-fhp           criterion \"Greedy FHP\" instead of \"Connection cost\"\n"
    "  --transversion N       weight of a transversion, 1..50 (1); nucleotide data only\n"
    "  --transition N         weight of a transition, 1..10 (1); nucleotide data only\n"
    "  --region R             (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F            (VCF) only the samples named in F, one a line\n"
    "  --threads N            threads of the pairwise steps (all cores); the same result for any N\n"
    "  --yes                  answer Yes to the program's questions (replace an existing result or\n"
    "                         translated rdf file; change an epsilon below the smallest weight,\n"
    "                         which ends the command without a network)\n"
    "  --no                   answer No to them (the default)\n"
    "\n"
    "A FASTA file may be gzip-compressed (.fasta.gz); INPUT \"-\" reads FASTA from standard input\n"
    "and needs -o, whose name with the extension .rdf (.ami) also names the data file.\n"
    "\n"
    "Messages go to stderr; the name of the written file goes to stdout.\n"
    "A data file holds at most 30000 taxa, median vectors included; a FASTA alignment (or standard\n"
    "input), whose data file the command writes itself, may hold more, observed and median vectors\n"
    "together up to 999999.\n"
    "\n"
    "Exit status: 0 written, 1 input refused, nothing written or (with --yes) an unfinished network\n"
    "written at the limit of taxa, 2 usage error.\n";

}  // namespace

int cliCommand_mj(int argc, char** argv)
{
    cli::Args args;
    std::string error;
    int status = 0;
    if (!cli::Begin(argc, argv,
                    cli::WithVcfSelection({{"-o", true},
                     {"--epsilon", true},
                     {"--frequency-criterion", false},
                     {"--greedy-fhp", false},
                     {"--transversion", true},
                     {"--transition", true}}),
                    kUsage, "input file", args, status))
        return status;
    MJParameters parameters;
    if (!cli::ParseIntRange(args, "--epsilon", 0, 255, parameters.Epsilon, error) ||
        !cli::ParseIntRange(args, "--transversion", 1, 50, parameters.TransversionWeight, error) ||
        !cli::ParseIntRange(args, "--transition", 1, 10, parameters.TransitionWeight, error))
        return cli::Usage(kUsage, error);
    parameters.FrequencyCriterion = args.has("--frequency-criterion");
    parameters.GreedyFHP = args.has("--greedy-fhp");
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
    if (input.BinaryData || input.AminoData) {
        // The weighting applies to nucleotide data only, as on the form.
        parameters.TransversionWeight = 1;
        parameters.TransitionWeight = 1;
    }
    // Observed taxa and median vectors together stay within the input's limit.
    MJResult result;
    {
        cli::ProgressLine progress("Median joining");
        const NetworkProgressCallback show = progress.callback();
        result = CalculateMedianJoining(
            data, parameters, input.BinaryData, input.AminoData,
            [&](const MJProgress& p) {
                NetworkProgress shown;
                const bool combining = p.CombinationPercent > 0;
                shown.Phase = "round " + IntToStr(p.Round) + ", " + IntToStr(p.SequenceCount) + " taxa, " +
                              (combining ? "combinations" : "feasible links");
                shown.Percent = combining ? p.CombinationPercent : p.FeasibleLinkPercent;
                shown.LinkCount = p.FeasibleLinkCount;
                show(shown);
            },
            static_cast<int>(taxonLimit), {}, givenRows);
    }
    switch (result.Outcome) {
    case MJOutcome::Calculated:
        break;
    case MJOutcome::EpsilonToBeChanged:
        std::fprintf(stderr, "tessara-cli: nothing calculated; choose another --epsilon\n");
        return cli::Failed;
    default:
        return cli::Failed;
    }
    if (result.LinkCount() == 0) {
        std::fprintf(stderr, "tessara-cli: the network has no links; nothing written\n");
        return cli::Failed;
    }
    // Median vectors were refused at the taxon limit: what is left is no finished median-joining
    // network (at worst the minimum spanning network), so it is never reported as one.
    if (result.TaxonLimitReached) {
        std::fprintf(stderr,
                     "tessara-cli: the data set reached the limit of %zu taxa (observed taxa and median vectors) "
                     "before the median vectors were complete; the network is not a finished median-joining "
                     "network. Merge identical sequences into taxa with frequencies (translate the alignment "
                     "from FASTA, which merges them), or calculate a minimum spanning network (msn).%s\n",
                     taxonLimit, args.has("--yes") ? " The unfinished network is written (--yes)." :
                                                       " Nothing written; --yes writes the unfinished network.");
        if (!args.has("--yes"))
            return cli::Failed;
    }
    const TaxonRows networkRows = givenRows ? NetworkRows(data, result, *givenRows) : TaxonRows();
    const ResultFileContent content =
        MedianJoiningResultFile(data, result, parameters, input.BinaryData, input.AminoData,
                                AbsolutePath(input.DataFileName), givenRows ? &networkRows : nullptr);
    if (!WriteResultFile(outputName, content))
        return cli::Failed;
    ShowMessage(ResultFileSavedMessage);
    std::printf("%s\n", outputName.c_str());
    return result.TaxonLimitReached ? cli::Failed : cli::Success;
}
