/*
 * Keeps an initialisation file as ordered lines, so that a rewrite reproduces comments and unknown
 * lines in place. Parse fills FPreamble and FSections. Lookups fold names with Folded and go
 * through FSectionIndex, and through a section's KeyIndex once it holds more than
 * SMALL_SECTION_KEYS keys. Both indexes hold vector positions, so every change that shifts
 * positions must rebuild them: EraseSection calls IndexSections and DeleteKey calls IndexKeys.
 * Text reassembles the lines and UpdateFile hands them to SaveFileAtomically.
 */
#include "platform/IniFile.h"

#include "platform/Cp1252.h"
#include "platform/GlobeException.h"
#include "platform/SaveFile.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_set>
#include <utility>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; Lines has already split on CR and LF.
std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folding is ASCII only: bytes 0x80 and above must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    a = Trimmed(a);
    b = Trimmed(b);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return AsciiLower(x) == AsciiLower(y);
    });
}

// The form under which names are indexed: equal for names SameName matches.
std::string Folded(std::string_view name)
{
    std::string folded(Trimmed(name));
    std::transform(folded.begin(), folded.end(), folded.begin(), AsciiLower);
    return folded;
}

// Up to this many keys a section is scanned rather than indexed.
constexpr std::size_t SMALL_SECTION_KEYS = 16;

