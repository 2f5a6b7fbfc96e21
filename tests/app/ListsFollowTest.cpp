// The lists and counters of the main window follow the data after the
// commands that change objects, chains, points, waypoints and layers: the
// object grid and "N Objetos" beside the layer, the chain grid's point
// counts and the centroid fields of "Ed. Objetos".
#include "MainWindowFixture.h"
#include "ToolDialogs.h"

#include "app/Formatting.h"
#include "app/GlobeSetup.h"
#include "app/LayerTools.h"
#include "app/ObjectEditor.h"
#include "app/PanelEdObjetos.h"
#include "app/StringGrid.h"
#include "app/Vars.h"
#include "app/WaypointFile.h"
#include "app/WaypointTool.h"
#include "common/WaitFor.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>

namespace {

// Each test below starts from the window that Start activated and showed, with the file readers
// registered before that, and compares the object grid's rows with the "N Objetos" label.
class ListsFollowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterFileReaders();
        Start();
    }
    TPanelEdObjetos& panel() { return *form->PanelEdObjetos; }
    TGlobeLayer& Layer(const std::string& name) { return *Globe().LayerStore()->LayerByName(name); }
    // The row is scrolled into view first, because the click lands at the centre of the cell's
    // rectangle in the viewport, and that point is a visible cell only while the row is on screen;
    // both calls use column 1.
    void ChooseLayer(const std::string& name)
    {
        form->GridLayers->scrollTo(form->GridLayers->model()->index(Layer(name).Index(), 1));
        QTest::mouseClick(form->GridLayers->viewport(), Qt::LeftButton, {},
            form->GridLayers->CellRect(1, Layer(name).Index()).center());
    }
    // The grid and label as the screen shows them once pending events ran.
    QString Shown()
    {
        // Pending events run first so that queued updates of the grid and the label are counted.
        // Joining both into one string, such as "2 linhas, 2 Objetos", lets one comparison check
        // that they agree.
        QApplication::processEvents();
        return QString("%1 linhas, %2").arg(form->GridObjetos->RowCount()).arg(form->LabQtObj->text());
    }
    // What the widget shows on the screen is what it would paint now.
    static bool ScreenFollows(QWidget& widget)
    {
        QApplication::processEvents();
        // The widget's offset inside its top-level window places the same rectangle in the screen
        // grab. Both images become RGB32 so that == compares pixels rather than formats. A widget
        // whose repaint never ran still shows old pixels on screen while grab() renders its
        // present state, so the two images differ.
        const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
        const QImage onScreen
            = widget.screen()
                  ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
                  .toImage()
                  .convertToFormat(QImage::Format_RGB32);
        const QImage now = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return onScreen == now;
    }
};

} // namespace

TEST_F(ListsFollowTest, LoadingWaypointsLeavesNoFreedOnesInTheList)
{
    // Four waypoints at longitudes 0 to 3 degrees fill the layer before the file with two is
    // loaded. The count falling from 4 to 2 shows the replaced ones left the grid.
    for (int i = 0; i < 4; ++i)
        form->WaypointTool->CreateWaypoint(TGeoPoint { i * GU_DEGREE, 0, 0 });
    ChooseLayer("LayWaypt");
    EXPECT_EQ(Shown(), "4 linhas, 4 Objetos");
    const QString file = QDir(DataHome()).filePath("dois.Wpt");
    WriteWaypointFile(file.toStdString(), { { 0, 0, "Farol", 1 }, { GU_DEGREE, 0, "Posto", 2 } });
    // The answer is set up before the trigger that opens the file dialog.
    AnswerFileDialog(*form->ODBrumex, file);
    form->findChild<QAction*>("Carregar1")->trigger();
    EXPECT_EQ(Shown(), "2 linhas, 2 Objetos");
}

TEST_F(ListsFollowTest, ASelectionOnTheMapCountsTheObjectsOfItsLayer)
{
    // Squares with IDs 1 to 3 at longitudes -8, 0 and 8 degrees; the middle one is index 1 of the
    // layer's source.
    for (int i = 0; i < 3; ++i)
        AddSquare("Q" + std::to_string(i), i + 1, TGeoPoint { (i - 1) * 8 * GU_DEGREE, 0, 0 }, GU_DEGREE);
    // The grid starts on "LayLapis" with one row, so the map click has to move both the layer row
    // and the list to "Ilhas".
    ChooseLayer("LayLapis");
    EXPECT_EQ(Shown(), "1 linhas, 1 Objetos");
    TGlobeObject& middle = Layer("Ilhas").ObjectSource().GetObject(1);
    const TProjectedPoint p = Projection().GeoToXY(middle.GetCentroid());
    ASSERT_TRUE(p.visible);
    MoveTo(QPoint(p.point.X, p.point.Y));
    Click(QPoint(p.point.X, p.point.Y));
    EXPECT_EQ(form->GridLayers->Row(), Layer("Ilhas").Index());
    EXPECT_EQ(Shown(), "3 linhas, 3 Objetos");
    EXPECT_EQ(form->LabSelec->text(), "1 Selecionados");
}

