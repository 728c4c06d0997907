// Aligned FASTA translation into the current rdf layout: the file is read once, sequence by
// sequence (plain, gzip-compressed or from standard input), identical sequences are merged as
// they come and only the variable columns are kept.
#include <array>
#include <cctype>

#include "data/FastaSource.h"
#include "data/HaplotypeMerger.h"
#include "data/KeptAlignment.h"
#include "data/InputStream.h"
#include "data/TextFile.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

using translation::LineError;

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// How a character of a sequence line is read: skipped, the end mark, refused, or a state (its
// upper-case form).
enum : char { kRefused = 0, kBlank = 1, kEnd = 2 };
// Builds the table on the first call and hands out the same one afterwards. Entries that no branch
// sets stay 0, which is kRefused, so an unknown byte is refused by default. A lower-case state
// symbol is stored as its capital, so looking up a state also normalizes it.
const std::array<char, 256>& characterKinds()
{
    static const std::array<char, 256> kinds = [] {
        std::array<char, 256> k{};
        for (int c = 0; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            if (ch == ' ' || ch == '\t')
                k[c] = kBlank;
            else if (ch == '*')
                k[c] = kEnd;
            else if (translation::IsStateSymbol(ch))
                k[c] = static_cast<char>(std::toupper(c));
        }
        return k;
    }();
    return kinds;
}

}  // namespace

// Judges by the name alone, ignoring case and one trailing ".gz": "runs.v2/Sample.FA.GZ" becomes
// "sample.fa.gz", then "sample.fa", and its extension "fa" is accepted.
bool IsFastaFileName(const std::string& fileName)
{
    // The folder part goes first, so that a dot in a folder name is not taken for the start of an
    // extension.
    const size_t separator = fileName.find_last_of("/\\");
    std::string base = ToLowerCase(separator == std::string::npos ? fileName : fileName.substr(separator + 1));
    if (endsWith(base, ".gz"))
        base.resize(base.size() - 3);
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos)
        return false;
    const std::string ext = base.substr(dot + 1);
    return ext == "fas" || ext == "fasta" || ext == "fa";
}

// `first` is the position of the ">". A header with nothing but blanks after it gives nullopt.
std::optional<std::string> FastaSequenceName(const std::string& line, size_t first)
{
    // The name is the first word of the header; a description may follow it.
    const size_t start = line.find_first_not_of(" \t", first + 1);
    if (start == std::string::npos)
        return std::nullopt;
    const size_t end = line.find_first_of(" \t", start);
    // When no blank follows the name, `end` is npos, and passing that as the length takes the rest
    // of the line.
    return line.substr(start, end == std::string::npos ? end : end - start);
}

bool FastaSource::open(const std::string& fileName)
{
    if (input_.open(fileName))
        return true;
    error_ = "The file cannot be read: " + input_.error();
    return false;
}

// Parses the header in line_ and stores it as pending, for next() to hand out. ">Hap1 north shore"
// gives the name "Hap1" and the full name "Hap1 north shore"; for a bare ">Hap1" the full name
// stays empty.
bool FastaSource::headerAt(size_t first)
{
    // Success here also proves that the line has a non-blank character after the ">", which the
    // substr below relies on.
    auto name = FastaSequenceName(line_, first);
    if (!name) {
        error_ = LineError(lineNumber_, "the sequence that begins here has no name.");
        return false;
    }
    pendingName_ = std::move(*name);
    // The whole header, description included, is kept as the sequence's original name.
    const size_t start = line_.find_first_not_of(" \t", first + 1);
    const size_t last = line_.find_last_not_of(" \t");
    pendingFullName_ = line_.substr(start, last + 1 - start);
    if (pendingFullName_ == pendingName_)
        pendingFullName_.clear();
    pendingLine_ = lineNumber_;
    pending_ = true;
    return true;
}

// False means either the end of the input or a read failure; only the latter sets error_, so
// callers tell them apart by that.
bool FastaSource::readLine()
{
    if (input_.nextLine(line_)) {
        ++lineNumber_;
        return true;
    }
    if (!input_.error().empty())
        error_ = "The file cannot be read: " + input_.error();
    return false;
}

