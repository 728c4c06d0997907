#include "calc/Star_contraction.h"

#include <algorithm>
#include <unordered_map>

#include "calc/CalculationStop.h"
#include "calc/DifferenceTable.h"
#include "calc/TranslatedInput.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {

std::string RightAligned(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A hash of a whole state text that can be updated for a few changed characters.
uint64_t CellHash(size_t character, char state)
{
    uint64_t x = (uint64_t(character) << 8) ^ static_cast<unsigned char>(state);
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

uint64_t StatesHash(const std::string& states)
{
    uint64_t h = 0;
    for (size_t c = 0; c < states.size(); ++c)
        h += CellHash(c, states[c]);
    return h;
}

}  // namespace

// An unobserved sequence: a taxon's states with a few characters changed.
struct StarContraction::PotentialMedian {
    int Base = 0;
    std::vector<std::pair<size_t, char>> Changes;   // 0-based character, state
    uint64_t Hash = 0;
};

// A star: its centre and per distance 1..StarRadius a ring of taxon positions; ring 1 starts
// with the centre itself. A removed entry is 0.
struct StarContraction::Star {
    int Centre = 0;
    std::vector<std::vector<int>> Rings;   // [1..StarRadius]
};

// The working data of one round.
class StarContraction::Round {
public:
    Round(StarContraction& sc) : sc_(sc), data_(sc.Data), table_(*sc.distances_), radius_(sc.StarRadius) {}

    bool Run(AtomicTextFile& protocol);

private:
    int TaxonCount() const { return sc_.TaxonCount; }
    bool IsMedian(int id) const { return id > sc_.TaxonCount; }
    bool Active(int t) const { return data_.Sequence(t).Active; }
    int Count(int id) const { return IsMedian(id) ? 0 : sc_.ContractionCount[size_t(id)]; }
    const PotentialMedian& Median(int id) const { return medians_[size_t(id - TaxonCount() - 1)]; }
    bool Incompatible(char a, char b) const { return !data_.StatesCompatible(a, b); }
    std::string States(int id) const;
    char StateOf(int id, size_t character) const;
    // Distances from a taxon or potential median vector to every taxon 1..TaxonCount.
    std::vector<int> DistancesFrom(int id) const;

    void FindPotentialMedians();
    bool Contained(uint64_t hash, int base, int partner, const std::vector<size_t>& changed) const;
    void FindStars();
    void IndexStars();
    void ClosestStarWins();
    void StarsAroundMedians();
    void EqualDistances();
    void TakeMembers();
    void ProblemTaxa();
    bool ChainExists(int centre, const std::vector<int>& fromCentre, int target, int e) const;
    bool Contract(AtomicTextFile& protocol);

    struct Entry { int star; int ring; int slot; };
    int& At(const Entry& e) { return stars_[size_t(e.star)].Rings[size_t(e.ring)][size_t(e.slot)]; }
    template <class F> void ForEachMember(size_t star, F&& f);
    int Members(size_t star);
    void GiveBackMembers(size_t star);
    void RemoveMembers(size_t star);

    StarContraction& sc_;
    Trdf_DataSet& data_;
    DifferenceTable& table_;
    int radius_;
    std::vector<PotentialMedian> medians_;
    std::unordered_multimap<uint64_t, int> sequences_;   // active taxa and potential medians by hash
    std::vector<uint64_t> taxonHash_;
    std::vector<Star> stars_;
    std::vector<std::vector<Entry>> entriesOf_;   // per taxon position: its entries in the stars
};

std::string StarContraction::Round::States(int id) const
{
    if (!IsMedian(id))
        return data_.Sequence(id).States;
    const auto& m = Median(id);
    std::string s = data_.Sequence(m.Base).States;
    for (const auto& [c, state] : m.Changes)
        s[c] = state;
    return s;
}

char StarContraction::Round::StateOf(int id, size_t character) const
{
    if (IsMedian(id)) {
        for (const auto& [c, state] : Median(id).Changes)
            if (c == character)
                return state;
        return data_.Sequence(Median(id).Base).States[character];
    }
    return data_.Sequence(id).States[character];
}

std::vector<int> StarContraction::Round::DistancesFrom(int id) const
{
    const int n = TaxonCount();
    std::vector<int> d(size_t(n) + 1, 0);
    if (!IsMedian(id)) {
        for (int c = 1; c <= n; ++c)
            d[size_t(c)] = table_(id, c);
        return d;
    }
    // The median differs from its base taxon only at its changed characters.
    const auto& m = Median(id);
    const std::string& base = data_.Sequence(m.Base).States;
    for (int c = 1; c <= n; ++c) {
        int value = table_(m.Base, c);
        const std::string& other = data_.Sequence(c).States;
        for (const auto& [k, state] : m.Changes)
            value += int(Incompatible(state, other[k])) - int(Incompatible(base[k], other[k]));
        d[size_t(c)] = value;
    }
    return d;
}

bool StarContraction::Round::Contained(uint64_t hash, int base, int partner, const std::vector<size_t>& changed) const
{
    const std::string& b = data_.Sequence(base).States;
    const std::string& p = data_.Sequence(partner).States;
    auto expected = [&](size_t c) {
        return std::find(changed.begin(), changed.end(), c) != changed.end() ? p[c] : b[c];
    };
    const auto range = sequences_.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        const std::string other = States(it->second);
        bool same = true;
        for (size_t c = 0; c < other.size() && same; ++c)
            same = other[c] == expected(c);
        if (same)
            return true;
    }
    return false;
}

