#include "diagram/TimeEstimateDiagram.h"

#include <cctype>

#include "platform/Platform.h"
#include "tools/Zeitschaetzung.h"

bool IsFormattedDiagramName(const std::string& fileName)
{
    if (fileName.size() < 4)
        return false;
    std::string ext = fileName.substr(fileName.size() - 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".fdi";
}

DiagramDisplayOptions TimeEstimateDisplayOptions()
{
    DiagramDisplayOptions o;
    o.minRadius = 4;
    o.maxRadius = 15;
    o.medianRadius = 3;
    o.proportional = true;
    o.showCharacters = true;
    o.showMedians = true;
    o.onlyTorso = false;
    o.showNames = true;
    return o;
}

TimeDiagramOpening OpenTimeEstimateDiagram(const std::string& fileName, TNetwork_Diagramm& diagram,
                                           DiagramDisplayOptions& display)
{
    diagram.Clear();
    const bool loaded = IsFormattedDiagramName(fileName) ? diagram.LoadFormatted(fileName, display)
                                                         : diagram.LoadFromFile(fileName);
    if (!loaded) {
        ShowMessage(DiagramErrorMessage);
        return TimeDiagramOpening::Unreadable;
    }
    if (diagram.LongEdges > 0)
        ShowMessage(TimeLongEdgesWarning);
    if (diagram.SpecialFileType) {
        ShowMessage(RefusedDiagramMessage);
        return TimeDiagramOpening::Refused;
    }
    diagram.ApplyDefaultStyles();
    return TimeDiagramOpening::Opened;
}
