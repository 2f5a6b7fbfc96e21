/*
 * Exercises the geometry containers: a growable bounds-checked array and its null-checking free
 * functions, a point chain that may or may not keep heights, and caches of 3D points and of a
 * bounding cap that any edit must drop. It also covers a chain's MER, centroid and hit tests, a
 * store of many chains that creates chains when they are read, and a growable device-point buffer.
 * The Chain and Circle helpers build point stores from degrees, scaling by DEG and rounding, so
 * expected integer values follow from the same arithmetic. Each test builds its own objects and
 * shares no state with the others.
 */
#include "common/FailureOf.h"
#include "geo/ChainStore.h"
#include "geo/DevicePoints.h"
#include "geo/DynArray.h"
#include "geo/GeoMath.h"
#include "geo/PointStore.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Converts degrees to the integer coordinate units the stores hold; every degree literal below is
// multiplied by it before it reaches a store.
constexpr int32_t DEG = GU_DEGREE;

// Builds an open chain from (longitude, latitude) pairs in degrees, rounding each scaled value
// with Rnd and giving each point height 0; an empty list gives an empty store.
std::unique_ptr<TPointStore> Chain(std::initializer_list<std::pair<double, double>> degrees)
{
    auto store = std::make_unique<TPointStore>();
    for (const auto& [lon, lat] : degrees)
        store->Add({ Rnd(lon * DEG), Rnd(lat * DEG), 0 });
    return store;
}

} // namespace

TEST(DynArray, CountsZeroFillAndEdits)
{
    TDynArray<int> a(3);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a[2], 0);
    a[0] = 10;
    a[1] = 11;
    a[2] = 12;
    // Insert shifts later items right and puts a zero in the gap, so 10 11 12 becomes 10 0 11 12.
    a.Insert(1);
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 11);
    a.Insert(99); // past the end appends
    EXPECT_EQ(a.Count(), 5);
    a.Delete(7); // outside: ignored
    a.Delete(-1);
    EXPECT_EQ(a.Count(), 5);
    // Removes the zero inserted at 1, leaving 10 11 12 0.
    a.Delete(1);
    EXPECT_EQ(a[1], 11);
    a.Move(0, 2); // 11 12 10 0
    EXPECT_EQ(a[0], 11);
    EXPECT_EQ(a[2], 10);
    a.Move(0, 9); // outside: nothing
    EXPECT_EQ(a[0], 11);
    EXPECT_EQ(a.IndexOf(10), 2);
    EXPECT_EQ(a.IndexOf(77), -1);
    // Growing fills the new slots with zero, giving 11 12 10 0 0 0.
    a.SetLength(6);
    EXPECT_EQ(a[5], 0);
    // Index 6 equals the new count, so the checked operator[] throws std::out_of_range instead of
    // reading past the end.
    EXPECT_THROW(a[6], std::out_of_range);
}

TEST(DynArray, NullHoldersRaiseInvalidParameter)
{
    std::unique_ptr<TDynArray<int>> none;
    // The free functions refuse a null holder with a failure whose text names the function, which
    // FailureOf hands back for comparison.
    EXPECT_EQ(FailureOf([&] { DynArraySetLength(none, 3); }), "DynArraySetLength: Invalid Parameter");
    EXPECT_EQ(FailureOf([&] { DynArrayMove(none, 0, 1); }), "DynArrayMove: Invalid Parameter");
    // Cloning null gives null instead of failing.
    EXPECT_EQ(DynArrayClone<int>(nullptr), nullptr);
    auto a = DynArrayCreate<int>(2);
    (*a)[1] = 5;
    // The clone is deep: writing 6 into the source afterwards leaves the copy's 5 in place.
    auto copy = DynArrayClone(a.get());
    (*a)[1] = 6;
    EXPECT_EQ((*copy)[1], 5);
    // A negative length is refused with EGlobeException.
    EXPECT_THROW(a->SetLength(-1), EGlobeException);
}