void StarContraction::Round::FindPotentialMedians()
{
    const int n = TaxonCount();
    taxonHash_.assign(size_t(n) + 1, 0);
    for (int t = 1; t <= n; ++t) {
        taxonHash_[size_t(t)] = StatesHash(data_.Sequence(t).States);
        if (Active(t))
            sequences_.emplace(taxonHash_[size_t(t)], t);
    }
    const size_t characters = size_t(data_.CharacterCount());
    std::vector<size_t> differing;
    std::vector<std::vector<size_t>> tried;
    std::vector<size_t> changed;
    for (int i = 1; i <= n - 2; ++i) {
        if (!Active(i))
            continue;
        if (sc_.Progress.onExaminedSequence)
            sc_.Progress.onExaminedSequence(i);
        const std::string& si = data_.Sequence(i).States;
        for (int j = i + 1; j <= n; ++j) {
            if (!Active(j) || table_(i, j) != 2)
                continue;
            const std::string& sj = data_.Sequence(j).States;
            differing.clear();
            for (size_t c = 0; c < characters; ++c)
                if (si[c] != sj[c])
                    differing.push_back(c);
            tried.clear();
            for (int k = j + 1; k <= n; ++k) {
                if (!Active(k))
                    continue;
                const int dik = table_(i, k), djk = table_(j, k);
                if (dik < 2 || dik > radius_ + 1 || djk < 2 || djk > radius_ + 1)
                    continue;
                KeepResponsiveOrStop();
                // The median keeps i's state where i agrees with j or with k, else takes j's.
                const std::string& sk = data_.Sequence(k).States;
                changed.clear();
                for (size_t c : differing)
                    if (si[c] != sk[c])
                        changed.push_back(c);
                if (changed.empty() || std::find(tried.begin(), tried.end(), changed) != tried.end())
                    continue;
                tried.push_back(changed);
                uint64_t hash = taxonHash_[size_t(i)];
                for (size_t c : changed)
                    hash += CellHash(c, sj[c]) - CellHash(c, si[c]);
                if (Contained(hash, i, j, changed))
                    continue;
                PotentialMedian m;
                m.Base = i;
                for (size_t c : changed)
                    m.Changes.emplace_back(c, sj[c]);
                m.Hash = hash;
                medians_.push_back(std::move(m));
                sequences_.emplace(hash, n + int(medians_.size()));
                sc_.PotentialMedianCount = int(medians_.size());
                if (sc_.Progress.onPotentialMedians)
                    sc_.Progress.onPotentialMedians(sc_.PotentialMedianCount);
            }
        }
    }
}

