// brumex-tool gps watch against the three sources: a pseudo-terminal as the
// serial receiver, a Telnet peer on loopback and a private gpsd.
#include "NmeaTestSupport.h"

#include "common/GpsFake.h"
#include "gps/PseudoTerminal.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One RMC sentence with a valid fix. kLine is the line the tool prints for it, with %1 as the
// source name, so one template checks both the serial run and the telnet run.
const char kFix[] = "$GNRMC,081411.00,A,5541.19552,N,03737.28718,E,0.594,301.3,260526,,,A*4A\r\n";
const char kLine[]
    = "{\"source\":\"%1\",\"time\":\"2026-05-26T08:14:11Z\",\"lat\":55.686592,\"lon\":37.621453,"
      "\"speed_kmh\":1.1,\"course\":301.3,\"valid\":true}";

// Holds the outcome of one run: the exit code, standard output split into non-empty lines, and
// standard error.
struct WatchRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Runs the tool while the event loop serves the peers; feed runs every 20 ms.
WatchRun Watch(const QStringList& args, const std::function<void()>& feed = {})
{
    QProcess tool;
    // The tool is run with "gps watch" in front of the arguments given.
    tool.start(BRUMEX_TOOL, QStringList { "gps", "watch" } + args);
    EXPECT_TRUE(tool.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    qint64 fed = 0;
    // The WaitFor predicate also drives the feed: on each poll it calls feed if more than 20 ms
    // have passed since the last call. The wait ends when the process exits, or after 60000 ms.
    EXPECT_TRUE(WaitFor(
        [&] {
            if (feed && clock.elapsed() - fed > 20) {
                fed = clock.elapsed();
                feed();
            }
            return tool.state() == QProcess::NotRunning;
        },
        60000));
    WatchRun run;
    run.exitCode = tool.exitCode();
    // SkipEmptyParts drops the empty piece after the final newline, so lines holds only printed
    // lines.
    run.lines = QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace

TEST(GpsWatchTool, TheSerialReceiverAndTheTelnetFeedPrintTheSameLine)
{
    TPseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    // The fix is written only once the tool has opened the slave, and again every 20 ms. --count 2
    // makes the tool stop after two printed lines.
    WatchRun serial = Watch({ "--serial", pty.SlavePath(), "--count", "2" }, [&] {
        if (pty.HasReader())
            pty.Write(kFix);
    });
    EXPECT_EQ(serial.exitCode, 0) << serial.errors.toStdString();
    ASSERT_EQ(serial.lines.size(), 2);
    EXPECT_EQ(serial.lines[0], QString(kLine).arg("serial"));

    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    std::unique_ptr<QTcpSocket> link;
    WatchRun telnet
        = Watch({ "--telnet", QStringLiteral("127.0.0.1:%1").arg(peer.serverPort()), "--count", "1" }, [&] {
              // The tool's connection is accepted once and kept. The fix is then written on every
              // feed until the tool exits after one line.
              if (!link && peer.hasPendingConnections())
                  link.reset(peer.nextPendingConnection());
              if (link)
                  link->write(kFix);
          });
    EXPECT_EQ(telnet.exitCode, 0) << telnet.errors.toStdString();
    ASSERT_EQ(telnet.lines.size(), 1);
    EXPECT_EQ(telnet.lines[0], QString(kLine).arg("telnet"));
}

TEST(GpsWatchTool, SilenceAndBadArgumentsEndWithStatus1AndAReason)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    // A port found free and never listened on, so connecting to it is refused.
    quint16 closed = TGpsFake::FreePort();
    // Each case pairs arguments with a fragment of the expected error. The check uses contains, so
    // a fragment such as the range hint is enough.
    const struct {
        QStringList args;
        QString error;
    } cases[] = {
        { { "--telnet", address, "--seconds", "1" }, "Nenhuma posição do GPS em 1 s." },
        { { "--gpsd", QStringLiteral("127.0.0.1:%1").arg(closed) },
            QStringLiteral(
                "Conexão com o gpsd em 127.0.0.1:%1: conexão recusada (nenhum serviço nessa porta).")
                .arg(closed) },
        { { "--serial", "/nonexistent/gps" }, "A porta /nonexistent/gps (COM1) não existe." },
        { { "--gpsd", "localhost:0" },
            "valor inválido para --gpsd (porta): \"0\" (use um número de 1 a 65535)" },
        { { "--gpsd", "localhost:70000" }, "(use um número de 1 a 65535)" },
        { { "--telnet", "localhost" }, "endereço inválido para --telnet: \"localhost\" (use HOST:PORTA)" },
        { { "--serial", "/dev/x", "--gpsd" }, "escolha uma só fonte" },
        { { "--count", "3" }, "uso: gps watch" },
    };
    // Every case must exit with status 1, give the reason on standard error and print nothing on
    // standard output.
    for (const auto& c : cases) {
        const WatchRun run = Watch(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.error)) << run.errors.toStdString();
        EXPECT_TRUE(run.lines.isEmpty());
    }
}

TEST(GpsWatchTool, APrivateGpsdGivesTheLogsFixes)
{
    SKIP_WITHOUT_GPSFAKE();
    const quint16 port = TGpsFake::FreePort();
    TGpsFake gpsfake;
    ASSERT_TRUE(gpsfake.Start(QStringLiteral(BRUMEX_TEST_DATA "/nmea/neo-m8n.nmea"), port));
    // The tool starts only once gpsd listens, so it does not meet a refused connection.
    ASSERT_TRUE(TGpsFake::WaitListening(port));
    const WatchRun run = Watch({ "--gpsd", QStringLiteral("127.0.0.1:%1").arg(port), "--count", "5" });
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 5);
    // Any timestamp, speed and course are accepted. Latitude and longitude are fixed to four
    // decimals, followed by two free digits.
    const QRegularExpression format(
        R"(^\{"source":"gpsd","time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ","lat":44\.0690\d\d,)"
        R"("lon":-121\.3142\d\d,"speed_kmh":\d+\.\d,"course":\d+\.\d,"valid":true\}$)");
    for (const QString& line : run.lines)
        EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
}
