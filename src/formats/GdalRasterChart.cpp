/*
 * Opens a raster file with GDAL, finds where it lies in WGS 84 longitude and latitude, and fixes a
 * grid whose corner and pixel size are whole GlobeUnits. LoadRaster builds a TChartPyramid over
 * that grid. Each tile the pyramid asks for goes through TGdalChartRaster::Warp, which warps the
 * file, or a reduced view of it for coarser levels, onto the tile's grid and indexes the colours.
 * Tiles are cached on disk under the text GridIdentity gives. The pyramid's warper holds a raw
 * pointer to the raster, so the raster has to outlive the pyramid. Each GDAL failure becomes an
 * EGlobeException through TGdalErrorScope.
 */
#include "formats/GdalRasterChart.h"

#include "formats/GdalSupport.h"
#include "formats/IndexedBitmap.h"
#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"
#include "platform/GlobeException.h"

#include <QFileInfo>
#include <QString>

#include <gdal_alg.h>
#include <gdal_priv.h>
#include <gdal_utils.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

// Changes whenever tiles are made differently, so that tiles cached by
// another version are made anew.
constexpr int TILE_FORMAT = 1;

// "%.17g" prints enough digits to read the same double back, so the warp's extent matches the grid
// exactly; std::to_string would keep only six decimals.
std::string Number(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The null-terminated argument list GDAL's utilities take; points into
// `arguments`.
std::vector<char*> ArgumentVector(std::vector<std::string>& arguments)
{
    // The pointers point into the strings' own buffers, so `arguments` must stay alive and
    // unchanged for as long as argv is used.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // The trailing null marks the end of the list for GDAL.
    argv.push_back(nullptr);
    return argv;
}

// A dataset counts as placed in a known system when it has its own spatial reference or control
// points that carry one; otherwise the callers take its coordinates to be EPSG:4326 already.
bool HasCoordinateSystem(GDALDataset& dataset)
{
    return dataset.GetSpatialRef() || (dataset.GetGCPCount() > 0 && dataset.GetGCPSpatialRef());
}

// The longitudes and latitudes the image's edges reach (west, south, east,
// north): GDAL's suggested grid rounds its extent to whole pixels.
bool EdgeExtent(void* transformer, int columns, int rows, double (&extent)[4])
{
    // Samples 65 points along each of the four edges, 260 in all, so an edge that a projection
    // bends still has its bulge counted, not only the corners.
    constexpr int STEPS = 64;
    std::vector<double> x, y, z;
    for (int i = 0; i <= STEPS; ++i) {
        const double along = static_cast<double>(i) / STEPS;
        for (const auto& [px, py] :
            { std::pair { along * columns, 0.0 }, std::pair { along * columns, 1.0 * rows },
                std::pair { 0.0, along * rows }, std::pair { 1.0 * columns, along * rows } }) {
            x.push_back(px);
            y.push_back(py);
            z.push_back(0);
        }
    }
    std::vector<int> success(x.size(), 0);
    // FALSE maps image pixels to the destination system; points that fail are flagged in `success`
    // and skipped below.
    GDALGenImgProjTransform(
        transformer, FALSE, static_cast<int>(x.size()), x.data(), y.data(), z.data(), success.data());
    // Starting from the extremes lets the first successful point set all four edges; if none
    // succeeds, `any` stays false and the extent is not used.
    extent[0] = extent[1] = std::numeric_limits<double>::max();
    extent[2] = extent[3] = std::numeric_limits<double>::lowest();
    bool any = false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (!success[i])
            continue;
        any = true;
        extent[0] = std::min(extent[0], x[i]);
        extent[1] = std::min(extent[1], y[i]);
        extent[2] = std::max(extent[2], x[i]);
        extent[3] = std::max(extent[3], y[i]);
    }
    return any;
}

