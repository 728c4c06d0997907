#include "mp/Kestrum.h"

#include <chrono>
#include <cstdio>
#include <exception>

#include "data/NumberFormat.h"
#include "data/TextFile.h"

namespace {

class Log {
public:
    Log(std::string path, const std::function<void(const std::string&)>& echo) : path_(std::move(path)), echo_(echo)
    {
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        ok_ = f != nullptr;
        if (f)
            std::fclose(f);
    }
    bool ok() const { return ok_; }
    void line(const std::string& text)
    {
        if (echo_)
            echo_(text);
        if (!ok_)
            return;
        const std::string bytes = text + "\r\n";
        if (std::FILE* f = std::fopen(path_.c_str(), "ab")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

private:
    std::string path_;
    const std::function<void(const std::string&)>& echo_;
    bool ok_ = false;
};

std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

const char* optionDescription(int option)
{
    switch (option) {
    case 1: return "one near-optimal tree (heuristic)";
    case 2: return "one shortest tree";
    case 3: return "network of all shortest trees";
    default: return "network of all shortest trees and shortest trees that generate it";
    }
}

void linkLines(std::vector<std::string>& out, const MpNetwork& network, const std::vector<int>& edges)
{
    for (int e : edges) {
        const MpLink& l = network.Links[static_cast<size_t>(e)];
        out.push_back("Link;" + std::to_string(e + 1) + ";" + trimmed(network.Nodes[static_cast<size_t>(l.From)]) + ";" +
                      trimmed(network.Nodes[static_cast<size_t>(l.To)]) + ";" + std::to_string(l.Cost) + ";");
    }
}

}  // namespace

int KestrumOption(const std::string& text)
{
    const auto value = ParseInt(text);
    return value && *value >= 1 && *value <= 4 && trimmed(text) == text ? *value : 0;
}

std::string KestrumResultName(const std::string& inputFile)
{
    return inputFile.substr(0, inputFile.size() >= 3 ? inputFile.size() - 3 : 0) + "sto";
}

std::string KestrumLogName(const std::string& inputFile)
{
    return inputFile.substr(0, inputFile.size() >= 3 ? inputFile.size() - 3 : 0) + "log";
}

SteinerGraph SteinerGraphOf(const MpNetwork& network)
{
    SteinerGraph g;
    g.NodeCount = static_cast<int>(network.Nodes.size());
    g.Terminal = network.Terminal;
    for (const MpLink& l : network.Links)
        g.Edges.push_back({l.From, l.To, l.Cost});
    return g;
}

std::vector<std::string> SteinerFileLines(const MpNetwork& network, int option, const SteinerResult& result)
{
    std::vector<std::string> out;
    out.push_back("Section Subnetworks");
    out.push_back("Cost: " + std::to_string(result.Cost));
    out.push_back("Optimal: " + std::string(result.Optimal ? "yes" : "not proven"));
    out.push_back("Option: " + std::to_string(option));
    const bool listTrees = option != 3;
    out.push_back("Trees: " + std::to_string(listTrees ? result.Trees.size() : 0));
    out.push_back("Links in the MP network: " + std::to_string(result.Union.size()) + " of " +
                  std::to_string(network.Links.size()));
    out.push_back("End");
    if (listTrees)
        for (size_t k = 0; k < result.Trees.size(); ++k) {
            out.push_back("Section Sub " + std::to_string(k + 1));
            linkLines(out, network, result.Trees[k]);
            out.push_back("End");
        }
    out.push_back("Section Network");
    for (const std::string& line : network.Lines)
        if (line.compare(0, 3, "End") != 0)  // would end the section early; no result-file line starts so
            out.push_back(line);
    out.push_back("End");
    out.push_back("Section MP-Network");
    linkLines(out, network, result.Union);
    out.push_back("End");
    return out;
}

std::string KestrumFileConflict(const KestrumRequest& request)
{
    if (SameFile(request.LogFile, request.InputFile))
        return "the log file \"" + request.LogFile + "\" is the input network; nothing written.";
    if (SameFile(request.ResultFile, request.InputFile))
        return "the result file \"" + request.ResultFile + "\" is the input network; nothing written.";
    if (SameFile(request.ResultFile, request.LogFile))
        return "the result file and the log file are one file \"" + request.ResultFile + "\"; nothing written.";
    return std::string();
}

int RunKestrum(const KestrumRequest& request, const std::function<void(const std::string&)>& echo)
{
    const auto started = std::chrono::steady_clock::now();
    // Creating the log first would empty an input or result named like it.
    if (const std::string conflict = KestrumFileConflict(request); !conflict.empty()) {
        if (echo)
            echo("Error: " + conflict);
        else
            std::fprintf(stderr, "Error: %s\n", conflict.c_str());
        return 1;
    }
    Log log(request.LogFile, echo);
    if (!log.ok()) {
        if (echo)
            echo("Error: cannot create the log file \"" + request.LogFile + "\".");
        return 1;
    }
    try {
        log.line("MP calculation (shortest trees) of " + request.InputFile);
        const int option = KestrumOption(request.OptionText);
        if (option == 0) {
            log.line("Error: option \"" + request.OptionText +
                     "\" is not one of 1 (near-optimal tree), 2 (one shortest tree), 3 (network of all shortest "
                     "trees), 4 (network and trees).");
            return 1;
        }
        log.line("option " + std::to_string(option) + ": " + optionDescription(option));
        MpNetwork network;
        std::string error;
        if (!ReadMpNetwork(request.InputFile, network, error)) {
            log.line("Error: " + error + ".");
            return 1;
        }
        const int terminals = network.TerminalCount();
        log.line("network: " + std::to_string(network.Nodes.size()) + " nodes (" + std::to_string(terminals) +
                 " observed taxa, " + std::to_string(network.Nodes.size() - static_cast<size_t>(terminals)) +
                 " median vectors), " + std::to_string(network.Links.size()) + " links");
        if (terminals == 0) {
            log.line("Error: the network has no observed taxa.");
            return 1;
        }
        const SteinerGraph graph = SteinerGraphOf(network);
        const SteinerResult result =
            SolveSteiner(graph, static_cast<SteinerMode>(option), [&](const std::string& line) { log.line(line); });
        if (!result.Connected) {
            log.line("Error: the network does not connect all observed taxa; there is no tree that contains them all.");
            return 1;
        }
        if (option == 1) {
            const long long lb = result.Statistics.LowerBound;
            std::string nearness = result.Optimal ? "proven shortest" : "not proven shortest";
            if (!result.Optimal && lb > 0)
                nearness += ", at most " + FormatFixed(100.0 * static_cast<double>(result.Cost - lb) / static_cast<double>(lb), 2) +
                            "% longer than a shortest tree";
            log.line("near-optimal tree: length " + std::to_string(result.Cost) + ", lower bound " + std::to_string(lb) +
                     " (" + nearness + ")");
        } else {
            log.line("length of the shortest trees: " + std::to_string(result.Cost));
        }
        if (option >= 3)
            log.line("network of all shortest trees: " + std::to_string(result.Union.size()) + " of " +
                     std::to_string(network.Links.size()) + " links");
        if (option != 3)
            log.line("trees written: " + std::to_string(result.Trees.size()));

        AtomicTextFile out(request.ResultFile);
        if (!out.isOpen()) {
            log.line("Error: cannot write the result file \"" + request.ResultFile + "\": " + out.error());
            return 1;
        }
        for (const std::string& line : SteinerFileLines(network, option, result))
            out.writeLine(line);
        if (!out.commit()) {
            log.line("Error: cannot write the result file \"" + request.ResultFile + "\": " + out.error());
            return 1;
        }
        log.line("result saved as " + request.ResultFile);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        log.line("process time: " + FormatFixed(seconds, 3) + " s");
        return 0;
    } catch (const std::exception& e) {
        log.line(std::string("Error: ") + e.what());
        return 1;
    }
}
