#include "calc/MJ_Input.h"

#include <cctype>

#include "data/TextFile.h"
#include "data/Vcf.h"
#include "data/umwandl.h"
#include "platform/Platform.h"

std::string FileKindOf(const std::string& fileName)
{
    std::string kind = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    for (char& c : kind)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return kind;
}

bool LoadMedianJoiningData(const std::string& fileName, Trdf_DataSet& data, MJInput& input, size_t taxonLimit)
{
    input = MJInput();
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
            translated = TranslateFasta(fileName, false, std::string(), &name, taxonLimit);
        } else if (IsVcfFileName(fileName)) {
            name = VcfRdfName(fileName);
            translated = TranslateVcf(fileName, false, CurrentVcfSelection(), std::string(), &name, taxonLimit);
        } else {
            translated = TranslateByExtension(fileName, false, name);
        }
        if (!translated) {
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
    input.BinaryData = first && !first->empty() && ((*first)[0] == '0' || (*first)[0] == '1');
    return true;
}
