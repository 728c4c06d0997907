#include "common/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

std::string DataPath(const std::string& relative) { return std::string(TESSARA_DATA_DIR) + "/" + relative; }
std::string FixturePath(const std::string& relative) { return std::string(TESSARA_FIXTURES_DIR) + "/" + relative; }
std::string CliPath() { return TESSARA_CLI_PATH; }

TempDir::TempDir()
{
    std::random_device rd;
    for (;;) {
        fs::path p = fs::temp_directory_path() / ("tessara-test-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            path_ = p.string();
            return;
        }
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

CommandResult RunCommand(const std::string& commandLine)
{
    TempDir tmp;
    const std::string outFile = tmp.file("out"), errFile = tmp.file("err");
    const std::string full = commandLine + " >" + outFile + " 2>" + errFile;
    const int raw = std::system(full.c_str());
    CommandResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFileBytes(outFile);
    r.err = ReadFileBytes(errFile);
    return r;
}
