/*
 * Keeps one chain's coordinates in a flat int32 vector, two values a point or three when the
 * height bit of the chain flags is set, and answers geometric questions about them. The 3-D
 * points, the simplified versions, the cap and the MER are derived lazily and kept. Every edit
 * calls Changed first, which drops all four, so each is rebuilt on its next request. Changing the
 * height bit changes the stride, so SetStoreHeight rebuilds the vector from a clone rather than
 * editing it in place.
 */
#include "geo/PointStore.h"

#include "geo/ChainDetail.h"
#include "geo/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

// Sums in int64 so a MER reaching past 180 degrees cannot overflow before MakeGeoPoint takes the
// longitude; halves truncate, e.g. Left -100, Width 51 gives -75.
TGeoPoint MERCentre(const TMER& mer)
{
    return MakeGeoPoint(
        int64_t { mer.Left } + mer.Width / 2, static_cast<int32_t>(int64_t { mer.Bottom } + mer.Height / 2));
}

// The single throw behind CheckIndex, so Point and SetPoint always raise std::out_of_range naming
// the bad index.
void TPointStore::IndexOutOfRange(int index)
{
    throw std::out_of_range("TPointStore: point index " + std::to_string(index) + " out of range");
}

// A negative count throws before anything changes; the caches are dropped even when the count
// stays the same, and shrinking drops points from the end.
void TPointStore::SetCount(int count)
{
    if (count < 0)
        throw EGlobeException("DynArraySetLength: Invalid Parameter");
    Changed();
    m_coords.resize(static_cast<size_t>(count) * Stride());
}

// Returns early when the bit is unchanged, so the caches survive. The clone is taken before the
// flag flips so it still reads the old stride; the vector is then emptied and resized to zeros at
// the new stride and refilled, and SetPoint writes heights only when the new setting keeps them.
void TPointStore::SetStoreHeight(bool on)
{
    if (on == StoreHeight())
        return;
    const std::unique_ptr<TPointStore> copy = Clone();
    m_chainFlags
        = static_cast<uint8_t>(on ? (m_chainFlags | cfStoreHeight) : (m_chainFlags & ~cfStoreHeight));
    m_coords.clear();
    SetCount(copy->Count());
    for (int i = 0; i < copy->Count(); ++i)
        SetPoint(i, copy->Point(i));
}

// Bit 3 comes from the current flags and every other bit from the argument, e.g. 0x0F with heights
// off gives 0x07; nothing derived is dropped.
void TPointStore::SetEncodingFlags(uint8_t flags)
{
    m_chainFlags = static_cast<uint8_t>((flags & ~cfStoreHeight) | (m_chainFlags & cfStoreHeight));
}

// The index is clamped, so a negative one inserts at the front and one past Count appends, e.g.
// index 9 on 5 points lands at 5.
void TPointStore::Insert(int index, const TGeoPoint& p)
{
    Changed();
    index = std::clamp(index, 0, Count());
    const auto at = m_coords.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(index) * Stride());
    m_coords.insert(at, Stride(), 0);
    SetPoint(index, p);
}

// Changed runs before the range test, so an out-of-range index still drops the caches but removes
// nothing.
void TPointStore::Delete(int index)
{
    Changed();
    if (index < 0 || index >= Count())
        return;
    const auto at = m_coords.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(index) * Stride());
    m_coords.erase(at, at + static_cast<std::ptrdiff_t>(Stride()));
}

int TPointStore::Add(const TGeoPoint& p)
{
    // Chains are built point by point (readers, the seam split): no shift, no index check.
    Changed();
    m_coords.push_back(p.Long);
    m_coords.push_back(p.Lat);
    if (StoreHeight())
        m_coords.push_back(p.Height);
    return Count() - 1;
}

// Copies only the flags and coordinates; the copy starts with no 3-D points, detail, cap or MER.
std::unique_ptr<TPointStore> TPointStore::Clone() const
{
    auto copy = std::make_unique<TPointStore>();
    copy->m_chainFlags = m_chainFlags;
    copy->m_coords = m_coords;
    return copy;
}

// Other classes fall through to the base Assign; a point store is copied like Clone, after
// dropping this store's derived values.
void TPointStore::Assign(const TGlobeRoot& source)
{
    const auto* other = dynamic_cast<const TPointStore*>(&source);
    if (!other) {
        TGlobeRoot::Assign(source);
        return;
    }
    Changed();
    m_chainFlags = other->m_chainFlags;
    m_coords = other->m_coords;
}

