// The pictures of the user guide (docs/guia.md), taken from the real main
// window as a user drives it: clicks, keys, menus and a replayed NMEA log.
// Not a test of the suite: scripts/guide-pictures.sh runs it and writes the
// pictures into the folder named by BRUMEX_GUIDE_PICTURES (the picture
// folder of each case otherwise). Each case fails when a step of the
// user's way no longer works, so a picture never shows a broken step.
#include "MainWindowFixture.h"
#include "ToolDialogs.h"

#include "app/AppPaths.h"
#include "app/ChartTool.h"
#include "app/FormConfig.h"
#include "app/FormEdPoliPres.h"
#include "app/FormEdPonto.h"
#include "app/FormPresenters.h"
#include "app/FormRotas.h"
#include "app/LayerTools.h"
#include "app/PanelBasicosBMP.h"
#include "app/PanelEdObjetos.h"
#include "app/RouteTool.h"
#include "app/StringGrid.h"
#include "app/TitleColumnDialog.h"
#include "app/Vars.h"
#include "app/WaypointTool.h"
#include "geo/GlobeUnits.h"
#include "gps/NmeaReplay.h"
#include "gps/PseudoTerminal.h"
#include "survey/DbControls.h"
#include "survey/FormRastr.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolButton>

namespace {

// The size of every picture of the main window.
const QSize WindowSize { 1024, 700 };
// The demo log: a receiver moving north near Madrid at 10.8 knots.
const QString DemoLog = QStringLiteral(BRUMEX_TEST_DATA "/nmea/garmin-geko201.nmea");

TGeoPoint Degrees(double lon, double lat)
{
    return { DegToGU(lon), DegToGU(lat), 0 };
}

// A point of the demo log's path: report n (from 0) is 0.006' north of the one before.
TGeoPoint DemoPathPoint(int report)
{
    return Degrees(-(3 + 39.163 / 60), 40 + (23.86 + 0.006 * report) / 60);
}

class GuidePictures : public MainWindowFixture {
protected:
    // The window as a user finds it, at the size of the pictures; the
    // first start's animation only where the picture shows it.
    void StartWindow(bool animate = false)
    {
        Store()->setValue("AnimarGlobo", animate);
        form->resize(WindowSize);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        form->FormActivate();
        form->resize(WindowSize);
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }
    static QString Folder()
    {
        const QString folder = qEnvironmentVariable("BRUMEX_GUIDE_PICTURES");
        return folder.isEmpty() ? TestOutputFolder() : folder;
    }
    // The window as it shows now, with the menus open over it. A window
    // other than the main one gets a title bar with its caption, which the
    // offscreen platform does not draw.
    static void Shot(QWidget& window, const QString& name)
    {
        Settle();
        const bool titled = !qobject_cast<TFormBrumex*>(&window);
        const int bar = titled ? 24 : 0;
        QImage image(window.size() + QSize(0, bar), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.drawImage(0, bar, window.grab().toImage());
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                painter.drawImage(window.mapFromGlobal(menu->pos()) + QPoint(0, bar), menu->grab().toImage());
        if (titled) {
            painter.fillRect(0, 0, image.width(), bar, QColor(0, 64, 128));
            painter.setPen(Qt::white);
            QFont font = window.font();
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRect(8, 0, image.width() - 16, bar), Qt::AlignVCenter, window.windowTitle());
        }
        painter.end();
        // The smallest file Qt writes: the guide keeps many of them.
        EXPECT_TRUE(image.save(Folder() + "/" + name + ".png", "PNG", 0)) << name.toStdString();
    }
    void ShotWindow(const QString& name) { Shot(*form, name); }

    // A click where a user clicks: the mouse gets there first.
    void ClickAt(QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        MoveTo(at);
        Click(at, modifiers);
    }

