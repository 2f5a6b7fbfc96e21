/*
 * Draws geographic objects on the globe's canvas through presenters. The base class places an
 * object's title at one of several alignments. The point presenter draws a symbol, picture or
 * shape at each point, and the poly presenters pass an object's chains to the canvas as lines or
 * filled areas. Each presenter copies settings with Assign, keeps them as XML attributes and child
 * elements, and reads and writes a binary stream whose layout depends on the file version. Clone
 * builds the copy by class name through the registry that RegisterPresenters fills. Each
 * ReadFromStream must consume fields in exactly the order its WriteToStream writes them.
 */
#include "view/GlobePresenter.h"

#include "geo/ChainStore.h"
#include "geo/DevicePoints.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeStream.h"
#include "geo/ProjectionModel.h"
#include "platform/BoundedReader.h"
#include "platform/Cp1252.h"
#include "platform/GlobeException.h"
#include "view/Colors.h"
#include "view/DrawingGlobe.h"
#include "view/GlobeCanvas.h"

#include <QDir>
#include <QImageReader>
#include <cmath>
#include <limits>

using enum TGlobeObjectState;

namespace {

// Symbols of the WingDings font that the program's fonts have under their
// Unicode code points (DejaVu Sans holds them all).
struct WingDingsSymbol {
    int code;
    char16_t unicode;
};
constexpr WingDingsSymbol WINGDINGS[] = {
    { 74, u'\u263A' },
    { 76, u'\u2639' },
    { 78, u'\u2620' },
    { 79, u'\u2690' },
    { 81, u'\u2708' },
    { 82, u'\u263C' },
    { 84, u'\u2744' },
    { 88, u'\u2720' },
    { 89, u'\u2721' },
    { 90, u'\u262A' },
    { 91, u'\u262F' },
    { 108, u'\u25CF' },
    { 110, u'\u25A0' },
    { 111, u'\u25A1' },
    { 113, u'\u2751' },
    { 117, u'\u25C6' },
    { 118, u'\u2756' },
    { 167, u'\u25AA' },
    { 168, u'\u25FB' },
    { 171, u'\u2605' },
    { 251, u'\u2717' },
    { 252, u'\u2713' },
    { 253, u'\u2612' },
    { 254, u'\u2611' },
};

// For a font named WingDings (matched by SameText), a code found in the table is drawn as its
// Unicode character. Otherwise codes 0 to 255 are decoded as one code page 1252 byte, and any
// other value becomes a single UTF-16 unit, with the cast keeping its low 16 bits.
QString SymbolText(const std::string& fontName, int code)
{
    if (SameText(fontName, "WingDings"))
        for (const WingDingsSymbol& s : WINGDINGS)
            if (s.code == code)
                return QString(QChar(s.unicode));
    if (code >= 0 && code < 256)
        return fromCp1252(std::string(1, static_cast<char>(code)));
    return QString(QChar(static_cast<char16_t>(code)));
}

// Reads one unsigned byte and calls the reader's Fail, naming the value, when the byte is not
// below count. For example, with count 10 a byte of 10 fails and a byte of 9 becomes the enum's
// tenth value.
template <typename E> E ReadEnum(TGlobeStreamReader& reader, int count, const char* what)
{
    const uint8_t v = reader.Reader().ReadUInt8(what);
    if (v >= count)
        reader.Reader().Fail(std::string(what) + " " + std::to_string(v) + " is out of range");
    return static_cast<E>(v);
}

void LoadChild(TGlobeAttribute& attribute, const TGXML_Element& e, const char* name)
{
    attribute.LoadEnvironment(e.ChildElement(name));
}

// The name relative to the folder when it lies inside it.
std::string RelativeTo(const std::string& directory, const std::string& name)
{
    // An empty folder or name is returned unchanged.
    if (directory.empty() || name.empty())
        return name;
    const QString relative = QDir(fromCp1252(directory)).relativeFilePath(fromCp1252(name));
    // A relative path starting with ".." points outside the folder, so the full name is kept in
    // that case.
    return relative.startsWith("..") ? name : toCp1252(relative);
}

} // namespace

