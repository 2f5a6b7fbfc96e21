/*
 * Tests the chart file in both directions. WriteChartFile writes a chart's bitmap name, insertion
 * point and two scales to section [Geral] as CRLF lines, and ReadChartFile reads them back. The
 * tests also check how a read treats missing keys, letter case, hexadecimal and damaged values,
 * and how a rewrite keeps unrelated keys and sections. Each test works on one file in a fresh
 * temporary folder.
 */
#include "app/ChartFile.h"
#include "../common/Refusal.h"
#include "platform/GlobeException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ChartFileTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    // tmp is declared before file, so it is built first and its path exists when this initializer
    // runs.
    std::string file = QDir(tmp.path()).filePath("Baia.Carta").toStdString();

    // Replaces the file's whole content with the given bytes, so a test can read hand-made or
    // damaged files.
    void Put(const std::string& bytes)
    {
        QFile f(QString::fromStdString(file));
        // A failed ASSERT here returns only from Put, not from the test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string Bytes() const
    {
        QFile f(QString::fromStdString(file));
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
};

const TChartFile Guanabara { "Guanabara.bmp", -233280000, -123930000, 1350, 1500 };

} // namespace

TEST_F(ChartFileTest, NewFileHoldsTheFiveKeysInOrder)
{
    WriteChartFile(file, Guanabara);
    EXPECT_EQ(Bytes(),
        "[Geral]\r\nBitMap=Guanabara.bmp\r\nLon=-233280000\r\nLat=-123930000\r\nPropX=1350\r\nPropY="
        "1500\r\n");
    const TChartFile back = ReadChartFile(file);
    EXPECT_EQ(back.BitMap, Guanabara.BitMap);
    EXPECT_EQ(back.Lon, Guanabara.Lon);
    EXPECT_EQ(back.Lat, Guanabara.Lat);
    EXPECT_EQ(back.PropX, Guanabara.PropX);
    EXPECT_EQ(back.PropY, Guanabara.PropY);
}

TEST_F(ChartFileTest, MissingPlaceAndBitmapReadAsZeroAndEmpty)
{
    // Section and key names match in any letter case, and "$10" reads as hexadecimal: 1*16 + 0 =
    // 16.
    Put("[geral]\r\nlon=12\r\nPropX=3\r\nPropY=$10\r\n");
    const TChartFile chart = ReadChartFile(file);
    EXPECT_EQ(chart.BitMap, "");
    EXPECT_EQ(chart.Lon, 12);
    EXPECT_EQ(chart.Lat, 0);
    EXPECT_EQ(chart.PropX, 3);
    EXPECT_EQ(chart.PropY, 16);
}

TEST_F(ChartFileTest, ARasterThatPlacesItselfNeedsNoScales)
{
    Put("[Geral]\r\nBitMap=carta.tif\r\n");
    const TChartFile chart = ReadChartFile(file);
    EXPECT_EQ(chart.PropX, 0);
    EXPECT_EQ(chart.PropY, 0);
}

// A scale of no size or beyond a pixel, and numbers that are not numbers,
// would open a chart that draws nothing or wraps around the globe.
TEST_F(ChartFileTest, DamagedValuesAreRefusedWithTheChartsName)
{
    // Every value error starts with this prefix naming the file, the section and the key.
    const std::string key = "Arquivo \"" + file + "\", seção [Geral], chave ";
    const struct {
        const char* values;
        std::string message;
    } cases[] = {
        { "PropX=0\r\nPropY=10", key + "PropX (GlobeUnits por pixel): 0 não está entre 1 e 2147483647." },
        { "PropX=10\r\nPropY=-2147483648",
            key + "PropY (GlobeUnits por pixel): -2147483648 não está entre 1 e 2147483647." },
        { "PropX=abc\r\nPropY=10", key + "PropX (GlobeUnits por pixel): \"abc\" não é um número inteiro." },
        { "PropX=10",
            "Arquivo \"" + file + "\", seção [Geral]: falta a chave PropY (GlobeUnits por pixel)." },
        { "Lon=1e6\r\nPropX=10\r\nPropY=10", key + "Lon (longitude): \"1e6\" não é um número inteiro." },
        { "Lat=-500000000\r\nPropX=10\r\nPropY=10",
            key
                + "Lat (latitude): -500000000 não está entre -486000000 e 486000000 (90 graus sul e "
                  "norte)." },
    };
    for (const auto& c : cases) {
        Put(std::string("[Geral]\r\nBitMap=a.bmp\r\n") + c.values + "\r\n");
        // Each case rewrites the whole file, so one case's keys never reach the next.
        EXPECT_EQ(Refusal([&] { ReadChartFile(file); }), c.message) << c.values;
    }
}

TEST_F(ChartFileTest, RewritingKeepsOtherKeysAndSections)
{
    Put("[Notas]\r\nAutor=DHN\r\n[Geral]\r\nBitMap=velho.bmp\r\nEscala=50000\r\nLon=1\r\n");
    // Keys already present keep their place, and the missing ones (Lat, PropX, PropY) go to the
    // end of [Geral].
    WriteChartFile(file, Guanabara);
    EXPECT_EQ(Bytes(),
        "[Notas]\r\nAutor=DHN\r\n[Geral]\r\nBitMap=Guanabara.bmp\r\nEscala=50000\r\nLon=-233280000\r\n"
        "Lat=-123930000\r\nPropX=1350\r\nPropY=1500\r\n");
}

TEST_F(ChartFileTest, AChartWithoutBitmapKeepsTheFilesOwn)
{
    Put("[Geral]\r\nBitMap=velho.bmp\r\n");
    TChartFile chart = Guanabara;
    chart.BitMap.clear();
    WriteChartFile(file, chart);
    EXPECT_EQ(ReadChartFile(file).BitMap, "velho.bmp");

    // Without an existing file, an empty BitMap is written as it is, as the first key after the
    // header.
    QFile::remove(QString::fromStdString(file));
    WriteChartFile(file, chart);
    // 18 bytes cover "[Geral]" (7), CRLF (2), "BitMap=" (7) and CRLF (2).
    EXPECT_EQ(Bytes().substr(0, 18), "[Geral]\r\nBitMap=\r\n");
}

TEST_F(ChartFileTest, AnUnwritableFileRaises)
{
    // The folder "sem-pasta" is never made, so the file cannot be opened for writing.
    file = QDir(tmp.path()).filePath("sem-pasta/Baia.Carta").toStdString();
    EXPECT_THROW(WriteChartFile(file, Guanabara), EGlobeException);
}
