/*
 * Builds the main window. At the top are the zoom buttons, the position readout and the
 * waypoint-size slider. Below is the globe, with a sliding side panel of navigation, object-editor
 * and chart-editor tabs. At the bottom are the Mapa, Cartas and Layers tabs. The constructor
 * builds every widget first, then creates the tools, which take the form by reference, and only
 * then wires signals and globe callbacks to them, so each handler finds its tool. SetWindows later
 * supplies the other windows and makes the connections that need them. An application-wide event
 * filter routes keypad zoom keys, globe clicks, the wheel, and resizes that move the overlay
 * panels.
 */
#include "app/FormBrumex.h"
#include "widgets/Named.h"

#include "app/BrumexIcons.h"
#include "app/ChartTool.h"
#include "app/ClickDispatcher.h"
#include "app/FormConfig.h"
#include "app/FormEdPonto.h"
#include "app/FormPresenters.h"
#include "app/FormRotas.h"
#include "app/GlobeSetup.h"
#include "app/GpsNavigation.h"
#include "app/LayerRecovery.h"
#include "app/LayerTools.h"
#include "app/MapTool.h"
#include "app/ObjectEditor.h"
#include "app/PanelBasicosBMP.h"
#include "app/PanelEdObjetos.h"
#include "app/RouteTool.h"
#include "app/SessionKeeper.h"
#include "app/Settings.h"
#include "app/SidePanelSlide.h"
#include "app/StringGrid.h"
#include "app/TrackJournal.h"
#include "app/UpDown.h"
#include "app/Vars.h"
#include "app/WaypointJournal.h"
#include "app/WaypointTool.h"
#include "app/WindowLifecycle.h"
#include "app/WindowPlacement.h"
#include "geo/GlobeProjection.h"
#include "survey/FormRastr.h"
#include "view/Globe4.h"
#include "widgets/Compass.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// PanelEdWaypt leaves this much of the side panel's page control to the
// object editor above it.
constexpr int EdWayptTopSpace = 174;

// A named, borderless frame. Without a parent it is owned by whichever layout or widget takes it.
QFrame* Panel(const char* name, QWidget* parent = nullptr)
{
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

// The action carries its group ("Mapa", "Cartas", "Layers") in the dynamic property "category".
QAction* MapAction(QObject* parent, const char* name, const QString& caption, const QString& category)
{
    auto* action = Named(new QAction(caption, parent), name);
    action->setProperty("category", category);
    return action;
}

// IconsGrid is a draw grid: the waypoint tool paints its cells.
class TIconsGridDelegate : public QStyledItemDelegate {
public:
    explicit TIconsGridDelegate(TFormBrumex& form)
        : QStyledItemDelegate(&form)
        , m_form(form)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The selection highlight is painted here because the base painting is never called: a
        // cell shows only the highlight and what the waypoint tool draws.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        m_form.WaypointTool->IconsGridDrawCell(*painter, index.row(), index.column(), option.rect);
    }

private:
    TFormBrumex& m_form;
};

} // namespace

TFormBrumex::TFormBrumex(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormBrumex"));
    setWindowTitle(QStringLiteral("Brumex"));
    setWindowIcon(BrumexIcons::Window());
    resize(837, 625);

    // Actions come first, since the menu and the top tool bar both use them.
    CreateActions();
    CreateMenu();

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The globe panel takes all spare height; the top and bottom panels keep their own heights.
    layout->addWidget(CreatePanelSup());
    layout->addWidget(CreatePanelGlobo(), 1);
    layout->addWidget(CreatePanelBaixo());
    setCentralWidget(client);
    // The overlays are parented to PanelGlobo, so they must come after it exists.
    CreateOverlays();
    ODBrumex = Named(new QFileDialog(this), "ODBrumex");
    // Both file dialogs are kept and reused, and use Qt's own dialog instead of the platform's.
    ODBrumex->setOption(QFileDialog::DontUseNativeDialog);
    SDBrumex = Named(new QFileDialog(this), "SDBrumex");
    SDBrumex->setOption(QFileDialog::DontUseNativeDialog);
    // Tools are created after every widget they reach through the form. The lifecycle comes next
    // and the connections last, since they all call into tools.
    CreateTools();
    m_lifecycle = std::make_unique<TWindowLifecycle>(*this);
    ConnectMapTab();
    ConnectGlobe();
    WireLayerTools();
    ConnectCharts();

    // The window sees keys before the control that has the focus.
    qApp->installEventFilter(this);
    // FormCreate runs last, once the globe and its callbacks are in place.
    FormCreate();
}

TFormBrumex::~TFormBrumex()
{
    qApp->removeEventFilter(this);
    // The globe goes with the window, and with it every object.
    Globo->OnLayerCreate = nullptr;
    Globo->OnLayerObjectsChange = nullptr;
    Globo->OnRender = nullptr;
    Globo->OnObjectSelectChange = nullptr;
    // The tools go before the globe frees its objects.
    WatchFreedObjects(*Globo);
    // Vars holds pointers into this window's objects, such as the edited chart, and is emptied
    // before they go.
    Vars.ForgetAll();
}

void TFormBrumex::SetWindows(const TAppWindows& windows)
{
    // Must run after construction and before the windows are used. FormConfig and FormRotas are
    // used without a null check, while FormEdPonto and FormPresenters may be null.
    m_windows = windows;
    ConnectReceiverToSettings();
    ConnectWaypointsAndRoutes();
    if (m_windows.FormEdPonto)
        m_windows.FormEdPonto->SetEditor(ObjectEditor.get());
    if (m_windows.FormPresenters)
        m_windows.FormPresenters->CurrentLayer = [this] { return m_layerTools->CurrentLayer(); };
}

