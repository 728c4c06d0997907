#pragma once
// Paths and small helpers shared by the test programs.
#include <string>
#include <vector>

// A file of the shared data sets, e.g. DataPath("real/woodmouse_cytb.rdf").
std::string DataPath(const std::string& relative);
// A file under tests/fixtures.
std::string FixturePath(const std::string& relative);
// The tessara-cli executable built with the tests.
std::string CliPath();

// A fresh empty directory for one test, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

// Whole-file helpers (bytes, no line-end conversion).
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs a shell command line; returns its exit status and collects stdout/stderr.
struct CommandResult { int status; std::string out; std::string err; };
CommandResult RunCommand(const std::string& commandLine);
