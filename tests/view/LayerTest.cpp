/*
 * Drives layers, their object sources and the layer store of a LayerTestGlobe through whole
 * scenarios: objects are created straight into a layer's source, then indexes, bounding
 * rectangles, zoom visibility, rendering, hit tests, selection, searches and saved environments
 * are checked against it. The fixture's globe owns the store, NewLayer asks that store for a plain
 * TGlobeLayer, and AddSquare builds a closed four-corner chain given in degrees. Rendering tests
 * call BeginDraw before Render and read the picture afterwards, so pixel checks see only what that
 * Render drew. Several tests build their own globe of another size or projection instead of using
 * the fixture's.
 */
#include "LayerTestGlobe.h"

#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeProjection.h"
#include "platform/GlobeException.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenterStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

using enum TGlobeObjectState;

namespace {

class LayerTest : public ::testing::Test {
protected:
    // Layers are made through the fixture globe's store, so the store's counts, indexes, searches
    // and layer notifications below all see them.
    TGlobeLayer& NewLayer() { return globe.store->CreateLayer("TGlobeLayer"); }

    // A closed square of side degrees with its south-west corner at (x, y) degrees.
    TGeoDataObject& AddSquare(TGlobeLayer& layer, int x, int y, int side = 10)
    {
        // Creating the object on the layer's source is what puts it in the layer: the tests find
        // it afterwards by source index and count without any separate add call. The object is
        // returned as a reference and is not freed here.
        auto* object = new TGeoDataObject(&layer.ObjectSource());
        TPointStore& chain = object->Chains.Chain(0);
        chain.Add({ x * GU_DEGREE, y * GU_DEGREE, 0 });
        chain.Add({ (x + side) * GU_DEGREE, y * GU_DEGREE, 0 });
        chain.Add({ (x + side) * GU_DEGREE, (y + side) * GU_DEGREE, 0 });
        chain.Add({ x * GU_DEGREE, (y + side) * GU_DEGREE, 0 });
        object->SetClosed(true);
        return *object;
    }

    TGeoPoint Degrees(long double x, long double y) const { return DegreesToGeoPoint(x, y); }

    // Each test gets a fresh globe with its own store, projection and notification counts.
    LayerTestGlobe globe;
};

} // namespace

// --- Object source ----------------------------------------------------------------

TEST_F(LayerTest, RemovingAnObjectRenumbersTheOnesAfterIt)
{
    TGlobeLayer& layer = NewLayer();
    std::vector<TGeoDataObject*> objects;
    for (int k = 0; k < 10; ++k)
        objects.push_back(&AddSquare(layer, k, 0, 1));
    TGlobeObjectSource& source = layer.ObjectSource();
    // Deleting an object through its pointer takes it out of its source: of ten squares, removing
    // index 3 leaves nine and shifts objects 4 to 9 down to indexes 3 to 8.
    delete objects[3];
    ASSERT_EQ(source.Count(), 9);
    for (int k = 4; k < 10; ++k)
        EXPECT_EQ(objects[static_cast<size_t>(k)]->ObjectIndex, k - 1);
    EXPECT_EQ(&source.GetObject(3), objects[4]);
    EXPECT_TRUE(source.Modified());

    // Moving index 0 to 8 shifts the objects between them down by one, so the old object 0 ends at
    // 8 and the old object 1 at 0.
    source.MoveObject(0, 8);
    EXPECT_EQ(objects[0]->ObjectIndex, 8);
    EXPECT_EQ(objects[1]->ObjectIndex, 0);
}

TEST_F(LayerTest, TheLastLayerToLetGoFreesTheSource)
{
    TGlobeLayer& first = NewLayer();
    AddSquare(first, 0, 0);
    TGlobeObjectSource* source = first.AttachedSource();
    TGlobeLayer& second = NewLayer();
    second.SetObjectSource(source);
    EXPECT_EQ(source->LayerCount(), 2);
    // Deleting one of two sharing layers leaves the source alive with its square; only when the
    // last layer drops it with SetObjectSource(nullptr) is gnSourceFreed sent and the source gone
    // from the globe's object cache.
    first.Delete();
    EXPECT_EQ(globe.Count(TGlobeNotification::gnSourceFreed), 0);
    EXPECT_EQ(second.ObjectSource().Count(), 1);
    second.SetObjectSource(nullptr);
    EXPECT_EQ(globe.Count(TGlobeNotification::gnSourceFreed), 1);
    EXPECT_TRUE(globe.ObjectCache().Sources().empty());
}

