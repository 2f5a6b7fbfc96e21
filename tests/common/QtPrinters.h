// Readable failure messages for Qt values in GoogleTest assertions. Every
// test file gets this header (the test main library includes it in each),
// so a failed comparison shows "text", not "2-byte object <31-00>".
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

// The type and the value as text, for a variant that has one.
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    if (!value.isValid()) {
        *os << "QVariant()";
        return;
    }
    *os << "QVariant(" << value.metaType().name() << ", \"" << value.toString().toStdString() << "\")";
}
