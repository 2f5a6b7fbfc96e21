// The network feed's sentence parsing: RMC of every talker, the date and time
// the sentence carries, everything else dropped.
#include "gps/NetworkFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

struct Report {
    bool warning;
    TDateTime time;
    double latitude, longitude, magVariation;
};

std::optional<Report> Parse(const std::string& sentence)
{
    TNetworkFeed feed(nullptr);
    std::optional<Report> report;
    feed.OnReport = [&](QObject*, bool w, TDateTime t, double la, double lo, double, double, double mag) {
        report = Report { w, t, la, lo, mag };
    };
    feed.ProcessaSentGPS(sentence);
    return report;
}

// The date and time of a report in UTC, as the sentence wrote them.
QString UtcText(TDateTime local)
{
    return toQDateTime(local - currentUtcOffsetDays()).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

TEST(NetworkFeed, RmcOfEveryTalkerIsAReportWithItsDate)
{
    for (const char* talker : { "GP", "GN", "GL", "GA", "GB", "BD", "GQ" }) {
        SCOPED_TRACE(talker);
        const auto report = Parse(std::string("$") + talker
            + "RMC,081411.00,A,5541.19552,N,03737.28718,E,0.594,301.3,260526,2.5,W,A*6C\r\n");
        ASSERT_TRUE(report);
        EXPECT_FALSE(report->warning);
        EXPECT_NEAR(report->latitude, 55 + 41.19552 / 60, 1e-9);
        EXPECT_NEAR(report->longitude, -(37 + 37.28718 / 60), 1e-9); // west positive
        EXPECT_EQ(UtcText(report->time), "2026-05-26 08:14:11");
        EXPECT_DOUBLE_EQ(report->magVariation, 2.5);
    }
}

TEST(NetworkFeed, DatesTimesAndSentencesThatAreNoRmc)
{
    // The date as the last field, checksum and line end attached.
    EXPECT_EQ(
        UtcText(Parse("$GNRMC,235959,V,2230.0,S,04300.0,W,0,0,311299*00\r\n")->time), "1999-12-31 23:59:59");
    EXPECT_EQ(UtcText(Parse("$GNRMC,000001,A,2230.0,S,04300.0,W,0,0,010180,,*00\r\n")->time),
        "1980-01-01 00:00:01");
    // Without a date the time of day stands alone, as before.
    const TDateTime noDate = Parse("$GPRMC,120000,A,2230.0,S,04300.0,W,0,0,,,*00\r\n")->time;
    EXPECT_LT(noDate, 1.0);
    EXPECT_EQ(Parse("$GPRMC,120000,A,2230.0,S,04300.0,W,0,0,99zz99,,*00\r\n")->time, noDate);
    EXPECT_DOUBLE_EQ(Parse("$GPRMC,120000,A,2230.0,S,04300.0,W,0,0,010124,3.0,E*00\r\n")->magVariation, -3.0);
    for (const char* other :
        { "$GNGGA,120000,2230.0,S,04300.0,W,1,08,0.9,10,M,,M,,*00", "$GPRMB,A,0.66,L,003", "$PGRMC,1,2",
            "$gnRMC,120000,A,2230.0,S,04300.0,W,0,0,010124", "$G-RMC,1", "$GNRM", "GNRMC,1" })
        EXPECT_FALSE(Parse(other)) << other;
}