void TFormBrumex::ConnectReceiverToSettings()
{
    TFormConfig* config = m_windows.FormConfig;
    connect(config, &TFormConfig::SerialPortChosen, this, [this](int comIndex, const QString& device) {
        // The combo index is taken directly as a TCommName. The same port gets both the selection
        // and its device path.
        const auto port = static_cast<TCommName>(comIndex);
        GPS.SetPort(port);
        GPS.SetPortDevice(port, device);
    });
    // The network position feed answers the second query when it joins.
    config->SetInputStateQueries(
        [this] { return GPS.Active(); }, [this] { return Navigation->Feed.GPSTelnet.Connected(); });
    // The configuration window calls these queries when it needs them, to show whether each input
    // is active.
    config->SetGpsdStateQuery([this] { return Navigation->Gpsd.Active(); });
    connect(config, &TFormConfig::NetworkAddressChosen, this, [this](const QString& host, int port) {
        // Only host and port are stored here; connecting happens elsewhere.
        Navigation->Feed.GPSTelnet.Host = host;
        Navigation->Feed.GPSTelnet.Port = static_cast<quint16>(port);
    });
    // A failure while polling the receiver is reported with a warning over this window.
    GPS.OnTickFailure = [this](TGPS*, const QString& message) {
        QMessageBox::warning(this, QStringLiteral("Brumex"), message);
    };
}

void TFormBrumex::CreateActions()
{
    ZoomMais = MapAction(this, "ZoomMais", QStringLiteral("Zoom +"), QStringLiteral("Mapa"));
    ZoomMenos = MapAction(this, "ZoomMenos", QStringLiteral("Zoom -"), QStringLiteral("Mapa"));
    // The "P" zoom actions have no button; FormKeyDown triggers them from the unshifted keypad
    // keys.
    ZoomMenosP = MapAction(this, "ZoomMenosP", QStringLiteral("Zoom - -"), QStringLiteral("Mapa"));
    ZoomMaisP = MapAction(this, "ZoomMaisP", QStringLiteral("Zoom + -"), QStringLiteral("Mapa"));
    AbrirCartaBMP
        = MapAction(this, "AbrirCartaBMP", QStringLiteral("Abrir Carta BMP"), QStringLiteral("Cartas"));
    // Ctrl+B opens a chart and Ctrl+L a layer.
    AbrirCartaBMP->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    AbrirLayer = MapAction(this, "AbrirLayer", QStringLiteral("Abrir"), QStringLiteral("Layers"));
    AbrirLayer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    ZoomMais->setIcon(BrumexIcons::ZoomMais());
    ZoomMenos->setIcon(BrumexIcons::ZoomMenos());
    // Added to the window so their shortcuts work wherever the focus is inside it.
    addActions({ ZoomMais, ZoomMenos, ZoomMenosP, ZoomMaisP, AbrirCartaBMP, AbrirLayer });
}

void TFormBrumex::CreateMenu()
{
    MenuBrumex = Named(new QMenuBar(this), "MenuBrumex");
    setMenuBar(MenuBrumex);

    QMenu* arquivos = MenuBrumex->addMenu(QStringLiteral("&Arquivos"));
    QMenu* cartas = arquivos->addMenu(QStringLiteral("Cartas (BMP)"));
    // The menu item triggers the shared action, so the menu and the shortcut run the same handler.
    cartas->addAction(QStringLiteral("Abrir"), AbrirCartaBMP, &QAction::trigger);
    QMenu* layers = arquivos->addMenu(QStringLiteral("Layers"));
    layers->addAction(QStringLiteral("Abrir"), AbrirLayer, &QAction::trigger);
    // Navigation does not exist yet when the menu is built; the lambdas reach it only when an item
    // is chosen.
    QMenu* trilha = arquivos->addMenu(QStringLiteral("Trilha"));
    Named(trilha->addAction(
              QStringLiteral("Exportar (GPX)..."), this, [this] { Navigation->ExportarTrilhaClick(); }),
        "ExportarTrilha");
    Named(trilha->addAction(QStringLiteral("Apagar"), this, [this] { Navigation->ApagarTrilhaClick(); }),
        "ApagarTrilha");
    MemorizarLayers
        = Named(arquivos->addAction(QStringLiteral("Memorizar Layers abertos ao sair")), "MemorizarLayers");
    MemorizarLayers->setCheckable(true);
    // Checked by default. The item only holds a flag here and has no handler.
    MemorizarLayers->setChecked(true);
    // Closing goes through closeEvent, so FormClose can still refuse.
    arquivos->addAction(QStringLiteral("Sair"), this, &QWidget::close);

    QMenu* rastreador = MenuBrumex->addMenu(QStringLiteral("Rastreador"));
    QAction* ativar = Named(rastreador->addAction(QStringLiteral("Ativar")), "Ativar1");
    connect(
        ativar, &QAction::triggered, this, [this, ativar] { m_windows.FormRastr->Ativar1Click(*ativar); });
    Named(rastreador->addAction(QStringLiteral("Mudar Rodovia"), this,
              [this] { m_windows.FormRastr->MudarTabeladeDados1Click(); }),
        "MudarTabeladeDados1");

    // The tools exist by the time a menu item is chosen.
    QMenu* waypoints = MenuBrumex->addMenu(QStringLiteral("Waypoints"));
    Named(waypoints->addAction(QStringLiteral("Carregar"), this, [this] { WaypointTool->Carregar1Click(); }),
        "Carregar1");
    Named(waypoints->addAction(QStringLiteral("Salvar"), this, [this] { WaypointTool->Salvar2Click(); }),
        "Salvar2");
    Named(
        waypoints->addAction(QStringLiteral("Criar Waypoint"), this, [this] { WaypointTool->Novo2Click(); }),
        "Novo2");

    QMenu* rotas = MenuBrumex->addMenu(QStringLiteral("Rotas"));
    Named(rotas->addAction(QStringLiteral("Carregar"), this, [this] { RouteTool->Carregar2Click(); }),
        "Carregar2");
    Named(rotas->addAction(QStringLiteral("Salvar"), this, [this] { RouteTool->Salvar3Click(); }), "Salvar3");
    Named(rotas->addAction(QStringLiteral("Nova"), this, [this] { RouteTool->Nova2Click(); }), "Nova2");
    Named(
        rotas->addAction(QStringLiteral("Ver"), this, [this] { RouteTool->VerRotas1Click(); }), "VerRotas1");
    AtivarRota
        = Named(rotas->addAction(QStringLiteral("Ativar"), this, [this] { RouteTool->Ativar2Click(); }),
            "AtivarRota");
    // Disabled until something else enables it.
    AtivarRota->setEnabled(false);
}

