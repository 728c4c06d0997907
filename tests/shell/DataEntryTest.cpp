#include "common/GuiTestSupport.h"

#include "platform/Platform.h"
#include "shell/Oberflaeche.h"
#include "shell/forms/File_selection.h"
#include "shell/forms/User_Menue.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

class DataEntry : public ::testing::Test {
protected:
    void SetUp() override { EnsureApplication(); }
};

// What an editor saw when the main form created it.
struct EditorProbe {
    int created = 0;
    EditorRequest request;
    std::string dataTypeCodeWhenCreated;
    bool createNewWhenCreated = false;
    bool mainEnabledWhenCreated = true;
    QWidget* editor = nullptr;
};

// A test editor that, like the real ones, may find during its activation that it cannot go on.
class ProbeEditor : public QWidget {
public:
    explicit ProbeEditor(bool* cancelledFlag) : cancelledFlag_(cancelledFlag) {}

protected:
    void showEvent(QShowEvent*) override
    {
        if (cancelledFlag_)
            *cancelledFlag_ = true;
    }

private:
    bool* cancelledFlag_;
};

EditorFactory ProbeFactory(EditorProbe& probe, TUser_Menue*& main, bool* cancelOnShow = nullptr)
{
    return [&probe, &main, cancelOnShow](const EditorRequest& request) {
        ++probe.created;
        probe.request = request;
        probe.dataTypeCodeWhenCreated = DataTypeCode;
        probe.createNewWhenCreated = CreateNewDataSet;
        probe.mainEnabledWhenCreated = main->isEnabled();
        probe.editor = new ProbeEditor(cancelOnShow);
        return probe.editor;
    };
}

// Chooses a data type in the chooser and presses Continue; records what the chooser looked like.
struct ChooserSeen {
    QString caption;
    bool helpVisible = false;
    bool createMode = false;
    std::string initialType;
    QPoint position;
};
ModalDriver::Action Choose(const char* code, ChooserSeen& seen)
{
    return [code, &seen](QWidget* w) {
        auto* chooser = qobject_cast<TFile_selection*>(w);
        ASSERT_NE(chooser, nullptr);
        seen.caption = chooser->windowTitle();
        seen.helpVisible = !chooser->helpButton()->isHidden();
        seen.createMode = chooser->GetCreateMode();
        seen.initialType = chooser->GetDataType();
        seen.position = chooser->pos();
        if (code)
            chooser->SetDataType(code);
        (code ? chooser->continueButton() : chooser->exitButton())->click();
    };
}

}  // namespace

TEST_F(DataEntry, ChooserCodesAndModes)
{
    TFile_selection chooser(nullptr, QSize(1024, 768));
    EXPECT_EQ(chooser.windowTitle(), QString("File selection"));
    EXPECT_EQ(chooser.size(), QSize(393, 270));
    EXPECT_EQ(chooser.font().family(), QString("Arial"));
    EXPECT_EQ(chooser.GetDataType(), "multistate");
    EXPECT_TRUE(chooser.GetCreateMode());
    EXPECT_TRUE(chooser.createButton()->isHidden());
    EXPECT_TRUE(chooser.modifyButton()->isHidden());

    const char* const captions[] = {"DNA Nucleotide data", "Binary data", "Amino acid data",
                                    "Endonuclease (RFLP) data", "Y-STR data", "Autosomal-STR data",
                                    "Mixed data (DNA/STR/RFLP)"};
    const char* const codes[] = {"multistate", "binary", "amino", "rflp", "ychrom", "autosomal", "mixed"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chooser.dataTypeButton(i)->text(), QString(captions[i]));
        chooser.dataTypeButton(i)->click();
        EXPECT_EQ(chooser.GetDataType(), codes[i]);
    }
    for (int i = 6; i >= 0; --i) {
        chooser.SetDataType(codes[i]);
        EXPECT_TRUE(chooser.dataTypeButton(i)->isChecked());
        EXPECT_EQ(chooser.GetDataType(), codes[i]);
    }
    // Unknown codes change nothing (there is no separate nucleotide code).
    chooser.SetDataType("ychrom");
    for (const char* unknown : {"nucleotide", "", "Binary", "DNA Nucleotide data"}) {
        chooser.SetDataType(unknown);
        EXPECT_EQ(chooser.GetDataType(), "ychrom") << unknown;
    }

    chooser.SetCreateMode(false);
    EXPECT_FALSE(chooser.GetCreateMode());
    chooser.SetCreateMode(true);
    EXPECT_TRUE(chooser.GetCreateMode());
}

