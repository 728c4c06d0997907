// tessara-cli convert: translates Phylip, Nexus, FASTA, RFLP (.tor) and Y-STR (.ych) files into rdf.
#include <cctype>
#include <cstdio>
#include <string>

#include "cli/CliSupport.h"
#include "data/TextFile.h"
#include "data/Vcf.h"
#include "data/umwandl.h"

extern const char* const cliSummary_convert = "translate .phy .nex .fas .vcf .tor .ych data into an rdf file";

namespace {
const char* const kUsage =
    "usage: tessara-cli convert INPUT [-o OUT.rdf] [--binary] [--region CHR:FROM-TO] [--samples FILE]\n"
    "                           [--yes|--no]\n"
    "\n"
    "Translates a Phylip (.phy, sequential, relaxed or interleaved), Nexus (.nex), aligned FASTA\n"
    "(.fas, .fasta, .fa), variant call (.vcf, .vcf.gz, .bcf), RFLP site list (.tor) or Y-STR (.ych)\n"
    "file into an rdf data file.\n"
    "Without -o the rdf file is written next to the input, named like it with the extension .rdf;\n"
    "an alignment of amino acids becomes an amino acid data file (.ami) unless --binary is given.\n"
    "\n"
    "  -o OUT.rdf   write the rdf file here instead\n"
    "  --binary     (.phy, .nex, FASTA) recode every kept column into 0 and 1 and drop columns of\n"
    "               three or more states, as the reduced-median calculation needs\n"
    "  --region R   (VCF) only the sites of R: CHR, CHR:FROM-TO or CHR:FROM- (1-based)\n"
    "  --samples F  (VCF) only the samples named in F, one a line\n"
    "  --yes        replace an existing rdf file (otherwise it is kept and nothing is written)\n"
    "  --no         keep an existing rdf file (the default)\n"
    "\n"
    "Phylip, Nexus and FASTA translation keeps only variable columns. Sequential Phylip and Nexus\n"
    "files with names unique in their first 6 characters keep those 6, in capitals, in the\n"
    "fixed-column layout. Every other alignment (FASTA, relaxed and interleaved Phylip, Nexus\n"
    "with matrix options, names alike in 6 characters, more than 15,000 sequences) is written\n"
    "in the current layout with names of up to 15 characters in their own case: a longer name\n"
    "keeps the part that tells it apart (the accession of a database record), the changes are\n"
    "listed, and the original names are kept in OUT.rdf.names, where drawings, traits and\n"
    "statistics find them. In an alignment of more than 15,000 sequences (half of the 30,000\n"
    "taxa a data file holds, so that median joining keeps room for its median vectors)\n"
    "identical sequences are merged into one taxon, its frequency counting the copies.\n"
    "A VCF gives one sequence per haploid sample and two per diploid sample (SAMPLE_1 the allele\n"
    "left of \"|\", SAMPLE_2); a heterozygous call without phase gives both copies the ambiguity\n"
    "code of its two bases; only single-base variants are taken (others are counted), each site\n"
    "named by its position. Every calculation command reads a VCF the same way (all samples and\n"
    "sites); convert chooses among them.\n"
    "A FASTA file may be gzip-compressed (.fasta.gz); INPUT \"-\" reads FASTA from standard input\n"
    "and needs -o, whose name with the extension .rdf (.ami) also names the data file.\n"
    "\n"
    "Messages go to stderr; the name of the written file goes to stdout.\n"
    "Exit status: 0 written, 1 input refused or file kept, 2 usage error.\n";

std::string upperExtension(const std::string& name)
{
    std::string ext = name.size() >= 3 ? name.substr(name.size() - 3) : name;
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}
}  // namespace

int cliCommand_convert(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv, {{"-o", true}, {"--binary", false}, {"--region", true}, {"--samples", true}}, kUsage, "input file", args, status))
        return status;
    cli::InstallHandlers(args);

    const std::string input = args.positional[0];
    const std::string ext = upperExtension(input);
    if (input == "-") {
        if (!args.has("-o"))
            return cli::Usage(kUsage, "standard input (\"-\") is read only with -o");
        std::string output;
        if (!TranslateFasta(input, args.has("--binary"), args.value("-o"), &output))
            return cli::Failed;
        std::printf("%s\n", output.c_str());
        return cli::Success;
    }
    if (!IsTranslatedFileName(input))
        return cli::Usage(kUsage, "cannot translate \"" + input +
                                      "\": the input must end in .phy, .nex, .fas, .fasta, .fa (also .gz), .vcf, .vcf.gz, .bcf, .tor or .ych");
    const bool vcf = IsVcfFileName(input);
    if (!vcf && (args.has("--region") || args.has("--samples")))
        return cli::Usage(kUsage, "--region and --samples choose among the calls of a VCF");
    if ((args.has("--region") && args.value("--region").empty()) ||
        (args.has("--samples") && args.value("--samples").empty()))
        return cli::Usage(kUsage, "--region and --samples need a value");
    if (!cli::InputExists(input))
        return cli::Failed;
    // The alignment translators choose the name themselves when none is given (".ami" for amino
    // acids) and report it.
    if (const std::string error = cli::OutputOptionError(args, {"-o"}); !error.empty())
        return cli::Usage(kUsage, error);
    const std::string requested = args.value("-o");
    if (!requested.empty() && SameFile(requested, input))
        return cli::Usage(kUsage, "the data file would replace the input");
    std::string output = requested.empty() ? RdfNameFor(input) : requested;
    const bool binary = args.has("--binary");
    bool written = false;
    const TranslationPurpose purpose("continue");
    if (vcf)
        written = TranslateVcf(input, binary, {args.value("--region"), args.value("--samples")}, requested, &output);
    else if (IsFastaFileName(input))
        written = TranslateFasta(input, binary, requested, &output);
    else if (ext == "PHY")
        written = TranslatePhylip(input, binary, requested, &output);
    else if (ext == "NEX")
        written = TranslateNexus(input, binary, requested, &output);
    else if (ext == "TOR")
        written = TranslateTor(input, output);
    else
        written = TranslateYch(input, output);
    if (!written)
        return cli::Failed;
    std::printf("%s\n", output.c_str());
    return cli::Success;
}
