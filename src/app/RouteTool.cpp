/*
 * Keeps the route as chain 0 of a TGeoDataObject made on the waypoint layer and remembered in
 * Vars.RouteObject. The menu handlers create, click, load and save that line. TrataRota runs one
 * ComputeGuidance step and stores its legs, Vmg and next index in Vars. ShowGuidance and the route
 * window's grid read those values back. RouteLineFreed must clear the pointer when the layer frees
 * its objects, because every other method reaches the line through it.
 */
#include "app/RouteTool.h"

#include "app/AppPaths.h"
#include "app/ClickDispatcher.h"
#include "app/FileDialogs.h"
#include "app/FormBrumex.h"
#include "app/FormConfig.h"
#include "app/FormRotas.h"
#include "app/Formatting.h"
#include "app/RouteFile.h"
#include "app/RouteGuidance.h"
#include "app/Vars.h"
#include "app/WaypointTool.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/LoadFailureText.h"
#include "widgets/Compass.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QTableWidget>

namespace {

const char* const WAYPOINT_LAYER = "LayWaypt";

TFileQuestion FileQuestion()
{
    // The filter, default extension and starting folder shared by the open and save dialogs.
    return { QStringLiteral("Rotas (*.Rot)"), QStringLiteral("Rot"), TAppPaths::Resolve(Vars.DirRotas) };
}

} // namespace

TRouteTool::TRouteTool(TFormBrumex& form)
    : m_form(form)
{
}

TGlobeLayer* TRouteTool::WaypointLayer() const
{
    return m_form.Globo->LayerStore()->LayerByName(WAYPOINT_LAYER);
}

TFormRotas& TRouteTool::Window() const
{
    return *m_form.Windows().FormRotas;
}

TGeoDataObject* TRouteTool::EnsureRouteLine()
{
    // Made lazily on first use. The new object is only remembered in Vars.RouteObject.
    if (Vars.RouteObject)
        return Vars.RouteObject;
    TGlobeLayer* layer = WaypointLayer();
    if (!layer)
        return nullptr;
    TGlobeObjectSource& source = layer->ObjectSource();
    source.Name = layer->Name();
    auto* route = new TGeoDataObject(&source);
    route->Title = "Rota";
    route->ID = 2;
    route->SetPresenterID(Vars.PrRotaID);
    // This empty chain 0 is the one that RoutePointsOf and SetRoutePoints read and fill.
    route->Chains.AddChain(std::make_unique<TPointStore>());
    Vars.RouteObject = route;
    return route;
}

std::vector<TGeoPoint> TRouteTool::RoutePoints() const
{
    return RoutePointsOf(Vars.RouteObject);
}

void TRouteTool::SetRoutePoints(const std::vector<TGeoPoint>& points)
{
    TGeoDataObject* route = EnsureRouteLine();
    if (!route)
        return;
    TPointStore& chain = route->Chains.Chain(0);
    // Emptying first makes the chain hold exactly the given points. Changed and Redraw make the
    // globe show the new line.
    chain.SetCount(0);
    for (const TGeoPoint& p : points)
        chain.Add(p);
    route->Changed();
    m_form.Globo->Redraw();
}

void TRouteTool::AppendRoutePoint(const TGeoPoint& point)
{
    TGeoDataObject* route = EnsureRouteLine();
    if (!route)
        return;
    // The stored altitude is always 0, whatever the clicked point carries.
    route->Chains.Chain(0).Add({ point.Long, point.Lat, 0 });
    route->Changed();
    m_form.Globo->Redraw();
}

void TRouteTool::SizeRouteGrid()
{
    // One row more than there are points, for the header.
    Window().SetRowCount(static_cast<int>(RoutePoints().size()) + 1);
    Window().GridWayPtsRota->viewport()->update();
}

void TRouteTool::RouteLineFreed()
{
    // Cleared before SizeRouteGrid, so the grid shrinks to the header row alone.
    Vars.RouteObject = nullptr;
    Vars.RouteActive = false;
    Vars.RouteLegs.clear();
    SizeRouteGrid();
}

