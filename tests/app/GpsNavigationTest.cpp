// The navigation display in the real main window: reports handed to it, a
// real log over a pseudo-terminal into the receiver and over Telnet on
// loopback into the network feed.
#include "MainWindowFixture.h"
#include "common/TimeZoneScope.h"
#include "common/WaitFor.h"

#include "common/GpsFake.h"

#include "app/FormConfig.h"
#include "app/FormRotas.h"
#include "app/Formatting.h"
#include "app/GpsNavigation.h"
#include "app/RouteTool.h"
#include "app/Vars.h"
#include "geo/GlobeUnits.h"
#include "gps/NmeaReplay.h"
#include "gps/PseudoTerminal.h"
#include "gps/TelnetFeedServer.h"
#include "survey/SurveyState.h"
#include "view/GlobePresenter.h"
#include "widgets/Compass.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>
#include <QTimeZone>
#include <QTimer>

namespace {

// Each test drives the real main window. Reports are made one simulated second apart, and time
// zone, track and marker state are read back from the window and from Vars.
class GpsNavigationTest : public MainWindowFixture {
protected:
    // The receiver shows local time; these drivers are three hours behind UTC.
    TimeZoneScope zone { kUtcMinus3 };

    // A report at east-positive degrees, one second after the previous one.
    void Report(double lon, double lat, bool warning = false)
    {
        // time is a TDateTime counted in days, so adding 1/86400 moves it forward one second. The
        // speed is worked out from this step.
        time += 1.0 / 86400;
        // The position goes in as latitude and then west-positive longitude, hence the negated
        // lon. Speed, course and the last value are zero, so whatever the display shows is worked
        // out from the positions.
        form->Navigation->GPSMinGPSData(form, warning, time, lat, -lon, 0, 0, 0);
    }
    // Counts the points of the track's first chain, or 0 while there is no track object yet.
    int TrackPoints() const { return Vars.TrackObject ? Vars.TrackObject->Chains.Chain(0).Count() : 0; }
    // The marker's turn is the font angle of the moving-marker presenter on the "Trilha" layer.
    int32_t MarkerAngle()
    {
        auto* p = dynamic_cast<TPointPresenter*>(
            Globe().LayerStore()->LayerByName("Trilha")->FindPresenter(Vars.PrMovelID));
        return p->PointFont.FontAngle();
    }
    // The network feed from a peer on loopback.
    void ChooseTelnet(quint16 port)
    {
        Windows().FormConfig->RBEthernet->setChecked(true);
        Windows().FormConfig->EdIPGPS->setText("127.0.0.1");
        Windows().FormConfig->EdPortGPS->setText(QString::number(port));
    }
    double time = 46000.5;
};

// The RMC sentences of a log with their east-positive positions.
struct Rmc {
    double lon, lat;
    QString time;
};
// Keeps only $GPRMC lines that have at least seven fields and a latitude, so sentences without a
// fix are skipped. Fields 3/4 are ddmm.mmm with N/S and 5/6 are dddmm.mmm with E/W: "2230.000",S
// gives -(22 + 30/60) = -22.5. The time field "081412" becomes "08:14:12".
std::vector<Rmc> RmcOf(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<Rmc> result;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> f = line.split(',');
        if (!line.startsWith("$GPRMC") || f.size() < 7 || f[3].isEmpty())
            continue;
        const auto deg = [](const QByteArray& v, int digits) {
            return v.left(digits).toDouble() + v.mid(digits).toDouble() / 60;
        };
        const QByteArray t = f[1];
        result.push_back({ deg(f[5], 3) * (f[6] == "W" ? -1 : 1), deg(f[3], 2) * (f[4] == "S" ? -1 : 1),
            QString::fromLatin1(t.left(2) + ":" + t.mid(2, 2) + ":" + t.mid(4, 2)) });
    }
    return result;
}

} // namespace

