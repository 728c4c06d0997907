#pragma once
// Numeric rules of the program's file formats and displays, in one place:
// rounding half to even, truncating division, the "general" real format with n significant
// digits, the width-23 real format, and strict text-to-number conversion. All of it is
// independent of the process locale (the GUI sets one; files must not change with it).
#include <cstdint>
#include <optional>
#include <string>

// Round half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0.
int64_t RoundHalfEven(double value);

// Integer division truncating toward zero, as `div` does (C++ `/` already does this for int).
inline int64_t DivTrunc(int64_t a, int64_t b) { return a / b; }

// General real format with `precision` significant digits: the shortest form with at most
// that many significant digits, trailing zeros removed, a point only when needed; fixed
// notation when the integer part has at most `precision` digits and |value| >= 0.00001,
// otherwise scientific ("1.5E20", "1E-7"). 2.0 -> "2", 0.125 with 2 digits -> "0.13".
std::string FormatGeneral(double value, int precision);

// The default real-to-text conversion: general format with 15 significant digits.
std::string FloatToStr(double value);

// Fixed notation with `decimals` digits after the point (rounded half away from zero on the
// decimal digits, as the displays do): FormatFixed(2.5, 2) -> "2.50".
std::string FormatFixed(double value, int decimals);

// The default real format of width 23: sign (blank or "-"), one digit, ".", 14 digits,
// "E", exponent sign, 4 exponent digits. 2 -> " 2.00000000000000E+0000".
std::string FormatReal23(double value);

// Text to integer: optional leading blanks, optional sign, decimal digits (or "$"/"0x" hex),
// nothing after; must fit in 32 bits. std::nullopt on anything else.
std::optional<int32_t> ParseInt(const std::string& text);

// Text to real: optional leading and trailing blanks, optional sign, digits with an optional
// "." and exponent. std::nullopt on anything else (including an empty text).
std::optional<double> ParseFloat(const std::string& text);

// Integer to text (no grouping, "-" for negatives).
std::string IntToStr(int64_t value);
