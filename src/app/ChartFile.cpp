/*
 * Reads a chart file's section "Geral" into a TChartFile and writes one back, both through
 * TIniFile. Reading uses the bitmap's name to decide whether the two pixel scales are required.
 * Writing sets the five keys on the file as it already stands, then saves it with UpdateFile.
 */
#include "app/ChartFile.h"

#include "app/PointFileValues.h"
#include "formats/GdalRasterChart.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* SECTION = "Geral";

} // namespace

TChartFile ReadChartFile(const std::string& fileName)
{
    const TIniFile ini(fileName);
    TChartFile chart;
    chart.BitMap = ini.ReadString(SECTION, "BitMap", "");
    // Lon and Lat read as 0 when absent.
    chart.Lon = OptionalInteger(ini, SECTION, "Lon", LONGITUDE, 0);
    chart.Lat = OptionalInteger(ini, SECTION, "Lat", LATITUDE, 0);
    // A raster GDAL reads places itself; a bitmap needs its scales.
    if (IsGdalChartFile(chart.BitMap)) {
        chart.PropX = OptionalInteger(ini, SECTION, "PropX", PIXEL_SCALE, 0);
        chart.PropY = OptionalInteger(ini, SECTION, "PropY", PIXEL_SCALE, 0);
    } else {
        chart.PropX = RequiredInteger(ini, SECTION, "PropX", PIXEL_SCALE);
        chart.PropY = RequiredInteger(ini, SECTION, "PropY", PIXEL_SCALE);
    }
    return chart;
}

void WriteChartFile(const std::string& fileName, const TChartFile& chart)
{
    TIniFile ini(fileName);
    // If BitMap is empty and the file already has the key, the write is skipped. A file without
    // the key still gets one, even if it is empty.
    if (!chart.BitMap.empty() || !ini.ValueExists(SECTION, "BitMap"))
        ini.WriteString(SECTION, "BitMap", chart.BitMap);
    ini.WriteInteger(SECTION, "Lon", chart.Lon);
    ini.WriteInteger(SECTION, "Lat", chart.Lat);
    ini.WriteInteger(SECTION, "PropX", chart.PropX);
    ini.WriteInteger(SECTION, "PropY", chart.PropY);
    ini.UpdateFile();
}
