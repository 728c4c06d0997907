#include <gtest/gtest.h>

#include <random>

#include "common/TestSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

namespace {
struct ReadResult {
    bool failed = true;
    Trdf_DataSet data;
    std::vector<std::string> messages;
};

ReadResult readText(const std::string& content, const StateSets& sets, const std::string& tag = "MJ",
                    bool checkNames = true, const std::string& name = "x.rdf")
{
    platform::Recorder recorder;
    TempDir dir;
    WriteFileBytes(dir.file(name), content);
    ReadResult r;
    r.data.UseStateSets(sets);
    r.data.ReadFromFile(dir.file(name), r.failed, tag, checkNames);
    r.messages = recorder.messages;
    return r;
}

const char* const kThreeTaxa =
    "  ;1.0\r\nc1;c2;c3;\r\n10;0;5;\r\n"
    ">T1;3;;Africa;;;;;\r\nACG\r\n>T2;x;\r\nAC\r\nT\r\n>T3;1;a;b;c;d;e;f;g;\r\nGCA\r\n";

void expectSameDataSet(const Trdf_DataSet& a, const Trdf_DataSet& b)
{
    ASSERT_EQ(a.SequenceCount(), b.SequenceCount());
    ASSERT_EQ(a.CharacterCount(), b.CharacterCount());
    EXPECT_EQ(a.SpecialFileType, b.SpecialFileType);
    for (int j = 1; j <= a.CharacterCount(); ++j) {
        EXPECT_EQ(a.Character(j).Name, b.Character(j).Name);
        EXPECT_EQ(a.Character(j).Weight, b.Character(j).Weight);
        EXPECT_EQ(a.Character(j).Active, b.Character(j).Active);
        EXPECT_EQ(a.Character(j).DefaultState, b.Character(j).DefaultState);
    }
    for (int i = 1; i <= a.SequenceCount(); ++i) {
        EXPECT_EQ(a.Sequence(i).Name, b.Sequence(i).Name);
        EXPECT_EQ(a.Sequence(i).Frequency, b.Sequence(i).Frequency);
        EXPECT_EQ(a.Sequence(i).Info, b.Sequence(i).Info);
        ASSERT_EQ(a.Sequence(i).States, b.Sequence(i).States) << "taxon " << i;
    }
}
}  // namespace

TEST(RdfFile, CurrentLayoutFields)
{
    const ReadResult r = readText(kThreeTaxa, NucleotideStateSets());
    ASSERT_FALSE(r.failed);
    EXPECT_TRUE(r.messages.empty());
    const Trdf_DataSet& d = r.data;
    ASSERT_EQ(d.CharacterCount(), 3);
    EXPECT_EQ(d.Character(1).Weight, 10);
    EXPECT_EQ(d.Character(2).Weight, 0);
    EXPECT_FALSE(d.Character(2).Active);
    EXPECT_EQ(d.Character(3).Weight, 5);
    EXPECT_TRUE(d.Character(3).Active);
    ASSERT_EQ(d.SequenceCount(), 3);
    const Trdf_Sequence& t1 = d.Sequence(1);
    EXPECT_EQ(t1.Name, "T1");
    EXPECT_EQ(t1.Frequency, 3);
    EXPECT_EQ(t1.Info, (std::array<std::string, 6>{"", "Africa", "", "", "", ""}));
    EXPECT_EQ(d.Sequence(2).Frequency, 1);                   // not a number: 1, silently
    EXPECT_EQ(d.Sequence(2).States, "ACT");                  // states continued on the next line
    EXPECT_EQ(d.Sequence(3).Info[5], "f");                   // further fields ignored
    EXPECT_EQ(d.Character(1).DefaultState, 'A');             // A, A, G
    EXPECT_EQ(d.Character(3).DefaultState, 'G');             // G, T, A: the earliest of a tie
    EXPECT_EQ(d.SpecialFileType, ' ');

    // The last field may lack its ";"; a single character is still the current layout;
    // names and texts are cut to their capacity; LF and CR alone end lines too. A second line
    // without ";" would mean the fixed-column layout.
    const ReadResult r2 = readText(
        " S;1.0\nc123456789;\n7\n>VeryLongTaxonName12345;2\nA\r>B;1\rC\n>C\nG\n", NucleotideStateSets());
    ASSERT_FALSE(r2.failed) << r2.messages.front();
    EXPECT_EQ(r2.data.SpecialFileType, 'S');
    EXPECT_EQ(r2.data.Character(1).Name, "c1234567");
    EXPECT_EQ(r2.data.Character(1).Weight, 7);
    EXPECT_EQ(r2.data.Sequence(1).Name, "VeryLongTaxonNa");
    EXPECT_EQ(r2.data.Sequence(1).Frequency, 2);
    EXPECT_EQ(r2.data.Sequence(3).States, "G");
}

