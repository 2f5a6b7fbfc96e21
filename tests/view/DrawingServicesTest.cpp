// Drawing services of the globe in geographic coordinates, day and night
// shading, and the pictures of the paint pipeline written for a look
// (the temporary folder's brumex-globe/).
#include "WorldOutline.h"
#include "common/TestPictures.h"
#include "geo/DevicePoints.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/ProjectionModel.h"
#include "view/Colors.h"
#include "view/DayNight.h"
#include "view/Globe4.h"
#include "view/GlobeCanvas.h"

#include <QDate>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Every Render callback selects this as pen and brush, so counting it counts exactly what the call
// under test drew.
const QColor DRAWN(Qt::red);

// A globe that draws into an image of its own through RenderToCanvas, with
// the calls under test made in OnRender.
class DrawingTest : public ::testing::Test {
protected:
    // At 360 by 180 the whole-world flat view comes to about one pixel per degree, which the pixel
    // counts in the tests below rely on.
    void SetUp() override { Resize(360, 180); }
    // The window the pictures are rendered like: same size, no scroll bars.
    void Resize(int width, int height)
    {
        globe.SetScrollBars(TScrollStyle::ssNone);
        globe.resize(width, height);
        globe.show();
        // Sizes are only real once the window is exposed; without scroll bars the canvas width
        // then equals the window width.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&globe));
        ASSERT_EQ(globe.CanvasWidth(), width);
    }
    void Flat(const std::string& model = "TCartesianPrj")
    {
        globe.Projection().SetProjectionClass(model);
        globe.ZoomToRect(0, 0, 0, 0);
    }
    QImage Render(const std::function<void(TGlobe4&)>& draw, int width = 360, int height = 180)
    {
        // draw is captured by reference and used only while RenderToCanvas runs below. Pen width 0
        // is Qt's one-pixel cosmetic pen.
        globe.OnRender = [&](TGlobe4* g) {
            g->Canvas().SelectPen(QPen(DRAWN, 0));
            g->Canvas().SelectBrush(QBrush(DRAWN));
            draw(*g);
        };
        QImage image(width, height, QImage::Format_RGB32);
        // 3780 dots per metre is about 96 dots per inch, which fixes the pixel size of fonts given
        // in points.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        QPainter painter(&image);
        globe.RenderToCanvas(painter, QRect(0, 0, width, height), true);
        return image;
    }
    // Pixels mostly red: antialiased text included.
    static int CountReddish(const QImage& image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Loose bounds let the pinkish antialiased edges of text count as red.
                n += c.red() > 160 && c.green() < 120 && c.blue() < 120;
            }
        return n;
    }
    static int Count(const QImage& image, const QColor& color)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    }
    TGlobe4 globe;
};

double DecemberSolsticeMidnight()
{
    // A whole day count from the first date, so the value is the start of that day and adding 0.5
    // gives its noon.
    return QDate(1899, 12, 30).daysTo(QDate(2026, 12, 21));
}

// The short way between 170 and -170 degrees is 20 degrees across the antimeridian. So the point
// at 175 is drawn, longitude 0 is not, and fewer than 40 pixels change, where the long way would
// be about 340.
TEST_F(DrawingTest, LineFromEastToWestCrossesTheAntimeridian)
{
    Flat();
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    const QImage image = Render([](TGlobe4& g) {
        g.RenderLine(MakeGeoPoint(170 * GU_DEGREE, 0), MakeGeoPoint(-170 * GU_DEGREE, 0), 10);
    });
    const TProjectedPoint east = globe.Projection().LongLatToXY(175 * GU_DEGREE, 0);
    const TProjectedPoint middle = globe.Projection().LongLatToXY(0, 0);
    EXPECT_EQ(image.pixelColor(east.point.X, east.point.Y), DRAWN);
    EXPECT_NE(image.pixelColor(middle.point.X, middle.point.Y), DRAWN);
    EXPECT_LT(Count(image, DRAWN), 40);
}