void StarContraction::Round::FindStars()
{
    const int n = TaxonCount();
    const int last = n + int(medians_.size());
    for (int p = 1; p <= last; ++p) {
        if (!IsMedian(p) && !Active(p))
            continue;
        KeepResponsiveOrStop();
        const std::vector<int> d = DistancesFrom(p);
        Star star;
        star.Centre = p;
        star.Rings.assign(size_t(radius_) + 1, {});
        star.Rings[1].push_back(p);
        const int countP = Count(p);
        for (int c = 1; c <= n; ++c) {
            if (c == p || !Active(c))
                continue;
            const int dc = d[size_t(c)];
            if (dc < 1 || dc > radius_)
                continue;
            const int countC = Count(c);
            if (countC > 0 && countP < 2 * countC)
                continue;
            star.Rings[size_t(dc)].push_back(c);
        }
        auto ring = [&](int r) { return r <= radius_ ? double(star.Rings[size_t(r)].size()) : 0.0; };
        const double r1 = ring(1), r2 = ring(2), r3 = ring(3);
        if ((r1 < 3 && countP < 2) || r1 + r2 + r3 == 1 || (r1 + 0.5 * r2 + 0.25 * r3 < 4.5 && countP < 2))
            continue;
        stars_.push_back(std::move(star));
        if (sc_.Progress.onCliqueCount)
            sc_.Progress.onCliqueCount(int(stars_.size()));
    }
}

void StarContraction::Round::IndexStars()
{
    entriesOf_.assign(size_t(TaxonCount()) + 1, {});
    for (size_t s = 0; s < stars_.size(); ++s)
        for (int r = 1; r <= radius_; ++r) {
            const auto& ring = stars_[s].Rings[size_t(r)];
            for (size_t k = 0; k < ring.size(); ++k)
                if (ring[k] > 0 && ring[k] <= TaxonCount())
                    entriesOf_[size_t(ring[k])].push_back({int(s), r, int(k)});
        }
}

template <class F>
void StarContraction::Round::ForEachMember(size_t star, F&& f)
{
    auto& rings = stars_[star].Rings;
    for (int r = 1; r <= radius_; ++r)
        for (size_t k = (r == 1 ? 1 : 0); k < rings[size_t(r)].size(); ++k)
            if (rings[size_t(r)][k] != 0)
                f(r, rings[size_t(r)][k]);
}

int StarContraction::Round::Members(size_t star)
{
    int n = 0;
    ForEachMember(star, [&](int, int) { ++n; });
    return n;
}

void StarContraction::Round::RemoveMembers(size_t star)
{
    auto& rings = stars_[star].Rings;
    for (int r = 1; r <= radius_; ++r)
        for (size_t k = (r == 1 ? 1 : 0); k < rings[size_t(r)].size(); ++k)
            rings[size_t(r)][k] = 0;
}

void StarContraction::Round::GiveBackMembers(size_t star)
{
    ForEachMember(star, [&](int, int x) { data_.Sequence(x).Active = true; });
    RemoveMembers(star);
}

// A taxon in two stars stays in the one whose centre is closer (a potential median vector
// keeps a taxon that an observed centre holds farther out).
void StarContraction::Round::ClosestStarWins()
{
    for (size_t a = 0; a < stars_.size(); ++a) {
        const int centreA = stars_[a].Centre;
        for (int ra = 1; ra <= radius_; ++ra) {
            for (size_t slot = 0; slot < stars_[a].Rings[size_t(ra)].size(); ++slot) {
                const int x = stars_[a].Rings[size_t(ra)][slot];
                if (x == 0 || x > TaxonCount())
                    continue;
                for (const Entry& e : entriesOf_[size_t(x)]) {
                    if (e.star <= int(a) || At(e) != x)
                        continue;
                    const int centreB = stars_[size_t(e.star)].Centre;
                    if (ra < e.ring || (x == centreA && e.ring == 1 && IsMedian(centreB))) {
                        At(e) = 0;
                    } else if (ra > e.ring && !(IsMedian(centreB) && !IsMedian(centreA))) {
                        stars_[a].Rings[size_t(ra)][slot] = 0;
                        break;
                    }
                }
            }
        }
    }
}

void StarContraction::Round::StarsAroundMedians()
{
    for (size_t s = 0; s < stars_.size(); ++s)
        if (IsMedian(stars_[s].Centre) && Members(s) == 1)
            RemoveMembers(s);
    for (size_t s = 0; s < stars_.size(); ++s) {
        if (!IsMedian(stars_[s].Centre))
            continue;
        ForEachMember(s, [&](int ring, int x) {
            if (ring >= radius_)
                return;
            for (const Entry& e : entriesOf_[size_t(x)])
                if (e.star != int(s) && e.ring > ring && At(e) == x)
                    At(e) = 0;
        });
    }
}

