/*
 * Reads and writes GPX documents with Qt's streaming XML classes. ReadGpx runs a TGpxReader over
 * the bytes. Read checks the root element, then collects wpt and rte children into a TGpxData,
 * checking each point's lat and lon with Coordinate. Any XML or range problem becomes an
 * EGlobeException that names the source and the current line. Writing goes the other way:
 * WriteGpxStart opens the document, WriteGpx emits waypoints, then routes, then one-segment
 * tracks, and WritePoint writes each point with its optional children. The reader never fills
 * Tracks or Time: trk and time elements are skipped like any other unknown element.
 */
#include "formats/GpxFile.h"

#include "platform/Cp1252.h"
#include "platform/GlobeException.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Each Read method starts on an open start tag and returns once readNextStartElement reports that
// element's end tag. So the methods nest exactly as the XML elements do, sharing the one stream
// position in FXml.
class TGpxReader {
public:
    TGpxReader(const QByteArray& bytes, std::string sourceName)
        : FXml(bytes)
        , FSourceName(std::move(sourceName))
    {
    }

    TGpxData Read()
    {
        // readNextStartElement also returns false on a parse error, so hasError decides whether to
        // report the XML fault or a root element of another name. name() is the local name, so a
        // root in any namespace, or in none, matches.
        if (!FXml.readNextStartElement() || FXml.name() != u"gpx")
            Fail(FXml.hasError()
                    ? XmlFault()
                    : QStringLiteral("não é um documento GPX (o primeiro elemento não é <gpx>)"));
        TGpxData data;
        // Only direct children of gpx reach the comparisons: skipCurrentElement jumps over a whole
        // subtree, such as metadata or trk, with everything nested in it.
        while (FXml.readNextStartElement()) {
            if (FXml.name() == u"wpt")
                data.Waypoints.push_back(ReadPoint());
            else if (FXml.name() == u"rte")
                data.Routes.push_back(ReadRoute());
            else
                FXml.skipCurrentElement();
        }
        // The loop ends both at the closing gpx tag and at a parse error, and only hasError tells
        // them apart. A truncated file therefore fails here rather than returning the points read
        // so far.
        if (FXml.hasError())
            Fail(XmlFault());
        return data;
    }

private:
    // The message is built as a QString, converted with toCp1252, then appended to the std::string
    // source name, with the line where the reader currently stands.
    [[noreturn]] void Fail(const QString& what) const
    {
        throw EGlobeException(
            FSourceName + toCp1252(QStringLiteral(", linha %1: %2").arg(FXml.lineNumber()).arg(what)));
    }

    // Why the XML reader stopped, in the user's words.
    QString XmlFault() const
    {
        // A premature end with a character offset of zero means nothing was read at all, so an
        // empty input is reported before the general truncation case.
        if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError && FXml.characterOffset() == 0)
            return QStringLiteral("o arquivo está vazio");
        if (FXml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return QStringLiteral("o documento acaba antes de fechar os seus elementos (arquivo cortado?)");
        return QStringLiteral("coluna %1: não é XML bem formado").arg(FXml.columnNumber());
    }

    double Coordinate(const char* name, double limit)
    {
        bool ok = false;
        const double value = FXml.attributes().value(QLatin1String(name)).toDouble(&ok);
        if (!ok || !std::isfinite(value) || std::fabs(value) > limit)
            Fail(QStringLiteral("o ponto <%1> não tem %2 válida (um número de %3 a %4)")
                     .arg(FXml.name(), QLatin1String(name))
                     .arg(-limit)
                     .arg(limit));
        return value;
    }

