/*
 * Exercises the spherical, Cartesian, Mercator and screen-turned Cartesian projection models
 * through a fake globe on a 640 x 480 canvas. View sets the model class, axis behaviour,
 * rotations, central meridian, scale and origin in one place. Each test then calls ProjectPoint,
 * ScreenToGeo, ProjectChain, the visibility tests or the painting methods. Results are read from
 * the shared DevicePoints buffer, or from what FakeGlobe recorded. Every call overwrites that
 * buffer, so a test reads it right after the call that filled it. Expected values are hand-worked
 * from the scale, taken from proj reference tables, or produced by the model's own
 * extended-precision loop.
 */
#include "FakeGlobe.h"

#include "geo/CartesianPrj.h"
#include "geo/GXml.h"
#include "geo/PointStore.h"
#include "geo/SphericalPrj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// GlobeUnits per degree; at the default scale of 1e-6 pixels per GlobeUnit a degree is 5.4 pixels.
constexpr int32_t DEG = GU_DEGREE;
// Written into a device slot before a call that should fail, so the test can see the call left the
// slot untouched.
const TPoint SENTINEL { -12345, -54321 };

TGeoPoint Geo(double lon, double lat, int32_t height = 0)
{
    // Longitude comes first, and both angles are rounded to whole GlobeUnits.
    return { Rnd(lon * DEG), Rnd(lat * DEG), height };
}

// A 640 x 480 globe at a given scale, rotations and model.
struct View {
    explicit View(
        const char* model, long double scale = 1e-6L, long double xRotation = 0, long double yRotation = 0)
    {
        TGlobeProjection& p = *globe.projection;
        p.SetProjectionClass(model);
        // With no axis changes, rotations turn the model itself. Tests that want the origin or
        // central meridian moved switch this afterwards.
        p.SetXAxisChanges(TXAxisChanges::xaNoAction);
        p.SetYAxisChanges(TYAxisChanges::yaNoAction);
        p.SetXRotation(xRotation);
        p.SetYRotation(yRotation);
        p.SetCentralMeridian(0);
        p.SetScaleFactor(scale);
        // The canvas centre, so a point projected to the centre of the view lands at 320, 240.
        p.SetOrigin({ 320, 240 });
    }
    TGlobeProjection& projection() { return *globe.projection; }
    TCustomProjectionModel& model() { return globe.projection->ProjectionModel(); }
    // Owns the projection and records the polygons, lines, triangles, textures and redraws that
    // the models paint through it.
    FakeGlobe globe;
};

// Takes every step-th pixel of the canvas that onMap accepts and the model
// puts on the map, turns it into a geographic point and projects that back;
// answers how many pixels came back within one pixel.
template <typename Filter> int CheckScreenToGeoInverts(TCustomProjectionModel& m, int step, Filter onMap)
{
    int checked = 0;
    for (int y = 0; y < 480; y += step)
        for (int x = 0; x < 640; x += step) {
            // Pixels the filter rejects, or that ScreenToGeo finds off the map, are skipped and
            // not counted.
            if (!onMap(x, y) || !m.ScreenToGeo(x, y, 0))
                continue;
            // ScreenToGeo leaves the geographic point in slot 0 with longitude in X and latitude
            // in Y. ProjectPoint then overwrites that slot, so the point is copied first.
            const TPoint geo = DevicePoints().Get(0);
            EXPECT_TRUE(m.ProjectPoint(MakeGeoPoint(geo.X, geo.Y), 0)) << x << "," << y;
            const TPoint back = DevicePoints().Get(0);
            // One pixel of slack, since rounding happens both on the way to geographic units and
            // on the way back.
            if (std::abs(back.X - x) > 1 || std::abs(back.Y - y) > 1) {
                ADD_FAILURE() << x << "," << y << " came back as " << back.X << "," << back.Y;
                // Returns at the first miss with the count so far, so the caller's lower bound
                // normally fails as well.
                return checked;
            }
            ++checked;
        }
    return checked;
}

// A 2 x 2 8-bit bitmap file: surfaces only need a texture that has an image.
std::vector<uint8_t> TinyBitmap()
{
    constexpr size_t offBits = 14 + 40 + 1024;
    std::vector<uint8_t> bmp(offBits + 4, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[10] = static_cast<uint8_t>(offBits & 0xFF);
    bmp[11] = static_cast<uint8_t>(offBits >> 8);
    bmp[14] = 40;
    bmp[18] = 2; // width
    bmp[22] = 2; // height
    bmp[26] = 1;
    bmp[28] = 8; // bits per pixel
    return bmp;
}

std::unique_ptr<TPointStore> Chain(const std::vector<TGeoPoint>& points)
{
    // The store keeps the points in the order given; ProjectChain walks them in that order.
    auto store = std::make_unique<TPointStore>();
    for (const TGeoPoint& p : points)
        store->Add(p);
    return store;
}

} // namespace

// --- Spherical model ---------------------------------------------------------