TEST(PointStore, PointsWithAndWithoutHeight)
{
    TPointStore s;
    EXPECT_EQ(s.Count(), 0);
    // Growing the count adds points at (0, 0, 0).
    s.SetCount(2);
    EXPECT_EQ(s.Point(1), (TGeoPoint { 0, 0, 0 }));
    s.SetPoint(0, { 1, 2, 3 });
    EXPECT_EQ(s.Point(0), (TGeoPoint { 1, 2, 0 })); // no height stored
    // Turning heights on sets the cfStoreHeight bit reported by ChainFlags.
    s.SetStoreHeight(true);
    EXPECT_EQ(s.ChainFlags() & TPointStore::cfStoreHeight, TPointStore::cfStoreHeight);
    s.SetPoint(0, { 1, 2, 3 });
    EXPECT_EQ(s.Point(0), (TGeoPoint { 1, 2, 3 }));
    // Switching off and on again loses the heights.
    s.SetStoreHeight(false);
    s.SetStoreHeight(true);
    EXPECT_EQ(s.Point(0), (TGeoPoint { 1, 2, 0 }));
    EXPECT_EQ(s.Count(), 2);
    // There are two points, so index 2 is out of range.
    EXPECT_THROW(s.Point(2), std::out_of_range);
}

TEST(PointStore, InsertDeleteAddCloneTranslate)
{
    TPointStore s;
    s.Add({ 1, 1, 0 });
    s.Add({ 3, 3, 0 });
    // Inserting at 1 gives (1,1) (2,2) (3,3); deleting index 0 then leaves (2,2) (3,3), and
    // Delete(5) is outside the chain so it changes nothing.
    s.Insert(1, { 2, 2, 0 });
    EXPECT_EQ(s.Point(1), (TGeoPoint { 2, 2, 0 }));
    s.Delete(0);
    s.Delete(5);
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Point(0), (TGeoPoint { 2, 2, 0 }));
    s.SetEncodingFlags(TPointStore::cfDeltaEncoded);
    // Clone keeps the encoding flags and its own copy of the points, so the translate below does
    // not reach it.
    auto copy = s.Clone();
    EXPECT_EQ(copy->ChainFlags(), TPointStore::cfDeltaEncoded);
    // Translate adds dx and dy to every point, so (3,3) becomes (13,-7); the height 5 is dropped
    // because this store keeps no heights.
    s.Translate(10, -10, 5);
    EXPECT_EQ(s.Point(1), (TGeoPoint { 13, -7, 0 }));
    EXPECT_EQ(copy->Point(1), (TGeoPoint { 3, 3, 0 }));
    // Without heights each point costs 8 bytes on top of the object, so 2 points give sizeof + 16.
    EXPECT_EQ(s.MemorySize(), static_cast<int32_t>(sizeof(TPointStore) + 2 * 8));
}

TEST(PointStore, Cached3DPointsAreSharedUntilAnEdit)
{
    auto s = Chain({ { 0, 0 }, { 90, 0 } });
    // With true the array is cached and shared, so two calls return the same pointer.
    auto first = s->Get3DPoints(true);
    auto second = s->Get3DPoints(true);
    EXPECT_EQ(first.get(), second.get());
    // The 3D frame puts (90, 0) on +X; further down, (0, 0) lies on +Z and the north pole on +Y.
    EXPECT_EQ((*first)[1], (TPoint3D { GU_GLOBE_RADIUS, 0, 0 }));
    // The cached array adds 12 bytes per point: 2 * 8 for the points plus 2 * 12 for the cache.
    EXPECT_EQ(s->MemorySize(), static_cast<int32_t>(sizeof(TPointStore) + 2 * 8 + 2 * 12));
    // Any edit drops the cached array.
    s->SetPoint(0, { 0, 90 * DEG, 0 });
    EXPECT_FALSE(s->HasCached3DPoints());
    // The caller's array stays valid after the store dropped it.
    EXPECT_EQ((*first)[0], (TPoint3D { 0, 0, GU_GLOBE_RADIUS }));
    // With false the array is built for the caller alone, and the store still holds no cache.
    auto own = s->Get3DPoints(false);
    EXPECT_FALSE(s->HasCached3DPoints());
    EXPECT_EQ((*own)[0], (TPoint3D { 0, GU_GLOBE_RADIUS, 0 }));
}

