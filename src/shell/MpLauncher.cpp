#include "shell/MpLauncher.h"

#include "data/TextFile.h"
#include "data/UHelp.h"

// The run can be ended from the box itself; CTRL-ALT-DEL would log the user out or restart the
// machine on some desktops.
const char* const MpStartMessage =
    "This calculation can take several minutes. If the sub-program appears to have frozen, press \"Stop\" in the "
    "MP calculation options box to end it.";
const char* const MpErrorMessage = "Error within MP calculation.";
std::string MpSuccessMessage(const std::string& resultFile)
{
    return "MP calculation finished successfully. Result saved as " + resultFile +
           ". You may proceed to the Draw Network menu.";
}
const char* const MpHelpMessage =
    "Reduced median networks and median-joining networks of biological data generally contain numerous "
    "superfluous (non-parsimonious) links. The MP (maximum parsimony) calculation eliminates such links, often "
    "considerably simplifying the network. Note that the original network may already have missed the shortest "
    "trees in the biological data; in that case, the MP calculation would find the shortest trees in the network, "
    "but would inevitably miss the shortest trees for the data overall. The terms 'MP' and 'shortest' are used "
    "here loosely; technically, a shortest unweighted tree (i.e., all characters have the same weight) is a "
    "maximum parsimony tree, while a shortest weighted tree (i.e., with different characters having different, "
    "user-defined weights) is a steiner tree. The MP calculation employed here calculates the latter."
    "\r\r"
    "Literature: "
    "Duin CW, Volgenant A (1989) Reduction tests for the Steiner problem in graphs. Networks 19:549-567. "
    "Polzin T, Vahdati Daneshmand S (2001) Improved algorithms for the Steiner problem in networks. Discrete "
    "Applied Mathematics 112:263-300. "
    "Rehfeldt D, Koch T (2023) Implications, conflicts, and reductions for Steiner trees. Mathematical "
    "Programming 197:903-966.";

MpLogVerdict MpLogVerdictOf(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (line.compare(0, 8, "Warning:") == 0 || line.compare(0, 6, "Error:") == 0)
            return MpLogVerdict::Failure;
        if (line.compare(0, 13, "process time:") == 0)
            return MpLogVerdict::Success;
    }
    return MpLogVerdict::None;
}

MpLogVerdict ReadMpLogVerdict(const std::string& logFile)
{
    if (!FileExists(logFile))
        return MpLogVerdict::None;
    std::vector<std::string> lines;
    if (!ReadTextLines(logFile, lines))
        return MpLogVerdict::None;
    return MpLogVerdictOf(lines);
}
