#pragma once
// The form both data editors are built on: the "Data set creation" box, the "Data editor" box
// with its synchronised grids, scroll bars and buttons, the box that specifies a new character's
// state and the box of default states, and the popups of the grids. What differs between the
// rdf editor and the STR editor (captions, limits, the data itself) comes from EditorFormTexts
// and the editor's DataEditorSession.
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

#include "editors/DataEditorSession.h"
#include "editors/forms/EditorGrids.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QSpinBox;

struct EditorFormTexts {
    QString caption;                  // "RDF-Editor"
    QString taxonHeader;              // "Sequence"
    QString characterHeader;          // "Character"
    QString insertTaxon, insertCharacter, duplicateTaxon, duplicateCharacter;
    QString deleteTaxon, deleteCharacter, addFinalTaxon, addFinalCharacter;
    QString creationTaxa, creationCharacters;  // "Number of sequences", "Number of characters"
    int creationCharacterStep = 10;
    QString insertBoxTitle;           // "Character state specification"
    QString defaultBoxTitle;          // "Specification of default character states"
    QString defaultLabel;             // "Default character state of character: "
    QStringList characterPopup;       // insert, delete, duplicate, add final, set default
    QStringList taxonPopup;           // insert, delete, duplicate, add final
    int characterNameLength = 8;      // the longest name typed into the characters grid
    int columnWidth = 36;             // pixels of one character column
    bool rdfTools = true;             // "Replace ambiguous states" and "Binarization" exist
};

class DataEditorForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 1024;
    static constexpr int kDesignHeight = 728;

    DataEditorForm(const EditorFormTexts& texts, std::unique_ptr<DataEditorSession> session,
                   bool showReplaceAmbiguousStates, bool showBinarization, bool createNewDataSet,
                   QWidget* parent = nullptr);
    ~DataEditorForm() override;

    DataEditorSession& session() { return *session_; }

    // The pieces of the form, for the tests and the screenshots.
    QGroupBox* creationBox() const { return creationBox_; }
    QGroupBox* editorBox() const { return editorBox_; }
    QGroupBox* insertBox() const { return insertBox_; }
    QGroupBox* defaultBox() const { return defaultBox_; }
    QSpinBox* taxaSpin() const { return taxaSpin_; }
    QSpinBox* charactersSpin() const { return charactersSpin_; }
    QSpinBox* weightSpin() const { return weightSpin_; }
    QPushButton* createButton() const { return createButton_; }
    QComboBox* insertCombo() const { return insertCombo_; }
    QPushButton* insertOkButton() const { return insertOk_; }
    QComboBox* defaultCombo() const { return defaultCombo_; }
    QLineEdit* defaultNameEdit() const { return defaultName_; }
    QPushButton* defaultContinueButton() const { return defaultContinue_; }
    EditorGridView* grid(EditorGrid g) const { return views_[static_cast<size_t>(g)]; }
    QScrollBar* verticalBar() const { return vBar_; }
    QScrollBar* horizontalBar() const { return hBar_; }
    QLabel* hintLabel() const { return hint_; }
    QMenu* taxonPopup() const { return taxonPopup_; }
    QMenu* characterPopup() const { return characterPopup_; }
    QMenu* statePopup() const { return statePopup_; }

    enum class Button {
        Save, Exit, InsertTaxon, InsertCharacter, DuplicateTaxon, DuplicateCharacter, DeleteTaxon,
        DeleteCharacter, AddFinalTaxon, AddFinalCharacter, Undo, ReplaceAmbiguous, SwitchInput,
        Binarization, CheckData,
    };
    static constexpr int kButtonCount = 15;
    QPushButton* button(Button b) const { return buttons_[static_cast<size_t>(b)]; }

    // The selected taxon and character (1-based): the current cell of the states grid.
    int selectedTaxon() const { return row_; }
    int selectedCharacter() const { return column_; }
    // Selects a cell in every grid (1-based).
    void selectCell(int taxon, int character);

    // Applies grid edits whose cell editors have closed (normally done from the event loop).
    void applyPendingEdits();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildCreationBox();
    void BuildEditorBox();
    void BuildSpecificationBoxes();
    void BuildPopups();
    EditorGridView* MakeGrid(EditorGrid g, int maxLength, bool digitsOnly, bool characterKeys);

    // Activation: the creation box or the open dialog.
    void Opening();
    void ShowEditor();
    // Refreshes every grid from the data set, keeping the selection and the scroll position.
    void DataSetToGrid();
    void FitCharacterColumns(int characters);
    void FitNamesColumn(int taxa);
    void GridSelected(EditorGrid g, const QModelIndex& current);
    void ScrollTaxa(int first);       // 1-based top taxon
    void ScrollCharacters(int first); // 1-based first character
    void FocusMainGrid();
    void ChooseByTypedText(QComboBox* combo);

    // Handlers of the buttons, boxes and popups.
    void CreateClick();
    void SaveClick();
    void ExitClick();
    void CheckDataClick();
    void InsertTaxonClick();
    void DuplicateTaxonClick();
    void DeleteTaxonClick();
    void AddFinalTaxonClick();
    void InsertCharacterClick(bool final);
    void InsertOkClick();
    void DuplicateCharacterClick();
    void DeleteCharacterClick();
    void SetDefaultStateClick();
    void DefaultContinueClick();
    void UndoClick();
    void ReplaceAmbiguousClick();
    void BinarizationClick();
    void SwitchInputClick();
    void EditGridPopupClick(int entry);
    bool StatesKey(QKeyEvent* event);
    bool InformationKey(QKeyEvent* event);
    // After an action: refresh, and give the focus back to the main grid.
    void Changed();

    EditorFormTexts texts_;
    std::unique_ptr<DataEditorSession> session_;
    bool showReplace_;
    bool showBinarization_;
    bool createNew_;
    bool activated_ = false;
    bool exitConfirmed_ = false;
    bool syncing_ = false;
    int row_ = 1, column_ = 1;
    int infoColumn_ = 0;  // 0-based column of the information grid
    int insertPosition_ = 1;
    std::vector<GridEdit> pendingEdits_;

    QGroupBox* creationBox_ = nullptr;
    QGroupBox* editorBox_ = nullptr;
    QGroupBox* insertBox_ = nullptr;
    QGroupBox* defaultBox_ = nullptr;
    QSpinBox* taxaSpin_ = nullptr;
    QSpinBox* charactersSpin_ = nullptr;
    QSpinBox* weightSpin_ = nullptr;
    QPushButton* createButton_ = nullptr;
    QComboBox* insertCombo_ = nullptr;
    QPushButton* insertOk_ = nullptr;
    QComboBox* defaultCombo_ = nullptr;
    QLineEdit* defaultName_ = nullptr;
    QPushButton* defaultContinue_ = nullptr;
    QLabel* hint_ = nullptr;
    QScrollBar* vBar_ = nullptr;
    QScrollBar* hBar_ = nullptr;
    QWidget* statesPanel_ = nullptr;
    std::array<EditorGridView*, 6> views_{};
    std::array<EditorGridModel*, 6> models_{};
    std::array<QPushButton*, kButtonCount> buttons_{};
    QMenu* taxonPopup_ = nullptr;
    QMenu* characterPopup_ = nullptr;
    QMenu* statePopup_ = nullptr;
};
