/*
 * Lists candidate serial device paths. It takes every entry under serial/by-id first, then
 * ttyUSB*, ttyACM* and ttyS* from the device root, with each group sorted in natural order. ttyS
 * ports are dropped when the kernel's type file reports no UART for them.
 */
#include "gps/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <utility>

namespace {

// ttyUSB2 before ttyUSB10: the trailing numbers compare as numbers.
bool NaturalLess(const QString& a, const QString& b)
{
    const auto split = [](const QString& name) {
        qsizetype digits = name.size();
        while (digits > 0 && name[digits - 1].isDigit())
            --digits;
        return std::pair { name.left(digits), name.mid(digits).toULongLong() };
    };
    // Names compare as (prefix, trailing number) pairs, so ttyUSB2 gives ("ttyUSB", 2) and a name
    // without trailing digits gets 0; equal pairs, as with "ttyS01" and "ttyS1", fall back to
    // plain order so the sort stays strict.
    return split(a) < split(b) || (split(a) == split(b) && a < b);
}

// Device files and symbolic links (even dangling ones: a receiver being
// plugged in), without folders.
QStringList entries(const QString& folder, const QStringList& patterns)
{
    QStringList names = QDir(folder).entryList(
        patterns, QDir::Files | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden, QDir::NoSort);
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

bool HasUart(const QString& sysRoot, const QString& name)
{
    QFile type(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/type"));
    // A port whose type file cannot be read is kept, so it is left out only when the file plainly
    // says 0.
    if (!type.open(QIODevice::ReadOnly))
        return true;
    return type.readAll().trimmed() != "0";
}

} // namespace

QStringList listSerialDevices(const QString& devRoot, const QString& sysRoot)
{
    QStringList devices;
    const QString byId = devRoot + QStringLiteral("/serial/by-id");
    for (const QString& name : entries(byId, {}))
        devices << byId + QLatin1Char('/') + name;
    for (const char* pattern : { "ttyUSB*", "ttyACM*", "ttyS*" })
        for (const QString& name : entries(devRoot, { QLatin1String(pattern) }))
            if (name.startsWith(QLatin1String("ttyS")) ? HasUart(sysRoot, name) : true)
                devices << devRoot + QLatin1Char('/') + name;
    return devices;
}
