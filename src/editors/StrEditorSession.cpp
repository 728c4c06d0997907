#include "editors/StrEditorSession.h"

#include <algorithm>

#include "data/NumberFormat.h"
#include "data/UHelp.h"

std::vector<std::string> StrStateList()
{
    std::vector<std::string> list = {"Enter repeats directly with keyboard or use list below",
                                     "99 = Undetermined number of repeats",
                                     "0 = 0 repeats/point mutation absent/RFLP site absent",
                                     "1 = 1 repeat/point mutation present/RFLP site present"};
    for (int n = 2; n <= 98; ++n)
        list.push_back(std::to_string(n) + " = " + std::to_string(n) + " repeats");
    return list;
}

StrEditorSession::StrEditorSession(const std::string& dataTypeCode) : dataTypeCode_(dataTypeCode)
{
    SetStateList(StrStateList());
}

std::string StrEditorSession::CellText(int taxon, int locus) const
{
    return std::to_string(Repeats(taxon, locus));
}

int StrEditorSession::EntryRepeats(int entry) const
{
    const auto& list = StateList();
    if (entry < 0 || entry >= static_cast<int>(list.size()))
        return UndeterminedRepeats;
    const int n = LeadingNumber(list[static_cast<size_t>(entry)]);
    return n < 0 ? UndeterminedRepeats : n;
}

TGridSequence StrEditorSession::NewTaxon() const
{
    TGridSequence s;
    s.Name = FirstFreeTaxonName("SQ");
    s.Frequency = 1;
    for (const TLocus& l : data_.Loci)
        s.Repeats.push_back(l.DefaultRepeats);
    return s;
}

// ---- opening ----

FileDialogRequest StrEditorSession::OpenDialog() const
{
    FileDialogRequest request;
    request.filter = dataTypeCode_ == "ychrom" ? "Y-chromosomal data files (*.ych)|*.ych"
                                               : "Y chromosomal data format (*.ych)|*.ych";
    return request;
}

bool StrEditorSession::OpenFile(const std::string& fileName)
{
    SetFileName(fileName);
    const bool read = ReadYchFile(fileName, data_);
    ClearUndo();
    SetHasData(read, true);
    return read;
}

void StrEditorSession::Create(int taxa, int loci, int weight)
{
    data_ = TDataSet();
    for (int j = 1; j <= loci; ++j) {
        TLocus l;
        l.Name = "CH" + std::to_string(j);
        l.Weight = static_cast<uint8_t>(std::clamp(weight, MinWeight, MaxWeight));
        l.DefaultRepeats = UndeterminedRepeats;
        data_.Loci.push_back(l);
    }
    for (int i = 1; i <= taxa; ++i) {
        TGridSequence s;
        s.Name = "SQ" + std::to_string(i);
        s.Frequency = 1;
        s.Repeats.assign(static_cast<size_t>(loci), UndeterminedRepeats);
        data_.Sequences.push_back(std::move(s));
    }
    ClearUndo();
    SetHasData(true, false);
}

// ---- commits: names are taken as typed (the check finds empty and repeated ones) ----

void StrEditorSession::CommitTaxonName(int taxon, const std::string& text)
{
    if (taxon < 1 || taxon > TaxonCount() || TaxonName(taxon) == text)
        return;
    SaveUndoInformation();
    data_.Taxon(taxon).Name = CutText(text, TaxonNameLength);
}

void StrEditorSession::CommitCharacterName(int locus, const std::string& text)
{
    if (locus < 1 || locus > CharacterCount() || CharacterName(locus) == text)
        return;
    SaveUndoInformation();
    data_.Locus(locus).Name = CutText(text, LocusNameLength);
}

