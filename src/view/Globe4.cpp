/*
 * Implements the globe control as a Qt scroll area that owns the canvas, layer store, projection,
 * painter and surface texture. Notifications from layers, sources and objects, and mouse input,
 * are turned into optional event callbacks and into zoom-rectangle, rotation and selection
 * actions. Changes of appearance call Redraw, which sets m_stale and asks for a viewport paint;
 * the painter then draws from paintEvent. Zooming and panning change the projection's scale factor
 * and origin and then resync the scroll bars, and moves of the bars are turned back into pans.
 * Data files are looked up as named, then in the data folder, with OnFileNotFound able to supply a
 * name to retry.
 */
#include "view/Globe4.h"

#include "geo/DevicePoints.h"
#include "geo/GXml.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeStream.h"
#include "geo/ProjectionModel.h"
#include "geo/TextureData.h"
#include "platform/Cp1252.h"
#include "view/Colors.h"
#include "view/DayNight.h"
#include "view/GeoDrawing.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeEnvironment.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePainter.h"
#include "view/ScrollRange.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

// ZoomToRect keeps the canvas's longer side divided by the scale factor at or below this, so the
// view extent fits an int32.
constexpr int32_t INT32_LIMIT = 2147483647;
// SetScrollBar clamps bar values into plus or minus this, so the difference between maximum and
// minimum (at most 2147483646) still fits an int32.
constexpr int32_t SCROLL_LIMIT = 1073741823;

bool SameButton(Qt::MouseButton button, TGlobeMouseButton configured)
{
    // mzbNone matches no button, so an action configured to it never starts.
    switch (configured) {
    case TGlobeMouseButton::mzbLeft:
        return button == Qt::LeftButton;
    case TGlobeMouseButton::mzbRight:
        return button == Qt::RightButton;
    case TGlobeMouseButton::mzbMiddle:
        return button == Qt::MiddleButton;
    case TGlobeMouseButton::mzbNone:
        break;
    }
    return false;
}

bool HasModifier(Qt::KeyboardModifiers modifiers)
{
    // A click with Shift, Alt or Control held starts no zoom rectangle or rotation and leaves
    // plain selection alone.
    return (modifiers & (Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier)) != 0;
}

