#pragma once
// Small text routines shared by the file readers and the style dialogs. Positions are 1-based.
#include <optional>
#include <string>

// The text without the characters "0" to "9".
std::string StripDigits(const std::string& text);

// The value of the run of digits at the end of the text. Empty when the text does not end in a
// digit or the number does not fit in 32 bits (callers show their own message).
std::optional<int> TrailingNumber(const std::string& text);

// The value of the run of digits at the start of the text; -1 when the text is empty, does not
// start with a digit, or the number does not fit in 32 bits.
int LeadingNumber(const std::string& text);

// Position of the last occurrence of `c`; 0 when it does not occur.
int LastIndexOf(const std::string& text, char c);

// Position of the first occurrence of `c` among positions 1 to length-1; the length of the
// text when `c` stands only at the end or not at all; 1 for an empty text.
int FirstIndexOf(const std::string& text, char c);

// The text with every `c` replaced by `replacement`.
std::string ReplaceChar(const std::string& text, char c, const std::string& replacement);

// Fill style codes: "solid" 0, "clear" 1, "horizontal" 2, "vertical" 3, "forward diagonal" 4,
// "backward diagonal" 5, "cross" 6, "diagonal cross" 7 (exact, case-sensitive names);
// `defaultCode` for any other name.
int BrushStyleCode(const std::string& name, int defaultCode);

// Line style codes: "solid" 0, "----" 1, "...." 2, "_._." 3, "_.._.." 4, "clear" 5;
// `defaultCode` for any other name.
int PenStyleCode(const std::string& name, int defaultCode);

// The names in code order (index = code), for filling the style dialogs' combo boxes.
const char* const* BrushStyleNames();   // 8 names
const char* const* PenStyleNames();     // 6 names

// Rewrites a text file whose lines end in LF alone or CR alone so that every line ends in
// CR LF; a file that already uses CR LF throughout is not touched. The new content is written
// to a uniquely named temporary file next to the input and renamed over it, so the input is
// never lost. Returns false (input unchanged) when the file cannot be read or rewritten.
// No reader calls it: the text readers split every kind of line end in memory, and reading a
// file must never change it (a diagram rewritten on opening, even when its reading then fails,
// or a log rewritten while the sub-program still appends to it).
bool FixLineEnds(const std::string& fileName);

// How far the fields of a result file's "Link" line stand right of their columns: a link
// number of more than five digits ("Link123456 0 Seq. ...") moves the rest of the line. Readers
// add it to every column they read after the number (0 for the usual lines).
size_t LinkLineShift(const std::string& line);
