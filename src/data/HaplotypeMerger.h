#pragma once
// Aligned sequences read one at a time and merged as they come: the first sequence is kept
// whole as the reference, every other as its differences from it, and identical sequences
// share one haplotype found by hashing those differences. Memory grows with the distinct
// haplotypes times their differences (plus one name per sequence), not with the genomes read,
// so a million genomes of 29,000 bases with few distinct among them take little room.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// One sequence of an input: its name and one state per column.
struct SequenceRecord {
    std::string name;
    std::string states;
    // The input's whole name when it says more than `name` (a FASTA header with a description
    // after its identifier); empty otherwise.
    std::string fullName = std::string();
    size_t line = 0;  // where it begins in its file (1-based), 0 when not from a text file
};

// A reader that gives the sequences of an input one after the other (FASTA now; any other
// source of named sequences can feed the merger the same way).
class SequenceSource {
public:
    virtual ~SequenceSource() = default;
    // The next sequence; false at the end of the input or when it is refused (error() then
    // holds the message).
    virtual bool next(SequenceRecord& record) = 0;
    virtual const std::string& error() const = 0;
    // How far the input has been read (0..1), -1 when unknown.
    virtual double shareRead() const { return -1; }
};

class HaplotypeMerger {
public:
    // Adds one sequence. `states` are in upper case and as long as the first sequence's.
    // `fullName`, when not empty, is the input's whole name that `name` was taken from.
    void Add(const std::string& name, const std::string& states, const std::string& fullName = std::string());

    size_t Sequences() const { return haplotypeOf_.size(); }
    size_t Haplotypes() const { return keys_.size(); }
    size_t Characters() const { return reference_.size(); }
    const std::string& Reference() const { return reference_; }
    const std::string& Name(size_t sequence) const { return names_[sequence]; }
    // The name the input gave the sequence: its whole name where it said more than Name.
    const std::string& OriginalName(size_t sequence) const
    {
        const auto it = fullNames_.find(sequence);
        return it == fullNames_.end() ? names_[sequence] : it->second;
    }
    // True when some sequence's whole name says more than its name.
    bool Described() const { return !fullNames_.empty(); }
    uint32_t HaplotypeOf(size_t sequence) const { return haplotypeOf_[sequence]; }
    uint64_t Frequency(size_t haplotype) const { return frequency_[haplotype]; }
    // The first sequence of the haplotype (the one that named it).
    size_t FirstSequenceOf(size_t haplotype) const { return firstSequence_[haplotype]; }

    struct Difference {
        uint32_t column;  // 0-based
        char state;
    };
    // Where the haplotype differs from the reference, by increasing column.
    std::vector<Difference> DifferencesOf(size_t haplotype) const;
    // The haplotype's whole sequence.
    std::string States(size_t haplotype) const;

    // True when some state is a letter that no nucleotide code (IUPAC, "U" included) uses.
    bool HoldsAminoAcids() const { return amino_; }
    // "?" and "." become "X", the unknown amino acid; haplotypes that become equal are merged
    // into the first of them.
    void ReplaceUnknownAminoAcids();

private:
    void noteStates(const std::string& key);
    uint32_t haplotypeFor(std::string&& key, size_t sequence);

    std::string reference_;
    std::vector<std::string> names_;
    // Few inputs describe their sequences, so whole names are kept only where they differ.
    std::unordered_map<size_t, std::string> fullNames_;
    std::vector<uint32_t> haplotypeOf_;
    // Differences packed as 5 bytes each (column little-endian, state); the map owns them and
    // keys_ points at its keys, which stay where they are when the map grows.
    std::unordered_map<std::string, uint32_t> index_;
    std::vector<const std::string*> keys_;
    std::vector<uint64_t> frequency_;
    std::vector<size_t> firstSequence_;
    std::string scratch_;
    bool amino_ = false;
};

// Reads every sequence of `source` into `merger`, with a progress report (ShowProgress) on
// long inputs named by `inputName`. Sequences must be equally long and hold states. False with
// the message shown when the source refuses its input, holds no sequence, or a sequence is
// empty or of another length than the first (reported for the first such sequence, unless the
// input is refused further on).
bool ReadAllSequences(SequenceSource& source, const std::string& inputName, HaplotypeMerger& merger);
