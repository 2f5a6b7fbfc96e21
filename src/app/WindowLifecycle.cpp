#include "app/WindowLifecycle.h"

#include "app/AppPaths.h"
#include "app/FormBrumex.h"
#include "app/FormConfig.h"
#include "app/FormEdPonto.h"
#include "app/GlobeSetup.h"
#include "app/GpsNavigation.h"
#include "app/LayerRecovery.h"
#include "app/LayerTools.h"
#include "app/MapTool.h"
#include "app/RouteTool.h"
#include "app/SessionKeeper.h"
#include "app/Settings.h"
#include "app/TrackJournal.h"
#include "app/Vars.h"
#include "app/WaypointJournal.h"
#include "app/WaypointTool.h"
#include "geo/GlobeProjection.h"
#include "platform/Cp1252.h"
#include "survey/TableStateSlots.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QTableWidget>
#include <QToolButton>
#include <cstdio>

TWindowLifecycle::TWindowLifecycle(TFormBrumex& form)
    : m_form(form)
    , m_session(std::make_unique<TSessionKeeper>(
          *form.Globo, [this] { return CurrentSettings(*m_form.Windows().FormConfig, m_form); },
          [this] { return m_form.MemorizarLayers->isChecked(); }))
{
    m_session->OnWriteFailure
        = [this](const QString& message) { QMessageBox::warning(&m_form, QStringLiteral("Erro!"), message); };
    QObject::connect(form.MemorizarLayers, &QAction::toggled, &form, [this] { m_session->Changed(); });
    QObject::connect(form.TBEscWaypt, &QSlider::valueChanged, &form, [this] { m_session->Changed(); });
}

TWindowLifecycle::~TWindowLifecycle() = default;

bool TWindowLifecycle::RunFirstActivation()
{
    // Before the settings are loaded (which stores their defaults), a store
    // without them means that this user starts the program for the first time.
    const bool firstStart = !OpenSettings()->contains(QStringLiteral("ArqEnv"));
    if (!LoadSettingsOrEnd())
        return false;
    // The first start finds the shipped world layer in its layer folder.
    TAppPaths::ProvideShippedFile(QStringLiteral("TGWorld.lyr"), TAppPaths::Resolve(Vars.DirLayers));
    // A new user finds the sample chart in the chart folder; once removed it stays away.
    if (firstStart)
        for (const QString& name : { QStringLiteral("Sudeste.Carta"), QStringLiteral("Sudeste.bmp") })
            TAppPaths::ProvideShippedFile(name, TAppPaths::Resolve(Vars.DirCartasBMP));
    ApplyReceiverPort();
    ApplyNetworkAddress();
    FreeSurveySlots();
    Vars.FirstActivation = false;
    Vars.ClearClickModes();
    m_form.LastDataSource.clear();
    Vars.ChainClipboard = std::make_unique<TPointStore>();
    m_form.PanelAvisoOper->hide();
    m_form.LabelAvisoOper->clear();
    SizeIconsGrid();
    GlobeSetup();
    m_session->Start();
    return true;
}

bool TWindowLifecycle::LoadSettingsOrEnd()
{
    try {
        LoadSettings(*m_form.Windows().FormConfig, m_form);
        m_settingsLoaded = true;
        return true;
    } catch (const ESettingsError& e) {
        QMessageBox::critical(&m_form, QStringLiteral("Brumex"),
            QString::fromUtf8(e.what()) + QStringLiteral("\n\nO Brumex será encerrado."));
        m_form.close();
        return false;
    }
}

bool TWindowLifecycle::Close()
{
    StopPositionInputs();
    // Before the settings are loaded nothing of this run is worth keeping, and
    // writing the window's designed values would lose the stored ones.
    if (!m_settingsLoaded)
        return true;
    if (TFormEdPonto* pointEditor = m_form.Windows().FormEdPonto;
        pointEditor && pointEditor->PointEditActive) {
        pointEditor->raise();
        pointEditor->activateWindow();
        return false;
    }
    // The questions below wait in event loops of their own, where no
    // background write may see the layers half closed.
    m_session->Stop();
    if (!CloseLayers()) {
        m_session->Start();
        return false;
    }
    const QStringList problems = SaveSettings(*m_form.Windows().FormConfig, m_form);
    if (!problems.isEmpty())
        QMessageBox::warning(&m_form, QStringLiteral("Brumex"), problems.join(QLatin1Char('\n')));
    return true;
}

void TWindowLifecycle::CloseOnSignal()
{
    StopPositionInputs();
    if (!m_settingsLoaded)
        return;
    m_session->Stop();
    const QStringList notKept = WriteRecoveryCopies(*m_form.Globo);
    SaveSettings(*m_form.Windows().FormConfig, m_form);
    const QString failure = m_session->WriteEnvironment();
    for (const QString& problem : notKept + QStringList { failure })
        if (!problem.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(problem));
}

void TWindowLifecycle::ApplyReceiverPort()
{
    m_form.Windows().FormConfig->ApplySerialPort();
}

void TWindowLifecycle::ApplyNetworkAddress()
{
    m_form.Windows().FormConfig->ApplyNetworkAddress();
}

