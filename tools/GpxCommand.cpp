// brumex-tool gpx: waypoint (".Wpt") and route (".Rot") files to and from
// GPX, the format other navigation programs exchange.
#include "ToolCommand.h"
#include "ToolText.h"

#include "app/RouteFile.h"
#include "app/WaypointFile.h"
#include "app/WaypointIcons.h"
#include "formats/GpxFile.h"
#include "geo/GeoMath.h"
#include "geo/GlobeTypes.h"
#include "platform/Cp1252.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

const char* const GpxUsage = "  gpx export IN.Wpt|IN.Rot OUT.gpx\n"
                             "  gpx import IN.gpx OUT.Wpt|OUT.Rot   (the waypoints, or the first route)";

enum class TFileKind { Waypoints, Route };

// Chooses the file kind by extension, ignoring case, so "ROTA.ROT" is a route. Any other extension
// throws.
TFileKind KindOf(const std::string& file)
{
    const QString extension = QFileInfo(QFile::decodeName(file.c_str())).suffix().toLower();
    if (extension == "wpt")
        return TFileKind::Waypoints;
    if (extension == "rot")
        return TFileKind::Route;
    throw std::invalid_argument(
        file + toCp1252(QStringLiteral(": não é um arquivo de waypoints (.Wpt) nem de rota (.Rot)")));
}

// GU_DEGREE globe units make one degree.
double ToDegrees(int32_t globeUnits)
{
    return globeUnits / static_cast<double>(GU_DEGREE);
}
int32_t ToGlobeUnits(double degrees)
{
    // Multiplies in long double before rounding, so large globe-unit values keep their precision.
    return Rnd(static_cast<long double>(degrees) * GU_DEGREE);
}

// Only the coordinates and the name are filled. The other three fields stay empty.
TGpxPoint GpxPoint(const TGeoPoint& p, QString name)
{
    return { ToDegrees(p.Lat), ToDegrees(p.Long), std::move(name), {}, {}, {} };
}

TGpxData ExportData(const std::string& file, TFileKind kind)
{
    if (!QFile::exists(fromCp1252(file)))
        throw std::runtime_error(file + toCp1252(QStringLiteral(": o arquivo não existe")));
    TGpxData data;
    if (kind == TFileKind::Waypoints) {
        for (const TWaypointRecord& w : ReadWaypointFile(file)) {
            // TGeoPoint takes longitude first, then latitude.
            TGpxPoint point = GpxPoint({ w.Long, w.Lat, 0 }, fromCp1252(w.Title));
            // An icon number outside the table leaves both Symbol and Type empty. The number
            // written into Type is what IconOf reads back on import.
            if (w.Icon >= 0 && w.Icon < WAYPOINT_ICON_COUNT) {
                point.Symbol = QLatin1String(WAYPOINT_ICON_NAMES[static_cast<std::size_t>(w.Icon)]);
                point.Type = QString::number(w.Icon);
            }
            data.Waypoints.push_back(point);
        }
        return data;
    }
    // A route file holds only points, so the GPX route is named "Rota" and its points "Ponto 0",
    // "Ponto 1", and so on.
    TGpxRoute route { QStringLiteral("Rota"), {} };
    const std::vector<TGeoPoint> points = ReadRouteFile(file);
    for (std::size_t i = 0; i < points.size(); ++i)
        route.Points.push_back(GpxPoint(points[i], QStringLiteral("Ponto %1").arg(i)));
    data.Routes.push_back(route);
    return data;
}

// The input's extension decides what is exported. The GPX bytes are built fully before the output
// file is written.
int Export(const std::string& in, const std::string& out)
{
    const TGpxData data = ExportData(in, KindOf(in));
    const QByteArray bytes = WriteGpx(data);
    SaveFileAtomically(out,
        { reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size()) });
    std::printf("%s: %zu waypoints, %zu route points\n", QFile::encodeName(fromCp1252(out)).constData(),
        data.Waypoints.size(), data.Routes.empty() ? std::size_t { 0 } : data.Routes[0].Points.size());
    return 0;
}

