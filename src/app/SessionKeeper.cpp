/*
 * Keeps the session on disk with debounced writes. Changed starts a single-shot timer, and
 * WriteChanges then writes the settings and the environment document, reporting each new failure
 * once. LoadEnvironment hooks layer-load failures to clone the layer elements left out, with their
 * positions. SessionDocument strips the special layers and reinserts those clones, so the file
 * keeps naming them. Nothing is written to the environment file until Start has set m_restored.
 */
#include "app/SessionKeeper.h"

#include "app/AppPaths.h"
#include "app/GlobeSetup.h"
#include "app/Vars.h"
#include "geo/GXml.h"
#include "platform/Cp1252.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/LoadFailureText.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

bool IsSpecialLayerElement(const TGXML_Element& layer)
{
    const std::string name = layer.StringAttr("Name");
    // A layer element counts as special when its Name attribute is listed in SPECIAL_LAYERS.
    return std::find(SPECIAL_LAYERS.begin(), SPECIAL_LAYERS.end(), name) != SPECIAL_LAYERS.end();
}

// The entry index of the n-th "Layer" element; the entry after the last one
// when there are fewer.
std::size_t LayerEntry(const TGXML_Element& layerStore, int n)
{
    const auto& entries = layerStore.Entries();
    std::size_t afterLast = entries.size();
    int seen = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Only element entries named "Layer" count. With entries [text, Layer, text, Layer], n = 1
        // gives 3 and n = 5 gives 4. With no Layer entry at all, the result is the end.
        if (entries[i].kind != TGXML_Element::EntryKind::Element || entries[i].name != "Layer")
            continue;
        if (seen++ == n)
            return i;
        afterLast = i + 1;
    }
    return afterLast;
}

void RemoveSpecialLayers(TGXML_Element& layerStore)
{
    // Walks backwards so that removing an entry does not shift the indices still to visit.
    for (std::size_t i = layerStore.Entries().size(); i-- > 0;) {
        const auto& entry = layerStore.Entries()[i];
        if (entry.element && entry.name == "Layer" && IsSpecialLayerElement(*entry.element))
            layerStore.RemoveEntry(i);
    }
}

} // namespace

TSessionKeeper::TSessionKeeper(TGlobe4& globe, std::function<TSettingsValues()> settings,
    std::function<bool()> memorize, QObject* parent)
    : QObject(parent)
    , m_globe(globe)
    , m_settings(std::move(settings))
    , m_memorize(std::move(memorize))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(WriteDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &TSessionKeeper::WriteChanges);
}

TSessionKeeper::~TSessionKeeper() = default;

QString TSessionKeeper::EnvironmentFile() const
{
    return Vars.ArqEnv.isEmpty() ? QString() : TAppPaths::Resolve(Vars.ArqEnv);
}

QString TSessionKeeper::LoadEnvironment(const QString& file)
{
    m_leftOut.clear();
    m_loadProblems.clear();
    TGlobeLayerStore& store = *m_globe.LayerStore();
    // Installed only for this load and reset to null afterwards, so later layer opens are not
    // recorded as left out.
    store.OnLayerLoadFailure = [this](const TGXML_Element& layer, int position, const std::string& reason) {
        RememberLeftOut(layer, position, reason);
    };
    QString problem;
    try {
        m_globe.SetEnvironmentFile(toCp1252(file));
    } catch (const std::exception& e) {
        m_globe.ClearGlobe();
        // The unreadable document is kept aside before the next write
        // replaces it.
        const QString aside = file + QStringLiteral(".ilegivel");
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        QFile::remove(aside);
        QFile::copy(file, aside);
        problem = QStringLiteral(
            "O arquivo de sessão %1 não pôde ser lido (%2); uma cópia dele foi guardada em %3.")
                      .arg(file, InPortuguese(e.what()), aside);
    }
    store.OnLayerLoadFailure = nullptr;
    // A message about left-out layers replaces the read-failure message when both exist.
    if (!m_loadProblems.isEmpty())
        problem = QStringLiteral(
                      "Estes layers da sessão anterior não puderam ser abertos e ficam fora do globo; "
                      "a sessão continua a guardá-los e eles voltam quando o arquivo for reparado:\n\n")
            + m_loadProblems.join(QLatin1Char('\n'));
    return problem;
}