TEST_F(DataEntry, ChooserHelpAndScaling)
{
    platform::Recorder recorder;
    TFile_selection chooser(nullptr, QSize(1280, 1024));
    EXPECT_EQ(recorder.pumps, 1);  // pending messages first, then the scaling
    EXPECT_EQ(chooser.size(), QSize(491, 360));
    EXPECT_DOUBLE_EQ(chooser.font().pointSizeF(), 15.0);  // 12 by 1280:1024

    chooser.helpButton()->click();
    ASSERT_EQ(recorder.messages.size(), 1u);
    const std::string& help = recorder.messages[0];
    EXPECT_EQ(help.rfind("The network methods are designed to deliver tree-like networks for non-recombining "
                         "biomolecules. In contrast, recombining biomolecules will deliver high-dimensional "
                         "networks which will typically be difficult to interpret.\r\r"
                         "DNA OR AMINO ACID SEQUENCES: Proceed directly to the appropriate menu.\r\r"
                         "PCR-TYPED STR DATA: Mind that any complex STR must be resolved into its mutational "
                         "subcomponents (e.g. human DYS 389I and DYS389II cannot be entered as they together "
                         "comprise 4 independently mutating DNA-stretches).\r\r",
                         0),
              0u);
    EXPECT_NE(help.find("RFLP"), std::string::npos);
    EXPECT_NE(help.find("amino acid menu"), std::string::npos);
}

