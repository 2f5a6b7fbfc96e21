/*
 * Opens charts into layer "Cartas", lists them, and edits the one held in Vars.EditedChart. A
 * chart file is read through ReadChartFile into a TBitmapObject, which is placed and scaled from
 * the file's keys. When the file, or the bitmap it names, is a raster GDAL reads, the chart
 * becomes a TGdalChartObject instead. Either way the object is created into the layer's source,
 * which the list shows. Typed values, nudges and the two-click modes all move or rescale the
 * edited chart through MoveChart or SetGlobeUnitsPerPixel, then redraw it. The two-click modes
 * keep their step in the click dispatcher's cursor: SizeAll waits for the anchor, Cross for the
 * target.
 */
#include "app/ChartTool.h"

#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/ChartFile.h"
#include "app/ClickDispatcher.h"
#include "app/EditMask.h"
#include "app/FormBrumex.h"
#include "app/FormDirSelect.h"
#include "app/Formatting.h"
#include "app/PanelBasicosBMP.h"
#include "app/TypedValues.h"
#include "app/UpDown.h"
#include "app/Vars.h"
#include "formats/GdalRasterChart.h"
#include "geo/BitmapObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "geo/GlobeUnits.h"
#include "platform/Cp1252.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobeUtils.h"
#include "view/LoadFailureText.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Every chart lives in the layer of this name. When it is missing, opening a chart does nothing
// and the list is empty.
constexpr const char* CHART_LAYER = "Cartas";
// Pixels of this colour are drawn transparent on bitmap charts, so the globe shows through a
// chart's white.
constexpr TColor WHITE = 0xFFFFFF;
// A nudge moves the chart by this fraction of a screen inch.
constexpr long double NUDGE_STEPS_PER_INCH = 120;
// The nudges' own position restarts from 0 beyond this.
constexpr int NUDGE_POSITION_LIMIT = 1000;

// Hints shown over the globe while a click mode runs. Each START text goes with the SizeAll step
// and each TARGET text with the Cross step; the last two replace the hint when a stretch point is
// refused.
const QString HINT_MOVE_START
    = QStringLiteral("Indique o ponto no bitmap a reposicionar. Shift+Click = Cancela");
const QString HINT_MOVE_TARGET = QStringLiteral("Clique na nova posição. Shift+Click = Cancela");
const QString HINT_STRETCH_START
    = QStringLiteral("Posicione o cursor no ponto do bitmap a reposicionar. Shift+Click = Cancela");
const QString HINT_STRETCH_TARGET
    = QStringLiteral("Posicione o cursor na nova posição desejada. Shift+Click = Cancela");
const QString HINT_STRETCH_ON_AXIS = QStringLiteral(
    "O ponto não pode estar no meridiano nem no paralelo do ponto de inserção. Shift+Click = Cancela");
const QString HINT_STRETCH_INVERTS
    = QStringLiteral("A nova posição deve ficar do mesmo lado do ponto de inserção. Shift+Click = Cancela");

// Restores the normal cursor however the opening ends.
class TWaitCursor {
public:
    // Lives for one scope on the stack; the destructor restores the cursor, even when the scope is
    // left by an exception.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The file's name without folder, up to its first ".".
QString TitleOfFile(const QString& fileName)
{
    // Example: "/x/Rio.Sul.Carta" gives "Rio". This title is the chart's title, the key used to
    // find an open chart, and the name under which it is saved.
    return QFileInfo(fileName).fileName().section(QLatin1Char('.'), 0, 0);
}

// Off the globe the projection answers 180 degrees of latitude.
bool OnTheGlobe(const TGeoPoint& point)
{
    // The bounds are strict, so a click that yields exactly ±180 degrees is treated as off the
    // globe and ignored by the click modes.
    return point.Lat > -GU_180_DEGREE && point.Lat < GU_180_DEGREE;
}

int32_t ClampedLatitude(int64_t lat)
{
    // Clamped in 64 bits before narrowing, so a nudge past a pole stops at ±90 degrees instead of
    // wrapping round in int32.
    return static_cast<int32_t>(std::clamp<int64_t>(lat, -GU_90_DEGREE, GU_90_DEGREE));
}

// A pixel scale that keeps the chart the right way round and within one
// turn of the globe; 0 when the factor gives none.
int32_t StretchedScale(int32_t scale, long double factor, int32_t pixels, int64_t maxExtent)
{
    // Example: scale 200 and factor 1.5 give 300. A factor of 0.001 gives 0, and a negative factor
    // gives a negative value; both fail the test and return 0. A NaN factor also fails !(>=1) and
    // returns 0. A chart with 0 pixels is measured as 1 pixel, so only the scale is checked.
    const long double stretched = std::nearbyint(scale * factor);
    if (!(stretched >= 1) || stretched * std::max(pixels, 1) > maxExtent)
        return 0;
    return static_cast<int32_t>(stretched);
}

} // namespace

