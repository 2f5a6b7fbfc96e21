/*
 * Connects one of three position sources: the form's serial GPS, the network feed or gpsd. Reports
 * from Feed and Gpsd both go to GPSMinGPSData. Each report updates the coordinate, speed, heading
 * and time readouts and moves the marker. A report may also add a track point, which is then
 * written to the journal once RestoreTrack has opened one. A failed connect or a lost connection
 * leaves the state line on its message, and a lost position ends route guidance through
 * OnGuidanceEnd. A one-second timer rereads the state, so a stale position shows even without
 * reports.
 */
#include "app/GpsNavigation.h"

#include "app/AppPaths.h"
#include "app/FileDialogs.h"
#include "app/FormBrumex.h"
#include "app/FormConfig.h"
#include "app/Formatting.h"
#include "app/TrackJournal.h"
#include "app/TypedValues.h"
#include "app/Vars.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeUnits.h"
#include "survey/SurveyState.h"
#include "view/Geodesy.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "widgets/Compass.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <cmath>
#include <optional>

namespace {

// Indexed by CurrentUnitSystem, clamped to 0..2.
constexpr TGlobeUnitTypes SPEED_UNITS[]
    = { TGlobeUnitTypes::Kilometer, TGlobeUnitTypes::Mile, TGlobeUnitTypes::NauticalMile };

// The clamp keeps the rounded value inside int32_t before the cast, so 3e9 becomes 2000000000.
// System 1 picks miles; systems out of range fall to 0 or 2.
double InSpeedUnits(double globeUnitsPerHour)
{
    const double rounded = std::nearbyint(std::clamp(globeUnitsPerHour, -2.0e9, 2.0e9));
    const int system = std::clamp(CurrentUnitSystem(), 0, 2);
    return static_cast<double>(GUToUnits(static_cast<int32_t>(rounded), SPEED_UNITS[system]));
}

TGlobeLayer* TrackLayer(TFormBrumex& form)
{
    return form.Globo->LayerStore()->LayerByName("Trilha");
}

// Null when there is no layer Trilha. Naming the source after the layer lets LayerNameOf and
// LayerOfObject find it.
TGeoDataObject* NewTrackLayerObject(TFormBrumex& form, const char* title, int32_t id, int32_t presenter)
{
    TGlobeLayer* layer = TrackLayer(form);
    if (!layer)
        return nullptr;
    TGlobeObjectSource& source = layer->ObjectSource();
    source.Name = layer->Name();
    auto* object = new TGeoDataObject(&source);
    object->Title = title;
    object->ID = id;
    object->SetPresenterID(presenter);
    return object;
}

} // namespace

TGpsNavigation::TGpsNavigation(TFormBrumex& form)
    : Feed(&form)
    , Gpsd(&form)
    , m_form(form)
{
    // Feed and Gpsd share this handler, and GPSMinGPSData ignores the sender, so both sources are
    // treated alike.
    const auto report = [this](QObject* sender, bool warning, TDateTime time, double lat, double lon,
                            double speed, double course, double mag) {
        GPSMinGPSData(sender, warning, time, lat, lon, speed, course, mag);
    };
    Feed.OnReport = report;
    Gpsd.OnReport = report;
    // The message names the host and port that were tried.
    Feed.GPSTelnet.OnError = [this](const QString& message) {
        const TTelnetClient& client = Feed.GPSTelnet;
        ConnectFailed(
            QStringLiteral("Conexão com o GPS em %1:%2: %3").arg(client.Host).arg(client.Port).arg(message));
    };
    // A network feed that ends leaves the switch off and the state Stopped, unlike a gpsd loss
    // below.
    Feed.GPSTelnet.OnLost = [this](const QString& reason) { ConnectionLost(reason); };
    Gpsd.OnError = [this](const QString& message) {
        ConnectFailed(
            QStringLiteral("Conexão com o gpsd em %1:%2: %3").arg(Gpsd.Host).arg(Gpsd.Port).arg(message));
    };
    // gpsd is looked for again by itself; meanwhile guidance has no position.
    Gpsd.OnLost = [this](const QString& reason) {
        PositionLost(QStringLiteral("conexão com o gpsd perdida (%1)").arg(reason));
    };
    // gpsd state changes refresh the state line at once instead of waiting for the timer.
    Gpsd.OnStateChanged = [this] { ShowState(); };
    connect(&m_stateTimer, &QTimer::timeout, this, &TGpsNavigation::ShowState);
    m_journalFailure.Show = [this](const QString& message) {
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"),
            message
                + QStringLiteral(
                    "\nA trilha continua na tela, mas os novos pontos não estão sendo guardados."));
    };
    // Rereads the state every second, so the stale text appears and its count rises without any
    // report.
    m_stateTimer.start(1000);
}

