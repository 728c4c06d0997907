#include "ToolFormRegistrations.h"
#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"

#include "data/TextFile.h"
#include "editors/forms/RDFEditorForm.h"
#include "platform/Platform.h"
#include "platform/RunState.h"
#include "shell/forms/File_selection.h"
#include "shell/forms/User_Menue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Button = DataEditorForm::Button;

class RdfEditorForm : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

EditorRequest request(const char* code, bool create) { return EditorRequestFor(code, create); }

QPoint cellCentre(EditorGridView* view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
}

void clickCell(EditorGridView* view, int row, int column, Qt::MouseButton button = Qt::LeftButton)
{
    QCoreApplication::processEvents();  // a grid just shown is laid out first
    view->scrollTo(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), button, Qt::NoModifier, cellCentre(view, row, column));
}

// Types `text` into a cell of an editable grid and commits it with `commitKey`.
void typeIntoCell(EditorGridView* view, int row, int column, const QString& text, int commitKey = Qt::Key_Return)
{
    clickCell(view, row, column);
    QTest::keyClick(view, Qt::Key_F2);  // opens the cell editor with the cell's text
    // The open cell editor (closed ones may still wait for their deletion, hidden).
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, static_cast<Qt::Key>(commitKey));
    // The view commits the cell editor from the event loop, and the form applies the edit after that.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

QString cellText(EditorGridView* view, int row, int column)
{
    return view->model()->index(row, column).data().toString();
}