TEST(SphericalPrj, NearSideFarSideAndRim)
{
    View v("TSphericalPrj");
    TCustomProjectionModel& m = v.model();
    // The globe's radius in pixels at this scale, about 309.4.
    const long double r = 1e-6L * GU_GLOBE_RADIUS;
    EXPECT_TRUE(m.ProjectPoint(Geo(0, 0), 0));
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { 320, 240 }));
    EXPECT_TRUE(m.ProjectPoint(Geo(90, 0), 0));
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { 320 + Rnd(r), 240 }));
    // 180 degrees is the point opposite the view centre. The far-side pass swaps which hemisphere
    // is drawn, so the front centre is then rejected.
    EXPECT_FALSE(m.ProjectPoint(Geo(180, 0), 0));
    v.projection().FarSidePass = true;
    EXPECT_TRUE(m.ProjectPoint(Geo(180, 0), 0));
    EXPECT_FALSE(m.ProjectPoint(Geo(0, 0), 0));
    v.projection().FarSidePass = false;
    // A raised far-side point shows when it sticks out beyond the rim.
    EXPECT_TRUE(m.ProjectPoint(Geo(91, 0, 10000000), 0));
    EXPECT_FALSE(m.ProjectPoint(Geo(91, 0), 0));
    EXPECT_FALSE(m.ProjectPoint(Geo(170, 0, 10000000), 0));
    // North is up.
    m.ProjectPoint(Geo(0, 45), 0);
    // Screen Y grows downward, so a point north of the centre has a smaller Y.
    EXPECT_LT(DevicePoints().Get(0).Y, 240);
}

TEST(SphericalPrj, XRotationIsClampedByTheModel)
{
    View v("TSphericalPrj");
    v.projection().SetXRotation(120);
    // The model holds the X rotation within plus or minus 90 degrees. Z rotation instead wraps
    // into the half-open circle, so 200 becomes -160.
    EXPECT_EQ(v.projection().XRotation(), 90);
    v.projection().SetXRotation(-100);
    EXPECT_EQ(v.projection().XRotation(), -90);
    v.projection().SetZRotation(200);
    EXPECT_EQ(v.projection().ZRotation(), -160);
}

TEST(SphericalPrj, MatchesTheOrthographicReference)
{
    // proj +proj=ortho +lat_0=23.5 +lon_0=30 +R=309397230, in GlobeUnits.
    const struct {
        double lon, lat, x, y;
    } rows[] = {
        { 30, 23.5, 0, 0 },
        { 0, 0, -154698615.0000, -106843162.6123 },
        { 45, 60, 40038947.8130, 186138419.6116 },
        { -20, 10, -233411283.4779, -28826914.5149 },
        { 80, 40, 181561747.5823, 121633105.8893 },
        { 30, -50, 0, -296656170.0376 },
        { -30, -20, -251786748.3899, -155009186.9762 },
        { 170, 80, 34534577.5626, 295836460.2431 },
    };
    // An X rotation of 23.5 and a Y rotation of 30 put latitude 23.5, longitude 30 at the view
    // centre, matching lat_0 and lon_0 of the reference.
    View v("TSphericalPrj", 1e-6L, 23.5L, 30);
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.lon << ", " << r.lat);
        ASSERT_TRUE(v.model().ProjectPoint(Geo(r.lon, r.lat), 0));
        const TPoint p = DevicePoints().Get(0);
        // Reference units are scaled by 1e-6, and Y is negated for the screen. Half a pixel allows
        // for rounding to whole pixels.
        EXPECT_NEAR(p.X, 320 + r.x * 1e-6, 0.5 + 1e-6);
        EXPECT_NEAR(p.Y, 240 - r.y * 1e-6, 0.5 + 1e-6);
    }
    // Beyond the horizon (angular distance over 90 degrees): not visible.
    EXPECT_FALSE(v.model().ProjectPoint(Geo(-150, -23.5), 0));
}

TEST(SphericalPrj, ScreenToGeoInvertsProjectPoint)
{
    View v("TSphericalPrj", 1e-6L, 23.5L, 30);
    // Step 7 samples 92 x 69 = 6,348 pixels. The globe's radius of about 309 pixels leaves the
    // canvas corners off it, so more than 3,000 checked means most of the disc was covered.
    EXPECT_GT(CheckScreenToGeoInverts(v.model(), 7, [](int, int) { return true; }), 3000);
}

TEST(SphericalPrj, ScreenToGeoAtAndBeyondTheRim)
{
    // ScreenToGeo is not limited to the canvas, so the rim can be probed far outside it.
    View v("TSphericalPrj", 0.5L); // radius 154,698,615 pixels exactly
    TCustomProjectionModel& m = v.model();
    const int32_t r = GU_GLOBE_RADIUS / 2;
    DevicePoints().Put(0, SENTINEL);
    // One pixel beyond the rim is off the globe and leaves slot 0 untouched. Exactly on the rim
    // gives 90 degrees east on the equator.
    EXPECT_FALSE(m.ScreenToGeo(320 + r + 1, 240, 0));
    EXPECT_EQ(DevicePoints().Get(0), SENTINEL);
    EXPECT_TRUE(m.ScreenToGeo(320 + r, 240, 0));
    EXPECT_NEAR(DevicePoints().Get(0).X, 90 * DEG, 1);
    EXPECT_EQ(DevicePoints().Get(0).Y, 0);
}

