/*
 * Builds, stores and reads coarser versions of long chains for drawing at small scales. Build runs
 * Douglas-Peucker repeatedly, each tolerance four times the last, measuring deviation both in 3-D
 * globe space and in unwrapped longitude and latitude. It keeps a level only when that level at
 * least halves the points of the last kept one. Levels are held coarsest first, each with an error
 * bound; Coarsest picks one, and CopyKeptPoints turns its indices into points. Write and Read
 * encode the levels as step numbers and index gaps.
 */
#include "geo/ChainDetail.h"

#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"
#include "geo/PointStore.h"
#include "platform/VarInt.h"

#include <algorithm>
#include <cmath>

namespace {

// A point in the two measures: its 3-D point and (unwrapped longitude,
// latitude), all in GlobeUnits.
struct TDetailPoint {
    double x, y, z;
    double u, lat;
};

// A kept segment spans less than this in longitude, so that the flat map,
// which draws a segment the short way round, draws it as measured.
constexpr double LONGEST_SPAN = GU_90_DEGREE;
// Splits forced below this depth whatever the tolerance: a ring keeps its
// first point, the point farthest from it and one point in each half.
constexpr int FORCED_DEPTH = 2;

std::vector<TDetailPoint> DetailPoints(const TPointStore& chain)
{
    std::vector<TDetailPoint> points(static_cast<size_t>(chain.Count()));
    double u = 0;
    int32_t previous = 0;
    for (int i = 0; i < chain.Count(); ++i) {
        const TGeoPoint p = chain.Point(i);
        // Adding each LongSpan to the running u, rather than taking the stored longitude, lets u
        // run on across the seam where the stored longitude wraps.
        u = i == 0 ? p.Long : u + LongSpan(previous, p.Long);
        previous = p.Long;
        const TPoint3D v = GeoTo3D(p.Long, p.Lat, 0);
        points[static_cast<size_t>(i)] = { double(v.X), double(v.Y), double(v.Z), u, double(p.Lat) };
    }
    return points;
}

// Squared distance of p from the segment a-b in `dims` coordinates.
template <int dims> double SquaredDistance(const double* p, const double* a, const double* b)
{
    double ab[dims], ap[dims], abab = 0, apab = 0;
    for (int k = 0; k < dims; ++k) {
        ab[k] = b[k] - a[k];
        ap[k] = p[k] - a[k];
        abab += ab[k] * ab[k];
        apab += ap[k] * ab[k];
    }
    // A degenerate segment gives t = 0, which is the plain distance from a. Otherwise t is
    // clamped, so a point beyond an end is measured to that end.
    const double t = abab > 0 ? std::clamp(apab / abab, 0.0, 1.0) : 0.0;
    double d = 0;
    for (int k = 0; k < dims; ++k) {
        const double e = ap[k] - t * ab[k];
        d += e * e;
    }
    return d;
}

double SquaredDeviation(const TDetailPoint& p, const TDetailPoint& a, const TDetailPoint& b)
{
    // A point counts as far when it is far in either measure, so the globe view and the flat view
    // both bound a level's deviation.
    return std::max(SquaredDistance<3>(&p.x, &a.x, &b.x), SquaredDistance<2>(&p.u, &a.u, &b.u));
}

// Douglas-Peucker over the points `from` (indices, ascending).
std::vector<int32_t> Simplify(
    const std::vector<TDetailPoint>& points, const std::vector<int32_t>& from, double tolerance)
{
    const size_t n = from.size();
    std::vector<bool> keep(n, false);
    // Both ends are kept at every level, so each level starts at index 0 and ends at the chain's
    // last point, as Read checks.
    keep.front() = keep.back() = true;
    struct TRange {
        size_t first, last;
        int depth;
    };
    std::vector<TRange> ranges { { 0, n - 1, 0 } };
    const double squaredTolerance = tolerance * tolerance;
    while (!ranges.empty()) {
        const TRange r = ranges.back();
        ranges.pop_back();
        if (r.last - r.first < 2)
            continue;
        const TDetailPoint& a = points[static_cast<size_t>(from[r.first])];
        const TDetailPoint& b = points[static_cast<size_t>(from[r.last])];
        size_t farthest = r.first + 1;
        double largest = -1;
        for (size_t m = r.first + 1; m < r.last; ++m) {
            const double d = SquaredDeviation(points[static_cast<size_t>(from[m])], a, b);
            if (d > largest) {
                largest = d;
                farthest = m;
            }
        }
        // A range stays unsplit only when it is deep enough, all inner points lie within tolerance
        // and it spans under 90 degrees of longitude. For example, a straight segment from 0 to
        // 100 degrees is still split at its farthest point.
        if (r.depth >= FORCED_DEPTH && largest <= squaredTolerance && std::abs(b.u - a.u) < LONGEST_SPAN)
            continue;
        keep[farthest] = true;
        ranges.push_back({ r.first, farthest, r.depth + 1 });
        ranges.push_back({ farthest, r.last, r.depth + 1 });
    }
    std::vector<int32_t> kept;
    for (size_t m = 0; m < n; ++m)
        if (keep[m])
            kept.push_back(from[m]);
    return kept;
}

// The Error of the level simplified with tolerance step `step` (0 finest):
// one GlobeUnit for the rounding of the arithmetic, and the tolerances of
// this step and of every step below it.
int64_t LevelError(int step)
{
    // For example, step 0 gives 1 + FINEST_TOLERANCE, and step 2 gives 1 + 21 × FINEST_TOLERANCE
    // (1 + 4 + 16).
    int64_t error = 1;
    for (int k = 0; k <= step; ++k)
        error += TChainDetail::FINEST_TOLERANCE << (2 * k);
    return error;
}

} // namespace

