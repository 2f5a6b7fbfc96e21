/*
 * Turns gpsd's TCP stream into position reports and receiver states. TGpsdLines cuts the bytes
 * into bounded lines and parses each one as a JSON object. TGpsdSource owns the socket and two
 * single-shot timers, and sends the watch request on each connection. It routes every report by
 * its "class" to the device or fix handlers, which keep state_ and devices_ up to date. A failure
 * before the first connection ends in Disconnect and OnError; after one, open is retried every
 * kReconnectMs. closings_ and failing_ stop handlers and socket signals that re-enter mid-batch or
 * mid-failure.
 */
#include "gps/GpsdSource.h"

#include "gps/SocketReasons.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

constexpr char kWatch[] = "?WATCH={\"enable\":true,\"json\":true};\n";
constexpr double kKmhPerMetreSecond = 3.6;

// gpsd's "time" (ISO 8601, UTC) as the computer's local time.
std::optional<TDateTime> LocalTime(const QJsonValue& value)
{
    const QDateTime utc = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!utc.isValid())
        return std::nullopt;
    const QDateTime inUtc = utc.toUTC();
    // The result is the UTC date's day count plus the elapsed fraction of the day, shifted by the
    // current UTC offset in days; 12:00:00.000 UTC gives 43200000 / 86400000 = 0.5 before the
    // shift.
    return dayCount(inUtc.date()) + inUtc.time().msecsSinceStartOfDay() / 86400000.0 + currentUtcOffsetDays();
}

} // namespace

bool jsonDepthWithin(QByteArrayView text, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The scan stops at the first bracket past maxDepth; closing brackets only lower the
            // count, and everything inside strings, escapes included, is skipped.
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::vector<QJsonObject> TGpsdLines::Receive(QByteArrayView bytes)
{
    std::vector<QJsonObject> reports;
    // For "ab\ncd", "ab" completes a line and is parsed, while "cd" stays in line_ until a later
    // call brings its newline.
    while (!bytes.empty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        // An over-long line is counted once, when it first passes kMaxLine; the rest of it, up to
        // its newline, is discarded, and completeLine then returns without counting it again.
        if (!skipping_ && line_.size() + piece.size() > kMaxLine) {
            skipping_ = true;
            line_.clear();
            ++dropped_;
        }
        if (!skipping_)
            line_.append(piece);
        if (end < 0)
            break;
        completeLine(reports);
        bytes = bytes.sliced(end + 1);
    }
    return reports;
}

void TGpsdLines::completeLine(std::vector<QJsonObject>& reports)
{
    const bool skipped = std::exchange(skipping_, false);
    const QByteArray line = std::exchange(line_, QByteArray()).trimmed();
    if (skipped || line.isEmpty())
        return;
    QJsonParseError error {};
    // A text past kMaxDepth is never parsed; the empty document fails the object test and is
    // counted like invalid JSON or a top-level array, while blank lines are not counted.
    const QJsonDocument document
        = jsonDepthWithin(line, kMaxDepth) ? QJsonDocument::fromJson(line, &error) : QJsonDocument();
    if (!document.isObject()) {
        ++dropped_;
        return;
    }
    reports.push_back(document.object());
}

TGpsdSource::TGpsdSource(QObject* sender, QObject* parent)
    : QObject(parent)
    , sender_(sender)
{
    socket_.setReadBufferSize(kReadChunk);
    connectTimer_.setSingleShot(true);
    retryTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this,
        [this] { failed(QStringLiteral("o gpsd não responde (%1 s)").arg(kConnectTimeoutMs / 1000)); });
    connect(&retryTimer_, &QTimer::timeout, this, &TGpsdSource::open);
    connect(&socket_, &QTcpSocket::connected, this, &TGpsdSource::connected);
    connect(&socket_, &QTcpSocket::readyRead, this, &TGpsdSource::readAvailable);
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        failed(socketFailureText(error, socket_.errorString()));
    });
    // A close without an error report first is a close by the peer.
    connect(&socket_, &QTcpSocket::disconnected, this,
        [this] { failed(socketFailureText(QAbstractSocket::RemoteHostClosedError, QString())); });
}

TGpsdSource::~TGpsdSource()
{
    Disconnect();
}

void TGpsdSource::Connect()
{
    // Bumping closings_ stops reports still being handled from an earlier connection, and clearing
    // everConnected_ sends the first failure to OnError rather than to a retry.
    Disconnect();
    everConnected_ = false;
    lines_.Reset();
    setState(TState::Connecting);
    open();
}

void TGpsdSource::Disconnect()
{
    ++closings_;
    // Set directly, so no OnStateChanged follows; any end the abort may signal reaches failed,
    // which ignores it once state_ is Closed.
    state_ = TState::Closed;
    connectTimer_.stop();
    retryTimer_.stop();
    socket_.abort();
    devices_.clear();
}

void TGpsdSource::open()
{
    connectTimer_.start(kConnectTimeoutMs);
    socket_.connectToHost(Host, Port);
}

