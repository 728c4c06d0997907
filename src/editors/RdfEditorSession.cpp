#include "editors/RdfEditorSession.h"

#include "data/NumberFormat.h"
#include "data/UHelp.h"
#include "data/umwandl.h"

std::vector<std::string> RdfStateList(const std::string& dataTypeCode)
{
    if (dataTypeCode == "binary")
        return {"0", "1", "N = 0 or 1", ". = 0 or 1"};
    if (dataTypeCode == "rflp")
        return {"0 = RFLP site absent", "1 = RFLP site present", "N = not determined", ". = not determined"};
    if (dataTypeCode == "amino")
        return {"A = Alanine",       "B = Aspartic acid or asparagine", "C = Cysteine",
                "D = Aspartic acid", "E = Glutamic acid",               "F = Phenylalanine",
                "G = Glycine",       "H = Histidine",                   "I = Isoleucine",
                "K = Lysine",        "L = Leucine",                     "M = Methionine",
                "N = Asparagine",    "P = Proline",                     "Q = Glutamine",
                "R = Arginine",      "S = Serine",                      "T = Threonine",
                "U = Selenocysteine", "V = Valine",                     "W = Tryptophan",
                "X = Unknown or other amino acid", "Y = Tyrosine",      "Z = Glutamic acid or glutamine",
                "- = Deletion"};
    return {"A = Adenine",   "G = Guanine",    "C = Cytosine",   "T = Thymine",    "R = A or G",     "Y = C or T",
            "N = A,G,C or T", ". = A,G,C or T", "D = A,G or T",   "W = A or T",     "S = G or C",     "M = A or C",
            "H = A,C or T",  "V = A,G or C",   "K = G or T",     "B = G,C or T",   "- = Deletion"};
}

RdfEditorSession::RdfEditorSession(const std::string& dataTypeCode)
    : dataTypeCode_(dataTypeCode), sets_(StateSetsForDataType(dataTypeCode))
{
    SetStateList(RdfStateList(dataTypeCode));
    data_.UseStateSets(sets_);
}

char RdfEditorSession::EntryState(int entry) const
{
    const auto& list = StateList();
    if (entry < 0 || entry >= static_cast<int>(list.size()))
        entry = 0;
    return list[static_cast<size_t>(entry)][0];
}

std::string RdfEditorSession::DefaultStates() const
{
    std::string states;
    states.reserve(data_.Characters.size());
    for (const Trdf_Character& c : data_.Characters)
        states.push_back(c.DefaultState);
    return states;
}

// ---- opening ----

FileDialogRequest RdfEditorSession::OpenDialog() const
{
    FileDialogRequest request;
    if (dataTypeCode_ == "amino")
        request.filter = "Amino acid files|*.ami";
    else if (dataTypeCode_ == "rflp")
        request.filter = "RFLP data file|*.tor";
    else
        request.filter = "Binary or multistate files|*.rdf|Files generated with star contraction|*.sco";
    request.filterIndex = 1;
    return request;
}

bool RdfEditorSession::OpenFile(const std::string& fileName)
{
    SetFileName(fileName);
    std::string dataFile = fileName;
    if (dataTypeCode_ == "rflp") {
        // A declined overwrite leaves the earlier translation, which is then read.
        TranslateTor(fileName);
        dataFile = RdfNameFor(fileName);
    }
    data_ = Trdf_DataSet();
    data_.UseStateSets(sets_);
    bool failed = false;
    data_.ReadFromFile(dataFile, failed, "Editor", false);
    ClearUndo();
    SetHasData(!failed, true);
    return !failed;
}

void RdfEditorSession::Create(int taxa, int characters, int weight)
{
    data_ = Trdf_DataSet();
    data_.UseStateSets(sets_);
    data_.SpecialFileType = ' ';
    const char state = EntryState(0);
    data_.Characters.resize(static_cast<size_t>(characters));
    for (int j = 1; j <= characters; ++j) {
        Trdf_Character& c = data_.Character(j);
        c.Name = "CH" + std::to_string(j);
        c.Weight = weight;
        c.Active = weight != 0;
        c.DefaultState = state;
    }
    data_.Sequences.resize(static_cast<size_t>(taxa));
    const std::string states = DefaultStates();
    for (int i = 1; i <= taxa; ++i) {
        Trdf_Sequence& s = data_.Sequence(i);
        s.Name = "SQ" + std::to_string(i);
        s.Frequency = 1;
        s.Active = true;
        s.States = states;
    }
    ClearUndo();
    SetHasData(true, false);
}

