// tessara-cli mp: the MP calculation (shortest trees) of a network result file, as kestrum does it.
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "mp/Kestrum.h"
#include "platform/RunState.h"

extern const char* const cliSummary_mp = "find the shortest trees of a network result file (.out) and write an MP file (.sto)";

namespace {
const char* const kUsage =
    "usage: tessara-cli mp INPUT.out [--option 1|2|3|4] [-o OUT.sto] [--log OUT.log]\n"
    "\n"
    "Finds the shortest (Steiner) trees of the network in the result file INPUT.out: the\n"
    "observed taxa must be connected, median vectors may be used, a link costs the weighted\n"
    "number of its mutations. Writes the MP result file and a log; without -o and --log they\n"
    "are named like the input with the extensions .sto and .log.\n"
    "\n"
    "  --option 4   the network of all shortest trees and shortest trees that generate it (default)\n"
    "  --option 3   the network of all shortest trees\n"
    "  --option 2   one shortest tree\n"
    "  --option 1   one near-optimal tree (fast heuristic; the log says how near)\n"
    "  -o OUT.sto   write the MP result file here (made to end in .sto)\n"
    "  --log FILE   write the log here\n"
    "  --yes        replace an existing result or log file (without it they are kept)\n"
    "\n"
    "The log lines are also written to stderr; the name of the result file goes to stdout.\n"
    "Exit status: 0 written, 1 input refused or nothing written, 2 usage error.\n";
}  // namespace

int cliCommand_mp(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv, {{"-o", true}, {"--option", true}, {"--log", true}},
                    kUsage, "input file", args, status))
        return status;
    const std::string option = args.value("--option", "4");
    if (KestrumOption(option) == 0)
        return cli::Usage(kUsage, "--option must be 1, 2, 3 or 4");
    KestrumRequest request;
    request.InputFile = args.positional[0];
    request.OptionText = option;
    request.ResultFile = args.value("-o", KestrumResultName(request.InputFile));
    ForceExtension("sto", request.ResultFile);
    request.LogFile = args.value("--log", KestrumLogName(request.InputFile));
    if (const std::string error = cli::OutputOptionError(args, {"-o", "--log"}); !error.empty())
        return cli::Usage(kUsage, error);
    if (!cli::OutputsApart({{"", request.InputFile}}, {{"-o", request.ResultFile}, {"--log", request.LogFile}}))
        return cli::UsageError;
    cli::InstallHandlers(args);
    if (!cli::MayReplace(request.ResultFile) || !cli::MayReplace(request.LogFile))
        return cli::Failed;
    const int ended =
        RunKestrum(request, [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    if (ended != 0)
        return cli::Failed;
    std::printf("%s\n", request.ResultFile.c_str());
    return cli::Success;
}
