/*
 * Tests exporting a survey table and its track table to CSV, separated by semicolons unless told
 * otherwise, and to GPX, through SurveyCsv, ExportSurvey and the command-line tool. The fixture
 * fills three survey records, the third without a position, and three track points. Positions are
 * in units of 1/5400000 degree, and gpsbabel reads the GPX back to check it. A damaged value
 * leaves its record out and adds a line to the returned list. A damaged file or a missing field
 * throws and leaves the old output untouched.
 */
#include "SurveyTableFixture.h"

#include "common/TimeZoneScope.h"
#include "survey/SurveyExport.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

namespace {

class SurveyExportTest : public SurveyTableFixture {
protected:
    // Times are local in the tables and UTC in GPX: one fixed zone.
    TimeZoneScope zone { "America/Sao_Paulo" };

    void SetUp() override
    {
        survey.SetTableName(Path("BR101.DB"));
        CriaTbDados(survey);
        survey.Open();
        // A quote and the separator inside Obs make the CSV quote this field.
        AddRecord("000001", -233280000, -122580000, 12.3, 101.5, "Ponte; \"rio\" Doce");
        AddRecord("000002", -233290000, -122570000, QVariant(), 101.6, "Placa km 102");
        // No position, Odom or Obs, but a PK of 0, which the CSV writes as 0 rather than empty.
        AddRecord("000003", QVariant(), QVariant(), QVariant(), 0, QString()); // no position yet
        track.SetTableName(TrackTablePath(Path("BR101.DB")));
        CriaTbTrilha(track);
        track.Open();
        for (int i = 0; i < 3; ++i) {
            track.Append();
            track.SetFieldValue("Refer", "000001");
            // Each point moves 5000 units, about 0.000926 degrees, west in Lon and north in Lat,
            // one second after the last.
            track.SetFieldValue("Lon", -233280000 - 5000 * i);
            track.SetFieldValue("Lat", -122580000 + 5000 * i);
            track.SetFieldValue("PK", 101.5 + 0.1 * i);
            track.SetFieldValue("Hora", QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7 + i)));
            track.Post();
        }
    }

    void AddRecord(const QString& refer, const QVariant& lon, const QVariant& lat, const QVariant& odom,
        double pk, const QString& obs)
    {
        survey.Append();
        survey.SetFieldValue("Refer", refer);
        survey.SetFieldValue("Lon", lon);
        survey.SetFieldValue("Lat", lat);
        survey.SetFieldValue("Odom", odom);
        survey.SetFieldValue("PK", pk);
        survey.SetFieldValue("Hora", QDateTime(QDate(2024, 3, 9), QTime(14, 5, 0)));
        survey.SetFieldValue("Obs", obs);
        survey.Post();
    }

    // Runs gpsbabel and answers its standard output, checking with non-fatal EXPECTs because the
    // function returns a value.
    static std::string Gpsbabel(const QStringList& args)
    {
        QProcess p;
        p.start("gpsbabel", args);
        EXPECT_TRUE(p.waitForFinished(30000)) << "gpsbabel is installed by scripts/setup.sh";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return p.readAllStandardOutput().toStdString();
    }

    // Copies the fixture's survey table (and its track table) to `name`.
    QString CopyTables(const QString& name)
    {
        survey.Close();
        track.Close();
        EXPECT_TRUE(QFile::copy(Path("BR101.DB"), Path(name)));
        EXPECT_TRUE(QFile::copy(TrackTablePath(Path("BR101.DB")), TrackTablePath(Path(name))));
        return Path(name);
    }

    // What another program can leave in a table.
    static void RunSql(const QString& path, const QString& sql)
    {
        {
            // A connection of its own writes straight to the file, without TDbTable's checks on
            // values.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other-program");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(sql)) << query.lastError().text().toStdString();
        }
        // The inner block has ended the handle and the query before the connection is removed.
        QSqlDatabase::removeDatabase("other-program");
    }

    static QByteArray Contents(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    TDbTable survey, track;
    QStringList skipped;
};

TEST_F(SurveyExportTest, CsvHoldsEveryRecordWithDegreesBesideGlobeUnits)
{
    // Degrees are globe units divided by 5400000 to seven places: -233280000 gives -43.2000000,
    // and -233290000 gives -43.2018519. Empty values leave empty cells, and the PK of 0 stays.
    EXPECT_EQ(SurveyCsv(survey, {}, skipped),
        "Refer;Lon;Lat;Longitude;Latitude;Odom;PK;Hora;Obs\r\n"
        "000001;-233280000;-122580000;-43.2000000;-22.7000000;12.3;101.5;2024-03-09 14:05:00;"
        "\"Ponte; \"\"rio\"\" Doce\"\r\n"
        "000002;-233290000;-122570000;-43.2018519;-22.6981481;;101.6;2024-03-09 14:05:00;Placa km 102\r\n"
        "000003;;;;;;0;2024-03-09 14:05:00;\r\n");
    // The separator comes as an option, and Obs is still quoted because it holds quotes.
    const QByteArray comma = SurveyCsv(survey, { QLatin1Char(',') }, skipped);
    EXPECT_TRUE(comma.startsWith("Refer,Lon,Lat,"));
    EXPECT_TRUE(comma.contains(",\"Ponte; \"\"rio\"\" Doce\"\r\n"));
}