TEST(RdfFile, WeightMessagesAndTheNWarning)
{
    const ReadResult r = readText("  ;1.0\r\na;b;c;\r\n10;x;\r\n>1;\r\nA?A\r\n>2;\r\nAAA\r\n>3;\r\nNAA\r\n",
                                  NucleotideStateSets());
    ASSERT_FALSE(r.failed);
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{
                  "The data file contains an error concerning the weight of character number b The weight has been set "
                  "to 10.",
                  "Warning: The number of given weights does not fit to the number of characters.",
                  "This file contains at least one N. The more Ns a file contains the less reliable the phylogenetic "
                  "analysis will be."}));
    EXPECT_EQ(r.data.Character(2).Weight, 10);
    EXPECT_EQ(r.data.Sequence(1).States, "ANA");

}

// The missing-data warning used to be shown for clean protein data, where N is asparagine.
TEST(RdfFile, NWarningOnlyWhereNIsMissingData)
{
    const std::string warning = "This file contains at least one N. The more Ns a file contains the less reliable "
                                "the phylogenetic analysis will be.";
    struct Case {
        const char* name;
        std::string text;
        StateSets sets;
        const char* file;
        bool warns;
        char firstState;
    };
    const std::string current = "  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nNA\r\n>2;\r\nDA\r\n>3;\r\nWA\r\n";
    const std::string fixed = "       ab\r\n\r\n\r\n\r\n\r\n\r\n"
                              "     1 NA  1\r\n     2 DA  1\r\n     3 WA  1\r\n\r\n1010\r\n";
    const std::string binary = "  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nN1\r\n>2;\r\n01\r\n>3;\r\n11\r\n";
    const std::string clean = "  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nAC\r\n>2;\r\nCC\r\n>3;\r\nGC\r\n";
    const std::vector<Case> cases = {
        {"asparagine, current layout", current, AminoAcidStateSets(), "x.ami", false, 'N'},
        {"asparagine, fixed columns", fixed, AminoAcidStateSets(), "x.ami", false, 'N'},
        {"nucleotide N", current, NucleotideStateSets(), "x.rdf", true, 'N'},
        {"nucleotide-or-binary N", current, NucleotideOrBinaryStateSets(), "x.rdf", true, 'N'},
        {"binary N", binary, BinaryStateSets(), "x.rdf", true, 'N'},
        {"nucleotide without N", clean, NucleotideStateSets(), "x.rdf", false, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult r = readText(c.text, c.sets, "MJ", true, c.file);
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.messages, c.warns ? std::vector<std::string>{warning} : std::vector<std::string>{});
        EXPECT_EQ(r.data.SequenceCount(), 3);
        if (r.data.SequenceCount() > 0) {
            EXPECT_EQ(r.data.Sequence(1).States[0], c.firstState);
        }
    }
}

