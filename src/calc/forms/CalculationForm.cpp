#include "calc/forms/CalculationForm.h"

#include "calc/CalculationStop.h"
#include "data/NumberFormat.h"
#include "data/RDF_DataSet_Definition.h"
#include "platform/Platform.h"
#include "shell/forms/FormScaling.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QEvent>
#include <QFocusEvent>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

std::string RightAlignedNumber(int64_t value, int width)
{
    const std::string text = IntToStr(value);
    return text.size() >= static_cast<size_t>(width) ? text : std::string(width - text.size(), ' ') + text;
}

bool MoveGauge(QProgressBar& gauge, double percent)
{
    const int rounded = static_cast<int>(std::min<int64_t>(100, RoundHalfEven(percent)));
    const int shown = gauge.value();
    if (rounded < shown || rounded > shown + 1 || (rounded == 100 && shown != 100)) {
        gauge.setValue(rounded);
        return true;
    }
    return false;
}

QMenu* AddMenu(QMenuBar* bar, const char* caption, const char* name)
{
    QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

namespace {
QAction* NamedItem(QAction* action, const char* name, const std::function<void()>& handler)
{
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, action, [handler] { handler(); });
    return action;
}
}  // namespace

QAction* AddMenuItem(QMenu* menu, const char* caption, const char* name, const std::function<void()>& handler)
{
    return NamedItem(menu->addAction(QString::fromLatin1(caption)), name, handler);
}

QAction* AddMenuBarItem(QMenuBar* bar, const char* caption, const char* name, const std::function<void()>& handler)
{
    return NamedItem(bar->addAction(QString::fromLatin1(caption)), name, handler);
}

void OpenLiteraturePage(const char* address)
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(address)));
}

QString Latin1(const std::string& text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QLineEdit* AddDisplay(QWidget* parent, const char* name, int x, int y, int width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignRight);
    edit->setGeometry(x, y, width, 24);
    return edit;
}

ReadingGauge::ReadingGauge(QProgressBar& gauge, QLabel* status)
    : gauge_(gauge), status_(status), statusText_(status ? status->text() : QString()),
      saved_(platform::CurrentHandlers().showProgress)
{
    platform::CurrentHandlers().showProgress = [this](const std::string& text, double share) {
        if (!text.empty() && share >= 0)
            MoveGauge(gauge_, share * 100);
        if (status_)
            status_->setText(text.empty() ? statusText_ : Latin1(text));
    };
}

ReadingGauge::~ReadingGauge()
{
    platform::CurrentHandlers().showProgress = saved_;
    gauge_.setValue(0);
    if (status_)
        status_->setText(statusText_);
}

QProgressBar* AddGauge(QWidget* parent, const char* name, int x, int y, int width)
{
    auto* gauge = new QProgressBar(parent);
    gauge->setObjectName(name);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setGeometry(x, y, width, 22);
    return gauge;
}

QLabel* AddLabel(QWidget* parent, const char* text, int x, int y, int width)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, width, 22);
    return label;
}

// ---- the form frame ----

CalculationForm::CalculationForm(const char* objectName, const char* caption, QSize designSize, QSize screen)
    : designSize_(designSize), screen_(screen)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromLatin1(caption));
    auto* central = new QWidget(this);
    central->setObjectName("Client");
    setCentralWidget(central);
    dataFileLabel_ = new QLabel(this);
    dataFileLabel_->setObjectName("DataFileLabel");
    statusBar()->addWidget(dataFileLabel_, 1);
    resize(designSize);
    lastRepaint_.start();
}

void CalculationForm::ShowDataFile(const std::string& fileName, const Trdf_DataSet& data)
{
    const QString path = Latin1(fileName);
    const int taxa = data.SequenceCount(), characters = data.CharacterCount();
    dataFileLabel_->setText(QString("Data file: %1    %2 %3, %4 %5")
                                .arg(QFileInfo(path).fileName())
                                .arg(taxa)
                                .arg(taxa == 1 ? "taxon" : "taxa")
                                .arg(characters)
                                .arg(characters == 1 ? "character" : "characters"));
    dataFileLabel_->setToolTip(path);
}

QString CalculationForm::dataFileText() const
{
    return dataFileLabel_->text();
}

void CalculationForm::ScaleToScreen()
{
    ApplyScreenScaling(*this, designSize_, screen_);
}

