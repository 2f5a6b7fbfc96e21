/*
 * Drives the main form's layer and object grids: opening, creating, saving, closing, showing and
 * ordering layers, drawing the grid cells, and dragging an object row onto another layer or into
 * the bin. The grids' current rows are the shared state: CurrentLayer reads the layer grid's row
 * and CurrentObject the object grid's row within that layer, so most actions act on the rows
 * selected when they run. Dialogs and the beep go through the callables set in the constructor,
 * which can be replaced. Globe events reach ObjectsChanged through FollowData, which merges a
 * burst of them into one queued refresh.
 */
#include "app/LayerTools.h"

#include "app/AppPaths.h"
#include "app/FormBrumex.h"
#include "app/FormPresenters.h"
#include "app/GlobeSetup.h"
#include "app/LayerSave.h"
#include "app/PresenterChoice.h"
#include "app/StringGrid.h"
#include "app/TitleColumnDialog.h"
#include "app/Vars.h"
#include "formats/GdalVectorSource.h"
#include "formats/GlobeLYRWriter.h"
#include "platform/Cp1252.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobeUtils.h"
#include "view/LoadFailureText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace {

// Pixels the mouse must move along either axis before a press becomes a drag: 4 by 4 stays a
// press, 5 in x starts a drag.
constexpr int DragThreshold = 5;
// Records whose values the title column dialog shows.
constexpr int TITLE_SAMPLES = 3;

void ShowError(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QStringLiteral("Erro!"), text);
}

QString ErrorText(const std::exception& e)
{
    return InPortuguese(e.what());
}

// The chosen name of a new layer file ends in ".Lyr" unless it already ends
// in that extension (any letter case).
QString WithLayerExtension(const QString& path)
{
    // "rios" gives "rios.Lyr", "rios.LYR" stays as it is, and "rios.shp" gives "rios.shp.Lyr".
    return QFileInfo(path).suffix().compare(QLatin1String("lyr"), Qt::CaseInsensitive) == 0
        ? path
        : path + QStringLiteral(".Lyr");
}

// The readers' own messages already say that the file could not be opened.
QString NotOpenedText(const QString& file, const std::exception& e)
{
    const QString reason = ErrorText(e);
    const QString opening = QStringLiteral("Não foi possível abrir ") + file;
    // A reason that already begins with "Não foi possível abrir FILE" is shown alone; any other
    // reason gets that line and a colon in front of it.
    return reason.startsWith(opening) ? reason : opening + QStringLiteral(":\n") + reason;
}

QString GdalPatterns()
{
    QStringList patterns;
    for (const std::string& extension : GdalVectorExtensions())
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    return patterns.join(QLatin1Char(' '));
}

QString AskForLayer(QWidget* parent, const QString& file, const QStringList& layers)
{
    bool ok = false;
    const QString layer = QInputDialog::getItem(parent, QStringLiteral("Escolha a camada"),
        QStringLiteral("O arquivo %1 tem várias camadas. Qual delas abrir?").arg(QFileInfo(file).fileName()),
        layers, 0, false, &ok);
    // Cancel answers an empty string, which ChooseLayerOfFile takes as giving up.
    return ok ? layer : QString();
}

TColor PresenterFill(const TGlobePresenter* presenter)
{
    if (const auto* poly = dynamic_cast<const TPolyPresenter*>(presenter))
        return poly->PolyBrush.BrushColor();
    if (const auto* point = dynamic_cast<const TPointPresenter*>(presenter))
        return point->PointBrush.BrushColor();
    // Presenters that are neither polygon nor point presenters fall back to yellow.
    return clYellow;
}

} // namespace

TLayerTools::TLayerTools(TFormBrumex& form)
    : Beep([] { QApplication::beep(); })
    , RunFileDialog([](QFileDialog& dialog) {
        // Cancel, or an accepted dialog with nothing selected, answers an empty string.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().constFirst()
            : QString();
    })
    , ChooseFileLayer([&form](const QString& file, const QStringList& layers) {
        return AskForLayer(&form, file, layers);
    })
    , ChooseTitleColumn([&form](const QString& file, const TTitleColumns& columns) {
        return AskTitleColumn(&form, file, columns);
    })
    , m_form(form)
    , m_closedBin(form.ImageLataLixoV->pixmap())
{
    // The filter sits on the viewport because that widget gets the mouse events of the rows.
    m_form.GridObjetos->viewport()->installEventFilter(this);
}

