// The globe control as a real widget on the offscreen platform: properties,
// the paint pipeline and its stale picture, mouse handling with QTest events,
// scroll bars, zooming and panning, data files, the environment document and
// rendering onto another device.
#include "common/TestPictures.h"
#include "formats/GlobeLYRReader.h"
#include "geo/GXml.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/TextureData.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobeUtils.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

// Each test gets its own globe, sized and shown on the offscreen platform and waited on until
// exposed. Canvas sizes, projection origins and grabbed pixels therefore come from a real painted
// viewport.
class GlobeWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixed pixel spots sampled later, such as (210, 160) and (210, 250), assume this 420 by
        // 320 window.
        globe.resize(420, 320);
        globe.show();
        // An assertion in SetUp ends the test at once, so no test goes on to grab an unexposed,
        // empty viewport.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&globe));
    }
    // Mouse events and repaints go to the viewport, because DefaultsOfTheControl shows it is the
    // viewport whose size the canvas takes.
    QWidget* View() { return globe.viewport(); }
    // The flat map, zoomed into a square of 100 pixels: both bars can scroll.
    void ZoomIntoTheFlatMap()
    {
        // Works in globe units: 100 pixels are divided by the whole-world scale to get the side of
        // the square. Zooming into it leaves the view smaller than the world in both directions.
        TGlobeProjection& p = globe.Projection();
        p.SetProjectionClass("TCartesianPrj");
        // A rectangle with no extent resets to the whole-world fit, so the ScaleFactor read next
        // does not depend on earlier zooms.
        globe.ZoomToRect(0, 0, 0, 0);
        const int32_t side = Rnd(100 / p.ScaleFactor());
        globe.ZoomToRect(side, side, side, side);
    }
    // Paints the window now and answers what it shows.
    QImage Shown()
    {
        // repaint paints synchronously, so any OnPaint and OnRender counters are already updated
        // when the grab is taken.
        globe.viewport()->repaint();
        return globe.viewport()->grab().toImage();
    }
    // Sends a single move between press and release, so the globe sees the whole drag as one step.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        QTest::mousePress(View(), button, {}, from);
        QTest::mouseMove(View(), to);
        QTest::mouseRelease(View(), button, {}, to);
    }

    TGlobe4 globe;
};

QColor Aqua()
{
    // Uses the same value DefaultsOfTheControl expects from SurfaceColor, so a pixel of this
    // colour is bare surface with nothing drawn on it.
    return ToQColor(0xFFFF00);
}

TEST_F(GlobeWidgetTest, DefaultsOfTheControl)
{
    EXPECT_EQ(globe.CacheCapacity(), 10240);
    EXPECT_EQ(globe.GlobeOptions(),
        (TGlobeOptionsSet { TGlobeOption::goCache3DPoints, TGlobeOption::goDoubleBuffered }));
    EXPECT_EQ(globe.GraticuleDrawMode(), TGraticuleDraw::gdBehind);
    EXPECT_EQ(globe.MinTextHeight(), 5);
    EXPECT_EQ(globe.MaxTextHeight(), 0);
    EXPECT_EQ(globe.SurfaceColor(), 0xFFFF00);
    EXPECT_EQ(globe.Color(), QColor(Qt::black));
    EXPECT_EQ(globe.MouseZoomButton, TGlobeMouseButton::mzbRight);
    EXPECT_EQ(globe.SelectedPen().color(), QColor(Qt::red));
    EXPECT_EQ(globe.TransparentBrush().color(), ToQColor(clSilver));
    EXPECT_EQ(globe.Projection().ProjectionClass(), "TSphericalPrj");
    EXPECT_EQ(globe.CanvasWidth(), View()->width());
    EXPECT_EQ(globe.CanvasHeight(), View()->height());
}

// The accepted ranges, traced: latitude 90 is refused and the step stays 15, while 0 is taken.
// Longitude 180 and -1 are both refused, leaving 15, while 179 is taken.
TEST_F(GlobeWidgetTest, GraticuleStepsOutsideTheirRangeAreIgnored)
{
    globe.SetGraticuleLatitudeStep(90);
    EXPECT_EQ(globe.GraticuleLatitudeStep(), 15);
    globe.SetGraticuleLatitudeStep(0);
    EXPECT_EQ(globe.GraticuleLatitudeStep(), 0);
    globe.SetGraticuleLongitudeStep(180);
    globe.SetGraticuleLongitudeStep(-1);
    EXPECT_EQ(globe.GraticuleLongitudeStep(), 15);
    globe.SetGraticuleLongitudeStep(179);
    EXPECT_EQ(globe.GraticuleLongitudeStep(), 179);
}

