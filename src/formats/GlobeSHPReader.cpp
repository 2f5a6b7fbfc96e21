/*
 * Maps the shapefile, checks its header through TSHPFile, attaches the dBASE table beside it when
 * there is one, and hands the bytes to LoadOrMapFile, which either reads the metadata file or
 * indexes the records through ReadHeader and IndexNextObject. The index keeps, for each object,
 * the record's position in the .shp and its dBASE record number. LoadObject reads one record at
 * that position, builds a TGeoDataObject from it and titles it from the table. GetObjectState
 * reads just the shape type bytes, so null shapes are hidden without being loaded. The metadata
 * and the environment both carry the coordinate correction and the title column.
 */
#include "formats/GlobeSHPReader.h"

#include "formats/GlobeDBFReader.h"
#include "formats/GlobeLYRReader.h"
#include "formats/MemoryMapStream.h"
#include "formats/MetaDataFile.h"
#include "formats/PlainPresenters.h"
#include "formats/RecordIndex.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeStream.h"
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

// Position and dBASE record number of one index entry.
constexpr size_t INDEX_ENTRY_SIZE = 8;
// The shape type follows the record number and the content length.
constexpr size_t SHAPE_TYPE_OFFSET = 8;
// The title of an object whose table has no title column.
const char* const NEW_OBJECT_TITLE = "New Object";

} // namespace

void RegisterSHPReader()
{
    RegisterFileReader<TGlobeSHPReader>("TGlobeSHPReader");
}

TGlobeSHPReader::TGlobeSHPReader(TLayeredGlobe& globe)
    : TColumnTitledReader(globe, -1)
{
    RegisterSHPReader();
}

TGlobeSHPReader::~TGlobeSHPReader()
{
    // The qualified call runs this class's SetActive and not an override, as a destructor must.
    if (Active())
        TGlobeSHPReader::SetActive(false);
}

void TGlobeSHPReader::TitleColumnChanged()
{
    ShowTitlesWithPresenter();
}

// Returns nothing without a table. Otherwise it gives every field name and then up to `records`
// sample rows from dBASE records 1, 2 and so on. For example, records = 3 over a two-record table
// gives two rows.
TTitleColumns TGlobeSHPReader::TitleColumns(int records)
{
    TTitleColumns columns;
    if (!m_table)
        return columns;
    for (const TDBFField& field : m_table->Fields())
        columns.Names.push_back(field.Name);
    for (int32_t n = 1; n <= std::min(records, m_table->RecordCount()); ++n) {
        m_table->ReadRecord(n);
        std::vector<std::string>& values = columns.Samples.emplace_back();
        for (int k = 0; k < m_table->FieldCount(); ++k)
            values.push_back(m_table->FieldValue(k));
    }
    return columns;
}

void TGlobeSHPReader::ShowTitlesWithPresenter()
{
    // Nothing changes when the objects already match the title state, that is titled with a plain
    // presenter or untitled without one, or when no file is open.
    const bool titled = m_table && m_titleColumn >= 0;
    if (titled == (m_titlePresenter != 0) || !m_file)
        return;
    int32_t from = m_titlePresenter, to = 0;
    // Turning on moves the objects that have no presenter (ID 0) to the plain presenter for the
    // file's shape type. Point and MultiPoint get Point, PolyLine gets Line, and every other type
    // gets Polygon.
    if (titled) {
        const TSHPShapeKind kind = SHPShapeKind(m_file->Header().ShapeType);
        from = 0;
        to = PlainPresenter(*this,
            kind == TSHPShapeKind::Point || kind == TSHPShapeKind::MultiPoint ? TPlainShape::Point
                : kind == TSHPShapeKind::PolyLine                             ? TPlainShape::Line
                                                                              : TPlainShape::Polygon);
    }
    // Turning off moves the objects back from the plain presenter to 0. Objects that were given
    // some other presenter are left alone either way.
    for (int i = 0; i < Count(); ++i)
        if (GetObjectPresenterID(i) == from)
            SetObjectPresenterID(i, to);
    // The plain presenter is removed only when turning off, and only if the store still holds it.
    if (TGlobePresenter* plain = titled ? nullptr : Presenters().ByID(from, false))
        Presenters().Remove(*plain);
    m_titlePresenter = to;
}