TEST(RdfFile, StateOutsideTheAllowedSetByCaller)
{
    const std::string multistate = "  ;1.0\r\na;\r\n10;\r\n>1;\r\nA\r\n>2;\r\nG\r\n>3;\r\nC\r\n";
    const std::string binary = "  ;1.0\r\na;\r\n10;\r\n>1;\r\n0\r\n>2;\r\n1\r\n>3;\r\n1\r\n";
    const std::string incorrect2 =
        "Sequence number 2 contains an incorrect character. Please correct the data file and then try again.";
    struct Case { std::string content; StateSets sets; std::string tag; std::string message; };
    const Case cases[] = {
        {multistate, BinaryStateSets(), "RM",
         "This appears to be a multistate rdf file. The reduced median network can only accept binary rdf files. "
         "Please apply the median-joining network method instead, or recode your file as a binary rdf file using the "
         "rdf editor."},
        {multistate, BinaryStateSets(), "Editor",
         "This appears to be a multistate rdf file. Please choose the correct data type and try again."},
        {multistate, BinaryStateSets(), "SIM",
         "This appears to be a multistate rdf file. The forward simulation can only accept binary rdf files. Please "
         "recode your file as a binary rdf file using the rdf editor."},
        {multistate, BinaryStateSets(), "SC",
         "Sequence number 1 contains an incorrect character. Please correct the data file and then try again."},
        {"  ;1.0\r\na;\r\n10;\r\n>1;\r\nA\r\n>2;\r\nJ\r\n", NucleotideStateSets(), "Editor", incorrect2},
        {"  ;1.0\r\na;\r\n10;\r\n>1;\r\nA\r\n>2;\r\na\r\n", AminoAcidStateSets(), "MJ", incorrect2},
        {binary, NucleotideStateSets(), "Editor",
         "This appears to be a binary rdf file. Please choose the correct data type and try again."},
        {binary, NucleotideStateSets(), "MJ", ""},
    };
    for (const Case& c : cases) {
        const ReadResult r = readText(c.content, c.sets, c.tag);
        EXPECT_TRUE(r.failed) << c.tag;
        EXPECT_EQ(r.data.SequenceCount(), 0);
        EXPECT_EQ(r.data.CharacterCount(), 0);
        EXPECT_EQ(r.messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
            << c.tag;
    }
}

TEST(RdfFile, RefusedFilesLeaveAnEmptyDataSet)
{
    struct Case { std::string content; std::string message; bool checkNames; };
    const Case cases[] = {
        {"  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nAC\r\n>2;\r\nAG\r\n",
         "This file contains less than 3 different sequences. Return to Data Entry and add further sequences.", true},
        {"  ;2.0\r\na;b;\r\n10;10;\r\n>1;\r\nAC\r\n>2;\r\nAG\r\n>3;\r\nAG\r\n",
         "This file contains less than 3 different sequences. Return to Data Entry and add further sequences.", true},
        {"  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nAC\r\n>1;\r\nAG\r\n>3;\r\nAG\r\n",
         "The dataset contains at least two taxa with the same name. This might cause problems within the graphics "
         "algorithm. Please correct the problem before performing any calculations.", true},
        {"  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nAC\r\n>2;\r\nAGT\r\n>3;\r\nAG\r\n",
         "Sequence number 2 has 3 states but the file defines 2 characters. Please correct the data file and then try "
         "again.", false},
        {"  ;1.0\r\na;b;\r\n10;10;\r\n>1;\r\nAC\r\n>2;\r\nA\r\n>3;\r\nAG\r\n",
         "Sequence number 2 has 1 states but the file defines 2 characters. Please correct the data file and then try "
         "again.", false},
        // Frequencies count individuals: none below 0, and a total that fits the 32 bits the
        // result files and diagrams keep.
        {"  ;1.0\r\na;b;\r\n10;10;\r\n>1;2\r\nAC\r\n>2;-5\r\nAG\r\n>3;\r\nGG\r\n",
         "Sequence number 2 has the frequency -5. Frequencies must not be negative. Please correct the data file and "
         "then try again.", false},
        {"  ;1.0\r\na;b;\r\n10;10;\r\n>1;2147483647\r\nAC\r\n>2;1\r\nAG\r\n>3;\r\nGG\r\n",
         "The frequencies of the taxa add up to more than 2147483647. Please correct the data file and then try "
         "again.", false},
        {"       12\r\n\r\n\r\n\r\n\r\n\r\n  seq1 AC -5\r\n  seq2 AG  1\r\n  seq3 GG  1\r\n\r\n1010\r\n",
         "Sequence number 1 has the frequency -5. Frequencies must not be negative. Please correct the data file and "
         "then try again.", false},
    };
    for (const Case& c : cases) {
        const ReadResult r = readText(c.content, NucleotideStateSets(), "MJ", c.checkNames);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.data.SequenceCount(), 0);
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
    }
    // Without the name check a duplicate name is accepted.
    EXPECT_FALSE(readText(cases[2].content, NucleotideStateSets(), "Editor", false).failed);
}

