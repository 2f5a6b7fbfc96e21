// TChainCap: a spherical cap holding every point of a chain, as a unit
// centre and the cosine and sine of its angular radius. The cap is a
// half-space of globe space cut by a plane, so it holds the chords between
// the points too: what the globe projects of the chain lies within it, and a
// test against it costs a few products whatever the number of points.
#pragma once

#include "geo/GlobeTypes.h"

#include <span>

struct TChainCap {
    double X = 0, Y = 0, Z = 0;
    // No point of the chain lies farther from the centre than this angle.
    // A cap of 90 degrees or more bounds nothing worth testing: Bounded()
    // is false.
    double CosRadius = -1, SinRadius = 0;

    bool Bounded() const { return CosRadius > 0; }
    // The cap of the points, about their mean direction; unbounded for no
    // points or when they spread over a hemisphere.
    static TChainCap Of(std::span<const TPoint3D> points);
};