// --- Opening and closing ----------------------------------------------------------------

bool TGlobeSHPReader::Open()
{
    const std::string& name = FileName();
    if (name.empty() || !QFileInfo(fromCp1252(name)).isFile())
        return false;
    // Name is set to the bare file name, without its directory.
    Name = toCp1252(QFileInfo(fromCp1252(name)).fileName());
    try {
        m_mapped = std::make_unique<TMemoryMapStream>(name);
        // Index entries keep positions in 32 bits.
        if (m_mapped->Size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw EGlobeException(name + ": the file is too large for a shapefile");
        m_file = std::make_unique<TSHPFile>(m_mapped->Bytes(), name);
        // Without a companion .dbf, m_table stays null and every index entry gets record number 0.
        if (const std::string table = CompanionFile(name, ".dbf"); !table.empty())
            m_table = std::make_unique<TGlobeDBFReader>(table);
        // This runs after the table is attached, because IndexNextObject looks at m_table to
        // number the records.
        LoadOrMapFile(m_mapped->Bytes(), name);
        // This runs after indexing so that the presenter swap reaches every indexed object.
        ShowTitlesWithPresenter();
    } catch (...) {
        // A failure anywhere drops the partly built mapping, file and table before the exception
        // is passed on.
        Release();
        throw;
    }
    return TGlobeFileReader::Open();
}

bool TGlobeSHPReader::Close()
{
    Release();
    return TGlobeFileReader::Close();
}

// The objects are cleared before the table, the file and the mapping they are read from. The
// metadata flag and the title presenter are reset so the next Open starts afresh.
void TGlobeSHPReader::Release()
{
    ClearObjects();
    m_index.clear();
    m_table.reset();
    m_file.reset();
    m_mapped.reset();
    m_metaDataLoaded = false;
    m_titlePresenter = 0;
}

// --- Indexing and loading ------------------------------------------------------------------

bool TGlobeSHPReader::ReadHeader(TBoundedReader& stream)
{
    // The header was checked when the file was opened.
    m_index.clear();
    // The stream is moved past the fixed header, so the first IndexNextObject starts at the first
    // record.
    stream.Seek(TSHPFile::HeaderSize);
    return true;
}

bool TGlobeSHPReader::IndexNextObject(TBoundedReader& stream, int index)
{
    // Indexing stops when no record starts at the position. The 32-bit cast holds because Open
    // rejects files larger than int32 max.
    const size_t position = stream.Position();
    if (!m_file->HasRecordAt(position))
        return false;
    // dBASE records are 1-based, so object 0 maps to record 1.
    m_index.push_back({ static_cast<int32_t>(position), m_table ? index + 1 : 0 });
    stream.Seek(m_file->NextRecordPosition(position));
    return true;
}

std::unique_ptr<TGlobeObject> TGlobeSHPReader::LoadObject(int index, bool)
{
    // Throws when no file is open or the index is out of range.
    if (!m_file || index < 0 || static_cast<size_t>(index) >= m_index.size())
        throw EGlobeException(FileName() + ": object " + std::to_string(index) + " has no record");
    const TSHPIndexEntry& entry = m_index[static_cast<size_t>(index)];
    const TSHPShape shape = m_file->ReadShape(static_cast<size_t>(entry.position));
    ++m_recordsRead;
    std::unique_ptr<TGlobeObject> object = NewObject(shape);
    // A hidden new object (a null shape) also marks the stored object data as hidden.
    if (object->Hidden()) {
        // The record's state replaces the object's when it is not new.
        GetObjectData(index).State.include(osHidden);
    }
    // Metadata written without the table numbers no records: the table
    // still belongs to the shapes record by record.
    SetTitle(*object, entry.recordNumber != 0 ? entry.recordNumber : index + 1);
    return object;
}

std::unique_ptr<TGlobeObject> TGlobeSHPReader::NewObject(const TSHPShape& shape)
{
    auto object = std::make_unique<TGeoDataObject>(this);
    // A Point takes only the first point. A MultiPoint puts all its points into chain 0. Each part
    // of a poly shape fills the chain of the same number, and everything except PolyLine is marked
    // closed.
    switch (shape.Kind) {
    case TSHPShapeKind::Null: {
        const TSHPHeader& header = m_file->Header();
        // The corner is used only if both corrected coordinates are finite; otherwise the centroid
        // is a default TGeoPoint.
        const TSHPPoint corner { header.XMin, header.YMin };
        const bool usable
            = std::isfinite(Correction.Longitude(corner)) && std::isfinite(Correction.Latitude(corner));
        object->SetCentroid(usable ? Correction.GeoPoint(corner) : TGeoPoint {});
        object->State.include(osHidden);
        break;
    }
    case TSHPShapeKind::Point:
        object->SetCentroid(Correction.GeoPoint(shape.Points.front()));
        break;
    case TSHPShapeKind::MultiPoint:
        Correction.FillChain(shape.Points, object->Chains.Chain(0));
        break;
    case TSHPShapeKind::PolyLine:
    case TSHPShapeKind::Polygon:
    case TSHPShapeKind::MultiPatch:
        for (size_t k = 0; k < shape.PartCount(); ++k)
            Correction.FillChain(shape.Part(k), object->Chains.Chain(static_cast<int>(k)));
        if (shape.Kind != TSHPShapeKind::PolyLine)
            object->State.include(osClosed);
        break;
    }
    return object;
}

void TGlobeSHPReader::SetTitle(TGlobeObject& object, int32_t recordNumber)
{
    // Record numbers outside 1..RecordCount leave the object's title and ID untouched. With column
    // -1 the title is NEW_OBJECT_TITLE, and the ID becomes the record number either way.
    if (!m_table || recordNumber < 1 || recordNumber > m_table->RecordCount())
        return;
    m_table->ReadRecord(recordNumber);
    object.Title = m_titleColumn == -1 ? NEW_OBJECT_TITLE : m_table->FieldValue(m_titleColumn);
    object.ID = recordNumber;
}

bool TGlobeSHPReader::IsNullShape(int index) const
{
    if (!m_mapped || index < 0 || static_cast<size_t>(index) >= m_index.size())
        return false;
    // The shape type is a 4-byte little-endian value, and it is zero only when all four bytes are
    // zero. For example, a record at 100 is checked at bytes 108 to 111.
    const auto at = static_cast<size_t>(m_index[static_cast<size_t>(index)].position) + SHAPE_TYPE_OFFSET;
    const std::span<const uint8_t> bytes = m_mapped->Bytes();
    // A truncated record, an unmapped file or an out-of-range index counts as not null.
    if (at + 4 > bytes.size())
        return false;
    return bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 0 && bytes[at + 3] == 0;
}

TGlobeObjectStateSet TGlobeSHPReader::GetObjectState(int index)
{
    TGlobeObjectStateSet state = TGlobeFileReader::GetObjectState(index);
    // New objects are not in the file, and objects already hidden need no look, so both skip the
    // byte check.
    if (!state.contains(osHidden) && !state.contains(osNew) && IsNullShape(index)) {
        // Remembered, so the file is looked at once per object.
        state.include(osHidden);
        GetObjectData(index).State.include(osHidden);
    }
    return state;
}

// --- Metadata file ----------------------------------------------------------------------

void TGlobeSHPReader::WriteReaderMetaData(TGlobeStreamWriter& writer)
{
    // The write order must match ReadReaderMetaData: four doubles, the title column, the entry
    // count, then a position and record number for each entry.
    writer.WriteDouble(Correction.LongXDivisor);
    writer.WriteDouble(Correction.LatYDivisor);
    writer.WriteDouble(Correction.LongXShift);
    writer.WriteDouble(Correction.LatYShift);
    writer.WriteInteger(m_titleColumn);
    writer.WriteInteger(static_cast<int32_t>(m_index.size()));
    for (const TSHPIndexEntry& entry : m_index) {
        writer.WriteInteger(entry.position);
        writer.WriteInteger(entry.recordNumber);
    }
}

void TGlobeSHPReader::ReadReaderMetaData(TBoundedReader& bytes)
{
    // The results go into locals, and the members are assigned only after every entry has been
    // read and checked.
    TSHPCoordinateCorrection correction;
    correction.LongXDivisor = bytes.ReadDoubleLE("LongXDivisor");
    correction.LatYDivisor = bytes.ReadDoubleLE("LatYDivisor");
    correction.LongXShift = bytes.ReadDoubleLE("LongXShift");
    correction.LatYShift = bytes.ReadDoubleLE("LatYShift");
    const int32_t titleColumn = bytes.ReadInt32LE("TitleColumn");
    const size_t entries = bytes.ReadCountLE(INDEX_ENTRY_SIZE, "the index count");
    // The object summaries are read before this, so the index must have exactly one entry per
    // object.
    if (entries != static_cast<size_t>(Count()))
        bytes.Fail("the index does not match the object count");
    std::vector<TSHPIndexEntry> index(entries);
    for (TSHPIndexEntry& entry : index) {
        entry.position = bytes.ReadInt32LE("a position");
        entry.recordNumber = bytes.ReadInt32LE("a record number");
        // Each position must lie past the header and start a record the file really holds. Record
        // number 0 is allowed and means the index was written without a table.
        if (entry.position < static_cast<int32_t>(TSHPFile::HeaderSize)
            || !m_file->HasRecordAt(entry.position))
            bytes.Fail(
                "position " + std::to_string(entry.position) + " lies outside the shapefile's records");
        if (entry.recordNumber < 0)
            bytes.Fail("negative record number " + std::to_string(entry.recordNumber));
    }
    Correction = correction;
    TakeStoredTitleColumn(titleColumn);
    m_index = std::move(index);
}

// --- Environment ----------------------------------------------------------------------

void TGlobeSHPReader::LoadEnvironment(const TGXML_Element* element)
{
    // Each attribute falls back to its current value. The title column is set only when the
    // attribute is present and non-empty. The reader's own fields are set before the base class
    // loads.
    if (element) {
        Correction.LongXDivisor
            = static_cast<double>(element->FloatAttr("LongXDivisor", Correction.LongXDivisor));
        Correction.LatYDivisor
            = static_cast<double>(element->FloatAttr("LatYDivisor", Correction.LatYDivisor));
        Correction.LongXShift = static_cast<double>(element->FloatAttr("LongXShift", Correction.LongXShift));
        Correction.LatYShift = static_cast<double>(element->FloatAttr("LatYShift", Correction.LatYShift));
        if (!element->StringAttr("TitleColumn").empty())
            SetTitleColumn(element->Int32Attr("TitleColumn", m_titleColumn));
    }
    TGlobeFileReader::LoadEnvironment(element);
}

std::unique_ptr<TGXML_Element> TGlobeSHPReader::SaveEnvironment() const
{
    // The attribute names added here are the same ones LoadEnvironment reads.
    auto e = TGlobeFileReader::SaveEnvironment();
    e->AddFloat("LongXDivisor", Correction.LongXDivisor);
    e->AddFloat("LatYDivisor", Correction.LatYDivisor);
    e->AddFloat("LongXShift", Correction.LongXShift);
    e->AddFloat("LatYShift", Correction.LatYShift);
    e->AddInteger("TitleColumn", m_titleColumn);
    return e;
}
