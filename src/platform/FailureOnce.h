// A failure that repeats at every event (a full disk, a folder made
// read-only, a table that cannot be written) is told once, until the work
// succeeds again: the events go on arriving while the message is open, and a
// pile of message boxes would bury the first.
#pragma once

#include <QString>
#include <functional>

class TFailureOnce {
public:
    std::function<void(const QString& message)> Show;

    void Failed(const QString& message)
    {
        if (message == m_last)
            return;
        m_last = message;
        if (Show)
            Show(message);
    }
    void Succeeded() { m_last.clear(); }

private:
    QString m_last;
};
