#pragma once
// The rdf editor's work on its data set (nucleotide, binary, RFLP and amino-acid data). It owns
// one Trdf_DataSet and changes it only through the data set's editing operations.
#include <string>
#include <vector>

#include "data/RDF_DataSet_Definition.h"
#include "editors/DataEditorSession.h"

// The state list of a data-type code ("multistate", "binary", "rflp", "amino"); an entry stands
// for its first character.
std::vector<std::string> RdfStateList(const std::string& dataTypeCode);

class RdfEditorSession : public DataEditorSession {
public:
    static constexpr int kMaxTaxa = 30000;
    static constexpr int kMaxCharacters = 5000;

    explicit RdfEditorSession(const std::string& dataTypeCode);

    const std::string& DataTypeCode() const { return dataTypeCode_; }
    const Trdf_DataSet& DataSet() const { return data_; }

    int TaxonCount() const override { return data_.SequenceCount(); }
    int CharacterCount() const override { return data_.CharacterCount(); }
    std::string TaxonName(int taxon) const override { return data_.Sequence(taxon).Name; }
    std::string CharacterName(int character) const override { return data_.Character(character).Name; }
    int Weight(int character) const override { return data_.Character(character).Weight; }
    int Frequency(int taxon) const override { return data_.Sequence(taxon).Frequency; }
    std::string Info(int column, int taxon) const override
    {
        return data_.Sequence(taxon).Info[static_cast<size_t>(column - 1)];
    }
    std::string CellText(int taxon, int character) const override
    {
        return std::string(1, data_.State(taxon, character));
    }
    char State(int taxon, int character) const { return data_.State(taxon, character); }
    bool CellHighlighted(int taxon, int character) const override
    {
        return InStateSet(sets_.Ambiguous, data_.State(taxon, character));
    }

    FileDialogRequest OpenDialog() const override;
    bool OpenFile(const std::string& fileName) override;
    void Create(int taxa, int characters, int weight) override;

    void CommitTaxonName(int taxon, const std::string& text) override;
    void CommitCharacterName(int character, const std::string& text) override;
    void CommitWeight(int character, const std::string& text) override;
    void CommitFrequency(int taxon, const std::string& text) override;

    void KeyInCell(int taxon, int character, char key) override;
    void StateEntryChosen(int taxon, int character, int entry) override;

    bool InsertTaxon(int taxon) override;
    bool DuplicateTaxon(int taxon) override;
    bool AddFinalTaxon() override;
    bool DeleteTaxon(int taxon) override;
    bool MayInsertCharacter(bool final) const override;
    bool InsertCharacter(int position, int entry, int weight) override;
    bool DuplicateCharacter(int character) override;
    bool DeleteCharacter(int character) override;
    bool SetDefaultState(int character, int entry) override;

    // Asks first; Yes replaces every ambiguous state from the nearest taxa.
    void ReplaceAmbiguousStates() override;
    // Recodes the data into 0 and 1; false when the data set refused (a character of three states).
    bool Binarise() override;

    FileDialogRequest SaveDialog() const override;
    std::string SaveExtension() const override { return dataTypeCode_ == "amino" ? "ami" : "rdf"; }

protected:
    void TakeUndoCopy() override;
    void RestoreUndoCopy() override;
    void SetInfoText(int column, int taxon, const std::string& text) override;
    bool WriteFile(const std::string& fileName) override;
    std::string SavedMessage() const override;
    CheckTexts CheckMessages() const override;

private:
    char EntryState(int entry) const;
    std::string DefaultStates() const;

    std::string dataTypeCode_;
    StateSets sets_;
    Trdf_DataSet data_;
    std::vector<Trdf_Sequence> undoSequences_;
    std::vector<Trdf_Character> undoCharacters_;
};
