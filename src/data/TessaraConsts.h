#pragma once
// Limits of the character data sets, shared by the reader, the editing operations and the
// calculations that add taxa.
#include <cstddef>
#include <cstdint>

constexpr int MaxTaxaRead = 30000;            // taxa read from a file or inserted by the user
// Distinct sequences of a FASTA alignment that the minimum spanning network reads beyond a
// data file's limit (every key of its result file still fits six digits).
constexpr size_t MaxTaxaOfLargeAlignment = 999999;
constexpr int MaxTaxaWithGenerated = 40000;   // room for median vectors ("mv") and star centres ("sco")
constexpr int MaxFixedColumnCharacters = 5000;
// Size limits of the data-file readers, so that /dev/zero, an endless pipe or a file of
// another kind is refused with a message instead of filling the memory. A data file of the
// current layout defines at most DataFileCharacterLimit characters (a million variable columns
// of a whole-genome alignment fit ten times over); its lines and its whole size are bounded by
// what MaxTaxaRead taxa of the characters it defines can take.
constexpr size_t DataFileCharacterLimit = 10000000;
// One sequence of a streamed alignment (FASTA): the longest chromosomes of most genomes.
constexpr size_t SequenceLengthLimit = 1000000000;
// Alignments read whole (PHYLIP, NEXUS), counting 32 bytes of memory per line as well, and the
// small STR and torso formats (.tor, .ych).
constexpr uint64_t AlignmentFileByteLimit = uint64_t{2} << 30;
constexpr uint64_t SmallFormatByteLimit = uint64_t{256} << 20;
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