TChartTool::TChartTool(TFormBrumex& form)
    : m_form(form)
{
}

TGlobeLayer* TChartTool::ChartLayer() const
{
    // Null when no layer "Cartas" is open; most callers check this before going on.
    return m_form.Globo->LayerStore()->LayerByName(CHART_LAYER);
}

QString TChartTool::ChartFolder() const
{
    // Charts are opened from, and saved to, this folder. A chart file's bitmap is looked up here
    // too, not beside the chart file.
    return TAppPaths::Resolve(Vars.DirCartasBMP);
}

// --- Opening charts ------------------------------------------------------------------

void TChartTool::AbrirCartaBMPExecute()
{
    // The form's single open dialog is shared, so every setting is set again here. The first
    // filter shows chart files, the second the extensions GDAL reads, and the third both.
    QFileDialog& dialog = *m_form.ODBrumex;
    dialog.setWindowTitle(QStringLiteral("Selecione a Carta (BitMap) desejada"));
    dialog.setDirectory(ChartFolder());
    QStringList rasters;
    for (const std::string& extension : GdalChartExtensions())
        rasters << QStringLiteral("*.") + QString::fromStdString(extension);
    dialog.setNameFilters({ QStringLiteral("Cartas em Formato BitMap (*.Carta)"),
        QStringLiteral("Cartas georreferenciadas (GDAL) (%1)").arg(rasters.join(QLatin1Char(' '))),
        QStringLiteral("Todas as cartas (*.Carta %1)").arg(rasters.join(QLatin1Char(' '))) });
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Clears the file left selected by the dialog's previous use.
    dialog.selectFile(QString());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        MostraCarta(dialog.selectedFiles().constFirst());
    // Runs even when the dialog was cancelled, so the layer order is restored each time.
    KeepChartsUnderImoLayers();
}

// Collects every layer whose upper-cased name contains "IMO". The chart layer's index is then
// lowered one step at a time until no such layer has a smaller index. The pointers are gathered
// before any move, because each SetIndex reorders the store's positions.
void TChartTool::KeepChartsUnderImoLayers()
{
    TGlobeLayerStore& store = *m_form.Globo->LayerStore();
    TGlobeLayer* charts = ChartLayer();
    if (!charts)
        return;
    std::vector<TGlobeLayer*> imoLayers;
    for (int i = 0; i < store.Count(); ++i)
        if (fromCp1252(store.Layers(i).Name()).toUpper().contains(QStringLiteral("IMO")))
            imoLayers.push_back(&store.Layers(i));
    for (TGlobeLayer* layer : imoLayers)
        while (layer->Index() < charts->Index())
            charts->SetIndex(charts->Index() - 1);
}

