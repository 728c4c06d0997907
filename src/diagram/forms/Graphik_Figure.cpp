// The drawing form as a figure editor: Undo and Redo of every edit, the trait groups' colours
// and palettes, the legend's title and size, the size of saved pictures, the mouse wheel, and
// the image that grows with the window.
#include "diagram/forms/Graphik_Menue.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSpinBox>

#include <algorithm>
#include <memory>

#include "diagram/Canvas.h"
#include "diagram/DateRamp.h"
#include "diagram/FigureColours.h"
#include "diagram/InformationSchemes.h"
#include "diagram/Layout.h"
#include "diagram/Traits.h"
#include "diagram/forms/SchemeColorsDlg.h"
#include "platform/Platform.h"

namespace {
// The palette item that shows as chosen: the ramp of a network coloured by date, else the
// groups' palette.
std::string shownPalette(const TNetwork_Diagramm& d)
{
    if (HasDateRamp(d))
        return d.Figure.dateRamp.empty() ? "viridis" : d.Figure.dateRamp;
    return d.Figure.palette;
}
}  // namespace

namespace {

// Snapshots cost about the diagram's size each; a network of tens of thousands of nodes keeps
// fewer of them than a figure of sixty.
size_t UndoDepth(const TNetwork_Diagramm& d)
{
    const size_t elements = d.Taxa.size() + d.Links.size() + 1;
    return std::clamp<size_t>(4'000'000 / elements, 10, 200);
}

void AddOkAndCancel(QDialog& dialog, QFormLayout& form)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form.addRow(buttons);
}

}  // namespace

TGraphik_Menue::FigureSnapshot TGraphik_Menue::TakeSnapshot() const
{
    FigureSnapshot s;
    s.taxa = diagram_->Taxa;
    s.links = diagram_->Links;
    s.helpPoints = diagram_->HelpPointLinks;
    s.schemes = diagram_->Schemes;
    s.diagramCenterX = diagram_->DiagramCenterX;
    s.diagramCenterY = diagram_->DiagramCenterY;
    s.imageCenterX = diagram_->ImageCenterX;
    s.imageCenterY = diagram_->ImageCenterY;
    s.figure = diagram_->Figure;
    // The controls as the figure was last painted: a box just ticked already shows its new
    // state when its change takes the snapshot.
    s.display = displayShown_;
    s.fontSize = fontSizeShown_;
    return s;
}

void TGraphik_Menue::RestoreSnapshot(FigureSnapshot s)
{
    diagram_->Taxa = std::move(s.taxa);
    diagram_->Links = std::move(s.links);
    diagram_->HelpPointLinks = std::move(s.helpPoints);
    const bool schemesChanged = diagram_->Schemes.size() != s.schemes.size() ||
                                !std::equal(s.schemes.begin(), s.schemes.end(), diagram_->Schemes.begin(),
                                            [](const SchemeType& a, const SchemeType& b) { return a.Name == b.Name; });
    diagram_->Schemes = std::move(s.schemes);
    diagram_->DiagramCenterX = s.diagramCenterX;
    diagram_->DiagramCenterY = s.diagramCenterY;
    diagram_->ImageCenterX = s.imageCenterX;
    diagram_->ImageCenterY = s.imageCenterY;
    diagram_->Figure = s.figure;
    ApplyDisplayOptions(s.display);
    {
        const QSignalBlocker blocker(FontSizeSpin);
        FontSizeSpin->setValue(s.fontSize);
    }
    fontSizeShown_ = s.fontSize;
    if (schemesChanged)
        FillSchemeCombo("None");
    CheckShownPalette();
}

void TGraphik_Menue::SaveUndoInformation()
{
    if (!diagram_)
        return;
    undo_.push_back(TakeSnapshot());
    const size_t depth = UndoDepth(*diagram_);
    if (undo_.size() > depth)
        undo_.erase(undo_.begin(), undo_.begin() + static_cast<std::ptrdiff_t>(undo_.size() - depth));
    // A new edit starts a new branch of history: what was undone before cannot come back.
    redo_.clear();
    DiagramSaved = false;
    UndoButton->show();
    UpdateUndoButtons();
}

void TGraphik_Menue::UpdateUndoButtons()
{
    UndoButton->setEnabled(!undo_.empty());
    RedoButton->setEnabled(!redo_.empty());
    Undo1->setEnabled(!undo_.empty());
    Redo1->setEnabled(!redo_.empty());
}