TEST_F(GpsNavigationTest, ReportsMoveTheMarkerTurnItAndGrowTheTrack)
{
    Start();
    Windows().FormConfig->RBEthernet->setChecked(true);
    // Clicking near the switch's left edge turns on the GPS, with the network source selected.
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(form->SwGPS->isChecked());
    ASSERT_NE(Vars.MovingMarker, nullptr);
    EXPECT_EQ(Vars.MovingMarker->Title, "Movel");

    // A report at latitude 0 and longitude 0 counts as no data: no fields are filled and no data
    // source is recorded.
    Report(0, 0); // no data: nothing changes
    EXPECT_EQ(form->EdLat->text(), "");
    EXPECT_EQ(form->LastDataSource, "");

    Report(10, 0.0);
    EXPECT_FALSE(form->AtivarRota->isEnabled());
    EXPECT_EQ(Vars.SpeedGU, 0); // the first report has nothing to measure from
    EXPECT_EQ(TrackPoints(), 0);
    Report(10, 0.0); // same place: no speed, no turn, no track point
    // Route activation becomes available only with the second report, once a previous fix exists.
    EXPECT_TRUE(form->AtivarRota->isEnabled());
    EXPECT_EQ(Vars.SpeedGU, 0);
    EXPECT_EQ(TrackPoints(), 0);
    EXPECT_EQ(MarkerAngle(), 0);

    struct Step {
        double dLon, dLat;
        int32_t angle;
        const char* heading;
    };
    double lon = 10, lat = 0;
    for (const Step& s :
        { Step { 0, 0.001, 4500, "0°" }, Step { 0.001, 0, 3600, "90°" }, Step { -0.001, 0, 1800, "270°" } }) {
        lon += s.dLon;
        lat += s.dLat;
        Report(lon, lat);
        EXPECT_EQ(MarkerAngle(), s.angle) << s.heading;
        EXPECT_EQ(form->PanelHeading->text(), QString::fromUtf8(s.heading));
        EXPECT_EQ(Vars.MovingMarker->GetCentroid(), (TGeoPoint { DegToGU(lon), DegToGU(lat), 0 }));
    }
    // Each of the three moves adds a track point. The two reports at the first place added none.
    EXPECT_EQ(TrackPoints(), 3);
    // 0.001° of the equator in one second is about 400 km/h.
    EXPECT_NEAR(Vars.SpeedShown, 400.8, 0.5);
    EXPECT_EQ(form->EdVeloc->text().right(5), " km/h");
    Picture(*form, "navigation-reports");

    // Two reports in one second keep the speed instead of an infinite one.
    time -= 1.0 / 86400;
    Report(lon, lat + 0.001);
    EXPECT_NEAR(Vars.SpeedShown, 400.8, 1);
}

TEST_F(GpsNavigationTest, NauticalUnitsApplyTheTrackThresholdToKnots)
{
    Start();
    // Index 2 of the unit box is the nautical setting, which shows speeds in knots.
    Windows().FormConfig->CbUnMed->setCurrentIndex(2);
    Report(10, 0);
    // 0.0005° a second along a meridian: about 108 kt, no track point past the first.
    for (int i = 1; i <= 3; ++i)
        Report(10, i * 0.0005);
    // 0.0005° of a meridian is about 55.6 m, so one second gives about 200 km/h, which is about
    // 108 kt.
    EXPECT_NEAR(Vars.SpeedShown, 108, 1);
    EXPECT_EQ(form->EdVeloc->text().right(3), " kt");
    // The kilometre post of a survey that never ran counts as whole.
    EXPECT_EQ(TrackPoints(), 3);
    Survey.CurrentPK = 1.25;
    Report(10, 0.002);
    EXPECT_EQ(TrackPoints(), 3);
    // The speed and the kilometre post are set back to zero after the checks.
    Vars.SpeedShown = 0;
    Survey.CurrentPK = 0;
}

