#pragma once
// Limits of the character data sets, shared by the reader, the editing operations and the
// calculations that add taxa.
#include <cstddef>

constexpr int MaxTaxaRead = 30000;            // taxa read from a file or inserted by the user
// Distinct sequences of a FASTA alignment that the minimum spanning network reads beyond a
// data file's limit (every key of its result file still fits six digits).
constexpr size_t MaxTaxaOfLargeAlignment = 999999;
constexpr int MaxTaxaWithGenerated = 40000;   // room for median vectors ("mv") and star centres ("sco")
constexpr int MaxFixedColumnCharacters = 5000;
constexpr int MinWeight = 0;
constexpr int MaxWeight = 99;
constexpr int DefaultWeight = 10;
constexpr int MinFrequency = 1;
constexpr int MaxFrequency = 9999;
constexpr int TaxonNameLength = 15;
constexpr int CharacterNameLength = 8;
constexpr int InfoTextLength = 50;
constexpr int InfoColumnCount = 6;
constexpr int MinTaxaForAnalysis = 3;
