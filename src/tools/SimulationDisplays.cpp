#include "tools/SimulationDisplays.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "data/NumberFormat.h"
#include "tools/ForwardSimulation.h"

const char* const kWrongCoordinatesMessage = "Wrong coordinates.";

namespace {

constexpr int32_t kBlack = 0x000000;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlue = 0xFF0000;
constexpr int32_t kYellow = 0x00FFFF;

using Row = std::vector<uint64_t>;

int Words(int sites) { return (sites + 63) / 64; }

bool Bit(const Row& row, int site) { return (row[static_cast<size_t>(site / 64)] >> (site % 64)) & 1u; }
void SetBit(Row& row, int site, bool value)
{
    const uint64_t mask = uint64_t{1} << (site % 64);
    if (value)
        row[static_cast<size_t>(site / 64)] |= mask;
    else
        row[static_cast<size_t>(site / 64)] &= ~mask;
}

int OneCount(const Row& row)
{
    int n = 0;
    for (uint64_t w : row)
        n += std::popcount(w);
    return n;
}

int Difference(const Row& a, const Row& b)
{
    int n = 0;
    for (size_t w = 0; w < a.size(); ++w)
        n += std::popcount(a[w] ^ b[w]);
    return n;
}

// Zeros before the first "1" (the whole length for the all-zero row).
int LeadingZeros(const Row& row, int sites)
{
    for (size_t w = 0; w < row.size(); ++w)
        if (row[w])
            return static_cast<int>(w) * 64 + std::countr_zero(row[w]);
    return sites;
}

uint64_t HashRow(const uint64_t* words, size_t count)
{
    uint64_t h = 0x84222325CBF29CE4ull;
    for (size_t w = 0; w < count; ++w) {
        h ^= words[w] + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xFF51AFD7ED558CCDull;
    }
    return h ^ (h >> 33);
}

// Rows with a set of their contents for "is this sequence already an entry".
class RowSet {
public:
    RowSet(std::vector<Row>& rows, size_t words) : rows_(rows), words_(words) { Rehash(64); }
    bool Contains(const Row& row) const
    {
        const uint64_t h = HashRow(row.data(), words_);
        for (size_t slot = h & mask_;; slot = (slot + 1) & mask_) {
            const int32_t index = table_[slot];
            if (index < 0)
                return false;
            if (hashes_[static_cast<size_t>(index)] == h && rows_[static_cast<size_t>(index)] == row)
                return true;
        }
    }
    void Add(Row row)
    {
        rows_.push_back(std::move(row));
        hashes_.push_back(HashRow(rows_.back().data(), words_));
        if (rows_.size() * 2 > table_.size())
            Rehash(table_.size() * 2);
        else
            Insert(rows_.size() - 1);
    }
    void IndexExisting()
    {
        hashes_.clear();
        for (const Row& row : rows_)
            hashes_.push_back(HashRow(row.data(), words_));
        size_t size = 64;
        while (size < rows_.size() * 2)
            size *= 2;
        Rehash(size);
    }

private:
    void Rehash(size_t size)
    {
        table_.assign(size, -1);
        mask_ = size - 1;
        for (size_t i = 0; i < hashes_.size(); ++i)
            Insert(i);
    }
    void Insert(size_t index)
    {
        size_t slot = hashes_[index] & mask_;
        while (table_[slot] >= 0)
            slot = (slot + 1) & mask_;
        table_[slot] = static_cast<int32_t>(index);
    }