// A leading space is trimmed and a separator appended. A directory that does not exist goes
// through OnDirectoryNotFound, which may rewrite the name.
TEST_F(GlobeWidgetTest, DataDirectoryIsTrimmedAndEndsWithASeparator)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString();
    int notFound = 0;
    // The name arrives by reference; whatever the handler writes there is what SetDataDirectory
    // continues with, here the existing folder.
    globe.OnDirectoryNotFound = [&](TGlobe4*, std::string& name) {
        ++notFound;
        name = path + "/";
    };
    globe.SetDataDirectory(" " + path);
    EXPECT_EQ(globe.DataDirectory(), path + "/");
    EXPECT_EQ(notFound, 0);
    // The trailing space is trimmed first, then the missing folder raises the handler once, and
    // its substitute path becomes the data directory.
    globe.SetDataDirectory(path + "/missing ");
    EXPECT_EQ(notFound, 1);
    EXPECT_EQ(globe.DataDirectory(), path + "/");
    globe.SetDataDirectory("  ");
    EXPECT_EQ(globe.DataDirectory(), "");
}

// An existing full path is returned as it is. A bare name is looked up in the data directory. A
// backslash path is reduced to its file name and also found there. Anything else gives an empty
// string when no handler is set.
TEST_F(GlobeWidgetTest, FindDataFileLooksInTheDataDirectoryAndAsksTheHandler)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    std::ofstream(folder + "layer.lyr") << "x";
    globe.SetDataDirectory(folder);
    EXPECT_EQ(globe.FindDataFile(folder + "layer.lyr"), folder + "layer.lyr");
    EXPECT_EQ(globe.FindDataFile("layer.lyr"), folder + "layer.lyr");
    EXPECT_EQ(globe.FindDataFile("C:\\Mapas\\layer.lyr"), folder + "layer.lyr");
    EXPECT_EQ(globe.FindDataFile("other.lyr"), "");

    std::vector<std::string> asked;
    // Trace: the first call sees "other.lyr" and asks to retry with "still-missing.lyr". The
    // second call sees that name and retries with "layer.lyr", which exists and ends the search.
    // The third branch never runs.
    globe.OnFileNotFound = [&](TGlobe4*, std::string& name, bool& tryName) {
        asked.push_back(name);
        tryName = asked.size() < 3;
        name = asked.size() == 2 ? "layer.lyr" : "still-missing.lyr";
    };
    EXPECT_EQ(globe.FindDataFile("other.lyr"), folder + "layer.lyr");
    EXPECT_EQ(asked, (std::vector<std::string> { "other.lyr", "still-missing.lyr" }));
    asked.clear();
    // With tryName false the search stops after a single call to the handler and gives up with an
    // empty result.
    globe.OnFileNotFound = [&](TGlobe4*, std::string& name, bool& tryName) {
        asked.push_back(name);
        tryName = false;
    };
    EXPECT_EQ(globe.FindDataFile("other.lyr"), "");
    EXPECT_EQ(asked.size(), 1u);
}

// Redraw only marks the picture stale; the next paint renders it. Paints in between reuse the kept
// picture and raise OnPaint without OnRender.
TEST_F(GlobeWidgetTest, PictureIsRenderedOnlyWhenStale)
{
    int renders = 0, paints = 0;
    globe.OnRender = [&](TGlobe4*) { ++renders; };
    globe.OnPaint = [&](TGlobe4*) { ++paints; };
    globe.Redraw();
    Shown();
    EXPECT_FALSE(globe.PictureIsStale());
    const int rendersAfterFirst = renders;
    // Showing the window may already have rendered once, so only a lower bound is checked before
    // the count is frozen.
    EXPECT_GE(rendersAfterFirst, 1);
    Shown();
    EXPECT_EQ(renders, rendersAfterFirst);
    EXPECT_GE(paints, 2);
    globe.Redraw();
    EXPECT_TRUE(globe.PictureIsStale());
    Shown();
    EXPECT_EQ(renders, rendersAfterFirst + 1);
}

// The graticule is switched off so no grid line falls on the sampled pixel. A point 3 pixels off
// the projection origin lies on the globe, while (1, 1) lies outside it in the control's Color.
TEST_F(GlobeWidgetTest, SurfaceBackgroundAndTransparentGlobe)
{
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    QImage shown = Shown();
    const QPoint centre(globe.Projection().XOrigin(), globe.Projection().YOrigin());
    EXPECT_EQ(shown.pixelColor(centre + QPoint(3, 3)), Aqua());
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::black));

    globe.SetColor(Qt::darkBlue);
    // With goTransparentGlobe the surface is not filled, so the control's Color shows both on and
    // off the globe.
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goTransparentGlobe });
    shown = Shown();
    EXPECT_EQ(shown.pixelColor(centre + QPoint(3, 3)), QColor(Qt::darkBlue));
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::darkBlue));
}

