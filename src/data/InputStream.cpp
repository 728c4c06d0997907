#include "data/InputStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "data/TextFile.h"

namespace {
constexpr unsigned kBufferSize = 1u << 18;
}

InputStream::~InputStream()
{
    if (file_)
        gzclose(static_cast<gzFile>(file_));
}

bool InputStream::open(const std::string& path)
{
    path_ = path;
    const bool standardInput = IsStandardInputName(path);
    const int fd = standardInput ? dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        error_ = "Cannot open \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        total_ = static_cast<uint64_t>(info.st_size);
    // zlib reads a file that is not gzip-compressed as it stands.
    gzFile file = gzdopen(fd, "rb");
    if (!file) {
        ::close(fd);
        error_ = "Cannot open \"" + path + "\": out of memory";
        return false;
    }
    gzbuffer(file, kBufferSize);
    file_ = file;
    buffer_.resize(kBufferSize);
    return true;
}

bool InputStream::fill()
{
    if (end_ || !file_)
        return false;
    const int got = gzread(static_cast<gzFile>(file_), buffer_.data(), kBufferSize);
    int code = Z_OK;
    const char* text = got <= 0 ? gzerror(static_cast<gzFile>(file_), &code) : "";
    // A compressed file cut short ends with Z_BUF_ERROR, not as an error of gzread.
    if (got < 0 || (code != Z_OK && code != Z_STREAM_END)) {
        error_ = "Cannot read \"" + path_ + "\": " + (code == Z_ERRNO ? std::strerror(errno) : text);
        end_ = true;
        return false;
    }
    if (got == 0) {
        end_ = true;
        return false;
    }
    pos_ = 0;
    size_ = static_cast<size_t>(got);
    consumed_ += size_;
    if (maxBytes_ && consumed_ > maxBytes_) {
        error_ = TooLargeMessage(path_, maxBytes_);
        end_ = true;
        return false;
    }
    // A byte-order mark is no part of the text. A file so short that the first block holds
    // less than the whole mark cannot start with one followed by text worth reading.
    if (!started_) {
        started_ = true;
        if (size_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0)
            pos_ = 3;
    }
    return true;
}

bool InputStream::nextLine(std::string& line)
{
    line.clear();
    bool any = false;
    for (;;) {
        if (pos_ == size_ && !fill())
            return any && error_.empty();
        any = true;
        const char* start = buffer_.data() + pos_;
        const char* stop = start;
        const char* const limit = buffer_.data() + size_;
        while (stop != limit && *stop != '\n' && *stop != '\r')
            ++stop;
        line.append(start, stop);
        pos_ = static_cast<size_t>(stop - buffer_.data());
        if (std::memchr(start, '\0', static_cast<size_t>(stop - start))) {
            nulLine_ = lines_ + 1;
            error_ = "\"" + path_ + "\" " + NulByteMessage(nulLine_);
            end_ = true;
            return false;
        }
        if (maxLineBytes_ && line.size() > maxLineBytes_) {
            error_ = LineTooLongMessage(path_, lines_ + 1, maxLineBytes_);
            end_ = true;
            return false;
        }
        if (stop == limit)
            continue;
        const char end = *stop;
        ++pos_;
        // CR LF is one line end, also when the buffer ends between the two.
        if (end == '\r' && (pos_ < size_ || fill()) && buffer_[pos_] == '\n')
            ++pos_;
        ++lines_;
        return true;
    }
}

uint64_t InputStream::bytesRead() const
{
    if (!file_)
        return 0;
    const z_off_t offset = gzoffset(static_cast<gzFile>(file_));
    return offset < 0 ? 0 : static_cast<uint64_t>(offset);
}

double InputStream::shareRead() const
{
    if (total_ == 0)
        return -1;
    return std::min(1.0, static_cast<double>(bytesRead()) / static_cast<double>(total_));
}