void StarContraction::Round::EqualDistances()
{
    for (size_t a = 0; a < stars_.size(); ++a) {
        const int centreA = stars_[a].Centre;
        for (int ra = 1; ra <= radius_; ++ra) {
            for (size_t slot = 0; slot < stars_[a].Rings[size_t(ra)].size(); ++slot) {
                const int x = stars_[a].Rings[size_t(ra)][slot];
                if (x == 0 || x > TaxonCount())
                    continue;
                for (const Entry& e : entriesOf_[size_t(x)]) {
                    if (e.star <= int(a) || e.ring != ra || At(e) != x)
                        continue;
                    if (x != stars_[size_t(e.star)].Centre)
                        At(e) = 0;
                    if (x != centreA) {
                        stars_[a].Rings[size_t(ra)][slot] = 0;
                        break;
                    }
                }
            }
        }
    }
}

void StarContraction::Round::TakeMembers()
{
    for (size_t s = 0; s < stars_.size(); ++s) {
        const int members = Members(s);
        const bool median = IsMedian(stars_[s].Centre);
        if (median && members <= 1)
            RemoveMembers(s);
        else if (members >= 2 || (!median && members == 1))
            ForEachMember(s, [&](int, int x) { data_.Sequence(x).Active = false; });
    }
}

// Is there a chain of active taxa from the centre towards the target whose every step is
// shorter than e (the centre's distance to the target)?
bool StarContraction::Round::ChainExists(int centre, const std::vector<int>& fromCentre, int target, int e) const
{
    const int n = TaxonCount();
    std::vector<char> listed(size_t(n) + 1, 0);
    std::vector<int> list{centre};
    if (!IsMedian(centre))
        listed[size_t(centre)] = 1;
    for (size_t q = 0; q < list.size(); ++q) {
        const int y = list[q];
        if (list.size() > 200)
            KeepResponsiveOrStop();
        for (int k = 1; k <= n; ++k) {
            if (listed[size_t(k)] || k == y || !Active(k))
                continue;
            const int dy = (y == centre) ? fromCentre[size_t(k)] : table_(k, y);
            if (dy >= e)
                continue;
            listed[size_t(k)] = 1;
            list.push_back(k);
            if (table_(k, target) < e)
                return true;
        }
    }
    return false;
}

void StarContraction::Round::ProblemTaxa()
{
    const int n = TaxonCount();
    const size_t characters = size_t(data_.CharacterCount());
    std::vector<size_t> differing;
    for (size_t s = 0; s < stars_.size(); ++s) {
        if (Members(s) == 0)
            continue;
        if (sc_.Progress.onCheckingClique)
            sc_.Progress.onCheckingClique(int(s) + 1);
        const int centre = stars_[s].Centre;
        const std::vector<int> fromCentre = DistancesFrom(centre);
        const std::string centreStates = States(centre);
        for (int t = 1; t <= n; ++t) {
            if (t == centre || !Active(t))
                continue;
            KeepResponsiveOrStop();
            const int e = fromCentre[size_t(t)];
            if (e >= 2 && ChainExists(centre, fromCentre, t, e))
                continue;
            // A problem taxon: members sharing one of its own states where it differs from the
            // centre go back, so that they may join the problem taxon's side of the network.
            const std::string& st = data_.Sequence(t).States;
            differing.clear();
            for (size_t c = 0; c < characters; ++c)
                if (st[c] != centreStates[c] && !InStateSet(data_.AmbiguousStates, st[c]))
                    differing.push_back(c);
            if (differing.empty())
                continue;
            auto& rings = stars_[s].Rings;
            for (int r = 1; r <= radius_; ++r)
                for (size_t k = (r == 1 ? 1 : 0); k < rings[size_t(r)].size(); ++k) {
                    const int x = rings[size_t(r)][k];
                    if (x == 0)
                        continue;
                    const std::string& sx = data_.Sequence(x).States;
                    for (size_t c : differing)
                        if (sx[c] == st[c]) {
                            data_.Sequence(x).Active = true;
                            rings[size_t(r)][k] = 0;
                            break;
                        }
                }
        }
    }
    for (size_t s = 0; s < stars_.size(); ++s)
        if (IsMedian(stars_[s].Centre) && Members(s) <= 1)
            GiveBackMembers(s);
}