// --- The menu ------------------------------------------------------------------------

void TRouteTool::Nova2Click()
{
    if (!EnsureRouteLine())
        return;
    SetRoutePoints({});
    Window().SetRowCount(1);
    m_form.ClickDispatcher->ShowHint(
        QStringLiteral("Indique com o cursor os novos pontos. Shift+Click = Termina"));
    m_form.ClickDispatcher->SetCursor(Qt::UpArrowCursor);
    Vars.RouteEditMode = true;
}

void TRouteTool::RouteEditClick()
{
    const Qt::CursorShape cursor = m_form.ClickDispatcher->Cursor();
    // The cursor the dispatcher shows decides what a click adds. The up arrow adds the free mouse
    // position. The pointing hand adds the hovered waypoint's centroid. Any other cursor ignores
    // the click and leaves the layer unflagged.
    if (cursor == Qt::UpArrowCursor)
        AppendRoutePoint(Vars.MousePosition);
    else if (cursor == Qt::PointingHandCursor && Vars.HoverObject)
        AppendRoutePoint(Vars.HoverObject->GetCentroid());
    else
        return;
    if (TGlobeLayer* layer = WaypointLayer())
        layer->SetModified(true);
    SizeRouteGrid();
}

void TRouteTool::Carregar2Click()
{
    if (!WaypointLayer())
        return;
    EnsureRouteLine();
    const QString file = AskFile(*m_form.ODBrumex, QFileDialog::AcceptOpen, FileQuestion());
    if (!file.isEmpty())
        LoadRoute(file);
    // The flag is cleared even when the dialog was cancelled or the load failed.
    WaypointLayer()->SetModified(false);
}

void TRouteTool::Salvar3Click()
{
    if (!WaypointLayer())
        return;
    const QString file = AskFile(*m_form.SDBrumex, QFileDialog::AcceptSave, FileQuestion());
    if (!file.isEmpty() && SaveRoute(file))
        WaypointLayer()->SetModified(false);
}

bool TRouteTool::LoadRoute(const QString& fileName)
{
    std::vector<TGeoPoint> points;
    try {
        // The file name goes to the reader as CP1252 bytes. A failure shows a Portuguese message
        // and leaves the current route as it was.
        points = ReadRouteFile(toCp1252(fileName));
    } catch (const std::exception& e) {
        ShowError(InPortuguese(e.what()));
        return false;
    }
    SetRoutePoints(points);
    if (Window().isVisible())
        SizeRouteGrid();
    return true;
}

bool TRouteTool::SaveRoute(const QString& fileName)
{
    if (!Vars.RouteObject)
        return false;
    try {
        WriteRouteFile(toCp1252(fileName), RoutePoints());
    } catch (const std::exception& e) {
        ShowError(InPortuguese(e.what()));
        return false;
    }
    return true;
}

void TRouteTool::VerRotas1Click()
{
    if (!Window().isVisible())
        Window().show();
}

void TRouteTool::Ativar2Click()
{
    const std::vector<TGeoPoint> points = RoutePoints();
    // Guidance starts only when idle, with points, and after data from "GPSMinData". The starting
    // point is the first one that the last two fixes approached.
    if (Vars.RouteActive || points.empty() || m_form.LastDataSource != QLatin1String("GPSMinData"))
        return;
    Vars.NextWaypoint = FirstPointApproached(points, Vars.PreviousFix, Vars.EarlierFix);
    Vars.RouteActive = true;
    Window().show();
}

// --- The route window ---------------------------------------------------------------

void TRouteTool::RouteWindowActivate()
{
    EnsureRouteLine();
    SizeRouteGrid();
}

void TRouteTool::RouteWindowClose()
{
    Vars.RouteEditMode = false;
    m_form.Globo->unsetCursor();
    // The hint tells of clicks that no longer add points.
    m_form.ClickDispatcher->ClearHint();
}

