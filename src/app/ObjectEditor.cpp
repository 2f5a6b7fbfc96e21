/*
 * Edits the object held in Vars.EditedObject through the panel PanelEdObjetos: its title, centroid
 * and presenter, and, in two grids, its chains and the points of the chosen chain. Chain and point
 * commands, cell typing, nudges and plotting clicks all follow the same order: Remember pushes a
 * snapshot onto the undo deque, the chains change, PointsChanged or Redraw recomputes the
 * centroid, redraws the globe and refreshes the grids, and MarkLayerModified marks the layer.
 * Connect must run once the panel exists. The pencil object in layer "LayLapis" marks the current
 * point, and click modes started here are finished by the click dispatcher. Objects reported freed
 * through Vars.OnForgetObject are removed from the undo history.
 */
#include "app/ObjectEditor.h"

#include "app/AppWindows.h"
#include "app/ChartTool.h"
#include "app/ClickDispatcher.h"
#include "app/EditMask.h"
#include "app/FormBrumex.h"
#include "app/FormEdPonto.h"
#include "app/Formatting.h"
#include "app/GlobeSetup.h"
#include "app/LayerTools.h"
#include "app/PanelEdObjetos.h"
#include "app/PresenterChoice.h"
#include "app/StringGrid.h"
#include "app/TypedValues.h"
#include "app/UpDown.h"
#include "app/Vars.h"
#include "geo/BitmapObject.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "platform/Cp1252.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <cmath>
#include <utility>

namespace {

// Shown while a click mode waits for its click on the globe, both for the centroid and for
// plotting a point.
const QString HINT_PICK
    = QStringLiteral("Indique com o cursor a nova posição desejada. Shift+Click = Cancela");
// Caption and text used by Excluir1Click and Cortar1Click, which refuse to remove the only chain
// of an object.
const QString CAPTION_DELETE = QStringLiteral("Exclusão inválida");
const QString ONE_CHAIN = QStringLiteral("Objeto tem apenas uma cadeia");
// The up-down controls' own position restarts from 0 beyond this.
constexpr int NUDGE_POSITION_LIMIT = 1000;
// Ctrl+Z reaches at least this many changes back.
constexpr std::size_t UNDO_DEPTH = 100;

// A mouse position counts only when its latitude is strictly inside plus or minus GU_180_DEGREE.
// The click handlers return on other positions without ending their mode, so the mode keeps
// waiting for a valid click.
bool OnTheGlobe(const TGeoPoint& point)
{
    return point.Lat > -GU_180_DEGREE && point.Lat < GU_180_DEGREE;
}

// The sum is taken in long double, so two large int32 values cannot overflow. For example, (0 +
// 10) / 2 gives 5, and (2 + 3) / 2 = 2.5 rounds to 2.
int32_t Midpoint(int32_t a, int32_t b)
{
    // Ties to even, as the default rounding does.
    return static_cast<int32_t>(std::nearbyint((static_cast<long double>(a) + b) / 2));
}

} // namespace

// The edited object before one change, and where the grids stood.
struct TObjectEditor::TUndoStep {
    // Steps are found by pointer comparison. ObjectFreed erases the steps of a freed object, so
    // Undo finds no step for an object that is gone.
    TGlobeObject* Object = nullptr;
    TGeoPoint Centroid;
    // A full copy of every chain, made with Assign in Remember, and assigned back by Undo.
    std::unique_ptr<TChainStore> Chains;
    // Undo sets these rows back after FillGrids has restored the row counts.
    int ChainRow = 0;
    int PointRow = 0;
};

// By default ShowMessage is a modal information box over the form. The freeing hook lets the
// editor drop undo steps and react to objects that go away.
TObjectEditor::TObjectEditor(TFormBrumex& form)
    : m_form(form)
{
    ShowMessage = [this](const QString& caption, const QString& text) {
        QMessageBox::information(&m_form, caption, text, QMessageBox::Ok);
    };
    Vars.OnForgetObject = [this](const TGlobeObject* object) { ObjectFreed(object); };
}

TObjectEditor::~TObjectEditor()
{
    // Unhooks the freeing callback so that objects freed after the editor is gone do not call into
    // it.
    Vars.OnForgetObject = nullptr;
}

TPanelEdObjetos& TObjectEditor::Panel() const
{
    return *m_form.PanelEdObjetos;
}

