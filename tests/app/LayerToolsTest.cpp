// The "Layers" tab driven as a user drives it: the layer and object grids,
// the commands of the layer pop-up menu, dragging object rows onto layers and
// onto the waste bin, and the grids following a selection on the globe.
#include "AppFixture.h"
#include "common/TestPictures.h"

#include "app/AppPaths.h"
#include "app/GlobeSetup.h"
#include "app/LayerSave.h"
#include "app/LayerTools.h"
#include "app/StringGrid.h"
#include "app/TitleColumnDialog.h"
#include "app/Vars.h"
#include "formats/GlobeLYRReader.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeProjection.h"
#include "platform/Cp1252.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTest>

namespace {

// Fixture that drives the real main window. It replaces the beep, the file dialog and the title
// column choice with hooks, so commands run without blocking. Each file dialog is recorded in
// `dialogs` as "title|filters|folder|preselected file", and `nextFile` is the answer that dialog
// returns.
class LayerToolsTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        RegisterFileReaders();
        form = &CreateWindows();
        // After the first activation the layer grid lists the five special layers that the tests
        // count on.
        form->FormActivate();
        tools().Beep = [this] { ++beeps; };
        // The dialog is set up by the command; the user's choice comes from here.
        tools().RunFileDialog = [this](QFileDialog& dialog) {
            dialogs << dialog.windowTitle() + "|" + dialog.nameFilters().join(";") + "|"
                    + QDir(dialog.directory()).absolutePath() + "|" + dialog.selectedFiles().value(0);
            // std::exchange hands over the chosen file and empties it, so each ChooseFile answers
            // one dialog only. A dialog that runs without a ChooseFile gets an empty string, which
            // the commands take as cancel.
            return std::exchange(nextFile, QString());
        };
        // The title column the dialog offers is taken as it stands.
        tools().ChooseTitleColumn
            = [](const QString&, const TTitleColumns& columns) { return PreselectedTitleColumn(columns); };
        folder = DataHome() + "/mapas";
        QDir().mkpath(folder);
        form->show();
        // The tests send real mouse events and paint the widgets, so the window must be exposed
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }
    TLayerTools& tools() { return form->LayerTools(); }
    TGlobe4& Globe() { return *form->Globo; }
    TGlobeLayerStore& Store() { return *Globe().LayerStore(); }
    // The names are listed in store order, index 0 first; the special layers sit above the opened
    // ones.
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < Store().Count(); ++i)
            names << fromCp1252(Store().Layers(i).Name());
        return names;
    }
    TGlobeLayer& Open(const QString& file)
    {
        ChooseFile(file);
        form->AbrirLayer->trigger();
        TGlobeLayer* layer = Store().LayerByName(toCp1252(QFileInfo(file).fileName()));
        // The file is streamed into the failure message, so it names the file that did not open.
        EXPECT_NE(layer, nullptr) << file.toStdString();
        return *layer;
    }
    void ChooseLayer(const TGlobeLayer& layer)
    {
        // The click lands in column 1 of the layer's row, the name column, which selects the layer
        // as a user does.
        QTest::mouseClick(form->GridLayers->viewport(), Qt::LeftButton, {}, LayerRowPoint(layer));
    }
    // Drags object row `row` of the current layer to a point of another widget.
    void DragObjectRow(int row, QWidget* target, QPoint at)
    {
        QWidget* grid = form->GridObjetos->viewport();
        form->GridObjetos->scrollTo(form->GridObjetos->model()->index(row, 0));
        const QPoint start = form->GridObjetos->CellRect(0, row).center();
        QTest::mousePress(grid, Qt::LeftButton, {}, start);
        QTest::mouseMove(grid, start + QPoint(2, 2));
        QTest::mouseMove(grid, start + QPoint(12, 0));
        const QPoint end = grid->mapFromGlobal(target->mapToGlobal(at));
        QTest::mouseMove(grid, end);
        QTest::mouseRelease(grid, Qt::LeftButton, {}, end);
    }
    QPoint LayerRowPoint(const TGlobeLayer& layer)
    {
        // The row is scrolled into view first, so the centre of the name cell is a point inside
        // the viewport.
        form->GridLayers->scrollTo(form->GridLayers->model()->index(layer.Index(), 1));
        return form->GridLayers->CellRect(1, layer.Index()).center();
    }
    QImage GridPicture(TStringGrid* grid)
    {
        // repaint() paints at once, so the grabbed image already shows the current state of the
        // layers.
        grid->viewport()->repaint();
        return grid->viewport()->grab().toImage();
    }
    // The colours of the pixels of a cell.
    static QSet<QRgb> Colours(const QImage& image, const QRect& cell)
    {
        QSet<QRgb> colours;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                colours.insert(image.pixel(x, y) & 0xFFFFFF);
        return colours;
    }
    static std::vector<std::string> Titles(TGlobeLayer& layer)
    {
        std::vector<std::string> titles;
        for (int i = 0; i < layer.ObjectSource().Count(); ++i)
            titles.push_back(layer.ObjectSource().GetObject(i).Title);
        return titles;
    }
    bool BinShows(const QLabel* picture) const
    {
        // Whichever picture the visible bin label holds is compared with the picture of a hidden
        // reference label: empty (V), open (A) or full (F).
        return form->ImageLataLixoV->pixmap().toImage() == picture->pixmap().toImage();
    }

    void ChooseFile(const QString& file) { nextFile = file; }
    static QByteArray ReadAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static int ObjectCount(const QString& file)
    {
        // A scratch globe reads the file without touching the window's store. The result is -1
        // when the file cannot be opened.
        TGlobe4 scratch;
        const int index = OpenLayerFile(scratch, toCp1252(file));
        return index < 0 ? -1 : scratch.LayerStore()->Layers(index).ObjectSource().Count();
    }

    TFormBrumex* form = nullptr;
    QString folder;
    int beeps = 0;
    // The answer for the next file dialog; empty means cancel.
    QString nextFile;
    // Each file dialog the commands ran, in the order they ran.
    QStringList dialogs;
};

