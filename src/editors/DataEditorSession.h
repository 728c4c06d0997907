#pragma once
// What a data editor does with its data, without any widget: the content its grids show, the
// commits of edited cells, the insertion and deletion of taxa and characters, one level of undo,
// the saved flag, the check of the names and saving. The rdf editor (RdfEditorSession) and the
// STR editor (StrEditorSession) share this interface; the editor form only calls it.
//
// Taxa and characters are addressed by 1-based positions. Every refusal shows its message through
// the platform layer and leaves the data unchanged.
#include <string>
#include <vector>

#include "platform/Platform.h"

class DataEditorSession {
public:
    virtual ~DataEditorSession() = default;

    // ---- content of the grids ----
    virtual int TaxonCount() const = 0;
    virtual int CharacterCount() const = 0;
    virtual std::string TaxonName(int taxon) const = 0;
    virtual std::string CharacterName(int character) const = 0;
    virtual int Weight(int character) const = 0;
    virtual int Frequency(int taxon) const = 0;
    virtual std::string Info(int column, int taxon) const = 0;  // column 1..6
    // The text of a cell of the states grid.
    virtual std::string CellText(int taxon, int character) const = 0;
    // True when the cell is painted in the warning colour (ambiguous states).
    virtual bool CellHighlighted(int taxon, int character) const = 0;
    // The entries of the state combo boxes and of the states grid's popup, in order.
    const std::vector<std::string>& StateList() const { return stateList_; }

    // ---- editor state ----
    bool Saved() const { return saved_; }
    bool CanUndo() const { return undoAvailable_; }
    bool CheckFailed() const { return checkFailed_; }
    const std::string& FileName() const { return fileName_; }
    bool HasData() const { return hasData_; }
    // True after a change that no save has written yet (opening, creating and saving clear it).
    bool Modified() const { return modified_; }
    // True when a file holds what the editor shows: saved since the last change, or opened
    // from a file and not changed since (a data set just created is in no file yet).
    bool UpToDate() const { return saved_ || (hasData_ && fromFile_ && !modified_); }

    // Takes the undo copy of the whole data set, enables undo and clears the saved flag.
    void SaveUndoInformation();
    // Restores the undo copy; undo is then unavailable until the next change.
    void Undo();

    // ---- opening ----
    // The open dialog of this data type.
    virtual FileDialogRequest OpenDialog() const = 0;
    // Reads the file the user chose. False (after the reader's message) when it is refused.
    virtual bool OpenFile(const std::string& fileName) = 0;
    // A new data set of `taxa` taxa and `characters` characters of weight `weight`.
    virtual void Create(int taxa, int characters, int weight) = 0;

    // ---- commits of the editable grids (each saves undo first) ----
    virtual void CommitTaxonName(int taxon, const std::string& text) = 0;
    virtual void CommitCharacterName(int character, const std::string& text) = 0;
    virtual void CommitWeight(int character, const std::string& text) = 0;
    virtual void CommitFrequency(int taxon, const std::string& text) = 0;
    void CommitInfo(int column, int taxon, const std::string& text);

    // Keys of the information grid: Delete clears a non-empty cell, Ctrl+C copies a non-empty
    // cell to the editor's clipboard, Ctrl+V puts a non-empty clipboard into the cell. Each
    // returns true when it changed the data.
    bool InfoDelete(int column, int taxon);
    void InfoCopy(int column, int taxon);
    bool InfoPaste(int column, int taxon);
    const std::string& InfoClipboard() const { return infoClipboard_; }

    // ---- the states grid ----
    // A new cell was selected (the STR editor's typing starts a new number there).
    virtual void CellSelected() {}
    // A key typed on a cell; shows the editor's message for a key it does not take.
    virtual void KeyInCell(int taxon, int character, char key) = 0;
    // An entry of the state list chosen from the popup (0-based index into StateList()).
    virtual void StateEntryChosen(int taxon, int character, int entry) = 0;

    // ---- taxa and characters ----
    virtual bool InsertTaxon(int taxon) = 0;     // a new taxon in front of `taxon`
    virtual bool DuplicateTaxon(int taxon) = 0;
    virtual bool AddFinalTaxon() = 0;
    virtual bool DeleteTaxon(int taxon) = 0;
    // Shows the limit message and returns false when no character may be added; `final` for
    // "Add final character".
    virtual bool MayInsertCharacter(bool final) const = 0;
    // A new character at `position` (1..characters+1) holding the state of list entry `entry`.
    virtual bool InsertCharacter(int position, int entry, int weight) = 0;
    virtual bool DuplicateCharacter(int character) = 0;
    virtual bool DeleteCharacter(int character) = 0;
    // Sets the character's default and every taxon's state there to list entry `entry`.
    virtual bool SetDefaultState(int character, int entry) = 0;

    // ---- data-type specific tools (the rdf editor's buttons) ----
    virtual void ReplaceAmbiguousStates() {}
    virtual bool Binarise() { return false; }

    // ---- check and save ----
    // Where "Check data" found its problem (1-based; 0 = not there).
    struct Problem {
        int taxon = 0;
        int character = 0;
    };
    // Checks the taxon and then the character names; shows the first problem and returns false.
    bool CheckData(Problem& problem);
    // The save dialog, preset to the file name.
    virtual FileDialogRequest SaveDialog() const = 0;
    // The extension every saved name is forced to.
    virtual std::string SaveExtension() const = 0;
    // Writes the data set to `fileName` (already with its extension) and shows the saved
    // message. False when the file could not be written (its message shown).
    bool SaveTo(const std::string& fileName);

protected:
    // The whole data set, copied into and back from the undo copy.
    virtual void TakeUndoCopy() = 0;
    virtual void RestoreUndoCopy() = 0;
    virtual void SetInfoText(int column, int taxon, const std::string& text) = 0;
    virtual bool WriteFile(const std::string& fileName) = 0;
    virtual std::string SavedMessage() const = 0;
    // Messages of the check.
    struct CheckTexts {
        const char* emptyTaxon;
        const char* duplicateTaxon;   // followed by the name and ". Please correct the problem."
        const char* emptyCharacter;
        const char* duplicateCharacter;
    };
    virtual CheckTexts CheckMessages() const = 0;

    // The first name `prefix` + n (n = 1, 2, ...) that no taxon (or character) carries.
    std::string FirstFreeTaxonName(const std::string& prefix) const;
    std::string FirstFreeCharacterName(const std::string& prefix) const;

    void SetStateList(std::vector<std::string> list) { stateList_ = std::move(list); }
    void SetFileName(const std::string& name) { fileName_ = name; }
    // `fromFile`: the data were read from the editor's file (not created).
    void SetHasData(bool has, bool fromFile)
    {
        hasData_ = has;
        fromFile_ = fromFile;
        modified_ = false;
    }
    void ClearUndo() { undoAvailable_ = false; }

private:
    std::vector<std::string> stateList_;
    std::string fileName_;
    std::string infoClipboard_;
    bool saved_ = false;
    bool undoAvailable_ = false;
    bool checkFailed_ = false;
    bool hasData_ = false;
    bool modified_ = false;
    bool fromFile_ = false;
};

// Text helpers of the editors.
std::string UpperCase(std::string text);
std::string CutText(const std::string& text, size_t length);
