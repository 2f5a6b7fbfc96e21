/*
 * Reads a layer file from a block of bytes. ReadHeader loads the presenter groups and stops at the
 * first object group. IndexNextObject then records each object's class number and byte position,
 * and LoadObject seeks back to that position to build one object on demand. Open tries the
 * metadata file first; only when that fails does it scan the bytes through MapFile, and then it
 * writes a new metadata file unless the globe discards them. TGlobeLYRReader supplies the bytes
 * from a read-only mapping of FileName, which must stay mapped while the stream reads it.
 */
#include "formats/GlobeLYRReader.h"

#include "formats/MetaDataFile.h"

#include "formats/MemoryMapStream.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeStream.h"
#include "geo/ObjectRecord.h"
#include "platform/BoundedReader.h"
#include "platform/Cp1252.h"
#include "platform/SaveFile.h"
#include "view/GlobeLayer.h"
#include "view/LayeredGlobe.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>
#include <limits>

namespace {

// The first word of every metadata file; ReadMetaData refuses a file that starts with any other
// value.
constexpr uint16_t METADATA_MAGIC = 259;
// ReadHeader refuses header versions below this one and shows the version in hexadecimal in its
// message.
constexpr uint16_t OLDEST_VERSION = 768;
// Flags and presenter: the smallest object record.
constexpr size_t SMALLEST_OBJECT_RECORD = 4;
// Class number and position of one index entry.
constexpr size_t INDEX_ENTRY_SIZE = 5;

using TObjectFactory = TGlobeClassFactory<TGlobeObject, TCustomObjectSource*>;
using TPresenterFactory = TGlobeClassFactory<TGlobePresenter, TDrawingGlobe*, int32_t>;

// The factory of an object class, null for a class of another family; an
// unknown name fails with the file named.
const TObjectFactory* FindObjectClass(TBoundedReader& stream, const std::string& name)
{
    // A lookup failure is passed to stream.Fail, so the error is reported through the stream that
    // was reading the name.
    try {
        return FindGlobeClass<TGlobeObject, TCustomObjectSource*>(name);
    } catch (const EGlobeException& e) {
        stream.Fail(e.what());
    }
}

std::filesystem::path PathOf(const std::string& name)
{
    // Names are Windows-1252 text, so they go through Qt to UTF-16 before becoming a path;
    // otherwise non-ASCII folder or file names would not resolve.
    return std::filesystem::path(fromCp1252(name).toStdU16String());
}

// The metadata file is no older than the layer file.
bool IsCurrent(const std::string& metaName, const std::string& fileName)
{
    // Any error reading either time, such as a missing file, counts as stale, so LoadMetaData
    // skips the cache. A metadata file written before the layer file was last saved has the
    // earlier time and is also stale.
    std::error_code error;
    const auto metaTime = std::filesystem::last_write_time(PathOf(metaName), error);
    if (error)
        return false;
    const auto fileTime = std::filesystem::last_write_time(PathOf(fileName), error);
    return !error && metaTime >= fileTime;
}

} // namespace

void RegisterLayerFileClasses()
{
    // Layers and object classes are registered first, so that FindGlobeClass can resolve every
    // class name the file or its metadata lists.
    RegisterLayers();
    RegisterGlobeObjects();
    RegisterGlobeClass<TGlobeObjectSource, TGlobeLYRStreamReader, TLayeredGlobe&>("TGlobeLYRStreamReader");
    RegisterGlobeClass<TGlobeObjectSource, TGlobeLYRReader, TLayeredGlobe&>("TGlobeLYRReader");
}

// --- TGlobeLYRStreamReader ------------------------------------------------------------

TGlobeLYRStreamReader::TGlobeLYRStreamReader(TLayeredGlobe& globe)
    : TGlobeFileReader(globe)
{
    // Registering here lets a reader built directly resolve class names even before the program's
    // start-up registration has run.
    RegisterLayerFileClasses();
}

TGlobeLYRStreamReader::~TGlobeLYRStreamReader()
{
    // The qualified call closes an open source while this object's own members still exist.
    if (Active())
        TGlobeLYRStreamReader::SetActive(false);
}

void TGlobeLYRStreamReader::SetStream(std::span<const uint8_t> bytes, const std::string& sourceName)
{
    // The reader wraps m_stream, so it is dropped before the stream it reads.
    m_reader.reset();
    m_stream.reset();
    m_bytes = bytes;
    // An empty name marks the source as detached, so SetStream({}, {}) makes the next Open return
    // false.
    m_hasStream = !sourceName.empty();
    m_sourceName = sourceName;
}

