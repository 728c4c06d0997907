// The network out to graph tools: GraphML and GML files read back by networkx carry the shown
// nodes and links of the diagram with their names, frequencies, traits and mutations, typed as
// the tools expect.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "common/TestSupport.h"
#include "data/TextFile.h"
#include "diagram/DiagramBuilder.h"
#include "diagram/Dia_File.h"
#include "diagram/GraphExport.h"
#include "diagram/GraphReadBack.h"
#include "diagram/Traits.h"
#include "platform/Platform.h"
#include "platform/RunState.h"

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::string trimmed(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// What networkx makes of the median-vector flag and the torso flag: GraphML has booleans,
// GML has none.
std::string flag(const std::string& file, bool value)
{
    return LowerCaseExtension(file) == "gml" ? (value ? "1" : "0") : (value ? "True" : "False");
}

std::string value(const ReadAttributes& a, const std::string& key)
{
    const auto found = a.find(key);
    return found == a.end() ? "<none>" : found->second.text;
}

std::string type(const ReadAttributes& a, const std::string& key)
{
    const auto found = a.find(key);
    return found == a.end() ? "<none>" : found->second.type;
}

// A small network with everything the export has to get right: a name that needs escaping,
// whole names in Latin-1 and UTF-8, merged sequences, information, traits, a median vector, an
// equivalent taxon (left active, as an edited diagram may have it) and a node that is not shown.
TNetwork_Diagramm escapingNetwork()
{
    TNetwork_Diagramm d;
    d.Taxa = {MakeNode("A", 10, 20, 3), MakeNode("B", 30.5, -4, 2), MakeNode("C", 50, 60, 2),
              MakeNode("mv1", 70, 80, 0), MakeNode("E", 90, 100, 1), MakeNode("H", 1, 1, 1)};
    d.Taxon(1).DisplayName = "  A&B <\"x\"> ";
    d.Taxon(1).FullNames = {"Zo\xEB one", "second name"};  // Latin-1 e with diaeresis
    d.Taxon(1).Info[0] = {"Phenotype", ""};
    d.Taxon(1).Info[1] = {"Geography", "C\xC3\xB4te d'Ivoire"};  // UTF-8 o with circumflex
    d.Taxon(6).Active = false;
    d.EquivalentTaxa = {{"C", "E"}};
    d.Links = {MakeLink("A", "mv1", {"12", "45A"}, true), MakeLink("B", "mv1", {"7"}), MakeLink("C", "mv1", {"3"}),
               MakeLink("C", "H", {"9"}), MakeLink("E", "C", {})};
    d.DiagramCenterX = 100;
    d.DiagramCenterY = 100;
    d.ImageCenterX = 400;
    d.ImageCenterY = 250;
    TraitTable table;
    EXPECT_EQ(ParseTraits("name,Europe,Asia Minor\nB,1,1\nC,2,0\n", table), "");
    ApplyTraits(d, table);
    return d;
}

}  // namespace

