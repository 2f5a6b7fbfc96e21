// brumex-tool gps watch: checks a receiver without the window, through the
// program's own position sources (serial receiver, Telnet feed, gpsd), and
// prints every position report as one JSON object a line.
#include "ToolCommand.h"

#include "gps/GPS.h"
#include "gps/GpsdSource.h"
#include "gps/NetworkFeed.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Knots to km/h: one knot is 1.852 km/h, so 10 knots gives 18.52, printed as 18.5. Only the Telnet
// source's speed is multiplied by this.
constexpr double kKmhPerKnot = 1.852;
constexpr int kDefaultQuietSeconds = 10;

enum class TSource { Serial, Telnet, Gpsd };

// Parsed command-line choices. Host and port are used only by the Telnet and gpsd sources, and
// device and baud only by the serial one. When count is left empty, the watch ends only by failure
// or by the quiet timer.
struct TWatchOptions {
    TSource source = TSource::Serial;
    bool sourceGiven = false;
    QString device;
    std::int32_t baud = 4800;
    QString host = QStringLiteral("localhost");
    // The gpsd default port. `--telnet` always replaces it, and `--gpsd` replaces it only when an
    // address with a port is given.
    quint16 port = TGpsdSource::kDefaultPort;
    std::optional<long> count;
    int quietSeconds = kDefaultQuietSeconds;
};

const char kUsage[] = "uso: gps watch (--serial DISPOSITIVO [--baud N] | --telnet HOST:PORTA | --gpsd "
                      "[HOST[:PORTA]]) [--count N] [--seconds S]";

// Reads a base-10 whole number in [1, max]. Empty text, trailing characters ("12a") and values
// such as "0" or "-3" all throw. An out-of-range strtol result is LONG_MAX or LONG_MIN, and every
// max passed here rejects both.
long positiveNumber(const std::string& option, const std::string& text, long max)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > max)
        throw std::invalid_argument("valor inválido para " + option + ": \"" + text
            + "\" (use um número de 1 a " + std::to_string(max) + ")");
    return value;
}

// "host:port", "[ipv6]:port", or a host alone (then the port stays).
void takeAddress(
    const std::string& option, const std::string& text, TWatchOptions& options, bool portRequired)
{
    std::string host = text;
    std::string port;
    // A bracketed host: "[::1]:2947" gives host "::1" and port "2947", and "[::1]" gives no port.
    // Any character after "]" other than ":" throws, and so does a missing "]".
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos || (close + 1 < text.size() && text[close + 1] != ':'))
            throw std::invalid_argument("endereço inválido para " + option + ": \"" + text + "\"");
        host = text.substr(1, close - 1);
        // The character after "]" was checked to be ':', so the port starts two places after it.
        // "[::1]:" leaves the port empty.
        port = close + 1 < text.size() ? text.substr(close + 2) : "";
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string::npos) {
        // Splits at the last colon: "gps.local:10110" gives host "gps.local" and port "10110".
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (host.empty() || (portRequired && port.empty()))
        throw std::invalid_argument(
            "endereço inválido para " + option + ": \"" + text + "\" (use HOST:PORTA)");
    options.host = QString::fromStdString(host);
    // An empty port in a required address reaches positiveNumber and throws there. For `--gpsd` an
    // empty port keeps the default.
    if (!port.empty() || portRequired)
        options.port = static_cast<quint16>(positiveNumber(option + " (porta)", port, 65535));
}

// Allows only one source per run. A second `--serial`, `--telnet` or `--gpsd` throws, even when it
// repeats the same source.
void chooseSource(TWatchOptions& options, TSource source)
{
    if (options.sourceGiven)
        throw std::invalid_argument("escolha uma só fonte: --serial, --telnet ou --gpsd");
    options.sourceGiven = true;
    options.source = source;
}