TEST_F(DrawingTest, PolygonPolylineCircleAndGreatCircle)
{
    Flat();
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    const TGeoPoint square[]
        = { MakeGeoPoint(-20 * GU_DEGREE, -20 * GU_DEGREE), MakeGeoPoint(20 * GU_DEGREE, -20 * GU_DEGREE),
              MakeGeoPoint(20 * GU_DEGREE, 20 * GU_DEGREE), MakeGeoPoint(-20 * GU_DEGREE, 20 * GU_DEGREE) };
    const QImage filled = Render([&](TGlobe4& g) { g.RenderPolygon(square); });
    // 40 degrees a side at one pixel per degree, with both edges included, gives 41 by 41 pixels.
    EXPECT_NEAR(Count(filled, DRAWN), 41 * 41, 120);
    const QImage outline = Render([&](TGlobe4& g) { g.RenderPolyline(square); });
    // The open polyline draws only three of the four 40-pixel sides.
    EXPECT_NEAR(Count(outline, DRAWN), 3 * 40, 10);

    const QImage circle = Render([](TGlobe4& g) { g.RenderCircle(MakeGeoPoint(0, 0), 10 * GU_DEGREE, 2); });
    const int ring = Count(circle, DRAWN);
    // This is the circumference of a 10-degree ring at one pixel per degree, about 63 pixels. The
    // centre (180, 90) keeps the colour of an undrawn pixel, so only the ring is drawn.
    EXPECT_NEAR(ring, 2 * 3.14159 * 10, 15);
    EXPECT_EQ(circle.pixelColor(180, 90), ToQColor(0xFFFF00));

    const QImage equator = Render(
        [](TGlobe4& g) { g.RenderGreatCircle(MakeGeoPoint(0, 0), MakeGeoPoint(90 * GU_DEGREE, 0), 0); });
    // With 0, the arc from 0 to 90 degrees along the equator gives 91 pixels; with 2, the whole
    // circle gives 360.
    EXPECT_NEAR(Count(equator, DRAWN), 91, 3);
    const QImage whole = Render(
        [](TGlobe4& g) { g.RenderGreatCircle(MakeGeoPoint(0, 0), MakeGeoPoint(90 * GU_DEGREE, 0), 2); });
    EXPECT_NEAR(Count(whole, DRAWN), 360, 6);

    // Below a degree the arc is one straight segment.
    globe.Projection().SetScaleFactor(80.0L / GU_DEGREE);
    globe.CenterOn(GU_DEGREE / 4, GU_DEGREE / 4);
    const TGeoPoint a = MakeGeoPoint(0, 0), b = MakeGeoPoint(GU_DEGREE / 2, GU_DEGREE / 3);
    const QImage shortArc = Render([&](TGlobe4& g) { g.RenderGreatCircle(a, b, 0); });
    EXPECT_GT(Count(shortArc, DRAWN), 30);
    EXPECT_EQ(shortArc, Render([&](TGlobe4& g) { g.RenderLine(a, b, 1); }));
}

// With both rotations at zero, text anchored at longitude 0 shows, while at 180 degrees it must
// leave no red pixel at all.
TEST_F(DrawingTest, TextOnTheFarSideIsNotDrawn)
{
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    globe.Projection().SetXRotation(0);
    globe.Projection().SetYRotation(0);
    const auto text = [](int32_t longitude) {
        return [longitude](TGlobe4& g) {
            g.Canvas().SelectFont(QFont(QStringLiteral("DejaVu Sans"), 12));
            g.Canvas().SetTextColor(DRAWN);
            g.RenderTextOut(longitude, 0, TGlobeUnitTypes::Pixel, "Brumex");
        };
    };
    EXPECT_GT(CountReddish(Render(text(0))), 20);
    EXPECT_EQ(CountReddish(Render(text(180 * GU_DEGREE))), 0);
}

// The sun moves 90 degrees west per quarter day: 180 at the start of the day, 0 at noon and -90 at
// 0.75. At the December solstice the latitude is about -23.43, and in June about +23.43, checked
// less tightly.
TEST(DayNightTest, SubsolarPointAtTheDecemberSolstice)
{
    const TGeoPoint midnight = SubsolarPoint(DecemberSolsticeMidnight());
    EXPECT_EQ(midnight.Long, GU_180_DEGREE);
    EXPECT_NEAR(midnight.Lat / static_cast<double>(GU_DEGREE), -23.43, 0.005);
    const TGeoPoint noon = SubsolarPoint(DecemberSolsticeMidnight() + 0.5);
    EXPECT_EQ(noon.Long, 0);
    EXPECT_EQ(SubsolarPoint(DecemberSolsticeMidnight() + 0.75).Long, -90 * GU_DEGREE);
    const TGeoPoint june = SubsolarPoint(QDate(1899, 12, 30).daysTo(QDate(2026, 6, 21)) + 0.5);
    EXPECT_NEAR(june.Lat / static_cast<double>(GU_DEGREE), 23.43, 0.05);
}