// offsets[i % Stride()] lines each value up with its axis, so dHeight is unused without heights;
// the unsigned sum wraps modulo 2^32 instead of overflowing a signed int.
void TPointStore::Translate(int32_t dLong, int32_t dLat, int32_t dHeight)
{
    Changed();
    const int32_t offsets[3] = { dLong, dLat, dHeight };
    for (size_t i = 0; i < m_coords.size(); ++i)
        m_coords[i] = static_cast<int32_t>(
            static_cast<uint32_t>(m_coords[i]) + static_cast<uint32_t>(offsets[i % Stride()]));
}

// Only a cached request with a cache present returns early; every other call drops the cache,
// builds fresh points, and keeps them only when cache is set.
std::shared_ptr<const T3DPoints> TPointStore::Get3DPoints(bool cache)
{
    if (cache && m_cache3D)
        return m_cache3D;
    m_cache3D.reset();
    auto points = std::make_shared<T3DPoints>(Count());
    for (int i = 0; i < Count(); ++i) {
        const TGeoPoint p = Point(i);
        (*points)[i] = GeoTo3D(p.Long, p.Lat, p.Height);
    }
    if (cache)
        m_cache3D = points;
    return points;
}

const TChainCap& TPointStore::CachedCap()
{
    // From the cached 3-D points when there are some; otherwise from points
    // made for it alone, so that a store without the cache stays without.
    if (!m_cap)
        m_cap = TChainCap::Of(*Get3DPoints(m_cache3D != nullptr));
    return *m_cap;
}

// m_mer is mutable, so this const method can fill it on first use.
const TMER& TPointStore::CachedMER() const
{
    if (!m_mer)
        m_mer = GetMER();
    return *m_mer;
}

// Counts sign changes of the quadrant (Long / 90 degrees, truncated toward zero) around the closed
// ring. Longitudes within 90 degrees of 0 give quadrant 0 and never count, so only jumps between
// the far eastern and far western quadrants count.
TMER TPointStore::GetMER() const
{
    if (Count() == 0)
        return {};
    int32_t minLat = std::numeric_limits<int32_t>::max(), maxLat = std::numeric_limits<int32_t>::min();
    int32_t minLong = std::numeric_limits<int32_t>::max(), maxLong = std::numeric_limits<int32_t>::min();
    int32_t smallestEast = std::numeric_limits<int32_t>::max(),
            largestWest = std::numeric_limits<int32_t>::min();
    int crossings = 0;
    // The chain counts as closed: the walk starts from the last point.
    int32_t previousQuadrant = Point(Count() - 1).Long / GU_90_DEGREE;
    for (int i = 0; i < Count(); ++i) {
        const TGeoPoint p = Point(i);
        const int32_t q = p.Long / GU_90_DEGREE;
        if ((previousQuadrant > 0 && q < 0) || (previousQuadrant < 0 && q > 0))
            ++crossings;
        previousQuadrant = q;
        minLat = std::min(minLat, p.Lat);
        maxLat = std::max(maxLat, p.Lat);
        minLong = std::min(minLong, p.Long);
        maxLong = std::max(maxLong, p.Long);
        if (p.Long >= 0)
            smallestEast = std::min(smallestEast, p.Long);
        else
            largestWest = std::max(largestWest, p.Long);
    }
    // Height goes through int64 so a span of the full latitude range cannot overflow.
    TMER mer { minLong, minLat, 0, static_cast<int32_t>(int64_t { maxLat } - minLat) };
    if (crossings % 2 == 1) {
        // The chain encloses a pole.
        mer.Left = -(GU_180_DEGREE - 1);
        mer.Width = GU_360_DEGREE - 2;
    } else if (crossings == 0) {
        mer.Width = static_cast<int32_t>(int64_t { maxLong } - minLong);
    } else {
        // The chain crosses the 180 degree meridian.
        mer.Left = smallestEast;
        // E.g. points at 170 and -170 degrees: two crossings, smallestEast 170, largestWest -170,
        // so Width = -170 - 170 + 360 = 20 degrees from Left 170.
        mer.Width = static_cast<int32_t>(int64_t { largestWest } - smallestEast + GU_360_DEGREE);
    }
    return mer;
}

