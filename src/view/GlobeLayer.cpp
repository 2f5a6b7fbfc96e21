/*
 * Holds one layer of a layered globe: its flags, zoom range, colour adjustment, presenters and the
 * object source that supplies its objects. Render walks the source's objects in order and draws
 * each one. An object that spans at most two pixels becomes a grey pixel; any other goes through
 * its presenter or draws itself, and titles are drawn last. Hit tests walk the same objects in
 * reverse. Setters mark the layer modified, and saving or loading the environment clears that
 * mark.
 */
#include "view/GlobeLayer.h"

#include "geo/GXml.h"
#include "geo/GeoMath.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeObject.h"
#include "geo/GlobeProjection.h"
#include "geo/ProjectionModel.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenterStore.h"
#include "view/LayeredGlobe.h"

#include <QCoreApplication>

#include <chrono>

using enum TGlobeObjectState;

namespace {

using Clock = std::chrono::steady_clock;

// Attribute names read by LoadEnvironment, paired by position with its order array, so both must
// list the properties in the same order.
const char* const BOOL_ATTRIBUTES[] = { "Enabled", "Visible", "Animated", "ShowTitles" };

} // namespace

void RegisterLayers()
{
    RegisterGlobeClass<TGlobeLayer, TGlobeLayer, TLayeredGlobe&>("TGlobeLayer");
    RegisterObjectSources();
}

TGlobeLayer::TGlobeLayer(TLayeredGlobe& globe)
    : m_globe(globe)
    , m_presenters(std::make_unique<TGlobePresenterStore>(&globe))
{
}

TGlobeLayer::~TGlobeLayer()
{
    // Only a layer held by a store announces its end, and not while the globe's object cache is
    // being destroyed.
    if (m_store && !m_globe.ObjectCache().Destroying())
        m_globe.Notify(TGlobeNotification::gnLayerFreed, this);
    if (m_store)
        (void)m_store->RemoveLayer(*this).release();
    // m_source is cleared before DetachLayer, so any SourceGone call back into this layer finds
    // nothing to clear.
    if (TGlobeObjectSource* source = std::exchange(m_source, nullptr))
        source->DetachLayer(*this);
}

void TGlobeLayer::Reset()
{
    // Defaults: enabled, visible and titled, not animated, with no zoom limits (IsVisibleAtZoom
    // ignores a bound of 0) and no colour adjustment.
    m_bools[lpEnabled] = m_bools[lpVisible] = m_bools[lpShowTitles] = true;
    m_bools[lpAnimated] = false;
    m_ints[lpZoomMin] = m_ints[lpZoomMax] = m_ints[lpLayerColorAdjustPercent] = 0;
    m_zoomUnits = TGlobeUnitTypes::NauticalMile;
    m_colorAdjustTarget = 0x808080;
    m_merValid = false;
    SetObjectSource(nullptr);
    m_presenters->Clear();
    m_modified = false;
    m_globe.Redraw();
}

void TGlobeLayer::Delete()
{
    if (m_store)
        m_store->DeleteLayer(*this);
}

// --- Source -------------------------------------------------------------------

TGlobeObjectSource& TGlobeLayer::ObjectSource()
{
    // A layer without a source gets a default one on first use, so the answer is never a null
    // reference.
    if (!m_source)
        SetObjectSource(new TGlobeObjectSource(m_globe));
    return *m_source;
}

void TGlobeLayer::SetObjectSource(TGlobeObjectSource* source)
{
    if (source == m_source)
        return;
    // The new source is attached first, and m_source already names it while the previous one
    // detaches, so a SourceGone for the previous source leaves it alone.
    if (source)
        source->AttachLayer(*this);
    if (TGlobeObjectSource* previous = std::exchange(m_source, source))
        previous->DetachLayer(*this);
    m_globe.Redraw();
}

void TGlobeLayer::SourceGone(TGlobeObjectSource& source)
{
    if (m_source == &source)
        m_source = nullptr;
}

// --- Properties -----------------------------------------------------------------

int TGlobeLayer::Index() const
{
    return m_store ? m_store->IndexOf(this) : -1;
}

void TGlobeLayer::SetIndex(int index)
{
    if (m_store)
        m_store->MoveLayer(Index(), index);
}

