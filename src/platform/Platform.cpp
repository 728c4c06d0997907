#include "platform/Platform.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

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
    h.showProgress = [](const std::string& text, double) {
        // On a terminal one line rewritten in place; in a log one line per report.
        static const bool terminal = isatty(fileno(stderr));
        static bool open = false;
        if (text.empty()) {
            if (open && terminal)
                std::fprintf(stderr, "\n");
            open = false;
        } else {
            std::fprintf(stderr, terminal ? "\r%s\033[K" : "%s\n", text.c_str());
            open = true;
        }
        std::fflush(stderr);
    };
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
    h.showProgress = [this](const std::string& text, double) { progress.push_back(text); };
    h.now = [this] { return clock; };
    h.sleepMs = [this](int ms) {
        sleeps.push_back(ms);
        clock += ms / 86400000.0;
    };
    h.askFileName = [this](const FileDialogRequest& request) {
        dialogs.push_back(request);
        if (nextFileName_ >= fileNames.size())
            return std::optional<std::string>();
        const std::optional<std::string> name = fileNames[nextFileName_++];
        if (name && request.chosenFilter)
            *request.chosenFilter = nextFilterIndex_ < filterIndexes.size()
                                        ? filterIndexes[nextFilterIndex_++]
                                        : FilterIndexForName(request.filter, *name, request.filterIndex);
        return name;
    };
    CurrentHandlers() = h;
}

Recorder::~Recorder()
{
    CurrentHandlers() = saved_;
}

}  // namespace platform

int FilterIndexForName(const std::string& filter, const std::string& fileName, int fallback)
{
    const size_t dot = fileName.find_last_of('.');
    const size_t slash = fileName.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fallback;
    auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    };
    const std::string wanted = "*" + lower(fileName.substr(dot));
    int index = 0;
    size_t start = 0;
    bool pattern = false;  // the parts alternate: description, patterns
    for (;;) {
        const size_t bar = filter.find('|', start);
        const std::string part = filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (pattern) {
            ++index;
            size_t from = 0;
            for (;;) {
                const size_t semicolon = part.find(';', from);
                if (lower(part.substr(from, semicolon == std::string::npos ? std::string::npos : semicolon - from)) ==
                    wanted)
                    return index;
                if (semicolon == std::string::npos)
                    break;
                from = semicolon + 1;
            }
        }
        pattern = !pattern;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return fallback;
}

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

void ShowProgress(const std::string& text, double share)
{
    auto& h = platform::CurrentHandlers();
    (h.showProgress ? h.showProgress : fallback().showProgress)(text, share);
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
