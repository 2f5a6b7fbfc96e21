// Positions from gpsd, the daemon through which Linux programs share one
// receiver. The source connects to gpsd over TCP, asks for its JSON reports
// and hands every fix of a TPV report to the same position report the serial
// receiver and the network feed raise. It follows the daemon: which receivers
// it has, whether they have a fix, and, when gpsd goes away (restarted,
// upgraded), it connects again by itself.
#pragma once

#include "gps/NetworkFeed.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <set>
#include <vector>

// gpsd's JSON lines, without the socket. Every line is bounded before it is
// parsed, so a broken or hostile peer costs at most kMaxLine bytes and a
// parse of kMaxDepth levels.
class TGpsdLines {
public:
    // gpsd's longest reports (SKY with every satellite) take a few kB.
    static constexpr qsizetype kMaxLine = 64 * 1024;
    // gpsd nests three levels (SKY, satellites, satellite).
    static constexpr int kMaxDepth = 8;

    // The JSON objects of the lines the bytes complete, in order; lines that
    // are too long, too deep or no JSON object are dropped and counted.
    std::vector<QJsonObject> Receive(QByteArrayView bytes);
    void Reset() { *this = TGpsdLines(); }
    int Dropped() const { return dropped_; }
    // Bytes held of the line not yet complete.
    qsizetype Pending() const { return line_.size(); }

private:
    void completeLine(std::vector<QJsonObject>& reports);

    QByteArray line_;
    // The current line went past kMaxLine: the rest of it goes.
    bool skipping_ = false;
    int dropped_ = 0;
};

// Whether a JSON text nests at most maxDepth arrays and objects (brackets
// inside strings do not count).
bool jsonDepthWithin(QByteArrayView text, int maxDepth);

class TGpsdSource : public QObject {
public:
    static constexpr quint16 kDefaultPort = 2947;
    static constexpr int kConnectTimeoutMs = 10000;
    // A gpsd that went away is looked for again this often.
    static constexpr int kReconnectMs = 1000;
    static constexpr qint64 kReadChunk = 16 * 1024;
    // At most this many receivers are followed; gpsd rarely has more than one.
    static constexpr std::size_t kMaxDevices = 64;

    enum class TState { Closed, Connecting, Waiting, NoDevice, NoFix, Fix2D, Fix3D, Reconnecting };

    // Sender is whoever the source reports for (the main window).
    explicit TGpsdSource(QObject* sender, QObject* parent = nullptr);
    ~TGpsdSource() override;

    QString Host = QStringLiteral("localhost");
    quint16 Port = kDefaultPort;

    // Starts connecting; a first connect that fails ends in OnError.
    // Once connected, a lost connection is OnLost and then retried until
    // Disconnect.
    void Connect();
    // Closes at once; no event follows.
    void Disconnect();
    // Asked to connect and not disconnected (connected, connecting or retrying).
    bool Active() const { return state_ != TState::Closed; }
    bool Connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    TState State() const { return state_; }
    // The lines dropped since the connection began.
    int DroppedLines() const { return lines_.Dropped(); }
    // Bytes as gpsd sends them: the reports of the lines they complete are
    // taken in order. The connection hands every read here.
    void Receive(QByteArrayView bytes);

    // One fix: latitude north positive, longitude west positive (as the
    // receiver's report), speed in km/h, course in degrees.
    TPositionReport OnReport;
    std::function<void(const QString& message)> OnError;
    std::function<void(const QString& reason)> OnLost;
    std::function<void()> OnStateChanged;

private:
    void open();
    void connected();
    void failed(const QString& reason);
    void readAvailable();
    void handle(const QJsonObject& report);
    void takeDevices(const QJsonObject& report);
    void takeDevice(const QJsonObject& report);
    void takeFix(const QJsonObject& report);
    void setState(TState state);

    QObject* sender_;
    QTcpSocket socket_;
    QTimer connectTimer_;
    QTimer retryTimer_;
    TGpsdLines lines_;
    TState state_ = TState::Closed;
    // Connected at least once since Connect: losses are retried from then on.
    bool everConnected_ = false;
    bool failing_ = false;
    // Counts the disconnections, so that a handler that disconnects stops
    // the reports still queued.
    int closings_ = 0;
    std::set<QString> devices_;
};
