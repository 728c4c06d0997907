#pragma once
// The mismatch form: loads a data file, lets the user choose the taxa and characters that take
// part, and draws the distribution of pairwise differences between individuals as a bar chart
// with the mean pairwise difference below it.
#include <QImage>
#include <QMainWindow>
#include <QPrinter>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "data/RDF_DataSet_Definition.h"
#include "shell/forms/FormScaling.h"
#include "tools/Mismatch.h"
#include "tools/forms/FormPicture.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QCheckBox;
class QPushButton;

class TMismatch_Menue : public QMainWindow {
    Q_OBJECT
public:
    enum class SelectionMode { Taxa, Characters };

    // Laid out for a 1024x768 screen and rescaled to `screen`.
    explicit TMismatch_Menue(QSize screen = ScreenSizeForScaling(), QWidget* parent = nullptr);
    ~TMismatch_Menue() override;

    void Open1Click();
    void Sequences1Click();
    void Characters1Click();
    void Mismatch1Click();
    void NextButtonClick();
    void PrintButtonClick();
    void SaveButtonClick();
    void RefreshButtonClick();
    // A click on an entry (0-based row) of the "Active" or "Inactive" list.
    void ActiveListClick(int row);
    void InactiveListClick(int row);

    // --- for tests ---
    const Trdf_DataSet* dataSet() const { return data_.get(); }
    const std::optional<MismatchCounts>& counts() const { return counts_; }
    QStringList activeEntries() const;
    QStringList inactiveEntries() const;
    // The mean line shown below the chart ("" while no chart is shown).
    QString meanText() const;
    // The chart with its mean line as it is shown, saved and printed (null while none is shown).
    QImage chartPicture() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void showSelection(SelectionMode mode);
    void fillLists();
    void toggle(bool fromActive, int row);
    void drawChart();
    void clearPicture();

    std::unique_ptr<Trdf_DataSet> data_;
    std::optional<MismatchCounts> counts_;  // of the selection the chart shows
    std::optional<MismatchChartGeometry> chart_;  // the chart shown
    SelectionMode selectionMode_ = SelectionMode::Taxa;
    QPrinter printer_;
    bool computing_ = false;
    bool closePending_ = false;

    QMenu* fileMenu_ = nullptr;
    QMenu* selectionMenu_ = nullptr;
    QAction* open_ = nullptr;
    QAction* sequences_ = nullptr;
    QAction* characters_ = nullptr;
    QAction* mismatch_ = nullptr;
    QAction* exit_ = nullptr;

    FormImage* picture_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* activeLabel_ = nullptr;
    QLabel* inactiveLabel_ = nullptr;
    QListWidget* ActiveList = nullptr;
    QListWidget* InactiveList = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* RefreshButton = nullptr;
    // Off: the chart as designed. On: round scale steps and the distribution expected after a
    // sudden expansion with the raggedness index, as a figure reports them.
    QCheckBox* ExpectedBox = nullptr;
};
