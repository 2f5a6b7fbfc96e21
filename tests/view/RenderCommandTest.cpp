// brumex-tool render, run as the user runs it: a world layer file or an
// environment document drawn into a PNG of a given size and view.
#include "WorldOutline.h"
#include "common/TestPictures.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "geo/GeoDataObject.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobeUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

class RenderCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each test gets its own world.lyr, built here from the WorldOutline rings, so every test
        // starts from the same file. A failed assertion in SetUp stops the test before its body
        // runs.
        world = dir.path() + "/world.lyr";
        TGlobe4 globe;
        TGlobeLayer& layer = globe.LayerStore()->CreateLayer("TGlobeLayer");
        // Each ring becomes one object: its points go into chain 0, and the object is marked
        // closed so it is drawn as an area.
        for (const auto& ring : WorldOutline()) {
            auto* object = new TGeoDataObject(&layer.ObjectSource());
            for (const TGeoPoint& p : ring)
                object->Chains.Chain(0).Add(p);
            object->State.include(TGlobeObjectState::osClosed);
            object->Changed();
        }
        // The file must be fully written before any test starts the tool on it, so the write
        // result is asserted here.
        TGlobeLYRWriter writer(layer);
        ASSERT_TRUE(writer.WriteToFile(world.toStdString()));
    }
    // Runs the tool; answers its exit code and keeps its error output.
    int Run(const QStringList& args, const QString& command = "render", rlim_t memoryLimit = 0)
    {
        // The tool runs as a separate process, so a crash shows up as -1 from Run rather than
        // ending the test binary.
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Points the tool's cache into a temporary directory, so a test can count the metadata
        // files the tool leaves there without touching the user's own cache.
        environment.insert("XDG_CACHE_HOME", cache.path());
        tool.setProcessEnvironment(environment);
        // A limit of zero means no limit is set.
        if (memoryLimit)
            tool.setChildProcessModifier([memoryLimit] {
                const rlimit limit { memoryLimit, memoryLimit };
                setrlimit(RLIMIT_AS, &limit);
            });
        tool.start(QStringLiteral(BRUMEX_TOOL), QStringList { command } + args);
        // Waits at most 120000 ms, two minutes. If the tool does not finish or crashes, exitStatus
        // is not NormalExit and Run returns -1, which no test expects.
        tool.waitForFinished(120000);
        // Both streams are kept in the fields, and each Run overwrites what the previous one left.
        errors = QString::fromUtf8(tool.readAllStandardError());
        output = QString::fromUtf8(tool.readAllStandardOutput());
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    }
    // Counts pixels whose RGB matches, ignoring alpha, so an opaque colour and a transparent pixel
    // of the same colour count alike.
    static int CountColour(const QImage& image, QRgb rgb)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    }

    // Writes a test input into dir and returns its full path; callers use that path to check that
    // error messages name the file.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Holds world.lyr, the other inputs and the pictures that are not kept as test pictures.
    QTemporaryDir dir;
    // Kept apart from dir so the check that dir holds nothing but world.lyr is not upset by cache
    // files.
    QTemporaryDir cache;
    QString world;
    QString errors;
    QString output;
};