QFrame* TFormBrumex::CreatePanelSup()
{
    PanelSup = Panel("PanelSup");
    // A fixed height keeps the top bar from growing with the window.
    PanelSup->setFixedHeight(45);

    ToolBar1 = Named(new QToolBar(PanelSup), "ToolBar1");
    ToolBar1->setIconSize(QSize(BrumexIcons::ToolBarSize, BrumexIcons::ToolBarSize));
    ToolBar1->setMovable(false);
    BtZoomMais = Named(new QToolButton(ToolBar1), "BtZoomMais");
    // The zoom buttons take their icon, text and handler from the actions.
    BtZoomMais->setDefaultAction(ZoomMais);
    BtZoomMenos = Named(new QToolButton(ToolBar1), "BtZoomMenos");
    BtZoomMenos->setDefaultAction(ZoomMenos);
    BtConfig = Named(new QToolButton(ToolBar1), "BtConfig");
    BtConfig->setIcon(BrumexIcons::Config());
    BtConfig->setToolTip(QStringLiteral("Configuração"));
    BtMedindo = Named(new QToolButton(ToolBar1), "BtMedindo");
    BtMedindo->setIcon(BrumexIcons::Medindo());
    BtMedindo->setToolTip(QStringLiteral("Medir distâncias"));
    // Checkable, so the button shows whether measuring is on; its handler is connected elsewhere.
    BtMedindo->setCheckable(true);
    ToolBar1->addWidget(BtZoomMais);
    ToolBar1->addWidget(BtZoomMenos);
    ToolBar1->addSeparator();
    ToolBar1->addWidget(BtConfig);
    ToolBar1->addWidget(BtMedindo);
    connect(BtConfig, &QToolButton::clicked, this, &TFormBrumex::BtConfigClick);

    TBEscWaypt = Named(new QSlider(Qt::Horizontal, PanelSup), "TBEscWaypt");
    // Values run from 5 to 100 in page steps of 5, starting at 35. Its changes go to the waypoint
    // tool, connected in ConnectWaypointsAndRoutes.
    TBEscWaypt->setRange(5, 100);
    TBEscWaypt->setPageStep(5);
    TBEscWaypt->setValue(35);
    TBEscWaypt->setFixedWidth(110);
    TBEscWaypt->setToolTip(QStringLiteral("Tamanho dos ícones de waypoint"));

    auto* layout = new QHBoxLayout(PanelSup);
    layout->setContentsMargins(2, 1, 4, 1);
    layout->addWidget(ToolBar1);
    // The position readout takes all width left between the tool bar and the slider.
    layout->addWidget(CreatePanelPosic(), 1);
    layout->addWidget(TBEscWaypt);
    return PanelSup;
}

QFrame* TFormBrumex::CreatePanelPosic()
{
    PanelPosic = Panel("PanelPosic");
    PanelPosic->setAutoFillBackground(true);
    QPalette palette = PanelPosic->palette();
    palette.setColor(QPalette::Window, QColor(0, 64, 128));
    palette.setColor(QPalette::WindowText, Qt::yellow);
    PanelPosic->setPalette(palette);
    PanelPosic->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));

    auto label = [this](const char* name) {
        auto* l = Named(new QLabel(PanelPosic), name);
        // An ignored horizontal size policy lets a long readout be cut off instead of widening the
        // panel.
        l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return l;
    };
    LabelPosic = label("LabelPosic");
    LabelPosicInf = label("LabelPosicInf");
    LabelDist = label("LabelDist");
    LabelDir = label("LabelDir");

    auto* grid = new QGridLayout(PanelPosic);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(0);
    grid->addWidget(LabelPosic, 0, 0);
    grid->addWidget(LabelPosicInf, 1, 0);
    grid->addWidget(LabelDist, 0, 1);
    grid->addWidget(LabelDir, 1, 1);
    // The position column gets three parts of the width, and distance and direction two.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    return PanelPosic;
}

QFrame* TFormBrumex::CreatePanelBaixo()
{
    PanelBaixo = Panel("PanelBaixo");
    // Sized from the window's height, and sized again on every resize in resizeEvent.
    PanelBaixo->setFixedHeight(WindowPlacement::BottomPanelHeight(height()));
    PageControlBrumex = Named(new QTabWidget(PanelBaixo), "PageControlBrumex");
    PageControlBrumex->addTab(CreateTabSheetMapa(), QStringLiteral("Mapa"));
    PageControlBrumex->addTab(CreateTabSheetCartas(), QStringLiteral("Cartas"));
    PageControlBrumex->addTab(CreateTabSheetLayers(), QStringLiteral("Layers"));
    // The Layers tab is shown first.
    PageControlBrumex->setCurrentWidget(TabSheetLayers);

    auto* layout = new QVBoxLayout(PanelBaixo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControlBrumex);
    return PanelBaixo;
}

