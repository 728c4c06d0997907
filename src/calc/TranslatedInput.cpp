#include "calc/TranslatedInput.h"

#include <cctype>

#include "data/umwandl.h"

std::string UpperCaseExtension(const std::string& fileName)
{
    std::string ext = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool TranslateForeignInput(const std::string& fileName, bool binaryRecoding, std::string& rdfName)
{
    // ".tor" and ".ych" translators report their problems themselves and the rdf file is read
    // whatever they did (a kept older translation included); the reader reports a missing file.
    return TranslateByExtension(fileName, binaryRecoding, rdfName);
}