std::string Trimmed(const std::string& text)
{
    // Only spaces are stripped, not tabs; empty or all-space text gives empty, and "  a b " gives
    // "a b".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsWithSeparator(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The name without its folders; both separators count, as environment files
// may come from another system.
std::string FilePart(const std::string& name)
{
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool FileExists(const std::string& name)
{
    const QFileInfo info(fromCp1252(name));
    // The name is converted with fromCp1252 before the check; an empty name and a folder both
    // count as missing.
    return !name.empty() && info.exists() && info.isFile();
}

} // namespace

TGlobe4::TGlobe4(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_painter(std::make_unique<TGlobePainter>(*this))
{
    setFrameStyle(QFrame::NoFrame);
    // The painter covers every viewport pixel, so Qt need not clear the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    // Move events then arrive without a held button, so OnMouseMove fires on plain hover.
    viewport()->setMouseTracking(true);
    resize(150, 150);
    m_canvas = std::make_unique<TGlobeCanvas>(this);
    m_layerStore = std::make_unique<TGlobeLayerStore>(*this);
    m_projection = std::make_unique<TGlobeProjection>(*this);
    m_texture = std::make_unique<TTextureData>();
    // Pen width 0 is Qt's cosmetic pen, one device pixel wide at any scale.
    SelectedPenValue = QPen(ToQColor(clRed), 0);
    SelectedBrushValue = QBrush(ToQColor(clYellow));
    TransparentPenValue = QPen(ToQColor(clGray), 0);
    TransparentBrushValue = QBrush(ToQColor(clSilver));
    GraticulePen = QPen(ToQColor(clSilver), 0);
    setFont(QFont(QStringLiteral("Arial"), 9));
    SetGlobeFileVersion(1029);
    // The cache's memory-reduction hook is passed on to the control's OnReduceCacheMemory with the
    // control as sender; it does nothing while that event is unset.
    ObjectCache().OnReduceCacheMemory = [this] {
        if (OnReduceCacheMemory)
            OnReduceCacheMemory(this);
    };
    // User actions on the bars, not their value changes, are turned into pans by ScrollAction.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
        [this](int action) { ScrollAction(Qt::Horizontal, action); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
        [this](int action) { ScrollAction(Qt::Vertical, action); });
    // Both bars are on by default; this also runs the first UpdateScrollBars.
    SetScrollBars(TScrollStyle::ssBoth);
}

TGlobe4::~TGlobe4()
{
    // The cache is marked as being destroyed first, so Notify, which checks
    // ObjectCache().Destroying(), holds back source and layer-object events.
    ObjectCache().BeginDestruction();
    m_canvas->AttachDC(nullptr);
    // reset nulls m_layerStore before deleting the store, so any Notify raised while layers are
    // freed returns at its first check, and GlobalPresenters gives null.
    m_layerStore.reset();
}

// --- Properties ------------------------------------------------------------------

void TGlobe4::SetColor(const QColor& color)
{
    m_color = color;
    Redraw();
}

void TGlobe4::SetBackgroundImage(const QImage& image)
{
    // copy() gives the control its own image, independent of later changes to the caller's image.
    m_backgroundImage = image.copy();
    Redraw();
}

void TGlobe4::SetSurfaceColor(TColor color)
{
    m_surfaceColor = color;
    Redraw();
}

void TGlobe4::SetSurfaceTextureName(const std::string& name)
{
    m_surfaceTextureName = name;
    m_texture->Clear();
    // FindDataFile may ask OnFileNotFound several times for another name.
    const std::string found = name.empty() ? std::string() : FindDataFile(name);
    if (!found.empty()) {
        try {
            m_texture->LoadFromFile(found);
        } catch (const std::exception&) {
            m_texture->Clear();
        }
    }
    // The name is kept only when an image loaded: a file that is not found, a load that throws, or
    // a file without an image all leave the name empty.
    if (!m_texture->HasImage())
        m_surfaceTextureName.clear();
    Redraw();
}

void TGlobe4::SetGlobeOptions(TGlobeOptionsSet options)
{
    const bool transparentBefore = m_options.contains(TGlobeOption::goTransparentBackground);
    m_options = options;
    // Only a change of goTransparentBackground touches the viewport: switching it on makes the
    // viewport translucent, and switching it off also drops the background image.
    if (transparentBefore != options.contains(TGlobeOption::goTransparentBackground)) {
        if (transparentBefore)
            m_backgroundImage = QImage();
        viewport()->setAttribute(Qt::WA_TranslucentBackground, !transparentBefore);
    }
    UpdateScrollBars();
    Redraw();
}

void TGlobe4::SetGraticuleLatitudeStep(int32_t degrees)
{
    // Steps are degrees; a negative step or one of 90 or more is ignored and the old step kept,
    // while 0 is accepted.
    if (degrees < 0 || degrees >= 90)
        return;
    m_graticuleLatitudeStep = degrees;
    Redraw();
}

void TGlobe4::SetGraticuleLongitudeStep(int32_t degrees)
{
    // Same rule as the latitude step, with 180 as the bound.
    if (degrees < 0 || degrees >= 180)
        return;
    m_graticuleLongitudeStep = degrees;
    Redraw();
}

void TGlobe4::SetGraticuleDrawMode(TGraticuleDraw mode)
{
    ChangeAndRedraw(m_graticuleDrawMode, mode);
}

int32_t TGlobe4::ScaledTextHeight(int32_t pixels) const
{
    // Screen pixels become output pixels by OutputPPI over ScreenPPI: 12 pixels at 96 screen and
    // 300 output PPI give 12 × 300 / 96 = 37.5.
    return MulDiv(pixels, m_canvas->OutputPPI, m_canvas->ScreenPPI());
}

int32_t TGlobe4::MinTextHeight() const
{
    return ScaledTextHeight(m_minTextHeight);
}

int32_t TGlobe4::MaxTextHeight() const
{
    // A maximum of 0 scales to 0, so "no maximum" survives the scaling.
    return ScaledTextHeight(m_maxTextHeight);
}

void TGlobe4::SetMinTextHeight(int32_t pixels)
{
    ChangeAndRedraw(m_minTextHeight, pixels);
}

void TGlobe4::SetMaxTextHeight(int32_t pixels)
{
    ChangeAndRedraw(m_maxTextHeight, pixels);
}

void TGlobe4::SetScrollBars(TScrollStyle style)
{
    m_scrollBars = style;
    const bool horizontal = style == TScrollStyle::ssBoth || style == TScrollStyle::ssHorizontal;
    const bool vertical = style == TScrollStyle::ssBoth || style == TScrollStyle::ssVertical;
    // Each bar is either always shown or never shown, not only as needed.
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    UpdateScrollBars();
}

void TGlobe4::SetDataDirectory(const std::string& directory)
{
    m_dataDirectory = Trimmed(directory);
    // An empty folder stays empty: it means the program's folder.
    if (m_dataDirectory.empty())
        return;
    // A separator is appended so file names can be joined directly: " data " becomes "data/".
    if (!EndsWithSeparator(m_dataDirectory))
        m_dataDirectory += '/';
    // A missing folder is still kept; OnDirectoryNotFound is only told about it.
    if (!DirectoryExists(m_dataDirectory) && OnDirectoryNotFound)
        OnDirectoryNotFound(this, m_dataDirectory);
}

// --- Events of the layers, sources and objects ------------------------------------------

TGlobePresenterStore* TGlobe4::GlobalPresenters() const
{
    return m_layerStore ? &m_layerStore->GlobalPresenters() : nullptr;
}

void TGlobe4::Notify(TGlobeNotification kind, TGlobeRoot* item)
{
    if (!m_layerStore)
        return;
    // While the object cache is being destroyed, source events and layer-object changes are not
    // reported; layer, object-freed and selection events still are.
    const bool destroying = ObjectCache().Destroying();
    // An event is called only when it is set and the cast gave a non-null argument, so an item of
    // another type skips the event.
    const auto fire = [this](const auto& event, auto* argument) {
        if (event && argument)
            event(this, argument);
    };
    switch (kind) {
    case TGlobeNotification::gnLayerCreated:
        fire(OnLayerCreate, dynamic_cast<TGlobeLayer*>(item));
        break;
    case TGlobeNotification::gnLayerFreed:
        fire(OnLayerFree, dynamic_cast<TGlobeLayer*>(item));
        break;
    case TGlobeNotification::gnSourceCreated:
        if (!destroying)
            fire(OnObjectSourceCreate, dynamic_cast<TGlobeObjectSource*>(item));
        break;
    case TGlobeNotification::gnSourceActiveChanged:
        if (!destroying)
            fire(OnObjectSourceActiveChange, dynamic_cast<TGlobeObjectSource*>(item));
        break;
    case TGlobeNotification::gnSourceFreed:
        if (!destroying)
            fire(OnObjectSourceFree, dynamic_cast<TGlobeObjectSource*>(item));
        break;
    case TGlobeNotification::gnObjectFreed:
        // The object is half destroyed; leaving its source redraws anyway.
        fire(OnObjectFree, static_cast<TGlobeObject*>(item));
        return;
    case TGlobeNotification::gnObjectSelectChanged:
        fire(OnObjectSelectChange, dynamic_cast<TGlobeObject*>(item));
        break;
    case TGlobeNotification::gnLayerObjectsChanged:
        if (!destroying)
            fire(OnLayerObjectsChange, dynamic_cast<TGlobeLayer*>(item));
        break;
    }
    // Every kind except the object-freed one ends in a Redraw, even when no event fired.
    Redraw();
}

void TGlobe4::Invalidate()
{
    viewport()->update();
}

bool TGlobe4::FireObjectRender(TGlobeObject& object, TGlobeObjectStateSet state)
{
    // The result tells the caller whether an OnObjectRender handler was called.
    if (!OnObjectRender)
        return false;
    OnObjectRender(this, object, state);
    return true;
}

void TGlobe4::FireObjectCreate(TGlobeObject& object)
{
    if (OnObjectCreate)
        OnObjectCreate(this, &object);
}

void TGlobe4::CenterOnObject(TGlobeObject* object)
{
    if (!object)
        return;
    const TMER mer = object->GetMER();
    // Centres on the middle of the rectangle from GetMER, with truncating halves: Left 100 and
    // Width 51 give longitude 125.
    CenterOn(mer.Left + mer.Width / 2, mer.Bottom + mer.Height / 2);
}

// --- Events of the projection ---------------------------------------------------------

void TGlobe4::FireZoomed(TGlobeRoot* sender)
{
    if (OnZoomed)
        OnZoomed(this, sender);
}

void TGlobe4::FirePanned(TGlobeRoot* sender)
{
    if (OnPanned)
        OnPanned(this, sender);
}

bool TGlobe4::Progress(TProgressMessage type, const std::string& text)
{
    bool abort = false;
    if (OnProgress)
        OnProgress(this, type, text, abort);
    // True only when the handler set abort; with no handler nothing aborts.
    return abort;
}

// --- View ------------------------------------------------------------------------------

void TGlobe4::Redraw()
{
    m_stale = true;
    viewport()->update();
}

void TGlobe4::CenterOn(int32_t longitude, int32_t lat)
{
    // Arguments are globe units, GU_DEGREE per degree; longitude is normalised first, latitude is
    // passed as is.
    m_projection->SetCenterLongitude(NormalizeLong(longitude) / static_cast<long double>(GU_DEGREE));
    m_projection->SetCenterLatitude(lat / static_cast<long double>(GU_DEGREE));
}

void TGlobe4::ZoomToRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A degenerate rectangle sets scale factor 0 and returns before the scroll bars are updated.
    if (width == 0 || height == 0) {
        m_projection->SetScaleFactor(0);
        return;
    }
    try {
        const int32_t w = m_canvas->Width(), h = m_canvas->Height();
        TGlobeProjection& p = *m_projection;
        // a is the canvas-to-rectangle ratio at which the whole rectangle fits, capped at 3: a
        // canvas of 800×600 and a rectangle of 400×100 give min(6, 2) = 2.
        long double a = std::min(static_cast<long double>(h) / height, static_cast<long double>(w) / width);
        a = std::min<long double>(a, 3);
        // The projection's zoom limits apply only when they form a real range, with maximum above
        // minimum.
        if (p.MaxZoom() > p.MinZoom())
            a = Clamp(a, p.MinZoom(), p.MaxZoom());
        const long double s = p.ScaleFactor();
        // The new origin puts the rectangle's centre at the canvas centre: the old origin in
        // canvas units (XOrigin / s) minus the rectangle's centre, scaled by a, plus half the
        // canvas.
        const int32_t xOrigin
            = SaturatedInt32(Rnd64(a * (p.XOrigin() / s - (int64_t { x } + width / 2))) + w / 2);
        const int32_t yOrigin
            = SaturatedInt32(Rnd64(a * (p.YOrigin() / s - (int64_t { y } + height / 2))) + h / 2);
        const long double longest = std::max(w, h);
        // If the longer canvas side would span more than INT32_LIMIT units at a, a is raised to
        // longest / INT32_LIMIT; the origins above keep the earlier a.
        if (longest / a > INT32_LIMIT)
            a = longest / INT32_LIMIT;
        // Nothing is set and OnZoomed does not fire when the scale factor already equals a;
        // OnZoomed is also held back while loading.
        if (a != s) {
            m_viewExtent = { 0, 0, Rnd(w / a), Rnd(h / a) };
            p.SetScaleFactor(a);
            p.SetXOrigin(xOrigin);
            p.SetYOrigin(yOrigin);
            if (!IsLoading())
                FireZoomed(nullptr);
        }
    } catch (const std::exception&) {
        // A zoom that cannot be applied leaves the view as far as it got.
    }
    UpdateScrollBars();
}

void TGlobe4::Pan(int32_t dx, int32_t dy)
{
    // dx and dy are multiplied by the scale factor and subtracted from the origin, saturating at
    // the int32 bounds; a zero pan still resyncs the bars and redraws.
    if (dx != 0 || dy != 0) {
        TGlobeProjection& p = *m_projection;
        p.SetXOrigin(SaturatedInt32(p.XOrigin() - Rnd64(dx * p.ScaleFactor())));
        p.SetYOrigin(SaturatedInt32(p.YOrigin() - Rnd64(dy * p.ScaleFactor())));
        if (!IsLoading())
            FirePanned(nullptr);
    }
    UpdateScrollBars();
    Redraw();
}

TGlobeViewState TGlobe4::GetViewState() const
{
    const TGlobeProjection& p = *m_projection;
    // Rotations are returned as whole globe units, degrees × GU_DEGREE rounded, so SetViewState
    // restores them only to that precision.
    return { p.ScaleFactor(), p.XOrigin(), p.YOrigin(), Rnd(p.XRotation() * GU_DEGREE),
        Rnd(p.YRotation() * GU_DEGREE), Rnd(p.ZRotation() * GU_DEGREE) };
}

void TGlobe4::SetViewState(const TGlobeViewState& state)
{
    TGlobeProjection& p = *m_projection;
    p.SetScaleFactor(state.ScaleFactor);
    p.SetXRotation(state.XRotation / static_cast<long double>(GU_DEGREE));
    p.SetYRotation(state.YRotation / static_cast<long double>(GU_DEGREE));
    p.SetZRotation(state.ZRotation / static_cast<long double>(GU_DEGREE));
    p.SetOrigin({ state.XOrigin, state.YOrigin });
}

long double TGlobe4::GUToValue(int32_t distance, TGlobeUnitTypes unit) const
{
    // Pixel distances are multiplied by the scale factor; other units divide by the globe units
    // per unit.
    if (unit == TGlobeUnitTypes::Pixel)
        return distance * m_projection->ScaleFactor();
    return distance / GlobeUnitsPerUnit(unit);
}

// --- Scroll bars ---------------------------------------------------------------------

void TGlobe4::UpdateScrollBars()
{
    // Skipped while the painter renders to a canvas of its own, and whenever the canvas or the
    // projection is missing.
    if (m_painter->RenderingToCanvas() || !m_canvas || !m_projection)
        return;
    UpdateVerticalScrollBar();
    UpdateHorizontalScrollBar();
}

void TGlobe4::UpdateVerticalScrollBar()
{
    TGlobeProjection& p = *m_projection;
    const int32_t h = m_canvas->Height();
    const TScrollRange r = ScrollRange(
        p, true, m_viewExtent.Bottom - m_viewExtent.Top, (p.YOrigin() - int64_t { h / 2 }) / p.ScaleFactor());
    // When FitLimits returns true, the bar is left as it is.
    if (FitLimits(p, r, h))
        return;
    // With min/max limits on, the origin is rewritten from the range's position.
    if (p.UseMinMaxLimits())
        p.SetYOrigin(SaturatedInt32(h / 2 + Rnd64(r.position * p.ScaleFactor())));
    // The vertical value is mirrored within the range, max + min − (halfPage + position): min 0,
    // max 1000, half page 100 and position 300 give 600.
    const auto position = static_cast<int32_t>(Rnd64(r.max + r.min) - Rnd64(r.halfPage + r.position));
    SetScrollBar(Qt::Vertical, static_cast<int32_t>(r.min), static_cast<int32_t>(r.max), r.page, position);
}

void TGlobe4::UpdateHorizontalScrollBar()
{
    TGlobeProjection& p = *m_projection;
    const int32_t w = m_canvas->Width();
    const TScrollRange r = ScrollRange(p, false, m_viewExtent.Right - m_viewExtent.Left,
        (w / 2 - int64_t { p.XOrigin() }) / p.ScaleFactor());
    if (FitLimits(p, r, w))
        return;
    if (p.UseMinMaxLimits())
        p.SetXOrigin(SaturatedInt32(w / 2 - Rnd64(r.position * p.ScaleFactor())));
    // The horizontal value is the page's start, position minus half a page: position 500 and half
    // page 100 give 400.
    const auto position = static_cast<int32_t>(-Rnd64(r.halfPage - r.position));
    SetScrollBar(Qt::Horizontal, static_cast<int32_t>(r.min), static_cast<int32_t>(r.max), r.page, position);
}

void TGlobe4::SetScrollBar(
    Qt::Orientation orientation, int32_t min, int32_t max, int32_t page, int32_t position)
{
    const bool vertical = orientation == Qt::Vertical;
    (vertical ? m_verticalPosition : m_horizontalPosition) = position;
    const bool shown = m_scrollBars == TScrollStyle::ssBoth
        || m_scrollBars == (vertical ? TScrollStyle::ssVertical : TScrollStyle::ssHorizontal);
    if (!shown)
        return;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    // These updates emit no signals from the bar while the blocker lives.
    const QSignalBlocker blocker(bar);
    min = std::clamp(min, -SCROLL_LIMIT, SCROLL_LIMIT);
    // The platform's maximum is the last page start, not the end of the range.
    const int32_t last = std::clamp<int64_t>(int64_t { max } - page, min, SCROLL_LIMIT);
    // With min 0, max 1000 and page 200 the range is 0..800; a page covering the whole range gives
    // last = min and a disabled bar.
    bar->setRange(min, last);
    bar->setPageStep(std::max(page, 1));
    // One step is a twentieth of a page, at least 1, the same amount ScrollAction pans for a line
    // step.
    bar->setSingleStep(std::max(page / 20, 1));
    bar->setValue(position);
    bar->setSliderPosition(position);
    bar->setEnabled(last > min);
}

void TGlobe4::ScrollAction(Qt::Orientation orientation, int action)
{
    const bool vertical = orientation == Qt::Vertical;
    QScrollBar* bar = vertical ? verticalScrollBar() : horizontalScrollBar();
    const int32_t page = bar->pageStep();
    int32_t amount = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        // Line steps pan a twentieth of a page and page steps half a page, not a whole one.
        amount = -page / 20;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        amount = page / 20;
        break;
    case QAbstractSlider::SliderPageStepSub:
        amount = -page / 2;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        amount = page / 2;
        break;
    case QAbstractSlider::SliderMove:
        // A drag pans by the distance from the position SetScrollBar last recorded, which Pan then
        // updates through UpdateScrollBars.
        amount = bar->sliderPosition() - (vertical ? m_verticalPosition : m_horizontalPosition);
        break;
    // Other actions, such as jumping to the minimum or maximum, do nothing.
    default:
        return;
    }
    if (vertical)
        Pan(0, amount);
    else
        Pan(amount, 0);
    // The bar would otherwise move its thumb by its own step afterwards.
    bar->setSliderPosition(vertical ? m_verticalPosition : m_horizontalPosition);
}