TEST_F(RenderCommandTest, WorldLayerOnEachModel)
{
    // Each projection class is rendered in turn into its own test picture.
    for (const char* model : { "TSphericalPrj", "TCartesianPrj", "TMercatorPrj" }) {
        const QString png = TestPicturePath(QStringLiteral("render-") + model);
        ASSERT_EQ(Run({ world, png, "--size", "640x400", "--projection", model }), 0) << errors.toStdString();
        const QImage image(png);
        ASSERT_EQ(image.size(), QSize(640, 400)) << model;
        // Sea, land (the default presenter's white) and the graticule.
        EXPECT_GT(CountColour(image, qRgb(0, 255, 255)), 640 * 400 / 10) << model;
        EXPECT_GT(CountColour(image, qRgb(255, 255, 255)), 640 * 400 / 50) << model;
        EXPECT_GT(CountColour(image, qRgb(192, 192, 192)), 500) << model;
    }
    // The layer file's metadata is a cache of the user's, never beside the input.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList { "world.lyr" });
    // Three renders of one layer must leave exactly one metadata file, searched through the
    // cache's subdirectories.
    int cached = 0;
    for (QDirIterator it(cache.path(), { "world.lyr.*.md" }, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext(); it.next())
        ++cached;
    EXPECT_EQ(cached, 1);
}

TEST_F(RenderCommandTest, CentreAltitudeTransparentGlobeAndNoGraticule)
{
    // The view is centred at -50,-15 (as longitude, latitude), over Brazil.
    const QString png = TestPicturePath("render-brasil");
    ASSERT_EQ(Run({ world, png, "--size", "300x300", "--center", "-50,-15", "--altitude", "2000",
                  "--graticule", "none", "--transparent" }),
        0)
        << errors.toStdString();
    const QImage image(png);
    // With --transparent no sea colour may be drawn.
    EXPECT_EQ(CountColour(image, qRgb(0, 255, 255)), 0);
    EXPECT_EQ(CountColour(image, qRgb(192, 192, 192)) > 0, true);
    // Brazil fills the middle of the picture.
    EXPECT_EQ(image.pixel(150, 150) & 0xFFFFFF, qRgb(255, 255, 255) & 0xFFFFFF);
}

TEST_F(RenderCommandTest, RepeatPrintsTheMedianRedrawTime)
{
    const QString png = dir.path() + "/repeat.png";
    ASSERT_EQ(Run({ world, png, "--size", "200x150", "--repeat", "3" }), 0) << errors.toStdString();
    // The output must be a single line, the time with exactly two decimals, and nothing else.
    EXPECT_TRUE(QRegularExpression("^redraw ms: [0-9]+\\.[0-9]{2}\n$").match(output).hasMatch())
        << output.toStdString();
    EXPECT_EQ(QImage(png).size(), QSize(200, 150));
    // Zero, a fraction, a word and a negative count are each refused with exit code 1, and the
    // message names the option.
    for (const char* bad : { "0", "2.5", "many", "-1" }) {
        EXPECT_EQ(Run({ world, png, "--repeat", bad }), 1) << bad;
        EXPECT_TRUE(errors.contains("--repeat")) << errors.toStdString();
    }
}

TEST_F(RenderCommandTest, EnvironmentDocument)
{
    const QString environment = dir.path() + "/GlEnv";
    {
        // Called before the globe is built, since the saved document names the reader class.
        RegisterLayerFileClasses();
        TGlobe4 globe;
        globe.LayerStore()->CreateLayer("TGlobeLayer");
        auto* reader = new TGlobeLYRReader(globe);
        reader->SetFileName(world.toStdString());
        // The layer reads world.lyr through a TGlobeLYRReader, so the saved document refers to the
        // file instead of holding its objects.
        globe.LayerStore()->Layers(0).SetObjectSource(reader);
        // A surface colour unlike the defaults shows that the tool takes its colours from the
        // document.
        globe.SetSurfaceColor(0x804000);
        globe.SaveEnvironmentToFile(environment.toStdString());
    }
    const QString png = dir.path() + "/env.png";
    ASSERT_EQ(Run({ environment, png, "--size", "200x150" }), 0) << errors.toStdString();
    const QImage image(png);
    // The expected colour goes through ToQColor, the same conversion from the globe's colour value
    // to Qt's.
    EXPECT_GT(CountColour(image, ToQColor(0x804000).rgb()), 1000);
    EXPECT_GT(CountColour(image, qRgb(255, 255, 255)), 100);
}

TEST_F(RenderCommandTest, ErrorsAreReportedAndWriteNothing)
{
    // All the runs share one output path. Checking once at the end that it does not exist shows
    // that none of the failing runs created it.
    const QString png = dir.path() + "/none.png";
    EXPECT_EQ(Run({ dir.path() + "/missing.lyr", png }), 1);
    EXPECT_TRUE(errors.contains("missing.lyr")) << errors.toStdString();
    EXPECT_EQ(Run({ dir.path() + "/missing-env", png }), 1);
    // A zero width, a centre with one coordinate, an unknown graticule, an unknown projection and
    // a missing output path are each refused.
    EXPECT_EQ(Run({ world, png, "--size", "0x10" }), 1);
    EXPECT_EQ(Run({ world, png, "--center", "10" }), 1);
    EXPECT_EQ(Run({ world, png, "--graticule", "sideways" }), 1);
    EXPECT_EQ(Run({ world, png, "--projection", "TNoSuchPrj" }), 1);
    EXPECT_EQ(Run({ world }), 1);
    EXPECT_FALSE(QFile::exists(png));
}

// Files that are neither a layer nor an environment document, and documents
// that hold nothing to draw, fail instead of drawing an empty globe; layers
// that do not open are named with the document and their place.
TEST_F(RenderCommandTest, RefusesWhatItCannotDraw)
{
    const QString environment = dir.path() + "/GlEnv";
    {
        RegisterLayerFileClasses();
        TGlobe4 globe;
        // OpenLayerFile returns a negative value on failure, and then there would be no layer to
        // save.
        ASSERT_GE(OpenLayerFile(globe, world.toStdString()), 0);
        globe.SaveEnvironmentToFile(environment.toStdString());
    }
    QFile saved(environment);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray document = saved.readAll();
    // Both attributes must be present, or the replace calls below would leave the document
    // unchanged and the two damaged cases would test nothing.
    ASSERT_TRUE(document.contains("ZoomMin=\"0\"") && document.contains("Class=\"TGlobeLYRReader\""));
    // Unlike WriteFile, the file name comes from the QFile itself; it is the full path inside dir.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Fills 4096 bytes from the formula, so the file holds the same bytes on every run.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 7919) >> 3);
    // The expected messages are in Portuguese, exactly as the tool prints them.
    const QString notDrawable
        = ": não é um mapa (.lyr, .shp, .mif, um arquivo vetorial ou uma carta raster que o GDAL "
          "lê) nem um documento de ambiente (não tem o elemento <TGlobe>).";
    const QString noLayer = ": o documento de ambiente não tem nenhum layer.";
    const QString noneOpened = ": nenhum layer do documento de ambiente pôde ser aberto.";
    const struct {
        QString file;
        QStringList lines; // of the error output, after "brumex-tool render: " for the last
    } cases[] = {
        { write("passwd", "root:x:0:0:root:/root:/bin/bash\n"), { notDrawable } },
        { write("dados.bin", random), { notDrawable } },
        { write("vazio", ""), { notDrawable } },
        { write("SemLayers", "<TGlobe>\n <LayerStore>\n </LayerStore>\n</TGlobe>\n"), { noLayer } },
        { write("ZoomVazio", QByteArray(document).replace("ZoomMin=\"0\"", "ZoomMin=\"\"")),
            { "aviso: documento de ambiente %1, layer 1 (" + world
                    + "): o atributo ZoomMin vale '', que não é um número inteiro",
                noneOpened } },
        { write("SemClasse", QByteArray(document).replace("Class=\"TGlobeLYRReader\"", "Class=\"\"")),
            { "aviso: documento de ambiente %1, layer 1 (" + world
                    + "): o atributo Class está vazio ou falta: não diz de que classe é o objeto",
                noneOpened } },
    };
    const QString png = dir.path() + "/nada.png";
    // For each case the tool must exit with 1, print exactly the expected lines and write no
    // picture.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        EXPECT_EQ(Run({ c.file, png }), 1);
        QStringList expected;
        for (const QString& line : c.lines)
            expected << (line.startsWith("aviso") ? line.arg(c.file)
                                                  : "brumex-tool render: " + c.file + line);
        QStringList shown = errors.split('\n', Qt::SkipEmptyParts);
        // Lines starting with QStandardPaths are Qt warnings, not the tool's, so they are dropped
        // before the exact comparison.
        shown.removeIf([](const QString& l) { return l.startsWith("QStandardPaths"); });
        EXPECT_EQ(shown, expected);
        EXPECT_FALSE(QFile::exists(png));
    }
}

