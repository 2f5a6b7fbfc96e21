// Waiting for a condition instead of sleeping: the event loop runs until the
// condition holds or a generous ceiling passes, so a loaded machine is slow
// but never wrong, and a condition met returns at once.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

inline constexpr int kWaitCeilingMs = 30000;

// Answers whether done() holds; false only once the ceiling has passed.
inline bool WaitFor(const std::function<bool()>& done, int ceilingMs = kWaitCeilingMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ceilingMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for a while. Only for checks that something does NOT
// happen, which no condition can end sooner.
inline void RunEventsFor(int ms)
{
    WaitFor([] { return false; }, ms);
}
