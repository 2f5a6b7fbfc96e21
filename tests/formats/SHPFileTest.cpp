/*
 * Checks the shapefile reader against real files and against files built in memory from `Content`
 * records. It covers header fields, walking records by `RecordPositions` and `ReadShape`,
 * agreement with the .shx index and the .dbf vertex-count column, and how Z, M and patch types
 * reduce to two-dimensional shapes. It also covers the messages raised for damaged bytes, the
 * correction of raw coordinates into degrees and GlobeUnits, and finding a companion file.
 * Construction of `TSHPFile` checks the file header, and `ReadShape` checks each record as it is
 * read, so error tests must do both.
 */
#include "formats/SHPFile.h"
#include "common/FailureOf.h"
#include "formats/GlobeDBFReader.h"
#include "formats/MemoryMapStream.h"
#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"

#include "FormatTestFiles.h"
#include "ShapeFileBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

using ::testing::HasSubstr;

namespace {

struct TFileTotals {
    std::size_t records = 0, parts = 0, points = 0;
};

// Reads the shape at every record position and sums records, parts and points, so every record of
// the file gets parsed once.
TFileTotals Totals(const TSHPFile& file)
{
    TFileTotals totals;
    for (std::size_t position : file.RecordPositions()) {
        const TSHPShape shape = file.ReadShape(position);
        ++totals.records;
        totals.parts += shape.PartCount();
        totals.points += shape.Points.size();
    }
    return totals;
}

} // namespace

