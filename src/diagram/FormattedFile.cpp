// The formatted diagram file (.fdi): a laid-out, styled diagram with the display options,
// one record per line, fields separated by ";" and read as key/value pairs.
//
// The format has no escape for ";": a ";" inside a text would shift every later field. The
// writer therefore replaces ";" in every text it writes (names, information texts, mutation
// labels, scheme names and items) by ",".
#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/UHelp.h"
#include "diagram/Dia_File.h"
#include "diagram/FixedColumns.h"
#include "diagram/NameIndex.h"
#include "platform/Platform.h"

using namespace diagramfields;

namespace {

const char* const BrushNames[] = {"SOLID", "CLEAR", "HORIZONTAL", "VERTICAL",
                                  "FDIAGONAL", "BDIAGONAL", "CROSS", "DIAGCROSS"};

std::string text(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        if (c == ';')
            c = ',';
    return out;
}

std::string boolText(bool b) { return b ? "TRUE" : "FALSE"; }
std::string num(int64_t v) { return IntToStr(v); }
std::string coordinate(double v) { return IntToStr(RoundHalfEven(v)); }
// A real written so that reading it back gives the same number (shortest round-trip form).
std::string exactReal(double v)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

// DisplayName of the model, through an index: the file names every node by its shown name.
class ShownNames {
public:
    explicit ShownNames(const TNetwork_Diagramm& d) : d_(d), index_(d.Taxa) {}
    std::string operator()(const std::string& name) const
    {
        const int i = index_.find(name);
        return i ? d_.Taxon(i).DisplayName : name;
    }

private:
    const TNetwork_Diagramm& d_;
    NameIndex index_;
};

std::string nodeLine(const ShownNames& shown, const TaxonType& t)
{
    std::string s = "TAXON_NAME;" + text(shown(t.Name)) + ";";
    s += "TAXON_NAME_HEIGHT;" + num(t.NameHeight) + ";";
    if (t.NameStyle & FontBold)
        s += "TAXON_NAME_STYLE;BOLD;";
    if (t.NameStyle & FontUnderline)
        s += "TAXON_NAME_STYLE;UNDERLINE;";
    if (t.NameStyle & FontStrikeOut)
        s += "TAXON_NAME_STYLE;STRIKEOUT;";
    if (t.NameStyle & FontItalic)
        s += "TAXON_NAME_STYLE;ITALIC;";
    s += "TAXON_NAME_COLOR;" + num(t.NameColor) + ";";
    s += "TAXON_FREQUENCY;" + num(t.Frequency) + ";";
    s += "TAXON_ORIG_FREQUENCY;" + num(t.OrigFrequency) + ";";
    auto value = [](const InfoEntry& e) { return text(e.Value.substr(0, InfoValueCapacity)); };
    s += std::string(t.Info[1].Label == "Region" ? "TAXON_REGION;" : "TAXON_GEOGRAPHY;") + value(t.Info[1]) + ";";
    s += std::string(t.Info[0].Label == "Ethnic group" ? "TAXON_ETHNIC_GROUP;" : "TAXON_PHENOTYPE;") +
         value(t.Info[0]) + ";";
    s += std::string(t.Info[2].Label == "Haplogroup" ? "TAXON_HAPLOGROUP;" : "TAXON_LINEAGE;") + value(t.Info[2]) +
         ";";
    for (int g = 1; g <= 3; ++g) {
        const InfoEntry& e = t.Info[static_cast<size_t>(g + 2)];
        s += "TAXON_GROUP" + num(g) + ";" + text(e.Label.substr(0, InfoLabelCapacity)) + ";" + value(e) + ";";
    }
    s += "TAXON_X;" + coordinate(t.X) + ";";
    s += "TAXON_Y;" + coordinate(t.Y) + ";";
    for (size_t k = 0; k < t.Pies.size(); ++k) {
        const Pie& p = t.Pies[k];
        const std::string n = num(static_cast<int64_t>(k) + 1);
        s += "TAXON_COLOR_PIE" + n + ";" + num(p.Color) + ";";
        s += "TAXON_PIE_FREQUENCY" + n + ";" + num(p.Frequency) + ";";
        s += "TAXON_STYLE_PIE" + n + ";" + (p.Pattern < 8 ? BrushNames[p.Pattern] : "SOLID") + ";";
    }
    s += "TAXON_LINE_WIDTH;" + num(t.LineWidth) + ";";
    s += "TAXON_LINE_COLOR;" + num(t.LineColor) + ";";
    if (t.LineStyle == PenSolid)
        s += "TAXON_LINE_STYLE;SOLID;";
    else if (t.LineStyle == PenClear)
        s += "TAXON_LINE_STYLE;CLEAR;";
    s += "TAXON_ACTIVE;" + boolText(t.Active);
    // The input's names of the node's sequences, after everything older readers know: a reader
    // that does not know the key passes over it and then over its value.
    for (const std::string& full : t.FullNames)
        s += ";TAXON_FULL_NAME;" + text(full);
    // The figure's hand edits and the places between whole units, the same way: written only
    // when there is something to keep, so that files of untouched diagrams stay as they were.
    // TAXON_X and TAXON_Y keep the whole units older readers take; a figure reopens as it was
    // seen only from its exact places, since labels are placed around them.
    if (t.X != std::round(t.X) || t.Y != std::round(t.Y))
        s += ";TAXON_EXACT_XY;" + exactReal(t.X) + ";" + exactReal(t.Y);
    if (t.Pinned)
        s += ";TAXON_PINNED;TRUE";
    // The trait group of each slice, so that recolouring a group finds its slices again.
    for (size_t k = 0; k < t.Pies.size(); ++k)
        if (!t.Pies[k].Label.empty())
            s += ";TAXON_PIE_LABEL" + num(static_cast<int64_t>(k) + 1) + ";" + text(t.Pies[k].Label);
    if (t.NamePlaced)
        s += ";TAXON_NAME_PLACE;" + exactReal(t.NameOffsetX) + ";" + exactReal(t.NameOffsetY);
    return s;
}

std::string linkLine(const ShownNames& shown, const LinkType& l)
{
    std::string s = "LINK_TAXON1;" + text(shown(l.Taxon1)) + ";";
    s += "LINK_TAXON2;" + text(shown(l.Taxon2)) + ";";
    s += "LINK_IN_TORSO;" + boolText(l.InTorso) + ";";
    s += "LINK_TORSO_PART;" + num(l.TorsoPart) + ";";
    s += "NUMBER_OF_MUTATIONS;" + num(l.MutationCount()) + ";";
    for (int j = 1; j <= l.MutationCount(); ++j) {
        const MutationType& m = l.Mutation(j);
        const std::string key = "MUTATION" + num(j);
        s += key + "_NAME;" + text(m.Label) + ";";
        s += key + "_NAME_HEIGHT;" + num(m.Height) + ";";
        if (m.Style & FontBold)
            s += key + "_NAME_STYLE;BOLD;";
        if (m.Style & FontItalic)
            s += key + "_NAME_STYLE;ITALIC;";
        if (m.Style & FontStrikeOut)
            s += key + "_NAME_STYLE;STRIKEOUT;";
        if (m.Style & FontUnderline)
            s += key + "_NAME_STYLE;UNDERLINE;";
        s += key + "_NAME_COLOR;" + num(m.Color) + ";";
    }
    s += "LINK_LINE_WIDTH;" + num(l.Width) + ";";
    if (l.Style == PenSolid)
        s += "LINK_LINE_STYLE;SOLID;";
    else if (l.Style == PenClear)
        s += "LINK_LINE_STYLE;CLEAR;";
    s += "LINK_LINE_COLOR;" + num(l.Color) + ";";
    s += "LINK_ACTIVE;" + boolText(l.Active);
    // Mutation labels the user dragged, after everything an older reader knows.
    for (int j = 1; j <= l.MutationCount(); ++j) {
        const MutationType& m = l.Mutation(j);
        if (m.LabelPlaced)
            s += ";MUTATION_LABEL_PLACE;" + num(j) + ";" + exactReal(m.LabelOffsetX) + ";" + exactReal(m.LabelOffsetY);
    }
    return s;
}

std::string helpPointLine(const ShownNames& shown, const HelpPointLinkType& h)
{
    std::string s = "HELP_POINT_LINK_TAXON1;" + text(shown(h.Taxon1)) + ";";
    s += "HELP_POINT_LINK_TAXON2;" + text(shown(h.Taxon2)) + ";";
    s += "NUMBER_OF_HELP_POINTS;" + num(h.Count()) + ";";
    for (int j = 1; j <= h.Count(); ++j) {
        const HelpPoint& p = h.Points[static_cast<size_t>(j - 1)];
        s += "HELP_POINT" + num(j) + "_X;" + coordinate(p.X) + ";";
        s += "HELP_POINT" + num(j) + "_Y;" + coordinate(p.Y) + ";";
    }
    // The exact bends, as for nodes, only when one lies between whole units.
    const bool whole = std::all_of(h.Points.begin(), h.Points.end(), [](const HelpPoint& p) {
        return p.X == std::round(p.X) && p.Y == std::round(p.Y);
    });
    if (!whole) {
        s += "HELP_POINTS_EXACT;";
        for (const HelpPoint& p : h.Points)
            s += exactReal(p.X) + ";" + exactReal(p.Y) + ";";
    }
    return s;
}

std::string listLine(const char* key, const SubTree& list)
{
    std::string s = std::string(key) + ";";
    for (int32_t v : list)
        s += num(v) + ";";
    return s;
}

}  // namespace

