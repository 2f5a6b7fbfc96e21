#include "geo/ChainDetail.h"

#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"
#include "geo/PointStore.h"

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
    return std::max(SquaredDistance<3>(&p.x, &a.x, &b.x), SquaredDistance<2>(&p.u, &a.u, &b.u));
}

// Douglas-Peucker over the points `from` (indices, ascending).
std::vector<int32_t> Simplify(
    const std::vector<TDetailPoint>& points, const std::vector<int32_t>& from, double tolerance)
{
    const size_t n = from.size();
    std::vector<bool> keep(n, false);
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
    // One GlobeUnit for the rounding of the arithmetic.
    int64_t error = 1;
    size_t below = from.size();
    for (int k = 0; k < LEVELS; ++k) {
        const int64_t tolerance = FINEST_TOLERANCE << (2 * k);
        from = Simplify(points, from, static_cast<double>(tolerance));
        error += tolerance;
        if (2 * from.size() <= below) {
            detail->m_levels.push_back({ error, from });
            below = from.size();
        }
    }
    if (detail->m_levels.empty())
        return nullptr;
    std::reverse(detail->m_levels.begin(), detail->m_levels.end());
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
