/*
 * Builds, writes and reads a tree of ordered entries (attributes, child elements and lines of
 * text) in a small tag syntax. Each element owns its children through the entries of its list, and
 * the document owns the root. Parse walks the text once, keeping a heap stack of open elements,
 * and attaches each start tag's element to the innermost one. WriteEntries walks the tree
 * recursively and writes one CRLF line per tag or text entry, indenting one space per level. The
 * typed attribute setters turn values into text, and the typed getters turn it back, raising
 * EGlobeException on bad numbers.
 */
#include "geo/GXml.h"

#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "platform/GlobeException.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// An element with no entries at all also counts, so it is written as "<Name />".
bool HasOnlyAttributes(const TGXML_Element& e)
{
    for (const auto& entry : e.Entries())
        if (entry.kind != TGXML_Element::EntryKind::Attribute)
            return false;
    return true;
}

// Writes e's element and text entries; e's own attributes are written by its parent inside e's
// start tag, so those of the root never appear. Text lines are not indented.
void WriteEntries(const TGXML_Element& e, int level, std::string& out)
{
    for (const auto& entry : e.Entries()) {
        if (entry.kind == TGXML_Element::EntryKind::Text) {
            out += entry.name + "\r\n";
            continue;
        }
        if (entry.kind != TGXML_Element::EntryKind::Element)
            continue;
        const TGXML_Element& child = *entry.element;
        // The leading space separates the name from the first attribute, and the trim removes it
        // when there are none: "Projection " becomes "<Projection>", while a child with one
        // attribute becomes `<ProjectionModel Class="TSphericalPrj" />`.
        std::string attributes = " ";
        for (const auto& a : child.Entries())
            if (a.kind == TGXML_Element::EntryKind::Attribute)
                attributes += a.name + "=\"" + a.value + "\" ";
        const bool selfClosing = HasOnlyAttributes(child);
        if (selfClosing)
            attributes += "/";
        const std::string indent(static_cast<size_t>(level), ' ');
        out += indent + "<" + std::string(TrimSpaces(entry.name + attributes)) + ">\r\n";
        if (selfClosing)
            continue;
        WriteEntries(child, level + 1, out);
        out += indent + "</" + entry.name + ">\r\n";
    }
}

// Adds every name="value" pair of a start tag's text.
void ParseAttributes(std::string_view tag, TGXML_Element& e)
{
    // Each pass takes the text before `="` as the name, which AddAttribute trims, so the
    // separating space goes. The value is the text up to the next quote. For `A="1" B="2" /` it
    // gives A=1, then B=2, and the trailing "/" has no `="`, so it ends there. An unclosed quote
    // makes the rest of the tag the value.
    while (true) {
        const size_t eq = tag.find("=\"");
        if (eq == std::string_view::npos)
            return;
        const std::string_view name = tag.substr(0, eq);
        tag.remove_prefix(eq + 2);
        const size_t quote = tag.find('"');
        e.AddAttribute(name, tag.substr(0, quote));
        if (quote == std::string_view::npos)
            return;
        tag.remove_prefix(quote + 1);
    }
}

} // namespace

// Each child pointer is moved onto a heap list before its element dies, so by the time an element
// is destroyed its own entries are already empty. Freeing a deep chain therefore never nests
// destructor calls.
TGXML_Element::~TGXML_Element()
{
    std::vector<std::unique_ptr<TGXML_Element>> pending;
    for (auto& entry : m_entries)
        if (entry.element)
            pending.push_back(std::move(entry.element));
    while (!pending.empty()) {
        std::unique_ptr<TGXML_Element> e = std::move(pending.back());
        pending.pop_back();
        for (auto& entry : e->m_entries)
            if (entry.element)
                pending.push_back(std::move(entry.element));
    }
}

void TGXML_Element::AddAttribute(std::string_view name, std::string_view value)
{
    m_entries.push_back(
        { EntryKind::Attribute, std::string(TrimSpaces(name)), std::string(TrimSpaces(value)), nullptr });
}

void TGXML_Element::AddBool(std::string_view name, bool b)
{
    AddAttribute(name, b ? "T" : "F");
}

void TGXML_Element::AddInteger(std::string_view name, int64_t n)
{
    AddAttribute(name, std::to_string(n));
}

void TGXML_Element::AddFloat(std::string_view name, long double x)
{
    AddAttribute(name, GXmlFloatText(x));
}

