/*
 * Picks a reader class for a file from its extension and opens the file as a new layer read by
 * that class. Also moves the globe's view to fit a geographic rectangle taken from a layer or
 * raster object.
 */
#include "view/GlobeUtils.h"

#include "geo/BitmapObject.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeProjection.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"

#include <QFileInfo>
#include <QString>

const std::vector<std::string>& GdalVectorExtensions()
{
    static const std::vector<std::string> extensions = { "gpkg", "geojson", "json", "geojsonl", "kml", "kmz",
        "gpx", "fgb", "gml", "csv", "osm", "pbf", "sqlite", "tab", "dxf", "gmt", "ods", "xlsx" };
    return extensions;
}

std::string ReaderClassForFile(const std::string& fileName)
{
    // QFileInfo takes the text after the last dot. For example, "roads.GeoJSON" becomes "GEOJSON",
    // which is then lower-cased and matched against the GDAL list.
    const QString suffix = QFileInfo(QString::fromStdString(fileName)).suffix().toUpper();
    if (suffix == QLatin1String("LYR"))
        return "TGlobeLYRReader";
    if (suffix == QLatin1String("SHP"))
        return "TGlobeSHPReader";
    if (suffix == QLatin1String("MIF"))
        return "TGlobeMIFReader";
    const std::string lower = suffix.toLower().toStdString();
    for (const std::string& extension : GdalVectorExtensions())
        if (lower == extension)
            return "TGdalVectorSource";
    return {};
}

int OpenLayerFile(
    TGlobe4& globe, const std::string& fileName, const std::function<void(TGlobeFileReader&)>& configure)
{
    // The file is looked up before any layer exists, so a missing file creates no layer.
    if (globe.FindDataFile(fileName).empty())
        return -1;
    TGlobeLayer& layer = globe.LayerStore()->CreateLayer("TGlobeLayer");
    const std::string readerClass = ReaderClassForFile(fileName);
    // With no reader class, the layer's own object source is activated as it is.
    if (!readerClass.empty()) {
        std::unique_ptr<TGlobeObjectSource> source
            = CreateGlobeClass<TGlobeObjectSource, TLayeredGlobe&>(readerClass, globe);
        auto* reader = dynamic_cast<TGlobeFileReader*>(source.get());
        if (!reader)
            throw EGlobeException("Class " + Excerpt(readerClass) + " is not a file reader");
        if (configure)
            configure(*reader);
        reader->SetFileName(fileName);
        // The layer takes ownership of the source only after configure and SetFileName have run.
        layer.SetObjectSource(source.release());
    }
    layer.ObjectSource().SetActive(true);
    return layer.Index();
}

void ZoomToMER(TGlobe4& globe, const TMER& mer)
{
    // The projection's origin is reset to the canvas centre before zooming.
    globe.Projection().SetOrigin({ globe.CanvasWidth() / 2, globe.CanvasHeight() / 2 });
    // A rectangle with zero width or height only recentres the view.
    if (mer.Width != 0 && mer.Height != 0)
        globe.ZoomToRect(0, 0, mer.Width, mer.Height);
    // For example, Left 100 and Width 50 centre the view at 125.
    globe.CenterOn(mer.Left + mer.Width / 2, mer.Bottom + mer.Height / 2);
}

void ZoomToLayer(TGlobeLayer& layer)
{
    auto* globe = dynamic_cast<TGlobe4*>(&layer.Globe());
    if (globe)
        ZoomToMER(*globe, layer.GetLayerMER());
}

void ZoomToBitmap(TGlobe4& globe, TBitmapObject& bitmap)
{
    ZoomToMER(globe, bitmap.GetMER());
}

bool SameDevicePoint(const TGlobeProjection& projection, const TGeoPoint& a, const TGeoPoint& b)
{
    // Only the pixel coordinates are compared; the visible flag is ignored.
    return projection.GeoToXY(a).point == projection.GeoToXY(b).point;
}