// Weights and frequencies use the text's leading number; a cell left empty holds none and
// gives weight 0 (inactive, as in the rdf editor) or frequency 1 (the file's default).
void StrEditorSession::CommitWeight(int locus, const std::string& text)
{
    if (locus < 1 || locus > CharacterCount())
        return;
    SaveUndoInformation();
    const int n = LeadingNumber(text);
    data_.Locus(locus).Weight = static_cast<uint8_t>(n < 0 ? 0 : std::min(n, MaxWeight));
}

void StrEditorSession::CommitFrequency(int taxon, const std::string& text)
{
    if (taxon < 1 || taxon > TaxonCount())
        return;
    SaveUndoInformation();
    const int n = LeadingNumber(text);
    data_.Taxon(taxon).Frequency = n < 0 ? 1 : std::min(n, MaxFrequency);
}

void StrEditorSession::SetInfoText(int column, int taxon, const std::string& text)
{
    if (column < 1 || column > InfoColumnCount || taxon < 1 || taxon > TaxonCount())
        return;
    data_.Taxon(taxon).Info[static_cast<size_t>(column - 1)] = CutText(text, InfoTextLength);
}

// ---- the repeats grid ----

void StrEditorSession::KeyInCell(int taxon, int locus, char key)
{
    if (taxon < 1 || taxon > TaxonCount() || locus < 1 || locus > CharacterCount())
        return;
    if (key < '0' || key > '9') {
        if (key != '\t') {
            ShowMessage(std::string("Wrong character: ") + key);
            freshCell_ = true;
        }
        return;
    }
    uint8_t& cell = data_.Taxon(taxon).Repeats[static_cast<size_t>(locus - 1)];
    const int digit = key - '0';
    const int value = freshCell_ ? digit : cell * 10 + digit;
    if (value > MaxRepeats) {
        ShowMessage("The value exceeds the maximum.");
        return;
    }
    SaveUndoInformation();
    data_.Taxon(taxon).Repeats[static_cast<size_t>(locus - 1)] = static_cast<uint8_t>(value);
    freshCell_ = false;
}

void StrEditorSession::StateEntryChosen(int taxon, int locus, int entry)
{
    if (entry <= 0 || taxon < 1 || taxon > TaxonCount() || locus < 1 || locus > CharacterCount())
        return;
    SaveUndoInformation();
    data_.Taxon(taxon).Repeats[static_cast<size_t>(locus - 1)] = static_cast<uint8_t>(EntryRepeats(entry));
}

// ---- taxa ----

bool StrEditorSession::InsertTaxon(int taxon)
{
    if (TaxonCount() >= kMaxTaxa) {
        ShowMessage("The maximum number of taxa (30000) is attained. Please contact Calbrook Technology for help.");
        return false;
    }
    if (taxon < 1 || taxon > TaxonCount() + 1)
        return false;
    SaveUndoInformation();
    data_.Sequences.insert(data_.Sequences.begin() + (taxon - 1), NewTaxon());
    return true;
}

bool StrEditorSession::DuplicateTaxon(int taxon)
{
    if (TaxonCount() >= kMaxTaxa) {
        ShowMessage("The maximum number of taxa (30000)is attained. Please contact Calbrook Technology for help.");
        return false;
    }
    if (taxon < 1 || taxon > TaxonCount())
        return false;
    SaveUndoInformation();
    TGridSequence copy = data_.Taxon(taxon);
    copy.Name = FirstFreeTaxonName("SQ");
    data_.Sequences.insert(data_.Sequences.begin() + taxon, std::move(copy));
    return true;
}

bool StrEditorSession::AddFinalTaxon()
{
    if (TaxonCount() >= kMaxTaxa) {
        ShowMessage("The maximum number of taxa (30000) is reached. Please contact Calbrook Technology for help.");
        return false;
    }
    SaveUndoInformation();
    data_.Sequences.push_back(NewTaxon());
    return true;
}

