// Values the user types into fields (coordinates, network ports), read and
// checked in one place before anything uses them. An impossible value is
// refused with a message that names the field, the reason and the range;
// it is never wrapped or clamped into another value, and the caller changes
// nothing.
#pragma once

#include "geo/GlobeTypes.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

class QLineEdit;
class QWidget;

// What reading a typed value gave: the value, or the refusal to show.
template <typename T> struct TTyped {
    std::optional<T> Value;
    QString Refusal;
    bool Accepted() const { return Value.has_value(); }
};

// `field` names the field as the message shows it ("Longitude do centroide").
// The text is read by the coordinate pattern that shows it (Formatting.h):
// every part within its range (minutes below 60 ...), the hemisphere letter
// E or W (N or S), at most 180 (90) degrees.
TTyped<int32_t> TypedLongitude(const QString& field, const QString& text, std::string_view pattern);
TTyped<int32_t> TypedLatitude(const QString& field, const QString& text, std::string_view pattern);
// Both coordinates of a place ("do centroide"), by the current edit patterns;
// the longitude is checked first.
TTyped<TGeoPoint> TypedPoint(const QString& place, const QString& lonText, const QString& latText);
// A network port, 1 to 65535.
TTyped<quint16> TypedPort(const QString& field, const QString& text);

// The refusal in a message box over `parent`, caption "Valor recusado".
void ShowRefusal(QWidget* parent, const QString& refusal);

// A port field: digits only while typing; a finished edit (Enter or leaving
// the field) outside 1..65535 is refused and the field goes back to the last
// port it held. The field is its parent.
class TPortField : public QObject {
    Q_OBJECT
public:
    TPortField(QLineEdit& edit, const QString& field);
    // The port the field holds, or why what is typed is none.
    TTyped<quint16> Typed() const;
    std::optional<quint16> Port() const { return Typed().Value; }

private:
    void Finished();

    QLineEdit& m_edit;
    QString m_field;
    QString m_accepted;
    bool m_refusing = false;
};
