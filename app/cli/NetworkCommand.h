#pragma once
// What tessara-cli msn and tcs share: reading the input as median joining reads it, the number
// options, and writing the network as a result file.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "calc/HaplotypeNetwork.h"
#include "calc/MJ_Input.h"
#include "cli/CliSupport.h"
#include "cli/VcfSelectionOptions.h"
#include "data/KeptAlignment.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "data/Vcf.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace cli {

// A FASTA alignment (or standard input) or a VCF may hold more distinct sequences than a data
// file: the data file written from it is read back whatever its size, up to the translation's
// own limit. A data file given as such keeps its limit and message.
inline size_t NetworkTaxonLimit(const std::string& inputName)
{
    return inputName == "-" || IsFastaFileName(inputName) || IsVcfFileName(inputName)
               ? MaxTaxaOfLargeAlignment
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

// The result file of a network command, settled before any work: -o or the input's name with
// ".out". False (with the exit status in `status`) on an unusable -o, an -o that names the input,
// or an existing file the user does not agree to replace.
inline bool ResultOutput(const Args& args, const char* usage, const std::string& inputName, std::string& outputName,
                         int& status)
{
    if (const std::string error = OutputOptionError(args, {"-o"}); !error.empty()) {
        status = Usage(usage, error);
        return false;
    }
    if (inputName == "-" && !args.has("-o")) {
        status = Usage(usage, "standard input (\"-\") is read only with -o, which also names its data file");
        return false;
    }
    outputName = args.value("-o", ResultFileNameFor(inputName));
    ForceExtension("out", outputName);
    if (!OutputsApart({{"", inputName}}, {{"-o", outputName}})) {
        status = UsageError;
        return false;
    }
    if (!MayReplace(outputName)) {
        status = Failed;
        return false;
    }
    return true;
}

// The files of a network command, settled before any work and in this order: the calls a VCF
// input is read with, the result file, then standard input translated into its data file
// (`inputName` then names that data file). `vcfSelection` holds the calls while the command
// reads its input.
struct NetworkCommandFiles {
    std::string inputName;
    std::string outputName;
    std::optional<VcfSelectionScope> vcfSelection;
    size_t taxonLimit = static_cast<size_t>(MaxTaxaRead);
    // A FASTA input (or standard input) as translated, for the calculation to take its data
    // from instead of reading the data file back (set when the command asks for it).
    std::unique_ptr<KeptAlignment> kept;
};

// False with the exit status in `status` when an option, the result file or the input refuses.
// With `largeInputs` a FASTA input (or standard input) may hold more taxa than a data file;
// with `keepAlignment` its translation is kept in `files.kept`.
inline bool SettleNetworkFiles(const Args& args, const char* usage, bool largeInputs, NetworkCommandFiles& files,
                               int& status, bool keepAlignment = false)
{
    if (keepAlignment)
        files.kept = std::make_unique<KeptAlignment>();
    files.inputName = args.positional[0];
    if (!SelectVcfCalls(args, usage, files.inputName, files.vcfSelection, status))
        return false;
    if (!ResultOutput(args, usage, files.inputName, files.outputName, status))
        return false;
    files.taxonLimit = largeInputs ? NetworkTaxonLimit(files.inputName) : static_cast<size_t>(MaxTaxaRead);
    return ReadStandardInput(args, false, usage, files.inputName, status, files.taxonLimit, files.kept.get());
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

// Writes the result file of a calculated network to `outputName`; prints its name. `rows`: the
// taxa's states when they are not in the data set's taxa.
inline int WriteNetwork(const std::string& outputName, const MJInput& input, const Trdf_DataSet& data,
                        const std::vector<NetworkLink>& links, int epsilon, const TaxonRows* rows = nullptr)
{
    if (links.empty()) {
        std::fprintf(stderr, "tessara-cli: the network has no links; nothing written\n");
        return Failed;
    }
    const ResultFileContent content = HaplotypeNetworkResultFile(data, links, epsilon, input.BinaryData,
                                                                 input.AminoData, AbsolutePath(input.DataFileName), rows);
    if (!WriteResultFile(outputName, content))
        return Failed;
    ShowMessage(ResultFileSavedMessage);
    std::printf("%s\n", outputName.c_str());
    return Success;
}

}  // namespace cli
