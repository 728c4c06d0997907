#pragma once
// Paints the map of sampling places: sea, land, lakes and borders from the coastline data,
// a graticule in degrees, the pies of the places with leader lines to the places of moved pies,
// and a legend of the slice colours and pie sizes. The window and the command line paint the
// same picture through this one function.
#include <vector>

#include "diagram/Coastlines.h"
#include "diagram/SampleMap.h"

class Canvas;

// A map laid out for a width x height picture: the projection, the pies placed, the legend's
// room at the right.
struct MapPicture {
    SampleMap Map;
    MapProjection Projection;
    int Width = 0, Height = 0;
    double Zoom = 1;           // 1: the places' whole extent; larger shows less
    double PanX = 0, PanY = 0; // pixels the map is shifted by
    std::vector<int> Highlighted;  // places drawn with a ring (0-based)
    std::string Title;         // the legend's heading ("Haplotypes", the group column)
    std::string Window;        // the time window shown, under the heading ("2009-05-01 to 2009-06-30")
};

// The coastline resolution for the map's scale: crude for the world, low for a continent,
// intermediate for a smaller region or a map zoomed in.
char CoastlineResolutionFor(const MapProjection& projection);

// Chooses the projection for the picture's size, zoom and pan and places the pies.
void LayOutMapPicture(MapPicture& picture);

// Paints the picture; `coast` may be null (no coastline data: sea and graticule only).
void PaintMapPicture(Canvas& canvas, const MapPicture& picture, const Coastlines* coast);

extern const char* const CoastlineCredit;  // "Coastlines and borders: GSHHG (LGPL)"