TBitmapObject* TChartTool::MostraCarta(const QString& fileName)
{
    // Without the chart layer nothing can be opened, and no message is shown.
    TGlobeLayer* layer = ChartLayer();
    if (!layer)
        return nullptr;
    const QString title = TitleOfFile(fileName);
    // Only charts count: a country of the same name is no open chart.
    if (TGlobeObject* open = layer->FindObjectByTitle(toCp1252(title), nullptr))
        return dynamic_cast<TBitmapObject*>(open);
    // The wait cursor covers only reading the file and the image; it is restored before the list
    // is rebuilt.
    TBitmapObject* chart = nullptr;
    {
        const TWaitCursor wait;
        chart = CreateChart(fileName, toCp1252(title));
    }
    if (!chart)
        return nullptr;
    // A bitmap chart whose image failed to load is still listed and redrawn, but the view does not
    // zoom to it.
    GridCartasDrawCell();
    RedrawChart();
    if (chart->TextureData().HasImage() || dynamic_cast<TGdalChartObject*>(chart))
        ZoomToBitmap(*m_form.Globo, *chart);
    return chart;
}

// A TBitmapObject, or a TGdalChartObject, created into the chart layer's source; null after a
// warning if the chart file cannot be read or the raster cannot be opened.
TBitmapObject* TChartTool::CreateChart(const QString& fileName, const std::string& title)
{
    // A raster GDAL reads, chosen itself or named by a chart file, places itself.
    if (IsGdalChartFile(toCp1252(fileName)))
        return CreateGdalChart(fileName, title);
    TChartFile file;
    try {
        // A missing file gets its own message here, before any key is read.
        if (!QFileInfo(fileName).isFile())
            throw EGlobeException(toCp1252(QStringLiteral("o arquivo não existe")));
        file = ReadChartFile(toCp1252(fileName));
    } catch (const std::exception& e) {
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"),
            QStringLiteral("A carta não pôde ser lida:\n") + fileName + QLatin1Char('\n')
                + InPortuguese(e.what()));
        return nullptr;
    }
    // A chart file may name a GDAL raster as its bitmap. The raster is then opened from the chart
    // folder and places itself; Lon, Lat and the scales are ignored.
    if (IsGdalChartFile(file.BitMap))
        return CreateGdalChart(ChartFolder() + QLatin1Char('/') + fromCp1252(file.BitMap), title);
    // The chart is created into the layer's source and listed there. Closing it from the list
    // deletes it.
    auto* chart = new TBitmapObject(&ChartSource());
    chart->Title = title;
    // The file's insertion point (the north-west corner) is stored as the chart's centroid.
    // MoveChart and the editor read it back through GetCentroid.
    chart->SetCentroid(MakeGeoPoint(file.Lon, file.Lat));
    // Axis 1 is longitude (PropX) and axis 2 is latitude (PropY); GlobeUnitsPerXPixel and
    // GlobeUnitsPerYPixel read them back.
    chart->SetGlobeUnitsPerPixel(1, file.PropX);
    chart->SetGlobeUnitsPerPixel(2, file.PropY);
    LoadChartBitmap(*chart, fileName, fromCp1252(file.BitMap));
    chart->SetTransparentColor(WHITE);
    return chart;
}

TGlobeObjectSource& TChartTool::ChartSource()
{
    // Dereferences the layer without a check: callers reach here only after MostraCarta found the
    // layer.
    TGlobeLayer& layer = *ChartLayer();
    TGlobeObjectSource& source = layer.ObjectSource();
    // The source takes the layer's name, so EdNomeBMPExit can find the layer again from a chart's
    // source.
    source.Name = layer.Name();
    return source;
}

TBitmapObject* TChartTool::CreateGdalChart(const QString& rasterFile, const std::string& title)
{
    auto* chart = new TGdalChartObject(&ChartSource());
    try {
        chart->LoadRaster(toCp1252(rasterFile));
    } catch (const std::exception& e) {
        // The half-made chart is deleted, so it does not stay in the source as an empty entry.
        delete chart;
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"), InPortuguese(e.what()));
        return nullptr;
    }
    chart->Title = title;
    return chart;
}