// The readers' failures reach the user in Portuguese with the file.
TEST_F(RenderCommandTest, ConvertNamesTheFileAndSaysWhyInPortuguese)
{
    // An empty shapefile: file code, length in 16-bit words, version 1000, polygons.
    QByteArray header(100, '\0');
    // Writes most significant byte first; for example, 9994 is 0x270A and becomes the bytes 00 00
    // 27 0A.
    const auto putBE = [&](int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            header[at + k] = char(v >> (24 - 8 * k));
    };
    // Writes least significant byte first, the order the version and shape type use.
    const auto putLE = [&](int at, quint32 v) {
        for (int k = 0; k < 4; ++k)
            header[at + k] = char(v >> (8 * k));
    };
    putBE(0, 9994);
    // 50 words are 100 bytes, exactly the header, so the shapefile holds no records.
    putBE(24, 50);
    putLE(28, 1000);
    putLE(32, 5);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // An all-zero header has file code 0 instead of 9994, which the first case expects to be
    // refused.
    write("code.shp", QByteArray(100, '\0'));
    write("code.shx", QByteArray(100, '\0'));
    write("tabela.shp", header);
    write("tabela.shx", header);
    // The size is given because the literal holds NUL bytes, and without it the array would stop
    // at the first NUL. The first byte is 4, which the expected message calls another version, not
    // dBASE III.
    write("tabela.dbf", QByteArray("\x04\0\0\0", 4));
    const struct {
        const char* file;
        const char* why;
    } cases[] = {
        { "code.shp", "não é um arquivo SHP (o código no início do arquivo não é 9994)" },
        { "tabela.shp", "a tabela .dbf não é dBASE III (a versão no primeiro byte é outra)" },
    };
    for (const auto& c : cases) {
        const QString file = dir.path() + "/" + c.file;
        // Each refusal must end the error output with the command, the full path and the reason.
        EXPECT_EQ(Run({ file, dir.path() + "/x.lyr" }, "convert"), 1);
        EXPECT_TRUE(errors.endsWith("brumex-tool convert: " + file + ": " + QString::fromUtf8(c.why) + "\n"))
            << errors.toStdString();
    }
}

