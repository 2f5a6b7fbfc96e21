// Raster charts of any format GDAL reads (GeoTIFF RGB, paletted or grey,
// BSB/KAP, PNG or JPEG with a world file and its .prj or .aux.xml...), in
// any coordinate system: GDAL warps the image onto the globe's geographic
// grid a tile at a time, as the view needs it (a pyramid of tiles kept on
// disk, ChartPyramid.h), and the tiles draw as the BMP charts do, with the
// file's no-data and what lies outside the image transparent. The grid's
// north-west corner and pixel size are whole GlobeUnits, so the chart lies
// where the file says within a pixel.
#pragma once

#include "formats/ChartPyramid.h"
#include "geo/BitmapObject.h"

#include <memory>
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

class TGdalChartRaster;

class TGdalChartObject : public TBitmapObject {
public:
    explicit TGdalChartObject(TCustomObjectSource* source);
    ~TGdalChartObject() override;
    std::string ClassName() const override { return "TGdalChartObject"; }

    // Opens the file, places the chart and makes (or finds on disk) the
    // pyramid's top tile, the whole chart at its coarsest. A file GDAL
    // cannot read or that is not georeferenced raises EGlobeException with
    // a Portuguese message naming the file and the reason; the chart is
    // then as it was.
    void LoadRaster(const std::string& fileName);
    const TChartGeoreference& Georeference() const { return m_georeference; }
    // Null until a raster is loaded.
    TChartPyramid* Pyramid() const { return m_pyramid.get(); }

    // From the chart's grid.
    TMER GetMER() override;
    void Render(TCustomGlobe4& globe, TGlobeObjectStateSet state) override;

protected:
    TGlobeObject* NewInstance(TCustomObjectSource* source) const override;

private:
    TChartGeoreference m_georeference;
    // The pyramid warps from the raster: it goes first.
    std::unique_ptr<TGdalChartRaster> m_raster;
    std::unique_ptr<TChartPyramid> m_pyramid;
};
