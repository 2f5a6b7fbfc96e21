/*
 * Reads a MIF table and its optional MID companion. Both files are memory-mapped, a TMIFParser
 * indexes each object's MIF and MID positions, and LoadObject asks the parser for one object again
 * to build a TGeoDataObject. The pen, brush and fonts are working state shared across objects:
 * ApplyStyle changes only the parts an object's style gives, and the presenter finders reuse a
 * presenter with equal attributes or add one. The metadata file keeps the header values, the title
 * column and the index, so a later opening does not parse the MIF file again.
 */
#include "formats/GlobeMIFReader.h"

#include "formats/GlobeLYRReader.h"
#include "formats/MemoryMapStream.h"
#include "formats/MetaDataFile.h"
#include "formats/RecordIndex.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeStream.h"
#include "geo/GlobeUnits.h"
#include "platform/BoundedReader.h"
#include "platform/Cp1252.h"
#include "view/GlobePresenterStore.h"
#include "view/LayeredGlobe.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>

using enum TGlobeObjectState;

namespace {

// MIF and MID position of one index entry.
constexpr size_t INDEX_ENTRY_SIZE = 8;
// The size in pixels of the circle presenters made for points and text.
constexpr int32_t POINT_SIZE = 6;

TGeoPoint GeoPointOf(const TMIFPoint& point)
{
    // DegreesToGeoPoint takes longitude first, then latitude.
    return DegreesToGeoPoint(point.Long, point.Lat);
}

void FillChains(TGeoDataObject& object, const std::vector<std::vector<TMIFPoint>>& chains)
{
    // Each parsed chain fills the object's chain with the same number, with its point count set
    // before its points.
    for (size_t k = 0; k < chains.size(); ++k) {
        TPointStore& chain = object.Chains.Chain(static_cast<int>(k));
        chain.SetCount(static_cast<int>(chains[k].size()));
        for (size_t j = 0; j < chains[k].size(); ++j)
            chain.SetPoint(static_cast<int>(j), GeoPointOf(chains[k][j]));
    }
}

// Used only when the MID record gives no title. Points and text get an empty default.
std::string DefaultTitle(TMIFObjectKind kind)
{
    switch (kind) {
    case TMIFObjectKind::Region:
        return "New Polygon";
    case TMIFObjectKind::Line:
    case TMIFObjectKind::Pline:
        return "New Polyline";
    default:
        return {};
    }
}

} // namespace

void RegisterMIFReader()
{
    RegisterFileReader<TGlobeMIFReader>("TGlobeMIFReader");
}

TGlobeMIFReader::TGlobeMIFReader(TLayeredGlobe& globe)
    : TColumnTitledReader(globe, 0)
{
    // Registering here lets a reader built directly be found by name without the start-up call.
    RegisterMIFReader();
}

TGlobeMIFReader::~TGlobeMIFReader()
{
    // The qualified call closes an open source while this object's members still exist.
    if (Active())
        TGlobeMIFReader::SetActive(false);
}

TTitleColumns TGlobeMIFReader::TitleColumns(int records)
{
    TTitleColumns columns;
    // Only the part of each column name before '=' is shown. Example: "Pop=Integer" gives "Pop",
    // and a name without '=' stays whole.
    for (const std::string& column : MIDColumnNames)
        columns.Names.push_back(column.substr(0, column.find('=')));
    // Without a MID file only the names are returned, with no sample values.
    if (!m_midMap)
        return columns;
    TGlobeTextReader mid(m_midMap->Bytes(), FileName());
    for (int n = 0; n < records && !mid.EndOfData(); ++n) {
        std::vector<std::string> values = SplitMIDRecord(mid.ReadLine(), MIDDelimiter);
        // Each sample row is padded or cut to the number of columns, so a short or long MID line
        // still lines up.
        values.resize(columns.Names.size());
        columns.Samples.push_back(std::move(values));
    }
    return columns;
}

// --- Opening and closing ----------------------------------------------------------------

