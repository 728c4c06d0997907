#pragma once
// What the tests of the calculation forms share: the command line's output for the same input,
// the access-key walk through a form's menus, and a catcher for the literature links.
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMainWindow;

// Runs tessara-cli with `arguments` (already quoted where needed); fails the test when it fails.
void RunCli(const std::string& arguments);
std::string Quoted(const std::string& text);

// Presses the keys that lead to `item`: Alt and the access key of its menu-bar entry, then,
// within the menu, the item's access key until the item is selected (items of one menu may
// share a key) and Return when needed. True when the item was triggered exactly once.
bool ReachedByAccessKeys(QMainWindow& form, QAction* item);

// Every menu item of the form, in menu order (menu-bar entries that open a menu are not items).
std::vector<QAction*> MenuItemsOf(QMainWindow& form);

// For each of the form's menu items a fresh form from `newLoadedForm` (shown, a file loaded so
// that the items are enabled) is walked to that item by its access keys; every item must be
// triggered. The forms are destroyed afterwards.
void ExpectEveryItemReachedByAccessKeys(const std::function<QMainWindow*()>& newLoadedForm, size_t expectedItems);

// While it lives, web addresses the program opens are recorded here instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher();
    ~UrlCatcher() override;
    QStringList opened;
public slots:
    void open(const QUrl& url);
};

// Lets posted deletions happen (forms closed with WA_DeleteOnClose).
void ProcessDeferredDeletes();
