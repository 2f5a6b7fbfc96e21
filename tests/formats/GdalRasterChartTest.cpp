/*
 * Tests that GDAL-read raster charts are placed, coloured and rejected as expected. NewChart makes
 * a fresh layer and a TGdalChartObject on its object source, and LoadRaster reads a file from the
 * test data's gdal folder. ColourAt walks the chart's pyramid down to a texel and maps its palette
 * index to a colour. Cut and Failure build damaged copies and catch the message a failed load
 * throws.
 */
#include "formats/GdalRasterChart.h"
#include "FileReaderFixture.h"
#include "common/FailureOf.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "view/GlobeObjectSource.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

std::string ChartFile(const std::string& name)
{
    return std::string(BRUMEX_TEST_DATA) + "/gdal/" + name;
}

TColor Rgb(int red, int green, int blue)
{
    // Packs red into the low byte and blue into the third, so Rgb(200, 60, 40) is 200 + 60*256 +
    // 40*65536 = 2637000.
    return static_cast<TColor>(red | green << 8 | blue << 16);
}

class GdalRasterChartTest : public FileReaderFixture<TGlobeObjectSource> {
protected:
    TGdalChartObject& NewChart()
    {
        layer = &globe.store->CreateLayer("TGlobeLayer");
        // Each call makes a new layer and points the fixture's layer at it, so earlier charts stay
        // in their own layers.
        return *new TGdalChartObject(&layer->ObjectSource());
    }
    // The colour the chart shows at a longitude and latitude (degrees) at
    // its own resolution.
    static TColor ColourAt(TGdalChartObject& chart, double longitude, double latitude, int level = 0)
    {
        const TGeoPoint point { DegToGUOfDouble(longitude), DegToGUOfDouble(latitude), 0 };
        TChartPyramid& pyramid = *chart.Pyramid();
        // TileAt picks the pyramid tile covering the point at the given level, and GeoToPixel
        // finds the pixel within that tile.
        TTextureData& tile = pyramid.Tile(pyramid.TileAt(level, point));
        const TPoint pixel = tile.GeoToPixel(point);
        // The texel index is row times row width plus column, widened to 64 bits so a large tile
        // cannot overflow int32.
        return tile.PaletteColor(tile.Texel(int64_t { pixel.Y } * tile.RowWidth() + pixel.X));
    }
    // The file's beginning, in the temporary folder.
    std::string Cut(const std::string& name, qsizetype bytes)
    {
        QFile source(QString::fromStdString(ChartFile(name)));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const std::string copy = Path("cortada-" + name);
        QFile cut(QString::fromStdString(copy));
        EXPECT_TRUE(cut.open(QIODevice::WriteOnly));
        // Only the first bytes are written; both QFiles close when they go out of scope, which
        // flushes the cut copy.
        cut.write(source.readAll().left(bytes));
        return copy;
    }
    std::string Failure(const std::string& file)
    {
        // The message is turned from Windows-1252 into a QString so its accented text can be
        // compared with the literals in these tests.
        return fromCp1252(FailureOf([&] { NewChart().LoadRaster(file); })).toStdString();
    }
};