// Our number in <type>, else our or a fitting symbol name, else the first picture.
int IconOf(const TGpxPoint& point)
{
    bool ok = false;
    const int number = point.Type.toInt(&ok);
    if (ok && number >= 0 && number < WAYPOINT_ICON_COUNT)
        return number;
    // A negative lookup result becomes icon 0.
    return std::max(0, WaypointIconByName(point.Symbol));
}

// Names in Windows-1252; what it cannot hold becomes "?" with a warning.
std::string TitleOf(const QString& name, std::size_t index, int& replaced)
{
    const std::string title = toCp1252(name);
    // Encodes to Windows-1252 and decodes again. Any difference means some characters were
    // replaced, and the replaced text is the title that gets written.
    if (fromCp1252(title) != name) {
        ++replaced;
        std::fprintf(stderr,
            "aviso: ponto %zu: \"%s\" tem caracteres que o Windows-1252 não guarda; gravado como \"%s\"\n",
            index, name.toLocal8Bit().constData(), fromCp1252(title).toLocal8Bit().constData());
    }
    return title;
}

int Import(const std::string& in, const std::string& out)
{
    // Here the output's extension decides whether the GPX waypoints or its first route are read.
    const TFileKind kind = KindOf(out);
    QFile file(fromCp1252(in));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            in + toCp1252(QStringLiteral(": o arquivo não existe ou não pôde ser lido")));
    const TGpxData data = ReadGpx(file.readAll(), in);
    int replaced = 0;
    if (kind == TFileKind::Waypoints) {
        // An empty result throws before anything is written, so an existing output file stays as
        // it was.
        if (data.Waypoints.empty())
            throw std::runtime_error(
                in + toCp1252(QStringLiteral(": o GPX não tem nenhum waypoint (<wpt>); nada foi gravado.")));
        std::vector<TWaypointRecord> waypoints;
        for (const TGpxPoint& p : data.Waypoints)
            waypoints.push_back({ NormalizeLong(ToGlobeUnits(p.Lon)), ToGlobeUnits(p.Lat),
                TitleOf(p.Name.isEmpty() ? QStringLiteral("Novo") : p.Name, waypoints.size(), replaced),
                IconOf(p) });
        WriteWaypointFile(out, waypoints);
        std::printf("%zu waypoints\n", waypoints.size());
    } else {
        if (data.Routes.empty() || data.Routes.front().Points.empty())
            throw std::runtime_error(in
                + toCp1252(
                    QStringLiteral(": o GPX não tem nenhuma rota (<rte>) com pontos; nada foi gravado.")));
        std::vector<TGeoPoint> points;
        // Only the first route is read. Its point names are dropped, because a route file keeps
        // only coordinates.
        for (const TGpxPoint& p : data.Routes.front().Points)
            points.push_back({ NormalizeLong(ToGlobeUnits(p.Lon)), ToGlobeUnits(p.Lat), 0 });
        WriteRouteFile(out, points);
        std::printf("%zu route points\n", points.size());
    }
    return 0;
}

int Gpx(const std::vector<std::string>& args)
{
    // Exactly a subcommand and two file names are accepted.
    if (args.size() != 3 || (args[0] != "export" && args[0] != "import"))
        throw std::invalid_argument(std::string("uso:\n") + GpxUsage);
    // Both names pass through LibraryFileName before any use.
    const std::string in = LibraryFileName(args[1]);
    const std::string out = LibraryFileName(args[2]);
    return args[0] == "export" ? Export(in, out) : Import(in, out);
}

// Registers "gpx" with the Gpx handler wrapped by WithShownErrors.
const ToolCommandRegistrar registrar("gpx", WithShownErrors(Gpx), GpxUsage);

} // namespace
