#include "data/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {
std::string describeErrno(const std::string& what, const std::string& path)
{
    return what + " \"" + path + "\": " + std::strerror(errno);
}
}  // namespace

std::vector<std::string> SplitTextLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    const size_t n = text.size();
    bool pending = false;
    while (i < n) {
        const char c = text[i++];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < n && text[i] == '\n')
                ++i;
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            line.push_back(c);
            pending = true;
        }
    }
    if (pending)
        lines.push_back(std::move(line));
    return lines;
}

std::string NulByteMessage(size_t lineNumber)
{
    return "contains a NUL byte in line " + std::to_string(lineNumber) +
           ": it is no text file (binary or damaged). Please choose the right file and try again.";
}

std::string NulByteMessage(const std::vector<std::string>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find('\0') != std::string::npos)
            return NulByteMessage(i + 1);
    return std::string();
}

namespace {
std::string sizeText(uint64_t bytes)
{
    return bytes >= (uint64_t{1} << 20) && bytes % (uint64_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MB"
                                                                           : std::to_string(bytes) + " bytes";
}
}  // namespace

std::string TooLargeMessage(const std::string& path, uint64_t maxBytes)
{
    return "The file \"" + path + "\" is larger than " + sizeText(maxBytes) + ", more than a file of this kind holds.";
}

std::string LineTooLongMessage(const std::string& path, size_t lineNumber, uint64_t maxBytes)
{
    return "The file \"" + path + "\" has a line longer than " + sizeText(maxBytes) + " (line " +
           std::to_string(lineNumber) + "), more than a file of this kind holds.";
}

bool EndsWithLineEnd(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    bool ends = false;
    if (std::fseek(f, -1, SEEK_END) == 0) {
        const int c = std::fgetc(f);
        ends = c == '\n' || c == '\r';
    }
    std::fclose(f);
    return ends;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string* error, uint64_t maxBytes,
                   uint64_t bytesPerLine)
{
    lines.clear();
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        if (error)
            *error = describeErrno("Cannot open", path);
        return false;
    }
    std::string text;
    char buf[1 << 16];
    size_t got;
    uint64_t cost = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, got);
        if (maxBytes && std::memchr(buf, 0, got))
            break;
        cost += got;
        if (bytesPerLine)
            cost += bytesPerLine * static_cast<uint64_t>(std::count_if(buf, buf + got, [](char c) { return c == '\n' || c == '\r'; }));
        if (maxBytes && cost > maxBytes) {
            std::fclose(f);
            if (error)
                *error = TooLargeMessage(path, maxBytes);
            return false;
        }
    }
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) {
        if (error)
            *error = describeErrno("Cannot read", path);
        return false;
    }
    if (text.compare(0, 3, kUtf8ByteOrderMark) == 0)
        text.erase(0, 3);
    lines = SplitTextLines(text);
    return true;
}

TextLineReader::~TextLineReader() { close(); }

bool TextLineReader::open(const std::string& path, uint64_t maxBytes)
{
    close();
    maxBytes_ = maxBytes;
    bytesRead_ = 0;
    tooLarge_ = false;
    file_ = std::fopen(path.c_str(), "rb");
    buffer_.resize(1 << 16);
    pos_ = size_ = 0;
    eof_ = false;
    lastLineEnded_ = true;
    sawNul_ = false;
    if (!file_)
        return false;
    // Past a byte-order mark, as ReadTextLines.
    size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    bytesRead_ = size_;
    if (size_ >= 3 && std::memcmp(buffer_.data(), kUtf8ByteOrderMark, 3) == 0)
        pos_ = 3;
    return true;
}

void TextLineReader::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

int TextLineReader::get()
{
    if (pos_ == size_) {
        if (eof_ || !file_)
            return -1;
        if (maxBytes_ && sawNul_) {
            eof_ = true;
            size_ = pos_ = 0;
            return -1;
        }
        if (maxBytes_ && bytesRead_ > maxBytes_) {
            tooLarge_ = true;
            eof_ = true;
            size_ = pos_ = 0;
            return -1;
        }
        size_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
        bytesRead_ += size_;
        pos_ = 0;
        if (size_ == 0) {
            eof_ = true;
            return -1;
        }
    }
    return static_cast<unsigned char>(buffer_[pos_++]);
}

bool TextLineReader::atEnd()
{
    const int c = get();
    if (c < 0)
        return true;
    --pos_;
    return false;
}

bool TextLineReader::next(std::string& line)
{
    line.clear();
    int c = get();
    if (c < 0)
        return false;
    while (c >= 0) {
        if (c == '\n')
            return lastLineEnded_ = true;
        if (c == '\r') {
            const int d = get();
            if (d >= 0 && d != '\n')
                --pos_;
            return lastLineEnded_ = true;
        }
        sawNul_ = sawNul_ || c == 0;
        line.push_back(static_cast<char>(c));
        c = get();
    }
    lastLineEnded_ = false;
    return true;
}