bool StarContraction::Round::Contract(AtomicTextFile& protocol)
{
    const int n = TaxonCount();
    std::vector<int> used;   // potential median vectors that became centres, in order
    struct Contracted { int centre; std::vector<int> members; };
    std::vector<Contracted> contracted;
    for (size_t s = 0; s < stars_.size(); ++s) {
        const int members = Members(s);
        const int centre = stars_[s].Centre;
        const bool median = IsMedian(centre);
        if (!(members >= 2 || (!median && members == 1)))
            continue;
        std::string line;
        int newCentre = centre;
        if (median) {
            used.push_back(centre);
            const int number = sc_.ScoCount + int(used.size());
            protocol.writeLine("Have generated a median vector. Name of the sequence: sco" +
                               RightAligned(IntToStr(number), 3));
            protocol.writeLine("Sequence of the median vector: ");
            protocol.writeLine(States(centre));
            line = "Have contracted seq. sco" + RightAligned(IntToStr(number), 3);
            newCentre = n + int(used.size());
        } else {
            line = "Have contracted seq. " + RightAligned(data_.Sequence(centre).Name, 6);
        }
        if (sc_.ContractionCount.size() <= size_t(newCentre))
            sc_.ContractionCount.resize(size_t(newCentre) + 1, 0);
        Contracted record{newCentre, {}};
        ForEachMember(s, [&](int, int x) {
            line += " with " + RightAligned(data_.Sequence(x).Name, 6);
            data_.Sequence(x).Active = false;
            ++sc_.ContractionCount[size_t(newCentre)];
            record.members.push_back(x);
        });
        protocol.writeLine(line);
        contracted.push_back(std::move(record));
    }
    // The generated centres become taxa behind the others. Their names keep every digit of
    // their number, so that no two taxa share a name however many rounds have run.
    for (size_t k = 0; k < used.size(); ++k) {
        const int number = sc_.ScoCount + int(k) + 1;
        if (!data_.InsertTaxon(n + int(k) + 1, States(used[k]), "sco" + IntToStr(number), 0))
            return false;
        table_.AddTaxon();
    }
    sc_.TaxonCount += int(used.size());
    sc_.ScoCount += int(used.size());
    protocol.writeLine();

    // Groups: each contracted centre represents its members and everything they represented.
    std::vector<int> groupOf(size_t(sc_.TaxonCount) + 1, -1);
    for (size_t g = 0; g < sc_.Groups.size(); ++g)
        if (!sc_.Groups[g].empty())
            groupOf[size_t(sc_.Groups[g][0])] = int(g);
    for (const auto& c : contracted) {
        int g = groupOf[size_t(c.centre)];
        if (g < 0) {
            g = int(sc_.Groups.size());
            sc_.Groups.push_back({c.centre});
            groupOf[size_t(c.centre)] = g;
        }
        for (int x : c.members) {
            const int h = groupOf[size_t(x)];
            if (h >= 0 && h != g) {
                auto moved = std::move(sc_.Groups[size_t(h)]);
                sc_.Groups[size_t(h)].clear();
                groupOf[size_t(x)] = -1;
                sc_.Groups[size_t(g)].insert(sc_.Groups[size_t(g)].end(), moved.begin(), moved.end());
            } else {
                sc_.Groups[size_t(g)].push_back(x);
            }
        }
    }
    return true;
}

bool StarContraction::Round::Run(AtomicTextFile& protocol)
{
    if (sc_.Progress.onStep)
        sc_.Progress.onStep(2);
    FindPotentialMedians();
    ProcessMessagesOrStop();
    if (sc_.Progress.onStep)
        sc_.Progress.onStep(3);
    FindStars();
    ProcessMessagesOrStop();
    IndexStars();
    ClosestStarWins();
    StarsAroundMedians();
    EqualDistances();
    ProcessMessagesOrStop();
    TakeMembers();
    ProblemTaxa();
    ProcessMessagesOrStop();
    const bool ok = Contract(protocol);
    sc_.PotentialMedianCount = 0;
    return ok;
}

StarContraction::StarContraction() = default;
StarContraction::~StarContraction() = default;

