/*
 * Keeps a driven track as rows of a journal table, one row per point, and turns that table into a
 * GPX track. Append stores a point's globe-unit longitude and latitude with its time as UTC text.
 * Points reads them back in Seq order. ExportTrackJournal opens an existing journal, converts
 * every point to degrees and replaces the output file in one step.
 */
#include "app/TrackJournal.h"

#include "app/AppPaths.h"
#include "formats/GpxFile.h"
#include "geo/GlobeTypes.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

double Degrees(std::int32_t globeUnits)
{
    // Integer globe units divided by the units of one degree; dividing as double keeps the
    // fraction, so half a degree gives 0.5.
    return globeUnits / static_cast<double>(GU_DEGREE);
}

} // namespace

TTrackJournal::TTrackJournal(const QString& path)
    : m_db(path, QStringLiteral("diário da trilha"), QStringLiteral("Trilha"), QStringLiteral("Hora TEXT"))
{
}

QString TTrackJournal::DefaultPath()
{
    return TAppPaths::DataFile(QStringLiteral("Trilha.db"));
}

void TTrackJournal::Append(const TTrackPoint& point)
{
    // An invalid time is stored as SQL null rather than as text, so Points can give it back as an
    // invalid QDateTime.
    const QVariant time
        = point.Time.isValid() ? QVariant(point.Time.toUTC().toString(Qt::ISODateWithMs)) : QVariant();
    m_db.Exec(QStringLiteral("INSERT INTO Trilha (Lon, Lat, Hora) VALUES (?, ?, ?)"),
        { point.Long, point.Lat, time });
}

std::vector<TTrackPoint> TTrackJournal::Points()
{
    std::vector<TTrackPoint> points;
    m_db.ReadRows(
        QStringLiteral("SELECT Lon, Lat, Hora FROM Trilha ORDER BY Seq"), [&](const QSqlQuery& row) {
            // Columns are read by position in the SELECT order: 0 is longitude, 1 is latitude and
            // 2 is the time.
            points.push_back({ row.value(0).toInt(), row.value(1).toInt(),
                row.value(2).isNull() ? QDateTime()
                                      : QDateTime::fromString(row.value(2).toString(), Qt::ISODateWithMs) });
        });
    return points;
}

void TTrackJournal::Clear()
{
    m_db.Exec(QStringLiteral("DELETE FROM Trilha"));
}

std::size_t ExportTrackJournal(const QString& journalPath, const QString& outPath)
{
    if (!QFileInfo(journalPath).isFile())
        throw std::runtime_error(QStringLiteral("Não há trilha gravada em %1.")
                                     .arg(QDir::toNativeSeparators(journalPath))
                                     .toStdString());
    TTrackJournal journal(journalPath);
    TGpxTrack track { QStringLiteral("Trilha"), {} };
    for (const TTrackPoint& p : journal.Points())
        track.Points.push_back({ Degrees(p.Lat), Degrees(p.Long), {}, {}, {}, p.Time });
    TGpxData data;
    data.Tracks.push_back(std::move(track));
    if (const QString reason = TrySaveFileAtomically(outPath, WriteGpx(data)); !reason.isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(QDir::toNativeSeparators(outPath), reason)
                                     .toStdString());
    // Counted through data, because track was moved into it.
    return data.Tracks.front().Points.size();
}
