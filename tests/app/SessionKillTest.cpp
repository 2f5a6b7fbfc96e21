// The whole program killed with SIGKILL at random moments of a working
// session keeps everything it had put on disk: after each kill the next run
// starts on what the last left behind and reports what it restored, which
// must hold every layer, saved object, saved layer file, odometer reading,
// journalled track point and unsaved waypoint reported as kept before any
// kill. BRUMEX_SESSION_KILLS sets the number of
// runs (scripts/session-kill.sh runs 30).
#include "AppFixture.h"
#include "KillRuns.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

namespace {

// What the runs reported as kept, and what a start must therefore restore.
struct TKept {
    QStringList Layers { "TGWorld.lyr" };
    QStringList Titles;
    double Odometer = 0;
    int Paises = -1; // objects of the saved shapefile layer; -1 before its first save
    QStringList TrackPoints;
    QStringList Waypoints;

    void Take(const QByteArray& line)
    {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith("kept trackpoint "))
            TrackPoints << text.mid(16);
        else if (text.startsWith("kept waypoint "))
            Waypoints << text.mid(14);
        else if (text.startsWith("kept layer "))
            Layers << text.mid(11);
        else if (text.startsWith("kept title "))
            Titles << text.mid(11);
        else if (text.startsWith("kept odometer "))
            Odometer = text.mid(14).toDouble();
        else if (text.startsWith("kept paises "))
            Paises = text.mid(12).toInt();
    }
};

struct TRestored {
    QStringList Layers;
    QStringList Titles;
    double Odometer = 0;
    int Paises = -1;
    QStringList TrackPoints;
    QStringList Waypoints;

    void Take(const QByteArray& line)
    {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith("restored track "))
            TrackPoints = text.mid(15).split(';', Qt::SkipEmptyParts);
        else if (text.startsWith("restored waypoints "))
            Waypoints = text.mid(19).split('|', Qt::SkipEmptyParts);
        else if (text.startsWith("restored layers "))
            Layers = text.mid(16).split(',', Qt::SkipEmptyParts);
        else if (text.startsWith("restored titles "))
            Titles = text.mid(16).split('|', Qt::SkipEmptyParts);
        else if (text.startsWith("restored odometer "))
            Odometer = text.mid(18).toDouble();
        else if (text.startsWith("restored paises "))
            Paises = text.mid(16).toInt();
    }
};

struct TFigures {
    int Checked = 0;
    QStringList Lost;

    void Check(bool kept, const QString& item)
    {
        ++Checked;
        if (!kept)
            Lost << item;
    }
};

void Compare(const TKept& kept, const TRestored& restored, TFigures& figures)
{
    for (const QString& layer : kept.Layers) {
        // The shapefile's layer is named after its layer file once saved.
        const bool shown = restored.Layers.contains(layer)
            || (layer == "paises.shp" && restored.Layers.contains("paises.lyr"));
        figures.Check(shown, "layer " + layer);
    }
    for (const QString& title : kept.Titles)
        figures.Check(restored.Titles.contains(title), "object " + title);
    figures.Check(restored.Odometer >= kept.Odometer, QStringLiteral("odometer %1").arg(kept.Odometer));
    if (kept.Paises >= 0)
        figures.Check(restored.Paises >= 0 && restored.Paises <= kept.Paises,
            QStringLiteral("paises.lyr with %1 objects").arg(kept.Paises));
    // The track grows only: the points reported kept are there in their
    // order (with those a kill cut off before their report between them).
    qsizetype at = 0;
    for (qsizetype i = 0; i < kept.TrackPoints.size(); ++i) {
        while (at < restored.TrackPoints.size() && restored.TrackPoints[at] != kept.TrackPoints[i])
            ++at;
        figures.Check(at < restored.TrackPoints.size(),
            QStringLiteral("track point %1 (%2)").arg(i).arg(kept.TrackPoints[i]));
        ++at;
    }
    for (const QString& title : kept.Waypoints)
        figures.Check(restored.Waypoints.contains(title), "waypoint " + title);
}

// The fixture only lends its layer file writer; the program runs elsewhere.
class SessionKillTest : public AppFixture { };

} // namespace

TEST_F(SessionKillTest, EverythingKeptBeforeAKillIsThereAtTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + "/mapas";
    QDir().mkpath(folder);
    WriteSquaresLayer(folder + "/a.lyr", 2);
    for (const char* suffix : { ".shp", ".shx", ".dbf" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/ne_110m_countries") + suffix,
            folder + "/paises" + suffix));
    const QProcessEnvironment env = IsolatedEnvironment(dir.path());
    const int kills = RunCount("BRUMEX_SESSION_KILLS", 3);
    QRandomGenerator random(20261213);
    TKept kept;
    TFigures figures;
    // One run more than kills: the last one only shows what the last kill left.
    for (int run = 0; run <= kills; ++run) {
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.start(SESSION_KILL_WORKER, { folder });
        ASSERT_TRUE(worker.waitForStarted());
        QByteArray out;
        while (
            !out.contains("ready\n") && worker.state() == QProcess::Running && worker.waitForReadyRead(60000))
            out += worker.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready\n")) << run << worker.readAllStandardError().toStdString();
        TRestored restored;
        for (const QByteArray& line : out.split('\n'))
            restored.Take(line);
        if (run > 0)
            Compare(kept, restored, figures);
        if (run < kills)
            QThread::msleep(random.bounded(200, 6000));
        ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
        ASSERT_TRUE(worker.waitForFinished(10000));
        out += worker.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n'))
            kept.Take(line);
    }
    EXPECT_TRUE(figures.Lost.isEmpty()) << figures.Lost.join(", ").toStdString();
    std::printf("%d kills, %d items checked, %lld items lost; at the end: %lld layers, %lld saved objects, "
                "odometer %.1f, paises.lyr %d objects, %lld track points, %lld unsaved waypoints\n",
        kills, figures.Checked, static_cast<long long>(figures.Lost.size()),
        static_cast<long long>(kept.Layers.size()), static_cast<long long>(kept.Titles.size()), kept.Odometer,
        kept.Paises, static_cast<long long>(kept.TrackPoints.size()),
        static_cast<long long>(kept.Waypoints.size()));
}