TEST_F(ListsFollowTest, NewObjectsAndTheWasteBinCountOnTheLayer)
{
    AddSquare("Q", 1, TGeoPoint { 0, 0, 0 }, GU_DEGREE);
    ChooseLayer("Ilhas");
    EXPECT_EQ(Shown(), "1 linhas, 1 Objetos");
    // The handler is registered before the trigger because the command raises a message box;
    // clicking Ok lets the command add the second object.
    OnNextModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    form->NovoObjeto2->trigger();
    EXPECT_EQ(Shown(), "2 linhas, 2 Objetos");
    // An object deleted elsewhere leaves the list at once.
    delete &Layer("Ilhas").ObjectSource().GetObject(0);
    EXPECT_EQ(Shown(), "1 linhas, 1 Objetos");
}

TEST_F(ListsFollowTest, TheEditorShowsThePointsAndCentroidOfTheChainAfterEachPointCommand)
{
    TGeoDataObject& object = AddSquare("Q", 1, TGeoPoint { 0, 0, 0 }, GU_DEGREE);
    // Layer, object and chain are chosen through the grids' own click handlers and in this order,
    // since each grid is filled from the choice before it.
    form->GridLayers->SetRow(Layer("Ilhas").Index());
    form->LayerTools().GridLayersClick();
    form->LabelPosic->clear();
    form->GridObjetos->SetRow(0);
    form->GridObjetosClick();
    panel().GridChains->SetRow(0);
    form->ObjectEditor->GridChainsClick();
    form->PageControlGPS->setCurrentWidget(form->TabSheetEdObjetos);
    ASSERT_EQ(Vars.EditedObject, &object);
    // Row 2 is the third of the square's four points, where the point commands below act.
    panel().GridPontos->SetRow(2);
    // After each step, the centroid read from the object must equal the chain set's. The two
    // fields must show it with 3 and 2 as the last argument for longitude and latitude. The point
    // grid must have one row per point of the current chain, and the chain grid on screen must
    // match what it would paint now.
    const auto shows = [&](const char* step) {
        const TGeoPoint c = object.GetCentroid();
        EXPECT_EQ(c, object.Chains.Centroid()) << step;
        EXPECT_EQ(panel().EdCentrLon->text(), CoordEditText(c.Long, Vars.LonPattern, 3)) << step;
        EXPECT_EQ(panel().EdCentrLat->text(), CoordEditText(c.Lat, Vars.LatPattern, 2)) << step;
        EXPECT_EQ(panel().GridPontos->RowCount(), object.Chains.Chain(panel().GridChains->Row()).Count())
            << step;
        EXPECT_TRUE(ScreenFollows(*panel().GridChains)) << step;
    };
    const struct {
        const char* name;
        QAction* action;
    } commands[] = {
        { "Incluir Ponto", panel().IncluirPonto1 },
        { "Incluir Ponto", panel().IncluirPonto1 },
        { "Excluir Ponto", panel().ExcluirPonto1 },
        { "Girar", panel().Girarshift1 },
        { "Nova cadeia", panel().Nova1 },
    };
    // The commands run in order on the same object, so each check sees the sum of all steps before
    // it: two inserts, a delete, a turn and a new chain.
    for (const auto& c : commands) {
        c.action->trigger();
        shows(c.name);
    }
    // A point moved by the point editor moves the centroid shown.
    panel().GridChains->SetRow(0);
    form->ObjectEditor->GridChainsClick();
    panel().GridPontos->SetRow(0);
    // Moving the first point of chain 0 to (-3°, -3°) changes the square's shape, so both centroid
    // fields must change with it.
    form->ObjectEditor->SetCurrentPoint(TGeoPoint { -3 * GU_DEGREE, -3 * GU_DEGREE, 0 });
    shows("ponto movido");
}