bool CalculationForm::RunCalculation(const std::function<void()>& work)
{
    if (calculating_)
        return false;
    calculating_ = true;
    closeAsked_ = false;
    work();
    calculating_ = false;
    if (closeAsked_) {
        CloseForm();
        return false;
    }
    return true;
}

void CalculationForm::RepaintDuringCalculation(std::initializer_list<QWidget*> displays)
{
    if (lastRepaint_.elapsed() < 40)
        return;
    for (QWidget* w : displays)
        if (w && w->isVisible())
            w->repaint();
    lastRepaint_.restart();
}

void CalculationForm::closeEvent(QCloseEvent* event)
{
    if (calculating_) {
        // The calculation holds this handler's caller on the stack: it is asked to stop, and
        // the form closes once it has returned.
        event->ignore();
        closeAsked_ = true;
        RequestCalculationStop();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- the weighting box ----

WeightingBox::WeightingBox(LineAfterEdit rule, QWidget* parent) : QGroupBox("Weighting", parent), rule_(rule)
{
    setObjectName("Weighting");
    list_ = new QListWidget(this);
    list_->setObjectName("ListBox2");
    list_->setGeometry(12, 24, 336, 300);
    label_ = new QLabel("New weight", this);
    label_->setObjectName("NewWeightLabel");
    label_->setGeometry(364, 40, 90, 20);
    edit_ = new QLineEdit(this);
    edit_->setObjectName("Edit1");
    edit_->setGeometry(364, 62, 60, 24);
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Weight_ok_button");
    ok_->setGeometry(364, 296, 75, 28);
    label_->hide();
    edit_->hide();
    resize(468, 340);
    setAutoFillBackground(true);
    hide();

    connect(list_, &QListWidget::itemClicked, this, [this] { ListBox2Click(); });
    // The keyboard's way to "click" a line.
    connect(list_, &QListWidget::itemActivated, this, [this] { ListBox2Click(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { Edit1Exit(); });
    edit_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, [this] { Weight_ok_buttonClick(); });
}

std::string WeightingBox::LinePrefix(const Trdf_DataSet& data, int character)
{
    return "Weight of character " + data.Character(character).Name + ": ";
}

void WeightingBox::Open(Trdf_DataSet& data)
{
    data_ = &data;
    list_->clear();
    for (int c = 1; c <= data.CharacterCount(); ++c)
        list_->addItem(QString::fromLatin1(
            (LinePrefix(data, c) + RightAlignedNumber(data.Character(c).Weight, 3)).c_str()));
    label_->hide();
    edit_->hide();
    show();
    raise();
    list_->setFocus();
}

void WeightingBox::ListBox2Click()
{
    const int row = list_->currentRow();
    if (!data_ || row < 0 || row >= data_->CharacterCount())
        return;
    character_ = row + 1;
    edit_->setText(QString::fromLatin1(RightAlignedNumber(data_->Character(character_).Weight, 3).c_str()));
    label_->show();
    edit_->show();
    edit_->setFocus();
    edit_->selectAll();
}

void WeightingBox::Edit1Exit()
{
    // Hiding the edit moves the focus away from it, which would report its leaving again.
    if (!data_ || edit_->isHidden() || character_ < 1 || character_ > data_->CharacterCount())
        return;
    const std::string text = edit_->text().toLatin1().toStdString();
    label_->hide();
    edit_->hide();
    list_->setFocus();

    bool accepted = false;
    if (const auto value = ParseInt(text))
        accepted = data_->SetWeight(character_, *value);  // shows its own message on refusal
    else
        ShowMessage("Weight " + text + " is not permissable. Weights must range between 0 and 99.");

    std::string line;
    if (rule_ == LineAfterEdit::TypedText && accepted)
        line = LinePrefix(*data_, character_) + text;
    else if (rule_ == LineAfterEdit::ActualWeight)
        line = LinePrefix(*data_, character_) + IntToStr(data_->Character(character_).Weight);
    if (!line.empty())
        if (QListWidgetItem* item = list_->item(character_ - 1))
            item->setText(QString::fromLatin1(line.c_str()));
}

void WeightingBox::Weight_ok_buttonClick()
{
    Edit1Exit();
    hide();
    list_->clear();
    emit closed();
}

bool WeightingBox::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the edit within the form counts; a menu or another window taking the focus for a
    // while does not.
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit1Exit();
    }
    return QGroupBox::eventFilter(watched, event);
}
