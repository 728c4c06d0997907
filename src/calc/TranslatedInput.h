#pragma once
// The calculations open foreign data files through a translation into an rdf file next to
// the input: ".tor" and ".ych" always, ".phy", ".nex" and FASTA with or without binary recoding.
#include <string>

// The last three characters of a file name in upper case ("RDF", "PHY", ...).
std::string UpperCaseExtension(const std::string& fileName);

// Translates `fileName` when its extension is "TOR", "YCH", "PHY", "NEX" or a FASTA one and
// sets `rdfName` to the file to read from then on (the input itself for any other extension).
// False when a Phylip, Nexus or FASTA translation failed (its message has been shown): the opening ends there.
bool TranslateForeignInput(const std::string& fileName, bool binaryRecoding, std::string& rdfName);