TEST_F(LayerTest, SourceIndexRulesAndReaderFailures)
{
    TGlobeObjectSource& source = NewLayer().ObjectSource();
    // SetCount makes two empty slots marked osNew; no object exists for them, so GetObject has to
    // ask the reader, which gives none and throws.
    source.SetCount(2);
    EXPECT_TRUE(source.GetObjectState(1).contains(osNew));
    try {
        // Index 2 is one past the last slot: valid indexes run from 0 to Count() - 1, and the
        // message names the bad index.
        source.GetObjectData(2);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "GetObjectData: Invalid Index 2");
    }
    EXPECT_THROW(source.SetObjectData(-1, nullptr), std::out_of_range);
    try {
        source.GetObject(0);
        ADD_FAILURE();
    } catch (const EGlobeException& e) {
        EXPECT_STREQ(e.what(), "TGlobeReader returned nil object");
    }
    // The failed read leaves the source out of its loading state, and both slots stay; capacity
    // already runs well ahead of the count.
    EXPECT_FALSE(source.Loading());
    EXPECT_EQ(source.Count(), 2);
    EXPECT_GE(source.Capacity(), 257);
}

TEST_F(LayerTest, SourceRectangleWidensByOneAndStopsAtTheDateLine)
{
    TGlobeLayer& layer = NewLayer();
    // An empty layer reports a one-unit rectangle at the origin.
    EXPECT_EQ(layer.GetLayerMER(), (TMER { 0, 0, 1, 1 }));
    AddSquare(layer, 10, 20);
    AddSquare(layer, 175, -5);
    // The squares span 10 to 20 and 175 to 185 degrees east; the eastern edge stops at 180, giving
    // 180 - 10 degrees of width, and -5 to 30 degrees north gives 35 of height. The left and
    // bottom move out one unit and the width and height each grow by one.
    EXPECT_EQ(layer.GetLayerMER(),
        (TMER { 10 * GU_DEGREE - 1, -5 * GU_DEGREE - 1, GU_180_DEGREE - 10 * GU_DEGREE + 1,
            35 * GU_DEGREE + 1 }));
}

// --- Layer ------------------------------------------------------------------------

TEST_F(LayerTest, ZoomRangeInItsUnits)
{
    TGlobeLayer& layer = NewLayer();
    // In the layer's default zoom units a minimum of 10 puts the threshold between altitudes
    // 900000, still hidden, and 900100, shown.
    layer.SetZoomMin(10);
    TGlobeProjection& projection = globe.Projection();
    projection.SetAltitude(900000);
    ASSERT_EQ(projection.Altitude(), 900000);
    EXPECT_FALSE(layer.IsVisibleAtZoom());
    projection.SetAltitude(900100);
    EXPECT_TRUE(layer.IsVisibleAtZoom());
    // A maximum of 11 hides the layer again somewhere between altitudes 990000 and 1000000.
    layer.SetZoomMax(11);
    projection.SetAltitude(990000);
    EXPECT_TRUE(layer.IsVisibleAtZoom());
    projection.SetAltitude(1000000);
    EXPECT_FALSE(layer.IsVisibleAtZoom());

    // Changing units converts the stored limits rather than keeping the numbers: 10 and 11 become
    // 19 and 20 in kilometres, and the change counts as a modification.
    layer.SetZoomUnits(TGlobeUnitTypes::Kilometer);
    EXPECT_EQ(layer.ZoomMin(), 19);
    EXPECT_EQ(layer.ZoomMax(), 20);
    EXPECT_TRUE(layer.Modified());
}

