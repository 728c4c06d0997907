#pragma once
// Colour schemes made from the further information of the nodes: one scheme per information
// entry (its label as the scheme's name), one colour per distinct value.
#include "diagram/Dia_File.h"

// Replaces the schemes by six: scheme i is named after the label of entry i of the first node
// and lists the distinct non-empty values of entry i over all nodes in node order, each
// coloured yellow; none is active. Nothing is made for a diagram without nodes.
void BuildInformationSchemes(TNetwork_Diagramm& diagram);

// Marks every scheme inactive.
void DeactivateSchemes(TNetwork_Diagramm& diagram);
