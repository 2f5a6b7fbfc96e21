/*
 * Keeps a georeferenced bitmap's texture in step with where it is placed. The centroid is the
 * north-west corner, and the image size times the GlobeUnits per pixel gives the extent. Changing
 * the size or the image clears osValidMER, so the next GetMER recomputes the rectangle and moves
 * the texture corners; Render calls GetMER first for that reason. Streams hold the corner, the
 * pixel sizes, the transparent index and then the file name, and loading reloads the bitmap from
 * that name.
 */
#include "geo/BitmapObject.h"

#include "geo/CustomGlobe4.h"
#include "geo/GeoMath.h"
#include "geo/GlobeStream.h"

using enum TGlobeObjectState;

TBitmapObject::TBitmapObject(TCustomObjectSource* source)
    : TGlobeObject(DeferJoin {})
{
    SetObjectSource(source);
}

TGlobeObject* TBitmapObject::NewInstance(TCustomObjectSource* source) const
{
    return new TBitmapObject(source);
}

void TBitmapObject::SetBMPFilename(const std::string& name)
{
    TCustomGlobe4* globe = Globe();
    m_bmpFilename = globe ? globe->FindDataFile(name) : name;
    // An empty resolved name leaves the previous texture, title and rectangle untouched.
    if (m_bmpFilename.empty())
        return;
    m_texture.LoadFromFile(m_bmpFilename);
    // The index is set after loading, so it applies to the newly loaded image.
    m_texture.TransparentIndex = m_transparentIndex;
    if (Title.empty())
        Title = name;
    Changed();
}

void TBitmapObject::SetImage(
    std::vector<uint8_t> bitmap, const std::string& shownName, int32_t transparentIndex)
{
    m_texture.LoadFromBytes(std::move(bitmap));
    m_bmpFilename = shownName;
    m_transparentIndex = transparentIndex;
    m_texture.TransparentIndex = transparentIndex;
    State.exclude(osValidMER);
    Changed();
}

void TBitmapObject::SetGlobeUnitsPerPixel(int index, int32_t value)
{
    // Index 1 sets only X and index 2 only Y; 0, or any other value, sets both.
    if (index != 2)
        m_guPerXPixel = value;
    if (index != 1)
        m_guPerYPixel = value;
    State.exclude(osValidMER);
    Changed();
}

TColor TBitmapObject::TransparentColor() const
{
    return m_texture.PaletteColor(m_transparentIndex);
}

void TBitmapObject::SetTransparentColor(TColor color)
{
    m_transparentIndex = m_texture.PaletteIndexOf(color);
    m_texture.TransparentIndex = m_transparentIndex;
}

TMER TBitmapObject::GetMER()
{
    if (Has(osValidMER))
        return m_mer;
    // The flag is set before the image test, so without an image the existing rectangle is
    // returned until a setter clears the flag again.
    State.include(osValidMER);
    if (!m_texture.HasImage())
        return m_mer;
    const TGeoPoint cen = GetCentroid();
    // The products are taken in 64 bits: for example, 4096 pixels at 2^20 units per pixel is 2^32
    // units, which wraps to 0 in the 32-bit rectangle.
    const int64_t width = int64_t { m_texture.RowWidth() } * m_guPerXPixel;
    const int64_t height = int64_t { m_texture.ImageHeight() } * m_guPerYPixel;
    // Sizes beyond the 32-bit range wrap as the rest of the geometry does.
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    const auto bottom = static_cast<int32_t>(cen.Lat - height);
    m_mer = { cen.Long, bottom, w, h };
    m_texture.SetCorner(cen.Long, cen.Lat, 0, 0);
    // Corner 0,0 is the north-west point (the centroid) and 1,1 the south-east point, width east
    // and height south of it.
    m_texture.SetCorner(static_cast<int32_t>(cen.Long + width), bottom, 1, 1);
    return m_mer;
}

void TBitmapObject::Render(TCustomGlobe4& globe, TGlobeObjectStateSet)
{
    GetMER();
    globe.RenderTexture(m_texture);
}

bool TBitmapObject::HitTest(const TGeoPoint& point, int32_t tolerance)
{
    return MERHitTest(point, tolerance) > 0;
}

void TBitmapObject::Assign(const TGlobeRoot& source)
{
    TGlobeObject::Assign(source);
    const auto* from = dynamic_cast<const TBitmapObject*>(&source);
    if (!from)
        return;
    m_guPerXPixel = from->m_guPerXPixel;
    m_guPerYPixel = from->m_guPerYPixel;
    // The copied name is resolved again through this object's globe and the image is reloaded; the
    // transparent colour is then looked up in the newly loaded palette.
    SetBMPFilename(from->m_bmpFilename);
    SetTransparentColor(from->TransparentColor());
}

void TBitmapObject::SaveToStream(TGlobeStreamWriter& writer)
{
    TGlobeObject::SaveToStream(writer);
    const TGeoPoint corner = GetCentroid();
    writer.WriteInteger(corner.Long);
    writer.WriteInteger(corner.Lat);
    writer.WriteInteger(m_guPerXPixel);
    writer.WriteInteger(m_guPerYPixel);
    writer.WriteInteger(m_transparentIndex);
    writer.WriteShortString(m_bmpFilename);
}

void TBitmapObject::LoadFromStream(TGlobeStreamReader& reader)
{
    TGlobeObject::LoadFromStream(reader);
    const int32_t longitude = reader.ReadInteger();
    const int32_t lat = reader.ReadInteger();
    SetCentroid(MakeGeoPoint(longitude, lat));
    m_guPerXPixel = reader.ReadInteger();
    m_guPerYPixel = reader.ReadInteger();
    m_transparentIndex = reader.ReadInteger();
    State.exclude(osValidMER);
    SetBMPFilename(reader.ReadShortString());
}
