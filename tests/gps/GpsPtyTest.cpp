// The receiver on a real serial device: a pseudo-terminal whose master side
// plays the part of the GPS.
#include "NmeaTestSupport.h"

#include "gps/NmeaReplay.h"
#include "gps/PseudoTerminal.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A line counts as a status report only when it begins with the OnStatus prefix, because rfind
// with a start position of 0 can only match at the front. A status name that appears inside
// another event's data therefore does not count.
bool isStatus(const std::string& line)
{
    return line.rfind("{\"event\":\"OnStatus\"", 0) == 0;
}

// Builds the whole line that the event log writes for a status, so that tests can compare complete
// lines. For example, status("nsNoComm") gives {"event":"OnStatus","Status":"nsNoComm"}.
std::string status(const char* name)
{
    return std::string("{\"event\":\"OnStatus\",\"Status\":\"") + name + "\"}";
}

// Status lines depend on timer ticks and not on the bytes read. They are dropped before a live run
// is compared with a decode done in one piece, which raises no tick statuses.
std::vector<std::string> withoutStatus(const std::vector<std::string>& lines)
{
    std::vector<std::string> result;
    for (const std::string& line : lines)
        if (!isStatus(line))
            result.push_back(line);
    return result;
}

// The events a log gives when decoded in one piece, for comparison.
std::vector<std::string> decodedEvents(const std::string& log)
{
    // This receiver is never activated. It decodes the whole log in one ProcessBytes call, and the
    // resulting order of events is the reference that a paced run over the terminal must match.
    TGPS gps;
    TEventLog events(gps);
    gps.ProcessBytes(log);
    return events.lines;
}

class GpsOnPty : public ::testing::Test {
protected:
    // A failed Open stops the test and shows the terminal's error text. The receiver is pointed at
    // the slave side as COM1 at 4800 baud but is not activated, so each test can set its handlers
    // and options first.
    void SetUp() override
    {
        ASSERT_TRUE(pty.Open()) << pty.ErrorText().toStdString();
        gps.SetPortDevice(TCommName::cnCOM1, pty.SlavePath());
        gps.SetPortBaud(4800);
    }

    // Plays a log into the master at the given pace; returns once all of it
    // has been written.
    void play(const std::string& log, const TReplayPace& pace)
    {
        // The write callback asserts that the master accepted every byte and keeps a copy in
        // written. A test can then check that exactly the log went through the terminal.
        TNmeaReplay replay(replaySchedule(log, pace), pace.baud, [this](std::string_view bytes) {
            ASSERT_EQ(pty.Write(bytes), bytes.size());
            written += bytes;
        });
        // OnFinished runs on the same event loop that WaitFor turns. play therefore returns only
        // after the replay's last write.
        bool finished = false;
        replay.OnFinished = [&] { finished = true; };
        replay.Start();
        ASSERT_TRUE(WaitFor([&] { return finished; }));
    }

    // The tests write to the master end; the receiver opens the slave end, whose path SetUp passes
    // to it.
    TPseudoTerminal pty;
    TGPS gps;
    // Collects every byte written through play, in order.
    std::string written;
};

} // namespace

