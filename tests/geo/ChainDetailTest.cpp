/*
 * Tests `TChainDetail`, the simplified versions (levels) of a point chain. Each level is an
 * increasing list of kept point indices together with an error bound. `ExpectLevelsHold` checks
 * every level against the chain both on the globe (3-D points) and on the flat map (unwrapped
 * longitude and latitude). Other tests cover when `Build` gives no levels, that an edited
 * `TPointStore` hands back rebuilt levels, and that `Write` followed by `Read` gives the built
 * levels back. A last test checks that `Read` rejects byte layouts `Build` could never produce.
 */
#include "geo/ChainDetail.h"
#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"
#include "geo/PointStore.h"
#include "platform/BoundedReader.h"
#include "platform/GlobeException.h"
#include "platform/VarInt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Distance of p from the segment a-b, in plain long double.
long double SegmentDistance(const long double (&p)[3], const long double (&a)[3], const long double (&b)[3])
{
    // The projection parameter t of p on a-b is clamped to [0, 1]. For a = (0,0,0), b = (2,0,0), p
    // = (3,1,0): t = 6/4 clamps to 1, and the distance is √2. When a equals b, t stays 0 and the
    // result is the distance to a.
    long double ab2 = 0, apab = 0;
    for (int k = 0; k < 3; ++k) {
        ab2 += (b[k] - a[k]) * (b[k] - a[k]);
        apab += (p[k] - a[k]) * (b[k] - a[k]);
    }
    const long double t = ab2 > 0 ? std::clamp(apab / ab2, 0.0L, 1.0L) : 0;
    long double d = 0;
    for (int k = 0; k < 3; ++k) {
        const long double e = p[k] - a[k] - t * (b[k] - a[k]);
        d += e * e;
    }
    return std::sqrt(d);
}

// Checks every promise of the levels against the chain itself.
void ExpectLevelsHold(const TPointStore& chain, const TChainDetail& detail)
{
    const int n = chain.Count();
    // Unwrapped longitudes, as the flat map draws a chain.
    std::vector<long double> u(static_cast<size_t>(n));
    // Each longitude adds the signed span from the previous one, so a chain crossing the
    // antimeridian keeps rising instead of jumping by 360 degrees.
    for (int i = 0; i < n; ++i)
        u[static_cast<size_t>(i)] = i == 0
            ? chain.Point(0).Long
            : u[static_cast<size_t>(i - 1)] + LongSpan(chain.Point(i - 1).Long, chain.Point(i).Long);
    auto sphere = [&](int i, long double(&v)[3]) {
        const TPoint3D p = GeoTo3D(chain.Point(i).Long, chain.Point(i).Lat, 0);
        v[0] = p.X;
        v[1] = p.Y;
        v[2] = p.Z;
    };
    auto flat = [&](int i, long double(&v)[3]) {
        v[0] = u[static_cast<size_t>(i)];
        v[1] = chain.Point(i).Lat;
        v[2] = 0;
    };
    // `Levels()` runs from coarsest to finest, so the reverse walk starts at the finest level.
    // Starting `below` at n makes the finest level keep at most half the chain, and each coarser
    // level at most half the level before it.
    size_t below = static_cast<size_t>(n);
    for (auto level = detail.Levels().rbegin(); level != detail.Levels().rend(); ++level) {
        const std::vector<int32_t>& kept = level->Kept;
        // At least four points are kept, so a closed ring never collapses to a line or a point.
        ASSERT_GE(kept.size(), 4u);
        EXPECT_LE(2 * kept.size(), below);
        below = kept.size();
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), n - 1);
        for (size_t j = 1; j < kept.size(); ++j) {
            ASSERT_LT(kept[j - 1], kept[j]);
            // Consecutive kept points stay less than 90 degrees apart in unwrapped longitude.
            EXPECT_LT(std::abs(u[static_cast<size_t>(kept[j])] - u[static_cast<size_t>(kept[j - 1])]),
                GU_90_DEGREE);
            // Every dropped point between two kept ones, and the kept ones themselves, must lie
            // within the level's `Error` of the segment, in both measures.
            for (int i = kept[j - 1]; i <= kept[j]; ++i) {
                for (const auto& measure : { std::function(sphere), std::function(flat) }) {
                    long double p[3], a[3], b[3];
                    measure(i, p);
                    measure(kept[j - 1], a);
                    measure(kept[j], b);
                    EXPECT_LE(SegmentDistance(p, a, b), level->Error) << "point " << i;
                }
            }
        }
    }
}

