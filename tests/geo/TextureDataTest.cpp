/*
 * Checks the texture holder, which takes only 8-bit uncompressed bottom-up palette bitmaps and can
 * load them from bytes, a file or a stream. Every other input gets one message and leaves no
 * image. The holder also looks up texels and palette colours and maps between geo points and
 * pixels through two corner points. The Bitmap helper builds a small file in memory, so each
 * rejection case changes exactly one field of an otherwise good image.
 */
#include "geo/TextureData.h"
#include "common/FailureOf.h"
#include "geo/GlobeTypes.h"
#include "platform/GlobeException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

namespace {

// Writes little-endian, low byte first, with v cut to 16 bits.
void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    PutU16(b, at, v);
    PutU16(b, at + 2, v >> 16);
}

// A bottom-up bitmap file; pixel bytes are their own index (row * width + x).
std::vector<uint8_t> Bitmap(int width, int height, int bitCount = 8, uint32_t sizeImage = 0)
{
    // A 14-byte file header, a 40-byte info header and 256 four-byte palette entries, so pixels
    // start at byte 1078.
    const size_t offBits = 14 + 40 + 1024;
    // No row padding is written; the widths 4 and 360 used here are multiples of four.
    std::vector<uint8_t> b(offBits + static_cast<size_t>(width * height));
    PutU16(b, 0, 19778);
    PutU32(b, 2, static_cast<uint32_t>(b.size()));
    PutU32(b, 10, offBits);
    PutU32(b, 14, 40);
    PutU32(b, 18, static_cast<uint32_t>(width));
    // A positive height means the rows are stored bottom-up.
    PutU32(b, 22, static_cast<uint32_t>(height));
    PutU16(b, 26, 1);
    PutU16(b, 28, static_cast<uint32_t>(bitCount));
    // Zero leaves the loader to compute width * height; the compression field at offset 30 stays
    // 0.
    PutU32(b, 34, sizeImage);
    for (int i = 0; i < 256; ++i) // palette entry i: blue i, green 0, red 255 - i
        PutU32(b, 54 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(i | (255 - i) << 16));
    for (int i = 0; i < width * height; ++i)
        b[offBits + static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return b;
}

// Every rejected input gives the same message and leaves no image, whatever the texture held
// before.
void ExpectTextureMessage(TTextureData& t, std::vector<uint8_t> bytes)
{
    EXPECT_EQ(FailureOf([&] { t.LoadFromBytes(std::move(bytes)); }),
        "Globe texture must be a 256 color RGB encoded bitmap");
    EXPECT_FALSE(t.HasImage());
}

} // namespace

TEST(TextureData, StartsAsTheWholeWorldWithoutImage)
{
    TTextureData t;
    // These two corner values are also the edges that GeoToPixel maps to the image corners further
    // down.
    EXPECT_EQ(t.Corners().Point(0), (TGeoPoint { -972000000, 486000000, 0 }));
    EXPECT_EQ(t.Corners().Point(1), (TGeoPoint { 972000000, -486000000, 0 }));
    EXPECT_EQ(t.TransparentIndex, -1);
    EXPECT_FALSE(t.HasImage());
    EXPECT_EQ(t.PaletteIndexOf(0), -1);
    EXPECT_EQ(t.PaletteColor(3), 0);
    // With no image, every texel reads as -1.
    EXPECT_EQ(t.Texel(0), -1);
}

TEST(TextureData, LoadsAn8BitBitmap)
{
    TTextureData t;
    t.LoadFromBytes(Bitmap(4, 2));
    ASSERT_TRUE(t.HasImage());
    EXPECT_EQ(t.RowWidth(), 4);
    EXPECT_EQ(t.ImageHeight(), 2);
    EXPECT_EQ(t.InfoHeader().SizeImage, 8u); // 0 in the file: width * height
    // The helper wrote byte 5 as 5.
    EXPECT_EQ(t.Texel(5), 5);
    // Index 8 equals width * height, one past the image.
    EXPECT_EQ(t.Texel(8), -1);
    EXPECT_EQ(t.Texel(-1), -1);
    // Palette entry 10 is blue 10, red 245: colour $000AF5 in $00BBGGRR.
    EXPECT_EQ(t.PaletteColor(10), 0x0A00F5);
    EXPECT_EQ(t.PaletteIndexOf(0x0A00F5), 10);
    EXPECT_EQ(t.PaletteIndexOf(0x00FF00), -1);
    // There are only 256 entries, so index 256 reads as 0.
    EXPECT_EQ(t.PaletteColor(256), 0);
}

