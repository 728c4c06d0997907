#include "data/UHelp.h"

#include <cstdint>
#include <cstdio>

#include "data/TextFile.h"
#include "platform/Platform.h"

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits of text[begin, end) as a value; empty when there are none or it exceeds 32 bits.
std::optional<int> digitValue(const std::string& text, size_t begin, size_t end)
{
    if (begin >= end)
        return std::nullopt;
    int64_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

const char* const kBrushNames[] = {"solid", "clear", "horizontal", "vertical",
                                   "forward diagonal", "backward diagonal", "cross", "diagonal cross"};
const char* const kPenNames[] = {"solid", "----", "....", "_._.", "_.._..", "clear"};

template <size_t N>
int codeOf(const char* const (&names)[N], const std::string& name, int defaultCode)
{
    for (size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int>(i);
    return defaultCode;
}
}  // namespace

std::string StripDigits(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!isDigit(c))
            out.push_back(c);
    return out;
}

std::optional<int> TrailingNumber(const std::string& text)
{
    size_t begin = text.size();
    while (begin > 0 && isDigit(text[begin - 1]))
        --begin;
    return digitValue(text, begin, text.size());
}

int LeadingNumber(const std::string& text)
{
    size_t end = 0;
    while (end < text.size() && isDigit(text[end]))
        ++end;
    return digitValue(text, 0, end).value_or(-1);
}

int LastIndexOf(const std::string& text, char c)
{
    const size_t p = text.rfind(c);
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

int FirstIndexOf(const std::string& text, char c)
{
    if (text.empty())
        return 1;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == c)
            return static_cast<int>(i) + 1;
    return static_cast<int>(text.size());
}

std::string ReplaceChar(const std::string& text, char c, const std::string& replacement)
{
    std::string out;
    out.reserve(text.size());
    for (char x : text) {
        if (x == c)
            out += replacement;
        else
            out.push_back(x);
    }
    return out;
}

int BrushStyleCode(const std::string& name, int defaultCode) { return codeOf(kBrushNames, name, defaultCode); }
int PenStyleCode(const std::string& name, int defaultCode) { return codeOf(kPenNames, name, defaultCode); }
const char* const* BrushStyleNames() { return kBrushNames; }
const char* const* PenStyleNames() { return kPenNames; }

bool FixLineEnds(const std::string& fileName)
{
    std::FILE* in = std::fopen(fileName.c_str(), "rb");
    if (!in)
        return false;
    std::string text;
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    const bool readFailed = std::ferror(in);
    std::fclose(in);
    if (readFailed)
        return false;

    // Only a line end other than CR LF calls for a rewrite.
    bool foreignLineEnd = false;
    for (size_t i = 0; i < text.size() && !foreignLineEnd; ++i) {
        if (text[i] == '\n')
            foreignLineEnd = true;
        else if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            else
                foreignLineEnd = true;
        }
    }
    ProcessMessages();
    if (!foreignLineEnd)
        return true;

    AtomicTextFile out(fileName);
    for (const std::string& line : SplitTextLines(text))
        out.writeLine(line);
    const bool ok = out.commit();
    ProcessMessages();
    return ok;
}

size_t LinkLineShift(const std::string& line)
{
    // " Seq. " begins in column 12 after "Link", a number right-aligned in 5 and the marker.
    constexpr size_t usual = 11;
    const size_t seq = line.find(" Seq. ", 9);
    return seq != std::string::npos && seq > usual ? seq - usual : 0;
}