TEST_F(GpsNavigationTest, ARealLogOverAPseudoTerminalDrivesTheDisplay)
{
    const QString path = QStringLiteral(BRUMEX_SOURCE_DIR "/data/nmea/garmin-geko201.nmea");
    // The log holds 18 RMC sentences with a position.
    const std::vector<Rmc> rmc = RmcOf(path);
    ASSERT_EQ(rmc.size(), 18u);
    Start();
    TPseudoTerminal pty;
    ASSERT_TRUE(pty.Open());
    // Device slot 0 (COM1) is pointed at the pseudo-terminal's slave side, so the serial receiver
    // opens it like a real port.
    Windows().FormConfig->SetDevice(0, pty.SlavePath());
    Windows().FormConfig->ApplySerialPort();
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(form->GPS.Active()) << form->GPS.OpenErrorText().toStdString();
    EXPECT_EQ(form->GPS.PortBaud(), 4800);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TNmeaReplay replay(replaySchedule(file.readAll().toStdString(), { 0, 6000 }), 6000,
        [&pty](std::string_view bytes) { pty.Write(bytes); });
    bool finished = false;
    replay.OnFinished = [&] { finished = true; };
    std::vector<TGeoPoint> marker;
    std::vector<QString> times;
    form->GPS.OnMinGPSData
        = [&](TGPS* s, bool w, TDateTime t, double la, double lo, double sp, double c, double m) {
              form->Navigation->GPSMinGPSData(s, w, t, la, lo, sp, c, m);
              if (la != 0 || lo != 0) {
                  marker.push_back(Vars.MovingMarker->GetCentroid());
                  times.push_back(form->EdHoraGPS->text().right(8));
              }
          };
    replay.Start();
    // Waits until the replay has ended and every RMC position has reached the marker.
    ASSERT_TRUE(WaitFor([&] { return finished && marker.size() >= rmc.size(); }));
    EXPECT_EQ(form->LabelValidos->text(), "Recebendo, sem posição válida"); // a demo log: status V
    Picture(*form->TabSheetGPS, "navigation-tab-pty");
    GlobePicture("navigation-globe-pty");
    ASSERT_EQ(marker.size(), rmc.size());
    for (std::size_t i = 0; i < rmc.size(); ++i) {
        // Each marker position must match its RMC position within 2 globe units, in the log's
        // order.
        EXPECT_NEAR(marker[i].Long, DegToGU(rmc[i].lon), 2) << i;
        EXPECT_NEAR(marker[i].Lat, DegToGU(rmc[i].lat), 2) << i;
    }
    // Under 50 km/h every step is a track point: the 17 moves of the log.
    EXPECT_EQ(TrackPoints(), 17);
    // The log's times are UTC; the display shows them three hours earlier.
    const auto local = [](const QString& utc) {
        return QTime::fromString(utc, "hh:mm:ss").addSecs(-3 * 3600).toString("hh:mm:ss");
    };
    EXPECT_EQ(times.front(), local(rmc.front().time));
    EXPECT_EQ(times.back(), local(rmc.back().time));
    // A second click on the switch closes the serial port.
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    EXPECT_FALSE(form->GPS.Active());
}

