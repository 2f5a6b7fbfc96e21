// The gpsd source: its bounded JSON lines, a hostile peer on loopback, and a
// real gpsd (started privately by gpsfake) playing real logs, killed and
// started again.
#include "NmeaTestSupport.h"

#include "common/GpsFake.h"
#include "gps/GpsdSource.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Fix {
    // lon is east positive. Both Watcher and LogPositions negate the longitude they receive before
    // storing it.
    double lat, lon; // north and east positive
    TDateTime time;
};

// A source on loopback that records what it reports.
struct Watcher {
    // Every report must carry no warning and a non-negative speed. Each one is kept as a fix with
    // its longitude negated.
    explicit Watcher(quint16 port)
    {
        gpsd.Host = QStringLiteral("127.0.0.1");
        gpsd.Port = port;
        gpsd.OnReport = [this](QObject*, bool warning, TDateTime time, double lat, double lon, double speed,
                            double, double) {
            EXPECT_FALSE(warning);
            EXPECT_GE(speed, 0);
            fixes.push_back({ lat, -lon, time });
        };
        gpsd.OnError = [this](const QString& message) { errors.push_back(message); };
        gpsd.OnLost = [this](const QString& reason) { lost.push_back(reason); };
    }
    // gpsfake's daemon takes a moment to listen.
    bool ConnectWhenListening()
    {
        // The wait ends early if the source stops being active. The result is true only if a
        // connection was made within 5000 ms.
        if (!TGpsFake::WaitListening(gpsd.Port))
            return false;
        gpsd.Connect();
        return WaitFor([&] { return gpsd.Connected() || !gpsd.Active(); }, 5000) && gpsd.Connected();
    }
    // Created with no parent object.
    TGpsdSource gpsd { nullptr };
    std::vector<Fix> fixes;
    std::vector<QString> errors;
    std::vector<QString> lost;
};

// Every position a log's RMC, GGA and GLL sentences hold, in log order.
std::vector<std::pair<double, double>> LogPositions(const std::string& log)
{
    // Gathers the positions from three decoder events, in the order the decoder raises them.
    // Longitudes are negated as in Watcher, so these pairs compare directly with Fix.
    std::vector<std::pair<double, double>> positions;
    TGPS decoder;
    decoder.OnMinGPSData = [&](TGPS*, bool, TDateTime, double lat, double lon, double, double, double) {
        positions.emplace_back(lat, -lon);
    };
    decoder.OnPosition = [&](TGPS*, TDateTime, double lat, double lon, TGPSQuality, int, double, double,
                             double) { positions.emplace_back(lat, -lon); };
    decoder.OnGeoPosition
        = [&](TGPS*, bool, TDateTime, double lat, double lon) { positions.emplace_back(lat, -lon); };
    decoder.ProcessBytes(log);
    return positions;
}

// Each fix is one of the log's positions, at or after the previous one's.
void ExpectFixesFollowTheLog(const std::vector<Fix>& fixes, const std::string& log)
{
    // This is a forward scan. For each fix, at advances until a position matches within 1e-7
    // degrees. at is never reset and not advanced after a match, so a fix may repeat the previous
    // position but never go back. For example, with positions A, B, C, fixes A, A, C pass, while
    // C, A fail.
    const auto positions = LogPositions(log);
    std::size_t at = 0;
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        while (at < positions.size()
            && (std::abs(positions[at].first - fixes[i].lat) > 1e-7
                || std::abs(positions[at].second - fixes[i].lon) > 1e-7))
            ++at;
        ASSERT_LT(at, positions.size()) << "fix " << i << " (" << fixes[i].lat << ", " << fixes[i].lon
                                        << ") is not a later position of the log";
    }
    // gpsd may report one epoch more than once (a TPV per sentence), never back in time.
    for (std::size_t i = 1; i < fixes.size(); ++i)
        EXPECT_GE(fixes[i].time, fixes[i - 1].time) << i;
}

// A mode-3 TPV report with speed in metres a second. It ends in a newline, as each gpsd line does.
const char kTpv[]
    = "{\"class\":\"TPV\",\"device\":\"/dev/pts/1\",\"mode\":3,\"time\":\"2026-05-26T08:14:11.000Z\","
      "\"lat\":55.686592,\"lon\":37.621453,\"speed\":0.306,\"track\":301.3}\n";

} // namespace