// Points every 10 degrees round a circle of the given angular radius.
std::unique_ptr<TPointStore> Circle(double lon, double lat, double radius)
{
    // The centre as a unit vector in the same 3D frame the store uses.
    const TPoint3D c = GeoTo3D(lon * DEG, lat * DEG, 0);
    TVector3 centre { double(c.X), double(c.Y), double(c.Z) };
    VectorNormalize(centre);
    // Any unit vector square to the centre, and the third axis.
    TVector3 u = VectorCross(centre, std::abs(centre.Y) < 0.9 ? TVector3 { 0, 1, 0 } : TVector3 { 1, 0, 0 });
    VectorNormalize(u);
    const TVector3 w = VectorCross(centre, u);
    auto store = std::make_unique<TPointStore>();
    // Angular radius in radians.
    const long double r = radius * PI_L / 180;
    // 36 steps of pi / 18, that is 10 degrees each.
    for (int k = 0; k < 36; ++k) {
        const long double a = k * PI_L / 18;
        // Each point is cos r along the centre plus sin r along a unit direction in the u-w plane,
        // so it lies exactly r from the centre on the unit sphere.
        const long double along = std::cos(r), across = std::sin(r);
        store->Add(VectorToGeo({ centre.X * along + across * (u.X * std::cos(a) + w.X * std::sin(a)),
            centre.Y * along + across * (u.Y * std::cos(a) + w.Y * std::sin(a)),
            centre.Z * along + across * (u.Z * std::cos(a) + w.Z * std::sin(a)) }));
    }
    return store;
}

TEST(PointStore, CapHoldsEveryPointAndAnEditForgetsIt)
{
    const struct {
        const char* name;
        double lon, lat, radius;
    } cases[] = {
        { "small", 10, 20, 0.01 },
        { "across the antimeridian", 179.5, -40, 3 },
        { "round the pole", 0, 90, 15 },
        { "wide", -60, 10, 70 },
    };
    for (const auto& c : cases) {
        auto s = Circle(c.lon, c.lat, c.radius);
        // The cap is a centre (X, Y, Z) and the cosine of its angular radius.
        const TChainCap cap = s->CachedCap();
        ASSERT_TRUE(cap.Bounded()) << c.name;
        // The fitted radius, converted back to degrees, must match within 0.1% plus 1e-5 degrees;
        // for radius 3 that allows 0.00301.
        EXPECT_NEAR(std::acos(cap.CosRadius) * 180 / PI_L, c.radius, c.radius * 1e-3 + 1e-5) << c.name;
        const auto points = s->Get3DPoints(false);
        for (int i = 0; i < points->Count(); ++i) {
            const TPoint3D& v = (*points)[i];
            // Integer 3D points are not unit length, so the dot product is divided by the norm
            // before it is compared with CosRadius.
            const double norm = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z);
            EXPECT_GE((cap.X * v.X + cap.Y * v.Y + cap.Z * v.Z) / norm, cap.CosRadius) << c.name << " " << i;
        }
    }
    // Half the globe or more, or nothing: no bound.
    EXPECT_FALSE(Circle(0, 0, 90)->CachedCap().Bounded());
    // Three points 120 degrees apart on the equator cannot fit in less than a hemisphere.
    EXPECT_FALSE(Chain({ { 0, 0 }, { 120, 0 }, { -120, 0 } })->CachedCap().Bounded());
    // An empty store has nothing to bound.
    EXPECT_FALSE(TPointStore().CachedCap().Bounded());

    auto s = Chain({ { 0, 0 }, { 1, 0 }, { 1, 1 } });
    const double before = s->CachedCap().CosRadius;
    // Moving one point out to (30, 30) must widen the cap and lower its cosine, which only shows
    // if the edit dropped the cached cap.
    s->SetPoint(2, { 30 * DEG, 30 * DEG, 0 });
    EXPECT_LT(s->CachedCap().CosRadius, before);
}

// MakeMER takes left, bottom, width and height: the one-sided row spans longitude 10 to 30 and
// latitude -5 to 15, giving (10, -5, 20, 20) in DEG units.
TEST(PointStore, MERAcrossTheAntimeridianAndAroundThePole)
{
    const struct {
        const char* name;
        std::unique_ptr<TPointStore> chain;
        TMER expected;
    } rows[] = {
        { "one side", Chain({ { 10, 5 }, { 30, -5 }, { 20, 15 } }),
            MakeMER(10 * DEG, -5 * DEG, 20 * DEG, 20 * DEG) },
        { "170E to 170W", Chain({ { 170, 0 }, { -170, 10 } }), MakeMER(918000000, 0, 108000000, 10 * DEG) },
        { "ring round the north pole", Chain({ { -135, 80 }, { -45, 80 }, { 45, 80 }, { 135, 80 } }),
            MakeMER(-971999999, 80 * DEG, 1943999998, 0) },
        { "one point", Chain({ { 12, 34 } }), MakeMER(12 * DEG, 34 * DEG, 0, 0) },
        { "empty", Chain({}), MakeMER(0, 0, 0, 0) },
    };
    for (const auto& r : rows) {
        // Labels any failure with the row name.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.chain->GetMER(), r.expected);
    }
}

