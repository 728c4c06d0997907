#pragma once
// The network diagram: what a drawn phylogenetic network is (nodes with positions and
// styles, links with their mutations, bend points of torso links, equivalent taxa, colour
// schemes, Steiner trees), how it is read from result, MP, unformatted and formatted diagram
// files, written as a formatted diagram, and painted on a Canvas.
//
// Elements are addressed by 1-based positions in every operation (Taxon(i), Link(i), the
// Steiner link lists, hit-test results); the vectors themselves are ordinary 0-based
// containers, so element i lives at index i - 1. Links, help-point links and equivalent pairs
// refer to nodes by the exact, case-sensitive text of the node's Name; the model keeps no
// node indices.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Canvas;
class TextLineReader;

// A 32-bit Windows colour value: red in the low byte, blue in the third byte.
using TColor = int32_t;
constexpr TColor ColorBlack = 0x000000;
constexpr TColor ColorWhite = 0xFFFFFF;
constexpr TColor ColorRed = 0x0000FF;
constexpr TColor ColorYellow = 0x00FFFF;
constexpr TColor ColorBlue = 0xFF0000;
constexpr TColor ColorGrey = 0x808080;

// Font-style bits of node names and mutation labels.
constexpr uint8_t FontBold = 1;
constexpr uint8_t FontItalic = 2;
constexpr uint8_t FontUnderline = 4;
constexpr uint8_t FontStrikeOut = 8;

// Pen-style codes: 0 solid, 1 dashed, 2 dotted, 3 dash-dot, 4 dash-dot-dot, 5 clear.
constexpr uint8_t PenSolid = 0;
constexpr uint8_t PenClear = 5;
// Brush-style codes: 0 solid, 1 clear, 2 horizontal, 3 vertical, 4 forward diagonal,
// 5 backward diagonal, 6 cross, 7 diagonal cross.
constexpr uint8_t BrushSolid = 0;
constexpr uint8_t BrushClear = 1;

// Capacities that are visible in files and displays.
constexpr size_t InfoLabelCapacity = 20;
constexpr size_t InfoValueCapacity = 50;
constexpr int MaxMutationsPerLink = 200;

// 1-based positions in Links.
using SubTree = std::vector<int32_t>;
// Names of nodes (one side of a link selected for rotation).
using SplitType = std::vector<std::string>;

// One slice of a node's pie chart.
struct Pie {
    std::string Label;       // carried with the slice; no reader fills it, no file stores it
    TColor Color = 0;        // fill and outline of the slice
    int32_t Frequency = 0;   // the slice's share, in individuals
    uint8_t Pattern = 0;     // brush-style code
};
using PieType = std::vector<Pie>;

// One further-information entry of a node ("Geography", "Haplogroup", ...).
struct InfoEntry {
    std::string Label;  // at most 20 characters
    std::string Value;  // at most 50 characters; empty = no such information
};

// A rectangle in diagram coordinates (reals).
struct DiagramRect {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Whether the segment from (ax, ay) to (bx, by) passes through `r` (Liang-Barsky clipping).
bool SegmentMeetsRect(double ax, double ay, double bx, double by, const DiagramRect& r);

struct TaxonType {
    std::string Name;         // identifier in the result file; "mv..." marks a median vector
    std::string DisplayName;  // the name shown in the drawing
    // The names its sequences had in the file the data file was translated from (several when
    // identical sequences were merged into one taxon); empty when the data file kept them.
    std::vector<std::string> FullNames;
    // Entries 1..6 at indices 0..5: 1 phenotype/ethnic group, 2 geography/region,
    // 3 haplogroup/lineage, 4..6 free groups.
    std::array<InfoEntry, 6> Info;
    int32_t NameHeight = 0;   // font size of the drawn name, points
    uint8_t NameStyle = 0;    // font-style bits
    TColor NameColor = 0;
    DiagramRect NameRect;     // where the name was last drawn (for hit testing)
    double X = 0, Y = 0;      // centre, diagram coordinates
    int32_t Frequency = 0;    // individuals shown (own frequency plus equivalent taxa)
    int32_t OrigFrequency = 0;
    PieType Pies;
    int32_t LineWidth = 0;    // outline
    TColor LineColor = 0;
    uint8_t LineStyle = 0;
    bool Active = false;      // drawn and counted as shown
    // Hand edits of the figure. A node the user moved stays where it is when the tidy layout
    // runs again (the layout arranges the others around it). A name the user dragged keeps its
    // place beside the node: the top left corner of its text, relative to the node's centre.
    bool Pinned = false;
    bool NamePlaced = false;
    double NameOffsetX = 0, NameOffsetY = 0;
};

struct MutationType {
    std::string Position;  // at most 8 characters, as written in the result file
    std::string Label;     // the text shown
    int32_t Height = 0;    // font size of the label, points
    uint8_t Style = 0;     // font-style bits
    TColor Color = 0;
    DiagramRect LabelRect;  // where the label was last drawn (for hit testing)
    // A label the user dragged: the top left corner of its text relative to its point on the
    // link (its own, or the link's middle for a count label, which is the first mutation's).
    bool LabelPlaced = false;
    double LabelOffsetX = 0, LabelOffsetY = 0;
    // As last drawn: whether the label was a text (not a tick) and its point on the link.
    bool LabelIsText = false;
    double AnchorX = 0, AnchorY = 0;
};

struct LinkType {
    std::string Taxon1, Taxon2;  // Names of the end nodes
    bool InTorso = false;
    uint8_t TorsoPart = 0;       // 0 outside the torso, 1..99 torso part, 100 gate link
    std::vector<MutationType> Mutations;
    TColor Color = 0;
    uint8_t Style = 0;           // pen-style code
    int32_t Width = 0;
    bool Active = false;

