/*
 * Checks editing of a data set in memory: changing cells and labels, inserting and deleting rows
 * and columns, recoding to binary, and replacing ambiguous states. Small data sets are built from
 * strings, one string per taxon and one letter per character, then edited and read back as
 * strings. Refused edits are checked through their return value, the unchanged data and the
 * message caught by a recorder that is created before the edits. The replacement of ambiguous
 * states is also compared with a slow reference on pseudo-random data.
 */
#include <gtest/gtest.h>

#include <random>

#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

namespace {
// Taxa are named T1, T2 and so on, characters c1, c2 and so on. The first string sets the number
// of characters, so the list must not be empty and its strings must be equally long.
Trdf_DataSet makeDataSet(const StateSets& sets, const std::vector<std::string>& states)
{
    Trdf_DataSet d;
    d.UseStateSets(sets);
    for (size_t j = 0; j < states.front().size(); ++j) {
        Trdf_Character c;
        c.Name = "c" + std::to_string(j + 1);
        d.Characters.push_back(c);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        Trdf_Sequence s;
        s.Name = "T" + std::to_string(i + 1);
        s.States = states[i];
        d.Sequences.push_back(s);
    }
    return d;
}

// Taking the state strings as one vector lets a single comparison show that no cell of any taxon
// changed.
std::vector<std::string> statesOf(const Trdf_DataSet& d)
{
    std::vector<std::string> out;
    for (const auto& s : d.Sequences)
        out.push_back(s.States);
    return out;
}
}  // namespace

TEST(DataSetEditing, CellsNamesFrequenciesWeightsAndTexts)
{
    platform::Recorder recorder;
    Trdf_DataSet d = makeDataSet(NucleotideStateSets(), {"AC", "AG", "TT"});
    EXPECT_TRUE(d.SetState(2, 2, 'T'));
    EXPECT_EQ(d.Sequence(2).States, "AT");
    // Taxon and character numbers start at 1. With 3 taxa and 2 characters, the four pairs step
    // just below and just above each range.
    for (auto [taxon, character] : {std::pair{0, 1}, {4, 1}, {1, 0}, {1, 3}}) {
        EXPECT_FALSE(d.SetState(taxon, character, 'G'));
        EXPECT_EQ(recorder.lastMessage(), "Either the given sequence number or the character number is out of range. "
                                          "The desired change will be rejected.");
    }
    EXPECT_EQ(statesOf(d), (std::vector<std::string>{"AC", "AT", "TT"}));

    // Taxon names are cut to 15 letters and character names, further down, to 8.
    EXPECT_TRUE(d.RenameTaxon(1, "A_very_long_taxon_name"));
    EXPECT_EQ(d.Sequence(1).Name, "A_very_long_tax");
    EXPECT_TRUE(d.RenameTaxon(2, "T2"));  // its own name is no clash
    EXPECT_FALSE(d.RenameTaxon(2, "T3"));
    EXPECT_EQ(recorder.lastMessage(), "This name already exists. Please choose a different one.");
    EXPECT_EQ(d.Sequence(2).Name, "T2");
    EXPECT_TRUE(d.RenameCharacter(1, "position12"));
    EXPECT_EQ(d.Character(1).Name, "position");
    // The clash is judged after cutting: position99 becomes position, which character 1 already
    // holds.
    EXPECT_FALSE(d.RenameCharacter(2, "position99"));  // equal once cut to 8
    EXPECT_EQ(d.Character(2).Name, "c2");

    // 9999 is the largest frequency accepted and 0 is already too small. A refused value leaves
    // the earlier one in place.
    EXPECT_TRUE(d.SetFrequency(1, 9999));
    for (int bad : {10000, 0}) {
        EXPECT_FALSE(d.SetFrequency(1, bad));
        EXPECT_EQ(recorder.lastMessage(), "Frequency is not within the allowed range.");
    }
    EXPECT_EQ(d.Sequence(1).Frequency, 9999);

    // Weight and activity are tied together: weight 0 switches the character off, and a positive
    // weight switches it on again.
    EXPECT_TRUE(d.SetWeight(2, 0));
    EXPECT_FALSE(d.Character(2).Active);
    EXPECT_TRUE(d.SetWeight(2, 99));
    EXPECT_TRUE(d.Character(2).Active);
    EXPECT_FALSE(d.SetWeight(2, 150));
    EXPECT_EQ(recorder.lastMessage(), "Weight 150 is not permissable. Weights must range between 0 and 99.");
    EXPECT_FALSE(d.SetWeight(2, -1));
    EXPECT_EQ(d.Character(2).Weight, 99);

    // Text fields count from 1, so field 6 is stored at index 5 and there is no field 7. Longer
    // texts are cut to 50 letters instead of being refused.
    EXPECT_TRUE(d.SetInfo(6, 3, std::string(60, 'x')));
    EXPECT_EQ(d.Sequence(3).Info[5], std::string(50, 'x'));
    EXPECT_FALSE(d.SetInfo(7, 3, "y"));
}