void TGlobeLYRStreamReader::Release()
{
    ClearObjects();
    m_index.clear();
    m_classNames.clear();
    m_reader.reset();
    m_stream.reset();
    // Cleared so that a later Open cannot trust an index from an earlier opening.
    m_metaDataLoaded = false;
}

bool TGlobeLYRStreamReader::Open()
{
    if (!m_hasStream)
        return false;
    try {
        // Index positions are kept as int32_t, so larger files are refused before anything is
        // read.
        if (m_bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw EGlobeException(m_sourceName + ": the file is too large for a layer file");
        // The metadata is loaded before the stream exists. ReadMetaData checks its positions
        // against m_bytes, which SetStream has already set.
        LoadMetaData();
        m_stream = std::make_unique<TBoundedReader>(m_bytes, m_sourceName);
        m_reader = std::make_unique<TGlobeStreamReader>(*m_stream);
        if (!m_metaDataLoaded) {
            // Only a missing or rejected metadata file leads to a full scan of the layer file.
            MapFile(*m_stream);
            if (LayeredGlobe().SaveMetaDataLocation() != TSaveMetaDataLocation::smdDiscard)
                SaveMetaData();
        }
    } catch (...) {
        // Any failure drops the partial objects, index and stream, and rethrows, so the source
        // stays closed.
        Release();
        throw;
    }
    return TGlobeFileReader::Open();
}

bool TGlobeLYRStreamReader::Close()
{
    Release();
    return TGlobeFileReader::Close();
}

bool TGlobeLYRStreamReader::ReadHeader(TBoundedReader& stream)
{
    stream.SetContext("header");
    const uint16_t version = stream.ReadUInt16LE("the version");
    // The version is recorded even when it is refused just below.
    SetGlobeFileVersion(version);
    if (version < OLDEST_VERSION) {
        char text[16];
        std::snprintf(text, sizeof text, "%X", version);
        throw EGlobeException("Invalid File Version " + Excerpt(text) + " in " + m_sourceName);
    }
    m_index.clear();
    m_classNames.clear();
    m_groupLeft = 0;
    m_ended = false;
    // The 16 bytes of the extent are skipped without being read.
    stream.Skip(16, "the extent");
    int32_t count = stream.ReadInt32LE("a group count");
    // Each group starts with a count and a class name. Presenter groups are read in full here, and
    // the loop stops at end of data or at a count that is zero or negative.
    while (count > 0 && !stream.AtEnd()) {
        const size_t nameStart = stream.Position();
        const std::string name = stream.ReadShortString("a class name");
        // Example: the count sits at byte 20 and the name at byte 24. Seeking to 20 makes
        // IndexNextObject read that object group's count and name again.
        if (FindObjectClass(stream, name)) {
            // The first object group: indexing starts at its count.
            stream.Seek(nameStart - 4);
            return true;
        }
        ReadPresenterGroup(stream, count, name);
        // A file that ends right after its presenter groups returns without marking the end.
        if (stream.AtEnd())
            return true;
        count = stream.ReadInt32LE("a group count");
    }
    if (count < 0)
        stream.Fail("negative group count " + std::to_string(count));
    // A count of zero is the end marker: the file has no objects, and IndexNextObject will index
    // nothing.
    m_ended = count == 0;
    return true;
}

void TGlobeLYRStreamReader::ReadPresenterGroup(
    TBoundedReader& stream, int32_t count, const std::string& className)
{
    const TPresenterFactory* factory = nullptr;
    try {
        factory = FindGlobeClass<TGlobePresenter, TDrawingGlobe*, int32_t>(className);
    } catch (const EGlobeException& e) {
        stream.Fail(e.what());
    }
    // A name that is neither a presenter class nor an object class stops the read.
    if (!factory)
        stream.Fail("class " + Excerpt(className) + " is neither a presenter nor an object class");
    // The count is checked with at least one byte per presenter before any presenter is built.
    stream.RequireElements(count, 1, "the presenter count");
    for (int32_t k = 0; k < count; ++k) {
        stream.SetContext(className + " " + std::to_string(k));
        std::unique_ptr<TGlobePresenter> presenter = (*factory)(&LayeredGlobe(), 0);
        presenter->ReadFromStream(*m_reader);
        Presenters().Add(presenter);
    }
}

int TGlobeLYRStreamReader::ObjectClassNumber(TBoundedReader& stream, const std::string& name)
{
    // A name already seen keeps its first number, so objects of one class share an entry in
    // m_classNames.
    for (size_t k = 0; k < m_classNames.size(); ++k)
        if (m_classNames[k] == name)
            return static_cast<int>(k);
    if (!FindObjectClass(stream, name))
        stream.Fail("class " + Excerpt(name) + " is not an object class");
    // The metadata file keeps class numbers in a signed byte.
    if (m_classNames.size() >= 127)
        stream.Fail("too many object classes");
    // With 127 names already listed, the next new name fails before it is added.
    m_classNames.push_back(name);
    return static_cast<int>(m_classNames.size()) - 1;
}

// Indexes one object per call. This method records where the record starts but does not move the
// stream past it.
bool TGlobeLYRStreamReader::IndexNextObject(TBoundedReader& stream, int index)
{
    if (m_ended)
        return false;
    if (m_groupLeft == 0) {
        stream.SetContext("object group after object " + std::to_string(index));
        const int32_t count = stream.ReadInt32LE("an object group count");
        // A zero group count ends the file; every later call returns false at once.
        if (count == 0) {
            m_ended = true;
            return false;
        }
        const std::string name = stream.ReadShortString("a class name");
        // Each object record takes at least SMALLEST_OBJECT_RECORD bytes, so the count is checked
        // against that size.
        stream.RequireElements(count, SMALLEST_OBJECT_RECORD, "the object count");
        m_groupClass = ObjectClassNumber(stream, name);
        m_groupLeft = count;
        m_index.reserve(m_index.size() + static_cast<size_t>(count));
    }
    // Every entry takes the class of its group, so m_index and the object list stay in the same
    // order.
    m_index.push_back({ m_groupClass, static_cast<int32_t>(stream.Position()) });
    --m_groupLeft;
    return true;
}

std::unique_ptr<TGlobeObject> TGlobeLYRStreamReader::LoadObject(int index, bool)
{
    // Calls after Close fail here, because Release has dropped m_stream. The isNew flag is
    // ignored.
    if (!m_stream || index < 0 || static_cast<size_t>(index) >= m_index.size())
        throw EGlobeException(m_sourceName + ": object " + std::to_string(index) + " has no record");
    const TIndexEntry& entry = m_index[static_cast<size_t>(index)];
    m_stream->SetContext("object " + std::to_string(index));
    m_stream->Seek(static_cast<size_t>(entry.position));
    // at() checks the class number as well.
    const std::string& className = m_classNames.at(static_cast<size_t>(entry.classNumber));
    std::unique_ptr<TGlobeObject> object
        = (*FindGlobeClass<TGlobeObject, TCustomObjectSource*>(className))(this);
    object->LoadFromStream(*m_reader);
    ++m_recordsRead;
    return object;
}

void TGlobeLYRStreamReader::RemoveObject(TGlobeObject& object)
{
    // The index follows the entries, so a record is always read for its own object.
    const int index = object.ObjectIndex;
    // The check is made before the base class removes the object, while the index still refers to
    // the object's position in the list.
    const bool listed = index >= 0 && index < Count() && &GetObjectData(index) == &object;
    TGlobeFileReader::RemoveObject(object);
    // The entry is erased only when the object really was at that position.
    if (listed && static_cast<size_t>(index) < m_index.size())
        m_index.erase(m_index.begin() + index);
}

void TGlobeLYRStreamReader::MoveObject(int from, int to)
{
    const auto size = static_cast<int>(m_index.size());
    // The index entry moves only when both positions exist in the index and in the object list.
    // The base move always runs.
    if (from >= 0 && to >= 0 && from < size && to < size && from < Count() && to < Count()) {
        const TIndexEntry entry = m_index[static_cast<size_t>(from)];
        m_index.erase(m_index.begin() + from);
        m_index.insert(m_index.begin() + to, entry);
    }
    TGlobeFileReader::MoveObject(from, to);
}

// --- Metadata file ----------------------------------------------------------------

void TGlobeLYRStreamReader::SaveMetaData()
{
    // NoCache or an empty metadata name means that no metadata file is written.
    const std::string metaName = NoCache ? std::string() : MetaDataFileName(FileName());
    if (metaName.empty())
        return;
    TGlobeStreamWriter writer;
    writer.WriteWord(METADATA_MAGIC);
    WriteSourceData(writer);
    writer.WriteInteger(static_cast<int32_t>(m_classNames.size()));
    for (const std::string& name : m_classNames)
        writer.WriteShortString(name);
    writer.WriteInteger(static_cast<int32_t>(m_index.size()));
    // Each entry takes five bytes: a signed byte for the class, then the int32 position. The class
    // number fits in the byte because ObjectClassNumber stops at 127 classes.
    for (const TIndexEntry& entry : m_index) {
        writer.WriteShortInt(static_cast<int8_t>(entry.classNumber));
        writer.WriteInteger(entry.position);
    }
    ObjectDetails().Write(writer, Count());
    WriteMetaDataFile(metaName, writer.Bytes());
}

void TGlobeLYRStreamReader::LoadMetaData()
{
    m_metaDataLoaded = false;
    const std::string metaName = NoCache ? std::string() : MetaDataFileName(FileName());
    // A missing or stale metadata file is ignored silently, and Open then scans the layer file.
    if (metaName.empty() || !QFileInfo(fromCp1252(metaName)).isFile() || !IsCurrent(metaName, FileName()))
        return;
    QFile file(fromCp1252(metaName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    file.close();
    TBoundedReader bytes(
        std::span(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())),
        metaName);
    // m_metaDataLoaded is set only after every read and check has passed.
    try {
        ReadMetaData(bytes);
        m_metaDataLoaded = true;
    } catch (const EGlobeException&) {
        // A bad metadata file goes; the layer file is scanned instead.
        ClearObjects();
        m_index.clear();
        m_classNames.clear();
        QFile::remove(fromCp1252(metaName));
    }
}

void TGlobeLYRStreamReader::ReadMetaData(TBoundedReader& bytes)
{
    if (bytes.ReadUInt16LE("the magic") != METADATA_MAGIC)
        bytes.Fail("not a metadata file");
    TGlobeStreamReader reader(bytes);
    // The source data comes first; the object count that is checked below depends on it.
    ReadSourceData(reader);
    m_index.clear();
    m_classNames.clear();
    // ObjectClassNumber must return 0, 1, 2 and so on in turn. A repeated name returns its earlier
    // number and fails the check.
    const size_t classes = bytes.ReadCountLE(1, "the class count");
    for (size_t k = 0; k < classes; ++k)
        if (ObjectClassNumber(bytes, bytes.ReadShortString("a class name")) != static_cast<int>(k))
            bytes.Fail("a class is listed twice");
    // Each entry counts as INDEX_ENTRY_SIZE bytes, so a count larger than the remaining bytes
    // allow fails before the vector grows.
    const size_t entries = bytes.ReadCountLE(INDEX_ENTRY_SIZE, "the index count");
    if (entries != static_cast<size_t>(Count()))
        bytes.Fail("the index does not match the object count");
    m_index.reserve(entries);
    for (size_t k = 0; k < entries; ++k) {
        const auto classNumber = static_cast<int8_t>(bytes.ReadUInt8("a class number"));
        const int32_t position = bytes.ReadInt32LE("a position");
        if (classNumber < 0 || static_cast<size_t>(classNumber) >= classes)
            bytes.Fail("class number " + std::to_string(classNumber) + " out of range");
        // A position must lie inside the layer file, so LoadObject never seeks past its end.
        if (position < 0 || static_cast<size_t>(position) >= m_bytes.size())
            bytes.Fail("position " + std::to_string(position) + " lies outside the layer file");
        m_index.push_back({ classNumber, position });
    }
    // The object details are read for the same Count() that the index was checked against.
    ObjectDetails().Read(bytes, Count());
}

// --- TGlobeLYRReader ------------------------------------------------------------------

TGlobeLYRReader::TGlobeLYRReader(TLayeredGlobe& globe)
    : TGlobeLYRStreamReader(globe)
{
}

TGlobeLYRReader::~TGlobeLYRReader()
{
    if (Active())
        TGlobeLYRReader::SetActive(false);
}

bool TGlobeLYRReader::Open()
{
    const std::string& name = FileName();
    if (name.empty() || !QFileInfo(fromCp1252(name)).isFile())
        return false;
    // The source is named after the file part of FileName, without its folder.
    Name = toCp1252(QFileInfo(fromCp1252(name)).fileName());
    m_mapped = std::make_unique<TMemoryMapStream>(name);
    // The mapping is created before SetStream, and must stay alive for as long as the stream reads
    // it.
    SetStream(m_mapped->Bytes(), name);
    try {
        return TGlobeLYRStreamReader::Open();
    } catch (...) {
        // The stream is detached before the mapping is released, so no span ever points into
        // released memory.
        SetStream({}, {});
        m_mapped.reset();
        throw;
    }
}

bool TGlobeLYRReader::Close()
{
    // The source is detached and unmapped before the base Close runs.
    SetStream({}, {});
    m_mapped.reset();
    return TGlobeLYRStreamReader::Close();
}
