/*
 * Exports a survey table to CSV or GPX, writing the whole file in one piece. ExportSurvey opens
 * and checks the table, picks the format from the output path's extension, and for GPX also uses
 * the matching track table when it exists. Each record passes through Exportable, which applies a
 * TFieldRule check to each numeric and time field. A failing record is left out, and a sentence
 * naming its table, record, Refer and field is added to the list returned to the caller.
 * Coordinates are kept as integers, 5400000 to a degree, and become degrees only in the output.
 */
#include "survey/SurveyExport.h"

#include "formats/GpxFile.h"
#include "platform/SaveFile.h"
#include "survey/DbTable.h"
#include "survey/SurveyTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QXmlStreamWriter>
#include <cmath>
#include <span>
#include <stdexcept>

namespace {

constexpr double GUPerDegree = 5400000.0;
// 90 × 5400000 = 486000000 and 180 × 5400000 = 972000000, the limits for latitude and longitude.
constexpr qint64 GU90Degrees = 486000000;
constexpr qint64 GU180Degrees = 972000000;

// A stored value as a message quotes it, never megabytes long.
QString Quoted(const QVariant& value)
{
    // A 100-character text is quoted as its first 60 characters followed by "...".
    const QString text = value.toString();
    return QLatin1Char('"') + (text.size() > 60 ? text.left(60) + QStringLiteral("...") : text)
        + QLatin1Char('"');
}

// Why a value cannot be exported; empty when it can (an empty field can).
QString CoordinateProblem(const QVariant& value, qint64 limit)
{
    if (value.isNull())
        return {};
    // The table keeps a number past 32 bits as its text.
    bool integer = false;
    // An Int is read directly; any other type goes through its text, so "1.5" fails as not an
    // integer.
    const qint64 number
        = value.typeId() == QMetaType::Int ? value.toInt(&integer) : value.toString().toLongLong(&integer);
    if (!integer)
        return Quoted(value) + QStringLiteral(" não é um número inteiro");
    // For example, a latitude of 500000000 exceeds 486000000 and is refused. In range, the value
    // also fits an int for Degrees.
    if (number < -limit || number > limit)
        return QStringLiteral("%1 não está entre %2 e %3").arg(number).arg(-limit).arg(limit);
    return {};
}

QString LongitudeProblem(const QVariant& value)
{
    return CoordinateProblem(value, GU180Degrees);
}
QString LatitudeProblem(const QVariant& value)
{
    return CoordinateProblem(value, GU90Degrees);
}

QString NumberProblem(const QVariant& value)
{
    if (value.isNull())
        return {};
    // Only a stored Double passes: the text "12" is refused even though it reads as a number.
    if (value.typeId() != QMetaType::Double)
        return Quoted(value) + QStringLiteral(" não é um número");
    if (!std::isfinite(value.toDouble()))
        return QStringLiteral("%1 não é um número finito").arg(value.toDouble());
    return {};
}

QString TimeProblem(const QVariant& value)
{
    // A valid date-time passes, and so does an empty field.
    if (value.isNull() || (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid()))
        return {};
    return Quoted(value) + QStringLiteral(" não é uma data e hora");
}

struct TFieldRule {
    const char* Field;
    QString (*Problem)(const QVariant&);
};

// The fields the exports write as numbers and times; the track table has
// all but the odometer.
const TFieldRule SurveyFields[] = {
    { "Lon", LongitudeProblem },
    { "Lat", LatitudeProblem },
    { "Hora", TimeProblem },
    { "PK", NumberProblem },
    { "Odom", NumberProblem },
};
// The first four rules (Lon, Lat, Hora, PK), so Odom must stay last in SurveyFields.
const std::span<const TFieldRule> TrackFields = std::span(SurveyFields).first(4);

// Whether the current record can be exported; when not, `skipped` gets why.
bool Exportable(TDbTable& table, std::span<const TFieldRule> rules, QStringList& skipped)
{
    for (const TFieldRule& rule : rules) {
        // The first failing field decides, so each skipped record adds one sentence.
        const QString problem = rule.Problem(table.FieldValue(QLatin1String(rule.Field)));
        if (problem.isEmpty())
            continue;
        skipped << QStringLiteral(
            "Tabela %1, registro %2 (Refer %3), campo %4: %5; o registro ficou de fora.")
                       .arg(QDir::toNativeSeparators(table.TableName()))
                       .arg(table.RecNo() + 1)
                       .arg(Quoted(table.FieldValue(QStringLiteral("Refer"))), QLatin1String(rule.Field),
                           problem);
        return false;
    }
    return true;
}

QString Degrees(const QVariant& gu)
{
    // Seven decimals: 27000000 units give "5.0000000".
    return gu.isNull() ? QString() : QString::number(gu.toInt() / GUPerDegree, 'f', 7);
}

QString Number(const QVariant& value)
{
    return value.isNull() ? QString() : QString::number(value.toDouble(), 'g', 15);
}

QString CsvField(const QString& text, QChar separator)
{
    // A field is quoted only if it holds the separator, a quote, CR or LF; a"b becomes "a""b".
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\""))
        + QLatin1Char('"');
}