TEST(GpsdLines, OnlyBoundedJsonObjectsGetThrough)
{
    // Each line is fed alone, followed by a newline. A kept line gives one report and no drop; any
    // other line gives none and one drop.
    const struct {
        const char* name;
        std::string line;
        bool kept;
    } cases[] = {
        { "a report", R"({"class":"TPV","mode":1})", true },
        { "with CR LF", "{\"class\":\"VERSION\"}\r", true },
        { "brackets inside strings do not nest", R"({"a":"[[[[[[[[[[[[{{{{{{{{{{{"})", true },
        { "gpsd's deepest report", R"({"class":"SKY","satellites":[{"PRN":1}]})", true },
        { "not JSON", "garbage \x01\xff", false },
        { "a bare array", "[1,2,3]", false },
        { "a bare string", "\"TPV\"", false },
        { "unterminated", R"({"class":"TPV","lat":)", false },
        { "too deep", std::string(9, '[') + std::string(9, ']'), false },
        { "100,000 nested brackets", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}",
            false },
        // Short enough for a line: only the depth check stops it before parsing.
        { "30,000 nested brackets", "{\"a\":" + std::string(30000, '[') + std::string(30000, ']') + "}",
            false },
        { "too long", "{\"a\":\"" + std::string(TGpsdLines::kMaxLine, 'x') + "\"}", false },
    };
    // A new TGpsdLines for each case, so drops do not add up across cases.
    for (const auto& c : cases) {
        TGpsdLines lines;
        const auto reports = lines.Receive(c.line + "\n");
        EXPECT_EQ(reports.size(), c.kept ? 1u : 0u) << c.name;
        EXPECT_EQ(lines.Dropped(), c.kept ? 0 : 1) << c.name;
    }
}

TEST(GpsdLines, ATenMegabyteLineInPiecesStaysBoundedAndTheNextLineCounts)
{
    TGpsdLines lines;
    const std::string piece(64 * 1024, '{');
    // 160 pieces of 64 KiB make 10 MiB of '{' with no newline. Pending must stay within kMaxLine
    // after every piece.
    for (int i = 0; i < 160; ++i) {
        EXPECT_TRUE(lines.Receive(piece).empty());
        EXPECT_LE(lines.Pending(), TGpsdLines::kMaxLine);
    }
    // The newline ends the oversized line, which counts as one drop. The TPV line after it is
    // parsed normally.
    const auto reports = lines.Receive("}\n{\"class\":\"TPV\",\"mode\":2}\n");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value("mode").toInt(), 2);
    EXPECT_EQ(lines.Dropped(), 1);
}

TEST(GpsdSource, AHostilePeerCannotStopTheFixesThatFollow)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    Watcher watcher(peer.serverPort());
    watcher.gpsd.Connect();
    ASSERT_TRUE(WaitFor([&] { return peer.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> link(peer.nextPendingConnection());
    // gpsd is asked for its JSON reports.
    ASSERT_TRUE(WaitFor([&] { return link->bytesAvailable() > 0; }));
    // The source's first bytes must be the WATCH command asking for JSON reports.
    EXPECT_EQ(link->readAll(), "?WATCH={\"enable\":true,\"json\":true};\n");

    // An empty device list puts the source in NoDevice.
    link->write("{\"class\":\"DEVICES\",\"devices\":[]}\n");
    ASSERT_TRUE(WaitFor([&] { return watcher.gpsd.State() == TGpsdSource::TState::NoDevice; }));
    // Of these lines, only the first is not JSON. The others parse, but none of them gives a fix:
    // one has mode and lat as strings, one has latitude 91, and one has an unreadable time. Only
    // the non-JSON line adds to DroppedLines.
    link->write("not json at all\n{\"class\":\"TPV\",\"mode\":\"3\",\"lat\":\"north\"}\n"
                "{\"class\":\"TPV\",\"mode\":3,\"lat\":91,\"lon\":0,\"time\":\"2026-05-26T08:14:11Z\"}\n"
                "{\"class\":\"TPV\",\"mode\":3,\"lat\":10,\"lon\":10,\"time\":\"yesterday\"}\n");
    const std::string tenMegabytes(10 * 1024 * 1024, 'x');
    link->write(tenMegabytes.data(), static_cast<qint64>(tenMegabytes.size()));
    link->write("\n");
    link->write(QByteArray(100000, '[') + QByteArray(100000, ']') + "\n");
    // kTpv is the only line that should give a fix, so the first fix seen must be this one.
    link->write(kTpv);
    ASSERT_TRUE(WaitFor([&] { return !watcher.fixes.empty(); }));
    ASSERT_EQ(watcher.fixes.size(), 1u);
    EXPECT_DOUBLE_EQ(watcher.fixes[0].lat, 55.686592);
    EXPECT_DOUBLE_EQ(watcher.fixes[0].lon, 37.621453);
    // TDateTime is compared after subtracting the current UTC offset, so the reported time is
    // local and the difference gives back the UTC time sent.
    EXPECT_EQ(toQDateTime(watcher.fixes[0].time - currentUtcOffsetDays()).toString("yyyy-MM-ddThh:mm:ss"),
        "2026-05-26T08:14:11");
    EXPECT_EQ(watcher.gpsd.State(), TGpsdSource::TState::Fix3D);
    EXPECT_EQ(watcher.gpsd.DroppedLines(), 3); // not JSON, 10 MB, 100,000 brackets
    EXPECT_TRUE(watcher.gpsd.Connected());
    EXPECT_TRUE(watcher.lost.empty());
}

// Found by fuzzing: a peer's speed went to the position report as it came.
TEST(GpsdSource, AFixSpeedIsNeverNegativeNorInfinite)
{
    // Speeds arrive in metres a second and are reported in km/h: 2.5 × 3.6 = 9. Negative speeds,
    // 1e308 (whose product is not finite) and a string all report 0.
    const struct {
        const char* speed; // metres a second, as gpsd sends it
        double kmh;
    } cases[] = {
        { "2.5", 9 },
        { "0", 0 },
        { "-4", 0 },
        { "1e308", 0 },
        { "\"fast\"", 0 },
    };
    for (const auto& c : cases) {
        // Lines are handed straight to Receive, so the port is never connected to.
        Watcher watcher(TGpsdSource::kDefaultPort);
        std::vector<double> speeds;
        watcher.gpsd.OnReport = [&](QObject*, bool, TDateTime, double, double, double speed, double, double) {
            speeds.push_back(speed);
        };
        // A complete TPV line, with only the speed field varying.
        watcher.gpsd.Receive(QByteArray("{\"class\":\"TPV\",\"mode\":3,\"time\":\"2026-05-26T08:14:11Z\","
                                        "\"lat\":1,\"lon\":2,\"speed\":")
            + c.speed + "}\n");
        ASSERT_EQ(speeds.size(), 1u) << c.speed;
        EXPECT_DOUBLE_EQ(speeds[0], c.kmh) << c.speed;
    }
}

TEST(GpsdSource, ThreeRealLogsThroughAPrivateGpsd)
{
    SKIP_WITHOUT_GPSFAKE();
    for (const char* name : { "neo-m8n", "bu353s4", "magellan-ec10" }) {
        SCOPED_TRACE(name);
        const std::string log = readTestFile(std::string("nmea/") + name + ".nmea");
        const quint16 port = TGpsFake::FreePort();
        TGpsFake gpsfake;
        // Each log is played by its own gpsfake on a newly found free port.
        ASSERT_TRUE(gpsfake.Start(QStringLiteral(BRUMEX_TEST_DATA "/nmea/%1.nmea").arg(name), port));
        Watcher watcher(port);
        ASSERT_TRUE(watcher.ConnectWhenListening());
        // At the end of the log gpsfake takes the receiver away from gpsd.
        ASSERT_TRUE(WaitFor(
            [&] { return !watcher.fixes.empty() && watcher.gpsd.State() == TGpsdSource::TState::NoDevice; },
            60000));
        EXPECT_GE(watcher.fixes.size(), 5u);
        ExpectFixesFollowTheLog(watcher.fixes, log);
        EXPECT_TRUE(watcher.errors.empty());
        EXPECT_TRUE(watcher.lost.empty());
    }
}

TEST(GpsdSource, AGpsdKilledMidStreamIsFoundAgainWhenItComesBack)
{
    SKIP_WITHOUT_GPSFAKE();
    const QString log = QStringLiteral(BRUMEX_TEST_DATA "/nmea/neo-m8n.nmea");
    const quint16 port = TGpsFake::FreePort();
    TGpsFake gpsfake;
    ASSERT_TRUE(gpsfake.Start(log, port));
    Watcher watcher(port);
    ASSERT_TRUE(watcher.ConnectWhenListening());
    ASSERT_TRUE(WaitFor([&] { return watcher.fixes.size() >= 2; }));
    // Stopping gpsfake closes the connection. The source must move to Reconnecting and report
    // exactly one loss, with the server-closed reason.
    gpsfake.Stop();
    ASSERT_TRUE(WaitFor([&] { return watcher.gpsd.State() == TGpsdSource::TState::Reconnecting; }));
    ASSERT_EQ(watcher.lost.size(), 1u);
    EXPECT_EQ(watcher.lost[0], "o servidor fechou a conexão");
    // Refused attempts while it is away are no news.
    EXPECT_FALSE(WaitFor([&] { return watcher.lost.size() > 1 || !watcher.errors.empty(); },
        2 * TGpsdSource::kReconnectMs + 200));

    const std::size_t before = watcher.fixes.size();
    // gpsd returns on the same port. Two more fixes arriving without any call show that the source
    // reconnected by itself.
    ASSERT_TRUE(gpsfake.Start(log, port));
    ASSERT_TRUE(WaitFor([&] { return watcher.fixes.size() >= before + 2; }));
    EXPECT_TRUE(watcher.gpsd.State() == TGpsdSource::TState::Fix3D
        || watcher.gpsd.State() == TGpsdSource::TState::Fix2D);
    // After Disconnect the source is no longer active.
    watcher.gpsd.Disconnect();
    EXPECT_FALSE(watcher.gpsd.Active());
}