QWidget* TFormBrumex::CreateTabSheetLayers()
{
    TabSheetLayers = Named(new QWidget, "TabSheetLayers");
    // A layers grid with two columns of 22 and 170 pixels and rows 16 pixels high.
    GridLayers = Named(new TStringGrid({ 22, 170 }, 16, TabSheetLayers), "GridLayers");
    GridLayers->setFixedWidth(22 + 170 + 20);
    CreatePopupLayers();

    PanelDadosLayer = Panel("PanelDadosLayer", TabSheetLayers);
    PanelDadosLayer->setFrameShape(QFrame::StyledPanel);
    LabQtObj = Named(new QLabel(PanelDadosLayer), "LabQtObj");
    LabSelec = Named(new QLabel(PanelDadosLayer), "LabSelec");
    CbTitVis = Named(new QCheckBox(QStringLiteral("Títulos visíveis"), PanelDadosLayer), "CbTitVis");
    auto* data = new QVBoxLayout(PanelDadosLayer);
    data->setContentsMargins(4, 1, 4, 1);
    data->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*> { LabQtObj, LabSelec, CbTitVis })
        data->addWidget(w);
    // The tall panel keeps its lines together at the top.
    data->addStretch(); // a tall panel keeps its lines together at the top

    GridObjetos = Named(new TStringGrid({ 100, 100 }, 16, TabSheetLayers), "GridObjetos");
    GridObjetos->setFixedWidth(100 + 100 + 20);

    const auto image = [this](const char* name, BrumexIcons::TWasteBin picture) {
        auto* label = Named(new QLabel(TabSheetLayers), name);
        label->setPixmap(BrumexIcons::WasteBin(picture));
        label->setFixedSize(label->pixmap().size());
        return label;
    };
    // Three waste-bin pictures at the same place: closed, open and full. Only the closed one is in
    // the layout and visible; the others start hidden.
    ImageLataLixoV = image("ImageLataLixoV", BrumexIcons::TWasteBin::Closed);
    ImageLataLixoV->setToolTip(QStringLiteral("Arraste um objeto até aqui para excluí-lo"));
    ImageLataLixoA = image("ImageLataLixoA", BrumexIcons::TWasteBin::Open);
    ImageLataLixoF = image("ImageLataLixoF", BrumexIcons::TWasteBin::Full);
    ImageLataLixoA->hide();
    ImageLataLixoF->hide();

    auto* layout = new QHBoxLayout(TabSheetLayers);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
    layout->addWidget(GridLayers);
    layout->addWidget(PanelDadosLayer);
    layout->addWidget(GridObjetos);
    layout->addWidget(ImageLataLixoV, 0, Qt::AlignVCenter);
    layout->addStretch();
    return TabSheetLayers;
}

void TFormBrumex::CreatePopupLayers()
{
    // Parented to the grid, and shown from the grid's context-menu request in WireLayerTools, not
    // by Qt's default menu.
    PopupLayers = Named(new QMenu(GridLayers), "PopupLayers");
    PopupLayers->addAction(AbrirLayer);
    Novo1 = Named(PopupLayers->addMenu(QStringLiteral("Novo")), "Novo1");
    NovoLayer1 = Named(Novo1->addAction(QStringLiteral("Novo Layer")), "NovoLayer1");
    NovoObjeto2 = Named(Novo1->addAction(QStringLiteral("Novo Objeto")), "NovoObjeto2");
    Novopolgono1 = Named(Novo1->addAction(QStringLiteral("Novo Polígono")), "Novopolgono1");
    Salvar1 = Named(PopupLayers->addAction(QStringLiteral("Salvar")), "Salvar1");
    Fechar1 = Named(PopupLayers->addAction(QStringLiteral("Fechar")), "Fechar1");
    Visvel1 = Named(PopupLayers->addAction(QStringLiteral("Visível")), "Visvel1");
    // Checkable, so the item can show the layer's visibility; PopupLayersPopup runs just before it
    // shows.
    Visvel1->setCheckable(true);
    Zoom1 = Named(PopupLayers->addAction(QStringLiteral("Zoom")), "Zoom1");
    Presenters1 = Named(PopupLayers->addAction(QStringLiteral("Presenters")), "Presenters1");
    Mover1 = Named(PopupLayers->addMenu(QStringLiteral("Mover")), "Mover1");
    ParaFrente1 = Named(Mover1->addAction(QStringLiteral("Para Frente")), "ParaFrente1");
    ParaTrs1 = Named(Mover1->addAction(QStringLiteral("Para Trás")), "ParaTrs1");
    GridLayers->setContextMenuPolicy(Qt::CustomContextMenu);
}

void TFormBrumex::WireLayerTools()
{
    // The layer tools are created here, not in CreateTools, and every layer widget and globe layer
    // callback is wired to them at once.
    m_layerTools = std::make_unique<TLayerTools>(*this);
    TLayerTools* tools = m_layerTools.get();
    connect(AbrirLayer, &QAction::triggered, tools, &TLayerTools::AbrirLayerExecute);
    connect(NovoLayer1, &QAction::triggered, tools, &TLayerTools::NovoLayer1Click);
    connect(Salvar1, &QAction::triggered, tools, &TLayerTools::Salvar1Click);
    connect(Fechar1, &QAction::triggered, tools, &TLayerTools::Fechar1Click);
    connect(Visvel1, &QAction::triggered, tools, &TLayerTools::Visvel1Click);
    connect(Zoom1, &QAction::triggered, tools, &TLayerTools::Zoom1Click);
    connect(Presenters1, &QAction::triggered, tools, &TLayerTools::Presenters1Click);
    connect(ParaFrente1, &QAction::triggered, tools, &TLayerTools::ParaFrente1Click);
    connect(ParaTrs1, &QAction::triggered, tools, &TLayerTools::ParaTrs1Click);
    connect(PopupLayers, &QMenu::aboutToShow, tools, &TLayerTools::PopupLayersPopup);
    connect(CbTitVis, &QCheckBox::clicked, tools, &TLayerTools::CbTitVisClick);
    // Each saved layer also rewrites the session's environment, so the open layers are remembered.
    connect(tools, &TLayerTools::LayerSaved, this, [this] { m_lifecycle->Session().WriteEnvironment(); });
    connect(GridLayers, &QWidget::customContextMenuRequested, this, [this, tools](const QPoint& at) {
        // The menu works on the row it was opened on.
        if (const int row = GridLayers->RowAt(at); row >= 0 && row != GridLayers->Row()) {
            GridLayers->SetRow(row);
            tools->GridLayersClick();
        }
        PopupLayers->popup(GridLayers->viewport()->mapToGlobal(at));
    });
    // The string grids take plain callbacks instead of signals.
    GridLayers->OnClick = [tools] { tools->GridLayersClick(); };
    GridLayers->OnDblClick = [tools] { tools->GridLayersDblClick(); };
    GridLayers->OnDrawCell = [tools](QPainter& p, int col, int row, const QRect& rect, bool) {
        tools->GridLayersDrawCell(p, col, row, rect);
    };
    GridObjetos->OnClick = [this] { GridObjetosClick(); };
    GridObjetos->OnDrawCell = [tools](QPainter& p, int col, int row, const QRect& rect, bool) {
        tools->GridObjetosDrawCell(p, col, row, rect);
    };
    Globo->OnLayerCreate = [tools](TGlobe4*, TGlobeLayer* layer) { tools->GloboLayerCreate(layer); };
    Globo->OnLayerObjectsChange = [tools](TGlobe4*, TGlobeLayer*) { tools->GloboLayerObjectsChange(); };
    // The lists follow a layer that goes, whatever closes it.
    Globo->OnLayerFree = [tools, forget = Globo->OnLayerFree](TGlobe4* sender, TGlobeLayer* layer) {
        forget(sender, layer);
        tools->FollowData();
    };
    Globo->OnObjectSelectChange
        = [tools](TGlobe4*, TGlobeObject* object) { tools->GloboObjectSelectChange(object); };
}