TEST_F(LayerToolsTest, TabAndMenuAsDesigned)
{
    EXPECT_EQ(form->GridLayers->columnCount(), 2);
    // Column 0 of the layer grid holds the colour swatch and column 1 holds the name.
    EXPECT_EQ(form->GridLayers->columnWidth(0), 22);
    EXPECT_EQ(form->GridLayers->columnWidth(1), 170);
    EXPECT_EQ(form->GridObjetos->columnWidth(0), 100);
    EXPECT_EQ(form->GridObjetos->columnWidth(1), 100);
    EXPECT_EQ(form->CbTitVis->text(), "Títulos visíveis");
    EXPECT_TRUE(form->ImageLataLixoA->isHidden());
    EXPECT_TRUE(form->ImageLataLixoF->isHidden());
    EXPECT_TRUE(BinShows(form->ImageLataLixoV));
    EXPECT_FALSE(form->ImageLataLixoV->pixmap().toImage() == form->ImageLataLixoA->pixmap().toImage());
    EXPECT_FALSE(form->ImageLataLixoF->pixmap().toImage() == form->ImageLataLixoA->pixmap().toImage());

    QStringList items;
    for (const QAction* action : form->PopupLayers->actions())
        items << action->text();
    EXPECT_EQ(items,
        QStringList({ "Abrir", "Novo", "Salvar", "Fechar", "Visível", "Zoom", "Presenters", "Mover" }));
    // The first action is checked to be the same object as AbrirLayer, so the Ctrl+L shortcut and
    // the menu open files the same way.
    EXPECT_EQ(form->PopupLayers->actions().constFirst(), form->AbrirLayer);
    QStringList novo;
    for (const QAction* action : form->Novo1->actions())
        novo << action->text();
    EXPECT_EQ(novo, QStringList({ "Novo Layer", "Novo Objeto", "Novo Polígono" }));
    EXPECT_EQ(form->ParaFrente1->text(), "Para Frente");
    EXPECT_EQ(form->ParaTrs1->text(), "Para Trás");
    EXPECT_EQ(form->AbrirLayer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));

    // After the first activation the grid lists the five special layers.
    EXPECT_EQ(form->GridLayers->RowCount(), 5);
}

TEST_F(LayerToolsTest, OpenedLayerGoesBelowTheSpecialLayersAndIsZoomedTo)
{
    // The opened layer takes index 0, below the five special layers, and the view zooms to it.
    const QString rios = WriteSquaresLayer(folder + "/Rios.Lyr", 3);
    const long double scaleBefore = Globe().Projection().ScaleFactor();
    TGlobeLayer& layer = Open(rios);
    EXPECT_EQ(Names(), QStringList({ "Rios.Lyr", "Cartas", "Trilha", "Temp", "LayLapis", "LayWaypt" }));
    EXPECT_EQ(form->GridLayers->RowCount(), 6);
    EXPECT_NE(Globe().Projection().ScaleFactor(), scaleBefore);
    EXPECT_EQ(layer.ObjectSource().Count(), 3);

    // On top of an ordinary layer it stays on top.
    Store().LayerByName("LayWaypt")->SetIndex(0);
    for (const char* name : { "Cartas", "Trilha", "Temp", "LayLapis" })
        Store().LayerByName(name)->SetIndex(0);
    const QString lagos = WriteSquaresLayer(folder + "/Lagos.lyr", 1);
    Open(lagos);
    EXPECT_EQ(Names().constLast(), "Lagos.lyr");

    // A file of the same name from another folder is not opened again.
    QDir().mkpath(folder + "/outra");
    WriteSquaresLayer(folder + "/outra/Rios.Lyr", 5);
    const int count = Store().Count();
    // Only the file name is compared, so the Rios.Lyr in "outra" is skipped without a message. The
    // open layer keeps its 3 objects.
    ChooseFile(folder + "/outra/Rios.Lyr");
    form->AbrirLayer->trigger();
    EXPECT_EQ(Store().Count(), count);
    EXPECT_EQ(Store().LayerByName("Rios.Lyr")->ObjectSource().Count(), 3);
    EXPECT_TRUE(Asked().isEmpty());
}

TEST_F(LayerToolsTest, OpenDialogOffersLayersShapefilesAndMifFiles)
{
    // DirLayers is the folder the dialog starts in. With no file chosen the dialog is cancelled
    // and the store keeps its five layers.
    Vars.DirLayers = folder;
    form->AbrirLayer->trigger();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0],
        "Selecione o layer desejado|Layers (*.Lyr);Shapefiles (*.shp);MapInfo (*.mif);"
        "Outros formatos (GDAL) (*.gpkg *.geojson *.json *.geojsonl *.kml *.kmz *.gpx *.fgb *.gml *.csv "
        "*.osm "
        "*.pbf *.sqlite *.tab *.dxf *.gmt *.ods *.xlsx);"
        "Todos os mapas (*.Lyr *.shp *.mif *.gpkg *.geojson *.json *.geojsonl *.kml *.kmz *.gpx *.fgb *.gml "
        "*.csv *.osm *.pbf *.sqlite *.tab *.dxf *.gmt *.ods *.xlsx)|"
            + QDir(folder).absolutePath() + "|");
    EXPECT_EQ(Store().Count(), 5);

    for (const char* suffix : { ".shp", ".shx", ".dbf" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/ne_110m_countries") + suffix,
            folder + "/paises" + suffix));
    EXPECT_GT(Open(folder + "/paises.shp").ObjectSource().Count(), 100);
}