std::string TGlobeLayer::Name() const
{
    if (!m_name.empty())
        return m_name;
    // With no name of its own, the layer shows its source's name, or its class name when it has no
    // source.
    return m_source ? m_source->Name : ClassName();
}

void TGlobeLayer::SetName(const std::string& name)
{
    const std::string trimmed(TrimSpaces(name));
    // The trimmed name is compared with the shown name, so the fallback name is never stored: with
    // no name and a source named Rivers, SetName(" Rivers ") leaves m_name empty.
    if (trimmed == Name())
        return;
    m_name = trimmed;
    m_modified = true;
}

void TGlobeLayer::SetBoolProperty(TLayerBoolProperty index, bool value)
{
    if (m_bools[index] == value)
        return;
    m_bools[index] = value;
    m_modified = true;
    m_globe.Redraw();
}

void TGlobeLayer::SetIntegerProperty(TLayerIntProperty index, int32_t value)
{
    if (m_ints[index] == value)
        return;
    m_ints[index] = value;
    m_modified = true;
}

void TGlobeLayer::SetLayerColorAdjustTarget(TColor color)
{
    m_colorAdjustTarget = color;
    m_modified = true;
}

void TGlobeLayer::SetZoomUnits(TGlobeUnitTypes units)
{
    // Each bound goes through GU into the new units and is rounded, so it stands for the same
    // altitude up to that rounding.
    for (const int index : { lpZoomMin, lpZoomMax }) {
        const auto gu = static_cast<int32_t>(UnitsToGU(m_zoomUnits, m_ints[index]));
        m_ints[index] = Rnd(GUToUnits(gu, units));
    }
    m_zoomUnits = units;
    m_modified = true;
}

TMER TGlobeLayer::GetLayerMER()
{
    // The answer is also cached in m_mer, and a default source is created when the layer has none.
    m_mer = ObjectSource().GetSourceMER();
    return m_mer;
}

TGlobePresenter* TGlobeLayer::FindPresenter(int32_t id) const
{
    if (TGlobePresenter* presenter = m_presenters->ByID(id, true))
        return presenter;
    return m_source ? m_source->Presenters().ByID(id, false) : nullptr;
}

// --- Drawing ------------------------------------------------------------------

bool TGlobeLayer::IsVisibleAtZoom() const
{
    const int32_t altitude = m_globe.Projection().Altitude();
    bool visible = Visible();
    // The bounds are in m_zoomUnits. A ZoomMin above 0 hides the layer at or below that altitude,
    // and a ZoomMax of 1 or more hides it above; with ZoomMin 10 and ZoomMax 0, only the lower
    // bound applies.
    if (visible && ZoomMin() > 0)
        visible = UnitsToGU(m_zoomUnits, ZoomMin()) < altitude;
    if (visible && ZoomMax() >= 1)
        visible = UnitsToGU(m_zoomUnits, ZoomMax()) >= altitude;
    return visible;
}

int32_t TGlobeLayer::TwoPixels() const
{
    // Gives the length in GU that two pixels cover: a scale factor of 0.01 pixels per GU gives
    // 200.
    return Rnd(2 / m_globe.Projection().ScaleFactor());
}

TGlobeObjectStateSet TGlobeLayer::ObjectRenderState(int index)
{
    TGlobeObjectSource& source = ObjectSource();
    TGlobeObjectStateSet state = source.GetObjectState(index);
    // For a new object, the stored state is replaced by the state of the object fetched from the
    // source.
    if (state.contains(osNew))
        state = source.GetObject(index).State;
    if (state.contains(osHidden)) {
        state.exclude(osVisible);
        return state;
    }
    const TMER mer = source.GetObjectMER(index);
    if (!m_globe.Projection().ProjectionModel().MERVisibility(mer, state)) {
        state.exclude(osVisible);
        return state;
    }
    state.include(osVisible);
    // A rectangle with no width or height keeps whatever osTiny it had. Otherwise, with two pixels
    // at 200 GU, a 150 by 180 rectangle is tiny and a 250 by 100 one is not.
    if (mer.Width > 0 && mer.Height > 0) {
        const long double d = TwoPixels();
        if (mer.Width / d <= 1 && mer.Height / d <= 1)
            state.include(osTiny);
        else
            state.exclude(osTiny);
    }
    return state;
}

