#include "diagram/LayoutSession.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <limits>

#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "diagram/DiagramLegend.h"
#include "diagram/TidyLayout.h"
#include "diagram/Layout.h"
#include "diagram/TorsoParts.h"
#include "platform/Platform.h"

bool OpenAndLayOut(const std::string& fileName, TDrawNetwork_Diagramm& diagram, QImage& image,
                   std::optional<bool> mpNetwork)
{
    if (!OpenNetworkFile(fileName, diagram, image.width(), image.height(), mpNetwork))
        return false;
    Canvas canvas(image);
    TNetworkLayout layout(diagram, image, canvas);
    if (!layout.RunToCompletion())
        return false;
    ShowOriginalNetwork(diagram);
    return true;
}

namespace {

// Room around the nodes: names are drawn left of their node.
constexpr double NameMargin = 50;
constexpr double Margin = 20;

// Scales the nodes and the bends of the links about the diagram's centre, and the bounding box
// [left, right] x [top, bottom] of the nodes with them.
void ScaleAboutDiagramCentre(TNetwork_Diagramm& diagram, double factor, double& left, double& right, double& top,
                             double& bottom)
{
    const double cx = diagram.DiagramCenterX, cy = diagram.DiagramCenterY;
    auto scale = [&](double& x, double& y) {
        x = cx + factor * (x - cx);
        y = cy + factor * (y - cy);
    };
    for (auto& t : diagram.Taxa)
        scale(t.X, t.Y);
    for (auto& record : diagram.HelpPointLinks)
        for (auto& point : record.Points)
            scale(point.X, point.Y);
    scale(left, top);
    scale(right, bottom);
}

}  // namespace

bool FitDrawingIntoImage(TNetwork_Diagramm& diagram, int width, int height)
{
    bool any = false;
    double left = 0, right = 0, top = 0, bottom = 0;
    for (const auto& t : diagram.Taxa) {
        if (!t.Active)
            continue;
        left = any ? std::min(left, t.X) : t.X;
        right = any ? std::max(right, t.X) : t.X;
        top = any ? std::min(top, t.Y) : t.Y;
        bottom = any ? std::max(bottom, t.Y) : t.Y;
        any = true;
    }
    if (!any)
        return false;
    const double dx = diagram.ImageCenterX - diagram.DiagramCenterX;
    const double dy = diagram.ImageCenterY - diagram.DiagramCenterY;
    // (A pixel of slack: centring rounds to whole pixels.)
    if (left + dx >= NameMargin - 1 && right + dx <= width - Margin + 1 && top + dy >= Margin - 1 &&
        bottom + dy <= height - Margin + 1)
        return false;
    const double roomX = width - NameMargin - Margin, roomY = height - 2 * Margin;
    double factor = std::min(right > left ? roomX / (right - left) : 1.0, bottom > top ? roomY / (bottom - top) : 1.0);
    factor = std::min(factor, 1.0);
    if (factor < 1)
        ScaleAboutDiagramCentre(diagram, factor, left, right, top, bottom);
    // The box's middle onto the middle of the room.
    diagram.ImageCenterX = static_cast<int32_t>(
        RoundHalfEven(NameMargin + roomX / 2 - (left + right) / 2 + diagram.DiagramCenterX));
    diagram.ImageCenterY =
        static_cast<int32_t>(RoundHalfEven(Margin + roomY / 2 - (top + bottom) / 2 + diagram.DiagramCenterY));
    return true;
}

bool LayOutNetworkForDrawing(const std::string& fileName, TDrawNetwork_Diagramm& diagram, int width, int height,
                             std::optional<bool> mpNetwork, bool fitIntoImage, DiagramDisplayOptions& display)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFFu);
    if (!OpenAndLayOut(fileName, diagram, image, mpNetwork))
        return false;
    display = FinishedViewOptions();
    if (fitIntoImage)
        FitDrawingIntoImage(diagram, width, height);
    return true;
}

