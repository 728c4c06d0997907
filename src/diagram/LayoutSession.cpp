#include "diagram/LayoutSession.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "data/NumberFormat.h"
#include "diagram/Canvas.h"
#include "diagram/Layout.h"
#include "diagram/TorsoParts.h"
#include "platform/Platform.h"

const char* const ShortestTreesQuestion =
    "This file contains calculation results for shortest trees. The shortest tree(s) can be displayed either as a "
    "skeleton within the original, suboptimal network, or as a free-standing network. Please select:\r\r- Yes: Draw "
    "the shortest tree(s) as a free-standing network (recommended for graphical modification and publication) "
    "\r\r- No : Draw the original network, within which the shortest trees are highlighted (recommended for network "
    "comparisons, but graphical modification is difficult)\r";

const char* const WrongFormatMessage = "The chosen file has the wrong format or contains no data.";
const char* const FormattedDiagramErrorMessage =
    "An error occurred while loading the diagram. Please contact Calbrook Technology for help.";

namespace {

bool EndsWithIgnoringCase(const std::string& name, const std::string& extension)
{
    if (name.size() < extension.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i) {
        const char a = name[name.size() - extension.size() + i];
        const char b = extension[i];
        if ((a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) != b)
            return false;
    }
    return true;
}

}  // namespace

DiagramDisplayOptions FinishedViewOptions()
{
    DiagramDisplayOptions o;
    o.minRadius = 4;
    o.maxRadius = 50;
    o.medianRadius = 3;
    o.proportional = true;
    o.showCharacters = true;
    o.showMedians = true;
    o.onlyTorso = false;
    o.showNames = true;
    return o;
}

void ShowOriginalNetwork(TNetwork_Diagramm& diagram)
{
    if (diagram.SteinerLength <= 0)
        return;
    std::unordered_set<std::string> ends;
    for (auto& link : diagram.Links) {
        link.Active = true;
        ends.insert(link.Taxon1);
        ends.insert(link.Taxon2);
    }
    for (auto& taxon : diagram.Taxa)
        taxon.Active = ends.count(taxon.Name) > 0;
}

bool OpenNetworkFile(const std::string& fileName, TDrawNetwork_Diagramm& diagram, int width, int height,
                     std::optional<bool> mpNetwork, bool* freeStanding)
{
    if (freeStanding)
        *freeStanding = false;
    const bool steiner = EndsWithIgnoringCase(fileName, ".sto");
    diagram.Clear();
    if (steiner)
        diagram.LoadSteinerFile(fileName);
    else
        diagram.LoadResultFile(fileName);
    if (diagram.TaxonCount() <= 0 || diagram.LinkCount() <= 0) {
        ShowMessage(WrongFormatMessage);
        return false;
    }
    diagram.ImageCenterX = diagram.DiagramCenterX = static_cast<int32_t>(RoundHalfEven(width / 2.0));
    diagram.ImageCenterY = diagram.DiagramCenterY = static_cast<int32_t>(RoundHalfEven(height / 2.0));
    diagram.ApplyDefaultStyles();
    if (steiner && !diagram.SteinerNetwork.empty()) {
        const bool cutOut = mpNetwork ? *mpNetwork : AskYesNo(ShortestTreesQuestion);
        if (cutOut)
            ExtractSteinerNetwork(diagram);
        if (freeStanding)
            *freeStanding = cutOut;
    }
    SplitTorsoParts(diagram);
    return true;
}

bool OpenFormattedDiagram(const std::string& fileName, TNetwork_Diagramm& diagram, DiagramDisplayOptions& options)
{
    if (!diagram.LoadFormatted(fileName, options)) {
        ShowMessage(FormattedDiagramErrorMessage);
        return false;
    }
    if (diagram.TaxonCount() <= 0 || diagram.LinkCount() <= 0) {
        diagram.Clear();
        ShowMessage(WrongFormatMessage);
        return false;
    }
    return true;
}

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
    if (factor < 1) {
        const double cx = diagram.DiagramCenterX, cy = diagram.DiagramCenterY;
        for (auto& t : diagram.Taxa) {
            t.X = cx + factor * (t.X - cx);
            t.Y = cy + factor * (t.Y - cy);
        }
        for (auto& record : diagram.HelpPointLinks)
            for (auto& point : record.Points) {
                point.X = cx + factor * (point.X - cx);
                point.Y = cy + factor * (point.Y - cy);
            }
        left = cx + factor * (left - cx);
        right = cx + factor * (right - cx);
        top = cy + factor * (top - cy);
        bottom = cy + factor * (bottom - cy);
    }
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
