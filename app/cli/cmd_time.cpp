// tessara-cli time: the age of an ancestral node of a stored diagram (rho and sigma, in
// mutations and in years), as the time-estimation form computes it for the same choice of nodes.
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "data/NumberFormat.h"
#include "data/TextFile.h"
#include "tools/TimeEstimateDiagram.h"
#include "tools/Zeitschaetzung.h"

extern const char* const cliSummary_time = "estimate the age of a cluster (rho, sigma) on a .dia or .fdi diagram";

namespace {

const char* const kUsage =
    "usage: tessara-cli time DIAGRAM --ancestor NAME --descendants A,B,... [--rate YEARS]\n"
    "                        [--network | --tree K]\n"
    "\n"
    "Reads an unformatted (.dia) or formatted (.fdi) network diagram and prints the age of the\n"
    "ancestral node over the shortest paths to the chosen descendant nodes, as the time-estimation\n"
    "form shows it:\n"
    "  Age in mutations (rho statistic): ...\n"
    "  Age in years: ... years\n"
    "  Standard deviation (sigma): ...\n"
    "  Standard deviation in years: ... years\n"
    "Nodes are named as in the diagram or as drawn; blanks in names may be left out (\"mv1\"\n"
    "for \"mv   1\").\n"
    "The descendants are taken in the order given, as if clicked in that order.\n"
    "\n"
    "  --ancestor NAME      the ancestral node\n"
    "  --descendants LIST   the descendant nodes, separated by commas\n"
    "  --rate YEARS         one mutation every YEARS years, 1 to 1000000 (default 20180)\n"
    "  --network            diagrams with MP results: use the MP network\n"
    "  --tree K             diagrams with MP results: use shortest tree K\n"
    "Without --network or --tree a diagram with MP results is used as the complete network.\n"
    "\n"
    "Diagrams built with the frequency>1 criterion or from star-contracted data are refused.\n"
    "Exit status: 0 estimated, 1 diagram refused or a node not found, 2 usage error.\n";

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ')
            out += c;
    return out;
}

// The label a node is drawn with: the first six non-blank characters of its display name.
std::string DrawnLabel(const TaxonType& t)
{
    return WithoutBlanks(t.DisplayName.empty() ? t.Name : t.DisplayName).substr(0, 6);
}

// The first shown node of that name: exact, then with blanks left out, then by its display
// name, then by the label it is drawn with.
// The shown node a name given on the command line means: its name in the diagram, with or
// without blanks, its shown name, the name the input gave its sequence, or the label drawn for
// it. 0 when none is; -1 when the first of these that fits more than one node fits several
// (six drawn characters of database identifiers, "EPI_IS", are shared by many nodes).
int FindShownNode(const TNetwork_Diagramm& d, const std::string& name)
{
    const std::string bare = WithoutBlanks(name);
    for (int pass = 0; pass < 5; ++pass) {
        int found = 0, matches = 0;
        for (int i = 1; i <= d.TaxonCount(); ++i) {
            const TaxonType& t = d.Taxon(i);
            if (!t.Active)
                continue;
            if ((pass == 0 && t.Name == name) || (pass == 1 && WithoutBlanks(t.Name) == bare) ||
                (pass == 2 && WithoutBlanks(t.DisplayName) == bare) || (pass == 3 && FullName(t) == name) ||
                (pass == 4 && DrawnLabel(t) == bare)) {
                found = found ? found : i;
                ++matches;
            }
        }
        // An exact name is the first node of that name, as the drawing form finds it.
        if (matches == 1 || (matches > 1 && pass < 3))
            return found;
        if (matches > 1)
            return -1;
    }
    return 0;
}

// Reports a name that finds no node or several; true when it found one.
bool Found(int node, const std::string& name, const std::string& input)
{
    if (node > 0)
        return true;
    if (node < 0)
        std::fprintf(stderr, "tessara-cli: \"%s\" names several nodes of \"%s\"; give the node's whole name\n",
                     name.c_str(), input.c_str());
    else
        std::fprintf(stderr, "tessara-cli: no node named \"%s\" is shown in \"%s\"\n", name.c_str(), input.c_str());
    return false;
}

}  // namespace