TGpsNavigation::~TGpsNavigation() = default;

bool TGpsNavigation::SourceOpen() const
{
    // Open when any of the three is open, whichever one the settings choose now.
    return m_form.GPS.Active() || Feed.GPSTelnet.Connected() || Gpsd.Active();
}

void TGpsNavigation::ConnectFailed(const QString& message)
{
    // Stopped keeps StateText on this message until SwGPSClick resets the state to NoData.
    m_form.SwGPS->setChecked(false);
    m_state = TFeedState::Stopped;
    m_stoppedText = message;
    ShowState();
    QMessageBox::warning(&m_form, QStringLiteral("Erro!"), message);
}

void TGpsNavigation::ConnectionLost(const QString& reason)
{
    // No message box: the operator may be driving; the readouts keep the
    // last position and the state line tells it is no longer live.
    m_form.SwGPS->setChecked(false);
    m_state = TFeedState::Stopped;
    m_stoppedText = QStringLiteral("Conexão com o GPS perdida: %1").arg(reason);
    PositionLost(QStringLiteral("conexão com o GPS perdida"));
    ShowState();
}

void TGpsNavigation::PositionLost(const QString& why)
{
    // GPSMinGPSData enables AtivarRota only when LastDataSource already holds "GPSMinData". After
    // this clear, the first new report only sets it and the second enables the button.
    m_form.LastDataSource.clear();
    m_form.AtivarRota->setEnabled(false);
    // Guidance ends only when a route is active and a handler is set.
    if (Vars.RouteActive && OnGuidanceEnd)
        OnGuidanceEnd(QStringLiteral("Navegação interrompida: %1").arg(why));
}

void TGpsNavigation::SwGPSClick()
{
    m_form.LastDataSource.clear();
    m_form.AtivarRota->setEnabled(false);
    m_form.LabelValidos->clear();
    // Every click restarts the state; m_lastReport is set now, so stale time counts from the click
    // and not from an older report.
    m_state = TFeedState::NoData;
    m_receiverGone = false;
    m_lastReport = std::chrono::steady_clock::now();
    if (m_form.SwGPS->isChecked())
        ConnectChosenSource();
    else
        DisconnectSources();
    ShowState();
    // The marker is made on the first click, or again if "Movel" is no longer on the globe.
    if (!m_form.Globo->LayerStore()->FindObjectByTitle("Movel", nullptr))
        CreateMovingMarker();
}

void TGpsNavigation::ConnectChosenSource()
{
    const TFormConfig& config = *m_form.Windows().FormConfig;
    // A serial failure is known at once from Active; gpsd and network failures arrive through the
    // OnError handlers set in the constructor.
    if (config.RBSerial->isChecked()) {
        m_form.GPS.SetActive(true);
        if (!m_form.GPS.Active())
            ConnectFailed(QStringLiteral("Porta do GPS: ") + m_form.GPS.OpenErrorText());
    } else if (config.RBGpsd->isChecked()) {
        // A refused port stops before Gpsd is touched, and the refusal text becomes the message.
        const TTyped<quint16> port = config.TypedGpsdPort();
        if (!port.Accepted()) {
            ConnectFailed(port.Refusal);
            return;
        }
        Gpsd.Host = config.GpsdHost();
        Gpsd.Port = *port.Value;
        Gpsd.Connect();
    } else {
        Feed.GPSTelnet.Connect();
    }
}

void TGpsNavigation::DisconnectSources()
{
    // All three sources are closed whatever the settings say, so one chosen earlier does not stay
    // open.
    if (m_form.GPS.Active())
        m_form.GPS.SetActive(false);
    Feed.GPSTelnet.Disconnect();
    Gpsd.Disconnect();
}

void TGpsNavigation::CreateMovingMarker()
{
    // Gets ID 1 and presenter PrMovelID; without layer Trilha this is null, and PlaceMarker then
    // does nothing.
    Vars.MovingMarker = NewTrackLayerObject(m_form, "Movel", 1, Vars.PrMovelID);
    m_form.Globo->Redraw();
}

