// The globe control with real layers: drawing them in the paint pipeline and
// the far-side pass, selecting and clicking objects with QTest mouse events,
// the object cache budget, opening layers by file name and zooming to them.
#include "common/TestPictures.h"
#include "common/WaitFor.h"

#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobeUtils.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Each test gets a 400 by 300 globe on the flat Cartesian model, shown, with the whole world in
// view, so At turns degrees into the pixel positions that the mouse events and grabs use.
class GlobeLayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No scroll bars, so the viewport covers the whole widget.
        globe.SetScrollBars(TScrollStyle::ssNone);
        globe.resize(400, 300);
        globe.Projection().SetProjectionClass("TCartesianPrj");
        globe.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&globe));
        globe.ZoomToRect(0, 0, 0, 0);
    }
    TGlobeLayer& NewLayer(const std::string& name)
    {
        // The layer is created inside the store and returned by reference; DeleteLayer and
        // ClearGlobe remove it.
        TGlobeLayer& layer = globe.LayerStore()->CreateLayer("TGlobeLayer");
        layer.SetName(name);
        return layer;
    }
    // A square of side 2 * half degrees around (long, lat) in the layer.
    TGeoDataObject& Square(TGlobeLayer& layer, int longDeg, int latDeg, int half = 10)
    {
        // The new object is handed the layer's source in its constructor; the test keeps only the
        // reference returned at the end.
        auto* object = new TGeoDataObject(&layer.ObjectSource());
        TPointStore& ring = object->Chains.Chain(0);
        const int32_t x = longDeg * GU_DEGREE, y = latDeg * GU_DEGREE, h = half * GU_DEGREE;
        // Corners are added in 64-bit arithmetic from x; Square(layer, 180, 0, 30) gives corners
        // at 150 and 210 degrees of longitude.
        for (const auto& [dx, dy] : { std::pair { -h, -h }, { h, -h }, { h, h }, { -h, h } })
            ring.Add(MakeGeoPoint(int64_t { x } + dx, y + dy));
        // A closed ring is drawn as a filled area, as the inside-pixel checks show; Changed comes
        // once all corners and the state are in place.
        object->State.include(TGlobeObjectState::osClosed);
        object->Changed();
        return *object;
    }
    QPoint At(int longDeg, int latDeg)
    {
        // Projects the point to canvas pixels, which without scroll bars are also viewport pixels.
        const TProjectedPoint p = globe.Projection().LongLatToXY(longDeg * GU_DEGREE, latDeg * GU_DEGREE);
        return { p.point.X, p.point.Y };
    }
    QImage Shown()
    {
        // Redraw builds a new picture, the synchronous repaint puts it on the viewport, and the
        // grab reads it back.
        globe.Redraw();
        globe.viewport()->repaint();
        return globe.viewport()->grab().toImage();
    }
    void Click(Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        // Press and release at one point make a click, with no move between.
        QTest::mousePress(globe.viewport(), button, modifiers, at);
        QTest::mouseRelease(globe.viewport(), button, modifiers, at);
    }

    TGlobe4 globe;
};

TEST_F(GlobeLayersTest, LayerEventsAndLayersDrawnInThePicture)
{
    std::vector<std::string> events;
    // Creation is logged too, so the two events are the creation and the deletion, in that order.
    globe.OnLayerCreate = [&](TGlobe4*, TGlobeLayer* l) { events.push_back("create " + l->Name()); };
    globe.OnLayerFree = [&](TGlobe4*, TGlobeLayer* l) { events.push_back("free " + l->Name()); };
    TGlobeLayer& layer = NewLayer("Quadrados");
    Square(layer, 0, 0);
    const QImage shown = Shown();
    const QColor inside = shown.pixelColor(At(3, 3));
    // A point 3 degrees inside the square shows something other than the colour that comes back
    // once the layer is deleted.
    EXPECT_NE(inside, ToQColor(0xFFFF00));
    globe.LayerStore()->DeleteLayer(layer);
    EXPECT_EQ(Shown().pixelColor(At(3, 3)), ToQColor(0xFFFF00));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "free Quadrados");
}