TWatchOptions watchOptions(const std::vector<std::string>& args)
{
    TWatchOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options that need a value match only when one follows. A trailing `--baud` with nothing
        // after it falls to the final branch and is reported as incomplete.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--serial" && hasValue) {
            chooseSource(options, TSource::Serial);
            options.device = QString::fromStdString(args[++i]);
        } else if (arg == "--baud" && hasValue) {
            options.baud = static_cast<std::int32_t>(positiveNumber(arg, args[++i], 4000000));
        } else if (arg == "--telnet" && hasValue) {
            chooseSource(options, TSource::Telnet);
            takeAddress(arg, args[++i], options, true);
        } else if (arg == "--gpsd") {
            chooseSource(options, TSource::Gpsd);
            // The gpsd address is optional. The next argument is taken as the address only if it
            // does not start with "--", so "--gpsd --count 3" keeps localhost and the default
            // port.
            if (hasValue && args[i + 1].rfind("--", 0) != 0)
                takeAddress(arg, args[++i], options, false);
        } else if (arg == "--count" && hasValue) {
            options.count = positiveNumber(arg, args[++i], 1000000000);
        } else if (arg == "--seconds" && hasValue) {
            options.quietSeconds = static_cast<int>(positiveNumber(arg, args[++i], 86400));
        } else {
            throw std::invalid_argument("opção desconhecida ou incompleta: " + arg + "\n" + kUsage);
        }
    }
    // Every other option has a default, so the source is the one thing that must be given.
    if (!options.sourceGiven)
        throw std::invalid_argument(kUsage);
    return options;
}

