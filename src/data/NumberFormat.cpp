/*
 * Turns numbers into text and text into numbers. FormatGeneral and FormatReal23 both lay out the
 * rounded digits and exponent that toDecimal supplies, while FormatFixed carries out the same kind
 * of digit rounding on a fixed-point string. The floating-point conversions rest on to_chars and
 * from_chars, which ignore the locale, so the decimal point stays ".". The parsers give an empty
 * optional for text they cannot read in full.
 */
#include "data/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

// Ties go to the even neighbour through an explicit test: 2.5 has floor 2, which is even, and
// gives 2; 3.5 has floor 3 and gives 4; -2.5 has floor -3 and gives -2. The value has to fit
// int64_t, as the cast does not check it.
int64_t RoundHalfEven(double value)
{
    const double r = std::nearbyint(value);  // default rounding mode: to nearest, ties to even
    const double f = std::floor(value);
    const double diff = value - f;
    if (diff == 0.5)
        return static_cast<int64_t>(std::fmod(f, 2.0) == 0.0 ? f : f + 1.0);
    return static_cast<int64_t>(r);
}

namespace {

// Decimal digits of |value| rounded half up to `digits` significant digits,
// with the decimal exponent of the first digit (value = 0.d1d2d3... x 10^(exponent+1)).
struct Decimal {
    std::string digits;  // exactly `count` digits, first one non-zero (unless value is 0)
    int exponent = 0;    // position of the first digit: 1.23 -> 0, 12.3 -> 1, 0.0123 -> -2
    bool negative = false;
};

Decimal toDecimal(double value, int count)
{
    Decimal d;
    d.negative = std::signbit(value) && value != 0.0;
    const double a = std::fabs(value);
    if (a == 0.0) {
        d.digits.assign(static_cast<size_t>(count), '0');
        return d;
    }
    // 17 significant digits identify the double; round that decimal string half up, which is
    // how the display rounds ties such as 0.125 -> 0.13.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 17);
    std::string s(buf, res.ptr);
    const size_t e = s.find('e');
    int exponent = std::atoi(s.c_str() + e + 1);
    std::string mant;
    for (size_t i = 0; i < e; ++i)
        if (s[i] != '.')
            mant.push_back(s[i]);
    if (static_cast<int>(mant.size()) > count) {
        const bool up = mant[static_cast<size_t>(count)] >= '5';
        mant.resize(static_cast<size_t>(count));
        if (up) {
            // The carry runs left through the nines. 9.996 to three digits starts as 999 with a 6
            // next, turns into 000, and then gets a leading 1 and loses its last 0: digits 100
            // with exponent 1, which is 10.0.
            int i = count - 1;
            while (i >= 0 && mant[static_cast<size_t>(i)] == '9') {
                mant[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i >= 0)
                ++mant[static_cast<size_t>(i)];
            else {
                mant.insert(mant.begin(), '1');
                mant.pop_back();
                ++exponent;
            }
        }
    } else {
        mant.append(static_cast<size_t>(count) - mant.size(), '0');
    }
    d.digits = mant;
    d.exponent = exponent;
    return d;
}

}  // namespace

std::string FormatGeneral(double value, int precision)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (precision < 1)
        precision = 1;
    // toDecimal has 18 digits to give, so a higher precision could only add zeros.
    if (precision > 18)
        precision = 18;
    if (value == 0.0)
        return "0";
    const Decimal d = toDecimal(value, precision);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = d.negative ? "-" : "";
    const int intDigits = d.exponent + 1;
    // Exponent form when the integer part needs more digits than were kept, so that no zeros stand
    // in for unknown digits: 1234567 at precision 3 gives 1.23E6. Tiny values use it as well,
    // while 0.0000123 still prints in full.
    if (intDigits > precision || std::fabs(value) < 0.00001) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        if (d.exponent < 0)
            out += '-';
        out += std::to_string(std::abs(d.exponent));
        return out;
    }
    if (intDigits <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-intDigits), '0');
        out += digits;
        return out;
    }
    // Trailing zeros were cut above and are put back left of the point: 1500 has the digits 15 and
    // intDigits 4, so two zeros follow.
    if (static_cast<int>(digits.size()) <= intDigits) {
        out += digits;
        out.append(static_cast<size_t>(intDigits) - digits.size(), '0');
        return out;
    }
    out += digits.substr(0, static_cast<size_t>(intDigits));
    out += '.';
    out += digits.substr(static_cast<size_t>(intDigits));
    return out;
}

