/*
 * Keeps warped chart tiles on disk, one file per key, in a folder named from a digest of the
 * chart's absolute path. The constructor compares the folder's identity text with the current one
 * and empties the folder when they differ. Each tile file holds a fixed header of magic and five
 * integers, a SHA-1 over the header and payload, and a compressed payload. Read rebuilds the
 * expected header from the key and compares it and the digest, and Write produces the same layout
 * through an atomic save.
 */
#include "formats/ChartTileCache.h"

#include "platform/Cp1252.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A tile file: the magic; the key, the transparent index and the payload's
// length (five little-endian 32-bit numbers); the SHA-1 of all that and of
// the payload; then the payload, the bitmap file compressed.
constexpr char MAGIC[8] = { 'B', 'R', 'M', 'X', 'T', 'I', 'L', '1' };
// 8 magic bytes and five 4-byte integers make 28 bytes; 20 is the length of a SHA-1 result.
constexpr qsizetype FIELDS_SIZE = sizeof MAGIC + 5 * 4;
constexpr qsizetype HASH_SIZE = 20;
const QString IDENTITY_FILE = QStringLiteral("identidade");

void PutInt(QByteArray& out, uint32_t value)
{
    // Low byte first, so 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

uint32_t GetInt(const QByteArray& in, qsizetype at)
{
    uint32_t value = 0;
    // Reads from the highest byte down, so each shift leaves the lowest byte in the lowest bits.
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(in[at + i]);
    return value;
}

QByteArray IdentityText(const QString& path, const std::string& identity)
{
    const QFileInfo file(path);
    // Size and modification time are part of the text, so a changed chart file no longer matches
    // and its old tiles are removed.
    return (QStringLiteral("arquivo=%1\ntamanho=%2\nmodificado=%3\n")
                   .arg(path)
                   .arg(file.size())
                   .arg(file.lastModified().toMSecsSinceEpoch())
                   .toUtf8())
        + QByteArray::fromStdString(identity) + '\n';
}

QByteArray Digest(const QByteArray& fields, const QByteArray& payload)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(fields);
    hash.addData(payload);
    return hash.result();
}

bool SaveWhole(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile file(fileName);
    // QSaveFile replaces the target only on commit; a short write or a failed open leaves any
    // earlier file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QByteArray Fields(const TTileKey& key, int32_t transparentIndex, qsizetype payloadSize)
{
    QByteArray fields(MAGIC, sizeof MAGIC);
    for (const int32_t value :
        { key.level, key.column, key.row, transparentIndex, static_cast<int32_t>(payloadSize) })
        PutInt(fields, static_cast<uint32_t>(value));
    return fields;
}

} // namespace

TChartTileCache::TChartTileCache(const std::string& chartFile, const std::string& identity)
{
    const QString path = QFileInfo(fromCp1252(chartFile)).absoluteFilePath();
    // The folder is named by the first 20 hex characters of the path's SHA-1.
    const QByteArray digest
        = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    m_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/cartas/"
        + QString::fromLatin1(digest);
    const QByteArray wanted = IdentityText(path, identity);
    QFile current(m_folder + '/' + IDENTITY_FILE);
    // A matching identity keeps the existing tiles untouched.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == wanted)
        return;
    current.close();
    // Tiles of another version of the file, or of a folder half removed.
    QDir(m_folder).removeRecursively();
    // When the folder cannot be created, no identity is written, so the next construction finds no
    // match and empties it again.
    if (QDir().mkpath(m_folder))
        SaveWhole(m_folder + '/' + IDENTITY_FILE, wanted);
}

QString TChartTileCache::TileFile(const TTileKey& key) const
{
    return QStringLiteral("%1/%2-%3-%4.tile").arg(m_folder).arg(key.level).arg(key.column).arg(key.row);
}

std::optional<TIndexedBitmap> TChartTileCache::Read(const TTileKey& key) const
{
    QFile file(TileFile(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.size() < FIELDS_SIZE + HASH_SIZE)
        return std::nullopt;
    // The payload length comes from the file size and must equal the stored length, because the
    // rebuilt header is compared whole, so a truncated file or one for another key reads as
    // missing.
    const qsizetype payloadSize = data.size() - FIELDS_SIZE - HASH_SIZE;
    // Offset 20 is the fourth integer, the transparent index; the last 4 header bytes hold the
    // payload length.
    const auto transparentIndex = static_cast<int32_t>(GetInt(data, FIELDS_SIZE - 8));
    const QByteArray payload = data.mid(FIELDS_SIZE + HASH_SIZE);
    if (data.left(FIELDS_SIZE) != Fields(key, transparentIndex, payloadSize)
        || data.mid(FIELDS_SIZE, HASH_SIZE) != Digest(data.left(FIELDS_SIZE), payload))
        return std::nullopt;
    // qUncompress yields an empty array on failure, which is treated as a missing tile.
    const QByteArray bytes = qUncompress(payload);
    if (bytes.isEmpty())
        return std::nullopt;
    return TIndexedBitmap { std::vector<uint8_t>(bytes.begin(), bytes.end()), transparentIndex };
}

void TChartTileCache::Write(const TTileKey& key, const TIndexedBitmap& tile) const
{
    // Charts are drawings of few colours: the fastest compression still
    // shrinks a tile many times.
    const QByteArray payload = qCompress(reinterpret_cast<const uchar*>(tile.fileBytes.data()),
        static_cast<qsizetype>(tile.fileBytes.size()), 1);
    const QByteArray fields = Fields(key, tile.transparentIndex, payload.size());
    // The digest covers the header as well as the payload, so a change to either is caught on
    // read.
    SaveWhole(TileFile(key), fields + Digest(fields, payload) + payload);
}