    int32_t MutationCount() const { return static_cast<int32_t>(Mutations.size()); }
    // 1-based.
    MutationType& Mutation(int j) { return Mutations[static_cast<size_t>(j - 1)]; }
    const MutationType& Mutation(int j) const { return Mutations[static_cast<size_t>(j - 1)]; }
};

struct HelpPoint {
    double X = 0, Y = 0;
};

// The bend points of one torso link, ordered from Taxon1 towards Taxon2.
struct HelpPointLinkType {
    std::string Taxon1, Taxon2;
    std::vector<HelpPoint> Points;

    int32_t Count() const { return static_cast<int32_t>(Points.size()); }
};

// Taxon is drawn; Equivalent stays in Taxa, is never shown, and its frequency is added to Taxon.
struct EquiTaxonType {
    std::string Taxon;
    std::string Equivalent;
};

// A colour scheme for pie charts: one colour per distinct value of a further-information label.
struct SchemeType {
    std::string Name;  // the information label it colours, e.g. "Geography"
    bool Active = false;
    std::vector<TColor> Colors;
    std::vector<std::string> Labels;
};

// The display options of the drawing form, as Draw takes them and the formatted diagram
// stores them.
// The sizes of a picture for print: its physical width and, at that width, the text sizes in
// points and the strokes in points. A picture of W pixels printed `widthMm` wide has
// PixelsPerPoint(W) pixels to a point; names of 7 pt are then 7 * that many pixels high.
struct PrintUnits {
    double widthMm = 174;  // a journal's two-column width
    double namePoints = 7;
    double mutationPoints = 6;
    double legendPoints = 8;
    double linkPoints = 0.75;       // links at least this wide
    double tickPoints = 0.5;        // hatch marks at least this wide
    double tickLengthPoints = 3;    // and this long
    double PixelsPerPoint(int widthPixels) const
    {
        return widthMm > 0 ? widthPixels / (widthMm / 25.4 * 72) : 1;
    }
    // Names of `points`; the mutation labels and the legend keep their proportion to the names
    // (6 and 8 to 7).
    void SetNamePoints(double points)
    {
        const PrintUnits standard;
        mutationPoints = standard.mutationPoints * points / standard.namePoints;
        legendPoints = standard.legendPoints * points / standard.namePoints;
        namePoints = points;
    }
    bool operator==(const PrintUnits&) const = default;
};
constexpr double MinPrintWidthMm = 20, MaxPrintWidthMm = 2000;
constexpr double MinPrintPoints = 2, MaxPrintPoints = 72;

struct DiagramDisplayOptions {
    int minRadius = 8;
    int maxRadius = 50;
    int medianRadius = 6;
    bool proportional = false;
    bool showCharacters = false;
    bool showMedians = true;
    bool onlyTorso = false;
    bool showNames = false;

