// Operations that change a data set: cells, names, frequencies, weights, information texts,
// insertion and deletion of taxa and characters, binary recoding and the replacement of
// ambiguous states. A refusal shows one message and changes nothing.
#include <array>

#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"

namespace {
std::string cut(const std::string& text, size_t length) { return text.size() > length ? text.substr(0, length) : text; }

const char* const kNameExists = "This name already exists. Please choose a different one.";
}  // namespace

bool Trdf_DataSet::SetState(int taxon, int character, char state)
{
    if (taxon < 1 || taxon > SequenceCount() || character < 1 || character > CharacterCount() ||
        static_cast<size_t>(character) > Sequence(taxon).States.size()) {
        ShowMessage("Either the given sequence number or the character number is out of range. The desired change "
                    "will be rejected.");
        return false;
    }
    Sequence(taxon).States[static_cast<size_t>(character - 1)] = state;
    return true;
}

bool Trdf_DataSet::RenameCharacter(int character, const std::string& name)
{
    if (character < 1 || character > CharacterCount())
        return false;
    const std::string stored = cut(name, CharacterNameLength);
    if (NameExists("Character", stored, character)) {
        ShowMessage(kNameExists);
        return false;
    }
    Character(character).Name = stored;
    return true;
}

bool Trdf_DataSet::RenameTaxon(int taxon, const std::string& name)
{
    if (taxon < 1 || taxon > SequenceCount())
        return false;
    const std::string stored = cut(name, TaxonNameLength);
    if (NameExists("Sequence", stored, taxon)) {
        ShowMessage(kNameExists);
        return false;
    }
    Sequence(taxon).Name = stored;
    return true;
}

bool Trdf_DataSet::SetFrequency(int taxon, int frequency)
{
    if (frequency < MinFrequency || frequency > MaxFrequency) {
        ShowMessage("Frequency is not within the allowed range.");
        return false;
    }
    if (taxon < 1 || taxon > SequenceCount())
        return false;
    Sequence(taxon).Frequency = frequency;
    return true;
}

bool Trdf_DataSet::SetInfo(int column, int taxon, const std::string& text)
{
    if (column < 1 || column > InfoColumnCount || taxon < 1 || taxon > SequenceCount())
        return false;
    Sequence(taxon).Info[static_cast<size_t>(column - 1)] = cut(text, InfoTextLength);
    return true;
}

bool Trdf_DataSet::SetWeight(int character, int weight)
{
    if (weight < MinWeight || weight > MaxWeight) {
        ShowMessage("Weight " + IntToStr(weight) + " is not permissable. Weights must range between 0 and 99.");
        return false;
    }
    if (character < 1 || character > CharacterCount())
        return false;
    Character(character).Weight = weight;
    Character(character).Active = weight != 0;
    return true;
}

bool Trdf_DataSet::InsertCharacter(int position, int weight, const std::string& states, char defaultState,
                                   const std::string& name)
{
    if (states.size() != Sequences.size()) {
        ShowMessage("Cannot insert the new character because the given number of character states does not agree "
                    "with the available sequences");
        return false;
    }
    if (weight < MinWeight || weight > MaxWeight) {
        ShowMessage("The given weight is not within the correct range.");
        return false;
    }
    if (position < 1 || position > CharacterCount() + 1)
        return false;
    for (const Trdf_Sequence& s : Sequences)
        if (s.States.size() < static_cast<size_t>(position - 1))
            return false;
    Trdf_Character c;
    c.Name = cut(name, CharacterNameLength);
    c.DefaultState = defaultState;
    c.Weight = weight;
    c.Active = weight != 0;
    c.EqualTo = 0;
    Characters.insert(Characters.begin() + (position - 1), c);
    for (size_t i = 0; i < Sequences.size(); ++i)
        Sequences[i].States.insert(Sequences[i].States.begin() + (position - 1), states[i]);
    return true;
}

bool Trdf_DataSet::DeleteCharacter(int position)
{
    if (position < 1 || position > CharacterCount())
        return false;
    if (CharacterCount() == 1) {
        ShowMessage("Cannot delete the specified character because at least one character has to remain in the data "
                    "set.");
        return false;
    }
    Characters.erase(Characters.begin() + (position - 1));
    for (Trdf_Sequence& s : Sequences)
        if (static_cast<size_t>(position) <= s.States.size())
            s.States.erase(s.States.begin() + (position - 1));
    return true;
}

bool Trdf_DataSet::InsertTaxon(int position, const std::string& states, const std::string& name, int frequency)
{
    if (SequenceCount() >= MaxTaxaRead) {
        const bool generated = name.rfind("mv", 0) == 0 || name.rfind("sco", 0) == 0;
        if (SequenceCount() >= MaxTaxaWithGenerated || !generated) {
            ShowMessage("The maximum number of taxa is attained. Please contact Calbrook Technology for help.");
            return false;
        }
    }
    if (position < 1 || position > SequenceCount() + 1) {
        ShowMessage("The specified position within the data set for the new taxon is incorrect.");
        return false;
    }
    if (states.size() != Characters.size()) {
        ShowMessage("The taxon has a length different from the other taxa. It will be ignored.");
        return false;
    }
    Trdf_Sequence s;
    s.States = states;
    s.Name = cut(name, TaxonNameLength);
    s.Frequency = frequency;
    s.Active = true;
    s.EqualTo = 0;
    Sequences.insert(Sequences.begin() + (position - 1), std::move(s));
    return true;
}

bool Trdf_DataSet::DeleteTaxon(int position)
{
    if (position < 1 || position > SequenceCount())
        return false;
    if (SequenceCount() == 1) {
        ShowMessage("Cannot delete the specified taxon because at least one taxon has to remain in the data set.");
        return false;
    }
    Sequences.erase(Sequences.begin() + (position - 1));
    return true;
}

void Trdf_DataSet::Binarise(bool& failed)
{
    failed = false;
    auto undetermined = [](char c) { return c == '.' || c == '?' || c == 'N'; };
    const size_t n = Characters.size();
    std::vector<char> first(n, '\0'), second(n, '\0');
    for (size_t j = 0; j < n; ++j) {
        for (const Trdf_Sequence& s : Sequences) {
            if (j >= s.States.size())
                continue;
            const char c = s.States[j];
            if (undetermined(c) || c == first[j] || c == second[j])
                continue;
            if (!first[j]) {
                first[j] = c;
            } else if (!second[j]) {
                second[j] = c;
            } else {
                failed = true;
                ShowMessage(
                    "The specified data set cannot be processed by the Reduced Median algorithm because it contains at "
                    "least one character which is not binary.\r\rOption 1. Please use the Median-Joining algorithm "
                    "instead: Proceed to Calculation> Network Calculations> Median Joining etc.\r\rOption 2. Please "
                    "binarise the offending character(s) (recommended only when very few amendments are required). "
                    "Proceed to File> Modify>File Selection and either delete the entire column " +
                    Characters[j].Name +
                    ", or estimate the ancestral nucleotide (e.g. from an exploratory MJ network) and replace that "
                    "entry in the table.");
                return;
            }
        }
    }
    for (Trdf_Sequence& s : Sequences)
        for (size_t j = 0; j < n && j < s.States.size(); ++j) {
            char& c = s.States[j];
            if (undetermined(c))
                continue;
            c = c == first[j] ? '0' : '1';
        }
}