// --- Data files ------------------------------------------------------------------------

std::string TGlobe4::SearchDataFile(const std::string& name) const
{
    // The name as given, absolute or relative to the working folder, is tried first.
    if (FileExists(name))
        return name;
    std::string folder = Trimmed(m_dataDirectory);
    // An empty data folder means the application's folder.
    if (folder.empty())
        folder = toCp1252(QCoreApplication::applicationDirPath()) + '/';
    else if (!EndsWithSeparator(folder))
        folder += '/';
    // Next the whole name inside the folder, then only its file part: "maps/w.tex" with folder
    // "/d/" tries "/d/maps/w.tex", then "/d/w.tex".
    for (const std::string& candidate : { folder + name, folder + FilePart(name) })
        if (FileExists(candidate))
            return candidate;
    return {};
}

std::string TGlobe4::FindDataFile(const std::string& name)
{
    std::string fileName = name;
    for (;;) {
        std::string found = SearchDataFile(fileName);
        // Each round retries with fileName as the handler left it; the loop ends only when a file
        // is found, no handler is set, or the handler leaves tryFileName false.
        if (!found.empty() || !OnFileNotFound)
            return found;
        bool tryFileName = false;
        OnFileNotFound(this, fileName, tryFileName);
        if (!tryFileName)
            return {};
    }
}