TEST_F(LayerToolsTest, AFileOfSeveralLayersAsksWhichOneToOpen)
{
    const QString file = folder + "/mapa.gpkg";
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/gdal/mapa.gpkg"), file));
    QStringList offered;
    QString answer;
    // The hook returns `answer`, and an empty answer cancels the opening. A layer picked from a
    // file is named "file:layer".
    tools().ChooseFileLayer = [&](const QString& asked, const QStringList& layers) {
        offered << asked + "|" + layers.join(",");
        return answer;
    };
    ChooseFile(file);
    form->AbrirLayer->trigger();
    EXPECT_EQ(offered, QStringList { file + "|feicoes,pontos" });
    EXPECT_EQ(Store().Count(), 5) << "cancelled";

    answer = "pontos";
    ChooseFile(file);
    form->AbrirLayer->trigger();
    TGlobeLayer* layer = Store().LayerByName("mapa.gpkg:pontos");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->ObjectSource().Count(), 1);
    EXPECT_EQ(fromCp1252(layer->ObjectSource().GetObject(0).Title), "Rio de Janeiro");

    // The other layer of the file opens beside it; the same one only once.
    answer = "feicoes";
    ChooseFile(file);
    form->AbrirLayer->trigger();
    // The second opening of "feicoes" adds nothing, so the filter lists each layer of the file
    // once, in the order they were opened.
    ChooseFile(file);
    form->AbrirLayer->trigger();
    EXPECT_EQ(Names().filter("mapa.gpkg"), (QStringList { "mapa.gpkg:pontos", "mapa.gpkg:feicoes" }));
    TGlobeLayer& features = *Store().LayerByName("mapa.gpkg:feicoes");
    EXPECT_EQ(features.ObjectSource().Count(), 5);
    // With its titles shown, for a look.
    ChooseLayer(features);
    EXPECT_TRUE(form->CbTitVis->isChecked());
    QApplication::processEvents();
    SaveTestPicture(*form->Globo->viewport(), "geopackage-titles");

    // A damaged file is named with GDAL's reason, before any question.
    QFile damaged(folder + "/quebrado.gpkg");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The first 20000 bytes of a valid GeoPackage make a file that GDAL reports as damaged before
    // any layer question.
    damaged.write(ReadAll(file).left(20000));
    damaged.close();
    offered.clear();
    ChooseFile(damaged.fileName());
    // The answer is registered before the trigger because the message box is modal and runs inside
    // it.
    Answer(QMessageBox::Ok);
    form->AbrirLayer->trigger();
    EXPECT_TRUE(offered.isEmpty());
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(
        Asked()[0].startsWith("Erro!|Não foi possível abrir " + damaged.fileName() + ": arquivo danificado"))
        << Asked()[0].toStdString();
}

TEST_F(LayerToolsTest, UnreadableFileLeavesNoLayerAndSaysWhy)
{
    QFile broken(folder + "/quebrado.lyr");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a layer file at all");
    broken.close();
    ChooseFile(broken.fileName());
    // The error message box needs its answer ready before the command runs.
    Answer(QMessageBox::Ok);
    form->AbrirLayer->trigger();
    EXPECT_EQ(Store().Count(), 5);
    EXPECT_EQ(form->GridLayers->RowCount(), 5);
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].startsWith("Erro!|Não foi possível abrir")) << Asked()[0].toStdString();
}

TEST_F(LayerToolsTest, NewLayerGetsTheLayerExtensionAndIsWrittenAtOnce)
{
    // ".Lyr" is added unless the typed name already ends in it, in any case. "mapa2.LYR" is kept
    // as typed, while "estradas.v2" becomes "estradas.v2.Lyr".
    const struct {
        QString typed;
        QString file;
    } cases[] = {
        { "Mapa", "Mapa.Lyr" },
        { "mapa2.LYR", "mapa2.LYR" },
        { "estradas.v2", "estradas.v2.Lyr" },
    };
    for (const auto& c : cases) {
        ChooseFile(folder + "/" + c.typed);
        form->NovoLayer1->trigger();
        TGlobeLayer* layer = Store().LayerByName(toCp1252(c.file));
        ASSERT_NE(layer, nullptr) << c.file.toStdString();
        EXPECT_EQ(fromCp1252(layer->Name()), c.file);
        EXPECT_TRUE(QFile::exists(folder + "/" + c.file)) << c.file.toStdString();
        // A new layer is written at once and attached to a LYR reader, so it is not marked
        // modified.
        EXPECT_NE(dynamic_cast<TGlobeLYRReader*>(layer->AttachedSource()), nullptr);
        EXPECT_EQ(layer->ObjectSource().Name, layer->Name());
        EXPECT_FALSE(layer->Modified());
        // Just below the special layers, and chosen in the grid.
        EXPECT_EQ(layer->Index(), Store().Count() - 6);
        EXPECT_EQ(form->GridLayers->Row(), layer->Index());
        EXPECT_EQ(form->GridLayers->Col(), 1);
        EXPECT_EQ(form->LabQtObj->text(), "0 Objetos");
    }
    // The first dialog suggests "NovoLayer.Lyr" and offers only the layer filter.
    EXPECT_TRUE(dialogs.constFirst().startsWith("Nome do Layer|Layers (*.Lyr)|")) << dialogs[0].toStdString();
    EXPECT_TRUE(dialogs.constFirst().endsWith("/NovoLayer.Lyr")) << dialogs[0].toStdString();
    // Cancel creates nothing.
    const int count = Store().Count();
    // An empty answer cancels the dialog, so no layer is made.
    ChooseFile({});
    form->NovoLayer1->trigger();
    EXPECT_EQ(Store().Count(), count);
}

