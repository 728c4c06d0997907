// The readers of aligned sequences: FASTA, relaxed and interleaved Phylip, Nexus read by tokens.
// Each must write the rdf file that the sequential Phylip translation writes for the same data.
#include <gtest/gtest.h>

#include <set>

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

// The data a translation gives, read back as the calculations read it.
struct ReadBack {
    std::vector<std::string> names, states, characters;
    std::vector<int> frequencies;
};

ReadBack readBack(const std::string& path)
{
    Trdf_DataSet data;
    data.UseStateSets(path.size() > 4 && path.substr(path.size() - 4) == ".ami" ? AminoAcidStateSets()
                                                                               : NucleotideOrBinaryStateSets());
    bool failed = false;
    data.ReadFromFile(path, failed, "Mismatch", false);
    ReadBack r;
    for (const auto& s : data.Sequences) {
        r.names.push_back(s.Name);
        r.states.push_back(s.States);
        r.frequencies.push_back(s.Frequency);
    }
    for (const auto& c : data.Characters) {
        std::string name;
        for (char ch : c.Name)
            if (ch != ' ')
                name.push_back(ch);
        r.characters.push_back(name);
    }
    return r;
}

std::string translatedFile(const std::string& name, const std::string& content, bool binary, TempDir& dir,
                           std::vector<std::string>& messages)
{
    platform::Recorder recorder;
    const std::string input = dir.file(name);
    WriteFileBytes(input, content);
    std::string data;
    EXPECT_TRUE(TranslateByExtension(input, binary, data)) << recorder.lastMessage();
    messages = recorder.messages;
    return data;
}

}  // namespace

