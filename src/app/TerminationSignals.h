// The system's requests to end the program (SIGTERM at logout or shutdown,
// SIGHUP when the terminal goes, SIGINT from Ctrl+C) as a Qt signal in the
// event loop. A signal handler may do almost nothing safely: it only writes
// the signal's number to a socket pair, which a socket notifier reads.
#pragma once

#include <QObject>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // One at a time: it takes the three signals until it goes.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

signals:
    void Received(int signal);

private:
    void ReadSignal();

    QSocketNotifier* m_notifier = nullptr;
};
