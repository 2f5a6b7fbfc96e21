#include "geo/ChainCap.h"

#include <algorithm>
#include <cmath>

namespace {

// Dividing by a norm and the sums round each direction by a few units of
// 2^-52; the radius is widened by far more than that.
constexpr double COS_MARGIN = 1e-12;

} // namespace

TChainCap TChainCap::Of(std::span<const TPoint3D> points)
{
    TChainCap cap;
    double x = 0, y = 0, z = 0;
    for (const TPoint3D& v : points) {
        const double norm = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z);
        if (norm == 0)
            return cap;
        x += v.X / norm;
        y += v.Y / norm;
        z += v.Z / norm;
    }
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0))
        return cap;
    cap.X = x / length;
    cap.Y = y / length;
    cap.Z = z / length;
    double least = 1;
    for (const TPoint3D& v : points) {
        const double norm = std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z);
        least = std::min(least, (cap.X * v.X + cap.Y * v.Y + cap.Z * v.Z) / norm);
    }
    cap.CosRadius = least - COS_MARGIN;
    cap.SinRadius = std::sqrt(std::max(0.0, 1 - cap.CosRadius * cap.CosRadius));
    return cap;
}