void RegisterPresenters()
{
    // The static local is initialised once, so the four classes are registered on the first call
    // only, however many presenters are built.
    static const bool registered = [] {
        RegisterGlobeClass<TGlobePresenter, TPointPresenter, TDrawingGlobe*, int32_t>("TPointPresenter");
        RegisterGlobeClass<TGlobePresenter, TPolyPresenter, TDrawingGlobe*, int32_t>("TPolyPresenter");
        RegisterGlobeClass<TGlobePresenter, TPolygonPresenter, TDrawingGlobe*, int32_t>("TPolygonPresenter");
        RegisterGlobeClass<TGlobePresenter, TPolylinePresenter, TDrawingGlobe*, int32_t>(
            "TPolylinePresenter");
        return true;
    }();
    (void)registered;
}

// --- TGlobePresenter ------------------------------------------------------------

TGlobePresenter::TGlobePresenter(TDrawingGlobe* globe, int32_t presenterID)
    : PresenterID(presenterID)
    , Name("TGlobePresenter")
    , m_globe(globe)
{
    // The check runs before anything dereferences the globe. The title font then starts as a copy
    // of the canvas's title font.
    if (!globe)
        throw EGlobeException("TGlobePresenter.Create passed nil Globe");
    RegisterPresenters(); // clones are made by class name
    TitleFont.Assign(globe->Canvas().TitleFont());
}

void TGlobePresenter::Assign(const TGlobeRoot& source)
{
    // Any other source falls back to the base Assign. The globe pointer is never copied, so a copy
    // stays bound to the globe it was created for.
    const auto* p = dynamic_cast<const TGlobePresenter*>(&source);
    if (!p) {
        TGlobeRoot::Assign(source);
        return;
    }
    PresenterID = p->PresenterID;
    TitleAlignment = p->TitleAlignment;
    TitleOffset = p->TitleOffset;
    TitleFont.Assign(p->TitleFont);
    Name = p->Name;
    Hidden = p->Hidden;
}

void TGlobePresenter::LoadEnvironment(const TGXML_Element* element)
{
    // A null element leaves every setting as it is. Each attribute's default is the current value,
    // so attributes missing from the element keep their existing settings.
    if (!element)
        return;
    const TGXML_Element& e = *element;
    Name = e.StringAttr("Name", Name);
    PresenterID = e.Int32Attr("PresenterID", PresenterID);
    TitleAlignment = EnumAttr(e, "Alignment", TitleAlignment, TITLE_ALIGNMENT_COUNT);
    TitleOffset = e.Int32Attr("Offset", TitleOffset);
    Hidden = e.BoolAttr("Hidden", Hidden);
    LoadChild(TitleFont, e, "TitleFont");
}

std::unique_ptr<TGXML_Element> TGlobePresenter::SaveEnvironment() const
{
    auto e = std::make_unique<TGXML_Element>();
    e->AddAttribute("Class", ClassName());
    e->AddAttribute("Name", Name);
    e->AddInteger("PresenterID", PresenterID);
    e->AddInteger("Alignment", static_cast<int>(TitleAlignment));
    e->AddInteger("Offset", TitleOffset);
    e->AddBool("Hidden", Hidden);
    e->AddElement("TitleFont", TitleFont.SaveEnvironment());
    return e;
}

void TGlobePresenter::WriteToStream(TGlobeStreamWriter& writer) const
{
    // Stream layout: ID, offset, name, alignment as one signed byte, then the font. ReadFromStream
    // reads the same fields in this order.
    writer.WriteInteger(PresenterID);
    writer.WriteInteger(TitleOffset);
    writer.WriteShortString(Name);
    writer.WriteShortInt(static_cast<int8_t>(TitleAlignment));
    TitleFont.WriteToStream(writer);
}

void TGlobePresenter::ReadFromStream(TGlobeStreamReader& reader)
{
    PresenterID = reader.ReadInteger();
    // Files of version 0x400 or later store the offset as an integer, and versions 0x301 up to
    // 0x400 store it as a short int. Older files have no offset, so TitleOffset keeps its current
    // value.
    const uint16_t version = GlobeFileVersion();
    if (version >= 0x400)
        TitleOffset = reader.ReadInteger();
    else if (version >= 0x301)
        TitleOffset = reader.ReadShortInt();
    Name = reader.ReadShortString();
    TitleAlignment = ReadEnum<TTitleAlignment>(reader, TITLE_ALIGNMENT_COUNT, "title alignment");
    TitleFont.ReadFromStream(reader);
}

