// Variant calls read as haplotypes: ploidy, phase, ambiguity codes, missing calls, the
// selection of sites and samples, and networks equal to those of the same haplotypes as FASTA.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/AlignmentSites.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/Vcf.h"
#include "platform/Platform.h"

namespace {

// Single quotes let the shell take a path with blanks as one argument. The path itself must not
// contain a single quote.
std::string quoted(const std::string& path) { return "'" + path + "'"; }
// Runs the command line program through the shell. The arguments are inserted as given, so callers
// quote their paths.
CommandResult cli(const std::string& arguments) { return RunCommand("'" + CliPath() + "' " + arguments); }

// Reads a file that is expected to succeed. A failure is recorded with the reader's reason, and
// the test goes on with whatever h holds.
VcfHaplotypes read(const std::string& file, const VcfSelection& selection = {})
{
    VcfHaplotypes h;
    std::string error;
    EXPECT_TRUE(ReadVcfHaplotypes(file, selection, h, error)) << error;
    return h;
}

// The result file without its first line, which names the data file.
std::string networkOf(const std::string& outFile)
{
    const std::string text = ReadFileBytes(outFile);
    // Without a line break find gives npos, and npos + 1 is 0, so the whole text is returned.
    return text.substr(text.find('\n') + 1);
}

}  // namespace

TEST(Vcf, PloidyPhaseAmbiguityAndMissingCalls)
{
    // girl: phased diploid; boy: unphased diploid (0/1 at 10, ./. at chrB:5, a lone "." at
    // chrB:8 that still stands for both copies); virus: haploid.
    // chrA:20 is an insertion and chrA:40 symbolic: both left out.
    for (const char* name : {"data/calls.vcf", "data/calls.bcf"}) {
        SCOPED_TRACE(name);
        const VcfHaplotypes h = read(FixturePath(name));
        EXPECT_EQ(h.Names, (std::vector<std::string>{"girl_1", "girl_2", "boy_1", "boy_2", "virus"}));
        // The columns follow the order of the file: chrA 10 and 30, then chrB 5 and 8, so
        // positions need not ascend. At chrA:10 the boy has A and G without phase, and both copies
        // get R.
        EXPECT_EQ(h.States, (std::vector<std::string>{"ATAC", "GGGC", "RGNN", "RGNN", "GNAC"}));
        EXPECT_EQ(h.Positions, (std::vector<int64_t>{10, 30, 5, 8}));
        EXPECT_EQ(h.Chromosomes, (std::vector<std::string>{"chrA", "chrB"}));
        EXPECT_EQ(h.UnphasedHeterozygous, 1);
        // This is not the number of N in States: the rows above hold five, while the counter is 4.
        EXPECT_EQ(h.MissingCalls, 4);
        EXPECT_EQ(h.OtherRecords, 2);
        // The wording follows each number, "1 heterozygous call has" but "4 alleles are".
        EXPECT_EQ(VcfReadingMessage(h),
                  "1 heterozygous call has no phase; both copies of the sample get the ambiguity code of the two "
                  "bases there.\n4 alleles are not called and written as N.\n2 records are not a single-base "
                  "variant (indel, symbolic or other allele) and were left out.");
    }
}

