#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "editors/StrEditorSession.h"
#include "platform/Platform.h"

namespace {
std::vector<int> repeatsOf(const StrEditorSession& s, int taxon)
{
    std::vector<int> out;
    for (int j = 1; j <= s.CharacterCount(); ++j)
        out.push_back(s.Repeats(taxon, j));
    return out;
}
}  // namespace

TEST(StrEditorSession, TypingRepeatNumbers)
{
    platform::Recorder recorder;
    StrEditorSession s("ychrom");
    s.Create(3, 2, 10);
    EXPECT_EQ(s.CellText(1, 1), "99");
    s.CellSelected();
    s.KeyInCell(1, 1, '1');
    s.KeyInCell(1, 1, '2');
    EXPECT_EQ(s.Repeats(1, 1), 12);
    s.KeyInCell(1, 1, '3');
    EXPECT_EQ(s.Repeats(1, 1), 12);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"The value exceeds the maximum."});
    s.KeyInCell(1, 1, 'a');
    EXPECT_EQ(recorder.lastMessage(), "Wrong character: a");
    s.KeyInCell(1, 1, '7');  // a wrong key starts a new number
    EXPECT_EQ(s.Repeats(1, 1), 7);
    s.KeyInCell(1, 1, '\t');
    EXPECT_EQ(recorder.messages.size(), 2u);
    s.CellSelected();
    s.KeyInCell(2, 2, '0');
    s.KeyInCell(2, 2, '9');
    EXPECT_EQ(s.Repeats(2, 2), 9);

    // Popup entries: the first does nothing, the others carry their number.
    s.StateEntryChosen(3, 1, 0);
    EXPECT_EQ(s.Repeats(3, 1), 99);
    s.StateEntryChosen(3, 1, 2);
    EXPECT_EQ(s.Repeats(3, 1), 0);
    s.StateEntryChosen(3, 1, 100);  // "98 = 98 repeats"
    EXPECT_EQ(s.Repeats(3, 1), 98);
    const auto list = StrStateList();
    ASSERT_EQ(list.size(), 101u);
    EXPECT_EQ(list[4], "2 = 2 repeats");
    EXPECT_EQ(list[1], "99 = Undetermined number of repeats");
}

TEST(StrEditorSession, TaxaAndLoci)
{
    platform::Recorder recorder;
    StrEditorSession s("autosomal");
    s.Create(3, 2, 5);
    s.CommitInfo(1, 1, "P1");
    s.StateEntryChosen(1, 2, 16);  // 14 repeats
    ASSERT_TRUE(s.DuplicateTaxon(1));
    EXPECT_EQ(s.TaxonCount(), 4);
    EXPECT_EQ(s.TaxonName(2), "SQ4");
    EXPECT_EQ(s.Info(1, 2), "P1");
    EXPECT_EQ(repeatsOf(s, 2), (std::vector<int>{99, 14}));

    ASSERT_TRUE(s.InsertCharacter(1, 14, 3));  // "12 = 12 repeats", weight 3
    EXPECT_EQ(s.CharacterName(1), "CH3");
    EXPECT_EQ(s.Weight(1), 3);
    EXPECT_EQ(s.DataSet().Locus(1).DefaultRepeats, 12);
    EXPECT_EQ(repeatsOf(s, 4), (std::vector<int>{12, 99, 99}));
    ASSERT_TRUE(s.InsertCharacter(4, 0, 10));  // the first entry: undetermined
    EXPECT_EQ(s.Repeats(1, 4), 99);
    ASSERT_TRUE(s.DuplicateCharacter(3));  // the copy goes after the locus
    EXPECT_EQ(s.CharacterName(4), "CH5");
    EXPECT_EQ(repeatsOf(s, 1), (std::vector<int>{12, 99, 14, 14, 99}));
    ASSERT_TRUE(s.SetDefaultState(2, 3));  // "1 = 1 repeat..."
    EXPECT_EQ(s.Repeats(3, 2), 1);
    ASSERT_TRUE(s.InsertTaxon(1));
    EXPECT_EQ(s.TaxonName(1), "SQ5");
    EXPECT_EQ(repeatsOf(s, 1), (std::vector<int>{12, 1, 99, 99, 99}));  // each locus's default
    ASSERT_TRUE(s.DeleteCharacter(1));
    EXPECT_EQ(s.CharacterCount(), 4);
    EXPECT_TRUE(recorder.messages.empty());

    StrEditorSession one("ychrom");
    one.Create(3, 1, 10);
    EXPECT_FALSE(one.DeleteCharacter(1));
    EXPECT_EQ(recorder.lastMessage(),
              "Cannot delete the specified locus because at least one locus has to remain in the data set.");
    one.DeleteTaxon(1);
    one.DeleteTaxon(1);
    EXPECT_FALSE(one.DeleteTaxon(1));
    EXPECT_EQ(recorder.lastMessage(),
              "Cannot delete the specified taxon because at least one taxon has to remain within the data set.");
}

