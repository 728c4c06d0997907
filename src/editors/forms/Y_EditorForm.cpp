#include "editors/forms/Y_EditorForm.h"

EditorFormTexts StrEditorTexts()
{
    EditorFormTexts t;
    t.caption = QStringLiteral("STR-Editor");
    t.taxonHeader = QStringLiteral("Taxon");
    t.characterHeader = QStringLiteral("Locus");
    t.insertTaxon = QStringLiteral("Insert taxon");
    t.insertCharacter = QStringLiteral("Insert locus");
    t.duplicateTaxon = QStringLiteral("Duplicate taxon");
    t.duplicateCharacter = QStringLiteral("Duplicate locus");
    t.deleteTaxon = QStringLiteral("Delete taxon");
    t.deleteCharacter = QStringLiteral("Delete locus");
    t.addFinalTaxon = QStringLiteral("Add final taxon");
    t.addFinalCharacter = QStringLiteral("Add final locus");
    t.creationTaxa = QStringLiteral("Number of taxa");
    t.creationCharacters = QStringLiteral("Number of loci");
    t.creationCharacterStep = 1;
    t.insertBoxTitle = QStringLiteral("Repeat specification");
    t.defaultBoxTitle = QStringLiteral("Specification of default values");
    t.defaultLabel = QStringLiteral("Default number of repeats at locus: ");
    t.characterPopup = {QStringLiteral("&Insert locus"), QStringLiteral("&Delete locus"),
                        QStringLiteral("D&uplicate locus"), QStringLiteral("&Add final locus"),
                        QStringLiteral("&Set default number of repeats")};
    t.taxonPopup = {QStringLiteral("&Insert taxon"), QStringLiteral("&Delete taxon"),
                    QStringLiteral("D&uplicate taxon"), QStringLiteral("&Add final taxon")};
    // Locus names are typed as 1 to 6 letters or digits.
    t.characterNameLength = 6;
    t.columnWidth = 52;  // six-letter locus names
    t.rdfTools = false;
    return t;
}

TY_EditorForm::TY_EditorForm(const EditorRequest& request, QWidget* parent)
    : DataEditorForm(StrEditorTexts(), std::make_unique<StrEditorSession>(request.dataTypeCode), false, false,
                     request.createNewDataSet, parent)
{
}