bool TGlobeMIFReader::Open()
{
    const std::string& name = FileName();
    if (name.empty() || !QFileInfo(fromCp1252(name)).isFile())
        return false;
    // The working style and column names are reset, so nothing from an earlier opening affects how
    // this file is styled.
    ResetWorkingStyle();
    MIDColumnNames.clear();
    Name = toCp1252(QFileInfo(fromCp1252(name)).fileName());
    try {
        m_mifMap = std::make_unique<TMemoryMapStream>(name);
        std::unique_ptr<TGlobeTextReader> mid;
        // The MID file is optional. Without it, objects have no MID record and take default
        // titles.
        if (const std::string midName = CompanionFile(name, ".mid"); !midName.empty()) {
            m_midMap = std::make_unique<TMemoryMapStream>(midName);
            mid = std::make_unique<TGlobeTextReader>(m_midMap->Bytes(), midName);
        }
        // Index entries keep positions in 32 bits.
        const size_t limit = std::numeric_limits<int32_t>::max();
        // Index entries keep positions as int32_t, so either file larger than that is refused.
        if (m_mifMap->Size() > limit || (m_midMap && m_midMap->Size() > limit))
            throw EGlobeException(name + ": the file is too large for a MIF table");
        // The parser owns both text readers, but the mappings stay in this class and must outlive
        // the parser.
        m_parser = std::make_unique<TMIFParser>(
            std::make_unique<TGlobeTextReader>(m_mifMap->Bytes(), name), std::move(mid));
        LoadOrMapFile(m_mifMap->Bytes(), name);
    } catch (...) {
        // Any failure releases the parser and both mappings, then rethrows, so the source stays
        // closed.
        Release();
        throw;
    }
    return TGlobeFileReader::Open();
}

bool TGlobeMIFReader::Close()
{
    // Metadata is saved only when the parser exists, meaning the open succeeded. It is saved
    // before Release clears the index.
    if (m_parser)
        SaveMetaData();
    Release();
    return TGlobeFileReader::Close();
}

void TGlobeMIFReader::Release()
{
    ClearObjects();
    m_index.clear();
    m_parser.reset();
    m_midMap.reset();
    m_mifMap.reset();
    m_metaDataLoaded = false;
}

void TGlobeMIFReader::ResetWorkingStyle()
{
    // Defaults: a solid pen of width 1 pixel, a solid brush, and 9-point Arial fonts, all with
    // colour 0.
    m_pen.SetPenAttributes(0, TPenStyle::psSolid, 1, TGlobeUnitTypes::Pixel);
    m_brush.SetBrushAttributes(0, TGlobeBrushStyle::bsSolid);
    m_symbolFont.SetFontAttributes("Arial", 0, 0, 0, TGlobeUnitTypes::Pixel, 9);
    m_textFont.SetFontAttributes("Arial", 0, 0, 0, TGlobeUnitTypes::Pixel, 9);
}

// --- Indexing and loading ------------------------------------------------------------------

bool TGlobeMIFReader::ReadHeader(TBoundedReader&)
{
    // The parser reads the header from its own text reader; the stream argument is not used.
    const TMIFHeader header = m_parser->ReadHeader();
    m_version = header.Version;
    MIDDelimiter = header.Delimiter;
    MIFCoordSys = header.CoordSys;
    MIDColumnNames = header.ColumnNames;
    m_index.clear();
    return true;
}

bool TGlobeMIFReader::IndexNextObject(TBoundedReader& stream, int)
{
    TMIFIndexEntry entry;
    if (!m_parser->IndexNextObject(entry))
        return false;
    m_index.push_back(entry);
    // Only for the progress messages: the parser reads the text itself.
    stream.Seek(std::min(entry.MIFPosition, stream.Size()));
    return true;
}

std::unique_ptr<TGlobeObject> TGlobeMIFReader::LoadObject(int index, bool isNew)
{
    if (!m_parser || index < 0 || static_cast<size_t>(index) >= m_index.size())
        throw EGlobeException(FileName() + ": object " + std::to_string(index) + " has no record");
    // The index entry carries both file positions, so the parser reads only this object.
    const TMIFObject mif = m_parser->LoadObject(m_index[static_cast<size_t>(index)], isNew);
    ++m_recordsRead;
    std::unique_ptr<TGlobeObject> object = NewObject(mif, isNew);
    // An object built hidden also marks its record hidden, so the list shows the state without
    // loading the object again.
    if (object->Hidden()) {
        // The record's state replaces the object's when it is not new.
        GetObjectData(index).State.include(osHidden);
    }
    return object;
}

