#include "data/RDF_DataSet_Definition.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "data/DistanceScan.h"
#include "platform/Platform.h"

const std::array<const char*, InfoColumnCount> InfoColumnNames = {
    "Phenotype", "Geography", "Lineage", "Group 1", "Group 2", "Group 3"};

namespace {
constexpr const char* kNucleotideAllowed = "-.?ABCDGHKMNRSTVWY";
constexpr const char* kNucleotideAmbiguous = ".?BDHKMNRSVWY";

}  // namespace

StateSet MakeStateSet(std::string_view characters)
{
    StateSet set;
    for (char c : characters)
        set.set(static_cast<unsigned char>(c));
    return set;
}

StateSets NucleotideStateSets() { return {MakeStateSet(kNucleotideAllowed), MakeStateSet(kNucleotideAmbiguous)}; }
StateSets BinaryStateSets() { return {MakeStateSet(".01?N"), MakeStateSet(".?N")}; }
StateSets AminoAcidStateSets() { return {MakeStateSet("-ABCDEFGHIKLMNPQRSTUVWXYZ"), MakeStateSet("X")}; }
StateSets NucleotideOrBinaryStateSets()
{
    return {MakeStateSet(std::string(kNucleotideAllowed) + "01"), MakeStateSet(kNucleotideAmbiguous)};
}
StateSets MismatchStateSets() { return {NucleotideOrBinaryStateSets().Allowed, StateSet()}; }

StateSets StateSetsForDataType(const std::string& code)
{
    if (code == "multistate")
        return NucleotideStateSets();
    if (code == "binary" || code == "rflp")
        return BinaryStateSets();
    if (code == "amino")
        return AminoAcidStateSets();
    return NucleotideOrBinaryStateSets();
}

void Trdf_DataSet::UseStateSets(const StateSets& sets)
{
    AllowedStates = sets.Allowed;
    AmbiguousStates = sets.Ambiguous;
}

bool Trdf_DataSet::IsBinaryCapable() const { return InStateSet(AllowedStates, '0') && InStateSet(AllowedStates, '1'); }
bool Trdf_DataSet::IsNucleotideCapable() const { return InStateSet(AllowedStates, 'A'); }
bool Trdf_DataSet::IsAminoAcid() const { return InStateSet(AllowedStates, 'Z'); }

void Trdf_DataSet::Clear()
{
    Sequences.clear();
    Characters.clear();
}

bool Trdf_DataSet::StatesCompatible(char a, char b) const
{
    return a == b || distance_scan::DifferentStatesCompatible(AmbiguousStates, static_cast<unsigned char>(a),
                                               static_cast<unsigned char>(b));
}