namespace {

// The box of the painted circles' centres and the largest radius among them.
struct DiscBox {
    double left = 0, right = 0, top = 0, bottom = 0, largest = 0;
};

DiscBox BoxOfDiscs(const std::vector<TNetwork_Diagramm::NodeDisc>& discs)
{
    DiscBox box{discs.front().x, discs.front().x, discs.front().y, discs.front().y, 0};
    for (const auto& n : discs) {
        box.left = std::min(box.left, n.x);
        box.right = std::max(box.right, n.x);
        box.top = std::min(box.top, n.y);
        box.bottom = std::max(box.bottom, n.y);
        box.largest = std::max(box.largest, n.r);
    }
    return box;
}

// The largest factor (at most `limit`) by which the circles' centres fit into roomX x roomY.
double FactorForRoom(const DiscBox& box, double roomX, double roomY, double limit)
{
    if (box.right > box.left)
        limit = std::min(limit, roomX / (box.right - box.left));
    if (box.bottom > box.top)
        limit = std::min(limit, roomY / (box.bottom - box.top));
    return limit;
}

// Scales the drawing about its reference point by `factor` and puts the middle of the
// circles' centres at (middleX, middleY) of the picture. Returns whether anything changed.
bool ScaleAndCentre(TNetwork_Diagramm& diagram, DiscBox box, double factor, double middleX, double middleY)
{
    const double cx = diagram.DiagramCenterX, cy = diagram.DiagramCenterY;
    if (std::fabs(factor - 1) > 1e-9)
        ScaleAboutDiagramCentre(diagram, factor, box.left, box.right, box.top, box.bottom);
    const int32_t imageX = static_cast<int32_t>(RoundHalfEven(middleX - (box.left + box.right) / 2 + cx));
    const int32_t imageY = static_cast<int32_t>(RoundHalfEven(middleY - (box.top + box.bottom) / 2 + cy));
    const bool changed = std::fabs(factor - 1) > 1e-9 || imageX != diagram.ImageCenterX || imageY != diagram.ImageCenterY;
    diagram.ImageCenterX = imageX;
    diagram.ImageCenterY = imageY;
    return changed;
}

}  // namespace

bool FillImageWithDrawing(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& options,
                          int margin)
{
    const std::vector<TNetwork_Diagramm::NodeDisc> discs = diagram.PaintedNodeDiscs(options);
    if (discs.empty())
        return false;
    const DiscBox box = BoxOfDiscs(discs);
    // The centres get the room that the largest circle leaves at either side.
    const double roomX = width - 2.0 * margin - 2 * box.largest, roomY = height - 2.0 * margin - 2 * box.largest;
    if (roomX <= 0 || roomY <= 0)
        return false;
    const double factor = box.right > box.left || box.bottom > box.top ? FactorForRoom(box, roomX, roomY, 1e9) : 1;
    return ScaleAndCentre(diagram, box, factor, width / 2.0, height / 2.0);
}

double KeepPaintedDrawingInsideImage(TNetwork_Diagramm& diagram, int width, int height,
                                     const DiagramDisplayOptions& options)
{
    const std::vector<TNetwork_Diagramm::NodeDisc> discs = diagram.PaintedNodeDiscs(options);
    if (discs.empty())
        return 1;
    const double dx = diagram.ImageCenterX - diagram.DiagramCenterX;
    const double dy = diagram.ImageCenterY - diagram.DiagramCenterY;
    const bool outside = std::any_of(discs.begin(), discs.end(), [&](const TNetwork_Diagramm::NodeDisc& n) {
        return n.x + dx - n.r < 0 || n.x + dx + n.r > width || n.y + dy - n.r < 0 || n.y + dy + n.r > height;
    });
    if (!outside)
        return 1;
    const DiscBox box = BoxOfDiscs(discs);
    // Room for names on the left, as FitDrawingIntoImage leaves it.
    const double roomX = width - NameMargin - Margin - 2 * box.largest;
    const double roomY = height - 2 * Margin - 2 * box.largest;
    const double factor = roomX > 0 && roomY > 0 ? FactorForRoom(box, roomX, roomY, 1) : 1;
    ScaleAndCentre(diagram, box, factor, (NameMargin + width - Margin) / 2, height / 2.0);
    return factor;
}

