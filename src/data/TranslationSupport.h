#pragma once
// What the translators of foreign data files share.
#include <string>
#include <vector>

class AtomicTextFile;

namespace translation {
// Reads the input's lines (any line ends); shows a message and returns false when it cannot.
bool ReadInput(const std::string& fileName, std::vector<std::string>& lines);
// The output name: the given one, else RdfNameFor(input).
std::string OutputName(const std::string& input, const std::string& output);
// True when the output does not exist yet or the user agrees to replace it.
bool MayWrite(const std::string& output);
// Commits the file; shows a message and returns false when that fails.
bool Commit(AtomicTextFile& file, const std::string& output);
}  // namespace translation
