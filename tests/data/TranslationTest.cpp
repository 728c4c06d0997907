#include <gtest/gtest.h>

#include <set>

#include "common/TestSupport.h"
#include "data/AlignmentSites.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {
struct Translated {
    bool written = false;
    std::string rdf;  // the file's bytes; empty when none was written
    std::vector<std::string> messages;
};

enum class Format { Phylip, Nexus };

Translated translate(Format format, const std::string& content, bool binary = false)
{
    platform::Recorder recorder;
    TempDir dir;
    const std::string input = dir.file(format == Format::Phylip ? "in.phy" : "in.nex");
    WriteFileBytes(input, content);
    Translated t;
    t.written = format == Format::Phylip ? TranslatePhylip(input, binary) : TranslateNexus(input, binary);
    if (FileExists(dir.file("in.rdf")))
        t.rdf = ReadFileBytes(dir.file("in.rdf"));
    t.messages = recorder.messages;
    EXPECT_EQ(ReadFileBytes(input), content);  // the input is never changed
    return t;
}

Trdf_DataSet readRdf(const std::string& path, const StateSets& sets, const std::string& tag = "Editor")
{
    Trdf_DataSet d;
    d.UseStateSets(sets);
    bool failed = true;
    d.ReadFromFile(path, failed, tag, false);
    EXPECT_FALSE(failed) << path;
    return d;
}
}  // namespace

TEST(Translation, RdfNameFor)
{
    EXPECT_EQ(RdfNameFor("C:\\my.data\\run.phy"), "C:\\my.data\\run.rdf");
    EXPECT_EQ(RdfNameFor("/home/u/run.tor"), "/home/u/run.rdf");
    EXPECT_EQ(RdfNameFor("run"), "run.rdf");
    EXPECT_EQ(RdfNameFor("/data/my.set/run"), "/data/my.set/run.rdf");
    EXPECT_EQ(RdfNameFor("a.b.nex"), "a.b.rdf");
}

TEST(Translation, PhylipKeepsVariableColumns)
{
    // Columns: 1 A,A,A (dropped), 2 C,C,C (dropped), 3 G,G,T (kept), 4 T,A,A (kept);
    // the state run may continue on lines whose name field is blank.
    const std::string phylip = "3 5\r\nalpha  ACG\r\n       TA\r\nbeta   ACGAA\r\ngamma  ACTAC\r\n";
    const Translated t = translate(Format::Phylip, phylip);
    ASSERT_TRUE(t.written);
    EXPECT_TRUE(t.messages.empty());
    EXPECT_EQ(t.rdf,
              "       345\r\n"
              "          \r\n          \r\n          \r\n          \r\n          \r\n"
              " alpha GTA  1\r\n"
              "  beta GAA  1\r\n"
              " gamma TAC  1\r\n"
              "\r\n"
              "101010\r\n");
    // With the binary flag column 5 (A, A, C) is recoded and a third state drops a column.
    const Translated b = translate(Format::Phylip, "3 4\nalpha AAAA\nbeta  AGAC\ngamma ATCA\n", true);
    ASSERT_TRUE(b.written);
    EXPECT_EQ(b.messages, std::vector<std::string>{"The specified file contains a multistate character at position 2. "
                                                   "The character will be ignored in further analyses."});
    EXPECT_NE(b.rdf.find(" alpha 00  1\r\n  beta 01  1\r\n gamma 10  1\r\n"), std::string::npos);
}

TEST(Translation, PhylipRefusals)
{
    struct Case { std::string content; std::string message; };
    const Case cases[] = {
        {"", "The specified file contains no data."},
        {"\r\n3 4\r\n", "The specified file has an incorrect format."},
        {"3\nalpha ACGT\n", "Error detected in first line concerning the number of taxa or the number of nucleotides."},
        {"3 0\nalpha ACGT\n", "Error detected in first line concerning the number of taxa or the number of nucleotides."},
        {"99999999999 4\n", "Error detected in first line concerning the number of taxa or the number of nucleotides."},
        {"3 4\nalpha ACGT\nbeta ACG\ngamma ACGT\n", "Sequence number 2 does not have the specified number of nucleotides."},
        {"3 4\nalpha ACGT\nbeta  ACGA\n",
         "Error concerning the number of sequences. The specified number of sequences does not agree with the number "
         "of sequences within the first row."},
    };
    for (const Case& c : cases) {
        const Translated t = translate(Format::Phylip, c.content);
        EXPECT_FALSE(t.written);
        EXPECT_TRUE(t.rdf.empty());
        EXPECT_EQ(t.messages, std::vector<std::string>{c.message}) << c.content;
    }
}

