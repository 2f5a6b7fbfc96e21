/*
 * Draws geographic chains, textures, text and shapes through a QPainter, either into the canvas's
 * own off-screen image, into a region of another 32-bit image, or onto whatever painter AttachDC
 * was given. Chains run RenderChains/RenderObjectChains → RenderChainsAt → RenderSplitChain, which
 * cuts them at a flat map's seam. The projection model then fills DevicePoints, and RenderPoints
 * clips them edge by edge (ClipEdge swaps DevicePoints with ScratchPoints) before Polygon or
 * Polyline draws. Textures go RenderTexture → SubdivideTexture → RenderTextureTriangle →
 * ScanTriangle, which writes pixels straight into the image. Pen, brush and font are only
 * recorded, then pushed to the painter by PreparePainter when m_stateDirty is set. A Begin…Draw
 * call must come before drawing and EndImageDraw after it.
 */
#include "view/GlobeCanvas.h"

#include "geo/ChainDetail.h"
#include "geo/ChainStore.h"
#include "geo/DevicePoints.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/ProjectionModel.h"
#include "geo/TextureData.h"
#include "platform/GlobeException.h"
#include "view/Colors.h"
#include "view/DrawingGlobe.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

// The antimeridian of the central meridian (degrees), where flat maps are cut.
int32_t SeamLongitude(long double centralMeridian)
{
    // The degrees are rounded to GlobeUnits and moved half a turn, so a central meridian of 10
    // degrees gives 190 degrees before NormalizeLong wraps it.
    return NormalizeLong(int64_t { Rnd(centralMeridian * GU_DEGREE) } + GU_180_DEGREE);
}

// False when the chain's rectangle shows that no two of its points lie 90
// degrees or more from the central meridian on opposite sides, so no
// segment can cross the seam.
bool MayCrossSeam(const TMER& mer, int32_t centralMeridian)
{
    // The left edge's offset from the central meridian, wrapped once into the range of plus or
    // minus 180 degrees.
    int64_t west = int64_t { mer.Left } - centralMeridian;
    if (west < -GU_180_DEGREE)
        west += GU_360_DEGREE;
    else if (west > GU_180_DEGREE)
        west -= GU_360_DEGREE;
    // east may pass 180 degrees when the rectangle runs over the seam.
    const int64_t east = west + mer.Width;
    // Within these bounds every point lies between west and east from the
    // central meridian as the seam test measures it, without a wrap.
    if (west <= -(GU_180_DEGREE - 1) || east >= GU_180_DEGREE - 1)
        return true;
    // A crossing needs points beyond 90 degrees on both sides. For example, west at -100 and east
    // at -20 degrees answers false.
    return west <= -GU_90_DEGREE && east >= GU_90_DEGREE;
}

int ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen, 96 is used.
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchY())) : 96;
}

} // namespace

TGlobeCanvas::TGlobeCanvas(TDrawingGlobe* globe)
    : m_globe(globe)
    , m_self(std::make_shared<TGlobeCanvas*>(this))
    , m_detailChain(std::make_unique<TPointStore>())
{
    if (!globe)
        throw EGlobeException("TGlobeCanvas.Create passed nil Parent");
    // OutputPPI starts equal to the screen's, so pixel sizes map one to one until a render for
    // another device changes it.
    m_screenPPI = ScreenDpi();
    OutputPPI = m_screenPPI;
    m_pen.SetPenAttributes(clBlack, TPenStyle::psSolid, 1, TGlobeUnitTypes::Pixel);
    m_brush.SetBrushAttributes(clWhite, TGlobeBrushStyle::bsSolid);
    m_symbolFont.SetFontAttributes("WingDings", clBlack, 0, 0, TGlobeUnitTypes::Pixel, 9);
    m_titleFont.SetFontAttributes("Arial", clBlack, 0, 0, TGlobeUnitTypes::Pixel, 9);
    // Only marks the image as due; EnsureImage allocates it on first use.
    CreateImage();
}

TGlobeCanvas::~TGlobeCanvas()
{
    // An active painter on the image is ended before the canvas goes.
    if (m_imagePainter && m_imagePainter->isActive())
        m_imagePainter->end();
}

std::unique_ptr<TGlobeCanvas> TGlobeCanvas::Clone() const
{
    auto copy = std::make_unique<TGlobeCanvas>(m_globe);
    // Assign copies the size and drawing attributes, and SetImageSize gives the copy a due image
    // of that size.
    copy->Assign(*this);
    return copy;
}

void TGlobeCanvas::Assign(const TGlobeRoot& source)
{
    const auto* from = dynamic_cast<const TGlobeCanvas*>(&source);
    // Sources that are not canvases are left to the base class.
    if (!from) {
        TGlobeRoot::Assign(source);
        return;
    }
    // The size is copied before SetImageSize, so SetCanvasSize sees no change (diagonal ratio 1)
    // and keeps the shared projection's origin. The source's screen PPI becomes the copy's
    // OutputPPI only when the size is at least 1 by 1.
    m_width = from->m_width;
    m_height = from->m_height;
    m_pen.Assign(from->m_pen);
    m_brush.Assign(from->m_brush);
    m_symbolFont.Assign(from->m_symbolFont);
    m_titleFont.Assign(from->m_titleFont);
    SetImageSize(m_width, m_height, from->m_screenPPI);
}

TGlobeProjection& TGlobeCanvas::Projection() const
{
    return m_globe->Projection();
}

// --- Colour adjustment ----------------------------------------------------------