// An animated layer is drawn over the kept picture: after Invalidate and a repaint, OnRender has
// still run only once, yet the square looks the same.
TEST_F(GlobeLayersTest, AnimatedLayersAreDrawnOnTopWithoutANewPicture)
{
    TGlobeLayer& layer = NewLayer("Movel");
    Square(layer, 0, 0);
    layer.SetAnimated(true);
    int renders = 0;
    globe.OnRender = [&](TGlobe4*) { ++renders; };
    const QImage first = Shown();
    EXPECT_NE(first.pixelColor(At(3, 3)), ToQColor(0xFFFF00));
    globe.Invalidate();
    globe.viewport()->repaint();
    EXPECT_EQ(renders, 1);
    EXPECT_EQ(globe.viewport()->grab().toImage().pixelColor(At(3, 3)), first.pixelColor(At(3, 3)));
}

// Each left click on an object makes it the only one selected; clicked gains one entry per such
// click, 2 by the end.
TEST_F(GlobeLayersTest, LeftClickSelectsAloneAndFiresOnObjectClick)
{
    TGlobeLayer& layer = NewLayer("Quadrados");
    TGeoDataObject& a = Square(layer, -60, 0);
    TGeoDataObject& b = Square(layer, 60, 0);
    std::vector<TGlobeObject*> clicked, changed;
    globe.OnObjectClick = [&](TGlobe4*, TGlobeObject* o) { clicked.push_back(o); };
    globe.OnObjectSelectChange = [&](TGlobe4*, TGlobeObject* o) { changed.push_back(o); };

    Click(Qt::LeftButton, At(-60, 0));
    EXPECT_TRUE(a.Selected());
    EXPECT_EQ(clicked, std::vector<TGlobeObject*> { &a });
    EXPECT_FALSE(changed.empty());
    Click(Qt::LeftButton, At(60, 0));
    EXPECT_FALSE(a.Selected());
    EXPECT_TRUE(b.Selected());
    // Right click: neither selection nor OnObjectClick.
    Click(Qt::RightButton, At(-60, 0));
    EXPECT_FALSE(a.Selected());
    EXPECT_TRUE(b.Selected());
    EXPECT_EQ(clicked.size(), 2u);
    // Empty globe clears the selection.
    Click(Qt::LeftButton, At(0, 60));
    EXPECT_FALSE(b.Selected());
    EXPECT_EQ(globe.LayerStore()->SelectedObject(), nullptr);
    EXPECT_EQ(clicked.size(), 2u);
}

// Without goMultiSelect, a Ctrl click on b leaves a selected and b not. With it, a Ctrl click adds
// b, and a Ctrl click on a takes a out.
TEST_F(GlobeLayersTest, CtrlClickTogglesSelectionWithMultiSelect)
{
    TGlobeLayer& layer = NewLayer("Quadrados");
    TGeoDataObject& a = Square(layer, -60, 0);
    TGeoDataObject& b = Square(layer, 60, 0);
    Click(Qt::LeftButton, At(-60, 0));
    Click(Qt::LeftButton, At(60, 0), Qt::ControlModifier);
    EXPECT_TRUE(a.Selected());
    EXPECT_FALSE(b.Selected());
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goMultiSelect });
    Click(Qt::LeftButton, At(60, 0), Qt::ControlModifier);
    EXPECT_TRUE(a.Selected());
    EXPECT_TRUE(b.Selected());
    EXPECT_EQ(globe.LayerStore()->SelectedCount(), 2);
    Click(Qt::LeftButton, At(-60, 0), Qt::ControlModifier);
    EXPECT_FALSE(a.Selected());
}

