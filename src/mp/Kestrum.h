#pragma once
// The MP calculation as one run: read a network result file, find its shortest trees, write the
// MP result file (.sto) and a log. Used by the sub-program `kestrum` and by `tessara-cli mp`.
//
// The log is created at once and grows by whole lines (each written with CR LF and closed, so a
// reader polling it never sees half a line). It ends with a line beginning "process time:"
// once the result file is complete, or with a line beginning "Error:" that says what went wrong.
// The result file is written through a temporary file and renamed; after an error there is
// none.
#include <functional>
#include <string>
#include <vector>

#include "mp/MpNetwork.h"
#include "mp/SteinerSolver.h"

struct KestrumRequest {
    std::string InputFile;
    std::string OptionText;  // "1".."4" as passed on the command line
    std::string ResultFile;  // .sto
    std::string LogFile;     // .log
};

// Returns 0 when the result file was written, 1 otherwise. `echo` (optional) receives every log
// line as well (the command line prints them).
int RunKestrum(const KestrumRequest& request, const std::function<void(const std::string&)>& echo = {});

// Why the request's files cannot be written as asked (the log or result is the input, or the
// result is the log), or "" when they are apart. RunKestrum refuses such a request before it
// creates any file.
std::string KestrumFileConflict(const KestrumRequest& request);

// The .sto text of a solved network (without line ends), for the writer and the tests.
std::vector<std::string> SteinerFileLines(const MpNetwork& network, int option, const SteinerResult& result);

// The graph of a network (node indices and link order kept).
SteinerGraph SteinerGraphOf(const MpNetwork& network);

// The option number from its text: 1..4, or 0 when the text is not one of them.
int KestrumOption(const std::string& text);

// Names of the result and log files of an input: the input name less its last three
// characters, followed by "sto" or "log".
std::string KestrumResultName(const std::string& inputFile);
std::string KestrumLogName(const std::string& inputFile);
