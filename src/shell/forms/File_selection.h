#pragma once
// The data-type chooser shown before a data editor opens.
#include "shell/forms/FormScaling.h"

#include <QDialog>

#include <array>
#include <string>

class QButtonGroup;
class QPushButton;
class QRadioButton;

struct DataTypeChoice {
    const char* caption;
    const char* code;
};
// The seven data types, top to bottom as the chooser lists them.
const std::array<DataTypeChoice, 7>& DataTypeChoices();

class TFile_selection : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 393;
    static constexpr int kDesignHeight = 270;

    explicit TFile_selection(QWidget* parent = nullptr, QSize screen = ScreenSizeForScaling());

    // Checks the data type with this code; an unknown code changes nothing.
    void SetDataType(const std::string& code);
    std::string GetDataType() const;
    // Create (true) or open (false) a data set; kept in two hidden radio buttons.
    void SetCreateMode(bool create);
    bool GetCreateMode() const;

    QRadioButton* dataTypeButton(int index) const { return dataTypeButtons_[static_cast<size_t>(index)]; }
    QRadioButton* createButton() const { return createButton_; }
    QRadioButton* modifyButton() const { return modifyButton_; }
    QPushButton* continueButton() const { return continueButton_; }
    QPushButton* exitButton() const { return exitButton_; }
    QPushButton* helpButton() const { return helpButton_; }

    void HelpButtonClick();

private:
    std::array<QRadioButton*, 7> dataTypeButtons_{};
    QButtonGroup* dataTypeGroup_ = nullptr;
    QRadioButton* createButton_ = nullptr;
    QRadioButton* modifyButton_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
};

// The help text of the chooser (paragraphs separated by blank lines, CR line breaks).
extern const char* const kFileSelectionHelp;