    // How mutations are shown on a link when showCharacters is set: their positions (the
    // drawing form's way), the number of them in brackets, or one short hatch mark each.
    // Links of more than countMutationsAbove mutations show the count in any mode but
    // Positions with countMutationsAbove 0.
    enum class Mutations : uint8_t { Positions, Count, Ticks };
    Mutations mutationDisplay = Mutations::Positions;
    int countMutationsAbove = 0;  // 0: never
    // Names go to the side of their node where they cover no other node or name (left first)
    // instead of always to the left; the count labels likewise to the freer side of the link.
    bool placeLabelsFreely = false;
    // Names are drawn whole, as the input named the sequences (FullName), instead of the
    // first six characters of the data file's name.
    bool fullNames = false;
    // Names are drawn as the data file holds them (up to 15 characters, "EPI_ISL_741398") instead
    // of their first six characters, which database identifiers share ("EPI_IS").
    bool wholeNames = false;
    // With placeLabelsFreely: a label whose every place would cover a node, another label or
    // the picture's edge is left out (LabelsLeftOut counts them) instead of drawn over them.
    bool dropCoveredLabels = false;
    // Links of more mutations are drawn shortened (the tidy layout caps their length): a break
    // mark across their middle and their count. 0: none.
    int breakLinksAbove = 0;
    // A frame around the picture (the drawing form's image has one; a figure has none).
    bool frame = true;
    // Median vectors as small filled black dots, as published networks draw them; with
    // medianNames false their "mv" names are not drawn.
    bool medianDots = false;
    bool medianNames = true;
    // Hatch marks of the mutations: length and width in pixels (0: as high as a label, as wide
    // as the link).
    double tickLength = 0;
    int tickWidth = 0;
    // With printUnits, a readable picture takes its text and stroke sizes from `print` at the
    // picture's width (PrintDisplayOptions and ApplyPrintUnits in LayoutSession.h).
    bool printUnits = false;
    PrintUnits print;
    // With placeLabelsFreely: a rectangle of the picture (pixels) that names and mutation labels
    // keep clear of, as of a node: the legend's box. None when empty.
    DiagramRect keepClear;
};

// The figure as the user made it, beyond the styles of its elements: whether it is the
// readable (tidy) view, where the legend stands and what it says, and the palette chosen for
// the trait groups. Kept in the formatted diagram, so that a reopened figure is the same.
struct DiagramFigure {
    bool tidied = false;      // painted as the readable picture
    int breakLinksAbove = 0;  // the tidy layout's cap on drawn link lengths (0: none)
    bool legendPlaced = false;  // the user put the legend here (else it goes to a free corner)
    int legendLeft = 0, legendTop = 0;  // picture pixels
    std::string legendTitle;  // empty: no title line
    int legendFontSize = 0;   // points; 0: the legend's own size
    std::string palette;      // the named palette the trait groups were coloured from ("" none)
    std::string traitColumn;  // the metadata column the trait groups are values of ("" none)
    // Nodes coloured by sampling date: the first and last date of the ramp (decimal years) and
    // the ramp (DateRamp.h; "" viridis).
    bool dateSpanKnown = false;
    double dateFirst = 0, dateLast = 0;
    std::string dateRamp;
    int width = 0, height = 0;  // the picture it was made on, pixels (0: not known)
    // The page it is printed on: its physical width (also of the PDF, SVG and PNG written of it)
    // and type sizes; and, in the readable view, whether median vectors are named and the
    // picture framed.
    PrintUnits print;
    bool medianNames = false;
    bool frame = false;
    // The readable view's legend (trait colours and node sizes) and how its links show their
    // mutations, where the user chose them (`draw --no-legend`, `--mutations MODE`); otherwise
    // the view decides (positions, counts on long links, ticks on networks of many links).
    bool legendShown = true;
    enum class MutationChoice : uint8_t { Auto, Positions, Count, Ticks };
    MutationChoice mutations = MutationChoice::Auto;

