#include "editors/forms/DataEditorForm.h"

#include "data/TessaraConsts.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"
#include "shell/forms/FormScaling.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QStyle>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 20;
constexpr int kNamesWidth = 132;      // the sequences grid, and the fixed first cell of the character grids
constexpr int kFrequencyWidth = 72;
constexpr int kInfoColumnWidth = 112;
const QColor kHeaderAqua(0, 255, 255);  // the fixed cells' "aqua"

QString latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

const char* const kNotSavedWarning =
    "File not saved. Only saved files are available and can be called up in the Calculation menu to produce a network.";

bool isTaxonRowGrid(EditorGrid g)
{
    return g == EditorGrid::TaxonNames || g == EditorGrid::Frequencies || g == EditorGrid::Information ||
           g == EditorGrid::States;
}
bool isCharacterColumnGrid(EditorGrid g)
{
    return g == EditorGrid::States || g == EditorGrid::CharacterNames || g == EditorGrid::Weights;
}
}  // namespace

DataEditorForm::DataEditorForm(const EditorFormTexts& texts, std::unique_ptr<DataEditorSession> session,
                               bool showReplaceAmbiguousStates, bool showBinarization, bool createNewDataSet,
                               QWidget* parent)
    : QWidget(parent), texts_(texts), session_(std::move(session)), showReplace_(showReplaceAmbiguousStates),
      showBinarization_(showBinarization), createNew_(createNewDataSet)
{
    setWindowTitle(texts_.caption);
    resize(kDesignWidth, kDesignHeight);
    auto* layout = new QVBoxLayout(this);
    BuildCreationBox();
    BuildEditorBox();
    BuildSpecificationBoxes();
    BuildPopups();
    layout->addWidget(creationBox_, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(insertBox_, 0, Qt::AlignHCenter);
    layout->addWidget(defaultBox_, 0, Qt::AlignHCenter);
    layout->addWidget(editorBox_, 1);
    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), ScreenSizeForScaling());
}

DataEditorForm::~DataEditorForm() = default;

// ---- construction ----

void DataEditorForm::BuildCreationBox()
{
    creationBox_ = new QGroupBox(QStringLiteral("Data set creation"), this);
    auto* grid = new QGridLayout(creationBox_);
    auto spin = [this, grid](const QString& label, int row, int minimum, int maximum, int step) {
        auto* s = new QSpinBox(creationBox_);
        s->setRange(minimum, maximum);
        s->setSingleStep(step);
        s->setValue(10);
        grid->addWidget(new QLabel(label, creationBox_), row, 0);
        grid->addWidget(s, row, 1);
        return s;
    };
    taxaSpin_ = spin(texts_.creationTaxa, 0, 3, 3000, 1);
    charactersSpin_ = spin(texts_.creationCharacters, 1, 1, 1000, texts_.creationCharacterStep);
    weightSpin_ = spin(QStringLiteral("Default weight"), 2, 0, 99, 1);
    createButton_ = new QPushButton(QStringLiteral("Create"), creationBox_);
    grid->addWidget(createButton_, 3, 0, 1, 2);
    connect(createButton_, &QPushButton::clicked, this, &DataEditorForm::CreateClick);
    creationBox_->hide();
}

EditorGridView* DataEditorForm::MakeGrid(EditorGrid g, int maxLength, bool digitsOnly, bool characterKeys)
{
    auto* view = new EditorGridView(editorBox_);
    auto* model = new EditorGridModel(g, *session_, view);
    view->setModel(model);
    if (g != EditorGrid::States)
        view->setItemDelegate(new EditorGridDelegate(maxLength, digitsOnly, characterKeys, view));
    views_[static_cast<size_t>(g)] = view;
    models_[static_cast<size_t>(g)] = model;
    connect(model, &EditorGridModel::edited, this, [this](const GridEdit& edit) {
        pendingEdits_.push_back(edit);
        if (pendingEdits_.size() == 1)
            QMetaObject::invokeMethod(this, &DataEditorForm::applyPendingEdits, Qt::QueuedConnection);
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, g](const QModelIndex& current) { GridSelected(g, current); });
    // Any grid that scrolls itself (keys, selection) takes the others along.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, g](int value) {
        if (!syncing_ && isTaxonRowGrid(g))
            ScrollTaxa(value + 1);
    });
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, g](int value) {
        if (!syncing_ && isCharacterColumnGrid(g))
            ScrollCharacters(value + 1);
    });
    return view;
}

