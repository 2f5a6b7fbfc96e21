/*
 * Serves the features of one GDAL vector layer as globe objects. Open picks the layer and the
 * title field, prepares a transformation to WGS 84, and hands ScanFeatures to LoadOrScan. The scan
 * records each feature's id in m_index; the reader metadata also writes and reads that index back.
 * Later, LoadObject finds a feature again by its position in m_index. Objects whose geometry
 * cannot be drawn stay hidden and are placed at the south-west corner of the rest.
 */
#include "formats/GdalVectorSource.h"

#include "formats/GdalGeometry.h"
#include "formats/PlainPresenters.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "platform/GlobeException.h"
#include "view/Colors.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"

#include <QFileInfo>
#include <QString>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <limits>

using enum TGlobeObjectState;

namespace {

// Feature ids are written as two 32-bit halves.
constexpr size_t FEATURE_ID_SIZE = 8;

// Tells the globe that the scan ended, however it ended.
class TScanProgress {
public:
    // Announces the start on construction and the end in the destructor, so an exception during
    // the scan still ends the progress.
    explicit TScanProgress(TLayeredGlobe& globe)
        : m_globe(globe)
    {
        m_globe.Progress(TProgressMessage::pmStart, "Mapping");
    }
    ~TScanProgress() { m_globe.Progress(TProgressMessage::pmEnd, "Finished"); }
    TScanProgress(const TScanProgress&) = delete;
    TScanProgress& operator=(const TScanProgress&) = delete;
    void Step(int done, int64_t total)
    {
        // Reports once every 256 features. The percentage is capped at 100 and is 0 when the total
        // is unknown: 512 of 1000 gives 51.
        if (done % 256 == 0)
            m_globe.Progress(TProgressMessage::pmPercent,
                std::to_string(total > 0 ? std::min<int64_t>(100, done * 100LL / total) : 0));
    }

private:
    TLayeredGlobe& m_globe;
};

// GDAL finds a CSV file's coordinates only in columns of the names given.
const char* const CSV_OPEN_OPTIONS[] = { "X_POSSIBLE_NAMES=x,lon,long,longitude,lng,lon_*,longitude_*",
    "Y_POSSIBLE_NAMES=y,lat,latitude,lat_*,latitude_*", nullptr };

// The suffix is compared regardless of case.
bool IsCsvFile(const std::string& fileName)
{
    return QFileInfo(fromCp1252(fileName)).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

} // namespace

void RegisterGdalVectorSource()
{
    RegisterFileReader<TGdalVectorSource>("TGdalVectorSource");
}

std::vector<std::string> GdalVectorLayerNames(const std::string& fileName)
{
    const TGdalDatasetPtr dataset = OpenGdalDataset(fileName, GDAL_OF_VECTOR);
    std::vector<std::string> names;
    for (OGRLayer* layer : dataset->GetLayers())
        names.push_back(FromGdalText(layer->GetName()));
    return names;
}

// "roads.gpkg:rivers" when the file has several layers, otherwise just the file name.
std::string GdalSourceName(const std::string& fileName, const std::string& layerName, int layerCount)
{
    const std::string file = toCp1252(QFileInfo(fromCp1252(fileName)).fileName());
    return layerCount > 1 ? file + ":" + layerName : file;
}

void TGdalVectorSource::TFeatureDeleter::operator()(OGRFeature* feature) const
{
    OGRFeature::DestroyFeature(feature);
}

TGdalVectorSource::TGdalVectorSource(TLayeredGlobe& globe)
    : TIndexedFileReader(globe)
{
    RegisterGdalVectorSource();
}

// Closes an active source so its dataset is released with it.
TGdalVectorSource::~TGdalVectorSource()
{
    if (Active())
        TGdalVectorSource::SetActive(false);
}

// --- Opening and closing ----------------------------------------------------------------

bool TGdalVectorSource::Open()
{
    const std::string& name = FileName();
    // A missing file answers false instead of throwing.
    if (name.empty() || !QFileInfo::exists(fromCp1252(name)))
        return false;
    try {
        m_dataset = OpenGdalDataset(name, GDAL_OF_VECTOR, IsCsvFile(name) ? CSV_OPEN_OPTIONS : nullptr);
        // ChooseLayer needs the layer count already set.
        m_layerCount = m_dataset->GetLayerCount();
        m_layer = &ChooseLayer();
        const OGRSpatialReference* system = m_layer->GetSpatialRef();
        m_coordinateSystem = CoordinateSystemText(system);
        // Throws when no transformation to WGS 84 exists.
        m_transform = TransformToWgs84(system, name);
        m_titleField = ChooseTitleField();
        // The name of the field that is actually used, empty when there are no titles.
        m_titleFieldInUse = m_titleField < 0
            ? std::string()
            : FromGdalText(m_layer->GetLayerDefn()->GetFieldDefn(m_titleField)->GetNameRef());
        Name = GdalSourceName(name, FromGdalText(m_layer->GetName()), m_layerCount);
        LoadOrScan([this] { ScanFeatures(); });
    } catch (...) {
        Release();
        throw;
    }
    return TGlobeFileReader::Open();
}

bool TGdalVectorSource::Close()
{
    Release();
    return TGlobeFileReader::Close();
}

// Objects go first, while the layer they read from still exists; m_layer points into m_dataset, so
// it is cleared before the dataset closes.
void TGdalVectorSource::Release()
{
    ClearObjects();
    m_index.clear();
    m_scanned.reset();
    m_transform.reset();
    m_layer = nullptr;
    m_dataset.reset();
    m_metaDataLoaded = false;
}

OGRLayer& TGdalVectorSource::ChooseLayer()
{
    if (m_layerCount == 0)
        throw EGlobeException(
            CannotMessage("abrir", FileName(), PortugueseText("o arquivo não tem camadas vetoriais")));
    // With no layer named, the first layer that has a feature is used.
    if (LayerName.empty())
        return FirstLayerWithFeatures();
    OGRLayer* layer = m_dataset->GetLayerByName(GdalPath(LayerName).c_str());
    if (!layer)
        throw EGlobeException(
            CannotMessage("abrir", FileName(), PortugueseText("o arquivo não tem a camada ") + LayerName));
    return *layer;
}

// A GPX file's waypoint layer comes first even when the file holds only a
// track: the first layer that has a feature is the one meant.
OGRLayer& TGdalVectorSource::FirstLayerWithFeatures()
{
    // Reads one feature of each layer, resetting before and after so the chosen layer reads again
    // from its start; if every layer is empty, the first one is used.
    TGdalErrorScope errors;
    for (OGRLayer* layer : m_dataset->GetLayers()) {
        layer->ResetReading();
        const TFeaturePtr first { layer->GetNextFeature() };
        layer->ResetReading();
        if (first)
            return *layer;
    }
    return *m_dataset->GetLayer(0);
}

// -1 means no titles. A named field must exist, otherwise the open fails; with no name given,
// TitleLikeColumn picks one of the field names.
int TGdalVectorSource::ChooseTitleField() const
{
    if (NoTitles)
        return -1;
    const OGRFeatureDefn& fields = *m_layer->GetLayerDefn();
    if (!TitleField.empty()) {
        const int index = fields.GetFieldIndex(GdalPath(TitleField).c_str());
        if (index < 0)
            throw EGlobeException(CannotMessage("abrir", FileName(),
                "a camada " + FromGdalText(m_layer->GetName()) + PortugueseText(" não tem o atributo ")
                    + TitleField));
        return index;
    }
    return TitleLikeColumn(FieldNames());
}

std::vector<std::string> TGdalVectorSource::FieldNames() const
{
    std::vector<std::string> names;
    const OGRFeatureDefn& fields = *m_layer->GetLayerDefn();
    for (int i = 0; i < fields.GetFieldCount(); ++i)
        names.push_back(FromGdalText(fields.GetFieldDefn(i)->GetNameRef()));
    return names;
}

// Samples the first `records` objects, at most Count(); a field that is unset or null gives "".
TTitleColumns TGdalVectorSource::TitleColumns(int records)
{
    TTitleColumns columns;
    if (!m_layer)
        return columns;
    columns.Names = FieldNames();
    for (int i = 0; i < std::min(records, Count()); ++i) {
        const TFeaturePtr feature = ReadFeature(i);
        std::vector<std::string>& values = columns.Samples.emplace_back();
        for (size_t k = 0; k < columns.Names.size(); ++k) {
            const int field = static_cast<int>(k);
            values.push_back(feature->IsFieldSetAndNotNull(field)
                    ? FromGdalText(feature->GetFieldAsString(field))
                    : std::string());
        }
    }
    return columns;
}

// Any column outside the fields, such as -1, turns titles off. Visible objects are released so
// they load again with the new title. Hidden ones stay loaded and have their title changed in
// place.
void TGdalVectorSource::SetTitleColumn(int32_t column)
{
    const std::vector<std::string> names = m_layer ? FieldNames() : std::vector<std::string>();
    const bool known = column >= 0 && static_cast<size_t>(column) < names.size();
    NoTitles = !known;
    TitleField = known ? names[static_cast<size_t>(column)] : std::string();
    if (!m_layer)
        return;
    m_titleField = known ? column : -1;
    m_titleFieldInUse = TitleField;
    for (int i = 0; i < Count(); ++i) {
        if (!GetObjectState(i).contains(osHidden)) {
            ReleaseObject(i);
            continue;
        }
        // Objects without geometry stay loaded where they were placed.
        GetObject(i).Title = TitleOf(*ReadFeature(i));
    }
    NotifyLayers(onObjectChanged, nullptr);
}

// --- Scanning and loading ---------------------------------------------------------------

void TGdalVectorSource::ScanFeatures()
{
    TScanProgress progress(LayeredGlobe());
    // Without forcing a count, GDAL may answer -1; progress then shows 0.
    const int64_t total = m_layer->GetFeatureCount(FALSE);
    SetCount(0);
    m_index.clear();
    std::vector<int> hidden;
    TGdalErrorScope errors;
    m_layer->ResetReading();
    // While m_scanned holds the current feature, the GetObject below builds the object from it
    // without reading the feature again.
    while (TFeaturePtr feature { m_layer->GetNextFeature() }) {
        // Count() is an int, so the scan stops before it overflows.
        if (Count() == std::numeric_limits<int>::max())
            throw EGlobeException(CannotMessage("abrir", FileName(), "objetos demais numa camada"));
        m_index.push_back(feature->GetFID());
        m_scanned = std::move(feature);
        SetCount(Count() + 1);
        // Kept as a summary at once: a million loaded objects would only
        // keep the cache busy discarding them. The few without geometry stay
        // loaded until they are placed.
        if (GetObject(Count() - 1).Hidden())
            hidden.push_back(Count() - 1);
        else
            ReleaseObject(Count() - 1);
        // Cleared so that later loads read by id.
        m_scanned.reset();
        progress.Step(Count(), total);
    }
    // A CSV coordinate that is no number is only a warning to GDAL; the
    // object would silently lose its place.
    if (errors.Failed() || (IsCsvFile(FileName()) && errors.Warned()))
        throw EGlobeException(CannotMessage("ler", FileName(), errors.Reason("arquivo danificado")));
    PlaceHiddenObjects(hidden);
}

// Hidden objects go to the smallest left and bottom among the drawn objects' MERs, or to 0,0 when
// none is drawn.
void TGdalVectorSource::PlaceHiddenObjects(const std::vector<int>& hidden)
{
    if (hidden.empty())
        return;
    // At the south-west corner of what is drawn, so that the layer's extent
    // stays as the shapes make it.
    int32_t left = std::numeric_limits<int32_t>::max(), bottom = left;
    for (int i = 0; i < Count(); ++i) {
        if (GetObjectState(i).contains(osHidden))
            continue;
        const TMER mer = GetObjectMER(i);
        left = std::min(left, mer.Left);
        bottom = std::min(bottom, mer.Bottom);
    }
    if (left == std::numeric_limits<int32_t>::max())
        left = bottom = 0;
    for (const int i : hidden)
        GetObject(i).SetCentroid({ left, bottom, 0 });
}

// Reads by id when the layer supports it; otherwise it searches forward, then once more from the
// start. Asking for ids 5, 6 and 7 in order finds each on the first pass; going back to 2 exhausts
// the first pass and the second finds it.
TGdalVectorSource::TFeaturePtr TGdalVectorSource::ReadFeature(int index)
{
    const int64_t id = m_index[static_cast<size_t>(index)];
    TGdalErrorScope errors;
    TFeaturePtr feature;
    if (m_layer->TestCapability(OLCRandomRead)) {
        feature.reset(m_layer->GetFeature(id));
    } else {
        // Forward from where the reading stands, then once from the start:
        // drawing asks for the objects in order, so the first pass finds them.
        for (int pass = 0; pass < 2 && !feature; ++pass) {
            if (pass == 1)
                m_layer->ResetReading();
            while (TFeaturePtr next { m_layer->GetNextFeature() }) {
                if (next->GetFID() == id) {
                    feature = std::move(next);
                    break;
                }
            }
        }
    }
    if (!feature)
        throw EGlobeException(CannotMessage("ler o objeto " + std::to_string(id) + " de", FileName(),
            errors.Reason("o arquivo mudou desde que foi aberto")));
    return feature;
}

std::unique_ptr<TGlobeObject> TGdalVectorSource::LoadObject(int index, bool)
{
    // `index` must lie within the scanned features.
    if (!m_layer || index < 0 || static_cast<size_t>(index) >= m_index.size())
        throw EGlobeException(FileName() + ": object " + std::to_string(index) + " has no record");
    // During a scan the feature in hand is used, and no read is made.
    const TFeaturePtr read = m_scanned ? TFeaturePtr() : ReadFeature(index);
    const OGRFeature& feature = m_scanned ? *m_scanned : *read;
    ++m_recordsRead;
    std::unique_ptr<TGlobeObject> object = NewObject(feature);
    // Marks the object as hidden in the source's own state for it.
    if (object->Hidden())
        GetObjectData(index).State.include(osHidden);
    return object;
}

std::unique_ptr<TGlobeObject> TGdalVectorSource::NewObject(const OGRFeature& feature)
{
    auto object = std::make_unique<TGeoDataObject>(this);
    // transform() changes the geometry in place, on the feature just read.
    OGRGeometry* geometry = const_cast<OGRFeature&>(feature).GetGeometryRef();
    // A shape the file's system cannot bring to WGS 84 is kept, hidden.
    const bool placed = !geometry || !m_transform || geometry->transform(m_transform.get()) == OGRERR_NONE;
    if (!placed || !FillFromGeometry(*object, geometry))
        object->State.include(osHidden);
    else
        object->SetPresenterID(PresenterFor(*object));
    object->Title = TitleOf(feature);
    const int64_t id = feature.GetFID();
    // Ids outside the int32 range leave ID as it was.
    if (id >= 0 && id <= std::numeric_limits<int32_t>::max())
        object->ID = static_cast<int32_t>(id);
    return object;
}

std::string TGdalVectorSource::TitleOf(const OGRFeature& feature) const
{
    return m_titleField >= 0 && feature.IsFieldSetAndNotNull(m_titleField)
        ? FromGdalText(feature.GetFieldAsString(m_titleField))
        : std::string();
}

// Points, lines and polygons each get a presenter of the source that shows
// their titles: the file says nothing of how to draw them.
int32_t TGdalVectorSource::PresenterFor(const TGeoDataObject& object)
{
    // No chains means a point, and a closed shape means a polygon; anything else is a line.
    return PlainPresenter(*this,
        object.Chains.Count() == 0 ? TPlainShape::Point
            : object.Closed()      ? TPlainShape::Polygon
                                   : TPlainShape::Line);
}

// --- Metadata file ----------------------------------------------------------------------

std::string TGdalVectorSource::MetaDataFileName(const std::string& dataFileName) const
{
    // A file with several layers gets one metadata file per layer, with the layer name added to
    // the file name.
    if (m_layerCount <= 1 || !m_layer)
        return TIndexedFileReader::MetaDataFileName(dataFileName);
    return TIndexedFileReader::MetaDataFileName(dataFileName + "." + FromGdalText(m_layer->GetName()));
}

// Writes the layer name, the id count, each id as its low then its high 32 bits (0x100000002 as 2,
// then 1), then the count and positions of the hidden objects.
void TGdalVectorSource::WriteReaderMetaData(TGlobeStreamWriter& writer)
{
    writer.WriteShortString(FromGdalText(m_layer->GetName()));
    writer.WriteInteger(static_cast<int32_t>(m_index.size()));
    for (const int64_t id : m_index) {
        writer.WriteInteger(static_cast<int32_t>(static_cast<uint64_t>(id) & 0xFFFFFFFFu));
        writer.WriteInteger(static_cast<int32_t>(static_cast<uint64_t>(id) >> 32));
    }
    // The summaries do not keep which objects have no geometry.
    std::vector<int32_t> hidden;
    for (int i = 0; i < Count(); ++i)
        if (GetObjectState(i).contains(osHidden))
            hidden.push_back(i);
    writer.WriteInteger(static_cast<int32_t>(hidden.size()));
    for (const int32_t i : hidden)
        writer.WriteInteger(i);
}

void TGdalVectorSource::ReadReaderMetaData(TBoundedReader& bytes)
{
    // Metadata written for another layer, or for another number of features, is rejected.
    if (bytes.ReadShortString("the layer name") != FromGdalText(m_layer->GetName()))
        bytes.Fail("written for another layer");
    const size_t entries = bytes.ReadCountLE(FEATURE_ID_SIZE, "the feature count");
    if (entries != static_cast<size_t>(Count()))
        bytes.Fail("the feature ids do not match the object count");
    std::vector<int64_t> index(entries);
    for (int64_t& id : index) {
        const uint64_t low = bytes.ReadUInt32LE("a feature id");
        const uint64_t high = bytes.ReadUInt32LE("a feature id");
        // Joins the two halves again: low 2 and high 1 give 0x100000002.
        id = static_cast<int64_t>(low | (high << 32));
    }
    std::vector<int32_t> hidden(bytes.ReadCountLE(4, "the hidden object count"));
    for (int32_t& i : hidden) {
        i = bytes.ReadInt32LE("a hidden object");
        // Each hidden position must be an existing object.
        if (i < 0 || i >= Count())
            bytes.Fail("hidden object " + std::to_string(i) + " does not exist");
    }
    // The index is replaced only after every entry has been read and checked.
    m_index = std::move(index);
    for (const int32_t i : hidden)
        GetObjectData(i).State.include(osHidden);
}

// --- Environment ----------------------------------------------------------------------

void TGdalVectorSource::LoadEnvironment(const TGXML_Element* element)
{
    if (element) {
        LayerName = element->StringAttr("GdalLayer", LayerName);
        TitleField = element->StringAttr("TitleField", TitleField);
        // A TitleColumn of -1, as SaveEnvironment writes it, means no titles.
        NoTitles = element->Int32Attr("TitleColumn", 0) == -1;
    }
    TGlobeFileReader::LoadEnvironment(element);
}

std::unique_ptr<TGXML_Element> TGdalVectorSource::SaveEnvironment() const
{
    // Attributes are added only when they differ from their defaults.
    auto e = TGlobeFileReader::SaveEnvironment();
    if (!LayerName.empty())
        e->AddAttribute("GdalLayer", LayerName);
    if (!TitleField.empty())
        e->AddAttribute("TitleField", TitleField);
    if (NoTitles)
        e->AddInteger("TitleColumn", -1);
    return e;
}
