/*
 * Manages the waypoints of layer "LayWaypt": creates them at a clicked position, assigns and
 * rescales their pictures, saves and loads ".Wpt" files, and mirrors unsaved waypoints into a
 * journal. Each waypoint is a TGeoDataObject with its own presenter, and the object's Value holds
 * its icon index. Every change calls JournalChanges, which compares Waypoints() with m_inFile (set
 * by MatchFile after a save or load) and with m_journalled (what the journal holds), and writes
 * only when they differ. Until RestoreUnsaved runs, m_journal is null and no journalling happens.
 */
#include "app/WaypointTool.h"

#include "app/AppPaths.h"
#include "app/ClickDispatcher.h"
#include "app/FileDialogs.h"
#include "app/FormBrumex.h"
#include "app/LayerTools.h"
#include "app/RouteTool.h"
#include "app/Vars.h"
#include "app/WaypointFile.h"
#include "app/WaypointIcons.h"
#include "app/WaypointJournal.h"
#include "geo/GeoDataObject.h"
#include "platform/Cp1252.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"
#include "view/LoadFailureText.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>
#include <QTableWidget>

#include <cmath>

namespace {

// The layer is looked up by this name on each use; callers treat a missing layer as a null pointer
// and do nothing.
const char* const WAYPOINT_LAYER = "LayWaypt";

TFileQuestion FileQuestion()
{
    // The values are the dialog's filter, its default extension and its start folder, resolved
    // from Vars.DirWayPoints.
    return { QStringLiteral("WayPoints (*.Wpt)"), QStringLiteral("Wpt"),
        TAppPaths::Resolve(Vars.DirWayPoints) };
}

} // namespace

TWaypointTool::TWaypointTool(TFormBrumex& form)
    : m_form(form)
{
    // Each picture is rendered once; its position in m_images is the icon index used by files and
    // by IconsGrid.
    for (int i = 0; i < WAYPOINT_ICON_COUNT; ++i)
        m_images.push_back(WaypointIcon(i));
    m_journalFailure.Show = [this](const QString& message) {
        // The journal's failure message gets advice appended to save the waypoints to a file.
        ShowError(message
            + QStringLiteral("\nOs waypoints não salvos não estão sendo guardados; salve-os em um arquivo."));
    };
}

TWaypointTool::~TWaypointTool() = default;

TGlobeLayer* TWaypointTool::WaypointLayer() const
{
    return m_form.Globo->LayerStore()->LayerByName(WAYPOINT_LAYER);
}

int32_t TWaypointTool::IconSize() const
{
    return m_form.TBEscWaypt->value();
}

// Integer division sets the title layout, for example a size of 30 gives a TitleOffset of 17 and a
// title font of 10. The title sits below the picture. The returned ID is the one the presenter
// store gives.
int32_t TWaypointTool::AddWaypointPresenter(TGlobeLayer& layer, int icon, bool titleFromSize)
{
    const int32_t size = IconSize();
    auto presenter = std::make_unique<TPointPresenter>(m_form.Globo, 0);
    presenter->PointType = TPointPresenterType::ppImage;
    presenter->SetPointSize(size);
    presenter->SetPointUnit(TGlobeUnitTypes::Pixel);
    // An index outside the pictures gives no picture: only the title is drawn.
    const bool known = icon >= 0 && icon < static_cast<int>(m_images.size());
    // The transparent copy is made per presenter from the cached picture drawn on white.
    presenter->SetImage(known ? TransparentPicture(m_images[static_cast<std::size_t>(icon)]) : QImage());
    presenter->TitleAlignment = TTitleAlignment::taBottom;
    presenter->TitleOffset = size / 2 + 2;
    if (titleFromSize)
        presenter->TitleFont.SetFontSize(size / 3);
    return layer.Presenters().Add(std::move(presenter));
}

TGeoDataObject& TWaypointTool::NewWaypoint(
    TGlobeLayer& layer, const TGeoPoint& position, const std::string& title, int icon, int32_t presenterID)
{
    TGlobeObjectSource& source = layer.ObjectSource();
    // The source takes the layer's name before the object is attached to it.
    source.Name = layer.Name();
    // The object is created with the source as its parent; LoadWaypoints' loop relies on deleting
    // it to take it out of the source again.
    auto* waypoint = new TGeoDataObject(&source);
    waypoint->Title = title;
    waypoint->Value = icon;
    waypoint->SetPresenterID(presenterID);
    waypoint->SetCentroid({ position.Long, position.Lat, 0 });
    return *waypoint;
}

void TWaypointTool::Novo2Click()
{
    Vars.WaypointCreateMode = true;
    m_form.ClickDispatcher->ShowHint(
        QStringLiteral("Indique com o cursor a posição desejada. Shift+Click = Cancela"));
    m_form.ClickDispatcher->SetCursor(Qt::CrossCursor);
}

