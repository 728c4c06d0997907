#include "editors/StrDataSet.h"

#include "data/NumberFormat.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "platform/Platform.h"

namespace {

std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t p = line.find(separator, start);
        fields.push_back(line.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos)
            return fields;
        start = p + 1;
    }
}

std::string cut(const std::string& text, size_t length) { return text.size() > length ? text.substr(0, length) : text; }

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string locusName(const std::string& field)
{
    std::string name;
    for (char c : field)
        if ((isLetterOrDigit(c) || c == '_' || c == ' ') && name.size() < LocusNameReadLength)
            name.push_back(c);
    return name;
}

// The repeat number of a field: its "-" and digits (at most three). A field without a number
// between 0 and 99 (e.g. "?", "-1") is read as undetermined, which is what such an entry means.
uint8_t repeatNumber(const std::string& field)
{
    std::string kept;
    for (char c : field)
        if ((c == '-' || (c >= '0' && c <= '9')) && kept.size() < 3)
            kept.push_back(c);
    const auto value = ParseInt(kept);
    if (!value || *value < 0 || *value > MaxRepeats)
        return UndeterminedRepeats;
    return static_cast<uint8_t>(*value);
}

}  // namespace

bool ReadYchFile(const std::string& fileName, TDataSet& data)
{
    data = TDataSet();
    std::vector<std::string> lines;
    std::string error;
    if (!ReadTextLines(fileName, lines, &error, SmallFormatByteLimit, 32)) {
        ShowMessage("The file cannot be read: " + error);
        return false;
    }
    auto fail = [&data](const std::string& message) {
        ShowMessage(message);
        data = TDataSet();
        return false;
    };
    if (lines.size() < 3 || (!lines[0].empty() && lines[0][0] == ' '))
        return fail("The loci names are not given in the required format.");

    for (const std::string& field : split(lines[0], ',')) {
        TLocus locus;
        locus.Name = locusName(field);
        data.Loci.push_back(locus);
    }
    const std::vector<std::string> weights = split(lines[1], ',');
    for (size_t m = 0; m < data.Loci.size() && m < weights.size(); ++m) {
        const auto w = ParseInt(weights[m]);
        if (w && *w >= MinWeight && *w <= MaxWeight)
            data.Loci[m].Weight = static_cast<uint8_t>(*w);
        else if (m + 1 < weights.size())
            ShowMessage("The data file contains an error concerning the weight of character number " +
                        data.Loci[m].Name + " The weight has been set to 10.");
    }

    int group = 1;
    for (size_t i = 3; i + 3 <= lines.size(); i += 3) {
        ++group;
        const std::string& nameLine = lines[i];
        if (!nameLine.empty() && nameLine[0] == ' ')
            return fail("The data file is not in the required format.");
        TGridSequence taxon;
        const std::vector<std::string> parts = split(nameLine, ';');
        taxon.Name = cut(parts[0], TaxonNameLength);
        for (size_t k = 0; k < InfoColumnCount && k + 1 < parts.size(); ++k)
            taxon.Info[k] = cut(parts[k + 1], InfoTextLength);

        const std::vector<std::string> fields = split(lines[i + 1], ',');
        if (fields.size() != data.Loci.size())
            return fail("The number of loci entered at taxon " + IntToStr(group) +
                        " does not agree with the number of loci specified in the first line of the file. Please "
                        "correct the data file and then retry.");
        taxon.Repeats.reserve(fields.size());
        for (const std::string& field : fields)
            taxon.Repeats.push_back(repeatNumber(field));

        const std::string& frequencyLine = lines[i + 2];
        if (!frequencyLine.empty()) {
            if (const auto f = ParseInt(frequencyLine))
                taxon.Frequency = *f;
            else
                ShowMessage("There is an error concerning the frequency of taxon number " + IntToStr(group) +
                            ". The frequency has now been set to one.");
        }
        data.Sequences.push_back(std::move(taxon));
    }
    if (data.Sequences.empty())
        return fail("The data file is not in the required format.");
    return true;
}

bool WriteYchFile(const std::string& fileName, const TDataSet& data)
{
    AtomicTextFile out(fileName);
    std::string names, weights;
    for (size_t m = 0; m < data.Loci.size(); ++m) {
        if (m > 0) {
            names += ",";
            weights += ",";
        }
        names += data.Loci[m].Name;
        weights += IntToStr(data.Loci[m].Weight);
    }
    out.writeLine(names);
    out.writeLine(weights);
    out.writeLine();
    std::string line;
    for (const TGridSequence& s : data.Sequences) {
        line = s.Name + ";";
        for (const std::string& info : s.Info)
            line += info + ";";
        out.writeLine(line);
        line.clear();
        for (size_t m = 0; m < s.Repeats.size(); ++m) {
            if (m > 0)
                line += ",";
            line += IntToStr(s.Repeats[m]);
        }
        out.writeLine(line);
        out.writeLine(IntToStr(s.Frequency));
    }
    if (out.commit())
        return true;
    ShowMessage("The file " + fileName + " cannot be written: " + out.error());
    return false;
}
