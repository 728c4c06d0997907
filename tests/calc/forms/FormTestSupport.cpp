#include "calc/forms/FormTestSupport.h"

#include "common/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

void RunCli(const std::string& arguments)
{
    const CommandResult r = RunCommand(Quoted(CliPath()) + " " + arguments);
    EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
}

namespace {
int AccessKeyOf(const QString& caption)
{
    const QKeySequence key = QKeySequence::mnemonic(caption);
    return key.isEmpty() ? 0 : key[0].key();
}
}  // namespace

std::vector<QAction*> MenuItemsOf(QMainWindow& form)
{
    std::vector<QAction*> items;
    for (QAction* top : form.menuBar()->actions()) {
        if (!top->menu()) {
            items.push_back(top);
            continue;
        }
        for (QAction* a : top->menu()->actions())
            if (!a->isSeparator())
                items.push_back(a);
    }
    return items;
}

bool ReachedByAccessKeys(QMainWindow& form, QAction* item)
{
    QSignalSpy spy(item, &QAction::triggered);
    QAction* entry = nullptr;
    QMenu* menu = nullptr;
    for (QAction* top : form.menuBar()->actions()) {
        if (top == item)
            entry = top;
        else if (top->menu() && top->menu()->actions().contains(item)) {
            entry = top;
            menu = top->menu();
        }
    }
    if (!entry || !AccessKeyOf(entry->text()))
        return false;
    QTest::keyClick(&form, Qt::Key(AccessKeyOf(entry->text())), Qt::AltModifier);
    if (menu) {
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000))
            return false;
        const int key = AccessKeyOf(item->text());
        int sharing = 0;
        for (QAction* a : menu->actions())
            if (a->isVisible() && AccessKeyOf(a->text()) == key)
                ++sharing;
        if (!key) {
            menu->close();
            return false;
        }
        if (sharing == 1) {
            QTest::keyClick(menu, Qt::Key(key));  // a key of its own triggers the item
        } else {
            // A shared key moves the selection from one of its items to the next.
            for (int press = 0; press <= sharing && menu->activeAction() != item; ++press)
                QTest::keyClick(menu, Qt::Key(key));
            if (menu->activeAction() == item)
                QTest::keyClick(menu, Qt::Key_Return);
        }
        if (menu->isVisible())
            menu->close();
    }
    QCoreApplication::processEvents();
    return spy.count() == 1;
}

void ExpectEveryItemReachedByAccessKeys(const std::function<QMainWindow*()>& newLoadedForm, size_t expectedItems)
{
    for (size_t k = 0;; ++k) {
        QPointer<QMainWindow> form = newLoadedForm();
        const std::vector<QAction*> items = MenuItemsOf(*form);
        if (k == 0) {
            EXPECT_EQ(items.size(), expectedItems);
        }
        if (k < items.size()) {
            form->activateWindow();
            if (QTest::qWaitForWindowActive(form)) {
                EXPECT_TRUE(ReachedByAccessKeys(*form, items[k])) << items[k]->text().toStdString();
            } else {
                ADD_FAILURE() << "the form did not become active";
            }
        }
        if (form)
            form->close();
        ProcessDeferredDeletes();
        delete form.data();  // a form that only hid itself
        if (k + 1 >= items.size())
            return;
    }
}

UrlCatcher::UrlCatcher()
{
    QDesktopServices::setUrlHandler("https", this, "open");
}

UrlCatcher::~UrlCatcher()
{
    QDesktopServices::unsetUrlHandler("https");
}

void UrlCatcher::open(const QUrl& url)
{
    opened << url.toString();
}

void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
