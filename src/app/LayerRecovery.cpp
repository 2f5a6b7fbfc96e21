/*
 * Keeps recovery copies of modified layers and offers them back. WriteRecoveryCopies writes each
 * modified layer that is not special through WriteCopy: a layer file plus a two-line UTF-8 note,
 * both named from a hash of the layer's name and file. OfferRecoveries reads the notes through
 * Notes and asks the caller about each one. On yes it uses the layer already open under that name,
 * or opens the layer's file, and Restore moves the copy's objects into it. Discard removes the
 * note and the copy after a no or a successful restore.
 */
#include "app/LayerRecovery.h"

#include "app/AppPaths.h"
#include "app/GlobeSetup.h"
#include "app/LayerSave.h"
#include "formats/GlobeLYRWriter.h"
#include "platform/Cp1252.h"
#include "platform/SaveFile.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobeUtils.h"
#include "view/LoadFailureText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A note names the layer and its file, one per line (UTF-8); the copy beside
// it has the same name with the extension ".lyr". The note is written last:
// a copy without one was not finished.
struct TRecoveryNote {
    // Note and Copy are the full paths of the ".txt" and ".lyr"; LayerName and LayerFile are the
    // note's two lines.
    QString Note;
    QString Copy;
    QString LayerName;
    QString LayerFile;
};

QString CopyOf(const QString& note)
{
    // Drops the four characters of ".txt": "R/ab12.txt" gives "R/ab12.lyr". Notes lists only
    // "*.txt", so the suffix is always there.
    return note.left(note.size() - 4) + QStringLiteral(".lyr");
}

QString WriteCopy(TGlobeLayer& layer)
{
    // The name is the first 12 hex digits of the MD5 of name, newline and file, so later copies of
    // the same layer and file replace the earlier ones.
    const QString name = fromCp1252(layer.Name()), file = LayerSourceFile(layer);
    const QString base = RecoveryFolder() + QLatin1Char('/')
        + QString::fromLatin1(
            QCryptographicHash::hash((name + QLatin1Char('\n') + file).toUtf8(), QCryptographicHash::Md5)
                .toHex()
                .left(12));
    try {
        TGlobeLYRWriter(layer).WriteToFile(toCp1252(base + QStringLiteral(".lyr")));
    } catch (const std::exception& e) {
        // No note is written after a failed copy, so Notes never lists it.
        return InPortuguese(e.what());
    }
    // An empty answer means the note was saved; a layer that reads no file gives "name\n", whose
    // second line is empty.
    return TrySaveFileAtomically(base + QStringLiteral(".txt"), (name + QLatin1Char('\n') + file).toUtf8());
}

QList<TRecoveryNote> Notes()
{
    QList<TRecoveryNote> notes;
    const QDir folder(RecoveryFolder());
    for (const QString& entry : folder.entryList({ QStringLiteral("*.txt") }, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QString copy = CopyOf(file.fileName());
        // Exactly two lines are needed: a note with an extra newline, or a note whose copy is
        // gone, is skipped and left in place.
        if (lines.size() == 2 && QFile::exists(copy))
            notes.append({ file.fileName(), copy, lines[0], lines[1] });
    }
    return notes;
}

void Discard(const TRecoveryNote& note)
{
    QFile::remove(note.Note);
    QFile::remove(note.Copy);
}

TGlobeLayer* OpenLayerOf(TGlobe4& globe, const TRecoveryNote& note)
{
    try {
        const int index = OpenLayerFile(globe, toCp1252(note.LayerFile));
        // A negative index means the file was not opened.
        return index < 0 ? nullptr : &globe.LayerStore()->Layers(index);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The layer's objects become those of the copy.
bool Restore(TGlobe4& globe, TGlobeLayer& layer, const TRecoveryNote& note)
{
    TGlobeLayerStore& store = *globe.LayerStore();
    int index = -1;
    try {
        index = OpenLayerFile(globe, toCp1252(note.Copy));
    } catch (const std::exception&) {
        return false;
    }
    if (index < 0)
        return false;
    TGlobeLayer& copy = store.Layers(index);
    TGlobeObjectSource& target = layer.ObjectSource();
    // Empties the layer from its last object, and the loop ends only when the count reaches zero;
    // the copy's objects are then moved over from index 0 each time.
    while (target.Count() > 0)
        delete &target.GetObject(target.Count() - 1);
    TGlobeObjectSource& recovered = copy.ObjectSource();
    while (recovered.Count() > 0)
        MoveObjectToSource(recovered.GetObject(0), target);
    // The temporary layer opened from the copy is deleted once its objects have left it.
    store.DeleteLayer(copy);
    layer.SetModified(true);
    return true;
}

} // namespace

QString RecoveryFolder()
{
    return TAppPaths::DataFile(QStringLiteral("Recuperacao"));
}

QStringList WriteRecoveryCopies(TGlobe4& globe)
{
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(RecoveryFolder());
    QStringList failures;
    const TGlobeLayerStore& store = *globe.LayerStore();
    for (int i = 0; i < store.Count(); ++i) {
        TGlobeLayer& layer = store.Layers(i);
        if (IsSpecialLayer(layer) || !layer.Modified())
            continue;
        if (const QString reason = WriteCopy(layer); !reason.isEmpty())
            failures << fromCp1252(layer.Name()) + QStringLiteral(": ") + reason;
    }
    return failures;
}

void OfferRecoveries(TGlobe4& globe, const std::function<bool(const QString& question)>& ask)
{
    for (const TRecoveryNote& note : Notes()) {
        TGlobeLayer* open = globe.LayerStore()->LayerByName(toCp1252(note.LayerName));
        // Without its layer or its file the copy waits for a later start.
        if (!open && (note.LayerFile.isEmpty() || !QFile::exists(note.LayerFile)))
            continue;
        const QString where
            = note.LayerFile.isEmpty() ? QString() : QStringLiteral(" (") + note.LayerFile + ')';
        if (!ask(QStringLiteral("Recuperar as alterações não salvas de ") + note.LayerName + where + '?')) {
            Discard(note);
            continue;
        }
        TGlobeLayer* layer = open ? open : OpenLayerOf(globe, note);
        // When the layer cannot be opened or the restore fails, the note stays and is offered
        // again at the next start.
        if (layer && Restore(globe, *layer, note))
            Discard(note);
    }
}
