/*
 * Finds the attribute column that holds object titles, either by guessing from the column names or
 * by reading a user's number or name. Names are decoded from Windows-1252 before they are
 * compared.
 */
#include "formats/TitleColumns.h"

#include "platform/Cp1252.h"

#include <QString>

#include <charconv>

int TitleLikeColumn(const std::vector<std::string>& names)
{
    // Only the first "nm_" column is remembered, and an exact "name" or "nome" found later still
    // wins over it.
    int prefixed = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const QString name = fromCp1252(names[i]).toLower();
        if (name == QLatin1String("name") || name == QLatin1String("nome"))
            return static_cast<int>(i);
        if (prefixed < 0 && name.startsWith(QLatin1String("nm_")))
            prefixed = static_cast<int>(i);
    }
    return prefixed;
}

int TitleColumnNamed(const std::vector<std::string>& names, const std::string& text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Text that parses wholly as an integer is always taken as a column number, so a column
    // literally named "3" can only be chosen as number 3.
    if (error == std::errc() && end == text.data() + text.size())
        return number >= -1 && number < static_cast<int>(names.size()) ? number : -2;
    for (size_t i = 0; i < names.size(); ++i)
        if (fromCp1252(names[i]).compare(fromCp1252(text), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -2;
}