// The corners gdalinfo gives in WGS 84 for each file (the extent of its
// four corners), and colours gdallocationinfo finds at two places.
TEST_F(GdalRasterChartTest, ChartsLieWhereTheirFilesSayWithinAPixel)
{
    const struct {
        const char* file;
        const char* system;
        double west, north, east, south;
        double landLong, landLat, seaLong, seaLat;
        TColor land, sea;
    } cases[] = {
        { "utm.tif", "SIRGAS 2000 / UTM zone 23S (EPSG:31983)", -43.4413941, -22.7746688, -42.969168,
            -23.1050046, -43.25, -22.9, -43.38, -22.95, Rgb(200, 60, 40), Rgb(230, 240, 250) },
        { "carta.png", "SIRGAS 2000 / UTM zone 23S (EPSG:31983)", -43.4413941, -22.7746688, -42.969168,
            -23.1050046, -43.25, -22.9, -43.38, -22.95, Rgb(200, 60, 40), Rgb(230, 240, 250) },
        { "paleta.tif", "WGS 84 / Pseudo-Mercator (EPSG:3857)", -43.3886282, -22.7349778, -43.0293021,
            -22.9833068, -43.25, -22.9, -43.38, -22.95, Rgb(120, 80, 40), Rgb(170, 210, 240) },
        { "carta.kap", "Global Mercator", -43.3, -22.8, -43.0, -23.0, -43.17, -22.88, -43.05, -22.97,
            Rgb(120, 80, 40), Rgb(170, 210, 240) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TGdalChartObject& chart = NewChart();
        chart.LoadRaster(ChartFile(c.file));
        EXPECT_EQ(chart.Georeference().coordinateSystem, c.system);
        const TMER mer = chart.GetMER();
        // One pixel's size in globe units is the tolerance of each edge check below.
        const int32_t pixelX = chart.GlobeUnitsPerXPixel(), pixelY = chart.GlobeUnitsPerYPixel();
        EXPECT_NEAR(mer.Left, c.west * GU_DEGREE, pixelX);
        // The north edge is Bottom plus Height, summed in 64 bits because both are int32 globe
        // units.
        EXPECT_NEAR(int64_t { mer.Bottom } + mer.Height, c.north * GU_DEGREE, pixelY);
        EXPECT_NEAR(mer.Bottom, c.south * GU_DEGREE, pixelY);
        EXPECT_NEAR(int64_t { mer.Left } + mer.Width, c.east * GU_DEGREE, pixelX);
        EXPECT_EQ(ColourAt(chart, c.landLong, c.landLat), c.land);
        EXPECT_EQ(ColourAt(chart, c.seaLong, c.seaLat), c.sea);
    }
}

TEST_F(GdalRasterChartTest, WhatLiesOutsideAProjectedImageIsTransparent)
{
    TGdalChartObject& chart = NewChart();
    chart.LoadRaster(ChartFile("utm.tif"));
    // The grid's north-west corner is west of the image's north edge.
    const TMER mer = chart.GetMER();
    // One globe unit below the top keeps the point inside the MER, so TileAt finds a tile at its
    // north-west corner.
    const TGeoPoint corner { mer.Left, mer.Bottom + mer.Height - 1, 0 };
    TTextureData& tile = chart.Pyramid()->Tile(chart.Pyramid()->TileAt(0, corner));
    // A negative TransparentIndex would mean the tile has no transparent palette entry, and then
    // the texel check below would mean nothing.
    ASSERT_GE(tile.TransparentIndex, 0);
    const TPoint pixel = tile.GeoToPixel(corner);
    EXPECT_EQ(tile.Texel(int64_t { pixel.Y } * tile.RowWidth() + pixel.X), tile.TransparentIndex);
}

TEST_F(GdalRasterChartTest, UnreadableChartsGiveAMessageNamingFileAndReason)
{
    // Only the first 600 bytes of the chart, which the reader must report as damaged.
    const std::string truncated = Cut("utm.tif", 600);
    // A PNG without its world file and .aux.xml is a picture, not a chart.
    const std::string bare = Path("carta.png");
    // Copied alone, without the files that georeference it in the data folder.
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ChartFile("carta.png")), QString::fromStdString(bare)));
    const struct {
        std::string file, reason;
    } cases[] = {
        { truncated, "arquivo danificado" },
        { bare, "a imagem não tem georreferenciamento" },
        { Cut("carta.kap", 700), "arquivo danificado" },
        { Path("nenhuma.tif"), "arquivo danificado ou de formato que a GDAL não lê" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = Failure(c.file);
        EXPECT_THAT(message, StartsWith("Não foi possível ")) << message;
        // Each message must start with the same phrase, name the file's full path and give the
        // case's reason.
        EXPECT_THAT(message, HasSubstr(c.file));
        EXPECT_THAT(message, HasSubstr(c.reason));
    }
}

} // namespace