// Values far outside their range settle or are refused with a clear
// message; none crashes the tool.
TEST_F(RenderCommandTest, ImpossibleValues)
{
    const QString png = dir.path() + "/impossible.png";
    const struct {
        QStringList options;
        int exitCode;
        QString message;
    } rows[] = {
        { { "--rotation", "0,3e7,0" }, 0, "" },
        { { "--rotation", "0,-2147483648,1e15" }, 0, "" },
        { { "--rotation", "1e15,1e15,-1e15", "--projection", "TCartesianPrj" }, 0, "" },
        { { "--rotation", "0,1e7,0", "--projection", "TMercatorPrj" }, 0, "" },
        { { "--scale", "1e308" }, 0, "" },
        { { "--scale", "4e-320" }, 0, "" },
        { { "--rotation", "0,nan,0" }, 1, "brumex-tool render: --rotation: 'nan' não é um número\n" },
        { { "--scale", "inf" }, 1, "brumex-tool render: --scale: 'inf' não é um número\n" },
        { { "--size", "20000x20000" }, 1,
            "brumex-tool render: --size 20000x20000 é uma figura de 400000000 pixels; cabem no máximo "
            "67108864 "
            "(como 8192x8192)\n" },
        { { "--size", "1e10x1" }, 1, "brumex-tool render: --size deve ficar entre 1x1 e 20000x20000\n" },
    };
    // The row's options come after --size 64x48, and the size rows expect their own message, so
    // the later --size is the one the tool uses.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.options.join(' ').toStdString());
        // Removing the picture first means its existence reflects only this row's run.
        QFile::remove(png);
        EXPECT_EQ(Run(QStringList { world, png, "--size", "64x48" } + r.options), r.exitCode);
        EXPECT_EQ(QFile::exists(png), r.exitCode == 0);
        // For an empty message right(0) is empty, so any error output passes; otherwise the output
        // must end with the message.
        EXPECT_EQ(errors.right(r.message.size()), r.message);
    }
}

