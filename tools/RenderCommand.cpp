// brumex-tool render: draws a layer file (.lyr, .shp, .mif) or an environment
// document into a PNG picture of a given size, projection, centre and scale,
// without a display. Map pictures for users, and the pictures our tests read.
#include "ToolCommand.h"
#include "ToolText.h"

#include "formats/GdalRasterChart.h"
#include "formats/GdalVectorSource.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeMIFReader.h"
#include "formats/GlobeSHPReader.h"
#include "geo/GXml.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeUnits.h"
#include "platform/GlobeException.h"
#include "platform/SaveFile.h"
#include "view/Globe4.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeUtils.h"
#include "view/LoadFailureText.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace {

const char* const USAGE
    = "  render INPUT OUTPUT.png [--size WxH] [--projection TSphericalPrj|TCartesianPrj|TMercatorPrj]\n"
      "         [--center LONG,LAT] [--altitude NM | --scale PIXELS_PER_GU] [--rotation X,Y,Z]\n"
      "         [--graticule none|behind|front] [--transparent] [--repeat N]\n"
      "      INPUT is a layer file (.lyr, .shp, .mif, or a vector file GDAL reads), a raster\n"
      "      chart GDAL reads (.tif, .kap, .png with a world file...) or an environment document; the "
      "picture\n"
      "      has at most 20000 pixels a side and 67108864 pixels in all (such as 8192x8192);\n"
      "      --repeat draws N more times and prints the median CPU time of a redraw";

// The globe keeps its own window picture and draws straight into ours:
// about eight bytes a pixel, 512 MB at this bound.
constexpr long long MAX_PICTURE_PIXELS = 64LL << 20;
// The per-side bound that --size checks before checking the pixel total.
constexpr int MAX_PICTURE_SIDE = 20000;

// Options left empty are not applied, so the view keeps whatever loading the input set up.
struct TRenderOptions {
    std::string input;
    std::string output;
    int width = 1024;
    int height = 768;
    std::string projection;
    std::optional<std::pair<long double, long double>> centre;
    std::optional<long double> altitudeNM;
    std::optional<long double> scale;
    std::optional<std::array<long double, 3>> rotation;
    std::optional<TGraticuleDraw> graticule;
    bool transparent = false;
    // 0 means draw once and print no timing.
    int repeat = 0;
};

// Splits text at each separator and parses every part. "800x600" with 'x' and count 2 gives {800,
// 600}. A different number of parts throws, so "10" for --center is refused.
std::vector<long double> Numbers(
    const std::string& text, char separator, size_t count, const std::string& option)
{
    std::vector<long double> values;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end - start);
        try {
            values.push_back(StrToExtended(part));
        } catch (const EGlobeException&) {
            throw std::invalid_argument(option + ": '" + Excerpt(part) + "' não é um número");
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (values.size() != count)
        throw std::invalid_argument(option + " precisa de " + std::to_string(count) + " números");
    return values;
}

TGraticuleDraw GraticuleMode(const std::string& text)
{
    if (text == "none")
        return TGraticuleDraw::gdNone;
    if (text == "behind")
        return TGraticuleDraw::gdBehind;
    if (text == "front")
        return TGraticuleDraw::gdInFront;
    throw std::invalid_argument("--graticule aceita none, behind ou front");
}

TRenderOptions ParseOptions(const std::vector<std::string>& args)
{
    TRenderOptions o;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns the option's value and moves past it. When the value is missing it throws before
        // i is advanced.
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw std::invalid_argument(a + " precisa de um valor");
            return args[++i];
        };
        if (a == "--size") {
            const std::string& text = value();
            const std::vector<long double> size = Numbers(text, 'x', 2, a);
            // Checked on the parsed numbers before the int cast, so the cast cannot overflow. The
            // cast drops fractions, so "800.7x600" becomes 800x600.
            if (size[0] < 1 || size[1] < 1 || size[0] > MAX_PICTURE_SIDE || size[1] > MAX_PICTURE_SIDE)
                throw std::invalid_argument("--size deve ficar entre 1x1 e 20000x20000");
            o.width = static_cast<int>(size[0]);
            o.height = static_cast<int>(size[1]);
            // Each side may pass and still exceed the total. For example, 20000x20000 is 400000000
            // pixels.
            if (static_cast<long long>(o.width) * o.height > MAX_PICTURE_PIXELS)
                throw std::invalid_argument("--size " + text + " é uma figura de "
                    + std::to_string(static_cast<long long>(o.width) * o.height)
                    + " pixels; cabem no máximo 67108864 (como 8192x8192)");
        } else if (a == "--projection")
            o.projection = value();
        else if (a == "--center") {
            const std::vector<long double> c = Numbers(value(), ',', 2, a);
            o.centre = { c[0], c[1] };
        } else if (a == "--altitude")
            o.altitudeNM = Numbers(value(), ',', 1, a)[0];
        else if (a == "--scale")
            o.scale = Numbers(value(), ',', 1, a)[0];
        else if (a == "--rotation") {
            const std::vector<long double> r = Numbers(value(), ',', 3, a);
            o.rotation = std::array<long double, 3> { r[0], r[1], r[2] };
        } else if (a == "--graticule")
            o.graticule = GraticuleMode(value());
        else if (a == "--transparent")
            o.transparent = true;
        else if (a == "--repeat") {
            const std::string& text = value();
            // Must be a whole base-10 int of 1 to 100000, with nothing left over.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), o.repeat);
            if (error != std::errc() || end != text.data() + text.size() || o.repeat < 1 || o.repeat > 100000)
                throw std::invalid_argument("--repeat aceita um número inteiro de 1 a 100000");
        } else if (a.starts_with("--"))
            throw std::invalid_argument("opção desconhecida: " + a);
        else
            files.push_back(a);
    }
    // The two arguments that are not options are the input and the output, in that order.
    if (files.size() != 2)
        throw std::invalid_argument(std::string("uso:\n") + USAGE);
    o.input = files[0];
    o.output = files[1];
    return o;
}