void DataEditorForm::BuildEditorBox()
{
    editorBox_ = new QGroupBox(QStringLiteral("Data editor"), this);
    auto* grid = new QGridLayout(editorBox_);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);

    auto* names = MakeGrid(EditorGrid::TaxonNames, TaxonNameLength, false, false);
    auto* states = MakeGrid(EditorGrid::States, 1, false, false);
    auto* characters = MakeGrid(EditorGrid::CharacterNames, texts_.characterNameLength, false, true);
    auto* weights = MakeGrid(EditorGrid::Weights, 2, true, true);
    auto* frequencies = MakeGrid(EditorGrid::Frequencies, 4, true, false);
    auto* information = MakeGrid(EditorGrid::Information, 15, false, false);

    models_[static_cast<size_t>(EditorGrid::TaxonNames)]->setHeaders(QString(), {texts_.taxonHeader});
    models_[static_cast<size_t>(EditorGrid::CharacterNames)]->setHeaders(texts_.characterHeader, {});
    models_[static_cast<size_t>(EditorGrid::Weights)]->setHeaders(QStringLiteral("Weight"), {});
    models_[static_cast<size_t>(EditorGrid::Frequencies)]->setHeaders(QString(), {QStringLiteral("Frequency")});
    models_[static_cast<size_t>(EditorGrid::Information)]->setHeaders(
        QString(), {QStringLiteral("Phenotype"), QStringLiteral("Geography"), QStringLiteral("Lineage"),
                    QStringLiteral("Group 1"), QStringLiteral("Group 2"), QStringLiteral("Group 3")});

    names->verticalHeader()->hide();
    names->horizontalHeader()->setDefaultSectionSize(kNamesWidth - 2);
    names->setFixedWidth(kNamesWidth);
    states->verticalHeader()->hide();
    states->horizontalHeader()->hide();
    states->horizontalHeader()->setDefaultSectionSize(texts_.columnWidth);
    for (EditorGridView* row : {characters, weights}) {
        row->horizontalHeader()->hide();
        row->horizontalHeader()->setDefaultSectionSize(texts_.columnWidth);
        row->verticalHeader()->setFixedWidth(kNamesWidth);
        row->setFixedHeight(kRowHeight + 2);
        row->setTextElideMode(Qt::ElideNone);
    }
    frequencies->verticalHeader()->hide();
    frequencies->horizontalHeader()->setDefaultSectionSize(kFrequencyWidth - 2);
    frequencies->setFixedWidth(kFrequencyWidth);
    information->verticalHeader()->hide();
    information->horizontalHeader()->setDefaultSectionSize(kInfoColumnWidth);
    information->hide();

    // The states grid has no header row: it starts one row below the top of the sequences grid,
    // level with the first taxon. The row above it continues the aqua header row of "Sequence"
    // and "Frequency"; left to the window's grey it showed as a band over the grid.
    statesPanel_ = new QWidget(editorBox_);
    statesPanel_->setObjectName("StatesPanel");
    QPalette headerRow = statesPanel_->palette();
    headerRow.setColor(QPalette::Window, kHeaderAqua);
    statesPanel_->setPalette(headerRow);
    statesPanel_->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(statesPanel_);
    panel->setContentsMargins(0, kRowHeight, 0, 0);
    panel->addWidget(states);

    vBar_ = new QScrollBar(Qt::Vertical, editorBox_);
    hBar_ = new QScrollBar(Qt::Horizontal, editorBox_);
    vBar_->setRange(1, 1);
    vBar_->setPageStep(10);
    hBar_->setRange(1, 1);
    connect(vBar_, &QScrollBar::valueChanged, this, &DataEditorForm::ScrollTaxa);
    connect(hBar_, &QScrollBar::valueChanged, this, &DataEditorForm::ScrollCharacters);

    grid->addWidget(characters, 0, 0, 1, 2);
    grid->addWidget(weights, 1, 0, 1, 2);
    grid->addWidget(names, 2, 0);
    grid->addWidget(statesPanel_, 2, 1);
    grid->addWidget(information, 2, 1, 1, 2);
    grid->addWidget(frequencies, 2, 2);
    grid->addWidget(vBar_, 2, 3);
    grid->addWidget(hBar_, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    hint_ = new QLabel(QStringLiteral("Press right mouse key to get additional functionality"), editorBox_);
    QFont bold = hint_->font();
    bold.setBold(true);
    hint_->setFont(bold);
    hint_->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(hint_, 4, 0, 1, 4);

    const QString captions[kButtonCount] = {
        QStringLiteral("Save"),  QStringLiteral("Exit"),           texts_.insertTaxon,
        texts_.insertCharacter,  texts_.duplicateTaxon,            texts_.duplicateCharacter,
        texts_.deleteTaxon,      texts_.deleteCharacter,           texts_.addFinalTaxon,
        texts_.addFinalCharacter, QStringLiteral("Undo"),          QStringLiteral("Replace ambiguous states"),
        QStringLiteral("Switch input window"), QStringLiteral("Binarization"), QStringLiteral("Check data")};
    auto* buttons = new QGridLayout();
    buttons->setSpacing(4);
    // Buttons this data type does not show leave no gap in the rows.
    const bool shown[kButtonCount] = {true, true, true, true, true, true, true, true, true, true, true,
                                      texts_.rdfTools && showReplace_, true,
                                      texts_.rdfTools && showBinarization_, false};
    int place = 0;
    for (int i = 0; i < kButtonCount; ++i) {
        auto* b = new QPushButton(captions[i], editorBox_);
        b->setFocusPolicy(Qt::NoFocus);
        buttons_[static_cast<size_t>(i)] = b;
        if (shown[i]) {
            buttons->addWidget(b, place / 7, place % 7);
            ++place;
        }
    }
    grid->addLayout(buttons, 5, 0, 1, 4);
    auto on = [this](Button b, auto handler) { connect(button(b), &QPushButton::clicked, this, handler); };
    on(Button::Save, &DataEditorForm::SaveClick);
    on(Button::Exit, &DataEditorForm::ExitClick);
    on(Button::InsertTaxon, &DataEditorForm::InsertTaxonClick);
    on(Button::InsertCharacter, [this] { InsertCharacterClick(false); });
    on(Button::DuplicateTaxon, &DataEditorForm::DuplicateTaxonClick);
    on(Button::DuplicateCharacter, &DataEditorForm::DuplicateCharacterClick);
    on(Button::DeleteTaxon, &DataEditorForm::DeleteTaxonClick);
    on(Button::DeleteCharacter, &DataEditorForm::DeleteCharacterClick);
    on(Button::AddFinalTaxon, &DataEditorForm::AddFinalTaxonClick);
    on(Button::AddFinalCharacter, [this] { InsertCharacterClick(true); });
    on(Button::Undo, &DataEditorForm::UndoClick);
    on(Button::ReplaceAmbiguous, &DataEditorForm::ReplaceAmbiguousClick);
    on(Button::SwitchInput, &DataEditorForm::SwitchInputClick);
    on(Button::Binarization, &DataEditorForm::BinarizationClick);
    on(Button::CheckData, &DataEditorForm::CheckDataClick);
    button(Button::Undo)->setEnabled(false);
    button(Button::CheckData)->hide();
    button(Button::ReplaceAmbiguous)->setVisible(texts_.rdfTools && showReplace_);
    button(Button::Binarization)->setVisible(texts_.rdfTools && showBinarization_);

    states->keyHandler = [this](QKeyEvent* e) { return StatesKey(e); };
    information->keyHandler = [this](QKeyEvent* e) { return InformationKey(e); };
    editorBox_->hide();
}

