#pragma once
// Finding nodes by name in constant time: the position (1-based) of the first node with a
// given Name, as TNetwork_Diagramm::FindTaxon gives it by a linear scan. Valid while the
// node list is not changed; `add` keeps it current when nodes are appended.
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "diagram/Dia_File.h"

class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const std::vector<TaxonType>& taxa)
    {
        positions_.reserve(taxa.size());
        for (size_t i = 0; i < taxa.size(); ++i)
            positions_.emplace(taxa[i].Name, static_cast<int>(i) + 1);
    }
    // Records node `position` under `name` unless an earlier node has that name.
    void add(const std::string& name, int position) { positions_.emplace(name, position); }
    int find(const std::string& name) const
    {
        const auto it = positions_.find(name);
        return it == positions_.end() ? 0 : it->second;
    }

private:
    std::unordered_map<std::string, int> positions_;
};

// The names that end some torso link (active or not).
inline std::unordered_set<std::string> TorsoLinkEnds(const std::vector<LinkType>& links)
{
    std::unordered_set<std::string> ends;
    for (const auto& l : links)
        if (l.InTorso) {
            ends.insert(l.Taxon1);
            ends.insert(l.Taxon2);
        }
    return ends;
}
