// A private gpsd for tests: gpsfake (from gpsd-clients) starts its own gpsd on
// a free port and plays an NMEA log to it through a pseudo-terminal. It needs
// no root and touches no system gpsd. gpsfake waits for the first client
// before playing, so the client sees the log from its start.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// Tests of a real gpsd are skipped, with a reason, on a machine without it.
#define SKIP_WITHOUT_GPSFAKE()                                                                               \
    if (!TGpsFake::Installed())                                                                              \
    GTEST_SKIP() << "gpsfake is not installed (scripts/setup.sh installs gpsd-clients)"

class TGpsFake {
public:
    ~TGpsFake() { Stop(); }

    static bool Installed() { return !QStandardPaths::findExecutable(QStringLiteral("gpsfake")).isEmpty(); }

    static quint16 FreePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    // Plays the log once, one sentence every cycle seconds.
    bool Start(const QString& log, quint16 port, double cycle = 0.05)
    {
        Stop();
        // Its chatter (no system bus, and a traceback when stopped early) is no news.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("gpsfake"),
            { QStringLiteral("-1"), QStringLiteral("-q"), QStringLiteral("-P"), QString::number(port),
                QStringLiteral("-c"), QString::number(cycle), log });
        return m_process.waitForStarted(10000);
    }

    // gpsfake takes its gpsd with it on SIGTERM.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // After its log gpsfake may spin with its gpsd already gone, deaf to SIGTERM.
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }

    // Waits until its gpsd takes connections. A connection that asks for
    // nothing does not start the log.
    static bool WaitListening(quint16 port, int timeoutMs = 20000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(500))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    bool Running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};
