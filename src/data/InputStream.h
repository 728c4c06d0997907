#pragma once
// Bytes of an input file read once from its start: plain or gzip-compressed (told by its first
// bytes, not its name), or standard input for the name "-", so that a generator can pipe a
// data set too large to keep on disk. Lines end in CR LF, LF or CR alike. A UTF-8 byte-order
// mark at the start is skipped. A line holding a NUL byte ends the reading with an error (the
// file is no text file), so that /dev/zero or a binary file is not read as one endless line.
#include <cstdint>
#include <string>

class InputStream {
public:
    InputStream() = default;
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // Opens the file ("-": standard input); false with the reason in error().
    bool open(const std::string& path);
    // Reading ends with an error at a line longer than `maxLineBytes` or once more than
    // `maxBytes` bytes (after decompression) were read; 0: no limit. May be changed while reading.
    void setLimits(uint64_t maxLineBytes, uint64_t maxBytes = 0)
    {
        maxLineBytes_ = maxLineBytes;
        maxBytes_ = maxBytes;
    }
    // Bytes of text handed out so far (after decompression).
    uint64_t textBytesRead() const { return consumed_; }
    // Reads the next line into `line` (without its line end); false at the end or on a read
    // error (error() tells which).
    bool nextLine(std::string& line);
    const std::string& error() const { return error_; }
    // The number (from 1) of the line that held a NUL byte, or 0 when none did.
    size_t nulLine() const { return nulLine_; }
    // The share of the file read so far (0..1), or -1 when its size is unknown (a pipe).
    double shareRead() const;
    // Bytes of the file read so far (compressed bytes of a gzip file).
    uint64_t bytesRead() const;

    static bool IsStandardInputName(const std::string& path) { return path == "-"; }

private:
    bool fill();
    void* file_ = nullptr;  // gzFile
    std::string path_, error_;
    std::string buffer_;
    size_t pos_ = 0, size_ = 0;
    uint64_t total_ = 0;  // size of a regular file, 0 otherwise
    size_t lines_ = 0, nulLine_ = 0;
    uint64_t maxLineBytes_ = 0, maxBytes_ = 0, consumed_ = 0;
    bool started_ = false;
    bool end_ = false;
};