// The "source" field of each JSON line.
const char* sourceName(TSource source)
{
    switch (source) {
    case TSource::Serial:
        return "serial";
    case TSource::Telnet:
        return "telnet";
    case TSource::Gpsd:
        return "gpsd";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// The report's time in UTC (the tool runs in UTC); a time of day without a
// date (an RMC without one) gets today's date.
QString utcText(TDateTime time)
{
    // A value below 1 holds no whole days, only the fraction of a day. Adding today's day count
    // turns it into a full date and time.
    if (time < 1)
        time += dayCount(QDateTime::currentDateTimeUtc().date());
    return toQDateTime(time).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + QLatin1Char('Z');
}

// Runs one watch on the Qt event loop. result_ stays empty while the watch runs and holds the exit
// status once it ends. quiet_ is restarted on every printed report, so it fires only after
// quietSeconds with no report at all.
class TWatch {
public:
    explicit TWatch(const TWatchOptions& options)
        : options_(options)
    {
        // Single-shot, because one firing already ends the program through fail.
        quiet_.setSingleShot(true);
        quiet_.setInterval(options.quietSeconds * 1000);
        QObject::connect(&quiet_, &QTimer::timeout,
            [this] { fail(QStringLiteral("Nenhuma posição do GPS em %1 s.").arg(options_.quietSeconds)); });
    }

    // When start has already failed, for example when the serial port does not open, the status is
    // returned directly. QCoreApplication::exit called before exec has no effect, so exec would
    // otherwise never return.
    int Run()
    {
        start();
        if (result_)
            return *result_;
        quiet_.start();
        return QCoreApplication::exec();
    }

private:
    void start()
    {
        // Adapts the network sources' callback to print. It ignores the sender and the last
        // number.
        const TPositionReport report
            = [this](QObject*, bool warning, TDateTime time, double lat, double lon, double speed,
                  double course, double) { print(warning, time, lat, lon, speed, course); };
        switch (options_.source) {
        case TSource::Serial:
            startSerial();
            break;
        case TSource::Telnet:
            feed_ = std::make_unique<TNetworkFeed>(nullptr);
            feed_->OnReport = report;
            feed_->GPSTelnet.Host = options_.host;
            feed_->GPSTelnet.Port = options_.port;
            // A connection error from the Telnet feed ends the watch with status 1.
            feed_->GPSTelnet.OnError = [this](const QString& message) { fail(addressed("o GPS", message)); };
            // Losing the Telnet connection ends the watch as well. Only the gpsd source carries on
            // after a loss.
            feed_->GPSTelnet.OnLost = [this](const QString& reason) {
                fail(QStringLiteral("Conexão com o GPS perdida: %1.").arg(reason));
            };
            feed_->GPSTelnet.Connect();
            break;
        case TSource::Gpsd:
            gpsd_ = std::make_unique<TGpsdSource>(nullptr);
            gpsd_->OnReport = report;
            gpsd_->Host = options_.host;
            gpsd_->Port = options_.port;
            gpsd_->OnError = [this](const QString& message) { fail(addressed("o gpsd", message)); };
            // The source looks for gpsd again by itself; the quiet time decides.
            gpsd_->OnLost = [](const QString& reason) {
                std::fprintf(
                    stderr, "Conexão com o gpsd perdida: %s; tentando de novo.\n", qPrintable(reason));
            };
            gpsd_->Connect();
            break;
        }
    }

    void startSerial()
    {
        // The receiver is driven through its port slot cnCOM1, with that slot set to the given
        // device path.
        gps_ = std::make_unique<TGPS>();
        gps_->SetPort(TCommName::cnCOM1);
        gps_->SetPortDevice(TCommName::cnCOM1, options_.device);
        gps_->SetPortBaud(options_.baud);
        // Speed is asked for in km/h, so serial reports reach print with no conversion.
        gps_->SetSpeedUnit(TSpeedUnit::suKm);
        gps_->OnMinGPSData = [this](TGPS*, bool warning, TDateTime time, double lat, double lon, double speed,
                                 double course, double) { print(warning, time, lat, lon, speed, course); };
        gps_->SetActive(true);
        // An open failure shows as the component staying inactive, and its error text becomes the
        // message.
        if (!gps_->Active())
            fail(gps_->OpenErrorText());
    }

    // Builds, for example, "Conexão com o gpsd em localhost:2947: <message>."
    QString addressed(const char* what, const QString& message) const
    {
        return QStringLiteral("Conexão com %1 em %2:%3: %4.")
            .arg(QLatin1String(what), options_.host)
            .arg(options_.port)
            .arg(message);
    }

    // Longitude arrives west positive; the line says east positive.
    void print(bool warning, TDateTime time, double lat, double lon, double speed, double course)
    {
        // No position at all (the receiver's empty reports), as the window drops them.
        if (result_ || (lat == 0 && lon == 0))
            return;
        const double speedKmh = options_.source == TSource::Telnet ? speed * kKmhPerKnot : speed;
        // Longitude is negated, so a west-positive 46.5 prints as -46.500000. "valid" is the
        // inverse of the warning flag.
        std::printf("{\"source\":\"%s\",\"time\":\"%s\",\"lat\":%.6f,\"lon\":%.6f,\"speed_kmh\":%.1f,"
                    "\"course\":%.1f,\"valid\":%s}\n",
            sourceName(options_.source), qPrintable(utcText(time)), lat, -lon, speedKmh, course,
            warning ? "false" : "true");
        // Flushed per line, so a reader on a pipe gets each report as soon as it is printed.
        std::fflush(stdout);
        quiet_.start();
        // printed_ counts only when --count was given. With --count 3, the third report ends the
        // watch with status 0.
        if (options_.count && ++printed_ >= *options_.count)
            finish(0);
    }

    void fail(const QString& message)
    {
        // The first failure wins. Later errors, for example a timeout right after a lost
        // connection, print nothing.
        if (result_)
            return;
        std::fprintf(stderr, "brumex-tool gps watch: %s\n", qPrintable(message));
        finish(1);
    }

    void finish(int status)
    {
        result_ = status;
        // Stopping the timer keeps a late quiet timeout from reporting failure after a successful
        // end.
        quiet_.stop();
        QCoreApplication::exit(status);
    }

    TWatchOptions options_;
    // Only the pointer for the chosen source is filled. The others stay empty.
    std::unique_ptr<TGPS> gps_;
    std::unique_ptr<TNetworkFeed> feed_;
    std::unique_ptr<TGpsdSource> gpsd_;
    QTimer quiet_;
    long printed_ = 0;
    std::optional<int> result_;
};

int gpsCommand(const std::vector<std::string>& args)
{
    // "watch" is the only subcommand. The remaining arguments go to the option parser.
    if (args.empty() || args[0] != "watch")
        throw std::invalid_argument(kUsage);
    const TWatchOptions options = watchOptions({ args.begin() + 1, args.end() });
    // Reports carry the computer's local time; in UTC they are the receiver's.
    setenv("TZ", "UTC", 1);
    // tzset makes the new TZ take effect. This must happen before the watch starts, because
    // reports are converted with the local zone as they arrive.
    tzset();
    TWatch watch(options);
    return watch.Run();
}

// Registers "gps" with its English help text. The Portuguese usage line is what parsing errors
// show.
const ToolCommandRegistrar registrar("gps", gpsCommand,
    "  gps watch (--serial DEVICE [--baud N] | --telnet HOST:PORT | --gpsd [HOST[:PORT]])\n"
    "            [--count N] [--seconds S]\n"
    "      read a receiver through the program's own sources and print every position report as\n"
    "      one JSON object a line (time in UTC, lat north and lon east positive, degrees); end\n"
    "      after N reports, or with status 1 after S seconds (default 10) without one. --baud\n"
    "      defaults to 4800, --gpsd to localhost:2947.");

} // namespace
