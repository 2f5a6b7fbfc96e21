// Route files (".Rot"): one initialisation-format section "Y<n>" per route
// point with the keys "M" (longitude) and "N" (latitude), GlobeUnits in
// decimal.
#pragma once

#include "geo/GlobeTypes.h"

#include <string>
#include <vector>

// The points of sections "Y0", "Y1"... in the order of their numbers,
// wherever the file lists them; other sections are left alone. The
// longitude is normalised. A file that cannot be read, that is neither blank
// nor holds a route section, that skips a number, names a "Y" section
// otherwise, or whose point lacks a readable "M" or "N" (a latitude within
// 90 degrees) raises EGlobeException naming the file, the section and the key.
std::vector<TGeoPoint> ReadRouteFile(const std::string& fileName);

// Replaces the file with exactly these points, atomically.
void WriteRouteFile(const std::string& fileName, const std::vector<TGeoPoint>& points);