void DataEditorForm::BuildSpecificationBoxes()
{
    QStringList entries;
    for (const std::string& entry : session_->StateList())
        entries << latin1(entry);
    auto combo = [&entries](QWidget* parent) {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(entries);
        c->setCurrentIndex(0);
        c->setMinimumContentsLength(30);
        return c;
    };

    insertBox_ = new QGroupBox(texts_.insertBoxTitle, this);
    auto* insertLayout = new QHBoxLayout(insertBox_);
    insertCombo_ = combo(insertBox_);
    insertOk_ = new QPushButton(QStringLiteral("OK"), insertBox_);
    insertLayout->addWidget(insertCombo_);
    insertLayout->addWidget(insertOk_);
    connect(insertOk_, &QPushButton::clicked, this, &DataEditorForm::InsertOkClick);
    insertBox_->hide();

    defaultBox_ = new QGroupBox(texts_.defaultBoxTitle, this);
    auto* defaultLayout = new QHBoxLayout(defaultBox_);
    defaultName_ = new QLineEdit(defaultBox_);
    defaultName_->setEnabled(false);
    defaultName_->setMaximumWidth(90);
    defaultCombo_ = combo(defaultBox_);
    defaultContinue_ = new QPushButton(QStringLiteral("Continue"), defaultBox_);
    defaultLayout->addWidget(new QLabel(texts_.defaultLabel, defaultBox_));
    defaultLayout->addWidget(defaultName_);
    defaultLayout->addWidget(defaultCombo_);
    defaultLayout->addWidget(defaultContinue_);
    connect(defaultContinue_, &QPushButton::clicked, this, &DataEditorForm::DefaultContinueClick);
    defaultBox_->hide();

    for (QComboBox* c : {insertCombo_, defaultCombo_})
        c->installEventFilter(this);
}

