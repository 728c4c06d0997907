#include "shell/forms/QtPlatformHandlers.h"

#include "platform/Platform.h"

#include <algorithm>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QMessageBox>
#include <QStringList>

const char* const kDefaultQuestionCaption = "Confirm";

QString MessageTextForDisplay(const std::string& text)
{
    QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString FileFilterForQt(const std::string& filter)
{
    const QStringList parts = QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size()))
                                  .split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt shows the whole entry and reads the patterns from its last parentheses, so the
        // patterns must stand there; a description that already lists them keeps its own.
        if (description.endsWith(QLatin1Char(')')) &&
            description.mid(description.lastIndexOf(QLatin1Char('(')) + 1).chopped(1).trimmed() == patterns)
            filters << description;
        else
            filters << description + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QLatin1String(";;"));
}

QString MessageCaption()
{
    const QString title = QCoreApplication::applicationName();
    return title.isEmpty() ? QStringLiteral("TESSARA") : title;
}

namespace {

QWidget* DialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

void ShowQtMessage(const std::string& text)
{
    QMessageBox box(QMessageBox::NoIcon, MessageCaption(), MessageTextForDisplay(text), QMessageBox::Ok,
                    DialogParent());
    box.exec();
}

bool AskQtYesNo(const std::string& text, const std::string& caption)
{
    const QString title =
        caption.empty() ? QString::fromLatin1(kDefaultQuestionCaption) : QString::fromLatin1(caption.c_str());
    QMessageBox box(QMessageBox::Question, title, MessageTextForDisplay(text), QMessageBox::Yes | QMessageBox::No,
                    DialogParent());
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool AskQtOkCancel(const std::string& text, const std::string& caption)
{
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(caption.c_str()), MessageTextForDisplay(text),
                    QMessageBox::Ok | QMessageBox::Cancel, DialogParent());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

}  // namespace

void FitFileDialogColumns(QFileDialog& dialog)
{
    dialog.resize(std::max(dialog.width(), 900), std::max(dialog.height(), 540));
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;  // a dialog of the desktop, which lays itself out
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

namespace {

std::optional<std::string> AskQtFileName(const FileDialogRequest& request)
{
    QString caption = QString::fromLatin1(request.caption.c_str());
    if (caption.isEmpty())
        caption = request.save ? QStringLiteral("Save As") : QStringLiteral("Open");
    // A preset name may carry a directory; QFileDialog then opens that directory and selects the name.
    QFileDialog dialog(DialogParent(), caption, QFile::decodeName(request.initialName.c_str()),
                       FileFilterForQt(request.filter));
    const QStringList filters = FileFilterForQt(request.filter).split(QLatin1String(";;"));
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog chooses a name and nothing else: Qt's own dialog would otherwise delete a
    // folder with all its contents, or rename files, from its context menu and Delete key.
    dialog.setOption(QFileDialog::ReadOnly, true);
    FitFileDialogColumns(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (request.chosenFilter) {
        const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
        *request.chosenFilter = chosen >= 0 ? static_cast<int>(chosen) + 1 : request.filterIndex;
    }
    return std::string(QFile::encodeName(dialog.selectedFiles().first()).constData());
}

}  // namespace

void InstallQtPlatformHandlers()
{
    platform::Handlers handlers = platform::CommandLineHandlers(false);
    handlers.showMessage = &ShowQtMessage;
    handlers.askYesNo = &AskQtYesNo;
    handlers.askOkCancel = &AskQtOkCancel;
    handlers.processMessages = [] { QCoreApplication::processEvents(); };
    handlers.showProgress = [](const std::string&, double) {};  // a form that reads shows it in its gauge
    handlers.askFileName = &AskQtFileName;
    platform::CurrentHandlers() = handlers;
}
