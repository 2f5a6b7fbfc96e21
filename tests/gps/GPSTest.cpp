/*
 * Drives the NMEA decoder TGPS. ProcessBytes takes text cut into chunks anywhere, buffers it until
 * a sentence is complete, checks an optional checksum and passes the fields to the decoder for
 * that sentence type, which raises the matching On... handler when one is set. Decoded times are
 * local, so the fixture switches the zone to three hours behind UTC before the receiver is built.
 * Speeds and distances follow SetSpeedUnit and SetDistanceUnit, and GSV and RTE sequences spread
 * over several sentences are collected and raised once they are complete. TEventLog records raised
 * events as JSON lines, so whole events can be compared.
 */
#include "NmeaTestSupport.h"
#include "common/TimeZoneScope.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// TDateTime counts days, so one second is 1/86400.
constexpr double kSecond = 1.0 / 86400;

// Times are local: the receiver runs three hours behind UTC.
double offset()
{
    return -3.0 / 24;
}

// Gives the time of day as a fraction of a day: 22:54:44 is 82484 seconds, about 0.95468.
double clock(int h, int m, double s)
{
    return (h * 3600 + m * 60 + s) * kSecond;
}

// Holds one OnGeoPosition call as it was received.
struct GeoPosition {
    bool valid;
    TDateTime time;
    double latitude, longitude;
};

class GPSDecoding : public ::testing::Test {
protected:
    TimeZoneScope zone { kUtcMinus3 }; // before the receiver, which reads the zone when made
    // Declared after zone, so it is destroyed before the zone is restored.
    TGPS gps;
};

} // namespace

TEST_F(GPSDecoding, GllExampleGivesWestPositiveDegreesAndLocalTime)
{
    std::vector<GeoPosition> positions;
    gps.OnGeoPosition = [&](TGPS* sender, bool valid, TDateTime time, double lat, double lon) {
        EXPECT_EQ(sender, &gps);
        positions.push_back({ valid, time, lat, lon });
    };
    // 4916.45 is 49 degrees and 16.45 minutes, 49 + 16.45 / 60 = 49.2741666; the west longitude
    // 123 + 11.12 / 60 comes out positive, and the time carries the -3 hour offset.
    gps.ProcessBytes("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n");
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_TRUE(positions[0].valid);
    EXPECT_NEAR(positions[0].latitude, 49.2741666666, 1e-9);
    EXPECT_NEAR(positions[0].longitude, 123.1853333333, 1e-9);
    EXPECT_NEAR(positions[0].time, clock(22, 54, 44) + offset(), 1e-9);

    gps.ProcessBytes("$GPGLL,4916.45,N,12311.12,W,225444,A,*1d\r\n");
    EXPECT_EQ(positions.size(), 1u) << "lower-case checksum digits must not match";
    // S and E flip both signs, and status V reports the fix as invalid.
    gps.ProcessBytes("$GPGLL,4916.45,S,12311.12,E,225444,V,\r\n");
    ASSERT_EQ(positions.size(), 2u) << "a sentence without checksum is decoded";
    EXPECT_FALSE(positions[1].valid);
    EXPECT_NEAR(positions[1].latitude, -49.2741666666, 1e-9);
    EXPECT_NEAR(positions[1].longitude, -123.1853333333, 1e-9);
}

TEST_F(GPSDecoding, TimesKeepTheirDecimalSeconds)
{
    // Most receivers write hhmmss.ss; reading those as midnight would stamp
    // every fix 00:00:00.
    std::vector<GeoPosition> positions;
    gps.OnGeoPosition = [&](TGPS*, bool valid, TDateTime time, double lat, double lon) {
        positions.push_back({ valid, time, lat, lon });
    };
    gps.ProcessBytes(withChecksum("GPGLL,4916.45,N,12311.12,W,225444.50,A,"));
    // A four-digit time field reads as midnight, so only the offset remains.
    gps.ProcessBytes(withChecksum("GPGLL,4916.45,N,12311.12,W,2254,A,"));
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_NEAR(positions[0].time, clock(22, 54, 44.5) + offset(), 1e-9);
    EXPECT_NEAR(positions[1].time, offset(), 1e-9);
}