TEST_F(DataEntry, ManualAndImportPrepareTheChooser)
{
    TUser_Menue* main = nullptr;
    EditorProbe probe;
    ToolFormRegistry registry;
    registry.rdfEditor = ProbeFactory(probe, main);
    TUser_Menue form(registry, QSize(1024, 768));
    main = &form;

    ChooserSeen manual, import;
    ModalDriver driver({Choose("binary", manual), Choose("rflp", import)});
    form.menuItem(MainMenuItem::Manual)->trigger();
    EXPECT_EQ(manual.caption, QString("Create new file"));
    EXPECT_TRUE(manual.helpVisible);
    EXPECT_TRUE(manual.createMode);
    EXPECT_EQ(manual.initialType, "multistate");
    EXPECT_EQ(manual.position, QPoint(0, 40));
    EXPECT_TRUE(form.titlePanel()->isHidden());
    EXPECT_EQ(probe.created, 1);
    EXPECT_EQ(probe.dataTypeCodeWhenCreated, "binary");
    EXPECT_TRUE(probe.createNewWhenCreated);
    EXPECT_FALSE(probe.mainEnabledWhenCreated);
    EXPECT_EQ(form.editorForm(), probe.editor);
    EXPECT_FALSE(form.isEnabled());
    ASSERT_NE(probe.editor, nullptr);
    // Editors: at Top 40 Left 0, no minimise or maximise button, maximised after showing.
    EXPECT_EQ(probe.editor->pos(), QPoint(0, 40));
    EXPECT_FALSE(probe.editor->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(probe.editor->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(probe.editor->windowState() & Qt::WindowMaximized);
    probe.editor->close();
    EXPECT_TRUE(form.isEnabled());

    form.menuItem(MainMenuItem::ImportRdf)->trigger();
    EXPECT_EQ(import.caption, QString("File selection"));
    EXPECT_FALSE(import.helpVisible);
    EXPECT_FALSE(import.createMode);
    EXPECT_EQ(probe.created, 2);
    EXPECT_EQ(probe.dataTypeCodeWhenCreated, "rflp");
    EXPECT_FALSE(probe.createNewWhenCreated);
    EXPECT_FALSE(CreateNewDataSet);
    EXPECT_EQ(DataTypeCode, "rflp");
    probe.editor->close();
    EXPECT_EQ(driver.actionsRun(), 2u);
}

TEST_F(DataEntry, ChooserExitOpensNothing)
{
    TUser_Menue* main = nullptr;
    EditorProbe probe;
    ToolFormRegistry registry;
    registry.rdfEditor = ProbeFactory(probe, main);
    registry.strEditor = ProbeFactory(probe, main);
    TUser_Menue form(registry, QSize(1024, 768));
    main = &form;
    DataTypeCode = "binary";

    ChooserSeen seen;
    ModalDriver driver({Choose(nullptr, seen)});
    form.menuItem(MainMenuItem::Manual)->trigger();
    EXPECT_EQ(driver.actionsRun(), 1u);
    EXPECT_EQ(probe.created, 0);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_TRUE(form.titlePanel()->isHidden());
    EXPECT_EQ(DataTypeCode, "binary");  // untouched
}

TEST_F(DataEntry, EditorPerDataTypeAndAutosomalMessage)
{
    struct Case {
        const char* code;
        bool strEditor;
        bool autosomalMessage;
        bool showReplaceAmbiguous;
        bool showBinarization;
    };
    const Case cases[] = {
        {"multistate", false, false, true, true}, {"binary", false, false, true, false},
        {"amino", false, false, false, false},    {"rflp", false, false, true, false},
        {"ychrom", true, false, true, false},     {"autosomal", true, true, true, false},
        {"mixed", true, true, true, false},
    };
    TUser_Menue* main = nullptr;
    EditorProbe rdf, str;
    ToolFormRegistry registry;
    registry.rdfEditor = ProbeFactory(rdf, main);
    registry.strEditor = ProbeFactory(str, main);
    TUser_Menue form(registry, QSize(1024, 768));
    main = &form;

    for (const Case& c : cases) {
        platform::Recorder recorder;
        ChooserSeen seen;
        const int rdfBefore = rdf.created, strBefore = str.created;
        ModalDriver driver({Choose(c.code, seen)});
        form.menuItem(MainMenuItem::Manual)->trigger();
        EditorProbe& used = c.strEditor ? str : rdf;
        EXPECT_EQ(rdf.created - rdfBefore, c.strEditor ? 0 : 1) << c.code;
        EXPECT_EQ(str.created - strBefore, c.strEditor ? 1 : 0) << c.code;
        EXPECT_EQ(used.request.dataTypeCode, c.code);
        if (!c.strEditor) {
            EXPECT_EQ(used.request.showReplaceAmbiguousStates, c.showReplaceAmbiguous) << c.code;
            EXPECT_EQ(used.request.showBinarization, c.showBinarization) << c.code;
        }
        const std::vector<std::string> expected =
            c.autosomalMessage ? std::vector<std::string>{kAutosomalMessage} : std::vector<std::string>{};
        EXPECT_EQ(recorder.messages, expected) << c.code;
        ASSERT_NE(used.editor, nullptr);
        used.editor->close();
        EXPECT_TRUE(form.isEnabled()) << c.code;
    }
}

TEST_F(DataEntry, EditorThatCancelsItselfIsClosedAtOnce)
{
    TUser_Menue* main = nullptr;
    EditorProbe rdf, str;
    ToolFormRegistry registry;
    registry.rdfEditor = ProbeFactory(rdf, main, &RdfEditorCancelled);
    registry.strEditor = ProbeFactory(str, main, &StrEditorCancelled);
    TUser_Menue form(registry, QSize(1024, 768));
    main = &form;

    for (const char* code : {"binary", "ychrom"}) {
        ChooserSeen seen;
        ModalDriver driver({Choose(code, seen)});
        form.menuItem(MainMenuItem::ImportRdf)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isEnabled()) << code;
        EXPECT_EQ(form.editorForm(), nullptr) << code;  // closed and freed
        EXPECT_FALSE(form.isToolFormOpen()) << code;
    }
    EXPECT_EQ(rdf.created, 1);
    EXPECT_EQ(str.created, 1);

    // A flag left over from an earlier editor does not close the next one.
    registry.rdfEditor = ProbeFactory(rdf, main);
    TUser_Menue second(registry, QSize(1024, 768));
    main = &second;
    RdfEditorCancelled = true;
    ChooserSeen seen;
    ModalDriver driver({Choose("amino", seen)});
    second.menuItem(MainMenuItem::Manual)->trigger();
    ASSERT_NE(second.editorForm(), nullptr);
    EXPECT_TRUE(second.editorForm()->isVisible());
    EXPECT_FALSE(second.isEnabled());
    second.editorForm()->close();
}

TEST_F(DataEntry, WithoutAnEditorTheMainFormStaysUsable)
{
    TUser_Menue form(ToolFormRegistry(), QSize(1024, 768));
    platform::Recorder recorder;
    ChooserSeen seen;
    ModalDriver driver({Choose("mixed", seen)});
    form.menuItem(MainMenuItem::Manual)->trigger();
    EXPECT_EQ(driver.actionsRun(), 1u);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{kAutosomalMessage});
    EXPECT_EQ(DataTypeCode, "mixed");
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(form.editorForm(), nullptr);
}