    std::vector<Row>& rows_;
    size_t words_;
    std::vector<uint64_t> hashes_;
    std::vector<int32_t> table_;
    size_t mask_ = 0;
};

// True when the sites, as sets of entries, are nested or disjoint pairwise: the entries (with the
// all-zero root among them) are then the vertices of a perfect phylogeny.
bool SitesAreLaminar(const std::vector<Row>& rows, int sites)
{
    std::vector<std::vector<int32_t>> members(static_cast<size_t>(sites));
    for (size_t e = 0; e < rows.size(); ++e)
        for (size_t w = 0; w < rows[e].size(); ++w)
            for (uint64_t bits = rows[e][w]; bits; bits &= bits - 1)
                members[w * 64 + static_cast<size_t>(std::countr_zero(bits))].push_back(static_cast<int32_t>(e));
    std::vector<int32_t> order(static_cast<size_t>(sites));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
        return members[static_cast<size_t>(a)].size() > members[static_cast<size_t>(b)].size();
    });
    // Largest sets first: each set must lie wholly inside the smallest set met so far around its
    // members (one owner for all of them).
    std::vector<int32_t> owner(rows.size(), -1);
    for (int32_t site : order) {
        const auto& m = members[static_cast<size_t>(site)];
        if (m.empty())
            break;
        const int32_t o = owner[static_cast<size_t>(m.front())];
        for (int32_t e : m)
            if (owner[static_cast<size_t>(e)] != o)
                return false;
        for (int32_t e : m)
            owner[static_cast<size_t>(e)] = site;
    }
    return true;
}

struct Entries {
    int sites = 0;
    std::vector<Row> rows;
    std::vector<int64_t> counts;
};

// Step 3: sort, pair distances, Kruskal. Returns the tree edges (0-based positions).
std::vector<std::pair<int, int>> OrderAndSpan(Entries& e, std::vector<int32_t>& distance)
{
    const size_t n = e.rows.size();
    std::vector<int> ones(n), leading(n);
    for (size_t i = 0; i < n; ++i) {
        ones[i] = OneCount(e.rows[i]);
        leading[i] = LeadingZeros(e.rows[i], e.sites);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (ones[a] != ones[b])
            return ones[a] < ones[b];
        return leading[a] > leading[b];
    });
    Entries sorted;
    sorted.sites = e.sites;
    for (size_t i : order) {
        sorted.rows.push_back(std::move(e.rows[i]));
        sorted.counts.push_back(e.counts[i]);
    }
    e = std::move(sorted);

    distance.assign(n, 0);
    for (size_t j = 0; j < n; ++j)
        distance[j] = Difference(e.rows[j], e.rows[0]);

    // Pairs (i < j, in that order) sorted by distance, equal distances keeping their order: a
    // counting sort over the distances, filled in pair order.
    std::vector<std::pair<int, int>> edges;
    if (n < 2)
        return edges;
    std::vector<size_t> bucketStart(static_cast<size_t>(e.sites) + 2, 0);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            ++bucketStart[static_cast<size_t>(Difference(e.rows[i], e.rows[j])) + 1];
    for (size_t d = 1; d < bucketStart.size(); ++d)
        bucketStart[d] += bucketStart[d - 1];
    std::vector<std::pair<int32_t, int32_t>> pairs(bucketStart.back());
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            pairs[bucketStart[static_cast<size_t>(Difference(e.rows[i], e.rows[j]))]++] = {
                static_cast<int32_t>(i), static_cast<int32_t>(j)};

    std::vector<int32_t> component(n);
    std::iota(component.begin(), component.end(), 0);
    auto find = [&](int32_t x) {
        while (component[static_cast<size_t>(x)] != x) {
            component[static_cast<size_t>(x)] = component[static_cast<size_t>(component[static_cast<size_t>(x)])];
            x = component[static_cast<size_t>(x)];
        }
        return x;
    };
    size_t components = n;
    for (const auto& [i, j] : pairs) {
        const int32_t a = find(i), b = find(j);
        if (a == b)
            continue;
        component[static_cast<size_t>(b)] = a;
        edges.emplace_back(i, j);
        if (--components == 1)
            break;
    }
    return edges;
}

}  // namespace

HaplotypeEntries HaplotypeEntriesOf(const TSimSet& set)
{
    HaplotypeEntries entries;
    entries.Sites = set.SiteCount();
    entries.OneSites.emplace_back();
    entries.Counts.push_back(0);
    const TSimSet::Grouping grouping = set.DistinctSequences();
    for (size_t h = 0; h < grouping.keys.size(); ++h) {
        if (set.IsAllZeroKey(grouping.keys[h])) {
            entries.Counts[0] += grouping.counts[h];
            continue;
        }
        entries.OneSites.push_back(set.KeySites(grouping.keys[h]));
        entries.Counts.push_back(grouping.counts[h]);
    }
    return entries;
}

