// Nexus files read by tokens, for what the line-per-taxon reader cannot do: interleaved
// matrices, match characters, other symbols for missing data and gaps, names in quotes.
#include <cctype>
#include <map>
#include <optional>

#include "data/NexusTokens.h"
#include "data/NumberFormat.h"
#include "data/TranslationSupport.h"

namespace translation {

namespace {

using Token = NexusToken;

// True for an unquoted word that is `word` in any letter case (`word` in capitals).
bool upper(const Token& token, const char* word)
{
    // A word in quotes is data even if it spells a keyword, so 'matrix' in quotes does not start
    // the matrix.
    if (token.quoted)
        return false;
    std::string u = token.text;
    for (char& c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u == word;
}

std::string count(size_t n) { return IntToStr(static_cast<int64_t>(n)); }

// Words, quoted words ('...' or "...") and the single-character tokens ";" and "="; comments in
// brackets (nested ones too) separate tokens and are dropped.
bool tokenize(const std::vector<std::string>& lines, std::vector<Token>& tokens, std::string& error)
{
    // Only ";" and "=" stand alone and only blanks and tabs part words, so "ntax=4;" becomes four
    // tokens. The fault carries the line where the open quote or comment began, which the message
    // names.
    const NexusTokenResult result = TokenizeNexus(lines, {";=", "'\"", false}, tokens);
    switch (result.fault) {
    case NexusTokenFault::None: return true;
    case NexusTokenFault::OpenQuote:
        error = LineError(result.line, "the quoted text that begins here does not end in this line.");
        return false;
    case NexusTokenFault::OpenComment:
        error = LineError(result.line, "the comment in brackets that begins here does not end.");
        return false;
    }
    return false;
}

// Symbols the matrix uses, replaced by what FORMAT declares. They are held in capitals because the
// matrix characters are capitalised before they are compared; a match of '\0' means that no match
// character was declared.
struct Format {
    char missing = '?', gap = '-', match = '\0';
    bool interleave = false;
};

// The value after "=" of an option at tokens[i] (i at the option's name); empty when none.
std::optional<Token> optionValue(const std::vector<Token>& t, size_t& i)
{
    // i moves only when a value is found, and then rests on the value, so the caller's loop steps
    // past it. In "NTAX = 4" i goes from the name to the 4.
    if (i + 2 < t.size() && t[i + 1].text == "=" && !t[i + 1].quoted) {
        i += 2;
        return t[i];
    }
    return std::nullopt;
}

bool readNumber(const Token& value, const char* name, size_t& target, std::string& error)
{
    // Zero and negative numbers are refused along with unreadable ones, which lets the caller take
    // 0 to mean that the number was not given.
    const auto n = ParseInt(value.text);
    if (!n || *n <= 0) {
        std::string shown = std::string(name) + "=" + value.text;
        for (char& c : shown)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        error = "The number in \"" + shown + "\" cannot be read. Please correct the NEXUS header and try again.";
        return false;
    }
    target = static_cast<size_t>(*n);
    return true;
}

char upperChar(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

// Works in two stages over one index: the header loop collects the dimensions and symbols up to
// MATRIX, then the second loop fills result. On false, error holds the message and result may be
// partly filled, so it must not be used then.
bool ReadNexusMatrix(const std::vector<std::string>& lines, std::vector<Taxon>& result, size_t& characters,
                     std::string& error)
{
    std::vector<Token> t;
    if (!tokenize(lines, t, error))
        return false;
    size_t taxa = 0;
    characters = 0;
    Format format;
    size_t i = 0;
    bool matrix = false;
    for (; i < t.size() && !matrix; ++i) {
        if (upper(t[i], "DIMENSIONS")) {
            // taxa and characters live outside this loop, so NTAX and NCHAR may come from separate
            // DIMENSIONS commands; a later value replaces an earlier one.
            for (++i; i < t.size() && t[i].text != ";"; ++i) {
                const bool ntax = upper(t[i], "NTAX"), nchar = upper(t[i], "NCHAR");
                if (!ntax && !nchar)
                    continue;
                const auto value = optionValue(t, i);
                if (value && !readNumber(*value, ntax ? "NTAX" : "NCHAR", ntax ? taxa : characters, error))
                    return false;
            }
        } else if (upper(t[i], "FORMAT")) {
            for (++i; i < t.size() && t[i].text != ";"; ++i) {
                const Token& option = t[i];
                if (upper(option, "INTERLEAVE")) {
                    // INTERLEAVE may stand alone or take a value, so the value is looked up with a
                    // copy of the index, and i follows only when the word is one of the four known
                    // answers.
                    size_t j = i;
                    const auto value = optionValue(t, j);
                    if (value && (upper(*value, "NO") || upper(*value, "FALSE")))
                        i = j;
                    else {
                        format.interleave = true;
                        if (value && (upper(*value, "YES") || upper(*value, "TRUE")))
                            i = j;
                    }
                    continue;
                }
                const auto value = optionValue(t, i);
                if (!value)
                    continue;
                char* symbol = upper(option, "MISSING") ? &format.missing
                               : upper(option, "GAP")   ? &format.gap
                               : upper(option, "MATCHCHAR") ? &format.match
                                                           : nullptr;
                // An option such as DATATYPE=DNA ends here; i is already on its value, so the
                // value is not taken for an option name.
                if (!symbol)
                    continue;
                if (value->text.size() != 1) {
                    error = LineError(value->line, "the symbol of " + option.text + " must be one character.");
                    return false;
                }
                *symbol = upperChar(value->text[0]);
            }
        } else if (upper(t[i], "MATRIX")) {
            matrix = true;
            // Leaving at once keeps i on the word MATRIX. Another ++i of this loop would put it on
            // the first name, which the ++i of the matrix loop would then skip.
            break;
        } else if (upper(t[i], "TRANSPOSE")) {
            error = LineError(t[i].line, "transposed matrices cannot be read.");
            return false;
        }
    }
    if (!matrix) {
        error = "The specified file is not in the required NEXUS format.";
        return false;
    }
    if (!taxa || !characters) {
        error = "The NEXUS header does not give the number of taxa (NTAX) and the number of characters (NCHAR). "
                "Please correct the file and try again.";
        return false;
    }

    result.clear();
    // Holds indexes into result rather than pointers, since push_back may move the taxa; current
    // is a pointer and is therefore set anew after each push_back.
    std::map<std::string, size_t> known;
    Taxon* current = nullptr;
    size_t lastLine = t[i].line;
    bool ended = false;
    for (++i; i < t.size(); ++i) {
        const Token& token = t[i];
        lastLine = token.line;
        if (token.text == ";" && !token.quoted) {
            ended = true;
            break;
        }
        // A name: in an interleaved matrix the first token of a line, else the token after a
        // complete sequence.
        const bool name = !current || (format.interleave ? token.line != t[i - 1].line
                                                         : current->states.size() >= characters);
        // With NCHAR=8 and no interleaving, "a ACGT ACGT b" gives a two pieces of four, and b is a
        // name as the eight are reached. When interleaved, a line has to begin with its taxon's
        // name, in later blocks too.
        if (name) {
            const auto it = known.find(token.text);
            if (it != known.end() && format.interleave) {
                current = &result[it->second];
                continue;
            }
            if (it != known.end() || result.size() == taxa) {
                error = LineError(token.line, it != known.end()
                                                  ? "the taxon \"" + token.text + "\" appears twice."
                                                  : "\"" + token.text + "\" is not one of the " + count(taxa) +
                                                        " taxa of the first block.");
                return false;
            }
            known[token.text] = result.size();
            result.push_back({token.text, std::string()});
            current = &result.back();
            continue;
        }
        for (char c : token.text) {
            const char u = upperChar(c);
            const size_t column = current->states.size();
            char state = u;
            if (u == '{' || u == '(') {
                error = LineError(token.line, "sets of states in braces or parentheses cannot be read.");
                return false;
            }
            // Declared symbols are tested before the ordinary states and so win over them: with
            // MISSING=N an N is stored as "?". Missing data and gaps are stored as "?" and "-"
            // whatever symbols the file declares.
            if (u == format.missing)
                state = '?';
            else if (u == format.gap)
                state = '-';
            else if (format.match && u == format.match) {
                // The first taxon has to be ahead at this column. With "ACGT" first and "." as the
                // match character, "..A." becomes "ACAT"; a dot in the first taxon itself has
                // nothing to copy.
                if (current == &result.front() || column >= result.front().states.size()) {
                    error = LineError(token.line, "the match character " + ShownCharacter(c) +
                                                      " has no state of the first taxon to stand for.");
                    return false;
                }
                state = result.front().states[column];
            } else if (!IsStateSymbol(u)) {
                error = LineError(token.line, ShownCharacter(c) + " in the sequence \"" + current->name +
                                                  "\" is not a state.");
                return false;
            }
            if (column >= characters) {
                error = LineError(token.line, "the sequence \"" + current->name + "\" has more than " +
                                                  count(characters) + " states.");
                return false;
            }
            current->states.push_back(state);
        }
    }
    if (!ended) {
        error = LineError(lastLine, "the matrix does not end with \";\".");
        return false;
    }
    if (result.size() < taxa) {
        error = LineError(lastLine, "the matrix ends after " + count(result.size()) + " of the " + count(taxa) +
                                        " taxa.");
        return false;
    }
    // Without interleaving only the last taxon can be short, since a new name is accepted only
    // after a full sequence; an interleaved matrix can leave any taxon short.
    for (const Taxon& taxon : result)
        if (taxon.states.size() != characters) {
            error = LineError(lastLine, "the matrix ends, but the sequence \"" + taxon.name + "\" has " +
                                            count(taxon.states.size()) + " of the " + count(characters) +
                                            " states.");
            return false;
        }
    return true;
}

}  // namespace translation