void TGlobeLayer::Render()
{
    // NoInterrupt layers ignore the globe's interruption; only application shutdown stops them.
    const bool interruptible = !NoInterrupt();
    if ((interruptible && m_globe.Interrupted()) || !IsVisibleAtZoom() || !m_source)
        return;
    TGlobeProjection& projection = m_globe.Projection();
    // On the far-side pass only objects flagged as back faces are drawn; on the other pass only
    // front faces are.
    const TGlobeObjectState face = projection.FarSidePass ? osBackFace : osFace;
    TGlobeCanvas& canvas = m_globe.Canvas();
    canvas.SetColorAdjustPercent(LayerColorAdjustPercent());
    canvas.SetColorAdjustTarget(m_colorAdjustTarget);
    canvas.ResetDrawState();
    const auto period = std::chrono::milliseconds(m_globe.PeriodicUpdateTime());
    auto deadline = Clock::now() + period;
    bool merInvalid = false;
    // Titles go on top of every object of the layer, so that a neighbour
    // drawn later never covers a name.
    std::vector<TPendingTitle> titles;
    const long double twoPixels = TwoPixels();
    for (int i = 0; i < m_source->Count(); ++i) {
        const TGlobeObjectStateSet stored = m_source->GetObjectState(i);
        // Tiny objects are recognised from the stored state and rectangle alone, without
        // ObjectRenderState or fetching the object.
        if (IsTiny(i, stored, twoPixels)) {
            merInvalid = merInvalid || !stored.contains(osValidMER);
            RenderTiny(i);
        } else {
            const TGlobeObjectStateSet state = ObjectRenderState(i);
            merInvalid = merInvalid || !state.contains(osValidMER);
            // A hidden presenter makes RenderObject answer false, which skips the shutdown,
            // interruption and progress checks below for that index.
            if (state.contains(osVisible) && state.contains(face) && !RenderObject(i, state, titles))
                continue;
        }
        // Shutdown, interruption and the periodic update are checked only at indices 0, 256, 512
        // and so on.
        if (i % 256 != 0)
            continue;
        if (QCoreApplication::closingDown())
            break;
        if (interruptible && m_globe.GlobeOptions().contains(TGlobeOption::goInterruptable)
            && m_globe.Interrupted())
            break;
        // With a period of 1 ms or more, a passed deadline shows what is drawn so far and starts a
        // new period.
        if (period.count() >= 1 && Clock::now() > deadline) {
            m_globe.ShowPictureSoFar();
            deadline = Clock::now() + period;
        }
    }
    for (const TPendingTitle& title : titles)
        RenderTitle(m_source->GetObject(title.index), *title.presenter);
    // If any object lacked a valid rectangle, the layer recomputes its own once drawing ends.
    if (merInvalid)
        GetLayerMER();
}

bool TGlobeLayer::IsTiny(int index, TGlobeObjectStateSet stored, long double twoPixels)
{
    if (stored.contains(osNew) || stored.contains(osHidden))
        return false;
    const TMER mer = m_source->GetObjectMER(index);
    return mer.Width > 0 && mer.Height > 0 && mer.Width / twoPixels <= 1 && mer.Height / twoPixels <= 1;
}

void TGlobeLayer::RenderTiny(int index)
{
    const TMER mer = m_source->GetObjectMER(index);
    // The pixel goes at the rectangle's lower-left corner, and only when that corner projects onto
    // the view.
    const TProjectedPoint corner = m_globe.Projection().LongLatToXY(mer.Left, mer.Bottom);
    if (corner.visible)
        m_globe.Canvas().SetPixel(corner.point.X, corner.point.Y, QColor(0x80, 0x80, 0x80));
}