    bool operator==(const DiagramFigure&) const = default;
};

// A mutation choice by its name in files and on the command line: "positions" (every position
// on every link), "count" (their number in brackets), "ticks" (one hatch mark each; long links
// their count); none for any other text.
const char* MutationChoiceName(DiagramFigure::MutationChoice choice);
std::optional<DiagramFigure::MutationChoice> MutationChoiceNamed(const std::string& name);
// The display of a chosen mode (Auto leaves `o` as it is).
void ApplyMutationChoice(DiagramFigure::MutationChoice choice, DiagramDisplayOptions& o);

// What lies under a pixel; positions are 1-based, 0 when nothing was hit.
struct HitTestResult {
    int mutation = 0;  // mutation position within the link (mutation-label hits)
    int element = 0;   // node or link position
    bool mutationHit = false;
    bool nameHit = false;
    bool nodeHit = false;
    bool linkHit = false;
};

class TNetwork_Diagramm {
public:
    std::vector<SubTree> SteinerTrees;
    SubTree SteinerNetwork;
    std::vector<TaxonType> Taxa;
    std::vector<LinkType> Links;
    std::vector<SchemeType> Schemes;
    std::vector<HelpPointLinkType> HelpPointLinks;
    std::vector<EquiTaxonType> EquivalentTaxa;
    bool SpecialFileType = false;  // frequency>1 criterion or star contraction
    int32_t LongEdges = 0;         // links whose mutation list was cut at 200
    int32_t SteinerTreeCount = 0;
    int32_t SteinerLength = 0;
    int32_t DiagramCenterX = 0, DiagramCenterY = 0;
    int32_t ImageCenterX = 0, ImageCenterY = 0;
    int32_t TotalTaxa = 0;         // individuals (non-median nodes as read)
    int32_t TotalHaplotypes = 0;   // distinct haplotypes (non-median nodes minus equivalents)
    DiagramFigure Figure;
    // The labels the last Draw painted (names and mutation labels, not tick marks), with the
    // node a name belongs to or the link a mutation label belongs to (0 for the other), and the
    // labels it left out for want of room (DiagramDisplayOptions::dropCoveredLabels).
    struct DrawnLabel {
        DiagramRect Rect;
        int Node = 0;
        int Link = 0;
    };
    std::vector<DrawnLabel> DrawnLabels;
    int32_t LabelsLeftOut = 0;
    // What those labels were: the names, and for mutation labels the link and its positions
    // ("GQ243757-mv3: 85 454 1137"), so that a message can say which.
    std::vector<std::string> LeftOutLabels;
    // The data file a result file names in its first line ("Results of file ... with ..."),
    // where the original names of its taxa are found; empty for other files.
    std::string DataFileName;

    // The counts are the lengths of the arrays.
    int32_t TaxonCount() const { return static_cast<int32_t>(Taxa.size()); }
    int32_t LinkCount() const { return static_cast<int32_t>(Links.size()); }
    int32_t HelpPointLinkCount() const { return static_cast<int32_t>(HelpPointLinks.size()); }
    int32_t EquivalentTaxonCount() const { return static_cast<int32_t>(EquivalentTaxa.size()); }

    // 1-based element access.
    TaxonType& Taxon(int i) { return Taxa[static_cast<size_t>(i - 1)]; }
    const TaxonType& Taxon(int i) const { return Taxa[static_cast<size_t>(i - 1)]; }
    LinkType& Link(int i) { return Links[static_cast<size_t>(i - 1)]; }
    const LinkType& Link(int i) const { return Links[static_cast<size_t>(i - 1)]; }

    // Position (1-based) of the first node with this Name; 0 when there is none.
    int FindTaxon(const std::string& name) const;
    static bool IsMedianVectorName(const std::string& name) { return name.compare(0, 2, "mv") == 0; }
    bool IsMedianVector(int i) const { return IsMedianVectorName(Taxon(i).Name); }

    // --- lifetime and state ---
    void Clear();
    void ShowSteinerNetwork();
    void ShowSteinerTree(int tree);
    void Zoom(int imageWidth, int imageHeight, double factor);
    std::string DisplayName(const std::string& name) const;
    bool IsSingleColoured(int i) const;

    // --- style setters: one element (both class flags false) or whole classes ---
    void SetLinkColor(int link, bool outside, bool torso, TColor color);
    void SetLinkStyle(int link, bool outside, bool torso, uint8_t style);
    void SetLinkWidth(int link, bool outside, bool torso, int32_t width);
    void SetNameColor(int node, bool medians, bool taxa, TColor color);
    void SetNameHeight(int node, bool medians, bool taxa, int32_t size);
    void SetNameStyle(int node, bool medians, bool taxa, uint8_t style);
    void SetNodeLineWidth(int node, bool medians, bool taxa, int32_t width);
    void SetNodeLineColor(int node, bool medians, bool taxa, TColor color);
    void SetNodeLineStyle(int node, bool medians, bool taxa, uint8_t style);
    void SetPieColor(int node, int slice, bool medians, bool taxa, TColor color);
    void SetPiePattern(int node, int slice, bool medians, bool taxa, uint8_t pattern);
    void SetPieFrequencies(int node, bool medians, bool taxa, const std::vector<int32_t>& weights);
    void SetAllMutationHeights(int32_t size);
    void SetAllMutationColors(TColor color);
    void SetMutationHeight(int link, int mutation, bool wholeLink, bool allLinks, int32_t size);
    void SetMutationStyle(int link, int mutation, bool wholeLink, bool allLinks, uint8_t style);
    void SetMutationColor(int link, int mutation, bool wholeLink, bool allLinks, TColor color);
    void ApplyDefaultStyles();

