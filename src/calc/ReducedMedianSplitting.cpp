/*
 * Finds and performs one division of a 0/1 column into two, holding the taxa of each character as
 * a bit set so that comparisons become set counts. The constructor takes states, frequencies and
 * taxon flags from the data set. MarkEquivalentCharacters then leaves one representative per group
 * of matching columns, ComputeIncompatibilities pairs the representatives, and SelectSplits weighs
 * candidates built from those pairs. The calls must come in that order, since each reads what the
 * one before stored. CarryOut changes the data set but not the bit sets, so a further round needs
 * a new SplitRound.
 */
#include "calc/ReducedMedianSplitting.h"

#include <cmath>

#include "calc/CalculationStop.h"

namespace {
char OtherState(char s) { return s == '0' ? '1' : '0'; }
}  // namespace

SplitRound::SplitRound(Trdf_DataSet& data, double reductionThreshold)
    : data_(data), threshold_(reductionThreshold)
{
    taxa_ = size_t(data.SequenceCount());
    characters_ = data.CharacterCount();
    // Duplicates (EqualTo above 0) belong to participating_ so that their frequencies count in
    // Score, but not to unequal_, where they would only repeat a comparison already made.
    all_ = participating_ = active_ = unequal_ = PackedSet(taxa_);
    frequency_.assign(taxa_, 0);
    for (size_t t = 0; t < taxa_; ++t) {
        const auto& seq = data.Sequences[t];
        all_.set(t);
        if (seq.Active)
            active_.set(t);
        if (seq.Active || seq.EqualTo > 0)
            participating_.set(t);
        if (seq.EqualTo == 0)
            unequal_.set(t);
        frequency_[t] = seq.Frequency;
    }
    // Slot 0 stays unused so that character numbers index directly. An inactive character keeps an
    // unfilled set, so its Active flag must be tested before the set is read.
    ones_.assign(size_t(characters_) + 1, PackedSet());
    for (int c = 1; c <= characters_; ++c) {
        if (!data.Character(c).Active)
            continue;
        // Any state other than "1" ends up as a 0 here, which is why Prepare stops the calculation
        // on other states beforehand.
        PackedSet ones(taxa_);
        for (size_t t = 0; t < taxa_; ++t)
            if (data.Sequences[t].States[size_t(c - 1)] == '1')
                ones.set(t);
        ones_[size_t(c)] = std::move(ones);
    }
    incompatible_.assign(size_t(characters_) + 1, {});
    // The same pairs are held twice: as bits for the single lookup in Incompatible, and as lists
    // for walking through the partners in SelectSplits.
    incompatibleBits_.assign(size_t(characters_) + 1, PackedSet(size_t(characters_) + 1));
}

PackedSet SplitRound::Column(int character, char state) const
{
    return state == '1' ? ones_[size_t(character)] : all_.minus(ones_[size_t(character)]);
}

SplitRound::Classes SplitRound::Divide(const PackedSet& cls, int character) const
{
    // The two halves are disjoint and together make up cls. The counting shortcuts in SelectSplits
    // and the overlap tests in Score depend on that.
    return {cls.minus(ones_[size_t(character)]), cls & ones_[size_t(character)]};
}

void SplitRound::MarkEquivalentCharacters()
{
    // Marks from an earlier round no longer hold once a split has rewritten columns.
    for (auto& c : data_.Characters)
        c.EqualTo = 0;
    const size_t unequalCount = unequal_.count();
    for (int i = 1; i <= characters_; ++i) {
        // Only a character that is not itself marked can become a reference, so EqualTo points
        // straight at a representative and chains do not arise.
        if (!data_.Character(i).Active || data_.Character(i).EqualTo != 0)
            continue;
        const PackedSet iOnes = ones_[size_t(i)] & unequal_;
        for (int j = i + 1; j <= characters_; ++j) {
            auto& cj = data_.Character(j);
            if (!cj.Active || cj.EqualTo != 0)
                continue;
            // With 5 taxa, 00110 and 11001 share no ones and no zeros, so same is 0
            // (complementary). Two columns 00110 share 2 ones and 5-2-2+2 = 3 zeros, so same is 5
            // (identical).
            const PackedSet jOnes = ones_[size_t(j)] & unequal_;
            // Equal in every taxon, or different in every taxon.
            const size_t same = iOnes.countAnd(jOnes) + (unequalCount - iOnes.count() - jOnes.count() + iOnes.countAnd(jOnes));
            if (same == unequalCount || same == 0)
                cj.EqualTo = i;
        }
    }
}

