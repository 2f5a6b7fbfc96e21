/*
 * Turns an RGB picture with a coverage mask into the bytes of an uncompressed 8-bit BMP file.
 * MakeIndexedBitmap first tries OwnColours, which gives each distinct covered colour its own
 * palette entry. When a picture has more than 255 colours, CubeColours maps every pixel into a
 * fixed 6 x 7 x 6 cube of 252 colours instead. Either way, one more entry (black) is appended and
 * assigned to every uncovered pixel. BitmapFile then writes the headers, a palette sized for 256
 * entries and the rows bottom-up.
 */
#include "formats/IndexedBitmap.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace {

constexpr size_t FILE_HEADER_SIZE = 14;
constexpr size_t INFO_HEADER_SIZE = 40;
constexpr size_t PALETTE_SIZE = 256 * 4;
// 255 leaves room for the transparent entry within the 256 indices a byte can hold.
constexpr size_t MAX_OWN_COLOURS = 255;
// Levels of red, green and blue in the colour cube.
constexpr uint32_t RED_LEVELS = 6, GREEN_LEVELS = 7, BLUE_LEVELS = 6;

struct TPaletted {
    std::vector<uint32_t> palette; // 0x00RRGGBB
    std::vector<uint8_t> indices;
};

// The picture's own colours, or false when it has more than 255.
bool OwnColours(const TRgbPicture& picture, TPaletted& out)
{
    std::unordered_map<uint32_t, uint8_t> index;
    out.indices.assign(picture.pixels.size(), 0);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        if (!picture.covered[i])
            continue;
        // Function arguments are evaluated before the call, so a new colour gets the map size
        // before insertion: numbers run 0, 1, 2 in order of first appearance. Uncovered pixels
        // never enter the map and keep index 0 until MakeIndexedBitmap overwrites them.
        const auto [at, added] = index.try_emplace(picture.pixels[i], static_cast<uint8_t>(index.size()));
        if (added) {
            // The 256th distinct colour pushes the map past 255, and the caller then replaces the
            // partial result with the cube.
            if (index.size() > MAX_OWN_COLOURS)
                return false;
            out.palette.push_back(picture.pixels[i]);
        }
        out.indices[i] = at->second;
    }
    return true;
}

uint32_t Level(uint32_t value, uint32_t levels)
{
    // Splits 0 to 255 into equal bands. With 6 levels, 0 to 42 give 0, 43 to 85 give 1, and 214 to
    // 255 give 5.
    return value * levels / 256;
}

uint32_t LevelValue(uint32_t level, uint32_t levels)
{
    // Spreads the levels evenly from 0 to 255 with rounding. For 7 levels, level 1 gives (255 + 3)
    // / 6 = 43 and level 6 gives 255.
    return (level * 255 + (levels - 1) / 2) / (levels - 1);
}

TPaletted CubeColours(const TRgbPicture& picture)
{
    TPaletted out;
    for (uint32_t r = 0; r < RED_LEVELS; ++r)
        for (uint32_t g = 0; g < GREEN_LEVELS; ++g)
            for (uint32_t b = 0; b < BLUE_LEVELS; ++b)
                out.palette.push_back(LevelValue(r, RED_LEVELS) << 16 | LevelValue(g, GREEN_LEVELS) << 8
                    | LevelValue(b, BLUE_LEVELS));
    out.indices.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const uint32_t rgb = picture.pixels[i];
        // The index follows the palette order of the loops above, with red slowest. Pixel 0xFF8000
        // gives levels 5, 3, 0, so its index is 5 * 42 + 3 * 6 + 0 = 228. Uncovered pixels get an
        // index here too, and it is overwritten later.
        out.indices[i] = static_cast<uint8_t>(Level(rgb >> 16 & 0xFF, RED_LEVELS) * GREEN_LEVELS * BLUE_LEVELS
            + Level(rgb >> 8 & 0xFF, GREEN_LEVELS) * BLUE_LEVELS + Level(rgb & 0xFF, BLUE_LEVELS));
    }
    return out;
}

void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

std::vector<uint8_t> BitmapFile(const TRgbPicture& picture, const TPaletted& paletted)
{
    // The pixels start after the 14-byte file header, the 40-byte info header and 1024 palette
    // bytes, that is at byte 1078.
    const size_t pixelsAt = FILE_HEADER_SIZE + INFO_HEADER_SIZE + PALETTE_SIZE;
    const size_t size = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    // No row padding is written, relying on width being a multiple of 4 as TRgbPicture requires.
    // Every byte not set below stays zero.
    std::vector<uint8_t> bytes(pixelsAt + size, 0);
    Put16(bytes, 0, 19778); // "BM"
    Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    Put32(bytes, 10, static_cast<uint32_t>(pixelsAt));
    Put32(bytes, FILE_HEADER_SIZE, INFO_HEADER_SIZE);
    Put32(bytes, FILE_HEADER_SIZE + 4, static_cast<uint32_t>(picture.width));
    Put32(bytes, FILE_HEADER_SIZE + 8, static_cast<uint32_t>(picture.height));
    Put16(bytes, FILE_HEADER_SIZE + 12, 1);
    Put16(bytes, FILE_HEADER_SIZE + 14, 8);
    Put32(bytes, FILE_HEADER_SIZE + 20, static_cast<uint32_t>(size));
    // Declaring all 256 colours used makes readers take the full palette; entries beyond those
    // filled below stay zero.
    Put32(bytes, FILE_HEADER_SIZE + 32, 256);
    for (size_t i = 0; i < paletted.palette.size(); ++i)
        Put32(bytes, FILE_HEADER_SIZE + INFO_HEADER_SIZE + 4 * i, paletted.palette[i]);
    // Bottom-up rows.
    const auto width = static_cast<size_t>(picture.width);
    for (size_t row = 0; row < static_cast<size_t>(picture.height); ++row) {
        // The picture's top row goes to the last row slot of the file.
        const size_t to = pixelsAt + (static_cast<size_t>(picture.height) - 1 - row) * width;
        std::copy_n(paletted.indices.begin() + static_cast<std::ptrdiff_t>(row * width), width,
            bytes.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return bytes;
}

} // namespace

TIndexedBitmap MakeIndexedBitmap(const TRgbPicture& picture)
{
    TPaletted paletted;
    if (!OwnColours(picture, paletted))
        paletted = CubeColours(picture);
    // The transparent entry takes the next free index: at most 255 with the picture's own colours,
    // and 252 with the cube.
    const auto transparent = static_cast<uint8_t>(paletted.palette.size());
    paletted.palette.push_back(0);
    bool anyUncovered = false;
    for (size_t i = 0; i < picture.covered.size(); ++i)
        if (!picture.covered[i]) {
            paletted.indices[i] = transparent;
            anyUncovered = true;
        }
    // The extra palette entry is written even when every pixel is covered; only transparentIndex
    // then reports -1.
    return { BitmapFile(picture, paletted), anyUncovered ? transparent : -1 };
}