TEST_F(GpsNavigationTest, TheSameLogOverTelnetSplitAtAwkwardPlacesWithACommaLocale)
{
    const QString path = QStringLiteral(BRUMEX_SOURCE_DIR "/data/nmea/garmin-geko201.nmea");
    const std::vector<Rmc> rmc = RmcOf(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A sentence reaches the display only when the next "$" arrives, so a trailing sentence is
    // added to flush the last RMC.
    const std::string log = file.readAll().toStdString() + "$GPGGA,end\r\n";
    // A default-built QLocale copies the current default, so it can be put back after the
    // Brazilian locale, which writes decimals with a comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    Start();
    TTelnetFeedServer server;
    // Port 0 lets the system pick a free port, which Port() then reports.
    ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0));
    Windows().FormConfig->RBEthernet->setChecked(true);
    Windows().FormConfig->EdIPGPS->setText("127.0.0.1");
    Windows().FormConfig->EdPortGPS->setText(QString::number(server.Port()));
    std::vector<TGeoPoint> marker;
    // Every report the network feed delivers still goes to the display; the fix it leaves in Vars
    // is recorded.
    form->Navigation->Feed.OnReport
        = [&](QObject* s, bool w, TDateTime t, double la, double lo, double sp, double c, double m) {
              form->Navigation->GPSMinGPSData(s, w, t, la, lo, sp, c, m);
              marker.push_back(Vars.CurrentFix);
          };
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 1; }));
    // Pieces cut inside "$GPRMC" and between CR and LF.
    std::size_t at = 0;
    // Most pieces end three bytes into the next "$GPRMC", so the tag is split. When the piece
    // starts at an odd offset and a CR comes before that cut, it ends right after the CR, and the
    // LF starts the next piece.
    while (at < log.size()) {
        std::size_t cut = log.find("$GPRMC", at + 1);
        cut = cut == std::string::npos ? log.size() : cut + 3;
        const std::size_t cr = log.find('\r', at);
        if (cr != std::string::npos && cr + 1 < cut && at % 2)
            cut = cr + 1;
        server.Send(std::string_view(log).substr(at, cut - at));
        // Gives the window a chance to read each piece before the next one is sent.
        QApplication::processEvents();
        at = cut;
    }
    EXPECT_TRUE(WaitFor([&] { return marker.size() >= rmc.size(); }));
    // The locale is put back before the ASSERT below, which would return early and leave it set.
    QLocale::setDefault(previous);
    ASSERT_EQ(marker.size(), rmc.size());
    for (std::size_t i = 0; i < rmc.size(); ++i) {
        EXPECT_NEAR(marker[i].Long, DegToGU(rmc[i].lon), 2) << i;
        EXPECT_NEAR(marker[i].Lat, DegToGU(rmc[i].lat), 2) << i;
    }
    EXPECT_TRUE(form->Navigation->Feed.GPSTelnet.Connected());
    // While the feed is connected, the address field is not both enabled and on screen.
    EXPECT_FALSE(Windows().FormConfig->EdIPGPS->isEnabled() && Windows().FormConfig->isVisible());
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    EXPECT_FALSE(form->Navigation->Feed.GPSTelnet.Connected());
}

TEST_F(GpsNavigationTest, AMultiConstellationReceiverOverTelnetShowsItsPositionsAndTheirDate)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    Start();
    ChooseTelnet(peer.serverPort());
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return peer.hasPendingConnections(); }));
    QTcpSocket* link = peer.nextPendingConnection();
    // "GN" talkers come from a receiver that mixes constellations. The two RMC sentences differ in
    // position and time, and the trailing GSA sentence lets the second RMC through.
    link->write("$GNGGA,081411.00,5541.19552,N,03737.28718,E,1,12,0.8,150.0,M,14.0,M,,*4B\r\n"
                "$GNRMC,081411.00,A,5541.19552,N,03737.28718,E,0.594,301.3,260526,,,A*4A\r\n"
                "$GNRMC,081412.00,A,5541.19600,N,03737.28600,E,0.594,301.3,260526,,,A*4A\r\n"
                "$GNGSA,A,3,05,13,15,,,,,,,,,,1.4,0.8,1.1*1A\r\n");
    ASSERT_TRUE(WaitFor(
        [&] {
            // The wait ends only when there is a previous fix and the current fix is the second
            // RMC's latitude, 55° 41.196'.
            return !form->EdHoraGPS->text().isEmpty() && Vars.HasPreviousFix
                && Vars.CurrentFix.Lat == DegToGU(55 + 41.19600 / 60);
        },
        5000));
    EXPECT_EQ(Vars.CurrentFix.Long, DegToGU(37 + 37.28600 / 60));
    // The RMC date 260526 and time 081412 are UTC; the display shows them in local time as
    // dd/MM/yy hh:mm:ss.
    EXPECT_EQ(form->EdHoraGPS->text(),
        QDateTime(QDate(2026, 5, 26), QTime(8, 14, 12), QTimeZone::utc())
            .toLocalTime()
            .toString("dd/MM/yy hh:mm:ss"));
    EXPECT_EQ(form->LabelValidos->text(), "Posição válida");
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
}

