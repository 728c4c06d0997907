#pragma once
// The character data set: taxa (sequences, haplotypes) by characters (columns), with a
// frequency and six information texts per taxon and a weight per character. Every calculation
// works on one of these; each tool owns its own instance.
//
// Taxa and characters are addressed by 1-based positions in every operation; the public
// vectors themselves are 0-based (Sequences[i - 1] is taxon i).
//
// Operations that refuse their arguments show one message through the platform layer
// (ShowMessage) and leave the data set unchanged; nothing is thrown.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/TessaraConsts.h"

// A set of state characters (one bit per byte value).
using StateSet = std::bitset<256>;

// The set holding exactly the given characters.
StateSet MakeStateSet(std::string_view characters);
inline bool InStateSet(const StateSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

// The two state sets a tool copies into its data set before reading.
struct StateSets {
    StateSet Allowed;
    StateSet Ambiguous;
};
// DNA nucleotides ("multistate").
StateSets NucleotideStateSets();
// Binary and RFLP data ("binary", "rflp").
StateSets BinaryStateSets();
// Amino acids ("amino").
StateSets AminoAcidStateSets();
// Nucleotide or binary data in one file (median joining, reduced median, star contraction).
StateSets NucleotideOrBinaryStateSets();
// Nucleotide or binary allowed states with no ambiguous states (mismatch distribution).
StateSets MismatchStateSets();
// The sets of a data-type code: "multistate", "binary", "rflp", "amino"; the nucleotide-or-binary
// sets for any other code.
StateSets StateSetsForDataType(const std::string& dataTypeCode);

// One taxon. Copied by value when taxa move.
struct Trdf_Sequence {
    int32_t EqualTo = 0;     // first earlier taxon with identical states (MarkIdenticalTaxa); 0 when none
    bool Active = true;
    std::string States;      // one state per character, in column order
    std::string Name;        // at most TaxonNameLength characters
    int32_t Frequency = 1;
    // "Phenotype", "Geography", "Lineage", "Group 1", "Group 2", "Group 3"; at most InfoTextLength each.
    std::array<std::string, InfoColumnCount> Info;
};

// One character (column).
struct Trdf_Character {
    std::string Name;          // at most CharacterNameLength characters
    char DefaultState = ' ';   // most frequent state after reading
    int32_t Weight = DefaultWeight;
    bool Active = true;        // false exactly when Weight is 0
    int32_t EqualTo = 0;       // earlier identical/complementary character (reduced median); 0 when none
};

// Captions of the six information columns, in order.
extern const std::array<const char*, InfoColumnCount> InfoColumnNames;

class Trdf_DataSet {
public:
    std::vector<Trdf_Sequence> Sequences;
    std::vector<Trdf_Character> Characters;
    // ' ' for an ordinary file, 'S' star contraction, '2' reduced-median split file.
    char SpecialFileType = ' ';
    StateSet AllowedStates;
    StateSet AmbiguousStates;

    // ---- access (1-based) ----
    int SequenceCount() const { return static_cast<int>(Sequences.size()); }
    int CharacterCount() const { return static_cast<int>(Characters.size()); }
    Trdf_Sequence& Sequence(int i) { return Sequences[static_cast<size_t>(i - 1)]; }
    const Trdf_Sequence& Sequence(int i) const { return Sequences[static_cast<size_t>(i - 1)]; }
    Trdf_Character& Character(int j) { return Characters[static_cast<size_t>(j - 1)]; }
    const Trdf_Character& Character(int j) const { return Characters[static_cast<size_t>(j - 1)]; }
    // State of taxon i at character j.
    char State(int i, int j) const { return Sequences[static_cast<size_t>(i - 1)].States[static_cast<size_t>(j - 1)]; }

    void UseStateSets(const StateSets& sets);
    // Properties of the data type, read off AllowedStates alone.
    bool IsBinaryCapable() const;      // holds "0" and "1"
    bool IsNucleotideCapable() const;  // holds "A"
    bool IsAminoAcid() const;          // holds "Z"
    // Empties both arrays (state sets and SpecialFileType stay).
    void Clear();

    // ---- comparison and marking ----
    // True when two states cost nothing in a distance: equal, or different but compatible
    // through an ambiguous state (X; "." or "N"; nucleotide codes sharing a base).
    bool StatesCompatible(char a, char b) const;
    // Sum of the weights of the (active, or all) characters at which taxa a and b differ
    // incompatibly. Saturates at INT32_MAX.
    int WeightedDistance(int a, int b, bool allCharacters) const;
    // The number of such characters.
    int DifferenceCount(int a, int b, bool allCharacters) const;
    // The same for two state texts of this data set's characters (e.g. a median vector
    // that is not a taxon yet).
    int WeightedDistanceBetween(const std::string& a, const std::string& b, bool allCharacters) const;
    int DifferenceCountBetween(const std::string& a, const std::string& b, bool allCharacters) const;
    // True when some (active, or any) taxon has the given sequence's state at every
    // (active, or every) character.
    bool ContainsSequence(const Trdf_Sequence& sequence, bool allTaxa, bool allCharacters) const;
    // Activates every taxon, then deactivates each later taxon equal to an earlier active one at
    // all active characters and points its EqualTo at that one.
    void MarkIdenticalTaxa();
    // MarkIdenticalTaxa, then deactivates every taxon of frequency 1 or less that no other
    // taxon names in EqualTo.
    void DeactivateSingletons();
    // Kind "Character" searches character names, any other kind taxon names; `skip` (1-based)
    // is left out of the comparison.
    bool NameExists(const std::string& kind, const std::string& name, int skip) const;
    // Shows a message and returns false at the first duplicate taxon (then character) name.
    bool CheckUniqueNames(bool taxa, bool characters) const;

    // ---- rdf files ----
    // Reads an rdf-family file in either layout. Set AllowedStates and AmbiguousStates first.
    // `callerTag` ("MJ", "RM", "SC", "Mismatch", "SIM", "Editor") chooses the messages.
    // On refusal `failed` is set, the data set is empty and a message has been shown.
    // More than `taxonLimit` taxa are refused with the data file's message (the limit of a data
    // file, raised only for the data file that a network command translated itself from a FASTA
    // alignment of more distinct sequences).
    void ReadFromFile(const std::string& fileName, bool& failed, const std::string& callerTag, bool checkNames,
                      size_t taxonLimit = MaxTaxaRead);
    // Writes the current layout (through a temporary file). Without `allCharacters` only active
    // characters are written; inactive taxa follow the active ones when `includeInactiveTaxa`.
    // Shows a message and returns false when the file cannot be written.
    bool WriteToFile(const std::string& fileName, bool allCharacters, bool includeInactiveTaxa) const;
    // DefaultState of every character := most frequent state of its column.
    void ComputeDefaultStates();
    // Removes every blank from character and/or taxon names.
    void StripBlanksFromNames(bool characters, bool taxa);

    // ---- editing (each returns false after showing its refusal) ----
    bool SetState(int taxon, int character, char state);
    bool RenameCharacter(int character, const std::string& name);
    bool RenameTaxon(int taxon, const std::string& name);
    bool SetFrequency(int taxon, int frequency);
    bool SetInfo(int column, int taxon, const std::string& text);  // column 1..6
    bool SetWeight(int character, int weight);
    bool InsertCharacter(int position, int weight, const std::string& states, char defaultState,
                         const std::string& name);
    bool DeleteCharacter(int position);
    bool InsertTaxon(int position, const std::string& states, const std::string& name, int frequency);
    bool DeleteTaxon(int position);
    // Recodes every character into "0" (first state seen) and "1" (second); refuses data with a
    // character of three states.
    void Binarise(bool& failed);
    // Replaces ambiguous states by the states of the nearest taxa, then resolves the rest.
    void ReplaceAmbiguousStates(bool allCharacters, bool allTaxa);
    // Replaces every remaining ambiguous state by the most frequent fitting state of its column.
    void ResolveRemainingAmbiguities(bool allTaxa, bool allCharacters);
};
