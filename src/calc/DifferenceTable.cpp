#include "calc/DifferenceTable.h"

#include <bit>

#include "calc/PackedBits.h"

DifferenceTable::DifferenceTable(const Trdf_DataSet& data, int taxonCount, const std::function<void(int)>& onRow)
    : data_(data)
{
    Build(taxonCount, onRow);
}

void DifferenceTable::Build(int taxonCount, const std::function<void(int)>& onRow)
{
    taxonCount_ = 0;
    columns_.clear();
    compatiblePairs_.clear();
    planes_.clear();
    small_.clear();
    large_.clear();
    const Trdf_DataSet& data = data_;
    const size_t characters = size_t(data.CharacterCount());
    stateIndex_.assign(256, 255);
    std::vector<unsigned char> seen;
    for (size_t c = 0; c < characters; ++c) {
        const char first = taxonCount > 0 ? data.Sequences[0].States[c] : ' ';
        bool varies = false;
        for (int t = 1; t < taxonCount && !varies; ++t)
            varies = data.Sequences[size_t(t)].States[c] != first;
        if (!varies)
            continue;
        columns_.push_back(c);
        for (int t = 0; t < taxonCount; ++t) {
            const auto s = static_cast<unsigned char>(data.Sequences[size_t(t)].States[c]);
            if (stateIndex_[s] == 255) {
                stateIndex_[s] = static_cast<unsigned char>(seen.size());
                seen.push_back(s);
            }
        }
    }
    planeCount_ = seen.size();
    stride_ = (columns_.size() + 63) / 64;
    for (unsigned a = 0; a < planeCount_; ++a)
        for (unsigned b = 0; b < planeCount_; ++b)
            if (a != b && data.StatesCompatible(char(seen[a]), char(seen[b])))
                compatiblePairs_.emplace_back(a, b);
    wide_ = columns_.size() > 65535;

    for (int t = 1; t <= taxonCount; ++t) {
        AddTaxon();
        if (onRow)
            onRow(t);
    }
}

void DifferenceTable::EncodeTaxon(int taxon)
{
    const size_t base = planes_.size();
    planes_.resize(base + planeCount_ * stride_, 0);
    const std::string& states = data_.Sequence(taxon).States;
    for (size_t k = 0; k < columns_.size(); ++k) {
        const unsigned plane = stateIndex_[static_cast<unsigned char>(states[columns_[k]])];
        planes_[base + plane * stride_ + (k >> 6)] |= uint64_t{1} << (k & 63);
    }
}

int DifferenceTable::Compute(int a, int b) const
{
    const uint64_t* pa = planes_.data() + size_t(a - 1) * planeCount_ * stride_;
    const uint64_t* pb = planes_.data() + size_t(b - 1) * planeCount_ * stride_;
    // The planes of one taxon are consecutive, so equal states are one run over all of them.
    int64_t same = CountAnd(pa, pb, planeCount_ * stride_);
    for (const auto& [x, y] : compatiblePairs_)
        same += CountAnd(pa + x * stride_, pb + y * stride_, stride_);
    return int(int64_t(columns_.size()) - same);
}

void DifferenceTable::Store(int value)
{
    if (wide_)
        large_.push_back(uint32_t(value));
    else
        small_.push_back(uint16_t(value));
}

bool DifferenceTable::Fits(int taxon) const
{
    const std::string& states = data_.Sequence(taxon).States;
    const std::string& first = data_.Sequence(1).States;
    size_t k = 0;
    for (size_t c = 0; c < states.size(); ++c) {
        if (k < columns_.size() && columns_[k] == c) {
            if (stateIndex_[static_cast<unsigned char>(states[c])] == 255)
                return false;
            ++k;
        } else if (states[c] != first[c]) {
            return false;
        }
    }
    return true;
}

void DifferenceTable::AddTaxon()
{
    // A taxon with a state the table has not seen (never the case for centres made of the
    // taxa's own states) makes the table start afresh with new columns and planes.
    if (taxonCount_ > 0 && !Fits(taxonCount_ + 1)) {
        Build(taxonCount_ + 1, {});
        return;
    }
    const int t = ++taxonCount_;
    EncodeTaxon(t);
    for (int u = 1; u < t; ++u)
        Store(Compute(t, u));
}
