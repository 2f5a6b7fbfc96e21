#include "app/WaypointJournal.h"

#include "app/AppPaths.h"

#include <QByteArray>

namespace {

const QString CreateSql
    = QStringLiteral("CREATE TABLE IF NOT EXISTS Waypoints (Seq INTEGER PRIMARY KEY, "
                     "Lon INTEGER NOT NULL, Lat INTEGER NOT NULL, Titulo BLOB, Icone INTEGER)");

} // namespace

TWaypointJournal::TWaypointJournal(const QString& path)
    : m_db(path, QStringLiteral("diário dos waypoints"), CreateSql)
{
}

QString TWaypointJournal::DefaultPath()
{
    return TAppPaths::DataFile(QStringLiteral("Waypoints.db"));
}

void TWaypointJournal::Keep(const std::vector<TWaypointRecord>& waypoints)
{
    if (waypoints.empty() && !m_db.Exists())
        return;
    m_db.Transaction([&] {
        m_db.Exec(QStringLiteral("DELETE FROM Waypoints"));
        for (const TWaypointRecord& w : waypoints)
            // The title's Windows-1252 bytes as they are.
            m_db.Exec(QStringLiteral("INSERT INTO Waypoints (Lon, Lat, Titulo, Icone) VALUES (?, ?, ?, ?)"),
                { w.Long, w.Lat, QByteArray::fromStdString(w.Title), w.Icon });
    });
}

std::vector<TWaypointRecord> TWaypointJournal::Kept()
{
    std::vector<TWaypointRecord> waypoints;
    if (!m_db.Exists())
        return waypoints;
    QSqlQuery query = m_db.Exec(QStringLiteral("SELECT Lon, Lat, Titulo, Icone FROM Waypoints ORDER BY Seq"));
    while (query.next())
        waypoints.push_back({ query.value(0).toInt(), query.value(1).toInt(),
            query.value(2).toByteArray().toStdString(), query.value(3).toInt() });
    return waypoints;
}
