/*
 * Sets up the main globe. ConfigureGlobe registers the file readers and sets the projection and
 * drawing properties. StartupAnimation then spins the view and eases it toward a fixed rotation
 * and altitude, redrawing and running pending events between steps. CreateSpecialLayers must run
 * before CreateMarkers, because CreateMarkers looks up special layers by name and throws when one
 * is missing. Markers and presenters are tied to layers by name: each object source's Name is set
 * to its layer's Name, which LayerOfObject and LayerNameOf read back.
 */
#include "app/GlobeSetup.h"

#include "app/WaypointIcons.h"

#include "formats/GdalVectorSource.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeMIFReader.h"
#include "formats/GlobeSHPReader.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeProjection.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// The pose the approach ends in; ApproachStep sets each value to these exactly once close, so its
// equality test can succeed.
constexpr long double TARGET_Y_ROTATION = -46.636L;
constexpr long double TARGET_X_ROTATION = -23.547L;
constexpr int32_t TARGET_ALTITUDE = 12550;
// Upper bound on approach steps, so the loop ends even if the targets are never met.
constexpr int MAX_APPROACH_STEPS = 20000;

void ShowStep(TGlobe4& globe)
{
    // processEvents lets the window paint and answer input while the animation runs on the calling
    // thread.
    globe.Redraw();
    QCoreApplication::processEvents();
}

// Starts high with X rotation 90 and lowers X by 0.3 per step until it passes -90, about 600
// steps; the altitude then ends near 3100000 - 600 * 2800 = 1420000, and Y has turned about 1200
// degrees.
void Spin(TGlobeProjection& p, TGlobe4& globe)
{
    p.SetAltitude(3100000);
    p.SetXRotation(90.0L);
    p.SetYRotation(0.0L);
    int step = 0;
    while (p.XRotation() > -90.0L) {
        ++step;
        p.SetAltitude(p.Altitude() - 2800);
        p.SetYRotation(p.YRotation() - 2.0L);
        p.SetXRotation(p.XRotation() - 0.3L);
        // Only every seventh step is drawn, about 85 redraws over the spin.
        if (step % 7 == 0)
            ShowStep(globe);
    }
}

// One approach step; answers whether the target is reached.
bool ApproachStep(TGlobeProjection& p, long double& d)
{
    // Each rotation moves by 1/d of the gap that remains and is set to its target once within
    // 0.001 degree.
    const long double dy = TARGET_Y_ROTATION - p.YRotation();
    p.SetYRotation(std::fabs(dy) < 0.001L ? TARGET_Y_ROTATION : p.YRotation() - std::fabs(dy) / d);
    const long double dx = TARGET_X_ROTATION - p.XRotation();
    p.SetXRotation(std::fabs(dx) < 0.001L ? TARGET_X_ROTATION : p.XRotation() + dx / d);
    // Altitude moves 1/(2d) of its gap per step, for example 1/50 with d = 25, and is set to the
    // target once within 1000.
    const long double da = TARGET_ALTITUDE - p.Altitude();
    if (std::fabs(da) < 1000)
        p.SetAltitude(TARGET_ALTITUDE);
    else {
        p.SetAltitude(static_cast<int32_t>(std::trunc(da / d / 2 + p.Altitude())));
        // Below 100000 the divisor follows the altitude, so the last stretch closes faster: at
        // 50000 d = trunc(12.5) + 5 = 17, and near 12550 it is 8. The new d lasts across calls
        // through the reference.
        if (p.Altitude() < 100000)
            d = std::trunc(p.Altitude() * 25.0L / 100000) + 5;
    }
    return p.YRotation() == TARGET_Y_ROTATION && p.XRotation() == TARGET_X_ROTATION
        && p.Altitude() == TARGET_ALTITUDE;
}

