#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Platform.h"

namespace fuzz {

namespace {

const std::string& ScratchDirectory()
{
    static const std::string dir = [] {
        auto path = std::filesystem::temp_directory_path() / ("tessara-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return dir;
}

}  // namespace

std::string WriteInput(const uint8_t* data, size_t size, const std::string& extension)
{
    const std::string path = ScratchDirectory() + "/input" + extension;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

void QuietPlatform()
{
    platform::Handlers& h = platform::CurrentHandlers();
    h.showMessage = [](const std::string&) {};
    h.askYesNo = [](const std::string&, const std::string&) { return false; };
    h.processMessages = [] {};
    h.now = [] { return 45000.0; };
    h.sleepMs = [](int) {};
    h.askFileName = [](const FileDialogRequest&) { return std::optional<std::string>(); };
}

}  // namespace fuzz