TPointStore Chain(int count, const std::function<TGeoPoint(int)>& point)
{
    TPointStore chain;
    for (int i = 0; i < count; ++i)
        chain.Add(point(i));
    return chain;
}

} // namespace

TEST(ChainDetail, LevelsStayWithinTheirErrorOnTheGlobeAndOnTheFlatMap)
{
    struct Case {
        const char* name;
        int count;
        std::function<TGeoPoint(int, int)> point;
    };
    const Case cases[] = {
        // A wavy ring of 20 degrees.
        { "ring", 5000,
            [](int i, int n) {
                // The radius is 10 degrees with a ripple of ±0.3 degrees repeated 40 times round
                // the ring.
                const long double a = 2 * PI_L * i / n, r = 10 + 0.3L * std::sin(40 * a);
                return DegreesToGeoPoint(30 + r * std::cos(a), -20 + r * std::sin(a));
            } },
        // Across the antimeridian along a parallel.
        { "date line", 4000,
            [](int i, int n) { return DegreesToGeoPoint(150 + 60.0L * i / n, 60 + 0.01L * (i % 7)); } },
        // Once round the south pole: a ring that encloses it, straight in
        // longitude and latitude, round on the globe.
        { "pole", 3600,
            [](int i, int) { return DegreesToGeoPoint(-180 + i * 0.1L, -85 + 0.001L * (i % 3)); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPointStore chain = Chain(c.count, [&](int i) { return c.point(i, c.count); });
        const auto detail = TChainDetail::Build(chain);
        ASSERT_TRUE(detail);
        // Each test chain must yield at least one version coarser than another.
        EXPECT_GE(detail->Levels().size(), 2u);
        ExpectLevelsHold(chain, *detail);
    }
}

TEST(ChainDetail, SmallRingsStayRingsAndShortOrRaisedChainsHaveNoLevels)
{
    // A ring a few GlobeUnits wide: every level could drop it to a point.
    const TPointStore speck = Chain(400, [](int i) {
        // The step of 0.0157 radians over 400 points is about one full turn, giving a ring of
        // radius 100 GlobeUnits.
        return TGeoPoint { static_cast<int32_t>(100 * std::cos(i * 0.0157)),
            static_cast<int32_t>(100 * std::sin(i * 0.0157)), 0 };
    });
    const auto detail = TChainDetail::Build(speck);
    ASSERT_TRUE(detail);
    for (const TDetailLevel& level : detail->Levels())
        EXPECT_GE(level.Kept.size(), 4u);

    const auto line = [](int i) { return DegreesToGeoPoint(i * 0.01L, 0); };
    // `SIMPLIFIED_FROM` is the smallest point count that gets levels.
    EXPECT_FALSE(TChainDetail::Build(Chain(TChainDetail::SIMPLIFIED_FROM - 1, line)));
    TPointStore raised = Chain(1000, line);
    // A chain that stores heights gets no levels.
    raised.SetStoreHeight(true);
    EXPECT_FALSE(TChainDetail::Build(raised));
}

TEST(ChainDetail, AnEditForgetsTheLevels)
{
    TPointStore chain = Chain(1000, [](int i) { return DegreesToGeoPoint(i * 0.01L, 0.001L * (i % 2)); });
    const TChainDetail* before = chain.Detail();
    ASSERT_TRUE(before);
    const int32_t counted = chain.MemorySize();
    // The counted memory exceeds that of an empty store plus 8 bytes for each of the 1000 points.
    EXPECT_GT(counted, TPointStore().MemorySize() + 8 * 1000);
    // The 3-degree peak stands far above a line that only zigzags by 0.001 degree.
    chain.SetPoint(500, DegreesToGeoPoint(5, 3));
    const TChainDetail* after = chain.Detail();
    ASSERT_TRUE(after);
    // The peak is far from every straight version: each level keeps it.
    for (const TDetailLevel& level : after->Levels())
        EXPECT_TRUE(std::ranges::find(level.Kept, 500) != level.Kept.end());
}

namespace {

void ExpectSameLevels(const TChainDetail* read, const TChainDetail* built)
{
    // Both must be null or both present; levels are compared with exact errors and the same kept
    // indices.
    ASSERT_EQ(read != nullptr, built != nullptr);
    if (!built)
        return;
    ASSERT_EQ(read->Levels().size(), built->Levels().size());
    for (size_t l = 0; l < built->Levels().size(); ++l) {
        EXPECT_EQ(read->Levels()[l].Error, built->Levels()[l].Error);
        EXPECT_EQ(read->Levels()[l].Kept, built->Levels()[l].Kept);
    }
}

// The bytes of a chain's levels: its point count, then per level its
// tolerance step and kept indices.
std::vector<uint8_t> LevelBytes(
    uint32_t count, const std::vector<std::pair<int, std::vector<uint32_t>>>& levels)
{
    // The first kept index is never written, and each later one is stored as its difference from
    // the one before. For example, {0, 50, 99} is written as 50, 49.
    std::vector<uint8_t> bytes;
    AppendVarUInt(bytes, count);
    AppendVarUInt(bytes, static_cast<uint32_t>(levels.size()));
    for (const auto& [step, kept] : levels) {
        // The step is a single byte; the good data below puts the larger step first and reads back
        // with the larger error first.
        bytes.push_back(static_cast<uint8_t>(step));
        AppendVarUInt(bytes, static_cast<uint32_t>(kept.size()));
        for (size_t j = 1; j < kept.size(); ++j)
            AppendVarUInt(bytes, kept[j] - kept[j - 1]);
    }
    return bytes;
}

} // namespace

TEST(ChainDetail, WrittenLevelsReadBackAsBuilt)
{
    const TPointStore chains[] = {
        // Long gaps between kept points take more than one byte.
        Chain(20000, [](int i) { return DegreesToGeoPoint(i * 0.001L, 0.0001L * (i % 3)); }),
        Chain(5000,
            [](int i) {
                const long double a = 2 * PI_L * i / 5000, r = 10 + 0.3L * std::sin(40 * a);
                return DegreesToGeoPoint(30 + r * std::cos(a), -20 + r * std::sin(a));
            }),
        Chain(TChainDetail::SIMPLIFIED_FROM - 1, [](int i) { return DegreesToGeoPoint(i, 0); }),
    };
    for (const TPointStore& chain : chains) {
        SCOPED_TRACE(chain.Count());
        const auto built = TChainDetail::Build(chain);
        std::vector<uint8_t> bytes;
        // `Write` accepts a null detail (the last chain is too short for levels) and still records
        // the point count.
        TChainDetail::Write(built.get(), chain.Count(), bytes);
        TBoundedReader reader(bytes, "levels");
        int count = 0;
        const auto read = TChainDetail::Read(reader, count);
        EXPECT_EQ(count, chain.Count());
        // `Read` must consume exactly the bytes `Write` produced.
        EXPECT_TRUE(reader.AtEnd());
        ExpectSameLevels(read.get(), built.get());
    }
}

TEST(ChainDetail, LevelsBuildCouldNotHaveMadeFailToRead)
{
    const std::vector<uint32_t> coarse { 0, 50, 99 }, fine { 0, 10, 20, 50, 70, 99 };
    std::vector<uint8_t> cut = LevelBytes(100, { { 3, coarse }, { 1, fine } });
    // Dropping the last byte cuts off the final kept-index difference.
    cut.pop_back();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        { "cut short", cut },
        { "more levels than built",
            LevelBytes(100, { { 4, coarse }, { 3, fine }, { 2, {} }, { 1, {} }, { 0, {} }, { 0, {} } }) },
        { "levels on a short chain", LevelBytes(TChainDetail::SIMPLIFIED_FROM - 1, { { 0, { 0, 30 } } }) },
        { "a step beyond the coarsest", LevelBytes(100, { { TChainDetail::LEVELS, coarse } }) },
        { "finer before coarser", LevelBytes(100, { { 1, coarse }, { 3, fine } }) },
        { "fewer than twice the coarser's points",
            LevelBytes(100, { { 3, coarse }, { 1, { 0, 20, 50, 99 } } }) },
        { "more than half the chain's points",
            LevelBytes(10 + 30,
                { { 0,
                    { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 39 } } }) },
        { "a point kept twice", LevelBytes(100, { { 0, { 0, 50, 50, 99 } } }) },
        { "not ending at the last point", LevelBytes(100, { { 0, { 0, 50, 98 } } }) },
        { "beyond the last point", LevelBytes(100, { { 0, { 0, 50, 100 } } }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBoundedReader reader(c.bytes, "levels");
        int count = 0;
        EXPECT_THROW(TChainDetail::Read(reader, count), EGlobeException);
    }
    // The well-formed data with the coarser level first must read back, with the coarse indices
    // restored from their differences.
    const std::vector<uint8_t> good = LevelBytes(100, { { 3, coarse }, { 1, fine } });
    TBoundedReader reader(good, "levels");
    int count = 0;
    const auto read = TChainDetail::Read(reader, count);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Levels()[0].Kept, (std::vector<int32_t> { 0, 50, 99 }));
    EXPECT_GT(read->Levels()[0].Error, read->Levels()[1].Error);
}