// Where the image lies in longitude and latitude (west, south, east, north)
// and GDAL's grid for it at its own resolution.
void SuggestedGrid(
    GDALDataset& dataset, const std::string& fileName, double (&transform)[6], double (&extent)[4])
{
    // The transformer maps into geographic WGS 84; a file with no coordinate system is taken to be
    // in degrees already.
    std::vector<const char*> options { "DST_SRS=EPSG:4326" };
    if (!HasCoordinateSystem(dataset))
        options.push_back("SRC_SRS=EPSG:4326");
    options.push_back(nullptr);
    TGdalErrorScope errors;
    void* transformer = GDALCreateGenImgProjTransformer2(
        GDALDataset::ToHandle(&dataset), nullptr, const_cast<char**>(options.data()));
    if (!transformer)
        throw EGlobeException(CannotMessage("abrir a carta", fileName,
            errors.Reason(PortugueseText("a imagem não tem georreferenciamento que a GDAL entenda"))));
    int width = 0, height = 0;
    const CPLErr result = GDALSuggestedWarpOutput(
        GDALDataset::ToHandle(&dataset), GDALGenImgProjTransform, transformer, transform, &width, &height);
    // Placed only when GDAL suggests a non-empty grid and at least one edge point transforms; the
    // transformer is destroyed before either throw.
    const bool placed = result == CE_None && width > 0 && height > 0
        && EdgeExtent(transformer, dataset.GetRasterXSize(), dataset.GetRasterYSize(), extent);
    GDALDestroyGenImgProjTransformer(transformer);
    if (!placed)
        throw EGlobeException(CannotMessage("abrir a carta", fileName,
            errors.Reason(PortugueseText("a imagem não cabe na grade geográfica"))));
}

// Rounds GDAL's pixel size to whole GlobeUnits, at least 1, with -transform[5] because a north-up
// pixel height is negative. The extent widens outwards: left and bottom are floored, top and right
// ceiled. Width and height round up to whole pixels, so with 1000 units across and unitsPerX 300,
// width = (1000+299)/300 = 4, reaching 1200 units. Pixels past the image are left uncovered by the
// warp's alpha band.
TChartGrid WholeUnitGrid(const double (&transform)[6], const double (&extent)[4])
{
    const long double degree = GU_DEGREE;
    TChartGrid grid;
    grid.unitsPerX = std::max<int64_t>(1, std::llround(transform[1] * degree));
    grid.unitsPerY = std::max<int64_t>(1, std::llround(-transform[5] * degree));
    grid.left = static_cast<int64_t>(std::floor(extent[0] * degree));
    grid.top = static_cast<int64_t>(std::ceil(extent[3] * degree));
    const auto right = static_cast<int64_t>(std::ceil(extent[2] * degree));
    const auto bottom = static_cast<int64_t>(std::floor(extent[1] * degree));
    grid.width = std::max<int64_t>((right - grid.left + grid.unitsPerX - 1) / grid.unitsPerX, 1);
    grid.height = std::max<int64_t>((grid.top - bottom + grid.unitsPerY - 1) / grid.unitsPerY, 1);
    return grid;
}

