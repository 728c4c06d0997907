#pragma once
// The taxon-information window: what is known about one node (its further information, its
// total frequency, the equivalent taxa it includes). Created minimised at program start, it
// lives as long as the program; the drawing form fills and shows it on a double click on a node
// and is disabled while it is open.
#include "diagram/forms/CompanionWindow.h"

#include <string>
#include <vector>

class QListWidget;

class TTax_info : public CompanionWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 466;
    static constexpr int kDesignHeight = 193;

    explicit TTax_info(QWidget* parent = nullptr, QSize screen = QSize());

    // Adds `lines` to the list, places the window at (left, top), disables `drawingForm` and
    // shows the window in normal state.
    void ShowFor(QWidget* drawingForm, const std::vector<std::string>& lines, int left, int top);

    QListWidget* TaxInfoBox() const { return taxInfoBox_; }

protected:
    void ClearList() override;

private:
    QListWidget* taxInfoBox_ = nullptr;
};

// The window made at program start; nullptr when nobody made it (ShowTaxonInformation then
// makes it).
extern TTax_info* Tax_info;

void ShowTaxonInformation(QWidget* drawingForm, const std::vector<std::string>& lines, int left, int top);
