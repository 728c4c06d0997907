#pragma once
// A window that the drawing form opens beside itself (statistics, taxon information): while it
// is shown the drawing form is disabled; closing it minimises and hides it, empties its list
// and enables the drawing form again. The window itself lives on for the next showing.
#include <QPointer>
#include <QWidget>

class CompanionWindow : public QWidget {
    Q_OBJECT
protected:
    explicit CompanionWindow(QWidget* parent);

    // Disables `drawingForm` (none in tests) and shows the window in normal state.
    void ShowBeside(QWidget* drawingForm);
    // Empties the window's list when it closes.
    virtual void ClearList() = 0;
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QWidget> drawingForm_;
};
