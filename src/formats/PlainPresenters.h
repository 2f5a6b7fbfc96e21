// The presenters of a source whose file says nothing of how to draw its
// objects (a layer GDAL reads, a shapefile with titles): one per kind of
// shape, kept in the source's own store, all showing the objects' titles.
#pragma once

#include <cstdint>

class TGlobeObjectSource;

enum class TPlainShape { Point, Line, Polygon };

// The source's presenter for the kind, made the first time it is asked for:
// points as small red circles, lines in black, polygons filled with a light
// colour (so that holes and titles show) and outlined in black; titles
// centred, in black letters of 9 pixels.
int32_t PlainPresenter(TGlobeObjectSource& source, TPlainShape shape);