int Trdf_DataSet::WeightedDistanceBetween(const std::string& a, const std::string& b, bool allCharacters) const
{
    int64_t sum = 0;
    const size_t characters = Characters.size();
    distance_scan::ForEachDifference(a, b, [&](size_t k, unsigned char x, unsigned char y) {
        if (k >= characters)
            return true;
        const Trdf_Character& c = Characters[k];
        if ((allCharacters || c.Active) && !distance_scan::DifferentStatesCompatible(AmbiguousStates, x, y))
            sum += c.Weight;
        return true;
    });
    if (sum > INT32_MAX)
        return INT32_MAX;
    if (sum < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(sum);
}

int Trdf_DataSet::DifferenceCountBetween(const std::string& a, const std::string& b, bool allCharacters) const
{
    int count = 0;
    const size_t characters = Characters.size();
    distance_scan::ForEachDifference(a, b, [&](size_t k, unsigned char x, unsigned char y) {
        if (k < characters && (allCharacters || Characters[k].Active) &&
            !distance_scan::DifferentStatesCompatible(AmbiguousStates, x, y))
            ++count;
        return true;
    });
    return count;
}

int Trdf_DataSet::WeightedDistance(int a, int b, bool allCharacters) const
{
    return WeightedDistanceBetween(Sequence(a).States, Sequence(b).States, allCharacters);
}

int Trdf_DataSet::DifferenceCount(int a, int b, bool allCharacters) const
{
    return DifferenceCountBetween(Sequence(a).States, Sequence(b).States, allCharacters);
}

bool Trdf_DataSet::ContainsSequence(const Trdf_Sequence& sequence, bool allTaxa, bool allCharacters) const
{
    std::vector<size_t> considered;
    for (size_t j = 0; j < Characters.size(); ++j)
        if (allCharacters || Characters[j].Active)
            considered.push_back(j);
    const std::string& s = sequence.States;
    for (const Trdf_Sequence& t : Sequences) {
        if (!allTaxa && !t.Active)
            continue;
        bool same = true;
        for (size_t j : considered) {
            const char mine = j < t.States.size() ? t.States[j] : '\0';
            const char theirs = j < s.size() ? s[j] : '\0';
            if (mine != theirs) {
                same = false;
                break;
            }
        }
        if (same)
            return true;
    }
    return false;
}

void Trdf_DataSet::MarkIdenticalTaxa()
{
    // Equality at the active characters is an equivalence, so each taxon is equal to the first
    // taxon of its class; hashing the active states finds that one in linear time.
    std::vector<size_t> active;
    for (size_t j = 0; j < Characters.size(); ++j)
        if (Characters[j].Active)
            active.push_back(j);
    const bool allActive = active.size() == Characters.size();
    std::unordered_map<std::string, int> firstOfClass;
    firstOfClass.reserve(Sequences.size() * 2);
    std::string key;
    for (size_t i = 0; i < Sequences.size(); ++i) {
        Trdf_Sequence& s = Sequences[i];
        s.Active = true;
        s.EqualTo = 0;
        if (allActive) {
            key = s.States;
        } else {
            key.clear();
            for (size_t j : active)
                key.push_back(j < s.States.size() ? s.States[j] : '\0');
        }
        auto [it, inserted] = firstOfClass.try_emplace(key, static_cast<int>(i) + 1);
        if (!inserted) {
            s.Active = false;
            s.EqualTo = it->second;
        }
    }
}

void Trdf_DataSet::DeactivateSingletons()
{
    MarkIdenticalTaxa();
    std::vector<bool> named(Sequences.size() + 1, false);
    for (const Trdf_Sequence& s : Sequences)
        if (s.EqualTo > 0 && static_cast<size_t>(s.EqualTo) <= Sequences.size())
            named[static_cast<size_t>(s.EqualTo)] = true;
    for (size_t i = 0; i < Sequences.size(); ++i)
        if (Sequences[i].Frequency <= 1 && !named[i + 1])
            Sequences[i].Active = false;
}

bool Trdf_DataSet::NameExists(const std::string& kind, const std::string& name, int skip) const
{
    if (kind == "Character") {
        for (size_t j = 0; j < Characters.size(); ++j)
            if (static_cast<int>(j) + 1 != skip && Characters[j].Name == name)
                return true;
        return false;
    }
    for (size_t i = 0; i < Sequences.size(); ++i)
        if (static_cast<int>(i) + 1 != skip && Sequences[i].Name == name)
            return true;
    return false;
}

bool Trdf_DataSet::CheckUniqueNames(bool taxa, bool characters) const
{
    if (taxa) {
        std::unordered_set<std::string> seen;
        for (const Trdf_Sequence& s : Sequences)
            if (!seen.insert(s.Name).second) {
                ShowMessage("The dataset contains at least two taxa with the same name. This might cause problems "
                            "within the graphics algorithm. Please correct the problem before performing any "
                            "calculations.");
                return false;
            }
    }
    if (characters) {
        std::unordered_set<std::string> seen;
        for (const Trdf_Character& c : Characters)
            if (!seen.insert(c.Name).second) {
                ShowMessage("The dataset contains at least two characters with the same name. This will cause "
                            "problems within the graphics algorithm. Please correct the problem before performing "
                            "any calculations.");
                return false;
            }
    }
    return true;
}