bool BreaksLine(std::string_view s)
{
    // The view is built with an explicit length of 3 so that the zero byte is part of the set; a
    // view of the bare literal would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckName(std::string_view name, std::string_view forbidden, std::string_view what)
{
    // A key that begins with '[' would be read back as a section header, so it is refused. A
    // section name holding ']' would be cut short at that point on reading.
    if (Trimmed(name).empty() || BreaksLine(name) || name.find_first_of(forbidden) != std::string_view::npos
        || (what == "key" && Trimmed(name).front() == '['))
        throw EGlobeException("Invalid " + std::string(what) + " name \"" + std::string(name) + "\"");
}

// Splits on CR LF, LF or a lone CR; a last line without an end counts.
std::vector<std::string_view> Lines(std::string_view text)
{
    // Example: "a\r\nb\rc\n" gives "a", "b", "c". A final line end adds no empty line, but "a\n\n"
    // gives "a" and "".
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // A CR directly followed by LF is one line end, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace

std::optional<std::int32_t> TIniFile::ParseInteger(std::string_view s)
{
    // Example: "-$10" sets negative, switches to base 16 and parses 16, giving -16.
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s.front() == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    // from_chars takes no sign of its own, so a second sign such as "+-5" fails. A uint64 overflow
    // comes back as an error and is rejected too.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    // The empty test catches a lone "-", "+" or "$".
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    // Hexadecimal covers the 32 bits as written ($FFFFFFFF is -1); decimal
    // must fit the signed range.
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
        const auto bits = static_cast<std::uint32_t>(magnitude);
        // A negated hex value wraps modulo 2^32: "-$1" gives 0xFFFFFFFF, which reads as -1.
        return static_cast<std::int32_t>(negative ? 0u - bits : bits);
    }
    // 0x80000000 is let through so "-2147483648" parses; the positive form is rejected by the
    // INT32_MAX test below.
    if (magnitude > 0x80000000ull)
        return std::nullopt;
    const std::int64_t value
        = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

TIniFile::TIniFile(std::string fileName)
    : FFileName(std::move(fileName))
{
    // The 8-bit file name is turned into a Qt path with the same byte mapping used for file
    // contents.
    QFile file(fromCp1252(FFileName));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw EGlobeException("Cannot read " + FFileName);
    const QByteArray bytes = file.readAll();
    // readAll gives no failure of its own, so the device error is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        throw EGlobeException("Cannot read " + FFileName);
    Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

TIniFile TIniFile::Create(std::string fileName)
{
    // Nothing is read from disk, even when the file exists.
    TIniFile ini;
    ini.FFileName = std::move(fileName);
    return ini;
}

TIniFile TIniFile::FromText(std::string_view text)
{
    // FFileName stays empty.
    TIniFile ini;
    ini.Parse(text);
    return ini;
}

void TIniFile::Parse(std::string_view text)
{
    // Editors that save as UTF-8 put a byte-order mark before the first section.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    TSection* current = nullptr;
    for (std::string_view line : Lines(text)) {
        const std::string_view trimmed = Trimmed(line);
        // A header needs '[' first and a ']' anywhere; text after the first ']' is dropped, and
        // "[]" makes a section with an empty name.
        if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos) {
            const std::string_view name = Trimmed(trimmed.substr(1, trimmed.find(']') - 1));
            // A repeated section continues the first one of that name.
            current = Find(name);
            if (!current)
                current = &AddSection(name);
            continue;
        }
        const std::size_t equals = line.find('=');
        // A key line needs a current section and a non-empty key. Before the first section it
        // stays raw in FPreamble, and "=x" is kept as a raw line.
        if (current && equals != std::string_view::npos && !Trimmed(line.substr(0, equals)).empty()) {
            // Duplicate keys are all kept as lines; both lookup paths answer the first.
            AddLine(*current, current->Lines.size(),
                { std::string(Trimmed(line.substr(0, equals))), std::string(Trimmed(line.substr(equals + 1))),
                    {} });
            continue;
        }
        // Raw lines keep their blanks untouched.
        if (current)
            current->Lines.push_back({ {}, {}, std::string(line) });
        else
            FPreamble.emplace_back(line);
    }
}

const TIniFile::TSection* TIniFile::Find(std::string_view section) const
{
    // Repeated sections merge in Parse, and emplace never overwrites, so each folded name maps to
    // one position.
    const auto it = FSectionIndex.find(Folded(section));
    return it == FSectionIndex.end() ? nullptr : &FSections[it->second];
}

TIniFile::TSection* TIniFile::Find(std::string_view section)
{
    // The non-const overload reuses the const lookup.
    return const_cast<TSection*>(std::as_const(*this).Find(section));
}

TIniFile::TSection& TIniFile::AddSection(std::string_view name)
{
    // FSections.size() before emplace_back is the new section's position. Growing the vector moves
    // every section, so pointers taken from Find or AddSection must not be kept across an
    // AddSection.
    FSectionIndex.emplace(Folded(name), FSections.size());
    return FSections.emplace_back(TSection { std::string(Trimmed(name)), {}, {}, 0 });
}

void TIniFile::IndexSections()
{
    // Called after erasures, when every later section has moved down.
    FSectionIndex.clear();
    for (std::size_t i = 0; i < FSections.size(); ++i)
        FSectionIndex.emplace(Folded(FSections[i].Name), i);
}

const TIniFile::TLine* TIniFile::FindKey(const TSection& section, std::string_view key)
{
    // An empty index means the section is at or below SMALL_SECTION_KEYS keys, so the scan below
    // is used.
    if (!section.KeyIndex.empty()) {
        const auto it = section.KeyIndex.find(Folded(key));
        return it == section.KeyIndex.end() ? nullptr : &section.Lines[it->second];
    }
    const auto it = std::find_if(section.Lines.begin(), section.Lines.end(),
        [&](const TLine& l) { return !l.Key.empty() && SameName(l.Key, key); });
    return it == section.Lines.end() ? nullptr : &*it;
}

// Key lines go after every other key line, so no indexed position moves.
void TIniFile::AddLine(TSection& section, std::size_t position, TLine line)
{
    // The folded key is taken before the line is moved into the vector.
    std::string folded = Folded(line.Key);
    section.Lines.insert(section.Lines.begin() + static_cast<std::ptrdiff_t>(position), std::move(line));
    ++section.KeyCount;
    // Here emplace keeps an earlier line's position when the key is already there, so a duplicate
    // keeps answering the first line.
    if (!section.KeyIndex.empty())
        section.KeyIndex.emplace(std::move(folded), position);
    else if (section.KeyCount > SMALL_SECTION_KEYS)
        IndexKeys(section);
}

void TIniFile::IndexKeys(TSection& section)
{
    section.KeyIndex.clear();
    // KeyCount is recounted rather than trusted, since DeleteKey may have removed several lines.
    section.KeyCount = static_cast<std::size_t>(std::count_if(
        section.Lines.begin(), section.Lines.end(), [](const TLine& l) { return !l.Key.empty(); }));
    // A section that falls back to 16 keys or fewer returns to scanning with an empty index.
    if (section.KeyCount <= SMALL_SECTION_KEYS)
        return;
    for (std::size_t i = 0; i < section.Lines.size(); ++i)
        if (!section.Lines[i].Key.empty())
            section.KeyIndex.emplace(Folded(section.Lines[i].Key), i);
}

std::string TIniFile::ReadString(
    std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const TSection* s = Find(section);
    const TLine* line = s ? FindKey(*s, key) : nullptr;
    // The value is the trimmed text Parse stored, or what WriteString stored.
    return std::string(line ? std::string_view(line->Value) : defaultValue);
}

std::int32_t TIniFile::ReadInteger(
    std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    const TSection* s = Find(section);
    const TLine* line = s ? FindKey(*s, key) : nullptr;
    if (!line)
        return defaultValue;
    // A key whose value does not parse gives the default, just as a missing key does.
    return ParseInteger(line->Value).value_or(defaultValue);
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // All checks run before any change, so a throw leaves the file untouched.
    CheckName(section, "]", "section");
    CheckName(key, "=", "key");
    if (BreaksLine(value))
        throw EGlobeException("A value of section \"" + std::string(section) + "\", key \"" + std::string(key)
            + "\" holds a line break or a zero byte");
    TSection* s = Find(section);
    if (!s)
        s = &AddSection(section);
    // Only the first line of a duplicated key is changed. The value is stored as given, but blanks
    // around it are stripped when the text is parsed again.
    if (auto* line = const_cast<TLine*>(FindKey(*s, key))) {
        line->Value = value;
        return;
    }
    // New keys go after the last key, before the blank lines that part sections.
    auto after
        = std::find_if(s->Lines.rbegin(), s->Lines.rend(), [](const TLine& l) { return !l.Key.empty(); });
    // base() points just past the last key line. Example: lines k1, k2, blank give position 2,
    // between k2 and the blank. With no key line at all, rend().base() is begin, so the key goes
    // first.
    AddLine(*s, static_cast<std::size_t>(after.base() - s->Lines.begin()),
        { std::string(Trimmed(key)), std::string(value), {} });
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    // Always decimal, which ParseInteger reads back exactly.
    WriteString(section, key, std::to_string(value));
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> names;
    // Each name is the trimmed spelling of its first header.
    for (const TSection& s : FSections)
        names.push_back(s.Name);
    return names;
}

std::vector<std::string> TIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    std::unordered_set<std::string> seen;
    if (const TSection* s = Find(section))
        for (const TLine& l : s->Lines)
            if (!l.Key.empty() && seen.insert(Folded(l.Key)).second)
                keys.push_back(l.Key);
    return keys;
}

bool TIniFile::SectionExists(std::string_view section) const
{
    return Find(section) != nullptr;
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    const TSection* s = Find(section);
    return s && FindKey(*s, key);
}

void TIniFile::EraseSection(std::string_view section)
{
    // The section's raw lines go with it. Removing a section shifts the later ones, hence the
    // rebuild of the section index.
    std::erase_if(FSections, [&](const TSection& s) { return SameName(s.Name, section); });
    IndexSections();
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    if (TSection* s = Find(section)) {
        // Every line of the key is removed, duplicates included.
        std::erase_if(s->Lines, [&](const TLine& l) { return !l.Key.empty() && SameName(l.Key, key); });
        IndexKeys(*s);
    }
}

void TIniFile::Clear()
{
    // FFileName is kept, so UpdateFile still targets the same file.
    FPreamble.clear();
    FSections.clear();
    FSectionIndex.clear();
}

std::string TIniFile::Text() const
{
    std::string text;
    for (const std::string& raw : FPreamble)
        text += raw + "\r\n";
    for (const TSection& s : FSections) {
        // Headers are rewritten from Name, so blanks and any text after ']' in the original header
        // are lost.
        text += "[" + s.Name + "]\r\n";
        for (const TLine& l : s.Lines)
            text += (l.Key.empty() ? l.Raw : l.Key + "=" + l.Value) + "\r\n";
    }
    return text;
}

void TIniFile::UpdateFile() const
{
    const std::string text = Text();
    // Any EGlobeException from the save propagates unchanged.
    SaveFileAtomically(FFileName, { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() });
}