    QPoint ScreenOf(const TGeoPoint& point)
    {
        const TProjectedPoint p = Projection().GeoToXY(point);
        EXPECT_TRUE(p.visible);
        return { p.point.X, p.point.Y };
    }
    // Centres and zooms the globe on a box of the given size in degrees.
    void ShowArea(const TGeoPoint& centre, double widthDegrees, double heightDegrees)
    {
        const int32_t w = DegToGU(widthDegrees), h = DegToGU(heightDegrees);
        ZoomToMER(Globe(), TMER { centre.Long - w / 2, centre.Lat - h / 2, w, h });
        Globe().Redraw();
        Settle();
    }
    QMenu& MenuOfBar(const QString& title)
    {
        for (QAction* action : form->MenuBrumex->actions())
            if (action->text().remove('&') == title)
                return *action->menu();
        ADD_FAILURE() << "no menu " << title.toStdString();
        return *form->MenuBrumex->actions().constFirst()->menu();
    }
    static QAction& ItemOf(QMenu& menu, const QString& text)
    {
        for (QAction* action : menu.actions())
            if (action->text() == text)
                return *action;
        ADD_FAILURE() << "no item " << text.toStdString();
        return *menu.actions().constFirst();
    }
    // Opens a menu of the menu bar where a click on its title opens it.
    QMenu& OpenBarMenu(const QString& title)
    {
        QMenu& menu = MenuOfBar(title);
        const QRect at = form->MenuBrumex->actionGeometry(menu.menuAction());
        menu.popup(form->MenuBrumex->mapToGlobal(at.bottomLeft()));
        Settle();
        return menu;
    }
    // Opens the submenu of an open menu beside its item.
    static QMenu& OpenSubmenu(QMenu& menu, const QString& text)
    {
        QAction& item = ItemOf(menu, text);
        menu.setActiveAction(&item);
        const QRect at = menu.actionGeometry(&item);
        item.menu()->popup(menu.mapToGlobal(at.topRight()));
        Settle();
        return *item.menu();
    }
    static void CloseMenus()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                menu->close();
        Settle();
    }
    // Opens a file of the layer dialog as a user picks it there.
    void OpenLayer(const QString& file)
    {
        AnswerFileDialog(*form->ODBrumex, file);
        form->AbrirLayer->trigger();
        Settle();
    }
    void OpenChart(const QString& file)
    {
        // The file clicked in its folder, as a user picks it.
        QFileDialog& dialog = *form->ODBrumex;
        QTimer* answer = NewAnswerTimer(10);
        QObject::connect(answer, &QTimer::timeout, &dialog, [answer, &dialog, file] {
            if (!dialog.isVisible())
                return;
            answer->deleteLater();
            dialog.setDirectory(QFileInfo(file).path());
            dialog.findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(file).fileName());
            QMetaObject::invokeMethod(&dialog, "done", Q_ARG(int, QDialog::Accepted));
        });
        QMenu& charts = *ItemOf(MenuOfBar(QStringLiteral("Arquivos")), QStringLiteral("Cartas (BMP)")).menu();
        ItemOf(charts, QStringLiteral("Abrir")).trigger();
        Settle();
    }
    void ShowSideTab(QWidget* tab)
    {
        form->PageControlGPS->setCurrentWidget(tab);
        Settle();
    }

    // The demo log on a pseudo-terminal that the settings name as the
    // receiver's port; `onReport` runs after each position report.
    void ReplayDemoLog(QCheckBox& connectSwitch, const std::function<void(int)>& onReport)
    {
        QFile file(DemoLog);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string log = file.readAll().toStdString();
        TPseudoTerminal pty;
        ASSERT_TRUE(pty.Open()) << pty.ErrorText().toStdString();
        Windows().FormConfig->SetDevice(0, pty.SlavePath());
        Windows().FormConfig->ApplySerialPort();
        int reports = 0;
        const auto handler = form->GPS.OnMinGPSData;
        form->GPS.OnMinGPSData
            = [&](TGPS* s, bool w, TDateTime t, double lat, double lon, double sp, double c, double m) {
                  handler(s, w, t, lat, lon, sp, c, m);
                  onReport(reports++);
              };
        QTest::mouseClick(&connectSwitch, Qt::LeftButton, {}, QPoint(5, connectSwitch.height() / 2));
        ASSERT_TRUE(form->GPS.Active()) << form->GPS.OpenErrorText().toStdString();
        // As fast as the receiver reads: 64 bytes every 100 ms.
        TNmeaReplay replay(
            replaySchedule(log, { 0, 6000 }), 6000, [&pty](std::string_view bytes) { pty.Write(bytes); });
        bool finished = false;
        replay.OnFinished = [&] { finished = true; };
        replay.Start();
        QElapsedTimer clock;
        clock.start();
        while ((!finished || reports < DemoReports) && clock.elapsed() < 60000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        form->GPS.OnMinGPSData = handler;
        ASSERT_EQ(reports, DemoReports);
    }
    static constexpr int DemoReports = 18;
};

} // namespace

