// The navigation display of the main window: connecting the chosen position
// source, and turning each position report into the readouts of the
// "Navegação" tab, the compass, the moving marker centred on the globe and
// the track behind it.
#pragma once

#include "app/JournalDb.h"
#include "gps/GpsDateTime.h"
#include "gps/GpsdSource.h"
#include "gps/NetworkFeed.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class TFormBrumex;
class TGeoDataObject;
class TTrackJournal;

class TGpsNavigation : public QObject {
public:
    // A source quiet for longer than this (the receiver's time-out) shows
    // its last position as stale.
    static constexpr int kStaleSeconds = 5;

    explicit TGpsNavigation(TFormBrumex& form);
    ~TGpsNavigation() override;

    // The network position feed; its client is the window's GPSTelnet.
    TNetworkFeed Feed;
    // gpsd, the third position source.
    TGpsdSource Gpsd;

    // "Conectar GPS": connects or disconnects the source chosen in the
    // settings (serial receiver, network client or gpsd). A connect that
    // fails unchecks the box and the state line says why.
    void SwGPSClick();
    // One position report of either source (longitude positive west).
    void GPSMinGPSData(QObject* Sender, bool Warning, TDateTime FixDateTime, double Latitude,
        double Longitude, double Speed, double Course, double MagVariation);
    // One track step.
    void TrataTrilha();
    // The marker "Movel" in layer "Trilha"; and the marker moved to
    // CurrentFix, turned to `heading` when `turn`, with the view centred on it.
    void CreateMovingMarker();
    void PlaceMarker(double heading, bool turn);
    // The track object "Trilha" with its first chain, made when missing; null
    // without a track layer.
    TGeoDataObject* ProvideTrackObject();

    // The track journal at `journalPath` from now on; the track it holds is
    // put back on the globe. A journal that cannot be read is set aside and
    // the user told.
    void RestoreTrack(const QString& journalPath);
    // "Apagar trilha": after the user agrees, the track leaves the globe and
    // the journal.
    void ApagarTrilhaClick();
    // "Exportar trilha (GPX)": the journalled track into a GPX file the user
    // names.
    void ExportarTrilhaClick();

    // The route guidance step of each report while a route is active.
    std::function<void()> OnRouteStep;
    // Guidance must stop: the live position is gone (the text says why).
    std::function<void(const QString& why)> OnGuidanceEnd;
    // The report goes to the road survey window while it is visible.
    std::function<bool()> SurveyVisible;
    std::function<void(bool Warning, TDateTime FixDateTime, double Latitude, double Longitude, double Speed,
        double Course, double MagVariation)>
        OnSurveyReport;

private:
    // Stopped: the source is closed by a failure or a loss, and the state
    // line keeps saying why until the next click.
    enum class TFeedState { None, NoData, NoFix, Valid, Stopped };

    void ConnectChosenSource();
    void DisconnectSources();
    void ShowState();
    QString StateText() const;
    QString GpsdStateText() const;
    // Seconds since the last report.
    long long QuietSeconds() const;
    // A connect that failed: the box no longer claims a connection.
    void ConnectFailed(const QString& message);
    // A network feed that ended by itself: the box no longer claims a
    // connection, and the state line says what happened until the next click.
    void ConnectionLost(const QString& reason);
    // The live position is gone (for now): guidance stops and "Ativar"
    // waits for two new reports.
    void PositionLost(const QString& why);
    bool SourceOpen() const;
    // The point just appended to the track goes to the journal; a failure is
    // told once, not at every report.
    void JournalTrackPoint();

    TFormBrumex& m_form;
    TFeedState m_state = TFeedState::None;
    QString m_stoppedText;
    // The serial receiver's device went away, and guidance heard of it.
    bool m_receiverGone = false;
    std::chrono::steady_clock::time_point m_lastReport;
    QTimer m_stateTimer;
    std::unique_ptr<TTrackJournal> m_journal;
    TFailureOnce m_journalFailure;
};
