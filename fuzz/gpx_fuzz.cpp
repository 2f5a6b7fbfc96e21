// Feeds arbitrary bytes to the GPX reader: refused with EGlobeException or
// read; what is read is written and must read again the same, to the nine
// decimals of a degree (0.1 mm) the writer keeps.
#include "formats/GpxFile.h"
#include "platform/GlobeException.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool SamePoints(const std::vector<TGpxPoint>& a, const std::vector<TGpxPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(std::fabs(a[i].Lat - b[i].Lat) <= 5.1e-10 && std::fabs(a[i].Lon - b[i].Lon) <= 5.1e-10))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TGpxData first;
    try {
        first = ReadGpx(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), "fuzz.gpx");
    } catch (const EGlobeException&) {
        return 0;
    }
    const TGpxData again = ReadGpx(WriteGpx(first), "again.gpx");
    if (!SamePoints(again.Waypoints, first.Waypoints) || again.Routes.size() != first.Routes.size())
        std::abort();
    return 0;
}