TEST(Translation, Nexus)
{
    const std::string head = "#NEXUS\nBEGIN DATA;\n DIMENSIONS NTAX=3 NCHAR=4;\n FORMAT DATATYPE=DNA;\nMATRIX\n";
    const Translated t = translate(Format::Nexus, head + "[c]\n'a b'    ACGT\nbeta     ACGA\ngamma    ACTA\n;\nEND;\n");
    ASSERT_TRUE(t.written) << t.messages.front();
    EXPECT_NE(t.rdf.find("\r\n 'a b' GT  1\r\n  beta GA  1\r\n gamma TA  1\r\n\r\n1010\r\n"), std::string::npos)
        << t.rdf;

    struct Case { std::string content; std::string message; };
    const Case cases[] = {
        {"#nexus\n", "The specified file is not in the required NEXUS format."},
        {"#NEXUS\nBEGIN DATA;\n", "The specified file is not in the required NEXUS format."},
        {"#NEXUS\n FORMAT DATATYPE=DNA interleave;\nMATRIX\n",
         "The NEXUS header does not give the number of taxa (NTAX) and the number of characters (NCHAR). Please "
         "correct the file and try again."},
        {head + "alpha ACGT\nbeta ACG\n", "Sequence number 2 does not have the specified number of nucleotides."},
        {head + "alpha ACGT\n    ACGT\n", "Error concerning the name of sequence number 2. The name is missing."},
        {head + "alpha ACGT\n", "Error concerning the number of sequences. The specified number of sequences does not "
                                "agree with the number of sequences within the first row."},
        {"#NEXUS\nDIMENSIONS NTAX=x3 NCHAR=4;\nMATRIX\n",
         "The number in \"NTAX=X3\" cannot be read. Please correct the NEXUS header and try again."},
        {"#NEXUS\nMATRIX\n", "The NEXUS header does not give the number of taxa (NTAX) and the number of characters "
                             "(NCHAR). Please correct the file and try again."},
    };
    for (const Case& c : cases) {
        const Translated r = translate(Format::Nexus, c.content);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.content;
    }

    // With the binary flag, five multistate columns are named, then one closing note.
    std::string many = "#NEXUS\nDIMENSIONS NTAX=3 NCHAR=8;\nMATRIX\n";
    many += "a AAAAAAAA\nb CCCCCCCC\nc GGGGGGGT\n";
    const Translated m = translate(Format::Nexus, many, true);
    ASSERT_EQ(m.messages.size(), 7u);
    EXPECT_EQ(m.messages[4], "The specified file contains a multistate character at position 5. The character will be "
                             "ignored in further analyses.");
    EXPECT_EQ(m.messages[5], "Further errors in the file will not be displayed");
    // No column is kept: nothing to calculate, and no data file.
    EXPECT_FALSE(m.written);
    EXPECT_EQ(m.messages[6], "The file holds no character in which its sequences differ, so there is nothing to "
                             "calculate. No data file was written.");
}

TEST(Translation, OverwriteQuestion)
{
    TempDir dir;
    const std::string input = dir.file("small.phy");
    WriteFileBytes(input, ReadFileBytes(FixturePath("data/small.phy")));
    WriteFileBytes(dir.file("small.rdf"), "precious");
    {
        platform::Recorder recorder;
        recorder.answers = {false};
        EXPECT_FALSE(TranslatePhylip(input, false));
        ASSERT_EQ(recorder.questions.size(), 1u);
        EXPECT_EQ(recorder.questions[0].text, OverwriteRdfQuestion);
        EXPECT_EQ(ReadFileBytes(dir.file("small.rdf")), "precious");
        EXPECT_FALSE(TranslateTor(FixturePath("data/sites.tor"), dir.file("small.rdf")));
        EXPECT_FALSE(TranslateYch(FixturePath("data/str.ych"), dir.file("small.rdf")));
        EXPECT_EQ(ReadFileBytes(dir.file("small.rdf")), "precious");
    }
    platform::Recorder recorder;
    recorder.answers = {true};
    EXPECT_TRUE(TranslatePhylip(input, false));
    EXPECT_EQ(ReadFileBytes(dir.file("small.rdf")).substr(0, 7), "       ");
}