TEST_F(GPSDecoding, GgaWithAnEmptyStrictFieldGivesAllZero)
{
    struct Position {
        TDateTime time;
        double lat, lon;
        TGPSQuality quality;
        int sats;
        double hdop, altitude, geoid;
    };
    std::vector<Position> positions;
    gps.OnPosition = [&](TGPS*, TDateTime t, double lat, double lon, TGPSQuality q, int n, double h, double a,
                         double g) {
        positions.push_back({ t, lat, lon, q, n, h, a, g });
    };
    gps.ProcessBytes("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n");
    // The empty altitude field makes the whole report zero, not only the altitude.
    gps.ProcessBytes(withChecksum("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,,M,46.9,M,,"));
    // This sentence has twelve fields after the type, one short, so nothing is raised.
    gps.ProcessBytes(withChecksum("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M"));
    // The empty geoid field is accepted and reads as 0.
    gps.ProcessBytes("$GPGGA,105458.408,5050.4126,N,00420.8228,E,1,05,1.75,102.0,M,,M,,0000*71\r\n");
    ASSERT_EQ(positions.size(), 3u) << "GGA needs 13 fields";
    // Receivers that never send the geoid height still give their position.
    EXPECT_NEAR(positions[2].lat, 50.84021, 1e-9);
    EXPECT_EQ(positions[2].sats, 5);
    EXPECT_DOUBLE_EQ(positions[2].altitude, 102.0);
    EXPECT_EQ(positions[2].geoid, 0);
    const Position& fix = positions[0];
    EXPECT_NEAR(fix.time, clock(12, 35, 19) + offset(), 1e-9);
    EXPECT_NEAR(fix.lat, 48.1173, 1e-9);
    // East longitude comes out negative, the mirror of west being positive.
    EXPECT_NEAR(fix.lon, -11.5166666666, 1e-9);
    // Quality 1 maps to gpsqNormal.
    EXPECT_EQ(fix.quality, TGPSQuality::gpsqNormal);
    EXPECT_EQ(fix.sats, 8);
    EXPECT_DOUBLE_EQ(fix.hdop, 0.9);
    EXPECT_DOUBLE_EQ(fix.altitude, 545.4);
    EXPECT_DOUBLE_EQ(fix.geoid, 46.9);
    const Position& zero = positions[1];
    EXPECT_EQ(zero.time, 0);
    EXPECT_EQ(zero.lat, 0);
    EXPECT_EQ(zero.lon, 0);
    // Even the quality drops to gpsqNone.
    EXPECT_EQ(zero.quality, TGPSQuality::gpsqNone);
    EXPECT_EQ(zero.sats, 0);
    EXPECT_EQ(zero.hdop + zero.altitude + zero.geoid, 0);
}