void TChartTool::LoadChartBitmap(TBitmapObject& chart, const QString& chartFile, const QString& bitmap)
{
    const QString path = ChartFolder() + QLatin1Char('/') + bitmap;
    QString problem;
    // Three cases: no name in the file, no such file in the chart folder, or an image that fails
    // to load. Each leaves the chart without an image.
    if (bitmap.isEmpty())
        problem = QStringLiteral("A carta não indica a sua imagem:\n%1\nA seção [Geral] não tem a chave "
                                 "BitMap, ou ela está vazia.")
                      .arg(chartFile);
    else if (!QFileInfo(path).isFile())
        problem = QStringLiteral("A imagem da carta não foi encontrada:\n") + path;
    else {
        try {
            chart.SetBMPFilename(toCp1252(path));
        } catch (const std::exception& e) {
            problem = QStringLiteral("A imagem da carta não pôde ser carregada:\n") + path + QLatin1Char('\n')
                + FailureText(e.what());
        }
    }
    // The chart opens all the same; it draws nothing until it has an image.
    if (!problem.isEmpty())
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"), problem);
}

// --- The chart list ---------------------------------------------------------------------

void TChartTool::GridCartasDrawCell()
{
    // Rebuilt from scratch each time. The row count follows the source, and each row gets a new
    // read-only item; the table deletes the items it replaces.
    QTableWidget& grid = *m_form.GridCartas;
    TGlobeLayer* layer = ChartLayer();
    const int count = layer ? layer->ObjectSource().Count() : 0;
    grid.setRowCount(count);
    for (int row = 0; row < count; ++row) {
        auto* item = new QTableWidgetItem(fromCp1252(layer->ObjectSource().GetObject(row).Title));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid.setItem(row, 0, item);
    }
}

void TChartTool::GridCartasDblClick(int row)
{
    TGlobeLayer* layer = ChartLayer();
    // Rows from a stale click, or from an empty or missing layer, are ignored.
    if (!layer || row < 0 || row >= layer->ObjectSource().Count())
        return;
    // Deleting the object closes the chart; the list and the globe are then refreshed at once.
    delete &layer->ObjectSource().GetObject(row);
    GridCartasDrawCell();
    m_form.Globo->Redraw();
}

void TChartTool::GridCartasClick()
{
    // Clicking the chart list hides the waypoint icon panel of the object editor.
    m_form.PanelEdWaypt->hide();
}

void TChartTool::ObjectFreed(const TGlobeObject& object)
{
    // Letting go of the edited chart first means no editor field or click mode is left holding the
    // freed object.
    if (&object == Vars.EditedChart) {
        Vars.EditedChart = nullptr;
        FillChartEditor();
    }
    // The object is still in its source now; many may go at once.
    if (!m_listRefreshPending) {
        m_listRefreshPending = true;
        // Posted with delay 0, so the rebuild runs after the current event, when the freed objects
        // have left the source. The flag makes many frees in one event cause a single rebuild.
        // Tied to the form, so the call is dropped if the form goes first.
        QTimer::singleShot(0, &m_form, [this] {
            m_listRefreshPending = false;
            GridCartasDrawCell();
        });
    }
}

// --- The chart editor -------------------------------------------------------------------

bool TChartTool::SelectChart(TGlobeObject* object)
{
    // Anything that is not a TBitmapObject, and null, clears the edited chart.
    Vars.EditedChart = dynamic_cast<TBitmapObject*>(object);
    if (Vars.EditedChart) {
        QTabWidget& pages = *m_form.PageControlGPS;
        // While a chart is edited, its tab is enabled and shown, and the object-editor tab is
        // disabled.
        pages.setTabEnabled(pages.indexOf(m_form.TabSheetEdBitMap), true);
        pages.setTabEnabled(pages.indexOf(m_form.TabSheetEdObjetos), false);
        pages.setCurrentWidget(m_form.TabSheetEdBitMap);
    }
    FillChartEditor();
    return Vars.EditedChart != nullptr;
}

