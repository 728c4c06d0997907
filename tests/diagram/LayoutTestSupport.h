#pragma once
// Networks as a result file leaves them (no coordinates, nothing active) and an image of the
// drawing form's size to lay them out on.
#include <QImage>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "diagram/Canvas.h"
#include "diagram/Dia_File.h"
#include "diagram/Layout.h"

inline TaxonType UnplacedNode(const std::string& name, int frequency = 1)
{
    TaxonType t;
    t.Name = t.DisplayName = name;
    t.Frequency = t.OrigFrequency = frequency;
    t.Pies.push_back({"", ColorYellow, frequency, BrushSolid});
    return t;
}

// A link as read from a result file; positions are padded to eight characters as there.
inline LinkType UnplacedLink(const std::string& a, const std::string& b, const std::vector<std::string>& positions,
                             bool torso = false)
{
    LinkType l;
    l.Taxon1 = a;
    l.Taxon2 = b;
    l.InTorso = torso;
    l.TorsoPart = torso ? 1 : 0;
    for (const auto& p : positions) {
        MutationType m;
        m.Position = p.size() < 8 ? p + std::string(8 - p.size(), ' ') : p;
        m.Label = p;
        l.Mutations.push_back(m);
    }
    return l;
}

// The drawing form's image (777 x 553) with a canvas and a layout over a diagram.
struct LayoutRig {
    explicit LayoutRig(int width = 777, int height = 553) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        canvas = std::make_unique<Canvas>(image);
        layout = std::make_unique<TNetworkLayout>(diagram, image, *canvas);
    }
    // Centres both reference points on the image, applies the default styles and prepares
    // the layout's lookups, as opening a result file does.
    void Open()
    {
        diagram.ImageCenterX = diagram.DiagramCenterX = (image.width() + 1) / 2;
        diagram.ImageCenterY = diagram.DiagramCenterY = (image.height() + 1) / 2;
        diagram.ApplyDefaultStyles();
        layout->IndexDiagram();
    }
    QImage image;
    std::unique_ptr<Canvas> canvas;
    TDrawNetwork_Diagramm diagram;
    std::unique_ptr<TNetworkLayout> layout;
};

// A network like those of the calculations: squares and a hexagon in the torso (joined by
// bridges, some torso links with several mutations, median vectors at some corners) and
// trees of branches hanging off the torso and off each other.
inline void BuildRandomNetwork(TNetwork_Diagramm& d, unsigned seed, int squares, int branches, int firstNode = 0)
{
    std::mt19937 random(seed);
    int nodeNumber = firstNode, positionNumber = 0;
    auto newNode = [&](bool median) {
        ++nodeNumber;
        std::string name = median ? "mv" + std::string(4 - std::to_string(nodeNumber).size(), ' ') + std::to_string(nodeNumber)
                                  : std::to_string(nodeNumber);
        name = std::string(6 - std::min<size_t>(6, name.size()), ' ') + name;
        d.Taxa.push_back(UnplacedNode(name, median ? 0 : 1 + static_cast<int>(random() % 4)));
        return name;
    };
    auto newPositions = [&](int count) {
        std::vector<std::string> list;
        for (int k = 0; k < count; ++k) {
            ++positionNumber;
            std::string p = std::to_string(positionNumber);
            p += std::string(6 - p.size(), ' ') + ((random() % 2) ? " a" : " b");
            list.push_back(p);
        }
        return list;
    };
    std::vector<std::string> torsoNodes;
    for (int s = 0; s < squares; ++s) {
        const bool hexagon = s % 3 == 2;
        const int corners = hexagon ? 6 : 4;
        std::vector<std::string> corner;
        for (int c = 0; c < corners; ++c)
            corner.push_back(newNode(c % 2 == 1 && random() % 2));
        const int sides = corners / 2;
        std::vector<std::vector<std::string>> side;
        for (int k = 0; k < sides; ++k)
            side.push_back(newPositions(1 + static_cast<int>(random() % 3 == 0 ? random() % 3 : 0)));
        for (int c = 0; c < corners; ++c)
            d.Links.push_back(UnplacedLink(corner[static_cast<size_t>(c)], corner[static_cast<size_t>((c + 1) % corners)],
                                           side[static_cast<size_t>(c % sides)], true));
        if (!torsoNodes.empty())
            d.Links.push_back(UnplacedLink(torsoNodes[random() % torsoNodes.size()], corner[0],
                                           newPositions(1 + static_cast<int>(random() % 2)), true));
        for (auto& c : corner)
            torsoNodes.push_back(c);
    }
    std::vector<std::string> all;
    for (const auto& t : d.Taxa)
        all.push_back(t.Name);
    for (int b = 0; b < branches; ++b) {
        const std::string from = all[random() % all.size()];
        const std::string to = newNode(false);
        d.Links.push_back(UnplacedLink(from, to, newPositions(1 + static_cast<int>(random() % 3))));
        all.push_back(to);
    }
}