TEST_F(GPSDecoding, RmcConvertsSpeedDateAndVariation)
{
    struct Fix {
        bool warning;
        TDateTime time;
        double lat, lon, speed, course, variation;
    };
    std::vector<Fix> fixes;
    gps.OnMinGPSData = [&](TGPS*, bool w, TDateTime t, double lat, double lon, double s, double c, double v) {
        fixes.push_back({ w, t, lat, lon, s, c, v });
    };
    // The ddmmyy date is added as a day count to the time of day; speed 0.5 knots is multiplied by
    // 1.851852 under the default units; variation 20.3 E becomes -20.3, and W gives +20.3.
    gps.ProcessBytes("$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68\r\n");
    gps.ProcessBytes(withChecksum("GPRMC,225446,V,,,,,10,054.7,191194,020.3,W"));
    // Speed x reads as 0, month 13 in the date drops the date so only the time of day remains, and
    // an empty variation side gives 0.
    gps.ProcessBytes(withChecksum("GPRMC,225446,A,4916.45,N,12311.12,W,x,,311394,020.3,"));
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_FALSE(fixes[0].warning);
    EXPECT_NEAR(fixes[0].time, dayCount(QDate(1994, 11, 19)) + clock(22, 54, 46) + offset(), 1e-9);
    EXPECT_EQ(toQDateTime(fixes[0].time - offset()),
        QDateTime(QDate(1994, 11, 19), QTime(22, 54, 46), Qt::LocalTime));
    EXPECT_NEAR(fixes[0].lat, 49.2741666666, 1e-9);
    EXPECT_NEAR(fixes[0].speed, 0.5 * 1.851852, 1e-12);
    EXPECT_DOUBLE_EQ(fixes[0].course, 54.7);
    EXPECT_DOUBLE_EQ(fixes[0].variation, -20.3);
    // Empty position, yet speed and course are converted.
    EXPECT_TRUE(fixes[1].warning);
    EXPECT_EQ(fixes[1].lat, 0);
    EXPECT_EQ(fixes[1].lon, 0);
    EXPECT_NEAR(fixes[1].speed, 18.51852, 1e-12);
    EXPECT_DOUBLE_EQ(fixes[1].variation, 20.3);
    // Bad speed, empty course, impossible date, no variation side.
    EXPECT_EQ(fixes[2].speed, 0);
    EXPECT_EQ(fixes[2].course, 0);
    EXPECT_NEAR(fixes[2].time, clock(22, 54, 46) + offset(), 1e-9);
    EXPECT_EQ(fixes[2].variation, 0);
}

TEST_F(GPSDecoding, SpeedAndDistanceUnits)
{
    struct Case {
        TSpeedUnit speedUnit;
        TDistanceUnit distanceUnit;
        double factor;
    };
    const Case cases[] = {
        { TSpeedUnit::suKm, TDistanceUnit::duKm, 1.851852 },
        { TSpeedUnit::suKnots, TDistanceUnit::duNm, 1 },
        { TSpeedUnit::suMiles, TDistanceUnit::duMiles, 1.1481 },
    };
    for (const Case& c : cases) {
        gps.SetSpeedUnit(c.speedUnit);
        gps.SetDistanceUnit(c.distanceUnit);
        // -1 marks a value whose handler was not raised.
        double speed = -1, cte = -1, range = -1, velocity = -1;
        gps.OnMinGPSData
            = [&](TGPS*, bool, TDateTime, double, double, double s, double, double) { speed = s; };
        gps.OnNavigationInfo = [&](TGPS*, bool, bool, double x, const std::string&, const std::string&,
                                   double, double, double r, double, double v) {
            cte = x;
            range = r;
            velocity = v;
        };
        gps.ProcessBytes(withChecksum("GPRMC,225446,A,4916.45,N,12311.12,W,10,054.7,191194,,"));
        // The cross-track 2 steered L comes out negative; range 10 and closing velocity 20 are
        // scaled by the same factor as the speed.
        gps.ProcessBytes(withChecksum("GPRMB,A,2,L,003,004,4917.24,N,12309.57,W,10,052.5,20,V"));
        EXPECT_NEAR(speed, 10 * c.factor, 1e-12);
        EXPECT_NEAR(cte, -2 * c.factor, 1e-12);
        EXPECT_NEAR(range, 10 * c.factor, 1e-12);
        EXPECT_NEAR(velocity, 20 * c.factor, 1e-12);
        // 10 knots in miles is 10 * 1.1481 = 11.481.
        if (c.speedUnit == TSpeedUnit::suMiles) {
            EXPECT_NEAR(speed, 11.481, 1e-12);
        }
    }
}

