/*
 * Tests GPX reading and writing. Both format versions read to the same waypoints and routes, and a
 * written file reads back unchanged. A bad file fails with a Windows-1252 message giving the file
 * name and line. Tracks are written with UTC times in a fixed indented layout. The local FailureOf
 * runs ReadGpx on a text under the name in.gpx and answers the failure text.
 */
#include "formats/GpxFile.h"
#include "common/FailureOf.h"
#include "platform/GlobeException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

std::string FailureOf(const char* text)
{
    // The trace shows which input text failed.
    SCOPED_TRACE(text);
    return ::FailureOf([text] { ReadGpx(QByteArray(text), "in.gpx"); });
}

} // namespace

TEST(GpxFile, ReadsVersionOneZeroAndOneOne)
{
    // The same content in version 1.0 and version 1.1. The 1.1 document adds metadata, extensions
    // and a track that the checks ignore; the 1.0 document pads the waypoint name with spaces,
    // which the reader trims.
    const char* const documents[] = {
        R"(<?xml version="1.0"?><gpx version="1.0" creator="x" xmlns="http://www.topografix.com/GPX/1/0">
           <time>2020-01-01T00:00:00Z</time>
           <wpt lat="-27.5" lon="-48.25"><ele>3</ele><name> Ilha </name><sym>Anchor</sym><type>1</type></wpt>
           <rte><name>R</name><rtept lat="1" lon="2"/><rtept lat="3" lon="4"><name>b</name></rtept></rte>
           <rte><rtept lat="9" lon="9"/></rte></gpx>)",
        R"(<gpx version="1.1" creator="y" xmlns="http://www.topografix.com/GPX/1/1">
           <metadata><name>ignored</name></metadata>
           <wpt lat="-27.5" lon="-48.25"><name>Ilha</name><sym>Anchor</sym><type>1</type><extensions><x/></extensions></wpt>
           <trk><trkseg><trkpt lat="5" lon="5"/></trkseg></trk>
           <rte><name>R</name><rtept lat="1" lon="2"></rtept><rtept lat="3" lon="4"><name>b</name></rtept></rte>
           <rte><rtept lat="9" lon="9"/></rte></gpx>)",
    };
    for (const char* text : documents) {
        const TGpxData data = ReadGpx(QByteArray(text), "in.gpx");
        ASSERT_EQ(data.Waypoints.size(), 1u);
        EXPECT_EQ(data.Waypoints[0].Lat, -27.5);
        EXPECT_EQ(data.Waypoints[0].Lon, -48.25);
        EXPECT_EQ(data.Waypoints[0].Name, "Ilha");
        EXPECT_EQ(data.Waypoints[0].Symbol, "Anchor");
        EXPECT_EQ(data.Waypoints[0].Type, "1");
        // A route with no name still counts.
        ASSERT_EQ(data.Routes.size(), 2u);
        EXPECT_EQ(data.Routes[0].Name, "R");
        ASSERT_EQ(data.Routes[0].Points.size(), 2u);
        EXPECT_EQ(data.Routes[0].Points[1].Lon, 4);
        EXPECT_EQ(data.Routes[0].Points[1].Name, "b");
    }
}

