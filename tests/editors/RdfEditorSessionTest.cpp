#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "editors/RdfEditorSession.h"
#include "platform/Platform.h"

namespace {

std::vector<std::string> statesOf(const RdfEditorSession& s)
{
    std::vector<std::string> out;
    for (const auto& t : s.DataSet().Sequences)
        out.push_back(t.States);
    return out;
}

std::vector<std::string> namesOf(const RdfEditorSession& s)
{
    std::vector<std::string> out;
    for (const auto& t : s.DataSet().Sequences)
        out.push_back(t.Name);
    return out;
}

const char* const kWeightProblem = "Have detected a problem in changing the weight of character CH1. Its weight is now set to 0.";

}  // namespace

TEST(RdfEditorSession, CreateThenSaveWritesTheCurrentLayout)
{
    platform::Recorder recorder;
    TempDir dir;
    RdfEditorSession s("multistate");
    s.Create(3, 1, 0);
    EXPECT_FALSE(s.DataSet().Character(1).Active);
    EXPECT_EQ(s.DataSet().Character(1).DefaultState, 'A');
    DataEditorSession::Problem problem;
    ASSERT_TRUE(s.CheckData(problem));
    ASSERT_TRUE(s.SaveTo(dir.file("new.rdf")));
    EXPECT_TRUE(s.Saved());
    EXPECT_EQ(ReadFileBytes(dir.file("new.rdf")),
              "  ;1.0\r\nCH1;\r\n0;\r\n>SQ1;1;;;;;;;\r\nA\r\n>SQ2;1;;;;;;;\r\nA\r\n>SQ3;1;;;;;;;\r\nA\r\n");
    EXPECT_EQ(recorder.messages,
              std::vector<std::string>{"File has been saved. To calculate a network, please exit, proceed to the "
                                       "Calculation menu, choose MJ or RM, and call up your *.rdf file."});

    // Amino acid data start from "A = Alanine" and say MJ only.
    RdfEditorSession amino("amino");
    amino.Create(3, 2, 10);
    EXPECT_EQ(amino.SaveExtension(), "ami");
    ASSERT_TRUE(amino.SaveTo(dir.file("new.ami")));
    EXPECT_NE(recorder.lastMessage().find("choose MJ, and call up your *.ami file."), std::string::npos);
    EXPECT_EQ(RdfStateList("binary").front(), "0");
    EXPECT_EQ(RdfStateList("rflp")[2], "N = not determined");
}

TEST(RdfEditorSession, TypedStatesAndPopupEntries)
{
    platform::Recorder recorder;
    RdfEditorSession s("multistate");
    s.Create(3, 2, 10);
    s.KeyInCell(1, 2, 'a');
    s.KeyInCell(2, 1, 'r');
    s.KeyInCell(3, 1, 'x');
    s.KeyInCell(3, 2, '\t');
    EXPECT_EQ(statesOf(s), (std::vector<std::string>{"AA", "RA", "AA"}));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Incorrect character: X"});
    EXPECT_TRUE(s.CellHighlighted(2, 1));   // ambiguous
    EXPECT_FALSE(s.CellHighlighted(1, 1));
    s.StateEntryChosen(3, 2, 16);  // "- = Deletion"
    EXPECT_EQ(s.State(3, 2), '-');

    // Binary data refuse nucleotides; "0" and "1" are states there.
    RdfEditorSession binary("binary");
    binary.Create(3, 1, 10);
    EXPECT_EQ(binary.State(1, 1), '0');
    binary.KeyInCell(1, 1, '1');
    binary.KeyInCell(2, 1, 'a');
    EXPECT_EQ(binary.State(1, 1), '1');
    EXPECT_EQ(recorder.lastMessage(), "Incorrect character: A");
}

