// kestrum: the MP sub-program. kestrum INPUT.out OPTION RESULT.sto LOG.log
// Finds the shortest (Steiner) trees of a network result file; see src/mp/Kestrum.h.
#include <cstdio>
#include <cstring>

#include "mp/Kestrum.h"

namespace {

const char* const kUsage =
    "usage: kestrum INPUT.out OPTION RESULT.sto LOG.log\n"
    "\n"
    "OPTION is one of:\n"
    "  1           one near-optimal tree (fast heuristic)\n"
    "  2           one shortest tree\n"
    "  3           the network of all shortest trees\n"
    "  4           that network and shortest trees whose union it is\n";

const char* const kHelp =
    "\n"
    "Finds the shortest (maximum-parsimony, Steiner) trees within the network of a result file\n"
    "INPUT.out written by a median-joining or reduced-median calculation, and writes them as an\n"
    "MP result file RESULT.sto, which the drawing form and tessara-cli draw show. Progress and the\n"
    "outcome go to LOG.log, line by line, where the program that started kestrum reads them.\n"
    "Tessara's MP launcher starts it; tessara-cli mp does the same work in one command.\n"
    "\n"
    "  --help      print this text\n"
    "  --version   print the program name and version\n"
    "\n"
    "Exit status: 0 when RESULT.sto was written, 1 otherwise (the reason is in LOG.log).\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("kestrum (TESSARA) 4.5.1.6");
        return 0;
    }
    if (argc != 5) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    return RunKestrum({argv[1], argv[2], argv[3], argv[4]});
}
