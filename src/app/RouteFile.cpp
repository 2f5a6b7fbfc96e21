#include "app/RouteFile.h"

#include "app/PointFileValues.h"
#include "geo/GeoMath.h"
#include "platform/Cp1252.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsRouteSection(const std::string& name)
{
    return !name.empty() && (name[0] == 'Y' || name[0] == 'y');
}

// "Y" and a decimal number as the writer spells it, the only names the
// point lookup finds.
bool IsPointName(const std::string& name)
{
    const std::string_view digits = std::string_view(name).substr(1);
    return !digits.empty() && digits.size() <= 9 && (digits == "0" || digits[0] != '0')
        && std::all_of(
            digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// How many points the file holds; a "Y" section of another name would be a
// point silently lost, so it is refused.
std::size_t PointCount(const TIniFile& ini)
{
    std::size_t count = 0;
    for (const std::string& section : ini.ReadSections()) {
        if (!IsRouteSection(section))
            continue;
        if (!IsPointName(section))
            RefuseFile(ini,
                QStringLiteral("a seção [%1] não é um ponto de rota (Y0, Y1...).").arg(fromCp1252(section)));
        ++count;
    }
    if (count == 0 && !IsBlankFile(ini))
        RefuseFile(ini, QStringLiteral("não é um arquivo de rota: não tem nenhuma seção [Y0], [Y1]..."));
    return count;
}

} // namespace

std::vector<TGeoPoint> ReadRouteFile(const std::string& fileName)
{
    const TIniFile ini(fileName);
    const std::size_t count = PointCount(ini);
    std::vector<TGeoPoint> points;
    for (std::size_t n = 0; n < count; ++n) {
        const std::string section = "Y" + std::to_string(n);
        // The count names are distinct, so one missing below the count is a gap.
        if (!ini.SectionExists(section))
            RefuseFile(ini,
                QStringLiteral("falta a seção [%1]: os pontos da rota vão de [Y0] a [Y%2], sem lacunas.")
                    .arg(fromCp1252(section))
                    .arg(count - 1));
        points.push_back({ NormalizeLong(RequiredInteger(ini, section, "M", LONGITUDE)),
            RequiredInteger(ini, section, "N", LATITUDE), 0 });
    }
    return points;
}

void WriteRouteFile(const std::string& fileName, const std::vector<TGeoPoint>& points)
{
    TIniFile ini = TIniFile::Create(fileName);
    for (std::size_t n = 0; n < points.size(); ++n) {
        const std::string section = "Y" + std::to_string(n);
        ini.WriteInteger(section, "M", points[n].Long);
        ini.WriteInteger(section, "N", points[n].Lat);
    }
    ini.UpdateFile();
}