TEST_F(GPSDecoding, RmbGivesTheLegToTheDestination)
{
    TEventLog log(gps);
    // Under the default units the cross-track 0.66 becomes 0.66 * 1.851852 = 1.22222232, range 1.3
    // becomes 2.4074076 and velocity 0.5 becomes 0.925926; arrival A gives Arrived true.
    gps.ProcessBytes(withChecksum("GPRMB,A,0.66,R,003,004,4917.24,N,12309.57,W,001.3,052.5,000.5,A"));
    // The units change after the first sentence, so only the empty second sentence uses them.
    gps.SetDistanceUnit(TDistanceUnit::duNm);
    gps.SetSpeedUnit(TSpeedUnit::suKnots);
    // Status V gives Warning true, and every empty field reads as 0 or an empty name.
    gps.ProcessBytes("$GPRMB,V,,,,,,,,,,,,A,S*0E\r\n");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0],
        "{\"event\":\"OnNavigationInfo\",\"Warning\":false,\"Arrived\":true,"
        "\"CTE\":1.2222223200000002,\"OriginWaypoint\":\"003\",\"DestWaypoint\":\"004\","
        "\"DestLat\":49.28733333333333,\"DestLon\":123.1595,"
        "\"RangeDest\":2.4074076,\"BearingDest\":52.5,\"Velocity\":0.925926}");
    EXPECT_EQ(log.lines[1],
        "{\"event\":\"OnNavigationInfo\",\"Warning\":true,\"Arrived\":true,\"CTE\":0,"
        "\"OriginWaypoint\":\"\",\"DestWaypoint\":\"\",\"DestLat\":0,\"DestLon\":0,"
        "\"RangeDest\":0,\"BearingDest\":0,\"Velocity\":0}");
}

TEST_F(GPSDecoding, BwcGivesBearingAndDistanceInNauticalMiles)
{
    TEventLog log(gps);
    // BWC and BWR decode alike, and the distance 1.3 is passed on as given, whereas the default
    // units multiply RMB ranges.
    gps.ProcessBytes("$GPBWC,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004*29\r\n");
    gps.ProcessBytes(withChecksum("GPBWR,225444,4917.24,N,12309.57,W,051.9,T,031.6,M,001.3,N,004"));
    ASSERT_EQ(log.lines.size(), 2u);
    for (const std::string& line : log.lines) {
        EXPECT_NE(line.find("\"Waypoint\":\"004\",\"Latitude\":49.28733333333333,"
                            "\"Longitude\":123.1595,\"BearingTrue\":51.9,\"BearingMag\":31.6,"
                            "\"Distance\":1.3}"),
            std::string::npos)
            << line;
    }
}

TEST_F(GPSDecoding, GsvSequenceRaisesOnceAfterItsLastMessage)
{
    std::vector<int> counts;
    TSatteliteTable table {};
    gps.OnSatteliteData = [&](TGPS*, int count, const TSatteliteTable& satellites) {
        counts.push_back(count);
        table = satellites;
    };
    gps.OnDOP = [](TGPS*, bool, bool, double, double, double) {};
    // GSA lists 17, 28 and 06 as in use, which sets Used for those entries of the table.
    gps.ProcessBytes(withChecksum("GPGSA,A,3,17,28,06,,,,,,,,,,1.8,1.1,1.5"));
    // A part 2 with no part 1 before it raises nothing.
    gps.ProcessBytes("$GPGSV,3,2,11,30,23,011,29,20,17,069,20,26,09,293,23,13,07,304,10*7C\r\n"); // not yet
    // The header claims 12, but the last message holds one complete satellite and three without
    // SNR, so 8 + 1 = 9 are reported.
    gps.ProcessBytes("$GPGSV,3,1,12,17,72,207,32,28,59,095,31,06,35,347,25,01,29,132,23*7B\r\n"
                     "$GPGSV,3,2,12,30,23,011,29,20,17,069,20,26,09,293,23,13,07,304,10*7C\r\n"
                     "$GPGSV,3,3,12,11,12,132,04,08,38,008,,02,35,348,,03,14,091,*73\r\n");
    ASSERT_EQ(counts, std::vector<int> { 9 }) << "the last message has one whole satellite";
    EXPECT_EQ(table[0].PRN, 17);
    EXPECT_EQ(table[0].Elevation, 72);
    EXPECT_EQ(table[0].Azimuth, 207);
    EXPECT_EQ(table[0].SNR, 32);
    EXPECT_TRUE(table[0].Used);
    // Satellite 01 is not in the GSA list.
    EXPECT_FALSE(table[3].Used);
    EXPECT_EQ(table[8].PRN, 11);
    // The satellite without SNR keeps the fields read before it.
    EXPECT_EQ(table[9].PRN, 8);
    EXPECT_EQ(table[9].Azimuth, 8);
    EXPECT_EQ(table[9].SNR, 0);

    counts.clear();
    // All eleven satellites are complete, so the count is 11.
    gps.ProcessBytes(withChecksum("GPGSV,3,1,11,01,01,001,01,02,02,002,02,03,03,003,03,04,04,004,04"));
    gps.ProcessBytes(withChecksum("GPGSV,3,2,11,05,05,005,05,06,06,006,06,07,07,007,07,08,08,008,08"));
    gps.ProcessBytes(withChecksum("GPGSV,3,3,11,09,09,009,09,10,10,010,10,11,11,011,11"));
    EXPECT_EQ(counts, std::vector<int> { 11 });
}