TEST(DataSetEditing, InsertAndDelete)
{
    platform::Recorder recorder;
    Trdf_DataSet d = makeDataSet(NucleotideStateSets(), {"AC", "AG", "TT"});
    // Both the state count and the weight are wrong here, and the count is reported. With three
    // states for three taxa, the next call gets as far as the weight.
    EXPECT_FALSE(d.InsertCharacter(1, 150, "AG", 'A', "new"));
    EXPECT_EQ(recorder.lastMessage(), "Cannot insert the new character because the given number of character states "
                                      "does not agree with the available sequences");
    EXPECT_FALSE(d.InsertCharacter(1, 150, "AGT", 'A', "new"));
    EXPECT_EQ(recorder.lastMessage(), "The given weight is not within the correct range.");
    // The new states are dealt out down the taxa: G, C and A go in at position 2, so AC becomes
    // AGC, AG becomes ACG and TT becomes TAT.
    ASSERT_TRUE(d.InsertCharacter(2, 0, "GCA", 'G', "inserted_x"));
    EXPECT_EQ(statesOf(d), (std::vector<std::string>{"AGC", "ACG", "TAT"}));
    EXPECT_EQ(d.Character(2).Name, "inserted");
    EXPECT_FALSE(d.Character(2).Active);
    EXPECT_EQ(d.Character(2).DefaultState, 'G');
    // One past the last position is allowed and appends; with three characters that is position 4.
    ASSERT_TRUE(d.InsertCharacter(4, 5, "TTT", 'T', "end"));
    EXPECT_EQ(d.Sequence(1).States, "AGCT");
    EXPECT_TRUE(d.DeleteCharacter(1));
    EXPECT_FALSE(d.DeleteCharacter(9));  // ignored
    EXPECT_EQ(statesOf(d), (std::vector<std::string>{"GCT", "CGT", "ATT"}));

    // The count is kept so that the check below proves one message for each refused insertion, not
    // just the right last text.
    const size_t before = recorder.messages.size();
    // With three taxa, position 4 would still append; 5 leaves a gap.
    EXPECT_FALSE(d.InsertTaxon(5, "AAA", "X", 1));
    EXPECT_EQ(recorder.lastMessage(), "The specified position within the data set for the new taxon is incorrect.");
    EXPECT_FALSE(d.InsertTaxon(1, "AA", "X", 1));
    EXPECT_EQ(recorder.lastMessage(), "The taxon has a length different from the other taxa. It will be ignored.");
    EXPECT_EQ(recorder.messages.size(), before + 2);
    ASSERT_TRUE(d.InsertTaxon(1, "GGG", "mv   1", 2));
    EXPECT_EQ(d.Sequence(1).Name, "mv   1");
    EXPECT_EQ(d.Sequence(1).Frequency, 2);
    EXPECT_EQ(d.Sequence(2).Name, "T1");
    // T1 moved to position 2 when the new taxon took position 1, so this removes T1 and brings the
    // count back to three.
    EXPECT_TRUE(d.DeleteTaxon(2));
    EXPECT_FALSE(d.DeleteTaxon(0));
    EXPECT_EQ(d.SequenceCount(), 3);

    Trdf_DataSet one = makeDataSet(NucleotideStateSets(), {"A"});
    EXPECT_FALSE(one.DeleteTaxon(1));
    EXPECT_EQ(recorder.lastMessage(),
              "Cannot delete the specified taxon because at least one taxon has to remain in the data set.");
    EXPECT_FALSE(one.DeleteCharacter(1));
    EXPECT_EQ(recorder.lastMessage(),
              "Cannot delete the specified character because at least one character has to remain in the data set.");
}

