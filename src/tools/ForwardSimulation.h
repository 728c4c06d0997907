#pragma once
// Forward simulation of a population of binary haplotypes: Wright-Fisher reproduction, random or
// scheduled changes of population size and infinite-sites mutation, generation by generation.
//
// The observable process is the textbook one: every individual carries a text of "0"/"1", one per
// segregating site; a new site appends "1" to its carrier and "0" to everybody else. Held that way
// a generation costs (individuals x sites), which is hopeless for large populations. TSimSet
// therefore keeps each individual as a pointer into a tree of lineages: a lineage node adds one
// site to its parent's set (start haplotypes are roots holding their own "1" sites). Copying an
// individual copies a pointer, a mutation adds one node, and a site disappears with the last node
// that carries it (reference counts). The texts are built only when somebody looks at them.
//
// Everything draws from one SimulationRandom; a run is repeated exactly by giving the same seed.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- random numbers

// xoshiro256** seeded through splitmix64: the same seed gives the same numbers on every platform
// (the standard library's distributions are not portable, so the uniform draws are our own).
class SimulationRandom {
public:
    explicit SimulationRandom(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t Next();
    // Uniform integer in lo..hi (both included), without modulo bias.
    int64_t UniformInt(int64_t lo, int64_t hi);
    // Uniform real in [0, 1) with 53 random bits.
    double UniformReal();

private:
    uint64_t state_[4] = {};
};

// A seed taken from the clock (the form seeds each start with it).
uint64_t ClockSeed();

// ---------------------------------------------------------------- records

// An entry of a population list stands for Count equal individuals: a file may ask for millions of
// individuals of a few haplotypes, and holding each as its own text would make merely reading such
// a file cost seconds and gigabytes.
struct TSimSequence {
    std::string Sequence;  // "0"/"1", one per segregating site
    bool Alive = true;
    int64_t Count = 1;     // individuals with this sequence (at least 1)
};

class TPopulation {
public:
    std::vector<TSimSequence> Members;
    // Living individuals (the counts of the living entries).
    int64_t Size() const;
};

struct SimulationEvent {
    int Size = 1000;      // population size reached at the end of the event
    int Start = 20;       // generation at which the event starts
    int Duration = 5;     // generations the change takes
};

struct SimulationParameters {
    int SequenceLength = 369;      // mutation trials per individual and generation
    int YearsPerMutation = 20180;  // mean years between two mutations of one lineage
    int MaxSizeChange = 50;        // largest random size change per generation
    int Sigma = 3;                 // width of the random size change
    int GenerationDuration = 20;   // years per generation
    int GenerationCount = 1000;
    int RefreshInterval = 5;       // generations between display refreshes (and pruning)
    std::vector<SimulationEvent> Events;
};

// The spin ranges of the form; the command line is held to the same ranges.
struct SpinRange {
    int Min, Max, Default;
};
namespace simulation_limits {
inline constexpr SpinRange SequenceLength{1, 999, 369};
inline constexpr SpinRange YearsPerMutation{100, 999999, 20180};
inline constexpr SpinRange MaxSizeChange{0, 1000, 50};
inline constexpr SpinRange Sigma{1, 8, 3};
inline constexpr SpinRange GenerationDuration{10, 40, 20};
inline constexpr SpinRange GenerationCount{1, 9999, 1000};
inline constexpr SpinRange RefreshInterval{1, 20, 5};
inline constexpr SpinRange Sequences{1, 99999, 1000};
inline constexpr SpinRange Haplotypes{1, 10, 5};
inline constexpr SpinRange EventSize{1, 999999, 1000};
inline constexpr SpinRange EventStart{1, 9999, 20};
inline constexpr SpinRange EventDuration{1, 99, 5};
inline constexpr int MaxFrequency = 99999;  // what the frequency grid's mask "09999" lets through
}  // namespace simulation_limits

// ---------------------------------------------------------------- reading the parameters

// The parameters as the form's spins and event grid hold them (texts).
struct SimulationParameterTexts {
    std::string SequenceLength = "369";
    std::string YearsPerMutation = "20180";
    std::string MaxSizeChange = "50";
    std::string Sigma = "3";
    std::string GenerationDuration = "20";
    std::string GenerationCount = "1000";
    std::string RefreshInterval = "5";
    std::vector<std::array<std::string, 3>> Events;  // size, start generation, duration
};

enum class SimulationField {
    None,
    SequenceLength,
    YearsPerMutation,
    MaxSizeChange,
    Sigma,
    GenerationDuration,
    GenerationCount,
    RefreshInterval,
    Events,
};

// Reads the parameters in the form's order. A text that is not a number within its spin's range
// shows the field's message and returns that field (the form focuses it); None on success.
SimulationField ReadSimulationParameters(const SimulationParameterTexts& texts, SimulationParameters& parameters);

// ---------------------------------------------------------------- start population

struct GeneratedPopulationRequest {
    std::string Sequences = "1000";
    std::string Haplotypes = "5";
    bool EquallyDistributed = true;
    std::vector<std::string> Frequencies;  // one text per haplotype ("Distribution as described")
};

// The number in a frequency-grid row: its digits read as an integer (at most 10 digits);
// nothing when the row holds no digit or too many.
std::optional<int64_t> FrequencyValue(const std::string& row);
// round(sequences / haplotypes), the value every frequency row starts with.
int64_t EqualFrequency(int64_t sequences, int64_t haplotypes);

// Haplotype k (k = 1..h) has h sites with "1" at site k only; its number of individuals is
// round(sequences / h) or the frequency of row k. Shows the message of the first bad value.
bool GenerateStartPopulation(const GeneratedPopulationRequest& request, TPopulation& population);

// ".fsi": each line is a sequence (characters other than "0"/"1" ignored), ";" and a count (its
// digits); a line yields max(1, count) individuals. ".rdf": binary data, ambiguous states
// replaced, each taxon yields Frequency individuals. A line or taxon becomes one entry with its
// count. Then the four-gamete test.
// Shows a message and returns false when the file is refused.
bool LoadStartPopulation(const std::string& fileName, TPopulation& population);
bool ReadSimulationFile(const std::string& fileName, TPopulation& population);
bool ReadRdfStartPopulation(const std::string& fileName, TPopulation& population);

// False (after the message) when some pair of sites shows all four combinations 00, 01, 10, 11.
bool PassesFourGameteTest(const TPopulation& population);

// ---------------------------------------------------------------- the evolving population

class TSimSet {
public:
    TSimSet() = default;
    explicit TSimSet(const TPopulation& start);