TEST(GraphExport, BothFormatsReadBackWithNamesTraitsMutationsAndEscaping)
{
    platform::Recorder recorder;
    const TNetwork_Diagramm d = escapingNetwork();
    TempDir dir;
    for (const char* name : {"net.graphml", "net.gml"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        NetworkGraphFormat format;
        ASSERT_TRUE(NetworkGraphFormatFor(file, format));
        ASSERT_TRUE(ExportNetworkGraph(d, file, format, DiagramDisplayOptions()));
        const std::string bytes = ReadFileBytes(file);
        for (const char c : bytes)
            ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << "characters beyond ASCII are references";

        const ReadGraph g = ReadGraphWithNetworkx(file);
        ASSERT_TRUE(g.read) << g.error;
        // Not the equivalent taxon, not the hidden node, nor the links that reach them.
        EXPECT_EQ(g.nodeCount, 4);
        EXPECT_EQ(g.edgeCount, 3);
        std::set<std::string> labels;
        for (const auto& [label, attributes] : g.nodes)
            labels.insert(label);
        EXPECT_EQ(labels, (std::set<std::string>{"A&B <\"x\">", "B", "C", "mv1"}));

        const ReadAttributes& a = g.nodes.at("A&B <\"x\">");
        EXPECT_EQ(value(a, "name"), "A&B <\"x\">");
        EXPECT_EQ(value(a, "fullName"), "Zo\xC3\xAB one");
        EXPECT_EQ(value(a, "fullNames"), "Zo\xC3\xAB one; second name");
        EXPECT_EQ(value(a, "infoGeography"), "C\xC3\xB4te d'Ivoire");
        EXPECT_EQ(value(a, "infoPhenotype"), "<none>");  // no value
        EXPECT_EQ(value(a, "frequency"), "3");
        EXPECT_EQ(type(a, "frequency"), "int");
        EXPECT_EQ(value(a, "medianVector"), flag(file, false));
        EXPECT_EQ(type(a, "X"), "float");
        EXPECT_DOUBLE_EQ(std::stod(value(a, "X")), 10);
        EXPECT_DOUBLE_EQ(std::stod(value(g.nodes.at("B"), "Y")), -4);
        // Where the picture shows the node.
        const std::string pictureX = format == NetworkGraphFormat::Gml ? "graphics.x" : "x";
        EXPECT_DOUBLE_EQ(std::stod(value(g.nodes.at("B"), pictureX)), 330.5);
        // Traits: the group with a blank, and the individuals without a trait.
        EXPECT_EQ(value(a, "traitNoTrait"), "3");
        EXPECT_EQ(value(a, "traitEurope"), "0");
        EXPECT_EQ(type(a, "traitEurope"), "int");
        EXPECT_EQ(value(g.nodes.at("B"), "traitEurope"), "1");
        EXPECT_EQ(value(g.nodes.at("B"), "traitAsiaMinor"), "1");
        EXPECT_EQ(value(g.nodes.at("C"), "traitEurope"), "2");
        EXPECT_EQ(value(g.nodes.at("B"), "fullNames"), "<none>");  // one sequence
        EXPECT_EQ(value(g.nodes.at("C"), "fullNames"), "C; E");   // and its equivalent taxon
        EXPECT_EQ(value(g.nodes.at("mv1"), "medianVector"), flag(file, true));
        EXPECT_EQ(value(g.nodes.at("mv1"), "traitNoTrait"), "0");

        const ReadGraph::Edge* torso = g.edge("A&B <\"x\">", "mv1");
        ASSERT_NE(torso, nullptr);
        EXPECT_EQ(value(torso->attributes, "mutations"), "2");
        EXPECT_EQ(type(torso->attributes, "mutations"), "int");
        EXPECT_EQ(value(torso->attributes, "positions"), "12,45A");
        EXPECT_EQ(value(torso->attributes, "torso"), flag(file, true));
        ASSERT_NE(g.edge("B", "mv1"), nullptr);
        EXPECT_EQ(value(g.edge("B", "mv1")->attributes, "torso"), flag(file, false));
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(GraphExport, FullNamesOptionLabelsNodesByTheirWholeNamesAndKeepsLabelsUnique)
{
    TNetwork_Diagramm d = escapingNetwork();
    d.Taxon(2).FullNames = {"same"};
    d.Taxon(3).FullNames = {"same"};  // an input that named two sequences alike
    DiagramDisplayOptions options;
    options.fullNames = true;
    TempDir dir;
    // networkx keys GML nodes by label and refuses a label twice.
    const std::string file = dir.file("net.gml");
    ASSERT_TRUE(ExportNetworkGraph(d, file, NetworkGraphFormat::Gml, options));
    const ReadGraph g = ReadGraphWithNetworkx(file);
    ASSERT_TRUE(g.read) << g.error;
    ASSERT_EQ(g.nodes.count("Zo\xC3\xAB one"), 1u);
    EXPECT_EQ(value(g.nodes.at("Zo\xC3\xAB one"), "name"), "A&B <\"x\">");
    EXPECT_EQ(g.nodes.count("same"), 1u);
    EXPECT_EQ(g.nodes.count("same (2)"), 1u);
}

TEST(GraphExport, WriteThatCannotBeDoneLeavesNothingAndSaysWhy)
{
    platform::Recorder recorder;
    TempDir dir;
    const std::string file = dir.file("missing folder/net.graphml");
    EXPECT_FALSE(ExportNetworkGraph(escapingNetwork(), file, NetworkGraphFormat::GraphML, DiagramDisplayOptions()));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].find("The file " + file + " cannot be written: "), std::string::npos);
    EXPECT_NE(recorder.messages[0].find("No such file or directory"), std::string::npos) << recorder.messages[0];
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

namespace {

// tessara-cli mj on a copy of a shared file; returns the result file.
std::string medianJoining(TempDir& dir, const std::string& shared)
{
    const std::string input = dir.file(std::filesystem::path(shared).filename().string());
    WriteFileBytes(input, ReadFileBytes(DataPath(shared)));
    const std::string out = dir.file("net.out");
    const CommandResult r = RunCommand(quoted(CliPath()) + " mj " + quoted(input) + " -o " + quoted(out));
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
}

CommandResult draw(const std::string& arguments) { return RunCommand(quoted(CliPath()) + " draw " + arguments); }

}  // namespace

TEST(GraphExport, DrawCommandExportsTheLaidOutRealNetworkInBothFormats)
{
    TempDir dir;
    const std::string out = medianJoining(dir, "real/woodmouse_cytb.rdf");
    platform::Recorder recorder;
    TNetwork_Diagramm d;
    d.LoadResultFile(out);
    ASSERT_GT(d.LinkCount(), 0);
    std::map<std::string, const TaxonType*> byName;
    std::set<std::string> equivalents;
    for (const auto& e : d.EquivalentTaxa)
        equivalents.insert(e.Equivalent);
    for (const auto& t : d.Taxa)
        if (!equivalents.count(t.Name))
            byName[trimmed(t.DisplayName)] = &t;

    for (const char* name : {"net.graphml", "net.gml"}) {
        SCOPED_TRACE(name);
        const std::string file = dir.file(name);
        const CommandResult r = draw(quoted(out) + " -o " + quoted(file) + " --size 777x553");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, file + "\n");
        const ReadGraph g = ReadGraphWithNetworkx(file);
        ASSERT_TRUE(g.read) << g.error;
        EXPECT_EQ(static_cast<size_t>(g.nodeCount), byName.size());
        EXPECT_EQ(g.edgeCount, d.LinkCount());
        const std::string px = LowerCaseExtension(file) == "gml" ? "graphics.x" : "x";
        const std::string py = LowerCaseExtension(file) == "gml" ? "graphics.y" : "y";
        for (const auto& [label, a] : g.nodes) {
            ASSERT_TRUE(byName.count(label)) << label;
            const TaxonType& t = *byName.at(label);
            EXPECT_EQ(value(a, "frequency"), std::to_string(t.Frequency)) << label;
            EXPECT_EQ(value(a, "medianVector"), flag(file, TNetwork_Diagramm::IsMedianVectorName(t.Name))) << label;
            // Laid out into the picture of 777 x 553 pixels; the layout's coordinates differ
            // from the picture's by the shift of the view alone.
            const double x = std::stod(value(a, px)), y = std::stod(value(a, py));
            EXPECT_TRUE(x >= 0 && x <= 777 && y >= 0 && y <= 553) << label << " at " << x << "," << y;
            const double shift = x - std::stod(value(a, "X"));
            EXPECT_NEAR(shift, std::round(shift), 1e-9) << label;
        }
        for (const LinkType& l : d.Links) {
            const ReadGraph::Edge* e = g.edge(trimmed(d.DisplayName(l.Taxon1)), trimmed(d.DisplayName(l.Taxon2)));
            ASSERT_NE(e, nullptr) << l.Taxon1 << " - " << l.Taxon2;
            std::string positions;
            for (const MutationType& m : l.Mutations)
                positions += (positions.empty() ? "" : ",") + m.Label;
            EXPECT_EQ(value(e->attributes, "mutations"), std::to_string(l.MutationCount()));
            EXPECT_EQ(value(e->attributes, "positions"), positions);
            EXPECT_EQ(value(e->attributes, "torso"), flag(file, l.InTorso));
        }
    }

    // An existing file is kept without --yes.
    const std::string before = ReadFileBytes(dir.file("net.gml"));
    EXPECT_EQ(draw(quoted(out) + " -o " + quoted(dir.file("net.gml")) + " --names").status, 1);
    EXPECT_EQ(ReadFileBytes(dir.file("net.gml")), before);
}

TEST(GraphExport, TraitsAndWholeNamesOfMetadataReachTheGraph)
{
    TempDir dir;
    const std::string out = medianJoining(dir, "modern/gisaid60.fasta");
    // The metadata table: the country of each sequence, by its whole database name.
    std::map<std::string, std::string> country;
    std::vector<std::string> rows;
    ASSERT_TRUE(ReadTextLines(DataPath("modern/gisaid60.csv"), rows));
    for (size_t r = 1; r < rows.size(); ++r)
        country[rows[r].substr(0, rows[r].rfind(','))] = rows[r].substr(rows[r].rfind(',') + 1);
    const std::set<std::string> groups = {"Denmark", "England", "Germany", "Scotland", "Wales"};

    platform::Recorder recorder;
    TNetwork_Diagramm d;
    d.LoadResultFile(out);
    std::map<std::string, const TaxonType*> byFullName;
    for (const auto& t : d.Taxa)
        byFullName[trimmed(FullName(t))] = &t;
    // The whole names of the sequences a node stands for: its own and its equivalent taxa's.
    auto sequencesOf = [&](const TaxonType& t) {
        std::vector<std::string> names = t.FullNames;
        for (const auto& e : d.EquivalentTaxa)
            if (e.Taxon == t.Name)
                for (const std::string& n : d.Taxon(d.FindTaxon(e.Equivalent)).FullNames)
                    names.push_back(n);
        return names;
    };

    const std::string file = dir.file("net.graphml");
    const CommandResult r =
        draw(quoted(out) + " --traits " + quoted(DataPath("modern/gisaid60.csv")) + " --full-names -o " + quoted(file));
    ASSERT_EQ(r.status, 0) << r.err;
    const ReadGraph g = ReadGraphWithNetworkx(file);
    ASSERT_TRUE(g.read) << g.error;
    int sequences = 0, merged = 0;
    for (const auto& [label, a] : g.nodes) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(byFullName.count(label)) << "labelled by the whole name";
        const TaxonType& t = *byFullName.at(label);
        EXPECT_EQ(value(a, "fullName"), label);
        EXPECT_EQ(value(a, "name"), trimmed(t.DisplayName));
        const std::vector<std::string> names = sequencesOf(t);
        std::map<std::string, int> expected;
        for (const std::string& n : names)
            ++expected[country.at(n)];
        std::string all;
        for (const std::string& n : names)
            all += (all.empty() ? "" : "; ") + n;
        EXPECT_EQ(value(a, "fullNames"), names.size() > 1 ? all : "<none>");
        merged += names.size() > 1;
        sequences += static_cast<int>(names.size());
        int total = 0;
        for (const std::string& group : groups) {
            EXPECT_EQ(value(a, "trait" + group), std::to_string(expected[group])) << group;
            total += expected[group];
        }
        if (!TNetwork_Diagramm::IsMedianVectorName(t.Name)) {
            EXPECT_EQ(value(a, "frequency"), std::to_string(total));
        }
    }
    EXPECT_EQ(sequences, 60);
    EXPECT_GT(merged, 0) << "identical sequences share a node";
    EXPECT_EQ(static_cast<size_t>(g.nodeCount), g.nodes.size());

    // A formatted diagram keeps the scheme but not the slices' groups: the groups are found
    // again by their colours, and the counts are the same.
    const std::string fdi = dir.file("net.fdi"), again = dir.file("again.graphml");
    ASSERT_EQ(draw(quoted(out) + " --traits " + quoted(DataPath("modern/gisaid60.csv")) + " -o " + quoted(fdi)).status, 0);
    ASSERT_EQ(draw(quoted(fdi) + " -o " + quoted(again)).status, 0);
    const ReadGraph h = ReadGraphWithNetworkx(again);
    ASSERT_TRUE(h.read) << h.error;
    ASSERT_EQ(h.nodeCount, g.nodeCount);
    for (const auto& [label, a] : g.nodes)
        for (const std::string& group : groups) {
            const auto found = h.nodes.find(value(a, "name"));
            ASSERT_NE(found, h.nodes.end()) << label;
            EXPECT_EQ(value(found->second, "trait" + group), value(a, "trait" + group)) << label << " " << group;
        }
}