void TGlobeCanvas::SetColorAdjustPercent(int32_t percent)
{
    // m_changeCount grows only on a real change, never for a repeated value.
    if (percent == m_adjustPercent)
        return;
    m_adjustPercent = percent;
    ++m_changeCount;
}

void TGlobeCanvas::SetColorAdjustTarget(TColor target)
{
    if (target == m_adjustTarget)
        return;
    m_adjustTarget = target;
    ++m_changeCount;
}

TColor TGlobeCanvas::AdjustColor(TColor color) const
{
    // A zero percent leaves colours exactly as given.
    if (m_adjustPercent == 0)
        return color;
    const auto rgb = static_cast<uint32_t>(ColorToRGB(color));
    const auto target = static_cast<uint32_t>(ColorToRGB(m_adjustTarget));
    uint32_t result = 0;
    // Each of the three low bytes is moved toward the target by the percentage; the top byte ends
    // as zero. For example, a channel of 100 with a target of 200 at 50 percent becomes 150.
    // Values past 100 percent or below 0 overshoot and are clamped to 0..255.
    for (int shift = 0; shift <= 16; shift += 8) {
        const long double x = (rgb >> shift) & 0xFF, t = (target >> shift) & 0xFF;
        const int64_t channel = std::clamp<int64_t>(Rnd64((t - x) * m_adjustPercent / 100 + x), 0, 255);
        result |= static_cast<uint32_t>(channel) << shift;
    }
    return static_cast<TColor>(result);
}

// --- Size and target --------------------------------------------------------------

bool TGlobeCanvas::SetCanvasSize(int32_t w, int32_t h)
{
    // A size below 1 in either direction changes nothing and answers false, which makes
    // SetImageSize keep its PPI and image.
    if (w < 1 || h < 1)
        return false;
    TGlobeProjection& projection = Projection();
    // The geographic centre is read with the old size, before the projection is touched.
    const TScreenGeoPoint centre = projection.XYToGeo(m_width / 2, m_height / 2);
    // The ratio of diagonals, e.g. 400×300 to 800×600 gives 500 to 1000, a ratio of 2.
    const long double ratio = Hypot(w, h) / Hypot(m_width, m_height);
    // The proportional origin is the fallback when the old centre was not on the map.
    int32_t x = MulDiv(projection.XOrigin(), w, m_width);
    int32_t y = MulDiv(projection.YOrigin(), h, m_height);
    const TGlobeOptionsSet options = m_globe->GlobeOptions();
    if (!options.contains(TGlobeOption::goConstantScaleOnResize)) {
        const long double old = projection.ScaleFactor();
        // The scale is capped at 3. It is also kept large enough that the longest side divided by
        // it, the view extent in GlobeUnits, fits an int32: for 1000 pixels at least 1000 /
        // 2147483647.
        long double s = std::min<long double>(old * ratio, 3);
        const long double longest = std::max(w, h);
        if (longest / s > 2147483647.0L)
            s = longest / 2147483647.0L;
        // Each origin keeps its offset from the window centre, rescaled by new over old scale, so
        // the same projected point stays in the middle.
        projection.SetXOrigin(Rnd((projection.XOrigin() - m_width / 2.0L) / old * s + w / 2.0L));
        projection.SetYOrigin(Rnd((projection.YOrigin() - m_height / 2.0L) / old * s + h / 2.0L));
        projection.StoreScaleQuietly(s, Rnd(1 / (Tan(50 * PI_L / 180) * s)));
        // The view extent is the window size in GlobeUnits at the new scale.
        m_globe->SetViewExtent({ 0, 0, Rnd(w / s), Rnd(h / s) });
        // The model is told of the scale change only after scale, origins and extent are all
        // stored.
        projection.ProjectionModel().ProjectionChanged(pcScaleFactor);
    }
    if (!options.contains(TGlobeOption::goFixedCenterXYOnResize)) {
        // The origin is moved so that the old geographic centre lands back on the window centre.
        if (centre.onMap) {
            const TProjectedPoint p = projection.GeoToXY(centre.point);
            // The sum is formed in 64 bits and saturated to int32.
            x = SaturatedInt32(int64_t { w / 2 } + projection.XOrigin() - p.point.X);
            y = SaturatedInt32(int64_t { h / 2 } + projection.YOrigin() - p.point.Y);
        }
        projection.SetXOrigin(x);
        projection.SetYOrigin(y);
    }
    // The size is stored last because every step above needs the old one.
    m_width = w;
    m_height = h;
    return true;
}

void TGlobeCanvas::CreateImage()
{
    if (m_imagePainter && m_imagePainter->isActive())
        m_imagePainter->end();
    // A canvas that is cloned for one render to another device never draws
    // into its own image: it is made when first needed.
    m_image = QImage();
    // The image is the canvas's own again (empty), so nothing refers to a borrowed buffer.
    m_imageBorrowed = false;
    m_imageDue = true;
}