bool TGlobeLayer::RenderObject(int index, TGlobeObjectStateSet state, std::vector<TPendingTitle>& titles)
{
    if (state.contains(osTiny)) {
        RenderTiny(index);
        return true;
    }
    TGlobeObject& object = m_source->GetObject(index);
    const int32_t altitude = m_globe.Projection().Altitude();
    // An object's own zoom range applies only when its bounds differ, and then only altitudes
    // above ZoomMin and up to ZoomMax draw it: with 100 and 500, altitude 100 is skipped and 500
    // is drawn.
    if (object.ZoomMin != object.ZoomMax && !(object.ZoomMin < altitude && altitude <= object.ZoomMax))
        return true;
    TGlobePresenter* presenter = FindPresenter(object.PresenterID());
    if (!presenter) {
        // Without a presenter, the globe's render handler gets the first chance, and the object
        // draws itself when the handler does not.
        if (!m_globe.FireObjectRender(object, state))
            object.Render(m_globe, state);
        return true;
    }
    if (presenter->Hidden)
        return false;
    presenter->RenderObject(m_globe, object, state);
    // Only presenter-drawn objects get a title, and it waits until every object is drawn.
    if (ShowTitles())
        titles.push_back({ index, presenter });
    return true;
}

void TGlobeLayer::RenderTitle(TGlobeObject& object, TGlobePresenter& presenter)
{
    presenter.RenderTitle(m_globe, object, object.State);
}

// --- Hit tests and searches -----------------------------------------------------------

TGlobeObject* TGlobeLayer::ObjectAtLocation(const TGeoPoint& point)
{
    if (!IsVisibleAtZoom() || !m_source)
        return nullptr;
    const int32_t tolerance = TwoPixels();
    // The walk runs from last to first, so among overlapping objects the one drawn last, on top,
    // is found.
    for (int i = m_source->Count() - 1; i >= 0; --i) {
        const TMER mer = m_source->GetObjectMER(i);
        // An empty rectangle does not rule an object out; the object still goes to the full hit
        // test.
        if (!MERIsEmpty(mer) && !MERContainsPoint(point, mer))
            continue;
        TGlobeObject& object = m_source->GetObject(i);
        // What is never drawn cannot be clicked: hidden objects and null shapes.
        if (object.Hidden())
            continue;
        TGlobePresenter* presenter = FindPresenter(object.PresenterID());
        const bool hit = presenter ? presenter->HitTest(m_globe, point, tolerance, object)
                                   : object.HitTest(point, tolerance);
        if (hit)
            return &object;
    }
    return nullptr;
}

TGlobeObject* TGlobeLayer::ObjectAtXY(int32_t x, int32_t y)
{
    const TScreenGeoPoint at = m_globe.Projection().XYToGeo(x, y);
    return at.onMap ? ObjectAtLocation(at.point) : nullptr;
}

TGlobeObject* TGlobeLayer::FindObjectByTitle(const std::string& title, const TGlobeObject* after)
{
    if (!m_source)
        return nullptr;
    int start = 0;
    if (after) {
        // By position: the object may be released from the cache while the
        // search loads others.
        const bool ours = after->ObjectSource() == m_source && after->ObjectIndex >= 0;
        // An object from another source, or one without an index, starts the search past the end,
        // so the answer is null.
        start = ours ? after->ObjectIndex + 1 : m_source->Count();
    }
    for (int i = start; i < m_source->Count(); ++i) {
        TGlobeObject& object = m_source->GetObject(i);
        if (SameText(object.Title, title))
            return &object;
    }
    return nullptr;
}

TGlobeObject* TGlobeLayer::FindObjectByID(int32_t id)
{
    if (!m_source)
        return nullptr;
    for (int i = 0; i < m_source->Count(); ++i) {
        TGlobeObject& object = m_source->GetObject(i);
        if (object.ID == id)
            return &object;
    }
    return nullptr;
}

int TGlobeLayer::SelectedCount()
{
    int count = 0;
    for (int i = 0; m_source && i < m_source->Count(); ++i)
        count += m_source->GetObjectState(i).contains(osSelected) ? 1 : 0;
    return count;
}