// The readers of other layouts write the current layout with whole names; the data (columns,
// their names and the states) are those of the sequential Phylip translation of the same file.
TEST(AlignmentReaders, RealFilesGiveTheDataOfTheSequentialPhylip)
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
            TempDir dir;
            std::vector<std::string> expectedMessages, messages;
            const ReadBack expected =
                readBack(translatedFile("seq.phy", ReadFileBytes(DataPath(c.phylip)), binary, dir, expectedMessages));
            if (c.fiveMultistateMessages && expectedMessages.size() > 5) {
                expectedMessages.resize(5);
                expectedMessages.push_back("Further errors in the file will not be displayed");
            }
            const std::string file = translatedFile(c.file, fixture(c.file), binary, dir, messages);
            EXPECT_EQ(ReadFileBytes(file).substr(0, 6), "  ;1.0");
            const ReadBack t = readBack(file);
            ASSERT_EQ(t.states.size(), expected.states.size());
            EXPECT_EQ(t.states, expected.states);
            EXPECT_EQ(t.characters, expected.characters);
            // Whole names in their own case where Phylip keeps six characters in capitals.
            for (size_t i = 0; i < t.names.size(); ++i) {
                std::string cut;
                for (char ch : t.names[i].substr(0, 6))
                    cut.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
                const std::string& e = expected.names[i];
                EXPECT_EQ(cut, e.substr(e.find_first_not_of(' ')));
            }
            // Besides the binary recoding's messages, only the renames.
            std::vector<std::string> others;
            for (const std::string& m : messages)
                if (m.rfind("Taxon names of the rdf file", 0) != 0)
                    others.push_back(m);
            EXPECT_EQ(others, expectedMessages);
        }
    // Names stay within the data file's 15 characters and unique.
    TempDir dir;
    std::vector<std::string> messages;
    const ReadBack fn3 = readBack(translatedFile("fn3.fasta", fixture("fn3_domains.fasta"), false, dir, messages));
    for (const std::string& name : fn3.names)
        EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(std::set<std::string>(fn3.names.begin(), fn3.names.end()).size(), fn3.names.size());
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
        // Names that fit stay, in their letter case; repeats get a number.
        {{"seq_10a", "seq_10b", "Seq_3B", "seq_10a"}, {"seq_10a", "seq_10b", "Seq_3B", "seq_10a_2"}},
        // Blanks and ";" become "_"; a taken "_" form is avoided like any other.
        {{"a b", "a_b", "x;y"}, {"a_b", "a_b_2", "x_y"}},
        // Database records: the field that is unique and fits, for all of them alike, even where
        // two records share the virus name.
        {{"hCoV-19/England/MILK-9E05B3/2020|EPI_ISL_741398|2020-12-01",
          "hCoV-19/England/MILK-9E05B3/2020|EPI_ISL_741399|2020-12-01",
          "hCoV-19/Wales/PHWC-4A1B2C/2020|EPI_ISL_800001|2020-12-03"},
         {"EPI_ISL_741398", "EPI_ISL_741399", "EPI_ISL_800001"}},
        // Without such a field: the last word of 5 or more characters no other name holds.
        {{"hCoV-19/England/MILK-9E05B3/2020", "hCoV-19/England/QEUH-13ADF7/2020", "hCoV-19/Wales/PHWC-4A1B2C/2020"},
         {"MILK-9E05B3", "QEUH-13ADF7", "PHWC-4A1B2C"}},
        // Else what the names do not share at their start and end, cut at a separator.
        {{"Apodemus_sylvaticus_1", "Apodemus_sylvaticus_2", "Apodemus_flavicollis", "No305"},
         {"sylvaticus_1", "sylvaticus_2", "flavicollis", "No305"}},
        // Cut to 15, numbered within 15 when still taken; a later name that fits keeps its own.
        {{"Homo_sapiens_isolate_A", "Homo_sapiens_isolate_AB"}, {"A", "AB"}},
        {{"abcdefghijklmnopq1", "abcdefghijklmnopq2", "abcdefghijklmno"},
         {"abcdefghijklm_2", "abcdefghijklm_3", "abcdefghijklmno"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names = c.names;
        const auto renames = translation::ShortenNamesUniquely(names, 15);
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
              "  ;1.0\r\n"
              "3;4;\r\n"
              "10;10;\r\n"
              ">sylvaticus_1;1;;;;;;;\r\nGT\r\n"
              ">sylvaticus_2;1;;;;;;;\r\nGA\r\n"
              ">flavicollis;1;;;;;;;\r\nTA\r\n");
    EXPECT_EQ(t.messages,
              std::vector<std::string>{"Taxon names of the rdf file hold at most 15 characters and must differ; "
                                       "these names were changed:\rApodemus_sylvaticus_1 -> sylvaticus_1\r"
                                       "Apodemus_sylvaticus_2 -> sylvaticus_2\rApodemus_flavicollis -> flavicollis\r"
                                       "The original names are kept in mice.rdf.names."});

    // The same taxa as relaxed Phylip: names longer than 10 characters, then blanks.
    const Translated relaxed = translate("mice.phy", "3 4\nApodemus_sylvaticus_1  ACGT\nApodemus_sylvaticus_2 ACGA\n"
                                                     "Apodemus_flavicollis\tAC TA\n");
    ASSERT_TRUE(relaxed.written);
    EXPECT_EQ(relaxed.rdf, t.rdf);
    ASSERT_EQ(relaxed.messages.size(), 1u);
    EXPECT_NE(relaxed.messages[0].find("kept in mice.rdf.names."), std::string::npos);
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
    EXPECT_EQ(t.rdf, "  ;1.0\r\n1;3;4;6;\r\n10;10;10;10;\r\n>a_b;1;;;;;;;\r\nAGTC\r\n>it's;1;;;;;;;\r\nA?-G\r\n"
                     ">gamma;1;;;;;;;\r\nTGTC\r\n");
    EXPECT_EQ(t.messages, std::vector<std::string>{"Taxon names of the rdf file hold at most 15 characters and must "
                                                   "differ; these names were changed:\ra b -> a_b\rThe original names "
                                                   "are kept in m.rdf.names."});

    // Interleaved blocks may be separated by comments, and names repeat in every block.
    const std::string interleaved = "#NEXUS\nBEGIN DATA; DIMENSIONS NTAX=3 NCHAR=4;\nFORMAT INTERLEAVE;\nMATRIX\n"
                                    "alpha AC\nbeta AC\ngamma AC\n[two]\nalpha GT\nbeta GA\ngamma TA\n;\nEND;\n";
    const Translated i = translate("i.nex", interleaved);
    ASSERT_TRUE(i.written);
    EXPECT_NE(i.rdf.find(">alpha;1;;;;;;;\r\nGT\r\n>beta;1;;;;;;;\r\nGA\r\n>gamma;1;;;;;;;\r\nTA\r\n"), std::string::npos)
        << i.rdf;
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