// ---- commits ----

void RdfEditorSession::CommitTaxonName(int taxon, const std::string& text)
{
    if (taxon < 1 || taxon > TaxonCount() || TaxonName(taxon) == text)
        return;
    SaveUndoInformation();
    data_.RenameTaxon(taxon, text);
}

void RdfEditorSession::CommitCharacterName(int character, const std::string& text)
{
    if (character < 1 || character > CharacterCount() || CharacterName(character) == text)
        return;
    SaveUndoInformation();
    data_.RenameCharacter(character, text);
}

void RdfEditorSession::CommitWeight(int character, const std::string& text)
{
    if (character < 1 || character > CharacterCount())
        return;
    SaveUndoInformation();
    int weight = 0;
    if (const auto value = ParseInt(text))
        weight = *value;
    else
        ShowMessage("Have detected a problem in changing the weight of character " + CharacterName(character) +
                    ". Its weight is now set to 0.");
    data_.SetWeight(character, weight);
}

void RdfEditorSession::CommitFrequency(int taxon, const std::string& text)
{
    if (taxon < 1 || taxon > TaxonCount())
        return;
    SaveUndoInformation();
    int frequency = 0;
    if (const auto value = ParseInt(text))
        frequency = *value;
    else
        ShowMessage("Have detected a problem in changing the frequency of taxon " + TaxonName(taxon) +
                    ". Its frequency is now set to 0.");
    data_.SetFrequency(taxon, frequency);
}

void RdfEditorSession::SetInfoText(int column, int taxon, const std::string& text)
{
    data_.SetInfo(column, taxon, text);
}

// ---- states grid ----

void RdfEditorSession::KeyInCell(int taxon, int character, char key)
{
    const char state = UpperCase(std::string(1, key))[0];
    if (InStateSet(sets_.Allowed, state)) {
        SaveUndoInformation();
        data_.SetState(taxon, character, state);
    } else if (key != '\t') {
        ShowMessage(std::string("Incorrect character: ") + state);
    }
}

void RdfEditorSession::StateEntryChosen(int taxon, int character, int entry)
{
    SaveUndoInformation();
    data_.SetState(taxon, character, EntryState(entry));
}

// ---- taxa ----

bool RdfEditorSession::InsertTaxon(int taxon)
{
    if (TaxonCount() >= kMaxTaxa) {
        ShowMessage("The maximum number of taxa (30000) is attained. Please contact Calbrook Technology for help.");
        return false;
    }
    SaveUndoInformation();
    return data_.InsertTaxon(taxon, DefaultStates(), FirstFreeTaxonName("SQ"), 1);
}

bool RdfEditorSession::DuplicateTaxon(int taxon)
{
    if (TaxonCount() >= kMaxTaxa) {
        ShowMessage("The maximum number of taxa (30000) is attained. Please contact Calbrook Technology for help.");
        return false;
    }
    if (taxon < 1 || taxon > TaxonCount())
        return false;
    SaveUndoInformation();
    const Trdf_Sequence copied = data_.Sequence(taxon);
    return data_.InsertTaxon(taxon, copied.States, FirstFreeTaxonName("SQ"), copied.Frequency);
}

bool RdfEditorSession::AddFinalTaxon()
{
    if (TaxonCount() >= kMaxTaxa) {
        ShowMessage("The maximum number of taxa (30000)is reached. Please contact Calbrook Technology for help.");
        return false;
    }
    SaveUndoInformation();
    return data_.InsertTaxon(TaxonCount() + 1, DefaultStates(), FirstFreeTaxonName("SQ"), 1);
}

bool RdfEditorSession::DeleteTaxon(int taxon)
{
    if (TaxonCount() < 2) {
        ShowMessage("Cannot delete the specified taxon because at least one taxon has to remain in the data set.");
        return false;
    }
    SaveUndoInformation();
    return data_.DeleteTaxon(taxon);
}

