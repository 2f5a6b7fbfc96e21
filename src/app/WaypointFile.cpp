/*
 * Reads and writes waypoint files as initialisation sections, converting each section to a
 * TWaypointRecord and back. Titles pass through the byte scrambling. A scrambled title with a line
 * break, a zero byte or a blank at either end is also stored in hexadecimal under "X", and reading
 * prefers "X" over "S" when it decodes. Icon numbers are shifted by WAYPOINT_ICON_BASE and clamped
 * at both ends of the 32-bit range.
 */
#include "app/WaypointFile.h"

#include "app/PointFileValues.h"
#include "geo/GeoMath.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool BreaksLine(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// An empty value passes; any break byte, or a blank at either end, makes the value unfit for "S"
// as it stands.
bool LineCanHold(std::string_view value)
{
    return std::none_of(value.begin(), value.end(), BreaksLine)
        && (value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back())));
}

// The bytes a line can hold, for readers that do not know the "X" key.
std::string LineSafe(std::string_view value)
{
    // Example: "\ta\nb " loses the line break and both edge blanks, giving "ab"; a value made only
    // of breaks and blanks gives empty.
    std::string safe;
    std::copy_if(value.begin(), value.end(), std::back_inserter(safe), [](char c) { return !BreaksLine(c); });
    const auto first = safe.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return safe.substr(first, safe.find_last_not_of(" \t") - first + 1);
}

const char HEX_DIGITS[] = "0123456789ABCDEF";

std::string ToHex(std::string_view bytes)
{
    std::string hex;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // High nibble first, in uppercase: byte 10 gives "0A".
        hex += HEX_DIGITS[b >> 4];
        hex += HEX_DIGITS[b & 15];
    }
    return hex;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Empty when the text is not an even run of hexadecimal digits.
std::optional<std::string> FromHex(std::string_view hex)
{
    // Empty text is refused too, so a missing "X" (read as empty) falls back to "S".
    if (hex.empty() || hex.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// "P" and the icon index differ by the base; numbers past the ends of the
// 32-bit range stop there (any icon outside the pictures draws none alike).
int IconOfNumber(std::int32_t number)
{
    // Example: a missing "P" reads as 0 and gives icon -1957. Doing the sum in int64 lets
    // INT32_MIN minus the base clamp instead of overflowing.
    return static_cast<int>(std::max<std::int64_t>(std::int64_t { number } - WAYPOINT_ICON_BASE, INT32_MIN));
}

std::int32_t NumberOfIcon(int icon)
{
    // Example: icon 0 is written as 1957.
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(std::int64_t { icon } + WAYPOINT_ICON_BASE, INT32_MAX));
}

} // namespace

std::string ScrambleTitle(std::string_view title)
{
    std::string scrambled(title);
    for (std::size_t i = 0; i < scrambled.size(); ++i) {
        const auto c = static_cast<unsigned>(static_cast<unsigned char>(scrambled[i]));
        // Each byte first loses its 1-based position, then is XORed; & 0xFF wraps the subtraction,
        // so byte 0 at position 1 becomes 255 before the XOR.
        scrambled[i] = static_cast<char>(((c - (i + 1)) ^ TITLE_SCRAMBLE_KEY) & 0xFF);
    }
    return scrambled;
}

std::string UnscrambleTitle(std::string_view scrambled)
{
    std::string title(scrambled);
    for (std::size_t i = 0; i < title.size(); ++i) {
        const auto s = static_cast<unsigned>(static_cast<unsigned char>(title[i]));
        // The exact reverse of ScrambleTitle: XOR first, then add the position back, wrapping mod
        // 256.
        title[i] = static_cast<char>(((s ^ TITLE_SCRAMBLE_KEY) + (i + 1)) & 0xFF);
    }
    return title;
}

std::vector<TWaypointRecord> ReadWaypointFile(const std::string& fileName)
{
    const TIniFile ini(fileName);
    std::vector<TWaypointRecord> waypoints;
    for (const std::string& section : ini.ReadSections()) {
        if (!section.starts_with('Q'))
            continue;
        TWaypointRecord w;
        w.Icon = IconOfNumber(ini.ReadInteger(section, "P", 0));
        const auto whole = FromHex(ini.ReadString(section, "X", ""));
        // "X" wins when it decodes; otherwise "S", or the default, is unscrambled.
        w.Title = UnscrambleTitle(whole ? *whole : ini.ReadString(section, "S", "Novo"));
        // Only the longitude is normalised; the latitude is kept as read.
        w.Long = NormalizeLong(RequiredInteger(ini, section, "G", LONGITUDE));
        w.Lat = RequiredInteger(ini, section, "T", LATITUDE);
        waypoints.push_back(std::move(w));
    }
    // Sections whose names do not start with Q are skipped, and a file with none of them is
    // refused unless it is blank.
    if (waypoints.empty() && !IsBlankFile(ini))
        RefuseFile(ini, QStringLiteral("não é um arquivo de waypoints: não tem nenhuma seção [Q0], [Q1]..."));
    return waypoints;
}

void WriteWaypointFile(const std::string& fileName, const std::vector<TWaypointRecord>& waypoints)
{
    TIniFile ini = TIniFile::Create(fileName);
    for (std::size_t n = 0; n < waypoints.size(); ++n) {
        const TWaypointRecord& w = waypoints[n];
        // Sections are renumbered Q0, Q1... by position in the vector, whatever names the file
        // read earlier had.
        const std::string section = "Q" + std::to_string(n);
        const std::string scrambled = ScrambleTitle(w.Title);
        ini.WriteInteger(section, "T", w.Lat);
        ini.WriteString(section, "S", LineCanHold(scrambled) ? scrambled : LineSafe(scrambled));
        ini.WriteInteger(section, "P", NumberOfIcon(w.Icon));
        ini.WriteInteger(section, "G", w.Long);
        // "X" is written after "G" and only for titles that "S" cannot hold, so every other
        // section keeps exactly the four keys.
        if (!LineCanHold(scrambled))
            ini.WriteString(section, "X", ToHex(scrambled));
    }
    ini.UpdateFile();
}
