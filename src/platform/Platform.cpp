#include "platform/Platform.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace platform {

// Message texts mark line breaks with a lone CR, as the message boxes expect; a terminal
// would return to the start of the line instead, so the console shows them as LF.
std::string ConsoleText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            out.push_back('\n');
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

double SystemNow()
{
    using namespace std::chrono;
    // Days since 1899-12-30 (the epoch of the date-time values the program keeps).
    const double unixDays = duration<double>(system_clock::now().time_since_epoch()).count() / 86400.0;
    return unixDays + 25569.0;
}

Handlers CommandLineHandlers(bool answer)
{
    Handlers h;
    h.showMessage = [](const std::string& text) {
        std::fprintf(stderr, "%s\n", ConsoleText(text).c_str());
        std::fflush(stderr);
    };
    h.askYesNo = [answer](const std::string& text, const std::string&) {
        std::fprintf(stderr, "%s [%s]\n", ConsoleText(text).c_str(), answer ? "Yes" : "No");
        std::fflush(stderr);
        return answer;
    };
    h.processMessages = [] {};
    h.now = [] { return SystemNow(); };
    h.sleepMs = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    h.askFileName = [](const FileDialogRequest&) { return std::optional<std::string>(); };
    return h;
}

Handlers& CurrentHandlers()
{
    static Handlers handlers = CommandLineHandlers(false);
    return handlers;
}

void InstallCommandLineHandlers(bool answer)
{
    CurrentHandlers() = CommandLineHandlers(answer);
}

Recorder::Recorder() : saved_(CurrentHandlers())
{
    Handlers h;
    h.showMessage = [this](const std::string& text) { messages.push_back(text); };
    h.askYesNo = [this](const std::string& text, const std::string& caption) {
        const bool a = nextAnswer_ < answers.size() ? answers[nextAnswer_++] : defaultAnswer;
        questions.push_back({text, caption, a});
        return a;
    };
    h.processMessages = [this] { ++pumps; };
    h.now = [this] { return clock; };
    h.sleepMs = [this](int ms) {
        sleeps.push_back(ms);
        clock += ms / 86400000.0;
    };
    h.askFileName = [this](const FileDialogRequest& request) {
        dialogs.push_back(request);
        if (nextFileName_ < fileNames.size())
            return fileNames[nextFileName_++];
        return std::optional<std::string>();
    };
    CurrentHandlers() = h;
}

Recorder::~Recorder()
{
    CurrentHandlers() = saved_;
}

}  // namespace platform

namespace {
const platform::Handlers& fallback()
{
    static const platform::Handlers h = platform::CommandLineHandlers(false);
    return h;
}
}  // namespace

void ShowMessage(const std::string& text)
{
    auto& h = platform::CurrentHandlers();
    (h.showMessage ? h.showMessage : fallback().showMessage)(text);
}

bool AskYesNo(const std::string& text, const std::string& caption)
{
    auto& h = platform::CurrentHandlers();
    return (h.askYesNo ? h.askYesNo : fallback().askYesNo)(text, caption);
}

bool AskOkCancel(const std::string& text, const std::string& caption)
{
    auto& h = platform::CurrentHandlers();
    if (h.askOkCancel)
        return h.askOkCancel(text, caption);
    return AskYesNo(text, caption);
}

void ProcessMessages()
{
    auto& h = platform::CurrentHandlers();
    (h.processMessages ? h.processMessages : fallback().processMessages)();
}

double Now()
{
    auto& h = platform::CurrentHandlers();
    return (h.now ? h.now : fallback().now)();
}

void SleepMs(int milliseconds)
{
    auto& h = platform::CurrentHandlers();
    (h.sleepMs ? h.sleepMs : fallback().sleepMs)(milliseconds);
}

std::optional<std::string> AskFileName(const FileDialogRequest& request)
{
    auto& h = platform::CurrentHandlers();
    return (h.askFileName ? h.askFileName : fallback().askFileName)(request);
}