    // --- readers ---
    // Network result file (.out). Success is judged by the caller (TaxonCount, LinkCount > 0).
    void LoadResultFile(const std::string& fileName);
    // The line reader shared by the result file and the MP file's network section: reads
    // until end of file or a line beginning with "End", then completes the network (labels,
    // totals, equivalent taxa, one pie slice per node, the long-link warning).
    // False (after "Unknown error: ..." was shown and the model cleared) when the reading failed.
    // `wholeFile`: the lines are a whole result file (which ends with a line end), not the
    // network section of an MP file.
    bool ReadResultLines(TextLineReader& reader, bool wholeFile);
    // Unformatted diagram (.dia).
    bool LoadFromFile(const std::string& fileName);
    // MP result file (.sto).
    void LoadSteinerFile(const std::string& fileName);

    // --- formatted diagram (.fdi) ---
    bool SaveFormatted(const std::string& fileName, const DiagramDisplayOptions& options) const;
    bool LoadFormatted(const std::string& fileName, DiagramDisplayOptions& options);

    // --- rendering ---
    void Draw(Canvas& canvas, int width, int height, bool onlyTorso, int minRadius, int maxRadius,
              int medianRadius, bool showMedians, bool showCharacters, bool showNames, bool proportional);
    void Draw(Canvas& canvas, int width, int height, const DiagramDisplayOptions& options);
    void DrawNodes(Canvas& canvas, int width, int height, const DiagramDisplayOptions& options) const;
    void DrawTaxonNames(Canvas& canvas, int width, int height, const DiagramDisplayOptions& options);
    void DrawMutations(Canvas& canvas, int width, int height, const DiagramDisplayOptions& options);
    // Clips a segment against the right (x = width) and bottom (y = height) edges.
    static void ClipLine(int& x1, int& y1, int& x2, int& y2, int width, int height);
    HitTestResult HitTest(int x, int y, bool testMutations, bool testNames, bool showMedians,
                          bool onlyTorso) const;

    // Radius of node i as DrawNodes paints it (before the torso and edge rules).
    int NodeRadius(int i, const DiagramDisplayOptions& options) const;
    // True when some torso link (active or not) ends at node i.
    bool HasTorsoLink(int i) const;

    // With medianDots: the unsampled intermediates of exactly two links whose dot would
    // overlap the dot or circle of a neighbour along its links (long runs of single steps
    // drawn shorter than their steps), indexed by node (1-based; size TaxonCount() + 1).
    // They are not painted: the run is one line whose steps the mutation marks of its links
    // show, as published networks draw such runs. Empty when none is.
    std::vector<char> CrowdedStepDots(const DiagramDisplayOptions& options) const;
    // The circles DrawNodes paints (active nodes of a radius above 0 under the torso rule,
    // without the crowded step dots), in diagram coordinates.
    struct NodeDisc {
        int node;
        double x, y, r;
    };
    std::vector<NodeDisc> PaintedNodeDiscs(const DiagramDisplayOptions& options) const;
    // Where DrawMutations puts the label of each mutation of a link (diagram coordinates,
    // whole units), with the direction of the stretch of link it sits on. Empty when an end
    // node is missing. `a` and `b` are the end nodes' positions when the caller knows them.
    struct MutationAnchor {
        int u = 0, v = 0;
        double dirX = 0, dirY = 0;
        bool bent = false;  // placed along the link's help points
    };
    std::vector<MutationAnchor> MutationAnchors(const LinkType& link, int a = 0, int b = 0) const;

private:
    struct ResultReadState;
    void readResultLine(const std::string& line, ResultReadState& state);
    void finishResultLines(const ResultReadState& state);
};

// The drawing form's diagram: the model plus the working lists of the layout.
class TDrawNetwork_Diagramm : public TNetwork_Diagramm {
public:
    SplitType LinkSide1;  // names of the nodes on either side of the link selected for rotation
    SplitType LinkSide2;
    std::vector<bool> Processed;               // per node (index i - 1): its links are handled
    std::vector<int32_t> MutationalDistance;  // per node: mutations from the start node
};

// The whole name of a node: its first original name, else its shown name.
const std::string& FullName(const TaxonType& taxon);

// Gives the taxa of a diagram read from a result file the original names kept beside its data
// file (OriginalNames.h), matched by the data file's names.
void AttachOriginalNames(TNetwork_Diagramm& diagram);

// The long-link warning of the readers.
std::string LongLinkWarning();