void TGraphik_Menue::ClearUndoHistory()
{
    undo_.clear();
    redo_.clear();
    UpdateUndoButtons();
}

void TGraphik_Menue::StepThroughHistory(std::vector<FigureSnapshot>& from, std::vector<FigureSnapshot>& to)
{
    if (!diagram_ || layoutRunning() || from.empty())
        return;
    ClearRotationSelection();
    to.push_back(TakeSnapshot());
    FigureSnapshot state = std::move(from.back());
    from.pop_back();
    RestoreSnapshot(std::move(state));
    DiagramSaved = false;
    UpdateUndoButtons();
    refreshButtonClick();
}

void TGraphik_Menue::UndoButtonClick() { StepThroughHistory(undo_, redo_); }
void TGraphik_Menue::RedoButtonClick() { StepThroughHistory(redo_, undo_); }

// ---------------------------------------------------------------------------------------------
// Colours and legend

void TGraphik_Menue::TraitColours1Click()
{
    if (!diagram_ || layoutRunning())
        return;
    if (HasDateRamp(*diagram_)) {
        DateRampColours1Click();
        return;
    }
    const std::vector<GroupColour> groups = GroupColours(*diagram_);
    if (groups.empty()) {
        ShowMessage("The diagram has no trait groups. Load traits first (File > Load traits...).");
        return;
    }
    std::vector<TColor> colours;
    std::vector<std::string> labels;
    for (const auto& g : groups) {
        colours.push_back(g.colour);
        labels.push_back(g.group);
    }
    auto dialog = std::make_unique<TSchemeColorsDlg>(this);
    dialog->setWindowTitle("Trait colours");
    dialog->SetSchemeColours(colours);
    dialog->SetSchemeLabels(labels);
    if (dialog->exec() != QDialog::Accepted || dialog->SchemeColours() == colours)
        return;
    SaveUndoInformation();
    SetGroupColours(*diagram_, dialog->SchemeColours());
    refreshButtonClick();
}

void TGraphik_Menue::CheckShownPalette()
{
    for (QAction* a : PaletteActions)
        a->setChecked(diagram_ && a->text().toStdString() == shownPalette(*diagram_));
}

// The ends of a ramp of sampling dates: the colours of the first and the last date.
void TGraphik_Menue::DateRampColours1Click()
{
    const SchemeType* scheme = TimeScheme(*diagram_);
    size_t dated = scheme->Labels.size();
    while (dated > 1 && scheme->Labels[dated - 1] == NoTraitLabel)
        --dated;
    const auto [first, last] = DateRampEnds(*diagram_);
    const std::vector<TColor> colours = {first, last};
    auto dialog = std::make_unique<TSchemeColorsDlg>(this);
    dialog->setWindowTitle("Colours of the sampling dates");
    dialog->SetSchemeColours(colours);
    dialog->SetSchemeLabels({"First date (" + scheme->Labels.front() + ")",
                             "Last date (" + scheme->Labels[dated - 1] + ")"});
    if (dialog->exec() != QDialog::Accepted || dialog->SchemeColours() == colours)
        return;
    const std::vector<TColor> chosen = dialog->SchemeColours();
    SaveUndoInformation();
    SetDateRampEnds(*diagram_, chosen[0], chosen[1]);
    CheckShownPalette();
    refreshButtonClick();
}

bool TGraphik_Menue::ApplyPaletteNamed(const std::string& name)
{
    if (!diagram_ || layoutRunning())
        return false;
    const bool dates = HasDateRamp(*diagram_);
    std::string refusal;
    if (dates && !IsDateRampName(name))
        refusal = "The nodes are coloured by sampling date: choose the ramp viridis, cividis or greyscale.";
    else if (!dates && GroupColours(*diagram_).empty())
        refusal = "The diagram has no trait groups. Load traits first (File > Load traits...).";
    else if (!dates && !IsPaletteName(name))
        refusal = name + " is a ramp for sampling dates; the trait groups take okabe-ito, tol-muted, tableau10, set2 "
                         "or greyscale.";
    if (!refusal.empty()) {
        ShowMessage(refusal);
        CheckShownPalette();
        return false;
    }
    SaveUndoInformation();
    const bool applied = dates ? SetDateRamp(*diagram_, name) : ApplyPalette(*diagram_, name);
    CheckShownPalette();
    refreshButtonClick();
    return applied;
}