void DataEditorForm::BuildPopups()
{
    characterPopup_ = new QMenu(this);
    const std::function<void()> characterActions[] = {
        [this] { InsertCharacterClick(false); }, [this] { DeleteCharacterClick(); },
        [this] { DuplicateCharacterClick(); },   [this] { InsertCharacterClick(true); },
        [this] { SetDefaultStateClick(); }};
    for (int i = 0; i < texts_.characterPopup.size() && i < 5; ++i)
        connect(characterPopup_->addAction(texts_.characterPopup[i]), &QAction::triggered, this, characterActions[i]);

    taxonPopup_ = new QMenu(this);
    const std::function<void()> taxonActions[] = {[this] { InsertTaxonClick(); }, [this] { DeleteTaxonClick(); },
                                                  [this] { DuplicateTaxonClick(); }, [this] { AddFinalTaxonClick(); }};
    for (int i = 0; i < texts_.taxonPopup.size() && i < 4; ++i)
        connect(taxonPopup_->addAction(texts_.taxonPopup[i]), &QAction::triggered, this, taxonActions[i]);

    statePopup_ = new QMenu(this);
    const auto& list = session_->StateList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        // "&" in an entry is text, not an access key.
        QString caption = latin1(list[static_cast<size_t>(i)]);
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        connect(statePopup_->addAction(caption), &QAction::triggered, this, [this, i] { EditGridPopupClick(i); });
    }

    auto attach = [this](EditorGrid g, QMenu* menu) {
        EditorGridView* view = grid(g);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QWidget::customContextMenuRequested, this, [view, menu](const QPoint& pos) {
            menu->exec(view->viewport()->mapToGlobal(pos));
        });
    };
    attach(EditorGrid::CharacterNames, characterPopup_);
    attach(EditorGrid::TaxonNames, taxonPopup_);
    attach(EditorGrid::States, statePopup_);
}

// ---- activation and closing ----

void DataEditorForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (activated_)
        return;
    activated_ = true;
    Opening();
}

void DataEditorForm::Opening()
{
    bool& cancelled = texts_.rdfTools ? RdfEditorCancelled : StrEditorCancelled;
    cancelled = false;
    if (createNew_) {
        for (QSpinBox* s : {taxaSpin_, charactersSpin_, weightSpin_})
            s->setValue(10);
        creationBox_->show();
        return;
    }
    const std::optional<std::string> name = AskFileName(session_->OpenDialog());
    if (!name) {
        cancelled = true;
        return;
    }
    if (!session_->OpenFile(*name)) {
        cancelled = true;
        return;
    }
    ShowEditor();
    CheckDataClick();
}

void DataEditorForm::ShowEditor()
{
    creationBox_->hide();
    editorBox_->show();
    row_ = column_ = 1;
    DataSetToGrid();
    FocusMainGrid();
}

void DataEditorForm::closeEvent(QCloseEvent* event)
{
    applyPendingEdits();
    // "Exit" has asked already; the window's close box asks the same before changes are lost.
    if (!exitConfirmed_ && session_->HasData() && session_->Modified() && !AskOkCancel(kNotSavedWarning, "Warning")) {
        event->ignore();
        return;
    }
    event->accept();
}

// ---- grids ----

void DataEditorForm::DataSetToGrid()
{
    const int top = vBar_->value(), left = hBar_->value();
    syncing_ = true;
    for (EditorGridModel* m : models_)
        m->refresh();
    const int taxa = session_->HasData() ? session_->TaxonCount() : 0;
    const int characters = session_->HasData() ? session_->CharacterCount() : 0;
    FitCharacterColumns(characters);
    FitNamesColumn(taxa);
    vBar_->setRange(1, std::max(1, taxa));
    hBar_->setRange(1, std::max(1, characters));
    row_ = std::clamp(row_, 1, std::max(1, taxa));
    column_ = std::clamp(column_, 1, std::max(1, characters));
    syncing_ = false;
    button(Button::Undo)->setEnabled(session_->CanUndo());
    if (taxa == 0 || characters == 0)
        return;
    selectCell(row_, column_);
    ScrollTaxa(std::min(top, taxa));
    ScrollCharacters(std::min(left, characters));
}

void DataEditorForm::FitCharacterColumns(int characters)
{
    // Each column is as wide as its character's name needs, never narrower than the design
    // width: "CH10" was cut to "CH1" in the 36-pixel columns of the rdf editor. The states,
    // characters and weights grids share each width so that their columns stay in line.
    EditorGridView* names = grid(EditorGrid::CharacterNames);
    const QFontMetrics metrics(names->font());
    // The item delegate keeps a margin on both sides of the text.
    const int margins = 2 * (names->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, names) + 1) + 2;
    const EditorGrid sharing[] = {EditorGrid::States, EditorGrid::CharacterNames, EditorGrid::Weights};
    for (int c = 0; c < characters; ++c) {
        const int width = std::max(texts_.columnWidth,
                                   metrics.horizontalAdvance(latin1(session_->CharacterName(c + 1))) + margins);
        for (EditorGrid g : sharing) {
            QHeaderView* header = grid(g)->horizontalHeader();
            if (header->sectionSize(c) != width)
                header->resizeSection(c, width);
        }
    }
}

void DataEditorForm::FitNamesColumn(int taxa)
{
    // Taxon names hold 15 characters; the designed 132 pixels cut "EPI_ISL_6128775" to
    // "EPI_ISL_6128...". The column grows to the widest name, and the fixed first cells of the
    // characters and weights grids with it, so that the states stay in line with their names.
    EditorGridView* names = grid(EditorGrid::TaxonNames);
    const QFontMetrics metrics(names->font());
    const int margins = 2 * (names->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, names) + 1) + 2;
    int widest = metrics.horizontalAdvance(texts_.taxonHeader);
    for (int t = 1; t <= taxa; ++t)
        widest = std::max(widest, metrics.horizontalAdvance(latin1(session_->TaxonName(t))));
    const int width = std::max(kNamesWidth, widest + margins + 2);
    if (names->width() == width)
        return;
    names->horizontalHeader()->resizeSection(0, width - 2);
    names->setFixedWidth(width);
    for (EditorGrid g : {EditorGrid::CharacterNames, EditorGrid::Weights})
        grid(g)->verticalHeader()->setFixedWidth(width);
}