// The default hook never sets the skip flag, so titles are drawn unless a subclass overrides it.
void TGlobePresenter::BeforeRenderTitle(TDrawingGlobe&, TGlobeObject&, bool&) { }

std::unique_ptr<TGlobePresenter> TGlobePresenter::Clone(TDrawingGlobe& globe) const
{
    // The registry creates the same concrete class, bound to the target globe and carrying the
    // same ID. Assign then copies the settings across.
    auto copy = CreateGlobeClass<TGlobePresenter, TDrawingGlobe*, int32_t>(ClassName(), &globe, PresenterID);
    copy->Assign(*this);
    return copy;
}

bool TGlobePresenter::HitTest(
    TDrawingGlobe&, const TGeoPoint& location, int32_t tolerance, TGlobeObject& object)
{
    // The tolerance is passed through unchanged to the object's own test.
    return object.HitTest(location, tolerance);
}

void TGlobePresenter::RenderTitle(TDrawingGlobe& globe, TGlobeObject& object, TGlobeObjectStateSet state)
{
    using enum TTitleAlignment;
    // Nothing is drawn for taNone or an empty title.
    if (TitleAlignment == taNone || object.Title.empty())
        return;
    bool skip = false;
    BeforeRenderTitle(globe, object, skip);
    if (skip)
        return;
    TGlobeCanvas& canvas = globe.Canvas();
    // Titles smaller than MinTextHeight pixels, and never smaller than 2, are skipped. For
    // example, with MinTextHeight 0 a title needs at least 2 pixels.
    if (canvas.UnitSizeToPixels(TitleFont.FontSize(), TitleFont.FontUnit())
        < std::max(2, globe.MinTextHeight()))
        return;
    const TGlobeProjection& projection = globe.Projection();
    // The offset d is in pixels. For Pixel fonts it is used directly; otherwise it is converted to
    // global units, scaled by the projection and rounded. If UnitsToGU gave 1000 and ScaleFactor
    // were 0.005, d would be 5.
    const int32_t d = TitleFont.FontUnit() == TGlobeUnitTypes::Pixel
        ? TitleOffset
        : Rnd(static_cast<long double>(UnitsToGU(TitleFont.FontUnit(), TitleOffset))
            * projection.ScaleFactor());
    TitleFont.Select(canvas, state.contains(osSelected));
    const TGeoPoint centre = object.GetCentroid();
    const TProjectedPoint p = projection.LongLatToXY(centre.Long, centre.Lat);
    // The title hangs on the projected centroid; when that point is not visible, no title is
    // drawn.
    if (!p.visible)
        return;
    // Horizontal and vertical reference of each alignment, and the way the
    // offset moves the reference point.
    struct Placement {
        unsigned align;
        int dx, dy;
    };
    // Indexed by TitleAlignment's ordinal, so the rows must follow the enum's order. With d 5, the
    // fifth row (TA_RIGHT | TA_BOTTOM, -1, -1) puts the text's bottom-right corner at the
    // centroid's x - 5, y - 5.
    static constexpr Placement PLACEMENTS[] = {
        { TA_LEFT | TA_TOP, 0, 0 }, // taNone (not drawn)
        { TA_CENTER | TA_BASELINE, 0, 0 },
        { TA_RIGHT | TA_BASELINE, -1, 0 },
        { TA_LEFT | TA_BASELINE, 1, 0 },
        { TA_RIGHT | TA_BOTTOM, -1, -1 },
        { TA_CENTER | TA_BOTTOM, 0, -1 },
        { TA_LEFT | TA_BOTTOM, 1, -1 },
        { TA_RIGHT | TA_TOP, -1, 1 },
        { TA_CENTER | TA_TOP, 0, 1 },
        { TA_LEFT | TA_TOP, 1, 1 },
    };
    const Placement& place = PLACEMENTS[static_cast<size_t>(TitleAlignment)];
    canvas.SetTextAlign(place.align);
    canvas.TextOut(p.point.X + place.dx * d, p.point.Y + place.dy * d, fromCp1252(object.Title));
}

