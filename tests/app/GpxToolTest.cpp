// brumex-tool gpx against the readers and writers of other programs:
// gpsbabel always, GDAL where it is installed.
#include "app/RouteFile.h"
#include "app/WaypointFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

// Result of one finished child program: its exit code and both output streams, decoded as UTF-8.
struct TRun {
    // Stays -1 when the program did not exit normally, so a crash never reads as exit code 0 or 1.
    int exitCode = -1;
    QString out;
    QString err;
};

TRun RunProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // Waits up to 60 seconds; the tools under test and the external converters all run through
    // here.
    process.waitForFinished(60000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

TRun Tool(const QStringList& args)
{
    // BRUMEX_TOOL is a path fixed at build time; every call runs the tool's "gpx" command with the
    // given arguments.
    return RunProgram(QStringLiteral(BRUMEX_TOOL), QStringList { "gpx" } + args);
}

// gpsbabel's comma-separated listing of a GPX file (header line first),
// one text for a readable failure.
std::string Babel(const QString& gpx, const QString& kind)
{
    // "-w" or "-r" picks waypoints or routes, and unicsv written to "-" sends the listing to
    // standard output.
    const TRun run
        = RunProgram("gpsbabel", { "-" + kind, "-i", "gpx", "-f", gpx, "-o", "unicsv", "-F", "-" });
    // EXPECT, not ASSERT: gtest's ASSERT macros only work in functions returning void, and this
    // one returns the listing.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out.toStdString();
}

// gpsbabel's own GPX rewrite of a file, which keeps the coordinates to nine decimals.
void BabelRewrite(const QString& gpx, const QString& kind, const QString& out)
{
    const TRun run = RunProgram("gpsbabel", { "-" + kind, "-i", "gpx", "-f", gpx, "-o", "gpx", "-F", out });
    // A failed ASSERT here returns from this helper only; the calling test goes on and meets the
    // missing output file.
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
}

void WriteText(const QString& path, const char* text)
{
    QFile file(path);
    // As in BabelRewrite, a failure here ends only this helper, not the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

class GpxTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing gpsbabel fails every test instead of skipping it, so a machine without it
        // cannot pass silently.
        if (QStandardPaths::findExecutable("gpsbabel").isEmpty())
            FAIL() << "gpsbabel is missing: run scripts/setup.sh";
    }
    QString File(const QString& name) const { return dir.filePath(name); }
    // Converts for gtest messages and for the record-file functions, which take std::string paths.
    static std::string S(const QString& s) { return s.toStdString(); }

    // gtest builds a new fixture for each test, so each test writes into its own temporary folder,
    // removed afterwards.
    QTemporaryDir dir;
    // Florianópolis and two islands: south and west are negative.
    const std::vector<TWaypointRecord> waypoints = {
        { -263250000, -149040000, "Ponte", 4 },
        { -262440000, -148500000,
            "A\xE7ude S\xE3"
            "o Jo\xE3"
            "o",
            1 },
        { -262980000, -149580000,
            "Sem \xED"
            "cone",
            77 },
    };
};

} // namespace

TEST_F(GpxTool, ExportedWaypointsReadInGpsbabelAndBack)
{
    WriteWaypointFile(S(File("w.Wpt")), waypoints);
    const TRun run = Tool({ "export", File("w.Wpt"), File("w.gpx") });
    ASSERT_EQ(run.exitCode, 0) << S(run.err);
    // The coordinates come back in degrees: -149040000 is listed as -27.6 and -263250000 as
    // -48.75, 5,400,000 units to a degree.
    EXPECT_EQ(Babel(File("w.gpx"), "w"),
        "No,Latitude,Longitude,Name,Symbol\r\n"
        "1,-27.600000,-48.750000,\"Ponte\",\"Bridge\"\r\n"
        "2,-27.500000,-48.600000,\"Açude São João\",\"Anchor\"\r\n"
        "3,-27.700000,-48.700000,\"Sem ícone\",\"Waypoint\"\r\n");
    // Icon numbers travel in <type> with a fitting symbol name.
    QFile gpx(File("w.gpx"));
    ASSERT_TRUE(gpx.open(QIODevice::ReadOnly));
    const std::string text = gpx.readAll().toStdString();
    // Checks the exact layout: the <type> element follows <sym> directly, on the next line with
    // eight spaces of indent.
    EXPECT_THAT(text, HasSubstr("<sym>Bridge</sym>\n        <type>4</type>"));
    EXPECT_THAT(text, HasSubstr("<sym>Anchor</sym>"));

    // Back from our file and from gpsbabel's rewrite of it, to the GlobeUnit.
    std::vector<TWaypointRecord> expected = waypoints;
    // Icon 77 has no symbol name, so it is written as the generic "Waypoint" and reads back as 0.
    expected[2].Icon = 0; // an icon we do not have is not exported
    BabelRewrite(File("w.gpx"), "w", File("babel.gpx"));
    // Our own GPX and gpsbabel's rewrite of it must import to the same records; back.Wpt is
    // overwritten on each pass.
    for (const QString& gpx : { File("w.gpx"), File("babel.gpx") }) {
        ASSERT_EQ(Tool({ "import", gpx, File("back.Wpt") }).exitCode, 0);
        EXPECT_EQ(ReadWaypointFile(S(File("back.Wpt"))), expected) << S(gpx);
    }
}