namespace {

// Room left around a laid-out network for the names of its outer nodes: the widest whole name
// when names are drawn whole, within a quarter of the picture.
constexpr int NameRoom = 40;
// The room beside the legend that the names of nodes near it want, in name heights (about a
// name's width).
constexpr double LegendNameRoom = 5;
// The room a named node keeps around its circle, in name heights.
constexpr double LabelRoomShare = 0.3;

// The legend's type at the print size.
LegendChoice PrintLegend(const LegendChoice& legend, const DiagramDisplayOptions& display, int width)
{
    LegendChoice sized = legend;
    if (display.printUnits)
        // The legend's type is 8 canvas points at scale 1.
        sized.scale = display.print.legendPoints * display.print.PixelsPerPoint(width) * 0.75 / 8;
    return sized;
}

int nameRoom(const TNetwork_Diagramm& diagram, const DiagramDisplayOptions& display, int width)
{
    if (!display.fullNames || !display.showNames)
        return NameRoom;
    QImage scratch(16, 16, QImage::Format_RGB32);
    Canvas measuring(scratch);
    int widest = 0;
    for (const TaxonType& t : diagram.Taxa) {
        if (!t.Active || TNetwork_Diagramm::IsMedianVectorName(t.Name))
            continue;
        measuring.SetFont("Arial", t.NameHeight, t.NameStyle, t.NameColor);
        widest = std::max(widest, measuring.TextWidth(FullName(t)));
    }
    return std::clamp(widest + 8, NameRoom, std::max(NameRoom, width / 4));
}

}  // namespace

DiagramDisplayOptions PrintDisplayOptions(const DiagramDisplayOptions& display, int width)
{
    DiagramDisplayOptions o = display;
    if (!o.printUnits)
        return o;
    const double perPoint = o.print.PixelsPerPoint(width);
    // Node radii stay the pixels they are: a larger picture gives a crowded network room
    // between its circles, where its type (in points) grows with it.
    o.medianRadius = std::max(2, static_cast<int>(std::lround(1.5 * perPoint)));
    o.tickLength = o.print.tickLengthPoints * perPoint;
    o.tickWidth = std::max(1, static_cast<int>(std::ceil(o.print.tickPoints * perPoint - 0.25)));
    return o;
}

namespace {

// Canvas font sizes are points of a 96 dpi screen (pixels * 3/4).
int CanvasFontSize(double points, double pixelsPerPoint)
{
    return std::max(1, static_cast<int>(std::lround(points * pixelsPerPoint * 0.75)));
}

constexpr TColor DarkLink = 0x404040;
constexpr TColor DarkLabel = 0x505050;
constexpr TColor LightFill = 0xEEEEEE;

// The styles ApplyPrintUnits sets, to be put back after a readable picture was laid out or
// painted: the picture takes the print sizes, the diagram keeps the styles the user gave it
// (and the drawing form's undo and saved files with them).
class PrintStyleSnapshot {
public:
    explicit PrintStyleSnapshot(TNetwork_Diagramm& diagram) : diagram_(diagram)
    {
        for (const TaxonType& t : diagram.Taxa)
            taxa_.push_back({t.NameHeight, t.LineWidth, t.LineColor, t.Pies.size() == 1 ? t.Pies[0].Color : 0});
        for (const LinkType& l : diagram.Links) {
            links_.push_back({l.Width, l.Color});
            for (const MutationType& m : l.Mutations)
                mutations_.push_back({m.Height, m.Color});
        }
    }
    ~PrintStyleSnapshot()
    {
        if (taxa_.size() != diagram_.Taxa.size() || links_.size() != diagram_.Links.size())
            return;
        for (size_t i = 0; i < taxa_.size(); ++i) {
            TaxonType& t = diagram_.Taxa[i];
            t.NameHeight = taxa_[i].nameHeight;
            t.LineWidth = taxa_[i].lineWidth;
            t.LineColor = taxa_[i].lineColor;
            if (t.Pies.size() == 1)
                t.Pies[0].Color = taxa_[i].fill;
        }
        size_t k = 0;
        for (size_t i = 0; i < links_.size(); ++i) {
            LinkType& l = diagram_.Links[i];
            l.Width = links_[i].width;
            l.Color = links_[i].color;
            for (MutationType& m : l.Mutations)
                if (k < mutations_.size()) {
                    m.Height = mutations_[k].height;
                    m.Color = mutations_[k++].color;
                }
        }
    }
    PrintStyleSnapshot(const PrintStyleSnapshot&) = delete;
    PrintStyleSnapshot& operator=(const PrintStyleSnapshot&) = delete;

private:
    struct Node {
        int32_t nameHeight, lineWidth;
        TColor lineColor, fill;
    };
    struct Link {
        int32_t width;
        TColor color;
    };
    struct Mutation {
        int32_t height;
        TColor color;
    };
    TNetwork_Diagramm& diagram_;
    std::vector<Node> taxa_;
    std::vector<Link> links_;
    std::vector<Mutation> mutations_;
};

bool HasTraits(const TNetwork_Diagramm& diagram)
{
    return std::any_of(diagram.Schemes.begin(), diagram.Schemes.end(),
                       [](const SchemeType& s) { return s.Name == "Traits"; });
}

}  // namespace

