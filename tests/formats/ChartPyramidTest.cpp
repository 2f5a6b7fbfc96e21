/*
 * Checks the tile pyramid behind a GDAL raster chart. Tiles are warped from the chart only when
 * asked for, written to the chart file's cache folder and read back by a later opening. Damaged or
 * stale tile files are made again. Drawing makes only the tiles the view shows, at the level its
 * scale needs. Each test copies the chart into its own temporary folder, so the cache and the
 * file's time belong to that test alone.
 */
#include "formats/ChartPyramid.h"
#include "common/TestPictures.h"
#include "formats/GdalRasterChart.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeUnits.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobeUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A chart of 1200 x 900 pixels: four levels, the top one a single tile.
const QString CHART = QStringLiteral("grande.tif");
// This is -43.25 degrees longitude and -22.9 latitude in globe units: -43 minus a quarter degree,
// and -22 minus nine tenths.
const TGeoPoint IN_BAY { -43 * GU_DEGREE - GU_DEGREE / 4, -22 * GU_DEGREE - GU_DEGREE * 9 / 10, 0 };
// Packs 200, 60 and 40 into the low three bytes, the same values the drawn pictures are checked
// against with qRgb.
constexpr TColor RED = 200 | 60 << 8 | 40 << 16;

// A globe window with the chart alone in a layer, zoomed to it.
class ChartPyramidTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = folder.path() + "/" + CHART;
        // The chart is copied so that its cache and its modification time can be changed without
        // touching the shared test data.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/gdal/") + CHART, file));
        globe.SetScrollBars(TScrollStyle::ssNone);
        // The globe is shown but never put on screen, so Draw renders at a real 400 x 300 size.
        globe.setAttribute(Qt::WA_DontShowOnScreen);
        globe.resize(400, 300);
        globe.show();
        QCoreApplication::processEvents();
        layer = &globe.LayerStore()->CreateLayer("TGlobeLayer");
    }

    // Each call opens a new chart object on the same copied file, with a pyramid of its own, so a
    // later call sees what earlier ones left in the cache.
    TGdalChartObject& Open()
    {
        auto* chart = new TGdalChartObject(&layer->ObjectSource());
        chart->LoadRaster(file.toStdString());
        return *chart;
    }

    // Renders into RGB32 so that pixel() answers can be compared with qRgb values.
    QImage Draw()
    {
        QImage picture(globe.width(), globe.height(), QImage::Format_RGB32);
        QPainter painter(&picture);
        globe.RenderToCanvas(painter, picture.rect(), true);
        return picture;
    }

    // Tile(key) warps the tile or reads it from disk, as the counters then show. The point is
    // mapped to a tile pixel, and its row-major index is computed in 64 bits.
    static TColor ColourAt(TChartPyramid& pyramid, const TTileKey& key, const TGeoPoint& point)
    {
        TTextureData& tile = pyramid.Tile(key);
        const TPoint pixel = tile.GeoToPixel(point);
        return tile.PaletteColor(tile.Texel(int64_t { pixel.Y } * tile.RowWidth() + pixel.X));
    }

    // The tiles on disk, by level.
    static std::vector<int> TilesOnDisk(const TChartPyramid& pyramid)
    {
        // Each .tile file counts under the number before the first '-' in its name; for example,
        // "2-..." adds one to levels[2].
        std::vector<int> levels(static_cast<size_t>(pyramid.LevelCount()), 0);
        for (const QString& name : QDir(pyramid.Cache().Folder()).entryList({ "*.tile" }, QDir::Files))
            ++levels[static_cast<size_t>(name.section('-', 0, 0).toInt())];
        return levels;
    }

    QTemporaryDir folder;
    QString file;
    TGlobe4 globe;
    TGlobeLayer* layer = nullptr;
};

TEST_F(ChartPyramidTest, TilesAreWarpedOnceAndReadBackByTheNextOpening)
{
    TChartPyramid& first = *Open().Pyramid();
    ASSERT_EQ(first.LevelCount(), 4);
    EXPECT_EQ(first.TilesWarped(), 1) << "the top tile, to find a damaged file at once";
    // Asking for the level-0 tile holding IN_BAY warps one tile more than the top tile made at
    // opening, so the count becomes two.
    const TTileKey bay = first.TileAt(0, IN_BAY);
    EXPECT_EQ(ColourAt(first, bay, IN_BAY), RED);
    EXPECT_EQ(first.TilesWarped(), 2);

    // A second opening of the unchanged file finds both tiles on disk and warps none.
    TChartPyramid& again = *Open().Pyramid();
    EXPECT_EQ(ColourAt(again, bay, IN_BAY), RED);
    EXPECT_EQ(again.TilesWarped(), 0);
    EXPECT_EQ(again.TilesReadFromDisk(), 2);
}