// Fifteen digits hide binary noise: 0.1 + 0.2 prints as 0.3.
std::string FloatToStr(double value) { return FormatGeneral(value, 15); }

std::string FormatFixed(double value, int decimals)
{
    if (std::isnan(value) || std::isinf(value))
        return FormatGeneral(value, 15);
    if (decimals < 0)
        decimals = 0;
    const double a = std::fabs(value);
    // Work on the 17-digit decimal expansion so that ties round half up on the digits shown.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals + 3);
    std::string s(buf, res.ptr);
    const size_t point = s.find('.');
    std::string intPart = s.substr(0, point);
    std::string frac = point == std::string::npos ? std::string() : s.substr(point + 1);
    std::string all = intPart + frac.substr(0, static_cast<size_t>(decimals));
    const bool up = static_cast<size_t>(decimals) < frac.size() && frac[static_cast<size_t>(decimals)] >= '5';
    // All digits are rounded as one string, so a carry can cross the point: 9.996 with two
    // decimals is 999 with a 6 next and becomes 1000, read as 10.00 since the last two digits are
    // the decimals.
    if (up) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0 && all[static_cast<size_t>(i)] == '9') {
            all[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0)
            ++all[static_cast<size_t>(i)];
        else
            all.insert(all.begin(), '1');
    }
    const size_t intLen = all.size() - static_cast<size_t>(decimals);
    std::string out = all.substr(0, intLen);
    if (decimals > 0)
        out += "." + all.substr(intLen);
    bool zero = true;
    for (char c : all)
        if (c != '0')
            zero = false;
    // A negative value that rounds to nothing gets no sign: -0.001 with two decimals is 0.00.
    if (value < 0 && !zero)
        out.insert(out.begin(), '-');
    return out;
}

std::string FormatReal23(double value)
{
    // The parts add up to 23 characters: sign, digit, point, 14 digits, E, exponent sign and four
    // exponent digits. 1.5 gives a blank, 1.50000000000000 and E+0000.
    const Decimal d = toDecimal(value, 15);
    std::string out = d.negative ? "-" : " ";
    out += d.digits[0];
    out += '.';
    out += d.digits.substr(1);
    out += 'E';
    out += d.exponent < 0 ? '-' : '+';
    std::string e = std::to_string(std::abs(d.exponent));
    while (e.size() < 4)
        e.insert(e.begin(), '0');
    out += e;
    while (out.size() < 23)
        out.insert(out.begin(), ' ');
    return out;
}

std::optional<int32_t> ParseInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * base + digit;
        // Tested after each digit, so value stays far from the int64_t limit. 2147483648 passes
        // here because "-2147483648" is valid; without the minus the last range test refuses it.
        if (value > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > 2147483647LL || value < -2147483648LL)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<double> ParseFloat(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    if (b == e)
        return std::nullopt;
    // from_chars does not accept a leading plus, so it is passed over first.
    if (text[b] == '+')
        ++b;
    if (b == e)
        return std::nullopt;
    // Only plain decimal notation: no "inf", "nan" or hexadecimal forms.
    for (size_t i = b; i < e; ++i) {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    double value = 0;
    auto res = std::from_chars(text.data() + b, text.data() + e, value, std::chars_format::general);
    // The whole text has to be consumed: "1.5-2" passes the character test, but from_chars stops
    // at the minus. A number out of range, such as 1e999, is refused through ec.
    if (res.ec != std::errc() || res.ptr != text.data() + e)
        return std::nullopt;
    return value;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }
