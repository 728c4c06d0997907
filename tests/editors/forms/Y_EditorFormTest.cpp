/*
 * Drives the Y-STR editor form with simulated mouse and key events, then checks the grid models,
 * the session behind them and the saved bytes. One test creates a data set, edits, duplicates and
 * saves it; the other opens a good file and a broken one. A platform::Recorder, created before the
 * form, answers the file dialogs with prepared names and keeps the messages and filters that the
 * checks read.
 */
#include "common/GuiTestSupport.h"
#include "common/TestSupport.h"

#include "editors/forms/Y_EditorForm.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Button = DataEditorForm::Button;

class StrEditorForm : public ::testing::Test {
protected:
    // Qt widgets need an existing application object, so this has to run before a test builds its
    // form.
    void SetUp() override { EnsureApplication(); }
};

// Pending events are handled first so that the layout is current. The cell is scrolled into view
// because visualRect gives viewport coordinates, and a cell outside the visible part would not be
// hit. Mouse events go to the viewport, which receives them in an item view, while the tests send
// keys to the view itself.
void clickCell(EditorGridView* view, int row, int column, Qt::MouseButton button = Qt::LeftButton)
{
    QCoreApplication::processEvents();
    view->scrollTo(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), button, Qt::NoModifier,
                      view->visualRect(view->model()->index(row, column)).center());
}

void click(QPushButton* b)
{
    QCoreApplication::processEvents();
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

TEST_F(StrEditorForm, CreateTypeRepeatsDuplicateAndSave)
{
    platform::Recorder recorder;
    TempDir dir;
    TY_EditorForm form(EditorRequestFor("ychrom", true));
    form.show();
    EXPECT_EQ(form.windowTitle(), QString("STR-Editor"));
    ASSERT_TRUE(form.creationBox()->isVisible());
    EXPECT_EQ(form.charactersSpin()->singleStep(), 1);
    EXPECT_FALSE(form.button(Button::ReplaceAmbiguous)->isVisible());
    EXPECT_FALSE(form.button(Button::Binarization)->isVisible());
    EXPECT_EQ(form.button(Button::DeleteCharacter)->text(), QString("Delete locus"));
    EXPECT_EQ(form.characterPopup()->actions()[4]->text(), QString("&Set default number of repeats"));
    form.taxaSpin()->setValue(3);
    form.charactersSpin()->setValue(2);
    click(form.createButton());
    ASSERT_TRUE(form.editorBox()->isVisible());

    EditorGridView* repeats = form.grid(EditorGrid::States);
    EXPECT_EQ(form.grid(EditorGrid::TaxonNames)->model()->headerData(0, Qt::Horizontal).toString(), QString("Taxon"));
    EXPECT_EQ(form.grid(EditorGrid::CharacterNames)->model()->headerData(0, Qt::Vertical).toString(), QString("Locus"));
    EXPECT_EQ(repeats->model()->index(0, 0).data().toString(), QString("99"));

    clickCell(repeats, 0, 0);
    // The first digit replaces the initial 99 and the next is appended, giving 1 and then 12. The
    // third would make 123, so it is refused with one message and 12 stays. Model indexes start at
    // 0 but session numbers at 1, so cell (0, 0) is Repeats(1, 1).
    QTest::keyClicks(repeats, "123");
    EXPECT_EQ(form.strSession().Repeats(1, 1), 12);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"The value exceeds the maximum."});
    clickCell(repeats, 1, 0);
    QTest::keyClicks(repeats, "14");
    clickCell(repeats, 2, 0);
    QTest::keyClicks(repeats, "13");
    clickCell(repeats, 0, 1);
    QTest::keyClicks(repeats, "1");
    // The popup sets a cell to its entry's number.
    clickCell(repeats, 1, 1, Qt::RightButton);
    ASSERT_EQ(form.statePopup()->actions().size(), 101);
    form.statePopup()->actions()[2]->trigger();  // "0 = 0 repeats/..."
    EXPECT_EQ(repeats->model()->index(1, 1).data().toString(), QString("0"));
    // The refused letter leaves the cell as it was, so SQ3 is saved with 99 at its second locus.
    clickCell(repeats, 2, 1);
    QTest::keyClick(repeats, 'x');
    EXPECT_EQ(recorder.lastMessage(), "Wrong character: x");

    // This click selects the taxon to duplicate. The copy goes directly below it under the unused
    // name SQ4, which moves SQ2 to third place.
    clickCell(repeats, 0, 0);
    click(form.button(Button::DuplicateTaxon));
    EXPECT_EQ(form.strSession().TaxonCount(), 4);
    EXPECT_EQ(form.strSession().TaxonName(2), "SQ4");
    EXPECT_EQ(form.strSession().Repeats(2, 1), 12);

    // The name has no extension; saving adds .ych.
    recorder.fileNames = {dir.file("typed")};
    click(form.button(Button::Save));
    ASSERT_EQ(recorder.dialogs.size(), 1u);
    EXPECT_EQ(recorder.dialogs[0].filter, "Y chromosomal data format (*.ych)|*.ych");
    EXPECT_EQ(recorder.lastMessage(), "File has been saved.");
    EXPECT_EQ(ReadFileBytes(dir.file("typed.ych")),
              "CH1,CH2\r\n10,10\r\n\r\nSQ1;;;;;;;\r\n12,1\r\n1\r\nSQ4;;;;;;;\r\n12,1\r\n1\r\nSQ2;;;;;;;\r\n14,0\r\n1\r\n"
              "SQ3;;;;;;;\r\n13,99\r\n1\r\n");
}

TEST_F(StrEditorForm, OpensAYStrFileAndRefusesABrokenOne)
{
    platform::Recorder recorder;
    recorder.fileNames = {FixturePath("data/str.ych")};
    TY_EditorForm form(EditorRequestFor("ychrom", false));
    form.show();
    ASSERT_FALSE(StrEditorCancelled);
    ASSERT_EQ(recorder.dialogs.size(), 1u);
    EXPECT_EQ(recorder.dialogs[0].filter, "Y-chromosomal data files (*.ych)|*.ych");
    ASSERT_TRUE(form.editorBox()->isVisible());
    EXPECT_EQ(form.grid(EditorGrid::TaxonNames)->model()->index(2, 0).data().toString(), QString("H3"));
    EXPECT_EQ(form.grid(EditorGrid::CharacterNames)->model()->index(0, 1).data().toString(), QString("DYS390"));
    EXPECT_EQ(form.grid(EditorGrid::States)->model()->index(0, 1).data().toString(), QString("22"));
    EXPECT_EQ(form.grid(EditorGrid::Weights)->model()->index(0, 2).data().toString(), QString("5"));

    TempDir dir;
    // T1 has one repeat although two loci are named, so reading must fail and set the cancelled
    // flag.
    WriteFileBytes(dir.file("short.ych"), "A,B\r\n10,10\r\n\r\nT1\r\n12\r\n1\r\n");
    recorder.fileNames.push_back(dir.file("short.ych"));
    TY_EditorForm broken(EditorRequestFor("mixed", false));
    broken.show();
    EXPECT_TRUE(StrEditorCancelled);
    EXPECT_EQ(recorder.dialogs.back().filter, "Y chromosomal data format (*.ych)|*.ych");
    EXPECT_NE(recorder.lastMessage().find("The number of loci entered at taxon 2 does not agree"), std::string::npos);
}