TGlobe4& TLayerTools::Globe() const
{
    return *m_form.Globo;
}

TGlobeLayer* TLayerTools::CurrentLayer() const
{
    const int row = m_form.GridLayers->Row();
    const TGlobeLayerStore& store = *Globe().LayerStore();
    // Row -1 (nothing selected) or a row past the layers gives null; the same test guards the
    // object row below.
    return row >= 0 && row < store.Count() ? &store.Layers(row) : nullptr;
}

TGlobeObject* TLayerTools::CurrentObject() const
{
    TGlobeLayer* layer = CurrentLayer();
    const int row = m_form.GridObjetos->Row();
    if (!layer || row < 0 || row >= layer->ObjectSource().Count())
        return nullptr;
    return &layer->ObjectSource().GetObject(row);
}

// --- Open, create, save, close ------------------------------------------------

void TLayerTools::AbrirLayerExecute()
{
    QFileDialog& dialog = *m_form.ODBrumex;
    dialog.setWindowTitle(QStringLiteral("Selecione o layer desejado"));
    dialog.setDirectory(TAppPaths::Resolve(Vars.DirLayers));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Shapefiles, MIF files and whatever vector file GDAL reads open as layers too.
    const QString gdalPatterns = GdalPatterns();
    dialog.setNameFilters({ QStringLiteral("Layers (*.Lyr)"), QStringLiteral("Shapefiles (*.shp)"),
        QStringLiteral("MapInfo (*.mif)"), QStringLiteral("Outros formatos (GDAL) (%1)").arg(gdalPatterns),
        QStringLiteral("Todos os mapas (*.Lyr *.shp *.mif %1)").arg(gdalPatterns) });
    // Clears the file chosen the last time the shared dialog ran.
    dialog.selectFile(QString());
    const QString file = RunFileDialog(dialog);
    if (file.isEmpty())
        return;
    TFileLayer chosen;
    if (!ChooseLayerOfFile(file, chosen))
        return;
    TGlobeLayerStore& store = *Globe().LayerStore();
    // Layers are found by name, so a source already open is not opened again, and nothing is
    // shown.
    if (store.LayerByName(chosen.sourceName))
        return;
    // The count before opening lets a failure delete every layer the attempt added.
    const int before = store.Count();
    int index = -1;
    try {
        index = OpenLayerFile(Globe(), toCp1252(file), [&chosen](TGlobeFileReader& reader) {
            // Only a GDAL source takes the chosen layer name; for other readers the callback does
            // nothing.
            if (auto* gdal = dynamic_cast<TGdalVectorSource*>(&reader))
                gdal->LayerName = chosen.gdalLayer;
        });
    } catch (const std::exception& e) {
        // A file that cannot be read leaves no half-opened layer behind.
        while (store.Count() > before)
            store.DeleteLayer(store.Layers(store.Count() - 1));
        ShowLayers();
        ShowError(&m_form, NotOpenedText(file, e));
        return;
    }
    if (index < 0) {
        ShowError(&m_form, QStringLiteral("Arquivo ") + file + QStringLiteral(" não encontrado!"));
        return;
    }
    TGlobeLayer& layer = store.Layers(index);
    // Cancelling the title column removes the layer that was just opened.
    if (!ChooseTitles(layer, file)) {
        store.DeleteLayer(layer);
        ShowLayers();
        return;
    }
    MoveBelowSpecialLayers(layer);
    ZoomToLayer(layer);
    ShowLayers();
}