void DataEditorForm::selectCell(int taxon, int character)
{
    if (!session_->HasData())
        return;
    taxon = std::clamp(taxon, 1, session_->TaxonCount());
    character = std::clamp(character, 1, session_->CharacterCount());
    const bool moved = taxon != row_ || character != column_;
    row_ = taxon;
    column_ = character;
    const bool wasSyncing = syncing_;
    syncing_ = true;
    for (size_t k = 0; k < views_.size(); ++k) {
        const EditorGrid g = static_cast<EditorGrid>(k);
        EditorGridView* view = views_[k];
        const QModelIndex old = view->currentIndex();
        int r = isTaxonRowGrid(g) ? taxon - 1 : 0;
        int c = isCharacterColumnGrid(g) ? character - 1 : 0;
        if (g == EditorGrid::Information)
            c = infoColumn_;
        const QModelIndex index = view->model()->index(r, c);
        if (index != old)
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    syncing_ = wasSyncing;
    if (moved)
        session_->CellSelected();
    // The selected cell is shown in every grid.
    EditorGridView* states = grid(EditorGrid::States);
    states->scrollTo(states->currentIndex());
    ScrollTaxa(states->verticalScrollBar()->value() + 1);
    ScrollCharacters(states->horizontalScrollBar()->value() + 1);
}

void DataEditorForm::GridSelected(EditorGrid g, const QModelIndex& current)
{
    if (syncing_ || !current.isValid())
        return;
    const int taxon = isTaxonRowGrid(g) ? current.row() + 1 : row_;
    const int character = isCharacterColumnGrid(g) ? current.column() + 1 : column_;
    if (g == EditorGrid::Information)
        infoColumn_ = current.column();
    session_->CellSelected();
    selectCell(taxon, character);
    if (g != EditorGrid::States) {
        EditorGridView* view = grid(g);
        view->scrollTo(current);
    }
}

void DataEditorForm::ScrollTaxa(int first)
{
    if (syncing_)
        return;
    syncing_ = true;
    for (size_t k = 0; k < views_.size(); ++k)
        if (isTaxonRowGrid(static_cast<EditorGrid>(k)))
            views_[k]->verticalScrollBar()->setValue(first - 1);
    vBar_->setValue(first);
    syncing_ = false;
}

void DataEditorForm::ScrollCharacters(int first)
{
    if (syncing_)
        return;
    syncing_ = true;
    for (size_t k = 0; k < views_.size(); ++k)
        if (isCharacterColumnGrid(static_cast<EditorGrid>(k)))
            views_[k]->horizontalScrollBar()->setValue(first - 1);
    hBar_->setValue(first);
    syncing_ = false;
}

void DataEditorForm::FocusMainGrid()
{
    EditorGridView* states = grid(EditorGrid::States);
    if (!statesPanel_->isHidden() || grid(EditorGrid::Information)->isHidden())
        states->setFocus();
    else
        grid(EditorGrid::Information)->setFocus();
}

void DataEditorForm::applyPendingEdits()
{
    if (pendingEdits_.empty())
        return;
    std::vector<GridEdit> edits;
    edits.swap(pendingEdits_);
    for (const GridEdit& e : edits) {
        switch (e.grid) {
        case EditorGrid::TaxonNames:
            session_->CommitTaxonName(e.row + 1, e.text);
            break;
        case EditorGrid::CharacterNames:
            session_->CommitCharacterName(e.column + 1, e.text);
            break;
        case EditorGrid::Weights:
            session_->CommitWeight(e.column + 1, e.text);
            break;
        case EditorGrid::Frequencies:
            session_->CommitFrequency(e.row + 1, e.text);
            break;
        case EditorGrid::Information:
            session_->CommitInfo(e.column + 1, e.row + 1, e.text);
            break;
        case EditorGrid::States:
            break;
        }
    }
    DataSetToGrid();
}

void DataEditorForm::Changed()
{
    DataSetToGrid();
    FocusMainGrid();
}

bool DataEditorForm::StatesKey(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || !session_->HasData())
        return false;
    const QChar c = text.at(0);
    if (c == QLatin1Char('\t') || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (c.unicode() < 32 || c.unicode() > 255)
        return false;
    session_->KeyInCell(row_, column_, static_cast<char>(c.unicode()));
    DataSetToGrid();
    return true;
}

bool DataEditorForm::InformationKey(QKeyEvent* event)
{
    const QModelIndex index = grid(EditorGrid::Information)->currentIndex();
    if (!index.isValid())
        return false;
    const int column = index.column() + 1, taxon = index.row() + 1;
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        if (session_->InfoDelete(column, taxon))
            DataSetToGrid();
        return true;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C) {
        session_->InfoCopy(column, taxon);
        return true;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_V) {
        if (session_->InfoPaste(column, taxon))
            DataSetToGrid();
        return true;
    }
    return false;
}