// At the first start the globe turns and closes in on the coast of São Paulo.
TEST_F(GuidePictures, FirstStart)
{
    StartWindow(true);
    ShotWindow("primeira-abertura");
}

// The "Mapa" tab: the whole globe, the position under the mouse and the ruler;
// then the flat Mercator map with the measuring tool.
TEST_F(GuidePictures, MapControls)
{
    StartWindow();
    form->PageControlBrumex->setCurrentWidget(form->TabSheetMapa);
    QTest::mouseClick(form->SpeedButtonEsferica, Qt::LeftButton);
    MoveTo(ScreenOf(Degrees(-47.9, -15.8))); // Brasília
    ShotWindow("mapa-globo");

    QTest::mouseClick(form->SpeedButtonMercator, Qt::LeftButton);
    ASSERT_EQ(Projection().ProjectionClass(), "TMercatorPrj");
    QTest::mouseClick(form->BtMedindo, Qt::LeftButton);
    ClickAt(ScreenOf(Degrees(-46.63, -23.55)), Qt::ShiftModifier); // São Paulo
    MoveTo(ScreenOf(Degrees(-9.14, 38.72))); // Lisboa
    ASSERT_TRUE(form->PanelMedida->isVisible());
    ShotWindow("mapa-mercator-medida");
}

