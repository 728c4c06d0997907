// The readers of aligned sequences: FASTA, relaxed and interleaved Phylip, Nexus read by tokens.
// Each must write the rdf file that the sequential Phylip translation writes for the same data.
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {

struct Translated {
    bool written = false;
    std::string rdf;  // empty when nothing was written
    std::vector<std::string> messages;
};

// Translates `content` saved under `name` (its extension chooses the reader).
Translated translate(const std::string& name, const std::string& content, bool binary = false)
{
    platform::Recorder recorder;
    TempDir dir;
    const std::string input = dir.file(name);
    WriteFileBytes(input, content);
    std::string rdf;
    Translated t;
    t.written = TranslateByExtension(input, binary, rdf);
    if (FileExists(rdf))
        t.rdf = ReadFileBytes(rdf);
    t.messages = recorder.messages;
    return t;
}

std::string fixture(const std::string& name) { return ReadFileBytes(FixturePath("data/alignments/" + name)); }

}  // namespace

TEST(AlignmentReaders, RealFilesGiveTheRdfOfTheSequentialPhylip)
{
    struct Case {
        const char* file;
        const char* phylip;  // the same data in ../shared/data
        bool fiveMultistateMessages;  // FASTA and Nexus name five dropped columns, Phylip all
    };
    const Case cases[] = {
        {"woodmouse_cytb.fas", "real/woodmouse_cytb.phy", true},
        {"woodmouse_cytb_relaxed.phy", "real/woodmouse_cytb.phy", false},
        {"woodmouse_cytb_interleaved.phy", "real/woodmouse_cytb.phy", false},
        {"woodmouse_cytb_interleaved_named.phy", "real/woodmouse_cytb.phy", false},  // names in every block
        {"woodmouse_cytb_interleaved.nex", "real/woodmouse_cytb.phy", true},
        {"fn3_domains.fasta", "real/fn3_domains.phy", true},
    };
    for (const Case& c : cases)
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (binary ? " binary" : ""));
            Translated expected = translate("seq.phy", ReadFileBytes(DataPath(c.phylip)), binary);
            ASSERT_TRUE(expected.written);
            if (c.fiveMultistateMessages && expected.messages.size() > 5) {
                expected.messages.resize(5);
                expected.messages.push_back("Further errors in the file will not be displayed");
            }
            const Translated t = translate(c.file, fixture(c.file), binary);
            ASSERT_TRUE(t.written) << (t.messages.empty() ? "" : t.messages.front());
            EXPECT_EQ(t.rdf, expected.rdf);
            // Besides the binary recoding's messages, only the renames (names of 7 to 9
            // characters cut to 6, as the sequential translation does silently).
            std::vector<std::string> others;
            for (const std::string& m : t.messages)
                if (m.rfind("Taxon names of the rdf file", 0) != 0)
                    others.push_back(m);
            EXPECT_EQ(others, expected.messages);
        }
    const Translated woodmouse = translate("w.fas", fixture("woodmouse_cytb.fas"));
    ASSERT_FALSE(woodmouse.messages.empty());
    EXPECT_NE(woodmouse.messages[0].find(": No0906S -> No0906, No0908S -> No0908,"), std::string::npos)
        << woodmouse.messages[0];
}

