// An OGR geometry, already in WGS 84 degrees, as a globe object's shape: a
// point becomes the centroid, every line and ring of every part a chain;
// an object with a polygon among its parts is closed. An empty or missing
// geometry leaves the object without chains and answers false.
#pragma once

class OGRGeometry;
class TGeoDataObject;

bool FillFromGeometry(TGeoDataObject& object, const OGRGeometry* geometry);