bool StrEditorSession::DeleteTaxon(int taxon)
{
    if (TaxonCount() < 2) {
        ShowMessage("Cannot delete the specified taxon because at least one taxon has to remain within the data set.");
        return false;
    }
    if (taxon < 1 || taxon > TaxonCount())
        return false;
    SaveUndoInformation();
    data_.Sequences.erase(data_.Sequences.begin() + (taxon - 1));
    return true;
}

// ---- loci ----

bool StrEditorSession::MayInsertCharacter(bool final) const
{
    if (CharacterCount() < kMaxLoci)
        return true;
    ShowMessage(final ? "The maximum number of loci (5000)is reached. Please contact Calbrook Technology for help."
                      : "The maximum number of loci (5000) is reached. Please contact Calbrook Technology for help.");
    return false;
}

bool StrEditorSession::InsertCharacter(int position, int entry, int weight)
{
    if (position < 1 || position > CharacterCount() + 1)
        return false;
    SaveUndoInformation();
    const uint8_t repeats = static_cast<uint8_t>(EntryRepeats(entry));
    TLocus l;
    l.Name = FirstFreeCharacterName("CH");
    l.Weight = static_cast<uint8_t>(std::clamp(weight, MinWeight, MaxWeight));
    l.DefaultRepeats = repeats;
    data_.Loci.insert(data_.Loci.begin() + (position - 1), l);
    for (TGridSequence& s : data_.Sequences)
        s.Repeats.insert(s.Repeats.begin() + (position - 1), repeats);
    return true;
}

bool StrEditorSession::DuplicateCharacter(int locus)
{
    if (CharacterCount() >= kMaxLoci) {
        ShowMessage("The maximum number of loci (5000) is reached. Please contact Calbrook Technology for help.");
        return false;
    }
    if (locus < 1 || locus > CharacterCount())
        return false;
    SaveUndoInformation();
    TLocus copy = data_.Locus(locus);
    copy.Name = FirstFreeCharacterName("CH");
    data_.Loci.insert(data_.Loci.begin() + locus, copy);
    for (TGridSequence& s : data_.Sequences)
        s.Repeats.insert(s.Repeats.begin() + locus, s.Repeats[static_cast<size_t>(locus - 1)]);
    return true;
}

bool StrEditorSession::DeleteCharacter(int locus)
{
    if (CharacterCount() < 2) {
        ShowMessage("Cannot delete the specified locus because at least one locus has to remain in the data set.");
        return false;
    }
    if (locus < 1 || locus > CharacterCount())
        return false;
    SaveUndoInformation();
    data_.Loci.erase(data_.Loci.begin() + (locus - 1));
    for (TGridSequence& s : data_.Sequences)
        s.Repeats.erase(s.Repeats.begin() + (locus - 1));
    return true;
}

bool StrEditorSession::SetDefaultState(int locus, int entry)
{
    if (locus < 1 || locus > CharacterCount())
        return false;
    SaveUndoInformation();
    const uint8_t repeats = static_cast<uint8_t>(EntryRepeats(entry));
    data_.Locus(locus).DefaultRepeats = repeats;
    for (TGridSequence& s : data_.Sequences)
        s.Repeats[static_cast<size_t>(locus - 1)] = repeats;
    return true;
}

// ---- undo, check, save ----

void StrEditorSession::TakeUndoCopy() { undo_ = data_; }

void StrEditorSession::RestoreUndoCopy()
{
    data_ = std::move(undo_);
    undo_ = TDataSet();
}

DataEditorSession::CheckTexts StrEditorSession::CheckMessages() const
{
    return {"Taxon name is empty: Please correct the problem.", "At least two taxa have the same name: ",
            "Locus name is empty: Please correct the problem.", "At least two loci have the same name: "};
}

FileDialogRequest StrEditorSession::SaveDialog() const
{
    FileDialogRequest request;
    request.save = true;
    request.initialName = FileName();
    request.filter = "Y chromosomal data format (*.ych)|*.ych";
    return request;
}

bool StrEditorSession::WriteFile(const std::string& fileName) { return WriteYchFile(fileName, data_); }