// On the whole-world flat map, 7 degrees east on the equator falls between meridians at the
// default 15-degree step. Only the equator line of the graticule crosses the sampled pixel.
TEST_F(GlobeWidgetTest, GraticuleIsDrawnUnlessSwitchedOff)
{
    globe.Projection().SetProjectionClass("TCartesianPrj");
    globe.ZoomToRect(0, 0, 0, 0);
    const TProjectedPoint equator = globe.Projection().LongLatToXY(GU_DEGREE * 7, 0);
    ASSERT_TRUE(equator.visible);
    const QPoint at(equator.point.X, equator.point.Y);
    EXPECT_EQ(Shown().pixelColor(at), ToQColor(clSilver));
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    EXPECT_EQ(Shown().pixelColor(at), Aqua());
    int custom = 0;
    // Once OnPaintGraticule is set, the custom handler draws the graticule instead of the built-in
    // one: the pixel stays surface colour and the handler ran for the one paint.
    globe.OnPaintGraticule = [&](TGlobe4*) { ++custom; };
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdInFront);
    EXPECT_EQ(Shown().pixelColor(at), Aqua());
    EXPECT_EQ(custom, 1);
}

// On a transparent globe the back graticule is drawn in grey and the front in silver. Only pixel
// counts are checked, not positions.
TEST_F(GlobeWidgetTest, FarSidePassDrawsTheBackGraticuleInTheTransparentPen)
{
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goTransparentGlobe });
    const QImage shown = Shown();
    int grey = 0, silver = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            grey += c == ToQColor(clGray);
            silver += c == ToQColor(clSilver);
        }
    EXPECT_GT(grey, 100);
    EXPECT_GT(silver, 100);
}

// A side of only 9 pixels, or a drag up and to the left, leaves the scale unchanged and raises no
// OnZoomed.
TEST_F(GlobeWidgetTest, ZoomRectangleTooSmallOrBackwardsOnlyInvalidates)
{
    const long double scale = globe.Projection().ScaleFactor();
    int zoomed = 0;
    globe.OnZoomed = [&](TGlobe4*, TGlobeRoot*) { ++zoomed; };
    const std::pair<QPoint, QPoint> drags[] = {
        { { 100, 100 }, { 109, 150 } }, // 9 x 50
        { { 100, 100 }, { 150, 109 } }, // 50 x 9
        { { 200, 200 }, { 120, 120 } }, // up and to the left
    };
    for (const auto& [from, to] : drags) {
        Drag(Qt::RightButton, from, to);
        EXPECT_EQ(globe.Projection().ScaleFactor(), scale);
    }
    EXPECT_EQ(zoomed, 0);
}

// The 60 by 60 drag is centred on (180, 140), recorded before the zoom. Fitting 60 pixels into a
// 420 by 320 canvas scales by about 5.3, well over the required 3. The recorded point must then
// sit within a degree of the canvas centre.
TEST_F(GlobeWidgetTest, ZoomRectangleZoomsIntoTheDraggedArea)
{
    const long double scale = globe.Projection().ScaleFactor();
    std::vector<TGlobeRoot*> senders;
    globe.OnZoomed = [&](TGlobe4*, TGlobeRoot* sender) { senders.push_back(sender); };
    const TScreenGeoPoint target = globe.Projection().XYToGeo(180, 140);
    Drag(Qt::RightButton, { 150, 110 }, { 210, 170 });
    EXPECT_GT(globe.Projection().ScaleFactor(), scale * 3);
    // A zoom raises OnZoomed twice, first with the projection as sender and then with nullptr.
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], &globe.Projection());
    EXPECT_EQ(senders[1], nullptr);
    const TScreenGeoPoint centre
        = globe.Projection().XYToGeo(globe.CanvasWidth() / 2, globe.CanvasHeight() / 2);
    ASSERT_TRUE(centre.onMap && target.onMap);
    EXPECT_NEAR(centre.point.Long, target.point.Long, GU_DEGREE);
    EXPECT_NEAR(centre.point.Lat, target.point.Lat, GU_DEGREE);
}