TEST(TextureData, RejectsOtherBitmapsAndLeavesTheTextureEmpty)
{
    TTextureData t;
    ExpectTextureMessage(t, Bitmap(4, 2, 24));
    auto notBM = Bitmap(4, 2);
    // Changing the first byte breaks the file signature.
    notBM[0] = 'X';
    ExpectTextureMessage(t, notBM);
    auto compressed = Bitmap(4, 2);
    // Sets the compression field at offset 30 to 1.
    PutU32(compressed, 30, 1);
    ExpectTextureMessage(t, compressed);
    auto truncated = Bitmap(4, 2);
    // Leaves the pixel data three bytes short of width * height.
    truncated.resize(truncated.size() - 3);
    ExpectTextureMessage(t, truncated);
    ExpectTextureMessage(t, Bitmap(4, 2, 8, 1000)); // image size beyond the file
    ExpectTextureMessage(t, {});
    auto topDown = Bitmap(4, 2);
    // A negative height, that is a top-down bitmap.
    PutU32(topDown, 22, static_cast<uint32_t>(-2));
    ExpectTextureMessage(t, topDown);
    // A good load followed by a bad one leaves nothing behind.
    t.LoadFromBytes(Bitmap(4, 2));
    ExpectTextureMessage(t, Bitmap(4, 2, 24));
}

TEST(TextureData, GeoToPixelAndBack)
{
    TTextureData t;
    t.LoadFromBytes(Bitmap(360, 180));
    // West edge, north edge: column 0, bottom-up row height - 1.
    EXPECT_EQ(t.GeoToPixel({ -972000000, 486000000, 0 }), (TPoint { 0, 179 }));
    // The south-east edge maps to column 359 and row -1, one past the bottom row, with no
    // clamping.
    EXPECT_EQ(t.GeoToPixel({ 972000000, -486000000, 0 }), (TPoint { 359, -1 }));
    EXPECT_EQ(t.GeoToPixel({ 0, 0, 0 }), (TPoint { 180, 89 })); // MulDiv rounds 179.5 up
    EXPECT_EQ(t.PixelToGeo(0, 0), (TGeoPoint { -972000000, 486000000, 0 }));
    // PixelToGeo counts rows from the north edge, the opposite of the rows GeoToPixel returns.
    EXPECT_EQ(t.PixelToGeo(180, 90), (TGeoPoint { 0, 0, 0 }));
    // SetCorner(longitude, latitude, x, y) stores the given geo values as the corner points.
    t.SetCorner(-10, 20, 0, 0);
    t.SetCorner(30, -40, 359, 179);
    EXPECT_EQ(t.Corners().Point(0), (TGeoPoint { -10, 20, 0 }));
    EXPECT_EQ(t.Corners().Point(1), (TGeoPoint { 30, -40, 0 }));
}

TEST(TextureData, LoadFromFileStreamAndAssign)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("chart.bmp");
    const auto bytes = Bitmap(4, 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    f.close();

    TTextureData t;
    t.LoadFromFile(path.toStdString());
    EXPECT_TRUE(t.HasImage());
    EXPECT_EQ(t.FileName(), path.toStdString());
    // A missing file does not throw here, yet it still clears the image.
    t.LoadFromFile(path.toStdString() + ".missing");
    EXPECT_FALSE(t.HasImage());

    // A huge file is refused before it is read: a sparse file of 300 MiB.
    const QString huge = QDir(dir.path()).filePath("huge.bmp");
    QFile h(huge);
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Grows the file to 300 MiB without writing data; the header still describes the small bitmap.
    ASSERT_TRUE(h.resize(qint64 { 300 } << 20));
    h.close();
    // Loads a good image first, so the check below shows that the refused load clears it.
    t.LoadFromFile(path.toStdString());
    EXPECT_EQ(FailureOf([&] { t.LoadFromFile(huge.toStdString()); }),
        "Bitmap file too large: " + huge.toStdString());
    EXPECT_FALSE(t.HasImage());

    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    t.LoadFromStream(stream);
    TTextureData copy;
    // Assign copies the image bytes.
    copy.Assign(t);
    EXPECT_EQ(copy.ImageBytes(), t.ImageBytes());
}