TEST(PointStore, Centroid)
{
    auto square = Chain({ { 10, 10 }, { 20, 10 }, { 20, 20 }, { 10, 20 } });
    const TCentroid c = square->Centroid();
    // The square from 10 to 20 centres on (15, 15) within one unit.
    EXPECT_NEAR(c.point.Long, 15 * DEG, 1);
    EXPECT_NEAR(c.point.Lat, 15 * DEG, 1);
    EXPECT_GT(c.area, 0); // anticlockwise in (long, lat)
    // Two points: truncated midpoint, area 0.
    TPointStore two;
    two.Add({ 1, 1, 0 });
    two.Add({ 4, -4, 0 });
    // The midpoint (2.5, -1.5) is truncated toward zero to (2, -1).
    EXPECT_EQ(two.Centroid().point, (TGeoPoint { 2, -1, 0 }));
    EXPECT_EQ(two.Centroid().area, 0);
    // A ring of zero area (all on one latitude) answers its MER centre.
    auto flat = Chain({ { 10, 5 }, { 20, 5 }, { 30, 5 }, { 10, 5 } });
    // Longitudes 10 to 30 give the MER centre 20, at latitude 5.
    EXPECT_EQ(flat->Centroid().point, (TGeoPoint { 20 * DEG, 5 * DEG, 0 }));
    EXPECT_EQ(flat->Centroid().area, 0);
    // A square across the antimeridian has its centre at 180.
    auto across = Chain({ { 170, 0 }, { -170, 0 }, { -170, 10 }, { 170, 10 } });
    const TGeoPoint a = across->Centroid().point;
    // The result may land on +180 or -180, so only its size is checked.
    EXPECT_NEAR(std::abs(a.Long), 180 * DEG, 2);
    EXPECT_NEAR(a.Lat, 5 * DEG, 2);
}

TEST(PointStore, PointOnPolylineAndInPolygon)
{
    auto line = Chain({ { 0, 0 }, { 10, 0 }, { 10, 10 } });
    // A point 100 units north of the first segment lies within the tolerance of 200 units.
    EXPECT_TRUE(line->PointOnPolyline(5 * DEG, 100, 200));
    // A point 100 units east of the second segment, which runs north along longitude 10.
    EXPECT_TRUE(line->PointOnPolyline(10 * DEG + 100, 5 * DEG, 200));
    // The chain is not closed here.
    EXPECT_FALSE(line->PointOnPolyline(5 * DEG, 5 * DEG, 200));
    // An empty chain matches nothing.
    EXPECT_FALSE(TPointStore().PointOnPolyline(0, 0, 10));

    auto square = Chain({ { -10, -10 }, { 10, -10 }, { 10, 10 }, { -10, 10 } });
    EXPECT_TRUE(square->PointInPolygon(0, 0, 3));
    EXPECT_FALSE(square->PointInPolygon(20 * DEG, 0, 3));
    EXPECT_FALSE(TPointStore().PointInPolygon(0, 0, 3));
    // Side 1 considers only the western points.
    auto west = Chain({ { -20, -10 }, { -5, -10 }, { -5, 10 }, { -20, 10 } });
    EXPECT_TRUE(west->PointInPolygon(-10 * DEG, 0, 1));
    // A point west of the polygon is still outside.
    EXPECT_FALSE(west->PointInPolygon(-30 * DEG, 0, 1));
}

TEST(ChainStore, ReadingAChainCreatesIt)
{
    TChainStore store;
    EXPECT_EQ(store.Count(), 0);
    // Reading index 5 creates chains 0 to 5, all empty, and returns a reference to the last of
    // them.
    TPointStore& fifth = store.Chain(5);
    EXPECT_EQ(store.Count(), 6);
    EXPECT_EQ(fifth.Count(), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.Chain(i).Count(), 0);
    // SetCount shrinks the store to its first two chains.
    store.SetCount(2);
    EXPECT_EQ(store.Count(), 2);
    // A negative index is refused instead of creating chains.
    EXPECT_THROW(store.Chain(-1), std::out_of_range);
}