void TGlobeCanvas::EnsureImage() const
{
    if (!m_imageDue)
        return;
    // A 32-bit format, which ScanTriangle relies on when it writes pixels as uint32 words.
    m_image = QImage(m_width, m_height, QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_imageDue = false;
}

const QImage& TGlobeCanvas::Image() const
{
    EnsureImage();
    return m_image;
}

// Only 32-bit formats qualify, since pixels are addressed 4 bytes at a time, and the rect must lie
// inside the image. For example, a 100×100 image rejects a 20×20 rect at (90, 90).
bool TGlobeCanvas::CanDrawInto(const QImage& image, const QRect& rect)
{
    const QImage::Format format = image.format();
    const bool wide = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
        || format == QImage::Format_ARGB32_Premultiplied;
    return wide && QRect(QPoint(0, 0), image.size()).contains(rect);
}

void TGlobeCanvas::BeginImageDrawInto(QImage& target, QPoint at)
{
    if (m_imagePainter && m_imagePainter->isActive())
        m_imagePainter->end();
    const qsizetype stride = target.bytesPerLine();
    // m_image becomes a view onto target's memory, starting at `at` with target's stride and the
    // canvas's size, so target must stay alive until EndImageDraw.
    m_image = QImage(target.bits() + at.y() * stride + qsizetype { at.x() } * 4, m_width, m_height, stride,
        target.format());
    m_imageDue = false;
    m_imageBorrowed = true;
    m_imagePainter = std::make_unique<QPainter>(&m_image);
    AttachDC(m_imagePainter.get());
}

void TGlobeCanvas::SetImageSize(int32_t width, int32_t height, int32_t ppi)
{
    if (!SetCanvasSize(width, height))
        return;
    OutputPPI = ppi;
    // True only while the canvas draws into its own image through its own painter.
    const bool drawing = m_imagePainter && m_dc == m_imagePainter.get();
    CreateImage();
    // The resized image gets the same painter again, so drawing in progress carries on.
    if (drawing) {
        EnsureImage();
        m_imagePainter->begin(&m_image);
        m_stateDirty = true;
    }
}

void TGlobeCanvas::AttachDC(QPainter* dc)
{
    m_dc = dc;
    // The new painter must receive the whole drawing state on the next primitive.
    m_stateDirty = true;
}

void TGlobeCanvas::BeginImageDraw(const TGlobeCanvas* reference)
{
    if (m_imagePainter && m_imagePainter->isActive())
        m_imagePainter->end();
    EnsureImage();
    m_imagePainter = std::make_unique<QPainter>(&m_image);
    // The reference canvas's font is taken, so text here uses it.
    if (reference)
        m_qfont = reference->m_qfont;
    AttachDC(m_imagePainter.get());
}

void TGlobeCanvas::EndImageDraw(QPainter* dc)
{
    const bool owned = m_imagePainter != nullptr;
    // A canvas with no painter of its own counts as ended.
    const bool ended = !owned || !m_imagePainter->isActive() || m_imagePainter->end();
    // A null dc makes PreparePainter answer null, so later primitives do nothing.
    AttachDC(dc);
    if (dc)
        dc->setClipping(false);
    m_imagePainter.reset();
    // A borrowed image is dropped, so the target's memory is no longer referenced.
    if (m_imageBorrowed)
        CreateImage();
    // The failure is raised only after the painter, dc and image are already in a consistent
    // state.
    if (!ended)
        throw EGlobeException("DeleteDC");
}

void TGlobeCanvas::ResetDrawState()
{
    // For use after the painter's state was changed behind the canvas's back.
    m_stateDirty = true;
    PreparePainter();
}

// --- Units ------------------------------------------------------------------------

int64_t TGlobeCanvas::ValueToGU(TGlobeUnitTypes unit, long double value) const
{
    // Pixels are divided by the scale (pixels per GlobeUnit); a zero scale counts as 1. For
    // example, 5 pixels at scale 0.01 give 500 GlobeUnits.
    if (unit != TGlobeUnitTypes::Pixel)
        return Rnd64(value * GlobeUnitsPerUnit(unit));
    const long double scale = Projection().ScaleFactor();
    return scale == 0 ? Rnd64(value) : Rnd64(value / scale);
}

int32_t TGlobeCanvas::UnitsToPixels(long double value, TGlobeUnitTypes unit) const
{
    // The value is truncated, then scaled for the output device: 10 pixels at 300 PPI against a 96
    // PPI screen give 31.
    if (unit == TGlobeUnitTypes::Pixel)
        return MulDiv(static_cast<int32_t>(value), OutputPPI, m_screenPPI);
    return Rnd(static_cast<long double>(ValueToGU(unit, value)) * Projection().ScaleFactor());
}

int32_t TGlobeCanvas::UnitSizeToPixels(long double value, TGlobeUnitTypes unit) const
{
    if (unit == TGlobeUnitTypes::Pixel)
        return UnitsToPixels(value, unit);
    // One unit is converted and rounded first, then multiplied by the value, so fractions of a
    // unit keep their share of that rounding.
    return Rnd(value * static_cast<long double>(ValueToGU(unit, 1)) * Projection().ScaleFactor());
}

// --- Clipping -------------------------------------------------------------------
//
// Sutherland-Hodgman, one view edge at a time, between the two shared buffers.
// A point is outside when it lies beyond the bare edge; the margin only moves
// the line the crossing points are put on, so that a wide pen's end caps stay
// off the screen.

namespace {

// The same order as the passes in ClipPoints.
enum ClipEdgeKind { ceTop, ceRight, ceBottom, ceLeft };

// The crossing coordinate q + a * b / c, the quotient rounded half away from
// zero, in 64 bits (the operands are differences of device coordinates, which
// can exceed an int32) and held within +-2^30 like every device coordinate.
int32_t Crossing(int64_t q, int64_t a, int64_t b, int64_t c)
{
    // For example, q=10, a=5, b=3, c=2: n=15, quotient 7, remainder 1, which rounds away to 8,
    // giving 18. For n=-15 the truncated -7 becomes -8.
    const int64_t n = a * b;
    const int64_t quotient = n / c, r = n % c;
    const bool roundAway = 2 * (r < 0 ? -r : r) >= (c < 0 ? -c : c);
    const int64_t offset = roundAway ? quotient + (((n < 0) != (c < 0)) ? -1 : 1) : quotient;
    return static_cast<int32_t>(std::clamp<int64_t>(q + offset, -(int64_t { 1 } << 30), int64_t { 1 } << 30));
}

} // namespace

int TGlobeCanvas::ClipEdge(int edge, int count, bool closed, int32_t margin)
{
    TDevicePointBuffer& src = DevicePoints();
    TDevicePointBuffer& dst = ScratchPoints();
    // A sentinel after the last point closes the ring with the first point. An open chain repeats
    // its last point instead, so the extra segment has no length and adds no crossing.
    src.Put(count, src.Get(closed ? 0 : count - 1));
    // Each point yields at most itself and one crossing. The raw pointers are taken only after Put
    // and Reserve, which may move the buffers.
    dst.Reserve(int64_t { count } * 2 + 1);
    const TPoint* in = src.Data();
    TPoint* out = dst.Data();
    const bool vertical = edge == ceTop || edge == ceBottom;
    // The line where crossings are put: the edge moved outward by the margin.
    const int32_t b = edge == ceTop ? -margin
        : edge == ceRight           ? m_width + margin
        : edge == ceBottom          ? m_height + margin
                                    : -margin;
    auto outside = [&](const TPoint& p) {
        switch (edge) {
        case ceTop:
            return p.Y < 0;
        case ceRight:
            return p.X > m_width;
        case ceBottom:
            return p.Y > m_height;
        default:
            return p.X < 0;
        }
    };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const TPoint& p = in[i];
        // Always valid thanks to the sentinel at index count.
        const TPoint& q = in[i + 1];
        const bool pOut = outside(p);
        if (!pOut)
            out[n++] = p;
        if (pOut == outside(q))
            continue;
        // p and q lie on opposite sides of the edge, so the divisor is never zero. On the top edge
        // with margin 0, p=(10,-10) and q=(30,10) cross at (20,0).
        if (vertical)
            out[n++]
                = { Crossing(q.X, int64_t { b } - q.Y, int64_t { p.X } - q.X, int64_t { p.Y } - q.Y), b };
        else
            out[n++]
                = { b, Crossing(q.Y, int64_t { b } - q.X, int64_t { p.Y } - q.Y, int64_t { p.X } - q.X) };
    }
    // The clipped points now sit in DevicePoints for the next pass or the caller.
    std::swap(src, dst);
    return n;
}