TEST_F(GpsNavigationTest, AFailedConnectSaysWhyAndUnchecksTheBox)
{
    quint16 closed = 0;
    {
        // The probe listens on a free port and releases it at the end of this block, leaving a
        // port where nothing listens.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closed = probe.serverPort();
    }
    const QString port = QString::number(closed);
    const QString missing = QDir::temp().filePath("brumex-no-such-receiver");
    const QString refused = QStringLiteral("conexão recusada (nenhum serviço nessa porta)");
    Start();
    TFormConfig& config = *Windows().FormConfig;
    // Each case pairs a source with a port text and the message expected. Ports "0" and "" are
    // refused before any connect is tried, and the serial case uses a device path that doesn't
    // exist, mapped to COM1.
    const struct {
        QRadioButton* source;
        QString port;
        QString message;
    } cases[] = {
        { config.RBEthernet, port,
            QStringLiteral("Conexão com o GPS em 127.0.0.1:%1: %2").arg(port, refused) },
        { config.RBGpsd, port, QStringLiteral("Conexão com o gpsd em 127.0.0.1:%1: %2").arg(port, refused) },
        { config.RBGpsd, "0",
            "Porta do gpsd: o valor \"0\" foi recusado porque é menor que 1. Digite um número de 1 a 65535; "
            "nada foi "
            "alterado." },
        { config.RBGpsd, "",
            "Porta do gpsd: o valor \"\" foi recusado porque não é um número. Digite um número de 1 a 65535; "
            "nada "
            "foi alterado." },
        { config.RBSerial, port,
            "Porta do GPS: A porta " + missing
                + " (COM1) não existe. Verifique se o receptor GPS está conectado e "
                  "qual dispositivo as configurações associam a COM1." },
    };
    config.EdIPGPS->setText("127.0.0.1");
    config.EdHostGpsd->setText("127.0.0.1");
    config.SetDevice(0, missing);
    config.ApplySerialPort();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        c.source->setChecked(true);
        // Both port fields get the same text, so each case needs only the source to be switched.
        config.EdPortGPS->setText(c.port);
        config.EdPortGpsd->setText(c.port);
        const qsizetype before = ModalTexts().size();
        // The error comes as a modal dialog, which is closed as soon as it opens, so the click
        // doesn't block.
        CloseNextModal();
        QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
        // Waits until a new dialog text has been recorded. The same text must also appear on the
        // state line, and the switch must turn itself off.
        ASSERT_TRUE(WaitFor([&] { return ModalTexts().size() > before; }));
        EXPECT_EQ(ModalTexts().back(), c.message);
        EXPECT_FALSE(form->SwGPS->isChecked());
        EXPECT_EQ(form->LabelValidos->text(), c.message);
        EXPECT_FALSE(form->Navigation->Gpsd.Active());
    }
}