TEST_F(LayerToolsTest, NewLayerNeverOverwritesAFileTheUserWasNotAskedAbout)
{
    WriteSquaresLayer(folder + "/Mapa.Lyr", 4);
    ChooseFile(folder + "/Mapa");
    // Answering "No" to the overwrite question must leave the existing file untouched. The scratch
    // globe reads it back and still finds its 4 objects.
    Answer(QMessageBox::No);
    form->NovoLayer1->trigger();
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_TRUE(Asked()[0].startsWith("Arquivo já existente|")) << Asked()[0].toStdString();
    EXPECT_EQ(Store().Count(), 5);
    TGlobe4 scratch;
    EXPECT_EQ(scratch.LayerStore()
                  ->Layers(OpenLayerFile(scratch, toCp1252(folder + "/Mapa.Lyr")))
                  .ObjectSource()
                  .Count(),
        4);
}

TEST_F(LayerToolsTest, ShowingOrHidingKeepsTheModifiedMark)
{
    TGlobeLayer& layer = Open(WriteSquaresLayer(folder + "/rios.lyr", 2));
    ChooseLayer(layer);
    // The loop runs with the mark both set and cleared, so toggling visibility is shown to keep
    // either value.
    for (const bool modified : { true, false }) {
        layer.SetModified(modified);
        const bool visible = layer.Visible();
        // The signal is emitted directly so that the menu updates its check mark without being
        // shown.
        form->PopupLayers->aboutToShow();
        EXPECT_EQ(form->Visvel1->isChecked(), visible);
        form->Visvel1->trigger();
        EXPECT_EQ(layer.Visible(), !visible);
        EXPECT_EQ(layer.Modified(), modified);
        EXPECT_EQ(form->Visvel1->isChecked(), layer.Visible());
    }
    // A double click on the grid does the same.
    const bool visible = layer.Visible();
    QTest::mouseDClick(form->GridLayers->viewport(), Qt::LeftButton, {}, LayerRowPoint(layer));
    EXPECT_EQ(layer.Visible(), !visible);
}

TEST_F(LayerToolsTest, GridPaintsSwatchesSpecialModifiedAndPlainNames)
{
    TGlobeLayer& plain = Open(WriteSquaresLayer(folder + "/rios.lyr", 1));
    TGlobeLayer& changed = Open(WriteSquaresLayer(folder + "/lagos.lyr", 1));
    plain.SetVisible(false);
    plain.SetModified(false);
    changed.SetModified(true);
    const QImage picture = GridPicture(form->GridLayers);
    SaveTestPicture(picture, "layers-grid");
    const auto swatch = [&](const TGlobeLayer& layer) {
        // The cell is shrunk by 2 pixels on each side, so grid lines and the border stay out of
        // the swatch's colours.
        return Colours(picture, form->GridLayers->CellRect(0, layer.Index()).adjusted(2, 2, -2, -2));
    };
    // The hidden, unmodified layer is painted grey, and the visible, modified one is painted
    // yellow.
    EXPECT_EQ(swatch(plain), QSet<QRgb>({ qRgb(128, 128, 128) & 0xFFFFFF }));
    EXPECT_EQ(swatch(changed), QSet<QRgb>({ qRgb(255, 255, 0) & 0xFFFFFF }));
    const auto text = [&](const TGlobeLayer& layer) {
        return Colours(picture, form->GridLayers->CellRect(1, layer.Index()));
    };
    // Name colours: red for a modified layer, green for a special one such as Cartas, black (0)
    // for a plain one.
    EXPECT_TRUE(text(changed).contains(qRgb(255, 0, 0) & 0xFFFFFF));
    EXPECT_TRUE(text(*Store().LayerByName("Cartas")).contains(qRgb(0, 128, 0) & 0xFFFFFF));
    EXPECT_FALSE(text(*Store().LayerByName("Cartas")).contains(qRgb(255, 0, 0) & 0xFFFFFF));
    EXPECT_TRUE(text(plain).contains(0));
    EXPECT_FALSE(text(plain).contains(qRgb(255, 0, 0) & 0xFFFFFF));
}