void click(QPushButton* b)
{
    QCoreApplication::processEvents();  // pending layouts place the button first
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

TEST_F(RdfEditorForm, CreateEditSaveAndReopenThroughTheGrids)
{
    platform::Recorder recorder;
    TempDir dir;
    TRDFEditorForm form(request("multistate", true));
    form.show();
    ASSERT_TRUE(form.creationBox()->isVisible());
    EXPECT_FALSE(form.editorBox()->isVisible());
    EXPECT_EQ(form.windowTitle(), QString("RDF-Editor"));
    EXPECT_EQ(form.taxaSpin()->minimum(), 3);
    EXPECT_EQ(form.taxaSpin()->maximum(), 3000);
    EXPECT_EQ(form.charactersSpin()->singleStep(), 10);
    EXPECT_EQ(form.charactersSpin()->maximum(), 1000);
    EXPECT_EQ(form.weightSpin()->maximum(), 99);
    EXPECT_EQ(form.taxaSpin()->value(), 10);

    form.taxaSpin()->setValue(3);
    form.charactersSpin()->setValue(4);
    click(form.createButton());
    ASSERT_TRUE(form.editorBox()->isVisible());
    EXPECT_FALSE(form.creationBox()->isVisible());
    EditorGridView* states = form.grid(EditorGrid::States);
    EditorGridView* names = form.grid(EditorGrid::TaxonNames);
    EditorGridView* characters = form.grid(EditorGrid::CharacterNames);
    EditorGridView* weights = form.grid(EditorGrid::Weights);
    EditorGridView* frequencies = form.grid(EditorGrid::Frequencies);
    EXPECT_EQ(names->model()->headerData(0, Qt::Horizontal).toString(), QString("Sequence"));
    EXPECT_EQ(characters->model()->headerData(0, Qt::Vertical).toString(), QString("Character"));
    EXPECT_EQ(cellText(names, 2, 0), QString("SQ3"));
    EXPECT_EQ(cellText(characters, 0, 3), QString("CH4"));
    EXPECT_EQ(cellText(states, 1, 1), QString("A"));
    EXPECT_FALSE(form.button(Button::Undo)->isEnabled());
    EXPECT_TRUE(form.button(Button::Binarization)->isVisible());
    EXPECT_TRUE(form.button(Button::ReplaceAmbiguous)->isVisible());
    EXPECT_FALSE(form.button(Button::CheckData)->isVisible());

    // Type states: lower case is taken as upper case, a wrong key is named.
    clickCell(states, 0, 1);
    EXPECT_EQ(form.selectedTaxon(), 1);
    EXPECT_EQ(form.selectedCharacter(), 2);
    QTest::keyClick(states, 'g');
    clickCell(states, 1, 2);
    QTest::keyClick(states, 'r');
    QTest::keyClick(states, 'x');
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Incorrect character: X"});
    EXPECT_EQ(cellText(states, 0, 1), QString("G"));
    EXPECT_EQ(cellText(states, 1, 2), QString("R"));
    EXPECT_EQ(states->model()->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(form.button(Button::Undo)->isEnabled());
    // Selecting in one grid selects the same taxon and character in the others.
    EXPECT_EQ(names->currentIndex().row(), 1);
    EXPECT_EQ(characters->currentIndex().column(), 2);
    EXPECT_EQ(frequencies->currentIndex().row(), 1);

    // Names, weights and frequencies are typed into their grids (letters forced to upper case).
    typeIntoCell(names, 0, 0, "hap1");
    typeIntoCell(characters, 0, 0, "pos1", Qt::Key_Right);
    typeIntoCell(weights, 0, 3, "5");
    typeIntoCell(frequencies, 2, 0, "12", Qt::Key_Up);
    recorder.messages.clear();
    typeIntoCell(weights, 0, 2, "");  // an empty weight: reported and set to 0
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Have detected a problem in changing the weight of "
                                                          "character CH3. Its weight is now set to 0."});
    const Trdf_DataSet& data = form.rdfSession().DataSet();
    EXPECT_EQ(data.Sequence(1).Name, "HAP1");
    EXPECT_EQ(data.Character(1).Name, "POS1");
    EXPECT_EQ(data.Character(4).Weight, 5);
    EXPECT_EQ(data.Character(3).Weight, 0);
    EXPECT_FALSE(data.Character(3).Active);
    EXPECT_EQ(data.Sequence(3).Frequency, 12);

    // Insert a taxon in front of taxon 2 and delete character 2 through its popup.
    clickCell(states, 1, 0);
    click(form.button(Button::InsertTaxon));
    ASSERT_EQ(data.SequenceCount(), 4);
    EXPECT_EQ(data.Sequence(2).Name, "SQ1");  // the first free SQ name
    EXPECT_EQ(cellText(names, 1, 0), QString("SQ1"));
    clickCell(characters, 0, 1, Qt::RightButton);
    EXPECT_EQ(form.selectedCharacter(), 2);
    QList<QAction*> popup = form.characterPopup()->actions();
    ASSERT_EQ(popup.size(), 5);
    EXPECT_EQ(popup[1]->text(), QString("&Delete character"));
    popup[1]->trigger();
    ASSERT_EQ(data.CharacterCount(), 3);
    EXPECT_EQ(data.Sequence(1).States, "AAA");  // the G of character 2 went with it
    EXPECT_EQ(cellText(characters, 0, 1), QString("CH3"));

    // Undo brings character 2 back, but not the inserted taxon.
    click(form.button(Button::Undo));
    EXPECT_EQ(data.CharacterCount(), 4);
    EXPECT_EQ(data.SequenceCount(), 4);
    EXPECT_EQ(data.Sequence(1).States, "AGAA");
    EXPECT_FALSE(form.button(Button::Undo)->isEnabled());

    // Check on Save: an empty name stops the save before its dialog.
    typeIntoCell(names, 3, 0, "");
    recorder.messages.clear();
    click(form.button(Button::Save));
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Sequence name is empty: Please correct the problem."});
    EXPECT_TRUE(recorder.dialogs.empty());
    EXPECT_EQ(form.selectedTaxon(), 4);
    typeIntoCell(names, 3, 0, "last");

    recorder.fileNames = {dir.file("made")};
    click(form.button(Button::Save));
    ASSERT_EQ(recorder.dialogs.size(), 1u);
    EXPECT_TRUE(recorder.dialogs[0].save);
    EXPECT_EQ(recorder.dialogs[0].filter, "Multistate or binary data format (*.rdf)|*.rdf");
    ASSERT_TRUE(FileExists(dir.file("made.rdf")));
    EXPECT_TRUE(form.rdfSession().Saved());

    // Reopened, the file gives the same data set.
    TRDFEditorForm reopened(request("multistate", false));
    recorder.fileNames.push_back(dir.file("made.rdf"));
    reopened.show();
    ASSERT_FALSE(RdfEditorCancelled);
    ASSERT_TRUE(reopened.editorBox()->isVisible());
    const Trdf_DataSet& back = reopened.rdfSession().DataSet();
    ASSERT_EQ(back.SequenceCount(), data.SequenceCount());
    ASSERT_EQ(back.CharacterCount(), data.CharacterCount());
    for (int i = 1; i <= data.SequenceCount(); ++i) {
        EXPECT_EQ(back.Sequence(i).Name, data.Sequence(i).Name);
        EXPECT_EQ(back.Sequence(i).States, data.Sequence(i).States);
        EXPECT_EQ(back.Sequence(i).Frequency, data.Sequence(i).Frequency);
    }
    for (int j = 1; j <= data.CharacterCount(); ++j) {
        EXPECT_EQ(back.Character(j).Name, data.Character(j).Name);
        EXPECT_EQ(back.Character(j).Weight, data.Character(j).Weight);
    }
    EXPECT_EQ(back.Sequence(4).Name, "LAST");
}

