#include "editors/forms/RDFEditorForm.h"

EditorFormTexts RdfEditorTexts()
{
    EditorFormTexts t;
    t.caption = QStringLiteral("RDF-Editor");
    t.taxonHeader = QStringLiteral("Sequence");
    t.characterHeader = QStringLiteral("Character");
    t.insertTaxon = QStringLiteral("Insert sequence");
    t.insertCharacter = QStringLiteral("Insert character");
    t.duplicateTaxon = QStringLiteral("Duplicate sequence");
    t.duplicateCharacter = QStringLiteral("Duplicate character");
    t.deleteTaxon = QStringLiteral("Delete Sequence");
    t.deleteCharacter = QStringLiteral("Delete character");
    t.addFinalTaxon = QStringLiteral("Add final sequence");
    t.addFinalCharacter = QStringLiteral("Add final character");
    t.creationTaxa = QStringLiteral("Number of sequences");
    t.creationCharacters = QStringLiteral("Number of characters");
    t.creationCharacterStep = 10;
    t.insertBoxTitle = QStringLiteral("Character state specification");
    t.defaultBoxTitle = QStringLiteral("Specification of default character states");
    t.defaultLabel = QStringLiteral("Default character state of character: ");
    t.characterPopup = {QStringLiteral("&Insert character"), QStringLiteral("&Delete character"),
                        QStringLiteral("D&uplicate character"), QStringLiteral("&Add final character"),
                        QStringLiteral("&Set default character state")};
    t.taxonPopup = {QStringLiteral("&Insert sequence"), QStringLiteral("&Delete sequence"),
                    QStringLiteral("D&uplicate sequence"), QStringLiteral("&Add final sequence")};
    t.characterNameLength = 8;
    t.rdfTools = true;
    return t;
}

TRDFEditorForm::TRDFEditorForm(const EditorRequest& request, QWidget* parent)
    : DataEditorForm(RdfEditorTexts(), std::make_unique<RdfEditorSession>(request.dataTypeCode),
                     request.showReplaceAmbiguousStates, request.showBinarization, request.createNewDataSet, parent)
{
}