TEST_F(LayerToolsTest, ChoosingALayerShowsItsDataObjectsAndWaypointPanel)
{
    TGlobeLayer& layer = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    // One object is selected and titles are turned off, so the labels and the check box can be
    // seen following the layer that is chosen.
    layer.ObjectSource().GetObject(1).SetSelected(true);
    layer.SetShowTitles(false);
    ChooseLayer(layer);
    EXPECT_EQ(form->LabQtObj->text(), "3 Objetos");
    EXPECT_EQ(form->LabSelec->text(), "1 Selecionados");
    EXPECT_FALSE(form->CbTitVis->isChecked());
    EXPECT_EQ(form->GridObjetos->RowCount(), 3);
    EXPECT_TRUE(form->PanelEdWaypt->isHidden());
    QTest::mouseClick(form->CbTitVis, Qt::LeftButton);
    EXPECT_TRUE(layer.ShowTitles());

    // The waypoint layer shows the icon panel, and its titles are on.
    ChooseLayer(*Store().LayerByName("LayWaypt"));
    EXPECT_FALSE(form->PanelEdWaypt->isHidden());
    EXPECT_TRUE(form->CbTitVis->isChecked());
    EXPECT_EQ(form->GridObjetos->RowCount(), 0);

    // Object rows: the title and the presenter's name, "-X-" without one.
    ChooseLayer(layer);
    auto presenter = std::make_unique<TPolygonPresenter>(&Globe(), 0);
    presenter->Name = "Azul";
    const int32_t id = layer.ObjectSource().Presenters().Add(std::move(presenter));
    layer.ObjectSource().GetObject(0).SetPresenterID(id);
    // ID 77 was never added to the presenters, so it is shown like an object with no presenter, as
    // "-X-".
    layer.ObjectSource().GetObject(2).SetPresenterID(77);
    SaveTestPicture(GridPicture(form->GridObjetos), "objects-grid");
    // What the handler paints is the text the grid's rule places.
    const auto painted = [&](int col, int row) {
        QImage cell(100, 16, QImage::Format_RGB32);
        cell.fill(Qt::white);
        QPainter p(&cell);
        tools().GridObjetosDrawCell(p, col, row, cell.rect());
        return cell;
    };
    const auto drawn = [](const QString& text) {
        QImage cell(100, 16, QImage::Format_RGB32);
        cell.fill(Qt::white);
        QPainter p(&cell);
        TStringGrid::DrawCellText(p, cell.rect(), text);
        return cell;
    };
    EXPECT_EQ(painted(0, 1), drawn("Q1"));
    EXPECT_EQ(painted(1, 0), drawn("Azul"));
    EXPECT_EQ(painted(1, 1), drawn("-X-"));
    EXPECT_EQ(painted(1, 2), drawn("-X-"));
    EXPECT_NE(painted(1, 0), drawn("-X-"));
}

TEST_F(LayerToolsTest, SaveWritesTheFileAtOnceKeepsTheOldOneAndClearsTheMark)
{
    const QString file = WriteSquaresLayer(folder + "/rios.lyr", 2);
    const QByteArray before = ReadAll(file);
    TGlobeLayer& layer = Open(file);
    // The new object joins the source, which takes the layer from 2 objects to 3.
    new TGeoDataObject(&layer.ObjectSource());
    layer.SetModified(true);
    ChooseLayer(layer);
    // The count taken before proves that Save writes to the layer's own file without asking for a
    // name.
    const auto opened = dialogs.size();
    form->Salvar1->trigger();
    EXPECT_FALSE(layer.Modified());
    EXPECT_EQ(ObjectCount(file), 3);
    // The backup file holds the bytes from before the save.
    EXPECT_EQ(ReadAll(BackupFileName(file)), before);
    // The layer reads the new file: its objects are the saved ones.
    EXPECT_EQ(layer.ObjectSource().Count(), 3);
    EXPECT_EQ(form->LabQtObj->text(), "3 Objetos");
    EXPECT_EQ(dialogs.size(), opened);

    // A layer of the program's has no file of its own: it says so and keeps its mark.
    TGlobeLayer& temp = *Store().LayerByName("Temp");
    temp.SetModified(true);
    ChooseLayer(temp);
    Answer(QMessageBox::Ok);
    form->Salvar1->trigger();
    EXPECT_TRUE(temp.Modified());
    ASSERT_EQ(Asked().size(), 1);
    EXPECT_EQ(Asked()[0], "Erro!|O layer Temp não tem arquivo de origem");
}

TEST_F(LayerToolsTest, CloseAsksAboutAModifiedLayer)
{
    // Cancel leaves the layer open. No closes it without saving. Yes saves it, which makes a
    // backup, and then closes it.
    const struct {
        QMessageBox::StandardButton answer;
        bool closed;
        bool saved;
    } cases[] = {
        { QMessageBox::Cancel, false, false },
        { QMessageBox::No, true, false },
        { QMessageBox::Yes, true, true },
    };
    for (const auto& c : cases) {
        const QString file = WriteSquaresLayer(folder + "/rios.lyr", 2);
        // The backup is removed, so its presence after the command shows that the layer was saved.
        QFile::remove(BackupFileName(file));
        TGlobeLayer& layer = Open(file);
        layer.SetModified(true);
        ChooseLayer(layer);
        Answer(c.answer);
        form->Fechar1->trigger();
        EXPECT_EQ(Asked().constLast(), "Layer não salvo!|Deseja salvar o Layer rios.lyr antes de fecha-lo ?");
        EXPECT_EQ(Store().LayerByName("rios.lyr") == nullptr, c.closed) << c.answer;
        EXPECT_EQ(QFile::exists(BackupFileName(file)), c.saved) << c.answer;
        EXPECT_EQ(form->GridLayers->RowCount(), Store().Count());
        // The layer that is left is removed, so the next case can open rios.lyr again.
        if (TGlobeLayer* left = Store().LayerByName("rios.lyr"))
            Store().DeleteLayer(*left);
    }
    // An unmodified layer closes without a question.
    const int asked = static_cast<int>(Asked().size());
    ChooseLayer(Open(WriteSquaresLayer(folder + "/lagos.lyr", 1)));
    form->Fechar1->trigger();
    EXPECT_EQ(Store().LayerByName("lagos.lyr"), nullptr);
    EXPECT_EQ(Asked().size(), asked);
}

TEST_F(LayerToolsTest, ReorderMovesTheLayerAndTheRowAndBeepsAtTheEnds)
{
    TGlobeLayer& layer = Open(WriteSquaresLayer(folder + "/rios.lyr", 1));
    ChooseLayer(layer);
    // At index 0 "Para Trás" has no room, so it beeps and does not move the layer.
    ASSERT_EQ(layer.Index(), 0);
    form->ParaTrs1->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(layer.Index(), 0);
    form->ParaFrente1->trigger();
    EXPECT_EQ(layer.Index(), 1);
    EXPECT_EQ(form->GridLayers->Row(), 1);
    EXPECT_EQ(Names()[0], "Cartas");
    // Four more steps take the layer from 1 to 5, the last of six layers. The next "Para Frente"
    // then beeps.
    for (int i = 0; i < 4; ++i)
        form->ParaFrente1->trigger();
    EXPECT_EQ(layer.Index(), 5);
    EXPECT_EQ(beeps, 1);
    form->ParaFrente1->trigger();
    EXPECT_EQ(beeps, 2);
    form->ParaTrs1->trigger();
    EXPECT_EQ(layer.Index(), 4);
    EXPECT_EQ(form->GridLayers->Row(), 4);
}