// --- Environment ---------------------------------------------------------------------

void TGlobe4::ClearGlobe()
{
    m_environmentFile.clear();
    m_layerStore->Clear();
    Redraw();
}

void TGlobe4::SetEnvironmentFile(const std::string& fileName)
{
    // The globe is cleared before loading, so a file that fails to load leaves an empty globe with
    // no environment file.
    ClearGlobe();
    TGXML_Document document;
    if (!document.LoadFromFile(fileName))
        return;
    // Settings come from the root's "TGlobe" child element.
    LoadGlobeEnvironment(*this, document.Root().ChildElement("TGlobe"));
    m_environmentFile = fileName;
    // OnLoadEnvironment gets the whole document, after the file name has been recorded.
    if (OnLoadEnvironment)
        OnLoadEnvironment(this, document);
}

void TGlobe4::SaveEnvironmentToFile(const std::string& fileName)
{
    EnvironmentDocument().SaveToFile(fileName);
}

TGXML_Document TGlobe4::EnvironmentDocument()
{
    return GlobeEnvironmentDocument(*this);
}

// --- Painting --------------------------------------------------------------------------

void TGlobe4::paintEvent(QPaintEvent*)
{
    m_painter->PaintWindow();
}

void TGlobe4::ShowPictureSoFar()
{
    m_painter->ShowPictureSoFar();
}

