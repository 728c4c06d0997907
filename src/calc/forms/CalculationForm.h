#pragma once
// What the three calculation forms (median joining, reduced median, star contraction) share:
// the form frame with its menu bar and screen scaling, the run of a calculation on the GUI
// thread (one at a time, displays repainted as it goes, stopped when the form is closed), the
// weighting box, the gauge rule of the results box and the literature links.
#include <QElapsedTimer>
#include <QGroupBox>
#include <QMainWindow>
#include <QSize>

#include <functional>
#include <initializer_list>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class Trdf_DataSet;

// A number right-aligned in `width` characters, as the displays show numbers.
std::string RightAlignedNumber(int64_t value, int width);

// Moves a gauge of the median-joining results box: only when the new rounded percentage
// exceeds the shown one by more than 1, or reaches 100; above 100 counts as 100. A percentage
// below the shown one starts a new computation and is shown as it is. True when moved.
bool MoveGauge(QProgressBar& gauge, double percent);

// While it lives, the progress of a long read (ShowProgress) moves `gauge` and, since the gauge's
// box may still be hidden while a file is opened, shows its text in `status` (the form's
// status line); the gauge is cleared, the status text and the previous handler restored
// when it goes.
class ReadingGauge {
public:
    ReadingGauge(QProgressBar& gauge, QLabel* status);
    ~ReadingGauge();
    ReadingGauge(const ReadingGauge&) = delete;
    ReadingGauge& operator=(const ReadingGauge&) = delete;

private:
    QProgressBar& gauge_;
    QLabel* status_;
    QString statusText_;
    std::function<void(const std::string&, double)> saved_;
};

// A menu of a calculation form's menu bar, and its items, named after their handlers (e.g.
// "Open1" for Open1Click); choosing an item calls `handler`.
QMenu* AddMenu(class QMenuBar* bar, const char* caption, const char* name);
QAction* AddMenuItem(QMenu* menu, const char* caption, const char* name, const std::function<void()>& handler);
QAction* AddMenuBarItem(class QMenuBar* bar, const char* caption, const char* name,
                        const std::function<void()>& handler);

// Opens a literature page in the default browser.
void OpenLiteraturePage(const char* address);

// Single-byte program text (file names, data texts) for a widget.
QString Latin1(const std::string& text);

// Freely placed controls of the forms' boxes: a read-only display, a gauge (0..100), a label.
QLineEdit* AddDisplay(QWidget* parent, const char* name, int x, int y, int width = 80);
QProgressBar* AddGauge(QWidget* parent, const char* name, int x, int y, int width = 200);
QLabel* AddLabel(QWidget* parent, const char* text, int x, int y, int width = 250);

class CalculationForm : public QMainWindow {
    Q_OBJECT
public:
    bool isCalculating() const { return calculating_; }
    // The line at the foot of the form naming the data file it holds ("" before one is opened).
    QString dataFileText() const;

protected:
    // A form of `designSize` on a 1024x768 screen, rescaled for `screen`.
    CalculationForm(const char* objectName, const char* caption, QSize designSize, QSize screen);
    // Applies the screen-scaling rule; called by each form once its controls exist.
    void ScaleToScreen();

    // Runs `work` as the form's calculation. While it runs, the form's close box and exit items
    // ask it to stop instead of closing at once (see CalculationStop.h); a second start is
    // refused. Returns false when the calculation was stopped that way: the caller leaves at
    // once, and the form is closed (CloseForm) on return.
    bool RunCalculation(const std::function<void()>& work);

    // Repaints displays now, so that a calculation that holds the GUI thread shows its
    // progress; at most every 40 ms, the rest is painted with the next pending messages.
    void RepaintDuringCalculation(std::initializer_list<QWidget*> displays);

    // Names the data file just opened at the foot of the form, with its numbers of taxa and
    // characters, so that the user sees what the calculation will run on.
    void ShowDataFile(const std::string& fileName, const Trdf_DataSet& data);

    // What closing the form does when no calculation runs: the form goes away (the star
    // contraction form hides itself instead).
    virtual void CloseForm() { close(); }

    void closeEvent(QCloseEvent* event) override;
    // The status line that names the data file (it also shows the progress of a long read).
    QLabel* DataFileLabel() const { return dataFileLabel_; }

private:
    QSize designSize_, screen_;
    bool calculating_ = false;
    bool closeAsked_ = false;
    QElapsedTimer lastRepaint_;
    QLabel* dataFileLabel_ = nullptr;
};

// The weighting box of the median-joining and reduced-median forms: one line per character
// with its weight; a click on a line opens the edit "New weight", leaving the edit sets the
// weight through the data set's SetWeight; "OK" closes the box.
class WeightingBox : public QGroupBox {
    Q_OBJECT
public:
    enum class LineAfterEdit {
        TypedText,     // median joining: an accepted weight shows the text as typed
        ActualWeight,  // reduced median: the character's weight afterwards, without padding
    };
    WeightingBox(LineAfterEdit rule, QWidget* parent);

    // Fills the list from `data` and shows the box; the data set must outlive the box's use.
    void Open(Trdf_DataSet& data);

    QListWidget* list() const { return list_; }
    QLabel* newWeightLabel() const { return label_; }
    QLineEdit* edit() const { return edit_; }
    QPushButton* okButton() const { return ok_; }

    // Handlers.
    void ListBox2Click();
    void Edit1Exit();
    void Weight_ok_buttonClick();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static std::string LinePrefix(const Trdf_DataSet& data, int character);

    LineAfterEdit rule_;
    Trdf_DataSet* data_ = nullptr;
    int character_ = 0;  // 1-based; the line being edited
    QListWidget* list_;
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* ok_;
};
