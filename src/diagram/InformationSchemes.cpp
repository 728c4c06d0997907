#include "diagram/InformationSchemes.h"

#include <unordered_set>

void BuildInformationSchemes(TNetwork_Diagramm& d)
{
    d.Schemes.clear();
    if (d.Taxa.empty())
        return;
    for (size_t i = 0; i < 6; ++i) {
        SchemeType scheme;
        scheme.Name = d.Taxa.front().Info[i].Label;
        std::unordered_set<std::string> seen;
        for (const auto& t : d.Taxa) {
            const std::string& value = t.Info[i].Value;
            if (!value.empty() && seen.insert(value).second) {
                scheme.Labels.push_back(value);
                scheme.Colors.push_back(ColorYellow);
            }
        }
        d.Schemes.push_back(std::move(scheme));
    }
}

void DeactivateSchemes(TNetwork_Diagramm& d)
{
    for (auto& s : d.Schemes)
        s.Active = false;
}