// --- Guidance -----------------------------------------------------------------------

void TRouteTool::TrataRota()
{
    const std::vector<TGeoPoint> points = RoutePoints();
    // The route line may have been freed (a waypoint load frees it).
    if (points.empty()) {
        Vars.RouteActive = false;
        SizeRouteGrid();
        return;
    }
    const int n = static_cast<int>(points.size());
    // Keeps the index valid when the route has shrunk since the last step.
    const int next = std::clamp(Vars.NextWaypoint, 0, n - 1);
    const TGuidanceStep step = ComputeGuidance(
        points, next, { Vars.PreviousFix, Vars.EarlierFix, Vars.FixTime, Vars.PreviousFixTime });
    Vars.RouteLegs = step.Legs;
    Vars.Vmg = step.Vmg;
    Vars.StepDistance = step.Closing;
    Vars.NextWaypoint = next;
    const TRouteLeg& leg = Vars.RouteLegs[static_cast<std::size_t>(next)];
    m_form.Bussola->SetToSteer(CompassDegrees(leg.Bearing));

    // The arrival distance in metres; 0 when the field holds no number.
    const int arrival = m_form.Windows().FormConfig->EdDistCheg->text().toInt();
    // Compares in metres: a leg of 40 m with the field holding "50" counts as arrived.
    const bool arrived = GUToUnits(leg.Distance, TGlobeUnitTypes::Meter) <= arrival;
    // Before the last point, arrival moves on at once. ShowGuidance then already names the
    // following point, using the leg computed in this same step.
    if (arrived && next < n - 1)
        Vars.NextWaypoint = next + 1;
    ShowGuidance(Vars.SpeedGU > 0);
    // At the last point the index stays put, and EndGuidance overwrites the next-point label that
    // ShowGuidance just set.
    if (arrived && next == n - 1)
        EndGuidance(QStringLiteral("Chegada ao destino"));
}

void TRouteTool::EndGuidance(const QString& why)
{
    Vars.RouteActive = false;
    m_form.Bussola->SetSteer(false);
    TFormRotas& window = Window();
    window.LabelProx->setText(why);
    window.StatusBar1->showMessage(why);
    window.GridWayPtsRota->viewport()->update();
}

QString TRouteTool::PointName(int index, const TGeoPoint& point) const
{
    QString name = QStringLiteral("Ponto %1").arg(index);
    for (const TWaypointRecord& waypoint : m_form.WaypointTool->Waypoints())
        if (waypoint.Long == point.Long && waypoint.Lat == point.Lat)
            name = fromCp1252(waypoint.Title);
    return name;
}

void TRouteTool::ShowGuidance(bool speedKnown)
{
    const int next = Vars.NextWaypoint;
    const TRouteLeg& leg = Vars.RouteLegs[static_cast<std::size_t>(next)];
    TFormRotas& window = Window();
    window.LabelProx->setText(
        QStringLiteral("Próximo = ") + PointName(next, RoutePoints()[static_cast<std::size_t>(next)]));
    window.LabelDistProx->setText(QStringLiteral("Distância = ") + DistanceText(leg.Distance));
    window.LabelTempo->setText(QStringLiteral("Tempo = ") + LongTimeText(leg.Eta));
    QString vmg = QStringLiteral("VMG = ") + SpeedText(Vars.Vmg);
    // The share of the speed made good towards the point, after taking
    // 1500 GlobeUnits per hour off.
    if (Vars.Vmg > 0 && speedKnown)
        vmg += QLatin1Char(' ') + PercentText((Vars.Vmg - 1500) / Vars.SpeedGU * 100);
    window.LabelVMG->setText(vmg);
    window.GridWayPtsRota->viewport()->update();
}

void TRouteTool::ShowError(const QString& text) const
{
    QMessageBox::warning(&m_form, QStringLiteral("Erro!"), text);
}
