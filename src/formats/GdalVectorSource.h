// The object source over any vector format GDAL reads (GeoPackage, GeoJSON,
// KML, GPX, FlatGeobuf, GML, CSV with coordinates, ...): one GDAL layer of
// the file, one object per feature, read on demand by its feature id and
// brought to WGS 84 longitude and latitude whatever the file's coordinate
// system. One attribute gives the titles. A metadata file (".md") keeps the
// object summaries and the feature ids, so that the next opening reads no
// feature.
//
// A feature without geometry becomes a hidden object, like a shapefile's
// null shape: never drawn nor hit.
#pragma once

#include "formats/GdalSupport.h"
#include "formats/IndexedFileReader.h"
#include "formats/TitleColumns.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OGRFeature;
class OGRLayer;
class TGeoDataObject;

// Registers TGdalVectorSource by name (idempotent).
void RegisterGdalVectorSource();

// The names of the file's layers (Windows-1252), for the user to choose one.
// Raises EGlobeException when GDAL cannot open the file as vector data.
std::vector<std::string> GdalVectorLayerNames(const std::string& fileName);

// The source's (and its layer's) name: the file's name without folder, and
// the GDAL layer's after a ":" when the file holds several.
std::string GdalSourceName(const std::string& fileName, const std::string& layerName, int layerCount);

class TGdalVectorSource : public TIndexedFileReader<int64_t>, public TTitledSource {
public:
    explicit TGdalVectorSource(TLayeredGlobe& globe);
    ~TGdalVectorSource() override;
    std::string ClassName() const override { return "TGdalVectorSource"; }

    // The GDAL layer read; empty = the file's first with features. Set
    // before opening.
    std::string LayerName;
    // The attribute giving the titles; empty = the first named like
    // name/nome or nm_*, when there is one. Set before opening.
    std::string TitleField;
    // No attribute gives titles, not even one named like a title.
    bool NoTitles = false;
    // What opening found: the title attribute in use (empty = none), the
    // layer's coordinate system and its layer count.
    const std::string& TitleFieldInUse() const { return m_titleFieldInUse; }
    const std::string& CoordinateSystem() const { return m_coordinateSystem; }
    int LayerCount() const { return m_layerCount; }

    // False when FileName names no file. A file GDAL cannot read, a missing
    // layer or title attribute raises EGlobeException with a Portuguese
    // message naming the file and the reason.
    bool Open() override;
    bool Close() override;
    std::unique_ptr<TGlobeObject> LoadObject(int index, bool isNew) override;
    // Files with several layers keep one metadata file per layer.
    std::string MetaDataFileName(const std::string& dataFileName) const override;

    // The layer's attributes; a column chosen while open reads the titles
    // again.
    TTitleColumns TitleColumns(int records) override;
    int32_t TitleColumn() const override { return m_titleField; }
    void SetTitleColumn(int32_t column) override;

    void LoadEnvironment(const TGXML_Element* element) override;
    std::unique_ptr<TGXML_Element> SaveEnvironment() const override;

protected:
    void WriteReaderMetaData(TGlobeStreamWriter& writer) override;
    void ReadReaderMetaData(TBoundedReader& bytes) override;

private:
    struct TFeatureDeleter {
        void operator()(OGRFeature* feature) const;
    };
    using TFeaturePtr = std::unique_ptr<OGRFeature, TFeatureDeleter>;

    void Release();
    OGRLayer& ChooseLayer();
    OGRLayer& FirstLayerWithFeatures();
    int ChooseTitleField() const;
    std::vector<std::string> FieldNames() const;
    void ScanFeatures();
    void PlaceHiddenObjects(const std::vector<int>& hidden);
    TFeaturePtr ReadFeature(int index);
    std::unique_ptr<TGlobeObject> NewObject(const OGRFeature& feature);
    std::string TitleOf(const OGRFeature& feature) const;
    int32_t PresenterFor(const TGeoDataObject& object);

    TGdalDatasetPtr m_dataset;
    OGRLayer* m_layer = nullptr;
    TTransformPtr m_transform;
    int m_layerCount = 0;
    int m_titleField = -1;
    std::string m_titleFieldInUse;
    std::string m_coordinateSystem;
    // The feature the scan holds for the object it is making.
    TFeaturePtr m_scanned;
    // The index of the feature the layer's sequential reading gives next;
    // -1 when unknown. Formats without random access read forward from it.
    int m_nextSequential = -1;
};