void TGpsNavigation::GPSMinGPSData(QObject*, bool Warning, TDateTime FixDateTime, double Latitude,
    double Longitude, double Speed, double Course, double MagVariation)
{
    // While the survey window is visible, it takes every report and the navigation display stays
    // as it is.
    if (SurveyVisible && SurveyVisible()) {
        if (OnSurveyReport)
            OnSurveyReport(Warning, FixDateTime, Latitude, Longitude, Speed, Course, MagVariation);
        return;
    }
    // A report of exactly 0, 0 changes nothing, not even the state or the time of the last report.
    if (Latitude == 0 && Longitude == 0)
        return;
    m_state = Warning ? TFeedState::NoFix : TFeedState::Valid;
    m_lastReport = std::chrono::steady_clock::now();
    // Enables route activation on the second report in a row since LastDataSource was cleared.
    if (m_form.LastDataSource == QLatin1String("GPSMinData"))
        m_form.AtivarRota->setEnabled(true);
    m_form.LastDataSource = QStringLiteral("GPSMinData");
    m_form.EdLat->setText(GpsCoordText(u"Lat", Latitude));
    // Longitude arrives positive west; both the text and the globe point use it negated.
    m_form.EdLon->setText(GpsCoordText(u"Lon", -Longitude));

    Vars.CurrentFix = { DegToGU(-Longitude), DegToGU(Latitude), 0 };
    // The first report of a run has no previous fix to measure from.
    Vars.StepDistance = Vars.HasPreviousFix ? static_cast<int32_t>(EllipsoidDistance(
                            Vars.PreviousFix, Vars.CurrentFix, m_form.Globo->Projection().Spheroid()))
                                            : 0;
    Vars.FixTime = FixDateTime;
    // elapsed is a TDateTime difference in days, so dividing by 24 gives units per hour. For
    // example, 1000 units in 10 s gives elapsed = 10 / 86400 and a speed of 1000 / (10 / 86400) /
    // 24 = 360000.
    const double elapsed = Vars.FixTime - Vars.PreviousFixTime;
    // No movement gives speed 0.
    if (Vars.StepDistance <= 0)
        Vars.SpeedGU = 0;
    else if (elapsed > 0)
        Vars.SpeedGU = Vars.StepDistance / elapsed / 24;
    // else: two reports in one second or a time going back keep the speed.
    Vars.SpeedShown = InSpeedUnits(Vars.SpeedGU);
    m_form.EdVeloc->setText(SpeedText(Vars.SpeedGU));

    // Without movement the compass keeps its heading and the marker is not turned.
    double heading = m_form.Bussola->Heading();
    if (Vars.StepDistance > 0) {
        // The course runs from the previous fix to this one, so it needs a step greater than zero.
        Vars.CourseGU = InitialBearing(Vars.PreviousFix, Vars.CurrentFix);
        heading = CompassDegrees(Vars.CourseGU);
        m_form.Bussola->SetHeading(heading);
        m_form.PanelHeading->setText(HeadingText(heading));
    }
    m_form.EdHoraGPS->setText(toQDateTime(Vars.FixTime).toString(QStringLiteral("dd/MM/yy hh:mm:ss")));
    PlaceMarker(heading, Vars.StepDistance > 0);
    // A track point is considered only on movement with CbTrilha checked.
    if (Vars.StepDistance > 0 && m_form.CbTrilha->isChecked())
        TrataTrilha();

    // The fix history shifts only after the marker and track have used the old PreviousFix; the
    // next report measures from this one.
    Vars.EarlierFix = Vars.PreviousFix;
    Vars.PreviousFix = Vars.CurrentFix;
    Vars.HasPreviousFix = true;
    Vars.PreviousCourseDeg = Vars.CourseDeg;
    Vars.PreviousSpeedShown = Vars.SpeedShown;
    m_form.Bussola->SetSteer(Vars.RouteActive);
    // OnRouteStep sees PreviousFix already equal to CurrentFix. PreviousFixTime still holds the
    // earlier report's time, because it shifts only afterwards.
    if (Vars.RouteActive && OnRouteStep)
        OnRouteStep();
    Vars.PreviousFixTime = Vars.FixTime;
    // Runs after m_state and m_lastReport have changed above.
    ShowState();
}