HaplotypeEntries HaplotypeEntriesOf(const std::vector<std::pair<std::string, int64_t>>& observed)
{
    HaplotypeEntries entries;
    entries.OneSites.emplace_back();
    entries.Counts.push_back(0);
    for (const auto& [sequence, count] : observed) {
        entries.Sites = std::max(entries.Sites, static_cast<int>(sequence.size()));
        std::vector<int> sites;
        for (size_t s = 0; s < sequence.size(); ++s)
            if (sequence[s] == '1')
                sites.push_back(static_cast<int>(s));
        if (sites.empty()) {
            entries.Counts[0] += count;
            continue;
        }
        auto same = std::find(entries.OneSites.begin(), entries.OneSites.end(), sites);
        if (same != entries.OneSites.end())
            entries.Counts[static_cast<size_t>(same - entries.OneSites.begin())] += count;
        else {
            entries.OneSites.push_back(std::move(sites));
            entries.Counts.push_back(count);
        }
    }
    return entries;
}

std::vector<Row> MedianClosure(const std::vector<Row>& start, int sites)
{
    std::vector<Row> rows = start;
    const size_t words = static_cast<size_t>(Words(sites));
    RowSet set(rows, words);
    set.IndexExisting();
    Row median(words);
    if (!rows.empty() && OneCount(rows[0]) == 0 && SitesAreLaminar(rows, sites)) {
        // A perfect phylogeny rooted at the all-zero entry 1: every median missing from it is a
        // branch point, and the first triple that yields it is (1, j, k) with j and k among the
        // entries, so one sweep over the pairs with the root finds them all in the order the full
        // triple scan adds them; a second pass would add nothing.
        const size_t count = rows.size();
        for (size_t j = 1; j < count; ++j)
            for (size_t k = j + 1; k < count; ++k) {
                for (size_t w = 0; w < words; ++w)
                    median[w] = rows[j][w] & rows[k][w];
                if (!set.Contains(median))
                    set.Add(median);
            }
        return rows;
    }
    for (bool added = true; added;) {
        added = false;
        const size_t count = rows.size();
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
                for (size_t k = j + 1; k < count; ++k) {
                    // Where j and k agree their state, else that of i: the majority of the three.
                    for (size_t w = 0; w < words; ++w)
                        median[w] = (rows[j][w] & rows[k][w]) | (rows[i][w] & (rows[j][w] ^ rows[k][w]));
                    if (!set.Contains(median)) {
                        set.Add(median);
                        added = true;
                    }
                }
    }
    return rows;
}