void TGraphik_Menue::SetLegend(const std::string& title, int fontSize)
{
    if (!diagram_)
        return;
    // The file format has no escape for ";".
    std::string clean = title;
    std::replace(clean.begin(), clean.end(), ';', ',');
    fontSize = std::clamp(fontSize, 0, 72);
    if (clean == diagram_->Figure.legendTitle && fontSize == diagram_->Figure.legendFontSize)
        return;
    SaveUndoInformation();
    diagram_->Figure.legendTitle = clean;
    diagram_->Figure.legendFontSize = fontSize;
    refreshButtonClick();
}

void TGraphik_Menue::Legend1Click()
{
    if (!diagram_ || layoutRunning())
        return;
    QDialog dialog(this);
    dialog.setWindowTitle("Legend");
    auto* form = new QFormLayout(&dialog);
    auto* title = new QLineEdit(QString::fromLatin1(diagram_->Figure.legendTitle.c_str()), &dialog);
    title->setObjectName("LegendTitle");
    auto* size = new QSpinBox(&dialog);
    size->setObjectName("LegendFontSize");
    size->setRange(4, 72);
    size->setValue(diagram_->Figure.legendFontSize > 0 ? diagram_->Figure.legendFontSize : 8);
    size->setSuffix(" pt");
    auto* corner = new QCheckBox("Place in the freest corner", &dialog);
    corner->setChecked(!diagram_->Figure.legendPlaced);
    auto* shown = new QCheckBox("Show the legend", &dialog);
    shown->setObjectName("LegendShown");
    shown->setChecked(diagram_->Figure.legendShown);
    form->addRow("Title", title);
    form->addRow("Font size", size);
    form->addRow(corner);
    form->addRow(shown);
    AddOkAndCancel(dialog, *form);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Whatever the dialog changed is one step of Undo.
    DiagramFigure figure = diagram_->Figure;
    if (corner->isChecked())
        figure.legendPlaced = false;
    figure.legendShown = shown->isChecked();
    figure.legendTitle = title->text().toLatin1().toStdString();
    std::replace(figure.legendTitle.begin(), figure.legendTitle.end(), ';', ',');  // the file has no escape
    figure.legendFontSize = size->value() == 8 ? 0 : size->value();
    if (figure == diagram_->Figure)
        return;
    SaveUndoInformation();
    diagram_->Figure = figure;
    refreshButtonClick();
}

void TGraphik_Menue::PictureSize1Click()
{
    if (!diagram_ || layoutRunning())
        return;
    const PrintUnits current = diagram_->Figure.print;
    QDialog dialog(this);
    dialog.setWindowTitle("Picture size");
    auto* form = new QFormLayout(&dialog);
    auto* width = new QDoubleSpinBox(&dialog);
    width->setObjectName("PictureWidth");
    width->setRange(MinPrintWidthMm, MaxPrintWidthMm);
    width->setDecimals(1);
    width->setSuffix(" mm");
    width->setValue(current.widthMm);
    auto* names = new QDoubleSpinBox(&dialog);
    names->setObjectName("PictureNameSize");
    names->setRange(MinPrintPoints, MaxPrintPoints);
    names->setDecimals(1);
    names->setSuffix(" pt");
    names->setValue(current.namePoints);
    auto* dpi = new QSpinBox(&dialog);
    dpi->setObjectName("PictureResolution");
    dpi->setRange(MinFigureDpi, MaxFigureDpi);
    dpi->setSuffix(" dpi");
    dpi->setValue(exportDpi);
    form->addRow("Width of PDF, SVG and PNG pictures", width);
    form->addRow("Names at that width (tidy layout)", names);
    form->addRow("Resolution of PNG pictures", dpi);
    AddOkAndCancel(dialog, *form);
    if (dialog.exec() != QDialog::Accepted)
        return;
    exportDpi = dpi->value();
    SetPrintSize(width->value(), names->value());
}

void TGraphik_Menue::SetPrintSize(double widthMm, double namePoints)
{
    if (!diagram_)
        return;
    PrintUnits print = diagram_->Figure.print;
    print.widthMm = std::clamp(widthMm, MinPrintWidthMm, MaxPrintWidthMm);
    // The spin box shows one decimal: a size left as it was keeps its exact value.
    if (std::abs(namePoints - print.namePoints) >= 0.05)
        print.SetNamePoints(std::clamp(namePoints, MinPrintPoints, MaxPrintPoints));
    if (print == diagram_->Figure.print)
        return;
    // The page's width and type sizes belong to the figure: undone, saved and reopened with it.
    SaveUndoInformation();
    diagram_->Figure.print = print;
    refreshButtonClick();
}