QWidget* TFormBrumex::CreateTabSheetCartas()
{
    TabSheetCartas = Named(new QWidget, "TabSheetCartas");
    GridCartas = Named(new QTableWidget(0, 1, TabSheetCartas), "GridCartas");
    GridCartas->horizontalHeader()->hide();
    GridCartas->verticalHeader()->hide();
    // One column 169 pixels wide. The fixed width adds both frame sides and the scroll bar's
    // width, so the column always fits without a horizontal scroll bar.
    GridCartas->setColumnWidth(0, 169);
    GridCartas->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    GridCartas->verticalHeader()->setMinimumSectionSize(1);
    GridCartas->verticalHeader()->setDefaultSectionSize(16);
    // Titles cannot be edited in place. A single click selects a row and a double click closes its
    // chart.
    GridCartas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCartas->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCartas->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCartas->setFixedWidth(
        169 + 2 * GridCartas->frameWidth() + GridCartas->verticalScrollBar()->sizeHint().width());
    auto* layout = new QHBoxLayout(TabSheetCartas);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(GridCartas);
    layout->addStretch(1);
    return TabSheetCartas;
}

QWidget* TFormBrumex::CreatePanelGlobo()
{
    PanelGlobo = Named(new QWidget, "PanelGlobo");
    Globo = Named(new TGlobe4(PanelGlobo), "Globo");
    // ConfigureGlobe and WatchFreedObjects run first, so the wrapper below captures the free
    // handler they installed.
    ConfigureGlobe(*Globo);
    WatchFreedObjects(*Globo);
    // The chart editor and list follow whatever frees a chart.
    Globo->OnObjectFree = [this, forget = Globo->OnObjectFree](TGlobe4* sender, TGlobeObject* object) {
        if (ChartTool)
            ChartTool->ObjectFreed(*object);
        forget(sender, object);
    };
    Globo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* layout = new QHBoxLayout(PanelGlobo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreatePanelAbreFecha());
    layout->addWidget(Globo, 1);
    return PanelGlobo;
}

QFrame* TFormBrumex::CreatePanelAbreFecha()
{
    PanelAbreFecha = Panel("PanelAbreFecha", PanelGlobo);
    // The panel opens to this width; TSidePanelSlide changes it when it opens or closes.
    PanelAbreFecha->setFixedWidth(TSidePanelSlide::OpenWidth);

    PageControlGPS = Named(new QTabWidget(PanelAbreFecha), "PageControlGPS");
    PageControlGPS->setTabPosition(QTabWidget::South);
    // Narrow tabs, so that all three fit the open panel.
    PageControlGPS->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 6px; }"));
    // The page control narrows with the sliding panel instead of holding it open.
    PageControlGPS->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    // A minimum of 1 pixel lets the slide shrink the page control almost to nothing.
    PageControlGPS->setMinimumWidth(1);
    CreateTabSheetGPS();
    TabSheetEdObjetos = Named(new QWidget, "TabSheetEdObjetos");
    PanelEdObjetos = new TPanelEdObjetos(TabSheetEdObjetos);
    auto* objectEditor = new QVBoxLayout(TabSheetEdObjetos);
    objectEditor->setContentsMargins(0, 0, 0, 0);
    objectEditor->addWidget(PanelEdObjetos);
    TabSheetEdBitMap = Named(new QWidget, "TabSheetEdBitMap");
    PageControlGPS->addTab(TabSheetGPS, QStringLiteral("Navegação"));
    PageControlGPS->addTab(TabSheetEdObjetos, QStringLiteral("Ed. Objetos"));
    // The tab order here matters: Navegação, Ed. Objetos and Ed. Cartas. SelectChart switches tabs
    // by widget, not by index.
    PageControlGPS->addTab(TabSheetEdBitMap, QStringLiteral("Ed. Cartas"));
    PanelBasicosBMP = new TPanelBasicosBMP(TabSheetEdBitMap);
    auto* chartEditor = new QVBoxLayout(TabSheetEdBitMap);
    chartEditor->setContentsMargins(0, 0, 0, 0);
    chartEditor->addWidget(PanelBasicosBMP);

    // Laid over the lower part of the object editor, not in its layout.
    PanelEdWaypt = Panel("PanelEdWaypt", TabSheetEdObjetos);
    PanelEdWaypt->setFrameShape(QFrame::StyledPanel);
    // Hidden until it is shown elsewhere. Its height comes from FormResize and its place from
    // PlaceOverlays.
    PanelEdWaypt->hide();
    CreateIconsGrid();
    // Resizes of the object-editor tab reach eventFilter, which places PanelEdWaypt again.
    TabSheetEdObjetos->installEventFilter(this);
    // The page control changes height only when the window does.
    PageControlGPS->installEventFilter(this);

    PanelComAF = Named(new QToolButton(PanelAbreFecha), "PanelComAF");
    PanelComAF->setText(QStringLiteral("<"));
    PanelComAF->setFixedWidth(17);
    PanelComAF->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    PanelComAF->setToolTip(QStringLiteral("Abrir ou fechar o painel"));
    // The slide redraws the globe each time it changes the panel's width.
    m_sidePanel
        = std::make_unique<TSidePanelSlide>(*PanelAbreFecha, *PanelComAF, [this] { Globo->Redraw(); });
    connect(PanelComAF, &QToolButton::clicked, this, &TFormBrumex::PanelComAFClick);

    auto* layout = new QHBoxLayout(PanelAbreFecha);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControlGPS, 1);
    layout->addWidget(PanelComAF);
    return PanelAbreFecha;
}

