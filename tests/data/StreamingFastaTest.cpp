// The FASTA translation reads its input once, sequence by sequence; it must write what the
// whole-file procedure writes, byte for byte, and say the same.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "WholeFileFasta.h"
#include "common/TestSupport.h"
#include "data/InputStream.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {

struct Outcome {
    bool written = false;
    std::vector<std::string> messages;
    std::string rdf, names, sites;
    std::vector<std::string> questions;
};

Outcome run(bool streaming, const std::string& input, bool binary, const std::string& output)
{
    platform::Recorder recorder;
    recorder.defaultAnswer = true;
    Outcome o;
    o.written = streaming ? TranslateFasta(input, binary, output) : WholeFileFastaTranslation(input, binary, output);
    o.messages = recorder.messages;
    for (const auto& q : recorder.questions)
        o.questions.push_back(q.text);
    if (FileExists(output + ".sites")) {
        o.sites = ReadFileBytes(output + ".sites");
        std::remove((output + ".sites").c_str());
    }
    if (FileExists(output)) {
        o.rdf = ReadFileBytes(output);
        std::remove(output.c_str());
    }
    if (FileExists(output + ".names")) {
        o.names = ReadFileBytes(output + ".names");
        std::remove((output + ".names").c_str());
    }
    return o;
}

void expectSameTranslation(const std::string& input, bool binary, const std::string& output,
                           const std::string& compressed = std::string())
{
    const Outcome expected = run(false, input, binary, output);
    for (const std::string& read : {input, compressed}) {
        if (read.empty())
            continue;
        SCOPED_TRACE(read);
        const Outcome got = run(true, read, binary, output);
        EXPECT_EQ(got.written, expected.written);
        EXPECT_EQ(got.messages, expected.messages);
        EXPECT_EQ(got.rdf, expected.rdf);
        EXPECT_EQ(got.names, expected.names);
        EXPECT_EQ(got.sites, expected.sites);
        EXPECT_EQ(got.questions, expected.questions);
    }
}

std::string gzipped(const std::string& bytes, const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "wb");
    gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
    return path;
}

