// tessara-cli popstats: population-genetic statistics of a data file, and with a traits table
// the statistics per group and an AMOVA.
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "data/NumberFormat.h"
#include "data/OriginalNames.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/TraitTable.h"
#include "platform/Platform.h"
#include "tools/PopulationStatistics.h"

extern const char* const cliSummary_popstats = "print diversity, Tajima's D, Fu's Fs and an AMOVA over trait groups";

namespace {

const char* const kUsage =
    "usage: tessara-cli popstats INPUT [--traits TABLE] [--permutations N] [--seed S] [--yes|--no]\n"
    "\n"
    "Prints population-genetic statistics of the data file INPUT (.rdf or .ami; .phy, .nex,\n"
    "FASTA, .tor and .ych files are first translated into a data file next to them), one figure\n"
    "per line: sequences, haplotypes, haplotype diversity (Nei) and its SD, sites used, segregating\n"
    "and parsimony-informative sites, mean pairwise differences, nucleotide diversity, Watterson's\n"
    "theta, Tajima's D with its p-value, Fu's Fs. Sites with a gap or an ambiguous state in any\n"
    "sequence, and characters of weight 0, are left out. Amino-acid data get the figures that\n"
    "apply to them. \"-\" marks a figure that is not defined for the data.\n"
    "\n"
    "  --traits TABLE    a traits table (csv/tsv or NEXUS TRAITS block) that puts the sequences\n"
    "                    into groups: the figures per group and an AMOVA with Phi_ST\n"
    "  --permutations N  permutations of individuals among groups for the p-value of Phi_ST,\n"
    "                    0..1000000 (1000)\n"
    "  --seed S          seed of the permutations, a whole number >= 0 (12345)\n"
    "  --yes             replace an existing translated data file\n"
    "  --no              keep it (the default)\n"
    "\n"
    "Exit status: 0 done, 1 input refused, 2 usage error.\n";

bool parseSeed(const std::string& text, uint64_t& seed)
{
    if (text.empty() || text.size() > 19)
        return false;
    seed = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        seed = seed * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

int cliCommand_popstats(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv, {{"--traits", true}, {"--permutations", true}, {"--seed", true}},
                    kUsage, "data file", args, status))
        return status;
    PopulationOptions options;
    if (args.has("--permutations")) {
        const auto parsed = ParseInt(args.value("--permutations"));
        if (!parsed || *parsed < 0 || *parsed > 1000000)
            return cli::Usage(kUsage, "--permutations must be a whole number from 0 to 1000000");
        options.Permutations = *parsed;
    }
    if (args.has("--seed") && !parseSeed(args.value("--seed"), options.Seed))
        return cli::Usage(kUsage, "--seed must be a whole number from 0 to 9999999999999999999");
    cli::InstallHandlers(args);

    const std::string input = args.positional[0];
    if (!FileExists(input)) {
        std::fprintf(stderr, "tessara-cli: the file \"%s\" does not exist\n", input.c_str());
        return cli::Failed;
    }
    TraitTable table;
    const bool withTraits = args.has("--traits");
    if (withTraits && !LoadTraitsFile(args.value("--traits"), table))
        return cli::Failed;

    Trdf_DataSet data;
    PopulationInput read;
    if (!ReadPopulationData(input, data, read))
        return cli::Failed;
    options.ConstantSitesOutside = read.ConstantSitesOutside;
    options.AlignmentSites = read.AlignmentSites;

    PopulationGroups groups;
    if (withTraits) {
        groups = GroupsFromTraits(data, ReadOriginalNames(read.DataFileName), table);
        if (const std::string message = PopulationGroupsMessage(groups); !message.empty())
            ShowMessage(message);
    }
    const PopulationStatistics statistics =
        ComputePopulationStatistics(data, read.AminoAcids, withTraits ? &groups : nullptr, options);
    std::fputs(PopulationStatisticsText(PopulationStatisticsRows(statistics)).c_str(), stdout);
    return cli::Success;
}
