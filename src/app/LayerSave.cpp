/*
 * Saves a layer into a layer file and reports which files a layer reads. SaveLayerFile first
 * copies the file's old contents to a backup (KeepBackup, named by BackupFileName). It then writes
 * the layer and gives the layer a new reader for the written file (ReadFromNewFile). Only then
 * does it clear the modified flag. LayerSourceFile, LayerFileOf and SuggestedLayerFile tell
 * whether a layer reads a layer file, another format, or nothing, and the save dialogs build on
 * that.
 */
#include "app/LayerSave.h"

#include "app/AppPaths.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "platform/Cp1252.h"
#include "platform/GlobeException.h"
#include "platform/SaveFile.h"
#include "view/GlobeLayer.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"
#include "view/GlobeUtils.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <set>

namespace {

// The name up to its first "." (empty when it starts with one).
QString NameBeforeFirstDot(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // "rios.v2.lyr" gives "rios"; ".oculto" gives "" because the dot is at 0; a name without a dot
    // is returned whole.
    return name.left(name.indexOf(QLatin1Char('.')) < 0 ? name.size() : name.indexOf(QLatin1Char('.')));
}

void KeepBackup(const QString& file)
{
    QFile previous(file);
    // A new file has nothing to keep.
    if (!previous.exists())
        return;
    if (!previous.open(QIODevice::ReadOnly))
        throw EGlobeException(
            toCp1252(QStringLiteral("Não foi possível ler %1 para guardar a cópia de segurança: %2")
                         .arg(file, previous.errorString())));
    const QString backup = BackupFileName(file);
    // The backup is complete before the writer touches the file, and a failure here throws before
    // anything is written.
    if (const QString reason = TrySaveFileAtomically(backup, previous.readAll()); !reason.isEmpty())
        throw EGlobeException(toCp1252(
            QStringLiteral("Não foi possível gravar a cópia de segurança %1: %2").arg(backup, reason)));
}

// The layer reads the new file: a reader of its own, so that neither the old
// file's mapping nor its index is ever taken for the new file's.
void ReadFromNewFile(TGlobeLayer& layer, const QString& file)
{
    auto reader = std::make_unique<TGlobeLYRReader>(layer.Globe());
    reader->SetFileName(toCp1252(file));
    // A metadata file for the new name is removed before the reader is activated.
    if (const std::string index = reader->MetaDataFileName(reader->FileName()); !index.empty())
        QFile::remove(fromCp1252(index));
    const std::string name = toCp1252(QFileInfo(file).fileName());
    reader->Name = name;
    reader->SetActive(true);
    // A failed activation throws while the unique_ptr still owns the reader, so the reader is
    // freed and the layer keeps its old source.
    if (!reader->Active())
        throw EGlobeException(
            toCp1252(QStringLiteral("O layer gravado em %1 não pôde ser aberto").arg(file)));
    // Ownership passes to the layer only after the reader opened.
    layer.SetObjectSource(reader.release());
    layer.SetName(name);
}

} // namespace

QString LayerSourceFile(const TGlobeLayer& layer)
{
    // A source that is not a file reader, or one without a file name, gives an empty string.
    const auto* reader = dynamic_cast<const TGlobeFileReader*>(layer.AttachedSource());
    return reader && !reader->FileName().empty()
        ? QFileInfo(fromCp1252(reader->FileName())).absoluteFilePath()
        : QString();
}

QString LayerFileOf(const TGlobeLayer& layer)
{
    const QString source = LayerSourceFile(layer);
    return ReaderClassForFile(toCp1252(source)) == "TGlobeLYRReader" ? source : QString();
}

QString SuggestedLayerFile(const TGlobeLayer& layer)
{
    const QFileInfo source(LayerSourceFile(layer));
    // completeBaseName drops only the last suffix: "/m/rios.v2.shp" gives "/m/rios.v2.lyr".
    return source.fileName().isEmpty()
        ? QString()
        : source.absolutePath() + QLatin1Char('/') + source.completeBaseName() + QStringLiteral(".lyr");
}

QString BackupFileName(const QString& layerFile)
{
    const QString path = QFileInfo(layerFile).absoluteFilePath();
    // Eight hex digits of the MD5 of the absolute path: "/m/rios.v2.lyr" gives "rios-" followed by
    // those digits and ".Bak" in the data folder.
    const QByteArray digest
        = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Md5).toHex().left(8);
    return TAppPaths::DataFile(
        NameBeforeFirstDot(path) + QLatin1Char('-') + QString::fromLatin1(digest) + QStringLiteral(".Bak"));
}

std::vector<const TGlobePresenter*> UnusedPresenters(TGlobeLayer& layer)
{
    TGlobeObjectSource& source = layer.ObjectSource();
    // Collects every presenter ID the objects use; a presenter whose ID is missing from the set is
    // unused.
    std::set<int32_t> used;
    for (int i = 0; i < source.Count(); ++i)
        used.insert(source.GetObjectPresenterID(i));
    std::vector<const TGlobePresenter*> unused;
    const TGlobePresenterStore& store = source.Presenters();
    for (int i = 0; i < store.Count(); ++i)
        if (!used.contains(store.Presenters(i).PresenterID))
            unused.push_back(&store.Presenters(i));
    return unused;
}

void SaveLayerFile(TGlobeLayer& layer, const QString& file)
{
    // Backup, write, reread, then clear the flag: a throw at any step leaves the layer marked
    // modified.
    KeepBackup(file);
    TGlobeLYRWriter writer(layer);
    writer.WriteToFile(toCp1252(file));
    ReadFromNewFile(layer, file);
    layer.SetModified(false);
}
