#pragma once
// The STR editor's work on its own data set (Y-STR, autosomal STR and mixed data): taxa by loci
// with one repeat number per cell, saved as ".ych".
#include <string>
#include <vector>

#include "editors/DataEditorSession.h"
#include "editors/StrDataSet.h"

// "Enter repeats directly ...", "99 = ...", "0 = ...", "1 = ...", then "n = n repeats" for 2..98.
std::vector<std::string> StrStateList();

class StrEditorSession : public DataEditorSession {
public:
    static constexpr int kMaxTaxa = 30000;
    static constexpr int kMaxLoci = 5000;

    explicit StrEditorSession(const std::string& dataTypeCode);

    const TDataSet& DataSet() const { return data_; }

    int TaxonCount() const override { return data_.TaxonCount(); }
    int CharacterCount() const override { return data_.LocusCount(); }
    std::string TaxonName(int taxon) const override { return data_.Taxon(taxon).Name; }
    std::string CharacterName(int locus) const override { return data_.Locus(locus).Name; }
    int Weight(int locus) const override { return data_.Locus(locus).Weight; }
    int Frequency(int taxon) const override { return data_.Taxon(taxon).Frequency; }
    std::string Info(int column, int taxon) const override
    {
        return data_.Taxon(taxon).Info[static_cast<size_t>(column - 1)];
    }
    std::string CellText(int taxon, int locus) const override;
    int Repeats(int taxon, int locus) const { return data_.Taxon(taxon).Repeats[static_cast<size_t>(locus - 1)]; }
    bool CellHighlighted(int, int) const override { return false; }

    FileDialogRequest OpenDialog() const override;
    bool OpenFile(const std::string& fileName) override;
    void Create(int taxa, int loci, int weight) override;

    void CommitTaxonName(int taxon, const std::string& text) override;
    void CommitCharacterName(int locus, const std::string& text) override;
    void CommitWeight(int locus, const std::string& text) override;
    void CommitFrequency(int taxon, const std::string& text) override;

    void CellSelected() override { freshCell_ = true; }
    void KeyInCell(int taxon, int locus, char key) override;
    void StateEntryChosen(int taxon, int locus, int entry) override;

    bool InsertTaxon(int taxon) override;
    bool DuplicateTaxon(int taxon) override;
    bool AddFinalTaxon() override;
    bool DeleteTaxon(int taxon) override;
    bool MayInsertCharacter(bool final) const override;
    bool InsertCharacter(int position, int entry, int weight) override;
    bool DuplicateCharacter(int locus) override;
    bool DeleteCharacter(int locus) override;
    bool SetDefaultState(int locus, int entry) override;

    FileDialogRequest SaveDialog() const override;
    std::string SaveExtension() const override { return "ych"; }

protected:
    void TakeUndoCopy() override;
    void RestoreUndoCopy() override;
    void SetInfoText(int column, int taxon, const std::string& text) override;
    bool WriteFile(const std::string& fileName) override;
    std::string SavedMessage() const override { return "File has been saved."; }
    CheckTexts CheckMessages() const override;

private:
    // The repeat number of a list entry; the first entry holds none and stands for undetermined.
    int EntryRepeats(int entry) const;
    TGridSequence NewTaxon() const;

    std::string dataTypeCode_;
    TDataSet data_;
    TDataSet undo_;
    bool freshCell_ = true;
};
