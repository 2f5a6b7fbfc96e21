// brumex-tool convert: a shapefile, MIF/MID, layer file or any vector file
// GDAL reads to a layer file, keeping titles and presenters. brumex-tool
// info: what such a file holds.
// Both open the file the same way, as a layer of a globe without a window.
#include "ToolCommand.h"
#include "ToolGlobe.h"
#include "ToolText.h"

#include "formats/GdalRasterChart.h"
#include "formats/GdalVectorSource.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "formats/GlobeMIFReader.h"
#include "formats/GlobeSHPReader.h"
#include "formats/TitleColumns.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "view/Colors.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobePresenterStore.h"
#include "view/GlobeUtils.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace {

// Options left unset stay empty optionals, so later steps can tell "not given" from a given value;
// files holds the positional arguments in order, passed through LibraryFileName.
struct TOptions {
    std::vector<std::string> files;
    std::optional<std::string> titleColumn;
    std::optional<std::string> layerName;
    std::optional<TColor> fill;
    std::optional<TColor> outline;
};

// "#RRGGBB", or what an environment document takes: a colour name with or
// without its "cl" ("navy", "clNavy") or "$" and hexadecimal digits.
TColor ColorOption(const std::string& option, const std::string& text)
{
    // Builds the rejection, not throwing it, so both failure paths below throw the same Portuguese
    // message converted to Cp1252.
    const auto refused = [&] {
        return std::invalid_argument(option + ": '" + Excerpt(text)
            + toCp1252(
                QStringLiteral("' não é uma cor (#RRGGBB, um nome como navy ou clNavy, ou $00BBGGRR)")));
    };
    // Only exactly seven characters starting with '#' take this path. from_chars must consume all
    // six digits, so "#12G456" is refused. Any other '#' text falls through to the colour names.
    if (text.size() == 7 && text[0] == '#') {
        unsigned rgb = 0;
        const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
        if (error != std::errc() || end != text.data() + 7)
            throw refused();
        // Swaps red and blue into $00BBGGRR: "#102030" reads as 0x102030 and becomes 0x302010.
        return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
    }
    // Tries the text as given, then with "cl" in front; the first one StringToColor accepts wins,
    // and its EGlobeException is swallowed so the other spelling can be tried.
    for (const std::string& name : { text, "cl" + text }) {
        try {
            return StringToColor(name);
        } catch (const EGlobeException&) {
        }
    }
    throw refused();
}

TOptions ParseOptions(const std::vector<std::string>& args, const char* usage)
{
    TOptions options;
    // A value option takes the next argument. Given as the last argument, with no value, it falls
    // through to the "--" test and throws the usage. Repeating an option keeps the last value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--title-column" && hasValue)
            options.titleColumn = args[++i];
        else if (arg == "--layer" && hasValue)
            options.layerName = args[++i];
        else if (arg == "--fill" && hasValue)
            options.fill = ColorOption(arg, args[++i]);
        else if (arg == "--outline" && hasValue)
            options.outline = ColorOption(arg, args[++i]);
        else if (arg.starts_with("--"))
            throw std::invalid_argument(std::string("uso: ") + usage);
        else
            options.files.push_back(LibraryFileName(arg));
    }
    return options;
}

std::string LowerExtension(const std::string& file)
{
    // QFileInfo's suffix is the text after the last dot, lowered: "roads.v2.SHP" gives "shp". The
    // name is converted from Cp1252 first.
    std::string extension = QFileInfo(fromCp1252(file)).suffix().toLower().toStdString();
    return extension;
}