bool TGlobeMIFReader::IsEmptyObject(int index) const
{
    // A missing mapping or an index out of range counts as not empty.
    if (!m_mifMap || index < 0 || static_cast<size_t>(index) >= m_index.size())
        return false;
    const std::span<const uint8_t> bytes = m_mifMap->Bytes();
    // The start is clamped so that subspan stays in range even for a position at the very end.
    const size_t start = std::min(m_index[static_cast<size_t>(index)].MIFPosition, bytes.size());
    const auto rest = bytes.subspan(start);
    // Only the first line of the object, up to CR or LF, is examined.
    const auto end = std::find_if(rest.begin(), rest.end(), [](uint8_t c) { return c == '\n' || c == '\r'; });
    return IsEmptyMIFObject(std::string_view(reinterpret_cast<const char*>(rest.data()), end - rest.begin()));
}

TGlobeObjectStateSet TGlobeMIFReader::GetObjectState(int index)
{
    TGlobeObjectStateSet state = TGlobeFileReader::GetObjectState(index);
    // New objects and objects already hidden are skipped. An empty object is hidden in the record
    // as well, so the check is made only once.
    if (!state.contains(osHidden) && !state.contains(osNew) && IsEmptyObject(index)) {
        state.include(osHidden);
        GetObjectData(index).State.include(osHidden);
    }
    return state;
}

std::unique_ptr<TGlobeObject> TGlobeMIFReader::NewObject(const TMIFObject& mif, bool readStyle)
{
    auto object = std::make_unique<TGeoDataObject>(this);
    // Title order: the MID title, otherwise the default for the kind. A text object's own text
    // replaces either one further down.
    const std::string defaultTitle = DefaultTitle(mif.Kind);
    if (const std::optional<std::string> title = TitleOf(mif.MIDRecord))
        object->Title = *title;
    else if (!defaultTitle.empty())
        object->Title = defaultTitle;
    if (mif.Kind == TMIFObjectKind::Point || mif.Kind == TMIFObjectKind::Text)
        object->SetCentroid(GeoPointOf(mif.Position));
    else
        FillChains(*object, mif.Chains);
    if (mif.Kind == TMIFObjectKind::Region)
        object->State.include(osClosed);
    // A region or polyline with no points is hidden; a line, point or text object never is.
    const bool hasPoints
        = std::any_of(mif.Chains.begin(), mif.Chains.end(), [](const auto& c) { return !c.empty(); });
    if ((mif.Kind == TMIFObjectKind::Region || mif.Kind == TMIFObjectKind::Pline) && !hasPoints)
        object->State.include(osHidden);
    if (mif.Kind == TMIFObjectKind::Text)
        object->Title = mif.Text;
    // readStyle is LoadObject's isNew. Only new objects get a presenter; the others keep the one
    // already on record.
    if (!readStyle)
        return object;
    ApplyStyle(mif.Style);
    switch (mif.Kind) {
    case TMIFObjectKind::Point:
        object->SetPresenterID(PointPresenter(false));
        break;
    case TMIFObjectKind::Region:
        object->SetPresenterID(PolyPresenter<TPolygonPresenter>());
        break;
    case TMIFObjectKind::Pline:
        // The brush goes back to the solid default, so polylines with equal pens find the same
        // presenter whatever brush an earlier region left.
        m_brush.SetBrushAttributes(0, TGlobeBrushStyle::bsSolid);
        object->SetPresenterID(PolyPresenter<TPolylinePresenter>());
        break;
    case TMIFObjectKind::Line:
        object->SetPresenterID(PolyPresenter<TPolylinePresenter>());
        break;
    case TMIFObjectKind::Text:
        // The pen, brush and symbol font are then reset, so text presenters are told apart by
        // their text font alone.
        SetTextFont(mif);
        m_pen.SetPenAttributes(0, TPenStyle::psSolid, 1, TGlobeUnitTypes::Pixel);
        m_brush.SetBrushAttributes(0, TGlobeBrushStyle::bsSolid);
        m_symbolFont.SetFontAttributes("Arial", 0, 0, 0, TGlobeUnitTypes::Pixel, 9);
        object->SetPresenterID(PointPresenter(true));
        break;
    }
    return object;
}

std::optional<std::string> TGlobeMIFReader::TitleOf(const std::optional<std::string>& record) const
{
    // No MID record, or no title column chosen, gives no title, and the kind's default is used
    // instead.
    if (!record || m_titleColumn < 0)
        return std::nullopt;
    // Example: title column 3 on the line "a,b" gives an empty title, not a failure.
    std::vector<std::string> values = SplitMIDRecord(*record, MIDDelimiter);
    // A record shorter than the others has an empty value there.
    return static_cast<size_t>(m_titleColumn) < values.size()
        ? std::move(values[static_cast<size_t>(m_titleColumn)])
        : std::string();
}