bool DataEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && (watched == insertCombo_ || watched == defaultCombo_))
        ChooseByTypedText(static_cast<QComboBox*>(watched));
    return QWidget::eventFilter(watched, event);
}

void DataEditorForm::ChooseByTypedText(QComboBox* combo)
{
    // A typed text that is not an entry chooses the first entry starting with its first letter.
    const QString typed = combo->currentText();
    if (combo->findText(typed, Qt::MatchExactly) >= 0)
        return;
    int chosen = 0;
    if (!typed.isEmpty()) {
        const QChar first = typed.at(0).toUpper();
        for (int i = 0; i < combo->count(); ++i)
            if (!combo->itemText(i).isEmpty() && combo->itemText(i).at(0) == first) {
                chosen = i;
                break;
            }
    }
    combo->setCurrentIndex(chosen);
    combo->setEditText(combo->itemText(chosen));
}

// ---- creation, check, save, exit ----

void DataEditorForm::CreateClick()
{
    session_->Create(taxaSpin_->value(), charactersSpin_->value(), weightSpin_->value());
    ShowEditor();
}

void DataEditorForm::CheckDataClick()
{
    applyPendingEdits();
    DataEditorSession::Problem problem;
    if (session_->CheckData(problem))
        return;
    if (problem.taxon > 0) {
        selectCell(problem.taxon, column_);
        grid(EditorGrid::TaxonNames)->setFocus();
    } else if (problem.character > 0) {
        selectCell(row_, problem.character);
        grid(EditorGrid::CharacterNames)->setFocus();
    }
}

void DataEditorForm::SaveClick()
{
    applyPendingEdits();
    CheckDataClick();
    if (session_->CheckFailed())
        return;
    std::optional<std::string> chosen = AskFileName(session_->SaveDialog());
    if (chosen) {
        std::string name = *chosen;
        ForceExtension(session_->SaveExtension(), name);
        // The dialog asked about the name it showed; a name changed by its extension may be
        // another existing file.
        if (name != *chosen && FileExists(name) &&
            !AskYesNo("The file " + name + " already exists. Do you want to replace it?"))
            return;
        session_->SaveTo(name);
    }
    FocusMainGrid();
}

void DataEditorForm::ExitClick()
{
    applyPendingEdits();
    // A file opened and left unchanged is as complete as one just saved.
    if (session_->UpToDate()) {
        ShowMessage("File completed. You may proceed to the Calculation menu.");
    } else if (!AskOkCancel(kNotSavedWarning, "Warning")) {
        return;
    }
    exitConfirmed_ = true;
    if (!close())
        exitConfirmed_ = false;
}