TEST(SHPFile, ReadsTheRealCountriesWithTheirIndex)
{
    TMemoryMapStream shp(TestFile("ne_110m_countries.shp"));
    TSHPFile file(shp.Bytes(), shp.FileName());
    EXPECT_EQ(file.Header().ShapeType, 5);
    // The header length is compared as the reader reports it, not with the byte size of the mapped
    // file.
    EXPECT_EQ(file.Header().FileLength, 179840);
    EXPECT_DOUBLE_EQ(file.Header().XMin, -180.0);
    EXPECT_NEAR(file.Header().YMin, -85.609, 0.001);
    EXPECT_NEAR(file.Header().YMax, 83.645, 0.001);

    const TFileTotals totals = Totals(file);
    EXPECT_EQ(totals.records, 177u);
    EXPECT_EQ(totals.parts, 286u);
    EXPECT_EQ(totals.points, 10587u);

    // The .shx points at the same records, and reading a record ends where
    // the next one starts.
    TMemoryMapStream shx(TestFile("ne_110m_countries.shx"));
    // Both `Offset` and `ContentLength` of each entry are compared with byte positions below, so
    // the reader hands them back in bytes.
    const auto index = ReadSHXIndex(shx.Bytes(), shx.FileName());
    const auto positions = file.RecordPositions();
    ASSERT_EQ(index.size(), positions.size());
    for (std::size_t i = 0; i < index.size(); ++i) {
        EXPECT_EQ(index[i].Offset, positions[i]);
        std::size_t next = 0;
        // `next` receives the offset just past the record, which the loop checks against the
        // index.
        const TSHPShape shape = file.ReadShape(positions[i], &next);
        // Record numbers are 1-based while positions are indexed from 0.
        EXPECT_EQ(shape.RecordNumber, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(shape.Kind, TSHPShapeKind::Polygon);
        // A record is its 8-byte header followed by `ContentLength` bytes of content, so the next
        // record starts there.
        EXPECT_EQ(next, positions[i] + 8 + index[i].ContentLength);
    }

    // North Korea (record 95, 0-based) starts with a zero-area ring of four
    // identical points; every ring repeats its first point at the end.
    const TSHPShape korea = file.ReadShape(positions[95]);
    // `Part(0)` is the slice of `Points` from the first part start up to the second.
    const auto ring = korea.Part(0);
    ASSERT_EQ(ring.size(), 4u);
    for (const TSHPPoint& p : ring) {
        EXPECT_EQ(p.X, ring[0].X);
        EXPECT_EQ(p.Y, ring[0].Y);
    }
    // Fiji (record 0) is cut at the antimeridian.
    const TSHPShape fiji = file.ReadShape(positions[0]);
    bool touches180 = false;
    for (const TSHPPoint& p : fiji.Points)
        touches180 = touches180 || std::abs(p.X) == 180.0;
    EXPECT_TRUE(touches180);
}

TEST(SHPFile, EveryVertexOfTheRealFilesConvertsAsInExtendedArithmetic)
{
    // GlobeUnits and 3-D points are computed in double where that gives the
    // same integers; here for every vertex the user's files hold.
    for (const char* name : { "ne_110m_countries.shp", "ne_50m_land.shp" }) {
        SCOPED_TRACE(name);
        TMemoryMapStream stream(TestFile(name));
        const TSHPFile file(stream.Bytes(), name);
        std::size_t vertices = 0, differences = 0;
        for (std::size_t position : file.RecordPositions())
            for (const TSHPPoint& p : file.ReadShape(position).Points) {
                // Any mismatch adds 1 to `differences`, because a `bool` converts to 0 or 1.
                const int32_t x = DegToGU(p.X), y = DegToGU(p.Y);
                differences += x != DegToGUExtended(p.X) || y != DegToGUExtended(p.Y);
                differences += GeoTo3D(x, y, 0) != GeoTo3DExtended(x, y, 0);
                // A default-constructed correction leaves degrees as they are, so its `GeoPoint`
                // must equal the point made from the extended conversions.
                differences += TSHPCoordinateCorrection {}.GeoPoint(p)
                    != MakeGeoPoint(DegToGUExtended(p.X), DegToGUExtended(p.Y));
                ++vertices;
            }
        // This guards against a file that yields no vertices and would pass vacuously.
        EXPECT_GT(vertices, 10000u);
        EXPECT_EQ(differences, 0u);
    }
}

TEST(SHPFile, LandRecordsMatchTheirVertexCountColumn)
{
    TMemoryMapStream shp(TestFile("ne_50m_land.shp"));
    TSHPFile file(shp.Bytes(), shp.FileName());
    // Column 1 of the table holds each record's vertex count as text.
    TGlobeDBFReader table(TestFile("ne_50m_land.dbf"));
    const auto positions = file.RecordPositions();
    ASSERT_EQ(positions.size(), 1419u);
    std::size_t rings = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const TSHPShape shape = file.ReadShape(positions[i]);
        // `ReadRecord` takes the 1-based record number that matches position `i`.
        table.ReadRecord(static_cast<std::int32_t>(i + 1));
        // The count is compared as a string, and `ASSERT` stops at the first record that
        // disagrees.
        ASSERT_EQ(std::to_string(shape.Points.size()), table.FieldValue(1)) << "record " << i;
        rings += shape.PartCount();
    }
    // There are two more rings than the 1419 records, so some records hold several parts.
    EXPECT_EQ(rings, 1421u);
    // Record 658: four points on one latitude, zero area.
    const TSHPShape flat = file.ReadShape(positions[658]);
    ASSERT_EQ(flat.Points.size(), 4u);
    for (const TSHPPoint& p : flat.Points)
        EXPECT_EQ(p.Y, flat.Points[0].Y);
}

