#include "calc/ResultFile.h"

#include <unordered_map>

#include "calc/ParallelWork.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

const char* const ResultFileSavedMessage =
    "File saved successfully. You may proceed to the Draw Network menu to draw your *.out file.";

namespace {

// A value right-aligned in `width` (a longer value is written whole, shifting the columns).
std::string Right(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string Right(int64_t value, size_t width) { return Right(IntToStr(value), width); }
std::string Left(const std::string& text, size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

const std::string Asterisks(50, '*');

bool IsPurine(char c) { return c == 'A' || c == 'G'; }
bool IsPyrimidine(char c) { return c == 'C' || c == 'T'; }

// The two characters that follow a character number in a mutation entry.
std::string MutationSuffix(const ResultFileContent& content, char first, char second)
{
    if (content.Kind == ResultFileKind::ReducedMedian || content.BinaryData)
        return "  ";
    if (content.AminoData)
        return std::string{first, second};
    const bool transversion =
        (IsPurine(first) && IsPyrimidine(second)) || (IsPyrimidine(first) && IsPurine(second));
    return transversion ? " b" : " a";
}

std::string LinkLine(const ResultFileContent& content, size_t number, const NetworkLink& link)
{
    const Trdf_DataSet& data = *content.Data;
    std::string line = "Link" + Right(static_cast<int64_t>(number), 5);
    line += link.Status < 10 ? std::string{' ', static_cast<char>('0' + link.Status)} : std::string(" a");
    line += " Seq. " + Right(ResultFileNodeKey(data, link.From), 6);
    line += " with Seq. " + Right(ResultFileNodeKey(data, link.To), 6);
    line += ", mutations at ";
    std::string fromRow, toRow;
    if (content.Rows) {
        (*content.Rows)(link.From, fromRow);
        (*content.Rows)(link.To, toRow);
    }
    const std::string& a = content.Rows ? fromRow : data.Sequence(link.From).States;
    const std::string& b = content.Rows ? toRow : data.Sequence(link.To).States;
    for (int c = 1; c <= data.CharacterCount(); ++c) {
        if (!data.Character(c).Active)
            continue;
        const char sa = a[static_cast<size_t>(c - 1)];
        const char sb = b[static_cast<size_t>(c - 1)];
        if (sa != sb)
            line += Left(IntToStr(c), 6) + MutationSuffix(content, sa, sb) + " ";
    }
    return line;
}

void AddHeader(const ResultFileContent& content, std::vector<std::string>& out)
{
    const bool mj = content.Kind == ResultFileKind::MedianJoining;
    const std::string parameter = mj ? "Epsilon=" + IntToStr(content.Epsilon)
                                     : "reduction threshold=" + FormatReal23(content.ReductionThreshold);
    out.push_back("Results of file " + content.DataFileName + " with " + parameter);
    if (mj)
        out.push_back(std::string("Criterion for generated median vectors :") +
                      (content.GreedyFHP ? " Foulds, Hendy, Penny (1979). " : " Connection cost."));
    if (content.FrequencyCriterion)
        out.push_back("F2Criterion: Frequency>=2");
    if (content.Data->SpecialFileType != ' ')
        out.push_back(std::string("SpecialFileType: ") + content.Data->SpecialFileType);
    if (mj && !content.BinaryData && !content.AminoData)
        out.push_back("with weighting transversions/transitions: " + IntToStr(content.TransversionWeight) +
                      "/" + IntToStr(content.TransitionWeight));
    out.emplace_back();
}

void AddEquivalentTaxa(const ResultFileContent& content, std::vector<std::string>& out)
{
    const Trdf_DataSet& data = *content.Data;
    const bool mj = content.Kind == ResultFileKind::MedianJoining;
    if (mj) {
        out.push_back("Equivalent taxa : ");
        out.emplace_back();
    }
    // Members of each group in taxon order; a group is written whole where its first member is.
    std::unordered_map<int32_t, std::vector<int>> groups;
    for (int j = 1; j <= data.SequenceCount(); ++j)
        if (data.Sequence(j).EqualTo != 0)
            groups[data.Sequence(j).EqualTo].push_back(j);
    bool any = false;
    for (int j = 1; j <= data.SequenceCount(); ++j) {
        const int32_t group = data.Sequence(j).EqualTo;
        if (group == 0)
            continue;
        auto it = groups.find(group);
        if (it == groups.end() || it->second.front() != j)
            continue;
        if (!mj && !any) {
            out.push_back("Equivalent taxa : ");
            out.emplace_back();
        }
        any = true;
        for (int member : it->second)
            out.push_back("Tax. " + Right(group, 6) + " with tax. " + Right(member, 6));
    }
    out.emplace_back();
}

std::string OtherInformation(const std::string& key, char separator, const Trdf_Sequence& taxon)
{
    std::string line = "Other information of taxon;" + Right(key, 6) + separator;
    line += "Phenotype;" + taxon.Info[0] + ";";
    line += "Geography;" + taxon.Info[1] + ";";
    line += "Lineage;" + taxon.Info[2] + ";";
    for (int k = 1; k <= 3; ++k)
        line += "Group" + IntToStr(k) + ";" + taxon.Info[static_cast<size_t>(2 + k)] + ";";
    return line;
}

}  // namespace

std::string ResultFileNodeKey(const Trdf_DataSet& data, int taxon)
{
    const std::string& name = data.Sequence(taxon).Name;
    const bool median = name.size() >= 2 && (name[0] == 'm' || name[0] == 'M') && (name[1] == 'v' || name[1] == 'V');
    return median ? name : IntToStr(taxon);
}

std::vector<std::string> ResultFileLines(const ResultFileContent& content)
{
    const Trdf_DataSet& data = *content.Data;
    const bool mj = content.Kind == ResultFileKind::MedianJoining;
    const std::vector<Trdf_Sequence> noTaxa;
    const std::vector<Trdf_Sequence>& removed = mj && content.RemovedTaxa ? *content.RemovedTaxa : noTaxa;
    const int n = data.SequenceCount();
    std::vector<std::string> out;

    AddHeader(content, out);
    AddEquivalentTaxa(content, out);

    if (content.Links && !content.Links->empty()) {
        out.push_back("Final links : ");
        out.emplace_back();
        // Each line compares its two taxa at every character: 100,000 links of genomes of 29,000
        // bases are worth the threads.
        const std::vector<NetworkLink>& links = *content.Links;
        const size_t first = out.size();
        out.resize(first + links.size());
        ParallelPieces(links.size(), 512, [&](size_t begin, size_t end, unsigned) {
            for (size_t k = begin; k < end; ++k)
                out[first + k] = LinkLine(content, k + 1, links[k]);
        });
    }
    out.push_back(Asterisks);

    const size_t frequencyWidth = mj ? 4 : 3;
    for (int i = 1; i <= n; ++i)
        out.push_back("Frequ. of taxon   " + Right(ResultFileNodeKey(data, i), 6) + " : " +
                      Right(data.Sequence(i).Frequency, frequencyWidth));
    for (size_t r = 0; r < removed.size(); ++r)
        out.push_back("Frequ. of taxon   " + Right(static_cast<int64_t>(n) + static_cast<int64_t>(r) + 1, 6) +
                      " : " + Right(removed[r].Frequency, frequencyWidth));
    out.push_back(Asterisks);

    for (int c = 1; c <= data.CharacterCount(); ++c) {
        const Trdf_Character& character = data.Character(c);
        if (mj)
            out.push_back("Weight of character " + Left(IntToStr(c), 6) + " : " + Right(character.Weight, 3));
        else if (character.Active)
            out.push_back("Weight of character " + Right(c, 6) + " : " + Right(character.Weight, 3));
    }
    out.push_back(Asterisks);

    for (int c = 1; c <= data.CharacterCount(); ++c)
        out.push_back("Mapping of character;" + Right(c, 6) + ";" + data.Character(c).Name);
    for (int i = 1; i <= n; ++i) {
        const std::string key = ResultFileNodeKey(data, i);
        out.push_back("Mapping of taxon;" + Right(key, 6) + ";" + data.Sequence(i).Name);
        out.push_back(OtherInformation(key, ';', data.Sequence(i)));
    }
    // The colon after the key keeps the drawing module from matching these lines to a node.
    for (size_t r = 0; r < removed.size(); ++r) {
        const std::string key = IntToStr(static_cast<int64_t>(n) + static_cast<int64_t>(r) + 1);
        out.push_back("Mapping of taxon;" + Right(key, 6) + ":" + removed[r].Name);
        out.push_back(OtherInformation(key, ':', removed[r]));
    }
    return out;
}

bool WriteResultFile(const std::string& fileName, const ResultFileContent& content)
{
    AtomicTextFile file(fileName);
    if (file.isOpen()) {
        for (const auto& line : ResultFileLines(content))
            file.writeLine(line);
        if (file.commit())
            return true;
    }
    std::string reason = file.error();
    ShowMessage("The result file " + fileName + " could not be written" + (reason.empty() ? "." : ": " + reason));
    return false;
}

std::string ResultFileNameFor(const std::string& dataFileName)
{
    std::string name = dataFileName.size() >= 3 ? dataFileName.substr(0, dataFileName.size() - 3) + "out"
                                                 : dataFileName + "out";
    ForceExtension("out", name);
    return name;
}