void TGlobeLayer::Notify(int kind, TGlobeObject* object)
{
    switch (kind) {
    case 0:
        SetVisible(true);
        break;
    case 1:
        SetVisible(false);
        break;
    case onObjectAdded:
        m_merValid = false;
        m_globe.Notify(TGlobeNotification::gnLayerObjectsChanged, this);
        break;
    case onObjectRemoved:
        // The store is told to forget the removed object before the globe hears of the change.
        if (m_store && object)
            m_store->ForgetObject(*object);
        m_globe.Notify(TGlobeNotification::gnLayerObjectsChanged, this);
        break;
    case onObjectChanged:
        if (Animated())
            m_globe.Invalidate();
        else
            m_globe.Redraw();
        break;
    case onObjectSelectionChanged:
        m_globe.Notify(TGlobeNotification::gnObjectSelectChanged, object);
        break;
    default:
        break;
    }
}

// --- Copy and environment -----------------------------------------------------------

void TGlobeLayer::Assign(const TGlobeRoot& source)
{
    const auto* other = dynamic_cast<const TGlobeLayer*>(&source);
    if (!other) {
        TGlobeENVPersistent::Assign(source);
        return;
    }
    // Reset runs first, so properties not copied below take their defaults.
    Reset();
    SetObjectSource(other->m_source);
    m_presenters->Assign(*other->m_presenters);
    SetAnimated(other->Animated());
    SetEnabled(other->Enabled());
    SetShowTitles(other->ShowTitles());
    // The raw name is copied, so copying a layer that shows a fallback name gives the copy no name
    // of its own.
    SetName(other->m_name);
    SetNoInterrupt(other->NoInterrupt());
    SetVisible(other->Visible());
    // Units are set before the bounds: SetZoomUnits converts the bounds it finds, which are 0
    // after Reset, so the copied ZoomMax and ZoomMin arrive unconverted.
    SetZoomUnits(other->ZoomUnits());
    SetZoomMax(other->ZoomMax());
    SetZoomMin(other->ZoomMin());
}

std::unique_ptr<TGXML_Element> TGlobeLayer::SaveEnvironment() const
{
    auto e = std::make_unique<TGXML_Element>();
    // Saving clears the modified flag through const_cast, since the method is const.
    const_cast<TGlobeLayer*>(this)->m_modified = false;
    e->AddAttribute("Class", ClassName());
    e->AddAttribute("Name", Name());
    e->AddBool("Animated", Animated());
    e->AddBool("Enabled", Enabled());
    e->AddBool("ShowTitles", ShowTitles());
    e->AddBool("Visible", Visible());
    e->AddAttribute("ZoomUnits", UnitsToStr(m_zoomUnits));
    e->AddInteger("ZoomMin", ZoomMin());
    e->AddInteger("ZoomMax", ZoomMax());
    e->AddElement("Presenters", m_presenters->SaveEnvironment());
    if (m_source)
        e->AddElement("Objects", m_source->SaveEnvironment());
    return e;
}

void TGlobeLayer::LoadEnvironment(const TGXML_Element* element)
{
    // Reset runs first, so each attribute the element lacks falls back to the default rather than
    // the previous value, and a null element leaves the layer reset.
    Reset();
    if (!element)
        return;
    SetName(element->StringAttr("Name", Name()));
    const TLayerBoolProperty order[] = { lpEnabled, lpVisible, lpAnimated, lpShowTitles };
    for (int k = 0; k < 4; ++k)
        SetBoolProperty(order[k], element->BoolAttr(BOOL_ATTRIBUTES[k], m_bools[order[k]]));
    // The units are set directly rather than through SetZoomUnits, so the bounds read next are
    // taken in the loaded units without conversion.
    m_zoomUnits = StrToUnits(element->StringAttr("ZoomUnits", UnitsToStr(m_zoomUnits)));
    SetZoomMin(element->Int32Attr("ZoomMin", ZoomMin()));
    SetZoomMax(element->Int32Attr("ZoomMax", ZoomMax()));
    m_presenters->LoadEnvironment(element->ChildElement("Presenters"));
    if (const TGXML_Element* objects = element->ChildElement("Objects")) {
        // The source is made from the class named in the Objects element, and it loads its own
        // settings only after the layer has attached it.
        auto source
            = CreateGlobeClass<TGlobeObjectSource, TLayeredGlobe&>(objects->StringAttr("Class"), m_globe);
        TGlobeObjectSource* created = source.release();
        SetObjectSource(created);
        created->LoadEnvironment(objects);
    }
    // The flag is cleared last, because the setters above marked the layer modified.
    m_modified = false;
}