int TGlobeCanvas::ClipPoints(int count, TGlobeObjectStateSet state, int32_t margin)
{
    using enum TGlobeObjectState;
    // With no clip bits set, or at most one point, the points stay as projected.
    if ((state.bits() & ALL_CLIP_STATES.bits()) == 0 || count <= 1)
        return count;
    const bool closed = state.contains(osClosed);
    // A pen a zoom makes huge must not carry the crossing line out of the
    // 32-bit range; beyond the view by this much nothing of it shows anyway.
    margin = std::clamp(margin, -(1 << 20), 1 << 20);
    // Each pass swaps the buffers' contents, so the result always ends in
    // DevicePoints() and the scratch buffer keeps whatever came before.
    const std::pair<TGlobeObjectState, int> passes[] = { { osClipTop, ceTop }, { osClipRight, ceRight },
        { osClipBottom, ceBottom }, { osClipLeft, ceLeft } };
    // Passes stop once a pass has left fewer than two points.
    for (const auto& [bit, edge] : passes)
        if (state.contains(bit) && count > 1)
            count = ClipEdge(edge, count, closed, margin);
    return count;
}

void TGlobeCanvas::RenderPoints(int count, TGlobeObjectStateSet state, int32_t margin)
{
    count = ClipPoints(count, state, margin);
    if (count <= 1)
        return;
    // The points are the ones the projection model and clipping left in DevicePoints.
    const std::span<const TPoint> points(DevicePoints().Data(), static_cast<size_t>(count));
    if (state.contains(TGlobeObjectState::osClosed))
        Polygon(points);
    else
        Polyline(points);
}

void TGlobeCanvas::RenderRotatedPath(
    const TVector3& start, const TMatrix3& rotation, int steps, bool withHeight)
{
    using enum TGlobeObjectState;
    TChainStore path;
    path.SetStoreHeight(withHeight);
    TPointStore& chain = path.Chain(0);
    TVector3 v = start;
    // Gives steps + 1 points, each the previous one turned by rotation; 4 steps make 5 points.
    for (int i = 0; i <= steps; ++i) {
        chain.Add(VectorToGeo(v));
        v = MatrixMulVector(rotation, v);
    }
    // Drawn on both faces, clipped to all four edges, with a margin of the pen width.
    RenderChains(path, TGlobeObjectStateSet { osFace, osBackFace } + ALL_CLIP_STATES, PlatformPenWidth());
}

// --- Chains -----------------------------------------------------------------------
//
// Flat maps have a seam at the antimeridian of the central meridian. A chain
// is cut into pieces where a segment jumps across it (from one side quadrant
// to the opposite one), and the cut gets a point on each edge of the map:
//
//     piece 0 ... R |seam| P ... piece 1
//          (seam - 2e, lat)   (seam + 2e, lat)

void TGlobeCanvas::RenderChains(TChainStore& chains, TGlobeObjectStateSet state, int32_t margin)
{
    RenderChainsAt(chains, state, margin, false);
}

void TGlobeCanvas::RenderObjectChains(TChainStore& chains, TGlobeObjectStateSet state, int32_t margin)
{
    RenderChainsAt(chains, state, margin, true);
}