void TChartTool::FillChartEditor()
{
    TPanelBasicosBMP& panel = *m_form.PanelBasicosBMP;
    const TCoordPatterns patterns = EditPatterns();
    TBitmapObject* chart = Vars.EditedChart;
    // The insertion point fills the masked coordinate fields, and the scales appear as plain
    // integers of globe units per pixel.
    if (chart) {
        const TGeoPoint insertion = chart->GetCentroid();
        ShowCoordEditText(*panel.EdBtCentrLon, CoordEditText(insertion.Long, patterns.Lon, 3));
        ShowCoordEditText(*panel.EdBtCentrLat, CoordEditText(insertion.Lat, patterns.Lat, 2));
        panel.EdNomeBMP->setText(fromCp1252(chart->Title));
        panel.EdArqBMP->setText(fromCp1252(chart->BMPFilename()));
        panel.EdDistBMPLon->setText(QString::number(chart->GlobeUnitsPerXPixel()));
        panel.EdDistBMPLat->setText(QString::number(chart->GlobeUnitsPerYPixel()));
    } else {
        for (QLineEdit* edit : { panel.EdBtCentrLon, panel.EdBtCentrLat }) {
            // The input mask is dropped before clearing, so the empty fields show no mask
            // placeholders.
            edit->setInputMask(QString());
            edit->clear();
        }
        panel.EdNomeBMP->clear();
        panel.EdArqBMP->clear();
        panel.EdDistBMPLon->setText(QStringLiteral("0"));
        panel.EdDistBMPLat->setText(QStringLiteral("0"));
    }
    // Everything is enabled or disabled by whether there is a chart. ShowGeoreference must come
    // last, because for a GDAL chart it disables most of what this enables.
    for (QLineEdit* edit : panel.ChartFields())
        edit->setEnabled(chart);
    // Without a chart the buttons would act on nothing.
    for (QWidget* button : panel.ChartButtons())
        button->setEnabled(chart);
    ShowGeoreference(dynamic_cast<const TGdalChartObject*>(chart));
}

// A chart read through GDAL lies where its file says: its place and scales
// are shown, not edited.
void TChartTool::ShowGeoreference(const TGdalChartObject* chart)
{
    TPanelBasicosBMP& panel = *m_form.PanelBasicosBMP;
    // The label is shown only for a GDAL chart. It gives the file's coordinate system, the
    // raster's own size, and its size on the geographic grid.
    panel.LabGeorrefBMP->setVisible(chart);
    if (!chart)
        return;
    const TChartGeoreference& place = chart->Georeference();
    panel.LabGeorrefBMP->setText(
        QStringLiteral("Posição dada pelo arquivo:\n%1\n%2 × %3 pixels (%4 × %5 na grade geográfica)")
            .arg(fromCp1252(place.coordinateSystem))
            .arg(place.sourceWidth)
            .arg(place.sourceHeight)
            .arg(place.width)
            .arg(place.height));
    // Only the title stays editable for such a chart; every editor button is disabled.
    for (QLineEdit* edit : panel.ChartFields())
        edit->setEnabled(edit == panel.EdNomeBMP);
    for (QWidget* button : panel.ChartButtons())
        button->setEnabled(false);
}

void TChartTool::RedrawChart()
{
    // Changed marks the edited chart to be drawn again before the globe redraws. With no edited
    // chart only the globe redraws.
    if (TBitmapObject* chart = Vars.EditedChart)
        chart->Changed();
    m_form.Globo->Redraw();
}

void TChartTool::EdNomeBMPExit()
{
    TBitmapObject* chart = Vars.EditedChart;
    if (!chart)
        return;
    const std::string title = toCp1252(m_form.PanelBasicosBMP->EdNomeBMP->text());
    // An unchanged title returns early, so merely leaving the field does not mark the layer as
    // modified.
    if (title == chart->Title)
        return;
    chart->Title = title;
    // The layer is found through the name ChartSource gave the source; marking it modified records
    // the new title.
    if (const auto* source = dynamic_cast<const TGlobeObjectSource*>(chart->ObjectSource()))
        if (TGlobeLayer* layer = m_form.Globo->LayerStore()->LayerByName(source->Name))
            layer->SetModified(true);
    GridCartasDrawCell();
    RedrawChart();
}

