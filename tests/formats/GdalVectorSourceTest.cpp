/*
 * Tests that TGdalVectorSource turns files GDAL reads into globe objects in longitude and
 * latitude. Each test copies or writes its file into the fixture's temporary folder, then opens it
 * with the fixture's Open, which runs an optional configure step before setting the file name and
 * activating the source. So layer and title choices must be made in that step. The tests cover
 * geometry, titles and hidden objects, then the chosen layer, title column and saved environment.
 * They also cover metadata reuse on reopening and the messages that failed openings give.
 */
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
    // Degrees are scaled by GU_DEGREE to the globe units a TGeoPoint holds.
    EXPECT_NEAR(point.Long, longitude * GU_DEGREE, TOLERANCE) << "longitude " << longitude;
    EXPECT_NEAR(point.Lat, latitude * GU_DEGREE, TOLERANCE) << "latitude " << latitude;
}

class GdalVectorSourceTest : public FileReaderFixture<TGdalVectorSource> {
protected:
    // A copy in the temporary folder, so that metadata files go there.
    std::string Copy(const std::string& name)
    {
        const std::string copy = Path(name);
        // The result of QFile::copy is not checked; when the copy fails, the later opening fails
        // instead.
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
        // The kept length is rounded down, so 0.5 of a 1001-byte file keeps 500 bytes.
        target.write(bytes.left(static_cast<qsizetype>(bytes.size() * fraction)));
        return copy;
    }

    std::string Written(const std::string& name, const QByteArray& text)
    {
        const std::string file = Path(name);
        QFile target(QString::fromStdString(file));
        EXPECT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(text);
        return file;
    }

    // This overload takes a configure step and hides the fixture's one-argument OpenFailure in
    // this class.
    std::string OpenFailure(const std::string& name, const std::function<void(TGdalVectorSource&)>& configure)
    {
        const std::string message = FailureOf([&] { Open(name, configure); });
        // The fixture's layer is the one Open made just before failing, so these checks look at
        // the failed source.
        EXPECT_EQ(layer->ObjectSource().Count(), 0) << "a failed opening keeps no object";
        EXPECT_FALSE(layer->ObjectSource().Active());
        return message;
    }
};

