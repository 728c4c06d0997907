#pragma once
// The grids of the data editors: one table model per grid over the editor's session (no copy of
// the data, so 5000 taxa by 2000 characters cost nothing to show), the line editors with the input
// rules of each grid, and the views with the keys the editors give their own meaning.
#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>

#include <functional>

class DataEditorSession;

// Which grid a model feeds.
enum class EditorGrid { TaxonNames, States, CharacterNames, Weights, Frequencies, Information };

// A grid edit that the view has finished; applied by the form once the cell editor is gone.
struct GridEdit {
    EditorGrid grid;
    int row = 0;     // 0-based model row
    int column = 0;  // 0-based model column
    std::string text;
};

class EditorGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    EditorGridModel(EditorGrid grid, const DataEditorSession& session, QObject* parent);

    EditorGrid grid() const { return grid_; }
    void setHeaders(QString rowHeader, QStringList columnHeaders);
    // Tells the views that the whole content may have changed (counts included).
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    // A cell editor committed its text. The form applies it later, so that a message shown by
    // the commit cannot re-enter the closing cell editor.
    void edited(const GridEdit& edit);

private:
    EditorGrid grid_;
    const DataEditorSession& session_;
    QString rowHeader_;
    QStringList columnHeaders_;
};

// Letters (forced to upper case) and digits, or digits alone, up to a length.
class GridTextValidator : public QValidator {
public:
    GridTextValidator(int maxLength, bool digitsOnly, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxLength_;
    bool digitsOnly_;
};

// Cell editors of the editable grids. Besides Enter, Tab and leaving the cell, the grid's own
// commit keys close the editor with its text and move on: Up, Down, Page Up and Page Down in
// the grids of taxa, Left and Right (without modifiers) in the grids of characters.
class EditorGridDelegate : public QStyledItemDelegate {
public:
    EditorGridDelegate(int maxLength, bool digitsOnly, bool characterKeys, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    int maxLength_;
    bool digitsOnly_;
    bool characterKeys_;
};

// A grid of the editor: fixed 20-pixel rows, scrolled by the form's own scroll bars, item by
// item. Key presses that the form handles itself (typing states, the information grid's
// Delete, Ctrl+C and Ctrl+V) are handed to `keyHandler` first; it returns true when it used one.
class EditorGridView : public QTableView {
    Q_OBJECT
public:
    explicit EditorGridView(QWidget* parent = nullptr);
    std::function<bool(QKeyEvent*)> keyHandler;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