// A sequence ends only where the next header or the end of the input appears, so that next header
// is already consumed when a record is complete. It waits in the pending fields for the following
// call.
bool FastaSource::next(SequenceRecord& record)
{
    // An error is final: later calls fail too instead of resuming in the middle of a sequence.
    if (!error_.empty())
        return false;
    while (!pending_) {
        if (!readLine())
            return false;
        const size_t first = line_.find_first_not_of(" \t");
        if (first == std::string::npos || line_[first] == ';')
            continue;  // blank, or a comment of the older FASTA convention
        if (line_[first] != '>') {
            error_ = LineError(lineNumber_, "a FASTA file begins with a line \">name\" before the first sequence.");
            return false;
        }
        if (!headerAt(first))
            return false;
    }
    record.name = std::move(pendingName_);
    record.fullName = std::move(pendingFullName_);
    pendingFullName_.clear();
    record.line = pendingLine_;
    // The caller may pass the same record again, and the states below are appended.
    record.states.clear();
    pending_ = false;
    bool ended = false;  // a "*" closed the sequence
    const std::array<char, 256>& kinds = characterKinds();
    while (readLine()) {
        const size_t first = line_.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        // A next header without a name makes this call fail as well, although the current record
        // is complete.
        if (line_[first] == '>')
            return headerAt(first);
        if (line_[first] == ';')
            continue;
        for (size_t p = first; p < line_.size(); ++p) {
            // The cast keeps bytes above 127 from becoming negative indices where char is signed.
            const char kind = kinds[static_cast<unsigned char>(line_[p])];
            if (kind == kBlank)
                continue;
            // Tested after blanks but before the kinds below: "ACGT* " is accepted, while "ACGT**"
            // is an error, as is a state on a later line.
            if (ended) {
                error_ = LineError(lineNumber_, "the sequence " + quoted(record.name) +
                                                    " goes on after the \"*\" that ends it.");
                return false;
            }
            if (kind == kEnd) {
                ended = true;
            } else if (kind == kRefused) {
                error_ = LineError(lineNumber_, translation::ShownCharacter(line_[p]) + " in the sequence " +
                                                    quoted(record.name) + " is not a state.");
                return false;
            } else {
                record.states.push_back(kind);
            }
        }
    }
    // At the end of the input the last sequence still counts as read, even with no states; after a
    // read failure the partial record is rejected.
    return error_.empty();
}

namespace {
// Reads `input` and writes the data file that a translation of `namedAs` writes (or `output`).
bool translateFasta(const std::string& input, const std::string& namedAs, bool binary, const std::string& output,
                    std::string* writtenFileName, size_t taxonLimit, KeptAlignment* kept)
{
    // The question before replacing a data file names the input's format: standard input is FASTA.
    const translation::CurrentInput current(InputStream::IsStandardInputName(input) ? "-.fasta" : input);
    FastaSource source;
    if (!source.open(input)) {
        ShowMessage(source.error());
        return false;
    }
    ProcessMessages();
    HaplotypeMerger own;
    // With `kept` given, the sequences are merged into the caller's object and outlive this call;
    // otherwise a local merger serves.
    HaplotypeMerger& merger = kept ? kept->merger : own;
    if (!ReadAllSequences(source, input, merger))
        return false;
    const std::string written = translation::ChooseOutput(merger, binary, namedAs, output, writtenFileName);
    return translation::WriteMergedAlignment(merger, binary, true, written, taxonLimit, nullptr, kept);
}
}  // namespace

bool TranslateFasta(const std::string& inputFileName, bool binary, const std::string& outputFileName,
                    std::string* writtenFileName, size_t taxonLimit, KeptAlignment* kept)
{
    return translateFasta(inputFileName, inputFileName, binary, outputFileName, writtenFileName, taxonLimit, kept);
}

bool TranslateStandardInput(const std::string& namedAs, bool binary, std::string* writtenFileName, size_t taxonLimit,
                            KeptAlignment* kept)
{
    return translateFasta("-", namedAs, binary, std::string(), writtenFileName, taxonLimit, kept);
}
