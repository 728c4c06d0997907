#include "tools/ForwardSimulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

const char* const kMinimumSizeMessage = "Minimum population size (2) has reached.";

namespace {

const char* const kFourGameteMessage =
    "The dataset contains incompatible characters. Please correct this and try again.";
const char* const kPopulationSizeMessage = "The population size is invalid.";

// The largest start population accepted from a file: beyond it the memory of the machine, not the
// simulation, would decide what happens.
constexpr int64_t kMaxStartPopulation = 10'000'000;

uint64_t SplitMix(uint64_t& x)
{
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint64_t RotateLeft(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// An integer within the spin's range, or nothing.
std::optional<int> SpinValue(const std::string& text, const SpinRange& range)
{
    const std::optional<int32_t> value = ParseInt(text);
    if (!value || *value < range.Min || *value > range.Max)
        return std::nullopt;
    return *value;
}

}  // namespace

// ---------------------------------------------------------------- random numbers

void SimulationRandom::Seed(uint64_t seed)
{
    uint64_t x = seed;
    for (uint64_t& s : state_)
        s = SplitMix(x);
}

uint64_t SimulationRandom::Next()
{
    const uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

int64_t SimulationRandom::UniformInt(int64_t lo, int64_t hi)
{
    const uint64_t range = static_cast<uint64_t>(hi - lo) + 1;
    if (range == 0)
        return static_cast<int64_t>(Next());
    // Lemire's multiply-and-reject: unbiased and without a division in the common case.
    unsigned __int128 product = static_cast<unsigned __int128>(Next()) * range;
    uint64_t low = static_cast<uint64_t>(product);
    if (low < range) {
        const uint64_t threshold = (0 - range) % range;
        while (low < threshold) {
            product = static_cast<unsigned __int128>(Next()) * range;
            low = static_cast<uint64_t>(product);
        }
    }
    return lo + static_cast<int64_t>(product >> 64);
}

double SimulationRandom::UniformReal()
{
    return static_cast<double>(Next() >> 11) * 0x1.0p-53;
}

uint64_t ClockSeed()
{
    uint64_t x = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                 static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return SplitMix(x);
}

// ---------------------------------------------------------------- reading the parameters

SimulationField ReadSimulationParameters(const SimulationParameterTexts& texts, SimulationParameters& parameters)
{
    namespace L = simulation_limits;
    struct Step {
        const std::string& text;
        const SpinRange& range;
        int& target;
        SimulationField field;
        const char* message;
    };
    SimulationParameters read = parameters;
    const Step steps[] = {
        {texts.SequenceLength, L::SequenceLength, read.SequenceLength, SimulationField::SequenceLength,
         "The specified sequence length is invalid. Please correct this."},
        {texts.YearsPerMutation, L::YearsPerMutation, read.YearsPerMutation, SimulationField::YearsPerMutation,
         "The specified value for the number of years per mutation is invalid."},
        {texts.MaxSizeChange, L::MaxSizeChange, read.MaxSizeChange, SimulationField::MaxSizeChange,
         "The specified value for the population size variation is invalid."},
        {texts.Sigma, L::Sigma, read.Sigma, SimulationField::Sigma,
         "The specified value for the population size variation is invalid."},
        {texts.GenerationDuration, L::GenerationDuration, read.GenerationDuration,
         SimulationField::GenerationDuration, "The specified value for the generation duration in years is invalid."},
        {texts.GenerationCount, L::GenerationCount, read.GenerationCount, SimulationField::GenerationCount,
         "The specified value for the number of generations is invalid."},
        {texts.RefreshInterval, L::RefreshInterval, read.RefreshInterval, SimulationField::RefreshInterval,
         "The specified value for the refresh interval is invalid."},
    };
    for (const Step& step : steps) {
        const std::optional<int> value = SpinValue(step.text, step.range);
        if (!value) {
            ShowMessage(step.message);
            return step.field;
        }
        step.target = *value;
    }
    read.Events.clear();
    for (const auto& row : texts.Events) {
        const std::optional<int> size = SpinValue(row[0], L::EventSize);
        const std::optional<int> start = SpinValue(row[1], L::EventStart);
        const std::optional<int> duration = SpinValue(row[2], L::EventDuration);
        if (!size || !start || !duration) {
            ShowMessage("At least one value within the event specification(s) is invalid.");
            return SimulationField::Events;
        }
        read.Events.push_back({*size, *start, *duration});
    }
    parameters = read;
    return SimulationField::None;
}

// ---------------------------------------------------------------- start population

std::optional<int64_t> FrequencyValue(const std::string& row)
{
    std::string digits;
    for (char c : row) {
        // Other characters are passed over, but a minus sign makes it no count ("-3" is not 3).
        if (c == '-' && digits.empty())
            return std::nullopt;
        if (c >= '0' && c <= '9')
            digits += c;
    }
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    return std::stoll(digits);
}

int64_t EqualFrequency(int64_t sequences, int64_t haplotypes)
{
    return RoundHalfEven(static_cast<double>(sequences) / static_cast<double>(haplotypes));
}

bool GenerateStartPopulation(const GeneratedPopulationRequest& request, TPopulation& population)
{
    namespace L = simulation_limits;
    const std::optional<int> haplotypes = SpinValue(request.Haplotypes, L::Haplotypes);
    if (!haplotypes) {
        ShowMessage("The specified number of haplotypes is invalid.");
        return false;
    }
    const std::optional<int> sequences = SpinValue(request.Sequences, L::Sequences);
    if (!sequences) {
        ShowMessage(kPopulationSizeMessage);
        return false;
    }
    const int h = *haplotypes;
    std::vector<int64_t> counts(static_cast<size_t>(h), EqualFrequency(*sequences, h));
    if (!request.EquallyDistributed) {
        for (int k = 0; k < h; ++k) {
            const std::optional<int64_t> value = k < static_cast<int>(request.Frequencies.size())
                                                     ? FrequencyValue(request.Frequencies[static_cast<size_t>(k)])
                                                     : std::nullopt;
            if (!value || *value > L::MaxFrequency) {
                ShowMessage("At least one specified frequency is invalid.");
                return false;
            }
            counts[static_cast<size_t>(k)] = *value;
        }
    }
    int64_t total = 0;
    for (int64_t c : counts)
        total += c;
    // One sequence in three haplotypes rounds to none at all: nothing could reproduce.
    if (total == 0) {
        ShowMessage(kPopulationSizeMessage);
        return false;
    }
    population.Members.clear();
    for (int k = 0; k < h; ++k) {
        if (counts[static_cast<size_t>(k)] <= 0)
            continue;
        std::string sequence(static_cast<size_t>(h), '0');
        sequence[static_cast<size_t>(k)] = '1';
        population.Members.push_back({std::move(sequence), true, counts[static_cast<size_t>(k)]});
    }
    return true;
}

bool ReadSimulationFile(const std::string& fileName, TPopulation& population)
{
    std::vector<std::string> lines;
    std::string error;
    if (!ReadTextLines(fileName, lines, &error, SmallFormatByteLimit, 32)) {
        ShowMessage("Unknown error: " + error);
        return false;
    }
    TPopulation read;
    int64_t total = 0;
    size_t length = std::string::npos;
    for (const std::string& line : lines) {
        const size_t semicolon = line.find(';');
        std::string sequence, digits;
        for (size_t i = 0; i < std::min(semicolon, line.size()); ++i)
            if (line[i] == '0' || line[i] == '1')
                sequence += line[i];
        bool negative = false;
        if (semicolon != std::string::npos)
            for (size_t i = semicolon + 1; i < line.size(); ++i) {
                if (line[i] == '-' && digits.empty())
                    negative = true;
                if (line[i] >= '0' && line[i] <= '9')
                    digits += line[i];
            }
        if (digits.empty() || negative) {
            // The conversion error of the count field, as the program's general error report words it.
            const std::string field = semicolon == std::string::npos ? std::string() : line.substr(semicolon + 1);
            ShowMessage("'" + field + "' is not a valid integer value");
            return false;
        }
        if (length == std::string::npos)
            length = sequence.size();
        else if (sequence.size() != length) {
            ShowMessage("The sequences of the simulation file differ in length.");
            return false;
        }
        const int64_t count = digits.size() > 8 ? kMaxStartPopulation + 1 : std::stoll(digits);
        total += std::max<int64_t>(1, count);
        if (total > kMaxStartPopulation) {
            ShowMessage(kPopulationSizeMessage);
            return false;
        }
        read.Members.push_back({std::move(sequence), true, std::max<int64_t>(1, count)});
    }
    if (total == 0) {
        ShowMessage(kPopulationSizeMessage);
        return false;
    }
    population = std::move(read);
    return true;
}

bool ReadRdfStartPopulation(const std::string& fileName, TPopulation& population)
{
    Trdf_DataSet data;
    data.UseStateSets(BinaryStateSets());
    bool failed = false;
    data.ReadFromFile(fileName, failed, "SIM", true);
    if (failed || data.SequenceCount() == 0)
        return false;
    data.ReplaceAmbiguousStates(true, true);
    TPopulation read;
    int64_t total = 0;
    for (const Trdf_Sequence& taxon : data.Sequences) {
        if (taxon.Frequency <= 0)
            continue;
        total += taxon.Frequency;
        if (total > kMaxStartPopulation) {
            ShowMessage(kPopulationSizeMessage);
            return false;
        }
        read.Members.push_back({taxon.States, true, taxon.Frequency});
    }
    if (read.Members.empty()) {
        ShowMessage(kPopulationSizeMessage);
        return false;
    }
    population = std::move(read);
    return true;
}

bool PassesFourGameteTest(const TPopulation& population)
{
    // Only the distinct sequences matter; each site becomes a bit set over them.
    std::vector<const std::string*> distinct;
    {
        std::unordered_map<std::string, int> seen;
        for (const TSimSequence& member : population.Members) {
            if (!member.Alive || member.Count <= 0)
                continue;
            if (seen.emplace(member.Sequence, 0).second)
                distinct.push_back(&member.Sequence);
        }
    }
    if (distinct.empty())
        return true;
    const size_t sites = distinct.front()->size();
    const size_t words = (distinct.size() + 63) / 64;
    std::vector<uint64_t> columns(sites * words, 0);
    for (size_t h = 0; h < distinct.size(); ++h)
        for (size_t s = 0; s < sites && s < distinct[h]->size(); ++s)
            if ((*distinct[h])[s] == '1')
                columns[s * words + h / 64] |= uint64_t{1} << (h % 64);
    const uint64_t lastMask = distinct.size() % 64 == 0 ? ~uint64_t{0} : (uint64_t{1} << (distinct.size() % 64)) - 1;
    for (size_t i = 0; i < sites; ++i) {
        const uint64_t* a = &columns[i * words];
        for (size_t j = i + 1; j < sites; ++j) {
            const uint64_t* b = &columns[j * words];
            uint64_t both = 0, onlyA = 0, onlyB = 0, neither = 0;
            for (size_t w = 0; w < words; ++w) {
                const uint64_t mask = w + 1 == words ? lastMask : ~uint64_t{0};
                both |= a[w] & b[w];
                onlyA |= a[w] & ~b[w];
                onlyB |= ~a[w] & b[w] & mask;
                neither |= ~a[w] & ~b[w] & mask;
            }
            if (both && onlyA && onlyB && neither) {
                ShowMessage(kFourGameteMessage);
                return false;
            }
        }
    }
    return true;
}

bool LoadStartPopulation(const std::string& fileName, TPopulation& population)
{
    TPopulation read;
    const bool ok = LowerCaseExtension(fileName) == "rdf" ? ReadRdfStartPopulation(fileName, read)
                                                       : ReadSimulationFile(fileName, read);
    if (!ok || !PassesFourGameteTest(read))
        return false;
    population = std::move(read);
    return true;
}

int64_t TPopulation::Size() const
{
    int64_t size = 0;
    for (const TSimSequence& member : Members)
        if (member.Alive)
            size += member.Count;
    return size;
}

// ---------------------------------------------------------------- the evolving population

TSimSet::TSimSet(const TPopulation& start)
{
    std::unordered_map<std::string, int> roots;
    size_t length = 0;
    for (const TSimSequence& member : start.Members)
        length = std::max(length, member.Sequence.size());
    siteCarriers_.assign(length, 0);
    for (const TSimSequence& member : start.Members) {
        if (!member.Alive) {
            individuals_.insert(individuals_.end(), static_cast<size_t>(std::max<int64_t>(0, member.Count)), -1);
            continue;
        }
        if (member.Count <= 0)
            continue;
        auto [it, isNew] = roots.emplace(member.Sequence, 0);
        if (isNew) {
            const int node = NewNode();
            nodes_[static_cast<size_t>(node)].root = static_cast<int32_t>(rootSites_.size());
            std::vector<int32_t> sites;
            for (size_t s = 0; s < member.Sequence.size(); ++s)
                if (member.Sequence[s] == '1') {
                    sites.push_back(static_cast<int32_t>(s));
                    ++siteCarriers_[s];
                }
            rootSites_.push_back(std::move(sites));
            it->second = node;
        }
        // Counts are held to the start-population limit, so they fit the node's reference count.
        nodes_[static_cast<size_t>(it->second)].refs += static_cast<int32_t>(member.Count);
        individuals_.insert(individuals_.end(), static_cast<size_t>(member.Count), it->second);
        aliveCount_ += static_cast<int>(member.Count);
    }
}

int TSimSet::NewNode()
{
    if (!freeNodes_.empty()) {
        const int node = freeNodes_.back();
        freeNodes_.pop_back();
        nodes_[static_cast<size_t>(node)] = Node();
        return node;
    }
    nodes_.emplace_back();
    return static_cast<int>(nodes_.size() - 1);
}

void TSimSet::Release(int node)
{
    while (node >= 0) {
        Node& n = nodes_[static_cast<size_t>(node)];
        if (--n.refs > 0)
            return;
        // The last individual of this lineage is gone: so are the sites it alone carried.
        if (n.site >= 0)
            --siteCarriers_[static_cast<size_t>(n.site)];
        if (n.root >= 0) {
            auto& sites = rootSites_[static_cast<size_t>(n.root)];
            for (int32_t s : sites)
                --siteCarriers_[static_cast<size_t>(s)];
            sites.clear();
            sites.shrink_to_fit();
        }
        const int parent = n.parent;
        freeNodes_.push_back(node);
        node = parent;
    }
}

void TSimSet::CollectSites(int node, std::vector<int>& sites) const
{
    while (node >= 0) {
        const Node& n = nodes_[static_cast<size_t>(node)];
        if (n.site >= 0)
            sites.push_back(n.site);
        if (n.root >= 0)
            sites.insert(sites.end(), rootSites_[static_cast<size_t>(n.root)].begin(),
                         rootSites_[static_cast<size_t>(n.root)].end());
        node = n.parent;
    }
}

std::vector<int> TSimSet::KeySites(int key) const
{
    std::vector<int> sites;
    CollectSites(key, sites);
    std::sort(sites.begin(), sites.end());
    return sites;
}

std::vector<int> TSimSet::OneSites(int index) const
{
    const int node = individuals_[static_cast<size_t>(index)];
    return node < 0 ? std::vector<int>() : KeySites(node);
}

std::string TSimSet::Sequence(int index) const
{
    if (!Alive(index))
        return std::string();
    std::string text(siteCarriers_.size(), '0');
    for (int s : OneSites(index))
        text[static_cast<size_t>(s)] = '1';
    return text;
}

TPopulation TSimSet::ToPopulation() const
{
    TPopulation population;
    population.Members.reserve(individuals_.size());
    for (int i = 0; i < Count(); ++i)
        population.Members.push_back({Sequence(i), Alive(i)});
    return population;
}

void TSimSet::Reproduce(const std::vector<int>& parents)
{
    const size_t m = individuals_.size();
    std::vector<int> chosen(m, 0);
    for (int p : parents)
        ++chosen[static_cast<size_t>(p)];
    for (size_t i = 0; i < m; ++i)
        if (chosen[i] == 0 && individuals_[i] >= 0) {
            Release(individuals_[i]);
            individuals_[i] = -1;
            --aliveCount_;
        }
    size_t firstDead = 0;
    for (size_t i = 0; i < m; ++i) {
        for (int copy = 1; copy < chosen[i]; ++copy) {
            const int node = individuals_[i];
            while (firstDead < individuals_.size() && individuals_[firstDead] >= 0)
                ++firstDead;
            Acquire(node);
            if (firstDead < individuals_.size())
                individuals_[firstDead] = node;
            else
                individuals_.push_back(node);
            ++aliveCount_;
        }
    }
}

void TSimSet::RemoveDead()
{
    individuals_.erase(std::remove(individuals_.begin(), individuals_.end(), -1), individuals_.end());
}

void TSimSet::AddSite(int index)
{
    const int old = individuals_[static_cast<size_t>(index)];
    const int node = NewNode();
    Node& n = nodes_[static_cast<size_t>(node)];
    n.parent = old;  // the individual's reference to `old` becomes the child's
    n.site = static_cast<int32_t>(siteCarriers_.size());
    n.refs = 1;
    siteCarriers_.push_back(1);
    individuals_[static_cast<size_t>(index)] = node;
}

void TSimSet::RemoveUninformativeSites()
{
    std::vector<int32_t> newIndex(siteCarriers_.size(), -1);
    int32_t kept = 0;
    for (size_t s = 0; s < siteCarriers_.size(); ++s)
        if (siteCarriers_[s] > 0) {
            newIndex[s] = kept;
            siteCarriers_[static_cast<size_t>(kept)] = siteCarriers_[s];
            ++kept;
        }
    if (kept == static_cast<int32_t>(siteCarriers_.size()))
        return;
    siteCarriers_.resize(static_cast<size_t>(kept));
    for (Node& n : nodes_)
        if (n.refs > 0 && n.site >= 0)
            n.site = newIndex[static_cast<size_t>(n.site)];
    for (auto& sites : rootSites_)
        for (int32_t& s : sites)
            s = newIndex[static_cast<size_t>(s)];
}

TSimSet::Grouping TSimSet::DistinctSequences() const
{
    Grouping grouping;
    std::vector<int32_t> slot(nodes_.size(), -1);
    for (int32_t node : individuals_) {
        if (node < 0)
            continue;
        int32_t& s = slot[static_cast<size_t>(node)];
        if (s < 0) {
            s = static_cast<int32_t>(grouping.keys.size());
            grouping.keys.push_back(node);
            grouping.counts.push_back(0);
        }
        ++grouping.counts[static_cast<size_t>(s)];
    }
    return grouping;
}

bool TSimSet::IsAllZeroKey(int key) const
{
    const Node& n = nodes_[static_cast<size_t>(key)];
    return n.root >= 0 && rootSites_[static_cast<size_t>(n.root)].empty();
}

// ---------------------------------------------------------------- the random draws of one generation

void DrawParents(SimulationRandom& random, int m, int n, std::vector<int>& parents)
{
    parents.resize(static_cast<size_t>(n));
    for (int& p : parents)
        p = static_cast<int>(random.UniformInt(0, m - 1));
}

void DrawMutations(SimulationRandom& random, int n, int trials, double rate, std::vector<int>& mutated)
{
    mutated.clear();
    const int64_t total = static_cast<int64_t>(n) * trials;
    if (rate <= 0.0 || total <= 0)
        return;
    const double logFailure = rate >= 1.0 ? -std::numeric_limits<double>::infinity() : std::log1p(-rate);
    int64_t position = -1;
    for (;;) {
        // Failures before the next success: geometric with parameter `rate`.
        const double u = 1.0 - random.UniformReal();  // in (0, 1]
        const double skip = std::floor(std::log(u) / logFailure);
        if (!(skip < static_cast<double>(total - position)))
            return;
        position += static_cast<int64_t>(skip) + 1;
        if (position >= total)
            return;
        mutated.push_back(static_cast<int>(position / trials));
    }
}

// ---------------------------------------------------------------- the simulation

ForwardSimulation::ForwardSimulation(const SimulationParameters& parameters, const TPopulation& start, uint64_t seed)
    : parameters_(parameters), random_(seed), simSet_(start)
{
    simSet_.RemoveDead();
    populationSize_ = simSet_.AliveCount();
    baseSize_ = populationSize_;
    sizeHistory_.assign(static_cast<size_t>(std::max(0, parameters_.GenerationCount)) + 1, 0);
    sizeHistory_[0] = populationSize_;
}

double ForwardSimulation::MutationRate() const
{
    return static_cast<double>(parameters_.GenerationDuration) / parameters_.SequenceLength /
           parameters_.YearsPerMutation;
}

int ForwardSimulation::PopulationSizeAt(int g)
{
    int64_t size = 0;
    bool inEvent = false;
    for (const SimulationEvent& event : parameters_.Events) {
        if (event.Start <= g && g <= event.Start + event.Duration) {
            if (g == event.Start)
                baseSize_ = populationSize_;
            const double phase = (g - event.Start) * std::numbers::pi / event.Duration - std::numbers::pi / 2;
            size = baseSize_ + RoundHalfEven((event.Size - baseSize_) * (std::sin(phase) + 1) / 2);
            inEvent = true;
            break;
        }
    }
    if (!inEvent) {
        const int sigma = parameters_.Sigma;
        const int64_t r = random_.UniformInt(1, 8000 * static_cast<int64_t>(sigma));
        const double f = static_cast<double>(r - 4000 * static_cast<int64_t>(sigma)) / 1000.0;
        const double s = f < 0 ? -1.0 : 1.0;
        size = RoundHalfEven(populationSize_ + parameters_.MaxSizeChange * s * std::exp(-f * f / (2.0 * sigma)));
        baseSize_ = static_cast<int>(size);
    }
    if (size < 2) {
        size = 2;
        ShowMessage(kMinimumSizeMessage);
    }
    return static_cast<int>(std::min<int64_t>(size, std::numeric_limits<int>::max()));
}

bool ForwardSimulation::NextGeneration()
{
    const int g = ++generation_;
    const int n = PopulationSizeAt(g);
    if (static_cast<size_t>(g) < sizeHistory_.size())
        sizeHistory_[static_cast<size_t>(g)] = n;
    DrawParents(random_, simSet_.Count(), n, parents_);
    simSet_.Reproduce(parents_);
    simSet_.RemoveDead();
    populationSize_ = n;
    DrawMutations(random_, n, parameters_.SequenceLength, MutationRate(), mutated_);
    for (int i : mutated_)
        simSet_.AddSite(i);
    mutationCount_ += static_cast<int64_t>(mutated_.size());
    if (g % parameters_.RefreshInterval != 0)
        return false;
    simSet_.RemoveUninformativeSites();
    return true;
}

// ---------------------------------------------------------------- saving

std::vector<SavedHaplotype> SavedHaplotypes(const TSimSet& set)
{
    const TSimSet::Grouping grouping = set.DistinctSequences();
    std::vector<SavedHaplotype> saved(1);
    saved[0].Sequence.assign(static_cast<size_t>(set.SiteCount()), '0');
    for (size_t h = 0; h < grouping.keys.size(); ++h) {
        if (set.IsAllZeroKey(grouping.keys[h])) {
            saved[0].Count += grouping.counts[h];
            continue;
        }
        SavedHaplotype haplotype;
        haplotype.Sequence.assign(static_cast<size_t>(set.SiteCount()), '0');
        for (int s : set.KeySites(grouping.keys[h]))
            haplotype.Sequence[static_cast<size_t>(s)] = '1';
        haplotype.Count = grouping.counts[h];
        saved.push_back(std::move(haplotype));
    }
    return saved;
}

bool WriteSimulationFile(const std::string& fileName, const std::vector<SavedHaplotype>& haplotypes)
{
    AtomicTextFile out(fileName);
    if (!out.isOpen()) {
        ShowMessage("The file " + fileName + " cannot be written: " + out.error());
        return false;
    }
    for (const SavedHaplotype& haplotype : haplotypes)
        out.writeLine(haplotype.Sequence + ";" + IntToStr(haplotype.Count));
    if (!out.commit()) {
        ShowMessage("The file " + fileName + " cannot be written: " + out.error());
        return false;
    }
    return true;
}