int cliCommand_time(int argc, char** argv)
{
    cli::Args args;
    int status = 0;
    if (!cli::Begin(argc, argv,
                    {{"--ancestor", true}, {"--descendants", true}, {"--rate", true}, {"--network", false},
                     {"--tree", true}},
                    kUsage, "diagram", args, status))
        return status;
    const std::string input = args.positional[0];
    const std::string lower = [&] {
        std::string s = input.size() >= 4 ? input.substr(input.size() - 4) : input;
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    if (lower != ".dia" && lower != ".fdi")
        return cli::Usage(kUsage, "cannot read \"" + input + "\": the diagram must end in .dia or .fdi");
    if (!args.values.count("--ancestor") || args.value("--ancestor").empty())
        return cli::Usage(kUsage, "--ancestor is missing");
    if (!args.values.count("--descendants") || args.value("--descendants").empty())
        return cli::Usage(kUsage, "--descendants is missing");
    int rate = DefaultMutationRate;
    if (args.values.count("--rate")) {
        const auto value = ParseInt(args.value("--rate"));
        if (!value || *value < 1 || *value > 1000000)
            return cli::Usage(kUsage, "--rate needs a whole number of years from 1 to 1000000");
        rate = *value;
    }
    if (args.has("--network") && args.has("--tree"))
        return cli::Usage(kUsage, "--network and --tree exclude each other");
    int tree = 0;
    if (args.values.count("--tree")) {
        const auto value = ParseInt(args.value("--tree"));
        if (!value || *value < 1)
            return cli::Usage(kUsage, "--tree needs a tree number from 1");
        tree = *value;
    }
    const std::vector<std::string> descendantNames = cli::SplitList(args.value("--descendants"));
    std::set<std::string> seen;
    for (const auto& name : descendantNames) {
        if (name.empty())
            return cli::Usage(kUsage, "--descendants holds an empty name");
        if (!seen.insert(WithoutBlanks(name)).second)
            return cli::Usage(kUsage, "the descendant \"" + name + "\" is named twice");
    }

    cli::InstallHandlers(args);
    if (!cli::InputExists(input))
        return cli::Failed;
    TNetwork_Diagramm diagram;
    DiagramDisplayOptions display = TimeEstimateDisplayOptions();
    if (OpenTimeEstimateDiagram(input, diagram, display) != TimeDiagramOpening::Opened)
        return cli::Failed;

    // The view of the form: with MP results the chosen network, else the diagram as stored.
    if (diagram.SteinerLength > 0) {
        if (args.has("--network")) {
            if (diagram.SteinerNetwork.empty()) {
                std::fprintf(stderr, "tessara-cli: \"%s\" holds no MP network\n", input.c_str());
                return cli::Failed;
            }
            diagram.ShowSteinerNetwork();
        } else if (tree > 0) {
            if (tree > static_cast<int>(diagram.SteinerTrees.size()) || tree > diagram.SteinerTreeCount) {
                std::fprintf(stderr, "tessara-cli: \"%s\" holds %d shortest tree(s), not tree %d\n", input.c_str(),
                             static_cast<int>(diagram.SteinerTrees.size()), tree);
                return cli::Failed;
            }
            diagram.ShowSteinerTree(tree);
        } else {
            ShowCompleteNetwork(diagram);
        }
    } else if (args.has("--network") || tree > 0) {
        std::fprintf(stderr, "tessara-cli: \"%s\" holds no MP results\n", input.c_str());
        return cli::Failed;
    }

    const int ancestor = FindShownNode(diagram, args.value("--ancestor"));
    if (!Found(ancestor, args.value("--ancestor"), input))
        return cli::Failed;
    std::vector<DescendantEntry> descendants;
    for (const auto& name : descendantNames) {
        DescendantEntry entry;
        entry.Node = FindShownNode(diagram, name);
        if (!Found(entry.Node, name, input))
            return cli::Failed;
        descendants.push_back(entry);
    }
    const TimeEstimate estimate = EstimateTime(diagram, ancestor, descendants);
    for (const auto& line : TimeEstimateLines(estimate, rate))
        std::printf("%s\n", line.c_str());
    return cli::Success;
}