TEST_F(RdfEditorForm, ExitAsksUnlessSaved)
{
    platform::Recorder recorder;
    TempDir dir;
    auto* form = new TRDFEditorForm(request("binary", true));
    QPointer<TRDFEditorForm> alive(form);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    click(form->createButton());
    EXPECT_FALSE(form->button(Button::Binarization)->isVisible());

    recorder.answers = {false};
    click(form->button(Button::Exit));
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, "File not saved. Only saved files are available and can be called up in the "
                                          "Calculation menu to produce a network.");
    EXPECT_EQ(recorder.questions[0].caption, "Warning");
    EXPECT_TRUE(form->isVisible());

    recorder.fileNames = {dir.file("b.rdf")};
    click(form->button(Button::Save));
    click(form->button(Button::Exit));
    EXPECT_EQ(recorder.lastMessage(), "File completed. You may proceed to the Calculation menu.");
    EXPECT_EQ(recorder.questions.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());

    // The window's close box asks too once something changed, so no edit is lost unasked.
    TRDFEditorForm changed(request("binary", true));
    changed.show();
    click(changed.createButton());
    recorder.questions.clear();
    EXPECT_TRUE(changed.close());  // nothing changed yet
    EXPECT_TRUE(recorder.questions.empty());
    changed.show();
    clickCell(changed.grid(EditorGrid::States), 0, 0);
    QTest::keyClick(changed.grid(EditorGrid::States), '1');
    recorder.answers.insert(recorder.answers.end(), {false, true});
    EXPECT_FALSE(changed.close());
    EXPECT_TRUE(changed.isVisible());
    EXPECT_TRUE(changed.close());
    EXPECT_EQ(recorder.questions.size(), 2u);
}

TEST_F(RdfEditorForm, OpeningThatFailsCancelsTheEditor)
{
    platform::Recorder recorder;
    {
        TRDFEditorForm form(request("amino", false));
        form.show();  // open dialog cancelled
        EXPECT_TRUE(RdfEditorCancelled);
        ASSERT_EQ(recorder.dialogs.size(), 1u);
        EXPECT_EQ(recorder.dialogs[0].filter, "Amino acid files|*.ami");
        EXPECT_FALSE(form.button(Button::ReplaceAmbiguous)->isVisible());
    }
    recorder.fileNames = {DataPath("real/woodmouse_cytb_binary.rdf")};
    TRDFEditorForm form(request("multistate", false));
    form.show();
    EXPECT_TRUE(RdfEditorCancelled);
    EXPECT_EQ(recorder.lastMessage(), "This appears to be a binary rdf file. Please choose the correct data type and "
                                      "try again.");
    EXPECT_FALSE(form.editorBox()->isVisible());
}