void TGlobe4::RenderToCanvas(QPainter& target, const QRect& rect, bool buffered)
{
    m_painter->RenderToCanvas(target, rect, buffered);
}

void TGlobe4::DrawZoomRectangle(QPainter& window) const
{
    if (!m_zoomRectangleActive)
        return;
    window.save();
    // XOR drawing keeps the dotted outline visible on any background, and the same drawing erases
    // it.
    window.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    window.setPen(QPen(Qt::white, 1, Qt::DotLine));
    window.setBrush(Qt::NoBrush);
    // normalized() keeps a rectangle dragged up or to the left at a positive size.
    window.drawRect(m_zoomRectangle.normalized());
    window.restore();
}

void TGlobe4::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // The canvas image is resized only when the viewport's size differs, keeping the screen
    // resolution.
    if (size.width() != m_canvas->Width() || size.height() != m_canvas->Height())
        m_canvas->SetImageSize(size.width(), size.height(), m_canvas->ScreenPPI());
    UpdateScrollBars();
    Redraw();
}

void TGlobe4::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Palette and style changes redraw the picture; other changes only reach the base class.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        Redraw();
}

// --- Mouse -------------------------------------------------------------------------

void TGlobe4::mousePressEvent(QMouseEvent* event)
{
    MouseDown(event->button(), event->modifiers(), false, event->position().toPoint());
}

