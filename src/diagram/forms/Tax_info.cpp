/*
 * Fills a list window with the lines about a taxon and shows it beside the drawing form. One
 * global window serves all calls and is made on demand.
 */
#include "diagram/forms/Tax_info.h"

#include "shell/forms/FormScaling.h"

#include <QListWidget>
#include <QVBoxLayout>

TTax_info* Tax_info = nullptr;

TTax_info::TTax_info(QWidget* parent, QSize screen) : CompanionWindow(parent)
{
    setObjectName("Tax_info");
    setWindowTitle("Taxon information");
    taxInfoBox_ = new QListWidget(this);
    taxInfoBox_->setObjectName("TaxInfoBox");
    taxInfoBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(taxInfoBox_);
    // The default QSize() is invalid and selects the size from ScreenSizeForScaling; a caller may
    // pass another screen size.
    ApplyScreenScaling(*this, QSize(kDesignWidth, kDesignHeight), screen.isValid() ? screen : ScreenSizeForScaling());
}

void TTax_info::ShowFor(QWidget* drawingForm, const std::vector<std::string>& lines, int left, int top)
{
    // Lines are appended to what the list holds; emptying it is the task of ClearList.
    for (const std::string& line : lines)
        taxInfoBox_->addItem(QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())));
    move(left, top);
    ShowBeside(drawingForm);
}

void TTax_info::ClearList()
{
    taxInfoBox_->clear();
}

void ShowTaxonInformation(QWidget* drawingForm, const std::vector<std::string>& lines, int left, int top)
{
    if (!Tax_info)
        Tax_info = new TTax_info;
    Tax_info->ShowFor(drawingForm, lines, left, top);
}