// ---------------------------------------------------------------------------------------------
// Wheel and window size

void TGraphik_Menue::Image1Wheel(int steps, int x, int y)
{
    if (!diagram_ || layoutRunning() || !Image1->isEnabled() || steps == 0)
        return;
    const double factor = steps > 0 ? 1.1 : 0.9;
    const int w = Image1->image().width(), h = Image1->image().height();
    for (int k = 0; k < std::min(std::abs(steps), 5); ++k) {
        diagram_->Zoom(w, h, factor);
        if (layout_)
            layout_->MutationLength *= factor;
        // The point under the pointer stays there: the zoom scales about the image's middle.
        diagram_->ImageCenterX += static_cast<int32_t>(std::lround((1 - factor) * (x - w / 2.0)));
        diagram_->ImageCenterY += static_cast<int32_t>(std::lround((1 - factor) * (y - h / 2.0)));
    }
    refreshButtonClick();
}

void TGraphik_Menue::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownCentral_.isEmpty())
        shownCentral_ = centralWidget()->size();
    FitImageToWindow();
}

void TGraphik_Menue::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FitImageToWindow();
}

void TGraphik_Menue::FitImageToWindow()
{
    // While a layout runs it reads the image's pixels at the size it started with.
    if (!imageFitsWindow_ || layoutRunning() || !isVisible() || !canvas_ || shownCentral_.isEmpty())
        return;
    QWidget* central = centralWidget();
    // The form as it was made keeps its image; a window the user enlarged or maximised gives
    // the image all the room the controls at its right and below it leave.
    const bool enlarged = isMaximized() || isFullScreen() || central->size() != shownCentral_;
    const QSize room = enlarged ? QSize(std::max(designImage_.width(), central->width() - rightRoom_),
                                        std::max(designImage_.height(), central->height() - bottomRoom_))
                                : designImage_;
    SetImageSize(room);
}

void TGraphik_Menue::SetImageSize(QSize room)
{
    if (room == Image1->size() || !canvas_ || layoutRunning())
        return;
    const int dx = room.width() - Image1->width(), dy = room.height() - Image1->height();
    for (QWidget* w : std::initializer_list<QWidget*>{Parameters, SteinerGroup})
        w->move(w->x() + dx, w->y());
    for (QWidget* w : std::initializer_list<QWidget*>{Cursor_Box, Zoom_Box, EndCorrectionButton, StopButton,
                                                      FinalizeButton, TidyButton, UndoButton, RedoButton,
                                                      StatisticButton, HelpButton, refreshButton})
        w->move(w->x(), w->y() + dy);
    Image1->setFixedSize(room);
    canvas_->ResizeImage(room.width(), room.height());
    if (diagram_) {
        // The picture keeps its middle in the middle.
        diagram_->ImageCenterX += dx / 2;
        diagram_->ImageCenterY += dy / 2;
        if (diagram_->Figure.legendPlaced) {
            diagram_->Figure.legendLeft += dx;
            diagram_->Figure.legendTop += dy / 2;
        }
    }
    refreshButtonClick();
}

void TGraphik_Menue::ShowFigureAtItsSize()
{
    if (!diagram_ || diagram_->Figure.width <= 0 || diagram_->Figure.height <= 0)
        return;
    const QSize figure(diagram_->Figure.width, diagram_->Figure.height);
    if (figure == Image1->size())
        return;
    // A figure reopens at the size it was made at, the window growing or shrinking with it; its
    // places, legend and labels were made for that picture.
    const int32_t cx = diagram_->ImageCenterX, cy = diagram_->ImageCenterY;
    const DiagramFigure kept = diagram_->Figure;
    // The window that leaves the image exactly this room beside the controls.
    const QSize grow = figure + QSize(rightRoom_, bottomRoom_) - centralWidget()->size();
    SetImageSize(figure);
    diagram_->ImageCenterX = cx;
    diagram_->ImageCenterY = cy;
    diagram_->Figure = kept;
    if (isVisible() && !isMaximized() && !isFullScreen())
        resize(size() + grow);
    refreshButtonClick();
}