TEST_F(LayerToolsTest, RightClickOpensTheMenuOnTheRowUnderTheMouse)
{
    TGlobeLayer& layer = Open(WriteSquaresLayer(folder + "/rios.lyr", 2));
    ChooseLayer(*Store().LayerByName("Temp"));
    const QPoint at = LayerRowPoint(layer);
    // The signal is emitted as a right click would emit it. The menu must choose the row under the
    // point, not the row that was current (Temp).
    form->GridLayers->customContextMenuRequested(at);
    EXPECT_EQ(form->GridLayers->Row(), layer.Index());
    EXPECT_TRUE(form->PopupLayers->isVisible());
    EXPECT_TRUE(form->Visvel1->isChecked());
    EXPECT_EQ(form->LabQtObj->text(), "2 Objetos");
    form->PopupLayers->close();
}

TEST_F(LayerToolsTest, DraggingAnObjectRowMovesItIntoTheLayerDroppedOn)
{
    TGlobeLayer& rios = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    TGlobeLayer& lagos = Open(WriteSquaresLayer(folder + "/lagos.lyr", 1));
    ChooseLayer(rios);
    // The pointer is kept to prove that the same object moved to lagos, not a copy of it.
    TGlobeObject* moved = &rios.ObjectSource().GetObject(1);
    DragObjectRow(1, form->GridLayers->viewport(), LayerRowPoint(lagos));
    EXPECT_EQ(rios.ObjectSource().Count(), 2);
    ASSERT_EQ(lagos.ObjectSource().Count(), 2);
    EXPECT_EQ(&lagos.ObjectSource().GetObject(1), moved);
    EXPECT_EQ(moved->Title, "Q1");
    EXPECT_TRUE(moved->Closed());
    EXPECT_EQ(lagos.ObjectSource().Name, lagos.Name());
    EXPECT_EQ(LayerOfObject(Globe(), *moved), &lagos);
    EXPECT_TRUE(rios.Modified());
    EXPECT_TRUE(lagos.Modified());
    EXPECT_EQ(form->GridObjetos->RowCount(), 2);
    EXPECT_EQ(form->GridLayers->Row(), rios.Index());

    // Onto its own layer: it stays where it is, and the layer is marked.
    rios.SetModified(false);
    TGlobeObject* first = &rios.ObjectSource().GetObject(0);
    DragObjectRow(0, form->GridLayers->viewport(), LayerRowPoint(rios));
    EXPECT_EQ(&rios.ObjectSource().GetObject(0), first);
    EXPECT_EQ(rios.ObjectSource().Count(), 2);
    EXPECT_TRUE(rios.Modified());

    // Less than 5 pixels is a click, not a drag.
    QWidget* grid = form->GridObjetos->viewport();
    const QPoint start = form->GridObjetos->CellRect(0, 0).center();
    QTest::mousePress(grid, Qt::LeftButton, {}, start);
    QTest::mouseMove(grid, start + QPoint(4, 0));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, start + QPoint(4, 0));
    EXPECT_EQ(rios.ObjectSource().Count(), 2);
}

TEST_F(LayerToolsTest, WasteBinDestroysTheObjectAndStaysFull)
{
    TGlobeLayer& rios = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    ChooseLayer(rios);
    QLabel* bin = form->ImageLataLixoV;
    QWidget* grid = form->GridObjetos->viewport();
    const QPoint start = form->GridObjetos->CellRect(0, 2).center();
    QTest::mousePress(grid, Qt::LeftButton, {}, start);
    QTest::mouseMove(grid, start + QPoint(10, 0));
    // The centre of the bin is mapped into grid viewport coordinates, because QTest sends every
    // move to the grid.
    const QPoint overBin = grid->mapFromGlobal(bin->mapToGlobal(bin->rect().center()));
    QTest::mouseMove(grid, overBin);
    EXPECT_TRUE(BinShows(form->ImageLataLixoA));
    SaveTestPicture(*bin, "bin-open");
    QTest::mouseMove(grid, start + QPoint(10, 0));
    // After the drag moves away, the bin no longer shows the open picture.
    EXPECT_TRUE(BinShows(form->ImageLataLixoV) || !BinShows(form->ImageLataLixoA));
    QTest::mouseMove(grid, overBin);
    // The question comes first: "No" keeps the object.
    Answer(QMessageBox::No);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, overBin);
    EXPECT_EQ(rios.ObjectSource().Count(), 3);
    EXPECT_FALSE(rios.Modified());
    QTest::mousePress(grid, Qt::LeftButton, {}, start);
    QTest::mouseMove(grid, start + QPoint(10, 0));
    QTest::mouseMove(grid, overBin);
    Answer(QMessageBox::Yes);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, overBin);
    EXPECT_EQ(Asked(), QStringList(2, "Brumex|Excluir 1 objetos?"));
    EXPECT_EQ(rios.ObjectSource().Count(), 2);
    // Q2 was at row 2, so Q0 and Q1 remain.
    EXPECT_EQ(rios.ObjectSource().GetObject(1).Title, "Q1");
    EXPECT_TRUE(rios.Modified());
    EXPECT_EQ(form->GridObjetos->RowCount(), 2);
    EXPECT_EQ(form->LabQtObj->text(), "2 Objetos");
    EXPECT_TRUE(BinShows(form->ImageLataLixoF));
    SaveTestPicture(*bin, "bin-full");

    // Another drag over it and away leaves it full.
    QTest::mousePress(grid, Qt::LeftButton, {}, start - QPoint(0, 16));
    QTest::mouseMove(grid, start + QPoint(10, -16));
    QTest::mouseMove(grid, overBin);
    QTest::mouseMove(grid, start + QPoint(10, -16));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, start + QPoint(10, -16));
    EXPECT_TRUE(BinShows(form->ImageLataLixoF));
    EXPECT_EQ(rios.ObjectSource().Count(), 2);

    // Ctrl+Z brings the destroyed object back, at its place, as it was.
    rios.SetModified(false);
    // The window must be active for Ctrl+Z to reach the grid's undo.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form->GridObjetos, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(rios.ObjectSource().Count(), 3);
    TGlobeObject& back = rios.ObjectSource().GetObject(2);
    EXPECT_EQ(back.Title, "Q2");
    EXPECT_TRUE(back.Closed());
    // The restored object is a closed square of four points, as written.
    EXPECT_EQ(dynamic_cast<TGeoDataObject&>(back).Chains.Chain(0).Count(), 4);
    EXPECT_EQ(LayerOfObject(Globe(), back), &rios);
    EXPECT_TRUE(rios.Modified());
    EXPECT_EQ(form->LabQtObj->text(), "3 Objetos");
    EXPECT_EQ(form->GridObjetos->RowCount(), 3);
    EXPECT_TRUE(BinShows(form->ImageLataLixoV));
    // Nothing more in the bin: a second Ctrl+Z changes nothing.
    QTest::keyClick(form->GridObjetos, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rios.ObjectSource().Count(), 3);
}

