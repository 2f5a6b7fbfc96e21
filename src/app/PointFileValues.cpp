/*
 * Reads integers from ini files strictly: each refusal message starts with the file, section, key
 * and meaning, and is thrown as EGlobeException in Windows-1252. RequiredInteger only checks that
 * the key is present and leaves parsing and bounds to OptionalInteger.
 */
#include "app/PointFileValues.h"

#include "geo/GlobeTypes.h"
#include "platform/Cp1252.h"
#include "platform/GlobeException.h"
#include "platform/IniFile.h"

// The Bounds text follows the range in a refusal message; longitude keeps the full int32 range.
const TValueMeaning LATITUDE = { "latitude", -GU_90_DEGREE, GU_90_DEGREE, " (90 graus sul e norte)" };
const TValueMeaning LONGITUDE = { "longitude" };
// A scale below 1 is refused.
const TValueMeaning PIXEL_SCALE = { "GlobeUnits por pixel", 1, INT32_MAX };

namespace {

QString Place(const TIniFile& ini, const std::string& section, const char* key, const TValueMeaning& meaning)
{
    return QStringLiteral("Arquivo \"%1\", seção [%2], chave %3 (%4): ")
        .arg(
            fromCp1252(ini.FileName()), fromCp1252(section), QLatin1String(key), QLatin1String(meaning.Name));
}

[[noreturn]] void Refuse(const QString& text)
{
    throw EGlobeException(toCp1252(text));
}

} // namespace

std::int32_t OptionalInteger(const TIniFile& ini, const std::string& section, const char* key,
    const TValueMeaning& meaning, std::int32_t missing)
{
    // A missing key returns `missing` unchecked, even if it lies outside the meaning's bounds.
    if (!ini.ValueExists(section, key))
        return missing;
    const std::string text = ini.ReadString(section, key, "");
    const std::optional<std::int32_t> value = TIniFile::ParseInteger(text);
    if (!value)
        Refuse(Place(ini, section, key, meaning)
            + QStringLiteral("\"%1\" não é um número inteiro.").arg(fromCp1252(Excerpt(text))));
    // For LATITUDE, a value one past GU_90_DEGREE is refused, with the range followed by " (90
    // graus sul e norte)".
    if (*value < meaning.Minimum || *value > meaning.Maximum)
        Refuse(Place(ini, section, key, meaning)
            + QStringLiteral("%1 não está entre %2 e %3%4.")
                  .arg(*value)
                  .arg(meaning.Minimum)
                  .arg(meaning.Maximum)
                  .arg(QString::fromUtf8(meaning.Bounds)));
    return *value;
}

std::int32_t RequiredInteger(
    const TIniFile& ini, const std::string& section, const char* key, const TValueMeaning& meaning)
{
    if (!ini.ValueExists(section, key))
        Refuse(QStringLiteral("Arquivo \"%1\", seção [%2]: falta a chave %3 (%4).")
                   .arg(fromCp1252(ini.FileName()), fromCp1252(section), QLatin1String(key),
                       QLatin1String(meaning.Name)));
    // The 0 is never returned, since the key is known to exist.
    return OptionalInteger(ini, section, key, meaning, 0);
}

void RefuseFile(const TIniFile& ini, const QString& why)
{
    Refuse(QStringLiteral("Arquivo \"%1\": %2").arg(fromCp1252(ini.FileName()), why));
}

bool IsBlankFile(const TIniFile& ini)
{
    // Empty text also gives npos, so an empty file counts as blank.
    return ini.Text().find_first_not_of(" \t\r\n") == std::string::npos;
}