TEST_F(GpsNavigationTest, AConnectionLostAfterSomeSentencesSaysSoWithoutADialog)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    Start();
    ChooseTelnet(peer.serverPort());
    // Any dialog would stop a driver: record and close it.
    QStringList dialogs;
    QTimer guard;
    // Every 20 ms, any modal widget has its title recorded and is closed, so a dialog can't stop
    // the test. The list must be empty at the end.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogs << modal->windowTitle();
            modal->close();
        }
    });
    guard.start(20);

    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return peer.hasPendingConnections(); }));
    QTcpSocket* link = peer.nextPendingConnection();
    // A route being followed when the feed goes.
    form->RouteTool->AppendRoutePoint({ DegToGU(-43.1), DegToGU(-22.6), 0 });
    // The trailing "$" lets the second sentence through, giving the previous fix that route
    // activation needs.
    link->write("$GPRMC,115958,A,2229.990,S,04300.000,W,0,0,091224,,*00\r\n"
                "$GPRMC,115959,A,2229.995,S,04300.000,W,0,0,091224,,*00\r\n$");
    ASSERT_TRUE(WaitFor([&] { return form->AtivarRota->isEnabled(); }));
    form->AtivarRota->trigger();
    ASSERT_TRUE(Vars.RouteActive);
    // Three sentences reach the display (each when the next "$" comes).
    link->write("GPRMC,120000,A,2230.000,S,04300.000,W,0,0,091224,,*00\r\n"
                "$GPRMC,120001,A,2230.010,S,04300.000,W,0,0,091224,,*00\r\n"
                "$GPRMC,120002,A,2230.020,S,04300.000,W,0,0,091224,,*00\r\n"
                "$GPRMC,120003,A,2230.030,S,04300.000,W,0,0,091224,,*00\r\n");
    // Of the four sentences, the one at 120003 has no "$" after it, so the last position shown is
    // 22° 30.020' S.
    link->disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !form->SwGPS->isChecked(); }));
    EXPECT_EQ(form->LabelValidos->text(), "Conexão com o GPS perdida: o servidor fechou a conexão");
    EXPECT_EQ(form->EdLat->text(), GpsCoordText(u"Lat", -(22 + 30.02 / 60))); // the last position stays
    EXPECT_FALSE(form->Navigation->Feed.GPSTelnet.Connected());
    // Guidance ends visibly; "Ativar" waits for a live feed.
    EXPECT_FALSE(Vars.RouteActive);
    EXPECT_FALSE(form->AtivarRota->isEnabled());
    EXPECT_FALSE(form->Bussola->Steer());
    EXPECT_EQ(Windows().FormRotas->LabelProx->text(), "Navegação interrompida: conexão com o GPS perdida");
    Picture(*form->TabSheetGPS, "navigation-tab-lost");
    // The message stays while nothing is connected: the state line's next
    // refresh (every second) writes it again.
    form->LabelValidos->clear();
    EXPECT_TRUE(WaitFor([&] { return !form->LabelValidos->text().isEmpty(); }));
    EXPECT_EQ(form->LabelValidos->text(), "Conexão com o GPS perdida: o servidor fechou a conexão");

    // A click connects again.
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    // Reconnecting shows "no data" until a sentence arrives, and the whole sequence raised no
    // dialog.
    EXPECT_TRUE(WaitFor([&] { return form->LabelValidos->text() == "Sem dados do GPS"; }))
        << form->LabelValidos->text().toStdString();
    EXPECT_TRUE(form->Navigation->Feed.GPSTelnet.Connected());
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join(", ").toStdString();
}