void SplitRound::ComputeIncompatibilities()
{
    std::vector<int> candidates;
    for (int c = 1; c <= characters_; ++c)
        if (data_.Character(c).Active && data_.Character(c).EqualTo == 0)
            candidates.push_back(c);
    const size_t total = taxa_;
    for (size_t a = 0; a < candidates.size(); ++a) {
        const int i = candidates[a];
        const PackedSet& iOnes = ones_[size_t(i)];
        const size_t iCount = iOnes.count();
        for (size_t b = a + 1; b < candidates.size(); ++b) {
            const int j = candidates[b];
            const PackedSet& jOnes = ones_[size_t(j)];
            // The four state pairs follow from three counts. With 10 taxa, 6 ones in i, 5 in j and
            // 3 shared, there are 3 only in i, 2 only in j and 10-6-5+3 = 2 in neither, so the
            // pair is incompatible. One zero among the four makes it compatible.
            const size_t both = iOnes.countAnd(jOnes);
            const size_t jCount = jOnes.count();
            const size_t onlyI = iCount - both, onlyJ = jCount - both;
            const size_t neither = total - iCount - jCount + both;
            if (both && onlyI && onlyJ && neither) {
                incompatibleBits_[size_t(i)].set(size_t(j));
                incompatibleBits_[size_t(j)].set(size_t(i));
            }
        }
    }
    for (int c : candidates)
        incompatibleBits_[size_t(c)].forEach([&](size_t j) { incompatible_[size_t(c)].push_back(int(j)); });
}

int SplitRound::GroupWeight(int character) const
{
    // Filled at the start of SelectSplits; there is nothing to read before that.
    return groupWeight_[size_t(character)];
}

int64_t SplitRound::Frequency(const PackedSet& taxa) const
{
    int64_t f = 0;
    taxa.forEach([&](size_t t) { f += frequency_[t]; });
    return f;
}

// The frequency score of splitting p at state s by the items (q first): how many individuals
// of the other class support the two new groups beyond the split class itself.
int SplitRound::Score(int p, char s, int q, const std::vector<int>& items) const
{
    const PackedSet stateClass = participating_ & Column(p, s);
    const PackedSet otherClass = participating_ & Column(p, OtherState(s));
    // Starts as the other class divided by q. Each further item may replace one group by a smaller
    // one of its own, so the two groups need not cover the whole class in the end.
    Classes primed = Divide(otherClass, q);
    for (size_t k = 1; k < items.size(); ++k) {
        const Classes byX = Divide(otherClass, items[k]);
        // Looks for a group of the running division that has no taxon in common with a group made
        // by x. The first match decides which group of x corresponds to which; when all four pairs
        // overlap, x changes nothing.
        const bool zz = !primed.zero.intersects(byX.zero);
        const bool zo = !zz && !primed.zero.intersects(byX.other);
        const bool oz = !zz && !zo && !primed.other.intersects(byX.zero);
        const bool oo = !zz && !zo && !oz && !primed.other.intersects(byX.other);
        if (zz || oo) {
            // Both sizes are compared before either group is replaced. A replacing group has no
            // taxon in common with the group that is kept, so frequencies are not counted twice
            // below.
            const bool zeroShrinks = byX.other.count() < primed.zero.count();
            const bool otherShrinks = byX.zero.count() < primed.other.count();
            if (zeroShrinks)
                primed.zero = byX.other;
            if (otherShrinks)
                primed.other = byX.zero;
        } else if (zo || oz) {
            const bool zeroShrinks = byX.zero.count() < primed.zero.count();
            const bool otherShrinks = byX.other.count() < primed.other.count();
            if (zeroShrinks)
                primed.zero = byX.zero;
            if (otherShrinks)
                primed.other = byX.other;
        }
    }
    const int64_t total = Frequency(otherClass);
    const int64_t fz = Frequency(primed.zero), fo = Frequency(primed.other);
    const Classes byQ = Divide(stateClass, q);
    const int64_t a0 = Frequency(byQ.zero), a1 = Frequency(byQ.other);
    // Individuals in neither group count for both sides. With total 10, fz 5, fo 3, a0 1 and a1 2,
    // rest is 2, x is 5+2-1 = 6, y is 3+2-2 = 3 and the score is 9. With a1 at 5, y drops to 0 and
    // so does the score, which makes SelectSplits pass the candidate over.
    const int64_t rest = total - fz - fo;
    const int64_t x = fz + rest - a0, y = fo + rest - a1;
    return (x > 0 && y > 0) ? int(x + y) : 0;
}

