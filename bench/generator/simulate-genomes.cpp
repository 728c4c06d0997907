// Command line of the genome simulator (SimulatedGenomes.h): FASTA on standard output.
//
//   simulate-genomes GENOMES DISTINCT [LENGTH=29000] [SEED=1]
//   simulate-genomes 1000000 50000 | tessara-cli msn - -o run.out
#include <cstdlib>

#include "SimulatedGenomes.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: simulate-genomes GENOMES DISTINCT [LENGTH=29000] [SEED=1]\n");
        return 2;
    }
    const uint64_t genomes = std::strtoull(argv[1], nullptr, 10);
    const uint64_t distinct = std::max<uint64_t>(1, std::strtoull(argv[2], nullptr, 10));
    const uint64_t length = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 29000;
    const uint64_t seed = argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1;
    if (length == 0 || genomes < distinct) {
        std::fprintf(stderr, "simulate-genomes: GENOMES must be at least DISTINCT, LENGTH at least 1\n");
        return 2;
    }
    simulated::WriteGenomes(stdout, genomes, distinct, length, seed);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