TEST_F(GpsOnPty, StatusFollowsTheLinkAndSilenceClearsTheData)
{
    // Records each event the receiver raises as one JSON line, in the order of arrival.
    TEventLog log(gps);
    gps.SetTimeout(1);
    gps.SetClearDataOnNoComm(true);
    gps.SetActive(true);
    ASSERT_TRUE(gps.Active()) << gps.OpenErrorText().toStdString();
    // Before any byte is written, the first tick reports nsNoComm and nothing else.
    ASSERT_TRUE(WaitFor([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines, std::vector<std::string> { status("nsNoComm") });

    // The GLL sentence gives a valid geo position. The unknown XYZ sentence comes back as
    // OnUnhandled with its talker, ID and fields.
    pty.Write("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n$GPXYZ,1\r\n");
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() >= 3; }));
    EXPECT_EQ(log.lines[1].rfind("{\"event\":\"OnGeoPosition\",\"Valid\":true", 0), 0u) << log.lines[1];
    EXPECT_EQ(log.lines[2], "{\"event\":\"OnUnhandled\",\"Talker\":\"GP\",\"ID\":\"XYZ\",\"Data\":[\"1\"]}");
    // The status comes after the sentence events, from the tick that read them.
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() >= 4; }));
    EXPECT_EQ(log.lines[3], status("nsSentenceGPS")) << "the first sentence of the tick is reported";

    // Silent past the time-out: every tick clears every consumer and reports.
    const std::size_t before = log.lines.size();
    // Each silent tick adds nine lines: eight cleared consumer events and one nsNoComm. Waiting
    // for three ticks' worth means the nine lines after before form one complete tick, and that
    // later ticks follow it.
    ASSERT_TRUE(WaitFor([&] { return log.lines.size() >= before + 3 * 9; }));
    // static_cast<long> turns the size_t count into the iterator's signed difference type.
    const std::vector<std::string> cleared(
        log.lines.begin() + static_cast<long>(before), log.lines.begin() + static_cast<long>(before) + 9);
    const std::vector<std::string> expected = {
        "{\"event\":\"OnPosition\",\"FixTime\":0,\"Latitude\":0,\"Longitude\":0,\"Quality\":\"gpsqNone\","
        "\"SatCount\":0,\"HDOP\":0,\"Altitude\":0,\"GeodidHeight\":0}",
        "{\"event\":\"OnSatteliteData\",\"SatCount\":0,\"SatteliteData\":[]}",
        "{\"event\":\"OnBearing\",\"BearingTrue\":0,\"BearingMag\":0,\"NameOrigin\":\"\",\"NameDest\":\"\","
        "\"Valid\":false}",
        "{\"event\":\"OnNavigationInfo\",\"Warning\":true,\"Arrived\":false,\"CTE\":0,\"OriginWaypoint\":"
        "\"\","
        "\"DestWaypoint\":\"\",\"DestLat\":0,\"DestLon\":0,\"RangeDest\":0,\"BearingDest\":0,\"Velocity\":0}",
        "{\"event\":\"OnMinGPSData\",\"Warning\":true,\"FixDateTime\":0,\"Latitude\":0,\"Longitude\":0,"
        "\"Speed\":0,\"Course\":0,\"MagVariation\":0}",
        "{\"event\":\"OnGeoPosition\",\"Valid\":false,\"FixTime\":0,\"Latitude\":0,\"Longitude\":0}",
        "{\"event\":\"OnDOP\",\"AutoSelect\":true,\"Fix3D\":false,\"PDOP\":0,\"HDOP\":0,\"VDOP\":0}",
        "{\"event\":\"OnBearingDistance\",\"Time\":0,\"Waypoint\":\"\",\"Latitude\":0,\"Longitude\":0,"
        "\"BearingTrue\":0,\"BearingMag\":0,\"Distance\":0}",
        status("nsNoComm"),
    };
    EXPECT_EQ(cleared, expected);
    // The last nine lines must equal the first cleared block, so the clearing is repeated tick
    // after tick.
    EXPECT_EQ(std::vector<std::string>(log.lines.end() - 9, log.lines.end()), expected)
        << "repeated every tick";

    // Deactivating ends the run, and the last event is nsNoPort.
    gps.SetActive(false);
    EXPECT_FALSE(gps.Active());
    EXPECT_EQ(log.lines.back(), status("nsNoPort"));
}

TEST_F(GpsOnPty, WithoutClearingSilenceOnlyReportsNoComm)
{
    // Without SetClearDataOnNoComm, a silent link must only repeat nsNoComm. Three statuses, all
    // nsNoComm, and no MinGPSData call show this.
    std::vector<TNMEAStatus> statuses;
    int positions = 0;
    gps.OnStatus = [&](TGPS*, TNMEAStatus s) { statuses.push_back(s); };
    gps.OnMinGPSData = [&](TGPS*, bool, TDateTime, double, double, double, double, double) { ++positions; };
    gps.SetTimeout(1);
    gps.SetActive(true);
    ASSERT_TRUE(WaitFor([&] { return statuses.size() >= 3; }));
    EXPECT_EQ(statuses, std::vector<TNMEAStatus>(statuses.size(), TNMEAStatus::nsNoComm));
    EXPECT_EQ(positions, 0);
}