const char* MutationChoiceName(DiagramFigure::MutationChoice choice)
{
    using C = DiagramFigure::MutationChoice;
    switch (choice) {
        case C::Positions: return "positions";
        case C::Count: return "count";
        case C::Ticks: return "ticks";
        case C::Auto: break;
    }
    return "";
}

std::optional<DiagramFigure::MutationChoice> MutationChoiceNamed(const std::string& name)
{
    using C = DiagramFigure::MutationChoice;
    for (C c : {C::Positions, C::Count, C::Ticks})
        if (name == MutationChoiceName(c))
            return c;
    return std::nullopt;
}

void ApplyMutationChoice(DiagramFigure::MutationChoice choice, DiagramDisplayOptions& o)
{
    using C = DiagramFigure::MutationChoice;
    using Mode = DiagramDisplayOptions::Mutations;
    if (choice == C::Auto)
        return;
    // Positions asked for by name are all listed; the other modes still count long links.
    o.mutationDisplay = choice == C::Positions ? Mode::Positions : choice == C::Count ? Mode::Count : Mode::Ticks;
    o.countMutationsAbove = choice == C::Positions ? 0 : 5;
}

bool TNetwork_Diagramm::SaveFormatted(const std::string& fileName, const DiagramDisplayOptions& o) const
{
    AtomicTextFile out(fileName);
    const ShownNames shown(*this);
    if (out.isOpen()) {
        out.writeLine("SHOW_NODENAMES;" + boolText(o.showNames));
        out.writeLine("NODES_PROPORTIONAL;" + boolText(o.proportional));
        out.writeLine("SHOW_ONLY_TORSO;" + boolText(o.onlyTorso));
        out.writeLine("SHOW_MEDIANS;" + boolText(o.showMedians));
        out.writeLine("SHOW_CHARACTERS;" + boolText(o.showCharacters));
        out.writeLine("MIN_CIRC_RADIUS;" + num(o.minRadius));
        out.writeLine("MAX_CIRC_RADIUS;" + num(o.maxRadius));
        out.writeLine("MED_RADIUS;" + num(o.medianRadius));
        // Only when on, so that files of the default display stay as they always were.
        if (o.fullNames)
            out.writeLine("SHOW_FULL_NAMES;TRUE");
        // The figure's own settings, each only when it differs from a plain diagram.
        if (Figure.tidied)
            out.writeLine("READABLE_VIEW;TRUE");
        if (Figure.breakLinksAbove > 0)
            out.writeLine("BREAK_LINKS_ABOVE;" + num(Figure.breakLinksAbove));
        if (Figure.legendPlaced)
            out.writeLine("LEGEND_PLACE;" + num(Figure.legendLeft) + ";" + num(Figure.legendTop));
        if (!Figure.legendTitle.empty())
            out.writeLine("LEGEND_TITLE;" + text(Figure.legendTitle));
        if (Figure.legendFontSize > 0)
            out.writeLine("LEGEND_FONT_SIZE;" + num(Figure.legendFontSize));
        if (!Figure.palette.empty())
            out.writeLine("PALETTE;" + text(Figure.palette));
        if (!Figure.traitColumn.empty())
            out.writeLine("TRAIT_COLUMN;" + text(Figure.traitColumn));
        if (Figure.dateSpanKnown)
            out.writeLine("DATE_RAMP;" + exactReal(Figure.dateFirst) + ";" + exactReal(Figure.dateLast) + ";" +
                          text(Figure.dateRamp));
        if (Figure.width > 0 && Figure.height > 0)
            out.writeLine("PICTURE_SIZE;" + num(Figure.width) + ";" + num(Figure.height));
        const PrintUnits standard;
        const PrintUnits& print = Figure.print;
        if (print.widthMm != standard.widthMm)
            out.writeLine("PRINT_WIDTH_MM;" + exactReal(print.widthMm));
        if (print.namePoints != standard.namePoints || print.mutationPoints != standard.mutationPoints ||
            print.legendPoints != standard.legendPoints)
            out.writeLine("PRINT_TYPE_POINTS;" + exactReal(print.namePoints) + ";" + exactReal(print.mutationPoints) +
                          ";" + exactReal(print.legendPoints));
        if (print.linkPoints != standard.linkPoints || print.tickPoints != standard.tickPoints ||
            print.tickLengthPoints != standard.tickLengthPoints)
            out.writeLine("PRINT_STROKE_POINTS;" + exactReal(print.linkPoints) + ";" + exactReal(print.tickPoints) +
                          ";" + exactReal(print.tickLengthPoints));
        if (Figure.medianNames)
            out.writeLine("MEDIAN_NAMES;TRUE");
        if (Figure.frame)
            out.writeLine("FIGURE_FRAME;TRUE");
        if (!Figure.legendShown)
            out.writeLine("LEGEND_SHOWN;FALSE");
        if (Figure.mutations != DiagramFigure::MutationChoice::Auto)
            out.writeLine(std::string("MUTATION_DISPLAY;") + MutationChoiceName(Figure.mutations));
        out.writeLine();
        out.writeLine("SPECIAL_FILE_TYPE;" + boolText(SpecialFileType));
        out.writeLine("DIAGRAM_CENTER;" + num(DiagramCenterX) + ";" + num(DiagramCenterY));
        out.writeLine("IMAGE_CENTER;" + num(ImageCenterX) + ";" + num(ImageCenterY));
        out.writeLine("NUMBER_OF_TAXA;" + num(TaxonCount()));
        for (const auto& t : Taxa)
            out.writeLine(nodeLine(shown, t));
        out.writeLine();
        out.writeLine("NUMBER_OF_LINKS;" + num(LinkCount()));
        for (const auto& l : Links)
            out.writeLine(linkLine(shown, l));
        out.writeLine();
        out.writeLine("NUMBER_OF_HELP_POINT_LINKS;" + num(HelpPointLinkCount()));
        for (const auto& h : HelpPointLinks)
            out.writeLine(helpPointLine(shown, h));
        out.writeLine();
        out.writeLine("LONG_EDGES;" + num(LongEdges));
        out.writeLine("TOTAL_TAXA;" + num(TotalTaxa));
        out.writeLine("TOTAL_HAPLOTYPES;" + num(TotalHaplotypes));
        out.writeLine("NUMBER_EQUIVALENT_TAXA;" + num(EquivalentTaxonCount()));
        for (const auto& e : EquivalentTaxa)
            out.writeLine("EQUIVALENT_TAXA;" + text(shown(e.Taxon)) + ";" + text(shown(e.Equivalent)));
        if (!SteinerTrees.empty() || !SteinerNetwork.empty()) {
            out.writeLine("STEINER_LENGTH;" + num(SteinerLength));
            out.writeLine("NUMBER_OF_STEINER_TREES;" + num(SteinerTreeCount));
        }
        for (const auto& tree : SteinerTrees)
            out.writeLine(listLine("STEINER_TREE", tree));
        if (!SteinerNetwork.empty())
            out.writeLine(listLine("STEINER_NETWORK", SteinerNetwork));
        for (const auto& scheme : Schemes) {
            std::string s = "COLOR_SCHEME;";
            s += std::string("SCHEME_ACTIVE;") + (scheme.Active ? "TRUE;" : "FALSE;");
            s += "SCHEME_TYPE;" + text(scheme.Name) + ";";
            for (size_t k = 0; k < scheme.Labels.size(); ++k) {
                const TColor color = k < scheme.Colors.size() ? scheme.Colors[k] : ColorYellow;
                s += "SCHEME_ITEM;" + text(scheme.Labels[k]) + ";ITEM_COLOR;" + num(color) + ";";
            }
            out.writeLine(s);
        }
    }
    if (!out.commit()) {
        ShowMessage("Unknown error: " + out.error());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int32_t integer(const std::string& field)
{
    const auto v = WholeInteger(field);
    if (!v)
        throw FormatError(NotAnInteger(field));
    return *v;
}

bool boolean(const std::string& field) { return field == "TRUE"; }

double real(const std::string& field)
{
    double v = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(v))
        throw FormatError("'" + field + "' is not a number");
    return v;
}

uint8_t brushCode(const std::string& name)
{
    for (uint8_t k = 0; k < 8; ++k)
        if (name == BrushNames[k])
            return k;
    return BrushSolid;
}

uint8_t penCode(const std::string& name) { return name == "CLEAR" ? PenClear : PenSolid; }

// The slice number at the end of a slice key; a sane bound keeps a damaged file from
// asking for millions of slices.
size_t sliceNumber(const std::string& key)
{
    const auto k = TrailingNumber(key);
    if (!k || *k < 1 || *k > 100000)
        throw FormatError("'" + key + "' has no valid slice number");
    return static_cast<size_t>(*k);
}

// A count announced inside a line cannot exceed what the rest of the line can hold.
int32_t countInLine(const std::string& field, const std::string& rest)
{
    const int32_t n = std::max(0, integer(field));
    if (static_cast<size_t>(n) > rest.size())
        throw FormatError("the count " + field + " exceeds its line");
    return n;
}

void readNodeLine(std::string rest, TaxonType& t)
{
    while (!rest.empty()) {
        const std::string key = TakeField(rest);
        if (key == "TAXON_NAME") {
            t.Name = t.DisplayName = TakeField(rest);
        } else if (key == "TAXON_NAME_HEIGHT") {
            t.NameHeight = integer(TakeField(rest));
        } else if (key == "TAXON_NAME_STYLE") {
            const std::string v = TakeField(rest);
            if (v == "BOLD")
                t.NameStyle |= FontBold;
            else if (v == "UNDERLINE")
                t.NameStyle |= FontUnderline;
            else if (v == "STRIKEOUT")
                t.NameStyle |= FontStrikeOut;
            else if (v == "ITALIC")
                t.NameStyle |= FontItalic;
        } else if (key == "TAXON_NAME_COLOR") {
            t.NameColor = integer(TakeField(rest));
        } else if (key == "TAXON_FREQUENCY") {
            t.Pies.resize(1);
            t.Frequency = t.OrigFrequency = t.Pies[0].Frequency = integer(TakeField(rest));
        } else if (key == "TAXON_ORIG_FREQUENCY") {
            t.Pies.resize(1);
            t.OrigFrequency = integer(TakeField(rest));
        } else if (key == "TAXON_COLOR") {
            t.Pies.resize(1);
            t.Pies[0].Color = integer(TakeField(rest));
        } else if (key == "TAXON_STYLE") {
            t.Pies.resize(1);
            t.Pies[0].Pattern = brushCode(TakeField(rest));
        } else if (key == "TAXON_REGION" || key == "TAXON_GEOGRAPHY") {
            t.Info[1] = {key == "TAXON_REGION" ? "Region" : "Geography", TakeField(rest).substr(0, InfoValueCapacity)};
        } else if (key == "TAXON_ETHNIC_GROUP" || key == "TAXON_PHENOTYPE") {
            t.Info[0] = {key == "TAXON_ETHNIC_GROUP" ? "Ethnic group" : "Phenotype",
                         TakeField(rest).substr(0, InfoValueCapacity)};
        } else if (key == "TAXON_HAPLOGROUP" || key == "TAXON_LINEAGE") {
            t.Info[2] = {key == "TAXON_HAPLOGROUP" ? "Haplogroup" : "Lineage",
                         TakeField(rest).substr(0, InfoValueCapacity)};
        } else if (key == "TAXON_GROUP1" || key == "TAXON_GROUP2" || key == "TAXON_GROUP3") {
            const std::string label = TakeField(rest).substr(0, InfoLabelCapacity);
            const std::string value = TakeField(rest).substr(0, InfoValueCapacity);
            t.Info[static_cast<size_t>(key.back() - '1' + 3)] = {label, value};
        } else if (key == "TAXON_X") {
            t.X = integer(TakeField(rest));
        } else if (key == "TAXON_Y") {
            t.Y = integer(TakeField(rest));
        } else if (key == "TAXON_LINE_WIDTH") {
            t.LineWidth = integer(TakeField(rest));
        } else if (key == "TAXON_LINE_COLOR") {
            t.LineColor = integer(TakeField(rest));
        } else if (key == "TAXON_LINE_STYLE") {
            t.LineStyle = penCode(TakeField(rest));
        } else if (key == "TAXON_ACTIVE") {
            t.Active = boolean(TakeField(rest));
        } else if (key == "TAXON_FULL_NAME") {
            t.FullNames.push_back(TakeField(rest));
        } else if (key == "TAXON_EXACT_XY") {
            const double x = real(TakeField(rest)), y = real(TakeField(rest));
            // Only a refinement of the whole-unit place: a file whose TAXON_X or TAXON_Y was
            // changed by a program that does not know this key keeps that change.
            if (RoundHalfEven(x) == RoundHalfEven(t.X) && RoundHalfEven(y) == RoundHalfEven(t.Y)) {
                t.X = x;
                t.Y = y;
            }
        } else if (key == "TAXON_PINNED") {
            t.Pinned = boolean(TakeField(rest));
        } else if (key == "TAXON_NAME_PLACE") {
            t.NameOffsetX = real(TakeField(rest));
            t.NameOffsetY = real(TakeField(rest));
            t.NamePlaced = true;
        } else {
            const std::string kind = StripDigits(key);
            if (kind == "TAXON_COLOR_PIE" || kind == "TAXON_PIE_FREQUENCY" || kind == "TAXON_STYLE_PIE") {
                const size_t k = sliceNumber(key);
                t.Pies.resize(k);
                const std::string v = TakeField(rest);
                Pie& p = t.Pies[k - 1];
                if (kind == "TAXON_COLOR_PIE")
                    p.Color = integer(v);
                else if (kind == "TAXON_PIE_FREQUENCY")
                    p.Frequency = integer(v);
                else
                    p.Pattern = brushCode(v);
            } else if (kind == "TAXON_PIE_LABEL") {
                // Names the group of a slice already read; it makes no slices of its own.
                const size_t k = sliceNumber(key);
                const std::string v = TakeField(rest);
                if (k <= t.Pies.size())
                    t.Pies[k - 1].Label = v;
            }
            // Any other key is passed over on its own.
        }
    }
}

// The mutation groups of a link line, strictly in the writer's order.
void readMutations(std::string& rest, int32_t n, LinkType& l)
{
    static const char* const styleNames[] = {"BOLD", "ITALIC", "STRIKEOUT", "UNDERLINE"};
    static const uint8_t styleBits[] = {FontBold, FontItalic, FontStrikeOut, FontUnderline};
    l.Mutations.assign(static_cast<size_t>(n), MutationType());
    for (int32_t j = 1; j <= n; ++j) {
        MutationType& m = l.Mutation(j);
        const std::string group = "MUTATION" + IntToStr(j);
        std::string key = TakeField(rest);
        if (key == group + "_NAME") {
            m.Position = m.Label = TakeField(rest);
            key = TakeField(rest);
        }
        if (key == group + "_NAME_HEIGHT") {
            m.Height = integer(TakeField(rest));
            key = TakeField(rest);
        }
        size_t nextStyle = 0;
        while (key == group + "_NAME_STYLE") {
            const std::string v = TakeField(rest);
            for (size_t s = nextStyle; s < 4; ++s)
                if (v == styleNames[s]) {
                    m.Style |= styleBits[s];
                    nextStyle = s + 1;
                    break;
                }
            key = TakeField(rest);
        }
        if (key == group + "_NAME_COLOR")
            m.Color = integer(TakeField(rest));
    }
}

void readLinkLine(std::string rest, LinkType& l)
{
    while (!rest.empty()) {
        const std::string key = TakeField(rest);
        if (key == "LINK_TAXON1")
            l.Taxon1 = TakeField(rest);
        else if (key == "LINK_TAXON2")
            l.Taxon2 = TakeField(rest);
        else if (key == "LINK_IN_TORSO")
            l.InTorso = boolean(TakeField(rest));
        else if (key == "LINK_TORSO_PART")
            l.TorsoPart = static_cast<uint8_t>(integer(TakeField(rest)) & 0xFF);
        else if (key == "NUMBER_OF_MUTATIONS") {
            const std::string field = TakeField(rest);
            readMutations(rest, countInLine(field, rest), l);
        } else if (key == "LINK_LINE_WIDTH")
            l.Width = integer(TakeField(rest));
        else if (key == "LINK_LINE_STYLE")
            l.Style = penCode(TakeField(rest));
        else if (key == "LINK_LINE_COLOR")
            l.Color = integer(TakeField(rest));
        else if (key == "LINK_ACTIVE")
            l.Active = boolean(TakeField(rest));
        else if (key == "MUTATION_LABEL_PLACE") {
            const int32_t j = integer(TakeField(rest));
            const double x = real(TakeField(rest)), y = real(TakeField(rest));
            // A mutation the link does not have is passed over.
            if (j >= 1 && j <= l.MutationCount()) {
                MutationType& m = l.Mutation(j);
                m.LabelPlaced = true;
                m.LabelOffsetX = x;
                m.LabelOffsetY = y;
            }
        }
    }
}

void readHelpPointLine(std::string rest, HelpPointLinkType& h)
{
    while (!rest.empty()) {
        const std::string key = TakeField(rest);
        if (key == "HELP_POINT_LINK_TAXON1") {
            h.Taxon1 = TakeField(rest);
        } else if (key == "HELP_POINT_LINK_TAXON2") {
            h.Taxon2 = TakeField(rest);
        } else if (key == "NUMBER_OF_HELP_POINTS") {
            const std::string field = TakeField(rest);
            const int32_t m = countInLine(field, rest);
            h.Points.assign(static_cast<size_t>(m), HelpPoint());
            for (int32_t j = 1; j <= m; ++j) {
                HelpPoint& p = h.Points[static_cast<size_t>(j - 1)];
                const std::string point = "HELP_POINT" + IntToStr(j);
                if (TakeField(rest) == point + "_X")
                    p.X = integer(TakeField(rest));
                if (TakeField(rest) == point + "_Y")
                    p.Y = integer(TakeField(rest));
            }
        } else if (key == "HELP_POINTS_EXACT") {
            for (HelpPoint& p : h.Points) {
                const double x = real(TakeField(rest)), y = real(TakeField(rest));
                if (RoundHalfEven(x) == RoundHalfEven(p.X) && RoundHalfEven(y) == RoundHalfEven(p.Y)) {
                    p.X = x;
                    p.Y = y;
                }
            }
        }
    }
}

SubTree integerFields(std::string rest)
{
    SubTree list;
    while (!rest.empty())
        list.push_back(integer(TakeField(rest)));
    return list;
}

void readSchemeLine(std::string rest, SchemeType& scheme)
{
    std::string key = TakeField(rest);
    while (!key.empty() || !rest.empty()) {
        if (key == "SCHEME_ACTIVE") {
            scheme.Active = boolean(TakeField(rest));
        } else if (key == "SCHEME_TYPE") {
            scheme.Name = TakeField(rest);
        } else if (key == "SCHEME_ITEM") {
            scheme.Labels.push_back(TakeField(rest));
            if (TakeField(rest) == "ITEM_COLOR")
                scheme.Colors.push_back(integer(TakeField(rest)));
            else
                scheme.Colors.push_back(ColorYellow);  // the key after the label is passed over
        }
        key = TakeField(rest);
    }
}

}  // namespace