TEST(DataSetEditing, TaxonLimitLeavesRoomForGeneratedTaxa)
{
    platform::Recorder recorder;
    Trdf_DataSet d = makeDataSet(BinaryStateSets(), {"0"});
    // Copies of the one taxon fill the data set up to the limit for ordinary names without 30000
    // separate insertions.
    d.Sequences.resize(30000, d.Sequence(1));
    EXPECT_FALSE(d.InsertTaxon(1, "1", "T1", 1));
    EXPECT_EQ(recorder.lastMessage(),
              "The maximum number of taxa is attained. Please contact Calbrook Technology for help.");
    // Names such as mv1 and sco3 may go beyond 30000. The first makes 30001 taxa, so position
    // 30002 in the next call is the append position.
    EXPECT_TRUE(d.InsertTaxon(1, "1", "mv1", 1));
    EXPECT_TRUE(d.InsertTaxon(30002, "1", "sco3", 1));
    // 40000 is the limit for the generated names as well.
    d.Sequences.resize(40000, d.Sequence(1));
    EXPECT_FALSE(d.InsertTaxon(1, "1", "mv2", 1));
    EXPECT_EQ(d.SequenceCount(), 40000);
}

TEST(DataSetEditing, Binarise)
{
    platform::Recorder recorder;
    Trdf_DataSet d = makeDataSet(NucleotideOrBinaryStateSets(), {"1AA-", "0GG.", "1NG-", "0?AA"});
    // Starts as true so that the check proves Binarise clears the flag itself.
    bool failed = true;
    d.Binarise(failed);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(recorder.messages.empty());
    // The first state seen becomes 0; "-" is a state; undetermined states stay.
    EXPECT_EQ(statesOf(d), (std::vector<std::string>{"0000", "111.", "0N10", "1?01"}));

    // Column 1 has only A and G besides N and could be recoded, but column 2 has A, G and T. One
    // such column stops the whole recoding, so column 1 keeps its letters too.
    Trdf_DataSet three = makeDataSet(NucleotideStateSets(), {"AA", "GG", "NT"});
    three.Character(2).Name = "pos17";
    three.Binarise(failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(statesOf(three), (std::vector<std::string>{"AA", "GG", "NT"}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.lastMessage(),
              "The specified data set cannot be processed by the Reduced Median algorithm because it contains at least "
              "one character which is not binary.\r\rOption 1. Please use the Median-Joining algorithm instead: "
              "Proceed to Calculation> Network Calculations> Median Joining etc.\r\rOption 2. Please binarise the "
              "offending character(s) (recommended only when very few amendments are required). Proceed to File> "
              "Modify>File Selection and either delete the entire column pos17, or estimate the ancestral nucleotide "
              "(e.g. from an exploratory MJ network) and replace that entry in the table.");
}

TEST(DataSetEditing, ReplaceAmbiguousStatesFromNearestTaxa)
{
    platform::Recorder recorder;
    // Taxon 1 holds R; its two nearest taxa (distance 10) hold G and A: a tie goes to A.
    Trdf_DataSet tie = makeDataSet(NucleotideStateSets(), {"RCC", "GCT", "ACT", "GTA", "GTA"});
    // Only the nearest taxa vote. The two GTA taxa also hold G but lie further away; if they
    // counted, G would win by three to one.
    tie.ReplaceAmbiguousStates(true, true);
    EXPECT_EQ(tie.Sequence(1).States, "ACC");
    // Here both nearest taxa hold G. Over the whole column G and A would tie at two each, and the
    // tie would give A.
    Trdf_DataSet same = makeDataSet(NucleotideStateSets(), {"RCC", "GCT", "GCT", "ATA", "ATA"});
    same.ReplaceAmbiguousStates(true, true);
    EXPECT_EQ(same.Sequence(1).States, "GCC");

    // N whose nearest taxa all hold N stays through the passes, then takes the most frequent
    // base of the column.
    Trdf_DataSet n = makeDataSet(NucleotideStateSets(), {"NA", "NA", "TC", "TG", "CC"});
    n.ReplaceAmbiguousStates(true, true);
    EXPECT_EQ(n.Sequence(1).States, "TA");
    EXPECT_EQ(n.Sequence(2).States, "TA");

    // Replacements pass from taxon to taxon until nothing changes.
    Trdf_DataSet chain = makeDataSet(NucleotideStateSets(), {"YAAA", "NAAA", "TAAA", "CCCC", "CCCC", "CCCC"});
    // In column 1 C outnumbers T by three to one, but the CCCC taxa differ in the three other
    // columns as well, so the nearby TAAA decides.
    chain.ReplaceAmbiguousStates(true, true);
    EXPECT_EQ(chain.Sequence(1).States, "TAAA");
    EXPECT_EQ(chain.Sequence(2).States, "TAAA");
    EXPECT_TRUE(recorder.messages.empty());

    Trdf_DataSet amino = makeDataSet(AminoAcidStateSets(), {"X", "A", "W"});
    amino.ReplaceAmbiguousStates(true, true);
    EXPECT_EQ(amino.Sequence(1).States, "X");
    EXPECT_EQ(recorder.lastMessage(),
              "Sorry, the replacement of ambiguous states has not been implemented for amino acid data yet.");
}

TEST(DataSetEditing, ResolveRemainingAmbiguitiesByColumnCounts)
{
    // Column counts: A 1, G 2, C 3, T 4 (plus the cell under test).
    const std::string column = "AGGCCCTTTT";
    // Each code may only become a base it stands for, whichever base leads the column. R means A
    // or G, so it takes G by 2 to 1 although T has 4; S takes C over G by 3 to 2.
    struct Case { char state; char expected; };
    const Case cases[] = {{'N', 'T'}, {'.', 'T'}, {'?', 'T'}, {'R', 'G'}, {'M', 'C'}, {'W', 'T'}, {'Y', 'T'},
                          {'K', 'T'}, {'S', 'C'}, {'B', 'T'}, {'D', 'T'}, {'H', 'T'}, {'V', 'C'}};
    for (const Case& c : cases) {
        std::vector<std::string> states;
        // Every letter becomes a taxon with a single character, which puts the cell under test in
        // taxon 11.
        for (char s : column)
            states.emplace_back(1, s);
        states.emplace_back(1, c.state);
        Trdf_DataSet d = makeDataSet(NucleotideStateSets(), states);
        d.ResolveRemainingAmbiguities(true, true);
        EXPECT_EQ(d.Sequence(11).States[0], c.expected) << c.state;
    }
    // Ties keep the earlier state; binary data start from 0.
    Trdf_DataSet tie = makeDataSet(NucleotideStateSets(), {"A", "G", "R", "N"});
    tie.ResolveRemainingAmbiguities(true, true);
    EXPECT_EQ(tie.Sequence(3).States, "A");
    EXPECT_EQ(tie.Sequence(4).States, "A");
    Trdf_DataSet binary = makeDataSet(BinaryStateSets(), {"1", "1", "0", "N", "."});
    // With false as the first argument the inactive taxon keeps its dot, while the N of active
    // taxon 4 becomes 1 by two votes to one.
    binary.Sequence(5).Active = false;
    binary.ResolveRemainingAmbiguities(false, true);
    EXPECT_EQ(binary.Sequence(4).States, "1");
    EXPECT_EQ(binary.Sequence(5).States, ".");
    // No determined state exists to be counted, so the starting state 0 is what remains.
    Trdf_DataSet empty = makeDataSet(BinaryStateSets(), {"N", "N", "N"});
    empty.ResolveRemainingAmbiguities(true, true);
    EXPECT_EQ(empty.Sequence(1).States, "0");
}

namespace {
// The replacement as a plain transcription: every distance in full, every taxon in every pass.
void referenceReplaceAmbiguousStates(Trdf_DataSet& d)
{
    // The order settles ties: the comparison below is strict, so of two equally frequent states
    // the one further left wins, A before G for example.
    const std::string order = "ABGCTRMYSWKVDH01";
    // Lists what a cell may turn into, including narrower codes: B may become Y, and Y then C or
    // T. No code lists itself, and N and the dot are in no list, so each replacement narrows the
    // cell and the passes must come to an end. Determined states get an empty list.
    auto fitting = [](char s) -> std::string {
        switch (s) {
        case '.': case 'N': return "ABGCTRMYSWKVDH01";
        case 'B': return "GCTYSK"; case 'D': return "AGTRWK"; case 'H': return "ACTMYW";
        case 'K': return "GT"; case 'M': return "AC"; case 'R': return "AG"; case 'S': return "GC";
        case 'V': return "AGCRMS"; case 'W': return "AT"; case 'Y': return "CT"; default: return "";
        }
    };
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 1; i <= d.SequenceCount(); ++i) {
            // Neighbours are found once per taxon, before its cells change. Later taxa in the same
            // pass already see the changed cells, so the taxon order affects the result.
            std::vector<int> nearest;
            int best = INT32_MAX;
            for (int j = 1; j <= d.SequenceCount(); ++j) {
                if (j == i)
                    continue;
                const int dist = d.WeightedDistance(i, j, true);
                // A smaller distance discards the neighbours gathered so far; an equal one adds to
                // them, so taxa tied for nearest vote together.
                if (dist < best) {
                    best = dist;
                    nearest = {j};
                } else if (dist == best) {
                    nearest.push_back(j);
                }
            }
            for (int c = 1; c <= d.CharacterCount(); ++c) {
                const char s = d.State(i, c);
                if (!InStateSet(d.AmbiguousStates, s))
                    continue;
                int bestCount = 0;
                char winner = 0;
                for (char candidate : order) {
                    if (fitting(s).find(candidate) == std::string::npos)
                        continue;
                    int count = 0;
                    for (int k : nearest)
                        count += d.State(k, c) == candidate;
                    if (count > bestCount) {
                        bestCount = count;
                        winner = candidate;
                    }
                }
                // If no neighbour holds a fitting state the cell stays as it is, and it does not
                // cause another pass by itself.
                if (bestCount > 0) {
                    d.Sequence(i).States[static_cast<size_t>(c - 1)] = winner;
                    changed = true;
                }
            }
        }
    }
    // This step and the distances come from the class under test, so the comparison covers the
    // passes themselves and not these two methods.
    d.ResolveRemainingAmbiguities(true, true);
}
}  // namespace