TEST(RdfEditorSession, TaxaAndCharactersInsertedDuplicatedDeleted)
{
    platform::Recorder recorder;
    RdfEditorSession s("multistate");
    s.Create(3, 2, 10);
    s.KeyInCell(2, 1, 'G');
    s.KeyInCell(2, 2, 'T');
    ASSERT_TRUE(s.DuplicateTaxon(2));
    EXPECT_EQ(namesOf(s), (std::vector<std::string>{"SQ1", "SQ4", "SQ2", "SQ3"}));
    EXPECT_EQ(s.DataSet().Sequence(2).States, "GT");

    ASSERT_TRUE(s.DeleteTaxon(1));
    ASSERT_TRUE(s.InsertTaxon(1));  // the first free SQ number again, default states
    EXPECT_EQ(namesOf(s), (std::vector<std::string>{"SQ1", "SQ4", "SQ2", "SQ3"}));
    EXPECT_EQ(s.DataSet().Sequence(1).States, "AA");
    ASSERT_TRUE(s.AddFinalTaxon());
    EXPECT_EQ(s.TaxonName(5), "SQ5");

    ASSERT_TRUE(s.InsertCharacter(1, 3, 7));  // "T = Thymine" in front, weight 7
    EXPECT_EQ(s.CharacterName(1), "CH3");
    EXPECT_EQ(s.Weight(1), 7);
    EXPECT_EQ(s.DataSet().Character(1).DefaultState, 'T');
    EXPECT_EQ(s.DataSet().Sequence(3).States, "TGT");
    ASSERT_TRUE(s.DuplicateCharacter(2));  // copy of CH1 (column A G G A A) in front of it
    EXPECT_EQ(s.CharacterName(2), "CH4");
    EXPECT_EQ(s.DataSet().Sequence(3).States, "TGGT");
    ASSERT_TRUE(s.SetDefaultState(4, 1));  // "G = Guanine" for every taxon
    for (int i = 1; i <= s.TaxonCount(); ++i)
        EXPECT_EQ(s.State(i, 4), 'G');
    ASSERT_TRUE(s.DeleteCharacter(1));
    EXPECT_EQ(s.DataSet().Sequence(3).States, "GGG");
    EXPECT_TRUE(recorder.messages.empty());

    // Refusals: the last taxon and the last character stay.
    RdfEditorSession small("binary");
    small.Create(3, 1, 10);
    EXPECT_FALSE(small.DeleteCharacter(1));
    EXPECT_EQ(recorder.lastMessage(),
              "Cannot delete the specified character because at least one character has to remain in the data set.");
    small.DeleteTaxon(1);
    small.DeleteTaxon(1);
    EXPECT_FALSE(small.DeleteTaxon(1));
    EXPECT_EQ(recorder.lastMessage(),
              "Cannot delete the specified taxon because at least one taxon has to remain in the data set.");
    EXPECT_EQ(small.TaxonCount(), 1);
}

TEST(RdfEditorSession, CharacterLimit)
{
    platform::Recorder recorder;
    RdfEditorSession s("binary");
    s.Create(3, RdfEditorSession::kMaxCharacters, 10);
    EXPECT_FALSE(s.MayInsertCharacter(false));
    EXPECT_FALSE(s.MayInsertCharacter(true));
    EXPECT_FALSE(s.DuplicateCharacter(1));
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{
                  "The maximum number of characters (5000) is attained. Please contact Calbrook Technology for help.",
                  "The maximum number of characters (5000)is reached. Please contact Calbrook Technology for help.",
                  "The maximum number of characters (5000)has been reached. Please contact Calbrook Technology for "
                  "help."}));
    EXPECT_EQ(s.CharacterCount(), RdfEditorSession::kMaxCharacters);
    EXPECT_FALSE(s.CanUndo());
}

TEST(RdfEditorSession, UndoRestoresTheStateBeforeTheLastChangeOnly)
{
    platform::Recorder recorder;
    RdfEditorSession s("multistate");
    s.Create(3, 2, 10);
    EXPECT_FALSE(s.CanUndo());
    s.KeyInCell(1, 1, 'G');
    s.DeleteTaxon(2);
    ASSERT_TRUE(s.CanUndo());
    s.Undo();
    EXPECT_FALSE(s.CanUndo());
    EXPECT_EQ(namesOf(s), (std::vector<std::string>{"SQ1", "SQ2", "SQ3"}));
    EXPECT_EQ(s.State(1, 1), 'G');
    s.Undo();  // nothing left to undo
    EXPECT_EQ(s.State(1, 1), 'G');
    s.DeleteCharacter(1);
    s.Undo();
    EXPECT_EQ(s.CharacterCount(), 2);
    EXPECT_EQ(s.DataSet().Sequence(1).States, "GA");
}

