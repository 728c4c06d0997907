// Harnesses of the readers beside the data and diagram files: traits tables and NEXUS TRAITS
// blocks, the original-names side file, kestrum's reading of a result file, the STR editor's
// .ych reader, the MP log's verdict and the generated start population of the simulation; and
// one harness that feeds the calculations themselves small data sets with extreme frequencies
// and weights, so that overflows in their sums are found as readers' faults are.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "calc/Median_joining.h"
#include "calc/Minimum_spanning.h"
#include "data/OriginalNames.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/TextFile.h"
#include "data/TraitTable.h"
#include "editors/StrDataSet.h"
#include "mp/Kestrum.h"
#include "mp/MpNetwork.h"
#include "shell/MpLauncher.h"
#include "tools/ForwardSimulation.h"
#include "tools/Mismatch.h"
#include "tools/PopulationStatistics.h"

TESSARA_FUZZ_TARGET(traits)
{
    fuzz::QuietPlatform();
    TraitTable table;
    ParseTraits(std::string(reinterpret_cast<const char*>(data), size), table);
    const TraitRowFinder finder(table);
    for (const char* name : {"t1", "T1", "EPI_ISL_1", "a"}) {
        finder.ExactRow(name);
        finder.FindRow(name);
    }
    return 0;
}

TESSARA_FUZZ_TARGET(names)
{
    fuzz::QuietPlatform();
    // The side file of a data file whose content the header's hash may or may not name.
    const std::string dataFile = fuzz::WriteInput(reinterpret_cast<const uint8_t*>("  ;1.0\r\n"), 8, ".rdf");
    const std::string side = OriginalNamesFileName(dataFile);
    {
        AtomicTextFile file(side);
        file.write(std::string(reinterpret_cast<const char*>(data), size));
        file.commit();
    }
    ReadOriginalNames(dataFile);
    fuzz::RemoveFile(side);
    return 0;
}

TESSARA_FUZZ_TARGET(kestrum)
{
    fuzz::QuietPlatform();
    MpNetwork network;
    std::string error;
    if (ReadMpNetwork(fuzz::WriteInput(data, size, ".out"), network, error) && network.Nodes.size() <= 60 &&
        network.Links.size() <= 120)
        SolveSteiner(SteinerGraphOf(network), SteinerMode::OneTree, {});
    return 0;
}

TESSARA_FUZZ_TARGET(strych)
{
    fuzz::QuietPlatform();
    TDataSet set;
    ReadYchFile(fuzz::WriteInput(data, size, ".ych"), set);
    return 0;
}

TESSARA_FUZZ_TARGET(mplog)
{
    fuzz::QuietPlatform();
    ReadMpLogVerdict(fuzz::WriteInput(data, size, ".log"));
    return 0;
}

TESSARA_FUZZ_TARGET(population)
{
    fuzz::QuietPlatform();
    // The bytes are the texts of the form's fields, separated by new lines: sequences,
    // haplotypes, then one frequency per line.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            fields.emplace_back();
        else
            fields.back() += static_cast<char>(data[i]);
    }
    GeneratedPopulationRequest request;
    request.Sequences = fields[0];
    request.Haplotypes = fields.size() > 1 ? fields[1] : "";
    request.EquallyDistributed = fields.size() <= 2;
    for (size_t i = 2; i < fields.size(); ++i)
        request.Frequencies.push_back(fields[i]);
    TPopulation population;
    GenerateStartPopulation(request, population);
    return 0;
}

namespace {

// Takes bytes from the front of the input; zero when it is used up.
struct ByteSource {
    const uint8_t* data;
    size_t size;
    uint32_t next(unsigned bytes)
    {
        uint32_t v = 0;
        for (unsigned k = 0; k < bytes; ++k) {
            v = v << 8;
            if (size > 0) {
                v |= *data++;
                --size;
            }
        }
        return v;
    }
};

}  // namespace

TESSARA_FUZZ_TARGET(calc)
{
    fuzz::QuietPlatform();
    // 3 to 8 taxa of 1 to 12 nucleotide characters, each frequency anything from 0 to
    // 2147483647 and each weight from 0 to 99, as a data file may hold them; the data set is
    // written and read back so that the reader's bounds apply as they do for a user.
    ByteSource in{data, size};
    const unsigned taxa = 3 + in.next(1) % 6, characters = 1 + in.next(1) % 12;
    std::string rdf = "  ;1.0\r\n";
    for (unsigned c = 0; c < characters; ++c)
        rdf += std::to_string(c + 1) + ";";
    rdf += "\r\n";
    for (unsigned c = 0; c < characters; ++c)
        rdf += std::to_string(in.next(1) % 100) + ";";
    rdf += "\r\n";
    for (unsigned t = 0; t < taxa; ++t) {
        const uint32_t wide = in.next(4);
        // Mostly the extremes: 0, 1, the largest values, their neighbours.
        const uint32_t frequency = (wide & 3) == 0 ? 0x7fffffffu - (wide >> 28) : (wide & 3) == 1 ? (wide >> 2) % 3 : wide >> 1;
        rdf += ">t" + std::to_string(t + 1) + ";" + std::to_string(frequency) + ";;;;;;;\r\n";
        for (unsigned c = 0; c < characters; ++c)
            rdf += "ACGT?-"[in.next(1) % 6];
        rdf += "\r\n";
    }
    const std::string path = fuzz::WriteInput(reinterpret_cast<const uint8_t*>(rdf.data()), rdf.size(), ".rdf");

    Trdf_DataSet set;
    set.UseStateSets(NucleotideOrBinaryStateSets());
    bool failed = false;
    set.ReadFromFile(path, failed, "MJ", true);
    if (failed)
        return 0;
    PopulationGroups groups;
    groups.Names = {"North", "South"};
    for (int t = 1; t <= set.SequenceCount(); ++t) {
        const int64_t f = set.Sequence(t).Frequency;
        groups.Counts.push_back({f / 2, f - f / 2});
    }
    // A few permutations drawn as count tables, whatever the frequencies: the hypergeometric
    // draws meet the extreme counts (shuffling individuals would deal out every one of them).
    PopulationOptions options;
    options.Permutations = 3;
    options.ShuffledIndividualsLimit = 0;
    ComputePopulationStatistics(set, false, &groups, options);
    ComputeMismatchCounts(set);

    Trdf_DataSet network = set;
    network.ReplaceAmbiguousStates(true, true);
    MarkIdenticalTaxaFast(network);
    MSNParameters msn;
    CalculateMinimumSpanningNetwork(network, msn);
    // Median joining of 8 sequences of 7 sites, one all gaps, holds 493 median vectors: 57 ms
    // in a release build, beyond the fuzzer's time limit under its sanitizers, and data sets of
    // 36 states took a few milliseconds each, which kept a run below a million executions in
    // an hour. Smaller data sets reach the same sums.
    if (set.SequenceCount() * set.CharacterCount() <= 24) {
        Trdf_DataSet joined = set;
        joined.ReplaceAmbiguousStates(true, true);
        MarkIdenticalTaxaFast(joined);
        CalculateMedianJoining(joined, MJParameters(), false, false);
    }
    return 0;
}