std::unique_ptr<TGlobeFileReader> NewReader(TToolGlobe& globe, const std::string& file)
{
    const std::string extension = LowerExtension(file);
    // The extension decides first, so GDAL is asked only for files that are not .shp, .mif or
    // .lyr; anything else it does not claim is refused.
    if (extension == "shp")
        return std::make_unique<TGlobeSHPReader>(globe);
    if (extension == "mif")
        return std::make_unique<TGlobeMIFReader>(globe);
    if (extension == "lyr")
        return std::make_unique<TGlobeLYRReader>(globe);
    if (ReaderClassForFile(file) == "TGdalVectorSource")
        return std::make_unique<TGdalVectorSource>(globe);
    throw std::invalid_argument(file
        + toCp1252(QStringLiteral(": não é um shapefile (.shp), arquivo MIF (.mif), arquivo de layer (.lyr) "
                                  "nem arquivo vetorial que o GDAL lê")));
}

// The titles from the column the option names (its 0-based number, -1 for
// none, or its name).
void ChooseTitleColumn(TGlobeFileReader& reader, const std::string& column)
{
    // Only readers that are titled sources know columns; the names come from TitleColumns(0).
    auto* titled = dynamic_cast<TTitledSource*>(&reader);
    if (!titled)
        throw std::invalid_argument(PortugueseText(
            "--title-column só vale para shapefiles, arquivos MIF e arquivos lidos pelo GDAL"));
    const std::vector<std::string> names = titled->TitleColumns(0).Names;
    const int chosen = TitleColumnNamed(names, column);
    // The code treats a result below -1 as no match, while -1 itself means no titles. The error
    // lists the available columns comma-separated, or says the file has none.
    if (chosen < -1) {
        std::string listed;
        for (const std::string& name : names)
            listed += (listed.empty() ? "" : ", ") + name;
        throw std::invalid_argument(reader.FileName() + PortugueseText(": não há coluna ") + column
            + PortugueseText(" para os títulos")
            + (listed.empty() ? PortugueseText(" (o arquivo não tem atributos)") : " (" + listed + ")"));
    }
    titled->SetTitleColumn(chosen);
}

// Opens the file as the source of a new layer of the globe.
TGlobeLayer& OpenLayer(TToolGlobe& globe, const std::string& file, const TOptions& options)
{
    std::unique_ptr<TGlobeFileReader> owned = NewReader(globe, file);
    // The reader leaves the unique_ptr and is handed to the new layer as its object source; this
    // function keeps only the raw pointer.
    TGlobeFileReader* reader = owned.release();
    TGlobeLayer& layer = globe.Store().CreateLayer("TGlobeLayer");
    layer.SetObjectSource(reader);
    auto* gdal = dynamic_cast<TGdalVectorSource*>(reader);
    // GDAL sources take the layer name and title field as strings before opening, empty when not
    // given. Other readers refuse --layer.
    if (gdal) {
        gdal->LayerName = options.layerName.value_or("");
        gdal->TitleField = options.titleColumn.value_or("");
    } else if (options.layerName) {
        throw std::invalid_argument(
            toCp1252(QStringLiteral("--layer só vale para arquivos lidos pelo GDAL")));
    }
    // The name must be set before activation, which does the reading.
    reader->SetFileName(file);
    try {
        reader->SetActive(true);
    } catch (const EGlobeException& e) {
        // The readers' messages say what, not which file.
        throw EGlobeException(file + ": " + e.what());
    }
    // A reader can fail without throwing and just stay inactive, which is reported as a missing or
    // unreadable file.
    if (!reader->Active())
        throw std::runtime_error(file + PortugueseText(": o arquivo não existe ou não pôde ser lido"));
    // Non-GDAL title columns are chosen only after opening, since the column names come from the
    // opened file.
    if (options.titleColumn && !gdal)
        ChooseTitleColumn(*reader, *options.titleColumn);
    return layer;
}

// Null shapes and empty regions have nothing to draw; a layer file would
// show them as points.
int DropHiddenObjects(TGlobeObjectSource& source)
{
    int dropped = 0;
    // The loop counts downward, so if deleting an object takes it out of the source, the indices
    // still to visit do not move.
    for (int i = source.Count() - 1; i >= 0; --i) {
        if (!source.GetObjectState(i).contains(TGlobeObjectState::osHidden))
            continue;
        delete &source.GetObject(i);
        ++dropped;
    }
    return dropped;
}

