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
    return static_cast<TColor>(red | green << 8 | blue << 16);
}

class GdalRasterChartTest : public FileReaderFixture<TGlobeObjectSource> {
protected:
    TGdalChartObject& NewChart()
    {
        layer = &globe.store->CreateLayer("TGlobeLayer");
        return *new TGdalChartObject(&layer->ObjectSource());
    }
    // The colour the chart shows at a longitude and latitude (degrees).
    static TColor ColourAt(TGdalChartObject& chart, double longitude, double latitude)
    {
        chart.GetMER();
        TTextureData& texture = chart.TextureData();
        const TPoint pixel = texture.GeoToPixel({ DegToGUOfDouble(longitude), DegToGUOfDouble(latitude), 0 });
        return texture.PaletteColor(texture.Texel(int64_t { pixel.Y } * texture.RowWidth() + pixel.X));
    }
    std::string Failure(const std::string& file)
    {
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
        TColor inBay, ashore;
    } cases[] = {
        { "utm.tif", "SIRGAS 2000 / UTM zone 23S (EPSG:31983)", -43.4413941, -22.7746688, -42.969168,
            -23.1050046, Rgb(200, 60, 40), Rgb(230, 240, 250) },
        { "carta.png", "SIRGAS 2000 / UTM zone 23S (EPSG:31983)", -43.4413941, -22.7746688, -42.969168,
            -23.1050046, Rgb(200, 60, 40), Rgb(230, 240, 250) },
        { "paleta.tif", "WGS 84 / Pseudo-Mercator (EPSG:3857)", -43.3886282, -22.7349778, -43.0293021,
            -22.9833068, Rgb(120, 80, 40), Rgb(170, 210, 240) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TGdalChartObject& chart = NewChart();
        chart.LoadRaster(ChartFile(c.file));
        EXPECT_EQ(chart.Georeference().coordinateSystem, c.system);
        const TMER mer = chart.GetMER();
        const int32_t pixelX = chart.GlobeUnitsPerXPixel(), pixelY = chart.GlobeUnitsPerYPixel();
        EXPECT_NEAR(mer.Left, c.west * GU_DEGREE, pixelX);
        EXPECT_NEAR(int64_t { mer.Bottom } + mer.Height, c.north * GU_DEGREE, pixelY);
        EXPECT_NEAR(mer.Bottom, c.south * GU_DEGREE, pixelY);
        // Rows of whole 4-byte words may add up to three pixels in the east.
        EXPECT_GE(int64_t { mer.Left } + mer.Width, c.east * GU_DEGREE - pixelX);
        EXPECT_LE(int64_t { mer.Left } + mer.Width, c.east * GU_DEGREE + 4 * pixelX);
        EXPECT_EQ(ColourAt(chart, -43.25, -22.9), c.inBay);
        EXPECT_EQ(ColourAt(chart, -43.38, -22.95), c.ashore);
    }
}

TEST_F(GdalRasterChartTest, WhatLiesOutsideAProjectedImageIsTransparent)
{
    TGdalChartObject& chart = NewChart();
    chart.LoadRaster(ChartFile("utm.tif"));
    ASSERT_GE(chart.TransparentIndex(), 0);
    // The grid's north-west corner is west of the image's north edge.
    const TMER mer = chart.GetMER();
    TTextureData& texture = chart.TextureData();
    const TPoint corner = texture.GeoToPixel({ mer.Left, mer.Bottom + mer.Height - 1, 0 });
    EXPECT_EQ(texture.Texel(int64_t { corner.Y } * texture.RowWidth() + corner.X), chart.TransparentIndex());
}

TEST_F(GdalRasterChartTest, UnreadableChartsGiveAMessageNamingFileAndReason)
{
    QFile source(QString::fromStdString(ChartFile("utm.tif")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::string truncated = Path("cortada.tif");
    QFile cut(QString::fromStdString(truncated));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(source.readAll().left(600));
    cut.close();
    // A PNG without its world file and .aux.xml is a picture, not a chart.
    const std::string bare = Path("carta.png");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ChartFile("carta.png")), QString::fromStdString(bare)));
    const struct {
        std::string file, reason;
    } cases[] = {
        { truncated, "arquivo danificado" },
        { bare, "a imagem não tem georreferenciamento" },
        { Path("nenhuma.tif"), "arquivo danificado ou de formato que a GDAL não lê" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = Failure(c.file);
        EXPECT_THAT(message, StartsWith("Não foi possível ")) << message;
        EXPECT_THAT(message, HasSubstr(c.file));
        EXPECT_THAT(message, HasSubstr(c.reason));
    }
}

} // namespace
