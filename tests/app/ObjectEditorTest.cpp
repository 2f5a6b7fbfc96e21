// The object editor of the "Ed. Objetos" tab and the point editor, driven
// through the main window's own controls: selecting an object, its title and
// centroid, the chain and point commands with their messages, plotting
// points with clicks on the globe, new objects and polygons, undo, and a
// whole editing session that is saved and read back after a restart.
#include "MainWindowFixture.h"

#include "app/EditMask.h"
#include "app/FormEdPonto.h"
#include "app/Formatting.h"
#include "app/GlobeSetup.h"
#include "app/LayerTools.h"
#include "app/ObjectEditor.h"
#include "app/PanelEdObjetos.h"
#include "app/StringGrid.h"
#include "app/UpDown.h"
#include "app/Vars.h"
#include "platform/Cp1252.h"
#include "view/GlobePresenter.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <vector>

namespace {

using TPoints = std::vector<TGeoPoint>;

// Builds a point from longitude and latitude in raw globe units, with the third field 0. P(10, 0)
// is ten units, not ten degrees; degree values are written as multiples of GU_DEGREE.
TGeoPoint P(int32_t longitude, int32_t lat)
{
    return TGeoPoint { longitude, lat, 0 };
}

// Copies the chain's points in order into a vector, so whole chains can be compared with EXPECT_EQ
// and kept as snapshots. An empty chain gives an empty vector.
TPoints PointsOf(const TPointStore& chain)
{
    TPoints points;
    for (int i = 0; i < chain.Count(); ++i)
        points.push_back(chain.Point(i));
    return points;
}

// Runs the main window with file readers registered and the object editor's message hook replaced,
// so tests check recorded messages.
class ObjectEditorTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterFileReaders();
        Start();
        // Each message the editor reports is kept as caption and text joined by '|', for example
        // "Giro inválido|Não há pontos a Girar", which is the form the expectations compare.
        editor().ShowMessage
            = [this](const QString& caption, const QString& text) { messages << caption + "|" + text; };
    }
    TObjectEditor& editor() { return *form->ObjectEditor; }
    TPanelEdObjetos& panel() { return *form->PanelEdObjetos; }
    TFormEdPonto& pointEditor() { return *Windows().FormEdPonto; }
    // Looks the layer up by name in the globe's store and dereferences it without a check, so the
    // name must exist. "LayLapis" holds the pencil marker.
    TGlobeLayer& Layer(const std::string& name = "Ilhas") { return *Globe().LayerStore()->LayerByName(name); }

    // An object of the given chains on layer "Ilhas", chosen in the layer grids.
    TGeoDataObject& Edit(const std::vector<TPoints>& chains, int32_t presenter = 0)
    {
        // Starts from a square made by the fixture, then empties its chains so that only the given
        // chains remain, in the given order. An empty inner vector gives a chain with no points.
        TGeoDataObject& object = AddSquare("Obj", 1, P(0, 0), GU_DEGREE);
        object.Chains.SetCount(0);
        for (const TPoints& points : chains) {
            auto chain = std::make_unique<TPointStore>();
            for (const TGeoPoint& p : points)
                chain->Add(p);
            object.Chains.AddChain(std::move(chain));
        }
        // Presenter 0 is the default. The tests pass -1 for point objects, which get a
        // TPointPresenter, and -2, the value new polygons carry.
        object.SetPresenterID(presenter);
        object.Changed();
        Choose(object);
        return object;
    }
    // Chooses the object as a user would: its layer's row in the layer grid, the layer click
    // handler, then a real mouse click on the object's row, column 0, of the object grid.
    void Choose(TGlobeObject& object)
    {
        TGlobeLayer* layer = LayerOfObject(Globe(), object);
        form->GridLayers->SetRow(layer->Index());
        form->LayerTools().GridLayersClick();
        form->LabelPosic->clear();
        form->GridObjetos->SetRow(object.ObjectIndex);
        QTest::mouseClick(form->GridObjetos->viewport(), Qt::LeftButton, {},
            form->GridObjetos->CellRect(0, object.ObjectIndex).center());
    }
    // The chain row and its click handler come before the point row, because the points grid lists
    // the points of the current chain. A point row of -1 chooses no point, as used for empty
    // chains.
    void ChoosePoint(int chain, int point)
    {
        panel().GridChains->SetRow(chain);
        editor().GridChainsClick();
        panel().GridPontos->SetRow(point);
        editor().GridPontosClick();
    }
    // The mouse over the point of the globe, then a click there.
    void ClickAt(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        MoveTo(at);
        Click(at, modifiers);
    }
    QStringList messages;
};

// --- Point and chain commands ---------------------------------------------------------------