TEST_F(GpsNavigationTest, GpsdFeedsTheNavigationTabAndItsStateIsShown)
{
    SKIP_WITHOUT_GPSFAKE();
    const QString path = QStringLiteral(BRUMEX_TEST_DATA "/nmea/neo-m8n.nmea");
    // gpsfake replays the log as a gpsd server on a free port.
    const quint16 port = TGpsFake::FreePort();
    TGpsFake gpsfake;
    ASSERT_TRUE(gpsfake.Start(path, port));
    Start();
    TFormConfig& config = *Windows().FormConfig;
    config.RBGpsd->setChecked(true);
    config.EdHostGpsd->setText("127.0.0.1");
    config.EdPortGpsd->setText(QString::number(port));
    // Every report the window shows.
    std::vector<TGeoPoint> shown;
    form->Navigation->Gpsd.OnReport
        = [&](QObject* s, bool w, TDateTime t, double la, double lo, double sp, double c, double m) {
              form->Navigation->GPSMinGPSData(s, w, t, la, lo, sp, c, m);
              shown.push_back(Vars.CurrentFix);
          };
    ASSERT_TRUE(TGpsFake::WaitListening(port));
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    // Right after the click, the state line names the gpsd host and port it is connecting to.
    EXPECT_EQ(form->LabelValidos->text(), QStringLiteral("Conectando ao gpsd em 127.0.0.1:%1").arg(port));
    ASSERT_TRUE(WaitFor([&] { return shown.size() >= 10; }));
    EXPECT_EQ(form->LabelValidos->text(), "Posição válida (3D)");
    EXPECT_TRUE(form->AtivarRota->isEnabled());
    // The positions are the log's (GNRMC, GNGGA, GNGLL of a multi-constellation receiver).
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A separate decoder reads the same log to list its positions in order, as west-positive
    // longitude turned east-positive.
    TGPS decoder;
    std::vector<TGeoPoint> logged;
    decoder.OnPosition
        = [&](TGPS*, TDateTime, double la, double lo, TGPSQuality, int, double, double, double) {
              logged.push_back({ DegToGU(-lo), DegToGU(la), 0 });
          };
    decoder.ProcessBytes(file.readAll().toStdString());
    std::size_t at = 0;
    // Each shown position must match a logged one within 2 globe units, at or after the last
    // match. This keeps the log's order and allows positions that were never shown.
    for (const TGeoPoint& p : shown) {
        while (at < logged.size()
            && (std::abs(logged[at].Long - p.Long) > 2 || std::abs(logged[at].Lat - p.Lat) > 2))
            ++at;
        ASSERT_LT(at, logged.size()) << "a position that is not the log's next";
    }
    Picture(*form->TabSheetGPS, "navigation-tab-gpsd");
    GlobePicture("navigation-globe-gpsd");

    // gpsd goes away: the box stays checked, the state line says it is looked for.
    gpsfake.Stop();
    // With the server gone, the gpsd source keeps trying to reconnect, so the switch stays checked
    // and route activation is disabled.
    ASSERT_TRUE(WaitFor([&] { return form->Navigation->Gpsd.State() == TGpsdSource::TState::Reconnecting; }));
    EXPECT_TRUE(form->SwGPS->isChecked());
    EXPECT_EQ(form->LabelValidos->text(),
        QStringLiteral("gpsd fora do ar em 127.0.0.1:%1; tentando reconectar").arg(port));
    EXPECT_FALSE(form->AtivarRota->isEnabled());
    Picture(*form->TabSheetGPS, "navigation-tab-gpsd-away");
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    // Unchecking stops the source and clears the state line.
    EXPECT_FALSE(form->Navigation->Gpsd.Active());
    EXPECT_EQ(form->LabelValidos->text(), "");
}

