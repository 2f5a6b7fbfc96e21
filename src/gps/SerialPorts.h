// The serial devices a user can pick a receiver from, as they are now.
#pragma once

#include <QString>
#include <QStringList>

// Stable names under DEVROOT/serial/by-id first (they survive replugging into
// another socket), then the DEVROOT/ttyUSB*, ttyACM* and ttyS* that exist, in
// natural order. A ttyS* whose SYSROOT/class/tty/NAME/type says 0 has no UART
// behind it and is left out. The roots are "/dev" and "/sys" but for tests.
QStringList listSerialDevices(
    const QString& devRoot = QStringLiteral("/dev"), const QString& sysRoot = QStringLiteral("/sys"));