// A second button pressed during a right drag drops the zoom rectangle. That press raises no
// OnMouseDown, so only the first press is counted and the scale stays.
TEST_F(GlobeWidgetTest, SecondButtonCancelsTheZoomRectangleWithoutMouseDown)
{
    const long double scale = globe.Projection().ScaleFactor();
    int downs = 0;
    globe.OnMouseDown = [&](TGlobe4*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++downs; };
    QTest::mousePress(View(), Qt::RightButton, {}, { 100, 100 });
    QTest::mouseMove(View(), { 200, 200 });
    QTest::mousePress(View(), Qt::LeftButton, {}, { 200, 200 });
    EXPECT_EQ(downs, 1);
    QTest::mouseRelease(View(), Qt::LeftButton, {}, { 200, 200 });
    QTest::mouseRelease(View(), Qt::RightButton, {}, { 200, 200 });
    EXPECT_EQ(globe.Projection().ScaleFactor(), scale);
}

// A plain left drag rotates about the Y axis and still ends with one OnMouseUp and one OnClick.
TEST_F(GlobeWidgetTest, LeftDragRotatesTheGlobe)
{
    const long double yRotation = globe.Projection().YRotation();
    int moves = 0, ups = 0, clicks = 0;
    globe.OnMouseMove = [&](TGlobe4*, Qt::KeyboardModifiers, int, int) { ++moves; };
    globe.OnMouseUp = [&](TGlobe4*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++ups; };
    globe.OnClick = [&](TGlobe4*) { ++clicks; };
    const QPoint centre(globe.CanvasWidth() / 2, globe.CanvasHeight() / 2);
    Drag(Qt::LeftButton, centre, centre + QPoint(40, 0));
    EXPECT_NE(globe.Projection().YRotation(), yRotation);
    EXPECT_GE(moves, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 1);
    // A modifier only reports the press.
    const long double rotated = globe.Projection().YRotation();
    QTest::mousePress(View(), Qt::LeftButton, Qt::ShiftModifier, centre);
    QTest::mouseMove(View(), centre + QPoint(40, 0));
    QTest::mouseRelease(View(), Qt::LeftButton, Qt::ShiftModifier, centre + QPoint(40, 0));
    EXPECT_EQ(globe.Projection().YRotation(), rotated);
}

// The globe is painted first so a picture exists. Then, with goInterruptable, moving during a drag
// sets Interrupted.
TEST_F(GlobeWidgetTest, InterruptableDragSetsTheInterruptedFlag)
{
    Shown();
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goInterruptable });
    QTest::mousePress(View(), Qt::RightButton, {}, { 100, 100 });
    QTest::mouseMove(View(), { 150, 150 });
    EXPECT_TRUE(globe.Interrupted());
    QTest::mouseRelease(View(), Qt::RightButton, {}, { 150, 150 });
}

// A width of 0 is enough to count as no extent, even with a height of 10. The scale returns to the
// world fit, the smaller of the width and height ratios; abs is used because Bottom and Top may
// run either way.
TEST_F(GlobeWidgetTest, ZoomToRectWithoutExtentShowsTheWholeWorld)
{
    globe.Projection().SetProjectionClass("TCartesianPrj");
    globe.ZoomToRect(0, 0, 1000, 1000);
    globe.ZoomToRect(0, 0, 0, 10);
    const TRect world = globe.Projection().WorldExtent();
    const long double fit
        = std::min(static_cast<long double>(globe.CanvasWidth()) / (world.Right - world.Left),
            static_cast<long double>(globe.CanvasHeight()) / std::abs(world.Bottom - world.Top));
    EXPECT_NEAR(globe.Projection().ScaleFactor(), fit, fit * 1e-9);
}

// The rectangle is 100 by 50 pixels at the current scale. On a 420 by 320 canvas the width ratio
// of about 4.2 beats the height ratio of about 6.4, so the smaller ratio is the new scale.
TEST_F(GlobeWidgetTest, ZoomToRectScalesTheRectangleIntoTheWindow)
{
    const long double s = globe.Projection().ScaleFactor();
    const int32_t w = globe.CanvasWidth(), h = globe.CanvasHeight();
    const int32_t rw = Rnd(100 / s), rh = Rnd(50 / s);
    globe.ZoomToRect(Rnd(10 / s), Rnd(20 / s), rw, rh);
    const long double expected = std::min(static_cast<long double>(h) / rh, static_cast<long double>(w) / rw);
    EXPECT_NEAR(globe.Projection().ScaleFactor(), expected, expected * 1e-12);
    // The Right and Bottom of ViewExtent hold the window size in globe units, the canvas size
    // divided by the new scale.
    EXPECT_EQ(globe.ViewExtent(), (TRect { 0, 0, Rnd(w / expected), Rnd(h / expected) }));
    // A 1 by 1 unit rectangle would need a huge scale, but the scale stops at 3.
    globe.ZoomToRect(0, 0, 1, 1);
    EXPECT_EQ(globe.Projection().ScaleFactor(), 3);
}