TEST(Vcf, RegionAndSamplesChoose)
{
    TempDir dir;
    const std::string vcf = FixturePath("data/calls.vcf");
    const VcfHaplotypes region = read(vcf, {"chrA:1-35", ""});
    EXPECT_EQ(region.Positions, (std::vector<int64_t>{10, 30}));
    EXPECT_EQ(region.States[4], "GN");
    // chrA:40, chrB:5 and chrB:8. The symbolic record at chrA:40 counts here and not under
    // OtherRecords, so the region is tested before the kind of record; only the insertion at
    // chrA:20 remains for the next line.
    EXPECT_EQ(region.RecordsOutsideRegion, 3);
    EXPECT_EQ(region.OtherRecords, 1);
    // A chromosome alone selects all of its sites, and a single position selects just that one.
    EXPECT_EQ(read(vcf, {"chrB", ""}).Positions, (std::vector<int64_t>{5, 8}));
    EXPECT_EQ(read(vcf, {"chrA:30", ""}).Positions, (std::vector<int64_t>{30}));

    // The list names virus before girl, yet the haplotypes come in the order of the VCF file. The
    // comment line and the Windows line ends are not part of a name.
    WriteFileBytes(dir.file("samples.txt"), "# wanted\r\nvirus\r\ngirl\r\n");
    const VcfHaplotypes samples = read(vcf, {"", dir.file("samples.txt")});
    EXPECT_EQ(samples.Names, (std::vector<std::string>{"girl_1", "girl_2", "virus"}));
    // The one unphased heterozygous call belongs to the boy, so leaving him out brings the counter
    // to 0.
    EXPECT_EQ(samples.UnphasedHeterozygous, 0);

    WriteFileBytes(dir.file("unknown.txt"), "virus\nnobody\n");
    WriteFileBytes(dir.file("not.vcf"), ">a\nACGT\n");
    // Each refusal gives false and an exact reason. A malformed or reversed region is reported as
    // such, whereas chrC is well formed and fails only because no site is found in it.
    const struct {
        std::string file;
        VcfSelection selection;
        std::string error;
    } refusals[] = {
        {vcf, {"chrA:35-20", ""}, "the region \"chrA:35-20\" ends before it begins"},
        {vcf, {"chrA:x-20", ""}, "the region \"chrA:x-20\" is not of the form CHR:FROM-TO"},
        {vcf, {"chrC", ""}, "no SNV of the file lies in the region chrC"},
        {vcf, {"", dir.file("unknown.txt")}, "the sample \"nobody\" of \"" + dir.file("unknown.txt") + "\" is not in the file"},
        {vcf, {"", dir.file("none.txt")}, "the samples file \"" + dir.file("none.txt") + "\" cannot be opened"},
        {dir.file("not.vcf"), {}, "the file is not a VCF or BCF file"},
        {dir.file("missing.vcf"), {}, "the file cannot be opened"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.error);
        VcfHaplotypes h;
        std::string error;
        EXPECT_FALSE(ReadVcfHaplotypes(r.file, r.selection, h, error));
        EXPECT_EQ(error, r.error);
    }
}

TEST(Vcf, ReadingStopsAtItsLimitsWithAMessage)
{
    TempDir dir;
    std::string text = "##fileformat=VCFv4.2\n##contig=<ID=1>\n##FORMAT=<ID=GT,Number=1,Type=String,Description=\"g\">\n"
                       "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\ta\tb\tc\n";
    // Sample a always has the reference base and b the other one, so each of the six records is a
    // varying site.
    for (int i = 1; i <= 6; ++i)
        text += "1\t" + std::to_string(i * 10) + "\t.\tA\tC\t.\t.\t.\tGT\t0\t1\t" + std::to_string(i % 2) + "\n";
    const std::string vcf = dir.file("six.vcf");
    WriteFileBytes(vcf, text);
    // A reference to the limits the reader itself uses, not a copy. They outlive this test, so the
    // old values are kept and put back at the end.
    VcfLimits& limits = CurrentVcfLimits();
    const VcfLimits saved = limits;
    const struct {
        VcfLimits limits;
        bool read;
        std::string error;
    } cases[] = {
        {{6, 36}, true, ""},
        {{5, 1000}, false, "it holds more than 5 SNVs (the record at 1:60); choose a region or fewer samples"},
        {{100, 24}, false, "it holds more than 24 calls of haplotypes (the record at 1:50); choose a region or fewer samples"},
    };
    for (const auto& c : cases) {
        limits = c.limits;
        VcfHaplotypes h;
        std::string error;
        // EXPECT and not ASSERT: an early return from the test would skip putting the saved limits
        // back.
        EXPECT_EQ(ReadVcfHaplotypes(vcf, {}, h, error), c.read) << c.limits.sites;
        EXPECT_EQ(error, c.error);
    }
    limits = saved;
}