// ClassifyPixel gives each pixel's day, twilight or night class for the returned sun. A pixel
// counts as touched when it turned red or green.
TEST_F(DrawingTest, DayNightShadesAtMostAQuarterOfTheNightAndLeavesTheDay)
{
    Flat();
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    const double noon = DecemberSolsticeMidnight() + 0.5;
    TGeoPoint sun;
    const QImage image = Render([&](TGlobe4& g) { sun = g.RenderDayNight(0x0000FF, 0x00FF00, 2, noon); });
    EXPECT_EQ(sun, SubsolarPoint(noon));
    TCustomProjectionModel& model = globe.Projection().ProjectionModel();
    int shadedSide = 0, touched = 0, touchedDay = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const TDayNightClass c = ClassifyPixel(model, sun, x, y);
            const QColor pixel = image.pixelColor(x, y);
            const bool changed = pixel == QColor(Qt::red) || pixel == QColor(Qt::green);
            shadedSide += c == TDayNightClass::dnNight || c == TDayNightClass::dnTwilight;
            touched += changed;
            touchedDay += changed && c == TDayNightClass::dnDay;
        }
    // More than a third of the 64800 pixels, that is 21600, lie in night or twilight.
    EXPECT_GT(shadedSide, 360 * 180 / 3);
    EXPECT_GT(touched, shadedSide / 5);
    // Between a fifth and a quarter of the shaded side is touched, with 180 pixels of slack, one
    // per row.
    EXPECT_LE(touched, shadedSide / 4 + 180);
    EXPECT_EQ(touchedDay, 0);
}

// The pictures: the world outline on each model, the far side of a
// transparent globe, the graticule, and the night at the December solstice.
TEST_F(DrawingTest, PicturesOfThePipeline)
{
    // Over 200 rings, each drawn as a polygon in the land fill colour that the count below looks
    // for.
    const auto world = WorldOutline();
    ASSERT_GT(world.size(), 200u);
    const auto drawWorld = [&](TGlobe4& g) {
        g.Canvas().SelectPen(QPen(Qt::darkGreen, 0));
        g.Canvas().SelectBrush(QBrush(QColor(0x9c, 0xd0, 0x7c)));
        for (const auto& ring : world)
            g.RenderPolygon(ring);
    };
    Resize(640, 400);
    for (const char* model : { "TSphericalPrj", "TCartesianPrj", "TMercatorPrj" }) {
        Flat(model);
        globe.Projection().SetXRotation(-20);
        globe.Projection().SetYRotation(50);
        const QImage image = Render(drawWorld, 640, 400);
        SaveTestPicture(image, QStringLiteral("world-") + model);
        // At least a fiftieth of the 640 by 400 picture, 5120 pixels, must be land on each model.
        EXPECT_GT(Count(image, QColor(0x9c, 0xd0, 0x7c)), 640 * 400 / 50) << model;
    }
    Flat("TSphericalPrj");
    // The option shows the far side through the globe; it is removed afterwards, so the day and
    // night pictures are drawn opaque.
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goTransparentGlobe });
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdInFront);
    SaveTestPicture(Render(drawWorld, 640, 400), "transparent-globe");
    globe.SetGlobeOptions(globe.GlobeOptions() - TGlobeOptionsSet { TGlobeOption::goTransparentGlobe });
    const double midnight = DecemberSolsticeMidnight();
    for (const char* model : { "TSphericalPrj", "TCartesianPrj" }) {
        Flat(model);
        const QImage image = Render(
            [&](TGlobe4& g) {
                drawWorld(g);
                g.RenderDayNight(0x000000, 0xC0C0C0, 2, midnight + 0.5);
            },
            640, 400);
        SaveTestPicture(image, QStringLiteral("daynight-") + model);
    }
}

} // namespace
