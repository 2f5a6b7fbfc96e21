// A test's own time zone. The zone a test depends on is named in the test,
// never taken from the machine: the zone is set for the scope and the
// previous one (or none) put back afterwards, so no later test inherits it.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Fixed offsets without summer time, in the POSIX form: "<-03>3" is three
// hours behind UTC, as Brazil's east all year since 2019.
inline constexpr const char* kUtcMinus3 = "<-03>3";

class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
        : m_wasSet(qEnvironmentVariableIsSet("TZ"))
        , m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    bool m_wasSet;
    QByteArray m_previous;
};