void TGlobeCanvas::RenderChainsAt(
    TChainStore& chains, TGlobeObjectStateSet state, int32_t margin, bool simplified)
{
    using enum TGlobeObjectState;
    // The next primitive pushes pen and brush afresh.
    m_stateDirty = true;
    TGlobeProjection& projection = Projection();
    // The far-side pass draws with the globe's transparent pen and brush.
    if (projection.FarSidePass) {
        SelectBrush(m_globe->TransparentBrush());
        SelectPen(m_globe->TransparentPen());
    }
    const bool seamless = (projection.ModelProperties & MODEL_SEAMLESS) != 0;
    const bool closed = state.contains(osClosed);
    TCustomProjectionModel& model = projection.ProjectionModel();
    // A seamless model has no cut: each closed chain is projected whole and clipped on every edge.
    if (seamless && closed) {
        for (int i = 0; i < chains.Count(); ++i) {
            TPointStore& chain = chains.Chain(i);
            if (!model.ChainMayShow(chain, true, margin))
                continue;
            // Simplification applies only to RenderObjectChains, and only when DetailLevel finds a
            // level.
            const TDetailLevel* level = simplified ? DetailLevel(chain) : nullptr;
            const int n = level ? model.ProjectChainDetail(chain, level->Kept, 0, true)
                                : model.ProjectChain(chain, 0, true);
            RenderPoints(n, state + ALL_CLIP_STATES, margin);
        }
        return;
    }
    for (int i = 0; i < chains.Count(); ++i) {
        TPointStore& chain = chains.Chain(i);
        // Chains of fewer than two points are skipped here. Open chains on seamless models also
        // come here and are never simplified.
        if (chain.Count() < 2 || !model.ChainMayShow(chain, closed, margin))
            continue;
        const TDetailLevel* level = simplified && !seamless ? DetailLevel(chain) : nullptr;
        if (level) {
            // m_detailChain is reused for every chain; RenderSplitChain is done with it before the
            // next copy overwrites it.
            CopyKeptPoints(chain, level->Kept, *m_detailChain);
            RenderSplitChain(*m_detailChain, state, margin);
        } else {
            RenderSplitChain(chain, state, margin);
        }
    }
}

const TDetailLevel* TGlobeCanvas::DetailLevel(TPointStore& chain) const
{
    const long double scale = Projection().ProjectionModel().DetailScale();
    // A model without versions, or zoomed in beyond the finest one: the
    // chain is not even simplified.
    if (!(scale > 0) || !(0.5L / scale > TChainDetail::FINEST_TOLERANCE))
        return nullptr;
    // Half a pixel in the model's units. For example, a detail scale of 0.001 allows an error of
    // 500.
    const long double maxError = 0.5L / scale;
    const TChainDetail* detail = chain.Detail();
    return detail ? detail->Coarsest(maxError) : nullptr;
}

void TGlobeCanvas::RenderSplitChain(TPointStore& chain, TGlobeObjectStateSet state, int32_t margin)
{
    const bool closed = state.contains(TGlobeObjectState::osClosed);
    const int32_t cm = Rnd(Projection().CentralMeridian() * GU_DEGREE);
    const int32_t seam = SeamLongitude(Projection().CentralMeridian());
    // 0 within 90 degrees of the central meridian; beyond that, nonzero with its sign giving the
    // side.
    auto quadrant
        = [cm](const TGeoPoint& p) { return NormalizeLong(int64_t { p.Long } - cm) / GU_90_DEGREE; };
    // A step between the two far quadrants on opposite sides jumps across the seam; a step from
    // quadrant 1 to 0 does not.
    auto crossesSeam = [](int from, int to) { return from != 0 && to != 0 && (from < 0) != (to < 0); };

    // A closed chain starts from its last point, so the closing segment is tested too.
    const TGeoPoint start = chain.Point(closed ? chain.Count() - 1 : 0);
    int e = quadrant(start);
    bool crosses = false;
    // Chains whose rectangle rules out a crossing are not scanned at all.
    const int scanned = MayCrossSeam(chain.CachedMER(), cm) ? chain.Count() : 0;
    for (int i = 0; i < scanned && !crosses; ++i) {
        const int g = quadrant(chain.Point(i));
        crosses = crossesSeam(e, g);
        e = g;
    }
    // Most chains never reach the seam: they are drawn as they stand, uncopied.
    if (!crosses) {
        if (closed)
            RenderPoints(Projection().ProjectionModel().ProjectChain(chain, 0, true), state, margin);
        else
            RenderOpenPiece(chain, state, margin);
        return;
    }
    TChainStore pieces;
    pieces.SetStoreHeight(chain.StoreHeight());
    e = quadrant(start);
    int k = 0;
    for (int i = 0; i < chain.Count(); ++i) {
        const TGeoPoint p = chain.Point(i);
        const int g = quadrant(p);
        if (crossesSeam(e, g)) {
            // The point before p; for the first point this is the closing point of a closed chain.
            const TGeoPoint r = i == 0 ? start : chain.Point(i - 1);
            // The fraction of the way from p back to r at which the seam lies, used to interpolate
            // the latitude of the cut.
            const long double ratio
                = static_cast<long double>(LongSpan(seam, p.Long)) / LongSpan(r.Long, p.Long);
            // Wraps like the rest of the geometry for latitudes no file should hold.
            const auto lat
                = static_cast<int32_t>(p.Lat + int64_t { Rnd(ratio * (int64_t { r.Lat } - p.Lat)) });
            // Each cut point sits 2 GlobeUnits from the seam on the side of the piece it ends or
            // begins: e is the old side, so the current piece ends on r's side and the next starts
            // on p's.
            pieces.Chain(k).Add(MakeGeoPointH(int64_t { seam } - 2 * e, lat, p.Height));
            ++k;
            pieces.Chain(k).Add(MakeGeoPoint(int64_t { seam } + 2 * e, lat));
        }
        // p joins the current piece, the new one when a cut was just made.
        pieces.Chain(k).Add(p);
        e = g;
    }
    if (closed)
        RenderPieces(pieces, state, margin);
    else
        RenderOpenPieces(pieces, state, margin);
}

