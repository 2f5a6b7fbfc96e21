// Files read through GDAL, made by GDAL's own tools:
//  - a GeoPackage of 1,000,000 points, the vertices of Natural Earth's
//    1:10m countries twice over (ogr2ogr with SpatiaLite's
//    ST_DissolvePoints), each titled, made once beside the fetched data:
//    opening without a metadata file (every feature read once), with it (no
//    feature read), and `ogr2ogr -f Memory` of the same file in the same run;
//  - a 10,000 x 10,000 RGB GeoTIFF in UTM 23S on SIRGAS 2000, in a
//    temporary folder: the chart's first draw in a 1024 x 768 view (its
//    pyramid's tiles warped, or read back from the disk cache), each pan
//    after it with the whole chart in view, and each pan at the chart's own
//    resolution (new tiles warped as they come into view).
// CPU time: the machine is shared. Peak RSS is the process's: run the
// chart benchmarks alone (--benchmark_filter=GeoTiff) to read theirs.
#include "BenchData.h"
#include "LayerTestGlobe.h"
#include "ProcessTiming.h"
#include "formats/GdalRasterChart.h"
#include "formats/GdalVectorSource.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeUnits.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// The vertices of the 1:10m countries, twice, cut to a million points.
std::string MakeGeoPackage(std::string& why)
{
    for (const char* part : { "ne_10m_countries.shx", "ne_10m_countries.dbf" })
        if (bench::CheckedDataFile(part, &why).empty())
            return {};
    const std::string countries = bench::CheckedDataFile("ne_10m_countries.shp", &why);
    if (countries.empty())
        return {};
    return bench::ReusedFile(bench::DataFolder() + "/ne_10m_vertices.gpkg", [&](const std::string& out) {
        const std::string all = out + ".todos.gpkg";
        const bool made
            = Run("ogr2ogr -f GPKG -nln vertices -explodecollections -nlt POINT -dialect SQLite -sql "
                  "\"SELECT name || ' ' || n AS nome, ST_DissolvePoints(geometry) AS geometry "
                  "FROM ne_10m_countries, (SELECT 1 AS n UNION ALL SELECT 2) ORDER BY n\" '"
                  + all + "' '" + countries + "'")
            && Run("ogr2ogr -f GPKG -nln vertices -limit 1000000 '" + out + "' '" + all + "'");
        QFile::remove(QString::fromStdString(all));
        if (!made)
            why = "ogr2ogr could not make the GeoPackage (Debian package gdal-bin, with SpatiaLite)";
    });
}

// The files, made once for the whole run.
class TBenchFiles {
public:
    TBenchFiles()
    {
        m_geoPackage = MakeGeoPackage(m_whyNoGeoPackage);
        m_geoTiff = m_folder.path().toStdString() + "/carta.tif";
        m_madeGeoTiff = Run(
            "gdal_create -q -of GTiff -ot Byte -outsize 10000 10000 -bands 3 -burn 230 -burn 240 -burn 250 "
            "-a_srs EPSG:31983 -a_ullr 600000 7500000 700000 7400000 -co COMPRESS=DEFLATE -co TILED=YES '"
            + m_geoTiff + "'");
    }
    // Empty, with the reason, when the GeoPackage could not be made.
    const std::string& GeoPackage() const { return m_geoPackage; }
    const std::string& WhyNoGeoPackage() const { return m_whyNoGeoPackage; }
    bool MadeGeoTiff() const { return m_madeGeoTiff; }
    const std::string& GeoTiff() const { return m_geoTiff; }

private:
    QTemporaryDir m_folder;
    std::string m_geoPackage, m_whyNoGeoPackage, m_geoTiff;
    bool m_madeGeoTiff = false;
};

TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
}

bool HaveGeoPackage(benchmark::State& state)
{
    if (!Files().GeoPackage().empty())
        return true;
    state.SkipWithError(Files().WhyNoGeoPackage().c_str());
    return false;
}

bool HaveGeoTiff(benchmark::State& state)
{
    if (Files().MadeGeoTiff())
        return true;
    state.SkipWithError("needs gdal_create (Debian package gdal-bin)");
    return false;
}

int OpenGeoPackage(TSaveMetaDataLocation location)
{
    LayerTestGlobe globe;
    globe.metaDataLocation = location;
    auto* source = new TGdalVectorSource(globe);
    globe.store->CreateLayer("TGlobeLayer").SetObjectSource(source);
    source->SetFileName(Files().GeoPackage());
    source->SetActive(true);
    return source->Count();
}

void RunOpenings(benchmark::State& state, TSaveMetaDataLocation location)
{
    if (!HaveGeoPackage(state))
        return;
    const bench::TCpuClock clock;
    int objects = 0;
    for (auto _ : state)
        objects = OpenGeoPackage(location);
    state.counters["objects"] = objects;
    state.counters["cpu_s_per_open"] = clock.PerIteration(state);
}

void BM_GeoPackageOpenWithoutMetaData(benchmark::State& state)
{
    RunOpenings(state, TSaveMetaDataLocation::smdDiscard);
}
BENCHMARK(BM_GeoPackageOpenWithoutMetaData)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GeoPackageOpenWithMetaData(benchmark::State& state)
{
    // The first opening writes the metadata file; the measured ones read it.
    if (!Files().GeoPackage().empty())
        OpenGeoPackage(TSaveMetaDataLocation::smdWithDataFile);
    RunOpenings(state, TSaveMetaDataLocation::smdWithDataFile);
}
BENCHMARK(BM_GeoPackageOpenWithMetaData)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GeoPackageOgr2ogrMemory(benchmark::State& state)
{
    if (!HaveGeoPackage(state))
        return;
    bench::TimeCommand(
        state, "ogr2ogr -f Memory memory '" + Files().GeoPackage() + "' > /dev/null", "ogr2ogr failed");
}
BENCHMARK(BM_GeoPackageOgr2ogrMemory)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The tiles charts keep on disk, all of them.
void ForgetChartTiles()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/cartas").removeRecursively();
}