HaplotypeTree BuildHaplotypeTree(const HaplotypeEntries& input, int width, int height)
{
    HaplotypeTree tree;
    Entries e;
    e.sites = input.Sites;
    const size_t words = static_cast<size_t>(Words(e.sites));
    for (size_t h = 0; h < input.OneSites.size(); ++h) {
        Row row(words, 0);
        for (int s : input.OneSites[h])
            SetBit(row, s, true);
        e.rows.push_back(std::move(row));
        e.counts.push_back(input.Counts[h]);
        tree.LargestCount = std::max(tree.LargestCount, input.Counts[h]);
    }
    if (e.rows.empty())
        return tree;

    e.rows = MedianClosure(e.rows, e.sites);
    e.counts.resize(e.rows.size(), 0);

    std::vector<int32_t> distance;
    std::vector<std::pair<int, int>> edges = OrderAndSpan(e, distance);

    // Unit steps along every longer edge, then the ordering and the tree once more.
    bool chained = false;
    for (const auto& [a, b] : edges) {
        // Copies: the intermediates appended below may move the rows.
        const Row first = e.rows[static_cast<size_t>(a)];
        const Row second = e.rows[static_cast<size_t>(b)];
        std::vector<int> differing;
        for (int s = 0; s < e.sites; ++s)
            if (Bit(first, s) != Bit(second, s))
                differing.push_back(s);
        Row step = first;
        for (size_t m = 0; m + 1 < differing.size(); ++m) {
            SetBit(step, differing[m], Bit(second, differing[m]));
            e.rows.push_back(step);
            e.counts.push_back(0);
            chained = true;
        }
    }
    if (chained)
        edges = OrderAndSpan(e, distance);

    const size_t n = e.rows.size();
    tree.Haplotypes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        THaplotype& h = tree.Haplotypes[i];
        h.Sequence.assign(static_cast<size_t>(e.sites), '0');
        for (int s = 0; s < e.sites; ++s)
            if (Bit(e.rows[i], s))
                h.Sequence[static_cast<size_t>(s)] = '1';
        h.Count = static_cast<int32_t>(e.counts[i]);
        h.Distance = distance[i];
    }
    for (const auto& [a, b] : edges) {
        tree.Edges.emplace_back(a + 1, b + 1);
        THaplotype& first = tree.Haplotypes[static_cast<size_t>(a)];
        THaplotype& second = tree.Haplotypes[static_cast<size_t>(b)];
        if (first.Distance < second.Distance)
            second.Parent = a + 1;
        else
            first.Parent = b + 1;  // on equal distances the second end is the parent
    }

    // Layout: children share their parent's width, one level below it.
    std::vector<std::vector<int>> children(n);
    for (size_t i = 0; i < n; ++i)
        if (tree.Haplotypes[i].Parent > 0)
            children[static_cast<size_t>(tree.Haplotypes[i].Parent - 1)].push_back(static_cast<int>(i));
    THaplotype& root = tree.Haplotypes[0];
    root.Width = width - 80;
    root.X = static_cast<int32_t>(RoundHalfEven((width - 80) / 2.0)) + 30;
    root.Y = 30;
    int depth = 0;
    for (const THaplotype& h : tree.Haplotypes)
        depth = std::max(depth, h.Distance);
    if (depth > 0) {
        const int32_t levelHeight = static_cast<int32_t>(RoundHalfEven(static_cast<double>(height - 80) / depth));
        std::vector<std::vector<int>> byLevel(static_cast<size_t>(depth));
        for (size_t i = 0; i < n; ++i)
            if (tree.Haplotypes[i].Distance < depth)
                byLevel[static_cast<size_t>(tree.Haplotypes[i].Distance)].push_back(static_cast<int>(i));
        for (int p = 0; p < depth; ++p)
            for (int q : byLevel[static_cast<size_t>(p)]) {
                const auto& kids = children[static_cast<size_t>(q)];
                if (kids.empty())
                    continue;
                const THaplotype& parent = tree.Haplotypes[static_cast<size_t>(q)];
                const int32_t childWidth =
                    static_cast<int32_t>(RoundHalfEven(static_cast<double>(parent.Width) / kids.size()));
                for (size_t i = 0; i < kids.size(); ++i) {
                    THaplotype& child = tree.Haplotypes[static_cast<size_t>(kids[i])];
                    child.Width = childWidth;
                    child.Y = parent.Y + levelHeight;
                    child.X = parent.X + static_cast<int32_t>(RoundHalfEven((i + 0.5) * childWidth)) -
                              static_cast<int32_t>(RoundHalfEven(parent.Width / 2.0));
                }
            }
    }
    for (const THaplotype& h : tree.Haplotypes)
        if (h.X == 0)
            tree.WrongCoordinates = true;
    return tree;
}

// ---------------------------------------------------------------- drawing primitives

namespace {

DisplayItem Text(int x, int y, int fontSize, const std::string& text)
{
    DisplayItem item;
    item.kind = DisplayItem::Kind::Text;
    item.penColor = kBlack;
    item.fontSize = fontSize;
    item.text = text;
    item.points = {x, y};
    return item;
}

DisplayItem Line(int x1, int y1, int x2, int y2, int penWidth, int32_t color)
{
    DisplayItem item;
    item.kind = DisplayItem::Kind::Line;
    item.penColor = color;
    item.penWidth = penWidth;
    item.points = {x1, y1, x2, y2};
    return item;
}

DisplayItem Background(int width, int height)
{
    DisplayItem item;
    item.kind = DisplayItem::Kind::Fill;
    item.penColor = kWhite;
    item.brushColor = kWhite;
    item.points = {0, 0, width, height};
    return item;
}

int Round(double value) { return static_cast<int>(RoundHalfEven(value)); }

}  // namespace