// A zero pan raises nothing. A positive X pan moves the origin left by that many pixels, while the
// Y sign is flipped: -4 pixels of Y pan raises the origin by 4.
TEST_F(GlobeWidgetTest, PanMovesTheOriginAndFiresOnPanned)
{
    TGlobeProjection& p = globe.Projection();
    const int32_t x = p.XOrigin(), y = p.YOrigin();
    std::vector<TGlobeRoot*> senders;
    globe.OnPanned = [&](TGlobe4*, TGlobeRoot* sender) { senders.push_back(sender); };
    globe.Pan(0, 0);
    EXPECT_TRUE(senders.empty());
    globe.Pan(Rnd(10 / p.ScaleFactor()), Rnd(-4 / p.ScaleFactor()));
    EXPECT_EQ(p.XOrigin(), x - 10);
    EXPECT_EQ(p.YOrigin(), y + 4);
    ASSERT_FALSE(senders.empty());
    EXPECT_EQ(senders.back(), nullptr);
}

TEST_F(GlobeWidgetTest, CenterOnBringsThePointToTheMiddle)
{
    // CenterOn takes globe units, and the projection reports the centre back in degrees.
    globe.CenterOn(DegToGU(-46.6), DegToGU(-23.5));
    EXPECT_NEAR(globe.Projection().CenterLongitude(), -46.6, 0.05);
    EXPECT_NEAR(globe.Projection().CenterLatitude(), -23.5, 0.05);
    // A MER with no extent centres the view on its corner point.
    ZoomToMER(globe, MakeMER(DegToGU(10), DegToGU(40), 0, 0));
    EXPECT_NEAR(globe.Projection().CenterLongitude(), 10, 0.05);
    EXPECT_NEAR(globe.Projection().CenterLatitude(), 40, 0.05);
}

// The bars count in globe units: the horizontal range spans -180 to 180 degrees less one page, and
// a page is the view width in units.
TEST_F(GlobeWidgetTest, ScrollBarsWorkInGlobeUnits)
{
    TGlobeProjection& p = globe.Projection();
    ZoomIntoTheFlatMap();
    QScrollBar* bar = globe.horizontalScrollBar();
    EXPECT_EQ(bar->minimum(), -GU_180_DEGREE);
    EXPECT_EQ(bar->pageStep(), globe.ViewExtent().Right);
    EXPECT_EQ(bar->maximum(), GU_180_DEGREE - bar->pageStep());
    EXPECT_TRUE(bar->isEnabled());
    const int32_t x = p.XOrigin();
    const int32_t page = bar->pageStep();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // A single step is a twentieth of the page, with integer division first, converted to pixels
    // by the scale. Stepping right moves the origin left.
    EXPECT_EQ(p.XOrigin(), x - Rnd(page / 20 * p.ScaleFactor()));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    // A page step is half the page, so stepping back a page moves the origin right by that amount.
    EXPECT_EQ(p.XOrigin(), x - Rnd(page / 20 * p.ScaleFactor()) + Rnd(page / 2 * p.ScaleFactor()));

    const int32_t y = p.YOrigin();
    QScrollBar* vertical = globe.verticalScrollBar();
    vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_LT(p.YOrigin(), y);
    // Value and slider position agree, so the bar holds no pending slider move.
    EXPECT_EQ(vertical->value(), vertical->sliderPosition());

    // Once the whole world fits, the vertical bar has nothing to scroll and is disabled.
    globe.ZoomToRect(0, 0, 0, 0);
    EXPECT_FALSE(globe.verticalScrollBar()->isEnabled());
}