// --- TPointPresenter ------------------------------------------------------------

TPointPresenter::TPointPresenter(TDrawingGlobe* globe, int32_t presenterID)
    : TGlobePresenter(globe, presenterID)
{
    Name = "Point Presenter";
}

void TPointPresenter::SetPointUnit(TGlobeUnitTypes unit)
{
    // The point font follows the unit and size only while the type is a font symbol. Both setters
    // clamp negative sizes to 0.
    m_unit = unit;
    if (PointType == TPointPresenterType::ppFontSymbol)
        PointFont.SetFontUnit(unit);
}

void TPointPresenter::SetPointSize(int32_t size)
{
    m_size = std::max(size, 0);
    if (PointType == TPointPresenterType::ppFontSymbol)
        PointFont.SetFontSize(m_size);
}

void TPointPresenter::SetMaxPointSize(int32_t size)
{
    m_maxSize = std::max(size, 0);
}

void TPointPresenter::SetImage(const QImage& image)
{
    m_image = image;
    // The name is cleared so that a picture set directly is not saved under a stale file name.
    m_imageName.clear();
}

void TPointPresenter::SetImageName(const std::string& name)
{
    // An empty name keeps the current picture. A name that cannot be found clears both picture and
    // name. An unreadable file throws with the reader's message and leaves both unchanged.
    if (name.empty())
        return;
    const std::string file = Globe().FindDataFile(name);
    if (file.empty()) {
        m_imageName.clear();
        m_image = QImage();
        return;
    }
    QImageReader reader(fromCp1252(file));
    QImage image = reader.read();
    if (image.isNull())
        throw EGlobeException("Cannot read the picture " + file + ": " + toCp1252(reader.errorString()));
    m_image = std::move(image);
    m_imageName = file;
}

void TPointPresenter::Assign(const TGlobeRoot& source)
{
    // Base fields are copied first; point fields are copied only when the source is a point
    // presenter.
    TGlobePresenter::Assign(source);
    const auto* p = dynamic_cast<const TPointPresenter*>(&source);
    if (!p)
        return;
    PointPen.Assign(p->PointPen);
    PointBrush.Assign(p->PointBrush);
    PointFont.Assign(p->PointFont);
    SymbolIndex = p->SymbolIndex;
    PointType = p->PointType;
    m_unit = p->m_unit;
    m_size = p->m_size;
    m_maxSize = p->m_maxSize;
    m_image = p->m_image;
    m_imageName = p->m_imageName;
}

void TPointPresenter::LoadEnvironment(const TGXML_Element* element)
{
    TGlobePresenter::LoadEnvironment(element);
    if (!element)
        return;
    const TGXML_Element& e = *element;
    PointType = EnumAttr(e, "Type", PointType, POINT_PRESENTER_TYPE_COUNT);
    const std::string unit = e.StringAttr("Unit");
    // An empty Unit attribute keeps the current unit.
    if (!unit.empty())
        m_unit = StrToUnits(unit);
    m_size = std::max<int32_t>(0, e.Int32Attr("Size", m_size));
    m_maxSize = std::max<int32_t>(0, e.Int32Attr("MaxSize", m_maxSize));
    SymbolIndex = static_cast<int16_t>(e.IntegerAttr("SymbolIndex", SymbolIndex, INT16_MIN, INT16_MAX));
    // The picture is loaded here and may throw. If it does, Pen, Brush and Font are not loaded
    // from this element.
    SetImageName(e.StringAttr("ImageName", m_imageName));
    LoadChild(PointPen, e, "Pen");
    LoadChild(PointBrush, e, "Brush");
    LoadChild(PointFont, e, "Font");
}