TEST_F(ObjectEditorTest, PointCommandsRebuildTheCurrentChain)
{
    // Raw units keep the midpoint arithmetic readable. Only chain 1 is edited in each case.
    const TGeoPoint a = P(0, 0), b = P(10, 0), c = P(21, 3), d = P(30, -7), e = P(40, 40);
    // The paste case fills the clipboard with pp, q, r in that order; the chain receives them
    // reversed, r, q, pp, at the current row.
    const TGeoPoint pp = P(-1, -1), q = P(-2, -2), r = P(-3, -3);
    // Each case gives the chain before, the row chosen, the command, the chain expected after and
    // the row expected after. Inserting at row 0 or into one point duplicates that point; "delete"
    // at the last of four leaves row 2.
    const struct {
        const char* name;
        TPoints before;
        int row;
        std::function<void()> command;
        TPoints after;
        int rowAfter;
    } cases[] = {
        // The midpoint rounds half to even: (10 + 21) / 2 = 15.5 -> 16, (0 + 3) / 2 = 1.5 -> 2.
        { "insert at the third of five", { a, b, c, d, e }, 2, [this] { panel().IncluirPonto1->trigger(); },
            { a, b, P(16, 2), c, d, e }, 2 },
        { "insert at the first row", { a, b, c }, 0, [this] { panel().IncluirPonto1->trigger(); },
            { a, a, b, c }, 0 },
        { "insert into one point", { c }, 0, [this] { panel().IncluirPonto1->trigger(); }, { c, c }, 0 },
        { "insert into an empty chain", {}, -1, [this] { panel().IncluirPonto1->trigger(); }, { P(0, 0) },
            0 },
        { "rotate", { a, b, c, d }, 1, [this] { panel().Girarshift1->trigger(); }, { b, c, d, a }, 1 },
        { "reverse", { a, b, c, d }, 1, [this] { panel().InverterOrdem1->trigger(); }, { d, c, b, a }, 1 },
        { "delete", { a, b, c, d }, 3, [this] { panel().ExcluirPonto1->trigger(); }, { a, b, c }, 2 },
        { "paste the clipboard", { a, b, c, d }, 2,
            [&] {
                Vars.ChainClipboard->SetCount(0);
                for (const TGeoPoint& p : { pp, q, r })
                    Vars.ChainClipboard->Add(p);
                panel().IncluirCadeia1->trigger();
            },
            { a, b, r, q, pp, c, d }, 2 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh object per case, whose chain 0 is the single point P(5, 5), so the checks can
        // show that the command touched only chain 1.
        TGeoDataObject& object = Edit({ { P(5, 5) }, k.before });
        ChoosePoint(1, k.row);
        // Cleared after choosing, so a Modified layer below comes from the command itself.
        Layer().SetModified(false);
        k.command();
        EXPECT_EQ(PointsOf(object.Chains.Chain(1)), k.after);
        EXPECT_EQ(PointsOf(object.Chains.Chain(0)), TPoints { P(5, 5) });
        EXPECT_EQ(panel().GridPontos->RowCount(), static_cast<int>(k.after.size()));
        EXPECT_EQ(panel().GridPontos->Row(), k.rowAfter);
        EXPECT_TRUE(Layer().Modified());
        // The pencil marker sits on the current point after the command. For "delete" at row 3 of
        // four, that is row 2, point c.
        EXPECT_EQ(Vars.LapisObject->GetCentroid(), object.Chains.Chain(1).Point(k.rowAfter));
        EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    }
}

TEST_F(ObjectEditorTest, InvalidCommandsSayWhyAndChangeNothing)
{
    const TGeoPoint a = P(1, 1), b = P(2, 2);
    // Each case pairs chain contents with a pointer to one of the panel's action members, fired
    // through (panel().*command)->trigger().
    const struct {
        TPoints points;
        QAction* TPanelEdObjetos::*command;
        QString message;
    } cases[] = {
        { {}, &TPanelEdObjetos::ExcluirPonto1, "Exclusão inválida|Não há pontos a excluir" },
        { { a }, &TPanelEdObjetos::ExcluirPonto1,
            "Exclusão inválida|Objeto tem apenas um ponto. Exclua a cadeia!" },
        { {}, &TPanelEdObjetos::InverterOrdem1, "Inversão inválida|Não há pontos a Inverter" },
        { { a }, &TPanelEdObjetos::InverterOrdem1, "Inversão inválida|Objeto tem apenas um ponto!" },
        { {}, &TPanelEdObjetos::Girarshift1, "Giro inválido|Não há pontos a Girar" },
        { { a }, &TPanelEdObjetos::Girarshift1, "Giro inválido|Objeto tem menos de 3 pontos!" },
        { { a, b }, &TPanelEdObjetos::Excluir1, "Exclusão inválida|Objeto tem apenas uma cadeia" },
        { { a, b }, &TPanelEdObjetos::Cortar1, "Exclusão inválida|Objeto tem apenas uma cadeia" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        TGeoDataObject& object = Edit({ c.points });
        // An empty chain is chosen with no point row (-1), any other with row 0.
        ChoosePoint(0, c.points.empty() ? -1 : 0);
        // The clipboard holds P(9, 9) beforehand, so a refused Cortar can be seen to have copied
        // nothing.
        Vars.ChainClipboard->SetCount(0);
        Vars.ChainClipboard->Add(P(9, 9));
        Layer().SetModified(false);
        messages.clear();
        (panel().*c.command)->trigger();
        // A refused command reports exactly one message, and the object, clipboard and Modified
        // flag stay as they were.
        EXPECT_EQ(messages, QStringList { c.message });
        EXPECT_EQ(object.Chains.Count(), 1);
        EXPECT_EQ(PointsOf(object.Chains.Chain(0)), c.points);
        EXPECT_EQ(PointsOf(*Vars.ChainClipboard), TPoints { P(9, 9) });
        EXPECT_FALSE(Layer().Modified());
    }
}

TEST_F(ObjectEditorTest, ChainCommands)
{
    const TPoints first { P(0, 0), P(4, 0), P(4, 4) }, second { P(8, 8), P(9, 9) };
    TGeoDataObject& object = Edit({ first, second });
    EXPECT_EQ(panel().GridChains->RowCount(), 2);
    ChoosePoint(1, 0);
    // With chain 1 current, Copiar puts its points, second, into the clipboard.
    panel().Copiar1->trigger();
    EXPECT_EQ(PointsOf(*Vars.ChainClipboard), second);

    // "Nova" holds the centroid, and becomes the current chain.
    const TGeoPoint centroid = object.GetCentroid();
    panel().Nova1->trigger();
    ASSERT_EQ(object.Chains.Count(), 3);
    EXPECT_EQ(PointsOf(object.Chains.Chain(2)), TPoints { centroid });
    EXPECT_EQ(panel().GridChains->Row(), 2);
    EXPECT_EQ(panel().GridPontos->RowCount(), 1);

    // "Cortar" copies and deletes; both grids go to row 0.
    ChoosePoint(0, 2);
    // Cortar on chain 0 copies first to the clipboard and removes it, so second becomes chain 0
    // and both grids return to row 0.
    panel().Cortar1->trigger();
    EXPECT_EQ(PointsOf(*Vars.ChainClipboard), first);
    ASSERT_EQ(object.Chains.Count(), 2);
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), second);
    EXPECT_EQ(panel().GridChains->RowCount(), 2);
    EXPECT_EQ(panel().GridChains->Row(), 0);
    EXPECT_EQ(panel().GridPontos->RowCount(), 2);
    EXPECT_EQ(panel().GridPontos->Row(), 0);
    // Two chains remain, so Excluir is allowed and leaves one. With one chain it is refused, as in
    // InvalidCommandsSayWhyAndChangeNothing.
    panel().Excluir1->trigger();
    EXPECT_EQ(object.Chains.Count(), 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ObjectEditorTest, PointObjectsHaveNoChainEditing)
{
    // Presenter -1 gives a point presenter. Its grids stay empty, every chain and point command
    // below changes nothing, and Plotar does not arm plotting.
    TGeoDataObject& object = Edit({ { P(GU_DEGREE, GU_DEGREE) } }, -1);
    ASSERT_NE(dynamic_cast<TPointPresenter*>(Vars.EditedPresenter), nullptr);
    EXPECT_EQ(panel().GridChains->RowCount(), 0);
    EXPECT_EQ(panel().GridPontos->RowCount(), 0);
    for (QAction* command : { panel().IncluirPonto1, panel().ExcluirPonto1, panel().Girarshift1,
             panel().Nova1, panel().Excluir1, panel().Cortar1, panel().Plotar1 })
        command->trigger();
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), TPoints { P(GU_DEGREE, GU_DEGREE) });
    EXPECT_FALSE(Vars.PointPlotMode);
    // The nudges move the centroid.
    panel().TBMovSpeed->setValue(500);
    panel().ObjCentrSobDes->NextButton()->click();
    EXPECT_EQ(object.GetCentroid(), P(GU_DEGREE, GU_DEGREE + Projection().GlobeUnitsPerInch()));
    EXPECT_TRUE(messages.isEmpty());
}