TEST_F(RdfEditorForm, InsertCharacterBoxDefaultStatesAndStatePopup)
{
    platform::Recorder recorder;
    TRDFEditorForm form(request("multistate", true));
    form.show();
    form.taxaSpin()->setValue(3);
    form.charactersSpin()->setValue(2);
    form.weightSpin()->setValue(7);
    click(form.createButton());
    EditorGridView* states = form.grid(EditorGrid::States);
    const Trdf_DataSet& data = form.rdfSession().DataSet();

    clickCell(states, 0, 1);
    click(form.button(Button::InsertCharacter));
    ASSERT_TRUE(form.insertBox()->isVisible());
    EXPECT_EQ(form.insertBox()->title(), QString("Character state specification"));
    EXPECT_FALSE(form.editorBox()->isEnabled());
    ASSERT_EQ(form.insertCombo()->count(), 17);
    EXPECT_EQ(form.insertCombo()->itemText(16), QString("- = Deletion"));
    // A typed letter chooses the first entry beginning with it.
    form.insertCombo()->setEditText("t");
    click(form.insertOkButton());
    EXPECT_FALSE(form.insertBox()->isVisible());
    EXPECT_TRUE(form.editorBox()->isEnabled());
    ASSERT_EQ(data.CharacterCount(), 3);
    EXPECT_EQ(data.Character(2).Name, "CH3");
    EXPECT_EQ(data.Character(2).Weight, 7);
    EXPECT_EQ(data.Sequence(3).States, "ATA");
    EXPECT_EQ(form.selectedCharacter(), 2);
    EXPECT_EQ(form.insertCombo()->currentIndex(), 0);

    // The default-state box sets a whole column.
    form.characterPopup()->actions()[4]->trigger();
    ASSERT_TRUE(form.defaultBox()->isVisible());
    EXPECT_EQ(form.defaultNameEdit()->text(), QString("CH3"));
    EXPECT_FALSE(form.defaultNameEdit()->isEnabled());
    form.defaultCombo()->setCurrentIndex(1);  // G
    click(form.defaultContinueButton());
    EXPECT_FALSE(form.defaultBox()->isVisible());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(data.State(i, 2), 'G');
    EXPECT_EQ(data.Character(2).DefaultState, 'G');

    // The states popup: one entry per state, acting on the cell under the right click.
    clickCell(states, 2, 0, Qt::RightButton);
    QList<QAction*> entries = form.statePopup()->actions();
    ASSERT_EQ(entries.size(), 17);
    entries[7]->trigger();  // ". = A,G,C or T"
    EXPECT_EQ(data.State(3, 1), '.');

    // Duplicate the sequence of row 3 and add a final one; Add final selects it.
    click(form.button(Button::DuplicateTaxon));
    EXPECT_EQ(data.Sequence(3).States, ".GA");
    EXPECT_EQ(data.Sequence(3).Name, "SQ4");
    click(form.button(Button::AddFinalTaxon));
    EXPECT_EQ(data.SequenceCount(), 5);
    EXPECT_EQ(form.selectedTaxon(), 5);
    click(form.button(Button::DeleteTaxon));
    EXPECT_EQ(data.SequenceCount(), 4);

    // Binarization: the dot stays, the rest becomes 0 and 1.
    click(form.button(Button::Binarization));
    EXPECT_EQ(data.Sequence(3).States, ".00");
}