// A null child is replaced by a fresh empty element. The returned pointer stays valid when the
// entry vector grows, because only the owning pointer moves.
TGXML_Element* TGXML_Element::AddElement(std::string_view name, std::unique_ptr<TGXML_Element> child)
{
    if (!child)
        child = std::make_unique<TGXML_Element>();
    TGXML_Element* raw = child.get();
    m_entries.push_back({ EntryKind::Element, std::string(TrimSpaces(name)), {}, std::move(child) });
    return raw;
}

void TGXML_Element::AddText(std::string_view text)
{
    m_entries.push_back({ EntryKind::Text, std::string(text), {}, nullptr });
}

TGXML_Element* TGXML_Element::InsertElement(
    std::size_t position, std::string_view name, std::unique_ptr<TGXML_Element> child)
{
    if (!child)
        child = std::make_unique<TGXML_Element>();
    TGXML_Element* raw = child.get();
    // The position is clamped, so any position past the end appends.
    const auto at = m_entries.begin() + static_cast<std::ptrdiff_t>(std::min(position, m_entries.size()));
    m_entries.insert(at, { EntryKind::Element, std::string(TrimSpaces(name)), {}, std::move(child) });
    return raw;
}

void TGXML_Element::RemoveEntry(std::size_t position)
{
    if (position < m_entries.size())
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(position));
}

// Recurses once per level of nesting; parsed documents are held to GXML_MAX_DEPTH levels.
std::unique_ptr<TGXML_Element> TGXML_Element::Clone() const
{
    auto copy = std::make_unique<TGXML_Element>();
    for (const Entry& entry : m_entries)
        copy->m_entries.push_back(
            { entry.kind, entry.name, entry.value, entry.element ? entry.element->Clone() : nullptr });
    return copy;
}

// n counts down only on matching names: with n = 1 the first match takes it to 0 and the second
// match is returned. A negative n never matches.
TGXML_Element* TGXML_Element::ChildElement(std::string_view name, int n) const
{
    for (const auto& entry : m_entries)
        if (entry.kind == EntryKind::Element && entry.name == name && n-- == 0)
            return entry.element.get();
    return nullptr;
}

// Matching ignores case through SameText; with duplicate names the first one wins.
const TGXML_Element::Entry* TGXML_Element::FindAttribute(std::string_view name) const
{
    for (const auto& entry : m_entries)
        if (entry.kind == EntryKind::Attribute && SameText(entry.name, name))
            return &entry;
    return nullptr;
}

std::string TGXML_Element::StringAttr(std::string_view name, std::string_view def) const
{
    const Entry* a = FindAttribute(name);
    return a ? a->value : std::string(def);
}

// The default goes through the same text path, so an absent attribute parses back to def. The
// leading '+' is stripped because from_chars rejects it. The whole trimmed text must be consumed,
// so "12abc", a present but empty value, or an overflow all throw.
int64_t TGXML_Element::IntegerAttr(std::string_view name, int64_t def) const
{
    const std::string text = StringAttr(name, std::to_string(def));
    std::string_view t = TrimSpaces(text);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || end != t.data() + t.size())
        throw EGlobeException(
            "'" + Excerpt(text) + "' is not a valid integer value (attribute " + Excerpt(name) + ")");
    return value;
}

// Out of range gives the default and does not clamp: with [0, 4], a stored 7 returns def.
int64_t TGXML_Element::IntegerAttr(std::string_view name, int64_t def, int64_t min, int64_t max) const
{
    const int64_t value = IntegerAttr(name, def);
    return value >= min && value <= max ? value : def;
}

// An absent or empty attribute gives def. A parse failure and a value that is infinite as a double
// (such as 1e400) both end at the single throw below.
long double TGXML_Element::FloatAttr(std::string_view name, long double def) const
{
    const std::string text = StringAttr(name);
    if (text.empty())
        return def;
    try {
        const long double value = StrToExtended(text);
        // Documents hold doubles: a value beyond them could not be saved again.
        if (std::isfinite(static_cast<double>(value)))
            return value;
    } catch (const EGlobeException&) {
    }
    throw EGlobeException(
        "'" + Excerpt(text) + "' is not a valid floating point value (attribute " + Excerpt(name) + ")");
}

// The comparison is exact and case-sensitive, so "t" or "true" give the default.
bool TGXML_Element::BoolAttr(std::string_view name, bool def) const
{
    const std::string text = StringAttr(name);
    if (text == "T")
        return true;
    if (text == "F")
        return false;
    return def;
}