TEST_F(SurveyExportTest, CsvIsUtf8)
{
    survey.First();
    survey.Edit();
    survey.SetFieldValue("Obs", "Ponte São João");
    survey.Post();
    // ã is written as the two UTF-8 bytes C3 A3.
    EXPECT_TRUE(SurveyCsv(survey, {}, skipped).contains("Ponte S\xc3\xa3o Jo\xc3\xa3o"));
}

TEST_F(SurveyExportTest, GpsbabelReadsTheWaypointsAndTheTrack)
{
    survey.Close();
    track.Close();
    const QString gpx = Path("BR101.gpx");
    // An empty list means no record was left out.
    EXPECT_TRUE(ExportSurvey(Path("BR101.DB"), gpx, {}).isEmpty());
    // Only the two records with a position become waypoints. Description carries Km from PK, plus
    // Od. from Odom when Odom is not empty, and Notes carries Obs. 14:05 in São Paulo is 17:05
    // UTC.
    EXPECT_EQ(Gpsbabel({ "-i", "gpx", "-f", gpx, "-o", "unicsv,utc=0", "-F", "-" }),
        "No,Latitude,Longitude,Name,Description,Notes,Date,Time\r\n"
        "1,-22.700000,-43.200000,\"000001\",\"Km 101.5 Od. 12.3\",\"Ponte; \"\"rio\"\" "
        "Doce\",2024/03/09,17:05:00\r\n"
        "2,-22.698148,-43.201852,\"000002\",\"Km 101.6\",\"Placa km 102\",2024/03/09,17:05:00\r\n");
    // With -t, gpsbabel reads the track: three points a second apart, each described by its PK.
    EXPECT_EQ(Gpsbabel({ "-t", "-i", "gpx", "-f", gpx, "-o", "unicsv,utc=0", "-F", "-" }),
        "No,Latitude,Longitude,Description,Date,Time\r\n"
        "1,-22.700000,-43.200000,\"Km 101.5\",2024/03/09,17:05:07\r\n"
        "2,-22.699074,-43.200926,\"Km 101.6\",2024/03/09,17:05:08\r\n"
        "3,-22.698148,-43.201852,\"Km 101.7\",2024/03/09,17:05:09\r\n");
    const QString text = [&] {
        QFile f(gpx);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }();
    EXPECT_TRUE(text.contains("<cmt>Km 101.5 Od. 12.3</cmt>"));
    EXPECT_TRUE(text.contains(
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Brumex\">"));
}

TEST_F(SurveyExportTest, WithoutATrackTableOnlyWaypoints)
{
    survey.Close();
    track.Close();
    // Without the track table file the export still succeeds, with no track points.
    QFile::remove(TrackTablePath(Path("BR101.DB")));
    ExportSurvey(Path("BR101.DB"), Path("so.gpx"), {});
    EXPECT_EQ(Gpsbabel({ "-t", "-i", "gpx", "-f", Path("so.gpx"), "-o", "unicsv", "-F", "-" }),
        "No,Latitude,Longitude\r\n");
}