// Origins at the int32 limits, as an environment document may hold them,
// put the bars at their ends; panning further saturates instead of wrapping.
TEST_F(GlobeWidgetTest, OriginsAtTheInt32LimitsKeepTheScrollBarsAtTheirEnds)
{
    TGlobeProjection& p = globe.Projection();
    ZoomIntoTheFlatMap();
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/limits.env";
    globe.SaveEnvironmentToFile(file);
    TGXML_Document document;
    ASSERT_TRUE(document.LoadFromFile(file));
    TGXML_Element& projection = *document.Root().ChildElement("TGlobe")->ChildElement("Projection");
    // The origin moves against the bar value, as the single steps above show. The lowest origins
    // therefore put both bars at their maximum and the highest at their minimum.
    const struct {
        const char* x;
        const char* y;
        bool xAtMaximum, yAtMaximum;
    } rows[] = {
        { "-2147483648", "-2147483648", true, true },
        { "2147483647", "2147483647", false, false },
    };
    QScrollBar* horizontal = globe.horizontalScrollBar();
    QScrollBar* vertical = globe.verticalScrollBar();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.x);
        // Each row writes a Projection element holding just the two origins, then loads the file
        // back into the same globe.
        projection.Clear();
        projection.AddAttribute("XOrigin", r.x);
        projection.AddAttribute("YOrigin", r.y);
        document.SaveToFile(file);
        globe.SetEnvironmentFile(file);
        // Comparing text checks the exact limit, so any step off the boundary shows.
        EXPECT_EQ(std::to_string(p.XOrigin()), r.x);
        EXPECT_EQ(std::to_string(p.YOrigin()), r.y);
        EXPECT_EQ(horizontal->value(), r.xAtMaximum ? horizontal->maximum() : horizontal->minimum());
        EXPECT_EQ(vertical->value(), r.yAtMaximum ? vertical->maximum() : vertical->minimum());
        // A positive pan lowers both origins, so each row pushes further past the limit it already
        // sits at.
        const int32_t push = r.xAtMaximum ? 1 : -1;
        globe.Pan(push * Rnd(1e6 / p.ScaleFactor()), push * Rnd(1e6 / p.ScaleFactor()));
        EXPECT_EQ(std::to_string(p.XOrigin()), r.x);
        EXPECT_EQ(std::to_string(p.YOrigin()), r.y);
    }
}

// A hundred layers of the shipped world layer load and draw; the objects
// kept in memory besides those of the frame stay within the cache budget.
TEST_F(GlobeWidgetTest, HundredWorldLayersStayWithinTheCache)
{
    const std::string data = std::string(BRUMEX_SOURCE_DIR) + "/data";
    // The environment document is built as text: one TGlobe element with a LayerStore of 100
    // layers. All of them read the same layer file from the data folder.
    std::string text = "<TGlobe DataDirectory=\"" + data + "\">\r\n <LayerStore>\r\n";
    for (int k = 0; k < 100; ++k)
        text += "  <Layer Class=\"TGlobeLayer\" Name=\"world " + std::to_string(k)
            + "\">\r\n   <Objects Class=\"TGlobeLYRReader\" Filename=\"TGWorld.lyr\" />\r\n  </Layer>\r\n";
    text += " </LayerStore>\r\n</TGlobe>\r\n";
    QTemporaryDir dir;
    const std::string file = dir.filePath("hundred.env").toStdString();
    std::ofstream(file, std::ios::binary) << text;
    // Registration comes before SetEnvironmentFile, which meets the Class attributes while
    // loading.
    RegisterLayerFileClasses();
    globe.SetSaveMetaDataLocation(TSaveMetaDataLocation::smdDiscard);
    // Capacity counts kilobytes, as the final check against 2048 * 1024 bytes shows, so the
    // default of 10240 is ten times that budget's size.
    globe.SetCacheCapacity(2048);
    globe.SetEnvironmentFile(file);
    ASSERT_EQ(globe.LayerStore()->Count(), 100);
    for (int k = 0; k < 100; ++k)
        ASSERT_GT(globe.LayerStore()->Layers(k).ObjectSource().Count(), 200) << k;
    const QImage picture = Shown();
    // Land in the middle of the globe, sea beside it.
    EXPECT_NE(picture.pixelColor(210, 160), Aqua());
    EXPECT_EQ(picture.pixelColor(210, 250), Aqua()); // the Gulf of Guinea
    SaveTestPicture(picture, "globe-hundred-layers");
    // Only the objects the frame drew may stay loaded over the budget; the
    // layers of one file share its source, counted once.
    int64_t others = 0;
    std::set<TGlobeObjectSource*> sources;
    for (int k = 0; k < 100; ++k)
        sources.insert(&globe.LayerStore()->Layers(k).ObjectSource());
    // Sums the memory of every loaded object the last frame did not use. Entries that are not
    // TGlobeObject are skipped by the dynamic_cast.
    for (TGlobeObjectSource* shown : sources) {
        TGlobeObjectSource& source = *shown;
        for (int i = 0; i < source.Count(); ++i)
            if (const auto* object = dynamic_cast<const TGlobeObject*>(&source.GetObjectData(i));
                object && !globe.ObjectCache().UsedByLastFrame(*object))
                others += object->MemorySize();
    }
    EXPECT_LE(others, 2048 * 1024);
}