TEST_F(LayerTest, NameFallsBackToTheSourceThenTheClass)
{
    TGlobeLayer& layer = NewLayer();
    // With no name of its own and no source name the layer reports its class name.
    EXPECT_EQ(layer.Name(), "TGlobeLayer");
    // A source name shows through without marking the layer modified; SetName trims the
    // surrounding spaces and does mark it.
    layer.ObjectSource().Name = "Rios";
    EXPECT_EQ(layer.Name(), "Rios");
    EXPECT_FALSE(layer.Modified());
    layer.SetName("  Estradas ");
    EXPECT_EQ(layer.Name(), "Estradas");
    EXPECT_TRUE(layer.Modified());
}

TEST_F(LayerTest, TinyObjectsAreOneGreyPixelAndHiddenPresentersHideTheirObjects)
{
    TGlobeLayer& layer = NewLayer();
    layer.Presenters().Add(std::make_unique<TPolygonPresenter>(&globe, 3));
    // The presenter is found again by ID 3, the ID the large square is given below.
    auto& presenter = dynamic_cast<TPolygonPresenter&>(*layer.FindPresenter(3));
    // The colour value 0x0000FF comes out as Qt red in the picture, as the check further down
    // expects.
    presenter.PolyBrush.SetBrushColor(0x0000FF);
    AddSquare(layer, -100, -40, 60).SetPresenterID(3);
    // Under two pixels of a 360 x 180 world view (one degree a pixel).
    auto* tiny = new TGeoDataObject(&layer.ObjectSource());
    tiny->Chains.Chain(0).Add(Degrees(40.2L, 30.2L));
    tiny->Chains.Chain(0).Add(Degrees(41.5L, 31.5L));
    // Object 1 is the tiny one, spanning 1.3 degrees and so under two pixels at one degree a
    // pixel; the 60-degree square, object 0, is not tiny.
    EXPECT_TRUE(layer.ObjectRenderState(1).contains(osTiny));
    EXPECT_FALSE(layer.ObjectRenderState(0).contains(osTiny));

    globe.BeginDraw();
    layer.Render();
    const QImage picture = globe.Picture();
    // A tiny object is drawn as one grey pixel at the projection of its rectangle's left and
    // bottom edges.
    const TProjectedPoint corner = globe.Projection().LongLatToXY(tiny->GetMER().Left, tiny->GetMER().Bottom);
    EXPECT_EQ(picture.pixelColor(corner.point.X, corner.point.Y), QColor(0x80, 0x80, 0x80));
    const TProjectedPoint inside = globe.Projection().GeoToXY(Degrees(-70, -10));
    EXPECT_EQ(picture.pixelColor(inside.point.X, inside.point.Y), QColor(Qt::red));

    // Hiding the presenter keeps the square from being drawn at all, so the point inside it is no
    // longer red.
    presenter.Hidden = true;
    globe.canvas->SetImageSize(360, 180, 96);
    globe.BeginDraw();
    layer.Render();
    const QImage hidden = globe.Picture();
    EXPECT_NE(hidden.pixelColor(inside.point.X, inside.point.Y), QColor(Qt::red));
}

// A tiny object is drawn from its corner alone; the picture must be the one
// the rectangle's visibility rules give, on both sides of a turning globe.
TEST_F(LayerTest, TinyObjectsShowExactlyWhereTheirRectangleIsVisible)
{
    // farSidePass chooses which hemisphere pass the projection draws; drawn says whether the tiny
    // object should appear in that pass.
    struct Case {
        int longitude, latitude;
        bool farSidePass, drawn;
    };
    // Longitude 10 is on the face seen first and 170 on the back: each shows only in its own pass,
    // the front pass for 10 and the far-side pass for 170.
    const Case cases[] = {
        { 10, 10, false, true },
        { 170, 10, false, false },
        { 170, 10, true, true },
        { 10, 10, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.longitude << " " << c.farSidePass);
        // A new 200 x 200 spherical globe for each case, so no picture or projection setting
        // carries over between cases.
        LayerTestGlobe sphere(200, 200, "TSphericalPrj");
        TGlobeLayer& layer = sphere.store->CreateLayer("TGlobeLayer");
        auto* tiny = new TGeoDataObject(&layer.ObjectSource());
        tiny->Chains.Chain(0).Add(Degrees(c.longitude, c.latitude));
        tiny->Chains.Chain(0).Add(Degrees(c.longitude + 0.5L, c.latitude + 0.5L));
        sphere.Projection().FarSidePass = c.farSidePass;
        const TGlobeObjectStateSet state = layer.ObjectRenderState(0);
        // Anything visible here must also be tiny, so the single-pixel path is the one that draws
        // it.
        ASSERT_TRUE(state.contains(osTiny) || !state.contains(osVisible));
        const TGlobeObjectState face = c.farSidePass ? osBackFace : osFace;
        // The state alone must predict the picture: visible and on the face that matches the pass.
        EXPECT_EQ(state.contains(osVisible) && state.contains(face), c.drawn);

        sphere.BeginDraw();
        layer.Render();
        const QImage picture = sphere.Picture();
        int grey = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                grey += picture.pixelColor(x, y) == QColor(0x80, 0x80, 0x80) ? 1 : 0;
        // Exactly one grey pixel when drawn, none otherwise.
        EXPECT_EQ(grey, c.drawn ? 1 : 0);
    }
}

