/*
 * Draws a large chart by walking a tile pyramid from its single top tile down through the tiles
 * the projection shows, stopping where tile pixels are no larger than screen pixels. Each tile's
 * grid and geographic rectangle are derived from the base grid and the key. Textures come from a
 * most-recently-used list indexed by a hash map; on a miss they come from the disk cache, or from
 * the warp, whose result is written to the cache. Tiles that fail once are remembered and skipped
 * on later draws.
 */
#include "formats/ChartPyramid.h"

#include "geo/CustomGlobe4.h"
#include "geo/DevicePoints.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/ProjectionModel.h"
#include "platform/GlobeException.h"

#include <algorithm>

size_t TChartPyramid::TKeyHash::operator()(const TTileKey& key) const
{
    // Level, column and row are shifted into separate parts of one 64-bit value before hashing,
    // level highest.
    return std::hash<int64_t> {}((int64_t { key.level } << 48) ^ (int64_t { key.column } << 24) ^ key.row);
}

TChartPyramid::TChartPyramid(const TChartGrid& base, TWarp warp, std::unique_ptr<TChartTileCache> cache)
    : m_base(base)
    , m_warp(std::move(warp))
    , m_cache(std::move(cache))
{
    // Adds levels until the top one fits in a single tile: a 1000x600 base has level widths 1000,
    // 500 and 250, so the loop ends with three levels.
    while (std::max(LevelWidth(m_levelCount - 1), LevelHeight(m_levelCount - 1)) > TILE)
        ++m_levelCount;
}

int64_t TChartPyramid::LevelWidth(int level) const
{
    // Division by 2^level rounded up, so a partial pixel still counts: 1000 at level 3 gives (1000
    // + 7) >> 3 = 125.
    return (m_base.width + (int64_t { 1 } << level) - 1) >> level;
}

int64_t TChartPyramid::LevelHeight(int level) const
{
    return (m_base.height + (int64_t { 1 } << level) - 1) >> level;
}

TChartGrid TChartPyramid::TileGrid(const TTileKey& key) const
{
    TChartGrid grid;
    // Each level doubles the GlobeUnits a pixel covers; a tile's west edge lies column * TILE
    // pixels east of the chart's, and its top lies row * TILE pixels south, so latitude decreases.
    grid.unitsPerX = m_base.unitsPerX << key.level;
    grid.unitsPerY = m_base.unitsPerY << key.level;
    grid.left = m_base.left + int64_t { key.column } * TILE * grid.unitsPerX;
    grid.top = m_base.top - int64_t { key.row } * TILE * grid.unitsPerY;
    // The picture always has the full tile size, even for the last tiles, which reach past the
    // chart's edge.
    grid.width = TILE_WIDTH;
    grid.height = TILE_HEIGHT;
    return grid;
}

// The tile's own part, within the chart.
TMER TChartPyramid::TileMER(const TTileKey& key) const
{
    const TChartGrid grid = TileGrid(key);
    // The last column and row of tiles hold only what remains of the level: width 500 at column 1
    // gives min(256, 244) = 244 pixels.
    const int64_t columns = std::min<int64_t>(TILE, LevelWidth(key.level) - int64_t { key.column } * TILE);
    const int64_t rows = std::min<int64_t>(TILE, LevelHeight(key.level) - int64_t { key.row } * TILE);
    const int64_t height = rows * grid.unitsPerY;
    return { NormalizeLong(grid.left), static_cast<int32_t>(grid.top - height),
        static_cast<int32_t>(columns * grid.unitsPerX), static_cast<int32_t>(height) };
}

TTileKey TChartPyramid::TileAt(int level, const TGeoPoint& point) const
{
    // Adding a full turn before the modulo keeps the eastward offset from the chart's west edge
    // non-negative when the point's longitude is numerically below that edge.
    const int64_t east = (int64_t { point.Long } - m_base.left + GU_360_DEGREE) % GU_360_DEGREE;
    const int64_t south = m_base.top - point.Lat;
    return { level, static_cast<int>(east / (m_base.unitsPerX << level) / TILE),
        static_cast<int>(south / (m_base.unitsPerY << level) / TILE) };
}

TIndexedBitmap TChartPyramid::MakeTile(const TTileKey& key)
{
    // The disk cache is tried before the warp; the two counters record where each tile came from.
    if (std::optional<TIndexedBitmap> kept = m_cache->Read(key)) {
        ++m_tilesRead;
        return std::move(*kept);
    }
    TIndexedBitmap made = m_warp(key.level, TileGrid(key));
    ++m_tilesWarped;
    m_cache->Write(key, made);
    return made;
}

