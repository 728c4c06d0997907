/*
 * Fills a TaxonType or LinkType with plain, active, visible values, so that a test sets only the
 * fields it is about; fields not assigned here keep the defaults of their types.
 */
#pragma once
// Small hand-made diagrams for the diagram tests.
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

inline TaxonType MakeNode(const std::string& name, double x, double y, int frequency = 1,
                          TColor fill = ColorYellow)
{
    TaxonType t;
    t.Name = t.DisplayName = name;
    t.X = x;
    t.Y = y;
    t.Frequency = t.OrigFrequency = frequency;
    // One slice carries the whole frequency, so the node starts out single-coloured; tests that
    // need a pie replace or extend it.
    t.Pies.push_back({"", fill, frequency, BrushSolid});
    t.LineWidth = 1;
    t.LineColor = ColorBlack;
    t.Active = true;
    return t;
}

inline LinkType MakeLink(const std::string& a, const std::string& b, const std::vector<std::string>& positions,
                         bool torso = false)
{
    LinkType l;
    l.Taxon1 = a;
    l.Taxon2 = b;
    l.InTorso = torso;
    l.TorsoPart = torso ? 1 : 0;
    for (const auto& p : positions) {
        MutationType m;
        m.Position = m.Label = p;
        m.Height = 6;
        m.Color = ColorRed;
        l.Mutations.push_back(m);
    }
    l.Color = ColorBlack;
    l.Width = 1;
    l.Active = true;
    return l;
}
