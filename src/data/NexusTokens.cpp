/*
 * Cuts the lines into tokens in one pass from left to right, each tagged with its 1-based line. A
 * comment depth carried from line to line decides first, so inside a comment quotes and
 * punctuation mean nothing; outside, the character at p selects blank, punctuation, quoted word or
 * plain word. New tokens are appended to what the caller's list holds, and those found before a
 * fault stay in it.
 */
#include "data/NexusTokens.h"

#include <cctype>

NexusTokenResult TokenizeNexus(const std::vector<std::string>& lines, const NexusTokenRules& rules,
                               std::vector<NexusToken>& tokens)
{
    auto isSpace = [&](char c) {
        return rules.anyWhiteSpace ? std::isspace(static_cast<unsigned char>(c)) != 0 : c == ' ' || c == '\t';
    };
    auto endsWord = [&](char c) {
        return isSpace(c) || c == '[' || rules.punctuation.find(c) != std::string::npos ||
               rules.quotes.find(c) != std::string::npos;
    };
    int commentDepth = 0;
    size_t commentLine = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& s = lines[l];
        const size_t line = l + 1;
        size_t p = 0;
        while (p < s.size()) {
            const char c = s[p];
            if (commentDepth > 0) {
                if (c == '[')
                    ++commentDepth;
                else if (c == ']')
                    --commentDepth;
                ++p;
            } else if (c == '[') {
                commentDepth = 1;
                commentLine = line;
                ++p;
            } else if (isSpace(c)) {
                ++p;
            } else if (rules.punctuation.find(c) != std::string::npos) {
                tokens.push_back({std::string(1, c), line, false});
                ++p;
            } else if (rules.quotes.find(c) != std::string::npos) {
                NexusToken quoted{std::string(), line, true};
                for (++p;; ++p) {
                    if (p >= s.size())
                        return {NexusTokenFault::OpenQuote, line};
                    if (s[p] == c) {
                        // In 'a''b' the first inner quote is followed by another, so one is stored
                        // and both are passed: the token is a'b. A single one ends the word.
                        if (p + 1 < s.size() && s[p + 1] == c) {
                            quoted.text.push_back(c);
                            ++p;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    quoted.text.push_back(s[p]);
                }
                tokens.push_back(std::move(quoted));
            } else {
                // The branches above have ruled out each character that ends a word, so at least
                // one character is taken here and p moves on.
                NexusToken word{std::string(), line, false};
                while (p < s.size() && !endsWord(s[p]))
                    word.text.push_back(s[p++]);
                tokens.push_back(std::move(word));
            }
        }
    }
    if (commentDepth > 0)
        return {NexusTokenFault::OpenComment, commentLine};
    return {};
}