std::unique_ptr<const TChainDetail> TChainDetail::Build(const TPointStore& chain)
{
    const int count = chain.Count();
    if (count < SIMPLIFIED_FROM || chain.StoreHeight())
        return nullptr;
    const std::vector<TDetailPoint> points = DetailPoints(chain);
    std::vector<int32_t> from(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        from[static_cast<size_t>(i)] = i;
    auto detail = std::make_unique<TChainDetail>();
    size_t below = from.size();
    for (int k = 0; k < LEVELS; ++k) {
        const int64_t tolerance = FINEST_TOLERANCE << (2 * k);
        // Each step simplifies the previous result rather than the whole chain, so the errors of
        // the steps add up; LevelError sums them for that reason.
        from = Simplify(points, from, static_cast<double>(tolerance));
        // For example, from 1000 points, a step that leaves 600 is not stored but feeds the next
        // step; one that leaves 480 is stored and becomes the new reference.
        if (2 * from.size() <= below) {
            detail->m_levels.push_back({ LevelError(k), from });
            below = from.size();
        }
    }
    if (detail->m_levels.empty())
        return nullptr;
    // The levels are built finest first and reversed, so that Coarsest meets the coarsest level
    // first.
    std::reverse(detail->m_levels.begin(), detail->m_levels.end());
    return detail;
}

void TChainDetail::Write(const TChainDetail* detail, int pointCount, std::vector<uint8_t>& bytes)
{
    AppendVarUInt(bytes, static_cast<uint32_t>(pointCount));
    AppendVarUInt(bytes, detail ? static_cast<uint32_t>(detail->m_levels.size()) : 0);
    if (!detail)
        return;
    for (const TDetailLevel& level : detail->m_levels) {
        int step = 0;
        // Only the step number is written, recovered by matching the level's Error against
        // LevelError.
        while (step < LEVELS - 1 && LevelError(step) != level.Error)
            ++step;
        bytes.push_back(static_cast<uint8_t>(step));
        AppendVarUInt(bytes, static_cast<uint32_t>(level.Kept.size()));
        // Gaps from the previous index are written; the first index is always 0, so it is not
        // written.
        for (size_t j = 1; j < level.Kept.size(); ++j)
            AppendVarUInt(bytes, static_cast<uint32_t>(level.Kept[j] - level.Kept[j - 1]));
    }
}

std::unique_ptr<const TChainDetail> TChainDetail::Read(TBoundedReader& bytes, int& pointCount)
{
    const uint32_t count = ReadVarUInt(bytes, "the point count of a chain");
    const uint32_t levels = ReadVarUInt(bytes, "the level count of a chain");
    if (count > INT32_MAX || levels > LEVELS || (levels > 0 && count < SIMPLIFIED_FROM))
        bytes.Fail("a chain of " + std::to_string(count) + " points cannot have " + std::to_string(levels)
            + " simplified versions");
    pointCount = static_cast<int>(count);
    if (levels == 0)
        return nullptr;
    auto detail = std::make_unique<TChainDetail>();
    // These seeds let the first level take any step below LEVELS and require it to keep at least
    // two points.
    int coarserStep = LEVELS;
    uint32_t coarserKept = 1;
    for (uint32_t l = 0; l < levels; ++l) {
        const int step = bytes.ReadUInt8("the tolerance step of a level");
        const uint32_t kept = ReadVarUInt(bytes, "the kept point count of a level");
        // Coarsest first: each level finer and holding at least twice the
        // points of the one before it, yet at most half those of the chain.
        if (step >= coarserStep || kept < 2 * coarserKept || kept > count / 2)
            bytes.Fail("level " + std::to_string(l) + " does not refine the one before it");
        TDetailLevel& level = detail->m_levels.emplace_back(TDetailLevel { LevelError(step), {} });
        level.Kept.resize(kept);
        int64_t index = 0;
        for (uint32_t j = 1; j < kept; ++j) {
            const uint32_t gap = ReadVarUInt(bytes, "a kept point");
            index += gap;
            if (gap == 0 || index >= count)
                bytes.Fail("kept point " + std::to_string(index) + " is not after the one before it");
            level.Kept[j] = static_cast<int32_t>(index);
        }
        // Kept[0] stays 0 from the resize, and the last index must be the chain's last point.
        if (index != count - 1)
            bytes.Fail("a level does not end at the last point of its chain");
        coarserStep = step;
        coarserKept = kept;
    }
    return detail;
}

const TDetailLevel* TChainDetail::Coarsest(long double maxError) const
{
    for (const TDetailLevel& level : m_levels)
        if (level.Error < maxError)
            return &level;
    return nullptr;
}

int32_t TChainDetail::MemorySize() const
{
    // This counts the object, the level array and each kept index, but not any spare vector
    // capacity.
    size_t size = sizeof(TChainDetail) + m_levels.size() * sizeof(TDetailLevel);
    for (const TDetailLevel& level : m_levels)
        size += level.Kept.size() * sizeof(int32_t);
    return static_cast<int32_t>(size);
}

void CopyKeptPoints(const TPointStore& chain, std::span<const int32_t> kept, TPointStore& into)
{
    into.SetStoreHeight(chain.StoreHeight());
    into.SetCount(static_cast<int>(kept.size()));
    for (size_t j = 0; j < kept.size(); ++j)
        into.SetPoint(static_cast<int>(j), chain.Point(kept[j]));
}