TEST(Vcf, SampleListsAreReadAsBcftoolsTakesThem)
{
    TempDir dir;
    const struct {
        const char* text;
        std::vector<std::string> names;
        const char* error;  // after the file's name
    } cases[] = {
        {"\xEF\xBB\xBF# chosen by hand\r\nind01\r\n\r\n  ind 02 \t\r\n#ind03\r\nind01\r\nind04", {"ind01", "ind 02", "ind04"}, ""},
        {"# nothing but comments\n\n   \n", {}, "\" names no sample"},
        {"", {}, "\" names no sample"},
        {"ind01\nind01,ind02\n", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string file = dir.file("list.txt");
        WriteFileBytes(file, c.text);
        std::vector<std::string> names;
        std::string error;
        const bool read = ReadVcfSampleList(file, names, error);
        // An empty list of names in the table marks a text that must be refused.
        EXPECT_EQ(read, !c.names.empty());
        // For a refusal, an error text in the table is the part after the file name. An empty one
        // stands for the comma case, whose message starts with the sample name and so is built
        // separately.
        if (read)
            EXPECT_EQ(names, c.names);
        else if (*c.error)
            EXPECT_EQ(error, "the samples file \"" + file + c.error);
        else
            EXPECT_EQ(error, "the sample name \"ind01,ind02\" of \"" + file + "\" holds a comma");
    }
    std::vector<std::string> names;
    std::string error;
    EXPECT_FALSE(ReadVcfSampleList(dir.file("absent.txt"), names, error));
    EXPECT_EQ(error, "the samples file \"" + dir.file("absent.txt") + "\" cannot be opened");
}

TEST(Vcf, ConvertNamesSitesByPositionAndOpensAsData)
{
    TempDir dir;
    const std::string vcf = dir.file("calls.vcf");
    // Works on a copy, because the data file is written beside its input.
    WriteFileBytes(vcf, ReadFileBytes(FixturePath("data/calls.vcf")));
    // Variant calls do not list the sites no sample varies at: no sites file, a stale one removed.
    WriteFileBytes(AlignmentSitesFileName(dir.file("calls.rdf")), "stale");
    const CommandResult r = cli("convert " + quoted(vcf) + " --region chrA");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(FileExists(AlignmentSitesFileName(dir.file("calls.rdf"))));
    // Standard output carries the path of the data file and nothing else, so a script can use it
    // directly; the reading notes go to standard error.
    EXPECT_EQ(r.out, dir.file("calls.rdf") + "\n");
    EXPECT_NE(r.err.find("1 heterozygous call has no phase"), std::string::npos) << r.err;
    platform::Recorder recorder;
    Trdf_DataSet data;
    data.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    data.ReadFromFile(dir.file("calls.rdf"), failed, "MJ", true);
    ASSERT_FALSE(failed);
    ASSERT_EQ(data.Characters.size(), 2u);
    EXPECT_EQ(data.Characters[0].Name, "10");
    EXPECT_EQ(data.Characters[1].Name, "30");
    // Index 4 is the fifth haplotype: girl and boy take two each before the haploid virus.
    EXPECT_EQ(data.Sequences[4].Name, "virus");
    EXPECT_EQ(data.Sequences[4].States, "GN");

    EXPECT_EQ(cli("convert " + quoted(vcf) + " --region chrA:9-8 --yes").status, 1);
    // Two chromosomes with a site at the same position cannot name both by it.
    std::string twice = ReadFileBytes(FixturePath("data/calls.vcf"));
    // chrA already has a site at 10. As characters are named by position alone, both would be
    // called 10, so the conversion without a region is refused and writes no file.
    twice += "chrB\t10\t.\tA\tC\t.\tPASS\t.\tGT\t0|1\t0/0\t1\n";
    WriteFileBytes(dir.file("twice.vcf"), twice);
    const CommandResult refused = cli("convert " + quoted(dir.file("twice.vcf")));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("two sites share the position 10 on different chromosomes. Please choose a region with "
                               "--region CHR:FROM-TO"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(FileExists(dir.file("twice.rdf")));
    // Status 2 marks wrong usage, here a region for a FASTA file; the refusals above, where the
    // input itself cannot be used, end with 1.
    EXPECT_EQ(cli("convert " + quoted(FixturePath("data/small.fas")) + " --region chrA").status, 2);
}

TEST(Vcf, NetworksEqualThoseOfTheSameHaplotypesAsFasta)
{
    // A phased diploid study (two haplotypes a sample) and a haploid pathogen against its
    // reference (bgzipped; its positions are the alignment's columns).
    const struct {
        std::string vcf, fasta;
        bool gzipped;
    } cases[] = {
        {"modern/phased_diploid.vcf", "modern/phased_diploid_haplotypes.fasta", false},
        {"modern/sc2_800.vcf.gz", "modern/sc2_800.fasta.gz", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vcf);
        TempDir dir;
        const std::string fasta = dir.file("haplotypes.fasta");
        if (c.gzipped) {
            WriteFileBytes(fasta + ".gz", ReadFileBytes(DataPath(c.fasta)));
            // gunzip replaces haplotypes.fasta.gz by haplotypes.fasta, the name used from here on.
            // The VCF copy stays compressed, so reading it in that form is tested as well.
            ASSERT_EQ(RunCommand("gunzip " + quoted(fasta + ".gz")).status, 0);
        } else {
            WriteFileBytes(fasta, ReadFileBytes(DataPath(c.fasta)));
        }
        // The data file is written next to its input: a copy in the temporary folder.
        const std::string vcf = dir.file(c.gzipped ? "calls.vcf.gz" : "calls.vcf");
        WriteFileBytes(vcf, ReadFileBytes(DataPath(c.vcf)));
        const CommandResult fromVcf = cli("mj " + quoted(vcf) + " -o " + quoted(dir.file("vcf.out")));
        ASSERT_EQ(fromVcf.status, 0) << fromVcf.err;
        const CommandResult fromFasta = cli("mj " + quoted(fasta) + " -o " + quoted(dir.file("fasta.out")));
        ASSERT_EQ(fromFasta.status, 0) << fromFasta.err;
        EXPECT_EQ(networkOf(dir.file("vcf.out")), networkOf(dir.file("fasta.out")));
        // Two nearly empty results would also be equal; the size shows that a real network was
        // compared.
        EXPECT_GT(networkOf(dir.file("vcf.out")).size(), 1000u);
    }
}

TEST(Vcf, EveryCalculationCommandTakesTheSelection)
{
    TempDir dir;
    const std::string vcf = dir.file("study.vcf");
    WriteFileBytes(vcf, ReadFileBytes(DataPath("modern/phased_diploid.vcf")));
    WriteFileBytes(dir.file("some.txt"), "ind01\nind02\nind03\nind04\nind05\nind06\nind07\nind08\nind09\nind10\n");
    const std::string selection = " --region scaffold_1:1-1000 --samples " + quoted(dir.file("some.txt"));

    // The network of the selection equals the one of the selection converted first.
    const CommandResult converted = cli("convert " + quoted(vcf) + selection + " -o " + quoted(dir.file("part.rdf")));
    ASSERT_EQ(converted.status, 0) << converted.err;
    const CommandResult fromPart = cli("mj " + quoted(dir.file("part.rdf")) + " -o " + quoted(dir.file("part.out")));
    ASSERT_EQ(fromPart.status, 0) << fromPart.err;
    const CommandResult fromVcf = cli("mj " + quoted(vcf) + selection + " -o " + quoted(dir.file("vcf.out")) + " --yes");
    ASSERT_EQ(fromVcf.status, 0) << fromVcf.err;
    EXPECT_EQ(networkOf(dir.file("vcf.out")), networkOf(dir.file("part.out")));
    const CommandResult whole = cli("mj " + quoted(vcf) + " -o " + quoted(dir.file("whole.out")) + " --yes");
    ASSERT_EQ(whole.status, 0) << whole.err;
    // If both ways ignored the selection, their networks would still agree. The network of the
    // whole file must therefore differ.
    EXPECT_NE(networkOf(dir.file("whole.out")), networkOf(dir.file("part.out")));
    const CommandResult stats = cli("popstats " + quoted(vcf) + selection + " --yes");
    ASSERT_EQ(stats.status, 0) << stats.err;
    // Ten samples are listed, and each has two haplotypes, which makes 20 sequences.
    EXPECT_NE(stats.out.find("Sequences: 20\n"), std::string::npos) << stats.out;

    // Each command hands its selection to the reader: a region without sites is refused with
    // its reason, and a selection for a file that is not a VCF is a usage error.
    WriteFileBytes(dir.file("small.fas"), ReadFileBytes(FixturePath("data/small.fas")));
    // Three runs for each command: a region without sites and an unreadable samples file end with
    // status 1 and the reader's reason, which shows that both options reach it. A region for a
    // FASTA file ends with 2.
    for (const char* command : {"mj", "msn", "tcs", "rm", "sc", "popstats", "mismatch"}) {
        SCOPED_TRACE(command);
        const CommandResult empty = cli(std::string(command) + " " + quoted(vcf) + " --region scaffold_2 --yes");
        EXPECT_EQ(empty.status, 1);
        EXPECT_NE(empty.err.find("no SNV of the file lies in the region scaffold_2"), std::string::npos) << empty.err;
        const CommandResult nobody =
            cli(std::string(command) + " " + quoted(vcf) + " --samples " + quoted(dir.file("none.txt")) + " --yes");
        EXPECT_EQ(nobody.status, 1);
        EXPECT_NE(nobody.err.find("cannot be opened"), std::string::npos) << nobody.err;
        EXPECT_EQ(cli(std::string(command) + " " + quoted(dir.file("small.fas")) + " --region chrA").status, 2);
    }
}