TEST(SphericalPrj, OpenChainsKeepTheFrontClosedChainsUseTheRim)
{
    View v("TSphericalPrj");
    auto chain = Chain({ Geo(0, 0), Geo(60, 0), Geo(120, 30), Geo(150, -30) });
    // 0 and 60 degrees are on the front, 120 and 150 behind. An open chain keeps only the two
    // front points. A closed chain replaces the hidden ones by points on the rim, giving 4.
    EXPECT_EQ(v.model().ProjectChain(*chain, 0, false), 2);
    EXPECT_EQ(v.model().ProjectChain(*chain, 0, true), 4);
    const long double r = 1e-6L * GU_GLOBE_RADIUS;
    for (int i = 2; i < 4; ++i) {
        const TPoint p = DevicePoints().Get(i);
        EXPECT_NEAR(std::hypot(p.X - 320.0, p.Y - 240.0), static_cast<double>(r), 1.0);
    }
    // The start index is honoured.
    EXPECT_EQ(v.model().ProjectChain(*chain, 10, false), 12);
}

TEST(SphericalPrj, ProjectChainDropsNearDuplicatesAndCachesByOption)
{
    View v("TSphericalPrj");
    // 0.0001 degrees is 540 GU, far below a pixel at this scale, so the two middle points are
    // dropped and 2 remain.
    auto chain = Chain({ Geo(0, 0), Geo(0.0001, 0), Geo(0.0002, 0), Geo(10, 0) });
    EXPECT_EQ(v.model().ProjectChain(*chain, 0, false), 2);
    EXPECT_TRUE(chain->HasCached3DPoints());
    v.globe.options = {};
    // Emptying the options turns the 3-D point cache off, and the next projection discards what
    // the store held.
    v.model().ProjectChain(*chain, 0, false);
    EXPECT_FALSE(chain->HasCached3DPoints());
}

std::vector<TPoint> DevicePointsUpTo(int count)
{
    // Copies the first count device points so that two projections can be compared after the
    // buffer is reused.
    return { DevicePoints().Data(), DevicePoints().Data() + count };
}

TEST(SphericalPrj, PointsOnTheHorizonAreLeftToTheExtendedLoop)
{
    // Unturned, the meridians at 90 degrees lie on the horizon: their depth
    // is zero within the double error, and only the extended loop knows the
    // side.
    View v("TSphericalPrj");
    // The cast reaches the double and extended loops directly instead of only the combined
    // ProjectChain.
    auto& model = dynamic_cast<TSphericalPrj&>(v.model());
    auto chain = Chain({ Geo(90, 0), Geo(90, 30), Geo(-90, 60), Geo(-90, -45) });
    const auto points = chain->Get3DPoints(false);
    for (const bool closed : { false, true }) {
        // The double loop answers -1 when it cannot decide a point's side, as for these points of
        // zero depth. ProjectChain must then give exactly the extended loop's output.
        EXPECT_EQ(model.ProjectChainInDouble(*points, 0, closed), -1) << closed;
        const int extended = model.ProjectChainExtended(*points, 0, closed);
        const std::vector<TPoint> expected = DevicePointsUpTo(extended);
        EXPECT_EQ(DevicePointsUpTo(model.ProjectChain(*chain, 0, closed)), expected) << closed;
    }
}

// Rings of 64 points round circles of a few sizes all over the globe.
std::vector<std::unique_ptr<TPointStore>> RingsAllOver()
{
    // 4 radii x 7 latitudes x 18 longitudes makes 504 rings. The longitude offset is divided by
    // the cosine of the latitude so each ring is round on the ground rather than in degrees.
    std::vector<std::unique_ptr<TPointStore>> rings;
    for (const double radius : { 0.002, 0.05, 2.0, 25.0 })
        for (int lat = -75; lat <= 75; lat += 25)
            for (int lon = -180; lon < 180; lon += 20) {
                std::vector<TGeoPoint> points;
                for (int k = 0; k < 64; ++k) {
                    const double a = k * 2 * PI_L / 64;
                    points.push_back(Geo(
                        lon + radius * std::cos(a) / std::cos(lat * PI_L / 180), lat + radius * std::sin(a)));
                }
                rings.push_back(Chain(points));
            }
    return rings;
}