TEST(GpxFile, WritesWhatItReads)
{
    TGpxData data;
    // Fields in order are lat, lon, name, symbol, type and time. The name holds <, &, > and a
    // quote, which must be escaped and come back unchanged.
    data.Waypoints.push_back(
        { -27.123456789, 179.999999999, QString::fromUtf8("Açude <&> \"x\""), "Flag", "0", {} });
    data.Routes.push_back(
        { "Rota", { { 1, 2, "Ponto 0", {}, {}, {} }, { -90, -180, "Ponto 1", {}, {}, {} } } });
    const QByteArray bytes = WriteGpx(data);
    EXPECT_THAT(bytes.toStdString(),
        HasSubstr(R"(<gpx xmlns="http://www.topografix.com/GPX/1/1" version="1.1" creator="Brumex">)"));
    // Coordinates are written with nine decimals, so these values read back exactly.
    EXPECT_THAT(bytes.toStdString(), HasSubstr(R"(<wpt lat="-27.123456789" lon="179.999999999">)"));
    const TGpxData back = ReadGpx(bytes, "out.gpx");
    ASSERT_EQ(back.Waypoints.size(), 1u);
    EXPECT_EQ(back.Waypoints[0].Name, data.Waypoints[0].Name);
    EXPECT_EQ(back.Waypoints[0].Lat, -27.123456789);
    ASSERT_EQ(back.Routes.size(), 1u);
    EXPECT_EQ(back.Routes[0].Points.size(), 2u);
    EXPECT_EQ(back.Routes[0].Points[1].Lon, -180);
}

TEST(GpxFile, BadInputIsReportedWithFileAndLine)
{
    const struct {
        const char* text;
        const char* message; // Windows-1252
    } cases[] = {
        { "<kml/>", "in.gpx, linha 1: n\xE3o \xE9 um documento GPX (o primeiro elemento n\xE3o \xE9 <gpx>)" },
        { "", "in.gpx, linha 1: o arquivo est\xE1 vazio" },
        { "\x01\x02 lixo", "in.gpx, linha 1: coluna 1: n\xE3o \xE9 XML bem formado" },
        { "<gpx>\n<wpt lat=\"1\" lon=\"2\">",
            "in.gpx, linha 2: o documento acaba antes de fechar os seus elementos (arquivo cortado?)" },
        { "<gpx>\n<wpt lat=\"1\" lon=\"2\"></rte>",
            "in.gpx, linha 2: coluna 27: n\xE3o \xE9 XML bem formado" },
        { "<gpx>\n<wpt lat=\"91\" lon=\"0\"/></gpx>",
            "in.gpx, linha 2: o ponto <wpt> n\xE3o tem lat v\xE1lida (um n\xFAmero de -90 a 90)" },
        { "<gpx><wpt lat=\"1\"/></gpx>",
            "in.gpx, linha 1: o ponto <wpt> n\xE3o tem lon v\xE1lida (um n\xFAmero de -180 a 180)" },
        { "<gpx><rte><rtept lat=\"nan\" lon=\"1\"/></rte></gpx>",
            "in.gpx, linha 1: o ponto <rtept> n\xE3o tem lat v\xE1lida (um n\xFAmero de -90 a 90)" },
    };
    // The line number counts the newlines before the failure. Column 27 is the last character of
    // the mismatched </rte>. Lat 91 is out of range, and a missing lon or a lat of nan fails the
    // same range check.
    for (const auto& c : cases)
        EXPECT_EQ(FailureOf(c.text), c.message);
}

TEST(GpxFile, WritesATrackOfOneSegmentWithItsTimesInUtc)
{
    TGpxData data;
    // 250 milliseconds in UTC, written out with the milliseconds and a Z.
    const QDateTime time(QDate(2026, 12, 13), QTime(11, 40, 5, 250), Qt::UTC);
    data.Tracks.push_back(
        { "Trilha", { { -22.9, -43.2, {}, {}, {}, time }, { -22.8, -43.1, {}, {}, {}, {} } } });
    const std::string bytes = WriteGpx(data).toStdString();
    // Four spaces per level; a point with no time closes its own tag.
    EXPECT_THAT(bytes,
        HasSubstr("<trk>\n        <name>Trilha</name>\n        <trkseg>\n"
                  "            <trkpt lat=\"-22.900000000\" lon=\"-43.200000000\">\n"
                  "                <time>2026-12-13T11:40:05.250Z</time>\n"
                  "            </trkpt>\n"
                  "            <trkpt lat=\"-22.800000000\" lon=\"-43.100000000\"/>\n"
                  "        </trkseg>\n    </trk>\n</gpx>"))
        << bytes;
}