void TGpsNavigation::PlaceMarker(double heading, bool turn)
{
    TGeoDataObject* marker = Vars.MovingMarker;
    if (!marker)
        return;
    marker->SetCentroid(Vars.CurrentFix);
    if (turn) {
        TGlobeLayer* layer = TrackLayer(m_form);
        // Turning needs the layer and a point presenter with ID PrMovelID; otherwise the marker
        // moves without turning.
        if (auto* presenter
            = layer ? dynamic_cast<TPointPresenter*>(layer->FindPresenter(Vars.PrMovelID)) : nullptr)
            presenter->PointFont.SetFontAngle(
                static_cast<int32_t>(std::nearbyint((360 - (heading - 90)) * 10)));
    }
    // The view follows the marker on every report.
    m_form.Globo->CenterOnObject(marker);
    m_form.Globo->Redraw();
}

TGeoDataObject* TGpsNavigation::ProvideTrackObject()
{
    // Made once, with ID 2 and one empty chain, which TrataTrilha, RestoreTrack and
    // ApagarTrilhaClick address as chain 0.
    if (!Vars.TrackObject) {
        Vars.TrackObject = NewTrackLayerObject(m_form, "Trilha", 2, Vars.PrTrilhaID);
        if (Vars.TrackObject)
            Vars.TrackObject->Chains.AddChain(std::make_unique<TPointStore>());
    }
    return Vars.TrackObject;
}

void TGpsNavigation::TrataTrilha()
{
    if (!ProvideTrackObject())
        return;
    TPointStore& track = Vars.TrackObject->Chains.Chain(0);
    // TrackPointDue decides from the point count and Survey.CurrentPK whether this fix becomes a
    // point.
    const bool append = TrackPointDue(Vars, track.Count(), Survey.CurrentPK);
    if (append) {
        track.Add({ Vars.CurrentFix.Long, Vars.CurrentFix.Lat, 0 });
        // Only appended points reach the journal, right after they join the chain.
        JournalTrackPoint();
    }
    // Cleared after each decision, whether a point was appended or not.
    Vars.ForceTrackPoint = false;
    if (append) {
        Vars.TrackObject->Changed();
        m_form.Globo->Redraw();
    }
}

void TGpsNavigation::JournalTrackPoint()
{
    // There is no journal before RestoreTrack, so until then points stay only on the globe.
    if (!m_journal)
        return;
    try {
        m_journal->Append({ Vars.CurrentFix.Long, Vars.CurrentFix.Lat, toQDateTime(Vars.FixTime) });
        // Each outcome is passed to m_journalFailure, which decides when its Show runs.
        m_journalFailure.Succeeded();
    } catch (const EJournalError& e) {
        m_journalFailure.Failed(QString::fromStdString(e.what()));
    }
}

void TGpsNavigation::RestoreTrack(const QString& journalPath)
{
    // m_journal stays set even when reading fails below.
    m_journal = std::make_unique<TTrackJournal>(journalPath);
    std::vector<TTrackPoint> points;
    try {
        points = m_journal->Points();
    } catch (const EJournalError& e) {
        QMessageBox::warning(&m_form, QStringLiteral("Brumex"), m_journal->SetAsideDamaged(e));
        return;
    }
    // An empty journal leaves the current track as it is; otherwise the chain is replaced by the
    // journalled points.
    if (points.empty() || !ProvideTrackObject())
        return;
    TPointStore& track = Vars.TrackObject->Chains.Chain(0);
    track.SetCount(0);
    for (const TTrackPoint& p : points)
        track.Add({ p.Long, p.Lat, 0 });
    Vars.TrackObject->Changed();
    m_form.Globo->Redraw();
}

void TGpsNavigation::ApagarTrilhaClick()
{
    if (QMessageBox::question(&m_form, QStringLiteral("Brumex"),
            QStringLiteral("Apagar a trilha marcada? Ela sai da tela e do diário da trilha."))
        != QMessageBox::Yes)
        return;
    // The journal is cleared first; if that throws, the track stays on the globe, so the screen
    // and the journal still agree.
    if (m_journal) {
        try {
            m_journal->Clear();
        } catch (const EJournalError& e) {
            QMessageBox::warning(&m_form, QStringLiteral("Erro!"), QString::fromStdString(e.what()));
            return;
        }
    }
    // Without a track object only the redraw happens.
    if (Vars.TrackObject) {
        Vars.TrackObject->Chains.Chain(0).SetCount(0);
        Vars.TrackObject->Changed();
    }
    m_form.Globo->Redraw();
}