void ApplyPrintUnits(TNetwork_Diagramm& diagram, const DiagramDisplayOptions& display, int width)
{
    if (!display.printUnits)
        return;
    const double perPoint = display.print.PixelsPerPoint(width);
    const int names = CanvasFontSize(display.print.namePoints, perPoint);
    const int labels = CanvasFontSize(display.print.mutationPoints, perPoint);
    // Links drawn at least as wide as asked; rounding down would make them thinner.
    const int linkWidth = std::max(1, static_cast<int>(std::ceil(display.print.linkPoints * perPoint - 0.25)));
    const int outline = std::max(1, static_cast<int>(std::lround(0.5 * perPoint)));
    const bool traits = HasTraits(diagram);
    for (TaxonType& t : diagram.Taxa) {
        t.NameHeight = names;
        t.LineWidth = std::max(t.LineWidth, outline);
        if (t.LineColor == ColorBlack || t.LineColor == ColorGrey)
            t.LineColor = 0x202020;
        if (!traits && t.Pies.size() == 1 && t.Pies[0].Color == ColorYellow)
            t.Pies[0].Color = LightFill;
    }
    for (LinkType& link : diagram.Links) {
        link.Width = std::max(link.Width, linkWidth);
        if (link.Color == ColorGrey)
            link.Color = DarkLink;
        for (MutationType& m : link.Mutations) {
            m.Height = labels;
            if (m.Color == ColorRed)
                m.Color = DarkLabel;
        }
    }
}

TidyLayoutResult TidyForPicture(TNetwork_Diagramm& diagram, int width, int height, DiagramDisplayOptions& display,
                                const LegendChoice& legend, const std::vector<int>& fixedNodes)
{
    const PrintStyleSnapshot styles(diagram);
    ApplyPrintUnits(diagram, display, width);
    DiagramDisplayOptions sized = PrintDisplayOptions(display, width);
    const LegendChoice sizedLegend = PrintLegend(legend, display, width);
    QImage scratch(16, 16, QImage::Format_RGB32);
    int room = 0;
    {
        Canvas measuring(scratch);
        const LegendBox box = MeasureLegend(measuring, diagram, sized, sizedLegend);
        room = box.empty() ? 0 : box.width + 12;
    }
    // Named nodes kept apart by about a name's height, so that names have room beside them.
    const double nameHeight = display.print.namePoints * display.print.PixelsPerPoint(width);
    const double labelRoom = display.printUnits && display.showNames ? LabelRoomShare * nameHeight : 0;
    const TidyLayoutResult result = TidyLayout(diagram, std::max(width / 2, width - room), height, sized,
                                               nameRoom(diagram, sized, width), NameRoom, 4, fixedNodes, labelRoom);
    display.breakLinksAbove = sized.breakLinksAbove;
    return result;
}

