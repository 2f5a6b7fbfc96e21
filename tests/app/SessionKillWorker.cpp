// A working session for the kill test: the whole program offscreen, started
// on the session the run before left behind. It first prints what the start
// restored, then works in small steps until it is killed: it opens a layer
// file and a shapefile, saves the shapefile's layer as a layer file, adds
// objects to the layer file and saves them, turns the first odometer and
// makes waypoints, while a real log looping over a pseudo-terminal drives
// the receiver with "Marcar trilha" on. Each item is printed only once it is
// on disk, as "kept KIND VALUE".
//
// Usage: session_kill_worker FOLDER (XDG_DATA_HOME and XDG_CONFIG_HOME are
// the caller's). FOLDER holds "a.lyr" and the shapefile "paises.shp".
#include "KillRuns.h"
#include "common/WaitFor.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/BrumexApplication.h"
#include "app/FormBrumex.h"
#include "app/FormConfig.h"
#include "app/GlobeSetup.h"
#include "app/GpsNavigation.h"
#include "app/LayerTools.h"
#include "app/Settings.h"
#include "app/StringGrid.h"
#include "app/TitleColumnDialog.h"
#include "app/TrackJournal.h"
#include "app/Vars.h"
#include "app/WaypointJournal.h"
#include "app/WaypointTool.h"
#include "geo/GeoDataObject.h"
#include "gps/NmeaReplay.h"
#include "gps/PseudoTerminal.h"
#include "platform/Cp1252.h"
#include "survey/SurveyState.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString Session()
{
    QFile file(TAppPaths::Resolve(Vars.ArqEnv));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

double StoredOdometer()
{
    return OpenSettings()->value(QStringLiteral("O1")).toDouble();
}

QString PointText(const TGeoPoint& point)
{
    return QStringLiteral("%1,%2").arg(point.Long).arg(point.Lat);
}

// The track on the globe, as "LONG,LAT;LONG,LAT;...".
QString TrackText()
{
    QStringList points;
    if (Vars.TrackObject)
        for (int i = 0; i < Vars.TrackObject->Chains.Chain(0).Count(); ++i)
            points << PointText(Vars.TrackObject->Chains.Chain(0).Point(i));
    return points.join(';');
}

class TWork {
public:
    TWork(TFormBrumex& form, const QString& folder)
        : m_form(form)
        , m_folder(folder)
    {
        form.LayerTools().RunFileDialog = [this](QFileDialog&) { return m_nextFile; };
        form.LayerTools().ChooseTitleColumn
            = [](const QString&, const TTitleColumns& columns) { return PreselectedTitleColumn(columns); };
    }

    void PrintRestored()
    {
        QStringList names;
        for (int i = 0; i < Store().Count(); ++i)
            if (!IsSpecialLayer(Store().Layers(i)))
                names << fromCp1252(Store().Layers(i).Name());
        Print("restored layers " + names.join(','));
        Print("restored odometer " + QString::number(Survey.O1, 'f', 1));
        if (TGlobeLayer* a = Store().LayerByName("a.lyr"))
            Print("restored titles " + Titles(*a).join('|'));
        if (TGlobeLayer* paises = Store().LayerByName("paises.lyr"))
            Print("restored paises " + QString::number(paises->ObjectSource().Count()));
        Print("restored track " + TrackText());
        m_trackPoints = Vars.TrackObject ? Vars.TrackObject->Chains.Chain(0).Count() : 0;
        if (TGlobeLayer* waypoints = Store().LayerByName("LayWaypt"))
            Print("restored waypoints " + Titles(*waypoints).join('|'));
    }

    // A report of the receiver: the point it added to the track is printed
    // once the journal holds it.
    void TrackReport()
    {
        const int count = Vars.TrackObject ? Vars.TrackObject->Chains.Chain(0).Count() : 0;
        if (count == m_trackPoints)
            return;
        m_trackPoints = count;
        const TGeoPoint last = Vars.TrackObject->Chains.Chain(0).Point(count - 1);
        const std::vector<TTrackPoint> journalled = m_trackJournal.Points();
        if (!journalled.empty() && journalled.back().Long == last.Long && journalled.back().Lat == last.Lat)
            Print("kept trackpoint " + PointText(last));
    }

    // One step of the session; the next follows at once in the event loop.
    void Step()
    {
        ++m_step;
        if (!Store().LayerByName("a.lyr"))
            OpenAndReport(m_folder + "/a.lyr", "a.lyr");
        else if (!Store().LayerByName("paises.lyr") && !Store().LayerByName("paises.shp"))
            OpenAndReport(m_folder + "/paises.shp", "paises.shp");
        else if (TGlobeLayer* shapefile = Store().LayerByName("paises.shp"))
            SaveShapefileLayer(*shapefile);
        else if (m_step % 4 == 0)
            TurnOdometer();
        else if (m_step % 4 == 1)
            SaveNewObject();
        else if (m_step % 4 == 2)
            TrimPaises();
        else
            MakeWaypoint();
    }

private:
    TGlobeLayerStore& Store() const { return *m_form.Globo->LayerStore(); }

    static QStringList Titles(TGlobeLayer& layer)
    {
        QStringList titles;
        for (int i = 0; i < layer.ObjectSource().Count(); ++i)
            titles << fromCp1252(layer.ObjectSource().GetObject(i).Title);
        return titles;
    }

    void OpenAndReport(const QString& file, const QString& name)
    {
        m_nextFile = file;
        m_form.AbrirLayer->trigger();
        KeptOnceStored([name] { return Session().contains(name); }, "kept layer " + name);
    }

    void Save(TGlobeLayer& layer)
    {
        m_form.GridLayers->SetRow(layer.Index());
        m_form.Salvar1->trigger();
    }

    void SaveShapefileLayer(TGlobeLayer& layer)
    {
        delete &layer.ObjectSource().GetObject(0);
        layer.SetModified(true);
        m_nextFile = m_folder + "/paises.lyr";
        Save(layer);
        if (TGlobeLayer* saved = Store().LayerByName("paises.lyr"); saved && !saved->Modified())
            Print("kept paises " + QString::number(saved->ObjectSource().Count()));
    }

    void TrimPaises()
    {
        TGlobeLayer& layer = *Store().LayerByName("paises.lyr");
        if (layer.ObjectSource().Count() < 2)
            return;
        delete &layer.ObjectSource().GetObject(layer.ObjectSource().Count() - 1);
        layer.SetModified(true);
        Save(layer);
        if (!layer.Modified())
            Print("kept paises " + QString::number(layer.ObjectSource().Count()));
    }

    void SaveNewObject()
    {
        TGlobeLayer& layer = *Store().LayerByName("a.lyr");
        const QString title = QStringLiteral("obj-%1-%2").arg(QCoreApplication::applicationPid()).arg(m_step);
        auto* object = new TGeoDataObject(&layer.ObjectSource());
        object->Title = toCp1252(title);
        layer.SetModified(true);
        Save(layer);
        if (!layer.Modified())
            Print("kept title " + title);
    }

    // A waypoint made and renamed, journalled as the next redraw would.
    void MakeWaypoint()
    {
        const QString title = QStringLiteral("wp-%1-%2").arg(QCoreApplication::applicationPid()).arg(m_step);
        TGeoDataObject* waypoint = m_form.WaypointTool->CreateWaypoint({ m_step * 10000, -m_step * 5000, 0 });
        if (!waypoint)
            return;
        waypoint->Title = toCp1252(title);
        waypoint->Changed();
        m_form.WaypointTool->JournalChanges();
        for (const TWaypointRecord& kept : m_waypointJournal.Kept())
            if (kept.Title == waypoint->Title) {
                Print("kept waypoint " + title);
                return;
            }
    }

    void TurnOdometer()
    {
        Survey.O1 += 1;
        m_form.Globo->Redraw();
        const double value = Survey.O1;
        KeptOnceStored(
            [value] { return StoredOdometer() == value; }, "kept odometer " + QString::number(value, 'f', 1));
    }

    // Prints the claim once the store holds it; a store that never does ends
    // the run, so the test sees the fault instead of a false claim.
    static void KeptOnceStored(const std::function<bool()>& stored, const QString& claim)
    {
        if (!WaitFor(stored)) {
            Print("never stored: " + claim);
            std::exit(3);
        }
        Print(claim);
    }

    TFormBrumex& m_form;
    QString m_folder;
    QString m_nextFile;
    int m_step = 0;
    int m_trackPoints = 0;
    // The journals as the next start reads them.
    TTrackJournal m_trackJournal { TTrackJournal::DefaultPath() };
    TWaypointJournal m_waypointJournal { TWaypointJournal::DefaultPath() };
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    QApplication app(argc, argv);
    TBrumexApplication::SetIdentity();
    OpenSettings()->setValue(QStringLiteral("AnimarGlobo"), false);
    const QString layers = TAppPaths::Resolve(QLatin1String(DefaultDirLayers));
    QDir().mkpath(layers);
    QFile::copy(QStringLiteral(BRUMEX_SOURCE_DIR "/data/TGWorld.lyr"), layers + "/TGWorld.lyr");
    // Every question of the session ("replace the file?") is answered yes.
    QTimer answers;
    QObject::connect(&answers, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            Print("asked " + box->text().replace('\n', ' '));
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->accept();
        }
    });
    answers.start(20);

    auto main = CreateAppWindows();
    main->show();
    main->FormActivate();
    TWork work(*main, QString::fromLocal8Bit(argv[1]));
    work.PrintRestored();

    // The drive: a real log over a pseudo-terminal into the receiver.
    TPseudoTerminal pty;
    if (!pty.Open())
        return 3;
    main->Windows().FormConfig->SetDevice(0, pty.SlavePath());
    main->Windows().FormConfig->ApplySerialPort();
    main->SwGPS->click();
    if (!main->GPS.Active())
        return 4;
    main->GPS.OnMinGPSData
        = [&](TGPS* s, bool w, TDateTime t, double la, double lo, double sp, double c, double m) {
              main->Navigation->GPSMinGPSData(s, w, t, la, lo, sp, c, m);
              work.TrackReport();
          };
    TNmeaReplay replay(
        replaySchedule(
            RmcOnly(QStringLiteral(BRUMEX_SOURCE_DIR "/tests/data/nmea/garmin-geko201.nmea")), { 0, 0 }),
        4800, [&pty](std::string_view bytes) { pty.Write(bytes); });
    replay.SetLoop(true);
    replay.Start();
    Print("ready");
    // Each step waits in event loops of its own: the next one is due only
    // when it has ended.
    std::function<void()> next = [&] {
        work.Step();
        QTimer::singleShot(10, next);
    };
    QTimer::singleShot(0, next);
    return app.exec();
}