// A shoelace sum in radians: a is twice the signed area, and the centroid is the weighted sum over
// 3a.
TCentroid TPointStore::Centroid() const
{
    const int n = Count();
    if (n == 0)
        return {};
    if (n == 1)
        return { { Point(0).Long, Point(0).Lat, 0 }, 0 };
    if (n == 2) {
        const TGeoPoint a = Point(0), b = Point(1);
        return { { static_cast<int32_t>((int64_t { a.Long } + b.Long) / 2),
                     static_cast<int32_t>((int64_t { a.Lat } + b.Lat) / 2), 0 },
            0 };
    }
    const TMER mer = GetMER();
    // Only the 180-degree crossing case of GetMER gives a right edge past 180 degrees; the pole
    // case ends one unit short, so it never wraps.
    const bool wrap = int64_t { mer.Left } + mer.Width > GU_180_DEGREE;
    auto radians = [&](int i, long double& x, long double& y) {
        const TGeoPoint p = Point(i % n);
        x = p.Long * GU_TO_RADIANS;
        y = p.Lat * GU_TO_RADIANS;
        // Moving longitudes west of -90 degrees up by 2 pi keeps a ring across 180 degrees
        // continuous; the result is moved back below pi at the end.
        if (wrap && x <= -PI_L / 2)
            x += 2 * PI_L;
    };
    long double px, py, a = 0, sx = 0, sy = 0;
    radians(0, px, py);
    // Running i up to n with i % n closes the ring with the edge from the last point back to point
    // 0.
    for (int i = 1; i <= n; ++i) {
        long double cx, cy;
        radians(i, cx, cy);
        const long double t = px * cy - cx * py;
        a += t;
        sx += t * (px + cx);
        sy += t * (py + cy);
        px = cx;
        py = cy;
    }
    // Below one square GlobeUnit the ring has no area worth dividing by:
    // collinear or repeated points leave only rounding noise here.
    if (std::fabs(a) < GU_TO_RADIANS * GU_TO_RADIANS)
        return { MERCentre(mer), 0 };
    long double cx = sx / (3 * a);
    if (cx >= PI_L)
        cx -= 2 * PI_L;
    const long double cy = sy / (3 * a);
    return { { Rnd(cx * GU_PER_RADIAN), Rnd(cy * GU_PER_RADIAN), 0 }, a / 2 };
}

// Tests consecutive segments only, with no closing edge, so fewer than two points always gives
// false.
bool TPointStore::PointOnPolyline(int32_t longitude, int32_t lat, int32_t tolerance) const
{
    for (int i = 1; i < Count(); ++i) {
        const TGeoPoint a = Point(i - 1), b = Point(i);
        if (IsOnSegment(longitude, lat, a.Long, a.Lat, b.Long, b.Lat, tolerance))
            return true;
    }
    return false;
}

// Points skipped by side drop out of the ring. The start edge also skips points on meridian 0,
// walking back from the last point but never past point 0.
bool TPointStore::PointInPolygon(int32_t longitude, int32_t lat, int side) const
{
    if (Count() == 0)
        return false;
    auto skippedAtStart
        = [side](const TGeoPoint& p) { return (side == 1 && p.Long >= 0) || (side == 2 && p.Long <= 0); };
    auto skipped
        = [side](const TGeoPoint& p) { return (side == 1 && p.Long > 0) || (side == 2 && p.Long < 0); };
    int start = Count() - 1;
    while (start > 0 && skippedAtStart(Point(start)))
        --start;
    TGeoPoint prev = Point(start);
    bool inside = false;
    for (int i = 0; i < Count(); ++i) {
        const TGeoPoint cur = Point(i);
        if (skipped(cur))
            continue;
        // The half-open latitude test counts a vertex for one edge only, and a horizontal edge
        // never spans, so MulDiv is never reached with a zero divisor.
        const bool spans = (lat >= cur.Lat && lat < prev.Lat) || (lat >= prev.Lat && lat < cur.Lat);
        if (spans
            && int64_t { longitude } < int64_t { cur.Long }
                    + MulDiv(static_cast<int32_t>(int64_t { prev.Long } - cur.Long),
                        static_cast<int32_t>(int64_t { lat } - cur.Lat),
                        static_cast<int32_t>(int64_t { prev.Lat } - cur.Lat)))
            inside = !inside;
        prev = cur;
    }
    return inside;
}

int32_t TPointStore::MemorySize() const
{
    // The cache holds a 3-D point for each point (an edit drops it): its
    // size needs no visit to it, and every repaint recounts every chain.
    size_t cached = m_cache3D ? static_cast<size_t>(Count()) * sizeof(TPoint3D) : 0;
    if (m_detail)
        cached += static_cast<size_t>(m_detail->MemorySize());
    return static_cast<int32_t>(sizeof(TPointStore) + m_coords.size() * sizeof(int32_t) + cached);
}

// m_detailKnown tells a built null result from one not built yet, so a chain without versions is
// not rebuilt on every call.
const TChainDetail* TPointStore::Detail()
{
    if (!m_detailKnown) {
        m_detail = TChainDetail::Build(*this);
        m_detailKnown = true;
    }
    return m_detail.get();
}