void TGlobeCanvas::RenderPieces(TChainStore& pieces, TGlobeObjectStateSet state, int32_t margin)
{
    TCustomProjectionModel& model = Projection().ProjectionModel();
    const int count = pieces.Count();
    int n = 0;
    for (int i = 0; i < count; i += 2)
        n = model.ProjectChain(pieces.Chain(i), n, true);
    // With an even number of crossings, the even pieces form one closed outline and the odd pieces
    // another. For example, 2 crossings give 3 pieces: pieces 0 and 2 are one polygon, piece 1
    // another.
    if (count % 2 == 1) {
        RenderPoints(n, state, margin);
        n = 0;
    } else {
        // An odd number of crossings encloses a pole: close the outline down
        // the seam, along the south pole and back up the other edge.
        const int32_t seam = SeamLongitude(Projection().CentralMeridian());
        const TPointStore& last = pieces.Chain(count - 2);
        TGeoPoint p = last.Point(last.Count() - 1);
        const int32_t startLat = p.Lat;
        TPointStore path;
        // The outline walks down one minute at a time from the last even piece's end, stops one
        // GlobeUnit short of the south pole, then climbs the other side of the seam back to the
        // starting latitude.
        do {
            p.Lat -= GU_MINUTE;
            path.Add(p);
        } while (p.Lat > -GU_90_DEGREE);
        p.Lat = -GU_90_DEGREE + 1;
        path.Add(p);
        p.Long = NormalizeLong(int64_t { seam } + 2);
        do {
            p.Lat += GU_MINUTE;
            path.Add(p);
        } while (p.Lat < startLat);
        path.Add(MakeGeoPoint(int64_t { seam } + 2, startLat));
        // The odd pieces, on the far side, then close the single outline.
        n = model.ProjectChain(path, n, true);
    }
    for (int i = 1; i < count; i += 2)
        n = model.ProjectChain(pieces.Chain(i), n, true);
    RenderPoints(n, state, margin);
}

void TGlobeCanvas::RenderOpenPieces(TChainStore& pieces, TGlobeObjectStateSet state, int32_t margin)
{
    for (int i = 0; i < pieces.Count(); ++i)
        RenderOpenPiece(pieces.Chain(i), state, margin);
}

void TGlobeCanvas::RenderOpenPiece(const TPointStore& piece, TGlobeObjectStateSet state, int32_t margin)
{
    TCustomProjectionModel& model = Projection().ProjectionModel();
    int run = 0;
    for (int j = 0; j < piece.Count(); ++j) {
        // A point that does not project breaks the line; runs of two or more are drawn. For
        // example, ok, ok, fail, ok draws the first two points and drops the last.
        if (model.ProjectPoint(piece.Point(j), run)) {
            ++run;
            continue;
        }
        if (run > 1)
            RenderPoints(run, state, margin);
        run = 0;
    }
    if (run > 1)
        RenderPoints(run, state, margin);
}

// --- Textures ---------------------------------------------------------------------

void TGlobeCanvas::RenderTextureTriangle(const TGeoPoint (&corners)[3], TTextureData& texture)
{
    TGlobeProjection& projection = Projection();
    // On flat maps a triangle with corners on different sides of the seam, or one exactly on it,
    // is skipped whole.
    if (!(projection.ModelProperties & MODEL_SEAMLESS)) {
        const int32_t seam = NormalizeLong(
            static_cast<int64_t>(std::trunc(projection.CentralMeridian() * GU_DEGREE)) + GU_180_DEGREE);
        const long double side = SignOf(static_cast<long double>(int64_t { corners[0].Long } - seam));
        for (const TGeoPoint& c : corners)
            if (SignOf(static_cast<long double>(int64_t { c.Long } - seam)) != side)
                return;
    }
    TPoint texel[3], device[3];
    TCustomProjectionModel& model = projection.ProjectionModel();
    for (int i = 0; i < 3; ++i) {
        texel[i] = texture.GeoToPixel(corners[i]);
        // The corners are projected into DevicePoints slots 0 to 2; one that fails drops the
        // triangle.
        if (!model.ProjectPoint(corners[i], i))
            return;
    }
    for (int i = 0; i < 3; ++i)
        device[i] = DevicePoints().Get(i);
    const TRect box = BoundsOfPoints(device);
    // Triangles whose bounding box lies wholly outside the view are skipped.
    if (box.Right < 0 || box.Bottom < 0 || box.Left > m_width || box.Top > m_height)
        return;
    ScanTriangle(device, texel, texture);
}

namespace {

// A point moving along a triangle edge one device row at a time, carrying
// its x and texture column and row.
struct EdgeWalker {
    long double x = 0, u = 0, v = 0;
    long double dx = 0, du = 0, dv = 0;
    int32_t rowsLeft = 0;

