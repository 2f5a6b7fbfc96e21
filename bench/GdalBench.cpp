// Files read through GDAL, made by GDAL's own tools in a temporary folder:
//  - a GeoPackage of 1,000,000 points (a grid over Brazil, each titled):
//    opening without a metadata file (every feature read once), with it (no
//    feature read), and `ogr2ogr -f Memory` of the same file in the same run;
//  - a 10,000 x 10,000 RGB GeoTIFF in UTM 23S on SIRGAS 2000: the first
//    draw of the chart (reading, warping onto the geographic grid, drawing
//    a 1024 x 768 view) and each pan after it (a redraw from memory).
// CPU time: the machine is shared.
#include "LayerTestGlobe.h"
#include "formats/GdalRasterChart.h"
#include "formats/GdalVectorSource.h"
#include "geo/GlobeUnits.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeUtils.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace {

constexpr int POINTS_A_SIDE = 1000;
constexpr int WIDTH = 1024, HEIGHT = 768;

double CpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// The files, made once for the whole run.
class TBenchFiles {
public:
    TBenchFiles()
    {
        const std::string folder = m_folder.path().toStdString();
        m_geoPackage = folder + "/pontos.gpkg";
        m_geoTiff = folder + "/carta.tif";
        const std::string csv = folder + "/pontos.csv";
        QFile file(QString::fromStdString(csv));
        if (!file.open(QIODevice::WriteOnly))
            return;
        QTextStream out(&file);
        out << "x,y,nome\n";
        for (int i = 0; i < POINTS_A_SIDE; ++i)
            for (int j = 0; j < POINTS_A_SIDE; ++j)
                out << -73.0 + i * 0.04 << ',' << -33.0 + j * 0.038 << ",P" << i << '-' << j << '\n';
        file.close();
        m_made = Run("ogr2ogr -f GPKG -a_srs EPSG:4326 -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -nln pontos '"
                     + m_geoPackage + "' '" + csv + "'")
            && Run("gdal_create -q -of GTiff -ot Byte -outsize 10000 10000 -bands 3 -burn 230 -burn 240 -burn 250 "
                   "-a_srs EPSG:31983 -a_ullr 600000 7500000 700000 7400000 -co COMPRESS=DEFLATE -co TILED=YES '"
                + m_geoTiff + "'");
    }
    bool Made() const { return m_made; }
    const std::string& GeoPackage() const { return m_geoPackage; }
    const std::string& GeoTiff() const { return m_geoTiff; }

private:
    QTemporaryDir m_folder;
    std::string m_geoPackage, m_geoTiff;
    bool m_made = false;
};

TBenchFiles& Files()
{
    static TBenchFiles files;
    return files;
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
    if (!Files().Made()) {
        state.SkipWithError("needs ogr2ogr and gdal_create (Debian package gdal-bin)");
        return;
    }
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    int objects = 0;
    for (auto _ : state)
        objects = OpenGeoPackage(location);
    state.counters["objects"] = objects;
    state.counters["cpu_s_per_open"]
        = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / static_cast<double>(state.iterations());
}

void BM_GeoPackageOpenWithoutMetaData(benchmark::State& state)
{
    RunOpenings(state, TSaveMetaDataLocation::smdDiscard);
}
BENCHMARK(BM_GeoPackageOpenWithoutMetaData)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GeoPackageOpenWithMetaData(benchmark::State& state)
{
    // The first opening writes the metadata file; the measured ones read it.
    if (Files().Made())
        OpenGeoPackage(TSaveMetaDataLocation::smdWithDataFile);
    RunOpenings(state, TSaveMetaDataLocation::smdWithDataFile);
}
BENCHMARK(BM_GeoPackageOpenWithMetaData)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_GeoPackageOgr2ogrMemory(benchmark::State& state)
{
    if (!Files().Made()) {
        state.SkipWithError("needs ogr2ogr and gdal_create (Debian package gdal-bin)");
        return;
    }
    const std::string command = "ogr2ogr -f Memory memory '" + Files().GeoPackage() + "' > /dev/null";
    const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state)
        if (!Run(command))
            state.SkipWithError("ogr2ogr failed");
    state.counters["cpu_s_per_open"]
        = (CpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GeoPackageOgr2ogrMemory)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
    TGlobe4& Globe() { return m_globe; }

private:
    TGlobe4 m_globe;
    TGdalChartObject* m_chart = nullptr;
    QImage m_image { WIDTH, HEIGHT, QImage::Format_RGB32 };
};

void BM_GeoTiffChartFirstDraw(benchmark::State& state)
{
    if (!Files().Made()) {
        state.SkipWithError("needs ogr2ogr and gdal_create (Debian package gdal-bin)");
        return;
    }
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        TChartView view;
        view.Load();
        view.Draw();
    }
    state.counters["cpu_ms"] = (CpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GeoTiffChartFirstDraw)->UseRealTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_GeoTiffChartPan(benchmark::State& state)
{
    if (!Files().Made()) {
        state.SkipWithError("needs ogr2ogr and gdal_create (Debian package gdal-bin)");
        return;
    }
    TChartView view;
    view.Load();
    view.Draw();
    // A tenth of the view to the east each time, back and forth.
    const int32_t step = DegToGU(0.1);
    int direction = 1;
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        const TGeoPoint centre = view.Globe().Projection().XYToGeo(WIDTH / 2, HEIGHT / 2).point;
        view.Globe().CenterOn(centre.Long + direction * step, centre.Lat);
        direction = -direction;
        view.Draw();
    }
    state.counters["cpu_ms"] = (CpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GeoTiffChartPan)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterGdalVectorSource();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