TEST_F(LayerTest, RendersThroughPresentersWithTitles)
{
    LayerTestGlobe big(720, 360);
    TGlobeLayer& layer = big.store->CreateLayer("TGlobeLayer");
    auto polygon = std::make_unique<TPolygonPresenter>(&big, 1);
    polygon->PolyBrush.SetBrushColor(0x00C000);
    polygon->PolyPen.SetPenColor(0x004000);
    polygon->TitleAlignment = TTitleAlignment::taCenter;
    polygon->TitleFont.SetFontSize(12);
    layer.Presenters().Add(std::move(polygon));
    auto line = std::make_unique<TPolylinePresenter>(&big, 2);
    line->PolyPen.SetPenColor(0xFF0000);
    line->PolyPen.SetPenWidth(3);
    layer.Presenters().Add(std::move(line));
    auto* area = new TGeoDataObject(&layer.ObjectSource());
    // Four corners of an open chain; the polygon presenter it is given draws it as a filled area.
    for (const auto& [x, y] : { std::pair { -60, -30 }, { 0, -40 }, { 20, 10 }, { -40, 40 } })
        area->Chains.Chain(0).Add(Degrees(x, y));
    area->Title = "Mata";
    area->SetPresenterID(1);
    auto* river = new TGeoDataObject(&layer.ObjectSource());
    for (int x = 40; x <= 160; x += 20)
        river->Chains.Chain(0).Add(Degrees(x, (x / 20) % 2 ? 20 : -20));
    river->SetPresenterID(2);
    big.BeginDraw();
    layer.Render();
    const QImage picture = big.Picture();
    big.canvas->BeginImageDraw(nullptr);
    big.SavePicture("layer-presenters-titles");
    const TProjectedPoint inside = big.Projection().GeoToXY(Degrees(-20, -20));
    // The fill value 0x00C000 shows as green 0xC0, and below the pen value 0xFF0000 shows as blue.
    EXPECT_EQ(picture.pixelColor(inside.point.X, inside.point.Y), QColor(0, 0xC0, 0));
    const TProjectedPoint onLine = big.Projection().GeoToXY(Degrees(40, -20));
    EXPECT_EQ(picture.pixelColor(onLine.point.X, onLine.point.Y), QColor(0, 0, 0xFF));
}