// --- Selection and the panel ----------------------------------------------------------------

TEST_F(ObjectEditorTest, ChoosingAnObjectFillsThePanel)
{
    TGeoDataObject& object = AddSquare("Ilha Grande", 3, P(10 * GU_DEGREE, -20 * GU_DEGREE), GU_DEGREE);
    // With no object chosen, the name field shows the "-X-" placeholder and the points grid is
    // disabled.
    EXPECT_EQ(panel().EdNomeObj->text(), "-X-");
    EXPECT_FALSE(panel().GridPontos->isEnabled());
    Choose(object);
    EXPECT_EQ(Vars.EditedObject, &object);
    EXPECT_EQ(Vars.EditedLayer, &Layer());
    EXPECT_EQ(panel().EdNomeObj->text(), "Ilha Grande");
    EXPECT_EQ(panel().LabelObjLayName->text(), "Layer= Ilhas");
    const TCoordPatterns patterns = EditPatterns();
    // The centroid fields must read exactly as CoordEditText formats the centroid under the
    // editing patterns.
    EXPECT_EQ(panel().EdCentrLon->text(), CoordEditText(object.GetCentroid().Long, patterns.Lon, 3));
    EXPECT_EQ(panel().EdCentrLat->text(), CoordEditText(object.GetCentroid().Lat, patterns.Lat, 2));
    EXPECT_EQ(panel().GridChains->RowCount(), 1);
    EXPECT_EQ(panel().GridPontos->RowCount(), 4);
    // Every control the panel lists for editing is enabled once an object is chosen; a failure
    // prints the control's object name.
    for (QWidget* control : panel().EditingControls())
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    const QTabWidget& pages = *form->PageControlGPS;
    EXPECT_TRUE(pages.isTabEnabled(pages.indexOf(form->TabSheetEdObjetos)));
    EXPECT_FALSE(pages.isTabEnabled(pages.indexOf(form->TabSheetEdBitMap)));

    // The title typed becomes the object's.
    Layer().SetModified(false);
    // Selecting all first makes the typed keys replace the old title rather than add to it.
    panel().EdNomeObj->selectAll();
    QTest::keyClicks(panel().EdNomeObj, "Ilha Bela");
    EXPECT_EQ(object.Title, "Ilha Bela");
    EXPECT_TRUE(Layer().Modified());

    // A click on the globe away from every object leaves nothing edited.
    ClickAt(QPoint(3, 3));
    EXPECT_EQ(Vars.EditedObject, nullptr);
    EXPECT_EQ(panel().EdNomeObj->text(), "-X-");
    EXPECT_FALSE(panel().BtCentrObjOK->isEnabled());
    // A click on the object edits it.
    const TPoint xy = Projection().LongLatToXY(object.GetCentroid().Long, object.GetCentroid().Lat).point;
    const QPoint at(xy.X, xy.Y);
    ClickAt(at);
    EXPECT_EQ(Vars.EditedObject, &object);
    EXPECT_TRUE(object.Selected());
    // The pencil marker is never chosen from its row.
    Choose(*Vars.LapisObject);
    // Choosing the marker's row leaves no object edited.
    EXPECT_EQ(Vars.EditedObject, nullptr);
}