QString UtcText(const QVariant& local)
{
    // Stored times are local; GPX gets them as UTC with milliseconds.
    return local.toDateTime().toUTC().toString(Qt::ISODateWithMs);
}

bool HasPosition(TDbTable& table)
{
    // GPX leaves out records missing either coordinate; CSV keeps them, with empty cells.
    return !table.FieldValue(QStringLiteral("Lon")).isNull()
        && !table.FieldValue(QStringLiteral("Lat")).isNull();
}

void WritePosition(QXmlStreamWriter& xml, TDbTable& table)
{
    xml.writeAttribute(QStringLiteral("lat"), Degrees(table.FieldValue(QStringLiteral("Lat"))));
    xml.writeAttribute(QStringLiteral("lon"), Degrees(table.FieldValue(QStringLiteral("Lon"))));
}

void WriteTime(QXmlStreamWriter& xml, TDbTable& table)
{
    const QVariant hora = table.FieldValue(QStringLiteral("Hora"));
    if (!hora.isNull())
        xml.writeTextElement(QStringLiteral("time"), UtcText(hora));
}

void WriteWaypoint(QXmlStreamWriter& xml, TDbTable& survey)
{
    xml.writeStartElement(QStringLiteral("wpt"));
    WritePosition(xml, survey);
    WriteTime(xml, survey);
    xml.writeTextElement(QStringLiteral("name"), survey.FieldValue(QStringLiteral("Refer")).toString());
    // For example, PK 101.5 with Odom 12.3 gives the comment "Km 101.5 Od. 12.3"; desc is written
    // only when Obs has text.
    QString comment = QStringLiteral("Km ") + Number(survey.FieldValue(QStringLiteral("PK")));
    if (const QVariant odom = survey.FieldValue(QStringLiteral("Odom")); !odom.isNull())
        comment += QStringLiteral(" Od. ") + Number(odom);
    xml.writeTextElement(QStringLiteral("cmt"), comment);
    if (const QString obs = survey.FieldValue(QStringLiteral("Obs")).toString(); !obs.isEmpty())
        xml.writeTextElement(QStringLiteral("desc"), obs);
    xml.writeEndElement();
}

void WriteTrack(QXmlStreamWriter& xml, TDbTable& track, const QString& name, QStringList& skipped)
{
    // All track points go into one segment, in the table's order.
    xml.writeStartElement(QStringLiteral("trk"));
    xml.writeTextElement(QStringLiteral("name"), name);
    xml.writeStartElement(QStringLiteral("trkseg"));
    for (track.First(); !track.Eof(); track.Next()) {
        if (!HasPosition(track) || !Exportable(track, TrackFields, skipped))
            continue;
        xml.writeStartElement(QStringLiteral("trkpt"));
        WritePosition(xml, track);
        WriteTime(xml, track);
        if (const QVariant pk = track.FieldValue(QStringLiteral("PK")); !pk.isNull())
            xml.writeTextElement(QStringLiteral("cmt"), QStringLiteral("Km ") + Number(pk));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

void SaveWhole(const QString& path, const QByteArray& bytes)
{
    // A non-empty reason means the file was not written; it becomes an exception carrying the
    // path.
    if (const QString reason = TrySaveFileAtomically(path, bytes); !reason.isEmpty())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1: %2")
                                     .arg(QDir::toNativeSeparators(path), reason)
                                     .toStdString());
}

} // namespace