// A picture that does not fit in memory is reported as such, never written
// blank.
TEST_F(RenderCommandTest, PictureThatDoesNotFitInMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer a small address-space limit would stop the tool before the
    // picture is tried.
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    const QString png = dir.path() + "/big.png";
    for (const rlim_t megabytes : { 500, 600, 700 }) {
        SCOPED_TRACE(megabytes);
        // megabytes << 20 gives the limit in bytes, for example 500 << 20 = 524288000. At each of
        // the three limits the 8192x8192 picture must be refused.
        EXPECT_EQ(Run({ world, png, "--size", "8192x8192" }, "render", megabytes << 20), 1);
        EXPECT_TRUE(
            errors.endsWith("brumex-tool render: não há memória para uma figura de 8192x8192 pixels\n"))
            << errors.toStdString();
        EXPECT_FALSE(QFile::exists(png));
    }
}

// The convert command takes the colour names of the environment document,
// with or without their "cl".
TEST_F(RenderCommandTest, ConvertTakesColourNames)
{
    const QString layer = dir.path() + "/coloured.lyr";
    // All five spellings name the same colour; in $00BBGGRR form, 00800000 has BB=80 and GG=RR=00,
    // the same as #000080.
    for (const char* colour : { "navy", "clNavy", "NAVY", "#000080", "$00800000" }) {
        SCOPED_TRACE(colour);
        ASSERT_EQ(Run({ world, layer, "--outline", colour, "--fill", "silver" }, "convert"), 0)
            << errors.toStdString();
        // Run is not used here, so output and errors keep what the convert run left in them.
        QProcess info;
        info.start(QStringLiteral(BRUMEX_TOOL), { "info", layer });
        info.waitForFinished(60000);
        // Whatever the spelling, info shows the colours by their cl names.
        EXPECT_TRUE(info.readAllStandardOutput().contains("pen clNavy style 0 width 1, brush clSilver"));
    }
    EXPECT_EQ(Run({ world, layer, "--outline", "marine" }, "convert"), 1);
    EXPECT_TRUE(
        errors.endsWith("brumex-tool convert: --outline: 'marine' não é uma cor (#RRGGBB, um nome como "
                        "navy ou clNavy, ou $00BBGGRR)\n"))
        << errors.toStdString();
}

// Vector files GDAL reads: described, converted and drawn like the others;
// a file that is no map is refused instead of drawn as an empty globe.
TEST_F(RenderCommandTest, GdalVectorFiles)
{
    const QString geoPackage = QStringLiteral(BRUMEX_TEST_DATA) + "/gdal/mapa.gpkg";
    ASSERT_EQ(Run({ geoPackage }, "info"), 0) << errors.toStdString();
    for (const char* line : { "layer: mapa.gpkg:feicoes (2 in the file)\n",
             "coordinate system: SIRGAS 2000 / UTM zone 23S (EPSG:31983)\n",
             "objects: 5 (closed 2, open 2, points 1, empty 1)\n", "title: Ilhas\n" })
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << output.toStdString();
    // The layer option picks another table of the same GeoPackage, which holds one object.
    ASSERT_EQ(Run({ geoPackage, "--layer", "pontos" }, "info"), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains("objects: 1 ")) << output.toStdString();

    const QString layer = dir.path() + "/mapa.lyr";
    ASSERT_EQ(Run({ geoPackage, layer, "--title-column", "codigo" }, "convert"), 0) << errors.toStdString();
    // Of the five objects info counted, the empty one is left out, leaving 4.
    EXPECT_EQ(output, dir.path() + "/mapa.lyr: 4 objects (1 empty objects left out)\n");
    ASSERT_EQ(Run({ layer }, "info"), 0);
    EXPECT_TRUE(output.contains("title: 3\n")) << output.toStdString();

    const QString png = dir.path() + "/mapa.png";
    ASSERT_EQ(Run({ geoPackage, png, "--size", "200x150" }), 0) << errors.toStdString();
    // More than 100 black pixels show the outlines were drawn.
    EXPECT_GT(CountColour(QImage(png), qRgb(0, 0, 0)), 100) << "the outlines";

    const QString notAMap = WriteFile("notas.txt", "lista de compras\n");
    EXPECT_EQ(Run({ notAMap, png }), 1);
    EXPECT_TRUE(errors.contains("notas.txt: não é um mapa")) << errors.toStdString();
}