// True when a character with state s exactly on `stateTaxa` (1-s elsewhere) is compatible,
// over the active taxa, with every active character outside the site's incompatibility list.
bool SplitRound::CompatibleWithRest(int site, const PackedSet& stateTaxa) const
{
    const PackedSet inside = stateTaxa & active_;
    const PackedSet outside = active_.minus(stateTaxa);
    for (int c = 1; c <= characters_; ++c) {
        const auto& ch = data_.Character(c);
        // A marked character repeats the column of its representative, and conflicts the site
        // already has are no reason to refuse the split.
        if (!ch.Active || ch.EqualTo != 0 || c == site || Incompatible(site, c))
            continue;
        const PackedSet& ones = ones_[size_t(c)];
        const size_t inOnes = inside.countAnd(ones), outOnes = outside.countAnd(ones);
        // All four combinations occur when both sides hold a 1 and both also hold a 0 at c. An
        // empty side cannot cause a conflict.
        if (inOnes && inOnes < inside.count() && outOnes && outOnes < outside.count())
            return false;
    }
    return true;
}

std::vector<SplitEntry> SplitRound::SelectSplits()
{
    std::vector<SplitEntry> choice;
    // A character weighs with the characters equivalent to it.
    groupWeight_.assign(size_t(characters_) + 1, 0);
    for (int c = 1; c <= characters_; ++c) {
        const auto& ch = data_.Character(c);
        // With character 2 of weight 3 and an equivalent character 5 of weight 4, slot 2 ends at 7
        // and slot 5 at 4. Only the slots of representatives are used for the choice.
        groupWeight_[size_t(c)] += ch.Weight;
        if (ch.Active && ch.EqualTo > 0)
            groupWeight_[size_t(ch.EqualTo)] += ch.Weight;
    }
    for (int p = 1; p <= characters_; ++p) {
        const auto& partners = incompatible_[size_t(p)];
        // Inactive and marked characters have empty lists too, so this also keeps their unfilled
        // bit sets from being used below.
        if (partners.empty())
            continue;
        KeepResponsiveOrStop();
        const int t = GroupWeight(p);
        const PackedSet classes[2] = {participating_ & Column(p, '0'), participating_ & Column(p, '1')};
        for (size_t qi = 0; qi < partners.size(); ++qi) {
            const int q = partners[qi];
            for (char s : {'0', '1'}) {
                const PackedSet& stateClass = classes[s == '1' ? 1 : 0];
                const Classes byQ = Divide(stateClass, q);
                const size_t zCount = byQ.zero.count(), oCount = byQ.other.count();
                const size_t classCount = zCount + oCount;
                // Characters that divide the split class exactly as q does.
                std::vector<int> items{q};
                // The group grows greedily in list order: x has to be compatible with every item
                // accepted so far, not just with q.
                for (size_t xi = qi + 1; xi < partners.size(); ++xi) {
                    const int x = partners[xi];
                    bool clash = false;
                    for (int item : items)
                        if (Incompatible(item, x)) {
                            clash = true;
                            break;
                        }
                    if (clash)
                        continue;
                    // Z2 and O2, the state class divided by x, are never built: Z and O lie
                    // inside the class, so Z meets Z2 exactly where Z holds a 0 at x.
                    const PackedSet& xOnes = ones_[size_t(x)];
                    const size_t o2Count = stateClass.countAnd(xOnes);
                    const size_t z2Count = classCount - o2Count;
                    bool joins = false;
                    // Each branch first finds one half of x that lies wholly inside Z or O; equal
                    // sizes then prove the two sets equal. With Z of 4 and O of 2 taxa, an x with
                    // ones exactly on Z gives o2Count 4 and z2Count 2, which equals oCount, so x
                    // joins. One more 1 inside O gives z2Count 1 and x stays out.
                    if (!byQ.zero.anyOutside(xOnes))
                        joins = oCount == z2Count;
                    else if (!byQ.zero.intersects(xOnes))
                        joins = oCount == o2Count;
                    else if (!byQ.other.anyOutside(xOnes))
                        joins = zCount == z2Count;
                    else if (!byQ.other.intersects(xOnes))
                        joins = zCount == o2Count;
                    if (joins)
                        items.push_back(x);
                }
                int m = 0;
                for (int item : items)
                    m += GroupWeight(item);
                // At a threshold of 2 and a site group weight of 3, partners weighing 6 together
                // pass and partners weighing 5 do not.
                if (!(double(m) >= double(t) * threshold_))
                    continue;
                const int score = Score(p, s, q, items);
                if (score == 0)
                    continue;
                const double ratio = double(m) / double(t);
                enum { Ignore, Replace, Add } action = Ignore;
                // The first candidate is taken without a comparison, so the initial best values
                // have no influence.
                if (choice.empty())
                    action = Replace;
                else {
                    const double d = ratio - bestRatio_;
                    if (d > 0.01)
                        action = Replace;
                    else if (std::fabs(d) <= 0.01) {
                        // Ratios within 0.01 of each other count as equal and the score decides.
                        // Against a best of 2.50 with score 8, a ratio of 2.505 needs a score of 9
                        // to replace it, while 2.60 replaces it at any score above 0.
                        if (score > bestScore_)
                            action = Replace;
                        else if (score == bestScore_ && choice.size() < size_t(MaxSplitChoices))
                            action = Add;
                    }
                }
                if (action == Ignore)
                    continue;
                // Tested before the list is touched, so a candidate that fails leaves the best so
                // far in place. Both halves have to pass, because each becomes a column of its
                // own.
                if (!CompatibleWithRest(p, byQ.zero) || !CompatibleWithRest(p, byQ.other))
                    continue;
                if (action == Replace) {
                    choice.clear();
                    bestRatio_ = ratio;
                    bestScore_ = score;
                }
                choice.push_back({p, q, s});
            }
        }
    }
    return choice;
}

