#include "geo/SphericalPrj.h"

#include "geo/CustomGlobe4.h"
#include "geo/DevicePoints.h"
#include "geo/GeoMath.h"
#include "geo/PointStore.h"
#include "geo/TextureData.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int RIM_POINTS = 90; // every 4 degrees

// A cap counts as wholly on the side not drawn only this far into it (as a
// cosine), well beyond the rounding of the tests' double arithmetic.
constexpr double CAP_SIDE_MARGIN = 1e-9;
// Relative: the integer 3-D points lie within a few units of the sphere.
constexpr double CAP_SIZE_MARGIN = 1e-7;

// Bound of the error of a rotated coordinate in double against the extended
// one, per unit of the largest absolute row sum of the matrix: the dot
// product's four roundings and the matrix's own on coordinates below 2^31,
// with a margin of four.
constexpr double ROTATED_ERROR = 0x1p31 * 0x1p-49;

TGeoPoint UnitVectorToGeo(const TVector3& v)
{
    return { Rnd(std::atan2(v.X, v.Z) * GU_PER_RADIAN), Rnd(ArcSinSafe(v.Y) * GU_PER_RADIAN), 0 };
}

TVector3 Midpoint(const TVector3& a, const TVector3& b)
{
    TVector3 m { (a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Z + b.Z) / 2 };
    VectorNormalize(m);
    return m;
}

// Subdivision depth of the texture mesh by scale: finer when zoomed in.
int MeshDepth(long double scale)
{
    if (scale <= 2e-7L)
        return 3;
    if (scale <= 2e-6L)
        return 4;
    return 5;
}

} // namespace

TSphericalPrj::TSphericalPrj(TGlobeProjection& projection)
    : TProjectionModel(projection)
{
    projection.MeridianSegments = 36;
    projection.ParallelSegments = 72;
    projection.ModelProperties = MODEL_SEAMLESS | MODEL_TEXTURE_CAPABLE;
}

TSphericalPrj::Projected TSphericalPrj::Rotate(const TPoint3D& v) const
{
    const long double* f = m_forward.m;
    const long double x = v.X, y = v.Y, z = v.Z;
    return { f[0] * x + f[1] * y + f[2] * z, f[3] * x + f[4] * y + f[5] * z, f[6] * x + f[7] * y + f[8] * z };
}

int TSphericalPrj::ProjectChain(TPointStore& store, int startIndex, bool closed)
{
    const bool cache = Globe().GlobeOptions().contains(TGlobeOption::goCache3DPoints);
    const auto points3D = store.Get3DPoints(cache);
    const int end = ProjectChainInDouble(*points3D, startIndex, closed);
    return end >= 0 ? end : ProjectChainExtended(*points3D, startIndex, closed);
}

int TSphericalPrj::ProjectChainDetail(
    TPointStore& store, std::span<const int32_t> kept, int startIndex, bool closed)
{
    // Without the 3-D point cache only the points projected are turned into
    // 3-D points.
    const bool cache = Globe().GlobeOptions().contains(TGlobeOption::goCache3DPoints);
    const auto points = cache || store.HasCached3DPoints() ? store.Get3DPoints(cache) : nullptr;
    const auto pointAt = [&](int32_t k) {
        if (points)
            return (*points)[k];
        const TGeoPoint p = store.Point(k);
        return GeoTo3D(p.Long, p.Lat, p.Height);
    };
    const double rimWindow = RimWindow();
    m_detailPoints.clear();
    TKeptPoint previous;
    for (size_t j = 0; j < kept.size(); ++j) {
        const TPoint3D v = pointAt(kept[j]);
        const TKeptPoint current = Place(v);
        if (j > 0 && !EndsSuffice(previous, current, closed, rimWindow))
            for (int32_t k = kept[j - 1] + 1; k < kept[j]; ++k)
                m_detailPoints.push_back(pointAt(k));
        m_detailPoints.push_back(v);
        previous = current;
    }
    const int end = ProjectChainInDouble(m_detailPoints, startIndex, closed);
    return end >= 0 ? end : ProjectChainExtended(m_detailPoints, startIndex, closed);
}