void TChartTool::BtArqBMPClick()
{
    TFormDirSelect& dirSelect = *m_form.Windows().FormDirSelect;
    QLineEdit& field = *m_form.PanelBasicosBMP->EdArqBMP;
    dirSelect.DirSelFolder = field.text();
    if (dirSelect.exec() != QDialog::Accepted)
        return;
    // A chosen file wins over the folder, and an empty choice leaves the field as it was. Only the
    // field's text changes here.
    const QString selected = dirSelect.DirSelFile.isEmpty() ? dirSelect.DirSelFolder : dirSelect.DirSelFile;
    if (!selected.isEmpty())
        field.setText(selected);
}

void TChartTool::MoveChart(int64_t longitude, int64_t lat)
{
    TBitmapObject* chart = Vars.EditedChart;
    if (!chart)
        return;
    // Only the latitude is clamped. The int64 parameters let callers add offsets to int32
    // coordinates without overflow before this point.
    chart->SetCentroid(MakeGeoPoint(longitude, ClampedLatitude(lat)));
    // A move of less than a pixel keeps the old rectangle otherwise, and the
    // image would stay where it was.
    chart->State.exclude(TGlobeObjectState::osValidMER);
    RedrawChart();
}

void TChartTool::BtCentrBMPOKClick()
{
    const TPanelBasicosBMP& panel = *m_form.PanelBasicosBMP;
    const TTyped<TGeoPoint> insertion = TypedPoint(QStringLiteral("do ponto de inserção da carta"),
        panel.EdBtCentrLon->text(), panel.EdBtCentrLat->text());
    // A refused entry is shown and the chart stays where it was.
    if (!insertion.Accepted()) {
        ShowRefusal(&m_form, insertion.Refusal);
        return;
    }
    MoveChart(insertion.Value->Long, insertion.Value->Lat);
}

void TChartTool::Nudge(TUpDown& nudge, bool next, bool eastWest)
{
    // The up-down's own position counts every click but is not used for the move. It is reset
    // beyond ±1000 so it never reaches its limits; this happens even when no chart is edited.
    if (std::abs(nudge.Position()) > NUDGE_POSITION_LIMIT)
        nudge.SetPosition(0);
    TBitmapObject* chart = Vars.EditedChart;
    if (!chart)
        return;
    const long double g = m_form.Globo->Projection().GlobeUnitsPerInch();
    // One nudge is 1/120 inch at the current zoom, truncated toward zero. Example: 1,200,000 globe
    // units per inch give a step of 10,000; "next" moves east or north, otherwise west or south.
    const auto step = static_cast<int64_t>(std::trunc(g / NUDGE_STEPS_PER_INCH * (next ? 1 : -1)));
    const TGeoPoint insertion = chart->GetCentroid();
    MoveChart(insertion.Long + (eastWest ? step : 0), insertion.Lat + (eastWest ? 0 : step));
}

void TChartTool::CarCentrDirEsqClick(bool next)
{
    Nudge(*m_form.PanelBasicosBMP->CarCentrDirEsq, next, true);
}

void TChartTool::CarCentrSobDesClick(bool next)
{
    Nudge(*m_form.PanelBasicosBMP->CarCentrSobDes, next, false);
}

void TChartTool::BtDistBMPOKClick()
{
    TBitmapObject* chart = Vars.EditedChart;
    if (!chart)
        return;
    const TPanelBasicosBMP& panel = *m_form.PanelBasicosBMP;
    int32_t scales[2] = {};
    int axis = 0;
    // Both fields are checked before either scale is set. A bad latitude entry therefore also
    // leaves the longitude scale unchanged. Example: "0", "-5" and "abc" are each refused.
    for (const QLineEdit* edit : { panel.EdDistBMPLon, panel.EdDistBMPLat }) {
        bool ok = false;
        scales[axis++] = edit->text().trimmed().toInt(&ok);
        if (!ok || scales[axis - 1] <= 0) {
            QMessageBox::warning(&m_form, QStringLiteral("Erro!"),
                QLatin1Char('"') + edit->text()
                    + QStringLiteral("\" não é uma proporção válida: use um número inteiro maior que zero."));
            return;
        }
    }
    chart->SetGlobeUnitsPerPixel(1, scales[0]);
    chart->SetGlobeUnitsPerPixel(2, scales[1]);
    RedrawChart();
}