bool TLayerTools::ChooseTitles(TGlobeLayer& layer, const QString& file)
{
    // Sources without title columns are taken as they are, and so are sources that report no
    // names.
    auto* titled = dynamic_cast<TTitledSource*>(layer.AttachedSource());
    if (!titled)
        return true;
    TTitleColumns columns;
    try {
        columns = titled->TitleColumns(TITLE_SAMPLES);
    } catch (const std::exception& e) {
        ShowError(&m_form, NotOpenedText(file, e));
        return false;
    }
    if (columns.Names.empty())
        return true;
    const std::optional<int> column = ChooseTitleColumn(file, columns);
    // An empty optional means the user cancelled.
    if (!column)
        return false;
    titled->SetTitleColumn(*column);
    return true;
}

bool TLayerTools::ChooseLayerOfFile(const QString& file, TFileLayer& chosen)
{
    const std::string fileName = toCp1252(file);
    // The file name is the default source name; only a GDAL file with several layers gets one from
    // GdalSourceName.
    chosen.sourceName = toCp1252(QFileInfo(file).fileName());
    if (ReaderClassForFile(fileName) != "TGdalVectorSource")
        return true;
    std::vector<std::string> names;
    try {
        names = GdalVectorLayerNames(fileName);
    } catch (const std::exception& e) {
        ShowError(&m_form, NotOpenedText(file, e));
        return false;
    }
    // With one layer or none there is nothing to ask, and gdalLayer stays empty.
    if (names.size() <= 1)
        return true;
    QStringList layers;
    for (const std::string& name : names)
        layers << fromCp1252(name);
    const QString layer = ChooseFileLayer(file, layers);
    if (layer.isEmpty())
        return false;
    chosen.gdalLayer = toCp1252(layer);
    chosen.sourceName = GdalSourceName(fileName, chosen.gdalLayer, static_cast<int>(names.size()));
    return true;
}

void TLayerTools::MoveBelowSpecialLayers(TGlobeLayer& layer)
{
    const TGlobeLayerStore& store = *Globe().LayerStore();
    // Lowers the index while the layer just below is special: with [A, S1, S2, new] the new layer
    // ends at index 1, giving [A, new, S1, S2].
    while (layer.Index() > 0 && IsSpecialLayer(store.Layers(layer.Index() - 1)))
        layer.SetIndex(layer.Index() - 1);
}

QString TLayerTools::ChooseNewLayerFile(
    const QString& title, const QString& directory, const QString& suggested)
{
    QFileDialog& dialog = *m_form.SDBrumex;
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({ QStringLiteral("Layers (*.Lyr)") });
    dialog.setDirectory(directory);
    dialog.selectFile(suggested);
    // The question below covers the file the extension leads to as well, in
    // the program's own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QString chosen = RunFileDialog(dialog);
    // Turned off again so the option does not stay on the form's shared dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (chosen.isEmpty())
        return {};
    // The extension is added after the dialog, so the question about replacing covers the final
    // name: choosing "rios" checks "rios.Lyr".
    const QString file = WithLayerExtension(chosen);
    if (QFileInfo::exists(file)
        && QMessageBox::question(&m_form, QStringLiteral("Arquivo já existente"),
               QStringLiteral("O arquivo ") + file + QStringLiteral(" já existe. Deseja substituí-lo?"))
            != QMessageBox::Yes)
        return {};
    return file;
}

bool TLayerTools::NameIsFree(const std::string& name, const TGlobeLayer* except)
{
    // Objects find their layer by its name: two layers may not share one.
    const TGlobeLayer* holder = Globe().LayerStore()->LayerByName(name);
    // `except` lets a layer keep its own name when it is saved again.
    if (!holder || holder == except)
        return true;
    ShowError(&m_form, QStringLiteral("Já existe um layer aberto com o nome ") + fromCp1252(name) + '.');
    return false;
}

