// What the GDAL readers share: the library set up once, its errors caught
// and turned into Portuguese messages that name the file, and the
// transformation of any coordinate system to WGS 84 longitude and latitude.
#pragma once

#include <memory>
#include <string>

class GDALDataset;
class OGRCoordinateTransformation;
class OGRSpatialReference;

// Registers GDAL's drivers (idempotent).
void InitialiseGdal();

// While alive, GDAL's errors are kept quiet (not printed) and the last one is
// remembered for the message; nests with other scopes.
class TGdalErrorScope {
public:
    TGdalErrorScope();
    ~TGdalErrorScope();
    TGdalErrorScope(const TGdalErrorScope&) = delete;
    TGdalErrorScope& operator=(const TGdalErrorScope&) = delete;
    // A failure was reported since the scope began.
    bool Failed() const;
    // A warning or a failure was (GDAL remembers the last report only).
    bool Warned() const;
    // The reason in Portuguese, followed by GDAL's own words when it gave
    // any: "arquivo danificado (GDAL: database disk image is malformed)".
    std::string Reason(const std::string& portuguese) const;
};

// A Portuguese text of the program's source (UTF-8) as the program keeps
// texts (Windows-1252).
std::string PortugueseText(const char* text);
// "Não foi possível <action> <file>: <reason>" (file and reason in
// Windows-1252), for the readers' EGlobeException.
std::string CannotMessage(const std::string& action, const std::string& fileName, const std::string& reason);

// The file name as GDAL takes it (UTF-8) from the program's (Windows-1252).
std::string GdalPath(const std::string& fileName);
// A GDAL text (UTF-8) as the program keeps texts (Windows-1252).
std::string FromGdalText(const char* text);

struct TGdalDatasetCloser {
    void operator()(GDALDataset* dataset) const;
};
using TGdalDatasetPtr = std::unique_ptr<GDALDataset, TGdalDatasetCloser>;

// Opens the file read-only with the GDAL_OF_* kind given (vector or raster)
// and the driver's open options ("NAME=VALUE", null-terminated) when given.
// Raises EGlobeException "Não foi possível abrir <file>: <reason>".
TGdalDatasetPtr OpenGdalDataset(
    const std::string& fileName, unsigned kind, const char* const* openOptions = nullptr);

struct TTransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const;
};
using TTransformPtr = std::unique_ptr<OGRCoordinateTransformation, TTransformDeleter>;

// From `from` to WGS 84 with longitude first; null when `from` is null or
// already WGS 84 geographic (the data's degrees are used as they are).
// Raises EGlobeException naming the file when no transformation exists.
TTransformPtr TransformToWgs84(const OGRSpatialReference* from, const std::string& fileName);
// The system's name and EPSG code when it has one, for the user.
std::string CoordinateSystemText(const OGRSpatialReference* srs);