void TChartTool::BtSalvaBMPClick()
{
    TBitmapObject* chart = Vars.EditedChart;
    if (!chart)
        return;
    const QString title = fromCp1252(chart->Title);
    // The title becomes the file name inside the chart folder. An empty title, a path separator,
    // or ".." would put the file somewhere else, so they are refused.
    if (title.isEmpty() || title.contains(QLatin1Char('/')) || title.contains(QLatin1Char('\\'))
        || title == "..") {
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"),
            QStringLiteral("O título \"") + title + QStringLiteral("\" não serve de nome de arquivo."));
        return;
    }
    const QString folder = ChartFolder();
    const QString file = folder + QLatin1Char('/') + title + QStringLiteral(".Carta");
    // The question appears only when the file exists. No and Cancel both abort the save.
    if (QFileInfo::exists(file)
        && QMessageBox::question(&m_form, QStringLiteral("Arquivo já existente"),
               QStringLiteral("Deseja substituir o arquivo existente?"),
               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
            != QMessageBox::Yes)
        return;
    const TGeoPoint insertion = chart->GetCentroid();
    // Only the bitmap's file name is stored, without its folder, because the bitmap is looked up
    // in the chart folder when the chart is opened. An empty name keeps the name already in the
    // file.
    const TChartFile data { toCp1252(QFileInfo(fromCp1252(chart->BMPFilename())).fileName()), insertion.Long,
        insertion.Lat, chart->GlobeUnitsPerXPixel(), chart->GlobeUnitsPerYPixel() };
    try {
        // The chart folder is created when missing. A write failure is reported and the chart
        // stays as it is in memory.
        QDir().mkpath(folder);
        WriteChartFile(toCp1252(file), data);
    } catch (const std::exception& e) {
        QMessageBox::warning(&m_form, QStringLiteral("Erro!"), FailureText(e.what()));
    }
}

// --- Two clicks on the globe -----------------------------------------------------------

TClickDispatcher& TChartTool::Dispatcher() const
{
    return *m_form.ClickDispatcher;
}

void TChartTool::StartClickMode(bool& mode, const QString& hint)
{
    // Without an edited chart the button does nothing.
    if (!Vars.EditedChart)
        return;
    // Any other click mode ends first, so only one mode is ever active. The SizeAll cursor marks
    // the first step, and the globe's own mouse selection is turned off so clicks reach the mode.
    Vars.ClearClickModes();
    Dispatcher().SetCursor(Qt::SizeAllCursor);
    m_form.Globo->MouseSelectButton = TGlobeMouseButton::mzbNone;
    mode = true;
    // Shown, so that the user learns what the clicks will do.
    Dispatcher().ShowHint(hint);
}

void TChartTool::BtInserBMPClick()
{
    StartClickMode(Vars.ChartMoveMode, HINT_MOVE_START);
}

void TChartTool::BtDistBMPClick()
{
    StartClickMode(Vars.ChartStretchMode, HINT_STRETCH_START);
}

bool TChartTool::ClickApplies(bool& mode, const TGeoPoint& mouse)
{
    // The chart may have been closed since the mode began: the mode ends.
    if (!Vars.EditedChart) {
        Dispatcher().EndMode(mode);
        Dispatcher().ClearHint();
        return false;
    }
    // A click off the globe is ignored, and the mode stays on the same step.
    return OnTheGlobe(mouse);
}