std::unique_ptr<TGXML_Element> TPointPresenter::SaveEnvironment() const
{
    auto e = TGlobePresenter::SaveEnvironment();
    e->AddInteger("Type", static_cast<int>(PointType));
    e->AddAttribute("Unit", UnitsToStr(m_unit));
    e->AddInteger("Size", m_size);
    e->AddInteger("MaxSize", m_maxSize);
    e->AddInteger("SymbolIndex", SymbolIndex);
    // The picture's name is saved relative to the data directory when the file lies inside it.
    e->AddAttribute("ImageName", RelativeTo(Globe().DataDirectory(), m_imageName));
    e->AddElement("Pen", PointPen.SaveEnvironment());
    e->AddElement("Brush", PointBrush.SaveEnvironment());
    e->AddElement("Font", PointFont.SaveEnvironment());
    return e;
}

void TPointPresenter::WriteToStream(TGlobeStreamWriter& writer) const
{
    TGlobePresenter::WriteToStream(writer);
    writer.WriteShortInt(static_cast<int8_t>(PointType));
    writer.WriteShortInt(static_cast<int8_t>(m_unit));
    // A maximum size is signalled by a negative size. Size 12 with maximum 40 is written as -12
    // then 40, while size 12 with maximum 0 is written as 12 alone.
    if (m_maxSize > 0 && m_size > 0) {
        writer.WriteInteger(-m_size);
        writer.WriteInteger(m_maxSize);
    } else {
        writer.WriteInteger(m_size);
    }
    writer.WriteSmallInt(SymbolIndex);
    writer.WriteShortString(m_imageName);
    PointPen.WriteToStream(writer);
    PointBrush.WriteToStream(writer);
    PointFont.WriteToStream(writer);
}

void TPointPresenter::ReadFromStream(TGlobeStreamReader& reader)
{
    TGlobePresenter::ReadFromStream(reader);
    PointType = ReadEnum<TPointPresenterType>(reader, POINT_PRESENTER_TYPE_COUNT, "point type");
    m_unit = ReadEnum<TGlobeUnitTypes>(reader, GLOBE_UNIT_TYPE_COUNT, "point unit");
    // A negative size means a maximum follows. Its magnitude is clamped to the int32 range, so -12
    // gives m_size 12 and then reads the maximum.
    const int64_t size = reader.ReadInteger();
    m_maxSize = 0;
    if (size < 0)
        m_maxSize = std::max(reader.ReadInteger(), 0);
    m_size = static_cast<int32_t>(
        std::min<int64_t>(size < 0 ? -size : size, std::numeric_limits<int32_t>::max()));
    SymbolIndex = reader.ReadSmallInt();
    const std::string imageName = reader.ReadShortString();
    PointPen.ReadFromStream(reader);
    PointBrush.ReadFromStream(reader);
    PointFont.ReadFromStream(reader);
    // The picture is loaded only after every field of the record has been read, so a failed load
    // happens after the stream is past this presenter.
    SetImageName(imageName);
}

void TPointPresenter::RenderObject(TDrawingGlobe& globe, TGlobeObject& object, TGlobeObjectStateSet state)
{
    const bool selected = state.contains(osSelected);
    TGlobeCanvas& canvas = globe.Canvas();
    PointPen.Select(canvas, selected);
    PointBrush.Select(canvas, selected);
    bool drawn = false;
    // Each point of each chain of a geo data object gets a symbol. An object that yields no point
    // at all gets one symbol at its centroid.
    if (auto* data = dynamic_cast<TGeoDataObject*>(&object))
        for (int i = 0; i < data->Chains.Count(); ++i) {
            const TPointStore& chain = data->Chains.Chain(i);
            for (int j = 0; j < chain.Count(); ++j) {
                RenderSymbol(globe, chain.Point(j), selected);
                drawn = true;
            }
        }
    if (!drawn)
        RenderSymbol(globe, object.GetCentroid(), selected);
}