void TWaypointTool::CreateWaypointClick()
{
    // The cross cursor marks the create mode that Novo2Click set.
    if (m_form.ClickDispatcher->Cursor() == Qt::CrossCursor) {
        CreateWaypoint(Vars.MousePosition);
        m_form.ClickDispatcher->EndMode(Vars.WaypointCreateMode);
    }
    // The object grid shows the new waypoint when "LayWaypt" is its layer.
    m_form.LayerTools().ObjectsChanged();
}

TGeoDataObject* TWaypointTool::CreateWaypoint(const TGeoPoint& position)
{
    TGlobeLayer* layer = WaypointLayer();
    if (!layer)
        return nullptr;
    // Uses icon 0; with titleFromSize false, the title font is not set from IconSize.
    const int32_t id = AddWaypointPresenter(*layer, 0, false);
    TGeoDataObject& waypoint = NewWaypoint(*layer, position, "Novo", 0, id);
    // Modified is read before SetVisible, and reset afterwards only if it was false.
    const bool modified = layer->Modified();
    layer->SetVisible(true);
    // Showing the layer is no change the user has to save.
    if (!modified)
        layer->SetModified(false);
    m_form.Globo->Redraw();
    // A new waypoint differs from the file, so the journal now receives it.
    JournalChanges();
    return &waypoint;
}

void TWaypointTool::IconsGridDrawCell(QPainter& painter, int row, int column, const QRect& cell) const
{
    // Row 0 and column 0 are headers; row n shows picture n - 1, so row 1 shows picture 0.
    if (row < 1 || column < 1 || row > static_cast<int>(m_images.size()))
        return;
    painter.drawImage(cell.topLeft(), m_images[static_cast<std::size_t>(row - 1)]);
}

void TWaypointTool::IconsGridDblClick()
{
    auto* object = dynamic_cast<TGeoDataObject*>(Vars.EditedObject);
    TGlobeLayer* layer = WaypointLayer();
    const int row = m_form.IconsGrid->currentRow();
    // The edited object must belong to this layer's object source, and a picture row must be
    // selected.
    if (!object || !layer || object->ObjectSource() != &layer->ObjectSource() || row < 1)
        return;
    const int icon = row - 1;
    // The waypoint gets a new presenter for its new icon instead of a change to its current one.
    object->SetPresenterID(AddWaypointPresenter(*layer, icon, true));
    object->Value = icon;
    layer->SetModified(true);
    object->Changed();
    JournalChanges();
}

void TWaypointTool::TBEscWayptChange()
{
    TGlobeLayer* layer = WaypointLayer();
    if (!layer)
        return;
    const int32_t size = IconSize();
    TGlobePresenterStore& store = layer->Presenters();
    // For example, a size of 24 gives every title a font of 8 and an offset of 14; only point
    // presenters also take the new point size.
    for (int i = 0; i < store.Count(); ++i) {
        TGlobePresenter& presenter = store.Presenters(i);
        presenter.TitleFont.SetFontSize(size / 3);
        presenter.TitleOffset = size / 2 + 2;
        if (auto* point = dynamic_cast<TPointPresenter*>(&presenter))
            point->SetPointSize(size);
    }
    m_form.Globo->Redraw();
}

void TWaypointTool::Salvar2Click()
{
    if (!WaypointLayer())
        return;
    // An empty name means the dialog was cancelled.
    const QString file = AskFile(*m_form.SDBrumex, QFileDialog::AcceptSave, FileQuestion());
    if (!file.isEmpty())
        SaveWaypoints(file);
}

void TWaypointTool::Carregar1Click()
{
    if (!WaypointLayer())
        return;
    const QString file = AskFile(*m_form.ODBrumex, QFileDialog::AcceptOpen, FileQuestion());
    if (!file.isEmpty())
        LoadWaypoints(file);
}

bool TWaypointTool::SaveWaypoints(const QString& fileName)
{
    TGlobeLayer* layer = WaypointLayer();
    if (!layer)
        return false;
    TGlobeObjectSource& source = layer->ObjectSource();
    std::vector<TWaypointRecord> waypoints;
    // Every object of the source is written, including the route line, which Waypoints() leaves
    // out.
    for (int i = 0; i < source.Count(); ++i) {
        TGlobeObject& object = source.GetObject(i);
        const TGeoPoint at = object.GetCentroid();
        // Value holds the icon as a number, and trunc brings it back to an index, for example 3.0
        // becomes 3.
        waypoints.push_back({ at.Long, at.Lat, object.Title, static_cast<int>(std::trunc(object.Value)) });
    }
    try {
        WriteWaypointFile(toCp1252(fileName), waypoints);
    } catch (const std::exception& e) {
        // On a write error the layer stays modified and m_inFile keeps the previous file's
        // waypoints.
        ShowError(InPortuguese(e.what()));
        return false;
    }
    layer->SetModified(false);
    // The globe now matches the file, so JournalChanges empties the journal.
    MatchFile();
    return true;
}