TEST_F(LayerTest, TitlesAreDrawnAfterEveryObjectOfTheLayer)
{
    // A wide name over its eastern neighbour, which is drawn later.
    LayerTestGlobe big(720, 360);
    TGlobeLayer& layer = big.store->CreateLayer("TGlobeLayer");
    auto presenter = std::make_unique<TPolygonPresenter>(&big, 1);
    presenter->PolyBrush.SetBrushColor(0x00C000);
    presenter->PolyPen.SetPenColor(0x00C000);
    presenter->TitleAlignment = TTitleAlignment::taCenter;
    presenter->TitleFont.SetFontSize(14);
    layer.Presenters().Add(std::move(presenter));
    // The west square spans -20 to 0 degrees and the east one 0 to 20 and is drawn after it; the
    // west square's centred title is wide enough to run over the east one.
    TGeoDataObject& west = AddSquare(layer, -20, -10, 20);
    west.Title = "WWWWWWWWWWWW";
    AddSquare(layer, 0, -10, 20);
    for (int i = 0; i < 2; ++i)
        layer.ObjectSource().GetObject(i).SetPresenterID(1);
    big.BeginDraw();
    layer.Render();
    const QImage picture = big.Picture();
    big.canvas->BeginImageDraw(nullptr);
    big.SavePicture("layer-titles-on-top");
    // Sample the east square's inside, 2 degrees in from its edges: its fill and border are green
    // 0xC0, so only title ink falls under the 0x60 limit.
    const TPoint from = big.Projection().GeoToXY(Degrees(2, -8)).point;
    const TPoint to = big.Projection().GeoToXY(Degrees(18, 8)).point;
    int titlePixels = 0;
    for (int y = to.Y; y <= from.Y; ++y)
        for (int x = from.X; x <= to.X; ++x)
            titlePixels += picture.pixelColor(x, y).green() < 0x60 ? 1 : 0; // dark ink, not the fill
    EXPECT_GT(titlePixels, 20) << "the name shows over the neighbour";
}