// info shows the first titles, of the column the option names by number or
// name; MIF titles are values of the MID file, not its whole lines.
TEST_F(RenderCommandTest, InfoShowsTheFirstTitlesOfTheChosenColumn)
{
    const QString data = QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/");
    // Copied into dir so the error messages name files under that path.
    for (const char* file : { "ne_50m_countries.mif", "ne_50m_countries.mid", "ne_110m_countries.shp",
             "ne_110m_countries.shx", "ne_110m_countries.dbf" })
        ASSERT_TRUE(QFile::copy(data + file, dir.path() + "/" + file));
    const QString mif = dir.path() + "/ne_50m_countries.mif", shp = dir.path() + "/ne_110m_countries.shp";
    const struct {
        QStringList args;
        QString titles;
    } rows[] = {
        { { mif, "--title-column", "name" },
            "title: Zimbabwe\ntitle: Zambia\ntitle: Yemen\ntitle: Vietnam\ntitle: Venezuela\n" },
        { { mif, "--title-column", "0" }, "title: 716\ntitle: 894\ntitle: 887\ntitle: 704\ntitle: 862\n" },
        { { shp, "--title-column", "NAME" },
            "title: Fiji\ntitle: Tanzania\ntitle: W. Sahara\ntitle: Canada\ntitle: United States of "
            "America\n" },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        ASSERT_EQ(Run(r.args, "info"), 0) << errors.toStdString();
        // The first five titles must be the last lines of info's output.
        EXPECT_TRUE(output.endsWith(r.titles)) << output.toStdString();
    }
    EXPECT_EQ(Run({ shp, "--title-column", "nome" }, "info"), 1);
    // The error names the missing column and lists the columns the file has.
    EXPECT_TRUE(errors.endsWith("ne_110m_countries.shp: não há coluna nome para os títulos (id, name)\n"))
        << errors.toStdString();
    // A .lyr file has no title column, so the option is refused for it.
    EXPECT_EQ(Run({ world, "--title-column", "1" }, "info"), 1);
    EXPECT_TRUE(
        errors.contains("--title-column só vale para shapefiles, arquivos MIF e arquivos lidos pelo GDAL"))
        << errors.toStdString();
}

TEST_F(RenderCommandTest, GdalRasterCharts)
{
    const QString geoTiff = QStringLiteral(BRUMEX_TEST_DATA) + "/gdal/utm.tif";
    ASSERT_EQ(Run({ geoTiff }, "info"), 0) << errors.toStdString();
    for (const char* line : { "coordinate system: SIRGAS 2000 / UTM zone 23S (EPSG:31983)\n",
             "pixels: 240x180, on the geographic grid " })
        EXPECT_TRUE(output.contains(QString::fromUtf8(line))) << output.toStdString();
    const QString png = TestPicturePath("render-utm-chart");
    ASSERT_EQ(Run({ geoTiff, png, "--size", "300x200" }), 0) << errors.toStdString();
    // The test chart holds that colour, so over 1000 such pixels show the chart was drawn.
    EXPECT_GT(CountColour(QImage(png), qRgb(200, 60, 40)), 1000) << "the bay burnt into the chart";

    // The first four bytes are the TIFF little-endian signature and the rest is not a TIFF. The
    // length 15 is given because of the NUL byte inside the literal.
    const QString damaged = WriteFile("quebrada.tif", QByteArray("II*\0 not a tiff", 15));
    EXPECT_EQ(Run({ damaged, png }), 1);
    EXPECT_TRUE(errors.contains("quebrada.tif: arquivo danificado")) << errors.toStdString();
}

} // namespace