TEST_F(GPSDecoding, GsvBeyondThirtyTwoSatellitesAndGarbledCountsAreHarmless)
{
    std::vector<int> counts;
    gps.OnSatteliteData = [&](TGPS*, int count, const TSatteliteTable&) { counts.push_back(count); };
    // Ten messages of four satellites claim 40, but the table holds 32, so the count stops there.
    for (int message = 1; message <= 10; ++message)
        gps.ProcessBytes(withChecksum("GPGSV,10," + std::to_string(message)
            + ",40,01,01,001,01,02,02,002,02,03,03,003,03,04,04,004,04"));
    EXPECT_EQ(counts, std::vector<int> { 32 });
    // Message 0 before any sequence (a fuzzer's find): no record before the table.
    TGPS fresh;
    fresh.OnSatteliteData = [&](TGPS*, int count, const TSatteliteTable&) { counts.push_back(count); };
    fresh.ProcessBytes(withChecksum("GPGSV,0,0,40,01,01,001,01"));
    // counts still holds only the earlier 32, so the fresh receiver raised nothing.
    EXPECT_EQ(counts.size(), 1u);
    // A non-numeric total and a fractional message number are dropped without an exception or an
    // event.
    EXPECT_NO_THROW(gps.ProcessBytes(withChecksum("GPGSV,x,1,40,01,01,001,01")));
    EXPECT_NO_THROW(gps.ProcessBytes(withChecksum("GPGSV,1,1.5,40,01,01,001,01")));
    EXPECT_EQ(counts.size(), 1u);
    // A message second in a sequence that never had its first is ignored.
    gps.ProcessBytes(withChecksum("GPGSV,2,2,8,05,05,005,05,,,,,,,,,,,,"));
    EXPECT_EQ(counts.size(), 1u);
}

TEST_F(GPSDecoding, BodIsRaisedOnlyWhenTheBearingChanges)
{
    TEventLog log(gps);
    // The first name is taken as the destination and the second as the origin.
    const std::string bod = withChecksum("GPBOD,099.3,T,105.6,M,POINTB,POINTA");
    gps.ProcessBytes(bod);
    // The same bearing again raises nothing.
    gps.ProcessBytes(bod);
    gps.ProcessBytes("$GPBOD,,T,,M,,*47\r\n");
    // The empty sentence changes the bearing once, giving 1000 for both bearings and Valid false;
    // its repeat raises nothing.
    gps.ProcessBytes("$GPBOD,,T,,M,,*47\r\n");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0],
        "{\"event\":\"OnBearing\",\"BearingTrue\":99.3,\"BearingMag\":105.6,"
        "\"NameOrigin\":\"POINTA\",\"NameDest\":\"POINTB\",\"Valid\":true}");
    EXPECT_EQ(log.lines[1],
        "{\"event\":\"OnBearing\",\"BearingTrue\":1000,\"BearingMag\":1000,"
        "\"NameOrigin\":\"\",\"NameDest\":\"\",\"Valid\":false}");
}