// A random FASTA file: duplicates (also in another letter case), ambiguous states, long
// database-like names, wrapped lines, every kind of line end, comments and blank lines, and
// now and then one of the faults a reader must refuse.
std::string randomFasta(std::mt19937& rng, bool amino, size_t sequences, size_t length, bool faults)
{
    auto pick = [&](size_t n) { return static_cast<size_t>(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    const std::string alphabet = amino ? "ACDEFGHIKLMNPQRSTVWY?.-acdew" : pick(2) ? "ACGT" : "ACGTacgtN-?.RY";
    const char* const ends[] = {"\n", "\r\n", "\r"};
    const std::string end = ends[pick(3)];
    std::vector<std::string> made;
    std::string text = pick(4) == 0 ? ";an old-style comment" + end + end : std::string();
    for (size_t s = 0; s < sequences; ++s) {
        std::string states;
        if (!made.empty() && pick(3) == 0) {
            states = made[pick(made.size())];
            if (pick(3) == 0)
                for (char& c : states)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else {
            for (size_t p = 0; p < length; ++p)
                states.push_back(alphabet[pick(pick(2) ? 2 : alphabet.size())]);
        }
        made.push_back(states);
        const std::string name = pick(3) == 0 ? "hCoV-19/Place/X-" + std::to_string(s % 7) + "/2020|EPI_ISL_" +
                                                    std::to_string(1000 + s) + "|2020-01-0" + std::to_string(s % 9)
                                              : "seq" + std::to_string(pick(3) == 0 ? s % 5 : s);
        text += (pick(5) == 0 ? "  >" : ">") + name + (pick(4) == 0 ? " a description" : "") + end;
        if (faults && pick(40) == 0)
            states = states.substr(0, states.size() / 2);  // shorter than the first
        if (faults && pick(60) == 0)
            states.clear();                                // no states at all
        const size_t width = 1 + pick(length + 2);
        for (size_t p = 0; p < states.size(); p += width)
            text += (pick(6) == 0 ? " " : "") + states.substr(p, width) + end;
        if (pick(8) == 0)
            text += "*" + end;
        if (faults && pick(80) == 0)
            text += "AC!GT" + end;  // not a state, or after the end mark
        if (pick(6) == 0)
            text += end;
    }
    if (faults && pick(30) == 0)
        text = "ACGT" + end + text;  // states before the first header
    if (faults && pick(30) == 0)
        text += ">" + end;           // a header without a name
    return text;
}

}  // namespace

TEST(StreamingFasta, WritesWhatTheWholeFileTranslationWritesOnRandomFiles)
{
    TempDir dir;
    std::mt19937 rng(4141);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const bool amino = round % 5 == 4;
        const std::string text = randomFasta(rng, amino, 1 + rng() % 30, 1 + rng() % 25, round % 2 == 1);
        const std::string input = dir.file("r.fasta");
        WriteFileBytes(input, text);
        expectSameTranslation(input, round % 3 == 2, dir.file("r.rdf"), gzipped(text, dir.file("r.fasta.gz")));
    }
}

TEST(StreamingFasta, WritesWhatTheWholeFileTranslationWritesOnTheSharedSets)
{
    TempDir dir;
    const std::string sc2 = DataPath("modern/sc2_800.fasta.gz");
    std::string plain;
    {
        InputStream in;
        ASSERT_TRUE(in.open(sc2));
        std::string line;
        while (in.nextLine(line))
            plain += line + "\n";
    }
    WriteFileBytes(dir.file("sc2_800.fasta"), plain);
    for (const std::string& input : {dir.file("sc2_800.fasta"), DataPath("modern/gisaid60.fasta"),
                                     DataPath("modern/case.fasta"), DataPath("modern/phased_diploid_haplotypes.fasta")})
        for (bool binary : {false, true}) {
            SCOPED_TRACE(input + (binary ? " binary" : ""));
            expectSameTranslation(input, binary, dir.file("out.rdf"),
                                  input == dir.file("sc2_800.fasta") ? sc2 : std::string());
        }
}

TEST(StreamingFasta, MergesIdenticalSequencesOfALargeAlignmentAsTheyCome)
{
    // More sequences than a data file holds: identical ones (also differing only in letter
    // case, or in "?" against "X" among amino acids) become one taxon counting them.
    TempDir dir;
    std::mt19937 rng(30001);
    for (bool amino : {false, true}) {
        SCOPED_TRACE(amino);
        const std::string bases = amino ? "ACDEFWY?X." : "ACGTacgt";
        std::vector<std::string> haplotypes;
        for (int h = 0; h < 37; ++h) {
            std::string s;
            for (int p = 0; p < 9; ++p)
                s.push_back(bases[rng() % bases.size()]);
            haplotypes.push_back(s);
        }
        haplotypes[0] = amino ? "AC?D.EFWY" : "ACGTACGTA";
        haplotypes[1] = amino ? "ACXDXEFWY" : "acgtacgta";
        std::string text;
        for (int s = 0; s < MaxTaxaRead + 20; ++s)
            text += ">g" + std::to_string(s) + "\n" + haplotypes[static_cast<size_t>(s) % 37 * (s % 3 != 0)] + "\n";
        WriteFileBytes(dir.file("big.fa"), text);
        expectSameTranslation(dir.file("big.fa"), false, dir.file("big.rdf"));
    }
}

TEST(StreamingFasta, ReadsGzipAndEveryLineEndAcrossBufferBoundaries)
{
    // Lines of every length around the reader's buffer, ending in CR, LF or CR LF: the CR of a
    // CR LF may end one buffer and its LF begin the next.
    TempDir dir;
    std::string text;
    std::vector<std::string> lines;
    for (size_t length = (1u << 18) - 4; length < (1u << 18) + 4; ++length)
        for (const char* end : {"\r\n", "\n", "\r"}) {
            lines.push_back(std::string(length - lines.size() % 3, 'A'));
            text += lines.back() + end;
        }
    lines.push_back("last line without an end");
    text += lines.back();
    for (const std::string& path : {dir.file("plain.txt"), gzipped(text, dir.file("packed.gz"))}) {
        if (path == dir.file("plain.txt"))
            WriteFileBytes(path, text);
        SCOPED_TRACE(path);
        InputStream in;
        ASSERT_TRUE(in.open(path));
        std::vector<std::string> read;
        std::string line;
        while (in.nextLine(line))
            read.push_back(line);
        EXPECT_TRUE(in.error().empty());
        EXPECT_EQ(read, lines);
        EXPECT_DOUBLE_EQ(in.shareRead(), 1.0);
    }
    InputStream missing;
    EXPECT_FALSE(missing.open(dir.file("none.fasta")));
    EXPECT_NE(missing.error().find("none.fasta"), std::string::npos);
}

TEST(StreamingFasta, AGzipFileThatBreaksOffIsRefusedWithoutAFile)
{
    TempDir dir;
    std::string text;
    for (int s = 0; s < 2000; ++s)
        text += ">s" + std::to_string(s) + "\nACGTACGTAC" + std::string(1, "ACG"[s % 3]) + "\n";
    const std::string whole = ReadFileBytes(gzipped(text, dir.file("whole.fas.gz")));
    WriteFileBytes(dir.file("cut.fas.gz"), whole.substr(0, whole.size() / 2));
    platform::Recorder recorder;
    EXPECT_FALSE(TranslateFasta(dir.file("cut.fas.gz"), false));
    EXPECT_NE(recorder.lastMessage().find("The file cannot be read: "), std::string::npos) << recorder.lastMessage();
    EXPECT_FALSE(FileExists(dir.file("cut.rdf")));
    // Without an output name a compressed file's data file drops ".gz" with the extension.
    std::string written;
    EXPECT_TRUE(TranslateFasta(dir.file("whole.fas.gz"), false, std::string(), &written));
    EXPECT_EQ(written, dir.file("whole.rdf"));
}

TEST(StreamingFasta, CommandLineReadsStandardInput)
{
    TempDir dir;
    const std::string fasta = DataPath("modern/gisaid60.fasta");
    const CommandResult byName =
        RunCommand("'" + CliPath() + "' convert '" + fasta + "' -o '" + dir.file("named.rdf") + "'");
    ASSERT_EQ(byName.status, 0) << byName.err;
    const CommandResult piped =
        RunCommand("cat '" + fasta + "' | '" + CliPath() + "' convert - -o '" + dir.file("piped.rdf") + "'");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(ReadFileBytes(dir.file("piped.rdf")), ReadFileBytes(dir.file("named.rdf")));
    EXPECT_EQ(RunCommand("'" + CliPath() + "' convert - < '" + fasta + "'").status, 2);

    // A network from a pipe: the data file is named after the result file.
    const CommandResult msn = RunCommand("gzip -c '" + fasta + "' | '" + CliPath() + "' msn - -o '" +
                                         dir.file("net.out") + "'");
    ASSERT_EQ(msn.status, 0) << msn.err;
    EXPECT_EQ(ReadFileBytes(dir.file("net.rdf")), ReadFileBytes(dir.file("named.rdf")));
    EXPECT_NE(ReadFileBytes(dir.file("net.out")).find(dir.file("net.rdf")), std::string::npos);
    EXPECT_EQ(RunCommand("'" + CliPath() + "' msn - < '" + fasta + "'").status, 2);
}

TEST(StreamingFasta, MoreDistinctSequencesThanADataFileHoldsOnlyWhereRaised)
{
    // 30,005 different sequences: refused as a data file (the data file's message), read when
    // a caller raises the limit for the data file it translates itself, and that file itself
    // is still refused by a reader with the data file's limit.
    TempDir dir;
    std::string text;
    const int sequences = MaxTaxaRead + 5;
    for (int s = 0; s < sequences; ++s) {
        std::string states;
        for (int digit = 0, rest = s; digit < 8; ++digit, rest /= 4)
            states.push_back("ACGT"[rest % 4]);
        text += ">seq" + std::to_string(s) + "\n" + states + "ACGT\n";
    }
    // One copy more, so that the alignment has more sequences than a data file and is merged.
    text += ">copy\nAAAAAAAAACGT\n";
    WriteFileBytes(dir.file("many.fasta"), text);
    platform::Recorder recorder;
    recorder.defaultAnswer = true;
    EXPECT_FALSE(TranslateFasta(dir.file("many.fasta"), false, dir.file("refused.rdf")));
    EXPECT_EQ(recorder.lastMessage(), "The alignment holds 30005 different sequences; a data file holds at most 30000. "
                                      "Please divide the alignment and try again.");
    EXPECT_FALSE(FileExists(dir.file("refused.rdf")));

    ASSERT_TRUE(TranslateFasta(dir.file("many.fasta"), false, dir.file("many.rdf"), nullptr, MaxTaxaOfLargeAlignment));
    Trdf_DataSet data;
    data.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    data.ReadFromFile(dir.file("many.rdf"), failed, "MJ", true, MaxTaxaOfLargeAlignment);
    ASSERT_FALSE(failed) << recorder.lastMessage();
    EXPECT_EQ(data.SequenceCount(), sequences);
    EXPECT_EQ(data.Sequence(1).Frequency, 2);  // seq0 and its copy
    data.ReadFromFile(dir.file("many.rdf"), failed, "MJ", true);
    EXPECT_TRUE(failed);
}