// The cap test leaves a chain out only where nothing of it would be drawn:
// all its points on the side not drawn, all beyond one edge of the view, or
// a closed chain that projects to a single point.
TEST(SphericalPrj, ChainsLeftOutByTheirCapWouldDrawNothing)
{
    const auto rings = RingsAllOver();
    int behind = 0, offView = 0, underAPixel = 0, shown = 0;
    for (const long double scale : { 1e-6L, 2e-5L, 3e-4L })
        for (const bool farSide : { false, true })
            for (const bool closed : { false, true })
                for (const bool atTheRim : { false, true }) {
                    View v("TSphericalPrj", scale, -35, 40);
                    v.projection().FarSidePass = farSide;
                    // The top of the rim across the middle of the view.
                    if (atTheRim)
                        v.projection().SetOrigin({ 320, 240 + Rnd(scale * GU_GLOBE_RADIUS) });
                    for (const auto& ring : rings) {
                        // Rings the cap test keeps are only counted. The rest are projected to
                        // confirm that nothing of them would be drawn.
                        if (v.model().ChainMayShow(*ring, closed, 1)) {
                            ++shown;
                            continue;
                        }
                        bool allBehind = true;
                        for (int k = 0; k < ring->Count(); ++k)
                            allBehind = allBehind && !v.model().ProjectPoint(ring->Point(k), 0);
                        const int n = v.model().ProjectChain(*ring, 0, closed);
                        int left = 0, right = 0, above = 0, below = 0;
                        for (const TPoint& p : DevicePointsUpTo(n)) {
                            // The limits leave one pixel of margin round the 640 x 480 canvas
                            // before a point counts as beyond an edge.
                            left += p.X < -1 ? 1 : 0;
                            right += p.X > 641 ? 1 : 0;
                            above += p.Y < -1 ? 1 : 0;
                            below += p.Y > 481 ? 1 : 0;
                        }
                        const bool beyondAnEdge = left == n || right == n || above == n || below == n;
                        behind += allBehind ? 1 : 0;
                        offView += !allBehind && beyondAnEdge ? 1 : 0;
                        underAPixel += !allBehind && !beyondAnEdge && n <= 1 ? 1 : 0;
                        EXPECT_TRUE(allBehind || beyondAnEdge || (closed && n <= 1))
                            << "scale " << double(scale) << " far side " << farSide << " closed " << closed
                            << " first point " << ring->Point(0).Long << "," << ring->Point(0).Lat;
                    }
                }
    // Each way of leaving a chain out, and keeping one, must occur at least once, so the sweep
    // really covers every case.
    EXPECT_GT(behind, 0);
    EXPECT_GT(offView, 0);
    EXPECT_GT(underAPixel, 0);
    EXPECT_GT(shown, 0);
}

// A kept subset of a long arc across the horizon: the same device points
// whether the 3-D points are cached or made for the points drawn only, and
// without the cache the store keeps none.
TEST(SphericalPrj, ProjectChainDetailWithAndWithoutThe3DPointCache)
{
    View v("TSphericalPrj", 1e-6L, -20, 30);
    std::vector<TGeoPoint> points;
    for (int k = 0; k <= 400; ++k)
        points.push_back(Geo(-60 + k * 0.5, 10 + 20 * std::sin(k / 40.0)));
    auto chain = Chain(points);
    std::vector<int32_t> kept;
    for (int32_t k = 0; k <= 400; k += 7)
        kept.push_back(k);
    // The last multiple of 7 is 399; replacing it makes the subset end on the chain's final point.
    kept.back() = 400;
    for (const bool closed : { false, true }) {
        // With caching on, ProjectChainDetail fills the store's 3-D cache. With caching off and
        // the cache discarded, the same subset must give the same device points without storing
        // any.
        v.globe.options = { TGlobeOption::goCache3DPoints };
        const std::vector<TPoint> cached
            = DevicePointsUpTo(v.model().ProjectChainDetail(*chain, kept, 0, closed));
        EXPECT_TRUE(chain->HasCached3DPoints());
        v.globe.options = {};
        chain->DiscardCache();
        EXPECT_EQ(DevicePointsUpTo(v.model().ProjectChainDetail(*chain, kept, 0, closed)), cached) << closed;
        EXPECT_FALSE(chain->HasCached3DPoints());
        EXPECT_GT(cached.size(), 10u);
    }
}

TEST(SphericalPrj, WorldExtentIsTheGlobeSquare)
{
    View v("TSphericalPrj");
    EXPECT_EQ(v.projection().WorldExtent(),
        (TRect { -GU_GLOBE_RADIUS, -GU_GLOBE_RADIUS, GU_GLOBE_RADIUS, GU_GLOBE_RADIUS }));
}

TEST(SphericalPrj, SurfaceIsTheRimWithoutTexture)
{
    View v("TSphericalPrj");
    v.model().PaintSurface();
    ASSERT_EQ(v.globe.polygons.size(), 1u);
    const auto& rim = v.globe.polygons[0];
    ASSERT_EQ(rim.size(), 90u);
    // The rim's first point is due east of the centre, one globe radius away.
    EXPECT_EQ(rim[0], (TPoint { 320 + Rnd(1e-6L * GU_GLOBE_RADIUS), 240 }));
    EXPECT_EQ(v.globe.lastState, TGlobeObjectStateSet { TGlobeObjectState::osClosed } + ALL_CLIP_STATES);
}

TEST(SphericalPrj, SurfaceTextureIsAMeshOfVisibleTriangles)
{
    // Half the default scale keeps the whole globe, about 155 pixels in radius, on the canvas.
    View v("TSphericalPrj", 5e-7L, 0, 0);
    v.globe.texture.LoadFromBytes(TinyBitmap());
    v.model().PaintSurface();
    EXPECT_TRUE(v.globe.polygons.empty());
    // Depth 4 at this scale: at most 8 faces of 256 triangles, and those
    // behind the globe are dropped.
    EXPECT_GT(v.globe.triangles.size(), 0u);
    EXPECT_LT(v.globe.triangles.size(), 8u * 256u);
    for (const auto& t : v.globe.triangles)
        for (const TGeoPoint& c : t) {
            // Triangle corners keep longitudes in the range from one GU below minus 180 degrees up
            // to just under 180.
            EXPECT_LT(c.Long, GU_180_DEGREE);
            EXPECT_GE(c.Long, -GU_180_DEGREE - 1);
        }
}

