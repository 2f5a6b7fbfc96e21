/*
 * Sets GDAL up once and catches its errors quietly so they can be reported. Converts texts between
 * the program's Windows-1252 and GDAL's UTF-8. Opens datasets and coordinate transformations,
 * raising an EGlobeException with a Portuguese message that names the file when one fails.
 */
#include "formats/GdalSupport.h"

#include "platform/Cp1252.h"
#include "platform/GlobeException.h"

#include <QString>

#include <cpl_error.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <mutex>

void InitialiseGdal()
{
    // call_once runs the registration a single time, even when threads race to it.
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        // GDAL keeps decoded raster blocks up to 5 % of the machine's memory;
        // charts are read a tile at a time and keep their own tiles.
        if (!CPLGetConfigOption("GDAL_CACHEMAX", nullptr))
            GDALSetCacheMax64(int64_t { 64 } << 20);
    });
}

TGdalErrorScope::TGdalErrorScope()
{
    // Each scope pushes its handler and pops it when destroyed, so scopes nest in stack order; the
    // reset makes Failed and Warned see only reports made since then.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
}

TGdalErrorScope::~TGdalErrorScope()
{
    CPLPopErrorHandler();
}

bool TGdalErrorScope::Failed() const
{
    return CPLGetLastErrorType() >= CE_Failure;
}

bool TGdalErrorScope::Warned() const
{
    return CPLGetLastErrorType() >= CE_Warning;
}

std::string TGdalErrorScope::Reason(const std::string& portuguese) const
{
    const char* text = CPLGetLastErrorMsg();
    // An empty GDAL message leaves only the Portuguese reason.
    return text && *text ? portuguese + " (GDAL: " + FromGdalText(text) + ")" : portuguese;
}

std::string PortugueseText(const char* text)
{
    return toCp1252(QString::fromUtf8(text));
}

std::string CannotMessage(const std::string& action, const std::string& fileName, const std::string& reason)
{
    return PortugueseText("Não foi possível ") + PortugueseText(action.c_str()) + " " + fileName + ": "
        + reason;
}

std::string GdalPath(const std::string& fileName)
{
    return fromCp1252(fileName).toUtf8().toStdString();
}

std::string FromGdalText(const char* text)
{
    return text ? toCp1252(QString::fromUtf8(text)) : std::string();
}

void TGdalDatasetCloser::operator()(GDALDataset* dataset) const
{
    GDALClose(dataset);
}

// InitialiseGdal runs first so the drivers are registered; read-only is always added to the kind.
TGdalDatasetPtr OpenGdalDataset(const std::string& fileName, unsigned kind, const char* const* openOptions)
{
    InitialiseGdal();
    TGdalErrorScope errors;
    TGdalDatasetPtr dataset(
        GDALDataset::Open(GdalPath(fileName).c_str(), kind | GDAL_OF_READONLY, nullptr, openOptions));
    if (!dataset)
        throw EGlobeException(CannotMessage("abrir", fileName,
            errors.Reason(PortugueseText("arquivo danificado ou de formato que a GDAL não lê"))));
    // Some drivers read the whole file while opening it (GML, OSM) and open
    // what they could parse of a damaged one.
    if (errors.Failed())
        throw EGlobeException(CannotMessage("abrir", fileName, errors.Reason("arquivo danificado")));
    return dataset;
}

void TTransformDeleter::operator()(OGRCoordinateTransformation* transform) const
{
    OGRCoordinateTransformation::DestroyCT(transform);
}

// Traditional GIS order puts longitude first in both systems, whatever axis order their
// definitions give.
TTransformPtr TransformToWgs84(const OGRSpatialReference* from, const std::string& fileName)
{
    if (!from)
        return {};
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference source(*from);
    source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // No transformation is needed when the source already is WGS 84; callers then use the degrees
    // as they are.
    if (source.IsGeographic() && source.IsSame(&wgs84))
        return {};
    TGdalErrorScope errors;
    TTransformPtr transform(OGRCreateCoordinateTransformation(&source, &wgs84));
    if (!transform)
        throw EGlobeException(CannotMessage("converter para WGS 84 as coordenadas de", fileName,
            CoordinateSystemText(from) + ", " + errors.Reason(PortugueseText("sistema desconhecido"))));
    return transform;
}

std::string CoordinateSystemText(const OGRSpatialReference* srs)
{
    if (!srs)
        return PortugueseText("sem sistema de coordenadas (tomado como WGS 84)");
    std::string text = FromGdalText(srs->GetName());
    const char* authority = srs->GetAuthorityName(nullptr);
    const char* code = srs->GetAuthorityCode(nullptr);
    // The code is appended only when both the authority and the code are known.
    if (authority && code)
        text += std::string(" (") + authority + ":" + code + ")";
    return text;
}
