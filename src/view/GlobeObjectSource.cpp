/*
 * Keeps one entry per object index of a data set, each holding either a light TGlobeObjectData
 * record or the loaded TGlobeObject, and loads objects on demand through LoadObject. GetObject
 * turns a record into an object through LoadIntoEntry, which counts it in the globe's object
 * cache. ReleaseObject and DiscardObjects turn objects back into records. AddObject, RemoveObject
 * and MoveObject change the list, keeping each entry's ObjectIndex, the details and the attached
 * layers in step. The summary record, the metadata file name and the environment element save and
 * restore the source. TGlobeFileReader adds a file name and a MapFile pass that reads every object
 * once.
 */
#include "view/GlobeObjectSource.h"

#include "geo/GXml.h"
#include "geo/GeoMath.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeStream.h"
#include "geo/GlobeUnits.h"
#include "platform/BoundedReader.h"
#include "platform/Cp1252.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/LayeredGlobe.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>

using enum TGlobeObjectState;

namespace {

// The smallest summary of one object: MER, presenter and closed flag.
constexpr size_t OBJECT_SUMMARY_SIZE = 16 + 4 + 1;

// Keeps only the file name without its folder, converting through Cp1252 both ways.
std::string FilePart(const std::string& name)
{
    return toCp1252(QFileInfo(fromCp1252(name)).fileName());
}

// Adds a slash only when the folder lacks one: "maps" and "a.md" give "maps/a.md", "maps/" gives
// the same, and an empty folder gives "a.md".
std::string InFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\')
        return folder + name;
    return folder + "/" + name;
}

// The metadata file of a data file in the user's cache folder. A digest of
// the data file's full path is part of the name, so that files of one name
// in different folders never share one.
std::string InCacheFolder(const std::string& dataFileName)
{
    // The digest is taken from the absolute path, so a relative name and its full path map to one
    // metadata file.
    const QString path = QFileInfo(fromCp1252(dataFileName)).absoluteFilePath();
    const QByteArray digest
        = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    // The result looks like "<cache>/metadata/roads.shp.<16 hex digits>.md" for a data file named
    // roads.shp.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/metadata";
    return InFolder(toCp1252(folder), FilePart(dataFileName) + "." + digest.toStdString() + ".md");
}

} // namespace

void RegisterObjectSources()
{
    // The globe reference is the constructor argument that the registry passes on when it creates
    // a source by name.
    RegisterGlobeClass<TGlobeObjectSource, TGlobeObjectSource, TLayeredGlobe&>("TGlobeObjectSource");
}

// --- Life ---------------------------------------------------------------------

TGlobeObjectSource::TGlobeObjectSource(TLayeredGlobe& globe)
    : m_globe(globe)
    , m_cache(globe.ObjectCache())
    , m_presenters(std::make_unique<TGlobePresenterStore>(&globe))
{
    // The source registers with the cache before the globe is notified, so listeners already find
    // it there.
    m_cache.AddSource(*this);
    m_globe.Notify(TGlobeNotification::gnSourceCreated, this);
}

TGlobeObjectSource::~TGlobeObjectSource()
{
    // Set first: from here on NotifyLayers stays silent and DetachLayer no longer deletes this
    // object a second time.
    m_destroying = true;
    if (!m_cache.Destroying())
        m_globe.Notify(TGlobeNotification::gnSourceFreed, this);
    // Leaving the cache before the entries are freed keeps the cache from reaching this source
    // while it is taken apart.
    m_cache.RemoveSource(*this);
    if (m_active)
        TGlobeObjectSource::SetActive(false);
    SetCount(0);
    // The layers are moved out first, so changes to m_layers made while a layer handles SourceGone
    // cannot disturb the loop.
    for (TGlobeLayer* layer : std::exchange(m_layers, {}))
        layer->SourceGone(*this);
}

TCustomGlobe4& TGlobeObjectSource::Globe() const
{
    return m_globe;
}

void TGlobeObjectSource::SetActive(bool active)
{
    if (active == m_active)
        return;
    // A Close that returns false leaves the source active, and a failed Open leaves it inactive.
    m_active = active ? Open() : !Close();
    if (!m_cache.Destroying())
        m_globe.Notify(TGlobeNotification::gnSourceActiveChanged, this);
}