TEST(SHPFile, EveryShapeTypeIsReadAsItsTwoDimensionalShape)
{
    // Each `Content` is the body of one record: a little-endian shape type, then that type's
    // fields, with the Z and M blocks after the points.
    Content null;
    null.I32(0);
    Content point;
    point.I32(1).D(-43.2).D(-22.9);
    Content pointZ;
    pointZ.I32(11).D(1).D(2).D(850).D(0); // x, y, z, m
    Content pointM;
    pointM.I32(21).D(3).D(4).D(99);
    Content lineZM; // two parts, Z block and M block
    // There are 2 parts and 3 points; part 0 starts at point 0 and part 1 at point 2, so part 1
    // holds just the point (2, 2).
    lineZM.I32(13).Box().I32(2).I32(3).I32(0).I32(2).Points({ { 0, 0 }, { 1, 1 }, { 2, 2 } });
    // The Z range (10, 30) is followed by the Z values 10, 20, 30, then the M range (0, 0) and the
    // M values 7, 8, 9, which are read and dropped.
    lineZM.D(10).D(30).D(10).D(20).D(30).D(0).D(0).D(7).D(8).D(9);
    Content polygonM;
    polygonM.I32(25)
        .Box()
        .I32(1)
        .I32(3)
        .I32(0)
        .Points({ { 0, 0 }, { 1, 0 }, { 0, 0 } })
        .D(0)
        .D(0)
        .D(1)
        .D(2)
        .D(3);
    Content multiPoint;
    multiPoint.I32(8).Box().I32(2).Points({ { 5, 6 }, { 7, 8 } });
    Content multiPointZWithoutZ; // a writer that left the Z block out
    // The reader must accept a record with no Z block and leave `Z` empty (checked at index 7).
    multiPointZWithoutZ.I32(18).Box().I32(1).Points({ { 9, 9 } });
    Content patch;
    // A patch carries a part-type array after the part starts, here one entry of 5, before its
    // points.
    patch.I32(31).Box().I32(1).I32(3).I32(0).I32(5).Points({ { 0, 0 }, { 1, 0 }, { 0, 1 } });
    // The Z range (0, 0) and the values 1, 2, 3 are the ones expected in `shapes[8].Z`.
    patch.D(0).D(0).D(1).D(2).D(3);

    // `ShapeFile` wraps the contents in a file header and numbered record headers.
    const auto bytes = ShapeFile(
        { null, point, pointZ, pointM, lineZM, polygonM, multiPoint, multiPointZWithoutZ, patch });
    TSHPFile file(bytes, "types.shp");
    const auto positions = file.RecordPositions();
    ASSERT_EQ(positions.size(), 9u);
    std::vector<TSHPShape> shapes;
    for (std::size_t position : positions)
        shapes.push_back(file.ReadShape(position));

    using K = TSHPShapeKind;
    // The expected kinds are listed in the order of the records above; Z and M variants map to
    // their plain kinds.
    const K kinds[] = { K::Null, K::Point, K::Point, K::Point, K::PolyLine, K::Polygon, K::MultiPoint,
        K::MultiPoint, K::MultiPatch };
    for (std::size_t i = 0; i < shapes.size(); ++i)
        EXPECT_EQ(shapes[i].Kind, kinds[i]) << i;

    EXPECT_TRUE(shapes[0].Points.empty());
    EXPECT_EQ(shapes[1].Points[0].X, -43.2);
    // The Z value of the point is kept and its M value is dropped.
    EXPECT_EQ(shapes[2].Z, std::vector<double> { 850 });
    EXPECT_EQ(shapes[3].Points[0].Y, 4);
    // M values never end up in `Z`.
    EXPECT_TRUE(shapes[3].Z.empty());
    ASSERT_EQ(shapes[4].PartCount(), 2u);
    EXPECT_EQ(shapes[4].Part(0).size(), 2u);
    EXPECT_EQ(shapes[4].Part(1).size(), 1u);
    EXPECT_EQ(shapes[4].Part(1)[0].X, 2);
    EXPECT_EQ(shapes[4].Z, (std::vector<double> { 10, 20, 30 }));
    EXPECT_EQ(shapes[5].Part(0).size(), 3u);
    EXPECT_EQ(shapes[6].Points.size(), 2u);
    // A multipoint has no part starts, only points.
    EXPECT_TRUE(shapes[6].PartStarts.empty());
    EXPECT_TRUE(shapes[7].Z.empty());
    EXPECT_EQ(shapes[8].Part(0).size(), 3u);
    EXPECT_EQ(shapes[8].Z, (std::vector<double> { 1, 2, 3 }));
}