TSphericalPrj::TKeptPoint TSphericalPrj::Place(const TPoint3D& v) const
{
    // In double arithmetic: the tests have a pixel to spare.
    const double* f = m_turn.f;
    const double x = f[0] * v.X + f[1] * v.Y + f[2] * v.Z;
    const double y = f[3] * v.X + f[4] * v.Y + f[5] * v.Z;
    const double towardsViewer = f[6] * v.X + f[7] * v.Y + f[8] * v.Z;
    // Negative on the side being drawn.
    const double depth = Projection().FarSidePass ? -towardsViewer : towardsViewer;
    return { x, y, depth<-1, depth> 1 };
}

double TSphericalPrj::RimWindow() const
{
    // The angle at the centre of a chord of the rim that lies half a pixel
    // inside it at its middle.
    const auto radius = static_cast<double>(m_radius);
    return radius > 0.5 ? 2 * std::acos(1 - 0.5 / radius) : 0;
}

bool TSphericalPrj::EndsSuffice(const TKeptPoint& a, const TKeptPoint& b, bool closed, double rimWindow) const
{
    // The dropped points lie within half a pixel of the chord between the
    // ends, so more than a pixel inside the side being drawn when both ends
    // are, and more than half a pixel into the other side when both ends
    // are: an open chain leaves them out with the ends.
    if (a.inside && b.inside)
        return true;
    if (!a.behind || !b.behind)
        return false;
    if (!closed)
        return true;
    // A closed chain puts them onto the rim along their rays. Where the
    // chord stays half a radius from the centre, a ray through a dropped
    // point passes within an angle of 1/radius of a ray through the chord,
    // so every dropped point lands on the arc of the rim between the ends'
    // rim points widened by that angle each way. When that arc lies within
    // half a pixel of its chord, the whole chain's rim points and the ends'
    // straight line both stay between the arc and the chord.
    const auto radius = static_cast<double>(m_radius);
    if (DistanceFromCentre(a, b) < radius / 2)
        return false;
    const double turn = std::atan2(std::abs(a.x * b.y - a.y * b.x), a.x * b.x + a.y * b.y);
    return turn + 2 / radius <= rimWindow;
}