// --- Flat models -------------------------------------------------------------

TEST(CartesianPrj, ProjectsLinearlyAroundTheCentralMeridian)
{
    View v("TCartesianPrj");
    TCustomProjectionModel& m = v.model();
    EXPECT_TRUE(m.ProjectPoint(Geo(10, 20), 0));
    // 10 degrees east is 54 pixels right, and 20 degrees north 108 pixels up.
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { 320 + 54, 240 - 108 }));
    v.projection().SetCentralMeridian(170);
    // Longitudes are taken relative to the central meridian and wrapped, so -170 lies 20 degrees
    // east of 170 and 108 pixels right.
    m.ProjectPoint(Geo(-170, 0), 0); // 20 degrees east of the central meridian
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { 320 + 108, 240 }));
    EXPECT_TRUE(m.ProjectPoint({ GU_180_DEGREE, GU_90_DEGREE, 0 }, 0)); // edges included
    // Exactly 180, 90 is on the map; one GU past the pole is rejected.
    EXPECT_FALSE(m.ProjectPoint({ 0, GU_90_DEGREE + 1, 0 }, 0));
}

TEST(CartesianPrj, ScreenToGeoIsTheInverseOverTheWholeMap)
{
    // The map is drawn within 180 degrees of the central meridian; screen
    // points beyond it wrap to the other side of the world and are skipped.
    const long double scale = 480.0L / GU_360_DEGREE * 1.2L;
    for (const char* model : { "TCartesianPrj", "TMercatorPrj", "TTestCartesianPrj" }) {
        SCOPED_TRACE(model);
        View v(model, scale);
        const bool turned = std::string(model) == "TTestCartesianPrj";
        v.projection().SetZRotation(30);
        const long double s = v.projection().ScaleFactor();
        auto onDrawnMap = [&](int x, int y) {
            const long double d = (x - 320) / s, l = -(y - 240) / s;
            // For the turned model the pixel offset is rotated back by 30 degrees to get the
            // distance along the map's own east axis.
            const long double e = turned ? std::cos(PI_L / 6) * d + std::sin(PI_L / 6) * l : d;
            // 2 / s GlobeUnits is two pixels, a margin that keeps rounding at the 180-degree seam
            // from wrapping a pixel to the far side.
            return std::fabs(e) < GU_180_DEGREE - 2 / s;
        };
        // Step 5 samples 128 x 96 pixels; more than 4,000 within the drawn map must come back.
        EXPECT_GT(CheckScreenToGeoInverts(v.model(), 5, onDrawnMap), 4000);
    }
}

TEST(CartesianPrj, ScreenToGeoOffTheMap)
{
    View v("TCartesianPrj");
    DevicePoints().Put(0, SENTINEL);
    // 500 pixels up is about 92.6 degrees north.
    EXPECT_FALSE(v.model().ScreenToGeo(320, 240 - 500, 0)); // beyond 90 N
    EXPECT_EQ(DevicePoints().Get(0), SENTINEL);
    // 1,000,000 pixels is about 185,185 degrees, too far for a single 360-degree correction.
    EXPECT_FALSE(v.model().ScreenToGeo(320 + 1000000, 240, 0)); // beyond 180 after one correction
    EXPECT_TRUE(v.model().ScreenToGeo(320 + 1000, 240, 0));
    // 1,000 pixels is 1,000,000,000 GU, about 185.2 degrees, which wraps once into range.
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { NormalizeLong(1000000000), 0 }));
}

TEST(CartesianPrj, YRotationMovesTheCentralMeridianOrTheOrigin)
{
    View v("TCartesianPrj");
    TGlobeProjection& p = v.projection();
    p.SetYAxisChanges(TYAxisChanges::yaCentralMeridian);
    p.SetCentralMeridian(170);
    p.SetYRotation(30);
    // With yaCentralMeridian the rotation is added to the meridian, 170 + 30 = 200, which wraps to
    // -160, and the origin stays.
    EXPECT_EQ(p.CentralMeridian(), -160);
    EXPECT_EQ(p.XOrigin(), 320);

    View w("TCartesianPrj");
    TGlobeProjection& q = w.projection();
    q.SetYAxisChanges(TYAxisChanges::yaXOrigin);
    q.SetYRotation(30);
    // With yaXOrigin the origin moves instead: 30 degrees x 5.4 = 162 pixels.
    EXPECT_EQ(q.XOrigin(), 320 - 162);
    EXPECT_EQ(q.CentralMeridian(), 0);
}

TEST(CartesianPrj, XRotationMovesTheOriginOrTheCentralParallel)
{
    View v("TCartesianPrj");
    TGlobeProjection& p = v.projection();
    p.SetXAxisChanges(TXAxisChanges::xaYOrigin);
    p.SetXRotation(10);
    // 10 degrees x 5.4 = 54 pixels.
    EXPECT_EQ(p.YOrigin(), 240 + 54);

    View w("TCartesianPrj");
    TGlobeProjection& q = w.projection();
    q.SetXAxisChanges(TXAxisChanges::xaCentralParallel);
    q.SetCentralParallel(5);
    q.SetXRotation(10);
    // The central parallel moves from 5 to 15 and the origin is left alone.
    EXPECT_EQ(q.CentralParallel(), 15);
    EXPECT_EQ(q.YOrigin(), 240);
}