TEST(RdfFile, FixedColumnLayout)
{
    // Names written vertically from position 8; taxa with states and frequency; a blank line;
    // the weights two positions each.
    const std::string file =
        "       1234\r\n"
        "       abc \r\n"
        "\r\n\r\n\r\n\r\n"
        "  seq1 acgt  2\r\n"
        "  seq2 ACGA  1\r\n"
        "  seq3 AC?A xx\r\n"
        "  seq4 ACGT\r\n"
        "\r\n"
        "10 0 599\r\n";
    const ReadResult r = readText(file, NucleotideStateSets(), "MJ", true);
    ASSERT_TRUE(!r.failed) << r.messages.front();
    const Trdf_DataSet& d = r.data;
    ASSERT_EQ(d.CharacterCount(), 4);
    EXPECT_EQ(d.Character(1).Name, "1a    ");
    EXPECT_EQ(d.Character(4).Name, "4     ");
    EXPECT_EQ(d.Character(1).Weight, 10);
    EXPECT_EQ(d.Character(2).Weight, 0);
    EXPECT_FALSE(d.Character(2).Active);
    EXPECT_EQ(d.Character(3).Weight, 5);
    EXPECT_EQ(d.Character(4).Weight, 99);
    ASSERT_EQ(d.SequenceCount(), 4);
    EXPECT_EQ(d.Sequence(1).Name, "  SEQ1");
    EXPECT_EQ(d.Sequence(1).States, "ACGT");
    EXPECT_EQ(d.Sequence(1).Frequency, 2);
    EXPECT_EQ(d.Sequence(3).States, "ACNA");
    EXPECT_EQ(d.Sequence(3).Frequency, 1);
    EXPECT_EQ(d.Sequence(4).Frequency, 1);
    EXPECT_EQ(r.messages,
              (std::vector<std::string>{
                  "Sequence number 3 contains an error concerning the frequency. The frequency has now been set to 1.",
                  "This file contains at least one N. The more Ns a file contains the less reliable the phylogenetic "
                  "analysis will be."}));

    // A weight field that is no number keeps 10 and names the character by its number.
    std::string badWeight = file;
    badWeight.replace(badWeight.find("10 0 599"), 8, "10x 0599");
    const ReadResult w = readText(badWeight, NucleotideStateSets());
    ASSERT_FALSE(w.failed);
    EXPECT_EQ(w.messages[1],
              "The data file contains an error concerning the weight of character number 2 The weight has now been set "
              "to 10.");
    EXPECT_EQ(w.data.Character(2).Weight, 10);
    EXPECT_EQ(w.data.Character(3).Weight, 5);

    // No name area: states from position 1, taxa named by number.
    const ReadResult plain = readText("AB\r\n\r\n\r\n\r\n\r\n\r\n01  1\r\n10  1\r\n11  3\r\n\r\n1010\r\n",
                                      BinaryStateSets(), "RM");
    ASSERT_FALSE(plain.failed);
    EXPECT_EQ(plain.data.Sequence(3).Name, "     3");
    EXPECT_EQ(plain.data.Sequence(3).Frequency, 3);
    EXPECT_EQ(plain.data.Sequence(2).States, "10");
    EXPECT_EQ(plain.data.Character(2).Name, "B     ");

    std::string wrongSign = file;
    wrongSign.replace(wrongSign.find("ACGA"), 4, "ACJA");
    EXPECT_EQ(readText(wrongSign, NucleotideStateSets()).messages,
              std::vector<std::string>{
                  "Sequence number 2 contains an incorrect sign. Please correct the data file and then try again."});
    // The reduced median's own refusal where it reads; the taxon named for everyone else.
    EXPECT_EQ(readText(file, BinaryStateSets(), "MJ").messages,
              std::vector<std::string>{
                  "Sequence number 1 contains an incorrect sign. Please correct the data file and then try again."});
    EXPECT_EQ(readText(file, BinaryStateSets(), "RM").messages,
              std::vector<std::string>{
                  "This appears to be a multistate rdf file. The reduced median network can only accept binary rdf "
                  "files. Please apply the median-joining network method instead, or recode your file as a binary rdf "
                  "file."});
}