void TFormBrumex::CreateTabSheetGPS()
{
    TabSheetGPS = Named(new QWidget, "TabSheetGPS");
    Bussola = Named(new TCompass(TabSheetGPS), "Bussola");
    // A little wider than high, for the labels on the card's sides.
    Bussola->setFixedSize(222, 210);
    UseMainWindowLook(*Bussola);

    SwGPS = Named(new QCheckBox(QStringLiteral("Conectar GPS"), TabSheetGPS), "SwGPS");
    CbTrilha = Named(new QCheckBox(QStringLiteral("Marcar trilha"), TabSheetGPS), "CbTrilha");
    // The track is marked by default.
    CbTrilha->setChecked(true);
    LabelValidos = Named(new QLabel(TabSheetGPS), "LabelValidos");
    LabelValidos->setWordWrap(true);
    // The readouts use 11-point italic Arial, are read-only, and show red text.
    const QFont readoutFont(QStringLiteral("Arial"), 11, QFont::Normal, true);
    auto readout = [this, &readoutFont](const char* name) {
        auto* edit = Named(new QLineEdit(TabSheetGPS), name);
        edit->setReadOnly(true);
        edit->setFont(readoutFont);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, Qt::red);
        edit->setPalette(palette);
        return edit;
    };
    EdLat = readout("EdLat");
    EdLon = readout("EdLon");
    EdVeloc = readout("EdVeloc");
    EdHoraGPS = readout("EdHoraGPS");
    PanelHeading = Named(new QLabel(TabSheetGPS), "PanelHeading");
    PanelHeading->setAlignment(Qt::AlignCenter);
    PanelHeading->setAutoFillBackground(true);
    PanelHeading->setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
    QPalette heading = PanelHeading->palette();
    heading.setColor(QPalette::Window, QColor(128, 128, 0));
    heading.setColor(QPalette::WindowText, QColor(0, 255, 0));
    PanelHeading->setPalette(heading);
    PanelHeading->setFixedHeight(36);

    auto* layout = new QVBoxLayout(TabSheetGPS);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    auto* switches = new QHBoxLayout;
    switches->addWidget(SwGPS);
    switches->addWidget(CbTrilha);
    layout->addLayout(switches);
    layout->addWidget(LabelValidos);
    for (QLineEdit* edit : { EdLat, EdLon, EdVeloc, EdHoraGPS })
        layout->addWidget(edit);
    layout->addWidget(PanelHeading);
    layout->addWidget(Bussola, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void TFormBrumex::CreateOverlays()
{
    // Both overlays are children of PanelGlobo but not in any layout; PlaceOverlays sets their
    // place and stacking.
    PanelMedida = Panel("PanelMedida", PanelGlobo);
    PanelMedida->setFrameShape(QFrame::Box);
    PanelMedida->setAutoFillBackground(true);
    LabMedida = Named(new QLabel(PanelMedida), "LabMedida");
    auto* measure = new QHBoxLayout(PanelMedida);
    measure->setContentsMargins(3, 1, 3, 1);
    measure->addWidget(LabMedida);
    PanelMedida->hide();

    PanelAvisoOper = Panel("PanelAvisoOper", PanelGlobo);
    PanelAvisoOper->setFrameShape(QFrame::Box);
    PanelAvisoOper->setAutoFillBackground(true);
    QPalette palette = PanelAvisoOper->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 225));
    palette.setColor(QPalette::WindowText, Qt::red);
    PanelAvisoOper->setPalette(palette);
    LabelAvisoOper = Named(new QLabel(PanelAvisoOper), "LabelAvisoOper");
    LabelAvisoOper->setFont(QFont(QStringLiteral("Arial"), 10, QFont::Bold));
    // The default hint. A click mode replaces it with its own through the click dispatcher.
    LabelAvisoOper->setText(QStringLiteral("Posicione o cursor e clique para marcar. Shift+Click = Cancela"));
    auto* hint = new QHBoxLayout(PanelAvisoOper);
    hint->setContentsMargins(6, 3, 6, 3);
    hint->addWidget(LabelAvisoOper);
    PanelAvisoOper->hide();
    // Resizes of the globe panel reach eventFilter, which keeps the hint at the globe's top-left
    // corner.
    PanelGlobo->installEventFilter(this);
}

