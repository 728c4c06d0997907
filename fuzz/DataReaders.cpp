// Harnesses of the data readers: rdf files in either layout (nucleotide/binary and
// amino-acid state sets) and the translators of foreign formats, whose rdf output is read
// back as the calculation forms do (variant calls included).
#include <string>

#include "FuzzSupport.h"
#include "data/RDF_DataSet_Definition.h"
#include "data/Vcf.h"
#include "data/umwandl.h"

namespace {

int ReadRdf(const uint8_t* data, size_t size, const std::string& extension, const StateSets& sets)
{
    fuzz::QuietPlatform();
    const std::string path = fuzz::WriteInput(data, size, extension);
    Trdf_DataSet d;
    d.UseStateSets(sets);
    bool failed = false;
    d.ReadFromFile(path, failed, "MJ", true);
    return 0;
}

template <typename Translate>
int TranslateAndRead(const uint8_t* data, size_t size, const std::string& extension, Translate translate)
{
    fuzz::QuietPlatform();
    const std::string path = fuzz::WriteInput(data, size, extension);
    const std::string rdf = RdfNameFor(path);
    fuzz::RemoveFile(rdf);
    if (translate(path, rdf)) {
        Trdf_DataSet d;
        d.UseStateSets(NucleotideOrBinaryStateSets());
        bool failed = false;
        d.ReadFromFile(rdf, failed, "MJ", true);
    }
    fuzz::RemoveFile(rdf);
    return 0;
}

}  // namespace

TESSARA_FUZZ_TARGET(rdf) { return ReadRdf(data, size, ".rdf", NucleotideOrBinaryStateSets()); }

TESSARA_FUZZ_TARGET(ami) { return ReadRdf(data, size, ".ami", AminoAcidStateSets()); }

TESSARA_FUZZ_TARGET(phy)
{
    // The first byte chooses binary recoding, so both paths of the translator are reached.
    const bool binary = size > 0 && (data[0] & 1);
    return TranslateAndRead(data, size, ".phy",
                            [binary](const std::string& in, const std::string& out) { return TranslatePhylip(in, binary, out); });
}

TESSARA_FUZZ_TARGET(nex)
{
    const bool binary = size > 0 && (data[0] & 1);
    return TranslateAndRead(data, size, ".nex",
                            [binary](const std::string& in, const std::string& out) { return TranslateNexus(in, binary, out); });
}

TESSARA_FUZZ_TARGET(fas)
{
    const bool binary = size > 0 && (data[0] & 1);
    return TranslateAndRead(data, size, ".fas",
                            [binary](const std::string& in, const std::string& out) { return TranslateFasta(in, binary, out); });
}

TESSARA_FUZZ_TARGET(tor)
{
    return TranslateAndRead(data, size, ".tor", [](const std::string& in, const std::string& out) { return TranslateTor(in, out); });
}

TESSARA_FUZZ_TARGET(ych)
{
    return TranslateAndRead(data, size, ".ych", [](const std::string& in, const std::string& out) { return TranslateYch(in, out); });
}

TESSARA_FUZZ_TARGET(vcf)
{
    // HTSlib tells plain, gzipped and BGZF input by their bytes, so one harness reaches all.
    const bool binary = size > 0 && (data[0] & 1);
    return TranslateAndRead(data, size, ".vcf", [binary](const std::string& in, const std::string& out) {
        return TranslateVcf(in, binary, VcfSelection(), out);
    });
}
