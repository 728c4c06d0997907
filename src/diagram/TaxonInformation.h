#pragma once
// The lines of the taxon-information window for one node: its further information, its total
// frequency and the equivalent taxa it includes; and where the window opens.
#include <string>
#include <vector>

#include "diagram/Dia_File.h"

// Lines for node i (1-based).
std::vector<std::string> TaxonInformationLines(const TNetwork_Diagramm& diagram, int node);

// Screen position (relative to the drawing image) at which the window is placed for node i.
void TaxonInformationPosition(const TNetwork_Diagramm& diagram, int node, int& left, int& top);