TEST_F(LayerTest, RenderingStopsAtTheNextCheckWhenInterrupted)
{
    TGlobeLayer& layer = NewLayer();
    // 600 squares on a 30 by 20 grid, longitudes -150 to 140 and latitudes -80 to 72.
    for (int k = 0; k < 600; ++k)
        AddSquare(layer, (k % 30) * 10 - 150, (k / 30) * 8 - 80, 5);
    globe.options.include(TGlobeOption::goInterruptable);
    int drawn = 0;
    // Setting the flag while the first object is drawn stops rendering before the second.
    globe.onObjectRender = [&](TGlobeObject&, TGlobeObjectStateSet) {
        ++drawn;
        globe.interrupted = true;
    };
    layer.Render();
    EXPECT_EQ(drawn, 1);
    globe.interrupted = false;
    drawn = 0;
    // Setting the flag at the second object still lets 257 draw: the check comes after object 1
    // and next after object 257.
    globe.onObjectRender = [&](TGlobeObject&, TGlobeObjectStateSet) {
        if (++drawn == 2)
            globe.interrupted = true;
    };
    layer.Render();
    EXPECT_EQ(drawn, 257);

    globe.interrupted = false;
    // With NoInterrupt the layer ignores the flag, which the callback still sets at the second
    // object, and draws all 600.
    layer.SetNoInterrupt(true);
    drawn = 0;
    // A periodic update time of 1 with a two-millisecond sleep per object must make the render
    // show at least two intermediate pictures.
    globe.periodicUpdateTime = 1;
    layer.Render();
    EXPECT_EQ(drawn, 600);
    globe.interrupted = false;
    globe.onObjectRender = [&](TGlobeObject&, TGlobeObjectStateSet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    layer.Render();
    EXPECT_GE(globe.picturesShown, 2);
}

// --- Layer store ------------------------------------------------------------------

TEST_F(LayerTest, HitTestsFromTheTopLayerAndTheHighestIndex)
{
    TGlobeLayer& bottom = NewLayer();
    TGlobeLayer& top = NewLayer();
    TGeoDataObject& low = AddSquare(bottom, 0, 0, 20);
    TGeoDataObject& first = AddSquare(top, 0, 0, 20);
    TGeoDataObject& second = AddSquare(top, 5, 5, 20);
    TGlobeLayerStore& store = *globe.store;
    // At (10, 10) both top squares hold the point and the later one, index 1, wins; (2, 2) lies
    // only in the first.
    EXPECT_EQ(store.ObjectAtLocation(Degrees(10, 10)), &second);
    EXPECT_EQ(store.ObjectAtLocation(Degrees(2, 2)), &first);

    // A disabled layer is skipped by the screen-position lookup but still answers by location;
    // only making it invisible lets the location lookup fall through to the bottom layer.
    top.SetEnabled(false);
    const TProjectedPoint xy = globe.Projection().GeoToXY(Degrees(2, 2));
    EXPECT_EQ(store.ObjectAtXY(xy.point.X, xy.point.Y), &low);
    EXPECT_EQ(store.ObjectAtLocation(Degrees(2, 2)), &first);
    top.SetVisible(false);
    EXPECT_EQ(store.ObjectAtLocation(Degrees(2, 2)), &low);

    // A hidden object is never drawn, so a click passes through it.
    low.SetHidden(true);
    EXPECT_EQ(bottom.ObjectAtLocation(Degrees(2, 2)), nullptr);
    low.SetHidden(false);

    // Just outside the rectangle: no hit, whatever the tolerance.
    EXPECT_EQ(bottom.ObjectAtLocation({ 20 * GU_DEGREE + 1, 10 * GU_DEGREE, 0 }), nullptr);
    EXPECT_EQ(bottom.ObjectAtLocation({ 20 * GU_DEGREE - 1, 10 * GU_DEGREE, 0 }), &low);
}

TEST_F(LayerTest, SelectingOneObjectDeselectsTheOthers)
{
    TGlobeLayer& a = NewLayer();
    TGlobeLayer& b = NewLayer();
    TGeoDataObject& first = AddSquare(a, 0, 0);
    TGeoDataObject& second = AddSquare(b, 20, 0);
    TGlobeLayerStore& store = *globe.store;
    // Selecting through the store clears any other selection, across layers too.
    store.SelectObject(&first);
    EXPECT_TRUE(first.Selected());
    store.SelectObject(&second);
    EXPECT_FALSE(first.Selected());
    EXPECT_TRUE(second.Selected());
    EXPECT_EQ(store.SelectedCount(), 1);
    EXPECT_EQ(store.SelectedObject(0), &second);
    // Select, deselect and select again give at least three selection-change notifications.
    EXPECT_GE(globe.Count(TGlobeNotification::gnObjectSelectChanged), 3);
    store.SelectObject(nullptr);
    EXPECT_EQ(store.SelectedCount(), 0);
    // A freed object is no longer the selection.
    store.SelectObject(&second);
    delete &second;
    EXPECT_EQ(store.SelectedObject(), nullptr);
}

TEST_F(LayerTest, SearchesByTitleAndID)
{
    TGlobeLayer& layer = NewLayer();
    // Titles alternate Lago, Rio, Lago, Rio and IDs run from 100 to 103.
    for (int k = 0; k < 4; ++k) {
        TGeoDataObject& o = AddSquare(layer, k * 20, 0);
        o.Title = k % 2 ? "Rio" : "Lago";
        o.ID = 100 + k;
    }
    TGlobeLayerStore& store = *globe.store;
    // Title search ignores case and resumes after the object given; nullptr starts from the
    // beginning, and past the last match, ID 103, it returns nullptr.
    TGlobeObject* rio = store.FindObjectByTitle("rio", nullptr);
    ASSERT_NE(rio, nullptr);
    EXPECT_EQ(rio->ID, 101);
    EXPECT_EQ(store.FindObjectByTitle("RIO", rio)->ID, 103);
    EXPECT_EQ(store.FindObjectByTitle("Rio", store.FindObjectByID(103)), nullptr);
    EXPECT_EQ(store.FindObjectByID(102)->Title, "Lago");
    EXPECT_EQ(store.FindObjectByID(7), nullptr);
}

TEST_F(LayerTest, StoreIndexOrderAndNames)
{
    TGlobeLayerStore& store = *globe.store;
    // The globe's store starts with two global presenters, IDs -1 and -2.
    ASSERT_EQ(store.GlobalPresenters().Count(), 2);
    EXPECT_EQ(store.GlobalPresenters().ByID(-1, false)->ClassName(), "TPointPresenter");
    EXPECT_EQ(store.GlobalPresenters().ByID(-2, false)->ClassName(), "TPolyPresenter");
    TGlobeLayer& a = NewLayer();
    TGlobeLayer& b = NewLayer();
    a.SetName("Alfa");
    b.SetName("Beta");
    // Name lookups ignore case.
    EXPECT_EQ(store.IndexOfName("beta"), 1);
    // Moving b to index 0 pushes a to index 1.
    b.SetIndex(0);
    EXPECT_EQ(a.Index(), 1);
    EXPECT_EQ(store.LayerByName("ALFA"), &a);
    try {
        // Index 2 is past both layers and throws with the index in the message.
        store.Layers(2);
        ADD_FAILURE();
    } catch (const EGlobeException& e) {
        EXPECT_STREQ(e.what(), "TGlobe4.GetLayer: Bad layer index 2");
    }
    EXPECT_EQ(globe.Count(TGlobeNotification::gnLayerCreated), 2);
    // Clearing frees both layers and reports each one.
    store.Clear();
    EXPECT_EQ(globe.Count(TGlobeNotification::gnLayerFreed), 2);
    EXPECT_EQ(store.Count(), 0);
}

TEST_F(LayerTest, EnvironmentKeepsLayerValuesAndPresenters)
{
    TGlobeLayer& layer = NewLayer();
    layer.SetName("Cidades");
    // The source is requested before saving; the element check below expects it written as an
    // Objects child of class TGlobeObjectSource.
    layer.ObjectSource();
    layer.SetShowTitles(false);
    layer.SetAnimated(true);
    layer.SetZoomUnits(TGlobeUnitTypes::Kilometer);
    layer.SetZoomMax(500);
    layer.Presenters().Add(std::make_unique<TPointPresenter>(&globe, 4));
    // Saving the environment clears the layer's modified flag.
    const auto element = globe.store->SaveEnvironment();
    EXPECT_FALSE(layer.Modified());
    EXPECT_EQ(
        element->ChildElement("Layer")->ChildElement("Objects")->StringAttr("Class"), "TGlobeObjectSource");

    // A second globe loads the saved element, and the restored layer must match field by field,
    // with an active source and no pending modification.
    LayerTestGlobe other;
    other.store->LoadEnvironment(element.get());
    ASSERT_EQ(other.store->Count(), 1);
    TGlobeLayer& back = other.store->Layers(0);
    EXPECT_EQ(back.Name(), "Cidades");
    EXPECT_FALSE(back.ShowTitles());
    EXPECT_TRUE(back.Animated());
    EXPECT_EQ(back.ZoomUnits(), TGlobeUnitTypes::Kilometer);
    EXPECT_EQ(back.ZoomMax(), 500);
    EXPECT_NE(back.Presenters().ByID(4, false), nullptr);
    EXPECT_TRUE(back.ObjectSource().Active());
    EXPECT_FALSE(back.Modified());

    TGlobeLayer& copy = other.store->CreateLayer("TGlobeLayer");
    // Assign shares the source itself, not a copy of it.
    copy.Assign(back);
    EXPECT_EQ(copy.AttachedSource(), back.AttachedSource());
    EXPECT_EQ(copy.ZoomMax(), 500);
}

TEST_F(LayerTest, ImpossibleLatitudesCrossingTheSeamDrawWithoutFault)
{
    // Fuzzer find: latitudes far beyond the poles overflowed the seam split
    // (the sanitizer build checks the arithmetic). No piece of them reaches
    // the map: the picture is the empty map's.
    LayerTestGlobe empty;
    empty.BeginDraw();
    const QImage emptyMap = empty.Picture();
    TGlobeLayer& layer = NewLayer();
    // Each pair of latitudes makes one three-point chain running from 179 to -100 to 100 degrees
    // east, 16 objects in all, of which only those with a < b are closed.
    const int32_t lats[] = { -2147483647, -1740174848, 2000000000, 2147483647 };
    for (const int32_t a : lats)
        for (const int32_t b : lats) {
            auto* object = new TGeoDataObject(&layer.ObjectSource());
            object->Chains.Chain(0).Add({ 179 * GU_DEGREE, a, 0 });
            object->Chains.Chain(0).Add({ -100 * GU_DEGREE, b, 0 });
            object->Chains.Chain(0).Add({ 100 * GU_DEGREE, a, 0 });
            object->SetClosed(a < b);
        }
    globe.BeginDraw();
    layer.Render();
    // All 16 stay in the source, and the drawn picture must equal the empty map.
    EXPECT_EQ(layer.ObjectSource().Count(), 16);
    EXPECT_EQ(globe.Picture(), emptyMap);
}