template <typename Presenter> int32_t AddPresenter(TGlobeLayer& layer, const TOptions& options)
{
    // The outline is 1 pixel solid, black unless --outline is given. The fill is solid with
    // --fill, or a clear brush otherwise. Titles use Arial 9 pixel black, centred. The answer is
    // the id Add returns.
    auto presenter = std::make_unique<Presenter>(&layer.ObjectSource().LayeredGlobe(), 0);
    presenter->PolyPen.SetPenAttributes(
        options.outline.value_or(clBlack), TPenStyle::psSolid, 1, TGlobeUnitTypes::Pixel);
    if (options.fill)
        presenter->PolyBrush.SetBrushAttributes(*options.fill, TGlobeBrushStyle::bsSolid);
    else
        presenter->PolyBrush.SetBrushAttributes(clWhite, TGlobeBrushStyle::bsClear);
    presenter->TitleFont.SetFontAttributes("Arial", clBlack, 0, 0, TGlobeUnitTypes::Pixel, 9);
    presenter->TitleAlignment = TTitleAlignment::taCenter;
    return layer.Presenters().Add(std::move(presenter));
}

// One presenter for the closed objects and one for the open ones.
void GivePresenters(TGlobeLayer& layer, const TOptions& options)
{
    TGlobeObjectSource& source = layer.ObjectSource();
    // Id 0 stands for a presenter not yet added. The first closed object creates the polygon
    // presenter and the first open one creates the polyline presenter, so a layer gets at most
    // two, and one kind only if it has objects of that kind.
    int32_t closed = 0, open = 0;
    for (int i = 0; i < source.Count(); ++i) {
        const bool isClosed = source.GetObjectState(i).contains(TGlobeObjectState::osClosed);
        int32_t& id = isClosed ? closed : open;
        if (id == 0)
            id = isClosed ? AddPresenter<TPolygonPresenter>(layer, options)
                          : AddPresenter<TPolylinePresenter>(layer, options);
        source.GetObject(i).SetPresenterID(id);
    }
}

const char* const ConvertUsage
    = "convert INPUT OUTPUT.lyr [--layer NAME] [--title-column COLUMN] [--fill COLOR] [--outline COLOR]";

int Convert(const std::vector<std::string>& args)
{
    const TOptions options = ParseOptions(args, ConvertUsage);
    // Exactly one input and one output are required.
    if (options.files.size() != 2)
        throw std::invalid_argument(std::string("uso: ") + ConvertUsage);
    TToolGlobe globe;
    TGlobeLayer& layer = OpenLayer(globe, options.files[0], options);
    // Hidden objects go before presenters are assigned and before writing, so the printed count is
    // what the layer file holds.
    const int dropped = DropHiddenObjects(layer.ObjectSource());
    // Without --fill or --outline, the objects keep whatever presenters the reader gave them.
    if (options.fill || options.outline)
        GivePresenters(layer, options);
    TGlobeLYRWriter(layer).WriteToFile(options.files[1]);
    std::printf("%s: %d objects", Shown(options.files[1]).c_str(), layer.ObjectSource().Count());
    if (dropped > 0)
        std::printf(" (%d empty objects left out)", dropped);
    std::printf("\n");
    return 0;
}

// --- info -------------------------------------------------------------------------

std::string Degrees(int64_t gu, char positive, char negative)
{
    char text[32];
    // Global units become degrees, printed as an absolute value with 4 decimals and the hemisphere
    // letter; zero gets the positive letter, as 0.0000E.
    const long double degrees = static_cast<long double>(gu) / GU_DEGREE;
    std::snprintf(
        text, sizeof text, "%.4Lf%c", degrees < 0 ? -degrees : degrees, degrees < 0 ? negative : positive);
    return text;
}

