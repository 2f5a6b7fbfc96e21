// The receiver against real captures: every log decodes without a failure
// escaping, and the positions of RMC and GGA agree with gpsd's decode.
#include "NmeaTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The captures both tests read: each name is looked up as nmea/NAME.nmea and, for the position
// comparison, as nmea/NAME.chk, and a missing .chk simply yields no references.
const char* const kLogs[] = {
    "GPSmap-76S",
    "bu353s4",
    "et-332",
    "garmin-geko201",
    "garmin38",
    "gp-320fw-2019-04-07-coldboot",
    "holux-gm-210",
    "hp58534a",
    "magellan-ec10",
    "neo-m8n",
    "nmea-fuzzy-cases",
    "telit-he910",
    "ublox-lea-4h",
};

// One position gpsd reported, paired with the sentence just before it in the .chk.
struct Reference {
    std::string sentence; // as the log has it, without CR LF
    double latitude, longitude; // gpsd's, east positive
};

// Splits on LF and strips one trailing CR per line. A last line without LF is kept, but text
// ending in LF gives no empty final line because the loop stops once start reaches the size:
// "a\r\nb\n" gives "a" and "b".
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        result.push_back(line);
        start = end + 1;
    }
    return result;
}

// Looks only at the three type letters after "$" and the two-letter talker, so "$GPRMC" and
// "$GNGGA" both match. Only lines longer than six characters count, so a bare "$GPRMC" is skipped.
bool isPositionSentence(const std::string& line)
{
    return line.size() > 6 && (line.compare(3, 3, "RMC") == 0 || line.compare(3, 3, "GGA") == 0);
}

// A sentence counts as having coordinates when a latitude hemisphere field is present; an empty
// fix with ",,," fields does not.
bool hasCoordinates(const std::string& line)
{
    return line.find(",N,") != std::string::npos || line.find(",S,") != std::string::npos;
}

// Each RMC or GGA with coordinates that gpsd answered with a position report
// before the next RMC or GGA.
std::vector<Reference> references(const std::string& chk)
{
    std::vector<Reference> result;
    // The latest position sentence with coordinates still awaiting gpsd's answer. A newer RMC or
    // GGA replaces it and one without coordinates clears it, so a report is only paired with the
    // position sentence immediately before it.
    std::optional<std::string> pending;
    for (const std::string& line : lines(chk)) {
        // Lines beginning with "$" are the sentences echoed in the .chk. Any other line is parsed
        // as JSON, and text that isn't JSON gives an empty object that matches nothing.
        if (line.rfind("$", 0) == 0) {
            if (isPositionSentence(line))
                pending = hasCoordinates(line) ? std::optional(line) : std::nullopt;
            continue;
        }
        const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        // Only a TPV report carrying a latitude is taken, and pending is reset so one sentence
        // yields at most one reference.
        if (pending && report.value("class") == "TPV" && report.contains("lat")) {
            result.push_back({ *pending, report.value("lat").toDouble(), report.value("lon").toDouble() });
            pending.reset();
        }
    }
    return result;
}

// True when any of a to f follows the star; a checksum made only of digits counts as upper case.
bool hasLowerCaseChecksum(const std::string& sentence)
{
    const std::size_t star = sentence.find('*');
    return star != std::string::npos && sentence.find_first_of("abcdef", star) != std::string::npos;
}

// count tallies callbacks so the test can tell "no fix" apart from "exactly one fix".
struct Decoded {
    int count = 0;
    double latitude = 0, longitude = 0;
};

// Feeds one sentence to a fresh receiver, restoring the CR LF that lines() stripped. Either
// callback records the coordinates it reports, so RMC and GGA are both covered by one helper.
Decoded decodePosition(const std::string& sentence)
{
    TGPS gps;
    Decoded decoded;
    gps.OnPosition = [&](TGPS*, TDateTime, double lat, double lon, TGPSQuality, int, double, double, double) {
        decoded = { decoded.count + 1, lat, lon };
    };
    gps.OnMinGPSData = [&](TGPS*, bool, TDateTime, double lat, double lon, double, double, double) {
        decoded = { decoded.count + 1, lat, lon };
    };
    gps.ProcessBytes(sentence + "\r\n");
    return decoded;
}

} // namespace

