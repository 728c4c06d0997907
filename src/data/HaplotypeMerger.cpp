/*
 * Reading runs as one loop in ReadAllSequences, which takes records from the source, checks their
 * length and hands the good ones to Add. Add packs a sequence's differences from the reference
 * into a byte string, and haplotypeFor uses that string as a hash key, so equal sequences meet at
 * one number. The first sequence added becomes the reference that later keys are measured against.
 * Replacing a state in the reference therefore means rebuilding the keys, the counts and the
 * numbers held per sequence together.
 */
#include "data/HaplotypeMerger.h"

#include <limits>


#include "data/DistanceScan.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "platform/Platform.h"

namespace {

constexpr size_t kDifferenceBytes = 5;

// The fixed width lets difference k be found at byte 5 * k without separators. Column 300 with
// state G is stored as the bytes 2C 01 00 00 47 (hexadecimal), since 300 = 1 * 256 + 44. Columns
// have to fit in 32 bits.
void appendDifference(std::string& key, size_t column, char state)
{
    const uint32_t c = static_cast<uint32_t>(column);
    const char bytes[kDifferenceBytes] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                                          static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24), state};
    key.append(bytes, kDifferenceBytes);
}

HaplotypeMerger::Difference differenceAt(const std::string& key, size_t k)
{
    // Read as unsigned: where char is signed, a byte of 0x80 or more would otherwise widen to a
    // negative number and spoil the higher bytes of the column.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(key.data()) + k * kDifferenceBytes;
    const uint32_t column = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return {column, static_cast<char>(p[4])};
}

bool isAminoOnly(char c)
{
    // Letters that no nucleotide code uses (states are in upper case here).
    static const std::string nucleotideCodes = "ACGTURYKMSWBDHVN";
    // True for E, F, I, J, L, O, P, Q, X and Z. Gaps, "?" and letters that both alphabets use,
    // such as A, say nothing either way and give false.
    return c >= 'A' && c <= 'Z' && nucleotideCodes.find(c) == std::string::npos;
}

}  // namespace

// Called for new keys only, since a repeated key brings no new state. States equal to the
// reference were looked at when Add stored it, so the differences are enough here.
void HaplotypeMerger::noteStates(const std::string& key)
{
    if (amino_)
        return;
    for (size_t k = 0; k < key.size() / kDifferenceBytes; ++k)
        if (isAminoOnly(differenceAt(key, k).state))
            amino_ = true;
}

uint32_t HaplotypeMerger::haplotypeFor(std::string&& key, size_t sequence)
{
    // The number offered is the next free one. When the key is already present, emplace leaves the
    // stored number alone and `it` points at the older entry. The key may have been moved from, so
    // only it->first is used below.
    const auto [it, fresh] = index_.emplace(std::move(key), static_cast<uint32_t>(keys_.size()));
    if (fresh) {
        keys_.push_back(&it->first);
        frequency_.push_back(0);
        firstSequence_.push_back(sequence);
        noteStates(it->first);
    }
    ++frequency_[it->second];
    return it->second;
}

void HaplotypeMerger::Add(const std::string& name, const std::string& states, const std::string& fullName)
{
    // Taken before anything is appended, so it is the index this sequence will have in
    // haplotypeOf_ and names_.
    const size_t sequence = haplotypeOf_.size();
    if (!fullName.empty() && fullName != name)
        fullNames_.emplace(names_.size(), fullName);
    names_.push_back(name);
    if (sequence == 0) {
        reference_ = states;
        for (char c : reference_)
            amino_ = amino_ || isAminoOnly(c);
    }
    // The scratch string keeps its capacity from one sequence to the next; haplotypeFor is given a
    // copy to keep. With reference ACGT, the states ACTT give a single difference, column 2 with
    // state T, and so a key of 5 bytes.
    scratch_.clear();
    distance_scan::ForEachDifference(states, reference_, [&](size_t column, unsigned char state, unsigned char) {
        appendDifference(scratch_, column, static_cast<char>(state));
        return true;
    });
    haplotypeOf_.push_back(haplotypeFor(std::string(scratch_), sequence));
}

std::vector<HaplotypeMerger::Difference> HaplotypeMerger::DifferencesOf(size_t haplotype) const
{
    const std::string& key = *keys_[haplotype];
    std::vector<Difference> result;
    result.reserve(key.size() / kDifferenceBytes);
    for (size_t k = 0; k < key.size() / kDifferenceBytes; ++k)
        result.push_back(differenceAt(key, k));
    return result;
}

std::string HaplotypeMerger::States(size_t haplotype) const
{
    std::string states = reference_;
    for (const Difference& d : DifferencesOf(haplotype))
        states[d.column] = d.state;
    return states;
}

