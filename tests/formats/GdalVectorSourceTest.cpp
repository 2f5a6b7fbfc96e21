#include "formats/GdalVectorSource.h"
#include "FileReaderFixture.h"
#include "common/FailureOf.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "view/GlobePresenterStore.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using ::testing::HasSubstr;
using ::testing::StartsWith;
using enum TGlobeObjectState;

namespace {

std::string GdalTestFile(const std::string& name)
{
    return std::string(BRUMEX_TEST_DATA) + "/gdal/" + name;
}

// Vertices after a reprojection round trip land within a GlobeUnit.
constexpr int32_t TOLERANCE = 2;

void ExpectAt(const TGeoPoint& point, double longitude, double latitude)
{
    EXPECT_NEAR(point.Long, longitude * GU_DEGREE, TOLERANCE) << "longitude " << longitude;
    EXPECT_NEAR(point.Lat, latitude * GU_DEGREE, TOLERANCE) << "latitude " << latitude;
}

class GdalVectorSourceTest : public FileReaderFixture<TGdalVectorSource> {
protected:
    // A copy in the temporary folder, so that metadata files go there.
    std::string Copy(const std::string& name)
    {
        const std::string copy = Path(name);
        QFile::copy(QString::fromStdString(GdalTestFile(name)), QString::fromStdString(copy));
        return copy;
    }

    // The file's beginning, as an interrupted download leaves it.
    std::string Truncated(const std::string& name, double fraction)
    {
        QFile source(QString::fromStdString(GdalTestFile(name)));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        const std::string copy = Path("cortado-" + name);
        QFile target(QString::fromStdString(copy));
        EXPECT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(bytes.left(static_cast<qsizetype>(bytes.size() * fraction)));
        return copy;
    }

