// Opening a large layer file without and with its metadata file, reading
// every object once, and the resident object memory of a 200 MB layer file
// opened with the default cache budget. The files go to the temporary folder
// and are reused while they are whole (BenchData.h).
#include "BenchData.h"
#include "LayerTestGlobe.h"
#include "formats/GlobeLYRReader.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeStream.h"
#include "view/GlobeLayer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

// Writes objects x points of a random walk; steps are small (delta-encoded)
// unless wide, where each point jumps (written in full).
void WriteLayerFile(const std::string& path, int objects, int points, bool wide)
{
    // Each object is written in turn to this file, after the header; the file must end up holding
    // exactly the number of objects the header states.
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    // A fixed seed, so every remake of a file writes the same points and timings stay comparable
    // between runs.
    std::mt19937 random(3);
    // Narrow steps are added to the previous point; wide ones are the coordinates themselves, so
    // each point lands anywhere in range.
    std::uniform_int_distribution<int32_t> step(wide ? -400000000 : -20000, wide ? 400000000 : 20000);
    // The header goes first and carries the object count `objects`, which the loop below writes
    // exactly.
    TGlobeStreamWriter header;
    header.WriteWord(1029);
    header.WriteMER({ -972000000, -486000000, 1944000000, 972000000 });
    header.WriteInteger(objects);
    header.WriteShortString("TGeoDataObject");
    file.write(
        reinterpret_cast<const char*>(header.Bytes().data()), static_cast<qint64>(header.Bytes().size()));
    for (int k = 0; k < objects; ++k) {
        TGeoDataObject object(nullptr);
        object.ID = k;
        TPointStore& chain = object.Chains.Chain(0);
        chain.SetCount(points);
        // Start points spread over a grid by the object's index: for k = 301, Long = 1 * 3,000,000
        // - 900,000,000 = -897,000,000 and Lat = 1 * 3,000,000 - 450,000,000 = -447,000,000.
        TGeoPoint p { (k % 300) * 3000000 - 900000000, (k % 150) * 3000000 - 450000000, 0 };
        for (int i = 0; i < points; ++i) {
            // The point is stored before it is stepped, so point 0 is always the grid start.
            chain.SetPoint(i, p);
            // When wide, longitude doubles the drawn value (up to ±800,000,000) while latitude
            // stays within ±400,000,000.
            p.Long = wide ? step(random) * 2 : p.Long + step(random);
            p.Lat = wide ? step(random) : p.Lat + step(random);
        }
        TGlobeStreamWriter writer;
        object.SaveToStream(writer);
        file.write(
            reinterpret_cast<const char*>(writer.Bytes().data()), static_cast<qint64>(writer.Bytes().size()));
    }
    // A zero 32-bit integer after the last object, written raw in the machine's byte order.
    const int32_t end = 0;
    file.write(reinterpret_cast<const char*>(&end), 4);
}

std::string MakeLayerFile(const std::string& name, int objects, int points, bool wide)
{
    // The writer runs only when the file or its noted size and SHA-256 no longer match; the lambda
    // copies its arguments.
    return bench::ReusedFile(QDir::tempPath().toStdString() + "/" + name,
        [=](const std::string& path) { WriteLayerFile(path, objects, points, wide); });
}

const std::string& MillionPointFile()
{
    // Made once per process: 10,000 objects of 100 points, the million the "points" counter
    // reports.
    static const std::string path = MakeLayerFile("brumex-bench-1m.lyr", 10000, 100, false);
    return path;
}

TGlobeLYRReader& Open(LayerTestGlobe& globe, const std::string& path)
{
    auto* reader = new TGlobeLYRReader(globe);
    globe.store->CreateLayer("TGlobeLayer").SetObjectSource(reader);
    reader->SetFileName(path);
    reader->SetActive(true);
    return *reader;
}

// Anonymous resident memory of the process in kilobytes (the mapped file's
// pages are not in it).
long RssAnonKB()
{
    // Lines look like "RssAnon:   1234 kB"; only the key and the number are read, and each other
    // line is skipped up to 256 characters.
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> value;
            return value;
        }
        status.ignore(256, '\n');
    }
    // 0 when the field is absent or the file cannot be read, which makes "anon RSS growth KB" read
    // as 0 too.
    return 0;
}

void OpenWithoutMetaData(benchmark::State& state)
{
    const std::string& path = MillionPointFile();
    for (auto _ : state) {
        LayerTestGlobe globe;
        globe.metaDataLocation = TSaveMetaDataLocation::smdDiscard;
        benchmark::DoNotOptimize(Open(globe, path).Count());
    }
    state.counters["points"] = 1e6;
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void OpenWithMetaData(benchmark::State& state)
{
    // The first opening runs untimed, in its own scope, so its globe is gone before the timed
    // openings.
    const std::string& path = MillionPointFile();
    {
        LayerTestGlobe globe;
        Open(globe, path);
    }
    int64_t recordsRead = 0;
    for (auto _ : state) {
        LayerTestGlobe globe;
        // Summed over all iterations: the total count of records the timed openings read.
        recordsRead += Open(globe, path).RecordsRead();
    }
    state.counters["records read"] = static_cast<double>(recordsRead);
}

void ReadEveryObject(benchmark::State& state)
{
    const std::string& path = MillionPointFile();
    LayerTestGlobe globe;
    TGlobeLYRReader& reader = Open(globe, path);
    const auto readAll = [&reader] {
        for (int i = 0; i < reader.Count(); ++i)
            benchmark::DoNotOptimize(reader.GetObject(i).ID);
    };
    readAll(); // the first pass fills the cache and the file's pages, untimed
    for (auto _ : state)
        readAll();
    state.counters["objects"] = reader.Count();
    state.counters["cache KB"] = static_cast<double>(globe.ObjectCache().Total()) / 1024;
}

void OpenLargeFile(benchmark::State& state)
{
    // 25,000 objects of 1,000 points written in full: about 200 MB.
    const std::string path = MakeLayerFile("brumex-bench-200mb.lyr", 25000, 1000, true);
    // Taken before any opening, so the growth covers only what the reader and its cache keep.
    const long before = RssAnonKB();
    for (auto _ : state) {
        LayerTestGlobe globe;
        globe.metaDataLocation = TSaveMetaDataLocation::smdDiscard;
        TGlobeLYRReader& reader = Open(globe, path);
        // Set inside the loop, so the counters keep the last iteration's values; with
        // Iterations(1) that is the only one.
        state.counters["cache KB"] = static_cast<double>(globe.ObjectCache().Total()) / 1024;
        state.counters["anon RSS growth KB"] = static_cast<double>(RssAnonKB() - before);
        state.counters["anon RSS KB"] = static_cast<double>(RssAnonKB());
        state.counters["objects"] = reader.Count();
    }
    state.counters["file MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

} // namespace

BENCHMARK(OpenWithoutMetaData)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenWithMetaData)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadEveryObject)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenLargeFile)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The offscreen platform lets the benchmarks run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Registration must come before the runs, since every benchmark opens a layer file.
    RegisterLayerFileClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