std::pair<int64_t, int64_t> PopulationPlotLimits(const std::vector<int64_t>& history)
{
    int64_t lo = history.empty() ? 0 : history[0], hi = lo;
    for (int64_t size : history) {
        lo = std::min(lo, size);
        hi = std::max(hi, size);
    }
    lo = RoundHalfEven(static_cast<double>(lo) / 1000.0 - 0.5) * 1000;
    hi = RoundHalfEven(static_cast<double>(hi) / 1000.0 + 0.5) * 1000;
    // Half-to-even rounding makes both limits equal for a size that stays at an odd number of
    // thousands (1500 -> 2000 and 2000): the plot would divide by zero.
    if (hi <= lo)
        hi = lo + 1000;
    return {lo, hi};
}

DisplayList PopulationSizePlot(const std::vector<int64_t>& history, int generationsDone, int generationCount,
                               int W, int H, const TextMetrics& metrics)
{
    DisplayList list;
    const auto [lo, hi] = PopulationPlotLimits(history);
    list.push_back(Background(W, H));

    const int h8 = metrics.height("Generation", 8);
    list.push_back(Text(Round(W / 2.0) - 50, H - Round(0.3 * (h8 + 50)), 8, "Generation"));
    const std::string individuals = "Individuals";
    for (size_t k = 1; k <= individuals.size(); ++k) {
        const std::string letter(1, individuals[k - 1]);
        const int h = metrics.height(letter, 8);
        list.push_back(Text(15, Round(h * (static_cast<double>(k) - 1 - 5.5) + H / 2.0), 8, letter));
    }
    const std::string title = "Population size";
    const int h12 = metrics.height(title, 12);
    list.push_back(Text(Round((W - metrics.width(title, 12)) / 2.0), Round((30 - h12) / 2.0), 12, title));

    list.push_back(Line(45, H - 50, W - 30, H - 50, 3, kBlack));
    list.push_back(Line(50, H - 45, 50, 30, 3, kBlack));

    const std::string zero = "0", last = IntToStr(generationCount);
    list.push_back(Text(50 - metrics.width(zero, 8) / 2, H - 47, 8, zero));
    list.push_back(Text(W - 30 - metrics.width(last, 8) / 2, H - 47, 8, last));
    const std::string loText = IntToStr(lo), hiText = IntToStr(hi);
    list.push_back(Text(50 - 3 - metrics.width(loText, 8), H - 50 - metrics.height(loText, 8) / 2, 8, loText));
    list.push_back(Text(50 - 3 - metrics.width(hiText, 8), 30 - metrics.height(hiText, 8) / 2, 8, hiText));

    DisplayItem curve;
    curve.kind = DisplayItem::Kind::Polyline;
    curve.penColor = kBlue;
    curve.penWidth = 1;
    const int last_k = std::min<int>(generationsDone, static_cast<int>(history.size()) - 1);
    for (int k = 0; k <= last_k; ++k) {
        const double x = static_cast<double>(W - 80) * k / generationCount + 50;
        const double y = (H - 50) - static_cast<double>(history[static_cast<size_t>(k)] - lo) /
                                        static_cast<double>(hi - lo) * (H - 80);
        curve.points.push_back(Round(x));
        curve.points.push_back(Round(y));
    }
    list.push_back(std::move(curve));
    return list;
}

DisplayList TreeViewPicture(const HaplotypeTree& tree, int W, int H)
{
    DisplayList list;
    list.push_back(Background(W, H));
    for (const auto& [a, b] : tree.Edges) {
        const THaplotype& first = tree.Haplotypes[static_cast<size_t>(a - 1)];
        const THaplotype& second = tree.Haplotypes[static_cast<size_t>(b - 1)];
        list.push_back(Line(first.X, first.Y, second.X, second.Y, 1, kBlack));
    }
    for (const THaplotype& h : tree.Haplotypes) {
        const double share = std::sqrt(static_cast<double>(h.Count) / static_cast<double>(tree.LargestCount));
        const int diameter = std::clamp(Round(share * 40), 4, 40);
        DisplayItem circle;
        circle.kind = DisplayItem::Kind::Circle;
        circle.penColor = kBlack;
        circle.brushColor = h.Count > 0 ? kBlue : kYellow;
        const int x1 = h.X - diameter / 2, y1 = h.Y - diameter / 2;
        circle.points = {x1, y1, x1 + diameter, y1 + diameter};
        list.push_back(std::move(circle));
    }
    return list;
}