TEST(DataSetEditing, ReplaceAmbiguousStatesAgreesWithItsReference)
{
    // The fixed seed and plain remainders give the same data on every run, so a reported round can
    // be repeated.
    std::mt19937 random(5);
    const std::string ambiguous = "NNN.RYMKSWHBVD";
    for (int round = 0; round < 150; ++round) {
        const int taxa = 3 + static_cast<int>(random() % 10);
        const int characters = 1 + static_cast<int>(random() % 30);
        std::vector<std::string> states(static_cast<size_t>(taxa));
        for (auto& s : states) {
            // About one cell in five is ambiguous and the rest are A or C only, which makes equal
            // distances and tied votes frequent. K stands for G or T, so it finds no fitting
            // neighbour and is left for the final step.
            for (int c = 0; c < characters; ++c)
                s.push_back(random() % 5 == 0 ? ambiguous[random() % ambiguous.size()] : "ACGT"[random() % 2]);
        }
        Trdf_DataSet d = makeDataSet(round % 2 ? NucleotideStateSets() : NucleotideOrBinaryStateSets(), states);
        // Weights are 0, 5 or 10. Writing the field directly leaves Active alone, whereas
        // SetWeight would switch a character off at 0.
        for (auto& c : d.Characters)
            c.Weight = static_cast<int>(random() % 3) * 5;
        // The copy has to be taken before either replacement runs, since both change their data
        // set in place.
        Trdf_DataSet reference = d;
        referenceReplaceAmbiguousStates(reference);
        d.ReplaceAmbiguousStates(true, true);
        ASSERT_EQ(statesOf(d), statesOf(reference)) << "round " << round;
    }
}