    std::string OpenFailure(const std::string& name, const std::function<void(TGdalVectorSource&)>& configure)
    {
        const std::string message = FailureOf([&] { Open(name, configure); });
        EXPECT_EQ(layer->ObjectSource().Count(), 0) << "a failed opening keeps no object";
        EXPECT_FALSE(layer->ObjectSource().Active());
        return message;
    }
};

// The same five features (a point, a line, a polygon with a hole, two
// islands, one without geometry) in each format, the GeoPackage in UTM 23S
// on SIRGAS 2000.
TEST_F(GdalVectorSourceTest, EveryFormatGivesTheSameObjectsInLongitudeAndLatitude)
{
    for (const char* file : { "mapa.geojson", "mapa.gpkg", "mapa.kml" }) {
        SCOPED_TRACE(file);
        TGdalVectorSource& source = Open(Copy(file));
        ASSERT_EQ(source.Count(), 5);
        EXPECT_EQ(Object(source, 0).Chains.Count(), 0);
        ExpectAt(Object(source, 0).GetCentroid(), -43.1729, -22.9068);
        EXPECT_EQ(Object(source, 0).Title, "Rio de Janeiro");

        TGeoDataObject& line = Object(source, 1);
        ASSERT_EQ(line.Chains.Count(), 1);
        ASSERT_EQ(line.Chains.Chain(0).Count(), 3);
        ExpectAt(line.Chains.Chain(0).Point(1), -45.0, -23.0);
        EXPECT_FALSE(line.Closed());

        TGeoDataObject& bay = Object(source, 2);
        EXPECT_TRUE(bay.Closed());
        ASSERT_EQ(bay.Chains.Count(), 2) << "the shell and its hole";
        ExpectAt(bay.Chains.Chain(1).Point(2), -43.1, -22.75);
        EXPECT_EQ(bay.Title, toCp1252(QStringLiteral("Baía de Guanabara")));

        TGeoDataObject& islands = Object(source, 3);
        EXPECT_TRUE(islands.Closed());
        ASSERT_EQ(islands.Chains.Count(), 2) << "one chain per island";
        ExpectAt(islands.Chains.Chain(1).Point(0), -45.4, -23.9);

        EXPECT_TRUE(source.GetObjectState(4).contains(osHidden)) << "no geometry";
        const TMER extent = source.GetSourceMER();
        EXPECT_NEAR(extent.Left, -46.6 * GU_DEGREE, 2);
        EXPECT_NEAR(extent.Bottom, -23.9 * GU_DEGREE, 2) << "the hidden object leaves the extent alone";
        EXPECT_NEAR(int64_t { extent.Bottom } + extent.Height, -22.65 * GU_DEGREE, 2);
    }
}

TEST_F(GdalVectorSourceTest, GpxTrackIsOneObjectWithASegmentPerChain)
{
    TGdalVectorSource& source = Open(Copy("trilha.gpx"));
    EXPECT_EQ(source.Name, "trilha.gpx:tracks") << "the first layer with features";
    ASSERT_EQ(source.Count(), 1);
    TGeoDataObject& track = Object(source, 0);
    EXPECT_EQ(track.Title, "Trilha do Pico");
    ASSERT_EQ(track.Chains.Count(), 2);
    ExpectAt(track.Chains.Chain(0).Point(1), -43.2101, -22.9512);
    ExpectAt(track.Chains.Chain(1).Point(1), -43.2085, -22.9497);
}

TEST_F(GdalVectorSourceTest, ChosenLayerAndTitleAttributeAreKeptInTheEnvironment)
{
    TGdalVectorSource& source = Open(Copy("mapa.gpkg"), [](TGdalVectorSource& s) {
        s.LayerName = "pontos";
        s.TitleField = "codigo";
    });
    EXPECT_EQ(source.LayerCount(), 2);
    EXPECT_EQ(source.Name, "mapa.gpkg:pontos");
    EXPECT_THAT(source.CoordinateSystem(), HasSubstr("EPSG:31983"));
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(Object(source, 0).Title, "1");
    const auto saved = source.SaveEnvironment();
    EXPECT_EQ(saved->StringAttr("GdalLayer"), "pontos");
    EXPECT_EQ(saved->StringAttr("TitleField"), "codigo");

    TGdalVectorSource again(globe);
    again.LoadEnvironment(saved.get());
    EXPECT_EQ(again.LayerName, "pontos");
    EXPECT_EQ(again.TitleField, "codigo");
}

TEST_F(GdalVectorSourceTest, ReopeningReadsTheMetadataFileAndNoFeature)
{
    const std::string file = Copy("mapa.gpkg");
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        TGdalVectorSource& source = Open(file);
        ASSERT_EQ(source.Count(), 5);
        EXPECT_EQ(source.RecordsRead(), opening == 0 ? 5 : 0);
        EXPECT_TRUE(source.GetObjectState(4).contains(osHidden));
        EXPECT_TRUE(source.GetObjectState(2).contains(osClosed));
        EXPECT_EQ(Object(source, 2).Title, toCp1252(QStringLiteral("Baía de Guanabara")));
        ExpectAt(Object(source, 1).Chains.Chain(0).Point(2), -46.6, -23.5);
        // A presenter each for points, lines and polygons, which shows titles.
        EXPECT_EQ(source.Presenters().Count(), 3);
        EXPECT_NE(source.GetObjectPresenterID(0), source.GetObjectPresenterID(1));
        EXPECT_EQ(source.GetObjectPresenterID(2), source.GetObjectPresenterID(3));
        globe.store->DeleteLayer(*layer);
    }
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file + ".feicoes.md")))
        << "a file of several layers keeps one metadata file per layer";
}

TEST_F(GdalVectorSourceTest, UnreadableFilesGiveAMessageNamingFileAndReason)
{
    struct Case {
        std::string file;
        std::string layerName, titleField;
        std::string reason;
    };
    const std::vector<Case> cases = {
        { Truncated("mapa.geojson", 0.5), "", "", "arquivo danificado" },
        { Truncated("mapa.gpkg", 0.3), "", "", "arquivo danificado" },
        { Truncated("mapa.kml", 0.5), "", "", "arquivo danificado" },
        { Truncated("trilha.gpx", 0.5), "", "", "arquivo danificado" },
        { Copy("mapa.gpkg"), "rios", "", "o arquivo não tem a camada rios" },
        { Copy("mapa.geojson"), "", "altura", "a camada mapa não tem o atributo altura" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string message = OpenFailure(c.file, [&](TGdalVectorSource& s) {
            s.LayerName = c.layerName;
            s.TitleField = c.titleField;
        });
        const std::string text = fromCp1252(message).toStdString();
        EXPECT_THAT(text, StartsWith("Não foi possível ")) << text;
        EXPECT_THAT(text, HasSubstr(c.file));
        EXPECT_THAT(text, HasSubstr(c.reason));
    }
}

} // namespace
