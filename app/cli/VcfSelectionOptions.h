#pragma once
// --region and --samples of the commands that read a data file: a VCF given to them is
// translated with only the chosen sites and samples, as `convert` translates it.
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "data/Vcf.h"

namespace cli {

// The two options added to a command's own.
inline std::vector<Option> WithVcfSelection(std::vector<Option> options)
{
    options.push_back({"--region", true});
    options.push_back({"--samples", true});
    return options;
}

// Starts the selection for the translation of `input` that follows. True to go on; otherwise
// `status` holds the usage error: a selection for a file that is not a VCF, or an empty value.
// Whether the selection selects anything the reading of the file tells (exit 1 with the reason).
inline bool SelectVcfCalls(const Args& args, const char* usage, const std::string& input,
                           std::optional<VcfSelectionScope>& scope, int& status)
{
    if (!args.has("--region") && !args.has("--samples"))
        return true;
    if (!IsVcfFileName(input)) {
        status = Usage(usage, "--region and --samples choose among the calls of a VCF");
        return false;
    }
    if ((args.has("--region") && args.value("--region").empty()) ||
        (args.has("--samples") && args.value("--samples").empty())) {
        status = Usage(usage, "--region and --samples need a value");
        return false;
    }
    scope.emplace(VcfSelection{args.value("--region"), args.value("--samples")});
    return true;
}

}  // namespace cli