TEST_F(GlobeWidgetTest, ViewStateRoundTripsAndUnitsConvert)
{
    TGlobeProjection& p = globe.Projection();
    // Rotations are set in degrees, while the view state keeps them as whole globe units, so 12.5
    // degrees is rounded from 12.5 times GU_DEGREE.
    p.SetXRotation(12.5);
    p.SetYRotation(-40);
    const TGlobeViewState state = globe.GetViewState();
    EXPECT_EQ(state.XRotation, Rnd(12.5L * GU_DEGREE));
    EXPECT_EQ(state.YRotation, -40 * GU_DEGREE);
    p.SetXRotation(0);
    p.SetYRotation(0);
    // Rotations and origin are scrambled so that SetViewState has something to restore.
    p.SetOrigin({ 5, 6 });
    globe.SetViewState(state);
    EXPECT_EQ(globe.GetViewState().XOrigin, state.XOrigin);
    EXPECT_EQ(globe.GetViewState().YRotation, state.YRotation);
    // One degree of arc is 60 nautical miles; in pixels a length is its globe units times the
    // scale factor.
    EXPECT_NEAR(globe.GUToValue(GU_DEGREE, TGlobeUnitTypes::NauticalMile), 60, 1e-12);
    EXPECT_NEAR(globe.GUToValue(1000, TGlobeUnitTypes::Pixel), 1000 * p.ScaleFactor(), 1e-15);
}

TEST_F(GlobeWidgetTest, SameDevicePointComparesPixels)
{
    const TGlobeProjection& p = globe.Projection();
    const TGeoPoint a = MakeGeoPoint(0, 0);
    // At the whole-globe scale, 1000 units apart land on the same pixel, while 10 degrees apart do
    // not.
    EXPECT_TRUE(SameDevicePoint(p, a, MakeGeoPoint(1000, 0)));
    EXPECT_FALSE(SameDevicePoint(p, a, MakeGeoPoint(GU_DEGREE * 10, 0)));
}

TEST_F(GlobeWidgetTest, RenderToCanvasDrawsAtTheTargetResolutionAndLeavesTheView)
{
    const TGlobeViewState before = globe.GetViewState();
    const int32_t width = globe.CanvasWidth();
    // Runs the buffered and then the unbuffered path; each must leave the on-screen view exactly
    // as it was.
    for (const bool buffered : { true, false }) {
        QImage target(840, 640, QImage::Format_RGB32);
        // 7559 dots per metre is the 192 dpi that OnRender must see as OutputPPI.
        target.setDotsPerMeterX(7559); // 192 dpi
        target.setDotsPerMeterY(7559);
        target.fill(Qt::white);
        int renders = 0;
        // Inside the render the canvas takes the target rectangle's width and the target's
        // resolution.
        globe.OnRender = [&](TGlobe4* g) {
            ++renders;
            EXPECT_EQ(g->Canvas().Width(), 800);
            EXPECT_EQ(g->Canvas().OutputPPI, 192);
        };
        {
            QPainter painter(&target);
            globe.RenderToCanvas(painter, QRect(20, 20, 800, 600), buffered);
        }
        EXPECT_EQ(renders, 1);
        // Outside the target rectangle stays white and its corner gets the black background. (427,
        // 327) is 7 pixels past the rectangle's middle at (420, 320), on the globe surface.
        EXPECT_EQ(target.pixelColor(5, 5), QColor(Qt::white));
        EXPECT_EQ(target.pixelColor(25, 25), QColor(Qt::black));
        EXPECT_EQ(target.pixelColor(427, 327), Aqua());
        EXPECT_EQ(globe.GetViewState().XOrigin, before.XOrigin);
        EXPECT_EQ(globe.GetViewState().ScaleFactor, before.ScaleFactor);
        EXPECT_EQ(globe.CanvasWidth(), width);
        // Afterwards the canvas is back at screen resolution and size.
        EXPECT_EQ(globe.Canvas().OutputPPI, 96);
    }
}