void TFormBrumex::CreateIconsGrid()
{
    IconsGrid = Named(new QTableWidget(0, 2, PanelEdWaypt), "IconsGrid");
    IconsGrid->horizontalHeader()->hide();
    IconsGrid->verticalHeader()->hide();
    IconsGrid->verticalHeader()->setDefaultSectionSize(32);
    // A minimum section size of 0 lets the first column be as narrow as 20 pixels.
    IconsGrid->horizontalHeader()->setMinimumSectionSize(0);
    IconsGrid->setColumnWidth(0, 20);
    IconsGrid->setColumnWidth(1, 34);
    IconsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IconsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    IconsGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate draws every cell, so the items need no text of their own.
    IconsGrid->setItemDelegate(new TIconsGridDelegate(*this));
    auto* layout = new QVBoxLayout(PanelEdWaypt);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(IconsGrid);
}

void TFormBrumex::ConnectWaypointsAndRoutes()
{
    // Requires SetWindows, because the route window's hooks are set on FormRotas without a check.
    connect(IconsGrid, &QTableWidget::cellDoubleClicked, this, [this] { WaypointTool->IconsGridDblClick(); });
    connect(TBEscWaypt, &QSlider::valueChanged, this, [this] { WaypointTool->TBEscWayptChange(); });
    m_windows.FormRotas->OnActivate = [this] { RouteTool->RouteWindowActivate(); };
    m_windows.FormRotas->OnClose = [this] { RouteTool->RouteWindowClose(); };
}

void TFormBrumex::CreateTools()
{
    MapTool = std::make_unique<TMapTool>(*this);
    // The click dispatcher is created before the tools that start click modes. The tools reach it
    // only through the form when they run.
    ClickDispatcher = std::make_unique<TClickDispatcher>(*this);
    ChartTool = std::make_unique<TChartTool>(*this);
    ObjectEditor = std::make_unique<TObjectEditor>(*this);
    // The object editor wires its own widgets once it exists.
    ObjectEditor->Connect();
    WaypointTool = std::make_unique<TWaypointTool>(*this);
    RouteTool = std::make_unique<TRouteTool>(*this);
    Navigation = std::make_unique<TGpsNavigation>(*this);
    // Navigation reaches routes through these callbacks: a route step runs TrataRota, and the end
    // of guidance passes its reason to the route tool.
    Navigation->OnRouteStep = [this] { RouteTool->TrataRota(); };
    Navigation->OnGuidanceEnd = [this](const QString& why) { RouteTool->EndGuidance(why); };
    connect(SwGPS, &QCheckBox::clicked, this, [this] { Navigation->SwGPSClick(); });
    // The receiver as the window defines it.
    GPS.SetPortBaud(4800);
    GPS.SetPortDatabits(8);
    GPS.SetPortParity(TCommParity::cpNone);
    GPS.SetPortStopBits(1);
    GPS.SetTimeout(5);
    GPS.SetClearDataOnNoComm(true);
    GPS.SetSpeedUnit(TSpeedUnit::suKm);
    GPS.SetDistanceUnit(TDistanceUnit::duKm);
    // Each minimal fix from the receiver goes unchanged to the navigation tool.
    GPS.OnMinGPSData = [this](TGPS* sender, bool warning, TDateTime time, double lat, double lon,
                           double speed, double course, double mag) {
        Navigation->GPSMinGPSData(sender, warning, time, lat, lon, speed, course, mag);
    };
}