TEST(CartesianPrj, ProjectChainDropsPointsWithinAPixel)
{
    View v("TCartesianPrj");
    auto chain = Chain({ Geo(0, 0), Geo(0.1, 0.1), Geo(1, 0), Geo(1.1, 0), Geo(2, 0) });
    // Writing starts at slot 3 and the result is the index after the last slot, so three points
    // were kept. 0.1 degrees lands one pixel from the first point and 1.1 degrees one pixel from
    // 325, and both are dropped. 2 degrees lands at 331.
    EXPECT_EQ(v.model().ProjectChain(*chain, 3, false), 6);
    EXPECT_EQ(DevicePoints().Get(3), (TPoint { 320, 240 }));
    EXPECT_EQ(DevicePoints().Get(4), (TPoint { 325, 240 }));
}

TEST(CartesianPrj, ProjectionsOnAHalfRoundAsTheExtendedArithmetic)
{
    // 1/1024 of a pixel a GlobeUnit: every 512 units the projection is a
    // whole or half pixel exactly, so the double loop meets every tie and
    // every sub-pixel boundary; the point by point loop rounds in extended
    // arithmetic.
    for (const char* model : { "TCartesianPrj", "TMercatorPrj" }) {
        View v(model, 1.0L / 1024);
        std::vector<TGeoPoint> points;
        for (int k = 0; k < 40; ++k)
            points.push_back({ 512 * (k * k % 23) - 5000, 512 * (k % 7) - 1536, 0 });
        auto chain = Chain(points);
        const std::vector<TPoint> expected = DevicePointsUpTo(
            dynamic_cast<TProjectionModel&>(v.model()).TProjectionModel::ProjectChain(*chain, 0, false));
        EXPECT_EQ(DevicePointsUpTo(v.model().ProjectChain(*chain, 0, false)), expected) << model;
    }
}

TEST(MercatorPrj, OrdinatesMatchTheReference)
{
    // proj +proj=merc +R=309397209.37064453276 (GU_PER_RADIAN), in GlobeUnits.
    // Next to the pole the reference itself is only good to some tens of
    // GlobeUnits (a double latitude there moves y by 1e17 GU per radian).
    const struct {
        int32_t lat;
        double y, tolerance;
    } rows[] = {
        { 0, 0, 0.01 },
        { 10 * DEG, 54276262.1458, 0.01 },
        { 45 * DEG, 272694528.2368, 0.01 },
        { -60 * DEG, -407463098.1672, 0.01 },
        { 80 * DEG, 753767730.3599, 0.01 },
        { 85 * DEG, 968815893.6559, 0.01 },
        { -459275940, -971998198.4887, 0.01 }, // -85.0511
        { GU_90_DEGREE, 6263215460.9949, 100 }, // held at 89.99999981 degrees
        { -GU_90_DEGREE, -6263215460.9949, 100 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.lat);
        // MercatorY gives the reference ordinate within each row's tolerance, including at the
        // clamped poles.
        EXPECT_NEAR(static_cast<double>(MercatorY(r.lat)), r.y, r.tolerance);
    }
    View v("TMercatorPrj");
    const struct {
        double lon, lat, x, y;
    } points[] = {
        { 10, 10, 54000000.0, 54276262.1458 },
        { -45, 45, -243000000.0, 272694528.2368 },
        { 120, -60, 648000000.0, -407463098.1672 },
    };
    for (const auto& r : points) {
        ASSERT_TRUE(v.model().ProjectPoint(Geo(r.lon, r.lat), 0));
        EXPECT_EQ(DevicePoints().Get(0), (TPoint { 320 + Rnd(r.x * 1e-6L), 240 - Rnd(r.y * 1e-6L) }));
    }
}

TEST(MercatorPrj, PolesStayOnTheMap)
{
    View v("TMercatorPrj", 5e-7L);
    TCustomProjectionModel& m = v.model();
    EXPECT_TRUE(m.ProjectPoint({ 0, GU_90_DEGREE, 0 }, 0));
    // At the pole the ordinate is that of 485,999,999 GU, one unit short of 90 degrees, which
    // keeps it finite.
    EXPECT_EQ(DevicePoints().Get(0).Y, 240 - Rnd(MercatorY(485999999) * 5e-7L));
    // Far above the map the latitude approaches 90 degrees and stays on it.
    ASSERT_TRUE(m.ScreenToGeo(320, -2000000, 0));
    EXPECT_GT(DevicePoints().Get(0).Y, 89 * DEG);
    EXPECT_LE(DevicePoints().Get(0).Y, GU_90_DEGREE);
}

TEST(TestCartesianPrj, TurnsInTheScreenPlane)
{
    View v("TTestCartesianPrj");
    v.projection().SetZRotation(90);
    ASSERT_TRUE(v.model().ProjectPoint(Geo(10, 0), 0));
    // A 90-degree turn puts 10 degrees east 54 pixels straight up, and ScreenToGeo turns that
    // pixel back to 10 degrees east.
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { 320, 240 - 54 }));
    ASSERT_TRUE(v.model().ScreenToGeo(320, 240 - 54, 0));
    EXPECT_EQ(DevicePoints().Get(0), (TPoint { 10 * DEG, 0 }));
}