// ---- characters ----

bool RdfEditorSession::MayInsertCharacter(bool final) const
{
    if (CharacterCount() < kMaxCharacters)
        return true;
    ShowMessage(final ? "The maximum number of characters (5000)is reached. Please contact Calbrook Technology for help."
                      : "The maximum number of characters (5000) is attained. Please contact Calbrook Technology for "
                        "help.");
    return false;
}

bool RdfEditorSession::InsertCharacter(int position, int entry, int weight)
{
    SaveUndoInformation();
    const char state = EntryState(entry);
    return data_.InsertCharacter(position, weight, std::string(static_cast<size_t>(TaxonCount()), state), state,
                                 FirstFreeCharacterName("CH"));
}

bool RdfEditorSession::DuplicateCharacter(int character)
{
    if (CharacterCount() >= kMaxCharacters) {
        ShowMessage("The maximum number of characters (5000)has been reached. Please contact Calbrook Technology for "
                    "help.");
        return false;
    }
    if (character < 1 || character > CharacterCount())
        return false;
    SaveUndoInformation();
    std::string column;
    column.reserve(static_cast<size_t>(TaxonCount()));
    for (int i = 1; i <= TaxonCount(); ++i)
        column.push_back(data_.State(i, character));
    const Trdf_Character copied = data_.Character(character);
    return data_.InsertCharacter(character, copied.Weight, column, copied.DefaultState, FirstFreeCharacterName("CH"));
}

bool RdfEditorSession::DeleteCharacter(int character)
{
    if (CharacterCount() < 2) {
        ShowMessage("Cannot delete the specified character because at least one character has to remain in the data "
                    "set.");
        return false;
    }
    SaveUndoInformation();
    return data_.DeleteCharacter(character);
}

bool RdfEditorSession::SetDefaultState(int character, int entry)
{
    if (character < 1 || character > CharacterCount())
        return false;
    SaveUndoInformation();
    const char state = EntryState(entry);
    data_.Character(character).DefaultState = state;
    for (int i = 1; i <= TaxonCount(); ++i)
        data_.SetState(i, character, state);
    return true;
}

// ---- tools ----

void RdfEditorSession::ReplaceAmbiguousStates()
{
    SaveUndoInformation();
    if (AskYesNo("This option will replace all ambiguous states within the data set by searching for the best "
                 "replacement within the sequences having minimal distance. Do you really want this?"))
        data_.ReplaceAmbiguousStates(true, true);
}

bool RdfEditorSession::Binarise()
{
    SaveUndoInformation();
    bool failed = false;
    data_.Binarise(failed);
    return !failed;
}

// ---- undo, check, save ----

void RdfEditorSession::TakeUndoCopy()
{
    undoSequences_ = data_.Sequences;
    undoCharacters_ = data_.Characters;
}

void RdfEditorSession::RestoreUndoCopy()
{
    data_.Sequences.swap(undoSequences_);
    data_.Characters.swap(undoCharacters_);
    undoSequences_.clear();
    undoCharacters_.clear();
}

DataEditorSession::CheckTexts RdfEditorSession::CheckMessages() const
{
    return {"Sequence name is empty: Please correct the problem.", "At least two sequences have the same name: ",
            "Character name is empty: Please correct the problem.", "At least two characters have the same name: "};
}

FileDialogRequest RdfEditorSession::SaveDialog() const
{
    FileDialogRequest request;
    request.save = true;
    request.initialName = FileName();
    request.filter = dataTypeCode_ == "amino" ? "amino acid data format (*.ami)|*.ami"
                                              : "Multistate or binary data format (*.rdf)|*.rdf";
    return request;
}

bool RdfEditorSession::WriteFile(const std::string& fileName)
{
    return data_.WriteToFile(fileName, true, true);
}

std::string RdfEditorSession::SavedMessage() const
{
    if (dataTypeCode_ == "amino")
        return "File has been saved. To calculate a network, please exit, proceed to the Calculation menu, choose MJ, "
               "and call up your *.ami file.";
    return "File has been saved. To calculate a network, please exit, proceed to the Calculation menu, choose MJ or "
           "RM, and call up your *.rdf file.";
}
