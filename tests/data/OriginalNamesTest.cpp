// Alignments as people publish them today: long database names, letter case that matters,
// names that agree in their first six characters, and more sequences than a data file holds.
#include <gtest/gtest.h>

#include <algorithm>

#include <set>

#include "common/TestSupport.h"
#include "data/OriginalNames.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace {

struct Outcome {
    bool written = false;
    std::string dataFile;
    Trdf_DataSet data;
    OriginalNameMap originals;
    std::vector<std::string> messages;
};

// Translates `content` saved as `name` and reads the data file back as median joining does.
Outcome translateAndRead(TempDir& dir, const std::string& name, const std::string& content)
{
    platform::Recorder recorder;
    Outcome o;
    const std::string input = dir.file(name);
    WriteFileBytes(input, content);
    o.written = TranslateByExtension(input, false, o.dataFile);
    o.messages = recorder.messages;
    if (!o.written)
        return o;
    o.data.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    o.data.ReadFromFile(o.dataFile, failed, "MJ", true);
    EXPECT_FALSE(failed) << recorder.lastMessage();
    o.originals = ReadOriginalNames(o.dataFile);
    return o;
}

std::vector<std::string> names(const Trdf_DataSet& data)
{
    std::vector<std::string> result;
    for (const auto& s : data.Sequences)
        result.push_back(s.Name);
    return result;
}

}  // namespace

TEST(OriginalNames, DatabaseNamesBecomeTheirAccessionsAndAreKeptBesideTheFile)
{
    TempDir dir;
    const Outcome o = translateAndRead(dir, "gisaid60.fasta", ReadFileBytes(DataPath("modern/gisaid60.fasta")));
    ASSERT_TRUE(o.written);
    ASSERT_EQ(o.data.SequenceCount(), 60);
    // Every original name is kept, under a unique data-file name that is its accession.
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadTextLines(DataPath("modern/gisaid60.fasta"), lines));
    std::vector<std::string> headers;
    for (const std::string& l : lines)
        if (!l.empty() && l[0] == '>')
            headers.push_back(l.substr(1));
    ASSERT_EQ(headers.size(), 60u);
    const std::vector<std::string> shortNames = names(o.data);
    EXPECT_EQ(std::set<std::string>(shortNames.begin(), shortNames.end()).size(), 60u);
    for (size_t i = 0; i < headers.size(); ++i) {
        const size_t bar = headers[i].find('|');
        EXPECT_EQ(shortNames[i], headers[i].substr(bar + 1, headers[i].find('|', bar + 1) - bar - 1));
        ASSERT_TRUE(o.originals.count(shortNames[i]));
        EXPECT_EQ(o.originals.at(shortNames[i]), std::vector<std::string>{headers[i]});
    }
    ASSERT_EQ(o.messages.size(), 1u);
    // One rename a line, ten of them, then the count of the rest.
    const std::string& message = o.messages[0];
    EXPECT_EQ(std::count(message.begin(), message.end(), '\r'), 12) << message;
    EXPECT_NE(message.find("\r" + headers[9] + " -> " + shortNames[9] + "\rand 50 more.\r"
                           "The original names are kept in gisaid60.rdf.names."),
              std::string::npos)
        << message;

    // A translation that keeps every name leaves no side file behind from an earlier one.
    const std::string again = dir.file("gisaid60.fasta");
    WriteFileBytes(again, ">a\nACGT\n>b\nACGA\n>c\nACTA\n");
    std::string data;
    platform::Recorder recorder;
    recorder.answers.push_back(true);  // replace the earlier rdf file
    ASSERT_TRUE(TranslateByExtension(again, false, data));
    EXPECT_FALSE(FileExists(OriginalNamesFileName(data)));
}

TEST(OriginalNames, LetterCaseAndSixCharacterCollisionsAreKept)
{
    TempDir dir;
    const Outcome fasta = translateAndRead(dir, "case.fasta", ReadFileBytes(DataPath("modern/case.fasta")));
    ASSERT_TRUE(fasta.written);
    EXPECT_EQ(names(fasta.data), (std::vector<std::string>{"seq_1", "seq_2a", "Seq_3B", "seq_4"}));
    EXPECT_TRUE(fasta.messages.empty());

    // Sequential Phylip and Nexus whose names agree in six characters: the whole names, in the
    // current layout, instead of a refusal.
    const Outcome phylip = translateAndRead(dir, "c.phy", "3 4\nabcdefX   ACGT\nabcdefY   ACGA\ngamma     ACTA\n");
    ASSERT_TRUE(phylip.written) << (phylip.messages.empty() ? "" : phylip.messages[0]);
    EXPECT_EQ(names(phylip.data), (std::vector<std::string>{"abcdefX", "abcdefY", "gamma"}));
    EXPECT_EQ(ReadFileBytes(phylip.dataFile), "  ;1.0\r\n3;4;\r\n10;10;\r\n>abcdefX;1;;;;;;;\r\nGT\r\n"
                                              ">abcdefY;1;;;;;;;\r\nGA\r\n>gamma;1;;;;;;;\r\nTA\r\n");
    EXPECT_TRUE(phylip.messages.empty());
    const Outcome nexus = translateAndRead(dir, "n.nex",
                                           "#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX=3 NCHAR=4;\nMATRIX\n"
                                           "sample_01 ACGT\nsample_02 ACGA\nsample_03 ACTA\n;\nEND;\n");
    ASSERT_TRUE(nexus.written);
    EXPECT_EQ(names(nexus.data), (std::vector<std::string>{"sample_01", "sample_02", "sample_03"}));

    // Files the sequential translation reads keep its fixed-column result.
    const Outcome strict = translateAndRead(dir, "s.phy", "3 4\nalpha     ACGT\nbeta      ACGA\ngamma     ACTA\n");
    ASSERT_TRUE(strict.written);
    EXPECT_EQ(ReadFileBytes(strict.dataFile).substr(0, 9), "       34");
}

