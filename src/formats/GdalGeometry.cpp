/*
 * Turns an OGR geometry into a TGeoDataObject by walking its parts recursively. Lines and polygon
 * rings each become a chain of points converted from degrees to GlobeUnits. A lone top-level point
 * sets the centroid, while points inside collections gather in chain 0. Non-linear types are first
 * approximated by straight segments.
 */
#include "formats/GdalGeometry.h"

#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"

#include <ogr_geometry.h>

#include <memory>

using enum TGlobeObjectState;

namespace {

TGeoPoint GeoPointOf(double longitude, double latitude)
{
    // Degrees become GlobeUnits with the longitude normalised; the third field is 0.
    return { NormalizeLong(DegToGUOfDouble(longitude)), DegToGUOfDouble(latitude), 0 };
}

void AddChain(TGeoDataObject& object, const OGRSimpleCurve& line)
{
    const int count = line.getNumPoints();
    // A line without points adds no chain.
    if (count == 0)
        return;
    TPointStore& chain = object.Chains.Chain(object.Chains.Count());
    chain.SetCount(count);
    for (int i = 0; i < count; ++i)
        chain.SetPoint(i, GeoPointOf(line.getX(i), line.getY(i)));
}

// Points of a multi-part geometry gather in one chain, as a shapefile's
// multipoint does.
void AddPoint(TGeoDataObject& object, const OGRPoint& point, bool alone)
{
    const TGeoPoint at = GeoPointOf(point.getX(), point.getY());
    // Only a point at the top level of the geometry becomes the centroid.
    if (alone) {
        object.SetCentroid(at);
        return;
    }
    if (object.Chains.Count() == 0)
        object.Chains.Chain(0).SetCount(0);
    TPointStore& chain = object.Chains.Chain(0);
    chain.SetCount(chain.Count() + 1);
    chain.SetPoint(chain.Count() - 1, at);
}

void AddParts(TGeoDataObject& object, const OGRGeometry& geometry, bool alone)
{
    if (geometry.IsEmpty())
        return;
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint:
        AddPoint(object, *geometry.toPoint(), alone);
        break;
    case wkbLineString:
    case wkbLinearRing:
        AddChain(object, *geometry.toLineString());
        break;
    case wkbPolygon:
        for (const OGRLinearRing* ring : *geometry.toPolygon())
            AddChain(object, *ring);
        // Every ring, outer or inner, becomes its own chain, and the object is marked closed.
        object.State.include(osClosed);
        break;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
        for (const OGRGeometry* part : *geometry.toGeometryCollection())
            AddParts(object, *part, false);
        break;
    default:
        // Curves, surfaces and the like as the straight segments that
        // approximate them.
        if (OGR_GT_IsNonLinear(geometry.getGeometryType())) {
            // GDAL's getLinearGeometry returns a new geometry owned by the caller, freed here when
            // the scope ends.
            const std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
            if (linear)
                AddParts(object, *linear, alone);
        }
        break;
    }
}

} // namespace

bool FillFromGeometry(TGeoDataObject& object, const OGRGeometry* geometry)
{
    // A null or empty geometry returns false and leaves the object as it was.
    if (!geometry || geometry->IsEmpty())
        return false;
    AddParts(object, *geometry, true);
    return true;
}
