// Opening and indexing a large shapefile: without its metadata file (every
// record read once), then with it (no record read), beside GDAL's
// `ogr2ogr -f Memory` reading every feature of the same file in the same run
// (not ogrinfo, which spends its time printing).
//
// The file comes from fetch-large.sh of the shared test data (4,864,053
// vertices in 250 polygons), checked before use (BenchData.h).
#include "BenchData.h"
#include "LayerTestGlobe.h"
#include "ProcessTiming.h"
#include "formats/GlobeSHPReader.h"
#include "geo/ChainDetail.h"
#include "geo/GeoDataObject.h"
#include "view/GlobeLayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The shapefile with its index, table and projection (GDAL wants them) copied into a folder of their own, so
// the metadata file can be written beside them.
class TCopiedShapefile {
public:
    TCopiedShapefile()
    {
        const std::string source = bench::CheckedDataFile("countries_coastline_1m.shp", &m_why);
        if (source.empty())
            return;
        const std::string stem = source.substr(0, source.size() - 4);
        for (const char* extension : { ".shp", ".shx", ".dbf", ".prj" })
            QFile::copy(QString::fromStdString(stem + extension),
                QString::fromStdString(m_folder.path().toStdString() + "/large" + extension));
    }
    std::string Name() const { return m_folder.path().toStdString() + "/large.shp"; }
    bool Exists() const { return QFile::exists(QString::fromStdString(Name())); }
    // Why there is no copy.
    const char* Why() const { return m_why.c_str(); }

private:
    QTemporaryDir m_folder;
    std::string m_why;
};

TCopiedShapefile& Copied()
{
    static TCopiedShapefile copied;
    return copied;
}

// Opens the file as a layer's source and answers its object count.
int OpenAndIndex(TSaveMetaDataLocation location)
{
    LayerTestGlobe globe;
    globe.metaDataLocation = location;
    auto* reader = new TGlobeSHPReader(globe);
    globe.store->CreateLayer("TGlobeLayer").SetObjectSource(reader);
    reader->SetFileName(Copied().Name());
    reader->SetActive(true);
    return reader->Count();
}

void RunOpenings(benchmark::State& state, TSaveMetaDataLocation location)
{
    if (!Copied().Exists()) {
        state.SkipWithError(Copied().Why());
        return;
    }
    const bench::TCpuClock clock;
    int objects = 0;
    for (auto _ : state)
        objects = OpenAndIndex(location);
    state.counters["objects"] = objects;
    state.counters["cpu_s_per_open"] = clock.PerIteration(state);
}

void BM_OpenWithoutMetaData(benchmark::State& state)
{
    // No metadata file is read or written: every opening scans the file.
    RunOpenings(state, TSaveMetaDataLocation::smdDiscard);
}
BENCHMARK(BM_OpenWithoutMetaData)->UseRealTime()->MinTime(5)->Unit(benchmark::kMillisecond);

void BM_FirstOpenKeepingVersions(benchmark::State& state)
{
    // Every opening scans the file, builds the simplified versions of the
    // chains and writes them with the rest into a new metadata file.
    if (!Copied().Exists()) {
        state.SkipWithError(Copied().Why());
        return;
    }
    const bench::TCpuClock clock;
    for (auto _ : state) {
        std::filesystem::remove(Copied().Name() + ".md");
        OpenAndIndex(TSaveMetaDataLocation::smdWithDataFile);
    }
    state.counters["cpu_s_per_open"] = clock.PerIteration(state);
}
BENCHMARK(BM_FirstOpenKeepingVersions)->UseRealTime()->MinTime(5)->Unit(benchmark::kMillisecond);

// What the simplified versions cost beside the full geometry (8 bytes a
// point): in memory with every object loaded, and in the metadata file.
void CountVersionMemory(benchmark::State& state)
{
    LayerTestGlobe globe;
    globe.metaDataLocation = TSaveMetaDataLocation::smdWithDataFile;
    auto* reader = new TGlobeSHPReader(globe);
    globe.store->CreateLayer("TGlobeLayer").SetObjectSource(reader);
    reader->SetFileName(Copied().Name());
    reader->SetActive(true);
    double geometry = 0, versions = 0;
    for (int i = 0; i < reader->Count(); ++i) {
        auto& object = dynamic_cast<TGeoDataObject&>(reader->GetObject(i));
        for (int k = 0; k < object.Chains.Count(); ++k) {
            TPointStore& chain = object.Chains.Chain(k);
            geometry += 8.0 * chain.Count();
            if (const TChainDetail* detail = chain.Detail())
                versions += detail->MemorySize();
        }
        reader->ReleaseObject(i);
    }
    state.counters["geometry_MB"] = geometry / 1e6;
    state.counters["versions_in_memory_MB"] = versions / 1e6;
    state.counters["versions_in_memory_share"] = versions / geometry;
    state.counters["metadata_file_MB"]
        = static_cast<double>(std::filesystem::file_size(Copied().Name() + ".md")) / 1e6;
}

void BM_OpenWithMetaData(benchmark::State& state)
{
    // The first opening writes the metadata file; the measured ones read it.
    if (Copied().Exists())
        OpenAndIndex(TSaveMetaDataLocation::smdWithDataFile);
    RunOpenings(state, TSaveMetaDataLocation::smdWithDataFile);
    if (Copied().Exists())
        CountVersionMemory(state);
}
BENCHMARK(BM_OpenWithMetaData)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Ogr2ogrMemory(benchmark::State& state)
{
    if (!Copied().Exists() || std::system("command -v ogr2ogr >/dev/null 2>&1") != 0) {
        state.SkipWithError(Copied().Exists() ? "needs ogr2ogr (Debian package gdal-bin)" : Copied().Why());
        return;
    }
    bench::TimeCommand(
        state, "ogr2ogr -f Memory memory '" + Copied().Name() + "' > /dev/null", "ogr2ogr failed");
}
BENCHMARK(BM_Ogr2ogrMemory)->UseRealTime()->MinTime(5)->Unit(benchmark::kMillisecond);

// The same as a user meets it, a whole process: brumex-tool info opens the
// file without a metadata file, reading every record.
void BM_ToolInfoWholeProcess(benchmark::State& state)
{
    if (!Copied().Exists()) {
        state.SkipWithError(Copied().Why());
        return;
    }
    bench::TimeCommand(
        state, "'" BRUMEX_TOOL "' info '" + Copied().Name() + "' > /dev/null", "brumex-tool info failed");
}
BENCHMARK(BM_ToolInfoWholeProcess)->UseRealTime()->MinTime(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