// ---- taxa ----

void DataEditorForm::InsertTaxonClick()
{
    applyPendingEdits();
    session_->InsertTaxon(row_);
    Changed();
}

void DataEditorForm::DuplicateTaxonClick()
{
    applyPendingEdits();
    session_->DuplicateTaxon(row_);
    Changed();
}

void DataEditorForm::DeleteTaxonClick()
{
    applyPendingEdits();
    session_->DeleteTaxon(row_);
    Changed();
}

void DataEditorForm::AddFinalTaxonClick()
{
    applyPendingEdits();
    const bool added = session_->AddFinalTaxon();
    DataSetToGrid();
    if (added) {
        selectCell(session_->TaxonCount(), column_);
        grid(EditorGrid::TaxonNames)->setFocus();
    } else {
        FocusMainGrid();
    }
}

// ---- characters ----

void DataEditorForm::InsertCharacterClick(bool final)
{
    applyPendingEdits();
    if (!session_->MayInsertCharacter(final))
        return;
    insertPosition_ = final ? session_->CharacterCount() + 1 : column_;
    editorBox_->setEnabled(false);
    insertBox_->show();
    insertCombo_->setFocus();
}

void DataEditorForm::InsertOkClick()
{
    ChooseByTypedText(insertCombo_);
    insertBox_->hide();
    editorBox_->setEnabled(true);
    const bool inserted = session_->InsertCharacter(insertPosition_, insertCombo_->currentIndex(), weightSpin_->value());
    insertCombo_->setCurrentIndex(0);
    DataSetToGrid();
    if (inserted)
        selectCell(row_, insertPosition_);
    grid(EditorGrid::CharacterNames)->setFocus();
}

void DataEditorForm::DuplicateCharacterClick()
{
    applyPendingEdits();
    session_->DuplicateCharacter(column_);
    Changed();
}

void DataEditorForm::DeleteCharacterClick()
{
    applyPendingEdits();
    session_->DeleteCharacter(column_);
    Changed();
}

void DataEditorForm::SetDefaultStateClick()
{
    applyPendingEdits();
    if (!session_->HasData())
        return;
    defaultName_->setText(latin1(session_->CharacterName(column_)));
    defaultCombo_->setCurrentIndex(0);
    editorBox_->setEnabled(false);
    defaultBox_->show();
    defaultCombo_->setFocus();
}

void DataEditorForm::DefaultContinueClick()
{
    ChooseByTypedText(defaultCombo_);
    defaultBox_->hide();
    editorBox_->setEnabled(true);
    session_->SetDefaultState(column_, defaultCombo_->currentIndex());
    Changed();
}

// ---- tools ----

void DataEditorForm::UndoClick()
{
    applyPendingEdits();
    session_->Undo();
    Changed();
}

void DataEditorForm::ReplaceAmbiguousClick()
{
    applyPendingEdits();
    session_->ReplaceAmbiguousStates();
    Changed();
}

void DataEditorForm::BinarizationClick()
{
    applyPendingEdits();
    if (session_->Binarise())
        DataSetToGrid();
    button(Button::Undo)->setEnabled(session_->CanUndo());
    FocusMainGrid();
}

void DataEditorForm::SwitchInputClick()
{
    applyPendingEdits();
    const bool showStates = statesPanel_->isHidden();
    for (EditorGrid g : {EditorGrid::CharacterNames, EditorGrid::Weights, EditorGrid::Frequencies})
        grid(g)->setVisible(showStates);
    statesPanel_->setVisible(showStates);
    hBar_->setVisible(showStates);
    grid(EditorGrid::Information)->setVisible(!showStates);
    // The grid just shown starts at the rows the others show.
    ScrollTaxa(vBar_->value());
    FocusMainGrid();
}

void DataEditorForm::EditGridPopupClick(int entry)
{
    applyPendingEdits();
    session_->StateEntryChosen(row_, column_, entry);
    Changed();
}
