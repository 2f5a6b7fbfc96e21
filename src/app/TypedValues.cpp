/*
 * Reads typed coordinates and ports into either a value or a refusal to show. A coordinate is
 * matched against its edit pattern one character at a time. Each '%' letter stands for a numbered
 * part, which is range-checked and added to the total by its globe-unit weight, or for the
 * hemisphere letter, which gives the sign. The total must not pass the axis limit. Refused builds
 * every refusal from the field, the trimmed text, the reason and the valid range. TPortField ties
 * a line edit to TypedPort and keeps the last accepted text, which it restores when an edit is
 * refused.
 */
#include "app/TypedValues.h"

#include "app/Formatting.h"
#include "app/Vars.h"
#include "platform/Cp1252.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <array>
#include <cctype>

namespace {

// A number of a coordinate pattern: its letter, its GlobeUnits and the
// largest value it can hold (none for the degrees: the axis limits them).
struct TCoordPart {
    char Letter;
    int64_t Weight;
    int64_t Max;
    const char* Name;
};

// Looked up by letter through PartOf. Each unit of a part adds Weight globe units to the total,
// and a Max of -1 leaves only the axis limit to check.
constexpr std::array<TCoordPart, 8> COORD_PARTS { {
    { 'D', GU_DEGREE, -1, "graus" },
    { 'M', GU_MINUTE, 59, "minutos" },
    { 'I', 90, 999, "milésimos de minuto" },
    { 'S', GU_SECOND, 59, "segundos" },
    { 'Z', 15, 99, "centésimos de segundo" },
    { 'H', 15, 99, "centésimos de segundo" },
    { 'T', 250, 5, "sextos de segundo" },
    { 'U', 1, 249, "1/1500 de segundo" },
} };

struct TAxis {
    const char* Name; // "longitude"
    const char* Field; // "Longitude"
    char Positive;
    char Negative;
    int32_t Limit;
    const char* LimitText; // "180°"
};

// Limit is the largest absolute total allowed; Positive and Negative are the hemisphere letters
// the axis accepts.
constexpr TAxis LONGITUDE { "longitude", "Longitude", 'E', 'W', GU_180_DEGREE, "180°" };
constexpr TAxis LATITUDE { "latitude", "Latitude", 'N', 'S', GU_90_DEGREE, "90°" };

// Larger numbers are out of every range anyway; this keeps the sum in range.
constexpr int64_t NUMBER_CAP = 1'000'000'000;

// One sentence pattern serves every refusal, so coordinate and port refusals read alike.
QString Refused(const QString& field, const QString& text, const QString& reason, const QString& range)
{
    return QStringLiteral("%1: o valor \"%2\" foi recusado porque %3. Digite %4; nada foi alterado.")
        .arg(field, text, reason, range);
}

const TCoordPart* PartOf(char letter)
{
    const auto found = std::find_if(COORD_PARTS.begin(), COORD_PARTS.end(),
        [letter](const TCoordPart& part) { return part.Letter == letter; });
    return found == COORD_PARTS.end() ? nullptr : &*found;
}

// Reads the coordinate text by its pattern into `value`; the reason of a
// refusal, or empty.
QString ReadCoordinate(std::string_view text, std::string_view pattern, const TAxis& axis, int64_t& value)
{
    const QString incomplete = QStringLiteral("está incompleto");
    const QString notPattern = QStringLiteral("não segue o formato das coordenadas");
    size_t t = 0;
    int64_t total = 0;
    int sign = 1;
    for (size_t f = 0; f < pattern.size(); ++f) {
        // Any character other than '%', and a '%' that ends the pattern, must appear literally in
        // the text at this place.
        if (pattern[f] != '%' || f + 1 == pattern.size()) {
            if (t == text.size())
                return incomplete;
            if (text[t++] != pattern[f])
                return notPattern;
            continue;
        }
        // Pattern letters are case-insensitive, and so is the hemisphere letter typed, so 'w' is
        // read as 'W'.
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(pattern[++f])));
        if (letter == 'E' || letter == 'N') {
            if (t == text.size())
                return incomplete;
            const char typed = static_cast<char>(std::toupper(static_cast<unsigned char>(text[t++])));
            // Either letter of the axis is accepted wherever the pattern has %E or %N, so a
            // latitude pattern holding %E still takes N or S.
            if (typed != axis.Positive && typed != axis.Negative)
                return QStringLiteral("termina em %1, e uma %2 termina em %3 ou %4")
                    .arg(fromCp1252(std::string_view(&text[t - 1], 1)), QLatin1String(axis.Name),
                        QChar(axis.Positive), QChar(axis.Negative));
            sign = typed == axis.Positive ? 1 : -1;
            continue;
        }
        const TCoordPart* part = PartOf(letter);
        if (!part) // a character the pattern shows as it is
            return t < text.size() && text[t++] == pattern[f] ? QString() : notPattern;
        const size_t start = t;
        int64_t number = 0;
        // Digits are taken greedily up to the first non-digit. Clamping at NUMBER_CAP keeps number
        // * 10, and the later product with Weight, inside int64; any clamped number is already out
        // of range.
        while (t < text.size() && std::isdigit(static_cast<unsigned char>(text[t])))
            number = std::min(number * 10 + (text[t++] - '0'), NUMBER_CAP);
        if (t == start)
            return incomplete;
        // Example: minutes of 60 exceed Max 59 and are refused as "minutos"; degrees have Max -1
        // and are bounded only by the axis limit below.
        if (part->Max >= 0 && number > part->Max)
            return QStringLiteral("tem %1 %2; o máximo é %3")
                .arg(number)
                .arg(QString::fromUtf8(part->Name))
                .arg(part->Max);
        total += number * part->Weight;
    }
    // Text left over after the pattern ends, such as an extra digit, is refused as not following
    // the format.
    if (t != text.size())
        return notPattern;
    // The limit itself is accepted. Because the sign is applied only after this check, both -Limit
    // and +Limit pass.
    if (total > axis.Limit)
        return QStringLiteral("passa de %1").arg(QString::fromUtf8(axis.LimitText));
    // Example: "12°30'W" read by a pattern with %D, %M and %E gives -(12·GU_DEGREE +
    // 30·GU_MINUTE). When the pattern has no hemisphere letter, the sign stays positive.
    value = sign * total;
    return {};
}