void TChartTool::ChartMoveClick()
{
    TBitmapObject* chart = Vars.EditedChart;
    const TGeoPoint mouse = Vars.MousePosition;
    if (!ClickApplies(Vars.ChartMoveMode, mouse))
        return;
    // The cursor shape is the mode's step. Example of the second click: with insertion (100, 200),
    // anchor (10, 20) and click (15, 18), the chart moves to (105, 198).
    const Qt::CursorShape step = Dispatcher().Cursor();
    if (step == Qt::SizeAllCursor) {
        Vars.ClickAnchor = mouse;
        Dispatcher().SetCursor(Qt::CrossCursor);
        Dispatcher().ShowHint(HINT_MOVE_TARGET);
    } else if (step == Qt::CrossCursor) {
        const TGeoPoint insertion = chart->GetCentroid();
        MoveChart(int64_t { insertion.Long } + (int64_t { mouse.Long } - Vars.ClickAnchor.Long),
            int64_t { insertion.Lat } + (int64_t { mouse.Lat } - Vars.ClickAnchor.Lat));
        // Lets the redraw show before the mode ends and the editor is refilled.
        QCoreApplication::processEvents();
        Dispatcher().EndMode(Vars.ChartMoveMode);
        FillChartEditor();
        Dispatcher().ClearHint();
    }
}

bool TChartTool::StretchAnchorUsable(const TGeoPoint& anchor)
{
    const TGeoPoint insertion = Vars.EditedChart->GetCentroid();
    // The stretch divides by the anchor's offset from the insertion point on each axis. An anchor
    // on the insertion point's meridian or parallel would divide by zero, so it is refused and the
    // mode stays on the first step.
    if (anchor.Long != insertion.Long && anchor.Lat != insertion.Lat)
        return true;
    Dispatcher().ShowHint(HINT_STRETCH_ON_AXIS);
    return false;
}

bool TChartTool::Stretch(const TGeoPoint& mouse)
{
    TBitmapObject& chart = *Vars.EditedChart;
    const TGeoPoint c = chart.GetCentroid();
    const TGeoPoint& a = Vars.ClickAnchor;
    // Each factor is the target's offset from the insertion point over the anchor's offset.
    // Example: insertion longitude 0, anchor -1000 and target -1500 give kx = 1.5, so a scale of
    // 200 becomes 300. A target across the insertion point gives a negative factor.
    const long double kx
        = static_cast<long double>(int64_t { c.Long } - mouse.Long) / (int64_t { c.Long } - a.Long);
    const long double ky
        = static_cast<long double>(int64_t { c.Lat } - mouse.Lat) / (int64_t { c.Lat } - a.Lat);
    TTextureData& texture = chart.TextureData();
    // The width may span at most 360 degrees of longitude and the height at most 180 of latitude.
    // Beyond that, or for a factor that yields no scale, StretchedScale gives 0.
    const int32_t x
        = StretchedScale(chart.GlobeUnitsPerXPixel(), kx, texture.RowWidth(), 2 * int64_t { GU_180_DEGREE });
    const int32_t y = StretchedScale(chart.GlobeUnitsPerYPixel(), ky, texture.ImageHeight(), GU_180_DEGREE);
    // A refused stretch keeps the Cross step, so another click can try again with the same anchor.
    if (x == 0 || y == 0) {
        Dispatcher().ShowHint(HINT_STRETCH_INVERTS);
        return false;
    }
    chart.SetGlobeUnitsPerPixel(1, x);
    chart.SetGlobeUnitsPerPixel(2, y);
    RedrawChart();
    QCoreApplication::processEvents();
    return true;
}

void TChartTool::ChartStretchClick()
{
    const TGeoPoint mouse = Vars.MousePosition;
    if (!ClickApplies(Vars.ChartStretchMode, mouse))
        return;
    const Qt::CursorShape step = Dispatcher().Cursor();
    if (step == Qt::SizeAllCursor) {
        // A refused anchor leaves the SizeAll step, so the next click is taken as the anchor
        // again.
        if (!StretchAnchorUsable(mouse))
            return;
        Vars.ClickAnchor = mouse;
        Dispatcher().SetCursor(Qt::CrossCursor);
        Dispatcher().ShowHint(HINT_STRETCH_TARGET);
    } else if (step == Qt::CrossCursor && Stretch(mouse)) {
        Dispatcher().EndMode(Vars.ChartStretchMode);
        Dispatcher().ClearHint();
        FillChartEditor();
    }
}