TEST_F(GpsOnPty, OpenFailureReportsNoPort)
{
    std::vector<TNMEAStatus> statuses;
    gps.OnStatus = [&](TGPS*, TNMEAStatus s) { statuses.push_back(s); };
    // The path does not exist, so SetActive fails at once. Active stays false, a single nsNoPort
    // is raised and the open error text names the path.
    gps.SetPortDevice(TCommName::cnCOM1, "/dev/brumex-no-such-port");
    gps.SetActive(true);
    EXPECT_FALSE(gps.Active());
    EXPECT_EQ(statuses, std::vector<TNMEAStatus> { TNMEAStatus::nsNoPort });
    EXPECT_TRUE(gps.OpenErrorText().contains("/dev/brumex-no-such-port"));
    // Running the event loop for two poll periods would give any tick time to fire. The count
    // staying at 1 shows that a failed open starts no polling.
    RunEventsFor(2 * TGPS::kPollMs);
    EXPECT_EQ(statuses.size(), 1u) << "a closed receiver raises nothing else";
}

TEST_F(GpsOnPty, LogAtFourThousandEightHundredBaudGivesItsEventsInOrder)
{
    // Only the first 1300 bytes are played. The reference decode uses the same string, so any
    // partial last sentence is treated alike in both runs.
    const std::string log = readTestFile("nmea/garmin38.nmea").substr(0, 1300);
    TEventLog events(gps);
    gps.SetActive(true);
    ASSERT_TRUE(gps.Active());
    ASSERT_TRUE(WaitFor([&] { return !events.lines.empty(); }));
    EXPECT_EQ(events.lines, std::vector<std::string> { status("nsNoComm") });
    // The pace is 4 fixes a second at 4800 baud. The first field is fixes a second, as the comment
    // in the next test shows for 10 and 115200.
    play(log, TReplayPace { 4, 4800 });
    EXPECT_EQ(written, log);
    const std::vector<std::string> expected = decodedEvents(log);
    // The test waits until there are at least as many non-status lines as in the reference, then
    // requires exact equality. Reading the log in pieces over many ticks must give the same
    // events, in the same order, as one decode.
    EXPECT_TRUE(WaitFor([&] { return withoutStatus(events.lines).size() >= expected.size(); }));
    EXPECT_EQ(withoutStatus(events.lines), expected);
    // At least one tick must have reported that sentences were read.
    EXPECT_NE(
        std::find(events.lines.begin(), events.lines.end(), status("nsSentenceGPS")), events.lines.end());
}

TEST_F(GpsOnPty, FastReceiverIsReadWithoutLag)
{
    // 115200 baud and ten fixes a second: about 3.7 kB/s, six times what
    // 64 bytes per tick could take.
    const std::string log = readTestFile("nmea/telit-he910.nmea").substr(0, 12000);
    // The lag is counted in fixes, not milliseconds: the replay and the
    // receiver share one event loop, so a busy machine slows both alike
    // (though the replay catches up a stall in one burst).
    int fixes = 0;
    // fixesWritten is recounted from written on each write. worstLagFixes keeps the largest gap
    // seen at any MinGPSData call. For example, if 12 RMC sentences are complete when the 5th fix
    // is decoded, the lag is 7.
    int fixesWritten = 0;
    int worstLagFixes = 0;
    gps.OnMinGPSData = [&](TGPS*, bool, TDateTime, double, double, double, double, double) {
        ++fixes;
        worstLagFixes = std::max(worstLagFixes, fixesWritten - fixes);
    };
    gps.SetPortBaud(115200);
    gps.SetActive(true);
    ASSERT_TRUE(gps.Active());
    TNmeaReplay replay(replaySchedule(log, TReplayPace { 10, 115200 }), 115200, [&](std::string_view bytes) {
        ASSERT_EQ(pty.Write(bytes), bytes.size());
        written += bytes;
        // Complete RMC sentences so far.
        fixesWritten = 0;
        // An RMC counts only if a newline follows it somewhere later in written. The last
        // sentence, while still partly written, is therefore not yet a fix.
        for (std::size_t at = written.find("RMC"); at != std::string::npos; at = written.find("RMC", at + 1))
            fixesWritten += written.find('\n', at) != std::string::npos;
    });
    bool finished = false;
    replay.OnFinished = [&] { finished = true; };
    replay.Start();
    ASSERT_TRUE(WaitFor([&] { return finished; }));
    // After the replay ends, every fix written must eventually be decoded. The message shows how
    // far decoding got.
    ASSERT_TRUE(WaitFor([&] { return fixes == fixesWritten; })) << fixes << " of " << fixesWritten;
    // More than 30 fixes makes the lag bound below meaningful.
    EXPECT_GT(fixesWritten, 30);
    // A tick every 100 ms takes all there is; 64 bytes a tick would end
    // over four fifths of the log behind.
    EXPECT_LT(worstLagFixes, fixesWritten / 2);
}