TEST_F(GlobeLayersTest, DisabledLayerIsNotHit)
{
    TGlobeLayer& layer = NewLayer("Quadrados");
    TGeoDataObject& a = Square(layer, 0, 0);
    // A disabled layer still holds its object, but clicks pass over it: no selection and no
    // OnObjectClick.
    layer.SetEnabled(false);
    int clicks = 0;
    globe.OnObjectClick = [&](TGlobe4*, TGlobeObject*) { ++clicks; };
    Click(Qt::LeftButton, At(0, 0));
    EXPECT_FALSE(a.Selected());
    EXPECT_EQ(clicks, 0);
}

// With both rotations at zero, a 60-degree square at 180 degrees lies right behind the canvas
// centre. When opaque, the centre shows the empty colour; when transparent, the back square shows
// in clSilver.
TEST_F(GlobeLayersTest, FarSidePassDrawsBackObjectsInTheTransparentBrush)
{
    globe.Projection().SetProjectionClass("TSphericalPrj");
    globe.ZoomToRect(0, 0, 0, 0);
    globe.Projection().SetXRotation(0);
    globe.Projection().SetYRotation(0);
    TGlobeLayer& layer = NewLayer("Costas");
    Square(layer, 180, 0, 30);
    globe.SetGraticuleDrawMode(TGraticuleDraw::gdNone);
    const QPoint centre(globe.CanvasWidth() / 2, globe.CanvasHeight() / 2);
    EXPECT_EQ(Shown().pixelColor(centre), ToQColor(0xFFFF00));
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goTransparentGlobe });
    EXPECT_EQ(Shown().pixelColor(centre), ToQColor(clSilver));
}

TEST_F(GlobeLayersTest, CenterOnObjectAndZoomToLayer)
{
    TGlobeLayer& layer = NewLayer("Quadrados");
    TGeoDataObject& a = Square(layer, 40, 20, 2);
    // Called with null first; the test only needs it to return and leave the next call to centre
    // on a.
    globe.CenterOnObject(nullptr);
    globe.CenterOnObject(&a);
    // Within a pixel of the whole-world view.
    EXPECT_NEAR(globe.Projection().CenterLongitude(), 40, 0.9);
    EXPECT_NEAR(globe.Projection().CenterLatitude(), 20, 0.9);
    globe.CenterOn(0, 0);
    // Scale before the zoom; the 4-degree square must end more than ten times larger and centred
    // within 0.1 degree.
    const long double before = globe.Projection().ScaleFactor();
    ZoomToLayer(layer);
    EXPECT_GT(globe.Projection().ScaleFactor(), before * 10);
    EXPECT_NEAR(globe.Projection().CenterLongitude(), 40, 0.1);
    EXPECT_NEAR(globe.Projection().CenterLatitude(), 20, 0.1);
}

TEST_F(GlobeLayersTest, OpenLayerFileByExtension)
{
    // The reader is picked by extension regardless of case; an unknown extension gives an empty
    // name.
    EXPECT_EQ(ReaderClassForFile("TGWorld.lyr"), "TGlobeLYRReader");
    EXPECT_EQ(ReaderClassForFile("/dados/paises.Shp"), "TGlobeSHPReader");
    EXPECT_EQ(ReaderClassForFile("c.MIF"), "TGlobeMIFReader");
    EXPECT_EQ(ReaderClassForFile("notas.txt"), "");
    // A missing file gives -1 and adds no layer. An existing file with an unknown extension still
    // gets a layer, and the return value is its index: 1, after "Primeira".
    EXPECT_EQ(OpenLayerFile(globe, "/nowhere/missing.lyr"), -1);
    EXPECT_EQ(globe.LayerStore()->Count(), 0);
    QTemporaryDir dir;
    const std::string text = dir.path().toStdString() + "/notas.txt";
    std::ofstream(text) << "x";
    NewLayer("Primeira");
    EXPECT_EQ(OpenLayerFile(globe, text), 1);
    EXPECT_EQ(globe.LayerStore()->Count(), 2);
}