namespace {

// The positions a trial layout changes, to be put back after it.
class PositionSnapshot {
public:
    explicit PositionSnapshot(TNetwork_Diagramm& diagram)
        : diagram_(diagram), help_(diagram.HelpPointLinks), imageX_(diagram.ImageCenterX),
          imageY_(diagram.ImageCenterY), diagramX_(diagram.DiagramCenterX), diagramY_(diagram.DiagramCenterY)
    {
        for (const TaxonType& t : diagram.Taxa)
            places_.push_back({t.X, t.Y});
    }
    ~PositionSnapshot()
    {
        for (size_t i = 0; i < places_.size() && i < diagram_.Taxa.size(); ++i) {
            diagram_.Taxa[i].X = places_[i].first;
            diagram_.Taxa[i].Y = places_[i].second;
        }
        diagram_.HelpPointLinks = help_;
        diagram_.ImageCenterX = imageX_;
        diagram_.ImageCenterY = imageY_;
        diagram_.DiagramCenterX = diagramX_;
        diagram_.DiagramCenterY = diagramY_;
    }
    PositionSnapshot(const PositionSnapshot&) = delete;
    PositionSnapshot& operator=(const PositionSnapshot&) = delete;

private:
    TNetwork_Diagramm& diagram_;
    std::vector<std::pair<double, double>> places_;
    std::vector<HelpPointLinkType> help_;
    int32_t imageX_, imageY_, diagramX_, diagramY_;
};

// The share of a picture that names (with a gap around them) and circles may fill and leave
// names a place beside their nodes and links room between them.
constexpr double LabelDensity = 0.4;

}  // namespace

PictureHeightNeeds ReadablePictureNeeds(TNetwork_Diagramm& diagram, int width, const DiagramDisplayOptions& display,
                                        const LegendChoice& legend)
{
    PictureHeightNeeds needs;
    // The drawing's own proportions: laid out on a square, where neither side constrains it.
    {
        const PositionSnapshot places(diagram);
        DiagramDisplayOptions trial = display;
        if (!TidyForPicture(diagram, width, width, trial, legend).laidOut)
            return needs;
        const std::vector<TNetwork_Diagramm::NodeDisc> discs =
            diagram.PaintedNodeDiscs(PrintDisplayOptions(trial, width));
        if (discs.empty())
            return needs;
        double left = discs.front().x, right = left, top = discs.front().y, bottom = top;
        for (const auto& n : discs) {
            left = std::min(left, n.x - n.r);
            right = std::max(right, n.x + n.r);
            top = std::min(top, n.y - n.r);
            bottom = std::max(bottom, n.y + n.r);
        }
        // The room the layout had beside the legend and the names' margins, at that shape.
        QImage scratch(16, 16, QImage::Format_RGB32);
        Canvas measuring(scratch);
        const LegendBox box = MeasureLegend(measuring, diagram, PrintDisplayOptions(trial, width),
                                            PrintLegend(legend, display, width));
        const double roomX = std::max(width / 2, width - (box.empty() ? 0 : box.width + 12)) -
                             2.0 * nameRoom(diagram, PrintDisplayOptions(display, width), width);
        if (right > left && roomX > 0)
            needs.shape = (bottom - top) / (right - left) * roomX + 2.0 * NameRoom;
        if (!box.empty())
            needs.shape = std::max(needs.shape, box.height + 2.0 * NameRoom);
    }
    // The room of the names and circles, at the print size of this width.
    const PrintStyleSnapshot styles(diagram);
    ApplyPrintUnits(diagram, display, width);
    const DiagramDisplayOptions sized = PrintDisplayOptions(display, width);
    QImage scratch(16, 16, QImage::Format_RGB32);
    Canvas measuring(scratch);
    double area = 0;
    for (const auto& n : diagram.PaintedNodeDiscs(sized))
        area += (2 * n.r + 4) * (2 * n.r + 4);
    if (display.showNames)
        for (const TaxonType& t : diagram.Taxa) {
            if (!t.Active || TNetwork_Diagramm::IsMedianVectorName(t.Name))
                continue;
            std::string text;
            for (char c : display.fullNames ? FullName(t) : t.DisplayName.empty() ? t.Name : t.DisplayName)
                if (c != ' ')
                    text.push_back(c);
            measuring.SetFont("Arial", t.NameHeight, t.NameStyle, t.NameColor);
            const double h = measuring.TextHeight(text);
            area += (measuring.TextWidth(text) + h) * 1.5 * h;
        }
    needs.labels = area / LabelDensity / width;
    return needs;
}

