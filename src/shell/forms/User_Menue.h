#pragma once
// The main form: menu bar, title panel, contact box, and the opening and closing of tool forms.
#include "shell/forms/FormScaling.h"
#include "shell/forms/ToolForms.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QTextEdit;

// Every item of the main menu that does something.
enum class MainMenuItem {
    Manual,
    ImportRdf,
    ImportFasta,
    ImportNexus,
    ImportPhylip,
    StarContraction,
    ReducedMedian,
    MedianJoining,
    MpCalculation,
    DrawNetwork,
    TimeEstimates,
    ForwardSimulation,
    MismatchDistribution,
    PopulationStatistics,
    Version,
    Contact,
    Exit,
    MinimumSpanningNetwork,
    StatisticalParsimony,
    SamplingMap,
};
constexpr int kMainMenuItemCount = 20;

// Texts of the main form.
extern const char* const kProgramVersion;    // "4.5.1.6"
extern const char* const kMakerWebAddress;   // shown on the contact box button
extern const char* const kMakerMailAddress;
extern const char* const kFastaMessage;
extern const char* const kNexusMessage;
extern const char* const kPhylipMessage;
extern const char* const kVersionMessage;
extern const char* const kAutosomalMessage;

class TUser_Menue : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kDesignWidth = 858;
    static constexpr int kDesignHeight = 384;

    // `registry` decides which tool items are enabled; `screen` the scaling of the forms.
    explicit TUser_Menue(const ToolFormRegistry& registry,
                         QSize screen = ScreenSizeForScaling());
    ~TUser_Menue() override;

    QAction* menuItem(MainMenuItem item) const { return items_[static_cast<size_t>(item)]; }
    QWidget* titlePanel() const { return titlePanel_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QTextEdit* welcomeMemo() const { return welcomeMemo_; }
    QGroupBox* contactBox() const { return contactBox_; }
    QPushButton* webAddressButton() const { return webButton_; }
    QPushButton* mailButton() const { return mailButton_; }
    QPushButton* contactExitButton() const { return contactExitButton_; }
    QWidget* mpOptionsBox() const { return mpOptionsBox_; }
    // The latest instance of a tool form (null when it was never opened or has been freed).
    QWidget* toolForm(ToolFormKind kind) const { return toolForms_[static_cast<size_t>(kind)]; }
    // The latest data editor.
    QWidget* editorForm() const { return editorForm_; }
    bool isToolFormOpen() const;

    // How "&Exit" and the close box end the program (the application's exit by default).
    void setTerminateRequest(std::function<void()> terminate) { terminate_ = std::move(terminate); }

    // Opens a tool form from `create`: hides the title panel and contact box, disables this
    // form, places the new form at Top 40 Left 0 with the border icons and window state of
    // `placement`, and shows it. This form is enabled again once the tool form is hidden or
    // destroyed. Returns the form, or null when the factory made none.
    QWidget* OpenToolForm(const ToolFormFactory& create, const ToolFormPlacement& placement);

    // Menu handlers.
    void DataEntryClick(QAction* item);  // "Ma&nual" (named New1) and "&Import rdf file"
    void OpenToolFormClick(ToolFormKind kind);
    // The form of the tool last opened from the menu (null when none is open).
    QWidget* ToolForm(ToolFormKind kind) const { return toolForms_[static_cast<size_t>(kind)]; }
    void FastaClick();
    void NexusClick();
    void PhylipClick();
    void MpCalculationClick();
    void VersionClick();
    void ContactClick();
    void ExitClick();
    void WebAddressClick();
    void MailClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void BuildTitlePanel(QWidget* central);
    void BuildContactBox(QWidget* central);
    void HideTitleAndContact();
    void OpenEditor(const std::string& dataTypeCode, bool createNewDataSet);
    void WatchToolForm(QWidget* form);
    void ToolFormGone(QObject* form);

    ToolFormRegistry registry_;
    QSize screen_;
    std::array<QAction*, kMainMenuItemCount> items_{};
    QWidget* titlePanel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QTextEdit* welcomeMemo_ = nullptr;
    QGroupBox* contactBox_ = nullptr;
    QPushButton* webButton_ = nullptr;
    QPushButton* mailButton_ = nullptr;
    QPushButton* contactExitButton_ = nullptr;
    QWidget* mpOptionsBox_ = nullptr;
    std::array<QPointer<QWidget>, kToolFormKindCount> toolForms_{};
    QPointer<QWidget> editorForm_;
    QList<QObject*> openToolForms_;
    std::function<void()> terminate_;
    // The main window was closed during a calculation: the program ends once the tool forms are gone.
    bool endWhenToolFormsGone_ = false;
};