TEST_F(ObjectEditorTest, AnObjectFreedElsewhereLeavesNothingBehind)
{
    // Two ways the edited object can disappear outside the editor: deleted directly, or its whole
    // layer deleted from the store.
    const struct {
        const char* how;
        std::function<void(TGeoDataObject&)> free;
    } cases[] = {
        { "deleted", [](TGeoDataObject& object) { delete &object; } },
        { "its layer closed", [this](TGeoDataObject&) { Globe().LayerStore()->DeleteLayer(Layer()); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Plot mode is armed on point 1, so the plot target refers to the object as well as the
        // edited object, layer and presenter.
        TGeoDataObject& object = Edit({ { P(0, 0), P(9, 0), P(9, 9) } }, -2);
        ChoosePoint(0, 1);
        panel().Plotar1->trigger();
        ASSERT_TRUE(Vars.PointPlotMode);
        ASSERT_NE(Vars.EditedPresenter, nullptr);
        c.free(object);
        EXPECT_EQ(Vars.EditedObject, nullptr);
        EXPECT_EQ(Vars.EditedLayer, nullptr);
        EXPECT_EQ(Vars.EditedPresenter, nullptr);
        EXPECT_EQ(Vars.PlotTarget.Object, nullptr);
        // Nothing reads the freed object: not the commands, not the grids,
        // not the click.
        for (QAction* command : { panel().IncluirPonto1, panel().ExcluirPonto1, panel().Girarshift1,
                 panel().Nova1, panel().Copiar1 })
            command->trigger();
        // Painting the points grid after the object has gone must not read the freed object.
        panel().GridPontos->grab();
        // With plot mode armed before the object went, this click must write nowhere and leaves
        // plot mode off.
        ClickAt(Centre());
        EXPECT_FALSE(Vars.PointPlotMode);
        // Undo runs after the object has gone; processEvents lets queued panel updates run before
        // the panel is checked for the empty state.
        editor().Undo();
        QApplication::processEvents();
        EXPECT_EQ(panel().EdNomeObj->text(), "-X-");
        EXPECT_EQ(panel().GridPontos->RowCount(), 0);
    }
}

// --- Centroid -------------------------------------------------------------------------------

TEST_F(ObjectEditorTest, TypedCentroidMovesTheObjectOrIsRefused)
{
    const TCoordPatterns patterns = EditPatterns();
    const struct {
        // The products are formed in 64 bits with int64_t{GU_DEGREE}, then narrowed to int32_t
        // where the fields are filled.
        int64_t lon, lat;
        bool stored;
    } cases[] = {
        { 12 * GU_DEGREE, -5 * GU_DEGREE, true },
        // 190 E is no longitude: refused, not taken as 170 W.
        { 190 * int64_t { GU_DEGREE }, 0, false },
        { 0, 95 * int64_t { GU_DEGREE }, false },
    };
    for (const auto& c : cases) {
        TGeoDataObject& object = Edit({ { P(0, 0), P(GU_DEGREE, 0), P(GU_DEGREE, GU_DEGREE) } });
        const TGeoPoint before = object.GetCentroid();
        // Questions asked so far; a refusal must add exactly one.
        const qsizetype asked = Asked().size();
        // The answer is queued before the click, so the refusal's question box is answered with
        // Ok.
        if (!c.stored)
            Answer(QMessageBox::Ok);
        // The fields take any digits their masks allow.
        panel().EdCentrLon->setText(CoordEditText(static_cast<int32_t>(c.lon), patterns.Lon, 3));
        panel().EdCentrLat->setText(CoordEditText(static_cast<int32_t>(c.lat), patterns.Lat, 2));
        // The OK button applies both fields together. A refused pair leaves the centroid as it
        // was.
        QTest::mouseClick(panel().BtCentrObjOK, Qt::LeftButton);
        if (c.stored)
            EXPECT_EQ(object.GetCentroid(), P(static_cast<int32_t>(c.lon), static_cast<int32_t>(c.lat)));
        else
            EXPECT_EQ(object.GetCentroid(), before);
        EXPECT_EQ(Asked().size(), asked + (c.stored ? 0 : 1));
    }
}

TEST_F(ObjectEditorTest, CentroidClickModeAndNudges)
{
    TGeoDataObject& object = Edit({ { P(0, 0), P(GU_DEGREE, 0), P(GU_DEGREE, GU_DEGREE), P(0, GU_DEGREE) } });
    Layer().SetModified(false);
    // Entering centroid mode already marks the layer modified, before any click. It shows the
    // cross cursor and the notice panel.
    QTest::mouseClick(panel().BtCentrObj, Qt::LeftButton);
    EXPECT_TRUE(Vars.ObjectCentroidMode);
    EXPECT_TRUE(Layer().Modified());
    EXPECT_EQ(Globe().cursor().shape(), Qt::CrossCursor);
    EXPECT_EQ(
        form->LabelAvisoOper->text(), "Indique com o cursor a nova posição desejada. Shift+Click = Cancela");
    EXPECT_TRUE(form->PanelAvisoOper->isVisible());
    // Shift cancels.
    const TGeoPoint before = object.GetCentroid();
    ClickAt(Centre() + QPoint(40, 30), Qt::ShiftModifier);
    EXPECT_FALSE(Vars.ObjectCentroidMode);
    EXPECT_EQ(object.GetCentroid(), before);
    EXPECT_FALSE(form->PanelAvisoOper->isVisible());
    // Armed again. A plain click moves the centroid to the geo point under the mouse, ends the
    // mode, restores the arrow cursor and keeps the object edited.
    QTest::mouseClick(panel().BtCentrObj, Qt::LeftButton);
    const QPoint at = Centre() + QPoint(40, 30);
    ClickAt(at);
    EXPECT_FALSE(Vars.ObjectCentroidMode);
    EXPECT_EQ(object.GetCentroid(), GeoAt(at));
    EXPECT_EQ(Globe().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Vars.EditedObject, &object);

    // A nudge is an inch of screen at speed 500, a 500th of it at 1; the
    // chain moves, not its centroid.
    const int32_t inch = Projection().GlobeUnitsPerInch();
    // Each case gives the speed, the up-down, which of its two buttons, and the shift expected for
    // every chain point. Next on SobDes goes north, Prev on DirEsq goes west. At speed 1 the step
    // is inch / 500 in integer division; an inch of 50000 units would give 100.
    const struct {
        int speed;
        TUpDown* TPanelEdObjetos::*nudge;
        bool next;
        int32_t dLong, dLat;
    } cases[] = {
        { 500, &TPanelEdObjetos::ObjCentrSobDes, true, 0, inch },
        { 500, &TPanelEdObjetos::ObjCentrDirEsq, false, -inch, 0 },
        { 1, &TPanelEdObjetos::ObjCentrDirEsq, true, inch / 500, 0 },
        { 1, &TPanelEdObjetos::ObjCentrSobDes, false, 0, -(inch / 500) },
    };
    for (const auto& c : cases) {
        // Taken before each nudge, so each case is checked against the chain as the case before
        // left it.
        const TPoints points = PointsOf(object.Chains.Chain(0));
        panel().TBMovSpeed->setValue(c.speed);
        TUpDown& nudge = *(panel().*c.nudge);
        (c.next ? nudge.NextButton() : nudge.PrevButton())->click();
        const TPoints moved = PointsOf(object.Chains.Chain(0));
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_EQ(moved[i], P(points[i].Long + c.dLong, points[i].Lat + c.dLat));
    }
    // Far past its range the up-down's own position restarts from 0.
    panel().ObjCentrSobDes->SetPosition(1500);
    panel().ObjCentrSobDes->NextButton()->click();
    // The position ends within 1 of zero instead of staying near 1500.
    EXPECT_LE(std::abs(panel().ObjCentrSobDes->Position()), 1);
}

// --- Plotting --------------------------------------------------------------------------------

TEST_F(ObjectEditorTest, CtrlClickPlotsThisPointAndArmsTheNext)
{
    TGeoDataObject& object = Edit({ { P(0, 0), P(1, 1), P(2, 2), P(3, 3) } });
    ChoosePoint(0, 1);
    Layer().SetModified(false);
    // Plotar arms plot mode on point 1, the current row.
    panel().Plotar1->trigger();
    EXPECT_TRUE(Vars.PointPlotMode);
    const QPoint first = Centre() + QPoint(-50, 20), second = Centre() + QPoint(60, -40);
    // With Ctrl the click plots point 1 and keeps plot mode, moving the target and the grid row to
    // point 2 under the cross cursor.
    ClickAt(first, Qt::ControlModifier);
    EXPECT_EQ(object.Chains.Chain(0).Point(1), GeoAt(first));
    EXPECT_TRUE(Vars.PointPlotMode);
    EXPECT_EQ(Vars.PlotTarget.Point, 2);
    EXPECT_EQ(panel().GridPontos->Row(), 2);
    EXPECT_EQ(Globe().cursor().shape(), Qt::CrossCursor);
    // A plain click plots point 2 and ends plot mode. Point 3 is untouched, and the pencil marker
    // follows the last plotted point.
    ClickAt(second);
    EXPECT_EQ(object.Chains.Chain(0).Point(2), GeoAt(second));
    EXPECT_FALSE(Vars.PointPlotMode);
    EXPECT_EQ(object.Chains.Chain(0).Point(3), P(3, 3));
    EXPECT_TRUE(Layer().Modified());
    EXPECT_EQ(Vars.LapisObject->GetCentroid(), GeoAt(second));

    // "Incluir e Plotar" inserts and plots the new point.
    ChoosePoint(0, 1);
    // On row 1, "Incluir e Plotar" inserts a point there, five in all. The point plotted at first
    // moves down to row 2, as the last check shows.
    panel().IncluirePlotar1->trigger();
    EXPECT_EQ(object.Chains.Chain(0).Count(), 5);
    EXPECT_EQ(
        form->LabelAvisoOper->text(), "Indique com o cursor a nova posição desejada. Shift+Click = Cancela");
    ClickAt(Centre());
    EXPECT_EQ(object.Chains.Chain(0).Point(1), GeoAt(Centre()));
    EXPECT_EQ(object.Chains.Chain(0).Point(2), GeoAt(first));
}

TEST_F(ObjectEditorTest, ShortcutsOfThePointsGrid)
{
    TGeoDataObject& object = Edit({ { P(0, 0), P(10, 10), P(20, 20) } });
    ChoosePoint(0, 1);
    // The tab is shown and the window made active, so the key events reach the grid and the focus
    // changes below take effect.
    form->PageControlGPS->setCurrentWidget(form->TabSheetEdObjetos);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    panel().GridPontos->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Layer("LayLapis").Visible());
    // Insert on row 1 puts the midpoint of (0, 0) and (10, 10), that is (5, 5), before row 1.
    QTest::keyClick(panel().GridPontos, Qt::Key_Insert);
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), (TPoints { P(0, 0), P(5, 5), P(10, 10), P(20, 20) }));
    // Ctrl+X deletes the point just inserted at row 1.
    QTest::keyClick(panel().GridPontos, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), (TPoints { P(0, 0), P(10, 10), P(20, 20) }));
    // Ctrl+R only arms plot mode. The flag is cleared by hand rather than finishing a plot with a
    // click.
    QTest::keyClick(panel().GridPontos, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(Vars.PointPlotMode);
    Vars.PointPlotMode = false;
    // Ctrl+A inserts a point and arms plot mode, so there are four points.
    QTest::keyClick(panel().GridPontos, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Vars.PointPlotMode);
    EXPECT_EQ(object.Chains.Chain(0).Count(), 4);
    Vars.PointPlotMode = false;
    // Plot mode shows the cross cursor; no click ended the mode here, so the cursor is reset by
    // hand.
    Globe().unsetCursor();
    // Ctrl+P also inserts a point, giving five.
    QTest::keyClick(panel().GridPontos, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(object.Chains.Chain(0).Count(), 5);
    Vars.PointPlotMode = false;
    Globe().unsetCursor();
    // Ctrl+Z takes the last change back.
    QTest::keyClick(panel().GridPontos, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(object.Chains.Chain(0).Count(), 4);
    // The pencil goes with the focus.
    panel().EdNomeObj->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(Layer("LayLapis").Visible());
    panel().GridPontos->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Layer("LayLapis").Visible());
    // It stays while the point editor shows.
    QTest::keyClick(panel().GridPontos, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(pointEditor().isVisible());
    EXPECT_TRUE(pointEditor().PointEditActive);
    QApplication::processEvents();
    EXPECT_TRUE(Layer("LayLapis").Visible());
    // The point editor is closed with OK before the test ends.
    pointEditor().BtOK->click();
}

TEST_F(ObjectEditorTest, TypingIntoACoordinateCell)
{
    TGeoDataObject& object = Edit({ { P(0, 0), P(GU_DEGREE, GU_DEGREE) } });
    ChoosePoint(0, 1);
    Layer().SetModified(false);
    // Column 2 holds the latitude: the cell text below matches the latitude pattern.
    panel().GridPontos->SetCol(2);
    form->PageControlGPS->setCurrentWidget(form->TabSheetEdObjetos);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    panel().GridPontos->setFocus();
    // F2 opens the cell's line editor, found as the grid's QLineEdit child.
    QTest::keyClick(panel().GridPontos, Qt::Key_F2);
    auto* cell = panel().GridPontos->findChild<QLineEdit*>();
    ASSERT_NE(cell, nullptr);
    // The pencil stays on while the cell is edited.
    EXPECT_TRUE(Layer("LayLapis").Visible());
    const TCoordPatterns patterns = EditPatterns();
    EXPECT_EQ(cell->text(), CoordEditText(GU_DEGREE, patterns.Lat, 2));
    // 12 degrees north, typed over the cell from its start: the mask
    // steps over the degree sign and the other literals.
    QString typed = CoordEditText(12 * GU_DEGREE, patterns.Lat, 2);
    // Only digits and capital letters are kept as keys; the mask supplies the literals as the
    // cursor passes them.
    typed.remove(QRegularExpression("[^0-9A-Z]"));
    cell->setCursorPosition(0);
    QTest::keyClicks(cell, typed);
    EXPECT_EQ(object.Chains.Chain(0).Point(1), P(GU_DEGREE, 12 * GU_DEGREE));
    // Typing into the cell updates the point at once, but the layer is not marked modified.
    EXPECT_FALSE(Layer().Modified());
    // 99 degrees is no latitude: typing it stores nothing.
    cell->setCursorPosition(0);
    // The first two keys overwrite the degree digits. The point stays at 12 degrees north.
    QTest::keyClicks(cell, "99");
    EXPECT_EQ(object.Chains.Chain(0).Point(1), P(GU_DEGREE, 12 * GU_DEGREE));
}

// --- New objects -----------------------------------------------------------------------------

TEST_F(ObjectEditorTest, NewObjectsArePlacedWithAClick)
{
    // The square makes sure the layer "Ilhas" exists; choosing it in the layer grid makes it the
    // target of the new-object commands.
    AddSquare("Q", 1, P(0, 0), GU_DEGREE);
    form->GridLayers->SetRow(Layer().Index());
    form->LayerTools().GridLayersClick();
    // The new polygon is a closed square one inch of screen on a side, its first point repeated at
    // the end, as the first case expects.
    const int32_t u = Projection().GlobeUnitsPerInch();
    const struct {
        QAction* TFormBrumex::*command;
        QString title;
        int32_t presenter;
        TPoints points;
    } cases[] = {
        { &TFormBrumex::Novopolgono1, "Novo Polígono", -2, { P(0, 0), P(u, 0), P(u, u), P(0, u), P(0, 0) } },
        { &TFormBrumex::NovoObjeto2, "Novo Objeto", -1, { P(0, 0) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        messages.clear();
        // The new object is appended, so it is found at index before.
        const int before = Layer().ObjectSource().Count();
        Layer().SetModified(false);
        (form->*c.command)->trigger();
        ASSERT_EQ(Layer().ObjectSource().Count(), before + 1);
        auto& object = dynamic_cast<TGeoDataObject&>(Layer().ObjectSource().GetObject(before));
        EXPECT_EQ(fromCp1252(object.Title), c.title);
        EXPECT_EQ(object.PresenterID(), c.presenter);
        EXPECT_EQ(PointsOf(object.Chains.Chain(0)), c.points);
        // Each new object reports one message telling the user to place its centre with the mouse,
        // and enters centroid mode at once.
        EXPECT_EQ(messages, QStringList { "Novo Objeto|Use o Mouse para posicionar o centro do Objeto" });
        EXPECT_EQ(Vars.EditedObject, &object);
        EXPECT_EQ(form->GridObjetos->RowCount(), before + 1);
        EXPECT_EQ(form->LabQtObj->text(), QString::number(before + 1) + " Objetos");
        EXPECT_TRUE(Layer().Modified());
        EXPECT_TRUE(Vars.ObjectCentroidMode);
        // Unlike BtCentrObj, this centroid mode shows no notice panel.
        EXPECT_FALSE(form->PanelAvisoOper->isVisible());
        const QPoint at = Centre() + QPoint(30, -20);
        // The click sets the centroid to the point under the mouse and ends centroid mode.
        ClickAt(at);
        EXPECT_EQ(object.GetCentroid(), GeoAt(at));
        EXPECT_FALSE(Vars.ObjectCentroidMode);
    }
}

// --- Undo ------------------------------------------------------------------------------------

TEST_F(ObjectEditorTest, UndoStepsBackThroughFiftyChanges)
{
    TGeoDataObject& object = Edit({ { P(0, 0), P(1000, 1000) } });
    std::vector<TPoints> history;
    ChoosePoint(0, 1);
    // Sixty commands from row 1, two inserts then one delete, repeated; the chain before each is
    // kept.
    for (int i = 0; i < 60; ++i) {
        history.push_back(PointsOf(object.Chains.Chain(0)));
        if (i % 3 == 2)
            panel().ExcluirPonto1->trigger();
        else
            panel().IncluirPonto1->trigger();
    }
    // Undo must give back the chain from before each command, newest first; all sixty steps are
    // checked.
    for (int i = 59; i >= 0; --i) {
        editor().Undo();
        ASSERT_EQ(PointsOf(object.Chains.Chain(0)), history[static_cast<std::size_t>(i)]) << i;
    }
    // All sixty undone, the points grid shows the two original points again.
    EXPECT_EQ(panel().GridPontos->RowCount(), 2);
    // A centroid move, undone, puts back chains and centroid alike.
    const TGeoPoint centroid = object.GetCentroid();
    const TPoints points = PointsOf(object.Chains.Chain(0));
    // The centroid button arms centroid mode, and the click moves the object.
    QTest::mouseClick(panel().BtCentrObj, Qt::LeftButton);
    ClickAt(Centre() + QPoint(10, 10));
    ASSERT_NE(object.GetCentroid(), centroid);
    editor().Undo();
    EXPECT_EQ(object.GetCentroid(), centroid);
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), points);
    // Nothing left to undo: nothing happens.
    editor().Undo();
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), points);
}