// A globe window the size of the view, the chart alone in a layer.
class TChartView {
public:
    TChartView()
    {
        m_globe.SetScrollBars(TScrollStyle::ssNone);
        m_globe.setAttribute(Qt::WA_DontShowOnScreen);
        m_globe.resize(WIDTH, HEIGHT);
        m_globe.show();
        QCoreApplication::processEvents();
        TGlobeLayer& layer = m_globe.LayerStore()->CreateLayer("TGlobeLayer");
        m_chart = new TGdalChartObject(&layer.ObjectSource());
    }
    void Load()
    {
        m_chart->LoadRaster(Files().GeoTiff());
        ZoomToBitmap(m_globe, *m_chart);
    }
    void Draw()
    {
        QPainter painter(&m_image);
        m_globe.RenderToCanvas(painter, QRect(0, 0, WIDTH, HEIGHT), true);
    }
    // A pixel of the chart to a pixel of the screen, its west edge in view.
    void ZoomToFullResolution()
    {
        const TMER mer = m_chart->GetMER();
        TGlobeProjection& projection = m_globe.Projection();
        const TProjectedPoint west = projection.LongLatToXY(mer.Left, mer.Bottom + mer.Height / 2);
        const TProjectedPoint east
            = projection.LongLatToXY(mer.Left + mer.Width, mer.Bottom + mer.Height / 2);
        projection.SetScaleFactor(projection.ScaleFactor() * m_chart->Pyramid()->Base().width
            / std::max(1, std::abs(east.point.X - west.point.X)));
        m_globe.CenterOn(mer.Left + WIDTH / 2 * m_chart->GlobeUnitsPerXPixel(), mer.Bottom + mer.Height / 2);
    }
    // Moves the view `step` globe units to the east (west when negative) and draws it.
    void PanEast(int32_t step)
    {
        const TGeoPoint centre = m_globe.Projection().XYToGeo(WIDTH / 2, HEIGHT / 2).point;
        m_globe.CenterOn(centre.Long + step, centre.Lat);
        Draw();
    }
    TGdalChartObject& Chart() { return *m_chart; }

private:
    TGlobe4 m_globe;
    TGdalChartObject* m_chart = nullptr;
    QImage m_image { WIDTH, HEIGHT, QImage::Format_RGB32 };
};

void RunFirstDraws(benchmark::State& state, bool tilesOnDisk)
{
    if (!HaveGeoTiff(state))
        return;
    ForgetChartTiles();
    if (tilesOnDisk) {
        TChartView view;
        view.Load();
        view.Draw();
    }
    double cpu = 0;
    int warped = 0;
    for (auto _ : state) {
        const bench::TCpuClock clock;
        TChartView view;
        view.Load();
        view.Draw();
        cpu += clock.Seconds();
        warped = view.Chart().Pyramid()->TilesWarped();
        state.PauseTiming();
        if (!tilesOnDisk)
            ForgetChartTiles();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    state.counters["tiles_warped"] = warped;
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}

void BM_GeoTiffChartFirstDraw(benchmark::State& state)
{
    RunFirstDraws(state, false);
}
BENCHMARK(BM_GeoTiffChartFirstDraw)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GeoTiffChartFirstDrawTilesOnDisk(benchmark::State& state)
{
    RunFirstDraws(state, true);
}
BENCHMARK(BM_GeoTiffChartFirstDrawTilesOnDisk)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GeoTiffChartPan(benchmark::State& state)
{
    if (!HaveGeoTiff(state))
        return;
    TChartView view;
    view.Load();
    view.Draw();
    // A tenth of the view to the east each time, back and forth.
    const int32_t step = DegToGU(0.1);
    int direction = 1;
    const bench::TCpuClock clock;
    for (auto _ : state) {
        view.PanEast(direction * step);
        direction = -direction;
    }
    state.counters["cpu_ms"] = clock.PerIteration(state) * 1000;
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}
BENCHMARK(BM_GeoTiffChartPan)->UseRealTime()->Unit(benchmark::kMillisecond);

// A quarter of the view to the east each time, across the chart: each pan
// brings a new column of tiles into view.
void BM_GeoTiffChartPanAtFullResolution(benchmark::State& state)
{
    if (!HaveGeoTiff(state))
        return;
    TChartView view;
    view.Load();
    view.ZoomToFullResolution();
    view.Draw();
    const int warpedBefore = view.Chart().Pyramid()->TilesWarped();
    const int32_t step = WIDTH / 4 * view.Chart().GlobeUnitsPerXPixel();
    const bench::TCpuClock clock;
    for (auto _ : state)
        view.PanEast(step);
    const double pans = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = clock.PerIteration(state) * 1000;
    state.counters["tiles_warped_per_pan"] = (view.Chart().Pyramid()->TilesWarped() - warpedBefore) / pans;
    state.counters["peak_rss_mb"] = bench::PeakRssMb();
}
BENCHMARK(BM_GeoTiffChartPanAtFullResolution)->UseRealTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chart tiles of this run only, out of the user's own cache folder.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    QApplication app(argc, argv);
    RegisterGdalVectorSource();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
