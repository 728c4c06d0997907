#include "diagram/Traits.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "data/SamplingDates.h"
#include "diagram/InformationSchemes.h"

const char* const NoTraitLabel = "no trait";
const char* const TraitsSchemeName = "Traits";
const char* const TimeSchemeName = "Sampling dates";


TraitStyle TraitGroupStyle(size_t index)
{
    // RGB values as published; TColor keeps red in the low byte.
    static const uint32_t rgb[] = {
        0xE69F00, 0x56B4E9, 0x009E73, 0xF0E442, 0x0072B2, 0xD55E00, 0xCC79A7, 0x000000,  // Okabe-Ito
        0xCC6677, 0x332288, 0xDDCC77, 0x117733, 0x88CCEE, 0x882255, 0x44AA99, 0x999933, 0xAA4499,  // Tol muted
    };
    static const uint8_t hatches[] = {4, 5, 6, 7, 2, 3};
    constexpr size_t colours = sizeof(rgb) / sizeof(rgb[0]);
    const uint32_t c = rgb[index % colours];
    TraitStyle style;
    style.Color = static_cast<TColor>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    const size_t round = index / colours;
    style.Pattern = round == 0 ? BrushSolid : hatches[(round - 1) % 6];
    return style;
}

namespace {

// Shares `total` out in proportion to `weights` (largest remainders, ties to the earlier entry).
std::vector<int32_t> shareOut(const std::vector<int64_t>& weights, int32_t total)
{
    int64_t sum = 0;
    for (int64_t w : weights)
        sum += w;
    std::vector<int32_t> result(weights.size(), 0);
    std::vector<std::pair<double, size_t>> remainders;
    int64_t given = 0;
    for (size_t k = 0; k < weights.size(); ++k) {
        const double exact = static_cast<double>(total) * static_cast<double>(weights[k]) / static_cast<double>(sum);
        result[k] = static_cast<int32_t>(std::floor(exact));
        given += result[k];
        if (weights[k] > 0)
            remainders.push_back({exact - result[k], k});
    }
    std::stable_sort(remainders.begin(), remainders.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (size_t r = 0; given < total && r < remainders.size(); ++r, ++given)
        ++result[remainders[r].second];
    return result;
}

}  // namespace

TColor TimeRampColor(double fraction)
{
    // Viridis at nine stops (perceptually even, readable in grey and by colour-blind readers).
    static const uint32_t rgb[] = {0x440154, 0x472D7B, 0x3B528B, 0x2C728E, 0x21918C,
                                   0x28AE80, 0x5EC962, 0xADDC30, 0xFDE725};
    constexpr int last = static_cast<int>(sizeof(rgb) / sizeof(rgb[0])) - 1;
    const double x = std::clamp(fraction, 0.0, 1.0) * last;
    const int k = std::min(static_cast<int>(x), last - 1);
    const double f = x - k;
    auto channel = [&](int shift) {
        const double a = (rgb[k] >> shift) & 0xFF, b = (rgb[k + 1] >> shift) & 0xFF;
        return static_cast<uint32_t>(std::lround(a + (b - a) * f));
    };
    return static_cast<TColor>(channel(16) | (channel(8) << 8) | (channel(0) << 16));
}

double WeightedMedianYear(const std::vector<int64_t>& weights, const std::vector<double>& years, int64_t dated)
{
    int64_t seen = 0;
    for (size_t g = 0; g < years.size(); ++g) {
        seen += weights[g];
        if (2 * seen > dated)
            return years[g];
        if (2 * seen == dated)
            for (size_t h = g + 1; h < years.size(); ++h)
                if (weights[h] > 0)
                    return (years[g] + years[h]) / 2;
    }
    return years.empty() ? 0 : years.back();
}

SchemeType TimeRampScheme(double first, double span)
{
    SchemeType scheme;
    scheme.Name = TimeSchemeName;
    scheme.Active = true;
    constexpr int stops = 5;
    for (int k = 0; k < stops; ++k) {
        const double fraction = span > 0 ? static_cast<double>(k) / (stops - 1) : 0.5;
        scheme.Labels.push_back(FormatDateForSpan(first + fraction * span, span));
        scheme.Colors.push_back(TimeRampColor(fraction));
        if (span <= 0)
            break;
    }
    return scheme;
}

TraitsReport ApplyTraits(TNetwork_Diagramm& d, const TraitTable& table)
{
    TraitsReport report;
    const size_t groups = table.Groups.size();

    const TraitRowFinder finder(table);
    std::vector<bool> used(table.Rows.size(), false);
    TraitMatchCount matches;

    std::unordered_set<std::string> equivalents;
    std::unordered_map<std::string, std::vector<std::string>> mergedInto;
    for (const auto& pair : d.EquivalentTaxa) {
        equivalents.insert(pair.Equivalent);
        mergedInto[pair.Taxon].push_back(pair.Equivalent);
    }

    // First every node's individuals per group (then "no trait"), so that a table that names
    // none of the sequences leaves the diagram as it was.
    struct NodeWeights {
        int taxon = 0;
        std::vector<int64_t> weights;
        int64_t individuals = 0;
    };
    std::vector<NodeWeights> nodes;
    for (int i = 1; i <= d.TaxonCount(); ++i) {
        const TaxonType& t = d.Taxon(i);
        if (TNetwork_Diagramm::IsMedianVectorName(t.Name) || equivalents.count(t.Name))
            continue;
        std::vector<int> sequences{i};
        for (const auto& name : mergedInto[t.Name])
            if (const int e = d.FindTaxon(name))
                sequences.push_back(e);
        NodeWeights node;
        node.taxon = i;
        node.weights.assign(groups + 1, 0);
        // The node's individuals as read, whatever an earlier table made of its frequency.
        for (int s : sequences) {
            const TaxonType& seq = d.Taxon(s);
            const int64_t own = std::max<int32_t>(seq.OrigFrequency, 0);
            node.individuals += own;
            const std::string& shown = seq.DisplayName.empty() ? seq.Name : seq.DisplayName;
            TraitRowFinder::Match match = finder.MatchTaxon(seq.FullNames, shown, own);
            if (match.SequencesMatched == 0 && shown != seq.Name)
                match = finder.MatchTaxon(seq.FullNames, seq.Name, own);
            matches.Add(match);
            report.SequencesWithoutTraits += match.SequencesWithoutRow;
            for (const auto& [row, n] : match.Rows) {
                used[row] = true;
                AddTraitRow(table, row, n, node.weights);
            }
            node.weights[groups] += match.IndividualsWithoutGroup;
        }
        if (node.individuals <= 0)
            node.individuals = std::max<int32_t>(t.Frequency, 0);
        nodes.push_back(std::move(node));
    }
    report.SequencesMatched = matches.Matched;
    report.Sequences = matches.Sequences;
    report.MatchText = TraitMatchMessage(matches, table);
    if (matches.Matched == 0 && !table.Rows.empty()) {
        report.NoneMatched = true;
        return report;
    }

    double first = 0, span = 0;
    if (table.TimeRamp && !table.GroupYears.empty()) {
        first = table.GroupYears.front();
        span = table.GroupYears.back() - first;
    }
    auto rampFraction = [&](double year) { return span > 0 ? (year - first) / span : 0.5; };

    for (NodeWeights& node : nodes) {
        TaxonType& t = d.Taxon(node.taxon);
        std::vector<int64_t>& weights = node.weights;
        const int64_t individuals = node.individuals;
        int64_t sum = 0;
        for (int64_t w : weights)
            sum += w;
        if (sum == 0) {
            weights[groups] = std::max<int64_t>(individuals, 1);
            sum = weights[groups];
        }

        // Counts stand for individuals: a node is as large as the larger of its individuals and
        // those its counts give. Only counts that give fewer individuals than the node has (a
        // table of other data) are shared out over them, in proportion.
        std::vector<int32_t> slices(weights.size());
        if (individuals > 0 && sum < individuals) {
            slices = shareOut(weights, static_cast<int32_t>(std::min<int64_t>(individuals, INT32_MAX)));
            ++report.NodesRescaled;
            t.Frequency = static_cast<int32_t>(std::min<int64_t>(individuals, INT32_MAX));
        } else if (sum > INT32_MAX) {
            slices = shareOut(weights, INT32_MAX);
            ++report.NodesRescaled;
            t.Frequency = INT32_MAX;
        } else {
            for (size_t k = 0; k < slices.size(); ++k)
                slices[k] = static_cast<int32_t>(weights[k]);
            t.Frequency = static_cast<int32_t>(sum);
        }

        PieType pies;
        bool coloured = false;
        if (table.TimeRamp) {
            // One colour for the node's dated individuals: that of their median date.
            int64_t dated = 0;
            for (size_t g = 0; g < groups; ++g)
                dated += weights[g];
            int32_t datedSlice = 0;
            for (size_t g = 0; g < groups; ++g)
                datedSlice += slices[g];
            if (dated > 0 && datedSlice > 0) {
                const double median = WeightedMedianYear(weights, table.GroupYears, dated);
                pies.push_back({FormatDay(median), TimeRampColor(rampFraction(median)), datedSlice, BrushSolid});
                coloured = true;
            }
        } else {
            for (size_t g = 0; g < groups; ++g) {
                if (slices[g] <= 0)
                    continue;
                const TraitStyle style = TraitGroupStyle(g);
                pies.push_back({table.Groups[g], style.Color, slices[g], style.Pattern});
                coloured = true;
            }
        }
        if (slices[groups] > 0) {
            pies.push_back({NoTraitLabel, NoTraitColor, slices[groups], BrushSolid});
            report.NoTraitShown = true;
        }
        t.Pies = std::move(pies);
        if (coloured)
            ++report.NodesColoured;
    }

    // The legend lists every group of the table in its order, so that one table gives every
    // network the same legend and colours. A ramp's legend is a colour bar: its scheme holds
    // evenly spaced dates from the first to the last with their colours.
    SchemeType scheme;
    scheme.Active = true;
    if (table.TimeRamp) {
        scheme = TimeRampScheme(first, span);
    } else {
        scheme.Name = TraitsSchemeName;
        for (size_t g = 0; g < groups; ++g) {
            scheme.Labels.push_back(table.Groups[g]);
            scheme.Colors.push_back(TraitGroupStyle(g).Color);
        }
    }
    if (report.NoTraitShown) {
        scheme.Labels.push_back(NoTraitLabel);
        scheme.Colors.push_back(NoTraitColor);
    }
    d.Schemes.erase(std::remove_if(d.Schemes.begin(), d.Schemes.end(),
                                   [](const SchemeType& s) {
                                       return s.Name == TraitsSchemeName || s.Name == TimeSchemeName;
                                   }),
                    d.Schemes.end());
    DeactivateSchemes(d);
    d.Schemes.push_back(std::move(scheme));
    d.Figure.traitColumn = table.Column;
    d.Figure.dateSpanKnown = table.TimeRamp;
    d.Figure.dateFirst = first;
    d.Figure.dateLast = first + span;
    d.Figure.dateRamp.clear();

    for (size_t r = 0; r < table.Rows.size(); ++r)
        if (!used[r])
            report.UnknownNames.push_back(table.Rows[r].Name);
    return report;
}

std::string TraitsReportMessage(const TraitsReport& report)
{
    std::string text;
    auto add = [&](const std::string& sentence) { text += (text.empty() ? "" : "\n") + sentence; };
    if (report.NoneMatched)
        return report.MatchText;
    if (!report.UnknownNames.empty()) {
        constexpr size_t shown = 20;
        std::string names;
        for (size_t k = 0; k < report.UnknownNames.size() && k < shown; ++k)
            names += (k ? ", " : "") + report.UnknownNames[k];
        if (report.UnknownNames.size() > shown)
            names += " and " + std::to_string(report.UnknownNames.size() - shown) + " more";
        add(std::to_string(report.UnknownNames.size()) +
            (report.UnknownNames.size() == 1 ? " name of the traits file is" : " names of the traits file are") +
            " not in the diagram: " + names + ".");
    }
    if (report.SequencesWithoutTraits > 0)
        add(std::to_string(report.SequencesWithoutTraits) +
            (report.SequencesWithoutTraits == 1 ? " sequence of the diagram has" : " sequences of the diagram have") +
            " no traits; their individuals are drawn as \"" + NoTraitLabel + "\".");

    if (report.NodesRescaled > 0)
        add("The trait counts of " + std::to_string(report.NodesRescaled) +
            (report.NodesRescaled == 1 ? " node" : " nodes") +
            " give fewer individuals than the node has; the pie shares the node's individuals out in proportion "
            "to the counts.");
    return text;
}

MetadataTable DiagramInformationTable(const TNetwork_Diagramm& d)
{
    std::vector<std::string> labels;
    for (const auto& t : d.Taxa)
        for (const auto& entry : t.Info)
            if (!entry.Label.empty() && std::find(labels.begin(), labels.end(), entry.Label) == labels.end())
                labels.push_back(entry.Label);
    std::vector<std::string> taxa;
    std::vector<std::vector<std::string>> values;
    for (const auto& t : d.Taxa) {
        if (TNetwork_Diagramm::IsMedianVectorName(t.Name))
            continue;
        taxa.push_back(t.Name);
        std::vector<std::string>& row = values.emplace_back(labels.size());
        for (const auto& entry : t.Info)
            for (size_t k = 0; k < labels.size(); ++k)
                if (entry.Label == labels[k])
                    row[k] = entry.Value;
    }
    return InformationTable(taxa, labels, values);
}

const SchemeType* TimeScheme(const TNetwork_Diagramm& d)
{
    for (const auto& s : d.Schemes)
        if (s.Name == TimeSchemeName)
            return &s;
    return nullptr;
}

const SchemeType* TraitsScheme(const TNetwork_Diagramm& d)
{
    for (const auto& s : d.Schemes)
        if (s.Name == TraitsSchemeName)
            return &s;
    return nullptr;
}