TEST(RdfEditorSession, CommitsOfWeightsFrequenciesNamesAndTexts)
{
    platform::Recorder recorder;
    RdfEditorSession s("multistate");
    s.Create(3, 2, 10);
    s.CommitWeight(1, "");
    EXPECT_EQ(recorder.messages, std::vector<std::string>{kWeightProblem});
    EXPECT_EQ(s.Weight(1), 0);
    EXPECT_FALSE(s.DataSet().Character(1).Active);
    s.CommitWeight(2, "5");
    EXPECT_EQ(s.Weight(2), 5);

    recorder.messages.clear();
    s.CommitFrequency(2, "");
    EXPECT_EQ(recorder.messages,
              (std::vector<std::string>{
                  "Have detected a problem in changing the frequency of taxon SQ2. Its frequency is now set to 0.",
                  "Frequency is not within the allowed range."}));
    EXPECT_EQ(s.Frequency(2), 1);
    s.CommitFrequency(2, "9999");
    EXPECT_EQ(s.Frequency(2), 9999);

    recorder.messages.clear();
    s.CommitTaxonName(1, "SQ2");  // taken by another taxon
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"This name already exists. Please choose a different one."});
    EXPECT_EQ(s.TaxonName(1), "SQ1");
    s.CommitTaxonName(1, "ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(s.TaxonName(1), "ABCDEFGHIJKLMNO");
    s.CommitCharacterName(2, "POSITION12");
    EXPECT_EQ(s.CharacterName(2), "POSITION");

    s.CommitInfo(2, 3, "AFRICA");
    s.InfoCopy(2, 3);
    EXPECT_TRUE(s.InfoPaste(5, 1));
    EXPECT_EQ(s.Info(5, 1), "AFRICA");
    EXPECT_TRUE(s.InfoDelete(2, 3));
    EXPECT_EQ(s.Info(2, 3), "");
    EXPECT_FALSE(s.InfoDelete(2, 3));  // an empty cell stays as it is
    s.InfoCopy(2, 3);                  // an empty cell copies nothing
    EXPECT_EQ(s.InfoClipboard(), "AFRICA");
}

TEST(RdfEditorSession, CheckFindsEmptyAndRepeatedNames)
{
    platform::Recorder recorder;
    RdfEditorSession s("multistate");
    s.Create(3, 3, 10);
    DataEditorSession::Problem p;
    s.CommitTaxonName(2, "");
    EXPECT_FALSE(s.CheckData(p));
    EXPECT_EQ(p.taxon, 2);
    EXPECT_EQ(recorder.lastMessage(), "Sequence name is empty: Please correct the problem.");
    EXPECT_TRUE(s.CheckFailed());
    s.CommitTaxonName(2, "X");
    s.CommitCharacterName(3, "");
    EXPECT_FALSE(s.CheckData(p));
    EXPECT_EQ(p.taxon, 0);
    EXPECT_EQ(p.character, 3);
    EXPECT_EQ(recorder.lastMessage(), "Character name is empty: Please correct the problem.");
    s.CommitCharacterName(3, "Z");
    EXPECT_TRUE(s.CheckData(p));
    EXPECT_FALSE(s.CheckFailed());

    // Names repeated in a file (the editor reads without the name check) are found by the check.
    TempDir dir;
    WriteFileBytes(dir.file("dup.rdf"), "  ;1.0\r\nC1;C2;C1;\r\n10;10;10;\r\n>T1;1;;;;;;;\r\nAAA\r\n>T2;1;;;;;;;\r\n"
                                        "AAG\r\n>T1;1;;;;;;;\r\nAGG\r\n");
    RdfEditorSession file("multistate");
    ASSERT_TRUE(file.OpenFile(dir.file("dup.rdf")));
    EXPECT_FALSE(file.CheckData(p));
    EXPECT_EQ(p.taxon, 1);
    EXPECT_EQ(recorder.lastMessage(), "At least two sequences have the same name: T1. Please correct the problem.");
    file.CommitTaxonName(3, "T3");
    EXPECT_FALSE(file.CheckData(p));
    EXPECT_EQ(p.character, 1);
    EXPECT_EQ(recorder.lastMessage(), "At least two characters have the same name: C1. Please correct the problem.");
}

TEST(RdfEditorSession, OpeningChecksTheDataType)
{
    platform::Recorder recorder;
    RdfEditorSession nucleotide("multistate");
    EXPECT_FALSE(nucleotide.OpenFile(DataPath("real/woodmouse_cytb_binary.rdf")));
    EXPECT_EQ(recorder.lastMessage(), "This appears to be a binary rdf file. Please choose the correct data type and "
                                      "try again.");
    EXPECT_FALSE(nucleotide.HasData());

    RdfEditorSession binary("binary");
    EXPECT_TRUE(binary.OpenFile(DataPath("real/woodmouse_cytb_binary.rdf")));
    EXPECT_EQ(binary.TaxonCount(), 15);
    EXPECT_EQ(binary.CharacterCount(), 54);

    EXPECT_EQ(nucleotide.OpenDialog().filter,
              "Binary or multistate files|*.rdf|Files generated with star contraction|*.sco");
    EXPECT_EQ(RdfEditorSession("amino").OpenDialog().filter, "Amino acid files|*.ami");
    EXPECT_EQ(RdfEditorSession("rflp").OpenDialog().filter, "RFLP data file|*.tor");
}

