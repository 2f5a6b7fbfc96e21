// The simplified versions of the chains, kept in the metadata file of each
// file reader so that a later opening builds none.
#include "FormatTestFiles.h"
#include "LayerTestGlobe.h"
#include "formats/GdalVectorSource.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "formats/GlobeMIFReader.h"
#include "formats/GlobeSHPReader.h"
#include "geo/ChainDetail.h"
#include "geo/GeoDataObject.h"
#include "view/GlobeLayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using Bytes = std::vector<uint8_t>;

// The whole file as bytes, or empty if it cannot be opened.
Bytes ReadFile(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteFile(const std::string& name, const Bytes& bytes)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The reader is attached to a new layer before it gets the file name and is made active, which
// reads the file.
template <typename Reader> Reader& OpenIn(LayerTestGlobe& globe, const std::string& name)
{
    auto* reader = new Reader(globe);
    globe.store->CreateLayer("TGlobeLayer").SetObjectSource(reader);
    reader->SetFileName(name);
    reader->SetActive(true);
    return *reader;
}

// Every chain of every object has the versions building them gives; answers
// how many chains have any.
int ExpectVersionsAsBuilt(TGlobeObjectSource& source)
{
    int simplified = 0;
    for (int i = 0; i < source.Count(); ++i) {
        auto* object = dynamic_cast<TGeoDataObject*>(&source.GetObject(i));
        for (int k = 0; object && k < object->Chains.Count(); ++k) {
            TPointStore& chain = object->Chains.Chain(k);
            const auto built = TChainDetail::Build(chain);
            const TChainDetail* kept = chain.Detail();
            // A chain has kept versions exactly when building them gives any.
            EXPECT_EQ(kept != nullptr, built != nullptr) << "object " << i << " chain " << k;
            if (!built || !kept)
                continue;
            ++simplified;
            EXPECT_EQ(kept->Levels().size(), built->Levels().size());
            // Levels are compared only up to the shorter list, so a size mismatch, already
            // reported, cannot index past the end.
            for (size_t l = 0; l < std::min(kept->Levels().size(), built->Levels().size()); ++l) {
                EXPECT_EQ(kept->Levels()[l].Error, built->Levels()[l].Error);
                EXPECT_EQ(kept->Levels()[l].Kept, built->Levels()[l].Kept);
            }
        }
    }
    return simplified;
}

// Each test gets its own folder, so metadata files never carry over between tests.
class KeptVersionsTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder.path().toStdString() + "/" + name; }
    std::string Copy(const std::string& from, const std::string& name)
    {
        QFile::copy(QString::fromStdString(from), QString::fromStdString(Path(name)));
        return Path(name);
    }
    // Makes the metadata file newer than its data file, as one written after it.
    void MakeCurrent(const std::string& name)
    {
        // Ten seconds past the data file, since a metadata file older than its data is treated as
        // stale and rescanned.
        std::filesystem::last_write_time(
            name + ".md", std::filesystem::last_write_time(name) + std::chrono::seconds(10));
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(KeptVersionsTest, EachReadersMetaDataFileGivesTheVersionsBuildingGives)
{
    const std::string shapefile = Copy(TestFile("ne_110m_countries.shp"), "countries.shp");
    const std::string layerFile = Path("countries.lyr");
    {
        // Metadata is discarded here, so the shapefile has no .md yet when its case below opens
        // it.
        LayerTestGlobe globe;
        globe.metaDataLocation = TSaveMetaDataLocation::smdDiscard;
        TGlobeSHPReader& source = OpenIn<TGlobeSHPReader>(globe, shapefile);
        // The layer file is written from the shapefile, so both give the same 109 simplified
        // chains.
        TGlobeLYRWriter(*source.Layers(0)).WriteToFile(layerFile);
    }
    struct Case {
        const char* name;
        std::string file;
        std::function<TGlobeObjectSource&(LayerTestGlobe&, const std::string&)> open;
        // Chains that have versions.
        int simplified;
    };
    // The GDAL source simplifies no chain, yet the check below still expects its metadata file.
    const Case cases[] = {
        { "shapefile", shapefile, OpenIn<TGlobeSHPReader>, 109 },
        { "MIF", Copy(TestFile("ne_50m_countries.mif"), "countries.mif"), OpenIn<TGlobeMIFReader>, 333 },
        { "layer file", layerFile, OpenIn<TGlobeLYRReader>, 109 },
        { "GDAL", Copy(std::string(BRUMEX_TEST_DATA) + "/gdal/mapa.geojson", "mapa.geojson"),
            OpenIn<TGdalVectorSource>, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The first opening builds the versions and writes the metadata file; the second, in a
            // fresh globe, reads them from it.
            LayerTestGlobe globe;
            EXPECT_EQ(ExpectVersionsAsBuilt(c.open(globe, c.file)), c.simplified);
        }
        ASSERT_TRUE(std::filesystem::exists(c.file + ".md"));
        const auto written = std::filesystem::last_write_time(c.file + ".md");
        LayerTestGlobe globe;
        EXPECT_EQ(ExpectVersionsAsBuilt(c.open(globe, c.file)), c.simplified);
        // Read, not replaced.
        EXPECT_EQ(std::filesystem::last_write_time(c.file + ".md"), written);
    }
}

// The metadata file of ne_110m_countries.shp as written before the
// versions were kept in it (see tests/data/metadata/README.md).
TEST_F(KeptVersionsTest, AMetaDataFileOfTheEarlierLayoutIsWrittenAgainWithTheVersions)
{
    const std::string name = Copy(TestFile("ne_110m_countries.shp"), "countries.shp");
    Copy(TestFile("ne_110m_countries.dbf"), "countries.dbf");
    // The earlier layout, which lacks the versions, is put beside the shapefile and dated after
    // it.
    const Bytes earlier = ReadFile(std::string(BRUMEX_TEST_DATA) + "/metadata/ne_110m_countries.shp.md");
    WriteFile(name + ".md", earlier);
    MakeCurrent(name);
    {
        LayerTestGlobe globe;
        TGlobeSHPReader& scanned = OpenIn<TGlobeSHPReader>(globe, name);
        // That file does not count as current: all 177 records are scanned again.
        EXPECT_EQ(scanned.RecordsRead(), 177);
        EXPECT_EQ(ExpectVersionsAsBuilt(scanned), 109);
    }
    // The same bytes up to the versions, which follow.
    const Bytes written = ReadFile(name + ".md");
    ASSERT_GT(written.size(), earlier.size());
    // The earlier bytes are a prefix of the new file, so the versions are only appended.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(earlier.size())), earlier);

    LayerTestGlobe globe;
    TGlobeSHPReader& read = OpenIn<TGlobeSHPReader>(globe, name);
    // The rewritten file spares the scan.
    EXPECT_EQ(read.RecordsRead(), 0);
    EXPECT_EQ(ExpectVersionsAsBuilt(read), 109);
}

TEST_F(KeptVersionsTest, ADamagedSectionOfVersionsHasTheFileScannedAndWrittenAgain)
{
    const std::string name = Copy(TestFile("ne_110m_countries.shp"), "countries.shp");
    {
        LayerTestGlobe globe;
        OpenIn<TGlobeSHPReader>(globe, name);
    }
    // A good file, as written by the first opening.
    const Bytes good = ReadFile(name + ".md");
    // The section starts after the index of 177 entries of 8 bytes.
    const Bytes earlier = ReadFile(std::string(BRUMEX_TEST_DATA) + "/metadata/ne_110m_countries.shp.md");
    // The size of the earlier layout's file is where the versions section starts.
    const auto section = static_cast<std::ptrdiff_t>(earlier.size());
    Bytes otherLayout = good, badLevel = good;
    // Setting the section's first byte to 2 gives a layout the reader does not know.
    otherLayout[static_cast<size_t>(section)] = 2;
    // The first object's first chain: its level count beyond any built.
    badLevel[static_cast<size_t>(section) + 2 + 4 + 1 + 1] = 9;
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        { "another layout", otherLayout },
        { "a level count beyond any built", badLevel },
        { "cut inside the versions", Bytes(good.begin(), good.begin() + section + 100) },
        { "cut by one byte", Bytes(good.begin(), good.end() - 1) },
        { "a byte too many",
            [&] {
                Bytes longer = good;
                longer.push_back(0);
                return longer;
            }() },
    };
    // Each kind of damage makes the reader rescan all 177 records and write a file identical to
    // the good one, so sizes must match exactly.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(name + ".md", c.bytes);
        MakeCurrent(name);
        LayerTestGlobe globe;
        TGlobeSHPReader& reader = OpenIn<TGlobeSHPReader>(globe, name);
        EXPECT_EQ(reader.RecordsRead(), 177);
        EXPECT_EQ(ReadFile(name + ".md"), good);
    }
}
