// Survey tables for the office: the records as CSV, the records and the
// track as GPX 1.1 (records as waypoints, the track as a track).
#pragma once

#include <QString>
#include <QStringList>

class TDbTable;

struct TCsvOptions {
    QChar separator = QLatin1Char(';');
};

// A record whose position, odometer, kilometre post or time is damaged (text
// in a number, a longitude past 180 degrees, an infinite number, a time that
// is not one) is left out of both exports, never written with a wrong value:
// `skipped` gets a line naming the record, the field and the value.

// The survey records in key order: "Refer", the GlobeUnits "Lon" and "Lat",
// the same position in decimal degrees, "Odom", "PK", "Hora" (ISO local
// time) and "Obs". UTF-8, numbers with ".", fields quoted when they need it.
QByteArray SurveyCsv(TDbTable& survey, const TCsvOptions& options, QStringList& skipped);

// Waypoints named by "Refer", with "Obs" as description and the kilometre
// post (and odometer) as comment; the track table's points as one track
// segment. Times in UTC. `track` may be null; records without a position are
// left out.
QByteArray SurveyGpx(TDbTable& survey, TDbTable* track, const QString& name, QStringList& skipped);

// Writes the survey table at `tablePath` to `outPath`: GPX when it ends in
// ".gpx" (with the track table beside the survey table, when there is one),
// CSV otherwise, and gives the lines of the records left out. A table file
// that SQLite finds damaged is not exported. The output replaces an old file
// only when complete. Throws EDbTableError or std::runtime_error with a
// message for the user.
QStringList ExportSurvey(const QString& tablePath, const QString& outPath, const TCsvOptions& options);
