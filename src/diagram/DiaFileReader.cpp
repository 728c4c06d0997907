// Reading an unformatted network diagram (.dia): fixed columns, positions already laid out.
#include <exception>
#include <stdexcept>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "diagram/Dia_File.h"
#include "diagram/FixedColumns.h"
#include "platform/Platform.h"

using namespace diagramfields;

namespace {

// Lines of the file; reading past the end gives empty lines, as the format's writer and
// reader always assumed (only the frequency section checks for the end).
class DiaLines {
public:
    explicit DiaLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
    bool atEnd() const { return next_ >= lines_.size(); }
    std::string next() { return atEnd() ? std::string() : lines_[next_++]; }
    // The next line, skipping one empty line before it.
    std::string nextAfterBlank()
    {
        std::string line = next();
        return line.empty() ? next() : line;
    }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

std::string trimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

TaxonType diaNode(const std::string& line)
{
    TaxonType t;
    t.Name = t.DisplayName = Columns(line, 1, 6);
    t.X = LeadingReal(Columns(line, 8, 6));
    t.Y = LeadingReal(Columns(line, 15, 6));
    t.NameHeight = 8;
    t.NameColor = ColorBlack;
    t.Pies.assign(1, Pie{std::string(), ColorBlue, 0, BrushSolid});
    t.LineWidth = 1;
    t.LineColor = ColorBlack;
    t.LineStyle = PenSolid;
    t.Active = true;
    return t;
}

// Reads the integers of a Steiner list, one per line; returns the line that ended the list
// (empty at the end of the file).
std::string readIntegerList(DiaLines& lines, SubTree& list, bool skipBlankLines)
{
    while (!lines.atEnd()) {
        std::string line = lines.next();
        if (skipBlankLines && line.empty())
            continue;
        const auto value = WholeInteger(line);
        if (!value)
            return line;
        list.push_back(*value);
    }
    return std::string();
}

}  // namespace

bool TNetwork_Diagramm::LoadFromFile(const std::string& fileName)
{
    Clear();
    try {
        std::vector<std::string> all;
        std::string error;
        if (!ReadTextLines(fileName, all, &error, kNetworkFileByteLimit))
            throw std::runtime_error(error.empty() ? "Cannot open file \"" + fileName + "\"." : error);
        // A binary or damaged file holds no diagram (its bytes read as numbers gave other
        // positions and ages); left empty, it is refused as a file of the wrong format.
        if (!NulByteMessage(all).empty())
            return true;
        DiaLines lines(std::move(all));

        SpecialFileType = StartsWith(lines.next(), "S!");
        std::string line = lines.nextAfterBlank();
        DiagramCenterX = LeadingInteger(Columns(line, 1, 6));
        DiagramCenterY = LeadingInteger(Columns(line, 8, 6));
        line = lines.next();
        ImageCenterX = LeadingInteger(Columns(line, 1, 6));
        ImageCenterY = LeadingInteger(Columns(line, 8, 6));

        // A count beyond the end of the file would only read empty lines up to the
        // "Frequencies are missing" check; stopping at the end gives the same verdict without
        // creating up to a million empty elements.
        auto missingFrequencies = [&] {
            Clear();
            ShowMessage("The diagram file is corrupted. Frequencies are missing.");
            return false;
        };
        const int32_t taxonCount = std::max(0, LeadingInteger(Columns(lines.next(), 1, 6)));
        for (int32_t i = 0; i < taxonCount; ++i) {
            if (lines.atEnd())
                return missingFrequencies();
            Taxa.push_back(diaNode(lines.next()));
        }

        const int32_t linkCount = std::max(0, LeadingInteger(Columns(lines.nextAfterBlank(), 1, 6)));
        for (int32_t j = 1; j <= linkCount; ++j) {
            line = lines.next();  // an empty line past the end fails the length check below
            LinkType link;
            link.Taxon1 = Columns(line, 1, 6);
            link.Taxon2 = Columns(line, 8, 6);
            std::string torso;
            for (char c : Columns(line, 15, 6))
                if (c != ' ')
                    torso.push_back(c);
            link.InTorso = torso == "TRUE";
            link.TorsoPart = link.InTorso ? 1 : 0;
            const int64_t mutations = std::max(0, LeadingInteger(Columns(line, 22, 6)));
            if (static_cast<int64_t>(line.size()) < 9 * mutations + 25) {
                Clear();
                ShowMessage("TNetwork_Diagramm.LoadFromFile: Detected a problem concerning the mutations  of link " +
                            std::to_string(j) + ".");
                return false;
            }
            for (int64_t k = 1; k <= mutations; ++k) {
                MutationType m;
                m.Position = m.Label = Columns(line, static_cast<size_t>(9 * (k - 1) + 29), 8);
                m.Height = 6;
                m.Color = ColorBlue;
                link.Mutations.push_back(std::move(m));
            }
            link.Color = ColorBlack;
            link.Style = PenSolid;
            link.Width = 1;
            link.Active = true;
            Links.push_back(std::move(link));
        }

        const int32_t helpCount = std::max(0, LeadingInteger(Columns(lines.nextAfterBlank(), 1, 6)));
        for (int32_t j = 0; j < helpCount; ++j) {
            if (lines.atEnd())
                return missingFrequencies();
            line = lines.next();
            HelpPointLinkType h;
            h.Taxon1 = Columns(line, 1, 6);
            h.Taxon2 = Columns(line, 8, 6);
            const int64_t count = RoundHalfEven((static_cast<double>(line.size()) - 14) / 14);
            for (int64_t k = 1; k <= count; ++k)
                h.Points.push_back({LeadingReal(Columns(line, static_cast<size_t>(14 * (k - 1) + 15), 6)),
                                    LeadingReal(Columns(line, static_cast<size_t>(14 * (k - 1) + 22), 6))});
            HelpPointLinks.push_back(std::move(h));
        }

        if (lines.atEnd())
            return missingFrequencies();
        lines.nextAfterBlank();  // header of the frequency section
        for (auto& t : Taxa) {
            if (lines.atEnd())
                break;
            t.Frequency = t.OrigFrequency = LeadingInteger(Columns(lines.next(), 8, 3));
            t.Pies[0].Frequency = t.Frequency;
        }

        // Keyword lines. A line that ends a Steiner list is looked at like any other line, so
        // that two lists in a row are both kept.
        std::string pending;
        bool hasPending = false;
        while (hasPending || !lines.atEnd()) {
            line = hasPending ? pending : lines.next();
            hasPending = false;
            const std::string whole = trimRight(line);
            if (StartsWith(line, "Long edges:")) {
                LongEdges = LeadingInteger(From(line, 13));
            } else if (StartsWith(line, "Tot. taxa :")) {
                TotalTaxa = LeadingInteger(From(line, 13));
            } else if (StartsWith(line, "Tot. haplo:")) {
                TotalHaplotypes = LeadingInteger(From(line, 13));
            } else if (StartsWith(line, "Equiv. Taxa:")) {
                const int32_t count = std::max(0, LeadingInteger(From(line, 14)));
                for (int32_t k = 0; k < count && !lines.atEnd(); ++k) {
                    const std::string pair = lines.next();
                    EquivalentTaxa.push_back({Columns(pair, 1, 6), Columns(pair, 7, 6)});
                }
            } else if (StartsWith(line, "Steiner length:")) {
                SteinerLength = LeadingInteger(From(line, 16));
            } else if (StartsWith(line, "Steiner trees:")) {
                SteinerTreeCount = LeadingInteger(From(line, 15));
            } else if (whole == "Steiner tree:") {
                SteinerTrees.emplace_back();
                pending = readIntegerList(lines, SteinerTrees.back(), false);
                hasPending = !pending.empty();
            } else if (whole == "Steiner Network:") {
                SteinerNetwork.clear();
                pending = readIntegerList(lines, SteinerNetwork, true);
                hasPending = !pending.empty();
            }
        }

        if (LongEdges > 0)
            ShowMessage(LongLinkWarning());
        for (auto& t : Taxa) {
            t.Active = true;
            t.DisplayName = t.Name;
        }
        for (const auto& pair : EquivalentTaxa)
            for (auto& t : Taxa)
                if (t.Name == pair.Equivalent)
                    t.Active = false;
        return true;
    } catch (const std::exception& e) {
        Clear();
        ShowMessage(std::string("Unknown error: ") + e.what());
        return false;
    }
}
