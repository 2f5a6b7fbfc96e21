// What the kill tests share: a program run in folders of its own, offscreen,
// and the number of runs, which a script may raise.
#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>
#include <string>

inline QProcessEnvironment IsolatedEnvironment(const QString& folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", folder + "/data");
    env.insert("XDG_CONFIG_HOME", folder + "/config");
    env.insert("XDG_CACHE_HOME", folder + "/cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// The value of the environment variable, or byDefault when it is not a
// positive number.
inline int RunCount(const char* variable, int byDefault)
{
    const int runs = qEnvironmentVariableIntValue(variable);
    return runs > 0 ? runs : byDefault;
}

// The RMC sentences of a log only, so that many fixes a second fit the
// receiver's pace.
inline std::string RmcOnly(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::string log;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("$GPRMC"))
            log += line.toStdString() + "\n";
    return log;
}
