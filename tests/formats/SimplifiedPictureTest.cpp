// Objects are drawn from simplified versions of their chains where the scale
// allows: the pictures of real layers, from the whole globe down to
// 1:100,000 over Rio de Janeiro, differ from those of the whole chains only
// next to an edge, and not at all where the whole chains are drawn.
#include "FileReaderFixture.h"
#include "FormatTestFiles.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeSHPReader.h"
#include "geo/ChainDetail.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeUnits.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeObjectSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr long double RIO_LONG = -43.2L, RIO_LAT = -22.9L;
// 1:1,000,000 and 1:100,000 at 96 pixels an inch.
constexpr long double ONE_TO_1M = 1 / 12850.0L, ONE_TO_100K = 1 / 1285.0L;

struct TView {
    const char* model;
    long double scale;
    // The globe moved down so that the top of its rim crosses the view.
    bool rimInView = false;
};

const TView VIEWS[] = {
    { "TSphericalPrj", 1.2e-6L }, // the whole globe on 768 pixels
    { "TSphericalPrj", 4.8e-6L },
    { "TSphericalPrj", 1.92e-5L },
    { "TSphericalPrj", ONE_TO_1M },
    { "TSphericalPrj", ONE_TO_100K },
    { "TSphericalPrj", 4.8e-6L, true },
    { "TSphericalPrj", 1.92e-5L, true },
    { "TCartesianPrj", 5.27e-7L }, // the world on 1,024 pixels
    { "TCartesianPrj", 2.1e-6L },
    { "TCartesianPrj", 8.4e-6L },
    { "TCartesianPrj", ONE_TO_1M },
    { "TCartesianPrj", ONE_TO_100K },
};

class SimplifiedPictureTest : public FileReaderFixture<TGlobeSHPReader> {
protected:
    SimplifiedPictureTest() { globe.metaDataLocation = TSaveMetaDataLocation::smdDiscard; }

    void SetView(const TView& view)
    {
        globe.canvas->SetImageSize(1024, 768, 96);
        TGlobeProjection& p = *globe.projection;
        p.SetProjectionClass(view.model);
        p.SetXAxisChanges(TXAxisChanges::xaNoAction);
        p.SetYAxisChanges(TYAxisChanges::yaNoAction);
        p.SetScaleFactor(view.scale);
        if (std::string(view.model) == "TSphericalPrj") {
            p.SetXRotation(RIO_LAT);
            p.SetYRotation(RIO_LONG);
            p.SetOrigin({ 512, 384 + (view.rimInView ? Rnd(view.scale * GU_GLOBE_RADIUS) : 0) });
        } else {
            p.SetCentralMeridian(RIO_LONG);
            p.SetOrigin({ 512, 384 + Rnd(RIO_LAT * GU_DEGREE * view.scale) });
        }
    }

    // Every visible object of the layer with one pen and brush, from its
    // whole chains or as objects are drawn.
    QImage Draw(TGlobeObjectSource& source, bool simplified)
    {
        globe.BeginDraw();
        TGlobeCanvas& canvas = *globe.canvas;
        canvas.SelectPen(QPen(QColor(0x40, 0x40, 0x40), 0));
        canvas.SelectBrush(QBrush(QColor(0xC0, 0xE0, 0xC0)));
        for (int i = 0; i < source.Count(); ++i) {
            const TGlobeObjectStateSet state = layer->ObjectRenderState(i);
            if (!state.contains(TGlobeObjectState::osVisible) || !state.contains(TGlobeObjectState::osFace))
                continue;
            TChainStore& chains = dynamic_cast<TGeoDataObject&>(source.GetObject(i)).Chains;
            if (simplified)
                canvas.RenderObjectChains(chains, state, 1);
            else
                canvas.RenderChains(chains, state, 1);
        }
        return globe.Picture();
    }

    struct TDifference {
        int pixels = 0;
        int awayFromEdges = 0;
    };