TEST_F(GpsOnPty, FailureInAHandlerIsReportedAndPollingGoesOn)
{
    std::vector<QString> failures;
    int calls = 0;
    // OnTickFailure receives the receiver and the text of the exception a handler threw.
    gps.OnTickFailure = [&](TGPS* sender, const QString& message) {
        EXPECT_EQ(sender, &gps);
        failures.push_back(message);
    };
    // The handler throws only on its first call. Later calls succeed, so the test can tell whether
    // polling went on.
    gps.OnGeoPosition = [&](TGPS*, bool, TDateTime, double, double) {
        if (++calls == 1)
            throw std::runtime_error("handler failed");
    };
    gps.SetActive(true);
    ASSERT_TRUE(gps.Active());
    pty.Write("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n");
    ASSERT_TRUE(WaitFor([&] { return !failures.empty(); }));
    // The reported text is exactly the exception's message.
    EXPECT_EQ(failures, std::vector<QString> { "handler failed" });
    // A second, identical sentence reaches the handler. This shows that the throw did not stop
    // polling or close the port.
    pty.Write("$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n");
    ASSERT_TRUE(WaitFor([&] { return calls == 2; }));
    // The second call succeeded, so no new failure was reported.
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(GpsOnPty, AReceiverPluggedInAgainIsReadAgain)
{
    int positions = 0;
    int silentTicks = 0;
    gps.OnGeoPosition = [&](TGPS*, bool, TDateTime, double, double) { ++positions; };
    // Only nsNoComm statuses count as silent ticks.
    gps.OnStatus = [&](TGPS*, TNMEAStatus s) { silentTicks += s == TNMEAStatus::nsNoComm; };
    gps.SetTimeout(1);
    gps.SetActive(true);
    ASSERT_TRUE(gps.Active());
    const std::string gll = "$GPGLL,4916.45,N,12311.12,W,225444,A,*1D\r\n";
    pty.Write(gll);
    ASSERT_TRUE(WaitFor([&] { return positions == 1; }));

    // Unplugged: the device goes away, the component stays active and says
    // the receiver went silent.
    pty.Close();
    // The counter is reset after Close, so only statuses raised while the device is gone count.
    // Two of them show that the ticks keep running.
    silentTicks = 0;
    ASSERT_TRUE(WaitFor([&] { return silentTicks >= 2; }));
    EXPECT_TRUE(gps.Active());
    // Plugged in again; the system names it anew here, as the settings would.
    TPseudoTerminal replugged;
    ASSERT_TRUE(replugged.Open());
    // The device is changed while the receiver is active. The receiver must then open the new
    // slave without being deactivated.
    gps.SetPortDevice(TCommName::cnCOM1, replugged.SlavePath());
    // The write happens only once the receiver has opened the new slave.
    ASSERT_TRUE(WaitFor([&] { return replugged.HasReader(); }));
    replugged.Write(gll);
    ASSERT_TRUE(WaitFor([&] { return positions == 2; }));
    EXPECT_TRUE(gps.Active());
}