// A selected object dropped on the bin takes the other selected objects of
// its layer with it, and the question counts them; an object not selected
// goes alone. One Ctrl+Z brings the whole drop back, each at its place.
TEST_F(LayerToolsTest, WasteBinTakesTheSelectionOfTheDroppedObject)
{
    const struct {
        std::vector<int> selected;
        int dragged;
        QString question;
        std::vector<std::string> left;
    } cases[] = {
        { { 1, 2, 4 }, 2, "Brumex|Excluir 3 objetos?", { "Q0", "Q3" } },
        { { 1, 4 }, 2, "Brumex|Excluir 1 objetos?", { "Q0", "Q1", "Q3", "Q4" } },
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        TGlobeLayer& layer = Open(WriteSquaresLayer(folder + QStringLiteral("/q%1.lyr").arg(++n), 5));
        ChooseLayer(layer);
        for (int i : c.selected)
            layer.ObjectSource().GetObject(i).SetSelected(true);
        Answer(QMessageBox::Yes);
        DragObjectRow(c.dragged, form->ImageLataLixoV, form->ImageLataLixoV->rect().center());
        // A question is added for each case, so case n's question is at n - 1.
        EXPECT_EQ(Asked().value(n - 1), c.question);
        EXPECT_EQ(Titles(layer), c.left);
        EXPECT_EQ(form->LabQtObj->text(), QStringLiteral("%1 Objetos").arg(c.left.size()));

        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form->GridObjetos, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Titles(layer), (std::vector<std::string> { "Q0", "Q1", "Q2", "Q3", "Q4" }));
    }
}

// The references the tools keep to one object, each left pointing at the
// object destroyed on the waste bin.
TEST_F(LayerToolsTest, ObjectDestroyedOnTheBinLeavesNoReferenceBehind)
{
    TGlobeLayer& track = *Store().LayerByName("Trilha");
    TGlobeLayer& waypoints = *Store().LayerByName("LayWaypt");
    // Each case stores the new object in one reference and then checks that the reference was
    // cleared after the drop on the bin.
    const struct {
        const char* name;
        TGlobeLayer* layer;
        std::function<void(TGeoDataObject*)> keep;
        std::function<bool()> cleared;
    } cases[] = {
        { "EditedObject", &waypoints, [](TGeoDataObject* o) { Vars.EditedObject = o; },
            [] { return Vars.EditedObject == nullptr; } },
        { "MovingMarker", &track, [](TGeoDataObject* o) { Vars.MovingMarker = o; },
            [] { return Vars.MovingMarker == nullptr; } },
        { "TrackObject", &track, [](TGeoDataObject* o) { Vars.TrackObject = o; },
            [] { return Vars.TrackObject == nullptr; } },
        { "RouteObject", &waypoints, [](TGeoDataObject* o) { Vars.RouteObject = o; },
            [] { return Vars.RouteObject == nullptr; } },
        { "HoverObject", &waypoints, [](TGeoDataObject* o) { Vars.HoverObject = o; },
            [] { return Vars.HoverObject == nullptr; } },
        { "PlotTarget", &waypoints,
            [](TGeoDataObject* o) {
                Vars.PlotTarget = { o, 0, 3 };
            },
            [] { return Vars.PlotTarget.Object == nullptr && Vars.PlotTarget.Point == 0; } },
        { "selection", &waypoints, [this](TGeoDataObject* o) { Store().SelectObject(o); },
            [this] { return Store().SelectedObject() == nullptr; } },
    };
    for (const auto& c : cases) {
        auto* object = new TGeoDataObject(&c.layer->ObjectSource());
        object->Title = c.name;
        c.layer->ObjectSource().Name = c.layer->Name();
        c.keep(object);
        ChooseLayer(*c.layer);
        // ObjectIndex gives the grid row of the new object in its layer.
        const int row = object->ObjectIndex;
        Answer(QMessageBox::Yes);
        DragObjectRow(row, form->ImageLataLixoV, form->ImageLataLixoV->rect().center());
        EXPECT_TRUE(c.cleared()) << c.name;
        EXPECT_EQ(c.layer->FindObjectByTitle(c.name, nullptr), nullptr) << c.name;
    }
    // The globe draws on without the objects.
    Globe().Redraw();
    Globe().viewport()->repaint();
}

