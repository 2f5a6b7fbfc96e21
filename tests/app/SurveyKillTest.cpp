// A survey killed with SIGKILL at random moments keeps every record it
// reported as saved and every track point, and its tables stay sound. Each
// run reopens the tables the run before left behind. BRUMEX_SURVEY_KILLS
// sets the number of runs (scripts/survey-kill.sh runs 20).
#include "KillRuns.h"

#include "survey/DbTable.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// Runs SQLite's integrity_check on the file through a connection of its own and returns the first
// row. That row is "ok" for a sound file, and the result is empty when the file cannot be opened
// or queried. The inner block ends `db` and `query` before removeDatabase, which needs the
// connection to be out of use.
QString IntegrityCheck(const QString& path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity");
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("PRAGMA integrity_check") && query.next())
                result = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("integrity");
    return result;
}

// Reads one field of every row through TDbTable, in table order.
QStringList Column(const QString& path, const QString& field)
{
    TDbTable table;
    table.SetTableName(path);
    table.Open();
    QStringList values;
    for (table.First(); !table.Eof(); table.Next())
        values << table.FieldValue(field).toString();
    return values;
}

} // namespace

TEST(SurveyKillTest, EveryPostedRecordAndTrackPointSurvivesAKill)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.path() + "/BR101.DB", track = dir.path() + "/BR101Tr.DB";
    const QProcessEnvironment env = IsolatedEnvironment(dir.path());
    const int runs = RunCount("BRUMEX_SURVEY_KILLS", 3);
    // A fixed seed makes the kill delays repeat from run to run.
    QRandomGenerator random(20240917);
    // Holds every Refer reported across all runs, since each run continues the tables the one
    // before left.
    QStringList posted;
    int trackRows = 0;
    for (int run = 0; run < runs; ++run) {
        QProcess worker;
        worker.setProcessEnvironment(env);
        worker.start(SURVEY_KILL_WORKER, { table, BRUMEX_SOURCE_DIR "/data/nmea/garmin-geko201.nmea" });
        ASSERT_TRUE(worker.waitForStarted());
        // Killed some time after its first save of this run: mid-survey.
        QByteArray out;
        // Output is read until the first "posted" line, the worker ending, or 20 s with nothing to
        // read.
        while (
            !out.contains("posted") && worker.state() == QProcess::Running && worker.waitForReadyRead(20000))
            out += worker.readAllStandardOutput();
        ASSERT_TRUE(out.contains("posted")) << run << worker.readAllStandardError().toStdString();
        // bounded(50, 1500) waits 50 to 1499 ms after that first save before the kill.
        QThread::msleep(random.bounded(50, 1500));
        ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
        ASSERT_TRUE(worker.waitForFinished(10000));
        out += worker.readAllStandardOutput();
        for (const QByteArray& line : out.split('\n')) {
            // mid(7) drops "posted " and keeps the Refer; mid(6) drops "track " and keeps a count,
            // and the largest count seen is kept.
            if (line.startsWith("posted "))
                posted << QString::fromLatin1(line.mid(7));
            if (line.startsWith("track "))
                trackRows = std::max(trackRows, line.mid(6).toInt());
        }

        ASSERT_EQ(IntegrityCheck(table), "ok") << run;
        ASSERT_EQ(IntegrityCheck(track), "ok") << run;
        const QStringList refers = Column(table, "Refer");
        for (const QString& refer : posted)
            EXPECT_TRUE(refers.contains(refer)) << refer.toStdString() << " lost in run " << run;
        // The track table may hold more points than were reported, never fewer.
        EXPECT_GE(Column(track, "Refer").size(), trackRows) << run;
    }
    std::printf("%d kills, %lld records posted and kept, %d track points reported and kept\n", runs,
        static_cast<long long>(posted.size()), trackRows);
}