TEST_F(GpsNavigationTest, AReceiverUnpluggedSaysSoAndIsReadAgainWhenItComesBack)
{
    // The receiver's stable name, as /dev/serial/by-id gives it, pointing at
    // a pseudo-terminal; unplugging closes that, plugging in makes another.
    QTemporaryDir byId;
    const QString link = byId.filePath("usb-u-blox_AG_GNSS_receiver-if00");
    // The pseudo-terminal is held by a pointer so that resetting it closes it, like unplugging the
    // receiver.
    auto pty = std::make_unique<TPseudoTerminal>();
    ASSERT_TRUE(pty->Open());
    ASSERT_TRUE(QFile::link(pty->SlavePath(), link));
    Start();
    Windows().FormConfig->SetDevice(0, link);
    Windows().FormConfig->ApplySerialPort();
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(form->GPS.Active()) << form->GPS.OpenErrorText().toStdString();
    // Sends one valid RMC at the given time and latitude, always at 43° W.
    const auto send = [&](const char* time, const char* latitude) {
        pty->Write(
            std::string("$GNRMC,") + time + ",A," + latitude + ",S,04300.000,W,0.0,0.0,091224,,,A\r\n");
    };
    send("120000", "2230.000");
    ASSERT_TRUE(WaitFor([&] { return form->LabelValidos->text() == "Posição válida"; }));

    // Closing the pseudo-terminal makes the state line say the receiver is disconnected while the
    // switch stays on.
    pty.reset();
    ASSERT_TRUE(WaitFor([&] { return form->LabelValidos->text() == "Receptor desconectado"; }))
        << form->LabelValidos->text().toStdString();
    EXPECT_TRUE(form->SwGPS->isChecked());
    Picture(*form->TabSheetGPS, "navigation-tab-unplugged");

    pty = std::make_unique<TPseudoTerminal>();
    ASSERT_TRUE(pty->Open());
    // The link is pointed at a new pseudo-terminal, under the same stable name, as if the receiver
    // were plugged in again.
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(pty->SlavePath(), link));
    // HasReader shows the application has opened the new slave side by itself, without a click.
    ASSERT_TRUE(WaitFor([&] { return pty->HasReader(); })) << "reopened by itself";
    send("120010", "2230.100");
    // 2230.100 S is -(22 + 30.1/60); seeing it in the current fix proves the reopened port is
    // being read.
    ASSERT_TRUE(WaitFor([&] { return Vars.CurrentFix.Lat == DegToGU(-(22 + 30.1 / 60)); }));
    EXPECT_TRUE(WaitFor([&] { return form->LabelValidos->text() == "Posição válida"; }))
        << form->LabelValidos->text().toStdString();
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
}

TEST_F(GpsNavigationTest, GpsdsStateIsToldInTheReceiversWords)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    Start();
    TFormConfig& config = *Windows().FormConfig;
    config.RBGpsd->setChecked(true);
    config.EdHostGpsd->setText("127.0.0.1");
    config.EdPortGpsd->setText(QString::number(peer.serverPort()));
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return peer.hasPendingConnections(); }));
    // A bare TCP server stands in for gpsd, so each JSON report can be sent on its own.
    std::unique_ptr<QTcpSocket> link(peer.nextPendingConnection());
    const struct {
        const char* report;
        const char* state;
    } steps[] = {
        { R"({"class":"VERSION","release":"3.22"})", "Sem dados do GPS" },
        { R"({"class":"DEVICES","devices":[]})", "gpsd sem receptor" },
        { R"({"class":"DEVICE","path":"/dev/ttyACM0","activated":"2026-12-13T11:36:46.120Z"})",
            "Recebendo, sem posição válida" },
        { R"({"class":"TPV","device":"/dev/ttyACM0","mode":1})", "Recebendo, sem posição válida" },
        { R"({"class":"TPV","mode":2,"time":"2026-05-26T08:14:11Z","lat":-22.5,"lon":-43.2})",
            "Posição válida (2D)" },
        { R"({"class":"TPV","mode":3,"time":"2026-05-26T08:14:12Z","lat":-22.5001,"lon":-43.2})",
            "Posição válida (3D)" },
        { R"({"class":"DEVICE","path":"/dev/ttyACM0","activated":0})", "gpsd sem receptor" },
    };
    for (const auto& step : steps) {
        link->write(QByteArray(step.report) + "\r\n");
        EXPECT_TRUE(WaitFor([&] { return form->LabelValidos->text() == QString::fromUtf8(step.state); }))
            << step.report << " -> " << form->LabelValidos->text().toStdString();
    }
    // The latitude field keeps the last TPV position, -22.5001.
    EXPECT_EQ(form->EdLat->text(), GpsCoordText(u"Lat", -22.5001));
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));
    EXPECT_FALSE(form->Navigation->Gpsd.Active());

    // The choice as the settings dialog shows it.
    config.PageControlConfig->setCurrentIndex(1);
    config.show();
    Picture(config, "settings-gpsd");
    config.hide();
}