TEST(ChainStore, StoreHeightReachesEveryChain)
{
    TChainStore store;
    store.Chain(1);
    // The flag reaches both chains that already exist.
    store.SetStoreHeight(true);
    EXPECT_TRUE(store.Chain(0).StoreHeight());
    EXPECT_TRUE(store.Chain(1).StoreHeight());
    EXPECT_TRUE(store.Chain(3).StoreHeight()); // new chains follow the store
}

TEST(ChainStore, AddReplaceDelete)
{
    TChainStore store;
    // AddChain takes ownership of the chain and returns its new index.
    EXPECT_EQ(store.AddChain(Chain({ { 1, 1 } })), 0);
    EXPECT_EQ(store.AddChain(Chain({ { 2, 2 }, { 3, 3 } })), 1);
    store.ReplaceChain(0, Chain({ { 4, 4 }, { 5, 5 }, { 6, 6 } }));
    EXPECT_EQ(store.Chain(0).Count(), 3);
    // Deleting index 0 moves the two-point chain down to index 0; Delete(4) is outside the store
    // and changes nothing.
    store.DeleteChain(0);
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Chain(0).Count(), 2);
    store.DeleteChain(4);
    EXPECT_EQ(store.Count(), 1);
    TChainStore copy;
    // Assign copies the chains, so the copy reports the same points.
    copy.Assign(store);
    EXPECT_EQ(copy.Chain(0).Point(1), store.Chain(0).Point(1));
}

TEST(ChainStore, MERJoinsChainsAndIgnoresLaterEmptyOnes)
{
    TChainStore store;
    // An empty store gives an all-zero MER.
    EXPECT_EQ(store.GetMER(), MakeMER(0, 0, 0, 0));
    store.AddChain(Chain({ { 170, 0 }, { 175, 5 } }));
    store.AddChain(Chain({ { -178, -5 }, { -176, 0 } }));
    store.AddChain(Chain({})); // no points: ignored
    store.AddChain(Chain({ { 0, 60 } })); // one point: an empty MER, ignored too
    // The two chains join across the antimeridian: 170 east to 176 west is 14 degrees wide, and
    // latitudes -5 to 5 give height 10; had the point at (0, 60) counted, the box would have
    // grown.
    EXPECT_EQ(store.GetMER(), MakeMER(170 * DEG, -5 * DEG, 14 * DEG, 10 * DEG));
}

TEST(ChainStore, CentroidWeightsByAreaAndSurvivesZeroArea)
{
    TChainStore store;
    // A store with no chains gives the zero point.
    EXPECT_EQ(store.Centroid(), (TGeoPoint {}));
    store.AddChain(Chain({ { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 } }));
    store.AddChain(Chain({ { 20, 0 }, { 30, 0 }, { 30, 10 }, { 20, 10 } }));
    // Two squares of equal area centred on (5, 5) and (25, 5) weigh evenly, giving (15, 5).
    const TGeoPoint c = store.Centroid();
    EXPECT_NEAR(c.Long, 15 * DEG, 2);
    EXPECT_NEAR(c.Lat, 5 * DEG, 2);
    // Open two-point chains have no area: the MER centre, no division by zero.
    TChainStore lines;
    lines.AddChain(Chain({ { 0, 0 }, { 10, 10 } }));
    lines.AddChain(Chain({ { 20, 0 }, { 30, 4 } }));
    // A total area of zero falls back to the MER centre: longitudes 0 to 30 and latitudes 0 to 10
    // give (15, 5).
    EXPECT_EQ(lines.Centroid(), (TGeoPoint { 15 * DEG, 5 * DEG, 0 }));
}

TEST(DevicePoints, WritesPastTheCapacityGrowTheBuffer)
{
    TDevicePointBuffer buffer;
    EXPECT_EQ(buffer.Capacity(), DEVICE_POINTS_CAPACITY);
    // Writing at capacity + 5 grows the buffer to at least capacity + 6 and keeps the value.
    buffer.Put(DEVICE_POINTS_CAPACITY + 5, { 7, 8 });
    EXPECT_GE(buffer.Capacity(), DEVICE_POINTS_CAPACITY + 6);
    EXPECT_EQ(buffer.Get(DEVICE_POINTS_CAPACITY + 5), (TPoint { 7, 8 }));
    EXPECT_THROW(buffer.Put(-1, {}), std::out_of_range);
    // Reading at the capacity is one past the end, so it throws.
    EXPECT_THROW(buffer.Get(buffer.Capacity()), std::out_of_range);
}