TEST_F(GlobeLayersTest, CacheBudgetFiresOnReduceCacheMemory)
{
    // With capacity 1, the first 1000 added stay within budget, while the further 100 go over it
    // and fire OnReduceCacheMemory once.
    globe.SetCacheCapacity(1);
    int reduce = 0;
    globe.OnReduceCacheMemory = [&](TGlobe4*) { ++reduce; };
    globe.ObjectCache().AddCacheMemory(1000);
    EXPECT_EQ(reduce, 0);
    globe.ObjectCache().AddCacheMemory(100);
    EXPECT_EQ(reduce, 1);
}

TEST_F(GlobeLayersTest, ClearGlobeFreesTheLayers)
{
    NewLayer("a");
    NewLayer("b");
    // Besides the layers, ClearGlobe forgets the environment file name.
    globe.ClearGlobe();
    EXPECT_EQ(globe.LayerStore()->Count(), 0);
    EXPECT_EQ(globe.EnvironmentFile(), "");
}

// Several layers with presenters and a projection saved and loaded give the
// same picture; a layer whose file has gone ends the loading there.
class GlobeEnvironmentTest : public GlobeLayersTest {
protected:
    // Writes three 8-degree squares at latitudes -40, 0 and 40 through a scratch globe, so the
    // fixture's globe gains no layer, and returns the file's path in the temporary folder.
    QString WriteSquares(const QString& name, int longDeg)
    {
        TGlobe4 scratch;
        TGlobeLayer& layer = scratch.LayerStore()->CreateLayer("TGlobeLayer");
        // Drawn by presenter 7 of the globe's layer, which only the
        // environment holds.
        for (int lat = -40; lat <= 40; lat += 40)
            Square(layer, longDeg, lat, 8).SetPresenterID(7);
        const QString file = dir.path() + "/" + name;
        TGlobeLYRWriter writer(layer);
        EXPECT_TRUE(writer.WriteToFile(file.toStdString()));
        return file;
    }
    QImage Picture(TGlobe4& g)
    {
        // An off-screen picture of the same 400 by 300 size, so a shown globe and one never shown
        // can be compared pixel for pixel.
        QImage image(400, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        g.RenderToCanvas(painter, QRect(0, 0, 400, 300), true);
        return image;
    }
    QTemporaryDir dir;
};

TEST_F(GlobeEnvironmentTest, SavedAndLoadedGlobeDrawsTheSamePicture)
{
    RegisterLayerFileClasses();
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << WriteSquares(QString("camada%1.lyr").arg(i), -120 + 80 * i);
    for (const QString& file : files)
        ASSERT_GE(OpenLayerFile(globe, file.toStdString()), 0);
    auto presenter = std::make_unique<TPolygonPresenter>(&globe, 7);
    presenter->PolyBrush.SetBrushAttributes(0x0000C0, TGlobeBrushStyle::bsSolid);
    globe.LayerStore()->Layers(1).Presenters().Add(std::move(presenter));
    globe.Projection().SetProjectionClass("TMercatorPrj");
    globe.ZoomToRect(0, 0, 0, 0);
    globe.Projection().SetYRotation(20);
    globe.SetSurfaceColor(0x404000);
    const QImage before = Picture(globe);
    const std::string environment = (dir.path() + "/GlEnv").toStdString();
    // The layers, presenter, projection and surface colour set above have to come back from this
    // file alone for the second globe's picture to match.
    globe.SaveEnvironmentToFile(environment);

    TGlobe4 other;
    other.SetScrollBars(TScrollStyle::ssNone);
    other.resize(400, 300);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.SetEnvironmentFile(environment);
    ASSERT_EQ(other.LayerStore()->Count(), 4);
    EXPECT_EQ(other.Projection().ProjectionClass(), "TMercatorPrj");
    const QImage after = Picture(other);
    SaveTestPicture(before, "environment-before");
    SaveTestPicture(after, "environment-after");
    EXPECT_EQ(after, before);

    // The second file and its ".md" file are both removed. Reloading then keeps only camada0.lyr,
    // although the third and fourth files still exist.
    QFile::remove(files[1]);
    QFile::remove(files[1] + ".md");
    other.SetEnvironmentFile(environment);
    ASSERT_EQ(other.LayerStore()->Count(), 1);
    EXPECT_EQ(other.LayerStore()->Layers(0).Name(), "camada0.lyr");
}

// A document that lists one file many times holds it once: memory grows
// with the distinct files, not with the layers.
TEST_F(GlobeEnvironmentTest, LayersOfOneFileShareOneSource)
{
    RegisterLayerFileClasses();
    ASSERT_GE(OpenLayerFile(globe, WriteSquares("mundo.lyr", 0).toStdString()), 0);
    ASSERT_GE(OpenLayerFile(globe, WriteSquares("outro.lyr", 60).toStdString()), 0);
    // Builds the document in memory, then adds 200 copies of the first Layer element to it.
    TGXML_Document document = globe.EnvironmentDocument();
    TGXML_Element& store = *document.Root().ChildElement("TGlobe")->ChildElement("LayerStore");
    const TGXML_Element& world = *store.ChildElement("Layer", 0);
    for (int k = 0; k < 200; ++k)
        store.InsertElement(store.Entries().size() - 1, "Layer", world.Clone()); // before "outro.lyr"
    const std::string environment = (dir.path() + "/Repetido").toStdString();
    document.SaveToFile(environment);

    TGlobe4 other;
    // The environment loads into a globe that is never shown.
    other.SetEnvironmentFile(environment);
    TGlobeLayerStore& layers = *other.LayerStore();
    // 2 original layers plus 200 copies. The copies share one source object with the first layer,
    // while outro.lyr has its own.
    ASSERT_EQ(layers.Count(), 202);
    for (int k = 1; k <= 200; ++k)
        ASSERT_EQ(&layers.Layers(k).ObjectSource(), &layers.Layers(0).ObjectSource()) << k;
    EXPECT_NE(&layers.Layers(201).ObjectSource(), &layers.Layers(0).ObjectSource());
    EXPECT_EQ(layers.Layers(201).Name(), "outro.lyr");
    // Saved again, every layer still names its file.
    EXPECT_EQ(other.EnvironmentDocument().AsText(), document.AsText());
}

} // namespace

