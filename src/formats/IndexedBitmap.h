// A picture of RGB pixels with a coverage mask turned into the 256-colour
// bitmap file the globe's textures take: its own colours when it has at most
// 255 (charts usually do), else the nearest of a 6 x 7 x 6 colour cube; one
// more palette entry for the pixels the mask leaves out, drawn transparent.
#pragma once

#include <cstdint>
#include <vector>

struct TRgbPicture {
    int width = 0; // a multiple of 4: bitmap rows then need no padding
    int height = 0;
    // 0x00RRGGBB per pixel, row by row from the top.
    std::vector<uint32_t> pixels;
    // Non-zero where the picture has data.
    std::vector<uint8_t> covered;
};

struct TIndexedBitmap {
    std::vector<uint8_t> fileBytes; // an uncompressed 8-bit bottom-up bitmap file
    int32_t transparentIndex = -1;
};

TIndexedBitmap MakeIndexedBitmap(const TRgbPicture& picture);