bool SplitRound::CarryOut(const SplitEntry& split)
{
    const char s = split.State, other = OtherState(s);
    // Divided once, before any column is rewritten, and used for every site in the group.
    const Classes byQ = Divide(participating_ & Column(split.SiteCharacter, s), split.PartnerCharacter);
    std::vector<int> sites{split.SiteCharacter};
    for (int c = 1; c <= characters_; ++c)
        if (data_.Character(c).Active && data_.Character(c).EqualTo == split.SiteCharacter)
            sites.push_back(c);
    // Each member of the group gets the same two columns, a complementary one included. With state
    // 1 on the first four of six taxa and q dividing them two and two, 111100 becomes 110000 in
    // place and 001100 in the new column.
    for (int a : sites) {
        auto& site = data_.Character(a);
        site.EqualTo = 0;
        // A copy, because `site` refers into the data set and inserting a character may move what
        // it refers to.
        const Trdf_Character original = site;
        // The data set keeps weights of 0..99 for new characters; a heavier weight read from a
        // file is carried over afterwards so that the split halves weigh as the original did.
        const int insertWeight = std::min(std::max(original.Weight, MinWeight), MaxWeight);
        // A refusal part way leaves the sites handled before it already split; RunSplittingStage
        // then ends the calculation.
        if (!data_.InsertCharacter(data_.CharacterCount() + 1, insertWeight, std::string(taxa_, other),
                                   original.DefaultState, original.Name))
            return false;
        const int added = data_.CharacterCount();
        // A weight of 250 goes in as 99 and is put back to 250 here. The Active flag is set
        // afterwards from the real weight.
        data_.Character(added).Weight = original.Weight;
        data_.Character(added).Active = original.Weight != 0;
        for (size_t t = 0; t < taxa_; ++t) {
            auto& states = data_.Sequences[t].States;
            states[size_t(a - 1)] = byQ.zero.test(t) ? s : other;
            states[size_t(added - 1)] = byQ.other.test(t) ? s : other;
        }
    }
    return true;
}
