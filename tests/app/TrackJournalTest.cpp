// The marked track in the real main window survives a crash: each point is
// journalled as it is marked, the next start shows the track again, and the
// track exports to GPX 1.1 from the menu and from brumex-tool.
#include "MainWindowFixture.h"
#include "ToolDialogs.h"
#include "common/AnswerTimer.h"

#include "app/GpsNavigation.h"
#include "app/TrackJournal.h"
#include "app/Vars.h"
#include "geo/GlobeUnits.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace {

class TrackJournalTest : public MainWindowFixture {
protected:
    // A report at east-positive degrees, one second after the previous one.
    void Report(double lon, double lat)
    {
        time += 1.0 / 86400;
        form->Navigation->GPSMinGPSData(form, false, time, lat, -lon, 0, 0, 0);
    }
    // A drive north from (-43, -22.9) with a point marked at each report but
    // the first, which has nothing to measure from.
    std::vector<TGeoPoint> Drive(int reports)
    {
        std::vector<TGeoPoint> marked;
        for (int i = 0; i < reports; ++i) {
            const double lon = -43 + i * 0.002, lat = -22.9 + i * 0.001;
            Report(lon, lat);
            if (i > 0)
                marked.push_back({ DegToGU(lon), DegToGU(lat), 0 });
        }
        return marked;
    }
    std::vector<TGeoPoint> TrackOnGlobe() const
    {
        std::vector<TGeoPoint> points;
        if (Vars.TrackObject)
            for (int i = 0; i < Vars.TrackObject->Chains.Chain(0).Count(); ++i)
                points.push_back(Vars.TrackObject->Chains.Chain(0).Point(i));
        return points;
    }
    // The program killed and started again: nothing of the close runs.
    void Restart()
    {
        DestroyWindows();
        Vars = TVars {};
        form = &CreateWindows();
        Start();
    }
    QAction* MenuAction(const char* name) { return form->findChild<QAction*>(name); }
    QString JournalPath() const { return DataHome() + "/Morvenko/Brumex/Trilha.db"; }
    // Closes every message box that opens from now on, keeping its text.
    void CloseEveryMessage()
    {
        QTimer* timer = NewAnswerTimer(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages << box->text();
                box->close();
            }
        });
    }
    double time = 46000.5;
    QStringList messages;
};

QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_F(TrackJournalTest, TheTrackComesBackAfterAKillAndExportsAsGpx)
{
    Start();
    ASSERT_EQ(TTrackJournal::DefaultPath(), JournalPath());
    const std::vector<TGeoPoint> marked = Drive(40);
    ASSERT_EQ(TrackOnGlobe(), marked);

    Restart();
    EXPECT_EQ(TrackOnGlobe(), marked);
    // Zoomed to the track as "Zoom" on its layer does: the dotted blue line
    // is drawn again.
    ZoomToMER(Globe(), Vars.TrackObject->GetMER());
    Globe().Redraw();
    QApplication::processEvents();
    const QImage picture = GlobePicture("restored-track");
    int blue = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            blue += c.blue() > 150 && c.red() < 90 && c.green() < 90;
        }
    EXPECT_GT(blue, 100);

    // The marking goes on after the restored points.
    Report(-42.5, -22.5);
    Report(-42.49, -22.5);
    EXPECT_EQ(TrackOnGlobe().size(), marked.size() + 1);

    const QString menuGpx = DataHome() + "/menu.gpx";
    // Typed into the name box: accept() right after the dialog shows may
    // still be reading the folder and refuse.
    AnswerFileDialog(*form->SDBrumex, menuGpx);
    MenuAction("ExportarTrilha")->trigger();
    const QByteArray gpx = Bytes(menuGpx);
    EXPECT_TRUE(gpx.contains("<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\""));
    EXPECT_EQ(gpx.count("<trkpt "), static_cast<int>(marked.size() + 1));
    // The first marked point: (-42.998, -22.899) at the time of its report.
    EXPECT_TRUE(gpx.contains("<trkpt lat=\"-22.899000000\" lon=\"-42.998000000\">")) << gpx.toStdString();
    EXPECT_TRUE(gpx.contains("<time>"
        + QDateTime(QDate(2025, 12, 9), QTime(12, 0, 2)).toUTC().toString(Qt::ISODateWithMs).toUtf8()
        + "</time>"))
        << gpx.toStdString();

    const QString toolGpx = DataHome() + "/tool.gpx";
    QProcess tool;
    tool.start(BRUMEX_TOOL, { "track", "export", toolGpx, "--journal", JournalPath() });
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    EXPECT_EQ(Bytes(toolGpx), gpx);

    // "Apagar" asks, then the track leaves the globe and the journal.
    Answer(QMessageBox::No);
    MenuAction("ApagarTrilha")->trigger();
    EXPECT_EQ(TrackOnGlobe().size(), marked.size() + 1);
    Answer(QMessageBox::Yes);
    MenuAction("ApagarTrilha")->trigger();
    EXPECT_TRUE(TrackOnGlobe().empty());
    Restart();
    EXPECT_TRUE(TrackOnGlobe().empty());
}

TEST_F(TrackJournalTest, WithMarkingOffNothingIsJournalled)
{
    Start();
    form->CbTrilha->setChecked(false);
    Drive(5);
    Restart();
    EXPECT_TRUE(TrackOnGlobe().empty());
}

TEST_F(TrackJournalTest, ADamagedJournalIsSetAsideAndANewOneStarts)
{
    QDir().mkpath(QFileInfo(JournalPath()).path());
    QFile damaged(JournalPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    CloseEveryMessage();
    Start();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(JournalPath())) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("Trilha.db.danificado")) << messages[0].toStdString();
    EXPECT_EQ(Bytes(JournalPath() + ".danificado"), QByteArray(4096, 'x'));

    const std::vector<TGeoPoint> marked = Drive(4);
    Restart();
    EXPECT_EQ(TrackOnGlobe(), marked);
}

TEST_F(TrackJournalTest, AJournalThatCannotBeWrittenIsToldOnceNotAtEveryReport)
{
    Start();
    Drive(3);
    // A folder where SQLite keeps its rollback journal: no write can commit
    // (whoever runs the test, root included).
    const QString blocker = JournalPath() + "-journal";
    ASSERT_TRUE(QDir().mkpath(blocker));
    CloseEveryMessage();
    Drive(10);
    QDir().rmdir(blocker);
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    EXPECT_TRUE(messages[0].contains(JournalPath())) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("não estão sendo guardados"));
    // The track on the screen kept growing; once the journal can be
    // written again, the points go on being kept.
    EXPECT_EQ(TrackOnGlobe().size(), 2u + 10u);
    Report(-40, -20);
    Restart();
    EXPECT_EQ(TrackOnGlobe().size(), 2u + 1u);
}
