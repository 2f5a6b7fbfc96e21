// The track marked behind the vehicle, kept point by point in a journal file
// of the data folder while "Marcar trilha" is on, so that a crash loses none
// of a long drive: the next start puts the track back on the globe, and it
// can be exported as a GPX 1.1 track.
#pragma once

#include "app/JournalDb.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

struct TTrackPoint {
    std::int32_t Long = 0; // GlobeUnits, east positive
    std::int32_t Lat = 0;
    QDateTime Time; // of the position report; may be invalid
};

class TTrackJournal {
public:
    explicit TTrackJournal(const QString& path);

    // "Trilha.db" in the data folder.
    static QString DefaultPath();
    const QString& Path() const { return m_db.Path(); }

    // Each call is on the disk when it returns. Failures raise EJournalError.
    void Append(const TTrackPoint& point);
    std::vector<TTrackPoint> Points();
    void Clear();

    // See TJournalDb::SetAsideDamaged.
    QString SetAsideDamaged(const EJournalError& failure) { return m_db.SetAsideDamaged(failure); }

private:
    TJournalDb m_db;
};

// The track journal at `journalPath` as a GPX 1.1 file (replaced only when
// complete); answers the number of points. Failures raise std::runtime_error
// with a message for the user.
std::size_t ExportTrackJournal(const QString& journalPath, const QString& outPath);