void TGlobe4::mouseDoubleClickEvent(QMouseEvent* event)
{
    // OnDblClick fires only for the left button; the press is then handled as a double click,
    // which starts no zoom or rotation.
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
    MouseDown(event->button(), event->modifiers(), true, event->position().toPoint());
}

void TGlobe4::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, bool doubleClick, QPoint at)
{
    // A press while a zoom rectangle is open only cancels it: no OnMouseDown and no new action.
    if (m_zoomRectangleActive) {
        m_zoomRectangleActive = false;
        viewport()->update();
        return;
    }
    if (OnMouseDown)
        OnMouseDown(this, button, modifiers, at.x(), at.y());
    // OnMouseDown has already fired; clicks with modifiers and double clicks stop here.
    if (HasModifier(modifiers) || doubleClick)
        return;
    if (SameButton(button, MouseZoomButton)) {
        m_zoomRectangle = QRect(QPoint(at.x(), at.y()), QPoint(at.x() + 1, at.y() + 1));
        m_zoomRectangleActive = true;
    }
    // The zoom and rotate buttons are checked separately, so one button configured for both starts
    // both.
    if (SameButton(button, MouseRotateButton)) {
        const TScreenGeoPoint g = m_projection->XYToGeo(at.x(), at.y());
        // Rotation starts only on a point of the globe; m_rotateAnchor keeps that geographic point
        // for the drag.
        if (g.onMap) {
            m_rotateAnchor = g.point;
            m_rotating = true;
        }
    }
}