void TLayerTools::NovoLayer1Click()
{
    const QString file = ChooseNewLayerFile(QStringLiteral("Nome do Layer"),
        m_form.ODBrumex->directory().path(), QStringLiteral("NovoLayer.Lyr"));
    if (file.isEmpty())
        return;
    // The layer's name is the file name with its extension, such as "NovoLayer.Lyr".
    const std::string name = toCp1252(QFileInfo(file).fileName());
    if (!NameIsFree(name, nullptr))
        return;
    TGlobeLayerStore& store = *Globe().LayerStore();
    TGlobeLayer& layer = store.CreateLayer("TGlobeLayer");
    layer.SetName(name);
    layer.ObjectSource().Name = name;
    try {
        // The new layer is written at once, so it always has a file; if the write fails, the layer
        // is deleted again.
        SaveLayerAsLYR(layer, toCp1252(file));
    } catch (const std::exception& e) {
        store.DeleteLayer(layer);
        ShowLayers();
        ShowError(&m_form, ErrorText(e));
        return;
    }
    layer.ObjectSource().Name = name;
    // A file just written holds everything, so nothing is unsaved.
    layer.SetModified(false);
    MoveBelowSpecialLayers(layer);
    Vars.EditedObject = nullptr;
    Vars.EditedChart = nullptr;
    m_form.ClearObjectEditor();
    ShowLayers();
    SelectLayerRow(layer.Index());
    GridLayersClick();
}

void TLayerTools::SelectLayerRow(int row)
{
    m_form.GridLayers->SetRow(row);
    m_form.GridLayers->SetCol(1);
    m_form.GridLayers->Repaint();
}

QString TLayerTools::SaveTarget(const TGlobeLayer& layer)
{
    // A layer file is saved where it is, without a dialog.
    if (const QString file = LayerFileOf(layer); !file.isEmpty())
        return file;
    if (IsSpecialLayer(layer)) {
        ShowError(&m_form,
            QStringLiteral("O layer ") + fromCp1252(layer.Name())
                + QStringLiteral(" não tem arquivo de origem"));
        return {};
    }
    // A shapefile or MIF file stays as it is: the layer becomes a layer file
    // the user names.
    const QFileInfo suggested(SuggestedLayerFile(layer));
    const QString file = ChooseNewLayerFile(
        QStringLiteral("Salvar o layer ") + fromCp1252(layer.Name()) + QStringLiteral(" como"),
        suggested.fileName().isEmpty() ? TAppPaths::Resolve(Vars.DirLayers) : suggested.absolutePath(),
        suggested.fileName());
    // Empty when the user cancels or another layer already has the file's name, which the layer
    // takes after the save.
    return file.isEmpty() || !NameIsFree(toCp1252(QFileInfo(file).fileName()), &layer) ? QString() : file;
}

bool TLayerTools::AcceptDroppedPresenters(TGlobeLayer& layer)
{
    const std::vector<const TGlobePresenter*> unused = UnusedPresenters(layer);
    if (unused.empty())
        return true;
    QStringList names;
    for (const TGlobePresenter* presenter : unused)
        names << PresenterLabel(*presenter);
    const bool one = unused.size() == 1;
    const QString text
        = (one ? QStringLiteral("Nenhum objeto do layer %1 usa o traçador %2. O arquivo do layer "
                                "guarda apenas os traçadores que seus objetos usam: este não será "
                                "gravado.")
               : QStringLiteral("Nenhum objeto do layer %1 usa os traçadores %2. O arquivo do layer "
                                "guarda apenas os traçadores que seus objetos usam: estes não serão "
                                "gravados."))
              .arg(fromCp1252(layer.Name()), names.join(QStringLiteral(", ")))
        + QStringLiteral(
            "\n\nDeseja salvar assim mesmo? Para manter um traçador, responda Não e dê o traçador a "
            "um objeto na aba \"Ed. Objetos\".");
    return QMessageBox::question(&m_form, QStringLiteral("Traçadores sem uso"), text) == QMessageBox::Yes;
}

bool TLayerTools::SaveLayer(TGlobeLayer& layer)
{
    // The question about unused presenters comes before any file dialog, so answering No asks
    // nothing more.
    if (!AcceptDroppedPresenters(layer))
        return false;
    const QString file = SaveTarget(layer);
    if (file.isEmpty())
        return false;
    // Read before the save; on failure the object editor is left untouched.
    const bool edited = Vars.EditedLayer == &layer;
    try {
        SaveLayerFile(layer, file);
    } catch (const std::exception& e) {
        ShowError(&m_form,
            QStringLiteral("O layer ") + fromCp1252(layer.Name()) + QStringLiteral(" não foi salvo em ")
                + file + QStringLiteral(":\n") + ErrorText(e));
        return false;
    }
    // The layer's objects are now those of the new file.
    if (edited)
        m_form.ClearObjectEditor();
    GridLayersClick();
    // Emitted only after a successful save.
    emit LayerSaved();
    return true;
}