bool TNetwork_Diagramm::LoadFormatted(const std::string& fileName, DiagramDisplayOptions& o)
{
    Clear();
    try {
        std::vector<std::string> lines;
        std::string error;
        if (!ReadTextLines(fileName, lines, &error, kNetworkFileByteLimit))
            throw FormatError(error.empty() ? "Cannot open file \"" + fileName + "\"." : error);
        // A binary or damaged file holds no diagram; left empty, it is refused as a file of the
        // wrong format.
        if (!NulByteMessage(lines).empty())
            return true;
        size_t next = 0;
        // Reads the n lines of a section; false when the file ends before them.
        auto section = [&](int32_t n, const char* message, auto&& readOne) {
            for (int32_t i = 0; i < n; ++i) {
                if (next >= lines.size()) {
                    ShowMessage(message);
                    return false;
                }
                readOne(lines[next++]);
            }
            return true;
        };
        while (next < lines.size()) {
            const std::string& line = lines[next++];
            if (line.empty())
                continue;
            std::string rest = line;
            const std::string key = TakeField(rest);
            if (key == "SHOW_NODENAMES")
                o.showNames = boolean(TakeField(rest));
            else if (key == "NODES_PROPORTIONAL")
                o.proportional = boolean(TakeField(rest));
            else if (key == "SHOW_ONLY_TORSO")
                o.onlyTorso = boolean(TakeField(rest));
            else if (key == "SHOW_MEDIANS")
                o.showMedians = boolean(TakeField(rest));
            else if (key == "SHOW_CHARACTERS")
                o.showCharacters = boolean(TakeField(rest));
            else if (key == "SHOW_FULL_NAMES")
                o.fullNames = boolean(TakeField(rest));
            else if (key == "READABLE_VIEW")
                Figure.tidied = boolean(TakeField(rest));
            else if (key == "BREAK_LINKS_ABOVE")
                Figure.breakLinksAbove = std::max(0, integer(TakeField(rest)));
            else if (key == "LEGEND_PLACE") {
                Figure.legendLeft = integer(TakeField(rest));
                Figure.legendTop = integer(TakeField(rest));
                Figure.legendPlaced = true;
            } else if (key == "LEGEND_TITLE")
                Figure.legendTitle = TakeField(rest);
            else if (key == "LEGEND_FONT_SIZE")
                Figure.legendFontSize = std::clamp(integer(TakeField(rest)), 0, 99);
            else if (key == "PALETTE")
                Figure.palette = TakeField(rest);
            else if (key == "TRAIT_COLUMN")
                Figure.traitColumn = TakeField(rest);
            else if (key == "DATE_RAMP") {
                Figure.dateFirst = real(TakeField(rest));
                Figure.dateLast = real(TakeField(rest));
                Figure.dateRamp = TakeField(rest);
                Figure.dateSpanKnown = Figure.dateLast >= Figure.dateFirst;
            }
            else if (key == "PICTURE_SIZE") {
                const int32_t w = integer(TakeField(rest)), h = integer(TakeField(rest));
                // Sizes a picture can have; anything else is not used.
                if (w >= 16 && h >= 16 && w <= 20000 && h <= 20000) {
                    Figure.width = w;
                    Figure.height = h;
                }
            }
            else if (key == "PRINT_WIDTH_MM") {
                // Sizes a page can have; anything else is not used.
                const double mm = real(TakeField(rest));
                if (mm >= MinPrintWidthMm && mm <= MaxPrintWidthMm)
                    Figure.print.widthMm = mm;
            } else if (key == "PRINT_TYPE_POINTS" || key == "PRINT_STROKE_POINTS") {
                const bool type = key == "PRINT_TYPE_POINTS";
                double v[3];
                for (double& x : v)
                    x = real(TakeField(rest));
                const double low = type ? MinPrintPoints : 0.05;
                if (std::all_of(std::begin(v), std::end(v), [&](double x) { return x >= low && x <= MaxPrintPoints; })) {
                    PrintUnits& p = Figure.print;
                    (type ? p.namePoints : p.linkPoints) = v[0];
                    (type ? p.mutationPoints : p.tickPoints) = v[1];
                    (type ? p.legendPoints : p.tickLengthPoints) = v[2];
                }
            } else if (key == "MEDIAN_NAMES")
                Figure.medianNames = boolean(TakeField(rest));
            else if (key == "FIGURE_FRAME")
                Figure.frame = boolean(TakeField(rest));
            else if (key == "LEGEND_SHOWN") {
                // Only the two words; anything else leaves the legend as it is by default.
                const std::string shown = TakeField(rest);
                if (shown == "TRUE" || shown == "FALSE")
                    Figure.legendShown = shown == "TRUE";
            } else if (key == "MUTATION_DISPLAY") {
                if (const auto choice = MutationChoiceNamed(TakeField(rest)))
                    Figure.mutations = *choice;
            }
            else if (key == "MIN_CIRC_RADIUS")
                o.minRadius = integer(TakeField(rest));
            else if (key == "MAX_CIRC_RADIUS")
                o.maxRadius = integer(TakeField(rest));
            else if (key == "MED_RADIUS")
                o.medianRadius = integer(TakeField(rest));
            else if (key == "SPECIAL_FILE_TYPE")
                SpecialFileType = boolean(TakeField(rest));
            else if (key == "DIAGRAM_CENTER") {
                DiagramCenterX = integer(TakeField(rest));
                DiagramCenterY = integer(TakeField(rest));
            } else if (key == "IMAGE_CENTER") {
                ImageCenterX = integer(TakeField(rest));
                ImageCenterY = integer(TakeField(rest));
            } else if (key == "NUMBER_OF_TAXA") {
                const int32_t n = integer(TakeField(rest));
                if (!section(n, "Error in data file: Specified number of taxa does not agree with available taxa.",
                             [&](const std::string& l) {
                                 Taxa.emplace_back();
                                 readNodeLine(l, Taxa.back());
                             }))
                    return false;
            } else if (key == "NUMBER_OF_LINKS") {
                const int32_t n = integer(TakeField(rest));
                if (!section(n, "Error in data file: Specified number of links does not agree with available links.",
                             [&](const std::string& l) {
                                 Links.emplace_back();
                                 readLinkLine(l, Links.back());
                             }))
                    return false;
            } else if (key == "NUMBER_OF_HELP_POINT_LINKS") {
                const int32_t n = integer(TakeField(rest));
                if (!section(n,
                             "Error in data file: Specified number of links containing help points does not agree "
                             "with available links with help points.",
                             [&](const std::string& l) {
                                 HelpPointLinks.emplace_back();
                                 readHelpPointLine(l, HelpPointLinks.back());
                             }))
                    return false;
            } else if (key == "LONG_EDGES") {
                LongEdges = integer(TakeField(rest));
            } else if (key == "TOTAL_TAXA") {
                TotalTaxa = integer(TakeField(rest));
            } else if (key == "TOTAL_HAPLOTYPES") {
                TotalHaplotypes = integer(TakeField(rest));
            } else if (key == "NUMBER_EQUIVALENT_TAXA") {
                const int32_t n = integer(TakeField(rest));
                if (!section(n,
                             "Error in data file: Specified number of equivalent taxa does not agree with available "
                             "equivalent taxa.",
                             [&](const std::string& l) {
                                 EquiTaxonType pair;
                                 std::string r = l;
                                 if (TakeField(r) == "EQUIVALENT_TAXA") {
                                     pair.Taxon = TakeField(r);
                                     pair.Equivalent = TakeField(r);
                                 }
                                 EquivalentTaxa.push_back(pair);
                             }))
                    return false;
            } else if (key == "STEINER_LENGTH") {
                SteinerLength = integer(TakeField(rest));
            } else if (key == "NUMBER_OF_STEINER_TREES") {
                SteinerTreeCount = integer(TakeField(rest));
                if (!section(SteinerTreeCount,
                             "Error in data file: Specified number of steiner trees does not agree with available "
                             "steiner trees.",
                             [&](const std::string& l) {
                                 std::string r = l;
                                 SteinerTrees.emplace_back();
                                 if (TakeField(r) == "STEINER_TREE")
                                     SteinerTrees.back() = integerFields(r);
                             }))
                    return false;
            } else if (key == "STEINER_NETWORK") {
                SteinerNetwork = integerFields(rest);
            } else if (key == "COLOR_SCHEME") {
                Schemes.emplace_back();
                readSchemeLine(rest, Schemes.back());
            }
        }
        if (LongEdges > 0)
            ShowMessage(LongLinkWarning());
        return true;
    } catch (const std::exception& e) {
        ShowMessage(std::string("Unknown error: ") + e.what());
        return false;
    }
}
