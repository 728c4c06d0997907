#pragma once
// The FASTA translation as a whole-file procedure: every line read into memory, every record
// kept whole, identical sequences merged only after all are read. The streaming translation
// must write the same bytes and show the same messages.
#include <string>

bool WholeFileFastaTranslation(const std::string& input, bool binary, const std::string& output);
