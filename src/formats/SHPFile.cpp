/*
 * Parses shapefile main files (.shp) and their indexes (.shx) from bytes kept in memory. Every
 * read goes through TBoundedReader, which checks it. ReadShape walks each record in order: record
 * header, then shape type, then the geometry block for that kind, then any Z block. It reads each
 * record inside a slice of the record's declared length. TSHPFile keeps no read position, and each
 * call makes its own reader at the position it is given. TSHPCoordinateCorrection converts the raw
 * coordinates into globe points afterwards.
 */
#include "formats/SHPFile.h"

#include "geo/GeoMath.h"
#include "geo/GlobeUnits.h"
#include "platform/BoundedReader.h"
#include "platform/GlobeException.h"

#include <bit>
#include <cmath>
#include <optional>

namespace {

// Builds the 64-bit pattern from the last byte down, so bytes[0] ends up in the lowest position
// whatever the host byte order is. The bits are then reinterpreted as a double.
double DoubleLE(const std::uint8_t* bytes)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | bytes[i];
    return std::bit_cast<double>(bits);
}

constexpr std::int32_t FileCode = 9994;
constexpr std::int32_t FileVersion = 1000;
// A record header is two 4-byte integers: the record number and the content length.
constexpr std::size_t RecordHeaderSize = 8;
constexpr std::size_t PointSize = 16;
constexpr std::size_t BoxSize = 32;
// A range is a minimum and a maximum, both doubles.
constexpr std::size_t RangeSize = 16;

struct TShapeTypeInfo {
    TSHPShapeKind Kind;
    bool HasZ;
};

// HasZ is set only for types 11, 13, 15, 18 and 31. The M variants 21 to 28 map to their plain
// kinds, so their measure data is never read and is skipped with the rest of the record slice.
std::optional<TShapeTypeInfo> ShapeTypeInfo(std::int32_t type)
{
    using K = TSHPShapeKind;
    switch (type) {
    case 0:
        return TShapeTypeInfo { K::Null, false };
    case 1:
        return TShapeTypeInfo { K::Point, false };
    case 3:
        return TShapeTypeInfo { K::PolyLine, false };
    case 5:
        return TShapeTypeInfo { K::Polygon, false };
    case 8:
        return TShapeTypeInfo { K::MultiPoint, false };
    case 11:
        return TShapeTypeInfo { K::Point, true };
    case 13:
        return TShapeTypeInfo { K::PolyLine, true };
    case 15:
        return TShapeTypeInfo { K::Polygon, true };
    case 18:
        return TShapeTypeInfo { K::MultiPoint, true };
    case 21:
        return TShapeTypeInfo { K::Point, false };
    case 23:
        return TShapeTypeInfo { K::PolyLine, false };
    case 25:
        return TShapeTypeInfo { K::Polygon, false };
    case 28:
        return TShapeTypeInfo { K::MultiPoint, false };
    case 31:
        return TShapeTypeInfo { K::MultiPatch, true };
    default:
        return std::nullopt;
    }
}

} // namespace

TSHPShapeKind SHPShapeKind(std::int32_t type)
{
    const std::optional<TShapeTypeInfo> info = ShapeTypeInfo(type);
    return info ? info->Kind : TSHPShapeKind::Null;
}