// Each log goes in as 64-byte slices, so sentences are split across calls. No exception may
// escape, and each log must raise at least one event.
TEST(NmeaLogs, EveryLogDecodesInPortSizedChunks)
{
    for (const char* name : kLogs) {
        const std::string log = readTestFile(std::string("nmea/") + name + ".nmea");
        ASSERT_FALSE(log.empty()) << name;
        TGPS gps;
        TEventLog events(gps);
        for (std::size_t at = 0; at < log.size(); at += 64)
            EXPECT_NO_THROW(gps.ProcessBytes(std::string_view(log).substr(at, 64))) << name;
        EXPECT_FALSE(events.lines.empty()) << name;
    }
}

// compared counts only sentences actually checked; the final bound keeps the test from passing
// when references() finds nothing.
TEST(NmeaLogs, PositionsAgreeWithGpsd)
{
    int compared = 0;
    for (const char* name : kLogs) {
        const std::string log = readTestFile(std::string("nmea/") + name + ".nmea");
        for (const Reference& reference : references(readTestFile(std::string("nmea/") + name + ".chk"))) {
            // The reference must appear in the log itself with its CR LF, which shows the .chk and
            // .nmea belong together.
            ASSERT_NE(log.find(reference.sentence + "\r\n"), std::string::npos)
                << name << ": " << reference.sentence;
            const Decoded decoded = decodePosition(reference.sentence);
            if (hasLowerCaseChecksum(reference.sentence)) {
                // gpsd is lenient here; this receiver wants upper-case digits.
                EXPECT_EQ(decoded.count, 0) << reference.sentence;
                continue;
            }
            ASSERT_EQ(decoded.count, 1) << name << ": " << reference.sentence;
            EXPECT_NEAR(decoded.latitude, reference.latitude, 1e-6) << reference.sentence;
            // The receiver reports longitude west positive and gpsd east positive, hence the
            // negation.
            EXPECT_NEAR(-decoded.longitude, reference.longitude, 1e-6) << reference.sentence;
            ++compared;
        }
    }
    EXPECT_GT(compared, 400);
}

TEST(NmeaLogs, ToolDecodeMatchesTheGoldenOutput)
{
    // Rebuild a golden file after a deliberate change with:
    //   brumex-tool nmea decode tests/data/nmea/NAME.nmea > tests/data/nmea/NAME.events.jsonl
    // telit-he910 is longer than 64 KiB: decoding must not depend on the
    // size of the file.
    for (const char* name : { "GPSmap-76S", "gp-320fw-2019-04-07-coldboot", "bu353s4", "telit-he910" }) {
        QProcess tool;
        tool.start(
            BRUMEX_TOOL, { "nmea", "decode", QStringLiteral(BRUMEX_TEST_DATA "/nmea/%1.nmea").arg(name) });
        // A 30-second limit, so a hung tool fails the test instead of blocking it.
        ASSERT_TRUE(tool.waitForFinished(30000)) << name;
        EXPECT_EQ(tool.exitCode(), 0) << name;
        const QByteArray output = tool.readAllStandardOutput();
        const std::string golden = readTestFile(std::string("nmea/") + name + ".events.jsonl");
        ASSERT_FALSE(golden.empty()) << name;
        // A byte-for-byte comparison, so any change in event order or JSON formatting shows up.
        EXPECT_EQ(output.toStdString(), golden) << name;
    }
}

TEST(NmeaLogs, ToolDecodeOfALongLogGivesEveryFix)
{
    const std::string log = readTestFile("nmea/telit-he910.nmea");
    // The log must exceed 64 KiB, or this test would say nothing about long files.
    ASSERT_GT(log.size(), 64u * 1024u);
    QProcess tool;
    tool.start(BRUMEX_TOOL, { "nmea", "decode", QStringLiteral(BRUMEX_TEST_DATA "/nmea/telit-he910.nmea") });
    ASSERT_TRUE(tool.waitForFinished(30000));
    const QList<QByteArray> events = tool.readAllStandardOutput().split('\n');
    // Counts output lines whose event name starts with the given text.
    const auto count = [&events](const char* name) {
        return std::count_if(events.begin(), events.end(),
            [name](const QByteArray& line) { return line.startsWith(QByteArray("{\"event\":\"") + name); });
    };
    // One event per GGA and per RMC of the log, the first ones included.
    EXPECT_EQ(count("OnPosition"), 224);
    EXPECT_EQ(count("OnMinGPSData"), 224);
}

TEST(NmeaLogs, ToolDecodeReportsAMissingFile)
{
    QProcess tool;
    tool.start(BRUMEX_TOOL, { "nmea", "decode", "/nonexistent/log.nmea" });
    ASSERT_TRUE(tool.waitForFinished(30000));
    // A file that can't be opened gives exit status 1 and names the path on standard error.
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("não foi possível abrir /nonexistent/log.nmea"));
}