TEST(SHPFile, CorruptFilesRaiseClearErrors)
{
    // The content is 4 + 32 + 4 + 4 + 8 + 64 = 116 bytes (type, box, two counts, two part starts,
    // four points), so the file is 108 + 116 = 224 bytes. That gives the 116 and 72 (224 - 152)
    // left in the messages below.
    const Content good = Polygon({ 0, 2 }, { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 0, 0 } });
    // `damage` edits a copy of the good file in place, and `message` must be a substring of the
    // failure text.
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        const char* message;
    };
    // The record header is at 100, the shape type at 108, the part and point
    // counts at 144 and 148, the part starts at 152, the points from 160.
    const Case cases[] = {
        { "not a shapefile", [](auto& b) { PutBE32(b, 0, 1234); }, "Invalid SHP file " },
        { "wrong version", [](auto& b) { PutLE32(b, 28, 999); }, "Invalid SHP file version " },
        { "header cut short", [](auto& b) { b.resize(60); }, "file header (offset 60): truncated" },
        { "record beyond the file", [](auto& b) { PutBE32(b, 104, 500); },
            "shp, record header (offset 108): record 1 of 1000 bytes runs past the end, only 116 left" },
        { "negative content length", [](auto& b) { PutBE32(b, 104, -4); }, "content length -4 is negative" },
        { "record header cut short", [](auto& b) { b.resize(b.size() + 4, 0); },
            "truncated: the content length" },
        { "part index beyond the point count", [](auto& b) { PutLE32(b, 156, 9); },
            "record 1 (offset 160): part 1 starts at point 9, beyond the point count 4" },
        { "parts out of order", [](auto& b) { PutLE32(b, 152, 3); },
            "part 1 starts at point 2, before part 0 (at 3)" },
        { "point count beyond the record", [](auto& b) { PutLE32(b, 148, 40); },
            "record 1 (offset 152): the point count 40 needs 640 bytes, only 72 left" },
        { "negative part count", [](auto& b) { PutLE32(b, 144, -1); }, "the part count is negative (-1)" },
        { "unknown shape type", [](auto& b) { PutLE32(b, 108, 77); }, "unknown shape type 77" },
        { "coordinate not a number", [](auto& b) { PutDoubleLE(b, 160, std::nan("")); },
            "point 0 has a coordinate that is not a finite number" },
    };
    // Content length 500 is reported as 1000 bytes, so the record header counts 16-bit words; 40
    // points at 16 bytes each need 640 bytes.
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so the damages never add up.
        auto bytes = ShapeFile({ good });
        c.damage(bytes);
        // `FailureOf` runs the lambda and returns the message it failed with, which the cases
        // compare.
        EXPECT_THAT(FailureOf([&] {
            // Construction catches the header cases; reading every record catches the others.
            TSHPFile file(bytes, "bad.shp");
            for (std::size_t position : file.RecordPositions())
                file.ReadShape(position);
        }),
            HasSubstr(c.message))
            << c.what;
    }
}

TEST(SHPFile, InvalidFileMessagesAreExact)
{
    auto bytes = ShapeFile({});
    PutBE32(bytes, 0, 9993);
    // The whole message is compared here, not a substring.
    EXPECT_EQ(FailureOf([&] { TSHPFile(bytes, "x.shp"); }), "Invalid SHP file ");
    bytes = ShapeFile({});
    PutLE32(bytes, 28, 1001);
    EXPECT_EQ(FailureOf([&] { TSHPFile(bytes, "x.shp"); }), "Invalid SHP file version ");
}

TEST(SHPFile, AFileWithoutRecordsHasNone)
{
    const auto bytes = ShapeFile({});
    TSHPFile file(bytes, "empty.shp");
    // `HeaderSize` is where the first record would begin; in an empty file nothing is there.
    EXPECT_FALSE(file.HasRecordAt(TSHPFile::HeaderSize));
    EXPECT_TRUE(file.RecordPositions().empty());
}