// Amino acids go to an amino acid data file that the amino acid state sets read; "?" and "."
// become the unknown "X". The 0/1 recoding of the reduced median stays an rdf file, and so do
// nucleotide codes of every kind (U and the ambiguity codes included).
TEST(AlignmentReaders, ProteinFastaBecomesAnAminoAcidDataFile)
{
    platform::Recorder recorder;
    TempDir dir;
    const std::string input = dir.file("p.fas");
    WriteFileBytes(input, ">a\nMKV?A\n>b\nMKI.A\n>c\nMRVLE\n");
    std::string data;
    ASSERT_TRUE(TranslateByExtension(input, false, data)) << recorder.lastMessage();
    EXPECT_EQ(data, dir.file("p.ami"));
    EXPECT_FALSE(FileExists(dir.file("p.rdf")));
    Trdf_DataSet amino;
    amino.UseStateSets(AminoAcidStateSets());
    bool failed = false;
    amino.ReadFromFile(data, failed, "MJ", true);
    ASSERT_FALSE(failed) << recorder.lastMessage();
    ASSERT_EQ(amino.SequenceCount(), 3);
    // The variable columns 2 to 5.
    EXPECT_EQ(amino.Sequences[0].States, "KVXA");
    EXPECT_EQ(amino.Sequences[1].States, "KIXA");
    EXPECT_EQ(amino.Sequences[2].States, "RVLE");

    ASSERT_TRUE(TranslateByExtension(input, true, data));
    EXPECT_EQ(data, dir.file("p.rdf"));
    EXPECT_TRUE(FileExists(data));

    const std::string dna = dir.file("n.fas");
    WriteFileBytes(dna, ">a\nACGUAC\n>b\nRYKMSW\n>c\nBDHVN-\n");
    ASSERT_TRUE(TranslateByExtension(dna, false, data));
    EXPECT_EQ(data, dir.file("n.rdf"));
}