// A failure for the user: the input as given on the command line, then why.
std::runtime_error Refusal(const std::string& input, const QString& why)
{
    // The reason is converted with the local 8-bit encoding, as it goes to the terminal.
    return std::runtime_error(input + ": " + why.toLocal8Bit().toStdString());
}

// Anything else would draw an empty globe and answer success.
void CheckEnvironmentDocument(const std::string& input)
{
    // Requires a root with a <TGlobe> child, and under it a <LayerStore> holding at least one
    // <Layer>.
    TGXML_Document document;
    if (!document.LoadFromFile(LibraryFileName(input)))
        throw Refusal(input, QStringLiteral("o arquivo não existe ou não pode ser lido."));
    const TGXML_Element* globe = document.Root().ChildElement("TGlobe");
    if (!globe)
        throw Refusal(input,
            QStringLiteral("não é um mapa (.lyr, .shp, .mif, um arquivo vetorial ou uma carta raster "
                           "que o GDAL lê) nem um documento de ambiente (não tem o elemento <TGlobe>)."));
    const TGXML_Element* store = globe->ChildElement("LayerStore");
    if (!store || !store->ChildElement("Layer"))
        throw Refusal(input, QStringLiteral("o documento de ambiente não tem nenhum layer."));
}

void LoadEnvironment(TGlobe4& globe, const std::string& input)
{
    CheckEnvironmentDocument(input);
    // A layer that does not open is said and left out; the others are drawn.
    TGlobeLayerStore& store = *globe.LayerStore();
    // Each layer that fails prints one warning and loading goes on. The callback captures input by
    // reference.
    store.OnLayerLoadFailure = [&](const TGXML_Element& layer, int position, const std::string& reason) {
        std::fprintf(stderr, "aviso: %s\n",
            LayerLoadFailure(QFile::decodeName(input.c_str()), layer, position, reason)
                .toLocal8Bit()
                .constData());
    };
    try {
        globe.SetEnvironmentFile(LibraryFileName(input));
    } catch (const EGlobeException& e) {
        // The callback is cleared on both the failure path and the success path, so the store
        // keeps no handler that refers to this call's input.
        store.OnLayerLoadFailure = nullptr;
        throw Refusal(input, InPortuguese(e.what()));
    }
    store.OnLayerLoadFailure = nullptr;
    // Layers were listed but none of them opened, which would otherwise draw an empty globe.
    if (store.Count() == 0)
        throw Refusal(input, QStringLiteral("nenhum layer do documento de ambiente pôde ser aberto."));
}

// A raster chart GDAL reads, alone on the globe and zoomed to.
void LoadChart(TGlobe4& globe, const std::string& input)
{
    TGlobeLayer& layer = globe.LayerStore()->CreateLayer("TGlobeLayer");
    // The chart object is built on the new layer's object source.
    auto* chart = new TGdalChartObject(&layer.ObjectSource());
    try {
        chart->LoadRaster(LibraryFileName(input));
    } catch (const EGlobeException& e) {
        throw std::runtime_error(Shown(e.what()));
    }
    ZoomToBitmap(globe, *chart);
}