void TLayerTools::Salvar1Click()
{
    if (TGlobeLayer* layer = CurrentLayer())
        SaveLayer(*layer);
}

void TLayerTools::Fechar1Click()
{
    TGlobeLayer* layer = CurrentLayer();
    if (!layer)
        return;
    if (layer->Modified()) {
        const auto answer = QMessageBox::question(&m_form, QStringLiteral("Layer não salvo!"),
            QStringLiteral("Deseja salvar o Layer ") + fromCp1252(layer->Name())
                + QStringLiteral(" antes de fecha-lo ?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Cancel keeps the layer open, and so does Yes when the save fails; No closes without
        // saving.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !SaveLayer(*layer)))
            return;
    }
    Globe().LayerStore()->DeleteLayer(*layer);
    ShowLayers();
    GridLayersClick();
}

// --- Show, titles, reorder ------------------------------------------------------

void TLayerTools::Visvel1Click()
{
    TGlobeLayer* layer = CurrentLayer();
    if (!layer)
        return;
    // Showing or hiding is no change to be saved.
    const bool modified = layer->Modified();
    layer->SetVisible(!layer->Visible());
    // Puts back the flag that SetVisible may have changed.
    layer->SetModified(modified);
    m_form.GridLayers->Repaint();
    m_form.Visvel1->setChecked(layer->Visible());
    Globe().Redraw();
}

void TLayerTools::GridLayersDblClick()
{
    Visvel1Click();
}

void TLayerTools::CbTitVisClick()
{
    if (TGlobeLayer* layer = CurrentLayer()) {
        layer->SetShowTitles(m_form.CbTitVis->isChecked());
        Globe().Redraw();
    }
}

void TLayerTools::MoveLayer(int step)
{
    TGlobeLayer* layer = CurrentLayer();
    const int index = layer ? layer->Index() : -1;
    const int to = index + step;
    // With 3 layers and the current one at index 2, step +1 gives 3, which is not a valid index,
    // so it only beeps.
    if (!layer || to < 0 || to >= Globe().LayerStore()->Count()) {
        Beep();
        return;
    }
    layer->SetIndex(to);
    // The grid row follows the layer, so CurrentLayer keeps answering it.
    m_form.GridLayers->SetRow(to);
    m_form.GridLayers->Repaint();
    Globe().Redraw();
}

void TLayerTools::ParaFrente1Click()
{
    MoveLayer(+1);
}

void TLayerTools::ParaTrs1Click()
{
    MoveLayer(-1);
}

void TLayerTools::Presenters1Click()
{
    if (!CurrentLayer())
        return;
    // Modal: the repaint below runs after the editor closes.
    m_form.Windows().FormPresenters->exec();
    // The object rows show presenter names, which the editors may have changed.
    m_form.GridObjetos->Repaint();
    ShowLayers();
}

void TLayerTools::Zoom1Click()
{
    if (TGlobeLayer* layer = CurrentLayer())
        ZoomToLayer(*layer);
}

void TLayerTools::PopupLayersPopup()
{
    const TGlobeLayer* layer = CurrentLayer();
    m_form.Visvel1->setChecked(layer && layer->Visible());
    m_form.Salvar1->setEnabled(true);
}

// --- The grids --------------------------------------------------------------------

void TLayerTools::ShowLayers()
{
    // The grids hold only a row count; each cell is drawn on demand by the DrawCell methods.
    m_form.GridLayers->SetRowCount(Globe().LayerStore()->Count());
}

void TLayerTools::ShowObjects()
{
    TGlobeLayer* layer = CurrentLayer();
    m_form.GridObjetos->SetRowCount(layer ? layer->ObjectSource().Count() : 0);
}

void TLayerTools::ObjectsChanged()
{
    ShowLayers();
    ShowObjects();
    if (TGlobeLayer* layer = CurrentLayer())
        ShowLayerData(*layer);
    else {
        m_form.LabQtObj->clear();
        m_form.LabSelec->clear();
    }
    m_form.GridLayers->Repaint();
    m_form.GridObjetos->Repaint();
}

void TLayerTools::FollowData()
{
    // std::exchange answers the old flag, so while a refresh is queued further calls return: ten
    // object changes in one turn of the event loop give one ObjectsChanged.
    if (std::exchange(m_followData, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so a change made during it queues another.
            m_followData = false;
            ObjectsChanged();
        },
        Qt::QueuedConnection);
}

void TLayerTools::ShowLayerData(TGlobeLayer& layer)
{
    m_form.LabQtObj->setText(QString::number(layer.ObjectSource().Count()) + QStringLiteral(" Objetos"));
    m_form.LabSelec->setText(QString::number(layer.SelectedCount()) + QStringLiteral(" Selecionados"));
    m_form.CbTitVis->setChecked(layer.ShowTitles());
}

void TLayerTools::ShowWaypointPanel(const TGlobeLayer* layer)
{
    // The waypoint panel shows only for the layer named "LayWaypt".
    m_form.PanelEdWaypt->setVisible(layer && layer->Name() == "LayWaypt");
}

void TLayerTools::GridLayersClick()
{
    ObjectsChanged();
    ShowWaypointPanel(CurrentLayer());
    // Runs after ObjectsChanged, so the object grid already has the new layer's rows.
    m_form.GridObjetosClick();
    if (TFormPresenters* presenters = m_form.Windows().FormPresenters)
        presenters->ShowPresenters();
}

void TLayerTools::GridLayersDrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const TGlobeLayerStore& store = *Globe().LayerStore();
    // The grid can briefly have more rows than there are layers; those rows stay blank.
    if (row >= store.Count())
        return;
    const TGlobeLayer& layer = store.Layers(row);
    if (col == 0) {
        // Column 0 is a swatch: yellow for a visible layer, grey for a hidden one.
        painter.fillRect(rect, layer.Visible() ? QColor(255, 255, 0) : QColor(128, 128, 128));
        return;
    }
    QFont font = painter.font();
    // Special layers are green, modified layers bold red, and the rest black.
    if (IsSpecialLayer(layer)) {
        painter.setPen(QColor(0, 128, 0));
    } else if (layer.Modified()) {
        painter.setPen(QColor(255, 0, 0));
        font.setBold(true);
    } else {
        painter.setPen(Qt::black);
    }
    painter.setFont(font);
    TStringGrid::DrawCellText(painter, rect, fromCp1252(layer.Name()));
}

void TLayerTools::GridObjetosDrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    TGlobeLayer* layer = CurrentLayer();
    if (!layer || row >= layer->ObjectSource().Count())
        return;
    QString text;
    try {
        const TGlobeObject& object = layer->ObjectSource().GetObject(row);
        if (col == 0) {
            text = fromCp1252(object.Title);
        } else {
            const TGlobePresenter* presenter = layer->FindPresenter(object.PresenterID());
            // An object whose presenter is not found shows "-X-".
            text = presenter ? fromCp1252(presenter->Name) : QStringLiteral("-X-");
        }
    } catch (const std::exception&) {
        // An object its file cannot give shows as an empty row.
        return;
    }
    TStringGrid::DrawCellText(painter, rect, text);
}

