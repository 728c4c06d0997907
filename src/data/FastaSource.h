#pragma once
// The sequences of an aligned FASTA file, read one at a time (plain, gzip or standard input).
#include <optional>
#include <string>

#include "data/HaplotypeMerger.h"
#include "data/InputStream.h"
#include "data/TessaraConsts.h"

// The name of a sequence from its header line (`first` is the position of its ">"): the first
// word after the ">", a description may follow it; nothing when the header holds no name.
std::optional<std::string> FastaSequenceName(const std::string& line, size_t first);

// States come in upper case; blanks and tabs inside sequence lines are skipped, lines that
// begin with ";" are comments, a "*" ends a sequence. A refusal names its line.
class FastaSource : public SequenceSource {
public:
    // False (with the message in error()) when the file cannot be opened.
    bool open(const std::string& fileName);
    // The most states a sequence may have until the first one fixes its length (the lines are
    // bounded alike); SequenceLengthLimit unless a test sets a smaller one.
    void setSequenceLengthLimit(size_t states);
    bool next(SequenceRecord& record) override;
    const std::string& error() const override { return error_; }
    double shareRead() const override { return input_.shareRead(); }

private:
    bool readLine();
    bool headerAt(size_t first);

    InputStream input_;
    std::string line_, error_;
    size_t lineNumber_ = 0;
    bool pending_ = false;  // a header read, its sequence not yet
    std::string pendingName_;
    std::string pendingFullName_;
    size_t pendingLine_ = 0;
    size_t lengthLimit_ = SequenceLengthLimit;
    size_t firstLength_ = 0;  // states of the first sequence, 0 before it
};
