// tessara-cli popstats: population-genetic statistics of a data file, and with a traits table
// the statistics per group and an AMOVA.
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "cli/VcfSelectionOptions.h"
#include "cli/TraitColumnOptions.h"
#include "data/MetadataTable.h"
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
    "usage: tessara-cli popstats INPUT [--traits TABLE] [--column NAME [--key NAME] [--period P]]\n"
    "                            [--permutations N] [--seed S] [--region CHR:FROM-TO]\n"
    "                            [--samples FILE] [--yes|--no]\n"
    "\n"
    "Prints population-genetic statistics of the data file INPUT (.rdf or .ami; .phy, .nex,\n"
    "FASTA, VCF, .tor and .ych files are first translated into a data file next to them), one figure\n"
    "per line: sequences, haplotypes, haplotype diversity (Nei) and its SD, sites used, segregating\n"
    "and parsimony-informative sites, mean pairwise differences, nucleotide diversity, Watterson's\n"
    "theta, Tajima's D with its p-value, Fu's Fs. Sites with a gap or an ambiguous state in any\n"
    "sequence, and characters of weight 0, are left out. Amino-acid data get the figures that\n"
    "apply to them. \"-\" marks a figure that is not defined for the data.\n"
    "\n"
    "  --traits TABLE    a traits table (csv/tsv or NEXUS TRAITS block) that puts the sequences\n"
    "                    into groups: the figures per group and an AMOVA with Phi_ST\n"
    "%s"
    "  --permutations N  permutations of individuals among groups for the p-value of Phi_ST,\n"
    "                    0..1000000 (1000)\n"
    "  --seed S          seed of the permutations, a whole number >= 0 (12345)\n"
    "  --region R        (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F       (VCF) only the samples named in F, one a line\n"
    "  --threads N       threads of the pairwise steps (all cores); the same result for any N\n"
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
    static const std::string usage = [] {
        std::string text = kUsage;
        text.replace(text.find("%s"), 2, cli::TraitColumnUsage);
        return text;
    }();
    std::vector<cli::Option> options = {{"--traits", true}, {"--permutations", true}, {"--seed", true}};
    options.insert(options.end(), cli::TraitColumnOptionList().begin(), cli::TraitColumnOptionList().end());
    options = cli::WithVcfSelection(options);
    if (!cli::Begin(argc, argv, options, usage.c_str(), "data file", args, status))
        return status;
    std::string error;
    TraitColumnChoice columns;
    if (!cli::ReadTraitColumnOptions(args, false, columns, error))
        return cli::Usage(usage.c_str(), error);
    PopulationOptions settings;
    if (args.has("--permutations")) {
        const auto parsed = ParseInt(args.value("--permutations"));
        if (!parsed || *parsed < 0 || *parsed > 1000000)
            return cli::Usage(usage.c_str(), "--permutations must be a whole number from 0 to 1000000");
        settings.Permutations = *parsed;
    }
    if (args.has("--seed") && !parseSeed(args.value("--seed"), settings.Seed))
        return cli::Usage(usage.c_str(), "--seed must be a whole number from 0 to 9999999999999999999");
    cli::InstallHandlers(args);

    const std::string input = args.positional[0];
    std::optional<VcfSelectionScope> vcfSelection;
    if (!cli::SelectVcfCalls(args, usage.c_str(), input, vcfSelection, status))
        return status;
    if (!cli::InputExists(input))
        return cli::Failed;
    TraitTable table;
    bool withTraits = args.has("--traits");
    if (withTraits && !LoadTraitsFile(args.value("--traits"), table, columns))
        return cli::Failed;

    Trdf_DataSet data;
    PopulationInput read;
    if (!ReadPopulationData(input, data, read))
        return cli::Failed;
    settings.ConstantSitesOutside = read.ConstantSitesOutside;
    settings.AlignmentSites = read.AlignmentSites;

    // Without a table, --column groups by the data file's information texts of that label.
    if (!withTraits && columns.ByColumn()) {
        std::vector<std::string> taxa, labels(InfoColumnNames.begin(), InfoColumnNames.end());
        std::vector<std::vector<std::string>> values;
        for (const Trdf_Sequence& s : data.Sequences) {
            taxa.push_back(s.Name);
            values.emplace_back(s.Info.begin(), s.Info.end());
        }
        const std::string refused = TraitsFromInformation(InformationTable(taxa, labels, values), columns, table);
        if (!refused.empty()) {
            ShowMessage("The information texts cannot group the sequences: " + refused + ".");
            return cli::Failed;
        }
        if (const std::string message = TraitColumnMessage(table); !message.empty())
            ShowMessage(message);
        withTraits = true;
    }
    PopulationGroups groups;
    if (withTraits) {
        groups = GroupsFromTraits(data, ReadOriginalNames(read.DataFileName), table);
        if (const std::string message = PopulationGroupsMessage(groups); !message.empty())
            ShowMessage(message);
        if (groups.SequencesMatched == 0)
            return cli::Failed;
    }
    const PopulationStatistics statistics =
        ComputePopulationStatistics(data, read.AminoAcids, withTraits ? &groups : nullptr, settings);
    std::fputs(PopulationStatisticsText(PopulationStatisticsRows(statistics)).c_str(), stdout);
    return cli::Success;
}
