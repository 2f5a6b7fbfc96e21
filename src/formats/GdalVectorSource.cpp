#include "formats/GdalVectorSource.h"

#include "formats/GdalGeometry.h"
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

#include <functional>
#include <limits>
#include <optional>
#include <typeinfo>

using enum TGlobeObjectState;

namespace {

// Feature ids are written as two 32-bit halves.
constexpr size_t FEATURE_ID_SIZE = 8;
// Pixels of a point's circle and of a title's letters.
constexpr int32_t POINT_SIZE = 6;
constexpr int32_t TITLE_SIZE = 9;
// Polygons are filled with a light colour, so that holes and titles show.
constexpr TColor SAND = 0xB4E6F0;

bool IsTitleLikeName(const QString& name)
{
    const QString lower = name.toLower();
    return lower == QLatin1String("name") || lower == QLatin1String("nome");
}

// Tells the globe that the scan ended, however it ended.
class TScanProgress {
public:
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

TGdalVectorSource::~TGdalVectorSource()
{
    if (Active())
        TGdalVectorSource::SetActive(false);
}

// --- Opening and closing ----------------------------------------------------------------

bool TGdalVectorSource::Open()
{
    const std::string& name = FileName();
    if (name.empty() || !QFileInfo::exists(fromCp1252(name)))
        return false;
    try {
        m_dataset = OpenGdalDataset(name, GDAL_OF_VECTOR, IsCsvFile(name) ? CSV_OPEN_OPTIONS : nullptr);
        m_layerCount = m_dataset->GetLayerCount();
        m_layer = &ChooseLayer();
        const OGRSpatialReference* system = m_layer->GetSpatialRef();
        m_coordinateSystem = CoordinateSystemText(system);
        m_transform = TransformToWgs84(system, name);
        m_titleField = ChooseTitleField();
        m_titleFieldInUse = m_titleField < 0
            ? std::string()
            : FromGdalText(m_layer->GetLayerDefn()->GetFieldDefn(m_titleField)->GetNameRef());
        Name = GdalSourceName(name, FromGdalText(m_layer->GetName()), m_layerCount);
        LoadMetaData();
        if (!m_metaDataLoaded) {
            ScanFeatures();
            if (LayeredGlobe().SaveMetaDataLocation() != TSaveMetaDataLocation::smdDiscard)
                SaveMetaData();
        }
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

int TGdalVectorSource::ChooseTitleField() const
{
    const OGRFeatureDefn& fields = *m_layer->GetLayerDefn();
    if (!TitleField.empty()) {
        const int index = fields.GetFieldIndex(GdalPath(TitleField).c_str());
        if (index < 0)
            throw EGlobeException(CannotMessage("abrir", FileName(),
                "a camada " + FromGdalText(m_layer->GetName()) + PortugueseText(" não tem o atributo ")
                    + TitleField));
        return index;
    }
    int prefixed = -1;
    for (int i = 0; i < fields.GetFieldCount(); ++i) {
        const QString field = QString::fromUtf8(fields.GetFieldDefn(i)->GetNameRef());
        if (IsTitleLikeName(field))
            return i;
        if (prefixed < 0 && field.startsWith(QLatin1String("nm_"), Qt::CaseInsensitive))
            prefixed = i;
    }
    return prefixed;
}

// --- Scanning and loading ---------------------------------------------------------------

void TGdalVectorSource::ScanFeatures()
{
    TScanProgress progress(LayeredGlobe());
    const int64_t total = m_layer->GetFeatureCount(FALSE);
    SetCount(0);
    m_index.clear();
    std::vector<int> hidden;
    TGdalErrorScope errors;
    m_layer->ResetReading();
    while (TFeaturePtr feature { m_layer->GetNextFeature() }) {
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
        m_scanned.reset();
        progress.Step(Count(), total);
    }
    // A CSV coordinate that is no number is only a warning to GDAL; the
    // object would silently lose its place.
    if (errors.Failed() || (IsCsvFile(FileName()) && errors.Warned()))
        throw EGlobeException(CannotMessage("ler", FileName(), errors.Reason("arquivo danificado")));
    PlaceHiddenObjects(hidden);
}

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
    if (!m_layer || index < 0 || static_cast<size_t>(index) >= m_index.size())
        throw EGlobeException(FileName() + ": object " + std::to_string(index) + " has no record");
    const TFeaturePtr read = m_scanned ? TFeaturePtr() : ReadFeature(index);
    const OGRFeature& feature = m_scanned ? *m_scanned : *read;
    ++m_recordsRead;
    std::unique_ptr<TGlobeObject> object = NewObject(feature);
    if (object->Hidden())
        GetObjectData(index).State.include(osHidden);
    return object;
}

std::unique_ptr<TGlobeObject> TGdalVectorSource::NewObject(const OGRFeature& feature)
{
    auto object = std::make_unique<TGeoDataObject>(this);
    OGRGeometry* geometry = const_cast<OGRFeature&>(feature).GetGeometryRef();
    // A shape the file's system cannot bring to WGS 84 is kept, hidden.
    const bool placed = !geometry || !m_transform || geometry->transform(m_transform.get()) == OGRERR_NONE;
    if (!placed || !FillFromGeometry(*object, geometry))
        object->State.include(osHidden);
    else
        object->SetPresenterID(PresenterFor(*object));
    if (m_titleField >= 0 && feature.IsFieldSetAndNotNull(m_titleField))
        object->Title = FromGdalText(feature.GetFieldAsString(m_titleField));
    const int64_t id = feature.GetFID();
    if (id >= 0 && id <= std::numeric_limits<int32_t>::max())
        object->ID = static_cast<int32_t>(id);
    return object;
}

// Points, lines and polygons each get a presenter of the source that shows
// their titles: the file says nothing of how to draw them.
int32_t TGdalVectorSource::PresenterFor(const TGeoDataObject& object)
{
    if (object.Chains.Count() == 0)
        return SourcePresenter<TPointPresenter>([](TPointPresenter& point) {
            point.PointType = TPointPresenterType::ppCircle;
            point.SetPointUnit(TGlobeUnitTypes::Pixel);
            point.SetPointSize(POINT_SIZE);
            point.PointBrush.SetBrushAttributes(clRed, TGlobeBrushStyle::bsSolid);
        });
    if (object.Closed())
        return SourcePresenter<TPolygonPresenter>([](TPolygonPresenter& polygon) {
            polygon.PolyBrush.SetBrushAttributes(SAND, TGlobeBrushStyle::bsSolid);
        });
    return SourcePresenter<TPolylinePresenter>([](TPolylinePresenter&) {});
}

template <typename Presenter>
int32_t TGdalVectorSource::SourcePresenter(const std::function<void(Presenter&)>& configure)
{
    for (int i = 0; i < Presenters().Count(); ++i)
        if (typeid(Presenters().Presenters(i)) == typeid(Presenter))
            return Presenters().Presenters(i).PresenterID;
    auto presenter = std::make_unique<Presenter>(&LayeredGlobe(), 0);
    configure(*presenter);
    presenter->TitleFont.SetFontAttributes("Arial", clBlack, 0, 0, TGlobeUnitTypes::Pixel, TITLE_SIZE);
    presenter->TitleAlignment = TTitleAlignment::taCenter;
    return Presenters().Add(std::move(presenter));
}

// --- Metadata file ----------------------------------------------------------------------

std::string TGdalVectorSource::MetaDataFileName(const std::string& dataFileName) const
{
    if (m_layerCount <= 1 || !m_layer)
        return TIndexedFileReader::MetaDataFileName(dataFileName);
    return TIndexedFileReader::MetaDataFileName(dataFileName + "." + FromGdalText(m_layer->GetName()));
}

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
    if (bytes.ReadShortString("the layer name") != FromGdalText(m_layer->GetName()))
        bytes.Fail("written for another layer");
    const size_t entries = bytes.ReadCountLE(FEATURE_ID_SIZE, "the feature count");
    if (entries != static_cast<size_t>(Count()))
        bytes.Fail("the feature ids do not match the object count");
    std::vector<int64_t> index(entries);
    for (int64_t& id : index) {
        const uint64_t low = bytes.ReadUInt32LE("a feature id");
        const uint64_t high = bytes.ReadUInt32LE("a feature id");
        id = static_cast<int64_t>(low | (high << 32));
    }
    std::vector<int32_t> hidden(bytes.ReadCountLE(4, "the hidden object count"));
    for (int32_t& i : hidden) {
        i = bytes.ReadInt32LE("a hidden object");
        if (i < 0 || i >= Count())
            bytes.Fail("hidden object " + std::to_string(i) + " does not exist");
    }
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
    }
    TGlobeFileReader::LoadEnvironment(element);
}

std::unique_ptr<TGXML_Element> TGdalVectorSource::SaveEnvironment() const
{
    auto e = TGlobeFileReader::SaveEnvironment();
    if (!LayerName.empty())
        e->AddAttribute("GdalLayer", LayerName);
    if (!TitleField.empty())
        e->AddAttribute("TitleField", TitleField);
    return e;
}