namespace {

// The file code and file length are big-endian, while the version, type and box are little-endian.
// The length is counted in 16-bit words, so 50 words gives 100 bytes. The fields add up to 4 + 20
// + 4 + 4 + 4 + 32 + 32 = 100 bytes, which is TSHPFile::HeaderSize.
TSHPHeader ReadHeader(TBoundedReader& reader)
{
    reader.SetContext("file header");
    if (reader.ReadInt32BE("the file code") != FileCode)
        throw EGlobeException("Invalid SHP file ");
    reader.Skip(5 * 4, "the unused header words");
    TSHPHeader header;
    header.FileLength = std::int64_t { reader.ReadInt32BE("the file length") } * 2;
    if (reader.ReadInt32LE("the version") != FileVersion)
        throw EGlobeException("Invalid SHP file version ");
    header.ShapeType = reader.ReadInt32LE("the shape type");
    header.XMin = reader.ReadDoubleLE("the bounding box");
    header.YMin = reader.ReadDoubleLE("the bounding box");
    header.XMax = reader.ReadDoubleLE("the bounding box");
    header.YMax = reader.ReadDoubleLE("the bounding box");
    reader.Skip(2 * RangeSize, "the Z and M ranges");
    return header;
}

void ReadPoints(TBoundedReader& content, std::size_t count, TSHPShape& shape)
{
    // The count is checked through RequireElements before count * PointSize is formed for
    // ReadBytes.
    content.RequireElements(static_cast<std::int64_t>(count), PointSize, "the points");
    // One bounds check for the whole block: records hold millions of points.
    const std::size_t start = content.Position();
    const std::span<const std::uint8_t> bytes = content.ReadBytes(count * PointSize, "the points");
    shape.Points.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        TSHPPoint& point = shape.Points[i];
        point.X = DoubleLE(bytes.data() + i * PointSize);
        point.Y = DoubleLE(bytes.data() + i * PointSize + sizeof(double));
        if (!std::isfinite(point.X) || !std::isfinite(point.Y)) {
            // Moves the reader to the end of the bad point before Fail, so the offset it reports
            // points there. Point 2, for example, gives start + 48.
            content.Seek(start + (i + 1) * PointSize);
            content.Fail("point " + std::to_string(i) + " has a coordinate that is not a finite number");
        }
    }
}

// The Z block of the Z variants (range, then one value per point). Writers
// that leave it out lose nothing two-dimensional, so a short block is skipped.
void ReadHeights(TBoundedReader& content, TSHPShape& shape)
{
    const std::size_t count = shape.Points.size();
    // A block needs the range plus one double per point. Three points need 16 + 24 = 40 bytes;
    // with fewer, Z stays empty.
    if (content.Remaining() < RangeSize + count * sizeof(double))
        return;
    content.Skip(RangeSize, "the Z range");
    shape.Z.resize(count);
    for (double& z : shape.Z)
        z = content.ReadDoubleLE("a height");
}

void ReadPartStarts(TBoundedReader& content, std::size_t partCount, std::int32_t pointCount, TSHPShape& shape)
{
    shape.PartStarts.resize(partCount);
    for (std::size_t k = 0; k < partCount; ++k) {
        const std::int32_t start = content.ReadInt32LE("a part index");
        // Allowing start == pointCount, along with equal neighbouring starts, lets a part be
        // empty. Both checks together keep Part's subspan inside Points.
        if (start < 0 || start > pointCount)
            content.Fail("part " + std::to_string(k) + " starts at point " + std::to_string(start)
                + ", beyond the point count " + std::to_string(pointCount));
        if (k > 0 && start < shape.PartStarts[k - 1])
            content.Fail("part " + std::to_string(k) + " starts at point " + std::to_string(start)
                + ", before part " + std::to_string(k - 1) + " (at " + std::to_string(shape.PartStarts[k - 1])
                + ")");
        shape.PartStarts[k] = start;
    }
}

void ReadMultiPartShape(TBoundedReader& content, TSHPShape& shape)
{
    content.Skip(BoxSize, "the bounding box");
    const std::int32_t partCount = content.ReadInt32LE("the part count");
    const std::int32_t pointCount = content.ReadInt32LE("the point count");
    // MultiPatch records carry one 4-byte part type per part after the part starts. Each part
    // therefore needs 8 bytes, and the types are skipped without being read.
    const std::size_t partTypesSize = shape.Kind == TSHPShapeKind::MultiPatch ? 4 : 0;
    content.RequireElements(partCount, 4 + partTypesSize, "the part count");
    content.RequireElements(pointCount, PointSize, "the point count");
    ReadPartStarts(content, static_cast<std::size_t>(partCount), pointCount, shape);
    content.Skip(partTypesSize * static_cast<std::size_t>(partCount), "the part types");
    ReadPoints(content, static_cast<std::size_t>(pointCount), shape);
}

