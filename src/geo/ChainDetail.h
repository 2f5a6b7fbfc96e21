// TChainDetail: simplified versions of one chain at a few tolerances, so that
// a frame draws per chain no more points than its scale can show.
//
// Each level keeps a subset of the chain's points (their indices, first and
// last always among them) chosen by Douglas-Peucker with tolerances a factor
// of 4 apart, each level simplifying the one below it. A dropped point lies
// within the level's Error of the simplified chain in two measures at once:
// on the chords between the 3-D points (what the globe projects linearly)
// and in longitude and latitude with the longitude unwrapped along the chain
// (what the flat map draws linearly). A kept segment never spans 90 degrees
// of longitude, so the flat map cuts it at the seam as it cuts the chain.
// Rings keep at least four points, so they stay rings.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class TBoundedReader;
class TPointStore;

struct TDetailLevel {
    // GlobeUnits: no point of the chain lies farther from this version.
    int64_t Error = 0;
    std::vector<int32_t> Kept;
};

class TChainDetail {
public:
    // The finest tolerance, GlobeUnits (about 60 m); the coarsest is 4^4
    // times it (about 0.8 degrees of arc).
    static constexpr int64_t FINEST_TOLERANCE = 16384;
    static constexpr int LEVELS = 5;
    // Shorter chains cost less to draw whole than to choose a version.
    static constexpr int SIMPLIFIED_FROM = 32;

    // The levels of a chain without heights; a level is kept only when it
    // holds at most half the points of the one below it, so that all levels
    // together index at most as many points as the chain holds. Null when
    // no level would be kept.
    static std::unique_ptr<const TChainDetail> Build(const TPointStore& chain);

    // The levels of a chain of pointCount points (detail null: none) as
    // bytes appended to `bytes`: the point count and the level count, then
    // per level its tolerance step and its kept indices as gaps, all
    // variable-length.
    static void Write(const TChainDetail* detail, int pointCount, std::vector<uint8_t>& bytes);
    // Reads what Write wrote; `pointCount` receives the chain's point count.
    // Fails `bytes` on anything that Build could not have made.
    static std::unique_ptr<const TChainDetail> Read(TBoundedReader& bytes, int& pointCount);

    // Coarsest first.
    const std::vector<TDetailLevel>& Levels() const { return m_levels; }
    // The coarsest level whose Error is below maxError, or null.
    const TDetailLevel* Coarsest(long double maxError) const;
    int32_t MemorySize() const;

private:
    std::vector<TDetailLevel> m_levels;
};

// The points `kept` of chain, in order, into `into` (emptied first).
void CopyKeptPoints(const TPointStore& chain, std::span<const int32_t> kept, TPointStore& into);