// The "Layers" tab with a shapefile opened beside the world layer, and the
// layer menu of a right click.
TEST_F(GuidePictures, Layers)
{
    StartWindow();
    // The columns of the shapefile's table, the one named like a title chosen.
    OnNextModal<TTitleColumnDialog>([](TTitleColumnDialog& dialog) {
        Shot(dialog, "layers-titulos");
        QTest::mouseClick(dialog.findChild<QPushButton*>("BtOK"), Qt::LeftButton);
    });
    OpenLayer(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/ne_110m_countries.shp"));
    ASSERT_NE(Globe().LayerStore()->LayerByName("ne_110m_countries.shp"), nullptr);
    form->PageControlBrumex->setCurrentWidget(form->TabSheetLayers);
    // A right click on the shapefile's row, below the world layer's.
    emit form->GridLayers->customContextMenuRequested(form->GridLayers->CellRect(1, 1).center());
    Settle();
    ASSERT_EQ(form->LayerTools().CurrentLayer()->Name(), "ne_110m_countries.shp");
    // Near the bottom of the screen the menu opens upwards.
    QMenu& menu = *form->PopupLayers;
    menu.move(menu.x(), form->mapToGlobal(QPoint(0, form->height())).y() - menu.height());
    OpenSubmenu(menu, QStringLiteral("Novo"));
    ShotWindow("layers-menu");
    CloseMenus();
}

// "Presenters" of the layer menu, and the editor of a filled presenter.
TEST_F(GuidePictures, Presenters)
{
    StartWindow();
    form->PageControlBrumex->setCurrentWidget(form->TabSheetLayers);
    OnNextModal<TFormPresenters>([](TFormPresenters& presenters) {
        Shot(presenters, "presenters");
        OnNextModal<TFormEdPoliPres>([](TFormEdPoliPres& editor) {
            Shot(editor, "presenter-preenchido");
            editor.reject();
        });
        presenters.GridPresenters->SetRow(0);
        QTest::mouseClick(presenters.BtProPri, Qt::LeftButton);
        presenters.accept();
    });
    form->Presenters1->trigger();
}

// A country chosen with a click on the globe, in the "Ed. Objetos" tab, and
// the point editor of its first point.
TEST_F(GuidePictures, ObjectEditor)
{
    StartWindow();
    ShowArea(Degrees(-55, -15), 40, 40);
    ClickAt(ScreenOf(Degrees(-47.9, -15.8)));
    ASSERT_NE(Vars.EditedObject, nullptr);
    ShowSideTab(form->TabSheetEdObjetos);
    form->PanelEdObjetos->GridPontos->SetRow(0);
    ShotWindow("ed-objetos");

    form->PanelEdObjetos->Posicionar1->trigger();
    Settle();
    ASSERT_TRUE(Windows().FormEdPonto->isVisible());
    Shot(*Windows().FormEdPonto, "ponto");
    QTest::mouseClick(Windows().FormEdPonto->BtCancelar, Qt::LeftButton);
}

// A style of one's own: a new filled presenter of the world layer given to
// Brazil in the "Ed. Objetos" tab.
TEST_F(GuidePictures, ObjectStyle)
{
    StartWindow();
    form->PageControlBrumex->setCurrentWidget(form->TabSheetLayers);
    OnNextModal<TFormPresenters>([](TFormPresenters& presenters) {
        QTest::mouseClick(presenters.BtNovoPolygon, Qt::LeftButton);
        presenters.accept();
    });
    form->Presenters1->trigger();
    ShowArea(Degrees(-55, -15), 40, 40);
    ClickAt(ScreenOf(Degrees(-47.9, -15.8)));
    ASSERT_EQ(form->PanelEdObjetos->EdNomeObj->text(), "Brazil");
    ShowSideTab(form->TabSheetEdObjetos);
    QComboBox& presenters = *form->PanelEdObjetos->CBPresenter;
    ASSERT_EQ(presenters.count(), 2);
    presenters.setFocus();
    QTest::keyClick(&presenters, Qt::Key_Down);
    ASSERT_EQ(presenters.currentIndex(), 1);
    // Away from Brazil, so that it shows in its new style, not as the selection.
    MoveTo(ScreenOf(Degrees(-60, -40)));
    Globe().LayerStore()->SelectObject(nullptr);
    Globe().Redraw();
    ShotWindow("estilo-objeto");
}

// The sample chart of the south-east coast and a GeoTIFF in another
// coordinate system, each clicked on the globe into the chart editor.
TEST_F(GuidePictures, Charts)
{
    StartWindow();
    OpenChart(TAppPaths::Resolve(Vars.DirCartasBMP) + "/Sudeste.Carta");
    form->PageControlBrumex->setCurrentWidget(form->TabSheetCartas);
    ClickAt(Centre());
    ASSERT_EQ(form->PageControlGPS->currentWidget(), form->TabSheetEdBitMap);
    ShotWindow("carta-sudeste");

    // Taken from the charts folder, where a user keeps charts: the picture
    // shows no folder of the machine it was made on.
    const QString geoTiff = TAppPaths::Resolve(Vars.DirCartasBMP) + "/utm.tif";
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/gdal/utm.tif"), geoTiff));
    OpenChart(geoTiff);
    ASSERT_EQ(Globe().LayerStore()->LayerByName("Cartas")->ObjectSource().Count(), 2);
    ClickAt(Centre());
    ASSERT_EQ(form->PageControlGPS->currentWidget(), form->TabSheetEdBitMap);
    ShotWindow("carta-gdal");
}

// "Conectar GPS" with the demo log replayed on a pseudo-terminal: the
// readouts, the compass, the marker and the dotted track; then the track
// journal's menu.
TEST_F(GuidePictures, GpsAndTrack)
{
    StartWindow();
    ShowSideTab(form->TabSheetGPS);
    ShowArea(DemoPathPoint(9), 0.004, 0.003);
    ReplayDemoLog(*form->SwGPS, [](int) {});
    ShotWindow("gps-trilha");
    QTest::mouseClick(form->SwGPS, Qt::LeftButton, {}, QPoint(5, form->SwGPS->height() / 2));

    QMenu& files = OpenBarMenu(QStringLiteral("Arquivos"));
    OpenSubmenu(files, QStringLiteral("Trilha"));
    ShotWindow("trilha-menu");
    CloseMenus();
}

// Three waypoints along the demo log's path, given icons; a route through
// them drawn with clicks; guidance along it while the log replays.
TEST_F(GuidePictures, WaypointsAndRoute)
{
    StartWindow();
    ShowArea(DemoPathPoint(9), 0.004, 0.003);
    const int stops[] = { 5, 11, 17 };
    const int icons[] = { 3, 12, 20 };
    const char* names[] = { "Posto", "Igreja", "Chegada" };
    for (int i = 0; i < 3; ++i) {
        ItemOf(MenuOfBar(QStringLiteral("Waypoints")), QStringLiteral("Criar Waypoint")).trigger();
        const QPoint at = ScreenOf(DemoPathPoint(stops[i]));
        ClickAt(at);
        // A click on the new waypoint takes it into the object editor.
        ClickAt(at);
        ASSERT_EQ(form->PanelEdObjetos->EdNomeObj->text(), "Novo");
        form->PanelEdObjetos->EdNomeObj->selectAll();
        QTest::keyClicks(form->PanelEdObjetos->EdNomeObj, names[i]);
        form->IconsGrid->selectRow(icons[i] + 1);
        emit form->IconsGrid->cellDoubleClicked(icons[i] + 1, 1);
    }
    ShowSideTab(form->TabSheetEdObjetos);
    ItemOf(MenuOfBar(QStringLiteral("Rotas")), QStringLiteral("Nova")).trigger();
    ClickAt(ScreenOf(DemoPathPoint(0)));
    for (const int stop : stops)
        ClickAt(ScreenOf(DemoPathPoint(stop)));
    ClickAt(ScreenOf(DemoPathPoint(17)), Qt::ShiftModifier);
    ASSERT_EQ(form->RouteTool->RoutePoints().size(), 4u);
    ShotWindow("waypoints-rota");

    ShowSideTab(form->TabSheetGPS);
    ItemOf(MenuOfBar(QStringLiteral("Rotas")), QStringLiteral("Ver")).trigger();
    TFormRotas& routes = *Windows().FormRotas;
    ReplayDemoLog(*form->SwGPS, [&](int report) {
        if (report == 2)
            form->AtivarRota->trigger();
        if (report == 8) {
            ShotWindow("rota-guia");
            Shot(routes, "rota-janela");
        }
    });
    EXPECT_TRUE(Vars.RouteActive || routes.LabelProx->text() == "Chegada ao destino");
}

// "Rastreador" → "Ativar" on a new road table, the post set with F5/F6,
// the demo log replayed, two records made with F7 and F8.
TEST_F(GuidePictures, RoadSurvey)
{
    StartWindow();
    TFormRastr& survey = *Windows().FormRastr;
    survey.ShowMessage = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    AnswerFileDialog(*survey.OpenDialogTbDados, DataHome() + "/BR101");
    ItemOf(MenuOfBar(QStringLiteral("Rastreador")), QStringLiteral("Ativar")).trigger();
    ASSERT_TRUE(survey.IsOpen());
    Settle();
    // The first odometer runs and goes into the records.
    QTest::mouseClick(survey.CBOdom1, Qt::LeftButton, {}, QPoint(4, survey.CBOdom1->height() / 2));
    QTest::mouseClick(survey.findChild<QRadioButton*>("RBOdom1"), Qt::LeftButton, {}, QPoint(4, 6));
    QTest::keyClick(survey.GridDados, Qt::Key_F5);
    QTest::keyClicks(survey.CalcPK, "12.0");
    QTest::keyClick(survey.CalcPK, Qt::Key_F6);
    const auto record = [&survey](const char* remark) {
        QTest::keyClick(survey.focusWidget(), Qt::Key_F7);
        QTest::keyClicks(survey.EdObs, remark);
        QTest::keyClick(survey.EdObs, Qt::Key_F8);
    };
    ReplayDemoLog(*survey.SwGPS, [&](int report) {
        if (report == 6)
            record("Ponte");
        if (report == 14)
            record("Placa");
    });
    Shot(survey, "rastreador");
}

// The settings dialog of the tool bar's button, both tabs.
TEST_F(GuidePictures, Settings)
{
    StartWindow();
    OnNextModal<TFormConfig>([](TFormConfig& config) {
        config.PageControlConfig->setCurrentIndex(0);
        Shot(config, "configuracao-globo");
        config.PageControlConfig->setCurrentIndex(1);
        Shot(config, "configuracao-gps");
        config.reject();
    });
    QTest::mouseClick(form->BtConfig, Qt::LeftButton);
}
