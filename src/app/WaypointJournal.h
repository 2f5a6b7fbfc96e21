// The waypoints on the globe that no waypoint file holds yet (made, given an
// icon, moved or renamed since the last save or load), kept in a journal file
// of the data folder, so that a crash loses none of them: the next start
// offers them back.
#pragma once

#include "app/JournalDb.h"
#include "app/WaypointFile.h"

#include <vector>

class TWaypointJournal {
public:
    explicit TWaypointJournal(const QString& path);

    // "Waypoints.db" in the data folder.
    static QString DefaultPath();

    // The journal holds exactly these waypoints (all of them or, after a
    // failure, what it held before). Failures raise EJournalError.
    void Keep(const std::vector<TWaypointRecord>& waypoints);
    std::vector<TWaypointRecord> Kept();
    void Clear() { Keep({}); }

    QString SetAsideDamaged(const EJournalError& failure) { return m_db.SetAsideDamaged(failure); }

private:
    TJournalDb m_db;
};
