/*
 * Round-trips route files made of numbered [Yn] sections holding M (longitude) and N (latitude)
 * integers. WriteRouteFile output is compared byte for byte. ReadRouteFile is fed hand-written
 * files through the fixture's Write helper, then checked for the order of the points and for the
 * Portuguese refusal text it raises on damaged input. Each test works on one file in a fresh
 * temporary directory.
 */
#include "app/RouteFile.h"
#include "../common/Refusal.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class RouteFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir, so the directory already exists when this member is initialised from it.
    std::string path = dir.filePath("rota.Rot").toStdString();

    void Write(std::string_view bytes)
    {
        QFile f(QString::fromStdString(path));
        // Opening write-only truncates, so each Write replaces the whole file; the loop over
        // damaged cases relies on this.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string Text()
    {
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
};

} // namespace

TEST_F(RouteFile, WritesOneSectionPerPoint)
{
    WriteRouteFile(path, { { -246240000, -146340000, 0 }, { 5, -6, 0 } });
    // The third coordinate is not written, and lines end in CR LF, although the reading tests use
    // bare LF.
    EXPECT_EQ(Text(), "[Y0]\r\nM=-246240000\r\nN=-146340000\r\n[Y1]\r\nM=5\r\nN=-6\r\n");
}

TEST_F(RouteFile, FiveSectionsGiveFivePointsInOrder)
{
    Write("[Y0]\nM=0\nN=10\n[Y1]\nM=1\nN=11\n[Y2]\nM=2\nN=12\n[Y3]\nM=3\nN=13\n[Y4]\nM=4\nN=14\n");
    const std::vector<TGeoPoint> expected
        = { { 0, 10, 0 }, { 1, 11, 0 }, { 2, 12, 0 }, { 3, 13, 0 }, { 4, 14, 0 } };
    EXPECT_EQ(ReadRouteFile(path), expected);
}

TEST_F(RouteFile, PointsComeInTheOrderOfTheirNumbers)
{
    // Listed out of order, after a header and among foreign sections.
    Write("[Cabecalho]\nNome=Ilha\n[Y1]\nM=1\nN=11\n[Y0]\nM=0\nN=10\n[Q0]\nT=5\n[y2]\nN=12\nM=-977400000\n");
    const std::vector<TGeoPoint> expected
        = { { 0, 10, 0 }, { 1, 11, 0 }, { -977400000 + 1944000000, 12, 0 } };
    EXPECT_EQ(ReadRouteFile(path), expected);
}

TEST_F(RouteFile, DamagedFilesAreRefusedNamingFileSectionAndKey)
{
    const std::string file = "Arquivo \"" + path + "\"";
    const std::string notRoute = file + ": não é um arquivo de rota: não tem nenhuma seção [Y0], [Y1]...";
    // In the gap messages the upper end of the range is one less than the number of point sections
    // found: two sections give [Y1], one gives [Y0].
    const struct {
        std::string bytes;
        std::string message;
    } cases[] = {
        { std::string(32768, '\0'), notRoute },
        { "[Q0]\nT=1\nG=2\n", notRoute },
        { "[Y0]\nM=0\nN=0\n[Y2]\nM=2\nN=2\n",
            file + ": falta a seção [Y1]: os pontos da rota vão de [Y0] a [Y1], sem lacunas." },
        { "[Y1]\nM=1\nN=1\n",
            file + ": falta a seção [Y0]: os pontos da rota vão de [Y0] a [Y0], sem lacunas." },
        { "[Y0]\nM=0\nN=0\n[Yx]\n", file + ": a seção [Yx] não é um ponto de rota (Y0, Y1...)." },
        { "[Y0]\nM=0\nN=0\n[Y01]\nM=1\nN=1\n", file + ": a seção [Y01] não é um ponto de rota (Y0, Y1...)." },
        { "[Y0]\nM=0\nN=0\n[Y1]\nM=1\n", file + ", seção [Y1]: falta a chave N (latitude)." },
        { "[Y0]\nN=garbage\nM=0\n",
            file + ", seção [Y0], chave N (latitude): \"garbage\" não é um número inteiro." },
        { "[Y0]\nN=1\nM=12 34\n",
            file + ", seção [Y0], chave M (longitude): \"12 34\" não é um número inteiro." },
        { "[Y0]\nN=-486000001\nM=1\n",
            file
                + ", seção [Y0], chave N (latitude): -486000001 não está entre -486000000 e 486000000 (90 "
                  "graus sul e norte)." },
        { "", "" },
    };
    for (const auto& c : cases) {
        Write(c.bytes);
        // The first 60 bytes of each input name the failing case.
        EXPECT_EQ(Refusal([&] { ReadRouteFile(path); }), c.message) << c.bytes.substr(0, 60);
    }
}

TEST_F(RouteFile, ASaveHoldsExactlyTheSavedRoute)
{
    WriteRouteFile(path, { { 1, 1, 0 }, { 2, 2, 0 }, { 3, 3, 0 }, { 4, 4, 0 } });
    // The shorter second save must leave none of the first save's [Y1] to [Y3] behind.
    WriteRouteFile(path, { { 9, 9, 0 } });
    EXPECT_EQ(ReadRouteFile(path), std::vector<TGeoPoint>({ { 9, 9, 0 } }));
}