TTyped<int32_t> TypedCoordinate(
    const TAxis& axis, const QString& field, const QString& text, std::string_view pattern)
{
    const QString typed = text.trimmed();
    int64_t value = 0;
    // Converted to Windows-1252 because the patterns are held in that encoding, so the degree sign
    // and other non-ASCII characters compare byte for byte.
    const QString reason = ReadCoordinate(toCp1252(typed), pattern, axis, value);
    if (reason.isEmpty())
        return { static_cast<int32_t>(value), {} };
    // The range is shown in the same pattern the user types, from the negative to the positive
    // axis limit.
    const QString range = QStringLiteral("um valor de %1 a %2")
                              .arg(fromCp1252(FormatCoord(-axis.Limit, pattern)),
                                  fromCp1252(FormatCoord(axis.Limit, pattern)));
    return { std::nullopt, Refused(field, typed, reason, range) };
}

} // namespace

TTyped<int32_t> TypedLongitude(const QString& field, const QString& text, std::string_view pattern)
{
    return TypedCoordinate(LONGITUDE, field, text, pattern);
}

TTyped<int32_t> TypedLatitude(const QString& field, const QString& text, std::string_view pattern)
{
    return TypedCoordinate(LATITUDE, field, text, pattern);
}

TTyped<TGeoPoint> TypedPoint(const QString& place, const QString& lonText, const QString& latText)
{
    // Each field name is "Longitude " or "Latitude " plus the place. The first refusal is
    // returned, so a bad latitude is reported only once the longitude is accepted.
    const TTyped<int32_t> longitude
        = TypedLongitude(QLatin1String(LONGITUDE.Field) + QLatin1Char(' ') + place, lonText, Vars.LonPattern);
    if (!longitude.Accepted())
        return { std::nullopt, longitude.Refusal };
    const TTyped<int32_t> lat
        = TypedLatitude(QLatin1String(LATITUDE.Field) + QLatin1Char(' ') + place, latText, Vars.LatPattern);
    if (!lat.Accepted())
        return { std::nullopt, lat.Refusal };
    return { TGeoPoint { *longitude.Value, *lat.Value, 0 }, {} };
}

TTyped<quint16> TypedPort(const QString& field, const QString& text)
{
    const QString typed = text.trimmed();
    // Empty text, or any non-digit including a sign, makes the text not a number.
    bool number = !typed.isEmpty();
    for (const QChar c : typed)
        number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Only the first nine digits are parsed, which always fits in qint64; longer all-digit text is
    // refused as above 65535 without being parsed whole.
    const qint64 port = number ? typed.left(9).toLongLong() : 0;
    QString reason;
    if (!number)
        reason = QStringLiteral("não é um número");
    else if (port < 1)
        reason = QStringLiteral("é menor que 1");
    else if (port > 65535 || typed.size() > 9)
        reason = QStringLiteral("passa de 65535");
    else
        return { static_cast<quint16>(port), {} };
    return { std::nullopt, Refused(field, typed, reason, QStringLiteral("um número de 1 a 65535")) };
}

void ShowRefusal(QWidget* parent, const QString& refusal)
{
    QMessageBox::warning(parent, QStringLiteral("Valor recusado"), refusal, QMessageBox::Ok);
}

// m_accepted starts as whatever text the edit holds, so the first refused edit restores that text.
TPortField::TPortField(QLineEdit& edit, const QString& field)
    : QObject(&edit)
    , m_edit(edit)
    , m_field(field)
    , m_accepted(edit.text())
{
    // Any digits while typing: the range is checked when the edit is done,
    // where a refusal can say why.
    edit.setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), &edit));
    // A port the program puts into the field is its port at once; one the
    // user types (the field is then modified) once the edit is done.
    connect(&edit, &QLineEdit::textChanged, this, [this] {
        // isModified is false when the text came from setText, including the restore in Finished.
        // Only such program-set text that holds a valid port becomes the fallback.
        if (!m_edit.isModified() && Port())
            m_accepted = m_edit.text();
    });
    connect(&edit, &QLineEdit::editingFinished, this, &TPortField::Finished);
}

TTyped<quint16> TPortField::Typed() const
{
    return TypedPort(m_field, m_edit.text());
}

// m_refusing makes a call that comes in while the refusal box is open return at once, so one
// refused edit shows one box.
void TPortField::Finished()
{
    const TTyped<quint16> port = Typed();
    if (port.Accepted())
        m_accepted = m_edit.text();
    if (port.Accepted() || m_refusing)
        return;
    // The field holds its last port again before the box takes the focus,
    // so the focus leaving it finishes nothing a second time.
    m_refusing = true;
    // setText clears the modified flag, so the textChanged handler treats this as program text and
    // reassigns m_accepted to the same value.
    m_edit.setText(m_accepted);
    ShowRefusal(m_edit.window(), port.Refusal);
    m_refusing = false;
}
