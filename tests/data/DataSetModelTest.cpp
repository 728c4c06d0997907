#include <gtest/gtest.h>

#include <random>

#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

namespace {
// A data set with the given taxa (states) and equal weights.
Trdf_DataSet makeDataSet(const StateSets& sets, const std::vector<std::string>& states, int weight = 10)
{
    Trdf_DataSet d;
    d.UseStateSets(sets);
    for (size_t j = 0; j < states.front().size(); ++j) {
        Trdf_Character c;
        c.Name = std::to_string(j + 1);
        c.Weight = weight;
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

int pairCost(const StateSets& sets, char a, char b)
{
    Trdf_DataSet d = makeDataSet(sets, {std::string(1, a), std::string(1, b)});
    const int forward = d.WeightedDistance(1, 2, false);
    EXPECT_EQ(forward, d.WeightedDistance(2, 1, false)) << a << " " << b;
    EXPECT_EQ(d.DifferenceCount(1, 2, false) * 10, forward) << a << " " << b;
    return forward;
}
}  // namespace

TEST(DataSetModel, StateSetsAndTypeProperties)
{
    Trdf_DataSet d;
    d.UseStateSets(NucleotideStateSets());
    EXPECT_TRUE(d.IsNucleotideCapable());
    EXPECT_FALSE(d.IsBinaryCapable());
    EXPECT_FALSE(d.IsAminoAcid());
    EXPECT_EQ(d.AllowedStates.count(), 18u);
    EXPECT_EQ(d.AmbiguousStates.count(), 13u);
    d.UseStateSets(BinaryStateSets());
    EXPECT_TRUE(d.IsBinaryCapable());
    EXPECT_FALSE(d.IsNucleotideCapable());
    d.UseStateSets(AminoAcidStateSets());
    EXPECT_TRUE(d.IsAminoAcid());
    EXPECT_FALSE(InStateSet(d.AllowedStates, 'J'));
    EXPECT_FALSE(InStateSet(d.AllowedStates, 'O'));
    EXPECT_EQ(d.AllowedStates.count(), 25u);
    d.UseStateSets(NucleotideOrBinaryStateSets());
    EXPECT_TRUE(d.IsBinaryCapable() && d.IsNucleotideCapable());
    EXPECT_TRUE(MismatchStateSets().Ambiguous.none());
    EXPECT_EQ(StateSetsForDataType("rflp").Allowed, BinaryStateSets().Allowed);
}

TEST(DataSetModel, CompatibilityOfStatesInDistances)
{
    struct Case { const char* sets; char a, b; int cost; };
    const Case cases[] = {
        {"nuc", 'A', 'R', 0}, {"nuc", 'A', 'Y', 10}, {"nuc", 'B', 'H', 0}, {"nuc", 'H', 'B', 0},
        {"nuc", '-', 'A', 10}, {"nuc", '-', 'N', 0}, {"nuc", 'A', 'G', 10}, {"nuc", 'A', 'A', 0},
        {"nuc", 'R', 'Y', 10}, {"nuc", 'K', 'S', 0}, {"nuc", 'N', 'T', 0}, {"nuc", '.', 'C', 0},
        {"nuc", '?', 'A', 10}, {"nuc", 'W', 'S', 10}, {"nuc", 'X', 'A', 10},
        {"nob", '0', 'N', 0}, {"nob", '1', 'A', 10}, {"nob", '0', '1', 10}, {"nob", '1', 'Y', 10},
        {"amino", 'X', 'W', 0}, {"amino", 'X', '-', 0}, {"amino", 'N', 'D', 10}, {"amino", 'B', 'D', 10},
        {"mismatch", 'A', 'N', 10}, {"mismatch", 'A', 'R', 10},
    };
    for (const Case& c : cases) {
        const std::string s = c.sets;
        const StateSets sets = s == "nuc" ? NucleotideStateSets()
                               : s == "nob" ? NucleotideOrBinaryStateSets()
                               : s == "amino" ? AminoAcidStateSets()
                                              : MismatchStateSets();
        EXPECT_EQ(pairCost(sets, c.a, c.b), c.cost) << s << " " << c.a << " " << c.b;
    }
}

TEST(DataSetModel, DistancesSumWeightsOfActiveCharacters)
{
    // 19 characters so the word-at-a-time scan and the tail both see differences.
    Trdf_DataSet d = makeDataSet(NucleotideStateSets(), {"AAAAAAAAAAAAAAAAAAA", "GAAAAAAAACAAAAAAAAT"});
    d.Character(1).Weight = 3;
    d.Character(10).Weight = 0;
    d.Character(10).Active = false;
    d.Character(19).Weight = 99;
    EXPECT_EQ(d.WeightedDistance(1, 2, false), 102);
    EXPECT_EQ(d.DifferenceCount(1, 2, false), 2);
    EXPECT_EQ(d.WeightedDistance(1, 2, true), 102);  // weight 0 adds nothing even when counted
    EXPECT_EQ(d.DifferenceCount(1, 2, true), 3);
    EXPECT_EQ(d.WeightedDistanceBetween(d.Sequence(1).States, d.Sequence(1).States, true), 0);

    d.Character(2).Weight = INT32_MAX;  // weights are not range-checked on reading
    d.Sequence(2).States[1] = 'C';
    d.Character(3).Weight = INT32_MAX;
    d.Sequence(2).States[2] = 'C';
    EXPECT_EQ(d.WeightedDistance(1, 2, false), INT32_MAX);
}

TEST(DataSetModel, IdenticalTaxaAndSingletons)
{
    Trdf_DataSet d = makeDataSet(NucleotideStateSets(), {"AC", "AC", "AG"});
    d.MarkIdenticalTaxa();
    EXPECT_TRUE(d.Sequence(1).Active);
    EXPECT_FALSE(d.Sequence(2).Active);
    EXPECT_EQ(d.Sequence(2).EqualTo, 1);
    EXPECT_TRUE(d.Sequence(3).Active);
    EXPECT_EQ(d.Sequence(3).EqualTo, 0);
    d.DeactivateSingletons();
    EXPECT_TRUE(d.Sequence(1).Active);
    EXPECT_FALSE(d.Sequence(2).Active);
    EXPECT_FALSE(d.Sequence(3).Active);

    // Only active characters decide; earlier deactivations are undone.
    Trdf_DataSet e = makeDataSet(NucleotideStateSets(), {"AC", "GC", "AT", "GC"});
    e.Character(1).Active = false;
    e.Character(1).Weight = 0;
    e.Sequence(3).Active = false;
    e.Sequence(3).Frequency = 5;
    e.MarkIdenticalTaxa();
    EXPECT_EQ(e.Sequence(2).EqualTo, 1);
    EXPECT_EQ(e.Sequence(4).EqualTo, 1);
    EXPECT_TRUE(e.Sequence(3).Active);
    e.DeactivateSingletons();
    EXPECT_TRUE(e.Sequence(1).Active);   // named by later taxa
    EXPECT_TRUE(e.Sequence(3).Active);   // frequency 5
}

TEST(DataSetModel, ContainsSequence)
{
    Trdf_DataSet d = makeDataSet(NucleotideStateSets(), {"ACG", "ATG"});
    Trdf_Sequence probe;
    probe.States = "ATT";
    EXPECT_FALSE(d.ContainsSequence(probe, false, true));
    d.Character(3).Active = false;
    EXPECT_TRUE(d.ContainsSequence(probe, false, false));
    d.Sequence(2).Active = false;
    EXPECT_FALSE(d.ContainsSequence(probe, false, false));
    EXPECT_TRUE(d.ContainsSequence(probe, true, false));
    for (auto& c : d.Characters)
        c.Active = false;
    probe.States = "TTT";
    EXPECT_TRUE(d.ContainsSequence(probe, false, false));  // nothing considered: every taxon matches
}

TEST(DataSetModel, NamesAndTheirUniqueness)
{
    platform::Recorder recorder;
    Trdf_DataSet d = makeDataSet(NucleotideStateSets(), {"AC", "AC", "AG"});
    EXPECT_TRUE(d.NameExists("Sequence", "T2", 1));
    EXPECT_FALSE(d.NameExists("Sequence", "T2", 2));
    EXPECT_FALSE(d.NameExists("Sequence", "t2", 0));
    EXPECT_TRUE(d.NameExists("Character", "2", 0));
    EXPECT_FALSE(d.NameExists("Character", "T1", 0));
    EXPECT_TRUE(d.CheckUniqueNames(true, true));
    EXPECT_TRUE(recorder.messages.empty());

    d.Sequence(3).Name = "T1";
    d.Character(2).Name = "1";
    EXPECT_TRUE(d.CheckUniqueNames(false, false));
    EXPECT_FALSE(d.CheckUniqueNames(true, true));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.lastMessage(),
              "The dataset contains at least two taxa with the same name. This might cause problems within the "
              "graphics algorithm. Please correct the problem before performing any calculations.");
    EXPECT_FALSE(d.CheckUniqueNames(false, true));
    EXPECT_EQ(recorder.lastMessage(),
              "The dataset contains at least two characters with the same name. This will cause problems within "
              "the graphics algorithm. Please correct the problem before performing any calculations.");
}

namespace {
// Straightforward transcriptions of the rules, to hold the fast versions to.
bool referenceCompatible(const StateSet& ambiguous, char a, char b)
{
    if (a == b)
        return true;
    if (!InStateSet(ambiguous, a) && !InStateSet(ambiguous, b))
        return false;
    if (a == 'X' || b == 'X' || a == '.' || a == 'N' || b == '.' || b == 'N')
        return true;
    auto bases = [](char c) -> std::string {
        switch (c) {
        case 'A': return "A"; case 'C': return "C"; case 'G': return "G"; case 'T': return "T";
        case 'R': return "AG"; case 'Y': return "CT"; case 'M': return "AC"; case 'K': return "GT";
        case 'S': return "GC"; case 'W': return "AT"; case 'H': return "ACT"; case 'B': return "GCT";
        case 'V': return "AGC"; case 'D': return "AGT"; default: return "";
        }
    };
    for (char x : bases(a))
        if (bases(b).find(x) != std::string::npos)
            return true;
    return false;
}

void referenceMarkIdenticalTaxa(Trdf_DataSet& d)
{
    for (auto& s : d.Sequences) {
        s.Active = true;
        s.EqualTo = 0;
    }
    for (int i = 1; i <= d.SequenceCount(); ++i) {
        if (!d.Sequence(i).Active)
            continue;
        for (int j = i + 1; j <= d.SequenceCount(); ++j) {
            bool equal = true;
            for (int c = 1; c <= d.CharacterCount(); ++c)
                if (d.Character(c).Active && d.State(i, c) != d.State(j, c))
                    equal = false;
            if (equal) {
                d.Sequence(j).Active = false;
                d.Sequence(j).EqualTo = i;
            }
        }
    }
}
}  // namespace

TEST(DataSetModel, FastRoutinesAgreeWithTheirReference)
{
    std::mt19937 random(11);
    const std::string alphabet = "ACGTACGTACGTRYMKSWHBVDN.-?01X";
    for (int round = 0; round < 200; ++round) {
        const int taxa = 2 + static_cast<int>(random() % 12);
        const int characters = 1 + static_cast<int>(random() % 70);
        std::vector<std::string> states(static_cast<size_t>(taxa));
        const std::string base = [&] {
            std::string s;
            for (int c = 0; c < characters; ++c)
                s.push_back("ACGT"[random() % 4]);
            return s;
        }();
        for (auto& s : states) {
            s = base;
            const int changes = static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k)
                s[random() % s.size()] = alphabet[random() % alphabet.size()];
        }
        const StateSets sets[] = {NucleotideStateSets(), NucleotideOrBinaryStateSets(), AminoAcidStateSets(),
                                  MismatchStateSets(), BinaryStateSets()};
        Trdf_DataSet d = makeDataSet(sets[round % 5], states);
        for (auto& c : d.Characters) {
            c.Weight = static_cast<int>(random() % 4) * 7;
            c.Active = c.Weight != 0;
        }
        for (int a = 1; a <= taxa; ++a)
            for (int b = 1; b <= taxa; ++b)
                for (bool all : {false, true}) {
                    int weighted = 0, count = 0;
                    for (int c = 1; c <= characters; ++c)
                        if ((all || d.Character(c).Active) &&
                            !referenceCompatible(d.AmbiguousStates, d.State(a, c), d.State(b, c))) {
                            weighted += d.Character(c).Weight;
                            ++count;
                        }
                    ASSERT_EQ(d.WeightedDistance(a, b, all), weighted);
                    ASSERT_EQ(d.DifferenceCount(a, b, all), count);
                }
        Trdf_DataSet reference = d;
        referenceMarkIdenticalTaxa(reference);
        d.MarkIdenticalTaxa();
        for (int i = 1; i <= taxa; ++i) {
            ASSERT_EQ(d.Sequence(i).Active, reference.Sequence(i).Active);
            ASSERT_EQ(d.Sequence(i).EqualTo, reference.Sequence(i).EqualTo);
        }
    }
}
