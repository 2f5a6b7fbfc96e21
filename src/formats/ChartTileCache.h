// The warped tiles of one chart kept on disk between runs, in the user's
// cache folder: "cartas/<digest of the chart's full path>/". The folder's
// "identidade" file names what the tiles were made from (the chart file's
// path, size and modification time, and the grid); a folder made for
// anything else is emptied before use. Every tile carries its key, length
// and a SHA-1 of all it holds, so a damaged or partly written tile reads as missing and is
// made again, never misread.
#pragma once

#include "formats/IndexedBitmap.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TTileKey {
    int level = 0, column = 0, row = 0;
    bool operator==(const TTileKey&) const = default;
};

class TChartTileCache {
public:
    // `identity` describes how the tiles are made beyond the file itself
    // (grid, tile size, format version).
    TChartTileCache(const std::string& chartFile, const std::string& identity);

    // The tile as written, or nothing when absent or damaged.
    std::optional<TIndexedBitmap> Read(const TTileKey& key) const;
    // Written whole or not at all; a cache that cannot be written (full disk,
    // no permission) only costs the next run a new warp.
    void Write(const TTileKey& key, const TIndexedBitmap& tile) const;

    const QString& Folder() const { return m_folder; }
    QString TileFile(const TTileKey& key) const;

private:
    QString m_folder;
};
