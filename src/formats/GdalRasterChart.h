// Raster charts of any format GDAL reads (GeoTIFF RGB, paletted or grey,
// BSB/KAP, PNG or JPEG with a world file and its .prj or .aux.xml...), in
// any coordinate system: GDAL warps the image once onto the globe's
// geographic grid, and the chart then draws from memory as the BMP charts
// do, with the file's no-data and what lies outside the image transparent.
// The grid's north-west corner and pixel size are whole GlobeUnits, so the
// chart lies where the file says within a pixel.
#pragma once

#include "geo/BitmapObject.h"

#include <string>

// The extensions (lower case, without ".") of the raster files opened as
// charts through GDAL.
const std::vector<std::string>& GdalChartExtensions();
bool IsGdalChartFile(const std::string& fileName);

// Where a warped chart lies: what the chart editor shows, read-only.
struct TChartGeoreference {
    std::string coordinateSystem; // of the file
    int sourceWidth = 0, sourceHeight = 0; // pixels of the file
    int width = 0, height = 0; // pixels on the geographic grid
};

class TGdalChartObject : public TBitmapObject {
public:
    explicit TGdalChartObject(TCustomObjectSource* source);
    std::string ClassName() const override { return "TGdalChartObject"; }

    // Reads and warps the file, which places the chart. A file GDAL cannot
    // read or that is not georeferenced raises EGlobeException with a
    // Portuguese message naming the file and the reason; the chart is then
    // as it was.
    void LoadRaster(const std::string& fileName);
    const TChartGeoreference& Georeference() const { return m_georeference; }

protected:
    TGlobeObject* NewInstance(TCustomObjectSource* source) const override;

private:
    TChartGeoreference m_georeference;
};