void TGlobeMIFReader::ApplyStyle(const TMIFStyle& style)
{
    // Each part missing from the style keeps the value left by earlier objects, because these are
    // shared working attributes.
    if (style.Pen)
        m_pen.SetPenAttributes(MIFColor(style.Pen->Color),
            static_cast<TPenStyle>(PenStyleOfPattern(style.Pen->Pattern)), style.Pen->Width,
            TGlobeUnitTypes::Pixel);
    if (style.Brush) {
        m_brush.SetBrushStyle(static_cast<TGlobeBrushStyle>(BrushStyleOfPattern(style.Brush->Pattern)));
        m_brush.SetBrushColor(MIFColor(style.Brush->ForeColor));
        // The background colour changes only when the style gives one.
        if (style.Brush->BackColor)
            m_brush.SetBrushBkColor(MIFColor(*style.Brush->BackColor));
    }
    if (style.Font) {
        // The font keeps its current unit, which may be metres from an earlier text object.
        m_textFont.SetFontAttributes(
            style.Font->Name, MIFColor(style.Font->ForeColor), 0, 0, m_textFont.FontUnit(), style.Font->Size);
    }
    // Whole turns more or less give the same text; taking them off keeps a
    // damaged file's angle within the tenths a font holds.
    if (style.Angle && std::isfinite(*style.Angle))
        m_textFont.SetFontAngle(static_cast<int32_t>(std::nearbyint(std::fmod(*style.Angle, 360.0))) * 10);
}

// The text of a text object is as tall as its box: the font is sized in
// metres on the ground, so the text grows and shrinks with the map.
void TGlobeMIFReader::SetTextFont(const TMIFObject& text)
{
    // Example: a box whose corners differ by h geo units in latitude becomes GUToUnits(h) metres,
    // clamped to INT32_MAX and rounded, with a minimum size of 1.
    const int64_t height
        = std::llabs(int64_t { GeoPointOf(text.Corner2).Lat } - GeoPointOf(text.Position).Lat);
    const long double metres
        = GUToUnits(static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX)), TGlobeUnitTypes::Meter);
    m_textFont.SetFontUnit(TGlobeUnitTypes::Meter);
    m_textFont.SetFontSize(
        std::max<int32_t>(1, static_cast<int32_t>(std::min<long double>(std::nearbyint(metres), INT32_MAX))));
}

int32_t TGlobeMIFReader::PointPresenter(bool withTitleFont)
{
    // A text font is compared only for text objects. The finder returns 0 when no existing
    // presenter matches.
    const int32_t found = FindPointPresenter(Presenters(), &m_pen, &m_brush, &m_symbolFont,
        withTitleFont ? &m_textFont : nullptr, TPointPresenterType::ppCircle, TGlobeUnitTypes::Pixel,
        POINT_SIZE, std::string());
    if (found != 0)
        return found;
    // The new presenter copies the current working style, so the next object with the same style
    // finds it.
    auto presenter = std::make_unique<TPointPresenter>(&LayeredGlobe(), 0);
    presenter->PointType = TPointPresenterType::ppCircle;
    presenter->SetPointUnit(TGlobeUnitTypes::Pixel);
    presenter->SetPointSize(POINT_SIZE);
    presenter->PointPen.Assign(m_pen);
    presenter->PointBrush.Assign(m_brush);
    presenter->PointFont.Assign(m_symbolFont);
    presenter->TitleFont.Assign(m_textFont);
    // A text object is nothing but its text.
    if (withTitleFont)
        presenter->TitleAlignment = TTitleAlignment::taCenter;
    return Presenters().Add(std::move(presenter));
}

// Lines and polygons do not share presenters: a polygon presenter closes
// what it draws.
template <typename Presenter> int32_t TGlobeMIFReader::PolyPresenter()
{
    // The first presenter of the same type with an equal pen and brush is reused. A polygon
    // presenter never matches a polyline request, or the other way round.
    for (int i = 0; i < Presenters().Count(); ++i) {
        const auto* p = dynamic_cast<const Presenter*>(&Presenters().Presenters(i));
        if (p && p->PolyPen.Equals(m_pen) && p->PolyBrush.Equals(m_brush))
            return p->PresenterID;
    }
    auto presenter = std::make_unique<Presenter>(&LayeredGlobe(), 0);
    presenter->PolyPen.Assign(m_pen);
    presenter->PolyBrush.Assign(m_brush);
    return Presenters().Add(std::move(presenter));
}