// The pencil: a yellow body with a dark tip on white, the colour of the
// bottom-left pixel, which becomes transparent.
QImage PencilPicture()
{
    // Draws on a 32 x 32 canvas rotated 45 degrees about its centre; the body spans y -14 to 6 and
    // the tip triangle spans 6 to 14.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(16, 16);
    painter.rotate(45);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(0xF2, 0xC2, 0x2E));
    painter.drawRect(QRectF(-3, -14, 6, 20));
    painter.setBrush(QColor(0xE8, 0xB0, 0x90));
    QPainterPath tip;
    tip.moveTo(-3, 6);
    tip.lineTo(3, 6);
    tip.lineTo(0, 14);
    tip.closeSubpath();
    painter.drawPath(tip);
    painter.end();
    return TransparentPicture(image);
}

// Throws EGlobeException when no layer has that name, so callers use the result without a null
// check.
TGlobeLayer& SpecialLayer(TGlobe4& globe, const std::string& name)
{
    TGlobeLayer* layer = globe.LayerStore()->LayerByName(name);
    if (!layer)
        throw EGlobeException("Layer " + name + " not found");
    return *layer;
}

// Adds a polyline presenter with a pixel-width pen and returns the ID the layer's presenter list
// gives it.
int32_t AddPolylinePresenter(
    TGlobe4& globe, TGlobeLayer& layer, const std::string& name, TPenStyle style, TColor color, int32_t width)
{
    auto presenter = std::make_unique<TPolylinePresenter>(&globe, 0);
    presenter->Name = name;
    presenter->PolyPen.SetPenAttributes(color, style, width, TGlobeUnitTypes::Pixel);
    return layer.Presenters().Add(std::move(presenter));
}

} // namespace

// Compares the whole name, so a layer whose name only contains a special name does not count.
bool IsSpecialLayer(const TGlobeLayer& layer)
{
    const std::string name = layer.Name();
    return std::find(SPECIAL_LAYERS.begin(), SPECIAL_LAYERS.end(), name) != SPECIAL_LAYERS.end();
}

TGlobeLayer* LayerOfObject(const TGlobe4& globe, const TGlobeObject& object)
{
    // Objects whose source is not a TGlobeObjectSource have no layer here and give null.
    const auto* source = dynamic_cast<const TGlobeObjectSource*>(object.ObjectSource());
    return source ? globe.LayerStore()->LayerByName(source->Name) : nullptr;
}

void MoveObjectToSource(TGlobeObject& object, TGlobeObjectSource& target)
{
    // Leaving a source resets the object's state; drawing keeps needing it.
    TGlobeObjectStateSet kept = object.State;
    // The state is copied before the move and written back after it, minus osDiscardable, so the
    // restored set never carries that flag.
    kept.exclude(TGlobeObjectState::osDiscardable);
    object.SetObjectSource(&target);
    object.State = kept;
    // Changed comes last, once both the source and the state are final.
    object.Changed();
}

void RegisterFileReaders()
{
    RegisterLayerFileClasses();
    RegisterSHPReader();
    RegisterMIFReader();
    RegisterGdalVectorSource();
}

std::string LayerNameOf(const TGlobeObject& object)
{
    const auto* source = dynamic_cast<const TGlobeObjectSource*>(object.ObjectSource());
    return source ? source->Name : std::string();
}

void ConfigureGlobe(TGlobe4& globe)
{
    RegisterFileReaders();
    globe.SetCacheCapacity(10240);
    globe.SetGlobeOptions({ TGlobeOption::goCache3DPoints, TGlobeOption::goDoubleBuffered });
    globe.SetMaxTextHeight(0);
    globe.SetSaveMetaDataLocation(TSaveMetaDataLocation::smdInDataDirectory);
    globe.SetSurfaceColor(0xFFFF00);
    globe.SelectedBrushValue = QBrush(ToQColor(clYellow));
    globe.SelectedPenValue = QPen(ToQColor(clRed), 0);
    globe.TransparentBrushValue = QBrush(ToQColor(clSilver));
    globe.TransparentPenValue = QPen(ToQColor(clGray), 0);
    globe.GraticulePen = QPen(ToQColor(clSilver), 0);
    // The view below belongs to the designed client area of 526 x 414 pixels;
    // the globe keeps its centre when the window gives it another size.
    globe.Canvas().SetImageSize(526, 414, globe.Canvas().ScreenPPI());
    TGlobeProjection& p = globe.Projection();
    // The projection class is chosen by name; the limits are switched off and set to the full
    // range of latitude and longitude.
    p.SetProjectionClass("TSphericalPrj");
    p.SetUseMinMaxLimits(false);
    p.SetMinLatitude(-90);
    p.SetMaxLatitude(90);
    p.SetMinLongitude(-180);
    p.SetMaxLongitude(180);
    p.SetXAxisChanges(TXAxisChanges::xaYOrigin);
    p.SetYAxisChanges(TYAxisChanges::yaCentralMeridian);
    p.SetScaleFactor(7.6750310411e-07L);
    p.SetXRotation(23.5L);
    // The origin 263, 207 is half of 526 x 414, the centre of the designed image.
    p.SetOrigin({ 263, 207 });
}