    EdgeWalker(const TPoint& from, const TPoint& to, const TPoint& texFrom, const TPoint& texTo)
    {
        rowsLeft = to.Y - from.Y;
        x = from.X;
        u = texFrom.X;
        v = texFrom.Y;
        // An edge with no rows keeps zero steps, so it never moves.
        if (rowsLeft > 0) {
            dx = static_cast<long double>(to.X - from.X) / rowsLeft;
            du = static_cast<long double>(texTo.X - texFrom.X) / rowsLeft;
            dv = static_cast<long double>(texTo.Y - texFrom.Y) / rowsLeft;
        }
    }
    void Step()
    {
        x += dx;
        u += du;
        v += dv;
        --rowsLeft;
    }
};

} // namespace

void TGlobeCanvas::ScanTriangle(const TPoint (&device)[3], const TPoint (&texel)[3], TTextureData& texture)
{
    int order[3] = { 0, 1, 2 };
    // Corners sorted by row: a top, c bottom. The long edge a–c spans every row; the short side is
    // a–b, then b–c.
    std::sort(order, order + 3, [&](int a, int b) { return device[a].Y < device[b].Y; });
    const int a = order[0], b = order[1], c = order[2];
    EdgeWalker longEdge(device[a], device[c], texel[a], texel[c]);
    EdgeWalker shortEdge(device[a], device[b], texel[a], texel[b]);
    bool secondHalf = false;
    EnsureImage();
    uint8_t* bits = m_image.bits();
    const int64_t stride = m_image.bytesPerLine();
    const int32_t rowWidth = texture.RowWidth();
    // Runs c.Y - a.Y rows, so the bottom row itself is not drawn.
    for (int32_t y = device[a].Y; longEdge.rowsLeft > 0; ++y) {
        // The first short edge is used up: continue along b–c.
        if (shortEdge.rowsLeft <= 0 && !secondHalf) {
            shortEdge = EdgeWalker(device[b], device[c], texel[b], texel[c]);
            secondHalf = true;
        }
        // Rows outside both the canvas and the image are stepped over without writing.
        if (y >= 0 && y < m_height && y < m_image.height()) {
            const EdgeWalker* left = &longEdge;
            const EdgeWalker* right = &shortEdge;
            if (right->x < left->x)
                std::swap(left, right);
            const auto x0 = static_cast<int32_t>(Rnd64(left->x)), x1 = static_cast<int32_t>(Rnd64(right->x));
            const long double span = right->x - left->x;
            // Columns are clipped to the view and the image; x1 is exclusive.
            const int32_t first = std::max(x0, 0), last = std::min({ x1, m_width, m_image.width() });
            for (int32_t x = first; x < last; ++x) {
                const long double t = span > 0 ? (x - left->x) / span : 0;
                const long double row = left->v + (right->v - left->v) * t;
                const long double column = left->u + (right->u - left->u) * t;
                // The texture position is interpolated across the row; a negative row is clamped
                // to 0.
                const int index = texture.Texel(std::max<int64_t>(Rnd64(row), 0) * rowWidth + Rnd64(column));
                // Negative indices and the transparent index leave the pixel unchanged.
                if (index < 0 || index == texture.TransparentIndex)
                    continue;
                // The palette holds 0x00BBGGRR; the image 0xFFRRGGBB.
                const auto bgr = static_cast<uint32_t>(texture.PaletteColor(index));
                // Written straight into the image's memory, bypassing the painter and its state.
                reinterpret_cast<uint32_t*>(bits + y * stride)[x]
                    = 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
            }
        }
        longEdge.Step();
        shortEdge.Step();
    }
}

void TGlobeCanvas::RenderTexture(TTextureData& texture)
{
    if (!texture.HasImage())
        return;
    // The whole texture's extent, from its first pixel to its last.
    const TGeoPoint from = texture.PixelToGeo(0, 0);
    const TGeoPoint to = texture.PixelToGeo(texture.RowWidth() - 1, texture.ImageHeight() - 1);
    SubdivideTexture(from.Long, from.Lat, to.Long, to.Lat, texture);
}

void TGlobeCanvas::SubdivideTexture(
    int32_t long1, int32_t lat1, int32_t long2, int32_t lat2, TTextureData& texture)
{
    // Half the longitude span, taken across the antimeridian when long1 >= long2. For example, 170
    // to -170 degrees gives 10 degrees; equal longitudes give half a turn.
    const int64_t e
        = long1 >= long2 ? (int64_t { long2 } - long1 + GU_360_DEGREE) / 2 : (int64_t { long2 } - long1) / 2;
    const int64_t f = std::abs(int64_t { lat2 } - lat1) / 2;
    // A zero span draws nothing.
    if (e <= 0 || f <= 0)
        return;
    // Below one degree in either half, the cell is drawn as two triangles sharing the long1,lat1
    // to long2,lat2 diagonal.
    if (e < GU_DEGREE || f < GU_DEGREE) {
        const TGeoPoint first[3] = { { long1, lat1, 0 }, { long2, lat1, 0 }, { long2, lat2, 0 } };
        const TGeoPoint second[3] = { { long1, lat1, 0 }, { long1, lat2, 0 }, { long2, lat2, 0 } };
        RenderTextureTriangle(first, texture);
        RenderTextureTriangle(second, texture);
        return;
    }
    // Otherwise the cell is split into four quadrants around its midpoint and each is subdivided
    // again.
    const int32_t midLong = NormalizeLong(long1 + e);
    const auto midLat = static_cast<int32_t>(lat1 + (int64_t { lat2 } - lat1) / 2);
    SubdivideTexture(long1, lat1, midLong, midLat, texture);
    SubdivideTexture(midLong, lat1, long2, midLat, texture);
    SubdivideTexture(long1, midLat, midLong, lat2, texture);
    SubdivideTexture(midLong, midLat, long2, lat2, texture);
}