namespace {

// With goInterruptable, a zoom drag begun while the first object draws stops the redraw: fewer
// than half of the 600 squares are drawn, OnRender never runs and the picture stays stale.
TEST_F(GlobeLayersTest, DragDuringARedrawInterruptsItAndLeavesThePictureStale)
{
    globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goInterruptable });
    TGlobeLayer& layer = NewLayer("Muitos");
    for (int i = 0; i < 600; ++i)
        Square(layer, -170 + (i % 34) * 10, -80 + (i / 34) * 9, 1);
    int drawn = 0, renders = 0;
    globe.OnRender = [&](TGlobe4*) { ++renders; };
    globe.OnObjectRender = [&](TGlobe4*, TGlobeObject&, TGlobeObjectStateSet) {
        if (++drawn == 1) {
            // A zoom drag arrives while the layer draws.
            QTest::mousePress(globe.viewport(), Qt::RightButton, {}, { 10, 10 });
            QTest::mouseMove(globe.viewport(), { 60, 60 });
        }
    };
    globe.Redraw();
    globe.viewport()->repaint();
    EXPECT_LT(drawn, 300);
    EXPECT_EQ(renders, 0);
    EXPECT_TRUE(globe.PictureIsStale());
    QTest::mousePress(globe.viewport(), Qt::LeftButton, {}, { 60, 60 });
}