bool TWaypointTool::LoadWaypoints(const QString& fileName)
{
    TGlobeLayer* layer = WaypointLayer();
    if (!layer)
        return false;
    std::vector<TWaypointRecord> waypoints;
    try {
        waypoints = ReadWaypointFile(toCp1252(fileName));
    } catch (const std::exception& e) {
        // An unreadable file leaves the waypoints on the globe as they are.
        ShowError(InPortuguese(e.what()));
        return false;
    }
    TGlobeObjectSource& source = layer->ObjectSource();
    // Object 0 is freed until none is left, which relies on each delete taking the object out of
    // the source.
    while (source.Count() > 0)
        delete &source.GetObject(0);
    // The route line is one of the freed objects, so the route tool is told it is gone.
    m_form.RouteTool->RouteLineFreed();
    AddWaypoints(*layer, waypoints);
    // Waypoints just loaded are no change the user has to save.
    layer->SetModified(false);
    MatchFile();
    m_form.Globo->Redraw();
    return true;
}

void TWaypointTool::AddWaypoints(TGlobeLayer& layer, const std::vector<TWaypointRecord>& waypoints)
{
    for (const TWaypointRecord& w : waypoints)
        NewWaypoint(layer, { w.Long, w.Lat, 0 }, w.Title, w.Icon, AddWaypointPresenter(layer, w.Icon, true));
}

std::vector<TWaypointRecord> TWaypointTool::Waypoints() const
{
    std::vector<TWaypointRecord> waypoints;
    TGlobeLayer* layer = WaypointLayer();
    if (!layer)
        return waypoints;
    TGlobeObjectSource& source = layer->ObjectSource();
    for (int i = 0; i < source.Count(); ++i) {
        TGlobeObject& object = source.GetObject(i);
        // The route line has a file of its own.
        if (&object == Vars.RouteObject)
            continue;
        const TGeoPoint at = object.GetCentroid();
        waypoints.push_back({ at.Long, at.Lat, object.Title, static_cast<int>(std::trunc(object.Value)) });
    }
    return waypoints;
}

void TWaypointTool::MatchFile()
{
    m_inFile = Waypoints();
    JournalChanges();
}

void TWaypointTool::JournalChanges()
{
    // Without the layer (the close has freed it) the journal stays as it
    // is: waypoints never saved are offered again at the next start.
    if (!m_journal || !WaypointLayer())
        return;
    std::vector<TWaypointRecord> now = Waypoints();
    // Waypoints equal to the file's count as nothing unsaved, so the journal is set to empty; for
    // example, right after a load this clears it.
    if (now == m_inFile)
        now.clear();
    if (now == m_journalled)
        return;
    try {
        m_journal->Keep(now);
        // m_journalled changes only after Keep succeeds, so a failed write is tried again at the
        // next change.
        m_journalled = std::move(now);
        m_journalFailure.Succeeded();
    } catch (const EJournalError& e) {
        m_journalFailure.Failed(QString::fromStdString(e.what()));
    }
}

void TWaypointTool::RestoreUnsaved(const QString& journalPath)
{
    // The journal is followed only once the question is answered: a redraw
    // while it is open would see no waypoints yet and empty the journal.
    m_journal.reset();
    // With no file in this session, every waypoint on the globe counts as unsaved.
    m_inFile.clear();
    m_journalled.clear();
    auto journal = std::make_unique<TWaypointJournal>(journalPath);
    try {
        // The kept waypoints are read before any question, so the prompt can show how many there
        // are.
        m_journalled = journal->Kept();
    } catch (const EJournalError& e) {
        // A damaged journal is set aside and its message shown. The new journal is still followed
        // from now on, with nothing recorded as journalled.
        ShowError(journal->SetAsideDamaged(e));
        m_journal = std::move(journal);
        return;
    }
    TGlobeLayer* layer = WaypointLayer();
    // The question comes only when the journal kept waypoints and the layer exists.
    if (!m_journalled.empty() && layer
        && QMessageBox::question(&m_form, QStringLiteral("Brumex"),
               QStringLiteral("Recuperar os %1 waypoints não salvos da sessão anterior?")
                   .arg(m_journalled.size()))
            == QMessageBox::Yes) {
        AddWaypoints(*layer, m_journalled);
        layer->SetVisible(true);
        // Not in any file yet: the close asks to save them.
        layer->SetModified(true);
    }
    m_journal = std::move(journal);
    // Declined, the journal now holds only what the globe shows.
    JournalChanges();
    m_form.Globo->Redraw();
}

void TWaypointTool::ShowError(const QString& text) const
{
    // Every error here is shown as a modal warning over the main window.
    QMessageBox::warning(&m_form, QStringLiteral("Erro!"), text);
}