TEST(Translation, TorSiteLists)
{
    platform::Recorder recorder;
    TempDir dir;
    ASSERT_TRUE(TranslateTor(FixturePath("data/sites.tor"), dir.file("out.rdf")));
    EXPECT_TRUE(recorder.messages.empty());
    // "-" sites are 1 unless listed, "+" sites 0 unless listed; sorted by site number.
    EXPECT_EQ(ReadFileBytes(dir.file("out.rdf")),
              "  ;1.0\r\n+5c    ;+7d    ;+12a   ;-30b   ;\r\n10;10;10;10;\r\n"
              ">hapA;2;;;;;;;\r\n1010\r\n>hapB;1;;;;;;;\r\n?011\r\n>hapC;3;;;;;;;\r\n0100\r\n");
    const Trdf_DataSet d = readRdf(dir.file("out.rdf"), BinaryStateSets());
    EXPECT_EQ(d.Sequence(2).States, "N011");
}

TEST(Translation, YchRepeatNumbers)
{
    platform::Recorder recorder;
    TempDir dir;
    ASSERT_TRUE(TranslateYch(FixturePath("data/str.ych"), dir.file("out.rdf")));
    // Repeat numbers 12, 14, 13 give 11, 00, 01; 99 gives "?"; the group with "?" is skipped.
    EXPECT_EQ(ReadFileBytes(dir.file("out.rdf")),
              "  ;1.0\r\nDYS19aa;DYS19ab;DYS390aa;DYS391aa;\r\n10;10;10;5;\r\n"
              ">H1;2;Africa;L1\r\n1111\r\n>H2;1;\r\n0000\r\n>H3;1;\r\n011?\r\n");
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{"The data file contains an error concerning the weight of character number "
                                        "DYS390 The weight has been set to 10.",
                                        "Wrong frequency format of sequence 4. Frequency has been set to 1."}));
    const Trdf_DataSet d = readRdf(dir.file("out.rdf"), BinaryStateSets());
    EXPECT_EQ(d.Sequence(1).Info[0], "Africa");
    EXPECT_EQ(d.Sequence(1).Info[1], "L1");

    // A locus field without digits, or missing, is undetermined for all of its characters.
    WriteFileBytes(dir.file("gaps.ych"), "A,B\n10,10\n-\nx\n12,5\n1\ny\n14\n1\nz\n13,x\n1\n");
    ASSERT_TRUE(TranslateYch(dir.file("gaps.ych"), dir.file("gaps.rdf")));
    EXPECT_EQ(ReadFileBytes(dir.file("gaps.rdf")),
              "  ;1.0\r\nAaa;Aab;\r\n10;10;\r\n>x;1;\r\n11\r\n>y;1;\r\n00\r\n>z;1;\r\n01\r\n");
}