    TGpxPoint ReadPoint()
    {
        TGpxPoint point;
        // Attributes must be read before the first readNextStartElement, while the reader still
        // stands on the point's own start tag.
        point.Lat = Coordinate("lat", 90);
        point.Lon = Coordinate("lon", 180);
        while (FXml.readNextStartElement()) {
            // SkipChildElements keeps only the text of a child that holds markup, and trimmed
            // drops the whitespace of indented files. A repeated name replaces the earlier one.
            if (FXml.name() == u"name")
                point.Name = FXml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (FXml.name() == u"sym")
                point.Symbol = FXml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (FXml.name() == u"type")
                point.Type = FXml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else
                FXml.skipCurrentElement();
        }
        return point;
    }

    TGpxRoute ReadRoute()
    {
        TGpxRoute route;
        // Route points go through ReadPoint, so one rtept without a valid lat or lon fails the
        // whole read.
        while (FXml.readNextStartElement()) {
            if (FXml.name() == u"name")
                route.Name = FXml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            else if (FXml.name() == u"rtept")
                route.Points.push_back(ReadPoint());
            else
                FXml.skipCurrentElement();
        }
        return route;
    }

    QXmlStreamReader FXml;
    std::string FSourceName;
};

// Empty texts are omitted, so an unnamed point writes no empty name element.
void WriteTextElement(QXmlStreamWriter& xml, const char* name, const QString& text)
{
    if (!text.isEmpty())
        xml.writeTextElement(QLatin1String(name), text);
}

void WritePoint(QXmlStreamWriter& xml, const char* element, const TGpxPoint& point)
{
    xml.writeStartElement(QLatin1String(element));
    // Fixed notation with 9 decimals never produces an exponent form such as 1e-05, which keeps
    // small coordinates readable as plain numbers.
    xml.writeAttribute(QStringLiteral("lat"), QString::number(point.Lat, 'f', 9));
    xml.writeAttribute(QStringLiteral("lon"), QString::number(point.Lon, 'f', 9));
    // GPX 1.1 fixes the order of the children: time, name, ..., sym, type.
    if (point.Time.isValid())
        xml.writeTextElement(QStringLiteral("time"), point.Time.toUTC().toString(Qt::ISODateWithMs));
    WriteTextElement(xml, "name", point.Name);
    WriteTextElement(xml, "sym", point.Symbol);
    WriteTextElement(xml, "type", point.Type);
    xml.writeEndElement();
}

} // namespace

TGpxData ReadGpx(const QByteArray& bytes, const std::string& sourceName)
{
    // A fresh reader is built on every call, so no parse state survives between calls.
    return TGpxReader(bytes, sourceName).Read();
}

void WriteGpxStart(QXmlStreamWriter& xml)
{
    // Only the opening of the document is written here; the caller must close gpx with
    // writeEndElement and then call writeEndDocument, as WriteGpx does.
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("gpx"));
    // Declaring the default namespace on gpx lets every child element be written without a prefix.
    xml.writeDefaultNamespace(QStringLiteral("http://www.topografix.com/GPX/1/1"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    xml.writeAttribute(QStringLiteral("creator"), QStringLiteral("Brumex"));
}

QByteArray WriteGpx(const TGpxData& data)
{
    QByteArray bytes;
    // The writer appends into bytes, which is complete only after writeEndDocument below.
    QXmlStreamWriter xml(&bytes);
    WriteGpxStart(xml);
    for (const TGpxPoint& w : data.Waypoints)
        WritePoint(xml, "wpt", w);
    for (const TGpxRoute& route : data.Routes) {
        xml.writeStartElement(QStringLiteral("rte"));
        WriteTextElement(xml, "name", route.Name);
        for (const TGpxPoint& p : route.Points)
            WritePoint(xml, "rtept", p);
        xml.writeEndElement();
    }
    for (const TGpxTrack& track : data.Tracks) {
        xml.writeStartElement(QStringLiteral("trk"));
        WriteTextElement(xml, "name", track.Name);
        // Each track is written as exactly one trkseg holding all of its points.
        xml.writeStartElement(QStringLiteral("trkseg"));
        for (const TGpxPoint& p : track.Points)
            WritePoint(xml, "trkpt", p);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}
