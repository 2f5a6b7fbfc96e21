// Strict reading of the numbers of waypoint, route and chart files: a value
// that is missing where it is required or is not what it should be is
// refused with a message naming the file, the section and the key, so that
// a damaged file never loads as points at 0 degrees or at another place.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

class TIniFile;

// What a key holds, as a message names it ("latitude").
struct TValueMeaning {
    const char* Name;
    // The value is refused beyond these bounds; `Bounds` says them in words.
    std::int32_t Minimum = INT32_MIN;
    std::int32_t Maximum = INT32_MAX;
    const char* Bounds = "";
};

extern const TValueMeaning LATITUDE;
extern const TValueMeaning LONGITUDE;
// A chart's GlobeUnits per image pixel.
extern const TValueMeaning PIXEL_SCALE;

// The integer of the key; a missing key, a value that is not a decimal or
// hexadecimal integer, or one beyond the meaning's bounds raises
// EGlobeException (Windows-1252 text).
std::int32_t RequiredInteger(
    const TIniFile& ini, const std::string& section, const char* key, const TValueMeaning& meaning);
// As RequiredInteger, but a missing key gives `missing`.
std::int32_t OptionalInteger(const TIniFile& ini, const std::string& section, const char* key,
    const TValueMeaning& meaning, std::int32_t missing);

// Raises EGlobeException "Arquivo "<file>": <why>".
[[noreturn]] void RefuseFile(const TIniFile& ini, const QString& why);
// Whether the file holds nothing but blank lines: an empty set saved.
bool IsBlankFile(const TIniFile& ini);