// Call this once after the panel's widgets exist. It creates the presenter choice and wires the
// signals, menus, grid callbacks and the undo shortcut. It ends by showing the edited object, so
// the panel starts out matching it, or disabled when there is none.
void TObjectEditor::Connect()
{
    TPanelEdObjetos& p = Panel();
    m_presenterChoice = std::make_unique<TPresenterChoice>(*p.CBPresenter, *p.ImgPresenter);
    connect(p.EdNomeObj, &QLineEdit::textEdited, this, &TObjectEditor::EdNomeObjChange);
    connect(p.CBPresenter, &QComboBox::activated, this, &TObjectEditor::CBPresenterChange);
    connect(p.BtCentrObjOK, &QPushButton::clicked, this, &TObjectEditor::BtCentrObjOKClick);
    connect(p.BtCentrObj, &QToolButton::clicked, this, &TObjectEditor::BtCentrObjClick);
    connect(p.ObjCentrSobDes, &TUpDown::Click, this, &TObjectEditor::ObjCentrSobDesClick);
    connect(p.ObjCentrDirEsq, &TUpDown::Click, this, &TObjectEditor::ObjCentrDirEsqClick);
    // Each menu action and its handler. IncluirePlotar1 and IncluirPlotar1 both run the same
    // handler.
    const std::pair<QAction*, void (TObjectEditor::*)()> commands[] = {
        { p.Nova1, &TObjectEditor::Nova1Click },
        { p.Excluir1, &TObjectEditor::Excluir1Click },
        { p.Copiar1, &TObjectEditor::Copiar1Click },
        { p.Cortar1, &TObjectEditor::Cortar1Click },
        { p.Posicionar1, &TObjectEditor::Posicionar1Click },
        { p.IncluirPonto1, &TObjectEditor::IncluirPonto1Click },
        { p.IncluirePlotar1, &TObjectEditor::IncluirePlotar1Click },
        { p.IncluirPlotar1, &TObjectEditor::IncluirePlotar1Click },
        { p.Plotar1, &TObjectEditor::Plotar1Click },
        { p.ExcluirPonto1, &TObjectEditor::ExcluirPonto1Click },
        { p.InverterOrdem1, &TObjectEditor::InverterOrdem1Click },
        { p.Girarshift1, &TObjectEditor::Girarshift1Click },
        { p.IncluirCadeia1, &TObjectEditor::IncluirCadeia1Click },
    };
    for (const auto& [action, handler] : commands)
        connect(action, &QAction::triggered, this, handler);
    // The paste-chain item is enabled only when the chain clipboard exists and holds at least one
    // point.
    connect(p.PopupGridPontos, &QMenu::aboutToShow, this,
        [&p] { p.IncluirCadeia1->setEnabled(Vars.ChainClipboard && Vars.ChainClipboard->Count() > 0); });
    for (auto [grid, menu] :
        { std::pair { p.GridChains, p.PopupGridChains }, { p.GridPontos, p.PopupGridPontos } }) {
        // The request gives a point in viewport coordinates; it is mapped to global coordinates
        // for the popup.
        connect(grid, &QWidget::customContextMenuRequested, menu,
            [grid, menu](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
        // The filter watches focus on both grids to show or hide the pencil layer.
        grid->installEventFilter(this);
    }
    p.GridChains->OnClick = [this] { GridChainsClick(); };
    p.GridPontos->OnClick = [this] { GridPontosClick(); };
    p.GridChains->OnDrawCell = [this](QPainter& painter, int col, int row, const QRect& rect, bool) {
        DrawChainCell(painter, col, row, rect);
    };
    p.GridPontos->OnDrawCell = [this](QPainter& painter, int col, int row, const QRect& rect, bool) {
        DrawPointCell(painter, col, row, rect);
    };
    p.GridPontos->OnGetEditText = [this](int col, int row) {
        // A new editor: its keys make one undo step of their own.
        m_cellEdit = QPoint(-1, -1);
        // Column 0 is the row number and is given no edit text.
        return col == 0 ? QString() : PointCellText(col, row);
    };
    // The mask is derived from the coordinate's current text, so typing keeps the same format.
    p.GridPontos->OnGetEditMask
        = [this](int col, int row) { return col == 0 ? QString() : CoordEditMask(PointCellText(col, row)); };
    // SetPointCell runs on every change to the editor's text; EndPointCell runs once when the edit
    // finishes.
    p.GridPontos->OnSetEditText
        = [this](int col, int row, const QString& text) { SetPointCell(col, row, text); };
    p.GridPontos->OnEndEditText
        = [this](int col, int row, const QString& text) { EndPointCell(col, row, text); };
    connect(m_form.NovoObjeto2, &QAction::triggered, this, &TObjectEditor::NovoObjeto2Click);
    connect(m_form.Novopolgono1, &QAction::triggered, this, &TObjectEditor::Novopolgono1Click);
    // The action belongs to the form, so Ctrl+Z works anywhere in the window. When the edited
    // object has nothing to undo, Undo falls back to the waste bin.
    auto* undo = new QAction(QStringLiteral("Desfazer"), &m_form);
    undo->setObjectName(QStringLiteral("DesfazerEdicao"));
    undo->setShortcut(QKeySequence::Undo);
    m_form.addAction(undo);
    connect(undo, &QAction::triggered, this, &TObjectEditor::Undo);
    ShowEditedObject();
}

// Installed on GridChains and GridPontos. The event is always passed on, never consumed.
bool TObjectEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The pencil shows the point being worked on while a grid has the focus.
    if (event->type() == QEvent::FocusIn)
        ShowLapisLayer(true);
    else if (event->type() == QEvent::FocusOut) {
        // A cell's editor is part of the grid.
        const QWidget* now = QApplication::focusWidget();
        // Focus moving into the cell editor, or a visible FormEdPonto, keeps the pencil shown.
        const bool intoCell = now && static_cast<QWidget*>(watched)->isAncestorOf(now);
        const TFormEdPonto* pointEditor = m_form.Windows().FormEdPonto;
        if (!intoCell && (!pointEditor || !pointEditor->isVisible()))
            ShowLapisLayer(false);
    }
    return QObject::eventFilter(watched, event);
}

// --- The edited object ----------------------------------------------------------------

TGeoDataObject* TObjectEditor::Edited() const
{
    // Null when nothing is edited, or when the edited object is not a TGeoDataObject.
    return dynamic_cast<TGeoDataObject*>(Vars.EditedObject);
}

bool TObjectEditor::IsPointObject() const
{
    // Decided by the kind of the edited presenter, not by the object. Point objects show no chain
    // rows.
    return dynamic_cast<const TPointPresenter*>(Vars.EditedPresenter) != nullptr;
}

// Null for point objects, for no edited object, and for a row outside the chains, such as -1 after
// SetRowCount(0).
TPointStore* TObjectEditor::CurrentChain() const
{
    TGeoDataObject* object = Edited();
    const int row = Panel().GridChains->Row();
    if (!object || IsPointObject() || row < 0 || row >= object->Chains.Count())
        return nullptr;
    return &object->Chains.Chain(row);
}

bool TObjectEditor::HasCurrentPoint() const
{
    const TPointStore* chain = CurrentChain();
    const int row = Panel().GridPontos->Row();
    return chain && row >= 0 && row < chain->Count();
}

TGeoPoint TObjectEditor::CurrentPoint() const
{
    // The zero point when there is no current point.
    return HasCurrentPoint() ? CurrentChain()->Point(Panel().GridPontos->Row()) : TGeoPoint {};
}

TPlotTarget TObjectEditor::CurrentTarget() const
{
    if (!HasCurrentPoint())
        return {};
    // A snapshot of the object and both grid rows. It can outlive the rows it was taken from,
    // which is why HasPoint checks again before each use.
    return { Vars.EditedObject, Panel().GridChains->Row(), Panel().GridPontos->Row() };
}

// Checks the chain and point indexes against the object as it is now, since chains or points may
// have been removed after the target was taken.
bool TObjectEditor::HasPoint(const TPlotTarget& target)
{
    auto* object = dynamic_cast<TGeoDataObject*>(target.Object);
    return object && target.Chain >= 0 && target.Chain < object->Chains.Count() && target.Point >= 0
        && target.Point < object->Chains.Chain(target.Chain).Count();
}

TGeoPoint TObjectEditor::PointOf(const TPlotTarget& target)
{
    return HasPoint(target)
        ? dynamic_cast<TGeoDataObject&>(*target.Object).Chains.Chain(target.Chain).Point(target.Point)
        : TGeoPoint {};
}

// A snapshot is taken only for the edited object, because Remember always snapshots Edited().
// processEvents lets the globe repaint before the pencil moves.
void TObjectEditor::SetPoint(const TPlotTarget& target, const TGeoPoint& point)
{
    if (!HasPoint(target))
        return;
    auto& object = dynamic_cast<TGeoDataObject&>(*target.Object);
    const bool edited = &object == Vars.EditedObject;
    if (edited)
        Remember();
    object.Chains.Chain(target.Chain).SetPoint(target.Point, point);
    PointsChanged(object);
    QCoreApplication::processEvents();
    MoveLapisToPoint(target);
    if (edited)
        ShowEditedObject();
}

// GridLayers is repainted even when no object is edited.
void TObjectEditor::MarkLayerModified()
{
    if (Vars.EditedObject)
        MarkLayerModified(*Vars.EditedObject);
    m_form.GridLayers->Repaint();
}

void TObjectEditor::MarkLayerModified(const TGlobeObject& object)
{
    // Nothing is marked when the object belongs to no layer of the globe.
    if (TGlobeLayer* layer = LayerOfObject(*m_form.Globo, object))
        layer->SetModified(true);
    m_form.GridLayers->Repaint();
}

// The object is told it changed before the globe redraws it. Only the edited object also refreshes
// the grids and the centroid fields.
void TObjectEditor::Redraw(TGlobeObject& object)
{
    object.Changed();
    m_form.Globo->Redraw();
    // The panel follows every change of the edited object: the point counts
    // of the chains, the rows of the points and the centroid.
    if (&object == Vars.EditedObject) {
        FillGrids();
        ShowCentroid();
    }
}

void TObjectEditor::PointsChanged(TGlobeObject& object)
{
    // Points moved, came or went: the centroid is the chains' own again.
    auto* data = dynamic_cast<TGeoDataObject*>(&object);
    // The centroid is recomputed only when the first chain has a point. The qualified call stores
    // only the centroid; as Undo notes, the object's own SetCentroid moves the chains.
    if (data && data->Chains.Count() > 0 && data->Chains.Chain(0).Count() > 0)
        data->TGlobeObject::SetCentroid(data->Chains.Centroid());
    Redraw(object);
}

// Requires Vars.EditedObject to be non-null. Longitude is shown with 3 degree digits and latitude
// with 2.
void TObjectEditor::ShowCentroid()
{
    const TCoordPatterns patterns = EditPatterns();
    const TGeoPoint centroid = Vars.EditedObject->GetCentroid();
    ShowCoordEditText(*Panel().EdCentrLon, CoordEditText(centroid.Long, patterns.Lon, 3));
    ShowCoordEditText(*Panel().EdCentrLat, CoordEditText(centroid.Lat, patterns.Lat, 2));
}

// --- Object selection -----------------------------------------------------------------

void TObjectEditor::GridObjetosClick()
{
    // A non-empty position label is taken to mean the mouse is over the globe, and then the
    // hovered object is chosen.
    SelectObject(!m_form.LabelPosic->text().isEmpty());
}

void TObjectEditor::GloboSelectClick()
{
    SelectObject(true);
    // The globe's own selection of the object under the mouse, also for a
    // Shift-click, which the globe leaves alone.
    m_form.Globo->LayerStore()->SelectObject(Vars.HoverObject);
}

// Editing always stops first. The chart tool then gets the hovered bitmap, and, for globe clicks,
// the bitmap at the grid row; when it accepts one, nothing is edited. Otherwise a globe click
// edits the hovered TGeoDataObject, and a row click edits the row's TGeoDataObject unless its
// title is "Lapis". With no candidate the panel stays cleared.
void TObjectEditor::SelectObject(bool overGlobe)
{
    Vars.EditedObject = nullptr;
    ClearObjectEditor();
    m_form.GridLayers->SetCol(1);
    // The object under the mouse counts only while the mouse is there: the
    // last one it passed over is no choice of a click on a row.
    TGlobeObject* hover = overGlobe ? Vars.HoverObject : nullptr;
    if (m_form.ChartTool->SelectChart(dynamic_cast<TBitmapObject*>(hover)))
        return;
    TGlobeObject* row = nullptr;
    TGlobeLayer* layer = m_form.LayerTools().CurrentLayer();
    if (layer && m_form.GridObjetos->Row() >= 0 && m_form.GridObjetos->Row() < layer->ObjectSource().Count())
        row = &layer->ObjectSource().GetObject(m_form.GridObjetos->Row());
    if (overGlobe && m_form.ChartTool->SelectChart(dynamic_cast<TBitmapObject*>(row)))
        return;
    TGlobeObject* candidate = nullptr;
    if (overGlobe)
        candidate = dynamic_cast<TGeoDataObject*>(hover);
    else if (row && dynamic_cast<TGeoDataObject*>(row) && row->Title != "Lapis")
        candidate = row;
    if (!candidate)
        return;
    Vars.EditedObject = candidate;
    ShowEditedObject();
    // While an object is edited, the object tab is enabled and the bitmap tab is disabled.
    QTabWidget& pages = *m_form.PageControlGPS;
    pages.setTabEnabled(pages.indexOf(m_form.TabSheetEdObjetos), true);
    pages.setTabEnabled(pages.indexOf(m_form.TabSheetEdBitMap), false);
    FillGrids();
}

// Shows whatever Vars.EditedObject is now; it is null when called from SelectObject. Then both
// grids are emptied.
void TObjectEditor::ClearObjectEditor()
{
    ShowEditedObject();
    Panel().GridChains->SetRowCount(0);
    Panel().GridPontos->SetRowCount(0);
}

// The chain count is set first, because CurrentChain checks the chain row against the object and
// decides the point rows.
void TObjectEditor::FillGrids()
{
    TGeoDataObject* object = Edited();
    TStringGrid& chains = *Panel().GridChains;
    chains.SetRowCount(object && !IsPointObject() ? object->Chains.Count() : 0);
    const TPointStore* chain = CurrentChain();
    Panel().GridPontos->SetRowCount(chain ? chain->Count() : 0);
    chains.Repaint();
}

void TObjectEditor::ShowEditedObject()
{
    // The panel is left as it is while a point plot waits for its click under the cross cursor.
    if (Vars.PointPlotMode && m_form.ClickDispatcher->Cursor() == Qt::CrossCursor)
        return;
    // The patterns follow the format setting also with no object edited.
    EditPatterns();
    TPanelEdObjetos& p = Panel();
    TGlobeObject* object = Vars.EditedObject;
    if (object) {
        p.EdNomeObj->setText(fromCp1252(object->Title));
        ShowCentroid();
        // The layer and presenter are derived from the object each time. IsPointObject and
        // FillGrids depend on them, so this runs before the grids are filled.
        Vars.EditedLayer = LayerOfObject(*m_form.Globo, *object);
        p.LabelObjLayName->setText(QStringLiteral("Layer= ")
            + (Vars.EditedLayer ? fromCp1252(Vars.EditedLayer->Name()) : QString()));
        Vars.EditedPresenter
            = Vars.EditedLayer ? Vars.EditedLayer->FindPresenter(object->PresenterID()) : nullptr;
    } else {
        p.EdNomeObj->setText(QStringLiteral("-X-"));
        // The masks are removed so that the cleared fields show nothing at all.
        for (QLineEdit* edit : { p.EdCentrLon, p.EdCentrLat }) {
            edit->setInputMask(QString());
            edit->clear();
        }
        p.LabelObjLayName->clear();
        Vars.EditedLayer = nullptr;
        Vars.EditedPresenter = nullptr;
    }
    // Every editing control is enabled only while an object is edited.
    for (QWidget* control : p.EditingControls())
        control->setEnabled(object);
    // Null until Connect has run.
    if (m_presenterChoice)
        m_presenterChoice->Show(object, Vars.EditedLayer);
    p.GridChains->Repaint();
    p.GridPontos->Repaint();
}

void TObjectEditor::ObjectFreed(const TGlobeObject* object)
{
    // A null object means everything was freed, so every step is erased.
    std::erase_if(m_undo, [object](const TUndoStep& step) { return !object || step.Object == object; });
    // The panel follows once the freeing is over (once for a whole layer);
    // a plotting mode whose point went with the object ends.
    if (std::exchange(m_followFreed, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_followFreed = false;
            // A point plot whose target object has been cleared cannot finish, so its mode and
            // hint are ended.
            if (Vars.PointPlotMode && !Vars.PlotTarget.Object) {
                m_form.ClickDispatcher->EndMode(Vars.PointPlotMode);
                m_form.ClickDispatcher->ClearHint();
            }
            if (!Vars.EditedObject)
                ClearObjectEditor();
        },
        Qt::QueuedConnection);
}

// --- Title and centroid ---------------------------------------------------------------

void TObjectEditor::EdNomeObjChange()
{
    TGlobeObject* object = Vars.EditedObject;
    const std::string title = toCp1252(Panel().EdNomeObj->text());
    // The title is compared as Cp1252 bytes, so edits that convert to the same bytes change
    // nothing. Undo steps hold only chains and centroid, so there is no Remember here.
    if (!object || title == object->Title)
        return;
    object->Title = title;
    Redraw(*object);
    MarkLayerModified();
    m_form.GridObjetos->Repaint();
}

QString TObjectEditor::PointPlace(const TPlotTarget& target)
{
    // The point is numbered from 1 and the chain from 0, as the grids show them. For example,
    // chain 0, point 4 gives "do ponto 5 da cadeia 0".
    return QStringLiteral("do ponto %1 da cadeia %2").arg(target.Point + 1).arg(target.Chain);
}

void TObjectEditor::CBPresenterChange(int row)
{
    // Nothing is redrawn when Choose reports no change.
    if (!m_presenterChoice->Choose(row))
        return;
    m_form.Globo->Redraw();
    // A point presenter makes the object a point object, and back.
    ShowEditedObject();
    FillGrids();
    m_form.GridObjetos->Repaint();
    m_form.GridLayers->Repaint();
}

void TObjectEditor::MoveCentroid(TGeoDataObject& object, const TGeoPoint& centroid)
{
    Remember();
    // The object's own SetCentroid, which Undo's comment says moves the chains with it.
    object.SetCentroid(centroid);
    Redraw(object);
}

void TObjectEditor::BtCentrObjOKClick()
{
    TGeoDataObject* object = Edited();
    if (!object)
        return;
    // Both fields must parse together. On refusal the reason is shown and nothing changes.
    const TTyped<TGeoPoint> centroid
        = TypedPoint(QStringLiteral("do centroide"), Panel().EdCentrLon->text(), Panel().EdCentrLat->text());
    if (!centroid.Accepted()) {
        ShowRefusal(&m_form, centroid.Refusal);
        return;
    }
    MoveCentroid(*object, *centroid.Value);
    MarkLayerModified();
    ShowEditedObject();
}

// Clears every other click mode so only this one waits. MouseSelectButton none stops globe clicks
// from selecting objects meanwhile.
void TObjectEditor::StartClickMode(bool& mode)
{
    Vars.ClearClickModes();
    m_form.ClickDispatcher->SetCursor(Qt::CrossCursor);
    m_form.Globo->MouseSelectButton = TGlobeMouseButton::mzbNone;
    mode = true;
}

void TObjectEditor::BtCentrObjClick()
{
    if (!Edited())
        return;
    StartClickMode(Vars.ObjectCentroidMode);
    MarkLayerModified();
    m_form.ClickDispatcher->ShowHint(HINT_PICK);
}

// Acts only while the cross cursor is shown. The mode ends if the edited object is gone, and an
// off-globe click keeps it waiting.
void TObjectEditor::CentroidClick()
{
    TClickDispatcher& dispatcher = *m_form.ClickDispatcher;
    if (dispatcher.Cursor() != Qt::CrossCursor)
        return;
    TGeoDataObject* object = Edited();
    if (!object) {
        dispatcher.EndMode(Vars.ObjectCentroidMode);
        return;
    }
    if (!OnTheGlobe(Vars.MousePosition))
        return;
    MoveCentroid(*object, Vars.MousePosition);
    dispatcher.EndMode(Vars.ObjectCentroidMode);
    ShowEditedObject();
}

// Speed is clamped to 1..500, so the divisor runs from 500 down to 1. With 10000 units per inch,
// speed 1 gives 20 units and speed 500 gives 10000. The result is truncated toward zero and
// negated for the previous direction.
int32_t TObjectEditor::NudgeStep(int speed, bool next) const
{
    const long double perInch = m_form.Globo->Projection().GlobeUnitsPerInch();
    return static_cast<int32_t>(std::trunc(perInch / (501 - std::clamp(speed, 1, 500)))) * (next ? 1 : -1);
}

void TObjectEditor::Nudge(bool next, bool latitude)
{
    TUpDown& nudge = latitude ? *Panel().ObjCentrSobDes : *Panel().ObjCentrDirEsq;
    // The up-down's own position is reset past the limit; only the click direction matters here.
    if (std::abs(nudge.Position()) > NUDGE_POSITION_LIMIT)
        nudge.SetPosition(0);
    TGeoDataObject* object = Edited();
    if (!object)
        return;
    const int32_t step = NudgeStep(Panel().TBMovSpeed->value(), next);
    const int32_t dLong = latitude ? 0 : step, dLat = latitude ? step : 0;
    // A point object moves its centroid; any other object moves the current chain. Nothing happens
    // without a current chain.
    if (IsPointObject()) {
        const TGeoPoint c = object->GetCentroid();
        MoveCentroid(*object, TGeoPoint { c.Long + dLong, c.Lat + dLat, c.Height });
    } else if (TPointStore* chain = CurrentChain()) {
        Remember();
        // Moves the whole chain; PointsChanged then recomputes the centroid from it.
        chain->Translate(dLong, dLat, 0);
        PointsChanged(*object);
    } else
        return;
    MarkLayerModified();
    ShowEditedObject();
}

void TObjectEditor::ObjCentrSobDesClick(bool next)
{
    Nudge(next, true);
}

void TObjectEditor::ObjCentrDirEsqClick(bool next)
{
    Nudge(next, false);
}

// --- The grids --------------------------------------------------------------------------

void TObjectEditor::DrawChainCell(QPainter& painter, int col, int row, const QRect& rect)
{
    TGeoDataObject* object = Edited();
    // Column 0 shows the chain index and column 1 its point count.
    if (!object || row >= object->Chains.Count())
        return;
    if (col == 0)
        TStringGrid::DrawCellText(painter, rect, QString::number(row));
    else
        painter.drawText(rect, Qt::AlignCenter, QString::number(object->Chains.Chain(row).Count()));
}

QString TObjectEditor::PointCellText(int col, int row) const
{
    const TPointStore* chain = CurrentChain();
    // Empty for a row outside the current chain or when there is no chain.
    if (!chain || row < 0 || row >= chain->Count())
        return {};
    const TGeoPoint point = chain->Point(row);
    if (col == 0)
        return QString::number(row + 1);
    return col == 1 ? CoordEditText(point.Long, Vars.LonPattern, 3)
                    : CoordEditText(point.Lat, Vars.LatPattern, 2);
}

void TObjectEditor::DrawPointCell(QPainter& painter, int col, int row, const QRect& rect)
{
    TStringGrid::DrawCellText(painter, rect, PointCellText(col, row));
}

TTyped<int32_t> TObjectEditor::TypedCell(int col, int row, const QString& text) const
{
    const QString place = PointPlace({ Vars.EditedObject, Panel().GridChains->Row(), row });
    // Column 1 is parsed as a longitude and any other column as a latitude, with the current
    // patterns. The place text names the point in the refusal.
    return col == 1 ? TypedLongitude(QStringLiteral("Longitude ") + place, text, Vars.LonPattern)
                    : TypedLatitude(QStringLiteral("Latitude ") + place, text, Vars.LatPattern);
}

void TObjectEditor::SetPointCell(int col, int row, const QString& text)
{
    TPointStore* chain = CurrentChain();
    if (col == 0 || !chain || row < 0 || row >= chain->Count())
        return;
    // Typing passes through impossible values: none is stored, and the
    // finished edit refuses the one it ends on.
    const TTyped<int32_t> typed = TypedCell(col, row, text);
    if (!typed.Accepted())
        return;
    TGeoPoint point = chain->Point(row);
    (col == 1 ? point.Long : point.Lat) = *typed.Value;
    // One undo step for all the keys typed into one cell.
    if (m_cellEdit != QPoint(col, row)) {
        Remember();
        m_cellEdit = QPoint(col, row);
        // Kept so EndPointCell can put the point back if the final text is refused.
        m_cellBefore = chain->Point(row);
    }
    chain->SetPoint(row, point);
    PointsChanged(*Vars.EditedObject);
}

void TObjectEditor::EndPointCell(int col, int row, const QString& text)
{
    TPointStore* chain = CurrentChain();
    if (col == 0 || !chain || row < 0 || row >= chain->Count())
        return;
    const TTyped<int32_t> typed = TypedCell(col, row, text);
    // An accepted final text was already stored by SetPointCell.
    if (typed.Accepted())
        return;
    // The point as it was before this cell was typed into.
    if (m_cellEdit == QPoint(col, row)) {
        chain->SetPoint(row, m_cellBefore);
        PointsChanged(*Vars.EditedObject);
        m_cellEdit = QPoint(-1, -1);
    }
    Panel().GridPontos->Repaint();
    ShowRefusal(&m_form, typed.Refusal);
}

void TObjectEditor::GridChainsClick()
{
    const TPointStore* chain = CurrentChain();
    // The point rows follow the newly chosen chain.
    Panel().GridPontos->SetRowCount(chain ? chain->Count() : 0);
    Panel().GridPontos->Repaint();
}

void TObjectEditor::GridPontosClick()
{
    MoveLapisToCurrentPoint();
}

void TObjectEditor::MoveLapisTo(const TGeoPoint& point)
{
    TGeoDataObject* lapis = Vars.LapisObject;
    if (!lapis)
        return;
    lapis->SetCentroid(point);
    lapis->Changed();
    // The globe is redrawn only when the pencil layer exists and is visible.
    if (TGlobeLayer* layer = m_form.Globo->LayerStore()->LayerByName("LayLapis"); layer && layer->Visible())
        m_form.Globo->Redraw();
}

void TObjectEditor::MoveLapisToCurrentPoint()
{
    MoveLapisToPoint(CurrentTarget());
}

void TObjectEditor::MoveLapisToPoint(const TPlotTarget& target)
{
    if (HasPoint(target))
        MoveLapisTo(PointOf(target));
}

void TObjectEditor::ShowLapisLayer(bool visible)
{
    if (TGlobeLayer* layer = m_form.Globo->LayerStore()->LayerByName("LayLapis"))
        layer->SetVisible(visible);
}

// --- Chain commands ---------------------------------------------------------------------

void TObjectEditor::Nova1Click()
{
    // The new chain holds one point at the centroid and becomes the current chain.
    TGeoDataObject* object = Edited();
    if (!object || IsPointObject())
        return;
    Remember();
    auto chain = std::make_unique<TPointStore>();
    chain->Add(object->GetCentroid());
    object->Chains.AddChain(std::move(chain));
    Panel().GridChains->SetRowCount(object->Chains.Count());
    Panel().GridChains->SetRow(object->Chains.Count() - 1);
    Panel().GridPontos->SetRowCount(1);
    PointsChanged(*object);
    MarkLayerModified();
}

// Requires an edited object with a current chain. Afterwards chain 0 and its point 0 are selected.
void TObjectEditor::DeleteCurrentChain()
{
    TGeoDataObject& object = *Edited();
    Remember();
    object.Chains.DeleteChain(Panel().GridChains->Row());
    Panel().GridChains->SetRowCount(object.Chains.Count());
    Panel().GridChains->SetRow(0);
    GridChainsClick();
    Panel().GridPontos->SetRow(0);
    PointsChanged(object);
    MarkLayerModified();
}

void TObjectEditor::Excluir1Click()
{
    TGeoDataObject* object = Edited();
    if (!CurrentChain())
        return;
    // At least one chain must remain.
    if (object->Chains.Count() < 2) {
        ShowMessage(CAPTION_DELETE, ONE_CHAIN);
        return;
    }
    DeleteCurrentChain();
}

void TObjectEditor::Copiar1Click()
{
    const TPointStore* chain = CurrentChain();
    // Nothing happens without a chain or a clipboard. The clipboard's points are replaced by a
    // copy of the chain's points.
    if (!chain || !Vars.ChainClipboard)
        return;
    Vars.ChainClipboard->SetCount(0);
    for (int i = 0; i < chain->Count(); ++i)
        Vars.ChainClipboard->Add(chain->Point(i));
}

void TObjectEditor::Cortar1Click()
{
    if (!CurrentChain())
        return;
    // The same one-chain refusal as Excluir1Click, checked before anything is copied.
    if (Edited()->Chains.Count() < 2) {
        ShowMessage(CAPTION_DELETE, ONE_CHAIN);
        return;
    }
    Copiar1Click();
    DeleteCurrentChain();
}

// --- Point commands ---------------------------------------------------------------------

void TObjectEditor::Posicionar1Click()
{
    // Opens the point editor only when there is a current point.
    if (TFormEdPonto* pointEditor = m_form.Windows().FormEdPonto; pointEditor && HasCurrentPoint()) {
        pointEditor->show();
        pointEditor->raise();
        pointEditor->activateWindow();
        // The edit begins with the window, whenever the platform activates it.
        pointEditor->FormActivate();
    }
}

// An empty chain takes the point with Add. The new row becomes current, clamped to at least 0, and
// the pencil moves to it.
void TObjectEditor::InsertPoint(TPointStore& chain, int at, const TGeoPoint& point)
{
    if (chain.Count() == 0)
        chain.Add(point);
    else
        chain.Insert(at, point);
    Panel().GridPontos->SetRowCount(chain.Count());
    Panel().GridPontos->SetRow(std::max(at, 0));
    PointsChanged(*Vars.EditedObject);
    MoveLapisToCurrentPoint();
}

void TObjectEditor::IncluirPonto1Click()
{
    TPointStore* chain = CurrentChain();
    if (!chain)
        return;
    const int n = chain->Count();
    // Row clamped into the chain. The cases: with no points, the zero point is inserted; at row 0,
    // a copy of the first point is inserted; otherwise the midpoint of points r-1 and r is
    // inserted at r. For example, (0,0) and (10,5) at row 1 give (5,2), because 2.5 rounds to
    // even, with height 0.
    const int r = std::clamp(Panel().GridPontos->Row(), 0, std::max(n - 1, 0));
    TGeoPoint point {};
    if (n > 0 && r == 0)
        point = chain->Point(0);
    else if (n > 1) {
        const TGeoPoint a = chain->Point(r - 1), b = chain->Point(r);
        point = TGeoPoint { Midpoint(a.Long, b.Long), Midpoint(a.Lat, b.Lat), 0 };
    }
    Remember();
    InsertPoint(*chain, r, point);
    MarkLayerModified();
}

void TObjectEditor::IncluirePlotar1Click()
{
    if (!CurrentChain())
        return;
    IncluirPonto1Click();
    // The point just inserted is the current row, so that point is the one plotted.
    StartPointPlot(CurrentTarget(), false);
    m_form.ClickDispatcher->ShowHint(HINT_PICK);
}

void TObjectEditor::StartPointPlot(const TPlotTarget& target, bool selectWithRightButton)
{
    // An invalid target starts nothing.
    if (!HasPoint(target))
        return;
    Vars.PlotTarget = target;
    StartClickMode(Vars.PointPlotMode);
    // Only a caller asking for it gives the globe's right button back to object selection during
    // the plot.
    if (selectWithRightButton)
        m_form.Globo->MouseSelectButton = TGlobeMouseButton::mzbRight;
}

void TObjectEditor::Plotar1Click()
{
    if (!HasCurrentPoint())
        return;
    StartPointPlot(CurrentTarget(), false);
    m_form.ClickDispatcher->ShowHint(HINT_PICK);
}

void TObjectEditor::ExcluirPonto1Click()
{
    TPointStore* chain = CurrentChain();
    if (!chain)
        return;
    const int n = chain->Count();
    // A chain keeps at least one point; removing the last one means removing the chain.
    if (n < 2) {
        ShowMessage(CAPTION_DELETE,
            n == 0 ? QStringLiteral("Não há pontos a excluir")
                   : QStringLiteral("Objeto tem apenas um ponto. Exclua a cadeia!"));
        return;
    }
    Remember();
    chain->Delete(std::clamp(Panel().GridPontos->Row(), 0, n - 1));
    Panel().GridPontos->SetRowCount(chain->Count());
    PointsChanged(*Vars.EditedObject);
    MoveLapisToCurrentPoint();
    MarkLayerModified();
}

void TObjectEditor::RebuildChain(TPointStore& chain, const std::function<int(int, int)>& source)
{
    Remember();
    // A copy is needed because the chain is emptied. source(i, n) gives the index in the copy of
    // the point placed at position i.
    const std::unique_ptr<TPointStore> copy = chain.Clone();
    const int n = copy->Count();
    chain.SetCount(0);
    for (int i = 0; i < n; ++i)
        chain.Add(copy->Point(source(i, n)));
    PointsChanged(*Vars.EditedObject);
    MarkLayerModified();
    Panel().GridPontos->Repaint();
    MoveLapisToCurrentPoint();
}

void TObjectEditor::RebuildCurrentChain(const QString& caption, const QString& noPoints,
    const QString& onePoint, const std::function<int(int, int)>& source)
{
    TPointStore* chain = CurrentChain();
    if (!chain)
        return;
    // Chains of fewer than 2 points are refused, with the caller's message for 0 or for 1 point.
    if (chain->Count() < 2) {
        ShowMessage(caption, chain->Count() == 0 ? noPoints : onePoint);
        return;
    }
    RebuildChain(*chain, source);
}

void TObjectEditor::InverterOrdem1Click()
{
    RebuildCurrentChain(QStringLiteral("Inversão inválida"), QStringLiteral("Não há pontos a Inverter"),
        QStringLiteral("Objeto tem apenas um ponto!"), [](int i, int n) { return n - 1 - i; });
}

void TObjectEditor::Girarshift1Click()
{
    RebuildCurrentChain(QStringLiteral("Giro inválido"), QStringLiteral("Não há pontos a Girar"),
        QStringLiteral("Objeto tem menos de 3 pontos!"), [](int i, int n) { return (i + 1) % n; });
}

void TObjectEditor::IncluirCadeia1Click()
{
    TGeoDataObject* object = Edited();
    if (!CurrentChain() || !Vars.ChainClipboard || Vars.ChainClipboard->Count() == 0)
        return;
    // One undo step covers the whole paste.
    Remember();
    // A copy, so points are read from a clipboard that cannot change under the loop.
    const std::unique_ptr<TPointStore> clipboard = Vars.ChainClipboard->Clone();
    for (int i = 0; i < clipboard->Count(); ++i) {
        // The events run between the insertions may take the object away.
        TPointStore* chain = Vars.EditedObject == object ? CurrentChain() : nullptr;
        if (!chain)
            return;
        // Each point goes in at the current row, clamped into the chain. InsertPoint then makes
        // the inserted row current.
        InsertPoint(*chain, std::clamp(Panel().GridPontos->Row(), 0, chain->Count()), clipboard->Point(i));
        QCoreApplication::processEvents();
    }
    if (Vars.EditedObject == object)
        MarkLayerModified();
}

// --- New objects ------------------------------------------------------------------------

void TObjectEditor::CreateObject(bool polygon)
{
    // Nothing happens without a current layer. The object is created in the layer's object source,
    // whose name is set to the layer's name.
    TGlobeLayer* layer = m_form.LayerTools().CurrentLayer();
    if (!layer)
        return;
    TGlobeObjectSource& source = layer->ObjectSource();
    source.Name = layer->Name();
    auto* object = new TGeoDataObject(&source);
    object->Title = toCp1252(polygon ? QStringLiteral("Novo Polígono") : QStringLiteral("Novo Objeto"));
    TPointStore& chain = object->Chains.Chain(0);
    if (polygon) {
        // The polygon is a closed square, one inch on each side in globe units, with its corner at
        // the origin. It has five points, the last repeating the first.
        const int32_t u = m_form.Globo->Projection().GlobeUnitsPerInch();
        for (const auto& [x, y] : { std::pair { 0, 0 }, { u, 0 }, { u, u }, { 0, u }, { 0, 0 } })
            chain.Add(TGeoPoint { x, y, 0 });
        object->SetPresenterID(-2);
        object->State.include(TGlobeObjectState::osClosed);
    } else {
        chain.Add(TGeoPoint {});
        object->SetPresenterID(-1);
    }
    object->Changed();
    layer->SetModified(true);
    Vars.EditedObject = object;
    ShowEditedObject();
    FillGrids();
    m_form.LayerTools().ShowObjects();
    m_form.LayerTools().ShowLayerData(*layer);
    m_form.GridLayers->Repaint();
    m_form.Globo->Redraw();
    QCoreApplication::processEvents();
    // Events run during the message, so the centroid mode starts only if the object is still the
    // edited one afterwards.
    ShowMessage(
        QStringLiteral("Novo Objeto"), QStringLiteral("Use o Mouse para posicionar o centro do Objeto"));
    if (Vars.EditedObject == object)
        StartClickMode(Vars.ObjectCentroidMode);
}

void TObjectEditor::NovoObjeto2Click()
{
    CreateObject(false);
}

void TObjectEditor::Novopolgono1Click()
{
    CreateObject(true);
}

// --- The plotting click -----------------------------------------------------------------

void TObjectEditor::PointPlotClick(bool ctrl)
{
    // Acts only under the cross cursor, and ends the mode when the target no longer names a point.
    TClickDispatcher& dispatcher = *m_form.ClickDispatcher;
    if (dispatcher.Cursor() != Qt::CrossCursor)
        return;
    auto* object = dynamic_cast<TGeoDataObject*>(Vars.PlotTarget.Object);
    // A copy, because Vars.PlotTarget changes during a Ctrl-click chain.
    const TPlotTarget target = Vars.PlotTarget;
    if (!HasPoint(target)) {
        dispatcher.EndMode(Vars.PointPlotMode);
        return;
    }
    if (!OnTheGlobe(Vars.MousePosition))
        return;
    TPanelEdObjetos& p = Panel();
    // A target of another object makes that object the edited one, with both grids on the target
    // row. Remember runs after this, so the step belongs to the plotted object.
    if (object != Vars.EditedObject) {
        Vars.EditedObject = object;
        ShowEditedObject();
        p.GridChains->SetRowCount(object->Chains.Count());
        p.GridChains->SetRow(target.Chain);
        p.GridPontos->SetRowCount(object->Chains.Chain(target.Chain).Count());
        p.GridPontos->SetRow(target.Point);
    }
    Remember();
    object->Chains.Chain(target.Chain).SetPoint(target.Point, Vars.MousePosition);
    PointsChanged(*object);
    QCoreApplication::processEvents();
    m_form.Globo->unsetCursor();
    ShowEditedObject();
    MoveLapisToCurrentPoint();
    // An active point editor is shown again for the new position; otherwise the layer is marked
    // modified.
    if (TFormEdPonto* pointEditor = m_form.Windows().FormEdPonto; pointEditor && pointEditor->PointEditActive)
        Posicionar1Click();
    else
        MarkLayerModified();
    const int next = p.GridPontos->Row() + 1;
    // Ctrl-click moves on to the next row and keeps plotting; at the last row, or without Ctrl,
    // the mode ends.
    if (ctrl && Vars.PointPlotMode && next < p.GridPontos->RowCount()) {
        p.GridPontos->SetRow(next);
        Vars.PlotTarget.Point = next;
        dispatcher.SetCursor(Qt::CrossCursor);
        m_form.Globo->MouseSelectButton = TGlobeMouseButton::mzbNone;
    } else
        dispatcher.EndMode(Vars.PointPlotMode);
}

// --- Undo -------------------------------------------------------------------------------

void TObjectEditor::Remember()
{
    // Any typing after this starts a fresh step, so a cell edit never merges with a command's
    // step.
    m_cellEdit = QPoint(-1, -1);
    TGeoDataObject* object = Edited();
    if (!object)
        return;
    TUndoStep step;
    step.Object = object;
    step.Centroid = object->GetCentroid();
    step.Chains = std::make_unique<TChainStore>();
    step.Chains->Assign(object->Chains);
    step.ChainRow = Panel().GridChains->Row();
    step.PointRow = Panel().GridPontos->Row();
    m_undo.push_back(std::move(step));
    // Beyond UNDO_DEPTH the oldest step is dropped.
    if (m_undo.size() > UNDO_DEPTH)
        m_undo.pop_front();
}

void TObjectEditor::Undo()
{
    TGeoDataObject* object = Edited();
    // The newest step of the edited object. Steps of other objects stay in the deque.
    const auto found = std::find_if(m_undo.rbegin(), m_undo.rend(),
        [object](const TUndoStep& step) { return object && step.Object == object; });
    if (found == m_undo.rend()) {
        // Nothing to undo for this object, so the waste bin is asked to restore the object thrown
        // last.
        m_form.LayerTools().RestoreFromBin();
        return;
    }
    TUndoStep step = std::move(*found);
    // Converts the reverse iterator to the matching forward position before erasing.
    m_undo.erase(std::next(found).base());
    object->Chains.Assign(*step.Chains);
    // The centroid as it was, without moving the chains again.
    object->TGlobeObject::SetCentroid(step.Centroid);
    Redraw(*object);
    MarkLayerModified();
    ShowEditedObject();
    FillGrids();
    // FillGrids has restored the row counts, so the saved rows can be set again; the point rows
    // follow the restored chain.
    Panel().GridChains->SetRow(step.ChainRow);
    GridChainsClick();
    Panel().GridPontos->SetRow(step.PointRow);
    MoveLapisToCurrentPoint();
}