QByteArray SurveyCsv(TDbTable& survey, const TCsvOptions& options, QStringList& skipped)
{
    const QChar sep = options.separator;
    const QStringList header { "Refer", "Lon", "Lat", "Longitude", "Latitude", "Odom", "PK", "Hora", "Obs" };
    // Lines end in CRLF, and the header is written unquoted.
    QString text = header.join(sep) + QStringLiteral("\r\n");
    for (survey.First(); !survey.Eof(); survey.Next()) {
        if (!Exportable(survey, SurveyFields, skipped))
            continue;
        const QVariant lon = survey.FieldValue(QStringLiteral("Lon"));
        const QVariant lat = survey.FieldValue(QStringLiteral("Lat"));
        const QVariant hora = survey.FieldValue(QStringLiteral("Hora"));
        // Each coordinate is written twice: as the stored integer and in degrees.
        const QStringList fields {
            survey.FieldValue(QStringLiteral("Refer")).toString(),
            lon.isNull() ? QString() : QString::number(lon.toInt()),
            lat.isNull() ? QString() : QString::number(lat.toInt()),
            Degrees(lon),
            Degrees(lat),
            Number(survey.FieldValue(QStringLiteral("Odom"))),
            Number(survey.FieldValue(QStringLiteral("PK"))),
            hora.isNull() ? QString() : hora.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
            survey.FieldValue(QStringLiteral("Obs")).toString(),
        };
        QStringList quoted;
        for (const QString& field : fields)
            quoted << CsvField(field, sep);
        text += quoted.join(sep) + QStringLiteral("\r\n");
    }
    // The text is encoded as UTF-8.
    return text.toUtf8();
}

QByteArray SurveyGpx(TDbTable& survey, TDbTable* track, const QString& name, QStringList& skipped)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    WriteGpxStart(xml);
    xml.writeStartElement(QStringLiteral("metadata"));
    xml.writeTextElement(QStringLiteral("name"), name);
    xml.writeEndElement();
    for (survey.First(); !survey.Eof(); survey.Next())
        if (HasPosition(survey) && Exportable(survey, SurveyFields, skipped))
            WriteWaypoint(xml, survey);
    if (track)
        WriteTrack(xml, *track, name, skipped);
    // This closes the element still left open, the one WriteGpxStart opened; metadata was closed
    // above.
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QStringList ExportSurvey(const QString& tablePath, const QString& outPath, const TCsvOptions& options)
{
    TDbTable survey;
    survey.SetTableName(tablePath);
    // Failures from Open, CheckIntegrity or SaveWhole go on to the caller as exceptions.
    survey.Open();
    survey.CheckIntegrity();
    QStringList skipped;
    // Only a path ending in ".gpx", in any case, gets GPX; "out.txt" or a path with no suffix gets
    // CSV.
    if (!outPath.endsWith(QStringLiteral(".gpx"), Qt::CaseInsensitive)) {
        SaveWhole(outPath, SurveyCsv(survey, options, skipped));
        return skipped;
    }
    TDbTable track;
    track.SetTableName(TrackTablePath(tablePath));
    // Without a track table, the GPX holds only waypoints.
    if (track.Exists()) {
        track.Open();
        track.CheckIntegrity();
    }
    SaveWhole(outPath,
        SurveyGpx(
            survey, track.Active() ? &track : nullptr, QFileInfo(tablePath).completeBaseName(), skipped));
    return skipped;
}