void HaplotypeMerger::ReplaceUnknownAminoAcids()
{
    // The reference is changed first because the differences are then compared with its new
    // states. Where the reference had "?" and a haplotype "X" or ".", both are now X and the
    // difference disappears.
    auto replaced = [](char c) { return c == '?' || c == '.' ? 'X' : c; };
    for (char& c : reference_)
        c = replaced(c);
    // Rebuild the index in the order of first appearance, so each merged haplotype keeps the
    // place (and the name) of the first of its members.
    std::vector<std::string> keys;
    // The new keys are completed in a list of their own, because DifferencesOf reads the old ones
    // through keys_, which points into index_. Clearing index_ any earlier would leave those
    // pointers dangling.
    keys.reserve(keys_.size());
    for (size_t h = 0; h < keys_.size(); ++h) {
        std::string key;
        for (const Difference& d : DifferencesOf(h)) {
            const char state = replaced(d.state);
            if (state != reference_[d.column])
                appendDifference(key, d.column, state);
        }
        keys.push_back(std::move(key));
    }
    const std::vector<uint64_t> oldFrequency = std::move(frequency_);
    const std::vector<size_t> oldFirst = std::move(firstSequence_);
    index_.clear();
    keys_.clear();
    frequency_.clear();
    firstSequence_.clear();
    // Old haplotype number to new one. If haplotypes 0, 1 and 2 have frequencies 5, 2 and 3, and
    // the last two become equal, the frequencies become 5 and 5 and this table holds 0, 1, 1.
    std::vector<uint32_t> renumbered(keys.size());
    for (size_t h = 0; h < keys.size(); ++h) {
        const auto [it, fresh] = index_.emplace(std::move(keys[h]), static_cast<uint32_t>(keys_.size()));
        if (fresh) {
            keys_.push_back(&it->first);
            frequency_.push_back(0);
            firstSequence_.push_back(oldFirst[h]);
        }
        frequency_[it->second] += oldFrequency[h];
        renumbered[h] = it->second;
    }
    for (uint32_t& h : haplotypeOf_)
        h = renumbered[h];
}

bool ReadAllSequences(SequenceSource& source, const std::string& inputName, HaplotypeMerger& merger)
{
    using translation::LineError;
    auto quoted = [](const std::string& name) { return "\"" + name + "\""; };
    SequenceRecord record;
    std::string refusal;  // the first sequence that cannot join the alignment
    size_t count = 0;
    constexpr double kSecond = 1.0 / 86400.0;
    const double started = Now();
    double reported = started;
    bool reporting = false;
    while (source.next(record)) {
        // Counts refused sequences too. 2,147,483,647 records pass the check below and the next
        // one ends the reading.
        ++count;
        // Their frequencies add up in 32 bits in a data file; an endless input ends here.
        if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
            ShowMessage(LineError(record.line, "the input holds more than " +
                                                   IntToStr(std::numeric_limits<int32_t>::max()) +
                                                   " sequences, more than a data file can count."));
            return false;
        }
        // After a refusal the rest is still read, without adding to the merger, because an error
        // of the source further on takes precedence over this message.
        if (!refusal.empty())
            continue;
        // Lengths are compared only once the merger holds a sequence; before that Characters() is
        // 0 and the first sequence would be refused.
        if (record.states.empty()) {
            refusal = LineError(record.line, "the sequence " + quoted(record.name) + " holds no states.");
        } else if (merger.Sequences() > 0 && record.states.size() != merger.Characters()) {
            refusal = LineError(record.line, "the sequence " + quoted(record.name) + " has " +
                                                 IntToStr(static_cast<int64_t>(record.states.size())) +
                                                 " states, but the first sequence has " +
                                                 IntToStr(static_cast<int64_t>(merger.Characters())) +
                                                 ". The sequences of an alignment are equally long.");
        } else {
            merger.Add(record.name, record.states, record.fullName);
        }
        // The clock is asked only once in 1024 sequences, and a report follows only if a second
        // (1/86400 of a day) has passed since the last one.
        if ((count & 1023) == 0) {
            const double now = Now();
            if (now - reported >= kSecond) {
                reported = now;
                reporting = true;
                const double share = source.shareRead();
                std::string text = "Reading " + (inputName == "-" ? std::string("standard input") : FileNameOf(inputName)) + ": " +
                                   IntToStr(static_cast<int64_t>(count)) + " sequences, " +
                                   IntToStr(static_cast<int64_t>(merger.Haplotypes())) + " distinct";
                if (share >= 0)
                    text += ", " + IntToStr(static_cast<int64_t>(share * 100)) + " %";
                ShowProgress(text, share);
                ProcessMessages();
            }
        }
    }
    if (reporting)
        ShowProgress(std::string(), 1);
    // next() returns false both at the end and on an error, so the error is looked at first. A
    // source that fails before its first sequence would otherwise be reported as holding no data.
    if (!source.error().empty()) {
        ShowMessage(source.error());
        return false;
    }
    if (count == 0) {
        ShowMessage("The specified file contains no data.");
        return false;
    }
    if (!refusal.empty()) {
        ShowMessage(refusal);
        return false;
    }
    return true;
}