std::string PresenterText(const TGlobePresenter& presenter)
{
    // Starts with id, class and quoted name; poly presenters add pen and brush colour and style,
    // point presenters their type, size and colours, and other presenters nothing more.
    std::string text
        = std::to_string(presenter.PresenterID) + " " + presenter.ClassName() + " \"" + presenter.Name + "\"";
    if (const auto* poly = dynamic_cast<const TPolyPresenter*>(&presenter)) {
        text += ": pen " + ColorToString(poly->PolyPen.PenColor()) + " style "
            + std::to_string(static_cast<int>(poly->PolyPen.PenStyle())) + " width "
            + std::to_string(poly->PolyPen.PenWidth()) + ", brush "
            + ColorToString(poly->PolyBrush.BrushColor()) + " style "
            + std::to_string(static_cast<int>(poly->PolyBrush.BrushStyle()));
    } else if (const auto* point = dynamic_cast<const TPointPresenter*>(&presenter)) {
        text += ": type " + std::to_string(static_cast<int>(point->PointType)) + " size "
            + std::to_string(point->PointSize()) + ", pen " + ColorToString(point->PointPen.PenColor())
            + ", brush " + ColorToString(point->PointBrush.BrushColor());
    }
    return text;
}

struct TTotals {
    std::map<std::string, int> classes;
    // Hidden objects count only as hidden, never as closed or open.
    int closed = 0, open = 0, points = 0, hidden = 0;
    int64_t chains = 0, vertices = 0;
    std::vector<std::string> titles;
};

TTotals Totals(TGlobeObjectSource& source)
{
    TTotals totals;
    for (int i = 0; i < source.Count(); ++i) {
        TGlobeObject& object = source.GetObject(i);
        ++totals.classes[object.ClassName()];
        if (object.Hidden())
            ++totals.hidden;
        else if (object.Closed())
            ++totals.closed;
        else
            ++totals.open;
        if (auto* data = dynamic_cast<TGeoDataObject*>(&object)) {
            // A point is a visible data object with no chains; the chain and vertex totals include
            // hidden objects too.
            totals.points += data->Chains.Count() == 0 && !object.Hidden() ? 1 : 0;
            totals.chains += data->Chains.Count();
            for (int k = 0; k < data->Chains.Count(); ++k)
                totals.vertices += data->Chains.Chain(k).Count();
        }
        // Keeps the first five non-empty titles, in source order.
        if (totals.titles.size() < 5 && !object.Title.empty())
            totals.titles.push_back(object.Title);
    }
    return totals;
}

const char* const InfoUsage = "info FILE [--layer NAME] [--title-column COLUMN]";

void PrintMER(const TMER& mer)
{
    // Right and top are summed in int64_t, so a Left plus Width beyond the int32 range does not
    // overflow.
    std::printf("MER: %s %s to %s %s (Left %d, Bottom %d, Width %d, Height %d)\n",
        Degrees(mer.Left, 'E', 'W').c_str(), Degrees(mer.Bottom, 'N', 'S').c_str(),
        Degrees(int64_t { mer.Left } + mer.Width, 'E', 'W').c_str(),
        Degrees(int64_t { mer.Bottom } + mer.Height, 'N', 'S').c_str(), mer.Left, mer.Bottom, mer.Width,
        mer.Height);
}

// A raster chart: where GDAL's warp puts it on the geographic grid.
int ChartInfo(const std::string& file)
{
    TToolGlobe globe;
    TGlobeLayer& layer = globe.Store().CreateLayer("TGlobeLayer");
    // The chart object is created on the layer's object source, and its georeference is read only
    // after LoadRaster.
    auto* chart = new TGdalChartObject(&layer.ObjectSource());
    chart->LoadRaster(file);
    const TChartGeoreference& place = chart->Georeference();
    std::printf("%s: %s\n", Shown(file).c_str(), chart->ClassName().c_str());
    std::printf("coordinate system: %s\n", Shown(place.coordinateSystem).c_str());
    std::printf("pixels: %dx%d, on the geographic grid %dx%d of %d x %d GlobeUnits\n", place.sourceWidth,
        place.sourceHeight, place.width, place.height, chart->GlobeUnitsPerXPixel(),
        chart->GlobeUnitsPerYPixel());
    PrintMER(chart->GetMER());
    return 0;
}