// --- Shared operations ---------------------------------------------------------

TEST(ProjectionModel, ClipCode)
{
    View v("TCartesianPrj");
    const struct {
        std::vector<TPoint> points;
        bool visible;
        int code;
    } rows[] = {
        { { { 10, 10 }, { 20, 20 } }, true, 0 },
        { { { -10, -10 }, { 700, 500 } }, true, (1 | 4) * 16 + (2 | 8) },
        { { { -50, 10 }, { -10, 20 } }, false, 1 * 16 + 1 }, // left of the canvas
        { { { 10, 490 }, { 20, 600 } }, false, 8 * 16 + 8 }, // below
        { { { 700, 10 }, { 800, 20 } }, false, 2 * 16 + 2 }, // right
        { { { 5, 5 } }, false, 0 }, // one point
    };
    for (const auto& r : rows) {
        for (size_t i = 0; i < r.points.size(); ++i)
            DevicePoints().Put(static_cast<int>(i), r.points[i]);
        const TClipCode c = v.model().ClipCode(static_cast<int>(r.points.size()));
        EXPECT_EQ(c.visible, r.visible);
        EXPECT_EQ(c.code, r.code);
    }
}

TEST(ProjectionModel, MERVisibility)
{
    using S = TGlobeObjectState;
    View v("TCartesianPrj", 1e-6L);
    TCustomProjectionModel& m = v.model();
    TGlobeObjectStateSet state { S::osFace, S::osClipLeft, S::osNew };
    // Full width: visible, flags cleared, nothing set.
    EXPECT_TRUE(m.MERVisibility(MakeMER(-GU_180_DEGREE, 0, GU_360_DEGREE, DEG), state));
    EXPECT_EQ(state, TGlobeObjectStateSet { S::osNew });
    // Wholly inside the window.
    EXPECT_TRUE(m.MERVisibility(MakeMER(0, 0, 10 * DEG, 10 * DEG), state));
    EXPECT_EQ(state, (TGlobeObjectStateSet { S::osNew, S::osFace }));
    // Reaching past the top and right edges.
    EXPECT_TRUE(m.MERVisibility(MakeMER(50 * DEG, 30 * DEG, 20 * DEG, 20 * DEG), state));
    EXPECT_TRUE(state.contains(S::osClipTop));
    EXPECT_TRUE(state.contains(S::osClipRight));
    EXPECT_FALSE(state.contains(S::osClipLeft));
    // Out of the window.
    EXPECT_FALSE(m.MERVisibility(MakeMER(100 * DEG, 0, 10 * DEG, 10 * DEG), state));
    // Across 180 with the central meridian at 120 W: the part east of 180 is
    // off the left edge, the part west of it shows.
    v.projection().SetCentralMeridian(-120);
    EXPECT_TRUE(m.MERVisibility(MakeMER(175 * DEG, 0, 10 * DEG, 5 * DEG), state));
    EXPECT_TRUE(state.contains(S::osClipLeft));
    // From 175 to 179 degrees lies 61 to 65 degrees west of a meridian at 120 W, beyond the
    // 59-degree half width.
    EXPECT_FALSE(m.MERVisibility(MakeMER(175 * DEG, 0, 4 * DEG, 5 * DEG), state));
    v.projection().SetCentralMeridian(0);
    // A MER under 15 degrees is tested by its corners only.
    for (int i = 0; i < 8; ++i)
        DevicePoints().Put(i, SENTINEL);
    m.MERVisibility(MakeMER(0, 0, 10 * DEG, 10 * DEG), state);
    EXPECT_EQ(DevicePoints().Get(4), SENTINEL);
    m.MERVisibility(MakeMER(0, 0, 40 * DEG, 10 * DEG), state);
    EXPECT_NE(DevicePoints().Get(4), SENTINEL);
}

TEST(ProjectionModel, MERVisibilityOnTheGlobe)
{
    using S = TGlobeObjectState;
    View v("TSphericalPrj");
    TCustomProjectionModel& m = v.model();
    TGlobeObjectStateSet state;
    EXPECT_FALSE(m.MERVisibility(MakeMER(150 * DEG, -10 * DEG, 20 * DEG, 20 * DEG), state)); // behind
    // 60 to 120 degrees east crosses the horizon at 90, so the MER is both front and back facing.
    EXPECT_TRUE(m.MERVisibility(MakeMER(60 * DEG, -10 * DEG, 60 * DEG, 20 * DEG), state)); // over the horizon
    EXPECT_TRUE(state.contains(S::osFace));
    EXPECT_TRUE(state.contains(S::osBackFace));
    EXPECT_TRUE(m.MERVisibility(MakeMER(-10 * DEG, -10 * DEG, 20 * DEG, 20 * DEG), state));
    EXPECT_TRUE(state.contains(S::osFace));
    EXPECT_FALSE(state.contains(S::osBackFace));
    v.projection().FarSidePass = true;
    EXPECT_TRUE(m.MERVisibility(MakeMER(150 * DEG, -10 * DEG, 20 * DEG, 20 * DEG), state));
    // In the far-side pass the front and back flags swap meaning.
    EXPECT_TRUE(state.contains(S::osBackFace)); // exchanged in the far-side pass
    EXPECT_FALSE(state.contains(S::osFace));
}