TEST_F(GlobeLayersTest, LongRedrawIsShownWhileItGrows)
{
    TGlobeLayer& layer = NewLayer("Muitos");
    // 60 columns 5 degrees apart from -170, and 50 rows 3 degrees apart from -80.
    for (int i = 0; i < 3000; ++i)
        Square(layer, -170 + (i % 60) * 5, -80 + (i / 60) * 3, 1);
    int paints = 0, renders = 0, objects = 0;
    // Counts paint events on the viewport and returns false, so each paint still goes through.
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c)
            : count(c)
        {
        }
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::Paint;
            return false;
        }
    } counter(paints);
    globe.viewport()->installEventFilter(&counter);
    globe.OnRender = [&](TGlobe4*) { ++renders; };
    globe.OnObjectRender = [&](TGlobe4*, TGlobeObject&, TGlobeObjectStateSet) {
        // Slow enough that the periodic copies come due.
        if (++objects % 256 == 0)
            QThread::msleep(3);
    };
    // A periodic update time of 1, with the 3 ms sleep every 256 objects, lets the viewport
    // repaint from the growing picture several times before the redraw ends.
    globe.SetPeriodicUpdateTime(1);
    globe.Redraw();
    // OnRender runs when the redraw completes; WaitFor waits for that.
    ASSERT_TRUE(WaitFor([&] { return renders > 0; }));
    EXPECT_EQ(renders, 1);
    EXPECT_FALSE(globe.PictureIsStale());
    // At least four paints arrive, yet OnRender runs once and the picture ends current.
    EXPECT_GE(paints, 4);
    // Removed before counter, a local, is destroyed at the end of the test.
    globe.viewport()->removeEventFilter(&counter);
}

} // namespace

namespace {

// A layer and two handlers: OnRender leaves the painter in a state of its
// own, OnPaint draws with the canvas's state. What a handler draws must look
// the same whoever drew before it.
void PaintedScene(TGlobe4& g)
{
    // Sets the globe up without showing it, so the same scene can be rendered fresh or after a
    // window paint.
    g.SetScrollBars(TScrollStyle::ssNone);
    g.resize(400, 300);
    g.Projection().SetProjectionClass("TCartesianPrj");
    g.ZoomToRect(0, 0, 0, 0);
    TGlobeLayer& layer = g.LayerStore()->CreateLayer("TGlobeLayer");
    auto* object = new TGeoDataObject(&layer.ObjectSource());
    const int32_t h = 20 * GU_DEGREE;
    for (const auto& [dx, dy] : { std::pair { -h, -h }, { h, -h }, { h, h }, { -h, h } })
        object->Chains.Chain(0).Add(MakeGeoPoint(dx, dy));
    object->State.include(TGlobeObjectState::osClosed);
    object->Changed();
    g.OnRender = [](TGlobe4* sender) {
        // Raw QPainter changes: antialiasing, a 9-pixel pen and a red brush, none of which the
        // canvas selected.
        QPainter* painter = sender->Canvas().DC();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::red, 9));
        painter->setBrush(Qt::red);
        painter->drawEllipse(QPoint(60, 60), 15, 15);
    };
    // RenderLine draws with what the canvas has selected, so any painter state left by OnRender
    // would change this line.
    g.OnPaint = [](TGlobe4* sender) {
        sender->RenderLine(MakeGeoPoint(-120 * GU_DEGREE, -60 * GU_DEGREE),
            MakeGeoPoint(120 * GU_DEGREE, 60 * GU_DEGREE), 8);
    };
}

QImage RenderedToCanvas(TGlobe4& g)
{
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    g.RenderToCanvas(painter, QRect(0, 0, 400, 300), true);
    return image;
}

// A globe never shown and one shown and painted once must give the same picture from
// RenderToCanvas, and that picture must equal what the window showed.
TEST(GlobeRenderToCanvas, GivesTheWindowsPictureBeforeAndAfterAWindowPaint)
{
    TGlobe4 fresh;
    PaintedScene(fresh);
    const QImage first = RenderedToCanvas(fresh);

    TGlobe4 shown;
    PaintedScene(shown);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    shown.Redraw();
    shown.viewport()->repaint();
    // Converted to the format that RenderedToCanvas uses before the images are compared.
    const QImage window = shown.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage afterPaint = RenderedToCanvas(shown);
    SaveTestPicture(first, "render-to-canvas-fresh");
    SaveTestPicture(window, "render-to-canvas-window");
    SaveTestPicture(afterPaint, "render-to-canvas-after-paint");
    EXPECT_EQ(afterPaint, first);
    EXPECT_EQ(afterPaint, window);
}

} // namespace