TEST_F(SurveyExportTest, TheToolWritesCsvAndGpxAndKeepsAnOldFileOnFailure)
{
    survey.Close();
    track.Close();
    QProcess tool;
    // BRUMEX_TOOL names the program to run, and the tab separator makes the header tab-separated.
    tool.start(BRUMEX_TOOL, { "survey", "export", Path("BR101.DB"), Path("out.csv"), "--separator", "\t" });
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    QFile csv(Path("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("Refer\tLon\tLat\t"));
    csv.close();

    tool.start(BRUMEX_TOOL, { "survey", "export", Path("Nada.DB"), Path("out.csv") });
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().endsWith(
        "brumex-tool survey: A tabela " + Path("Nada.DB").toUtf8() + " não existe.\n"));
    // The failed export left out.csv from the first run in place.
    EXPECT_TRUE(QFile::exists(Path("out.csv")));

    tool.start(BRUMEX_TOOL, { "survey", "export", Path("BR101.DB") });
    ASSERT_TRUE(tool.waitForFinished(30000));
    // Without an output path the tool exits with 1 as well.
    EXPECT_EQ(tool.exitCode(), 1);
}

// Values other programs can leave in the table are never exported as 0,
// cut, empty or infinite: the record stays out and a line says which.
TEST_F(SurveyExportTest, DamagedValuesLeaveTheirRecordOutWithALine)
{
    // 972000000 and 486000000 are 180 and 90 degrees in units of 1/5400000 degree. SQLite stores
    // 9e999 as infinity.
    const struct {
        const char* sql;
        const char* line; // after the table's name
    } cases[] = {
        { "UPDATE Tabela SET Lon='abc' WHERE Refer='000001'",
            ", registro 1 (Refer \"000001\"), campo Lon: \"abc\" não é um número inteiro; o registro ficou "
            "de fora." },
        { "UPDATE Tabela SET Lon=1000000000000 WHERE Refer='000001'",
            ", registro 1 (Refer \"000001\"), campo Lon: 1000000000000 não está entre -972000000 e "
            "972000000; "
            "o registro ficou de fora." },
        { "UPDATE Tabela SET Lat=-486000001 WHERE Refer='000002'",
            ", registro 2 (Refer \"000002\"), campo Lat: -486000001 não está entre -486000000 e 486000000; "
            "o registro ficou de fora." },
        { "UPDATE Tabela SET Hora='ontem' WHERE Refer='000002'",
            ", registro 2 (Refer \"000002\"), campo Hora: \"ontem\" não é uma data e hora; o registro ficou "
            "de fora." },
        { "UPDATE Tabela SET PK=9e999 WHERE Refer='000001'",
            ", registro 1 (Refer \"000001\"), campo PK: inf não é um número finito; o registro ficou de "
            "fora." },
        { "UPDATE Tabela SET Odom='doze' WHERE Refer='000002'",
            ", registro 2 (Refer \"000002\"), campo Odom: \"doze\" não é um número; o registro ficou de "
            "fora." },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // Each case damages a fresh copy, so only one fault is in the table at a time.
        const QString table = CopyTables(QStringLiteral("D%1.DB").arg(++n));
        RunSql(table, c.sql);
        const QStringList expected { "Tabela " + table + QString::fromUtf8(c.line) };
        // The CSV and the GPX export report the same line for the same damaged record.
        EXPECT_EQ(ExportSurvey(table, Path("d.csv"), {}), expected);
        EXPECT_EQ(Contents(Path("d.csv")).count("\r\n"), 3); // the header and the two sound records
        EXPECT_EQ(ExportSurvey(table, Path("d.gpx"), {}), expected);
        // Of the two records with a position, only the sound one remains as a waypoint.
        EXPECT_EQ(Contents(Path("d.gpx")).count("<wpt "), 1);
        EXPECT_FALSE(Contents(Path("d.gpx")).contains("<time></time>"));
    }
    // A track point likewise.
    const QString table = CopyTables("T.DB");
    // rowid 2 is the second track point, so the message names record 2, and 2 of the 3 points
    // stay.
    RunSql(TrackTablePath(table), "UPDATE Tabela SET Lat='x' WHERE rowid=2");
    EXPECT_EQ(ExportSurvey(table, Path("t.gpx"), {}),
        QStringList { "Tabela " + TrackTablePath(table)
            + ", registro 2 (Refer \"000001\"), campo Lat: \"x\" não é um número inteiro; o registro ficou "
              "de fora." });
    EXPECT_EQ(Contents(Path("t.gpx")).count("<trkpt "), 2);
}

// A file with damaged pages can read fewer records than it holds: it is not
// exported, and the old output stays.
TEST_F(SurveyExportTest, ADamagedFileIsNotExported)
{
    const QString longText(200, QLatin1Char('x'));
    // 200 records with a 200-character Obs grow the file past six 4096-byte pages, with Refer
    // running from 100000 to 100199.
    for (int i = 0; i < 200; ++i)
        AddRecord(QStringLiteral("1%1").arg(i, 5, 10, QLatin1Char('0')), 1, 1, 1, 1, longText);
    survey.Close();
    track.Close();
    QFile file(Path("BR101.DB"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The overwritten bytes, 12388 to 15387, all lie inside the fourth page, 12288 to 16383.
    ASSERT_GT(file.size(), 6 * 4096);
    file.seek(3 * 4096 + 100); // inside a page of records, past the file's header
    file.write(QByteArray(3000, '\x5A'));
    file.close();
    QFile old(Path("old.csv"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("antes\n");
    old.close();
    try {
        ExportSurvey(Path("BR101.DB"), Path("old.csv"), {});
        FAIL() << "a damaged table was exported";
    } catch (const EDbTableError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("A tabela " + Path("BR101.DB")
            + " está danificada e pode ter perdido registros (verificação do SQLite: "))
            << e.what();
    }
    // The failed export did not touch the old output.
    EXPECT_EQ(Contents(Path("old.csv")), "antes\n");
}

// Another program's names for the fields: the message says which table.
TEST_F(SurveyExportTest, AMissingFieldNamesTheTable)
{
    const QString table = CopyTables("Sem.DB");
    // The table now lacks Lon, one of the fields the export reads.
    RunSql(table, "ALTER TABLE Tabela RENAME COLUMN Lon TO Longitude");
    try {
        ExportSurvey(table, Path("s.csv"), {});
        FAIL() << "a table without Lon was exported";
    } catch (const EDbTableError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), "A tabela " + table + " não tem o campo Lon.");
    }
}

} // namespace