bool StarContraction::OpenDataFile(const std::string& fileName)
{
    distances_.reset();
    std::string rdfName;
    TranslationFailed = !TranslateForeignInput(fileName, /*binaryRecoding=*/false, rdfName);
    if (TranslationFailed)
        return false;
    const std::string ext = UpperCaseExtension(rdfName);
    Data = Trdf_DataSet();
    Data.UseStateSets(ext == "AMI" ? AminoAcidStateSets() : NucleotideOrBinaryStateSets());
    bool failed = false;
    Data.ReadFromFile(rdfName, failed, "SC", ext != "RMF");
    if (failed)
        return false;
    DataFileName = rdfName;
    Data.StripBlanksFromNames(true, true);
    if (!Data.IsAminoAcid())
        Data.ReplaceAmbiguousStates(true, true);
    if (Data.SequenceCount() > 2)
        StarRadius = 5;
    return true;
}

std::string StarContraction::ContinueQuestion() const
{
    return "There are " + RightAligned(IntToStr(TaxaLeft), 4) + " taxa left. Should the contraction be continued?";
}

std::string StarContraction::FinishedMessage() const
{
    return "Have finished star contraction. There are " + RightAligned(IntToStr(TaxaLeft), 4) + " taxa left.";
}

void StarContraction::FindIdenticalTaxa(AtomicTextFile& protocol)
{
    protocol.writeLine("Results of star contraction of the data file " + AbsolutePath(DataFileName));
    protocol.writeLine("Identical taxa: ");
    protocol.writeLine();
    const int n = TaxonCount;
    std::vector<char> paired(size_t(n) + 1, 0);
    std::vector<int> groupOf(size_t(n) + 1, -1);
    int lastPercent = -1;
    for (int i = 1; i < n; ++i) {
        if (!paired[size_t(i)]) {
            for (int j = i + 1; j <= n; ++j) {
                // A taxon already found identical to an earlier one is not paired again, so
                // that it is written once (pairs need not chain when ambiguous states remain).
                if (paired[size_t(j)] || (*distances_)(i, j) != 0)
                    continue;
                IdenticalPairs.emplace_back(i, j);
                paired[size_t(j)] = 1;
                Data.Sequence(j).Active = false;
                int& g = groupOf[size_t(i)];
                if (g < 0) {
                    g = int(Groups.size());
                    Groups.push_back({i});
                }
                Groups[size_t(g)].push_back(j);
                if (Progress.onIdenticalCount)
                    Progress.onIdenticalCount(int(IdenticalPairs.size()));
                protocol.writeLine("Taxon " + RightAligned(Data.Sequence(i).Name, 6) + " with taxon " +
                                   RightAligned(Data.Sequence(j).Name, 6));
            }
        }
        const int percent = int(int64_t(i) * 100 / std::max(1, n - 1));
        if (percent != lastPercent && Progress.onIdenticalProgress)
            Progress.onIdenticalProgress(lastPercent = percent);
    }
}

void StarContraction::WeightZeroForConstantCharacters()
{
    int first = 0;
    for (int t = 1; t <= TaxonCount && !first; ++t)
        if (Data.Sequence(t).Active)
            first = t;
    if (!first)
        return;
    for (int c = 1; c <= Data.CharacterCount(); ++c) {
        const char state = Data.State(first, c);
        bool varies = false;
        for (int t = first + 1; t <= TaxonCount && !varies; ++t)
            varies = Data.Sequence(t).Active && Data.State(t, c) != state;
        if (!varies)
            Data.SetWeight(c, 0);
    }
}

bool StarContraction::WriteResult(const std::string& fileName) const
{
    // The written data: the characters that still vary, each active taxon followed by the
    // taxa it represents (their own names and texts, its states).
    Trdf_DataSet out;
    out.SpecialFileType = 'S';
    std::vector<size_t> kept;
    for (int c = 1; c <= Data.CharacterCount(); ++c)
        if (Data.Character(c).Weight > 0) {
            kept.push_back(size_t(c - 1));
            Trdf_Character ch = Data.Character(c);
            ch.Active = true;
            out.Characters.push_back(ch);
        }
    std::vector<int> groupOf(size_t(TaxonCount) + 1, -1);
    for (size_t g = 0; g < Groups.size(); ++g)
        if (!Groups[g].empty())
            groupOf[size_t(Groups[g][0])] = int(g);
    for (int t = 1; t <= TaxonCount; ++t) {
        if (!Data.Sequence(t).Active)
            continue;
        std::string states;
        states.reserve(kept.size());
        for (size_t c : kept)
            states += Data.Sequence(t).States[c];
        Trdf_Sequence first = Data.Sequence(t);
        first.States = states;
        out.Sequences.push_back(first);
        if (groupOf[size_t(t)] < 0)
            continue;
        const auto& group = Groups[size_t(groupOf[size_t(t)])];
        for (size_t k = 1; k < group.size(); ++k) {
            Trdf_Sequence member = Data.Sequence(group[k]);
            member.States = states;
            member.Active = true;
            out.Sequences.push_back(member);
        }
    }
    return out.WriteToFile(fileName, true, true);
}