TTextureData& TChartPyramid::Tile(const TTileKey& key)
{
    if (const auto found = m_byKey.find(key); found != m_byKey.end()) {
        // Splicing moves the hit to the front without invalidating the iterator kept in m_byKey.
        m_recent.splice(m_recent.begin(), m_recent, found->second);
        return *m_recent.front().texture;
    }
    auto texture = std::make_unique<TTextureData>();
    TIndexedBitmap tile = MakeTile(key);
    try {
        // A cached tile that will not load is warped again and overwritten in the cache; a failure
        // of that second load is not caught here and reaches the caller.
        texture->LoadFromBytes(std::move(tile.fileBytes));
    } catch (const EGlobeException&) {
        // Whole on disk yet no bitmap: written by something else. Made anew.
        tile = m_warp(key.level, TileGrid(key));
        ++m_tilesWarped;
        m_cache->Write(key, tile);
        texture->LoadFromBytes(std::move(tile.fileBytes));
    }
    texture->TransparentIndex = tile.transparentIndex;
    const TChartGrid grid = TileGrid(key);
    // Corner 0,0 is the north-west one, at the grid's own left and top.
    texture->SetCorner(NormalizeLong(grid.left), static_cast<int32_t>(grid.top), 0, 0);
    // The texture drawing maps a longitude to a column over RowWidth - 1
    // columns: so placed, column x lies at its own longitude.
    texture->SetCorner(static_cast<int32_t>(NormalizeLong(grid.left) + (TILE_WIDTH - 1) * grid.unitsPerX),
        static_cast<int32_t>(grid.top - TILE_HEIGHT * grid.unitsPerY), 1, 1);
    // The new entry goes to the front, so when the list passes TILES_IN_MEMORY the least recently
    // used entry at the back is evicted, never the one just returned.
    m_recent.push_front({ key, std::move(texture) });
    m_byKey[key] = m_recent.begin();
    if (m_recent.size() > TILES_IN_MEMORY) {
        m_byKey.erase(m_recent.back().key);
        m_recent.pop_back();
    }
    return *m_recent.front().texture;
}

void TChartPyramid::Render(TCustomGlobe4& globe)
{
    Visit(globe, TopTile());
}

void TChartPyramid::Visit(TCustomGlobe4& globe, const TTileKey& key)
{
    const TMER mer = TileMER(key);
    TGlobeObjectStateSet state;
    // A tile the view does not show is dropped together with every finer tile beneath it.
    if (!globe.Projection().ProjectionModel().MERVisibility(mer, state))
        return;
    if (key.level > 0 && NeedsFinerLevel(globe, key, mer)) {
        const int level = key.level - 1;
        // The finer tiles are the 2x2 block at doubled coordinates; those past the finer level's
        // extent are skipped, so a level 500 pixels wide has only columns 0 and 1.
        for (int row = 2 * key.row; row <= 2 * key.row + 1; ++row)
            for (int column = 2 * key.column; column <= 2 * key.column + 1; ++column)
                if (int64_t { column } * TILE < LevelWidth(level)
                    && int64_t { row } * TILE < LevelHeight(level))
                    Visit(globe, { level, column, row });
        return;
    }
    // Without this set a tile that failed would be warped again on every redraw.
    if (m_failed.contains(key))
        return;
    try {
        globe.RenderTexture(Tile(key));
    } catch (const EGlobeException&) {
        m_failed.insert(key);
    }
}

// Whether the tile's pixels would each cover more than a screen pixel: its
// corners and centre as the view projects them.
bool TChartPyramid::NeedsFinerLevel(TCustomGlobe4& globe, const TTileKey& key, const TMER& mer) const
{
    TCustomProjectionModel& model = globe.Projection().ProjectionModel();
    const int64_t right = int64_t { mer.Left } + mer.Width, top = int64_t { mer.Bottom } + mer.Height;
    const TGeoPoint points[] = { { mer.Left, mer.Bottom, 0 }, { NormalizeLong(right), mer.Bottom, 0 },
        { mer.Left, static_cast<int32_t>(top), 0 }, { NormalizeLong(right), static_cast<int32_t>(top), 0 },
        { NormalizeLong(mer.Left + mer.Width / 2), static_cast<int32_t>(mer.Bottom + mer.Height / 2), 0 } };
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (int i = 0; i < 5; ++i) {
        // ProjectPoint stores the projection of point i in device slot i, which the next line
        // reads back.
        model.ProjectPoint(points[i], i);
        const TPoint device = DevicePoints().Get(i);
        minX = std::min(minX, device.X);
        maxX = std::max(maxX, device.X);
        minY = std::min(minY, device.Y);
        maxY = std::max(maxY, device.Y);
    }
    // Pixel counts of the tile's own part at its level; a tile of 256 columns whose corners span
    // 300 screen pixels needs the finer level.
    const int64_t columns = mer.Width / (m_base.unitsPerX << key.level);
    const int64_t rows = mer.Height / (m_base.unitsPerY << key.level);
    return int64_t { maxX } - minX > columns || int64_t { maxY } - minY > rows;
}