// Whatever happened to a tile file, it is made again and shows the chart.
TEST_F(ChartPyramidTest, DamagedTilesAreMadeAgainNeverMisread)
{
    // Reads a tile file whole, lets how damage the bytes, and writes them back over the same file.
    const auto change = [](const QString& name, const std::function<void(QByteArray&)>& how) {
        QFile tile(name);
        ASSERT_TRUE(tile.open(QIODevice::ReadOnly));
        QByteArray bytes = tile.readAll();
        tile.close();
        how(bytes);
        ASSERT_TRUE(tile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tile.write(bytes);
    };
    // The bay tile is made first, so its file exists to be damaged.
    TChartPyramid& made = *Open().Pyramid();
    const TTileKey bay = made.TileAt(0, IN_BAY);
    ColourAt(made, bay, IN_BAY);
    const QString bayFile = made.Cache().TileFile(bay), topFile = made.Cache().TileFile(made.TopTile());
    const struct {
        const char* damage;
        std::function<void(QByteArray&)> how;
    } cases[] = {
        { "a byte changed",
            [](QByteArray& b) { b[b.size() / 2] = static_cast<char>(b[b.size() / 2] ^ 0x10); } },
        { "cut short", [](QByteArray& b) { b.truncate(b.size() / 2); } },
        { "empty", [](QByteArray& b) { b.clear(); } },
        { "the key changed", [](QByteArray& b) { b[8] = 1; } },
        { "another tile's file, whole",
            [&](QByteArray& b) {
                // This is a file intact in itself but written for another key.
                QFile top(topFile);
                ASSERT_TRUE(top.open(QIODevice::ReadOnly));
                b = top.readAll();
            } },
    };
    // The cases run in turn on one file, each damaging the tile remade by the case before it. The
    // reopening must warp once and still read RED, and a third opening must read the remade tile.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        change(bayFile, c.how);
        TChartPyramid& reopened = *Open().Pyramid();
        EXPECT_EQ(ColourAt(reopened, bay, IN_BAY), RED);
        EXPECT_EQ(reopened.TilesWarped(), 1);
        TChartPyramid& third = *Open().Pyramid();
        ColourAt(third, bay, IN_BAY);
        EXPECT_EQ(third.TilesWarped(), 0) << "the tile made again was kept";
    }
}

TEST_F(ChartPyramidTest, ATouchedChartFileHasItsTilesMadeAnew)
{
    TChartPyramid& made = *Open().Pyramid();
    const TTileKey bay = made.TileAt(0, IN_BAY);
    ColourAt(made, bay, IN_BAY);
    // Moves the chart's modification time a day ahead, so the cache sees a changed chart.
    QFile chart(file);
    ASSERT_TRUE(chart.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        chart.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    chart.close();

    TChartPyramid& reopened = *Open().Pyramid();
    EXPECT_EQ(reopened.Cache().Folder(), made.Cache().Folder()) << "one folder a chart file";
    EXPECT_FALSE(QFile::exists(reopened.Cache().TileFile(bay))) << "the old tiles went";
    EXPECT_EQ(reopened.TilesWarped(), 1);
    EXPECT_EQ(reopened.TilesReadFromDisk(), 0);
}

// The whole chart in view takes a few tiles of a coarse level; zoomed into
// the bay, a few tiles of the chart's own resolution. Both pictures show the
// bay where it is.
TEST_F(ChartPyramidTest, ADrawMakesOnlyTheTilesTheViewShowsAtItsResolution)
{
    TGdalChartObject& chart = Open();
    // Fitting the whole chart into the view draws from coarser levels only, so no level-0 tile is
    // made.
    ZoomToBitmap(globe, chart);
    QImage picture = Draw();
    SaveTestPicture(picture, "whole-chart");
    const TChartPyramid& pyramid = *chart.Pyramid();
    std::vector<int> tiles = TilesOnDisk(pyramid);
    EXPECT_EQ(tiles[0], 0) << "no tile of the finest level";
    // Maps a geographic point to device pixels under the current projection, so the checks follow
    // each zoom.
    const auto screen = [&](const TGeoPoint& point) {
        const TProjectedPoint device = globe.Projection().GeoToXY(point);
        return QPoint(device.point.X, device.point.Y);
    };
    EXPECT_EQ(picture.pixel(screen(IN_BAY)), qRgb(200, 60, 40));

    // The bay's south-west corner, at the chart's own resolution.
    const auto at = [](double longitude, double latitude) {
        return TGeoPoint { DegToGUOfDouble(longitude), DegToGUOfDouble(latitude), 0 };
    };
    // The probes lie 0.01 degree from this corner: the north-east one is expected red, and the
    // south-west one the colour 230, 240, 250.
    const TGeoPoint corner = at(-43.3, -22.95);
    globe.CenterOn(corner.Long, corner.Lat);
    TGlobeProjection& projection = globe.Projection();
    // Eight times the scale brings the view down to the chart's own resolution, which level 0
    // serves.
    projection.SetScaleFactor(projection.ScaleFactor() * 8);
    picture = Draw();
    SaveTestPicture(picture, "bay-corner-zoomed-in");
    tiles = TilesOnDisk(pyramid);
    EXPECT_GT(tiles[0], 0);
    EXPECT_LE(tiles[0], 4) << "a 400 x 300 view shows at most 2 x 2 tiles of 256 pixels";
    EXPECT_EQ(picture.pixel(screen(at(-43.29, -22.94))), qRgb(200, 60, 40));
    EXPECT_EQ(picture.pixel(screen(at(-43.31, -22.96))), qRgb(230, 240, 250));
}

} // namespace
