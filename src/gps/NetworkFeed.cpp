#include "gps/NetworkFeed.h"

#include "gps/NmeaSentence.h"
#include "platform/TextFields.h"

#include <QTime>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

// ddmm.mmmm as degrees; malformed numbers read as 0.
double NmeaDegrees(const std::string& field)
{
    const double v = FloatOrDefault(LocalDecimal(QString::fromLatin1(field.c_str())), 0) / 100;
    const double whole = std::trunc(v);
    return whole + (v - whole) / 0.6;
}

double Number(const std::string& field)
{
    return FloatOrDefault(LocalDecimal(QString::fromLatin1(field.c_str())), 0);
}

// hhmmss as a fraction of a day; nothing when the field is no time.
std::optional<double> TimeOfDay(const std::string& field)
{
    const QString text = QString::fromLatin1(field.substr(0, 2).c_str()) + QLatin1Char(':')
        + QString::fromLatin1(field.size() > 2 ? field.substr(2, 2).c_str() : "") + QLatin1Char(':')
        + QString::fromLatin1(field.size() > 4 ? field.substr(4, 2).c_str() : "");
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return time.msecsSinceStartOfDay() / 86400000.0;
}

// The fix time as the computer's local time: the sentence's date and time of
// day when it has both; the time of day alone (no date) when the date field
// is missing or malformed; the current date and time when there is no time.
TDateTime LocalFixTime(const std::string& timeField, const std::string& dateField)
{
    const std::optional<double> time = TimeOfDay(timeField);
    if (!time) {
        const QDateTime now = QDateTime::currentDateTime();
        return dayCount(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    }
    // The date may be the last field, with the checksum and line end on it.
    const double date = nmea::toDate(dateField.substr(0, dateField.find_first_of("*\r\n")));
    const double local = *time + currentUtcOffsetDays();
    return date > 0 ? date + local : local - std::floor(local);
}

// "$ttRMC" from any talker: GP (GPS), GN (several constellations), GL, GA,
// GB, BD and the rest are the same sentence; "$P..." are makers' own.
bool IsRmc(const std::string& sentence)
{
    const auto talkerChar = [](char c) {
        return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
    };
    return sentence.size() >= 6 && sentence[0] == '$' && sentence[1] != 'P' && talkerChar(sentence[1])
        && talkerChar(sentence[2]) && sentence.compare(3, 3, "RMC") == 0;
}

} // namespace

TNetworkFeed::TNetworkFeed(QObject* sender, QObject* parent)
    : QObject(parent)
    , sender_(sender)
{
    GPSTelnet.OnDataAvailable = [this](const std::string& text) { GPSTelnetDataAvailable(text); };
}

void TNetworkFeed::append(char c)
{
    if (TelnetBuffer.size() >= kMaxTelnetBuffer)
        TelnetBuffer.clear();
    TelnetBuffer += c;
}

void TNetworkFeed::GPSTelnetDataAvailable(std::string_view Buffer)
{
    if (Buffer.find('$') == std::string_view::npos) {
        for (const char c : Buffer)
            append(c);
        return;
    }
    for (const char c : Buffer) {
        if (c == '$') {
            if (TelnetBuffer.size() > 1 && TelnetBuffer.front() == '$')
                ProcessaSentGPS(TelnetBuffer);
            TelnetBuffer.clear();
        }
        append(c);
    }
}

void TNetworkFeed::ProcessaSentGPS(const std::string& sentence)
{
    if (!IsRmc(sentence))
        return;
    int remaining = static_cast<int>(sentence.size());
    const auto next = [&] { return NextField(sentence, remaining, ","); };
    next(); // "$GPRMC", "$GNRMC"...
    const std::string timeField = next();
    const bool warning = next() != "A";
    double latitude = NmeaDegrees(next());
    if (next() == "S")
        latitude = -latitude;
    double longitude = NmeaDegrees(next());
    if (next() == "E")
        longitude = -longitude;
    const double speed = Number(next());
    const double course = Number(next());
    const TDateTime fixDateTime = LocalFixTime(timeField, next());
    double magVariation = Number(next());
    if (next().starts_with('E'))
        magVariation = -magVariation;
    if (OnReport)
        OnReport(sender_, warning, fixDateTime, latitude, longitude, speed, course, magVariation);
}