TEST(RdfFile, WriteAndReadBack)
{
    platform::Recorder recorder;
    ReadResult r = readText(kThreeTaxa, NucleotideStateSets());
    ASSERT_FALSE(r.failed);
    TempDir dir;
    r.data.Sequence(2).Active = false;
    r.data.SpecialFileType = '2';
    ASSERT_TRUE(r.data.WriteToFile(dir.file("out.rdf"), false, false));
    EXPECT_EQ(ReadFileBytes(dir.file("out.rdf")),
              " 2;1.0\r\nc1;c3;\r\n10;5;\r\n>T1;3;;Africa;;;;;\r\nAG\r\n>T3;1;a;b;c;d;e;f;\r\nGA\r\n");
    ASSERT_TRUE(r.data.WriteToFile(dir.file("all.rdf"), true, true));
    Trdf_DataSet back;
    back.UseStateSets(NucleotideStateSets());
    bool failed = true;
    back.ReadFromFile(dir.file("all.rdf"), failed, "Editor", false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(back.Sequence(3).Name, "T2");  // inactive taxa follow the active ones
    EXPECT_EQ(back.Sequence(3).States, "ACT");
    EXPECT_EQ(back.Character(2).Weight, 0);
    EXPECT_EQ(back.SpecialFileType, '2');

    EXPECT_FALSE(r.data.WriteToFile(dir.file("no/such/dir/x.rdf"), true, true));
    EXPECT_EQ(recorder.lastMessage().rfind("The file ", 0), 0u);
}

TEST(RdfFile, MalformedInputFailsCleanly)
{
    std::mt19937 random(7);
    std::string garbage(20000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random() & 0xff);
    const std::string truncated = std::string(kThreeTaxa).substr(0, 60);
    const std::string cases[] = {
        "",
        "\r\n\r\n\r\n",
        garbage,
        " " + garbage,
        "  ;1.0\r\n" + garbage,
        truncated,
        "  ;1.0",
        "  ;1.0\r\n;\r\n",
        "  ;1.0\r\na;b;\r\n99999999999999999999;-99999999999999;\r\n>1;99999999999999999999;\r\nAC\r\n",
        " \r\n" + std::string(70000, 'A') + "\r\n",
        "       " + std::string(6000, 'A') + "\r\n",
    };
    for (const std::string& content : cases) {
        const ReadResult r = readText(content, NucleotideOrBinaryStateSets());
        EXPECT_TRUE(r.failed);
        EXPECT_FALSE(r.messages.empty());
        EXPECT_EQ(r.data.SequenceCount(), 0);
    }
    platform::Recorder recorder;
    Trdf_DataSet d;
    bool failed = false;
    d.ReadFromFile("/nonexistent/file.rdf", failed, "MJ", true);
    EXPECT_TRUE(failed);
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST(RdfFile, EveryDataSetWritesBackToItself)
{
    platform::Recorder recorder;
    const char* files[] = {"real/woodmouse_cytb.rdf", "real/woodmouse_cytb_binary.rdf", "real/usflu_H3N2_HA.rdf",
                           "real/rsv2.rdf", "real/yfv.rdf", "real/pdH1N1_HA.rdf", "real/pdH1N1_HA_collapsed.rdf",
                           "real/fn3_domains.ami", "sim/sim_small.rdf", "sim/sim_small_collapsed.rdf",
                           "sim/sim_small_binary.rdf", "sim/sim_medium.rdf", "sim/sim_medium_collapsed.rdf",
                           "sim/sim_large.rdf", "sim/sim_large_collapsed.rdf"};
    TempDir dir;
    for (const std::string file : files) {
        SCOPED_TRACE(file);
        const StateSets sets =
            file.ends_with(".ami") ? AminoAcidStateSets() : NucleotideOrBinaryStateSets();
        Trdf_DataSet first;
        first.UseStateSets(sets);
        bool failed = true;
        first.ReadFromFile(DataPath(file), failed, "MJ", true);
        ASSERT_FALSE(failed) << recorder.lastMessage();
        ASSERT_TRUE(first.WriteToFile(dir.file("copy.rdf"), true, true));
        Trdf_DataSet second;
        second.UseStateSets(sets);
        second.ReadFromFile(dir.file("copy.rdf"), failed, "MJ", true);
        ASSERT_FALSE(failed);
        expectSameDataSet(first, second);
        // The data files are written exactly as the writer writes them.
        if (file.find("large") == std::string::npos) {
            EXPECT_EQ(ReadFileBytes(dir.file("copy.rdf")), ReadFileBytes(DataPath(file)));
        }
    }
}