TEST(AlignmentReaders, NamesAreShortenedUniquely)
{
    struct Case {
        std::vector<std::string> names, expected;
    };
    const Case cases[] = {
        // Fitting names stay; long ones are cut, and cut again with a number when taken.
        {{"woodmouse1", "woodmouse2", "woodmouse3", "No305"}, {"woodmo", "woodm2", "woodm3", "No305"}},
        // A later name that fits keeps its own name; the earlier long one goes round it.
        {{"abcdefgh", "abcdef", "abcde2"}, {"abcde3", "abcdef", "abcde2"}},
        // Repeats, also in another letter case (the rdf reader upper-cases these names).
        {{"Seq", "seq", "SEQ", "seq"}, {"Seq", "seq2", "SEQ3", "seq4"}},
        // Blanks become "_"; a taken "_" form is avoided like any other.
        {{"a b", "a_b", "Homo sapiens"}, {"a_b", "a_b2", "Homo_s"}},
        // Numbers of two digits take one more character.
        {{"sample01", "sample02", "sample03", "sample04", "sample05", "sample06", "sample07", "sample08",
          "sample09", "sample10", "sample11"},
         {"sample", "sampl2", "sampl3", "sampl4", "sampl5", "sampl6", "sampl7", "sampl8", "sampl9", "samp10",
          "samp11"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names = c.names;
        const auto renames = translation::ShortenNamesUniquely(names, 6);
        EXPECT_EQ(names, c.expected) << c.names.front();
        size_t changed = 0;
        for (size_t i = 0; i < names.size(); ++i)
            if (c.names[i] != c.expected[i]) {
                ASSERT_LT(changed, renames.size());
                EXPECT_EQ(renames[changed].from, c.names[i]);
                EXPECT_EQ(renames[changed].to, c.expected[i]);
                ++changed;
            }
        EXPECT_EQ(changed, renames.size());
    }
}

TEST(AlignmentReaders, LongNamesInFastaAndRelaxedPhylip)
{
    // Long names sharing their start, CR, LF and CR LF line ends, blank lines, lower case, a
    // "*" at the end, a ";" comment line and a description after the name.
    const std::string fasta = "; written by hand\n>Apodemus_sylvaticus_1 Spain\racgt\r\n\n>Apodemus_sylvaticus_2\n"
                              "AC\nGA*\n>Apodemus_flavicollis\nacTa\n";
    const Translated t = translate("mice.fas", fasta);
    ASSERT_TRUE(t.written);
    EXPECT_EQ(t.rdf,
              "       34\r\n"
              "         \r\n         \r\n         \r\n         \r\n         \r\n"
              "Apodem GT  1\r\n"
              "Apode2 GA  1\r\n"
              "Apode3 TA  1\r\n"
              "\r\n"
              "1010\r\n");
    EXPECT_EQ(t.messages,
              std::vector<std::string>{"Taxon names of the rdf file hold at most 6 characters and must differ; these "
                                       "names were changed: Apodemus_sylvaticus_1 -> Apodem, Apodemus_sylvaticus_2 "
                                       "-> Apode2, Apodemus_flavicollis -> Apode3."});

    // The same taxa as relaxed Phylip: names longer than 10 characters, then blanks.
    const Translated relaxed = translate("mice.phy", "3 4\nApodemus_sylvaticus_1  ACGT\nApodemus_sylvaticus_2 ACGA\n"
                                                     "Apodemus_flavicollis\tAC TA\n");
    ASSERT_TRUE(relaxed.written);
    EXPECT_EQ(relaxed.rdf, t.rdf);
    EXPECT_EQ(relaxed.messages, t.messages);
}

TEST(AlignmentReaders, NexusMatrixOptions)
{
    // Quoted names (a blank, a doubled quote), comments inside the states and nested ones,
    // MISSING and GAP symbols of their own, MATCHCHAR, CHARSTATELABELS, INTERLEAVE=NO spelled
    // with blanks, states running over two lines.
    const std::string nexus = "#NEXUS\nBEGIN TAXA; DIMENSIONS NTAX=3; END;\n"
                              "BEGIN CHARACTERS; DIMENSIONS NCHAR=6;\n"
                              "FORMAT DATATYPE = DNA MISSING = x GAP=~ MATCHCHAR=. INTERLEAVE = NO;\n"
                              "CHARSTATELABELS 1 'site [one]', 2 two;\n"
                              "MATRIX\n"
                              "'a b'      ACG[comment [nested]]TAC\n"
                              "'it''s'    ..x\n~.G\n"
                              "gamma      TC.TA.\n;\nEND;\n";
    const Translated t = translate("m.nex", nexus);
    ASSERT_TRUE(t.written) << (t.messages.empty() ? "" : t.messages.front());
    // Columns: A,A,T  C,C,C  G,?,G  T,-,T  A,A,A  C,G,C -> 1, 3, 4 and 6 vary.
    EXPECT_EQ(t.rdf.substr(0, 12), "       1346\r");
    EXPECT_NE(t.rdf.find("\r\n   a_b AGTC  1\r\n  it's A?-G  1\r\n gamma TGTC  1\r\n"), std::string::npos) << t.rdf;
    EXPECT_EQ(t.messages, std::vector<std::string>{"Taxon names of the rdf file hold at most 6 characters and must "
                                                   "differ; these names were changed: a b -> a_b."});

    // Interleaved blocks may be separated by comments, and names repeat in every block.
    const std::string interleaved = "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=3 NCHAR=4;\nFORMAT INTERLEAVE;\nMATRIX\n"
                                    "alpha AC\nbeta AC\ngamma AC\n[two]\nalpha GT\nbeta GA\ngamma TA\n;\nEND;\n";
    const Translated i = translate("i.nex", interleaved);
    ASSERT_TRUE(i.written);
    EXPECT_NE(i.rdf.find(" alpha GT  1\r\n  beta GA  1\r\n gamma TA  1\r\n"), std::string::npos) << i.rdf;
    EXPECT_TRUE(i.messages.empty());
}

TEST(AlignmentReaders, BadFilesNameTheLine)
{
    const std::string nexusHead = "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=3 NCHAR=4;\nFORMAT INTERLEAVE MATCHCHAR=.;\n"
                                  "MATRIX\n";
    struct Case {
        std::string name, content, message;
    };
    const Case cases[] = {
        {"a.fas", "", "The specified file contains no data."},
        {"a.fas", "\n\nACGT\n", "Error in line 3: a FASTA file begins with a line \">name\" before the first sequence."},
        {"a.fas", ">a\nACGT\n>  \nACGT\n", "Error in line 3: the sequence that begins here has no name."},
        {"a.fas", ">a\nACGT\n>b\nAC%T\n", "Error in line 4: \"%\" in the sequence \"b\" is not a state."},
        {"a.fas", ">a\nACGT\n>b\nAC\t\x01T\n",
         "Error in line 4: the character of code 01h in the sequence \"b\" is not a state."},
        {"a.fas", ">a\nAC*\nGT\n", "Error in line 3: the sequence \"a\" goes on after the \"*\" that ends it."},
        {"a.fas", ">a\nACGT\n>b\n>c\nACGT\n", "Error in line 3: the sequence \"b\" holds no states."},
        {"a.fas", ">a\nACGT\n>b\nACGT\n\n>c\nACGTA\n",
         "Error in line 6: the sequence \"c\" has 5 states, but the first sequence has 4. The sequences of an "
         "alignment are equally long."},
        // Interleaved Phylip: a short line in the second block, a block that breaks off.
        {"a.phy", "3 8\nalpha ACGT\nbeta ACGA\ngamma ACTA\nACGT\nACG\nACGT\n",
         "Error in line 6: the sequence \"beta\" has 7 states after this block, but \"alpha\" has 8."},
        {"a.phy", "3 8\nalpha ACGT\nbeta ACGA\ngamma ACTA\nACGT\nACGT\n",
         "Error in line 6: the last block holds 2 of the 3 taxa."},
        {"a.phy", "3 8\nalpha ACGT\nbeta ACGA\ngamma ACTA\nACGTT\nACGTT\nACGTT\n",
         "Error in line 5: the sequence \"alpha\" has more than 8 states."},
        {"a.phy", "3 8\nalpha ACGT\nbeta ACGA\ngamma ACTA\nAC!T\nACGT\nACGT\n",
         "Error in line 5: \"!\" in the sequence \"alpha\" is not a state."},
        // Nexus read by tokens.
        {"a.nex", nexusHead + "[open\nalpha ACGT\n;\n", "Error in line 5: the comment in brackets that begins here does not end."},
        {"a.nex", nexusHead + "'alpha ACGT\n;\n", "Error in line 5: the quoted text that begins here does not end in this line."},
        {"a.nex", nexusHead + "alpha AC\nbeta AC\ngamma AC\ndelta GT\n;\n",
         "Error in line 8: \"delta\" is not one of the 3 taxa of the first block."},
        {"a.nex", nexusHead + "alpha ACGTA\n;\n", "Error in line 5: the sequence \"alpha\" has more than 4 states."},
        {"a.nex", nexusHead + "alpha ACGT\nbeta ACGA\n;\n", "Error in line 7: the matrix ends after 2 of the 3 taxa."},
        {"a.nex", nexusHead + "alpha ACGT\nbeta ACGA\ngamma ACG\n;\nEND;\n",
         "Error in line 8: the matrix ends, but the sequence \"gamma\" has 3 of the 4 states."},
        {"a.nex", nexusHead + "alpha ACGT\nbeta ACGA\ngamma ACTA\n", "Error in line 7: the matrix does not end with \";\"."},
        {"a.nex", nexusHead + "alpha .CGT\n;\n",
         "Error in line 5: the match character \".\" has no state of the first taxon to stand for."},
        {"a.nex", nexusHead + "alpha AC{GT}T\n;\n",
         "Error in line 5: sets of states in braces or parentheses cannot be read."},
        {"a.nex", "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=3 NCHAR=4;\nFORMAT GAP=-- INTERLEAVE;\nMATRIX\n;\n",
         "Error in line 3: the symbol of GAP must be one character."},
    };
    for (const Case& c : cases) {
        const Translated t = translate(c.name, c.content);
        EXPECT_FALSE(t.written) << c.content;
        EXPECT_TRUE(t.rdf.empty()) << c.content;
        EXPECT_EQ(t.messages, std::vector<std::string>{c.message}) << c.content;
    }
}