TEST(OriginalNames, IdenticalSequencesOfAHugeAlignmentAreMerged)
{
    // 31,000 sequences of four kinds: one taxon per kind, frequencies counting the copies, all
    // names kept.
    std::string fasta;
    const char* kinds[] = {"ACGTACGT", "ACGTACGA", "ACGTTCGA", "TCGTACGA"};
    for (int i = 0; i < 31000; ++i)
        fasta += ">isolate_" + std::to_string(i) + "\n" + kinds[i % 7 == 0 ? 3 : i % 3] + "\n";
    TempDir dir;
    const Outcome o = translateAndRead(dir, "big.fas", fasta);
    ASSERT_TRUE(o.written) << (o.messages.empty() ? "" : o.messages[0]);
    ASSERT_EQ(o.data.SequenceCount(), 4);
    int64_t total = 0;
    size_t named = 0;
    for (const auto& s : o.data.Sequences) {
        total += s.Frequency;
        ASSERT_TRUE(o.originals.count(s.Name)) << s.Name;
        EXPECT_EQ(o.originals.at(s.Name).size(), static_cast<size_t>(s.Frequency));
        named += o.originals.at(s.Name).size();
    }
    EXPECT_EQ(total, 31000);
    EXPECT_EQ(named, 31000u);
    EXPECT_EQ(o.data.Sequences[0].Name, "isolate_0");
    EXPECT_EQ(o.originals.at("isolate_1").front(), "isolate_1");
    ASSERT_FALSE(o.messages.empty());
    EXPECT_EQ(o.messages[0], "30996 of the 31000 sequences are identical to an earlier one and were merged with "
                             "it: the data file holds 4 taxa whose frequencies count their copies. All their names "
                             "are kept in big.rdf.names.");

    // Half the data file's room and less: one taxon per sequence. One more: merged.
    for (const size_t count : {MaxTaxaRead / 2, MaxTaxaRead / 2 + 1}) {
        std::string copies;
        for (size_t i = 0; i < count; ++i)
            copies += ">s" + std::to_string(i) + "\n" + kinds[i % 3] + "\n";
        const Outcome o2 = translateAndRead(dir, "half.fas", copies);
        ASSERT_TRUE(o2.written);
        EXPECT_EQ(o2.data.SequenceCount(), count > static_cast<size_t>(MaxTaxaRead / 2) ? 3 : static_cast<int>(count));
        std::remove(dir.file("half.rdf").c_str());
    }

    // Distinct sequences beyond what a data file holds are refused, and nothing is written.
    std::string distinct;
    for (int i = 0; i <= MaxTaxaRead; ++i) {
        std::string states;
        for (int k = i, b = 0; b < 16; ++b, k /= 4)
            states.push_back("ACGT"[k % 4]);
        distinct += ">d" + std::to_string(i) + "\n" + states + "\n";
    }
    const Outcome refused = translateAndRead(dir, "many.fas", distinct);
    EXPECT_FALSE(refused.written);
    EXPECT_FALSE(FileExists(dir.file("many.rdf")));
    EXPECT_EQ(refused.messages, std::vector<std::string>{"The alignment holds 30001 different sequences; a data file "
                                                         "holds at most 30000. Please divide the alignment and try "
                                                         "again."});
}

// The classic translation of sequential Phylip and Nexus keeps its fixed-column data file (six
// characters of name) and writes the whole names beside it when it cut some; a file whose names
// all fit leaves no side file.
TEST(OriginalNames, ClassicTranslationKeepsItsFileAndWritesTheCutNamesBesideIt)
{
    TempDir dir;
    const std::string phylip = "3 4\nGQ243757  ACGT\nCY041645  ACGA\nFJ966082  ACTA\n";
    const Outcome cut = translateAndRead(dir, "p.phy", phylip);
    ASSERT_TRUE(cut.written);
    EXPECT_EQ(ReadFileBytes(cut.dataFile).substr(0, 9), "       34");
    EXPECT_EQ(names(cut.data), (std::vector<std::string>{"GQ2437", "CY0416", "FJ9660"}));
    ASSERT_EQ(cut.originals.size(), 3u);
    EXPECT_EQ(cut.originals.at("GQ2437"), std::vector<std::string>{"GQ243757"});
    EXPECT_EQ(cut.originals.at("FJ9660"), std::vector<std::string>{"FJ966082"});

    const Outcome nexus = translateAndRead(dir, "n.nex",
                                           "#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX=3 NCHAR=4;\nMATRIX\n"
                                           "GQ243757 ACGT\nCY041645 ACGA\nshort    ACTA\n;\nEND;\n");
    ASSERT_TRUE(nexus.written);
    EXPECT_EQ(ReadFileBytes(nexus.dataFile).substr(0, 9), "       34");
    EXPECT_EQ(nexus.originals.at("CY0416"), std::vector<std::string>{"CY041645"});
    EXPECT_EQ(nexus.originals.at("short"), std::vector<std::string>{"short"});

    const Outcome fits = translateAndRead(dir, "f.phy", "3 4\nalpha     ACGT\nbeta      ACGA\ngamma     ACTA\n");
    ASSERT_TRUE(fits.written);
    EXPECT_FALSE(FileExists(OriginalNamesFileName(fits.dataFile)));
}