TEST_F(GpxTool, ExportedRouteReadsInGpsbabelAndBack)
{
    // The third point is one unit from 0,0 on each axis: 1/5,400,000 degree, about 0.000000185,
    // which the nine-decimal rewrite still keeps.
    const std::vector<TGeoPoint> route
        = { { -263250000, -149040000, 0 }, { -262440000, -148500000, 0 }, { 1, -1, 0 } };
    WriteRouteFile(S(File("r.Rot")), route);
    ASSERT_EQ(Tool({ "export", File("r.Rot"), File("r.gpx") }).exitCode, 0);
    // Route points carry no names, so the export names them "Ponto 0", "Ponto 1" and so on in
    // order.
    EXPECT_EQ(Babel(File("r.gpx"), "r"),
        "No,Latitude,Longitude,Name\r\n"
        "1,-27.600000,-48.750000,\"Ponto 0\"\r\n"
        "2,-27.500000,-48.600000,\"Ponto 1\"\r\n"
        "3,-0.000000,0.000000,\"Ponto 2\"\r\n");
    BabelRewrite(File("r.gpx"), "r", File("babel.gpx"));
    ASSERT_EQ(Tool({ "import", File("babel.gpx"), File("back.Rot") }).exitCode, 0);
    // Exact equality: even the one-unit point must survive gpsbabel's rewrite and the import.
    EXPECT_EQ(ReadRouteFile(S(File("back.Rot"))), route);
}

TEST_F(GpxTool, GpxWrittenByGpsbabelImports)
{
    WriteText(File("in.csv"), "lat,lon,name\n-27.6,-48.75,Farol\n-27.5,-48.6,\xE2\x9C\x88 Aeroporto\n");
    // gpsbabel writes both GPX versions; the import must accept each with the same result.
    for (const QString version : { "1.0", "1.1" }) {
        const QString gpx = File("babel" + version + ".gpx");
        ASSERT_EQ(RunProgram("gpsbabel",
                      { "-i", "unicsv", "-f", File("in.csv"), "-o", "gpx,gpxver=" + version, "-F", gpx })
                      .exitCode,
            0);
        const TRun run = Tool({ "import", gpx, File("in.Wpt") });
        ASSERT_EQ(run.exitCode, 0) << S(run.err);
        // The airplane has no Windows-1252 code: replaced, with a warning.
        EXPECT_THAT(S(run.err), HasSubstr("aviso: ponto 1"));
        const std::vector<TWaypointRecord> expected
            = { { -263250000, -149040000, "Farol", 0 }, { -262440000, -148500000, "? Aeroporto", 0 } };
        EXPECT_EQ(ReadWaypointFile(S(File("in.Wpt"))), expected) << S(version);
    }
}

TEST_F(GpxTool, GdalReadsWhatWeWriteAndWritesWhatWeRead)
{
    // GDAL is optional: this test skips instead of failing where ogr2ogr is missing.
    if (QStandardPaths::findExecutable("ogr2ogr").isEmpty())
        GTEST_SKIP() << "GDAL is not installed";
    WriteWaypointFile(S(File("w.Wpt")), waypoints);
    ASSERT_EQ(Tool({ "export", File("w.Wpt"), File("w.gpx") }).exitCode, 0);
    // "waypoints" is the layer in which GDAL's GPX reader lists <wpt> elements.
    const TRun info = RunProgram("ogrinfo", { "-ro", "-al", "-q", File("w.gpx"), "waypoints" });
    ASSERT_EQ(info.exitCode, 0) << S(info.err);
    EXPECT_THAT(S(info.out), HasSubstr("name (String) = Ponte"));
    EXPECT_THAT(S(info.out), HasSubstr("name (String) = Açude São João"));
    // Well-known text lists longitude first, so -48.75 here is the longitude.
    EXPECT_THAT(S(info.out), HasSubstr("POINT (-48.75 -27.6)"));

    // A shapefile of points made by GDAL, then GPX from it.
    WriteText(File("pts.csv"), "name,x,y\nCais,-48.55,-27.59\nMorro,-48.5,-27.45\n");
    // The open options tell GDAL's CSV reader which columns hold x and y; EPSG:4326 declares them
    // as plain degrees.
    ASSERT_EQ(RunProgram("ogr2ogr",
                  { "-f", "ESRI Shapefile", File("pts.shp"), File("pts.csv"), "-oo", "X_POSSIBLE_NAMES=x",
                      "-oo", "Y_POSSIBLE_NAMES=y", "-a_srs", "EPSG:4326" })
                  .exitCode,
        0);
    ASSERT_EQ(RunProgram("ogr2ogr", { "-f", "GPX", File("pts.gpx"), File("pts.shp") }).exitCode, 0);
    ASSERT_EQ(Tool({ "import", File("pts.gpx"), File("pts.Wpt") }).exitCode, 0);
    const std::vector<TWaypointRecord> expected
        = { { -262170000, -148986000, "Cais", 0 }, { -261900000, -148230000, "Morro", 0 } };
    EXPECT_EQ(ReadWaypointFile(S(File("pts.Wpt"))), expected);
}