TEST(ProjectionModel, FlatSurfaceWalksTheWorldWithoutRedrawing)
{
    View v("TCartesianPrj", 5e-7L);
    v.projection().SetCentralMeridian(40);
    // The surface is painted at each repeat of the world, yet the redraw count and the central
    // meridian must be as they were before.
    const int redraws = v.globe.redraws;
    v.model().PaintSurface();
    EXPECT_EQ(v.globe.redraws, redraws);
    EXPECT_EQ(v.projection().CentralMeridian(), 40);
    ASSERT_EQ(v.globe.polygons.size(), 1u);
    const auto& surface = v.globe.polygons[0];
    ASSERT_EQ(surface.size(), 108u);
    // The half width is 972,000,000 x 5e-7 = 486 pixels and the half height 243, so the first
    // corner is at (-166, 483).
    const int32_t halfWidth = Rnd(GU_180_DEGREE * 5e-7L), halfHeight = Rnd(GU_90_DEGREE * 5e-7L);
    EXPECT_EQ(surface[0], (TPoint { 320 - halfWidth, 240 + halfHeight }));
    EXPECT_EQ(surface[36].Y, 240 + halfHeight);
    EXPECT_EQ(surface[54].Y, 240 - halfHeight);
    EXPECT_EQ(v.globe.lastState, TGlobeObjectStateSet { TGlobeObjectState::osClosed } + ALL_CLIP_STATES);
}

TEST(ProjectionModel, FlatSurfaceDrawsTheTextureWhenLoaded)
{
    View v("TCartesianPrj");
    v.globe.texture.LoadFromBytes(TinyBitmap());
    v.model().PaintSurface();
    // With a texture loaded, the image is drawn once and no outline polygon is made.
    EXPECT_EQ(v.globe.textures, 1);
    EXPECT_TRUE(v.globe.polygons.empty());
}

TEST(ProjectionModel, Graticule)
{
    View v("TSphericalPrj");
    v.model().PaintGraticule();
    // The fake globe's steps yield 24 meridians and 24 parallel half-lines: the equator four
    // times, then 15 to 75 degrees north and south in pairs.
    ASSERT_EQ(v.globe.lines.size(), 24u + 24u);
    const FakeGlobe::Line& first = v.globe.lines[0];
    // Meridians stop at 480,600,000 GU, which is 89 degrees, short of the poles.
    EXPECT_EQ(first.from, (TGeoPoint { -GU_180_DEGREE, -480600000, 0 }));
    EXPECT_EQ(first.to, (TGeoPoint { -GU_180_DEGREE, 480600000, 0 }));
    EXPECT_EQ(first.steps, 36);
    const FakeGlobe::Line& equator = v.globe.lines[24];
    // Parallels start one GU short of 180 degrees so the seam is not crossed.
    EXPECT_EQ(equator.from, (TGeoPoint { 971999999, 0, 0 }));
    EXPECT_EQ(equator.to, (TGeoPoint { 0, 0, 0 }));
    EXPECT_EQ(equator.steps, 72);
    EXPECT_EQ(v.globe.lines[27].to, (TGeoPoint { -971999999, 0, 0 })); // the equator twice
    EXPECT_EQ(v.globe.lines[28].from.Lat, 15 * DEG);
    EXPECT_EQ(v.globe.lines[30].from.Lat, -15 * DEG);
    v.globe.lines.clear();
    // With both steps zero nothing is drawn, rather than looping forever.
    v.globe.longStep = 0;
    v.globe.latStep = 0;
    v.model().PaintGraticule();
    EXPECT_TRUE(v.globe.lines.empty());
}

TEST(ProjectionModel, LongChainsNeverOverrunTheBuffer)
{
    auto chain = std::make_unique<TPointStore>();
    const int n = 200000;
    for (int i = 0; i < n; ++i)
        chain->Add(
            { static_cast<int32_t>(i * 4000 - 400000000), static_cast<int32_t>((i % 1000) * 300000), 0 });
    for (const char* model : { "TSphericalPrj", "TCartesianPrj", "TMercatorPrj" }) {
        SCOPED_TRACE(model);
        // At 3 pixels per GU each 4,000 GU step is 12,000 pixels, so no point is dropped as a
        // near-duplicate.
        View v(model, 3); // every point lands more than a pixel from the last
        const int count = v.model().ProjectChain(*chain, 0, true);
        // 200,000 kept points exceed the buffer's initial capacity, so the buffer must have grown
        // to hold them all.
        EXPECT_GT(count, DEVICE_POINTS_CAPACITY);
        EXPECT_GE(DevicePoints().Capacity(), count);
    }
}

TEST(ProjectionModel, ModelElementNamesItsClass)
{
    View v("TMercatorPrj");
    const auto element = v.model().SaveEnvironment();
    // The saved element records the model's class name, and a clone made for the same projection
    // has that class too.
    EXPECT_EQ(element->StringAttr("Class"), "TMercatorPrj");
    auto clone = v.model().Clone(v.projection());
    EXPECT_EQ(clone->ClassName(), "TMercatorPrj");
}