void LoadInput(TGlobe4& globe, const std::string& input)
{
    // Raster charts are tried first. A file with no layer reader class is treated as an
    // environment document. Everything else opens as a layer file.
    if (IsGdalChartFile(input))
        return LoadChart(globe, input);
    if (ReaderClassForFile(input).empty())
        return LoadEnvironment(globe, input);
    try {
        // A negative result means the file did not open.
        if (OpenLayerFile(globe, input) < 0)
            throw Refusal(input, QStringLiteral("o arquivo não existe ou não pode ser lido."));
    } catch (const EGlobeException& e) {
        throw Refusal(input, InPortuguese(e.what()));
    }
    globe.ZoomToRect(0, 0, 0, 0);
}

void ApplyView(TGlobe4& globe, const TRenderOptions& o)
{
    TGlobeProjection& projection = globe.Projection();
    // A new projection class is set and zoomed to first. Rotation, altitude, scale and centre come
    // after, so they override that zoom.
    if (!o.projection.empty()) {
        projection.SetProjectionClass(o.projection);
        globe.ZoomToRect(0, 0, 0, 0);
    }
    if (o.rotation) {
        projection.SetXRotation((*o.rotation)[0]);
        projection.SetYRotation((*o.rotation)[1]);
        projection.SetZRotation((*o.rotation)[2]);
    }
    if (o.altitudeNM)
        projection.SetAltitude(static_cast<int32_t>(UnitsToGU(TGlobeUnitTypes::NauticalMile, *o.altitudeNM)));
    if (o.scale)
        projection.SetScaleFactor(*o.scale);
    if (o.centre)
        globe.CenterOn(DegToGU(o.centre->first), DegToGU(o.centre->second));
    if (o.graticule)
        globe.SetGraticuleDrawMode(*o.graticule);
    if (o.transparent)
        globe.SetGlobeOptions(globe.GlobeOptions() + TGlobeOptionsSet { TGlobeOption::goTransparentGlobe });
}

std::runtime_error OutOfMemory(const TRenderOptions& o)
{
    return std::runtime_error("não há memória para uma figura de " + std::to_string(o.width) + "x"
        + std::to_string(o.height) + " pixels");
}

void SavePicture(const QImage& image, const std::string& fileName)
{
    QByteArray png;
    // The PNG is encoded into memory first, so an encoding failure writes nothing. Only a complete
    // picture reaches SaveFileAtomically.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    if (!writer.write(image))
        throw std::runtime_error(
            "não foi possível gravar " + fileName + ": " + writer.errorString().toStdString());
    try {
        SaveFileAtomically(LibraryFileName(fileName),
            std::span(
                reinterpret_cast<const std::uint8_t*>(png.constData()), static_cast<size_t>(png.size())));
    } catch (const EGlobeException& e) {
        throw std::runtime_error(Shown(e.what()));
    }
}

// CPU time used by the whole process, in milliseconds.
double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The CPU time of a redraw, the median of `count`; wall time on a busy
// machine says little.
double MedianRedrawMs(TGlobe4& globe, QPainter& painter, const QRect& rect, int count)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const double start = CpuMs();
        globe.RenderToCanvas(painter, rect, true);
        times.push_back(CpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    // With 4 times sorted, the median is the mean of the 2nd and 3rd. With 3 times, it is the 2nd.
    const size_t middle = times.size() / 2;
    return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

int Render(const std::vector<std::string>& args)
{
    const TRenderOptions o = ParseOptions(args);
    // Registers the layer, SHP, MIF and GDAL vector readers before anything is loaded, so
    // LoadInput can find them.
    RegisterLayerFileClasses();
    RegisterSHPReader();
    RegisterMIFReader();
    RegisterGdalVectorSource();
    TGlobe4 globe;
    globe.SetScrollBars(TScrollStyle::ssNone);
    // The globe is a real widget kept off the screen. show and processEvents let it build its own
    // window picture at this size.
    globe.setAttribute(Qt::WA_DontShowOnScreen);
    globe.resize(o.width, o.height);
    globe.show();
    QCoreApplication::processEvents();
    // A null canvas means the globe's picture could not be allocated at this size.
    if (globe.Canvas().Image().isNull())
        throw OutOfMemory(o);
    LoadInput(globe, o.input);
    ApplyView(globe, o);
    // The drawing, separate from the globe's own picture, is at the size asked for.
    QImage image(o.width, o.height, QImage::Format_RGB32);
    if (image.isNull())
        throw OutOfMemory(o);
    {
        // The painter's scope ends before saving, so painting on the image is finished.
        QPainter painter(&image);
        globe.RenderToCanvas(painter, QRect(0, 0, o.width, o.height), true);
        // The timed redraws come after the first drawing and paint over the same image.
        if (o.repeat > 0)
            std::printf("redraw ms: %.2f\n", MedianRedrawMs(globe, painter, image.rect(), o.repeat));
    }
    SavePicture(image, o.output);
    return 0;
}

const ToolCommandRegistrar registrar("render", Render, USAGE);

} // namespace