TEST(SHPFile, IndexFileErrors)
{
    auto bytes = ShapeFile({});
    // Index entries are 8 bytes long, so 12 extra bytes leave one entry and 4 bytes over.
    bytes.resize(bytes.size() + 12, 0);
    EXPECT_THAT(FailureOf([&] { ReadSHXIndex(bytes, "bad.shx"); }),
        HasSubstr("bad.shx, index (offset 100): the index ends with a partial entry of 4 bytes"));
    // Resizing to 108 leaves the 100-byte header and one entry, whose big-endian offset is then
    // made negative.
    bytes.resize(108);
    PutBE32(bytes, 100, -1);
    EXPECT_THAT(FailureOf([&] { ReadSHXIndex(bytes, "bad.shx"); }), HasSubstr("negative record offset"));
}

TEST(SHPFile, CoordinateCorrection)
{
    struct Case {
        TSHPCoordinateCorrection correction;
        TSHPPoint point;
        long double longitude, latitude;
    };
    // Longitude is X divided by the first field plus the third, and latitude is Y divided by the
    // second plus the fourth. For example, 18000 / 100 - 180 = 0 and 324000 / 3600 - 90 = 0.
    const Case cases[] = {
        { {}, { -43.25, -22.5 }, -43.25L, -22.5L },
        { { 100, 1, -180, 0 }, { 18000, 5 }, 0.0L, 5.0L },
        { { 100, 1, -180, 0 }, { 0, 0 }, -180.0L, 0.0L },
        { { 1, 3600, 0, -90 }, { 0, 324000 }, 0.0L, 0.0L },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.correction.Longitude(c.point), c.longitude);
        EXPECT_EQ(c.correction.Latitude(c.point), c.latitude);
    }
    const TSHPCoordinateCorrection centred { 100, 1, -180, 0 };
    // GlobeUnits are 5400000 per degree: -22.5 gives -121500000, and -43.5 gives -234900000.
    EXPECT_EQ(centred.GeoPoint({ 18000, -22.5 }), (TGeoPoint { 0, -121500000, 0 }));
    EXPECT_EQ(TSHPCoordinateCorrection {}.GeoPoint({ -43.5, 1.0 }), (TGeoPoint { -234900000, 5400000, 0 }));
    // A zero longitude divisor must throw `EGlobeException` whether the quotient would be NaN (0 /
    // 0) or infinite (1 / 0).
    const TSHPCoordinateCorrection broken { 0, 1, 0, 0 };
    EXPECT_THROW(broken.GeoPoint({ 0, 0 }), EGlobeException) << "0 / 0";
    EXPECT_THROW(broken.GeoPoint({ 1, 0 }), EGlobeException) << "1 / 0";
}

TEST(CompanionFile, FindsTheTableBesideTheDataFileInEitherCase)
{
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/";
    for (const char* name :
        { "roads.shp", "roads.dbf", "RIVERS.SHP", "RIVERS.DBF", "Lakes.MIF", "Lakes.mid" })
        std::ofstream(base + name) << "x";
    EXPECT_EQ(CompanionFile(base + "roads.shp", ".dbf"), base + "roads.dbf");
    // The companion is found with the extension in the case it has on disk, not the case asked
    // for.
    EXPECT_EQ(CompanionFile(base + "RIVERS.SHP", ".dbf"), base + "RIVERS.DBF");
    EXPECT_EQ(CompanionFile(base + "Lakes.MIF", ".mid"), base + "Lakes.mid");
    // When no file with the asked extension exists, or the path has no extension, the result is an
    // empty string.
    EXPECT_EQ(CompanionFile(base + "roads.shp", ".mid"), "");
    EXPECT_EQ(CompanionFile(base + "no-extension", ".dbf"), "");
}