TEST(Translation, EveryPhylipAndNexusFileTranslates)
{
    platform::Recorder recorder;
    TempDir dir;
    const char* sets[] = {"real/woodmouse_cytb", "real/usflu_H3N2_HA", "real/rsv2", "real/yfv",
                          "real/pdH1N1_HA", "real/fn3_domains", "sim/sim_small"};
    for (const std::string set : sets) {
        const bool amino = set.find("fn3") != std::string::npos;
        const StateSets states = amino ? AminoAcidStateSets() : NucleotideOrBinaryStateSets();
        const Trdf_DataSet original = readRdf(DataPath(set + (amino ? ".ami" : ".rdf")), states);
        for (const std::string ext : {".phy", ".nex"}) {
            SCOPED_TRACE(set + ext);
            const std::string out = dir.file("t.rdf");
            std::remove(out.c_str());
            ASSERT_TRUE(ext == ".phy" ? TranslatePhylip(DataPath(set + ext), false, out)
                                      : TranslateNexus(DataPath(set + ext), false, out));
            const Trdf_DataSet t = readRdf(out, states);
            // Exactly the variable columns are kept, each named by its position, with the states
            // of the original file.
            std::vector<int> variable;
            for (int j = 1; j <= original.CharacterCount(); ++j)
                for (int i = 2; i <= original.SequenceCount(); ++i)
                    if (original.State(i, j) != original.State(1, j)) {
                        variable.push_back(j);
                        break;
                    }
            ASSERT_EQ(t.CharacterCount(), static_cast<int>(variable.size()));
            ASSERT_EQ(t.SequenceCount(), original.SequenceCount());
            for (size_t k = 0; k < variable.size(); ++k) {
                std::string name = t.Character(static_cast<int>(k) + 1).Name;
                name.erase(name.find_last_not_of(' ') + 1);
                ASSERT_EQ(name, std::to_string(variable[k]).substr(0, 6));
                for (int i = 1; i <= t.SequenceCount(); ++i)
                    ASSERT_EQ(t.State(i, static_cast<int>(k) + 1), original.State(i, variable[k]));
            }
            std::set<std::string> names;
            for (const auto& s : t.Sequences)
                names.insert(s.Name);
            EXPECT_EQ(names.size(), t.Sequences.size());
        }
    }
}

TEST(Translation, ByExtension)
{
    platform::Recorder recorder;
    TempDir dir;
    std::string data;
    EXPECT_TRUE(TranslateByExtension(DataPath("real/yfv.rdf"), false, data));
    EXPECT_EQ(data, DataPath("real/yfv.rdf"));

    WriteFileBytes(dir.file("a.PHY"), ReadFileBytes(FixturePath("data/small.phy")));
    EXPECT_TRUE(TranslateByExtension(dir.file("a.PHY"), true, data));
    EXPECT_EQ(data, dir.file("a.rdf"));
    EXPECT_NE(ReadFileBytes(data).find("alpha 00  1"), std::string::npos);

    WriteFileBytes(dir.file("b.nex"), ReadFileBytes(FixturePath("data/interleaved.nex")));
    EXPECT_FALSE(TranslateByExtension(dir.file("b.nex"), false, data));
    EXPECT_FALSE(FileExists(dir.file("b.rdf")));

    for (const std::string name : {"c.fas", "d.FASTA", "e.fa"}) {
        WriteFileBytes(dir.file(name), ReadFileBytes(FixturePath("data/small.fas")));
        EXPECT_TRUE(TranslateByExtension(dir.file(name), false, data)) << name;
        EXPECT_EQ(data, RdfNameFor(dir.file(name)));
        EXPECT_NE(ReadFileBytes(data).find(">alpha;1;;;;;;;\r\nGT\r\n"), std::string::npos) << name;
    }

    // Declining to replace an existing rdf file keeps it; for ".tor" the caller reads that file.
    WriteFileBytes(dir.file("sites.tor"), ReadFileBytes(FixturePath("data/sites.tor")));
    WriteFileBytes(dir.file("sites.rdf"), "existing");
    recorder.answers = {false};
    EXPECT_TRUE(TranslateByExtension(dir.file("sites.tor"), false, data));
    EXPECT_EQ(data, dir.file("sites.rdf"));
    EXPECT_EQ(ReadFileBytes(data), "existing");
}

TEST(Translation, BinaryRecodingCountsOnlyDeterminedStates)
{
    // Columns: 1 N,A,G (two determined states: kept, N stays unknown, 0 is A, the first
    // determined state); 2 N,A,A (one determined state: no character, no message); 3 A,R,G
    // (R is ambiguous: kept); 4 A,G,T (three states: the message); 5 ?,C,T (kept, "?" stays).
    const Translated b = translate(Format::Phylip, "3 5\nalpha NNAA?\nbeta  AARGC\ngamma GAGTT\n", true);
    ASSERT_TRUE(b.written);
    EXPECT_EQ(b.messages, std::vector<std::string>{"The specified file contains a multistate character at position 4. "
                                                   "The character will be ignored in further analyses."});
    EXPECT_NE(b.rdf.find("       135\r\n"), std::string::npos) << b.rdf;
    EXPECT_NE(b.rdf.find(" alpha N0?  1\r\n  beta 0N0  1\r\n gamma 111  1\r\n"), std::string::npos) << b.rdf;

    // Without the recoding every symbol is a state, as before: N,A,A is a variable column.
    const Translated m = translate(Format::Phylip, "3 3\nalpha NAA\nbeta  AAA\ngamma AAC\n");
    EXPECT_NE(m.rdf.find(" alpha NA  1\r\n"), std::string::npos) << m.rdf;
}