TEST_F(RdfEditorForm, InformationGridSwitchCopyAndPaste)
{
    platform::Recorder recorder;
    TRDFEditorForm form(request("multistate", true));
    form.show();
    click(form.createButton());
    EditorGridView* info = form.grid(EditorGrid::Information);
    EXPECT_TRUE(info->isHidden());
    click(form.button(Button::SwitchInput));
    EXPECT_FALSE(info->isHidden());
    EXPECT_TRUE(form.grid(EditorGrid::Weights)->isHidden());
    EXPECT_TRUE(form.horizontalBar()->isHidden());
    EXPECT_EQ(info->model()->headerData(3, Qt::Horizontal).toString(), QString("Group 1"));

    typeIntoCell(info, 0, 1, "cv");  // letters C and V are text
    EXPECT_EQ(form.rdfSession().Info(2, 1), "CV");
    clickCell(info, 0, 1);
    QTest::keyClick(info, Qt::Key_C, Qt::ControlModifier);
    clickCell(info, 4, 5);
    QTest::keyClick(info, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.rdfSession().Info(6, 5), "CV");
    QTest::keyClick(info, Qt::Key_Delete);
    EXPECT_EQ(form.rdfSession().Info(6, 5), "");
    click(form.button(Button::SwitchInput));
    EXPECT_TRUE(info->isHidden());
    EXPECT_FALSE(form.grid(EditorGrid::States)->isHidden());
}

TEST_F(RdfEditorForm, ScrollBarsMoveEveryGrid)
{
    platform::Recorder recorder;
    recorder.fileNames = {DataPath("real/usflu_H3N2_HA.rdf")};
    TRDFEditorForm form(request("multistate", false));
    form.resize(1024, 728);
    form.show();
    ASSERT_TRUE(form.editorBox()->isVisible());
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(form.verticalBar()->maximum(), 80);
    EXPECT_EQ(form.horizontalBar()->maximum(), 1701);
    form.verticalBar()->setValue(31);
    form.horizontalBar()->setValue(500);
    for (EditorGrid g : {EditorGrid::TaxonNames, EditorGrid::States, EditorGrid::Frequencies})
        EXPECT_EQ(form.grid(g)->rowAt(1), 30) << static_cast<int>(g);
    for (EditorGrid g : {EditorGrid::States, EditorGrid::CharacterNames, EditorGrid::Weights})
        EXPECT_EQ(form.grid(g)->columnAt(1), 499) << static_cast<int>(g);
    // Keys that move the selection take the other grids along.
    EditorGridView* states = form.grid(EditorGrid::States);
    clickCell(states, 31, 500);
    QTest::keyClick(states, Qt::Key_PageDown);
    const int top = form.grid(EditorGrid::TaxonNames)->rowAt(1);
    EXPECT_EQ(states->rowAt(1), top);
    EXPECT_EQ(form.verticalBar()->value(), top + 1);
    EXPECT_EQ(form.grid(EditorGrid::TaxonNames)->currentIndex().row(), states->currentIndex().row());
}

TEST_F(RdfEditorForm, ManualFlowOfTheMainMenuOpensTheEditor)
{
    platform::Recorder recorder;
    TUser_Menue main(ProgramToolForms(), QSize(1024, 768));
    ModalDriver driver({[](QWidget* w) {
        auto* chooser = qobject_cast<TFile_selection*>(w);
        ASSERT_NE(chooser, nullptr);
        chooser->SetDataType("multistate");
        chooser->continueButton()->click();
    }});
    main.menuItem(MainMenuItem::Manual)->trigger();
    auto* editor = qobject_cast<TRDFEditorForm*>(main.editorForm());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->creationBox()->isVisible());
    EXPECT_FALSE(editor->button(Button::Binarization)->isHidden());
    EXPECT_FALSE(main.isEnabled());
    editor->close();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(RdfEditorForm, SaveAsksBeforeReplacingAFileItsExtensionNames)
{
    platform::Recorder recorder;
    TempDir dir;
    WriteFileBytes(dir.file("kept.rdf"), "kept");
    TRDFEditorForm form(request("multistate", true));
    form.show();
    click(form.createButton());
    // The dialog returned "kept.txt"; the forced extension names the existing "kept.rdf".
    recorder.fileNames = {dir.file("kept.txt"), dir.file("kept.txt")};
    recorder.answers = {false, true};
    click(form.button(Button::Save));
    ASSERT_EQ(recorder.questions.size(), 1u);
    EXPECT_EQ(recorder.questions[0].text, "The file " + dir.file("kept.rdf") + " already exists. Do you want to replace it?");
    EXPECT_EQ(ReadFileBytes(dir.file("kept.rdf")), "kept");
    EXPECT_FALSE(form.rdfSession().Saved());
    click(form.button(Button::Save));
    EXPECT_NE(ReadFileBytes(dir.file("kept.rdf")), "kept");
    EXPECT_TRUE(form.rdfSession().Saved());
    EXPECT_FALSE(FileExists(dir.file("kept.txt")));
}