TEST_F(GPSDecoding, RouteInTwoPartsIsRaisedOnceWhole)
{
    std::vector<std::vector<std::string>> routes;
    std::vector<int> routeNumbers;
    gps.OnActiveRoute = [&](TGPS*, int routeNo, const TWaypointList& list) {
        routeNumbers.push_back(routeNo);
        std::vector<std::string> names;
        for (const TWaypointData& waypoint : list.Items())
            names.push_back(waypoint.Name);
        routes.push_back(names);
    };
    // Part 1 of 2 is held until part 2 arrives.
    gps.ProcessBytes(withChecksum("GPRTE,2,1,c,7,WP1,WP2"));
    EXPECT_TRUE(routes.empty());
    gps.ProcessBytes(withChecksum("GPRTE,2,2,c,7,WP3"));
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_EQ(routes[0], (std::vector<std::string> { "WP1", "WP2", "WP3" }));
    EXPECT_EQ(routeNumbers[0], 7);
    // The list keeps the route number after the event.
    EXPECT_EQ(gps.Waypoints().RouteNo, 7);

    // A second part without its first is ignored; a one-part route with no
    // route number is raised with 0.
    gps.ProcessBytes(withChecksum("GPRTE,2,2,c,7,WP9"));
    gps.ProcessBytes("$GPRTE,1,1,c,*37\r\n");
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_TRUE(routes[1].empty());
    EXPECT_EQ(routeNumbers[1], 0);
    // A non-numeric part count is dropped.
    gps.ProcessBytes(withChecksum("GPRTE,x,1,c,7,WP1"));
    EXPECT_EQ(routes.size(), 2u);
}

TEST_F(GPSDecoding, WaypointLocationsFillTheRoute)
{
    gps.OnActiveRoute = [](TGPS*, int, const TWaypointList&) {};
    // Creates two names with zero coordinates.
    gps.ProcessBytes(withChecksum("GPRTE,1,1,c,0,003,004"));
    const TWaypointList& list = gps.Waypoints();
    ASSERT_EQ(list.Count(), 2);
    // Changed is cleared through const_cast so that the effect of the next sentence shows.
    const_cast<TWaypointList&>(list).Changed = false;
    // 4917.16 is 49 + 17.16 / 60 = 49.286, and 12310.64 is 123 + 10.64 / 60 = 123.177333.
    gps.ProcessBytes("$GPWPL,4917.16,N,12310.64,W,003*65\r\n");
    EXPECT_TRUE(list.Changed);
    EXPECT_NEAR(list[0].Latitude, 49.286, 1e-9);
    EXPECT_NEAR(list[0].Longitude, 123.17733333333, 1e-9);
    // 004 has had no location, so it stays at 0.
    EXPECT_EQ(list[1].Latitude, 0);

    // The same names again keep their records and coordinates.
    const_cast<TWaypointList&>(list).Changed = false;
    gps.ProcessBytes(withChecksum("GPRTE,1,1,c,0,003,004"));
    gps.ProcessBytes("$GPWPL,4917.16,N,12310.64,W,003*65\r\n");
    EXPECT_FALSE(list.Changed);
    EXPECT_NEAR(list[0].Latitude, 49.286, 1e-9);
    // Dropping a name shrinks the list and marks it changed.
    gps.ProcessBytes(withChecksum("GPRTE,1,1,c,0,004"));
    EXPECT_TRUE(list.Changed);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(GPSDecoding, RouteNamesAreBounded)
{
    gps.OnActiveRoute = [](TGPS*, int, const TWaypointList&) {};
    std::string names;
    for (int i = 0; i < 50; ++i)
        names += ",WAYPOINT" + std::to_string(i);
    // Each sentence adds 50 names, yet the list ends at kMaxNames.
    gps.ProcessBytes(withChecksum("GPRTE,999999,1,c,0" + names));
    for (int part = 2; part < 200; ++part)
        gps.ProcessBytes(withChecksum("GPRTE,999999," + std::to_string(part) + ",c,0" + names));
    gps.ProcessBytes(withChecksum("GPRTE,200,200,c,0" + names));
    EXPECT_EQ(gps.Waypoints().Count(), static_cast<int>(TWaypointList::kMaxNames));
}

TEST_F(GPSDecoding, OtherSentencesGoToOnUnhandled)
{
    TEventLog log(gps);
    // The talker is the first two letters after the dollar sign and the ID is the rest of the
    // type; the fields are kept as text.
    gps.ProcessBytes("$PGRME,15.0,M,45.0,M,25.0,M*1C\r\n");
    std::string body = "GPXYZ";
    for (int i = 0; i < 80; ++i)
        body += ",f" + std::to_string(i);
    // Of these 80 fields the event keeps f0 to f63.
    gps.ProcessBytes(withChecksum(body));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0],
        "{\"event\":\"OnUnhandled\",\"Talker\":\"PG\",\"ID\":\"RME\","
        "\"Data\":[\"15.0\",\"M\",\"45.0\",\"M\",\"25.0\",\"M\"]}");
    EXPECT_NE(log.lines[1].find("\"f63\"]}"), std::string::npos) << "64 fields kept, the rest ignored";
}