int ReadablePictureHeight(const PictureHeightNeeds& needs, int width)
{
    // From half the width to a journal's full page (174 x 234 mm) at that width.
    const double low = 0.5 * width, high = width * 234.0 / 174.0;
    return static_cast<int>(std::lround(std::clamp(std::max(needs.shape, needs.labels), low, high)));
}

int TrimReadablePicture(TNetwork_Diagramm& diagram, int width, int height, const DiagramDisplayOptions& display,
                        const LegendChoice& legend)
{
    QImage scratch(width, height, QImage::Format_RGB32);
    Canvas canvas(scratch);
    const LegendBox box = PaintReadablePicture(canvas, diagram, width, height, display, legend);
    const double dy = diagram.ImageCenterY - diagram.DiagramCenterY;
    double top = std::numeric_limits<double>::infinity(), bottom = -top;
    for (const auto& n : diagram.PaintedNodeDiscs(PrintDisplayOptions(display, width))) {
        top = std::min(top, n.y - n.r + dy);
        bottom = std::max(bottom, n.y + n.r + dy);
    }
    for (const auto& label : diagram.DrawnLabels) {
        top = std::min(top, label.Rect.y1 + dy);
        bottom = std::max(bottom, label.Rect.y2 + dy);
    }
    if (!box.empty()) {
        top = std::min(top, static_cast<double>(box.top));
        bottom = std::max(bottom, static_cast<double>(box.top + box.height));
    }
    if (!(bottom > top))
        return height;
    // A margin as wide as the legend's from the picture's edge.
    constexpr double Room = 10;
    const int trimmed = std::max(static_cast<int>(std::lround(0.5 * width)),
                                 static_cast<int>(std::ceil(bottom - top + 2 * Room)));
    if (trimmed >= height)
        return height;
    const double shift = (trimmed - (bottom - top)) / 2 - top;
    diagram.ImageCenterY += static_cast<int32_t>(std::lround(shift));
    return trimmed;
}

LegendBox PaintReadablePicture(Canvas& canvas, TNetwork_Diagramm& diagram, int width, int height,
                               const DiagramDisplayOptions& display, const LegendChoice& legend)
{
    const PrintStyleSnapshot styles(diagram);
    ApplyPrintUnits(diagram, display, width);
    const DiagramDisplayOptions sized = PrintDisplayOptions(display, width);
    // Smooth lines and text read better in a picture; the drawing form's own view is exact.
    // The picture starts white everywhere, also where its smoothed frame leaves the corners
    // half covered (the drawing form's image may hold an earlier painting there).
    canvas.SetAntialiasing(false);
    canvas.SetPen(ColorWhite, 1, PenSolid);
    canvas.SetBrush(ColorWhite, BrushSolid);
    canvas.Rectangle(0, 0, width + 1, height + 1);
    canvas.SetAntialiasing(true);
    // The legend's place first, so that names and mutation labels keep clear of it.
    const LegendChoice sizedLegend = PrintLegend(legend, display, width);
    const double nameHeight = display.printUnits ? display.print.namePoints * display.print.PixelsPerPoint(width) : 12;
    const LegendBox box =
        FigureLegendBeforeLabels(canvas, diagram, width, height, sized, sizedLegend, LegendNameRoom * nameHeight);
    DiagramDisplayOptions painted = sized;
    if (!box.empty())
        painted.keepClear = {box.left - 2.0, box.top - 2.0, box.left + box.width + 2.0, box.top + box.height + 2.0};
    diagram.Draw(canvas, width, height, painted);
    canvas.BeginGroup("legend", "legend");
    DrawFigureLegendAt(canvas, diagram, sized, sizedLegend, box);
    canvas.EndGroup();
    return box;
}