uint64_t ContentHash(const char* bytes, size_t size, uint64_t hash)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::optional<uint64_t> FileContentHash(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    uint64_t hash = kContentHashStart;
    char buf[1 << 16];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        hash = ContentHash(buf, got, hash);
    const bool bad = std::ferror(f);
    std::fclose(f);
    if (bad)
        return std::nullopt;
    return hash;
}

namespace {

// The temporary name pattern of AtomicTextFile: "." + target name + "." + 12 hex digits + ".tmp".
bool isTemporaryOf(const std::string& candidate, const std::string& targetName)
{
    const std::string head = "." + targetName + ".";
    if (candidate.size() != head.size() + 12 + 4 || candidate.compare(0, head.size(), head) != 0 ||
        candidate.compare(candidate.size() - 4, 4, ".tmp") != 0)
        return false;
    for (size_t i = head.size(); i < head.size() + 12; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(candidate[i])))
            return false;
    return true;
}

// Removes temporary files of `target` that no writer holds any more: each writer keeps a lock
// on its temporary file until it renames or removes it, and the system drops the lock of a
// process that dies (kill -9, power loss of the session), so an unlocked one is a leftover.
void removeLeftoverTemporaries(const fs::path& dir, const std::string& targetName)
{
#if defined(__unix__) || defined(__APPLE__)
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTemporaryOf(name, targetName))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
        ::close(fd);
    }
#else
    (void)dir;
    (void)targetName;
#endif
}

bool lockForWriting(std::FILE* file)
{
#if defined(__unix__) || defined(__APPLE__)
    return ::flock(::fileno(file), LOCK_EX | LOCK_NB) == 0;
#else
    (void)file;
    return true;
#endif
}

}  // namespace

AtomicTextFile::AtomicTextFile(const std::string& target) : target_(target)
{
    const fs::path t(target);
    const fs::path dir = t.has_parent_path() ? t.parent_path() : fs::path(".");
    removeLeftoverTemporaries(dir, t.filename().string());
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    for (int attempt = 0; attempt < 20 && !file_; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp",
                      static_cast<unsigned long long>(gen() & 0xffffffffffffULL));
        temp_ = (dir / ("." + t.filename().string() + suffix)).string();
        file_ = std::fopen(temp_.c_str(), "wbx");  // exclusive: never clobbers another file
        if (!file_ && errno != EEXIST)
            break;
        if (file_ && !lockForWriting(file_)) {
            // A cleaner removed it between its creation and the lock; try another name.
            std::fclose(file_);
            file_ = nullptr;
        }
    }
    if (!file_) {
        error_ = describeErrno("Cannot write", target);
        temp_.clear();
    }
}

AtomicTextFile::~AtomicTextFile() { discard(); }

void AtomicTextFile::write(const std::string& text)
{
    if (!file_ || failed_)
        return;
    hash_ = ContentHash(text.data(), text.size(), hash_);
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        failed_ = true;
        error_ = describeErrno("Cannot write", target_);
    }
}

void AtomicTextFile::writeLine(const std::string& text)
{
    write(text);
    write("\r\n");
}

bool AtomicTextFile::commit()
{
    if (!file_)
        return false;
    if (std::fflush(file_) != 0 && !failed_) {
        failed_ = true;
        error_ = describeErrno("Cannot write", target_);
    }
    std::error_code ec;
    if (failed_) {
        std::fclose(file_);
        file_ = nullptr;
        fs::remove(temp_, ec);
        return false;
    }
    // Renamed while still open and locked, so that no other writer takes it for a leftover.
    fs::rename(temp_, target_, ec);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (ec) {
        error_ = "Cannot write \"" + target_ + "\": " + ec.message();
        fs::remove(temp_, ec);
        return false;
    }
    temp_.clear();
    if (!closed) {
        error_ = describeErrno("Cannot write", target_);
        return false;
    }
    return true;
}

void AtomicTextFile::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        std::error_code ec;
        fs::remove(temp_, ec);
        temp_.clear();
    }
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (FileExists(a) && FileExists(b)) {
        const bool same = fs::equivalent(a, b, ec);
        return same && !ec;
    }
    const auto normal = [](const std::string& name) {
        std::error_code error;
        const fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
        return error ? AbsolutePath(name) : path.lexically_normal().string();
    };
    return normal(a) == normal(b);
}

std::string AbsolutePath(const std::string& path)
{
    std::error_code ec;
    const fs::path p = fs::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

std::string FileNameOf(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string TrimSpace(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

std::string ToLowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
