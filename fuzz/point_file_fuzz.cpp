// Feeds arbitrary bytes to the waypoint (.Wpt), route (.Rot) or chart
// (.Carta) reader, chosen at build time by POINT_FILE_KIND: a file is refused
// with EGlobeException or read; what is read is written back and must read
// again the same (the file formats' promise that a save loses nothing).
#include "SourceFuzzFiles.h"
#include "app/ChartFile.h"
#include "app/RouteFile.h"
#include "app/WaypointFile.h"
#include "platform/GlobeException.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool operator==(const TChartFile& a, const TChartFile& b)
{
    return a.BitMap == b.BitMap && a.Lon == b.Lon && a.Lat == b.Lat && a.PropX == b.PropX
        && a.PropY == b.PropY;
}

template <typename Read, typename Write> void ReadWriteRead(const std::string& name, Read read, Write write)
{
    const std::string path = FuzzPath(name);
    const auto first = read(path);
    write(path, first);
    if (!(read(path) == first))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
#if POINT_FILE_KIND == 0
        WriteFuzzFile("fuzz.Wpt", bytes);
        ReadWriteRead("fuzz.Wpt", ReadWaypointFile, WriteWaypointFile);
#elif POINT_FILE_KIND == 1
        WriteFuzzFile("fuzz.Rot", bytes);
        ReadWriteRead("fuzz.Rot", ReadRouteFile, WriteRouteFile);
#else
        WriteFuzzFile("fuzz.Carta", bytes);
        ReadWriteRead("fuzz.Carta", ReadChartFile, WriteChartFile);
#endif
    } catch (const EGlobeException&) {
    }
    return 0;
}