TEST(Translation, RealAlignmentRecodedToBinaryAgreesWithThePublishedRecoding)
{
    // woodmouse cytochrome b: No1114S holds N in columns 1-29 and others at the ends; those
    // columns are no characters. The shared recoding keeps 54 columns (the more frequent state
    // as 0, so states are compared up to the swap of 0 and 1).
    platform::Recorder recorder;
    TempDir dir;
    const std::string input = dir.file("woodmouse.phy");
    WriteFileBytes(input, ReadFileBytes(DataPath("real/woodmouse_cytb.phy")));
    ASSERT_TRUE(TranslatePhylip(input, true));
    EXPECT_EQ(recorder.messages.size(), 2u);  // the two columns of three states
    const Trdf_DataSet ours = readRdf(dir.file("woodmouse.rdf"), BinaryStateSets(), "RM");
    const Trdf_DataSet shared = readRdf(DataPath("real/woodmouse_cytb_binary.rdf"), BinaryStateSets(), "RM");
    ASSERT_EQ(ours.CharacterCount(), shared.CharacterCount());
    ASSERT_EQ(ours.SequenceCount(), shared.SequenceCount());
    for (int c = 1; c <= ours.CharacterCount(); ++c) {
        std::string name = ours.Character(c).Name;
        name.erase(name.find_last_not_of(' ') + 1);
        EXPECT_EQ(name, shared.Character(c).Name);
        std::string a, b;
        for (int t = 1; t <= ours.SequenceCount(); ++t) {
            a += ours.Sequence(t).States[c - 1];
            b += shared.Sequence(t).States[c - 1];
        }
        std::string swapped = a;
        for (char& s : swapped)
            s = s == '0' ? '1' : s == '1' ? '0' : s;
        EXPECT_TRUE(a == b || swapped == b) << "column " << shared.Character(c).Name << ": " << a << " / " << b;
    }
}

TEST(Translation, AlignmentsLeaveTheirSiteCountsBesideTheDataFile)
{
    // 6 columns: 2 and 5 vary; 1, 3 hold one base; 4 a gap and 6 an N in one sequence
    // (no sites without differences).
    platform::Recorder recorder;
    TempDir dir;
    for (const char* name : {"a.phy", "a.fasta"}) {
        SCOPED_TRACE(name);
        const std::string input = dir.file(name);
        WriteFileBytes(input, std::string(name) == "a.phy" ? "3 6\nalpha ACG-AN\nbeta  AGG-CA\ngamma ACG-AA\n"
                                                           : ">alpha\nACG-AN\n>beta\nAGG-CA\n>gamma\nACG-AA\n");
        std::string rdf;
        ASSERT_TRUE(TranslateByExtension(input, false, rdf));
        const auto sites = ReadAlignmentSites(rdf, 3);  // columns 2, 5 and 6 (N is a state here)
        ASSERT_TRUE(sites.has_value());
        EXPECT_EQ(sites->Sites, 6);
        EXPECT_EQ(sites->ConstantLeftOut, 2);
        // Counts written for another number of characters describe another data file.
        EXPECT_FALSE(ReadAlignmentSites(rdf, 4).has_value());
        std::remove(rdf.c_str());
    }
    // A site list written under the same name is no alignment: the earlier counts go.
    WriteFileBytes(dir.file("a.tor"), "alpha\n+12a\n1\nbeta\n-12a\n2\ngamma\n+12a +30b\n1\n-1\n");
    std::string rdf;
    TranslateByExtension(dir.file("a.tor"), false, rdf);
    EXPECT_FALSE(FileExists(AlignmentSitesFileName(rdf)));
}