// The same five features (a point, a line, a polygon with a hole, two
// islands, one without geometry) in each format, the GeoPackage in UTM 23S
// on SIRGAS 2000 and the FlatGeobuf in Web Mercator; FlatGeobuf keeps no
// feature without geometry.
TEST_F(GdalVectorSourceTest, EveryFormatGivesTheSameObjectsInLongitudeAndLatitude)
{
    const struct {
        const char* file;
        int count;
    } cases[] = { { "mapa.geojson", 5 }, { "mapa.gpkg", 5 }, { "mapa.kml", 5 }, { "mapa.gml", 5 },
        { "mapa.fgb", 4 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The GML file's schema is copied first so it sits beside the GML in the temporary folder.
        if (std::string(c.file) == "mapa.gml")
            Copy("mapa.xsd");
        TGdalVectorSource& source = Open(Copy(c.file));
        ASSERT_EQ(source.Count(), c.count);
        // The first feature is a point: it has no chains, so its place is read from its centroid.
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
        // Chain 1 is the hole, so its third vertex lies inside the bay's shell.
        ExpectAt(bay.Chains.Chain(1).Point(2), -43.1, -22.75);
        // Titles are kept in Windows-1252, so the expected text is converted the same way.
        EXPECT_EQ(bay.Title, toCp1252(QStringLiteral("Baía de Guanabara")));

        TGeoDataObject& islands = Object(source, 3);
        EXPECT_TRUE(islands.Closed());
        ASSERT_EQ(islands.Chains.Count(), 2) << "one chain per island";
        ExpectAt(islands.Chains.Chain(1).Point(0), -45.4, -23.9);

        // Only the formats with five features have a fifth, geometry-less object to check.
        if (c.count == 5) {
            EXPECT_TRUE(source.GetObjectState(4).contains(osHidden)) << "no geometry";
        }
        const TMER extent = source.GetSourceMER();
        EXPECT_NEAR(extent.Left, -46.6 * GU_DEGREE, 2);
        // The south edge comes from the islands' vertex at -23.9 degrees.
        EXPECT_NEAR(extent.Bottom, -23.9 * GU_DEGREE, 2) << "the hidden object leaves the extent alone";
        // The north edge is Bottom plus Height, summed in 64 bits.
        EXPECT_NEAR(int64_t { extent.Bottom } + extent.Height, -22.65 * GU_DEGREE, 2);
    }
}

// Coordinates in columns named for them, as ogrinfo -oo X_POSSIBLE_NAMES=...
// reads them.
TEST_F(GdalVectorSourceTest, CsvRowsArePointsAtTheirCoordinateColumns)
{
    TGdalVectorSource& source = Open(Copy("portos.csv"));
    ASSERT_EQ(source.Count(), 3);
    EXPECT_EQ(Object(source, 1).Title, "Porto de Santos");
    EXPECT_EQ(Object(source, 1).Chains.Count(), 0);
    ExpectAt(Object(source, 1).GetCentroid(), -46.3, -23.96);
    ExpectAt(Object(source, 2).GetCentroid(), -43.84, -22.93);
    // The accented port name is compared in Windows-1252, as titles are kept.
    EXPECT_EQ(Object(source, 2).Title, toCp1252(QStringLiteral("Porto de Itaguaí")));
}

// GDAL's OSM driver gives a file's nodes, ways and areas as layers of their
// own, as ogrinfo lists them.
TEST_F(GdalVectorSourceTest, OpenStreetMapNodesWaysAndAreasAreLayers)
{
    const std::string file = Copy("ilha.osm");
    TGdalVectorSource& points = Open(file);
    // With no layer chosen, the source opens the first layer that has features and names itself
    // file:layer.
    EXPECT_EQ(points.Name, "ilha.osm:points") << "the first layer with features";
    ASSERT_EQ(points.Count(), 1);
    EXPECT_EQ(Object(points, 0).Title, "Farol da Ilha Fiscal");
    ExpectAt(Object(points, 0).GetCentroid(), -43.1729, -22.9068);

    // The same file opens again in a new layer. LayerName is set in the configure step because
    // Open sets the file name and activates the source only after it runs.
    TGdalVectorSource& lines = Open(file, [](TGdalVectorSource& s) { s.LayerName = "lines"; });
    ASSERT_EQ(lines.Count(), 1);
    EXPECT_EQ(Object(lines, 0).Title, "Avenida Rio Branco");
    ASSERT_EQ(Object(lines, 0).Chains.Chain(0).Count(), 3);
    ExpectAt(Object(lines, 0).Chains.Chain(0).Point(2), -43.17, -22.92);

    TGdalVectorSource& areas = Open(file, [](TGdalVectorSource& s) { s.LayerName = "multipolygons"; });
    ASSERT_EQ(areas.Count(), 1);
    TGeoDataObject& island = Object(areas, 0);
    EXPECT_EQ(island.Title, "Ilha Fiscal");
    EXPECT_TRUE(island.Closed());
    ASSERT_EQ(island.Chains.Count(), 1);
    ExpectAt(island.Chains.Chain(0).Point(2), -43.163, -22.899);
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
    // The GeoPackage holds two layers; pontos is chosen and codigo gives the titles.
    EXPECT_EQ(source.LayerCount(), 2);
    EXPECT_EQ(source.Name, "mapa.gpkg:pontos");
    // The coordinate system is the file's own, although vertices are given in longitude and
    // latitude.
    EXPECT_THAT(source.CoordinateSystem(), HasSubstr("EPSG:31983"));
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(Object(source, 0).Title, "1");
    // SaveEnvironment answers an owning pointer to an element whose attributes carry the layer and
    // title field.
    const auto saved = source.SaveEnvironment();
    EXPECT_EQ(saved->StringAttr("GdalLayer"), "pontos");
    EXPECT_EQ(saved->StringAttr("TitleField"), "codigo");

    // A fresh source that is never opened: only the fields LoadEnvironment restores are checked.
    TGdalVectorSource again(globe);
    again.LoadEnvironment(saved.get());
    EXPECT_EQ(again.LayerName, "pontos");
    EXPECT_EQ(again.TitleField, "codigo");
}

TEST_F(GdalVectorSourceTest, TitleColumnChosenWhileOpenAndNoneKeptInTheEnvironment)
{
    TGdalVectorSource& source = Open(Copy("mapa.geojson"));
    // With no title field chosen, column 0, nome, gives the titles.
    EXPECT_EQ(source.TitleColumn(), 0) << "nome";
    // The names of the attribute columns, and for each of the first two features its value in
    // every column.
    const TTitleColumns columns = source.TitleColumns(2);
    EXPECT_EQ(columns.Names, (std::vector<std::string> { "nome", "codigo" }));
    EXPECT_EQ(columns.Samples,
        (std::vector<std::vector<std::string>> { { "Rio de Janeiro", "1" }, { "Via Dutra", "2" } }));

    // Choosing a column retitles the open objects at once and sets the field that is saved.
    source.SetTitleColumn(1);
    EXPECT_EQ(Object(source, 1).Title, "2");
    EXPECT_EQ(source.TitleFieldInUse(), "codigo");
    EXPECT_EQ(source.SaveEnvironment()->StringAttr("TitleField"), "codigo");

    // Column -1 takes titles away from all objects, including the hidden one without geometry.
    source.SetTitleColumn(-1);
    EXPECT_EQ(Object(source, 1).Title, "");
    EXPECT_EQ(source.GetObject(4).Title, "") << "the object without geometry too";
    const auto saved = source.SaveEnvironment();
    EXPECT_EQ(saved->StringAttr("TitleField"), "");
    EXPECT_EQ(saved->StringAttr("TitleColumn"), "-1");
    TGdalVectorSource again(globe);
    again.LoadEnvironment(saved.get());
    // The saved TitleColumn of -1 with an empty TitleField turns into NoTitles on loading, rather
    // than a fallback to a column named like a title.
    EXPECT_TRUE(again.NoTitles) << "not the attribute named like a title";
}

TEST_F(GdalVectorSourceTest, ReopeningReadsTheMetadataFileAndNoFeature)
{
    const std::string file = Copy("mapa.gpkg");
    // The first opening reads the five features from the GeoPackage. The second reads none,
    // because the objects come back from the metadata file the first one left.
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
        // The point and the line get different presenters, while the polygon and the two islands
        // share one.
        EXPECT_NE(source.GetObjectPresenterID(0), source.GetObjectPresenterID(1));
        EXPECT_EQ(source.GetObjectPresenterID(2), source.GetObjectPresenterID(3));
        // The layer is deleted before the next opening, which makes a layer of its own.
        globe.store->DeleteLayer(*layer);
    }
    // The metadata file's name adds a suffix to the data file's path.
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
    // Truncating at these fractions damages each format. The CSV has a longitude that is not a
    // number, and the last two ask for a layer or attribute the file lacks.
    const std::vector<Case> cases = {
        { Truncated("mapa.geojson", 0.5), "", "", "arquivo danificado" },
        { Truncated("mapa.gpkg", 0.3), "", "", "arquivo danificado" },
        { Truncated("mapa.kml", 0.5), "", "", "arquivo danificado" },
        { Truncated("trilha.gpx", 0.5), "", "", "arquivo danificado" },
        { Truncated("mapa.fgb", 0.3), "", "", "arquivo danificado" },
        { Truncated("mapa.gml", 0.5), "", "", "arquivo danificado" },
        { Truncated("ilha.osm", 0.7), "", "", "arquivo danificado" },
        { Written("coordenada.csv", "nome,longitude,latitude\nA,-43.1,-22.9\nB,43 W,-22.8\n"), "", "",
            "arquivo danificado" },
        { Copy("mapa.gpkg"), "rios", "", "o arquivo não tem a camada rios" },
        { Copy("mapa.geojson"), "", "altura", "a camada mapa não tem o atributo altura" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Empty strings are passed where a case chooses no layer or title field.
        const std::string message = OpenFailure(c.file, [&](TGdalVectorSource& s) {
            s.LayerName = c.layerName;
            s.TitleField = c.titleField;
        });
        // The message is turned from Windows-1252 so the accented reasons compare with these
        // literals.
        const std::string text = fromCp1252(message).toStdString();
        EXPECT_THAT(text, StartsWith("Não foi possível ")) << text;
        EXPECT_THAT(text, HasSubstr(c.file));
        EXPECT_THAT(text, HasSubstr(c.reason));
    }
}

} // namespace
