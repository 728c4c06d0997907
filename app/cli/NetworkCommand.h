#pragma once
// What tessara-cli msn and tcs share: reading the input as median joining reads it, the number
// options, and writing the network as a result file.
#include <cstdio>
#include <string>

#include "calc/HaplotypeNetwork.h"
#include "calc/MJ_Input.h"
#include "cli/CliSupport.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace cli {

// A FASTA alignment (or standard input) may hold more distinct sequences than a data file: the
// data file written from it is read back whatever its size, up to the translation's own limit.
// A data file given as such keeps its limit and message.
inline size_t NetworkTaxonLimit(const std::string& inputName)
{
    return inputName == "-" || IsFastaFileName(inputName) ? MaxTaxaOfLargeAlignment
                                                          : static_cast<size_t>(MaxTaxaRead);
}

inline bool ParseIntRange(const Args& args, const std::string& option, int low, int high, int& value,
                          std::string& error)
{
    if (!args.has(option))
        return true;
    const auto parsed = ParseInt(args.value(option));
    if (!parsed || *parsed < low || *parsed > high) {
        error = option + " must be a whole number from " + IntToStr(low) + " to " + IntToStr(high);
        return false;
    }
    value = *parsed;
    return true;
}

// A progress line on stderr for a calculation that takes long: nothing in its first second,
// then at most one report a second, and a closing line end.
class ProgressLine {
public:
    explicit ProgressLine(std::string what) : what_(std::move(what)), started_(Now()), last_(started_) {}
    ~ProgressLine()
    {
        if (shown_)
            ShowProgress(std::string(), 1);
    }
    NetworkProgressCallback callback()
    {
        return [this](const NetworkProgress& p) {
            constexpr double second = 1.0 / 86400.0;
            const double now = Now();
            if (now - last_ < second)
                return;
            last_ = now;
            shown_ = true;
            ShowProgress(what_ + ": " + p.Phase + " " + IntToStr(static_cast<int64_t>(p.Percent)) + " %, " +
                             IntToStr(p.LinkCount) + " links",
                         p.Percent / 100);
        };
    }

private:
    std::string what_;
    double started_, last_;
    bool shown_ = false;
};

// The result file of a calculated network: -o or the input's name with ".out"; prints its name.
inline int WriteNetwork(const Args& args, const std::string& inputName, const MJInput& input,
                        const Trdf_DataSet& data, const std::vector<NetworkLink>& links, int epsilon)
{
    if (links.empty()) {
        std::fprintf(stderr, "tessara-cli: the network has no links; nothing written\n");
        return Failed;
    }
    std::string outputName = args.value("-o", ResultFileNameFor(inputName));
    ForceExtension("out", outputName);
    const ResultFileContent content = HaplotypeNetworkResultFile(data, links, epsilon, input.BinaryData,
                                                                 input.AminoData, AbsolutePath(input.DataFileName));
    if (!WriteResultFile(outputName, content))
        return Failed;
    ShowMessage(ResultFileSavedMessage);
    std::printf("%s\n", outputName.c_str());
    return Success;
}

}  // namespace cli
