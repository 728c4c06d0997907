#pragma once
// The splitting stage of the reduced-median calculation: one round finds the equivalent
// characters and the incompatible pairs, selects the split of one character into two that the
// reduction threshold and the taxon frequencies justify, and carries it out.
#include <vector>

#include "calc/PackedBits.h"
#include "data/RDF_DataSet_Definition.h"

// One selected split: character `SiteCharacter` (1-based) loses its state `State` ("0" or "1")
// in the taxa that differ at `PartnerCharacter` from the rest; a new character takes it there.
struct SplitEntry {
    int SiteCharacter = 0;
    int PartnerCharacter = 0;
    char State = '0';
    bool operator==(const SplitEntry&) const = default;
};

constexpr int MaxSplitChoices = 10;

// The working tables of one splitting round over a data set whose active characters hold only
// "0" and "1" in every taxon.
class SplitRound {
public:
    SplitRound(Trdf_DataSet& data, double reductionThreshold);

    // Equivalent characters: sets every character's EqualTo (0, or an earlier active character
    // whose column is identical or complementary over the taxa with EqualTo 0).
    void MarkEquivalentCharacters();
    // Incompatibility lists of the active characters with EqualTo 0 (all four state pairs occur
    // over all taxa). Call after MarkEquivalentCharacters.
    void ComputeIncompatibilities();
    const std::vector<int>& IncompatibleWith(int character) const { return incompatible_[size_t(character)]; }

    // Split selection. Returns the selected entries (at most MaxSplitChoices, empty when none);
    // only the first is carried out, the rest have tied with it.
    std::vector<SplitEntry> SelectSplits();
    double BestRatio() const { return bestRatio_; }
    int BestScore() const { return bestScore_; }

    // Carries out the split (and the same split of every character equivalent to its site):
    // appends the new characters to the data set. False when the data set refused a character
    // (its message has been shown).
    bool CarryOut(const SplitEntry& split);

private:
    struct Classes { PackedSet zero, other; };
    PackedSet Column(int character, char state) const;
    Classes Divide(const PackedSet& cls, int character) const;
    int GroupWeight(int character) const;
    int64_t Frequency(const PackedSet& taxa) const;
    bool Incompatible(int a, int b) const { return incompatibleBits_[size_t(a)].test(size_t(b)); }
    bool CompatibleWithRest(int site, const PackedSet& stateTaxa) const;
    int Score(int p, char s, int q, const std::vector<int>& items) const;

    Trdf_DataSet& data_;
    double threshold_;
    size_t taxa_ = 0;
    int characters_ = 0;
    PackedSet all_, participating_, active_, unequal_;
    std::vector<PackedSet> ones_;                 // per character (1-based): taxa with state "1"
    std::vector<std::vector<int>> incompatible_;  // per character (1-based)
    std::vector<PackedSet> incompatibleBits_;
    std::vector<int64_t> frequency_;
    std::vector<int> groupWeight_;
    double bestRatio_ = 0;
    int bestScore_ = 0;
};