bool TGlobeObjectSource::Open()
{
    // The base has no data to open; it only asks every layer to refresh, with no particular
    // object.
    NotifyLayers(onObjectChanged, nullptr);
    return true;
}

bool TGlobeObjectSource::Close()
{
    NotifyLayers(onObjectChanged, nullptr);
    return true;
}

void TGlobeObjectSource::Activate()
{
    SetActive(true);
    // Cleared after opening, so only changes made while the source is open count as modifications.
    m_modified = false;
}

void TGlobeObjectSource::Deactivate()
{
    SetActive(false);
}

void TGlobeObjectSource::ClearObjects()
{
    // Emptying the entries disposes every record and object before the presenters are dropped.
    SetCount(0);
    m_presenters->Clear();
}

// --- Entries ------------------------------------------------------------------

void TGlobeObjectSource::CheckIndex(int index, const char* operation) const
{
    // For example, index 5 with 5 objects throws "GetObjectData: Invalid Index 5".
    if (index < 0 || index >= m_count)
        throw std::out_of_range(std::string(operation) + ": Invalid Index " + std::to_string(index));
}

TGlobeObject* TGlobeObjectSource::LoadedObject(int index) const
{
    // Null both for an empty slot and for a slot that holds only a record.
    return dynamic_cast<TGlobeObject*>(m_entries[index].get());
}

void TGlobeObjectSource::SetCount(int n)
{
    // Negative counts are treated as zero.
    n = std::max(n, 0);
    for (int i = m_count - 1; i >= n; --i)
        Dispose(std::move(m_entries[i]));
    // Capacity grows in one step of 256 slots past the need: from 0, SetCount(1) gives 256 slots,
    // and it grows again at 256.
    if (n >= Capacity())
        SetCapacity(n + 255);
    m_count = n;
    // The details are kept at the same length as the entries.
    m_details.SetCount(n);
}

void TGlobeObjectSource::SetCapacity(int n)
{
    n = std::max(n, 0);
    for (int i = Capacity() - 1; i >= n; --i)
        Dispose(std::move(m_entries[i]));
    m_entries.SetLength(n);
    // Shrinking below the count also cuts the count.
    m_count = std::min(m_count, n);
    m_details.SetCount(m_count);
}

void TGlobeObjectSource::Dispose(std::unique_ptr<TGlobeObjectData> entry)
{
    // Plain records need no further work; only loaded objects are known to the cache and the layer
    // stores.
    auto* object = dynamic_cast<TGlobeObject*>(entry.get());
    if (!object)
        return;
    // Taken out already: its destruction must not call back.
    object->ObjectIndex = -1;
    if (object->Has(osDiscardable))
        m_cache.AddCacheMemory(-int64_t { object->MemorySize() });
    for (TGlobeLayer* layer : m_layers)
        if (TGlobeLayerStore* store = layer->Store())
            store->ForgetObject(*object);
}

void TGlobeObjectSource::Renumber(int from)
{
    // Empty slots are skipped; they get their index when GetObjectData fills them.
    for (int i = std::max(from, 0); i < m_count; ++i)
        if (m_entries[i])
            m_entries[i]->ObjectIndex = i;
}

TGlobeObjectData& TGlobeObjectSource::GetObjectData(int index)
{
    CheckIndex(index, "GetObjectData");
    auto& entry = m_entries[index];
    if (!entry) {
        // The osNew state is what LoadIntoEntry uses to tell a never-seen index from a released
        // one.
        entry = std::make_unique<TGlobeObjectData>();
        entry->State = { osNew };
        entry->ObjectIndex = index;
    }
    return *entry;
}

void TGlobeObjectSource::SetObjectData(int index, std::unique_ptr<TGlobeObjectData> record)
{
    CheckIndex(index, "SetObjectData");
    // The old entry is taken out before the new one is stored, and disposed last, so the slot
    // never holds a freed entry.
    std::unique_ptr<TGlobeObjectData> previous = std::move(m_entries[index]);
    if (record)
        record->ObjectIndex = index;
    m_entries[index] = std::move(record);
    Dispose(std::move(previous));
}

TGlobeObject& TGlobeObjectSource::GetObject(int index)
{
    TGlobeObjectData& record = GetObjectData(index);
    // Already loaded when the entry is itself an object; otherwise the record is replaced by a
    // loaded object.
    auto* object = dynamic_cast<TGlobeObject*>(&record);
    if (!object) {
        LoadIntoEntry(index, record);
        object = LoadedObject(index);
    }
    // Every access, loaded now or earlier, gets a new stamp from the cache.
    object->AccessStamp = m_cache.NextStamp();
    return *object;
}