TEST_F(LayerToolsTest, ClosingALayerLetsGoOfItsObjectsAndPresenters)
{
    TGlobeLayer& layer = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    TGlobeObject& object = layer.ObjectSource().GetObject(1);
    // Every reference the tools keep is pointed into this layer, so closing it must clear each
    // one.
    Vars.EditedObject = &object;
    Vars.HoverObject = &layer.ObjectSource().GetObject(2);
    Vars.EditedLayer = &layer;
    auto presenter = std::make_unique<TPointPresenter>(&Globe(), 0);
    TGlobePresenter* kept = presenter.get();
    layer.ObjectSource().Presenters().Add(std::move(presenter));
    Vars.EditedPresenter = kept;
    Store().SelectObject(&object);
    ChooseLayer(layer);
    form->Fechar1->trigger();
    EXPECT_EQ(Store().LayerByName("rios.lyr"), nullptr);
    EXPECT_EQ(Vars.EditedObject, nullptr);
    EXPECT_EQ(Vars.HoverObject, nullptr);
    EXPECT_EQ(Vars.EditedLayer, nullptr);
    EXPECT_EQ(Vars.EditedPresenter, nullptr);
    EXPECT_EQ(Store().SelectedObject(), nullptr);
}

TEST_F(LayerToolsTest, ObjectsReleasedByTheCacheOrTheGlobeLeaveNoReference)
{
    TGlobeLayer& layer = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    Vars.EditedObject = &layer.ObjectSource().GetObject(0);
    // Releasing the object from the source's cache clears EditedObject. Clearing the globe clears
    // HoverObject and LapisObject.
    layer.ObjectSource().ReleaseObject(0);
    EXPECT_EQ(Vars.EditedObject, nullptr);
    Vars.HoverObject = &layer.ObjectSource().GetObject(1);
    Globe().ClearGlobe();
    EXPECT_EQ(Vars.HoverObject, nullptr);
    EXPECT_EQ(Vars.LapisObject, nullptr);
}

TEST_F(LayerToolsTest, SelectionOnTheGlobeMovesTheGridsAndSetsTheBrush)
{
    TGlobeLayer& rios = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    TGlobeObject& object = rios.ObjectSource().GetObject(2);
    // Selecting through the store moves both grids to the object, and the layer grid to its name
    // column.
    Store().SelectObject(&object);
    EXPECT_EQ(form->GridLayers->Row(), rios.Index());
    EXPECT_EQ(form->GridLayers->Col(), 1);
    EXPECT_EQ(form->GridObjetos->Row(), 2);
    // An ordinary layer selects with a yellow brush.
    EXPECT_EQ(Globe().SelectedBrushValue.color(), QColor(255, 255, 0));
    EXPECT_TRUE(form->PanelEdWaypt->isHidden());

    // A world layer selects in the object's own fill colour.
    TGlobeLayer& world = Open(WriteSquaresLayer(folder + "/MyWorld.lyr", 2));
    auto fill = std::make_unique<TPolygonPresenter>(&Globe(), 0);
    // The selection brush must match this fill after ToQColor converts it, since the layer is
    // named MyWorld.
    fill->PolyBrush.SetBrushColor(0x00FF8040);
    const int32_t id = world.ObjectSource().Presenters().Add(std::move(fill));
    world.ObjectSource().GetObject(1).SetPresenterID(id);
    Store().SelectObject(&world.ObjectSource().GetObject(1));
    EXPECT_EQ(Globe().SelectedBrushValue.color(), ToQColor(0x00FF8040));
    EXPECT_EQ(form->GridObjetos->Row(), 1);

    // A waypoint shows the icon panel; the pencil never stays selected.
    TGlobeLayer& waypoints = *Store().LayerByName("LayWaypt");
    auto* waypoint = new TGeoDataObject(&waypoints.ObjectSource());
    // The source is given the layer's name, "LayWaypt", as the other tests that add objects
    // directly do.
    waypoints.ObjectSource().Name = "LayWaypt";
    Store().SelectObject(waypoint);
    EXPECT_FALSE(form->PanelEdWaypt->isHidden());
    ASSERT_NE(Vars.LapisObject, nullptr);
    // The pencil object refuses the selection, so the store ends up with none.
    Store().SelectObject(Vars.LapisObject);
    EXPECT_FALSE(Vars.LapisObject->Selected());
    EXPECT_EQ(Store().SelectedObject(), nullptr);
}

TEST_F(LayerToolsTest, LayersTabWithSeveralLayers)
{
    TGlobeLayer& world = Open(QStringLiteral(BRUMEX_SOURCE_DIR "/data/TGWorld.lyr"));
    TGlobeLayer& rios = Open(WriteSquaresLayer(folder + "/rios.lyr", 3));
    rios.SetModified(true);
    world.SetVisible(false);
    ChooseLayer(world);
    SaveTestPicture(*form->TabSheetLayers, "layers-tab");
    SaveTestPicture(*form, "layers-window");
    // TGWorld.lyr is real data with more than 100 objects. It is chosen but hidden, so the tab
    // picture shows a full grid.
    EXPECT_GT(form->GridObjetos->RowCount(), 100);
}

} // namespace