// Saves while the C numeric locale uses a decimal comma. Floats must still be written with a
// point, and the file must load back into a fresh globe.
TEST_F(GlobeWidgetTest, EnvironmentRoundTripWithACommaLocale)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/GlEnv";
    globe.SetDataDirectory(dir.path().toStdString());
    globe.SetSurfaceColor(0x123456);
    globe.SetMinTextHeight(7);
    globe.SetMaxTextHeight(30);
    globe.Projection().SetProjectionClass("TMercatorPrj");
    globe.Projection().SetScaleFactor(0.5e-6L);
    bool saved = false;
    // OnSaveEnvironment may add its own elements, which OnLoadEnvironment in another globe later
    // finds.
    globe.OnSaveEnvironment = [&](TGlobe4*, TGXML_Document& document) {
        saved = true;
        document.Root().AddElement("Extra", std::make_unique<TGXML_Element>());
    };
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale returns static storage that the next call may overwrite, so the old name is copied
    // first.
    const std::string previous = old ? old : "C";
    // If this locale is not installed, setlocale fails and leaves the previous one, so the save
    // still runs.
    std::setlocale(LC_NUMERIC, "pt_BR.UTF-8");
    globe.SaveEnvironmentToFile(file);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_TRUE(saved);
    // Saving writes a file but does not make it the environment file; only loading sets that name.
    EXPECT_EQ(globe.EnvironmentFile(), "");

    TGXML_Document document;
    ASSERT_TRUE(document.LoadFromFile(file));
    const TGXML_Element* element = document.Root().ChildElement("TGlobe");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->StringAttr("DataDirectory"), dir.path().toStdString() + "/");
    EXPECT_EQ(element->StringAttr("MinTextHeight"), "7");
    // ScaleFactor is kept on the Projection element, not on TGlobe.
    EXPECT_EQ(element->StringAttr("ScaleFactor"), "");
    ASSERT_NE(element->ChildElement("Projection"), nullptr);
    EXPECT_EQ(element->ChildElement("Projection")->StringAttr("ScaleFactor"), GXmlFloatText(0.5e-6L));
    EXPECT_EQ(GXmlFloatText(0.5e-6L).find(','), std::string::npos);
    EXPECT_NE(document.Root().ChildElement("Extra"), nullptr);

    TGlobe4 other;
    bool loaded = false;
    // The loaded flag is true only when the Extra element written at save time came back.
    other.OnLoadEnvironment = [&](TGlobe4*, TGXML_Document& d) { loaded = d.Root().ChildElement("Extra"); };
    other.SetEnvironmentFile(file);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(other.EnvironmentFile(), file);
    EXPECT_EQ(other.SurfaceColor(), 0x123456);
    EXPECT_EQ(other.MinTextHeight(), 7);
    EXPECT_EQ(other.MaxTextHeight(), 30);
    EXPECT_EQ(other.DataDirectory(), globe.DataDirectory());
    EXPECT_EQ(other.Projection().ProjectionClass(), "TMercatorPrj");

    // A file that does not exist clears the environment file name.
    other.SetEnvironmentFile(file + ".missing");
    EXPECT_EQ(other.EnvironmentFile(), "");
}

} // namespace

namespace {

TEST_F(GlobeWidgetTest, SurfaceTextureLoadsA256ColourBitmapOrForgetsTheName)
{
    QTemporaryDir dir;
    // An uncompressed bottom-up 8-bit bitmap, every texel of colour 0.
    const int32_t width = 36, height = 18, row = 36, paletteBytes = 256 * 4;
    // The pixel data follows a 14-byte file header, a 40-byte info header and a 1024-byte palette:
    // offset 1078 and total size 1078 + 648 = 1726.
    const int32_t offset = 14 + 40 + paletteBytes, size = offset + row * height;
    QByteArray bmp;
    QDataStream out(&bmp, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(19778) << quint32(size) << quint32(0) << quint32(offset);
    // Info header: one plane, 8 bits per texel, no compression, the pixel byte count, zero
    // resolutions and 256 palette entries.
    out << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(8) << quint32(0)
        << quint32(row * height) << qint32(0) << qint32(0) << quint32(256) << quint32(0);
    // Written little-endian, the only non-zero palette entry puts its lowest byte in the blue slot
    // of entry 0. Every texel uses entry 0, hence QColor(0, 0, 200) at the centre.
    out << quint32(0x000000C8);
    for (int i = 1; i < 256; ++i)
        out << quint32(0);
    for (int i = 0; i < row * height; ++i)
        out << quint8(0);
    const QString good = dir.path() + "/mundo.bmp";
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();
    globe.SetDataDirectory(dir.path().toStdString());
    globe.SetSurfaceTextureName("mundo.bmp");
    EXPECT_EQ(globe.SurfaceTextureName(), "mundo.bmp");
    EXPECT_TRUE(globe.SurfaceTexture()->HasImage());
    const QImage shown = Shown();
    const QPoint centre(globe.Projection().XOrigin(), globe.Projection().YOrigin());
    EXPECT_EQ(shown.pixelColor(centre + QPoint(5, 5)), QColor(0, 0, 200));

    // A file that is not a bitmap clears both the name and the loaded image.
    std::ofstream(dir.path().toStdString() + "/lixo.bmp") << "not a bitmap";
    globe.SetSurfaceTextureName("lixo.bmp");
    EXPECT_EQ(globe.SurfaceTextureName(), "");
    EXPECT_FALSE(globe.SurfaceTexture()->HasImage());
    // A missing file also leaves the name empty.
    globe.SetSurfaceTextureName("missing.bmp");
    EXPECT_EQ(globe.SurfaceTextureName(), "");
}

} // namespace