int Info(const std::vector<std::string>& args)
{
    const TOptions options = ParseOptions(args, InfoUsage);
    if (options.files.size() != 1)
        throw std::invalid_argument(std::string("uso: ") + InfoUsage);
    // Raster charts are checked first and reported separately; everything else is opened as a
    // vector layer.
    if (IsGdalChartFile(options.files[0]))
        return ChartInfo(options.files[0]);
    TToolGlobe globe;
    // Every object is counted right after the opening read it: kept, not
    // read a second time (a short-lived process holds them all).
    globe.ObjectCache().CacheCapacity = std::numeric_limits<int32_t>::max();
    TGlobeLayer& layer = OpenLayer(globe, options.files[0], options);
    TGlobeObjectSource& source = layer.ObjectSource();
    const TTotals totals = Totals(source);
    std::printf("%s: %s\n", Shown(options.files[0]).c_str(), source.ClassName().c_str());
    // Layer, coordinate system and title attribute lines are printed only for sources read through
    // GDAL.
    if (const auto* gdal = dynamic_cast<const TGdalVectorSource*>(&source)) {
        std::printf("layer: %s (%d in the file)\n", Shown(source.Name).c_str(), gdal->LayerCount());
        std::printf("coordinate system: %s\n", Shown(gdal->CoordinateSystem()).c_str());
        std::printf("title attribute: %s\n", Shown(gdal->TitleFieldInUse()).c_str());
    }
    std::printf("objects: %d (closed %d, open %d, points %d, empty %d)\n", source.Count(), totals.closed,
        totals.open, totals.points, totals.hidden);
    for (const auto& [name, count] : totals.classes)
        std::printf("class %s: %d\n", name.c_str(), count);
    std::printf("chains: %lld, vertices: %lld\n", static_cast<long long>(totals.chains),
        static_cast<long long>(totals.vertices));
    PrintMER(source.GetSourceMER());
    std::printf("presenters: %d\n", source.Presenters().Count());
    for (int i = 0; i < source.Presenters().Count(); ++i)
        std::printf("  %s\n", Shown(PresenterText(source.Presenters().Presenters(i))).c_str());
    for (const std::string& title : totals.titles)
        std::printf("title: %s\n", Shown(title).c_str());
    return 0;
}

// These objects register both commands at start-up, with the usage text and help lines that the
// tool shows.
const ToolCommandRegistrar convertCommand("convert", WithShownErrors(Convert),
    std::string("  ") + ConvertUsage
        + "\n      a shapefile (.shp), MIF (.mif), layer file (.lyr) or vector file GDAL reads"
          "\n      (.gpkg, .geojson, .kml, .gpx, ...) as a layer file; NAME is the GDAL layer (the"
          "\n      first with features by default); COLUMN is the dBASE or MID column (its number from"
          "\n      0, or -1 for none, or its name) or the attribute giving the titles; --fill and --outline "
          "(#RRGGBB or a colour name such"
          "\n      as navy) give every object one presenter");
const ToolCommandRegistrar infoCommand("info", WithShownErrors(Info),
    std::string("  ") + InfoUsage
        + "\n      counts, classes, extent (MER) and presenters of such a file, and the layer,"
          "\n      coordinate system and title attribute of one read through GDAL; for a raster chart"
          "\n      GDAL reads (.tif, .kap, ...), its coordinate system, size and place on the globe");

} // namespace
