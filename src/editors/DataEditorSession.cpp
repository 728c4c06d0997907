#include "editors/DataEditorSession.h"

#include <unordered_map>
#include <unordered_set>

#include "data/TessaraConsts.h"

std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string CutText(const std::string& text, size_t length)
{
    return text.size() > length ? text.substr(0, length) : text;
}

void DataEditorSession::SaveUndoInformation()
{
    TakeUndoCopy();
    undoAvailable_ = true;
    saved_ = false;
    modified_ = true;
}

void DataEditorSession::Undo()
{
    if (!undoAvailable_)
        return;
    RestoreUndoCopy();
    undoAvailable_ = false;
}

void DataEditorSession::CommitInfo(int column, int taxon, const std::string& text)
{
    if (taxon < 1 || taxon > TaxonCount() || Info(column, taxon) == text)
        return;
    SaveUndoInformation();
    SetInfoText(column, taxon, text);
}

bool DataEditorSession::InfoDelete(int column, int taxon)
{
    if (taxon < 1 || taxon > TaxonCount() || Info(column, taxon).empty())
        return false;
    SaveUndoInformation();
    SetInfoText(column, taxon, std::string());
    return true;
}

void DataEditorSession::InfoCopy(int column, int taxon)
{
    if (taxon < 1 || taxon > TaxonCount())
        return;
    const std::string text = Info(column, taxon);
    if (!text.empty())
        infoClipboard_ = text;
}

bool DataEditorSession::InfoPaste(int column, int taxon)
{
    if (taxon < 1 || taxon > TaxonCount() || infoClipboard_.empty())
        return false;
    SaveUndoInformation();
    SetInfoText(column, taxon, CutText(infoClipboard_, InfoTextLength));
    return true;
}

bool DataEditorSession::CheckData(Problem& problem)
{
    problem = Problem();
    const CheckTexts texts = CheckMessages();
    // The first name, in order, that is empty or that a later entry repeats.
    auto firstProblem = [](int count, auto name, int& position, std::string& duplicate) {
        std::unordered_map<std::string, int> last;
        last.reserve(static_cast<size_t>(count));
        for (int i = 1; i <= count; ++i)
            last[name(i)] = i;
        for (int i = 1; i <= count; ++i) {
            const std::string n = name(i);
            if (n.empty() || last[n] > i) {
                position = i;
                duplicate = n;
                return true;
            }
        }
        return false;
    };
    std::string name;
    checkFailed_ = true;
    if (firstProblem(TaxonCount(), [this](int i) { return TaxonName(i); }, problem.taxon, name)) {
        ShowMessage(name.empty() ? std::string(texts.emptyTaxon)
                                 : texts.duplicateTaxon + name + ". Please correct the problem.");
        return false;
    }
    if (firstProblem(CharacterCount(), [this](int j) { return CharacterName(j); }, problem.character, name)) {
        ShowMessage(name.empty() ? std::string(texts.emptyCharacter)
                                 : texts.duplicateCharacter + name + ". Please correct the problem.");
        return false;
    }
    checkFailed_ = false;
    return true;
}

bool DataEditorSession::SaveTo(const std::string& fileName)
{
    if (!WriteFile(fileName))
        return false;
    fileName_ = fileName;
    ShowMessage(SavedMessage());
    saved_ = true;
    modified_ = false;
    return true;
}

namespace {
template <typename NameOf>
std::string firstFree(const std::string& prefix, int count, NameOf name)
{
    std::unordered_set<std::string> used;
    used.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i)
        used.insert(name(i));
    for (int n = 1;; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!used.count(candidate))
            return candidate;
    }
}
}  // namespace

std::string DataEditorSession::FirstFreeTaxonName(const std::string& prefix) const
{
    return firstFree(prefix, TaxonCount(), [this](int i) { return TaxonName(i); });
}

std::string DataEditorSession::FirstFreeCharacterName(const std::string& prefix) const
{
    return firstFree(prefix, CharacterCount(), [this](int j) { return CharacterName(j); });
}