void TPointPresenter::RenderSymbol(TDrawingGlobe& globe, const TGeoPoint& point, bool selected)
{
    using enum TPointPresenterType;
    // ProjectPoint stores the device position in slot 0, which is read back just below. Points
    // that do not project are skipped.
    if (!globe.Projection().ProjectionModel().ProjectPoint(point, 0))
        return;
    const TPoint at = DevicePoints().Get(0);
    TGlobeCanvas& canvas = globe.Canvas();
    // The maximum is taken as screen pixels and scaled to the output resolution. For example, a
    // maximum of 20 with ScreenPPI 96 and OutputPPI 192 caps the size at 40.
    int32_t s = canvas.UnitsToPixels(m_size, m_unit);
    if (m_maxSize != 0)
        s = std::min(s, Rnd(static_cast<long double>(m_maxSize) * canvas.OutputPPI / canvas.ScreenPPI()));
    // h is half the size by integer division, so each shape spans x - h to x + h.
    const int32_t h = s / 2;
    const int32_t x = at.X, y = at.Y;
    auto polygon = [&](std::initializer_list<TPoint> points) {
        canvas.Polygon({ points.begin(), points.size() });
    };
    switch (PointType) {
    case ppNone:
        break;
    case ppFontSymbol:
        RenderFontSymbol(globe, at, selected);
        break;
    case ppImage:
        if (!m_image.isNull() && m_image.width() > 0) {
            // The picture keeps its aspect ratio across a width of 2h. A 64 by 32 picture with h
            // 10 gives k 5, so it is drawn 20 by 10.
            const int32_t k = Rnd(static_cast<long double>(m_image.height()) * h / m_image.width());
            canvas.StretchDraw({ x - h, y - k, x + h, y + k }, m_image);
        }
        break;
    case ppDot:
        // A dot ignores the size and sets one pixel in the pen colour.
        canvas.SetPixel(x, y, ToQColor(PointPen.PenColor()));
        break;
    case ppCircle:
        canvas.Ellipse({ x - h, y - h, x + h, y + h });
        break;
    case ppSquare:
        canvas.Rectangle({ x - h, y - h, x + h, y + h });
        break;
    case ppDiamond:
        polygon({ { x, y - h }, { x + h, y }, { x, y + h }, { x - h, y } });
        break;
    case ppTriangleUp:
        polygon({ { x + h, y + h }, { x, y - h }, { x - h, y + h } });
        break;
    case ppTriangleDown:
        polygon({ { x - h, y - h }, { x, y + h }, { x + h, y - h } });
        break;
    case ppTriangleLeft:
        polygon({ { x + h, y + h }, { x - h, y }, { x + h, y - h } });
        break;
    case ppTriangleRight:
        polygon({ { x - h, y - h }, { x + h, y }, { x - h, y + h } });
        break;
    }
}

// The character is placed so that the centre of its cell lands on the point
// whatever the font's rotation.
void TPointPresenter::RenderFontSymbol(TDrawingGlobe& globe, const TPoint& at, bool selected)
{
    TGlobeCanvas& canvas = globe.Canvas();
    PointFont.Select(canvas, selected);
    const QString text = SymbolText(PointFont.FontName(), SymbolIndex);
    const QSize extent = canvas.TextExtent(text);
    // Half the text extent, halved by integer division before conversion.
    const long double w = extent.width() / 2, t = extent.height() / 2;
    // FontAngle is divided by 10, negated and converted to radians, and the half-extent is rotated
    // by it. At angle 0 with a 20 by 10 extent, the text starts at at.X - 10, at.Y - 5.
    const long double a = -(PointFont.FontAngle() / 10) * PI_L / 180;
    const auto x = at.X - static_cast<int32_t>(std::trunc(w * std::cos(a) - t * std::sin(a)));
    const auto y = at.Y - static_cast<int32_t>(std::trunc(w * std::sin(a) + t * std::cos(a)));
    canvas.TextOut(x, y, text);
}

bool TPointPresenter::HitTest(TDrawingGlobe& globe, const TGeoPoint& location, int32_t, TGlobeObject& object)
{
    // The hit area is a square of the symbol's size in global units around the centroid only; the
    // tolerance is not used. The maximum size is converted by dividing it by the projection's
    // scale factor.
    int64_t g = globe.Canvas().ValueToGU(m_unit, m_size);
    if (m_maxSize != 0)
        g = std::min<int64_t>(g, Rnd64(m_maxSize / globe.Projection().ScaleFactor()));
    // A centre read from a damaged file may lie anywhere in 32 bits: the square
    // around it saturates instead of overflowing.
    const int64_t b = std::clamp<int64_t>(g / 2, 0, INT32_MAX / 2);
    const TGeoPoint centre = object.GetCentroid();
    // For example, g 1000 gives b 500, so the square spans 1000 by 1000 units starting 500 units
    // below and to the left of the centroid.
    return MERContainsPoint(location,
        MakeMER(SaturatedInt32(centre.Long - b), SaturatedInt32(centre.Lat - b), static_cast<int32_t>(2 * b),
            static_cast<int32_t>(2 * b)));
}