    // The differing pixels, and those of them with no edge of the whole
    // picture (a pixel beside one of another colour) within one pixel. An
    // edge may pass just outside the picture: on its outermost pixels a
    // difference counts as beside an edge.
    static TDifference Compare(const QImage& whole, const QImage& simplified)
    {
        const auto isEdge = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (whole.rect().contains(x + dx, y + dy)
                        && whole.pixel(x + dx, y + dy) != whole.pixel(x, y))
                        return true;
            return false;
        };
        TDifference difference;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                if (whole.pixel(x, y) == simplified.pixel(x, y))
                    continue;
                ++difference.pixels;
                bool nearEdge = x == 0 || y == 0 || x == whole.width() - 1 || y == whole.height() - 1;
                for (int dy = -1; dy <= 1 && !nearEdge; ++dy)
                    for (int dx = -1; dx <= 1 && !nearEdge; ++dx)
                        nearEdge = whole.rect().contains(x + dx, y + dy) && isEdge(x + dx, y + dy);
                difference.awayFromEdges += nearEdge ? 0 : 1;
            }
        }
        return difference;
    }

    void ExpectSamePictures(TGlobeObjectSource& source, const std::string& name)
    {
        int viewNumber = 0;
        int simplifiedViews = 0;
        for (const TView& view : VIEWS) {
            SetView(view);
            const std::string where
                = name + " " + view.model + " " + std::to_string(static_cast<double>(view.scale));
            const QImage whole = Draw(source, false);
            const QImage simplified = Draw(source, true);
            SaveTestPicture(
                simplified, QString::fromStdString(name + "-simplified-" + std::to_string(viewNumber++)));
            const TDifference difference = Compare(whole, simplified);
            EXPECT_EQ(difference.awayFromEdges, 0) << where;
            const bool wholeChains = 0.5L / view.scale <= TChainDetail::FINEST_TOLERANCE;
            if (wholeChains) {
                EXPECT_EQ(difference.pixels, 0) << where;
            }
            simplifiedViews += difference.pixels > 0 ? 1 : 0;
        }
        // The versions were drawn at all (1:50m data holds few points a
        // version can drop at the larger scales).
        EXPECT_GE(simplifiedViews, 2) << name;
    }
};

} // namespace

TEST_F(SimplifiedPictureTest, NaturalEarthLandAtOneTo50Million)
{
    ExpectSamePictures(Open(TestFile("ne_50m_land.shp")), "ne_50m_land");
}

TEST_F(SimplifiedPictureTest, ShippedWorldLayer)
{
    auto* reader = new TGlobeLYRReader(globe);
    layer = &globe.store->CreateLayer("TGlobeLayer");
    layer->SetObjectSource(reader);
    reader->SetFileName(std::string(BRUMEX_TEST_DATA) + "/../../data/TGWorld.lyr");
    reader->SetActive(true);
    ExpectSamePictures(*reader, "world-layer");
}

// The point at an angular distance and bearing (degrees) from a point.
TGeoPoint Destination(long double longitude, long double lat, long double bearing, long double distance)
{
    const long double toRadians = PI_L / 180;
    const long double p1 = lat * toRadians, b = bearing * toRadians, d = distance * toRadians;
    const long double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    const long double l2 = longitude * toRadians
        + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    return DegreesToGeoPoint(NormalizeDegrees(l2 / toRadians), p2 / toRadians);
}

// Round rings densely pointed, on the horizon of the view over Rio and on
// either side of it: their parts behind it go onto the rim, where versions
// keep few of their points.
TEST_F(SimplifiedPictureTest, RingsAcrossTheHorizon)
{
    layer = &globe.store->CreateLayer("TGlobeLayer");
    for (int bearing = 0; bearing < 360; bearing += 30)
        for (const int distance : { 86, 90, 94 }) {
            const TGeoPoint centre = Destination(RIO_LONG, RIO_LAT, bearing + distance / 10, distance);
            auto* ring = new TGeoDataObject(&layer->ObjectSource());
            for (int k = 0; k < 3600; ++k)
                ring->Chains.Chain(0).Add(Destination(centre.Long / (long double)GU_DEGREE,
                    centre.Lat / (long double)GU_DEGREE, k / 10.0L, 20));
            ring->SetClosed(true);
        }
    ExpectSamePictures(layer->ObjectSource(), "horizon-rings");
}

// Lunes between meridians, densely pointed: each edge is a straight line on
// the globe and on the flat map, which a version keeps by a few points far
// apart, some of them deep behind the horizon.
TEST_F(SimplifiedPictureTest, StraightEdgesAcrossTheHorizon)
{
    layer = &globe.store->CreateLayer("TGlobeLayer");
    for (int west = -180; west < 180; west += 30) {
        auto* lune = new TGeoDataObject(&layer->ObjectSource());
        TPointStore& ring = lune->Chains.Chain(0);
        for (int k = -8500; k <= 8500; k += 5)
            ring.Add(DegreesToGeoPoint(west, k / 100.0L));
        for (int k = 8500; k >= -8500; k -= 5)
            ring.Add(DegreesToGeoPoint(west + 10, k / 100.0L));
        lune->SetClosed(true);
    }
    ExpectSamePictures(layer->ObjectSource(), "lunes");
}