void TGlobe4::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool interruptable = m_options.contains(TGlobeOption::goInterruptable);
    if (m_zoomRectangleActive) {
        m_zoomRectangle.setBottomRight(at);
        viewport()->update();
        // With goInterruptable, dragging a zoom rectangle or rotating sets m_interrupted.
        if (interruptable)
            m_interrupted = true;
    }
    if (m_rotating) {
        const TScreenGeoPoint g = m_projection->XYToGeo(at.x(), at.y());
        if (g.onMap) {
            TGlobeProjection& p = *m_projection;
            const long double degree = GU_DEGREE;
            // The rotation moves by the anchor's offset from the point now under the cursor,
            // latitude into X and normalised longitude into Y, in degrees: anchor latitude 10° and
            // cursor 12° lower the X rotation by 2°.
            p.SetXRotation(p.XRotation() + (int64_t { m_rotateAnchor.Lat } - g.point.Lat) / degree);
            p.SetYRotation(
                p.YRotation() + NormalizeLong(int64_t { m_rotateAnchor.Long } - g.point.Long) / degree);
            if (interruptable)
                m_interrupted = true;
        }
    }
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), at.x(), at.y());
}

void TGlobe4::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // OnClick fires only for a left release inside the viewport, before MouseUp.
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(at) && OnClick)
        OnClick(this);
    MouseUp(event->button(), event->modifiers(), at);
}

void TGlobe4::EndZoomRectangle()
{
    m_zoomRectangleActive = false;
    const QRect r = m_zoomRectangle;
    const int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // A rectangle under 10 pixels on either side is treated as a click and only erased.
    if (right - left < 10 || bottom - top < 10) {
        viewport()->update();
        return;
    }
    const long double s = m_projection->ScaleFactor();
    // Pixels become canvas units by dividing by the scale factor: left 100 at scale factor 2 gives
    // x 50.
    const int32_t x = Rnd(left / s), y = Rnd(top / s);
    ZoomToRect(x, y, Rnd(right / s) - x, Rnd(bottom / s) - y);
    Redraw();
}