void StartupAnimation(TGlobe4& globe)
{
    TGlobeProjection& p = globe.Projection();
    Spin(p, globe);
    // Approach divisor, starting at 25; ApproachStep lowers it near the ground.
    long double d = 25;
    // Every approach step is drawn, unlike the spin.
    for (int step = 0; step < MAX_APPROACH_STEPS; ++step) {
        const bool reached = ApproachStep(p, d);
        ShowStep(globe);
        if (reached)
            return;
    }
}

void CreateSpecialLayers(TGlobe4& globe)
{
    // Layers are made in SPECIAL_LAYERS order, each created from its class name.
    for (const std::string& name : SPECIAL_LAYERS) {
        TGlobeLayer& layer = globe.LayerStore()->CreateLayer("TGlobeLayer");
        layer.SetName(name);
        // Cleared after SetName, so the new layer starts unmodified.
        layer.SetModified(false);
        layer.SetVisible(true);
    }
}

TGlobeMarkers CreateMarkers(TGlobe4& globe)
{
    TGlobeMarkers markers;
    // SpecialLayer throws here if CreateSpecialLayers has not run.
    TGlobeLayer& lapisLayer = SpecialLayer(globe, "LayLapis");
    auto pencil = std::make_unique<TPointPresenter>(&globe, 0);
    pencil->PointType = TPointPresenterType::ppImage;
    pencil->SetPointSize(35);
    pencil->SetPointUnit(TGlobeUnitTypes::Pixel);
    pencil->SetImage(PencilPicture());
    const int32_t pencilID = lapisLayer.Presenters().Add(std::move(pencil));
    TGlobeObjectSource& lapisSource = lapisLayer.ObjectSource();
    // The source takes the layer's name, so LayerOfObject and LayerNameOf lead back to this layer.
    lapisSource.Name = lapisLayer.Name();
    markers.Lapis = new TGeoDataObject(&lapisSource);
    markers.Lapis->Title = "Lapis";
    markers.Lapis->SetPresenterID(pencilID);
    // The layer starts hidden; the Lapis object stays in it.
    lapisLayer.SetVisible(false);

    SpecialLayer(globe, "LayWaypt").SetShowTitles(true);

    TGlobeLayer& track = SpecialLayer(globe, "Trilha");
    auto moving = std::make_unique<TPointPresenter>(&globe, 0);
    moving->Name = "PrMovel";
    moving->PointType = TPointPresenterType::ppFontSymbol;
    moving->SymbolIndex = 81;
    moving->PointFont.SetFontAttributes("WingDings", 255, 0, 0, TGlobeUnitTypes::Pixel, 24);
    moving->SetPointUnit(TGlobeUnitTypes::Pixel);
    moving->SetPointSize(24);
    // Each presenter ID goes into TGlobeMarkers for the caller to keep.
    markers.PrMovelID = track.Presenters().Add(std::move(moving));
    markers.PrTrilhaID = AddPolylinePresenter(globe, track, "PrTrilha", TPenStyle::psDot, 0xFF0000, 1);
    // PrRota goes to LayWaypt, not Trilha, with a solid pen 3 pixels wide.
    markers.PrRotaID
        = AddPolylinePresenter(globe, SpecialLayer(globe, "LayWaypt"), "PrRota", TPenStyle::psSolid, 255, 3);
    return markers;
}