void TWindowLifecycle::FreeSurveySlots()
{
    SurveySlots().FreeAll();
}

void TWindowLifecycle::SizeIconsGrid()
{
    m_form.IconsGrid->setRowCount(static_cast<int>(m_form.WaypointTool->ImageListWaypt().size()) + 1);
}

bool TWindowLifecycle::OpenWorldLayer()
{
    try {
        return OpenLayerFile(*m_form.Globo,
                   toCp1252(TAppPaths::Resolve(Vars.DirLayers) + QStringLiteral("/TGWorld.lyr")))
            >= 0;
    } catch (const std::exception&) {
        // A damaged world layer only costs the animation and the first view.
        return false;
    }
}

void TWindowLifecycle::GlobeSetup()
{
    TGlobe4& globe = *m_form.Globo;
    TGlobeLayerStore& store = *globe.LayerStore();
    const std::string world = "TGWorld.lyr";
    if (Vars.AnimarGlobo) {
        if (!store.LayerByName(world))
            OpenWorldLayer();
        if (store.LayerByName(world)) {
            StartupAnimation(globe);
            // Events ran during the animation: look the layer up again.
            if (TGlobeLayer* layer = store.LayerByName(world))
                store.DeleteLayer(*layer);
        }
    }
    const QFileInfo environment(TAppPaths::Resolve(Vars.ArqEnv));
    QString problem;
    if (!Vars.ArqEnv.isEmpty() && environment.isFile()) {
        problem = m_session->LoadEnvironment(environment.filePath());
    } else if (m_form.MemorizarLayers->isChecked()) {
        // No session was kept yet (a new user, or a first run that ended
        // before anything was written): the world rather than an empty sea.
        OpenWorldLayer();
    }
    if (!problem.isEmpty())
        QMessageBox::warning(&m_form, QStringLiteral("Brumex"), problem);
    OfferRecoveries(globe, [this](const QString& question) {
        return QMessageBox::question(&m_form, QStringLiteral("Brumex"), question) == QMessageBox::Yes;
    });
    CreateSpecialLayers(globe);
    const std::string projection = globe.Projection().ProjectionClass();
    QToolButton* pressed = projection == "TCartesianPrj" ? m_form.SpeedButtonCartesiana
        : projection == "TMercatorPrj"                   ? m_form.SpeedButtonMercator
                                                         : m_form.SpeedButtonEsferica;
    pressed->setChecked(true);
    globe.OnRender = [this](TGlobe4*) {
        m_form.MapTool->GloboRender();
        // Whatever shows differently may be a view or a layer to keep, or
        // a waypoint edited.
        m_session->Changed();
        m_form.WaypointTool->JournalChanges();
    };
    globe.Redraw();
    QCoreApplication::processEvents();
    const TGlobeMarkers markers = CreateMarkers(globe);
    Vars.LapisObject = markers.Lapis;
    Vars.PrMovelID = markers.PrMovelID;
    Vars.PrTrilhaID = markers.PrTrilhaID;
    Vars.PrRotaID = markers.PrRotaID;
    m_form.Navigation->RestoreTrack(TTrackJournal::DefaultPath());
    m_form.WaypointTool->RestoreUnsaved(TWaypointJournal::DefaultPath());
}

void TWindowLifecycle::StopPositionInputs()
{
    if (m_form.GPS.Active())
        m_form.GPS.SetActive(false);
    if (m_form.Navigation->Feed.GPSTelnet.Connected())
        m_form.Navigation->Feed.GPSTelnet.Disconnect();
    m_form.Navigation->Gpsd.Disconnect();
}

bool TWindowLifecycle::CloseLayers()
{
    TGlobeLayerStore& store = *m_form.Globo->LayerStore();
    for (int i = 0; i < store.Count(); ++i) {
        TGlobeLayer& layer = store.Layers(i);
        const bool waypoints = layer.Name() == "LayWaypt";
        if ((IsSpecialLayer(layer) && !waypoints) || !layer.Modified())
            continue;
        if (!AskToSaveLayer(layer))
            return false;
    }
    for (const std::string& name : SPECIAL_LAYERS)
        while (TGlobeLayer* layer = store.LayerByName(name))
            store.DeleteLayer(*layer);
    Vars.LapisObject = nullptr;
    m_form.RouteTool->RouteLineFreed();
    if (const QString failure = m_session->WriteEnvironment(); !failure.isEmpty())
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"), failure);
    store.Clear();
    return true;
}

bool TWindowLifecycle::AskToSaveLayer(TGlobeLayer& layer)
{
    const QString name = fromCp1252(layer.Name());
    const auto answer = QMessageBox::question(&m_form, QStringLiteral("Layer não salvo!"),
        QStringLiteral("Deseja salvar o Layer ") + name + QStringLiteral(" antes de fecha-lo ?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::No)
        return true;
    if (layer.Name() == "LayWaypt") {
        SaveWaypointLayer();
        return true;
    }
    // A layer not saved keeps the window open: its changes would be lost.
    return m_form.LayerTools().SaveLayer(layer);
}

void TWindowLifecycle::SaveWaypointLayer()
{
    // Cancelling the file dialog does not cancel the close.
    m_form.WaypointTool->Salvar2Click();
}