// The -te extent is recomputed from the grid's corner, pixel counts and pixel size, and -ts fixes
// the pixel count, so the output pixels fall exactly on the whole-unit grid. The result stays in
// memory (MEM), as bytes, with an alpha band that marks what the source does not cover.
TGdalDatasetPtr WarpOntoGrid(GDALDataset& dataset, const std::string& fileName, const TChartGrid& grid)
{
    const long double degree = GU_DEGREE;
    // Charts are drawings of few colours: the nearest pixel keeps their lines
    // sharp and their colours their own.
    std::vector<std::string> arguments { "-of", "MEM", "-t_srs", "EPSG:4326", "-te",
        Number(static_cast<double>(grid.left / degree)),
        Number(static_cast<double>((grid.top - grid.height * grid.unitsPerY) / degree)),
        Number(static_cast<double>((grid.left + grid.width * grid.unitsPerX) / degree)),
        Number(static_cast<double>(grid.top / degree)), "-ts", std::to_string(grid.width),
        std::to_string(grid.height), "-r", "near", "-dstalpha", "-ot", "Byte" };
    // The same assumption as in SuggestedGrid: no system means degrees.
    if (!HasCoordinateSystem(dataset)) {
        arguments.push_back("-s_srs");
        arguments.push_back("EPSG:4326");
    }
    std::vector<char*> argv = ArgumentVector(arguments);
    TGdalErrorScope errors;
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(argv.data(), nullptr);
    GDALDatasetH source = GDALDataset::ToHandle(&dataset);
    int usageError = 0;
    // With no destination dataset given, GDALWarp makes a new one; TGdalDatasetPtr then owns it
    // and closes it with GDALClose.
    TGdalDatasetPtr warped(GDALDataset::FromHandle(GDALWarp("", nullptr, 1, &source, options, &usageError)));
    // Freed whether or not the warp succeeded.
    GDALWarpAppOptionsFree(options);
    if (!warped)
        throw EGlobeException(CannotMessage(
            "ler a carta", fileName, errors.Reason(PortugueseText("arquivo danificado ou grande demais"))));
    return warped;
}

// Reads the whole band in one call, one byte per pixel, row after row.
std::vector<uint8_t> ReadBand(GDALRasterBand& band, const TChartGrid& grid, const std::string& fileName)
{
    std::vector<uint8_t> values(static_cast<size_t>(grid.width * grid.height));
    TGdalErrorScope errors;
    if (band.RasterIO(GF_Read, 0, 0, static_cast<int>(grid.width), static_cast<int>(grid.height),
            values.data(), static_cast<int>(grid.width), static_cast<int>(grid.height), GDT_Byte, 0, 0,
            nullptr)
        != CE_None)
        throw EGlobeException(CannotMessage("ler a carta", fileName, errors.Reason("arquivo danificado")));
    return values;
}

// The warped bands (data, then the alpha GDAL added) as RGB pixels.
TRgbPicture PictureOf(GDALDataset& warped, const TChartGrid& grid, const std::string& fileName)
{
    // The last band is the alpha -dstalpha added, and it becomes `covered`. With four or more
    // bands the first three are read as red, green and blue. Otherwise the single data band is
    // read through its colour table, or as grey when it has none.
    const int bands = warped.GetRasterCount();
    TRgbPicture picture;
    picture.width = static_cast<int>(grid.width);
    picture.height = static_cast<int>(grid.height);
    picture.covered = ReadBand(*warped.GetRasterBand(bands), grid, fileName);
    const int colourBands = bands >= 4 ? 3 : 1;
    std::vector<std::vector<uint8_t>> values;
    for (int band = 1; band <= colourBands; ++band)
        values.push_back(ReadBand(*warped.GetRasterBand(band), grid, fileName));
    const GDALColorTable* table = warped.GetRasterBand(1)->GetColorTable();
    picture.pixels.resize(picture.covered.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        if (colourBands == 3) {
            // Packed as 0xRRGGBB.
            picture.pixels[i]
                = uint32_t { values[0][i] } << 16 | uint32_t { values[1][i] } << 8 | values[2][i];
        } else if (const GDALColorEntry* entry = table ? table->GetColorEntry(values[0][i]) : nullptr) {
            picture.pixels[i] = static_cast<uint32_t>(entry->c1) << 16 | static_cast<uint32_t>(entry->c2) << 8
                | static_cast<uint32_t>(entry->c3);
        } else {
            // The grey value is repeated in every channel: 0x80 gives 0x808080.
            picture.pixels[i] = uint32_t { values[0][i] } * 0x010101u;
        }
    }
    return picture;
}

