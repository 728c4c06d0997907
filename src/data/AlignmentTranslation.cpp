// What the readers of aligned sequences share once a file is read: names that fit the rdf file
// and stay unique, upper-case states, and the messages that name a line.
#include <cctype>
#include <set>

#include "data/NumberFormat.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

namespace translation {

namespace {

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::vector<Rename> ShortenNamesUniquely(std::vector<std::string>& names, size_t width)
{
    std::vector<std::string> wanted = names;
    for (std::string& name : wanted)
        for (char& c : name)
            if (c == ' ' || c == '\t')
                c = '_';

    std::set<std::string> taken;  // upper case
    std::vector<bool> settled(names.size(), false);
    for (size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i].size() <= width && taken.insert(upperCase(wanted[i])).second)
            settled[i] = true;

    for (size_t i = 0; i < wanted.size(); ++i) {
        if (settled[i])
            continue;
        std::string candidate = wanted[i].substr(0, width);
        for (int64_t number = 2; taken.count(upperCase(candidate)); ++number) {
            const std::string suffix = IntToStr(number);
            candidate = wanted[i].substr(0, width > suffix.size() ? width - suffix.size() : 0) + suffix;
        }
        taken.insert(upperCase(candidate));
        wanted[i] = candidate;
    }

    std::vector<Rename> renames;
    for (size_t i = 0; i < names.size(); ++i)
        if (wanted[i] != names[i]) {
            renames.push_back({names[i], wanted[i]});
            names[i] = wanted[i];
        }
    return renames;
}

std::string RenameMessage(const std::vector<Rename>& renames, size_t width)
{
    if (renames.empty())
        return std::string();
    std::string text = "Taxon names of the rdf file hold at most " + IntToStr(static_cast<int64_t>(width)) +
                       " characters and must differ; these names were changed: ";
    for (size_t i = 0; i < renames.size(); ++i)
        text += (i ? ", " : "") + renames[i].from + " -> " + renames[i].to;
    return text + ".";
}

bool WriteAlignment(std::vector<Taxon> taxa, size_t characters, bool binary, bool limitMultistateMessages,
                    const std::string& output)
{
    std::vector<std::string> names;
    for (const Taxon& t : taxa)
        names.push_back(t.name);
    const std::vector<Rename> renames = ShortenNamesUniquely(names, kFixedColumnNameWidth);
    for (size_t i = 0; i < taxa.size(); ++i) {
        taxa[i].name = names[i];
        // The rdf reader upper-cases fixed-column states; doing it first keeps a column of "a"
        // and "A" from counting as variable.
        taxa[i].states = upperCase(taxa[i].states);
    }
    if (!renames.empty())
        ShowMessage(RenameMessage(renames, kFixedColumnNameWidth));
    return WriteVariableColumns(taxa, characters, binary, limitMultistateMessages, output);
}

bool IsProteinAlignment(const std::vector<Taxon>& taxa)
{
    static const std::string nucleotideCodes = "ACGTURYKMSWBDHVN";
    for (const Taxon& t : taxa)
        for (char c : t.states)
            if (std::isalpha(static_cast<unsigned char>(c)) &&
                nucleotideCodes.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) ==
                    std::string::npos)
                return true;
    return false;
}

std::string ChooseOutput(std::vector<Taxon>& taxa, bool binary, const std::string& input, const std::string& output,
                         std::string* chosen)
{
    const bool amino = !binary && IsProteinAlignment(taxa);
    if (amino)
        for (Taxon& t : taxa)
            for (char& c : t.states)
                if (c == '?' || c == '.')
                    c = 'X';
    const std::string name = amino && output.empty() ? AmiNameFor(input) : OutputName(input, output);
    if (chosen)
        *chosen = name;
    return name;
}

bool IsStateSymbol(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '?' || c == '0' || c == '1';
}

std::string LineError(size_t line, const std::string& problem)
{
    return "Error in line " + IntToStr(static_cast<int64_t>(line)) + ": " + problem;
}

std::string ShownCharacter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 32 && u < 127)
        return std::string("\"") + c + "\"";
    static const char* const digits = "0123456789ABCDEF";
    return std::string("the character of code ") + digits[u >> 4] + digits[u & 15] + "h";
}

}  // namespace translation
