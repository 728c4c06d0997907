#pragma once
// The few window-system services that non-GUI code needs: messages, Yes/No questions,
// file-name dialogs, message pumping, clock and sleep. Each goes through a replaceable
// handler: the GUI installs Qt handlers, the command line prints to stderr and answers
// questions from its flags, tests install a Recorder with scripted answers.
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Shows a modal message (OK only). Text is single-byte (Latin-1) as in the data files.
void ShowMessage(const std::string& text);
// Asks a Yes/No question; true means Yes.
bool AskYesNo(const std::string& text, const std::string& caption = std::string());
// Asks with OK and Cancel buttons; true means OK. Without a handler of its own it is asked
// through the Yes/No handler (so recorders and the command line answer it alike).
bool AskOkCancel(const std::string& text, const std::string& caption);
// Lets the window system process pending messages (repaints, clicks).
void ProcessMessages();
// Reports how far a long piece of work has come: a one-line text and the share done (0..1, or
// -1 when unknown); an empty text ends the report. The command line writes it on stderr, a
// form in its gauge.
void ShowProgress(const std::string& text, double share);
// Current date-time as days since 1899-12-30 with a fractional part.
double Now();
// Sleeps for the given number of milliseconds.
void SleepMs(int milliseconds);

// File dialogs. The filter uses the "Description|*.ext|Description|*.ext" form.
// An empty optional means the dialog was cancelled.
struct FileDialogRequest {
    std::string caption;
    std::string filter;
    std::string initialName;   // preset file name (may include a directory)
    bool save = false;         // save dialog: the chosen name may not exist yet
    int filterIndex = 1;       // the filter selected when the dialog opens (1-based)
    int* chosenFilter = nullptr;  // when given: receives the filter (1-based) the dialog was left at
};

// The filter (1-based) of a "Description|*.ext|..." filter whose pattern the name's extension
// matches (case-insensitive), else `fallback`.
int FilterIndexForName(const std::string& filter, const std::string& fileName, int fallback);
std::optional<std::string> AskFileName(const FileDialogRequest& request);

namespace platform {

struct Handlers {
    std::function<void(const std::string&)> showMessage;
    std::function<bool(const std::string& text, const std::string& caption)> askYesNo;
    std::function<bool(const std::string& text, const std::string& caption)> askOkCancel;
    std::function<void()> processMessages;
    std::function<void(const std::string& text, double share)> showProgress;
    std::function<double()> now;
    std::function<void(int)> sleepMs;
    std::function<std::optional<std::string>(const FileDialogRequest&)> askFileName;
};

// The handlers in force. Any handler left empty falls back to the command-line default.
Handlers& CurrentHandlers();

// Command-line defaults: messages to stderr, questions answered with `answer`
// (No unless the user said otherwise), no dialog (cancelled), real clock.
Handlers CommandLineHandlers(bool answer = false);
void InstallCommandLineHandlers(bool answer = false);

double SystemNow();

// A message text as a terminal shows it: line breaks written as a lone CR become LF.
std::string ConsoleText(const std::string& text);

// Records every message and question for tests and answers from scripts.
// Installs itself on construction and restores the previous handlers on destruction.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    struct Question { std::string text; std::string caption; bool answer; };

    std::vector<std::string> messages;
    std::vector<Question> questions;
    std::vector<FileDialogRequest> dialogs;
    int pumps = 0;
    std::vector<int> sleeps;
    std::vector<std::string> progress;  // texts of ShowProgress, the closing "" included

    // Answers to the next questions, in order; when they run out, `defaultAnswer` is used.
    std::vector<bool> answers;
    bool defaultAnswer = false;
    // Answers to the next file dialogs, in order (std::nullopt = cancelled); then cancelled.
    std::vector<std::optional<std::string>> fileNames;
    // The filters the answered dialogs were left at, in order; when they run out, the filter
    // that matches the answered name's extension, else the one the dialog opened with.
    std::vector<int> filterIndexes;
    // A fake clock: Now() returns this value (days); SleepMs advances it.
    double clock = 45000.0;

    // The last message, or "" when none was shown.
    std::string lastMessage() const { return messages.empty() ? std::string() : messages.back(); }

private:
    Handlers saved_;
    size_t nextAnswer_ = 0;
    size_t nextFileName_ = 0;
    size_t nextFilterIndex_ = 0;
};

}  // namespace platform
