// Aligned FASTA translation into the fixed-column rdf layout, as for Phylip files: only the
// variable columns are kept.
#include <cctype>
#include <optional>

#include "data/NumberFormat.h"
#include "data/TranslationSupport.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

using translation::LineError;
using translation::Taxon;

bool IsFastaFileName(const std::string& fileName)
{
    const size_t separator = fileName.find_last_of("/\\");
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return false;
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "fas" || ext == "fasta" || ext == "fa";
}

namespace {

struct Record {
    Taxon taxon;
    size_t headerLine = 0;
    bool ended = false;  // a "*" closed the sequence
};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The records of the file, or the message that refuses it.
std::optional<std::vector<Record>> readRecords(const std::vector<std::string>& lines, std::string& error)
{
    std::vector<Record> records;
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string& line = lines[l];
        const size_t number = l + 1;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        if (line[first] == '>') {
            // The name is the first word of the header; a description may follow it.
            const size_t start = line.find_first_not_of(" \t", first + 1);
            const size_t end = start == std::string::npos ? start : line.find_first_of(" \t", start);
            if (start == std::string::npos) {
                error = LineError(number, "the sequence that begins here has no name.");
                return std::nullopt;
            }
            records.push_back({{line.substr(start, end == std::string::npos ? end : end - start), std::string()},
                               number, false});
            continue;
        }
        // Lines of the older FASTA convention that begin with ";" are comments.
        if (line[first] == ';')
            continue;
        if (records.empty()) {
            error = LineError(number, "a FASTA file begins with a line \">name\" before the first sequence.");
            return std::nullopt;
        }
        Record& r = records.back();
        for (size_t p = first; p < line.size(); ++p) {
            const char c = line[p];
            if (c == ' ' || c == '\t')
                continue;
            if (r.ended) {
                error = LineError(number, "the sequence " + quoted(r.taxon.name) +
                                              " goes on after the \"*\" that ends it.");
                return std::nullopt;
            }
            if (c == '*') {
                r.ended = true;
                continue;
            }
            if (!translation::IsStateSymbol(c)) {
                error = LineError(number, translation::ShownCharacter(c) + " in the sequence " +
                                              quoted(r.taxon.name) + " is not a state.");
                return std::nullopt;
            }
            r.taxon.states.push_back(c);
        }
    }
    return records;
}

}  // namespace

bool TranslateFasta(const std::string& inputFileName, bool binary, const std::string& outputFileName,
                    std::string* writtenFileName)
{
    const translation::CurrentInput current(inputFileName);
    std::vector<std::string> lines;
    if (!translation::ReadInput(inputFileName, lines))
        return false;
    ProcessMessages();
    std::string error;
    const auto records = readRecords(lines, error);
    if (!records) {
        ShowMessage(error);
        return false;
    }
    if (records->empty()) {
        ShowMessage("The specified file contains no data.");
        return false;
    }
    const size_t characters = records->front().taxon.states.size();
    for (const Record& r : *records) {
        if (r.taxon.states.empty()) {
            ShowMessage(LineError(r.headerLine, "the sequence " + quoted(r.taxon.name) + " holds no states."));
            return false;
        }
        if (r.taxon.states.size() != characters) {
            ShowMessage(LineError(r.headerLine, "the sequence " + quoted(r.taxon.name) + " has " +
                                                    IntToStr(static_cast<int64_t>(r.taxon.states.size())) +
                                                    " states, but the first sequence has " +
                                                    IntToStr(static_cast<int64_t>(characters)) +
                                                    ". The sequences of an alignment are equally long."));
            return false;
        }
    }
    std::vector<Taxon> taxa;
    for (const Record& r : *records)
        taxa.push_back(r.taxon);
    const std::string output = translation::ChooseOutput(taxa, binary, inputFileName, outputFileName, writtenFileName);
    return translation::WriteAlignment(std::move(taxa), characters, binary, true, output);
}