void TGlobe4::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    if (m_zoomRectangleActive)
        EndZoomRectangle();
    // Rotation ends on the release of any button; selection runs before OnMouseUp.
    m_rotating = false;
    SelectAt(button, modifiers, at);
    if (OnMouseUp)
        OnMouseUp(this, button, modifiers, at.x(), at.y());
}

void TGlobe4::SelectAt(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    TGlobeObject* object = m_layerStore->ObjectAtXY(at.x(), at.y());
    const bool selectButton = SameButton(button, MouseSelectButton);
    // A plain click with the select button passes the hit object, which may be null, to
    // SelectObject.
    if (!HasModifier(modifiers) && selectButton)
        m_layerStore->SelectObject(object);
    if (!object)
        return;
    // With goMultiSelect, Control plus the select button toggles the object's own selection.
    if (m_options.contains(TGlobeOption::goMultiSelect) && (modifiers & Qt::ControlModifier) && selectButton)
        object->SetSelected(!object->Selected());
    // OnObjectClick fires for a left release on an object, whichever button selects.
    if (button == Qt::LeftButton && OnObjectClick)
        OnObjectClick(this, object);
}

void TGlobe4::enterEvent(QEnterEvent* event)
{
    QAbstractScrollArea::enterEvent(event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TGlobe4::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// --- Drawing services ------------------------------------------------------------------

void TGlobe4::RenderPolygon(std::span<const TGeoPoint> points)
{
    DrawGeoPolygon(*m_canvas, points);
}

void TGlobe4::RenderPolyline(std::span<const TGeoPoint> points)
{
    DrawGeoPolyline(*m_canvas, points);
}

void TGlobe4::RenderLine(const TGeoPoint& from, const TGeoPoint& to, int32_t steps)
{
    DrawGeoLine(*m_canvas, m_projection->ProjectionModel(), from, to, steps);
}

void TGlobe4::RenderGreatCircle(const TGeoPoint& from, const TGeoPoint& to, uint8_t mode)
{
    DrawGreatCircle(*m_canvas, m_projection->ProjectionModel(), from, to, mode);
}

void TGlobe4::RenderCircle(const TGeoPoint& centre, int32_t radius, int32_t segments)
{
    DrawSmallCircle(*m_canvas, centre, radius, segments);
}

void TGlobe4::RenderTextOut(int32_t longitude, int32_t lat, TGlobeUnitTypes unit, const std::string& text)
{
    // ProjectLongLat writes the screen point into slot 0 of DevicePoints; a position that does not
    // project draws nothing.
    if (!m_projection->ProjectionModel().ProjectLongLat(longitude, lat, 0))
        return;
    const TPoint at = DevicePoints().Get(0);
    const QFont& platform = m_canvas->PlatformFont();
    // The size is taken in points when the platform font has them, otherwise in pixels, and is
    // read with the given unit.
    const int32_t size = platform.pointSize() > 0 ? platform.pointSize() : platform.pixelSize();
    m_textFont.SetFontAttributes(
        toCp1252(platform.family()), FromQColor(m_canvas->TextColor()), 0, 0, unit, size);
    m_textFont.Select(*m_canvas, false);
    // Text smaller than MinTextHeight in output pixels is not drawn, although the font has already
    // been selected.
    if (m_canvas->UnitSizeToPixels(size, unit) < MinTextHeight())
        return;
    // The text's top-left corner sits on the projected point, with no background box.
    m_canvas->SetBkTransparent(true);
    m_canvas->SetTextAlign(TA_LEFT | TA_TOP);
    m_canvas->TextOut(at.X, at.Y, fromCp1252(text));
}

TGeoPoint TGlobe4::RenderDayNight(TColor night, TColor twilight, int32_t step, double utcDays)
{
    // Shades the globe from the subsolar point at utcDays and returns that point.
    const TGeoPoint sun = SubsolarPoint(utcDays);
    ShadeDayNight(*m_canvas, m_projection->ProjectionModel(), sun, ToQColor(night), ToQColor(twilight), step);
    return sun;
}
