#pragma once
// Line-oriented text files. Every reader accepts CR LF, LF alone and CR alone as a line end
// (files come from Windows, Linux and macOS alike); every writer writes CR LF and replaces
// its target only once the whole file is written, so a failure never leaves a half-written file.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// A UTF-8 byte-order mark, which editors on Windows put at the start of a text file. Every
// reader passes over it at the very start of a file; no writer writes one.
constexpr const char* kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads the file into lines (past a byte-order mark at its start). A final line without a line
// end is kept; a line end at the very end of the file adds no empty line. Returns false (and an
// explanation in `error`) when the file cannot be opened or read.
// With `maxBytes` (0: none) a larger file, or an endless one (a pipe), is refused once that much
// was read; reading also stops after the first block that holds a NUL byte (/dev/zero), whose
// lines are kept for the caller's NulByteMessage. `bytesPerLine` counts the memory each line
// takes beyond its bytes against `maxBytes`, so that endless short lines are refused as soon.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* error = nullptr,
                   uint64_t maxBytes = 0, uint64_t bytesPerLine = 0);

// The size limit of the files that hold one network: result files, MP files and diagrams. The
// largest network of a data file (30,000 taxa, 10,000 median vectors, their links with up to
// 200 mutations each) takes about a third of it.
constexpr uint64_t kNetworkFileByteLimit = uint64_t{256} << 20;

// "The file X is larger than N MB, more than a file of this kind holds."
std::string TooLargeMessage(const std::string& path, uint64_t maxBytes);
// "The file X has a line longer than N bytes (line K), more than a file of this kind holds."
std::string LineTooLongMessage(const std::string& path, size_t lineNumber, uint64_t maxBytes);

// True when the file's last byte is a line end (CR or LF). Every file our writers write ends
// so; one cut short at a random byte does not.
bool EndsWithLineEnd(const std::string& path);

// "contains a NUL byte in line N: it is no text file ..." for the first line that holds one, or
// "" when none does. Text files never hold one; a file that does is binary or damaged, and its
// readers say so instead of what its bytes happen to look like.
std::string NulByteMessage(const std::vector<std::string>& lines);
// The same message for line `lineNumber` (from 1).
std::string NulByteMessage(size_t lineNumber);

// Splits text held in memory the same way.
std::vector<std::string> SplitTextLines(const std::string& text);
// The text without white space at either end.
std::string TrimSpace(const std::string& text);
// The text with ASCII letters in lower case.
std::string ToLowerCase(std::string text);

// Reads lines one at a time (for large files and readers that stop early).
class TextLineReader {
public:
    TextLineReader() = default;
    explicit TextLineReader(const std::string& path, uint64_t maxBytes = 0) { open(path, maxBytes); }
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // With `maxBytes` (0: none) reading stops there as at the end of the file, and tooLarge()
    // tells; it also stops after the block in which a NUL byte was read (sawNulByte()).
    bool open(const std::string& path, uint64_t maxBytes = 0);
    bool tooLarge() const { return tooLarge_; }
    bool isOpen() const { return file_ != nullptr; }
    // Reads the next line into `line`; false at the end of the file.
    bool next(std::string& line);
    bool atEnd();
    void close();
    // True when the last line read was ended by a line end (false when the file ended it: a
    // file our writers wrote ends with CR LF, so one cut short at a random byte does not).
    bool lastLineEnded() const { return lastLineEnded_; }
    // True when a line read so far held a NUL byte: no text file holds one.
    bool sawNulByte() const { return sawNul_; }

private:
    int get();
    bool lastLineEnded_ = true;
    bool sawNul_ = false;
    bool tooLarge_ = false;
    uint64_t maxBytes_ = 0, bytesRead_ = 0;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    size_t pos_ = 0, size_ = 0;
    bool eof_ = false;
};

// A 64-bit FNV-1a hash of bytes, continued from `hash` (start with kContentHashStart). It ties a
// side file to the very content of the file it describes.
constexpr uint64_t kContentHashStart = 14695981039346656037ULL;
uint64_t ContentHash(const char* bytes, size_t size, uint64_t hash = kContentHashStart);
// The hash of a whole file's bytes; empty when it cannot be read.
std::optional<uint64_t> FileContentHash(const std::string& path);

// Writes a text file through a temporary file next to the target; `commit` renames it over
// the target. Destroying an uncommitted writer removes the temporary file and leaves the
// target untouched. The temporary file ("." + the target's name + "." + 12 hex digits +
// ".tmp") is locked while it is written; a writer killed before its commit leaves it behind
// unlocked, and the next writer of the same target removes such leftovers.
class AtomicTextFile {
public:
    explicit AtomicTextFile(const std::string& target);
    ~AtomicTextFile();
    AtomicTextFile(const AtomicTextFile&) = delete;
    AtomicTextFile& operator=(const AtomicTextFile&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    // Writes text followed by CR LF.
    void writeLine(const std::string& text = std::string());
    // Writes text without a line end.
    void write(const std::string& text);
    // Finishes the file and moves it over the target. False when anything failed.
    bool commit();
    void discard();
    // ContentHash of every byte written so far.
    uint64_t contentHash() const { return hash_; }

private:
    std::string target_, temp_, error_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    uint64_t hash_ = kContentHashStart;
};

// True when the file exists (any kind of file).
bool FileExists(const std::string& path);
// True when the path names an existing folder.
bool IsDirectory(const std::string& path);
// True when two names lead to one file: the same existing file (links, "./" and hard links
// followed), or the same absolute name of a file not yet written.
bool SameFile(const std::string& a, const std::string& b);
// The file's own name: the path without its folders ("/data/run.v2/x.rdf" -> "x.rdf").
std::string FileNameOf(const std::string& path);
// The absolute form of a path (without resolving links), for texts that name a file.
std::string AbsolutePath(const std::string& path);