void TFormBrumex::ConnectGlobe()
{
    TMapTool* map = MapTool.get();
    // Mouse moves, leaves, releases and painting on the globe all go to the map tool.
    Globo->OnMouseMove = [map](TGlobe4*, Qt::KeyboardModifiers, int x, int y) { map->GloboMouseMove(x, y); };
    Globo->OnMouseLeave = [map](TGlobe4*) { map->GloboMouseLeave(); };
    Globo->OnMouseUp
        = [map](TGlobe4*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { map->GloboMouseUp(); };
    Globo->OnPaint = [map](TGlobe4*) { map->GloboPaint(); };
    // The click handler reads the modifiers and position stored by eventFilter. The
    // application-wide filter sees the release before the globe handles it.
    Globo->OnClick = [this](TGlobe4*) { ClickDispatcher->GloboClick(m_clickModifiers, m_clickAt); };
}

void TFormBrumex::ConnectCharts()
{
    TChartTool* charts = ChartTool.get();
    connect(AbrirCartaBMP, &QAction::triggered, this, [charts] { charts->AbrirCartaBMPExecute(); });
    connect(GridCartas, &QTableWidget::cellClicked, this, [charts] { charts->GridCartasClick(); });
    connect(GridCartas, &QTableWidget::cellDoubleClicked, this,
        [charts](int row) { charts->GridCartasDblClick(row); });
    // The chart editor's widgets are wired one to one to chart-tool handlers.
    const TPanelBasicosBMP* panel = PanelBasicosBMP;
    connect(panel->EdNomeBMP, &QLineEdit::editingFinished, this, [charts] { charts->EdNomeBMPExit(); });
    connect(panel->BtArqBMP, &QToolButton::clicked, this, [charts] { charts->BtArqBMPClick(); });
    connect(panel->BtCentrBMPOK, &QPushButton::clicked, this, [charts] { charts->BtCentrBMPOKClick(); });
    connect(panel->BtInserBMP, &QToolButton::clicked, this, [charts] { charts->BtInserBMPClick(); });
    connect(panel->CarCentrDirEsq, &TUpDown::Click, this,
        [charts](bool next) { charts->CarCentrDirEsqClick(next); });
    connect(panel->CarCentrSobDes, &TUpDown::Click, this,
        [charts](bool next) { charts->CarCentrSobDesClick(next); });
    connect(panel->BtDistBMPOK, &QPushButton::clicked, this, [charts] { charts->BtDistBMPOKClick(); });
    connect(panel->BtDistBMP, &QToolButton::clicked, this, [charts] { charts->BtDistBMPClick(); });
    connect(panel->BtSalvaBMP, &QPushButton::clicked, this, [charts] { charts->BtSalvaBMPClick(); });
    // Puts the editor into its no-chart state, with empty, disabled fields, until a chart is
    // selected.
    charts->FillChartEditor();
}

void TFormBrumex::FormCreate()
{
    Globo->Projection().SetProjectionClass("TSphericalPrj");
    // A zero rectangle zooms to the whole world.
    Globo->ZoomToRect(0, 0, 0, 0); // the whole world
    // The flag makes the first activation run the lifecycle's start-up instead of the usual
    // refresh.
    Vars.FirstActivation = true;
    LabelDist->clear();
    LabelDir->clear();
    LabelPosic->clear();
    LabelPosicInf->clear();
}

void TFormBrumex::FormActivate()
{
    // When the start-up reports false, the refresh is skipped.
    if (Vars.FirstActivation && !m_lifecycle->RunFirstActivation())
        return;
    // Coming back to the window (from the point editor, a dialog) refreshes
    // the layer grids but keeps what is being edited.
    m_activating = true;
    GridLayersClick();
    m_activating = false;
}

bool TFormBrumex::FormClose()
{
    // True when the window may close; closeEvent accepts or ignores the event by this.
    return m_lifecycle->Close();
}

void TFormBrumex::CloseOnSignal()
{
    m_lifecycle->CloseOnSignal();
}

void TFormBrumex::PanelComAFClick()
{
    m_sidePanel->Toggle();
}

void TFormBrumex::FormResize()
{
    // PanelEdWaypt takes the page control's height minus the space kept for the object editor,
    // never less than 0. Example: 500 pixels give 326.
    PanelEdWaypt->setFixedHeight(std::max(0, PageControlGPS->height() - EdWayptTopSpace));
    PlaceOverlays();
}

void TFormBrumex::PlaceOverlays()
{
    // PanelEdWaypt sits at the bottom of its tab; the hint panel at the top of
    // the globe.
    PanelEdWaypt->setGeometry(0, TabSheetEdObjetos->height() - PanelEdWaypt->height(),
        TabSheetEdObjetos->width(), PanelEdWaypt->height());
    PanelAvisoOper->adjustSize();
    // The hint sits 8 pixels inside the globe's top-left corner. Both overlays are raised above
    // the globe.
    PanelAvisoOper->move(Globo->x() + 8, Globo->y() + 8);
    PanelAvisoOper->raise();
    PanelMedida->raise();
}

void TFormBrumex::BtConfigClick()
{
    m_windows.FormConfig->exec();
    // Settings are written only once the session has started. Each problem in writing them is
    // listed on its own line in one warning.
    if (!m_lifecycle->Session().Started())
        return;
    const QStringList problems = m_lifecycle->Session().WriteSettings();
    if (!problems.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Brumex"), problems.join(QLatin1Char('\n')));
}

void TFormBrumex::changeEvent(QEvent* event)
{
    // Runs each time the window becomes active, including on return from a dialog or another
    // window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QMainWindow::changeEvent(event);
}

void TFormBrumex::resizeEvent(QResizeEvent* event)
{
    // The bottom panel follows the window's height.
    PanelBaixo->setFixedHeight(WindowPlacement::BottomPanelHeight(height()));
    m_lifecycle->Session().Changed(); // the window's size is kept between runs
    QMainWindow::resizeEvent(event);
}

void TFormBrumex::moveEvent(QMoveEvent* event)
{
    m_lifecycle->Session().Changed(); // and its place
    QMainWindow::moveEvent(event);
}

void TFormBrumex::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

bool TFormBrumex::eventFilter(QObject* watched, QEvent* event)
{
    // Keypad zoom keys are handled but not consumed, so the key also reaches its control.
    if (event->type() == QEvent::KeyPress && IsFirstReceiverOfKey(watched))
        FormKeyDown(*static_cast<QKeyEvent*>(event));
    else if (watched == Globo->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The release is recorded so the globe's click callback knows the modifiers and position.
        m_clickModifiers = mouse->modifiers();
        m_clickAt = mouse->position().toPoint();
    } else if (watched == Globo->viewport() && event->type() == QEvent::Wheel) {
        // The wheel zooms instead of scrolling the view.
        MapTool->GloboWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        // The wheel event is consumed so the globe's view does not scroll as well.
        return true;
    } else if (event->type() == QEvent::Resize && watched == PageControlGPS)
        FormResize();
    else if (event->type() == QEvent::Resize && (watched == TabSheetEdObjetos || watched == PanelGlobo))
        PlaceOverlays();
    // Every event other than the wheel continues to its target.
    return QMainWindow::eventFilter(watched, event);
}

bool TFormBrumex::IsFirstReceiverOfKey(QObject* watched) const
{
    // A key that no control takes travels up to the window; the application
    // filter sees it at every step, and only the first one counts.
    QWidget* first = focusWidget();
    // With no focus widget, only the event at the window itself counts. Example: a key refused by
    // a focused line edit is seen there, then at each parent, but handled only once.
    return watched == (first ? first : this);
}

void TFormBrumex::FormKeyDown(const QKeyEvent& key)
{
    // Only keypad keys zoom. Shift with keypad + or - triggers ZoomMais or ZoomMenos; without
    // Shift, ZoomMaisP or ZoomMenosP.
    if (!(key.modifiers() & Qt::KeypadModifier))
        return;
    const bool shift = key.modifiers() & Qt::ShiftModifier;
    if (key.key() == Qt::Key_Plus)
        (shift ? ZoomMais : ZoomMaisP)->trigger();
    else if (key.key() == Qt::Key_Minus)
        (shift ? ZoomMenos : ZoomMenosP)->trigger();
}

void TFormBrumex::GridLayersClick()
{
    m_layerTools->GridLayersClick();
}

void TFormBrumex::GridObjetosClick()
{
    // Ignored while FormActivate refreshes the grids.
    if (!m_activating)
        ObjectEditor->GridObjetosClick();
}

void TFormBrumex::ClearObjectEditor()
{
    ObjectEditor->ClearObjectEditor();
    // Clearing the object editor also refreshes the chart editor from Vars.EditedChart.
    ChartTool->FillChartEditor();
}
