// Replays every reader harness over its corpus: the shared data sets and test fixtures of its
// format (up to 64 KiB, the size the fuzzer's seeds are held to) and the inputs the fuzzer
// found faults with (tests/fixtures/fuzz/<harness>/). A fault shows as a crash or a sanitizer
// report of this program.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/Platform.h"

#define TESSARA_DECLARE_HARNESS(name) int FuzzTarget_##name(const uint8_t* data, size_t size);
TESSARA_DECLARE_HARNESS(rdf)
TESSARA_DECLARE_HARNESS(ami)
TESSARA_DECLARE_HARNESS(phy)
TESSARA_DECLARE_HARNESS(nex)
TESSARA_DECLARE_HARNESS(fas)
TESSARA_DECLARE_HARNESS(tor)
TESSARA_DECLARE_HARNESS(ych)
TESSARA_DECLARE_HARNESS(vcf)
TESSARA_DECLARE_HARNESS(out)
TESSARA_DECLARE_HARNESS(sto)
TESSARA_DECLARE_HARNESS(dia)
TESSARA_DECLARE_HARNESS(fdi)
TESSARA_DECLARE_HARNESS(fsi)
TESSARA_DECLARE_HARNESS(traits)
TESSARA_DECLARE_HARNESS(names)
TESSARA_DECLARE_HARNESS(kestrum)
TESSARA_DECLARE_HARNESS(strych)
TESSARA_DECLARE_HARNESS(mplog)
TESSARA_DECLARE_HARNESS(population)
TESSARA_DECLARE_HARNESS(calc)

namespace fs = std::filesystem;

namespace {

struct Harness {
    const char* name;  // also the extension of its seed files
    int (*run)(const uint8_t*, size_t);
};

const Harness kHarnesses[] = {
    {"rdf", FuzzTarget_rdf}, {"ami", FuzzTarget_ami}, {"phy", FuzzTarget_phy}, {"nex", FuzzTarget_nex},
    {"fas", FuzzTarget_fas}, {"tor", FuzzTarget_tor}, {"ych", FuzzTarget_ych}, {"vcf", FuzzTarget_vcf}, {"out", FuzzTarget_out},
    {"sto", FuzzTarget_sto}, {"dia", FuzzTarget_dia}, {"fdi", FuzzTarget_fdi}, {"fsi", FuzzTarget_fsi},
    {"traits", FuzzTarget_traits}, {"names", FuzzTarget_names}, {"kestrum", FuzzTarget_kestrum},
    {"strych", FuzzTarget_strych}, {"mplog", FuzzTarget_mplog}, {"population", FuzzTarget_population},
    {"calc", FuzzTarget_calc},
};

constexpr uintmax_t kMaxSeedSize = 64 * 1024;

// The corpus of one harness, as scripts/run-fuzz.sh seeds it.
std::vector<fs::path> CorpusOf(const std::string& name)
{
    std::vector<fs::path> files;
    const fs::path findings = fs::path(FixturePath("fuzz")) / name;
    for (const std::string& root : {DataPath(""), FixturePath("")}) {
        if (!fs::is_directory(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            const fs::path& p = entry.path();
            const bool finding = p.parent_path() == findings;
            const bool seed = p.extension() == "." + name && entry.file_size() <= kMaxSeedSize &&
                              p.string().find("/fixtures/fuzz/") == std::string::npos;
            if (finding || seed)
                files.push_back(p);
        }
    }
    return files;
}

class FuzzCorpusReplay : public testing::TestWithParam<Harness> {};

TEST_P(FuzzCorpusReplay, EveryInputIsReadWithoutFault)
{
    const Harness& h = GetParam();
    const std::vector<fs::path> corpus = CorpusOf(h.name);
    ASSERT_FALSE(corpus.empty()) << "no corpus for harness " << h.name;
    platform::Recorder recorder;  // the harness's silent handlers are undone afterwards
    for (const fs::path& p : corpus) {
        SCOPED_TRACE(p.string());
        const std::string bytes = ReadFileBytes(p.string());
        EXPECT_EQ(0, h.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzCorpusReplay, testing::ValuesIn(kHarnesses),
                         [](const testing::TestParamInfo<Harness>& info) { return std::string(info.param.name); });

}  // namespace