TEST_F(GpxTool, ErrorsSayWhatIsWrong)
{
    // The <gpx> element is never closed, so the parser reaches the end of the document first.
    WriteText(File("bad.gpx"), "<gpx><wpt lat=\"1\" lon=\"2\"><name>x</name></wpt>");
    // keep.Wpt already exists, so the first case imports over a file whose contents are checked
    // after the loop.
    WriteWaypointFile(S(File("keep.Wpt")), waypoints);
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        { { "import", File("bad.gpx"), File("keep.Wpt") }, "bad.gpx, linha 1: o documento acaba antes" },
        { { "import", File("none.gpx"), File("x.Wpt") },
            "none.gpx: o arquivo não existe ou não pôde ser lido" },
        { { "import", File("bad.gpx"), File("x.txt") },
            "x.txt: não é um arquivo de waypoints (.Wpt) nem de rota (.Rot)" },
        { { "export", File("none.Wpt"), File("x.gpx") }, "none.Wpt: o arquivo não existe" },
        { { "export", File("keep.Wpt") }, "uso:\n  gpx export" },
    };
    for (const auto& c : cases) {
        const TRun run = Tool(c.args);
        // Every user error exits with exactly 1; the joined arguments name the failing case.
        EXPECT_EQ(run.exitCode, 1) << S(c.args.join(' '));
        EXPECT_THAT(S(run.err), HasSubstr(c.message));
    }
    // A failed import leaves the file it would have replaced.
    EXPECT_EQ(ReadWaypointFile(S(File("keep.Wpt"))), waypoints);
    // A GPX without the kind asked for makes no empty file.
    WriteWaypointFile(S(File("w.Wpt")), waypoints);
    // w.gpx holds only waypoints, so importing it as a route finds no <rte>.
    ASSERT_EQ(Tool({ "export", File("w.Wpt"), File("w.gpx") }).exitCode, 0);
    // A route with no points counts as no route, and the file also holds no waypoint.
    WriteText(File("empty-route.gpx"), "<gpx><rte><name>r</name></rte></gpx>");
    const struct {
        QString gpx;
        QString out;
        std::string message;
    } missingKinds[] = {
        { File("w.gpx"), File("r.Rot"),
            "w.gpx: o GPX não tem nenhuma rota (<rte>) com pontos; nada foi gravado." },
        { File("empty-route.gpx"), File("r.Rot"),
            "empty-route.gpx: o GPX não tem nenhuma rota (<rte>) com pontos; nada foi gravado." },
        { File("empty-route.gpx"), File("r.Wpt"),
            "empty-route.gpx: o GPX não tem nenhum waypoint (<wpt>); nada foi gravado." },
    };
    for (const auto& c : missingKinds) {
        const TRun run = Tool({ "import", c.gpx, c.out });
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(S(run.err), HasSubstr(c.message));
        // Whatever the kind asked for, a failed import creates no output file.
        EXPECT_FALSE(QFile::exists(c.out));
    }
}

// Files that are not waypoint or route files fail the export with the
// reader's message instead of giving an empty GPX.
TEST_F(GpxTool, ExportRefusesDamagedFiles)
{
    // Bytes without any [Q0] section: the waypoint reader rejects the file.
    WriteText(File("lixo.Wpt"), "\x01\x02 nada aqui");
    // Sections [Y0] and [Y2] with no [Y1]: route points must be numbered without gaps.
    WriteText(File("lacuna.Rot"), "[Y0]\r\nM=1\r\nN=2\r\n[Y2]\r\nM=1\r\nN=2\r\n");
    const struct {
        QString file;
        // The expected messages begin after the path, at the quote that closes the file name.
        std::string message;
    } cases[] = {
        { File("lixo.Wpt"),
            "lixo.Wpt\": não é um arquivo de waypoints: não tem nenhuma seção [Q0], [Q1]..." },
        { File("lacuna.Rot"),
            "lacuna.Rot\": falta a seção [Y1]: os pontos da rota vão de [Y0] a [Y1], sem lacunas." },
    };
    for (const auto& c : cases) {
        const TRun run = Tool({ "export", c.file, File("x.gpx") });
        EXPECT_EQ(run.exitCode, 1) << S(c.file);
        EXPECT_THAT(S(run.err), HasSubstr(c.message));
        // Both cases write to the same x.gpx, so this check holds only as long as no case ever
        // creates it.
        EXPECT_FALSE(QFile::exists(File("x.gpx")));
    }
}