void TSessionKeeper::RememberLeftOut(const TGXML_Element& layer, int position, const std::string& reason)
{
    // Cloned so the element outlives the loaded document. An empty reason gets the generic text.
    m_leftOut.push_back({ position, layer.Clone() });
    m_loadProblems << LayerFileOf(layer) + QStringLiteral(": ")
            + (reason.empty() ? QStringLiteral("arquivo não encontrado ou ilegível") : InPortuguese(reason));
}

void TSessionKeeper::Start()
{
    // Stop never resets m_restored.
    m_started = m_restored = true;
    WriteChanges();
}

void TSessionKeeper::Stop()
{
    m_started = false;
    m_timer.stop();
}

void TSessionKeeper::Changed()
{
    // A running timer is not restarted. Later changes in a burst cannot push the write back, so it
    // lands within WriteDelayMs of the first change.
    if (m_started && !m_timer.isActive())
        m_timer.start();
}

void TSessionKeeper::WriteChanges()
{
    if (!m_started)
        return;
    // What keeps the settings from the store is told at the close, and after
    // the settings dialog.
    WriteSettings();
    const QString failure = WriteEnvironment();
    // A repeat of the last failure stays silent. A success empties m_lastFailure, so the same
    // failure coming back is reported again.
    if (!failure.isEmpty() && failure != m_lastFailure && OnWriteFailure)
        OnWriteFailure(failure);
    m_lastFailure = failure;
}

QStringList TSessionKeeper::WriteSettings()
{
    const TSettingsValues current = m_settings();
    // Skips the write when the values match the last ones written. They are recorded only when
    // writing added no problems beyond those the values already carried.
    if (current.Values == m_writtenSettings)
        return current.Problems;
    const QStringList problems = ::WriteSettings(current);
    if (problems == current.Problems)
        m_writtenSettings = current.Values;
    return problems;
}

QString TSessionKeeper::WriteEnvironment()
{
    // Until the session is set up, the globe holds no more than a part of it.
    const QString file = EnvironmentFile();
    if (!m_restored || file.isEmpty() || QFileInfo(file).isDir())
        return {};
    if (!m_memorize()) {
        // The cache is cleared, so switching memorizing back on writes the file afresh.
        m_writtenEnvironment.clear();
        if (QFile::exists(file) && !QFile::remove(file))
            return QStringLiteral("Não foi possível apagar o arquivo de sessão ") + file;
        return {};
    }
    try {
        const TGXML_Document document = SessionDocument();
        const std::string text = document.AsText();
        // Identical text is skipped only while the file still exists, so a deleted file gets
        // rewritten.
        if (text == m_writtenEnvironment && QFile::exists(file))
            return {};
        document.SaveToFile(toCp1252(file));
        m_writtenEnvironment = text;
        return {};
    } catch (const std::exception& e) {
        return InPortuguese(e.what());
    }
}

TGXML_Document TSessionKeeper::SessionDocument()
{
    const TGlobeLayerStore& store = *m_globe.LayerStore();
    // The flags are saved before the document is built and restored after, so a background write
    // leaves each layer's Modified flag as it was.
    std::vector<bool> modified;
    for (int i = 0; i < store.Count(); ++i)
        modified.push_back(store.Layers(i).Modified());
    TGXML_Document document = m_globe.EnvironmentDocument();
    for (int i = 0; i < store.Count(); ++i)
        store.Layers(i).SetModified(modified[static_cast<std::size_t>(i)]);
    if (TGXML_Element* globe = document.Root().ChildElement("TGlobe"))
        if (TGXML_Element* layerStore = globe->ChildElement("LayerStore")) {
            RemoveSpecialLayers(*layerStore);
            PutBackLeftOutLayers(*layerStore);
        }
    return document;
}

void TSessionKeeper::PutBackLeftOutLayers(TGXML_Element& layerStore)
{
    // A layer of that name opened since stands in for the one left out.
    const TGlobeLayerStore& store = *m_globe.LayerStore();
    // Each write inserts a fresh clone, so m_leftOut keeps its elements for every later write.
    for (const TLeftOutLayer& layer : m_leftOut)
        if (!store.LayerByName(layer.Element->StringAttr("Name")))
            layerStore.InsertElement(LayerEntry(layerStore, layer.Position), "Layer", layer.Element->Clone());
}