    // Entries of the list, dead ones included (until RemoveDead).
    int Count() const { return static_cast<int>(individuals_.size()); }
    int AliveCount() const { return aliveCount_; }
    bool Alive(int index) const { return individuals_[static_cast<size_t>(index)] >= 0; }
    // Number of sites (columns), including sites nobody carries until RemoveUninformativeSites.
    int SiteCount() const { return static_cast<int>(siteCarriers_.size()); }
    // The text of entry `index` (0-based); "" for a dead entry.
    std::string Sequence(int index) const;
    // Sites (0-based columns, ascending) where entry `index` has "1".
    std::vector<int> OneSites(int index) const;
    // The whole list as texts.
    TPopulation ToPopulation() const;

    // Wright-Fisher step. `parents` holds, for each offspring, the chosen entry (0-based) among
    // the current entries, which must all be alive. Entries chosen by nobody die; an entry chosen
    // c > 1 times passes copies to c - 1 entries: the first dead entry of the list, or a new entry
    // at the end when none is dead.
    void Reproduce(const std::vector<int>& parents);
    // Drops the dead entries, keeping the order of the others.
    void RemoveDead();
    // A new site: "1" for entry `index`, "0" for every other entry.
    void AddSite(int index);
    // Deletes every site where no entry has "1".
    void RemoveUninformativeSites();

    // Distinct sequences in first-met order over the entries, as lineage keys: two entries have the
    // same key exactly when they have the same sequence. `AllZero` tells which key is the empty set.
    struct Grouping {
        std::vector<int> keys;       // lineage node of each distinct sequence, first-met order
        std::vector<int> counts;     // individuals carrying it
    };
    Grouping DistinctSequences() const;
    bool IsAllZeroKey(int key) const;
    // The "1" sites of a key.
    std::vector<int> KeySites(int key) const;

