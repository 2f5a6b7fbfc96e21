// GPX, the exchange format of other navigation programs: waypoints and
// routes with their names, and tracks (written only). Writes GPX 1.1; reads 1.0 and 1.1 (elements are
// matched by local name, so either namespace, or none, is accepted).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QXmlStreamWriter>

#include <string>
#include <vector>

struct TGpxPoint {
    double Lat = 0; // degrees, north positive
    double Lon = 0; // degrees, east positive
    QString Name;
    QString Symbol; // <sym>
    QString Type; // <type>
    QDateTime Time; // <time> in UTC when valid
};

struct TGpxRoute {
    QString Name;
    std::vector<TGpxPoint> Points;
};

// A track of one segment.
struct TGpxTrack {
    QString Name;
    std::vector<TGpxPoint> Points;
};

struct TGpxData {
    std::vector<TGpxPoint> Waypoints;
    std::vector<TGpxRoute> Routes;
    std::vector<TGpxTrack> Tracks;
};

// Raises EGlobeException naming `sourceName` and the line (in Portuguese,
// Windows-1252) for input that is not well-formed XML, not a <gpx> document,
// or has a point without valid latitude and longitude.
TGpxData ReadGpx(const QByteArray& bytes, const std::string& sourceName);

// A GPX 1.1 document; coordinates with 9 decimals (finer than a GlobeUnit).
QByteArray WriteGpx(const TGpxData& data);

// Starts a GPX 1.1 document of ours on the writer, up to the open <gpx>
// element; the caller writes the content and ends the document.
void WriteGpxStart(QXmlStreamWriter& xml);