TEST_F(RdfEditorForm, CharacterColumnsFitTheirNamesAndNoGreyBandAboveTheStates)
{
    platform::Recorder recorder;
    TRDFEditorForm form(request("multistate", true));
    form.show();
    form.taxaSpin()->setValue(3);
    form.charactersSpin()->setValue(12);
    click(form.createButton());
    ASSERT_TRUE(form.editorBox()->isVisible());
    EditorGridView* characters = form.grid(EditorGrid::CharacterNames);
    typeIntoCell(characters, 0, 11, "WWWWWWWW");  // the widest name of eight letters
    ASSERT_EQ(cellText(characters, 0, 11), QString("WWWWWWWW"));

    // The text needs its width plus the delegate's margin on both sides.
    const QFontMetrics metrics(characters->font());
    const int margin = characters->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, characters) + 1;
    for (int column : {0, 9, 11}) {
        const QString name = cellText(characters, 0, column);
        SCOPED_TRACE(name.toStdString());
        EXPECT_GE(characters->columnWidth(column), metrics.horizontalAdvance(name) + 2 * margin);
        for (EditorGrid g : {EditorGrid::States, EditorGrid::Weights})
            EXPECT_EQ(form.grid(g)->columnWidth(column), characters->columnWidth(column));
    }
    // Short names keep the designed width.
    EXPECT_EQ(characters->columnWidth(0), 36);

    // The row above the states grid, level with the "Sequence" header, is aqua like the header.
    QWidget* panel = form.findChild<QWidget*>("StatesPanel");
    ASSERT_NE(panel, nullptr);
    const QImage band = panel->grab().toImage();
    EXPECT_EQ(QColor(band.pixel(band.width() / 2, 10)), QColor(0, 255, 255));
}

TEST_F(RdfEditorForm, OpenedFileLeftUnchangedExitsWithoutWarningAndShowsWholeNames)
{
    platform::Recorder recorder;
    TempDir dir;
    // Names of 15 characters, as a translated alignment of database records writes them.
    WriteFileBytes(dir.file("g.rdf"), "  ;1.0\r\n13;\r\n10;\r\n>EPI_ISL_6128775;1;;;;;;;\r\nA\r\n"
                                      ">WWWWWWWWWWWWWWW;1;;;;;;;\r\nG\r\n>EPI_ISL_1;1;;;;;;;\r\nT\r\n");
    recorder.fileNames = {dir.file("g.rdf")};
    auto* form = new TRDFEditorForm(request("multistate", false));
    QPointer<TRDFEditorForm> alive(form);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    ASSERT_TRUE(form->editorBox()->isVisible()) << recorder.lastMessage();

    EditorGridView* names = form->grid(EditorGrid::TaxonNames);
    const QFontMetrics metrics(names->font());
    const int margin = names->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, names) + 1;
    for (int row : {0, 1})
        EXPECT_GE(names->columnWidth(0), metrics.horizontalAdvance(cellText(names, row, 0)) + 2 * margin)
            << cellText(names, row, 0).toStdString();
    // The characters' first cell keeps the states under their names.
    EXPECT_EQ(form->grid(EditorGrid::CharacterNames)->verticalHeader()->width(), names->width());

    click(form->button(Button::Exit));
    EXPECT_TRUE(recorder.questions.empty());
    EXPECT_EQ(recorder.lastMessage(), "File completed. You may proceed to the Calculation menu.");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