// --- Dragging an object row ---------------------------------------------------------

bool TLayerTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_form.GridObjetos->viewport())
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress:
        // The grid itself makes the row under the mouse its current row.
        if (mouse->button() == Qt::LeftButton)
            GridObjetosMouseDown(mouse->position().toPoint());
        // False lets the grid handle the press too.
        return false;
    case QEvent::MouseMove:
        // Moves without a press here, or without the left button held, belong to the grid.
        if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // The row held stays the current row however the mouse moves.
        DragMove(mouse->globalPosition().toPoint());
        // Swallowing the move keeps the grid from changing its current row.
        return true;
    case QEvent::MouseButtonRelease:
        m_pressed = false;
        // A release without a drag is an ordinary click and goes to the grid.
        if (!m_dragging)
            return false;
        DragEnd(mouse->globalPosition().toPoint());
        return true;
    default:
        return false;
    }
}

void TLayerTools::GridObjetosMouseDown(const QPoint& at)
{
    m_pressed = true;
    m_dragging = false;
    m_pressAt = at;
}

void TLayerTools::DragMove(const QPoint& globalAt)
{
    QWidget* grid = m_form.GridObjetos->viewport();
    if (!m_dragging) {
        const QPoint moved = grid->mapFromGlobal(globalAt) - m_pressAt;
        // No drag starts until the mouse passes the threshold, and none starts without a current
        // object.
        if ((std::abs(moved.x()) < DragThreshold && std::abs(moved.y()) < DragThreshold) || !CurrentObject())
            return;
        m_dragging = true;
    }
    QWidget* layers = m_form.GridLayers->viewport();
    const bool overLayers = layers->rect().contains(layers->mapFromGlobal(globalAt));
    const bool overBin
        = m_form.ImageLataLixoV->rect().contains(m_form.ImageLataLixoV->mapFromGlobal(globalAt));
    const bool accepted
        = (overLayers && GridLayersDragOver(m_form.GridObjetos, layers->mapFromGlobal(globalAt)))
        || (overBin && ImageLataLixoVDragOver(m_form.GridObjetos));
    // Over the bin, ImageLataLixoVDragOver has already shown the open picture; elsewhere the bin
    // goes back to closed or full.
    if (!overBin)
        ShowBin(false);
    grid->setCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TLayerTools::DragEnd(const QPoint& globalAt)
{
    m_dragging = false;
    m_form.GridObjetos->viewport()->unsetCursor();
    QWidget* layers = m_form.GridLayers->viewport();
    const QPoint atLayers = layers->mapFromGlobal(globalAt);
    QLabel* bin = m_form.ImageLataLixoV;
    // A layer row under the mouse wins; then the bin; a drop anywhere else only resets the bin
    // picture.
    if (layers->rect().contains(atLayers) && GridLayersDragOver(m_form.GridObjetos, atLayers))
        GridLayersDragDrop(m_form.GridObjetos, atLayers);
    else if (bin->rect().contains(bin->mapFromGlobal(globalAt)) && ImageLataLixoVDragOver(m_form.GridObjetos))
        ImageLataLixoVDragDrop(m_form.GridObjetos);
    else
        ShowBin(false);
}

bool TLayerTools::GridLayersDragOver(const QObject* source, const QPoint& at) const
{
    // Only the object grid may be the source, and the point must be on a layer row, since RowAt
    // answers negative elsewhere.
    return source && qobject_cast<const TStringGrid*>(source) && source->objectName() == "GridObjetos"
        && m_form.GridLayers->RowAt(at) >= 0;
}

void TLayerTools::GridLayersDragDrop(const QObject* source, const QPoint& at)
{
    TGlobeLayer* from = CurrentLayer();
    TGlobeObject* object = CurrentObject();
    const int row = m_form.GridLayers->RowAt(at);
    if (!GridLayersDragOver(source, at) || !from || !object)
        return;
    TGlobeLayer& to = Globe().LayerStore()->Layers(row);
    TGlobeObjectSource& target = to.ObjectSource();
    // Within its own source the object keeps its place.
    if (&target != object->ObjectSource()) {
        if (object->Selected())
            Globe().LayerStore()->SelectObject(nullptr);
        MoveObjectToSource(*object, target);
        // The target source takes the name of its layer.
        target.Name = to.Name();
    }
    // Both layers are marked modified, even when the object stayed in its own source.
    from->SetModified(true);
    to.SetModified(true);
    ShowObjects();
    ShowLayerData(*from);
    m_form.GridLayers->Repaint();
    Globe().Redraw();
}

bool TLayerTools::ImageLataLixoVDragOver(const QObject* source)
{
    const bool accepted
        = source && qobject_cast<const TStringGrid*>(source) && source->objectName() == "GridObjetos";
    ShowBin(accepted);
    return accepted;
}

void TLayerTools::ImageLataLixoVDragDrop(const QObject* source)
{
    TGlobeLayer* layer = CurrentLayer();
    TGlobeObject* object = CurrentObject();
    if (!ImageLataLixoVDragOver(source) || !layer || !object) {
        ShowBin(false);
        return;
    }
    // A selected object takes every selected object of its layer with it; an unselected one goes
    // alone.
    const std::vector<TGlobeObject*> objects = ObjectsToThrow(*layer, *object);
    // A slip of the hand must not cost an object.
    if (QMessageBox::question(&m_form, QStringLiteral("Brumex"),
            QStringLiteral("Excluir %1 objetos?").arg(static_cast<int>(objects.size())))
        != QMessageBox::Yes) {
        ShowBin(false);
        return;
    }
    Vars.EditedObject = nullptr;
    m_form.ClearObjectEditor();
    // Every reference to the objects is let go while they are destroyed.
    m_bin.Throw(objects, *layer);
    ShowLayerChange(*layer);
    // From now on the bin shows the full picture until it is empty again.
    m_binFull = true;
    ShowBin(false);
}

std::vector<TGlobeObject*> TLayerTools::ObjectsToThrow(TGlobeLayer& layer, TGlobeObject& dragged)
{
    if (!dragged.Selected())
        return { &dragged };
    std::vector<TGlobeObject*> objects;
    TGlobeObjectSource& source = layer.ObjectSource();
    for (int i = 0; i < source.Count(); ++i)
        if (source.GetObjectState(i).contains(TGlobeObjectState::osSelected))
            objects.push_back(&source.GetObject(i));
    return objects;
}

bool TLayerTools::RestoreFromBin()
{
    if (m_bin.Empty())
        return false;
    // The bin state is updated even when RestoreLast finds no layer to show.
    if (TGlobeLayer* layer = m_bin.RestoreLast(Globe()))
        ShowLayerChange(*layer);
    m_binFull = !m_bin.Empty();
    ShowBin(false);
    return true;
}

void TLayerTools::ShowLayerChange(TGlobeLayer& layer)
{
    layer.SetModified(true);
    ShowObjects();
    ShowLayerData(layer);
    m_form.GridLayers->Repaint();
    Globe().Redraw();
}

void TLayerTools::ShowBin(bool over)
{
    // Over the bin shows the open picture; otherwise the full one while the bin holds objects,
    // else the closed picture kept at construction.
    const QLabel* picture = over ? m_form.ImageLataLixoA : m_binFull ? m_form.ImageLataLixoF : nullptr;
    m_form.ImageLataLixoV->setPixmap(picture ? picture->pixmap() : m_closedBin);
}

// --- Events of the globe --------------------------------------------------------------

void TLayerTools::GloboLayerCreate(TGlobeLayer*)
{
    ShowLayers();
}

void TLayerTools::GloboLayerObjectsChange()
{
    FollowData();
}

void TLayerTools::GloboObjectSelectChange(TGlobeObject* object)
{
    // The selection count follows every change; the grids follow what is
    // selected.
    FollowData();
    // A deselection only refreshes the counts; the grids move only for an object that is selected.
    if (!object || !object->Selected())
        return;
    TGlobeLayer* layer = LayerOfObject(Globe(), *object);
    if (layer) {
        ShowLayers();
        m_form.GridLayers->SetRow(layer->Index());
        m_form.GridLayers->SetCol(1);
        ShowObjects();
        m_form.GridObjetos->SetRow(object->ObjectIndex);
    }
    // A layer whose name contains "WORLD" in any case shows the selection in the object's
    // presenter fill, other layers in yellow; without a layer, world is false and no presenter is
    // looked up.
    const bool world = layer && fromCp1252(layer->Name()).toUpper().contains(QLatin1String("WORLD"));
    Globe().SelectedBrushValue = QBrush(
        world ? ToQColor(PresenterFill(layer->FindPresenter(object->PresenterID()))) : QColor(255, 255, 0));
    ShowWaypointPanel(layer);
    // An object titled "Lapis" is deselected right after it is selected.
    if (object->Title == "Lapis")
        Globe().LayerStore()->SelectObject(nullptr);
}