TEST(StrEditorSession, CommitsUseLeadingNumbersAndCheckNames)
{
    platform::Recorder recorder;
    StrEditorSession s("ychrom");
    s.Create(3, 2, 10);
    s.CommitWeight(1, "7");
    s.CommitWeight(2, "");
    s.CommitFrequency(1, "25");
    s.CommitFrequency(2, "");
    EXPECT_EQ(s.Weight(1), 7);
    EXPECT_EQ(s.Weight(2), 0);
    EXPECT_EQ(s.Frequency(1), 25);
    EXPECT_EQ(s.Frequency(2), 1);
    EXPECT_TRUE(recorder.messages.empty());

    DataEditorSession::Problem p;
    s.CommitTaxonName(3, "SQ1");  // taken as typed; the check finds it
    EXPECT_FALSE(s.CheckData(p));
    EXPECT_EQ(p.taxon, 1);
    EXPECT_EQ(recorder.lastMessage(), "At least two taxa have the same name: SQ1. Please correct the problem.");
    s.CommitTaxonName(3, "SQ3");
    s.CommitCharacterName(2, "");
    EXPECT_FALSE(s.CheckData(p));
    EXPECT_EQ(p.character, 2);
    EXPECT_EQ(recorder.lastMessage(), "Locus name is empty: Please correct the problem.");
    s.CommitCharacterName(2, "CH1");
    EXPECT_FALSE(s.CheckData(p));
    EXPECT_EQ(recorder.lastMessage(), "At least two loci have the same name: CH1. Please correct the problem.");
}