void TGpsNavigation::ExportarTrilhaClick()
{
    // Export reads the journal file, so nothing is exported without a journal, and only journalled
    // points go out.
    if (!m_journal)
        return;
    const QString file = AskFile(*m_form.SDBrumex, QFileDialog::AcceptSave,
        { QStringLiteral("GPX (*.gpx)"), QStringLiteral("gpx"), TAppPaths::Resolve(Vars.DirWayPoints) });
    // An empty name ends the export without a message.
    if (file.isEmpty())
        return;
    try {
        // Any std::exception is shown here, not only EJournalError.
        ExportTrackJournal(m_journal->Path(), file);
    } catch (const std::exception& e) {
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"), QString::fromStdString(e.what()));
    }
}

void TGpsNavigation::ShowState()
{
    // A receiver unplugged: guidance hears of it once; polling reopens it.
    const bool receiverGone = m_form.GPS.Active() && m_form.GPS.DeviceLost();
    // PositionLost runs only on the change to gone, not on every tick while the receiver stays
    // gone.
    if (receiverGone && !m_receiverGone)
        PositionLost(QStringLiteral("receptor desconectado"));
    m_receiverGone = receiverGone;
    m_form.LabelValidos->setText(StateText());
}

long long TGpsNavigation::QuietSeconds() const
{
    // Whole seconds, truncated; steady_clock is not moved by changes to the wall clock.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_lastReport)
        .count();
}

QString TGpsNavigation::StateText() const
{
    // The tests run in order of priority: a stop message wins over everything, and with no source
    // open nothing is shown.
    if (m_state == TFeedState::Stopped)
        return m_stoppedText;
    if (!SourceOpen() || m_state == TFeedState::None)
        return QString();
    if (m_receiverGone)
        return QStringLiteral("Receptor desconectado");
    // gpsd answers with its own text, ahead of the NoData and stale checks below.
    if (Gpsd.Active())
        return GpsdStateText();
    if (m_state == TFeedState::NoData)
        return QStringLiteral("Sem dados do GPS");
    // A source is stale after more than 5 s, so 6 s shows "há 6 s".
    if (QuietSeconds() > kStaleSeconds)
        return QStringLiteral("Posição desatualizada (há %1 s)").arg(QuietSeconds());
    if (m_state == TFeedState::NoFix)
        return QStringLiteral("Recebendo, sem posição válida");
    return QStringLiteral("Posição válida");
}

// gpsd says more than a report does: whether it has a receiver at all, and
// whether the fix is 2-D or 3-D.
QString TGpsNavigation::GpsdStateText() const
{
    using TState = TGpsdSource::TState;
    // Only Fix2D and Fix3D go on to the checks below; every other state answers from gpsd alone.
    switch (Gpsd.State()) {
    case TState::Closed:
        return QString();
    case TState::Connecting:
        return QStringLiteral("Conectando ao gpsd em %1:%2").arg(Gpsd.Host).arg(Gpsd.Port);
    case TState::Reconnecting:
        return QStringLiteral("gpsd fora do ar em %1:%2; tentando reconectar").arg(Gpsd.Host).arg(Gpsd.Port);
    case TState::Waiting:
        return QStringLiteral("Sem dados do GPS");
    case TState::NoDevice:
        return QStringLiteral("gpsd sem receptor");
    case TState::NoFix:
        return QStringLiteral("Recebendo, sem posição válida");
    case TState::Fix2D:
    case TState::Fix3D:
        break;
    }
    // gpsd may report a fix before a valid report has reached GPSMinGPSData; until then the text
    // says there is no valid position.
    if (m_state != TFeedState::Valid)
        return QStringLiteral("Recebendo, sem posição válida");
    if (QuietSeconds() > kStaleSeconds)
        return QStringLiteral("Posição desatualizada (há %1 s)").arg(QuietSeconds());
    return Gpsd.State() == TState::Fix3D ? QStringLiteral("Posição válida (3D)")
                                         : QStringLiteral("Posição válida (2D)");
}
