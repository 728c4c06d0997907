#include "editors/forms/EditorGrids.h"

#include "editors/DataEditorSession.h"

#include <QBrush>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
QString latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

bool isTaxonGrid(EditorGrid g)
{
    return g == EditorGrid::TaxonNames || g == EditorGrid::Frequencies || g == EditorGrid::Information ||
           g == EditorGrid::States;
}

const QColor kGridYellow(255, 255, 0);
const QColor kAmbiguousRed(255, 0, 0);
}  // namespace

// ---- model ----

EditorGridModel::EditorGridModel(EditorGrid grid, const DataEditorSession& session, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), session_(session)
{
}

void EditorGridModel::setHeaders(QString rowHeader, QStringList columnHeaders)
{
    rowHeader_ = std::move(rowHeader);
    columnHeaders_ = std::move(columnHeaders);
}

void EditorGridModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int EditorGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !session_.HasData())
        return 0;
    return isTaxonGrid(grid_) ? session_.TaxonCount() : 1;
}

int EditorGridModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !session_.HasData())
        return 0;
    switch (grid_) {
    case EditorGrid::States:
    case EditorGrid::CharacterNames:
    case EditorGrid::Weights:
        return session_.CharacterCount();
    case EditorGrid::Information:
        return 6;
    default:
        return 1;
    }
}

QVariant EditorGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int taxon = index.row() + 1;
    const int character = index.column() + 1;
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole) {
        // The hints of the name grids show the full name under the mouse.
        if (role == Qt::ToolTipRole && grid_ != EditorGrid::TaxonNames && grid_ != EditorGrid::CharacterNames)
            return {};
        switch (grid_) {
        case EditorGrid::TaxonNames:
            return latin1(session_.TaxonName(taxon));
        case EditorGrid::States:
            return latin1(session_.CellText(taxon, character));
        case EditorGrid::CharacterNames:
            return latin1(session_.CharacterName(character));
        case EditorGrid::Weights:
            return QString::number(session_.Weight(character));
        case EditorGrid::Frequencies:
            return QString::number(session_.Frequency(taxon));
        case EditorGrid::Information:
            return latin1(session_.Info(index.column() + 1, taxon));
        }
    }
    if (role == Qt::BackgroundRole && grid_ == EditorGrid::States)
        return QBrush(session_.CellHighlighted(taxon, character) ? kAmbiguousRed : kGridYellow);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant EditorGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return rowHeader_;
    return section < columnHeaders_.size() ? columnHeaders_[section] : QString();
}

Qt::ItemFlags EditorGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (grid_ != EditorGrid::States)
        f |= Qt::ItemIsEditable;
    return f;
}

bool EditorGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || grid_ == EditorGrid::States)
        return false;
    const QByteArray text = value.toString().toLatin1();
    emit edited(GridEdit{grid_, index.row(), index.column(), std::string(text.constData(), text.size())});
    return true;
}

// ---- input rules ----

GridTextValidator::GridTextValidator(int maxLength, bool digitsOnly, QObject* parent)
    : QValidator(parent), maxLength_(maxLength), digitsOnly_(digitsOnly)
{
}

QValidator::State GridTextValidator::validate(QString& input, int&) const
{
    if (input.size() > maxLength_)
        return Invalid;
    for (QChar& c : input) {
        const ushort u = c.unicode();
        const bool digit = u >= '0' && u <= '9';
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (!digit && (digitsOnly_ || !letter))
            return Invalid;
        if (u >= 'a' && u <= 'z')
            c = QChar(u - 'a' + 'A');
    }
    return Acceptable;
}

// ---- cell editors ----

EditorGridDelegate::EditorGridDelegate(int maxLength, bool digitsOnly, bool characterKeys, QObject* parent)
    : QStyledItemDelegate(parent), maxLength_(maxLength), digitsOnly_(digitsOnly), characterKeys_(characterKeys)
{
}

QWidget* EditorGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    edit->setValidator(new GridTextValidator(maxLength_, digitsOnly_, edit));
    return edit;
}

void EditorGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A cell editor opened by a typed key starts with that key (the view sends it on).
        edit->setText(index.data(Qt::EditRole).toString());
    }
}

bool EditorGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool commitKey =
            characterKeys_ ? (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right))
                           : (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                              key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown);
        if (commitKey) {
            QWidget* view = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (view) {
                QKeyEvent moved(QEvent::KeyPress, key->key(), key->modifiers());
                QCoreApplication::sendEvent(view, &moved);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- views ----

EditorGridView::EditorGridView(QWidget* parent) : QTableView(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    for (QHeaderView* header : {verticalHeader(), horizontalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setHighlightSections(false);
        header->setSectionsClickable(false);
    }
    verticalHeader()->setMinimumSectionSize(20);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setFixedHeight(20);
    horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: aqua; }"));
    verticalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: aqua; }"));
    QPalette p = palette();
    p.setColor(QPalette::Base, kGridYellow);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
}

void EditorGridView::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState && keyHandler && keyHandler(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void EditorGridView::mousePressEvent(QMouseEvent* event)
{
    // The popup acts on the cell under the mouse, so a right click selects it first.
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}