// --- The point editor ------------------------------------------------------------------------

TEST_F(ObjectEditorTest, PointEditorCancelOkAndApply)
{
    TGeoDataObject& object = Edit({ { P(0, 0), P(GU_DEGREE, 2 * GU_DEGREE), P(5, 5) } });
    const TGeoPoint original = P(GU_DEGREE, 2 * GU_DEGREE);
    const int32_t inch = Projection().GlobeUnitsPerInch();
    // Opens the point editor on point 1 through Posicionar. The wait for the editor's window to
    // become active may fail, and its result is ignored.
    const auto open = [&] {
        ChoosePoint(0, 1);
        panel().Posicionar1->trigger();
        ASSERT_TRUE(pointEditor().isVisible());
        ASSERT_TRUE(pointEditor().PointEditActive);
        (void)QTest::qWaitForWindowActive(&pointEditor(), 500);
    };

    // Two nudges, then Cancel: the point is back.
    open();
    EXPECT_TRUE(Layer("LayLapis").Visible());
    EXPECT_EQ(pointEditor().EdLonPto->text(), CoordEditText(original.Long, Vars.LonPattern, 3));
    // At speed 500 each nudge is one inch: SobDes Next goes north, DirEsq Next goes east. The
    // point and the pencil marker both move.
    pointEditor().TBMovSpeed2->setValue(500);
    pointEditor().ObjPontoSobDes->NextButton()->click();
    pointEditor().ObjPontoDirEsq->NextButton()->click();
    EXPECT_EQ(object.Chains.Chain(0).Point(1), P(original.Long + inch, original.Lat + inch));
    EXPECT_EQ(Vars.LapisObject->GetCentroid(), P(original.Long + inch, original.Lat + inch));
    Picture(pointEditor(), "point-editor");
    // Cancel closes the editor and puts point 1 back where it was when the editor opened, undoing
    // both nudges.
    pointEditor().BtCancelar->click();
    EXPECT_FALSE(pointEditor().isVisible());
    EXPECT_FALSE(pointEditor().PointEditActive);
    EXPECT_EQ(object.Chains.Chain(0).Point(1), original);

    // Moved by a click, then OK: the point stays and the layer is modified.
    open();
    Layer().SetModified(false);
    // This button arms plot mode and makes the right mouse button the globe's select button.
    pointEditor().BtPtorObj->click();
    EXPECT_TRUE(Vars.PointPlotMode);
    EXPECT_EQ(Globe().MouseSelectButton, TGlobeMouseButton::mzbRight);
    const QPoint at = Centre() + QPoint(25, 25);
    const TGeoPoint clicked = GeoAt(at);
    ClickAt(at);
    EXPECT_EQ(object.Chains.Chain(0).Point(1), clicked);
    EXPECT_TRUE(pointEditor().isVisible());
    EXPECT_TRUE(pointEditor().PointEditActive);
    // Plotting from the editor moves the point at once, but the layer is marked modified only by
    // OK.
    EXPECT_FALSE(Layer().Modified());
    // Closing the main window now only brings the editor to the front.
    form->close();
    EXPECT_TRUE(form->isVisible());
    // The editor's activation handler is run by hand before OK.
    pointEditor().FormActivate();
    pointEditor().BtOK->click();
    EXPECT_EQ(object.Chains.Chain(0).Point(1), clicked);
    EXPECT_TRUE(Layer().Modified());

    // "Aplicar" puts back the coordinates the fields show; the close box is OK.
    open();
    // The coordinates the fields show are read back through the same patterns.
    const TGeoPoint shown = P(ReadCoord(pointEditor().EdLonPto->text(), Vars.LonPattern),
        ReadCoord(pointEditor().EdLatPto->text(), Vars.LatPattern));
    // The fields show thousandths of a minute.
    EXPECT_LE(std::abs(shown.Long - clicked.Long), GU_DEGREE / 60000);
    EXPECT_LE(std::abs(shown.Lat - clicked.Lat), GU_DEGREE / 60000);
    // After a nudge, "Aplicar" sets the point back to the field values, so shown wins over the
    // nudge.
    pointEditor().ObjPontoSobDes->NextButton()->click();
    pointEditor().BtPtoObjOK->click();
    EXPECT_EQ(object.Chains.Chain(0).Point(1), shown);
    pointEditor().ObjPontoSobDes->NextButton()->click();
    // After a further nudge, the close box keeps the nudged point as OK does: shown, plus one inch
    // north.
    pointEditor().close();
    EXPECT_FALSE(pointEditor().PointEditActive);
    EXPECT_EQ(object.Chains.Chain(0).Point(1), P(shown.Long, shown.Lat + inch));
}

