/*
 * Turns a file name into a filled data set plus an MJInput saying how to read it. A kept alignment
 * with plain states that matches the name is used straight from memory; otherwise a foreign format
 * is translated first, and the resulting file goes through the rdf reader. The state sets must be
 * chosen before reading, and the binary test comes last because it looks at the states just read.
 * In the in-memory case the sequences carry no states, so callers have to go through input.Rows.
 */
#include "calc/MJ_Input.h"

#include <cctype>

#include "data/KeptAlignment.h"
#include "data/TextFile.h"
#include "data/Vcf.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

std::string FileKindOf(const std::string& fileName)
{
    // Takes the last three characters without looking for a dot: "x.rdf" gives "RDF", and a
    // shorter name is used whole.
    std::string kind = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    for (char& c : kind)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return kind;
}

namespace {
// The data set a data file written from `kept` reads as: characters of weight 10, taxa with
// their names and frequencies, no information texts.
void TakeKeptAlignment(const KeptAlignment& kept, Trdf_DataSet& data, MJInput& input)
{
    data.UseStateSets(NucleotideOrBinaryStateSets());
    data.Characters.clear();
    data.Sequences.clear();
    for (const std::string& name : kept.characterNames) {
        Trdf_Character c;
        c.Name = name;
        c.Weight = 10;
        c.Active = true;
        data.Characters.push_back(c);
    }
    data.Sequences.resize(kept.taxonNames.size());
    for (size_t t = 0; t < kept.taxonNames.size(); ++t) {
        data.Sequences[t].Name = kept.taxonNames[t];
        data.Sequences[t].Frequency = static_cast<int32_t>(kept.frequencies[t]);
    }
    input.DataFileName = kept.dataFileName;
    // The function holds a reference to kept, not a copy. Taxon numbers passed in start at 1,
    // while kept's rows start at 0.
    input.Rows = [&kept](int taxon, std::string& row) { kept.Row(static_cast<size_t>(taxon - 1), row); };
}
}  // namespace

bool LoadMedianJoiningData(const std::string& fileName, Trdf_DataSet& data, MJInput& input, size_t taxonLimit,
                           KeptAlignment* kept)
{
    input = MJInput();
    // The test for an empty name keeps an alignment without a data file from matching an empty
    // request.
    if (kept && kept->plain && !kept->dataFileName.empty() && kept->dataFileName == fileName) {
        TakeKeptAlignment(*kept, data, input);
        return true;
    }
    // Taken from the name as passed in, before translation can change it; the name check further
    // down depends on this.
    const std::string kind = FileKindOf(fileName);
    std::string name = fileName;
    if (IsTranslatedFileName(fileName)) {
        if (!FileExists(fileName)) {
            ShowMessage("The file " + fileName + " does not exist.");
            return false;
        }
        // A ".tor" or ".ych" translation reports nothing: the rdf file of that name is read,
        // whether just written or kept at the user's request.
        bool translated = false;
        if (IsFastaFileName(fileName)) {
            translated = TranslateFasta(fileName, false, std::string(), &name, taxonLimit, kept);
            // The translation has just put its output name into `name`; only when kept describes
            // that same file can its states stand in for reading it.
            if (translated && kept && kept->plain && kept->dataFileName == name) {
                TakeKeptAlignment(*kept, data, input);
                return true;
            }
        } else if (IsVcfFileName(fileName)) {
            name = VcfRdfName(fileName);
            translated = TranslateVcf(fileName, false, CurrentVcfSelection(), std::string(), &name, taxonLimit);
        } else {
            translated = TranslateByExtension(fileName, false, name);
        }
        if (!translated) {
            // Set for a failed translation alone; a missing file or a reading error leaves it
            // false, which lets the caller tell the cases apart.
            input.TranslationFailed = true;
            return false;
        }
    }
    if (!FileExists(name)) {
        ShowMessage("The file " + name + " does not exist.");
        return false;
    }
    // A translated alignment of amino acids comes back as an ".ami" file.
    input.AminoData = FileKindOf(name) == "AMI";
    data.UseStateSets(input.AminoData ? AminoAcidStateSets() : NucleotideOrBinaryStateSets());
    bool failed = false;
    data.ReadFromFile(name, failed, "MJ", kind != "RMF", taxonLimit);
    if (failed)
        return false;
    if (!input.AminoData)
        data.ReplaceAmbiguousStates(true, true);
    input.DataFileName = name;
    const std::string* first = data.Sequences.empty() ? nullptr : &data.Sequences.front().States;
    // Only the first character of the first taxon decides; an empty data set or an empty first
    // sequence counts as not binary.
    input.BinaryData = first && !first->empty() && ((*first)[0] == '0' || (*first)[0] == '1');
    return true;
}