void ReadMultiPoint(TBoundedReader& content, TSHPShape& shape)
{
    content.Skip(BoxSize, "the bounding box");
    ReadPoints(content, content.ReadCountLE(PointSize, "the point count"), shape);
}

// A PointZ has no Z range: its height follows the point directly, and it is kept only when eight
// bytes remain.
void ReadPoint(TBoundedReader& content, TSHPShape& shape, bool hasZ)
{
    ReadPoints(content, 1, shape);
    if (hasZ && content.Remaining() >= sizeof(double))
        shape.Z.push_back(content.ReadDoubleLE("the height"));
}

// Reads the record header at the reader's position and answers a reader over
// the record's content.
TBoundedReader RecordContent(TBoundedReader& file, std::int32_t& recordNumber)
{
    file.SetContext("record header");
    recordNumber = file.ReadInt32BE("the record number");
    // Widened to 64 bits before the check. The length is in 16-bit words: 10 words gives 20 bytes,
    // a type-1 record's 4-byte shape type plus its 16-byte point. Slice moves `file` past the
    // content, so its position afterwards is where the next record starts.
    const std::int64_t contentWords = file.ReadInt32BE("the content length");
    if (contentWords < 0)
        file.Fail("content length " + std::to_string(contentWords) + " is negative");
    return file.Slice(static_cast<std::size_t>(contentWords) * 2, "record " + std::to_string(recordNumber));
}

} // namespace

std::span<const TSHPPoint> TSHPShape::Part(std::size_t k) const
{
    // With PartStarts {0, 5} and 8 points, part 0 is points 0 to 4 and part 1 is points 5 to 7.
    const std::size_t begin = PartStarts[k];
    const std::size_t end = k + 1 < PartStarts.size() ? PartStarts[k + 1] : Points.size();
    return std::span<const TSHPPoint>(Points).subspan(begin, end - begin);
}

long double TSHPCoordinateCorrection::Longitude(const TSHPPoint& point) const
{
    return static_cast<long double>(point.X) / LongXDivisor + LongXShift;
}

long double TSHPCoordinateCorrection::Latitude(const TSHPPoint& point) const
{
    return static_cast<long double>(point.Y) / LatYDivisor + LatYShift;
}

TGeoPoint TSHPCoordinateCorrection::GeoPoint(const TSHPPoint& point) const
{
    // Most files need no correction: their coordinates are the degrees.
    const bool none = LongXDivisor == 1 && LatYDivisor == 1 && LongXShift == 0 && LatYShift == 0;
    // A raw coordinate that is not finite skips the fast path. It stays non-finite through the
    // correction and raises the divisor message below.
    if (none && std::isfinite(point.X) && std::isfinite(point.Y))
        return { NormalizeLong(DegToGUOfDouble(point.X)), DegToGUOfDouble(point.Y), 0 };
    const long double longitude = Longitude(point);
    const long double latitude = Latitude(point);
    if (!std::isfinite(longitude) || !std::isfinite(latitude))
        throw EGlobeException("LongXDivisor " + std::to_string(LongXDivisor) + " and LatYDivisor "
            + std::to_string(LatYDivisor) + " give no finite coordinate");
    return DegreesToGeoPoint(longitude, latitude);
}

void TSHPCoordinateCorrection::FillChain(std::span<const TSHPPoint> points, TPointStore& chain) const
{
    chain.SetCount(static_cast<int>(points.size()));
    // Decided once a chain, not once a point: chains hold millions.
    if (LongXDivisor == 1 && LatYDivisor == 1 && LongXShift == 0 && LatYShift == 0) {
        for (size_t j = 0; j < points.size(); ++j) {
            const TSHPPoint& point = points[j];
            // A non-finite point goes through GeoPoint, which raises for it.
            if (!std::isfinite(point.X) || !std::isfinite(point.Y))
                chain.SetPoint(static_cast<int>(j), GeoPoint(point));
            else
                chain.SetPoint(static_cast<int>(j),
                    { NormalizeLong(DegToGUOfDouble(point.X)), DegToGUOfDouble(point.Y), 0 });
        }
        return;
    }
    for (size_t j = 0; j < points.size(); ++j)
        chain.SetPoint(static_cast<int>(j), GeoPoint(points[j]));
}