TGXML_Document::TGXML_Document()
    : m_root(std::make_unique<TGXML_Element>())
{
}

// The root is reset first, so a file that cannot be opened leaves an empty root. Parse may still
// throw on nesting that is too deep.
bool TGXML_Document::LoadFromFile(const std::string& fileName)
{
    m_root = std::make_unique<TGXML_Element>();
    QFile file(fromCp1252(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::string joined(static_cast<size_t>(bytes.size()), '\0');
    // Drops every CR and LF, so lines join with nothing between them. Attributes split over lines
    // still parse, because names end at `="` and values at quotes.
    joined.erase(std::remove_copy_if(bytes.begin(), bytes.end(), joined.begin(),
                     [](char c) { return c == '\r' || c == '\n'; }),
        joined.end());
    Parse(joined);
    return true;
}

void TGXML_Document::SaveToFile(const std::string& fileName) const
{
    const std::string text = AsText();
    SaveFileAtomically(fileName, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string TGXML_Document::AsText() const
{
    std::string out;
    WriteEntries(*m_root, 0, out);
    return out;
}

// pos moves forward on every pass, since each step starts past the previous '<' or '>'. That is
// what guarantees the loop ends on any input.
void TGXML_Document::Parse(std::string_view text)
{
    m_root = std::make_unique<TGXML_Element>();
    // Open elements, innermost last; kept on the heap so deep nesting cannot
    // exhaust the call stack.
    std::vector<TGXML_Element*> open { m_root.get() };
    size_t pos = 0;
    while (pos < text.size()) {
        // With no '<' left, the rest of the text is trailing content.
        const size_t lt = std::min(text.find('<', pos), text.size());
        const std::string_view content = TrimSpaces(text.substr(pos, lt - pos));
        if (!content.empty())
            open.back()->AddText(content);
        pos = lt + 1;
        // A '<' as the last character ends parsing without a tag.
        if (pos >= text.size())
            break;
        const size_t nameEnd = std::min(text.find_first_of(" >", pos), text.size());
        const std::string_view name = text.substr(pos, nameEnd - pos);
        if (name.empty() || name.front() == '/') {
            // End tags close the innermost element whatever name they carry;
            // a stray one at the top level is skipped.
            pos = nameEnd + 1;
            if (open.size() > 1)
                open.pop_back();
            continue;
        }
        // Attributes are parsed before the element is attached, so the child arrives complete. A
        // start tag whose text ends in '/' is self-closing and is not opened.
        const size_t gt = std::min(text.find('>', nameEnd), text.size());
        const std::string_view tag
            = nameEnd < gt ? TrimSpaces(text.substr(nameEnd, gt - nameEnd)) : std::string_view {};
        auto child = std::make_unique<TGXML_Element>();
        ParseAttributes(tag, *child);
        TGXML_Element* raw = open.back()->AddElement(name, std::move(child));
        if (tag.empty() || tag.back() != '/') {
            // open includes the root, so this refuses a push once GXML_MAX_DEPTH elements are
            // already open. The partly built tree is dropped with the fresh root.
            if (open.size() > GXML_MAX_DEPTH) {
                m_root = std::make_unique<TGXML_Element>();
                throw EGlobeException(
                    "The document nests elements deeper than " + std::to_string(GXML_MAX_DEPTH) + " levels");
            }
            open.push_back(raw);
        }
        pos = gt + 1;
    }
}

// Rounds through double to 15 significant digits in general form; the 64-byte buffer is ample, so
// "0" is only a fallback.
std::string GXmlFloatText(long double x)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(
        buffer, buffer + sizeof buffer, static_cast<double>(x), std::chars_format::general, 15);
    if (ec != std::errc())
        return "0";
    std::string text(buffer, end);
    // "7.6750310411e-07" is written the platform's way, "7.6750310411E-7".
    const size_t e = text.find('e');
    if (e != std::string::npos) {
        std::string exponent = text.substr(e + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.erase(0, 1);
        // Leading exponent zeros go but one digit stays: "1e+20" becomes "1E20".
        while (exponent.size() > 1 && exponent.front() == '0')
            exponent.erase(0, 1);
        text = text.substr(0, e) + "E" + (negative ? "-" : "") + exponent;
    }
    return text;
}