TEST(StrDataSet, ReadingYchFiles)
{
    platform::Recorder recorder;
    TDataSet d;
    ASSERT_TRUE(ReadYchFile(FixturePath("data/str.ych"), d));
    ASSERT_EQ(d.LocusCount(), 3);
    ASSERT_EQ(d.TaxonCount(), 4);
    EXPECT_EQ(d.Locus(2).Name, "DYS390");
    EXPECT_EQ(d.Locus(1).Weight, 10);
    EXPECT_EQ(d.Locus(2).Weight, 10);  // "x": reported, default
    EXPECT_EQ(d.Locus(3).Weight, 5);
    EXPECT_EQ(d.Taxon(1).Name, "H1");
    EXPECT_EQ(d.Taxon(1).Info[0], "Africa");
    EXPECT_EQ(d.Taxon(1).Info[1], "L1");
    EXPECT_EQ(d.Taxon(1).Frequency, 2);
    EXPECT_EQ(d.Taxon(3).Repeats, (std::vector<uint8_t>{13, 22, 99}));
    EXPECT_EQ(d.Taxon(3).Frequency, 1);
    EXPECT_EQ(d.Taxon(4).Repeats[0], 99);  // "?" holds no number
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{
                  "The data file contains an error concerning the weight of character number DYS390 The weight has "
                  "been set to 10.",
                  "There is an error concerning the frequency of taxon number 4. The frequency has now been set to "
                  "one."}));

    TempDir dir;
    struct Case {
        const char* content;
        const char* message;
    };
    const Case refused[] = {
        {"A,B\r\n10,10\r\n\r\nT1\r\n12\r\n1\r\n",
         "The number of loci entered at taxon 2 does not agree with the number of loci specified in the first line "
         "of the file. Please correct the data file and then retry."},
        {" A,B\r\n10,10\r\n\r\nT1\r\n12,13\r\n1\r\n", "The loci names are not given in the required format."},
        {"A,B\r\n10,10\r\n\r\nT1\r\n12,13\r\n1\r\n T2\r\n12,13\r\n1\r\n", "The data file is not in the required format."},
    };
    for (const Case& c : refused) {
        WriteFileBytes(dir.file("bad.ych"), c.content);
        EXPECT_FALSE(ReadYchFile(dir.file("bad.ych"), d)) << c.content;
        EXPECT_EQ(recorder.lastMessage(), c.message);
        EXPECT_EQ(d.TaxonCount(), 0);
        EXPECT_EQ(d.LocusCount(), 0);
    }
    // Names keep letters, digits, "_" and blanks, six at most.
    WriteFileBytes(dir.file("names.ych"), "DYS-389b,A B_C.DEFG\r\n1,2\r\n\r\nT1\r\n1,2\r\n\r\n");
    ASSERT_TRUE(ReadYchFile(dir.file("names.ych"), d));
    EXPECT_EQ(d.Locus(1).Name, "DYS389");
    EXPECT_EQ(d.Locus(2).Name, "A B_CD");
    EXPECT_EQ(d.Taxon(1).Frequency, 1);  // empty frequency line
}

TEST(StrEditorSession, SavedFileReopensAndTranslates)
{
    platform::Recorder recorder;
    TempDir dir;
    StrEditorSession s("ychrom");
    s.Create(3, 2, 10);
    s.CommitCharacterName(1, "DYS19");
    s.CommitWeight(2, "5");
    s.CommitTaxonName(1, "H1");
    s.CommitInfo(2, 1, "AFRICA");
    s.CommitFrequency(1, "2");
    s.StateEntryChosen(1, 1, 16);  // 14
    s.StateEntryChosen(2, 1, 14);  // 12
    s.StateEntryChosen(3, 1, 15);  // 13
    s.StateEntryChosen(1, 2, 12);  // 10
    s.StateEntryChosen(2, 2, 12);
    s.StateEntryChosen(3, 2, 13);  // 11
    ASSERT_TRUE(s.SaveTo(dir.file("y.ych")));
    EXPECT_EQ(recorder.lastMessage(), "File has been saved.");
    EXPECT_EQ(ReadFileBytes(dir.file("y.ych")),
              "DYS19,CH2\r\n10,5\r\n\r\nH1;;AFRICA;;;;;\r\n14,10\r\n2\r\nSQ2;;;;;;;\r\n12,10\r\n1\r\nSQ3;;;;;;;\r\n"
              "13,11\r\n1\r\n");

    StrEditorSession again("ychrom");
    ASSERT_TRUE(again.OpenFile(dir.file("y.ych")));
    EXPECT_EQ(again.TaxonName(1), "H1");
    EXPECT_EQ(again.Info(2, 1), "AFRICA");
    EXPECT_EQ(again.Frequency(1), 2);
    EXPECT_EQ(again.CharacterName(1), "DYS19");
    EXPECT_EQ(again.Weight(2), 5);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(repeatsOf(again, i), repeatsOf(s, i));

    // The translator reads what the editor writes: locus DYS19 (12..14) becomes two characters.
    const CommandResult r = RunCommand("'" + CliPath() + "' convert '" + dir.file("y.ych") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFileBytes(dir.file("y.rdf")),
              "  ;1.0\r\nDYS19aa;DYS19ab;CH2aa;\r\n10;10;5;\r\n>H1;2;;AFRICA;;;;;\r\n001\r\n>SQ2;1;;;;;;;\r\n111\r\n"
              ">SQ3;1;;;;;;;\r\n010\r\n");
}