TEST(RdfEditorSession, RflpFilesAreTranslatedFirst)
{
    platform::Recorder recorder;
    TempDir dir;
    WriteFileBytes(dir.file("sites.tor"), ReadFileBytes(FixturePath("data/sites.tor")));
    RdfEditorSession s("rflp");
    ASSERT_TRUE(s.OpenFile(dir.file("sites.tor")));
    EXPECT_EQ(s.TaxonCount(), 3);
    EXPECT_EQ(s.TaxonName(1), "hapA");
    EXPECT_EQ(s.FileName(), dir.file("sites.tor"));  // the save dialog starts with the chosen name
    EXPECT_TRUE(FileExists(dir.file("sites.rdf")));
}

TEST(RdfEditorSession, SavedFileReadsBackAsTheSameDataSet)
{
    platform::Recorder recorder;
    TempDir dir;
    RdfEditorSession s("multistate");
    ASSERT_TRUE(s.OpenFile(DataPath("real/pdH1N1_HA_collapsed.rdf")));
    s.KeyInCell(7, 100, 'y');
    s.CommitWeight(3, "0");
    s.CommitInfo(6, 2, "EDITED");
    ASSERT_TRUE(s.SaveTo(dir.file("copy.rdf")));

    RdfEditorSession again("multistate");
    ASSERT_TRUE(again.OpenFile(dir.file("copy.rdf")));
    ASSERT_EQ(again.TaxonCount(), s.TaxonCount());
    ASSERT_EQ(again.CharacterCount(), s.CharacterCount());
    for (int i = 1; i <= s.TaxonCount(); ++i) {
        const auto& a = s.DataSet().Sequence(i);
        const auto& b = again.DataSet().Sequence(i);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.States, b.States);
        EXPECT_EQ(a.Frequency, b.Frequency);
        EXPECT_EQ(a.Info, b.Info);
    }
    for (int j = 1; j <= s.CharacterCount(); ++j) {
        EXPECT_EQ(s.CharacterName(j), again.CharacterName(j));
        EXPECT_EQ(s.Weight(j), again.Weight(j));
    }
    EXPECT_EQ(again.State(7, 100), 'Y');
    EXPECT_EQ(again.Info(6, 2), "EDITED");
}

TEST(RdfEditorSession, BinarisationAndReplacement)
{
    platform::Recorder recorder;
    TempDir dir;
    WriteFileBytes(dir.file("amb.rdf"), "  ;1.0\r\nC1;C2;\r\n10;10;\r\n>T1;1;;;;;;;\r\nAC\r\n>T2;1;;;;;;;\r\nAC\r\n"
                                        ">T3;1;;;;;;;\r\nGC\r\n>T4;1;;;;;;;\r\nRT\r\n");
    RdfEditorSession s("multistate");
    ASSERT_TRUE(s.OpenFile(dir.file("amb.rdf")));

    // No: nothing replaced (the undo copy is taken all the same).
    recorder.answers = {false, true};
    s.ReplaceAmbiguousStates();
    EXPECT_EQ(s.State(4, 1), 'R');
    s.ReplaceAmbiguousStates();
    ASSERT_EQ(recorder.questions.size(), 2u);
    EXPECT_EQ(recorder.questions[0].text,
              "This option will replace all ambiguous states within the data set by searching for the best replacement "
              "within the sequences having minimal distance. Do you really want this?");
    EXPECT_NE(s.State(4, 1), 'R');

    ASSERT_TRUE(s.Binarise());
    EXPECT_EQ(s.DataSet().Sequence(1).States, "00");
    EXPECT_EQ(s.DataSet().Sequence(4).States.substr(1), "1");

    s.Undo();
    s.KeyInCell(4, 1, 'T');  // a third state in column 1
    EXPECT_FALSE(s.Binarise());
    EXPECT_NE(recorder.lastMessage().find("delete the entire column C1,"), std::string::npos);
    EXPECT_EQ(s.State(4, 1), 'T');
}
