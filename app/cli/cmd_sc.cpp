// tessara-cli sc: star contraction of a data file into a ".sco" data file and a ".pro" protocol.
#include <cstdio>
#include <string>

#include "calc/Star_contraction.h"
#include "cli/CliSupport.h"
#include "cli/VcfSelectionOptions.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/RunState.h"

extern const char* const cliSummary_sc = "star contraction of a data file into a .sco data file and a .pro protocol";

namespace {
const char* const kUsage =
    "usage: tessara-cli sc INPUT [-o OUT.sco] [--protocol OUT.pro] [--radius N] [--rounds 1|2|3]\n"
    "                      [--region CHR:FROM-TO] [--samples FILE] [--yes|--no]\n"
    "\n"
    "Contracts star-like clusters of a data file (.rdf, .ami, .rmf, .sco; .phy, .nex, FASTA .fas,\n"
    ".fasta, .fa, VCF .vcf/.vcf.gz/.bcf, .tor and .ych are translated into an rdf file next to the\n"
    "input first) into their centres and writes the contracted data as an rdf file of the special\n"
    "type S, and a protocol of every step.\n"
    "\n"
    "  -o OUT.sco        the result file (default: the input name with the extension .SCO)\n"
    "  --protocol FILE   the protocol (default: the input name with the extension .pro)\n"
    "  --radius N        maximum star radius, 1..10 (default 5)\n"
    "  --rounds N        run N rounds at most, 1..3 (answers the question after rounds 1 and 2)\n"
    "  --region R        (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F       (VCF) only the samples named in F, one a line\n"
    "  --threads N       threads of the pairwise steps (all cores); the same result for any N\n"
    "  --yes             answer Yes to the program's questions: continue after rounds 1 and 2\n"
    "                    (unless --rounds says otherwise), replace existing output files\n"
    "  --no              answer No (the default): one round, existing files are kept\n"
    "\n"
    "Output names pass through the program's extension rule (.sco becomes .SCO). Messages go to\n"
    "stderr; the names of the written files go to stdout.\n"
    "A FASTA file may be gzip-compressed (.fasta.gz); INPUT \"-\" reads FASTA from standard input\n"
    "and needs -o, whose name with the extension .rdf (.ami) also names the data file.\n"
    "\n"
    "Exit status: 0 written, 1 input refused or output kept, 2 usage error.\n";

}  // namespace

int cliCommand_sc(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv, cli::WithVcfSelection({{"-o", true}, {"--protocol", true}, {"--radius", true}, {"--rounds", true}}),
                    kUsage, "input file", args, status))
        return status;
    int radius = 5, rounds = 0;
    if (args.has("--radius")) {
        const auto r = ParseInt(args.value("--radius"));
        if (!r || *r < 1 || *r > 10)
            return cli::Usage(kUsage, "--radius must be a whole number from 1 to 10");
        radius = *r;
    }
    if (args.has("--rounds")) {
        const auto r = ParseInt(args.value("--rounds"));
        if (!r || *r < 1 || *r > 3)
            return cli::Usage(kUsage, "--rounds must be 1, 2 or 3");
        rounds = *r;
    }
    if (const std::string error = cli::OutputOptionError(args, {"-o", "--protocol"}); !error.empty())
        return cli::Usage(kUsage, error);
    cli::InstallHandlers(args);

    std::string input = args.positional[0];
    std::optional<VcfSelectionScope> vcfSelection;
    if (!cli::SelectVcfCalls(args, kUsage, input, vcfSelection, status))
        return status;
    if (!cli::ReadStandardInput(args, false, kUsage, input, status))
        return status;
    if (!cli::InputExists(input))
        return cli::Failed;
    StarContraction sc;
    if (!sc.OpenDataFile(input))
        return cli::Failed;
    sc.StarRadius = radius;

    std::string protocol = args.value("--protocol", sc.ProtocolFileNameFor());
    ForceExtension("pro", protocol);
    std::string result = args.value("-o", sc.ResultFileNameFor());
    ForceExtension("SCO", result);
    if (!cli::OutputsApart({{"", input}}, {{"--protocol", protocol}, {"-o", result}}))
        return cli::UsageError;
    if (!cli::MayReplace(protocol) || !cli::MayReplace(result))
        return cli::Failed;

    auto continueAfter = [&](int round) {
        const std::string question = sc.ContinueQuestion();
        const bool answer = rounds ? round < rounds : AskYesNo(question);
        if (rounds)
            std::fprintf(stderr, "%s %s\n", question.c_str(), answer ? "Yes" : "No");
        return answer;
    };
    if (!sc.Calculate(protocol, [&] { return std::optional<std::string>(result); }, continueAfter))
        return cli::Failed;
    std::printf("%s\n%s\n", result.c_str(), protocol.c_str());
    return cli::Success;
}
