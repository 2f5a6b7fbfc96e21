// A chart as a pyramid of tiles on the globe's geographic grid. Level 0 has
// the chart's own resolution; each level above halves it, up to one tile for
// the whole chart. A draw walks down from the top only into tiles the view
// shows, and stops at the first level whose pixels are no larger than the
// screen's, so it warps and holds what the view needs at its resolution,
// however large the chart. Tiles are made once (by the warp handed in),
// kept on disk for later runs and the most recent ones in memory.
#pragma once

#include "formats/ChartTileCache.h"
#include "formats/IndexedBitmap.h"
#include "geo/TextureData.h"

#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

class TCustomGlobe4;

// Pixels of whole GlobeUnits from a north-west corner.
struct TChartGrid {
    int64_t left = 0, top = 0; // GlobeUnits
    int64_t unitsPerX = 1, unitsPerY = 1;
    int64_t width = 0, height = 0;
};

class TChartPyramid {
public:
    // Pixels a side of a tile's own part. A tile's picture reaches a little
    // into its east and south neighbours (TILE_WIDTH x TILE_HEIGHT): the
    // texture drawing leaves out a picture's last column and row.
    static constexpr int TILE = 256;
    static constexpr int TILE_WIDTH = TILE + 4, TILE_HEIGHT = TILE + 1;
    // The picture of a tile: `grid` is its grid (TILE_WIDTH x TILE_HEIGHT
    // pixels) at `level`. May raise EGlobeException.
    using TWarp = std::function<TIndexedBitmap(int level, const TChartGrid& grid)>;
    // Tiles kept in memory: 260 x 257 bytes each, some 17 MB in all.
    static constexpr size_t TILES_IN_MEMORY = 256;

    TChartPyramid(const TChartGrid& base, TWarp warp, std::unique_ptr<TChartTileCache> cache);

    const TChartGrid& Base() const { return m_base; }
    int LevelCount() const { return m_levelCount; }
    TTileKey TopTile() const { return { m_levelCount - 1, 0, 0 }; }
    // The tile of `level` holding the point (which must lie on the chart).
    TTileKey TileAt(int level, const TGeoPoint& point) const;
    // The tile's picture, its corners placed: from memory, from the disk
    // cache, or warped (and then written to the cache). A warp's failure
    // raises its EGlobeException.
    TTextureData& Tile(const TTileKey& key);
    // Draws the tiles the view shows. A tile that cannot be made is left
    // out (the chart was read whole when opened; a file changed since then
    // only loses those tiles), and is not tried again.
    void Render(TCustomGlobe4& globe);

    int TilesWarped() const { return m_tilesWarped; }
    int TilesReadFromDisk() const { return m_tilesRead; }
    const TChartTileCache& Cache() const { return *m_cache; }

private:
    struct TEntry {
        TTileKey key;
        std::unique_ptr<TTextureData> texture;
    };
    struct TKeyHash {
        size_t operator()(const TTileKey& key) const;
    };

    int64_t LevelWidth(int level) const;
    int64_t LevelHeight(int level) const;
    TChartGrid TileGrid(const TTileKey& key) const;
    TMER TileMER(const TTileKey& key) const;
    void Visit(TCustomGlobe4& globe, const TTileKey& key);
    bool NeedsFinerLevel(TCustomGlobe4& globe, const TTileKey& key, const TMER& mer) const;
    TIndexedBitmap MakeTile(const TTileKey& key);

    TChartGrid m_base;
    int m_levelCount = 1;
    TWarp m_warp;
    std::unique_ptr<TChartTileCache> m_cache;
    std::list<TEntry> m_recent; // most recently used first
    std::unordered_map<TTileKey, std::list<TEntry>::iterator, TKeyHash> m_byKey;
    std::unordered_set<TTileKey, TKeyHash> m_failed;
    int m_tilesWarped = 0, m_tilesRead = 0;
};
