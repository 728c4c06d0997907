#pragma once
// The words of a NEXUS file, for the readers that go through it by tokens (the matrix of an
// alignment, a TRAITS block). Each reader words its own messages and chooses which characters
// stand alone; the rules of comments and quotes are the format's and the same for all.
#include <string>
#include <vector>

struct NexusToken {
    std::string text;
    size_t line = 0;  // 1-based line where the token begins
    bool quoted = false;
};

struct NexusTokenRules {
    std::string punctuation;   // characters that are tokens of their own, such as ";" and "="
    std::string quotes;        // characters that open a quoted word, the same one closing it
    bool anyWhiteSpace = false;  // every white-space character parts words (else blank and tab only)
};

enum class NexusTokenFault { None, OpenQuote, OpenComment };

struct NexusTokenResult {
    NexusTokenFault fault = NexusTokenFault::None;
    size_t line = 0;  // where the quote or comment that does not end begins
};

// Splits `lines` into words, quoted words (doubling the quote inside stands for one; a quote
// must end in its line) and punctuation; comments in square brackets, nested ones too, part
// words and are dropped. Stops at the first fault.
NexusTokenResult TokenizeNexus(const std::vector<std::string>& lines, const NexusTokenRules& rules,
                               std::vector<NexusToken>& tokens);