// --- Metadata file ----------------------------------------------------------------------

void TGlobeMIFReader::WriteReaderMetaData(TGlobeStreamWriter& writer)
{
    // The field order here must match ReadReaderMetaData exactly.
    writer.WriteInteger(m_version);
    writer.WriteInteger(m_titleColumn);
    writer.WriteShortString(MIDDelimiter);
    writer.WriteShortString(MIFCoordSys);
    writer.WriteInteger(static_cast<int32_t>(MIDColumnNames.size()));
    for (const std::string& column : MIDColumnNames)
        writer.WriteShortString(column);
    writer.WriteInteger(static_cast<int32_t>(m_index.size()));
    for (const TMIFIndexEntry& entry : m_index) {
        // The positions fit in int32_t because Open refuses files larger than that.
        writer.WriteInteger(static_cast<int32_t>(entry.MIFPosition));
        writer.WriteInteger(static_cast<int32_t>(entry.MIDPosition));
    }
}

void TGlobeMIFReader::ReadReaderMetaData(TBoundedReader& bytes)
{
    // Everything is read into locals first and assigned only after every check passes, so a failed
    // read leaves the reader's fields as they were.
    const int32_t version = bytes.ReadInt32LE("the MIF version");
    const int32_t titleColumn = bytes.ReadInt32LE("TitleColumn");
    std::string delimiter = bytes.ReadShortString("MIDDelimiter");
    std::string coordSys = bytes.ReadShortString("MIFCoordSys");
    std::vector<std::string> columns(bytes.ReadCountLE(1, "the column count"));
    for (std::string& column : columns)
        column = bytes.ReadShortString("a column name");
    const size_t entries = bytes.ReadCountLE(INDEX_ENTRY_SIZE, "the index count");
    // The index must have one entry for each object restored from the source data.
    if (entries != static_cast<size_t>(Count()))
        bytes.Fail("the index does not match the object count");
    std::vector<TMIFIndexEntry> index(entries);
    const size_t mifSize = m_mifMap->Size();
    // Without a MID file its size counts as 0, so only a MID position of 0 passes.
    const size_t midSize = m_midMap ? m_midMap->Size() : 0;
    for (TMIFIndexEntry& entry : index) {
        const int32_t mifPosition = bytes.ReadInt32LE("a MIF position");
        const int32_t midPosition = bytes.ReadInt32LE("a MID position");
        // A MIF position must lie before the end of the file. A MID position may equal the MID
        // size, which is the end of that file.
        if (mifPosition < 0 || static_cast<size_t>(mifPosition) >= mifSize || midPosition < 0
            || static_cast<size_t>(midPosition) > midSize)
            bytes.Fail("an index entry lies outside the MIF or MID file");
        entry.MIFPosition = static_cast<size_t>(mifPosition);
        entry.MIDPosition = static_cast<size_t>(midPosition);
    }
    m_version = version;
    // As for shapefiles, a column the user chose wins over the stored one.
    TakeStoredTitleColumn(titleColumn);
    MIDDelimiter = std::move(delimiter);
    MIFCoordSys = std::move(coordSys);
    MIDColumnNames = std::move(columns);
    m_index = std::move(index);
}

// --- Environment ----------------------------------------------------------------------

void TGlobeMIFReader::LoadEnvironment(const TGXML_Element* element)
{
    TGlobeFileReader::LoadEnvironment(element);
    if (!element)
        return;
    // Each attribute defaults to its current value, so a document that lacks one leaves that value
    // unchanged.
    MIFCoordSys = element->StringAttr("MIFCoordSys", MIFCoordSys);
    MIDDelimiter = element->StringAttr("MIDDelimiter", MIDDelimiter);
    // A missing TitleColumn attribute selects column 0.
    SetTitleColumn(element->Int32Attr("TitleColumn", 0));
    // Loading the environment also opens the source.
    SetActive(true);
}

std::unique_ptr<TGXML_Element> TGlobeMIFReader::SaveEnvironment() const
{
    // TitleColumn saves the column in use, which LoadEnvironment sets back through SetTitleColumn.
    auto e = TGlobeFileReader::SaveEnvironment();
    e->AddAttribute("MIFCoordSys", MIFCoordSys);
    e->AddAttribute("MIDDelimiter", MIDDelimiter);
    e->AddInteger("TitleColumn", m_titleColumn);
    return e;
}
