/*
 * Journals waypoint records in the table "Waypoints" of a TJournalDb file, with the title stored
 * as a BLOB and the icon as an INTEGER. Keep replaces the whole table inside one transaction, and
 * Kept reads the rows back ordered by Seq.
 */
#include "app/WaypointJournal.h"

#include "app/AppPaths.h"

#include <QByteArray>

TWaypointJournal::TWaypointJournal(const QString& path)
    : m_db(path, QStringLiteral("diário dos waypoints"), QStringLiteral("Waypoints"),
        QStringLiteral("Titulo BLOB, Icone INTEGER"))
{
}

QString TWaypointJournal::DefaultPath()
{
    return TAppPaths::DataFile(QStringLiteral("Waypoints.db"));
}

void TWaypointJournal::Keep(const std::vector<TWaypointRecord>& waypoints)
{
    // An empty list with no journal file yet needs no file, so none is created.
    if (waypoints.empty() && !m_db.Exists())
        return;
    m_db.Transaction([&] {
        // The delete and the inserts run in one transaction, so the table never holds a mix of old
        // and new rows.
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
    m_db.ReadRows(QStringLiteral("SELECT Lon, Lat, Titulo, Icone FROM Waypoints ORDER BY Seq"),
        [&](const QSqlQuery& row) {
            // Values are read by their position in the SELECT: Lon, Lat, Titulo, Icone.
            waypoints.push_back({ row.value(0).toInt(), row.value(1).toInt(),
                row.value(2).toByteArray().toStdString(), row.value(3).toInt() });
        });
    return waypoints;
}