TSHPFile::TSHPFile(std::span<const std::uint8_t> bytes, std::string fileName)
    : FBytes(bytes)
    , FFileName(std::move(fileName))
{
    TBoundedReader reader(FBytes, FFileName);
    // The header is read at construction, so a bad file code or version fails here. The bytes are
    // only referenced, never copied.
    FHeader = ReadHeader(reader);
}

TSHPShape TSHPFile::ReadShape(std::size_t position, std::size_t* nextPosition) const
{
    TBoundedReader file(FBytes, FFileName);
    file.Seek(position);
    TSHPShape shape;
    TBoundedReader content = RecordContent(file, shape.RecordNumber);
    shape.FileShapeType = content.ReadInt32LE("the shape type");
    const auto info = ShapeTypeInfo(shape.FileShapeType);
    if (!info)
        content.Fail("unknown shape type " + std::to_string(shape.FileShapeType));
    shape.Kind = info->Kind;
    switch (shape.Kind) {
    case TSHPShapeKind::Null:
        break;
    case TSHPShapeKind::Point:
        ReadPoint(content, shape, info->HasZ);
        break;
    case TSHPShapeKind::MultiPoint:
        ReadMultiPoint(content, shape);
        break;
    default:
        ReadMultiPartShape(content, shape);
        break;
    }
    // For multi-part and multipoint Z shapes, the Z block follows the points.
    if (info->HasZ && shape.Kind != TSHPShapeKind::Point)
        ReadHeights(content, shape);
    if (nextPosition)
        *nextPosition = file.Position();
    return shape;
}

std::size_t TSHPFile::NextRecordPosition(std::size_t position) const
{
    TBoundedReader file(FBytes, FFileName);
    file.Seek(position);
    std::int32_t recordNumber = 0;
    // Only the record header is read; the content is passed over through the slice that
    // RecordContent builds from the declared length.
    RecordContent(file, recordNumber);
    return file.Position();
}

std::vector<std::size_t> TSHPFile::RecordPositions() const
{
    std::vector<std::size_t> positions;
    // Steps by each record's declared content length rather than by the .shx, and stops at the end
    // of the bytes, not at the header's FileLength.
    for (std::size_t position = HeaderSize; HasRecordAt(position); position = NextRecordPosition(position))
        positions.push_back(position);
    return positions;
}

std::vector<TSHXEntry> ReadSHXIndex(std::span<const std::uint8_t> bytes, const std::string& fileName)
{
    TBoundedReader reader(bytes, fileName);
    // The .shx starts with the same 100-byte header as the .shp, and the same checks apply.
    ReadHeader(reader);
    reader.SetContext("index");
    if (reader.Remaining() % RecordHeaderSize != 0)
        reader.Fail("the index ends with a partial entry of "
            + std::to_string(reader.Remaining() % RecordHeaderSize) + " bytes");
    std::vector<TSHXEntry> entries(reader.Remaining() / RecordHeaderSize);
    for (TSHXEntry& entry : entries) {
        const std::int32_t offset = reader.ReadInt32BE("a record offset");
        const std::int32_t length = reader.ReadInt32BE("a content length");
        if (offset < 0 || length < 0)
            reader.Fail("negative record offset or content length");
        // Offsets and lengths are in 16-bit words, so offset 50 gives byte 100, the first record
        // after the header.
        entry.Offset = static_cast<std::size_t>(offset) * 2;
        entry.ContentLength = static_cast<std::size_t>(length) * 2;
    }
    return entries;
}