void TGlobeObjectSource::LoadIntoEntry(int index, TGlobeObjectData& record)
{
    const bool isNew = record.Has(osNew);
    std::unique_ptr<TGlobeObject> loaded;
    // The flag makes AddObject and NotifyLayers ignore the object while the reader builds it; it
    // is reset on both paths, including a throw.
    m_loading = true;
    try {
        loaded = LoadObject(index, isNew);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
    if (!loaded)
        throw EGlobeException("TGlobeReader returned nil object");
    // Before the cache counts the object: its chains' versions are part of
    // it. They are built now only when a metadata file will keep them; else
    // drawing builds those it needs.
    m_details.Give(
        index, *loaded, !NoCache && m_globe.SaveMetaDataLocation() != TSaveMetaDataLocation::smdDiscard);
    if (!isNew) {
        // A summary record's or a discarded object's rectangle stays valid.
        loaded->State = record.State;
        loaded->SaveFlags = record.SaveFlags;
        loaded->SetMER(record.GetMER());
        loaded->SourceTag = record.SourceTag;
        loaded->Value = record.Value;
    }
    // A presenter chosen on the record, even for a new index, overrides the one the reader set.
    if (record.PresenterID() != 0)
        loaded->SetPresenterID(record.PresenterID());
    TGlobeObject* object = loaded.get();
    SetObjectData(index, std::move(loaded));
    object->Attached();
    m_globe.FireObjectCreate(*object);
    // A record made from a released object still carries osDiscardable; clearing it keeps a
    // NoCache object from being subtracted from memory the cache never counted.
    object->State.exclude(osDiscardable);
    if (!NoCache) {
        // Trimming the cache never takes the object being handed out.
        object->State.include(osDiscardable);
        m_cache.AddCacheMemory(object->MemorySize(), object);
    }
}

// The base has no data: it returns null, so GetObject on a plain source throws "TGlobeReader
// returned nil object".
std::unique_ptr<TGlobeObject> TGlobeObjectSource::LoadObject(int, bool)
{
    return nullptr;
}

TMER TGlobeObjectSource::GetObjectMER(int index)
{
    // These getters and setters go through GetObjectData: they never load an object, and an empty
    // slot gets an osNew record.
    return GetObjectData(index).GetMER();
}

int32_t TGlobeObjectSource::GetObjectPresenterID(int index)
{
    return GetObjectData(index).PresenterID();
}

TGlobeObjectStateSet TGlobeObjectSource::GetObjectState(int index)
{
    return GetObjectData(index).State;
}

int32_t TGlobeObjectSource::GetObjectSourceTag(int index)
{
    return GetObjectData(index).SourceTag;
}

double TGlobeObjectSource::GetObjectValue(int index)
{
    return GetObjectData(index).Value;
}

void TGlobeObjectSource::SetObjectMER(int index, const TMER& mer)
{
    GetObjectData(index).SetMER(mer);
}

void TGlobeObjectSource::SetObjectPresenterID(int index, int32_t id)
{
    TGlobeObjectData& record = GetObjectData(index);
    // An object calls back here from its own setter.
    if (record.PresenterID() != id)
        record.SetPresenterID(id);
}

void TGlobeObjectSource::SetObjectState(int index, TGlobeObjectStateSet state)
{
    GetObjectData(index).State = state;
}

void TGlobeObjectSource::SetObjectValue(int index, double value)
{
    GetObjectData(index).Value = value;
}

void TGlobeObjectSource::SetObjectSourceTag(int index, int32_t value)
{
    GetObjectData(index).SourceTag = value;
}

TGlobeLayer* TGlobeObjectSource::Layers(int index) const
{
    // Outside 0 .. LayerCount-1 this returns null rather than throwing.
    return index >= 0 && index < LayerCount() ? m_layers[static_cast<size_t>(index)] : nullptr;
}

TMER TGlobeObjectSource::GetSourceMER()
{
    // With no objects the result is a unit rectangle at the origin.
    if (m_count == 0)
        return { 0, 0, 1, 1 };
    int64_t minLeft = INT64_MAX, minBottom = INT64_MAX, maxRight = INT64_MIN, maxTop = INT64_MIN;
    for (int i = 0; i < m_count; ++i) {
        const TMER mer = GetObjectMER(i);
        // The left and bottom edges end one unit below the smallest: objects at Left 10 and Left
        // 20, each 5 wide, give left 9, right 25 and width 16.
        if (mer.Left < minLeft)
            minLeft = int64_t { mer.Left } - 1;
        if (mer.Bottom < minBottom)
            minBottom = int64_t { mer.Bottom } - 1;
        // The edges are summed in 64 bits, so large rectangles cannot overflow before the clamp.
        maxRight = std::max(maxRight, int64_t { mer.Left } + mer.Width);
        maxTop = std::max(maxTop, int64_t { mer.Bottom } + mer.Height);
    }
    // Only the horizontal extent is clamped, to plus and minus GU_180_DEGREE.
    minLeft = std::max<int64_t>(minLeft, -GU_180_DEGREE);
    maxRight = std::min<int64_t>(maxRight, GU_180_DEGREE);
    return { static_cast<int32_t>(minLeft), static_cast<int32_t>(minBottom),
        static_cast<int32_t>(maxRight - minLeft), static_cast<int32_t>(maxTop - minBottom) };
}

// --- Objects joining and leaving ---------------------------------------------

void TGlobeObjectSource::AddObject(TGlobeObject& object)
{
    // While loading, the object being built comes into its entry through LoadIntoEntry instead.
    if (m_loading)
        return;
    SetCount(m_count + 1);
    const int index = m_count - 1;
    // The entry takes ownership of the object.
    m_entries[index].reset(&object);
    object.AccessStamp = m_cache.NextStamp();
    object.ObjectIndex = index;
    object.Attached();
    // The rectangle of an added object is not taken as valid.
    object.State.exclude(osValidMER);
    // The layers are told after the object has its index and is attached.
    NotifyLayers(onObjectAdded, &object);
    m_modified = true;
}

void TGlobeObjectSource::RemoveObject(TGlobeObject& object)
{
    const int index = object.ObjectIndex;
    // Only an object that really sits at its own index is removed; any other call does nothing.
    if (index < 0 || index >= m_count || m_entries[index].get() != &object)
        return;
    // The layers hear of the removal while the object still sits in the list.
    NotifyLayers(onObjectRemoved, &object);
    if (object.Has(osDiscardable))
        m_cache.AddCacheMemory(-int64_t { object.MemorySize() });
    object.State = { osDeleted };
    (void)m_entries[index].release();
    m_entries.Delete(index);
    m_entries.SetLength(Capacity() + 1);
    --m_count;
    m_details.Erase(index);
    // Later objects move down one: removing index 2 of 5 makes the former 3 and 4 become 2 and 3.
    Renumber(index);
    object.ObjectIndex = -1;
    m_modified = true;
}

void TGlobeObjectSource::ObjectFreed(TGlobeObject& object)
{
    if (!m_cache.Destroying())
        m_globe.Notify(TGlobeNotification::gnObjectFreed, &object);
}

void TGlobeObjectSource::MoveObject(int from, int to)
{
    // Indices out of range are ignored without an error.
    if (from < 0 || to < 0 || from >= m_count || to >= m_count)
        return;
    m_entries.Move(from, to);
    m_details.Move(from, to);
    // A move shifts every entry between from and to, so all indices are renumbered.
    Renumber(0);
    NotifyLayers(onObjectChanged, nullptr);
    m_modified = true;
}

void TGlobeObjectSource::DiscardObjects()
{
    // Releasing keeps the count, so the loop visits every index once.
    for (int i = 0; i < m_count; ++i) {
        TGlobeObject* object = LoadedObject(i);
        if (!object || !object->Has(osDiscardable))
            continue;
        if (object->Selected())
            object->SetSelected(false);
        ReleaseObject(i);
    }
}

void TGlobeObjectSource::ReleaseObject(int index)
{
    const TGlobeObject* object = LoadedObject(index);
    if (!object)
        return;
    // The record keeps what Assign copies from the object; the object itself is disposed by
    // SetObjectData, which takes it out of the cache's memory.
    auto record = std::make_unique<TGlobeObjectData>();
    record->Assign(*object);
    SetObjectData(index, std::move(record));
}

int64_t TGlobeObjectSource::CacheMemorySize() const
{
    int64_t total = 0;
    // Only discardable objects count, the same ones the cache was told about.
    for (int i = 0; i < m_count; ++i)
        if (const TGlobeObject* object = LoadedObject(i); object && object->Has(osDiscardable))
            total += object->MemorySize();
    return total;
}

void TGlobeObjectSource::CollectDiscardable(std::vector<TGlobeObject*>& list) const
{
    for (int i = 0; i < m_count; ++i)
        if (TGlobeObject* object = LoadedObject(i); object && object->Has(osDiscardable))
            list.push_back(object);
}

// --- Layers -------------------------------------------------------------------

void TGlobeObjectSource::NotifyLayers(int kind, TGlobeObject* object)
{
    // An object being read is not in the list yet; nobody needs to hear of it.
    if (m_loading || m_destroying)
        return;
    // The loop runs over a copy, so a layer that attaches or detaches while handling the notice
    // cannot disturb it.
    for (TGlobeLayer* layer : std::vector<TGlobeLayer*>(m_layers))
        layer->Notify(kind, object);
}

void TGlobeObjectSource::AttachLayer(TGlobeLayer& layer)
{
    // Attaching a layer twice keeps a single entry.
    if (std::find(m_layers.begin(), m_layers.end(), &layer) == m_layers.end())
        m_layers.push_back(&layer);
}

void TGlobeObjectSource::DetachLayer(TGlobeLayer& layer)
{
    std::erase(m_layers, &layer);
    // After the last layer leaves, the source no longer exists; callers must not use it after this
    // call.
    if (m_layers.empty() && !m_destroying)
        delete this;
}

// --- Summary record -------------------------------------------------------------

void TGlobeObjectSource::ReadSourceData(TGlobeStreamReader& reader)
{
    // The stream always uses the current format version.
    SetGlobeFileVersion(GLOBE_FILE_VERSION);
    TBoundedReader& bytes = reader.Reader();
    const int32_t presenters = reader.ReadInteger();
    // The count is checked together with the smallest byte size of one element, one byte per
    // presenter, before anything is read.
    bytes.RequireElements(presenters, 1, "the presenter count");
    for (int32_t i = 0; i < presenters; ++i) {
        // Each presenter is created by its class name read from the stream, then reads its own
        // data.
        auto presenter = CreateGlobeClass<TGlobePresenter, TDrawingGlobe*, int32_t>(
            reader.ReadShortString(), &m_globe, 0);
        presenter->ReadFromStream(reader);
        m_presenters->Add(presenter);
    }
    const int32_t objects = reader.ReadInteger();
    // Each object summary takes at least OBJECT_SUMMARY_SIZE bytes.
    bytes.RequireElements(objects, OBJECT_SUMMARY_SIZE, "the object count");
    // Emptying first disposes every old entry, so no previous object survives in a reused slot.
    SetCount(0);
    SetCount(objects);
    for (int32_t i = 0; i < objects; ++i) {
        auto record = std::make_unique<TGlobeObjectData>();
        record->SetMER(reader.ReadMER());
        // Records start with a valid rectangle and without osNew, so loading them later keeps the
        // stored rectangle.
        record->State = { osValidMER };
        record->SetPresenterID(reader.ReadInteger());
        if (reader.ReadBoolean())
            record->State.include(osClosed);
        SetObjectData(i, std::move(record));
    }
}

void TGlobeObjectSource::WriteSourceData(TGlobeStreamWriter& writer)
{
    SetGlobeFileVersion(GLOBE_FILE_VERSION);
    // The order here is the order ReadSourceData expects: presenters with class names, then per
    // object its rectangle, presenter and closed flag.
    writer.WriteInteger(m_presenters->Count());
    for (int i = 0; i < m_presenters->Count(); ++i) {
        const TGlobePresenter& presenter = m_presenters->Presenters(i);
        writer.WriteShortString(presenter.ClassName());
        presenter.WriteToStream(writer);
    }
    writer.WriteInteger(m_count);
    for (int i = 0; i < m_count; ++i) {
        // These reads go through records and do not load the objects.
        writer.WriteMER(GetObjectMER(i));
        writer.WriteInteger(GetObjectPresenterID(i));
        writer.WriteBoolean(GetObjectState(i).contains(osClosed));
    }
}

std::string TGlobeObjectSource::MetaDataFileName(const std::string& dataFileName) const
{
    // An empty or all-space name means no metadata file.
    const std::string name = std::string(TrimSpaces(dataFileName));
    if (name.empty())
        return {};
    const std::string metaName = name + ".md";
    switch (m_globe.SaveMetaDataLocation()) {
    case TSaveMetaDataLocation::smdInDataDirectory: {
        // Without a data folder the file is a cache of the user's: never
        // beside the data file, whose folder may be read-only or shared.
        const std::string folder = std::string(TrimSpaces(m_globe.DataDirectory()));
        // With a data folder, "roads.shp" becomes "<folder>/roads.shp.md".
        return folder.empty() ? InCacheFolder(name) : InFolder(folder, FilePart(metaName));
    }
    case TSaveMetaDataLocation::smdWithDataFile:
        // Beside the data file: "roads.shp" gives "roads.shp.md".
        return metaName;
    case TSaveMetaDataLocation::smdWithExeFile:
        return InFolder(toCp1252(QCoreApplication::applicationDirPath()), FilePart(metaName));
    case TSaveMetaDataLocation::smdDiscard:
        break;
    }
    // smdDiscard, and any other value, means no metadata file.
    return {};
}

// --- Environment ----------------------------------------------------------------

void TGlobeObjectSource::LoadEnvironment(const TGXML_Element*) { }

std::unique_ptr<TGXML_Element> TGlobeObjectSource::SaveEnvironment() const
{
    auto e = std::make_unique<TGXML_Element>();
    // The class name lets the source be created again by name.
    e->AddAttribute("Class", ClassName());
    return e;
}

// --- TGlobeFileReader -------------------------------------------------------------

void TGlobeFileReader::SetFileName(const std::string& name)
{
    // The stored name is the one the globe resolves, not the one passed in.
    m_fileName = LayeredGlobe().FindDataFile(name);
}

bool TGlobeFileReader::ReadHeader(TBoundedReader&)
{
    // The base has no header and no objects, so MapFile on it maps nothing.
    return true;
}

bool TGlobeFileReader::IndexNextObject(TBoundedReader&, int)
{
    return false;
}

bool TGlobeFileReader::MapFile(TBoundedReader& stream)
{
    TLayeredGlobe& globe = LayeredGlobe();
    globe.Progress(TProgressMessage::pmStart, "Mapping");
    // The size, taken before the loop, is the basis of the percentages.
    const size_t size = stream.Size();
    stream.Seek(0);
    SetCount(0);
    bool ok = false;
    try {
        ok = ReadHeader(stream);
        // The index about to be mapped is the current count; the entry is added only after
        // IndexNextObject finds one.
        while (ok && IndexNextObject(stream, Count())) {
            SetCount(Count() + 1);
            // Reading each object once makes the reader load it now.
            GetObject(Count() - 1);
            // Progress goes out every 256 objects: at position 512 of 2048 bytes it reports "25",
            // and an empty stream reports "100".
            if (Count() % 256 == 0)
                globe.Progress(TProgressMessage::pmPercent,
                    std::to_string(size == 0 ? 100 : stream.Position() * 100 / size));
        }
    } catch (...) {
        // The end message goes out on the exception path too, so the progress display always ends.
        globe.Progress(TProgressMessage::pmEnd, "Finished");
        throw;
    }
    globe.Progress(TProgressMessage::pmEnd, "Finished");
    return ok;
}

void TGlobeFileReader::LoadEnvironment(const TGXML_Element* element)
{
    TGlobeObjectSource::LoadEnvironment(element);
    // Without an element only the base's work is done and the file name stays as it is.
    if (element)
        SetFileName(element->StringAttr("Filename"));
}

std::unique_ptr<TGXML_Element> TGlobeFileReader::SaveEnvironment() const
{
    auto e = TGlobeObjectSource::SaveEnvironment();
    std::string name = m_fileName;
    const std::string folder = std::string(TrimSpaces(LayeredGlobe().DataDirectory()));
    if (!folder.empty()) {
        const QString relative = QDir(fromCp1252(folder)).relativeFilePath(fromCp1252(name));
        // Kept relative only inside the data folder: "/data" with "/data/roads/a.shp" stores
        // "roads/a.shp", while "/other/a.shp" keeps its full name.
        if (!relative.startsWith(".."))
            name = toCp1252(relative);
    }
    e->AddAttribute("Filename", name);
    return e;
}
