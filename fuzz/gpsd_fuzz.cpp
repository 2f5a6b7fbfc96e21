// A hostile gpsd peer: arbitrary bytes, in chunks, through the source's
// bounded JSON lines and its reading of the reports. Every fix it reports
// must be a position on the globe with finite numbers, and the line it holds
// stays within its bound.
#include "gps/GpsdSource.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void checkFix(TDateTime time, double lat, double lon, double speed, double course, double magVariation)
{
    const bool finite
        = std::isfinite(time) && std::isfinite(speed) && std::isfinite(course) && std::isfinite(magVariation);
    if (!finite || !(std::abs(lat) <= 90) || !(std::abs(lon) <= 180) || speed < 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = 1 + data[0] % 64;
    TGpsdSource source(nullptr);
    source.OnReport = [](QObject*, bool, TDateTime time, double lat, double lon, double speed, double course,
                          double magVariation) { checkFix(time, lat, lon, speed, course, magVariation); };
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        source.Receive(bytes.sliced(at, std::min(chunk, bytes.size() - at)));
    return 0;
}