// --- Poly presenters ------------------------------------------------------------

TPolyPresenter::TPolyPresenter(TDrawingGlobe* globe, int32_t presenterID)
    : TGlobePresenter(globe, presenterID)
{
    Name = "Poly Presenter";
}

void TPolyPresenter::Assign(const TGlobeRoot& source)
{
    TGlobePresenter::Assign(source);
    // Only the pen and brush are added to the base copy.
    if (const auto* p = dynamic_cast<const TPolyPresenter*>(&source)) {
        PolyPen.Assign(p->PolyPen);
        PolyBrush.Assign(p->PolyBrush);
    }
}

void TPolyPresenter::LoadEnvironment(const TGXML_Element* element)
{
    TGlobePresenter::LoadEnvironment(element);
    if (!element)
        return;
    LoadChild(PolyPen, *element, "Pen");
    LoadChild(PolyBrush, *element, "Brush");
}

std::unique_ptr<TGXML_Element> TPolyPresenter::SaveEnvironment() const
{
    auto e = TGlobePresenter::SaveEnvironment();
    e->AddElement("Pen", PolyPen.SaveEnvironment());
    e->AddElement("Brush", PolyBrush.SaveEnvironment());
    return e;
}

void TPolyPresenter::WriteToStream(TGlobeStreamWriter& writer) const
{
    TGlobePresenter::WriteToStream(writer);
    PolyPen.WriteToStream(writer);
    // The brush is in the stream only when StoresBrush is true. ReadFromStream checks the same
    // condition, so both sides stay aligned.
    if (StoresBrush())
        PolyBrush.WriteToStream(writer);
}

void TPolyPresenter::ReadFromStream(TGlobeStreamReader& reader)
{
    TGlobePresenter::ReadFromStream(reader);
    PolyPen.ReadFromStream(reader);
    if (StoresBrush())
        PolyBrush.ReadFromStream(reader);
}

void TPolyPresenter::RenderObject(TDrawingGlobe& globe, TGlobeObject& object, TGlobeObjectStateSet state)
{
    auto* data = dynamic_cast<TGeoDataObject*>(&object);
    if (!data)
        return;
    TGlobeCanvas& canvas = globe.Canvas();
    const bool selected = state.contains(osSelected);
    PolyPen.Select(canvas, selected);
    // The brush is selected only for closed objects. The pen width is converted to pixels for the
    // canvas.
    if (object.Closed())
        PolyBrush.Select(canvas, selected);
    canvas.RenderObjectChains(
        data->Chains, state, canvas.UnitsToPixels(PolyPen.PenWidth(), PolyPen.PenUnit()));
}

TPolygonPresenter::TPolygonPresenter(TDrawingGlobe* globe, int32_t presenterID)
    : TPolyPresenter(globe, presenterID)
{
    Name = "Polygon Presenter";
}

void TPolygonPresenter::RenderObject(TDrawingGlobe& globe, TGlobeObject& object, TGlobeObjectStateSet state)
{
    // The object itself is marked closed, not just the state, so it stays closed after drawing and
    // the base always selects the brush.
    object.SetClosed(true);
    state.include(osClosed);
    TPolyPresenter::RenderObject(globe, object, state);
}

TPolylinePresenter::TPolylinePresenter(TDrawingGlobe* globe, int32_t presenterID)
    : TPolyPresenter(globe, presenterID)
{
}

void TPolylinePresenter::RenderObject(TDrawingGlobe& globe, TGlobeObject& object, TGlobeObjectStateSet state)
{
    // The object is marked open, so the base never selects the brush for it.
    object.SetClosed(false);
    state.exclude(osClosed);
    TPolyPresenter::RenderObject(globe, object, state);
}