bool StarContraction::Calculate(const std::string& protocolFileName,
                                const std::function<std::optional<std::string>()>& resultFileName,
                                const std::function<bool(int round)>& continueAfterRound)
{
    Stopped = false;
    if (!CanCalculate())
        return false;
    AtomicTextFile protocol(protocolFileName);
    if (!protocol.isOpen()) {
        ShowMessage("The file " + protocolFileName + " cannot be written: " + protocol.error());
        return false;
    }
    StoppableCalculation running;
    try {
        return CalculateRounds(protocol, protocolFileName, resultFileName, continueAfterRound);
    } catch (const CalculationStopped&) {
        Stopped = true;
        protocol.discard();
        distances_.reset();
        Data.Clear();
        return false;
    }
}

bool StarContraction::CalculateRounds(AtomicTextFile& protocol, const std::string& protocolFileName,
                                      const std::function<std::optional<std::string>()>& resultFileName,
                                      const std::function<bool(int round)>& continueAfterRound)
{
    TaxonCount = Data.SequenceCount();
    PotentialMedianCount = ScoCount = TaxaLeft = Rounds = 0;
    ContractionCount.assign(size_t(TaxonCount) + 1, 0);
    Groups.clear();
    IdenticalPairs.clear();

    if (Progress.onStep)
        Progress.onStep(1);
    distances_ = std::make_unique<DifferenceTable>(Data, TaxonCount, [&](int row) {
        if (row % 64 == 0)
            KeepResponsiveOrStop();
    });
    FindIdenticalTaxa(protocol);
    ProcessMessagesOrStop();

    for (int round = 1; round <= 3; ++round) {
        Rounds = round;
        Round work(*this);
        if (!work.Run(protocol)) {
            protocol.discard();
            return false;
        }
        TaxaLeft = 0;
        for (int t = 1; t <= TaxonCount; ++t)
            if (Data.Sequence(t).Active)
                ++TaxaLeft;
        if (round < 3) {
            const bool goOn = continueAfterRound ? continueAfterRound(round) : AskYesNo(ContinueQuestion());
            if (!goOn)
                break;
        } else {
            ShowMessage(FinishedMessage());
        }
    }
    WeightZeroForConstantCharacters();
    bool written = true;
    if (const auto name = resultFileName ? resultFileName() : std::nullopt)
        written = WriteResult(*name);
    const bool protocolWritten = protocol.commit();
    if (!protocolWritten)
        ShowMessage("The file " + protocolFileName + " cannot be written: " + protocol.error());
    // The data set is consumed by the calculation.
    distances_.reset();
    Data.Clear();
    return written && protocolWritten;
}

std::string StarContraction::ProtocolFileNameFor() const
{
    std::string name = DataFileName.substr(0, DataFileName.size() >= 3 ? DataFileName.size() - 3 : 0) + "pro";
    ForceExtension("pro", name);
    return name;
}

std::string StarContraction::ResultFileNameFor() const
{
    std::string name = DataFileName.substr(0, DataFileName.size() >= 3 ? DataFileName.size() - 3 : 0) + "SCO";
    ForceExtension("SCO", name);
    return name;
}

std::optional<std::string> AskProtocolFileName(const std::string& presetName)
{
    FileDialogRequest request;
    request.caption = "Please specify the protocol file";
    request.filter = "Star contraction protocol files (*.pro)|*.pro";
    request.initialName = presetName;
    request.save = true;
    auto name = AskFileName(request);
    if (name)
        ForceExtension("pro", *name);
    return name;
}

std::optional<std::string> AskStarContractionResultFileName(const std::string& presetName)
{
    FileDialogRequest request;
    request.caption = "Please specify the result file";
    request.filter = "Star contracted files (*.sco)|*.sco";
    request.initialName = presetName;
    request.save = true;
    auto name = AskFileName(request);
    if (name)
        ForceExtension("SCO", *name);
    return name;
}