double TSphericalPrj::DistanceFromCentre(const TKeptPoint& a, const TKeptPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(-(a.x * dx + a.y * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx, a.y + t * dy);
}

long double TSphericalPrj::DetailScale() const
{
    // Orthographic: the screen is the 3-D point turned and scaled, so a
    // point's distance from a chord shrinks or stays on the screen.
    return Projection().ScaleFactor();
}

bool TSphericalPrj::ChainMayShow(TPointStore& chain, bool closed, int32_t margin)
{
    if (chain.StoreHeight())
        return TProjectionModel::ChainMayShow(chain, closed, margin);
    const TChainCap& cap = chain.CachedCap();
    if (!cap.Bounded() || !(m_radius > 0))
        return TProjectionModel::ChainMayShow(chain, closed, margin);
    const TGlobeProjection& projection = Projection();
    const double* f = m_turn.f;
    const double* into = m_turn.depthUnit;
    // The angle between the cap's centre and the direction into the side
    // not drawn.
    const double side = projection.FarSidePass ? -1 : 1;
    const double cosAngle = side * (into[0] * cap.X + into[1] * cap.Y + into[2] * cap.Z);
    const double sinAngle = std::sqrt(std::max(0.0, 1 - cosAngle * cosAngle));
    // cos(angle + radius): how far into the side not drawn the cap's
    // nearest point lies.
    if (cosAngle * cap.CosRadius - sinAngle * cap.SinRadius > CAP_SIDE_MARGIN)
        return false;
    const auto radius = static_cast<double>(m_radius);
    // Screen distance of any point from the centre's projection: the chord
    // to the centre, turned and scaled, grows no longer.
    const double spread = radius * std::sqrt(2 - 2 * cap.CosRadius) * (1 + CAP_SIZE_MARGIN);
    // Closed chains put the points of the side not drawn onto the rim: out
    // along their ray by at most the rim's distance from the deepest one.
    const double deepest
        = cosAngle >= cap.CosRadius ? 1 : cosAngle * cap.CosRadius + sinAngle * cap.SinRadius;
    const double toRim
        = closed && deepest > 0 ? radius * (1 - std::sqrt(std::max(0.0, 1 - deepest * deepest))) : 0;
    if (closed && toRim == 0 && 2 * spread < 1)
        return false;
    const double reach = spread + toRim + std::max(margin, 0) + 2;
    const double x = (f[0] * cap.X + f[1] * cap.Y + f[2] * cap.Z) * GU_GLOBE_RADIUS + projection.XOrigin();
    const double y = (f[3] * cap.X + f[4] * cap.Y + f[5] * cap.Z) * GU_GLOBE_RADIUS + projection.YOrigin();
    return x + reach >= 0 && y + reach >= 0 && x - reach <= Globe().CanvasWidth()
        && y - reach <= Globe().CanvasHeight();
}

int TSphericalPrj::ProjectChainInDouble(std::span<const TPoint3D> points, int startIndex, bool closed)
{
    const TGlobeProjection& projection = Projection();
    const double* f = m_turn.f;
    const double error = m_turn.error;
    const auto radius = static_cast<double>(m_radius);
    const int32_t x0 = projection.XOrigin(), y0 = projection.YOrigin();
    TDevicePointBuffer& out = DevicePoints();
    double lastX = 2147483647.0, lastY = 2147483647.0, lastError = 0;
    int i = startIndex;
    for (const TPoint3D& v : points) {
        double x = f[0] * v.X + f[1] * v.Y + f[2] * v.Z;
        double y = f[3] * v.X + f[4] * v.Y + f[5] * v.Z;
        const double depth = f[6] * v.X + f[7] * v.Y + f[8] * v.Z;
        if (!(std::abs(depth) > error))
            return -1;
        double pointError = error;
        if ((depth <= 0) == projection.FarSidePass) {
            if (!closed)
                continue;
            const double distance = std::sqrt(x * x + y * y);
            if (!(distance > 64 * error))
                return -1;
            x *= radius / distance;
            y *= radius / distance;
            pointError = radius * (4 * error / distance + 0x1p-49);
        }
        // Sub-pixel repeats as the extended loop drops them.
        const double tolerance = pointError + lastError + 0x1p-50;
        const double dx = std::abs(x - lastX), dy = std::abs(y - lastY);
        if (!(dx > 1 + tolerance) && !(dy > 1 + tolerance)) {
            if (dx < 1 - tolerance && dy < 1 - tolerance)
                continue;
            return -1;
        }
        int32_t deviceX, deviceY;
        if (!DeviceCoordInDouble(x, pointError, x0, deviceX)
            || !DeviceCoordInDouble(y, pointError, y0, deviceY))
            return -1;
        out.Put(i++, { deviceX, deviceY });
        lastX = x;
        lastY = y;
        lastError = pointError;
    }
    return i;
}

int TSphericalPrj::ProjectChainExtended(std::span<const TPoint3D> points, int startIndex, bool closed)
{
    const TGlobeProjection& projection = Projection();
    TDevicePointBuffer& out = DevicePoints();
    const int32_t x0 = projection.XOrigin(), y0 = projection.YOrigin();
    long double lastX = 2147483647.0L, lastY = 2147483647.0L;
    int i = startIndex;
    for (const TPoint3D& v : points) {
        Projected p = Rotate(v);
        if ((p.depth <= 0) == projection.FarSidePass) {
            // The side not being drawn.
            const long double distance = Hypot(p.y, p.x);
            if (!closed || distance == 0)
                continue;
            p.x *= m_radius / distance;
            p.y *= m_radius / distance;
        }
        if (std::fabs(p.x - lastX) <= 1 && std::fabs(p.y - lastY) <= 1)
            continue;
        out.Put(i++, { DeviceCoord(p.x, x0), DeviceCoord(p.y, y0) });
        lastX = p.x;
        lastY = p.y;
    }
    return i;
}

bool TSphericalPrj::ProjectPoint(const TGeoPoint& point, int index)
{
    const TGlobeProjection& projection = Projection();
    const Projected p = Rotate(GeoTo3D(point.Long, point.Lat, point.Height));
    bool visible = p.depth <= 0;
    if (!visible && point.Height > 0)
        visible = Hypot(p.y, p.x) > m_radius;
    DevicePoints().Put(
        index, { DeviceCoord(p.x, projection.XOrigin()), DeviceCoord(p.y, projection.YOrigin()) });
    return visible != projection.FarSidePass;
}

bool TSphericalPrj::ScreenToGeo(int32_t x, int32_t y, int index)
{
    const long double dx = static_cast<long double>(x) - Projection().XOrigin();
    const long double dy = static_cast<long double>(y) - Projection().YOrigin();
    const long double k = m_radius2 - dx * dx - dy * dy;
    if (!(k >= 0))
        return false;
    const long double dz = -std::sqrt(k);
    const long double* inv = m_inverse.m;
    const long double gx = inv[0] * dx + inv[1] * dy + inv[2] * dz;
    const long double gy = inv[3] * dx + inv[4] * dy + inv[5] * dz;
    const long double gz = inv[6] * dx + inv[7] * dy + inv[8] * dz;
    DevicePoints().Put(index,
        { Rnd(std::atan2(gx, gz) * GU_PER_RADIAN), Rnd(ArcSinSafe(gy / GU_GLOBE_RADIUS) * GU_PER_RADIAN) });
    return true;
}

TRect TSphericalPrj::WorldExtent() const
{
    return { -GU_GLOBE_RADIUS, -GU_GLOBE_RADIUS, GU_GLOBE_RADIUS, GU_GLOBE_RADIUS };
}

void TSphericalPrj::ProjectionChanged(int kind)
{
    TGlobeProjection& projection = Projection();
    const long double s = projection.ScaleFactor();
    switch (kind) {
    case pcXRotation:
        projection.SetXRotation(Clamp(projection.XRotation(), -90, 90));
        break;
    case pcYRotation:
        projection.SetYRotation(NormalizeDegrees(projection.YRotation()));
        break;
    case pcZRotation:
        projection.SetZRotation(NormalizeDegrees(projection.ZRotation()));
        break;
    case pcScaleFactor:
        m_radius = s * GU_GLOBE_RADIUS;
        m_radius2 = m_radius * m_radius;
        break;
    default:
        return;
    }
    const TQuaternion q
        = QuatFromEuler(projection.XRotation(), projection.YRotation(), projection.ZRotation());
    m_forward = QuatToMatrix(q);
    m_inverse = MatrixTranspose(m_forward);
    MatrixScale(m_forward, s);
    MatrixScale(m_inverse, s != 0 ? 1 / s : 0);
    UpdateTurnInDouble();
}

void TSphericalPrj::UpdateTurnInDouble()
{
    double rowSum = 0;
    for (int row = 0; row < 3; ++row) {
        double sum = 0;
        for (int column = 0; column < 3; ++column)
            sum += std::abs(m_turn.f[3 * row + column] = static_cast<double>(m_forward.m[3 * row + column]));
        rowSum = std::max(rowSum, sum);
    }
    m_turn.error = rowSum * ROTATED_ERROR;
    const double* depth = m_turn.f + 6;
    const double norm = std::sqrt(depth[0] * depth[0] + depth[1] * depth[1] + depth[2] * depth[2]);
    for (int k = 0; k < 3; ++k)
        m_turn.depthUnit[k] = norm > 0 ? depth[k] / norm : 0;
}

void TSphericalPrj::PaintSurface()
{
    TTextureData* texture = Globe().SurfaceTexture();
    if (texture && texture->HasImage() && (Projection().ModelProperties & MODEL_TEXTURE_CAPABLE))
        PaintTextureMesh(*texture);
    else
        PaintRim();
}

void TSphericalPrj::PaintRim()
{
    const int32_t x0 = Projection().XOrigin(), y0 = Projection().YOrigin();
    for (int i = 0; i < RIM_POINTS; ++i) {
        const long double angle = i * 4 * PI_L / 180;
        DevicePoints().Put(
            i, { DeviceCoord(m_radius * std::cos(angle), x0), DeviceCoord(m_radius * std::sin(angle), y0) });
    }
    Globe().RenderPoints(RIM_POINTS, TGlobeObjectStateSet { TGlobeObjectState::osClosed } + ALL_CLIP_STATES,
        Globe().CanvasPenWidth());
}

void TSphericalPrj::PaintTextureMesh(TTextureData& texture)
{
    // The eight faces of the octahedron with corners on the axes; the first
    // four lie east of the prime meridian, the others west.
    const TVector3 px { 1, 0, 0 }, nx { -1, 0, 0 }, py { 0, 1, 0 }, ny { 0, -1, 0 }, pz { 0, 0, 1 },
        nz { 0, 0, -1 };
    const struct {
        TVector3 a, b, c;
        bool western;
    } faces[] = {
        { px, pz, py, false },
        { px, py, nz, false },
        { ny, pz, px, false },
        { ny, px, nz, false },
        { py, nx, nz, true },
        { py, pz, nx, true },
        { nx, ny, nz, true },
        { nx, pz, ny, true },
    };
    const int depth = MeshDepth(Projection().ScaleFactor());
    for (const auto& f : faces)
        SubdivideFace(f.a, f.b, f.c, depth, f.western, texture);
}

bool TSphericalPrj::AnyCornerVisible(const TVector3 (&corners)[3])
{
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = ProjectPoint(UnitVectorToGeo(corners[i]), i) || any;
    return any;
}

void TSphericalPrj::SubdivideFace(const TVector3& a, const TVector3& b, const TVector3& c, int levelsLeft,
    bool western, TTextureData& texture)
{
    const TVector3 corners[3] = { a, b, c };
    if (levelsLeft == 0) {
        TGeoPoint geo[3];
        for (int i = 0; i < 3; ++i) {
            geo[i] = UnitVectorToGeo(corners[i]);
            // One GlobeUnit inside 180 degrees keeps faces that meet there on
            // their own side of the seam.
            geo[i].Long -= 1;
            if (western)
                geo[i].Long = -std::abs(geo[i].Long);
        }
        Globe().RenderTextureTriangle(geo, texture);
        return;
    }
    if (!AnyCornerVisible(corners))
        return;
    const TVector3 ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
    SubdivideFace(a, ab, ca, levelsLeft - 1, western, texture);
    SubdivideFace(ab, b, bc, levelsLeft - 1, western, texture);
    SubdivideFace(ca, bc, c, levelsLeft - 1, western, texture);
    SubdivideFace(ab, bc, ca, levelsLeft - 1, western, texture);
}

void TSphericalPrj::Assign(const TGlobeRoot& source)
{
    TProjectionModel::Assign(source);
    if (const auto* other = dynamic_cast<const TSphericalPrj*>(&source)) {
        m_forward = other->m_forward;
        m_inverse = other->m_inverse;
        m_radius = other->m_radius;
        m_radius2 = other->m_radius2;
        m_turn = other->m_turn;
    }
}