void TGpsdSource::connected()
{
    connectTimer_.stop();
    everConnected_ = true;
    lines_.Reset();
    devices_.clear();
    socket_.write(kWatch);
    setState(TState::Waiting);
}

void TGpsdSource::failed(const QString& reason)
{
    // Letting go of the socket below reports its end again.
    if (state_ == TState::Closed || failing_)
        return;
    // Aborting below may raise disconnected again, and failing_ makes that nested call return at
    // once.
    failing_ = true;
    // What arrived before the end still counts.
    readAvailable();
    connectTimer_.stop();
    socket_.abort();
    failing_ = false;
    if (state_ == TState::Closed)
        return;
    if (!everConnected_) {
        // Nothing to come back to: the caller hears why and decides.
        Disconnect();
        if (OnError)
            OnError(reason);
        return;
    }
    // Only the first failure of an outage raises OnLost; a failed retry finds Reconnecting already
    // and just schedules the next attempt.
    const bool justLost = state_ != TState::Reconnecting;
    devices_.clear();
    setState(TState::Reconnecting);
    retryTimer_.start(kReconnectMs);
    if (justLost && OnLost)
        OnLost(reason);
}

void TGpsdSource::readAvailable()
{
    // A handler may disconnect; the loop then ends with nothing to read.
    while (state_ != TState::Closed && socket_.bytesAvailable() > 0)
        Receive(socket_.read(kReadChunk));
}

void TGpsdSource::Receive(QByteArrayView bytes)
{
    // A handler's Disconnect, or a Disconnect followed by Connect, moves closings_, and the rest
    // of this batch is then dropped instead of reaching the closed or new connection.
    const int closings = closings_;
    for (const QJsonObject& report : lines_.Receive(bytes)) {
        handle(report);
        if (closings_ != closings)
            return;
    }
}

void TGpsdSource::handle(const QJsonObject& report)
{
    const QString kind = report.value(QLatin1String("class")).toString();
    if (kind == QLatin1String("TPV"))
        takeFix(report);
    else if (kind == QLatin1String("DEVICES"))
        takeDevices(report);
    else if (kind == QLatin1String("DEVICE"))
        takeDevice(report);
}

void TGpsdSource::takeDevices(const QJsonObject& report)
{
    devices_.clear();
    for (const QJsonValue device : report.value(QLatin1String("devices")).toArray())
        takeDevice(device.toObject());
    if (devices_.empty())
        setState(TState::NoDevice);
}

// A device with an "activated" time is in use; one without it, or with 0,
// has gone (unplugged, or gpsd let go of it).
void TGpsdSource::takeDevice(const QJsonObject& report)
{
    const QString path = report.value(QLatin1String("path")).toString();
    if (path.isEmpty())
        return;
    if (report.value(QLatin1String("activated")).isString()) {
        if (devices_.size() < kMaxDevices)
            devices_.insert(path);
        if (state_ == TState::NoDevice)
            setState(TState::NoFix);
    } else {
        devices_.erase(path);
        if (devices_.empty())
            setState(TState::NoDevice);
    }
}

void TGpsdSource::takeFix(const QJsonObject& report)
{
    const int mode = report.value(QLatin1String("mode")).toInt(0);
    // The state follows each TPV report even when no position is passed on: mode 3 or more is
    // Fix3D, 2 is Fix2D, and a missing mode reads 0 and gives NoFix.
    setState(mode >= 3 ? TState::Fix3D : mode == 2 ? TState::Fix2D : TState::NoFix);
    const QJsonValue latitude = report.value(QLatin1String("lat"));
    const QJsonValue longitude = report.value(QLatin1String("lon"));
    const std::optional<TDateTime> time = LocalTime(report.value(QLatin1String("time")));
    // Without a fix, or a time, there is no position to report.
    if (mode < 2 || !latitude.isDouble() || !longitude.isDouble() || !time || !OnReport)
        return;
    const double lat = latitude.toDouble();
    const double lon = longitude.toDouble();
    if (std::abs(lat) > 90 || std::abs(lon) > 180)
        return;
    // gpsd's speed over ground is never negative; a broken peer's negative
    // speed, or one too large for km/h, counts as none.
    double speed = report.value(QLatin1String("speed")).toDouble(0) * kKmhPerMetreSecond;
    // 10 m/s becomes 36 km/h, and a missing speed becomes 0; the negated test also turns NaN,
    // which fails every comparison, into 0.
    if (!(speed >= 0 && std::isfinite(speed)))
        speed = 0;
    const double course = report.value(QLatin1String("track")).toDouble(0);
    const double magVariation = -report.value(QLatin1String("magvar")).toDouble(0);
    // Warning is false because only fixes of mode 2 or more get here; longitude and magnetic
    // variation are negated to the report's signs.
    OnReport(sender_, false, *time, lat, -lon, speed, course, magVariation);
}

void TGpsdSource::setState(TState state)
{
    if (state == state_)
        return;
    state_ = state;
    if (OnStateChanged)
        OnStateChanged();
}
