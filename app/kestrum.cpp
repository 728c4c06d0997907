// kestrum: the MP sub-program. kestrum INPUT.out OPTION RESULT.sto LOG.log
// Finds the shortest (Steiner) trees of a network result file; see src/mp/Kestrum.h.
#include <cstdio>

#include "mp/Kestrum.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: kestrum INPUT.out OPTION RESULT.sto LOG.log\n"
                     "  OPTION 1: one near-optimal tree (fast heuristic)\n"
                     "         2: one shortest tree\n"
                     "         3: the network of all shortest trees\n"
                     "         4: that network and shortest trees whose union it is\n");
        return 1;
    }
    return RunKestrum({argv[1], argv[2], argv[3], argv[4]});
}