// --- Platform drawing state -------------------------------------------------------

void TGlobeCanvas::SelectPen(const QPen& pen)
{
    m_qpen = pen;
    // Only recorded; PreparePainter pushes it before the next primitive.
    m_stateDirty = true;
}

void TGlobeCanvas::SelectBrush(const QBrush& brush)
{
    m_qbrush = brush;
    m_stateDirty = true;
}

void TGlobeCanvas::SelectFont(const QFont& font, int32_t escapement)
{
    m_qfont = font;
    m_escapement = escapement;
    m_stateDirty = true;
}

int32_t TGlobeCanvas::PlatformPenWidth() const
{
    return std::max(1, m_qpen.width());
}

void TGlobeCanvas::SetBkTransparent(bool transparent)
{
    m_bkTransparent = transparent;
    m_stateDirty = true;
}

void TGlobeCanvas::SetBkColor(const QColor& color)
{
    m_bkColor = color;
    m_stateDirty = true;
}

void TGlobeCanvas::SetTextColor(const QColor& color)
{
    // Does not dirty the state: TextOut sets the text colour itself each time.
    m_textColor = color;
}

QPainter* TGlobeCanvas::PreparePainter()
{
    // Without an active painter every primitive silently does nothing.
    if (!m_dc || !m_dc->isActive())
        return nullptr;
    if (m_stateDirty) {
        // Antialiasing stays off, so edges keep exact device pixels.
        m_dc->setRenderHint(QPainter::Antialiasing, false);
        m_dc->setPen(m_qpen);
        m_dc->setBrush(m_qbrush);
        m_dc->setFont(m_qfont);
        m_dc->setBackgroundMode(m_bkTransparent ? Qt::TransparentMode : Qt::OpaqueMode);
        m_dc->setBackground(m_bkColor);
        m_stateDirty = false;
    }
    return m_dc;
}

// --- Primitives -------------------------------------------------------------------

void TGlobeCanvas::Polygon(std::span<const TPoint> points)
{
    QPainter* p = PreparePainter();
    if (!p)
        return;
    // m_qpoints is reused from call to call so as not to allocate each time.
    m_qpoints.resize(points.size());
    std::transform(
        points.begin(), points.end(), m_qpoints.begin(), [](const TPoint& t) { return QPoint(t.X, t.Y); });
    // The odd-even rule lets overlapping parts of an outline leave holes.
    p->drawPolygon(m_qpoints.data(), static_cast<int>(m_qpoints.size()), Qt::OddEvenFill);
}

void TGlobeCanvas::Polyline(std::span<const TPoint> points)
{
    QPainter* p = PreparePainter();
    if (!p)
        return;
    m_qpoints.resize(points.size());
    std::transform(
        points.begin(), points.end(), m_qpoints.begin(), [](const TPoint& t) { return QPoint(t.X, t.Y); });
    p->drawPolyline(m_qpoints.data(), static_cast<int>(m_qpoints.size()));
}

// Rectangles exclude their right and bottom edges, as the platform's do.
void TGlobeCanvas::Ellipse(const TRect& r)
{
    if (QPainter* p = PreparePainter())
        p->drawEllipse(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
}

void TGlobeCanvas::Rectangle(const TRect& r)
{
    if (QPainter* p = PreparePainter())
        p->drawRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
}

void TGlobeCanvas::SetPixel(int32_t x, int32_t y, const QColor& color)
{
    QPainter* p = PreparePainter();
    if (!p)
        return;
    // The selected pen is overwritten, so the state is marked dirty to bring it back on the next
    // primitive.
    p->setPen(QPen(color, 0));
    p->drawPoint(x, y);
    m_stateDirty = true;
}

QSize TGlobeCanvas::TextExtent(const QString& text) const
{
    const QFontMetrics metrics(m_qfont);
    return { metrics.horizontalAdvance(text), metrics.height() };
}

void TGlobeCanvas::TextOut(int32_t x, int32_t y, const QString& text)
{
    QPainter* p = PreparePainter();
    if (!p)
        return;
    const QFontMetrics metrics(m_qfont);
    const int width = metrics.horizontalAdvance(text);
    const int ascent = metrics.ascent();
    const unsigned horizontal = m_textAlign & TA_CENTER;
    const unsigned vertical = m_textAlign & TA_BASELINE;
    // x,y is the reference point: centred text starts half its width to the left (20 pixels for a
    // 40-pixel word), right-aligned text a whole width.
    const int dx = horizontal == TA_CENTER ? -width / 2 : horizontal == TA_RIGHT ? -width : 0;
    // Top alignment moves the baseline down by the ascent, bottom alignment up by the descent.
    const int baseline = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -metrics.descent() : ascent;
    // save and restore keep the translation, rotation and text pen from reaching later primitives.
    p->save();
    p->translate(x, y);
    // The escapement is in tenths of a degree counter-clockwise, while Qt rotates clockwise; 900
    // gives -90, text reading upward.
    p->rotate(-m_escapement / 10.0);
    // An opaque background fills the text's whole box before drawing.
    if (!m_bkTransparent)
        p->fillRect(dx, baseline - ascent, width, metrics.height(), m_bkColor);
    p->setPen(m_textColor);
    p->drawText(dx, baseline, text);
    p->restore();
}

void TGlobeCanvas::StretchDraw(const TRect& r, const QImage& image)
{
    if (QPainter* p = PreparePainter())
        p->drawImage(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top), image);
}