// The point is fixed when the editor opens: the user choosing another row,
// another object, or the object going to the waste bin meanwhile never lets
// Cancel or "Aplicar" write onto another point.
TEST_F(ObjectEditorTest, PointEditorKeepsToThePointItOpenedOn)
{
    const TPoints points { P(0, 0), P(GU_DEGREE, 2 * GU_DEGREE), P(5, 5) };
    TGeoDataObject& object = Edit({ points });
    // The object is chosen again on each open, because later steps choose another object.
    const auto open = [&] {
        Choose(object);
        ChoosePoint(0, 1);
        panel().Posicionar1->trigger();
        ASSERT_TRUE(pointEditor().PointEditActive);
    };
    // Writes both fields through ShowCoordEditText, then applies them with "Aplicar".
    const auto typeAndApply = [&](const TGeoPoint& at) {
        ShowCoordEditText(*pointEditor().EdLonPto, CoordEditText(at.Long, Vars.LonPattern, 3));
        ShowCoordEditText(*pointEditor().EdLatPto, CoordEditText(at.Lat, Vars.LatPattern, 2));
        pointEditor().BtPtoObjOK->click();
    };
    const TGeoPoint typed = P(3 * GU_DEGREE, 4 * GU_DEGREE);

    // Another row chosen, then a nudge, "Aplicar" and Cancel.
    open();
    // A different row is chosen while the editor stays open on row 1.
    ChoosePoint(0, 2);
    pointEditor().ObjPontoSobDes->NextButton()->click();
    typeAndApply(typed);
    EXPECT_EQ(object.Chains.Chain(0).Point(1), typed);
    EXPECT_EQ(object.Chains.Chain(0).Point(2), points[2]);
    // Cancel puts back the whole chain, undoing both the nudge and the applied coordinates.
    pointEditor().BtCancelar->click();
    EXPECT_EQ(PointsOf(object.Chains.Chain(0)), points);

    // Another object chosen: OK marks the layer of the point edited.
    TGeoDataObject& other = AddSquare("Outro", 2, P(10 * GU_DEGREE, 0), GU_DEGREE, "Outra");
    const TPoints otherPoints = PointsOf(other.Chains.Chain(0));
    open();
    Choose(other);
    ChoosePoint(0, 1);
    typeAndApply(typed);
    // Both flags are cleared after "Aplicar", so only OK can set them.
    Layer().SetModified(false);
    Layer("Outra").SetModified(false);
    pointEditor().BtOK->click();
    EXPECT_EQ(object.Chains.Chain(0).Point(1), typed);
    EXPECT_EQ(PointsOf(other.Chains.Chain(0)), otherPoints);
    EXPECT_TRUE(Layer().Modified());
    EXPECT_FALSE(Layer("Outra").Modified());

    // The object freed meanwhile: Cancel writes nowhere.
    open();
    Choose(other);
    ChoosePoint(0, 1);
    // The object is freed while the editor is open on it.
    delete &object;
    pointEditor().BtCancelar->click();
    EXPECT_FALSE(pointEditor().PointEditActive);
    EXPECT_EQ(PointsOf(other.Chains.Chain(0)), otherPoints);
}