    // Live lineage nodes (for tests and benchmarks of the memory held).
    int NodeCount() const { return static_cast<int>(nodes_.size() - freeNodes_.size()); }

private:
    struct Node {
        int32_t parent = -1;  // -1 for a root
        int32_t site = -1;    // the site this node adds; -1 for a root
        int32_t root = -1;    // index into rootSites_ for a root
        int32_t refs = 0;     // individuals pointing here + child nodes
    };
    int NewNode();
    void Acquire(int node) { ++nodes_[static_cast<size_t>(node)].refs; }
    void Release(int node);
    void CollectSites(int node, std::vector<int>& sites) const;

    std::vector<Node> nodes_;
    std::vector<int32_t> freeNodes_;
    std::vector<std::vector<int32_t>> rootSites_;
    std::vector<int32_t> siteCarriers_;    // live nodes carrying each site
    std::vector<int32_t> individuals_;     // node of each entry, -1 when dead
    int aliveCount_ = 0;
};

// ---------------------------------------------------------------- the random draws of one generation

// For each of n offspring a parent drawn uniformly among m entries (0-based).
void DrawParents(SimulationRandom& random, int m, int n, std::vector<int>& parents);
// The mutations of one generation: for each of n individuals in order, `trials` Bernoulli trials
// of probability `rate`; the result lists the individual (0-based) of every success in order.
// The successes are found by geometric skips between them, which gives the same distribution
// as drawing every trial, at a cost proportional to the number of mutations.
void DrawMutations(SimulationRandom& random, int n, int trials, double rate, std::vector<int>& mutated);

// ---------------------------------------------------------------- the simulation

class ForwardSimulation {
public:
    ForwardSimulation(const SimulationParameters& parameters, const TPopulation& start, uint64_t seed);

    const SimulationParameters& Parameters() const { return parameters_; }
    int PopulationSize() const { return populationSize_; }
    int BaseSize() const { return baseSize_; }
    // Size per generation 0..GenerationCount; generations not yet simulated hold 0.
    const std::vector<int64_t>& SizeHistory() const { return sizeHistory_; }
    TSimSet& SimSet() { return simSet_; }
    const TSimSet& SimSet() const { return simSet_; }
    SimulationRandom& Random() { return random_; }
    // The last generation simulated (0 before the first).
    int Generation() const { return generation_; }
    bool Finished() const { return generation_ >= parameters_.GenerationCount; }
    // Sites created by mutation so far.
    int64_t MutationCount() const { return mutationCount_; }
    // Mutation probability of one trial: GenerationDuration / SequenceLength / YearsPerMutation.
    double MutationRate() const;

    // The size of generation g: the first event of the list covering g (half-cosine ramp from the
    // size at its start to its size), else a random change; never below 2 (with a message).
    int PopulationSizeAt(int g);
    // Simulates the next generation; at a multiple of RefreshInterval the uninformative sites are
    // removed and true is returned (the displays are due).
    bool NextGeneration();

private:
    SimulationParameters parameters_;
    SimulationRandom random_;
    TSimSet simSet_;
    std::vector<int64_t> sizeHistory_;
    int populationSize_ = 0;
    int baseSize_ = 0;
    int generation_ = 0;
    int64_t mutationCount_ = 0;
    std::vector<int> parents_, mutated_;
};

extern const char* const kMinimumSizeMessage;

// ---------------------------------------------------------------- saving

// One line per haplotype: its sequence, ";", its count; the all-zero root first. Written through a
// temporary file; shows a message and returns false when the file cannot be written.
struct SavedHaplotype {
    std::string Sequence;
    int64_t Count = 0;
};
bool WriteSimulationFile(const std::string& fileName, const std::vector<SavedHaplotype>& haplotypes);
// The haplotypes as saved: the all-zero root (with the individuals carrying it, maybe none), then the
// other distinct sequences in first-met order.
std::vector<SavedHaplotype> SavedHaplotypes(const TSimSet& set);