// The identity the tile cache keeps with its tiles. It differs whenever the grid, the tile size or
// TILE_FORMAT changes.
std::string GridIdentity(const TChartGrid& grid)
{
    return "grade=" + std::to_string(grid.left) + "," + std::to_string(grid.top) + ","
        + std::to_string(grid.unitsPerX) + "," + std::to_string(grid.unitsPerY) + ","
        + std::to_string(grid.width) + "," + std::to_string(grid.height)
        + "\nladrilho=" + std::to_string(TChartPyramid::TILE) + "," + std::to_string(TILE_FORMAT);
}

} // namespace

// The opened file and, per level of the pyramid above the first, a view of
// it with as many times fewer pixels (or its own overviews, which GDAL then
// reads instead): a coarse tile is warped from about as many pixels as it
// has, not from every pixel of the file under it.
class TGdalChartRaster {
public:
    // Level 0 is the opened file itself.
    TGdalChartRaster(TGdalDatasetPtr dataset, std::string fileName)
        : m_fileName(std::move(fileName))
    {
        m_levels.push_back(std::move(dataset));
    }
    // The reduced views read the file: they go first.
    ~TGdalChartRaster()
    {
        // Popping from the back closes the reduced views, which read the file at the front, before
        // the file.
        while (!m_levels.empty())
            m_levels.pop_back();
    }
    TGdalChartRaster(const TGdalChartRaster&) = delete;
    TGdalChartRaster& operator=(const TGdalChartRaster&) = delete;

    // The view for `level` is made on first use.
    TIndexedBitmap Warp(int level, const TChartGrid& grid)
    {
        const TRgbPicture picture
            = PictureOf(*WarpOntoGrid(Level(level), m_fileName, grid), grid, m_fileName);
        return MakeIndexedBitmap(picture);
    }

private:
    // Grows the vector with empty slots up to `level` and fills the slot on demand; `level` must
    // not be negative.
    GDALDataset& Level(int level)
    {
        if (m_levels.size() <= static_cast<size_t>(level))
            m_levels.resize(static_cast<size_t>(level) + 1);
        if (!m_levels[static_cast<size_t>(level)])
            m_levels[static_cast<size_t>(level)] = Reduced(level);
        return *m_levels[static_cast<size_t>(level)];
    }

    // A VRT of the file at 1/2^level of its size each way, at least one pixel: level 2 of a
    // 10000×6000 image is 2500×1500. GDAL scales the georeferencing with it, and the nearest pixel
    // keeps palette indices intact.
    TGdalDatasetPtr Reduced(int level)
    {
        GDALDataset& file = *m_levels.front();
        const auto side = [level](int pixels) { return std::to_string(std::max(1, pixels >> level)); };
        std::vector<std::string> arguments { "-of", "VRT", "-outsize", side(file.GetRasterXSize()),
            side(file.GetRasterYSize()), "-r", "nearest" };
        std::vector<char*> argv = ArgumentVector(arguments);
        TGdalErrorScope errors;
        GDALTranslateOptions* options = GDALTranslateOptionsNew(argv.data(), nullptr);
        int usageError = 0;
        TGdalDatasetPtr reduced(
            GDALDataset::FromHandle(GDALTranslate("", GDALDataset::ToHandle(&file), options, &usageError)));
        GDALTranslateOptionsFree(options);
        if (!reduced)
            throw EGlobeException(
                CannotMessage("ler a carta", m_fileName, errors.Reason("arquivo danificado")));
        return reduced;
    }

    std::string m_fileName;
    std::vector<TGdalDatasetPtr> m_levels;
};

const std::vector<std::string>& GdalChartExtensions()
{
    static const std::vector<std::string> extensions
        = { "tif", "tiff", "kap", "png", "jpg", "jpeg", "jp2", "vrt", "img", "ecw", "sid", "gif" };
    return extensions;
}

// The suffix is compared in lower case, so "Chart.TIF" matches.
bool IsGdalChartFile(const std::string& fileName)
{
    const std::string suffix
        = QFileInfo(QString::fromLatin1(fileName.c_str())).suffix().toLower().toStdString();
    return std::find(GdalChartExtensions().begin(), GdalChartExtensions().end(), suffix)
        != GdalChartExtensions().end();
}