// --- A whole session -------------------------------------------------------------------------

TEST_F(ObjectEditorTest, AWholeEditingSessionIsSavedAndReadBack)
{
    const QString folder = DataHome() + "/mapas";
    QDir().mkpath(folder);
    // The file dialog hook returns the path without showing a dialog, so NovoLayer1 creates the
    // layer Baia.Lyr in the data folder.
    form->LayerTools().RunFileDialog = [folder](QFileDialog&) { return folder + "/Baia.Lyr"; };
    form->NovoLayer1->trigger();
    ASSERT_NE(Globe().LayerStore()->LayerByName("Baia.Lyr"), nullptr);
    TGlobeLayer& layer = Layer("Baia.Lyr");

    // A new polygon, placed on the new layer by the click at the centre.
    form->Novopolgono1->trigger();
    const QPoint centre = Centre();
    ClickAt(centre);
    auto& polygon = dynamic_cast<TGeoDataObject&>(*Vars.EditedObject);
    ASSERT_EQ(LayerOfObject(Globe(), polygon), &layer);
    // A point inserted before the third and plotted, then the next two plotted.
    const QPoint clicks[] = { centre + QPoint(60, 0), centre + QPoint(60, 60), centre + QPoint(0, 60) };
    std::vector<TPoints> history { PointsOf(polygon.Chains.Chain(0)) };
    // Choosing row 2 and "Incluir e Plotar" inserts a point and plots it. The first two clicks
    // carry Ctrl and keep plotting; the third is plain and ends it. history gets a snapshot after
    // each step, five in all with the initial one.
    const auto plot = [&] {
        ChoosePoint(0, 2);
        panel().IncluirePlotar1->trigger();
        history.push_back(PointsOf(polygon.Chains.Chain(0)));
        for (const QPoint& at : clicks) {
            ClickAt(at, at == clicks[2] ? Qt::NoModifier : Qt::ControlModifier);
            history.push_back(PointsOf(polygon.Chains.Chain(0)));
        }
    };
    plot();
    const TPoints edited = PointsOf(polygon.Chains.Chain(0));
    // Five points of the new polygon plus the inserted one make six; the three clicked points land
    // at rows 2, 3 and 4.
    ASSERT_EQ(edited.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(edited[static_cast<std::size_t>(i + 2)], GeoAt(clicks[i]));
    EXPECT_FALSE(Vars.PointPlotMode);
    EXPECT_TRUE(layer.Modified());

    // Undo steps back through the same session, to the placed square; the
    // same clicks again give the same polygon.
    for (int i = static_cast<int>(history.size()) - 2; i >= 0; --i) {
        editor().Undo();
        EXPECT_EQ(PointsOf(polygon.Chains.Chain(0)), history[static_cast<std::size_t>(i)]) << i;
    }
    // Only the initial snapshot is kept, so replaying the session appends its steps again.
    history.resize(1);
    plot();
    ASSERT_EQ(PointsOf(polygon.Chains.Chain(0)), edited);

    ChoosePoint(0, 4);
    panel().GridPontos->setFocus();
    QApplication::processEvents();
    form->PageControlGPS->setCurrentWidget(form->TabSheetEdObjetos);
    Picture(*form, "object-editor-session");
    Picture(*form->PanelEdObjetos, "object-editor-panel");
    GlobePicture("object-editor-pencil");

    // Baia.Lyr is chosen in the layer grid before Salvar, which clears its Modified flag.
    form->GridLayers->SetRow(layer.Index());
    form->LayerTools().GridLayersClick();
    form->Salvar1->trigger();
    EXPECT_FALSE(layer.Modified());
    // Saved: the close asks nothing.
    form->close();
    ASSERT_TRUE(form->isHidden());
    // The windows are destroyed and created anew, so the layer is read back from its file as after
    // a restart.
    DestroyWindows();

    form = &CreateWindows();
    Start();
    // The path is converted with toCp1252 for the reader, and the result must be non-negative.
    ASSERT_GE(OpenLayerFile(*form->Globo, toCp1252(folder + "/Baia.Lyr")), 0);
    TGlobeLayer& reread = *form->Globo->LayerStore()->LayerByName("Baia.Lyr");
    ASSERT_EQ(reread.ObjectSource().Count(), 1);
    auto& back = dynamic_cast<TGeoDataObject&>(reread.ObjectSource().GetObject(0));
    EXPECT_EQ(fromCp1252(back.Title), "Novo Polígono");
    ASSERT_EQ(back.Chains.Count(), 1);
    // The single chain read back must hold the same six points that were edited.
    EXPECT_EQ(PointsOf(back.Chains.Chain(0)), edited);
}

} // namespace