TEST_F(GPSDecoding, DecodersWithoutHandlersRaiseNothing)
{
    bool dop = false;
    gps.OnDOP = [&](TGPS*, bool, bool, double, double, double) { dop = true; };
    // None of these is a GSA sentence and their handlers are unset, so nothing throws and OnDOP is
    // never raised.
    for (const char* text : { "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
             "$GPBOD,,T,,M,,*47\r\n", "$GPRTE,1,1,c,*37\r\n", "$PGRME,15.0,M,45.0,M,25.0,M*1C\r\n" })
        EXPECT_NO_THROW(gps.ProcessBytes(text));
    EXPECT_FALSE(dop);
}

TEST_F(GPSDecoding, ChunkBoundariesNeverDecodeTwice)
{
    int count = 0;
    gps.OnGeoPosition = [&](TGPS*, bool, TDateTime, double, double) { ++count; };
    const std::string text = "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n";
    // Splits the sentence at each point in turn and then makes an empty call; each round must
    // decode the sentence exactly once, which gives one call per cut, from 1 to size - 1.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        gps.ProcessBytes(text.substr(0, cut));
        gps.ProcessBytes(text.substr(cut));
        gps.ProcessBytes("");
    }
    EXPECT_EQ(count, static_cast<int>(text.size()) - 1);
}

TEST_F(GPSDecoding, HandlerFailuresPropagateWithoutLosingTheRest)
{
    int calls = 0;
    gps.OnGeoPosition = [&](TGPS*, bool, TDateTime, double, double) {
        if (++calls == 1)
            throw std::runtime_error("handler failed");
    };
    const std::string gll = "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n";
    // The first handler call throws out of ProcessBytes, and the second sentence stays buffered.
    EXPECT_THROW(gps.ProcessBytes(gll + gll), std::runtime_error);
    // An empty call decodes the buffered sentence.
    gps.ProcessBytes("");
    EXPECT_EQ(calls, 2) << "the second sentence waits for the next bytes";
}

TEST(GpsDateTime, CurrentUtcOffsetIsTheZonesOffsetInDays)
{
    const struct {
        const char* zone;
        double hours;
    } zones[] = {
        { "UTC", 0 },
        { kUtcMinus3, -3 },
        { "America/Sao_Paulo", -3 }, // no summer time since 2019
        { "Asia/Kolkata", 5.5 },
        { "Asia/Kathmandu", 5.75 },
        { "<+14>-14", 14 },
    };
    for (const auto& z : zones) {
        SCOPED_TRACE(z.zone);
        const TimeZoneScope zone(z.zone);
        // currentUtcOffsetDays gives hours / 24, so the 5.75 hours of Kathmandu are 0.2395833
        // days; "<+14>-14" is a POSIX zone string, whose inverted sign means 14 hours ahead of
        // UTC.
        EXPECT_DOUBLE_EQ(currentUtcOffsetDays(), z.hours / 24);
    }
}
