#include "common/GuiTestSupport.h"

#include "platform/Platform.h"
#include "shell/forms/QtPlatformHandlers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TestSupport.h"

namespace {

// Installs the Qt handlers for one test and puts the previous ones back.
class QtHandlersInstalled {
public:
    QtHandlersInstalled() : saved_(platform::CurrentHandlers()) { InstallQtPlatformHandlers(); }
    ~QtHandlersInstalled() { platform::CurrentHandlers() = saved_; }

private:
    platform::Handlers saved_;
};

}  // namespace

TEST(QtPlatformHandlers, MessageTextLineBreaks)
{
    EXPECT_EQ(MessageTextForDisplay("one \rtwo"), QString("one \ntwo"));
    EXPECT_EQ(MessageTextForDisplay("a\r\nb\r\rc"), QString("a\nb\n\nc"));
    EXPECT_EQ(MessageTextForDisplay("caf\xe9"), QString::fromUtf8("caf\xc3\xa9"));  // Latin-1 text
}

TEST(QtPlatformHandlers, FileFilterConversion)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Tessara output files (*.out)|*.out", "Tessara output files (*.out)"},
        {"Tessara output files (*.out) |*.out", "Tessara output files (*.out)"},
        {"Bitmap|*.bmp", "Bitmap (*.bmp)"},
        {"DNA data files (*.rdf)|*.rdf|Sequential Nexus file (*.nex)|*.nex",
         "DNA data files (*.rdf);;Sequential Nexus file (*.nex)"},
        {"Data files|*.rdf;*.ami", "Data files (*.rdf *.ami)"},
        {"Amino acid data file(*.ami)|*.ami", "Amino acid data file(*.ami)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileFilterForQt(c.in).toStdString(), c.out) << c.in;
}

TEST(QtPlatformHandlers, MessageAndQuestionBoxes)
{
    EnsureApplication();
    QtHandlersInstalled qt;
    QString messageTitle, messageText, questionTitle, defaultTitle;
    ModalDriver driver({
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            messageTitle = box->windowTitle();
            messageText = box->text();
            box->button(QMessageBox::Ok)->click();
        },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            questionTitle = box->windowTitle();
            box->button(QMessageBox::No)->click();
        },
        [&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            defaultTitle = box->windowTitle();
            box->button(QMessageBox::Yes)->click();
        },
    });
    ShowMessage("first line \rsecond line");
    EXPECT_FALSE(AskYesNo("Continue?", "Warning"));
    EXPECT_TRUE(AskYesNo("Continue?"));
    EXPECT_EQ(driver.actionsRun(), 3u);
    EXPECT_EQ(messageTitle, QString("TESSARA"));
    EXPECT_EQ(messageText, QString("first line \nsecond line"));
    EXPECT_EQ(questionTitle, QString("Warning"));
    EXPECT_EQ(defaultTitle, QString(kDefaultQuestionCaption));
}

TEST(QtPlatformHandlers, FileDialogPresetAndCancel)
{
    EnsureApplication();
    QtHandlersInstalled qt;
    TempDir dir;
    const std::string existing = dir.file("run.out");
    std::ofstream(existing) << "x";

    QStringList filters;
    QString selectedFilter;
    QString caption;
    bool saveMode = false;
    ModalDriver driver({
        [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            filters = dialog->nameFilters();
            selectedFilter = dialog->selectedNameFilter();
            caption = dialog->windowTitle();
            saveMode = dialog->acceptMode() == QFileDialog::AcceptSave;
            static_cast<QDialog*>(dialog)->accept();  // the preset name is selected
        },
        [&](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); },
    });
    FileDialogRequest request;
    request.caption = "Please specify the result file";
    request.filter = "Tessara output files (*.out)|*.out|Red. median output files (*.rmf)|*.rmf";
    request.initialName = existing;
    request.filterIndex = 2;
    const std::optional<std::string> chosen = AskFileName(request);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, existing);
    EXPECT_EQ(caption, QString("Please specify the result file"));
    EXPECT_FALSE(saveMode);
    EXPECT_EQ(filters, QStringList({"Tessara output files (*.out)", "Red. median output files (*.rmf)"}));
    EXPECT_EQ(selectedFilter, QString("Red. median output files (*.rmf)"));

    request.save = true;
    EXPECT_FALSE(AskFileName(request).has_value());
    EXPECT_EQ(driver.actionsRun(), 2u);
}

// A file dialog is for choosing a name: its Delete (answered Yes) must not remove a folder
// with its contents, in an open dialog or a save dialog.
TEST(QtPlatformHandlers, FileDialogsDeleteNothing)
{
    EnsureApplication();
    QtHandlersInstalled qt;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        TempDir dir;
        const std::string folder = dir.file("keep");
        std::filesystem::create_directory(folder);
        std::ofstream(folder + "/data.rdf") << "x";
        bool deleteTried = false;
        // Driven by a timer of its own: the folder's listing may take the file system model
        // longer than the modal driver waits on a busy machine.
        QTimer poll;
        bool acted = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || acted)
                return;
            acted = true;
            const auto reject = qScopeGuard([dialog] { dialog->reject(); });
            auto* view = dialog->findChild<QListView*>("listView");
            auto* remove = dialog->findChild<QAction*>("qt_delete_action");
            ASSERT_NE(view, nullptr);
            ASSERT_NE(remove, nullptr);
            QModelIndex item;
            for (int tick = 0; tick < 2000 && !item.isValid(); ++tick) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < view->model()->rowCount(root); ++row)
                    if (view->model()->index(row, 0, root).data().toString() == "keep")
                        item = view->model()->index(row, 0, root);
            }
            ASSERT_TRUE(item.isValid());
            view->selectionModel()->select(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // Whatever question the dialog asks is answered Yes.
            QTimer yes;
            QObject::connect(&yes, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                    box->button(QMessageBox::Yes)->click();
            });
            yes.start(20);
            remove->setEnabled(true);  // as the context menu enables it for a writable folder
            remove->trigger();
            deleteTried = true;
            for (int tick = 0; tick < 20; ++tick)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        });
        poll.start(20);
        FileDialogRequest request;
        request.filter = "DNA data files (*.rdf)|*.rdf";
        request.initialName = dir.file("x.rdf");
        request.save = save;
        EXPECT_FALSE(AskFileName(request).has_value());
        EXPECT_TRUE(deleteTried);
        EXPECT_TRUE(std::filesystem::exists(folder + "/data.rdf"));
    }
}

TEST(QtPlatformHandlers, FileDialogColumnsFitTheirTexts)
{
    EnsureApplication();
    QtHandlersInstalled qt;
    TempDir dir;
    std::ofstream(dir.file("gisaid60.fasta")) << std::string(620 * 1024, 'A');
    bool checked = false;
    ModalDriver driver({
        [&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_GE(dialog->width(), 900);
            auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(view, nullptr);
            QHeaderView* header = view->header();
            ASSERT_GE(header->count(), 4);
            EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
            checked = true;
            qobject_cast<QDialog*>(w)->reject();
        },
    });
    FileDialogRequest request;
    request.filter = "FASTA files (*.fas *.fasta *.fa)|*.fas;*.fasta;*.fa|All files (*)|*";
    request.initialName = dir.file("gisaid60.fasta");
    EXPECT_FALSE(AskFileName(request).has_value());
    EXPECT_TRUE(checked);
}
