// Keeps the user's session on disk while the program runs, so that a crash
// or a kill loses nothing that was already on the screen for a moment: the
// settings and the environment file (the view, the projection and the layer
// list) are written a short while after they change, each only when it
// differs from what was last written, and once more at the close.
//
// The environment is loaded layer by layer: a layer whose file cannot be read
// is left out of the globe and named to the user, but the session goes on
// naming it, so a mended or restored file brings it back at the next start.
#pragma once

#include "app/Settings.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TGXML_Document;
class TGXML_Element;
class TGlobe4;

class TSessionKeeper : public QObject {
    Q_OBJECT
public:
    // How long after a change the session is written at the latest.
    static constexpr int WriteDelayMs = 2000;

    // settings answers the current values of the settings; memorize whether
    // the layers are kept between runs ("Memorizar Layers abertos ao sair").
    TSessionKeeper(TGlobe4& globe, std::function<TSettingsValues()> settings, std::function<bool()> memorize,
        QObject* parent = nullptr);
    ~TSessionKeeper() override;

    // Restores the environment file: the view and each layer that opens.
    // Answers what the user should be told (the layers left out, a document
    // that could not be read), empty when everything opened.
    QString LoadEnvironment(const QString& file);

    // From now on changes are written; the session is written once now.
    void Start();
    // No more writes until the next Start (a close is under way).
    void Stop();
    bool Started() const { return m_started; }
    // Something that is kept may have changed: written within WriteDelayMs.
    void Changed();

    // The settings as they are now, when they differ from the stored ones;
    // answers what the user should be told.
    QStringList WriteSettings();
    // The environment file as the layers and the view are now (removed when
    // the layers are not memorized); answers the failure, or an empty text.
    // Nothing is written before the first Start.
    QString WriteEnvironment();

    // Told of a background write that failed, once per distinct failure.
    std::function<void(const QString& message)> OnWriteFailure;

private:
    struct TLeftOutLayer {
        int Position; // among the "Layer" elements of the loaded document
        std::unique_ptr<TGXML_Element> Element;
    };
    void WriteChanges();
    void RememberLeftOut(const TGXML_Element& layer, int position, const std::string& reason);
    // The document of the globe without the special layers and with the
    // layers left out at the start back in their places; the layers'
    // Modified flags stay as they were.
    TGXML_Document SessionDocument();
    void PutBackLeftOutLayers(TGXML_Element& layerStore);
    QString EnvironmentFile() const;

    TGlobe4& m_globe;
    std::function<TSettingsValues()> m_settings;
    std::function<bool()> m_memorize;
    QTimer m_timer;
    bool m_started = false;
    bool m_restored = false; // started once: the globe shows the whole session
    QList<std::pair<QString, QVariant>> m_writtenSettings;
    std::string m_writtenEnvironment;
    std::vector<TLeftOutLayer> m_leftOut;
    QStringList m_loadProblems;
    QString m_lastFailure;
};