TGdalChartObject::TGdalChartObject(TCustomObjectSource* source)
    : TBitmapObject(source)
{
}

TGdalChartObject::~TGdalChartObject() = default;

TGlobeObject* TGdalChartObject::NewInstance(TCustomObjectSource* source) const
{
    return new TGdalChartObject(source);
}

// Every step that can throw runs before any member changes.
void TGdalChartObject::LoadRaster(const std::string& fileName)
{
    TGdalDatasetPtr dataset = OpenGdalDataset(fileName, GDAL_OF_RASTER);
    if (dataset->GetRasterCount() == 0)
        throw EGlobeException(
            CannotMessage("abrir a carta", fileName, PortugueseText("o arquivo não tem imagem")));
    double transform[6];
    // A file without a geotransform is still accepted when control points place it.
    if (dataset->GetGeoTransform(transform) != CE_None && dataset->GetGCPCount() == 0)
        throw EGlobeException(CannotMessage("abrir a carta", fileName,
            PortugueseText(
                "a imagem não tem georreferenciamento (world file, .aux.xml ou pontos de controle)")));
    double extent[4];
    SuggestedGrid(*dataset, fileName, transform, extent);
    const TChartGrid grid = WholeUnitGrid(transform, extent);
    // Shows the file's own system, else that of its control points; when neither exists,
    // CoordinateSystemText gives the text for assumed WGS 84.
    const TChartGeoreference georeference { CoordinateSystemText(dataset->GetSpatialRef()
                                                    ? dataset->GetSpatialRef()
                                                    : dataset->GetGCPSpatialRef()),
        dataset->GetRasterXSize(), dataset->GetRasterYSize(), static_cast<int>(grid.width),
        static_cast<int>(grid.height) };

    // The raster takes ownership of the dataset; the pyramid's lambda only points at it.
    auto raster = std::make_unique<TGdalChartRaster>(std::move(dataset), fileName);
    auto pyramid = std::make_unique<TChartPyramid>(
        grid,
        [warper = raster.get()](int level, const TChartGrid& tile) { return warper->Warp(level, tile); },
        std::make_unique<TChartTileCache>(fileName, GridIdentity(grid)));
    // A damaged file fails here, while the user opens it, not in a draw.
    pyramid->Tile(pyramid->TopTile());

    // The members are replaced only after the top tile has been made.
    m_pyramid = std::move(pyramid);
    m_raster = std::move(raster);
    m_georeference = georeference;
    SetShownFileName(fileName);
    // The centroid is the grid's north-west corner, with the longitude normalised.
    SetCentroid({ NormalizeLong(grid.left), static_cast<int32_t>(grid.top), 0 });
    SetGlobeUnitsPerPixel(1, static_cast<int32_t>(grid.unitsPerX));
    SetGlobeUnitsPerPixel(2, static_cast<int32_t>(grid.unitsPerY));
}

// Without a pyramid this is the base class's answer. Otherwise the result is cached under
// osValidMER and built from the north-west corner: 1000 rows at 300 units make a height of 300000
// and a bottom of top − 300000, and the width is columns times unitsPerX.
TMER TGdalChartObject::GetMER()
{
    if (!m_pyramid)
        return TBitmapObject::GetMER();
    if (Has(TGlobeObjectState::osValidMER))
        return m_mer;
    State.include(TGlobeObjectState::osValidMER);
    const TGeoPoint corner = GetCentroid();
    const int64_t height = m_pyramid->Base().height * GlobeUnitsPerYPixel();
    m_mer = { corner.Long, static_cast<int32_t>(corner.Lat - height),
        static_cast<int32_t>(m_pyramid->Base().width * GlobeUnitsPerXPixel()), static_cast<int32_t>(height) };
    return m_mer;
}

void TGdalChartObject::Render(TCustomGlobe4& globe, TGlobeObjectStateSet)
{
    if (m_pyramid)
        m_pyramid->Render(globe);
}
